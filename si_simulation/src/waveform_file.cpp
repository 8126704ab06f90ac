/*
 * Writes the waveform as comma-separated text. The first line is a header, with time[s] and the
 * column names, and each row holds a time and its values. WaveformFile writes to a ".part" file
 * beside the target and renames it into place only in finish. The destructor and open discard an
 * unfinished file. The viewer is started as a detached child process.
 */
#include "qor/si/waveform_file.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "qor/frontend/number_format.h"

extern char** environ;

namespace qor::si {

namespace {
constexpr const char* kLineEnd = "\r\n";
constexpr const char* kPartSuffix = ".part";
}  // namespace

std::string WaveformPath(const std::string& jobDir) {
    return (std::filesystem::path(jobDir) / kWaveformFileName).string();
}

// Commas in names become semicolons, so that a name cannot split a header column.
std::string WaveformColumnName(std::string name) {
    for (char& c : name)
        if (c == ',') c = ';';
    return name;
}

std::string WaveformHeader(const std::vector<std::string>& names) {
    std::string line = "time[s]";
    for (const std::string& name : names) line += "," + WaveformColumnName(name);
    return line + kLineEnd;
}

std::string WaveformRow(double t, const std::vector<double>& values) {
    std::string line = frontend::GeneralNumber(t);
    for (const double v : values) line += ", " + frontend::GeneralNumber(v);
    return line + kLineEnd;
}

WaveformFile::~WaveformFile() {
    discard();
}

// Any file still open is discarded first, so open can be called again on the same object.
bool WaveformFile::open(const std::string& path, const std::vector<std::string>& names) {
    discard();
    path_ = path;
    partPath_ = path + kPartSuffix;
    files_.SetCurrentFileName(path_);
    if (files_.OpenForWriting(partPath_, file_) != 0) return false;
    open_ = true;
    if (files_.WriteLine(file_, WaveformHeader(names)) != 0) {
        discard();
        return false;
    }
    return true;
}

bool WaveformFile::writeRow(double t, const std::vector<double>& values) {
    // Writing after finish, or after a failed open, returns false.
    return open_ && files_.WriteLine(file_, WaveformRow(t, values)) == 0;
}

bool WaveformFile::finish() {
    if (!open_) return false;
    // The file is closed before the rename. If the rename fails, the part file is removed and a
    // write error names the final path.
    files_.CloseFile(file_, false, partPath_);
    open_ = false;
    std::error_code ec;
    std::filesystem::rename(partPath_, path_, ec);
    if (!ec) return true;
    std::filesystem::remove(partPath_, ec);
    messages_.ReportWriteError(path_, ec.message());
    return false;
}

void WaveformFile::discard() {
    if (!open_) return;
    files_.CloseFile(file_, true, partPath_);
    open_ = false;
}

ViewerCommand DiagramViewerCommand(const std::string& serverPath, const std::string& waveformPath,
                                   const std::string& profilePath) {
    // The program lives in the server directory. Its single argument joins the waveform and
    // profile paths with a comma.
    return {(std::filesystem::path(serverPath) / "QORDIAGR").string(),
            waveformPath + "," + profilePath};
}

bool StartDiagramViewer(const std::string& serverPath, const std::string& waveformPath,
                        const std::string& profilePath) {
    const ViewerCommand command = DiagramViewerCommand(serverPath, waveformPath, profilePath);
    return StartDetached(command.program, {command.argument});
}

bool StartDetached(const std::string& program, const std::vector<std::string>& arguments) {
    // argv points into texts, which must stay alive until posix_spawn returns.
    std::vector<std::string> texts;
    texts.reserve(arguments.size() + 1);
    texts.push_back(program);
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    // Nobody waits for the program; a thread collects its exit so that it leaves no zombie.
    std::thread([pid] {
        int status = 0;
        // waitpid is retried only when it was interrupted by a signal.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace qor::si
