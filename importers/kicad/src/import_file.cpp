// Importing a board file into a design file, all or nothing.
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "qor/design/design_file.h"
#include "qor/importers/kicad.h"
#include "sexpr.h"

namespace qor::kicad {

bool importBoardFile(const std::string& boardPath, const std::string& designPath,
                     ImportReport& report, std::string& error) {
    namespace fs = std::filesystem;
    // Binary mode passes the file's bytes through unchanged.
    std::ifstream in(boardPath, std::ios::binary);
    if (!in) {
        error = "cannot read " + boardPath;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    design::Design d;
    try {
        // Any std::exception from parsing becomes the error text, prefixed with the path.
        d = readBoard(text.str(), fs::path(boardPath).stem().string(), report);
    } catch (const std::exception& e) {
        error = boardPath + ": " + e.what();
        return false;
    }
    // Written beside the target and renamed over it only when complete.
    const std::string temporary = designPath + ".importing" + std::to_string(::getpid());
    std::error_code ec;
    // Leftover temporaries and their -wal/-shm companions are cleared first. ec absorbs errors, so
    // absent files do not throw.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(temporary + suffix, ec);
    {
        auto file = design::DesignFile::create(temporary, d, error);
        if (!file) {
            fs::remove(temporary, ec);
            return false;
        }
        if (!report.componentPowerW.empty()) {
            std::string lines;
            for (const auto& [reference, watts] : report.componentPowerW) {
                char number[64];
                // to_chars writes the shortest text that reads back as the same double.
                const auto end = std::to_chars(number, number + sizeof number, watts).ptr;
                lines += reference + "," + std::string(number, end) + "\n";
            }
            const int32_t record = file->createRecord(kPowerRecordName);
            // A record id of 0 counts as failure.
            if (!record || !file->writeRecord(record, 0, lines.data(), lines.size())) {
                error = "cannot write " + temporary;
                // Closing the file before removal lets its companion files go too.
                file.reset();
                for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(temporary + suffix, ec);
                return false;
            }
        }
    }
    // The target's old -wal/-shm files are removed so they are not paired with the new file.
    for (const char* suffix : {"-wal", "-shm"}) fs::remove(designPath + suffix, ec);
    // The temporary is renamed over the target only after the file scope above has closed it.
    fs::rename(temporary, designPath, ec);
    if (ec) {
        error = "cannot write " + designPath + ": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace qor::kicad
