// The item arrays behind array handles, shared by the calls that read items and those that make
// and change them.
#pragma once

#include <cstdint>
#include <vector>

#include "qor/design/model.h"

namespace qor::kernel {

// The items of an array handle (a symbol's items or the design's layout texts); nullptr for an
// unknown array or with no design open.
std::vector<design::Item>* itemsOfArray(int32_t array);

}  // namespace qor::kernel
