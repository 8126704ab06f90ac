/*
 * Tests the small text and geometry helpers. They cover copying host strings, yes/no texts for
 * each analyzer, temperature and length formatting, direction angles, and how the latched cancel
 * key reports presses.
 */
#include "qor/frontend/text_utils.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "qor/frontend/cancel_key.h"

namespace qor::frontend {
namespace {

using testing::ScratchDir;
using testing::UseCatalog;

TEST(HostText, CopiesOrGivesEmpty) {
    EXPECT_EQ(HostText("abc"), "abc");
    EXPECT_EQ(HostText(nullptr), "");
}

// Any nonzero value counts as yes. The Em front end uses the catalog and falls back to the English
// texts when the catalog is empty.
TEST(YesNoText, FixedInTheThermalFrontEndLocalizedInTheEmFrontEnd) {
    ScratchDir dir;
    UseCatalog(dir, "991426=Ja\n99938=Nein\n");
    EXPECT_EQ(YesNoText(1, Analyzer::Thermal), "Yes");
    EXPECT_EQ(YesNoText(-7, Analyzer::Thermal), "Yes");
    EXPECT_EQ(YesNoText(0, Analyzer::Thermal), "No ");
    EXPECT_EQ(YesNoText(1, Analyzer::Em), "Ja");
    EXPECT_EQ(YesNoText(0, Analyzer::Em), "Nein ") << "the default's trailing blank stays";
    UseCatalog(dir, "");
    EXPECT_EQ(YesNoText(1, Analyzer::Em), "Yes");
    EXPECT_EQ(YesNoText(0, Analyzer::Em), "No ");
}

// Two decimals are shown, and Fahrenheit is computed as C * 9 / 5 + 32 (25 gives 77, -40 gives
// -40). A unit other than the two known ones gives "", and an empty degree sign is simply left
// out.
TEST(TemperatureText, BothUnits) {
    const std::string deg(kDegreeSign);
    const struct {
        double celsius;
        int unit;
        std::string expected;
    } cases[] = {
        {25, kCentigrade, "25.00" + deg + "C"},
        {25, kFahrenheit, "77.00" + deg + "F"},
        {-40, kFahrenheit, "-40.00" + deg + "F"},
        {36.666, kCentigrade, "36.67" + deg + "C"},
        {0, kCentigrade, "0.00" + deg + "C"},
        {125.5, 2, ""},
        {125.5, -1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TemperatureText(c.celsius, c.unit, deg), c.expected) << c.celsius;
    EXPECT_EQ(TemperatureText(25, kCentigrade, ""), "25.00C");
}

// Degrees are counted counterclockwise from +x into [0, 360), and the zero vector gives 90. For
// (2, -0.5), atan(0.25) is 14.036 degrees, so the result is 345.96.
TEST(Geometry, HypotenuseAndDirectionAngle) {
    EXPECT_DOUBLE_EQ(Hypotenuse(3, 4), 5);
    EXPECT_DOUBLE_EQ(Hypotenuse(-3, 0), 3);
    const struct {
        double dx, dy, degrees;
    } cases[] = {
        {1, 0, 0},     {1, 1, 45},
        {0, 1, 90},    {0, 0, 90},
        {-1, 1, 135},  {-1, 0, 180},
        {-1, -1, 225}, {0, -1, 270},
        {1, -1, 315},  {2, -0.5, 360 - 14.036243467926479},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(DirectionAngle(c.dx, c.dy), c.degrees, 1e-9) << c.dx << "," << c.dy;
}

// Kernel lengths run 2540000 to the inch and 100000 to the millimetre. Millimetres get three
// decimals (-123.45678 gives -123.457), while the inch decimals vary: 0.048605 shows four and
// 0.48605 five. Angles are in thousandths of a degree: 45125 gives 45.125, shown as 45.13.
TEST(LengthUnits, KernelLengthsInInchesAndMillimetres) {
    EXPECT_EQ(LengthUnitOf(kUnitInch).name, "inch");
    EXPECT_EQ(LengthUnitOf(kUnitMillimetre).name, "mm");
    EXPECT_EQ(LengthText(2540000, kUnitInch), "1.0000\"");
    EXPECT_EQ(LengthText(123456, kUnitInch), "0.0486\"");
    EXPECT_EQ(LengthText(1234567, kUnitInch), "0.48605\"");
    EXPECT_EQ(LengthText(100000, kUnitMillimetre), "1.000mm");
    EXPECT_EQ(LengthText(-12345678, kUnitMillimetre), "-123.457mm");
    EXPECT_EQ(AngleText(90000), "90.0" + std::string(kDegreeSign));
    EXPECT_EQ(AngleText(45125), "45.13" + std::string(kDegreeSign));
}

// A press is latched until the next test, even if the key has already been released. A key that is
// still held reports true at every test.
TEST(CancelRequested, KeyHeldOrPressedSinceTheLastTest) {
    LatchedCancelKey key;
    EXPECT_FALSE(CancelRequested(key));
    key.pressed();
    key.released();
    EXPECT_TRUE(CancelRequested(key)) << "a press between two tests is not lost";
    EXPECT_FALSE(CancelRequested(key)) << "and counts once";
    key.pressed();
    EXPECT_TRUE(CancelRequested(key));
    EXPECT_TRUE(CancelRequested(key)) << "a held key cancels at every test";
    key.released();
    EXPECT_FALSE(CancelRequested(key));
}

}  // namespace
}  // namespace qor::frontend
