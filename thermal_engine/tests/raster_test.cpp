// The raster: its size and step, the inside test, the peeled board mask and the edge layers.
#include "qor/engine/raster.h"

#include "fixture.h"

namespace qor::thm::test {
namespace {

using RasterTest = BoardTest;

// A design holding only an outline and no components.
design::Design outlineOnly(const std::vector<Point>& corners) {
    DesignBuilder b("Shape");
    b.setOutline(corners);
    return b.take();
}

TEST_F(RasterTest, TheStepGrowsUntilTheGridFits) {
    struct Case {
        std::int32_t widthMm, heightMm;
        std::int32_t step, columns, rows;
    };
    // The step starts at 254000 and rises by 63500 until the grid fits. The 100 × 2500 board needs
    // 985 rows at the first step and 788 at 317500. The 100 × 4000 board fits at 444500 = 254000 +
    // 3 × 63500 with exactly 900 rows. The 3000 × 1000 board fits at the first step with 1182 ×
    // 394 = 465 708 cells, while 4000 × 1500 moves up to give 1260 × 473.
    for (const Case& c : {Case{100, 80, 254000, 40, 32},
                          Case{100, 2500, 317500, 32, 788},     // 985 rows at the first step
                          Case{100, 4000, 444500, 23, 900},     // exactly 900 rows
                          Case{4000, 1500, 317500, 1260, 473},  // too many cells at first
                          Case{3000, 1000, 254000, 1182, 394}}) {
        SCOPED_TRACE(std::to_string(c.widthMm) + " x " + std::to_string(c.heightMm));
        ASSERT_EQ(load(outlineOnly(rectangleMm(c.widthMm, c.heightMm))), 1);
        const ThermalEngine& s = engine();
        EXPECT_EQ(s.raster.step, c.step);
        EXPECT_EQ(s.raster.columns, c.columns);
        EXPECT_EQ(s.raster.rows, c.rows);
        // Cell centres begin half a step in from the board's edge, and the last row's centre lies
        // half a step below its height.
        EXPECT_EQ(s.raster.originX, c.step / 2);
        EXPECT_EQ(s.raster.endY, c.heightMm * kMm - c.step / 2);
        // The row table holds each row's first cell index, `row × columns`.
        EXPECT_EQ(rowTable(engine())[c.rows - 1], (c.rows - 1) * c.columns);
        EXPECT_EQ(s.raster.requestedStepUnits, 254000) << "the requested step stays as asked";
    }
}

TEST_F(RasterTest, ABoardTooBigAtTheLargestStepFailsWithCode3) {
    EXPECT_EQ(load(outlineOnly(rectangleMm(100, 5000))), 0);
    EXPECT_EQ(THM_A_ErrorCode(), 3);
    EXPECT_EQ(THM_A_ErrorFunc(), 3);
    // 100 × 5000 does not fit even at 508000, the largest step, and the requested step is left one
    // rise past it.
    EXPECT_EQ(engine().raster.requestedStepUnits, 508000 + 63500);

    // A shape set that must resize and cannot fit fails the same way.
    ASSERT_EQ(load(outlineOnly(rectangleMm(100, 4500))), 1);
    EXPECT_EQ(engine().raster.step, 508000);
    // The error is cleared first, so the codes read below come only from the shape set.
    setError(engine(), 0, 0);
    TemperatureParameters t{};
    THM_A_GetTemperatureParameters(&t);
    // From 2540 the step climbs by 63500 and stops at the first value over 508000, which is 2540 +
    // 8 × 63500 = 510540.
    t.stepUnits = 2540;
    THM_A_SetTemperatureParameters(&t);
    EXPECT_EQ(THM_A_BoardShapeSet(), 0);
    EXPECT_EQ(THM_A_ErrorCode(), 3);
    EXPECT_EQ(THM_A_ErrorFunc(), 3);
    EXPECT_EQ(engine().raster.requestedStepUnits, 2540 + 8 * 63500);
}

TEST_F(RasterTest, ANewStepTakesEffectAtTheShapeSet) {
    ASSERT_EQ(load(outlineOnly(rectangleMm(100, 80))), 1);
    TemperatureParameters t{};
    THM_A_GetTemperatureParameters(&t);
    t.stepUnits = 127000;
    THM_A_SetTemperatureParameters(&t);
    // Setting the parameter alone leaves the raster as it was; only `BoardShapeSet` rebuilds it,
    // here at half the step with 79 × 64 cells.
    EXPECT_EQ(engine().raster.step, 254000);
    ASSERT_EQ(THM_A_BoardShapeSet(), 1);
    EXPECT_EQ(engine().raster.step, 127000);
    EXPECT_EQ(engine().raster.columns, 79);
    EXPECT_EQ(engine().raster.rows, 64);
}

TEST_F(RasterTest, InsideTestSumsTheAnglesAlongTheOutlineAsRead) {
    struct Case {
        const char* what;
        std::vector<Point> points;
        std::int32_t x, y;
        bool inside;
    };
    const std::vector<Point> square{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    // Without a closing point, the angle sum over the three edges read still counts the centre as
    // inside.
    const std::vector<Point> open{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    for (const Case& c :
         {Case{"centre", square, 50, 50, true}, Case{"right of it", square, 150, 50, false},
          Case{"below it", square, 50, -1, false}, Case{"near a corner", square, 1, 1, true},
          Case{"three sides still enclose", open, 50, 50, true},
          Case{"one point", {{0, 0}}, 0, 0, false}}) {
        SCOPED_TRACE(c.what);
        ThermalEngine& s = engine();
        // Outline points live from slot 1, so the block holds one entry more than the points.
        ASSERT_TRUE(
            allocateBlock(s.memory, s.board.outline, (c.points.size() + 1) * kOutlinePointBytes));
        for (std::size_t i = 0; i < c.points.size(); ++i)
            outlinePoints(s)[i + 1] = {c.points[i].x, c.points[i].y};
        s.board.outlineCount = static_cast<std::int32_t>(c.points.size());
        EXPECT_EQ(insideOutline(s, c.x, c.y), c.inside);
        // The block is freed after each case, so the next allocation starts clean.
        THM_A_DeleteDataBase();
    }
}

TEST_F(RasterTest, ARectangleHasNoOutsideCellsAndLayersGrowInward) {
    ASSERT_EQ(load(outlineOnly(rectangleMm(100, 80))), 1);
    for (std::int32_t r = 0; r < 32; ++r)
        for (std::int32_t c = 0; c < 40; ++c) ASSERT_EQ(maskAt(c, r), 0) << "zero before shape set";
    ASSERT_EQ(THM_A_BoardShapeSet(), 1);
    // Cell centres run over columns 0 ... 38 and rows 0 ... 30; column 39 and row 31 are margin.
    for (std::int32_t r = 0; r < 32; ++r)
        for (std::int32_t c = 0; c < 40; ++c) {
            // The layer is 1 plus the distance in cells to the nearest edge; the margin column and
            // row get 1. For example, (19, 15) gives 1 + min(19, 15, 19, 15) = 16.
            const std::int32_t expected =
                c > 38 || r > 30 ? 1 : 1 + std::min({c, r, 38 - c, 30 - r});
            ASSERT_EQ(maskAt(c, r), expected) << c << "," << r;
        }
    EXPECT_EQ(maskAt(19, 15), 16);
}

TEST_F(RasterTest, LayersStopAt100) {
    ASSERT_EQ(load(outlineOnly(rectangleMm(600, 600))), 1);
    ASSERT_EQ(THM_A_BoardShapeSet(), 1);
    // On a 600 × 600 board there are 237 columns, and depth is capped: (99, 99) reaches 1 + 99 =
    // 100, and (118, 118), deeper still, stays at 100.
    EXPECT_EQ(engine().raster.columns, 237);
    EXPECT_EQ(maskAt(99, 99), 100);
    EXPECT_EQ(maskAt(118, 118), 100);
}

TEST_F(RasterTest, ABoardOfTwoCellsGetsNoLayerAbove1) {
    ASSERT_EQ(load(outlineOnly(rectangleMm(7, 50))), 1);
    ASSERT_EQ(THM_A_BoardShapeSet(), 1);
    // A board two cells wide has no cell whose eight neighbours all lie on the board, so every
    // cell stays at 1.
    for (std::int32_t r = 0; r < engine().raster.rows; ++r)
        for (std::int32_t c = 0; c < engine().raster.columns; ++c) ASSERT_EQ(maskAt(c, r), 1);
}

// Every cell whose centre lies outside the outline is cleared. The peeled sides test points that
// step inward from the raster's end, not the cell centres, so a cell whose centre is inside may be
// cleared too, but only next to a cell whose centre is outside.
void expectOutsideCellsCleared(ThermalEngine& s) {
    auto centreInside = [&](std::int32_t c, std::int32_t r) {
        // A cell's centre is the raster origin plus its index times the step.
        return insideOutline(s, s.raster.originX + c * s.raster.step,
                             s.raster.originY + r * s.raster.step);
    };
    const std::int32_t lastColumn = (s.raster.endX - s.raster.originX) / s.raster.step;
    const std::int32_t lastRow = (s.raster.endY - s.raster.originY) / s.raster.step;
    for (std::int32_t r = 0; r <= lastRow; ++r)
        for (std::int32_t c = 0; c <= lastColumn; ++c) {
            const std::uint8_t m = boardMask(s)[r * s.raster.columns + c];
            if (!centreInside(c, r)) {
                ASSERT_EQ(m, 0) << c << "," << r;
            } else if (m == 0) {
                bool nextToOutside = false;
                for (std::int32_t dr = -1; dr <= 1; ++dr)
                    for (std::int32_t dc = -1; dc <= 1; ++dc)
                        nextToOutside |= !centreInside(c + dc, r + dr);
                ASSERT_TRUE(nextToOutside) << c << "," << r;
            }
        }
}

TEST_F(RasterTest, AnLShapedBoardLosesItsNotch) {
    // 100 x 80 mm without the top right quarter (x > 50 mm, y > 40 mm).
    ASSERT_EQ(load(outlineOnly({{0, 0},
                                {100 * kMm, 0},
                                {100 * kMm, 40 * kMm},
                                {50 * kMm, 40 * kMm},
                                {50 * kMm, 80 * kMm},
                                {0, 80 * kMm}})),
              1);
    ASSERT_EQ(THM_A_BoardShapeSet(), 1);
    expectOutsideCellsCleared(engine());
    // A cell in the notch is cleared.
    EXPECT_EQ(maskAt(30, 25), 0);
    EXPECT_EQ(maskAt(10, 25), 6) << "layers count from the notch's edge too";
    EXPECT_EQ(maskAt(16, 25), 4);
}

TEST_F(RasterTest, APocketBehindANarrowSlotStaysOnTheBoard) {
    // A 1 mm slot from the top edge between two cell centres opens into a 20 mm pocket: no pass
    // of the top side meets an outside cell, so the peeling stops before the pocket.
    ASSERT_EQ(load(outlineOnly({{0, 0},
                                {100 * kMm, 0},
                                {100 * kMm, 80 * kMm},
                                {48 * kMm, 80 * kMm},
                                {48 * kMm, 60 * kMm},
                                {70 * kMm, 60 * kMm},
                                {70 * kMm, 40 * kMm},
                                {30 * kMm, 40 * kMm},
                                {30 * kMm, 60 * kMm},
                                {47 * kMm, 60 * kMm},
                                {47 * kMm, 80 * kMm},
                                {0, 80 * kMm}})),
              1);
    ASSERT_EQ(THM_A_BoardShapeSet(), 1);
    ThermalEngine& s = engine();
    EXPECT_FALSE(insideOutline(s, 50 * kMm, 50 * kMm));
    // The pocket's cell is found from the board's lower left corner. Its centre is outside the
    // outline, yet its cell keeps a nonzero mask.
    const std::int32_t pocketColumn = (50 * kMm - s.board.left) / s.raster.step;
    const std::int32_t pocketRow = (50 * kMm - s.board.bottom) / s.raster.step;
    EXPECT_NE(maskAt(pocketColumn, pocketRow), 0);
}

}  // namespace
}  // namespace qor::thm::test

namespace qor::thm::test {
namespace {

// The edge layers as their rule states them: pass i = 1 ... 99 over the cell centres i steps inside
// the raster's ends moves a cell to i + 1 when it and its eight neighbours reach i.
std::vector<std::uint8_t> layersPassByPass(const ThermalEngine& s, std::vector<std::uint8_t> mask) {
    // Every board cell is reset to 1, so the reference rebuilds the layers from the bare mask,
    // whatever layers the engine wrote.
    for (std::uint8_t& m : mask) m = m ? 1 : 0;
    // 64-bit values keep `i × step` and the bounds from overflowing.
    const std::int64_t step = s.raster.step, columns = s.raster.columns;
    for (std::int32_t i = 1; i <= 99; ++i) {
        // Each pass shrinks the window by one step on every side, and the passes stop once the
        // window is empty.
        const std::int64_t xFrom = s.raster.originX + i * step, xTo = s.raster.endX - i * step;
        const std::int64_t yFrom = s.raster.originY + i * step, yTo = s.raster.endY - i * step;
        if (xFrom > xTo || yFrom > yTo) break;
        // Rows and columns start at `i` because the window starts `i` steps inside the origin.
        for (std::int64_t row = i; row <= i + (yTo - yFrom) / step; ++row)
            for (std::int64_t column = i; column <= i + (xTo - xFrom) / step; ++column) {
                bool all = true;
                for (std::int64_t dr = -1; dr <= 1; ++dr)
                    for (std::int64_t dc = -1; dc <= 1; ++dc)
                        all =
                            all &&
                            mask[static_cast<std::size_t>((row + dr) * columns + column + dc)] >= i;
                // Updating in place is sound: a cell raised to i + 1 earlier in the same pass
                // still counts as reaching `i` for its neighbours.
                if (all)
                    mask[static_cast<std::size_t>(row * columns + column)] =
                        static_cast<std::uint8_t>(i + 1);
            }
    }
    return mask;
}

TEST_F(RasterTest, LayersFollowTheirRuleOnIrregularBoards) {
    struct Case {
        const char* what;
        std::vector<Point> outline;
        std::int32_t stepUnits;
    };
    for (const Case& c :
         {Case{"chamfer and notch",
               {{0, 0},
                {100 * kMm, 0},
                {100 * kMm, 70 * kMm},
                {90 * kMm, 80 * kMm},
                {0, 80 * kMm},
                {0, 45 * kMm},
                {4 * kMm, 45 * kMm},
                {4 * kMm, 35 * kMm},
                {0, 35 * kMm}},
               50800},
          Case{"triangle", {{0, 0}, {600 * kMm, 0}, {300 * kMm, 500 * kMm}}, 254000},
          Case{"large rectangle", rectangleMm(700, 400), 254000}}) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(load(outlineOnly(c.outline)), 1);
        TemperatureParameters t{};
        THM_A_GetTemperatureParameters(&t);
        t.stepUnits = c.stepUnits;
        THM_A_SetTemperatureParameters(&t);
        ASSERT_EQ(THM_A_BoardShapeSet(), 1);
        const ThermalEngine& s = engine();
        const std::size_t cells = static_cast<std::size_t>(s.raster.columns) * s.raster.rows;
        const std::vector<std::uint8_t> engineMask(boardMask(engine()),
                                                   boardMask(engine()) + cells);
        // The reference starts from the engine's own mask, so only the layering is checked, not
        // which cells were cleared.
        EXPECT_EQ(engineMask, layersPassByPass(s, engineMask));
        // Requiring a maximum above 10 keeps the comparison from passing on boards with only
        // shallow layers.
        EXPECT_GT(*std::max_element(engineMask.begin(), engineMask.end()), 10);
    }
}

}  // namespace
}  // namespace qor::thm::test
