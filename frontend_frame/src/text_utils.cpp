/*
 * Formats values for display: yes/no flags, temperatures in Celsius or Fahrenheit, lengths in
 * millimetres or inches, and angles given in thousandths of a degree. It also derives the length
 * and direction of a vector. Each length starts as kernel units, is turned into millimetres, then
 * scaled by the chosen unit's factor and written with that unit's number pattern.
 */
#include "qor/frontend/text_utils.h"

#include <cmath>

#include "qor/frontend/list_parser.h"
#include "qor/frontend/localization.h"
#include "qor/frontend/number_format.h"
#include "qor/platform/units.h"

namespace qor::frontend {

namespace {

// The factor multiplies a millimetre value, so dividing by millimetres per inch gives inches.
constexpr LengthUnit kInch{"\"", "inch", 1 / units::kMillimetresPerInch, "#0.0000#"};
constexpr LengthUnit kMillimetre{"mm", "mm", 1.0, "###0.000"};

}  // namespace

std::string HostText(const char* text) {
    return text ? std::string(text) : std::string();
}

std::string YesNoText(int flag, Analyzer analyzer) {
    // The EM analyzer takes its words from the localized catalogue. "No " keeps a trailing blank
    // so both answers are three characters wide.
    if (analyzer == Analyzer::Em) return flag ? LocalText("Yes", 991426) : LocalText("No ", 99938);
    return flag ? "Yes" : "No ";
}

std::string TemperatureText(double celsius, int unit, std::string_view sign) {
    double value = celsius;
    const char* letter = "C";
    if (unit == kFahrenheit) {
        // Worked example: 100 °C gives 100 * 9 / 5 + 32 = 212 °F.
        value = celsius * 9 / 5 + 32;
        letter = "F";
    } else if (unit != kCentigrade) {
        // Any unit code other than the two handled gives an empty text rather than a wrong letter.
        return {};
    }
    return TrimBlanks(FormatNumber(value, "0.00")) + std::string(sign) + letter;
}

double Hypotenuse(double a, double b) {
    return std::sqrt(a * a + b * b);
}

double DirectionAngle(double dx, double dy) {
    // A vertical vector would divide by zero below. A zero-length vector (dx and dy both 0) falls
    // here and gives 90.
    if (dx == 0) return dy >= 0 ? 90.0 : 270.0;
    const double pi = 4 * std::atan(1.0);
    const double a = std::atan(dy / dx) * 180 / pi;
    // atan only returns -90..90, so vectors pointing left get 180 added: dx=-1, dy=1 gives -45+180
    // = 135.
    if (dx < 0) return a + 180;
    // Right-pointing vectors below the axis get 360 added, keeping the result in 0..360: dx=1,
    // dy=-1 gives -45+360 = 315.
    return dy >= 0 ? a : a + 360;
}

const LengthUnit& LengthUnitOf(int unitIndex) {
    // Every index other than the millimetre one falls back to inches.
    return unitIndex == kUnitMillimetre ? kMillimetre : kInch;
}

std::string LengthText(double kernelUnits, int unitIndex) {
    const LengthUnit& unit = LengthUnitOf(unitIndex);
    return FormatNumber(kernelUnits / units::kUnitsPerMillimetre * unit.factor, unit.pattern) +
           std::string(unit.symbol);
}

std::string AngleText(double thousandths) {
    // Worked example: 45500 thousandths is 45.5, written as "45.5" followed by the degree sign.
    return FormatNumber(thousandths / 1000, "##0.0#") + std::string(kDegreeSign);
}

}  // namespace qor::frontend
