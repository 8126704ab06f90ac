/*
 * Connects a MainFrame's BoardView, settings panel, scroll bars and menus to the view's ViewState
 * and the kernel's drawing calls. The constructor builds the preference, View and Unit menu items,
 * wires the panel and view signals, and registers itself as the view's handler, which calls back
 * ViewPointerMoved, ViewReleased and HandleKey. Option changes write to the ViewState and then go
 * through changePicture. Zoom changes go through afterZoom, which refreshes the zoom text, the
 * pick aperture, the scroll bars, the picture and the read-out. At start-up InitializeState runs
 * before StartZoom. fitOnResize_ keeps the whole board fitted on resizes until the user zooms or
 * scrolls.
 */
#include "qor/widgets/view_controller.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <string_view>
#include <tuple>

#include "qor/frontend/list_parser.h"
#include "qor/frontend/text_utils.h"
#include "qor/frontend/view_state.h"
#include "qor/kernel/kernel.h"
#include "qor/widgets/board_view.h"
#include "qor/widgets/colour_legend.h"
#include "qor/widgets/frame_prompts.h"
#include "qor/widgets/label_mover.h"
#include "qor/widgets/main_frame.h"
#include "qor/widgets/painter_surface.h"
#include "qor/widgets/settings_panel.h"
#include "qor/widgets/shared_dialogs.h"
#include "qor/widgets/tool_panels.h"

