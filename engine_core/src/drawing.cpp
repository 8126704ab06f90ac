/*
 * Paints thermal results as board raster cells, component tiles or isotherm lines, with
 * temperatures held as integers in fiftieths. Each display call first runs setColourScale, which
 * stores scaleMin and scaleStep in s.display; colourIndex reads them to choose one of 16 colours,
 * so drawing before the scale is set uses stale values. Isotherms are traced level by level over
 * the raster's 2×2 cells; IsothermTracer carries each cell's top crossing to the cell above and
 * its right crossing to the cell on its right so shared edges are computed once.
 */
#include "qor/engine/drawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "qor/engine/board_model.h"
#include "qor/engine/conversions.h"
#include "qor/kernel/kernel.h"

namespace qor::engine {

void setColourScale(Engine& s, std::int32_t mode) {
    s.display.mode = mode;
    std::int64_t lo = 0, hi = 0;
    if (s.display.scaleMode == 1) {
        // A fixed scale is given in degrees and truncated to fiftieths; it overrides the range of
        // every mode.
        lo = truncToInt32(s.display.fixedLower * kFiftiethsPerDegree);
        hi = truncToInt32(s.display.fixedUpper * kFiftiethsPerDegree);
    } else if (mode == kDisplayComponents) {
        lo = s.results.componentMin;
        hi = s.results.componentMax;
    } else if (mode == kDisplayBoardComponents) {
        lo = s.results.overallMin;
        hi = s.results.overallMax;
    } else {
        lo = s.results.boardMin;
        hi = s.results.boardMax;
    }
    // Each of the 16 colours covers at least one fiftieth of a degree.
    const std::int64_t step = (hi - lo + 1) / 16;
    s.display.scaleMin = static_cast<std::int32_t>(lo);
    // Example: lo 1000, hi 1799 gives 800 / 16 = 50 per colour; a range narrower than 16 gives 0,
    // raised to 1.
    s.display.scaleStep = static_cast<std::int32_t>(std::clamp<std::int64_t>(step, 1, 1 << 30));
}

std::int32_t colourIndex(const Engine& s, std::int32_t fiftieths) {
    // Example: scaleMin 1000, step 50 and value 1125 give 125 / 50 = 2; values below the scale go
    // negative (or truncate to 0) and those above it to more than 15, and both are clamped.
    const std::int64_t index =
        (static_cast<std::int64_t>(fiftieths) - s.display.scaleMin) / s.display.scaleStep;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(index, 0, 15));
}

