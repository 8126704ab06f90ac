/*
 * Checks a net's simulation set-up. LoadNetSetup lists each node that has a component and pin as
 * an unused SimNode, applies driver and receiver entries from the net's design record, and loads
 * PWL steps into PwlStepStore; it returns flags for what it found. SaveNetSetup writes the set-up
 * back and reports a failed write in the message box. MergeSteps, GatherSteps and RemoveSteps move
 * steps between NodeSteps and PwlStepStore. WriteBackNodes copies edited Drivers and Receivers
 * onto NetNodes, and InitNodeDefaults fills a node from a family table and net parameters.
 */
#include "qor/si/sim_nodes.h"

// The node records are packed on 4 bytes: their doubles are compared by value (+n.ROut), never
// bound to references.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <limits>

#include "fixture.h"
#include "qor/design/builder.h"
#include "qor/si/design_records.h"

namespace qor::si {
namespace {

using testing::OpenedDesign;
using testing::RecordedFiles;

// Design units per millimetre, as in the trace tests.
constexpr int32_t kMm = 100000;

// A net "CLK" with nodes U1/1, U2/1 and R1/1, and a node that names no component.
struct SetupBoard {
    // Node ids filled in by build(); bare is the node pushed without a component.
    int32_t net = 0, u1 = 0, u2 = 0, r1 = 0, bare = 0;

    design::Design build() {
        design::DesignBuilder b("Set-up board");
        const int32_t pin = b.addSymbol("PIN", {{1, "1", 0, 0, 0}}, {-50000, -50000, 50000, 50000});
        net = b.addNet("CLK");
        u1 = b.connect(net, b.addComponent("U1", pin, 0, {0, 0}), 1);
        u2 = b.connect(net, b.addComponent("U2", pin, 0, {10 * kMm, 0}), 1);
        r1 = b.connect(net, b.addComponent("R1", pin, 0, {20 * kMm, 0}), 1);
        // Pushed straight into the design's node list with only number, net and x set, so it has
        // no component and LoadNetSetup never lists it.
        design::Node loose;
        loose.number = 9000;
        loose.net = net;
        loose.x = 5 * kMm;
        b.design().nodes.push_back(loose);
        bare = loose.number;
        // A trace so the net has routing; the set-up tests only use the nodes.
        b.trace(net, 2, 25000).fromNode(u1).toNode(u2);
        b.setOutline({{-kMm, -kMm}, {30 * kMm, -kMm}, {30 * kMm, 10 * kMm}});
        return b.take();
    }
};

PwlStep step(int32_t net, int32_t node, double time, double voltage) {
    PwlStep s;
    s.Net = net;
    s.Node = node;
    s.Time = time;
    s.Voltage = voltage;
    return s;
}

// Raw bytes of a record, used to write hand-made record contents.
template <typename T>
std::string bytesOf(const T& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof(T));
}

class NetSetupTest : public ::testing::Test {
  protected:
    // board_ is declared before opened_, so it exists when build() fills its ids here.
    NetSetupTest() : opened_(board_.build()) {}

    // The net's nodes with U1 a PWL driver of three steps and R1 a receiver, as the window keeps
    // them.
    void setUpDriverAndReceiver() {
        // Nothing is stored yet, so no flag is set; the three listed nodes are U1, U2 and R1 in
        // that order.
        ASSERT_EQ(LoadNetSetup(board_.net, stores_.NetNodes, stores_), 0);
        ASSERT_EQ(stores_.NetNodes.size(), 3u);
        SimNode& driver = stores_.NetNodes[0];
        driver.Kind = kNodeDriver;
        driver.Function = kPwlSource;
        driver.ROut = 33;
        driver.SourceHandle = 77;  // a handle left from a run
        SimNode& receiver = stores_.NetNodes[2];
        receiver.Kind = kNodeReceiver;
        receiver.RIn = 1e6;
        // TestPoint -1 is written and later read back unchanged.
        receiver.TestPoint = -1;
        stores_.NodeSteps = {step(board_.net, board_.u1, 0, 0),
                             step(board_.net, board_.u1, 1e-9, 3.3),
                             step(board_.net, board_.u1, 2e-9, 0)};
        // MergeSteps moves the driver's steps into PwlStepStore. NodeSteps is cleared explicitly
        // afterwards, so no later check depends on MergeSteps emptying it.
        MergeSteps(stores_);
        stores_.NodeSteps.clear();
    }
    SimNode* find(std::vector<SimNode>& nodes, int32_t node) {
        for (SimNode& n : nodes)
            if (n.Node == node) return &n;
        return nullptr;
    }

