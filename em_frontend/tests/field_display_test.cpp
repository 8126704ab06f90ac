// Field values as the EM window shows them: unit choice, value texts and the legend.
#include "qor/em/field_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "qor/kernel/kernel.h"

namespace qor::em {
namespace {

// ChooseDisplayUnit picks millivolts only strictly above 500 µV, so exactly 500 and zero stay in
// microvolts while 500.0001 and 1e6 switch.
TEST(FieldDisplay, MilliVoltOnlyAboveFiveHundredMicroVolt) {
    EXPECT_EQ(ChooseDisplayUnit(500), kMicroVolt);
    EXPECT_EQ(ChooseDisplayUnit(500.0001), kMilliVolt);
    EXPECT_EQ(ChooseDisplayUnit(0), kMicroVolt);
    EXPECT_EQ(ChooseDisplayUnit(1e6), kMilliVolt);
}

// FormatFieldValue takes microvolts and converts to the unit it is given, showing one to six
// decimals: 12 gives "12.0", and 1234.5678 µV in millivolts is 1.2345678, rounded to "1.234568".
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
    // Each case is labelled by its expected text, so a failure names the row that broke.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatFieldValue(c.microVolt, c.unit), c.text);
    }
    // Neither NaN nor infinity has a text, in either unit.
    EXPECT_EQ(FormatFieldValue(std::numeric_limits<double>::quiet_NaN(), kMicroVolt), "");
    EXPECT_EQ(FormatFieldValue(std::numeric_limits<double>::infinity(), kMilliVolt), "");
}

// Sixteen captions step evenly from minimum to maximum: (1600 − 100) / 15 = 100, so cell k reads
// 100 + 100·k µV.
TEST(FieldDisplay, LegendStepsFromMinimumToMaximum) {
    std::array<int32_t, kLegendCells> colours{};
    for (int k = 0; k < kLegendCells; ++k)
        colours[static_cast<size_t>(k)] = k * 0x0F0F0F;  // no grey cell among them
    // The unit argument sets the caption unit here, not ChooseDisplayUnit.
    const auto cells = FieldLegend(100, 1600, kMicroVolt, colours);
    EXPECT_EQ(cells[0].caption, "100.0uV/m");
    EXPECT_EQ(cells[1].caption, "200.0uV/m");
    EXPECT_EQ(cells[15].caption, "1600.0uV/m");
    // Each caption's text colour is the complement of its cell colour, 0xFFFFFF minus the colour.
    for (int k = 0; k < kLegendCells; ++k)
        EXPECT_EQ(cells[static_cast<size_t>(k)].textRgb,
                  0xFFFFFF - colours[static_cast<size_t>(k)]);
    // The same bounds in millivolts: 1600 µV becomes 1.6, shown with no trailing zeros.
    const auto milli = FieldLegend(100, 1600, kMilliVolt, colours);
    EXPECT_EQ(milli[15].caption, "1.6mV/m");
}

// With minimum equal to maximum the step is zero, so every caption repeats the value; an empty
// colour array is enough for captions.
TEST(FieldDisplay, LegendOfAFlatFieldHasSixteenEqualCaptions) {
    const auto cells = FieldLegend(42, 42, kMicroVolt, {});
    for (const auto& c : cells) EXPECT_EQ(c.caption, "42.0uV/m");
}

// The complement of mid-grey 0x808080 would be 0x7F7F7F, nearly the same shade, so that one colour
// gets white text; its neighbour 0x7F7F7F still gets its complement.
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

// NearestPaletteColour takes a colour in Windows order 0x00BBGGRR and returns a palette index; 0
// maps to index 0 and white to 15.
TEST(FieldDisplay, LegendColoursGoToTheEngineAsTheNearestPaletteColours) {
    EXPECT_EQ(NearestPaletteColour(0), 0);
    EXPECT_EQ(NearestPaletteColour(0xFFFFFF), 15);
    for (int32_t i = 0; i < 256; ++i) {
        const int32_t rgb = G_PaletteRgb(i);  // 0xRRGGBB
        // Red and blue swap places: 0x123456 becomes 0x563412.
        const int32_t windows = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
        // The check compares colours, not indices, so a palette that repeats a colour still
        // passes.
        EXPECT_EQ(G_PaletteRgb(NearestPaletteColour(windows)), rgb) << i;
    }
}

}  // namespace
}  // namespace qor::em

#include "qor/em/field_labels.h"

namespace qor::em {
namespace {

// The marker sits on the probe and turns toward the text, and the leader runs from one character
// width outside the text to one character width short of the probe, at half the character height.
TEST(FieldLabels, PartsFaceTheProbePoint) {
    struct Case {
        const char* side;
        int32_t textX;
        int32_t markerAngle;
        int32_t leaderX, leaderEndX;
    } cases[] = {
        // probe (1000, 500); text 400 wide at y 800; characters 40 x 100.
        {"text right of the probe", 2000, 0, 2000 - 40, 1000 + 40},
        {"text left of the probe", 200, 180000, 200 + 400 + 40, 1000 - 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        // Probe (1000, 500), text at y 800 and 400 wide, characters 40 × 100, link 7.
        const LabelParts p = FieldLabelParts(1000, 500, c.textX, 800, 400, 40, 100, 7);
        EXPECT_EQ(p.marker.text, std::string(1, kMarkerChar));
        EXPECT_EQ(p.marker.x, 1000);
        EXPECT_EQ(p.marker.y, 500);
        EXPECT_EQ(p.marker.angle, c.markerAngle);
        EXPECT_EQ(p.leader.kind, 1);
        EXPECT_EQ(p.leader.attributes, 2);
        EXPECT_EQ(p.leader.x, c.leaderX);
        EXPECT_EQ(p.leader.y, 800 + 50);
        EXPECT_EQ(p.leader.x + p.leader.dx, c.leaderEndX);
        EXPECT_EQ(p.leader.y + p.leader.dy, 500);
        EXPECT_EQ(p.box.kind, 3);
        EXPECT_EQ(p.box.x, c.textX - 40);
        EXPECT_EQ(p.box.y, 800 - 50);
        EXPECT_EQ(p.box.dx, 400 + 80);
        EXPECT_EQ(p.box.dy, 200);
        // All three parts must carry the same link and the EM label mask.
        for (const auto* item : {&p.marker, &p.leader, &p.box}) {
            EXPECT_EQ(item->link, 7);
            EXPECT_EQ(item->mask, K_MASK_EM_LABEL);
        }
    }
}

}  // namespace
}  // namespace qor::em
