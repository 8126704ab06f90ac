// The parameter dialogs' working copies: scales, rounding, formats, units, clamps and defaults.
#include "qor/thermal/parameter_forms.h"

#include <gtest/gtest.h>

#include "qor/frontend/text_utils.h"

namespace qor::thermal {
namespace {

using frontend::kCentigrade;
using frontend::kFahrenheit;
using frontend::kUnitInch;
using frontend::kUnitMillimetre;
// Built from the library's own degree sign, so the expected strings match whatever bytes the forms
// write.
const std::string kDeg(frontend::kDegreeSign);

BoardParameters Board() {
    // These are the same numbers Default writes back in DefaultAndOrientation.
    return {0.16, 0.04, 0.3, 30, 1, 1.5};
}

// Bars step by 0.01 for emissivity, 0.1 mm for board thickness and 0.001 mm for copper. Exact
// halves go to the even step: 12.5 goes to 12, 15.5 to 16 and 40.5 to 40.
TEST(BoardFormTest, BarsRoundToTheirStepHalvesToEven) {
    BoardParameters r = Board();
    r.emissivity = 0.125;
    r.boardThicknessMm = 1.55;
    r.copperThicknessMm = 0.0405;
    BoardForm f(r, kUnitMillimetre);
    EXPECT_EQ(f.Position(BoardForm::Emissivity), 12);
    // The record already holds the rounded bar value, 0.12, not the 0.125 given.
    EXPECT_DOUBLE_EQ(f.record().emissivity, 0.12) << "what Accept writes back";
    EXPECT_EQ(f.Position(BoardForm::BoardThickness), 16);
    EXPECT_EQ(f.Position(BoardForm::CopperThickness), 40);
    // 5 would be position 500, but it is clamped to the bar's top of 100.
    r.emissivity = 5;  // beyond the bar
    EXPECT_EQ(BoardForm(r, kUnitMillimetre).Position(BoardForm::Emissivity), 100);
}

// Each bar is set to a position, then labelled in millimetres and in inches.
TEST(BoardFormTest, LabelsInBothUnits) {
    struct Case {
        BoardForm::Bar bar;
        int position;
        std::string mm, inch;
    };
    const Case cases[] = {
        {BoardForm::Emissivity, 30, "0.30", "0.30"},
        {BoardForm::BoardThickness, 15, "1.500mm", "0.059\""},
        {BoardForm::Conductivity, 16, "0.16 W/m", "0.049 W/ft"},
        {BoardForm::CopperFraction, 30, " 30 %", " 30 %"},
        {BoardForm::CopperThickness, 35, "0.035mm", "0.001\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mm);
        // Fresh forms for every case, so one case's position never leaks into the next.
        BoardForm mm(Board(), kUnitMillimetre), inch(Board(), kUnitInch);
        mm.SetPosition(c.bar, c.position);
        inch.SetPosition(c.bar, c.position);
        EXPECT_EQ(mm.Label(c.bar), c.mm);
        EXPECT_EQ(inch.Label(c.bar), c.inch);
    }
    EXPECT_EQ(BoardForm::Minimum(BoardForm::CopperFraction), 0);
    EXPECT_EQ(BoardForm::Maximum(BoardForm::Conductivity), 500);
    EXPECT_EQ(BoardForm::Maximum(BoardForm::CopperThickness), 1000);
}

TEST(BoardFormTest, DefaultAndOrientation) {
    BoardParameters r{1, 1, 1, 1, 0, 1};
    BoardForm f(r, kUnitMillimetre);
    EXPECT_EQ(f.orientation(), 0);
    f.Default();
    const BoardParameters& d = f.record();
    EXPECT_DOUBLE_EQ(d.emissivity, 0.3);
    EXPECT_DOUBLE_EQ(d.boardThicknessMm, 1.5);
    EXPECT_DOUBLE_EQ(d.insulatorConductivityWPerMK, 0.16);
    EXPECT_DOUBLE_EQ(d.copperFractionPercent, 30);
    EXPECT_DOUBLE_EQ(d.copperThicknessMm, 0.04);
    EXPECT_EQ(f.orientation(), 1);
}

// Typed text is read in the form's unit, clamped to 0 through 406 mm and rounded to whole
// millimetres.
TEST(CoolingFormTest, FanDistanceInBothUnitsIsClampedAndWholeMillimetres) {
    struct Case {
        int unit;
        const char* typed;
        int32_t mm;
        std::string shown;
    };
    const Case cases[] = {
        {kUnitInch, "20", 406, "15.98\""},  // 406.4 mm at most, rounded
        {kUnitInch, "1", 25, "0.98\""},
        {kUnitMillimetre, "-3", 0, "0.000mm"},
        {kUnitMillimetre, "12.6", 13, "13.000mm"},
        {kUnitMillimetre, "abc", 0, "0.000mm"},
        {kUnitMillimetre, "1000", 406, "406.000mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CoolingForm f({0, 0, 0}, c.unit);
        f.SetFanDistanceText(c.typed);
        EXPECT_EQ(f.record().fanDistanceMm, c.mm);
        EXPECT_EQ(f.FanDistanceText(false), c.shown);
    }
    // 254 mm is 10 inches. With true, the text has one decimal; with false, two.
    EXPECT_EQ(CoolingForm({0, 0, 254}, kUnitInch).FanDistanceText(true), "10.0\"");
}

TEST(CoolingFormTest, VelocityScaleUnitsAndDefault) {
    CoolingForm f({2, 3.456, 100}, kUnitMillimetre);
    // Velocity steps by 0.01 m/s. 3.456 becomes position 346, and the record becomes 3.46.
    EXPECT_EQ(f.velocityPosition(), 346);
    EXPECT_DOUBLE_EQ(f.record().airVelocityMPerS, 3.46);
    EXPECT_EQ(f.VelocityLabel(), "3.46 m/s");
    f.SetVelocityPosition(2500);
    EXPECT_EQ(f.VelocityLabel(), "25.00 m/s");
    // 3.048 m/s lies between two steps of the bar: 3.05 m/s is shown in feet.
    EXPECT_EQ(CoolingForm({0, 3.048, 0}, kUnitInch).VelocityLabel(), "10.01 ft/sec");
    f.Default();
    EXPECT_EQ(f.direction(), 0);
    EXPECT_EQ(f.record().airVelocityMPerS, 0);
    EXPECT_EQ(f.record().fanDistanceMm, 0);
}

TemperatureParameters Environment() {
    // In field order: step units, ambient, scale mode, colour upper and lower limits, window flag,
    // window upper and lower bounds in fiftieths of a degree.
    return {254000, 25, 0, 90, 25, 0, 4500, 1250};
}

TEST(EnvironmentFormTest, TemperaturesInEitherUnitWindowInFiftieths) {
    EnvironmentForm f(Environment(), kUnitMillimetre, kFahrenheit);
    // 25 °C shows as 77.0 °F. The window top of 4500 fiftieths is 90 °C, which shows as 194.0 °F.
    EXPECT_EQ(f.Text(EnvironmentForm::Ambient), "77.0 " + kDeg + "F");
    EXPECT_EQ(f.Text(EnvironmentForm::WindowMaximum), "194.0 " + kDeg + "F");
    f.SetText(EnvironmentForm::Ambient, "212");
    EXPECT_DOUBLE_EQ(f.celsius(EnvironmentForm::Ambient), 100);
    EXPECT_EQ(f.Text(EnvironmentForm::Ambient), "212.0 " + kDeg + "F");
    // 50 °F is 10 °C, stored as 500 fiftieths. The upper bound keeps its 4500.
    f.SetText(EnvironmentForm::WindowMinimum, "50");
    EXPECT_DOUBLE_EQ(f.Accepted().windowLowerFiftieths, 500);
    EXPECT_DOUBLE_EQ(f.Accepted().windowUpperFiftieths, 4500);

    EnvironmentForm c(Environment(), kUnitMillimetre, kCentigrade);
    // Celsius texts show two decimals, so 85.125 shows as 85.13.
    c.SetText(EnvironmentForm::UpperLimit, "85.125");
    EXPECT_EQ(c.Text(EnvironmentForm::UpperLimit), "85.13 " + kDeg + "C");
    c.SetText(EnvironmentForm::LowerLimit, "x");
    EXPECT_EQ(c.celsius(EnvironmentForm::LowerLimit), 0) << "not a number reads 0";
}

TEST(EnvironmentFormTest, RasterAcceptsOneUnitToOneInch) {
    EnvironmentForm f(Environment(), kUnitMillimetre, kCentigrade);
    // A step of 254000 units shows as 2.540 mm, which is 100000 units per millimetre.
    EXPECT_EQ(f.RasterText(), "2.540mm");
    EXPECT_TRUE(f.SetRasterText("0.5"));
    EXPECT_EQ(f.stepUnits(), 50000);
    // 30 mm exceeds the one-inch limit of 25.4 mm, and 0 is below one unit. Both are refused and
    // return false.
    EXPECT_FALSE(f.SetRasterText("30")) << "more than an inch";
    EXPECT_FALSE(f.SetRasterText("0"));
    EXPECT_EQ(f.stepUnits(), 50000) << "a refused value keeps the step";
    // Exactly one inch is still accepted.
    EXPECT_TRUE(f.SetRasterText("25.4"));
    EnvironmentForm inch(Environment(), kUnitInch, kCentigrade);
    EXPECT_TRUE(inch.SetRasterText("0.05"));
    // 0.05 inch is 1.27 mm, or 127000 units.
    EXPECT_EQ(inch.stepUnits(), 127000);
    const int32_t grid[16] = {1, 254000, 127000, 0, 0, 0, 0, 0, 100000, 50000};
    // Only the entries 100000 and 50000 appear among the choices, converted at 100000 units per
    // millimetre.
    EXPECT_EQ(EnvironmentForm::RasterChoices(grid, kUnitMillimetre),
              (std::vector<std::string>{"1.000mm", "0.500mm"}));
}

TEST(EnvironmentFormTest, DefaultWhateverTheUnit) {
    TemperatureParameters r{50000, 40, 1, 120, 30, 1, 6000, 2000};
    EnvironmentForm f(r, kUnitMillimetre, kFahrenheit);
    EXPECT_TRUE(f.manualScale());
    EXPECT_TRUE(f.windowOn());
    // Default resets every field whatever the display unit. That includes the step shown in
    // millimetres.
    f.Default();
    const TemperatureParameters a = f.Accepted();
    EXPECT_EQ(a.stepUnits, 254000);
    EXPECT_DOUBLE_EQ(a.ambientC, 25);
    EXPECT_EQ(a.scaleMode, 0);
    EXPECT_DOUBLE_EQ(a.colourUpperC, 90);
    EXPECT_DOUBLE_EQ(a.colourLowerC, 25);
    EXPECT_EQ(a.windowOn, 0);
    EXPECT_DOUBLE_EQ(a.windowUpperFiftieths, 4500);
    EXPECT_DOUBLE_EQ(a.windowLowerFiftieths, 1250);
    EXPECT_EQ(f.RasterText(), "2.540mm");
}

ComponentParameters Component() {
    ComponentParameters c{};
    c.packageType = 39;
    c.minPowerW = 0.1;
    c.maxPowerW = 0.5;
    c.junctionCaseCPerW = 20;
    c.caseAirCPerW = 60;
    c.dutyCyclePercent = 100;
    return c;
}

TEST(ComponentFormTest, EntriesAreClampedAndConverted) {
    struct Case {
        ComponentForm::Entry entry;
        int lengthUnit, temperatureUnit;
        const char* typed;
        std::string shown;
    };
    const Case cases[] = {
        {ComponentForm::MaxPower, kUnitMillimetre, kCentigrade, "0.05", "0.1 W"},  // below min
        {ComponentForm::MaxPower, kUnitMillimetre, kCentigrade, "900", "500.0 W"},
        {ComponentForm::MinPower, kUnitMillimetre, kCentigrade, "2", "0.5 W"},  // above max
        {ComponentForm::MinPower, kUnitMillimetre, kCentigrade, "-1", "0.0 W"},
        {ComponentForm::MinPower, kUnitMillimetre, kCentigrade, "0.1234567", "0.123457 W"},
        {ComponentForm::JunctionCase, kUnitMillimetre, kCentigrade, "-4", "0.0 " + kDeg + "C/W"},
        {ComponentForm::JunctionCase, kUnitMillimetre, kCentigrade, "5000",
         "1000.0 " + kDeg + "C/W"},
        {ComponentForm::CaseAir, kUnitMillimetre, kFahrenheit, "90", "90.0 " + kDeg + "F/W"},
        {ComponentForm::Duty, kUnitMillimetre, kCentigrade, "49.6", "50 %"},
        {ComponentForm::Duty, kUnitMillimetre, kCentigrade, "140", "100 %"},
        {ComponentForm::Fan, kUnitMillimetre, kCentigrade, "300", "250.00 m/s"},
        {ComponentForm::Fan, kUnitInch, kCentigrade, "10", "10.00 ft/sec"},
        {ComponentForm::Heatsink, kUnitMillimetre, kCentigrade, "-5", "5.0 " + kDeg + "C/W"},
        {ComponentForm::Interface, kUnitMillimetre, kCentigrade, "2000", "1000.0 " + kDeg + "C/W"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ComponentForm f(Component(), c.lengthUnit, c.temperatureUnit);
        f.SetText(c.entry, c.typed);
        EXPECT_EQ(f.Text(c.entry), c.shown);
    }
    ComponentForm f(Component(), kUnitMillimetre, kFahrenheit);
    f.SetText(ComponentForm::CaseAir, "90");
    // Thermal resistances convert as a temperature difference, so 90 °F/W × 5 / 9 = 50 °C/W.
    EXPECT_DOUBLE_EQ(f.record().caseAirCPerW, 50);
    f.SetText(ComponentForm::Heatsink, "9");
    f.SetText(ComponentForm::Heatsink, "  ");
    // 9 °F/W was stored as 5 °C/W. The blank text that follows leaves that value unchanged.
    EXPECT_DOUBLE_EQ(f.record().heatsinkCPerW, 5) << "an empty box leaves the value";
    ComponentForm g(Component(), kUnitInch, kCentigrade);
    g.SetText(ComponentForm::Fan, "10");
    // 10 ft/sec × 0.3048 gives 3.048 m/s.
    EXPECT_DOUBLE_EQ(g.record().fanSpeed, 3.048);
}

// Component() has no fan speed, heatsink or interface value. Each aid switched on without its
// value makes Check return a nonzero code, until that value is typed.
TEST(ComponentFormTest, CoolingAidsAndChecks) {
    ComponentForm f(Component(), kUnitMillimetre, kCentigrade);
    EXPECT_EQ(f.Check(), 0);
    f.SetInterface(true);
    // The interface can only be switched on while the heatsink is on.
    EXPECT_FALSE(f.interfaceOn()) << "only with a heatsink";
    f.SetFan(true);
    EXPECT_EQ(f.Check(), 4001);
    f.SetText(ComponentForm::Fan, "2");
    f.SetHeatsink(true);
    EXPECT_EQ(f.Check(), 4002);
    f.SetText(ComponentForm::Heatsink, "3");
    f.SetInterface(true);
    EXPECT_TRUE(f.interfaceOn());
    EXPECT_EQ(f.Check(), 4003);
    f.SetText(ComponentForm::Interface, "1");
    EXPECT_EQ(f.Check(), 0);
    f.SetHeatsink(false);
    EXPECT_FALSE(f.interfaceOn()) << "the heatsink takes the interface material with it";
    EXPECT_EQ(f.Accepted().interfaceOn, 0);
}

TEST(ComponentFormTest, PackagesAndDefaults) {
    ComponentParameters older = Component();
    older.packageType = 3;
    ComponentForm f(older, kUnitMillimetre, kCentigrade);
    // Stored type 3 maps to list index 20 and is written back as 30. Index 44 writes 54, ten above
    // the index.
    EXPECT_EQ(f.packageIndex(), 20);
    EXPECT_EQ(f.Accepted().packageType, 30) << "written back in the present form";
    f.SetPackageIndex(44);
    EXPECT_EQ(f.Accepted().packageType, 54);

    f.SetFan(true);
    // With no device, Default keeps the package and the aid switches' effect is reset. Fan goes
    // off, powers become 0.01 and 0.02 W, resistances 30 and 70 °C/W, and duty 50 %.
    f.Default(std::nullopt);
    EXPECT_EQ(f.Accepted().packageType, 54);
    EXPECT_EQ(f.Text(ComponentForm::MinPower), "0.01 W");
    EXPECT_EQ(f.Text(ComponentForm::MaxPower), "0.02 W");
    EXPECT_EQ(f.Text(ComponentForm::JunctionCase), "30.0 " + kDeg + "C/W");
    EXPECT_EQ(f.Text(ComponentForm::CaseAir), "70.0 " + kDeg + "C/W");
    EXPECT_EQ(f.record().dutyCyclePercent, 50);
    EXPECT_FALSE(f.fanOn());

    DeviceRecord d{};
    d.packageType = 2;
    d.minPowerW = 0.5;
    d.maxPowerW = 1.5;
    d.junctionCaseCPerW = 4;
    d.caseAirCPerW = 50;
    // With a device record, Default copies its powers and resistances. Its package type 2 becomes
    // 36.
    f.Default(d);
    EXPECT_EQ(f.Accepted().packageType, 36);
    EXPECT_DOUBLE_EQ(f.record().maxPowerW, 1.5);
    EXPECT_DOUBLE_EQ(f.record().caseAirCPerW, 50);
}

}  // namespace
}  // namespace qor::thermal
