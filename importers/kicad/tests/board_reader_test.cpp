/*
 * Tests the KiCad importer from board text to design. readBoard runs on in-memory boards to check
 * components, pad positions and shapes, layers, tracks, zones, the outline, old and new file
 * syntax, and the line-numbered errors for bad input. The ImportFile fixture writes boards into a
 * per-test temporary directory and checks that importBoardFile produces a design file that
 * DesignFile can open, leaves no file on failure, keeps an older file, and stores power properties
 * as a record. Design positions follow the pad-shape board: 1 mm is 100000 units and board Y is
 * negated, so (10, 10) mm becomes (1000000, -1000000).
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "qor/design/design_file.h"
#include "qor/importers/kicad.h"
#include "sexpr.h"
#include "test_boards.h"

using namespace qor;
using design::Point;

namespace {

// Every test passes the same second argument and fills the caller's report.
design::Design read(const std::string& text, kicad::ImportReport& report) {
    return kicad::readBoard(text, "fallback", report);
}

// Finds the component by name, then the first node with that component number and pin; a missing
// component or pin throws out_of_range carrying the reference.
const design::Node& nodeOf(const design::Design& d, const std::string& ref, int32_t pin) {
    for (const auto& c : d.components)
        if (c.name == ref)
            for (const auto& n : d.nodes)
                if (n.component == c.number && n.pin == pin) return n;
    throw std::out_of_range(ref);
}

// Component angles are in thousandths of a degree, so the expected 90000 for R1 is a quarter turn.
TEST(KicadBoard, ComponentsAndPadsLandWhereTheBoardHasThem) {
    kicad::ImportReport report;
    const auto d = read(kicad::testing::kBoard, report);
    EXPECT_EQ(d.name, "Test board");
    ASSERT_EQ(report.components, 2);
    EXPECT_EQ(report.padsOnNets, 4) << "the unconnected mounting hole is no node";
    const auto& r1 = d.components[0];
    EXPECT_EQ(r1.name, "R1");
    EXPECT_EQ((Point{r1.x, r1.y}), (Point{1000000, -2000000}));
    EXPECT_EQ(r1.angle, 90000);
    EXPECT_EQ(r1.flags, design::kComponentLocked);
    const auto& u1 = d.components[1];
    EXPECT_EQ(u1.flags, design::kComponentMirrored);
    ASSERT_EQ(d.devices.size(), 2u);
    // Device numbers are 1-based, so the component's device number minus one indexes d.devices.
    EXPECT_EQ(d.devices[static_cast<size_t>(u1.device - 1)].name, "LM358");
    EXPECT_EQ(d.devices[static_cast<size_t>(u1.device - 1)].package, "SOIC-8");

    struct Case {
        const char* ref;
        int32_t pin;
        Point at;
    } cases[] = {
        {"R1", 1, {1000000, -2100000}},
        {"R1", 2, {1000000, -1900000}},
        {"U1", 1, {3270000, -2190500}},  // back side, turned half round
        {"U1", 2, {2730000, -2190500}},  // pad "8" is the footprint's second pad
    };
    for (const auto& c : cases) {
        const auto& n = nodeOf(d, c.ref, c.pin);
        EXPECT_EQ((Point{n.x, n.y}), c.at) << c.ref << " pin " << c.pin;
    }
    // The frame comes from the courtyard when there is one, else from the fabrication outline.
    const auto& r1Symbol = *std::find_if(d.symbols.begin(), d.symbols.end(),
                                         [&](auto& s) { return s.number == r1.symbol; });
    EXPECT_EQ(r1Symbol.items.size(), 4u);
    EXPECT_EQ(r1Symbol.pads[1].name, "2");
    const auto& u1Symbol = *std::find_if(d.symbols.begin(), d.symbols.end(),
                                         [&](auto& s) { return s.number == u1.symbol; });
    EXPECT_EQ(u1Symbol.items.size(), 1u);
    // The last pad stack is expected to be the mounting hole, marked through-hole.
    EXPECT_TRUE(u1Symbol.padStacks.back().throughHole);
}

// Pads of every shape, on the front and turned on the back; each outline lands where the board
// has the pad.
constexpr const char* kPadShapes = R"BOARD((kicad_pcb (version 20221018) (generator pcbnew)
  (layers (0 "F.Cu" signal) (31 "B.Cu" signal) (44 "Edge.Cuts" user))
  (net 0 "")
  (footprint "Test:Mix" (layer "F.Cu") (at 10 10 90)
    (property "Reference" "F1")
    (pad "1" smd rect (at 1 0 90) (size 2 1) (layers "F.Cu"))
    (pad "2" smd roundrect (at -1 0 135) (size 2 1) (layers "F.Cu") (roundrect_rratio 0.25))
    (pad "3" thru_hole circle (at 0 1.5 90) (size 1.2 1.2) (drill 0.6) (layers "*.Cu"))
    (pad "4" thru_hole oval (at 0 -1.5 90) (size 1 2) (drill 0.5) (layers "*.Cu"))
    (pad "5" smd trapezoid (at 3 0 90) (size 2 2) (rect_delta 0 1) (layers "F.Cu"))
    (pad "6" smd roundrect (at -3 0 90) (size 2 2) (layers "F.Cu")
      (roundrect_rratio 0) (chamfer_ratio 0.25) (chamfer top_left))
  )
  (footprint "Test:Back" (layer "B.Cu") (at 30 10 90)
    (property "Reference" "B1")
    (pad "1" smd rect (at 1 0 180) (size 2 1) (layers "B.Cu"))
    (pad "2" smd custom (at 0 -10 90) (size 0.2 0.2) (layers "B.Cu")
      (options (clearance outline) (anchor rect))
      (primitives (gr_poly (pts (xy 0 0) (xy 2 0) (xy 0 1)) (width 0) (fill yes))))
  )
  (gr_rect (start 0 0) (end 40 40) (layer "Edge.Cuts") (width 0.1))
))BOARD";

// A bounding box in design units; the defaulted == lets EXPECT_EQ compare boxes and operator<<
// prints them on failure. An all-zero Box in a case means that only the ring count is checked.
struct Box {
    int32_t left, bottom, right, top;
    friend bool operator==(const Box&, const Box&) = default;
};
std::ostream& operator<<(std::ostream& o, const Box& b) {
    return o << b.left << " " << b.bottom << " " << b.right << " " << b.top;
}

TEST(KicadBoard, PadsKeepTheirShapesAndTurns) {
    kicad::ImportReport report;
    const auto d = read(kPadShapes, report);
    ASSERT_EQ(d.components.size(), 2u);
    struct Case {
        const char* ref;
        int32_t pin;
        int32_t shape;
        int32_t angle;  // in the symbol
        Box box;        // of the outline on the board; round pads: the circle's
        size_t rings;
    } cases[] = {
        // turned with its footprint only: 1 mm across x, 2 mm along y on the board
        {"F1", 1, design::kPadRect, 0, {950000, -1000000, 1050000, -800000}, 1},
        {"F1", 2, design::kPadRoundRect, 45000, {0, 0, 0, 0}, 1},
        {"F1", 3, design::kPadRound, 0, {1090000, -1060000, 1210000, -940000}, 0},
        {"F1", 4, design::kPadOval, 0, {750000, -1050000, 950000, -950000}, 1},
        // the trapezoid: 1 mm at its top, 3 mm at its bottom, both along y after the turn
        {"F1", 5, design::kPadPolygon, 0, {900000, -850000, 1100000, -550000}, 1},
        {"F1", 6, design::kPadPolygon, 0, {900000, -1400000, 1100000, -1200000}, 1},
        // back side: the footprint's turn and the pad's own half turn
        {"B1", 1, design::kPadRect, 270000, {2900000, -950000, 3100000, -850000}, 1},
        {"B1", 2, design::kPadPolygon, 0, {1990000, -1010000, 2100000, -800000}, 2},
    };
    // The reference's component is looked up by name; if several share it, the last one wins.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ref) + " pin " + std::to_string(c.pin));
        const design::Component* comp = nullptr;
        for (const auto& x : d.components)
            if (x.name == c.ref) comp = &x;
        ASSERT_TRUE(comp);
        // Symbol, pad and pad stack numbers are 1-based; at() makes a wrong number throw instead
        // of reading out of range.
        const design::Symbol& sym = d.symbols.at(static_cast<size_t>(comp->symbol - 1));
        const design::Pad& pad = sym.pads.at(static_cast<size_t>(c.pin - 1));
        const design::PadStack& stack = sym.padStacks.at(static_cast<size_t>(pad.padStack - 1));
        EXPECT_EQ(stack.shape, c.shape);
        // Pad 2 shows how angles add up: 135 degrees in a footprint turned 90 leaves 45000 in the
        // symbol.
        EXPECT_EQ(pad.angle, c.angle);
        // Round pads are checked by centre and radius instead of an outline. For pad 3, (0, 1.5)
        // in a footprint at (10, 10) turned 90 lands at (1150000, -1000000), and a size of 1.2 mm
        // gives a width of 120000, so the radius is 60000.
        if (c.shape == design::kPadRound) {
            const Point at = design::place(*comp, {pad.x, pad.y});
            const int32_t r = stack.widthUnits / 2;
            EXPECT_EQ((Box{at.x - r, at.y - r, at.x + r, at.y + r}), c.box);
            // A drill of 0.6 mm is 60000 units.
            EXPECT_EQ(stack.drillUnits, 60000);
            continue;
        }
        const auto rings = design::padOutline(*comp, pad, stack);
        ASSERT_EQ(rings.size(), c.rings);
        if (c.box == Box{}) continue;
        // Starting from the opposite extremes lets the first point set all four edges.
        Box box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (const auto& ring : rings)
            for (const Point& p : ring)
                box = {std::min(box.left, p.x), std::min(box.bottom, p.y), std::max(box.right, p.x),
                       std::max(box.top, p.y)};
        EXPECT_EQ(box, c.box);
    }
    // The custom triangle on the back keeps its corners where the board has them.
    const auto& b1 = d.components[1];
    const auto& back = d.symbols.at(static_cast<size_t>(b1.symbol - 1));
    const auto rings = design::padOutline(b1, back.pads[1], back.padStacks[1]);
    ASSERT_EQ(rings.size(), 2u);
    std::vector<Point> triangle = rings[1];
    std::sort(triangle.begin(), triangle.end(),
              [](Point a, Point b) { return std::tie(a.x, a.y) < std::tie(b.x, b.y); });
    EXPECT_EQ(triangle,
              (std::vector<Point>{{2000000, -1000000}, {2000000, -800000}, {2100000, -1000000}}));

    // The chamfered corner: five corners, the cut one at the board's upper left of the pad
    // before the footprint's turn.
    const auto& f1 = d.components[0];
    const auto& front = d.symbols.at(static_cast<size_t>(f1.symbol - 1));
    // A roundrect with zero radius and one chamfered corner becomes a polygon: three untouched
    // corners plus two points for the cut corner make five.
    EXPECT_EQ(
        front.padStacks.at(static_cast<size_t>(front.pads[5].padStack - 1)).outlines.at(0).size(),
        5u);
}

// Design layers are indexed directly: front copper is expected at 2 and back copper at 29, the
// same 29 the back trace's points carry in the track test.
TEST(KicadBoard, LayersMapToDesignLayers) {
    kicad::ImportReport report;
    const auto d = read(kicad::testing::kBoard, report);
    EXPECT_EQ(d.layers[2].name, "F.Cu");
    EXPECT_EQ(d.layers[3].name, "GND plane");
    EXPECT_EQ(d.layers[29].name, "B.Cu");
}

TEST(KicadBoard, TracksChainPerNetAndLayerAndBreakAtJunctions) {
    kicad::ImportReport report;
    const auto d = read(kicad::testing::kBoard, report);
    EXPECT_EQ(report.trackPieces, 8);
    EXPECT_EQ(report.vias, 2);
    std::vector<const design::Trace*> sig;
    for (const auto& t : d.traces)
        if (t.net == 2) sig.push_back(&t);
    ASSERT_EQ(sig.size(), 4u) << "three pieces meet at (20, 19): three front traces, one back";
    // Counts pieces per trace as its points minus one, leaving out arc-centre points, which are
    // extra records and not ends, and skipping the outline. The back trace has four points, one of
    // them an arc centre, so it counts 2 pieces.
    int pieces = 0;
    for (const auto& t : d.traces) {
        if (t.number == design::kOutlineTrace) continue;
        for (const auto& p : t.points) pieces += !(p.flags & design::kPointArcCentre);
        --pieces;
    }
    EXPECT_EQ(pieces, report.trackPieces);

    const design::Trace* back = nullptr;
    // The back trace is told apart by the layer of its first point.
    for (const auto* t : sig)
        if (t->points.front().layer == 29) back = t;
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->points.size(), 4u);
    EXPECT_EQ(back->points[0].flags, design::kPointVia);
    // The arc centre point keeps the offset to the centre and the radius: 300000 and -400000 give
    // a radius of 500000.
    EXPECT_EQ(back->points[1].flags, design::kPointArcCentre | design::kArcClockwise);
    EXPECT_EQ(back->points[1].centreDx, 300000);
    EXPECT_EQ(back->points[1].centreDy, -400000);
    EXPECT_EQ(back->points[1].radius, 500000);
    EXPECT_EQ(back->points[0].width, 30000);
    EXPECT_EQ(back->points[2].flags, design::kPointBend);
    EXPECT_EQ(back->points[3].flags, design::kPointNode);
    EXPECT_EQ(back->points[3].node, nodeOf(d, "U1", 1).number);
}

TEST(KicadBoard, ZonesBecomeCopperAreasAndKeepOutsAreSkipped) {
    kicad::ImportReport report;
    const auto d = read(kicad::testing::kBoard, report);
    EXPECT_EQ(report.zones, 1);
    EXPECT_EQ(report.skippedZones, 1);
    // The copper-area symbol is expected first among the symbols. Its eight items form two chains
    // of four: items 0 to 3 on layer 2, the last flagged as chain end, and items 4 to 7 on layer
    // 29.
    const auto& areas = d.symbols.front();
    ASSERT_EQ(areas.name, "@COPPAR");
    EXPECT_EQ(areas.number, design::copperAreaSymbol(1));
    ASSERT_EQ(areas.items.size(), 8u) << "one chain of four on each of two layers";
    EXPECT_EQ(areas.items[0].layer, 2);
    EXPECT_EQ(areas.items[4].layer, 29);
    EXPECT_EQ(areas.items[0].mask, 16);
    EXPECT_EQ(areas.items[0].link, 1);
    EXPECT_EQ(areas.items[3].flags, design::kItemOutline | design::kItemChainLast);
}

TEST(KicadBoard, OutlineIsChainedClosedAndCutOutsAreReported) {
    kicad::ImportReport report;
    const auto d = read(kicad::testing::kBoard, report);
    const auto& outline = d.traces.front();
    ASSERT_EQ(outline.number, design::kOutlineTrace);
    EXPECT_EQ(outline.points.front().x, outline.points.back().x);
    EXPECT_EQ(outline.points.front().y, outline.points.back().y);
    EXPECT_EQ(outline.points.size(), 14u)
        << "four corners, eight arc points, the arc end and the closing point";
    EXPECT_EQ(report.cutouts, 1);
    ASSERT_FALSE(report.warnings.empty());
    // Every outline point must stay within 0 to 40 mm in x and within 0 to -40 mm in design y,
    // since y is negated.
    for (const auto& p : outline.points) {
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.x, 4000000);
        EXPECT_LE(p.y, 0);
        EXPECT_GE(p.y, -4000000);
    }
}

// The vertices lie on a circle of radius 50 mm around (50, 50) mm, written with std::to_string's
// six decimals. The outline may have at most 99 points but must keep at least 20.
TEST(KicadBoard, ManySidedOutlinesStayUnderOneHundredRecords) {
    std::string board = "(kicad_pcb (version 20211014) (net 0 \"\")\n";
    // A 400-sided polygon approximating a circle of 50 mm.
    board += "(gr_poly (pts";
    for (int i = 0; i < 400; ++i)
        board += " (xy " + std::to_string(50 + 50 * std::cos(i * 2 * M_PI / 400)) + " " +
                 std::to_string(50 + 50 * std::sin(i * 2 * M_PI / 400)) + ")";
    board += ") (layer \"Edge.Cuts\") (width 0.1)))";
    kicad::ImportReport report;
    const auto d = read(board, report);
    EXPECT_LE(d.traces.front().points.size(), 99u);
    EXPECT_GE(d.traces.front().points.size(), 20u);
}

// Newer syntax: the reference and value come from property lists, locking comes from "(locked
// yes)" instead of a bare flag, and the outline uses gr_rect with a stroke list.
TEST(KicadBoard, NewerTokensAreRead) {
    constexpr const char* kKicad8 = R"BOARD((kicad_pcb (version 20240108) (generator "pcbnew")
  (layers (0 "F.Cu" signal) (31 "B.Cu" signal) (25 "Edge.Cuts" user))
  (net 0 "") (net 1 "GND")
  (footprint "Connector:J" (layer "F.Cu") (uuid "x") (at 5 5)
    (property "Reference" "J1" (at 0 0 0) (layer "F.SilkS"))
    (property "Value" "CONN_01x02" (at 0 0 0) (layer "F.Fab"))
    (locked yes)
    (pad "1" thru_hole circle (at 0 0) (size 1.7 1.7) (drill 1) (layers "*.Cu" "*.Mask") (net 1 "GND") (uuid "y")))
  (gr_rect (start 0 0) (end 10 10) (stroke (width 0.1) (type solid)) (fill none) (layer "Edge.Cuts"))
  (segment (start 5 5) (end 8 5) (width 0.25) (layer "B.Cu") (net 1) (uuid "z"))
))BOARD";
    kicad::ImportReport report;
    const auto d = read(kKicad8, report);
    ASSERT_EQ(d.components.size(), 1u);
    EXPECT_EQ(d.components[0].name, "J1");
    EXPECT_EQ(d.components[0].flags, design::kComponentLocked);
    EXPECT_EQ(d.devices[0].name, "CONN_01x02");
    // The rectangle becomes five outline points: four corners and the closing point.
    EXPECT_EQ(d.traces.front().points.size(), 5u);
    // Two traces are expected: the outline and the one back-copper segment. The segment starts on
    // the through-hole pad at (5, 5), so its first point is a node.
    ASSERT_EQ(d.traces.size(), 2u);
    EXPECT_EQ(d.traces[1].points[0].flags, design::kPointNode)
        << "a through-hole pad is on every copper layer";
}

// Older syntax: module instead of footprint, fp_text for reference and value, and unquoted layer
// names. A footprint on B.Cu is expected to be mirrored.
TEST(KicadBoard, OlderTokensAreRead) {
    constexpr const char* kKicad5 = R"BOARD((kicad_pcb (version 20171130) (host pcbnew "(5.1.0)")
  (layers (0 F.Cu signal) (31 B.Cu signal) (44 Edge.Cuts user))
  (net 0 "") (net 1 GND)
  (module R_0805 (layer B.Cu) (tedit 0) (tstamp 0) (at 5 5)
    (fp_text reference R9 (at 0 0) (layer B.SilkS))
    (fp_text value 1k (at 0 0) (layer B.Fab))
    (pad 1 smd rect (at -1 0) (size 1 1) (layers B.Cu B.Paste B.Mask) (net 1 GND)))
  (gr_line (start 0 10) (end 0 0) (layer Edge.Cuts) (width 0.1))
  (gr_line (start 0 0) (end 10 0) (layer Edge.Cuts) (width 0.1))
  (gr_arc (start 10 10) (end 10 0) (angle 90) (layer Edge.Cuts) (width 0.1))
  (gr_line (start 20 10) (end 0 10) (layer Edge.Cuts) (width 0.1))
))BOARD";
    kicad::ImportReport report;
    const auto d = read(kKicad5, report);
    ASSERT_EQ(d.components.size(), 1u);
    EXPECT_EQ(d.components[0].name, "R9");
    EXPECT_EQ(d.components[0].flags, design::kComponentMirrored);
    const auto& n = d.nodes.at(0);
    // The pad at (-1, 0) in the module at (5, 5) is expected at (4, 5) mm, which is (400000,
    // -500000).
    EXPECT_EQ((Point{n.x, n.y}), (Point{400000, -500000}));
    EXPECT_TRUE(report.warnings.empty()) << report.warnings.front();
    const auto& outline = d.traces.front();
    EXPECT_EQ(outline.points.front().x, outline.points.back().x);
    // The quarter arc around (10, 10) from (10, 0) to (20, 10) bulges towards (17.07, 2.93).
    bool bulge = false;
    for (const auto& p : outline.points)
        bulge |= p.x > 1600000 && p.x < 1800000 && p.y < -200000 && p.y > -400000;
    EXPECT_TRUE(bulge);
}

TEST(KicadBoard, BadBoardsNameTheLineAndTheProblem) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"(kicad_sch (version 20211014))", "expected (kicad_pcb ...)"},
        {"(kicad_pcb (generator pcbnew))", "expected (version ...)"},
        {"(kicad_pcb\n (version 20990101))", "line 2: unsupported board file version 20990101"},
        {"(kicad_pcb (version 20211014) (net 0 \"\"))", "missing board outline"},
        {"(kicad_pcb (version 20211014)\n(footprint \"x\" (layer \"F.Cu\")))",
         "line 2: expected (at x y)"},
        {"(kicad_pcb (version 20211014)\n(segment (start 1 x) (end 2 2) (layer \"F.Cu\")))",
         "line 2: expected a number"},
        {"(kicad_pcb (version 20211014)\n(net 1 \"A\")", "expected ')'"},
    };
    for (const auto& c : cases) {
        kicad::ImportReport report;
        try {
            read(c.text, report);
            // Reached only when nothing was thrown; an exception of any other type leaves the test
            // and fails it.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const kicad::FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

// The directory name combines the process id and the test name, so parallel runs and tests don't
// share files; TearDown removes it with everything in it.
class ImportFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("qor_kicad_" + std::to_string(::getpid()) +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string write(const std::string& name, const std::string& text) {
        const auto path = (dir_ / name).string();
        // Binary mode writes the text with no newline translation.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::filesystem::path dir_;
};

TEST_F(ImportFile, WritesADesignTheKernelCanOpen) {
    const std::string board = write("b.kicad_pcb", kicad::testing::kBoard);
    const std::string out = (dir_ / "b.qdb").string();
    kicad::ImportReport report;
    std::string error;
    ASSERT_TRUE(kicad::importBoardFile(board, out, report, error)) << error;
    auto file = design::DesignFile::open(out, error);
    ASSERT_TRUE(file) << error;
    design::Design d;
    ASSERT_TRUE(file->load(d, error));
    EXPECT_EQ(d.components.size(), 2u);
    // Importing again replaces the design.
    ASSERT_TRUE(kicad::importBoardFile(board, out, report, error)) << error;
}

// A failed import must not create the output, must not touch an existing one, must fail for a
// missing input, and must leave no ".importing" file in the directory.
TEST_F(ImportFile, BadInputLeavesNoFileAndKeepsAnOldOne) {
    const std::string bad = write("bad.kicad_pcb", "(kicad_pcb (version 20211014)\n(net 1 \"A\"");
    const std::string out = (dir_ / "out.qdb").string();
    kicad::ImportReport report;
    std::string error;
    EXPECT_FALSE(kicad::importBoardFile(bad, out, report, error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(out));
    std::ofstream(out) << "previous";
    EXPECT_FALSE(kicad::importBoardFile(bad, out, report, error));
    std::ifstream in(out);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "previous");
    EXPECT_FALSE(kicad::importBoardFile((dir_ / "missing.kicad_pcb").string(), out, report, error));
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        EXPECT_EQ(entry.path().string().find(".importing"), std::string::npos) << entry.path();
}

// Power properties are converted to watts, so "250mW" gives 0.25 and "1.5 W" gives 1.5. "lots"
// can't be read, so U1 gets one warning and no entry. The record holds one "reference,watts" line
// per component in board order.
TEST_F(ImportFile, PowerPropertiesAreKeptAsARecord) {
    const std::string board =
        write("p.kicad_pcb", R"BOARD((kicad_pcb (version 20240108) (generator "pcbnew")
  (layers (0 "F.Cu" signal) (31 "B.Cu" signal) (25 "Edge.Cuts" user))
  (net 0 "")
  (footprint "R:R" (layer "F.Cu") (at 2 2)
    (property "Reference" "R1" (at 0 0 0) (layer "F.SilkS"))
    (property "Power" "250mW" (at 0 0 0) (layer "F.Fab")))
  (footprint "Q:Q" (layer "B.Cu") (at 5 5)
    (property "Reference" "Q1" (at 0 0 0) (layer "F.SilkS"))
    (property "Power" "1.5 W" (at 0 0 0) (layer "F.Fab")))
  (footprint "U:U" (layer "F.Cu") (at 8 8)
    (property "Reference" "U1" (at 0 0 0) (layer "F.SilkS"))
    (property "Power" "lots" (at 0 0 0) (layer "F.Fab")))
  (gr_rect (start 0 0) (end 10 10) (stroke (width 0.1) (type solid)) (fill none) (layer "Edge.Cuts"))
))BOARD");
    const std::string out = (dir_ / "p.qdb").string();
    kicad::ImportReport report;
    std::string error;
    ASSERT_TRUE(kicad::importBoardFile(board, out, report, error)) << error;
    using Power = std::pair<std::string, double>;
    EXPECT_EQ(report.componentPowerW, (std::vector<Power>{{"R1", 0.25}, {"Q1", 1.5}}));
    ASSERT_EQ(report.warnings.size(), 1u);
    EXPECT_NE(report.warnings[0].find("U1"), std::string::npos) << report.warnings[0];
    auto file = design::DesignFile::open(out, error);
    ASSERT_TRUE(file) << error;
    const int32_t record = file->findRecord(kicad::kPowerRecordName);
    ASSERT_NE(record, 0);
    // The 64-byte buffer holds the 15 expected bytes, and the string is cut to the count that
    // readRecord returns.
    std::string text(64, '\0');
    text.resize(file->readRecord(record, 0, text.data(), text.size()));
    EXPECT_EQ(text, "R1,0.25\nQ1,1.5\n");
}

}  // namespace
