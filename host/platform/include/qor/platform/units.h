// Lengths across the house: design coordinates are database units of 10 nm, Y up.
// Every conversion between units, millimetres, inches and metres goes through these names.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace qor::units {

inline constexpr std::int32_t kUnitsPerMillimetre = 100000;
inline constexpr std::int32_t kUnitsPerInch = 2540000;
inline constexpr std::int32_t kUnitsPerMil = 2540;  // a thousandth of an inch
inline constexpr double kMillimetresPerInch = 25.4;
inline constexpr double kMetresPerUnit = 1e-8;
inline constexpr double kUnitsPerMetre = 1e8;
// The longest length a 32-bit unit count holds, about 21.47 m.
inline constexpr double kLargestLengthMm =
    static_cast<double>(std::numeric_limits<std::int32_t>::max()) / kUnitsPerMillimetre;

inline constexpr double mmFromUnits(double units) {
    return units / kUnitsPerMillimetre;
}
inline constexpr double metresFromUnits(double units) {
    return units * kMetresPerUnit;
}
inline constexpr double inchesFromUnits(double units) {
    return units / kUnitsPerInch;
}
// Millimetres to units, to the nearest unit (halves away from zero); the caller checks the range.
inline double unitsFromMm(double mm) {
    return std::round(mm * kUnitsPerMillimetre);
}
inline double unitsFromInches(double inches) {
    return std::round(inches * kUnitsPerInch);
}

}  // namespace qor::units
