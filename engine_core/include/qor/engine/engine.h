// The state of one engine, in named parts: the board model, its raster, the board properties, the
// display settings, the results the display scales to, the library context, the error state and
// the memory account of the board model.
//
// The thermal and the field engine each derive their one engine object from `Engine` and add
// their own physics on top; what differs in the shared board code (the inside test's angle
// factor, the device search, a library code) is the `EngineVariant` given to the constructor.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "qor/engine/device_library.h"
#include "qor/engine/library_compiler.h"
#include "qor/engine/library_set.h"

namespace qor::engine {

// A board-model memory block: zero-filled heap memory with the size it was last given.
struct MemoryBlock {
    void* data = nullptr;
    std::size_t bytes = 0;
};

// Sizes of the board-model blocks.
inline constexpr std::size_t kOutlinePointBytes = 8;
inline constexpr std::size_t kMaxComponentSlots = 512;
inline constexpr std::size_t kDeviceNameStoreBytes = 32000;
inline constexpr std::size_t kSlotIndexEntries = 32000;
inline constexpr std::size_t kSlotIndexEntryBytes = 8;
inline constexpr std::size_t kRasterValueBytes = 3000000;
inline constexpr std::size_t kBoardMaskBytes = 750000;
inline constexpr std::size_t kRowTableBytes = 3600;

// Degrees per radian of the inside test. The thermal engine's 180/3.14 is the product's calibrated
// value, not a slip: its stored results depend on it. The field engine uses 180/pi.
inline constexpr double kCalibratedDegreesPerRadian = 57.324840764331206;
inline constexpr double kDegreesPerRadian = 57.29577951308232;

// What the shared board code does differently in one engine.
struct EngineVariant {
    double degreesPerRadian = kCalibratedDegreesPerRadian;
    // Device search by case and the out-of-memory code of opening a library.
    DeviceLibrary::Options library{};
};

// Bytes currently allocated for the board model; non-zero also means a board is loaded.
struct MemoryAccount {
    std::int64_t usedBytes = 0;
};

// The board as loaded from the open design. Extents are database units (10 nm).
struct BoardModel {
    std::int32_t left = 0, bottom = 0, right = 0, top = 0;
    std::int32_t width = 0, height = 0;
    MemoryBlock outline;  // bending points, numbered from 1
    std::int32_t outlineCount = 0;
    MemoryBlock slots;  // component slots; slot 0 stays empty
    std::int32_t componentCount = 0;
    MemoryBlock deviceNameStore;
    std::int32_t deviceNamesUsedBytes = 0;
    MemoryBlock slotIndexMap;
    // The next slot of the component iteration.
    std::int32_t iterationSlot = 0;
};

// The raster over the board's outline frame. Positions and the step are database units.
struct Raster {
    // One 32-bit value per cell: fiftieths of a degree in the thermal engine, the normalised
    // field (1 ... 1001) in the field engine.
    MemoryBlock values;
    MemoryBlock mask;      // one byte per cell: 0 outside the board, else the cell's edge layer
    MemoryBlock rowTable;  // the first cell of each row
    std::int32_t originX = 0, originY = 0, endX = 0, endY = 0;
    std::int32_t step = 0, columns = 0, rows = 0;
    // The step asked for; the raster takes it at the next sizing.
    std::int32_t requestedStepUnits = 0;
};

// The board's physical properties (the BoardParameters record).
struct BoardProperties {
    double insulatorConductivityWPerMK = 0;
    double copperThicknessMm = 0;
    double emissivity = 0;
    double copperFractionPercent = 0;
    std::int32_t orientation = 0;  // 0 horizontal, otherwise vertical
    double boardThicknessMm = 0;
};

// How the raster values are drawn. Scale values are in the raster's units.
struct DisplaySettings {
    // 0 nothing drawn yet, 1 board, 2 components, 3 both, 4 isotherms.
    std::int32_t mode = 0;
    // 1: the colour scale runs over the fixed limits, given in the unit whose fiftieths the
    // raster holds (degrees); anything else: over the results.
    std::int32_t scaleMode = 0;
    double fixedUpper = 0;
    double fixedLower = 0;
    // The window: values outside it keep the colour set last.
    std::int32_t windowOn = 0;
    std::int32_t windowUpper = 0;
    std::int32_t windowLower = 0;
    // The step between isolines.
    std::int32_t isolineDensity = 0;
    std::array<std::int32_t, 16> colourTable{};
    // The colour scale of the last drawing.
    std::int32_t scaleMin = 0;
    std::int32_t scaleStep = 0;
};

// The ranges the display scales to, in the raster's units.
struct AnalysisResults {
    std::int32_t boardMin = 0, boardMax = 0;
    std::int32_t componentMin = 0, componentMax = 0;
    std::int32_t overallMin = 0, overallMax = 0;
};

// The host's profile file and the libraries read through it.
struct LibraryContext {
    explicit LibraryContext(const DeviceLibrary::Options& options) : library(options) {}
    // Given to the board load; every profile read of the engine uses it.
    std::string profileFile;
    DeviceLibrary library;
    LibrarySet set;
    LibraryCompiler compiler;
};

// The last failure of an analysis call; it stays until the next one.
struct ErrorState {
    std::int32_t code = 0;
    std::int32_t stage = 0;
};

class Engine {
  public:
    explicit Engine(const EngineVariant& v = {}) : variant(v), libraries(v.library) {}
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    // Ending an engine closes what is open, in the order of detach().
    ~Engine();

    const EngineVariant variant;
    MemoryAccount memory;
    BoardModel board;
    Raster raster;
    BoardProperties boardProperties;
    DisplaySettings display;
    AnalysisResults results;
    LibraryContext libraries;
    ErrorState error;
};

// Remembers the host's profile file (the board load does this).
void setProfileFile(Engine& e, const char* profileFile);

// The library folder: profile section "Qor32", key "LibDir".
std::string libraryFolder(const Engine& e);

// The path of library `name` in `folder`: folder + "/" + name + ".TAL".
std::string libraryPath(const std::string& folder, const std::string& name);

// Board-model blocks. usedBytes grows by the requested size before the allocation is tried;
// a shrink replaces the old size by the new one. False when the memory could not be had.
bool allocateBlock(MemoryAccount& memory, MemoryBlock& block, std::size_t bytes);
bool resizeBlock(MemoryAccount& memory, MemoryBlock& block, std::size_t bytes);
void freeBlock(MemoryBlock& block);

// Discards the board model; parameters, libraries and the error state stay.
void deleteDataBase(Engine& e);

void setError(Engine& e, std::int32_t code, std::int32_t stage);

// Kilobytes, rounded up.
std::int32_t kilobytesRoundedUp(std::int64_t bytes);

// What unloading the engine does: the board model, the compiler (which writes its library), the
// library set, the selected library.
void detach(Engine& e) noexcept;

}  // namespace qor::engine
