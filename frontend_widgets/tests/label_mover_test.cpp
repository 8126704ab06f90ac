// The label move of the main window as a user drives it: the value text follows the pointer to
// the snap grid (or exactly with Shift), sub-tool 0 (F1) turns it, sub-tool 10 (Escape) cancels
// it, and the next click fixes the label as four items of one link with the temporary mark.
#include "qor/widgets/label_mover.h"

#include <QMouseEvent>

#include "fixture.h"
#include "qor/frontend/label_move.h"

namespace qor::widgets {
namespace {

using testing::LoadedFrame;

// The value text the label shows; the first item's text is compared with it byte for byte.
constexpr char kValue[] =
    "31.25\xB0"
    "C";
// The label tool's index. SetUp selects it by clicking its F_FSI(7) button and then checks that it
// is the current tool.
constexpr int kLabelTool = 7;

class LabelMoverTest : public LoadedFrame {
  protected:
    void SetUp() override {
        Load();
        // The label tool shows the turn and cancel sub-tools (F1, Escape).
        QTest::mouseClick(frame().findChild<QToolButton*>("F_FSI(7)"), Qt::LeftButton);
        ASSERT_EQ(frame().toolPanels().current().currentTool, kLabelTool);
        // texts_ is the kernel array of layout texts, and before_ is its count before any label.
        // Each test counts the items a move adds or removes against it.
        texts_ = DB_LayoutTextArray();
        before_ = OA_GetCount(texts_);
        view_ = frame().view();
        // A snap step of 100000 makes snapped positions multiples of 100000, which the first test
        // checks with a modulo.
        view_->state().snapStep = 100000;
        // The probe is the design point under pixel (200, 150). Every move starts there, and the
        // marker item is expected to land on it.
        probe_ = view_->DesignPoint(QPointF(200, 150));
    }

    // The items of a link, in the order of the layout texts.
    std::vector<KItemRecord> items(int32_t link) const {
        // Collects every layout text that carries the link. IA_SearchMaskLink returns a position,
        // or 0 when none is left, and each search starts one past the last hit so no item is read
        // twice.
        std::vector<KItemRecord> found;
        for (int32_t at = IA_SearchMaskLink(texts_, 1, ~0, link); at != 0;
             at = IA_SearchMaskLink(texts_, at + 1, ~0, link)) {
            KItemRecord r{};
            I_ReadItem(texts_, at, &r);
            found.push_back(r);
        }
        return found;
    }
    void moveTo(QPoint pixel, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // A move with no button held; the modifiers are passed through so that Shift can turn
        // snapping off.
        QMouseEvent e(QEvent::MouseMove, QPointF(pixel), view_->mapToGlobal(QPointF(pixel)),
                      Qt::NoButton, Qt::NoButton, modifiers);
        QApplication::sendEvent(view_, &e);
    }
    void click(QPoint pixel) { QTest::mouseClick(view_, Qt::LeftButton, {}, pixel); }

