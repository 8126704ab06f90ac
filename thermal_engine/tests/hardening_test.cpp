// Inputs that are not finite or lie outside their ranges, given through the C calls: the analysis
// never gives a NaN or a temperature below the ambient one, and a zero-power component adds
// nothing; such inputs are taken as the nearest in-range value.
#include <cmath>
#include <functional>
#include <limits>

#include "fixture.h"

namespace qor::thm::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Three parts on a 60 × 40 mm board.
design::Design threeParts() {
    // Three components of one package: U1 and U2 lie 15 mm apart on one line, and U3 sits 5 mm
    // higher.
    DesignBuilder b("Hardening");
    b.setOutline(rectangleMm(60, 40));
    const std::int32_t pkg = addPackage(b, "PKG", 300000, 200000);
    b.addComponent("U1", pkg, 0, {15 * kMm, 20 * kMm});
    b.addComponent("U2", pkg, 0, {30 * kMm, 20 * kMm});
    b.addComponent("U3", pkg, 0, {45 * kMm, 25 * kMm});
    return b.take();
}

// Every component's parameters, in iteration order.
void forEachComponent(const std::function<void(std::size_t, ComponentParameters&)>& change) {
    // `known` and `changed` are only passed through to the iteration calls; they are not read
    // here.
    std::int32_t known = 0, changed = 0;
    std::size_t i = 0;
    // Iteration stops when the returned index is 0. `i` counts positions from 0 in the same order,
    // so callbacks such as `powered` can index by it.
    for (std::int32_t index = THM_A_LLComponentFirst(&known, &changed); index;
         index = THM_A_LLComponentNext(&known, &changed), ++i) {
        // Each component is read, changed and written back, so the fields the callback leaves
        // alone keep their stored values.
        ComponentParameters p{};
        THM_A_ComponentGet(index, &p);
        change(i, p);
        THM_A_ComponentSet(index, &p);
    }
}

// 1 W, 2 W and 0 W at full duty, 20 and 60 °C/W.
void powered(std::size_t i, ComponentParameters& p) {
    // `i` must be below 3; `threeParts` gives exactly three components.
    const double watts[] = {1, 2, 0};
    p.minPowerW = 0;
    p.maxPowerW = watts[i];
    p.dutyCyclePercent = 100;
    p.junctionCaseCPerW = 20;
    p.caseAirCPerW = 60;
}

void setAmbient(double c) {
    // Every setter here reads the current record first, so only the one field it names changes.
    TemperatureParameters t{};
    THM_A_GetTemperatureParameters(&t);
    t.ambientC = c;
    THM_A_SetTemperatureParameters(&t);
}

void setEmissivity(double e) {
    BoardParameters b{};
    THM_A_GetBoardParameters(&b);
    b.emissivity = e;
    THM_A_SetBoardParameters(&b);
}

void setCooling(std::int32_t direction, double velocity) {
    CoolingParameters c{};
    THM_A_GetCoolingParameters(&c);
    c.direction = direction;
    c.airVelocityMPerS = velocity;
    THM_A_SetCoolingParameters(&c);
}

// What an analysis leaves: every raster cell, and each component's case and junction.
struct Outcome {
    std::vector<std::int32_t> cells;
    std::vector<double> cases, junctions;
    // The defaulted comparison requires every cell and every temperature to be exactly equal, and
    // a NaN anywhere makes two outcomes unequal.
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

class HardeningTest : public BoardTest {
  protected:
    // Each run loads `threeParts` again, applies the inputs, then sets the shape and analyses. The
    // inputs therefore reach the analysis only through the records they changed. `EXPECT` rather
    // than `ASSERT` lets a failed step still collect whatever the engine holds.
    Outcome run(const std::function<void()>& inputs) {
        Outcome o;
        EXPECT_EQ(load(threeParts()), 1);
        inputs();
        EXPECT_EQ(THM_A_BoardShapeSet(), 1);
        EXPECT_EQ(THM_A_AnalyseBoard(), 1);
        const ThermalEngine& s = engine();
        const std::int32_t* grid = rasterValues(engine());
        // Columns are widened to `ptrdiff_t` before the multiplication, so a large grid does not
        // overflow `int`.
        o.cells.assign(grid, grid + static_cast<std::ptrdiff_t>(s.raster.columns) * s.raster.rows);
        // Component slots are numbered from 1 up to `componentCount`.
        for (std::int32_t i = 1; i <= s.board.componentCount; ++i) {
            o.cases.push_back(slot(i).caseNewC);
            o.junctions.push_back(slot(i).junctionC);
        }
        return o;
    }

