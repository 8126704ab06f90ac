// The layout-item routines on the demo design: temperature and field labels made of four items,
// found, drawn, moved, erased and deleted as the analyzers do it.
#include "qor/frontend/layout_items.h"

#include <string>
#include <vector>

#include "fixture.h"
#include "qor/frontend/text_utils.h"

namespace qor::frontend {
namespace {

constexpr char kDegreeSign[] = "\xB0";
// The marker text that place puts at the probe point.
constexpr char kMarker[] = "\x0C";
constexpr int32_t kDesignTextX = 600000, kDesignTextY = 7400000;  // the demo's title

// The items of one label as the analyzers place them: the value text up and right of the probe
// point, the marker glyph at the point, a leader from the point to the frame, the frame around
// the text.
struct Label {
    // A link no other item uses, shared by all four items of the label.
    int32_t link = 0;
    // Array positions of the text, marker, leader and frame, in that order of creation.
    std::vector<int32_t> positions;
};

class LayoutItemsTest : public testing::DemoDesignTest {
  protected:
    // The value text sits two text heights up and right of the probe point, the margin is a fifth
    // of the height, and the width is one character width per byte of the value. For a height of
    // 100 the text is at (px + 200, py + 200) and the frame starts 20 below and left of it. Each
    // CreateItem must return 0, and each position is kept.
    Label place(int32_t mask, int32_t px, int32_t py, const std::string& value) {
        Label label;
        label.link = IA_FindFreeLink(DB_LayoutTextArray());
        EXPECT_GT(label.link, 0);
        int32_t charWidth = 0, height = 0;
        EXPECT_EQ(G_GetTextSize(DB_TextSize(), &charWidth, &height), 1);
        const int32_t tx = px + 2 * height, ty = py + 2 * height, margin = height / 5;
        // value.size() counts bytes, so the width grows by one character per byte.
        const auto width = static_cast<int32_t>(charWidth * value.size());
        LayoutItem text{.kind = kTextItemKind,
                        .mask = mask,
                        .link = label.link,
                        .x = tx,
                        .y = ty,
                        .textSize = height,
                        .text = value};
        // The marker keeps the text's kind, mask, link and size; only its place and text differ.
        LayoutItem marker = text;
        marker.x = px, marker.y = py, marker.text = kMarker;
        // The leader runs from the probe point to the frame's lower-left corner, and attributes 2
        // is the style read back below.
        const LayoutItem leader{.kind = kLineItemKind,
                                .mask = mask,
                                .link = label.link,
                                .x = px,
                                .y = py,
                                .dx = tx - margin - px,
                                .dy = ty - margin - py,
                                .attributes = 2,
                                .text = {}};
        const LayoutItem frame{.kind = kBoxItemKind,
                               .mask = mask,
                               .link = label.link,
                               .x = tx - margin,
                               .y = ty - margin,
                               .dx = width + 2 * margin,
                               .dy = height + 2 * margin,
                               .text = {}};
        for (const LayoutItem& item : {text, marker, leader, frame}) {
            int32_t position = 0;
            EXPECT_EQ(items_.CreateItem(ItemCollection::LayoutTexts, 0, item, position), 0);
            label.positions.push_back(position);
        }
        return label;
    }

