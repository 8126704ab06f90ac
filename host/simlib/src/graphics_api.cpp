// The C boundary of the graph and the chart: argument checks, and no exception ever leaves a
// call.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "library.h"
#include "qor/simlib/simlib.h"
#include "units.h"

namespace {

using qor::simlib::Canvas;
using qor::simlib::Chart;
using qor::simlib::FieldKind;
using qor::simlib::Graph;
using qor::simlib::Graphics;
using qor::simlib::GraphSettings;
using qor::simlib::GraphType;
using qor::simlib::Library;

// Turns any exception from body into the given failure value. This way each C call returns 0 (or
// 0.0), and nothing is thrown across the C boundary.
template <typename Result, typename Body>
Result guarded(Result failure, Body body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// Every call below shares this one Graphics held by the process-wide Library.
Graphics& graphics() {
    return Library::instance().graphics;
}

// Runs body on the bound graph (with the current settings); 0 without one.
template <typename Body>
int32_t withGraph(Body body) noexcept {
    return guarded<int32_t>(0, [&]() -> int32_t {
        Graphics& g = graphics();
        if (!g.graph) return 0;
        // The stored settings are pushed into the graph on every call. Grid, levels, limits or
        // type set before Graph_Init, or between draws, therefore apply to the next drawing.
        g.graph->settings = g.settings;
        return body(*g.graph) ? 1 : 0;
    });
}

template <typename Body>
int32_t withChart(Body body) noexcept {
    return guarded<int32_t>(0, [&]() -> int32_t {
        Graphics& g = graphics();
        // Without a bound chart the body is not run and the result is 0. Otherwise the body's bool
        // becomes 1 or 0.
        return g.chart && body(*g.chart) ? 1 : 0;
    });
}

int32_t copyImage(const Canvas& shown, uint32_t* pixels, int32_t width, int32_t height) {
    // The caller's width and height must equal the shown picture's size exactly. The buffer then
    // receives all of the shown pixels, width * height 32-bit values.
    if (pixels == nullptr || shown.empty() || width != shown.width() || height != shown.height()) {
        return 0;
    }
    std::memcpy(pixels, shown.pixels().data(), shown.pixels().size() * sizeof(uint32_t));
    return 1;
}

int currentField() {
    return Library::instance().field.fieldType;
}

}  // namespace

extern "C" {

// Any graph already bound is replaced by a fresh one for this window. The settings live in
// Graphics, so they carry over.
int32_t Graph_Init(int32_t window) {
    return guarded<int32_t>(0, [&] {
        graphics().graph.emplace(window);
        return 1;
    });
}

// The corners are converted to metres first. The call returns 0 without a graph, or when setView
// rejects non-finite corners.
int32_t Graph_Size(double x1, double y1, double x2, double y2) {
    return withGraph([&](Graph& g) {
        return g.setView({qor::simlib::kernelToMetres(x1), qor::simlib::kernelToMetres(y1)},
                         {qor::simlib::kernelToMetres(x2), qor::simlib::kernelToMetres(y2)});
    });
}

int32_t Graph_Set_Grid(int32_t grid) {
    return guarded<int32_t>(0, [&] {
        // An out-of-range value returns 0 and keeps the old grid. For example, 11 is rejected
        // because kMaxGrid is 10.
        if (grid < GraphSettings::kMinGrid || grid > GraphSettings::kMaxGrid) return 0;
        graphics().settings.grid = grid;
        return 1;
    });
}

int32_t Graph_Set_MinMax(double low, double high) {
    return guarded<int32_t>(0, [&] {
        // Only finiteness is checked here. A pair with low >= high is accepted and makes the graph
        // use the field's own extent instead.
        if (!std::isfinite(low) || !std::isfinite(high)) return 0;
        graphics().settings.low = low;
        graphics().settings.high = high;
        return 1;
    });
}

// These two calls only flip the stored flag. They need no bound graph and always return 1.
int32_t Graph_Set_Perspective(void) {
    graphics().settings.perspective = true;
    return 1;
}

int32_t Graph_Set_Ortho2D(void) {
    graphics().settings.perspective = false;
    return 1;
}

int32_t Set_Graphic_Type(int32_t graphType) {
    return guarded<int32_t>(0, [&] {
        // Accepts 0 through 4, from colour map to surface.
        if (graphType < static_cast<int32_t>(GraphType::ColourMap) ||
            graphType > static_cast<int32_t>(GraphType::Surface)) {
            return 0;
        }
        graphics().settings.type = static_cast<GraphType>(graphType);
        return 1;
    });
}

int32_t Set_Levels(int32_t levels) {
    return guarded<int32_t>(0, [&] {
        if (levels < GraphSettings::kMinLevels || levels > GraphSettings::kMaxLevels) return 0;
        graphics().settings.levels = levels;
        return 1;
    });
}

int32_t Graph_Clear(void) {
    return withGraph([](Graph& g) {
        g.clear();
        return true;
    });
}

int32_t Field_Draw(void) {
    return withGraph([](Graph& g) {
        // The library's current field type is passed as the field kind.
        return g.drawField(Library::instance().field.model, static_cast<FieldKind>(currentField()));
    });
}

int32_t Graph_Draw_Board(int32_t circuit) {
    return withGraph([&](Graph& g) {
        // An unknown circuit handle returns 0 and draws nothing.
        const qor::simlib::CircuitRecord* r = Library::instance().find(circuit);
        if (r == nullptr) return false;
        g.drawBoard(r->circuit);
        return true;
    });
}

// Graph_Copy_Image reads only the shown picture. Drawing therefore becomes visible to the host
// only after this call.
int32_t Graph_Display(void) {
    return withGraph([](Graph& g) {
        g.display();
        return true;
    });
}

int32_t Graph_Delete(void) {
    return guarded<int32_t>(0, [] {
        graphics().graph.reset();
        // Deleting the graph also resets all graph settings to their defaults.
        graphics().settings = {};
        return 1;
    });
}

int32_t Graph_Set_Pixels(int32_t width, int32_t height) {
    return withGraph([&](Graph& g) { return g.setPixels(width, height); });
}

int32_t Graph_Copy_Image(uint32_t* pixels, int32_t width, int32_t height) {
    // Returns 1 only when copyImage accepted the buffer and copied into it.
    return withGraph([&](Graph& g) { return copyImage(g.shown(), pixels, width, height) == 1; });
}

int32_t Chart_Init(int32_t window) {
    return guarded<int32_t>(0, [&] {
        graphics().chart.emplace(window);
        return 1;
    });
}

int32_t Chart_Set_Time_Step(double stepS) {
    // The time step and the values belong to the history, so these calls work without a bound
    // chart.
    return guarded<int32_t>(0, [&] { return graphics().history.setStep(stepS) ? 1 : 0; });
}

int32_t Chart_Size(double t1, double t2, double low, double high) {
    return withChart([&](Chart& c) { return c.setAxes(t1, t2, low, high); });
}

int32_t Chart_Add_Value(double value, int32_t field) {
    return guarded<int32_t>(0, [&] { return graphics().history.add(value, field) ? 1 : 0; });
}

double Chart_Get_Val(int32_t field, int32_t row) {
    // A failure returns 0.0, which looks the same as a stored zero.
    return guarded<double>(0.0, [&] { return graphics().history.value(field, row); });
}

double Chart_Get_Max_mid(int32_t field, int32_t row) {
    return guarded<double>(0.0, [&] { return graphics().history.smoothedMaximum(field, row); });
}

int32_t Chart_Clear(void) {
    return withChart([](Chart& c) {
        c.clear();
        return true;
    });
}

int32_t Chart_Grid(void) {
    return withChart([](Chart& c) {
        c.grid();
        return true;
    });
}

int32_t Chart_Draw(void) {
    // Both chart drawings read the history for the field type currently selected in the library.
    return withChart([](Chart& c) { return c.drawTime(graphics().history, currentField()); });
}

int32_t Chart_Spectr_Draw(void) {
    return withChart([](Chart& c) { return c.drawSpectrum(graphics().history, currentField()); });
}

int32_t Chart_Display(void) {
    return withChart([](Chart& c) {
        c.display();
        return true;
    });
}

int32_t Chart_Remove_Value(void) {
    return guarded<int32_t>(0, [] {
        // Empties the whole probe history, not a single value.
        graphics().history.clear();
        return 1;
    });
}

int32_t Chart_Delete(void) {
    return guarded<int32_t>(0, [] {
        // Only the chart is dropped. The history and its time step stay.
        graphics().chart.reset();
        return 1;
    });
}

int32_t Chart_Set_Pixels(int32_t width, int32_t height) {
    return withChart([&](Chart& c) { return c.setPixels(width, height); });
}

int32_t Chart_Copy_Image(uint32_t* pixels, int32_t width, int32_t height) {
    return withChart([&](Chart& c) { return copyImage(c.shown(), pixels, width, height) == 1; });
}

}  // extern "C"
