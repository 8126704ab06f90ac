/*
 * PlotWidget turns mouse, wheel and key input into changes of a PlotState it shares by reference
 * with DiagramWindow, then repaints through RenderPlot and emits viewChanged or cursorsChanged.
 * DiagramWindow owns the waveform, state, style and settings, builds the plot, trace list, cursor
 * readout, reference combo and measurement table, and wires them together. reload reads the file,
 * re-arms the file watcher, swaps in the new waveform and refreshes every view. A change to the
 * file or its directory restarts a single-shot timer, so a burst of writes causes one reload.
 * Settings are read only after the first reload, because ReadSettings takes the trace count.
 */
#include "diagram_window.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "report.h"

namespace qor::diagram {
namespace {

// Factor per wheel notch or +/- key press; forward zooms by its inverse, backward by it.
constexpr double kZoomStep = 1.25;
// Step handed to PlotState::pan for each arrow key.
constexpr double kPanStep = 0.1;
// Pointer travel (Manhattan) below which a press counts as a click rather than a drag; also the
// smallest side of a right-drag zoom box.
constexpr int kClickSlackPixels = 4;
// Debounce for file-change reloads: each change signal restarts the timer, so only the last one
// within this time triggers a reload.
constexpr int kReloadDelayMs = 300;
// Fixed window size for snapshot, so that offscreen pictures do not depend on a screen.
constexpr QSize kSnapshotSize(1100, 700);

}  // namespace

PlotWidget::PlotWidget(const Waveform& wave, PlotState& state, const PlotStyle& style,
                       QWidget* parent)
    : QWidget(parent), wave_(wave), state_(state), style_(style) {
    // StrongFocus lets the plot take the keyboard after a click or Tab, so keyPressEvent receives
    // the zoom and pan keys.
    setFocusPolicy(Qt::StrongFocus);
    // With tracking off, mouseMoveEvent arrives only while a button is held.
    setMouseTracking(false);
    setMinimumSize(200, 150);
}

void PlotWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    RenderPlot(p, rect(), wave_, state_, style_);
    // band_ is non-null only during a right drag; normalized gives a positive size when the drag
    // goes left or up.
    if (!band_.isNull()) {
        p.setPen(QPen(style_.foreground, 1, Qt::DotLine));
        p.drawRect(band_.normalized());
    }
}

// Records the press point, button and view spans, so every later move computes its pan from the
// view at the press rather than accumulating increments.
void PlotWidget::mousePressEvent(QMouseEvent* e) {
    pressAt_ = e->position().toPoint();
    pressButton_ = e->button();
    pressTime_ = state_.time();
    pressValue_ = state_.value();
    dragging_ = false;
    band_ = {};
}

void PlotWidget::mouseMoveEvent(QMouseEvent* e) {
    if (pressButton_ == Qt::NoButton) return;
    const QPoint at = e->position().toPoint();
    // Small jitter keeps a press a click; once dragging has started, even small moves act.
    if (!dragging_ && (at - pressAt_).manhattanLength() < kClickSlackPixels) return;
    dragging_ = true;
    if (pressButton_ == Qt::LeftButton) {
        // Pan from the view at the press, so that the point under the pointer follows it.
        const QRect area = geometryNow().area();
        // Pixels become data units over the plot area, not the whole widget. Example: area 500 px
        // wide, time span 10 s, pointer 50 px right of the press gives dt = -1 s, so the view
        // shifts earlier and the data follow the pointer.
        const double dt = -(at.x() - pressAt_.x()) / double(area.width()) * pressTime_.width();
        // Screen y grows downward, so dragging down raises both value bounds and the data move
        // down with the pointer.
        const double dv = (at.y() - pressAt_.y()) / double(area.height()) * pressValue_.width();
        state_.setTime({pressTime_.low + dt, pressTime_.high + dt});
        state_.setValue({pressValue_.low + dv, pressValue_.high + dv});
        emit viewChanged();
    } else if (pressButton_ == Qt::RightButton) {
        band_ = QRect(pressAt_, at);
    }
    update();
}

