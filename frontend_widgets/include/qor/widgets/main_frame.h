// The main window frame of an analyzer (THMMAIN, EMAMAIN). It holds its parts and the command
// channel to the host; each part lives in a class of its own:
//   StartupSequence  start-up (design, engine, profile) and unload
//   SettingsPanel    the zoom, grid, snap and read-out controls across the top
//   ToolPanels       the tool and sub-tool panels down the left side
//   ColourLegend     the colour legend down the right side
//   BoardView        the drawing area
//   ViewController   the view: its menus, zoom, scroll bars, pointer, keys and drawing commands
//   FrameMenus       the menu bar, and menus and items found by name
//   FrameKeys        the window's keys
//   FileMenu         printing and the clipboard
// The analyzers' own menus, tools and drawings are added by the front ends, which derive from
// MainFrame and override its extension points (see "Extension points" below).
#pragma once

#include <QCursor>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qor/frontend/analyzer.h"
#include "qor/frontend/context_help.h"
#include "qor/frontend/coordination.h"
#include "qor/frontend/engine.h"
#include "qor/frontend/files.h"
#include "qor/frontend/host_commands.h"
#include "qor/frontend/localization.h"
#include "qor/frontend/messages.h"
#include "qor/frontend/tool_menus.h"
#include "qor/widgets/printing.h"
#include "qor/widgets/qt_services.h"

class QAction;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QScrollBar;
class QWidget;

