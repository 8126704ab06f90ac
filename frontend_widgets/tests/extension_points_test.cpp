// The front ends' extension points of the main window, the start-up's failures and the menus
// found by name.
#include <QMenu>
#include <QMenuBar>
#include <stdexcept>

#include "fixture.h"
#include "qor/widgets/colour_legend.h"
#include "qor/widgets/startup_abort.h"

namespace qor::widgets {
namespace {

// What a start-up hook throws.
enum class Throw { Nothing, Abort, Standard, Other };

// A front end's window that records its hooks into the engine's call log, so that their order
// against the engine's calls shows.
class HookFrame : public MainFrame {
  public:
    // The window and its FakeEngine write to the same log, so hook entries and engine calls end up
    // in one vector in the order they happened.
    HookFrame(FrameDescription description, StartupValues& values, FakeEngine::Log& log)
        : MainFrame(std::move(description), values, std::make_unique<FakeEngine>(log)), log_(log) {}

    // Set before Load. EngineLoaded throws the matching kind of exception, and the fields after it
    // record what reached the other hooks.
    Throw atEngineLoaded = Throw::Nothing;
    int legendFills = 0;
    std::vector<std::pair<int, bool>> subTools;
    std::vector<QPoint> moves;
    std::vector<QPointF> movedTo;
    std::vector<int> drawn;

  protected:
    void EngineLoaded() override {
        // Logged before any throw, so even the failing cases show that the hook ran after the
        // engine's loads.
        log_.calls.push_back("engine loaded");
        switch (atEngineLoaded) {
            case Throw::Nothing:
                break;
            case Throw::Abort:
                throw StartupAbort{};
            case Throw::Standard:
                throw std::runtime_error("no colour table");
            case Throw::Other:
                throw 42;
        }
    }
    void DesignReloaded() override { log_.calls.push_back("reloaded"); }
    void BeforeModelDeleted(ModelRelease why) override {
        // The reason is written into the log text, so the tests can tell an unload from a reload
        // by the entry alone.
        log_.calls.push_back(why == ModelRelease::Unload ? "before delete (unload)"
                                                         : "before delete (reload)");
    }
    // Sets the captions of cells 0 and 15 and the text colour of cell 0. Counting the calls lets
    // the tests check that each repaint or colour change fills the legend once.
    void FillLegend(ColourLegend& legend) override {
        ++legendFills;
        legend.SetCaption(0, "90");
        legend.SetTextColour(0, Qt::white);
        legend.SetCaption(15, "25");
    }
    void DrawAnalysis(int displayState) override { drawn.push_back(displayState); }
    void OperationSubTool(int subTool, bool pressed) override {
        subTools.emplace_back(subTool, pressed);
    }
    // The pixel and the design coordinates are kept apart, so a test can compare the second
    // against the view's own conversion of the first.
    void OperationPointerMoved(double x, double y, QPoint pixel) override {
        moves.push_back(pixel);
        movedTo.emplace_back(x, y);
    }

  private:
    FakeEngine::Log& log_;
};

class HooksTest : public FrameTest {
  protected:
    // The window over the demo design, not yet loaded; server "" keeps the shipped menus.
    HookFrame& Make(FrameDescription description = Thermal(), std::string server = "") {
        // Only the factory lambda sets this, and Make dereferences it when it returns, so the
        // window must already be built by then.
        HookFrame* made = nullptr;
        component_ = std::make_unique<FrameComponent>(
            [&](StartupValues& values) {
                auto w = std::make_unique<HookFrame>(description, values, engine);
                made = w.get();
                return w;
            },
            values_);
        // An empty server path falls back to the menus shipped under the source tree's examples
        // folder.
        component_->SetSeverPath(server.empty() ? std::string(QOR_SOURCE_DIR) + "/examples/menus"
                                                : server);
        component_->SetNotifyClass([this](const std::string& a, const std::string& c) {
            // Each notification is recorded as "application|class". For example, the start-up
            // failures expect exactly "QORTHERM|SHUTDOWN".
            notifications.push_back(a + "|" + c);
        });
        return *made;
    }
    // A menu profile whose tool 1 of menu 1 has sub-tools 0 and 1.
    std::string SubToolMenus() {
        // The file is named like Thermal()'s menuProfile, so a thermal window given this server
        // path reads this profile instead of the shipped one.
        const std::string server = (dir_ / "menus").string();
        fs::create_directories(server);
        std::ofstream(server + "/THMFSI.MEN") << "FSI,1,0,0,Prompt one\n"
                                                 "FSIKEY,1,0,0,1,1,0,0,First,AA,1\n"
                                                 "FSIKEY,1,1,0,1,0,0,0,Second,BB,1\n"
                                                 "OSTKEY,1,1,0,1,1,0,Sub zero\n"
                                                 "OSTKEY,1,1,1,1,1,1,Sub one\n"
                                                 "ENDMENU\n";
        return server;
    }
    QLabel* LegendCell(HookFrame& w, int i) {
        // Looks the cell up by object name and returns null if there is none. The legend test
        // dereferences the result without checking.
        return w.findChild<QLabel*>(QString("F_TColor(%1)").arg(i));
    }
};

TEST_F(HooksTest, TheEngineHooksComeInOrderWithTheEnginesCalls) {
    OpenDemo();
    HookFrame& w = Make();
    ASSERT_TRUE(component_->Load(0));
    // The profile path is the scratch qor32.ini that the fixture's constructor writes.
    const std::string load = "load " + (dir_ / "qor32.ini").string();
    EXPECT_EQ(engine.calls, (std::vector<std::string>{load, "load parameters", "engine loaded"}));

    // The log is cleared before each step, so each comparison covers only that step's calls.
    engine.calls.clear();
    // This notification makes the window reload. The session is kept before the delete and
    // restored after the new load, and the reload hook comes last.
    component_->NotifyMe("", "All,UP");
    EXPECT_EQ(engine.calls,
              (std::vector<std::string>{"before delete (reload)", "keep session", "delete", load,
                                        "restore session", "reloaded"}));

    engine.calls.clear();
    // Closing unloads the window, and the parameters are saved between the hook and the delete.
    EXPECT_TRUE(w.close());
    EXPECT_EQ(engine.calls,
              (std::vector<std::string>{"before delete (unload)", "save parameters", "delete"}));

    // A reload that fails unloads without the reload hook and without saving.
    ASSERT_TRUE(component_->Load(0));
    engine.calls.clear();
    // The next LoadDataBase fails. The expected calls then end with a second delete and no
    // "restore session", "reloaded" or "save parameters".
    engine.loadSucceeds = false;
    component_->NotifyMe("", "All,UP");
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"before delete (reload)", "keep session",
                                                      "delete", load, "delete"}));
    EXPECT_FALSE(w.isVisible());
}

