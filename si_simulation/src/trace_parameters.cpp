/*
 * Gives per-segment electrical estimates for copper traces: resistance with a skin-effect branch,
 * capacitance, inductance, impedance magnitude and delay. Arc lengths come from the swept angle.
 * Each result passes through usable, so a NaN, infinite or non-positive value is shown as 0.
 */
#include "qor/si/trace_parameters.h"

#include <cmath>

#include "qor/frontend/text_utils.h"

namespace qor::si {

namespace {

// Pi is computed as four times the arctangent of 1.
const double kPi = 4 * std::atan(1.0);

// A formula's result when it can be shown: finite and positive, else 0.
double usable(double value) {
    return std::isfinite(value) && value > 0 ? value : 0;
}

}  // namespace

SegmentValues& SegmentValues::operator+=(const SegmentValues& other) {
    resistance += other.resistance;
    capacitance += other.capacitance;
    inductance += other.inductance;
    delay += other.delay;
    return *this;
}

double SegmentImpedance(double resistance, double inductance, double frequencyHz) {
    if (!(frequencyHz > 0)) return 0;
    const double omega = 2 * kPi * frequencyHz;
    return usable(std::sqrt(resistance * resistance + (omega * inductance) * (omega * inductance)));
}

SegmentValues SegmentParameters(double lengthM, double widthM, const SegmentInputs& in) {
    const double length = lengthM, width = widthM, thickness = in.thicknessM;
    const double f = in.frequencyHz;
    SegmentValues v;
    // Below kSkinEffectHz the DC resistance is rho * length / (width * thickness).
    if (f < kSkinEffectHz) {
        v.resistance = usable(kCopperResistivity * length / (width * thickness));
    } else {
        // The skin depth is sqrt(rho / (pi * mu0 * f)). The current is taken to flow in a layer
        // that deep around the conductor.
        const double delta = 1 / std::sqrt(kPi * kMu0 * f / kCopperResistivity);
        const double conducting = width + thickness - 2 * delta;
        // Once the skin depth reaches the middle of the conductor the formula turns negative.
        if (conducting > 0)
            v.resistance = usable(kCopperResistivity * length / (2 * delta * conducting));
    }
    // A segment shorter than half its width makes the logarithm negative, so usable gives 0.
    v.capacitance = usable(2 * kPi * kEpsilon0 * (in.permittivity + 1) * length /
                           (2 * std::log(2 * length / width) + 1));
    v.inductance =
        usable(kMu0 / (2 * kPi) * length * (std::log(2 * length / (width + thickness)) + 0.5));
    v.impedance = SegmentImpedance(v.resistance, v.inductance, f);
    // The delay is the length divided by kLightSpeed, and it is reported only for a positive
    // frequency.
    v.delay = f > 0 ? usable(length / kLightSpeed) : 0;
    return v;
}

// Returns radius times the swept angle in radians, measured clockwise from start to end. For
// example, clockwise from 90 degrees to 0 degrees gives a sweep of 90 and a length of radius * pi
// / 2.
double ArcLengthUnits(double startX, double startY, double endX, double endY, double centreX,
                      double centreY, double radius, bool clockwise) {
    double ax = startX - centreX, ay = startY - centreY;
    double bx = endX - centreX, by = endY - centreY;
    if (!clockwise) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    if (frontend::Hypotenuse(ax, ay) == 0 || frontend::Hypotenuse(bx, by) == 0) return 0;
    double sweep = frontend::DirectionAngle(ax, ay) - frontend::DirectionAngle(bx, by);
    sweep = std::fmod(sweep, 360.0);
    if (sweep < 0) sweep += 360;
    return radius * sweep * kPi / 180;
}

}  // namespace qor::si