    std::vector<LayoutItem> readAll() {
        // Positions run from 1 to the count, so element i holds position i + 1 and element 0 is
        // the design's own text.
        std::vector<LayoutItem> all(static_cast<size_t>(OA_GetCount(DB_LayoutTextArray())));
        for (size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(items_.ReadLabel(ItemCollection::LayoutTexts, 0, static_cast<int32_t>(i + 1),
                                       all[i]),
                      0);
        return all;
    }

    KernelLayoutItems items_;
};

TEST_F(LayoutItemsTest, ALabelIsFourItemsWithOneLinkAndTheTemporaryMask) {
    // TemperatureText gives the value with two decimals, followed by the sign and the unit passed
    // in.
    const std::string value = TemperatureText(25, kCentigrade, kDegreeSign);
    ASSERT_EQ(value,
              "25.00\xB0"
              "C");
    const Label label = place(K_MASK_THERMAL_LABEL, 5000000, 4000000, value);
    EXPECT_EQ(label.positions, (std::vector<int32_t>{2, 3, 4, 5})) << "after the design's text";

    const auto all = readAll();
    ASSERT_EQ(all.size(), 5u);
    const int32_t kinds[] = {kTextItemKind, kTextItemKind, kLineItemKind, kBoxItemKind};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all[i + 1].kind, kinds[i]);
        EXPECT_EQ(all[i + 1].link, label.link);
        EXPECT_EQ(all[i + 1].mask, K_MASK_THERMAL_LABEL);
    }
    EXPECT_EQ(all[1].text, value);
    EXPECT_EQ(all[1].textSize, DB_TextSize());
    EXPECT_EQ(all[2].text, kMarker);
    EXPECT_EQ(all[2].x, 5000000);
    EXPECT_EQ(all[3].attributes, 2) << "the leader's style";

    std::vector<int32_t> linked;
    // Restarting one past each hit, the search from position 1 must find exactly the four
    // positions in order.
    for (int32_t at = IA_SearchMaskLink(DB_LayoutTextArray(), 1, K_MASK_THERMAL_LABEL, label.link);
         at != 0;
         at = IA_SearchMaskLink(DB_LayoutTextArray(), at + 1, K_MASK_THERMAL_LABEL, label.link))
        linked.push_back(at);
    EXPECT_EQ(linked, label.positions);
    // Once its items exist, the link is no longer offered as free.
    EXPECT_NE(IA_FindFreeLink(DB_LayoutTextArray()), label.link);

    struct Case {
        const char* what;
        int32_t x, y, mask, position;
    } cases[] = {
        {"the value text", 5000000 + 2 * DB_TextSize() + 1000, 4000000 + 2 * DB_TextSize() + 1000,
         K_MASK_THERMAL_LABEL, 2},
        {"the marker at the probe point", 5000000, 4000000, K_MASK_THERMAL_LABEL, 3},
        {"not a field label", 5000000, 4000000, K_MASK_EM_LABEL, 0},
        {"the design's text is not a label", kDesignTextX + 1000, kDesignTextY + 1000,
         K_MASK_THERMAL_LABEL, 0},
        {"the design's text among all items", kDesignTextX + 1000, kDesignTextY + 1000, 0, 1},
        {"nothing there", 100, 100, 0, 0},
    };
    // The value text is hit 1000 inside its lower-left corner. The design's text is found only
    // with mask 0, which matches any item. A miss returns 1 and leaves position 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t position = -1;
        // The aperture is 0, so a hit needs the point inside an item.
        EXPECT_EQ(items_.FindAt(ItemCollection::LayoutTexts, 0, c.x, c.y, 0, c.mask, position),
                  c.position ? 0 : 1);
        EXPECT_EQ(position, c.position);
    }
}

TEST_F(LayoutItemsTest, DeletingByLinkTakesOneLabel) {
    const Label first = place(K_MASK_THERMAL_LABEL, 2000000, 2000000,
                              "30.00\xB0"
                              "C");
    const Label second = place(K_MASK_THERMAL_LABEL, 6000000, 2000000,
                               "40.00\xB0"
                               "C");
    const Label field = place(K_MASK_EM_LABEL, 4000000, 5000000, "1.5uV/m");
    ASSERT_NE(first.link, second.link);
    ASSERT_NE(second.link, field.link);

    // Only the first label's four items go, and every later item moves down by four, so the second
    // label now sits at positions 2 to 5.
    items_.EraseTextsByLink(K_MASK_THERMAL_LABEL, first.link, false, true);
    const auto all = readAll();
    ASSERT_EQ(all.size(), 9u);
    EXPECT_EQ(all[0].text, "MC-100 MOTOR CONTROLLER");
    for (size_t i = 1; i < 5; ++i) EXPECT_EQ(all[i].link, second.link) << i;
    for (size_t i = 5; i < 9; ++i) EXPECT_EQ(all[i].link, field.link) << i;

    // The field label's link under the temperature mask matches nothing, so nothing is deleted.
    items_.EraseTextsByLink(K_MASK_THERMAL_LABEL, field.link, false, true);
    EXPECT_EQ(OA_GetCount(DB_LayoutTextArray()), 9) << "the mask and the link must both fit";
}