TEST_F(HooksTest, StartUpFailuresAreReportedAndAbortsAreNot) {
    struct Case {
        const char* name;
        Throw atEngineLoaded;
        const char* menus;    // nullptr: the shipped menu profile; "": none
        const char* message;  // nullptr: nothing more than the aborting step said
    };
    // Three cases throw from the hook. The fourth throws nothing but points the server at an empty
    // folder, so the menu profile file is missing.
    const Case cases[] = {
        {"abort from the hook", Throw::Abort, nullptr, nullptr},
        {"standard exception", Throw::Standard, nullptr, "Start-up failed: no colour table"},
        {"anything else thrown", Throw::Other, nullptr, "Start-up failed"},
        {"abort after the engine loaded: no menu profile", Throw::Nothing, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reopens the design and resets the log, messages and notifications, so nothing
        // carries over from the case before. Assigning to engine keeps the same Log object, which
        // the new FakeEngine refers to.
        DB_CloseDesign();
        OpenDemo();
        engine = {};
        messages.clear();
        notifications.clear();
        std::string server;
        // A non-null menus value gets a fresh empty folder named after the case. A null one leaves
        // server empty, which keeps the shipped menus.
        if (c.menus) {
            server = (dir_ / c.name).string();
            fs::create_directories(server);
        }
        HookFrame& w = Make(Thermal(), server);
        w.atEngineLoaded = c.atEngineLoaded;
        // In every case the load fails, the window stays hidden, loadFailed is set, exactly one
        // shutdown notification goes out and no parameters are saved.
        EXPECT_FALSE(component_->Load(0));
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(values_.loadFailed);
        EXPECT_EQ(notifications, std::vector<std::string>{"QORTHERM|SHUTDOWN"});
        for (const std::string& call : engine.calls) EXPECT_NE(call, "save parameters");
        // The board the engine loaded is discarded, or the next start-up would take it for done.
        ASSERT_FALSE(engine.calls.empty());
        EXPECT_EQ(engine.calls.back(), "delete");
        // A standard exception's what() follows "Start-up failed: ". Any other thrown value gives
        // the bare prefix, and an abort adds no message of its own.
        if (c.message) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, c.message);
            EXPECT_EQ(messages[0].icon, frontend::MessageIcon::Stop);
        } else if (c.menus) {
            ASSERT_FALSE(messages.empty());  // the missing file, then the menu profile's code
            EXPECT_EQ(messages.back().text, w.messages().ErrorMessage(8, "").text);
        } else {
            // The streamed text is only evaluated when the expectation fails, that is when
            // messages is not empty, so front() is never called on an empty vector.
            EXPECT_TRUE(messages.empty()) << messages.front().text;
        }
    }
}

