// The Library menu of a thermal window as a user drives it, offscreen: the frame over a recording
// engine for the board's load, the library calls on the real engine bound by name.
#include <dlfcn.h>

#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <sstream>

#include "fixture.h"
#include "library_dialogs.h"

namespace qor::thermal {
namespace {

namespace fs = std::filesystem;
using widgets::FrameTest;
using widgets::MainFrame;
using widgets::testing::WhenModalShown;

// Reads a whole file in binary mode, so a profile can be compared byte for byte before and after a
// dialog.
std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Clicks the single row whose text matches exactly, as a user would. A failed ASSERT here returns
// only from this helper, so the calling test goes on with the failure recorded.
void ClickRow(QWidget* dialog, const char* list, const std::string& text) {
    auto* l = dialog->findChild<QListWidget*>(list);
    ASSERT_NE(l, nullptr) << list;
    const auto found = l->findItems(QString::fromStdString(text), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text;
    // Scrolling first brings the row into the viewport, so the centre of its visual rectangle is a
    // point the click can reach.
    l->scrollToItem(found[0]);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(found[0]).center());
}

// Unlike Click in the fixture, this fails the test on a hidden or disabled button instead of
// pressing a button the user could not press.
void Press(QWidget* dialog, const char* button) {
    auto* b = dialog->findChild<QPushButton*>(button);
    ASSERT_NE(b, nullptr) << button;
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << button;
    b->click();
}

class LibraryMenuTest : public FrameTest {
  protected:
    // The scratch profile names three of the four libraries in the folder, which leaves EXTRA.TAL,
    // a copy of ICS.TAL, free to be added.
    void SetUp() override {
        fs::create_directories(dir_ / "lib");
        fs::create_directories(dir_ / "src");
        for (const char* name : {"ICS.TAL", "PASSIVE.TAL", "POWER.TAL"})
            fs::copy_file(fs::path(QOR_EXAMPLE_LIB_DIR) / name, dir_ / "lib" / name);
        fs::copy_file(dir_ / "lib" / "ICS.TAL", dir_ / "lib" / "EXTRA.TAL");
        std::ofstream(profile()) << "[Qor32]\nLibDir=" << (dir_ / "lib").string()
                                 << "\nJobDir=" << (dir_ / "src").string()
                                 << "\n\n[Library]\nNumber=3\nLibrary#1=ICS\n"
                                    "Library#2=PASSIVE\nLibrary#3=POWER\n";
        OpenDemo();
        ASSERT_TRUE(Make().Load(0));
        // The engine the library calls reach holds the profile of the loaded board.
        handle_ = dlopen(QORTHM32_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr);
        const auto load = reinterpret_cast<decltype(&THM_A_Qor_LoadDataBase)>(
            dlsym(handle_, "THM_A_Qor_LoadDataBase"));
        ASSERT_EQ(load(profile().c_str()), 1);
        // Clearing the recording engine's calls leaves only the calls caused by the test's own
        // actions, which Reloaded and the empty-calls checks depend on.
        engine.calls.clear();
    }
    // Frees the database loaded into the real engine; this is skipped when dlopen failed in SetUp.
    void TearDown() override {
        if (handle_)
            reinterpret_cast<decltype(&THM_A_DeleteDataBase)>(
                dlsym(handle_, "THM_A_DeleteDataBase"))();
    }
    // With no engine given, binds the real one by file name; a test passes its own engine to
    // change one answer. The lambda reads fahrenheit_ each time it is called, so a test can set
    // the flag after the menu is added.
    LibraryMenu& AddMenu(std::unique_ptr<LibraryEngine> libraryEngine = {}) {
        if (!libraryEngine) {
            auto bound = std::make_unique<BoundLibraryEngine>();
            std::string why;
            EXPECT_TRUE(bound->Bind(QORTHM32_FILE, why)) << why;
            libraryEngine = std::move(bound);
        }
        return *new LibraryMenu(window(), std::move(libraryEngine), [this] { return fahrenheit_; });
    }
    std::string profile() const { return (dir_ / "qor32.ini").string(); }
    // A reload shows up as the recording engine's "restore session" call.
    bool Reloaded() const {
        return std::find(engine.calls.begin(), engine.calls.end(), "restore session") !=
               engine.calls.end();
    }

