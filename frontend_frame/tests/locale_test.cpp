// The front ends' numbers in text under a decimal-comma process locale (a German desktop): value
// texts, .enp files, list fields, profile values and displayed lengths come out and read back
// exactly as under the C locale.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "qor/frontend/list_parser.h"
#include "qor/frontend/net_parameters.h"
#include "qor/frontend/number_format.h"
#include "qor/frontend/text_utils.h"
#include "qor/platform/profile.h"
#include "qor/platform/testing/comma_locale.h"

namespace qor::frontend {
namespace {

using locale_test::CommaLocale;

// Net names and slots shared by netIndex and netName, so a written .enp text reads back into the
// same slots.
const std::map<std::string, int32_t> kNets{{"VCC", 1}, {"CLK", 2}, {"DATA", 3}};

// Looks a net up by name and gives 0 for a name that is not in kNets.
int32_t netIndex(const std::string& name) {
    const auto it = kNets.find(name);
    return it == kNets.end() ? 0 : it->second;
}

// Reverse lookup by a scan over kNets; an index that no entry holds gives an empty name.
std::string netName(int32_t index) {
    for (const auto& [name, i] : kNets)
        if (i == index) return name;
    return {};
}

// Every text the routines make of a few values, and every value they read from a few texts.
struct Results {
    std::vector<std::string> texts;
    std::vector<double> values;
    bool operator==(const Results&) const = default;
};

// Runs each formatter over five values and each reader over seven texts in a fixed order, so two
// runs under different locales can be compared index by index. Each value adds eight texts, so
// texts holds 40 entries, and each text adds two values before the list fields are appended.
Results results() {
    Results r;
    for (const double v : {2.5, -0.125, 1234.5678, 3.3e-9, 12.5e6}) {
        r.texts.push_back(FormatNumber(v, "#0.0000#"));
        r.texts.push_back(FormatNumber(v, "###0.000"));
        r.texts.push_back(GeneralNumber(v));
        r.texts.push_back(FormatEngValue(v, "V"));
        r.texts.push_back(TemperatureText(v, kCentigrade, "\xB0"));
        // The value is scaled by 1e5 before it is measured, e.g. 2.5 is passed as 250000.
        r.texts.push_back(LengthText(v * 1e5, kUnitInch));
        r.texts.push_back(LengthText(v * 1e5, kUnitMillimetre));
        r.texts.push_back(AngleText(v * 1000));
    }
    // "2,5" is read as well, so its result under the comma locale must match whatever the C locale
    // gives, not the locale's own reading.
    for (const char* t : {"2.5", "2,5", " -1.25e3 mm", "7.5 inch", "3.3kHz", "12.5M", ".5"}) {
        r.values.push_back(TextToNumber(t));
        r.values.push_back(ParseEngValue(t));
    }
    const ParsedList fields = ParseList("All,BL,10400000.5,-2.25,1e-3");
    // ParsedList fields count from 1, and all five are read, including the non-numeric "All" and
    // "BL".
    for (int i = 1; i <= fields.count(); ++i) r.values.push_back(fields.number(i));
    return r;
}

TEST(CommaLocale, TextsAndValuesAsUnderTheCLocale) {
    // Computed before any CommaLocale exists, so this is the reference under the starting locale.
    const Results plain = results();
    // texts[0] is FormatNumber(2.5, "#0.0000#") and texts[3] is FormatEngValue(2.5, "V").
    EXPECT_EQ(plain.texts[0], "2.5000");  // spot checks of the plain results
    EXPECT_EQ(plain.texts[3], "2.5V");
    EXPECT_DOUBLE_EQ(plain.values[0], 2.5);
    // Each way of switching the locale is tried in turn.
    for (const auto source : {CommaLocale::Source::Named, CommaLocale::Source::Environment}) {
        CommaLocale comma(source);
        // A machine where the locale cannot be set passes without checks; the return leaves the
        // whole test, so the later source is not tried either.
        if (!comma.active()) return;
        const Results commaResults = results();
        EXPECT_EQ(commaResults.texts, plain.texts);
        // Vector equality compares doubles exactly, so a reading may not differ even in its last
        // bit.
        EXPECT_EQ(commaResults.values, plain.values);
    }
}

// Under the locale's printf a voltage of 2.5 became "2,5V": the line got six fields and was
// skipped when the file was loaded again.
TEST(CommaLocale, NetParameterFileWrittenAndReadBack) {
    for (const auto source : {CommaLocale::Source::Named, CommaLocale::Source::Environment}) {
        CommaLocale comma(source);
        if (!comma.active()) return;
        NetParamTable table;
        table.set(1, 2.5, 12.5e6);
        table.set(2, 3.3, 33.3e3);
        table.set(3, 0.75, 1.5e9);
        const std::string text = NetParameterText(table, netName);
        // The text pins dot decimals, engineering prefixes, five comma fields per line and CRLF
        // endings.
        EXPECT_EQ(text,
                  "VCC,2.5V,x ,x,12.5MHz\r\nCLK,3.3V,x ,x,33.3kHz\r\nDATA,750mV,x ,x,1.5GHz\r\n");
        NetParamTable back;
        // false loads without appending; all three lines must apply and none may be skipped.
        const NetParameterLoad loaded = LoadNetParameters(text, false, back, netIndex);
        EXPECT_EQ(loaded.applied, 3);
        EXPECT_EQ(loaded.skipped, 0);
        double voltage = 0, frequency = 0;
        ASSERT_TRUE(back.get(1, voltage, frequency));
        EXPECT_DOUBLE_EQ(voltage, 2.5);
        EXPECT_DOUBLE_EQ(frequency, 12.5e6);
        ASSERT_TRUE(back.get(3, voltage, frequency));
        EXPECT_DOUBLE_EQ(voltage, 0.75);
        EXPECT_DOUBLE_EQ(frequency, 1.5e9);
    }
}

TEST(CommaLocale, ProfileNumbersWrittenAndReadBack) {
    testing::ScratchDir dir;
    const std::string ini = dir.file("qor32.ini");
    // Only the environment source is used here.
    CommaLocale comma(CommaLocale::Source::Environment);
    if (!comma.active()) return;
    ASSERT_TRUE(profile::writeString(ini, "Qor32", "Step", FormatNumber(0.254, "###0.000")));
    ASSERT_TRUE(profile::writeString(ini, "Qor32", "Limit", GeneralNumber(-1.5e-7)));
    ASSERT_TRUE(profile::writeString(ini, "Colors", "Color#3", DecimalText(16711680)));
    std::stringstream text;
    text << std::ifstream(ini).rdbuf();
    // The lines as stored: CRLF endings, GeneralNumber's exponent form and the blank that
    // DecimalText puts before the number.
    for (const char* line : {"Step=0.254\r\n", "Limit=-1.5E-07\r\n", "Color#3= 16711680\r\n"})
        EXPECT_NE(text.str().find(line), std::string::npos) << line << " in " << text.str();
    EXPECT_DOUBLE_EQ(TextToNumber(profile::readString(ini, "Qor32", "Step")), 0.254);
    EXPECT_DOUBLE_EQ(ParseList(profile::readString(ini, "Qor32", "Limit")).number(1), -1.5e-7);
    // The 0 is the fallback that readInt returns when the key is missing.
    EXPECT_EQ(profile::readInt(ini, "Colors", "Color#3", 0), 16711680);
}

}  // namespace
}  // namespace qor::frontend
