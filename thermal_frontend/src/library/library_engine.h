// The thermal engine's library calls that the library tools use: the set of active libraries
// (THM_S_), one library file (THM_L_), a device of one library (THM_G_GetDeviceParametersLib)
// and the compiler (THM_C_). BoundLibraryEngine binds them by name from the engine's file;
// tests may put another behind the interface.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qorthm32.h"

namespace qor::thermal {

class LibraryEngine {
  public:
    virtual ~LibraryEngine() = default;

    // The set of active libraries: 0 or the engine's code (3000 and up).
    virtual int SetBegin() = 0;
    virtual void SetEnd() = 0;
    virtual int SetSave() = 0;
    virtual int SetAdd(const std::string& name) = 0;
    virtual void SetDelete(const std::string& name) = 0;
    // The set's names as stored.
    virtual std::vector<std::string> SetNames() = 0;

    // One library file: 0 or the engine's code (1000 and up).
    virtual int LibrarySelect(const std::string& path) = 0;
    // The selected library's device names in table order.
    virtual std::vector<std::string> DeviceNames() = 0;
    virtual void LibraryFree() = 0;
    virtual int LibraryClose() = 0;
    // One device of one library file; false when it is not found.
    virtual bool DeviceOfLibrary(const std::string& device, const std::string& libraryPath,
                                 DeviceRecord& record) = 0;

    // The compiler: 0 or the engine's code; CompileLine reads one source line per call (0 while
    // lines remain, 2002 at the end with the library written).
    virtual int CompileCreate(const std::string& sourcePath, const std::string& libraryName) = 0;
    virtual int CompileLine() = 0;
    virtual int CompileClose() = 0;
};

class BoundLibraryEngine : public LibraryEngine {
  public:
    BoundLibraryEngine();
    ~BoundLibraryEngine() override;
    // Binds the calls from the engine's file (loaded once for the process); false with the reason.
    bool Bind(const std::string& engineFile, std::string& why);
    // The same, through a resolver of exported names.
    bool Bind(const std::function<void*(const std::string&)>& resolve, std::string& why);
    bool bound() const { return calls_ != nullptr; }

    int SetBegin() override;
    void SetEnd() override;
    int SetSave() override;
    int SetAdd(const std::string& name) override;
    void SetDelete(const std::string& name) override;
    std::vector<std::string> SetNames() override;
    int LibrarySelect(const std::string& path) override;
    std::vector<std::string> DeviceNames() override;
    void LibraryFree() override;
    int LibraryClose() override;
    bool DeviceOfLibrary(const std::string& device, const std::string& libraryPath,
                         DeviceRecord& record) override;
    int CompileCreate(const std::string& sourcePath, const std::string& libraryName) override;
    int CompileLine() override;
    int CompileClose() override;

  private:
    struct Calls;
    std::unique_ptr<Calls> calls_;
};

}  // namespace qor::thermal
