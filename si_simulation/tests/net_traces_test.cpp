/*
 * Checks the net trace views. SegmentTable lists a net's segments, then a length row per trace and
 * a total row. WalkNet walks the traces from one node, branching at junctions and carrying running
 * totals. ConnectivityTable turns a walk into table rows, and ClipboardText formats a table as
 * padded or tab-separated text. Each test builds a small board with the design builder and opens
 * it with OpenedDesign before calling FindNet and the views. Rows are compared with values from
 * SegmentParameters and the frontend formatters, so the tests follow those formulas rather than
 * fixed numbers.
 */
#include "qor/si/net_traces.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fixture.h"
#include "qor/design/builder.h"
#include "qor/frontend/net_parameters.h"

namespace qor::si {
namespace {

using design::Point;
using testing::OpenedDesign;
using Kind = WalkRow::Kind;

// Design units per millimetre: the tables print 10 * kMm as "10.000mm", so every coordinate below
// is written in millimetres times kMm.
constexpr int32_t kMm = 100000;
// atan(1) is π/4, so this is π; a half circle of radius 5 mm then runs 5 * kMm * kPi units, about
// 15.708 mm.
const double kPi = 4 * std::atan(1.0);

// Boards of test nets: components with one pin at their origin, so that a node lies exactly at
// the component's position.
struct Board {
    design::DesignBuilder b{"Walk board"};
    // Symbol id from addSymbol, shared by every component that node() places; its only pin is
    // number 1 at the symbol's origin.
    int32_t pin = 0;
    // Id of the net "CLK"; node() and the trace builders attach everything to it.
    int32_t net = 0;

