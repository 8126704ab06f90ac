/*
 * Turns doubles into bounded integers: NaN becomes 0 and every result is clamped before the cast,
 * so no conversion overflows.
 */
#include "qor/engine/conversions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qor::engine {

double clampReal(double value, double lo, double hi) {
    if (std::isnan(value)) value = 0;
    return std::clamp(value, lo, hi);
}

std::int32_t toFiftieths(double temperatureC) {
    // Rounds half upward, so 0.5 fiftieths gives 1 and -0.5 gives 0.
    const double v = std::floor(temperatureC * kFiftiethsPerDegree + 0.5);
    return static_cast<std::int32_t>(clampReal(v, -kMaxFiftieths, kMaxFiftieths));
}

std::int32_t truncToInt32(double value) {
    return static_cast<std::int32_t>(truncClamped(value, std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max()));
}

std::int64_t truncClamped(double value, std::int64_t lo, std::int64_t hi) {
    if (std::isnan(value)) value = 0;
    // The bounds are tested on the double before the cast, because casting a double outside the
    // int64 range is undefined.
    if (value <= static_cast<double>(lo)) return lo;
    if (value >= static_cast<double>(hi)) return hi;
    return std::max(lo, std::min(hi, static_cast<std::int64_t>(value)));
}

}  // namespace qor::engine
