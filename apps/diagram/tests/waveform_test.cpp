// Reading the waveform file: separators, line ends, number forms, a cut last line, malformed rows,
// and the command line that names the file.
#include "waveform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "arguments.h"

namespace qor::diagram {
namespace {

// Each case is parsed from memory. The case fixes the trace count, the kept rows, the rows counted
// as skipped, and whether an unterminated last line was left out. A line without its LF is dropped
// even when it looks complete, as "cut after CR" shows.
TEST(Waveform, ReadsWhatTheSimulationWrites) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t traces;
        std::size_t rows;
        std::size_t skipped;
        bool cut;
    };
    // Three comma-separated names give one time column and two traces, so every well-formed row
    // needs exactly three fields.
    const std::string header = "time[s],CLK:U1/3(Drv) [V],CLK:BP 1[V]";
    const Case cases[] = {
        {"CR LF", header + "\r\n0, 0, 0\r\n1E-10, 0.5, 0.25\r\n", 2, 2, 0, false},
        {"LF", header + "\n0, 0, 0\n1E-10, 0.5, 0.25\n", 2, 2, 0, false},
        {"comma without blank", header + "\r\n0,0,0\r\n1e-10,0.5,0.25\r\n", 2, 2, 0, false},
        {"header only", header + "\r\n", 2, 0, 0, false},
        {"header without line end", header, 2, 0, 0, false},
        {"time only", "time[s]\r\n0\r\n1.5E-09\r\n", 0, 2, 0, false},
        {"cut in a number", header + "\r\n0, 0, 0\r\n1E-10, 0.5, 0.2", 2, 1, 0, true},
        {"cut after a comma", header + "\r\n0, 0, 0\r\n1E-10, 0.5,", 2, 1, 0, true},
        {"cut after CR", header + "\r\n0, 0, 0\r\n1E-10, 0.5, 0.25\r", 2, 1, 0, true},
        {"row too short", header + "\r\n0, 0, 0\r\n1E-10, 0.5\r\n2E-10, 1, 1\r\n", 2, 2, 1, false},
        {"not a number", header + "\r\n0, 0, x\r\n1E-10, 0.5, 0.25\r\n", 2, 1, 1, false},
        {"infinity refused", header + "\r\n0, inf, 0\r\n1E-10, 0.5, 0.25\r\n", 2, 1, 1, false},
        {"time backwards", header + "\r\n1E-10, 0, 0\r\n0, 0.5, 0.25\r\n", 2, 1, 1, false},
        {"empty lines", header + "\r\n\r\n0, 0, 0\r\n\r\n", 2, 1, 0, false},
        {"five columns", "t,a,b,c,d,e\n0,1,2,3,4,5\n", 5, 1, 0, false},
    };
    // SCOPED_TRACE puts the case name on any failure, because all cases share the same assertions.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult r = ParseWaveform(c.text);
        ASSERT_TRUE(r.waveform) << r.error;
        const Waveform& w = *r.waveform;
        EXPECT_EQ(w.traces(), c.traces);
        EXPECT_EQ(w.rows(), c.rows);
        EXPECT_EQ(w.skippedRows, c.skipped);
        EXPECT_EQ(w.cutLastLine, c.cut);
        ASSERT_EQ(w.values.size(), w.traces());
        // Whatever is skipped or cut, each trace must keep exactly one value per kept time point.
        for (const auto& v : w.values) EXPECT_EQ(v.size(), w.rows());
    }

    // Exponent forms in either case and an explicit "e+02" must all come back as the same doubles
    // the writer meant.
    const Waveform w =
        *ParseWaveform(header + "\r\n0, 0, -3.3\r\n1.5E-09, 12.25, 1e+02\r\n").waveform;
    EXPECT_EQ(w.timeName, "time[s]");
    EXPECT_EQ(w.names[0], "CLK:U1/3(Drv) [V]");
    EXPECT_EQ(w.names[1], "CLK:BP 1[V]");
    EXPECT_EQ(w.time[1], 1.5e-9);
    EXPECT_EQ(w.values[0][1], 12.25);
    EXPECT_EQ(w.values[1][0], -3.3);
    EXPECT_EQ(w.values[1][1], 100.0);

    // The general number format: plain from 1E-04 up, exponent form below, up to 15 digits.
    const Waveform g = *ParseWaveform(
                            "time[s],a\r\n2.5E-05, -9.99999999999999E-05\r\n"
                            "0.0001, 123456789012345\r\n")
                            .waveform;
    // Both number forms meet at 1E-04: 2.5E-05 is in exponent form and 0.0001 is plain. A 15-digit
    // integer must survive as an exact double.
    ASSERT_EQ(g.rows(), 2u);
    EXPECT_EQ(g.time[0], 2.5e-5);
    EXPECT_EQ(g.values[0][0], -9.99999999999999e-5);
    EXPECT_EQ(g.time[1], 1e-4);
    EXPECT_EQ(g.values[0][1], 123456789012345.0);
}