    // No NaN, nothing below the ambient temperature (in fiftieths on the raster), junction not
    // below case.
    static void expectSound(const Outcome& o, double ambientC) {
        // The ambient temperature is rounded to the nearest fiftieth, halves upward. For example,
        // 25 °C becomes 1250 and −640 °C becomes −32000.
        const std::int32_t ambient = static_cast<std::int32_t>(std::floor(ambientC * 50 + 0.5));
        for (std::size_t i = 0; i < o.cells.size(); ++i)
            ASSERT_GE(o.cells[i], ambient) << "cell " << i;
        for (std::size_t i = 0; i < o.cases.size(); ++i) {
            ASSERT_TRUE(std::isfinite(o.cases[i])) << "component " << i;
            ASSERT_TRUE(std::isfinite(o.junctions[i])) << "component " << i;
            EXPECT_GE(o.cases[i], ambientC) << "component " << i;
            EXPECT_GE(o.junctions[i], o.cases[i]) << "component " << i;
        }
        const ThermalEngine& s = engine();
        // The stored board and overall minimums must also respect ambient, not only the cells read
        // back.
        EXPECT_GE(s.results.boardMin, ambient);
        EXPECT_GE(s.results.overallMin, ambient);
    }
};

TEST_F(HardeningTest, ZeroPowerWithoutEmissivityLeavesEverythingAtAmbient) {
    const Outcome o = run([] {
        setEmissivity(0);
        forEachComponent([](std::size_t, ComponentParameters& p) {
            p.minPowerW = 0;
            p.maxPowerW = 0;
        });
    });
    // 1250 is 25 °C in fiftieths, the ambient this test expects when nothing sets one. With no
    // power and no radiation every cell must sit exactly there.
    for (std::size_t i = 0; i < o.cells.size(); ++i) ASSERT_EQ(o.cells[i], 1250) << "cell " << i;
    for (std::size_t i = 0; i < o.cases.size(); ++i) {
        EXPECT_EQ(o.cases[i], 25);
        EXPECT_EQ(o.junctions[i], 25);
    }
}

TEST_F(HardeningTest, InputsOutOfRangeGiveSoundTemperatures) {
    struct Case {
        const char* what;
        std::function<void()> inputs;
        // This ambient is what `expectSound` compares against; only the far-below case overrides
        // it.
        double ambientC = 25;
    };
    const Case cases[] = {
        {"emissivity 0, one small source",
         [] {
             setEmissivity(0);
             forEachComponent([](std::size_t i, ComponentParameters& p) {
                 powered(i, p);
                 // Only the first component dissipates anything, and only 1 mW, which tests a tiny
                 // source with no radiation path.
                 p.maxPowerW = i == 0 ? 0.001 : 0;
             });
         }},
        {"emissivity 0 with forced air from the top on a vertical board",
         [] {
             setEmissivity(0);
             setCooling(4, 2);
             forEachComponent(powered);
         }},
        {"heatsink and interface of 0 C/W",
         [] {
             forEachComponent([](std::size_t i, ComponentParameters& p) {
                 powered(i, p);
                 p.heatsinkOn = p.interfaceOn = 1;
                 // Both added resistances are zero, so the case-to-air path can shrink to nothing.
                 p.heatsinkCPerW = p.interfaceCPerW = 0;
             });
         }},
        {"heatsink of 0 C/W",
         [] {
             forEachComponent([](std::size_t i, ComponentParameters& p) {
                 powered(i, p);
                 p.heatsinkOn = 1;
                 p.heatsinkCPerW = 0;
             });
         }},
        {"negative and NaN resistances",
         [] {
             forEachComponent([](std::size_t i, ComponentParameters& p) {
                 powered(i, p);
                 p.junctionCaseCPerW = -20;
                 // The second component gets a NaN case-to-air resistance; the others get −60.
                 p.caseAirCPerW = i == 1 ? kNaN : -60;
                 p.heatsinkOn = 1;
                 p.heatsinkCPerW = -kInf;
             });
         }},
        {"negative, NaN and infinite power",
         [] {
             forEachComponent([](std::size_t i, ComponentParameters& p) {
                 powered(i, p);
                 // Each component mixes a bad minimum with a bad maximum: −5 or NaN, and −1 or
                 // infinity.
                 p.minPowerW = i == 0 ? -5 : kNaN;
                 p.maxPowerW = i == 2 ? kInf : -1;
             });
         }},
        {"NaN fan speed, NaN emissivity",
         [] {
             setEmissivity(kNaN);
             forEachComponent([](std::size_t i, ComponentParameters& p) {
                 powered(i, p);
                 p.fanOn = 1;
                 p.fanSpeed = kNaN;
             });
         }},
        {"NaN air velocity from the left",
         [] {
             setCooling(1, kNaN);
             forEachComponent(powered);
         }},
        {"infinite air velocity from the right",
         [] {
             setCooling(2, kInf);
             forEachComponent(powered);
         }},
        {"ambient far below the scale",
         [] {
             setAmbient(-1e9);
             forEachComponent(powered);
         },
         -640},
        {"NaN board properties",
         [] {
             // Every member except the fifth is NaN.
             const BoardParameters b{kNaN, kNaN, kNaN, kNaN, 1, kNaN};
             THM_A_SetBoardParameters(&b);
             forEachComponent(powered);
         }},
    };
    for (const Case& c : cases) {
        // Each case runs on a fresh load through `run`, so earlier cases leave no inputs behind.
        SCOPED_TRACE(c.what);
        expectSound(run(c.inputs), c.ambientC);
    }
}

// An input outside its range counts as the nearest value inside it, a NaN as 0.
TEST_F(HardeningTest, InputsOutOfRangeActAsTheNearestValidOne) {
    struct Case {
        const char* what;
        std::function<void()> given, meant;
    };
    const Case cases[] = {
        {"NaN air velocity with a direction is still air",
         [] {
             // A NaN velocity must give the same field as 0 m/s from the same direction.
             setCooling(1, kNaN);
             forEachComponent(powered);
         },
         [] {
             setCooling(1, 0);
             forEachComponent(powered);
         }},
        {"negative air velocity",
         [] {
             // A negative velocity acts as zero.
             setCooling(3, -4);
             forEachComponent(powered);
         },
         [] {
             setCooling(3, 0);
             forEachComponent(powered);
         }},
        {"emissivity above 1",
         [] {
             // An emissivity of 7 acts as 1.
             setEmissivity(7);
             forEachComponent(powered);
         },
         [] {
             setEmissivity(1);
             forEachComponent(powered);
         }},
        {"duty cycle above 100 %",
         [] {
             forEachComponent([](std::size_t i, ComponentParameters& p) {
                 powered(i, p);
                 // A duty cycle of 250 % acts as the 100 % that `powered` already sets.
                 p.dutyCyclePercent = 250;
             });
         },
         [] { forEachComponent(powered); }},
        {"negative power is no power",
         [] {
             forEachComponent([](std::size_t i, ComponentParameters& p) {
                 powered(i, p);
                 // Only the second component's power changes, so any difference comes from that
                 // one clamp.
                 if (i == 1) p.maxPowerW = -2;
             });
         },
         [] {
             forEachComponent([](std::size_t i, ComponentParameters& p) {
                 powered(i, p);
                 if (i == 1) p.maxPowerW = 0;
             });
         }},
        {"NaN ambient is 0 C",
         [] {
             // A NaN ambient acts as 0 °C.
             setAmbient(kNaN);
             forEachComponent(powered);
         },
         [] {
             setAmbient(0);
             forEachComponent(powered);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both outcomes come from fresh loads in sequence, and `==` demands bit-equal cells and
        // temperatures.
        const Outcome given = run(c.given);
        const Outcome meant = run(c.meant);
        EXPECT_TRUE(given == meant);
    }
}

// The stored records keep what was given: only the analysis takes the nearest valid value.
TEST_F(HardeningTest, RecordsKeepWhatWasGiven) {
    // Reading the records back shows the raw −3 and 7 are stored unchanged; clamping happens only
    // at analysis time.
    ASSERT_EQ(load(threeParts()), 1);
    setCooling(1, -3);
    CoolingParameters c{};
    THM_A_GetCoolingParameters(&c);
    EXPECT_EQ(val(c.airVelocityMPerS), -3);
    setEmissivity(7);
    BoardParameters b{};
    THM_A_GetBoardParameters(&b);
    EXPECT_EQ(val(b.emissivity), 7);
}

}  // namespace
}  // namespace qor::thm::test
