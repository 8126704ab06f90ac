// Per-component results of the last analysis, read by database component index.
//
// A C++ entry beside the C exports: a caller linked against QORTHM32 gets exactly the case and
// junction temperature the solver computed for each component (and the board range it found),
// never a value looked up at a point, where another component or a board cell may answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qorthm32.h"

namespace qor::thm {

struct ComponentResult {
    std::int32_t index = 0;  // host database component index
    std::string deviceName;  // the device name the load read, empty when none
    bool known = false;      // the device was found in a library of the set at load
    bool changed = false;    // the parameters differ from the library's or were edited
    ComponentParameters parameters{};
    std::string packageName;  // the name of the package type code, empty for an unknown code
    double caseC = 0;
    double junctionC = 0;
};

struct BoardRange {
    double minC = 0;
    double maxC = 0;
};

// The result of the component with this database index; nothing when it has no slot.
QOR_API std::optional<ComponentResult> componentResult(std::int32_t index) noexcept;

// Every component in slot order (the order of THM_A_LLComponentFirst/Next).
QOR_API std::vector<ComponentResult> componentResults() noexcept;

// The lowest and highest board cell of the last analysis; nothing before an analysis.
QOR_API std::optional<BoardRange> boardRange() noexcept;

}  // namespace qor::thm