    Board() {
        // Layer numbers 2 and 29 are the ones the traces use; the tables print these names in the
        // layer column.
        b.setLayerName(2, "Top");
        b.setLayerName(29, "Bottom");
        // A single pin at offset (0, 0) inside a box of ±0.5 mm, so a connected node sits exactly
        // at the component's placement point.
        pin = b.addSymbol("PIN", {{1, "1", 0, 0, 0}}, {-50000, -50000, 50000, 50000});
        net = b.addNet("CLK");
        b.setOutline({{-100 * kMm, -100 * kMm}, {100 * kMm, -100 * kMm}, {100 * kMm, 100 * kMm}});
    }
    // A component named `name` at p with its pin on the net: the node.
    int32_t node(const std::string& name, Point p) {
        // Pin number 1 must match the symbol's only pin; connect returns the node id that traces
        // and walks start from.
        return b.connect(net, b.addComponent(name, pin, 0, p), 1);
    }
};

// Shared segment inputs. The default frequency of 0 leaves the impedance and delay columns empty,
// as the first test checks.
SegmentInputs fr4(double frequency = 0) {
    return {frequency, 35e-6, 4.5};
}

TEST(SegmentTableTest, StraightArcAndViaSegmentsWithTraceAndTotalLengths) {
    Board board;
    const int32_t u1 = board.node("U1", {0, 0});
    const int32_t u2 = board.node("U2", {30 * kMm, 10 * kMm});
    // U1 -> bend (10, 0) -> half circle around (15, 0) to (20, 0) -> via (20, 10) -> U2.
    board.b.trace(board.net, 2, 25 * kMm / 100)
        .fromNode(u1)
        .bendTo({10 * kMm, 0})
        .arcTo({20 * kMm, 0}, {15 * kMm, 0}, true)
        .viaTo({20 * kMm, 10 * kMm}, 29)
        .toNode(u2);
    // A second trace of the net from the via on.
    board.b.trace(board.net, 29, 25 * kMm / 100)
        .from({20 * kMm, 10 * kMm})
        .bendTo({20 * kMm, 20 * kMm});
    // take() hands the finished design to OpenedDesign; FindNet and the views below only work on
    // the opened design.
    OpenedDesign opened(board.b.take());
    ASSERT_TRUE(opened.ok());

    // No frequency and millimetre units: lengths print as "…mm", and columns 8 and 9 stay empty.
    TraceViewOptions options{fr4(), frontend::kUnitMillimetre};
    const int32_t net = FindNet("CLK");
    ASSERT_NE(net, 0);
    const TraceTable table = SegmentTable(net, "CLK", options);
    EXPECT_EQ(table.caption, "Net: CLK - Trace Parameters");
    // Rows 0-3 are the first trace's four segments and row 4 its Trace Length. Row 5 is the second
    // trace's only segment and row 6 its Trace Length. Row 7 is the Total Length.
    ASSERT_EQ(table.rows.size(), 8u);

    // The arc from (10, 0) to (20, 0) around (15, 0) is a half circle of radius 5 mm, so its
    // length is 5 mm × π.
    const double arc = 5 * kMm * kPi;
    struct Case {
        size_t row;
        const char* start;
        const char* end;
        const char* layer;
        std::string length;
    };
    // Row 3 is on Bottom because the via changes layer. The second trace starts at the via's
    // position, yet row 5 labels that point "BP" since it is a plain start there.
    const Case cases[] = {
        {0, "U1/1", "BP: X= 10.000mm Y= 0.000mm", "Top", "10.000mm"},
        {1, "BP: X= 10.000mm Y= 0.000mm", "BP: X= 20.000mm Y= 0.000mm", "Top",
         frontend::LengthText(arc, frontend::kUnitMillimetre)},
        {2, "BP: X= 20.000mm Y= 0.000mm", "VIA: X= 20.000mm Y= 10.000mm", "Top", "10.000mm"},
        {3, "VIA: X= 20.000mm Y= 10.000mm", "U2/1", "Bottom", "10.000mm"},
        {5, "BP: X= 20.000mm Y= 10.000mm", "BP: X= 20.000mm Y= 20.000mm", "Bottom", "10.000mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const TraceRow& r = table.rows[c.row];
        EXPECT_EQ(r[0], c.start);
        EXPECT_EQ(r[1], c.end);
        EXPECT_EQ(r[2], c.layer);
        EXPECT_EQ(r[3], c.length);
        // Trace width 25 * kMm / 100 is 0.25 mm.
        EXPECT_EQ(r[4], "0.250mm");
        // Columns 5-7 hold resistance, capacitance and inductance, which need no frequency.
        EXPECT_FALSE(r[5].empty());
        EXPECT_FALSE(r[6].empty());
        EXPECT_FALSE(r[7].empty());
        EXPECT_TRUE(r[8].empty()) << "no frequency, no impedance";
        EXPECT_TRUE(r[9].empty()) << "no frequency, no delay";
    }
    EXPECT_EQ(table.rows[4][0], "Trace Length:");
    // Trace length of the first trace: 10 mm + arc + 10 mm (to the via) + 10 mm (via to U2) = 30
    // mm + arc.
    EXPECT_EQ(table.rows[4][3], frontend::LengthText(30 * kMm + arc, frontend::kUnitMillimetre));
    EXPECT_EQ(table.rows[6][0], "Trace Length:");
    EXPECT_EQ(table.rows[7][0], "Total Length:");
    // Total over both traces: 30 mm + arc from the first plus 10 mm from the second.
    EXPECT_EQ(table.rows[7][3], frontend::LengthText(40 * kMm + arc, frontend::kUnitMillimetre));

    // The values are those of the formulas, rounded to single precision.
    const SegmentValues v = SegmentParameters(0.01, 0.25e-3, fr4());
    // SegmentParameters works in metres: 0.01 is row 0's 10 mm length and 0.25e-3 its 0.25 mm
    // width. The float cast matches the single-precision rounding of the table.
    EXPECT_EQ(table.rows[0][5], frontend::FormatEngValue(static_cast<float>(v.resistance), "Ohm"));
    EXPECT_EQ(table.rows[0][7], frontend::FormatEngValue(static_cast<float>(v.inductance), "H"));

    // With a frequency, impedance and delay appear; lengths follow the view's unit.
    options.inputs.frequencyHz = 1e6;
    // Only the unit changes the length text; the underlying length is still 10 * kMm.
    options.unitIndex = frontend::kUnitInch;
    const TraceTable inches = SegmentTable(net, "CLK", options);
    EXPECT_FALSE(inches.rows[0][8].empty());
    // The expected delay is length over 3e8 m/s: 0.01 m gives about 33.3 ps, independent of the
    // other segment inputs.
    EXPECT_EQ(inches.rows[0][9], frontend::FormatEngValue(static_cast<float>(0.01 / 3e8), "s"));
    EXPECT_EQ(inches.rows[0][3], frontend::LengthText(10 * kMm, frontend::kUnitInch));
}

TEST(SegmentTableTest, NetWithoutTracesHasOnlyTheTotalRow) {
    Board board;
    board.node("U1", {0, 0});
    OpenedDesign opened(board.b.take());
    ASSERT_TRUE(opened.ok());
    // Unit index 1 prints millimetres here, as the expected "0.000mm" shows; a net with nodes but
    // no traces still gets its total row.
    const TraceTable table = SegmentTable(FindNet("CLK"), "CLK", {fr4(), 1});
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0][0], "Total Length:");
    EXPECT_EQ(table.rows[0][3], "0.000mm");
}

TEST(SegmentTableTest, PropagatingNodesAreTheNodesWithComponentAndPin) {
    Board board;
    board.node("U1", {0, 0});
    board.node("R7", {10 * kMm, 0});
    OpenedDesign opened(board.b.take());
    ASSERT_TRUE(opened.ok());
    // Nodes come back in the order their components were connected; net 0 yields an empty list.
    const auto nodes = PropagatingNodes(FindNet("CLK"));
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].text, "U1/1");
    EXPECT_EQ(nodes[1].text, "R7/1");
    EXPECT_TRUE(PropagatingNodes(0).empty());
}

