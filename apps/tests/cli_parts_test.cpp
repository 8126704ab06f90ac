// The batch tool's parts without a design: number and value checks, the parameters file, device
// matching by value, net selection, text helpers and the complete-or-nothing result set.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "command_line.h"
#include "design_target.h"
#include "nets_filter.h"
#include "result_set.h"
#include "thermal_inputs.h"

namespace qor::cli {
namespace {

namespace fs = std::filesystem;

// parseNumber accepts decimal and exponent forms with a sign and surrounding spaces, and returns
// nullopt for hex, empty text, infinities, NaN, out-of-range values such as 1e999, comma decimals
// and a trailing unit such as "3W".
TEST(ParseNumber, TakesPlainDecimalsOnly) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    for (const Case& c :
         {Case{"25", 25.0}, Case{"-40.5", -40.5}, Case{"+1.5", 1.5}, Case{"1e-3", 1e-3},
          Case{" 2 ", 2.0}, Case{"0x10", std::nullopt}, Case{"abc", std::nullopt},
          Case{"", std::nullopt}, Case{"inf", std::nullopt}, Case{"nan", std::nullopt},
          Case{"-infinity", std::nullopt}, Case{"1e999", std::nullopt}, Case{"1,5", std::nullopt},
          Case{"3W", std::nullopt}}) {
        // Labels any failure with the case's text, so a failing row of the table can be told from
        // the others.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseNumber(c.text), c.value);
    }
    // parseWholeNumber takes plain integers only: hex and fractions both give nullopt.
    EXPECT_EQ(parseWholeNumber("12"), 12);
    EXPECT_EQ(parseWholeNumber("0x10"), std::nullopt);
    EXPECT_EQ(parseWholeNumber("1.5"), std::nullopt);
}

// The unit is optional and its case is ignored ("3.3v"), while the prefix case matters: "M" scales
// by 1e6 and "m" by 1e-3, so "25mhz" is 0.025 Hz and the flag reports it. A trailing unknown unit,
// NaN, hex and "1e308G" (too large once scaled) are refused.
TEST(ParseEngineeringValue, ReadsPrefixesAndSaysWhenMilliWasUsed) {
    struct Case {
        const char* text;
        const char* unit;
        std::optional<double> value;
        bool milli;
    };
    for (const Case& c :
         {Case{"25MHz", "Hz", 25e6, false}, Case{"25M", "Hz", 25e6, false},
          Case{"25mhz", "Hz", 25e-3, true}, Case{"25m", "Hz", 25e-3, true},
          Case{"100k", "Hz", 1e5, false}, Case{"3.3", "V", 3.3, false},
          Case{"3.3V", "V", 3.3, false}, Case{"3.3v", "V", 3.3, false},
          Case{"500mV", "V", 0.5, true}, Case{"abc", "V", std::nullopt, false},
          Case{"3.3X", "V", std::nullopt, false}, Case{"nan", "V", std::nullopt, false},
          Case{"0x10", "V", std::nullopt, false}, Case{"1e308G", "Hz", std::nullopt, false}}) {
        SCOPED_TRACE(c.text);
        // Reset for each case, so a true flag can only come from this call.
        bool milli = false;
        const auto v = parseEngineeringValue(c.text, c.unit, &milli);
        // ASSERT ends the case when only one side holds a value, so the dereferences below never
        // touch an empty optional.
        ASSERT_EQ(v.has_value(), c.value.has_value());
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.value);
            // The flag is checked only when a value came back; after a refusal its state is not
            // part of the contract.
            EXPECT_EQ(milli, c.milli);
        }
    }
}

