/*
 * Locates the suite's profile and the thermal libraries and prepares a profile copy for the
 * engine. findProfile takes an explicit path or looks in places relative to programFolder.
 * checkLibraries then reads that profile to settle the library folder and names and checks every
 * library file. writeWorkingProfile writes the checked choice into a copy, and each step reports
 * failure through the error string with an empty optional or false.
 */
#include "installation.h"

#include <fstream>

#include "qor/platform/profile.h"

namespace fs = std::filesystem;

namespace qor::cli {

namespace {

// A file counts only when it is a regular file that also opens, so folders and files that cannot
// be opened both fail.
bool readable(const fs::path& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec) && std::ifstream(file, std::ios::binary).good();
}

}  // namespace

fs::path programFolder() {
    std::error_code ec;
    // Reads the /proc link to the running executable; when that fails, the current directory
    // stands in for the program folder.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path(ec) : self.parent_path();
}

std::optional<fs::path> findProfile(const std::string& given, std::string& error) {
    if (!given.empty()) {
        // A given profile is returned as an absolute path, resolved from the current directory
        // when it is relative.
        if (readable(given)) return fs::absolute(given);
        error = "cannot read the profile " + given;
        return std::nullopt;
    }
    const fs::path folder = programFolder();
    // The two places are tried in order. For /usr/local/bin/qor32 the first is
    // /usr/local/share/qor32/profiles/qor32.ini.
    const fs::path candidates[] = {
        folder.parent_path() / "share" / "qor32" / "profiles" / "qor32.ini",
        folder.parent_path() / "examples" / "profiles" / "qor32.ini"};
    for (const fs::path& candidate : candidates)
        if (readable(candidate)) return candidate.lexically_normal();
    error = "no profile found (looked for " + candidates[0].lexically_normal().string() + " and " +
            candidates[1].lexically_normal().string() + "); give one with --profile FILE";
    return std::nullopt;
}

std::optional<LibraryChoice> checkLibraries(const fs::path& profilePath, const std::string& libDir,
                                            const std::vector<std::string>& libraries,
                                            std::string& error) {
    const std::string profileFile = profilePath.string();
    LibraryChoice choice;
    std::error_code ec;
    if (!libraries.empty()) {
        choice.names = libraries;
    } else {
        // The profile's names are used only when no --lib names were given. Entries Library#1 to
        // Library#Number are read, and empty ones are skipped.
        const int count = profile::readInt(profileFile, "Library", "Number", 0);
        for (int i = 1; i <= count; ++i) {
            const std::string name =
                profile::readString(profileFile, "Library", "Library#" + std::to_string(i), "");
            if (!name.empty()) choice.names.push_back(name);
        }
    }
    if (!libDir.empty()) {
        // A --libdir folder is resolved from the current directory, unlike the profile's LibDir.
        choice.folder = fs::absolute(libDir, ec);
    } else {
        const std::string configured = profile::readString(profileFile, "Qor32", "LibDir", "");
        if (configured.empty()) {
            // A profile without libraries runs with the default resistances.
            if (choice.names.empty()) return choice;
            error = "the profile " + profileFile + " names no library folder ([Qor32] LibDir)";
            return std::nullopt;
        }
        const fs::path p(configured);
        // For example, LibDir "libs" in /opt/q/qor32.ini gives /opt/q/libs.
        choice.folder = p.is_absolute() ? p : profilePath.parent_path() / p;
    }
    choice.folder = choice.folder.lexically_normal();
    if (!fs::is_directory(choice.folder, ec)) {
        error = "no library folder " + choice.folder.string();
        return std::nullopt;
    }
    for (const std::string& name : choice.names) {
        // Each name N must exist as N.TAL in the folder; the first one missing fails the call.
        const fs::path file = choice.folder / (name + ".TAL");
        if (!readable(file)) {
            error = "cannot read the library " + name + " (" + file.string() + ")";
            return std::nullopt;
        }
    }
    return choice;
}

bool writeWorkingProfile(const fs::path& profilePath, const LibraryChoice& libraries,
                         const fs::path& copy, std::string& error) {
    std::error_code ec;
    // An existing copy is overwritten.
    fs::copy_file(profilePath, copy, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        error = "cannot write " + copy.string() + ": " + ec.message();
        return false;
    }
    const std::string file = copy.string();
    bool ok = profile::writeString(file, "Qor32", "LibDir", libraries.folder.string());
    // The old [Library] section is deleted first so no Library# entries beyond the new count
    // remain. Each later write runs only while all the earlier ones succeeded.
    ok = ok && profile::deleteSection(file, "Library");
    ok = ok &&
         profile::writeString(file, "Library", "Number", std::to_string(libraries.names.size()));
    for (size_t i = 0; ok && i < libraries.names.size(); ++i)
        ok = profile::writeString(file, "Library", "Library#" + std::to_string(i + 1),
                                  libraries.names[i]);
    if (!ok) error = "cannot write " + file;
    return ok;
}

}  // namespace qor::cli
