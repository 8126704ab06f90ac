// Temperature labels in the thermal window over the real engine: tool 7 on the isotherms places a
// label by two clicks, a click on it deletes it after "Yes", a run and the unload leave none, and
// the unit switch rewrites the value texts in place from the board's cell temperatures, whatever
// is displayed.
#include <QMouseEvent>
#include <QToolButton>

#include "fixture.h"
#include "qor/frontend/label_move.h"
#include "qor/frontend/text_utils.h"
#include "qor/widgets/frame_prompts.h"
#include "qor/widgets/label_mover.h"

namespace qor::thermal::testing {
namespace {

// Answers yes to every pop-up and counts the questions.
struct YesPrompts : widgets::FramePrompts {
    int asked = 0;
    bool YesNoPopup(widgets::MainFrame&, const std::string&, QPoint) override {
        ++asked;
        return true;
    }
};

// Works on the thermal window over the real engine. It opens and loads the design, installs the
// yes-prompts and counts the layout texts before any label is placed.
class TemperatureLabelsTest : public ThermalTest {
  protected:
    void SetUp() override {
        OpenAndLoad();
        auto prompts = std::make_unique<YesPrompts>();
        prompts_ = prompts.get();
        window().SetPrompts(std::move(prompts));
        texts_ = DB_LayoutTextArray();
        before_ = OA_GetCount(texts_);
    }
    void Run() { ASSERT_TRUE(window().RunAnalysis(false)); }
    void LabelTool() {
        // Presses the tool button by its object name. The assert then confirms that the current
        // tool panel switched to the label tool.
        QTest::mouseClick(Child<QToolButton>(&window(), "F_FSI(7)"), Qt::LeftButton);
        ASSERT_EQ(window().toolPanels().current().currentTool, kToolLabels);
    }
    // A board point beside a component, and one a little away from it for the text.
    QPointF Probe() { return ComponentPoint("U1") + QPointF(0, -800000); }
    // The first click must put the view into a label move. The link is read then, before the move
    // and second click place the text.
    int32_t Place(QPointF probe, QPointF text) {
        ClickAt(probe);
        EXPECT_EQ(window().view()->operationCode(), frontend::kOperationLabelMove);
        const int32_t link = window().labelMover().link();
        MoveTo(text);
        ClickAt(text);
        return link;
    }
    // Same walk as the library test: every item carrying `link`, in array order, and empty once
    // the label is deleted.
    std::vector<KItemRecord> Items(int32_t link) {
        std::vector<KItemRecord> found;
        for (int32_t at = IA_SearchMaskLink(texts_, 1, ~0, link); at != 0;
             at = IA_SearchMaskLink(texts_, at + 1, ~0, link)) {
            KItemRecord r{};
            I_ReadItem(texts_, at, &r);
            found.push_back(r);
        }
        return found;
    }
    // Returns the whole record, so the test can compare position and mask. If no value text is
    // found, the record is zero-initialised with link 0, which the assert at the unit-switch test
    // relies on.
    KItemRecord ValueText(int32_t link) {
        for (const KItemRecord& r : Items(link))
            if (r.kind == 6 && std::string(r.text) != frontend::kLabelMarkerText) return r;
        return {};
    }
    double CellTemperature(QPointF p) {
        double cell = 0, caseC = 0, junction = 0;
        int32_t component = 0;
        // Only the cell temperature is used. The component, case and junction outputs are ignored.
        calls().A_GetTemp(int32_t(p.x()), int32_t(p.y()), &cell, &component, &caseC, &junction);
        return cell;
    }

