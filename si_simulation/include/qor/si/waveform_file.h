// The waveform file BOARDNET.MCR in the job folder: a header "time[s]" followed by one column name
// per recorded point (separated by commas), then one row per time point (the time and the voltages,
// separated by a comma and a blank), every line ending in CR LF, numbers in the general number
// format. The file is written beside its final name and takes that name only once complete, so a
// reader never sees half a run and a failed run leaves the previous file as it was.
#pragma once

#include <string>
#include <vector>

#include "qor/frontend/files.h"
#include "qor/frontend/messages.h"

namespace qor::si {

inline constexpr const char* kWaveformFileName = "BOARDNET.MCR";

// The job folder joined with the file name.
std::string WaveformPath(const std::string& jobDir);

// A column name as written: commas (which would add columns) become semicolons.
std::string WaveformColumnName(std::string name);

// "time[s]" and ",name" per column, CR LF.
std::string WaveformHeader(const std::vector<std::string>& names);
// The time and ", value" per column, CR LF.
std::string WaveformRow(double t, const std::vector<double>& values);

class WaveformFile {
  public:
    WaveformFile(frontend::FileAccess& files, frontend::Messages& messages)
        : files_(files), messages_(messages) {}
    ~WaveformFile();  // an unfinished file is removed
    WaveformFile(const WaveformFile&) = delete;
    WaveformFile& operator=(const WaveformFile&) = delete;

    // Creates the file beside `path` and writes the header; false (message shown) on failure.
    bool open(const std::string& path, const std::vector<std::string>& names);
    bool writeRow(double t, const std::vector<double>& values);
    // Closes the file and gives it its name; false (message shown) on failure.
    bool finish();
    // Closes and removes the unfinished file; an existing file of the name stays.
    void discard();

  private:
    frontend::FileAccess& files_;
    frontend::Messages& messages_;
    frontend::LineFile file_;
    std::string path_, partPath_;
    bool open_ = false;
};

// The diagram viewer's program and its one argument: the waveform file and the profile file,
// joined by a comma.
struct ViewerCommand {
    std::string program;
    std::string argument;
};
ViewerCommand DiagramViewerCommand(const std::string& serverPath, const std::string& waveformPath,
                                   const std::string& profilePath);
// Starts QORDIAGR in the server folder on the waveform file, without waiting for it; false when it
// could not be started.
bool StartDiagramViewer(const std::string& serverPath, const std::string& waveformPath,
                        const std::string& profilePath);
// Starts a program with its arguments (no shell) and does not wait for it; false when it could
// not be started.
bool StartDetached(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace qor::si
