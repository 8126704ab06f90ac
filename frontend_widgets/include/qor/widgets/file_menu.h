// The File menu's printing and clipboard items of a main window ("Printer &Setup", "&Print",
// "Copy Screen to Clipboard") and what they print and copy: by default the window's own picture
// (it is its own PictureSource).
#pragma once

#include <QImage>
#include <vector>

#include "qor/kernel/kernel.h"
#include "qor/widgets/picture_source.h"

class QMenu;
class QPrinter;

namespace qor::widgets {

class MainFrame;

class FileMenu : public PictureSource {
  public:
    // Adds the items to the window's File menu.
    explicit FileMenu(MainFrame& frame);

    bool PrinterSetup();
    int PrintPicture(QPrinter& printer);
    bool CopyScreen();
    void SetSource(PictureSource* source) { source_ = source ? source : this; }

    // PictureSource: the view's drawing of the current display state, the frames of the notes,
    // copper and dimension symbols when shown (and of the temporary labels in the isotherm
    // display), and the drawing area's picture repainted.
    void DrawPrintedPicture() override;
    std::vector<KRect> ShownFrames() const override;
    QImage ScreenPicture() override;

  private:
    void buildItems(QMenu* menu);

    MainFrame& frame_;
    PictureSource* source_ = this;
};

}  // namespace qor::widgets
