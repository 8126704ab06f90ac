// Electrical parameters of one trace segment from its length and width and the board's copper
// thickness and permittivity: resistance (with the skin effect from 100 MHz on), capacitance,
// inductance, impedance and the free-space delay.
#pragma once

#include <cstdint>

namespace qor::si {

inline constexpr double kMu0 = 4 * 3.14159265358979323846 * 1e-7;  // H/m
inline constexpr double kEpsilon0 = 8.85e-12;                      // F/m
inline constexpr double kCopperResistivity = 0.1739e-7;            // ohm m
inline constexpr double kLightSpeed = 3e8;                         // m/s
inline constexpr double kSkinEffectHz = 1e8;  // the skin effect counts from here on

struct SegmentInputs {
    double frequencyHz = 0;
    double thicknessM = 0;  // the board's total copper thickness
    double permittivity = 1;
};

// The values of one segment, or the sums over several. A value that cannot be computed (a
// division by zero, a logarithm or root out of range, a result that is not positive) is 0.
struct SegmentValues {
    double resistance = 0;   // ohm
    double capacitance = 0;  // F
    double inductance = 0;   // H
    double impedance = 0;    // ohm
    double delay = 0;        // s

    // Adds another segment's values; the impedance is left to SegmentImpedance of the sums.
    SegmentValues& operator+=(const SegmentValues& other);
};

// R = rho L / (W T) below 100 MHz; from there on, with the skin depth
// delta = 1 / sqrt(pi mu0 f / rho), R = rho L / (2 delta (W + T - 2 delta)), which has no value
// once W + T <= 2 delta. Cap = 2 pi eps0 (eps_r + 1) L / (2 ln(2L / W) + 1).
// Ind = (mu0 / (2 pi)) L (ln(2L / (W + T)) + 0.5), the partial self-inductance of a flat
// conductor. Z = sqrt(R^2 + (2 pi f Ind)^2) and delay = L / c for f > 0, else 0.
SegmentValues SegmentParameters(double lengthM, double widthM, const SegmentInputs& inputs);

// sqrt(R^2 + (2 pi f Ind)^2) for f > 0, else 0.
double SegmentImpedance(double resistance, double inductance, double frequencyHz);

// The length of an arc in database units. Vector A runs from the centre to the start point and B
// to the end point; they are swapped unless the arc runs clockwise. The sweep is the direction of
// A minus that of B, brought into [0, 360) degrees; the length is radius times the sweep in
// radians. An end point on the centre gives 0.
double ArcLengthUnits(double startX, double startY, double endX, double endY, double centreX,
                      double centreY, double radius, bool clockwise);

}  // namespace qor::si
