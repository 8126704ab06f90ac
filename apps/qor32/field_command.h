// qor32 field: the near field of the nets of a net parameter file, written as pictures and JSON.
#pragma once

#include <string>
#include <vector>

namespace qor::cli {

int runField(const std::vector<std::string>& args);

}  // namespace qor::cli
