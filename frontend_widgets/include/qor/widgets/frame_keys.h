// The keys of a main window, seen before its controls see them: the tool shortcuts ("*" and two
// characters), F1 to F11 for the sub-tools, Escape for sub-tool 10, F10 as the cancel key of
// drawing loops (the only key taken while the area draws), Ctrl+F1 for the current help topic,
// Enter with a modifier as a click at the pointer, and the view's own keys.
#pragma once

#include <QObject>

class QKeyEvent;

namespace qor::widgets {

class MainFrame;

class FrameKeys : public QObject {
    Q_OBJECT
  public:
    explicit FrameKeys(MainFrame& frame);

    // A key pressed in the window; true when it was taken.
    bool HandleKey(QKeyEvent* event);

  protected:
    // Installed on the window's controls.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool keyReleased(QKeyEvent* event);
    void pressCancelKey();

    MainFrame& frame_;
};

}  // namespace qor::widgets