    SetupBoard board_;
    OpenedDesign opened_;
    SimStores stores_;
    RecordedFiles recorded_;
};

TEST_F(NetSetupTest, NodesWithComponentAndPinStartUnused) {
    ASSERT_TRUE(opened_.ok());
    std::vector<SimNode> nodes;
    EXPECT_EQ(LoadNetSetup(board_.net, nodes, stores_), 0);
    ASSERT_EQ(nodes.size(), 3u) << "the node without component is never listed";
    EXPECT_EQ(nodes[0].Node, board_.u1);
    EXPECT_EQ(nodes[2].Node, board_.r1);
    for (const SimNode& n : nodes) {
        EXPECT_EQ(n.Kind, kNodeUnused);
        EXPECT_EQ(n.Net, board_.net);
        EXPECT_NE(n.NodeData.component, 0);
        EXPECT_EQ(n.NodeData.pin, 1);
    }
    EXPECT_EQ(nodes[1].NodeData.x, 10 * kMm);
    EXPECT_EQ(NetSetupRecordName(57), "!EMANDP0157");
}

TEST_F(NetSetupTest, DriverWithStepsAndReceiverRoundTrip) {
    ASSERT_TRUE(opened_.ok());
    setUpDriverAndReceiver();
    // Saving sets the driver's Steps to the number of its stored steps, here 3.
    ASSERT_TRUE(SaveNetSetup(board_.net, stores_.NetNodes, stores_, recorded_.messages));
    EXPECT_EQ(stores_.NetNodes[0].Steps, 3);
    const auto record = ReadDesignRecord(NetSetupRecordName(board_.net));
    ASSERT_TRUE(record);
    // One driver entry, its three 40-byte steps and one receiver entry; the unused U2 adds
    // nothing.
    EXPECT_EQ(record->size(), 184u + 3 * 40 + 184);

    ASSERT_TRUE(opened_.reopen());
    SimStores loaded;
    std::vector<SimNode> nodes;
    EXPECT_EQ(LoadNetSetup(board_.net, nodes, loaded), kStoredDriverFound | kStoredReceiverFound);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].Kind, kNodeDriver);
    EXPECT_EQ(nodes[0].Function, kPwlSource);
    EXPECT_EQ(+nodes[0].ROut, 33);
    EXPECT_EQ(nodes[0].Steps, 3);
    // SourceHandle 77 was saved but loads as 0.
    EXPECT_EQ(nodes[0].SourceHandle, 0) << "handles are not taken from the record";
    EXPECT_EQ(nodes[1].Kind, kNodeUnused);
    EXPECT_EQ(nodes[2].Kind, kNodeReceiver);
    EXPECT_EQ(nodes[2].TestPoint, -1);
    EXPECT_EQ(+nodes[2].RIn, 1e6);
    ASSERT_EQ(loaded.PwlStepStore.size(), 3u);
    EXPECT_EQ(loaded.PwlStepStore[1].Time, 1e-9);
    EXPECT_EQ(loaded.PwlStepStore[1].Voltage, 3.3);
    // Loading fills PwlStepStore; NodeSteps stays empty.
    EXPECT_TRUE(loaded.NodeSteps.empty());
}

TEST_F(NetSetupTest, StoredNodesTakeTheKernelsCurrentNodeRecord) {
    ASSERT_TRUE(opened_.ok());
    setUpDriverAndReceiver();
    // The stored driver carries the position its component had when it was saved.
    stores_.NetNodes[0].NodeData.x = 123;
    stores_.NetNodes[0].NodeData.y = 456;
    ASSERT_TRUE(SaveNetSetup(board_.net, stores_.NetNodes, stores_, recorded_.messages));
    std::vector<SimNode> nodes;
    SimStores loaded;
    LoadNetSetup(board_.net, nodes, loaded);
    // U1 sits at (0, 0) on the board, so the saved 123/456 are replaced by the node's current
    // position, while ROut comes from the record.
    EXPECT_EQ(nodes[0].NodeData.x, 0);
    EXPECT_EQ(nodes[0].NodeData.y, 0);
    EXPECT_EQ(+nodes[0].ROut, 33);
}

