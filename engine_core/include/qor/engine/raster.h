// The raster laid over the board's outline frame: sizing, the inside test and the board mask.
#pragma once

#include <cstdint>

#include "qor/engine/engine.h"

namespace qor::engine {

inline constexpr std::int32_t kMaxRasterCells = 750000;
inline constexpr std::int32_t kMaxRasterRows = 900;
inline constexpr std::int32_t kStepGrowthUnits = 63500;
inline constexpr std::int32_t kLargestStepUnits = 508000;
inline constexpr std::int32_t kMaxEdgeLayer = 100;

// Sizes the raster from the requested step, growing the step until the grid fits. False when it
// does not fit even at the largest step; the requested step is then the last step tried.
bool sizeRaster(Engine& s);

// True when (x, y) lies inside the board outline.
bool insideOutline(Engine& s, std::int32_t x, std::int32_t y);

// THM_A_BoardShapeSet: resizes the raster when the requested step changed, then builds the mask.
std::int32_t boardShapeSet(Engine& s);

}  // namespace qor::engine
