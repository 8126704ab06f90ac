// Scope measurements on signals with known answers.
#include "measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "report.h"
#include "waveform.h"

namespace qor::diagram {
namespace {

// Sample spacing of 0.1 ns; several tolerances below are a few steps.
constexpr double kStep = 0.1e-9;

struct Signal {
    std::vector<double> t;
    std::vector<double> v;
};

// Samples f at k·kStep for k from 0 to count-1.
Signal sampled(int count, const std::function<double(double)>& f) {
    Signal s;
    for (int k = 0; k < count; ++k) {
        s.t.push_back(k * kStep);
        s.v.push_back(f(k * kStep));
    }
    return s;
}

// low before t0, a straight ramp to high over riseS, then high.
double ramp(double t, double t0, double riseS, double low = 0, double high = 1) {
    if (t <= t0) return low;
    if (t >= t0 + riseS) return high;
    return low + (high - low) * (t - t0) / riseS;
}

TEST(Measure, RampsGiveTheirRiseAndFallTimes) {
    struct Case {
        const char* name;
        double riseS;
        double low;
        double high;
    };
    // 0.33 ns is not a multiple of kStep, so the crossings fall between samples and must be
    // interpolated.
    const Case cases[] = {
        {"2 ns, 0 to 1 V", 2e-9, 0, 1},
        {"0.33 ns, between samples", 0.33e-9, 0, 3.3},
        {"5 ns, negative levels", 5e-9, -2.5, -0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rises from low at 3 ns and falls back by the full swing at 20 ns with the same duration;
        // 400 samples span 40 ns.
        const Signal s = sampled(400, [&](double t) {
            return ramp(t, 3e-9, c.riseS, c.low, c.high) -
                   ramp(t, 20e-9, c.riseS, 0, c.high - c.low);
        });
        const TraceMeasurements m = Measure(s.t, s.v);
        ASSERT_TRUE(m.levels);
        EXPECT_NEAR(m.levels->low, c.low, 1e-12);
        EXPECT_NEAR(m.levels->high, c.high, 1e-12);
        ASSERT_TRUE(m.riseS);
        ASSERT_TRUE(m.fallS);
        // Linear ramps: the interpolated crossings are exact.
        EXPECT_NEAR(*m.riseS, 0.8 * c.riseS, 1e-15);
        EXPECT_NEAR(*m.fallS, 0.8 * c.riseS, 1e-15);
        // The first 50 % crossing is mid-ramp, e.g. 4 ns for a 2 ns ramp starting at 3 ns.
        EXPECT_NEAR(*m.firstMidS, 3e-9 + c.riseS / 2, 1e-15);
        EXPECT_NEAR(*m.overshootPercent, 0, 1e-9);
        EXPECT_NEAR(*m.undershootPercent, 0, 1e-9);
    }
}

TEST(Measure, RingingStepGivesOvershootUndershootAndSettling) {
    // A 1 V step at 2 ns ringing as -0.3 exp(-t/2ns) cos(2 pi t / 4ns): the first peak 2 ns
    // later overshoots by 30 % / e, and the envelope falls below 5 % at 2 ns ln(6) after the step.
    const double tau = 2e-9;
    const Signal s = sampled(600, [&](double t) {
        if (t < 2e-9) return 0.0;
        const double u = t - 2e-9;
        return 1 - 0.3 * std::exp(-u / tau) * std::cos(2 * std::numbers::pi * u / 4e-9);
    });
    const TraceMeasurements m = Measure(s.t, s.v);
    ASSERT_TRUE(m.levels);
    EXPECT_NEAR(m.levels->low, 0, 1e-12);
    EXPECT_NEAR(m.levels->high, 1, 0.01);
    // At the first peak cos(pi) is -1, giving 1 + 0.3/e, about 11.04 %; 1.5 points allow for
    // sampling.
    EXPECT_NEAR(*m.overshootPercent, 100 * 0.3 * std::exp(-1.0), 1.5);
    EXPECT_EQ(*m.undershootPercent, 0);
    ASSERT_TRUE(m.settlingS);
    // Settled for good where the decaying cosine last leaves the band: before the envelope
    // reaches it, within half a period.
    const double envelopeS = tau * std::log(0.3 / 0.05);
    EXPECT_LE(*m.settlingS, envelopeS + 2 * kStep);
    // The lower bound allows half the 4 ns ringing period before the envelope time.
    EXPECT_GE(*m.settlingS, envelopeS - 2e-9);
}

TEST(Measure, FlatShortAndUnsettledSignals) {
    const Signal flat = sampled(50, [](double) { return 1.2; });
    const TraceMeasurements f = Measure(flat.t, flat.v);
    EXPECT_FALSE(f.levels);
    EXPECT_FALSE(f.riseS);
    // A flat signal has no levels but still reports its minimum.
    EXPECT_EQ(f.minimum, 1.2);
    EXPECT_FALSE(Measure({}, {}).levels);
    EXPECT_FALSE(Measure({0.0}, {1.0}).levels);

    // Still ringing at the end: no settling time.
    const Signal ringing = sampled(200, [](double t) {
        // The 0.5 sine never decays, so it never stays inside the 5 % band.
        return t < 1e-9 ? 0.0 : 1 + 0.5 * std::sin(2 * std::numbers::pi * t / 1e-9 + 0.7);
    });
    EXPECT_FALSE(Measure(ringing.t, ringing.v).settlingS);

    // A rise only: no fall.
    const Signal up = sampled(100, [](double t) { return ramp(t, 2e-9, 1e-9); });
    const TraceMeasurements u = Measure(up.t, up.v);
    EXPECT_TRUE(u.riseS);
    EXPECT_FALSE(u.fallS);
    ASSERT_TRUE(u.settlingS);
    // The 50 % crossing is at 2.5 ns and 95 % is reached at 2.95 ns, giving 0.45 ns.
    EXPECT_NEAR(*u.settlingS, 0.45e-9, kStep) << "from 50 % until within 5 % of the end";
}

TEST(Measure, DelayBetweenTracesAtHalfTheirSwing) {
    const Signal driver = sampled(300, [](double t) { return ramp(t, 2e-9, 1e-9, 0, 3.3); });
    const Signal receiver = sampled(300, [](double t) { return ramp(t, 3.37e-9, 2e-9, 0, 1.8); });
    // The driver crosses half its swing at 2.5 ns and the receiver at 3.37 + 1 = 4.37 ns, so the
    // delay is 1.87 ns.
    EXPECT_NEAR(*Delay(driver.t, driver.v, receiver.v), (3.37e-9 + 1e-9) - 2.5e-9, 1e-15);
    // Swapping the traces negates the delay.
    EXPECT_NEAR(*Delay(driver.t, receiver.v, driver.v), -1.87e-9, 1e-15);
    const Signal flat = sampled(300, [](double) { return 0.0; });
    EXPECT_FALSE(Delay(driver.t, driver.v, flat.v));

    Waveform w;
    w.names = {"drv", "rcv", "flat"};
    w.time = driver.t;
    w.values = {driver.v, receiver.v, flat.v};
    // Column 8 is the delay and column 9 the name; row 0 is the reference itself, so its delay
    // prints as "0".
    const auto rows = MeasurementRows(w, 0);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "1");
    EXPECT_EQ(rows[0][8], "0");
    EXPECT_EQ(rows[1][8], "1.87e-09");
    EXPECT_EQ(rows[1][9], "rcv");
    EXPECT_EQ(rows[2][3], "-") << "nothing to measure on a flat trace";
    const std::string report = MeasurementReport(w, 0);
    EXPECT_EQ(report.substr(0, report.find('\n')),
              "trace\tlow\thigh\trise 10-90% [s]\tfall 90-10% [s]\tovershoot [%]\tundershoot [%]"
              "\tsettling 5% [s]\tdelay 50% [s]\tname");
}

}  // namespace
}  // namespace qor::diagram
