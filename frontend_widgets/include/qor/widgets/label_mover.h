// The label move of a main window (the view's operation 7): a label's value text made at a probe
// point follows the pointer (snapped to the snap step unless Shift is held) with its leader and
// frame in exclusive-or; sub-tool 0 turns it by 45 degrees, sub-tool 10 cancels it (the text is
// removed), and the next click on the drawing area fixes the label as its four layout items.
#pragma once

#include <string>

#include "qor/frontend/label_move.h"
#include "qor/frontend/layout_items.h"

namespace qor::widgets {

class MainFrame;

class LabelMover {
  public:
    explicit LabelMover(MainFrame& frame) : frame_(frame), move_(items_) {}

    // Makes the value text at the probe point and starts the move; false when another operation
    // runs or the kernel refused the text (told to the user with code 10).
    bool Start(double probeX, double probeY, const std::string& valueText);
    bool active() const { return move_.active(); }
    int32_t link() const { return move_.link(); }

    // The following are true when a label move ran and took the event.
    // The pointer moved to a design point.
    bool PointerMoved(double x, double y, bool shiftHeld);
    // A click on the drawing area: the label is fixed.
    bool Clicked();
    // A sub-tool pressed: 0 turns, 10 cancels; others are left to the front end.
    bool SubTool(int subTool);
    // The drawing area's picture was replaced: the overlay is shown again over the new one.
    void PictureReplaced();

    static constexpr int kTurnSubTool = 0;
    static constexpr int kCancelSubTool = 10;
    // The error table's code of a label item the kernel refused.
    static constexpr int kItemRefusedError = 10;

  private:
    bool monochrome() const;
    void ended();

    MainFrame& frame_;
    frontend::KernelLayoutItems items_;
    frontend::LabelMove move_;
    std::string valueText_;
};

}  // namespace qor::widgets
