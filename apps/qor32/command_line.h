// The one command-line parser of qor32's commands (Qt's QCommandLineParser underneath): options
// with their help text, --help and --version, and number checks that name the option at fault.
//
// Numbers are read without regard to the process locale: a decimal point, an optional sign and
// exponent, nothing else ("0x10", "1,5", "abc", "inf" and "nan" are refused).
#pragma once

#include <QCommandLineParser>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qor::cli {

// Exit statuses of every qor32 command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;           // the work failed: unreadable input, a write failed
inline constexpr int kExitUsage = 2;            // the command line is wrong
inline constexpr int kExitJunctionLimit = 3;    // thermal: a junction above --max-junction
inline constexpr int kExitInterruptBase = 128;  // + signal number: 130 Ctrl-C, 143 SIGTERM

// The text every --help ends with.
extern const char* const kExitStatusHelp;

// The program's version, as --version prints it.
extern const std::string kVersion;

// A number parsed from text: decimal digits with an optional sign, point and exponent, the whole
// text and nothing else; never infinite or NaN.
std::optional<double> parseNumber(const std::string& text);
// A whole number in decimal digits with an optional sign.
std::optional<std::int64_t> parseWholeNumber(const std::string& text);

// A value with an optional SI prefix and unit ("3.3", "3.3V", "25MHz", "4.7k"): the value in
// the base unit, or nothing when the text is no such value. `milliPrefix` tells whether the
// text used the prefix "m" (milli), which is easily meant as mega.
std::optional<double> parseEngineeringValue(const std::string& text, const std::string& unit,
                                            bool* milliPrefix = nullptr);

struct OptionSpec {
    QStringList names;        // e.g. {"o", "out"}
    std::string valueName;    // empty for a flag
    std::string description;  // one line; continuation lines start with a blank
};

class CommandLine {
  public:
    // command: "thermal"; synopsis: the usage line after "qor32 thermal"; about: what it does.
    CommandLine(std::string command, std::string synopsis, std::string about);

    void add(const OptionSpec& option);
    // Text shown after the options and before the exit statuses.
    void addNotes(const std::string& text);

    // Reads the arguments after the command name. Returns -1 when the command should go on;
    // otherwise the exit status (0 after --help or --version, 2 after a usage error, reported).
    int parse(const std::vector<std::string>& args);

    bool isSet(const QString& name) const;
    std::string value(const QString& name) const;
    std::vector<std::string> values(const QString& name) const;
    std::vector<std::string> positional() const;

    // Number options; a fault is reported as a usage error naming the option, and noted so that
    // failed() is true. Each returns the fallback when the option is not given.
    double number(const QString& name, double fallback, double min, double max,
                  const std::string& unit);
    std::int64_t wholeNumber(const QString& name, std::int64_t fallback, std::int64_t min,
                             std::int64_t max);

    // Reports a usage error naming the command; failed() becomes true.
    int usageError(const std::string& message);
    // Prints "qor32 <command>: warning: <message>" on standard error.
    void warn(const std::string& message) const;
    bool failed() const { return failed_; }

    std::string helpText() const;
    const std::string& command() const { return command_; }

  private:
    std::string command_, synopsis_, about_, notes_;
    std::vector<OptionSpec> options_;
    QCommandLineParser parser_;
    bool failed_ = false;
};

}  // namespace qor::cli
