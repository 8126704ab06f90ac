/*
 * Tests for the signal-integrity run: time-grid checks and sizing, PWL source voltages, arc angles
 * and board centring, layer heights, and whole runs driven through a library double that records
 * each call. RunSimulation is fed a small built board, a hand-made net set-up and a RunRequest.
 * The tests then compare the recorded call order, the handles written back into the stores, the
 * hook calls and the waveform file. The run shares SimRunState with the hooks: stop and unload
 * requests are made from inside pollEvents. state.circuit is checked while the run is open and
 * again after it ends.
 */
#include "qor/si/simulation_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "fixture.h"
#include "qor/design/builder.h"
#include "qor/si/net_traces.h"
#include "waveform.h"

namespace qor::si {
namespace {

using design::Point;
using testing::OpenedDesign;
using testing::RecordedFiles;
using testing::ScratchDir;

// Design units per millimetre: the 40 x 20 outline is later centred to -2e+06 .. 2e+06 and -1e+06
// .. 1e+06.
constexpr int32_t kMm = 100000;

// ---- The time grid

TEST(TimeGridTest, ValidateTimesGivesTheRefusalCode) {
    // One grid per row and the code ValidateTimes must return; 0 means accepted. The grid fields
    // are step, start time and limit, in seconds.
    struct Case {
        const char* what;
        SimTimes times;
        int code;
    };
    // Worked counts: 1e-6 / 10e-12 = 100000 steps is refused with 306, while 16e-6 / 0.5e-9 =
    // 32000 steps passes.
    const Case cases[] = {
        {"default grid", {1e-10, 0, 2e-7}, 0},
        {"no step", {0, 0, 2e-7}, 306},
        {"negative step", {-1e-10, 0, 2e-7}, 306},
        {"limit at the start", {1e-10, 2e-7, 2e-7}, 307},
        {"limit before the start", {1e-10, 3e-7, 2e-7}, 307},
        {"100000 steps", {10e-12, 0, 1e-6}, 306},
        {"32000 steps", {0.5e-9, 0, 16e-6}, 0},
        {"less than one step", {1e-6, 0, 0.5e-6}, 305},
        // Few written steps, but the run steps from t = 0 through 1 s.
        {"far start time", {100e-12, 1, 1 + 3e-6}, 306},
        {"whole run of a million steps", {1e-9, 0.99e-3, 1e-3}, 0},
        {"non-finite limit", {1e-10, 0, INFINITY}, 307},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ValidateTimes(c.times), c.code);
    }
}

// The 100000-step grid refused above shows exactly one message; a default SimTimes passes and adds
// none.
TEST(TimeGridTest, CheckTimesReportsTheRefusal) {
    RecordedFiles r;
    EXPECT_FALSE(CheckTimes({10e-12, 0, 1e-6}, r.messages));
    ASSERT_EQ(r.box.shown.size(), 1u);
    EXPECT_EQ(r.box.shown[0].text, "Time Step too small");
    EXPECT_TRUE(CheckTimes({}, r.messages));
    EXPECT_EQ(r.box.shown.size(), 1u);
}

// Square-pulse driver. In the cases below its period (rise + high + fall + low) becomes the time
// limit.
SimNode pulseDriver(double rise, double high, double fall, double low) {
    SimNode n;
    n.Kind = kNodeDriver;
    n.Function = kSquarePulse;
    n.TRise = rise;
    n.THigh = high;
    n.TFall = fall;
    n.TLow = low;
    return n;
}

// PWL driver on net 1. Node picks its breakpoints in PwlStepStore, and steps is how many of them
// the driver claims.
SimNode pwlDriver(int32_t node, int32_t steps) {
    SimNode n;
    n.Kind = kNodeDriver;
    n.Function = kPwlSource;
    n.Net = 1;
    n.Node = node;
    n.Steps = steps;
    return n;
}

TEST(TimeGridTest, CalculateCoversTheSourcesWithAFineEnoughStep) {
    SimStores stores;
    // Breakpoint rows are net, node, time, voltage and two more fields. The first row of node 9
    // carries 1e-9 and 8e-9, which come back as the start time and the limit.
    stores.PwlStepStore = {{1, 7, 0, 0, 0, 0},          {1, 7, 2e-9, 1, 0, 0},
                           {1, 7, 10e-9, 0, 0, 0},      {1, 8, 5e-9, 1, 0, 0},
                           {1, 9, 3e-9, 0, 1e-9, 8e-9}, {1, 9, 3e-9, 1, 0, 0}};
    SimNode sine;
    sine.Kind = kNodeDriver;
    sine.Function = kSinePulse;
    sine.Freq = 10e6;
    struct Case {
        const char* what;
        std::vector<SimNode> entries;
        bool maxPrecision;
        SimTimes expected;
    };
    // Worked values: the 20/50/20/50 ns pulse has a 140 ns period and a 20 ps step, halved to 10
    // ps at max. precision. 1 ns edges still get 10 ps. The 1000 ns period gets 1e-6 / 31999, not
    // 10 ps. The 10 MHz sine gets 100 ns and 100 ps. Node 7 ends at its 10 ns breakpoint.
    const Case cases[] = {
        {"square pulse", {pulseDriver(20e-9, 50e-9, 20e-9, 50e-9)}, false, {20e-12, 0, 140e-9}},
        {"square pulse, max. precision",
         {pulseDriver(20e-9, 50e-9, 20e-9, 50e-9)},
         true,
         {10e-12, 0, 140e-9}},
        {"fast edges, never below 10 ps",
         {pulseDriver(1e-9, 50e-9, 1e-9, 50e-9)},
         false,
         {10e-12, 0, 102e-9}},
        {"long period", {pulseDriver(1e-9, 499e-9, 1e-9, 499e-9)}, false, {1e-6 / 31999, 0, 1e-6}},
        {"sine", {sine}, false, {100e-12, 0, 100e-9}},
        {"PWL steps", {pwlDriver(7, 3)}, false, {10e-12, 0, 10e-9}},
        // One step gives the candidate 0: only the drivers after it set the step.
        {"PWL with one step, then a pulse",
         {pwlDriver(8, 1), pulseDriver(20e-9, 50e-9, 20e-9, 50e-9)},
         false,
         {20e-12, 0, 140e-9}},
        {"pulse, then PWL with one step",
         {pulseDriver(20e-9, 50e-9, 20e-9, 50e-9), pwlDriver(8, 1)},
         false,
         {10e-12, 0, 140e-9}},
        // Steps that share one time give a step so large that the check refuses it.
        {"PWL display window, steps at one time", {pwlDriver(9, 2)}, false, {1.7e305, 1e-9, 8e-9}},
        {"receivers only", {}, false, {10e-12, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Near-comparisons with a relative tolerance of 1e-9, because the steps are quotients such
        // as 1e-6 / 31999.
        const SimTimes t = CalculateTimes(c.entries, stores, c.maxPrecision);
        EXPECT_NEAR(t.TimeStep, c.expected.TimeStep, c.expected.TimeStep * 1e-9);
        EXPECT_DOUBLE_EQ(t.StartTime, c.expected.StartTime);
        EXPECT_NEAR(t.TimeLimit, c.expected.TimeLimit, c.expected.TimeLimit * 1e-9);
    }
    // The huge step from two breakpoints at one time is refused with 305, the same code as a step
    // longer than the limit.
    EXPECT_EQ(ValidateTimes(CalculateTimes({pwlDriver(9, 2)}, stores, false)), 305);
}

// ---- PWL sources

TEST(PwlVoltageTest, StaircaseHoldsTheLastBreakpointAfterIt) {
    // Only node 5 of net 1 is read; the 9 V row of node 6 at 0.5 ns must not show through.
    SimStores stores;
    // (0, 0), (1 ns, 3.3 V), (20 ns, 3.3 V), (21 ns, 0 V); another driver's step between them.
    stores.PwlStepStore = {{1, 5, 0, 0, 0, 0},
                           {1, 6, 0.5e-9, 9, 0, 0},
                           {1, 5, 1e-9, 3.3, 0, 0},
                           {1, 5, 20e-9, 3.3, 0, 0},
                           {1, 5, 21e-9, 0, 0, 0}};
    // PwlVoltageAt also stores its result in hold, which each call is checked against.
    double hold = 1.8;
    std::vector<double> seen;
    // Time points accumulated as the run does: they never fall on 1, 20 or 21 ns exactly.
    double t = 0;
    // Samples at k = 0, 5, 11, 150, 205, 215 and 300 (about 0, 0.5, 1.1, 15, 20.5, 21.5 and 30 ns)
    // give 0, 0, 3.3, 3.3, 3.3, 0 and 0. No sample is taken on k = 10, 200 or 210, where drift
    // would put t just beside a breakpoint.
    for (int k = 0; k <= 300; ++k, t += 0.1e-9) {
        const double v = PwlVoltageAt(stores, 1, 5, t, hold);
        EXPECT_EQ(hold, v);
        if (k == 0 || k == 5 || k == 11 || k == 150 || k == 205 || k == 215 || k == 300)
            seen.push_back(v);
    }
    EXPECT_EQ(seen, (std::vector<double>{0, 0, 3.3, 3.3, 3.3, 0, 0}));

    // Exactly on a breakpoint: its voltage; before the first: 0 V.
    stores.PwlStepStore = {{1, 5, 1e-9, 2, 0, 0}, {1, 5, 2e-9, 3, 0, 0}};
    // At 1 ns exactly the breakpoint's own 2 V is given; at 0.5 ns, before the first breakpoint, 0
    // V.
    EXPECT_EQ(PwlVoltageAt(stores, 1, 5, 1e-9, hold), 2);
    EXPECT_EQ(PwlVoltageAt(stores, 1, 5, 0.5e-9, hold), 0);
    EXPECT_EQ(PwlVoltageAt(stores, 1, 5, 1.5e-9, hold), 2);
    EXPECT_EQ(PwlVoltageAt(stores, 1, 5, 2.5e-9, hold), 3);

    // Without steps the source keeps its stored voltage.
    hold = 1.8;
    // Node 99 has no rows, so the call returns the held 1.8 V.
    EXPECT_EQ(PwlVoltageAt(stores, 1, 99, 5e-9, hold), 1.8);
}

// ---- Geometry

TEST(GeometryTest, ArcAnglesStartWhereTheSweepStarts) {
    // The centre is the start point plus (cdx, cdy). Added is false when either end lies on the
    // centre.
    struct Case {
        const char* what;
        double sx, sy, ex, ey, cdx, cdy;
        bool clockwise;
        bool added;
        int32_t start, sweep;
    };
    // The first row runs from (100, 0) to (0, 100) around (0, 0): start 0 and sweep 90. With the
    // clockwise bit the same ends give start 90 and sweep 270, the rest of the circle from the end
    // point. From (0, 0) around (10, 0) the start is 180 degrees.
    const Case cases[] = {
        {"quarter counter-clockwise", 100, 0, 0, 100, -100, 0, false, true, 0, 90},
        {"quarter with the clockwise bit", 100, 0, 0, 100, -100, 0, true, true, 90, 270},
        {"half circle", 0, 0, 20, 0, 10, 0, false, true, 180, 180},
        {"half a degree rounds to even", 1000, 0, 0, 1000, -1000, 0, false, true, 0, 90},
        {"start on the centre", 0, 0, 0, 100, 0, 0, false, false, 0, 0},
        {"end on the centre", 100, 0, 0, 0, -100, 0, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArcAngles a;
        EXPECT_EQ(ArcSegmentAngles(c.sx, c.sy, c.ex, c.ey, c.cdx, c.cdy, c.clockwise, a), c.added);
        if (!c.added) continue;
        EXPECT_EQ(a.startDeg, c.start);
        EXPECT_EQ(a.sweepDeg, c.sweep);
    }
}

TEST(GeometryTest, DisplacementCentresTheFrameHalvesToEven) {
    // Displacement is minus the frame's midpoint, rounded to even.
    struct Case {
        KRect frame;
        int32_t dx, dy;
    };
    // The numbers fit the order left, bottom, right, top. For example {-10, 20, 30, 40} gives dx =
    // -(-10 + 30) / 2 = -10 and dy = -(20 + 40) / 2 = -30.
    const Case cases[] = {
        {{0, 0, 0, 0}, 0, 0},          {{0, 0, 100, 50}, -50, -25},
        {{0, 0, 1, 3}, 0, -2},                                  // -0.5 -> 0, -1.5 -> -2
        {{-10, 20, 30, 40}, -10, -30}, {{1, 1, 2, 2}, -2, -2},  // -1.5 -> -2
    };
    for (const Case& c : cases) {
        const Displacement d = BoardDisplacement(c.frame);
        EXPECT_EQ(d.dx, c.dx) << c.frame.left << "," << c.frame.right;
        EXPECT_EQ(d.dy, c.dy) << c.frame.bottom << "," << c.frame.top;
    }
}

TEST(GeometryTest, LayerHeightInThousandthsOfAnInch) {
    // Heights are compared in mils: metres divided by 25.4e-6 and rounded by nearbyint. An empty
    // sandwich gives 0.
    const BoardParameters p{1.5e-3, 70e-6, 4.5};
    const LayerSandwich sandwich = BuildSandwich((1u << 2) | (1u << 29), p);
    // Layer 29 (bottom row): half of 35 um; layer 2: the board less half of 35 um.
    EXPECT_EQ(LayerHeightMils(sandwich, 29), std::nearbyint(17.5e-6 / 25.4e-6));
    EXPECT_EQ(LayerHeightMils(sandwich, 2), std::nearbyint((1.5e-3 - 17.5e-6) / 25.4e-6));
    // A layer outside the sandwich sits at the full height.
    EXPECT_EQ(LayerHeightMils(sandwich, 5), std::nearbyint(1.5e-3 / 25.4e-6));
    EXPECT_EQ(LayerHeightMils({}, 5), 0);
}

// ---- Building and running through a recording library

// Records the library calls in order; every handle is the call's number.
class RecordingLibrary : public SimLibrary {
  public:
    // Call texts in order. The value returned by log, the 1-based position of the call, is the
    // handle the circuit-building methods hand back.
    std::vector<std::string> calls;
    // circuitResult is the circuit handle; the tests check for 7 while the run is open. The other
    // results make the matching library call succeed while they are non-zero.
    int32_t circuitResult = 7, buildResult = 1, stepResult = 1, initResult = 1;
    // Compared with the count before it is incremented, so 3 fails the fourth step call; -1 never
    // matches.
    int failStepAt = -1;  // the step call (from 0) that fails
    int steps = 0;
    // The (source handle, voltage) pair of each setSourceVoltage call, in order.
    std::vector<std::pair<int32_t, double>> sourceVoltages;

    // Returns the new number of calls: the first call gets handle 1.
    int32_t log(std::string text) {
        calls.push_back(std::move(text));
        return static_cast<int32_t>(calls.size());
    }
    static std::string xy(double x, double y) {
        std::ostringstream s;
        s << x << "," << y;
        return s.str();
    }
    void setBoardParameters(double er, double rho, double cu, double board) override {
        std::ostringstream s;
        s << "board " << er << " " << rho << " " << cu << " " << board;
        log(s.str());
    }
    void setBoardSize(double x1, double y1, double x2, double y2) override {
        log("size " + xy(x1, y1) + " " + xy(x2, y2));
    }
    // Logs but returns circuitResult, not the call number, so the "create" entry still takes up
    // one handle position.
    int32_t createCircuit() override {
        log("create");
        return circuitResult;
    }
    void addLine(int32_t, double x1, double y1, double x2, double y2, double w, double z) override {
        std::ostringstream s;
        s << "line " << xy(x1, y1) << " " << xy(x2, y2) << " w" << w << " z" << z;
        log(s.str());
    }
    void addArc(int32_t, double x1, double y1, double x2, double y2, int32_t a, int32_t sweep,
                double, double) override {
        std::ostringstream s;
        s << "arc " << xy(x1, y1) << " " << xy(x2, y2) << " " << a << "+" << sweep;
        log(s.str());
    }
    int32_t addPulse(int32_t, double x, double y, const SimNode&) override {
        return log("pulse " + xy(x, y));
    }
    int32_t addSine(int32_t, double x, double y, const SimNode&) override {
        return log("sine " + xy(x, y));
    }
    int32_t addConstant(int32_t, double x, double y, const SimNode&) override {
        return log("constant " + xy(x, y));
    }
    int32_t addSource(int32_t, double x, double y, const SimNode&) override {
        return log("pwl " + xy(x, y));
    }
    int32_t addGround(int32_t, double x, double y) override { return log("gnd " + xy(x, y)); }
    int32_t addInput(int32_t, double x, double y, const SimNode&) override {
        return log("input " + xy(x, y));
    }
    int32_t addViewVoltage(int32_t, int32_t source) override {
        return log("view source " + std::to_string(source));
    }
    int32_t addView(int32_t, double x, double y) override { return log("view " + xy(x, y)); }
    class Polygons : public PolygonSink {
      public:
        // Only addPolygon is recorded; polygon points are dropped.
        explicit Polygons(RecordingLibrary& lib) : lib_(lib) {}
        int32_t addPolygon(double) override { return lib_.log("polygon"); }
        void addPoint(int32_t, double, double) override {}
        void linkPoint(int32_t, double, double) override {}

      private:
        RecordingLibrary& lib_;
    };
    std::unique_ptr<PolygonSink> polygons(int32_t) override {
        return std::make_unique<Polygons>(*this);
    }
    int32_t buildEquivalent(int32_t) override {
        log("build");
        return buildResult;
    }
    int32_t setTimeStep(int32_t, double) override {
        log("time step");
        return stepResult;
    }
    int32_t init(int32_t) override {
        log("init");
        return initResult;
    }
    void setSourceVoltage(int32_t, int32_t source, double v) override {
        sourceVoltages.push_back({source, v});
    }
    // Fails the call whose index equals failStepAt. The count still rises, so view values depend
    // on how many steps ran.
    int32_t step(int32_t) override { return steps++ == failStepAt ? 0 : 1; }
    // A view reads its own handle plus the step count.
    double view(int32_t, int32_t v) override { return v + steps / 1000.0; }
    void deleteCircuit(int32_t) override { log("delete"); }
};

// U1 (0, 0) -> U2 (30, 0) -> arc to U3 (40, 10) around (30, 10); GND at U4 (0, 10) on the net.
struct Board {
    // Outline 40 x 20 mm. The CLK trace runs on layer 2 at width 25000 from U1 to U2, then on an
    // arc to U3. A second trace on layer 29 at width 30000 runs from U4 to the bend point (0, 5
    // mm).
    design::DesignBuilder b{"Run board"};
    int32_t pin = 0, net = 0, other = 0;
    int32_t u1 = 0, u2 = 0, u3 = 0, u4 = 0;

    // Each pin symbol has one pad, pin "1", at its origin. Layer names 2 and 29 match the layers
    // that LayerHeightMils is given.
    Board() {
        b.setLayerName(2, "Top");
        b.setLayerName(29, "Bottom");
        pin = b.addSymbol("PIN", {{1, "1", 0, 0, 0}}, {-50000, -50000, 50000, 50000});
        net = b.addNet("CLK");
        other = b.addNet("D0");
        b.setOutline({{0, 0}, {40 * kMm, 0}, {40 * kMm, 20 * kMm}, {0, 20 * kMm}});
        u1 = node(net, "U1", {0, 0});
        u2 = node(net, "U2", {30 * kMm, 0});
        u3 = node(net, "U3", {40 * kMm, 10 * kMm});
        u4 = node(net, "U4", {0, 10 * kMm});
        b.trace(net, 2, 25000)
            .fromNode(u1)
            .toNode(u2)
            .arcTo({40 * kMm, 10 * kMm}, {30 * kMm, 10 * kMm}, false);
        b.trace(net, 29, 30000).fromNode(u4).bendTo({0, 5 * kMm});
    }
    // Places a PIN component at p and connects its pin 1 to net n. The returned node id is what
    // SimNode::Node is matched against.
    int32_t node(int32_t n, const std::string& name, Point p) {
        return b.connect(n, b.addComponent(name, pin, 0, p), 1);
    }
};

// The shown net's set-up: U1 pulse driver, U4 ground, U2 receiver with a test point, U3 receiver
// without; the via-less bend point of the second trace as a segment test point.
SimStores setUp(const Board& board) {
    // LoadNetSetup fills NetNodes for CLK. The drivers, receivers and segment test points are then
    // set by hand from copies of those entries.
    SimStores stores;
    const int32_t net = FindNet("CLK");
    LoadNetSetup(net, stores.NetNodes, stores);
    // Returns a copy of the node's entry; an unknown node fails the test and yields a default
    // SimNode.
    const auto entry = [&](int32_t node) {
        for (const SimNode& n : stores.NetNodes)
            if (n.Node == node) return n;
        ADD_FAILURE() << "no node " << node;
        return SimNode{};
    };
    SimNode u1 = entry(board.u1), u4 = entry(board.u4), u2 = entry(board.u2), u3 = entry(board.u3);
    u1.Kind = u4.Kind = kNodeDriver;
    u1.Function = kSquarePulse;
    u4.Function = kGroundSource;
    u2.Kind = u3.Kind = kNodeReceiver;
    // Only U2 is marked with -1, so U2 is the receiver that gets a view column and U3 is not.
    u2.TestPoint = -1;
    stores.Drivers = {u1, u4};
    // The list order is U3, U2, but the expected calls add inputs for U2 then U3: node order in
    // the net decides.
    stores.Receivers = {u3, u2};
    // A point of another net first: the names count positions in the whole list.
    stores.SegmentTestPoints = {{0, FindNet("D0"), 1, 0, 5 * kMm, 5 * kMm},
                                {0, net, 1, 0, 0, 5 * kMm},
                                {1, net, 2, 0, 30 * kMm, 0}};
    return stores;
}

// Step 1 ns, start 2 ns, limit 5 ns. Layer 2 is the only layer in the sandwich. The copper is
// 35e-6 m, logged by setBoardParameters with rho 1.739e-8 placed before it.
RunRequest request(const std::string& jobDir) {
    RunRequest r;
    r.board = {1.5e-3, 35e-6, 4.5};
    r.sandwich = BuildSandwich(1u << 2, r.board);
    r.times = {1e-9, 2e-9, 5e-9};
    r.shownNet = FindNet("CLK");
    r.jobDir = jobDir;
    return r;
}

TEST(RunSimulationTest, BuildsTheCircuitInTheWrittenOrder) {
    Board board;
    OpenedDesign opened(board.b.take());
    ASSERT_TRUE(opened.ok());
    SimStores stores = setUp(board);
    RecordedFiles r;
    ScratchDir dir;
    RecordingLibrary lib;
    RunRequest req = request(dir.folder());
    // Without a waveform there are no steps, so the calls end at "time step" and "delete".
    req.generateWaveform = false;
    SimRunState state;
    EXPECT_EQ(RunSimulation(req, stores, lib, r.files, r.messages, {}, state), RunOutcome::Done);
    EXPECT_TRUE(r.box.shown.empty());

    // The outline frame (0, 0)-(40, 20) mm is centred: dx = -20 mm, dy = -10 mm.
    const double z2 = LayerHeightMils(req.sandwich, 2);
    const double z29 = LayerHeightMils(req.sandwich, 29);
    std::ostringstream line1, line2;
    line1 << "line -2e+06,-1e+06 1e+06,-1e+06 w25000 z" << z2;
    line2 << "line -2e+06,0 -2e+06,-500000 w30000 z" << z29;
    // Handles by position: board 1, size 2, create 3, lines and arc 4 to 6, pulse 7, gnd 8, inputs
    // 9 and 10, views 11 to 14. The arc from (10, -10) to (20, 0) mm around (10, 0) starts at 270
    // degrees and sweeps 90. The extra views are U2's test point, the bend point (0, 5 mm) and the
    // point at (30 mm, 0).
    const std::vector<std::string> expected = {
        "board 4.5 1.739e-08 3.5e-05 0.0015",
        "size -2e+06,-1e+06 2e+06,1e+06",
        "create",
        line1.str(),
        "arc 1e+06,-1e+06 2e+06,0 270+90",
        line2.str(),
        "pulse -2e+06,-1e+06",  // drivers in the node order of the net: U1, U4
        "gnd -2e+06,0",
        "input 1e+06,-1e+06",  // receivers: U2, U3
        "input 2e+06,0",
        "view source 7",  // the pulse; ground has no view
        "view 1e+06,-1e+06",
        "view -2e+06,-500000",
        "view 1e+06,-1e+06",
        "build",
        "time step",
        "delete",
    };
    EXPECT_EQ(lib.calls, expected);

    // Handles went into the run's entries; the columns follow the view order.
    const std::vector<ViewColumn> columns = ViewColumns(stores);
    // Columns follow the view calls 11 to 14. The segment points are named from their positions in
    // the whole list: list index 1 gives BP 2 and index 2 gives Via 3.
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns[0].name, "CLK:U1/1(Drv) [V]");
    EXPECT_EQ(columns[0].view, 11);
    EXPECT_EQ(columns[1].name, "CLK:U2/1(Rcv) [V]");
    EXPECT_EQ(columns[1].view, 12);
    EXPECT_EQ(columns[2].name, "CLK:BP 2[V]");
    EXPECT_EQ(columns[2].view, 13);
    EXPECT_EQ(columns[3].name, "CLK:Via 3[V]");
    EXPECT_EQ(columns[3].view, 14);
    // The point on net D0 gets no view, and state.circuit is back to 0 once the run is over.
    EXPECT_EQ(stores.SegmentTestPoints[0].View, 0);
    EXPECT_EQ(state.circuit, 0);
}

TEST(RunSimulationTest, StepsFromZeroAndWritesFromTheStartTime) {
    Board board;
    OpenedDesign opened(board.b.take());
    ASSERT_TRUE(opened.ok());
    SimStores stores = setUp(board);
    // U1 becomes a PWL source rising to 3.3 V at 1.5 ns, so its voltage is set on each step.
    stores.Drivers[0].Function = kPwlSource;
    stores.Drivers[0].VMax = 1.25;
    stores.Drivers[0].Steps = 2;
    stores.PwlStepStore = {{board.net, board.u1, 0, 0, 0, 0},
                           {board.net, board.u1, 1.5e-9, 3.3, 0, 0}};
    RecordedFiles r;
    ScratchDir dir;
    RecordingLibrary lib;
    std::vector<std::string> progress, timeTexts, viewers;
    int polls = 0;
    RunHooks hooks;
    hooks.pollEvents = [&] { ++polls; };
    hooks.showProgress = [&](const std::string& p) { progress.push_back(p); };
    hooks.showTime = [&](const std::string& t) { timeTexts.push_back(t); };
    hooks.startViewer = [&](const std::string& path) { viewers.push_back(path); };
    SimRunState state;
    ASSERT_EQ(RunSimulation(request(dir.folder()), stores, lib, r.files, r.messages, hooks, state),
              RunOutcome::Done);
    EXPECT_TRUE(r.box.shown.empty());
    // Stepping starts at t = 0, not at the 2 ns start: 0, 1, ..., 5 ns is six step calls and six
    // polls.
    EXPECT_EQ(lib.steps, 6);  // t = 0 ... 5 ns
    EXPECT_EQ(polls, 6);
    ASSERT_EQ(lib.sourceVoltages.size(), 6u);
    EXPECT_EQ(lib.sourceVoltages[0].second, 0);
    EXPECT_EQ(lib.sourceVoltages[1].second, 0);
    // At t = 2 ns the 1.5 ns breakpoint has passed; t = 0 and 1 ns still give 0 V.
    EXPECT_EQ(lib.sourceVoltages[2].second, 3.3);
    EXPECT_EQ(lib.sourceVoltages[5].second, 3.3);
    // The first text is shown before stepping; then there is one text per step, 20 % apart, over
    // the six steps.
    EXPECT_EQ(progress,
              (std::vector<std::string>{"0%", " 0%", " 20%", " 40%", " 60%", " 80%", " 100%"}));
    ASSERT_EQ(timeTexts.size(), 6u);
    // " (W)" appears in the time text once t has reached the start time: not at 1 ns, but at 2 ns.
    EXPECT_EQ(timeTexts[1].find(" (W)"), std::string::npos);
    EXPECT_NE(timeTexts[2].find(" (W)"), std::string::npos);

    // The viewer is started once, on BOARDNET.MCR in the job folder, and only rows from the start
    // time on are written.
    ASSERT_EQ(viewers.size(), 1u);
    EXPECT_EQ(viewers[0], dir.file("BOARDNET.MCR"));
    const diagram::ReadResult read = diagram::ReadWaveformFile(viewers[0]);
    ASSERT_TRUE(read.waveform) << read.error;
    const diagram::Waveform& w = *read.waveform;
    EXPECT_EQ(w.names, (std::vector<std::string>{"CLK:U1/1(Drv) [V]", "CLK:U2/1(Rcv) [V]",
                                                 "CLK:BP 2[V]", "CLK:Via 3[V]"}));
    EXPECT_EQ(w.time, (std::vector<double>{2e-9, 3e-9, 4e-9, 5e-9}));
    EXPECT_EQ(w.skippedRows, 0u);
    // The third step's views: handle + 3 / 1000.
    EXPECT_DOUBLE_EQ(w.values[0][0], 11.003);
    EXPECT_DOUBLE_EQ(w.values[2][3], 13.006);
    // No ".part" file is left beside the finished waveform.
    EXPECT_FALSE(std::filesystem::exists(dir.file("BOARDNET.MCR.part")));
}

TEST(RunSimulationTest, FailuresReportTheirCodeAndDeleteTheCircuit) {
    Board board;
    OpenedDesign opened(board.b.take());
    ASSERT_TRUE(opened.ok());
    struct Case {
        const char* what;
        int32_t circuit = 7, build = 1, timeStep = 1, init = 1;
        int failStepAt = -1;
        bool stop = false;
        const char* message;
        bool viewer, fieldWindow, deleted;
    };
    // Each row makes one library call fail, or stops the run, and gives the message shown, whether
    // the viewer and field window open, and whether "delete" is the last call. With no circuit,
    // "create" is the last call.
    const Case cases[] = {
        {"no circuit", 0, 1, 1, 1, -1, false, "Can't create Super Node)", false, false, false},
        {"no equivalent", 7, 0, 1, 1, -1, false, "Can't build equivalent circuit", false, false,
         true},
        {"time step refused", 7, 1, 0, 1, -1, false, "Can't set simulation time step", false, false,
         true},
        // The field window still opens without a waveform.
        {"no initialisation", 7, 1, 1, 0, -1, false, "Can't initialize simulation", false, true,
         true},
        {"a step fails", 7, 1, 1, 1, 3, false, "Can't continue simulation", false, false, true},
        // Stop keeps the rows so far and still starts the viewer and the field window.
        {"stopped", 7, 1, 1, 1, -1, true, nullptr, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimStores stores = setUp(board);
        RecordedFiles r;
        ScratchDir dir;
        // A header-only waveform left from an earlier run, which a failed run must leave without
        // rows.
        const std::string previous = dir.write("BOARDNET.MCR", "time[s]\r\n");
        RecordingLibrary lib;
        lib.circuitResult = c.circuit;
        lib.buildResult = c.build;
        lib.stepResult = c.timeStep;
        lib.initResult = c.init;
        lib.failStepAt = c.failStepAt;
        RunRequest req = request(dir.folder());
        req.displayFields = true;
        // Start at 0, so rows are written from the first step on.
        req.times.StartTime = 0;
        SimRunState state;
        int polls = 0;
        bool viewer = false, field = false;
        RunHooks hooks;
        hooks.pollEvents = [&] {
            // A stop asked for on the third poll leaves two written rows.
            if (c.stop && ++polls == 3) state.stopRequested = true;
        };
        hooks.startViewer = [&](const std::string&) { viewer = true; };
        // Records whether the circuit handle is still 7 when the field window is asked for, so it
        // must open before the circuit is deleted.
        hooks.showFieldAnalyzer = [&] { field = state.circuit == 7; };
        const RunOutcome outcome =
            RunSimulation(req, stores, lib, r.files, r.messages, hooks, state);
        // A failure that still opens the field window (failed initialisation) counts as Done.
        EXPECT_EQ(outcome, c.message && !c.fieldWindow ? RunOutcome::Failed : RunOutcome::Done);
        if (c.message) {
            ASSERT_EQ(r.box.shown.size(), 1u);
            EXPECT_EQ(r.box.shown[0].text, c.message);
        } else {
            EXPECT_TRUE(r.box.shown.empty());
        }
        EXPECT_EQ(viewer, c.viewer);
        EXPECT_EQ(field, c.fieldWindow);
        EXPECT_EQ(lib.calls.back() == "delete", c.deleted);
        EXPECT_EQ(state.circuit, 0);
        // A failed run leaves the previous file as it was; a stopped one has its rows so far.
        const diagram::ReadResult read = diagram::ReadWaveformFile(previous);
        ASSERT_TRUE(read.waveform);
        EXPECT_EQ(read.waveform->rows(), c.stop ? 2u : 0u);
        EXPECT_FALSE(std::filesystem::exists(dir.file("BOARDNET.MCR.part")));
    }
}

TEST(RunSimulationTest, UnloadDuringARunStopsItAndWaitsForIt) {
    Board board;
    OpenedDesign opened(board.b.take());
    ASSERT_TRUE(opened.ok());
    SimStores stores = setUp(board);
    RecordedFiles r;
    ScratchDir dir;
    RecordingLibrary lib;
    SimRunState state;
    RunRequest req = request(dir.folder());
    req.displayFields = true;
    bool unloadedEarly = false, fieldShown = false;
    RunHooks hooks;
    int polls = 0;
    // The host asks to unload on the second step.
    hooks.pollEvents = [&] {
        // RequestUnload during a run returns false and leaves the unload pending; the run ends
        // after one library step.
        if (++polls == 2) unloadedEarly = state.RequestUnload();
    };
    hooks.showFieldAnalyzer = [&] { fieldShown = true; };
    // The test marks the run as running around the call itself.
    state.running = true;
    EXPECT_EQ(RunSimulation(req, stores, lib, r.files, r.messages, hooks, state), RunOutcome::Done);
    state.running = false;
    EXPECT_FALSE(unloadedEarly);
    EXPECT_EQ(lib.steps, 1);
    EXPECT_EQ(lib.calls.back(), "delete");
    // The field window is not opened for a run that is being unloaded.
    EXPECT_FALSE(fieldShown);
    // The pending unload is handed out once. Once running is false, a new request is granted at
    // once.
    EXPECT_TRUE(state.TakePendingUnload());
    EXPECT_FALSE(state.TakePendingUnload());
    EXPECT_TRUE(state.RequestUnload());
}

TEST(RunSimulationTest, NoNodesEndsTheRunQuietly) {
    Board board;
    OpenedDesign opened(board.b.take());
    ASSERT_TRUE(opened.ok());
    // Empty stores and net 0: no nodes to run, so no message is shown, the folder is never
    // written, and the circuit is still deleted.
    SimStores stores;
    RecordedFiles r;
    RecordingLibrary lib;
    SimRunState state;
    RunRequest req = request("/nonexistent");
    req.shownNet = 0;
    EXPECT_EQ(RunSimulation(req, stores, lib, r.files, r.messages, {}, state),
              RunOutcome::NothingToRun);
    EXPECT_TRUE(r.box.shown.empty());
    EXPECT_EQ(lib.calls.back(), "delete");
}

TEST(RunSimulationTest, SimulateAllNeedsADriverAndAReceiverPerListedNet) {
    Board board;
    OpenedDesign opened(board.b.take());
    ASSERT_TRUE(opened.ok());
    RecordedFiles r;
    SimStores stores = setUp(board);
    // The hand-made drivers and receivers are written back and saved for CLK, so CollectRunNodes
    // can read them back.
    WriteBackNodes(stores);
    ASSERT_TRUE(SaveNetSetup(FindNet("CLK"), stores.NetNodes, stores, r.messages));

    SimStores run;
    // " CLK " is found despite the spaces, giving 4 nodes. The unknown "NOSUCH" becomes net 0 in
    // SimNets without failing.
    EXPECT_TRUE(CollectRunNodes(run, true, {" CLK ", "NOSUCH"}, 0, r.messages));
    EXPECT_EQ(run.SimNets, (std::vector<int32_t>{FindNet("CLK"), 0}));
    EXPECT_EQ(run.SimNodes.size(), 4u);
    // D0 has no saved drivers or receivers, so collecting fails with one message naming that net.
    EXPECT_FALSE(CollectRunNodes(run, true, {"CLK", "D0"}, 0, r.messages));
    ASSERT_EQ(r.box.shown.size(), 1u);
    EXPECT_EQ(r.box.shown[0].text, "Drives/Receivers not set - Net: D0");
}

}  // namespace
}  // namespace qor::si
