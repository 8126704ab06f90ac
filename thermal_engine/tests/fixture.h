// Fixtures of the thermal engine tests: a scratch folder, library bytes and a clean engine; boards
// built in code, written to a design file in the scratch folder and opened through the kernel, as
// the host has it open when the engine loads it; and a drawing context that records its calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "qor/design/builder.h"
#include "qor/design/design_file.h"
#include "qor/engine/board_model.h"
#include "qor/kernel/kernel.h"
#include "qor/platform/units.h"
#include "qorthm32.h"
#include "thermal_engine.h"

namespace qor::thm::test {

using namespace qor::engine;

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

inline Bytes readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const fs::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline void writeText(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

inline DeviceRecord device(const char* name, std::uint8_t package, double minW, double maxW,
                           double jc, double ca) {
    DeviceRecord r{};
    std::memcpy(r.name, name, ::strnlen(name, sizeof r.name));
    r.packageType = package;
    r.minPowerW = minW;
    r.maxPowerW = maxW;
    r.junctionCaseCPerW = jc;
    r.caseAirCPerW = ca;
    return r;
}

// The bytes of a library file holding `records` as given (no sorting). The header's count is the
// number of records, or `countOverride` when that is not negative.
inline Bytes libraryBytes(const std::vector<DeviceRecord>& records,
                          std::int64_t countOverride = -1) {
    unsigned char header[kLibraryHeaderBytes];
    const auto count =
        static_cast<std::int32_t>(countOverride >= 0 ? countOverride : std::ssize(records));
    makeLibraryHeader(header, count);
    Bytes bytes(header, header + sizeof header);
    for (const DeviceRecord& r : records) {
        const auto* p = reinterpret_cast<const unsigned char*>(&r);
        bytes.insert(bytes.end(), p, p + sizeof r);
    }
    return bytes;
}

inline std::string nameOf(const DeviceRecord& r) {
    return std::string(r.name, ::strnlen(r.name, 15));
}

// Every device name of the selected library, in table order.
inline std::vector<std::string> selectedNames() {
    std::vector<std::string> names;
    char buffer[17];
    for (int more = THM_L_DeviceGetFirst(buffer); more; more = THM_L_DeviceGetNext(buffer))
        names.emplace_back(buffer);
    return names;
}

// Every name of the begun library set, in order.
inline std::vector<std::string> setNames() {
    std::vector<std::string> names;
    char buffer[16];
    for (int more = THM_S_GetFirst(buffer); more; more = THM_S_GetNext(buffer))
        names.emplace_back(buffer);
    return names;
}

// A fresh scratch folder per test and an engine with nothing selected, begun or loaded.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qor-thm-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        resetEngine();
    }
    void TearDown() override {
        resetEngine();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static void resetEngine() {
        ThermalEngine& s = engine();
        s.libraries.library.release();
        s.libraries.compiler.close(s.libraries.library);
        s.libraries.set.end();
        deleteDataBase(s);
        setError(s, 0, 0);
        setProfileFile(s, "");
    }

    fs::path path(const std::string& name) const { return dir_ / name; }
    std::string pathText(const std::string& name) const { return path(name).string(); }

    // A library file `name` holding `records` (sorted as given).
    std::string makeLibrary(const std::string& name, const std::vector<DeviceRecord>& records) {
        writeBytes(path(name), libraryBytes(records));
        return pathText(name);
    }

    // A profile file whose library folder is the scratch folder and whose set holds `libraries`.
    std::string makeProfile(std::initializer_list<const char*> libraries) {
        std::string text = "[Qor32]\r\nLibDir=" + dir_.string() +
                           "\r\n\r\n[Library]\r\nNumber=" + std::to_string(libraries.size()) +
                           "\r\n";
        int i = 0;
        for (const char* name : libraries)
            text += "Library#" + std::to_string(++i) + "=" + name + "\r\n";
        writeText(path("qor32.ini"), text);
        setProfileFile(engine(), pathText("qor32.ini").c_str());
        return pathText("qor32.ini");
    }

    fs::path dir_;
};

using design::DesignBuilder;
using design::Point;

inline constexpr std::int32_t kMm = units::kUnitsPerMillimetre;

// A copy of a value: fields of the 4-byte packed records may not be bound to references (the
// test macros take their arguments by reference).
template <class T>
T val(T value) {
    return value;
}

// Corners of a rectangle from (0, 0), in millimetres.
inline std::vector<Point> rectangleMm(std::int32_t widthMm, std::int32_t heightMm) {
    return {{0, 0}, {widthMm * kMm, 0}, {widthMm * kMm, heightMm * kMm}, {0, heightMm * kMm}};
}

// A two-pad package whose pads lie halfW inside a body of 2·halfW by 2·halfH.
inline std::int32_t addPackage(DesignBuilder& b, const std::string& name, std::int32_t halfW,
                               std::int32_t halfH) {
    return b.addSymbol(name, {{1, "1", -halfW / 2, 0, 0}, {2, "2", halfW / 2, 0, 0}},
                       {-halfW, -halfH, halfW, halfH});
}

class BoardTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        DB_CloseDesign();
        ThermalEngine& s = engine();
        s.cooling.fanDistanceMm = 0;
        s.display.mode = 0;
        s.workerThreads = 0;
        s.display.colourTable = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    }
    void TearDown() override {
        DB_CloseDesign();
        EngineTest::TearDown();
    }

    // Writes the design (replacing the file) and opens it; a design already open is closed first.
    void open(const design::Design& d, const std::string& file = "board.qdb") {
        DB_CloseDesign();
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(pathText(file) + suffix);
        std::string error;
        ASSERT_TRUE(design::DesignFile::create(pathText(file), d, error)) << error;
        ASSERT_EQ(DB_OpenDesign(pathText(file).c_str()), 1) << DB_LastError();
    }

    // A profile whose library set is empty: the load finds no library.
    std::string noLibraries() { return makeProfile({}); }

    // Opens the design and loads it into the engine; the load's result.
    std::int32_t load(const design::Design& d, const std::string& profile = {}) {
        open(d);
        THM_A_DeleteDataBase();
        const std::string p = profile.empty() ? noLibraries() : profile;
        return THM_A_Qor_LoadDataBase(p.c_str());
    }

    // Loads, sets the mask and analyses; fails the test on a failed load or shape set.
    void analyse(const design::Design& d, const std::string& profile = {}) {
        ASSERT_EQ(load(d, profile), 1) << THM_A_ErrorCode() << "/" << THM_A_ErrorFunc();
        ASSERT_EQ(THM_A_BoardShapeSet(), 1);
        ASSERT_EQ(THM_A_AnalyseBoard(), 1);
    }

    static ComponentSlot& slot(std::int32_t number) { return componentSlots(engine())[number]; }
    static std::int32_t cell(std::int32_t column, std::int32_t row) {
        return rasterValues(engine())[row * engine().raster.columns + column];
    }
    static std::uint8_t maskAt(std::int32_t column, std::int32_t row) {
        return boardMask(engine())[row * engine().raster.columns + column];
    }
};

// A drawing context that records every call as a line of text.
class Recording {
  public:
    Recording() : surface_(G_CreateRecordingSurface()) {
        const KViewRecord view{1000, 100, 100, 0, 0, 0};
        G_OpenDC(surface_, &view);
    }
    ~Recording() {
        G_CloseDC();
        G_DeleteSurface(surface_);
    }
    // The calls after opening: the context starts with G_OpenDC and the current colour and style.
    std::string calls() const {
        std::string text = G_SurfaceRecording(surface_);
        for (int line = 0; line < 3; ++line) text.erase(0, text.find('\n') + 1);
        return text;
    }

  private:
    std::int32_t surface_;
};

}  // namespace qor::thm::test
