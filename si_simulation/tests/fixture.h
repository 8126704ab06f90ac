// Shared helpers of the simulation logic tests: a message box that records, a scratch folder and
// designs opened in the kernel for the length of a test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qor/frontend/files.h"
#include "qor/frontend/messages.h"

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

}  // namespace qor::si::testing
