// The working copies behind the thermal parameter dialogs, without widgets: each form holds a
// record of the engine, converts between it and the texts and bar positions the dialog shows in
// the window's length unit (0 inch, 1 mm) and temperature unit (1 Centigrade, 0 Fahrenheit), and
// gives the record back for "Accept".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qorthm32.h"

namespace qor::thermal {

// ---- Board parameters (BParamFRM)
// ------------------------------------------------------------------

class BoardForm {
  public:
    enum Bar { Emissivity, BoardThickness, Conductivity, CopperFraction, CopperThickness };
    static constexpr int kBars = 5;
    static constexpr int kLargeStep = 10;
    static constexpr const char* kBarNames[kBars] = {
        "HS_Emissivity", "HS_BThickness", "HS_Conductivity", "HS_Fraction", "HS_CThickness"};
    static constexpr const char* kLabelNames[kBars] = {
        "Pan_Emissivity", "Pan_BThickness", "Pan_Conductivity", "Pan_Fraction", "Pan_CThickness"};

    // The record as the engine holds it; every value is rounded to its bar's step at once.
    BoardForm(const BoardParameters& record, int lengthUnit);

    static int Minimum(Bar bar);
    static int Maximum(Bar bar);
    int Position(Bar bar) const;
    // A bar moved: its value goes into the record.
    void SetPosition(Bar bar, int position);
    std::string Label(Bar bar) const;
    int orientation() const { return static_cast<int>(record_.orientation); }
    void SetOrientation(int option) { record_.orientation = option == 0 ? 0 : 1; }
    void Default();
    const BoardParameters& record() const { return record_; }

  private:
    double& field(Bar bar);
    double field(Bar bar) const;

    BoardParameters record_;
    int lengthUnit_;
};

// ---- Cooling parameters (CoolFRM)
// ------------------------------------------------------------------

class CoolingForm {
  public:
    static constexpr int kVelocityMaximum = 2500;  // 25 m/s in hundredths
    static constexpr int kLargeStep = 10;
    static constexpr int kDirections = 5;

    CoolingForm(const CoolingParameters& record, int lengthUnit);

    int velocityPosition() const;
    void SetVelocityPosition(int position);
    std::string VelocityLabel() const;
    int direction() const { return record_.direction; }
    void SetDirection(int direction);
    // A typed fan distance in the length unit: clamped to 0 ... 406.4 mm, kept in whole mm.
    void SetFanDistanceText(std::string_view text);
    // The fan distance in the length unit with its symbol; opening: as the dialog first shows it.
    std::string FanDistanceText(bool opening) const;
    void Default();
    const CoolingParameters& record() const { return record_; }

  private:
    CoolingParameters record_;
    int lengthUnit_;
};

// ---- Environmental parameters (TempFRM)
// ------------------------------------------------------------

class EnvironmentForm {
  public:
    enum Temperature { Ambient, UpperLimit, LowerLimit, WindowMaximum, WindowMinimum };
    static constexpr int kTemperatures = 5;
    static constexpr const char* kBoxNames[kTemperatures] = {
        "Text_TAmbient", "Text_UpperLimit", "Text_LowerLimit", "Text_MaxTemp", "Text_MinTemp"};
    static constexpr int32_t kDefaultStepUnits = 254000;  // 0.1 inch

    // The engine's record (window bounds in fiftieths); the form keeps degrees Celsius.
    EnvironmentForm(const TemperatureParameters& record, int lengthUnit, int temperatureUnit);

    std::string Text(Temperature which) const;
    // A typed temperature in the temperature unit.
    void SetText(Temperature which, std::string_view text);
    double celsius(Temperature which) const;

    // The raster choices: the kernel's grid table entries for the length unit, as texts.
    static std::vector<std::string> RasterChoices(const int32_t* gridTable, int lengthUnit);
    // A typed or chosen raster step; false (keeping the step) unless 1 ... 2540000 units.
    bool SetRasterText(std::string_view text);
    std::string RasterText() const;
    int32_t stepUnits() const { return record_.stepUnits; }

    bool manualScale() const { return record_.scaleMode == 1; }
    void SetScaleMode(int mode) { record_.scaleMode = mode == 1 ? 1 : 0; }
    bool windowOn() const { return record_.windowOn == 1; }
    void SetWindowMode(int mode) { record_.windowOn = mode == 1 ? 1 : 0; }

    void Default();
    // The record for the engine (window bounds back in fiftieths).
    TemperatureParameters Accepted() const;

  private:
    double& field(Temperature which);
    double field(Temperature which) const;

    TemperatureParameters record_;  // window bounds in degrees here
    int lengthUnit_;
    int temperatureUnit_;
};

// ---- Component parameters (CParamFRM)
// --------------------------------------------------------------

class ComponentForm {
  public:
    enum Entry { MinPower, MaxPower, JunctionCase, CaseAir, Duty, Fan, Heatsink, Interface };
    static constexpr int kEntries = 8;
    static constexpr const char* kBoxNames[kEntries] = {
        "Text_MinPower",  "Text_MaxPower", "Text_JC",     "Text_CA",
        "Text_PowerDuty", "txtFan",        "txtHeatsink", "txtInfacemat"};
    static constexpr double kMaxPowerW = 500;
    static constexpr double kMaxResistance = 1000;
    static constexpr double kMaxFanSpeed = 250;

    ComponentForm(const ComponentParameters& record, int lengthUnit, int temperatureUnit);

    std::string Text(Entry which) const;
    // A typed value: converted to the record's unit and clamped; an empty fan, heatsink or
    // interface box leaves its value unchanged.
    void SetText(Entry which, std::string_view text);

    // The package list position (code - 10) and a new choice.
    int packageIndex() const;
    void SetPackageIndex(int index);

    bool fanOn() const { return record_.fanOn != 0; }
    bool heatsinkOn() const { return record_.heatsinkOn != 0; }
    // The interface material shows on only while the heatsink is on too.
    bool interfaceOn() const { return record_.interfaceOn != 0 && record_.heatsinkOn != 0; }
    void SetFan(bool on) { record_.fanOn = on ? 1 : 0; }
    // Switching the heatsink off switches the interface material off.
    void SetHeatsink(bool on);
    // Only while the heatsink is on.
    void SetInterface(bool on);

    // "Default": the library's record of the device, or the fixed defaults without one.
    void Default(const std::optional<DeviceRecord>& device);
    // The code of the first check that fails (4001 fan, 4002 heatsink, 4003 interface), or 0.
    int Check() const;
    // The record for the engine, with the package code in its present form.
    ComponentParameters Accepted() const;
    const ComponentParameters& record() const { return record_; }

  private:
    ComponentParameters record_;
    int lengthUnit_;
    int temperatureUnit_;
};

}  // namespace qor::thermal
