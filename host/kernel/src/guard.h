// Nothing throws across the C boundary: every exported call runs its body through guard(), which
// keeps the text of what went wrong for DB_LastError.
#pragma once

#include <utility>

#include "qor/platform/c_boundary.h"
#include "state.h"

namespace qor::kernel {

template <typename R, typename F>
R guard(R failure, F&& body) noexcept {
    return platform::cBoundary(failure, std::forward<F>(body),
                               [](const char* what) { state().lastError = what; });
}

}  // namespace qor::kernel