    int32_t texts_ = 0, before_ = 0;
    BoardView* view_ = nullptr;
    QPointF probe_;
};

TEST_F(LabelMoverTest, TwoClicksGiveFourItemsOfOneLinkWithTheTemporaryMark) {
    // StartLabelMove returns true when a move begins, and it puts the view into the label-move
    // operation.
    ASSERT_TRUE(frame().StartLabelMove(probe_.x(), probe_.y(), kValue));
    EXPECT_EQ(view_->operationCode(), frontend::kOperationLabelMove);
    // The link read at the start is the one all four finished items share, so items(link) finds
    // them after the click.
    const int32_t link = frame().labelMover().link();
    moveTo(QPoint(260, 100));
    click(QPoint(260, 100));
    EXPECT_EQ(view_->operationCode(), frontend::kOperationIdle);
    EXPECT_FALSE(frame().labelMover().active());

    const auto label = items(link);
    ASSERT_EQ(label.size(), 4u);
    // Exactly four new texts: the moving text became the first item, and the marker, line and box
    // were added on the click.
    EXPECT_EQ(OA_GetCount(texts_), before_ + 4);
    for (const KItemRecord& r : label) EXPECT_EQ(r.mask, K_MASK_THERMAL_LABEL);
    EXPECT_EQ(std::string(label[0].text), kValue);
    EXPECT_EQ(std::string(label[1].text), frontend::kLabelMarkerText);
    EXPECT_EQ(label[2].kind, frontend::kLineItemKind);
    EXPECT_EQ(label[3].kind, frontend::kBoxItemKind);
    // The text sits on the snap grid nearest to the pointer; the marker on the probe point.
    const auto [sx, sy] = view_->state().Snapped(view_->DesignPoint(QPointF(260, 100)).x(),
                                                 view_->DesignPoint(QPointF(260, 100)).y());
    EXPECT_EQ(label[0].x, std::lround(sx));
    EXPECT_EQ(label[0].y, std::lround(sy));
    EXPECT_EQ(label[0].x % 100000, 0);
    EXPECT_EQ(label[1].x, std::lround(probe_.x()));
    EXPECT_EQ(label[1].y, std::lround(probe_.y()));
    // Once the label is fixed, the label tool is still the selected tool.
    EXPECT_TRUE(frame().toolPanels().current().currentTool == kLabelTool);
    EXPECT_TRUE(frame().findChild<QWidget*>("F_FSIPan")->isEnabled()) << "the panel is back";
}

TEST_F(LabelMoverTest, ShiftMovesTheTextWithoutSnapping) {
    ASSERT_TRUE(frame().StartLabelMove(probe_.x(), probe_.y(), kValue));
    const int32_t link = frame().labelMover().link();
    const QPoint at(263, 97);
    moveTo(at, Qt::ShiftModifier);
    // Clicked() fixes the label at the last pointer position without a mouse event, so the
    // unsnapped Shift position is what lands in the item.
    ASSERT_TRUE(frame().labelMover().Clicked());
    const auto label = items(link);
    ASSERT_EQ(label.size(), 4u);
    EXPECT_EQ(label[0].x, std::lround(view_->DesignPoint(QPointF(at)).x()));
    EXPECT_EQ(label[0].y, std::lround(view_->DesignPoint(QPointF(at)).y()));
}

TEST_F(LabelMoverTest, TheTurnAndCancelSubToolsActOnTheMovingLabel) {
    // Each case lists the keys pressed during the move, the item count expected under the link
    // after the click, and the first item's angle. Each F1 adds 45000, so three presses give
    // 135000.
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys;
        size_t items;
        int32_t angle;
    } cases[] = {
        {"turned once", {Qt::Key_F1}, 4, 45000},
        {"turned three times", {Qt::Key_F1, Qt::Key_F1, Qt::Key_F1}, 4, 135000},
        {"cancelled", {Qt::Key_Escape}, 0, 0},
        {"turned, then cancelled", {Qt::Key_F1, Qt::Key_Escape}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts its own move from the probe on the same fixture, so each case must
        // leave the texts as it found them.
        ASSERT_TRUE(frame().StartLabelMove(probe_.x(), probe_.y(), kValue));
        const int32_t link = frame().labelMover().link();
        moveTo(QPoint(250, 120));
        for (Qt::Key key : c.keys) QTest::keyClick(&frame(), key);
        // A click after a cancel is an ordinary click of the label tool again.
        click(QPoint(250, 120));
        EXPECT_EQ(view_->operationCode(), frontend::kOperationIdle);
        const auto label = items(link);
        // A cancel leaves zero items: the click that follows is taken by the label tool, not by
        // the move, and creates nothing under this link.
        ASSERT_EQ(label.size(), c.items);
        if (c.items != 0) {
            EXPECT_EQ(label[0].angle, c.angle);
        }
        // Deletes every thermal label, so the next case starts from the original count of texts.
        frontend::KernelLayoutItems().DeleteByMask(frontend::ItemCollection::LayoutTexts, 0,
                                                   K_MASK_THERMAL_LABEL);
        EXPECT_EQ(OA_GetCount(texts_), before_);
    }
}

TEST_F(LabelMoverTest, TheOverlayLeavesThePictureAsItWasWhenCancelled) {
    // Invalidate followed by Repaint gives a freshly drawn picture to compare against.
    view_->Invalidate();
    view_->Repaint();
    const QImage before = view_->picture();
    ASSERT_TRUE(frame().StartLabelMove(probe_.x(), probe_.y(), kValue));
    moveTo(QPoint(240, 110));
    // The moving label is drawn into the picture while the pointer moves. After the turn and the
    // cancel it must be erased exactly, including the turned outline.
    EXPECT_NE(view_->picture(), before) << "the moving label is shown";
    moveTo(QPoint(300, 90));
    QTest::keyClick(&frame(), Qt::Key_F1);
    QTest::keyClick(&frame(), Qt::Key_Escape);
    EXPECT_EQ(view_->picture(), before);
    // The pointer's small cross, shorter during the move, is taken away whole after it too.
    moveTo(QPoint(320, 80));
    view_->HideCrosshair();
    EXPECT_EQ(view_->picture(), before);
}

TEST_F(LabelMoverTest, ARepaintDuringTheMoveKeepsItGoing) {
    ASSERT_TRUE(frame().StartLabelMove(probe_.x(), probe_.y(), kValue));
    const int32_t link = frame().labelMover().link();
    moveTo(QPoint(240, 110));
    // A repaint command addressed to this analyzer arrives in the middle of the move. The
    // operation code checked afterwards shows that the move survived it.
    frame().AP_ExeCmd("QORTHERM,RD");
    moveTo(QPoint(280, 110));
    EXPECT_EQ(view_->operationCode(), frontend::kOperationLabelMove);
    click(QPoint(280, 110));
    EXPECT_EQ(items(link).size(), 4u);
}

TEST_F(LabelMoverTest, AMoveWhoseTextWasDeletedEndsAndTouchesNothingElse) {
    KItemRecord title{};
    // Reads the design's first text, at position 1, so the test can later check that it is
    // untouched.
    ASSERT_EQ(I_ReadItem(texts_, 1, &title), 1);
    const std::string titleText = title.text;
    const int32_t titleX = title.x;
    ASSERT_TRUE(frame().StartLabelMove(probe_.x(), probe_.y(), kValue));
    moveTo(QPoint(240, 110));
    // Removes the label texts, including the one being moved. The next pointer move finds the text
    // gone and ends the operation.
    frame().DeleteLabelTexts();
    moveTo(QPoint(280, 110));
    EXPECT_EQ(view_->operationCode(), frontend::kOperationIdle);
    EXPECT_FALSE(frame().labelMover().active());
    // The count is back to the starting one: nothing was created, and no design text was removed
    // in place of the lost label text.
    ASSERT_EQ(OA_GetCount(texts_), before_);
    ASSERT_EQ(I_ReadItem(texts_, 1, &title), 1);
    EXPECT_EQ(std::string(title.text), titleText);
    EXPECT_EQ(title.x, titleX);
}

TEST_F(LabelMoverTest, TheMovingTextIsFoundByItsLinkWhenTextsBeforeItGo) {
    ASSERT_TRUE(frame().StartLabelMove(probe_.x(), probe_.y(), kValue));
    const int32_t link = frame().labelMover().link();
    // Deleting position 1 shifts every later position, so the mover must look its text up by link
    // rather than by a stored position.
    ASSERT_EQ(OA_Delete(texts_, 1), 1);  // the design's title, before the label's text
    moveTo(QPoint(280, 110));
    click(QPoint(280, 110));
    const auto label = items(link);
    ASSERT_EQ(label.size(), 4u);
    EXPECT_EQ(std::string(label[0].text), kValue);
    // Worked count: one text fewer than at the start, plus the four label items, gives before_ +
    // 3.
    EXPECT_EQ(OA_GetCount(texts_), before_ + 3);
}

TEST_F(LabelMoverTest, NoSecondMoveStartsWhileOneRuns) {
    ASSERT_TRUE(frame().StartLabelMove(probe_.x(), probe_.y(), kValue));
    // The second start is refused while the first move runs. Only the first move's text exists,
    // one more than before.
    EXPECT_FALSE(frame().StartLabelMove(probe_.x(), probe_.y(), kValue));
    EXPECT_EQ(OA_GetCount(texts_), before_ + 1);
    QTest::keyClick(&frame(), Qt::Key_Escape);
    // Escape cancels the move and removes that moving text again.
    EXPECT_EQ(OA_GetCount(texts_), before_);
}

}  // namespace
}  // namespace qor::widgets
