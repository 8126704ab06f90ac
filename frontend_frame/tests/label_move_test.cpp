// The label move on the demo design: the value text follows, turns and is fixed as four items of
// one link with the temporary mark, or cancelled without a trace; the overlay drawn in
// exclusive-or is always taken away by drawing it once more.
#include "qor/frontend/label_move.h"

#include <string>
#include <vector>

#include "fixture.h"

namespace qor::frontend {
namespace {

// The literal is split so that the hex escape cannot take the following C as one of its digits.
constexpr char kValue[] =
    "25.00\xB0"
    "C";

// Each search restarts one past the last hit, so overlapping occurrences are counted too.
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(LabelLayoutTest, TheLeaderRunsToTheNearestFrameCornerAndTheMarkerPointsAtTheText) {
    struct Case {
        const char* name;
        ItemFrame text;
        int32_t probeX, probeY;
        int32_t leaderX, leaderY, markerAngle;
    } cases[] = {
        // A text 100 high: the frame stands 20 off it.
        {"up and right", {1000, 1000, 1600, 1100}, 0, 0, 980, 980, 0},
        {"down and right", {1000, -1100, 1600, -1000}, 0, 0, 980, -980, 0},
        {"up and left", {-1600, 1000, -1000, 1100}, 0, 0, -980, 980, kHalfTurnAngle},
        {"down and left", {-1600, -1100, -1000, -1000}, 0, 0, -980, -980, kHalfTurnAngle},
        {"centred over the point", {-300, 500, 300, 600}, 0, 0, -320, 480, 0},
    };
    // ItemFrame reads left, bottom, right, top with y growing upward. The leader ends at the frame
    // corner nearest the probe point, 20 outside the text: for the text from (1000, 1000) to
    // (1600, 1100) that corner is (980, 980). The centred text, whose frame spans x from -320 to
    // 320, takes the left corner (-320, 480) and no turn.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LabelLayout l = LayOutLabel(c.text, 100, c.probeX, c.probeY);
        EXPECT_EQ(l.box.left, c.text.left - 20);
        EXPECT_EQ(l.box.top, c.text.top + 20);
        EXPECT_EQ(l.leaderX, c.leaderX);
        EXPECT_EQ(l.leaderY, c.leaderY);
        EXPECT_EQ(l.markerAngle, c.markerAngle);
    }
}

class LabelMoveTest : public testing::DemoDesignTest {
  protected:
    void SetUp() override {
        DemoDesignTest::SetUp();
        // The recording surface logs every drawing call, which the tests count to prove that each
        // exclusive-or overlay was drawn an even number of times.
        surface_ = G_CreateRecordingSurface();
        const KViewRecord view{10000, 800, 600, 5000000, 4000000, 0};
        ASSERT_EQ(G_OpenDC(surface_, &view), 1);
        texts_ = DB_LayoutTextArray();
        // The layout text count before any label, the baseline every test compares with.
        before_ = OA_GetCount(texts_);
    }
    void TearDown() override {
        G_CloseDC();
        G_DeleteSurface(surface_);
        DemoDesignTest::TearDown();
    }
    std::string recorded() const { return G_SurfaceRecording(surface_); }
    // Collects, in array order, every layout text carrying the link, searching with ~0 as the
    // mask; the search returns 0 when nothing is left.
    std::vector<KItemRecord> labelItems(int32_t link) const {
        std::vector<KItemRecord> found;
        for (int32_t at = IA_SearchMaskLink(texts_, 1, ~0, link); at != 0;
             at = IA_SearchMaskLink(texts_, at + 1, ~0, link)) {
            KItemRecord r{};
            EXPECT_EQ(I_ReadItem(texts_, at, &r), 1);
            found.push_back(r);
        }
        return found;
    }

    KernelLayoutItems items_;
    int32_t surface_ = 0;
    int32_t texts_ = 0;
    int32_t before_ = 0;
};

TEST_F(LabelMoveTest, AFixedLabelIsFourItemsOfOneLinkWithTheTemporaryMark) {
    LabelMove move(items_);
    // Begin returns 0 when the value text has been made.
    ASSERT_EQ(move.Begin(K_MASK_THERMAL_LABEL, 5000000, 4000000, kValue), 0);
    ASSERT_TRUE(move.active());
    const int32_t link = move.link();
    move.ShowOverlay(false);
    move.MoveTo(5600000, 4400000, false);
    move.Turn(false);
    EXPECT_EQ(OA_GetCount(texts_), before_ + 1) << "only the value text while it moves";
    ASSERT_EQ(move.Finish(false), 0);
    EXPECT_FALSE(move.active());

    const auto items = labelItems(link);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(OA_GetCount(texts_), before_ + 4);
    for (const KItemRecord& r : items) {
        EXPECT_EQ(r.mask, K_MASK_THERMAL_LABEL) << "temporary, and not left marked as drawn";
        EXPECT_EQ(r.link, link);
    }
    EXPECT_EQ(items[0].kind, kTextItemKind);
    EXPECT_EQ(std::string(items[0].text), kValue);
    EXPECT_EQ(items[0].x, 5600000);
    EXPECT_EQ(items[0].y, 4400000);
    // One turn leaves the value text at kLabelTurnAngle.
    EXPECT_EQ(items[0].angle, kLabelTurnAngle);
    EXPECT_EQ(items[0].textSize, DB_TextSize());
    EXPECT_EQ(items[1].kind, kTextItemKind);
    EXPECT_EQ(std::string(items[1].text), kLabelMarkerText);
    EXPECT_EQ(items[1].x, 5000000);
    EXPECT_EQ(items[1].y, 4000000);
    EXPECT_EQ(items[1].angle, 0) << "the text lies right of the probe point";
    EXPECT_EQ(items[2].kind, kLineItemKind);
    EXPECT_EQ(items[2].x, 5000000);
    EXPECT_EQ(items[2].attributes, kLabelLeaderStyle);
    EXPECT_EQ(items[3].kind, kBoxItemKind);
    // The leader ends at the frame's lower-left corner, the one nearest to the probe point.
    EXPECT_EQ(items[2].x + items[2].dx, items[3].x);
    EXPECT_EQ(items[2].y + items[2].dy, items[3].y);
    KRect text{};
    // The value text's own frame, found again through its link, must lie inside the box item.
    ASSERT_EQ(I_FrameItem(texts_, IA_SearchMaskLink(texts_, 1, ~0, link), &text), 1);
    EXPECT_LT(items[3].x, text.left);
    EXPECT_GT(items[3].x + items[3].dx, text.right);
    EXPECT_GT(items[3].y + items[3].dy, text.top);

    // Every overlay drawn was taken away: leaders and frames come in pairs.
    const std::string log = recorded();
    EXPECT_EQ(count(log, "G_Line ") % 2, 0u) << log;
    EXPECT_EQ(count(log, "G_Rectangle ") % 2, 0u) << log;
    EXPECT_GE(count(log, "G_Line "), 6u) << "shown, moved, turned and taken away at the end";
}

TEST_F(LabelMoveTest, ALabelLeftOfItsProbePointTurnsItsMarker) {
    LabelMove move(items_);
    ASSERT_EQ(move.Begin(K_MASK_EM_LABEL, 5000000, 4000000, "12.5 V/m"), 0);
    const int32_t link = move.link();
    // A point left of the probe point makes Finish turn the marker by a half turn.
    move.MoveTo(3000000, 4000000, false);
    ASSERT_EQ(move.Finish(false), 0);
    const auto items = labelItems(link);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].angle, kHalfTurnAngle);
    EXPECT_EQ(items[0].mask, K_MASK_EM_LABEL);
}

