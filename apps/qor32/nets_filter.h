// Which nets carry a supply or ground rather than a signal, by their names.
#pragma once

#include <string>

namespace qor::cli {

// True for names such as GND, AGND, GNDA, PGND, VSS, VCC, VDD, VDDIO, VEE, VBUS, VIN, VBAT,
// V+, +5V, -12V, 3V3, +3.3V, also under a hierarchical path ("/power/+5V"); case is ignored.
bool isGroundOrSupplyNet(const std::string& name);

}  // namespace qor::cli
