/*
 * Loads the open design's board into the engine: the outline frame and its bending points, the
 * components with their device names and frames, device parameters from the active libraries, and
 * the raster blocks sized over the outline. loadDataBase runs the steps in a fixed order, since
 * later steps read what earlier ones stored in the engine's board model. A failing step records an
 * error code with its stage through setError and the load returns 0. A non-zero memory account
 * means a board is already loaded, so a second load returns 1 at once. usableSlots, slotOfIndex
 * and deviceName check every lookup against the blocks' recorded sizes before indexing them.
 */
#include "qor/engine/board_model.h"

#include <cstring>

#include "qor/engine/raster.h"
#include "qor/kernel/kernel.h"

namespace qor::engine {
namespace {

// Wraps allocateBlock so that a failure is recorded with the caller's stage, letting each step
// simply return false.
bool allocate(Engine& s, MemoryBlock& block, std::size_t bytes, std::int32_t stage) {
    if (allocateBlock(s.memory, block, bytes)) return true;
    setError(s, kErrAllocate, stage);
    return false;
}

// Shrinking after a full-size allocation trims a block to what was used; a failure is recorded
// like a failed allocation.
bool shrink(Engine& s, MemoryBlock& block, std::size_t bytes, std::int32_t stage) {
    if (resizeBlock(s.memory, block, bytes)) return true;
    setError(s, kErrShrink, stage);
    return false;
}

// Reads the outline frame and the bending points of the outline trace.
bool loadOutline(Engine& s) {
    KRect frame{};
    T_FrameTraceLines(K_OUTLINE_TRACE, K_OUTLINE_LAYER_MASK, &frame);
    s.board.left = frame.left;
    s.board.bottom = frame.bottom;
    s.board.right = frame.right;
    s.board.top = frame.top;
    s.board.width = frame.right - frame.left;
    s.board.height = frame.top - frame.bottom;

    KTraceRecord trace{};
    T_ReadTrace(K_OUTLINE_TRACE, &trace);
    // A negative record count is taken as zero, so the allocation below never gets a negative
    // size.
    const std::int32_t records = trace.recordCount < 0 ? 0 : trace.recordCount;
    if (records >= kMaxOutlineRecords) {
        setError(s, kErrOutlineTooComplex, kStageOutline);
        return false;
    }
    // Room for every record plus the unused point 0; only bending points are kept, so the block is
    // trimmed afterwards. With 10 records and 4 bends it is allocated at 88 bytes and shrunk to
    // 40.
    if (!allocate(s, s.board.outline, static_cast<std::size_t>(records + 1) * kOutlinePointBytes,
                  kStageOutline))
        return false;
    std::int32_t points = 0;
    for (std::int32_t i = 1; i <= records; ++i) {
        KTracePoint record{};
        // Records that cannot be read are skipped rather than failing the load.
        if (!T_ReadRecord(K_OUTLINE_TRACE, i, &record)) continue;
        if (!(record.flags & K_POINT_BEND)) continue;
        outlinePoints(s)[++points] = {record.x, record.y};
    }
    if (!shrink(s, s.board.outline, static_cast<std::size_t>(points + 1) * kOutlinePointBytes,
                kStageOutline))
        return false;
    s.board.outlineCount = points;
    return true;
}

// Adds one component; false with the error set.
bool addComponent(Engine& s, std::int32_t index, std::int32_t x, std::int32_t y, const char* name) {
    if (index < 0 || index >= kMaxComponentIndex) {
        setError(s, kErrIndexTooBig, kStageAddComponent);
        return false;
    }
    // Slot 0 stays empty, so with 512 slots the count can reach at most 511.
    if (++s.board.componentCount >= static_cast<std::int32_t>(kMaxComponentSlots)) {
        setError(s, kErrTooManyComponents, kStageAddComponent);
        return false;
    }
    const std::int32_t slotNumber = s.board.componentCount;
    slotIndexMap(s)[index].slot = slotNumber;
    ComponentSlot& slot = componentSlots(s)[slotNumber];
    slot.index = index;
    slot.x = x;
    slot.y = y;
    if (!name || !*name) return true;
    const std::size_t length = std::strlen(name);
    if (length + 1 >= kDeviceNameStoreBytes) {
        setError(s, kErrNameTooLong, kStageAddComponent);
        return false;
    }
    const auto n = static_cast<std::int32_t>(length);
    // The store must hold the name, its zero and a separator; with n = 2 the check fails once
    // 31997 bytes are in use.
    if (s.board.deviceNamesUsedBytes >=
        static_cast<std::int32_t>(kDeviceNameStoreBytes) - (n + 1)) {
        setError(s, kErrNameStoreFull, kStageAddComponent);
        return false;
    }
    // Each name follows one separating zero byte and ends with its own.
    auto* store = static_cast<char*>(s.board.deviceNameStore.data);
    slot.nameOffset = s.board.deviceNamesUsedBytes + 1;
    std::memcpy(store + slot.nameOffset, name, length + 1);
    // With an empty store, "U1" gets offset 1 and fills bytes 1 to 3, used becomes 4, and the next
    // name starts at offset 5, with the zero-filled byte 4 between them.
    s.board.deviceNamesUsedBytes += n + 2;
    return true;
}

bool loadComponents(Engine& s) {
    // Each table is allocated at its full size before any component is known, then shrunk to its
    // use at the end.
    if (!allocate(s, s.board.slots, kMaxComponentSlots * sizeof(ComponentSlot),
                  kStageComponentTables) ||
        !allocate(s, s.board.deviceNameStore, kDeviceNameStoreBytes, kStageComponentTables) ||
        !allocate(s, s.board.slotIndexMap, kSlotIndexEntries * kSlotIndexEntryBytes,
                  kStageComponentTables))
        return false;
    s.board.componentCount = 0;
    s.board.deviceNamesUsedBytes = 0;

    const std::int32_t map = DB_LayCompMap();
    std::int32_t cursor = OM_GetFirst(map);
    // The kernel's component map is walked until the search yields index 0.
    for (std::int32_t index = OM_SearchMask(map, &cursor, 0, 0); index != 0;
         index = OM_SearchMask(map, &cursor, 0, 0)) {
        KComponentRecord component{};
        if (L_ReadComponent(index, &component) != 1) {
            setError(s, kErrReadComponent, kStageComponents);
            return false;
        }
        std::string name;
        bool hasName = false;
        if (component.device != 0) {
            KDeviceRecord device{};
            if (!D_ReadDevice(component.device, &device)) {
                setError(s, kErrReadDevice, kStageComponents);
                return false;
            }
            // The kernel's text is copied at once.
            if (device.name) {
                name = device.name;
                hasName = true;
            }
        }
        KSymbolRecord symbol{};
        // A symbol that cannot be read ends the load with an error.
        if (!S_ReadSymbol(component.symbol, &symbol)) {
            setError(s, kErrReadSymbol, kStageComponents);
            return false;
        }
        if (!addComponent(s, index, component.x, component.y, hasName ? name.c_str() : nullptr))
            return false;
    }
    // The slots are trimmed to count + 1 because slot 0 is kept; the name store to the bytes used
    // plus one.
    return shrink(s, s.board.slots,
                  static_cast<std::size_t>(s.board.componentCount + 1) * sizeof(ComponentSlot),
                  kStageComponents) &&
           shrink(s, s.board.deviceNameStore,
                  static_cast<std::size_t>(s.board.deviceNamesUsedBytes) + 1, kStageComponents);
}

void setDefaultComponentParameters(ComponentParameters& p) {
    p = ComponentParameters{};
    // A negative package type marks a slot that no library has filled yet; lookUpLibraries fills
    // only such slots and loadDataBase turns what remains into 0.
    p.packageType = -1;  // not yet known
    p.junctionCaseCPerW = 30;
    p.caseAirCPerW = 70;
    p.dutyCyclePercent = 50;
}

void readFrames(Engine& s) {
    for (std::int32_t i = 1; i <= s.board.componentCount; ++i) {
        ComponentSlot& slot = componentSlots(s)[i];
        KRect frame{};
        // Without a frame of entries, the frame starts as the single placement point, and the
        // items' frame then widens it.
        if (!L_FrameCompEntries(slot.index, &frame)) frame = {slot.x, slot.y, slot.x, slot.y};
        KRect items{};
        if (L_FrameCompItems(slot.index, &items)) {
            frame.left = std::min(frame.left, items.left);
            frame.bottom = std::min(frame.bottom, items.bottom);
            frame.right = std::max(frame.right, items.right);
            frame.top = std::max(frame.top, items.top);
        }
        slot.frameLeft = frame.left;
        slot.frameBottom = frame.bottom;
        slot.frameRight = frame.right;
        slot.frameTop = frame.top;
        // Every slot's parameters are reset here, so this must run before the library lookup.
        setDefaultComponentParameters(slot.parameters);
    }
}

// Takes the parameters of every named component from the first library of the set that knows its
// device. Library problems are never errors. A set that someone else has begun is theirs: the
// lookup then searches nothing and leaves it begun.
void lookUpLibraries(Engine& s) {
    const std::string folder = libraryFolder(s);
    if (s.libraries.set.begin(s.libraries.profileFile) != 0) return;
    char library[16];
    for (std::int32_t more = s.libraries.set.first(library); more;
         more = s.libraries.set.next(library)) {
        const std::string path = libraryPath(folder, library);
        // A library that cannot be selected is skipped and the next one in the set is tried.
        if (s.libraries.library.select(path.c_str()) != 0) continue;
        for (std::int32_t i = 1; i <= s.board.componentCount; ++i) {
            ComponentSlot& slot = componentSlots(s)[i];
            const char* name = deviceName(s, slot);
            // Slots already filled by an earlier library are skipped, which is why the first
            // library knowing a device wins.
            if (slot.parameters.packageType >= 0 || !name) continue;
            DeviceRecord device{};
            if (!s.libraries.library.search(name, &device)) continue;
            slot.parameters.packageType = device.packageType;
            slot.parameters.minPowerW = device.minPowerW;
            slot.parameters.maxPowerW = device.maxPowerW;
            slot.parameters.junctionCaseCPerW = device.junctionCaseCPerW;
            slot.parameters.caseAirCPerW = device.caseAirCPerW;
        }
        // The library is released without writing because the lookup only reads it.
        s.libraries.library.release();
    }
    s.libraries.set.end();
}

bool allocateRaster(Engine& s) {
    // The raster blocks are allocated at their largest sizes before sizeRaster decides how much of
    // them the grid uses.
    return allocate(s, s.raster.values, kRasterValueBytes, kStageTemperatureGrid) &&
           allocate(s, s.raster.mask, kBoardMaskBytes, kStageBoardMask) &&
           allocate(s, s.raster.rowTable, kRowTableBytes, kStageRowTable);
}

}  // namespace

std::int32_t usableSlots(const Engine& s) {
    if (!s.board.slots.data) return 0;
    const auto room = static_cast<std::int32_t>(s.board.slots.bytes / sizeof(ComponentSlot));
    // Slot 0 is not counted, so a block with room for 4 slots yields at most 3; the result is
    // never negative.
    return std::max(0, std::min(s.board.componentCount, room - 1));
}

std::int32_t slotOfIndex(Engine& s, std::int32_t index) {
    // 0 stands for no slot: an index out of range, a missing map or a slot beyond the usable ones
    // all give 0.
    if (!s.board.slotIndexMap.data || index < 0 || index >= kMaxComponentIndex) return 0;
    const std::int32_t slot = slotIndexMap(s)[index].slot;
    return slot <= usableSlots(s) ? slot : 0;
}

const char* deviceName(Engine& s, const ComponentSlot& slot) {
    // Offsets start at 1, so an offset of 0 means the component has no device name.
    if (slot.nameOffset <= 0 || !s.board.deviceNameStore.data) return nullptr;
    return static_cast<const char*>(s.board.deviceNameStore.data) + slot.nameOffset;
}

bool rasterReady(const Engine& s) {
    return s.raster.values.data && s.raster.mask.data && s.raster.rowTable.data &&
           s.raster.step > 0 && s.raster.columns > 0 && s.raster.rows > 0;
}

void setDefaultParameters(Engine& s) {
    s.boardProperties.insulatorConductivityWPerMK = 0.16;
    s.boardProperties.copperThicknessMm = 0.04;
    s.boardProperties.emissivity = 0.3;
    s.boardProperties.copperFractionPercent = 30;
    s.boardProperties.orientation = 1;
    s.boardProperties.boardThicknessMm = 1.5;
    s.display.scaleMode = 0;
    s.display.windowOn = 0;
    // Window bounds are fiftieths of a degree: 1250 is 25 degrees and 4500 is 90; the isoline
    // density of 50 is one degree.
    s.display.windowLower = 1250;
    s.display.windowUpper = 4500;
    s.display.isolineDensity = 50;
}

std::int32_t loadDataBase(Engine& s, const char* profileFile) {
    // An empty profile path returns 0 without setting an error.
    if (!profileFile || !*profileFile) return 0;
    setProfileFile(s, profileFile);
    // The profile file is remembered even when a board is already loaded.
    if (s.memory.usedBytes != 0) return 1;

    if (!loadOutline(s) || !loadComponents(s)) return 0;
    readFrames(s);
    lookUpLibraries(s);
    if (!allocateRaster(s)) return 0;

    // The raster is sized from the load's default step; sizeRaster grows it until the grid fits.
    s.raster.requestedStepUnits = kLoadStepUnits;
    if (!sizeRaster(s)) {
        setError(s, kErrRasterTooBig, kStageRaster);
        return 0;
    }
    setDefaultParameters(s);
    for (std::int32_t i = 1; i <= s.board.componentCount; ++i) {
        ComponentSlot& slot = componentSlots(s)[i];
        SlotIndexEntry& entry = slotIndexMap(s)[slot.index];
        // Components that no library filled are stored as package 0 and flagged unknown in the
        // index map.
        if (slot.parameters.packageType == -1) {
            slot.parameters.packageType = 0;
            entry.known = 0;
        } else {
            entry.known = 1;
        }
    }
    return 1;
}

}  // namespace qor::engine
