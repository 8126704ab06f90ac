/*
 * Reads and writes per-net voltage and frequency settings as comma-separated text files. Loading
 * joins the file's lines and hands them to the shared parser, which looks up each net name in the
 * design's net map. Saving writes one line per set net to a side file, then renames it over the
 * target, so a failed save leaves the old file in place.
 */
#include "qor/em/net_parameter_files.h"

#include <filesystem>
#include <system_error>

#include "qor/frontend/text_utils.h"
#include "qor/kernel/kernel.h"

namespace qor::em {

bool LoadNetParameterFile(frontend::FileAccess& files, const std::string& path, bool append,
                          frontend::NetParamTable& table) {
    frontend::LineFile file;
    files.SetCurrentFileName(path);
    if (files.OpenForReading(path, file) != 0) return false;
    std::string text, line;
    while (!file.atEnd()) {
        // A read error ends the loop but keeps the lines already read, and the load still reports
        // success.
        if (files.ReadLine(file, line) != 0) break;
        text += line + "\n";
    }
    files.CloseFile(file, false, path);
    frontend::LoadNetParameters(text, append, table, [](const std::string& name) {
        const int32_t nets = DB_NetMap();
        // Without a net map, every name resolves to 0.
        return nets ? OM_FindName(nets, name.c_str()) : 0;
    });
    return true;
}

NetFileSave SaveNetParameterFile(frontend::FileAccess& files, const std::string& path,
                                 const frontend::NetParamTable& table) {
    NetFileSave result;
    // Written beside the chosen file and put in its place when complete.
    const std::string partial = path + ".part";
    frontend::LineFile file;
    files.SetCurrentFileName(path);
    if (files.OpenForWriting(partial, file) != 0) return result;
    for (const int32_t net : table.setIndices()) {
        const std::string name = frontend::HostText(O_GetName(N_Net(net)));
        // Commas separate the fields, so a name containing one cannot be written. It is listed in
        // skippedNames instead.
        if (name.find(',') != std::string::npos) {
            result.skippedNames += (result.skippedNames.empty() ? "" : ", ") + name;
            continue;
        }
        double voltage = 0, frequency = 0;
        table.get(net, voltage, frequency);
        // Each line reads name, voltage, two x fields, frequency, and ends with CR LF.
        const std::string text = name + "," + frontend::FormatEngValue(voltage, "V") + ",x ,x," +
                                 frontend::FormatEngValue(frequency, "Hz") + "\r\n";
        // On a write error the side file is closed with the flag set, and the result keeps written
        // false.
        if (files.WriteLine(file, text) != 0) {
            files.CloseFile(file, true, partial);
            return result;
        }
        ++result.nets;
    }
    files.CloseFile(file, false, partial);
    std::error_code ec;
    // The rename puts the finished file in place of the old one. If it fails, the side file is
    // removed and the old file is kept.
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        return result;
    }
    result.written = true;
    return result;
}

}  // namespace qor::em