// Three traces meeting at one point J (10, 0): A from U1 to J, B from J up to U2, C from J right
// to U3. Optionally a fourth trace D that touches none of them.
class WalkTest : public ::testing::Test {
  protected:
    // When splitPart is true, U4 and a trace from (50, 50) to (60, 50) are added; they share no
    // point with A, B or C, so the net forms two separate groups.
    void build(bool splitPart) {
        u1_ = board_.node("U1", {0, 0});
        u2_ = board_.node("U2", {10 * kMm, 20 * kMm});
        u3_ = board_.node("U3", {30 * kMm, 0});
        // Width 0.25 mm for every trace, the same as the first test, so SegmentParameters(…,
        // 0.25e-3, …) matches.
        const int32_t w = 25 * kMm / 100;
        // Trace A ends with bendTo at J rather than at a node; B and C both start from the same
        // coordinate, which is how the walk finds the junction.
        board_.b.trace(board_.net, 2, w).fromNode(u1_).bendTo({10 * kMm, 0});
        board_.b.trace(board_.net, 2, w).from({10 * kMm, 0}).toNode(u2_);
        board_.b.trace(board_.net, 2, w).from({10 * kMm, 0}).toNode(u3_);
        if (splitPart) {
            const int32_t u4 = board_.node("U4", {50 * kMm, 50 * kMm});
            board_.b.trace(board_.net, 2, w).fromNode(u4).bendTo({60 * kMm, 50 * kMm});
        }
        // Held through unique_ptr because the design is only known once build() runs, after the
        // fixture is constructed; ASSERT_TRUE here only returns from build().
        opened_ = std::make_unique<OpenedDesign>(board_.b.take());
        ASSERT_TRUE(opened_->ok());
        net_ = FindNet("CLK");
    }
    // Reduces a walk to its row kinds so a whole sequence can be compared at once.
    std::vector<Kind> kinds(const NetWalk& walk) const {
        std::vector<Kind> out;
        for (const WalkRow& r : walk.rows) out.push_back(r.kind);
        return out;
    }

    Board board_;
    int32_t u1_ = 0, u2_ = 0, u3_ = 0, net_ = 0;
    std::unique_ptr<OpenedDesign> opened_;
};

TEST_F(WalkTest, ThirdTraceAtAJunctionIsReachedThroughTheSecondWithTheSameTotals) {
    build(false);
    // Walking from U1 touches the net and starts a walk within one connected group.
    const NetWalk walk = WalkNet(net_, u1_, fr4());
    ASSERT_TRUE(walk.touched);
    ASSERT_TRUE(walk.started);
    EXPECT_EQ(walk.groups, 1);
    // Segment U1→J, segment J→U3, end of that branch, a blank, then a branch start at J, segment
    // J→U2, its end and a blank.
    EXPECT_EQ(kinds(walk),
              (std::vector{Kind::Segment, Kind::Segment, Kind::BranchEnd, Kind::Blank,
                           Kind::BranchStart, Kind::Segment, Kind::BranchEnd, Kind::Blank}));
    // U1 -> J, then J -> U3 (the chain's last link is taken first), then J -> U2.
    const auto& p = walk.points;
    // Rows refer to walk.points by index; from/to give the point whose node is checked.
    EXPECT_EQ(p[static_cast<size_t>(walk.rows[0].from)].node, u1_);
    EXPECT_EQ(p[static_cast<size_t>(walk.rows[1].to)].node, u3_);
    EXPECT_EQ(p[static_cast<size_t>(walk.rows[5].to)].node, u2_);

    // Ten is the 10 mm trace A; twenty fits both B (J up to U2) and C (J right to U3), each 20 mm
    // long.
    const SegmentValues ten = SegmentParameters(0.01, 0.25e-3, fr4());
    const SegmentValues twenty = SegmentParameters(0.02, 0.25e-3, fr4());
    // First branch total: A (10 mm) + C (20 mm) = 30 mm, with resistances added the same way.
    EXPECT_DOUBLE_EQ(walk.rows[2].totals.lengthUnits, 30 * kMm);
    EXPECT_DOUBLE_EQ(walk.rows[2].totals.values.resistance, ten.resistance + twenty.resistance);
    // The branch to U2 starts with the totals carried from U1 to J.
    EXPECT_DOUBLE_EQ(walk.rows[4].totals.lengthUnits, 10 * kMm);
    EXPECT_DOUBLE_EQ(walk.rows[4].totals.values.inductance, ten.inductance);
    // Second branch total: the carried 10 mm of A plus B's 20 mm = 30 mm, with capacitances
    // summed.
    EXPECT_DOUBLE_EQ(walk.rows[6].totals.lengthUnits, 30 * kMm);
    EXPECT_DOUBLE_EQ(walk.rows[6].totals.values.capacitance, ten.capacitance + twenty.capacitance);
}

