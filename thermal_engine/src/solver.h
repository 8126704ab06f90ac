// The thermal solver: component and raster temperatures of the loaded board.
#pragma once

#include <cstdint>

#include "thermal_engine.h"

namespace qor::thm {

// The factor of a package type code on the equivalent radius.
double packageRadiusFactor(std::int32_t packageType);

// The number of rings over which one source heats the raster with the current cooling.
std::int64_t reachRings(const ThermalEngine& s);

// THM_A_AnalyseBoard.
std::int32_t analyseBoard(ThermalEngine& s);

}  // namespace qor::thm
