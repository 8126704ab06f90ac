// The simulation set-up of nets: driver and receiver node records, piecewise-linear source steps,
// the in-memory stores the set-up window, the PWL dialog and the run share, and the design record
// "!EMANDP" of each net that keeps them between sessions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qor/frontend/messages.h"
#include "qor/frontend/net_parameters.h"
#include "qor/kernel/kernel.h"
#include "qor/si/logic_families.h"

namespace qor::si {

enum NodeKind : int32_t { kNodeUnused = 0, kNodeDriver = 1, kNodeReceiver = 2 };

// Source functions of drivers; 0 = the node has never been a driver.
enum SourceFunction : int32_t {
    kFunctionNone = 0,
    kSquarePulse = 1,
    kSinePulse = 2,
    kConstant = 3,
    kPwlSource = 4,
    kGroundSource = 5,
};
// "Square Pulse", "Sine Pulse", "Constant", "PWL Source", "GND " for 1 ... 5; "" otherwise.
const char* SourceFunctionName(int32_t function);

#pragma pack(push, 4)
// One node of a net as the simulation uses it, 184 bytes, the same in memory and in the design.
struct SimNode {
    int32_t Kind = kNodeUnused;
    int32_t Net = 0;
    int32_t Node = 0;
    KNodeRecord NodeData{};  // the kernel's node record (component, pin, x, y)
    int32_t Reserved = 0;
    int32_t SourceHandle = 0;  // the handles are valid during a run only
    int32_t InputHandle = 0;
    int32_t TestPoint = 0;  // receivers: -1 = its voltage is recorded
    int32_t DriverView = 0;
    int32_t ReceiverView = 0;
    int32_t Function = kFunctionNone;
    double ROut = 0, LOut = 0, COut = 0;                           // ohm, H, F
    double RIn = 0, LIn = 0, CIn = 0;                              // ohm, H, F
    double VMin = 0, VMax = 0;                                     // V
    double Freq = 0;                                               // Hz
    double TPhase = 0, TRise = 0, THigh = 0, TFall = 0, TLow = 0;  // s
    int32_t Steps = 0;  // PWL sources: the number of their steps
};

// One breakpoint of a PWL source, 40 bytes.
struct PwlStep {
    int32_t Net = 0;
    int32_t Node = 0;
    double Time = 0;          // s
    double Voltage = 0;       // V
    double DisplayStart = 0;  // s, first step only: "Waveform Display Start Time"
    double DisplayEnd = 0;    // s, first step only: "Simulation End Time"
};

// A bend point or via of a trace chosen as a test point, 24 bytes (memory only).
struct SegmentTestPoint {
    int32_t PointKind = 0;  // 0 bend point, 1 via
    int32_t Net = 0;
    int32_t Row = 0;
    int32_t View = 0;
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const SegmentTestPoint& a, const SegmentTestPoint& b) {
        return a.PointKind == b.PointKind && a.Net == b.Net && a.X == b.X && a.Y == b.Y;
    }
};
#pragma pack(pop)

static_assert(sizeof(SimNode) == 184);
static_assert(offsetof(SimNode, Kind) == 0 && offsetof(SimNode, Net) == 4 &&
              offsetof(SimNode, Node) == 8 && offsetof(SimNode, NodeData) == 12 &&
              offsetof(SimNode, Reserved) == 40 && offsetof(SimNode, SourceHandle) == 44 &&
              offsetof(SimNode, InputHandle) == 48 && offsetof(SimNode, TestPoint) == 52 &&
              offsetof(SimNode, DriverView) == 56 && offsetof(SimNode, ReceiverView) == 60 &&
              offsetof(SimNode, Function) == 64 && offsetof(SimNode, ROut) == 68 &&
              offsetof(SimNode, LOut) == 76 && offsetof(SimNode, COut) == 84 &&
              offsetof(SimNode, RIn) == 92 && offsetof(SimNode, LIn) == 100 &&
              offsetof(SimNode, CIn) == 108 && offsetof(SimNode, VMin) == 116 &&
              offsetof(SimNode, VMax) == 124 && offsetof(SimNode, Freq) == 132 &&
              offsetof(SimNode, TPhase) == 140 && offsetof(SimNode, TRise) == 148 &&
              offsetof(SimNode, THigh) == 156 && offsetof(SimNode, TFall) == 164 &&
              offsetof(SimNode, TLow) == 172 && offsetof(SimNode, Steps) == 180);
