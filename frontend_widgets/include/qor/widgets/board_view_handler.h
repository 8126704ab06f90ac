// The receiver of what the pointer does over a drawing area (BoardView): the main window's view
// controller, or a test's own.
#pragma once

#include <QPoint>
#include <Qt>

namespace qor::widgets {

class BoardViewHandler {
  public:
    virtual ~BoardViewHandler() = default;
    // The pointer moved to a pixel of the area (not while the area draws or the host is busy).
    virtual void ViewPointerMoved(QPoint pixel) = 0;
    // A mouse button was released over a pixel of the area (not while the area draws).
    virtual void ViewReleased(QPoint pixel, Qt::MouseButton button) = 0;
};

}  // namespace qor::widgets
