// The thermal window's rules without widgets: colour indexes, legend captions, read-out texts,
// package codes and the component table's rows.
#include "qor/thermal/thermal_texts.h"

#include <gtest/gtest.h>

#include "qor/frontend/text_utils.h"

namespace qor::thermal {
namespace {

const std::string kDeg(frontend::kDegreeSign);

// The sixteen standard values map to palette indexes 0 to 15; a value one bit off, an arbitrary
// one and -1 all fall back to 0.
TEST(ColourIndexTest, EveryStandardColourHasItsPaletteIndexOthersAreBlack) {
    struct Case {
        int32_t rgb, index;
    };
    const Case cases[] = {
        {0x000000, 0},  {0x000080, 1},  {0x008000, 2},  {0x008080, 3},  {0x800000, 4},
        {0x800080, 5},  {0x808000, 6},  {0x808080, 7},  {0xC0C0C0, 8},  {0x0000FF, 9},
        {0x00FF00, 10}, {0x00FFFF, 11}, {0xFF0000, 12}, {0xFF00FF, 13}, {0xFFFF00, 14},
        {0xFFFFFF, 15}, {0x123456, 0},  {0x0000FE, 0},  {-1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rgb);
        EXPECT_EQ(ColourIndex(c.rgb), c.index);
    }
    // ColourIndexTable converts entry by entry: 0xFF0000 gives 12, 0x0000FF gives 9, and the
    // nonstandard 0x010101 gives 0.
    ColourTable colours{};
    colours[0] = 0xFF0000;
    colours[15] = 0x0000FF;
    colours[7] = 0x010101;
    const ColourTable indexes = ColourIndexTable(colours);
    EXPECT_EQ(indexes[0], 12);
    EXPECT_EQ(indexes[15], 9);
    EXPECT_EQ(indexes[7], 0);
}

// The text colour is 0xFFFFFF minus the cell colour, for example 0xFFFFFF - 0xC0C0C0 = 0x3F3F3F;
// for mid grey 0x808080 that would give the near-identical 0x7F7F7F, so white is used instead.
TEST(LegendTest, TextColoursAreComplementsWhiteOnGrey) {
    EXPECT_EQ(LegendTextColour(0x000000), 0xFFFFFF);
    EXPECT_EQ(LegendTextColour(0xFFFFFF), 0x000000);
    EXPECT_EQ(LegendTextColour(0xFF0000), 0x00FFFF);
    EXPECT_EQ(LegendTextColour(0x808080), 0xFFFFFF) << "the complement of grey is grey";
    EXPECT_EQ(LegendTextColour(0xC0C0C0), 0x3F3F3F);
}

TEST(LegendTest, CaptionsStepUpFromTheColdestCutToSixCharacters) {
    // User limits 25 and 90 degrees: the engine's step is 65 x 50 / 16 = 203 fiftieths.
    const auto c = LegendCaptions(1250, 203, frontend::kCentigrade);
    // Caption i is (minimum + i x step) / 50: 1453 / 50 = 29.06, and 1250 + 15 x 203 = 4295, 4295
    // / 50 = 85.9.
    EXPECT_EQ(c[0], "25");
    EXPECT_EQ(c[1], "29.06");
    EXPECT_EQ(c[2], "33.12");
    EXPECT_EQ(c[15], "85.9") << "no rounding noise of the accumulated steps";
    const auto f = LegendCaptions(1250, 203, frontend::kFahrenheit);
    // 25 °C is 77 °F, and 29.06 x 1.8 + 32 = 84.308, exactly six characters.
    EXPECT_EQ(f[0], "77");
    EXPECT_EQ(f[1], "84.308");
    struct Case {
        int32_t minimum, step;
        std::string first, second;
    };
    // 50017 / 50 = 1000.34 and 50018 / 50 = 1000.36 both become 1000.3, so a caption is cut to six
    // characters, not rounded.
    const Case cases[] = {
        {50017, 1, "1000.3", "1000.3"},  // a four-digit value keeps one decimal
        {-500, 250, "-10", "-5"},        // below zero the minus stays
        {0, 0, "0", "0"},                // no scale yet
        {1251, 1, "25.02", "25.04"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.minimum);
        const auto captions = LegendCaptions(k.minimum, k.step, frontend::kCentigrade);
        EXPECT_EQ(captions[0], k.first);
        EXPECT_EQ(captions[1], k.second);
        for (const std::string& s : captions) EXPECT_LE(s.size(), 6u);
    }
}

// The first argument picks the text: 1 a component with its junction, 2 the board with no name or
// junction, 0 nothing. Two decimals: 30.125 shows as 30.13 and 100 °C as 212.00 °F.
TEST(ReadoutTest, ComponentBoardOrNothing) {
    EXPECT_EQ(ReadoutText(1, "U1", 41.2, 55, frontend::kCentigrade),
              "Comp. U1: 41.20" + kDeg + "C Junction: 55.00" + kDeg + "C");
    EXPECT_EQ(ReadoutText(2, "U1", 30.125, 0, frontend::kCentigrade), "Board: 30.13" + kDeg + "C");
    EXPECT_EQ(ReadoutText(2, "", 100, 0, frontend::kFahrenheit), "Board: 212.00" + kDeg + "F");
    EXPECT_EQ(ReadoutText(0, "U1", 30, 40, frontend::kCentigrade), "");
}

TEST(PackageTest, FortyFiveNamesAndTheOlderCodes) {
    // Names start at code 10, so code c is entry c - 10 and the last entry, 44, is code 54.
    ASSERT_EQ(PackageNames().size(), 45u);
    EXPECT_EQ(PackageNames().front(), "Chip Carrier Ceramic");
    EXPECT_EQ(PackageNames()[30 - 10], "Flatpack (SMD) Plastic");
    EXPECT_EQ(PackageNames().back(), "Special Shape Plastic");
    struct Case {
        int32_t stored, shown;
    };
    // Stored codes 1 to 6 become current codes, 10 and 54 stay, and every other code tried, from
    // -3 to 200, becomes 54.
    const Case cases[] = {{1, 39}, {2, 36}, {3, 30},  {4, 33},  {5, 42},  {6, 15},  {0, 54},
                          {7, 54}, {9, 54}, {10, 10}, {54, 54}, {55, 54}, {-3, 54}, {200, 54}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(NormalizedPackageCode(c.stored), c.shown);
    }
}

TEST(ComponentRowsTest, CellsAndSortOrder) {
    // Columns are the name, then Fnd. or Msg. from the third field, then an X under the
    // library-set or the user-set column depending on the fourth.
    EXPECT_EQ(RowCells({3, "U1", true, false}),
              (std::array<std::string, 4>{"U1", "Fnd.", "X", ""}));
    EXPECT_EQ(RowCells({3, "U1", true, true}), (std::array<std::string, 4>{"U1", "Fnd.", "", "X"}));
    EXPECT_EQ(RowCells({3, "R1,A", false, false}),
              (std::array<std::string, 4>{"R1,A", "Msg.", "", ""}));
    std::vector<ComponentRow> rows = {{1, "u2", false, false},
                                      {2, "C1", false, false},
                                      {3, "U1", false, false},
                                      {4, "c10", false, false},
                                      {5, "R1,A", false, false}};
    // The order ignores case: C1 precedes c10 because c1 is a prefix of c10, and U1 precedes u2.
    SortRows(rows);
    std::vector<std::string> names;
    for (const ComponentRow& r : rows) names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<std::string>{"C1", "c10", "R1,A", "U1", "u2"}));
}

}  // namespace
}  // namespace qor::thermal
