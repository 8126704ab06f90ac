// The graph and chart calls: every graph type and the chart draw a known field and leave a zero
// field blank, limits and sizes that span nothing are survived, probe pixels follow the view,
// the spectrum finds a sine, and scale sizing rounds as the scale boxes need.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "canvas.h"
#include "chart.h"
#include "library.h"
#include "qor/platform/testing/comma_locale.h"
#include "qor/simlib/simlib.h"
#include "qor/simlib/value_size.h"

namespace qor::simlib {
namespace {

constexpr double kMm = 1e5;  // kernel units per millimetre
constexpr double kTopMils = (1.5e-3 - 17.5e-6) / 25.4e-6;
constexpr int kSide = 200;
constexpr double kPi = std::numbers::pi;

std::set<uint32_t> coloursOf(const std::vector<uint32_t>& pixels) {
    return {pixels.begin(), pixels.end()};
}

// A 40 mm trace from (0, 0) to (40, 0) mm driven at `volts` into 50 ohm, stepped to its
// operating point, its field on 1 mm cells (a 60 x 60 grid from (-10, -30) mm), and a graph of
// kSide x kSide pixels showing exactly that grid, and a chart.
class Graphics : public ::testing::Test {
  protected:
    void build(double volts) {
        ASSERT_EQ(SIM_Set_Board_Parametrs(4.5, 1.739e-8, 35e-6, 1.5e-3), 1);
        ASSERT_EQ(SIM_Set_Board_Size(0, -5 * kMm, 40 * kMm, 5 * kMm), 1);
        circuit_ = SIM_Create_Super_Node();
        ASSERT_EQ(SIM_Add_Line_Seg(circuit_, 0, 0, 40 * kMm, 0, 0.3 * kMm, kTopMils), 1);
        ASSERT_GT(SIM_Add_Voltage_Constant(circuit_, 0, 0, volts, 25, 0, 0), 0);
        ASSERT_GT(SIM_Add_Input_Node(circuit_, 40 * kMm, 0, 50, 0, 0), 0);
        ASSERT_EQ(SIM_Build_Equivalent(circuit_), 1);
        ASSERT_EQ(SIM_Calc_Set_Time_Step(circuit_, 10e-12), 1);
        ASSERT_EQ(Field_Size(circuit_, 1e-3), 1);
        ASSERT_EQ(SIM_Calc_Init(circuit_), 1);
        ASSERT_EQ(SIM_Calc_Sim_Step(circuit_), 1);
        ASSERT_EQ(Field_Calc(), 1);
        ASSERT_EQ(Graph_Init(7), 1);
        ASSERT_EQ(Graph_Set_Pixels(kSide, kSide), 1);
        ASSERT_EQ(Graph_Size(-10 * kMm, -30 * kMm, 50 * kMm, 30 * kMm), 1);
        ASSERT_EQ(Chart_Init(8), 1);
    }
    void TearDown() override {
        Graph_Delete();
        Chart_Delete();
        Chart_Remove_Value();
        Field_Delete();
        Set_Field_Type(1);
        if (circuit_ != 0) SIM_Delete_Super_Node(circuit_);
        circuit_ = 0;
    }

    // The picture of one graph type of one field, handed over and copied out.
    static std::vector<uint32_t> drawGraph(int type, int field, bool board = false) {
        EXPECT_EQ(Set_Field_Type(field), 1);
        EXPECT_EQ(Set_Graphic_Type(type), 1);
        EXPECT_EQ(type == 4 ? Graph_Set_Perspective() : Graph_Set_Ortho2D(), 1);
        EXPECT_EQ(Graph_Clear(), 1);
        Field_Draw();
        if (board) Graph_Draw_Board(circuit_);
        EXPECT_EQ(Graph_Display(), 1);
        std::vector<uint32_t> pixels(kSide * kSide);
        EXPECT_EQ(Graph_Copy_Image(pixels.data(), kSide, kSide), 1);
        return pixels;
    }

    static std::vector<uint32_t> chartPicture(bool draw, bool spectrum) {
        EXPECT_EQ(Chart_Clear(), 1);
        EXPECT_EQ(Chart_Grid(), 1);
        if (draw) {
            EXPECT_EQ(spectrum ? Chart_Spectr_Draw() : Chart_Draw(), 1);
        }
        EXPECT_EQ(Chart_Display(), 1);
        std::vector<uint32_t> pixels(Chart::kDefaultWidth * Chart::kDefaultHeight);
        EXPECT_EQ(Chart_Copy_Image(pixels.data(), Chart::kDefaultWidth, Chart::kDefaultHeight), 1);
        return pixels;
    }