TEST_F(NetSetupTest, TruncatedStepListKeepsTheCompleteSteps) {
    ASSERT_TRUE(opened_.ok());
    setUpDriverAndReceiver();
    ASSERT_TRUE(SaveNetSetup(board_.net, stores_.NetNodes, stores_, recorded_.messages));
    const std::string name = NetSetupRecordName(board_.net);
    std::string bytes = *ReadDesignRecord(name);
    // The driver entry, two whole steps and 17 bytes of the third: the partial step and the
    // receiver entry are lost.
    bytes.resize(184 + 2 * 40 + 17);  // the third step cut, the receiver gone
    ASSERT_TRUE(ReplaceDesignRecord(name, bytes));

    std::vector<SimNode> nodes;
    SimStores loaded;
    EXPECT_EQ(LoadNetSetup(board_.net, nodes, loaded), kStoredDriverFound);
    EXPECT_EQ(nodes[0].Steps, 2);
    ASSERT_EQ(loaded.PwlStepStore.size(), 2u);
    EXPECT_EQ(loaded.PwlStepStore[1].Voltage, 3.3);
    // With the receiver entry gone, R1 stays unused.
    EXPECT_EQ(nodes[2].Kind, kNodeUnused);
}

TEST_F(NetSetupTest, EntriesOfNodesNoLongerInTheNetAreDropped) {
    ASSERT_TRUE(opened_.ok());
    SimNode gone;
    gone.Kind = kNodeDriver;
    gone.Function = kPwlSource;
    gone.Net = board_.net;
    gone.Node = 4242;
    gone.Steps = 1;
    SimNode receiver;
    receiver.Kind = kNodeReceiver;
    receiver.Net = board_.net;
    receiver.Node = board_.u2;
    ASSERT_TRUE(ReplaceDesignRecord(
        NetSetupRecordName(board_.net),
        bytesOf(gone) + bytesOf(step(board_.net, 4242, 1, 1)) + bytesOf(receiver)));
    std::vector<SimNode> nodes;
    EXPECT_EQ(LoadNetSetup(board_.net, nodes, stores_), kStoredReceiverFound);
    EXPECT_TRUE(stores_.PwlStepStore.empty()) << "the dropped driver's steps go with it";
    // U2 is the second listed node, so the receiver lands at index 1.
    EXPECT_EQ(nodes[1].Kind, kNodeReceiver);
}

TEST_F(NetSetupTest, FailedSaveKeepsTheStoredSetupAndSaysSo) {
    ASSERT_TRUE(opened_.ok());
    setUpDriverAndReceiver();
    ASSERT_TRUE(SaveNetSetup(board_.net, stores_.NetNodes, stores_, recorded_.messages));
    const std::string before = *ReadDesignRecord(NetSetupRecordName(board_.net));

    stores_.NetNodes[2].Kind = kNodeUnused;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(opened_.path().c_str(), &other), SQLITE_OK);
    // A second connection holds a write transaction, so SaveNetSetup cannot write and must fail.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(SaveNetSetup(board_.net, stores_.NetNodes, stores_, recorded_.messages));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    ASSERT_EQ(recorded_.box.shown.size(), 1u);
    // The failure is reported once, naming the record.
    EXPECT_EQ(recorded_.box.shown[0].text,
              "Can't create/write to file: " + NetSetupRecordName(board_.net));
    ASSERT_TRUE(opened_.reopen());
    // After reopening, the record still holds the earlier successful save.
    EXPECT_EQ(*ReadDesignRecord(NetSetupRecordName(board_.net)), before);
}

TEST(StepStoreTest, MergeKeepsTimeOrderWithNewStepsFirstAtEqualTimes) {
    SimStores s;
    s.PwlStepStore = {step(1, 5, 2, -2)};
    s.NodeSteps = {step(1, 6, 1, 1), step(1, 6, 2, 2), step(1, 6, 3, 3)};
    MergeSteps(s);
    ASSERT_EQ(s.PwlStepStore.size(), 4u);
    // At time 2 the new step (voltage 2) goes before the stored one (-2): 1, 2, -2, 3.
    const double voltages[] = {1, 2, -2, 3};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(s.PwlStepStore[i].Voltage, voltages[i]) << i;

    // Huge times, which a sentinel-driven merge mistakes for the end of a list, merge by count.
    const double huge = std::numeric_limits<double>::max();
    s.PwlStepStore = {step(1, 5, huge, 9)};
    s.NodeSteps = {step(1, 6, 1, 1), step(1, 6, huge, 8)};
    MergeSteps(s);
    ASSERT_EQ(s.PwlStepStore.size(), 3u);
    // Even at the largest double, the new step (8) comes before the stored one (9), and all three
    // steps are kept.
    EXPECT_EQ(s.PwlStepStore[1].Voltage, 8);
    EXPECT_EQ(s.PwlStepStore[2].Voltage, 9);
}

