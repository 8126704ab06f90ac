// Temperature labels on a main window over the demo design, with temperatures given by the test:
// place by two clicks, delete with the pop-up's "Yes", keep with "No", rewrite in the other unit.
#include "temperature_labels.h"

#include <QMouseEvent>

#include "fixture.h"
#include "qor/frontend/label_move.h"
#include "qor/frontend/text_utils.h"
#include "qor/widgets/frame_prompts.h"
#include "qor/widgets/label_mover.h"

namespace qor::thermal {
namespace {

using widgets::testing::LoadedFrame;

// Answers the pop-up as told and remembers the question.
struct AnsweringPrompts : widgets::FramePrompts {
    // Returned to every pop-up. A test may change it between clicks, as the deletion test does to
    // answer "No" and then "Yes".
    bool answer = true;
    // Every question, in the order asked, so a test can check the latest one.
    std::vector<std::string> asked;
    bool YesNoPopup(widgets::MainFrame&, const std::string& question, QPoint) override {
        asked.push_back(question);
        return answer;
    }
};

// Builds the labels over the loaded demo frame with two temperature sources from the test. The
// first answers a click with `atClick_` and returns 2 while `onBoard_` holds, 0 otherwise. The
// second gives 20 + x / 1000000 at any point.
class TemperatureLabelsTest : public LoadedFrame {
  protected:
    void SetUp() override {
        Load();
        auto prompts = std::make_unique<AnsweringPrompts>();
        // The raw pointer is taken before the unique_ptr moves into the frame. It stays usable
        // while the frame owns the prompts.
        prompts_ = prompts.get();
        frame().SetPrompts(std::move(prompts));
        view_ = frame().view();
        texts_ = DB_LayoutTextArray();
        // The text count before any label, so tests can see that a refused click adds nothing.
        before_ = OA_GetCount(texts_);
        labels_ = std::make_unique<TemperatureLabels>(
            frame(), TemperatureLabels::Temperatures{[this](int32_t, int32_t, double& t) {
                                                         // With the default `atClick_` of 31.5, a placed
                                                         // label reads "31.50" with the degree sign and "C".
                                                         t = atClick_;
                                                         return onBoard_ ? 2 : 0;
                                                     },
                                                     [this](int32_t x, int32_t, double& t) {
                                                         // The board grows warmer to the right.
                                                         t = 20 + x / 1000000.0;
                                                         // For example, a point at x = 3500000 reads 23.5
                                                         // degrees. The relabel test recomputes this value
                                                         // from the marker's x.
                                                         return true;
                                                     }});
    }
    QPointF Design(QPoint pixel) const { return view_->DesignPoint(QPointF(pixel)); }
    // Places a label by a click at `at` and a second click at `to`; its link.
    int32_t Place(QPoint at, QPoint to, int unit = frontend::kCentigrade) {
        const QPointF p = Design(at);
        EXPECT_TRUE(labels_->Click(p.x(), p.y(), at, unit));
        const int32_t link = frame().labelMover().link();
        QMouseEvent move(QEvent::MouseMove, QPointF(to), view_->mapToGlobal(QPointF(to)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view_, &move);
        QTest::mouseClick(view_, Qt::LeftButton, {}, to);
        return link;
    }
    // Walks the text array from index 1 with an all-ones mask, restarting one past each hit until
    // the search returns 0. Records come in array order, and the result is empty when no item
    // carries `link`.
    std::vector<KItemRecord> Items(int32_t link) const {
        std::vector<KItemRecord> found;
        for (int32_t at = IA_SearchMaskLink(texts_, 1, ~0, link); at != 0;
             at = IA_SearchMaskLink(texts_, at + 1, ~0, link)) {
            KItemRecord r{};
            I_ReadItem(texts_, at, &r);
            found.push_back(r);
        }
        return found;
    }
    // Returns the first text item that is not the marker. After a deletion it finds nothing and
    // returns an empty string.
    std::string ValueText(int32_t link) const {
        for (const KItemRecord& r : Items(link))
            if (r.kind == frontend::kTextItemKind && std::string(r.text) != "\x0C") return r.text;
        return {};
    }

    AnsweringPrompts* prompts_ = nullptr;
    widgets::BoardView* view_ = nullptr;
    std::unique_ptr<TemperatureLabels> labels_;
    int32_t texts_ = 0, before_ = 0;
    double atClick_ = 31.5;
    bool onBoard_ = true;
};

TEST_F(TemperatureLabelsTest, TwoClicksPlaceALabelOfFourItemsWithTheDegreeSign) {
    const int32_t link = Place(QPoint(200, 150), QPoint(260, 110));
    const auto items = Items(link);
    // Four items in this order: the value text, the marker, the leader line and the frame box.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(std::string(items[0].text),
              "31.50\xB0"
              "C");
    EXPECT_EQ(std::string(items[1].text), "\x0C");
    EXPECT_EQ(items[2].kind, frontend::kLineItemKind);
    EXPECT_EQ(items[3].kind, frontend::kBoxItemKind);
    for (const KItemRecord& r : items) EXPECT_EQ(r.mask, K_MASK_THERMAL_LABEL);
}

TEST_F(TemperatureLabelsTest, AClickOffTheBoardStartsNoLabel) {
    // The first source now returns 0, so Click must refuse. The view stays idle and no text is
    // written.
    onBoard_ = false;
    const QPointF p = Design(QPoint(10, 10));
    EXPECT_FALSE(labels_->Click(p.x(), p.y(), QPoint(10, 10), frontend::kCentigrade));
    EXPECT_EQ(view_->operationCode(), frontend::kOperationIdle);
    EXPECT_EQ(OA_GetCount(texts_), before_);
}

TEST_F(TemperatureLabelsTest, AClickOnALabelDeletesItWhenTheAnswerIsYes) {
    // A second label is placed first so the test can show that deletion touches only the clicked
    // one.
    const int32_t kept = Place(QPoint(120, 150), QPoint(150, 100));
    const int32_t link = Place(QPoint(300, 200), QPoint(340, 160));
    ASSERT_EQ(Items(link).size(), 4u);
    // The frame's corner lies on the leader: a click there finds the label.
    const KItemRecord frameItem = Items(link)[3];
    // Click takes both the design point and its pixel, so the frame item's corner is converted for
    // the pop-up position.
    const QPointF corner = view_->PixelOf(frameItem.x, frameItem.y);
    struct Case {
        bool answer;
        size_t left;
    } cases[] = {{false, 4}, {true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        prompts_->answer = c.answer;
        labels_->Click(frameItem.x, frameItem.y, corner.toPoint(), frontend::kCentigrade);
        ASSERT_FALSE(prompts_->asked.empty());
        EXPECT_EQ(prompts_->asked.back(), "Delete temp label text?");
        EXPECT_EQ(Items(link).size(), c.left);
        EXPECT_EQ(view_->operationCode(), frontend::kOperationIdle) << "no new label started";
    }
    EXPECT_EQ(Items(kept).size(), 4u) << "other labels stay";
}

TEST_F(TemperatureLabelsTest, AUnitChangeRewritesEveryValueTextInPlace) {
    const int32_t first = Place(QPoint(200, 150), QPoint(260, 110));
    const int32_t second = Place(QPoint(300, 200), QPoint(250, 230));
    std::map<int32_t, KItemRecord> before;
    for (int32_t link : {first, second}) before[link] = Items(link)[0];
    labels_->Relabel(frontend::kFahrenheit);
    for (int32_t link : {first, second}) {
        SCOPED_TRACE(link);
        const auto items = Items(link);
        ASSERT_EQ(items.size(), 4u);
        // Relabel removes the old value text and appends a new one. The marker therefore moves to
        // index 0 and the new text sits last, at index 3.
        const KItemRecord marker = items[0];  // the rewritten text now follows the others
        ASSERT_EQ(std::string(marker.text), "\x0C");
        // The second source's formula is applied at the marker's x. This checks that Relabel reads
        // the temperature at the label's own point, not at the click.
        const double celsius = 20 + marker.x / 1000000.0;
        EXPECT_EQ(ValueText(link),
                  frontend::TemperatureText(celsius, frontend::kFahrenheit, "\xB0"));
        const KItemRecord value = items[3];
        // The appended text keeps the old text's position, angle and mask.
        EXPECT_EQ(value.x, before[link].x);
        EXPECT_EQ(value.y, before[link].y);
        EXPECT_EQ(value.angle, before[link].angle);
        EXPECT_EQ(value.mask, K_MASK_THERMAL_LABEL);
    }
    // Two labels of four items each: rewriting adds no item overall.
    EXPECT_EQ(OA_GetCount(texts_), before_ + 8);
}

}  // namespace
}  // namespace qor::thermal