namespace {

// Sets the colour of a temperature; inside an active temperature window only, so that a value
// outside it is painted in the colour set last.
void setColourOf(const Engine& s, std::int32_t fiftieths) {
    if (s.display.windowOn &&
        (fiftieths < s.display.windowLower || fiftieths > s.display.windowUpper))
        return;
    G_SetColor(s.display.colourTable[static_cast<std::size_t>(colourIndex(s, fiftieths))]);
}

void drawBoardCells(Engine& s) {
    if (!rasterReady(s)) return;
    // Each cell is a square of side 2*half centred on its raster point, so with an odd step it is
    // one unit narrower than the step.
    const std::int64_t step = s.raster.step, half = step / 2;
    const std::int32_t* grid = rasterValues(s);
    const std::uint8_t* mask = boardMask(s);
    std::int64_t y = s.raster.originY;
    // A row or column stops at its count or at the raster's end coordinate, whichever comes first.
    for (std::int64_t row = 0; row < s.raster.rows && y <= s.raster.endY; ++row, y += step) {
        std::int64_t x = s.raster.originX;
        for (std::int64_t column = 0; column < s.raster.columns && x <= s.raster.endX;
             ++column, x += step) {
            const std::int64_t cell = row * s.raster.columns + column;
            // A zero mask entry lies outside the board and is not painted.
            if (!mask[cell]) continue;
            setColourOf(s, grid[cell]);
            G_Rectangle(static_cast<std::int32_t>(x - half), static_cast<std::int32_t>(y - half),
                        static_cast<std::int32_t>(2 * half), static_cast<std::int32_t>(2 * half),
                        0);
        }
    }
}

// Squares of 127000 units whose centres run from the corner inward, while a whole square fits.
void tile(std::int64_t left, std::int64_t bottom, std::int64_t right, std::int64_t top) {
    constexpr std::int64_t half = kTileUnits / 2;
    // Example: left 0, right 300000, tile 127000 gives centres 63500 and 190500; 317500 exceeds
    // 236500, so two tiles fit and a region narrower than one tile gets none.
    for (std::int64_t y = bottom + half; y <= top - half; y += kTileUnits)
        for (std::int64_t x = left + half; x <= right - half; x += kTileUnits)
            G_Rectangle(static_cast<std::int32_t>(x - half), static_cast<std::int32_t>(y - half),
                        kTileUnits, kTileUnits, 0);
}

void drawComponentTiles(Engine& s) {
    const std::int32_t count = usableSlots(s);
    // Slots are 1-based, running 1..usableSlots.
    for (std::int32_t i = 1; i <= count; ++i) {
        const ComponentSlot& c = componentSlots(s)[i];
        const std::int64_t x1 = c.frameLeft, y1 = c.frameBottom, x2 = c.frameRight, y2 = c.frameTop;
        // The whole frame is tiled in the case colour, then its middle half in each direction is
        // tiled over it in the junction colour.
        setColourOf(s, toFiftieths(c.caseNewC));
        tile(x1, y1, x2, y2);
        setColourOf(s, toFiftieths(c.junctionC));
        const std::int64_t cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
        const std::int64_t qx = (x2 - x1) / 4, qy = (y2 - y1) / 4;
        tile(cx - qx, cy - qy, cx + qx, cy + qy);
    }
}

// A crossing of a cell edge by the current level.
struct Edge {
    bool crossed = false;
    double x = 0, y = 0;
};

class IsothermTracer {
  public:
    // dx_ and dy_ are the spacing between raster points, span divided by intervals, so the raster
    // needs at least two columns and rows; displayIsotherms checks this.
    explicit IsothermTracer(Engine& s)
        : s_(s),
          grid_(rasterValues(s)),
          mask_(boardMask(s)),
          columns_(s.raster.columns),
          rows_(s.raster.rows),
          dx_(static_cast<double>(static_cast<std::int64_t>(s.raster.endX) - s.raster.originX) /
              static_cast<double>(s.raster.columns - 1)),
          dy_(static_cast<double>(static_cast<std::int64_t>(s.raster.endY) - s.raster.originY) /
              static_cast<double>(s.raster.rows - 1)),
          topX_(static_cast<std::size_t>(columns_), 0),
          topCrossed_(static_cast<std::size_t>(columns_), false),
          topRow_(static_cast<std::size_t>(columns_), -1) {}

    void traceLevel(double level) {
        // Clearing the rows keeps a new level from reusing top edges stored for the previous one.
        std::fill(topRow_.begin(), topRow_.end(), -1);
        for (std::int64_t row = 0; row + 1 < rows_; ++row) {
            std::int64_t lastTracedColumn = -1;
            for (std::int64_t column = 0; column + 1 < columns_; ++column) {
                // A cell is traced only when all four of its corners lie on the board.
                if (!traced(column, row)) continue;
                traceCell(column, row, level, lastTracedColumn == column - 1);
                lastTracedColumn = column;
            }
        }
    }

  private:
    std::int32_t value(std::int64_t column, std::int64_t row) const {
        return grid_[row * columns_ + column];
    }
    bool traced(std::int64_t column, std::int64_t row) const {
        const std::uint8_t* m = mask_ + row * columns_ + column;
        return m[0] && m[1] && m[columns_] && m[columns_ + 1];
    }
    // A value exactly at the level counts as above it.
    static bool differ(double u, double v) { return (u >= 0) != (v >= 0); }