TEST_F(LabelMoveTest, ACancelledMoveLeavesNothing) {
    LabelMove move(items_);
    ASSERT_EQ(move.Begin(K_MASK_THERMAL_LABEL, 5000000, 4000000, kValue), 0);
    move.ShowOverlay(false);
    move.MoveTo(5300000, 4100000, false);
    // Cancelling must delete the moving text and erase the overlay, so the count returns to the
    // baseline.
    move.Cancel(false);
    EXPECT_FALSE(move.active());
    EXPECT_EQ(OA_GetCount(texts_), before_);
    const std::string log = recorded();
    EXPECT_EQ(count(log, "G_Line ") % 2, 0u) << log;
    EXPECT_EQ(count(log, "G_Text ") % 2, 0u) << "the value text drawn as often as taken away";
}

// The kernel's routines, refusing the n-th item made.
class RefusingItems : public LayoutItems {
  public:
    // refuse counts from 1: the refuse-th CreateItem fails with 1, and every other call goes to a
    // real KernelLayoutItems.
    explicit RefusingItems(int refuse) : refuse_(refuse) {}
    int CreateItem(ItemCollection collection, int32_t owner, const LayoutItem& item,
                   int32_t& position) override {
        // The refused attempt is counted as well, so later creations keep their numbers.
        if (++made_ == refuse_) return 1;
        return kernel_.CreateItem(collection, owner, item, position);
    }
    void DeleteByMask(ItemCollection collection, int32_t owner, int32_t mask) override {
        kernel_.DeleteByMask(collection, owner, mask);
    }
    int FindAt(ItemCollection collection, int32_t owner, int32_t x, int32_t y,
               int32_t apertureUnits, int32_t mask, int32_t& position) override {
        return kernel_.FindAt(collection, owner, x, y, apertureUnits, mask, position);
    }
    int ReadLabel(ItemCollection collection, int32_t owner, int32_t position,
                  LayoutItem& item) override {
        return kernel_.ReadLabel(collection, owner, position, item);
    }
    int ChangeItem(ItemCollection collection, int32_t owner, int32_t position,
                   const LayoutItem& item) override {
        return kernel_.ChangeItem(collection, owner, position, item);
    }
    void DrawText(int32_t position, bool monochrome) override {
        kernel_.DrawText(position, monochrome);
    }
    void EraseText(int32_t position, bool monochrome, bool deleteText) override {
        kernel_.EraseText(position, monochrome, deleteText);
    }
    void EraseTextsByLink(int32_t mask, int32_t link, bool monochrome, bool deleteTexts) override {
        kernel_.EraseTextsByLink(mask, link, monochrome, deleteTexts);
    }
    bool FrameOfTexts(int32_t mask, ItemFrame& frame) override {
        return kernel_.FrameOfTexts(mask, frame);
    }

  private:
    KernelLayoutItems kernel_;
    int refuse_;
    int made_ = 0;
};

TEST_F(LabelMoveTest, ALabelTheKernelRefusesIsNotLeftHalfMade) {
    // Refusing the first item fails Begin itself. Refusing any of the later three lets Begin
    // succeed, because only the value text is made while moving, but makes Finish fail. Either way
    // no item may be left behind.
    for (int refuse = 1; refuse <= 4; ++refuse) {
        SCOPED_TRACE(refuse);
        RefusingItems items(refuse);
        LabelMove move(items);
        const int begun = move.Begin(K_MASK_THERMAL_LABEL, 5000000, 4000000, kValue);
        EXPECT_EQ(begun, refuse == 1 ? 1 : 0);
        if (begun == 0) {
            EXPECT_EQ(move.Finish(false), 1);
        }
        EXPECT_FALSE(move.active());
        EXPECT_EQ(OA_GetCount(texts_), before_);
    }
}

}  // namespace
}  // namespace qor::frontend
