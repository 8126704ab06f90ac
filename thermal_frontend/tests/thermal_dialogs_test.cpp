// The thermal parameter dialogs opened from the window over the real engine: scales, formats,
// units, clamps and defaults, the Accept, Cancel and Default paths, the component table and the
// parameters kept in the design through close and reopen.
#include "qor/thermal/thermal_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>

#include "fixture.h"
#include "qor/thermal/thermal_texts.h"

namespace qor::thermal::testing {
namespace {

// The degree sign as a std::string, so expected field texts such as "212.0 °F" are built by
// concatenation.
const std::string kDeg(frontend::kDegreeSign);

// Adds readers over the engine's calls, so each test checks what a dialog wrote into the engine
// rather than what its widgets still show.
class ThermalDialogsTest : public ThermalTest {
  protected:
    // A failed ASSERT_TRUE here returns from this helper only, so the calling test carries on in
    // the old unit.
    void Millimetres() { ASSERT_TRUE(window().RunMenuItem("M_Millimetres")); }
    // Each reader value-initialises its struct, so any field the engine leaves unfilled compares
    // as zero.
    BoardParameters Board() {
        BoardParameters b{};
        calls().A_GetBoardParameters(&b);
        return b;
    }
    CoolingParameters Cooling() {
        CoolingParameters c{};
        calls().A_GetCoolingParameters(&c);
        return c;
    }
    TemperatureParameters Environment() {
        TemperatureParameters t{};
        calls().A_GetTemperatureParameters(&t);
        return t;
    }
    ComponentParameters Parameters(const char* name) {
        ComponentParameters p{};
        calls().A_ComponentGet(ComponentIndex(name), &p);
        return p;
    }
    // The flags the engine's enumeration gives a component.
    std::pair<int32_t, int32_t> Flags(int32_t component) {
        // Walks the engine's component list: First and Next return an index and fill both flags,
        // and 0 ends the walk. A component the walk never reaches gives {-1, -1}, which no check
        // will take for a flag of 0 or 1.
        int32_t known = 0, changed = 0;
        for (int32_t c = calls().A_LLComponentFirst(&known, &changed); c != 0;
             c = calls().A_LLComponentNext(&known, &changed))
            if (c == component) return {known, changed};
        return {-1, -1};
    }
};

// Board dialog: emissivity in hundredths on a 1 to 100 bar with page 10, thickness in the chosen
// millimetres, and Accept writing the bar values back and leaving the tool neutral.
TEST_F(ThermalDialogsTest, BoardParametersRoundScaleAndAccept) {
    OpenAndLoad();
    Millimetres();
    // Emissivity 0.125 is 12.5 hundredths; the bar shows 12 and the panel 0.12, so accepting the
    // dialog stores 0.12 and the third decimal is gone.
    BoardParameters b = Board();
    b.emissivity = 0.125;
    calls().A_SetBoardParameters(&b);
    WhenModalShown([](QWidget* d) {
        EXPECT_EQ(d->objectName(), "BParamFRM");
        EXPECT_EQ(d->windowTitle(), "Board parameters");
        auto* e = Child<QScrollBar>(d, "HS_Emissivity");
        EXPECT_EQ(e->minimum(), 1);
        EXPECT_EQ(e->maximum(), 100);
        EXPECT_EQ(e->pageStep(), 10);
        EXPECT_EQ(e->value(), 12);
        EXPECT_EQ(Text(d, "Pan_Emissivity"), "0.12");
        // 1.500mm because Millimetres() ran first: three decimals and the unit without a space.
        EXPECT_EQ(Text(d, "Pan_BThickness"), "1.500mm");
        EXPECT_EQ(Child<QScrollBar>(d, "HS_Conductivity")->maximum(), 500);
        EXPECT_TRUE(Child<QRadioButton>(d, "F_Orient(1)")->isChecked());
        // setValue updates the panel as a drag would; 45 is padded to " 45 %".
        Child<QScrollBar>(d, "HS_Fraction")->setValue(45);
        EXPECT_EQ(Text(d, "Pan_Fraction"), " 45 %");
        Click(d, "Accept");
    });
    window().PressTool(kToolBoardParameters);
    EXPECT_DOUBLE_EQ(Board().emissivity, 0.12);
    EXPECT_DOUBLE_EQ(Board().copperFractionPercent, 45);
    EXPECT_EQ(window().toolPanels().current().currentTool, kToolNeutral);

    // Default only refills the widgets, with fraction 30 and conductivity 0.16 W/m; nothing
    // reaches the engine before Accept.
    WhenModalShown([](QWidget* d) {
        Click(d, "Default");
        EXPECT_EQ(Child<QScrollBar>(d, "HS_Fraction")->value(), 30);
        EXPECT_EQ(Text(d, "Pan_Conductivity"), "0.16 W/m");
        Click(d, "Cancel");
    });
    // Tool 2 opens no dialog by itself, so the handler waits for the board dialog from M_BParams.
    // The neutral tool afterwards shows that the menu path also drops the selected tool.
    window().PressTool(kToolComponentParameters);
    ASSERT_TRUE(window().RunMenuItem("M_BParams"));
    EXPECT_DOUBLE_EQ(Board().copperFractionPercent, 45) << "Cancel after Default changes nothing";
    EXPECT_EQ(window().toolPanels().current().currentTool, kToolNeutral);
}

// Cooling in the default inch units: Accept appears only after an edit, and the fan distance is
// clamped.
TEST_F(ThermalDialogsTest, CoolingShowsAcceptAfterAChangeAndClampsTheFanDistance) {
    OpenAndLoad();  // inch
    WhenModalShown([](QWidget* d) {
        EXPECT_EQ(d->objectName(), "CoolFRM");
        auto* accept = Child<QPushButton>(d, "Accept");
        EXPECT_FALSE(accept->isVisible()) << "hidden until the user changes something";
        EXPECT_EQ(Child<QScrollBar>(d, "HS_AirVelocity")->maximum(), 2500);
        EXPECT_EQ(Text(d, "txtFanDist"), "0.0\"");
        // 20 inches is over the limit; the field falls back to 15.98", which is 406 mm / 25.4 =
        // 15.984 in two decimals, and Accept stores 406.
        Type(d, "txtFanDist", "20");
        EXPECT_TRUE(accept->isVisible());
        EXPECT_EQ(Text(d, "txtFanDist"), "15.98\"");
        QTest::mouseClick(Child<QRadioButton>(d, "Opt_CDirection(2)"), Qt::LeftButton);
        Click(d, "Accept");
    });
    window().PressTool(kToolCooling);
    EXPECT_EQ(Cooling().fanDistanceMm, 406);
    EXPECT_EQ(Cooling().direction, 2);

    // Accept is hidden again on each opening even though the last opening changed values; pressing
    // Default counts as a change.
    WhenModalShown([](QWidget* d) {
        auto* accept = Child<QPushButton>(d, "Accept");
        EXPECT_FALSE(accept->isVisible());
        Click(d, "Default");
        EXPECT_TRUE(accept->isVisible()) << "defaults can be accepted";
        Click(d, "Accept");
    });
    ASSERT_TRUE(window().RunMenuItem("M_CParams"));
    EXPECT_EQ(Cooling().fanDistanceMm, 0);
    EXPECT_EQ(Cooling().direction, 0);
}

// Environment dialog in millimetres and Fahrenheit: the raster step in engine units, temperatures
// converted both ways, the upper limit shown only in user scale mode.
TEST_F(ThermalDialogsTest, EnvironmentUnitsRasterAndDefault) {
    OpenAndLoad();
    Millimetres();
    ASSERT_TRUE(window().RunMenuItem("M_Fahrenheit"));
    TemperatureParameters t = Environment();
    // 50000 step units show as 0.500mm and the default 254000 as 2.540mm, so 100000 units make one
    // millimetre.
    t.stepUnits = 50000;
    calls().A_SetTemperatureParameters(&t);
    // this is captured for the fixture's beeps counter.
    WhenModalShown([this](QWidget* d) {
        EXPECT_EQ(d->objectName(), "TempFRM");
        auto* raster = Child<QComboBox>(d, "Combo_Raster");
        EXPECT_EQ(raster->currentText(), "0.500mm");
        EXPECT_GT(raster->count(), 0);
        EXPECT_FALSE(Child<QLineEdit>(d, "Text_UpperLimit")->isVisibleTo(d)) << "automatic";
        // 212 is typed in the window's unit and stored as 100 °C, as ambientC shows after Accept.
        Type(d, "Text_TAmbient", "212");
        EXPECT_EQ(Text(d, "Text_TAmbient"), "212.0 " + kDeg + "F");
        // Selecting all first makes "30" replace the step instead of appending to it; Return
        // submits it, the value is refused with one beep and the combo restores the previous step.
        raster->lineEdit()->selectAll();
        QTest::keyClicks(raster->lineEdit(), "30");
        QTest::keyClick(raster->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(raster->currentText(), "0.500mm") << "the old step kept";
        // Index 1 of the scale mode reveals the upper limit; index 0, the automatic mode, hides
        // it.
        Child<QComboBox>(d, "Combo_SMode")->setCurrentIndex(1);
        EXPECT_TRUE(Child<QLineEdit>(d, "Text_UpperLimit")->isVisibleTo(d));
        Type(d, "Text_UpperLimit", "212");
        Click(d, "Accept");
    });
    // The draw count before the tool press, so the repaint that tool 5 triggers on Accept shows.
    const int draws = window().view()->fullDrawCount();
    window().PressTool(kToolEnvironment);
    EXPECT_GT(window().view()->fullDrawCount(), draws) << "tool 5 repaints";
    t = Environment();
    EXPECT_DOUBLE_EQ(t.ambientC, 100);
    EXPECT_DOUBLE_EQ(t.colourUpperC, 100);
    EXPECT_EQ(t.scaleMode, 1);
    EXPECT_EQ(t.stepUnits, 50000);

    WhenModalShown([](QWidget* d) {
        Click(d, "Default");
        EXPECT_EQ(Child<QComboBox>(d, "Combo_Raster")->currentText(), "2.540mm");
        Click(d, "Cancel");
    });
    ASSERT_TRUE(window().RunMenuItem("M_TParams"));
    EXPECT_EQ(Environment().stepUnits, 50000) << "Cancel after Default";
    WhenModalShown([](QWidget* d) {
        Click(d, "Default");
        Click(d, "Accept");
    });
    ASSERT_TRUE(window().RunMenuItem("M_TParams"));
    t = Environment();
    // Window limits are in fiftieths of a degree: 4500 / 50 = 90 and 1250 / 50 = 25, with the
    // automatic scale mode 0.
    EXPECT_EQ(t.stepUnits, 254000);
    EXPECT_DOUBLE_EQ(t.windowUpperFiftieths, 4500);
    EXPECT_DOUBLE_EQ(t.windowLowerFiftieths, 1250);
    EXPECT_EQ(t.scaleMode, 0);
}

// Component dialog through tool 2: the power clamp, the fan check, the heatsink's sign and the
// interface mat that depends on the heatsink.
TEST_F(ThermalDialogsTest, ComponentPickedWithToolTwoChecksAndAccepts) {
    OpenAndLoad();
    Millimetres();
    window().PressTool(kToolComponentParameters);
    // Captured before the edit so the untouched package type can be compared afterwards.
    const ComponentParameters before = Parameters("U1");
    // The pointer must be over U1 for the click at the end; the handler runs inside that click.
    MoveTo(ComponentPoint("U1"));
    WhenModalShown([this](QWidget* d) {
        EXPECT_EQ(d->objectName(), "CParamFRM");
        EXPECT_EQ(d->windowTitle(), "Thermal parameters: U1(LM7805)");
        EXPECT_EQ(Child<QComboBox>(d, "Com_PType")->count(), 45);
        Type(d, "Text_MaxPower", "1.25");
        // A minimum of 2 W is above the 1.25 W maximum just typed, so the field is clamped to 1.25
        // W.
        Type(d, "Text_MinPower", "2");
        EXPECT_EQ(Text(d, "Text_MinPower"), "1.25 W") << "not above the maximal power";
        Type(d, "Text_PowerDuty", "80");
        QTest::mouseClick(Child<QCheckBox>(d, "chkFan"), Qt::LeftButton);
        EXPECT_TRUE(Child<QLineEdit>(d, "txtFan")->isEnabled());
        // A fan value of 0 is refused on Accept: message 4001 is shown and the dialog stays open
        // for a correction.
        Type(d, "txtFan", "0");
        Click(d, "Accept");
        EXPECT_TRUE(Shown(4001));
        EXPECT_TRUE(d->isVisible()) << "the dialog stays";
        Type(d, "txtFan", "1.5");
        QTest::mouseClick(Child<QCheckBox>(d, "chkHeatsink"), Qt::LeftButton);
        // A negative resistance keeps its magnitude: -5 shows as 5.0 °C/W and is stored as 5.
        Type(d, "txtHeatsink", "-5");
        EXPECT_EQ(Text(d, "txtHeatsink"), "5.0 " + kDeg + "C/W");
        // Clearing the heatsink clears and disables the interface mat, so re-checking the heatsink
        // leaves the mat off and interfaceOn stored as 0.
        QTest::mouseClick(Child<QCheckBox>(d, "chkInfacemat"), Qt::LeftButton);
        QTest::mouseClick(Child<QCheckBox>(d, "chkHeatsink"), Qt::LeftButton);
        EXPECT_FALSE(Child<QCheckBox>(d, "chkInfacemat")->isChecked());
        EXPECT_FALSE(Child<QCheckBox>(d, "chkInfacemat")->isEnabled());
        QTest::mouseClick(Child<QCheckBox>(d, "chkHeatsink"), Qt::LeftButton);
        Click(d, "Accept");
    });
    ClickAt(ComponentPoint("U1"));
    const ComponentParameters p = Parameters("U1");
    EXPECT_DOUBLE_EQ(p.maxPowerW, 1.25);
    EXPECT_DOUBLE_EQ(p.minPowerW, 1.25);
    EXPECT_EQ(p.dutyCyclePercent, 80);
    EXPECT_EQ(p.fanOn, 1);
    EXPECT_DOUBLE_EQ(p.fanSpeed, 1.5);
    EXPECT_EQ(p.heatsinkOn, 1);
    EXPECT_DOUBLE_EQ(p.heatsinkCPerW, 5);
    EXPECT_EQ(p.interfaceOn, 0);
    EXPECT_EQ(p.packageType, before.packageType);
    // Accept marks the component as changed by the user in the engine's enumeration.
    EXPECT_EQ(Flags(ComponentIndex("U1")).second, 1) << "changed by the user";
    EXPECT_EQ(window().currentComponent().name, "U1");
    EXPECT_EQ(window().toolPanels().current().currentTool, kToolNeutral);
}

// An older stored code shows under its current name, a component with no device gets generic
// defaults, and a library device gets the library's values.
TEST_F(ThermalDialogsTest, ComponentDefaultAndOlderPackageCodes) {
    OpenDemo([](design::Design& d) {
        for (design::Component& c : d.components)
            if (c.name == "C1") c.device = 0;
    });
    Load();
    ComponentParameters p = Parameters("R1");
    // 3 is an older code mapped to 30, whose name is list entry 30 - 10.
    p.packageType = 3;
    calls().A_ComponentSet(ComponentIndex("R1"), &p);
    WhenModalShown([](QWidget* d) {
        EXPECT_EQ(Child<QComboBox>(d, "Com_PType")->currentText(), "Flatpack (SMD) Plastic");
        Click(d, "Cancel");
    });
    // EditComponent returns false on Cancel and true on Accept.
    EXPECT_FALSE(window().EditComponent(ComponentIndex("R1")));
    EXPECT_EQ(Parameters("R1").packageType, 3) << "nothing written on Cancel";

    // A component without a device: no library knows it.
    WhenModalShown([](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), "Thermal parameters: C1(none)");
        Click(d, "Default");
        // Default for an unknown device picks the last package, code 54, and the fixed powers,
        // resistances and duty cycle checked here.
        EXPECT_EQ(Child<QComboBox>(d, "Com_PType")->currentText(), "Special Shape Plastic");
        EXPECT_EQ(Text(d, "Text_MinPower"), "0.01 W");
        EXPECT_EQ(Text(d, "Text_MaxPower"), "0.02 W");
        EXPECT_EQ(Text(d, "Text_JC"), "30.0 " + kDeg + "C/W");
        EXPECT_EQ(Text(d, "Text_CA"), "70.0 " + kDeg + "C/W");
        EXPECT_EQ(Text(d, "Text_PowerDuty"), "50 %");
        Click(d, "Accept");
    });
    EXPECT_TRUE(window().EditComponent(ComponentIndex("C1")));
    EXPECT_EQ(Parameters("C1").packageType, 54);
    EXPECT_DOUBLE_EQ(Parameters("C1").caseAirCPerW, 70);

