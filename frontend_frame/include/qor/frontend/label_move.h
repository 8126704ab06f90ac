// The label move (the view's operation 7): a label's value text, made at a probe point, follows
// the pointer with a leader back to the probe point and a frame around it, all drawn in
// exclusive-or over the picture so that a second drawing takes them away; a second click fixes
// the label as four layout items that share one link and the analyzer's temporary mark: the value
// text, the marker glyph at the probe point, the leader and the frame. Both analyzers' labels
// (temperatures, fields) are moved by it.
#pragma once

#include <cstdint>
#include <string>

#include "qor/frontend/layout_items.h"

namespace qor::frontend {

// The marker glyph: an arrow whose tip is the text position.
inline constexpr char kLabelMarkerText[] = "\x0C";
// The style of a label's leader line.
inline constexpr int32_t kLabelLeaderStyle = 2;
// A half turn and the turn of one press of the label's turn sub-tool, in thousandths of a degree.
inline constexpr int32_t kHalfTurnAngle = 180000;
inline constexpr int32_t kLabelTurnAngle = 45000;

// Where the items of a label lie around its value text.
struct LabelLayout {
    ItemFrame box;                     // the frame: the text's frame grown by a fifth of its height
    int32_t leaderX = 0, leaderY = 0;  // the frame corner nearest to the probe point
    int32_t markerAngle = 0;           // a half turn when the text lies left of the probe point
};

// The layout of a label whose value text has the frame textFrame and the height textHeight.
LabelLayout LayOutLabel(const ItemFrame& textFrame, int32_t textHeight, int32_t probeX,
                        int32_t probeY);

class LabelMove {
  public:
    explicit LabelMove(LayoutItems& items) : items_(items) {}

    // Makes the value text at the probe point in the design's label text size, under a new free
    // link and with the analyzer's temporary mark, and starts moving it; 1 when the kernel refuses
    // (nothing is left behind).
    int Begin(int32_t mask, int32_t probeX, int32_t probeY, const std::string& valueText);
    bool active() const { return link_ != 0; }
    int32_t link() const { return link_; }
    // The value text's position in the layout texts (found by its link, so that the texts before
    // it may come and go); 0 when no move runs or the text has gone.
    int32_t textPosition() const;

    // The following draw into the kernel context the caller has opened.
    // Draws the value text, its leader and its frame in exclusive-or (once).
    void ShowOverlay(bool monochrome);
    // Takes a shown overlay away again.
    void HideOverlay(bool monochrome);
    // The value text moves to a point (the pointer's, snapped by the caller as it wishes).
    void MoveTo(int32_t x, int32_t y, bool monochrome);
    // The value text turns by 45 degrees.
    void Turn(bool monochrome);
    // The overlay is taken away and the value text removed.
    void Cancel(bool monochrome);
    // The overlay is taken away and the marker, leader and frame are made beside the value text;
    // 1 when the kernel refuses one of them (the label's items are then removed). The move ends
    // either way.
    int Finish(bool monochrome);

    // The picture was replaced by a drawing of its own: whatever the overlay had drawn is gone.
    void Forget();

  private:
    // The value text's position; a text that has gone (the labels deleted by a reload) ends the
    // move without touching any other item.
    int32_t text();
    bool readText(int32_t position, LayoutItem& text) const;
    void drawLeaderAndFrame(bool monochrome);
    void end();

    LayoutItems& items_;
    int32_t mask_ = 0;
    int32_t link_ = 0;
    int32_t probeX_ = 0, probeY_ = 0;
    int32_t textHeight_ = 0;
    bool shown_ = false;
    LabelLayout shownLayout_;
};

}  // namespace qor::frontend
