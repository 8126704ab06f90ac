// The rules of the net value fields (EMANPARA, EMAINFO) and of EMAFPARA.
#include "qor/em/parameter_forms.h"

#include <gtest/gtest.h>

#include "qor/kernel/kernel.h"

namespace qor::em {
namespace {

// Voltage must lie within −1000 to 1000 V and frequency within 0 to 1 GHz; k, M and G suffixes and
// a decimal comma are accepted.
TEST(NetValueForm, RangesAndTheDecimalComma) {
    struct Case {
        const char* voltage;
        const char* frequency;
        bool positiveFrequency;
        bool ok;
        double v, f;  // held afterwards, from 1 V and 1 Hz
    } cases[] = {
        {"5", "10M", false, true, 5, 1e7},
        {"1,5", "2,5k", false, true, 1.5, 2500},
        {"-1000", "1G", false, true, -1000, 1e9},
        {"1000.1", "1", false, false, 1, 1},
        {"3", "1.1G", false, false, 3, 1},
        {"3", "-1", false, false, 3, 1},
        // A net picked on the board takes 0 Hz (and then loses its parameters on Accept); the
        // table of all nets refuses it.
        {"3", "0", false, true, 3, 0},
        {"3", "0", true, false, 3, 1},
        {"inf", "nan", false, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.voltage) + " / " + c.frequency);
        NetValueForm form(c.positiveFrequency);
        // Both fields start at 1 so the rows show which value a failed entry keeps: voltage is
        // still taken when only the frequency fails.
        form.voltage = form.frequency = 1;
        EXPECT_EQ(form.Validate(c.voltage, c.frequency), c.ok);
        EXPECT_DOUBLE_EQ(form.voltage, c.v);
        EXPECT_DOUBLE_EQ(form.frequency, c.f);
    }
    NetValueForm form;
    // Defaults are 5 V and 10 MHz, written as "5V" and "10MHz".
    form.Default();
    EXPECT_EQ(form.voltage, 5);
    EXPECT_EQ(form.frequency, 1e7);
    EXPECT_EQ(form.voltageText(), "5V");
    EXPECT_EQ(form.frequencyText(), "10MHz");
}

// View unit 1 enters the raster in millimetres and 0 in inches; 1 mm is 100000 units, and 25.4 mm
// (2540000) is the upper limit.
TEST(FieldParameterForm, RasterInTheViewUnitUpToAnInch) {
    const int32_t* grid = E_SysTable(K_SYSTABLE_GRID);
    FieldParameters p = FieldParameterForm::Defaults();
    FieldParameterForm mm(p, 1, grid);
    EXPECT_EQ(mm.rasterText(), "2.540mm");
    struct Case {
        const char* text;
        bool ok;
        int32_t step;
    } cases[] = {
        {"1", true, 100000},      {"0", false, 100000},   {"25.4", true, 2540000},
        {"25.5", false, 2540000}, {"0.5mm", true, 50000}, {"-2", false, 50000},
        {"0.00001", true, 1},     {"abc", false, 1},
    };
    // A rejected entry keeps the previous step, so each row's step follows from the last accepted
    // one; "0.00001" mm gives a single unit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(mm.EnterRaster(c.text), c.ok);
        EXPECT_EQ(mm.record().stepUnits, c.step);
    }
    FieldParameterForm inch(p, 0, grid);
    EXPECT_TRUE(inch.EnterRaster("1"));
    EXPECT_EQ(inch.record().stepUnits, 2540000);
    EXPECT_FALSE(inch.EnterRaster("1.01"));
    // Every preset has a text, and in inches each contains a double-quote mark.
    for (int i = 0; i < FieldParameterForm::kPresets; ++i) {
        EXPECT_FALSE(mm.presets()[static_cast<size_t>(i)].empty());
        EXPECT_NE(inch.presets()[static_cast<size_t>(i)].find("\""), std::string::npos)
            << inch.presets()[static_cast<size_t>(i)];
    }
}

// CanAccept refuses a minimum equal to or above the maximum; entering a maximum or minimum also
// moves the window's upper or lower bound.
TEST(FieldParameterForm, LimitsDefaultsAndAccept) {
    FieldParameters p{};
    p.stepUnits = 1000;
    p.maxFieldVPerM = 3;
    p.minFieldVPerM = 3;
    FieldParameterForm form(p, 1, E_SysTable(K_SYSTABLE_GRID));
    EXPECT_FALSE(form.CanAccept()) << "minimum = maximum, also in automatic mode";
    form.EnterMaximum("1,5");
    EXPECT_DOUBLE_EQ(form.record().maxFieldVPerM, 1.5);
    EXPECT_DOUBLE_EQ(form.record().windowUpper, 1.5);
    form.EnterMinimum("2");
    EXPECT_FALSE(form.CanAccept());
    // "500m" reads as 0.5 V/m, below the 1.5 maximum, so the form can be accepted.
    form.EnterMinimum("500m");
    EXPECT_DOUBLE_EQ(form.record().windowLower, 0.5);
    EXPECT_TRUE(form.CanAccept());
    form.Default();
    const FieldParameters& d = form.record();
    // The record is packed: its doubles are compared as values, not bound by reference.
    EXPECT_EQ(d.stepUnits, 254000);
    // double{} copies the packed field into a value before comparing it.
    EXPECT_EQ(double{d.carriedValue}, 25.0);
    EXPECT_EQ(d.scaleMode, 0);
    EXPECT_EQ(double{d.maxFieldVPerM}, 1.0);
    EXPECT_EQ(double{d.minFieldVPerM}, 0.0);
    EXPECT_EQ(d.windowOn, 0);
    EXPECT_EQ(double{d.windowUpper}, 1.0);
    EXPECT_EQ(double{d.windowLower}, 0.0);
    EXPECT_EQ(form.minimumText(), "0V/m");
    EXPECT_EQ(form.maximumText(), "1V/m");
    EXPECT_TRUE(form.CanAccept());
}

}  // namespace
}  // namespace qor::em