TEST_F(WalkTest, TableRowsWithBranchTotalsOrAccumulatedValues) {
    build(false);
    // A frequency of 1e7 is given so the impedance column (8) gets filled.
    const TraceViewOptions options{fr4(1e7), frontend::kUnitMillimetre};
    const NetWalk walk = WalkNet(net_, u1_, options.inputs);
    TraceTable table;
    // Returns true when the walk touched the net; the table is filled in place.
    ASSERT_TRUE(ConnectivityTable(walk, "CLK", "U1/1", false, options, table));
    EXPECT_EQ(table.caption, "Net: CLK - Connectivity (Propagating node:U1/1)");
    ASSERT_EQ(table.rows.size(), 8u);
    EXPECT_EQ(table.rows[0][0], "U1/1");
    EXPECT_EQ(table.rows[0][1], "BP: X= 10.000mm Y= 0.000mm");
    EXPECT_EQ(table.rows[1][0], "BP: X= 10.000mm Y= 0.000mm");
    EXPECT_EQ(table.rows[1][1], "U3/1");
    // Row 1 is segment C from J to U3, 20 mm; row 2 closes that branch with totals from the node.
    EXPECT_EQ(table.rows[1][3], "20.000mm");
    EXPECT_EQ(table.rows[2][0], "Connection branch ends");
    EXPECT_EQ(table.rows[2][1], "Totals from U1/1");
    EXPECT_EQ(table.rows[2][3], "30.000mm");
    const SegmentValues ten = SegmentParameters(0.01, 0.25e-3, options.inputs);
    const SegmentValues twenty = SegmentParameters(0.02, 0.25e-3, options.inputs);
    const double r = ten.resistance + twenty.resistance;
    const double l = ten.inductance + twenty.inductance;
    EXPECT_EQ(table.rows[2][5], frontend::FormatEngValue(static_cast<float>(r), "Ohm"));
    // Impedance in the total row comes from the summed R and L at the same frequency, not from
    // summing per-segment impedances.
    EXPECT_EQ(table.rows[2][8],
              frontend::FormatEngValue(static_cast<float>(SegmentImpedance(r, l, 1e7)), "Ohm"));
    // The blank row between branches is an entirely empty TraceRow.
    EXPECT_EQ(table.rows[3], TraceRow{});
    EXPECT_EQ(table.rows[4][0], "U1/1");
    // A branch start row names the start node and an arrow; its length column carries the 10 mm
    // already covered from U1 to J.
    EXPECT_EQ(table.rows[4][1], "------------->");
    EXPECT_EQ(table.rows[4][3], "10.000mm");
    EXPECT_EQ(table.rows[5][1], "U2/1");

    TraceTable accumulated;
    // With accumulate set, segment rows show running totals from the node, and the branch-end rows
    // keep only their label.
    ASSERT_TRUE(ConnectivityTable(walk, "CLK", "U1/1", true, options, accumulated));
    ASSERT_EQ(accumulated.rows.size(), 8u);
    EXPECT_EQ(accumulated.rows[1][3], "30.000mm") << "length from the node";
    EXPECT_EQ(accumulated.rows[1][4], "0.250mm") << "the width stays the segment's";
    EXPECT_EQ(accumulated.rows[1][5], table.rows[2][5]);
    EXPECT_EQ(accumulated.rows[1][8], table.rows[2][8]) << "Z of the accumulated R and Ind";
    EXPECT_EQ(accumulated.rows[2][0], "Connection branch ends");
    for (size_t c = 1; c < kTraceColumns; ++c) EXPECT_TRUE(accumulated.rows[2][c].empty()) << c;
}