namespace qor::widgets {

using frontend::LocalText;
using frontend::ViewState;

namespace {

constexpr int32_t kRatsnestColour = 66;
constexpr int32_t kWhite = 15;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The auxiliary symbols: name and number offset below the negated hierarchy number.
struct AuxiliarySymbol {
    const char* name;
    int32_t offset;
    int32_t AuxiliarySymbols::*slot;
};
constexpr AuxiliarySymbol kAuxiliary[] = {
    {"@COPPAR", 400, &AuxiliarySymbols::copper},
    {"@BRDNOTES", 200, &AuxiliarySymbols::notes},
    {"@BRDDIM", 300, &AuxiliarySymbols::dimensions},
    {"@AGAPMSK", 800, &AuxiliarySymbols::airGapMask},
};

// The context help topics (menu, item) of the view's menu items, thermal and EM.
struct HelpPair {
    const char* name;
    int thermalMenu, thermalItem, emMenu, emItem;
};
// Each entry gives a thermal and an EM (menu, item) pair; menu items not listed here get no help
// connection.
constexpr HelpPair kHelpTopics[] = {
    {"M_ScrollBars", 3, 1, 2, 1},   {"M_ColorPalette", 3, 1, 2, 1}, {"M_ActiveOnTop", 3, 1, 2, 1},
    {"M_Stacked", 3, 1, 2, 1},      {"M_Coords", 3, 1, 2, 1},       {"M_XYMeasure(0)", 3, 1, 2, 1},
    {"M_XYMeasure(1)", 3, 1, 2, 1}, {"M_XYMeasure(2)", 3, 1, 2, 1}, {"M_ActiveLayers", 6, 1, 5, 1},
    {"M_TrueSize", 6, 2, 5, 1},     {"M_PadFrames", 6, 3, 5, 4},    {"M_Nodes", 6, 4, 5, 5},
    {"M_Ratsnest", 6, 5, 5, 6},     {"M_Copper", 6, 6, 5, 7},       {"M_Notes", 6, 7, 5, 13},
    {"M_Dimensions", 6, 8, 5, 14},  {"M_Mirror", 6, 9, 5, 8},       {"M_Monochrome", 6, 10, 5, 9},
    {"M_Inches", 7, 3, 6, 1},       {"M_Millimetres", 7, 4, 6, 1},
};

}  // namespace

ViewController::ViewController(MainFrame& frame, QMenu* preferences)
    : QObject(&frame), frame_(frame), view_(*frame.view_), settings_(*frame.settings_) {
    setObjectName("ViewController");
    buildPreferenceItems(preferences);
    buildViewMenu();
    buildUnitMenu();
    connectControls();
    view_.SetHandler(this);
}

// A menu item of the view; choosing it first sets its context help topic.
QAction* ViewController::viewItem(QMenu* menu, const char* name, const char* text, int number,
                                  bool checkable) {
    QAction* a = menu->addAction(QString::fromUtf8(text));
    a->setObjectName(name);
    // A number of 0 leaves the action untagged.
    if (number) SetTag(a, number);
    a->setCheckable(checkable);
    // One help connection is made for each matching entry. The EM or thermal pair is chosen by the
    // frame's analyzer at the time the item is built.
    for (const HelpPair& h : kHelpTopics) {
        if (std::string_view(h.name) != name) continue;
        const bool em = frame_.analyzer() == frontend::Analyzer::Em;
        connect(a, &QAction::triggered, this,
                [this, m = em ? h.emMenu : h.thermalMenu, i = em ? h.emItem : h.thermalItem] {
                    if (frame_.help_) frame_.help_->ShowContextHelp(m, i, 0, 0);
                });
    }
    return a;
}

// ---- menus and controls -------------------------------------------------------------------------

void ViewController::buildPreferenceItems(QMenu* prefs) {
    QAction* scrollBars = viewItem(prefs, "M_ScrollBars", "Scroll Bars", 991161, true);
    scrollBars->setShortcut(QKeySequence("Ctrl+R"));
    scrollBars->setChecked(true);
    // Toggling hides or shows both scroll bars together.
    connect(scrollBars, &QAction::toggled, this, [this](bool on) {
        frame_.hScroll_->setVisible(on);
        frame_.vScroll_->setVisible(on);
    });
    QAction* palette = viewItem(prefs, "M_ColorPalette", "Color Palette", 3928, true);
    palette->setChecked(true);
    connect(palette, &QAction::toggled, &frame_.legend(), &QWidget::setVisible);
    prefs->addSeparator();
    // Each item sets or clears only its own bit in layerOrder: on gives layerOrder | bit, off
    // gives layerOrder & ~bit.
    const auto layerOrderItem = [&](const char* name, const char* text, int number, int32_t bit) {
        QAction* a = viewItem(prefs, name, text, number, true);
        connect(a, &QAction::toggled, this, [this, bit](bool on) {
            ViewState& s = view_.state();
            s.layerOrder = on ? s.layerOrder | bit : s.layerOrder & ~bit;
            changePicture();
        });
    };
    layerOrderItem("M_ActiveOnTop", "Active Layer On &Top", 99178, frontend::kActiveLayerOnTop);
    layerOrderItem("M_Stacked", "&Stacked Layers", 9982, frontend::kStackedLayers);
    prefs->addSeparator();
    coordsAction_ = viewItem(prefs, "M_Coords", "X/Y Coords:", 991417, false);
    coordsAction_->setShortcut(QKeySequence("Ctrl+M"));
    // Each trigger switches between distance and coordinate read-out and renames the item to
    // match.
    connect(coordsAction_, &QAction::triggered, this, [this] {
        ViewState& s = view_.state();
        s.distanceMode = !s.distanceMode;
        coordsAction_->setText(
            q(s.distanceMode ? LocalText("Distance:", 99575) : LocalText("X/Y Coords:", 991417)));
        RefreshReadout();
    });
    // The group makes the three origin items exclusive; item index i is cast directly to
    // MeasureOrigin, so the item order follows that enum.
    auto* measure = new QActionGroup(this);
    const char* measureTexts[] = {"&Centre", "&Board Datum", "&RefPoint"};
    const int measureNumbers[] = {9916, 9913, 9969};
    for (int i = 0; i < 3; ++i) {
        const std::string name = "M_XYMeasure(" + std::to_string(i) + ")";
        QAction* a = viewItem(prefs, name.c_str(), measureTexts[i], measureNumbers[i], true);
        measure->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] {
            view_.state().measureOrigin = static_cast<frontend::MeasureOrigin>(i);
            RefreshReadout();
        });
        measureActions_[static_cast<size_t>(i)] = a;
    }
    // Centre, index 0, starts checked, as InitializeState resets it.
    measureActions_[0]->setChecked(true);
}

