/*
 * Turns the comma-separated waveform text into a Waveform and answers interpolated lookups on it.
 * ReadWaveformFile loads the file's bytes and hands them to ParseWaveform. ParseWaveform splits at
 * LF, drops one trailing CR, and takes the first line as column names. It then keeps rows that
 * have one field per column, all finite numbers, and a time not below the previous one; it counts
 * every other row and treats an unterminated last line as cut. valueAt relies on those
 * non-decreasing times for its binary search.
 */
#include "waveform.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace qor::diagram {
namespace {

// Strips blanks, tabs and CR from both ends. An all-blank field becomes empty, so "  " and "" are
// treated alike.
std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Always returns at least one field. An empty line gives {""}, and "a," gives {"a", ""}, so a
// trailing comma adds an empty field that later fails ParseNumber.
std::vector<std::string_view> splitAtCommas(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(
            line.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return fields;
}

}  // namespace

std::optional<double> ParseNumber(std::string_view field) {
    field = trimmed(field);
    // std::from_chars accepts a leading minus but not a plus, so the plus is removed first. "+2"
    // becomes "2", while "+" alone becomes empty and is refused.
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    if (field.empty()) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // from_chars must consume the whole field. It reports out-of-range for "1e999", and it parses
    // "nan" and "inf", which isfinite then rejects.
    if (error != std::errc{} || end != field.data() + field.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> Waveform::valueAt(std::size_t trace, double t) const {
    if (trace >= values.size() || time.empty()) return std::nullopt;
    const std::vector<double>& v = values[trace];
    // Before the first row and after the last row, the end value is held rather than extrapolated.
    if (t <= time.front()) return v.front();
    if (t >= time.back()) return v.back();
    // Here front < t < back, so upper_bound finds the first time above t at an index between 1 and
    // size-1. That makes time[i-1] <= t < time[i].
    const auto after = std::upper_bound(time.begin(), time.end(), t);
    const std::size_t i = static_cast<std::size_t>(after - time.begin());
    const double t0 = time[i - 1];
    const double t1 = time[i];
    if (t1 == t0) return v[i];
    return v[i - 1] + (v[i] - v[i - 1]) * (t - t0) / (t1 - t0);
}

ReadResult ParseWaveform(std::string_view text) {
    ReadResult result;
    if (text.empty()) {
        result.error = "the file is empty";
        return result;
    }
    Waveform w;
    std::size_t pos = 0;
    bool header = true;
    while (pos < text.size()) {
        // Lines are cut at LF only. A lone CR stays inside the line and fails number parsing
        // unless it is the last character.
        const std::size_t end = text.find('\n', pos);
        const bool terminated = end != std::string_view::npos;
        std::string_view line = text.substr(pos, terminated ? end - pos : std::string_view::npos);
        pos = terminated ? end + 1 : text.size();
        // Only one trailing CR is removed, so CR LF and LF files give the same fields.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (header) {
            // The header is taken even without its line end: it is written in one piece.
            const std::vector<std::string_view> fields = splitAtCommas(line);
            w.timeName = std::string(trimmed(fields.front()));
            for (std::size_t k = 1; k < fields.size(); ++k) {
                w.names.emplace_back(trimmed(fields[k]));
            }
            // Each trace gets a value vector at once, so values.size() equals traces() even when
            // no row follows.
            w.values.resize(w.names.size());
            header = false;
            continue;
        }
        if (!terminated) {
            // An unterminated tail is never parsed as a row, because the writer may still be
            // writing it. It only counts as cut when it holds more than blanks.
            w.cutLastLine = !trimmed(line).empty();
            break;
        }
        if (trimmed(line).empty()) continue;
        const std::vector<std::string_view> fields = splitAtCommas(line);
        // For example, a three-column header makes "1E-10, 0.5" (two fields) count as skipped.
        // Blank lines are skipped without being counted.
        if (fields.size() != w.names.size() + 1) {
            ++w.skippedRows;
            continue;
        }
        std::vector<double> numbers;
        numbers.reserve(fields.size());
        for (const std::string_view f : fields) {
            const std::optional<double> v = ParseNumber(f);
            // Stopping at the first bad field leaves numbers shorter than fields, which the next
            // check turns into a skipped row.
            if (!v) break;
            numbers.push_back(*v);
        }
        // Equal times are kept and only a decrease is refused, so the time vector stays sorted for
        // valueAt.
        if (numbers.size() != fields.size() || (!w.time.empty() && numbers[0] < w.time.back())) {
            ++w.skippedRows;
            continue;
        }
        w.time.push_back(numbers[0]);
        for (std::size_t k = 1; k < numbers.size(); ++k) w.values[k - 1].push_back(numbers[k]);
    }
    // A header counts as long as it has either a time name or trace names. A blank first line
    // therefore fails the whole read, even if data rows follow.
    if (trimmed(w.timeName).empty() && w.names.empty()) {
        result.error = "the first line holds no column names";
        return result;
    }
    result.waveform = std::move(w);
    return result;
}

ReadResult ReadWaveformFile(const std::string& path) {
    // Binary mode keeps CR bytes, so line ends are handled only by ParseWaveform.
    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, "can't read file: " + path};
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return {std::nullopt, "can't read file: " + path};
    ReadResult r = ParseWaveform(text.view());
    // Parse errors are prefixed with the path, so the caller can show which file failed.
    if (!r.waveform) r.error = path + ": " + r.error;
    return r;
}

}  // namespace qor::diagram
