/*
 * Tests the comma-separated waveform file written for the diagram viewer, the launch of that
 * viewer, and one full simulation run read back from the file it produces. Header and row text are
 * compared byte for byte. A WaveformFile is then written through the recorded file and message
 * hooks and parsed back with diagram::ReadWaveformFile. The viewer tests start detached processes
 * and poll the file system for up to five seconds. The last test drives a step into an open-ended
 * trace and compares crossing times with the delay from the simulation library's own line model.
 */
#include "qor/si/waveform_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "../../host/simlib/src/line_params.h"
#include "fixture.h"
#include "qor/design/builder.h"
#include "qor/si/net_traces.h"
#include "qor/si/simulation_run.h"
#include "waveform.h"

namespace qor::si {
namespace {

using testing::OpenedDesign;
using testing::RecordedFiles;
using testing::ScratchDir;

// Reads the whole file in binary mode, so the CRLF line ends are compared unchanged; a missing
// file gives an empty string.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(WaveformFileTest, HeaderAndRowsAsTheViewerReadsThem) {
    EXPECT_EQ(WaveformHeader({"CLK:U1/3(Drv) [V]", "CLK:U7/2(Rcv) [V]"}),
              "time[s],CLK:U1/3(Drv) [V],CLK:U7/2(Rcv) [V]\r\n");
    EXPECT_EQ(WaveformHeader({}), "time[s]\r\n");
    // Values are separated by a comma and a blank, and each line ends in CRLF. Zero prints as 0,
    // 1.5e-9 as 1.5E-09 and 1e20 as 1E+20.
    EXPECT_EQ(WaveformRow(0, {0, 0}), "0, 0, 0\r\n");
    EXPECT_EQ(WaveformRow(1.5e-9, {3.3, -0.25, 1e20}), "1.5E-09, 3.3, -0.25, 1E+20\r\n");
    EXPECT_EQ(WaveformRow(2e-10, {}), "2E-10\r\n");
    // A comma in a net name would add a column.
    EXPECT_EQ(WaveformHeader({"A,B:U1/1(Drv) [V]"}), "time[s],A;B:U1/1(Drv) [V]\r\n");

    RecordedFiles r;
    ScratchDir dir;
    // The waveform path is the fixed name BOARDNET.MCR inside the given folder.
    const std::string path = WaveformPath(dir.folder());
    EXPECT_EQ(path, dir.file("BOARDNET.MCR"));
    {
        // The inner scope ends the file object before the result is read back.
        WaveformFile file(r.files, r.messages);
        ASSERT_TRUE(file.open(path, {"N,1:BP 1[V]", "N:Via 2[V]"}));
        // Nothing under the file's name until it is complete.
        EXPECT_FALSE(std::filesystem::exists(path));
        ASSERT_TRUE(file.writeRow(0, {0, 1}));
        // 1.0000000000000002 reads back as 1, because the row text keeps fewer digits than a
        // double holds.
        ASSERT_TRUE(file.writeRow(1e-10, {0.5, 1.0000000000000002}));
        ASSERT_TRUE(file.finish());
    }
    // A successful write shows no message box.
    EXPECT_TRUE(r.box.shown.empty());
    const diagram::ReadResult read = diagram::ReadWaveformFile(path);
    ASSERT_TRUE(read.waveform) << read.error;
    const diagram::Waveform& w = *read.waveform;
    // The reader sees the semicolon that replaced the comma in the first name.
    EXPECT_EQ(w.names, (std::vector<std::string>{"N;1:BP 1[V]", "N:Via 2[V]"}));
    EXPECT_EQ(w.time, (std::vector<double>{0, 1e-10}));
    EXPECT_EQ(w.values[0], (std::vector<double>{0, 0.5}));
    EXPECT_EQ(w.values[1], (std::vector<double>{1, 1}));
    // There are no malformed rows and no truncated last line.
    EXPECT_EQ(w.skippedRows, 0u);
    EXPECT_FALSE(w.cutLastLine);
    EXPECT_EQ(contents(path), "time[s],N;1:BP 1[V],N:Via 2[V]\r\n0, 0, 1\r\n1E-10, 0.5, 1\r\n");
}

// Dropping the file without finish must keep the old contents and remove the partial ".part" file.
TEST(WaveformFileTest, AnUnfinishedFileLeavesThePreviousOne) {
    RecordedFiles r;
    ScratchDir dir;
    const std::string path = dir.write("BOARDNET.MCR", "old");
    {
        WaveformFile file(r.files, r.messages);
        ASSERT_TRUE(file.open(path, {"X"}));
        ASSERT_TRUE(file.writeRow(0, {1}));
    }
    EXPECT_EQ(contents(path), "old");
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));

    // A folder that does not exist: the write message, nothing created.
    WaveformFile file(r.files, r.messages);
    // Opening in a missing folder fails, shows one message and makes later rows fail.
    EXPECT_FALSE(file.open(WaveformPath(dir.file("missing")), {"X"}));
    ASSERT_EQ(r.box.shown.size(), 1u);
    // rfind at position 0 checks a prefix.
    EXPECT_EQ(r.box.shown[0].text.rfind("Can't create/write to file: ", 0), 0u);
    EXPECT_FALSE(file.writeRow(0, {1}));
    // A failed open must not create the folder.
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

