// Thermal engine speed: load, shape set and analysis of a generated board of 511 components on the
// largest raster that fits, and of the demo design at a 0.254 mm raster.
//
// Counters: cells = raster cells; updates/s = raster cell additions of the final pass per second
// of analysis (the per-cell work: one profile lookup and one addition per source in reach).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "demo_design.h"
#include "qor/design/builder.h"
#include "qor/design/design_file.h"
#include "qor/kernel/kernel.h"
#include "qor/platform/units.h"
#include "qorthm32.h"
#include "thermal_engine.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kStepUnits = 25400;  // 0.254 mm

// 211.6 mm x 228.3 mm at 0.254 mm: 834 columns x 899 rows, 749 766 cells.
qor::design::Design generatedBoard() {
    using qor::design::Point;
    qor::design::DesignBuilder b("Generated 511");
    const std::int32_t width = 21160000, height = 22830000;
    b.setOutline({{0, 0}, {width, 0}, {width, height}, {0, height}});
    struct HeatSource {
        const char* device;
        const char* package;
        std::int32_t halfW, halfH;
    };
    // Each entry gives half sizes in units; TO-220 is 500000 by 230000, a body of 10 mm by 4.6 mm.
    const HeatSource parts[] = {
        {"LM7805", "TO-220", 500000, 230000},     {"NE555", "DIP-8", 480000, 330000},
        {"LM358", "SO-8", 250000, 200000},        {"R0805", "0805", 140000, 75000},
        {"C0805", "0805", 140000, 75000},         {"IRF540N", "TO-220", 500000, 230000},
        {"ATMEGA328P", "DIP-28", 1800000, 380000}};
    std::vector<std::int32_t> symbols, devices;
    for (const HeatSource& p : parts) {
        // The two pins sit at ±halfW/2 on the x axis, inside a box of ±halfW by ±halfH.
        symbols.push_back(b.addSymbol(p.package,
                                      {{1, "1", -p.halfW / 2, 0, 0}, {2, "2", p.halfW / 2, 0, 0}},
                                      {-p.halfW, -p.halfH, p.halfW, p.halfH}));
        // Symbols and devices are pushed in the same order, so index k picks a matching pair.
        devices.push_back(b.addDevice(p.device, p.package));
    }
    for (std::int32_t i = 0; i < 511; ++i) {
        // i·7 % 13 lies in 0..12, and % 7 folds it to 0..6. For example, i = 1 gives 7 → 0
        // (LM7805), and i = 3 gives 21 % 13 = 8 → 1 (NE555).
        const std::size_t k = static_cast<std::size_t>(i * 7 % 13 % 7);
        // A grid of 9 x 10 mm pitch from (6 mm, 6 mm).
        constexpr std::int32_t kMm = qor::units::kUnitsPerMillimetre;
        // There are 23 columns, so the centres reach x = 22·9+6 = 204 mm, and i = 510 lands on row
        // 22 at y = 226 mm.
        const Point at{(i % 23) * 9 * kMm + 6 * kMm, (i / 23) * 10 * kMm + 6 * kMm};
        b.addComponent("U" + std::to_string(i + 1), symbols[k], devices[k], at);
    }
    return b.take();
}

// A design file written once and opened through the kernel.
class OpenDesign {
  public:
    OpenDesign(const qor::design::Design& design, const char* name) {
        // The name is appended straight after the process id, for example
        // qor_bench_thermal_1234gen.qdb.
        path_ =
            (fs::temp_directory_path() / ("qor_bench_thermal_" + std::to_string(::getpid()) + name))
                .string();
        std::string error;
        // Any design left open by an earlier benchmark is closed before the file is created.
        DB_CloseDesign();
        // ok_ is true only when the file was created and DB_OpenDesign returned exactly 1.
        ok_ = qor::design::DesignFile::create(path_, design, error) != nullptr &&
              DB_OpenDesign(path_.c_str()) == 1;
    }
    ~OpenDesign() {
        DB_CloseDesign();
        // Removes the design file and its companion files with the -wal and -shm suffixes.
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path_ + suffix);
    }
    bool ok() const { return ok_; }

  private:
    std::string path_;
    bool ok_ = false;
};

