// QORTHM32 as the thermal window uses it: bound by name at first use from a folder (the folder of
// the front-end library unless one is given), so that the front end never links the engine.
#pragma once

#include <string>

#include "qor/frontend/engine.h"
#include "qor/frontend/thermal_session.h"
#include "qorthm32.h"

namespace qor::thermal {

// Every engine call the thermal front end makes, by its name without the "THM_" prefix.
#define QOR_THERMAL_ENGINE_CALLS(X) \
    X(A_Qor_LoadDataBase)           \
    X(A_DeleteDataBase)             \
    X(A_ErrorCode)                  \
    X(A_ErrorFunc)                  \
    X(A_LoadParameters)             \
    X(A_SaveParameters)             \
    X(A_BoardShapeSet)              \
    X(A_AnalyseBoard)               \
    X(A_GetBoardParameters)         \
    X(A_SetBoardParameters)         \
    X(A_GetCoolingParameters)       \
    X(A_SetCoolingParameters)       \
    X(A_GetTemperatureParameters)   \
    X(A_SetTemperatureParameters)   \
    X(A_Components)                 \
    X(A_ComponentGet)               \
    X(A_ComponentSet)               \
    X(A_LLComponentFirst)           \
    X(A_LLComponentNext)            \
    X(A_GetTemp)                    \
    X(A_TemperatureGet)             \
    X(A_SetColorTable)              \
    X(A_SetITDensity)               \
    X(A_GetITDensity)               \
    X(A_DisplayBoard)               \
    X(A_DisplayComponents)          \
    X(A_DisplayBoardComponents)     \
    X(A_DisplayIsotherms)           \
    X(A_ColorTempMin)               \
    X(A_ColorTempGrid)              \
    X(G_GetDeviceParameters)        \
    X(G_GetDeviceParametersLib)     \
    X(L_LibrarySelect)              \
    X(L_LibraryClose)               \
    X(L_LibraryFree)                \
    X(L_DeviceGetFirst)             \
    X(L_DeviceGetNext)              \
    X(C_DataCreate)                 \
    X(C_DataCompile)                \
    X(C_DataClose)                  \
    X(S_Begin)                      \
    X(S_End)                        \
    X(S_Save)                       \
    X(S_Add)                        \
    X(S_Delete)                     \
    X(S_GetFirst)                   \
    X(S_GetNext)

// The engine's calls as pointers, resolved from the loaded library.
struct ThermalCalls {
#define QOR_THERMAL_CALL_MEMBER(name) decltype(&THM_##name) name = nullptr;
    QOR_THERMAL_ENGINE_CALLS(QOR_THERMAL_CALL_MEMBER)
#undef QOR_THERMAL_CALL_MEMBER
};

class ThermalEngine : public frontend::AnalyzerEngine {
  public:
    static constexpr const char* kLibrary = "libQORTHM32.so";

    // folder: where libQORTHM32.so lies; empty for the folder of the library holding this code.
    explicit ThermalEngine(std::string folder = {}) : folder_(std::move(folder)) {}

    bool Bind(std::string& why) override;
    bool bound() const { return bound_; }
    // The calls; valid once Bind has succeeded.
    const ThermalCalls& calls() const { return calls_; }

    bool LoadDataBase(const std::string& profileFile) override;
    bool LoadParameters() override;
    bool SaveParameters() override;
    void DeleteDataBase() override;
    int ErrorCode() override;
    int ErrorFunc() override;
    // The board, cooling and environment parameters, the isotherm density and the edited
    // components, kept across a reload of the board.
    void KeepSession() override;
    void RestoreSession() override;
    // A bound call by its exported name ("THM_S_Begin"); null when unbound or not a call the
    // front end makes.
    void* Call(const std::string& exportedName) const;

  private:
    std::string folder_;
    frontend::ThermalSession session_;
    bool bound_ = false;
    ThermalCalls calls_;
};

}  // namespace qor::thermal