TEST(DiagramViewerTest, StartsWithOneArgumentWithoutAShell) {
    const ViewerCommand command = DiagramViewerCommand("/opt/qor", "/job/BOARDNET.MCR", "/p/q.ini");
    // The program is QORDIAGR in the given folder; the waveform path and the profile are joined by
    // a comma into a single argument.
    EXPECT_EQ(command.program, "/opt/qor/QORDIAGR");
    EXPECT_EQ(command.argument, "/job/BOARDNET.MCR,/p/q.ini");

    // touch gets the argument as one file name: the comma, blank and quote are not interpreted.
    ScratchDir dir;
    const std::string name = dir.file("a b,'c\";x");
    // touch creates a file named exactly by its argument. The name holds a blank, a comma and
    // quotes, so any shell splitting would create other files, and the count of one directory
    // entry would catch them.
    ASSERT_TRUE(StartDetached("/usr/bin/touch", {name}));
    // The process is detached, so the test polls up to 500 × 10 ms for its effect.
    for (int i = 0; i < 500 && !std::filesystem::exists(name); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(name));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.folder()),
                            std::filesystem::directory_iterator()),
              1);
    // A program path that does not exist makes StartDetached return false.
    EXPECT_FALSE(StartDetached(dir.file("no-such-viewer"), {name}));
}

