/*
 * Reads, checks and windows the piecewise-linear steps of a source. Step values are parsed with
 * refusals for values that cannot be held. Lines of a .pwl text or file become steps tagged with
 * the given net and node, and refused lines are counted. The remaining functions resize a step
 * list, store a display window in its first step and find the first step whose time goes
 * backwards.
 */
#include "qor/si/pwl_steps.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "qor/frontend/list_parser.h"
#include "qor/frontend/net_parameters.h"
#include "qor/frontend/number_format.h"

namespace qor::si {

std::optional<double> ParseStepValue(std::string_view text) {
    std::string value = frontend::TrimBlanks(text);
    // Only the first comma becomes a decimal point, so "1,5" reads as 1.5.
    if (const size_t comma = value.find(','); comma != std::string::npos) value[comma] = '.';
    // The value reader makes 0 of what it cannot hold ("inf", "nan", "1e300T"); such a text is
    // refused here rather than read as 0.
    double mantissa = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), mantissa);
    if (error == std::errc::result_out_of_range) return std::nullopt;
    const bool hasMantissa = error == std::errc() && end != value.data();
    if (hasMantissa && !std::isfinite(mantissa)) return std::nullopt;
    const double number = frontend::ParseEngValue(value);
    if (!std::isfinite(number)) return std::nullopt;
    // A text without a leading number is not refused here; it takes whatever the value reader
    // gives, provided that is finite.
    if (number == 0 && hasMantissa && mantissa != 0) return std::nullopt;
    return number;
}

bool ResizeSteps(std::vector<PwlStep>& steps, double count, int32_t net, int32_t node) {
    // The negated range test also refuses NaN; the count is rounded to the nearest integer, and
    // every step, old or new, gets the net and node.
    if (!(count >= 1 && count <= kMaxPwlSteps)) return false;
    steps.resize(static_cast<size_t>(std::nearbyint(count)));
    for (PwlStep& s : steps) {
        s.Net = net;
        s.Node = node;
    }
    return true;
}

bool SetDisplayWindow(std::vector<PwlStep>& steps, int firstRow, int lastRow) {
    const int count = static_cast<int>(steps.size());
    if (steps.empty() || firstRow < 0 || firstRow >= lastRow || lastRow > count) return false;
    const auto timeOf = [&](int row) {
        // Row r stands for the boundary after step r, with row 0 at time 0; for example rows 0 and
        // 3 give a window from 0 to the third step's time.
        return row == 0 ? 0.0 : steps[static_cast<size_t>(row - 1)].Time;
    };
    // The window is kept in the first step only.
    steps[0].DisplayStart = timeOf(firstRow);
    steps[0].DisplayEnd = timeOf(lastRow);
    return true;
}

namespace {

// One line of a .pwl text into the result.
void readLine(std::string_view line, int32_t net, int32_t node, PwlFileRead& read) {
    if (line.empty()) return;
    const frontend::ParsedList fields = frontend::ParseList(line);
    // Lines with fewer than two fields are skipped without being counted, while lines whose time
    // or voltage is refused are counted.
    if (fields.count() < 2) return;
    const std::optional<double> time = ParseStepValue(fields.word(1));
    const std::optional<double> voltage = ParseStepValue(fields.word(2));
    if (!time || !voltage) {
        ++read.refused;
        return;
    }
    PwlStep step;
    step.Net = net;
    step.Node = node;
    step.Time = *time;
    step.Voltage = *voltage;
    read.steps.push_back(step);
}

}  // namespace

PwlFileRead ParsePwlText(std::string_view text, int32_t net, int32_t node) {
    PwlFileRead read;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Both CR LF and LF line ends work, and a last line without a newline is still read.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        readLine(line, net, node, read);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return read;
}

std::optional<PwlFileRead> ReadPwlFile(frontend::FileAccess& files, const std::string& path,
                                       int32_t net, int32_t node) {
    frontend::LineFile file;
    if (files.OpenForReading(path, file) != 0) return std::nullopt;
    files.SetCurrentFileName(path);
    PwlFileRead read;
    std::string line;
    while (!file.atEnd()) {
        // A read error closes the file and discards everything read so far.
        if (files.ReadLine(file, line) != 0) {
            files.CloseFile(file, false, path);
            return std::nullopt;
        }
        readLine(line, net, node, read);
    }
    files.CloseFile(file, false, path);
    return read;
}

int FirstDecreasingStep(const std::vector<PwlStep>& steps) {
    // Returns the 1-based number of the later step, so 0 means none; for example times 0, 1, 0.5
    // give 3.
    for (size_t i = 1; i < steps.size(); ++i)
        if (steps[i].Time < steps[i - 1].Time) return static_cast<int>(i + 1);
    return 0;
}

bool CheckStepTimes(const std::vector<PwlStep>& steps, frontend::Messages& messages) {
    const int step = FirstDecreasingStep(steps);
    if (step == 0) return true;
    messages.ReportError(kIncorrectTimeCode, frontend::DecimalText(step));
    return false;
}

}  // namespace qor::si