TEST_F(WalkTest, WalkFromTheFarEndRunsBackwardsAndBranchesAtTheJunction) {
    build(false);
    // Starting at U3, the walk runs along C backwards, so segments are traversed against the
    // direction they were drawn.
    const NetWalk walk = WalkNet(net_, u3_, fr4());
    ASSERT_TRUE(walk.started);
    // U3 -> J backwards along C, then from J: B up to U2, and back along A to U1.
    ASSERT_GE(walk.rows.size(), 3u);
    EXPECT_EQ(walk.points[static_cast<size_t>(walk.rows[0].from)].node, u3_);
    int branchEnds = 0;
    double longest = 0;
    for (const WalkRow& r : walk.rows) {
        if (r.kind != Kind::BranchEnd) continue;
        ++branchEnds;
        longest = std::max(longest, r.totals.lengthUnits);
    }
    EXPECT_EQ(branchEnds, 2);
    // U3→J (20 mm) then J→U2 (20 mm) is 40 mm; the other branch U3→J→U1 is 30 mm, so 40 mm is the
    // longest branch end.
    EXPECT_DOUBLE_EQ(longest, 40 * kMm);
}

TEST_F(WalkTest, SplitNetWalksOnlyThePartOfTheNodeAndSaysSo) {
    build(true);
    const NetWalk walk = WalkNet(net_, u1_, fr4());
    // Two groups: U1's traces and the separate U4 trace.
    EXPECT_EQ(walk.groups, 2);
    ASSERT_FALSE(walk.rows.empty());
    EXPECT_EQ(walk.rows.back().kind, Kind::SplitNet);
    int segments = 0;
    for (const WalkRow& r : walk.rows) segments += r.kind == Kind::Segment ? 1 : 0;
    // A, B and C are walked; the U4 trace is not, and a SplitNet row is added at the end.
    EXPECT_EQ(segments, 3) << "the separate part is not walked";
    TraceTable table;
    ASSERT_TRUE(ConnectivityTable(walk, "CLK", "U1/1", false, {fr4(), 1}, table));
    // The split row is printed with this exact text.
    EXPECT_EQ(table.rows.back()[0], "Splited Net!");
}

TEST_F(WalkTest, NodeWithoutTraceLeavesTheTableAsItWas) {
    build(false);
    // All three components are propagating nodes, so lonely ends as 0.
    const int32_t lonely = PropagatingNodes(net_).size() == 3 ? 0 : 1;
    EXPECT_EQ(lonely, 0);
    TraceTable table = SegmentTable(net_, "CLK", {fr4(), 1});
    const TraceTable before = table;
    // 99999 is no node of the net, so the walk never touches it.
    const NetWalk walk = WalkNet(net_, 99999, fr4());
    EXPECT_FALSE(walk.touched);
    // An untouched walk makes ConnectivityTable return false and leaves the caption and rows as
    // they were.
    EXPECT_FALSE(ConnectivityTable(walk, "CLK", "X/1", false, {fr4(), 1}, table));
    EXPECT_EQ(table.caption, before.caption);
    EXPECT_EQ(table.rows, before.rows);
}

TEST(WalkRingTest, ClosedLoopWalksEveryTraceOnce) {
    // U1 at (0, 0) -> (10, 0) -> (10, 10) -> back to (0, 0): three traces forming a ring.
    Board board;
    const int32_t u1 = board.node("U1", {0, 0});
    const int32_t w = 25 * kMm / 100;
    board.b.trace(board.net, 2, w).fromNode(u1).bendTo({10 * kMm, 0});
    board.b.trace(board.net, 2, w).from({10 * kMm, 0}).bendTo({10 * kMm, 10 * kMm});
    // The last trace ends at (0, 0), where U1 sits, which closes the loop back to the start.
    board.b.trace(board.net, 2, w).from({10 * kMm, 10 * kMm}).bendTo({0, 0});
    OpenedDesign opened(board.b.take());
    ASSERT_TRUE(opened.ok());
    const NetWalk walk = WalkNet(FindNet("CLK"), u1, fr4());
    ASSERT_TRUE(walk.started);
    EXPECT_EQ(walk.groups, 1);
    int segments = 0;
    double length = 0;
    for (const WalkRow& r : walk.rows) {
        if (r.kind != Kind::Segment) continue;
        ++segments;
        length += r.lengthUnits;
    }
    // Each of the three traces appears once, so the closed loop is not walked twice.
    EXPECT_EQ(segments, 3);
    // Two 10 mm sides plus the diagonal from (10, 10) to (0, 0), which is 10√2 mm.
    EXPECT_DOUBLE_EQ(length, (20 + 10 * std::sqrt(2.0)) * kMm);
}