void PlotWidget::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    const PlotGeometry g = geometryNow();
    // A press without a drag is a click; a right click without a drag does nothing.
    if (!dragging_) {
        const bool second =
            pressButton_ == Qt::MiddleButton ||
            (pressButton_ == Qt::LeftButton && (e->modifiers() & Qt::ShiftModifier));
        if (pressButton_ == Qt::LeftButton || second) {
            // Cursor index 0 is the one shown to the user as cursor 1, index 1 as cursor 2.
            state_.setCursor(second ? 1 : 0, g.timeAt(at.x()));
            emit cursorsChanged();
        }
    } else if (pressButton_ == Qt::RightButton) {
        const QRect box = QRect(pressAt_, at).normalized();
        // Frames narrower or lower than the slack are ignored, so a slightly moved right click
        // does not zoom into a sliver.
        if (box.width() >= kClickSlackPixels && box.height() >= kClickSlackPixels) {
            state_.setTime({g.timeAt(box.left()), g.timeAt(box.right())});
            // The bottom pixel maps to the lower value because screen y grows downward.
            state_.setValue({g.valueAt(box.bottom()), g.valueAt(box.top())});
            emit viewChanged();
        }
    }
    // Clearing the button makes moves after the release return early in mouseMoveEvent.
    pressButton_ = Qt::NoButton;
    dragging_ = false;
    band_ = {};
    update();
}

void PlotWidget::wheelEvent(QWheelEvent* e) {
    // angleDelta is in eighths of a degree, 120 per standard notch; high-resolution wheels give
    // fractional notches and proportionally smaller factors.
    const double notches = e->angleDelta().y() / 120.0;
    if (notches == 0) return;
    // One forward notch gives 1.25^-1 = 0.8, the same factor as the + key; one backward notch
    // gives 1.25, as the - key does.
    const double factor = std::pow(kZoomStep, -notches);
    const PlotGeometry g = geometryNow();
    const QPointF at = e->position();
    // The zoom centre is the value or time under the pointer, so that point stays in place.
    if (e->modifiers() & Qt::ShiftModifier) {
        state_.zoomValue(factor, g.valueAt(at.y()));
    } else {
        state_.zoomTime(factor, g.timeAt(at.x()));
    }
    emit viewChanged();
    update();
}

void PlotWidget::keyPressEvent(QKeyEvent* e) {
    // Shift picks the value axis for + and -; the arrow keys ignore it.
    const bool values = e->modifiers() & Qt::ShiftModifier;
    const Span t = state_.time();
    const Span v = state_.value();
    switch (e->key()) {
        case Qt::Key_Plus:
        // Equal is accepted alongside Plus so the unshifted key also zooms in.
        case Qt::Key_Equal:
            values ? state_.zoomValue(1 / kZoomStep, (v.low + v.high) / 2)
                   : state_.zoomTime(1 / kZoomStep, (t.low + t.high) / 2);
            break;
        case Qt::Key_Minus:
        // Shift+minus reports Underscore, so Shift+- still reaches the value zoom.
        case Qt::Key_Underscore:
            values ? state_.zoomValue(kZoomStep, (v.low + v.high) / 2)
                   : state_.zoomTime(kZoomStep, (t.low + t.high) / 2);
            break;
        case Qt::Key_Left:
            state_.pan(-kPanStep, 0);
            break;
        case Qt::Key_Right:
            state_.pan(kPanStep, 0);
            break;
        case Qt::Key_Up:
            state_.pan(0, kPanStep);
            break;
        case Qt::Key_Down:
            state_.pan(0, -kPanStep);
            break;
        case Qt::Key_Home:
            state_.fitAll(wave_);
            break;
        // Delete changes only the cursors, so it emits cursorsChanged and returns before
        // viewChanged.
        case Qt::Key_Delete:
            state_.setCursor(0, std::nullopt);
            state_.setCursor(1, std::nullopt);
            emit cursorsChanged();
            update();
            return;
        default:
            // Unhandled keys go to the base class, which passes them on to the parent.
            QWidget::keyPressEvent(e);
            return;
    }
    // Zoom, pan and Home all alter the view.
    emit viewChanged();
    update();
}

