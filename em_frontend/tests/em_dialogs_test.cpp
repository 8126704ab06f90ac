// EMANPARA, EMAINFO and EMAFPARA driven as a user does: typed values, buttons, lists.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

#include "window_fixture.h"

namespace qor::em::testing {
namespace {

// Simulates a user edit. setText does not emit editingFinished, and the forms take values on that
// signal, so it is emitted by hand after focusing the field.
void Type(QLineEdit* e, const QString& text) {
    e->setFocus();
    e->setText(text);
    emit e->editingFinished();
}

using EmDialogs = EmWindowTest;

TEST_F(EmDialogs, NetParametersTakeValuesInRangeAndZeroRemoves) {
    Load();
    EmMainWindow& w = window();
    const int32_t ser = Net("SER");
    // Every refused entry beeps the main frame, so the spy counts refusals across the whole dialog
    // session.
    QSignalSpy beeps(&w, &widgets::MainFrame::beeped);
    // The handler is registered before the call that opens the dialog, so its checks run while
    // ShowNetParameters is still inside the modal dialog.
    WhenModalShown([](QWidget* d) {
        EXPECT_EQ(d->objectName(), "EMANPARA");
        EXPECT_EQ(d->windowTitle(), "Set Net: SER electrical parameters");
        auto* v = Child<QLineEdit>(d, "Text_Voltage");
        auto* f = Child<QLineEdit>(d, "Text_Freq");
        EXPECT_EQ(v->text(), "0V");
        // 2000 V is out of range: the field keeps 0V, and this beep is the single one counted
        // after the dialog closes.
        Type(v, "2000");  // out of range: refused, 0 stays
        EXPECT_EQ(v->text(), "0V");
        Child<QPushButton>(d, "But_Default")->click();
        EXPECT_EQ(v->text(), "5V");
        EXPECT_EQ(f->text(), "10MHz");
        // The comma is read as a decimal point, giving 1.5 V; the frequency keeps the 10 MHz set
        // by Default.
        Type(v, "1,5");
        Child<QPushButton>(d, "But_Accept")->click();
    });
    w.ShowNetParameters(ser);
    EXPECT_EQ(beeps.count(), 1);
    double v = 0, f = 0;
    ASSERT_TRUE(w.netParameters().get(ser, v, f));
    EXPECT_EQ(v, 1.5);
    EXPECT_EQ(f, 1e7);

    WhenModalShown([](QWidget* d) {
        // This dialog accepts 0 Hz, and accepting it clears the net's record instead of storing
        // it.
        Type(Child<QLineEdit>(d, "Text_Freq"), "0");
        Child<QPushButton>(d, "But_Accept")->click();
    });
    w.ShowNetParameters(ser);
    EXPECT_FALSE(w.netParameters().get(ser, v, f)) << "0 Hz removes the net's parameters";

    WhenModalShown([](QWidget* d) {
        Child<QPushButton>(d, "But_Default")->click();
        // Cancel drops the values set by Default, so the net stays without a record.
        Child<QPushButton>(d, "But_Cancel")->click();
    });
    w.ShowNetParameters(ser);
    EXPECT_FALSE(w.netParameters().get(ser, v, f));
}

TEST_F(EmDialogs, NetInfoAddsChangesAndDeletes) {
    Load();
    EmMainWindow& w = window();
    // SER is given a record before the dialog opens, so it is the grid's only row and is missing
    // from the name list.
    w.netParameters().set(Net("SER"), 3.3, 1e7);
    QSignalSpy beeps(&w, &widgets::MainFrame::beeped);
    WhenModalShown([](QWidget* d) {
        auto* grid = Child<QTableWidget>(d, "GL_List");
        auto* list = Child<QListWidget>(d, "L_List");
        auto* frame = Child<QGroupBox>(d, "F_SetFrm");
        ASSERT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(grid->item(0, 0)->text(), "SER");
        // The grid's value texts carry a leading space, unlike the edit fields checked later.
        EXPECT_EQ(grid->item(0, 1)->text(), " 3.3V");
        EXPECT_EQ(grid->item(0, 2)->text(), " 10MHz");
        EXPECT_TRUE(list->findItems("SER", Qt::MatchExactly).isEmpty());
        EXPECT_FALSE(frame->isVisible());
        EXPECT_FALSE(Child<QPushButton>(d, "F_Delete")->isEnabled());
        // Names sorted without regard to case.
        for (int i = 1; i < list->count(); ++i)
            EXPECT_LE(QString::compare(list->item(i - 1)->text(), list->item(i)->text(),
                                       Qt::CaseInsensitive),
                      0);

        // Add OSC_IN: a frequency of 0 is refused here.
        list->findItems("OSC_IN", Qt::MatchExactly).first()->setSelected(true);
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(Child<QPushButton>(d, "F_Accept")->text(), "Add");
        EXPECT_EQ(Child<QLabel>(d, "F_Nname")->text(), "OSC_IN");
        Type(Child<QLineEdit>(d, "F_Voltage"), "2");
        Type(Child<QLineEdit>(d, "F_Freq"), "0");
        // This is the first refusal counted at the end; the second beep expected there also comes
        // from this dialog session.
        Child<QPushButton>(d, "F_Accept")->click();  // beeps: no frequency
        Type(Child<QLineEdit>(d, "F_Freq"), "8M");
        Child<QPushButton>(d, "F_Accept")->click();
        EXPECT_FALSE(frame->isVisible());
        ASSERT_EQ(grid->rowCount(), 2);
        // The grid is sorted, so OSC_IN lands in row 0 and SER moves to row 1.
        EXPECT_EQ(grid->item(0, 0)->text(), "OSC_IN");

        // Change SER through its row, then delete OSC_IN's row.
        grid->selectRow(1);
        EXPECT_EQ(Child<QPushButton>(d, "F_Accept")->text(), "Change");
        EXPECT_TRUE(Child<QPushButton>(d, "F_Delete")->isEnabled());
        EXPECT_EQ(Child<QLineEdit>(d, "F_Voltage")->text(), "3.3V");
        Type(Child<QLineEdit>(d, "F_Voltage"), "4");
        Child<QPushButton>(d, "F_Accept")->click();
        // Row 0 is OSC_IN. Deleting it returns the name to the pick list, which is checked just
        // below.
        grid->selectRow(0);
        Child<QPushButton>(d, "F_Delete")->click();
        EXPECT_EQ(grid->rowCount(), 1);
        EXPECT_FALSE(list->findItems("OSC_IN", Qt::MatchExactly).isEmpty());
        Child<QPushButton>(d, "F_Return")->click();
    });
    w.RunMenuItem("NetsView");
    EXPECT_GE(beeps.count(), 2) << "0 Hz refused, then Accept without a frequency";
    double v = 0, f = 0;
    EXPECT_FALSE(w.netParameters().get(Net("OSC_IN"), v, f));
    ASSERT_TRUE(w.netParameters().get(Net("SER"), v, f));
    EXPECT_EQ(v, 4);
    EXPECT_EQ(f, 1e7);
}

TEST_F(EmDialogs, NetInfoTellsOfNamesAlreadySet) {
    Load();
    EmMainWindow& w = window();
    // The window is captured so that records can be changed while the dialog is already open;
    // selecting a name that now has a record is refused and reported.
    WhenModalShown([&w](QWidget* d) {
        auto* list = Child<QListWidget>(d, "L_List");
        // Both nets get parameters behind the window's back: selecting them is refused.
        w.netParameters().set(OM_FindName(DB_NetMap(), "OSC_IN"), 1, 1);
        w.netParameters().set(OM_FindName(DB_NetMap(), "SER"), 1, 1);
        list->findItems("OSC_IN", Qt::MatchExactly).first()->setSelected(true);
        list->findItems("SER", Qt::MatchExactly).first()->setSelected(true);
        EXPECT_TRUE(list->selectedItems().isEmpty());
        EXPECT_FALSE(Child<QGroupBox>(d, "F_SetFrm")->isVisible());
        Child<QPushButton>(d, "F_Return")->click();
    });
    w.RunMenuItem("NetsView");
    // The box names OSC_IN, the first net that was refused.
    EXPECT_TRUE(box.saw("Net: OSC_IN already set"));
}

TEST_F(EmDialogs, FieldParametersCheckRasterAndLimits) {
    Load();
    EmMainWindow& w = window();
    QSignalSpy beeps(&w, &widgets::MainFrame::beeped);
    FieldParameters before{};
    w.engine().GetFieldParameters(before);
    WhenModalShown([](QWidget* d) {
        EXPECT_EQ(d->objectName(), "EMAFPARA");
        auto* raster = Child<QComboBox>(d, "Combo_Raster");
        // Six raster presets, filled from the grid table in the dialog's length unit.
        EXPECT_EQ(raster->count(), 6);
        EXPECT_FALSE(Child<QLineEdit>(d, "Text_MaxE")->isVisible()) << "automatic mode";
        // "0" is below one internal unit and beeps, as does "30" below; together with the min =
        // max refusal these make the three beeps checked after the dialog closes.
        raster->setEditText("0");
        emit raster->lineEdit()->editingFinished();
        raster->setEditText("30");  // above an inch in either unit
        emit raster->lineEdit()->editingFinished();
        Child<QComboBox>(d, "Combo_SMode")->setCurrentIndex(1);
        emit Child<QComboBox>(d, "Combo_SMode")->activated(1);
        EXPECT_TRUE(Child<QLineEdit>(d, "Text_MaxE")->isVisible());
        Type(Child<QLineEdit>(d, "Text_MaxE"), "1");
        Type(Child<QLineEdit>(d, "Text_MinE"), "1");
        Child<QPushButton>(d, "Com_Accept")->click();  // min = max: stays open
        EXPECT_TRUE(d->isVisible());
        // Default restores Defaults(): scale mode 0 hides the maximum field again, with maximum 1
        // V/m and minimum 0.
        Child<QPushButton>(d, "Com_Default")->click();
        EXPECT_EQ(Child<QLineEdit>(d, "Text_MinE")->text(), "0V/m");
        EXPECT_EQ(Child<QLineEdit>(d, "Text_MaxE")->text(), "1V/m");
        EXPECT_FALSE(Child<QLineEdit>(d, "Text_MaxE")->isVisible());
        Child<QPushButton>(d, "Com_Accept")->click();
    });
    w.RunMenuItem("M_TemPar");
    EXPECT_EQ(beeps.count(), 3);
    FieldParameters after{};
    w.engine().GetFieldParameters(after);
    // Accept after Default stores the default record in the engine.
    EXPECT_EQ(after.stepUnits, 254000);
    EXPECT_EQ(after.scaleMode, 0);
    EXPECT_EQ(after.maxFieldVPerM, 1.0);
    EXPECT_EQ(after.minFieldVPerM, 0.0);

    WhenModalShown([](QWidget* d) {
        auto* raster = Child<QComboBox>(d, "Combo_Raster");
        // 0.5 is a valid raster, but Cancel drops it, so the engine's step is unchanged.
        raster->setEditText("0.5");
        emit raster->lineEdit()->editingFinished();
        Child<QPushButton>(d, "Com_Cancel")->click();
    });
    w.RunMenuItem("M_TemPar");
    w.engine().GetFieldParameters(after);
    EXPECT_EQ(after.stepUnits, 254000) << "cancel keeps the engine's parameters";
}

}  // namespace
}  // namespace qor::em::testing
