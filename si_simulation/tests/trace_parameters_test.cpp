/*
 * Checks SegmentParameters against formulas recomputed in the test for a 10 mm copper strip: DC or
 * skin-effect resistance, capacitance, partial inductance, impedance magnitude and delay. The
 * cases are table-driven and run under SCOPED_TRACE, so a failure names its case. A second table
 * checks that degenerate geometry gives finite, non-negative values, with any value that cannot be
 * computed reported as zero. SegmentImpedance and ArcLengthUnits are checked separately;
 * ArcLengthUnits is tested for sweep direction on a circle of radius 1,000,000 units.
 */
#include "qor/si/trace_parameters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qor::si {
namespace {

// π is taken from atan(1) = π/4, so the test does not rely on the non-standard M_PI macro.
const double kPi = 4 * std::atan(1.0);

TEST(SegmentParametersTest, FormulasOfAStraightSegment) {
    // 10 mm x 0.25 mm, 35 um copper, FR-4.
    const double length = 0.01, width = 0.25e-3, thickness = 35e-6;
    struct Case {
        const char* what;
        double frequency;
        double resistance, impedance, delay;
    };
    // DC resistance is ρL/(W·T); for these dimensions it is about 0.0199 Ω, which the EXPECT_NEAR
    // at the end pins.
    const double dc = kCopperResistivity * length / (width * thickness);
    // Skin depth at 100 MHz is 1/√(π·μ0·f/ρ), about 6.64 µm for copper, and is checked below.
    const double delta = 1 / std::sqrt(kPi * kMu0 * 1e8 / kCopperResistivity);
    // Only a ring of depth δ around the W×T cross-section conducts, with area 2δ(W+T−2δ); this
    // goes negative once W+T < 2δ, the thin-conductor case of the next test.
    const double skin = kCopperResistivity * length / (2 * delta * (width + thickness - 2 * delta));
    // Partial self-inductance of a flat conductor is 2e-7·L·(ln(2L/(W+T)) + 0.5) henries, about
    // 9.5 nH for this strip.
    const double inductance = 2e-7 * length * (std::log(2 * length / (width + thickness)) + 0.5);
    // Impedance magnitude √(R² + (2πfL)²) at frequency f.
    const auto z = [&](double r, double f) {
        return std::sqrt(r * r + std::pow(2 * kPi * f * inductance, 2));
    };
    // The 99999999 Hz row sits 1 Hz below 1e8, which shows that skin-effect resistance starts
    // exactly at 100 MHz. Frequency 0 leaves impedance and delay at zero. Delay is L/3e8 whatever
    // the permittivity.
    const Case cases[] = {
        {"never set: no impedance, no delay", 0, dc, 0, 0},
        {"just below the skin effect", 99999999, dc, z(dc, 99999999), length / 3e8},
        {"skin effect from 100 MHz on", 1e8, skin, z(skin, 1e8), length / 3e8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The third braced value enters the capacitance as (value + 1), here 5.5.
        const SegmentValues v = SegmentParameters(length, width, {c.frequency, thickness, 4.5});
        EXPECT_DOUBLE_EQ(v.resistance, c.resistance);
        // Capacitance 2π·ε0·(εr+1)·L/(2·ln(2L/W)+1) depends on neither frequency nor thickness.
        EXPECT_DOUBLE_EQ(v.capacitance, 2 * kPi * 8.85e-12 * 5.5 * length /
                                            (2 * std::log(2 * length / width) + 1));
        EXPECT_DOUBLE_EQ(v.inductance, inductance);
        EXPECT_DOUBLE_EQ(v.impedance, c.impedance);
        EXPECT_DOUBLE_EQ(v.delay, c.delay);
    }
    // These checks test the expected values themselves, so a wrong constant in the test cannot
    // make both sides agree.
    EXPECT_GT(skin, dc) << "the skin effect raises the resistance";
    EXPECT_NEAR(dc, 0.019874, 1e-6);
    EXPECT_NEAR(delta, 6.637e-6, 1e-9);
}

TEST(SegmentParametersTest, InductanceIsThePartialSelfInductanceOfAFlatConductor) {
    // 10 mm x 0.25 mm x 35 um: about 9.5 nH.
    const SegmentValues v = SegmentParameters(0.01, 0.25e-3, {0, 35e-6, 4.5});
    EXPECT_NEAR(v.inductance, 9.50e-9, 0.01e-9);
}

// Each row states which of resistance, capacitance and inductance must come out positive.
TEST(SegmentParametersTest, ValuesThatCannotBeComputedAreZero) {
    struct Case {
        const char* what;
        double length, width, thickness, frequency;
        bool resistance, capacitance, inductance;
    };
    const Case cases[] = {
        // W + T below twice the skin depth (13.3 um at 100 MHz): the formula turns negative.
        {"conductor thinner than the skin", 0.01, 5e-6, 5e-6, 1e8, false, true, true},
        {"no width", 0.01, 0, 35e-6, 0, false, false, true},
        {"no copper", 0.01, 0.25e-3, 0, 0, false, true, true},
        // ln(2L/W) below -0.5 and ln(2L/(W+T)) below -0.5: negative results.
        {"segment much shorter than wide", 1e-5, 1e-3, 35e-6, 0, true, false, false},
        {"no length", 0, 0.25e-3, 35e-6, 1e6, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SegmentValues v = SegmentParameters(c.length, c.width, {c.frequency, c.thickness, 4});
        EXPECT_EQ(v.resistance > 0, c.resistance);
        EXPECT_EQ(v.capacitance > 0, c.capacitance);
        EXPECT_EQ(v.inductance > 0, c.inductance);
        // Whatever cannot be computed, every output, impedance and delay included, must be finite
        // and at least zero.
        for (const double x : {v.resistance, v.capacitance, v.inductance, v.impedance, v.delay}) {
            EXPECT_TRUE(std::isfinite(x));
            EXPECT_GE(x, 0);
        }
    }
}

TEST(SegmentParametersTest, ImpedanceOfSums) {
    // Zero or negative frequency gives zero. For the last case, 3 Ω with inductance 4/(2π) H at 1
    // Hz gives a reactance of 4 Ω and a magnitude of √(9+16) = 5.
    EXPECT_EQ(SegmentImpedance(3, 1, 0), 0);
    EXPECT_EQ(SegmentImpedance(3, 1, -5), 0);
    EXPECT_DOUBLE_EQ(SegmentImpedance(3, 4 / (2 * kPi), 1), 5);
}

TEST(ArcLengthTest, SweepFollowsTheDirection) {
    const double r = 1000000;
    struct Case {
        const char* what;
        double sx, sy, ex, ey;
        bool clockwise;
        double length;
    };
    // Opposite ends give half a circle either way. A quarter clockwise from top to right is three
    // quarters counter-clockwise. Coincident ends and an end on the centre both give zero, not a
    // full turn.
    const Case cases[] = {
        {"opposite ends, clockwise", r, 0, -r, 0, true, kPi * r},
        {"opposite ends, counter-clockwise", r, 0, -r, 0, false, kPi * r},
        {"coincident ends", r, 0, r, 0, true, 0},
        {"quarter clockwise from top to right", 0, r, r, 0, true, kPi / 2 * r},
        {"three quarters counter-clockwise from top to right", 0, r, r, 0, false, 1.5 * kPi * r},
        {"end point on the centre", r, 0, 0, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Centre at the origin, radius r.
        EXPECT_NEAR(ArcLengthUnits(c.sx, c.sy, c.ex, c.ey, 0, 0, r, c.clockwise), c.length, 1e-6);
    }
}

}  // namespace
}  // namespace qor::si