TEST_F(HooksTest, TheRunningOperationGetsSubToolsAndPointerMoves) {
    OpenDemo();
    HookFrame& w = Make(Thermal(), SubToolMenus());
    ASSERT_TRUE(component_->Load(0));
    // Clicking tool 1 brings up its sub-tool buttons, F_OST(0) among them.
    QTest::mouseClick(w.findChild<QToolButton*>("F_FSI(1)"), Qt::LeftButton);
    auto* sub0 = w.findChild<QToolButton*>("F_OST(0)");
    ASSERT_NE(sub0, nullptr);
    BoardView* view = w.view();

    // Idle, and during the frame's own box selection: nothing reaches the front end.
    QTest::mouseClick(sub0, Qt::LeftButton);
    QTest::mouseMove(view, QPoint(40, 30));
    view->setOperationCode(frontend::kOperationBox);
    QTest::mouseMove(view, QPoint(50, 30));
    EXPECT_TRUE(w.subTools.empty());
    EXPECT_TRUE(w.moves.empty());

    // A label move counts as a running operation, so from here on pointer moves and sub-tool keys
    // reach the hooks.
    view->setOperationCode(frontend::kOperationLabelMove);
    QTest::mouseMove(view, QPoint(60, 20));
    ASSERT_EQ(w.moves, std::vector<QPoint>{QPoint(60, 20)});
    EXPECT_EQ(w.movedTo[0], view->DesignPoint(QPointF(60, 20)));
    // F1 toggles sub-tool 0, so the expected pressed state is the opposite of the one before the
    // key.
    const bool before = sub0->isChecked();
    QTest::keyClick(&w, Qt::Key_F1);  // the key of sub-tool 0
    ASSERT_EQ(w.subTools.size(), 1u);
    EXPECT_EQ(w.subTools[0].first, 0);
    EXPECT_EQ(w.subTools[0].second, !before);
    EXPECT_EQ(w.subTools[0].second, sub0->isChecked()) << "the panel shows the new state";
    // The view goes back to idle so the test does not end with an operation still running.
    view->setOperationCode(frontend::kOperationIdle);
}

TEST_F(HooksTest, TheLegendIsFilledAfterEveryDrawingAndColourChange) {
    OpenDemo();
    HookFrame& w = Make();
    ASSERT_TRUE(component_->Load(0));
    // At least one, because start-up may fill the legend more than once.
    EXPECT_GE(w.legendFills, 1) << "at start-up";
    EXPECT_EQ(LegendCell(w, 0)->text(), "90");
    EXPECT_EQ(LegendCell(w, 15)->text(), "25");
    EXPECT_EQ(LegendCell(w, 0)->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(w.legend().caption(15), "25");

    int fills = w.legendFills;
    w.Repaint();
    EXPECT_EQ(w.legendFills, fills + 1);
    fills = w.legendFills;
    // All entries start at zero and only entry 3 is set, so only cell 3's expected colour is
    // checked.
    std::array<int32_t, 16> colours{};
    colours[3] = 0x0000FF;  // Windows RGB: red in the low byte
    w.SetColours(colours);
    EXPECT_EQ(w.legendFills, fills + 1);
    EXPECT_EQ(LegendCell(w, 3)->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(w.legend().colour(3), QColor(255, 0, 0));

    // The display states with an analysis hand its drawing to the front end.
    for (int state = 0; state <= 4; ++state) {
        w.view()->state().displayState = state;
        w.Repaint();
    }
    EXPECT_EQ(w.drawn, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(HooksTest, MenusAndItemsAreFoundByName) {
    OpenDemo();
    FrameDescription d = Thermal();
    // Adds an item named M_Riso to the "&Run" menu. The window creates it when it loads.
    d.pendingItems = {{"&Run", "M_Riso", "Thermo Analysis", 39102}};
    HookFrame& w = Make(d);
    ASSERT_TRUE(component_->Load(0));
    QMenu* run = w.findChild<QMenu*>("M_Run");
    ASSERT_NE(run, nullptr);
    // Menu accepts either the caption or the object name.
    EXPECT_EQ(w.Menu("&Run"), run);
    EXPECT_EQ(w.Menu("M_Run"), run);
    // With false, the lookup does not create a menu. The call without it then creates "&Setup" as
    // M_Setup, placed before the help menu.
    EXPECT_EQ(w.Menu("&Setup", false), nullptr);
    QMenu* setup = w.Menu("&Setup");
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->objectName(), "M_Setup");
    const QList<QAction*> bar = w.menuBar()->actions();
    ASSERT_GE(bar.size(), 2);
    EXPECT_EQ(bar[bar.size() - 2], setup->menuAction()) << "added before the help menu";
    EXPECT_EQ(bar.back()->menu()->objectName(), "M_Help");

    QAction* riso = w.MenuItem("M_Riso");
    ASSERT_NE(riso, nullptr);
    EXPECT_EQ(w.MenuItem("M_Nothing"), nullptr);
    int runs = 0;
    QObject::connect(riso, &QAction::triggered, [&] { ++runs; });
    // RunMenuItem returns false both for a disabled item and for an unknown name. The item starts
    // disabled.
    EXPECT_FALSE(w.RunMenuItem("M_Riso")) << "disabled";
    EXPECT_FALSE(w.RunMenuItem("M_Nothing"));
    riso->setEnabled(true);
    EXPECT_TRUE(w.RunMenuItem("M_Riso"));
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace qor::widgets
