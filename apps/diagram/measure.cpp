/*
 * Computes scope-style measurements of one trace from parallel time and value vectors.
 * FindStateLevels histograms the values to find the low and high resting levels; Measure turns
 * them into reference levels and scans sample pairs for crossings with the local helpers. crosses
 * decides whether a pair passes a level in a direction, firstCrossing and edgeTime scan with it,
 * and crossingTime interpolates the time. Delay runs Measure on two traces and subtracts their
 * first mid crossings.
 */
#include "measure.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qor::diagram {
namespace {

// Histogram bins for the state levels; the lower half is bins 0 to 49, the upper half bins 50 to
// 99.
constexpr int kBins = 100;
// Fewest samples the fullest bin of a half needs before its mean replaces the minimum or maximum.
constexpr std::size_t kMinModeSamples = 3;
// Percentages below this, negatives included, are reported as 0.
constexpr double kLeastPercent = 1e-6;

enum class Direction { Up, Down, Either };

// The time at which the line between samples i - 1 and i reaches level.
double crossingTime(const std::vector<double>& t, const std::vector<double>& v, std::size_t i,
                    double level) {
    const double dv = v[i] - v[i - 1];
    // Guards the division; crosses only accepts pairs whose values differ. Example: t 0 to 1, v 0
    // to 2, level 0.5 gives 0.25.
    if (dv == 0) return t[i];
    return t[i - 1] + (level - v[i - 1]) / dv * (t[i] - t[i - 1]);
}

bool crosses(double before, double after, double level, Direction d) {
    // Half-open test: a sample exactly at the level counts as crossed on arrival, not on leaving.
    // For 0, 0.5, 1 and level 0.5 only the first pair crosses, so a touching sample is never
    // counted twice.
    const bool up = before < level && after >= level;
    const bool down = before > level && after <= level;
    return d == Direction::Up ? up : d == Direction::Down ? down : up || down;
}

// Index i (from `from` on) of the first sample pair i - 1, i crossing level; 0 when none.
std::size_t firstCrossing(const std::vector<double>& v, double level, Direction d,
                          std::size_t from = 1) {
    // 0 can mean none because every crossing index is at least 1; from is clamped to 1.
    for (std::size_t i = std::max<std::size_t>(from, 1); i < v.size(); ++i) {
        if (crosses(v[i - 1], v[i], level, d)) return i;
    }
    return 0;
}

// The first edge in direction d: from the last crossing of `start` before the first crossing of
// `finish` to that crossing.
std::optional<double> edgeTime(const std::vector<double>& t, const std::vector<double>& v,
                               double start, double finish, Direction d) {
    std::optional<double> started;
    for (std::size_t i = 1; i < v.size(); ++i) {
        // Each start crossing overwrites the last, so the one nearest before the finish crossing
        // wins.
        if (crosses(v[i - 1], v[i], start, d)) started = crossingTime(t, v, i, start);
        if (crosses(v[i - 1], v[i], finish, d)) {
            // Both levels within one sample pair: the start crossing lies in the same pair.
            if (!started) continue;
            return crossingTime(t, v, i, finish) - *started;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<StateLevels> FindStateLevels(const std::vector<double>& values) {
    // Empty input has no levels.
    if (values.empty()) return std::nullopt;
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    const double minimum = *lo;
    const double maximum = *hi;
    const double span = maximum - minimum;
    // The negated test also rejects a NaN span; a constant trace has no levels.
    if (!(span > 0) || !std::isfinite(span)) return std::nullopt;
    std::array<std::size_t, kBins> count{};
    std::array<double, kBins> sum{};
    for (const double v : values) {
        // Example: minimum 0, maximum 10; v = 4.99 falls in bin 49, lower half, and v = 10 gives
        // 100, clamped into bin 99.
        const int bin = std::min(kBins - 1, static_cast<int>((v - minimum) / span * kBins));
        ++count[static_cast<std::size_t>(bin)];
        sum[static_cast<std::size_t>(bin)] += v;
    }
    const auto modeOf = [&](std::size_t from, std::size_t to, double fallback) {
        std::size_t best = from;
        for (std::size_t b = from; b < to; ++b) {
            // Strict > keeps the lowest bin on a tie.
            if (count[b] > count[best]) best = b;
        }
        return count[best] >= kMinModeSamples ? sum[best] / static_cast<double>(count[best])
                                              : fallback;
    };
    StateLevels levels{modeOf(0, kBins / 2, minimum), modeOf(kBins / 2, kBins, maximum)};
    // Falls back to the plain range if the two modes are not strictly ordered, so the amplitude
    // stays positive.
    if (!(levels.high > levels.low)) levels = {minimum, maximum};
    return levels;
}

TraceMeasurements Measure(const std::vector<double>& time, const std::vector<double>& values) {
    TraceMeasurements m;
    // Time and values are cut to the shorter length.
    const std::size_t n = std::min(time.size(), values.size());
    if (n == 0) return m;
    const std::vector<double> t(time.begin(), time.begin() + static_cast<std::ptrdiff_t>(n));
    const std::vector<double> v(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n));
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    m.minimum = *lo;
    m.maximum = *hi;
    m.levels = FindStateLevels(v);
    // Without levels only minimum and maximum are filled in.
    if (!m.levels) return m;
    const StateLevels& s = *m.levels;
    const double amplitude = s.amplitude();
    // Rounding noise of the file's numbers is no overshoot.
    const auto percent = [](double p) { return p < kLeastPercent ? 0.0 : p; };
    // Example: maximum 1.1, high 1.0, amplitude 1.0 gives 10 %.
    m.overshootPercent = percent((m.maximum - s.high) / amplitude * 100);
    m.undershootPercent = percent((s.low - m.minimum) / amplitude * 100);
    m.riseS = edgeTime(t, v, s.at(kLowReference), s.at(kHighReference), Direction::Up);
    // The fall edge starts at the high reference and ends at the low one, scanning downward
    // crossings.
    m.fallS = edgeTime(t, v, s.at(kHighReference), s.at(kLowReference), Direction::Down);

    const double mid = s.at(kMidReference);
    // firstCrossing's 0 means none, so firstMidS stays absent then.
    if (const std::size_t first = firstCrossing(v, mid, Direction::Either)) {
        m.firstMidS = crossingTime(t, v, first, mid);
    }
    std::size_t lastMid = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (crosses(v[i - 1], v[i], mid, Direction::Either)) lastMid = i;
    }
    if (lastMid != 0) {
        const double final = v.back();
        const double band = kSettlingBand * amplitude;
        // settled ends as the index just after the last sample outside the band; if the last
        // excursion is at sample 40, settled is 41.
        std::size_t settled = lastMid;
        for (std::size_t i = lastMid; i < n; ++i) {
            if (std::abs(v[i] - final) > band) settled = i + 1;
        }
        // Within the band only for a short stretch at the end proves nothing.
        const double recordS = t.back() - t.front();
        if (settled < n && t.back() - t[settled] >= kMinSettledFraction * recordS) {
            // Measured from the interpolated last mid crossing, clamped at 0.
            m.settlingS = std::max(0.0, t[settled] - crossingTime(t, v, lastMid, mid));
        }
    }
    return m;
}

std::optional<double> Delay(const std::vector<double>& time, const std::vector<double>& from,
                            const std::vector<double>& to) {
    // Each trace is measured in full; the result is positive when `to` crosses later than `from`.
    const std::optional<double> a = Measure(time, from).firstMidS;
    const std::optional<double> b = Measure(time, to).firstMidS;
    if (!a || !b) return std::nullopt;
    return *b - *a;
}

}  // namespace qor::diagram
