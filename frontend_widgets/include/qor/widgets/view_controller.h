// The view of a main window: the View, Preferences and Unit menus' view items, the settings
// panel's zoom, grid and snap, the scroll bars, the pointer over the drawing area (read-out, box
// zoom and copy, clicks handed to the front end), the view's keys, the reference point and the EM
// window's drawing commands. It acts on the window's BoardView and receives the area's pointer
// input as its handler.
#pragma once

#include <QObject>
#include <QPoint>
#include <array>
#include <cstdint>
#include <string>

#include "qor/widgets/board_view_handler.h"

class QAction;
class QKeyEvent;
class QMenu;

namespace qor::widgets {

class BoardView;
class MainFrame;
class SettingsPanel;

class ViewController : public QObject, public BoardViewHandler {
    Q_OBJECT
  public:
    // Adds the view's items to the Preferences menu and the View and Unit menus to the window's
    // menu bar, and connects the settings panel and the scroll bars.
    ViewController(MainFrame& frame, QMenu* preferences);

    // Start-up and reload: the temporary labels deleted, the layers and auxiliary symbols read,
    // the grid, snap and angle from the kernel, the lists filled.
    void InitializeState();
    // The kernel's current zoom with the origin at 0,0; without one, the board fills the area
    // (again once the area has its size).
    void StartZoom();
    // The drawing area changed its size.
    void AreaResized();

    void RedrawView();
    void CentreOn(double x, double y);
    void ZoomToBox(double width, double height, double x, double y);
    bool ExecuteFrameCommand(const std::string& command);
    void ReferencePointKey(char kind);
    // The view's own keys (arrows, Shift+U/D/V/B/S/Z/P/G/R); true when the key was taken.
    bool HandleKey(QKeyEvent* event);
    bool PickComponentInfo(double x, double y, QPoint pixel);
    int32_t pickApertureUnits() const { return pickApertureUnits_; }
    // The X and Y read-out of the last pointer position.
    void RefreshReadout();
    // The last pointer position over the area.
    QPoint lastPixel() const { return lastPixel_; }

    // BoardViewHandler
    void ViewPointerMoved(QPoint pixel) override;
    void ViewReleased(QPoint pixel, Qt::MouseButton button) override;

  private:
    QAction* viewItem(QMenu* menu, const char* name, const char* text, int number, bool checkable);
    void buildPreferenceItems(QMenu* preferences);
    void buildViewMenu();
    void buildUnitMenu();
    void connectControls();
    void changePicture();
    void afterZoom();
    void updateScrollBars();
    void zoomEntered(bool chosen);
    void stepEntered(int which, bool chosen);
    void magnify(int button);
    void boxCompleted(QPoint pixel, QPointF point);

    MainFrame& frame_;
    BoardView& view_;
    SettingsPanel& settings_;
    QAction* coordsAction_ = nullptr;
    QAction* trueSizeAction_ = nullptr;
    std::array<QAction*, 3> measureActions_{};
    std::array<QAction*, 2> unitActions_{};
    bool settingScroll_ = false;
    bool fitOnResize_ = false;
    QPoint lastPixel_;
    double lastX_ = 0, lastY_ = 0;
    double boxX_ = 0, boxY_ = 0;
    int32_t pickApertureUnits_ = 0;
};

}  // namespace qor::widgets