TEST(WalkArcTest, ArcSegmentsWalkInBothDirectionsWithTheArcLength) {
    Board board;
    const int32_t u1 = board.node("U1", {0, 0});
    const int32_t u2 = board.node("U2", {20 * kMm, 0});
    const int32_t w = 25 * kMm / 100;
    board.b.trace(board.net, 2, w)
        .fromNode(u1)
        .arcTo({20 * kMm, 0}, {10 * kMm, 0}, false)
        .toNode(u2);
    OpenedDesign opened(board.b.take());
    ASSERT_TRUE(opened.ok());
    const int32_t net = FindNet("CLK");
    // The walk runs once from each end of the arc to check both directions.
    for (const int32_t from : {u1, u2}) {
        SCOPED_TRACE(from);
        // The arc ends on a bend point where the node's zero-length segment starts.
        const NetWalk walk = WalkNet(net, from, fr4());
        std::vector<double> lengths;
        for (const WalkRow& r : walk.rows)
            if (r.kind == Kind::Segment) lengths.push_back(r.lengthUnits);
        ASSERT_EQ(lengths.size(), 2u);
        // From U2 the zero-length segment comes first, so the pair is swapped to compare in one
        // order.
        if (from == u2) std::swap(lengths[0], lengths[1]);
        // Half circle of radius 10 mm around (10, 0): length 10 mm × π.
        EXPECT_NEAR(lengths[0], 10 * kMm * kPi, 1e-6);
        EXPECT_EQ(lengths[1], 0);
    }
}

TEST(ClipboardTextTest, CellsArePaddedToTheirColumnsWidth) {
    TraceTable table;
    table.caption = "Net: N - Trace Parameters";
    TraceRow row{};
    row[0] = "U1/1";
    row[1] = " BP: X= 1.000mm Y= 0.000mm ";
    row[2] = "Top";
    row[3] = "1.000mm";
    row[4] = "0.250mm";
    row[5] = "1.98743mOhm";
    TraceRow total{};
    total[0] = "Total Length:";
    total[3] = "1.000mm";
    table.rows = {row, total};

    // Builds a run of n spaces to write the padding of the expected lines.
    const auto sp = [](size_t n) { return std::string(n, ' '); };
    // Column widths: 15 25 5 7 7 11 11 10 9 5. Header cells of columns 3-9 are centred (halves of
    // the room rounded to even, then cut or padded to the width), values of columns 5-9
    // right-aligned, the rest of columns 3 and 4 centred.
    const std::string header = "Segment starts: Segment ends:" + sp(12) + " Layer Length " + " " +
                               " Width " + " " + "Resistance " +
                               " Capacitance Inductance Impedance Delay\r\n";
    const std::string first = "U1/1" + sp(11) + " BP: X= 1.000mm Y= 0.000mm Top  " +
                              " 1.000mm 0.250mm 1.98743mOhm " + sp(11) + " " + sp(10) + " " +
                              sp(9) + " " + sp(5) + "\r\n";
    const std::string second = "Total Length:  " + std::string(" ") + sp(25) + " " + sp(5) +
                               " 1.000mm " + sp(7) + " " + sp(11) + " " + sp(11) + " " + sp(10) +
                               " " + sp(9) + " " + sp(5) + "\r\n";
    // The text opens with CRLF, then the board name, a space and the caption, and a blank line.
    // The header follows, then another blank line, then each row ending in CRLF.
    EXPECT_EQ(ClipboardText("Board", table, false),
              "\r\nBoard Net: N - Trace Parameters\r\n\r\n" + header + "\r\n" + first + second);

    const std::string tab = ClipboardText("Board", table, true);
    // With tabs, only the single separators between cells become tabs; padding inside a cell
    // stays, as the 12 spaces after "Segment ends:" show.
    EXPECT_NE(tab.find("Segment starts:\tSegment ends:" + sp(12) + "\tLayer\tLength \t"),
              std::string::npos)
        << tab;
}

}  // namespace
}  // namespace qor::si
