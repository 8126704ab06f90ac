/*
 * Binds the thermal engine's exported library calls into a table of function pointers and forwards
 * each LibraryEngine method through that table. The file-based Bind loads the engine with dlopen
 * and hands a dlsym resolver to the resolver-based Bind, so both paths share one check. Binding is
 * all-or-nothing: the table replaces calls_ only when every name resolves. Names the engine takes
 * as fixed buffers are first copied into zero-filled arrays of the engine's size. Name lists walk
 * the engine's first/next pair until it stops answering 1 or a fixed cap is reached.
 */
#include "library_engine.h"

#include <dlfcn.h>

#include <array>
#include <cstring>

namespace qor::thermal {

namespace {

// The engine's fixed name buffers: library names up to 32 characters, device names up to 20.
constexpr size_t kLibraryNameBytes = 33;
constexpr size_t kDeviceNameBytes = 21;
// The set holds at most this many names; the walk stops there whatever the engine answers.
constexpr int kMaxSetNames = THM_SET_MAX_LIBRARIES;
// Caps the device-name walk in DeviceNames in the same way kMaxSetNames caps the set walk.
constexpr int kMaxDevices = THM_LIBRARY_MAX_DEVICES;

// Copies at most N-1 characters into a zero-initialised array, so the buffer always ends in a
// terminator and a longer name is cut: a 40-character library name reaches the engine as its first
// 32 characters.
template <size_t N>
std::array<char, N> buffer(const std::string& text) {
    std::array<char, N> b{};
    std::strncpy(b.data(), text.c_str(), N - 1);
    return b;
}

}  // namespace

// One pointer per exported call, each typed by decltype of the header's prototype so every call
// below is checked against the declared signature.
struct BoundLibraryEngine::Calls {
    decltype(&THM_S_Begin) setBegin = nullptr;
    decltype(&THM_S_End) setEnd = nullptr;
    decltype(&THM_S_Save) setSave = nullptr;
    decltype(&THM_S_Add) setAdd = nullptr;
    decltype(&THM_S_Delete) setDelete = nullptr;
    decltype(&THM_S_GetFirst) setFirst = nullptr;
    decltype(&THM_S_GetNext) setNext = nullptr;
    decltype(&THM_L_LibrarySelect) select = nullptr;
    decltype(&THM_L_LibraryFree) free = nullptr;
    decltype(&THM_L_LibraryClose) close = nullptr;
    decltype(&THM_L_DeviceGetFirst) deviceFirst = nullptr;
    decltype(&THM_L_DeviceGetNext) deviceNext = nullptr;
    decltype(&THM_G_GetDeviceParametersLib) deviceOfLibrary = nullptr;
    decltype(&THM_C_DataCreate) compileCreate = nullptr;
    decltype(&THM_C_DataCompile) compileLine = nullptr;
    decltype(&THM_C_DataClose) compileClose = nullptr;
};

BoundLibraryEngine::BoundLibraryEngine() = default;
BoundLibraryEngine::~BoundLibraryEngine() = default;

bool BoundLibraryEngine::Bind(const std::string& engineFile, std::string& why) {
    // The engine stays loaded for the life of the process, like the model it holds.
    void* library = dlopen(engineFile.c_str(), RTLD_NOW | RTLD_LOCAL);
    // dlerror can return null, and then the file name itself stands in the reason.
    if (!library) {
        const char* error = dlerror();
        why = "Can't load the analysis engine: " + std::string(error ? error : engineFile);
        return false;
    }
    return Bind([library](const std::string& name) { return dlsym(library, name.c_str()); }, why);
}

bool BoundLibraryEngine::Bind(const std::function<void*(const std::string&)>& resolve,
                              std::string& why) {
    // Built in a local and moved into calls_ only after every name resolves, so a failed Bind
    // leaves calls_ as it was.
    auto calls = std::make_unique<Calls>();
    std::string missing;
    // Every find runs even after a miss, so the reason lists all missing names, comma-separated:
    // two misses give "THM_S_Begin, THM_S_End".
    const auto find = [&](const char* name, auto& function) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(resolve(name));
        if (!function) missing += (missing.empty() ? "" : ", ") + std::string(name);
    };
    find("THM_S_Begin", calls->setBegin);
    find("THM_S_End", calls->setEnd);
    find("THM_S_Save", calls->setSave);
    find("THM_S_Add", calls->setAdd);
    find("THM_S_Delete", calls->setDelete);
    find("THM_S_GetFirst", calls->setFirst);
    find("THM_S_GetNext", calls->setNext);
    find("THM_L_LibrarySelect", calls->select);
    find("THM_L_LibraryFree", calls->free);
    find("THM_L_LibraryClose", calls->close);
    find("THM_L_DeviceGetFirst", calls->deviceFirst);
    find("THM_L_DeviceGetNext", calls->deviceNext);
    find("THM_G_GetDeviceParametersLib", calls->deviceOfLibrary);
    find("THM_C_DataCreate", calls->compileCreate);
    find("THM_C_DataCompile", calls->compileLine);
    find("THM_C_DataClose", calls->compileClose);
    if (!missing.empty()) {
        why = "The analysis engine lacks " + missing;
        return false;
    }
    calls_ = std::move(calls);
    return true;
}

