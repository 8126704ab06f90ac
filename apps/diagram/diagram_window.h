// QORDIAGR's window: the plot of the waveform file with its traces, cursors and measurements.
//
// Mouse on the plot: wheel zooms the time around the pointer (Shift: the values); a left drag
// pans; a right drag frames a region to zoom into; a left click sets cursor 1, a Shift+left or a
// middle click cursor 2. Keys: + and - zoom the time (with Shift the values), the arrow keys pan,
// Home fits everything, Delete clears the cursors.
#pragma once

#include <QFileSystemWatcher>
#include <QMainWindow>
#include <QTimer>
#include <string>

#include "plot.h"
#include "settings.h"
#include "waveform.h"

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QTableWidget;

namespace qor::diagram {

class PlotWidget : public QWidget {
    Q_OBJECT
  public:
    PlotWidget(const Waveform& wave, PlotState& state, const PlotStyle& style,
               QWidget* parent = nullptr);
    QSize sizeHint() const override { return {800, 500}; }

  signals:
    void viewChanged();
    void cursorsChanged();

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    PlotGeometry geometryNow() const { return PlotGeometry(rect(), state_); }

    const Waveform& wave_;
    PlotState& state_;
    const PlotStyle& style_;
    QPoint pressAt_;
    Qt::MouseButton pressButton_ = Qt::NoButton;
    Span pressTime_;
    Span pressValue_;
    bool dragging_ = false;
    QRect band_;
};

class DiagramWindow : public QMainWindow {
    Q_OBJECT
  public:
    // profile may be empty: defaults, and nothing is ever written.
    DiagramWindow(std::string wavePath, std::string profile, QWidget* parent = nullptr);

    // Reads the file again; the view is kept when it still meets the data. False (with the
    // reason in the status bar) when it could not be read; the last data stay shown then.
    bool reload(bool keepView = true);
    bool exportPng(const QString& path);
    bool exportCsv(const QString& path, QString* error = nullptr);
    bool snapshot(const QString& path);

    const Waveform& waveform() const { return wave_; }
    PlotState& plotState() { return state_; }
    PlotWidget* plot() const { return plot_; }
    QListWidget* traceList() const { return traces_; }
    QLabel* cursorLabel() const { return readout_; }
    QTableWidget* measurementTable() const { return measurements_; }
    QString lastError() const { return lastError_; }

  private:
    void buildMenus();
    void fillTraces();
    void refreshReadout();
    void refreshMeasurements();
    void watchFile();
    void chooseTraceColour(int trace);

    std::string wavePath_;
    std::string profile_;
    Waveform wave_;
    PlotState state_;
    PlotStyle style_;
    ViewerSettings settings_;
    PlotWidget* plot_ = nullptr;
    QListWidget* traces_ = nullptr;
    QLabel* readout_ = nullptr;
    QComboBox* reference_ = nullptr;
    QTableWidget* measurements_ = nullptr;
    QAction* gridAction_ = nullptr;
    QAction* pointsAction_ = nullptr;
    QAction* autoReloadAction_ = nullptr;
    QFileSystemWatcher watcher_;
    QTimer reloadTimer_;
    QString lastError_;
    bool filling_ = false;
};

}  // namespace qor::diagram
