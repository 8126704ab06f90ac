// Runs of nets of the demo design through the simulation library: traces with bends, vias and an
// arc, and a net with a copper area.
#include <gtest/gtest.h>

#include <cmath>

#include "demo_design.h"
#include "fixture.h"
#include "qor/si/net_traces.h"
#include "qor/si/simulation_run.h"
#include "waveform.h"

namespace qor::si {
namespace {

using testing::OpenedDesign;
using testing::RecordedFiles;
using testing::ScratchDir;

// Each case names a demo net, the pins used as driver and receiver in the text form NodeText
// gives, and whether the run should report copper areas in its circuit.
TEST(DemoRunTest, DriverAndReceiverOnDemoNets) {
    OpenedDesign opened(examples::buildDemoDesign(), "demo.qdb");
    ASSERT_TRUE(opened.ok());
    struct Case {
        const char* net;
        const char* driver;
        const char* receiver;
        bool areas;
    };
    const Case cases[] = {
        {"+3V3", "U2/2", "U3/36", false},  // through C5 and the arc
        {"+5V", "U2/4", "U4/9", true},     // through a via, over the +5V area
        {"USART_TX", "U3/30", "U6/11", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.net);
        RunRequest req;
        req.board = {1.6e-3, 140e-6, 4.5};
        req.sandwich = BuildSandwich(UsedTraceLayers(), req.board);
        req.times = {10e-12, 0, 2e-9};
        req.shownNet = FindNet(c.net);
        ASSERT_NE(req.shownNet, 0);
        ScratchDir dir;
        req.jobDir = dir.folder();
        req.displayFields = true;

        SimStores stores;
        // LoadNetSetup fills NetNodes for the shown net; a SimNode left at its default keeps Node
        // 0, so the asserts below catch a pin text that matched nothing.
        LoadNetSetup(req.shownNet, stores.NetNodes, stores);
        SimNode driver, receiver;
        for (const SimNode& n : stores.NetNodes) {
            if (NodeText(n.Node) == c.driver) driver = n;
            if (NodeText(n.Node) == c.receiver) receiver = n;
        }
        ASSERT_NE(driver.Node, 0);
        ASSERT_NE(receiver.Node, 0);
        // The driver becomes a 3.3 V square pulse with 0.5 ns edges, 10 ns high and low, behind 30
        // ohms; the receiver loads it with 5 pF.
        driver.Kind = kNodeDriver;
        driver.Function = kSquarePulse;
        driver.VMax = 3.3;
        driver.TRise = driver.TFall = 0.5e-9;
        driver.THigh = driver.TLow = 10e-9;
        driver.ROut = 30;
        receiver.Kind = kNodeReceiver;
        receiver.TestPoint = -1;
        receiver.CIn = 5e-12;
        stores.Drivers = {driver};
        stores.Receivers = {receiver};

        RecordedFiles r;
        std::string viewed;
        bool areas = false;
        RunHooks hooks;
        // The hooks record the file handed to the viewer and, if the field analyser is asked for,
        // whether the run state has areas in its circuit; areas stays false if that hook is never
        // called.
        hooks.startViewer = [&](const std::string& path) { viewed = path; };
        hooks.showFieldAnalyzer = [&] { areas = ProcessSimRun().areasInCircuit; };
        SimRunState& state = ProcessSimRun();
        EXPECT_EQ(RunSimulation(req, stores, CircuitLibrary(), r.files, r.messages, hooks, state),
                  RunOutcome::Done);
        // A finished run shows no message box.
        EXPECT_TRUE(r.box.shown.empty());
        EXPECT_EQ(areas, c.areas);
        const diagram::ReadResult read = diagram::ReadWaveformFile(viewed);
        ASSERT_TRUE(read.waveform) << read.error;
        const diagram::Waveform& w = *read.waveform;
        ASSERT_EQ(w.traces(), 2u);
        // rfind from position 0 is a prefix test: the first trace name must start with the net
        // name and a colon.
        EXPECT_EQ(w.names[0].rfind(std::string(c.net) + ":", 0), 0u);
        EXPECT_GE(w.rows(), 200u);
        EXPECT_EQ(w.skippedRows, 0u);
        // Every sample stays below 10 V in size, so the run did not blow up.
        for (const std::vector<double>& trace : w.values)
            for (const double v : trace) ASSERT_LT(std::abs(v), 10.0);
        // The edge has reached the receiver by the end.
        EXPECT_GT(w.values[1].back(), 1.0);
    }
}

}  // namespace
}  // namespace qor::si