    // leftKnown: the cell to the left was traced just before, so its right edge is this cell's
    // left edge. The bottom edge is the top edge stored by the cell below when that one was traced.
    void traceCell(std::int64_t column, std::int64_t row, double level, bool leftKnown) {
        const double left = s_.raster.originX + static_cast<double>(column) * dx_;
        const double bottom = s_.raster.originY + static_cast<double>(row) * dy_;
        const double right = left + dx_, top = bottom + dy_;
        // Shifting by the level turns a crossing into a sign change; e.g. a -10, b 30 places the
        // bottom crossing at left + dx * -10 / -40, a quarter cell in.
        const double a = value(column, row) - level, b = value(column + 1, row) - level;
        const double cc = value(column, row + 1) - level, d = value(column + 1, row + 1) - level;
        Edge e[4];
        const auto col = static_cast<std::size_t>(column);
        // The cell below's top edge is reused only when that cell was traced in the row just
        // below.
        if (row == 0 || topRow_[col] != row - 1) {
            e[0].crossed = differ(a, b);
            if (e[0].crossed) e[0] = {true, left + dx_ * a / (a - b), bottom};
        } else {
            // The reused x comes from topX_, which holds it truncated to an integer.
            e[0] = {topCrossed_[col], static_cast<double>(topX_[col]), bottom};
        }
        e[1].crossed = differ(b, d);
        if (e[1].crossed) e[1] = {true, right, bottom + dy_ * b / (b - d)};
        e[2].crossed = differ(cc, d);
        if (e[2].crossed) {
            e[2] = {true, left + dx_ * cc / (cc - d), top};
            // topX_ keeps its old value when the top is not crossed; topCrossed_ records which
            // case applies.
            topX_[col] = truncToInt32(e[2].x);
        }
        topCrossed_[col] = e[2].crossed;
        topRow_[col] = row;
        // The previous cell's right edge is used only when that cell was traced immediately before
        // in this row.
        if (row == 0 || column == 0 || !leftKnown) {
            e[3].crossed = differ(a, cc);
            if (e[3].crossed) e[3] = {true, left, bottom + dy_ * a / (a - cc)};
        } else {
            e[3] = previousRight_;
        }
        previousRight_ = e[1];

        const double sum = a + b + cc + d;
        int pendingFrom = -1, pendingTo = -1;
        int lines = 0;
        struct Pair {
            int i, j;
            double u, v;
            bool saddle;
        };
        // Edges are numbered bottom 0, right 1, top 2, left 3; each pair names its two edges, the
        // two corner values u and v that decide it, and whether the corner-sum test applies.
        const Pair pairs[] = {{0, 1, a, d, true},  {0, 2, a, b, false},  {0, 3, cc, b, true},
                              {1, 2, cc, b, true}, {1, 3, a, cc, false}, {2, 3, a, d, true}};
        for (const Pair& p : pairs) {
            if (!e[p.i].crossed || !e[p.j].crossed) continue;
            pendingFrom = p.i;
            pendingTo = p.j;
            // A crossed pair is drawn at once when u·v ≥ 0 and, for pairs marked saddle, u·sum ≥
            // 0; otherwise it becomes the pending pair.
            if (p.u * p.v >= 0 && (!p.saddle || p.u * sum >= 0)) {
                line(e[p.i], e[p.j]);
                pendingFrom = pendingTo = -1;
                ++lines;
            }
        }
        // The last pending pair is drawn only if the cell drew no line at all.
        if (pendingFrom >= 0 && lines == 0) line(e[pendingFrom], e[pendingTo]);
    }

    static void line(const Edge& from, const Edge& to) {
        // Coordinates are truncated to integers for the graphics calls.
        G_Line(truncToInt32(from.x), truncToInt32(from.y), truncToInt32(to.x), truncToInt32(to.y));
    }

    Engine& s_;
    const std::int32_t* grid_;
    const std::uint8_t* mask_;
    std::int64_t columns_, rows_;
    double dx_, dy_;
    std::vector<std::int32_t> topX_;
    std::vector<bool> topCrossed_;
    std::vector<std::int64_t> topRow_;  // the row whose traced cell stored the column's top edge
    Edge previousRight_;
};

}  // namespace

void displayBoard(Engine& s) {
    setColourScale(s, kDisplayBoard);
    drawBoardCells(s);
}

void displayComponents(Engine& s) {
    setColourScale(s, kDisplayComponents);
    drawComponentTiles(s);
}

void displayBoardComponents(Engine& s) {
    setColourScale(s, kDisplayBoardComponents);
    // Tiles are drawn after the board cells so they lie on top.
    drawBoardCells(s);
    drawComponentTiles(s);
}

std::vector<double> isothermLevels(const Engine& s) {
    std::vector<double> levels;
    // A density below one fiftieth would never step past the board's range.
    const std::int32_t density = s.display.isolineDensity;
    if (density < 1) return levels;
    // The range is in fiftieths. Example: min 1000, max 2000, density 250 gives n = 4 and levels
    // for k 1..5: 1250, 1500, 1750, 2000, 2250.
    const double range = static_cast<double>(s.results.boardMax) - s.results.boardMin;
    std::int64_t n = truncClamped(range / density + 0.5, -1, 1 << 20);
    // A range whose ratio to the density reaches -1 or lower gives -1 here and is replaced by 1.
    if (n < 0) n = 1;
    for (std::int64_t k = 1; k <= n + 1; ++k)
        levels.push_back(s.results.boardMin + static_cast<double>(k) * density);
    return levels;
}

void displayIsotherms(Engine& s) {
    setColourScale(s, kDisplayIsotherms);
    // The style is set even when the raster check below returns early.
    G_SetStyle(kIsothermStyle);
    if (!rasterReady(s) || s.raster.columns < 2 || s.raster.rows < 2) return;
    IsothermTracer tracer(s);
    for (const double level : isothermLevels(s)) tracer.traceLevel(level);
}

}  // namespace qor::engine
