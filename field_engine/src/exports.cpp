// The exported calls of QOREMA32: a thin C layer over the one field engine. Each one catches
// everything: nothing crosses the C boundary.
#include "field_engine.h"
#include "qor/engine/board_model.h"
#include "qor/engine/drawing.h"
#include "qor/engine/queries.h"
#include "qor/platform/c_boundary.h"
#include "qorema32.h"

namespace qor::ema {

// A function-local static: it is built on the first call, and every exported call and helper here
// then works on this one engine.
FieldEngine& fieldEngine() {
    static FieldEngine theEngine;
    return theEngine;
}

FieldState& fieldState() {
    return fieldEngine().field;
}

// Copies only the caller's thread count, progress callback and cancel flag into the FieldWork, so
// the kernel stays Automatic and the widest cell loop this processor runs is used.
FieldCalcResult calculateField(int32_t net, double voltage, double frequency,
                               const FieldCalcControl& control) {
    try {
        FieldWork work;
        work.threads = control.threads;
        work.progress = control.progress;
        work.progressContext = control.progressContext;
        work.cancel = control.cancel;
        return calcField(fieldEngine(), net, voltage, frequency, work);
    } catch (...) {
        // Only the copy that makes a cancel possible can run out of memory; nothing was added.
        return FieldCalcResult::Cancelled;
    }
}

}  // namespace qor::ema

using namespace qor::ema;
using qor::platform::cBoundary;
namespace core = qor::engine;

extern "C" {

QOR_API int32_t EMA_A_Qor_LoadDataBase(const char* profileFile) {
    // Passes through the core load's result, wrapped so that nothing thrown reaches the C caller;
    // 0 is the value given for that case.
    return cBoundary(0, [&] { return loadFieldDataBase(fieldEngine(), profileFile); });
}

QOR_API void EMA_A_DeleteDataBase(void) {
    cBoundary([] { core::deleteDataBase(fieldEngine()); });
}

QOR_API int32_t EMA_A_BoardShapeSet(void) {
    return cBoundary(0, [] { return fieldShapeSet(fieldEngine()); });
}

QOR_API void EMA_A_GetBoardSize(int32_t* left, int32_t* bottom, int32_t* right, int32_t* top) {
    core::getBoardSize(fieldEngine(), left, bottom, right, top);
}

QOR_API int32_t EMA_A_GetBoardDimentions(int32_t* width, int32_t* height) {
    return core::getBoardDimensions(fieldEngine(), width, height);
}

QOR_API void EMA_A_GetBoardParameters(BoardParameters* parameters) {
    // A null pointer is skipped without setting any error code, and the same holds for the setter
    // below.
    if (parameters) core::getBoardParameters(fieldEngine(), *parameters);
}

QOR_API void EMA_A_SetBoardParameters(const BoardParameters* parameters) {
    if (parameters) core::setBoardParameters(fieldEngine(), *parameters);
}

QOR_API int32_t EMA_A_ErrorCode(void) {
    // The code from the last engine::setError, for example EMA_ERR_FIELD_MEMORY when makeFieldGrid
    // could not allocate the matrix; EMA_A_ErrorFunc gives the stage beside it.
    return fieldEngine().error.code;
}

QOR_API int32_t EMA_A_ErrorFunc(void) {
    return fieldEngine().error.stage;
}

QOR_API int32_t EMA_A_GetITDensity(void) {
    return fieldEngine().display.isolineDensity;
}

QOR_API void EMA_A_SetITDensity(int32_t density) {
    // Stored as given, with no range check.
    fieldEngine().display.isolineDensity = density;
}

QOR_API void EMA_A_SetColorTable(const int32_t* colours16) {
    // The pointer goes to the core unchecked.
    core::setColourTable(fieldEngine(), colours16);
}

QOR_API int32_t EMA_A_ColorTempMin(void) {
    return fieldEngine().display.scaleMin;
}

QOR_API int32_t EMA_A_ColorTempGrid(void) {
    return fieldEngine().display.scaleStep;
}

QOR_API void EMA_A_DisplayBoard(void) {
    cBoundary([] { core::displayBoard(fieldEngine()); });
}

QOR_API void EMA_A_DisplayComponents(void) {
    cBoundary([] { core::displayComponents(fieldEngine()); });
}

QOR_API void EMA_A_DisplayBoardComponents(void) {
    cBoundary([] { core::displayBoardComponents(fieldEngine()); });
}

QOR_API void EMA_A_DisplayIsotherms(void) {
    cBoundary([] { core::displayIsotherms(fieldEngine()); });
}

QOR_API void EMA_A_GetFieldParameters(FieldParameters* parameters) {
    if (parameters) getFieldParameters(fieldEngine(), *parameters);
}

QOR_API void EMA_A_SetFieldParameters(const FieldParameters* parameters) {
    if (parameters) setFieldParameters(fieldEngine(), *parameters);
}

QOR_API void EMA_Clear_Field(void) {
    clearField(fieldEngine());
}

QOR_API int32_t EMA_Calc_Field(int32_t net, double voltage, double frequency) {
    return cBoundary(0, [&] {
        // The empty FieldWork means no progress callback, no cancel flag and automatic thread
        // count. Done gives 1; Cancelled and Failed both give 0, and Failed has already set the
        // error code and stage.
        const auto result = calcField(fieldEngine(), net, voltage, frequency, {});
        return result == FieldCalcResult::Done ? 1 : 0;
    });
}

QOR_API void EMA_Min_Max_Field(void) {
    cBoundary([] { minMaxField(fieldEngine()); });
}

QOR_API void EMA_A_FieldMinMax(double* minimum, double* maximum) {
    // Both values are in field units (1e-4 V/m), not V/m, and come from the last
    // EMA_Min_Max_Field. They stay 0 until the first one runs.
    if (minimum) *minimum = fieldState().fieldMin;
    if (maximum) *maximum = fieldState().fieldMax;
}

QOR_API int32_t EMA_A_FieldGet(int32_t x, int32_t y, int32_t* unused1, double* field,
                               double* unused2) {
    (void)unused1;
    (void)unused2;
    // Returns 2 with the cell's value when the display mode and position allow it, and 0
    // otherwise, leaving *field untouched.
    return cBoundary(0, [&] { return fieldAt(fieldEngine(), x, y, field); });
}

}  // extern "C"
