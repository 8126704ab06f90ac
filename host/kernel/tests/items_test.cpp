// Making, adding, finding, changing and drawing items: the calls the analyzers' labels are built
// of, on the layout texts of the fixture board.
#include <QImage>
#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"

namespace qor::kernel::testing {
namespace {

// The one character that G_Text does not pass on as text but draws itself, as a filled arrow
// polygon with its tip at the text's position.
constexpr char kMarker[] = "\x0C";
// A text with a byte outside ASCII; it must come back byte for byte from I_ReadItem, both before
// and after a save and reopen.
constexpr char kDegreeText[] =
    "25.00\xB0"
    "C";

// Builds a design-file item directly, before any design is open; d defaults to no extent and text
// to empty, which the title and note keep.
design::Item layoutText(int32_t kind, int32_t mask, int32_t link, design::Point at,
                        design::Point d = {}, const char* text = "") {
    design::Item it;
    it.kind = kind, it.mask = mask, it.link = link, it.x = at.x, it.y = at.y, it.dx = d.x,
    it.dy = d.y, it.text = text;
    return it;
}

// The numbers after the call's name on the first recorded line of that call.
std::vector<int64_t> recorded(const std::string& text, const std::string& call) {
    // The trailing space keeps a longer call name that merely begins with call from matching.
    const size_t at = text.find(call + " ");
    std::vector<int64_t> numbers;
    // An absent call gives an empty vector, which the callers' size checks then report along with
    // the whole recording.
    if (at == std::string::npos) return numbers;
    // Only the rest of that one line is parsed, up to the first token that is not an integer:
    // "G_Polygon 1 10 20\n" with call "G_Polygon" gives {1, 10, 20}. On a last line without a
    // newline, the npos-based length is clamped by substr to the text's end.
    std::istringstream line(text.substr(at + call.size(), text.find('\n', at) - at - call.size()));
    for (int64_t v = 0; line >> v;) numbers.push_back(v);
    return numbers;
}

// The fixture board with two layout texts of the design: a title (no mask, no link) and a note
// with link 3 and mask 16.
class ItemsTest : public KernelTest {
  protected:
    // Replaces the base fixture's open design with a new file holding the board plus TITLE and
    // NOTE. Those become positions 1 and 2 of texts_, so every item a test adds starts at position
    // 3.
    void SetUp() override {
        KernelTest::SetUp();
        // DB_OpenDesign refuses a second open design, so the one the base fixture opened is closed
        // first.
        DB_CloseDesign();
        path_ = (dir_ / "items.qdb").string();
        design::Design d = buildBoard(f_);
        d.layoutTexts.push_back(
            layoutText(design::kItemText, 0, 0, {500000, 7500000}, {}, "TITLE"));
        d.layoutTexts.push_back(
            layoutText(design::kItemText, 16, 3, {500000, 7000000}, {}, "NOTE"));
        std::string error;
        ASSERT_TRUE(design::DesignFile::create(path_, d, error)) << error;
        ASSERT_EQ(DB_OpenDesign(path_.c_str()), 1) << DB_LastError();
        // Taken once per open; code after reopen() asks DB_LayoutTextArray() again rather than
        // using this value.
        texts_ = DB_LayoutTextArray();
    }
    // Puts back draw mode 0 and colour 15, which the drawing tests change, before the base
    // teardown runs.
    void TearDown() override {
        G_SetDrawMode(0);
        G_SetColor(15);
        KernelTest::TearDown();
    }