void ViewController::buildViewMenu() {
    QMenu* viewMenu = frame_.menuBar()->addMenu(tr("&View"));
    viewMenu->setObjectName("M_View");
    QAction* active = viewItem(viewMenu, "M_ActiveLayers", "&Active Layers", 998, false);
    connect(active, &QAction::triggered, this, [this] {
        // The picture is redrawn only when the Active Layers prompt returns true.
        if (!frame_.prompts().ActiveLayers(frame_, view_.layers())) return;
        changePicture();
    });
    const auto drawFlagItem = [&](const char* name, const char* text, int number, int32_t flag) {
        QAction* a = viewItem(viewMenu, name, text, number, true);
        connect(a, &QAction::triggered, this, [this, flag] {
            view_.state().ToggleDrawFlag(flag);
            changePicture();
        });
        return a;
    };
    trueSizeAction_ = viewItem(viewMenu, "M_TrueSize", "&True Size", 9986, true);
    // The check mark is read back from the state after the toggle, because the stored flag is the
    // negative kDrawNotTrueSize.
    connect(trueSizeAction_, &QAction::triggered, this, [this] {
        ViewState& s = view_.state();
        s.ToggleDrawFlag(frontend::kDrawNotTrueSize);
        trueSizeAction_->setChecked(s.trueSize());
        changePicture();
    });
    drawFlagItem("M_PadFrames", "&Pad Frames", 9963, frontend::kDrawPadFrames);
    QAction* nodes = viewItem(viewMenu, "M_Nodes", "&Nodes", 9959, true);
    connect(nodes, &QAction::triggered, this, [this](bool on) {
        ViewState& s = view_.state();
        s.nodes = on;
        // Drawn or taken away at once in exclusive-or, without a full repaint.
        view_.DrawingStep([&s] {
            G_SetDrawMode(s.ContextFlags(false) | frontend::kDrawXorBits);
            N_DrawAllNodes(1);
            G_SetDrawMode(s.ContextFlags(false));
        });
        // Drawing was done straight onto the view, so the cached picture is dropped and later
        // repaints match the new state.
        view_.Invalidate();
    });
    QAction* ratsnest = viewItem(viewMenu, "M_Ratsnest", "&Ratsnest", 9967, true);
    connect(ratsnest, &QAction::triggered, this, [this](bool on) {
        view_.state().ratsnest = on;
        // Turning the ratsnest off needs a full repaint; turning it on draws over the current
        // picture.
        if (!on) {
            changePicture();
            return;
        }
        view_.DrawingStep([] {
            G_SetColor(kRatsnestColour);
            const int32_t nets = DB_NetMap();
            int32_t cursor = OM_GetFirst(nets);
            // OM_SearchMask walks cursor through the nets matching mask arguments 1 and 1,
            // returning 0 when done; each match gets its ratsnest drawn.
            for (int32_t net; (net = OM_SearchMask(nets, &cursor, 1, 1)) != 0;)
                N_DrawNetRatsnest(net);
        });
        view_.Invalidate();
    });
    // flag points to the ViewState bool that the item sets to its check state.
    const auto extra = [&](const char* name, const char* text, int number, bool ViewState::*flag) {
        QAction* a = viewItem(viewMenu, name, text, number, true);
        connect(a, &QAction::triggered, this, [this, flag](bool on) {
            view_.state().*flag = on;
            changePicture();
        });
    };
    extra("M_Copper", "Co&pper", 99427, &ViewState::copper);
    extra("M_Notes", "N&otes", 15293, &ViewState::notes);
    extra("M_Dimensions", "&Dimensions", 157, &ViewState::dimensions);
    drawFlagItem("M_Mirror", "&Mirror", 9953, frontend::kDrawMirror);
    drawFlagItem("M_Monochrome", "Monochrome", 99907, frontend::kDrawMonochrome);
}

void ViewController::buildUnitMenu() {
    QMenu* unitMenu = frame_.menuBar()->addMenu(tr("&Unit"));
    unitMenu->setObjectName("M_Unit");
    auto* units = new QActionGroup(this);
    unitActions_[0] = viewItem(unitMenu, "M_Inches", "Inches", 39126, true);
    unitActions_[1] = viewItem(unitMenu, "M_Millimetres", "Millimetres", 39127, true);
    unitActions_[0]->setChecked(true);
    for (int i = 0; i < 2; ++i) {
        units->addAction(unitActions_[static_cast<size_t>(i)]);
        // Choosing the current unit again does nothing; a real change refills the panel's lists,
        // whose texts depend on the unit.
        connect(unitActions_[static_cast<size_t>(i)], &QAction::triggered, this, [this, i] {
            ViewState& s = view_.state();
            if (s.unit() == i) return;
            s.setUnit(i);
            settings_.FillLists(s);
            RefreshReadout();
        });
    }
}

