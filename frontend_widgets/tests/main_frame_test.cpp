// The main window frame over the demo design, with an engine that records its calls.
#include "fixture.h"
#include "qor/frontend/layout_items.h"

namespace qor::widgets {
namespace {

TEST_F(FrameTest, LoadShowsTheWindowLoadsTheBoardAndPublishesTheStatus) {
    // OpenDemo opens the demo design, Make builds the component, and Load(0) starts the window.
    OpenDemo();
    FrameComponent& c = Make();
    ASSERT_TRUE(c.Load(0));
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(window().objectName(), "THMMAIN");
    EXPECT_TRUE(messages.empty()) << messages.front().title << ": " << messages.front().text;
    // The engine is asked to load from the qor32.ini in the test folder and then to load its
    // parameters, in that order and with no other call.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"load " + (dir_ / "qor32.ini").string(),
                                                      "load parameters"}));
    // The status record published under QORTHERM. The tests show its second field as the window
    // state, its fourth as the operation code (-1 when none runs) and its last as 1 while a modal
    // dialog is open.
    EXPECT_EQ(Record("QORTHERM"), "Qor32 - Thermal Analyzer, 0, 0,-1, 0");
    // The help file is the server path followed by the analyzer's help name. With an empty server
    // path it becomes "/Qortherm.HLP", as the last test shows.
    EXPECT_EQ(values_.contextHelpFile,
              std::string(QOR_SOURCE_DIR) + "/examples/menus/Qortherm.HLP");
    // Colour 1 reads 255 after loading; the shutdown test finds it written back to the ini as
    // Color#1=255.
    EXPECT_EQ(values_.colours[1], 255);
    // The message line shows the prompt of the current tool panel.
    EXPECT_EQ(window().findChild<QLabel*>("F_MsgLine")->text().toStdString(),
              window().toolPanels().PromptLine());
    // Tool button 9 is shown and pressed once start-up ends.
    EXPECT_FALSE(window().findChild<QToolButton*>("F_FSI(9)")->isHidden());
    EXPECT_TRUE(window().findChild<QToolButton*>("F_FSI(9)")->isChecked());
}

