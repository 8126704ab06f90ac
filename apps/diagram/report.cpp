/*
 * Builds the measurement table by running Measure on every trace and Delay against a reference
 * trace, formatting the numbers to 6 significant digits with "-" for missing results.
 * MeasurementReport joins the header and rows with tabs. CsvText writes the time and the visible
 * traces for rows inside the shown time span.
 */
#include "report.h"

#include <algorithm>

#include "measure.h"
#include "qor/platform/number_text.h"

namespace qor::diagram {
namespace {

std::string number(double v) {
    return numbers::general(v, 6);
}

std::string optional(const std::optional<double>& v) {
    return v ? number(*v) : "-";
}

// Fifteen significant digits let exported samples read back close to their stored values.
std::string exactNumber(double v) {
    return numbers::general(v, 15);
}

// A field holding a comma, quote, CR or LF is quoted with inner quotes doubled, e.g. say "hi"
// becomes "say ""hi""".
std::string csvField(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string quoted = "\"";
    for (const char c : s) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

std::vector<std::array<std::string, kMeasurementColumns.size()>> MeasurementRows(
    const Waveform& w, std::size_t reference) {
    std::vector<std::array<std::string, kMeasurementColumns.size()>> rows;
    for (std::size_t k = 0; k < w.traces(); ++k) {
        const TraceMeasurements m = Measure(w.time, w.values[k]);
        std::optional<double> delay;
        // An out-of-range reference leaves every delay "-". The reference's own row measures its
        // delay to itself.
        if (reference < w.traces()) delay = Delay(w.time, w.values[reference], w.values[k]);
        rows.push_back({std::to_string(k + 1), m.levels ? number(m.levels->low) : "-",
                        m.levels ? number(m.levels->high) : "-", optional(m.riseS),
                        optional(m.fallS), optional(m.overshootPercent),
                        optional(m.undershootPercent), optional(m.settlingS), optional(delay),
                        w.names[k]});
    }
    return rows;
}

std::string MeasurementReport(const Waveform& w, std::size_t reference) {
    std::string text;
    for (std::size_t c = 0; c < kMeasurementColumns.size(); ++c) {
        text += (c ? "\t" : "") + std::string(kMeasurementColumns[c]);
    }
    text += '\n';
    for (const auto& row : MeasurementRows(w, reference)) {
        for (std::size_t c = 0; c < row.size(); ++c) text += (c ? "\t" : "") + row[c];
        text += '\n';
    }
    return text;
}

std::string CsvText(const Waveform& w, const PlotState& state) {
    std::string text = csvField(w.timeName);
    for (std::size_t k = 0; k < w.traces(); ++k) {
        if (state.visible(k)) text += "," + csvField(w.names[k]);
    }
    text += "\r\n";
    for (std::size_t i = 0; i < w.rows(); ++i) {
        const double t = w.time[i];
        // Both ends are inclusive, and unlike the plot no extra sample beyond the edges is
        // exported.
        if (t < state.time().low || t > state.time().high) continue;
        text += exactNumber(t);
        for (std::size_t k = 0; k < w.traces(); ++k) {
            if (state.visible(k)) text += "," + exactNumber(w.values[k][i]);
        }
        text += "\r\n";
    }
    return text;
}

}  // namespace qor::diagram