DiagramWindow::DiagramWindow(std::string wavePath, std::string profile, QWidget* parent)
    : QMainWindow(parent), wavePath_(std::move(wavePath)), profile_(std::move(profile)) {
    setWindowTitle(QStringLiteral("QORDIAGR - %1").arg(QString::fromStdString(wavePath_)));
    // The plot keeps references to the window's own wave_, state_ and style_; reload replaces
    // wave_ in place so these references stay valid.
    plot_ = new PlotWidget(wave_, state_, style_);
    traces_ = new QListWidget;
    readout_ = new QLabel;
    readout_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    readout_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    readout_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    readout_->setWordWrap(true);
    reference_ = new QComboBox;
    measurements_ = new QTableWidget;
    measurements_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    measurements_->verticalHeader()->hide();

    auto* side = new QWidget;
    auto* column = new QVBoxLayout(side);
    column->addWidget(new QLabel(tr("Traces (double-click: colour)")));
    column->addWidget(traces_, 1);
    column->addWidget(new QLabel(tr("Cursors")));
    column->addWidget(readout_, 1);

    auto* bottom = new QWidget;
    auto* table = new QVBoxLayout(bottom);
    auto* refRow = new QHBoxLayout;
    refRow->addWidget(new QLabel(tr("Measurements; delay from")));
    refRow->addWidget(reference_, 1);
    table->addLayout(refRow);
    table->addWidget(measurements_);

    auto* top = new QSplitter;
    top->addWidget(plot_);
    top->addWidget(side);
    top->setStretchFactor(0, 4);
    top->setStretchFactor(1, 1);
    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(top);
    split->addWidget(bottom);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    setCentralWidget(split);

    connect(plot_, &PlotWidget::cursorsChanged, this, &DiagramWindow::refreshReadout);
    // fillTraces sets check states, which emits itemChanged; filling_ stops those from being
    // written back. The row equals the trace index because fillTraces adds items in trace order.
    connect(traces_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (filling_) return;
        state_.setVisible(static_cast<std::size_t>(traces_->row(item)),
                          item->checkState() == Qt::Checked);
        refreshReadout();
        plot_->update();
    });
    connect(traces_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { chooseTraceColour(traces_->row(item)); });
    connect(reference_, &QComboBox::currentIndexChanged, this,
            [this](int) { refreshMeasurements(); });

    // Single-shot plus restart on every change signal gives one reload kDelay after the last
    // change.
    reloadTimer_.setSingleShot(true);
    reloadTimer_.setInterval(kReloadDelayMs);
    connect(&reloadTimer_, &QTimer::timeout, this, [this] { reload(true); });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] {
        if (settings_.autoReload) reloadTimer_.start();
    });
    // A file replaced rather than rewritten drops out of the watcher; the directory signal
    // restarts the timer only then, and reload's watchFile adds it back.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        // A file written anew may appear under the watched name only now.
        if (settings_.autoReload && !watcher_.files().contains(QString::fromStdString(wavePath_))) {
            reloadTimer_.start();
        }
    });

    buildMenus();
    // keepView false fits the view to the data; a failed read leaves lastError_ set, which main
    // checks.
    reload(false);
    settings_ = ReadSettings(profile_, wave_.traces());
    style_.showGrid = settings_.grid;
    style_.showPoints = settings_.points;
    style_.traces = settings_.traceColours;
    // settings_ already holds these values, so the toggled handlers return early and nothing is
    // written back at startup.
    gridAction_->setChecked(settings_.grid);
    pointsAction_->setChecked(settings_.points);
    autoReloadAction_->setChecked(settings_.autoReload);
    // Refilled so the swatches use the colours just read.
    fillTraces();
}

void DiagramWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    QAction* reloadAction = file->addAction(tr("&Reload"), this, [this] { reload(true); });
    reloadAction->setShortcut(QKeySequence::Refresh);
    file->addAction(tr("Export &PNG..."), this, [this] {
        const QString path =
            QFileDialog::getSaveFileName(this, tr("Export PNG"), {}, tr("PNG pictures (*.png)"));
        // An empty path means the dialog was cancelled.
        if (!path.isEmpty() && !exportPng(path)) {
            QMessageBox::warning(this, windowTitle(), tr("Can't write the picture: %1").arg(path));
        }
    });
    file->addAction(tr("Export &CSV..."), this, [this] {
        const QString path =
            QFileDialog::getSaveFileName(this, tr("Export CSV"), {}, tr("CSV files (*.csv)"));
        QString error;
        if (!path.isEmpty() && !exportCsv(path, &error)) {
            QMessageBox::warning(this, windowTitle(), error);
        }
    });
    file->addSeparator();
    QAction* quit = file->addAction(tr("&Quit"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);

    QMenu* view = menuBar()->addMenu(tr("&View"));
    QAction* fit = view->addAction(tr("&Fit all"), this, [this] {
        state_.fitAll(wave_);
        plot_->update();
    });
    fit->setShortcut(Qt::Key_Home);
    view->addAction(tr("&Clear cursors"), this, [this] {
        state_.setCursor(0, std::nullopt);
        state_.setCursor(1, std::nullopt);
        refreshReadout();
        plot_->update();
    });
    gridAction_ = view->addAction(tr("&Grid"));
    gridAction_->setCheckable(true);
    connect(gridAction_, &QAction::toggled, this, [this](bool on) {
        // Skips the write when the state is unchanged, as with the constructor's setChecked.
        if (on == settings_.grid) return;
        // The chained assignment keeps the stored setting and the drawing style in step.
        settings_.grid = style_.showGrid = on;
        WriteGrid(profile_, on);
        plot_->update();
    });
    pointsAction_ = view->addAction(tr("Sample &points"));
    pointsAction_->setCheckable(true);
    connect(pointsAction_, &QAction::toggled, this, [this](bool on) {
        if (on == settings_.points) return;
        settings_.points = style_.showPoints = on;
        WritePoints(profile_, on);
        plot_->update();
    });
    autoReloadAction_ = view->addAction(tr("&Reload when the file changes"));
    autoReloadAction_->setCheckable(true);
    connect(autoReloadAction_, &QAction::toggled, this, [this](bool on) {
        if (on == settings_.autoReload) return;
        settings_.autoReload = on;
        WriteAutoReload(profile_, on);
    });

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->addAction(tr("&Mouse and keys"), this, [this] {
        QMessageBox::information(this, windowTitle(),
                                 tr("Wheel: zoom time at the pointer (Shift: values)\n"
                                    "Left drag: pan; right drag: zoom into the framed region\n"
                                    "Left click: cursor 1; Shift+left or middle click: cursor 2\n"
                                    "+ / -: zoom time (Shift: values); arrow keys: pan\n"
                                    "Home: fit all; Delete: clear the cursors; F5: reload"));
    });
}

bool DiagramWindow::reload(bool keepView) {
    ReadResult r = ReadWaveformFile(wavePath_);
    // Re-armed before the success check, so watching continues after a failed read and a later fix
    // of the file can auto-reload.
    watchFile();
    if (!r.waveform) {
        lastError_ = QString::fromStdString(r.error);
        statusBar()->showMessage(lastError_);
        return false;
    }
    // Old count and names decide below whether the trace list must be rebuilt.
    const std::size_t tracesBefore = wave_.traces();
    const std::vector<std::string> namesBefore = wave_.names;
    wave_ = std::move(*r.waveform);
    lastError_.clear();
    // keepView asks PlotState to keep the current view rather than fit the new data.
    state_.setWaveform(wave_, keepView);
    QString note = tr("%1 rows, %2 traces").arg(wave_.rows()).arg(wave_.traces());
    if (wave_.skippedRows > 0) note += tr("; %1 malformed rows left out").arg(wave_.skippedRows);
    if (wave_.cutLastLine) note += tr("; the unfinished last line left out");
    statusBar()->showMessage(note);
    // Rebuilding only on a change avoids resetting the reference combo, which fillTraces clears,
    // on ordinary reloads.
    if (wave_.names != namesBefore || wave_.traces() != tracesBefore) {
        // Settings are reread only when more traces exist than stored colours; otherwise colours
        // chosen in this session stay.
        if (settings_.traceColours.size() < wave_.traces()) {
            settings_ = ReadSettings(profile_, wave_.traces());
            style_.traces = settings_.traceColours;
        }
        fillTraces();
    }
    refreshReadout();
    refreshMeasurements();
    plot_->update();
    return true;
}

void DiagramWindow::watchFile() {
    const QString path = QString::fromStdString(wavePath_);
    // Drops the previously watched file before adding it again, so the watcher holds at most this
    // one file.
    if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
    // A missing file is not watched; the directory watch covers its later creation.
    if (QFileInfo::exists(path)) watcher_.addPath(path);
    const QString dir = QFileInfo(path).absolutePath();
    // The directory is added once and kept across reloads.
    if (!watcher_.directories().contains(dir) && QFileInfo(dir).isDir()) watcher_.addPath(dir);
}

