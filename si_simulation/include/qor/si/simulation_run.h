// The simulation run: the circuit of the simulated nets built through the simulation library
// (segments and arcs of their traces, sources, receiver loads, recorded points, copper areas),
// stepped through time while the recorded voltages go into the waveform file, and the time grid
// the set-up window calculates and checks before a run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qor/frontend/files.h"
#include "qor/frontend/messages.h"
#include "qor/kernel/kernel.h"
#include "qor/si/board_parameters.h"
#include "qor/si/copper_areas.h"
#include "qor/si/sim_nodes.h"

namespace qor::si {

// ---- The time grid

struct SimTimes {
    double TimeStep = 1e-10;  // s
    double StartTime = 0;     // s, the first time point written
    double TimeLimit = 2e-7;  // s, the last time point stepped
};

inline constexpr int kTimeStepTooLargeCode = 305;
inline constexpr int kTimeStepTooSmallCode = 306;
inline constexpr int kStartTimeTooLargeCode = 307;
// The written part of the grid holds at most this many steps.
inline constexpr double kMaxWrittenSteps = 32000;
// A run always steps from t = 0; its whole length holds at most this many steps.
inline constexpr double kMaxRunSteps = 1e6;
// Calculate never gives a step below this.
inline constexpr double kFinestTimeStepS = 1e-11;

// The check before a run: 0 when the grid can be run, else the code to report (305, 306, 307).
int ValidateTimes(const SimTimes& times);
// Checks the grid and reports a refusal; true when the run may start.
bool CheckTimes(const SimTimes& times, frontend::Messages& messages);

// "Calculate": the time grid that covers the sources of the drivers among `entries` (a period of
// every pulse and sine, the steps of every PWL source) with a step fine enough for their fastest
// edge, at most 31999 steps from the start time to the limit and never below 10 ps.
SimTimes CalculateTimes(const std::vector<SimNode>& entries, const SimStores& stores,
                        bool maxPrecision);

// ---- Geometry handed to the library

// The height of a copper layer's centre above the board's bottom face in thousandths of an inch,
// rounded to the nearest integer (a layer that is not in the sandwich: the whole sandwich). A
// height above 2.2e8 gives 0.
double LayerHeightMils(const LayerSandwich& sandwich, int32_t layer);

// The move that puts the centre of the frame at the origin, rounded halves to even.
Displacement BoardDisplacement(const KRect& frame);

// An arc from `start` to `end` around the centre `start + (centreDx, centreDy)`: the direction of
// the point it sweeps from (the end point when `clockwise`, else the start point) and the
// counter-clockwise sweep to the other, in whole degrees (halves to even). False when either
// point lies on the centre.
struct ArcAngles {
    int32_t startDeg = 0;
    int32_t sweepDeg = 0;
};
bool ArcSegmentAngles(double startX, double startY, double endX, double endY, double centreDx,
                      double centreDy, bool clockwise, ArcAngles& angles);

// The voltage of a PWL driver at time t: the voltage of the last breakpoint at or before t, 0 V
// before the first one and the last breakpoint's voltage after it. A driver without breakpoints
// keeps `hold`. `hold` becomes the result.
double PwlVoltageAt(const SimStores& stores, int32_t net, int32_t node, double t, double& hold);

// ---- The simulation library, as the run calls it

class SimLibrary {
  public:
    virtual ~SimLibrary() = default;
    virtual void setBoardParameters(double permittivity, double resistivityOhmM,
                                    double copperThicknessM, double boardThicknessM) = 0;
    virtual void setBoardSize(double x1, double y1, double x2, double y2) = 0;
    virtual int32_t createCircuit() = 0;
    virtual void addLine(int32_t c, double x1, double y1, double x2, double y2, double width,
                         double z) = 0;
    virtual void addArc(int32_t c, double x1, double y1, double x2, double y2, int32_t startDeg,
                        int32_t sweepDeg, double width, double z) = 0;
    virtual int32_t addPulse(int32_t c, double x, double y, const SimNode& n) = 0;
    virtual int32_t addSine(int32_t c, double x, double y, const SimNode& n) = 0;
    virtual int32_t addConstant(int32_t c, double x, double y, const SimNode& n) = 0;
    virtual int32_t addSource(int32_t c, double x, double y, const SimNode& n) = 0;
    virtual int32_t addGround(int32_t c, double x, double y) = 0;
    virtual int32_t addInput(int32_t c, double x, double y, const SimNode& n) = 0;
    virtual int32_t addViewVoltage(int32_t c, int32_t source) = 0;
    virtual int32_t addView(int32_t c, double x, double y) = 0;
    // The copper areas' calls for circuit c.
    virtual std::unique_ptr<PolygonSink> polygons(int32_t c) = 0;
    virtual int32_t buildEquivalent(int32_t c) = 0;
    virtual int32_t setTimeStep(int32_t c, double stepS) = 0;
    virtual int32_t init(int32_t c) = 0;
    virtual void setSourceVoltage(int32_t c, int32_t source, double volts) = 0;
    virtual int32_t step(int32_t c) = 0;
    virtual double view(int32_t c, int32_t view) = 0;
    virtual void deleteCircuit(int32_t c) = 0;
};

// QorEMABRD32 itself.
SimLibrary& CircuitLibrary();

// Fixed copper resistivity handed to the library.
inline constexpr double kCopperResistivityOhmM = 1e-7 * 0.1739;

// ---- Building

// The circuit content of a run: SimNodes and SimNets of the stores, the segment test points of
// the listed nets, placed with the displacement and the sandwich's heights. Fills the entries'
// handles and the test points' views; returns whether copper areas were added.
bool BuildCircuit(SimLibrary& lib, int32_t circuit, SimStores& stores,
                  const LayerSandwich& sandwich, Displacement displacement);

// The recorded points in view order: drivers that are not ground, receivers marked as test points,
// then the segment test points net by net. Each has its column name and its view handle.
struct ViewColumn {
    std::string name;
    int32_t view = 0;
};
std::vector<ViewColumn> ViewColumns(const SimStores& stores);

// "Simulate all nets in the list": the nodes of every listed net (by trimmed name; unknown names
// leave their slot 0) into SimNodes. A listed net without a stored driver and receiver is reported
// (309) and gives false. Otherwise SimNodes is the shown net's node list.
bool CollectRunNodes(SimStores& stores, bool simulateAll, const std::vector<std::string>& listed,
                     int32_t shownNet, frontend::Messages& messages);

// ---- The run

struct RunRequest {
    BoardParameters board;
    LayerSandwich sandwich;
    SimTimes times;
    bool generateWaveform = true;
    bool displayFields = false;
    bool simulateAll = false;
    std::vector<std::string> listedNets;  // "Nets selected for simulation"
    int32_t shownNet = 0;                 // the net the set-up window shows; 0 none
    std::string jobDir;                   // the waveform file's folder
};

// What the window lends the run.
struct RunHooks {
    std::function<void()> pollEvents;                      // lets pending events run (Stop)
    std::function<void(const std::string&)> showProgress;  // " 42%"
    std::function<void(const std::string&)> showTime;      // "1.2ns (W)"
    std::function<void(const std::string&)> startViewer;   // given the waveform file's path
    std::function<void()> showFieldAnalyzer;               // modal, steps the circuit itself
};

// The state shared with the set-up window and the field analyzer while a run goes on.
struct SimRunState {
    bool running = false;        // set around the whole run
    bool stopRequested = false;  // "Stop": ends the waveform phase
    int32_t circuit = 0;         // the circuit being run; 0 between runs
    bool areasInCircuit = false;
    SimTimes times;
    bool unloadPending = false;  // a window asked to close while the run went on

    // Another tool, the host's "EX" or a window's close while a run goes on: the run is stopped
    // and the unload waits for it. True when the caller may unload now.
    bool RequestUnload();
    // After the run has returned: whether an unload was deferred (and is now due).
    bool TakePendingUnload();
};
SimRunState& ProcessSimRun();

enum class RunOutcome {
    Done,          // the phases asked for ran (or were stopped)
    NothingToRun,  // no nodes
    Failed,        // a message was shown
};

// Builds the circuit of the run and runs it: the waveform phase (the file and the viewer) and the
// field analyzer when asked. The circuit is deleted before returning.
RunOutcome RunSimulation(const RunRequest& request, SimStores& stores, SimLibrary& lib,
                         frontend::FileAccess& files, frontend::Messages& messages,
                         const RunHooks& hooks, SimRunState& state);

}  // namespace qor::si
