// Checks before a design file is written from a board: never over the board itself, never over
// a file that is not a design file unless the user says so.
#pragma once

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace qor::apps {

// Whether a file starts as a design file does (an SQLite database).
inline bool looksLikeDesignFile(const std::filesystem::path& file) {
    std::array<char, 16> header{};
    std::ifstream in(file, std::ios::binary);
    return in.read(header.data(), header.size()) &&
           std::memcmp(header.data(), "SQLite format 3", 16) == 0;
}

enum class DesignTarget {
    kNew,         // nothing there yet
    kReplace,     // an existing design file, replaced
    kIsInput,     // the board being read
    kNotADesign,  // some other file: replaced only when forced
    kNotAFile,    // a folder or other non-file
};

inline DesignTarget checkDesignTarget(const std::filesystem::path& board,
                                      const std::filesystem::path& design) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::weakly_canonical(board, ec) == fs::weakly_canonical(design, ec) ||
        fs::equivalent(board, design, ec))
        return DesignTarget::kIsInput;
    const fs::file_status status = fs::status(design, ec);
    if (!fs::exists(status)) return DesignTarget::kNew;
    if (!fs::is_regular_file(status)) return DesignTarget::kNotAFile;
    return looksLikeDesignFile(design) ? DesignTarget::kReplace : DesignTarget::kNotADesign;
}

// The message for a target that may not be written, empty when it may.
inline std::string designTargetRefusal(DesignTarget target, const std::string& design, bool force) {
    switch (target) {
        case DesignTarget::kIsInput:
            return "the design file " + design + " would replace the board being read";
        case DesignTarget::kNotAFile:
            return design + " is not a file";
        case DesignTarget::kNotADesign:
            return force ? std::string()
                         : "refusing to replace " + design +
                               ": it is not a design file (--force replaces it)";
        default:
            return {};
    }
}

}  // namespace qor::apps
