// The field engine on the shared engine core: the field matrix, its parameters, the calculation
// of a net's field, the normalisation and the field at a point.
#pragma once

#include <cstdint>
#include <vector>

#include "field_calc.h"
#include "net_field.h"
#include "qor/engine/engine.h"
#include "qorema32.h"

namespace qor::ema {

inline constexpr double kFieldUnitsPerVPerM = 1e4;
inline constexpr double kVPerMPerFieldUnit = 0.0001;
inline constexpr double kInitialSpacingM = 0.002;
// The components have no field: their range is left empty (minimum above maximum).
inline constexpr std::int32_t kEmptyComponentRangeMin = 32000;
inline constexpr std::int32_t kEmptyComponentRangeMax = -32000;
// The field engine's code for running out of memory while opening a library file.
inline constexpr std::int32_t kLibraryOpenNoMemory = 1004;

// What the field engine keeps beside the shared board model.
struct FieldState {
    // The field matrix, [column][row], 1e-4 V/m, and the raster it was made for.
    std::vector<double> grid;
    bool gridMade = false;
    double spacing = kInitialSpacingM;
    double originX = 0, originY = 0;
    std::int32_t columns = 0, rows = 0;
    // The range of the last normalisation, field units.
    double fieldMin = 0, fieldMax = 0;
    // Field parameters beside the raster step, the window and the isoline density (kept in the
    // engine core's raster and display settings).
    double carriedValue = 0;
    std::int32_t scaleMode = 0;
    double upperLimit = 0;  // field units
    double lowerLimit = 0;

    FieldRaster raster() {
        return FieldRaster{spacing, originX, originY, columns, rows, grid.data()};
    }
};

// The shared board code as the field engine runs it: the inside test with 180/pi, a device search
// that tells case apart, and its own code for a library that cannot be opened for lack of memory.
engine::EngineVariant fieldVariant();

class FieldEngine : public engine::Engine {
  public:
    FieldEngine() : Engine(fieldVariant()) {}

    FieldState field;
};

// The one engine behind the EMA_ calls, and its field.
FieldEngine& fieldEngine();
FieldState& fieldState();

// Makes a zero field matrix for the board model's current raster; EMA_ERR_FIELD_MEMORY at stage
// EMA_STAGE_FIELD_MATRIX when the memory cannot be had.
bool makeFieldGrid(FieldEngine& e);

// The parameters after a load.
void setDefaultFieldParameters(FieldEngine& e);

void getFieldParameters(const FieldEngine& e, FieldParameters& p);
void setFieldParameters(FieldEngine& e, const FieldParameters& p);

// EMA_A_Qor_LoadDataBase and EMA_A_BoardShapeSet: the thermal engine's, plus the field matrix.
std::int32_t loadFieldDataBase(FieldEngine& e, const char* profileFile);
std::int32_t fieldShapeSet(FieldEngine& e);

void clearField(FieldEngine& e);

// EMA_Calc_Field with progress and cancel; Failed sets the error code and stage 402.
FieldCalcResult calcField(FieldEngine& e, std::int32_t net, double voltage, double frequency,
                          const FieldWork& work, const TraceAccess& access = kernelTraceAccess());

// EMA_Min_Max_Field.
void minMaxField(FieldEngine& e);

// EMA_A_FieldGet: 2 with the cell's field, or 0.
std::int32_t fieldAt(FieldEngine& e, std::int32_t x, std::int32_t y, double* value);

}  // namespace qor::ema
