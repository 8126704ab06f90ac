// Texts as the kernel draws them: runs of characters through the surface's font, and character 12,
// the marker glyph of the analyzers' labels, as a small arrow the kernel draws itself.
#pragma once

#include <cstdint>

#include "qor/kernel/surface.h"

namespace qor::kernel {

constexpr char kMarkerGlyph = 12;

// Draws text with its lower-left corner at x, y, height units high, turned by angle about x, y.
// Each marker glyph fills its character box (0.6 of the height wide) with an arrow whose tip is the
// box's lower-left corner, so a marker text alone points at its own position.
void drawItemText(Surface& s, int32_t x, int32_t y, int32_t height, int32_t angle,
                  const char* text);

}  // namespace qor::kernel
