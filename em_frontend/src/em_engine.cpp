/*
 * Binds the external analysis engine's entry points at run time and forwards calls to them. Bind
 * loads the shared library from the given folder, or from the folder of the module containing this
 * code when none is given. It then looks up each function by name and succeeds only when all of
 * them are found. Until then every wrapper does nothing and returns zero or false, and the
 * wrappers with out-parameters clear their outputs first, so callers see neutral values from an
 * unbound engine.
 */
#include "qor/em/em_engine.h"

#include <dlfcn.h>

#include <filesystem>

namespace qor::em {

namespace {

constexpr const char* kLibrary = "libQOREMA32.so";

// The folder of the library holding this code: the engine is installed beside it.
std::string OwnFolder() {
    Dl_info info{};
    // dladdr on a function of this module gives the path of the file it was loaded from; a failed
    // lookup yields an empty folder.
    if (dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || !info.dli_fname) return {};
    return std::filesystem::path(info.dli_fname).parent_path().string();
}

// Each absent symbol is added to one comma-separated list, so a single message names all of them.
template <typename F>
void Resolve(void* library, const char* name, F& function, std::string& missing) {
    function = reinterpret_cast<F>(dlsym(library, name));
    if (!function) missing += (missing.empty() ? "" : ", ") + std::string(name);
}

}  // namespace

EmEngine::EmEngine(std::string folder) : folder_(std::move(folder)) {}

bool EmEngine::Bind(std::string& why) {
    // Once bound, further calls do nothing and succeed.
    if (bound_) return true;
    const std::string path = (folder_.empty() ? OwnFolder() : folder_) + "/" + kLibrary;
    // The engine stays loaded for the life of the process, like the model it holds.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves the library's own symbols at load, so a library that can't be linked fails
    // here rather than on a later call.
    if (!library) {
        why = "Can't load the analysis engine: " + std::string(dlerror());
        return false;
    }
    std::string missing;
    Resolve(library, "EMA_A_Qor_LoadDataBase", load_, missing);
    Resolve(library, "EMA_A_DeleteDataBase", delete_, missing);
    Resolve(library, "EMA_A_ErrorCode", errorCode_, missing);
    Resolve(library, "EMA_A_ErrorFunc", errorFunc_, missing);
    Resolve(library, "EMA_A_BoardShapeSet", boardShapeSet_, missing);
    Resolve(library, "EMA_Clear_Field", clearField_, missing);
    Resolve(library, "EMA_Calc_Field", calcField_, missing);
    Resolve(library, "EMA_Min_Max_Field", minMaxField_, missing);
    Resolve(library, "EMA_A_FieldMinMax", fieldMinMax_, missing);
    Resolve(library, "EMA_A_FieldGet", fieldGet_, missing);
    Resolve(library, "EMA_A_DisplayBoard", displayBoard_, missing);
    Resolve(library, "EMA_A_DisplayIsotherms", displayIsotherms_, missing);
    Resolve(library, "EMA_A_SetColorTable", setColorTable_, missing);
    Resolve(library, "EMA_A_GetITDensity", getITDensity_, missing);
    Resolve(library, "EMA_A_SetITDensity", setITDensity_, missing);
    Resolve(library, "EMA_A_GetFieldParameters", getFieldParameters_, missing);
    Resolve(library, "EMA_A_SetFieldParameters", setFieldParameters_, missing);
    // With any symbol absent, bound_ stays false, so every wrapper stays inert even though some
    // pointers were filled.
    if (!missing.empty()) {
        why = "The analysis engine " + path + " lacks " + missing;
        return false;
    }
    bound_ = true;
    return true;
}

bool EmEngine::LoadDataBase(const std::string& profileFile) {
    return bound_ && load_(profileFile.c_str()) != 0;
}
void EmEngine::DeleteDataBase() {
    if (bound_) delete_();
}
int EmEngine::ErrorCode() {
    return bound_ ? errorCode_() : 0;
}
int EmEngine::ErrorFunc() {
    return bound_ ? errorFunc_() : 0;
}
bool EmEngine::BoardShapeSet() {
    return bound_ && boardShapeSet_() != 0;
}
void EmEngine::ClearField() {
    if (bound_) clearField_();
}
bool EmEngine::CalcField(int32_t net, double voltage, double frequency) {
    return bound_ && calcField_(net, voltage, frequency) != 0;
}
void EmEngine::MinMaxField() {
    if (bound_) minMaxField_();
}
void EmEngine::FieldMinMax(double& minimum, double& maximum) {
    minimum = maximum = 0;
    if (bound_) fieldMinMax_(&minimum, &maximum);
}
int32_t EmEngine::FieldGet(int32_t x, int32_t y, double& field) {
    field = 0;
    int32_t unused1 = 0;
    double unused2 = 0;
    // Two of the engine's outputs are discarded. The window code uses only the field and treats a
    // return of 2 as a value found.
    return bound_ ? fieldGet_(x, y, &unused1, &field, &unused2) : 0;
}
void EmEngine::DisplayBoard() {
    if (bound_) displayBoard_();
}
void EmEngine::DisplayIsotherms() {
    if (bound_) displayIsotherms_();
}
void EmEngine::SetColorTable(const int32_t* colours16) {
    if (bound_) setColorTable_(colours16);
}
int32_t EmEngine::GetITDensity() {
    return bound_ ? getITDensity_() : 0;
}
void EmEngine::SetITDensity(int32_t density) {
    if (bound_) setITDensity_(density);
}
void EmEngine::GetFieldParameters(FieldParameters& parameters) {
    // Reset first, so an unbound engine hands back default parameters.
    parameters = FieldParameters{};
    if (bound_) getFieldParameters_(&parameters);
}
void EmEngine::SetFieldParameters(const FieldParameters& parameters) {
    if (bound_) setFieldParameters_(&parameters);
}

}  // namespace qor::em