void ViewController::connectControls() {
    connect(&view_, &BoardView::messageChanged, &frame_,
            [this](const QString& text) { frame_.ShowMessageLine(text.toStdString()); });
    connect(&view_, &BoardView::beepRequested, &frame_, &MainFrame::Beep);
    // When the view clamps the zoom or adjusts the grid, the panel shows the corrected value.
    connect(&view_, &BoardView::zoomClamped, this, [this] { settings_.ShowZoom(view_.state()); });
    connect(&view_, &BoardView::gridAdjusted, this,
            [this](int) { settings_.ShowSteps(view_.state()); });

    connect(&settings_, &SettingsPanel::magnifyPressed, this, &ViewController::magnify);
    connect(&settings_, &SettingsPanel::redrawPressed, this, &ViewController::RedrawView);
    connect(&settings_, &SettingsPanel::zoomModeChosen, this, [this](int index) {
        // The index is clamped to 0..3, the four modes FillZoomModes lists, before it is cast to
        // ZoomMode.
        view_.state().zoomMode = static_cast<frontend::ZoomMode>(std::clamp(index, 0, 3));
        RedrawView();
    });
    connect(&settings_, &SettingsPanel::zoomEntered, this, &ViewController::zoomEntered);
    connect(&settings_, &SettingsPanel::stepEntered, this, &ViewController::stepEntered);
    connect(&settings_, &SettingsPanel::angleSnapEntered, this, [this] {
        ViewState& s = view_.state();
        if (!s.SetAngleSnapText(settings_.angleSnapText())) frame_.Beep();
        settings_.ShowAngleSnap(s);
    });
    connect(&settings_, &SettingsPanel::gridToggled, this, [this](bool on) {
        ViewState& s = view_.state();
        if (s.gridOn == on) return;
        s.gridOn = on;
        changePicture();
    });
    for (QScrollBar* bar : {frame_.hScroll_, frame_.vScroll_}) {
        // A user scroll stops fit-on-resize and moves one origin axis; the vertical position is
        // negated before it becomes the Y origin.
        connect(bar, &QScrollBar::valueChanged, this, [this, bar](int position) {
            ViewState& s = view_.state();
            if (settingScroll_) return;  // positions set by the program repaint on their own
            fitOnResize_ = false;
            if (bar == frame_.hScroll_)
                s.setOrigin(frontend::ScrollOrigin(position), s.originY());
            else
                s.setOrigin(s.originX(), -frontend::ScrollOrigin(position));
            changePicture();
        });
    }
    // Only the EM window runs frmCmd_ text, and every text change is tried as a command.
    connect(frame_.frmCmd_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (frame_.analyzer() == frontend::Analyzer::Em) ExecuteFrameCommand(text.toStdString());
    });
}

// Every option that changes the picture discards the cached one and repaints.
void ViewController::changePicture() {
    view_.Invalidate();
    view_.Repaint();
}

// ---- start-up -----------------------------------------------------------------------------------

void ViewController::InitializeState() {
    // Runs at start-up and again on each reload, always before StartZoom.
    ViewState& s = view_.state();
    frame_.DeleteLabelTexts();
    view_.layers().ReadFromKernel();
    AuxiliarySymbols& symbols = view_.symbols();
    for (const AuxiliarySymbol& a : kAuxiliary) {
        // An existing auxiliary symbol is hidden and a missing one is created; either way its
        // number goes into the matching AuxiliarySymbols slot.
        int32_t number = S_FindSymbol(a.name);
        if (number != 0)
            S_MaskSymbol(number, K_MASK_SYMBOL_HIDDEN, K_MASK_SYMBOL_HIDDEN);
        else
            number = S_CreateSymbol(-frame_.values().hierarchy - a.offset, a.name);
        symbols.*(a.slot) = number;
    }
    s.measureOrigin = frontend::MeasureOrigin::Centre;
    measureActions_[0]->setChecked(true);
    // The grid, snap and angle steps start from the system tables, chosen for this analyzer; the
    // grid itself starts off, in both the state and the panel.
    const frontend::InitialSteps steps =
        frontend::InitialGridSnap(E_SysTable(K_SYSTABLE_GRID), E_SysTable(K_SYSTABLE_SNAP),
                                  E_SysTable(K_SYSTABLE_ANGLE_SNAP), frame_.analyzer());
    s.gridStep = steps.grid;
    s.snapStep = steps.snap;
    s.angleSnap = steps.angle;
    s.gridOn = false;
    settings_.SetGridChecked(false);
    // The view's background takes the kernel's background colour.
    QPalette p = view_.palette();
    p.setColor(QPalette::Window, PaletteColour(G_BackgroundColor()));
    view_.setPalette(p);
    // FillLists comes last, once the steps are set, because it also shows them.
    settings_.FillLists(s);
}