// Unbound, every call answers as the engine does when it has nothing to work on.
int BoundLibraryEngine::SetBegin() {
    return calls_ ? calls_->setBegin() : THM_SET_NOT_BEGUN;
}
void BoundLibraryEngine::SetEnd() {
    if (calls_) calls_->setEnd();
}
int BoundLibraryEngine::SetSave() {
    return calls_ ? calls_->setSave() : THM_SET_NOT_BEGUN;
}
int BoundLibraryEngine::SetAdd(const std::string& name) {
    if (!calls_) return THM_SET_NOT_BEGUN;
    // The engine receives the padded copy, so a name longer than its buffer is truncated rather
    // than overrunning it.
    const auto b = buffer<kLibraryNameBytes>(name);
    return calls_->setAdd(b.data());
}
void BoundLibraryEngine::SetDelete(const std::string& name) {
    if (!calls_) return;
    auto b = buffer<kLibraryNameBytes>(name);
    calls_->setDelete(b.data());
}
std::vector<std::string> BoundLibraryEngine::SetNames() {
    std::vector<std::string> names;
    if (!calls_) return names;
    std::array<char, kLibraryNameBytes> b{};
    // The walk stops on the first answer other than 1 or after kMaxSetNames names: with three
    // stored names the engine is asked four times (first, next, next, next).
    for (int ok = calls_->setFirst(b.data()); ok == 1 && int(names.size()) < kMaxSetNames;
         ok = calls_->setNext(b.data())) {
        names.emplace_back(b.data());
        // Clearing the buffer between calls keeps a shorter name from carrying the tail of the
        // previous longer one.
        b.fill(0);
    }
    return names;
}
int BoundLibraryEngine::LibrarySelect(const std::string& path) {
    // The path is passed as the string's own characters, not through a fixed-size buffer.
    return calls_ ? calls_->select(path.c_str()) : THM_LIB_NO_FILE;
}
std::vector<std::string> BoundLibraryEngine::DeviceNames() {
    std::vector<std::string> names;
    if (!calls_) return names;
    std::array<char, kDeviceNameBytes> b{};
    // Same walk as SetNames, with the device buffer size and the device cap.
    for (int ok = calls_->deviceFirst(b.data()); ok == 1 && int(names.size()) < kMaxDevices;
         ok = calls_->deviceNext(b.data())) {
        names.emplace_back(b.data());
        b.fill(0);
    }
    return names;
}
void BoundLibraryEngine::LibraryFree() {
    if (calls_) calls_->free();
}
int BoundLibraryEngine::LibraryClose() {
    // Unbound, closing reports 0 since nothing is open.
    return calls_ ? calls_->close() : 0;
}
bool BoundLibraryEngine::DeviceOfLibrary(const std::string& device, const std::string& libraryPath,
                                         DeviceRecord& record) {
    if (!calls_) return false;
    const auto b = buffer<kDeviceNameBytes>(device);
    // The engine fills record; only an answer of exactly 1 counts as found.
    return calls_->deviceOfLibrary(b.data(), libraryPath.c_str(), &record) == 1;
}
int BoundLibraryEngine::CompileCreate(const std::string& sourcePath,
                                      const std::string& libraryName) {
    // Unbound, compiling answers as if the source could not be found.
    if (!calls_) return THM_COMPILE_NO_SOURCE;
    const auto b = buffer<kLibraryNameBytes>(libraryName);
    return calls_->compileCreate(sourcePath.c_str(), b.data());
}
int BoundLibraryEngine::CompileLine() {
    return calls_ ? calls_->compileLine() : THM_COMPILE_NO_SOURCE;
}
int BoundLibraryEngine::CompileClose() {
    return calls_ ? calls_->compileClose() : 0;
}

}  // namespace qor::thermal
