/*
 * Builds and runs the analyzer's main window. It lays out the settings panel, tool panels, board
 * view, scroll bars, colour legend and status line, and wires their signals to handlers here. Most
 * work is passed to helper objects: StartupSequence for loading and unloading, LabelMover for
 * label moves, ViewController for the view, FileMenu for printing and copying, FrameMenus for
 * menus and FrameKeys for keys. The view's operation code acts as shared state: while it is not
 * idle, shutdown and closing are refused, menus and tools are disabled, and status is published
 * through coordination_. loaded_ and unloading_ gate status publishing, legend filling and
 * unloading.
 */
#include "qor/widgets/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrinterInfo>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>

#include "qor/frontend/layout_items.h"
#include "qor/frontend/list_parser.h"
#include "qor/frontend/text_utils.h"
#include "qor/kernel/kernel.h"
#include "qor/widgets/board_view.h"
#include "qor/widgets/colour_legend.h"
#include "qor/widgets/file_menu.h"
#include "qor/widgets/frame_keys.h"
#include "qor/widgets/frame_menus.h"
#include "qor/widgets/frame_prompts.h"
#include "qor/widgets/label_mover.h"
#include "qor/widgets/settings_panel.h"
#include "qor/widgets/startup_sequence.h"
#include "qor/widgets/tool_panels.h"
#include "qor/widgets/view_controller.h"

namespace qor::widgets {

namespace {

// The scroll bars run from -32000 to +32000, moving 100 per arrow step and 1000 per page.
constexpr int kScrollRange = 32000;
constexpr int kScrollStep = 100;
constexpr int kScrollPage = 1000;
constexpr int kPositionWidth = 110;  // the X and Y read-out, pixels
constexpr QSize kStartSize(900, 600);

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

MainFrame::MainFrame(FrameDescription description, StartupValues& values,
                     std::unique_ptr<frontend::AnalyzerEngine> engine)
    : description_(std::move(description)),
      values_(values),
      engine_(std::move(engine)),
      box_(this),
      messages_(description_.analyzer, box_),
      files_(messages_),
      coordination_(description_.analyzer, *this, box_),
      prompts_(std::make_unique<FramePrompts>()),
      printing_(std::make_unique<Printing>(description_.analyzer)),
      startup_(std::make_unique<StartupSequence>(*this)),
      labelMover_(std::make_unique<LabelMover>(*this)) {
    // The object name comes from the description, so the window can be found by its
    // analyzer-specific name.
    setObjectName(q(description_.windowName));
    buildWindow();
}

MainFrame::~MainFrame() = default;

// ---- the window and its parts ------------------------------------------------------------------

void MainFrame::buildWindow() {
    setWindowTitle(q(description_.caption));
    // The caption number is stored as the "tag" property, which LocalizeWidgetWindow reads to
    // localize the title.
    SetTag(this, description_.captionNumber);

    auto* central = new QWidget(this);
    central->setObjectName("F_Central");
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);

    settings_ = new SettingsPanel(description_.readoutLabel, description_.readoutNumber,
                                  description_.analyzer == frontend::Analyzer::Em, central);
    // Grid layout: row 0 holds the settings panel across all five columns. Row 1 holds tool panel,
    // sub-tool panel, view, vertical scroll bar and legend. Row 2 puts the horizontal scroll bar
    // under the view, and row 3 holds the status line.
    grid->addWidget(settings_, 0, 0, 1, 5);
    tools_ = new ToolPanels(description_.toolPictures, description_.subToolPictures, central);
    grid->addWidget(tools_->toolPanel(), 1, 0);
    grid->addWidget(tools_->subToolPanel(), 1, 1);
    view_ = new BoardView(central);
    grid->addWidget(view_, 1, 2);
    // Column 2 and row 1 are the only stretching ones, so resizing the window grows just the view.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(1, 1);
    vScroll_ = new QScrollBar(Qt::Vertical, central);
    vScroll_->setObjectName("ViewVScroll");
    hScroll_ = new QScrollBar(Qt::Horizontal, central);
    hScroll_->setObjectName("ViewHScroll");
    for (QScrollBar* s : {hScroll_, vScroll_}) {
        s->setRange(-kScrollRange, kScrollRange);
        s->setSingleStep(kScrollStep);
        s->setPageStep(kScrollPage);
    }
    grid->addWidget(vScroll_, 1, 3);
    grid->addWidget(hScroll_, 2, 2);
    legend_ = new ColourLegend(central);
    grid->addWidget(legend_, 1, 4);