TEST_F(LayoutItemsTest, DeletingByMaskTakesEveryTemporaryItem) {
    place(K_MASK_THERMAL_LABEL, 2000000, 2000000,
          "30.00\xB0"
          "C");
    place(K_MASK_EM_LABEL, 4000000, 5000000, "1.5uV/m");
    place(K_MASK_THERMAL_LABEL, 6000000, 2000000,
          "40.00\xB0"
          "C");
    // Temperature labels placed before and after the field label both go, and the field label
    // closes up behind the design's text.
    items_.DeleteByMask(ItemCollection::LayoutTexts, 0, K_MASK_THERMAL_LABEL);
    auto all = readAll();
    ASSERT_EQ(all.size(), 5u);
    for (size_t i = 1; i < 5; ++i) EXPECT_EQ(all[i].mask, K_MASK_EM_LABEL) << i;

    items_.DeleteByMask(ItemCollection::LayoutTexts, 0, K_MASK_EM_LABEL);
    all = readAll();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].text, "MC-100 MOTOR CONTROLLER");
}

// Moving, turning, drawing and erasing a label never takes its temporary mark: the next clean-up
// deletes it and no label is saved as a design text.
TEST_F(LayoutItemsTest, LabelItemsStayTemporaryWhateverIsDoneToThem) {
    // Each label mask is run through draw, erase, change and save, and each ends with its label
    // deleted and the design reopened.
    for (const int32_t mask : {K_MASK_THERMAL_LABEL, K_MASK_EM_LABEL}) {
        SCOPED_TRACE(mask);
        const Label label = place(mask, 5000000, 4000000,
                                  "25.00\xB0"
                                  "C");
        const int32_t text = label.positions[0];
        const int32_t surface = G_CreateRecordingSurface();
        const KViewRecord view{10000, 800, 600, 5000000, 4000000, 0};
        ASSERT_EQ(G_OpenDC(surface, &view), 1);

        // Drawing adds K_MASK_ITEM_DRAWN to the text's mask.
        items_.DrawText(text, false);
        LayoutItem item;
        ASSERT_EQ(items_.ReadLabel(ItemCollection::LayoutTexts, 0, text, item), 0);
        EXPECT_EQ(item.mask, mask | K_MASK_ITEM_DRAWN);

        // The second ChangeItem, made while the text is drawn, is what the mask check sees: it
        // keeps the label mask and drops only the drawn bit.
        items_.EraseText(text, false, false);
        item.x += 500000;
        // From angle 0 the adjustment gives 45000, the value checked below.
        item.angle = G_AngleAdj(item.angle, 45000);
        ASSERT_EQ(items_.ChangeItem(ItemCollection::LayoutTexts, 0, text, item), 0);
        items_.DrawText(text, false);
        ASSERT_EQ(items_.ChangeItem(ItemCollection::LayoutTexts, 0, text, item), 0);
        LayoutItem moved;
        ASSERT_EQ(items_.ReadLabel(ItemCollection::LayoutTexts, 0, text, moved), 0);
        EXPECT_EQ(moved.x, 5000000 + 2 * DB_TextSize() + 500000);
        EXPECT_EQ(moved.angle, 45000);
        EXPECT_EQ(moved.mask, mask) << "the change clears the drawn mark only";
        // Under both label masks the moved text is still found first, at its old position.
        EXPECT_EQ(OA_SearchMask(DB_LayoutTextArray(), 1, K_MASK_THERMAL_LABEL | K_MASK_EM_LABEL),
                  label.positions[0]);
        // A drawn field label must survive deleting by the temperature mask, leaving the design's
        // text and its four items.
        if (mask == K_MASK_EM_LABEL) {
            items_.DrawText(text, false);
            items_.DeleteByMask(ItemCollection::LayoutTexts, 0, K_MASK_THERMAL_LABEL);
            EXPECT_EQ(OA_GetCount(DB_LayoutTextArray()), 5)
                << "a drawn field label is no temperature label";
        }
        G_CloseDC();
        G_DeleteSurface(surface);

        // The label is deleted before the save, and reopening the saved file shows that only the
        // design's text was stored.
        items_.DeleteByMask(ItemCollection::LayoutTexts, 0, mask);
        ASSERT_EQ(DB_SaveDesign(), 1);
        DB_CloseDesign();
        ASSERT_EQ(DB_OpenDesign(dir_.file("demo.qdb").c_str()), 1);
        const auto all = readAll();
        ASSERT_EQ(all.size(), 1u) << "no label was saved with the design";
        EXPECT_EQ(all[0].text, "MC-100 MOTOR CONTROLLER");
    }
}

