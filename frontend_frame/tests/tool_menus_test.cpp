/*
 * Tests reading a menu profile into ToolMenus and driving the tool panels over it. FSI lines
 * define menus, FSIKEY lines define tools and OSTKEY lines define sub-tools, and reading stops at
 * ENDMENU; a failed read returns code 8. ToolPanelState then presses tools and sub-tool groups,
 * updates the message line and resolves shortcuts typed after "*".
 */
#include "qor/frontend/tool_menus.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace qor::frontend {
namespace {

using testing::RecordingMessageBox;
using testing::ScratchDir;

// The third field of an FSI line is the menu's picture base (11 for menu 2). The tenth and
// eleventh fields of an FSIKEY line are the shortcut and whether it is allowed; the Cooling tool's
// shortcut is not allowed.
constexpr const char* kProfile =
    "; comment lines and unknown kinds are skipped\n"
    "FSI,1,0,0,Select a component\n"
    "FSIKEY,1,0,0,1,1,0,0,Component parameters,CP,1\n"
    "FSIKEY,1,1,0,1,0,11,0,Temperature label\n"
    "OSTKEY,1,1,0,1,1,1,Turn\n"
    "OSTKEY,1,1,1,1,1,0,Mirror\n"
    "OSTKEY,1,1,10,2,1,0,Cancel\n"
    "\n"
    "FSI,2,11,0,Board settings\n"
    "FSIKEY,2,0,0,1,1,0,0,Board parameters,BP,1\n"
    "FSIKEY,2,3,0,1,0,0,0,Cooling,CO,0\n"
    "ENDMENU\n"
    "FSI,3,0,0,after the end\n";

// Messages go to a recording box, so each test can check what was shown; FileAccess reports read
// failures through them.
struct ProfileFixture : ::testing::Test {
    RecordingMessageBox box;
    Messages messages{Analyzer::Thermal, box};
    FileAccess files{messages};
    ScratchDir dir;
    ToolMenus menus;
};

TEST_F(ProfileFixture, LinesFillMenusToolsAndSubTools) {
    // Code 0 means the profile was read, and no message was shown.
    ASSERT_EQ(ReadMenuProfile(files, dir.write("THMFSI.MEN", kProfile), menus), 0);
    EXPECT_TRUE(box.shown.empty());
    const ToolMenu& m1 = menus.menu(1);
    EXPECT_TRUE(m1.defined);
    EXPECT_EQ(m1.prompt, "Select a component");
    EXPECT_EQ(m1.tools[0].hint, "Component parameters");
    EXPECT_TRUE(m1.tools[0].pressed);
    EXPECT_EQ(m1.tools[1].subPictureBase, 11);
    EXPECT_EQ(m1.tools[1].subTools[0].hint, "Turn");
    EXPECT_TRUE(m1.tools[1].subTools[0].pressed);
    EXPECT_EQ(m1.tools[1].subTools[10].group, 2);
    EXPECT_FALSE(m1.tools[2].enabled);
    EXPECT_EQ(menus.menu(2).pictureBase, 11);
    EXPECT_FALSE(menus.menu(3).defined) << "lines after ENDMENU are not read";
}

// Only a line with all eleven fields carries a shortcut. A line with ten fields still keeps its
// hint.
TEST_F(ProfileFixture, ShortcutOnlyFromLinesOfElevenFields) {
    ASSERT_EQ(ReadMenuProfile(files, dir.write("THMFSI.MEN", kProfile), menus), 0);
    EXPECT_EQ(menus.menu(1).tools[0].shortcut, "CP") << "11 fields";
    EXPECT_TRUE(menus.menu(1).tools[0].shortcutAllowed);
    EXPECT_EQ(menus.menu(1).tools[1].shortcut, "") << "9 fields";
    // 10 fields: the tenth is not a shortcut.
    const std::string ten = "FSI,1,0,0,p\nFSIKEY,1,4,0,1,0,0,0,Hint,XY\nENDMENU\n";
    ASSERT_EQ(ReadMenuProfile(files, dir.write("ten.MEN", ten), menus), 0);
    EXPECT_EQ(menus.menu(1).tools[4].shortcut, "");
    EXPECT_EQ(menus.menu(1).tools[4].hint, "Hint");
}

// Failures to read the file (missing, empty, or no ENDMENU) show one message naming the path.
// Out-of-range numbers (tool or sub-tool 11, menu 0 or 12) show nothing but still give 8.
TEST_F(ProfileFixture, MissingTruncatedOrOutOfRangeProfilesGiveCode8) {
    struct Case {
        const char* name;
        const char* content;  // nullptr: no file
        bool readMessage;
    };
    const Case cases[] = {
        {"missing", nullptr, true},
        {"no ENDMENU", "FSI,1,0,0,p\nFSIKEY,1,0,0,1,1,0,0,Hint\n", true},
        {"empty", "", true},
        {"tool 11", "FSI,1,0,0,p\nFSIKEY,1,11,0,1,1,0,0,Hint\nENDMENU\n", false},
        {"sub-tool 11", "FSI,1,0,0,p\nOSTKEY,1,0,11,1,1,0,Hint\nENDMENU\n", false},
        {"menu 12", "FSI,12,0,0,p\nENDMENU\n", false},
        {"menu 0", "FSIKEY,0,0,0,1,1,0,0,Hint\nENDMENU\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the box so that each case counts only its own messages.
        box.shown.clear();
        const std::string path =
            c.content ? dir.write("case.MEN", c.content) : dir.file("absent.MEN");
        EXPECT_EQ(ReadMenuProfile(files, path, menus), 8);
        if (c.readMessage) {
            ASSERT_EQ(box.shown.size(), 1u);
            EXPECT_NE(box.shown[0].text.find(path), std::string::npos);
        } else {
            EXPECT_TRUE(box.shown.empty());
        }
    }
}

// Pressing a tool releases the previously pressed one, makes it the current tool and shows its
// hint, adding the shortcut when one is allowed. The four numbers PressTool returns are all zero
// for tool 9.
TEST_F(ProfileFixture, PressingToolsAndSubToolGroups) {
    ASSERT_EQ(ReadMenuProfile(files, dir.write("THMFSI.MEN", kProfile), menus), 0);
    ToolPanelState panels(menus);
    panels.SelectMenu(1);
    EXPECT_EQ(panels.messageLine(), "Select a component");
    EXPECT_EQ(panels.PressTool(1), (std::array<int, 4>{9, 1, 2, 0}));
    EXPECT_FALSE(panels.current().tools[0].pressed) << "the previous tool is released";
    EXPECT_TRUE(panels.current().tools[1].pressed);
    EXPECT_EQ(panels.current().currentTool, 1);
    EXPECT_EQ(panels.messageLine(), "Temperature label");
    EXPECT_EQ(panels.PressTool(9), (std::array<int, 4>{0, 0, 0, 0})) << "tool 9 has no topic";
    panels.PressTool(0);
    EXPECT_EQ(panels.messageLine(), "Component parameters (Shortcut: *CP)");

    panels.PressTool(1);
    auto& subs = panels.current().tools[1].subTools;
    // Pressing a sub-tool releases the others in its group. Sub-tool 10 (group 2) stays pressed
    // only when the third argument is true.
    panels.PressSubTool(1, true, false);
    EXPECT_TRUE(subs[1].pressed);
    EXPECT_FALSE(subs[0].pressed) << "same group released";
    panels.PressSubTool(10, true, false);
    EXPECT_FALSE(subs[10].pressed) << "sub-tool 10 is released at once without an operation";
    EXPECT_TRUE(subs[1].pressed) << "other groups keep their state";
    panels.PressSubTool(10, true, true);
    EXPECT_TRUE(subs[10].pressed);
}

// "*" starts a shortcut, and the two letters that follow are matched without regard to case. A
// shortcut of the current menu presses its tool, and one of another enabled menu switches to that
// menu; a shortcut that is not allowed, or one in a disabled menu, gives NoMatch, and a key typed
// without "*" is not taken.
TEST_F(ProfileFixture, ShortcutsPressSwitchOrIgnore) {
    ASSERT_EQ(ReadMenuProfile(files, dir.write("THMFSI.MEN", kProfile), menus), 0);
    ToolPanelState panels(menus);
    bool menu2Enabled = true;
    // The predicate is asked about the menu a shortcut would switch to; only menu 2 can report as
    // disabled.
    const auto enabled = [&](int menu) { return menu != 2 || menu2Enabled; };
    // Feeds the keys one by one and returns the outcome of the last one.
    const auto type = [&](const std::string& keys) {
        ShortcutOutcome last;
        for (char c : keys) last = panels.ShortcutKey(c, enabled);
        return last;
    };
    EXPECT_EQ(panels.ShortcutKey('c', enabled).kind, ShortcutOutcome::NotTaken);
    EXPECT_EQ(type("*c").kind, ShortcutOutcome::Pending);
    EXPECT_EQ(panels.messageLine(), "Shortcut: C");
    const ShortcutOutcome own = panels.ShortcutKey('p', enabled);
    EXPECT_EQ(own.kind, ShortcutOutcome::PressTool);
    EXPECT_EQ(own.tool, 0);
    EXPECT_FALSE(panels.shortcutActive());

    EXPECT_EQ(type("*co").kind, ShortcutOutcome::NoMatch) << "shortcut of menu 2 not allowed";
    menu2Enabled = false;
    EXPECT_EQ(type("*bp").kind, ShortcutOutcome::NoMatch) << "its Edit menu item is disabled";
    menu2Enabled = true;
    // A stray pressed tool shows that switching leaves only the matched tool pressed.
    panels.menus().menu(2).tools[5].pressed = true;
    const ShortcutOutcome other = type("*bp");
    EXPECT_EQ(other.kind, ShortcutOutcome::SwitchedMenu);
    EXPECT_EQ(other.menu, 2);
    EXPECT_TRUE(panels.menus().menu(2).tools[0].pressed);
    EXPECT_FALSE(panels.menus().menu(2).tools[5].pressed) << "the only pressed tool";
    EXPECT_EQ(panels.menus().menu(2).currentTool, 0);
    // A second "*" after a complete shortcut starts a new one.
    EXPECT_EQ(type("*").kind, ShortcutOutcome::Pending);
    EXPECT_EQ(panels.messageLine(), "Shortcut: ");
}

}  // namespace
}  // namespace qor::frontend
