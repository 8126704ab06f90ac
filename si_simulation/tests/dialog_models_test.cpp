/*
 * Tests the dialog models of the simulation front end: a board parameter editor that clamps typed
 * values and spreads them over a layer sandwich, a trace info view that lists segments and walks
 * connectivity from a chosen node, and a piecewise-linear step editor that checks counts, cells
 * and step times and loads step files. Each test builds its input directly, as a sandwich from a
 * layer bit mask, a small design opened in the kernel for the test, or a file in a scratch folder.
 * It then checks the texts and values the dialogs would show.
 */
#include "qor/si/dialog_models.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "qor/design/builder.h"
#include "qor/frontend/net_parameters.h"

namespace qor::si {
namespace {

using testing::OpenedDesign;
using testing::RecordedFiles;
using testing::ScratchDir;

// Design units per millimetre: 5 * kMm is shown below as "5.000mm".
constexpr int32_t kMm = 100000;

TEST(BoardParametersEditorTest, TypedValuesAreClampedAndSpreadOverTheSandwich) {
    // Bits 3, 5 and 9 give three copper rows with dielectric rows between them; row 0 is copper
    // and row 1 a dielectric.
    BoardParametersEditor editor({}, BuildSandwich((1u << 3) | (1u << 5) | (1u << 9), {}));
    struct Case {
        BoardField field;
        const char* typed;
        std::string shown;
    };
    // The cases run in order on the same editor: 0.5 m is clamped to 10 mm, permittivity 0 to 1, 1
    // m of copper to 1 mm; a decimal comma, surrounding spaces and an "m" suffix for milli are all
    // accepted.
    const Case cases[] = {
        {BoardField::BoardThickness, "0.5", frontend::FormatEngValue(0.01, "m")},
        {BoardField::Permittivity, "0", frontend::FormatEngValue(1, "")},
        {BoardField::CopperThickness, "1", frontend::FormatEngValue(0.001, "m")},
        {BoardField::BoardThickness, " 1,6m ", frontend::FormatEngValue(1.6e-3, "m")},
        {BoardField::Permittivity, "4,5", frontend::FormatEngValue(4.5, "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        editor.CommitField(c.field, c.typed);
        EXPECT_EQ(editor.FieldText(c.field), c.shown);
    }
    // 1.6 mm board with 1 mm copper: copper rows 1/3 mm, dielectrics (1.6 - 1) / 2 mm.
    EXPECT_DOUBLE_EQ(editor.sandwich()[0].thicknessM, 0.001 / 3);
    EXPECT_DOUBLE_EQ(editor.sandwich()[1].thicknessM, 0.6e-3 / 2);
    editor.Default();
    EXPECT_EQ(editor.values(), BoardParameters{});
    // With the default values each of the two dielectrics is 0.55 mm.
    EXPECT_DOUBLE_EQ(editor.sandwich()[1].thicknessM, 1.1e-3 / 2);
}

TEST(BoardParametersEditorTest, RowsGroundMarksAndRowEdits) {
    // Names are looked up by layer number, so 32 entries cover every bit of the mask.
    std::vector<std::string> names(32);
    names[3] = "Inner 1";
    names[5] = "Inner 2";
    BoardParametersEditor editor({}, BuildSandwich((1u << 3) | (1u << 5), {}));
    EXPECT_EQ(editor.Row(0, names).layer, "Inner 1");
    EXPECT_EQ(editor.Row(0, names).ground, "No ");
    // With two copper layers there is one dielectric row, 1.1 mm thick under the default values.
    EXPECT_EQ(editor.Row(1, names).layer, "Dialectric");
    EXPECT_EQ(editor.Row(1, names).ground, "");
    EXPECT_EQ(editor.Row(1, names).thickness, frontend::FormatEngValue(1.1e-3, "m"));
    // Only copper rows take a ground mark; toggling twice brings the row's ground value back to 0.
    EXPECT_TRUE(editor.ToggleGround(0));
    EXPECT_EQ(editor.Row(0, names).ground, "Yes");
    EXPECT_FALSE(editor.ToggleGround(1)) << "a dielectric has no ground mark";
    EXPECT_TRUE(editor.ToggleGround(0));
    EXPECT_EQ(editor.sandwich()[0].ground, 0);

    // A row thickness of 0.02 m and an empty text are refused; 2 mm is taken and the board
    // thickness becomes that dielectric plus the remaining 0.4 mm.
    EXPECT_FALSE(editor.CommitRowThickness(1, "0,02")) << "0.02 m is ignored";
    EXPECT_FALSE(editor.CommitRowThickness(1, "")) << "an empty text counts as 0";
    EXPECT_TRUE(editor.CommitRowThickness(1, "2m"));
    EXPECT_DOUBLE_EQ(editor.values().boardThicknessM, 2e-3 + 0.4e-3);

    const LayerSandwich before = editor.sandwich();
    // An empty selection returns false and leaves the sandwich as it was; selecting row 0 rebuilds
    // a two-row sandwich whose first row is on layer 2.
    EXPECT_FALSE(editor.BuildFromSelection({})) << "Make Sandwich without a selection";
    EXPECT_EQ(editor.sandwich().size(), before.size());
    EXPECT_TRUE(editor.BuildFromSelection({0}));
    ASSERT_EQ(editor.sandwich().size(), 2u);
    EXPECT_EQ(editor.sandwich()[0].layer, 2);
}

// U1 and U2 are 10 mm apart, joined by one trace with a bend halfway, so each segment is 5 mm; U3
// is on the net but on no trace.
TEST(TraceInfoViewTest, NodeChoiceWalksAndAccumulatedRebuilds) {
    design::DesignBuilder b("Info");
    b.setLayerName(2, "Top");
    const int32_t pin = b.addSymbol("PIN", {{1, "1", 0, 0, 0}}, {-50000, -50000, 50000, 50000});
    const int32_t net = b.addNet("N");
    const int32_t u1 = b.connect(net, b.addComponent("U1", pin, 0, {0, 0}), 1);
    const int32_t u2 = b.connect(net, b.addComponent("U2", pin, 0, {10 * kMm, 0}), 1);
    b.connect(net, b.addComponent("U3", pin, 0, {50 * kMm, 50 * kMm}), 1);  // no trace
    b.trace(net, 2, 25000).fromNode(u1).bendTo({5 * kMm, 0}).toNode(u2);
    b.setOutline({{-kMm, -kMm}, {60 * kMm, -kMm}, {60 * kMm, 60 * kMm}});
    OpenedDesign opened(b.take());
    ASSERT_TRUE(opened.ok());

    TraceInfoView view(FindNet("N"), "N", {{1e6, 35e-6, 4.5}, frontend::kUnitMillimetre});
    EXPECT_EQ(view.table().caption, "Net: N - Trace Parameters");
    ASSERT_EQ(view.nodes().size(), 3u);
    EXPECT_EQ(view.nodes()[2].text, "U3/1");
    const TraceTable segments = view.table();

    // Choosing a node no trace touches returns false and keeps the segment table.
    EXPECT_FALSE(view.SelectNode(2)) << "no trace touches U3/1";
    EXPECT_EQ(view.table().rows, segments.rows);
    ASSERT_TRUE(view.SelectNode(0));
    EXPECT_EQ(view.table().caption, "Net: N - Connectivity (Propagating node:U1/1)");
    EXPECT_EQ(view.table().rows[1][3], "5.000mm");
    // Accumulated lengths add the two 5 mm segments, so row 1 then reads 10 mm.
    view.SetAccumulated(true);
    EXPECT_EQ(view.table().rows[1][3], "10.000mm");
    EXPECT_NE(view.Clipboard("Info", true).find("\tU2/1"), std::string::npos);
}

TEST(PwlEditorTest, CountCellsDisplayWindowAndAccept) {
    // The editor is bound to net 4 and node 9, which every step it creates carries; the count text
    // is padded with a leading space.
    PwlEditor editor(4, 9, {});
    EXPECT_EQ(editor.CountText(), " 0");
    EXPECT_TRUE(editor.StartTimeText().empty());
    // Counts of 0 and 2001 and a text that is not a finite number are refused.
    EXPECT_FALSE(editor.CommitCount("0"));
    EXPECT_FALSE(editor.CommitCount("2001"));
    EXPECT_FALSE(editor.CommitCount("inf"));
    ASSERT_TRUE(editor.CommitCount("5"));
    EXPECT_EQ(editor.CountText(), " 5");
    // Rows are numbered from 1 and column 1 holds the time, so row k gets k ns.
    for (int row = 1; row <= 5; ++row)
        ASSERT_TRUE(editor.CommitCell(row, 1, std::to_string(row) + "n"));
    ASSERT_TRUE(editor.CommitCount("3"));
    ASSERT_EQ(editor.count(), 3) << "typing 3 on 5 steps keeps the first 3";
    EXPECT_DOUBLE_EQ(editor.steps()[2].Time, 3e-9);
    EXPECT_EQ(editor.steps()[2].Net, 4);
    EXPECT_EQ(editor.steps()[2].Node, 9);

    // Column 2 is the voltage; column 0 and row 4, beyond the three steps left, are refused.
    EXPECT_TRUE(editor.CommitCell(2, 2, "-3,3"));
    EXPECT_EQ(editor.steps()[1].Voltage, -3.3);
    EXPECT_FALSE(editor.CommitCell(2, 1, "inf")) << "a time that is not finite is refused";
    EXPECT_FALSE(editor.CommitCell(2, 0, "7"));
    EXPECT_FALSE(editor.CommitCell(4, 1, "7"));
    EXPECT_EQ(editor.RowTexts(2)[0], "2");
    EXPECT_EQ(editor.RowTexts(2)[2], frontend::FormatEngValue(-3.3, "V"));

    // The start time shown for the selection is that of the first step, 1 ns.
    ASSERT_TRUE(editor.SelectRows(1, 3));
    EXPECT_EQ(editor.StartTimeText(), frontend::FormatEngValue(1e-9, "s"));

    RecordedFiles recorded;
    // Accept passes while times rise; once step 3 is set to 0.5 ns, earlier than step 2's 2 ns, it
    // fails with one message naming step 3.
    EXPECT_TRUE(editor.Accept(recorded.messages));
    ASSERT_TRUE(editor.CommitCell(3, 1, "0.5n"));
    EXPECT_FALSE(editor.Accept(recorded.messages));
    ASSERT_EQ(recorded.box.shown.size(), 1u);
    EXPECT_EQ(recorded.box.shown[0].text, "Incorrect Time value - Step:  3");
}

TEST(PwlEditorTest, LoadReplacesTheStepsOnlyWhenTheFileIsRead) {
    ScratchDir dir;
    RecordedFiles recorded;
    PwlEditor editor(1, 2, {});
    ASSERT_TRUE(editor.CommitCount("2"));
    ASSERT_TRUE(editor.SelectRows(0, 2));
    // A file that cannot be read returns false and keeps both steps; the four CRLF lines then
    // replace them, with no line refused and the editor's node on each step.
    EXPECT_FALSE(editor.Load(recorded.files, dir.file("none.pwl")));
    EXPECT_EQ(editor.count(), 2);
    int refused = -1;
    ASSERT_TRUE(editor.Load(recorded.files,
                            dir.write("a.pwl", "0,0\r\n1n,3.3\r\n20n,3.3\r\n21n,0\r\n"), &refused));
    EXPECT_EQ(editor.count(), 4);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(editor.steps()[0].DisplayEnd, 0);
    EXPECT_EQ(editor.steps()[3].Node, 2);
}

}  // namespace
}  // namespace qor::si
