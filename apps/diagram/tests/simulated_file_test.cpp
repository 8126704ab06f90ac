// End to end: a waveform file written the way the simulation writes it, from a net stepped by
// the simulation library, read, measured and drawn by the viewer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "diagram_window.h"
#include "fixture.h"
#include "measure.h"
#include "qor/frontend/number_format.h"
#include "qor/simlib/simlib.h"

namespace qor::diagram {
namespace {

namespace fs = std::filesystem;

constexpr double kMm = 1e5;  // kernel units per millimetre
constexpr double kTopMils = (1.5e-3 - 17.5e-6) / 25.4e-6;
constexpr double kStepS = 10e-12;
constexpr int kSteps = 2000;

// A 100 mm trace driven by a 3.3 V pulse behind 25 ohm, into a 5 pF receiver at its far end.
std::string simulatedFile() {
    EXPECT_EQ(SIM_Set_Board_Parametrs(4.5, 1.739e-8, 35e-6, 1.5e-3), 1);
    const int c = SIM_Create_Super_Node();
    EXPECT_EQ(SIM_Add_Line_Seg(c, 0, 0, 100 * kMm, 0, 0.3 * kMm, kTopMils), 1);
    const int source =
        SIM_Add_Voltage_Pulse(c, 0, 0, 0, 3.3, 0.5e-9, 30e-9, 0.5e-9, 30e-9, 25, 0, 2e-12);
    EXPECT_GT(SIM_Add_Input_Node(c, 100 * kMm, 0, 1e6, 0, 5e-12), 0);
    const int driver = SIM_Add_View_Voltage(c, source);
    const int receiver = SIM_Add_View(c, 100 * kMm, 0);
    EXPECT_EQ(SIM_Build_Equivalent(c), 1);
    EXPECT_EQ(SIM_Calc_Set_Time_Step(c, kStepS), 1);
    EXPECT_EQ(SIM_Calc_Init(c), 1);
    std::string text = "time[s],CLK:U1/3(Drv) [V],CLK:U7/2(Rcv) [V]\r\n";
    double t = 0;
    for (int k = 0; k < kSteps; ++k, t += kStepS) {
        EXPECT_EQ(SIM_Calc_Sim_Step(c), 1);
        text += qor::frontend::GeneralNumber(t) + ", " +
                qor::frontend::GeneralNumber(SIM_Get_View(c, driver, 1)) + ", " +
                qor::frontend::GeneralNumber(SIM_Get_View(c, receiver, 1)) + "\r\n";
    }
    SIM_Delete_Super_Node(c);
    return text;
}

TEST(SimulatedFile, IsReadMeasuredAndDrawn) {
    App();
    const fs::path dir = fs::temp_directory_path() / ("qordiagr_sim_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path wave = dir / "BOARDNET.MCR";
    std::ofstream(wave, std::ios::binary) << simulatedFile();

    const ReadResult r = ReadWaveformFile(wave.string());
    ASSERT_TRUE(r.waveform) << r.error;
    const Waveform& w = *r.waveform;
    EXPECT_EQ(w.rows(), static_cast<std::size_t>(kSteps));
    EXPECT_EQ(w.skippedRows, 0u);
    EXPECT_FALSE(w.cutLastLine);

    const TraceMeasurements drv = Measure(w.time, w.values[0]);
    const TraceMeasurements rcv = Measure(w.time, w.values[1]);
    ASSERT_TRUE(drv.riseS && rcv.riseS);
    EXPECT_NEAR(rcv.levels->high, 3.3, 0.1);
    EXPECT_GT(*rcv.overshootPercent, 0) << "a 25 ohm driver into an open line rings";
    // About 0.6 ns of flight over 100 mm of microstrip.
    const std::optional<double> delay = Delay(w.time, w.values[0], w.values[1]);
    ASSERT_TRUE(delay);
    EXPECT_GT(*delay, 0.3e-9);
    EXPECT_LT(*delay, 1.5e-9);

    DiagramWindow window(wave.string(), "");
    EXPECT_TRUE(window.snapshot(QString::fromStdString((dir / "w.png").string())));
    EXPECT_GT(fs::file_size(dir / "w.png"), 1000u);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace qor::diagram