// Within the node, the kernel record's component, pin and position.
static_assert(offsetof(SimNode, NodeData) + offsetof(KNodeRecord, component) == 24 &&
              offsetof(SimNode, NodeData) + offsetof(KNodeRecord, pin) == 28 &&
              offsetof(SimNode, NodeData) + offsetof(KNodeRecord, x) == 32 &&
              offsetof(SimNode, NodeData) + offsetof(KNodeRecord, y) == 36);
static_assert(sizeof(PwlStep) == 40);
static_assert(offsetof(PwlStep, Net) == 0 && offsetof(PwlStep, Node) == 4 &&
              offsetof(PwlStep, Time) == 8 && offsetof(PwlStep, Voltage) == 16 &&
              offsetof(PwlStep, DisplayStart) == 24 && offsetof(PwlStep, DisplayEnd) == 32);
static_assert(sizeof(SegmentTestPoint) == 24);
static_assert(offsetof(SegmentTestPoint, Net) == 4 && offsetof(SegmentTestPoint, Row) == 8 &&
              offsetof(SegmentTestPoint, View) == 12 && offsetof(SegmentTestPoint, X) == 16 &&
              offsetof(SegmentTestPoint, Y) == 20);

// The stores of the simulation set-up. Lists are in the order of the window's grids and lists
// (grid row k is entry k - 1).
struct SimStores {
    std::vector<SimNode> NetNodes;  // the usable nodes of the net shown, in node-map order
    std::vector<SimNode> Drivers, Receivers;
    std::vector<int32_t> DriverCandidates, ReceiverCandidates;
    std::vector<PwlStep> PwlStepStore;  // the steps of every driver loaded, ascending in time
    std::vector<PwlStep> NodeSteps;     // the steps of one driver being edited or moved
    std::vector<SegmentTestPoint> SegmentTestPoints, SegmentPointOffers;
    std::vector<SimNode> SimNodes;  // the nodes of one run
    std::vector<int32_t> SimNets;
};

// The stores of the process.
SimStores& ProcessSimStores();

// "!EMANDP", the hierarchy digits and the net index ("!EMANDP0157").
std::string NetSetupRecordName(int32_t net);

// Flags of LoadNetSetup.
inline constexpr int kStoredDriverFound = 1;
inline constexpr int kStoredReceiverFound = 2;

// Appends the net's nodes that have a component and a pin to target (unused), then applies the
// net's stored set-up: each stored driver or receiver whose node is still in the net takes the
// place of its node with the kernel's current node record, and the steps of PWL drivers are
// merged into the step store. Entries of an unknown kind or function, entries with values that are
// not finite, and steps with such values are dropped; a truncated record keeps what was complete.
int LoadNetSetup(int32_t net, std::vector<SimNode>& target, SimStores& stores);

// Stores the drivers and receivers of source (with the steps of their PWL sources; each such
// entry's Steps becomes their number) as the net's record, replacing the stored one only once the
// new one is written. A failure keeps the stored set-up and shows the write message.
bool SaveNetSetup(int32_t net, std::vector<SimNode>& source, SimStores& stores,
                  frontend::Messages& messages);

// Copies the drivers and receivers back into the node list (every other node becomes unused).
void WriteBackNodes(SimStores& stores);

// The steps of one driver from the step store, in store order, into NodeSteps.
void GatherSteps(SimStores& stores, int32_t net, int32_t node);
// Removes one driver's steps from the step store; node 0 removes every step of the net.
void RemoveSteps(SimStores& stores, int32_t net, int32_t node);
// Merges NodeSteps (ascending in time) into the step store, NodeSteps first at equal times.
void MergeSteps(SimStores& stores);

// The electrical values of a node that has just become a driver or a receiver: the output or
// input values of the side's selected family (zeros when there is no such family), and for a
// driver of a net with a frequency its frequency, voltage and half periods.
void InitNodeDefaults(SimNode& entry, const FamilyTable& families, int driverFamily,
                      int receiverFamily, const frontend::NetParamTable& netParameters);

}  // namespace qor::si
