/*
 * Tests the board parameter code against a design built in memory. The code under test builds the
 * layer sandwich from the layers traces use or from list items, clamps typed values, edits rows,
 * computes copper heights and captions, and saves the board record through the design database.
 * The record tests write raw bytes under the record name, reopen the design, and check that bad
 * records give the defaults and that a failed save keeps the stored values.
 */
#include "qor/si/board_parameters.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "fixture.h"
#include "qor/design/builder.h"
#include "qor/si/design_records.h"

namespace qor::si {
namespace {

using testing::OpenedDesign;
using testing::RecordedFiles;

// Design units per millimetre, as the builder's coordinates use.
constexpr int32_t kMm = 100000;

// A board whose traces run on the given layers (one straight trace per layer).
design::Design boardWithTracesOn(const std::vector<int32_t>& layers) {
    design::DesignBuilder b("Layers");
    for (int32_t l = 0; l < 32; ++l) b.setLayerName(l, "L" + std::to_string(l));
    const int32_t net = b.addNet("N");
    int32_t y = 0;
    for (const int32_t layer : layers) {
        // One straight trace per listed layer, each 10 mm long and 1 mm below the previous one, so
        // the layer list alone decides the sandwich.
        b.trace(net, layer, 25000).from({0, y}).bendTo({10 * kMm, y});
        y += kMm;
    }
    b.setOutline({{-kMm, -kMm}, {20 * kMm, -kMm}, {20 * kMm, 20 * kMm}});
    return b.take();
}

TEST(LayerSandwichTest, BuiltFromTheLayersTheTracesUse) {
    struct Case {
        const char* what;
        std::vector<int32_t> traceLayers;
        std::vector<int32_t> rows;  // layer per row, -1 for a dielectric
    };
    // Copper rows come out in ascending layer order with a dielectric between each pair. A lone
    // layer below 16 is followed by its dielectric, while a lone layer from 16 on is preceded by
    // it.
    const Case cases[] = {
        {"three copper layers", {9, 3, 5}, {3, -1, 5, -1, 9}},
        {"a single layer on the component side", {2}, {2, -1}},
        {"a single layer from 16 on lies below its dielectric", {16}, {-1, 16}},
        {"the same layer twice counts once", {29, 2, 29}, {2, -1, 29}},
        {"layers 0 and 31 are not copper", {0, 31}, {}},
        {"no traces", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenedDesign opened(boardWithTracesOn(c.traceLayers));
        ASSERT_TRUE(opened.ok());
        const BoardParameters p;
        const LayerSandwich s = BuildSandwich(UsedTraceLayers(), p);
        std::vector<int32_t> rows;
        for (const SandwichLayer& l : s) rows.push_back(l.layer);
        EXPECT_EQ(rows, c.rows);
        int copper = 0, dielectric = 0;
        for (const SandwichLayer& l : s) (l.isCopper() ? copper : dielectric) += 1;
        // The copper total is split evenly over the copper rows, and the rest of the board
        // thickness over the dielectric rows.
        for (const SandwichLayer& l : s) {
            EXPECT_EQ(l.ground, 0);
            EXPECT_DOUBLE_EQ(l.thicknessM,
                             l.isCopper() ? p.copperThicknessM / copper
                                          : (p.boardThicknessM - p.copperThicknessM) / dielectric);
        }
    }
}

TEST(LayerSandwichTest, SelectedListItemsStartAtLayerTwo) {
    EXPECT_EQ(SelectedListLayers({}), 0u);
    // List item i selects layer i + 2: items 0 and 27 set bits 2 and 29, and negative or too-large
    // items set nothing.
    EXPECT_EQ(SelectedListLayers({0, 27}), (1u << 2) | (1u << 29));
    EXPECT_EQ(SelectedListLayers({-5, 40}), 0u);
    // Items 1 and 3 are layers 3 and 5, which with one dielectric between them make three rows.
    const LayerSandwich s = BuildSandwich(SelectedListLayers({1, 3}), {});
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].layer, 3);
    EXPECT_EQ(s[2].layer, 5);
}

TEST(LayerSandwichTest, TypedValuesAreClampedIntoTheirRanges) {
    struct Case {
        const char* what;
        BoardParameters typed, shown;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The cases give the ranges: board 0.0001 to 0.01 m, copper 0.00001 to 0.001 m, and
    // permittivity 1 to 10000. A NaN takes the minimum.
    const Case cases[] = {
        {"board 0.5 m", {0.5, 0.4e-3, 7.5}, {0.01, 0.4e-3, 7.5}},
        {"permittivity 0", {1.5e-3, 0.4e-3, 0}, {1.5e-3, 0.4e-3, 1}},
        {"copper 1 m and board 0", {0, 1, 7.5}, {0.0001, 0.001, 7.5}},
        {"permittivity above the range", {1.5e-3, 0.4e-3, 1e6}, {1.5e-3, 0.4e-3, 10000}},
        {"not a number", {nan, nan, nan}, {0.0001, 0.00001, 1}},
        {"within the ranges", {2e-3, 0.07e-3, 4.5}, {2e-3, 0.07e-3, 4.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Clamped(c.typed), c.shown);
    }
}

TEST(LayerSandwichTest, RowEditsSetTheBoardAndCopperSums) {
    BoardParameters p;
    LayerSandwich s = BuildSandwich((1u << 3) | (1u << 5), p);
    ASSERT_EQ(s.size(), 3u);
    // A thickness out of range, a zero thickness and a row index past the end are each rejected
    // and leave p unchanged.
    EXPECT_FALSE(SetRowThickness(s, 1, 0.02, p)) << "0.02 m is out of range";
    EXPECT_FALSE(SetRowThickness(s, 1, 0, p));
    EXPECT_FALSE(SetRowThickness(s, 3, 0.001, p));
    EXPECT_EQ(p, BoardParameters{});
    ASSERT_TRUE(SetRowThickness(s, 0, 0.0002, p));
    ASSERT_TRUE(SetRowThickness(s, 1, 0.002, p));
    // The sums add the edited row to the other copper row's existing 0.2e-3.
    EXPECT_DOUBLE_EQ(p.copperThicknessM, 0.0002 + 0.2e-3);
    EXPECT_DOUBLE_EQ(p.boardThicknessM, 0.0002 + 0.002 + 0.2e-3);

    // Redistributing after a typed value spreads the numbers over the rows again.
    p = {2e-3, 0.2e-3, 4.5};
    RedistributeThicknesses(s, p);
    // A board of 2e-3 with copper of 0.2e-3 gives 0.1e-3 per copper row and 1.8e-3 for the single
    // dielectric.
    EXPECT_DOUBLE_EQ(s[0].thicknessM, 0.1e-3);
    EXPECT_DOUBLE_EQ(s[1].thicknessM, 1.8e-3);
    EXPECT_DOUBLE_EQ(s[2].thicknessM, 0.1e-3);
}

TEST(LayerSandwichTest, HeightsOfCopperLayersAboveTheBottomFace) {
    const BoardParameters p{1.6e-3, 0.1e-3, 4.5};
    const LayerSandwich s = BuildSandwich((1u << 2) | (1u << 15) | (1u << 29), p);
    // 2 (0.1/3 mm), dielectric 0.75 mm, 15, dielectric, 29 at the bottom.
    const double copper = 0.1e-3 / 3, dielectric = 1.5e-3 / 2;
    EXPECT_DOUBLE_EQ(CopperCentreHeightM(s, 29), copper / 2);
    EXPECT_DOUBLE_EQ(CopperCentreHeightM(s, 15), copper + dielectric + copper / 2);
    EXPECT_DOUBLE_EQ(CopperCentreHeightM(s, 2), 1.6e-3 - copper / 2);
    // For a missing layer the height is the full board and the row thickness is 0.
    EXPECT_DOUBLE_EQ(CopperCentreHeightM(s, 7), 1.6e-3) << "a missing layer: the full height";
    EXPECT_DOUBLE_EQ(CopperRowThicknessM(s, 15), copper);
    EXPECT_EQ(CopperRowThicknessM(s, 7), 0);
}

TEST(LayerSandwichTest, RowEditorCaptions) {
    std::vector<std::string> names(32);
    names[3] = "L1";
    names[5] = "L2";
    const LayerSandwich s = BuildSandwich((1u << 3) | (1u << 5), {});
    EXPECT_EQ(SandwichRowCaption(s, 0, names), "Layer: L1");
    // A dielectric between two layers names both. A single layer's dielectric points to it with an
    // arrow on the side where the layer lies.
    EXPECT_EQ(SandwichRowCaption(s, 1, names), "Dialectric[L1<-->L2]");
    const LayerSandwich single = BuildSandwich(1u << 20, {});
    names[20] = "Bottom";
    EXPECT_EQ(SandwichRowCaption(single, 0, names), "Dialectric[->Bottom]");
    EXPECT_EQ(SandwichRowCaption(BuildSandwich(1u << 3, {}), 1, names), "Dialectric[L1<-]");
}

class BoardRecordTest : public ::testing::Test {
  protected:
    BoardRecordTest() : opened_(boardWithTracesOn({2})) {}
    void store(const std::string& bytes) {
        ASSERT_TRUE(ReplaceDesignRecord(BoardRecordName(), bytes)) << DB_LastError();
    }
    // Packs each double's bytes in host order, the layout of the stored record.
    static std::string doubles(std::initializer_list<double> values) {
        std::string bytes;
        for (const double v : values) {
            char b[8];
            std::memcpy(b, &v, 8);
            bytes.append(b, 8);
        }
        return bytes;
    }

    OpenedDesign opened_;
    RecordedFiles recorded_;
};

TEST_F(BoardRecordTest, SurvivesCloseAndReopen) {
    ASSERT_TRUE(opened_.ok());
    EXPECT_EQ(BoardRecordName(), "#EMABP01");
    EXPECT_EQ(LoadBoardParameters(), BoardParameters{}) << "no record: the defaults";
    const BoardParameters p{2.4e-3, 0.07e-3, 4.3};
    ASSERT_TRUE(SaveBoardParameters(p, recorded_.messages));
    ASSERT_TRUE(opened_.reopen());
    EXPECT_EQ(LoadBoardParameters(), p);
    // Three doubles make 24 bytes.
    EXPECT_EQ(ReadDesignRecord("#EMABP01")->size(), 24u);
    // Saving again replaces the record in place.
    const BoardParameters q{1.6e-3, 0.035e-3, 4.5};
    ASSERT_TRUE(SaveBoardParameters(q, recorded_.messages));
    ASSERT_TRUE(opened_.reopen());
    EXPECT_EQ(LoadBoardParameters(), q);
    EXPECT_TRUE(recorded_.box.shown.empty());
}

TEST_F(BoardRecordTest, TruncatedOrCorruptRecordsGiveTheDefaults) {
    ASSERT_TRUE(opened_.ok());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"truncated", doubles({2e-3, 0.07e-3})},
        {"too long", doubles({2e-3, 0.07e-3, 4.5, 1})},
        {"not a number", doubles({nan, 0.07e-3, 4.5})},
        {"infinite permittivity", doubles({2e-3, 0.07e-3, inf})},
        {"board thickness out of range", doubles({1, 0.07e-3, 4.5})},
        {"negative copper", doubles({2e-3, -0.07e-3, 4.5})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store(c.bytes);
        // Every wrong length, non-finite value or out-of-range value gives the defaults rather
        // than a clamped value.
        EXPECT_EQ(LoadBoardParameters(), BoardParameters{});
    }
    store(doubles({2e-3, 0.07e-3, 4.5}));
    EXPECT_EQ(LoadBoardParameters(), (BoardParameters{2e-3, 0.07e-3, 4.5}));
}

TEST_F(BoardRecordTest, FailedWriteKeepsTheStoredValuesAndSaysSo) {
    ASSERT_TRUE(opened_.ok());
    const BoardParameters old{2.4e-3, 0.07e-3, 4.3};
    ASSERT_TRUE(SaveBoardParameters(old, recorded_.messages));

    // Another connection holds the design file's write lock: every write of the kernel fails.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(opened_.path().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the reserved lock at once, so the design connection cannot write until
    // the rollback.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(SaveBoardParameters({1.6e-3, 0.035e-3, 4.5}, recorded_.messages));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // The failed save shows exactly one message, and reopening proves the earlier record survived.
    ASSERT_EQ(recorded_.box.shown.size(), 1u);
    EXPECT_EQ(recorded_.box.shown[0].text, "Can't create/write to file: #EMABP01");
    ASSERT_TRUE(opened_.reopen());
    EXPECT_EQ(LoadBoardParameters(), old);
}

}  // namespace
}  // namespace qor::si