void DiagramWindow::fillTraces() {
    filling_ = true;
    traces_->clear();
    // Clearing the combo fires currentIndexChanged with -1, which refreshMeasurements tolerates;
    // the final call below uses the refilled index.
    reference_->clear();
    for (std::size_t k = 0; k < wave_.traces(); ++k) {
        const QString name = QString::fromStdString(wave_.names[k]);
        auto* item = new QListWidgetItem(name, traces_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(state_.visible(k) ? Qt::Checked : Qt::Unchecked);
        QPixmap swatch(12, 12);
        swatch.fill(style_.traceColour(k));
        item->setIcon(QIcon(swatch));
        // Labels are numbered from 1 before the trace name.
        reference_->addItem(QStringLiteral("%1 %2").arg(k + 1).arg(name));
    }
    filling_ = false;
    refreshMeasurements();
}

void DiagramWindow::chooseTraceColour(int trace) {
    // row() gives -1 for an item not in the list.
    if (trace < 0) return;
    const auto k = static_cast<std::size_t>(trace);
    const QColor chosen = QColorDialog::getColor(style_.traceColour(k), this);
    // A cancelled dialog returns an invalid colour; an unchanged colour is not written.
    if (!chosen.isValid() || chosen == style_.traceColour(k)) return;
    // style_.traces may hold fewer colours than there are traces, so it grows to reach index k.
    if (style_.traces.size() <= k) style_.traces.resize(k + 1);
    style_.traces[k] = chosen;
    settings_.traceColours = style_.traces;
    WriteTraceColour(profile_, k, chosen);
    // Refilled so the list swatch shows the new colour.
    fillTraces();
    plot_->update();
}

void DiagramWindow::refreshReadout() {
    QStringList lines;
    for (const std::string& line : CursorReadout(wave_, state_)) {
        lines << QString::fromStdString(line);
    }
    // An empty readout means no cursor is set, so a hint takes its place.
    readout_->setText(lines.isEmpty() ? tr("Click the plot to set cursor 1, Shift+click for 2")
                                      : lines.join('\n'));
}

void DiagramWindow::refreshMeasurements() {
    // currentIndex is -1 while the combo is empty; trace 0 is used then.
    const int reference = std::max(0, reference_->currentIndex());
    const auto rows = MeasurementRows(wave_, static_cast<std::size_t>(reference));
    measurements_->clear();
    measurements_->setColumnCount(static_cast<int>(kMeasurementColumns.size()));
    measurements_->setRowCount(static_cast<int>(rows.size()));
    QStringList header;
    for (const char* c : kMeasurementColumns) header << QString::fromUtf8(c);
    measurements_->setHorizontalHeaderLabels(header);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < static_cast<int>(kMeasurementColumns.size()); ++c) {
            // Each row must hold at least as many cells as kMeasurementColumns has entries.
            measurements_->setItem(
                r, c,
                new QTableWidgetItem(QString::fromStdString(
                    rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])));
        }
    }
    measurements_->resizeColumnsToContents();
}

bool DiagramWindow::exportPng(const QString& path) {
    // Same size as the widget but at least 200 by 150, its minimum, so a never-shown widget still
    // renders a usable picture.
    QImage image(plot_->size().expandedTo(QSize(200, 150)), QImage::Format_ARGB32);
    QPainter p(&image);
    RenderPlot(p, image.rect(), wave_, state_, style_);
    // The painter must end before the image is saved.
    p.end();
    // QSaveFile writes to a temporary and replaces the target only on commit, so a failed export
    // leaves an existing file untouched.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    if (!image.save(&out, "PNG")) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

bool DiagramWindow::exportCsv(const QString& path, QString* error) {
    const std::string text = CsvText(wave_, state_);
    QSaveFile out(path);
    // Short-circuits at the first failing step; a short write counts as failure, and commit runs
    // only after a full write.
    const bool ok = out.open(QIODevice::WriteOnly) &&
                    out.write(text.data(), static_cast<qint64>(text.size())) ==
                        static_cast<qint64>(text.size()) &&
                    out.commit();
    if (!ok && error != nullptr) *error = tr("Can't create/write to file: %1").arg(path);
    return ok;
}

bool DiagramWindow::snapshot(const QString& path) {
    // Sizing, polishing and activating the layout lets grab capture a laid-out window without it
    // ever being shown, as main does offscreen.
    resize(kSnapshotSize);
    ensurePolished();
    if (QLayout* l = layout()) l->activate();
    const QPixmap picture = grab();
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    if (!picture.save(&out, "PNG")) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

}  // namespace qor::diagram