void ViewController::StartZoom() {
    ViewState& s = view_.state();
    const int32_t zoom = frontend::SelectedEntry(E_SysTable(K_SYSTABLE_ZOOM));
    // A board with an outline is shown whole once the area has its size: a board placed away
    // from the origin (as imported boards are) would otherwise open on an empty area.
    fitOnResize_ = zoom <= 0 || view_.state().extent.valid;
    // A positive selected zoom opens at that zoom, centred on the origin; 0 or less fits the
    // board.
    if (zoom > 0) {
        s.setZoom(zoom);
        s.setOrigin(0, 0);
    } else {
        view_.ZoomToBoard();
    }
    // The pick aperture in design units is the kernel aperture times the zoom: 4 at zoom 25 gives
    // 100.
    pickApertureUnits_ = G_PickAperture() * s.zoom();
    settings_.ShowZoom(s);
    updateScrollBars();
    view_.Invalidate();
}

void ViewController::AreaResized() {
    // Does nothing before the frame is loaded, or once the user has zoomed or scrolled.
    if (!fitOnResize_ || !frame_.isLoaded()) return;
    view_.ZoomToBoard();
    settings_.ShowZoom(view_.state());
    updateScrollBars();
}

void ViewController::updateScrollBars() {
    // settingScroll_ makes the valueChanged handlers ignore these changes made by the program.
    settingScroll_ = true;
    frame_.hScroll_->setValue(view_.state().hScrollPosition());
    frame_.vScroll_->setValue(view_.state().vScrollPosition());
    settingScroll_ = false;
}

// ---- zoom ---------------------------------------------------------------------------------------

void ViewController::RedrawView() {
    ViewState& s = view_.state();
    // A text that still shows the current zoom keeps it exactly (the text is rounded).
    const std::string text = settings_.zoomText();
    if (text != s.ZoomText()) s.setZoom(frontend::ZoomFromText(text, s.unit(), s.zoom()));
    switch (s.zoomMode) {
        case frontend::ZoomMode::Current:
            break;
        case frontend::ZoomMode::Center:
            s.setOrigin(0, 0);
            break;
        case frontend::ZoomMode::Board:
            view_.ZoomToBoard();
            break;
        case frontend::ZoomMode::Component: {
            const bool em = frame_.analyzer() == frontend::Analyzer::Em;
            const std::string prompt = LocalText(
                em ? "Zoom on component: ( Comp Name ) " : "Zoom on component : ( Comp Name ) ",
                991456);
            std::string name = frame_.prompts().InputLine(frame_, prompt, "", "");
            // The EM window keeps only the text up to the first blank: "U12 resistor" becomes
            // "U12".
            if (em) name = name.substr(0, name.find(' '));
            if (name.empty()) break;
            const int32_t index = OM_FindName(DB_LayCompMap(), name.c_str());
            KComponentRecord c{};
            // An unknown name or an unreadable record reports error 23, and the zoom then goes
            // ahead without moving.
            if (index == 0 || L_ReadComponent(index, &c) != 1) {
                frame_.messages().ReportError(23);
                break;
            }
            // The view is centred on the component's position at the current zoom.
            s.setOrigin(c.x, c.y);
            break;
        }
    }
    afterZoom();
}

void ViewController::afterZoom() {
    ViewState& s = view_.state();
    // Any explicit zoom ends fit-on-resize.
    fitOnResize_ = false;
    settings_.ShowZoom(s);
    pickApertureUnits_ = G_PickAperture() * s.zoom();
    updateScrollBars();
    changePicture();
    RefreshReadout();
}

void ViewController::CentreOn(double x, double y) {
    fitOnResize_ = false;
    view_.CentreOn(x, y);
    updateScrollBars();
    frame_.Repaint();
}

void ViewController::ZoomToBox(double width, double height, double x, double y) {
    // Exactly as a box zoom: a box beyond the design area or an empty one changes nothing.
    const auto box = frontend::BoxZoom(x - width / 2, y - height / 2, x + width / 2, y + height / 2,
                                       view_.width(), view_.height(), frame_.analyzer());
    if (!box) return;
    view_.state().setZoom(box->zoom);
    view_.state().setOrigin(box->centreX, box->centreY);
    afterZoom();
}