    void* handle_ = nullptr;
    bool fahrenheit_ = false;
};

// The Library menu must sit right after File on the menu bar and hold all three library items.
TEST_F(LibraryMenuTest, TheLibraryMenuFollowsTheFileMenu) {
    AddMenu();
    const QList<QAction*> menus = window().menuBar()->actions();
    ASSERT_GE(menus.size(), 2);
    EXPECT_EQ(menus[0]->menu()->objectName(), "M_File");
    EXPECT_EQ(menus[1]->menu()->objectName(), "M_Library");
    for (const char* item : {"M_LibSelector", "M_LibViewer", "M_LibCompiler"})
        EXPECT_NE(window().MenuItem(item), nullptr) << item;
}

TEST_F(LibraryMenuTest, AnAcceptedSelectionLoadsTheBoardAgain) {
    AddMenu();
    WhenModalShown([](QWidget* d) {
        EXPECT_EQ(d->objectName(), "THMLSEL");
        // Accept is hidden until the selection changes and hidden again once it is saved; Cancel
        // then closes the dialog.
        EXPECT_FALSE(d->findChild<QPushButton*>("Accept")->isVisible());
        ClickRow(d, "F_Files", "EXTRA.TAL");
        Press(d, "Add");
        // The three libraries of the profile plus EXTRA.
        EXPECT_EQ(d->findChild<QListWidget*>("F_Selected")->count(), 4);
        Press(d, "Accept");
        EXPECT_FALSE(d->findChild<QPushButton*>("Accept")->isVisible());
        Press(d, "Cancel");
    });
    ASSERT_TRUE(window().RunMenuItem("M_LibSelector"));
    // The new count is in the profile, the board was loaded again, the window stays up and no
    // message was shown.
    EXPECT_NE(read(profile()).find("Number=4"), std::string::npos);
    EXPECT_TRUE(Reloaded());
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(messages.empty());
}

TEST_F(LibraryMenuTest, CancelWithoutAcceptKeepsProfileAndBoard) {
    AddMenu();
    const std::string before = read(profile());
    WhenModalShown([](QWidget* d) {
        ClickRow(d, "F_Files", "EXTRA.TAL");
        Press(d, "Add");
        Press(d, "Cancel");
    });
    ASSERT_TRUE(window().RunMenuItem("M_LibSelector"));
    // Without Accept the profile stays byte-identical and the recording engine sees no call at
    // all, so there is no reload.
    EXPECT_EQ(read(profile()), before);
    EXPECT_TRUE(engine.calls.empty());
}

// The real engine's library calls, with a set save that fails.
struct FailingSave : BoundLibraryEngine {
    // Answers the set save with the profile-write code, while every other call still reaches the
    // real engine.
    int SetSave() override { return THM_SET_PROFILE_WRITE; }
};

TEST_F(LibraryMenuTest, AFailedSaveShowsItsCodeKeepsAcceptAndDoesNotReload) {
    auto failing = std::make_unique<FailingSave>();
    std::string why;
    ASSERT_TRUE(failing->Bind(QORTHM32_FILE, why)) << why;
    AddMenu(std::move(failing));
    WhenModalShown([this](QWidget* d) {
        ClickRow(d, "F_Files", "EXTRA.TAL");
        Press(d, "Add");
        Press(d, "Accept");
        // The failure is reported while the dialog is still open, and Accept stays visible so the
        // user can try again.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "Runtime error # 3005");
        EXPECT_TRUE(d->findChild<QPushButton*>("Accept")->isVisible());
        Press(d, "Cancel");
    });
    ASSERT_TRUE(window().RunMenuItem("M_LibSelector"));
    EXPECT_FALSE(Reloaded());
}

TEST_F(LibraryMenuTest, AReloadThatFailsAfterTheSelectionIsReportedAndSavesNothing) {
    AddMenu();
    // Makes the board's reload fail after an otherwise good selection.
    engine.loadSucceeds = false;
    WhenModalShown([](QWidget* d) {
        ClickRow(d, "F_Selected", "POWER");
        Press(d, "Remove");
        Press(d, "Accept");
        Press(d, "Cancel");
    });
    ASSERT_TRUE(window().RunMenuItem("M_LibSelector"));
    ASSERT_EQ(messages.size(), 1u);
    // The reload failure is shown once, the window is hidden, no parameters are saved and exactly
    // one shutdown notification goes out.
    EXPECT_EQ(messages[0].text, "Can't buildt thermo database");
    EXPECT_FALSE(window().isVisible());
    for (const std::string& call : engine.calls) EXPECT_NE(call, "save parameters");
    EXPECT_EQ(notifications, std::vector<std::string>{"QORTHERM|SHUTDOWN"});
}

TEST_F(LibraryMenuTest, TheViewerShowsADeviceOfAnExampleLibrary) {
    AddMenu();
    // Set after AddMenu and still seen by the menu, because its lambda reads the flag on each
    // call; values then come in °F/W.
    fahrenheit_ = true;
    WhenModalShown([](QWidget* d) {
        EXPECT_EQ(d->objectName(), "THMLVIEW");
        ClickRow(d, "F_Files", "ICS.TAL");
        ClickRow(d, "F_Parts", "STM32F103C8T6");
        EXPECT_EQ(d->findChild<QLabel*>("Pan_PType")->text(), "Flatpack (SMD) Plastic");
        EXPECT_EQ(d->findChild<QLabel*>("Pan_MaxPower")->text(), "0.17 W");
        EXPECT_EQ(d->findChild<QLabel*>("Pan_CA")->text(), QString::fromUtf8("70.2 °F/W"));
        Press(d, "Close");
    });
    ASSERT_TRUE(window().RunMenuItem("M_LibViewer"));
}

TEST_F(LibraryMenuTest, TheCompilerWritesTheLibraryOfTheChosenSource) {
    std::ofstream(dir_ / "src" / "X.DAT") << "R1 SOP 0.1 0.25 50 120\n";
    AddMenu();
    WhenModalShown([this](QWidget* d) {
        EXPECT_EQ(d->objectName(), "THMLCOMP");
        // The dialog opens on the profile's JobDir, with Compile disabled until a source is
        // chosen.
        EXPECT_EQ(d->findChild<QLabel*>("F_Path")->text().toStdString(), (dir_ / "src").string());
        EXPECT_FALSE(d->findChild<QPushButton*>("Compile")->isEnabled());
        ClickRow(d, "F_File", "X.DAT");
        EXPECT_EQ(d->findChild<QLabel*>("F_MsgLine")->text(), "Source file: X.DAT");
        Press(d, "Compile");
        EXPECT_EQ(d->findChild<QLabel*>("F_MsgLine")->text().toStdString(),
                  "Compiled file " + (dir_ / "lib" / "X.TAL").string());
        Press(d, "Close");
    });
    ASSERT_TRUE(window().RunMenuItem("M_LibCompiler"));
    // The library lands in LibDir with the same size the tools test expects for this one-line
    // source.
    EXPECT_EQ(fs::file_size(dir_ / "lib" / "X.TAL"), 104u);
}

}  // namespace
}  // namespace qor::thermal
