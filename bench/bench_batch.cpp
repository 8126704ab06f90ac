// Batch work on the largest KiCad demo board: import, and thermal analysis at a 0.5 mm raster.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "qor/importers/kicad.h"
#include "qor/kernel/kernel.h"
#include "qorema32.h"
#include "qorthm32.h"

namespace {

// Path of the KiCad demo board used by all three benchmarks; if it cannot be read, each one skips
// instead of failing.
const char* const kVideo = "/usr/share/kicad/demos/video/video.kicad_pcb";

// Reads the whole file in binary mode; a file that cannot be opened gives an empty string, which
// BM_ImportVideoBoard takes to mean the demos are not installed.
std::string slurp(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void BM_ImportVideoBoard(benchmark::State& state) {
    // The file is read once, outside the timed loop, so only the parse is measured.
    const std::string text = slurp(kVideo);
    if (text.empty()) {
        state.SkipWithError("kicad-demos is not installed");
        return;
    }
    for (auto _ : state) {
        qor::kicad::ImportReport report;
        // DoNotOptimize keeps the parsed board alive, so the compiler cannot drop the readBoard
        // call.
        benchmark::DoNotOptimize(qor::kicad::readBoard(text, "video", report));
    }
}
BENCHMARK(BM_ImportVideoBoard)->Unit(benchmark::kMillisecond);

void BM_ThermalVideoBoardHalfMillimetre(benchmark::State& state) {
    // The process id in the name keeps parallel benchmark processes from sharing one temporary
    // design file.
    const std::string qdb = (std::filesystem::temp_directory_path() /
                             ("qor_bench_video_" + std::to_string(::getpid()) + ".qdb"))
                                .string();
    qor::kicad::ImportReport report;
    std::string error;
    // The board is imported into the temporary file and then opened as the kernel's current
    // design; if either step fails, the benchmark is skipped.
    if (!qor::kicad::importBoardFile(kVideo, qdb, report, error) || !DB_OpenDesign(qdb.c_str())) {
        state.SkipWithError("cannot import the video board");
        return;
    }
    for (auto _ : state) {
        THM_A_Qor_LoadDataBase(QOR_EXAMPLE_PROFILE);
        TemperatureParameters t{};
        THM_A_GetTemperatureParameters(&t);
        // The raster step is 50000 units. At 25400 units per 0.254 mm this is 0.5 mm.
        t.stepUnits = 50000;
        THM_A_SetTemperatureParameters(&t);
        // Every component dissipates 0.1 W, so that every source reaches the raster.
        for (int32_t i = THM_A_LLComponentFirst(nullptr, nullptr); i;
             i = THM_A_LLComponentNext(nullptr, nullptr)) {
            ComponentParameters p{};
            THM_A_ComponentGet(i, &p);
            p.minPowerW = p.maxPowerW = 0.1;
            THM_A_ComponentSet(i, &p);
        }
        // The shape set runs after the step and the component powers are set, then the analysis,
        // the same order loadAndShape uses in the thermal benchmark.
        THM_A_BoardShapeSet();
        THM_A_AnalyseBoard();
        // The thermal database is deleted at the end of each iteration, so every pass loads it
        // anew and the load is part of the timed work.
        THM_A_DeleteDataBase();
    }
    DB_CloseDesign();
    std::filesystem::remove(qdb);
}
BENCHMARK(BM_ThermalVideoBoardHalfMillimetre)->Unit(benchmark::kMillisecond);

// The near field of the board's three longest nets at a 0.5 mm raster.
void BM_FieldVideoBoardHalfMillimetre(benchmark::State& state) {
    const std::string qdb = (std::filesystem::temp_directory_path() /
                             ("qor_bench_field_" + std::to_string(::getpid()) + ".qdb"))
                                .string();
    qor::kicad::ImportReport report;
    std::string error;
    if (!qor::kicad::importBoardFile(kVideo, qdb, report, error) || !DB_OpenDesign(qdb.c_str())) {
        state.SkipWithError("cannot import the video board");
        return;
    }
    // Points come first in each pair, so sorting ranks nets by trace point count and breaks ties
    // by net number.
    std::vector<std::pair<int64_t, int32_t>> nets;  // trace points, net
    int32_t cursor = OM_GetFirst(DB_NetMap());
    while (const int32_t net = OM_SearchMask(DB_NetMap(), &cursor, 0, 0)) {
        int64_t points = 0;
        // The trace cursor restarts for each net. The whole selection runs before the timed loop.
        int32_t traces = OM_GetFirst(DB_TraceMap());
        KTraceRecord t;
        while (const int32_t trace = T_SearchNet(&traces, net))
            if (T_ReadTrace(trace, &t)) points += t.recordCount;
        nets.push_back({points, net});
    }
    // Reverse iterators sort the pairs in descending order. For example, (40,7), (120,2), (120,5)
    // becomes (120,5), (120,2), (40,7).
    std::sort(nets.rbegin(), nets.rend());
    // Keeps at most three nets; a board with fewer keeps them all.
    nets.resize(std::min<size_t>(nets.size(), 3));
    for (auto _ : state) {
        EMA_A_Qor_LoadDataBase(QOR_EXAMPLE_PROFILE);
        FieldParameters p{};
        EMA_A_GetFieldParameters(&p);
        p.stepUnits = 50000;
        EMA_A_SetFieldParameters(&p);
        EMA_A_BoardShapeSet();
        // Each iteration clears the field once, calls EMA_Calc_Field for every chosen net with the
        // same two arguments, and then takes the extremes.
        EMA_Clear_Field();
        for (const auto& [points, net] : nets) EMA_Calc_Field(net, 3.3, 25e6);
        EMA_Min_Max_Field();
        EMA_A_DeleteDataBase();
    }
    DB_CloseDesign();
    std::filesystem::remove(qdb);
}
BENCHMARK(BM_FieldVideoBoardHalfMillimetre)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