// Every failure leaves waveform empty and fills error.
TEST(Waveform, EmptyOrUnreadableFilesAreReported) {
    // An empty text is refused before any line is looked at.
    EXPECT_FALSE(ParseWaveform("").waveform);
    // A blank first line yields neither a time name nor trace names, so the parser reports an
    // error rather than returning a waveform with no columns.
    EXPECT_FALSE(ParseWaveform("\r\n0, 1\r\n").waveform);
    const ReadResult missing = ReadWaveformFile("/nonexistent/BOARDNET.MCR");
    EXPECT_FALSE(missing.waveform);
    EXPECT_NE(missing.error.find("/nonexistent/BOARDNET.MCR"), std::string::npos);
}

// The fixed seed makes every run feed the same 2000 texts. A text the parser refuses is fine; only
// a returned waveform has to be consistent.
TEST(Waveform, ScrambledFilesNeverBreakTheReader) {
    // Pieces of real files in random order and random cuts: whatever is read is consistent.
    const std::string pieces[] = {
        "time[s]", ",",  ", ",  "\r\n", "\n",  "\r",    "0", "1.5E-09",
        "-3.3",    "e",  "E+",  "nan",  "inf", "1e999", " ", "CLK:U1/3(Drv) [V]",
        "",        "\0", "\xff"};
    std::mt19937 random(21);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int count = static_cast<int>(random() % 60);
        // Up to 59 pieces per text, so separators, cut numbers and line ends land in arbitrary
        // combinations.
        for (int k = 0; k < count; ++k) text += pieces[random() % std::size(pieces)];
        const ReadResult r = ParseWaveform(text);
        if (!r.waveform) continue;
        const Waveform& w = *r.waveform;
        ASSERT_EQ(w.values.size(), w.traces());
        for (const auto& v : w.values) ASSERT_EQ(v.size(), w.rows());
        // Rows whose time runs backwards are dropped, so the kept times must never decrease.
        ASSERT_TRUE(std::is_sorted(w.time.begin(), w.time.end()));
        // ParseNumber refuses nan, inf and out-of-range values, so no kept time may be non-finite.
        for (const double t : w.time) ASSERT_TRUE(std::isfinite(t));
    }
}