    // U1's device is in the example libraries: Default takes the library's values.
    DeviceRecord lib{};
    // The lookup returns nonzero when it finds the device; its record holds the values Default
    // must produce.
    ASSERT_NE(calls().G_GetDeviceParameters("LM7805", &lib), 0);
    WhenModalShown([](QWidget* dialog) {
        // Default has to overwrite the typed 99 for the junction-case check below to hold.
        Type(dialog, "Text_JC", "99");
        Click(dialog, "Default");
        Click(dialog, "Accept");
    });
    EXPECT_TRUE(window().EditComponent(ComponentIndex("U1")));
    EXPECT_DOUBLE_EQ(Parameters("U1").maxPowerW, lib.maxPowerW);
    EXPECT_DOUBLE_EQ(Parameters("U1").junctionCaseCPerW, lib.junctionCaseCPerW);
}

// Component table: a heading row plus one row per engine component, names sorted
// case-insensitively, each row opening its own component's dialog.
TEST_F(ThermalDialogsTest, ComponentTableRowsOpenTheirOwnComponent) {
    OpenDemo([](design::Design& d) {
        // A comma in a name checks that a row keeps and opens the full name.
        for (design::Component& c : d.components)
            if (c.name == "R1") c.name = "R1,A";
    });
    Load();
    const int32_t named = ComponentIndex("R1,A");
    ASSERT_NE(named, 0);
    WhenModalShown([this, named](QWidget* d) {
        EXPECT_EQ(d->objectName(), "THMINFO");
        auto* grid = Child<QTableWidget>(d, "Grid_Components");
        // The extra row above the components holds the column headings.
        ASSERT_EQ(grid->rowCount(), calls().A_Components() + 1);
        EXPECT_EQ(grid->item(0, 0)->text(), "For Component:");
        EXPECT_EQ(grid->item(0, 3)->text(), "Set by user");
        std::vector<std::string> names;
        int u1 = 0, r1 = 0;
        for (int r = 1; r < grid->rowCount(); ++r) {
            names.push_back(grid->item(r, 0)->text().toStdString());
            if (names.back() == "U1") u1 = r;
            if (names.back() == "R1,A") r1 = r;
        }
        // Sorting a copy in the same case-insensitive order and comparing shows that the table
        // arrived in that order.
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
            return QString::fromStdString(a).compare(QString::fromStdString(b),
                                                     Qt::CaseInsensitive) < 0;
        });
        EXPECT_EQ(names, sorted);
        ASSERT_GT(u1, 0);
        ASSERT_GT(r1, 0);
        // U1 was found in the library and is not yet set by the user: "Fnd.", an X in column 2,
        // column 3 empty.
        EXPECT_EQ(grid->item(u1, 1)->text(), "Fnd.");
        EXPECT_EQ(grid->item(u1, 2)->text(), "X");
        EXPECT_EQ(grid->item(u1, 3)->text(), "");

        // Registered inside the table's handler, this handler takes the parameter dialog that the
        // row click below opens while the table stays open.
        WhenModalShown([](QWidget* p) {
            EXPECT_EQ(p->windowTitle().toStdString().rfind("Thermal parameters: U1(", 0), 0u);
            Type(p, "Text_PowerDuty", "60");
            Click(p, "Accept");
        });
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualItemRect(grid->item(u1, 0)).center());
        // After Accept the row is rebuilt: the X moves from column 2 to the Set by user column.
        EXPECT_EQ(grid->item(u1, 2)->text(), "");
        EXPECT_EQ(grid->item(u1, 3)->text(), "X");
        EXPECT_TRUE(grid->isEnabled());

