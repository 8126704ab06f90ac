/*
 * Reads and writes parts of an `Engine` for callers: board extents, the colour table, board
 * properties, component parameters by index, iteration over component slots, and point hit tests.
 * Components are reached through `slotOfIndex` and `componentSlots`, with per-index flags in
 * `slotIndexMap`. Iteration state lives in `s.board.iterationSlot`, so `componentFirst` must
 * precede `componentNext`, and a second walk on the same engine restarts the first.
 */
#include "qor/engine/queries.h"

#include "qor/engine/board_model.h"
#include "qor/engine/conversions.h"

namespace qor::engine {

// Any null output pointer is skipped.
void getBoardSize(const Engine& s, int32_t* left, int32_t* bottom, int32_t* right, int32_t* top) {
    if (left) *left = s.board.left;
    if (bottom) *bottom = s.board.bottom;
    if (right) *right = s.board.right;
    if (top) *top = s.board.top;
}

// Returns the height as well as storing it.
int32_t getBoardDimensions(const Engine& s, int32_t* width, int32_t* height) {
    if (width) *width = s.board.width;
    if (height) *height = s.board.height;
    return s.board.height;
}

// Copies exactly 16 entries, so `colours16` must hold at least 16 values. A null pointer changes
// nothing.
void setColourTable(Engine& s, const int32_t* colours16) {
    if (!colours16) return;
    for (std::size_t i = 0; i < 16; ++i) s.display.colourTable[i] = colours16[i];
}

void getBoardParameters(const Engine& s, BoardParameters& p) {
    p.insulatorConductivityWPerMK = s.boardProperties.insulatorConductivityWPerMK;
    p.copperThicknessMm = s.boardProperties.copperThicknessMm;
    p.emissivity = s.boardProperties.emissivity;
    p.copperFractionPercent = s.boardProperties.copperFractionPercent;
    p.orientation = s.boardProperties.orientation;
    p.boardThicknessMm = s.boardProperties.boardThicknessMm;
}

// Orientation is stored as an integer through `truncToInt32`, so 90.7 is stored as 90.
void setBoardParameters(Engine& s, const BoardParameters& p) {
    s.boardProperties.insulatorConductivityWPerMK = p.insulatorConductivityWPerMK;
    s.boardProperties.copperThicknessMm = p.copperThicknessMm;
    s.boardProperties.emissivity = p.emissivity;
    s.boardProperties.copperFractionPercent = p.copperFractionPercent;
    s.boardProperties.orientation = truncToInt32(p.orientation);
    s.boardProperties.boardThicknessMm = p.boardThicknessMm;
}

// An index with no slot yields zeroed parameters.
void componentGet(Engine& s, std::int32_t index, ComponentParameters& p) {
    const std::int32_t slot = slotOfIndex(s, index);
    p = slot ? componentSlots(s)[slot].parameters : ComponentParameters{};
}

void componentSet(Engine& s, std::int32_t index, const ComponentParameters& p) {
    // An index without a slot changes no component.
    const std::int32_t slot = slotOfIndex(s, index);
    if (!slot) return;
    componentSlots(s)[slot].parameters = p;
    // This flag is what `iterate` later reports through `changed`.
    slotIndexMap(s)[index].changed = 1;
}

namespace {

// Returns 0 once `iterationSlot` is below 1 or past `usableSlots`. Otherwise it returns the
// current slot's component index and moves to the next slot.
std::int32_t iterate(Engine& s, std::int32_t* known, std::int32_t* changed) {
    if (s.board.iterationSlot < 1 || s.board.iterationSlot > usableSlots(s)) return 0;
    const ComponentSlot& slot = componentSlots(s)[s.board.iterationSlot++];
    const SlotIndexEntry& entry = slotIndexMap(s)[slot.index];
    if (known) *known = entry.known ? 1 : 0;
    if (changed) *changed = entry.changed ? 1 : 0;
    return slot.index;
}

}  // namespace

std::int32_t componentFirst(Engine& s, std::int32_t* known, std::int32_t* changed) {
    s.board.iterationSlot = 1;
    return iterate(s, known, changed);
}

std::int32_t componentNext(Engine& s, std::int32_t* known, std::int32_t* changed) {
    return iterate(s, known, changed);
}

// Returns the slot number, not the component index, of the first slot whose frame contains the
// point, edges included; returns 0 when none does.
std::int32_t componentAt(Engine& s, std::int32_t x, std::int32_t y) {
    const std::int32_t count = usableSlots(s);
    for (std::int32_t i = 1; i <= count; ++i) {
        const ComponentSlot& c = componentSlots(s)[i];
        if (c.frameLeft <= x && x <= c.frameRight && c.frameBottom <= y && y <= c.frameTop)
            return i;
    }
    return 0;
}

// Returns true only for an in-range point whose mask cell is nonzero. `cell` is also set for
// in-range cells outside the board. For example, with left 0 and step 100, x = 250 lies in column
// 2.
bool boardCellAt(Engine& s, std::int32_t x, std::int32_t y, std::int64_t& cell) {
    if (!rasterReady(s)) return false;
    if (x < s.board.left || x > s.board.right || y < s.board.bottom || y > s.board.top)
        return false;
    // The 64-bit arithmetic keeps x - left from overflowing at extreme coordinates.
    const std::int64_t column = (static_cast<std::int64_t>(x) - s.board.left) / s.raster.step;
    const std::int64_t row = (static_cast<std::int64_t>(y) - s.board.bottom) / s.raster.step;
    if (column >= s.raster.columns || row >= s.raster.rows) return false;
    cell = row * s.raster.columns + column;
    return boardMask(s)[cell] != 0;
}

}  // namespace qor::engine
