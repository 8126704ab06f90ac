/*
 * Runs the electromagnetic analyzer's main window on top of the shared MainFrame. It enables its
 * own menu items and tools and routes each one to a dialog, a net-parameter file operation or the
 * engine, while nets_ holds the voltage and frequency of each net. A run sets the board shape,
 * clears the field and computes each net that has parameters. It then switches the display to
 * isolines, and the field's range feeds the legend while its values feed the cursor readout. With
 * the label tool, a click probes the field and creates a value text that follows the pointer until
 * a second click fixes it and adds its marker, leader and box. EngineLoaded and DesignReloaded
 * reset this state through initializeAnalysis, and BeforeModelDeleted writes the net and board
 * parameters back into the design.
 */
#include "qor/em/em_main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

#include "board_parameters_dialog.h"
#include "qor/em/dialogs.h"
#include "qor/em/field_labels.h"
#include "qor/em/net_parameter_files.h"
#include "qor/em/net_records.h"
#include "qor/frontend/list_parser.h"
#include "qor/frontend/localization.h"
#include "qor/frontend/text_utils.h"
#include "qor/kernel/kernel.h"
#include "qor/si/logic_families.h"
#include "qor/si/net_traces.h"
#include "qor/widgets/board_view.h"
#include "qor/widgets/colour_legend.h"
#include "qor/widgets/settings_panel.h"
#include "qor/widgets/shared_dialogs.h"
#include "trace_info_dialog.h"

