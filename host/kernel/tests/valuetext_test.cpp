// Value text: engineering notation written and read back through E_FormatFloatValue /
// E_GetFloatValue.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "qor/kernel/kernel.h"
#include "qor/platform/testing/comma_locale.h"

namespace {

// Checks that E_FormatFloatValue writes a number as engineering text with a prefix and a unit, and
// that E_GetFloatValue reads such text back. format calls the writer with a 255-byte buffer and
// builds the string from the returned length, not from a terminator. prefixFor chooses the prefix
// code from the size of the value. Fixed cases cover rounding, prefixes, NaN, a null buffer and a
// unit too long for the buffer. Seeded random values then check that written text reads back
// within about six significant digits, also when the process runs under a decimal-comma locale.
std::string format(double v, const char* unit, int digits = -6, int8_t prefix = -1) {
    char buf[255];
    const int32_t n = E_FormatFloatValue(buf, v, unit, digits, prefix, 0);
    return std::string(buf, static_cast<size_t>(n));
}

// The prefix code callers choose by magnitude.
int8_t prefixFor(double v) {
    // Each bound lets smaller prefixes be used: 1.5e-9 fails 1e-10 but passes 1e-7, so it gets -3
    // and is written as "1.5ns"; anything above 1e-4 keeps the default -1.
    if (v <= 1e-13) return -5;
    if (v <= 1e-10) return -4;
    if (v <= 1e-7) return -3;
    if (v <= 1e-4) return -2;
    return -1;
}

TEST(ValueText, Formats) {
    struct Case {
        double value;
        const char* unit;
        int8_t prefix;
        const char* expected;
    } cases[] = {
        {5, "V", -1, "5V"},
        {1e7, "Hz", -1, "10MHz"},
        {0, "V/m", -1, "0V/m"},
        {1.5e-9, "s", -3, "1.5ns"},
        {4700, "Ohm", -1, "4.7kOhm"},
        {35e-6, "m", -2, "35\xB5m"},
        {999999.7, "Hz", -1, "1MHz"},
        {-2.5e-3, "A", -1, "-2.5mA"},
        {1234.56789, "", -1, "1.23457k"},
        {0.5, "V", -1, "500mV"},
        {2.2e-12, "F", -4, "2.2pF"},
        {3e-16, "F", -5, "0.3fF"},
        {7e13, "", -1, "70T"},
    };
    // With -6 digits, 1234.56789 rounds to 1.23457k, and 999999.7 rounds up into the next prefix
    // as 1MHz.
    for (const auto& c : cases)
        EXPECT_EQ(format(c.value, c.unit, -6, c.prefix), c.expected) << c.value;
    // -3 digits shortens 1/3 to three digits, written as 333m.
    EXPECT_EQ(format(1.0 / 3.0, "", -3), "333m");
    // NaN is written as zero.
    EXPECT_EQ(format(std::nan(""), "V"), "0V");
    // A null buffer gets nothing written, and the call returns 0.
    EXPECT_EQ(E_FormatFloatValue(nullptr, 1, "V", -6, -1, 0), 0);
    char buf[255];
    const std::string longUnit(400, 'u');
    EXPECT_EQ(E_FormatFloatValue(buf, 1, longUnit.c_str(), -6, -1, 0), 254)
        << "the buffer holds 255 bytes";
}

TEST(ValueText, Reads) {
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"5", 5},
        {"10M", 1e7},
        {"1.5n", 1.5e-9},
        {"1N", 1e-9},
        {"20N", 2e-8},
        {"4.7kOhm", 4700},
        {"2.2uF", 2.2e-6},
        {"2.2U", 2.2e-6},
        {"2.2\xB5"
         "F",
         2.2e-6},
        {"2.2\xC2\xB5"
         "F",
         2.2e-6},
        {"3m", 3e-3},
        {"3meg", 3e6},
        {"3MEG", 3e6},
        {"1e3", 1000},
        {"-1.5p", -1.5e-12},
        {"  7 V", 7},
        {"+3", 3},
        {"1F", 1},
        {"1f", 1e-15},
        {"10MHz", 1e7},
        {"0.5 V/m", 0.5},
        {"2G", 2e9},
        {"1t", 1e12},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {".5k", 500},
        // Texts that stand for no finite number read as 0.
        {"inf", 0},
        {"-INF", 0},
        {"nan", 0},
        {"infinity", 0},
        {"1e308T", 0},
        {"-1e308k", 0},
    };
    // Letter case matters for m (milli) against M (mega) and for f (femto) against F (unit), while
    // N and U still read as nano and micro, meg in either case reads as mega, and micro is taken
    // both as one Latin-1 byte and as UTF-8.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(E_GetFloatValue(c.text), c.expected) << c.text;
    // Null text reads as 0.
    EXPECT_EQ(E_GetFloatValue(nullptr), 0);
}

TEST(ValueText, WrittenValuesReadBackToSixSignificantDigits) {
    // The fixed seed makes the 4000 values the same on every run.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> exponent(-15, 13), mantissa(1, 10);
    const char* units[] = {"", "V", "Hz", "s", "F", "H", "Ohm", "V/m"};
    for (int i = 0; i < 4000; ++i) {
        // Signs alternate, and after floor the exponent runs from -15 to 12, with a mantissa from
        // 1 to 10.
        const double v =
            (i % 2 ? -1 : 1) * mantissa(rng) * std::pow(10.0, std::floor(exponent(rng)));
        const char* unit = units[i % std::size(units)];
        const std::string text = format(v, unit, -6, prefixFor(std::fabs(v)));
        const double back = E_GetFloatValue(text.c_str());
        // The limit is a relative error of 5e-6, which is what rounding to six significant digits
        // allows.
        EXPECT_NEAR(back, v, std::fabs(v) * 5e-6) << text;
    }
}

// A German desktop gives the process a decimal comma; value texts keep the point, so a value
// written as "2.5V" is read back as 2.5 (and not as 2 from "2,5V").
TEST(ValueText, IgnoresACommaDecimalLocale) {
    using qor::locale_test::CommaLocale;
    // The comma locale is tried both by name and as taken from the environment.
    for (const auto source : {CommaLocale::Source::Named, CommaLocale::Source::Environment}) {
        CommaLocale comma(source);
        // If this machine cannot set a comma locale, the test ends without failing.
        if (!comma.active()) return;
        EXPECT_EQ(format(2.5, "V"), "2.5V");
        EXPECT_EQ(format(1.5e-9, "s", -6, -3), "1.5ns");
        EXPECT_EQ(format(-2.5e-3, "A"), "-2.5mA");
        EXPECT_EQ(format(999999.7, "Hz"), "1MHz");
        EXPECT_EQ(format(1.0 / 3.0, "", -3), "333m");
        EXPECT_DOUBLE_EQ(E_GetFloatValue("2.5V"), 2.5);
        EXPECT_DOUBLE_EQ(E_GetFloatValue("4.7kOhm"), 4700);
        std::mt19937 rng(777);
        std::uniform_real_distribution<double> exponent(-15, 13), mantissa(1, 10);
        for (int i = 0; i < 200; ++i) {
            const double v = mantissa(rng) * std::pow(10.0, std::floor(exponent(rng)));
            const std::string text = format(v, "V", -6, prefixFor(v));
            // No written text may contain a comma, whatever the locale.
            EXPECT_EQ(text.find(','), std::string::npos) << text;
            EXPECT_NEAR(E_GetFloatValue(text.c_str()), v, v * 5e-6) << text;
        }
    }
}

}  // namespace