TEST(StepStoreTest, GatherAndRemoveByDriverOrNet) {
    SimStores s;
    s.PwlStepStore = {step(1, 5, 0, 0), step(1, 6, 1, 1), step(2, 5, 2, 2), step(1, 5, 3, 3)};
    // Gathers copies of net 1 / node 5 steps, times 0 and 3, into NodeSteps; PwlStepStore keeps
    // all four, as the next count shows.
    GatherSteps(s, 1, 5);
    ASSERT_EQ(s.NodeSteps.size(), 2u);
    EXPECT_EQ(s.NodeSteps[1].Time, 3);
    RemoveSteps(s, 1, 6);
    EXPECT_EQ(s.PwlStepStore.size(), 3u);
    // Node 0 removes every step of net 1, leaving only the net 2 step.
    RemoveSteps(s, 1, 0);
    ASSERT_EQ(s.PwlStepStore.size(), 1u);
    EXPECT_EQ(s.PwlStepStore[0].Net, 2);
}

TEST(StepStoreTest, WriteBackPutsDriversAndReceiversOverTheNodeList) {
    SimStores s;
    s.NetNodes.resize(3);
    for (int i = 0; i < 3; ++i) {
        s.NetNodes[static_cast<size_t>(i)].Node = 10 + i;
        s.NetNodes[static_cast<size_t>(i)].Kind = kNodeDriver;
        s.NetNodes[static_cast<size_t>(i)].ROut = 50;
    }
    SimNode receiver;
    receiver.Node = 12;
    receiver.Kind = kNodeReceiver;
    receiver.RIn = 1000;
    s.Receivers = {receiver};
    SimNode driver = s.NetNodes[0];
    driver.ROut = 25;
    s.Drivers = {driver};
    // Drivers and Receivers are matched to NetNodes by node number: 10 takes the edited driver, 12
    // becomes the receiver, and 11, in neither list, is reset to unused.
    WriteBackNodes(s);
    EXPECT_EQ(s.NetNodes[0].Kind, kNodeDriver);
    EXPECT_EQ(+s.NetNodes[0].ROut, 25);
    EXPECT_EQ(s.NetNodes[1].Kind, kNodeUnused);
    EXPECT_EQ(+s.NetNodes[1].ROut, 50) << "a former driver keeps its values";
    EXPECT_EQ(s.NetNodes[2].Kind, kNodeReceiver);
    EXPECT_EQ(+s.NetNodes[2].RIn, 1000);
}

TEST(NodeDefaultsTest, FamiliesAndNetParameters) {
    const FamilyTable families = BuiltInFamilies();
    frontend::NetParamTable parameters;
    // Net 7 gets 3.3 and 10e6, which show up as the driver's VMax and Freq.
    parameters.set(7, 3.3, 10e6);
    struct Case {
        const char* what;
        int32_t kind, net;
        const FamilyTable* table;
        double r, l, c, freq, vmax, half;
    };
    const FamilyTable none;
    const Case cases[] = {
        {"driver of a net with parameters", kNodeDriver, 7, &families, 150, 3e-9, 7e-12, 10e6, 3.3,
         50e-9},
        {"driver of a net without", kNodeDriver, 8, &families, 150, 3e-9, 7e-12, 0, 0, 0},
        {"receiver", kNodeReceiver, 7, &families, 5000, 3e-9, 3e-12, 0, 0, 0},
        {"driver without families", kNodeDriver, 8, &none, 0, 0, 0, 0, 0, 0},
        {"receiver without families", kNodeReceiver, 8, &none, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimNode n;
        n.Kind = c.kind;
        n.Net = c.net;
        n.TestPoint = -1;
        n.TRise = 1;
        // The receiver case expects 5000 Ω, 3 nH and 3 pF and TestPoint reset to 0. An empty
        // family table leaves every value at 0.
        InitNodeDefaults(n, *c.table, 1, 1, parameters);
        const bool driver = c.kind == kNodeDriver;
        EXPECT_DOUBLE_EQ(driver ? +n.ROut : +n.RIn, c.r);
        EXPECT_DOUBLE_EQ(driver ? +n.LOut : +n.LIn, c.l);
        EXPECT_DOUBLE_EQ(driver ? +n.COut : +n.CIn, c.c);
        if (driver) {
            EXPECT_EQ(+n.Freq, c.freq);
            EXPECT_EQ(+n.VMax, c.vmax);
            EXPECT_DOUBLE_EQ(+n.THigh, c.half);
            EXPECT_DOUBLE_EQ(+n.TLow, c.half);
            // TRise was set to 1 before the call and comes back 0 for every driver case.
            EXPECT_EQ(+n.TRise, 0);
        } else {
            EXPECT_EQ(n.TestPoint, 0);
        }
    }
}

}  // namespace
}  // namespace qor::si
