// The settings panel across the top of a main window (F_MenuPan): the zoom box with its two
// magnifier buttons, "Redra&w", the zoom mode, the grid switch, the grid and snap boxes, the angle
// snap and the analysis read-out. It only shows values and tells what was typed or chosen; the
// view controller acts on it.
#pragma once

#include <QWidget>
#include <array>
#include <string>

#include "qor/frontend/view_state.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qor::widgets {

class SettingsPanel : public QWidget {
    Q_OBJECT
  public:
    // readoutLabel: the read-out's caption ("Temp: "), with its text number (0: none);
    // magnifyOnRelease: the magnifier buttons act on their release (the EM window), not on their
    // press.
    SettingsPanel(const std::string& readoutLabel, int readoutNumber, bool magnifyOnRelease,
                  QWidget* parent);

    // The zoom modes' items (Current, Center, Board, Component), set at start-up.
    void FillZoomModes();
    void SetZoomMode(int index);
    // The zoom, grid and snap lists from the kernel's tables in the state's unit, then the
    // current values.
    void FillLists(const frontend::ViewState& state);
    void ShowZoom(const frontend::ViewState& state);
    void ShowSteps(const frontend::ViewState& state);
    void ShowAngleSnap(const frontend::ViewState& state);
    // The grid switch, set without telling.
    void SetGridChecked(bool on);
    // The analysis read-out (F_TempMsg).
    void SetReadout(const std::string& text);

    std::string zoomText() const;
    // The grid (0) or snap (1) box's text.
    std::string stepText(int which) const;
    std::string angleSnapText() const;
    // Whether a box was typed into since it was last shown: 0 zoom, 1 grid, 2 snap.
    bool edited(int box) const { return edited_.at(static_cast<size_t>(box)); }
    void ClearEdited(int box) { edited_.at(static_cast<size_t>(box)) = false; }

  signals:
    void redrawPressed();
    // A magnifier button acted: 0 in, 1 out.
    void magnifyPressed(int button);
    void zoomModeChosen(int index);
    // The zoom box was left (chosen: an entry of its list was picked).
    void zoomEntered(bool chosen);
    // The grid (0) or snap (1) box was left.
    void stepEntered(int which, bool chosen);
    void angleSnapEntered();
    void gridToggled(bool on);

  private:
    void connectControls(bool magnifyOnRelease);

    QComboBox* zoomCombo_ = nullptr;
    QComboBox* zoomMode_ = nullptr;
    std::array<QToolButton*, 2> magnify_{};
    QPushButton* redrawButton_ = nullptr;
    QCheckBox* gridCheck_ = nullptr;
    std::array<QComboBox*, 2> gridSnap_{};
    QLineEdit* angleSnap_ = nullptr;
    QLabel* readout_ = nullptr;
    std::array<bool, 3> edited_{};
};

}  // namespace qor::widgets
