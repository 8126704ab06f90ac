/*
 * Sets up and runs a signal-integrity simulation of the selected nets and writes the probed
 * voltages to a waveform file. CalculateTimes derives a time grid from the drivers' waveforms, and
 * ValidateTimes checks it. CollectRunNodes chooses the nodes and nets to run. BuildCircuit feeds
 * traces, arcs, sources, inputs, views and copper areas to a SimLibrary, with coordinates shifted
 * so the board centre sits at the origin. RunSimulation creates the circuit, builds it, steps it
 * through waveformPhase and always deletes it at the end. SimRunState lets an unload request stop
 * a run that is still going.
 */
#include "qor/si/simulation_run.h"

#include <cmath>
#include <limits>

#include "qor/frontend/list_parser.h"
#include "qor/frontend/net_parameters.h"
#include "qor/frontend/number_format.h"
#include "qor/frontend/text_utils.h"
#include "qor/si/net_traces.h"
#include "qor/si/waveform_file.h"
#include "qor/simlib/simlib.h"

namespace qor::si {

// ---- The time grid

int ValidateTimes(const SimTimes& times) {
    // Returns 0 when the grid can run, else a message code. For example, start 0, limit 1e-6 s and
    // step 1e-9 s give 1000 written steps, which must lie between 1 and kMaxWrittenSteps.
    const double step = times.TimeStep;
    // The negated comparison also rejects a NaN step, because NaN fails every comparison.
    if (!(step > 0) || !std::isfinite(step)) return kTimeStepTooSmallCode;
    if (!std::isfinite(times.TimeLimit) || !std::isfinite(times.StartTime))
        return kStartTimeTooLargeCode;
    // Equal start and limit would leave an empty window, so they count as a start time that is too
    // large.
    if (times.TimeLimit <= times.StartTime) return kStartTimeTooLargeCode;
    const double written = (times.TimeLimit - times.StartTime) / step;
    if (written > kMaxWrittenSteps) return kTimeStepTooSmallCode;
    if (written < 1) return kTimeStepTooLargeCode;
    // The run steps from t = 0, also through the part before the start time.
    if (times.TimeLimit / step > kMaxRunSteps) return kTimeStepTooSmallCode;
    return 0;
}

// Wraps ValidateTimes for callers that only need a yes or no, and reports the failing code through
// messages.
bool CheckTimes(const SimTimes& times, frontend::Messages& messages) {
    const int code = ValidateTimes(times);
    if (code != 0) messages.ReportError(code);
    return code == 0;
}

// Each driver offers candidate steps of a thousandth of its finest time feature, and the smallest
// candidate wins. The limit is the longest driver span. maxPrecision, or the absence of any
// candidate, selects kFinestTimeStepS. The step is then coarsened so the written part stays under
// kMaxWrittenSteps.
SimTimes CalculateTimes(const std::vector<SimNode>& entries, const SimStores& stores,
                        bool maxPrecision) {
    SimTimes times;
    times.StartTime = 0;
    double step = 0, limit = 0;
    // Keeps the smallest candidate seen so far. While step is still 0, any candidate replaces it.
    const auto offer = [&step](double candidate) {
        if (step == 0 || step > candidate) step = candidate;
    };
    for (const SimNode& e : entries) {
        if (e.Kind != kNodeDriver) continue;
        double span = 0;
        switch (e.Function) {
            case kSquarePulse:
                // Example: a rise of 1e-9, high of 5e-9, fall of 1e-9 and low of 5e-9 offer 1e-12
                // and 5e-12 and give a 12e-9 s span. Zero-length parts are skipped, so they offer
                // no zero step.
                for (const double part : {e.TRise, e.THigh, e.TFall, e.TLow}) {
                    if (part == 0) continue;
                    offer(part / 1000);
                    span += part;
                }
                break;
            case kSinePulse:
                if (e.Freq != 0) {
                    // One period is the span and a thousandth of it is the step candidate: 1 MHz
                    // gives a 1 µs span and a 1 ns candidate.
                    offer(1 / e.Freq / 1000);
                    span = 1 / e.Freq;
                }
                break;
            case kPwlSource: {
                if (e.Steps <= 0) break;
                std::vector<PwlStep> steps;
                // The node's breakpoints are gathered in store order. The span is the time of the
                // last one unless the first carries a display window.
                for (const PwlStep& s : stores.PwlStepStore)
                    if (s.Net == e.Net && s.Node == e.Node) steps.push_back(s);
                if (steps.size() < 2) {
                    offer(0);
                    break;
                }
                span = steps.back().Time;
                const PwlStep& first = steps.front();
                // A display window on the first breakpoint replaces the span with its end. It also
                // pulls the start time down to the earliest window start among the PWL drivers.
                if (first.DisplayEnd > first.DisplayStart) {
                    span = first.DisplayEnd;
                    if (times.StartTime == 0 || times.StartTime > first.DisplayStart)
                        times.StartTime = first.DisplayStart;
                }
                double smallest = 0;
                for (size_t i = 1; i < steps.size(); ++i) {
                    const double d = steps[i].Time - steps[i - 1].Time;
                    if (d != 0 && (smallest == 0 || d < smallest)) smallest = d;
                }
                // A thousandth of the smallest nonzero gap between breakpoints is offered. When
                // every gap is zero, the very large value lets any other driver's candidate win.
                offer(smallest == 0 ? 1.7e305 : smallest / 1000);
                break;
            }
            default:
                break;
        }
        if (span > limit) limit = span;
    }
    if (maxPrecision || step == 0) step = kFinestTimeStepS;
    // Example: a span of 1 s with a step so fine that it would exceed the cap is widened to span /
    // (kMaxWrittenSteps - 1), which keeps the row count just below the cap.
    if ((limit - times.StartTime) / step >= kMaxWrittenSteps)
        step = (limit - times.StartTime) / (kMaxWrittenSteps - 1);
    // The step never goes below kFinestTimeStepS, even after the coarsening above.
    times.TimeStep = std::max(step, kFinestTimeStepS);
    times.TimeLimit = limit;
    return times;
}

// ---- Geometry

double LayerHeightMils(const LayerSandwich& sandwich, int32_t layer) {
    // Converts metres to mils through millimetres and inches, then rounds to whole mils. For
    // example, 0.8e-3 m gives 31.496, which rounds to 31.
    const double heightM = CopperCentreHeightM(sandwich, layer);
    const double mils = std::nearbyint(heightM * 1000 / 25.4 * 1000);
    // Any result above 2.2e8 is returned as 0.
    return mils > 2.2e8 ? 0 : mils;
}

// Returns the shift that moves the frame's centre to the origin. For example, left 0, right 100,
// bottom 0 and top 50 give (-50, -25).
Displacement BoardDisplacement(const KRect& frame) {
    const double x1 = frame.left, y1 = frame.bottom, x2 = frame.right, y2 = frame.top;
    return {static_cast<int32_t>(std::nearbyint(-((x2 - x1) / 2 + x1))),
            static_cast<int32_t>(std::nearbyint(-((y2 - y1) / 2 + y1)))};
}

// Computes the integer start angle and the counter-clockwise sweep of an arc about its centre,
// given as an offset from the start point. Returns false when either end lies on the centre, and
// the caller then adds nothing for that segment.
bool ArcSegmentAngles(double startX, double startY, double endX, double endY, double centreDx,
                      double centreDy, bool clockwise, ArcAngles& angles) {
    const double cx = startX + centreDx, cy = startY + centreDy;
    // For a clockwise arc the ends are swapped, so the sweep is always measured counter-clockwise
    // from p to q.
    const double px = clockwise ? endX : startX, py = clockwise ? endY : startY;
    const double qx = clockwise ? startX : endX, qy = clockwise ? startY : endY;
    const double lengths =
        frontend::Hypotenuse(px - cx, py - cy) * frontend::Hypotenuse(qx - cx, qy - cy);
    if (!(lengths > 0)) return false;
    const double a1 = frontend::DirectionAngle(px - cx, py - cy);
    const double a2 = frontend::DirectionAngle(qx - cx, qy - cy);
    double sweep = a2 - a1;
    // The sweep wraps across 0 degrees. For example, a1 = 350 and a2 = 10 give -340 + 360 = 20.
    if (sweep < 0) sweep += 360;
    angles.startDeg = static_cast<int32_t>(std::nearbyint(a1));
    angles.sweepDeg = static_cast<int32_t>(std::nearbyint(sweep));
    return true;
}

// Returns the voltage of a piecewise-linear source at time t, treating the node's breakpoints as
// ordered by time. The voltage is held between breakpoints, with no interpolation. An exact time
// match takes that breakpoint's voltage. Before the first breakpoint the voltage is 0. After the
// last one it is the last voltage. With no breakpoints for the node, the incoming hold is
// returned. hold is then set to the result.
double PwlVoltageAt(const SimStores& stores, int32_t net, int32_t node, double t, double& hold) {
    const PwlStep* previous = nullptr;
    bool any = false;
    double v = hold;
    bool decided = false;
    for (const PwlStep& s : stores.PwlStepStore) {
        if (s.Net != net || s.Node != node) continue;
        any = true;
        if (s.Time == t) {
            v = s.Voltage;
            decided = true;
            break;
        }
        if (s.Time > t) {
            v = previous ? previous->Voltage : 0.0;
            decided = true;
            break;
        }
        previous = &s;
    }
    // Past the last breakpoint the source keeps that breakpoint's voltage.
    if (!decided && any) v = previous->Voltage;
    hold = v;
    return v;
}

// ---- The library

namespace {

// Adapts the SimLibrary interface to the SIM_ functions one call each, passing the circuit handle
// c straight through.
class LibraryCalls : public SimLibrary {
  public:
    void setBoardParameters(double permittivity, double resistivityOhmM, double copperThicknessM,
                            double boardThicknessM) override {
        SIM_Set_Board_Parametrs(permittivity, resistivityOhmM, copperThicknessM, boardThicknessM);
    }
    void setBoardSize(double x1, double y1, double x2, double y2) override {
        SIM_Set_Board_Size(x1, y1, x2, y2);
    }
    int32_t createCircuit() override { return SIM_Create_Super_Node(); }
    void addLine(int32_t c, double x1, double y1, double x2, double y2, double width,
                 double z) override {
        SIM_Add_Line_Seg(c, x1, y1, x2, y2, width, z);
    }
    void addArc(int32_t c, double x1, double y1, double x2, double y2, int32_t startDeg,
                int32_t sweepDeg, double width, double z) override {
        SIM_Add_Arc_Seg(c, x1, y1, x2, y2, startDeg, sweepDeg, width, z);
    }
    int32_t addPulse(int32_t c, double x, double y, const SimNode& n) override {
        return SIM_Add_Voltage_Pulse(c, x, y, n.VMin, n.VMax, n.TRise, n.THigh, n.TFall, n.TLow,
                                     n.ROut, n.LOut, n.COut);
    }
    int32_t addSine(int32_t c, double x, double y, const SimNode& n) override {
        return SIM_Add_Voltage_Sine(c, x, y, n.VMin, n.VMax, n.Freq, n.TPhase, n.ROut, n.LOut,
                                    n.COut);
    }
    int32_t addConstant(int32_t c, double x, double y, const SimNode& n) override {
        return SIM_Add_Voltage_Constant(c, x, y, n.VMax, n.ROut, n.LOut, n.COut);
    }
    int32_t addSource(int32_t c, double x, double y, const SimNode& n) override {
        return SIM_Add_Voltage_Source(c, x, y, n.ROut, n.LOut, n.COut);
    }
    int32_t addGround(int32_t c, double x, double y) override { return SIM_Add_Gnd(c, x, y); }
    int32_t addInput(int32_t c, double x, double y, const SimNode& n) override {
        return SIM_Add_Input_Node(c, x, y, n.RIn, n.LIn, n.CIn);
    }
    int32_t addViewVoltage(int32_t c, int32_t source) override {
        return SIM_Add_View_Voltage(c, source);
    }
    int32_t addView(int32_t c, double x, double y) override { return SIM_Add_View(c, x, y); }
    std::unique_ptr<PolygonSink> polygons(int32_t c) override {
        return std::make_unique<CircuitPolygonSink>(c);
    }
    int32_t buildEquivalent(int32_t c) override { return SIM_Build_Equivalent(c); }
    int32_t setTimeStep(int32_t c, double stepS) override {
        return SIM_Calc_Set_Time_Step(c, stepS);
    }
    int32_t init(int32_t c) override { return SIM_Calc_Init(c); }
    void setSourceVoltage(int32_t c, int32_t source, double volts) override {
        SIM_Set_Voltage_Source(c, source, volts);
    }
    int32_t step(int32_t c) override { return SIM_Calc_Sim_Step(c); }
    // The view is read with the fixed third argument 1 for every column.
    double view(int32_t c, int32_t v) override { return SIM_Get_View(c, v, 1); }
    void deleteCircuit(int32_t c) override { SIM_Delete_Super_Node(c); }
};

std::string netName(int32_t net) {
    return frontend::HostText(O_GetName(N_Net(net)));
}

}  // namespace

// A single function-local instance is shared by every caller.
SimLibrary& CircuitLibrary() {
    static LibraryCalls calls;
    return calls;
}

// ---- Building

bool BuildCircuit(SimLibrary& lib, int32_t circuit, SimStores& stores,
                  const LayerSandwich& sandwich, Displacement d) {
    // Adds everything in a fixed order: trace segments, driver sources, receiver inputs, driver
    // views, receiver views, segment test points, then copper areas. The views depend on handles
    // stored by the earlier loops. Every coordinate is shifted by d. Returns the result of
    // addCopperAreas.
    const double dx = d.dx, dy = d.dy;
    for (const int32_t net : stores.SimNets) {
        if (net == 0) continue;
        for (const TraceSegments& trace : NetSegments(net)) {
            for (const NetSegment& s : trace.segments) {
                // The height comes from the layer at the segment's start.
                const double z = LayerHeightMils(sandwich, s.start.layer);
                const double width = s.start.width;
                const double x1 = s.start.x + dx, y1 = s.start.y + dy;
                const double x2 = s.end.x + dx, y2 = s.end.y + dy;
                // Straight segments, and arcs with a zero radius, go in as lines.
                if (!s.arc || s.arcRecord.radius == 0) {
                    lib.addLine(circuit, x1, y1, x2, y2, width, z);
                    continue;
                }
                ArcAngles angles;
                // The angles use the unshifted coordinates, which is sound because a shift does
                // not change angles. A failed angle calculation drops the segment.
                if (ArcSegmentAngles(s.start.x, s.start.y, s.end.x, s.end.y, s.arcRecord.centreDx,
                                     s.arcRecord.centreDy,
                                     (s.arcRecord.flags & K_POINT_ARC_CLOCKWISE) != 0, angles))
                    lib.addArc(circuit, x1, y1, x2, y2, angles.startDeg, angles.sweepDeg, width, z);
            }
        }
    }
    // Each source handle is stored on the node. The driver views and the per-step PWL voltage
    // updates use it later.
    for (SimNode& e : stores.SimNodes) {
        if (e.Kind != kNodeDriver) continue;
        const double x = e.NodeData.x + dx, y = e.NodeData.y + dy;
        switch (e.Function) {
            case kSquarePulse:
                e.SourceHandle = lib.addPulse(circuit, x, y, e);
                break;
            case kSinePulse:
                e.SourceHandle = lib.addSine(circuit, x, y, e);
                break;
            case kConstant:
                e.SourceHandle = lib.addConstant(circuit, x, y, e);
                break;
            case kPwlSource:
                e.SourceHandle = lib.addSource(circuit, x, y, e);
                break;
            case kGroundSource:
                e.SourceHandle = lib.addGround(circuit, x, y);
                break;
            default:
                break;
        }
    }
    for (SimNode& e : stores.SimNodes)
        if (e.Kind == kNodeReceiver)
            e.InputHandle = lib.addInput(circuit, e.NodeData.x + dx, e.NodeData.y + dy, e);
    // This loop must follow the driver loop because it reads SourceHandle. Ground drivers get no
    // view and no column.
    for (SimNode& e : stores.SimNodes)
        if (e.Kind == kNodeDriver && e.Function != kGroundSource)
            e.DriverView = lib.addViewVoltage(circuit, e.SourceHandle);
    for (SimNode& e : stores.SimNodes)
        if (e.Kind == kNodeReceiver && e.TestPoint != 0)
            e.ReceiverView = lib.addView(circuit, e.NodeData.x + dx, e.NodeData.y + dy);
    // Net 0 marks a listed name that was not found and is skipped.
    for (const int32_t net : stores.SimNets) {
        if (net == 0) continue;
        for (SegmentTestPoint& p : stores.SegmentTestPoints)
            if (p.Net == net) p.View = lib.addView(circuit, p.X + dx, p.Y + dy);
    }
    // The sink is kept alive until addCopperAreas has returned.
    const std::unique_ptr<PolygonSink> sink = lib.polygons(circuit);
    return addCopperAreas(
        stores.SimNets, [&sandwich](int32_t layer) { return LayerHeightMils(sandwich, layer); }, d,
        *sink);
}

// Builds one waveform column per view, in the same order BuildCircuit creates the views: driver
// voltages, receiver test points, then segment test points net by net.
std::vector<ViewColumn> ViewColumns(const SimStores& stores) {
    std::vector<ViewColumn> columns;
    const auto nodeName = [](const SimNode& e) { return netName(e.Net) + ":" + NodeText(e.Node); };
    for (const SimNode& e : stores.SimNodes)
        if (e.Kind == kNodeDriver && e.Function != kGroundSource)
            columns.push_back({nodeName(e) + "(Drv) [V]", e.DriverView});
    for (const SimNode& e : stores.SimNodes)
        if (e.Kind == kNodeReceiver && e.TestPoint != 0)
            columns.push_back({nodeName(e) + "(Rcv) [V]", e.ReceiverView});
    for (const int32_t net : stores.SimNets) {
        if (net == 0) continue;
        // The number is the point's position in the whole store plus one, so one net's points need
        // not be numbered from 1.
        for (size_t i = 0; i < stores.SegmentTestPoints.size(); ++i) {
            const SegmentTestPoint& p = stores.SegmentTestPoints[i];
            if (p.Net != net) continue;
            columns.push_back({netName(net) + ":" + (p.PointKind == 1 ? "Via" : "BP") + " " +
                                   std::to_string(i + 1) + "[V]",
                               p.View});
        }
    }
    return columns;
}

// Without simulateAll, the run uses the shown net's current nodes and at most that net. Otherwise
// each listed name is trimmed, looked up and loaded from its stored setup into SimNodes and
// PwlStepStore.
bool CollectRunNodes(SimStores& stores, bool simulateAll, const std::vector<std::string>& listed,
                     int32_t shownNet, frontend::Messages& messages) {
    stores.SimNets.clear();
    if (!simulateAll) {
        stores.SimNodes = stores.NetNodes;
        if (shownNet != 0) stores.SimNets.push_back(shownNet);
        return true;
    }
    stores.SimNodes.clear();
    stores.PwlStepStore.clear();
    // One slot per listed name, so a name that is not found stays 0 and later loops skip it.
    stores.SimNets.assign(listed.size(), 0);
    for (size_t i = 0; i < listed.size(); ++i) {
        const std::string name = frontend::TrimBlanks(listed[i]);
        const int32_t net = FindNet(name);
        if (net == 0) continue;
        stores.SimNets[i] = net;
        const int flags = LoadNetSetup(net, stores.SimNodes, stores);
        // Each found net needs both a stored driver and a stored receiver. Otherwise error 309
        // names it and collection stops, leaving the nodes of earlier nets loaded.
        if ((flags & (kStoredDriverFound | kStoredReceiverFound)) !=
            (kStoredDriverFound | kStoredReceiverFound)) {
            messages.ReportError(309, name);
            return false;
        }
    }
    return true;
}

// ---- The run

bool SimRunState::RequestUnload() {
    // While a run is going, the unload is only recorded and a stop is requested. False tells the
    // caller to wait until the run picks the unload up.
    if (!running) return true;
    stopRequested = true;
    unloadPending = true;
    return false;
}

// Reads the pending flag and clears it, so each request is taken once.
bool SimRunState::TakePendingUnload() {
    const bool due = unloadPending;
    unloadPending = false;
    return due;
}

// One process-wide state, created on first use.
SimRunState& ProcessSimRun() {
    static SimRunState state;
    return state;
}

namespace {

constexpr int kCantCreateCircuitCode = 300;
constexpr int kCantBuildCode = 301;
constexpr int kCantSetStepCode = 302;
constexpr int kCantInitCode = 303;
constexpr int kCantContinueCode = 304;

// Unset hooks are skipped, so a caller can leave any of them empty.
void call(const std::function<void()>& f) {
    if (f) f();
}
void call(const std::function<void(const std::string&)>& f, const std::string& text) {
    if (f) f(text);
}

// Steps the circuit from t = 0 to the limit, writing the views from the start time on. False when
// the file or a step failed (the message is shown).
bool waveformPhase(const RunRequest& request, SimStores& stores, SimLibrary& lib, int32_t circuit,
                   frontend::FileAccess& files, frontend::Messages& messages, const RunHooks& hooks,
                   SimRunState& state, std::string& path) {
    // The column names become the file header in the same order as the values in each row.
    const std::vector<ViewColumn> columns = ViewColumns(stores);
    std::vector<std::string> names;
    for (const ViewColumn& c : columns) names.push_back(c.name);
    path = WaveformPath(request.jobDir);
    WaveformFile file(files, messages);
    if (!file.open(path, names)) return false;

    const SimTimes& times = request.times;
    std::vector<double> values(columns.size());
    int shownPercent = -1;
    // t is accumulated from 0 and covers [0, TimeLimit]. The part before StartTime is stepped but
    // not written.
    for (double t = 0; t <= times.TimeLimit; t += times.TimeStep) {
        call(hooks.pollEvents);
        // A stop leaves the loop. The rows written so far are still finished into the file below.
        if (state.stopRequested) break;
        for (SimNode& e : stores.SimNodes) {
            if (e.Kind != kNodeDriver || e.Function != kPwlSource) continue;
            // The node record is packed: its held voltage goes through a local.
            double hold = e.VMax;
            // hold starts from the node's last voltage. If the node has no breakpoints, that
            // voltage is applied again.
            const double voltage = PwlVoltageAt(stores, e.Net, e.Node, t, hold);
            e.VMax = hold;
            lib.setSourceVoltage(circuit, e.SourceHandle, voltage);
        }
        // A failed step reports code 304. The WaveformFile destructor then discards the unfinished
        // file.
        if (lib.step(circuit) == 0) {
            messages.ReportError(kCantContinueCode);
            return false;
        }
        const bool writing = t >= times.StartTime;
        if (writing) {
            for (size_t i = 0; i < columns.size(); ++i)
                values[i] = lib.view(circuit, columns[i].view);
            if (!file.writeRow(t, values)) return false;
        }
        // Example: TimeLimit 1e-6 and t 2.5e-7 give 25. The hook fires only when the whole percent
        // rises.
        const int percent = static_cast<int>(t / times.TimeLimit * 100);
        if (percent > shownPercent) {
            shownPercent = percent;
            call(hooks.showProgress, frontend::DecimalText(percent) + "%");
        }
        call(hooks.showTime, frontend::FormatEngValue(t, "s") + (writing ? " (W)" : ""));
    }
    return file.finish();
}

}  // namespace

// Runs a whole simulation and returns Failed, NothingToRun or Done. Once the circuit exists, every
// exit goes through end or fail, which delete the circuit and clear the state's circuit fields.
RunOutcome RunSimulation(const RunRequest& request, SimStores& stores, SimLibrary& lib,
                         frontend::FileAccess& files, frontend::Messages& messages,
                         const RunHooks& hooks, SimRunState& state) {
    // A stop left over from an earlier run must not end this one.
    state.stopRequested = false;
    state.times = request.times;
    KRect frame{};
    // Without an outline the frame is all zero, so the displacement is (0, 0) and the board size
    // is a point.
    if (T_FrameTraceLines(K_OUTLINE_TRACE, K_OUTLINE_LAYER_MASK, &frame) <= 0) frame = KRect{};
    const Displacement d = BoardDisplacement(frame);

    lib.setBoardParameters(request.board.permittivity, kCopperResistivityOhmM,
                           request.board.copperThicknessM, request.board.boardThicknessM);
    lib.setBoardSize(
        static_cast<double>(frame.left) + d.dx, static_cast<double>(frame.bottom) + d.dy,
        static_cast<double>(frame.right) + d.dx, static_cast<double>(frame.top) + d.dy);
    const int32_t circuit = lib.createCircuit();
    if (circuit == 0) {
        messages.ReportError(kCantCreateCircuitCode);
        return RunOutcome::Failed;
    }
    state.circuit = circuit;
    const auto end = [&](RunOutcome outcome) {
        lib.deleteCircuit(circuit);
        state.circuit = 0;
        state.areasInCircuit = false;
        return outcome;
    };
    // A code of 0 means the message was already shown, so only the cleanup runs.
    const auto fail = [&](int code, const std::string& argument = {}) {
        lib.deleteCircuit(circuit);
        state.circuit = 0;
        state.areasInCircuit = false;
        if (code != 0) messages.ReportError(code, argument);
        return RunOutcome::Failed;
    };

    // The shown net's edits are written back and saved before collection, which, on the listed-net
    // path, loads each net from its saved setup.
    if (request.shownNet != 0) {
        WriteBackNodes(stores);
        SaveNetSetup(request.shownNet, stores.NetNodes, stores, messages);
    }
    if (!CollectRunNodes(stores, request.simulateAll, request.listedNets, request.shownNet,
                         messages))
        return fail(0);
    // With no nodes the circuit is deleted and nothing is built.
    if (stores.SimNodes.empty()) return end(RunOutcome::NothingToRun);

    state.areasInCircuit = BuildCircuit(lib, circuit, stores, request.sandwich, d);
    if (lib.buildEquivalent(circuit) == 0) return fail(kCantBuildCode);
    if (lib.setTimeStep(circuit, request.times.TimeStep) == 0) return fail(kCantSetStepCode);

    if (request.generateWaveform) {
        // A failed init is reported, but the run goes on to the field analyzer step and ends as
        // Done.
        const bool initialised = lib.init(circuit) != 0;
        call(hooks.showProgress, "0%");
        if (!initialised) {
            messages.ReportError(kCantInitCode);
        } else {
            std::string path;
            if (!waveformPhase(request, stores, lib, circuit, files, messages, hooks, state, path))
                return fail(0);
            // Without an unload pending, the viewer opens on the finished file.
            if (!state.unloadPending) call(hooks.startViewer, path);
        }
    }
    // A run stopped for an unload opens no window.
    if (request.displayFields && !state.unloadPending) call(hooks.showFieldAnalyzer);
    return end(RunOutcome::Done);
}

}  // namespace qor::si
