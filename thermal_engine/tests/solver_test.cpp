// The thermal solver: edge cases of the model and a golden result that pins the numbers.
#include "solver.h"

#include <cmath>

#include "fixture.h"
#include "qor/engine/conversions.h"

namespace qor::thm::test {
namespace {

// One heat source for partsBoard and loadParts: its centre in whole millimetres, its body half
// sizes in database units, its power in watts and the package code loadParts writes into its
// parameters.
struct HeatSource {
    std::int32_t xMm, yMm;
    std::int32_t halfW, halfH;  // body half sizes, database units
    double powerW;
    std::int32_t packageType = THM_PKG_SOP;
};

// Builds a rectangular board with one package per part, so each part keeps its own body size. Part
// i becomes component "U<i+1>" with no device (0), which is why slot numbers in the tests start at
// 1 and follow the order of the list.
design::Design partsBoard(std::int32_t widthMm, std::int32_t heightMm,
                          const std::vector<HeatSource>& parts) {
    DesignBuilder b("Parts");
    b.setOutline(rectangleMm(widthMm, heightMm));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const HeatSource& p = parts[i];
        const std::int32_t pkg = addPackage(b, "P" + std::to_string(i), p.halfW, p.halfH);
        b.addComponent("U" + std::to_string(i + 1), pkg, 0, {p.xMm * kMm, p.yMm * kMm});
    }
    return b.take();
}

// Each test loads its own board through loadParts, then analyses it and reads the slots and the
// raster through the fixture.
class SolverTest : public BoardTest {
  protected:
    // Loads the parts board and gives every part its power at full duty.
    void loadParts(std::int32_t widthMm, std::int32_t heightMm,
                   const std::vector<HeatSource>& parts) {
        // The board must load before any component can be walked.
        ASSERT_EQ(load(partsBoard(widthMm, heightMm, parts)), 1);
        std::int32_t known = 0, changed = 0;
        std::size_t i = 0;
        // The walk runs in slot order, as ComponentsAreWalkedInSlotOrderWithTheirFlags checks, so
        // the i-th component visited is the i-th entry of parts. An index of 0 ends the walk.
        for (std::int32_t index = THM_A_LLComponentFirst(&known, &changed); index;
             index = THM_A_LLComponentNext(&known, &changed), ++i) {
            // Fields not set below keep the values the loaded component already has.
            ComponentParameters p{};
            THM_A_ComponentGet(index, &p);
            p.packageType = parts[i].packageType;
            p.minPowerW = 0;
            p.maxPowerW = parts[i].powerW;
            // These two resistances fix the expected numbers elsewhere: a junction sits power x 20
            // above its case, and on a board that does not conduct, a case sits power x 60 above
            // ambient.
            p.junctionCaseCPerW = 20;
            p.caseAirCPerW = 60;
            p.dutyCyclePercent = 100;
            THM_A_ComponentSet(index, &p);
        }
        // The board shape is set only after every component has its parameters, and it must
        // succeed before an analysis.
        ASSERT_EQ(THM_A_BoardShapeSet(), 1);
    }
    // Reads the whole record and writes it back so that only the ambient temperature changes.
    static void setAmbient(double c) {
        TemperatureParameters t{};
        THM_A_GetTemperatureParameters(&t);
        t.ambientC = c;
        THM_A_SetTemperatureParameters(&t);
    }
    // Columns are widened to 64 bits before the multiply, so a large raster cannot overflow a
    // 32-bit product.
    static std::int64_t cells() {
        return static_cast<std::int64_t>(engine().raster.columns) * engine().raster.rows;
    }
};

TEST_F(SolverTest, ABoardWithoutComponentsIsAtAmbient) {
    loadParts(100, 80, {});
    ASSERT_EQ(THM_A_AnalyseBoard(), 1);
    const ThermalEngine& s = engine();
    EXPECT_EQ(s.analysisPasses, 2) << "an empty converging pass, then the final one";
    // The raster holds fiftieths of a degree: 1250 / 50 = 25 °C, the default ambient, in every
    // cell.
    for (std::int64_t i = 0; i < cells(); ++i) ASSERT_EQ(rasterValues(engine())[i], 1250);
    EXPECT_EQ(s.results.boardMin, 1250);
    EXPECT_EQ(s.results.boardMax, 1250);
    EXPECT_EQ(s.results.overallMin, 1250);
    EXPECT_EQ(s.results.overallMax, 1250);
    // With no component, the minimum and maximum keep their start values at the two ends of the
    // scale, so the minimum stays above the maximum.
    EXPECT_EQ(s.results.componentMin, 32000);
    EXPECT_EQ(s.results.componentMax, -32000);
}

TEST_F(SolverTest, AComponentWithoutPowerStaysAtAmbient) {
    loadParts(100, 80, {{50, 40, 250000, 200000, 0}});
    setAmbient(31.5);
    ASSERT_EQ(THM_A_AnalyseBoard(), 1);
    EXPECT_EQ(slot(1).caseNewC, 31.5);
    EXPECT_EQ(slot(1).junctionC, 31.5);
    // 31.5 °C x 50 = 1575 fiftieths, in every cell and for the one component.
    for (std::int64_t i = 0; i < cells(); ++i) ASSERT_EQ(rasterValues(engine())[i], 1575);
    EXPECT_EQ(engine().results.componentMin, 1575);
    EXPECT_EQ(engine().results.componentMax, 1575);
}

TEST_F(SolverTest, ComponentsRiseInWholeDegreesAndTheRasterInFiftieths) {
    loadParts(100, 80, {{30, 40, 500000, 400000, 2}, {45, 40, 250000, 200000, 0.5}});
    setAmbient(25.3);
    ASSERT_EQ(THM_A_AnalyseBoard(), 1);
    for (std::int32_t i = 1; i <= 2; ++i) {
        const double rise = slot(i).caseNewC - 25.3;
        EXPECT_GT(rise, 0.5);
        // Case rises are whole degrees even though the ambient of 25.3 °C is not.
        EXPECT_NEAR(rise, std::round(rise), 1e-9) << i;
        // The junction adds power x junction-to-case resistance.
        EXPECT_DOUBLE_EQ(slot(i).junctionC, slot(i).caseNewC + (i == 1 ? 2 : 0.5) * 20);
    }
    EXPECT_GT(slot(1).caseNewC, slot(2).caseNewC);
    bool fractional = false;
    for (std::int64_t i = 0; i < cells(); ++i)
        fractional |= (rasterValues(engine())[i] - 1265) % 50 != 0;
    EXPECT_TRUE(fractional);
    // U1 has the most power (2 W against 0.5 W), so its junction gives the component maximum.
    EXPECT_EQ(engine().results.componentMax, toFiftieths(slot(1).junctionC));
    EXPECT_GT(engine().results.boardMax, 1265);
}

TEST_F(SolverTest, TheIterationEndsWhenNoComponentMovesByADegreeOrAfter11Passes) {
    loadParts(100, 80, {{30, 40, 500000, 400000, 2}, {60, 40, 250000, 200000, 1}});
    ASSERT_EQ(THM_A_AnalyseBoard(), 1);
    EXPECT_GE(engine().analysisPasses, 3);
    EXPECT_LT(engine().analysisPasses, 12);
    // Convergence means the last pass moved the case by less than one degree.
    EXPECT_LT(std::fabs(slot(1).caseNewC - slot(1).caseOldC), 1);

    // A hot part on a black board: radiation swings its cooling from pass to pass and the case
    // temperature keeps alternating by a degree. 11 converging passes and the final one.
    loadParts(100, 80, {{50, 40, 250000, 200000, 15.25}});
    // The fields in order are insulator conductivity 0.16, copper thickness 0.04 mm, emissivity 1,
    // copper fraction 30 %, orientation 1 and board thickness 1.5 mm.
    const BoardParameters black{0.16, 0.04, 1, 30, 1, 1.5};
    THM_A_SetBoardParameters(&black);
    ASSERT_EQ(THM_A_AnalyseBoard(), 1);
    EXPECT_EQ(engine().analysisPasses, 12);
    EXPECT_EQ(std::fabs(slot(1).caseNewC - slot(1).caseOldC), 1);

    // Rises beyond the scale are clamped.
    loadParts(100, 80, {{50, 40, 250000, 200000, 1e6}});
    ASSERT_EQ(THM_A_AnalyseBoard(), 1);
    // A rise of a million watts is cut to 32000 fiftieths, the top of the scale.
    EXPECT_EQ(engine().results.boardMax, 32000);
}

TEST_F(SolverTest, ReachDependsOnTheForcedAir) {
    loadParts(100, 80, {});
    struct Case {
        std::int32_t direction;
        double velocity;
        std::int64_t reach;
    };
    // Each case is direction, air velocity and expected reach in rings. Still air, direction 0,
    // direction 2 at 0.5 m/s and direction 7 all keep the reach of 105. Direction 1 at 16 m/s
    // gives 52, and direction 4 at 81 m/s gives 35.
    for (const Case& c : {Case{0, 0, 105}, Case{0, 16, 105}, Case{1, 16, 52}, Case{4, 81, 35},
                          Case{2, 0.5, 105}, Case{7, 16, 105}}) {
        SCOPED_TRACE(std::to_string(c.direction) + " " + std::to_string(c.velocity));
        const CoolingParameters cooling{c.direction, c.velocity, 0};
        THM_A_SetCoolingParameters(&cooling);
        // The reach is read right after the cooling parameters are set, with no new analysis in
        // between.
        EXPECT_EQ(reachRings(engine()), c.reach);
    }
}

TEST_F(SolverTest, TheEquivalentRadiusHasAMinimum) {
    struct Case {
        std::int32_t halfW, halfH, packageType;
        std::int32_t radiusUnits;
    };
    // Frame 0.1 + 0.1 mm: 6369 units, raised to 25400; 1 + 0.8 mm: 57324; times 2 for code 53;
    // times 0.8 for code 45.
    for (const Case& c :
         {Case{5000, 5000, THM_PKG_SOP, 25400}, Case{50000, 40000, 1, 57324},
          Case{50000, 40000, THM_PKG_SSM, 114648}, Case{50000, 40000, THM_PKG_PFP, 45859}}) {
        SCOPED_TRACE(c.packageType);
        // Each case reloads a 40 mm board with a single 0.1 W part, so slot 1 is always the part
        // under test. For code 45, 57324 x 0.8 = 45859.2 is stored as 45859.
        loadParts(40, 40, {{20, 20, c.halfW, c.halfH, 0.1, c.packageType}});
        ASSERT_EQ(THM_A_AnalyseBoard(), 1);
        EXPECT_EQ(slot(1).radiusUnits, c.radiusUnits);
    }
}

TEST_F(SolverTest, ABoardThatDoesNotConductKeepsTheHeatAtTheSource) {
    const std::vector<HeatSource> parts{{30, 40, 500000, 400000, 1}, {70, 40, 500000, 400000, 0.5}};
    // The fields in order are conductivity 2e-4, no copper, emissivity 0.3, no copper fraction,
    // orientation 1 and thickness 1.5 mm.
    const BoardParameters insulating{2e-4, 0, 0.3, 0, 1, 1.5};  // kt = 3e-7 W/K
    // Sets the board parameters again before each analysis, then returns the case temperatures of
    // slots 1 and 2.
    auto run = [&] {
        THM_A_SetBoardParameters(&insulating);
        EXPECT_EQ(THM_A_AnalyseBoard(), 1);
        return std::vector<double>{slot(1).caseNewC, slot(2).caseNewC};
    };
    loadParts(100, 80, parts);
    const std::vector<double> fresh = run();
    // Each source rises by its own power x case-to-air resistance (60 °C/W), in whole degrees.
    EXPECT_EQ(fresh, (std::vector<double>{25 + 60, 25 + 30}));
    // The result does not depend on what an earlier analysis left behind.
    loadParts(100, 80, parts);
    // This time an analysis with the loaded board parameters runs first, so the run after it
    // starts from that analysis's leftover state rather than a fresh load.
    ASSERT_EQ(THM_A_AnalyseBoard(), 1);
    EXPECT_EQ(run(), fresh);
}

// FNV-1a over the raster values. Each value is cast to 32 bits unsigned, so a negative cell adds
// its two's-complement bits without sign extension.
std::uint64_t checksum(const std::int32_t* cells, std::int64_t count) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::int64_t i = 0; i < count; ++i) {
        h ^= static_cast<std::uint32_t>(cells[i]);
        h *= 1099511628211ull;
    }
    return h;
}

