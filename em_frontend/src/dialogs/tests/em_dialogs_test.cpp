// The board parameter, trace parameter and PWL source dialogs, offscreen, through their object
// names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "board_parameters_dialog.h"
#include "pwl_dialog.h"
#include "qor/design/builder.h"
#include "qor/design/design_file.h"
#include "qor/frontend/net_parameters.h"
#include "qor/kernel/kernel.h"
#include "trace_info_dialog.h"

namespace qor::em {
namespace {

// One millimetre in design units; the trace test reads the 5 * kMm runs as 5.000mm.
constexpr int32_t kMm = 100000;

// One QApplication for the whole test process, made on the first call. argc and argv are static
// because QApplication keeps references to them, so they must outlive it.
QApplication& App() {
    static int argc = 1;
    static char name[] = "em_dialogs_tests";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv);  // left to the end of the process
    return *app;
}

// Finds a descendant by object name. A missing one is recorded as a non-fatal failure carrying the
// name, and null is still returned to the caller.
template <typename T>
T* Child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Text of a cell, or an empty string when the cell has no item, so an unfilled cell compares equal
// to "".
std::string Cell(QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().toStdString() : std::string();
}

// Types as a user would. Focus and select-all make the keys replace the old text, and the closing
// Return ends the entry, which is when the dialogs under test take the value.
void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Collects message requests instead of showing them, so a test can check what would have been
// shown, such as the PWL time error.
class RecordingBox : public frontend::MessageBox {
  public:
    void show(const frontend::MessageRequest& r) override { shown.push_back(r); }
    std::vector<frontend::MessageRequest> shown;
};

// A small board: U1 -> bend -> U2 on the top layer, U3 without trace.
class EmDialogsTest : public ::testing::Test {
  protected:
    // Each test gets its own folder, named by process id and test name, so parallel runs and
    // leftovers do not collide. Traces on layers 2 and 5 make those the used trace layers, and the
    // board test's sandwich relies on that.
    void SetUp() override {
        App();
        dir_ = std::filesystem::temp_directory_path() /
               ("qor_em_dialogs_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        design::DesignBuilder b("Dialog board");
        for (int l = 0; l < 32; ++l) b.setLayerName(l, "L" + std::to_string(l));
        const int32_t pin = b.addSymbol("PIN", {{1, "1", 0, 0, 0}}, {-50000, -50000, 50000, 50000});
        const int32_t net = b.addNet("N");
        const int32_t u1 = b.connect(net, b.addComponent("U1", pin, 0, {0, 0}), 1);
        const int32_t u2 = b.connect(net, b.addComponent("U2", pin, 0, {10 * kMm, 0}), 1);
        b.trace(net, 2, 25000).fromNode(u1).bendTo({5 * kMm, 0}).toNode(u2);
        b.trace(net, 5, 25000).from({0, kMm}).bendTo({5 * kMm, kMm});
        b.setOutline({{-kMm, -kMm}, {20 * kMm, -kMm}, {20 * kMm, 20 * kMm}});
        const std::string path = (dir_ / "board.qdb").string();
        std::string error;
        // An ASSERT inside SetUp ends this test before its body runs when the design can't be
        // written or opened.
        ASSERT_TRUE(design::DesignFile::create(path, b.take(), error)) << error;
        ASSERT_EQ(DB_OpenDesign(path.c_str()), 1) << DB_LastError();
    }
    // The design is closed before its folder is removed; the error_code overload keeps a failed
    // removal from throwing.
    void TearDown() override {
        DB_CloseDesign();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (int l = 0; l < 32; ++l) n.push_back("L" + std::to_string(l));
        return n;
    }

    std::filesystem::path dir_;
    RecordingBox box_;
    // Members are built in declaration order, so box_ exists before messages_ takes it, and
    // messages_ exists before files_ takes it.
    frontend::Messages messages_{frontend::Analyzer::Em, box_};
    frontend::FileAccess files_{messages_};
};

TEST_F(EmDialogsTest, BoardParametersClampTypedValuesAndEditTheSandwich) {
    // The sandwich is built from the used trace layers 2 and 5, giving three rows: copper,
    // dielectric, copper.
    BoardParametersDialog dialog({}, si::BuildSandwich(si::UsedTraceLayers(), {}), names());
    QTableWidget* grid = Child<QTableWidget>(&dialog, "F_SLayer");
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(Cell(grid, 0, 0), "L2");
    EXPECT_EQ(Cell(grid, 1, 0), "Dialectric");
    EXPECT_EQ(Cell(grid, 2, 0), "L5");

    QLineEdit* board = Child<QLineEdit>(&dialog, "F_Board_Thickness");
    // Out-of-range values are clamped rather than refused: 0.5 becomes the 0.01 m the check
    // expects, and permittivity 0 becomes 1.
    Type(board, "0.5");
    EXPECT_EQ(board->text().toStdString(), frontend::FormatEngValue(0.01, "m"));
    QLineEdit* permittivity = Child<QLineEdit>(&dialog, "F_Permeability");
    Type(permittivity, "0");
    EXPECT_EQ(permittivity->text().toStdString(), frontend::FormatEngValue(1, ""));
    // The dielectric row follows the board: 0.01 m less 0.4e-3 m. The edit below runs it the other
    // way, where 1 mm of dielectric gives a 1.4 mm board.
    EXPECT_EQ(Cell(grid, 1, 1), frontend::FormatEngValue(0.01 - 0.4e-3, "m"));

    // The ground column toggles a copper row's mark.
    emit grid->cellClicked(0, 2);
    EXPECT_EQ(Cell(grid, 0, 2), "Yes");
    // The thickness column opens the row editor; 0.02 m is ignored, 1 mm is taken.
    emit grid->cellClicked(1, 1);
    QGroupBox* frame = Child<QGroupBox>(&dialog, "F_ParamF");
    EXPECT_FALSE(frame->isHidden());
    EXPECT_EQ(frame->title().toStdString(), "Dialectric[L2<-->L5]");
    Type(Child<QLineEdit>(&dialog, "F_Param"), "0,02");
    EXPECT_DOUBLE_EQ(dialog.editor().sandwich()[1].thicknessM, 0.01 - 0.4e-3);
    emit grid->cellClicked(1, 1);
    Type(Child<QLineEdit>(&dialog, "F_Param"), "1m");
    EXPECT_DOUBLE_EQ(dialog.editor().sandwich()[1].thicknessM, 1e-3);
    EXPECT_DOUBLE_EQ(dialog.editor().values().boardThicknessM, 1e-3 + 0.4e-3);
    EXPECT_TRUE(frame->isHidden());

    // "Make Sandwich" without a selection changes nothing; with layers 3 and 4 selected it does.
    Child<QPushButton>(&dialog, "F_Add")->click();
    EXPECT_EQ(grid->rowCount(), 3);
    QListWidget* list = Child<QListWidget>(&dialog, "F_Layer");
    // Items 1 and 2 are L3 and L4, as the outer rows of the rebuilt sandwich confirm.
    ASSERT_EQ(list->count(), 28);
    list->item(1)->setSelected(true);
    list->item(2)->setSelected(true);
    Child<QPushButton>(&dialog, "F_Add")->click();
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(Cell(grid, 0, 0), "L3");
    EXPECT_EQ(Cell(grid, 2, 0), "L4");
    Child<QPushButton>(&dialog, "F_AllUsed")->click();
    EXPECT_EQ(Cell(grid, 2, 0), "L5");
}

TEST_F(EmDialogsTest, TraceInfoWalksFromTheChosenNodeAndCopiesTheTable) {
    si::TraceViewOptions options{{0, 0.4e-3, 7.5}, frontend::kUnitMillimetre};
    TraceInfoDialog dialog(si::FindNet("N"), "N", options, "Dialog board");
    // askTab answers No and counts the questions, so no message box opens offscreen and the copy
    // uses the non-tab text.
    int asked = 0;
    dialog.askTab = [&asked] {
        ++asked;
        return false;
    };
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Net: N - Trace Parameters");
    QTableWidget* grid = Child<QTableWidget>(&dialog, "GL_List");
    EXPECT_EQ(grid->rowCount(), 6);  // 2 + 1 segments, 2 trace lengths, the total
    QComboBox* nodes = Child<QComboBox>(&dialog, "F_Nodes");
    ASSERT_EQ(nodes->count(), 2);
    nodes->setCurrentIndex(0);
    // activated is the signal a user's choice emits, so the test emits it itself after setting the
    // index; index 0 is U1/1, as the caption shows.
    emit nodes->activated(0);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Net: N - Connectivity (Propagating node:U1/1)");
    EXPECT_EQ(Cell(grid, 1, 3), "5.000mm");
    Child<QCheckBox>(&dialog, "F_Acc")->setChecked(true);
    // Turning on accumulated values changes the same cell from 5.000mm to 10.000mm without
    // choosing the node again.
    EXPECT_EQ(Cell(grid, 1, 3), "10.000mm");

    Child<QPushButton>(&dialog, "F_CopyGrid")->click();
    EXPECT_EQ(asked, 1);
    // The clipboard holds the view's own text with tab false, which is the answer askTab gave.
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              dialog.view().Clipboard("Dialog board", false));
}

TEST_F(EmDialogsTest, PwlStepsFromCountFileAndCellsWithTheTimeCheck) {
    PwlDialog dialog("U1/1", 3, 7, {}, files_, messages_);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "PWL Source Setup Node: U1/1");
    QTableWidget* grid = Child<QTableWidget>(&dialog, "F_Steps");
    QLineEdit* count = Child<QLineEdit>(&dialog, "F_Param_1");
    // The count field shows its number after a leading blank. 2001 is refused and leaves the count
    // at 0, while 3 makes three steps.
    EXPECT_EQ(count->text().toStdString(), " 0");
    Type(count, "2001");
    EXPECT_EQ(dialog.editor().count(), 0);
    Type(count, "3");
    EXPECT_EQ(grid->rowCount(), 3);

