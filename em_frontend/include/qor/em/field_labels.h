// The items of a field intensity label besides its value text: the marker at the probe point, the
// leader from the text towards the probe and the box around the text. All carry the EM label mark
// and the label's link.
#pragma once

#include <cstdint>
#include <string>

#include "qor/frontend/layout_items.h"

namespace qor::em {

// The marker's one character.
inline constexpr char kMarkerChar = 12;
inline constexpr int32_t kLeaderStyle = 2;
inline constexpr int32_t kTurnedHalfThousandths = 180000;

struct LabelParts {
    frontend::LayoutItem marker, leader, box;
};

// The value text lies at (textX, textY) and is textWidth wide; charWidth and charHeight are one
// character's size in the design's text size.
LabelParts FieldLabelParts(int32_t probeX, int32_t probeY, int32_t textX, int32_t textY,
                           int32_t textWidth, int32_t charWidth, int32_t charHeight, int32_t link);

// The value text of a label.
frontend::LayoutItem FieldValueText(int32_t x, int32_t y, const std::string& text, int32_t link);

}  // namespace qor::em
