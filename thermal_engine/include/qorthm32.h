/* QORTHM32: the thermal analysis engine, seen from its callers.
 *
 * Plain C exports with 32-bit integers, 64-bit doubles, 4-byte packed records and
 * NUL-terminated single-byte texts. Library calls return 0 or a code from 1000 up (THM_L_),
 * compiler calls 0 or a code from 2000 up (THM_C_), library-set calls 0 or a code from 3000 up
 * (THM_S_). No call throws.
 *
 * Paths: a library named L in the library folder D lives in D + "/" + L + ".TAL". */
#ifndef QORTHM32_H
#define QORTHM32_H

#include <stddef.h>
#include <stdint.h>

#include "qor/engine/engine_records.h"
#include "qor/platform/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Engine state, errors and memory. */
QOR_API int32_t THM_A_ErrorCode(void);
QOR_API int32_t THM_A_ErrorFunc(void);
QOR_API int32_t THM_A_UsedMemory(void);    /* kilobytes, rounded up */
QOR_API int32_t THM_A_DeviceStrings(void); /* kilobytes of device names, rounded up */
QOR_API void THM_A_DeleteDataBase(void);

/* The board model: loading from the open design, raster, analysis. Return 1, or 0 with
 * THM_A_ErrorCode and THM_A_ErrorFunc set. */
QOR_API int32_t THM_A_Qor_LoadDataBase(const char* profileFile);
QOR_API int32_t THM_A_BoardShapeSet(void);
QOR_API int32_t THM_A_AnalyseBoard(void);
QOR_API void THM_A_GetBoardSize(int32_t* left, int32_t* bottom, int32_t* right, int32_t* top);
QOR_API int32_t THM_A_GetBoardDimentions(int32_t* width, int32_t* height); /* returns height */

/* Parameters. */
QOR_API void THM_A_GetBoardParameters(BoardParameters* parameters);
QOR_API void THM_A_SetBoardParameters(const BoardParameters* parameters);
QOR_API void THM_A_GetCoolingParameters(CoolingParameters* parameters);
QOR_API void THM_A_SetCoolingParameters(const CoolingParameters* parameters);
QOR_API void THM_A_GetTemperatureParameters(TemperatureParameters* parameters);
QOR_API void THM_A_SetTemperatureParameters(const TemperatureParameters* parameters);

/* Components, by database component index. */
QOR_API int32_t THM_A_Components(void);
QOR_API void THM_A_ComponentGet(int32_t index, ComponentParameters* parameters);
QOR_API void THM_A_ComponentSet(int32_t index, const ComponentParameters* parameters);
QOR_API int32_t THM_A_LLComponentFirst(int32_t* known, int32_t* changed);
QOR_API int32_t THM_A_LLComponentNext(int32_t* known, int32_t* changed);
QOR_API int32_t THM_A_ComponentInsidePosition(int32_t x, int32_t y); /* slot number, 0 = none */

/* Temperatures at a point of the board. */
QOR_API int32_t THM_A_GetTemp(int32_t x, int32_t y, double* cellC, int32_t* index, double* caseC,
                              double* junctionC);
QOR_API int32_t THM_A_TemperatureGet(int32_t x, int32_t y, int32_t* index, double* temperatureC,
                                     double* junctionC);

/* Drawing through the kernel's current context. */
QOR_API void THM_A_SetColorTable(const int32_t* colours16);
QOR_API void THM_A_SetITDensity(int32_t densityFiftieths);
QOR_API int32_t THM_A_GetITDensity(void);
QOR_API void THM_A_DisplayBoard(void);
QOR_API void THM_A_DisplayComponents(void);
QOR_API void THM_A_DisplayBoardComponents(void);
QOR_API void THM_A_DisplayIsotherms(void);
QOR_API int32_t THM_A_ColorTempMin(void);  /* fiftieths of a degree */
QOR_API int32_t THM_A_ColorTempGrid(void); /* fiftieths of a degree per colour */

/* The analysis parameters of the design, kept as its named record "THERMO_C". */
QOR_API int32_t THM_A_SaveParameters(void);
QOR_API int32_t THM_A_LoadParameters(void);

/* The selected device library. */
QOR_API int32_t THM_L_LibraryCreate(const char* path);
QOR_API int32_t THM_L_LibrarySelect(const char* path);
QOR_API int32_t THM_L_LibraryClose(void);
QOR_API void THM_L_LibraryFree(void);
QOR_API int32_t THM_L_DeviceCreate(const char* name, DeviceRecord* record);
QOR_API int32_t THM_L_DeviceChange(const char* name, const DeviceRecord* record);
QOR_API void THM_L_DeviceDelete(const char* name);
QOR_API int32_t THM_L_DeviceSearch(const char* name, DeviceRecord* record);
QOR_API int32_t THM_L_DeviceGetFirst(char* name17);
QOR_API int32_t THM_L_DeviceGetNext(char* name17);

/* Device lookups over the library set, or in one library. */
QOR_API int32_t THM_G_GetDeviceParameters(const char* name, DeviceRecord* record);
QOR_API int32_t THM_G_GetDeviceParametersLib(const char* name, const char* libraryPath,
                                             DeviceRecord* record);

/* The library compiler, one source line per THM_C_DataCompile call. */
QOR_API int32_t THM_C_DataCreate(const char* sourcePath, const char* libraryName);
QOR_API int32_t THM_C_DataCompile(void);
QOR_API int32_t THM_C_DataClose(void);

/* The set of active libraries, kept in the profile file's section "Library". */
QOR_API int32_t THM_S_Begin(void);
QOR_API void THM_S_End(void);
QOR_API int32_t THM_S_Save(void);
QOR_API int32_t THM_S_Add(const char* name);
QOR_API void THM_S_Delete(char* name);
QOR_API int32_t THM_S_GetFirst(char* name16);
QOR_API int32_t THM_S_GetNext(char* name16);

#ifdef __cplusplus
}
#endif

#endif /* QORTHM32_H */
