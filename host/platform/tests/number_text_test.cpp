/*
 * Checks the numbers functions against the C locale's printf, and again under a comma-decimal
 * process locale. kFormats holds what printf writes for each value and precision. The first test
 * confirms the table with snprintf before expectFormats compares fixed and general with it. The
 * locale test first shows that snprintf now writes a comma. It then reruns expectFormats and the
 * parsing checks, so their output must not change with the locale.
 */
#include "qor/platform/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "qor/platform/testing/comma_locale.h"

namespace {

using qor::locale_test::CommaLocale;
namespace numbers = qor::numbers;

constexpr double kInf = std::numeric_limits<double>::infinity();

struct FormatCase {
    double value;
    int precision;
    const char* fixed;
    const char* general;
};

// The C locale's printf("%.*f") and printf("%.*g") of each value.
constexpr FormatCase kFormats[] = {
    {2.5, 1, "2.5", "2"},
    {2.5, 6, "2.500000", "2.5"},
    {-0.125, 3, "-0.125", "-0.125"},
    {1234.5678, 3, "1234.568", "1.23e+03"},
    {0.000012345, 4, "0.0000", "1.234e-05"},
    {999.9996, 3, "1000.000", "1e+03"},
    {1e21, 0, "1000000000000000000000", "1e+21"},
    {0, 2, "0.00", "0"},
    {-0.0, 1, "-0.0", "-0"},
    {kInf, 2, "inf", "inf"},
    {-kInf, 2, "-inf", "-inf"},
};

void expectFormats() {
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.fixed);
        EXPECT_EQ(numbers::fixed(c.value, c.precision), c.fixed);
        EXPECT_EQ(numbers::general(c.value, c.precision), c.general);
    }
}

TEST(NumberText, WritesAsTheCLocaleDoes) {
    for (const FormatCase& c : kFormats) {  // the table holds what printf makes of each case
        SCOPED_TRACE(c.fixed);
        char printed[64];
        std::snprintf(printed, sizeof printed, "%.*f", c.precision, c.value);
        EXPECT_STREQ(printed, c.fixed);
        std::snprintf(printed, sizeof printed, "%.*g", c.precision, c.value);
        EXPECT_STREQ(printed, c.general);
    }
    expectFormats();
    EXPECT_EQ(numbers::general(1.0 / 3, 15), "0.333333333333333");
    // Precision 0 in general notation is read as one significant digit, which rounds 12.5 to
    // "1e+01".
    EXPECT_EQ(numbers::general(12.5, 0), "1e+01");  // no digits counts as one
    // 309 integer digits, the point and one decimal make 311 characters, which is past the
    // 128-byte first buffer and so exercises the growing one.
    EXPECT_EQ(numbers::fixed(1e308, 1).size(), 311u);
    EXPECT_EQ(numbers::shortest(0.1), "0.1");
    EXPECT_EQ(numbers::shortest(-2.5e300), "-2.5e+300");
    EXPECT_EQ(numbers::fixed(std::nan(""), 2), "nan");
}

TEST(NumberText, ReadsWholeNumbers) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // "+-1" and "--1" fail the check for a second sign, "1e999" overflows, and "2,5", "2.5V" and
    // "2.5 " leave text after the number.
    const Case cases[] = {
        {"2.5", 2.5},
        {"  -40", -40.0},
        {"+1.5e3", 1500.0},
        {".5", 0.5},
        {"7.", 7.0},
        {"1E-3", 0.001},
        {"inf", kInf},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"2,5", std::nullopt},
        {"2.5V", std::nullopt},
        {"+-1", std::nullopt},
        {"--1", std::nullopt},
        {"1e999", std::nullopt},
        {"2.5 ", std::nullopt},
        {"x1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(numbers::parseNumber(c.text), c.value);
    }
}

TEST(NumberText, ReadsTheLeadingNumber) {
    std::size_t length = 0;
    EXPECT_EQ(numbers::leadingNumber(" 12.5kHz", &length), 12.5);
    // One blank and "12.5" make five characters.
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(numbers::leadingNumber("-3e2,7", &length), -300.0);
    // Reading stops at the comma, so "-3e2" counts four characters.
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(numbers::leadingNumber("e5"), std::nullopt);
    EXPECT_EQ(numbers::leadingNumber("-"), std::nullopt);
}

TEST(NumberText, IgnoresACommaDecimalLocale) {
    for (const auto source : {CommaLocale::Source::Named, CommaLocale::Source::Environment}) {
        CommaLocale comma(source);
        // When the locale is missing, the constructor has already recorded a failure and the rest
        // is skipped.
        if (!comma.active()) return;
        char printed[32];
        std::snprintf(printed, sizeof printed, "%.1f", 2.5);
        // ASSERT stops the body if the locale did not take effect, because the format checks below
        // would then prove nothing.
        ASSERT_STREQ(printed, "2,5");  // the process does follow the locale
        expectFormats();
        EXPECT_EQ(numbers::parseNumber("2.5"), 2.5);
        EXPECT_EQ(numbers::parseNumber("2,5"), std::nullopt);
        std::size_t length = 0;
        EXPECT_EQ(numbers::leadingNumber("2.5V", &length), 2.5);
        EXPECT_EQ(length, 3u);
    }
}

}  // namespace