TEST_F(LayoutItemsTest, ErasingDrawsOnceMoreInTheColourOfTheDrawing) {
    struct Case {
        bool monochrome;
        const char* colour;
    } cases[] = {{false, "G_SetColor 15\n"}, {true, "G_SetColor 0\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.monochrome);
        const Label label = place(K_MASK_THERMAL_LABEL, 5000000, 4000000,
                                  "25.00\xB0"
                                  "C");
        const int32_t surface = G_CreateRecordingSurface();
        const KViewRecord view{10000, 800, 600, 5000000, 4000000, 0};
        ASSERT_EQ(G_OpenDC(surface, &view), 1);
        const auto recorded = [&] { return std::string(G_SurfaceRecording(surface)); };
        // Counts text drawing calls in the recording.
        const auto texts = [&](const std::string& text) {
            size_t n = 0;
            for (size_t at = text.find("G_Text "); at != std::string::npos;
                 at = text.find("G_Text ", at + 1))
                ++n;
            return n;
        };

        items_.DrawText(label.positions[0], c.monochrome);
        const std::string drawn = recorded();
        EXPECT_NE(drawn.find(std::string(c.colour) + "G_Text "), std::string::npos) << drawn;
        // A second draw of a drawn text records nothing new.
        items_.DrawText(label.positions[0], c.monochrome);
        EXPECT_EQ(recorded(), drawn) << "a drawn text is not drawn over itself";

        // Erasing draws the text once more, so two text calls are recorded in all.
        items_.EraseText(label.positions[0], c.monochrome, false);
        const std::string erased = recorded();
        EXPECT_EQ(texts(erased), 2u);
        // The search starts after what was recorded by the draw, so it finds the colour set for
        // the erase.
        EXPECT_NE(erased.find(std::string(c.colour) + "G_Text ", drawn.size()), std::string::npos)
            << erased;
        items_.EraseText(label.positions[0], c.monochrome, false);
        EXPECT_EQ(recorded(), erased) << "erasing a text not drawn would draw it";

        // With deleteTexts true every item of the link is deleted even though none is drawn,
        // leaving only the design's text.
        items_.EraseTextsByLink(K_MASK_THERMAL_LABEL, label.link, c.monochrome, true);
        EXPECT_EQ(recorded(), erased) << "nothing of the label was drawn";
        EXPECT_EQ(OA_GetCount(DB_LayoutTextArray()), 1) << "but all of it is deleted";
        G_CloseDC();
        G_DeleteSurface(surface);
    }
}

TEST_F(LayoutItemsTest, FrameOfTextsJoinsTheFramesOfTheMarkedItems) {
    ItemFrame frame;
    // No item has the mask yet, so there is no frame and false is returned.
    EXPECT_FALSE(items_.FrameOfTexts(K_MASK_THERMAL_LABEL, frame));
    place(K_MASK_THERMAL_LABEL, 2000000, 2000000,
          "30.00\xB0"
          "C");
    const Label right = place(K_MASK_THERMAL_LABEL, 6000000, 3000000,
                              "40.00\xB0"
                              "C");
    place(K_MASK_EM_LABEL, 9000000, 7000000, "1.5uV/m");
    // The joined frame takes its left and bottom from the first label's probe point (2000000,
    // 2000000) and its right and top from the second label's frame box.
    ASSERT_TRUE(items_.FrameOfTexts(K_MASK_THERMAL_LABEL, frame));
    KRect rightBox{};
    // Position 3 of a label is its frame box.
    ASSERT_EQ(I_FrameItem(DB_LayoutTextArray(), right.positions[3], &rightBox), 1);
    EXPECT_EQ(frame.left, 2000000) << "the marker and the leader start at the probe point";
    EXPECT_EQ(frame.bottom, 2000000);
    EXPECT_EQ(frame.right, rightBox.right);
    EXPECT_EQ(frame.top, rightBox.top);
    EXPECT_LT(frame.right, 9000000) << "the field label is not framed";
}

TEST_F(LayoutItemsTest, CollectionsWithoutItemsRefuseAndSymbolsTakeItems) {
    // Mask 4 lets the symbol's line be deleted by mask at the end.
    const LayoutItem line{
        .kind = kLineItemKind, .mask = 4, .x = 1, .y = 2, .dx = 3, .dy = 4, .text = {}};
    // These three collections take no items: CreateItem fails with 1 and sets position to 0, and
    // find, read and change all fail.
    for (const auto collection :
         {ItemCollection::SchematicComponentTexts, ItemCollection::LayoutComponentTexts,
          ItemCollection::BranchTexts}) {
        SCOPED_TRACE(static_cast<int>(collection));
        int32_t position = -1;
        EXPECT_EQ(items_.CreateItem(collection, 1, line, position), 1);
        EXPECT_EQ(position, 0);
        EXPECT_EQ(items_.FindAt(collection, 1, 1, 2, 0, 0, position), 1);
        LayoutItem item;
        EXPECT_EQ(items_.ReadLabel(collection, 1, 1, item), 1);
        EXPECT_EQ(items_.ChangeItem(collection, 1, 1, item), 1);
    }
    LayoutItem item;
    // A position beyond the array's count makes change and read fail.
    EXPECT_EQ(items_.ChangeItem(ItemCollection::LayoutTexts, 0, 99, item), 1);
    EXPECT_EQ(items_.ReadLabel(ItemCollection::LayoutTexts, 0, 99, item), 1);

    KComponentRecord component{};
    // The first layout component found with a zero mask supplies a symbol whose item array takes
    // the line.
    int32_t cursor = OM_GetFirst(DB_LayCompMap());
    ASSERT_EQ(L_ReadComponent(OM_SearchMask(DB_LayCompMap(), &cursor, 0, 0), &component), 1);
    const int32_t symbol = component.symbol;
    const int32_t before = OA_GetCount(S_SymbolItemArray(symbol));
    int32_t position = 0;
    ASSERT_EQ(items_.CreateItem(ItemCollection::SymbolItems, symbol, line, position), 0);
    // A new symbol item is appended, one past the previous count.
    EXPECT_EQ(position, before + 1);
    ASSERT_EQ(items_.ReadLabel(ItemCollection::SymbolItems, symbol, position, item), 0);
    EXPECT_EQ(item.dy, 4);
    // Deleting by mask 4 removes the line again, so no symbol item with that mask remains.
    items_.DeleteByMask(ItemCollection::SymbolItems, symbol, 4);
    EXPECT_EQ(OA_SearchMask(S_SymbolItemArray(symbol), 1, 4), 0);
}

}  // namespace
}  // namespace qor::frontend
