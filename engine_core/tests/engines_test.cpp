// Two engines of different variants in one process: each keeps its own board model, raster,
// settings, results, libraries, errors and memory account, and the variant changes only what it
// names.
#include <cstring>

#include "fixture.h"
#include "qor/engine/board_model.h"
#include "qor/engine/drawing.h"
#include "qor/engine/engine.h"
#include "qor/engine/queries.h"
#include "qor/engine/raster.h"

namespace qor::engine::test {
namespace {

// The field engine's variant, as the field engine builds it.
EngineVariant exactVariant() {
    EngineVariant v;
    v.degreesPerRadian = kDegreesPerRadian;
    v.library.searchIgnoresCase = false;
    v.library.openNoMemoryCode = 1004;
    return v;
}

std::vector<std::uint8_t> maskOf(Engine& e) {
    const std::uint8_t* mask = boardMask(e);
    return {mask, mask + static_cast<std::ptrdiff_t>(e.raster.columns) * e.raster.rows};
}

using TwoEngines = BoardFixture;

TEST_F(TwoEngines, OneBoardGivesTheSameModelRasterAndMaskInBoth) {
    open(board(60, 40, 3));
    Engine calibrated;
    Engine exact(exactVariant());
    ASSERT_EQ(loadDataBase(calibrated, profile()), 1);
    ASSERT_EQ(loadDataBase(exact, profile()), 1);
    ASSERT_EQ(boardShapeSet(calibrated), 1);
    ASSERT_EQ(boardShapeSet(exact), 1);

    EXPECT_EQ(calibrated.memory.usedBytes, exact.memory.usedBytes);
    EXPECT_EQ(calibrated.board.componentCount, 3);
    EXPECT_EQ(exact.board.componentCount, 3);
    EXPECT_EQ(calibrated.raster.step, exact.raster.step);
    EXPECT_EQ(calibrated.raster.columns, exact.raster.columns);
    EXPECT_EQ(calibrated.raster.rows, exact.raster.rows);
    // A rectangle has no narrow tip: both angle factors find the same inside cells.
    EXPECT_EQ(maskOf(calibrated), maskOf(exact));
    // Their blocks are their own.
    EXPECT_NE(calibrated.raster.mask.data, exact.raster.mask.data);
    EXPECT_NE(calibrated.board.slots.data, exact.board.slots.data);
}

TEST_F(TwoEngines, WhatOneDoesLeavesTheOtherAlone) {
    open(board(60, 40, 2));
    Engine calibrated;
    Engine exact(exactVariant());
    ASSERT_EQ(loadDataBase(calibrated, profile()), 1);
    ASSERT_EQ(loadDataBase(exact, profile()), 1);
    const std::int64_t loadedBytes = exact.memory.usedBytes;

    // Raster: different steps.
    calibrated.raster.requestedStepUnits = 254000;
    exact.raster.requestedStepUnits = 127000;
    ASSERT_EQ(boardShapeSet(calibrated), 1);
    ASSERT_EQ(boardShapeSet(exact), 1);
    EXPECT_EQ(calibrated.raster.step, 254000);
    EXPECT_EQ(exact.raster.step, 127000);
    EXPECT_GT(exact.raster.columns, calibrated.raster.columns);

    // Component parameters, board properties, display settings.
    const std::int32_t index = componentFirst(calibrated, nullptr, nullptr);
    ASSERT_NE(index, 0);
    ComponentParameters hot{};
    hot.maxPowerW = 3;
    componentSet(calibrated, index, hot);
    ComponentParameters other{};
    componentGet(exact, index, other);
    const double otherMaxPowerW = other.maxPowerW;  // the record is packed
    EXPECT_EQ(otherMaxPowerW, 0);
    BoardParameters thick{};
    thick.boardThicknessMm = 3.2;
    setBoardParameters(calibrated, thick);
    EXPECT_EQ(exact.boardProperties.boardThicknessMm, 1.5);
    const std::int32_t colours[16] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    setColourTable(calibrated, colours);
    EXPECT_EQ(exact.display.colourTable[0], 0);

    // Errors.
    setError(calibrated, 3, 3);
    EXPECT_EQ(exact.error.code, 0);
    EXPECT_EQ(exact.error.stage, 0);

    // The profile: a second load in one engine leaves the other's profile file.
    setProfileFile(calibrated, "/elsewhere/qor32.ini");
    EXPECT_EQ(exact.libraries.profileFile, profile_);

    // Deleting one board model keeps the other loaded and usable.
    deleteDataBase(calibrated);
    EXPECT_EQ(calibrated.memory.usedBytes, 0);
    EXPECT_EQ(exact.memory.usedBytes, loadedBytes);
    EXPECT_TRUE(rasterReady(exact));
    EXPECT_FALSE(rasterReady(calibrated));
    EXPECT_EQ(componentFirst(exact, nullptr, nullptr), index);
    EXPECT_EQ(componentFirst(calibrated, nullptr, nullptr), 0);
}

TEST_F(TwoEngines, TheDeviceSearchFollowsTheVariant) {
    const std::string path = (dir_ / "ICS.TAL").string();
    std::ofstream(path).close();
    Engine calibrated;
    Engine exact(exactVariant());
    ASSERT_EQ(calibrated.libraries.library.create(path.c_str()), 0);
    ASSERT_EQ(calibrated.libraries.library.select(path.c_str()), 0);
    DeviceRecord lm358{};
    ASSERT_EQ(calibrated.libraries.library.insert("LM358", &lm358), 0);
    ASSERT_EQ(calibrated.libraries.library.close(), 0);

    // One engine's selection is not the other's.
    ASSERT_EQ(exact.libraries.library.select(path.c_str()), 0);
    EXPECT_FALSE(calibrated.libraries.library.selected());
    ASSERT_EQ(calibrated.libraries.library.select(path.c_str()), 0);
    DeviceRecord record{};
    EXPECT_EQ(calibrated.libraries.library.search("lm358", &record), 1);
    EXPECT_EQ(exact.libraries.library.search("lm358", &record), 0);
    EXPECT_EQ(exact.libraries.library.search("LM358", &record), 1);
}

// A narrow clockwise triangle: its tip lies inside with 180/pi and outside with the calibrated
// 180/3.14, whose larger factor rounds the tip's angle past a whole degree.
TEST(InsideTest, TheAngleFactorDecidesAtANarrowTip) {
    const auto insideAtTip = [](const EngineVariant& variant) {
        Engine e(variant);
        const std::vector<OutlinePoint> points = {
            {0, 0}, {0, 0}, {10000000, 174500}, {10000000, 0}, {0, 0}};
        EXPECT_TRUE(allocateBlock(e.memory, e.board.outline, points.size() * sizeof(OutlinePoint)));
        std::copy(points.begin(), points.end(), outlinePoints(e));
        e.board.outlineCount = 4;
        return insideOutline(e, 0, 0);
    };
    EXPECT_TRUE(insideAtTip(exactVariant()));
    EXPECT_FALSE(insideAtTip(EngineVariant{}));
}

}  // namespace
}  // namespace qor::engine::test