    static inline int circuit_ = 0;
};

struct GraphCase {
    const char* name;
    int type;
    int field;
};
constexpr GraphCase kGraphCases[] = {
    {"colour map of E", 0, 1},   {"colour map of Hz", 0, 0}, {"isolines of E", 1, 1},
    {"isolines of Fi", 1, 3},    {"direction of E", 2, 1},   {"direction of A", 2, 2},
    {"polar of E", 3, 1},        {"polar of Hz", 3, 0},      {"3-D surface of E", 4, 1},
    {"3-D surface of Fi", 4, 3},
};

TEST_F(Graphics, EveryGraphTypeDrawsAKnownField) {
    build(3.3);
    for (const GraphCase& c : kGraphCases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> pixels = drawGraph(c.type, c.field);
        EXPECT_GT(coloursOf(pixels).size(), 2u);
    }
}

TEST_F(Graphics, AZeroFieldLeavesEveryGraphBlank) {
    build(0.0);
    EXPECT_EQ(Field_Get_Max(1, 0), 0.0);
    for (const GraphCase& c : kGraphCases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> pixels = drawGraph(c.type, c.field);
        EXPECT_EQ(coloursOf(pixels), std::set<uint32_t>{colours::kBackground});
        // The copper is still drawn over it.
        EXPECT_EQ(coloursOf(drawGraph(c.type, c.field, true)).size(), 2u);
    }
}

TEST_F(Graphics, ColourMapIsHotOverTheTraceAndIsolinesFollowTheLevels) {
    build(3.3);
    // The trace runs through the middle row of the picture from x = 33 to x = 166 pixels.
    const std::vector<uint32_t> map = drawGraph(0, 1);
    const auto at = [&](int x, int y) { return map[static_cast<std::size_t>(y * kSide + x)]; };
    EXPECT_EQ(at(2, 2), RampColour(0)) << "far corner: the lowest colour";
    EXPECT_NE(at(100, 100), at(2, 2));

    for (const int levels : {2, 5, 9}) {
        SCOPED_TRACE(levels);
        ASSERT_EQ(Set_Levels(levels), 1);
        std::set<uint32_t> lines = coloursOf(drawGraph(1, 1));
        lines.erase(colours::kBackground);
        EXPECT_EQ(lines.size(), static_cast<std::size_t>(levels)) << "one colour per level";
    }
    EXPECT_EQ(Set_Levels(0), 0);
    EXPECT_EQ(Set_Levels(65), 0);
}

TEST_F(Graphics, ArrowsFollowTheFieldInThePlane) {
    build(3.3);
    // Beside the middle of the charged trace E points away from it; A runs with the current,
    // from the driver at x = 0 towards the load.
    const FieldModel& model = Library::instance().field.model;
    for (const double yM : {5e-3, -5e-3}) {
        SCOPED_TRACE(yM);
        const FieldValues v = model.valueAt({20e-3, yM});
        EXPECT_GT(v.eYVPerM * yM, 0);
        EXPECT_LT(std::abs(v.eXVPerM), 1e-3 * std::abs(v.eYVPerM));
        EXPECT_GT(v.aXWbPerM, 0);
        EXPECT_LT(std::abs(v.aYWbPerM), 1e-6 * v.aXWbPerM);
        EXPECT_LE(std::hypot(v.eXVPerM, v.eYVPerM), v.eVPerM * (1 + 1e-12));
    }
}

TEST_F(Graphics, DirectionGraphRefusesHzAndFi) {
    build(3.3);
    ASSERT_EQ(Set_Graphic_Type(2), 1);
    for (const int field : {0, 3}) {
        SCOPED_TRACE(field);
        ASSERT_EQ(Set_Field_Type(field), 1);
        ASSERT_EQ(Graph_Clear(), 1);
        EXPECT_EQ(Field_Draw(), 0);
    }
    ASSERT_EQ(Set_Field_Type(1), 1);
    EXPECT_EQ(Field_Draw(), 1);
}

TEST_F(Graphics, LimitsAndSizesThatSpanNothingAreSurvived) {
    build(3.3);
    // Equal limits (as at the start of a run, or a scale arrowed down to 0) take the field's own
    // extent; so do reversed ones.
    for (const auto& [low, high] : {std::pair{0.0, 0.0}, {5.0, 5.0}, {2.0, 1.0}}) {
        SCOPED_TRACE(low);
        ASSERT_EQ(Graph_Set_MinMax(low, high), 1);
        EXPECT_GT(coloursOf(drawGraph(0, 1)).size(), 2u);
    }
    EXPECT_EQ(Graph_Set_MinMax(0, std::numeric_limits<double>::infinity()), 0);
    // A tiny scale saturates the map but still draws.
    ASSERT_EQ(Graph_Set_MinMax(0, 1e-30), 1);
    EXPECT_FALSE(coloursOf(drawGraph(0, 1)).contains(colours::kBackground));
    ASSERT_EQ(Graph_Set_MinMax(0, 0), 1);

    // A view without area draws nothing and maps no probe; the graph stays usable.
    EXPECT_EQ(Graph_Size(5 * kMm, 0, 5 * kMm, 10 * kMm), 0);
    for (int type = 0; type <= 4; ++type) {
        EXPECT_EQ(coloursOf(drawGraph(type, 1)), std::set<uint32_t>{colours::kBackground});
    }
    EXPECT_EQ(Graph_Size(0, std::nan(""), 1, 1), 0);
    EXPECT_EQ(Graph_Set_Pixels(0, 10), 0);
    EXPECT_EQ(Graph_Set_Pixels(10, Canvas::kMaxSide + 1), 0);
    EXPECT_EQ(Graph_Set_Grid(0), 0);
    EXPECT_EQ(Graph_Set_Grid(11), 0);
    EXPECT_EQ(Set_Graphic_Type(5), 0);
    std::vector<uint32_t> small(3 * 3);
    EXPECT_EQ(Graph_Copy_Image(small.data(), 3, 3), 0) << "size differs from the picture";
    EXPECT_EQ(Graph_Copy_Image(nullptr, kSide, kSide), 0);

    // A view far from the grid shows background only.
    ASSERT_EQ(Graph_Size(1000 * kMm, 1000 * kMm, 1100 * kMm, 1100 * kMm), 1);
    EXPECT_EQ(coloursOf(drawGraph(0, 1)), std::set<uint32_t>{colours::kBackground});

    // Without a bound graph every drawing call is refused.
    ASSERT_EQ(Graph_Delete(), 1);
    EXPECT_EQ(Graph_Clear(), 0);
    EXPECT_EQ(Field_Draw(), 0);
    EXPECT_EQ(Graph_Draw_Board(circuit_), 0);
    EXPECT_EQ(Graph_Display(), 0);
    EXPECT_EQ(Graph_Size(0, 0, 1, 1), 0);
}

TEST_F(Graphics, ProbePixelsMapThroughTheView) {
    build(3.3);
    // 200 pixels over 60 mm: pixel 100 of the middle row lies over the trace at x = 20.15 mm,
    // pixel 5 of that column 28.3 mm beside it.
    ASSERT_EQ(Set_Field_Zond(100, 100), 1);
    const double over = Field_Get_Value(1);
    ASSERT_EQ(Set_Field_Zond(100, 5), 1);
    const double beside = Field_Get_Value(1);
    EXPECT_GT(over, 10 * beside);

    // Three times closer: pixel 101 lies over the same point.
    ASSERT_EQ(Graph_Size(10 * kMm, -10 * kMm, 30 * kMm, 10 * kMm), 1);
    ASSERT_EQ(Set_Field_Zond(101, 101), 1);
    EXPECT_NEAR(Field_Get_Value(1), over, 1e-9 * over);

    // A wide picture shows the square view centred: the same pixel column offset holds.
    ASSERT_EQ(Graph_Set_Pixels(400, 200), 1);
    ASSERT_EQ(Graph_Size(-10 * kMm, -30 * kMm, 50 * kMm, 30 * kMm), 1);
    ASSERT_EQ(Set_Field_Zond(200, 5), 1);
    EXPECT_NEAR(Field_Get_Value(1), beside, 1e-9 * beside);

    // Without a graph, one pixel is one cell from the grid's top-left corner again.
    ASSERT_EQ(Graph_Delete(), 1);
    ASSERT_EQ(Set_Field_Zond(30, 30), 1);
    EXPECT_GT(Field_Get_Value(1), 10 * beside);
}

TEST_F(Graphics, ChartDrawsTheProbeHistoryAndLeavesZeroBlank) {
    build(3.3);
    constexpr double kStepS = 1e-9;
    ASSERT_EQ(Chart_Set_Time_Step(kStepS), 1);
    // Empty history: no fault, only the grid.
    ASSERT_EQ(Chart_Size(0, 100 * kStepS, 0, 1), 1);
    const std::vector<uint32_t> grid = chartPicture(false, false);
    EXPECT_GT(coloursOf(grid).size(), 2u) << "frame, grid lines and labels";
    EXPECT_EQ(chartPicture(true, false), grid);
    EXPECT_EQ(chartPicture(true, true), grid);
    EXPECT_EQ(Chart_Get_Val(1, 0), 0.0);
    EXPECT_EQ(Chart_Get_Max_mid(1, 0), 0.0);

    // Zero values: still blank.
    for (int k = 0; k < 64; ++k) {
        for (int f = 0; f < 4; ++f) ASSERT_EQ(Chart_Add_Value(0.0, f), 1);
    }
    EXPECT_EQ(chartPicture(true, false), grid);
    EXPECT_EQ(chartPicture(true, true), grid);

    // A sine on E: the trace appears, in time and as a spectrum.
    ASSERT_EQ(Chart_Remove_Value(), 1);
    for (int k = 0; k < 100; ++k) {
        const double e = 0.5 + 0.4 * std::sin(2 * kPi * k / 20.0);
        for (int f = 0; f < 4; ++f) ASSERT_EQ(Chart_Add_Value(f == 1 ? e : 0.0, f), 1);
    }
    const std::vector<uint32_t> time = chartPicture(true, false);
    EXPECT_NE(time, grid);
    EXPECT_TRUE(coloursOf(time).contains(colours::kTrace));
    EXPECT_EQ(Chart_Get_Val(1, 0), 0.5 + 0.4 * std::sin(2 * kPi * 99 / 20.0));
    EXPECT_NEAR(Chart_Get_Max_mid(1, 0), 0.5 + 0.4 * (1 + 2 * std::cos(2 * kPi / 20)) / 3, 1e-12);

    ASSERT_EQ(Chart_Size(0, 1 / (4 * kStepS), 0, 0.5), 1);
    const std::vector<uint32_t> spectrum = chartPicture(true, true);
    EXPECT_NE(spectrum, grid);
    EXPECT_TRUE(coloursOf(spectrum).contains(colours::kTrace));
    EXPECT_NEAR(Chart_Get_Val(1, 1), 0.4, 0.02) << "the sine's amplitude";

    // The other fields stay blank; so does an unknown one.
    ASSERT_EQ(Set_Field_Type(0), 1);
    EXPECT_EQ(chartPicture(true, true), chartPicture(false, true));
    EXPECT_EQ(Chart_Add_Value(1.0, 4), 0);
    EXPECT_EQ(Chart_Get_Val(7, 0), 0.0);
    EXPECT_EQ(Chart_Get_Val(1, 2), 0.0);
    ASSERT_EQ(Set_Field_Type(1), 1);

    // A zero scale takes the data's extent; equal times draw the grid only.
    ASSERT_EQ(Chart_Size(0, 100 * kStepS, 0, 0), 1);
    EXPECT_NE(chartPicture(true, false), chartPicture(false, false));
    ASSERT_EQ(Chart_Size(5e-9, 5e-9, 0, 1), 1);
    EXPECT_EQ(chartPicture(true, false), chartPicture(false, false));
    EXPECT_EQ(chartPicture(true, true), chartPicture(false, false));
    EXPECT_EQ(Chart_Size(0, std::numeric_limits<double>::infinity(), 0, 1), 0);
    EXPECT_EQ(Chart_Set_Time_Step(0), 0);
    EXPECT_EQ(Chart_Set_Time_Step(std::nan("")), 0);
    EXPECT_EQ(Chart_Add_Value(std::nan(""), 1), 0) << "kept as 0 so the fields stay in step";
    EXPECT_EQ(Chart_Get_Val(1, 0), 0.0);

    // Without a bound chart drawing is refused; the history stays.
    ASSERT_EQ(Chart_Delete(), 1);
    EXPECT_EQ(Chart_Clear(), 0);
    EXPECT_EQ(Chart_Draw(), 0);
    EXPECT_EQ(Chart_Display(), 0);
    EXPECT_GT(Chart_Get_Max_mid(1, 0), 0.0);
}

TEST(Spectrum, ASampledSinePeaksAtItsFrequency) {
    struct Case {
        double frequencyHz;
        double amplitude;
        double offset;
        int samples;
    };
    constexpr double kStepS = 1e-10;  // 10 GHz sampling; lines up to 2.5 GHz
    const Case cases[] = {
        {100e6, 1.0, 0.0, 1000},   // on a line (10 MHz apart)
        {333e6, 2.5, 7.0, 1000},   // between lines, over a large mean
        {1.2e9, 0.01, -1.0, 997},  // a prime count of samples
        {2.0e9, 3.0, 0.0, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequencyHz);
        std::vector<double> samples;
        for (int k = 0; k < c.samples; ++k) {
            samples.push_back(c.offset +
                              c.amplitude * std::sin(2 * kPi * c.frequencyHz * k * kStepS + 0.3));
        }
        const Spectrum s = AmplitudeSpectrum(samples, kStepS);
        ASSERT_EQ(s.amplitudes.size(), static_cast<std::size_t>(c.samples / 4));
        EXPECT_LE(s.amplitudes.size() * s.binHz, 1 / (4 * kStepS) * (1 + 1e-12));
        const auto peak = std::max_element(s.amplitudes.begin(), s.amplitudes.end());
        const double peakHz = static_cast<double>(peak - s.amplitudes.begin() + 1) * s.binHz;
        EXPECT_NEAR(peakHz, c.frequencyHz, s.binHz);
        // The Hann window loses at most 15 % between two lines.
        EXPECT_NEAR(*peak, c.amplitude, 0.16 * c.amplitude);
    }
    EXPECT_TRUE(AmplitudeSpectrum({1, 2, 3}, kStepS).amplitudes.empty());
    EXPECT_TRUE(AmplitudeSpectrum(std::vector<double>(64, 1.0), 0).amplitudes.empty());
    const Spectrum flat = AmplitudeSpectrum(std::vector<double>(64, 3.0), kStepS);
    for (const double a : flat.amplitudes) EXPECT_NEAR(a, 0, 1e-12) << "the mean is taken out";
}

TEST(ValueSize, RoundsToReadableStepsAndNeverLoops) {
    struct Case {
        double in;
        double out;
    };
    const Case cases[] = {
        {0, 0},     {0.24, 0.24},   {1.2, 1.2},       {43, 45},        {1.0 * 1.2 * 1.2, 1.4},
        {7, 7},     {70, 70},       {6.99, 7},        {12.3, 12},      {0.0173, 0.018},
        {-43, -43}, {-0.24, -0.24}, {2.4e-9, 2.4e-9}, {123456, 1.2e5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_NEAR(ValueSize(c.in), c.out, 1e-12 * std::max(1.0, std::abs(c.out)));
    }
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(ValueSize(inf), inf);
    EXPECT_EQ(ValueSize(-inf), -inf);
    EXPECT_TRUE(std::isnan(ValueSize(std::nan(""))));
    EXPECT_TRUE(std::isfinite(ValueSize(1.7e308)));
    EXPECT_EQ(ValueSize(std::numeric_limits<double>::denorm_min()),
              std::numeric_limits<double>::denorm_min());
}

TEST(EngineeringText, ShortLabelsWithSuffixes) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{0, "0"},        {2.5e-9, "2.5n"},  {-0.04, "-40m"}, {999.7, "1k"},
                          {1.5e9, "1.5G"}, {1e-18, "0.001f"}, {12345, "12.3k"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EngineeringText(c.value), c.text);
    }
}

// Labels keep the point under a decimal-comma process locale, as the rest of the picture does.
TEST(EngineeringText, IgnoresACommaDecimalLocale) {
    qor::locale_test::CommaLocale comma;
    if (!comma.active()) return;
    EXPECT_EQ(EngineeringText(2.5e-9), "2.5n");
    EXPECT_EQ(EngineeringText(12345), "12.3k");
}

}  // namespace
}  // namespace qor::simlib
