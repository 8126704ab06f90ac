// The exported calls of QORTHM32: a thin C layer over the one thermal engine. Each one catches
// everything: nothing crosses the C boundary.
#include "design_records.h"
#include "qor/engine/board_model.h"
#include "qor/engine/drawing.h"
#include "qor/engine/queries.h"
#include "qor/engine/raster.h"
#include "qor/platform/c_boundary.h"
#include "qorthm32.h"
#include "solver.h"
#include "thermal_engine.h"

namespace qor::thm {

using namespace qor::engine;

// A function-local static, so the one engine is built on first use and every exported call below
// works on this same instance. State left by one call, such as parameters, the selected library or
// an open set iteration, is what the next call sees.
ThermalEngine& engine() {
    static ThermalEngine theEngine;
    return theEngine;
}

namespace {

// Looks `name` up in the libraries of the set, in the set's order. A set that someone else has
// begun is left to them: the lookup then searches nothing.
std::int32_t lookUpInSet(ThermalEngine& s, const char* name, DeviceRecord* record) {
    // A missing or empty name, or no record to fill, finds nothing before the set is touched, so
    // no begin/end pair is left half done.
    if (!name || !*name || !record) return 0;
    // The folder is read before the set is begun, and each library name the set yields is joined
    // to it to form the path that is selected.
    const std::string folder = libraryFolder(s);
    // Any nonzero result from begin leaves at once, without calling end, so an iteration that is
    // already open stays as it was.
    if (s.libraries.set.begin(s.libraries.profileFile) != 0) return 0;
    std::int32_t found = 0;
    // Receives each library name from first/next. It is sized like the name16 buffers of
    // THM_S_GetFirst/GetNext.
    char library[16];
    // The loop stops at the first library whose search reports a find, so a device held in two
    // libraries comes from the earlier one in the set. A library that fails to select is skipped.
    for (std::int32_t more = s.libraries.set.first(library); more && !found;
         more = s.libraries.set.next(library)) {
        const std::string path = libraryPath(folder, library);
        if (s.libraries.library.select(path.c_str()) != 0) continue;
        found = s.libraries.library.search(name, record);
        // Each library is released before the next one is selected, whether or not the search
        // found the device.
        s.libraries.library.release();
    }
    // Pairs with the successful begin above; every path that got past begin reaches this call.
    s.libraries.set.end();
    return found;
}

// Looks `name` up in one library. Only a library this call selected is released again.
std::int32_t lookUpInLibrary(ThermalEngine& s, const char* name, const char* path,
                             DeviceRecord* record) {
    // A path that fails to select finds nothing, and then nothing is released.
    if (s.libraries.library.select(path) != 0) return 0;
    const std::int32_t found = s.libraries.library.search(name, record);
    s.libraries.library.release();
    return found;
}

}  // namespace
}  // namespace qor::thm

using namespace qor::engine;
using namespace qor::thm;
using qor::platform::cBoundary;

