// Field values as the EM window shows them: unit choice, value texts and the legend.
#include "qor/em/field_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "qor/kernel/kernel.h"

namespace qor::em {
namespace {

TEST(FieldDisplay, MilliVoltOnlyAboveFiveHundredMicroVolt) {
    EXPECT_EQ(ChooseDisplayUnit(500), kMicroVolt);
    EXPECT_EQ(ChooseDisplayUnit(500.0001), kMilliVolt);
    EXPECT_EQ(ChooseDisplayUnit(0), kMicroVolt);
    EXPECT_EQ(ChooseDisplayUnit(1e6), kMilliVolt);
}

TEST(FieldDisplay, ValueTexts) {
    struct Case {
        double microVolt;
        int unit;
        const char* text;
    } cases[] = {
        {12.5, kMicroVolt, "12.5uV/m"},
        {12, kMicroVolt, "12.0uV/m"},
        {1234.5678, kMicroVolt, "1234.5678uV/m"},
        {1234.5678, kMilliVolt, "1.234568mV/m"},
        {0.1234567, kMicroVolt, "0.123457uV/m"},
        {-3, kMicroVolt, "-3.0uV/m"},
        // Values that "0.0#####" would show as 0 are written in the general form.
        {0, kMicroVolt, " 0uV/m"},
        {1e-9, kMicroVolt, " 1E-09uV/m"},
        {2e-7, kMilliVolt, " 2E-10mV/m"},
        {-4e-8, kMicroVolt, "-4E-08uV/m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatFieldValue(c.microVolt, c.unit), c.text);
    }
    EXPECT_EQ(FormatFieldValue(std::numeric_limits<double>::quiet_NaN(), kMicroVolt), "");
    EXPECT_EQ(FormatFieldValue(std::numeric_limits<double>::infinity(), kMilliVolt), "");
}

TEST(FieldDisplay, LegendStepsFromMinimumToMaximum) {
    std::array<int32_t, kLegendCells> colours{};
    for (int k = 0; k < kLegendCells; ++k)
        colours[static_cast<size_t>(k)] = k * 0x0F0F0F;  // no grey cell among them
    const auto cells = FieldLegend(100, 1600, kMicroVolt, colours);
    EXPECT_EQ(cells[0].caption, "100.0uV/m");
    EXPECT_EQ(cells[1].caption, "200.0uV/m");
    EXPECT_EQ(cells[15].caption, "1600.0uV/m");
    for (int k = 0; k < kLegendCells; ++k)
        EXPECT_EQ(cells[static_cast<size_t>(k)].textRgb,
                  0xFFFFFF - colours[static_cast<size_t>(k)]);
    const auto milli = FieldLegend(100, 1600, kMilliVolt, colours);
    EXPECT_EQ(milli[15].caption, "1.6mV/m");
}

TEST(FieldDisplay, LegendOfAFlatFieldHasSixteenEqualCaptions) {
    const auto cells = FieldLegend(42, 42, kMicroVolt, {});
    for (const auto& c : cells) EXPECT_EQ(c.caption, "42.0uV/m");
}

TEST(FieldDisplay, GreyCellsGetWhiteText) {
    EXPECT_EQ(LegendTextRgb(0x808080), 0xFFFFFF);
    EXPECT_EQ(LegendTextRgb(0x7F7F7F), 0x808080);
    EXPECT_EQ(LegendTextRgb(0x0000FF), 0xFFFF00);
    EXPECT_EQ(LegendTextRgb(0), 0xFFFFFF);
}

}  // namespace
}  // namespace qor::em

namespace qor::em {
namespace {

TEST(FieldDisplay, LegendColoursGoToTheEngineAsTheNearestPaletteColours) {
    EXPECT_EQ(NearestPaletteColour(0), 0);
    EXPECT_EQ(NearestPaletteColour(0xFFFFFF), 15);
    for (int32_t i = 0; i < 256; ++i) {
        const int32_t rgb = G_PaletteRgb(i);  // 0xRRGGBB
        const int32_t windows = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
        EXPECT_EQ(G_PaletteRgb(NearestPaletteColour(windows)), rgb) << i;
    }
}

}  // namespace
}  // namespace qor::em