void ViewController::zoomEntered(bool chosen) {
    const std::string text = settings_.zoomText();
    const bool em = frame_.analyzer() == frontend::Analyzer::Em;
    // The thermal window reads the box after a change only; the EM window also when it reads 0.
    if (!chosen && !settings_.edited(0) && !(em && frontend::TextToNumber(text) == 0)) return;
    settings_.ClearEdited(0);
    RedrawView();
}

void ViewController::magnify(int button) {
    ViewState& s = view_.state();
    // The second argument is true for the "+" button, index 0, as it is for Shift+U in HandleKey.
    s.setZoom(frontend::StepZoom(s.zoom(), button == 0));
    afterZoom();
}

void ViewController::stepEntered(int which, bool chosen) {
    ViewState& s = view_.state();
    const std::string text = settings_.stepText(which);
    const bool em = frame_.analyzer() == frontend::Analyzer::Em;
    if (!chosen && !settings_.edited(which + 1) && !(em && frontend::TextToNumber(text) == 0))
        return;
    // The old grid step is kept so that the picture is redrawn only when a visible grid has really
    // changed.
    const int32_t before = which == 0 ? s.gridStep : s.snapStep;
    const bool ok = which == 0 ? s.SetGridText(text) : s.SetSnapText(text);
    if (!ok) frame_.Beep();
    // The panel is always shown again, so a rejected text is replaced by the current value.
    settings_.ShowSteps(s);
    if (ok && which == 0 && s.gridOn && s.gridStep != before) changePicture();
}

// ---- pointer ------------------------------------------------------------------------------------

void ViewController::RefreshReadout() {
    const auto [x, y] = view_.state().ReadoutTexts(lastX_, lastY_);
    frame_.xPos_->setText(q(x));
    frame_.yPos_->setText(q(y));
}

void ViewController::ViewPointerMoved(QPoint pixel) {
    ViewState& s = view_.state();
    lastPixel_ = pixel;
    const QPointF p = view_.DesignPoint(pixel);
    lastX_ = p.x();
    lastY_ = p.y();
    // While a box is being drawn, the rubber band follows the pointer and the message line shows
    // the box's size instead of the read-out.
    if (s.operation == frontend::kOperationBox) {
        // The read-out pauses while the box is drawn.
        view_.ShowRubberBand({boxX_, boxY_}, p, true);
        frame_.ShowMessageLine(s.BlockText(lastX_ - boxX_, lastY_ - boxY_));
    } else {
        RefreshReadout();
        const bool shift = view_.pointerModifiers() & Qt::ShiftModifier;
        // The label mover gets the move first; the operation gets it only when the mover returns
        // false.
        if (s.operation != frontend::kOperationIdle &&
            !frame_.labelMover().PointerMoved(lastX_, lastY_, shift))
            frame_.OperationPointerMoved(lastX_, lastY_, pixel);
    }
    // A nonzero displayState also updates the analysis read-out for the pointer's design point.
    if (s.displayState != 0) frame_.UpdateAnalysisReadout(lastX_, lastY_);
    view_.ShowCrosshair(pixel);
}

bool ViewController::PickComponentInfo(double x, double y, QPoint pixel) {
    // Coordinates are rounded and clamped to plus or minus kDesignLimitUnits, so a point far
    // outside still fits in int32_t.
    const auto at = [](double v) {
        constexpr long kLimit = BoardView::kDesignLimitUnits;
        return static_cast<int32_t>(std::clamp(std::lround(v), -kLimit, kLimit));
    };
    int32_t pad = 0;
    const int32_t component = L_CoverComponent(at(x), at(y), pickApertureUnits_, &pad);
    if (!component) return false;
    return ShowComponentInfo(frame_, component, pad, pixel, view_.state().unit());
}