    const std::string file = (dir_ / "steps.pwl").string();
    // Four time,value steps. Loading replaces the three typed ones, renumbers the grid's first
    // column and updates the count field.
    std::ofstream(file) << "0,0\n1n,3.3\n20n,3.3\n21n,0\n";
    dialog.chooseFile = [&file] { return file; };
    Child<QPushButton>(&dialog, "F_FileLoad")->click();
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(Cell(grid, 3, 0), "4");
    EXPECT_EQ(count->text().toStdString(), " 4");

    // Rows 2 to 4 selected: the display window runs from 1 ns to 21 ns.
    grid->setRangeSelected(QTableWidgetSelectionRange(1, 0, 3, 2), true);
    EXPECT_EQ(Child<QLabel>(&dialog, "F_StartTime")->text().toStdString(),
              frontend::FormatEngValue(1e-9, "s"));
    grid->clearSelection();

    // A time typed into step 3 below step 2's: Accept names step 3 and the dialog stays.
    emit grid->cellClicked(2, 1);
    EXPECT_EQ(Child<QGroupBox>(&dialog, "F_ParamF")->title().toStdString(), "Step:  3");
    // A comma is taken as the decimal mark. The stored time is 0.5 ns, below the 1 ns of step 2,
    // so Accept fails the time check.
    Type(Child<QLineEdit>(&dialog, "F_Param_0"), "0,5n");
    EXPECT_DOUBLE_EQ(dialog.editor().steps()[2].Time, 0.5e-9);
    Child<QPushButton>(&dialog, "Com_Accept")->click();
    ASSERT_EQ(box_.shown.size(), 1u);
    EXPECT_EQ(box_.shown[0].text, "Incorrect Time value - Step:  3");
    // The refused Accept leaves no result, the same as a cancel.
    EXPECT_TRUE(dialog.result().empty());

    emit grid->cellClicked(2, 1);
    // 5 ns lies between the 1 ns of step 2 and the 21 ns of step 4, so Accept goes through with
    // all four steps.
    Type(Child<QLineEdit>(&dialog, "F_Param_0"), "5n");
    Child<QPushButton>(&dialog, "Com_Accept")->click();
    EXPECT_EQ(dialog.result().size(), 4u);
    // Each returned step carries the node given to the constructor, 7 here.
    EXPECT_EQ(dialog.result()[3].Node, 7);
}

TEST_F(EmDialogsTest, PwlCancelGivesNoSteps) {
    si::PwlStep step;
    step.Time = 1e-9;
    PwlDialog dialog("U1/1", 3, 7, {step}, files_, messages_);
    Child<QPushButton>(&dialog, "Com_Cancel")->click();
    EXPECT_TRUE(dialog.result().empty());
}

}  // namespace
}  // namespace qor::em
