// Where qor32 finds the suite's profile and the thermal libraries, wherever it is started from:
// the --profile option, else the profile installed beside the program (PREFIX/bin/qor32 reads
// PREFIX/share/qor32/profiles/qor32.ini), else the build tree's example profile
// (build/bin/qor32 reads build/examples/profiles/qor32.ini). The program's folder is its real
// location, links resolved, so a link to it on the PATH works as well.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qor::cli {

// The folder of the running program, its links resolved.
std::filesystem::path programFolder();

// The profile to use: the given one when not empty, else the first default that exists. Nothing,
// with a message naming the places looked at, when there is none or it cannot be read.
std::optional<std::filesystem::path> findProfile(const std::string& given, std::string& error);

// The libraries a thermal run uses, checked: the library folder (--libdir, else the profile's
// [Qor32] LibDir, a relative one taken from the profile's folder) and the names (--lib, else the
// profile's [Library] set), each NAME.TAL of which must exist and be readable.
struct LibraryChoice {
    std::filesystem::path folder;
    std::vector<std::string> names;
};
std::optional<LibraryChoice> checkLibraries(const std::filesystem::path& profile,
                                            const std::string& libDir,
                                            const std::vector<std::string>& libraries,
                                            std::string& error);

// Writes a copy of the profile naming the checked library folder (absolute) and set, for the
// engine to read.
bool writeWorkingProfile(const std::filesystem::path& profile, const LibraryChoice& libraries,
                         const std::filesystem::path& copy, std::string& error);

}  // namespace qor::cli