// The second click of a box: zoom to it, or copy it to the clipboard.
void ViewController::boxCompleted(QPoint pixel, QPointF p) {
    ViewState& s = view_.state();
    const frontend::BoxRequest request = s.boxRequest;
    view_.ClearOperation();
    frame_.SetWindowClassCursor(&view_, 0);
    if (request == frontend::BoxRequest::Copy) {
        const QPointF a = view_.PixelOf(boxX_, boxY_);
        // The copy rectangle runs from the first corner's pixel to the click, normalized so that a
        // drag in either direction works.
        const QRect r = QRect(a.toPoint(), pixel).normalized();
        // The clipboard is cleared before G_CopyScreen fills it from the view's surface.
        if (QClipboard* c = QGuiApplication::clipboard()) c->clear();
        G_CopyScreen(view_.surfaceNumber(), r.left(), r.top(), r.right(), r.bottom());
        view_.Repaint();
    } else if (const auto box = frontend::BoxZoom(boxX_, boxY_, p.x(), p.y(), view_.width(),
                                                  view_.height(), frame_.analyzer())) {
        s.setZoom(box->zoom);
        s.setOrigin(box->centreX, box->centreY);
        // After a box zoom the mode goes back to Current in both the state and the panel.
        s.zoomMode = frontend::ZoomMode::Current;
        settings_.SetZoomMode(0);
        afterZoom();
    } else {
        // A box that BoxZoom rejects only repaints, which removes the rubber band.
        view_.Repaint();
    }
    frame_.ShowMessageLine(frame_.toolPanels().PromptLine());
}

void ViewController::ViewReleased(QPoint pixel, Qt::MouseButton button) {
    ViewState& s = view_.state();
    const QPointF p = view_.DesignPoint(pixel);
    lastPixel_ = pixel;
    lastX_ = p.x();
    lastY_ = p.y();
    // The right button centres on the point, and buttons other than left and right are ignored.
    if (button == Qt::RightButton) {
        CentreOn(p.x(), p.y());
        return;
    }
    if (button != Qt::LeftButton) return;
    // The busy label is shown while the click is handled.
    frame_.tools_->SetBusy(true);
    if (s.operation == frontend::kOperationBox) {
        boxCompleted(pixel, p);
    } else if (s.operation == frontend::kOperationIdle) {
        // An idle click does nothing while another analyzer is busy. Otherwise a pending box
        // request starts the box at this point, or else the edit function runs.
        if (!frame_.coordination().CheckOtherAnalyzers(false).busy) {
            if (s.boxRequest != frontend::BoxRequest::None) {
                s.operation = frontend::kOperationBox;
                boxX_ = p.x();
                boxY_ = p.y();
                frame_.SetWindowClassCursor(&view_, 1);
                view_.ShowRubberBand(p, p, true);
            } else {
                frame_.RunEditFunction(p.x(), p.y(), pixel);
            }
        }
    } else if (!frame_.labelMover().Clicked()) {
        frame_.RunEditFunction(p.x(), p.y(), pixel);
    }
    frame_.tools_->SetBusy(false);
    if (!frame_.ReadoutPausedAfterClick()) RefreshReadout();
    frame_.OperationChanged();
}

// ---- keys ---------------------------------------------------------------------------------------

void ViewController::ReferencePointKey(char kind) {
    ViewState& s = view_.state();
    frontend::Marker& ref = s.markers[frontend::kRefPointMarker];
    if (ref.shown) {  // any of the keys removes a set reference point
        view_.DrawingStep([this] { view_.DrawMarker(frontend::kRefPointMarker); });
        ref.shown = false;
        view_.Invalidate();
        return;
    }
    double x = lastX_, y = lastY_;
    // G snaps the pointer's point, P uses it as it is, and R asks for coordinates, which must
    // parse within the board extent.
    if (kind == 'G') std::tie(x, y) = s.Snapped(x, y);
    if (kind == 'R') {
        const auto lines = frontend::RefPointPrompt(s.unit());
        const std::string answer =
            frame_.prompts().InputLine(frame_, lines[0], lines[1] + "\n" + lines[2], "");
        const auto point = frontend::ParseRefPoint(answer, s.unit(), s.extent);
        if (!point) {
            frame_.Beep();
            return;
        }
        std::tie(x, y) = *point;
    }
    // The marker is stored before it is drawn, so DrawMarker sees the new point.
    ref = {true, x, y};
    view_.DrawingStep([this] { view_.DrawMarker(frontend::kRefPointMarker); });
    view_.Invalidate();
    RefreshReadout();
}

