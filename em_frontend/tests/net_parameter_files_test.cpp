// Net parameter files (".enp"): Load, Append and Save.
#include "qor/em/net_parameter_files.h"

#include <sys/stat.h>

#include <sstream>

#include "fixture.h"

namespace qor::em::testing {
namespace {

class NetFiles : public ScratchTest {
  protected:
    // Members initialise in declaration order, so box exists before messages takes it and messages
    // before files.
    NetFiles() : messages(frontend::Analyzer::Em, box), files(messages) {}
    // Binary mode keeps the "\r\n" endings exactly as written.
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The doubles are compared exactly; get is false for a net without parameters, so Has is false
    // too.
    bool Has(int32_t net, double v, double f) const {
        double gv = 0, gf = 0;
        return table.get(net, gv, gf) && gv == v && gf == f;
    }

    RecordingBox box;
    frontend::Messages messages;
    frontend::FileAccess files;
    frontend::NetParamTable table;
};

// The third argument true appends and false loads; a blank line, an unknown net and a six-field
// line are all skipped without a message.
TEST_F(NetFiles, LoadReplacesAndAppendKeeps) {
    OpenDemo();
    const int32_t osc = Net("OSC_IN"), ser = Net("SER");
    // SER is set first so the append can show it keeps an existing entry.
    table.set(ser, 1, 2);
    const std::string path = Write("nets.enp",
                                   "OSC_IN,3.3V,x ,x,8MHz\r\n"
                                   "\r\n"
                                   "SER,5V,x ,x,10MHz\r\n"
                                   "NOSUCHNET,5V,x ,x,10MHz\r\n"
                                   "SER,7V,x ,x,10MHz,extra\r\n");
    ASSERT_TRUE(LoadNetParameterFile(files, path, true, table));
    EXPECT_TRUE(Has(osc, 3.3, 8e6));
    EXPECT_TRUE(Has(ser, 1, 2)) << "append keeps a net that has parameters";
    ASSERT_TRUE(LoadNetParameterFile(files, path, false, table));
    EXPECT_TRUE(Has(ser, 5, 1e7)) << "the six-field line is skipped";
    // NOSUCHNET adds nothing, so only OSC_IN and SER hold parameters.
    EXPECT_EQ(table.setIndices().size(), 2u);

    // "x" clears the net on Load and leaves it alone on Append.
    const std::string cleared = Write("x.enp", "SER,x,x ,x,10MHz\n");
    ASSERT_TRUE(LoadNetParameterFile(files, cleared, true, table));
    EXPECT_TRUE(Has(ser, 5, 1e7));
    // Load replaces the whole table: SER is cleared by "x" and OSC_IN, absent from this file, is
    // dropped as well.
    ASSERT_TRUE(LoadNetParameterFile(files, cleared, false, table));
    EXPECT_TRUE(table.setIndices().empty());
    EXPECT_TRUE(box.shown.empty());

    // A missing file returns false and reports through the message box.
    EXPECT_FALSE(LoadNetParameterFile(files, (dir_ / "missing.enp").string(), false, table));
    EXPECT_TRUE(box.saw("Can't read file: "));
}

// The path keeps its case, the ".part" file beside it is gone after saving, and each line has the
// form "NAME,<volts>V,x ,x,<frequency>".
TEST_F(NetFiles, SaveWritesThePathAsChosenAndReadsBack) {
    OpenDemo();
    table.set(Net("SER"), 3.3, 1e7);
    table.set(Net("OSC_IN"), 1.5, 8e6);
    fs::create_directories(dir_ / "lower");
    const std::string path = (dir_ / "lower" / "nets.enp").string();
    const NetFileSave saved = SaveNetParameterFile(files, path, table);
    EXPECT_TRUE(saved.written);
    EXPECT_EQ(saved.nets, 2);
    ASSERT_TRUE(fs::exists(path)) << "no upper-casing of the chosen path";
    EXPECT_FALSE(fs::exists(dir_ / "LOWER" / "NETS.ENP"));
    EXPECT_FALSE(fs::exists(path + ".part"));
    const std::string text = Read(path);
    EXPECT_NE(text.find("SER,3.3V,x ,x,10MHz\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("OSC_IN,1.5V,x ,x,8MHz\r\n"), std::string::npos) << text;

    // Loading into a fresh table gives back the same nets with the same values.
    frontend::NetParamTable back;
    ASSERT_TRUE(LoadNetParameterFile(files, path, false, back));
    EXPECT_EQ(back.setIndices(), table.setIndices());
    double v = 0, f = 0;
    back.get(Net("OSC_IN"), v, f);
    EXPECT_EQ(v, 1.5);
    EXPECT_EQ(f, 8e6);
}

// A folder named like the ".part" file makes the save fail before the old file is touched.
TEST_F(NetFiles, AFailedSaveLeavesThePreviousFile) {
    OpenDemo();
    const std::string path = Write("old.enp", "SER,1V,x ,x,1Hz\r\n");
    table.set(Net("SER"), 3.3, 1e7);
    // The file beside it cannot be made: a folder has its name.
    fs::create_directories(path + ".part");
    const NetFileSave saved = SaveNetParameterFile(files, path, table);
    EXPECT_FALSE(saved.written);
    EXPECT_EQ(Read(path), "SER,1V,x ,x,1Hz\r\n");
    EXPECT_TRUE(box.saw("Can't create/write to file: "));
}

// A name with a comma cannot be split back out of a comma-separated line, so it is left out and
// reported in skippedNames.
TEST_F(NetFiles, NamesWithACommaAreLeftOutOfTheFile) {
    Open(ManyNets(2, [](int i) { return i == 1 ? std::string("A,B") : std::string("C"); }));
    table.set(Net("A,B"), 1, 1e6);
    table.set(Net("C"), 2, 1e6);
    const std::string path = (dir_ / "comma.enp").string();
    const NetFileSave saved = SaveNetParameterFile(files, path, table);
    EXPECT_TRUE(saved.written);
    EXPECT_EQ(saved.nets, 1);
    EXPECT_EQ(saved.skippedNames, "A,B");
    // Two volts and 1e6 Hz are written as "2V" and "1MHz".
    EXPECT_EQ(Read(path), "C,2V,x ,x,1MHz\r\n");
}

}  // namespace
}  // namespace qor::em::testing
