/*
 * Filters the main frame's keys. Releases are checked first for Ctrl+F1 help and for a modified
 * Enter that acts as a click. Every press goes to HandleKey, which during a repaint accepts only
 * F10, then tries tool shortcuts, F1-F11 sub-tool buttons and Escape, and finally hands the key to
 * the view controller.
 */
#include "qor/widgets/frame_keys.h"

#include <QCursor>
#include <QKeyEvent>
#include <QToolButton>

#include "qor/widgets/board_view.h"
#include "qor/widgets/frame_menus.h"
#include "qor/widgets/main_frame.h"
#include "qor/widgets/tool_panels.h"
#include "qor/widgets/view_controller.h"

namespace qor::widgets {

FrameKeys::FrameKeys(MainFrame& frame) : QObject(&frame), frame_(frame) {
    setObjectName("FrameKeys");
}

bool FrameKeys::eventFilter(QObject* watched, QEvent* event) {
    // Release handling applies only with a board loaded; unhandled releases go on to the base
    // filter.
    if (event->type() == QEvent::KeyRelease && frame_.isLoaded() &&
        keyReleased(static_cast<QKeyEvent*>(event)))
        return true;
    // Every press is decided by HandleKey; returning true consumes it.
    if (event->type() == QEvent::KeyPress) return HandleKey(static_cast<QKeyEvent*>(event));
    return QObject::eventFilter(watched, event);
}

bool FrameKeys::keyReleased(QKeyEvent* key) {
    if (key->key() == Qt::Key_F1 && (key->modifiers() & Qt::ControlModifier)) {
        frame_.ShowCurrentHelp();
        return true;
    }
    // Enter with a modifier acts as a left click at the pointer inside the drawing area.
    BoardView* view = frame_.view();
    // The pointer in view coordinates; the modified Enter counts only while the pointer is inside
    // the view.
    const QPoint at = view->mapFromGlobal(QCursor::pos());
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) &&
        view->rect().contains(at)) {
        frame_.viewController_->ViewReleased(at, Qt::LeftButton);
        return true;
    }
    return false;
}

void FrameKeys::pressCancelKey() {
    // A full press-and-release stroke, so the latched cancel key records one cancel.
    frame_.view()->cancelKey().pressed();
    frame_.view()->cancelKey().released();
}

bool FrameKeys::HandleKey(QKeyEvent* event) {
    BoardView* view = frame_.view();
    frontend::ToolPanelState& panels = frame_.toolPanels();
    // While repainting every key is consumed, and F10 is the only one acted on.
    if (view->repainting()) {  // while drawing the window takes only the cancel key
        if (event->key() == Qt::Key_F10) pressCancelKey();
        return true;
    }
    // Ctrl and Alt combinations are left for others, e.g. menu shortcuts.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    const int key = event->key();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool operationRunning = view->operationCode() != 0;
    // Tool shortcuts apply only with no running operation, and "*" is taken even when no shortcut
    // is active.
    if (!operationRunning && !event->text().isEmpty() &&
        (panels.shortcutActive() || event->text() == "*")) {
        const char c = event->text().toLatin1().at(0);
        const frontend::ShortcutOutcome o = panels.ShortcutKey(
            c, [this](int menu) { return frame_.menus_->EditMenuEnabled(menu); });
        frame_.ShowMessageLine(panels.messageLine());
        if (o.kind == frontend::ShortcutOutcome::PressTool) frame_.PressTool(o.tool);
        if (o.kind == frontend::ShortcutOutcome::SwitchedMenu) frame_.SelectEditMenu(o.menu);
        return true;
    }
    if (key == Qt::Key_F10) pressCancelKey();
    // F1 to F11 press sub-tool 0 to 10, e.g. F3 clicks subTool(2); F10 has already pressed the
    // cancel key above. Shifted function keys fall through to the view controller.
    if (!shift && key >= Qt::Key_F1 && key <= Qt::Key_F11) {
        QToolButton* b = frame_.tools_->subTool(key - Qt::Key_F1);
        if (b->isEnabled() && b->isVisible()) b->click();
        frame_.viewController_->RefreshReadout();
        return true;
    }
    if (key == Qt::Key_Escape) {
        // Escape clicks the last sub-tool button.
        QToolButton* b = frame_.tools_->subTool(ToolPanels::kButtons - 1);
        if (b->isEnabled() && b->isVisible()) b->click();
        return true;
    }
    return frame_.viewController_->HandleKey(event);
}

}  // namespace qor::widgets
