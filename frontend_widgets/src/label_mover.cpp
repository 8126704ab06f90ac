/*
 * Runs the interactive move of one analyzer label on the board view, through calls from MainFrame
 * and from the view's picture-replaced signal. Start claims the view by setting its operation code
 * to the label-move value. PointerMoved and SubTool drive the move inside the view's drawing
 * steps, and Clicked or a cancel ends it. Each entry point first checks that the move is still
 * active and that the view's operation code is still its own, so an operation cleared from outside
 * is noticed. ended() gives the view back to the idle state.
 */
#include "qor/widgets/label_mover.h"

#include <algorithm>
#include <cmath>

#include "qor/kernel/kernel.h"
#include "qor/widgets/board_view.h"
#include "qor/widgets/main_frame.h"

namespace qor::widgets {

namespace {

// Rounds to the nearest design unit and clamps to ±BoardView::kDesignLimitUnits; std::lround
// rounds halves away from zero, so 12.5 gives 13 and -12.5 gives -13.
int32_t designUnits(double v) {
    constexpr long kLimit = BoardView::kDesignLimitUnits;
    return static_cast<int32_t>(std::clamp(std::lround(v), -kLimit, kLimit));
}

}  // namespace

bool LabelMover::monochrome() const {
    return frame_.view()->state().monochrome();
}

// Returns false when the view is busy with another operation or the move is refused; on success
// the overlay is drawn at once.
bool LabelMover::Start(double probeX, double probeY, const std::string& valueText) {
    BoardView& view = *frame_.view();
    if (move_.active() && view.operationCode() != frontend::kOperationLabelMove) {
        // A move whose operation was cleared from outside (the host's "EX"): its text goes.
        move_.Forget();
        move_.Cancel(monochrome());
    }
    // Only an idle view can start a move; a move left over from a cleared operation was disposed
    // of just above.
    if (view.operationCode() != frontend::kOperationIdle) return false;
    // The label mask follows the analyzer, the same choice MainFrame::DeleteLabelTexts makes.
    const int32_t mask =
        frame_.analyzer() == frontend::Analyzer::Em ? K_MASK_EM_LABEL : K_MASK_THERMAL_LABEL;
    if (move_.Begin(mask, designUnits(probeX), designUnits(probeY), valueText) != 0) {
        frame_.messages().ReportError(kItemRefusedError, valueText);
        return false;
    }
    // Kept so that Clicked can name the text if the final placement is refused.
    valueText_ = valueText;
    view.setOperationCode(frontend::kOperationLabelMove);
    // Lets the frame disable its menus and tool panel while the move runs.
    frame_.OperationChanged();
    view.DrawingStep([this] { move_.ShowOverlay(monochrome()); });
    return true;
}

bool LabelMover::PointerMoved(double x, double y, bool shiftHeld) {
    BoardView& view = *frame_.view();
    if (!move_.active() || view.operationCode() != frontend::kOperationLabelMove) return false;
    // Without Shift the point snaps through the view state; holding Shift keeps the raw pointer
    // position.
    if (!shiftHeld) std::tie(x, y) = view.state().Snapped(x, y);
    const int32_t ux = designUnits(x), uy = designUnits(y);
    view.DrawingStep([this, ux, uy] {
        move_.MoveTo(ux, uy, monochrome());
        // Its text gone (the labels deleted by a reload), the move has ended.
        if (!move_.active()) ended();
    });
    return true;
}

// Places the label at its last position; a refusal is reported only after the operation has ended,
// so the view is already idle when the message box shows.
bool LabelMover::Clicked() {
    BoardView& view = *frame_.view();
    if (!move_.active() || view.operationCode() != frontend::kOperationLabelMove) return false;
    // The whole picture is drawn again below, the fixed label with the others: the overlay need
    // not be taken away first.
    move_.Forget();
    const int status = move_.Finish(monochrome());
    ended();
    if (status != 0) frame_.messages().ReportError(kItemRefusedError, valueText_);
    view.Invalidate();
    view.Repaint();
    return true;
}

// Only the turn and cancel sub-tools belong to the move; for any other it returns false so that
// MainFrame::PressSubTool passes the sub-tool on to OperationSubTool.
bool LabelMover::SubTool(int subTool) {
    BoardView& view = *frame_.view();
    if (!move_.active() || view.operationCode() != frontend::kOperationLabelMove) return false;
    if (subTool == kTurnSubTool) {
        view.DrawingStep([this] { move_.Turn(monochrome()); });
        return true;
    }
    if (subTool == kCancelSubTool) {
        view.DrawingStep([this] { move_.Cancel(monochrome()); });
        ended();
        return true;
    }
    return false;
}

// After the picture is replaced the old overlay is no longer on screen, so it is forgotten and
// drawn again on the new picture.
void LabelMover::PictureReplaced() {
    if (!move_.active()) return;
    move_.Forget();
    frame_.view()->DrawingStep([this] { move_.ShowOverlay(monochrome()); });
}

void LabelMover::ended() {
    frame_.view()->ClearOperation();
    frame_.OperationChanged();
}

}  // namespace qor::widgets
