// Parameter records, component parameters and iteration, and the temperature at a point.
#include <cmath>
#include <limits>

#include "board_fixture.h"
#include "qor/thermal/component_results.h"

namespace qor::thm::test {
namespace {

// The fixture builds the board from the SetUp comment once per test and analyses it. Only U1 has a
// device, which the selected library knows, and only U1 is marked changed.
class QueryTest : public BoardTest {
  protected:
    // U1 and U2 overlap: frames 17.5 ... 22.5 mm and 19.5 ... 24.5 mm wide, 18 ... 22 mm high.
    void SetUp() override {
        BoardTest::SetUp();
        DesignBuilder b("Queries");
        b.setOutline(rectangleMm(100, 80));
        const std::int32_t pkg = addPackage(b, "SO-8", 250000, 200000);
        // U2 sits 2 mm to the right of U1 with the same package, so their frames overlap. R1 lies
        // apart from both.
        u1_ = b.addComponent("U1", pkg, b.addDevice("LM358", "SO-8"), {20 * kMm, 20 * kMm});
        u2_ = b.addComponent("U2", pkg, 0, {22 * kMm, 20 * kMm});
        r1_ = b.addComponent("R1", pkg, 0, {60 * kMm, 50 * kMm});
        // LM358 gets a maximum power of 0.5 W here, the value that slot 1 later reports.
        makeLibrary("LIB.TAL", {device("LM358", THM_PKG_SOP, 0.1, 0.5, 40, 150)});
        ASSERT_EQ(load(b.take(), makeProfile({"LIB"})), 1);
        ComponentParameters p{};
        THM_A_ComponentGet(u1_, &p);
        // Writing back the parameters just read, with no field changed, still marks U1 as changed.
        THM_A_ComponentSet(u1_, &p);  // U1 changed
        ASSERT_EQ(THM_A_BoardShapeSet(), 1);
        ASSERT_EQ(THM_A_AnalyseBoard(), 1);
    }
    std::int32_t u1_ = 0, u2_ = 0, r1_ = 0;
};

TEST_F(QueryTest, TemperatureParametersKeepWholeWindowBounds) {
    struct Case {
        double bound;
        std::int32_t kept;
    };
    // Bounds are kept as whole fiftieths, cut toward zero: 1250.9 becomes 1250 and -3.7 becomes
    // -3. NaN is kept as 0, and 1e12 is kept as the largest int32.
    for (const Case& c :
         {Case{1250.9, 1250}, Case{-3.7, -3}, Case{4500, 4500}, Case{std::nan(""), 0},
          Case{1e12, std::numeric_limits<std::int32_t>::max()}}) {
        SCOPED_TRACE(c.bound);
        // The fields in order are step units, ambient, scale mode, upper and lower colour limits,
        // window on, and the window's upper and lower bounds.
        const TemperatureParameters in{127000, 21.5, 1, 80.5, 20.5, 1, c.bound, c.bound};
        THM_A_SetTemperatureParameters(&in);
        TemperatureParameters out{};
        THM_A_GetTemperatureParameters(&out);
        EXPECT_EQ(val(out.stepUnits), 127000);
        EXPECT_EQ(val(out.ambientC), 21.5);
        EXPECT_EQ(val(out.scaleMode), 1);
        EXPECT_EQ(val(out.colourUpperC), 80.5);
        EXPECT_EQ(val(out.colourLowerC), 20.5);
        EXPECT_EQ(val(out.windowOn), 1);
        EXPECT_EQ(val(out.windowUpperFiftieths), c.kept);
        EXPECT_EQ(val(out.windowLowerFiftieths), c.kept);
    }
}

TEST_F(QueryTest, BoardAndCoolingParametersRoundTrip) {
    struct Case {
        double orientation;
        double kept;
    };
    // Orientation is stored as 0 or 1: 0.7 and -0.5 give 0, 1.9 gives 1. The other five fields
    // round-trip unchanged.
    for (const Case& c : {Case{0.7, 0}, Case{1.9, 1}, Case{-0.5, 0}}) {
        const BoardParameters in{0.3, 0.07, 0.8, 55, c.orientation, 0.8};
        THM_A_SetBoardParameters(&in);
        BoardParameters out{};
        THM_A_GetBoardParameters(&out);
        EXPECT_EQ(val(out.orientation), c.kept) << c.orientation;
        EXPECT_EQ(val(out.insulatorConductivityWPerMK), 0.3);
        EXPECT_EQ(val(out.copperThicknessMm), 0.07);
        EXPECT_EQ(val(out.emissivity), 0.8);
        EXPECT_EQ(val(out.copperFractionPercent), 55);
        EXPECT_EQ(val(out.boardThicknessMm), 0.8);
    }
    // The fields are direction, air velocity and fan distance.
    const CoolingParameters in{3, 2.25, 150};
    THM_A_SetCoolingParameters(&in);
    CoolingParameters out{};
    THM_A_GetCoolingParameters(&out);
    EXPECT_EQ(val(out.direction), 3);
    EXPECT_EQ(val(out.airVelocityMPerS), 2.25);
    EXPECT_EQ(val(out.fanDistanceMm), 150);
}

// Each step writes the component's known flag (a library device was found) and changed flag. Only
// U1 has both.
TEST_F(QueryTest, ComponentsAreWalkedInSlotOrderWithTheirFlags) {
    EXPECT_EQ(THM_A_Components(), 3);
    struct Seen {
        std::int32_t index, known, changed;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    std::int32_t known = -1, changed = -1;
    for (std::int32_t i = THM_A_LLComponentFirst(&known, &changed); i;
         i = THM_A_LLComponentNext(&known, &changed))
        seen.push_back({i, known, changed});
    EXPECT_EQ(seen, (std::vector<Seen>{{u1_, 1, 1}, {u2_, 0, 0}, {r1_, 0, 0}}));
    // Once the walk has ended, Next keeps returning 0 until First restarts it.
    EXPECT_EQ(THM_A_LLComponentNext(&known, &changed), 0);
    EXPECT_EQ(THM_A_LLComponentFirst(&known, &changed), u1_) << "First starts over";
}

TEST_F(QueryTest, ComponentSetMarksTheComponentChangedAndUnknownIndexesChangeNothing) {
    ComponentParameters p{};
    THM_A_ComponentGet(u2_, &p);
    p.maxPowerW = 3;
    p.heatsinkOn = 1;
    p.heatsinkCPerW = 12;
    THM_A_ComponentSet(u2_, &p);
    ComponentParameters back{};
    THM_A_ComponentGet(u2_, &back);
    // The record comes back byte for byte as it was set.
    EXPECT_EQ(std::memcmp(&back, &p, sizeof p), 0);
    EXPECT_EQ(slotIndexMap(engine())[u2_].changed, 1);

    // For indexes that are not components, Set changes nothing and Get fills the record with
    // zeros. Filling it with 0x5A first proves the zeros were written.
    for (std::int32_t index : {999, 31999, 32000, -1}) {
        SCOPED_TRACE(index);
        THM_A_ComponentSet(index, &p);
        ComponentParameters none;
        std::memset(&none, 0x5A, sizeof none);
        THM_A_ComponentGet(index, &none);
        const ComponentParameters zero{};
        EXPECT_EQ(std::memcmp(&none, &zero, sizeof zero), 0);
    }
    // Slot 1 still has its library power and slot 3 still has none, so the stray Set calls above
    // with 3 W reached no slot.
    EXPECT_EQ(val(slot(1).parameters.maxPowerW), 0.5);
    EXPECT_EQ(val(slot(3).parameters.maxPowerW), 0);
}

TEST_F(QueryTest, ThePointFindsTheFirstComponentWhoseFrameHoldsIt) {
    struct Case {
        const char* what;
        std::int32_t x, y, slot;
    };
    // Frame edges count as inside: the left edge of U1 and the corner of U2 match, but one unit
    // past the corner of U2 does not. Where the frames overlap, slot 1 answers.
    for (const Case& c :
         {Case{"U1 only", 1800000, 2000000, 1},
          Case{"both, the lower slot wins", 2100000, 2000000, 1},
          Case{"U2 only", 2400000, 2000000, 2}, Case{"left edge of U1", 1750000, 1800000, 1},
          Case{"top right corner of U2", 2450000, 2200000, 2},
          Case{"just outside U2", 2450001, 2200000, 0}, Case{"bare board", 5000000, 2000000, 0}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(THM_A_ComponentInsidePosition(c.x, c.y), c.slot);
    }
}

TEST_F(QueryTest, GetTempReadsTheCellAndTheComponentThere) {
    double cellC = -1, caseC = -1, junctionC = -1;
    std::int32_t index = -1;
    // Off the board's extents: nothing written.
    EXPECT_EQ(THM_A_GetTemp(-1, 100, &cellC, &index, &caseC, &junctionC), 0);
    // One unit past the right extent is already off the board.
    EXPECT_EQ(THM_A_GetTemp(100 * kMm + 1, 100, &cellC, &index, &caseC, &junctionC), 0);
    EXPECT_EQ(cellC, -1);
    EXPECT_EQ(index, -1);

    // On U1: the cell, U1's index, case and junction temperatures.
    ASSERT_EQ(THM_A_GetTemp(1800000, 2000000, &cellC, &index, &caseC, &junctionC), 1);
    // The cell is found by column x / 254000 = 7 and row 2000000 / 254000 = 7, cut to whole cells.
    // Its fiftieths x 0.02 give degrees.
    EXPECT_EQ(cellC, cell(1800000 / 254000, 2000000 / 254000) * 0.02);
    EXPECT_EQ(index, u1_);
    EXPECT_EQ(caseC, slot(1).caseNewC);
    EXPECT_EQ(junctionC, slot(1).junctionC);
    EXPECT_GT(junctionC, caseC);

    // Bare board: index 0, the component temperatures untouched.
    caseC = junctionC = -1;
    // The far corner itself, exactly 100 mm by 80 mm, is still on the board.
    ASSERT_EQ(THM_A_GetTemp(100 * kMm, 80 * kMm, &cellC, &index, &caseC, &junctionC), 1);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(caseC, -1);
    EXPECT_EQ(junctionC, -1);

    // A cell outside the outline.
    boardMask(engine())[0] = 0;
    EXPECT_EQ(THM_A_GetTemp(0, 0, &cellC, &index, &caseC, &junctionC), 0);
}

TEST_F(QueryTest, TemperatureGetFollowsTheDisplayMode) {
    struct Case {
        std::int32_t mode;
        std::int32_t onComponent, onBareBoard;
    };
    Recording recording;
    // Each case is display mode, result on R1 and result on bare board. With no display chosen,
    // both give 0. Board and isotherm modes give 2, the cell temperature. Components mode gives 1
    // on a component and 0 elsewhere. Board-and-components mode gives 1 on a component and 2
    // elsewhere.
    for (const Case& c :
         {Case{0, 0, 0}, Case{1, 2, 2}, Case{2, 1, 0}, Case{3, 1, 2}, Case{4, 2, 2}}) {
        SCOPED_TRACE(c.mode);
        switch (c.mode) {
            case 1:
                THM_A_DisplayBoard();
                break;
            case 2:
                THM_A_DisplayComponents();
                break;
            case 3:
                THM_A_DisplayBoardComponents();
                break;
            case 4:
                THM_A_DisplayIsotherms();
                break;
            default:
                break;
        }
        std::int32_t index = -1;
        double t = -1, junction = -1;
        EXPECT_EQ(THM_A_TemperatureGet(6000000, 5000000, &index, &t, &junction), c.onComponent);
        if (c.onComponent == 1) {
            EXPECT_EQ(index, r1_);
            EXPECT_EQ(t, slot(3).caseNewC);
            EXPECT_EQ(junction, slot(3).junctionC);
        } else if (c.onComponent == 2) {
            EXPECT_EQ(index, -1);
            // The cell at column 6000000 / 254000 = 23 and row 5000000 / 254000 = 19, in degrees.
            // Index and junction are left as they were.
            EXPECT_EQ(t, cell(6000000 / 254000, 5000000 / 254000) * 0.02);
            EXPECT_EQ(junction, -1);
        }
        EXPECT_EQ(THM_A_TemperatureGet(9000000, 1000000, &index, &t, &junction), c.onBareBoard);
    }
}

// U2 lies under U1: a point query at U2's centre answers for U1, while the per-index result
// gives U2 its own temperatures.
TEST_F(QueryTest, ComponentResultsAreReadByIndexNotByPoint) {
    double cellC = 0, caseC = 0, junctionC = 0;
    std::int32_t found = 0;
    // The point is U2's centre, but U1's frame also holds it and U1 has the lower slot.
    ASSERT_EQ(THM_A_GetTemp(22 * kMm, 20 * kMm, &cellC, &found, &caseC, &junctionC), 1);
    EXPECT_EQ(found, u1_);

    const auto results = componentResults();
    ASSERT_EQ(results.size(), 3u);
    for (const ComponentResult& r : results) {
        SCOPED_TRACE(r.index);
        // Each result is matched to its slot through the engine's index-to-slot map, not by
        // position in the list.
        const ComponentSlot& slot = componentSlots(engine())[slotOfIndex(engine(), r.index)];
        EXPECT_EQ(r.caseC, slot.caseNewC);
        EXPECT_EQ(r.junctionC, slot.junctionC);
        const auto one = componentResult(r.index);
        ASSERT_TRUE(one.has_value());
        EXPECT_EQ(one->caseC, r.caseC);
        EXPECT_EQ(one->junctionC, r.junctionC);
    }
    EXPECT_EQ(results[0].index, u1_);
    EXPECT_EQ(results[0].deviceName, "LM358");
    EXPECT_TRUE(results[0].known);
    EXPECT_TRUE(results[0].changed);
    EXPECT_FALSE(results[1].known);
    // U2 has no device, so it is not known and its device name is empty.
    EXPECT_EQ(results[1].deviceName, "");
    EXPECT_FALSE(componentResult(31999).has_value());

    const auto range = boardRange();
    ASSERT_TRUE(range.has_value());
    // The range is the engine's board extremes in fiftieths divided by 50.
    EXPECT_EQ(range->minC, engine().boardMinFiftieths / 50.0);
    EXPECT_EQ(range->maxC, engine().boardMaxFiftieths / 50.0);
    EXPECT_LE(range->minC, range->maxC);
}

}  // namespace
}  // namespace qor::thm::test
