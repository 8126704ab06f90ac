// Field analyzer speed: one step as the analyzer window takes it, on the demo design's longest
// net (its traces as segments, arcs as their chords, a 3.3 V pulse driver at the first point and
// a CMOS-like receiver at the last) with the window's defaults: half span 0.7 m, raster 20 (a
// field grid of 35 mm cells), display grid 3, 10 levels, time step 0.1 ns, the chart window a
// tenth of 200 ns.
//
// One step = simulation step, field on the grid, the four probe values into the chart, the
// automatic scales, the graph drawn (type as the argument: 0 colour map, 1 isolines, 2 arrows,
// 3 polar, 4 3-D) with the copper, the time chart drawn, and both pictures copied out as the
// window does. Goal: at least 30 steps per second (a run plays like an animation).
// ChartSpectrumOfAFullRun times the spectrum chart of a 32 000-sample history.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "demo_design.h"
#include "qor/platform/units.h"
#include "qor/simlib/simlib.h"

namespace {

constexpr double kTopMils = (1.5e-3 - 17.5e-6) / 25.4e-6;
constexpr double kDefaultWidthUnits = 25000;  // 0.25 mm where a point gives none
constexpr double kHalfSpanM = 0.7;
constexpr int kRaster = 20;
constexpr double kStepS = 1e-10;
constexpr double kTimeLimitS = 2e-7;
constexpr int kGraphPixels = 480;
constexpr int kChartWidth = 480;
constexpr int kChartHeight = 160;

struct Net {
    int circuit = 0;
    int segments = 0;
    double lengthMm = 0;
};

// The longest net of the demo design, displaced so that the centre of its extents is the origin.
Net buildLongestNet() {
    const qor::design::Design design = qor::examples::buildDemoDesign();
    // Straight pieces of every net: consecutive points of its traces, arc centres left out.
    struct Piece {
        double x1, y1, x2, y2, width;
    };
    std::map<int, std::vector<Piece>> pieces;
    for (const auto& trace : design.traces) {
        if (trace.number < 0) continue;  // the board outline
        const qor::design::TracePoint* previous = nullptr;
        for (const auto& p : trace.points) {
            if (p.flags & qor::design::kPointArcCentre) continue;
            if (previous != nullptr) {
                const double width = previous->width > 0 ? previous->width : kDefaultWidthUnits;
                pieces[trace.net].push_back(
                    {double(previous->x), double(previous->y), double(p.x), double(p.y), width});
            }
            previous = &p;
        }
    }
    const auto length = [](const std::vector<Piece>& v) {
        double sum = 0;
        for (const Piece& p : v) sum += std::hypot(p.x2 - p.x1, p.y2 - p.y1);
        return sum;
    };
    const auto longest = std::max_element(pieces.begin(), pieces.end(), [&](auto& a, auto& b) {
        return length(a.second) < length(b.second);
    });
    const std::vector<Piece>& net = longest->second;
    double minX = net.front().x1, maxX = minX, minY = net.front().y1, maxY = minY;
    for (const Piece& p : net) {
        minX = std::min({minX, p.x1, p.x2});
        maxX = std::max({maxX, p.x1, p.x2});
        minY = std::min({minY, p.y1, p.y2});
        maxY = std::max({maxY, p.y1, p.y2});
    }
    const double cx = (minX + maxX) / 2;
    const double cy = (minY + maxY) / 2;

    SIM_Set_Board_Parametrs(4.5, 1.739e-8, 35e-6, 1.5e-3);
    SIM_Set_Board_Size(minX - cx, minY - cy, maxX - cx, maxY - cy);
    Net result;
    result.circuit = SIM_Create_Super_Node();
    const int c = result.circuit;
    for (const Piece& p : net) {
        result.segments +=
            SIM_Add_Line_Seg(c, p.x1 - cx, p.y1 - cy, p.x2 - cx, p.y2 - cy, p.width, kTopMils);
    }
    result.lengthMm = length(net) / 1e5;
    SIM_Add_Voltage_Pulse(c, net.front().x1 - cx, net.front().y1 - cy, 0, 3.3, 0.5e-9, 10e-9,
                          0.5e-9, 10e-9, 25, 2e-9, 2e-12);
    SIM_Add_Input_Node(c, net.back().x2 - cx, net.back().y2 - cy, 1e6, 5e-9, 5e-12);
    SIM_Build_Equivalent(c);
    SIM_Calc_Set_Time_Step(c, kStepS);
    return result;
}

void startRun(const Net& net) {
    Field_Size(net.circuit, kHalfSpanM / kRaster);
    Graph_Set_MinMax(0, 0);
    SIM_Calc_Init(net.circuit);
    Chart_Remove_Value();
    Chart_Set_Time_Step(kStepS);
}

void FieldAnalyzerStep(benchmark::State& state) {
    const int graphType = static_cast<int>(state.range(0));
    const Net net = buildLongestNet();
    Graph_Init(1);
    Graph_Set_Pixels(kGraphPixels, kGraphPixels);
    Graph_Size(-kHalfSpanM / qor::units::kMetresPerUnit, -kHalfSpanM / qor::units::kMetresPerUnit,
               kHalfSpanM / qor::units::kMetresPerUnit, kHalfSpanM / qor::units::kMetresPerUnit);
    Set_Field_Zond(kGraphPixels / 2, kGraphPixels / 2);
    Chart_Init(2);
    Chart_Set_Pixels(kChartWidth, kChartHeight);
    std::vector<uint32_t> graphPixels(kGraphPixels * kGraphPixels);
    std::vector<uint32_t> chartPixels(kChartWidth * kChartHeight);
    startRun(net);

    constexpr int kField = 1;  // E
    const double chartWindowS = kTimeLimitS / 10;
    double timeS = 0;
    for (auto _ : state) {
        if (timeS > kTimeLimitS) {
            startRun(net);
            timeS = 0;
        }
        SIM_Calc_Sim_Step(net.circuit);
        if (Field_Calc() != 0) {
            for (int f = 0; f < 4; ++f) Chart_Add_Value(Field_Get_Value(f), f);
            double chartScale = Chart_Get_Max_mid(kField, 0);
            if (chartScale == 0) chartScale = std::abs(Chart_Get_Val(kField, 0));
            const double fieldScale = Field_Get_Max_mid(kField, graphType);

            Set_Field_Type(kField);
            Set_Graphic_Type(graphType);
            Set_Levels(10);
            Graph_Set_Grid(3);
            Graph_Set_MinMax(0, fieldScale);
            if (graphType == 4) {
                Graph_Set_Perspective();
            } else {
                Graph_Set_Ortho2D();
            }
            Graph_Clear();
            Field_Draw();
            Graph_Draw_Board(net.circuit);
            Graph_Display();
            Graph_Copy_Image(graphPixels.data(), kGraphPixels, kGraphPixels);

            Chart_Size(std::max(0.0, timeS - chartWindowS),
                       std::min(std::max(timeS, chartWindowS), kTimeLimitS), 0, chartScale);
            Chart_Clear();
            Chart_Grid();
            Chart_Draw();
            Chart_Display();
            Chart_Copy_Image(chartPixels.data(), kChartWidth, kChartHeight);
        }
        benchmark::DoNotOptimize(graphPixels.data());
        benchmark::DoNotOptimize(chartPixels.data());
        timeS += kStepS;
    }
    state.counters["steps_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["segments"] = net.segments;
    state.counters["net_mm"] = net.lengthMm;
    Graph_Delete();
    Chart_Delete();
    Chart_Remove_Value();
    Field_Delete();
    SIM_Delete_Super_Node(net.circuit);
}
BENCHMARK(FieldAnalyzerStep)->ArgName("graph")->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The spectrum chart near the end of a run of 32 000 steps: every step adds a sample, so every
// drawing transforms the whole history anew.
void ChartSpectrumOfAFullRun(benchmark::State& state) {
    constexpr int kSamples = 32000;
    Chart_Init(2);
    Chart_Set_Pixels(kChartWidth, kChartHeight);
    Chart_Remove_Value();
    Chart_Set_Time_Step(kStepS);
    Set_Field_Type(1);
    int k = 0;
    const auto add = [&k] {
        const double v = 1 + std::sin(k * 0.05) + 0.3 * std::sin(k * 0.61);
        for (int f = 0; f < 4; ++f) Chart_Add_Value(v, f);
        ++k;
    };
    while (k < kSamples) add();
    std::vector<uint32_t> pixels(kChartWidth * kChartHeight);
    for (auto _ : state) {
        add();
        Chart_Size(0, 1 / (4 * kStepS), 0, Chart_Get_Max_mid(1, 1));
        Chart_Clear();
        Chart_Grid();
        Chart_Spectr_Draw();
        Chart_Display();
        Chart_Copy_Image(pixels.data(), kChartWidth, kChartHeight);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["draws_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    Chart_Delete();
    Chart_Remove_Value();
}
BENCHMARK(ChartSpectrumOfAFullRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
