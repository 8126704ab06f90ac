/*
 * Holds the editing rules behind two parameter dialogs: one for a net's voltage and frequency, and
 * one for the field engine's raster step and field limits. NetValueForm parses typed text with
 * ParseTypedValue and stores each value only if it is finite and in range; its text getters format
 * the stored values back with engineering prefixes. FieldParameterForm works on its own copy of a
 * FieldParameters record. The raster text is converted between the chosen length unit and internal
 * units in both directions, and the raster presets are read once from a grid table when the form
 * is built. Default on either form replaces the held values with fixed defaults.
 */
#include "qor/em/parameter_forms.h"

#include <cmath>

#include "qor/frontend/list_parser.h"
#include "qor/frontend/net_parameters.h"
#include "qor/frontend/number_format.h"
#include "qor/frontend/text_utils.h"
#include "qor/platform/units.h"

namespace qor::em {

namespace {

// The grid table's entries of the six raster presets: inch entries 1 to 6, millimetre 8 to 13.
constexpr int kFirstInchEntry = 1;
constexpr int kFirstMillimetreEntry = 8;

// These defaults are used by Defaults(); the default maximum also seeds windowUpper, so the window
// starts out spanning 0 to the maximum.
constexpr int32_t kDefaultRasterUnits = 254000;
constexpr double kDefaultCarriedValue = 25.0;
constexpr double kDefaultMaximumVPerM = 1.0;

// Converts internal units to millimetres by dividing by kUnitsPerMillimetre, then scales by the
// unit's factor, formats with the unit's pattern and appends its symbol; EnterRaster applies the
// inverse.
std::string RasterText(double units, int unit) {
    const frontend::LengthUnit& u = frontend::LengthUnitOf(unit);
    return frontend::FormatNumber(units / qor::units::kUnitsPerMillimetre * u.factor, u.pattern) +
           std::string(u.symbol);
}

}  // namespace

// Only the first comma is turned into a point, so "1,5" parses as 1.5; a second comma stays in the
// text and is left to ParseEngValue.
double ParseTypedValue(std::string_view text) {
    std::string t(text);
    if (const size_t comma = t.find(','); comma != std::string::npos) t[comma] = '.';
    return frontend::ParseEngValue(t);
}

// The two values are checked independently, so a good voltage is stored even when the frequency is
// refused; a refused field keeps its previous value and makes the result false.
bool NetValueForm::Validate(std::string_view voltageText, std::string_view frequencyText) {
    bool ok = true;
    const double v = ParseTypedValue(voltageText);
    // isfinite rejects NaN and infinity, and the allowed range is symmetric, from -kVoltageLimitV
    // to +kVoltageLimitV.
    if (std::isfinite(v) && v >= -kVoltageLimitV && v <= kVoltageLimitV)
        voltage = v;
    else
        ok = false;
    const double f = ParseTypedValue(frequencyText);
    // With positiveFrequency set, 0 Hz is refused; otherwise 0 is accepted as a value.
    const bool lowOk = positiveFrequency ? f > 0 : f >= 0;
    if (std::isfinite(f) && lowOk && f <= kFrequencyLimitHz)
        frequency = f;
    else
        ok = false;
    return ok;
}

void NetValueForm::Default() {
    // The defaults go through Validate, so they are stored only if they pass the same range checks
    // as typed text; the result is ignored.
    Validate("5", "10M");
}

std::string NetValueForm::voltageText() const {
    return frontend::FormatEngValue(voltage, "V");
}

std::string NetValueForm::frequencyText() const {
    return frontend::FormatEngValue(frequency, "Hz");
}

FieldParameterForm::FieldParameterForm(const FieldParameters& record, int unit,
                                       const int32_t* gridTable)
    : record_(record), unit_(unit == frontend::kUnitMillimetre ? 1 : 0) {
    const int first = unit_ == frontend::kUnitMillimetre ? kFirstMillimetreEntry : kFirstInchEntry;
    // Presets come from gridTable[first] through gridTable[first + kPresets - 1]; a null table
    // leaves every preset as empty text.
    for (int i = 0; i < kPresets; ++i)
        presets_[static_cast<size_t>(i)] = gridTable ? RasterText(gridTable[first + i], unit_) : "";
}

std::string FieldParameterForm::rasterText() const {
    return RasterText(record_.stepUnits, unit_);
}

bool FieldParameterForm::EnterRaster(std::string_view text) {
    const double inUnit = frontend::TextToNumber(text);
    const double units =
        inUnit * qor::units::kUnitsPerMillimetre / frontend::LengthUnitOf(unit_).factor;
    // Refuses non-finite values, values below one unit, and values more than half a unit above
    // kRasterLimitUnits; a value in that half unit is clamped to the limit before rounding.
    if (!std::isfinite(units) || units < 1 || units > kRasterLimitUnits + 0.5) return false;
    record_.stepUnits =
        static_cast<int32_t>(std::lround(std::min<double>(units, kRasterLimitUnits)));
    return true;
}

void FieldParameterForm::EnterMaximum(std::string_view text) {
    const double v = ParseTypedValue(text);
    // Never refuses: text that parses to a non-finite value stores 0. windowUpper is given the
    // same value, so the window bound follows the maximum.
    record_.maxFieldVPerM = record_.windowUpper = std::isfinite(v) ? v : 0;
}

void FieldParameterForm::EnterMinimum(std::string_view text) {
    const double v = ParseTypedValue(text);
    // Mirrors EnterMaximum for the lower limit: a non-finite parse stores 0 in both minFieldVPerM
    // and windowLower.
    record_.minFieldVPerM = record_.windowLower = std::isfinite(v) ? v : 0;
}

std::string FieldParameterForm::maximumText() const {
    return frontend::FormatEngValue(record_.maxFieldVPerM, "V/m");
}

std::string FieldParameterForm::minimumText() const {
    return frontend::FormatEngValue(record_.minFieldVPerM, "V/m");
}

// The record starts value-initialised, so fields not set here are zero; scaleMode 0 is the mode
// the dialog test finds with Text_MaxE hidden.
FieldParameters FieldParameterForm::Defaults() {
    FieldParameters p{};
    p.stepUnits = kDefaultRasterUnits;
    p.carriedValue = kDefaultCarriedValue;
    p.scaleMode = 0;
    p.maxFieldVPerM = kDefaultMaximumVPerM;
    p.minFieldVPerM = 0;
    p.windowOn = 0;
    p.windowUpper = kDefaultMaximumVPerM;
    p.windowLower = 0;
    return p;
}

void FieldParameterForm::Default() {
    record_ = Defaults();
}

}  // namespace qor::em
