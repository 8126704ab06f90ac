// The thermal window's test fixture: the demo design in a scratch folder with the example profile
// (its compiled libraries and colours), the window made as the host makes it but bound to the
// build's engine, the message boxes and beeps it shows, and answers to its modal dialogs.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "demo_design.h"
#include "qor/design/design_file.h"
#include "qor/kernel/kernel.h"
#include "qor/thermal/thermal_window.h"
#include "qor/widgets/board_view.h"
#include "qor/widgets/frame_component.h"
#include "qor/widgets/qt_services.h"

namespace qor::thermal::testing {

namespace fs = std::filesystem;

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "thermal_frontend_tests";
    static char* argv[] = {name, nullptr};
    // Left to the end of the process: destroying it among the static objects crashes.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

template <typename T>
T* Child(QObject* parent, const char* name) {
    T* c = parent->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

inline void Click(QWidget* dialog, const char* button) {
    if (auto* b = Child<QPushButton>(dialog, button)) QTest::mouseClick(b, Qt::LeftButton);
}

// Types a text into a box and takes it as Enter does.
inline void Type(QWidget* dialog, const char* box, const QString& text) {
    auto* e = Child<QLineEdit>(dialog, box);
    if (!e) return;
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

inline std::string Text(QWidget* parent, const char* name) {
    if (auto* l = parent->findChild<QLabel*>(name)) return l->text().toStdString();
    if (auto* e = parent->findChild<QLineEdit*>(name)) return e->text().toStdString();
    ADD_FAILURE() << "no text " << name;
    return {};
}

// Runs `answer` on the modal dialog that the next call shows (waiting a little for it).
inline void WhenModalShown(std::function<void(QWidget*)> answer, int triesLeft = 100) {
    QTimer::singleShot(triesLeft == 100 ? 0 : 10, [answer = std::move(answer), triesLeft] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog) {
            answer(dialog);
        } else if (triesLeft > 0) {
            WhenModalShown(answer, triesLeft - 1);
        } else {
            ADD_FAILURE() << "no modal dialog";
        }
    });
}

class ThermalTest : public ::testing::Test {
  protected:
    ThermalTest() {
        App();
        dir_ = fs::temp_directory_path() /
               ("qor_thermal_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        fs::copy_file(QOR_EXAMPLE_PROFILE, dir_ / "qor32.ini",
                      fs::copy_options::overwrite_existing);
        E_SetString("IniFile", (dir_ / "qor32.ini").c_str());
        E_SetString("AllAps", "QORTHERM,QOREMA");
        E_SetString("QORTHERMMW_", "1");
        widgets::SetMessageHandler(
            [this](const frontend::MessageRequest& r) { messages.push_back(r); });
    }
    ~ThermalTest() override {
        component_.reset();
        widgets::SetMessageHandler({});
        DB_CloseDesign();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // The demo design written to the scratch folder (changed by `edit` first) and opened; again
    // the same file.
    void OpenDemo(const std::function<void(design::Design&)>& edit = {}) {
        if (designPath_.empty()) {
            designPath_ = (dir_ / "demo.qdb").string();
            design::Design d = examples::buildDemoDesign();
            if (edit) edit(d);
            std::string error;
            ASSERT_TRUE(design::DesignFile::create(designPath_, d, error)) << error;
        }
        ASSERT_EQ(DB_OpenDesign(designPath_.c_str()), 1) << DB_LastError();
    }

    // The thermal window loaded over the open design.
    void Load() {
        component_ = std::make_unique<widgets::FrameComponent>(
            [](widgets::StartupValues& v) {
                const widgets::FrontEndDescription& f =
                    widgets::FrontEnd(frontend::Analyzer::Thermal);
                return ThermalWindowMaker(QOR_ENGINE_DIR)(f.window(), v, nullptr);
            },
            values_);
        component_->SetSeverPath(std::string(QOR_SOURCE_DIR) + "/examples/menus");
        ASSERT_TRUE(component_->Load(0));
        window().resize(1024, 700);
        QApplication::processEvents();
        QObject::connect(&window(), &widgets::MainFrame::beeped, &window(), [this] { ++beeps; });
    }
    void OpenAndLoad() {
        OpenDemo();
        Load();
    }
    // Unloads the window as closing it does, and closes the design.
    void Unload() {
        window().ShutDown();
        component_.reset();
        DB_CloseDesign();
    }

    ThermalWindow& window() { return static_cast<ThermalWindow&>(*component_->window()); }
    const ThermalCalls& calls() { return window().calls(); }
    int32_t ComponentIndex(const char* name) { return OM_FindName(DB_LayCompMap(), name); }
    // The design point at the middle of a component.
    QPointF ComponentPoint(const char* name) {
        KComponentRecord c{};
        EXPECT_EQ(L_ReadComponent(ComponentIndex(name), &c), 1);
        return {double(c.x), double(c.y)};
    }
    // Whether the message of an error code has been shown.
    bool Shown(int code) {
        const frontend::MessageRequest expected = window().messages().ErrorMessage(code, {});
        for (const frontend::MessageRequest& r : messages)
            if (r.text == expected.text) return true;
        return false;
    }
    // A pointer move over a design point.
    void MoveTo(QPointF design) {
        const QPointF pixel = window().view()->PixelOf(design.x(), design.y());
        QTest::mouseMove(window().view(), pixel.toPoint());
        QApplication::processEvents();
    }
    void ClickAt(QPointF design) {
        const QPoint pixel = window().view()->PixelOf(design.x(), design.y()).toPoint();
        QTest::mouseClick(window().view(), Qt::LeftButton, {}, pixel);
    }

    fs::path dir_;
    std::string designPath_;
    widgets::StartupValues values_;
    std::unique_ptr<widgets::FrameComponent> component_;
    std::vector<frontend::MessageRequest> messages;
    int beeps = 0;
};

}  // namespace qor::thermal::testing