bool loadAndShape() {
    // Deleting first gives each load an empty thermal database; a failed load returns false before
    // any parameter is set.
    THM_A_DeleteDataBase();
    if (!THM_A_Qor_LoadDataBase(QOR_EXAMPLE_PROFILE)) return false;
    TemperatureParameters t{};
    THM_A_GetTemperatureParameters(&t);
    // The step is set before BoardShapeSet, so the raster is shaped at 0.254 mm.
    t.stepUnits = kStepUnits;
    THM_A_SetTemperatureParameters(&t);
    return THM_A_BoardShapeSet() == 1;
}

void setCounters(benchmark::State& state, double analysisSeconds) {
    const auto& s = qor::thm::engine();
    // The counters read the engine's state after the last iteration.
    state.counters["cells"] = static_cast<double>(s.raster.columns) * s.raster.rows;
    state.counters["components"] = s.board.componentCount;
    state.counters["passes"] = s.analysisPasses;
    // rasterCellUpdates is scaled by the iteration count, which assumes every pass does the same
    // work. The counter is left out when no analysis was timed, as in phases 0 and 1.
    if (analysisSeconds > 0)
        state.counters["updates/s"] =
            benchmark::Counter(static_cast<double>(s.rasterCellUpdates) *
                               static_cast<double>(state.iterations()) / analysisSeconds);
}

// Load, shape set and analysis together, as the front end runs them.
void runWhole(benchmark::State& state, const qor::design::Design& design, const char* name) {
    // The design file is written and opened before the timed loop, once per benchmark run.
    OpenDesign open(design, name);
    if (!open.ok()) {
        state.SkipWithError("cannot open the design");
        return;
    }
    qor::thm::engine().workerThreads = static_cast<std::int32_t>(state.range(0));
    double analysisSeconds = 0;
    for (auto _ : state) {
        if (!loadAndShape()) {
            state.SkipWithError("load or shape set failed");
            return;
        }
        // The benchmark time covers the whole iteration; this separate clock covers only the
        // analysis, for updates/s.
        const auto start = std::chrono::steady_clock::now();
        THM_A_AnalyseBoard();
        analysisSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    setCounters(state, analysisSeconds);
    THM_A_DeleteDataBase();
}

// One phase alone: 0 load, 1 shape set, 2 analysis.
void runPhase(benchmark::State& state, const qor::design::Design& design, const char* name) {
    OpenDesign open(design, name);
    // One load and shape set before the loop gives phases 1 and 2 a shaped database to work on.
    if (!open.ok() || !loadAndShape()) {
        state.SkipWithError("cannot load the design");
        return;
    }
    const auto phase = state.range(0);
    qor::thm::engine().workerThreads = static_cast<std::int32_t>(state.range(1));
    double analysisSeconds = 0;
    for (auto _ : state) {
        if (phase == 0) {
            // Phase 0 deletes the database and loads it again each iteration; the shape set is not
            // repeated.
            THM_A_DeleteDataBase();
            benchmark::DoNotOptimize(THM_A_Qor_LoadDataBase(QOR_EXAMPLE_PROFILE));
        } else if (phase == 1) {
            // Phase 1 repeats the shape set on the database loaded once before the loop.
            benchmark::DoNotOptimize(THM_A_BoardShapeSet());
        } else {
            const auto start = std::chrono::steady_clock::now();
            THM_A_AnalyseBoard();
            analysisSeconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    setCounters(state, analysisSeconds);
    THM_A_DeleteDataBase();
}

void BM_Generated511_Whole(benchmark::State& state) {
    // The generated board is built outside the timing, each time the benchmark function runs.
    runWhole(state, generatedBoard(), "gen.qdb");
}
void BM_Generated511_Phase(benchmark::State& state) {
    runPhase(state, generatedBoard(), "gen.qdb");
}
void BM_Demo_Whole(benchmark::State& state) {
    runWhole(state, qor::examples::buildDemoDesign(), "demo.qdb");
}
void BM_Demo_Phase(benchmark::State& state) {
    runPhase(state, qor::examples::buildDemoDesign(), "demo.qdb");
}

// Arguments: worker threads (0 = every core) for the whole run; phase and workers for a phase.
BENCHMARK(BM_Generated511_Whole)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
// The pairs are {phase, workers}: load and shape set with every core, and analysis with one worker
// and with every core.
BENCHMARK(BM_Generated511_Phase)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 1})
    ->Args({2, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Real time is used because the engine may spread the analysis over worker threads.
BENCHMARK(BM_Demo_Whole)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Demo_Phase)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 1})
    ->Args({2, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