    auto* bottom = new QHBoxLayout;
    xPos_ = new QLabel(central);
    xPos_->setObjectName("F_Xpos");
    xPos_->setMinimumWidth(kPositionWidth);
    yPos_ = new QLabel(central);
    yPos_->setObjectName("F_Ypos");
    yPos_->setMinimumWidth(kPositionWidth);
    messageLine_ = new QLabel(central);
    messageLine_->setObjectName("F_MsgLine");
    bottom->addWidget(xPos_);
    bottom->addWidget(yPos_);
    // Only the message line stretches; the X and Y read-outs keep at least kPositionWidth pixels.
    bottom->addWidget(messageLine_, 1);
    grid->addLayout(bottom, 3, 0, 1, 5);

    // The hidden command boxes.
    const auto hiddenBox = [&](const char* name) {
        auto* e = new QLineEdit(central);
        e->setObjectName(name);
        e->hide();
        return e;
    };
    // The boxes are found by their object names; F_INCMD and F_OUTCMD are only created, and the
    // two kept here get handlers (F_Short through handleShortText).
    frmCmd_ = hiddenBox("F_FrmCmd");
    shortCmd_ = hiddenBox("F_Short");
    hiddenBox("F_INCMD");
    hiddenBox("F_OUTCMD");
    setCentralWidget(central);

    // viewController_ is assigned only inside this callback, with the preferences menu FrameMenus
    // passes in; CentreOn, ZoomToBox, eventFilter and the other view calls rely on it having run.
    menus_ = new FrameMenus(*this, [this](QMenu* preferences) {
        viewController_ = new ViewController(*this, preferences);
    });
    fileItems_ = std::make_unique<FileMenu>(*this);
    // Must follow the menus, since it connects the toolbar and settings-panel menu items.
    connectParts();
    resize(kStartSize);
    // The window sees the keys before its controls do.
    keys_ = new FrameKeys(*this);
    // The window watches the view itself for resize and pointer-enter events (see eventFilter).
    view_->installEventFilter(this);
    // Only widgets that exist at this point get the key filter; children added later do not pass
    // through FrameKeys.
    for (QWidget* w : central->findChildren<QWidget*>()) w->installEventFilter(keys_);
}

void MainFrame::connectParts() {
    connect(view_, &BoardView::activity, this, [this] {
        // No status goes out before loading completes or while unloading.
        if (loaded_ && !unloading_) coordination_.PublishStatus(true, view_->operationCode());
    });
    // A direct connection makes DrawAnalysis run synchronously within the emit, so the analysis is
    // drawn as part of the view's own drawing.
    connect(view_, &BoardView::drawingAnalysis, this, &MainFrame::DrawAnalysis,
            Qt::DirectConnection);
    connect(view_, &BoardView::pictureDrawn, this, [this] {
        if (loaded_) FillLegend(*legend_);
    });
    // Lets a running label move redraw its overlay on the new picture.
    connect(view_, &BoardView::pictureReplaced, this, [this] { labelMover_->PictureReplaced(); });
    connect(tools_, &ToolPanels::toolPressed, this, &MainFrame::PressTool);
    connect(tools_, &ToolPanels::subToolPressed, this, [this](int i, bool) { PressSubTool(i); });
    connect(tools_, &ToolPanels::toolHovered, this,
            [this](int i) { ShowMessageLine(panels_.ToolHintLine(panels_.currentMenu(), i)); });
    connect(tools_, &ToolPanels::subToolHovered, this,
            [this](int i) { ShowMessageLine(tools_->subTool(i)->toolTip().toStdString()); });
    connect(tools_, &ToolPanels::backgroundHovered, this,
            [this] { ShowMessageLine(panels_.PromptLine()); });
    // Text written into the hidden F_Short box selects edit menus; see handleShortText.
    connect(shortCmd_, &QLineEdit::textChanged, this, &MainFrame::handleShortText);
    connect(menus_->toolbarItem(), &QAction::toggled, tools_, &ToolPanels::SetVisible);
    connect(menus_->settingsPanelItem(), &QAction::toggled, settings_, &QWidget::setVisible);
}

// ---- start-up and shut-down --------------------------------------------------------------------

bool MainFrame::StartUp() {
    return startup_->Run();
}

// Does nothing before loading, while unloading, or while an operation runs or is pending; a caller
// that wants to end an operation must clear it first, as Exit does.
void MainFrame::ShutDown() {
    if (!loaded_ || unloading_) return;
    if (view_->operationCode() != 0 || view_->pendingOperation()) return;
    startup_->Unload();
}

void MainFrame::closeEvent(QCloseEvent* event) {
    // Before loading has finished the window always closes; after it, a running or pending
    // operation keeps it open.
    if (loaded_ && (view_->operationCode() != 0 || view_->pendingOperation())) {
        event->ignore();
        return;
    }
    event->accept();
    if (loaded_ && !unloading_) startup_->Unload();
}

void MainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The record carries the window state: a minimized or maximized window tells it at once.
    if (event->type() == QEvent::WindowStateChange && loaded_ && !unloading_) {
        // A minimized window comes back while an operation of the view runs.
        if ((QWidget::windowState() & Qt::WindowMinimized) && view_->operationCode() != 0)
            setWindowState(QWidget::windowState() & ~Qt::WindowMinimized);
        // Status is published for every state change, not only for minimizing.
        coordination_.PublishStatus(true, view_->operationCode());
    }
}