TEST(Waveform, NumbersAndValuesBetweenRows) {
    EXPECT_EQ(ParseNumber(" 1.5E-09 "), 1.5e-9);
    EXPECT_EQ(ParseNumber("+2"), 2.0);
    EXPECT_EQ(ParseNumber("-0.25"), -0.25);
    EXPECT_FALSE(ParseNumber(""));
    // The conversion stops at the comma, so the field is not consumed whole and is refused.
    EXPECT_FALSE(ParseNumber("1,5"));
    EXPECT_FALSE(ParseNumber("nan"));
    // 1e999 is beyond double range and must be refused, not turned into infinity.
    EXPECT_FALSE(ParseNumber("1e999"));

    // Rows at t = 0, 1 and 3 with values 0, 10 and 30 give interpolation intervals of unequal
    // length.
    const Waveform w = *ParseWaveform("t,a\n0,0\n1,10\n3,30\n").waveform;
    EXPECT_EQ(*w.valueAt(0, 0.5), 5.0);
    // t = 2 falls between rows at 1 and 3: 10 + (30 - 10) * (2 - 1) / (3 - 1) = 20.
    EXPECT_EQ(*w.valueAt(0, 2), 20.0);
    EXPECT_EQ(*w.valueAt(0, -1), 0.0) << "held before the first row";
    EXPECT_EQ(*w.valueAt(0, 9), 30.0) << "and after the last";
    // Trace index 1 does not exist, since there is only trace "a".
    EXPECT_FALSE(w.valueAt(1, 0));
    // A header-only file has a trace but no rows, so there is nothing to interpolate or hold.
    EXPECT_FALSE(ParseWaveform("t,a\n").waveform->valueAt(0, 0));
}

// The simulation passes one argument, "wave,profile", possibly quoted. The options are additions
// the simulation never sends.
TEST(Arguments, TheSimulationsOneArgumentAndOurOptions) {
    struct Case {
        std::vector<std::string> args;
        const char* wave;
        const char* profile;
        const char* snapshot;
        const char* measure;
        bool error;
    };
    // "/a,b/BOARDNET.MCR,/cfg/x.ini" expects the split at the last comma, so a comma inside the
    // wave path survives. "w.mcr," leaves the profile empty, and three positional arguments are an
    // error.
    const Case cases[] = {
        {{"/job/BOARDNET.MCR,/cfg/qor32.ini"},
         "/job/BOARDNET.MCR",
         "/cfg/qor32.ini",
         "",
         "",
         false},
        {{"\"/job/BOARDNET.MCR,/cfg/qor32.ini\""},
         "/job/BOARDNET.MCR",
         "/cfg/qor32.ini",
         "",
         "",
         false},
        {{"/a,b/BOARDNET.MCR,/cfg/x.ini"}, "/a,b/BOARDNET.MCR", "/cfg/x.ini", "", "", false},
        {{"/job/BOARDNET.MCR", "/cfg/qor32.ini"},
         "/job/BOARDNET.MCR",
         "/cfg/qor32.ini",
         "",
         "",
         false},
        {{"w.mcr"}, "w.mcr", "", "", "", false},
        {{"w.mcr,"}, "w.mcr", "", "", "", false},
        {{"w.mcr,p.ini", "--snapshot", "s.png"}, "w.mcr", "p.ini", "s.png", "", false},
        {{"--measure", "w.mcr"}, "", "", "", "w.mcr", false},
        {{"--snapshot"}, "", "", "", "", true},
        {{"--frobnicate", "w.mcr"}, "", "", "", "", true},
        {{}, "", "", "", "", true},
        {{"a", "b", "c"}, "", "", "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args.front());
        const Arguments a = ParseArguments(c.args);
        // The error text is printed on mismatch, so an unexpected refusal shows its reason.
        EXPECT_EQ(!a.error.empty(), c.error) << a.error;
        if (c.error) continue;
        EXPECT_EQ(a.wavePath, c.wave);
        EXPECT_EQ(a.profile, c.profile);
        EXPECT_EQ(a.snapshot, c.snapshot);
        EXPECT_EQ(a.measure, c.measure);
    }
    // --help and --version only set their flags; --version must not be treated as an error.
    EXPECT_TRUE(ParseArguments({"--help"}).help);
    EXPECT_TRUE(ParseArguments({"--version"}).version);
    EXPECT_TRUE(ParseArguments({"--version"}).error.empty());
}

}  // namespace
}  // namespace qor::diagram
