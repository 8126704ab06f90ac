/*
 * Ties a field matrix of doubles to the shared engine core. Loading a database or setting a board
 * shape builds a zero matrix sized to the core's current raster. calcField then adds a net's field
 * into it through addNetField, minMaxField normalises it into the core's integer raster for
 * display, and fieldAt reads one cell back. The parameters are split between FieldState and the
 * core's raster and display settings. Limits cross the boundary in V/m and are kept in field units
 * of 1e-4 V/m. Normalisation and point reads do nothing until gridMade is set.
 */
#include "field_engine.h"

#include <algorithm>
#include <new>

#include "field_normalise.h"
#include "qor/engine/board_model.h"
#include "qor/engine/conversions.h"
#include "qor/engine/drawing.h"
#include "qor/engine/queries.h"
#include "qor/engine/raster.h"

namespace qor::ema {

engine::EngineVariant fieldVariant() {
    engine::EngineVariant v;
    v.degreesPerRadian = engine::kDegreesPerRadian;
    v.library.searchIgnoresCase = false;
    v.library.openNoMemoryCode = kLibraryOpenNoMemory;
    return v;
}

// Spacing and origin are converted from board units to metres. Assigning an empty vector releases
// the old matrix before the new one is allocated, so both are never held at once. For example, a
// 300 × 200 raster gives 60000 zero doubles.
bool makeFieldGrid(FieldEngine& e) {
    FieldState& f = e.field;
    f.spacing = e.raster.step * kUnitsToMetres;
    f.originX = e.raster.originX * kUnitsToMetres;
    f.originY = e.raster.originY * kUnitsToMetres;
    f.grid = std::vector<double>();
    f.gridMade = false;
    f.columns = 0;
    f.rows = 0;
    try {
        f.grid.assign(
            static_cast<std::size_t>(e.raster.columns) * static_cast<std::size_t>(e.raster.rows),
            0.0);
    } catch (const std::bad_alloc&) {
        // After a failed allocation, gridMade is false and columns and rows are 0, so fieldAt and
        // minMaxField find nothing to read.
        engine::setError(e, EMA_ERR_FIELD_MEMORY, EMA_STAGE_FIELD_MATRIX);
        return false;
    }
    // The size is recorded only after the allocation succeeded, so columns × rows always matches
    // grid.size() whenever gridMade is true.
    f.columns = e.raster.columns;
    f.rows = e.raster.rows;
    f.gridMade = true;
    return true;
}

void setDefaultFieldParameters(FieldEngine& e) {
    FieldState& f = e.field;
    e.raster.requestedStepUnits = engine::kLoadStepUnits;
    f.carriedValue = 25;
    f.scaleMode = 0;
    // 90 V/m is stored as 900000 field units.
    f.upperLimit = 90 * kFieldUnitsPerVPerM;
    f.lowerLimit = 0;
    e.display.windowOn = 0;
    e.display.windowUpper = 4500;
    e.display.windowLower = 1250;
    e.display.isolineDensity = 50;
    // The colour scale follows the normalised field, never fixed limits.
    e.display.scaleMode = 0;
}

void getFieldParameters(const FieldEngine& e, FieldParameters& p) {
    const FieldState& f = e.field;
    p.stepUnits = e.raster.requestedStepUnits;
    p.carriedValue = f.carriedValue;
    p.scaleMode = f.scaleMode;
    // Converts back, for example 900000 × 0.0001 gives 90 V/m.
    p.maxFieldVPerM = f.upperLimit * kVPerMPerFieldUnit;
    p.minFieldVPerM = f.lowerLimit * kVPerMPerFieldUnit;
    p.windowOn = e.display.windowOn;
    p.windowUpper = e.display.windowUpper;
    p.windowLower = e.display.windowLower;
}

void setFieldParameters(FieldEngine& e, const FieldParameters& p) {
    FieldState& f = e.field;
    e.raster.requestedStepUnits = p.stepUnits;
    f.carriedValue = p.carriedValue;
    f.scaleMode = p.scaleMode;
    f.upperLimit = p.maxFieldVPerM * kFieldUnitsPerVPerM;
    f.lowerLimit = p.minFieldVPerM * kFieldUnitsPerVPerM;
    e.display.windowOn = p.windowOn;
    e.display.windowUpper = engine::truncToInt32(p.windowUpper);
    e.display.windowLower = engine::truncToInt32(p.windowLower);
}

std::int32_t loadFieldDataBase(FieldEngine& e, const char* profileFile) {
    // Memory already in use means a database was loaded before. A later load then only passes the
    // core's result through and keeps the matrix and parameters. Only a first successful load
    // makes the matrix and sets the defaults.
    const bool loaded = e.memory.usedBytes != 0;
    const std::int32_t result = engine::loadDataBase(e, profileFile);
    if (result != 1 || loaded) return result;
    // The memory error and stage are already recorded by makeFieldGrid.
    if (!makeFieldGrid(e)) return 0;
    setDefaultFieldParameters(e);
    return 1;
}

std::int32_t fieldShapeSet(FieldEngine& e) {
    // The matrix is remade only after the core accepted the shape, so it follows the new raster.
    // Any core result other than 1 becomes 0 and leaves the old matrix in place.
    if (engine::boardShapeSet(e) != 1) return 0;
    return makeFieldGrid(e) ? 1 : 0;
}

void clearField(FieldEngine& e) {
    // Zeroes the values but keeps the size; it does nothing when no matrix was made.
    std::fill(e.field.grid.begin(), e.field.grid.end(), 0.0);
}

FieldCalcResult calcField(FieldEngine& e, std::int32_t net, double voltage, double frequency,
                          const FieldWork& work, const TraceAccess& access) {
    const NetFieldResult result =
        addNetField(e.field.raster(), net, voltage, frequency, work, access);
    // Done and Cancelled leave the error state alone; only Failed falls out of the switch and
    // records the error code at the calculation stage.
    switch (result.outcome) {
        case FieldOutcome::Done:
            return FieldCalcResult::Done;
        case FieldOutcome::Cancelled:
            return FieldCalcResult::Cancelled;
        case FieldOutcome::Failed:
            break;
    }
    engine::setError(e, result.errorCode, kStageFieldCalculation);
    return FieldCalcResult::Failed;
}

void minMaxField(FieldEngine& e) {
    FieldState& f = e.field;
    std::int32_t* grid = engine::rasterValues(e);
    // Both the core's integer raster and a made matrix are needed; otherwise the ranges from the
    // last normalisation stay as they were.
    if (!grid || !f.gridMade) return;
    // Whether scaleMode is set goes to the normalisation together with the two limits in field
    // units.
    const FieldLimits limits{f.scaleMode != 0, f.lowerLimit, f.upperLimit};
    const FieldScale scale = normaliseField(f.raster(), limits, grid);
    f.fieldMin = scale.fieldMin;
    f.fieldMax = scale.fieldMax;
    e.results.boardMin = scale.gridMin;
    e.results.boardMax = scale.gridMax;
    e.results.componentMin = kEmptyComponentRangeMin;
    e.results.componentMax = kEmptyComponentRangeMax;
}

std::int32_t fieldAt(FieldEngine& e, std::int32_t x, std::int32_t y, double* value) {
    const FieldState& f = e.field;
    const std::int32_t mode = e.display.mode;
    // Only the board, board-with-components and isotherm displays answer a point query.
    if (mode != engine::kDisplayBoard && mode != engine::kDisplayBoardComponents &&
        mode != engine::kDisplayIsotherms)
        return 0;
    std::int64_t cell = 0;
    if (!engine::boardCellAt(e, x, y, cell)) return 0;
    // The core's cell index runs along columns first. For example, cell 1234 with 100 columns is
    // column 34, row 12, and the matrix then takes it at 34 × rows + 12.
    const std::int64_t column = cell % e.raster.columns;
    const std::int64_t row = cell / e.raster.columns;
    // A shape set that failed may have left the raster and the matrix different.
    if (!f.gridMade || column >= f.columns || row >= f.rows) return 0;
    if (value) *value = f.grid[static_cast<std::size_t>(column * f.rows + row)];
    return 2;
}

}  // namespace qor::ema
