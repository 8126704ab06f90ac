// Qortherm: the thermal analyzer's front end as the host loads it. It publishes the class
// clsQortherm, whose main window is THMMAIN (thermal_window.h).
#include "qor/platform/export.h"
#include "qor/thermal/thermal_window.h"

extern "C" QOR_API qor::frontend::HostComponent* QorCreateObject(const char* className) {
    using namespace qor;
    return widgets::CreateFrontEnd(className, frontend::Analyzer::Thermal,
                                   thermal::ThermalWindowMaker());
}
