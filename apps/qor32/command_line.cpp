/*
 * Provides the number readers and the CommandLine helper shared by qor32's commands. The readers
 * use std::from_chars, so the process locale never changes how text is read. CommandLine wraps
 * QCommandLineParser, keeps each OptionSpec for the help text, and reports faults as "qor32
 * <command>: ..." on standard error with status 2. A command constructs it, calls add and
 * addNotes, then parse. Only when parse returns -1 does the command read values with value,
 * values, number and wholeNumber, checking failed() afterwards; the number getters report a fault
 * and return the fallback rather than stopping.
 */
#include "command_line.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

#include "version.h"

namespace qor::cli {

const char* const kExitStatusHelp =
    "exit status:\n"
    "  0    done\n"
    "  1    the work failed (unreadable input, a failed write); nothing was replaced\n"
    "  2    the command line is wrong\n"
    "  3    thermal: a junction is hotter than --max-junction\n"
    "  130  stopped by Ctrl-C (143 by SIGTERM); nothing was replaced\n";

const std::string kVersion = std::string("qor32 ") + apps::kVersion;

namespace {

// Only spaces and tabs are stripped. Empty or all-blank text gives "", and " 3.3V\t" gives "3.3V".
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The leading decimal number of text (no hexadecimal, no inf/nan) and where it ends.
std::optional<double> leadingNumber(const std::string& text, size_t& end) {
    size_t at = 0;
    // from_chars rejects a leading '+' in the text it reads, so the sign is stepped over here.
    if (at < text.size() && text[at] == '+') ++at;  // from_chars takes only a minus sign
    // Refuses empty text and words such as "inf", "nan" or "abc" before from_chars runs. A leading
    // '-' passes, so "-inf" parses, but the isfinite test below then rejects it.
    if (at >= text.size() ||
        !(std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '.' || text[at] == '-'))
        return std::nullopt;
    // "0x10" would be read as 0 followed by text; refuse it here rather than as a unit.
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    double value = 0;
    // The general format never reads hexadecimal, so "0x10" stops after "0" with end 1; the
    // leftover "x10" is then refused by both callers. A number beyond double's range gives
    // result_out_of_range and is refused.
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    // end is the index just past the number: "4.7k" gives 4.7 with end 3.
    end = static_cast<size_t>(ptr - text.data());
    return value;
}

// Compares ASCII letters without regard to case. The unsigned char cast keeps bytes above 127,
// such as UTF-8 bytes, valid input for tolower.
bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// The whole trimmed text must be the number. " 2.5 " gives 2.5, but "2.5mm" gives nothing because
// end is 3, not 5.
std::optional<double> parseNumber(const std::string& text) {
    const std::string t = trimmed(text);
    size_t end = 0;
    const auto value = leadingNumber(t, end);
    if (!value || end != t.size()) return std::nullopt;
    return value;
}

std::optional<std::int64_t> parseWholeNumber(const std::string& text) {
    std::string t = trimmed(text);
    // from_chars for integers takes no '+', so it is dropped first: "+12" gives 12. "1.5" fails
    // because parsing stops at '.', and a value beyond int64 fails with result_out_of_range.
    if (!t.empty() && t.front() == '+') t.erase(0, 1);
    std::int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value, 10);
    if (t.empty() || ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
    return value;
}

std::optional<double> parseEngineeringValue(const std::string& text, const std::string& unit,
                                            bool* milliPrefix) {
    // The flag is cleared first, so it reads false on every path that returns nothing.
    if (milliPrefix) *milliPrefix = false;
    const std::string t = trimmed(text);
    size_t end = 0;
    const auto value = leadingNumber(t, end);
    if (!value) return std::nullopt;
    std::string rest = trimmed(t.substr(end));
    // A bare number, or a number followed by just the unit in any case, is taken unscaled. With
    // unit "V", both "3.3" and "3.3 v" give 3.3.
    if (rest.empty() || equalsIgnoringCase(rest, unit)) return value;
    // Prefixes are matched with case, in table order, so "m" (milli) and "M" (mega) differ while
    // "k" and "K" are both kilo. The micro sign is listed as its UTF-8 spelling.
    static const std::pair<const char*, double> kPrefixes[] = {
        {"p", 1e-12}, {"n", 1e-9}, {"u", 1e-6}, {"\u00B5", 1e-6}, {"m", 1e-3},
        {"k", 1e3},   {"K", 1e3},  {"M", 1e6},  {"G", 1e9}};
    for (const auto& [prefix, factor] : kPrefixes) {
        const std::string p = prefix;
        // Example: "25MHz" with unit "Hz" leaves rest "MHz"; only "M" matches, "Hz" follows, and
        // 25e6 results. "25mHz" matches "m", gives 0.025 and sets milliPrefix. "4.7k" matches "k"
        // with nothing after and gives 4700.
        if (rest.compare(0, p.size(), p) != 0) continue;
        const std::string after = rest.substr(p.size());
        // A prefix followed by something other than the unit moves on to the next prefix. If no
        // prefix fits, the text is refused.
        if (!after.empty() && !equalsIgnoringCase(after, unit)) continue;
        if (milliPrefix) *milliPrefix = p == "m";
        const double scaled = *value * factor;
        // Scaling can overflow, for example 1e300 with "G", and an infinite result is refused.
        if (!std::isfinite(scaled)) return std::nullopt;
        return scaled;
    }
    return std::nullopt;
}

CommandLine::CommandLine(std::string command, std::string synopsis, std::string about)
    : command_(std::move(command)), synopsis_(std::move(synopsis)), about_(std::move(about)) {
    // A single-dash word such as -out is read as the long option "out" rather than as letters.
    // Options after positional arguments still count, so "DESIGN.qdb --out DIR" works.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser_.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // help and version are always the first two entries of the help text's option list.
    add({{"h", "help"}, "", "show this text"});
    add({{"version"}, "", "print the program's version"});
}

void CommandLine::add(const OptionSpec& option) {
    options_.push_back(option);
    parser_.addOption(QCommandLineOption(option.names, QString::fromStdString(option.description),
                                         QString::fromStdString(option.valueName)));
}

void CommandLine::addNotes(const std::string& text) {
    notes_ += text;
}

int CommandLine::parse(const std::vector<std::string>& args) {
    // QCommandLineParser::parse treats the first element as the program name, so one is put in
    // front of the arguments.
    QStringList list{"qor32"};
    for (const std::string& a : args) list << QString::fromStdString(a);
    // Unknown options and missing option values become a usage error with the parser's text.
    // --help is checked before --version, so it wins when both are given.
    if (!parser_.parse(list)) return usageError(parser_.errorText().toStdString());
    if (parser_.isSet("help")) {
        std::fputs(helpText().c_str(), stdout);
        return kExitOk;
    }
    if (parser_.isSet("version")) {
        std::printf("%s\n", kVersion.c_str());
        return kExitOk;
    }
    return -1;
}

bool CommandLine::isSet(const QString& name) const {
    return parser_.isSet(name);
}

std::string CommandLine::value(const QString& name) const {
    return parser_.value(name).toStdString();
}

std::vector<std::string> CommandLine::values(const QString& name) const {
    std::vector<std::string> out;
    for (const QString& v : parser_.values(name)) out.push_back(v.toStdString());
    return out;
}

std::vector<std::string> CommandLine::positional() const {
    std::vector<std::string> out;
    for (const QString& v : parser_.positionalArguments()) out.push_back(v.toStdString());
    return out;
}

double CommandLine::number(const QString& name, double fallback, double min, double max,
                           const std::string& unit) {
    if (!parser_.isSet(name)) return fallback;
    // A repeated option counts once, by its last value; every value must still be a number.
    double result = fallback;
    // Every repeated value is checked in order. The first bad one is reported and the fallback
    // returned; otherwise the last value wins, so "--step 0.1 --step 0.2" gives 0.2.
    for (const QString& v : parser_.values(name)) {
        const std::string text = v.toStdString();
        const auto value = parseNumber(text);
        const std::string option = "--" + name.toStdString();
        const std::string range = std::to_string(min) + " to " + std::to_string(max);
        if (!value) {
            usageError(option + " needs a number" + (unit.empty() ? "" : " in " + unit) +
                       ", not '" + text + "'");
            return fallback;
        }
        if (*value < min || *value > max) {
            char limits[128];
            // %g keeps the limits short, e.g. "0.01 to 5.08".
            std::snprintf(limits, sizeof limits, "%g to %g", min, max);
            usageError(option + " " + text + " is out of range (" + limits +
                       (unit.empty() ? "" : " " + unit) + ")");
            return fallback;
        }
        result = *value;
    }
    return result;
}

std::int64_t CommandLine::wholeNumber(const QString& name, std::int64_t fallback, std::int64_t min,
                                      std::int64_t max) {
    if (!parser_.isSet(name)) return fallback;
    // Only value(), the option's last occurrence, is read here, so earlier repeats of a
    // whole-number option go unchecked. The range check below is inclusive at both ends.
    const std::string text = value(name);
    const auto n = parseWholeNumber(text);
    if (!n || *n < min || *n > max) {
        usageError("--" + name.toStdString() + " needs a whole number from " + std::to_string(min) +
                   " to " + std::to_string(max) + ", not '" + text + "'");
        return fallback;
    }
    return *n;
}

int CommandLine::usageError(const std::string& message) {
    // The returned status lets callers write "return cl.usageError(...)". failed_ lets several
    // getters run before a single check.
    failed_ = true;
    std::fprintf(stderr, "qor32 %s: %s\n(see 'qor32 %s --help')\n", command_.c_str(),
                 message.c_str(), command_.c_str());
    return kExitUsage;
}

void CommandLine::warn(const std::string& message) const {
    std::fprintf(stderr, "qor32 %s: warning: %s\n", command_.c_str(), message.c_str());
}

std::string CommandLine::helpText() const {
    std::string text = "usage: qor32 " + command_ + " " + synopsis_ + "\n\n" + about_ + "\n";
    text += "options:\n";
    // The left column joins the names, one-letter names with "-" and others with "--". For
    // example, {"o","out"} with "DIR" gives "  -o, --out DIR", padded to 26 columns. A left part
    // of 26 or more characters puts the description on the next line, indented by 26.
    for (const OptionSpec& o : options_) {
        std::string left = "  ";
        for (int i = 0; i < o.names.size(); ++i) {
            const std::string n = o.names[i].toStdString();
            left += (i ? ", " : "") + std::string(n.size() == 1 ? "-" : "--") + n;
        }
        if (!o.valueName.empty()) left += " " + o.valueName;
        if (left.size() < 26)
            left.resize(26, ' ');
        else
            left += "\n" + std::string(26, ' ');
        std::string description = o.description;
        // Each newline in a description gets 26 spaces after it so continuation lines align. The
        // next search starts past the inserted blanks, which hold no newline.
        for (size_t at = description.find('\n'); at != std::string::npos;
             at = description.find('\n', at + 1))
            description.insert(at + 1, std::string(26, ' '));
        text += left + description + "\n";
    }
    if (!notes_.empty()) text += "\n" + notes_;
    return text + "\n" + kExitStatusHelp;
}

}  // namespace qor::cli
