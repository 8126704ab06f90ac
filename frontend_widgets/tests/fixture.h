// The main window test fixtures: the demo design, an engine that records its calls, a scratch
// folder with the profile, the thermal and EM windows' descriptions, a loaded window for tests of
// the windows it opens, and a way to answer the modal dialog that a call is about to show.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <functional>

#include "demo_design.h"
#include "qor/design/design_file.h"
#include "qor/kernel/help.h"
#include "qor/kernel/kernel.h"
#include "qor/localtext/localtext.h"
#include "qor/widgets/board_view.h"
#include "qor/widgets/frame_component.h"

namespace qor::widgets {

namespace fs = std::filesystem;
using frontend::MessageRequest;

inline QApplication& App() {
    // An existing QApplication is reused, so only the first call creates one.
    if (auto* running = qobject_cast<QApplication*>(QCoreApplication::instance())) return *running;
    // QApplication keeps references to argc and argv, so they are static and outlive it.
    static int argc = 1;
    static char name[] = "frontend_widgets_tests";
    static char* argv[] = {name, nullptr};
    // Left to the end of the process: destroying it among the static objects crashes.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// Every engine call is appended to a Log owned by the fixture, which outlives each engine. Log's
// flags and code decide what the loads, saves and error queries return, while Bind always succeeds
// and ErrorFunc always returns 1.
struct FakeEngine : frontend::AnalyzerEngine {
    struct Log {
        std::vector<std::string> calls;
        bool loadSucceeds = true;
        bool saveSucceeds = true;
        int errorCode = 0;
    };
    explicit FakeEngine(Log& log) : log_(log) {}
    bool Bind(std::string&) override { return true; }
    bool LoadDataBase(const std::string& profile) override {
        log_.calls.push_back("load " + profile);
        return log_.loadSucceeds;
    }
    bool LoadParameters() override {
        log_.calls.push_back("load parameters");
        return true;
    }
    bool SaveParameters() override {
        log_.calls.push_back("save parameters");
        return log_.saveSucceeds;
    }
    void DeleteDataBase() override { log_.calls.push_back("delete"); }
    int ErrorCode() override { return log_.errorCode; }
    int ErrorFunc() override { return 1; }
    void KeepSession() override { log_.calls.push_back("keep session"); }
    void RestoreSession() override { log_.calls.push_back("restore session"); }
    // A reference, so entries reach the fixture's Log even after the window that owns this engine
    // is gone.
    Log& log_;
};

// The thermal window's description. Em() starts from a copy of it.
inline FrameDescription Thermal() {
    FrameDescription d;
    d.analyzer = frontend::Analyzer::Thermal;
    d.windowName = "THMMAIN";
    d.labelName = "THMLABEL";
    d.labelText = "Automatic Thermo Analyzer";
    d.caption = "Qor32 - Thermal Analyzer";
    d.componentName = "Qortherm";
    d.helpContents = "QORTHERM.HLP";
    d.menuProfile = "THMFSI.MEN";
    d.readoutLabel = "Temp: ";
    d.readoutNumber = 3995;
    d.editMenus = {{1, "&Components", 9922}, {2, "&Board", 0}};
    d.toolPictures = {"A", "B", "C"};
    d.subToolPictures = {"45", "X"};
    return d;
}

// Starts from Thermal(), so editMenus, toolPictures and subToolPictures stay the thermal ones.
inline FrameDescription Em() {
    FrameDescription d = Thermal();
    d.analyzer = frontend::Analyzer::Em;
    d.windowName = "EMAMAIN";
    d.labelName = "EMALABEL";
    d.labelText = "Electromagnetic Analyzer";
    d.caption = "Qor32 - EM Analyzer";
    d.componentName = "Qorema";
    d.helpContents = "QOREMA.HLP";
    d.menuProfile = "EMAFSI.MEN";
    d.readoutLabel = "Field: ";
    d.readoutNumber = 4324;
    return d;
}

class FrameTest : public ::testing::Test {
  protected:
    FrameTest() {
        App();
        // The folder's name combines the process id and the test name, so concurrent runs and
        // different tests never share files.
        dir_ = fs::temp_directory_path() /
               ("qor_frame_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        // The profile that LoadDataBase gets is this file, passed as the kernel's "IniFile"
        // string.
        std::ofstream(dir_ / "qor32.ini") << "[Colors]\nColor#1=255\n";
        E_SetString("IniFile", (dir_ / "qor32.ini").c_str());
        E_SetString("AllAps", "QORTHERM,QOREMA");
        E_SetString("QORTHERMMW_", "1");
        // Messages the code under test shows are collected here instead of being displayed.
        SetMessageHandler([this](const MessageRequest& r) { messages.push_back(r); });
    }
    ~FrameTest() override {
        // The window goes first, while the message handler and the open design still exist for
        // whatever it does on destruction.
        component_.reset();
        SetMessageHandler({});
        DB_CloseDesign();
        std::error_code ec;
        // The error_code overload keeps a folder that cannot be removed from throwing out of the
        // destructor.
        fs::remove_all(dir_, ec);
    }

    void OpenDemo(bool withOutline = true) {
        design::Design d = examples::buildDemoDesign();
        // Without the outline, traces numbered -1 are dropped from the demo design.
        if (!withOutline)
            std::erase_if(d.traces, [](const design::Trace& t) { return t.number == -1; });
        std::string error;
        // The counter gives every call a new file, demo1.qdb, demo2.qdb and so on, so reopening
        // never overwrites an earlier design file.
        const std::string path = (dir_ / ("demo" + std::to_string(++designs_) + ".qdb")).string();
        ASSERT_TRUE(design::DesignFile::create(path, d, error)) << error;
        ASSERT_EQ(DB_OpenDesign(path.c_str()), 1) << DB_LastError();
    }

    // The thermal window's class over the fake engine; serverPath "" keeps the shipped menus.
    FrameComponent& Make(FrameDescription description = Thermal(), std::string serverPath = "") {
        component_ = std::make_unique<FrameComponent>(
            [&, description](StartupValues& values) {
                return std::make_unique<MainFrame>(description, values,
                                                   std::make_unique<FakeEngine>(engine));
            },
            values_);
        component_->SetSeverPath(
            serverPath.empty() ? std::string(QOR_SOURCE_DIR) + "/examples/menus" : serverPath);
        component_->SetNotifyClass([this](const std::string& a, const std::string& c) {
            notifications.push_back(a + "|" + c);
        });
        return *component_;
    }

    // Requires a prior Make, since component_ is dereferenced without a check.
    MainFrame& window() { return *component_->window(); }
    std::string Record(const char* key) {
        const char* r = E_GetString(key);
        // A missing key reads as an empty string.
        return r ? r : "";
    }
    bool Shown(int code) {
        // Matches the code's decimal digits anywhere in a message's text. For example, Shown(8) is
        // also true for a message containing "18".
        for (const MessageRequest& r : messages)
            if (r.text.find(std::to_string(code)) != std::string::npos) return true;
        return false;
    }

    fs::path dir_;
    int designs_ = 0;
    StartupValues values_;
    FakeEngine::Log engine;
    std::unique_ptr<FrameComponent> component_;
    std::vector<MessageRequest> messages;
    std::vector<std::string> notifications;
};

}  // namespace qor::widgets

namespace qor::widgets::testing {

using widgets::App;

// A loaded main window over the demo design whose profile holds colours 0 and 15.
class LoadedFrame : public FrameTest {
  protected:
    void Load(frontend::Analyzer analyzer = frontend::Analyzer::Thermal) {
        // Overwrites the fixture's profile before anything loads, so this load reads colours 0 and
        // 15.
        std::ofstream(dir_ / "qor32.ini") << "[Colors]\nColor#0=255\nColor#15=65280\n";
        OpenDemo();
        ASSERT_TRUE(Make(analyzer == frontend::Analyzer::Em ? Em() : Thermal()).Load(0));
    }

    MainFrame& frame() { return window(); }
    const fs::path& dir() const { return dir_; }
};

// Runs `answer` on the modal dialog once the next call has shown it.
inline void WhenModalShown(std::function<void(QWidget*)> answer) {
    // A zero timeout runs the lambda at the next event processing. If a call opens a modal dialog,
    // that happens inside the dialog's own loop, after it is shown.
    QTimer::singleShot(0, [answer = std::move(answer)] {
        QWidget* dialog = QApplication::activeModalWidget();
        // If Qt reports no active modal widget, the last visible modal top-level widget is used
        // instead.
        if (!dialog)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->isModal()) dialog = w;
        if (!dialog) {
            // A non-fatal failure: the test continues without answering.
            ADD_FAILURE() << "no modal dialog";
            return;
        }
        answer(dialog);
    });
}

}  // namespace qor::widgets::testing
