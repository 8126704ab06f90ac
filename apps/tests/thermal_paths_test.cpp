// One design and one set of parameters, two paths: the thermal window's read-out over a component
// after "Thermo Analysis" and the batch command's components.csv give the same temperatures.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "qor/platform/number_text.h"
#include "thermal_frontend/tests/fixture.h"  // the thermal window over the demo design

namespace qor::thermal::testing {
namespace {

class ThermalPathsTest : public ThermalTest {};

// The case and junction temperatures of a component's row, by the columns the header names.
std::pair<std::string, std::string> CsvTemperatures(const fs::path& csv, const std::string& name) {
    std::ifstream in(csv);
    const auto split = [](const std::string& line) {
        std::vector<std::string> fields;
        std::stringstream s(line);
        for (std::string f; std::getline(s, f, ',');) fields.push_back(f);
        return fields;
    };
    std::string line;
    if (!std::getline(in, line)) return {};
    const std::vector<std::string> header = split(line);
    const auto column = [&](const std::string& key) {
        return static_cast<size_t>(std::find(header.begin(), header.end(), key) - header.begin());
    };
    const size_t caseColumn = column("case_c"), junctionColumn = column("junction_c");
    while (std::getline(in, line)) {
        if (line.rfind(name + ",", 0) != 0) continue;
        const std::vector<std::string> fields = split(line);
        if (caseColumn < fields.size() && junctionColumn < fields.size())
            return {fields[caseColumn], fields[junctionColumn]};
    }
    return {};
}

TEST_F(ThermalPathsTest, WindowReadoutEqualsTheBatchComponentTable) {
    OpenAndLoad();
    ASSERT_TRUE(window().RunAnalysis(false));
    ASSERT_TRUE(window().RunMenuItem("M_DBoardComponents"));
    const std::string unit = std::string(frontend::kDegreeSign) + "C";

    const fs::path out = dir_ / "batch";
    // The window's parameters: the defaults of a design without stored ones, a 2.54 mm raster.
    const std::string command = std::string("\"") + QOR_CLI + "\" thermal \"" + designPath_ +
                                "\" --out \"" + out.string() + "\" --profile \"" +
                                (dir_ / "qor32.ini").string() + "\" --step 2.54 -q";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    for (const char* name : {"U1", "U3", "R1"}) {
        SCOPED_TRACE(name);
        MoveTo(ComponentPoint(name));
        const auto [caseC, junctionC] = CsvTemperatures(out / "components.csv", name);
        ASSERT_FALSE(caseC.empty());
        // The table gives whole-degree case temperatures with one decimal, the read-out with two.
        const std::string caseText = numbers::fixed(*numbers::parseNumber(caseC), 2);
        EXPECT_EQ(window().readout(), "Comp. " + std::string(name) + ": " + caseText + unit +
                                          " Junction: " + junctionC + unit);
    }
}

}  // namespace
}  // namespace qor::thermal::testing
