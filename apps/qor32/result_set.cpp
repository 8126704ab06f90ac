/*
 * Writes a command's results into a hidden staging folder beside the target, and moves them into
 * place only when commit() is called. open() resolves the target and creates any missing parent
 * folders, remembering the outermost one it made. It then creates the staging folder, named after
 * the target and the process id. file() registers a result name; scratch() does not. commit()
 * first drops unregistered entries. It then either renames the whole staging folder to a fresh
 * target, or moves files into an existing one, setting the old files aside and putting them back
 * on failure. A global pointer to the staging path lets discardActive() remove it from a stopped
 * run.
 */
#include "result_set.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;

namespace qor::cli {

namespace {

// The staging folder being written now, for a run that is stopped while an engine call is busy.
std::atomic<const fs::path*> gActiveStaging{nullptr};

std::string describe(const std::error_code& ec) {
    return ec.message();
}

}  // namespace

ResultSet::~ResultSet() {
    discard();
}

bool ResultSet::open(const fs::path& target, std::string& error) {
    std::error_code ec;
    // A trailing slash survives normalisation and leaves an empty filename. The next line then
    // steps up, so "/a/out/" becomes "/a/out".
    target_ = fs::absolute(target, ec).lexically_normal();
    if (ec) {
        error = "cannot use " + target.string() + ": " + describe(ec);
        return false;
    }
    if (target_.has_filename() == false) target_ = target_.parent_path();
    if (fs::exists(target_, ec) && !fs::is_directory(target_, ec)) {
        error = target_.string() + " exists and is not a folder";
        return false;
    }
    const fs::path parent = target_.parent_path();
    if (!fs::exists(parent, ec)) {
        // Climbs while the parent is missing. For /a/b/c/out with only /a existing, the parent is
        // /a/b/c and outermost ends at /a/b, the first folder this set creates.
        fs::path outermost = parent;
        while (!fs::exists(outermost.parent_path(), ec) && outermost.has_relative_path())
            outermost = outermost.parent_path();
        if (!fs::create_directories(parent, ec) || ec) {
            error = "cannot create " + parent.string() + ": " + describe(ec);
            return false;
        }
        createdParent_ = outermost;
    }
    if (!fs::is_directory(parent, ec)) {
        error = "no folder " + parent.string() + " to hold " + target_.filename().string();
        return false;
    }
    staging_ =
        parent / ("." + target_.filename().string() + ".qor32-" + std::to_string(::getpid()));
    // A leftover staging folder of the same name is cleared first, so create_directory can
    // succeed.
    fs::remove_all(staging_, ec);
    if (!fs::create_directory(staging_, ec) || ec) {
        error = "cannot create " + staging_.string() + ": " + describe(ec);
        staging_.clear();
        return false;
    }
    // Publishes the address of this object's staging_. commit() and discard() clear it again, so
    // the pointer never outlives the set.
    gActiveStaging.store(&staging_);
    return true;
}

fs::path ResultSet::file(const std::string& name) {
    names_.push_back(name);
    return staging_ / name;
}

// Scratch files share the staging folder but are removed at commit rather than moved.
fs::path ResultSet::scratch(const std::string& name) const {
    return staging_ / name;
}

bool ResultSet::writeText(const std::string& name, const std::string& text, std::string& error) {
    const fs::path path = file(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    out.close();
    // The stream state is checked after close, so a failed open, write, flush or close all end up
    // here. The message names the final path, not the staging one.
    if (!out) {
        error = "cannot write " + (target_ / name).string();
        return false;
    }
    return true;
}

std::vector<fs::path> ResultSet::finalPaths() const {
    std::vector<fs::path> paths;
    for (const std::string& name : names_) paths.push_back(target_ / name);
    return paths;
}

bool ResultSet::commit(std::string& error) {
    std::error_code ec;
    // Scratch files stay behind: only the named results move.
    for (const auto& entry : fs::directory_iterator(staging_, ec)) {
        const std::string name = entry.path().filename().string();
        if (std::find(names_.begin(), names_.end(), name) == names_.end())
            fs::remove_all(entry.path(), ec);
    }
    // Every registered name must exist as a regular file. A name taken from file() but never
    // written makes the whole commit fail.
    for (const std::string& name : names_)
        if (!fs::is_regular_file(staging_ / name, ec)) {
            error = "cannot write " + (target_ / name).string();
            return false;
        }

    // A fresh target takes the whole staging folder in one rename, so the results appear together.
    if (!fs::exists(target_, ec)) {
        fs::rename(staging_, target_, ec);
        if (ec) {
            error = "cannot create " + target_.string() + ": " + describe(ec);
            return false;
        }
        committed_ = true;
        gActiveStaging.store(nullptr);
        return true;
    }

    // An existing folder: nothing is moved unless every result can take its place.
    for (const std::string& name : names_) {
        const fs::path final = target_ / name;
        // symlink_status does not follow links, so a link or a folder at a result's final path
        // blocks the commit before anything moves.
        if (fs::exists(fs::symlink_status(final, ec)) &&
            !fs::is_regular_file(fs::symlink_status(final, ec))) {
            error = "cannot replace " + final.string() + ": it is not a file";
            return false;
        }
    }
    // Old files are set aside inside the staging folder. Success then deletes them along with it,
    // and failure still has them at hand.
    const fs::path previous = staging_ / ".previous";
    fs::create_directory(previous, ec);
    if (ec) {
        error = "cannot create " + previous.string() + ": " + describe(ec);
        return false;
    }
    std::vector<std::string> setAside, moved;
    // Undoes in reverse: new files go back to staging first, which frees their names for the old
    // files to return.
    const auto rollBack = [&] {
        std::error_code ignored;
        for (const std::string& name : moved) fs::rename(target_ / name, staging_ / name, ignored);
        for (const std::string& name : setAside)
            fs::rename(previous / name, target_ / name, ignored);
    };
    for (const std::string& name : names_) {
        // A result with no file of that name in the target has nothing to set aside.
        if (!fs::exists(target_ / name, ec)) continue;
        fs::rename(target_ / name, previous / name, ec);
        if (ec) {
            error = "cannot replace " + (target_ / name).string() + ": " + describe(ec);
            rollBack();
            return false;
        }
        setAside.push_back(name);
    }
    for (const std::string& name : names_) {
        fs::rename(staging_ / name, target_ / name, ec);
        if (ec) {
            error = "cannot write " + (target_ / name).string() + ": " + describe(ec);
            rollBack();
            return false;
        }
        moved.push_back(name);
    }
    committed_ = true;
    // committed_ is set first, so discard() keeps the parent folders and only removes the staging
    // folder with the set-aside old files.
    discard();
    return true;
}

void ResultSet::discard() noexcept {
    if (staging_.empty()) return;
    const fs::path* active = &staging_;
    // The global is cleared only if it still points at this set, so another set's pointer is left
    // alone.
    gActiveStaging.compare_exchange_strong(active, nullptr);
    std::error_code ec;
    // After a fresh-target commit the staging path no longer exists, and nothing is removed.
    if (!committed_ || fs::exists(staging_, ec)) fs::remove_all(staging_, ec);
    staging_.clear();
    // Folders made for a set that never arrived go again, as long as nothing else came into them.
    if (!committed_ && !createdParent_.empty()) {
        // Walks up from the target's parent, removing each empty folder. It stops at the first one
        // that is not empty or cannot be removed, at createdParent_, or at the root. With /a/b
        // created, it removes /a/b/c and then /a/b.
        for (fs::path p = target_.parent_path();; p = p.parent_path()) {
            if (!fs::is_empty(p, ec) || !fs::remove(p, ec)) break;
            if (p == createdParent_ || !p.has_relative_path()) break;
        }
    }
}

void ResultSet::discardActive() noexcept {
    // exchange hands the path to exactly one caller, so a stop and a destructor cannot both act on
    // it.
    if (const fs::path* staging = gActiveStaging.exchange(nullptr)) {
        std::error_code ec;
        fs::remove_all(*staging, ec);
    }
}

}  // namespace qor::cli