bool ViewController::HandleKey(QKeyEvent* event) {
    ViewState& s = view_.state();
    const int key = event->key();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
        // Arrow keys move the mouse pointer by one pixel, kept inside the view's screen area; they
        // are ignored when the view has no focus.
        if (!view_.hasFocus()) return false;
        const QRect area(view_.mapToGlobal(QPoint(0, 0)), view_.size());
        QPoint at = QCursor::pos() + QPoint(key == Qt::Key_Left    ? -1
                                            : key == Qt::Key_Right ? 1
                                                                   : 0,
                                            key == Qt::Key_Up     ? -1
                                            : key == Qt::Key_Down ? 1
                                                                  : 0);
        at.setX(std::clamp(at.x(), area.left(), area.right()));
        at.setY(std::clamp(at.y(), area.top(), area.bottom()));
        QCursor::setPos(at);
        return true;
    }
    // Every other key here counts only with Shift held.
    if (!shift) return false;
    switch (key) {
        case Qt::Key_U:
        case Qt::Key_D:
            s.setZoom(frontend::StepZoom(s.zoom(), key == Qt::Key_U));
            // Shift+U and Shift+D zoom one step and centre on the pointer's design point.
            s.setOrigin(lastX_, lastY_);
            afterZoom();
            return true;
        case Qt::Key_V:
            CentreOn(lastX_, lastY_);
            return true;
        case Qt::Key_B:
            view_.RequestBox(frontend::BoxRequest::Zoom);
            frame_.ShowMessageLine(LocalText("Select Box Zoom Area", 991172));
            return true;
        case Qt::Key_S:
            view_.RequestBox(frontend::BoxRequest::Copy);
            frame_.ShowMessageLine(LocalText("Select Box Copy Area", 991171));
            return true;
        case Qt::Key_Z:
            // The crosshair is hidden before its style changes and then shown again in the new
            // style.
            view_.HideCrosshair();
            s.fullCrosshair = !s.fullCrosshair;
            view_.ShowCrosshair(lastPixel_);
            return true;
        case Qt::Key_P:
            ReferencePointKey('P');
            return true;
        case Qt::Key_G:
            ReferencePointKey('G');
            return true;
        case Qt::Key_R:
            ReferencePointKey('R');
            return true;
        default:
            return false;
    }
}

// ---- the EM window's drawing commands -----------------------------------------------------------

bool ViewController::ExecuteFrameCommand(const std::string& command) {
    // Word 1 of the parsed list names the command and numbers 2 onward are its arguments; true
    // means the command was recognised.
    const frontend::ParsedList list = frontend::ParseList(command);
    const std::string word = frontend::TrimBlanks(list.word(1));
    const ViewState& s = view_.state();
    const auto number = [&](int i) { return static_cast<int32_t>(list.number(i)); };
    if (word == "REDRAWTRACE") {
        const int32_t trace = number(2);
        KTraceRecord t{};
        // Only a trace that T_ReadTrace can read is redrawn, but an unreadable one still counts as
        // handled.
        if (T_ReadTrace(trace, &t))
            view_.DrawingStep([&] { T_DrawRecords(trace, 1, t.recordCount - 1); });
        return true;
    }
    if (word == "HIGHLIGTH") {
        const int32_t mode = number(2), net = number(3);
        view_.DrawingStep([&] {
            // Mode 0 draws the net in white in exclusive-or; other modes draw in the current
            // colour and mode. The normal mode is restored afterwards in both cases.
            if (mode == 0) {
                G_SetColor(kWhite);
                G_SetDrawMode(s.ContextFlags(false) | frontend::kDrawXorBits);
            }
            int32_t cursor = OM_GetFirst(DB_TraceMap());
            for (int32_t trace; (trace = T_SearchNet(&cursor, net)) != 0;)
                T_DrawAllRecords(trace, -1);
            if (s.nodes) N_DrawNetNodes(net, -1);
            G_SetDrawMode(s.ContextFlags(false));
        });
        view_.Invalidate();
        return true;
    }
    if (word == "DRAWRECORD") {
        const int32_t trace = number(2), record = number(3), form = number(4);
        // Form 0 redraws the record and form 1 draws a white line from it to the next record's
        // point; any other form draws nothing but is still handled.
        if (form == 0) {
            view_.DrawingStep([&] { T_DrawRecords(trace, record, 1); });
        } else if (form == 1) {
            KTracePoint a{}, b{};
            if (T_ReadRecord(trace, record, &a) && T_ReadRecord(trace, record + 1, &b))
                view_.DrawingStep([&] {
                    G_SetColor(kWhite);
                    G_Line(a.x, a.y, b.x, b.y);
                });
        }
        view_.Invalidate();
        return true;
    }
    return false;
}

}  // namespace qor::widgets
