// The rules of the EM window's parameter dialogs, apart from their widgets: the voltage and
// frequency fields of one net (EMANPARA, EMAINFO) and the field calculation parameters (EMAFPARA).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "qorema32.h"

namespace qor::em {

// A typed value: the first comma taken as the decimal point, then the engineering reader.
double ParseTypedValue(std::string_view text);

// The voltage and frequency of a net being edited.
struct NetValueForm {
    static constexpr double kVoltageLimitV = 1000;
    static constexpr double kFrequencyLimitHz = 1e9;

    // frequencyMustBePositive: EMAINFO refuses 0 Hz; EMANPARA takes it (and Accept then removes
    // the net's parameters).
    explicit NetValueForm(bool frequencyMustBePositive = false)
        : positiveFrequency(frequencyMustBePositive) {}

    // Reads both texts: a value in range is taken, another keeps the held one. False when either
    // was refused (the caller beeps). The held values are then shown again (voltageText(), ...).
    bool Validate(std::string_view voltageText, std::string_view frequencyText);
    // "5" and "10M", validated.
    void Default();
    std::string voltageText() const;
    std::string frequencyText() const;

    bool positiveFrequency;
    double voltage = 0, frequency = 0;
};

// EMAFPARA: a copy of the engine's record edited in the current length unit.
class FieldParameterForm {
  public:
    static constexpr int32_t kRasterLimitUnits = 2540000;  // 25.4 mm
    static constexpr int kPresets = 6;

    // unit: the view's length unit (0 inch, 1 millimetre); gridTable: the kernel's grid step table.
    FieldParameterForm(const FieldParameters& record, int unit, const int32_t* gridTable);

    const FieldParameters& record() const { return record_; }
    // The six raster presets of the unit, as texts.
    const std::array<std::string, kPresets>& presets() const { return presets_; }
    std::string rasterText() const;
    // A raster typed or chosen: its leading number in the unit; 1 ... 25.4 mm is taken. False when
    // refused (the caller beeps; the held raster stays).
    bool EnterRaster(std::string_view text);
    void SetScaleMode(int mode) { record_.scaleMode = mode; }
    bool manual() const { return record_.scaleMode != 0; }
    // The limits typed (no range check); each also sets its window bound.
    void EnterMaximum(std::string_view text);
    void EnterMinimum(std::string_view text);
    std::string maximumText() const;
    std::string minimumText() const;
    // Every field to its default.
    void Default();
    // False while the minimum is not below the maximum (the caller beeps and stays open).
    bool CanAccept() const { return record_.minFieldVPerM < record_.maxFieldVPerM; }

    static FieldParameters Defaults();

  private:
    FieldParameters record_;
    int unit_;
    std::array<std::string, kPresets> presets_;
};

}  // namespace qor::em
