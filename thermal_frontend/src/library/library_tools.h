// The behaviour of the thermal library tools, apart from their windows: the selector of the active
// libraries (THMLSEL), the viewer of a library's devices (THMLVIEW) and the compiler of a library
// from its source text (THMLCOMP). Library files end in ".TAL" and live in the library folder;
// sources end in ".DAT". Paths use "/".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "library_engine.h"
#include "qor/frontend/messages.h"

namespace qor::thermal {

// The 45 package type names; the name of entry n is that of code n + 10.
const std::vector<std::string>& LibraryPackageNames();
// A package type code as shown: the older codes 1 to 6 as their current ones, any other code
// below 10 or above 54 as 54.
int LibraryPackageCode(int code);

// A folder named by the profile, or the profile file's own folder when it does not exist.
std::string ExistingFolder(const std::string& folder, const std::string& profileFile);
// The names of the files in a folder whose name ends in the extension (".TAL": exactly, as the
// engine opens them; ignoreCase: in any case), sorted.
std::vector<std::string> FilesWithExtension(const std::string& folder, const std::string& extension,
                                            bool ignoreCase);

// "Runtime error #" and the engine's code, in a plain box titled as every message.
void ShowRuntimeError(frontend::Messages& messages, int code, const std::string& more = {});

// A library name is the file name without its extension; the engine keeps at most this many
// characters of it.
inline constexpr size_t kLibraryNameChars = 15;

class LibrarySelector {
  public:
    LibrarySelector(LibraryEngine& engine, frontend::Messages& messages, std::string libraryFolder);
    ~LibrarySelector();
    LibrarySelector(const LibrarySelector&) = delete;
    LibrarySelector& operator=(const LibrarySelector&) = delete;

    // Begins the engine's set and lists its names; false (told to the user, the set ended) when
    // the engine refuses: the selector then closes.
    bool Open();
    // Ends the set (once); the dialog's unload.
    void Close();

    const std::vector<std::string>& files() const { return files_; }
    // The selected libraries as shown (upper-cased).
    std::vector<std::string> selectedShown() const;
    const std::vector<std::string>& selectedStored() const { return stored_; }

    void ClickFile(int row);
    void ClickSelected(int row);
    void Add();
    void Remove();
    void Accept();

    bool addShown() const { return addShown_; }
    bool removeShown() const { return removeShown_; }
    bool acceptShown() const { return acceptShown_; }
    // Set by an accepted set that the engine saved: the board is to be loaded again.
    bool librariesChanged() const { return changed_; }

  private:
    void refill();

    LibraryEngine& engine_;
    frontend::Messages& messages_;
    std::string folder_;
    std::vector<std::string> files_;
    std::vector<std::string> stored_;
    int fileRow_ = -1, selectedRow_ = -1;
    bool begun_ = false;
    bool addShown_ = false, removeShown_ = false, acceptShown_ = false;
    bool changed_ = false;
};

class LibraryViewer {
  public:
    // fahrenheit: resistances are shown per degree Fahrenheit.
    LibraryViewer(LibraryEngine& engine, std::string libraryFolder, bool fahrenheit);

    const std::vector<std::string>& files() const { return files_; }
    // Lists the devices of a library file; a file the engine cannot open is ignored.
    void ClickFile(int row);
    const std::vector<std::string>& devices() const { return devices_; }
    const std::string& libraryPath() const { return path_; }
    // Shows a device's values; an unknown one clears them.
    void ClickDevice(int row);

    struct Details {
        std::string package, minimalPower, maximalPower, junctionCase, caseAir;
        friend bool operator==(const Details&, const Details&) = default;
    };
    const Details& details() const { return details_; }

  private:
    LibraryEngine& engine_;
    std::string folder_;
    bool fahrenheit_;
    std::vector<std::string> files_;
    std::vector<std::string> devices_;
    std::string path_;
    Details details_;
};

class LibraryCompiler {
  public:
    LibraryCompiler(LibraryEngine& engine, frontend::Messages& messages, std::string libraryFolder,
                    std::string sourceFolder);

    // The source folder, its sub-folders (".." first unless at the root) and its ".DAT" files.
    const std::string& folder() const { return folder_; }
    const std::vector<std::string>& folders() const { return folders_; }
    const std::vector<std::string>& files() const { return files_; }
    // Moves to a sub-folder (or up with ".."); false when it cannot be read (nothing changes).
    bool EnterFolder(const std::string& name);
    bool SetFolder(const std::string& folder);

    void ClickFile(int row);
    // Compiles the chosen source into the library folder; true when the library was written
    // whole. The message line tells the outcome.
    bool Compile();

    bool compileEnabled() const { return compileEnabled_; }
    const std::string& messageLine() const { return messageLine_; }
    // The library file of the last compile.
    const std::string& libraryFile() const { return libraryFile_; }
    std::function<void()> onBeep;

  private:
    void stopped(const std::string& source);

    LibraryEngine& engine_;
    frontend::Messages& messages_;
    std::string libraryFolder_;
    std::string folder_;
    std::vector<std::string> folders_;
    std::vector<std::string> files_;
    int fileRow_ = -1;
    bool compileEnabled_ = false;
    std::string messageLine_;
    std::string libraryFile_;
};

}  // namespace qor::thermal