        WhenModalShown([](QWidget* p) {
            EXPECT_EQ(p->windowTitle().toStdString().rfind("Thermal parameters: R1,A(", 0), 0u);
            Click(p, "Cancel");
        });
        // ChooseRow opens the row's component without a mouse click; after Cancel the row gets no
        // user mark.
        static_cast<ComponentTableDialog*>(d)->ChooseRow(r1);
        EXPECT_EQ(grid->item(r1, 3)->text(), "") << "cancelled";
        (void)named;
        Click(d, "Close");
    });
    window().PressTool(kToolComponentTable);
    EXPECT_EQ(Parameters("U1").dutyCyclePercent, 60);
    EXPECT_EQ(window().toolPanels().current().currentTool, kToolNeutral);
}

// Edits written into the engine outlive Unload and a fresh OpenAndLoad, the user-changed flag
// included.
TEST_F(ThermalDialogsTest, ParametersSurviveCloseAndReopen) {
    OpenAndLoad();
    WhenModalShown([](QWidget* d) {
        Type(d, "Text_MaxPower", "2.5");
        Click(d, "Accept");
    });
    ASSERT_TRUE(window().EditComponent(ComponentIndex("U1")));
    BoardParameters b = Board();
    b.copperFractionPercent = 55;
    calls().A_SetBoardParameters(&b);
    // Fields in declaration order; the checks below read the first as direction and the third as
    // fanDistanceMm.
    CoolingParameters c{3, 2.5, 120};
    calls().A_SetCoolingParameters(&c);
    Unload();

    OpenAndLoad();
    EXPECT_DOUBLE_EQ(Parameters("U1").maxPowerW, 2.5);
    EXPECT_EQ(Flags(ComponentIndex("U1")).second, 1);
    EXPECT_DOUBLE_EQ(Board().copperFractionPercent, 55);
    EXPECT_EQ(Cooling().direction, 3);
    EXPECT_EQ(Cooling().fanDistanceMm, 120);
}

}  // namespace
}  // namespace qor::thermal::testing