TEST(DiagramViewerTest, TheViewerGetsTheWaveformAndProfileAsOneArgument) {
    ScratchDir dir;
    // A stand-in viewer that notes how many arguments it got and the first.
    const std::string viewer =
        dir.write("QORDIAGR",
                  "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$(dirname \"$0\")/args.part\"\n"
                  "mv \"$(dirname \"$0\")/args.part\" \"$(dirname \"$0\")/args\"\n");
    // Owner read, write and execute, so the script can be started.
    std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
    const std::string wave = dir.file("job dir/BOARDNET.MCR");
    ASSERT_TRUE(StartDiagramViewer(dir.folder(), wave, "/p/my qor.ini"));
    const std::string args = dir.file("args");
    for (int i = 0; i < 500 && !std::filesystem::exists(args); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // "1|" shows a single argument, and the blanks in the job folder and profile name survive
    // intact.
    EXPECT_EQ(contents(args), "1|" + wave + ",/p/my qor.ini");
    // A folder with no QORDIAGR makes the start fail.
    EXPECT_FALSE(StartDiagramViewer(dir.file("nowhere"), wave, "/p/q.ini"));
}

// ---- A real run: a step into a trace with an open end

constexpr int32_t kMm = 100000;

// Builds a two-pin net CLK: U1 at the origin and U2 at the line end, joined by one 2.8 mm trace on
// layer 2 ("Top"), with kMm = 100000 database units per millimetre.
struct Line {
    design::DesignBuilder b{"Line board"};
    int32_t net = 0, u1 = 0, u2 = 0;

    explicit Line(double lengthMm) {
        b.setLayerName(2, "Top");
        // A one-pin symbol shared by both components.
        const int32_t pin = b.addSymbol("PIN", {{1, "1", 0, 0, 0}}, {-50000, -50000, 50000, 50000});
        net = b.addNet("CLK");
        const int32_t end = static_cast<int32_t>(lengthMm * kMm);
        // The outline runs from x = 0 to the line end and extends ±1 mm around the trace.
        b.setOutline({{0, -kMm}, {end, -kMm}, {end, kMm}, {0, kMm}});
        u1 = b.connect(net, b.addComponent("U1", pin, 0, {0, 0}), 1);
        u2 = b.connect(net, b.addComponent("U2", pin, 0, {end, 0}), 1);
        b.trace(net, 2, 280000).fromNode(u1).toNode(u2);  // 2.8 mm wide
    }
};

struct LineRun {
    diagram::Waveform wave;
    double delayS = 0;
};

// Drives a 2 V step of 100 ps through the line's own impedance into the line, the far end open.
LineRun runLine(double lengthMm) {
    LineRun result;
    Line line(lengthMm);
    OpenedDesign opened(line.b.take());
    EXPECT_TRUE(opened.ok());
    RunRequest req;
    // The same board values feed both the run and the reference model below, so the expected delay
    // matches the simulated geometry.
    req.board = {1.5e-3, 35e-6, 4.5};
    // The layer mask holds only bit 2, the trace layer.
    req.sandwich = BuildSandwich(1u << 2, req.board);
    // A 2 ps step up to 2.5 ns gives about 1250 rows, the count the test later requires.
    req.times = {2e-12, 0, 2.5e-9};
    req.shownNet = FindNet("CLK");
    ScratchDir dir;
    req.jobDir = dir.folder();

    // The library's own line model at the height the circuit gets.
    const double zM = LayerHeightMils(req.sandwich, 2) * 25.4e-6;
    // Reference parameters for a 2.8 mm trace at the layer height, converted from mils to metres
    // at 25.4 µm per mil.
    const simlib::LineParameters lp =
        simlib::traceParameters({req.board.permittivity, kCopperResistivityOhmM,
                                 req.board.copperThicknessM, req.board.boardThicknessM},
                                2.8e-3, zM);
    // Expected one-way delay is the length in metres times the model's delay per metre.
    result.delayS = lengthMm * 1e-3 * lp.delaySPerM();

    SimStores stores;
    LoadNetSetup(req.shownNet, stores.NetNodes, stores);
    EXPECT_EQ(stores.NetNodes.size(), 2u);
    // The net must have exactly two nodes. Each copy is marked as driver or receiver and pushed to
    // the matching list.
    for (SimNode n : stores.NetNodes) {
        if (n.Node == line.u1) {
            n.Kind = kNodeDriver;
            n.Function = kSquarePulse;
            n.VMax = 2;
            n.TRise = 100e-12;
            // High and low last 1 s each, so within the 2.5 ns run the source is a single rising
            // step.
            n.THigh = 1;
            n.TFall = 100e-12;
            n.TLow = 1;
            // A source resistance equal to Z0 puts half of the 2 V step on the line and absorbs
            // the returning reflection.
            n.ROut = lp.z0Ohm;
            stores.Drivers.push_back(n);
        } else {
            n.Kind = kNodeReceiver;
            n.TestPoint = -1;
            stores.Receivers.push_back(n);
        }
    }
    RecordedFiles r;
    RunHooks hooks;
    std::string viewed;
    // Instead of launching a viewer, the hook records the path the run would show, which is then
    // read back.
    hooks.startViewer = [&](const std::string& path) { viewed = path; };
    SimRunState state;
    EXPECT_EQ(RunSimulation(req, stores, CircuitLibrary(), r.files, r.messages, hooks, state),
              RunOutcome::Done);
    EXPECT_TRUE(r.box.shown.empty());
    diagram::ReadResult read = diagram::ReadWaveformFile(viewed);
    EXPECT_TRUE(read.waveform) << read.error;
    if (read.waveform) result.wave = std::move(*read.waveform);
    return result;
}

// The time at which a trace first reaches the level, between rows.
double crossing(const diagram::Waveform& w, size_t trace, double level) {
    // Interpolates linearly inside the first pair of rows that rises through the level; returns −1
    // if no pair does.
    for (size_t i = 1; i < w.rows(); ++i) {
        const double a = w.values[trace][i - 1], b = w.values[trace][i];
        if (a < level && b >= level)
            return w.time[i - 1] + (w.time[i] - w.time[i - 1]) * (level - a) / (b - a);
    }
    return -1;
}

TEST(SimulationRunTest, OpenEndDoublesTheStepAfterTheLineDelay) {
    const LineRun run = runLine(100);
    const diagram::Waveform& w = run.wave;
    ASSERT_EQ(w.names, (std::vector<std::string>{"CLK:U1/1(Drv) [V]", "CLK:U2/1(Rcv) [V]"}));
    // t accumulates the step, so the last time point may fall just past the limit.
    ASSERT_GE(w.rows(), 1250u);
    // The 100 mm line must give a delay long enough to span the 100 ps edge many times over.
    ASSERT_GT(run.delayS, 0.4e-9);
    const double edgeHalfS = 50e-12;
    // The far end sees the doubled step (2 V) arrive after one delay (half the edge is the 1 V
    // point); the matched source end sits at 1 V until the reflection returns after two.
    EXPECT_NEAR(crossing(w, 1, 1.0), run.delayS + edgeHalfS, 0.03 * run.delayS);
    // Between one and two delays, the source end holds half the step.
    EXPECT_NEAR(w.valueAt(0, 1.5 * run.delayS).value(), 1.0, 0.05);
    EXPECT_NEAR(crossing(w, 0, 1.5), 2 * run.delayS + edgeHalfS, 0.03 * run.delayS);
    // Once the reflection has returned, both ends settle near 2 V.
    EXPECT_NEAR(w.values[1].back(), 2.0, 0.1);
    EXPECT_NEAR(w.values[0].back(), 2.0, 0.1);
}

}  // namespace
}  // namespace qor::si
