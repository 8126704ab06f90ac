/*
 * Builds the layout items that label a probed field value: a marker character at the probe point,
 * a leader line from the text toward that point, and a box around the text. All items share the EM
 * label mask and the caller's link, so they can be handled as one label.
 */
#include "qor/em/field_labels.h"

#include "qor/kernel/kernel.h"

namespace qor::em {

frontend::LayoutItem FieldValueText(int32_t x, int32_t y, const std::string& text, int32_t link) {
    frontend::LayoutItem t;
    t.kind = frontend::kTextItemKind;
    t.mask = K_MASK_EM_LABEL;
    t.link = link;
    t.x = x;
    t.y = y;
    t.text = text;
    return t;
}

LabelParts FieldLabelParts(int32_t probeX, int32_t probeY, int32_t textX, int32_t textY,
                           int32_t textWidth, int32_t charWidth, int32_t charHeight, int32_t link) {
    LabelParts p;
    // The text counts as left of the probe only when it ends before the probe's x. Overlapping
    // text is laid out as if it were on the right.
    const bool textLeft = textX + textWidth < probeX;
    // The text's edge that faces the probe point, and one character beyond it.
    const int32_t edge = textLeft ? textX + textWidth : textX;
    const int32_t beyond = textLeft ? edge + charWidth : edge - charWidth;

    p.marker = FieldValueText(probeX, probeY, std::string(1, kMarkerChar), link);
    // The marker is turned when the text sits on its left, so it faces the text.
    p.marker.angle = textLeft ? kTurnedHalfThousandths : 0;

    p.leader.kind = frontend::kLineItemKind;
    p.leader.mask = K_MASK_EM_LABEL;
    p.leader.link = link;
    p.leader.attributes = kLeaderStyle;
    p.leader.x = beyond;
    // The leader starts half a character below textY, at the text's vertical middle.
    p.leader.y = textY + charHeight / 2;
    // The leader stops one character short of the probe on the text's side, leaving the marker
    // uncovered.
    const int32_t endX = textLeft ? probeX - charWidth : probeX + charWidth;
    p.leader.dx = endX - p.leader.x;
    p.leader.dy = probeY - p.leader.y;

    p.box.kind = frontend::kBoxItemKind;
    p.box.mask = K_MASK_EM_LABEL;
    p.box.link = link;
    // The box is padded by one character on each side and starts half a character above the text,
    // two characters tall.
    p.box.x = textX - charWidth;
    p.box.y = textY - charHeight / 2;
    p.box.dx = textWidth + 2 * charWidth;
    p.box.dy = 2 * charHeight;
    return p;
}

}  // namespace qor::em
