// The thermal window over the demo design and the real engine: menus, the run and its failure,
// the display states, the legend, the read-out, the temperature unit, the colours and the reload.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>

#include "fixture.h"
#include "qor/thermal/thermal_texts.h"
#include "qor/widgets/colour_legend.h"

namespace qor::thermal::testing {
namespace {

const std::string kDeg(frontend::kDegreeSign);

class ThermalWindowTest : public ThermalTest {
  protected:
    // A missing item records a failure naming it and still returns nullptr.
    QAction* Item(const char* name) {
        QAction* a = window().MenuItem(name);
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    // The colour scale between the user's limits.
    void UserLimits(double lower, double upper) {
        TemperatureParameters t{};
        calls().A_GetTemperatureParameters(&t);
        t.scaleMode = 1;
        t.colourLowerC = lower;
        t.colourUpperC = upper;
        calls().A_SetTemperatureParameters(&t);
    }
    std::string Caption(int cell) { return window().legend().caption(cell); }
    // 1 when some layout text carries the thermal label mask, else 0.
    int LabelItems() {
        return OA_SearchMask(DB_LayoutTextArray(), 1, K_MASK_THERMAL_LABEL) != 0 ? 1 : 0;
    }
    // Object names of the visible top-level menus, in menu-bar order.
    std::vector<std::string> MenuTitles() {
        std::vector<std::string> titles;
        for (QAction* a : window().menuBar()->actions())
            if (a->menu() && a->isVisible())
                titles.push_back(a->menu()->objectName().toStdString());
        return titles;
    }
};

// Start state: setup, run, unit and library items usable, the result views disabled, and As
// designed and Centigrade checked.
TEST_F(ThermalWindowTest, MenusAndTheStartState) {
    OpenAndLoad();
    EXPECT_EQ(MenuTitles(),
              (std::vector<std::string>{"M_File", "M_Library", "M_Preferences", "M_Setup", "M_Run",
                                        "M_View", "M_Unit", "M_Help"}));
    for (const char* name : {"M_Riso", "M_Colors", "M_BParams", "M_CParams", "M_TParams",
                             "M_IsoDensity", "M_DDesigned", "M_Fahrenheit", "M_Centigrade",
                             "M_LibSelector", "M_LibViewer", "M_LibCompiler"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(Item(name), nullptr);
        EXPECT_TRUE(Item(name)->isEnabled());
    }
    EXPECT_TRUE(window().Menu("M_View", false)->actions().contains(Item("M_DBoard")));
    EXPECT_TRUE(window().Menu("M_Unit", false)->actions().contains(Item("M_Fahrenheit")));
    for (const char* name : {"M_DBoard", "M_DComponents", "M_DBoardComponents", "M_DIso"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Item(name)->isEnabled()) << "no result yet";
    }
    EXPECT_TRUE(Item("M_DDesigned")->isChecked());
    EXPECT_TRUE(Item("M_Centigrade")->isChecked());
    EXPECT_EQ(window().displayState(), kAsDesigned);
    // No item waits disabled for its action.
    for (const char* menu : {"M_Setup", "M_Run", "M_Unit"})
        for (QAction* a : window().Menu(menu, false)->actions())
            EXPECT_TRUE(a->isSeparator() || a->isEnabled()) << a->objectName().toStdString();

    // The example profile's colours reach the engine as palette indexes at start-up.
    EXPECT_EQ(window().sentColourIndexes(),
              (ColourTable{0, 4, 12, 5, 6, 14, 8, 7, 2, 10, 3, 11, 15, 13, 1, 9}));
    // The coldest colour at the bottom of the legend.
    auto* bottom = Child<QLabel>(&window(), "F_TColor(0)");
    auto* top = Child<QLabel>(&window(), "F_TColor(15)");
    // A larger y lies lower on screen, so cell 0 sits under cell 15.
    EXPECT_GT(bottom->geometry().y(), top->geometry().y());
    EXPECT_EQ(Caption(0), "") << "no scale before a run";
}

// The first zoom fits the board extent: both corners land inside the view, with one pixel allowed
// for rounding, and the board spans more than half the width.
TEST_F(ThermalWindowTest, TheFirstViewShowsTheWholeBoard) {
    OpenAndLoad();
    const frontend::ViewState& s = window().view()->state();
    ASSERT_TRUE(s.extent.valid);
    const QPointF a = window().view()->PixelOf(s.extent.left, s.extent.top);
    const QPointF b = window().view()->PixelOf(s.extent.right, s.extent.bottom);
    const QRectF area(QPointF(0, 0), QSizeF(window().view()->size()));
    EXPECT_TRUE(area.adjusted(-1, -1, 1, 1).contains(a)) << a.x() << "," << a.y();
    EXPECT_TRUE(area.adjusted(-1, -1, 1, 1).contains(b)) << b.x() << "," << b.y();
    EXPECT_GT(b.x() - a.x(), area.width() / 2) << "the board fills the area";
}

// Limits 25 and 90 give a step of 203 fiftieths and the captions traced in the texts tests; each
// cell shows the window's colour with its complement as text.
TEST_F(ThermalWindowTest, RunFromTheMenuShowsIsothermsWithALegend) {
    OpenAndLoad();
    UserLimits(25, 90);
    ASSERT_TRUE(window().RunMenuItem("M_Riso"));
    EXPECT_EQ(window().displayState(), kIsotherms);
    for (const char* name : {"M_DBoard", "M_DComponents", "M_DBoardComponents", "M_DIso"})
        EXPECT_TRUE(Item(name)->isEnabled()) << name;
    EXPECT_TRUE(Item("M_DIso")->isChecked());
    for (const char* name : {"M_DDesigned", "M_DBoard", "M_DComponents", "M_DBoardComponents"})
        EXPECT_FALSE(Item(name)->isChecked()) << name;
    // No thermal label text is left in the layout after a successful run.
    EXPECT_EQ(LabelItems(), 0);
    EXPECT_TRUE(messages.empty());

    EXPECT_EQ(Caption(0), "25");
    EXPECT_EQ(Caption(1), "29.06");
    EXPECT_EQ(Caption(15), "85.9");
    const widgets::ColourLegend& legend = window().legend();
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const int32_t colour = window().values().colours[static_cast<size_t>(i)];
        EXPECT_EQ(legend.colour(i), widgets::ColourLegend::RgbColour(colour));
        EXPECT_EQ(legend.textColour(i), widgets::ColourLegend::RgbColour(LegendTextColour(colour)));
    }

    ASSERT_TRUE(window().RunMenuItem("M_Fahrenheit"));
    EXPECT_EQ(window().temperatureUnit(), frontend::kFahrenheit);
    EXPECT_TRUE(Item("M_Fahrenheit")->isChecked());
    EXPECT_FALSE(Item("M_Centigrade")->isChecked());
    // The unit switch rewrites the captions without a new run: 25 °C reads 77.
    EXPECT_EQ(Caption(0), "77");
    ASSERT_TRUE(window().RunMenuItem("M_Centigrade"));
    EXPECT_EQ(Caption(0), "25");
}

// Accepting new limits redraws the map and refills the legend without a new analysis.
TEST_F(ThermalWindowTest, NewColourLimitsFromTheSetupMenuReachTheLegendAtOnce) {
    OpenAndLoad();
    UserLimits(25, 90);
    ASSERT_TRUE(window().RunAnalysis(false));
    ASSERT_EQ(Caption(0), "25");
    const int draws = window().view()->fullDrawCount();
    WhenModalShown([](QWidget* d) {
        Type(d, "Text_LowerLimit", "41");
        Click(d, "Accept");
    });
    ASSERT_TRUE(window().RunMenuItem("M_TParams"));
    EXPECT_GT(window().view()->fullDrawCount(), draws) << "the picture drawn with the new scale";
    EXPECT_EQ(Caption(0), "41") << "and the legend with it";
}

// Tool 8 runs the analysis and then selects tool 2 for picking components.
TEST_F(ThermalWindowTest, ToolEightRunsAndSelectsThePickTool) {
    OpenAndLoad();
    window().PressTool(kToolAnalysis);
    EXPECT_EQ(window().displayState(), kIsotherms);
    EXPECT_EQ(window().toolPanels().current().currentTool, kToolComponentParameters);
}

// With the engine's database deleted the run fails: the window shows message 10000 plus the
// engine's error code, stays as designed and still selects tool 2, while the same failure from
// tool 8 leaves the tool neutral.
TEST_F(ThermalWindowTest, AFailedBoardShapeKeepsTheDisplayAndReportsTheEngineError) {
    OpenAndLoad();
    calls().A_DeleteDataBase();  // an engine without a board refuses the shape
    EXPECT_FALSE(window().RunAnalysis(false));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(Shown(10000 + calls().A_ErrorCode())) << messages[0].text;
    EXPECT_EQ(window().displayState(), kAsDesigned);
    EXPECT_FALSE(Item("M_DIso")->isEnabled());
    EXPECT_EQ(window().toolPanels().current().currentTool, kToolComponentParameters);

    window().PressTool(kToolAnalysis);
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(window().toolPanels().current().currentTool, kToolNeutral);
    // The reload brings the board back so the closing run and the fixture's unload succeed.
    window().ReloadDesign();  // the board back for the unload
    EXPECT_TRUE(window().RunAnalysis(true));
}

TEST_F(ThermalWindowTest, DisplayStatesReadOutAndReload) {
    OpenAndLoad();
    const frontend::ViewState& s = window().view()->state();
    // The board in the middle of the area, with bare area around it.
    window().ZoomToBox(s.extent.width() * 2.0, s.extent.height() * 2.0,
                       (s.extent.left + s.extent.right) / 2.0,
                       (s.extent.bottom + s.extent.top) / 2.0);
    ASSERT_TRUE(window().RunAnalysis(false));
    const QPointF u1 = ComponentPoint("U1");
    MoveTo(u1);
    EXPECT_EQ(window().readout().rfind("Board: ", 0), 0u) << window().readout();
    EXPECT_EQ(Text(&window(), "F_TempMsg"), window().readout());
    MoveTo(window().view()->DesignPoint(QPointF(3, 3)));
    EXPECT_EQ(window().readout(), "") << "outside the board";

    const int draws = window().view()->fullDrawCount();
    // Choosing the current state again is skipped, so the draw count stays the same.
    window().ChooseDisplayState(kIsotherms);
    EXPECT_EQ(window().view()->fullDrawCount(), draws) << "the current state again: no repaint";

    ASSERT_TRUE(window().RunMenuItem("M_DBoardComponents"));
    EXPECT_EQ(window().displayState(), kColouredBoardComponents);
    EXPECT_TRUE(Item("M_DBoardComponents")->isChecked());
    EXPECT_FALSE(Item("M_DIso")->isChecked());
    EXPECT_GT(window().view()->fullDrawCount(), draws);
    MoveTo(u1);
    EXPECT_EQ(window().readout().rfind("Comp. U1: ", 0), 0u) << window().readout();
    EXPECT_NE(window().readout().find(" Junction: "), std::string::npos);
    EXPECT_NE(Caption(0), "") << "the legend follows the coloured board";

    // Read-outs follow the state: isotherms give Board:, board and components give Comp. with
    // Junction, components only give nothing on bare board, and As designed clears F_TempMsg.
    ASSERT_TRUE(window().RunMenuItem("M_DComponents"));
    // Bare board right of the regulator: no reading while only components are coloured.
    MoveTo(QPointF(s.extent.left + 100000.0, s.extent.bottom + 100000.0));
    EXPECT_EQ(window().readout(), "");

    MoveTo(u1);
    ASSERT_TRUE(window().RunMenuItem("M_DDesigned"));
    EXPECT_EQ(Text(&window(), "F_TempMsg"), "") << "no temperatures as designed";
    ASSERT_TRUE(window().RunMenuItem("M_DIso"));

    // A reload drops the result: As designed again, the result views disabled and the legend
    // empty.
    window().ReloadDesign();  // the host's "UP"
    EXPECT_EQ(window().displayState(), kAsDesigned);
    EXPECT_TRUE(Item("M_DDesigned")->isChecked());
    EXPECT_FALSE(Item("M_DBoard")->isEnabled());
    EXPECT_EQ(Caption(0), "");
}

TEST_F(ThermalWindowTest, ColoursFromTheMenuReachTheEngineAndTheLegend) {
    OpenAndLoad();
    ASSERT_TRUE(window().RunAnalysis(false));
    // Table cells run in reverse, so cell 0 sets colour 15 and cell 15 sets colour 0.
    WhenModalShown([](QWidget* d) {
        EXPECT_EQ(d->objectName(), "CtempFRM");
        QTest::mouseClick(Child<QLabel>(d, "Pan_ColSel(6)"), Qt::LeftButton);  // blue
        QTest::mouseClick(Child<QLabel>(d, "Pan_ColTab(0)"), Qt::LeftButton);  // colour 15
        Click(d, "Accept");
    });
    ASSERT_TRUE(window().RunMenuItem("M_Colors"));
    // The stored 0xFF0000 shows as QColor(0, 0, 255), so stored values keep blue in the high byte;
    // its index is 12 and the legend text is its complement, yellow.
    EXPECT_EQ(window().values().colours[15], 0xFF0000);
    EXPECT_EQ(window().sentColourIndexes()[15], 12) << "the map is drawn in the legend's colours";
    EXPECT_EQ(window().legend().colour(15), QColor(0, 0, 255));
    EXPECT_EQ(window().legend().textColour(15), QColor(255, 255, 0));

    WhenModalShown([](QWidget* d) {
        QTest::mouseClick(Child<QLabel>(d, "Pan_ColSel(4)"), Qt::LeftButton);
        QTest::mouseClick(Child<QLabel>(d, "Pan_ColTab(15)"), Qt::LeftButton);  // colour 0
        Click(d, "Accept");
    });
    window().PressTool(kToolColours);
    // On the tool path, the index sent for colour 0 is ColourIndex of whatever colour the dialog
    // stored.
    EXPECT_EQ(window().sentColourIndexes()[0], ColourIndex(window().values().colours[0]));
    EXPECT_EQ(window().toolPanels().current().currentTool, kToolNeutral);
}

// Moving the density bar by 10 changes the engine's value on Accept; Cancel from the menu keeps
// the chosen value.
TEST_F(ThermalWindowTest, IsothermDensityGoesToTheEngine) {
    OpenAndLoad();
    const int32_t before = calls().A_GetITDensity();
    WhenModalShown([](QWidget* d) {
        EXPECT_EQ(d->objectName(), "DensityFRM");
        auto* bar = Child<QScrollBar>(d, "HSB_Value");
        bar->setValue(bar->value() + 10);
        Click(d, "Accept");
    });
    window().PressTool(kToolIsothermDensity);
    EXPECT_NE(calls().A_GetITDensity(), before);
    EXPECT_EQ(window().toolPanels().current().currentTool, kToolNeutral);
    const int32_t chosen = calls().A_GetITDensity();
    WhenModalShown([](QWidget* d) { Click(d, "Cancel"); });
    ASSERT_TRUE(window().RunMenuItem("M_IsoDensity"));
    EXPECT_EQ(calls().A_GetITDensity(), chosen);
}

}  // namespace
}  // namespace qor::thermal::testing
