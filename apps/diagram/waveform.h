// The waveform file the simulation writes (BOARDNET.MCR): a header line "time[s]" followed by one
// column name per trace, separated by commas; then one row per time point, the time and each
// trace's value, separated by a comma and blanks. Lines end in CR LF or LF. Numbers are plain
// ("0.25") or in exponent form ("1.5E-09") with a point as decimal separator.
//
// The file may be read while the next run rewrites it, or after a run was stopped: a last line
// without its line end is ignored (it may be cut), and so is a row whose field count differs
// from the header's, that holds something other than a finite number, or whose time runs
// backwards (each such row is counted).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor::diagram {

struct Waveform {
    std::string timeName = "time[s]";
    std::vector<std::string> names;           // one per trace
    std::vector<double> time;                 // one per row, not decreasing
    std::vector<std::vector<double>> values;  // per trace, one per row
    std::size_t skippedRows = 0;              // rows left out as malformed
    bool cutLastLine = false;                 // a last line without its line end was left out

    std::size_t rows() const { return time.size(); }
    std::size_t traces() const { return names.size(); }
    // The trace's value at time t, linear between rows, held beyond the ends; nullopt without
    // rows.
    std::optional<double> valueAt(std::size_t trace, double t) const;
};

struct ReadResult {
    std::optional<Waveform> waveform;
    std::string error;  // set when waveform is absent
};

ReadResult ParseWaveform(std::string_view text);
ReadResult ReadWaveformFile(const std::string& path);

// Reads a number of the file: blanks around it are dropped; nullopt unless the whole field is a
// finite number.
std::optional<double> ParseNumber(std::string_view field);

}  // namespace qor::diagram
