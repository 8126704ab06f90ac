// ValueSize: a graph or chart scale rounded to a readable step, for the scale boxes of the field
// analyzer. Header-only, so that a caller needs no link to the library for it.
#pragma once

#include <cmath>

namespace qor::simlib {

// 0 stays 0, and so does a value that is not finite (infinity or NaN come back unchanged).
// Otherwise d is scaled by a power of ten u until |d / u| lies in [7, 70); the step is 5u when
// the scaled value (with its sign) is 30 or more, 2u when it is 14 or more, else u; the result is
// step * floor(d / step + 0.5). ValueSize(0.24) = 0.24, ValueSize(1.2) = 1.2, ValueSize(43) = 45.
inline double ValueSize(double d) {
    if (d == 0 || !std::isfinite(d)) return d;
    // Each scaling loop runs at most a few hundred times for finite doubles.
    int exponent = 0;
    double scaled = d;
    while (std::abs(scaled) > 7) {
        scaled /= 10;
        ++exponent;
    }
    while (std::abs(scaled) < 7) {
        scaled *= 10;
        --exponent;
    }
    const double unit = std::pow(10.0, exponent);
    const double step = scaled >= 30 ? 5 * unit : scaled >= 14 ? 2 * unit : unit;
    // The smallest subnormal values have no representable step: they stay as they are.
    if (!(step > 0) || !std::isfinite(d / step)) return d;
    // Rounding up at the top of the double range would overflow: keep the value then.
    const double rounded = step * std::floor(d / step + 0.5);
    return std::isfinite(rounded) ? rounded : d;
}

}  // namespace qor::simlib
