// The copper shape of a KiCad pad as a design pad stack.
#pragma once

#include "qor/design/model.h"
#include "sexpr.h"

namespace qor::kicad {

// Shape, width, height, corner radius, outlines and size of a pad, in the pad's own axes with Y
// up; on the back side mirrored (x to -x), as the symbols of back-side footprints are. Number,
// drill and through-hole are left to the caller.
design::PadStack padShape(const Sexpr& pad, bool bottom);

}  // namespace qor::kicad
