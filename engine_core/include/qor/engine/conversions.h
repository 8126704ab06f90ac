// Reals into the integers the engines store: fiftieths of a degree, whole numbers of a record,
// ring and cell counts.
#pragma once

#include <cstdint>

namespace qor::engine {

// Temperatures on the raster, in the results and on the colour scale are whole fiftieths of a
// degree within -32000 ... 32000.
inline constexpr std::int32_t kFiftiethsPerDegree = 50;
inline constexpr double kDegreesPerFiftieth = 0.02;
inline constexpr std::int32_t kMaxFiftieths = 32000;

// Every conversion below takes reals one way: a NaN counts as 0, and everything else, the
// infinities included, is clamped into the range.

// A real clamped to lo ... hi (lo <= 0 <= hi).
double clampReal(double value, double lo, double hi);

// floor(T × 50 + 0.5), clamped to -32000 ... 32000.
std::int32_t toFiftieths(double temperatureC);

// A real truncated toward zero into an int32.
std::int32_t truncToInt32(double value);

// A real truncated toward zero and clamped to lo ... hi.
std::int64_t truncClamped(double value, std::int64_t lo, std::int64_t hi);

}  // namespace qor::engine
