/*
 * Holds the plain logic behind the three library windows, with no widgets: each tool keeps the
 * lists, selected rows and shown/enabled flags a window reads and updates them on clicks, calling
 * a LibraryEngine and reporting failures through Messages. LibrarySelector must be opened, which
 * begins the engine's set, before it is edited, and Close, also run by its destructor, ends the
 * set. Add and Remove reload the stored names from the engine; Accept saves the set and records
 * the change. LibraryViewer selects a library file to list its devices, frees it, then reads one
 * device at a time by name and path. LibraryCompiler browses source folders, then drives create,
 * line-by-line compile and close for one source file.
 */
#include "library_tools.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "qor/frontend/localization.h"
#include "qor/frontend/number_format.h"

namespace qor::thermal {

namespace fs = std::filesystem;
using frontend::LocalText;

namespace {

// Package codes run from 10 to 54, one for each of the 45 names in LibraryPackageNames, which are
// indexed by code minus 10.
constexpr int kFirstPackageCode = 10;
constexpr int kLastPackageCode = 54;
constexpr char kLibraryExtension[] = ".TAL";
constexpr char kSourceExtension[] = ".DAT";
// The length of both ".TAL" and ".DAT", dot included.
constexpr size_t kExtensionChars = 4;
constexpr char kDegree[] = "\xC2\xB0";  // the degree sign shown in the windows

// Each character goes through unsigned char, so bytes above 127 never reach toupper as negative
// values.
std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// With ignoreCase both tails are upper-cased: "fan.dat" ends with ".DAT" only when ignoreCase is
// true.
bool endsWith(const std::string& text, const std::string& end, bool ignoreCase) {
    if (text.size() < end.size()) return false;
    const std::string tail = text.substr(text.size() - end.size());
    return ignoreCase ? upper(tail) == upper(end) : tail == end;
}

// Adds a slash only when the folder lacks one; an empty folder leaves the bare name.
std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The file name without its last four characters (its extension).
std::string baseName(const std::string& fileName) {
    // A name of four characters or fewer gives "": ".TAL" yields "", while "AB.TAL" yields "AB".
    return fileName.size() > kExtensionChars ? fileName.substr(0, fileName.size() - kExtensionChars)
                                             : std::string();
}

// A resistance in degrees Celsius per watt as shown in the chosen unit.
std::string resistanceText(double cPerW, bool fahrenheit) {
    // Per-watt resistances are temperature differences, so only the 9/5 scale applies, with no
    // 32-degree offset: 2.5 °C/W is shown as 4.5 °F/W.
    if (fahrenheit) return frontend::FormatNumber(cPerW * 9 / 5, "0.0#") + " " + kDegree + "F/W";
    return frontend::FormatNumber(cPerW, "0.0#") + " " + kDegree + "C/W";
}

// The n-th line of a text file (from 1), without its line break; "" when there is none.
std::string lineOf(const std::string& path, int n) {
    // Binary mode keeps the carriage return of CRLF files, removed below; getline clears line when
    // it reads nothing, so a file with fewer than n lines gives "".
    std::ifstream in(path, std::ios::binary);
    std::string line;
    for (int i = 0; i < n && std::getline(in, line); ++i) {
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

// Built once on first use; the row for a package is its code minus 10.
const std::vector<std::string>& LibraryPackageNames() {
    static const std::vector<std::string> names = {"Chip Carrier Ceramic",
                                                   "Chip Carrier Metallic",
                                                   "Chip Carrier Plastic",
                                                   "Cylindrical Type Ceramic",
                                                   "Cylindrical Type Metallic",
                                                   "Cylindrical Type Plastic",
                                                   "Disk Button Ceramic",
                                                   "Disk Button Metallic",
                                                   "Disk Button Plastic",
                                                   "Ball Grid Array Ceramic",
                                                   "Clamped Package Metallic",
                                                   "Clamped Package Plastic",
                                                   "Ball Grid Array Plastic",
                                                   "Flange Mount Metallic",
                                                   "Flange Mount Plastic",
                                                   "Fiber Optic Ceramic",
                                                   "Fiber Optic Metallic",
                                                   "Fiber Optic Plastic",
                                                   "Flatpack (SMD) Ceramic",
                                                   "Flatpack (SMD) Metallic",
                                                   "Flatpack (SMD) Plastic",
                                                   "Grid Array (PGA) Ceramic",
                                                   "Grid Array (PGA) Metallic",
                                                   "Grid Array (PGA) Plastic",
                                                   "In-line Package (SIL) Ceramic",
                                                   "In-line Package (SIL) Metallic",
                                                   "In-line Package (SIL) Plastic",
                                                   "In-line Package (DIL) Ceramic",
                                                   "In-line Package (DIL) Metallic",
                                                   "In-line Package (DIL) Plastic",
                                                   "Long Form (2PIN) Ceramic",
                                                   "Long Form (2PIN) Metallic",
                                                   "Long Form (2PIN) Plastic",
                                                   "Press Fit Ceramic",
                                                   "Press Fit Metallic",
                                                   "Press Fit Plastic",
                                                   "Post/ Stud Mount Ceramic",
                                                   "Post/ Stud Mount Metallic",
                                                   "Post/ Stud Mount Plastic",
                                                   "Small Outline Ceramic",
                                                   "Small Outline Metallic",
                                                   "Small Outline Plastic",
                                                   "Special Shape Ceramic",
                                                   "Special Shape Metallic",
                                                   "Special Shape Plastic"};
    return names;
}

// Six codes are mapped onto other package codes, codes 10 to 54 pass through unchanged, and any
// other code becomes THM_PKG_SSP.
int LibraryPackageCode(int code) {
    switch (code) {
        case THM_PKG_C1:
            return THM_PKG_DIPP;
        case THM_PKG_C2:
            return THM_PKG_SIPP;
        case THM_PKG_C3:
            return THM_PKG_FPP;
        case THM_PKG_C4:
            return THM_PKG_GAP;
        case THM_PKG_C5:
            return THM_PKG_LFP;
        case THM_PKG_C6:
            return THM_PKG_CYP;
        default:
            return code < kFirstPackageCode || code > kLastPackageCode ? THM_PKG_SSP : code;
    }
}

std::string ExistingFolder(const std::string& folder, const std::string& profileFile) {
    std::error_code ec;
    // The error_code forms never throw; an empty folder, one that is not a directory or one that
    // cannot be checked falls back to the profile file's folder.
    if (!folder.empty() && fs::is_directory(folder, ec)) return folder;
    return fs::path(profileFile).parent_path().string();
}

std::vector<std::string> FilesWithExtension(const std::string& folder, const std::string& extension,
                                            bool ignoreCase) {
    std::vector<std::string> names;
    std::error_code ec;
    // A read error ends the walk, keeping the names found so far, so a missing folder gives an
    // empty list; entries whose type cannot be read are skipped.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const std::string name = it->path().filename().string();
        if (endsWith(name, extension, ignoreCase)) names.push_back(name);
    }
    // Plain byte order, so upper-case names sort before lower-case ones.
    std::sort(names.begin(), names.end());
    return names;
}

// The text is the prefix, the code in decimal and more as given: code 3001 with more " x" reads
// "Runtime error #3001 x".
void ShowRuntimeError(frontend::Messages& messages, int code, const std::string& more) {
    messages.box().show({messages.Title(),
                         LocalText("Runtime error #", 3987) + frontend::DecimalText(code) + more,
                         frontend::MessageIcon::None, false});
}

// ---- selector ------------------------------------------------------------------------------

LibrarySelector::LibrarySelector(LibraryEngine& engine, frontend::Messages& messages,
                                 std::string libraryFolder)
    : engine_(engine), messages_(messages), folder_(std::move(libraryFolder)) {
    // Fixed at construction and matched by exact case, so only names ending in ".TAL" are listed.
    files_ = FilesWithExtension(folder_, kLibraryExtension, false);
}

LibrarySelector::~LibrarySelector() {
    Close();
}

bool LibrarySelector::Open() {
    // On failure the set is still ended here, but begun_ stays false, so Close does not end it a
    // second time.
    const int code = engine_.SetBegin();
    if (code != 0) {
        ShowRuntimeError(messages_, code);
        engine_.SetEnd();
        return false;
    }
    begun_ = true;
    refill();
    return true;
}

void LibrarySelector::Close() {
    if (!begun_) return;
    begun_ = false;
    engine_.SetEnd();
}

void LibrarySelector::refill() {
    stored_ = engine_.SetNames();
    // Rows shift after an add or remove, so the old selection is dropped.
    selectedRow_ = -1;
}

std::vector<std::string> LibrarySelector::selectedShown() const {
    std::vector<std::string> shown;
    // Upper-cased only for display; stored_ keeps the engine's spelling, which Remove passes back.
    for (const std::string& name : stored_) shown.push_back(upper(name));
    return shown;
}

void LibrarySelector::ClickFile(int row) {
    // An out-of-range row is ignored; a file click offers Add and hides Remove, and a click in the
    // set does the reverse.
    if (row < 0 || row >= int(files_.size())) return;
    fileRow_ = row;
    addShown_ = true;
    removeShown_ = false;
}

void LibrarySelector::ClickSelected(int row) {
    if (row < 0 || row >= int(stored_.size())) return;
    selectedRow_ = row;
    removeShown_ = true;
    addShown_ = false;
}

void LibrarySelector::Add() {
    if (!addShown_ || fileRow_ < 0 || fileRow_ >= int(files_.size())) return;
    // Add is withdrawn before any check, so after a rejected or failed add the user must click a
    // file again.
    addShown_ = false;
    // The name as the file spells it: the engine opens LibDir/name.TAL.
    const std::string name = baseName(files_[size_t(fileRow_)]);
    // The name is checked before any engine call, so an over-long name leaves the set untouched.
    if (name.size() > kLibraryNameChars) {
        messages_.box().show({messages_.Title(),
                              LocalText("Library name longer than 15 characters: ", 0) + name,
                              frontend::MessageIcon::Warning, false});
        return;
    }
    const int code = engine_.SetAdd(name);
    // A name already in the set is reported through the error table; any other nonzero code
    // appears as a runtime error. In both cases the set and Accept stay as they were.
    if (code == THM_SET_NAME_PRESENT) {
        messages_.ReportError(THM_SET_NAME_PRESENT);
        return;
    }
    if (code != 0) {
        ShowRuntimeError(messages_, code);
        return;
    }
    refill();
    // Any successful change offers Accept, even when an earlier save already did.
    acceptShown_ = true;
}

void LibrarySelector::Remove() {
    if (!removeShown_ || selectedRow_ < 0 || selectedRow_ >= int(stored_.size())) return;
    // The name as stored: the engine compares exactly.
    engine_.SetDelete(stored_[size_t(selectedRow_)]);
    refill();
    // The selection was reset by refill, so Remove is withdrawn until another row is clicked.
    removeShown_ = false;
    acceptShown_ = true;
}

void LibrarySelector::Accept() {
    // Accept does not check acceptShown_ and saves whenever it is called.
    const int code = engine_.SetSave();
    if (code != 0) {
        // The profile still holds the old set: nothing is to be reloaded, and Accept stays.
        ShowRuntimeError(messages_, code);
        return;
    }
    acceptShown_ = false;
    // Only a successful save sets changed_; nothing here clears it.
    changed_ = true;
}

// ---- viewer --------------------------------------------------------------------------------

LibraryViewer::LibraryViewer(LibraryEngine& engine, std::string libraryFolder, bool fahrenheit)
    : engine_(engine), folder_(std::move(libraryFolder)), fahrenheit_(fahrenheit) {
    files_ = FilesWithExtension(folder_, kLibraryExtension, false);
}

void LibraryViewer::ClickFile(int row) {
    if (row < 0 || row >= int(files_.size())) return;
    const std::string path = joined(folder_, files_[size_t(row)]);
    // If the file cannot be selected, the previous path, device list and details stay shown.
    if (engine_.LibrarySelect(path) != 0) return;
    path_ = path;
    devices_ = engine_.DeviceNames();
    // The library is freed right after listing, because DeviceOfLibrary names the file again and
    // needs no open selection.
    engine_.LibraryFree();
    details_ = {};
}

void LibraryViewer::ClickDevice(int row) {
    // Details are cleared first, so a bad row or a device that is not found leaves them blank.
    details_ = {};
    if (row < 0 || row >= int(devices_.size())) return;
    DeviceRecord r{};
    if (!engine_.DeviceOfLibrary(devices_[size_t(row)], path_, r)) return;
    const int code = LibraryPackageCode(r.packageType);
    // Code 10 gives the first name, "Chip Carrier Ceramic"; codes outside 10 to 54 have already
    // been replaced by LibraryPackageCode.
    details_.package = LibraryPackageNames()[size_t(code - kFirstPackageCode)];
    // Powers show at least one and at most six decimals, followed by " W".
    details_.minimalPower = frontend::FormatNumber(r.minPowerW, "0.0#####") + " W";
    details_.maximalPower = frontend::FormatNumber(r.maxPowerW, "0.0#####") + " W";
    details_.junctionCase = resistanceText(r.junctionCaseCPerW, fahrenheit_);
    details_.caseAir = resistanceText(r.caseAirCPerW, fahrenheit_);
}

// ---- compiler ------------------------------------------------------------------------------

LibraryCompiler::LibraryCompiler(LibraryEngine& engine, frontend::Messages& messages,
                                 std::string libraryFolder, std::string sourceFolder)
    : engine_(engine), messages_(messages), libraryFolder_(std::move(libraryFolder)) {
    // An unreadable source folder falls back to the process's current directory.
    if (!SetFolder(sourceFolder)) SetFolder(fs::current_path().string());
}

bool LibraryCompiler::SetFolder(const std::string& folder) {
    std::error_code ec;
    // The probe fails before any state changes, so a failed SetFolder leaves the previous folder
    // and lists in place.
    fs::directory_iterator probe(folder, ec);
    if (ec) return false;
    // A trailing slash is removed except on the root: "/src/lib/../dat/" becomes "/src/dat".
    folder_ = fs::path(folder).lexically_normal().string();
    if (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    folders_.clear();
    // The root has no relative part, so "/" gets no ".." entry; any folder below it lists ".."
    // first, then its sorted subfolders.
    if (fs::path(folder_).has_relative_path()) folders_.push_back("..");
    std::vector<std::string> below;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) below.push_back(it->path().filename().string());
    }
    std::sort(below.begin(), below.end());
    folders_.insert(folders_.end(), below.begin(), below.end());
    // The compiler writes ".TAL" whatever the source's case: any case of ".DAT" is a source.
    files_ = FilesWithExtension(folder_, kSourceExtension, true);
    // A new folder drops the file selection and disables Compile until a file is clicked.
    fileRow_ = -1;
    compileEnabled_ = false;
    return true;
}

bool LibraryCompiler::EnterFolder(const std::string& name) {
    // ".." moves to the parent, so "/src/dat" becomes "/src"; any other name is a subfolder of the
    // current folder.
    const fs::path next = name == ".." ? fs::path(folder_).parent_path() : fs::path(folder_) / name;
    return SetFolder(next.string());
}

void LibraryCompiler::ClickFile(int row) {
    if (row < 0 || row >= int(files_.size())) return;
    fileRow_ = row;
    compileEnabled_ = true;
    // A click selects the file, enables Compile and names the source on the message line.
    messageLine_ = LocalText("Source file: ", 39131) + files_[size_t(row)];
}

void LibraryCompiler::stopped(const std::string& source) {
    messageLine_ = LocalText("Compile stopped: ", 0) + source;
}

bool LibraryCompiler::Compile() {
    // Without a valid selection the tool beeps (if onBeep is set), disables Compile and prompts
    // for a file.
    if (fileRow_ < 0 || fileRow_ >= int(files_.size())) {
        if (onBeep) onBeep();
        compileEnabled_ = false;
        messageLine_ = LocalText("Select a file for compiling", 39128);
        return false;
    }
    const std::string file = files_[size_t(fileRow_)];
    const std::string source = joined(folder_, file);
    const std::string name = baseName(file);
    // The library always gets the upper-case extension in the library folder: "fan.dat" compiles
    // to libraryFolder/fan.TAL.
    libraryFile_ = joined(libraryFolder_, name + kLibraryExtension);

    // A source without a name or that cannot be read leaves no library behind.
    std::ifstream readable(source, std::ios::binary);
    // A source named only by its extension, such as ".dat", has an empty base name and is refused
    // here.
    if (name.empty() || !readable) {
        ShowRuntimeError(messages_, THM_COMPILE_NO_SOURCE, " " + source);
        stopped(file);
        return false;
    }
    readable.close();
    // The engine writes into an existing library file: a new one starts empty.
    std::error_code ec;
    // Whether the library already existed decides whether a failed create may delete it: only a
    // placeholder made here is removed.
    const bool existed = fs::exists(libraryFile_, ec);
    if (!existed) {
        std::ofstream placeholder(libraryFile_, std::ios::binary);
        if (!placeholder) {
            // The write error names the library file and the system's message for the current
            // errno.
            messages_.ReportWriteError(libraryFile_, std::generic_category().message(errno));
            stopped(file);
            return false;
        }
    }
    messageLine_ = LocalText("Compiling file: ", 39129) + name + kSourceExtension;

    // If create fails, the compiler is closed and any new empty placeholder is deleted before the
    // error is shown.
    const int created = engine_.CompileCreate(source, name);
    if (created != 0) {
        engine_.CompileClose();
        if (!existed) fs::remove(libraryFile_, ec);
        ShowRuntimeError(messages_, created);
        stopped(file);
        return false;
    }
    // line counts the compile calls, so when the third call fails, line is 3 and lineOf quotes the
    // third source line.
    int line = 0;
    int result = 0;
    do {
        ++line;
        result = engine_.CompileLine();
    } while (result == THM_COMPILE_LINE_DONE);
    // The source is released and the devices read so far are written either way.
    const int closed = engine_.CompileClose();
    // A line error is reported in preference to a close error; only a run that reaches the end is
    // checked for a close failure.
    if (result != THM_COMPILE_END) {
        // A short line is shown with its number and text; every other code goes through the error
        // table.
        if (result == THM_COMPILE_SHORT_LINE)
            ShowRuntimeError(messages_, result,
                             LocalText(", line ", 0) + std::to_string(line) + ": \"" +
                                 lineOf(source, line) + "\"");
        else
            messages_.ReportError(result);
        stopped(file);
        return false;
    }
    if (closed != 0) {
        messages_.ReportError(closed);
        stopped(file);
        return false;
    }
    // The message line ends on the full path of the written library.
    messageLine_ = LocalText("Compiled file ", 39130) + libraryFile_;
    return true;
}

}  // namespace qor::thermal
