/*
 * Loads the analysis engine library from the folder of the library holding this code and resolves
 * its entry points under a name prefix, so the rest of the frontend reaches the engine only
 * through EngineBinding. Bind must succeed before the other methods act; until then they return
 * false or 0, or do nothing. A failed Bind puts its reason into why: either the loader's error or
 * every missing symbol at once. When withParameters_ is set, the parameter calls and the session
 * object are bound from the same library as well.
 */
#include "qor/frontend/engine_binding.h"

#include <dlfcn.h>

#include <filesystem>

namespace qor::frontend {

namespace {

// The folder of the library holding this code: the engines are installed beside it.
std::string OwnFolder() {
    Dl_info info{};
    // If dladdr fails, the folder is empty and the path becomes "/" followed by library_.
    if (dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || !info.dli_fname) return {};
    return std::filesystem::path(info.dli_fname).parent_path().string();
}

template <typename F>
void Resolve(void* library, const std::string& name, F& function, std::string& missing) {
    // Each missing name is added to a comma-separated list, so a single message can name all of
    // them.
    function = reinterpret_cast<F>(dlsym(library, name.c_str()));
    if (!function) missing += (missing.empty() ? "" : ", ") + name;
}

}  // namespace

bool EngineBinding::Bind(std::string& why) {
    // Calling Bind again after a success does not load the library a second time.
    if (bound_) return true;
    const std::string path = OwnFolder() + "/" + library_;
    // The engine stays loaded for the life of the process, like the model it holds.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        why = "Can't load the analysis engine: " + std::string(dlerror());
        return false;
    }
    std::string missing;
    Resolve(library, prefix_ + "A_Qor_LoadDataBase", load_, missing);
    Resolve(library, prefix_ + "A_DeleteDataBase", delete_, missing);
    Resolve(library, prefix_ + "A_ErrorCode", errorCode_, missing);
    Resolve(library, prefix_ + "A_ErrorFunc", errorFunc_, missing);
    if (withParameters_) {
        Resolve(library, prefix_ + "A_LoadParameters", loadParameters_, missing);
        Resolve(library, prefix_ + "A_SaveParameters", saveParameters_, missing);
        std::string lacking;
        // The session resolves its own symbols through the same handle, and the names it lacks are
        // merged into missing.
        if (!session_.Bind(
                [library](const std::string& name) { return dlsym(library, name.c_str()); },
                lacking))
            missing += (missing.empty() ? "" : ", ") + lacking;
    }
    // On failure bound_ stays false, so a later Bind calls dlopen again.
    if (!missing.empty()) {
        why = "The analysis engine " + path + " lacks " + missing;
        return false;
    }
    bound_ = true;
    return true;
}

bool EngineBinding::LoadDataBase(const std::string& profileFile) {
    return bound_ && load_(profileFile.c_str()) != 0;
}
bool EngineBinding::LoadParameters() {
    // A null loadParameters_ counts as success once the engine is bound; SaveParameters follows
    // the same rule.
    return bound_ && (!loadParameters_ || loadParameters_() != 0);
}
bool EngineBinding::SaveParameters() {
    return bound_ && (!saveParameters_ || saveParameters_() != 0);
}
void EngineBinding::DeleteDataBase() {
    if (bound_) delete_();
}
int EngineBinding::ErrorCode() {
    return bound_ ? errorCode_() : 0;
}
int EngineBinding::ErrorFunc() {
    return bound_ ? errorFunc_() : 0;
}
void EngineBinding::KeepSession() {
    if (bound_) session_.Keep();
}
void EngineBinding::RestoreSession() {
    if (bound_) session_.Restore();
}

}  // namespace qor::frontend
