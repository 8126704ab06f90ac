// The EM front end's test fixtures: a scratch folder with a profile, designs opened through the
// kernel (the demo design, or one of many nets), a message box that records what it is asked to
// show, and the EM window over the real field engine of the build.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "demo_design.h"
#include "qor/design/builder.h"
#include "qor/design/design_file.h"
#include "qor/frontend/messages.h"
#include "qor/kernel/kernel.h"

namespace qor::em::testing {

namespace fs = std::filesystem;

struct RecordingBox : frontend::MessageBox {
    void show(const frontend::MessageRequest& r) override { shown.push_back(r); }
    bool saw(const std::string& part) const {
        for (const auto& r : shown)
            if (r.text.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<frontend::MessageRequest> shown;
};

// A design of `count` nets named by `name(i)`, each with one straight trace, on a 100 x 80 mm
// board.
template <typename Name>
design::Design ManyNets(int count, Name name) {
    design::DesignBuilder b("Many nets");
    for (int i = 1; i <= count; ++i) {
        const int32_t net = b.addNet(name(i));
        const int32_t y = 100000 + (i % 700) * 10000;
        b.trace(net, 2, 20000).from({100000, y}).bendTo({900000, y});
    }
    b.setOutline({{0, 0}, {10000000, 0}, {10000000, 8000000}, {0, 8000000}});
    return b.take();
}

class ScratchTest : public ::testing::Test {
  protected:
    ScratchTest() {
        dir_ = fs::temp_directory_path() /
               ("qor_em_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~ScratchTest() override {
        DB_CloseDesign();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Writes the design into the scratch folder and opens it; its path.
    std::string Open(const design::Design& d, const std::string& file = "board.qdb") {
        const std::string path = (dir_ / file).string();
        std::string error;
        EXPECT_TRUE(design::DesignFile::create(path, d, error)) << error;
        EXPECT_EQ(DB_OpenDesign(path.c_str()), 1) << DB_LastError();
        return path;
    }
    std::string OpenDemo() { return Open(examples::buildDemoDesign(), "demo.qdb"); }
    void Reopen(const std::string& path) {
        DB_CloseDesign();
        ASSERT_EQ(DB_OpenDesign(path.c_str()), 1) << DB_LastError();
    }
    static int32_t Net(const std::string& name) { return OM_FindName(DB_NetMap(), name.c_str()); }

    fs::path dir_;
};

}  // namespace qor::em::testing
