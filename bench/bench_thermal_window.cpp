// The thermal window's analysis run on the largest KiCad demo board at a 0.5 mm raster, offscreen
// in a 1280 x 800 window: from "Thermo Analysis" to the isotherm picture drawn with its legend.
// The counters split one run into its parts: the board shape (raster set-up), the solver, and the
// drawing of the isotherm display with the legend's refill.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "qor/importers/kicad.h"
#include "qor/kernel/kernel.h"
#include "qor/thermal/thermal_window.h"
#include "qor/widgets/board_view.h"
#include "qor/widgets/frame_component.h"

namespace {

const char* const kVideo = "/usr/share/kicad/demos/video/video.kicad_pcb";
constexpr int32_t kRasterUnits = 50000;  // 0.5 mm

QApplication& App() {
    static int argc = 1;
    static char name[] = "bench_thermal_window";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// The video board imported, opened and loaded into a thermal window of 1280 x 800.
class VideoWindow {
  public:
    VideoWindow() {
        App();
        qdb_ = (std::filesystem::temp_directory_path() /
                ("qor_bench_thermal_window_" + std::to_string(::getpid()) + ".qdb"))
                   .string();
        qor::kicad::ImportReport report;
        std::string error;
        if (!qor::kicad::importBoardFile(kVideo, qdb_, report, error) ||
            !DB_OpenDesign(qdb_.c_str()))
            return;
        E_SetString("IniFile", QOR_EXAMPLE_PROFILE);
        E_SetString("AllAps", "QORTHERM");
        component_ = std::make_unique<qor::widgets::FrameComponent>(
            [](qor::widgets::StartupValues& v) {
                return qor::thermal::ThermalWindowMaker(QOR_ENGINE_DIR)(
                    qor::widgets::FrontEnd(qor::frontend::Analyzer::Thermal).window(), v, nullptr);
            },
            values_);
        component_->SetSeverPath(QOR_MENU_DIR);
        if (!component_->Load(0)) return;
        window().resize(1280, 800);
        QApplication::processEvents();
        TemperatureParameters t{};
        window().calls().A_GetTemperatureParameters(&t);
        t.stepUnits = kRasterUnits;
        window().calls().A_SetTemperatureParameters(&t);
        ok_ = true;
    }
    ~VideoWindow() {
        if (component_ && component_->window()) component_->window()->ShutDown();
        component_.reset();
        DB_CloseDesign();
        std::filesystem::remove(qdb_);
    }
    bool ok() const { return ok_; }
    qor::thermal::ThermalWindow& window() {
        return static_cast<qor::thermal::ThermalWindow&>(*component_->window());
    }

  private:
    std::string qdb_;
    qor::widgets::StartupValues values_;
    std::unique_ptr<qor::widgets::FrameComponent> component_;
    bool ok_ = false;
};

// Wall-clock and processor time (all threads of the process) of one part, in milliseconds: on a
// shared machine the processor time shows the work apart from the waiting for a core.
struct PartTimer {
    double wallMs = 0, cpuMs = 0;
    std::chrono::steady_clock::time_point wallStart;
    double cpuStart = 0;
    static double ProcessCpuMs() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    }
    void Start() {
        wallStart = std::chrono::steady_clock::now();
        cpuStart = ProcessCpuMs();
    }
    void Stop() {
        wallMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart)
                .count();
        cpuMs += ProcessCpuMs() - cpuStart;
    }
};

// The whole run as the Run menu starts it.
void BM_ThermalRunToIsotherms(benchmark::State& state) {
    VideoWindow w;
    if (!w.ok()) {
        state.SkipWithError("cannot load the video board (kicad-demos) into the thermal window");
        return;
    }
    for (auto _ : state) {
        if (!w.window().RunAnalysis(false)) state.SkipWithError("the run failed");
    }
    state.counters["view_px"] = w.window().view()->width() * w.window().view()->height();
}
BENCHMARK(BM_ThermalRunToIsotherms)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same run step by step, each part timed on its own.
void BM_ThermalRunParts(benchmark::State& state) {
    VideoWindow w;
    if (!w.ok()) {
        state.SkipWithError("cannot load the video board (kicad-demos) into the thermal window");
        return;
    }
    const qor::thermal::ThermalCalls& calls = w.window().calls();
    PartTimer shape, analysis, drawing;
    for (auto _ : state) {
        shape.Start();
        calls.A_BoardShapeSet();
        shape.Stop();
        analysis.Start();
        calls.A_AnalyseBoard();
        analysis.Stop();
        drawing.Start();
        // The isotherm display drawn whole; the finished picture refills the legend.
        w.window().view()->state().displayState = qor::thermal::kIsotherms;
        w.window().Repaint();
        drawing.Stop();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["shape_ms"] = shape.wallMs / n;
    state.counters["shape_cpu_ms"] = shape.cpuMs / n;
    state.counters["analysis_ms"] = analysis.wallMs / n;
    state.counters["analysis_cpu_ms"] = analysis.cpuMs / n;
    state.counters["isotherms_ms"] = drawing.wallMs / n;
    state.counters["isotherms_cpu_ms"] = drawing.cpuMs / n;
}
BENCHMARK(BM_ThermalRunParts)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
