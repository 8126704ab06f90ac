// The start-up of a main window stops with this when one of its steps has failed and has already
// told the user why (the window then unloads without touching the engine or the profile). Any
// other exception during start-up is a fault of its own and is reported.
#pragma once

#include <exception>

namespace qor::widgets {

class StartupAbort final : public std::exception {
  public:
    const char* what() const noexcept override { return "start-up aborted"; }
};

}  // namespace qor::widgets
