// What an engineer reads off a scope for one trace: its two state levels, rise and fall time,
// overshoot, undershoot and settling, and the delay between two traces.
//
// State levels: the histogram of the values in 100 bins between minimum and maximum; the low
// level is the mean of the fullest bin of the lower half, the high level that of the upper half
// (the levels the signal rests at longest). A half whose fullest bin holds fewer than 3 samples
// takes the minimum or maximum instead. Amplitude = high - low; a trace whose range is zero has no
// levels and nothing is measured.
//
// Reference levels are fractions of the amplitude above low; crossings are interpolated linearly
// between samples.
//   rise time      the first rising edge: from the last upward crossing of 10 % before the first
//                  upward crossing of 90 % to that crossing;
//   fall time      the first falling edge, from 90 % down to 10 %, likewise;
//   overshoot      (maximum - high) / amplitude, in percent, never below 0;
//   undershoot     (low - minimum) / amplitude, in percent, never below 0;
//   settling time  from the last crossing of 50 % to the time the signal enters, for good, the
//                  band of +-5 % of the amplitude around its last value (the first sample after
//                  its last excursion); absent unless it then stays in the band for at least
//                  the last tenth of the record;
//   delay          from the first 50 % crossing of one trace to that of another.
#pragma once

#include <optional>
#include <vector>

namespace qor::diagram {

struct StateLevels {
    double low = 0;
    double high = 0;
    double amplitude() const { return high - low; }
    double at(double fraction) const { return low + fraction * amplitude(); }
};

struct TraceMeasurements {
    double minimum = 0;
    double maximum = 0;
    std::optional<StateLevels> levels;
    std::optional<double> riseS;
    std::optional<double> fallS;
    std::optional<double> overshootPercent;
    std::optional<double> undershootPercent;
    std::optional<double> settlingS;
    std::optional<double> firstMidS;  // first crossing of 50 %
};

inline constexpr double kLowReference = 0.1;
inline constexpr double kMidReference = 0.5;
inline constexpr double kHighReference = 0.9;
inline constexpr double kSettlingBand = 0.05;
inline constexpr double kMinSettledFraction = 0.1;

std::optional<StateLevels> FindStateLevels(const std::vector<double>& values);

// time and values of one trace, of equal length, time not decreasing.
TraceMeasurements Measure(const std::vector<double>& time, const std::vector<double>& values);

// From the first 50 % crossing of `from` to that of `to`; absent when either has none.
std::optional<double> Delay(const std::vector<double>& time, const std::vector<double>& from,
                            const std::vector<double>& to);

}  // namespace qor::diagram
