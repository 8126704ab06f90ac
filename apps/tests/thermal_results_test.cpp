// The thermal command's per-component numbers are the engine's own: every component's case and
// junction temperature in components.csv equals what the solver computed for that component,
// also for parts on the bottom side, turned by 45 or 135 degrees or lying under others.
#include <QJsonArray>
#include <cmath>
#include <map>
#include <utility>

#include "fixture.h"
#include "qor/kernel/kernel.h"
#include "qor/thermal/component_results.h"
#include "qorthm32.h"

namespace qor::cli::test {
namespace {

struct Case {
    const char* board;
    std::vector<std::pair<std::string, double>> powerW;
};

struct Temperatures {
    double caseC = 0, junctionC = 0, powerW = 0;
};

// The engine run in this process with the settings the command uses by default.
std::map<std::string, Temperatures> engineResults(const std::string& design, const Case& c,
                                                  double stepMm) {
    std::map<std::string, Temperatures> results;
    if (!DB_OpenDesign(design.c_str())) {
        ADD_FAILURE() << "cannot open " << design;
        return results;
    }
    EXPECT_EQ(THM_A_Qor_LoadDataBase(kProfile.c_str()), 1);
    THM_A_LoadParameters();
    TemperatureParameters t{};
    THM_A_GetTemperatureParameters(&t);
    t.stepUnits = static_cast<int32_t>(std::lround(stepMm * 100000));
    t.ambientC = 25;
    t.scaleMode = 0;
    THM_A_SetTemperatureParameters(&t);
    for (const auto& [ref, watts] : c.powerW) {
        const int32_t index = OM_FindName(DB_LayCompMap(), ref.c_str());
        EXPECT_NE(index, 0) << ref;
        ComponentParameters p{};
        THM_A_ComponentGet(index, &p);
        p.minPowerW = p.maxPowerW = watts;
        THM_A_ComponentSet(index, &p);
    }
    EXPECT_EQ(THM_A_BoardShapeSet(), 1);
    EXPECT_EQ(THM_A_AnalyseBoard(), 1);
    for (const thm::ComponentResult& r : thm::componentResults()) {
        KComponentRecord component{};
        EXPECT_EQ(L_ReadComponent(r.index, &component), 1);
        const ComponentParameters& p = r.parameters;
        results[component.name ? component.name : ""] = {
            r.caseC, r.junctionC,
            p.minPowerW + (p.maxPowerW - p.minPowerW) * p.dutyCyclePercent * 0.01};
    }
    THM_A_DeleteDataBase();
    DB_CloseDesign();
    return results;
}

TEST(ThermalResults, EveryComponentIsTheEnginesOwnResult) {
    const Case cases[] = {
        // U1, U2 and R7 lie on the bottom side turned by 135 degrees; D1 is a small diode on top.
        {"StickHub.kicad_pcb", {{"U1", 0.5}, {"U2", 0.5}, {"D1", 0.2}, {"R7", 0.1}, {"C36", 0.05}}},
        // Bottom-side capacitors beside the top-side parts.
        {"video.kicad_pcb", {{"C2", 0.3}, {"C7", 0.2}, {"C4", 0.1}}},
    };
    constexpr double kStepMm = 0.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.board);
        const std::string board = demoBoard(c.board);
        if (board.empty()) GTEST_SKIP() << "KiCad demo boards not installed";
        Scratch scratch;
        const std::string design = scratch / "board.qdb";
        ASSERT_EQ(qor32({"import", board, "-o", design, "-q"}).status, 0);
        std::vector<std::string> args{"thermal",       design,      "--out",
                                      scratch / "out", "--profile", kProfile,
                                      "--step",        "0.5",       "-q"};
        for (const auto& [ref, watts] : c.powerW) {
            args.push_back("--power");
            args.push_back(ref + "=" + std::to_string(watts));
        }
        const RunResult run = qor32(args);
        ASSERT_EQ(run.status, 0) << run.err;

        const auto expected = engineResults(design, c, kStepMm);
        const auto rows = readCsv(scratch.path() / "out" / "components.csv");
        ASSERT_FALSE(rows.empty());
        const std::vector<std::string>& header = rows.front();
        const auto column = [&](const std::string& name) {
            const auto it = std::find(header.begin(), header.end(), name);
            EXPECT_NE(it, header.end()) << name;
            return static_cast<size_t>(it - header.begin());
        };
        const size_t nameAt = column("component"), caseAt = column("case_c"),
                     junctionAt = column("junction_c");
        ASSERT_EQ(rows.size() - 1, expected.size());
        for (size_t i = 1; i < rows.size(); ++i) {
            const std::string& name = rows[i][nameAt];
            SCOPED_TRACE(name);
            const auto it = expected.find(name);
            ASSERT_NE(it, expected.end());
            EXPECT_NEAR(std::stod(rows[i][caseAt]), it->second.caseC, 0.051);
            EXPECT_NEAR(std::stod(rows[i][junctionAt]), it->second.junctionC, 0.0051);
        }
        // A powered part is warmer at its junction than at its case by its power times its
        // junction-to-case resistance; a board cell read in its place would show no difference.
        for (const auto& [ref, watts] : c.powerW) {
            SCOPED_TRACE(ref);
            const Temperatures& e = expected.at(ref);
            EXPECT_GT(e.junctionC, e.caseC);
        }

        const QJsonObject report = readJson(scratch.path() / "out" / "report.json");
        for (const QJsonValue& v : report["components"].toArray()) {
            const QJsonObject o = v.toObject();
            const std::string name = o["name"].toString().toStdString();
            SCOPED_TRACE(name);
            ASSERT_TRUE(expected.count(name));
            EXPECT_DOUBLE_EQ(o["case_c"].toDouble(), expected.at(name).caseC);
            EXPECT_DOUBLE_EQ(o["junction_c"].toDouble(), expected.at(name).junctionC);
        }
    }
}

}  // namespace
}  // namespace qor::cli::test