    YesPrompts* prompts_ = nullptr;
    int32_t texts_ = 0, before_ = 0;
};

TEST_F(TemperatureLabelsTest, TheLabelToolWorksOnTheIsothermsOnly) {
    LabelTool();
    // Before any run there is nothing to label, so the click leaves the view idle.
    ClickAt(Probe());
    EXPECT_EQ(window().view()->operationCode(), frontend::kOperationIdle) << "nothing to show yet";
    Run();
    LabelTool();
    // After a run, the coloured board display still refuses the tool. The idle view and unchanged
    // count show that no label was started.
    window().ChooseDisplayState(kColouredBoard);
    ClickAt(Probe());
    EXPECT_EQ(window().view()->operationCode(), frontend::kOperationIdle);
    EXPECT_EQ(OA_GetCount(texts_), before_);
}

TEST_F(TemperatureLabelsTest, TwoClicksPlaceALabelWithTheBoardsTemperature) {
    Run();
    LabelTool();
    const QPointF probe = Probe();
    const int32_t link = Place(probe, probe + QPointF(1500000, 1000000));
    const auto items = Items(link);
    ASSERT_EQ(items.size(), 4u);
    for (const KItemRecord& r : items) EXPECT_EQ(r.mask, K_MASK_THERMAL_LABEL);
    int32_t component = 0;
    double t = 0, junction = 0;
    // The read-out at the probe must return 2. Its temperature is what the value text has to show
    // in Celsius.
    ASSERT_EQ(
        calls().A_TemperatureGet(int32_t(probe.x()), int32_t(probe.y()), &component, &t, &junction),
        2);
    EXPECT_EQ(std::string(items[0].text),
              frontend::TemperatureText(t, frontend::kCentigrade, "\xB0"));
    EXPECT_NE(std::string(items[0].text)
                  .find("\xB0"
                        "C"),
              std::string::npos);
    EXPECT_EQ(std::string(items[1].text), frontend::kLabelMarkerText);
    EXPECT_EQ(items[2].kind, 1);
    EXPECT_EQ(items[3].kind, 3);
}

TEST_F(TemperatureLabelsTest, AClickOnALabelDeletesItsItemsAfterYes) {
    Run();
    LabelTool();
    const QPointF probe = Probe();
    const int32_t link = Place(probe, probe + QPointF(1500000, 1000000));
    ASSERT_EQ(Items(link).size(), 4u);
    const KItemRecord frameItem = Items(link)[3];
    // The frame item's own point counts as a click on the label.
    ClickAt(QPointF(frameItem.x, frameItem.y));
    EXPECT_EQ(prompts_->asked, 1);
    EXPECT_TRUE(Items(link).empty());
    EXPECT_EQ(window().view()->operationCode(), frontend::kOperationIdle);
}

TEST_F(TemperatureLabelsTest, ARunAndTheUnloadLeaveNoLabel) {
    Run();
    LabelTool();
    Place(Probe(), Probe() + QPointF(1500000, 1000000));
    // One placed label adds four texts. The next run must clear every text with the label mask.
    ASSERT_EQ(OA_GetCount(texts_), before_ + 4);
    Run();
    EXPECT_EQ(OA_SearchMask(texts_, 1, K_MASK_THERMAL_LABEL), 0);
    LabelTool();
    Place(Probe(), Probe() + QPointF(1500000, 1000000));
    ASSERT_NE(OA_SearchMask(texts_, 1, K_MASK_THERMAL_LABEL), 0);
    // After ShutDown the text array is fetched again rather than reusing `texts_`.
    window().ShutDown();
    EXPECT_EQ(OA_SearchMask(DB_LayoutTextArray(), 1, K_MASK_THERMAL_LABEL), 0);
}

TEST_F(TemperatureLabelsTest, TheUnitSwitchRewritesTheTextsInPlaceWhateverIsDisplayed) {
    Run();
    LabelTool();
    const QPointF onBoard = Probe();
    const QPointF onComponent = ComponentPoint("U1");
    const int32_t first = Place(onBoard, onBoard + QPointF(1500000, 1000000));
    // One label beside the component and one on it. Together they show that both read the board's
    // cell temperature.
    const int32_t second = Place(onComponent, onComponent + QPointF(-3000000, 500000));
    const KItemRecord before1 = ValueText(first), before2 = ValueText(second);
    ASSERT_NE(before1.link, 0);
    // The coloured components answer the read-out with component temperatures only; the labels
    // still show the board's.
    window().ChooseDisplayState(kColouredComponents);
    // The display now shows the coloured components, whose read-out gives only component
    // temperatures. The expected texts still use A_GetTemp's cell value.
    window().SetTemperatureUnit(frontend::kFahrenheit);
    struct Case {
        int32_t link;
        KItemRecord before;
        QPointF probe;
    } cases[] = {{first, before1, onBoard}, {second, before2, onComponent}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        ASSERT_EQ(Items(c.link).size(), 4u);
        const KItemRecord after = ValueText(c.link);
        EXPECT_EQ(
            std::string(after.text),
            frontend::TemperatureText(CellTemperature(c.probe), frontend::kFahrenheit, "\xB0"));
        // The rewritten text keeps its position and mask, and the item count stays four.
        EXPECT_EQ(after.x, c.before.x);
        EXPECT_EQ(after.y, c.before.y);
        EXPECT_EQ(after.mask, K_MASK_THERMAL_LABEL);
    }
    // Switching back gives the Celsius text from the same cell temperature.
    window().SetTemperatureUnit(frontend::kCentigrade);
    EXPECT_EQ(std::string(ValueText(first).text),
              frontend::TemperatureText(CellTemperature(onBoard), frontend::kCentigrade, "\xB0"));
}

}  // namespace
}  // namespace qor::thermal::testing
