/*
 * Loads the thermal analysis engine library at run time and exposes its entry points to the rest
 * of the front end. Bind opens the library once and resolves every call listed in
 * QOR_THERMAL_ENGINE_CALLS, under its THM_ name, into calls_. It then hands the session a lookup
 * that maps exported names back to those pointers. The other methods forward to calls_ only once
 * bound_ is set; otherwise they do nothing or return false or zero.
 */
#include "qor/thermal/thermal_engine.h"

#include <dlfcn.h>

#include <filesystem>

namespace qor::thermal {

namespace {

// The folder of the library holding this code: the engine is installed beside it.
std::string OwnFolder() {
    Dl_info info{};
    // Asks the loader which loaded object holds this function; if that fails, the caller gets an
    // empty folder.
    if (dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || !info.dli_fname) return {};
    return std::filesystem::path(info.dli_fname).parent_path().string();
}

}  // namespace

bool ThermalEngine::Bind(std::string& why) {
    if (bound_) return true;
    // An empty folder_ means the engine is looked for beside the library holding this code; a
    // second call after success does nothing.
    const std::string path = (folder_.empty() ? OwnFolder() : folder_) + "/" + kLibrary;
    // The engine stays loaded for the life of the process, like the model it holds.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        why = "Can't load the analysis engine: " + std::string(dlerror());
        return false;
    }
    std::string missing;
    // Each failed lookup is appended to missing, so one message names them all, e.g. "THM_X,
    // THM_Y", instead of stopping at the first.
    const auto resolve = [&](const char* name, auto& call) {
        call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(
            dlsym(library, (std::string("THM_") + name).c_str()));
        if (!call) missing += (missing.empty() ? "THM_" : ", THM_") + std::string(name);
    };
#define QOR_THERMAL_RESOLVE(name) resolve(#name, calls_.name);
    QOR_THERMAL_ENGINE_CALLS(QOR_THERMAL_RESOLVE)
#undef QOR_THERMAL_RESOLVE
    if (!missing.empty()) {
        why = "The analysis engine " + path + " lacks " + missing;
        return false;
    }
    std::string lacking;
    session_.Bind([this](const std::string& name) { return Call(name); }, lacking);
    // Set only after every listed call resolved, so the forwarding methods below never reach an
    // unresolved pointer.
    bound_ = true;
    return true;
}

// Maps a THM_ name back to the pointer Bind resolved for it, or nullptr for a name outside the
// call list.
void* ThermalEngine::Call(const std::string& exportedName) const {
#define QOR_THERMAL_CALL_BY_NAME(name) \
    if (exportedName == "THM_" #name) return reinterpret_cast<void*>(calls_.name);
    QOR_THERMAL_ENGINE_CALLS(QOR_THERMAL_CALL_BY_NAME)
#undef QOR_THERMAL_CALL_BY_NAME
    return nullptr;
}

void ThermalEngine::KeepSession() {
    if (bound_) session_.Keep();
}

void ThermalEngine::RestoreSession() {
    if (bound_) session_.Restore();
}

bool ThermalEngine::LoadDataBase(const std::string& profileFile) {
    return bound_ && calls_.A_Qor_LoadDataBase(profileFile.c_str()) != 0;
}
bool ThermalEngine::LoadParameters() {
    return bound_ && calls_.A_LoadParameters() != 0;
}
bool ThermalEngine::SaveParameters() {
    return bound_ && calls_.A_SaveParameters() != 0;
}
void ThermalEngine::DeleteDataBase() {
    if (bound_) calls_.A_DeleteDataBase();
}
int ThermalEngine::ErrorCode() {
    return bound_ ? calls_.A_ErrorCode() : 0;
}
int ThermalEngine::ErrorFunc() {
    return bound_ ? calls_.A_ErrorFunc() : 0;
}

}  // namespace qor::thermal
