/*
 * Holds editable copies of the board, cooling, environment and component parameter records and
 * converts between their stored units and what the dialogs show: scroll positions, formatted
 * labels and typed text. Each form is built from a record and changed only through its setters,
 * which clamp or snap each value into its allowed range. The environment and component forms hand
 * their record back through Accepted(), which undoes the form's own working units. Lengths are
 * kept in millimetres or metres and temperatures in Celsius; the inch and Fahrenheit settings
 * change only how values are shown and parsed.
 */
#include "qor/thermal/parameter_forms.h"

#include <algorithm>
#include <cmath>

#include "qor/frontend/list_parser.h"
#include "qor/frontend/number_format.h"
#include "qor/frontend/text_utils.h"
#include "qor/frontend/view_state.h"
#include "qor/thermal/thermal_texts.h"

namespace qor::thermal {

namespace {

using frontend::FormatNumber;
using frontend::kUnitInch;

constexpr double kMillimetresPerInch = 25.4;
constexpr double kMetresPerFoot = 0.3048;
constexpr double kFiftieths = 50.0;

std::string Symbol(int lengthUnit) {
    return std::string(frontend::LengthUnitOf(lengthUnit).symbol);
}

std::string DegreeText(int temperatureUnit) {
    return " " + std::string(frontend::kDegreeSign) +
           (temperatureUnit == frontend::kFahrenheit ? "F" : "C");
}

// A resistance in degrees per watt: Fahrenheit degrees are 5/9 of a Celsius degree.
double ResistanceInUnit(double cPerW, int temperatureUnit) {
    // Example: 10 °C/W is shown as 18 °F/W.
    return temperatureUnit == frontend::kFahrenheit ? cPerW * 9 / 5 : cPerW;
}
// The inverse of ResistanceInUnit, so Fahrenheit text is stored in Celsius: 18 °F/W typed becomes
// 10 °C/W.
double ResistanceFromUnit(double value, int temperatureUnit) {
    return temperatureUnit == frontend::kFahrenheit ? value * 5 / 9 : value;
}

// One row per board bar, in Bar order: the smallest and largest scroll position and how many steps
// make one stored unit, so range 1 to 100 with factor 100 covers 0.01 to 1.00 in hundredths.
struct BarScale {
    int minimum, maximum;
    double factor;
};
constexpr BarScale kBoardBars[BoardForm::kBars] = {
    {1, 100, 100}, {1, 100, 10}, {1, 500, 100}, {0, 100, 1}, {1, 1000, 1000}};

}  // namespace

// ---- Board --------------------------------------------------------------------------------------

BoardForm::BoardForm(const BoardParameters& record, int lengthUnit)
    : record_(record), lengthUnit_(lengthUnit) {
    // Passing each value through Position and back snaps it onto its bar's grid and range at once:
    // a board thickness of 1.53 mm at 10 steps per millimetre becomes step 15 and is kept as 1.5
    // mm. The orientation is rounded to a whole number first.
    for (int b = 0; b < kBars; ++b) SetPosition(Bar(b), Position(Bar(b)));
    SetOrientation(static_cast<int>(std::lround(record_.orientation)));
}

int BoardForm::Minimum(Bar bar) {
    return kBoardBars[bar].minimum;
}
int BoardForm::Maximum(Bar bar) {
    return kBoardBars[bar].maximum;
}

double& BoardForm::field(Bar bar) {
    // A value named by no case, like CopperThickness itself, falls through to the copper thickness
    // after the switch.
    switch (bar) {
        case Emissivity:
            return record_.emissivity;
        case BoardThickness:
            return record_.boardThicknessMm;
        case Conductivity:
            return record_.insulatorConductivityWPerMK;
        case CopperFraction:
            return record_.copperFractionPercent;
        case CopperThickness:
            break;
    }
    return record_.copperThicknessMm;
}

double BoardForm::field(Bar bar) const {
    // The non-const overload only picks a reference and writes nothing, so casting away const
    // leaves the form unchanged.
    return const_cast<BoardForm*>(this)->field(bar);
}

int BoardForm::Position(Bar bar) const {
    // The nearest step, halves to the even step (the default rounding of the floating point).
    const double p = std::nearbyint(field(bar) * kBoardBars[bar].factor);
    // Stored values outside the bar are pinned to its nearer end: an emissivity of 1.2 at factor
    // 100 gives 120 and shows as step 100.
    return static_cast<int>(std::clamp(p, double(Minimum(bar)), double(Maximum(bar))));
}

void BoardForm::SetPosition(Bar bar, int position) {
    // Dividing by the factor turns a step back into the stored unit: step 40 on the copper
    // thickness bar, 1000 steps per millimetre, stores 0.04 mm.
    field(bar) = std::clamp(position, Minimum(bar), Maximum(bar)) / kBoardBars[bar].factor;
}

std::string BoardForm::Label(Bar bar) const {
    // In inch mode millimetres are divided by 25.4, and per-metre conductivity is multiplied by
    // 0.3048 to give per-foot: 0.16 W/m shows as 0.049 W/ft.
    const bool inch = lengthUnit_ == kUnitInch;
    const double v = field(bar);
    switch (bar) {
        case Emissivity:
            return FormatNumber(v, "0.00");
        case BoardThickness:
            return inch ? FormatNumber(v / kMillimetresPerInch, "#0.000") + Symbol(lengthUnit_)
                        : FormatNumber(v, "#0.000") + "mm";
        case Conductivity:
            return inch ? FormatNumber(v * kMetresPerFoot, "0.000") + " W/ft"
                        : FormatNumber(v, "0.00") + " W/m";
        case CopperFraction:
            return " " + FormatNumber(v, "0") + " %";
        case CopperThickness:
            break;
    }
    return inch ? FormatNumber(v / kMillimetresPerInch, "0.000") + Symbol(lengthUnit_)
                : FormatNumber(v, "0.000") + "mm";
}

// Each stock value lies exactly on a step of its bar, e.g. 0.16 is conductivity step 16, so the
// bars show them without snapping.
void BoardForm::Default() {
    record_.emissivity = 0.3;
    record_.boardThicknessMm = 1.5;
    record_.insulatorConductivityWPerMK = 0.16;
    record_.copperFractionPercent = 30;
    record_.copperThicknessMm = 0.04;
    record_.orientation = 1;
}

// ---- Cooling ------------------------------------------------------------------------------------

CoolingForm::CoolingForm(const CoolingParameters& record, int lengthUnit)
    : record_(record), lengthUnit_(lengthUnit) {
    // A direction outside 0 to kDirections - 1 is pinned to the nearer end, so it always indexes
    // one of the direction buttons.
    record_.direction = std::clamp(record_.direction, 0, kDirections - 1);
    // Snaps the velocity onto hundredths of a metre per second within the bar: 1.234 m/s becomes
    // 1.23.
    SetVelocityPosition(velocityPosition());
}

int CoolingForm::velocityPosition() const {
    // The bar counts hundredths of m/s, capped at kVelocityMaximum; negative speeds show as 0.
    const double p = std::nearbyint(record_.airVelocityMPerS * 100);
    return static_cast<int>(std::clamp(p, 0.0, double(kVelocityMaximum)));
}

void CoolingForm::SetVelocityPosition(int position) {
    record_.airVelocityMPerS = std::clamp(position, 0, kVelocityMaximum) / 100.0;
}

std::string CoolingForm::VelocityLabel() const {
    if (lengthUnit_ == kUnitInch)
        return FormatNumber(record_.airVelocityMPerS / kMetresPerFoot, "#0.00") + " ft/sec";
    return FormatNumber(record_.airVelocityMPerS, "#0.00") + " m/s";
}

void CoolingForm::SetDirection(int direction) {
    record_.direction = std::clamp(direction, 0, kDirections - 1);
}

void CoolingForm::SetFanDistanceText(std::string_view text) {
    // The cap of 406.4 mm equals 16 inches.
    constexpr double kMaxMm = 406.4;
    double mm = frontend::TextToNumber(text);
    // Inch input is converted before clamping, then rounded to whole millimetres: typing 2 in inch
    // mode stores 51 (50.8 rounded), and negative text stores 0.
    if (lengthUnit_ == kUnitInch) mm *= kMillimetresPerInch;
    mm = std::clamp(mm, 0.0, kMaxMm);
    record_.fanDistanceMm = static_cast<int32_t>(std::lround(mm));
}

std::string CoolingForm::FanDistanceText(bool opening) const {
    // In inches the opening fill shows one decimal and later fills two, so 51 mm reads 2.0 at
    // first and 2.01 after an edit.
    if (lengthUnit_ == kUnitInch)
        return FormatNumber(record_.fanDistanceMm / kMillimetresPerInch,
                            opening ? "#0.0" : "#0.00") +
               Symbol(lengthUnit_);
    return FormatNumber(record_.fanDistanceMm, "#0.000") + "mm";
}

void CoolingForm::Default() {
    record_.direction = 0;
    record_.airVelocityMPerS = 0;
    record_.fanDistanceMm = 0;
}

// ---- Environment --------------------------------------------------------------------------------

EnvironmentForm::EnvironmentForm(const TemperatureParameters& record, int lengthUnit,
                                 int temperatureUnit)
    : record_(record), lengthUnit_(lengthUnit), temperatureUnit_(temperatureUnit) {
    // While the form is open the window bounds are held in degrees rather than fiftieths, so
    // field, Text and SetText treat all five temperatures alike; Accepted() scales them back.
    record_.windowUpperFiftieths /= kFiftieths;
    record_.windowLowerFiftieths /= kFiftieths;
}

double& EnvironmentForm::field(Temperature which) {
    switch (which) {
        case Ambient:
            return record_.ambientC;
        case UpperLimit:
            return record_.colourUpperC;
        case LowerLimit:
            return record_.colourLowerC;
        case WindowMaximum:
            return record_.windowUpperFiftieths;
        case WindowMinimum:
            break;
    }
    return record_.windowLowerFiftieths;
}

double EnvironmentForm::field(Temperature which) const {
    return const_cast<EnvironmentForm*>(this)->field(which);
}

// Every field holds degrees Celsius; the display unit is applied only in Text and SetText.
double EnvironmentForm::celsius(Temperature which) const {
    return field(which);
}

std::string EnvironmentForm::Text(Temperature which) const {
    return FormatNumber(InUnit(field(which), temperatureUnit_), "0.0#") +
           DegreeText(temperatureUnit_);
}

void EnvironmentForm::SetText(Temperature which, std::string_view text) {
    // Text is read in the display unit and stored in Celsius.
    field(which) = FromUnit(frontend::TextToNumber(text), temperatureUnit_);
}

std::vector<std::string> EnvironmentForm::RasterChoices(const int32_t* gridTable, int lengthUnit) {
    std::vector<std::string> texts;
    // One text per step that the grid table offers for this length unit, in the table's order.
    for (int32_t step : frontend::StepTableEntries(gridTable, lengthUnit))
        texts.push_back(frontend::LengthText(step, lengthUnit));
    return texts;
}

bool EnvironmentForm::SetRasterText(std::string_view text) {
    const std::optional<int32_t> step = frontend::StepFromText(text, lengthUnit_);
    // Text naming no known step leaves the current raster as it was; the caller decides how to
    // signal the refusal.
    if (!step) return false;
    record_.stepUnits = *step;
    return true;
}

std::string EnvironmentForm::RasterText() const {
    return frontend::LengthText(record_.stepUnits, lengthUnit_);
}

void EnvironmentForm::Default() {
    record_.stepUnits = kDefaultStepUnits;
    record_.ambientC = 25;
    record_.scaleMode = 0;
    record_.colourUpperC = 90;
    record_.colourLowerC = 25;
    record_.windowOn = 0;
    // These bounds are in degrees, the form's working unit, so Accepted() turns 90 into 4500
    // fiftieths.
    record_.windowUpperFiftieths = 90;
    record_.windowLowerFiftieths = 25;
}

TemperatureParameters EnvironmentForm::Accepted() const {
    TemperatureParameters r = record_;
    // The engine keeps the window bounds as whole fiftieths.
    r.windowUpperFiftieths = std::round(r.windowUpperFiftieths * kFiftieths);
    // std::round takes halves away from zero: 90.03 degrees is 4501.5 fiftieths and is stored as
    // 4502.
    r.windowLowerFiftieths = std::round(r.windowLowerFiftieths * kFiftieths);
    return r;
}

// ---- Component ----------------------------------------------------------------------------------

ComponentForm::ComponentForm(const ComponentParameters& record, int lengthUnit, int temperatureUnit)
    : record_(record), lengthUnit_(lengthUnit), temperatureUnit_(temperatureUnit) {
    // The package code is normalized on entry, and again in packageIndex and Accepted, so a code
    // set any other way is covered too.
    record_.packageType = NormalizedPackageCode(record_.packageType);
}

std::string ComponentForm::Text(Entry which) const {
    // Resistances are stored per Celsius degree and converted for display: 30 °C/W reads 54 °F/W
    // in Fahrenheit.
    const auto resistance = [this](double cPerW) {
        return FormatNumber(ResistanceInUnit(cPerW, temperatureUnit_), "0.0#") +
               DegreeText(temperatureUnit_) + "/W";
    };
    switch (which) {
        case MinPower:
            return FormatNumber(record_.minPowerW, "0.0#####") + " W";
        case MaxPower:
            return FormatNumber(record_.maxPowerW, "0.0#####") + " W";
        case JunctionCase:
            return resistance(record_.junctionCaseCPerW);
        case CaseAir:
            return resistance(record_.caseAirCPerW);
        case Duty:
            return FormatNumber(record_.dutyCyclePercent, "0") + " %";
        case Fan:
            if (lengthUnit_ == kUnitInch)
                return FormatNumber(record_.fanSpeed / kMetresPerFoot, "#0.00") + " ft/sec";
            return FormatNumber(record_.fanSpeed, "#0.00") + " m/s";
        case Heatsink:
            return resistance(record_.heatsinkCPerW);
        case Interface:
            break;
    }
    return resistance(record_.interfaceCPerW);
}

void ComponentForm::SetText(Entry which, std::string_view text) {
    const double v = frontend::TextToNumber(text);
    // Only the three cooling aids use this: blank text leaves their value unchanged rather than
    // being parsed.
    const bool empty = frontend::TrimBlanks(std::string(text)).empty();
    switch (which) {
        case MinPower:
            // The minimum can never exceed the current maximum: with a maximum of 0.02 W, typing
            // 0.05 stores 0.02.
            record_.minPowerW = std::min(std::max(v, 0.0), record_.maxPowerW);
            break;
        case MaxPower:
            // The maximum is raised to at least the current minimum and capped at kMaxPowerW.
            record_.maxPowerW = std::min(std::max(v, record_.minPowerW), kMaxPowerW);
            break;
        case JunctionCase:
            record_.junctionCaseCPerW =
                std::clamp(ResistanceFromUnit(v, temperatureUnit_), 0.0, kMaxResistance);
            break;
        case CaseAir:
            record_.caseAirCPerW =
                std::clamp(ResistanceFromUnit(v, temperatureUnit_), 0.0, kMaxResistance);
            break;
        case Duty:
            // Duty cycle is rounded to a whole percent and held in 0 to 100: 49.6 becomes 50, 120
            // becomes 100.
            record_.dutyCyclePercent = static_cast<int32_t>(std::clamp(std::round(v), 0.0, 100.0));
            break;
        case Fan:
            if (empty) break;
            // Feet per second typed in inch mode are converted to m/s before clamping; a negative
            // speed becomes 0.
            record_.fanSpeed =
                std::clamp(lengthUnit_ == kUnitInch ? v * kMetresPerFoot : v, 0.0, kMaxFanSpeed);
            break;
        case Heatsink:
            if (empty) break;
            // The sign is dropped, so -5 is kept as 5 (converted to Celsius when typed in
            // Fahrenheit), capped at kMaxResistance.
            record_.heatsinkCPerW =
                std::min(ResistanceFromUnit(std::abs(v), temperatureUnit_), kMaxResistance);
            break;
        case Interface:
            if (empty) break;
            record_.interfaceCPerW =
                std::min(ResistanceFromUnit(std::abs(v), temperatureUnit_), kMaxResistance);
            break;
    }
}

int ComponentForm::packageIndex() const {
    // The combo lists codes from kFirstPackageCode upward, so a code's row is its offset from that
    // first code.
    return NormalizedPackageCode(record_.packageType) - kFirstPackageCode;
}

void ComponentForm::SetPackageIndex(int index) {
    // Rows outside the list are pinned to the first or last package.
    record_.packageType = kFirstPackageCode + std::clamp(index, 0, kPackageTypes - 1);
}

void ComponentForm::SetHeatsink(bool on) {
    record_.heatsinkOn = on ? 1 : 0;
    // An interface needs a heatsink: turning the heatsink off also clears the interface flag.
    if (!on) record_.interfaceOn = 0;
}

void ComponentForm::SetInterface(bool on) {
    // The interface can be switched on only while the heatsink is on; otherwise the request stores
    // 0.
    record_.interfaceOn = on && record_.heatsinkOn ? 1 : 0;
}

void ComponentForm::Default(const std::optional<DeviceRecord>& device) {
    // A library device supplies package, power and resistances; without one the fixed values below
    // are used.
    if (device) {
        record_.packageType = NormalizedPackageCode(device->packageType);
        record_.minPowerW = device->minPowerW;
        record_.maxPowerW = device->maxPowerW;
        record_.junctionCaseCPerW = device->junctionCaseCPerW;
        record_.caseAirCPerW = device->caseAirCPerW;
    } else {
        record_.packageType = kLastPackageCode;
        record_.minPowerW = 0.01;
        record_.maxPowerW = 0.02;
        record_.junctionCaseCPerW = 30;
        record_.caseAirCPerW = 70;
    }
    // Duty cycle, fan speed and both resistances are reset either way, and all three aids start
    // switched off.
    record_.dutyCyclePercent = 50;
    record_.fanSpeed = 0;
    record_.heatsinkCPerW = 0;
    record_.interfaceCPerW = 0;
    record_.fanOn = record_.heatsinkOn = record_.interfaceOn = 0;
}

int ComponentForm::Check() const {
    // Returns the message number of the first enabled cooling aid that has no value, checked in
    // the order fan, heatsink, interface; 0 when none is missing.
    if (record_.fanOn && record_.fanSpeed == 0) return 4001;
    if (record_.heatsinkOn && record_.heatsinkCPerW == 0) return 4002;
    if (interfaceOn() && record_.interfaceCPerW == 0) return 4003;
    return 0;
}

ComponentParameters ComponentForm::Accepted() const {
    ComponentParameters r = record_;
    r.packageType = NormalizedPackageCode(r.packageType);
    // The stored interface flag is replaced by interfaceOn(), the same answer the dialog uses for
    // its checkbox.
    r.interfaceOn = interfaceOn() ? 1 : 0;
    return r;
}

}  // namespace qor::thermal
