/*
 * Places a value label for a probe point interactively. Begin creates a text in the layout text
 * array, tagged with a mask and a free link; MoveTo and Turn edit that text; Finish adds a marker
 * text, a leader line and a frame box under the same mask and link. While the label moves, the
 * text, leader and frame are shown with exclusive-or drawing, so ShowOverlay and HideOverlay must
 * alternate: shown_ records which of them ran last, and each edit hides the overlay before the
 * change and shows it after. The text is found again by mask and link each time rather than kept
 * by position. Cancel, or a failed Finish, erases every item with that link.
 */
#include "qor/frontend/label_move.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "qor/kernel/kernel.h"

namespace qor::frontend {

namespace {

constexpr int32_t kXorColour = 15;
constexpr int32_t kXorColourMonochrome = 0;
constexpr int32_t kHollowStyle = 0;
// The frame stands off the text by a fifth of the text's height.
constexpr int32_t kFrameMarginPerHeight = 5;

int64_t squared(int64_t v) {
    return v * v;
}

}  // namespace

LabelLayout LayOutLabel(const ItemFrame& textFrame, int32_t textHeight, int32_t probeX,
                        int32_t probeY) {
    LabelLayout layout;
    // A negative height gives no margin; for example, a height of 50 gives a margin of 10 on each
    // side.
    const int32_t margin = std::max(textHeight, 0) / kFrameMarginPerHeight;
    layout.box = {textFrame.left - margin, textFrame.bottom - margin, textFrame.right + margin,
                  textFrame.top + margin};
    const ItemFrame& b = layout.box;
    // Corners run from bottom-left anticlockwise; because the test is strict, a tie keeps the
    // earlier corner.
    const std::array<std::pair<int32_t, int32_t>, 4> corners{
        {{b.left, b.bottom}, {b.right, b.bottom}, {b.right, b.top}, {b.left, b.top}}};
    int64_t best = INT64_MAX;
    for (const auto& [x, y] : corners) {
        // Differences are taken in 64 bits, so far-apart points do not overflow when squared.
        const int64_t d = squared(int64_t{x} - probeX) + squared(int64_t{y} - probeY);
        if (d < best) {
            best = d;
            layout.leaderX = x;
            layout.leaderY = y;
        }
    }
    // Doubling both sides avoids halving; for example, left 0 and right 10 give 10, and a probe x
    // of 6 gives 12, so the text centre lies left of the probe and the marker gets kHalfTurnAngle.
    const int64_t centreX2 = int64_t{textFrame.left} + textFrame.right;
    layout.markerAngle = centreX2 < 2 * int64_t{probeX} ? kHalfTurnAngle : 0;
    return layout;
}

int LabelMove::Begin(int32_t mask, int32_t probeX, int32_t probeY, const std::string& valueText) {
    // A move already under way is not replaced, and 1 reports the failure.
    if (active()) return 1;
    const int32_t texts = DB_LayoutTextArray();
    const int32_t link = IA_FindFreeLink(texts);
    int32_t charWidth = 0, height = 0;
    if (texts == 0 || link == 0 || G_GetTextSize(0, &charWidth, &height) != 1) return 1;
    LayoutItem text;
    text.kind = kTextItemKind;
    text.mask = mask;
    text.link = link;
    text.x = probeX;
    text.y = probeY;
    text.textSize = height;
    text.text = valueText;
    int32_t position = 0;
    // State is recorded only after the text exists, so a failure leaves mask_ and link_ as they
    // were.
    if (items_.CreateItem(ItemCollection::LayoutTexts, 0, text, position) != 0) return 1;
    mask_ = mask;
    link_ = link;
    probeX_ = probeX;
    probeY_ = probeY;
    textHeight_ = height;
    shown_ = false;
    return 0;
}

int32_t LabelMove::textPosition() const {
    // Searches from position 1 for the first text with this mask and link.
    return active() ? IA_SearchMaskLink(DB_LayoutTextArray(), 1, mask_, link_) : 0;
}

int32_t LabelMove::text() {
    const int32_t position = textPosition();
    // When the text has vanished, the move ends, so later calls find nothing to work on.
    if (position == 0 && active()) end();
    return position;
}

bool LabelMove::readText(int32_t position, LayoutItem& text) const {
    return position != 0 && items_.ReadLabel(ItemCollection::LayoutTexts, 0, position, text) == 0;
}

void LabelMove::drawLeaderAndFrame(bool monochrome) {
    // Uses the layout saved when the overlay was shown, so the erasing draw repeats exactly what
    // the show drew, even if the text has moved since.
    const LabelLayout& l = shownLayout_;
    const int32_t mode = G_GetDrawMode();
    // XOR is added to the current mode, and the mode is restored afterwards.
    G_SetDrawMode(mode | K_DRAW_XOR);
    G_SetColor(monochrome ? kXorColourMonochrome : kXorColour);
    G_SetStyle(kHollowStyle);
    G_Line(probeX_, probeY_, l.leaderX, l.leaderY);
    // G_Rectangle is given a width and height here, not a second corner.
    G_Rectangle(l.box.left, l.box.bottom, l.box.right - l.box.left, l.box.top - l.box.bottom, 0);
    G_SetDrawMode(mode);
}

void LabelMove::ShowOverlay(bool monochrome) {
    // A second show under exclusive-or would wipe the overlay, so it is refused.
    if (!active() || shown_) return;
    const int32_t position = text();
    KRect frame{};
    // When the frame cannot be read, nothing is drawn and shown_ stays false.
    if (position == 0 || I_FrameItem(DB_LayoutTextArray(), position, &frame) != 1) return;
    shownLayout_ = LayOutLabel({frame.left, frame.bottom, frame.right, frame.top}, textHeight_,
                               probeX_, probeY_);
    items_.DrawText(position, monochrome);
    drawLeaderAndFrame(monochrome);
    shown_ = true;
}

void LabelMove::HideOverlay(bool monochrome) {
    if (!active() || !shown_) return;
    // The leader and frame are taken away even when the text has gone meanwhile.
    if (const int32_t position = textPosition(); position != 0)
        items_.EraseText(position, monochrome, false);
    drawLeaderAndFrame(monochrome);
    shown_ = false;
}

void LabelMove::MoveTo(int32_t x, int32_t y, bool monochrome) {
    HideOverlay(monochrome);
    LayoutItem value;
    const int32_t position = text();
    // When the text is gone or cannot be read, the overlay stays hidden and nothing changes.
    if (!readText(position, value)) return;
    value.x = x;
    value.y = y;
    items_.ChangeItem(ItemCollection::LayoutTexts, 0, position, value);
    ShowOverlay(monochrome);
}

void LabelMove::Turn(bool monochrome) {
    HideOverlay(monochrome);
    LayoutItem value;
    const int32_t position = text();
    if (!readText(position, value)) return;
    // Each call turns the label by kLabelTurnAngle from its current angle.
    value.angle = G_AngleAdj(value.angle, kLabelTurnAngle);
    items_.ChangeItem(ItemCollection::LayoutTexts, 0, position, value);
    ShowOverlay(monochrome);
}

void LabelMove::Cancel(bool monochrome) {
    if (!active()) return;
    HideOverlay(monochrome);
    // Removes every text with this mask and link, including the one made by Begin.
    items_.EraseTextsByLink(mask_, link_, monochrome, true);
    end();
}

int LabelMove::Finish(bool monochrome) {
    HideOverlay(monochrome);
    const int32_t position = text();
    KRect frame{};
    // Without a frame there is no layout, so the moved text is left as it is and 1 is returned.
    if (position == 0 || I_FrameItem(DB_LayoutTextArray(), position, &frame) != 1) {
        end();
        return 1;
    }
    const LabelLayout l = LayOutLabel({frame.left, frame.bottom, frame.right, frame.top},
                                      textHeight_, probeX_, probeY_);

    LayoutItem marker;
    marker.kind = kTextItemKind;
    marker.mask = mask_;
    marker.link = link_;
    marker.x = probeX_;
    marker.y = probeY_;
    marker.angle = l.markerAngle;
    marker.textSize = textHeight_;
    marker.text = kLabelMarkerText;
    LayoutItem leader;
    leader.kind = kLineItemKind;
    leader.mask = mask_;
    leader.link = link_;
    leader.x = probeX_;
    leader.y = probeY_;
    // The leader is stored as an offset from the probe to the nearest frame corner.
    leader.dx = l.leaderX - probeX_;
    leader.dy = l.leaderY - probeY_;
    leader.attributes = kLabelLeaderStyle;
    LayoutItem box;
    box.kind = kBoxItemKind;
    box.mask = mask_;
    box.link = link_;
    box.x = l.box.left;
    box.y = l.box.bottom;
    box.dx = l.box.right - l.box.left;
    box.dy = l.box.top - l.box.bottom;

    int status = 0;
    // Creation stops at the first failure.
    for (const LayoutItem* item : {&marker, &leader, &box}) {
        int32_t made = 0;
        if (items_.CreateItem(ItemCollection::LayoutTexts, 0, *item, made) != 0) {
            status = 1;
            break;
        }
    }
    // A label is whole or not there at all.
    if (status != 0) items_.EraseTextsByLink(mask_, link_, monochrome, true);
    end();
    return status;
}

void LabelMove::Forget() {
    // Clears only the drawn bit, without drawing, so the next ShowOverlay draws the text again
    // instead of DrawText skipping it.
    if (!active()) return;
    shown_ = false;
    if (const int32_t position = textPosition(); position != 0)
        I_ChangeItemMask(DB_LayoutTextArray(), position, 0, K_MASK_ITEM_DRAWN);
}

void LabelMove::end() {
    mask_ = link_ = 0;
    shown_ = false;
}

}  // namespace qor::frontend
