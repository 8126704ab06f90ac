// What a thermal run takes besides its options: the parameters file, device matching by a
// component's value, and the text helpers of its result files.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qor::cli {

// A component's settings from a parameters file or the command line; what is not given stays.
struct ComponentSettings {
    std::optional<double> powerW;
    std::optional<double> thetaJcCPerW;    // junction to case
    std::optional<double> thetaCaCPerW;    // case to air
    std::optional<double> heatsinkCPerW;   // turns the heatsink on
    std::optional<double> interfaceCPerW;  // turns the interface material on
};

// The columns of a parameters file, in the order the help text lists them.
extern const char* const kParameterColumns;

// Reads a parameters file: a header line naming the columns (component first, then any of
// power_w, theta_jc, theta_ca, heatsink, interface, in any order), then one line per component;
// an empty field leaves that value as it is. Lines starting with '#' and blank lines are skipped.
// False with a message naming the file, line and column at the first fault.
bool parseParameterFile(const std::string& text, const std::string& fileName,
                        std::map<std::string, ComponentSettings>& settings, std::string& error);

// Whether a library device is a component value without its maker prefix or suffix: "7805"
// finds "LM7805" (a prefix of up to three letters), "NE555P" finds "NE555" (a suffix of up to
// three characters). Case is ignored; values shorter than four characters or with fewer than
// three digits (passive values such as "10uF") never match this way.
bool matchesWithoutMakerAffixes(const std::string& value, const std::string& device);

// A number with a fixed count of decimals, with a decimal point whatever the locale.
std::string fixedText(double value, int decimals);

// The width of a text in characters (UTF-8 aware).
size_t textWidth(const std::string& text);
// Text padded with blanks to a width in characters (UTF-8 aware).
std::string padRight(const std::string& text, size_t width);

// A CSV field, quoted when it holds a comma, quote or line break.
std::string csvField(const std::string& text);

}  // namespace qor::cli
