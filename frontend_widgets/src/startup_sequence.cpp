/*
 * Drives an analyzer window's MainFrame through start-up, reload and unload by acting directly on
 * the frame's members. Run goes through the steps in order: read the open design, choose the
 * interface font, load the engine's board, set up help and panels, read the tool menus, initialise
 * the view, read the colours, then show the window. A failing step reports its own error and
 * throws StartupAbort through abortUnless. Run catches that, or any other exception, discards a
 * loaded board, marks the load failed and shuts the frame down. Reload rebuilds the engine's board
 * in place while keeping its session. Unload saves colours and parameters unless loading failed,
 * closes owned windows and sends "SHUTDOWN" through notify_ when it is set.
 */
#include "qor/widgets/startup_sequence.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "qor/frontend/list_parser.h"
#include "qor/frontend/text_utils.h"
#include "qor/kernel/kernel.h"
#include "qor/widgets/board_view.h"
#include "qor/widgets/colour_legend.h"
#include "qor/widgets/frame_menus.h"
#include "qor/widgets/main_frame.h"
#include "qor/widgets/settings_panel.h"
#include "qor/widgets/startup_abort.h"
#include "qor/widgets/tool_panels.h"
#include "qor/widgets/view_controller.h"

namespace qor::widgets {

using frontend::LocalText;

namespace {

// The error table's codes of start-up: no open design, a missing or broken menu profile, a board
// without outline, and the base added to the engine's own load codes.
constexpr int kNoDesignError = 100;
constexpr int kMenuProfileError = 8;
constexpr int kNoOutlineError = 10005;
// An engine load error code n is reported as kEngineLoadErrorBase + n; for example, code 7 becomes
// 10007.
constexpr int kEngineLoadErrorBase = 10000;
// The window starts at the screen's left edge, 315 twips down.
constexpr int kStartTopTwips = 315;
// 315 / 15 gives a top offset of 21 pixels.
constexpr int kTwipsPerPixel = 15;
// The mask bits of the nets that the analyzers set, cleared on every net at unload.
constexpr int32_t kNetMarkBits = 80;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

// Turns a failed check into StartupAbort; the caller has already reported the error, so Run's
// handler shows nothing more.
void StartupSequence::abortUnless(bool ok) {
    if (!ok) throw StartupAbort{};
}

bool StartupSequence::Run() {
    MainFrame& f = frame_;
    // Both flags are reset before any step, so only a failure in this run sets loadFailed, which
    // Unload reads to skip saving.
    f.unloading_ = false;
    f.values_.loadFailed = false;
    f.view_->ClearOperation();
    bool engineLoaded = false;
    try {
        readDesign();
        QtFontSystem fonts;
        f.font_ = frontend::ChooseInterfaceFont(SystemLocaleNumber(), fonts);
        loadEngine();
        // Set only once loadEngine has returned normally, so the handler below deletes the board
        // only for a load that succeeded; a load that fails inside loadEngine is discarded there.
        engineLoaded = f.engine_ != nullptr;
        LocalizeWidgetWindow(&f, f.font_);
        f.view_->setEnabled(false);
        f.values_.serverPath = frontend::TrimBlanks(f.values_.serverPath);
        // The help file is serverPath/componentName.HLP: server "S" and component "X" give
        // "S/X.HLP". Trimming first keeps stray blanks out of the joined paths.
        f.values_.contextHelpFile =
            f.values_.serverPath + "/" + f.description_.componentName + ".HLP";
        f.help_.emplace(f.helpSystem_, f.box_, f.values_.contextHelpFile,
                        f.values_.serverPath + "/" + f.description_.helpContents);
        f.coordination_.Start();
        f.messages_.FetchApplicationTitle();
        f.menus_->settingsPanelItem()->setChecked(true);
        f.menus_->toolbarItem()->setChecked(true);
        f.settings_->show();
        f.tools_->SetVisible(true);
        f.setMinimumSize(f.size());  // the window is never made smaller
        f.move(0, kStartTopTwips / kTwipsPerPixel);
        f.settings_->FillZoomModes();
        readMenus();
        initializeView();
        // Cursor 0 is the crosshair set on the view here; the view controller switches to cursor 1
        // while a box is being drawn.
        f.cursors_[0] = QCursor(Qt::CrossCursor);
        f.cursors_[1] = QCursor(Qt::SizeFDiagCursor);
        f.SetWindowClassCursor(f.view_, 0);
        readColours();
        f.EngineLoaded();
        // Set before show, since resize handling such as ViewController::AreaResized does nothing
        // until the frame reports that it is loaded.
        f.loaded_ = true;
        f.show();
        f.view_->setEnabled(true);
        f.view_->update();
        f.view_->setFocus();
        f.coordination_.PublishStatus(true, -1);
        f.help_->ShowContextHelp(0, 0, 0, 0);
        return true;
    } catch (const StartupAbort&) {
        // The step that stopped has told the user why.
    } catch (const std::exception& e) {
        reportFailure(e.what());
    } catch (...) {
        reportFailure({});
    }
    // Unload without saving the engine's parameters or the profile's colours; a board the engine
    // has loaded is discarded, or the next start-up would take it for the new design's.
    if (engineLoaded) f.engine_->DeleteDataBase();
    f.values_.loadFailed = true;
    f.loaded_ = true;  // so that the unload below runs and raises "SHUTDOWN"
    f.ShutDown();
    return false;
}

// The text is "Start-up failed" alone when what is empty, otherwise "Start-up failed: " followed
// by what.
void StartupSequence::reportFailure(const std::string& what) {
    std::string text = "Start-up failed";
    if (!what.empty()) text += ": " + what;
    frame_.box_.show({frame_.messages_.Title(), text, frontend::MessageIcon::Stop, false});
}

void StartupSequence::readDesign() {
    StartupValues& v = frame_.values_;
    v.design = DB_DataBase();
    // A design number of 0 is taken as no open design and stops start-up.
    if (v.design == 0) {
        frame_.messages_.ReportError(kNoDesignError);
        abortUnless(false);
    }
    v.designName = frontend::HostText(O_GetName(v.design));
    v.hierarchy = DB_CurHier();
    // The hierarchy's name is read from its object in the hierarchy map, looked up by the current
    // hierarchy number.
    v.hierarchyName = frontend::HostText(O_GetName(OM_Object(DB_HierarchyMap(), v.hierarchy)));
}

void StartupSequence::loadEngine() {
    MainFrame& f = frame_;
    if (!f.engine_) return;  // this analyzer's engine is not part of the build
    // The loading label, shown over the screen's centre until the engine has loaded.
    auto* label = new QWidget(&f, Qt::Window | Qt::FramelessWindowHint);
    label->setObjectName(q(f.description_.labelName));
    auto* column = new QVBoxLayout(label);
    auto* title = new QLabel(q(f.description_.labelText), label);
    title->setObjectName("L_Title");
    SetTag(title, f.description_.labelTextNumber);
    auto* wait = new QLabel(QObject::tr("Please, wait for loading ..."), label);
    wait->setObjectName("L_Wait");
    SetTag(wait, 3978);
    column->addWidget(title);
    column->addWidget(wait);
    LocalizeWidgetWindow(label, f.font_);
    label->adjustSize();
    // Centred on the primary screen when there is one; otherwise the label keeps its default
    // position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        label->move(screen->geometry().center() - label->rect().center());
    label->show();
    label->repaint();
    // From here the unique_ptr deletes the label on every exit from this function, including the
    // throws from abortUnless, so the label never outlives loading.
    const std::unique_ptr<QWidget> unloadLabel(label);

    KRect outline{};
    // A result of 0 from framing the outline trace means the board has no outline, reported as
    // kNoOutlineError.
    if (T_FrameTraceLines(K_OUTLINE_TRACE, K_OUTLINE_LAYER_MASK, &outline) == 0) {
        f.messages_.ReportError(kNoOutlineError);
        abortUnless(false);
    }
    f.values_.profileFile = frontend::FileAccess::ProfileFile();
    std::string why;
    // On failure Bind fills why, which is shown unchanged in a stop box.
    if (!f.engine_->Bind(why)) {
        f.box_.show({f.messages_.Title(), why, frontend::MessageIcon::Stop, false});
        abortUnless(false);
    }
    if (!f.engine_->LoadDataBase(f.values_.profileFile)) {
        const int code = f.engine_->ErrorCode();
        // The engine keeps what a failed load allocated until it is deleted, and would then take
        // the next load for done: discard it now.
        f.engine_->DeleteDataBase();
        f.messages_.ReportError(kEngineLoadErrorBase + code);
        abortUnless(false);
    }
    // Parameters are loaded only after the board has loaded.
    f.engine_->LoadParameters();
}

void StartupSequence::readMenus() {
    MainFrame& f = frame_;
    frontend::ToolMenus menus;
    // A nonzero result from reading serverPath/menuProfile stops start-up with kMenuProfileError.
    if (frontend::ReadMenuProfile(f.files_, f.values_.serverPath + "/" + f.description_.menuProfile,
                                  menus) != 0) {
        f.messages_.ReportError(kMenuProfileError);
        abortUnless(false);
    }
    f.panels_ = frontend::ToolPanelState(std::move(menus));
    f.SelectEditMenu(1);
}

void StartupSequence::initializeView() {
    StartupValues& v = frame_.values_;
    frontend::FileAccess& files = frame_.files_;
    v.jobDir = files.ProfileRead("Qor32", "JobDir", "\\Qor32\\JOB");
    v.libDir = files.ProfileRead("Qor32", "LibDir", "\\Qor32\\LIB");
    v.sysDir = files.ProfileRead("Qor32", "SysDir", "\\Qor32\\SYS");
    v.marn3JobDir = files.ProfileRead("Qor32", "Marn3JobDir", "\\CADJOB");
    // Reads keys 1, 2, 3 and so on of a section until the first empty value, so a gap ends the
    // list: keys 1, 2 and 4 give two entries.
    const auto readList = [&files](const char* section, std::vector<std::string>& list) {
        list.clear();
        for (int i = 1;; ++i) {
            std::string value = files.ProfileRead(section, std::to_string(i));
            if (value.empty()) break;
            list.push_back(std::move(value));
        }
    };
    readList("DEVLIBS", v.devLibs);
    readList("SCHLIBS", v.schLibs);
    readList("LAYLIBS", v.layLibs);
    // The view state is set up before the board extent is read, and StartZoom runs only once the
    // extent is known, because fitting the board needs it.
    frame_.viewController_->InitializeState();
    if (!frame_.view_->ReadBoardExtent()) {
        frame_.messages_.ReportError(kNoOutlineError);
        abortUnless(false);
    }
    frame_.viewController_->StartZoom();
}

void StartupSequence::readColours() {
    // Colour cell i comes from key Color#i of section Colors, parsed as a number; fillLegend then
    // shows the cells.
    for (int i = 0; i < ColourLegend::kCells; ++i) {
        const std::string v = frame_.files_.ProfileRead("Colors", "Color#" + std::to_string(i));
        frame_.values_.colours[static_cast<size_t>(i)] =
            static_cast<int32_t>(frontend::TextToNumber(v));
    }
    frame_.fillLegend();
}

// Without an engine there is no board to rebuild, so only a repaint happens. Otherwise the session
// is kept, the board is deleted and loaded again from the same profile file, and the session is
// restored before the view is set up again.
void StartupSequence::Reload(int failureCode) {
    MainFrame& f = frame_;
    if (!f.engine_) {
        f.Repaint();
        return;
    }
    f.BeforeModelDeleted(MainFrame::ModelRelease::Reload);
    f.engine_->KeepSession();
    f.engine_->DeleteDataBase();
    if (!f.engine_->LoadDataBase(f.values_.profileFile)) {
        // Nothing is saved from a board that did not load: the design keeps its parameters.
        f.engine_->DeleteDataBase();
        f.values_.loadFailed = true;
        // A failureCode of 0 reloads without reporting an error.
        if (failureCode != 0) f.messages_.ReportError(failureCode);
        // loadFailed is already set, so Unload saves neither colours nor parameters.
        Unload();
        return;
    }
    f.engine_->RestoreSession();
    try {
        initializeView();
        f.DesignReloaded();
    } catch (const StartupAbort&) {
        f.ShutDown();
        return;
    } catch (const std::exception& e) {
        reportFailure(e.what());
        f.ShutDown();
        return;
    }
    f.Repaint();
}

void StartupSequence::Unload() {
    MainFrame& f = frame_;
    f.unloading_ = true;
    // When loading failed nothing is saved and the view is left as it is, but owned windows are
    // still closed below.
    if (!f.values_.loadFailed) {
        OM_MaskAll(DB_NetMap(), 0, kNetMarkBits);
        // Colours are written only when loadEngine recorded a profile file.
        if (!f.values_.profileFile.empty()) {
            for (int i = 0; i < ColourLegend::kCells; ++i)
                f.files_.ProfileWrite("Colors", "Color#" + std::to_string(i),
                                      frontend::TrimBlanks(std::to_string(
                                          f.values_.colours[static_cast<size_t>(i)])));
        }
        if (f.engine_) {
            f.BeforeModelDeleted(MainFrame::ModelRelease::Unload);
            if (!f.engine_->SaveParameters())
                f.box_.show({f.messages_.Title(), LocalText("Can't save parameters", 3925),
                             frontend::MessageIcon::None, false});
            f.engine_->DeleteDataBase();
        }
        // After the picture is invalidated, the contexts the view has opened are closed one by one
        // until the depth is 0.
        f.view_->Invalidate();
        while (f.view_->contextDepth() > 0) f.view_->CloseContext();
        f.coordination_.PublishStatus(false, 0);
        f.view_->unsetCursor();
    }
    // Other windows of this analyzer, last opened first.
    while (!f.ownedWindows_.empty()) {
        // The QPointer is null for a window that has already been destroyed, so that window is
        // skipped; processEvents after each close lets events for it run before the next window is
        // handled.
        QPointer<QWidget> w = f.ownedWindows_.back();
        f.ownedWindows_.pop_back();
        if (w) {
            w->close();
            delete w.data();
        }
        QApplication::processEvents();
    }
    f.DeleteLabelTexts();
    f.loaded_ = false;
    f.hide();
    if (f.notify_) f.notify_(frontend::AnalyzerKey(f.description_.analyzer), "SHUTDOWN");
}

}  // namespace qor::widgets
