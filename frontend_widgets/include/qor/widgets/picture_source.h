// What a main window prints and copies to the clipboard: the picture drawn into a kernel context
// that is open (the printer's), the frames of what is shown besides the board, and the picture of
// the drawing area. The window is its own source unless another is set (a test's, or a front end
// that prints something else).
#pragma once

#include <QImage>
#include <vector>

#include "qor/kernel/kernel.h"

namespace qor::widgets {

class PictureSource {
  public:
    virtual ~PictureSource() = default;
    // Draws the current display state into the open kernel context (printing).
    virtual void DrawPrintedPicture() = 0;
    // The frames joined to the board's to give the print area.
    virtual std::vector<KRect> ShownFrames() const = 0;
    // The drawing area's picture, without the rubber band or crosshair.
    virtual QImage ScreenPicture() = 0;
};

}  // namespace qor::widgets
