// The board extents, the board parameter record, the colour table, the component parameters and
// their iteration, and the raster cell of a point.
#pragma once

#include <cstdint>

#include "qor/engine/engine.h"
#include "qor/engine/engine_records.h"

namespace qor::engine {

void getBoardParameters(const Engine& s, BoardParameters& p);
// The board's extents; each pointer may be null.
void getBoardSize(const Engine& s, int32_t* left, int32_t* bottom, int32_t* right, int32_t* top);
// The board's width and height; each pointer may be null. Returns the height.
int32_t getBoardDimensions(const Engine& s, int32_t* width, int32_t* height);
// Copies 16 colours; a null table changes nothing.
void setColourTable(Engine& s, const int32_t* colours16);
void setBoardParameters(Engine& s, const BoardParameters& p);

void componentGet(Engine& s, std::int32_t index, ComponentParameters& p);
void componentSet(Engine& s, std::int32_t index, const ComponentParameters& p);
// The component iteration: the database index of the next slot and its known/changed flags.
std::int32_t componentFirst(Engine& s, std::int32_t* known, std::int32_t* changed);
std::int32_t componentNext(Engine& s, std::int32_t* known, std::int32_t* changed);
// The first slot whose frame holds the point, bounds included; 0 when none.
std::int32_t componentAt(Engine& s, std::int32_t x, std::int32_t y);

// The raster cell of a point within the board's extents; false when it is off the board or its
// cell lies outside the outline.
bool boardCellAt(Engine& s, std::int32_t x, std::int32_t y, std::int64_t& cell);

}  // namespace qor::engine
