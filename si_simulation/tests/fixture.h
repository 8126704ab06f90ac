// Shared helpers of the simulation logic tests: a message box that records, a scratch folder and
// designs opened in the kernel for the length of a test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qor/design/design_file.h"
#include "qor/frontend/files.h"
#include "qor/frontend/messages.h"
#include "qor/kernel/kernel.h"

namespace qor::si::testing {

class RecordingMessageBox : public frontend::MessageBox {
  public:
    void show(const frontend::MessageRequest& request) override { shown.push_back(request); }
    std::vector<frontend::MessageRequest> shown;
};

// A scratch folder of the running test, removed afterwards.
class ScratchDir {
  public:
    ScratchDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("qor_si_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::string write(const std::string& name, const std::string& content) const {
        std::ofstream(file(name), std::ios::binary) << content;
        return file(name);
    }
    std::string folder() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};

// The messages and file access of an EM front end whose boxes are recorded.
struct RecordedFiles {
    RecordingMessageBox box;
    frontend::Messages messages{frontend::Analyzer::Em, box};
    frontend::FileAccess files{messages};
};

// A design written to a scratch file and opened in the kernel for the length of a test.
class OpenedDesign {
  public:
    explicit OpenedDesign(const design::Design& d, const std::string& name = "board.qdb") {
        path_ = dir_.file(name);
        std::string error;
        created_ = design::DesignFile::create(path_, d, error) != nullptr;
        EXPECT_TRUE(created_) << error;
        opened_ = created_ && DB_OpenDesign(path_.c_str()) == 1;
        EXPECT_TRUE(opened_) << DB_LastError();
    }
    ~OpenedDesign() {
        if (opened_) DB_CloseDesign();
    }
    OpenedDesign(const OpenedDesign&) = delete;
    OpenedDesign& operator=(const OpenedDesign&) = delete;

    bool ok() const { return opened_; }
    const std::string& path() const { return path_; }
    // Closes and opens the design file again.
    bool reopen() {
        if (opened_) DB_CloseDesign();
        opened_ = DB_OpenDesign(path_.c_str()) == 1;
        return opened_;
    }

  private:
    ScratchDir dir_;
    std::string path_;
    bool created_ = false, opened_ = false;
};

}  // namespace qor::si::testing