extern "C" {

// The error, memory and count getters read engine fields directly, without cBoundary.
QOR_API int32_t THM_A_ErrorCode(void) {
    return engine().error.code;
}

QOR_API int32_t THM_A_ErrorFunc(void) {
    return engine().error.stage;
}

QOR_API int32_t THM_A_UsedMemory(void) {
    return kilobytesRoundedUp(engine().memory.usedBytes);
}

QOR_API int32_t THM_A_DeviceStrings(void) {
    return kilobytesRoundedUp(engine().board.deviceNamesUsedBytes);
}

QOR_API void THM_A_DeleteDataBase(void) {
    cBoundary([] { deleteDataBase(engine()); });
}

// The first argument of cBoundary is the result the caller gets when the wrapped call throws; for
// the database and parameter calls that is 0.
QOR_API int32_t THM_A_Qor_LoadDataBase(const char* profileFile) {
    return cBoundary(0, [&] { return loadThermalDataBase(engine(), profileFile); });
}

QOR_API int32_t THM_A_BoardShapeSet(void) {
    return cBoundary(0, [] { return boardShapeSet(engine()); });
}

QOR_API int32_t THM_A_AnalyseBoard(void) {
    // Its fallback is 1, and analyseBoard returns 1 on every path, so the caller sees 1 whether or
    // not the analysis throws.
    return cBoundary(1, [] { return analyseBoard(engine()); });
}

// The board getters forward straight to the queries without cBoundary; each output pointer may be
// null.
QOR_API void THM_A_GetBoardSize(int32_t* left, int32_t* bottom, int32_t* right, int32_t* top) {
    getBoardSize(engine(), left, bottom, right, top);
}

QOR_API int32_t THM_A_GetBoardDimentions(int32_t* width, int32_t* height) {
    return getBoardDimensions(engine(), width, height);
}

QOR_API void THM_A_GetBoardParameters(BoardParameters* parameters) {
    // A null record pointer is ignored. Otherwise the whole record is copied in or out field by
    // field.
    if (parameters) getBoardParameters(engine(), *parameters);
}

QOR_API void THM_A_SetBoardParameters(const BoardParameters* parameters) {
    if (parameters) setBoardParameters(engine(), *parameters);
}

QOR_API void THM_A_GetCoolingParameters(CoolingParameters* parameters) {
    if (parameters) getCoolingParameters(engine(), *parameters);
}

QOR_API void THM_A_SetCoolingParameters(const CoolingParameters* parameters) {
    if (parameters) setCoolingParameters(engine(), *parameters);
}

QOR_API void THM_A_GetTemperatureParameters(TemperatureParameters* parameters) {
    if (parameters) getTemperatureParameters(engine(), *parameters);
}

QOR_API void THM_A_SetTemperatureParameters(const TemperatureParameters* parameters) {
    if (parameters) setTemperatureParameters(engine(), *parameters);
}

// ComponentGet/Set take database indexes, which are resolved through the slot map; they are not
// positions 0 to count-1.
QOR_API int32_t THM_A_Components(void) {
    return engine().board.componentCount;
}

QOR_API void THM_A_ComponentGet(int32_t index, ComponentParameters* parameters) {
    if (parameters) componentGet(engine(), index, *parameters);
}

QOR_API void THM_A_ComponentSet(int32_t index, const ComponentParameters* parameters) {
    if (parameters) componentSet(engine(), index, *parameters);
}

// First resets the cursor to slot 1. Next continues from wherever the last First or Next left it,
// and both return the database index.
QOR_API int32_t THM_A_LLComponentFirst(int32_t* known, int32_t* changed) {
    return componentFirst(engine(), known, changed);
}

QOR_API int32_t THM_A_LLComponentNext(int32_t* known, int32_t* changed) {
    return componentNext(engine(), known, changed);
}

// Returns a slot number, not the database index that ComponentFirst/Next and GetTemp report.
QOR_API int32_t THM_A_ComponentInsidePosition(int32_t x, int32_t y) {
    return componentAt(engine(), x, y);
}

// Returns 1 whenever the point is on a board cell inside the outline. case and junction are
// written only when a component frame also holds the point.
QOR_API int32_t THM_A_GetTemp(int32_t x, int32_t y, double* cellC, int32_t* index, double* caseC,
                              double* junctionC) {
    return getTemp(engine(), x, y, cellC, index, caseC, junctionC);
}

QOR_API int32_t THM_A_TemperatureGet(int32_t x, int32_t y, int32_t* index, double* temperatureC,
                                     double* junctionC) {
    return temperatureGet(engine(), x, y, index, temperatureC, junctionC);
}

QOR_API void THM_A_SetColorTable(const int32_t* colours16) {
    setColourTable(engine(), colours16);
}

// The density is stored unchecked, and the getter hands back exactly what was set.
QOR_API void THM_A_SetITDensity(int32_t densityFiftieths) {
    engine().display.isolineDensity = densityFiftieths;
}

QOR_API int32_t THM_A_GetITDensity(void) {
    return engine().display.isolineDensity;
}

QOR_API void THM_A_DisplayBoard(void) {
    cBoundary([] { displayBoard(engine()); });
}

QOR_API void THM_A_DisplayComponents(void) {
    cBoundary([] { displayComponents(engine()); });
}

QOR_API void THM_A_DisplayBoardComponents(void) {
    cBoundary([] { displayBoardComponents(engine()); });
}

QOR_API void THM_A_DisplayIsotherms(void) {
    cBoundary([] { displayIsotherms(engine()); });
}

QOR_API int32_t THM_A_ColorTempMin(void) {
    return engine().display.scaleMin;
}

QOR_API int32_t THM_A_ColorTempGrid(void) {
    return engine().display.scaleStep;
}

QOR_API int32_t THM_A_SaveParameters(void) {
    return cBoundary(0, [] { return saveParameters(engine()); });
}

QOR_API int32_t THM_A_LoadParameters(void) {
    return cBoundary(0, [] { return loadParameters(engine()); });
}

// Library calls fall back to THM_LIB_NO_MEMORY and compile calls to THM_COMPILE_NO_MEMORY if they
// throw, so a caller cannot tell a throw from an out-of-memory result.
QOR_API int32_t THM_L_LibraryCreate(const char* path) {
    return cBoundary<std::int32_t>(THM_LIB_NO_MEMORY,
                                   [&] { return engine().libraries.library.create(path); });
}

QOR_API int32_t THM_L_LibrarySelect(const char* path) {
    return cBoundary<std::int32_t>(THM_LIB_NO_MEMORY,
                                   [&] { return engine().libraries.library.select(path); });
}

QOR_API int32_t THM_L_LibraryClose(void) {
    return cBoundary<std::int32_t>(THM_LIB_NO_MEMORY,
                                   [] { return engine().libraries.library.close(); });
}

QOR_API void THM_L_LibraryFree(void) {
    cBoundary([] { engine().libraries.library.release(); });
}

QOR_API int32_t THM_L_DeviceCreate(const char* name, DeviceRecord* record) {
    return cBoundary<std::int32_t>(THM_LIB_NO_MEMORY,
                                   [&] { return engine().libraries.library.insert(name, record); });
}

QOR_API int32_t THM_L_DeviceChange(const char* name, const DeviceRecord* record) {
    // Change, search and first/next fall back to 0 instead, the same value as not found or no
    // more.
    return cBoundary(0, [&] { return engine().libraries.library.change(name, record); });
}

QOR_API void THM_L_DeviceDelete(const char* name) {
    cBoundary([&] { engine().libraries.library.remove(name); });
}

QOR_API int32_t THM_L_DeviceSearch(const char* name, DeviceRecord* record) {
    return cBoundary(0, [&] { return engine().libraries.library.search(name, record); });
}

QOR_API int32_t THM_L_DeviceGetFirst(char* name17) {
    return cBoundary(0, [&] { return engine().libraries.library.first(name17); });
}

QOR_API int32_t THM_L_DeviceGetNext(char* name17) {
    return cBoundary(0, [&] { return engine().libraries.library.next(name17); });
}

// Goes through lookUpInSet, which begins and ends the set itself, using the same profileFile as
// THM_S_Begin.
QOR_API int32_t THM_G_GetDeviceParameters(const char* name, DeviceRecord* record) {
    return cBoundary(0, [&] { return lookUpInSet(engine(), name, record); });
}

QOR_API int32_t THM_G_GetDeviceParametersLib(const char* name, const char* libraryPath,
                                             DeviceRecord* record) {
    return cBoundary(0, [&] { return lookUpInLibrary(engine(), name, libraryPath, record); });
}

// A missing or empty source path or library name gives THM_COMPILE_NO_SOURCE before the compiler
// is touched. The output goes into the engine's library object in the engine's library folder.
QOR_API int32_t THM_C_DataCreate(const char* sourcePath, const char* libraryName) {
    return cBoundary<std::int32_t>(THM_COMPILE_NO_MEMORY, [&] {
        auto& s = engine();
        if (!sourcePath || !*sourcePath || !libraryName || !*libraryName)
            return static_cast<int32_t>(THM_COMPILE_NO_SOURCE);
        return s.libraries.compiler.create(sourcePath, libraryName, libraryFolder(s),
                                           s.libraries.library);
    });
}

// Each call works with the same compiler and library objects that DataCreate set up.
QOR_API int32_t THM_C_DataCompile(void) {
    return cBoundary<std::int32_t>(THM_COMPILE_NO_MEMORY, [] {
        return engine().libraries.compiler.compileLine(engine().libraries.library);
    });
}

// Unlike the other compile calls, Close falls back to the library code THM_LIB_NO_MEMORY.
QOR_API int32_t THM_C_DataClose(void) {
    return cBoundary<std::int32_t>(THM_LIB_NO_MEMORY, [] {
        return engine().libraries.compiler.close(engine().libraries.library);
    });
}

QOR_API int32_t THM_S_Begin(void) {
    return cBoundary<std::int32_t>(THM_SET_NO_MEMORY, [] {
        return engine().libraries.set.begin(engine().libraries.profileFile);
    });
}

QOR_API void THM_S_End(void) {
    cBoundary([] { engine().libraries.set.end(); });
}

QOR_API int32_t THM_S_Save(void) {
    // Save falls back to THM_SET_PROFILE_WRITE, so a throw reads as a failed profile write.
    return cBoundary<std::int32_t>(THM_SET_PROFILE_WRITE, [] {
        return engine().libraries.set.save(engine().libraries.profileFile);
    });
}

QOR_API int32_t THM_S_Add(const char* name) {
    return cBoundary<std::int32_t>(THM_SET_NO_MEMORY,
                                   [&] { return engine().libraries.set.add(name); });
}

QOR_API void THM_S_Delete(char* name) {
    cBoundary([&] { engine().libraries.set.remove(name); });
}

// Fills a 16-char name, the same buffer size lookUpInSet passes to these first/next calls.
QOR_API int32_t THM_S_GetFirst(char* name16) {
    return cBoundary(0, [&] { return engine().libraries.set.first(name16); });
}

QOR_API int32_t THM_S_GetNext(char* name16) {
    return cBoundary(0, [&] { return engine().libraries.set.next(name16); });
}

}  // extern "C"
