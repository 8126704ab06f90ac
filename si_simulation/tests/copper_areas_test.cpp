// Copper areas as triangles of the circuit, and the pads, vias and bend points joined to them.
#include "qor/si/copper_areas.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fixture.h"
#include "qor/design/builder.h"
#include "qor/kernel/kernel.h"

namespace qor::si {
namespace {

// Records what the stage gives the circuit.
class RecordingSink : public PolygonSink {
  public:
    struct Link {
        int32_t polygon;
        double x, y;
    };
    int32_t addPolygon(double z) override {
        heights.push_back(z);
        corners.emplace_back();
        return static_cast<int32_t>(corners.size());
    }
    void addPoint(int32_t polygon, double x, double y) override {
        corners.at(static_cast<size_t>(polygon - 1)).push_back({x, y});
    }
    void linkPoint(int32_t polygon, double x, double y) override {
        links.push_back({polygon, x, y});
    }
    std::vector<double> heights;
    std::vector<std::vector<AreaVertex>> corners;
    std::vector<Link> links;
};

double area(const AreaTriangle& t) {
    return std::abs((t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.c.x - t.a.x) * (t.b.y - t.a.y)) / 2;
}

double polygonArea(const std::vector<AreaVertex>& v) {
    double twice = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const AreaVertex a = v[i], b = v[(i + 1) % v.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::abs(twice) / 2;
}

TEST(CopperAreas, OrientationAndPointInTriangle) {
    const AreaVertex a{0, 0}, b{100, 0}, c{0, 100};
    EXPECT_EQ(orientation(a, b, c), 1);
    EXPECT_EQ(orientation(a, c, b), -1);
    EXPECT_EQ(orientation(a, b, {200, 0}), 0);
    struct Case {
        AreaVertex p;
        bool inside;
    } cases[] = {{{10, 10}, true},  {{50, 50}, true},  // on the long edge
                 {{0, 0}, true},    {{50, 0}, true},   // a corner, an edge
                 {{51, 50}, false}, {{-1, 10}, false}, {{10, -1}, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.p.x << "," << k.p.y);
        EXPECT_EQ(pointInTriangle(k.p, a, b, c), k.inside);
        EXPECT_EQ(pointInTriangle(k.p, a, c, b), k.inside);  // either winding
    }
}

TEST(CopperAreas, OutlinesBecomeTrianglesCoveringTheArea) {
    struct Case {
        const char* name;
        std::vector<AreaVertex> outline;
        size_t triangles;
    } cases[] = {
        {"square counter-clockwise", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 2},
        {"square clockwise", {{0, 0}, {0, 100}, {100, 100}, {100, 0}}, 2},
        {"collinear middle vertex", {{0, 0}, {0, 50}, {0, 100}, {100, 100}, {100, 0}}, 2},
        {"L shape", {{0, 0}, {0, 200}, {100, 200}, {100, 100}, {200, 100}, {200, 0}}, 4},
        {"triangle", {{0, 0}, {50, 80}, {100, 0}}, 1},
        {"leftmost not first", {{100, 0}, {100, 100}, {0, 100}, {0, 0}}, 2},
        {"two vertices", {{0, 0}, {100, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        const auto triangles = triangulateArea(c.outline, 5.0, {}, sink);
        ASSERT_EQ(triangles.size(), c.triangles);
        ASSERT_EQ(sink.corners.size(), c.triangles);
        double covered = 0;
        for (size_t i = 0; i < triangles.size(); ++i) {
            EXPECT_EQ(triangles[i].polygon, static_cast<int32_t>(i + 1));
            EXPECT_EQ(sink.corners[i].size(), 3u);
            EXPECT_EQ(sink.heights[i], 5.0);
            EXPECT_GT(area(triangles[i]), 0);  // no triangle through collinear points
            covered += area(triangles[i]);
        }
        if (c.triangles > 0) {
            EXPECT_DOUBLE_EQ(covered, polygonArea(c.outline));
        }
    }
}

TEST(CopperAreas, ACounterClockwiseSquareIsTakenInReverse) {
    RecordingSink sink;
    const auto t = triangulateArea({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 0, {}, sink);
    ASSERT_EQ(t.size(), 2u);
    // Reversed to (0,100), (100,100), (100,0), (0,0): the first ear is cut at (100,100).
    EXPECT_EQ(t[0].a.x, 100);
    EXPECT_EQ(t[0].a.y, 100);
    EXPECT_EQ(t[0].b.x, 0);
    EXPECT_EQ(t[0].b.y, 100);
    EXPECT_EQ(t[0].c.x, 100);
    EXPECT_EQ(t[0].c.y, 0);
    EXPECT_EQ(t[0].minX, 0);
    EXPECT_EQ(t[0].maxY, 100);
}

TEST(CopperAreas, CornersAreRoundedAndDisplaced) {
    RecordingSink sink;
    const auto t = triangulateArea({{0.4, 0.6}, {10.5, 20}, {20, 0}}, 1, {1000, -2000}, sink);
    ASSERT_EQ(t.size(), 1u);
    ASSERT_EQ(sink.corners.size(), 1u);
    for (const AreaVertex& v : sink.corners[0]) {
        EXPECT_EQ(v.x, std::round(v.x));
        EXPECT_EQ(v.y, std::round(v.y));
    }
    EXPECT_EQ(sink.corners[0][0].x, 1000);  // (0.4, 0.6) rounded, then moved
    EXPECT_EQ(sink.corners[0][0].y, -1999);
    EXPECT_EQ(t[0].a.x, 0.4);  // the triangle keeps the undisplaced corners
}

TEST(CopperAreas, ASelfCrossingOutlineEnds) {
    // A bow tie and a spike folded back on itself: no scan may run forever.
    for (const std::vector<AreaVertex>& outline :
         {std::vector<AreaVertex>{{0, 0}, {100, 100}, {100, 0}, {0, 100}},
          std::vector<AreaVertex>{{0, 0}, {100, 0}, {0, 0}, {100, 0}, {50, 50}, {60, 10}}}) {
        RecordingSink sink;
        const auto t = triangulateArea(outline, 0, {}, sink);
        EXPECT_LE(t.size(), outline.size());
    }
}

TEST(CopperAreas, APointOnAnEdgeFindsItsTriangle) {
    RecordingSink sink;
    const auto t = triangulateArea({{0, 0}, {0, 100}, {100, 100}, {100, 0}}, 0, {}, sink);
    EXPECT_NE(triangleAt(t, {50, 50}), 0);  // on the diagonal both share
    EXPECT_NE(triangleAt(t, {100, 40}), 0);
    EXPECT_NE(triangleAt(t, {0, 0}), 0);
    EXPECT_EQ(triangleAt(t, {101, 50}), 0);
    EXPECT_EQ(triangleAt({}, {0, 0}), 0);
}

// A board with copper areas of one net on both sides, pads of a top part, a mirrored part and a
// through-hole part on them, and a trace with a bend point and a via inside the top area.
struct AreaBoard {
    int32_t gnd = 0, other = 0;
    int32_t top = 0, bottom = 0, drilled = 0, outside = 0;
    design::Design build(bool nodeOnTracePoint) {
        design::DesignBuilder b("Areas");
        const int32_t smd =
            b.addSymbol("PAD1", {{1, "1", 0, 0, 0}}, {-50000, -50000, 50000, 50000});
        const int32_t tht =
            b.addSymbol("TH1", {{1, "1", 0, 0, 0}}, {-50000, -50000, 50000, 50000}, true);
        gnd = b.addNet("GND");
        other = b.addNet("OTHER");
        top = b.addComponent("T1", smd, 0, {1000000, 1000000});
        bottom = b.addComponent("B1", smd, 0, {1500000, 1500000}, 0, true);
        drilled = b.addComponent("H1", tht, 0, {500000, 1800000});
        outside = b.addComponent("X1", smd, 0, {5000000, 5000000});
        const int32_t nTop = b.connect(gnd, top, 1);
        b.connect(gnd, bottom, 1);
        b.connect(gnd, drilled, 1);
        b.connect(gnd, outside, 1);
        b.trace(gnd, 2, 25400)
            .fromNode(nTop)
            .bendTo({1200000, 400000})
            .viaTo({1700000, 400000}, 29)
            .bendTo({3000000, 400000});
        // The same square on the component side and on the solder side.
        const std::vector<design::Point> square{
            {0, 0}, {2000000, 0}, {2000000, 2000000}, {0, 2000000}};
        b.addCopperArea(gnd, K_LAYER_COMPONENT_SIDE, square);
        b.addCopperArea(gnd, K_LAYER_SOLDER_SIDE, square);
        design::Design d = b.take();
        if (nodeOnTracePoint)
            for (auto& n : d.nodes)
                if (n.number == nTop) n.flags |= 4;
        return d;
    }
};

double layerHeight(int32_t layer) {
    return layer == K_LAYER_COMPONENT_SIDE ? 62.0 : 0.0;
}

TEST(CopperAreasOnABoard, PadsReachTheAreasOfTheirSide) {
    AreaBoard board;
    testing::OpenedDesign opened(board.build(false));
    ASSERT_TRUE(opened.ok());
    RecordingSink sink;
    EXPECT_TRUE(addCopperAreas({0, board.gnd}, layerHeight, {100, 200}, sink));
    ASSERT_EQ(sink.corners.size(), 4u);  // two squares, two triangles each
    EXPECT_EQ(sink.heights[0], 62.0);
    EXPECT_EQ(sink.heights[2], 0.0);
    // Top area: T1's surface pad and H1's drilled pad; bottom area: B1 (mirrored) and H1.
    std::vector<std::pair<double, double>> topLinks, bottomLinks;
    for (const auto& l : sink.links)
        (l.polygon <= 2 ? topLinks : bottomLinks).push_back({l.x, l.y});
    using P = std::pair<double, double>;
    EXPECT_EQ(topLinks, (std::vector<P>{{1000100, 1000200}, {500100, 1800200}}));
    EXPECT_EQ(bottomLinks, (std::vector<P>{{1500100, 1500200}, {500100, 1800200}}));
}

TEST(CopperAreasOnABoard, ANodeOnATracePointJoinsViasAndBendsFromThenOn) {
    AreaBoard board;
    testing::OpenedDesign opened(board.build(true));
    ASSERT_TRUE(opened.ok());
    RecordingSink sink;
    EXPECT_TRUE(addCopperAreas({board.gnd}, layerHeight, {}, sink));
    // T1's node lies on a trace point: its pad is not joined, but the trace's bend point on the
    // component side and its via are, on both areas (met on the first, so both get them).
    std::vector<std::pair<double, double>> topLinks, bottomLinks;
    for (const auto& l : sink.links)
        (l.polygon <= 2 ? topLinks : bottomLinks).push_back({l.x, l.y});
    using P = std::pair<double, double>;
    EXPECT_EQ(topLinks, (std::vector<P>{{500000, 1800000}, {1200000, 400000}, {1700000, 400000}}));
    EXPECT_EQ(bottomLinks,
              (std::vector<P>{{1500000, 1500000}, {500000, 1800000}, {1700000, 400000}}));
}

TEST(CopperAreasOnABoard, ANetWithoutAreasAddsNothing) {
    AreaBoard board;
    testing::OpenedDesign opened(board.build(false));
    ASSERT_TRUE(opened.ok());
    RecordingSink sink;
    EXPECT_FALSE(addCopperAreas({board.other, 0}, layerHeight, {}, sink));
    EXPECT_TRUE(sink.corners.empty());
    EXPECT_TRUE(sink.links.empty());
}

}  // namespace
}  // namespace qor::si
