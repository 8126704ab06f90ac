/*
 * Tests the model's placement geometry and what DesignBuilder records. The first tests feed place,
 * padOutline and arcMidpoint fixed inputs and compare exact integer results, so any change to the
 * order of mirror, turn and shift, or to the rounding, shows up here. The builder tests check that
 * connected nodes sit on pins placed by the same rule and that a trace keeps one point of the
 * right kind per chained call. They also check how a copper area is stored as a chain of outline
 * items on a symbol.
 */
#include "qor/design/builder.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qor::design;

namespace {

TEST(Placement, MirrorsThenRotatesThenMoves) {
    struct Case {
        int32_t angle;
        bool mirrored;
        Point expected;
    } cases[] = {
        {0, false, {1100, 2050}}, {90000, false, {950, 2100}}, {180000, false, {900, 1950}},
        {0, true, {900, 2050}},   {90000, true, {950, 1900}},  {-90000, false, {1050, 1900}},
    };
    // Each expected value is (1000, 2000) plus (100, 50) mirrored and turned. For -90000 the turn
    // gives (50, -100), so the result is (1050, 1900). For 180000 it gives (-100, -50), so the
    // result is (900, 1950).
    for (const auto& c : cases) {
        Component comp;
        comp.x = 1000, comp.y = 2000, comp.angle = c.angle;
        comp.flags = c.mirrored ? kComponentMirrored : 0;
        EXPECT_EQ(place(comp, {100, 50}), c.expected) << c.angle << " " << c.mirrored;
    }
}

// Pad outlines on the board: a pad's own turn, then the component's mirror and turn.
TEST(PadOutline, TurnsWithThePadAndTheComponent) {
    PadStack rect;
    rect.shape = kPadRect, rect.widthUnits = 200, rect.heightUnits = 100;
    Pad pad;
    // The pad sits 1000 to the right of the component origin, so a pad turn and a component turn
    // move the corners to different places.
    pad.x = 1000, pad.y = 0;
    struct Case {
        const char* what;
        int32_t padAngle, componentAngle;
        bool mirrored;
        std::vector<Point> corners;  // counter-clockwise from the pad's own lower right
    } cases[] = {
        {"plain", 0, 0, false, {{1100, -50}, {1100, 50}, {900, 50}, {900, -50}}},
        {"pad turned", 90000, 0, false, {{1050, 100}, {950, 100}, {950, -100}, {1050, -100}}},
        {"component turned", 0, 90000, false, {{50, 1100}, {-50, 1100}, {-50, 900}, {50, 900}}},
        {"mirrored", 0, 0, true, {{-1100, -50}, {-1100, 50}, {-900, 50}, {-900, -50}}},
        {"mirrored, both turned",
         90000,
         90000,
         true,
         {{-100, -1050}, {-100, -950}, {100, -950}, {100, -1050}}},
    };
    // In the last case, corner (100, -50) turns to (50, 100), moves to (1050, 100), mirrors to
    // (-1050, 100) and turns to (-100, -1050).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // pad is shared across all cases, so each case must reset the only field it changes.
        pad.angle = c.padAngle;
        Component comp;
        comp.angle = c.componentAngle;
        comp.flags = c.mirrored ? kComponentMirrored : 0;
        const auto rings = padOutline(comp, pad, rect);
        ASSERT_EQ(rings.size(), 1u);
        EXPECT_EQ(rings[0], c.corners);
    }
}

// The bounding box of each ring is measured against the stack's size. The box starts at 0, which
// holds because every generated shape straddles the pad origin.
TEST(PadOutline, EveryShapeStaysWithinItsSize) {
    struct Case {
        int32_t shape, width, height, corner;
        size_t minPoints;
    } cases[] = {
        {kPadSquare, 0, 0, 0, 4},          {kPadRect, 300, 100, 0, 4},
        {kPadOval, 300, 100, 0, 18},       {kPadOval, 100, 300, 0, 18},
        {kPadRoundRect, 300, 200, 50, 12}, {kPadRoundRect, 300, 200, 500, 12},
    };
    // Oval rings have 18 points. A round rectangle has 20 with a corner of 50, and 18 when a
    // corner of 500 is cut back to 100, both above the floor of 12.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shape) + " " + std::to_string(c.width));
        PadStack k;
        k.shape = c.shape, k.sizeUnits = 300, k.widthUnits = c.width, k.heightUnits = c.height;
        k.cornerUnits = c.corner;
        const auto rings = padOutline(Component{}, Pad{}, k);
        ASSERT_EQ(rings.size(), 1u);
        EXPECT_GE(rings[0].size(), c.minPoints);
        // Square cases carry zero width and height and are measured against sizeUnits, 300.
        const int32_t w = c.width ? c.width : 300, h = c.height ? c.height : 300;
        int32_t left = 0, right = 0, bottom = 0, top = 0;
        for (const Point& p : rings[0])
            left = std::min(left, p.x), right = std::max(right, p.x),
            bottom = std::min(bottom, p.y), top = std::max(top, p.y);
        EXPECT_EQ(right - left, w);
        EXPECT_EQ(top - bottom, h);
    }
    PadStack round;
    round.shape = kPadRound, round.widthUnits = 100;
    EXPECT_TRUE(padOutline(Component{}, Pad{}, round).empty()) << "a circle has no corners";
    PadStack polygon;
    polygon.shape = kPadPolygon;
    // The second outline has only two points and is dropped, so one ring remains.
    polygon.outlines = {{{0, 0}, {10, 0}, {0, 10}}, {{0, 0}, {5, 5}}};
    EXPECT_EQ(padOutline(Component{}, Pad{}, polygon).size(), 1u)
        << "a ring of fewer than three points is no area";
}