void MainFrame::ReloadDesign() {
    startup_->Reload();
}

void MainFrame::ReloadBoard(int failureCode) {
    startup_->Reload(failureCode);
}

// Clears the operation first so that ShutDown's idle check can pass; a pending operation still
// keeps the window loaded.
void MainFrame::Exit() {
    view_->ClearOperation();
    OperationChanged();
    ShutDown();
}

// ---- the command channel -----------------------------------------------------------------------

void MainFrame::AP_ExeCmd(const std::string& command) {
    // Any exception from a host command shuts the window down, subject to the same idle checks as
    // ShutDown.
    try {
        frontend::ExecuteHostCommand(description_.analyzer, command, *this);
    } catch (...) {
        ShutDown();
    }
}

void MainFrame::AP_SendCmd(const std::string& aname, const std::string& command) {
    // Without a notify callback the command is dropped.
    if (notify_) notify_(aname, command);
}

void MainFrame::AP_SendCmdAll(const std::string& command) {
    AP_SendCmd(frontend::AnalyzerKey(description_.analyzer), command);
}

void MainFrame::AP_Shell(const std::string& fileName, int mode) {
    // Sends "SHELL," plus the mode to the named file; mode 2 gives "SHELL,2".
    AP_SendCmd(fileName, "SHELL," + std::to_string(mode));
}

void MainFrame::Repaint() {
    view_->Invalidate();
    view_->Repaint();
}
void MainFrame::Maximize() {
    setWindowState(Qt::WindowMaximized);
}
void MainFrame::Minimize() {
    setWindowState(Qt::WindowMinimized);
}
void MainFrame::RestoreSize() {
    setWindowState(Qt::WindowNoState);
}

int MainFrame::CurrentHierarchy() {
    return values_.hierarchy;
}

void MainFrame::CentreOn(double x, double y) {
    viewController_->CentreOn(x, y);
}

void MainFrame::ZoomToBox(double width, double height, double x, double y) {
    viewController_->ZoomToBox(width, height, x, y);
}

std::string MainFrame::caption() const {
    return windowTitle().toStdString();
}

// Maps the Qt state to 0 normal, 1 minimized, 2 maximized; minimized is tested first, so a window
// flagged both minimized and maximized reports 1.
int MainFrame::windowState() const {
    const Qt::WindowStates s = QWidget::windowState();
    if (s & Qt::WindowMinimized) return 1;
    if (s & Qt::WindowMaximized) return 2;
    return 0;
}

// ---- tool panels -------------------------------------------------------------------------------

void MainFrame::ShowMessageLine(const std::string& text) {
    messageLine_->setText(q(text));
}

void MainFrame::SelectEditMenu(int menu) {
    const frontend::ToolMenu& m = panels_.menus().menu(menu);
    // An undefined menu is ignored and nothing changes.
    if (!m.defined) return;
    panels_.SelectMenu(menu);
    // An empty caption leaves the current function name as it was.
    if (const std::string caption = menus_->EditMenuCaption(menu); !caption.empty())
        messages_.SetCurrentFunction(caption);
    showTools();
    ShowMessageLine(panels_.messageLine());
}