TEST_F(FrameTest, StartUpAbortsShowNothingAndStillRaiseShutdown) {
    struct Case {
        const char* name;
        bool outline;
        bool engineLoads;
        const char* menuProfile;  // nullptr: the shipped one; "" no file
        int message;
    };
    // Each case breaks a different start-up step and gives the number of the error message that
    // the last message must carry.
    const Case cases[] = {
        {"no board outline", false, true, nullptr, 10005},
        {"engine load fails", true, false, nullptr, 10003},
        {"no menu profile", true, true, "", 8},
        {"truncated menu profile", true, true, "FSI,1,0,9,p\nFSIKEY,1,0,0,1,1,0,0,Hint\n", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closes the previous case's design so that OpenDemo can open a fresh one. Passing outline
        // as false opens the design without a board outline.
        DB_CloseDesign();
        OpenDemo(c.outline);
        // Resets the recorded calls and the fake engine's switches. The error code is set to 3 in
        // every case.
        engine = {};
        engine.loadSucceeds = c.engineLoads;
        engine.errorCode = 3;
        messages.clear();
        notifications.clear();
        std::string server;
        // A non-null profile gives the component its own server folder, named after the case. An
        // empty string leaves that folder without THMFSI.MEN; any other text is written as the
        // file.
        if (c.menuProfile) {
            server = (dir_ / c.name).string();
            fs::create_directories(server);
            if (*c.menuProfile) std::ofstream(server + "/THMFSI.MEN") << c.menuProfile;
        }
        FrameComponent& component = Make(Thermal(), server);
        // Every abort makes Load return false, keeps the window hidden and sets loadFailed, yet it
        // still sends the SHUTDOWN notification.
        EXPECT_FALSE(component.Load(0));
        EXPECT_FALSE(window().isVisible());
        EXPECT_TRUE(values_.loadFailed);
        EXPECT_EQ(notifications, std::vector<std::string>{"QORTHERM|SHUTDOWN"});
        ASSERT_FALSE(messages.empty());
        // The text is compared with the window's own ErrorMessage for the expected number, so the
        // test follows whatever catalog text that number has.
        EXPECT_EQ(messages.back().text, window().messages().ErrorMessage(c.message, "").text);
        // The abort leaves the engine's clean-up and the profile alone; a failed load is
        // discarded at once.
        for (const std::string& call : engine.calls) EXPECT_NE(call, "save parameters");
        // Only when the engine's load failed is deleting the engine its last call.
        if (!c.engineLoads) {
            EXPECT_EQ(engine.calls.back(), "delete");
        }
        // An aborted start leaves no status record behind.
        EXPECT_EQ(Record("QORTHERM"), "");
    }
}

TEST_F(FrameTest, CommandsActOnlyForTheirTargetAndHierarchy) {
    OpenDemo();
    FrameComponent& c = Make();
    ASSERT_TRUE(c.Load(0));
    BoardView* view = window().view();
    // Sends a command through NotifyMe and lets queued events run, so that a posted repaint
    // happens. It returns how many repaints the command caused.
    const auto repaintsAfter = [&](const char* command) {
        const int before = view->repaintCount();
        c.NotifyMe("ignored", command);
        QApplication::processEvents();
        return view->repaintCount() - before;
    };
    // Commands name "All" or the analyzer's own name as their target. QOREMA names the other
    // analyzer, and an empty command names no one.
    EXPECT_GT(repaintsAfter("All,RD"), 0);
    EXPECT_GT(repaintsAfter("QORTHERM,RD"), 0);
    EXPECT_EQ(repaintsAfter("QOREMA,RD"), 0);
    EXPECT_EQ(repaintsAfter(""), 0);

    const int h = DB_CurHier();
    // The last FL field is a hierarchy. Any value other than the current DB_CurHier() leaves the
    // origin alone, while the current one moves the origin to (1000000, 2000000).
    c.NotifyMe("", "All,FL,1000000,2000000," + std::to_string(h + 1));
    EXPECT_NE(view->originX(), 1000000);
    c.NotifyMe("", "All,FL,1000000,2000000," + std::to_string(h));
    EXPECT_EQ(view->originX(), 1000000);
    EXPECT_EQ(view->originY(), 2000000);

    // EX hides the window and sends QORTHERM|SHUTDOWN.
    c.NotifyMe("", "QORTHERM,EX");
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(notifications.back(), "QORTHERM|SHUTDOWN");
}

TEST_F(FrameTest, ShutDownOrderAndRefusalWhileAnOperationRuns) {
    OpenDemo();
    FrameComponent& c = Make();
    ASSERT_TRUE(c.Load(0));
    // Clears the calls made by Load so that only the shutdown's calls remain, and makes saving the
    // parameters fail.
    engine.calls.clear();
    engine.saveSucceeds = false;
    auto* extra = new QWidget;
    extra->setObjectName("EXTRA");
    // AddOwnedWindow gives the widget to the window. The QPointer turns null when the widget is
    // deleted, which shows that it was unloaded along with the window.
    window().AddOwnedWindow(extra);
    QPointer<QWidget> extraAlive(extra);

    // Shift+B asks for a box; the first click starts it (operation 99).
    QTest::keyClick(&window(), Qt::Key_B, Qt::ShiftModifier);
    // Closing is refused as soon as the box is asked for, even before its first click.
    EXPECT_FALSE(window().close()) << "a pending box blocks closing";
    QTest::mouseClick(window().view(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(window().view()->operationCode(), 99);
    EXPECT_FALSE(window().close());
    // ShutDown is also refused during operation 99: the window stays visible, and no notification
    // or message goes out.
    window().ShutDown();
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(notifications.empty());
    EXPECT_TRUE(messages.empty()) << "refused without a message";

    // The second click completes the box and the operation returns to 0, after which closing
    // succeeds.
    QTest::mouseClick(window().view(), Qt::LeftButton, {}, QPoint(150, 120));
    EXPECT_EQ(window().view()->operationCode(), 0);
    EXPECT_TRUE(window().close());
    // The unload saves the parameters and then deletes the engine. The failed save is reported in
    // a message but does not stop the unload.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"save parameters", "delete"}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Can't save parameters") << "reported, and the unload goes on";
    EXPECT_TRUE(extraAlive.isNull()) << "other windows are unloaded";
    EXPECT_EQ(Record("QORTHERM"), "");
    EXPECT_EQ(notifications, std::vector<std::string>{"QORTHERM|SHUTDOWN"});
    // Reads the whole ini back. Color#15 is the last of the sixteen Color#n keys written on
    // unload.
    std::ifstream ini(dir_ / "qor32.ini");
    const std::string text((std::istreambuf_iterator<char>(ini)), {});
    EXPECT_NE(text.find("Color#1=255"), std::string::npos);
    EXPECT_NE(text.find("Color#15=0"), std::string::npos) << "all 16 colours written back";

    // Load may be called again after an unload.
    notifications.clear();
    // A second Load after the unload starts the window again.
    EXPECT_TRUE(c.Load(0));
    EXPECT_TRUE(window().isVisible());
}

// Shutting down removes the analyzer's own temporary labels, every one of them, and leaves the
// other analyzer's labels and the design's texts alone.
TEST_F(FrameTest, ShutDownDeletesOnlyItsOwnLabels) {
    // Runs the same steps once for each analyzer's description.
    for (const FrameDescription& description : {Thermal(), Em()}) {
        SCOPED_TRACE(description.windowName);
        OpenDemo();
        ASSERT_TRUE(Make(description).Load(0));
        const int32_t texts = DB_LayoutTextArray();
        const int32_t designTexts = OA_GetCount(texts);
        const bool em = description.analyzer == frontend::Analyzer::Em;
        // own is the mask of this analyzer's labels, and other is the mask of the other analyzer's
        // labels.
        const int32_t own = em ? K_MASK_EM_LABEL : K_MASK_THERMAL_LABEL;
        const int32_t other = em ? K_MASK_THERMAL_LABEL : K_MASK_EM_LABEL;
        frontend::KernelLayoutItems items;
        // Creates four labels, three with this analyzer's mask and one with the other's.
        // CreateItem returns 0 on success and writes the new position.
        for (const int32_t mask : {own, other, own, own}) {
            frontend::LayoutItem label;
            label.kind = frontend::kTextItemKind;
            label.x = 1000000;
            label.y = 1000000;
            label.mask = mask;
            label.text =
                "25.00\xB0"
                "C";
            int32_t position = 0;
            ASSERT_EQ(items.CreateItem(frontend::ItemCollection::LayoutTexts, 0, label, position),
                      0);
        }
        window().ShutDown();
        EXPECT_EQ(OA_SearchMask(texts, 1, own), 0);
        EXPECT_NE(OA_SearchMask(texts, 1, other), 0);
        // Worked count: designTexts plus 4 created, minus the 3 own labels deleted, gives
        // designTexts + 1, which is the other analyzer's label.
        EXPECT_EQ(OA_GetCount(texts), designTexts + 1);
        // Destroys the component and closes the design before the next description opens the demo
        // again.
        component_.reset();
        DB_CloseDesign();
    }
}

TEST_F(FrameTest, ABusyAnalyzerBlocksAnOperationAndStaleRecordsAreErased) {
    OpenDemo();
    FrameComponent& c = Make();
    ASSERT_TRUE(c.Load(0));
    // The EM analyzer runs and is in a dialog.
    E_SetString("QOREMAMW_", "1");
    E_SetString("QOREMA", "Qor32 - Electromagnetic Analyzer, 0, 0,-1, 1");
    QTest::keyClick(&window(), Qt::Key_B, Qt::ShiftModifier);
    QTest::mouseClick(window().view(), Qt::LeftButton, {}, QPoint(50, 50));
    // The click that would start the box is refused. The operation stays 0, and one system-modal
    // message names the busy analyzer taken from its record.
    EXPECT_EQ(window().view()->operationCode(), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Finish current operation for: Qor32 - Electromagnetic Analyzer");
    EXPECT_TRUE(messages[0].systemModal);

    // It has stopped running: its record is stale, erased by the test, and the box starts.
    E_SetString("QOREMAMW_", "");
    // With QOREMAMW_ empty the record is stale. The frame erases it, so E_GetString returns
    // nullptr, and the box starts as operation 99.
    QTest::mouseClick(window().view(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(window().view()->operationCode(), 99);
    EXPECT_EQ(E_GetString("QOREMA"), nullptr);
}

TEST_F(FrameTest, ToolPanelsFollowButtonsKeysShortcutsAndTheShortBox) {
    OpenDemo();
    const std::string server = (dir_ / "menus").string();
    fs::create_directories(server);
    // A profile of two menus: menu 1 has the prompt "Prompt one", the tools First (AA) and Second
    // (BB), and two sub-tools that show once Second is chosen. Menu 2 has the prompt "Prompt two"
    // and the tools Other (CC) and Allowed (DD).
    std::ofstream(server + "/THMFSI.MEN") << "FSI,1,0,0,Prompt one\n"
                                             "FSIKEY,1,0,0,1,1,0,0,First,AA,1\n"
                                             "FSIKEY,1,1,0,1,0,0,0,Second,BB,1\n"
                                             "OSTKEY,1,1,0,1,1,0,Sub zero\n"
                                             "OSTKEY,1,1,1,1,1,1,Sub one\n"
                                             "FSI,2,1,0,Prompt two\n"
                                             "FSIKEY,2,0,0,1,1,0,0,Other,CC,1\n"
                                             "FSIKEY,2,1,0,1,0,0,0,Allowed,DD,1\n"
                                             "ENDMENU\n";
    FrameComponent& c = Make(Thermal(), server);
    ASSERT_TRUE(c.Load(0));
    MainFrame& w = window();
    auto* line = w.findChild<QLabel*>("F_MsgLine");
    EXPECT_EQ(line->text(), "Prompt one");

    QTest::mouseClick(w.findChild<QToolButton*>("F_FSI(1)"), Qt::LeftButton);
    // Choosing a tool puts its hint on the message line, followed by its shortcut in upper case
    // after a "*".
    EXPECT_EQ(line->text(), "Second (Shortcut: *BB)");
    auto* sub0 = w.findChild<QToolButton*>("F_OST(0)");
    auto* sub1 = w.findChild<QToolButton*>("F_OST(1)");
    EXPECT_FALSE(sub0->isHidden());
    // Sub-tool 1 starts pressed, as its OSTKEY line sets.
    EXPECT_TRUE(sub1->isChecked());
    QTest::keyClick(&w, Qt::Key_F1);  // presses sub-tool 0: the group's other button is released
    EXPECT_TRUE(sub0->isChecked());
    EXPECT_FALSE(sub1->isChecked());

    // "*dd": a tool of menu 2 whose shortcut may switch menus.
    QTest::keyClicks(&w, "*dd");
    // The typed shortcut "dd" matches DD, so menu 2 becomes current with its button 1 pressed and
    // button 0 released.
    EXPECT_EQ(w.toolPanels().currentMenu(), 2);
    EXPECT_TRUE(w.findChild<QToolButton*>("F_FSI(1)")->isChecked());
    EXPECT_FALSE(w.findChild<QToolButton*>("F_FSI(0)")->isChecked());

    // SetHiddenText on F_Short with "+1" switches back to menu 1 and restores that menu's prompt.
    // It returns true for this box.
    ASSERT_TRUE(c.SetHiddenText("F_Short", "+1"));
    EXPECT_EQ(w.toolPanels().currentMenu(), 1);
    EXPECT_EQ(line->text(), "Prompt one");

    // The window sees the keys before its controls: a shortcut typed into the zoom box.
    QLineEdit* zoomText = w.findChild<QComboBox*>("ZoomCombo")->lineEdit();
    const QString zoomBefore = zoomText->text();  // the box shows the zoom
    // Keys typed into the zoom box reach the window's shortcut handling first: they select tool 0
    // and are swallowed.
    QTest::keyClicks(zoomText, "*aa");
    EXPECT_TRUE(w.findChild<QToolButton*>("F_FSI(0)")->isChecked());
    EXPECT_EQ(line->text(), "First (Shortcut: *AA)");
    EXPECT_EQ(zoomText->text(), zoomBefore) << "the typed keys are not passed on";
    // SetHiddenText returns false for F_Other, a box name it does not take.
    EXPECT_FALSE(c.SetHiddenText("F_Other", "+2"));
}

TEST_F(FrameTest, ContextHelpReachesTheHostOnlyWhileItsSwitchIsOn) {
    OpenDemo();
    std::vector<int> topics;
    // Replaces the kernel's help display with a recorder of topic numbers. It is reset to empty at
    // the end, so later tests see no recorder.
    kernel::setHelpDisplay([&](int32_t, const std::string&, int32_t t) { topics.push_back(t); });
    FrameComponent& c = Make();
    ASSERT_TRUE(c.Load(0));
    QTest::mouseClick(window().findChild<QToolButton*>("F_FSI(2)"), Qt::LeftButton);
    // While E_SysTable(12)[0] is 0, choosing a tool sends no topic to the host.
    EXPECT_TRUE(topics.empty());
    E_SysTable(12)[0] = 1;
    QTest::mouseClick(window().findChild<QToolButton*>("F_FSI(2)"), Qt::LeftButton);
    // (9, 1, 3, 0): 9 * 13301 + 133 + 36 - 13443.
    EXPECT_EQ(topics, std::vector<int>{9 * 13301 + 133 + 3 * 12 - 13443});
    E_SysTable(12)[0] = 0;
    kernel::setHelpDisplay({});
}

TEST_F(FrameTest, OutgoingCallsAndWindowStates) {
    OpenDemo();
    FrameComponent& c = Make();
    // Load(2) opens the window in state 2.
    ASSERT_TRUE(c.Load(2));
    EXPECT_EQ(window().windowState(), 2);
    window().AP_SendCmd("QORDIAGR", "OPEN,1");
    window().AP_SendCmdAll("All,RD");
    window().AP_Shell("/tmp/report.txt", 1);
    // Each outgoing call becomes a "target|command" notification. SendCmdAll names the sender,
    // QORTHERM, as its target, and Shell names the file with SHELL and its argument.
    EXPECT_EQ(notifications, (std::vector<std::string>{"QORDIAGR|OPEN,1", "QORTHERM|All,RD",
                                                       "/tmp/report.txt|SHELL,1"}));
    // DF puts the window into state 0 and MN into state 1, and the record's second field follows
    // the state.
    c.NotifyMe("", "All,DF");
    EXPECT_EQ(window().windowState(), 0);
    c.NotifyMe("", "All,MN");
    EXPECT_EQ(window().windowState(), 1);
    EXPECT_EQ(Record("QORTHERM").substr(0, 28), "Qor32 - Thermal Analyzer, 1,");
}

TEST_F(FrameTest, ReloadDiscardsTheBoardAndLoadsItAgainOrUnloads) {
    OpenDemo();
    FrameComponent& c = Make();
    ASSERT_TRUE(c.Load(0));
    engine.calls.clear();
    // UP keeps the session, deletes the engine, loads again from the ini and restores the session,
    // in that order.
    c.NotifyMe("", "All,UP");
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"keep session", "delete",
                                                      "load " + (dir_ / "qor32.ini").string(),
                                                      "restore session"}));
    EXPECT_TRUE(window().isVisible());
    engine.calls.clear();
    engine.loadSucceeds = false;
    // When the load fails, UP unloads the window and sends SHUTDOWN. It never saves the parameters
    // and shows no message.
    c.NotifyMe("", "All,UP");
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(notifications, std::vector<std::string>{"QORTHERM|SHUTDOWN"});
    for (const std::string& call : engine.calls) EXPECT_NE(call, "save parameters");
    EXPECT_TRUE(messages.empty()) << "the host's reload fails silently";
}

TEST_F(FrameTest, AFailedReloadAfterALibraryChangeIsReportedAndSavesNothing) {
    OpenDemo();
    FrameComponent& c = Make();
    ASSERT_TRUE(c.Load(0));
    engine.calls.clear();
    // ReloadBoard with a working load keeps the window shown and reports nothing.
    window().ReloadBoard(4000);
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(messages.empty());

    engine.calls.clear();
    engine.loadSucceeds = false;
    // When the reload fails, exactly one message reports it and SHUTDOWN is sent. The calls end
    // with a second delete, with no save in between.
    window().ReloadBoard(4000);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("Can't buildt thermo database"), std::string::npos)
        << messages[0].text;
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(notifications, std::vector<std::string>{"QORTHERM|SHUTDOWN"});
    EXPECT_EQ(engine.calls,
              (std::vector<std::string>{"keep session", "delete",
                                        "load " + (dir_ / "qor32.ini").string(), "delete"}))
        << "no parameters saved over the design's from the empty model";
}

TEST_F(FrameTest, WindowsAreLocalizedFromTheirTags) {
    const std::string catalog = (dir_ / "de.txt").string();
    // Writes a catalog of "number=text" lines; loading it must read at least one entry.
    std::ofstream(catalog) << "3995=Temperatur:\n991204=Einstellungen\n";
    ASSERT_GT(L32_LoadCatalog(catalog.c_str()), 0);
    OpenDemo();
    FrameComponent& c = Make();
    ASSERT_TRUE(c.Load(0));
    EXPECT_EQ(window().findChild<QLabel*>("L_TempMsg")->text(), "Temperatur: ")
        << "the default's trailing blank is kept";
    EXPECT_EQ(window().findChild<QAction*>("M_SetPanel")->text(), "Einstellungen");
    // M_Exit has no catalog entry, so it keeps its default text.
    EXPECT_EQ(window().findChild<QAction*>("M_Exit")->text(), "E&xit") << "no text: default";
    // The settings-panel action starts checked.
    EXPECT_TRUE(window().findChild<QAction*>("M_SetPanel")->isChecked());
}

TEST_F(FrameTest, ModalDialogsCountInTheStatusRecord) {
    OpenDemo();
    FrameComponent& c = Make();
    ASSERT_TRUE(c.Load(0));
    auto* dialog = new QDialog;
    std::string during;
    // A zero-delay timer fires inside the dialog's own event loop, so the record is read while the
    // dialog is open. The dialog is the timer's context object.
    QTimer::singleShot(0, dialog, [&, dialog] {
        during = Record("QORTHERM");
        dialog->accept();
    });
    window().ShowModalDialog(dialog);
    // The record's last field is 1 while the dialog is open and back to 0 after it closes.
    EXPECT_EQ(during, "Qor32 - Thermal Analyzer, 0, 0,-1, 1");
    EXPECT_EQ(Record("QORTHERM"), "Qor32 - Thermal Analyzer, 0, 0,-1, 0");
}

TEST_F(FrameTest, WithoutAServerPathHelpFilesHaveNoFolder) {
    OpenDemo();
    FrameComponent& c = Make();
    c.SetSeverPath("  ");  // trimmed at start-up; the menu profile "/THMFSI.MEN" is missing
    EXPECT_FALSE(c.Load(0));
    // The blank path is trimmed to empty, so the help name gets a bare leading slash.
    EXPECT_EQ(values_.contextHelpFile, "/Qortherm.HLP");
}

}  // namespace
}  // namespace qor::widgets