TEST(ArcMidpoint, FollowsTheDirection) {
    TracePoint arc;
    // arcMidpoint reads only kArcClockwise among the flags, so kPointArcCentre alone means
    // counter-clockwise.
    arc.flags = kPointArcCentre;
    arc.centreDx = 0, arc.centreDy = 1000, arc.radius = 1000;  // centre (0, 1000) from start (0, 0)
    // Counter-clockwise from (0,0) to (0,2000) around (0,1000) passes (1000,1000).
    EXPECT_EQ(arcMidpoint({0, 0}, {0, 2000}, arc), (Point{1000, 1000}));
    arc.flags |= kArcClockwise;
    EXPECT_EQ(arcMidpoint({0, 0}, {0, 2000}, arc), (Point{-1000, 1000}));
    // The flags stay clockwise here, so this shows that radius 0 overrides the direction.
    arc.radius = 0;
    EXPECT_EQ(arcMidpoint({0, 0}, {0, 2000}, arc), (Point{0, 1000}))
        << "radius 0 is a straight segment";
}

TEST(Builder, NodesSitOnPlacedPinsAndTracesRecordTheirKinds) {
    DesignBuilder b("t");
    // Pin 1 sits at (-100000, 0) on the symbol. The component at (1000000, 1000000) turned 90000
    // moves it to (1000000, 900000), the value the node is checked against below.
    const int32_t sym = b.addSymbol("R", {{1, "1", -100000, 0, 0}, {2, "2", 100000, 0, 0}},
                                    {-150000, -50000, 150000, 50000});
    const int32_t r1 = b.addComponent("R1", sym, 0, {1000000, 1000000}, 90000);
    const int32_t net = b.addNet("N");
    const int32_t n1 = b.connect(net, r1, 1);
    const int32_t n2 = b.connect(net, r1, 2);
    EXPECT_EQ((Point{b.node(n1).x, b.node(n1).y}), (Point{1000000, 900000}));
    // Each chained call adds one trace point: a node, a bend, a via that also adds an entry to
    // vias, and a closing node.
    b.trace(net, 2, 20000)
        .fromNode(n1)
        .bendTo({1200000, 900000})
        .viaTo({1200000, 1100000}, 29)
        .toNode(n2);
    const Trace& t = b.design().traces.back();
    ASSERT_EQ(t.points.size(), 4u);
    EXPECT_EQ(t.points[0].flags, kPointNode);
    EXPECT_EQ(t.points[0].node, n1);
    EXPECT_EQ(t.points[1].flags, kPointBend);
    EXPECT_EQ(t.points[2].flags, kPointVia);
    EXPECT_EQ(t.points[2].layer, 29) << "the segment after a via runs on the new layer";
    EXPECT_EQ(t.points[3].node, n2);
    EXPECT_EQ(b.design().vias.size(), 1u);
    // Pin 9 is not on the symbol, so connect throws instead of returning a node number.
    EXPECT_THROW(b.connect(net, r1, 9), std::out_of_range);
}

TEST(Builder, CopperAreaChainsCarryTheirNetOnTheFirstItem) {
    DesignBuilder b("t");
    const int32_t net = b.addNet("GND");
    b.addCopperArea(net, 3, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    const Symbol& area = b.design().symbols.front();
    EXPECT_EQ(area.number, copperAreaSymbol(1));
    EXPECT_EQ(area.name, "@COPPAR");
    ASSERT_EQ(area.items.size(), 4u);
    // Only the first item carries kItemChainFirst and a non-zero mask, and the last carries
    // kItemChainLast, so a reader can find where the chain starts and stops.
    EXPECT_EQ(area.items[0].flags, kItemOutline | kItemChainFirst);
    EXPECT_EQ(area.items[0].mask, 16);
    EXPECT_EQ(area.items[3].flags, kItemOutline | kItemChainLast);
    EXPECT_EQ(area.items[3].mask, 0);
    for (const Item& it : area.items) EXPECT_EQ(it.link, net);
    // Each item runs from (x, y) by (dx, dy), so the last one ends at x = 0, the first corner.
    EXPECT_EQ(area.items[3].x + area.items[3].dx, 0) << "the chain closes";
}

}  // namespace
