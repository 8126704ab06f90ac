// Texts the viewer gives out: the measurement table (window and --measure) and the CSV export.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "plot.h"
#include "waveform.h"

namespace qor::diagram {

inline constexpr std::array<const char*, 10> kMeasurementColumns = {
    "trace",           "low",           "high",           "rise 10-90% [s]",
    "fall 90-10% [s]", "overshoot [%]", "undershoot [%]", "settling 5% [s]",
    "delay 50% [s]",   "name"};

// One row per trace: its number (1-based), levels, edges, overshoot, undershoot, settling and
// the delay from the reference trace; "-" where there is nothing to measure.
std::vector<std::array<std::string, kMeasurementColumns.size()>> MeasurementRows(
    const Waveform& w, std::size_t reference);

// The table as text: a header line and one line per trace, fields separated by tabs.
std::string MeasurementReport(const Waveform& w, std::size_t reference);

// The rows within the shown time of the shown traces as CSV: a header "time[s],name..." (names
// quoted where they hold a comma or a quote), numbers with up to 15 significant digits, CR LF.
std::string CsvText(const Waveform& w, const PlotState& state);

}  // namespace qor::diagram