TEST(ParameterFile, ReadsColumnsInAnyOrderAndNamesTheFaultyLine) {
    std::map<std::string, ComponentSettings> s;
    std::string error;
    // The text mixes a '#' comment line, columns in non-default order, a quoted component name
    // with a space, a blank line and empty fields. Empty fields leave an optional unset rather
    // than zero, and R1, whose fields are all empty, still gets an entry.
    ASSERT_TRUE(
        parseParameterFile("# powers\ncomponent,theta_ca,power_w,heatsink\n"
                           "U1,,0.5,\n\"Q 1\",40,1.25,8\n\nR1,,,\n",
                           "p.csv", s, error))
        << error;
    // Three entries: the comment line and the blank line add none.
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s["U1"].powerW, 0.5);
    EXPECT_FALSE(s["U1"].thetaCaCPerW.has_value());
    EXPECT_EQ(s["Q 1"].thetaCaCPerW, 40.0);
    EXPECT_EQ(s["Q 1"].heatsinkCPerW, 8.0);
    EXPECT_FALSE(s["R1"].powerW.has_value());

    struct Case {
        const char* text;
        const char* message;
    };
    // Each text must be refused with the fragment in the error: an empty file, a header without
    // the component column, an unknown or repeated column, a hex, NaN, too large or negative
    // value, an extra field and a row without a component name.
    for (const Case& c : {Case{"", "empty"}, Case{"ref,power_w\n", "line 1"},
                          Case{"component,power\n", "unknown column 'power'"},
                          Case{"component,power_w,power_w\n", "given twice"},
                          Case{"component,power_w\nU1,0x10\n", "line 2: power_w of U1 is '0x10'"},
                          Case{"component,power_w\nU1,nan\n", "line 2"},
                          Case{"component,power_w\nU1,1e300\n", "line 2"},
                          Case{"component,power_w\nU1,-1\n", "line 2"},
                          Case{"component,power_w\nU1,1,2\n", "more fields"},
                          Case{"component,power_w\n,1\n", "no component"}}) {
        SCOPED_TRACE(c.text);
        std::map<std::string, ComponentSettings> ignored;
        // The map's contents after a refusal are not checked.
        EXPECT_FALSE(parseParameterFile(c.text, "p.csv", ignored, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// The table pins down both the matches (a maker prefix before the value, or a suffix on the value
// past the device name) and the near misses: equal names in any case, a digit added after
// ("LM78055"), values that look like passives, a longer prefix and affixes on both sides.
TEST(DeviceMatching, FindsValuesWithoutMakerPrefixOrSuffix) {
    struct Case {
        const char* value;
        const char* device;
        bool matches;
    };
    for (const Case& c : {Case{"7805", "LM7805", true}, Case{"7805", "MC7805", true},
                          Case{"lm7805", "LM7805", false},  // equal: the library found it
                          Case{"NE555P", "NE555", true}, Case{"LM358DR", "LM358", true},
                          Case{"328P", "ATMEGA328P", false}, Case{"100", "R100", false},
                          Case{"10uF", "C10UF", false}, Case{"7805", "LM78055", false},
                          Case{"AB7805", "7805X", false}}) {
        SCOPED_TRACE(std::string(c.value) + " / " + c.device);
        EXPECT_EQ(matchesWithoutMakerAffixes(c.value, c.device), c.matches);
    }
}

// Ground and supply names are recognised with a hierarchy path, a sign, a voltage such as "3V3" or
// "+3.3V", and "Earth".
TEST(NetSelection, TellsGroundAndSupplyNetsFromSignals) {
    for (const char* name : {"GND",     "gnd",  "AGND",  "GNDA",  "PGND", "/power/GND", "VCC",
                             "VCC_PIC", "VDD",  "VDDIO", "VSS",   "VEE",  "VBUS",       "VIN",
                             "+5V",     "-12V", "3V3",   "+3.3V", "+VCC", "V+",         "Earth"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(isGroundOrSupplyNet(name));
    }
    for (const char* name : {"CLK", "/SDA", "Net-(U1-Pad3)", "VIDEO_OUT", "VSYNC", "V_SENSE",
                             "DATA5V", "RESET", "GNDSENSE_N"}) {
        SCOPED_TRACE(name);
        // Of the signal-like names only "GNDSENSE_N" counts as ground or supply; the expectation
        // is written as that comparison.
        EXPECT_EQ(isGroundOrSupplyNet(name), std::string(name) == "GNDSENSE_N");
    }
}

// padRight counts characters, not bytes: "3,3kΩ" is five characters (the Ω takes two bytes in
// UTF-8), so one space brings it to six, and text longer than the width is never cut. fixedText
// rounds to the given decimals with a point, and csvField quotes a field holding a comma and
// doubles inner quotes.
TEST(TextHelpers, PadByCharactersAndWriteDecimalPoints) {
    EXPECT_EQ(padRight("R1", 5), "R1   ");
    EXPECT_EQ(padRight("3,3k\u03A9", 6), "3,3k\u03A9 ");
    EXPECT_EQ(padRight("toolong", 3), "toolong");
    EXPECT_EQ(fixedText(25.04, 1), "25.0");
    EXPECT_EQ(fixedText(-0.125, 2), "-0.12");
    EXPECT_EQ(csvField("3,3K"), "\"3,3K\"");
    EXPECT_EQ(csvField("a\"b"), "\"a\"\"b\"");
}

class ResultSetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // One folder per test, named after the test, removed first so files left by an earlier run
        // cannot change the outcome.
        root_ = fs::temp_directory_path() /
                ("qor32-resultset-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    static std::string read(const fs::path& file) {
        std::ifstream in(file);
        // A missing file reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // No staging folder is left beside the output.
    void expectNoStaging() {
        // Only the top level of root_ is scanned, which is where the staging folder lies next to
        // the output.
        for (const auto& e : fs::directory_iterator(root_))
            EXPECT_EQ(e.path().filename().string().find(".qor32-"), std::string::npos) << e.path();
    }
    fs::path root_;
};

// The output folder does not exist until commit, and files made through scratch() stay in staging:
// only writeText results are carried over.
TEST_F(ResultSetTest, NewFolderAppearsWhole) {
    std::string error;
    {
        ResultSet set;
        ASSERT_TRUE(set.open(root_ / "out", error)) << error;
        ASSERT_TRUE(set.writeText("a.csv", "new a", error));
        ASSERT_TRUE(set.writeText("b.json", "new b", error));
        std::ofstream(set.scratch("profile.ini")) << "scratch";
        EXPECT_FALSE(fs::exists(root_ / "out"));
        ASSERT_TRUE(set.commit(error)) << error;
    }
    EXPECT_EQ(read(root_ / "out" / "a.csv"), "new a");
    EXPECT_EQ(read(root_ / "out" / "b.json"), "new b");
    EXPECT_FALSE(fs::exists(root_ / "out" / "profile.ini"));
    expectNoStaging();
}

// Destroying a set without commit leaves the old files; discardActive(), called on the class
// rather than the object, drops the open set's staging so a new folder never appears.
TEST_F(ResultSetTest, UnfinishedSetChangesNothing) {
    fs::create_directories(root_ / "out");
    std::ofstream(root_ / "out" / "a.csv") << "old a";
    std::string error;
    {
        ResultSet set;
        ASSERT_TRUE(set.open(root_ / "out", error));
        ASSERT_TRUE(set.writeText("a.csv", "new a", error));
    }  // stopped before commit
    EXPECT_EQ(read(root_ / "out" / "a.csv"), "old a");
    {
        ResultSet set;
        ASSERT_TRUE(set.open(root_ / "fresh", error));
        ASSERT_TRUE(set.writeText("a.csv", "new a", error));
        ResultSet::discardActive();  // the way out of a stopped run
    }
    EXPECT_FALSE(fs::exists(root_ / "fresh"));
    expectNoStaging();
}

// open() creates missing parent folders, and an uncommitted set removes them again, up to root_/a;
// a second set then commits into the same path.
TEST_F(ResultSetTest, MissingParentFoldersAreMadeAndRemovedWhenNothingArrives) {
    std::string error;
    {
        ResultSet set;
        ASSERT_TRUE(set.open(root_ / "a" / "b" / "out", error)) << error;
        ASSERT_TRUE(set.writeText("a.csv", "new a", error));
    }
    EXPECT_FALSE(fs::exists(root_ / "a"));
    {
        ResultSet set;
        ASSERT_TRUE(set.open(root_ / "a" / "b" / "out", error)) << error;
        ASSERT_TRUE(set.writeText("a.csv", "new a", error));
        ASSERT_TRUE(set.commit(error)) << error;
    }
    EXPECT_EQ(read(root_ / "a" / "b" / "out" / "a.csv"), "new a");
}

// A folder in place of b.json makes the move fail: commit returns false, names that file and
// leaves a.csv with its old text.
TEST_F(ResultSetTest, FailedMoveKeepsTheOldSetAndSaysWhich) {
    fs::create_directories(root_ / "out" / "b.json");  // a folder where a result goes
    std::ofstream(root_ / "out" / "a.csv") << "old a";
    std::string error;
    ResultSet set;
    ASSERT_TRUE(set.open(root_ / "out", error));
    ASSERT_TRUE(set.writeText("a.csv", "new a", error));
    ASSERT_TRUE(set.writeText("b.json", "new b", error));
    EXPECT_FALSE(set.commit(error));
    EXPECT_NE(error.find("b.json"), std::string::npos) << error;
    EXPECT_EQ(read(root_ / "out" / "a.csv"), "old a");
    EXPECT_TRUE(fs::is_directory(root_ / "out" / "b.json"));
}

// Files of the existing folder that the set does not write, such as notes.txt, stay as they were.
TEST_F(ResultSetTest, ExistingFolderGetsEveryNewFile) {
    fs::create_directories(root_ / "out");
    std::ofstream(root_ / "out" / "a.csv") << "old a";
    std::ofstream(root_ / "out" / "notes.txt") << "mine";
    std::string error;
    ResultSet set;
    ASSERT_TRUE(set.open(root_ / "out", error));
    ASSERT_TRUE(set.writeText("a.csv", "new a", error));
    ASSERT_TRUE(set.commit(error)) << error;
    EXPECT_EQ(read(root_ / "out" / "a.csv"), "new a");
    EXPECT_EQ(read(root_ / "out" / "notes.txt"), "mine");
    expectNoStaging();
}

TEST_F(ResultSetTest, RefusesAFileAsTheOutputFolder) {
    std::ofstream(root_ / "out") << "a file";
    std::string error;
    ResultSet set;
    // A regular file at the output path is refused already at open().
    EXPECT_FALSE(set.open(root_ / "out", error));
    EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
}

// checkDesignTarget classifies the design path against the board input, and designTargetRefusal
// returns empty text when writing is allowed. Forcing lifts only the refusal for a file that is
// not a design; the board itself and a folder stay refused, and an existing design or a new path
// are allowed either way.
TEST(DesignTarget, RefusesTheBoardAndOtherFiles) {
    const fs::path root = fs::temp_directory_path() / "qor32-design-target";
    fs::remove_all(root);
    fs::create_directories(root / "folder.qdb");
    std::ofstream(root / "b.kicad_pcb") << "(kicad_pcb)";
    std::ofstream(root / "notes.txt") << "text";
    // The explicit length keeps the NUL byte after the SQLite file header, which a plain C-string
    // constructor would stop at; this header is what sets old.qdb apart from notes.txt.
    std::ofstream(root / "old.qdb") << std::string("SQLite format 3\0rest", 20);
    using apps::DesignTarget;
    struct Case {
        const char* design;
        DesignTarget target;
        bool refusedUnforced, refusedForced;
    };
    for (const Case& c : {Case{"b.kicad_pcb", DesignTarget::kIsInput, true, true},
                          Case{"./b.kicad_pcb", DesignTarget::kIsInput, true, true},
                          Case{"notes.txt", DesignTarget::kNotADesign, true, false},
                          Case{"folder.qdb", DesignTarget::kNotAFile, true, true},
                          Case{"old.qdb", DesignTarget::kReplace, false, false},
                          Case{"new.qdb", DesignTarget::kNew, false, false}}) {
        SCOPED_TRACE(c.design);
        const fs::path design = root / c.design;
        const DesignTarget t = apps::checkDesignTarget(root / "b.kicad_pcb", design);
        EXPECT_EQ(t, c.target);
        EXPECT_EQ(!apps::designTargetRefusal(t, design.string(), false).empty(), c.refusedUnforced);
        EXPECT_EQ(!apps::designTargetRefusal(t, design.string(), true).empty(), c.refusedForced);
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace qor::cli
