// Reals into the integers the engines store: fiftieths of a degree, whole numbers of a record,
// ring and cell counts.
#pragma once

#include <cstdint>

namespace qor::engine {

// Temperatures on the raster, in the results and on the colour scale are whole fiftieths of a
// degree within -32000 ... 32000.
inline constexpr std::int32_t kFiftiethsPerDegree = 50;
inline constexpr std::int32_t kMaxFiftieths = 32000;

// floor(T × 50 + 0.5), clamped to -32000 ... 32000 (a NaN gives -32000).
std::int32_t toFiftieths(double temperatureC);

// A real truncated toward zero into an int32 (saturating; a NaN gives 0).
std::int32_t truncToInt32(double value);

// A real truncated toward zero and clamped to lo ... hi (a NaN gives lo).
std::int64_t truncClamped(double value, std::int64_t lo, std::int64_t hi);

}  // namespace qor::engine
