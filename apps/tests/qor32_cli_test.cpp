// qor32 as a user and a CI job meet it: refused inputs name the option at fault, results appear
// completely or not at all, stops end the run at once, and the tool finds its profile from
// wherever it is started.
#include <signal.h>
#include <unistd.h>

#include <QJsonArray>
#include <thread>

#include "design_target.h"
#include "fixture.h"

namespace qor::cli::test {
namespace {

// pic_programmer imported once for the tests of this file.
class Qor32Cli : public ::testing::Test {
  protected:
    // Runs once before all tests of the fixture. The design file name carries the process id, so
    // test processes running at the same time never share one. --force lets the import overwrite a
    // file left behind by an earlier run. When the demo board is not found, board_ stays empty and
    // design_ is never set, so SetUp skips every test.
    static void SetUpTestSuite() {
        board_ = demoBoard("pic_programmer.kicad_pcb");
        if (board_.empty()) return;
        design_ = (fs::temp_directory_path() /
                   ("qor32-cli-pic_programmer-" + std::to_string(::getpid()) + ".qdb"))
                      .string();
        const RunResult r = qor32({"import", board_, "-o", design_, "-q", "--force"});
        // An ASSERT in this static function returns only from SetUpTestSuite. Google Test still
        // records the failure, and the tests then run against a design that was not written.
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // The error_code overload of remove does not throw, so this also passes when design_ is empty
    // or the import never wrote the file.
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove(design_, ec);
    }
    // The skip is done per test, because every test of the fixture reads board_ or design_.
    void SetUp() override {
        if (board_.empty()) GTEST_SKIP() << "KiCad demo boards not installed";
    }
    static std::string board_, design_;
};
// Static data members that are not inline need this one definition outside the class.
std::string Qor32Cli::board_, Qor32Cli::design_;

TEST_F(Qor32Cli, ImportNeverReplacesItsInputOrOtherFilesUnlessForced) {
    Scratch s;
    const std::string board = s / "pp.kicad_pcb";
    fs::copy_file(board_, board);
    const std::string boardText = readText(board);
    writeText(s / "notes.txt", "keep me");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    // The cases run in order and share state. The fourth creates new.qdb, so the fifth, with the
    // same output, is expected to report "(replaced)". The second spells the board's own path
    // through "./" and adds --force, and the test still expects a refusal. The last names the
    // scratch folder itself as the output.
    const Case cases[] = {
        {{"import", board, "-o", board}, 1, "would replace the board"},
        {{"import", board, "-o", s / "./pp.kicad_pcb", "--force"}, 1, "would replace the board"},
        {{"import", board, "-o", s / "notes.txt"}, 1, "not a design file (--force"},
        {{"import", board, "-o", s / "new.qdb"}, 0, "new.qdb:"},
        {{"import", board, "-o", s / "new.qdb"}, 0, "(replaced)"},
        {{"import", board, "-o", s.path().string()}, 1, "is not a file"},
    };
    for (const Case& c : cases) {
        // args[3] is the output path, which tells the cases apart in a failure message. It is the
        // same only for the two new.qdb cases.
        SCOPED_TRACE(c.args[3]);
        const RunResult r = qor32(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        // Both streams are searched, so each message may appear on standard output or on standard
        // error.
        EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << r.out << r.err;
    }
    // Checked after every case has run: neither the board nor the unrelated file may have changed,
    // whatever the cases printed.
    EXPECT_EQ(readText(board), boardText);
    EXPECT_EQ(readText(s / "notes.txt"), "keep me");
#ifdef QOR_HOST_FILE
    // The host imports beside the board: it refuses to replace another file there and says
    // where it writes.
    writeText(s / "pp.qdb", "not a design");
    // A non-design file already sits at the place beside the board where the host imports, so this
    // run must stop with status 1 and leave that file as it was.
    const RunResult host = runProgram(QOR_HOST_FILE, {"--import", board, "--snapshot", s / "shot"});
    EXPECT_EQ(host.status, 1);
    EXPECT_NE(host.err.find("refusing to replace " + (s / "pp.qdb")), std::string::npos)
        << host.err;
    EXPECT_EQ(readText(s / "pp.qdb"), "not a design");
    // Removing the file lets the second host run write a new design in that place.
    fs::remove(s / "pp.qdb");
    const RunResult hostNew =
        runProgram(QOR_HOST_FILE, {"--import", board, "--snapshot", s / "shot"});
    EXPECT_NE(hostNew.err.find("importing " + board + " into " + (s / "pp.qdb")), std::string::npos)
        << hostNew.err;
    EXPECT_TRUE(apps::looksLikeDesignFile(s / "pp.qdb"));
#endif
    // With --force the tool may overwrite a file that is not a design. The check that follows
    // shows the result is an SQLite database, whose files begin with the 15-byte text "SQLite
    // format 3".
    const RunResult forced = qor32({"import", board, "-o", s / "notes.txt", "--force", "-q"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(readText(s / "notes.txt").substr(0, 15), "SQLite format 3");
}

// Refused arguments end with status 2, unlike the failed runs of other tests, which end with 1.
// Each case adds options to an otherwise valid thermal command, and the output folder must not
// appear.
TEST_F(Qor32Cli, ImpossibleNumbersAreRefusedNamingTheOption) {
    Scratch s;
    const std::string out = s / "out";
    struct Case {
        std::vector<std::string> extra;
        const char* message;
    };
    // Values that parse but lie outside a range are reported as out of range. "inf", "nan" and the
    // hex form "0x10" are refused as not numbers, although strtod would accept all three. A
    // library name with a path in it is refused too.
    const Case cases[] = {
        {{"--step", "1e-6"}, "--step 1e-6 is out of range"},
        {{"--step", "1e300"}, "--step 1e300 is out of range"},
        {{"--step", "0"}, "--step 0 is out of range"},
        {{"--step", "inf"}, "--step needs a number"},
        {{"--step", "nan"}, "--step needs a number"},
        {{"--step", "abc"}, "--step needs a number"},
        {{"--ambient", "-300"}, "--ambient -300 is out of range"},
        {{"--ambient", "0x10"}, "--ambient needs a number"},
        {{"--power", "U3=1e300"}, "--power U3=1e300"},
        {{"--power", "U3=0x10"}, "--power U3=0x10"},
        {{"--power", "U3=-1"}, "--power U3=-1"},
        {{"--power", "U3"}, "--power takes REF=WATTS"},
        {{"--air-velocity", "-2"}, "--air-velocity -2 is out of range"},
        {{"--max-junction", "hot"}, "--max-junction needs a number"},
        {{"--cooling", "sideways"}, "--cooling takes none"},
        {{"--lib", "../../etc"}, "--lib needs a library name"},
        {{"--frobnicate"}, "frobnicate"},
    };
    for (const Case& c : cases) {
        // For example "--step 1e-6", or just "--frobnicate" for an option with no value.
        SCOPED_TRACE(c.extra.front() + (c.extra.size() > 1 ? " " + c.extra[1] : ""));
        std::vector<std::string> args{"thermal", design_, "--out", out};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const RunResult r = qor32(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
    // These are complete command lines for other subcommands, not extra options. So the loop below
    // passes them as they are and does not check the output folder.
    const Case other[] = {
        {{"field", design_, "--nets", "x.enp", "--out", out, "--threads", "0x10"}, "--threads"},
        {{"field", design_, "--nets", "x.enp", "--out", out, "--step", "-1"}, "--step -1"},
        {{"nets", design_, "--voltage", "abc"}, "--voltage needs a voltage"},
        {{"nets", design_, "--frequency", "0"}, "--frequency needs a frequency above 0"},
        {{"nets", design_, "--most", "many"}, "--most needs a whole number"},
    };
    for (const Case& c : other) {
        // The subcommand and the offending value, for example "field 0x10".
        SCOPED_TRACE(c.extra[0] + " " + c.extra.back());
        const RunResult r = qor32(c.extra);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// Both runs succeed with status 0 but print a warning on standard error.
TEST_F(Qor32Cli, SuspiciousSettingsAreWarnedAbout) {
    Scratch s;
    // A lower-case "m" is read as milli, so "25mhz" becomes 25 millihertz. The run warns about it
    // and the CSV line shows it as 25mHz.
    const RunResult nets = qor32({"nets", design_, "--voltage", "5", "--frequency", "25mhz"});
    EXPECT_EQ(nets.status, 0);
    EXPECT_NE(nets.err.find("millihertz"), std::string::npos) << nets.err;
    // The nets output ends each net's line with CR LF. Its tail holds the voltage, two fields left
    // as "x" and the frequency.
    EXPECT_NE(nets.out.find(",5V,x ,x,25mHz\r\n"), std::string::npos) << nets.out;
    const RunResult thermal =
        qor32({"thermal", design_, "--out", s / "out", "--step", "1", "--air-velocity", "2", "-q"});
    EXPECT_EQ(thermal.status, 0) << thermal.err;
    EXPECT_NE(thermal.err.find("--air-velocity has no effect without a cooling direction"),
              std::string::npos)
        << thermal.err;
}

// Each missing resource is a run failure with status 1, and it must stop the run before the output
// folder is made.
TEST_F(Qor32Cli, MissingProfileOrLibrariesAreErrors) {
    Scratch s;
    fs::create_directories(s.path() / "emptylib");
    struct Case {
        std::vector<std::string> extra;
        const char* message;
    };
    // The emptylib folder exists but holds no libraries, so the test expects the first library the
    // default profile selects, ICS, to be named as unreadable.
    const Case cases[] = {
        {{"--profile", s / "none.ini"}, "cannot read the profile"},
        {{"--libdir", s / "nolib"}, "no library folder"},
        {{"--libdir", s / "emptylib"}, "cannot read the library ICS"},
        {{"--lib", "NOPE"}, "cannot read the library NOPE"},
    };
    for (const Case& c : cases) {
        // extra[1] is the missing path or library name.
        SCOPED_TRACE(c.extra[1]);
        std::vector<std::string> args{"thermal", design_, "--out", s / "out"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const RunResult r = qor32(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(s / "out"));
    }
    // A profile that selects no libraries runs with the default resistances.
    writeText(s / "bare.ini", "[Qor32]\n");
    // A profile with only a section header selects no libraries, and the run must still succeed.
    const RunResult bare = qor32({"thermal", design_, "--out", s / "bare", "--profile",
                                  s / "bare.ini", "--step", "1", "-q"});
    EXPECT_EQ(bare.status, 0) << bare.err;
    // One that lists libraries but no folder for them cannot be used.
    writeText(s / "nofolder.ini", "[Library]\nNumber=1\nLibrary#1=ICS\n");
    const RunResult noFolder =
        qor32({"thermal", design_, "--out", s / "nofolder", "--profile", s / "nofolder.ini", "-q"});
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_NE(noFolder.err.find("names no library folder"), std::string::npos) << noFolder.err;
}

// A folder standing where components.csv goes makes its final move fail: the run says so and
// the pictures of the earlier run stay as they were, beside no new numbers.
TEST_F(Qor32Cli, FailedWriteLeavesTheEarlierResultsAndSaysSo) {
    // The folder named components.csv cannot be replaced by a file, so the last step of the write
    // fails.
    Scratch s;
    const fs::path out = s.path() / "out";
    fs::create_directories(out / "components.csv");
    writeText(out / "thermal_board.png", "earlier picture");
    const RunResult r = qor32({"thermal", design_, "--out", out.string(), "--step", "1", "-q"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("components.csv"), std::string::npos) << r.err;
    EXPECT_EQ(readText(out / "thermal_board.png"), "earlier picture");
    // Since the components table could not be placed, report.json must not appear either.
    EXPECT_FALSE(fs::exists(out / "report.json"));
    // Nothing with ".qor32-" in its name may be left in the scratch folder, the parent of out.
    for (const auto& e : fs::directory_iterator(s.path()))
        EXPECT_EQ(e.path().filename().string().find(".qor32-"), std::string::npos) << e.path();
}

// A long run stopped by SIGTERM or Ctrl-C ends within a second, with 143 or 130, and leaves no
// result and no half-written folder.
TEST_F(Qor32Cli, StopEndsALongRunAtOnceWithNothingWritten) {
    // A larger board than the fixture's, so the run is still going when the signal arrives. Demo
    // boards are present here, because SetUp would otherwise have skipped this test.
    const std::string video = demoBoard("video.kicad_pcb");
    ASSERT_FALSE(video.empty());
    Scratch s;
    const std::string design = s / "video.qdb";
    ASSERT_EQ(qor32({"import", video, "-o", design, "-q"}).status, 0);
    // The field of every routed net of the board on one thread takes several seconds.
    const RunResult nets = qor32({"nets", design, "--voltage", "5", "--frequency", "20M"});
    ASSERT_EQ(nets.status, 0) << nets.err;
    writeText(s / "all.enp", nets.out);
    struct Case {
        int signal;
        int status;
    };
    // The expected codes follow the shell's 128 plus signal number: 128 + 15 for SIGTERM and 128 +
    // 2 for SIGINT.
    for (const Case& c : {Case{SIGTERM, 143}, Case{SIGINT, 130}}) {
        SCOPED_TRACE(c.signal);
        QProcess p;
        // QProcess is used here instead of qor32() so the test has a running process id to signal.
        // A 0.1 mm step on one thread keeps the run long.
        p.start(QString::fromStdString(kQor32),
                qtArgs({"field", design, "--nets", s / "all.enp", "--out", s / "out", "--step",
                        "0.1", "--threads", "1", "-q"}));
        ASSERT_TRUE(p.waitForStarted());
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        // If the run has already ended, a fast exit after kill would prove nothing, so the test
        // stops here.
        ASSERT_EQ(p.state(), QProcess::Running) << "the run ended before it was stopped";
        // The clock starts just before the signal, so only the time spent stopping is measured.
        const auto stopped = std::chrono::steady_clock::now();
        ::kill(static_cast<pid_t>(p.processId()), c.signal);
        // The 10-second wait only keeps a hung process from blocking the suite. The one-second
        // limit is checked below.
        ASSERT_TRUE(p.waitForFinished(10000));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count();
        EXPECT_LT(seconds, 1.0);
        // A process killed by the signal would be reported as CrashExit. NormalExit with the code
        // checked next shows the tool caught the signal and exited by itself.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.status);
        EXPECT_FALSE(fs::exists(s / "out"));
        for (const auto& e : fs::directory_iterator(s.path()))
            EXPECT_EQ(e.path().filename().string().find(".qor32-"), std::string::npos) << e.path();
    }
}

TEST_F(Qor32Cli, NonFiniteNetValuesAreRefusedAndFieldJsonParses) {
    Scratch s;
    // "nan" stands in the voltage column of the VCC line.
    writeText(s / "nan.enp", "VCC,nan,x ,x,25MHz\r\n");
    const RunResult bad =
        qor32({"field", design_, "--nets", s / "nan.enp", "--out", s / "bad", "--step", "1"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("VCC"), std::string::npos) << bad.err;
    // The refused net must stop the run before any output folder is made.
    EXPECT_FALSE(fs::exists(s / "bad"));

    // --all lets supply nets such as VCC through. The two --match options are combined: one names
    // a single net, the other is a glob over the /PC- nets.
    const RunResult nets = qor32({"nets", design_, "--voltage", "5", "--frequency", "20M", "--all",
                                  "--match", "VCC", "--match", "/PC-*"});
    ASSERT_EQ(nets.status, 0) << nets.err;
    writeText(s / "ok.enp", nets.out);
    const RunResult good =
        qor32({"field", design_, "--nets", s / "ok.enp", "--out", s / "good", "--step", "1", "-q"});
    ASSERT_EQ(good.status, 0) << good.err;
    const QJsonObject field = readJson(s.path() / "good" / "field.json");
    EXPECT_GT(field["field"].toObject()["max_v_m"].toDouble(), 0);
    std::vector<std::string> names;
    for (const QJsonValue& n : field["nets"].toArray())
        names.push_back(n.toObject()["name"].toString().toStdString());
    // The names are sorted because the test fixes the set of nets, not their order in field.json.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"/PC-CLOCK-OUT", "/PC-DATA-IN", "/PC-DATA-OUT", "VCC"}));
}

// With no options, ground and supply nets are dropped, and standard error says how many were left
// out.
TEST_F(Qor32Cli, NetsLeaveOutGroundAndSupplyUnlessAskedFor) {
    const RunResult plain = qor32({"nets", design_});
    ASSERT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out.find("VCC,"), std::string::npos) << plain.out;
    EXPECT_EQ(plain.out.find("GND,"), std::string::npos) << plain.out;
    EXPECT_NE(plain.err.find("ground and supply net(s) left out"), std::string::npos);
    const RunResult all = qor32({"nets", design_, "--all"});
    // Without --voltage and --frequency, every value field is written as "x".
    EXPECT_NE(all.out.find("VCC,x,x ,x,x\r\n"), std::string::npos) << all.out;
    // A lower-case pattern matches the upper-case names, and only these two nets pass, each on one
    // CR LF line.
    const RunResult matched = qor32({"nets", design_, "--match", "/pc-data-*"});
    EXPECT_EQ(matched.out, "/PC-DATA-IN,x,x ,x,x\r\n/PC-DATA-OUT,x,x ,x,x\r\n");
}

// The same powers given as options, in a parameters file or as the board's Power properties give
// the same temperatures; the results say where each power came from.
TEST_F(Qor32Cli, ParametersFileAndBoardPowersEqualTheOptions) {
    Scratch s;
    // Each call runs the thermal command with a 1 mm step into its own folder and returns the rows
    // of components.csv, header first.
    const auto run = [&](const std::string& design, const std::string& out,
                         std::vector<std::string> extra) {
        std::vector<std::string> args{"thermal", design, "--out", s / out, "--step", "1", "-q"};
        args.insert(args.end(), extra.begin(), extra.end());
        const RunResult r = qor32(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return readCsv(s.path() / out / "components.csv");
    };
    // The theta_jc column is left empty, so only power differs from a run with no parameters.
    writeText(s / "p.csv", "component,power_w,theta_jc\nU1,1.5,\nD1,0.3,\n");
    const auto byOption = run(design_, "opt", {"--power", "U1=1.5", "--power", "D1=0.3"});
    const auto byFile = run(design_, "file", {"--parameters", s / "p.csv"});

    // The board with the same powers as footprint properties.
    std::string text = readText(board_);
    // A Power property line is added before the line holding each footprint's reference. Boards
    // may write that reference in either of two forms, so both are searched. "300mW" must give the
    // same 0.3 W as the option.
    for (const auto& [ref, watts] : {std::pair{"U1", "1.5W"}, std::pair{"D1", "300mW"}}) {
        const std::string reference = std::string("\"") + ref + "\"";
        size_t at = text.find("reference " + reference);
        if (at == std::string::npos) at = text.find("\"Reference\" " + reference);
        ASSERT_NE(at, std::string::npos) << ref;
        // rfind finds the newline before the reference, and +1 moves to the start of its line.
        // With no newline, npos + 1 wraps to 0, the start of the text.
        const size_t lineStart = text.rfind('\n', at) + 1;
        text.insert(lineStart, std::string("    (property \"Power\" \"") + watts + "\")\n");
    }
    writeText(s / "powered.kicad_pcb", text);
    ASSERT_EQ(qor32({"import", s / "powered.kicad_pcb", "-o", s / "powered.qdb", "-q"}).status, 0);
    const auto byBoard = run(s / "powered.qdb", "board", {});

    ASSERT_FALSE(byOption.empty());
    const auto& header = byOption.front();
    // If no column is named power_source, find returns the end, so source equals header.size() and
    // the next ASSERT fails.
    const size_t source = static_cast<size_t>(
        std::find(header.begin(), header.end(), "power_source") - header.begin());
    ASSERT_LT(source, header.size());
    // Each row loses its power_source field and is keyed by its first field, the component. The
    // header row is keyed the same way, so the three runs are compared on every other column.
    const auto without = [&](std::vector<std::vector<std::string>> rows) {
        std::map<std::string, std::vector<std::string>> byName;
        for (auto& row : rows) {
            row.erase(row.begin() + static_cast<long>(source));
            byName[row[0]] = row;
        }
        return byName;
    };
    EXPECT_EQ(without(byOption), without(byFile));
    EXPECT_EQ(without(byOption), without(byBoard));
    // Returns an empty string when no row names the component.
    const auto sourceOf = [&](const std::vector<std::vector<std::string>>& rows,
                              const std::string& name) {
        for (const auto& row : rows)
            if (row[0] == name) return row[source];
        return std::string();
    };
    EXPECT_EQ(sourceOf(byOption, "U1"), "option");
    EXPECT_EQ(sourceOf(byFile, "U1"), "parameters");
    EXPECT_EQ(sourceOf(byBoard, "D1"), "board");
    // R1 was given no power in any form, so its source is "none".
    EXPECT_EQ(sourceOf(byOption, "R1"), "none");
}

TEST_F(Qor32Cli, ResultsSayWhichLibraryDeviceEachPartMatched) {
    Scratch s;
    const RunResult r = qor32({"thermal", design_, "--out", s / "out", "--step", "1", "-q"});
    ASSERT_EQ(r.status, 0) << r.err;
    // With the default profile, at least one part matches no library device, and the run says so
    // without failing.
    EXPECT_NE(r.err.find("matched no library device"), std::string::npos) << r.err;
    const QJsonObject report = readJson(s.path() / "out" / "report.json");
    bool sawRegulator = false;
    for (const QJsonValue& v : report["components"].toArray()) {
        const QJsonObject c = v.toObject();
        // Every component carries these keys, including parts that matched nothing.
        for (const char* key : {"match", "library", "library_device", "package", "theta_jc_c_w",
                                "theta_ca_c_w", "power_source", "case_c", "junction_c"})
            EXPECT_TRUE(c.contains(key)) << key;
        if (c["name"] != "U3") continue;
        sawRegulator = true;
        // The board's value "7805" is the library's LM7805 without its maker prefix.
        EXPECT_EQ(c["device"].toString(), "7805");
        EXPECT_EQ(c["match"].toString(), "value");
        EXPECT_EQ(c["library"].toString(), "POWER");
        EXPECT_EQ(c["library_device"].toString(), "LM7805");
        EXPECT_EQ(c["power_source"].toString(), "library");
    }
    EXPECT_TRUE(sawRegulator);

    // A set chosen on the command line is the one used, in its order.
    const RunResult chosen = qor32({"thermal", design_, "--out", s / "chosen", "--step", "1",
                                    "--lib", "POWER", "--lib", "PASSIVE", "-q"});
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    const QJsonObject used = readJson(s.path() / "chosen" / "report.json");
    EXPECT_EQ(used["parameters"].toObject()["libraries"].toArray(),
              (QJsonArray{"POWER", "PASSIVE"}));
    for (const QJsonValue& v : used["components"].toArray()) {
        if (v.toObject()["name"] == "U3") {
            EXPECT_EQ(v.toObject()["library"].toString(), "POWER");
        }
    }
}

// A plain test, not the fixture, so it runs without demo boards. Each program starts in an empty
// scratch folder, and that folder must still be empty afterwards.
TEST(Qor32Programs, HelpAndVersionEverywhere) {
    struct Case {
        std::string program;
        std::vector<std::string> args;
        const char* expected;
    };
    const Case cases[] = {
        {kQor32, {"--version"}, "qor32 "},
        {kQor32, {"thermal", "--version"}, "qor32 "},
        {kQor32, {"--help"}, "exit status:"},
        {kQor32, {"thermal", "--help"}, "130  stopped"},
        {kQor32, {"field", "--help"}, "near-field estimate"},
        {kQor32, {"nets", "--help"}, "Ground and supply"},
        {kQor32, {"import", "--help"}, "--force"},
        {QOR_DEMO_FILE, {"--help"}, "usage: qor-demo"},
        {QOR_DEMO_FILE, {"--version"}, "qor-demo "},
#ifdef QOR_HOST_FILE
        {QOR_HOST_FILE, {"-h"}, "usage: qor32-host"},
        {QOR_HOST_FILE, {"--help"}, "usage: qor32-host"},
        {QOR_HOST_FILE, {"--version"}, "qor32-host "},
        {QOR_DIAGRAM_FILE, {"--version"}, "QORDIAGR "},
        {QOR_DIAGRAM_FILE, {"--help"}, "exit status"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + " " + c.args.back());
        Scratch s;
        QProcess p;
        p.setWorkingDirectory(QString::fromStdString(s.path().string()));
        p.start(QString::fromStdString(c.program), qtArgs(c.args));
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0);
        // Only standard output is read, so help and version text must be printed there.
        EXPECT_NE(p.readAllStandardOutput().toStdString().find(c.expected), std::string::npos);
        EXPECT_TRUE(fs::is_empty(s.path())) << "nothing is created by --help or --version";
    }
#ifdef QOR_HOST_FILE
    // An unknown --open value is a usage error, status 2, and the message quotes both the accepted
    // values and the one given.
    const RunResult bogus = runProgram(QOR_HOST_FILE, {"--open", "BOGUS"});
    EXPECT_EQ(bogus.status, 2);
    EXPECT_NE(bogus.err.find("--open takes QORTHERM or QOREMA, not 'BOGUS'"), std::string::npos)
        << bogus.err;
#endif
    const RunResult demo = runProgram(QOR_DEMO_FILE, {"--frobnicate"});
    EXPECT_EQ(demo.status, 2);
    // The option must not be taken as a file name and created in the test's own working directory.
    EXPECT_FALSE(fs::exists("--frobnicate"));
}

// Started through a link on the PATH, or installed to a prefix, qor32 finds its profile and
// libraries without --profile.
TEST_F(Qor32Cli, FindsItsProfileThroughALinkAndWhenInstalled) {
    Scratch s;
    fs::create_directories(s.path() / "bin");
    // bin/qor32 is a symbolic link, so the tool has to find its profile from the link's target,
    // not from the folder of the link.
    fs::create_symlink(kQor32, s.path() / "bin" / "qor32");
    // The shell finds qor32 on the PATH, as a user's shell does.
    const RunResult linked =
        runProgram("/bin/sh", {"-c", "cd '" + s.path().string() + "' && PATH='" + (s / "bin") +
                                         "':\"$PATH\" qor32 thermal '" + design_ +
                                         "' --out linked --step 1 -q"});
    EXPECT_EQ(linked.status, 0) << linked.err;
    EXPECT_TRUE(fs::exists(s.path() / "linked" / "components.csv"));

    // Installs the build tree into a prefix inside the scratch folder. It is allowed 120 seconds.
    const RunResult install = runProgram(
        QOR_CMAKE_COMMAND, {"--install", QOR_BINARY_DIR, "--prefix", s / "prefix"}, 120000);
    ASSERT_EQ(install.status, 0) << install.err;
    const RunResult installed =
        runProgram(s / "prefix/bin/qor32",
                   {"thermal", design_, "--out", s / "installed", "--step", "1", "-q"});
    EXPECT_EQ(installed.status, 0) << installed.err;
    const QJsonObject report = readJson(s.path() / "installed" / "report.json");
    const QJsonObject parameters = report["parameters"].toObject();
    // The report shows that the installed tool used the profile and library folder under the
    // prefix's share/qor32, and that this profile selects three libraries.
    EXPECT_EQ(parameters["profile"].toString().toStdString(),
              (s.path() / "prefix/share/qor32/profiles/qor32.ini").string());
    EXPECT_EQ(parameters["library_folder"].toString().toStdString(),
              (s.path() / "prefix/share/qor32/lib").string());
    EXPECT_EQ(parameters["libraries"].toArray().size(), 3);
}

}  // namespace
}  // namespace qor::cli::test