namespace qor::em {

using frontend::LocalText;

namespace {

// The error codes the EM window reports besides the engine's (added to 10000).
constexpr int kEngineErrorBase = 10000;
// Error number given to ReportError when a label item can't be created.
constexpr int kItemError = 10;
// The tool menu index this window acts on; RunToolAction and RunEditFunction ignore any other.
constexpr int kEditMenu = 1;
// The result of T_CoverTrace when no trace lies under the point.
constexpr int32_t kNoTrace = 0;
constexpr int kLegendMargin = 6;  // pixels around a legend caption

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Rounds to the nearest unit and clamps to the view's design limit before narrowing, so a far-off
// pointer can't overflow int32_t. For example, 12.5 becomes 13 and -12.5 becomes -13.
int32_t Clamped(double v) {
    constexpr long kLimit = widgets::BoardView::kDesignLimitUnits;
    return static_cast<int32_t>(std::clamp(std::lround(v), -kLimit, kLimit));
}

}  // namespace

// ---- the questions
// -------------------------------------------------------------------------------

bool EmPrompts::Confirm(QWidget* parent, const std::string& title, const std::string& text) {
    // True only for Yes; closing the box counts as No.
    return QMessageBox::question(parent, q(title), q(text), QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

std::string EmPrompts::OpenFileName(QWidget* parent, const std::string& title,
                                    const std::string& filter, const std::string& folder) {
    return QFileDialog::getOpenFileName(parent, q(title), q(folder), q(filter)).toStdString();
}

std::string EmPrompts::SaveFileName(QWidget* parent, const std::string& title,
                                    const std::string& filter, const std::string& folder,
                                    const std::string& proposedName) {
    QFileDialog dialog(parent, q(title), q(folder), q(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The extension is added when the user types none. A cancelled or empty choice returns an
    // empty path.
    dialog.setDefaultSuffix("enp");
    dialog.selectFile(q(proposedName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first().toStdString();
}

// ---- the window
// ----------------------------------------------------------------------------------

widgets::FrameDescription EmMainWindow::Describe(widgets::FrameDescription d) {
    // Each item gives its menu, the action's object name, the caption and the text number that
    // goes with it. connectMenus finds them by object name.
    d.pendingItems = {
        {"&File", "M_FNetParam(0)", "Load Net Parameters", 4325},
        {"&File", "M_FNetParam(1)", "Append Net Parameters", 4326},
        {"&File", "M_FNetParamSave", "Save Net Parameters", 4327},
        {"&Setup", "M_Colors", "&Colors", 9919},
        {"&Setup", "M_BParams", "&Board parameters", 4329},
        {"&Setup", "M_TemPar", "&Field Calculation Parameters", 4330},
        {"&Setup", "M_isoPar", "&Isoline Density", 4331},
        {"&Run", "M_Riso", "Electromagnetic Analysis", 4332},
        {"&Display", "NetsView", "Ne&ts", 4333},
        {"&Display", "M_DDesigned", "As Designed", 3915},
        {"&Display", "M_DBoard", "Colored Board", 3930},
        {"&Display", "M_DIso", "Isolines", 4334},
    };
    return d;
}

// The base frame receives ownership of the engine through a new unique_ptr over the same object.
// release() afterwards keeps the parameter from deleting it when the constructor returns, while
// engine_ reaches the same object for the EM calls.
EmMainWindow::EmMainWindow(widgets::FrameDescription description, widgets::StartupValues& values,
                           std::unique_ptr<EmEngine> engine)
    : MainFrame(Describe(std::move(description)), values,
                std::unique_ptr<frontend::AnalyzerEngine>(engine.get())),
      engine_(engine.release()),
      prompts_(std::make_unique<EmPrompts>()) {
    connectMenus();
    // The highlighted nets are drawn again over every new picture.
    connect(view(), &widgets::BoardView::pictureDrawn, this, [this] {
        // Mode 0 keeps highlighted_ set, so the highlight follows every redraw until a tool action
        // clears it.
        if (highlighted_) HighlightAllNets(0);
    });
}

EmMainWindow::~EmMainWindow() = default;

void EmMainWindow::SetEmPrompts(std::unique_ptr<EmPrompts> prompts) {
    // A null argument restores the default message-box prompts.
    prompts_ = prompts ? std::move(prompts) : std::make_unique<EmPrompts>();
}

void EmMainWindow::connectMenus() {
    // Actions the frame lacks are skipped silently; found ones are enabled and connected.
    const auto item = [this](const char* name, auto action) {
        if (QAction* a = MenuItem(name)) {
            a->setEnabled(true);
            connect(a, &QAction::triggered, this, action);
        }
    };
    item("M_FNetParam(0)", [this] {
        ShowContextHelp(1, 1, 0, 0);
        LoadNetFile(false);
    });
    item("M_FNetParam(1)", [this] {
        ShowContextHelp(1, 2, 0, 0);
        LoadNetFile(true);
    });
    item("M_FNetParamSave", [this] {
        ShowContextHelp(1, 3, 0, 0);
        SaveNetFile();
    });
    item("M_Colors", [this] {
        ShowContextHelp(3, 1, 0, 0);
        if (widgets::ShowColours(*this)) passColours();
    });
    item("M_BParams", [this] {
        ShowContextHelp(3, 2, 0, 0);
        // The board parameters are written to the design only when the dialog returns true.
        if (ShowBoardParameters(*this, board_, sandwich_))
            si::SaveBoardParameters(board_, messages());
    });
    item("M_TemPar", [this] {
        ShowContextHelp(3, 3, 0, 0);
        ShowFieldParameters();
    });
    item("M_isoPar", [this] {
        ShowContextHelp(3, 4, 0, 0);
        double lo = 0, hi = 0;
        engine_->FieldMinMax(lo, hi);
        const int u = unit_;
        // The density dialog gets the field range in microvolts and a formatter holding a copy of
        // the current unit. The engine is changed and the view redrawn only when the dialog
        // returns a value.
        if (const auto d = widgets::ShowIsolineDensity(
                *this, engine_->GetITDensity(), lo * kEngineToMicroVolt, hi * kEngineToMicroVolt,
                [u](double v) { return FormatFieldValue(v, u); })) {
            engine_->SetITDensity(*d);
            Repaint();
        }
    });
    item("M_Riso", [this] { RunFieldAnalysis(false); });
    item("NetsView", [this] {
        ShowContextHelp(5, 1, 0, 0);
        ShowNetInfo();
    });
    const auto mode = [this](const char* name, int m, int helpItem) {
        if (QAction* a = MenuItem(name)) {
            a->setCheckable(true);
            // Only As Designed starts enabled; the other two are enabled after a run that computed
            // something.
            a->setEnabled(m == kAsDesigned);
            connect(a, &QAction::triggered, this, [this, m, helpItem] {
                ShowContextHelp(5, helpItem, 0, 0);
                SetDisplayMode(m);
            });
        }
    };
    mode("M_DDesigned", kAsDesigned, 10);
    mode("M_DBoard", kColouredBoard, 11);
    mode("M_DIso", kIsolines, 12);

    // The field units after the length units, which the EM window captions its own way.
    if (QAction* a = MenuItem("M_Inches")) a->setText("&Inches");
    if (QAction* a = MenuItem("M_Millimetres")) a->setText("&Millimeters");
    if (QMenu* unitMenu = Menu("M_Unit", false)) {
        unitMenu->addSeparator();
        auto* group = new QActionGroup(this);
        // A QActionGroup is exclusive by default, so checking one unit unchecks the other.
        for (const auto& [name, caption, u] : {std::tuple{"M_microVolt", "&uV", int(kMicroVolt)},
                                               std::tuple{"M_miliVolt", "&mV", int(kMilliVolt)}}) {
            QAction* a = unitMenu->addAction(caption);
            a->setObjectName(name);
            a->setCheckable(true);
            group->addAction(a);
            // The init-capture copies the value of the structured binding into the lambda.
            connect(a, &QAction::triggered, this, [this, u = u] {
                ShowContextHelp(6, 1, 0, 0);
                SetDisplayUnit(u);
            });
        }
    }
    showUnitMenus();
}

// ---- start-up, reload and unload
// -----------------------------------------------------------------

void EmMainWindow::EngineLoaded() {
    setWindowTitle(q(LocalText("Signal Integrity Simulation ", 43106) + " & " +
                     LocalText("Qor32 - Electromagnetic Analyzer", 4323)));
    // Every engine load starts in microvolts.
    unit_ = kMicroVolt;
    // The logic families of the simulation, from the system folder (or the built-in ones).
    frontend::FileAccess files(messages());
    si::ProcessFamilyTable() = si::LoadFamilyTable(files, values().sysDir);
    passColours();
    initializeAnalysis();
}

void EmMainWindow::DesignReloaded() {
    initializeAnalysis();
}

void EmMainWindow::BeforeModelDeleted(ModelRelease) {
    // The parameters go into the design at unload, and before a reload reads them back.
    SaveNetRecords();
    // Board parameters are written only while a database is open.
    if (DB_DataBase()) si::SaveBoardParameters(board_, messages());
}

void EmMainWindow::initializeAnalysis() {
    // Resets all analysis state: no result, no label in motion, no highlight, the As Designed
    // view, and the result-only menus disabled.
    DeleteLabelTexts();
    movingText_ = 0;
    computed_ = false;
    highlighted_ = false;
    view()->state().displayState = kAsDesigned;
    for (const char* name : {"M_isoPar", "M_DBoard", "M_DIso"})
        if (QAction* a = MenuItem(name)) a->setEnabled(false);
    showModeMenus();
    showUnitMenus();
    // Net records and board parameters come from the design, and the sandwich is rebuilt from the
    // design's used trace layers.
    LoadNetRecords(*records_, values().hierarchy, nets_);
    board_ = si::LoadBoardParameters();
    sandwich_ = si::BuildSandwich(si::UsedTraceLayers(), board_);
    // Copper areas are shown: the field of a net runs along its copper too.
    if (QAction* copper = MenuItem("M_Copper"); copper && !copper->isChecked()) copper->trigger();
    legend().ClearCaptions();
    legendTexts_ = {};
}

// Returns false with no database open. A failed write is reported under the first record name with
// the database's error text, or with a fixed text when that is empty.
bool EmMainWindow::SaveNetRecords() {
    if (!DB_DataBase()) return false;
    if (em::SaveNetRecords(*records_, values().hierarchy, nets_)) return true;
    const char* why = DB_LastError();
    messages().ReportWriteError(NetRecordName(values().hierarchy, 1),
                                why && *why ? why : "Device I/O error");
    return false;
}

void EmMainWindow::passColours() {
    const auto palette = PaletteColours(values().colours);
    engine_->SetColorTable(palette.data());
}

// ---- the run
// -------------------------------------------------------------------------------------

void EmMainWindow::RunFieldAnalysis(bool fromTool) {
    if (!fromTool) ShowContextHelp(4, 1, 0, 0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DeleteLabelTexts();
    ShowMessageLine(fromTool ? LocalText("Setting Board shape  ...", 3991)
                             : LocalText("Setting Board shape ...", 3992));
    // A board-shape failure is reported as 10000 plus the engine's code. A run from the tool panel
    // then presses the neutral tool, and one from the menu presses the simulation tool.
    if (!engine_->BoardShapeSet()) {
        const int code = engine_->ErrorCode();
        QApplication::restoreOverrideCursor();
        messages().ReportError(kEngineErrorBase + code);
        PressTool(fromTool ? kToolNeutral : kToolSimulation);
        return;
    }
    ShowMessageLine(fromTool ? LocalText("Analysis in progress ...", 3913)
                             : LocalText("Analysis in progress...", 3914));
    engine_->ClearField();
    int computedNets = 0, failedCode = 0;
    // Every net with parameters is computed. Only the first failing net's error code is kept, and
    // it is reported after the display is updated.
    for (const int32_t net : nets_.setIndices()) {
        double voltage = 0, frequency = 0;
        nets_.get(net, voltage, frequency);
        if (engine_->CalcField(net, voltage, frequency))
            ++computedNets;
        else if (!failedCode)
            failedCode = engine_->ErrorCode();
    }
    computed_ = !nets_.setIndices().empty();
    if (computed_) {
        engine_->MinMaxField();
        double lo = 0, hi = 0;
        engine_->FieldMinMax(lo, hi);
        // The display unit is chosen from the highest field value in microvolts, and the view
        // switches to isolines.
        unit_ = ChooseDisplayUnit(hi * kEngineToMicroVolt);
        view()->state().displayState = kIsolines;
        if (QAction* a = MenuItem("M_isoPar")) a->setEnabled(true);
    } else {
        view()->state().displayState = kAsDesigned;
    }
    for (const char* name : {"M_DBoard", "M_DIso"})
        if (QAction* a = MenuItem(name)) a->setEnabled(computed_);
    showUnitMenus();
    showModeMenus();
    Repaint();
    FillLegend(legend());
    QApplication::restoreOverrideCursor();
    if (!computed_) ShowMessageLine("No net has electrical parameters: nothing was computed");
    if (failedCode) messages().ReportError(kEngineErrorBase + failedCode);
}

int EmMainWindow::displayMode() const {
    return view()->state().displayState;
}

// Checks only the mode item that matches the current display state.
void EmMainWindow::showModeMenus() {
    const int m = displayMode();
    for (const auto& [name, mode] :
         {std::pair{"M_DDesigned", int(kAsDesigned)}, std::pair{"M_DBoard", int(kColouredBoard)},
          std::pair{"M_DIso", int(kIsolines)}})
        if (QAction* a = MenuItem(name)) a->setChecked(m == mode);
}

void EmMainWindow::showUnitMenus() {
    if (QAction* a = MenuItem("M_microVolt")) a->setChecked(unit_ == kMicroVolt);
    if (QAction* a = MenuItem("M_miliVolt")) a->setChecked(unit_ == kMilliVolt);
}

void EmMainWindow::SetDisplayMode(int mode) {
    // Choosing the current mode again only re-syncs the check marks, since triggering a checkable
    // action toggles it.
    if (mode == displayMode()) {
        showModeMenus();
        return;
    }
    // Result modes are refused until a run has computed a field.
    if (mode != kAsDesigned && !computed_) return;
    view()->state().displayState = mode;
    showModeMenus();
    Repaint();
    if (mode == kColouredBoard) FillLegend(legend());
}

void EmMainWindow::SetDisplayUnit(int unit) {
    // Any value other than millivolts falls back to microvolts, and the labels on the board are
    // rewritten in the new unit.
    unit_ = unit == kMilliVolt ? kMilliVolt : kMicroVolt;
    showUnitMenus();
    FillLegend(legend());
    RelabelFieldLabels();
    Repaint();
}

void EmMainWindow::FillLegend(widgets::ColourLegend& legend) {
    if (!computed_) {
        legend.ClearCaptions();
        legendTexts_ = {};
        return;
    }
    double lo = 0, hi = 0;
    engine_->FieldMinMax(lo, hi);
    const auto cells =
        FieldLegend(lo * kEngineToMicroVolt, hi * kEngineToMicroVolt, unit_, values().colours);
    for (int k = 0; k < kLegendCells; ++k) {
        const auto& c = cells[static_cast<size_t>(k)];
        legend.SetCaption(k, c.caption);
        legend.SetTextColour(k, widgets::ColourLegend::RgbColour(c.textRgb));
        legendTexts_[static_cast<size_t>(k)] = c.caption;
    }
    // Field values need wider cells than the frame's.
    int width = 0;
    // The width is the widest caption plus kLegendMargin. Cells never shrink below their current
    // width, and activating the parent layout applies the new size at once.
    for (QLabel* cell : legend.findChildren<QLabel*>())
        width =
            std::max(width, cell->fontMetrics().horizontalAdvance(cell->text()) + kLegendMargin);
    for (QLabel* cell : legend.findChildren<QLabel*>())
        cell->setFixedWidth(std::max(cell->width(), width));
    legend.setMinimumWidth(width);
    if (QWidget* panel = legend.parentWidget(); panel && panel->layout())
        panel->layout()->activate();
}

void EmMainWindow::DrawAnalysis(int displayState) {
    // As Designed draws nothing here.
    if (displayState == kColouredBoard)
        engine_->DisplayBoard();
    else if (displayState == kIsolines) {
        // Isolines go onto paper in black.
        if (G_GetDrawMode() & frontend::kDrawPrinting) G_SetColor(0);
        engine_->DisplayIsotherms();
    }
}

std::string EmMainWindow::FieldReadout(double x, double y) {
    // There is no readout in As Designed. Only an engine return of 2 gives a value, which is
    // scaled to microvolts and formatted in the chosen unit.
    if (displayMode() == kAsDesigned) return {};
    double field = 0;
    if (engine_->FieldGet(Clamped(x), Clamped(y), field) != 2) return {};
    return LocalText("Field Intensity: ", 4342) +
           FormatFieldValue(field * kEngineToMicroVolt, unit_);
}

void EmMainWindow::UpdateAnalysisReadout(double x, double y) {
    settingsPanel().SetReadout(FieldReadout(x, y));
}

bool EmMainWindow::monochrome() const {
    return view()->state().monochrome();
}

// ---- tools
// ---------------------------------------------------------------------------------------

bool EmMainWindow::ToolAvailable(int, int tool) const {
    // The tools from net information to neutral form one contiguous range; the first argument is
    // not used.
    return tool >= kToolNetInfo && tool <= kToolNeutral;
}

void EmMainWindow::RunToolAction(int menu, int tool) {
    if (menu != kEditMenu) return;
    // Any tool first removes the parameter-net highlight, and mode 1 also clears highlighted_. The
    // two parameter tools then draw the highlight again with mode 0.
    if (highlighted_) {
        HighlightAllNets(1);
        Repaint();
    }
    switch (tool) {
        case kToolNetInfo:
            ShowNetInfo();
            PressTool(kToolNeutral);
            break;
        case kToolColours:
            if (widgets::ShowColours(*this)) passColours();
            PressTool(kToolNeutral);
            break;
        case kToolNetParameters:
        case kToolRemoveParameters:
            HighlightAllNets(0);
            break;
        case kToolFieldParameters:
            ShowFieldParameters();
            PressTool(kToolNeutral);
            break;
        case kToolIsolineDensity:
            // The density tool reuses the menu item, so it does nothing until a run has enabled
            // that item.
            if (QAction* a = MenuItem("M_isoPar"); a && a->isEnabled()) a->trigger();
            PressTool(kToolNeutral);
            break;
        case kToolRun:
            RunFieldAnalysis(true);
            PressTool(kToolNeutral);
            break;
        default:
            // Tools 4 (trace parameters), 7 (labels) and 9 (simulation) act on clicks.
            break;
    }
}

int32_t EmMainWindow::NetAt(double x, double y) const {
    // Finds the trace under the point within the pick aperture; the result is 0 when there is none
    // or it can't be read.
    const int32_t trace = T_CoverTrace(Clamped(x), Clamped(y), pickApertureUnits());
    KTraceRecord t{};
    if (trace == kNoTrace || T_ReadTrace(trace, &t) != 1) return 0;
    return t.net;
}

bool EmMainWindow::RunEditFunction(double x, double y, QPoint) {
    // While a label text is moving, any click fixes it, whatever the current tool.
    if (movingText_) {
        fixLabel(x, y);
        return true;
    }
    if (toolPanels().currentMenu() != kEditMenu) return false;
    const int tool = toolPanels().current().currentTool;
    switch (tool) {
        case kToolNetParameters:
        case kToolRemoveParameters:
        case kToolTraceInfo:
        case kToolSimulation:
            pickNet(tool, x, y);
            return true;
        case kToolFieldLabels:
            LabelClick(x, y);
            return true;
        default:
            return false;
    }
}

void EmMainWindow::pickNet(int tool, double x, double y) {
    const int32_t net = NetAt(x, y);
    if (!net) return;
    const std::string name = frontend::HostText(O_GetName(N_Net(net)));
    switch (tool) {
        case kToolNetParameters: {
            currentNet_ = net;
            currentNetName_ = name;
            // The nets with parameters are highlighted already (exclusive-or: not twice).
            double v = 0, f = 0;
            if (!nets_.get(net, v, f)) HighlightNet(0, net);
            ShowNetParameters(net);
            // Drawn again: the nets that have parameters now highlighted, the others not.
            Repaint();
            break;
        }
        case kToolRemoveParameters:
            // Redraws only when the net had parameters to clear.
            if (nets_.clear(net)) Repaint();
            break;
        case kToolTraceInfo:
            currentNet_ = net;
            currentNetName_ = name;
            ShowMessageLine(LocalText("Net Name: ", 4361) + name);
            ShowTraceParameters(net);
            break;
        case kToolSimulation:
            currentNet_ = net;
            currentNetName_ = name;
            ShowMessageLine(LocalText("Net Name: ", 4361) + name);
            ShowSimulation(net);
            break;
        default:
            break;
    }
}

void EmMainWindow::HighlightNet(int mode, int32_t net) {
    ExecuteFrameCommand("HIGHLIGTH," + std::to_string(mode) + "," + std::to_string(net));
}

void EmMainWindow::HighlightAllNets(int mode) {
    // The flag goes first: the highlight's own drawing must not start it again.
    highlighted_ = mode != 1;
    // Indices without a net in the current design are skipped.
    for (const int32_t net : nets_.setIndices())
        if (N_Net(net)) HighlightNet(mode, net);
}

// ---- net parameter windows and files
// -------------------------------------------------------------

void EmMainWindow::ShowNetParameters(int32_t net) {
    auto* dialog = new NetParametersDialog(nets_, net, this);
    dialog->onHelp = [this] { ShowCurrentHelp(); };
    // The dialog's refused signal beeps through the frame.
    connect(dialog, &NetParametersDialog::refused, this, &MainFrame::Beep);
    ShowModalDialog(dialog);
}

void EmMainWindow::ShowTraceParameters(int32_t net) {
    const char* name = O_GetName(N_Net(net));
    if (!name) return;
    // The segment values take the net's frequency and the board's copper and permittivity.
    si::TraceViewOptions options;
    double voltage = 0, frequency = 0;
    // The frequency is taken only from a net with parameters; otherwise the options keep their
    // default.
    if (nets_.get(net, voltage, frequency)) options.inputs.frequencyHz = frequency;
    options.inputs.thicknessM = board_.copperThicknessM;
    options.inputs.permittivity = board_.permittivity;
    options.unitIndex = view()->state().unit();
    ShowTraceInfo(*this, net, frontend::HostText(name), options);
}

void EmMainWindow::ShowSimulation(int32_t net) {
    // The simulation set-up window (EMANSIM) takes the net here.
    (void)net;
}

void EmMainWindow::ShowNetInfo() {
    auto* dialog = new NetInfoDialog(*this, this);
    dialog->onHelp = [this] { ShowCurrentHelp(); };
    connect(dialog, &NetInfoDialog::refused, this, &MainFrame::Beep);
    // A trace request from the net list makes that net current before showing its table, as a
    // click with the trace tool does.
    connect(dialog, &NetInfoDialog::traceViewRequested, this, [this](int32_t net) {
        currentNet_ = net;
        currentNetName_ = frontend::HostText(O_GetName(N_Net(net)));
        ShowTraceParameters(net);
    });
    ShowModalDialog(dialog);
}

void EmMainWindow::ShowFieldParameters() {
    FieldParameters p{};
    engine_->GetFieldParameters(p);
    auto* dialog =
        new FieldParametersDialog(p, view()->state().unit(), E_SysTable(K_SYSTABLE_GRID), this);
    dialog->onHelp = [this] { ShowCurrentHelp(); };
    connect(dialog, &FieldParametersDialog::refused, this, &MainFrame::Beep);
    // The engine receives the form's record only on accept, and the dialog pointer is valid while
    // the dialog emits.
    connect(dialog, &FieldParametersDialog::accepted, this,
            [this, dialog] { engine_->SetFieldParameters(dialog->form().record()); });
    ShowModalDialog(dialog);
}

namespace {

std::string NetFileFilter() {
    return LocalText("Net Parameters file", 4339) + "(*.enp)";
}

}  // namespace

void EmMainWindow::LoadNetFile(bool append) {
    const std::string path =
        prompts_->OpenFileName(this, LocalText("Select Net Electrical Parameters file", 4340),
                               NetFileFilter(), values().jobDir);
    // A path of only blanks means the choice was cancelled.
    if (frontend::TrimBlanks(path).empty()) return;
    frontend::FileAccess files(messages());
    LoadNetParameterFile(files, path, append, nets_);
    Repaint();
}

void EmMainWindow::SaveNetFile() {
    const std::string path =
        prompts_->SaveFileName(this, LocalText("Select Net Electrical Parameters file", 4340),
                               NetFileFilter(), values().jobDir, values().designName + ".ENP");
    if (path.empty()) return;
    frontend::FileAccess files(messages());
    const NetFileSave saved = SaveNetParameterFile(files, path, nets_);
    // Names containing a comma are left out of the file and listed in one warning.
    if (!saved.skippedNames.empty())
        messages().box().show(
            {messages().Title(),
             "Net names with a comma can't be written to a net parameters file; left out: " +
                 saved.skippedNames,
             frontend::MessageIcon::Warning, false});
}

// ---- field intensity labels
// ----------------------------------------------------------------------

void EmMainWindow::LabelClick(double x, double y) {
    // Labels are placed and removed only over isolines.
    if (displayMode() != kIsolines) return;
    const int32_t px = Clamped(x), py = Clamped(y);
    int32_t found = 0;
    // A hit on an existing label asks before erasing every text that shares its link, which takes
    // the value together with its marker, leader and box.
    if (items_.FindAt(frontend::ItemCollection::LayoutTexts, 0, px, py, pickApertureUnits(),
                      K_MASK_EM_LABEL, found) == 0) {
        frontend::LayoutItem label;
        if (items_.ReadLabel(frontend::ItemCollection::LayoutTexts, 0, found, label) != 0) return;
        if (!prompts_->Confirm(this, messages().Title(),
                               LocalText("Delete Field Intensity label text?", 4341)))
            return;
        view()->DrawingStep(
            [&] { items_.EraseTextsByLink(K_MASK_EM_LABEL, label.link, monochrome(), true); });
        Repaint();
        return;
    }
    double field = 0;
    if (engine_->FieldGet(px, py, field) != 2) return;
    // A new label takes a free link, and the probe point is kept for fixLabel. The text then
    // follows the pointer in the label-move operation.
    const int32_t link = IA_FindFreeLink(DB_LayoutTextArray());
    int32_t position = 0;
    const auto text =
        FieldValueText(px, py, FormatFieldValue(field * kEngineToMicroVolt, unit_), link);
    if (items_.CreateItem(frontend::ItemCollection::LayoutTexts, 0, text, position) != 0) {
        messages().ReportError(kItemError, text.text);
        return;
    }
    probeX_ = px;
    probeY_ = py;
    movingText_ = position;
    view()->DrawingStep([&] { items_.DrawText(position, monochrome()); });
    view()->setOperationCode(frontend::kOperationLabelMove);
    OperationChanged();
}

void EmMainWindow::OperationPointerMoved(double x, double y, QPoint) {
    if (!movingText_) return;
    // The text snaps to the snap step unless Shift is held.
    if (!(QApplication::keyboardModifiers() & Qt::ShiftModifier))
        std::tie(x, y) = view()->state().Snapped(x, y);
    moveLabelText([&](frontend::LayoutItem& text) {
        text.x = Clamped(x);
        text.y = Clamped(y);
    });
}

// Each move reads the stored record afresh, then erases the drawn text, changes it, writes it back
// and draws it again, all inside one drawing step.
void EmMainWindow::moveLabelText(const std::function<void(frontend::LayoutItem&)>& change) {
    frontend::LayoutItem text;
    if (items_.ReadLabel(frontend::ItemCollection::LayoutTexts, 0, movingText_, text) != 0) return;
    view()->DrawingStep([&] {
        items_.EraseText(movingText_, monochrome(), false);
        change(text);
        items_.ChangeItem(frontend::ItemCollection::LayoutTexts, 0, movingText_, text);
        items_.DrawText(movingText_, monochrome());
    });
}

void EmMainWindow::OperationSubTool(int subTool, bool pressed) {
    constexpr int kTurnSubTool = 0, kCancelSubTool = 10;
    constexpr int32_t kTurnThousandths = 45000;
    // Sub-tools act only on a press while a label is moving: 10 cancels the label, and 0 turns it
    // by kTurnThousandths through G_AngleAdj.
    if (!movingText_ || !pressed) return;
    if (subTool == kCancelSubTool)
        cancelLabel();
    else if (subTool == kTurnSubTool)
        moveLabelText([](frontend::LayoutItem& text) {
            text.angle = G_AngleAdj(text.angle, kTurnThousandths);
        });
}

void EmMainWindow::cancelLabel() {
    const int32_t position = movingText_;
    // movingText_ is cleared first, so the next click is no longer taken as fixing a label.
    movingText_ = 0;
    view()->DrawingStep([&] { items_.EraseText(position, monochrome(), true); });
    view()->ClearOperation();
    OperationChanged();
    Repaint();
}

void EmMainWindow::fixLabel(double x, double y) {
    const int32_t position = movingText_;
    movingText_ = 0;
    view()->ClearOperation();
    OperationChanged();
    frontend::LayoutItem text;
    if (items_.ReadLabel(frontend::ItemCollection::LayoutTexts, 0, position, text) != 0) return;
    // The final position snaps as the moves do, unless Shift is held.
    if (!(QApplication::keyboardModifiers() & Qt::ShiftModifier))
        std::tie(x, y) = view()->state().Snapped(x, y);
    text.x = Clamped(x);
    text.y = Clamped(y);
    items_.ChangeItem(frontend::ItemCollection::LayoutTexts, 0, position, text);
    int32_t charWidth = 0, charHeight = 0;
    G_GetTextSize(DB_TextSize(), &charWidth, &charHeight);
    // The marker, leader and box are sized from the character count times the character width,
    // using the current text size.
    const auto chars = static_cast<int32_t>(text.text.size());
    const LabelParts parts = FieldLabelParts(probeX_, probeY_, text.x, text.y, chars * charWidth,
                                             charWidth, charHeight, text.link);
    for (const frontend::LayoutItem* part : {&parts.marker, &parts.leader, &parts.box}) {
        int32_t at = 0;
        if (items_.CreateItem(frontend::ItemCollection::LayoutTexts, 0, *part, at) != 0) {
            messages().ReportError(kItemError, text.text);
            // If any part can't be created, everything with this link is erased, so no label is
            // left half built.
            items_.EraseTextsByLink(K_MASK_EM_LABEL, text.link, monochrome(), true);
            break;
        }
    }
    Repaint();
}

// Rewrites every value text in the current unit. Label items are split by their first character
// into markers and values. After the values are deleted, each one is recreated at its old place
// with its link and the field read at its marker's coordinates. A value whose marker is missing,
// or whose field can't be read, is not recreated.
void EmMainWindow::RelabelFieldLabels() {
    const int32_t texts = DB_LayoutTextArray();
    if (!texts) return;
    struct Found {
        int32_t position, link, x, y;
    };
    std::vector<Found> markers, values;
    for (int32_t at = OA_SearchMask(texts, 1, K_MASK_EM_LABEL); at != 0;
         at = OA_SearchMask(texts, at + 1, K_MASK_EM_LABEL)) {
        KItemRecord r{};
        if (I_ReadItem(texts, at, &r) != 1 || r.kind != frontend::kTextItemKind) continue;
        const bool marker = r.text && r.text[0] == kMarkerChar;
        (marker ? markers : values).push_back({at, r.link, r.x, r.y});
    }
    // The old value texts go, last first so that the positions before them stay.
    for (auto it = values.rbegin(); it != values.rend(); ++it) OA_Delete(texts, it->position);
    for (const Found& v : values) {
        // Only the markers' coordinates are used after the deletions, so the shifted positions
        // don't matter.
        const auto m = std::find_if(markers.begin(), markers.end(),
                                    [&](const Found& k) { return k.link == v.link; });
        double field = 0;
        if (m == markers.end() || engine_->FieldGet(m->x, m->y, field) != 2) continue;
        int32_t at = 0;
        items_.CreateItem(
            frontend::ItemCollection::LayoutTexts, 0,
            FieldValueText(v.x, v.y, FormatFieldValue(field * kEngineToMicroVolt, unit_), v.link),
            at);
    }
}

}  // namespace qor::em
