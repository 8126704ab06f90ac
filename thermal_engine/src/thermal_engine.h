// The thermal engine: the shared board model, raster, drawing and libraries, with the thermal
// parameters, the solver's bookkeeping and the queries of temperatures on top.
#pragma once

#include <cstdint>

#include "qor/engine/engine.h"
#include "qorthm32.h"

namespace qor::thm {

// Forced air (the CoolingParameters record).
struct CoolingSettings {
    std::int32_t direction = 0;  // 0 none, 1 from the left, 2 right, 3 bottom, 4 top
    double airVelocityMPerS = 0;
    std::int32_t fanDistanceMm = 0;
};

class ThermalEngine : public engine::Engine {
  public:
    ThermalEngine() : Engine(engine::EngineVariant{}) {}

    double ambientC = 0;
    CoolingSettings cooling;
    // Passes of the last analysis, the final one included.
    std::int32_t analysisPasses = 0;
    // Cells the sources of the last analysis added to.
    std::int64_t rasterCellUpdates = 0;
    // Worker threads of the analysis; 0 = as many as the machine has cores.
    std::int32_t workerThreads = 0;
};

// The one engine behind the THM_ calls.
ThermalEngine& engine();

// THM_A_Qor_LoadDataBase: the shared load, then the thermal parameters of a new model.
std::int32_t loadThermalDataBase(ThermalEngine& s, const char* profileFile);

// Puts the ambient temperature, the cooling (the fan distance stays) and the colour limits to
// their values after a load.
void setDefaultThermalParameters(ThermalEngine& s);

void getCoolingParameters(const ThermalEngine& s, CoolingParameters& p);
void setCoolingParameters(ThermalEngine& s, const CoolingParameters& p);
void getTemperatureParameters(const ThermalEngine& s, TemperatureParameters& p);
void setTemperatureParameters(ThermalEngine& s, const TemperatureParameters& p);

// Temperatures at a point: the cell's and, over a component, its case and junction.
std::int32_t getTemp(ThermalEngine& s, std::int32_t x, std::int32_t y, double* cellC,
                     std::int32_t* index, double* caseC, double* junctionC);
std::int32_t temperatureGet(ThermalEngine& s, std::int32_t x, std::int32_t y, std::int32_t* index,
                            double* temperatureC, double* junctionC);

}  // namespace qor::thm
