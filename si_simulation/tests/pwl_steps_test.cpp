/*
 * Checks the PWL step helpers. ParsePwlText turns "time,voltage" lines with engineering prefixes
 * into PwlStep values tagged with a net and node, and counts the lines it refuses. ReadPwlFile
 * reads a file through the injected files and reports failures in the recorded message box.
 * FirstDecreasingStep and CheckStepTimes check that times never go down. ResizeSteps and
 * SetDisplayWindow change a step list in place.
 */
#include "qor/si/pwl_steps.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fixture.h"

namespace qor::si {
namespace {

using testing::RecordedFiles;
using testing::ScratchDir;

TEST(PwlFileTest, ReadsTimeAndVoltagePerLine) {
    // CRLF line ends are accepted. Every step gets net 4 and node 9, and the display window starts
    // at 0.
    const PwlFileRead read = ParsePwlText("0,0\r\n1n,3.3\r\n20n,3.3\r\n21n,0\r\n", 4, 9);
    ASSERT_EQ(read.steps.size(), 4u);
    EXPECT_EQ(read.refused, 0);
    const double expected[] = {0, 1e-9, 20e-9, 21e-9};
    for (size_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(read.steps[i].Time, expected[i]) << i;
    EXPECT_EQ(read.steps[1].Voltage, 3.3);
    EXPECT_EQ(read.steps[3].Voltage, 0);
    for (const PwlStep& s : read.steps) {
        EXPECT_EQ(s.Net, 4);
        EXPECT_EQ(s.Node, 9);
        EXPECT_EQ(s.DisplayStart, 0);
        EXPECT_EQ(s.DisplayEnd, 0);
    }
}

TEST(PwlFileTest, FieldsKeepTheirPrefixLetters) {
    struct Case {
        const char* line;
        size_t steps;
        double time, voltage;
    };
    // In " 2 n , 1,5 " the commas split fields, so the voltage is the "1" and the trailing "5" is
    // an ignored third field. ParseStepValue itself reads " 1,5n " as 1.5e-9 (see below).
    const Case cases[] = {
        {"1m,500m", 1, 1e-3, 0.5},  // milli stays milli
        {"1f,1", 1, 1e-15, 1},      // femto
        {" 2 n , 1,5 ", 1, 2e-9, 1},
        {"1u,2k", 1, 1e-6, 2000},
        {"3", 0, 0, 0},  // a single number is skipped
        {"", 0, 0, 0},   // so is an empty line
        {"1n,2,ignored", 1, 1e-9, 2},
        {",", 1, 0, 0},  // two empty fields count as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const PwlFileRead read = ParsePwlText(c.line, 1, 1);
        ASSERT_EQ(read.steps.size(), c.steps);
        if (c.steps) {
            EXPECT_DOUBLE_EQ(read.steps[0].Time, c.time);
            EXPECT_DOUBLE_EQ(read.steps[0].Voltage, c.voltage);
        }
    }
}

TEST(PwlFileTest, ValuesThatAreNotFiniteAreRefused) {
    // Texts the value reader may take for infinite or not-a-number values: whatever it makes of
    // them, no step ever holds such a value.
    const PwlFileRead read = ParsePwlText("0,0\ninf,1\n1n,nan\n1e300T,1\n2n,-1e300T\n3n,1\n", 1, 1);
    EXPECT_EQ(read.steps.size() + static_cast<size_t>(read.refused), 6u);
    EXPECT_GE(read.refused, 1) << "1e300T overflows";
    for (const PwlStep& s : read.steps) {
        EXPECT_TRUE(std::isfinite(s.Time));
        EXPECT_TRUE(std::isfinite(s.Voltage));
    }
    // The last line "3n,1" is still kept after the refused ones.
    EXPECT_DOUBLE_EQ(read.steps.back().Time, 3e-9);
    EXPECT_DOUBLE_EQ(*ParseStepValue(" 1,5n "), 1.5e-9);
    // An empty value parses to 0 rather than failing.
    EXPECT_EQ(*ParseStepValue(""), 0);
}

TEST(PwlFileTest, FilesAreReadThroughTheLineFiles) {
    ScratchDir dir;
    RecordedFiles recorded;
    const std::string path = dir.write("source.pwl", "0,0\n1n,3.3\n20n,3.3\n21n,0");
    const auto read = ReadPwlFile(recorded.files, path, 2, 3);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->steps.size(), 4u);
    // A successful read shows no message.
    EXPECT_TRUE(recorded.box.shown.empty());

    // A missing file gives no result and exactly one message naming the path.
    EXPECT_FALSE(ReadPwlFile(recorded.files, dir.file("missing.pwl"), 2, 3));
    ASSERT_EQ(recorded.box.shown.size(), 1u);
    EXPECT_EQ(recorded.box.shown[0].text, "Can't read file: " + dir.file("missing.pwl"));
}

TEST(PwlStepsTest, AcceptReportsTheFirstDecreasingTime) {
    RecordedFiles recorded;
    // Times 0, 2n, 1n, 0.5n: the third step is the first below its predecessor, so 3 is reported
    // as a 1-based step number; 0 means none.
    std::vector<PwlStep> steps = ParsePwlText("0,0\n2n,1\n1n,0\n0.5n,0\n", 1, 1).steps;
    EXPECT_EQ(FirstDecreasingStep(steps), 3);
    EXPECT_FALSE(CheckStepTimes(steps, recorded.messages));
    ASSERT_EQ(recorded.box.shown.size(), 1u);
    EXPECT_EQ(recorded.box.shown[0].text, "Incorrect Time value - Step:  3");

    steps = ParsePwlText("0,0\n1n,1\n1n,0\n", 1, 1).steps;
    EXPECT_EQ(FirstDecreasingStep(steps), 0) << "equal times are accepted";
    EXPECT_TRUE(CheckStepTimes(steps, recorded.messages));
    // An empty list passes without a message, so the box still holds only the first one.
    EXPECT_TRUE(CheckStepTimes({}, recorded.messages));
    EXPECT_EQ(recorded.box.shown.size(), 1u);
}

TEST(PwlStepsTest, StepCountsOutsideOneToTwoThousandAreIgnored) {
    std::vector<PwlStep> steps = ParsePwlText("0,0\n1,1\n2,2\n3,3\n4,4\n", 1, 1).steps;
    struct Case {
        double count;
        bool changed;
        size_t size;
    };
    // Counts are rounded before the 1-2000 check: 2.5 becomes 2 and 3.5 becomes 4, so halves go to
    // the even count. 0.4 rounds to 0 and is refused like 0 and 2001.
    const Case cases[] = {{0, false, 5}, {2001, false, 5}, {-1, false, 5}, {0.4, false, 5},
                          {3, true, 3},  {2.5, true, 2},   {3.5, true, 4}, {2000, true, 2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<PwlStep> s = steps;
        EXPECT_EQ(ResizeSteps(s, c.count, 7, 8), c.changed);
        ASSERT_EQ(s.size(), c.size);
        if (c.changed) {
            for (size_t i = 0; i < std::min<size_t>(s.size(), 5); ++i)
                EXPECT_EQ(s[i].Time, static_cast<double>(i)) << "kept in front";
            // Added steps take the net and node passed in; existing steps keep their place at the
            // front.
            EXPECT_EQ(s.back().Net, 7);
            EXPECT_EQ(s.back().Node, 8);
        }
    }
    std::vector<PwlStep> s = steps;
    // A NaN count is refused and leaves the list unchanged.
    EXPECT_FALSE(ResizeSteps(s, std::nan(""), 7, 8));
}

TEST(PwlStepsTest, SelectedRowsSetTheDisplayWindow) {
    std::vector<PwlStep> steps = ParsePwlText("0.5n,0\n1n,1\n2n,1\n3n,0\n", 1, 1).steps;
    // Rows count from 1 with row 0 as a header. Row 2 is steps[1] at 1 ns and row 4 is steps[3] at
    // 3 ns, and the window is stored on steps[0].
    ASSERT_TRUE(SetDisplayWindow(steps, 2, 4));
    EXPECT_DOUBLE_EQ(steps[0].DisplayStart, 1e-9);
    EXPECT_DOUBLE_EQ(steps[0].DisplayEnd, 3e-9);
    ASSERT_TRUE(SetDisplayWindow(steps, 0, 1)) << "the header row counts as time 0";
    EXPECT_EQ(steps[0].DisplayStart, 0);
    EXPECT_DOUBLE_EQ(steps[0].DisplayEnd, 0.5e-9);
    // The start row must be before the end row, and the end row must exist: 5 is past the fourth
    // step.
    EXPECT_FALSE(SetDisplayWindow(steps, 3, 3));
    EXPECT_FALSE(SetDisplayWindow(steps, 3, 5));
    std::vector<PwlStep> none;
    EXPECT_FALSE(SetDisplayWindow(none, 0, 1));
}

}  // namespace
}  // namespace qor::si
