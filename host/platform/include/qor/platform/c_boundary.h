// Nothing throws across a C boundary: every exported call runs its body through cBoundary(), which
// turns whatever the body throws into the call's failure result.
#pragma once

#include <exception>
#include <utility>

namespace qor::platform {

// Runs `body`; when it throws, hands the exception's text ("internal error" for anything that is
// not a std::exception) to `report` and returns `failure`.
template <class Result, class Body, class Report>
Result cBoundary(Result failure, Body&& body, Report&& report) noexcept {
    // The text is handed over inside the handler, while the exception still lives.
    const auto tell = [&](const char* what) noexcept {
        try {
            report(what);
        } catch (...) {
        }
    };
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception& e) {
        tell(e.what());
    } catch (...) {
        tell("internal error");
    }
    return failure;
}

// The same without a report.
template <class Result, class Body>
Result cBoundary(Result failure, Body&& body) noexcept {
    return cBoundary(failure, std::forward<Body>(body), [](const char*) {});
}

// For calls without a result: whatever the body throws ends the call.
template <class Body>
void cBoundary(Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
    }
}

}  // namespace qor::platform
