// Fixtures of the engine core tests: a scratch folder with a profile that names no library, and
// boards built in code, written to a design file there and opened through the kernel, as the host
// has them open when an engine loads them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qor/design/builder.h"
#include "qor/design/design_file.h"
#include "qor/kernel/kernel.h"
#include "qor/platform/units.h"

namespace qor::engine::test {

namespace fs = std::filesystem;

inline constexpr std::int32_t kMm = units::kUnitsPerMillimetre;

class BoardFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qor-core-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        profile_ = (dir_ / "qor32.ini").string();
        std::ofstream(profile_, std::ios::binary)
            << "[Qor32]\r\nLibDir=" << dir_.string() << "\r\n\r\n[Library]\r\nNumber=0\r\n";
        DB_CloseDesign();
    }
    void TearDown() override {
        DB_CloseDesign();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // A rectangular board of widthMm × heightMm with `components` two-pad parts in a row.
    static design::Design board(std::int32_t widthMm, std::int32_t heightMm,
                                std::int32_t components) {
        design::DesignBuilder b("Board");
        b.setOutline(
            {{0, 0}, {widthMm * kMm, 0}, {widthMm * kMm, heightMm * kMm}, {0, heightMm * kMm}});
        const std::int32_t half = 2 * kMm;
        const std::int32_t package =
            b.addSymbol("PKG", {{1, "1", -half / 2, 0, 0}, {2, "2", half / 2, 0, 0}},
                        {-half, -half, half, half});
        for (std::int32_t i = 0; i < components; ++i)
            b.addComponent("U" + std::to_string(i + 1), package, 0,
                           {(5 + 8 * i) * kMm, heightMm / 2 * kMm});
        return b.take();
    }

    // Writes the design and opens it.
    void open(const design::Design& d) {
        const std::string file = (dir_ / "board.qdb").string();
        std::string error;
        ASSERT_TRUE(design::DesignFile::create(file, d, error)) << error;
        ASSERT_EQ(DB_OpenDesign(file.c_str()), 1) << DB_LastError();
    }

    const char* profile() const { return profile_.c_str(); }

    fs::path dir_;
    std::string profile_;
};

}  // namespace qor::engine::test
