/*
 * Tests the shared dialog models. It covers the layer grid's cell texts for each analyzer, how a
 * press and a release toggle a range of layer rows, and how Accept and Cancel move the mask to and
 * from the kernel. It also covers the colour dialog's cells and clicks, the isotherm density bar
 * in both temperature units, the isoline label value, the input box's prompt and answers, and
 * where the input box and the info window are placed on the screen. Tests that set a message
 * catalog clear it again at their end, so later tests see the built-in texts.
 */
#include "qor/frontend/shared_dialogs.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "qor/frontend/text_utils.h"
#include "qor/kernel/kernel.h"

namespace qor::frontend {
namespace {

using testing::ScratchDir;
using testing::UseCatalog;

// Names every layer "L<n>" so that cell texts are predictable, then applies the mask, where bit n
// enables layer n; 0b101 enables layers 0 and 2 only.
LayerTable NamedTable(uint32_t mask) {
    LayerTable table;
    for (int n = 0; n < LayerTable::kLayers; ++n) table[n].name = "L" + std::to_string(n);
    table.SetEnabledMask(mask);
    return table;
}

// Row 0 is the header and row r shows layer r - 1, so 32 layers fill rows 1 to 32. The thermal
// grid's texts are fixed English, while the Em grid takes its texts from the catalog.
TEST(ActiveLayersGrid, CellsShowNumberNameAndYesNo) {
    ScratchDir dir;
    UseCatalog(dir, "991435=Name\n99649=Aktiv\n991426=Ja\n99938=Nein\n");
    // With mask 0b101, row 1 (layer 0) reads Yes, row 2 (layer 1) No and row 3 (layer 2) Yes,
    // shown as "Ja" in the Em grid.
    LayerTable table = NamedTable(0b101);
    ActiveLayersGrid thermal(table, Analyzer::Thermal);
    EXPECT_EQ(thermal.Cell(0, 0), "#");
    EXPECT_EQ(thermal.Cell(0, 1), "Label");
    EXPECT_EQ(thermal.Cell(0, 2), "Enabled");
    // The column text is the header word padded by one blank on each side.
    EXPECT_EQ(thermal.EnabledColumnText(), " Enabled ");
    EXPECT_EQ(thermal.Cell(1, 0), "0");
    EXPECT_EQ(thermal.Cell(1, 1), "L0");
    EXPECT_EQ(thermal.Cell(1, 2), "Yes");
    // The trailing blank of "No " stays, as it does in YesNoText.
    EXPECT_EQ(thermal.Cell(2, 2), "No ");
    EXPECT_EQ(thermal.Cell(32, 0), "31");
    EXPECT_EQ(thermal.Cell(33, 0), "") << "past the last layer";
    ActiveLayersGrid em(table, Analyzer::Em);
    EXPECT_EQ(em.Cell(0, 1), "Name");
    EXPECT_EQ(em.Cell(0, 2), "Aktiv");
    EXPECT_EQ(em.EnabledColumnText(), " Aktiv ");
    EXPECT_EQ(em.Cell(3, 2), "Ja");
    EXPECT_EQ(em.Cell(2, 2), "Nein ");
    // Empties the catalog so that no later test sees these translations.
    UseCatalog(dir, "");
}

// Release toggles every layer row between the pressed row and the released row, in either order,
// and returns the toggled row numbers. Row r toggles bit r - 1, so toggled {3} gives mask 1u << 2.
// The range is clamped to rows 1 to 32.
TEST(ActiveLayersGrid, PressAndReleaseToggleARangeOfLayerRows) {
    const struct {
        const char* what;
        int press, release;
        std::vector<int> toggled;
        uint32_t mask;  // from all layers off
    } cases[] = {
        {"a single click toggles its layer only", 3, 3, {3}, 1u << 2},
        {"a drag down toggles every row passed", 2, 4, {2, 3, 4}, 0b1110},
        {"a drag up does the same", 4, 2, {2, 3, 4}, 0b1110},
        {"the header row toggles nothing", 0, 0, {}, 0},
        {"a drag from the header starts at row 1", 0, 2, {1, 2}, 0b11},
        {"the last row", 32, 32, {32}, 1u << 31},
        {"past the grid stops at the last row", 31, 40, {31, 32}, 3u << 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh table for each case keeps the masks from adding up across cases.
        LayerTable table = NamedTable(0);
        ActiveLayersGrid grid(table, Analyzer::Thermal);
        grid.Press(c.press);
        EXPECT_EQ(grid.Release(c.release), c.toggled);
        EXPECT_EQ(table.EnabledMask(), c.mask);
    }
    // Layer 0 starts enabled. The second Release shows that a press is used up by its release.
    LayerTable table = NamedTable(0b1);
    ActiveLayersGrid grid(table, Analyzer::Thermal);
    grid.Press(1);
    grid.Release(1);
    EXPECT_EQ(table.EnabledMask(), 0u) << "toggling turns an enabled layer off";
    EXPECT_TRUE(grid.Release(1).empty()) << "a release without a press toggles nothing";
}

// Runs against the demo design loaded in the kernel.
class KernelLayersTest : public testing::DemoDesignTest {};

// Accept writes the table's mask into the kernel, and Cancel reads the kernel's mask back, which
// drops any edits made since then.
TEST_F(KernelLayersTest, AcceptWritesTheMaskAndCancelReadsItBack) {
    // 0x13 sets bits 0, 1 and 4, enabling layers 0, 1 and 4.
    SetKernelLayerMask(0x0000'0013);
    LayerTable table;
    table.ReadFromKernel();
    ActiveLayersGrid grid(table, Analyzer::Thermal);
    EXPECT_EQ(grid.Cell(1, 1), "Board");
    EXPECT_EQ(grid.Cell(1, 2), "Yes");
    grid.Press(18);  // layer 17, in the second word
    grid.Release(18);
    grid.Accept();
    EXPECT_FALSE(grid.cancelled());
    // 0x13 | 1 << 17 = 0x0002'0013.
    EXPECT_EQ(KernelLayerMask(), 0x0002'0013u);
    // 2 is the mask's upper 16 bits, the word that holds layer 17.
    EXPECT_EQ(E_SysTable(11)[1], 2);

    // Rows 1 and 2 toggle layers 0 and 1 off, so 0x0002'0013 becomes 0x0002'0010.
    grid.Press(1);
    grid.Release(2);
    EXPECT_EQ(table.EnabledMask(), 0x0002'0010u);
    grid.Cancel();
    EXPECT_TRUE(grid.cancelled());
    EXPECT_EQ(table.EnabledMask(), 0x0002'0013u) << "the kernel's mask is read back";
    // Cancel only reads; the kernel still holds the mask that was accepted.
    EXPECT_EQ(KernelLayerMask(), 0x0002'0013u);
}

// Both columns list their colours in reverse order. Scale cell c shows table[15 - c], and palette
// cell c shows StandardPalette()[15 - c]; for example, cell 6 shows entry 9. A palette click
// selects a cell, a scale click writes the selected cell's colour into the table, and Accepted
// returns the edited table.
TEST(ColoursDialogModel, LoadClickAndAccept) {
    ColourTable table{};
    // A distinct grey for each entry makes the reversed order visible.
    for (size_t i = 0; i < 16; ++i) table[i] = static_cast<int32_t>(0x010101 * i);
    ColoursDialogModel model(table);
    EXPECT_EQ(model.ScaleCell(0), table[15]) << "Max at the top";
    EXPECT_EQ(model.ScaleCell(15), table[0]);
    EXPECT_EQ(model.PaletteCell(0), 0xFFFFFF);
    EXPECT_EQ(model.PaletteCell(6), 0xFF0000) << "palette entry 9 (0xBBGGRR: blue)";
    EXPECT_EQ(model.PaletteCell(15), 0x000000);
    EXPECT_EQ(model.selected(), 0);
    EXPECT_EQ(model.Accepted(), table) << "accepting without a click keeps the table";

    // Scale cell 2 is table entry 13, which receives white from the initially selected palette
    // cell 0.
    model.ClickScale(2);  // palette cell 0 (white) is selected
    model.ClickPalette(3);
    // Scale cell 15 is entry 0, which receives palette cell 3, that is StandardPalette()[12].
    model.ClickScale(15);
    model.ClickPalette(16);  // no such cell: the selection stays
    // Clicks outside 0 to 15 change nothing, so the selection stays 3.
    model.ClickScale(-1);
    EXPECT_EQ(model.selected(), 3);
    ColourTable expected = table;
    expected[13] = 0xFFFFFF;
    expected[0] = StandardPalette()[12];
    EXPECT_EQ(model.Accepted(), expected);
}

// Positions run from 1 to 1000, in tenths of a degree Celsius for the label. A step is five times
// the position, or 50 per degree: position 10, labelled 1.0 degC, gives 50. PositionFromStep
// clamps its result to the bar.
TEST(IsothermDensity, CentigradeBar) {
    const IsothermDensity d(kCentigrade);
    EXPECT_EQ(d.minimum(), 1);
    EXPECT_EQ(d.maximum(), 1000);
    EXPECT_EQ(d.defaultPosition(), 10);
    EXPECT_EQ(d.StepFromPosition(1000), 5000) << "100 degC between isotherms";
    EXPECT_EQ(d.StepFromPosition(10), 50);
    EXPECT_EQ(d.StepFromPosition(1), 5);
    EXPECT_EQ(d.PositionFromStep(50), 10);
    EXPECT_EQ(d.PositionFromStep(5000), 1000);
    EXPECT_EQ(d.PositionFromStep(99999), 1000) << "kept on the bar";
    // Step 0 clamps to the minimum position of 1.
    EXPECT_EQ(d.PositionFromStep(0), 1);
    const std::string deg(kDegreeSign);
    EXPECT_EQ(d.Label(10), "1.0 " + deg + "C");
    EXPECT_EQ(d.Label(1000), "100.0 " + deg + "C");
    EXPECT_EQ(d.Label(1), "0.1 " + deg + "C");
}

// Positions are tenths of a degree Fahrenheit, up to 1800, which is the 100 degC span again.
// Position 1 gives 50 / 18 = 2.78 steps, rounded to 3.
TEST(IsothermDensity, FahrenheitBarIsATemperatureDifference) {
    const IsothermDensity d(kFahrenheit);
    EXPECT_EQ(d.maximum(), 1800);
    EXPECT_EQ(d.defaultPosition(), 18);
    EXPECT_EQ(d.StepFromPosition(18), 50) << "1.8 degF apart is 1 degC apart";
    EXPECT_EQ(d.StepFromPosition(1800), 5000);
    EXPECT_EQ(d.StepFromPosition(1), 3);
    EXPECT_EQ(d.PositionFromStep(50), 18);
    EXPECT_EQ(d.PositionFromStep(5000), 1800);
    // One position is about 2.8 steps, so a round trip may miss by up to 2.
    for (int32_t step : {5, 50, 123, 2500, 5000})
        EXPECT_NEAR(d.StepFromPosition(d.PositionFromStep(step)), step, 2) << step;
    EXPECT_EQ(d.Label(18), "1.8 " + std::string(kDegreeSign) + "F");
}

TEST(IsolineDensity, LabelValue) {
    EXPECT_DOUBLE_EQ(IsolineDensity::LabelValue(500, 1, 3, true), 100);
    EXPECT_DOUBLE_EQ(IsolineDensity::LabelValue(1000, 0, 10, false), 1000);
    // When the last two arguments are equal, the flag decides the result: 50 with true, 0 with
    // false.
    EXPECT_DOUBLE_EQ(IsolineDensity::LabelValue(500, 2, 2, true), 50) << "no field yet";
    EXPECT_DOUBLE_EQ(IsolineDensity::LabelValue(500, 2, 2, false), 0);
}

// A non-empty second argument becomes a line above the prompt. The accepted answer is trimmed, and
// a blank or empty entry becomes a single space, which keeps it apart from a cancel's empty
// string; InputLineResult turns both into "".
TEST(InputBox, PromptAndAnswers) {
    EXPECT_EQ(InputPromptText("Name:", ""), "Name:");
    EXPECT_EQ(InputPromptText("Name:", "Net U1"), "Net U1\nName:");
    const struct {
        const char* entry;
        const char* answer;
        const char* result;
    } cases[] = {
        {"  abc ", "abc", "abc"},
        {"a b", "a b", "a b"},
        {"", " ", ""},
        {"   ", " ", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AcceptedInputAnswer(c.entry), c.answer) << '"' << c.entry << '"';
        EXPECT_EQ(InputLineResult(AcceptedInputAnswer(c.entry)), c.result);
    }
    EXPECT_EQ(InputLineResult(""), "") << "cancel";
}

// While a modal dialog is open (first argument 1), the box is centred on the screen: ((1920 - 400)
// / 2, (1080 - 100) / 2) = (760, 490). Otherwise it goes at the rectangle's top-left corner,
// clamped so that it stays on the screen, for example 1920 - 400 = 1520.
TEST(Placement, InputBox) {
    const ScreenRect screen{0, 0, 1920, 1080};
    EXPECT_EQ(PlaceInputBox(1, 400, 100, {50, 60, 800, 600}, screen), (ScreenPoint{760, 490}))
        << "centred while a modal dialog is open";
    EXPECT_EQ(PlaceInputBox(0, 400, 100, {50, 60, 800, 600}, screen), (ScreenPoint{50, 60}));
    EXPECT_EQ(PlaceInputBox(0, 400, 100, {1700, 1000, 800, 600}, screen), (ScreenPoint{1520, 980}))
        << "moved left and up to stay on the screen";
    EXPECT_EQ(PlaceInputBox(0, 400, 100, {-30, -20, 800, 600}, screen), (ScreenPoint{0, 0}));
}

// Only x is adjusted, so that the window ends at the main window's right edge, 100 + 800 = 900:
// 800 + 200 is past it, which gives 700. When the window is wider than the main window, x falls
// back to the left edge, 100.
TEST(Placement, InfoWindow) {
    const ScreenRect main{100, 100, 800, 600};
    EXPECT_EQ(PlaceInfoWindow({300, 400}, 200, main), (ScreenPoint{300, 400}));
    EXPECT_EQ(PlaceInfoWindow({800, 400}, 200, main), (ScreenPoint{700, 400}))
        << "kept inside the main window's right edge";
    EXPECT_EQ(PlaceInfoWindow({800, 400}, 1000, main), (ScreenPoint{100, 400}))
        << "a window wider than the main window starts at its left edge";
}

}  // namespace
}  // namespace qor::frontend
