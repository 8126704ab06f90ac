// The version every program of the suite prints for --version.
#pragma once

namespace qor::apps {

inline constexpr const char* kVersion = "1.1.0";

}  // namespace qor::apps
