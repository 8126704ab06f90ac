/*
 * Loads the board model through the shared engine, and sets the thermal settings to their defaults
 * only when that load builds a new model. It copies the cooling and temperature parameters between
 * the engine and the interface records field by field. It also answers temperature queries at a
 * board point from the raster cell and the component slot under that point, as the last analysis
 * left them. getTemp reports the cell whenever the point is on the board. temperatureGet uses the
 * display mode to choose whether the component or the cell answers.
 */
#include "qor/engine/board_model.h"
#include "qor/engine/conversions.h"
#include "qor/engine/drawing.h"
#include "qor/engine/queries.h"
#include "thermal_engine.h"

namespace qor::thm {

using namespace qor::engine;

std::int32_t loadThermalDataBase(ThermalEngine& s, const char* profileFile) {
    // Read before the load, so that only a load into an engine with no used memory resets the
    // thermal parameters; a reload over an existing model keeps the caller's settings.
    const bool loaded = s.memory.usedBytes != 0;
    const std::int32_t result = loadDataBase(s, profileFile);
    if (result == 1 && !loaded) setDefaultThermalParameters(s);
    return result;
}

void setDefaultThermalParameters(ThermalEngine& s) {
    s.ambientC = 25;
    s.cooling.direction = 0;
    s.cooling.airVelocityMPerS = 0;
    s.display.fixedLower = 25;
    s.display.fixedUpper = 90;
}

void getCoolingParameters(const ThermalEngine& s, CoolingParameters& p) {
    p.direction = s.cooling.direction;
    p.airVelocityMPerS = s.cooling.airVelocityMPerS;
    p.fanDistanceMm = s.cooling.fanDistanceMm;
}

void setCoolingParameters(ThermalEngine& s, const CoolingParameters& p) {
    s.cooling.direction = p.direction;
    s.cooling.airVelocityMPerS = p.airVelocityMPerS;
    s.cooling.fanDistanceMm = p.fanDistanceMm;
}

void getTemperatureParameters(const ThermalEngine& s, TemperatureParameters& p) {
    p.stepUnits = s.raster.requestedStepUnits;
    p.ambientC = s.ambientC;
    p.scaleMode = s.display.scaleMode;
    p.colourUpperC = s.display.fixedUpper;
    p.colourLowerC = s.display.fixedLower;
    p.windowOn = s.display.windowOn;
    p.windowUpperFiftieths = s.display.windowUpper;
    p.windowLowerFiftieths = s.display.windowLower;
}

void setTemperatureParameters(ThermalEngine& s, const TemperatureParameters& p) {
    s.raster.requestedStepUnits = p.stepUnits;
    s.ambientC = p.ambientC;
    s.display.scaleMode = p.scaleMode;
    s.display.fixedUpper = p.colourUpperC;
    s.display.fixedLower = p.colourLowerC;
    s.display.windowOn = p.windowOn;
    // The window bounds are kept as int32, so a fractional value passed in does not read back
    // unchanged through getTemperatureParameters.
    s.display.windowUpper = truncToInt32(p.windowUpperFiftieths);
    s.display.windowLower = truncToInt32(p.windowLowerFiftieths);
}

std::int32_t getTemp(ThermalEngine& s, std::int32_t x, std::int32_t y, double* cellC,
                     std::int32_t* index, double* caseC, double* junctionC) {
    std::int64_t cell = 0;
    // Points off the board raster return 0 and write none of the outputs.
    if (!boardCellAt(s, x, y, cell)) return 0;
    // Each output pointer may be null and is then skipped; the raster value is scaled by
    // kDegreesPerFiftieth.
    if (cellC) *cellC = rasterValues(s)[cell] * kDegreesPerFiftieth;
    const std::int32_t slot = componentAt(s, x, y);
    // Slot 0 means no component: index is cleared, case and junction are left as they were, and
    // the result is still 1 because the cell was found.
    if (!slot) {
        if (index) *index = 0;
        return 1;
    }
    const ComponentSlot& c = componentSlots(s)[slot];
    // c.index is the design's component number, not the slot number used to reach c.
    if (index) *index = c.index;
    if (caseC) *caseC = c.caseNewC;
    if (junctionC) *junctionC = c.junctionC;
    return 1;
}

std::int32_t temperatureGet(ThermalEngine& s, std::int32_t x, std::int32_t y, std::int32_t* index,
                            double* temperatureC, double* junctionC) {
    // Component modes try the component first and return 1. Board modes then fall back to the cell
    // and return 2 with only temperatureC set. In kDisplayBoardComponents both are tried in that
    // order, while kDisplayComponents returns 0 over bare board.
    const std::int32_t mode = s.display.mode;
    if (mode == kDisplayComponents || mode == kDisplayBoardComponents) {
        if (const std::int32_t slot = componentAt(s, x, y)) {
            const ComponentSlot& c = componentSlots(s)[slot];
            if (index) *index = c.index;
            if (temperatureC) *temperatureC = c.caseNewC;
            if (junctionC) *junctionC = c.junctionC;
            return 1;
        }
    }
    if (mode == kDisplayBoard || mode == kDisplayBoardComponents || mode == kDisplayIsotherms) {
        std::int64_t cell = 0;
        if (boardCellAt(s, x, y, cell)) {
            if (temperatureC) *temperatureC = rasterValues(s)[cell] * kDegreesPerFiftieth;
            return 2;
        }
    }
    return 0;
}

}  // namespace qor::thm