void MainFrame::showTools() {
    tools_->ShowTools(panels_, [this](int menu, int tool) { return ToolAvailable(menu, tool); });
}

// The panels return a help topic; a non-zero first entry opens context help with that entry, the
// tool help item and entries 2 and 3. The panels and message line are refreshed before the tool's
// action runs.
void MainFrame::PressTool(int tool) {
    const auto topic = panels_.PressTool(tool);
    if (topic[0] != 0 && help_)
        help_->ShowContextHelp(topic[0], description_.toolHelpItem, topic[2], topic[3]);
    showTools();
    ShowMessageLine(panels_.messageLine());
    RunToolAction(panels_.currentMenu(), tool);
}

void MainFrame::PressSubTool(int subTool) {
    // Reads the button's checked state after the click, so pressed is the new state.
    const bool pressed = tools_->subTool(subTool)->isChecked();
    const bool operationRunning = view_->operationCode() != frontend::kOperationIdle;
    panels_.PressSubTool(subTool, pressed, operationRunning);
    tools_->ShowSubTools(panels_);
    // While an operation runs, the label mover gets the first chance at the sub-tool; only a
    // sub-tool it declines goes to OperationSubTool.
    if (operationRunning && !labelMover_->SubTool(subTool)) OperationSubTool(subTool, pressed);
}

// Does nothing here, and ToolAvailable below counts every tool as available.
void MainFrame::RunToolAction(int, int) {}

bool MainFrame::ToolAvailable(int, int) const {
    return true;
}

bool MainFrame::RunEditFunction(double, double, QPoint) {
    return false;
}

void MainFrame::UpdateAnalysisReadout(double, double) {}

// Only text starting with '+' counts: "+3" selects edit menu 3, and only if that menu is enabled.
void MainFrame::handleShortText(const QString& text) {
    if (!text.startsWith('+')) return;
    const int menu = static_cast<int>(frontend::TextToNumber(text.mid(1).toStdString()));
    if (menus_->EditMenuEnabled(menu)) SelectEditMenu(menu);
}

// ---- events ------------------------------------------------------------------------------------

bool MainFrame::eventFilter(QObject* watched, QEvent* event) {
    // A view resize is passed to the view controller; the pointer entering the view puts back the
    // prompt line. The event is still passed on.
    if (watched == view_ && event->type() == QEvent::Resize) viewController_->AreaResized();
    if (watched == view_ && event->type() == QEvent::Enter) ShowMessageLine(panels_.PromptLine());
    return QMainWindow::eventFilter(watched, event);
}

void MainFrame::keyPressEvent(QKeyEvent* event) {
    // FrameKeys handles the key first; keys it does not take go to the normal Qt handling.
    if (!keys_->HandleKey(event)) QMainWindow::keyPressEvent(event);
}

// ---- windows and dialogs of the analyzer -------------------------------------------------------

void MainFrame::ShowModalDialog(QDialog* dialog) {
    // The wait cursor covers only placement and localization, and is restored before the dialog
    // runs.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Without a primary screen the dialog keeps its position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize s = screen->size();
        const frontend::Placement p = frontend::AnalyzerCoordination::CentreOnScreen(
            description_.analyzer, dialog->height(), dialog->width(), s.height(), s.width());
        dialog->move(p.left, p.top);
    }
    LocalizeWidgetWindow(dialog, font_);
    QApplication::restoreOverrideCursor();
    // The dialog is run and then deleted inside the callback, so the caller gives up ownership
    // when it passes the dialog in.
    coordination_.ShowModalDialog([dialog] {
        dialog->exec();
        delete dialog;
    });
}

void MainFrame::AddOwnedWindow(QWidget* window) {
    // Reparenting with Qt::Window keeps it a separate top-level window while the frame owns it as
    // a Qt child.
    window->setParent(this, window->windowFlags() | Qt::Window);
    ownedWindows_.push_back(window);
    LocalizeWidgetWindow(window, font_);
    window->show();
}

void MainFrame::SetWindowClassCursor(QWidget* window, int cursorChoice) {
    // Choice 0 picks the first cursor; any other value picks the second.
    window->setCursor(cursors_[cursorChoice == 0 ? 0 : 1]);
}

