// The field engine QOREMA32 as the EM window drives it: the frame's load and unload calls and the
// field calls, each bound by name when the engine is first used. The engine's folder is the one of
// the front-end library unless another is given (tests use the build's library folder).
#pragma once

#include <cstdint>
#include <string>

#include "qor/frontend/engine.h"
#include "qorema32.h"

namespace qor::em {

class EmEngine : public frontend::AnalyzerEngine {
  public:
    // folder: where libQOREMA32.so lies; empty for the folder of the code holding this class.
    explicit EmEngine(std::string folder = {});

    // AnalyzerEngine: the EM engine keeps no parameter records of its own (the window keeps
    // them in the design), so LoadParameters and SaveParameters have nothing to do.
    bool Bind(std::string& why) override;
    bool LoadDataBase(const std::string& profileFile) override;
    bool LoadParameters() override { return bound_; }
    bool SaveParameters() override { return bound_; }
    void DeleteDataBase() override;
    int ErrorCode() override;
    int ErrorFunc() override;

    bool bound() const { return bound_; }
    // Every call below does nothing (and answers 0) while the engine is not bound.
    bool BoardShapeSet();
    void ClearField();
    bool CalcField(int32_t net, double voltage, double frequency);
    void MinMaxField();
    // The field range of the last MinMaxField, in the engine's unit (1e-4 V/m).
    void FieldMinMax(double& minimum, double& maximum);
    // 2 and the field (engine unit) at a point that has a value, 0 otherwise.
    int32_t FieldGet(int32_t x, int32_t y, double& field);
    void DisplayBoard();
    void DisplayIsotherms();
    void SetColorTable(const int32_t* colours16);
    int32_t GetITDensity();
    void SetITDensity(int32_t density);
    void GetFieldParameters(FieldParameters& parameters);
    void SetFieldParameters(const FieldParameters& parameters);

  private:
    std::string folder_;
    bool bound_ = false;
    int32_t (*load_)(const char*) = nullptr;
    void (*delete_)() = nullptr;
    int32_t (*errorCode_)() = nullptr;
    int32_t (*errorFunc_)() = nullptr;
    int32_t (*boardShapeSet_)() = nullptr;
    void (*clearField_)() = nullptr;
    int32_t (*calcField_)(int32_t, double, double) = nullptr;
    void (*minMaxField_)() = nullptr;
    void (*fieldMinMax_)(double*, double*) = nullptr;
    int32_t (*fieldGet_)(int32_t, int32_t, int32_t*, double*, double*) = nullptr;
    void (*displayBoard_)() = nullptr;
    void (*displayIsotherms_)() = nullptr;
    void (*setColorTable_)(const int32_t*) = nullptr;
    int32_t (*getITDensity_)() = nullptr;
    void (*setITDensity_)(int32_t) = nullptr;
    void (*getFieldParameters_)(FieldParameters*) = nullptr;
    void (*setFieldParameters_)(const FieldParameters*) = nullptr;
};

}  // namespace qor::em
