// One design and one set of parameters, two paths: the thermal window's read-out over a component
// after "Thermo Analysis" and the batch command's components.csv give the same temperatures.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "thermal_frontend/tests/fixture.h"  // the thermal window over the demo design

namespace qor::thermal::testing {
namespace {

class ThermalPathsTest : public ThermalTest {};

// The case and junction temperatures of a CSV row ("component,device,power_w,case_c,junction_c").
std::pair<std::string, std::string> CsvTemperatures(const fs::path& csv, const std::string& name) {
    std::ifstream in(csv);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(name + ",", 0) != 0) continue;
        std::vector<std::string> fields;
        std::stringstream s(line);
        for (std::string f; std::getline(s, f, ',');) fields.push_back(f);
        if (fields.size() == 5) return {fields[3], fields[4]};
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
        EXPECT_EQ(window().readout(), "Comp. " + std::string(name) + ": " + caseC + unit +
                                          " Junction: " + junctionC + unit);
    }
}

}  // namespace
}  // namespace qor::thermal::testing
