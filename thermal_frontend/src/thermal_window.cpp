/*
 * Main window of the thermal analyser. It adds the Library, Setup, Run and unit menus to the
 * shared frame, runs the board analysis through the engine, switches between the design and the
 * coloured results, and opens the parameter dialogs. The frame owns the engine, while engine_
 * keeps a plain pointer with its thermal type, and the entry points are reached through calls(). A
 * successful run enables the result display states; reloading the engine or the design resets to
 * As Designed and resends the colour table. Tools on the components panel either open dialogs or
 * pick on the board, while the display state, unit, legend and readout are kept in step.
 */
#include "qor/thermal/thermal_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <cmath>

#include "library_dialogs.h"
#include "qor/frontend/localization.h"
#include "qor/frontend/text_utils.h"
#include "qor/frontend/view_state.h"
#include "qor/kernel/kernel.h"
#include "qor/thermal/thermal_dialogs.h"
#include "qor/widgets/board_view.h"
#include "qor/widgets/colour_legend.h"
#include "qor/widgets/qt_services.h"
#include "qor/widgets/settings_panel.h"
#include "qor/widgets/shared_dialogs.h"
#include "temperature_labels.h"

namespace qor::thermal {

namespace {

constexpr int kComponentsMenu = 1;  // the tool panel's menu of THMFSI.MEN
// Board shape errors are reported as this base plus the engine's code, so code 7 becomes message
// 10007.
constexpr int kRunErrorBase = 10000;

int32_t At(double v) {
    // Rounds a design coordinate to whole units and clamps it to the view's design limit, e.g.
    // 12.6 becomes 13.
    constexpr long kLimit = widgets::BoardView::kDesignLimitUnits;
    return static_cast<int32_t>(std::clamp(std::lround(v), -kLimit, kLimit));
}

struct MenuEntry {
    const char* name;
    const char* text;
    int number;
};
// Indexed by display state: each entry's position is the state its item chooses, checks and
// enables.
constexpr MenuEntry kDisplayItems[kDisplayStates] = {
    {"M_DDesigned", "As Designed", 3915},
    {"M_DBoard", "Colored Board", 3930},
    {"M_DComponents", "Colored Components", 3932},
    {"M_DBoardComponents", "Colored Board + Components", 3931},
    {"M_DIso", "Isothermes", 3953},
};

// A new menu of the bar, placed before another one.
QMenu* InsertMenu(QMenuBar* bar, QWidget* owner, const char* name, const char* title,
                  QMenu* before) {
    auto* menu = new QMenu(QString::fromUtf8(title), owner);
    menu->setObjectName(name);
    // With no menu to go before, the new menu is added at the end of the bar.
    if (before)
        bar->insertMenu(before->menuAction(), menu);
    else
        bar->addMenu(menu);
    return menu;
}

// The component's name and its device's name ("none" without one); false when it cannot be read.
bool ReadNames(int32_t component, std::string& name, std::string& device) {
    KComponentRecord c{};
    // Component 0 stands for no component and is never read.
    if (component == 0 || L_ReadComponent(component, &c) != 1) return false;
    name = frontend::HostText(c.name);
    KDeviceRecord d{};
    // A missing device, or a device record that cannot be read, leaves the name empty; it is then
    // shown as "none".
    device = c.device != 0 && D_ReadDevice(c.device, &d) ? frontend::HostText(d.name) : "";
    if (device.empty()) device = "none";
    return true;
}

}  // namespace

ThermalWindow::ThermalWindow(widgets::FrameDescription description, widgets::StartupValues& values,
                             std::unique_ptr<ThermalEngine> engine)
    : ThermalWindow(std::move(description), values, engine.release()) {}

ThermalWindow::ThermalWindow(widgets::FrameDescription description, widgets::StartupValues& values,
                             ThermalEngine* engine)
    : MainFrame(std::move(description), values, std::unique_ptr<frontend::AnalyzerEngine>(engine)),
      engine_(engine) {
    // Menus are built first, because resetDisplay at the end of buildMenus already needs the
    // display and unit items.
    buildMenus();
    labels_ = std::make_unique<TemperatureLabels>(
        *this, TemperatureLabels::Temperatures{
                   [this](int32_t x, int32_t y, double& celsius) {
                       int32_t component = 0;
                       double junction = 0;
                       return calls().A_TemperatureGet(x, y, &component, &celsius, &junction);
                   },
                   // The board's own temperature whatever the display shows.
                   [this](int32_t x, int32_t y, double& celsius) {
                       int32_t component = 0;
                       double caseC = 0, junction = 0;
                       return calls().A_GetTemp(x, y, &celsius, &component, &caseC, &junction) != 0;
                   }});
}

ThermalWindow::~ThermalWindow() = default;

// ---- menus
// ----------------------------------------------------------------------------------------

QAction* ThermalWindow::addItem(QMenu* menu, const char* name, const char* text, int number,
                                std::array<int, 2> helpTopic) {
    QAction* a = menu->addAction(QString::fromUtf8(text));
    a->setObjectName(name);
    // A zero number leaves the action without a tag.
    if (number) widgets::SetTag(a, number);
    // Choosing the item first sets its context help topic.
    connect(a, &QAction::triggered, this,
            [this, helpTopic] { ShowHelpTopic(helpTopic[0], helpTopic[1], 0, 0); });
    // Callers connect their own slot afterwards, so the help topic slot connected above runs
    // before the item's action.
    return a;
}

void ThermalWindow::buildMenus() {
    // File, Library, Preferences, Setup, Run, View, Unit, Help: the order of the help topics.
    QMenuBar* bar = menuBar();
    // Preferences and View belong to the frame and serve as anchors: Library goes before
    // Preferences, and Setup and Run go before View.
    QMenu* preferences = Menu("M_Preferences", false);
    QMenu* view = Menu("M_View", false);
    InsertMenu(bar, this, "M_Library", "&Library", preferences);
    auto libraryCalls = std::make_unique<BoundLibraryEngine>();
    // The library menu takes ownership of the library engine; libraryCalls_ keeps a pointer so it
    // can be bound once the engine is loaded.
    libraryCalls_ = libraryCalls.get();
    libraryMenu_ = new LibraryMenu(*this, std::move(libraryCalls),
                                   [this] { return temperatureUnit_ == frontend::kFahrenheit; });
    // Help topic group 2 covers the library menu, one topic per item.
    libraryMenu_->beforeShow = [this](int item) { ShowHelpTopic(2, item, 0, 0); };
    QMenu* setup = InsertMenu(bar, this, "M_Setup", "&Setup", view);
    QMenu* run = InsertMenu(bar, this, "M_Run", "&Run", view);

    connect(addItem(setup, "M_Colors", "&Colors", 9919, {4, 1}), &QAction::triggered, this,
            [this] { EditColours(); });
    // The parameter dialogs leave the neutral tool selected, from the menu as from their tools.
    const auto parameterItem = [&](const char* name, const char* text, int number, int item,
                                   void (ThermalWindow::*edit)()) {
        // Each parameter item runs its edit method and then presses the neutral tool, the same way
        // the tool panel does.
        connect(addItem(setup, name, text, number, {4, item}), &QAction::triggered, this,
                [this, edit] {
                    (this->*edit)();
                    PressTool(kToolNeutral);
                });
    };
    parameterItem("M_BParams", "&Board Parameters", 393, 2, &ThermalWindow::EditBoardParameters);
    parameterItem("M_CParams", "C&ooling Parameters", 3923, 3,
                  &ThermalWindow::EditCoolingParameters);
    parameterItem("M_TParams", "&Environmental Parameters", 395, 4,
                  &ThermalWindow::EditEnvironmentFromMenu);
    connect(addItem(setup, "M_IsoDensity", "&Isotherm Density", 397, {4, 5}), &QAction::triggered,
            this, [this] { EditIsothermDensity(); });
    // Started from the menu, the run passes false, which changes its messages and which tool is
    // pressed afterwards.
    connect(addItem(run, "M_Riso", "Thermo Analysis", 39102, {5, 1}), &QAction::triggered, this,
            [this] { RunAnalysis(false); });

    view->addSeparator();
    auto* displays = new QActionGroup(this);
    // Each display item sits in one exclusive group and chooses the state equal to its position.
    for (int s = 0; s < kDisplayStates; ++s) {
        const MenuEntry& e = kDisplayItems[s];
        QAction* a = addItem(view, e.name, e.text, e.number, {6, 11 + s});
        a->setCheckable(true);
        displays->addAction(a);
        displayItems_[static_cast<size_t>(s)] = a;
        connect(a, &QAction::triggered, this, [this, s] { ChooseDisplayState(s); });
    }
    QMenu* unit = Menu("M_Unit", false);
    unit->addSeparator();
    auto* units = new QActionGroup(this);
    unitItems_[0] = addItem(unit, "M_Fahrenheit", "&Fahrenheit", 396, {7, 1});
    unitItems_[1] = addItem(unit, "M_Centigrade", "&Centigrade", 394, {7, 2});
    // Each unit item passes its position in unitItems_ to SetTemperatureUnit as the unit.
    for (int u = 0; u < 2; ++u) {
        QAction* a = unitItems_[static_cast<size_t>(u)];
        a->setCheckable(true);
        units->addAction(a);
        connect(a, &QAction::triggered, this, [this, u] { SetTemperatureUnit(u); });
    }
    // Centigrade is checked at start; resetDisplay then leaves only As Designed enabled.
    unitItems_[frontend::kCentigrade]->setChecked(true);
    resetDisplay();
}

// ---- start-up and reload ------------------------------------------------------------------------

void ThermalWindow::EngineLoaded() {
    std::string why;
    // The library tools reach the engine through the calls the window has bound.
    if (!libraryCalls_->bound())
        libraryCalls_->Bind([this](const std::string& name) { return engine_->Call(name); }, why);
    // A loaded engine starts in Centigrade again, with the matching unit item checked.
    temperatureUnit_ = frontend::kCentigrade;
    unitItems_[frontend::kCentigrade]->setChecked(true);
    sendColourTable();
    resetDisplay();
}

void ThermalWindow::DesignReloaded() {
    // The reloaded board has no result: back to the design as drawn. The engine's model is new,
    // so it gets the colour table again.
    sendColourTable();
    resetDisplay();
    // The captions from the previous result are cleared; the text colours stay.
    legend().ClearCaptions();
}

void ThermalWindow::resetDisplay() {
    // The result states stay disabled until RunAnalysis succeeds.
    view()->state().displayState = kAsDesigned;
    checkDisplayItem(kAsDesigned);
    for (int s = kColouredBoard; s < kDisplayStates; ++s)
        displayItems_[static_cast<size_t>(s)]->setEnabled(false);
    // The readout is cleared both in the window and in the settings panel, so neither shows a
    // stale temperature.
    readout_.clear();
    settingsPanel().SetReadout({});
}

void ThermalWindow::checkDisplayItem(int state) {
    for (int s = 0; s < kDisplayStates; ++s)
        displayItems_[static_cast<size_t>(s)]->setChecked(s == state);
}

void ThermalWindow::sendColourTable() {
    // The indexes live in a member, so the pointer passed to the engine stays valid after this
    // call. Without a bound engine, they are only stored.
    sentIndexes_ = ColourIndexTable(values().colours);
    if (engine_->bound()) calls().A_SetColorTable(sentIndexes_.data());
}

// ---- the run and the display states -------------------------------------------------------------

bool ThermalWindow::RunAnalysis(bool fromTool) {
    // The wait cursor is restored on both the failure path and the success path.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Labels left from an earlier result are removed before the new run.
    DeleteLabelTexts();
    ShowMessageLine(fromTool ? frontend::LocalText("Setting Board shape  ...", 3991)
                             : frontend::LocalText("Setting Board shape ...", 3992));
    // A zero return means the board shape could not be set. The error function is read and
    // dropped, and only the code is reported.
    if (calls().A_BoardShapeSet() == 0) {
        const int code = calls().A_ErrorCode();
        (void)calls().A_ErrorFunc();
        QApplication::restoreOverrideCursor();
        messages().ReportError(kRunErrorBase + code);
        // After a failure, a run started from the tool returns to the neutral tool; a run started
        // from the menu selects the component parameter tool.
        PressTool(fromTool ? kToolNeutral : kToolComponentParameters);
        return false;
    }
    ShowMessageLine(fromTool ? frontend::LocalText("Analysis in progress ...", 3913)
                             : frontend::LocalText("Analysis in progress...", 3914));
    (void)calls().A_AnalyseBoard();
    // The analysis return value is not checked; the isotherm display is shown and every result
    // state is enabled.
    view()->state().displayState = kIsotherms;
    for (int s = kColouredBoard; s < kDisplayStates; ++s)
        displayItems_[static_cast<size_t>(s)]->setEnabled(true);
    checkDisplayItem(kIsotherms);
    Repaint();
    FillLegend(legend());
    QApplication::restoreOverrideCursor();
    // From the tool, the component parameter tool is pressed next; from the menu, the tool stays
    // as it was.
    if (fromTool) PressTool(kToolComponentParameters);
    return true;
}

void ThermalWindow::ChooseDisplayState(int state) {
    // Out-of-range states are ignored.
    if (state < 0 || state >= kDisplayStates) return;
    if (state == view()->state().displayState) {
        // Choosing the state already shown only brings the checks back in line with it.
        checkDisplayItem(state);
        return;
    }
    // A disabled state, such as a result state before any run, is ignored and leaves the checks as
    // they were.
    if (!displayItems_[static_cast<size_t>(state)]->isEnabled()) return;
    view()->state().displayState = state;
    checkDisplayItem(state);
    if (state == kAsDesigned) {  // no temperatures under the pointer as designed
        readout_.clear();
        settingsPanel().SetReadout({});
    }
    // The legend is refilled only for the three coloured states, not for the isotherms or As
    // Designed.
    Repaint();
    // The colour scale is known once the engine has drawn.
    if (state >= kColouredBoard && state <= kColouredBoardComponents) FillLegend(legend());
}

int ThermalWindow::displayState() const {
    return view()->state().displayState;
}

void ThermalWindow::DrawAnalysis(int state) {
    // Without a bound engine nothing is drawn; As Designed and unknown states also draw nothing
    // here.
    if (!engine_->bound()) return;
    switch (state) {
        case kColouredBoard:
            calls().A_DisplayBoard();
            break;
        case kColouredComponents:
            calls().A_DisplayComponents();
            break;
        case kColouredBoardComponents:
            calls().A_DisplayBoardComponents();
            break;
        case kIsotherms:
            calls().A_DisplayIsotherms();
            break;
        default:
            break;
    }
}

void ThermalWindow::FillLegend(widgets::ColourLegend& legend) {
    // Text colours follow the configured cell colours on every call, even when no result is shown.
    for (int i = 0; i < widgets::ColourLegend::kCells; ++i)
        legend.SetTextColour(i, widgets::ColourLegend::RgbColour(
                                    LegendTextColour(values().colours[static_cast<size_t>(i)])));
    // The captions follow the scale the engine drew last: written once a result is shown.
    if (displayState() == kAsDesigned || !engine_->bound()) return;
    // The captions come from the engine's scale minimum and step, both in fiftieths of a degree,
    // written in the current unit.
    legend.SetCaptions(
        LegendCaptions(calls().A_ColorTempMin(), calls().A_ColorTempGrid(), temperatureUnit_));
}

void ThermalWindow::SetTemperatureUnit(int unit) {
    // Any value other than Fahrenheit is taken as Centigrade.
    unit = unit == frontend::kFahrenheit ? frontend::kFahrenheit : frontend::kCentigrade;
    unitItems_[0]->setChecked(unit == frontend::kFahrenheit);
    unitItems_[1]->setChecked(unit == frontend::kCentigrade);
    // Both items are checked first, so the menu matches even when the unit does not change.
    if (unit == temperatureUnit_) return;
    temperatureUnit_ = unit;
    FillLegend(legend());
    // Labels already placed are rewritten in the new unit.
    labels_->Relabel(unit);
}

void ThermalWindow::UpdateAnalysisReadout(double x, double y) {
    int32_t component = 0;
    double t = 0, junction = 0;
    // The pointer position is rounded and clamped before the engine is asked. Result 1 means a
    // component lies under the point.
    const int result = calls().A_TemperatureGet(At(x), At(y), &component, &t, &junction);
    std::string name;
    if (result == 1) {
        KComponentRecord c{};
        // A component record that cannot be read leaves the name empty in the readout.
        if (L_ReadComponent(component, &c) == 1) name = frontend::HostText(c.name);
    }
    readout_ = ReadoutText(result, name, t, junction, temperatureUnit_);
    settingsPanel().SetReadout(readout_);
}

std::string ThermalWindow::readout() const {
    return readout_;
}

// ---- tools --------------------------------------------------------------------------------------

bool ThermalWindow::ToolAvailable(int menu, int tool) const {
    // Only the components menu belongs to this window; its tools from the table tool to the info
    // tool are available.
    if (menu != kComponentsMenu) return false;
    return tool >= kToolComponentTable && tool <= kToolComponentInfo;
}

void ThermalWindow::RunToolAction(int menu, int tool) {
    if (menu != kComponentsMenu) return;
    // Dialog tools end with the neutral tool pressed. The analysis presses its own tool, and any
    // other tool returns with the panel untouched.
    switch (tool) {
        case kToolComponentTable:
            ShowComponentTable();
            break;
        case kToolColours:
            EditColours();
            break;
        case kToolBoardParameters:
            EditBoardParameters();
            break;
        case kToolCooling:
            EditCoolingParameters();
            break;
        case kToolEnvironment:
            EditEnvironment(true);
            break;
        case kToolIsothermDensity:
            EditIsothermDensity();
            break;
        case kToolAnalysis:
            RunAnalysis(true);
            return;
        default:
            return;  // the pick tools work through clicks; tool 9 does nothing
    }
    PressTool(kToolNeutral);
}

bool ThermalWindow::RunEditFunction(double x, double y, QPoint pixel) {
    // True means the click was handled here, even when nothing was picked.
    if (toolPanels().currentMenu() != kComponentsMenu) return false;
    switch (toolPanels().current().currentTool) {
        case kToolComponentParameters:
            // Opens the parameters of the picked component only when its names could be read into
            // current_.
            if (PickComponent(x, y)) {
                EditComponent(current_.index);
                PressTool(kToolNeutral);
            }
            return true;
        case kToolComponentInfo:
            PickComponentInfo(x, y, pixel);
            return true;
        case kToolLabels:
            // Labels are placed on the isotherms only; the frame moves a new one.
            if (displayState() == kIsotherms) labels_->Click(x, y, pixel, temperatureUnit_);
            return true;
        default:
            return false;
    }
}

bool ThermalWindow::PickComponent(double x, double y) {
    int32_t pad = 0;
    int32_t component = L_CoverComponent(At(x), At(y), pickApertureUnits(), &pad);
    const int32_t mode = G_GetDrawMode();
    // When nothing is found in true size, the pick is retried with the not-true-size flag set, and
    // the previous draw mode is restored afterwards.
    if (component == 0 && (mode & frontend::kDrawNotTrueSize) == 0) {
        // In true size, pads drawn smaller than they are: ask again as drawn otherwise.
        G_SetDrawMode(mode | frontend::kDrawNotTrueSize);
        component = L_CoverComponent(At(x), At(y), pickApertureUnits(), &pad);
        G_SetDrawMode(mode);
    }
    // current_ changes only when a component was found and its names could be read.
    return component != 0 && currentFrom(component);
}

bool ThermalWindow::currentFrom(int32_t component) {
    CurrentComponent c;
    c.index = component;
    if (!ReadNames(component, c.name, c.device)) return false;
    current_ = c;
    return true;
}

// ---- dialogs ------------------------------------------------------------------------------------

void ThermalWindow::EditColours() {
    // From the menu as from tool 1: the legend and the engine's colours change together.
    if (widgets::ShowColours(*this)) sendColourTable();
}

void ThermalWindow::EditIsothermDensity() {
    const std::optional<int32_t> step =
        widgets::ShowIsothermDensity(*this, calls().A_GetITDensity(), temperatureUnit_);
    // No value means the dialog was cancelled and the density is left as it was.
    if (!step) return;
    calls().A_SetITDensity(*step);
    // Repaints so a shown result uses the new density.
    Repaint();
}

void ThermalWindow::EditBoardParameters() {
    BoardParameters r{};
    // The dialog edits a copy of the engine's record; the engine is updated only when the dialog
    // emits accepted.
    calls().A_GetBoardParameters(&r);
    auto* d = new BoardParametersDialog(r, view()->state().unit(), this);
    d->onHelp = [this] { ShowCurrentHelp(); };
    std::optional<BoardParameters> accepted;
    // accepted is filled from the dialog's record when it emits accepted; a cancel leaves it
    // empty.
    connect(d, &QDialog::accepted, d, [&accepted, d] { accepted = d->record(); });
    ShowModalDialog(d);
    if (accepted) calls().A_SetBoardParameters(&*accepted);
}

void ThermalWindow::EditCoolingParameters() {
    CoolingParameters r{};
    // Same pattern as the board parameters: read, edit a copy, and write back only on accept.
    calls().A_GetCoolingParameters(&r);
    auto* d = new CoolingParametersDialog(r, view()->state().unit(), this);
    d->onHelp = [this] { ShowCurrentHelp(); };
    std::optional<CoolingParameters> accepted;
    connect(d, &QDialog::accepted, d, [&accepted, d] { accepted = d->record(); });
    ShowModalDialog(d);
    if (accepted) calls().A_SetCoolingParameters(&*accepted);
}

void ThermalWindow::EditEnvironmentFromMenu() {
    EditEnvironment(false);
}

void ThermalWindow::EditEnvironment(bool fromTool) {
    TemperatureParameters r{};
    calls().A_GetTemperatureParameters(&r);
    // The dialog gets the length unit, the temperature unit and the system grid, and beeps through
    // the window.
    auto* d = new EnvironmentDialog(
        r, view()->state().unit(), temperatureUnit_, E_SysTable(K_SYSTABLE_GRID),
        [this] { Beep(); }, this);
    d->onHelp = [this] { ShowCurrentHelp(); };
    std::optional<TemperatureParameters> accepted;
    connect(d, &QDialog::accepted, d, [&accepted, d] { accepted = d->record(); });
    ShowModalDialog(d);
    // The engine is updated only when the dialog was accepted.
    if (accepted) calls().A_SetTemperatureParameters(&*accepted);
    // The scale limits change the colours of a shown result; every repaint refills the legend.
    if (fromTool || (accepted && displayState() != kAsDesigned)) {
        // From the tool, the view and legend are always refreshed; from the menu, only after an
        // accepted change while a result is shown.
        Repaint();
        FillLegend(legend());
    }
}

bool ThermalWindow::EditComponent(int32_t component) {
    // Loads the names into current_ for the caption, e.g. "Thermal parameters: R1(none)". A
    // component whose names cannot be read opens nothing and returns false.
    if (!currentFrom(component)) return false;
    ComponentParameters r{};
    calls().A_ComponentGet(component, &r);
    const std::string caption = frontend::LocalText("Thermal parameters: ", 3999) + current_.name +
                                "(" + current_.device + ")";
    // The device name is copied by value, so the lookup does not depend on current_ changing
    // later.
    const std::string device = current_.device;
    auto* d = new ComponentParametersDialog(
        r, caption, view()->state().unit(), temperatureUnit_,
        [this, device]() -> std::optional<DeviceRecord> {
            DeviceRecord found{};
            // Both "none" and a device the engine has no parameters for give no record.
            if (device == "none" || calls().G_GetDeviceParameters(device.c_str(), &found) == 0)
                return std::nullopt;
            return found;
        },
        [this](int code) { messages().ReportError(code); }, this);
    d->onHelp = [this] { ShowCurrentHelp(); };
    std::optional<ComponentParameters> accepted;
    connect(d, &QDialog::accepted, d, [&accepted, d] { accepted = d->record(); });
    ShowModalDialog(d);
    // Returns true only when edited parameters were written to the engine; the component table
    // relies on this answer.
    if (!accepted) return false;
    calls().A_ComponentSet(component, &*accepted);
    return true;
}

void ThermalWindow::ShowComponentTable() {
    std::vector<ComponentRow> rows;
    int32_t known = 0, changed = 0;
    // Walks the engine's component list from First through Next until it returns 0. Each step also
    // reports whether the component is known and changed.
    for (int32_t c = calls().A_LLComponentFirst(&known, &changed); c != 0;
         c = calls().A_LLComponentNext(&known, &changed)) {
        ComponentRow row{c, {}, known != 0, changed != 0};
        std::string device;
        // A component whose names cannot be read keeps an empty name in its row.
        ReadNames(c, row.name, device);
        rows.push_back(std::move(row));
    }
    // After an edit, the table rereads one row: the names are read again, and the flags are found
    // by walking the list. A component no longer listed keeps both flags false.
    const auto reread = [this](int32_t component) {
        ComponentRow row{component, {}, false, false};
        std::string device;
        ReadNames(component, row.name, device);
        int32_t k = 0, ch = 0;
        for (int32_t c = calls().A_LLComponentFirst(&k, &ch); c != 0;
             c = calls().A_LLComponentNext(&k, &ch))
            if (c == component) {
                row.known = k != 0;
                row.changed = ch != 0;
                break;
            }
        return row;
    };
    auto* d = new ComponentTableDialog(
        std::move(rows), [this](int32_t component) { return EditComponent(component); }, reread,
        this);
    d->onHelp = [this] { ShowCurrentHelp(); };
    ShowModalDialog(d);
}

// ---- the factory --------------------------------------------------------------------------------

widgets::MakeMainWindow ThermalWindowMaker(std::string engineFolder) {
    // The engine offered by the frame is dropped; each window gets its own ThermalEngine that
    // looks in engineFolder.
    return [engineFolder](
               widgets::FrameDescription d, widgets::StartupValues& v,
               std::unique_ptr<frontend::AnalyzerEngine>) -> std::unique_ptr<widgets::MainFrame> {
        // The window binds the engine itself: it needs more of its calls than the frame does.
        return std::make_unique<ThermalWindow>(std::move(d), v,
                                               std::make_unique<ThermalEngine>(engineFolder));
    };
}

}  // namespace qor::thermal
