#include "qor/engine/conversions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qor::engine {

std::int32_t toFiftieths(double temperatureC) {
    const double v = std::floor(temperatureC * kFiftiethsPerDegree + 0.5);
    if (!(v >= -kMaxFiftieths)) return -kMaxFiftieths;
    if (v > kMaxFiftieths) return kMaxFiftieths;
    return static_cast<std::int32_t>(v);
}

std::int32_t truncToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value <= std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    if (value >= std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

std::int64_t truncClamped(double value, std::int64_t lo, std::int64_t hi) {
    if (!(value >= static_cast<double>(lo))) return lo;
    if (value >= static_cast<double>(hi)) return hi;
    return std::max(lo, std::min(hi, static_cast<std::int64_t>(value)));
}

}  // namespace qor::engine
