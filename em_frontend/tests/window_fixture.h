// The EM window over the demo design and the real field engine of the build, with answers for its
// questions and a way to answer the modal dialog that a call is about to show.
#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "fixture.h"
#include "qor/em/em_main_window.h"
#include "qor/kernel/help.h"
#include "qor/widgets/board_view.h"
#include "qor/widgets/frame_component.h"
#include "qor/widgets/front_end_factory.h"
#include "qor/widgets/qt_services.h"

namespace qor::em::testing {

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "em_window_tests";
    static char* argv[] = {name, nullptr};
    // Left to the end of the process: destroying it among the static objects crashes.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// Answers the window's questions: yes/no, and the files to open and to save.
struct Answers : EmPrompts {
    bool Confirm(QWidget*, const std::string&, const std::string& text) override {
        asked.push_back(text);
        return yes;
    }
    std::string OpenFileName(QWidget*, const std::string&, const std::string&,
                             const std::string&) override {
        return openPath;
    }
    std::string SaveFileName(QWidget*, const std::string&, const std::string&, const std::string&,
                             const std::string& proposed) override {
        proposedName = proposed;
        return savePath;
    }
    bool yes = true;
    std::string openPath, savePath, proposedName;
    std::vector<std::string> asked;
};

// Runs `answer` on the modal dialog once the next call has shown it.
inline void WhenModalShown(std::function<void(QWidget*)> answer) {
    QTimer::singleShot(0, [answer = std::move(answer)] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) {
            ADD_FAILURE() << "no modal dialog";
            return;
        }
        answer(dialog);
    });
}

template <typename T>
T* Child(QWidget* parent, const char* name) {
    T* w = parent->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

class EmWindowTest : public ScratchTest {
  protected:
    EmWindowTest() {
        App();
        profile_ = (dir_ / "qor32.ini").string();
        WriteProfile(QOR_SOURCE_DIR "/examples/sys");
        E_SetString("IniFile", profile_.c_str());
        E_SetString("AllAps", "QORTHERM,QOREMA");
        widgets::SetMessageHandler([this](const frontend::MessageRequest& r) { box.show(r); });
    }
    ~EmWindowTest() override {
        component_.reset();
        widgets::SetMessageHandler({});
    }

    // The profile with the system folder of the logic families.
    void WriteProfile(const std::string& sysDir) {
        std::ofstream(profile_) << "[Qor32]\nJobDir=" << dir_.string() << "\nSysDir=" << sysDir
                                << "\n[Colors]\nColor#0=255\nColor#7=8421504\nColor#15=65280\n";
    }

    // Opens the demo design (once) and loads the EM window on it.
    void Load() {
        if (designPath_.empty()) designPath_ = OpenDemo();
        component_ = std::make_unique<widgets::FrameComponent>(
            [](widgets::StartupValues& values) {
                // The window as the plug-in describes it, over the build's field engine.
                widgets::FrameDescription d = widgets::FrontEnd(frontend::Analyzer::Em).window();
                return std::make_unique<EmMainWindow>(
                    d, values, std::make_unique<EmEngine>(QOR_BINARY_DIR "/lib"));
            },
            values_);
        component_->SetSeverPath(QOR_SOURCE_DIR "/examples/menus");
        component_->SetNotifyClass([this](const std::string& a, const std::string& c) {
            notifications.push_back(a + "|" + c);
        });
        ASSERT_TRUE(component_->Load(0));
        auto answers = std::make_unique<Answers>();
        answers_ = answers.get();
        window().SetEmPrompts(std::move(answers));
    }
    void Unload() {
        window().ShutDown();
        component_.reset();
    }

    EmMainWindow& window() { return static_cast<EmMainWindow&>(*component_->window()); }
    widgets::BoardView& view() { return *window().view(); }
    // Both demo nets with parameters, then the run.
    void RunTwoNets() {
        window().netParameters().set(Net("OSC_IN"), 3.3, 8e6);
        window().netParameters().set(Net("SER"), 3.3, 1e7);
        window().RunFieldAnalysis();
    }
    // A left click on a design point of the drawing area.
    void Click(double x, double y) {
        const QPointF p = view().PixelOf(x, y);
        QTest::mouseClick(&view(), Qt::LeftButton, {}, p.toPoint());
    }

    std::string profile_, designPath_;
    widgets::StartupValues values_;
    std::unique_ptr<widgets::FrameComponent> component_;
    Answers* answers_ = nullptr;
    RecordingBox box;
    std::vector<std::string> notifications;
};

}  // namespace qor::em::testing
