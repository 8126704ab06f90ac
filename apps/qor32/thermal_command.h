// qor32 thermal: the thermal analysis of a design, written as pictures, CSV and JSON.
#pragma once

#include <string>
#include <vector>

namespace qor::cli {

int runThermal(const std::vector<std::string>& args);

}  // namespace qor::cli
