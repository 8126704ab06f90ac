/*
 * Reads and writes the engine state for the exported calls. Parameter records are copied field by
 * field between the caller's structs and the state, and component calls map a database index to a
 * slot through the slot map. Point queries turn a coordinate into a slot by its frame and into a
 * raster cell by step and board mask, where temperatures are stored in fiftieths of a degree. The
 * component iteration keeps its cursor in iterationSlot, so componentFirst must run before
 * componentNext.
 */
#include "queries.h"

#include <cmath>
#include <limits>

#include "board_model.h"

namespace qor::thm {

std::int32_t truncToInt32(double value) {
    // The limit checks come before the cast because casting an out-of-range double to int32 is
    // undefined. For example, 3e9 gives 2147483647 and -7.9 gives -7.
    if (std::isnan(value)) return 0;
    if (value <= std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    if (value >= std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

void getBoardSize(const EngineState& s, int32_t* left, int32_t* bottom, int32_t* right,
                  int32_t* top) {
    if (left) *left = s.boardLeft;
    if (bottom) *bottom = s.boardBottom;
    if (right) *right = s.boardRight;
    if (top) *top = s.boardTop;
}

int32_t getBoardDimensions(const EngineState& s, int32_t* width, int32_t* height) {
    if (width) *width = s.boardWidth;
    if (height) *height = s.boardHeight;
    return s.boardHeight;
}

void setColourTable(EngineState& s, const int32_t* colours16) {
    if (!colours16) return;
    // The caller's array must hold at least 16 values.
    for (std::size_t i = 0; i < 16; ++i) s.colourTable[i] = colours16[i];
}

void getBoardParameters(const EngineState& s, BoardParameters& p) {
    p.insulatorConductivityWPerMK = s.insulatorConductivityWPerMK;
    p.copperThicknessMm = s.copperThicknessMm;
    p.emissivity = s.emissivity;
    p.copperFractionPercent = s.copperFractionPercent;
    p.orientation = s.orientation;
    p.boardThicknessMm = s.boardThicknessMm;
}

void setBoardParameters(EngineState& s, const BoardParameters& p) {
    s.insulatorConductivityWPerMK = p.insulatorConductivityWPerMK;
    s.copperThicknessMm = p.copperThicknessMm;
    s.emissivity = p.emissivity;
    s.copperFractionPercent = p.copperFractionPercent;
    // orientation and the two window bounds are the only fields converted: they arrive as reals
    // and are stored as int32, so 1.9 is stored as 1.
    s.orientation = truncToInt32(p.orientation);
    s.boardThicknessMm = p.boardThicknessMm;
}

void getCoolingParameters(const EngineState& s, CoolingParameters& p) {
    p.direction = s.coolingDirection;
    p.airVelocityMPerS = s.airVelocityMPerS;
    p.fanDistanceMm = s.fanDistanceMm;
}

void setCoolingParameters(EngineState& s, const CoolingParameters& p) {
    s.coolingDirection = p.direction;
    s.airVelocityMPerS = p.airVelocityMPerS;
    s.fanDistanceMm = p.fanDistanceMm;
}

void getTemperatureParameters(const EngineState& s, TemperatureParameters& p) {
    p.stepUnits = s.requestedStepUnits;
    p.ambientC = s.ambientC;
    p.scaleMode = s.scaleMode;
    p.colourUpperC = s.colourUpperC;
    p.colourLowerC = s.colourLowerC;
    p.windowOn = s.windowOn;
    p.windowUpperFiftieths = s.windowUpperFiftieths;
    p.windowLowerFiftieths = s.windowLowerFiftieths;
}

void setTemperatureParameters(EngineState& s, const TemperatureParameters& p) {
    s.requestedStepUnits = p.stepUnits;
    s.ambientC = p.ambientC;
    s.scaleMode = p.scaleMode;
    s.colourUpperC = p.colourUpperC;
    s.colourLowerC = p.colourLowerC;
    s.windowOn = p.windowOn;
    s.windowUpperFiftieths = truncToInt32(p.windowUpperFiftieths);
    s.windowLowerFiftieths = truncToInt32(p.windowLowerFiftieths);
}

void componentGet(EngineState& s, std::int32_t index, ComponentParameters& p) {
    const std::int32_t slot = slotOfIndex(s, index);
    // slotOfIndex gives 0 for an index with no slot, and the caller then receives
    // default-constructed parameters.
    p = slot ? componentSlots(s)[slot].parameters : ComponentParameters{};
}

void componentSet(EngineState& s, std::int32_t index, const ComponentParameters& p) {
    // An index without a slot changes no component.
    const std::int32_t slot = slotOfIndex(s, index);
    if (!slot) return;
    componentSlots(s)[slot].parameters = p;
    // Sets the flag that componentFirst/Next report back as changed.
    slotIndexMap(s)[index].changed = 1;
}

namespace {

std::int32_t iterate(EngineState& s, std::int32_t* known, std::int32_t* changed) {
    // Slots run from 1 to usableSlots. Once the cursor passes the last one, every call returns 0
    // until componentFirst resets it.
    if (s.iterationSlot < 1 || s.iterationSlot > usableSlots(s)) return 0;
    // The cursor advances before the flags are read, so the next call moves on even if the caller
    // ignores this result.
    const ComponentSlot& slot = componentSlots(s)[s.iterationSlot++];
    const SlotIndexEntry& entry = slotIndexMap(s)[slot.index];
    if (known) *known = entry.known ? 1 : 0;
    if (changed) *changed = entry.changed ? 1 : 0;
    return slot.index;
}

}  // namespace

std::int32_t componentFirst(EngineState& s, std::int32_t* known, std::int32_t* changed) {
    s.iterationSlot = 1;
    return iterate(s, known, changed);
}

std::int32_t componentNext(EngineState& s, std::int32_t* known, std::int32_t* changed) {
    return iterate(s, known, changed);
}

std::int32_t componentAt(EngineState& s, std::int32_t x, std::int32_t y) {
    const std::int32_t count = usableSlots(s);
    for (std::int32_t i = 1; i <= count; ++i) {
        const ComponentSlot& c = componentSlots(s)[i];
        // Slots are tried in ascending order, so where frames overlap the lower slot wins.
        if (c.frameLeft <= x && x <= c.frameRight && c.frameBottom <= y && y <= c.frameTop)
            return i;
    }
    return 0;
}

bool boardCellAt(EngineState& s, std::int32_t x, std::int32_t y, std::int64_t& cell) {
    if (!rasterReady(s)) return false;
    if (x < s.boardLeft || x > s.boardRight || y < s.boardBottom || y > s.boardTop) return false;
    // Columns and rows count whole raster steps from the left and bottom edges, computed in 64
    // bits. For example, with boardLeft 1000 and step 500, x 2499 falls in column 2.
    const std::int64_t column = (static_cast<std::int64_t>(x) - s.boardLeft) / s.rasterStep;
    const std::int64_t row = (static_cast<std::int64_t>(y) - s.boardBottom) / s.rasterStep;
    // A point on the right or top edge can land one step past the last column or row, and is then
    // treated as off the board.
    if (column >= s.rasterColumns || row >= s.rasterRows) return false;
    cell = row * s.rasterColumns + column;
    // The mask marks cells inside the outline; outside it the result is false even though cell was
    // written.
    return boardMask(s)[cell] != 0;
}

std::int32_t getTemp(EngineState& s, std::int32_t x, std::int32_t y, double* cellC,
                     std::int32_t* index, double* caseC, double* junctionC) {
    std::int64_t cell = 0;
    if (!boardCellAt(s, x, y, cell)) return 0;
    // A grid value of 1250 fiftieths reads as 25.0 °C.
    if (cellC) *cellC = temperatureGrid(s)[cell] * 0.02;
    const std::int32_t slot = componentAt(s, x, y);
    if (!slot) {
        // Off any component, index is set to 0 and caseC and junctionC keep the caller's values.
        if (index) *index = 0;
        return 1;
    }
    const ComponentSlot& c = componentSlots(s)[slot];
    if (index) *index = c.index;
    if (caseC) *caseC = c.caseNewC;
    if (junctionC) *junctionC = c.junctionC;
    return 1;
}

std::int32_t temperatureGet(EngineState& s, std::int32_t x, std::int32_t y, std::int32_t* index,
                            double* temperatureC, double* junctionC) {
    // Modes 2 and 3 try a component first and modes 1, 3 and 4 try the board cell, so in mode 3 a
    // component wins over the board beneath it. Any other mode returns 0.
    const std::int32_t mode = s.displayMode;
    if (mode == 2 || mode == 3) {
        if (const std::int32_t slot = componentAt(s, x, y)) {
            const ComponentSlot& c = componentSlots(s)[slot];
            if (index) *index = c.index;
            if (temperatureC) *temperatureC = c.caseNewC;
            if (junctionC) *junctionC = c.junctionC;
            return 1;
        }
    }
    if (mode == 1 || mode == 3 || mode == 4) {
        std::int64_t cell = 0;
        if (boardCellAt(s, x, y, cell)) {
            if (temperatureC) *temperatureC = temperatureGrid(s)[cell] * 0.02;
            // A board hit returns 2 and writes only temperatureC, leaving index and junctionC
            // untouched.
            return 2;
        }
    }
    return 0;
}

}  // namespace qor::thm