// The result of one small board, pinned: an optimization that changes any number fails here.
TEST_F(SolverTest, GoldenBoard) {
    const std::vector<HeatSource> parts{{15, 20, 500000, 400000, 1.5, THM_PKG_SOP},
                                        {40, 25, 250000, 200000, 0.5, THM_PKG_DIPP},
                                        {50, 10, 100000, 60000, 0.1, THM_PKG_LFP}};
    std::vector<std::uint64_t> sums;
    for (std::int32_t workers : {1, 3}) {
        SCOPED_TRACE(workers);
        // The worker count is set before the board is loaded and analysed, so the whole run uses
        // it.
        engine().workerThreads = workers;
        loadParts(60, 40, parts);
        // Direction 1, 2.5 m/s, fan at 30 mm.
        const CoolingParameters cooling{1, 2.5, 30};
        THM_A_SetCoolingParameters(&cooling);
        ASSERT_EQ(THM_A_AnalyseBoard(), 1);
        EXPECT_EQ(engine().analysisPasses, 3);
        EXPECT_EQ(std::vector<double>({slot(1).caseNewC, slot(2).caseNewC, slot(3).caseNewC}),
                  std::vector<double>({62, 45, 31}));
        // Each junction is its case plus power x 20: 62 + 1.5 x 20 = 92, 45 + 0.5 x 20 = 55, 31 +
        // 0.1 x 20 = 33.
        EXPECT_EQ(std::vector<double>({slot(1).junctionC, slot(2).junctionC, slot(3).junctionC}),
                  std::vector<double>({92, 55, 33}));
        EXPECT_EQ(engine().results.boardMin, 1250);
        // 2944 fiftieths is 58.88 °C. The board minimum stays at the 25 °C ambient.
        EXPECT_EQ(engine().results.boardMax, 2944);
        EXPECT_EQ(cell(6, 8), 2374);
        sums.push_back(checksum(rasterValues(engine()), cells()));
        // The checksum pins every raster cell at once, for both worker counts.
        EXPECT_EQ(sums.back(), 9829752464592646132ull);
    }
    EXPECT_EQ(sums[0], sums[1]) << "the result does not depend on the number of workers";
}

}  // namespace
}  // namespace qor::thm::test