    // Makes and adds an item as the layout-item routines do: its position.
    int32_t add(int32_t kind, design::Point at, design::Point d, int32_t mask, int32_t link,
                const char* text = "", int32_t size = 100000, int32_t angle = 0) {
        // Texts take size and angle with no attributes; every other kind takes d as its extent and
        // style 2.
        const int32_t made = kind == design::kItemText
                                 ? I_MakeText(at.x, at.y, size, angle, text, 0)
                                 : I_MakeItem(kind, at.x, at.y, d.x, d.y, 2);
        EXPECT_NE(made, 0);
        // Link and mask are set through array 0 on the made handle, before OA_Add uses that handle
        // up.
        EXPECT_EQ(I_ChangeItemLink(0, made, link), 1);
        // The last argument selects which bits change; -1 selects them all, so the mask becomes
        // exactly mask.
        EXPECT_EQ(I_ChangeItemMask(0, made, mask, -1), 1);
        // Returns the 1-based position the item takes, which the tests then use as its address.
        return OA_Add(texts_, made);
    }

    // Handle of the open design's layout text array, set in SetUp.
    int32_t texts_ = 0;
};

TEST_F(ItemsTest, MadeItemsJoinAnArrayWhenAdded) {
    // Size 0 is stored as 0 and stands for the design's size only when drawn, where it becomes
    // 150000.
    const int32_t text = I_MakeText(1000000, 2000000, 0, 90000, kDegreeText, 7);
    ASSERT_NE(text, 0);
    // Array 0 addresses an item that has been made but is in no array yet.
    EXPECT_EQ(I_ChangeItemLink(0, text, 5), 1);
    EXPECT_EQ(I_ChangeItemGap(0, text, 3), 1);
    EXPECT_EQ(I_ChangeItemMask(0, text, K_MASK_THERMAL_LABEL, K_MASK_THERMAL_LABEL), 1);
    EXPECT_EQ(OA_GetCount(texts_), 2) << "a made item is in no array yet";
    // After TITLE and NOTE, the new item takes position 3.
    ASSERT_EQ(OA_Add(texts_, text), 3);

    KItemRecord r{};
    ASSERT_EQ(I_ReadItem(texts_, 3, &r), 1);
    EXPECT_EQ(r.kind, design::kItemText);
    EXPECT_EQ(r.x, 1000000);
    EXPECT_EQ(r.y, 2000000);
    EXPECT_EQ(r.textSize, 0) << "0 stays: the design's text size";
    EXPECT_EQ(r.angle, 90000);
    EXPECT_EQ(r.attributes, 7);
    EXPECT_EQ(r.link, 5);
    EXPECT_EQ(r.gap, 3);
    EXPECT_EQ(r.mask, K_MASK_THERMAL_LABEL);
    EXPECT_STREQ(r.text, kDegreeText);
    EXPECT_EQ(OA_Add(texts_, text), 0) << "adding uses the made item up";
    // Once added, the made handle names nothing, so a change through array 0 fails.
    EXPECT_EQ(I_ChangeItemLink(0, text, 6), 0);

    // A line starting at (10, 20) with extent (30, -40); its last argument is read back as
    // attributes.
    const int32_t leader = I_MakeItem(design::kItemLine, 10, 20, 30, -40, 2);
    ASSERT_EQ(OA_Add(texts_, leader), 4);
    ASSERT_EQ(I_ReadItem(texts_, 4, &r), 1);
    EXPECT_EQ(r.kind, design::kItemLine);
    EXPECT_EQ(r.dx, 30);
    EXPECT_EQ(r.dy, -40);
    EXPECT_EQ(r.attributes, 2) << "the style";
    EXPECT_EQ(r.mask, 0);
    EXPECT_STREQ(r.text, "");
    ASSERT_EQ(OA_Add(texts_, I_MakeItem(design::kItemBox, 0, 0, 200, 100, 0)), 5);
    ASSERT_EQ(I_ReadItem(texts_, 5, &r), 1);
    EXPECT_EQ(r.kind, design::kItemBox);

    // OA_Add on a symbol's item array returns the new position, one more than the count before it.
    const int32_t symbolItems = S_SymbolItemArray(f_.so8);
    const int32_t before = OA_GetCount(symbolItems);
    EXPECT_EQ(OA_Add(symbolItems, I_MakeItem(design::kItemLine, 0, 0, 1, 1, 0)), before + 1)
        << "symbols take made items too";

    // Save then reopen shows that OA_Add wrote into the design itself; the array is fetched again
    // after reopening.
    ASSERT_EQ(DB_SaveDesign(), 1);
    reopen();
    ASSERT_EQ(OA_GetCount(DB_LayoutTextArray()), 5) << "added items are saved with the design";
    ASSERT_EQ(I_ReadItem(DB_LayoutTextArray(), 3, &r), 1);
    EXPECT_STREQ(r.text, kDegreeText);
    EXPECT_EQ(r.link, 5);
    EXPECT_EQ(r.mask, K_MASK_THERMAL_LABEL);
}

TEST_F(ItemsTest, RefusedMakesAndAddsLeaveTheArraysAlone) {
    // I_MakeItem refuses the text kind and the kinds 0 and 2. I_MakeText refuses a null text and a
    // negative size, while size 0 is allowed.
    EXPECT_EQ(I_MakeItem(design::kItemText, 0, 0, 1, 1, 0), 0) << "texts need I_MakeText";
    EXPECT_EQ(I_MakeItem(0, 0, 0, 1, 1, 0), 0);
    EXPECT_EQ(I_MakeItem(2, 0, 0, 1, 1, 0), 0);
    EXPECT_EQ(I_MakeText(0, 0, 100000, 0, nullptr, 0), 0);
    EXPECT_EQ(I_MakeText(0, 0, -1, 0, "X", 0), 0);

    // The add to a missing array fails yet still consumes the handle, so the real array refuses it
    // next.
    const int32_t lost = I_MakeText(0, 0, 0, 0, "X", 0);
    EXPECT_EQ(OA_Add(12345, lost), 0);
    EXPECT_EQ(OA_Add(texts_, lost), 0) << "a refused add uses the made item up as well";
    // Handle 0 and a handle never made are refused, and the count stays at TITLE and NOTE.
    EXPECT_EQ(OA_Add(texts_, 0), 0);
    EXPECT_EQ(OA_Add(texts_, 999999), 0);
    EXPECT_EQ(OA_GetCount(texts_), 2);

    // A handle made before reopen() cannot be added to the reopened design.
    const int32_t pending = I_MakeText(0, 0, 0, 0, "X", 0);
    ASSERT_NE(pending, 0);
    reopen();
    EXPECT_EQ(OA_Add(DB_LayoutTextArray(), pending), 0) << "made items go with their design";
    // With no design open, nothing is made or added; the design is opened again at the end so the
    // fixture ends as it began.
    DB_CloseDesign();
    EXPECT_EQ(I_MakeText(0, 0, 0, 0, "X", 0), 0) << "no design open";
    EXPECT_EQ(I_MakeItem(design::kItemLine, 0, 0, 1, 1, 0), 0);
    EXPECT_EQ(OA_Add(texts_, pending), 0);
    ASSERT_EQ(DB_OpenDesign(path_.c_str()), 1);
}

TEST_F(ItemsTest, ItemsMadeAndNeverAddedAreBounded) {
    int32_t made = 0;
    while (made < 10000 && I_MakeItem(design::kItemLine, 0, 0, 1, 1, 0) != 0) ++made;
    // The 10000 limit only ends the loop should every make succeed; made items are capped at 4096,
    // and refusing more adds nothing to the layout texts.
    EXPECT_EQ(made, 4096);
    EXPECT_EQ(OA_GetCount(texts_), 2);
}

TEST_F(ItemsTest, ChangesWriteOneFieldEach) {
    // The line is position 3 with mask 4|16 and link 9; the text is position 4 with mask 4.
    const int32_t line = add(design::kItemLine, {100, 200}, {300, 400}, 4 | 16, 9);
    const int32_t text = add(design::kItemText, {0, 0}, {}, 4, 9, "T");
    KItemRecord r{};

    // Only the start point moves; the extent (300, 400) is kept.
    ASSERT_EQ(I_ChangeItemXY(texts_, line, 1000, 2000), 1);
    ASSERT_EQ(I_ReadItem(texts_, line, &r), 1);
    EXPECT_EQ(r.x, 1000);
    EXPECT_EQ(r.y, 2000);
    EXPECT_EQ(r.dx, 300) << "a moved line keeps its size";
    EXPECT_EQ(r.dy, 400);

    // Angle comes first, then attributes.
    ASSERT_EQ(I_ChangeItemAttr(texts_, text, 45000, 9), 1);
    ASSERT_EQ(I_ChangeTextSize(texts_, text, 120000), 1);
    ASSERT_EQ(I_ChangeItemLink(texts_, text, 11), 1);
    ASSERT_EQ(I_ChangeItemGap(texts_, text, 5), 1);
    // A negative size is refused, and the 120000 just set stays.
    EXPECT_EQ(I_ChangeTextSize(texts_, text, -1), 0);
    ASSERT_EQ(I_ReadItem(texts_, text, &r), 1);
    EXPECT_EQ(r.angle, 45000);
    EXPECT_EQ(r.attributes, 9);
    EXPECT_EQ(r.textSize, 120000);
    EXPECT_EQ(r.link, 11);
    EXPECT_EQ(r.gap, 5);
    EXPECT_EQ(r.mask, 4) << "no change touches the mask";
    EXPECT_STREQ(r.text, "T");

    // The third argument gives the new bit values and the fourth selects which bits change:
    // setting K_MASK_ITEM_DRAWN, then clearing 16, turns 4|16 into 4|K_MASK_ITEM_DRAWN.
    ASSERT_EQ(I_ChangeItemMask(texts_, line, K_MASK_ITEM_DRAWN, K_MASK_ITEM_DRAWN), 1);
    ASSERT_EQ(I_ChangeItemMask(texts_, line, 0, 16), 1);
    ASSERT_EQ(I_ReadItem(texts_, line, &r), 1);
    EXPECT_EQ(r.mask, 4 | K_MASK_ITEM_DRAWN) << "only the bits of the mask argument change";

    // The cases are position 0 (positions count from 1), one past the end, an unknown array, and
    // array 0 with a handle never made.
    struct Case {
        int32_t array, position;
    } missing[] = {{texts_, 0}, {texts_, OA_GetCount(texts_) + 1}, {12345, 1}, {0, 424242}};
    for (const auto& c : missing) {
        SCOPED_TRACE(::testing::Message() << c.array << "/" << c.position);
        EXPECT_EQ(I_ChangeItemLink(c.array, c.position, 1), 0);
        EXPECT_EQ(I_ChangeItemGap(c.array, c.position, 1), 0);
        EXPECT_EQ(I_ChangeItemXY(c.array, c.position, 1, 1), 0);
        EXPECT_EQ(I_ChangeItemAttr(c.array, c.position, 1, 1), 0);
        EXPECT_EQ(I_ChangeTextSize(c.array, c.position, 1), 0);
        EXPECT_EQ(I_ChangeItemMask(c.array, c.position, 1, 1), 0);
    }
}

TEST_F(ItemsTest, FreeLinksAreCarriedByNoItem) {
    // IA_FindFreeLink gives the smallest positive link that no item carries. With 1 here and 3 on
    // NOTE, that is 2; TITLE's link 0 is not counted.
    add(design::kItemText, {0, 0}, {}, 4, 1, "A");
    EXPECT_EQ(IA_FindFreeLink(texts_), 2) << "links 1 and 3 are taken";
    // With 2 taken as well, 4 is the smallest free link.
    add(design::kItemLine, {0, 0}, {1, 1}, 4, 2);
    EXPECT_EQ(IA_FindFreeLink(texts_), 4);
    // A link at INT32_MAX leaves the answer at 4: the lowest gap is returned, not one past the
    // highest link.
    add(design::kItemLine, {0, 0}, {1, 1}, 4, INT32_MAX);
    EXPECT_EQ(IA_FindFreeLink(texts_), 4);
    // An empty symbol's item array gives 1, and an unknown array gives 0.
    ASSERT_NE(S_CreateSymbol(-999, "EMPTY"), 0);
    EXPECT_EQ(IA_FindFreeLink(S_SymbolItemArray(-999)), 1);
    EXPECT_EQ(IA_FindFreeLink(12345), 0);
}

TEST_F(ItemsTest, SearchMaskLinkFindsTheItemsOfOneLabel) {
    // Positions 3-6: a thermal label of link 7; 7: an EM label item of link 7; 8: another label.
    for (const int32_t kind :
         {design::kItemText, design::kItemText, design::kItemLine, design::kItemBox})
        add(kind, {0, 0}, {1, 1}, K_MASK_THERMAL_LABEL, 7, "X");
    // The EM label item, at position 7, shares link 7 with the thermal items but not their mask.
    add(design::kItemText, {0, 0}, {}, K_MASK_EM_LABEL, 7, "Y");
    add(design::kItemText, {0, 0}, {}, K_MASK_THERMAL_LABEL, 8, "Z");
    struct Case {
        int32_t from, mask, link, position;
    } cases[] = {
        {1, 4, 7, 3}, {0, 4, 7, 3},  {4, 4, 7, 4}, {7, 4, 7, 0},  {1, 8, 7, 7}, {1, 12, 7, 3},
        {1, 4, 8, 8}, {1, 16, 3, 2}, {1, 4, 3, 0}, {1, 4, 99, 0}, {9, 4, 8, 0}, {1, 0, 7, 0},
    };
    // IA_SearchMaskLink returns the first position from from onward whose link equals link and
    // whose mask shares a bit with mask. So {4,4,7} finds 4 itself, {1,12,7} finds 3 through the
    // shared bit, and from 0 acts as 1. {7,4,7} finds nothing, since position 7 only matches 8,
    // and mask 0 matches nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " " << c.mask << " " << c.link);
        EXPECT_EQ(IA_SearchMaskLink(texts_, c.from, c.mask, c.link), c.position);
    }
    EXPECT_EQ(IA_SearchMaskLink(12345, 1, 4, 7), 0);
}

TEST_F(ItemsTest, CoverFindsTheFirstItemWithinTheAperture) {
    // A text 2 characters wide (120000 x 100000), the same turned by 90 degrees, a hairline, a
    // box 200000 x 100000, and a text over the first one; the texts carry 4, the others 8.
    const int32_t text = add(design::kItemText, {1000000, 1000000}, {}, 4, 1, "25");
    // Turned 90 degrees about its position, the box runs over x 2900000..3000000 and y
    // 1000000..1120000, so a point right of the position misses.
    const int32_t turned =
        add(design::kItemText, {3000000, 1000000}, {}, 4, 1, "25", 100000, 90000);
    // A line from (5000000, 1000000) to (6000000, 1000000) with no width: a point off it hits only
    // within the aperture, and a point 20000 past its end is beyond an aperture of 10000.
    const int32_t line = add(design::kItemLine, {5000000, 1000000}, {1000000, 0}, 8, 2);
    const int32_t box = add(design::kItemBox, {7000000, 1000000}, {200000, 100000}, 8, 2);
    const int32_t over = add(design::kItemText, {1000000, 1000000}, {}, 4, 3, "25");
    // over lies on text and comes after box, so where both texts cover a point, the lower position
    // must win.
    ASSERT_EQ(over, box + 1);
    struct Case {
        const char* what;
        int32_t x, y, aperture, mask, position;
    } cases[] = {
        {"inside the text", 1050000, 1050000, 0, 0, text},
        {"the earlier of two texts wins", 1110000, 1090000, 0, 4, text},
        {"right of the text", 1130000, 1050000, 0, 0, 0},
        {"right of the text, within the aperture", 1130000, 1050000, 10000, 0, text},
        {"a negative aperture is none", 1130000, 1050000, -50000, 0, 0},
        {"inside the turned text", 2950000, 1100000, 0, 0, turned},
        {"where the text would be unturned", 3050000, 1050000, 0, 0, 0},
        {"on the line", 5500000, 1000000, 0, 0, line},
        {"beside the line", 5500000, 1010000, 0, 0, 0},
        {"beside the line, within the aperture", 5500000, 1010000, 10000, 0, line},
        {"past the line's end", 6020000, 1000000, 10000, 0, 0},
        {"inside the box", 7100000, 1050000, 0, 0, box},
        {"below the box", 7100000, 990000, 0, 0, 0},
        {"a text with another mask", 1050000, 1050000, 0, 8, 0},
        {"a text with its mask", 1050000, 1050000, 0, 4, text},
        {"the design's text", 510000, 7510000, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Mask 0 takes any item; any other mask takes only items sharing a bit with it, so mask 8
        // misses the text that carries 4. The aperture widens each item's shape: 1130000 lies
        // 10000 right of the text and needs an aperture of 10000 to hit it.
        EXPECT_EQ(OA_Cover(texts_, c.x, c.y, c.aperture, c.mask), c.position);
    }
    // An unknown array covers nothing and gives 0.
    EXPECT_EQ(OA_Cover(12345, 1050000, 1050000, 0, 0), 0);
}

TEST_F(ItemsTest, LabelTextSizeAndCharacterSize) {
    EXPECT_EQ(DB_TextSize(), 150000);
    int32_t w = 0, h = 0;
    // Size 0 means the design's 150000. A character is 0.6 of the size wide, so 150000 gives 90000
    // and 200000 gives 120000.
    ASSERT_EQ(G_GetTextSize(0, &w, &h), 1);
    EXPECT_EQ(w, 90000);
    EXPECT_EQ(h, 150000);
    ASSERT_EQ(G_GetTextSize(200000, &w, &h), 1);
    EXPECT_EQ(w, 120000);
    EXPECT_EQ(h, 200000);
    // Both out pointers are required.
    EXPECT_EQ(G_GetTextSize(200000, nullptr, &h), 0);
    DB_CloseDesign();
    EXPECT_EQ(DB_TextSize(), 0);
    // With no design open, size 0 has nothing to stand for, while an explicit size still works.
    EXPECT_EQ(G_GetTextSize(0, &w, &h), 0) << "no design, no text size";
    EXPECT_EQ(G_GetTextSize(100000, &w, &h), 1);
    ASSERT_EQ(DB_OpenDesign(path_.c_str()), 1);
}

TEST(ItemAngles, TurnsStayWithinOneCircle) {
    struct Case {
        int32_t angle, delta, expected;
    } cases[] = {
        {0, 45000, 45000},
        {315000, 45000, 0},
        {350000, 45000, 35000},
        {0, -45000, 315000},
        {-720000, 0, 0},
        {720001, 0, 1},
        {INT32_MAX, INT32_MAX, 167294},
        {INT32_MIN, INT32_MIN, 192704},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.angle << " + " << c.delta);
        // The sum is reduced into 0..359999 without wrapping at 32 bits. 2 * INT32_MAX =
        // 4294967294 leaves 167294, and 2 * INT32_MIN = -4294967296 becomes 360000 - 167296 =
        // 192704; 720001 leaves 1, and -720000 leaves 0.
        EXPECT_EQ(G_AngleAdj(c.angle, c.delta), c.expected);
    }
}

TEST_F(ItemsTest, OneItemIsDrawnInExclusiveOrAndTheCallersStateHolds) {
    // Text size 0, which is drawn at the design's 150000.
    const int32_t text = add(design::kItemText, {1000000, 2000000}, {}, 4, 1, "25", 0);
    const int32_t line = add(design::kItemLine, {10, 20}, {30, 40}, 4, 1);
    const int32_t box = add(design::kItemBox, {0, 0}, {200, 100}, 4, 1);
    // Both modes are tried, so the restore must give back the caller's own mode rather than just
    // clearing the xor bit.
    for (const int32_t mode : {0, 0x80}) {
        SCOPED_TRACE(mode);
        Recording rec;
        G_SetColor(3);
        G_SetDrawMode(mode);
        ASSERT_EQ(G_OpenDC(rec.surface(), &kView), 1);
        // Only what the three draws record is compared; whatever opening the context recorded is
        // skipped.
        const size_t start = rec.text().size();
        ASSERT_EQ(I_DrawItemXor(texts_, text, 15), 1);
        ASSERT_EQ(I_DrawItemXor(texts_, line, 15), 1);
        ASSERT_EQ(I_DrawItemXor(texts_, box, 0), 1);
        const std::string m = std::to_string(mode), x = std::to_string(mode | K_DRAW_XOR);
        // Each draw sets the mode with K_DRAW_XOR added and its own colour, draws, then restores
        // colour 3 and the caller's mode, in that order. The line's end is start plus extent,
        // (10+30, 20+40), and the box is an unfilled polygon of its four corners.
        EXPECT_EQ(rec.text().substr(start),
                  "G_SetDrawMode " + x + "\nG_SetColor 15\nG_Text 1000000 2000000 150000 0 25\n" +
                      "G_SetColor 3\nG_SetDrawMode " + m + "\n" + "G_SetDrawMode " + x +
                      "\nG_SetColor 15\nG_Line 10 20 40 60\nG_SetColor 3\nG_SetDrawMode " + m +
                      "\n" + "G_SetDrawMode " + x +
                      "\nG_SetColor 0\nG_Polygon 0 0 0 200 0 200 100 0 100\nG_SetColor 3\n" +
                      "G_SetDrawMode " + m + "\n");
        // The caller's mode is also what G_GetDrawMode reports afterwards.
        EXPECT_EQ(G_GetDrawMode(), mode);
        // Position 99 is missing, and an item that is made but not added cannot be drawn through
        // array 0.
        EXPECT_EQ(I_DrawItemXor(texts_, 99, 15), 0);
        EXPECT_EQ(I_DrawItemXor(0, I_MakeText(0, 0, 0, 0, "X", 0), 15), 0)
            << "a made item is drawn once it is added";
    }
    EXPECT_EQ(I_DrawItemXor(texts_, text, 15), 0) << "no context open";
}

TEST_F(ItemsTest, DrawingAnItemTwiceRestoresThePicture) {
    const int32_t positions[] = {
        add(design::kItemText, {30000, 40000}, {}, 4, 1, "25", 20000),
        add(design::kItemText, {50000, 50000}, {}, 4, 1, kMarker, 30000, 180000),
        add(design::kItemLine, {10000, 10000}, {60000, 70000}, 4, 1),
        add(design::kItemBox, {20000, 20000}, {50000, 30000}, 4, 1),
    };
    // A 100 by 100 pixel raster, viewed through kView.
    const int32_t surface = G_CreateRasterSurface(100, 100);
    ASSERT_NE(surface, 0);
    const std::string png = (dir_ / "xor.png").string();
    // The context is closed around each save and opened again, so each snapshot is taken with no
    // context open and drawing carries on after it.
    const auto picture = [&] {
        G_CloseDC();
        EXPECT_EQ(G_SaveSurfacePng(surface, png.c_str()), 1);
        EXPECT_EQ(G_OpenDC(surface, &kView), 1);
        return QImage(QString::fromStdString(png));
    };
    ASSERT_EQ(G_OpenDC(surface, &kView), 1);
    G_SetColor(9);
    G_SetStyle(16);
    G_Rectangle(0, 0, 60000, 60000, 0);  // something below the items
    const QImage before = picture();
    // Each item must change the picture when drawn once, and a second xor draw must restore it
    // pixel for pixel, including where the item crosses the rectangle.
    for (const int32_t at : positions) {
        SCOPED_TRACE(at);
        ASSERT_EQ(I_DrawItemXor(texts_, at, 15), 1);
        const QImage drawn = picture();
        EXPECT_NE(drawn, before);
        ASSERT_EQ(I_DrawItemXor(texts_, at, 15), 1);
        EXPECT_EQ(picture(), before);
    }
    G_CloseDC();
    G_DeleteSurface(surface);
}

TEST_F(ItemsTest, TheMarkerGlyphIsAnArrowPointingAtItsPosition) {
    struct Case {
        int32_t angle;
        int32_t left, bottom, right, top;  // the glyph's box around (1000000, 2000000)
    } cases[] = {
        {0, 1000000, 2000000, 1060000, 2100000},
        {180000, 940000, 1900000, 1000000, 2000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        Recording rec;
        ASSERT_EQ(G_OpenDC(rec.surface(), &kView), 1);
        // At size 100000 the marker's box is one character, 60000 wide and 100000 high, turned
        // with the angle; so 180000 puts it left of and below the position.
        ASSERT_EQ(G_Text(1000000, 2000000, 100000, c.angle, kMarker), 1);
        EXPECT_FALSE(rec.has("G_Text")) << "the kernel draws the glyph itself";
        const auto xy = recorded(rec.text(), "G_Polygon");
        // A fill flag, then seven x, y corners.
        ASSERT_EQ(xy.size(), 15u) << rec.text();
        EXPECT_EQ(xy[0], 1) << "filled";
        EXPECT_EQ(xy[1], 1000000) << "the tip is the position";
        EXPECT_EQ(xy[2], 2000000);
        for (size_t i = 1; i < xy.size(); i += 2) {
            EXPECT_GE(xy[i], c.left);
            EXPECT_LE(xy[i], c.right);
            EXPECT_GE(xy[i + 1], c.bottom);
            EXPECT_LE(xy[i + 1], c.top);
        }
    }
    // A marker among other characters takes its own character box; the layout texts draw it too.
    Recording rec;
    ASSERT_EQ(G_OpenDC(rec.surface(), &kView), 1);
    // The marker takes the first character box, so the remaining "25" goes to G_Text one character
    // width, 60000, further right.
    ASSERT_EQ(G_Text(1000000, 2000000, 100000, 0,
                     "\x0C"
                     "25"),
              1);
    EXPECT_TRUE(rec.has("G_Text 1060000 2000000 100000 0 25\n")) << rec.text();
    // A layout text made only of the marker, selected by its mask, is drawn into the same context
    // as the same arrow at its position.
    add(design::kItemText, {3000000, 3000000}, {}, K_MASK_THERMAL_LABEL, 1, kMarker);
    T_DrawLayoutAllTexts(K_MASK_THERMAL_LABEL);
    EXPECT_TRUE(rec.has("G_Polygon 1 3000000 3000000 ")) << rec.text();
}

TEST_F(ItemsTest, DrawnMarksDoNotOutliveTheDesignFile) {
    // add sets K_MASK_ITEM_DRAWN as a plain mask bit; after save and reopen, only that bit is
    // gone.
    const int32_t at =
        add(design::kItemText, {0, 0}, {}, K_MASK_EM_LABEL | K_MASK_ITEM_DRAWN, 1, "X");
    ASSERT_EQ(DB_SaveDesign(), 1);
    reopen();
    KItemRecord r{};
    ASSERT_EQ(I_ReadItem(DB_LayoutTextArray(), at, &r), 1);
    EXPECT_EQ(r.mask, K_MASK_EM_LABEL) << "nothing is drawn when a design opens";
}

}  // namespace
}  // namespace qor::kernel::testing