namespace qor::widgets {

class BoardView;
class ColourLegend;
class FileMenu;
class FrameKeys;
class FrameMenus;
class FramePrompts;
class LabelMover;
class PictureSource;
class SettingsPanel;
class StartupSequence;
class ToolPanels;
class ViewController;

// What distinguishes the two analyzers' frames.
struct FrameDescription {
    frontend::Analyzer analyzer = frontend::Analyzer::Thermal;
    std::string windowName;  // "THMMAIN"
    std::string labelName;   // the start-up label window, "THMLABEL"
    std::string labelText;   // its title line
    int labelTextNumber = 0;
    std::string caption;  // the main window's default caption
    int captionNumber = 0;
    std::string componentName;  // the component's file name: context help file name
    std::string helpContents;   // "QORTHERM.HLP"
    std::string menuProfile;    // "THMFSI.MEN"
    std::string readoutLabel;   // "Temp: "
    int readoutNumber = 0;
    int toolHelpItem = 1;  // the tool help topics: (9, item, tool + 1, 0)
    // The editing menus (Edit menu items M_FSI(n)).
    struct EditMenu {
        int menu;
        std::string caption;
        int number;
    };
    std::vector<EditMenu> editMenus;
    // Menu items of the analyzer whose actions the front end has not built yet: shown disabled,
    // under their menu's title.
    struct PendingItem {
        std::string menu;
        std::string name;
        std::string caption;
        int number;
    };
    std::vector<PendingItem> pendingItems;
    // The captions of the picture strips' cells (P_FSI, P_OST), a few characters each.
    std::vector<std::string> toolPictures;
    std::vector<std::string> subToolPictures;
};

// The start-up values that live as long as the front-end library: the server path set by the
// host, and what start-up reads from the design and the profile.
struct StartupValues {
    std::string serverPath;
    std::string contextHelpFile;
    std::string profileFile;
    int32_t design = 0;
    std::string designName;
    int32_t hierarchy = 0;
    std::string hierarchyName;
    std::string jobDir, libDir, sysDir;
    std::string marn3JobDir;  // the job folder of the older layout editor's designs
    std::vector<std::string> devLibs, schLibs, layLibs;
    std::array<int32_t, 16> colours{};
    bool loadFailed = false;
};

class MainFrame : public QMainWindow,
                  public frontend::CommandTarget,
                  public frontend::StatusWindow {
    Q_OBJECT
  public:
    // engine: null for an analyzer whose engine is not part of this build (its board is not
    // loaded and its analysis tools stay disabled).
    MainFrame(FrameDescription description, StartupValues& values,
              std::unique_ptr<frontend::AnalyzerEngine> engine);
    ~MainFrame() override;

    // ---- start-up and shut-down ----
    // The start-up sequence; false when it was aborted or failed (the window then unloaded at
    // once). A failure other than an abort is reported before the unload.
    bool StartUp();
    // Loaded: started and not yet unloaded.
    bool isLoaded() const { return loaded_; }
    // Unloads the window unless an operation is under way.
    void ShutDown();
    void SetNotifyClass(std::function<void(const std::string&, const std::string&)> handler) {
        notify_ = std::move(handler);
    }

    // ---- the command channel ----
    void AP_ExeCmd(const std::string& command);
    void AP_SendCmd(const std::string& aname, const std::string& command);
    void AP_SendCmdAll(const std::string& command);
    void AP_Shell(const std::string& fileName, int mode);

    // CommandTarget
    void Repaint() override;
    void Maximize() override;
    void Minimize() override;
    void RestoreSize() override;
    void ReloadDesign() override;
    // Loads the board again as "UP" does, after a change the engine reads only at load (the
    // thermal libraries); a failed load is reported with failureCode before the window unloads.
    void ReloadBoard(int failureCode);
    void Exit() override;
    int CurrentHierarchy() override;
    void CentreOn(double x, double y) override;
    void ZoomToBox(double width, double height, double x, double y) override;

    // StatusWindow
    std::string caption() const override;
    int windowState() const override;

    // ---- windows and dialogs of the analyzer ----
    // Shows a dialog modally with the frame's bookkeeping (centred, modal depth, status record);
    // the dialog is deleted afterwards.
    void ShowModalDialog(QDialog* dialog);
    // Opens a window of this analyzer; shut-down unloads it, last opened first.
    void AddOwnedWindow(QWidget* window);
    // Sets the drawing area's cursor to kernel cursor 1 (choice 0) or 2.
    void SetWindowClassCursor(QWidget* window, int cursorChoice);
    // Ctrl+F1 in a dialog: the current help topic, without the host's switch.
    void ShowCurrentHelp();
    // Sets the context help topic of a command (and shows it while the host's switch is on).
    void ShowContextHelp(int menu, int item, int tool, int subTool);
    // Help "&Contents".
    void ShowHelpContents();
    // The context-help topic of a menu item or tool (shown while the host's help switch is on).
    void ShowHelpTopic(int menu, int item, int tool, int subtool);
    // Replaces the colour table (Setup "&Colors") and recolours the legend.
    void SetColours(const std::array<int32_t, 16>& colours);
    // The questions to the user (active layers, input box); the shared dialogs unless replaced.
    FramePrompts& prompts() { return *prompts_; }
    void SetPrompts(std::unique_ptr<FramePrompts> prompts);

    // ---- the File menu's printing and clipboard items ----
    Printing& printing() { return *printing_; }
    // True when at least one printer is installed.
    static bool PrintersPresent();
    // "Printer &Setup": false when cancelled.
    bool PrinterSetup();
    // "&Print" on a printer: the pages printed (0 when cancelled or the printer failed).
    int PrintPicture(QPrinter& printer);
    // "Copy Screen to Clipboard": false when there was no picture.
    bool CopyScreen();
    // The frames of what is shown besides the board (notes, copper and dimension symbols,
    // temporary labels), joined to the print area.
    std::vector<KRect> ShownFrames() const;
    // What is printed and copied: the window's own picture unless another source is set (not
    // owned; null restores the window's own).
    void SetPictureSource(PictureSource* source);

    // ---- the view ----
    // "Redra&w": reads the typed zoom, applies the zoom mode, refreshes the zoom text and
    // repaints (also run when a zoom mode is chosen).
    void RedrawView();
    // The EM window's drawing commands of F_FrmCmd ("REDRAWTRACE", "HIGHLIGTH", "DRAWRECORD");
    // false for another text.
    bool ExecuteFrameCommand(const std::string& command);
    // The reference point set or removed as Shift+P, Shift+G and Shift+R do (kind 'P', 'G', 'R').
    void ReferencePointKey(char kind);
    // Deletes the analyzer's temporary label texts from the layout.
    void DeleteLabelTexts();
    // After the view's operation code changed: while an operation runs, the Edit and File menus
    // and the tool panel are disabled.
    void OperationChanged();
    // The component-information tool's click: the component (and pad) under a design point
    // within the pick aperture shown in the information window next to the click; false when
    // nothing is there.
    bool PickComponentInfo(double x, double y, QPoint pixel);
    // The pick aperture in design units (the kernel's aperture times the zoom).
    int32_t pickApertureUnits() const;
    // The label move (operation 7): a label's value text made at a probe point follows the
    // pointer until the next click fixes it (see LabelMover); false when another operation runs or
    // the kernel refused the text (told to the user).
    bool StartLabelMove(double probeX, double probeY, const std::string& valueText);
    LabelMover& labelMover() { return *labelMover_; }

    // ---- menus by name ----
    // The menu of the menu bar with this title ("&Setup") or object name ("M_Setup"); a missing
    // one is added before the help menu when create is set, else null.
    QMenu* Menu(const std::string& titleOrName, bool create = true);
    // The menu item (action) with this object name ("M_Riso"), null when there is none.
    QAction* MenuItem(const std::string& name) const;
    // Runs an enabled menu item as a click on it would; false when it is missing or disabled.
    bool RunMenuItem(const std::string& name);

    // ---- the parts ----
    BoardView* view() const { return view_; }
    ColourLegend& legend() const { return *legend_; }
    SettingsPanel& settingsPanel() const { return *settings_; }
    frontend::ToolPanelState& toolPanels() { return panels_; }
    frontend::Messages& messages() { return messages_; }
    frontend::AnalyzerCoordination& coordination() { return coordination_; }
    const frontend::InterfaceFont& interfaceFont() const { return font_; }
    const StartupValues& values() const { return values_; }
    frontend::Analyzer analyzer() const { return description_.analyzer; }

  public slots:
    // The tool panels: selects an editing menu as its Edit menu item does; presses a tool or a
    // sub-tool as its button does.
    void SelectEditMenu(int menu);
    void PressTool(int tool);
    void PressSubTool(int subTool);
    // The message line under the drawing area.
    void ShowMessageLine(const std::string& text);
    // A beep (a typed value refused, a drawing cancelled); also told through beeped().
    void Beep();

  signals:
    void beeped();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // ---- Extension points ----
    // The front ends derive from MainFrame and override these; the defaults do nothing (or say
    // no). A hook that runs during start-up may throw StartupAbort after telling the user why.
    //
    // The engine has loaded the design's board and its parameters, the view is set up and the
    // colour table read; the window is not shown yet (send the colour table to the engine here).
    virtual void EngineLoaded() {}
    // The host's "UP" reload has loaded the board again (put the display back to the design).
    virtual void DesignReloaded() {}
    // Why the engine's model is about to be deleted.
    enum class ModelRelease { Unload, Reload };
    // The engine's model is about to be deleted: at unload (before the engine saves its
    // parameters into the design) or at the "UP" reload. Not called after a failed load.
    virtual void BeforeModelDeleted(ModelRelease why) { (void)why; }
    // The colour table changed or the picture was drawn again: write the legend's captions and
    // their text colours (legend()).
    virtual void FillLegend(ColourLegend& legend) { (void)legend; }
    // Display states 1 to 4: draws the analysis into the open kernel context.
    virtual void DrawAnalysis(int displayState) { (void)displayState; }
    // A tool of the panel was pressed; the front ends run its action.
    virtual void RunToolAction(int menu, int tool);
    // Whether the front end has built a tool's action; a tool without one is shown disabled.
    virtual bool ToolAvailable(int menu, int tool) const;
    // A sub-tool was pressed (or released: pressed false) while an operation of the view runs
    // (for example the label move's turn and cancel); the panel already shows the new state.
    virtual void OperationSubTool(int subTool, bool pressed) {
        (void)subTool;
        (void)pressed;
    }
    // A left click in the drawing area with no box operation: the current editing function
    // (design point and pixel); true when it was handled.
    virtual bool RunEditFunction(double x, double y, QPoint pixel);
    // The pointer moved to a design point while the front end's operation runs (any operation
    // but the frame's box selection).
    virtual void OperationPointerMoved(double x, double y, QPoint pixel) {
        (void)x;
        (void)y;
        (void)pixel;
    }
    // The pointer moved to a design point while a display state other than 0 is shown: the
    // front end refreshes its analysis read-out (settingsPanel().SetReadout).
    virtual void UpdateAnalysisReadout(double x, double y);
    // Whether the read-out stays as it is after a click has been handled (the EM window while its
    // simulation set-up window is open).
    virtual bool ReadoutPausedAfterClick() const { return false; }

    const FrameDescription& description() const { return description_; }
    QMenu* fileMenu() const;

  private:
    friend class StartupSequence;
    friend class ViewController;
    friend class FileMenu;
    friend class FrameMenus;
    friend class FrameKeys;

    void buildWindow();
    void connectParts();
    void fillLegend();
    void showTools();
    void handleShortText(const QString& text);

    FrameDescription description_;
    StartupValues& values_;
    std::unique_ptr<frontend::AnalyzerEngine> engine_;
    QtMessageBox box_;
    frontend::Messages messages_;
    frontend::FileAccess files_;
    frontend::AnalyzerCoordination coordination_;
    KernelHelpSystem helpSystem_;
    std::optional<frontend::ContextHelp> help_;
    frontend::ToolPanelState panels_;
    frontend::InterfaceFont font_;
    std::function<void(const std::string&, const std::string&)> notify_;
    std::vector<QPointer<QWidget>> ownedWindows_;
    bool loaded_ = false;
    bool unloading_ = false;
    std::unique_ptr<FramePrompts> prompts_;
    std::unique_ptr<Printing> printing_;

    // The parts (the widgets are owned by the window).
    BoardView* view_ = nullptr;
    SettingsPanel* settings_ = nullptr;
    ToolPanels* tools_ = nullptr;
    ColourLegend* legend_ = nullptr;
    ViewController* viewController_ = nullptr;
    FrameMenus* menus_ = nullptr;
    FrameKeys* keys_ = nullptr;
    std::unique_ptr<FileMenu> fileItems_;
    std::unique_ptr<StartupSequence> startup_;
    std::unique_ptr<LabelMover> labelMover_;

    QLabel* messageLine_ = nullptr;
    QLabel* xPos_ = nullptr;
    QLabel* yPos_ = nullptr;
    QScrollBar* hScroll_ = nullptr;
    QScrollBar* vScroll_ = nullptr;
    QLineEdit* frmCmd_ = nullptr;
    QLineEdit* shortCmd_ = nullptr;
    QCursor cursors_[2];
};

}  // namespace qor::widgets
