// A command's result files written completely or not at all.
//
// Every file is first written into a staging folder beside the output folder; commit() moves
// them into the output folder at the end. A fresh output folder is the staging folder renamed;
// in an existing one, the files being replaced are set aside first and put back when any move
// fails. Until commit() nothing in the output folder changes; a run that fails or is stopped
// leaves the output folder as it was (and removes a folder it created).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qor::cli {

class ResultSet {
  public:
    ResultSet() = default;
    ~ResultSet();
    ResultSet(const ResultSet&) = delete;
    ResultSet& operator=(const ResultSet&) = delete;

    // Makes the staging folder beside target (and target's missing parent folders, removed again
    // when the set is not committed). False with a message when that is impossible or target
    // exists and is not a folder.
    bool open(const std::filesystem::path& target, std::string& error);

    // Where a result file is to be written (inside the staging folder); the file becomes part
    // of the set.
    std::filesystem::path file(const std::string& name);
    // A scratch file in the staging folder that is not part of the set.
    std::filesystem::path scratch(const std::string& name) const;
    // Writes a text result file completely; false with a message on any failed write.
    bool writeText(const std::string& name, const std::string& text, std::string& error);

    // Moves the files into the output folder. False with a message naming the file when any move
    // failed; the output folder then holds what it held before.
    bool commit(std::string& error);

    const std::filesystem::path& target() const { return target_; }
    // The final paths of the result files, in the order they were added.
    std::vector<std::filesystem::path> finalPaths() const;

    // Removes the staging folder of the set being written now, if any; safe to call on the way
    // out of a stopped run.
    static void discardActive() noexcept;

  private:
    void discard() noexcept;

    std::filesystem::path target_, staging_;
    std::filesystem::path createdParent_;  // the outermost parent folder this set created
    std::vector<std::string> names_;
    bool committed_ = false;
};

}  // namespace qor::cli