void MainFrame::ShowCurrentHelp() {
    if (help_) help_->ShowCurrentHelp();
}

void MainFrame::ShowContextHelp(int menu, int item, int tool, int subTool) {
    if (help_) help_->ShowContextHelp(menu, item, tool, subTool);
}

void MainFrame::ShowHelpContents() {
    if (help_) help_->ShowHelpContents();
}

void MainFrame::ShowHelpTopic(int menu, int item, int tool, int subtool) {
    if (help_) help_->ShowContextHelp(menu, item, tool, subtool);
}

void MainFrame::SetColours(const std::array<int32_t, 16>& colours) {
    values_.colours = colours;
    fillLegend();
}

void MainFrame::fillLegend() {
    legend_->SetColours(values_.colours);
    FillLegend(*legend_);
}

void MainFrame::SetPrompts(std::unique_ptr<FramePrompts> prompts) {
    // A null argument installs an empty FramePrompts, so prompts_ is never null.
    prompts_ = prompts ? std::move(prompts) : std::make_unique<FramePrompts>();
}

void MainFrame::Beep() {
    // Listeners get the signal before the system sound plays.
    emit beeped();
    QApplication::beep();
}

// ---- printing and the clipboard ----------------------------------------------------------------

bool MainFrame::PrintersPresent() {
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

bool MainFrame::PrinterSetup() {
    return fileItems_->PrinterSetup();
}

int MainFrame::PrintPicture(QPrinter& printer) {
    return fileItems_->PrintPicture(printer);
}

bool MainFrame::CopyScreen() {
    return fileItems_->CopyScreen();
}

std::vector<KRect> MainFrame::ShownFrames() const {
    return fileItems_->ShownFrames();
}

void MainFrame::SetPictureSource(PictureSource* source) {
    fileItems_->SetSource(source);
}

// ---- the view ----------------------------------------------------------------------------------

void MainFrame::RedrawView() {
    viewController_->RedrawView();
}

bool MainFrame::ExecuteFrameCommand(const std::string& command) {
    return viewController_->ExecuteFrameCommand(command);
}

void MainFrame::ReferencePointKey(char kind) {
    viewController_->ReferencePointKey(kind);
}

bool MainFrame::PickComponentInfo(double x, double y, QPoint pixel) {
    return viewController_->PickComponentInfo(x, y, pixel);
}

int32_t MainFrame::pickApertureUnits() const {
    return viewController_->pickApertureUnits();
}

bool MainFrame::StartLabelMove(double probeX, double probeY, const std::string& valueText) {
    return labelMover_->Start(probeX, probeY, valueText);
}

// Deletes every layout text carrying this analyzer's label mask, the same mask LabelMover::Start
// uses.
void MainFrame::DeleteLabelTexts() {
    const int32_t mask =
        description_.analyzer == frontend::Analyzer::Em ? K_MASK_EM_LABEL : K_MASK_THERMAL_LABEL;
    frontend::KernelLayoutItems().DeleteByMask(frontend::ItemCollection::LayoutTexts, 0, mask);
}

void MainFrame::OperationChanged() {
    // While any operation runs, the File and Edit menus and the tool panel are disabled; back at
    // idle they are enabled again.
    const bool idle = view_->operationCode() == frontend::kOperationIdle;
    menus_->fileMenu()->setEnabled(idle);
    menus_->editMenu()->setEnabled(idle);
    tools_->toolPanel()->setEnabled(idle);
    coordination_.PublishStatus(true, view_->operationCode());
}

// ---- menus by name -----------------------------------------------------------------------------

QMenu* MainFrame::Menu(const std::string& titleOrName, bool create) {
    return menus_->Menu(titleOrName, create);
}

QMenu* MainFrame::fileMenu() const {
    return menus_->fileMenu();
}

QAction* MainFrame::MenuItem(const std::string& name) const {
    return menus_->MenuItem(name);
}

bool MainFrame::RunMenuItem(const std::string& name) {
    QAction* item = MenuItem(name);
    // Returns false for a missing or disabled item, so callers cannot run a menu item the user
    // could not choose.
    if (!item || !item->isEnabled()) return false;
    item->trigger();
    return true;
}

}  // namespace qor::widgets
