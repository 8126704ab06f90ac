// The library tools on the real engine, bound by name, over the demo design: a scratch library
// folder with copies of the example libraries and a scratch profile that selects them.
#include "library_tools.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "demo_design.h"
#include "qor/design/design_file.h"
#include "qor/kernel/kernel.h"

namespace qor::thermal {
namespace {

namespace fs = std::filesystem;
using frontend::MessageRequest;

// Keeps every message request instead of showing it, so tests can check the texts, their count and
// their icon.
class RecordingBox : public frontend::MessageBox {
  public:
    void show(const MessageRequest& request) override { shown.push_back(request); }
    std::vector<MessageRequest> shown;
};

// Reads a whole file in binary mode for byte-exact profile comparisons.
std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LibraryToolsTest : public ::testing::Test {
  protected:
    // Removing the folder first clears anything left by an earlier run with the same process id
    // and test name.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("qor_library_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(lib());
        fs::create_directories(dir_ / "src");
        for (const char* name : {"ICS.TAL", "PASSIVE.TAL", "POWER.TAL"})
            fs::copy_file(fs::path(QOR_EXAMPLE_LIB_DIR) / name, lib() / name);
        WriteProfile("Number=3\nLibrary#1=ICS\nLibrary#2=PASSIVE\nLibrary#3=POWER\n");

        std::string error;
        const std::string design = (dir_ / "demo.qdb").string();
        ASSERT_TRUE(design::DesignFile::create(design, examples::buildDemoDesign(), error))
            << error;
        ASSERT_EQ(DB_OpenDesign(design.c_str()), 1) << DB_LastError();
        std::string why;
        // The selector, viewer and compiler go through engine_, which is bound by file name;
        // handle_ is a separate handle to the same library, used only to load and free the board's
        // database.
        ASSERT_TRUE(engine_.Bind(QORTHM32_FILE, why)) << why;
        handle_ = dlopen(QORTHM32_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr);
        Load();
    }
    // Frees the engine's database before the design closes and the folder goes; remove_all takes
    // an error_code so a failed removal does not throw from TearDown.
    void TearDown() override {
        if (handle_)
            reinterpret_cast<decltype(&THM_A_DeleteDataBase)>(
                dlsym(handle_, "THM_A_DeleteDataBase"))();
        DB_CloseDesign();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // The board loaded with the scratch profile (the engine keeps it for its library calls).
    void Load() {
        // Freeing the database first lets a test write a new profile and call Load again, as
        // RemovePassesTheNameAsStored does.
        reinterpret_cast<decltype(&THM_A_DeleteDataBase)>(dlsym(handle_, "THM_A_DeleteDataBase"))();
        const auto load = reinterpret_cast<decltype(&THM_A_Qor_LoadDataBase)>(
            dlsym(handle_, "THM_A_Qor_LoadDataBase"));
        ASSERT_EQ(load(profile().c_str()), 1);
    }
    // Replaces the whole profile: LibDir and JobDir under [Qor32], then the given text as the
    // [Library] section.
    void WriteProfile(const std::string& librarySection) {
        std::ofstream(profile()) << "[Qor32]\nLibDir=" << lib().string()
                                 << "\nJobDir=" << (dir_ / "src").string() << "\n\n[Library]\n"
                                 << librarySection;
    }
    fs::path lib() const { return dir_ / "lib"; }
    std::string profile() const { return (dir_ / "qor32.ini").string(); }
    // Returns the index of name in list, or -1 with a failure recorded, so a missing row shows up
    // as a failed test rather than as a click on the wrong row.
    int Row(const std::vector<std::string>& list, const std::string& name) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == name) return int(i);
        ADD_FAILURE() << name << " not listed";
        return -1;
    }
    // Empty when nothing has been shown, which the "saved" case below compares against.
    std::string LastText() const { return box_.shown.empty() ? "" : box_.shown.back().text; }

    fs::path dir_;
    void* handle_ = nullptr;
    BoundLibraryEngine engine_;
    RecordingBox box_;
    // box_ is declared above, so it is already built when messages_ is built with it; every
    // message then reaches box_.shown.
    frontend::Messages messages_{frontend::Analyzer::Thermal, box_};
};

// ---- selector ------------------------------------------------------------------------------

TEST_F(LibraryToolsTest, TheSelectorListsTheFilesAndTheSelectedLibraries) {
    // Neither file appears in files(): one is not a .TAL name, and lower.tal has a lower-case
    // extension.
    std::ofstream(lib() / "notes.txt") << "not a library";
    std::ofstream(lib() / "lower.tal") << "the engine opens NAME.TAL only";
    LibrarySelector selector(engine_, messages_, lib().string());
    EXPECT_EQ(selector.files(), (std::vector<std::string>{"ICS.TAL", "PASSIVE.TAL", "POWER.TAL"}));
    ASSERT_TRUE(selector.Open());
    EXPECT_EQ(selector.selectedShown(), (std::vector<std::string>{"ICS", "PASSIVE", "POWER"}));

    // Clicking a file offers only Add, and clicking a selected library offers only Remove; Accept
    // stays hidden while nothing has changed.
    selector.ClickFile(0);
    EXPECT_TRUE(selector.addShown());
    EXPECT_FALSE(selector.removeShown());
    selector.ClickSelected(1);
    EXPECT_FALSE(selector.addShown());
    EXPECT_TRUE(selector.removeShown());
    EXPECT_FALSE(selector.acceptShown());
}

TEST_F(LibraryToolsTest, AddingASelectedLibraryAgainSaysSoAndChangesNothing) {
    LibrarySelector selector(engine_, messages_, lib().string());
    ASSERT_TRUE(selector.Open());
    // ICS is already in the set, so Add shows a single message and leaves the list, Add and Accept
    // as they were.
    selector.ClickFile(Row(selector.files(), "ICS.TAL"));
    selector.Add();
    ASSERT_EQ(box_.shown.size(), 1u);
    EXPECT_EQ(LastText(), "Library already selected");
    EXPECT_EQ(selector.selectedShown(), (std::vector<std::string>{"ICS", "PASSIVE", "POWER"}));
    EXPECT_FALSE(selector.addShown());
    EXPECT_FALSE(selector.acceptShown());
}

TEST_F(LibraryToolsTest, AddAndAcceptWriteTheSetIntoTheProfile) {
    // The lower-case stem checks that the name is stored with the file's own spelling.
    fs::copy_file(lib() / "ICS.TAL", lib() / "extra.TAL");
    LibrarySelector selector(engine_, messages_, lib().string());
    ASSERT_TRUE(selector.Open());
    selector.ClickFile(Row(selector.files(), "extra.TAL"));
    selector.Add();
    EXPECT_TRUE(box_.shown.empty()) << LastText();
    EXPECT_TRUE(selector.acceptShown());
    // Stored as the file spells it, so that the load finds extra.TAL; shown upper-cased.
    EXPECT_EQ(Row(selector.selectedStored(), "extra"), Row(selector.selectedShown(), "EXTRA"));
    // librariesChanged turns true only on Accept, not on Add; afterwards Accept hides again and
    // the profile lists four libraries, one of them written as extra.
    EXPECT_FALSE(selector.librariesChanged());
    selector.Accept();
    EXPECT_FALSE(selector.acceptShown());
    EXPECT_TRUE(selector.librariesChanged());
    const std::string written = read(profile());
    EXPECT_NE(written.find("Number=4"), std::string::npos) << written;
    EXPECT_NE(written.find("=extra"), std::string::npos) << written;
}

TEST_F(LibraryToolsTest, CancellingAfterAddLeavesTheProfileAsItWas) {
    fs::copy_file(lib() / "ICS.TAL", lib() / "EXTRA.TAL");
    const std::string before = read(profile());
    {
        LibrarySelector selector(engine_, messages_, lib().string());
        ASSERT_TRUE(selector.Open());
        selector.ClickFile(Row(selector.files(), "EXTRA.TAL"));
        selector.Add();
        ASSERT_TRUE(selector.acceptShown());
        selector.ClickSelected(Row(selector.selectedShown(), "ICS"));
        selector.Remove();
        EXPECT_FALSE(selector.librariesChanged());
    }
    EXPECT_EQ(read(profile()), before);
    // The set was ended: a new selector begins it again from the profile.
    LibrarySelector again(engine_, messages_, lib().string());
    ASSERT_TRUE(again.Open());
    EXPECT_EQ(again.selectedShown(), (std::vector<std::string>{"ICS", "PASSIVE", "POWER"}));
}

TEST_F(LibraryToolsTest, RemovePassesTheNameAsStored) {
    // The profile stores ics in lower case while the list shows ICS; after Remove and Accept the
    // profile must hold one library and no trace of ics.
    WriteProfile("Number=2\nLibrary#1=ics\nLibrary#2=POWER\n");
    Load();
    LibrarySelector selector(engine_, messages_, lib().string());
    ASSERT_TRUE(selector.Open());
    ASSERT_EQ(selector.selectedShown().size(), 2u);
    selector.ClickSelected(Row(selector.selectedShown(), "ICS"));
    selector.Remove();
    EXPECT_EQ(selector.selectedShown(), std::vector<std::string>{"POWER"});
    selector.Accept();
    const std::string written = read(profile());
    EXPECT_NE(written.find("Number=1"), std::string::npos) << written;
    EXPECT_EQ(written.find("ics"), std::string::npos) << written;
}

TEST_F(LibraryToolsTest, ALibraryNameTheEngineWouldCutIsRefused) {
    // SIXTEEN_CHARS_XY has 16 characters and FIFTEEN_CHARS_X has 15. Only the longer one is
    // refused, with a message naming it and the limit 15, and the set keeps three libraries until
    // the 15-character one is added as the fourth.
    fs::copy_file(lib() / "ICS.TAL", lib() / "SIXTEEN_CHARS_XY.TAL");
    fs::copy_file(lib() / "ICS.TAL", lib() / "FIFTEEN_CHARS_X.TAL");
    LibrarySelector selector(engine_, messages_, lib().string());
    ASSERT_TRUE(selector.Open());
    selector.ClickFile(Row(selector.files(), "SIXTEEN_CHARS_XY.TAL"));
    selector.Add();
    ASSERT_EQ(box_.shown.size(), 1u);
    EXPECT_NE(LastText().find("SIXTEEN_CHARS_XY"), std::string::npos) << LastText();
    EXPECT_NE(LastText().find("15"), std::string::npos) << LastText();
    EXPECT_EQ(selector.selectedShown().size(), 3u);
    selector.ClickFile(Row(selector.files(), "FIFTEEN_CHARS_X.TAL"));
    selector.Add();
    EXPECT_EQ(box_.shown.size(), 1u);
    EXPECT_EQ(selector.selectedShown().size(), 4u);
}

// An engine whose set calls answer with given codes.
struct FakeSetEngine : LibraryEngine {
    int begin = 0, add = 0, save = 0;
    std::vector<std::string> names{"ICS"};
    int ends = 0;
    int SetBegin() override { return begin; }
    void SetEnd() override { ++ends; }
    int SetSave() override { return save; }
    int SetAdd(const std::string& name) override {
        if (add == 0) names.push_back(name);
        return add;
    }
    void SetDelete(const std::string&) override {}
    std::vector<std::string> SetNames() override { return names; }
    int LibrarySelect(const std::string&) override { return THM_LIB_NO_FILE; }
    std::vector<std::string> DeviceNames() override { return {}; }
    void LibraryFree() override {}
    int LibraryClose() override { return 0; }
    bool DeviceOfLibrary(const std::string&, const std::string&, DeviceRecord&) override {
        return false;
    }
    int CompileCreate(const std::string&, const std::string&) override { return 0; }
    int CompileLine() override { return THM_COMPILE_END; }
    int CompileClose() override { return 0; }
};

// For each engine code, the table gives whether Open succeeds, the text shown, whether Accept is
// still shown after the attempt, and whether the libraries changed.
TEST_F(LibraryToolsTest, EngineCodesOtherThanAlreadySelectedAreShownAsThemselves) {
    struct Case {
        const char* name;
        int begin, add, save;
        std::string text;
        bool open, acceptShown, changed;
    } cases[] = {
        {"set refused", THM_SET_ALREADY_BEGUN, 0, 0, "Runtime error # 3000", false, false, false},
        {"set full", 0, THM_SET_BAD_NAME_OR_FULL, 0, "Runtime error # 3002", true, false, false},
        {"profile not written", 0, 0, THM_SET_PROFILE_WRITE, "Runtime error # 3005", true, true,
         false},
        {"saved", 0, 0, 0, "", true, false, true},
    };
    // Accept is tried only when Add succeeded; in "set refused" Open fails, so neither Add nor
    // Accept is reached.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box_.shown.clear();
        FakeSetEngine fake;
        fake.begin = c.begin, fake.add = c.add, fake.save = c.save;
        {
            LibrarySelector selector(fake, messages_, lib().string());
            ASSERT_EQ(selector.Open(), c.open);
            if (c.open) {
                selector.ClickFile(Row(selector.files(), "POWER.TAL"));
                selector.Add();
                if (c.add == 0) selector.Accept();
                EXPECT_EQ(selector.acceptShown(), c.acceptShown);
                EXPECT_EQ(selector.librariesChanged(), c.changed);
            }
        }
        // SetEnd must run exactly once, both when Open failed and when the selector ran on and was
        // destroyed at the closing brace.
        EXPECT_EQ(fake.ends, 1) << "the set is ended once";
        EXPECT_EQ(LastText(), c.text);
        if (!c.text.empty()) {
            // Engine codes are shown without an icon.
            EXPECT_EQ(box_.shown.back().icon, frontend::MessageIcon::None);
        }
    }
}

// ---- viewer --------------------------------------------------------------------------------

TEST_F(LibraryToolsTest, TheViewerShowsADevicesValuesFromALibrary) {
    // The degree escapes are split before C and F because these are hex digits and would otherwise
    // be read into the escape. The Fahrenheit values are the Celsius ones times 1.8, with no
    // offset for a per-watt difference: 16.0 gives 28.8 and 39.0 gives 70.2.
    struct Case {
        bool fahrenheit;
        LibraryViewer::Details details;
    } cases[] = {
        {false,
         {"Flatpack (SMD) Plastic", "0.02 W", "0.17 W",
          "16.0 \xC2\xB0"
          "C/W",
          "39.0 \xC2\xB0"
          "C/W"}},
        {true,
         {"Flatpack (SMD) Plastic", "0.02 W", "0.17 W",
          "28.8 \xC2\xB0"
          "F/W",
          "70.2 \xC2\xB0"
          "F/W"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fahrenheit);
        LibraryViewer viewer(engine_, lib().string(), c.fahrenheit);
        viewer.ClickFile(Row(viewer.files(), "ICS.TAL"));
        EXPECT_EQ(viewer.libraryPath(), (lib() / "ICS.TAL").string());
        // Each non-empty line of the library's source is one device, so the number of such lines
        // is the expected device count.
        std::ifstream source(std::string(QOR_SOURCE_DIR) + "/examples/lib/ICS.DAT");
        size_t lines = 0;
        for (std::string line; std::getline(source, line);)
            if (!line.empty()) ++lines;
        EXPECT_EQ(viewer.devices().size(), lines);
        viewer.ClickDevice(Row(viewer.devices(), "STM32F103C8T6"));
        EXPECT_EQ(viewer.details(), c.details);
        // A device index of -1 clears the details back to their empty default.
        viewer.ClickDevice(-1);
        EXPECT_EQ(viewer.details(), LibraryViewer::Details{});
    }
}

// A .TAL file the engine cannot open leaves the previous library's devices and path in place.
TEST_F(LibraryToolsTest, ALibraryTheEngineCannotOpenIsIgnored) {
    std::ofstream(lib() / "BROKEN.TAL") << "no library";
    LibraryViewer viewer(engine_, lib().string(), false);
    viewer.ClickFile(Row(viewer.files(), "ICS.TAL"));
    const auto devices = viewer.devices();
    viewer.ClickFile(Row(viewer.files(), "BROKEN.TAL"));
    EXPECT_EQ(viewer.devices(), devices);
    EXPECT_EQ(viewer.libraryPath(), (lib() / "ICS.TAL").string());
}

// The 45 names are indexed by code minus 10 and so cover codes 10 to 54. Code 3 maps to the
// Flatpack (SMD) Plastic entry, 1 maps to 39, and the out-of-range codes 0 and 55 both map to 54,
// the last one.
TEST(LibraryPackages, OlderAndUnknownCodesAreShownAsCurrentOnes) {
    EXPECT_EQ(LibraryPackageNames().size(), 45u);
    EXPECT_EQ(LibraryPackageNames()[size_t(LibraryPackageCode(3) - 10)], "Flatpack (SMD) Plastic");
    EXPECT_EQ(LibraryPackageCode(1), 39);
    EXPECT_EQ(LibraryPackageCode(0), 54);
    EXPECT_EQ(LibraryPackageCode(55), 54);
    EXPECT_EQ(LibraryPackageCode(10), 10);
}

// ---- compiler ------------------------------------------------------------------------------

class CompilerTest : public LibraryToolsTest {
  protected:
    // Writes a source file into JobDir in binary, so the text keeps exactly the line endings
    // given, and returns its name.
    std::string Source(const std::string& name, const std::string& text) {
        std::ofstream((dir_ / "src" / name).string(), std::ios::binary) << text;
        return name;
    }
    // Each compiler lists JobDir and counts its beeps in beeps_ through onBeep. The lambda
    // captures the fixture, so the compiler can be returned by value.
    LibraryCompiler Compiler() {
        LibraryCompiler c(engine_, messages_, lib().string(), (dir_ / "src").string());
        c.onBeep = [this] { ++beeps_; };
        return c;
    }
    int beeps_ = 0;
};

TEST_F(CompilerTest, AOneLineSourceBecomesA104ByteLibrary) {
    // Compile stays disabled until a file is clicked; a good compile writes LibDir/X.TAL with no
    // message, and the viewer then reads the library back.
    Source("X.DAT", "R1 SOP 0.1 0.25 50 120\n");
    LibraryCompiler c = Compiler();
    EXPECT_EQ(c.files(), std::vector<std::string>{"X.DAT"});
    EXPECT_FALSE(c.compileEnabled());
    c.ClickFile(0);
    EXPECT_TRUE(c.compileEnabled());
    EXPECT_EQ(c.messageLine(), "Source file: X.DAT");
    ASSERT_TRUE(c.Compile());
    EXPECT_TRUE(box_.shown.empty()) << LastText();
    EXPECT_EQ(fs::file_size(lib() / "X.TAL"), 104u);
    EXPECT_EQ(c.messageLine(), "Compiled file " + (lib() / "X.TAL").string());

    LibraryViewer viewer(engine_, lib().string(), false);
    viewer.ClickFile(Row(viewer.files(), "X.TAL"));
    ASSERT_EQ(viewer.devices(), std::vector<std::string>{"R1"});
    viewer.ClickDevice(0);
    // SOP in the source line shows as this package name.
    EXPECT_EQ(viewer.details().package, "Small Outline Plastic");
}

TEST_F(CompilerTest, ABadLineIsReportedByItsCodeAndTheDevicesBeforeItAreKept) {
    Source("Y.dat", "R1 SOP 0.1 0.25 50 120\n\nR2 SOP 0.1 0.25 50 120\n");
    LibraryCompiler c = Compiler();
    ASSERT_EQ(c.files(), std::vector<std::string>{"Y.dat"}) << "any case of the extension";
    c.ClickFile(0);
    EXPECT_FALSE(c.Compile());
    ASSERT_EQ(box_.shown.size(), 1u);
    EXPECT_EQ(LastText().rfind("Runtime error # 1, line 2", 0), 0u) << LastText();
    EXPECT_EQ(LastText().find("2002"), std::string::npos);
    EXPECT_EQ(c.messageLine(), "Compile stopped: Y.dat");
    LibraryViewer viewer(engine_, lib().string(), false);
    viewer.ClickFile(Row(viewer.files(), "Y.TAL"));
    EXPECT_EQ(viewer.devices(), std::vector<std::string>{"R1"});
    // The source was released: it compiles again once mended.
    Source("Y.dat", "R1 SOP 0.1 0.25 50 120\nR2 SOP 0.1 0.25 50 120\n");
    // The same compiler, with no further click, compiles the mended file into both devices.
    EXPECT_TRUE(c.Compile());
    viewer.ClickFile(Row(viewer.files(), "Y.TAL"));
    EXPECT_EQ(viewer.devices(), (std::vector<std::string>{"R1", "R2"}));
}

// With no file chosen, Compile beeps once, asks for a file on the message line and writes no
// library.
TEST_F(CompilerTest, CompileWithoutAFileBeepsAndAsksForOne) {
    Source("X.DAT", "R1 SOP 0.1 0.25 50 120\n");
    LibraryCompiler c = Compiler();
    EXPECT_FALSE(c.Compile());
    EXPECT_EQ(beeps_, 1);
    EXPECT_EQ(c.messageLine(), "Select a file for compiling");
    EXPECT_FALSE(c.compileEnabled());
    EXPECT_FALSE(fs::exists(lib() / "X.TAL"));
}

TEST_F(CompilerTest, ASourceThatCannotBeReadOrHasNoNameLeavesNoLibrary) {
    // ".DAT" has an empty stem, and GONE.DAT is deleted after the list was read but before it is
    // compiled. Each compile fails with one message, the first starting "Runtime error # 2000",
    // and neither leaves a library.
    Source(".DAT", "R1 SOP 0.1 0.25 50 120\n");
    Source("GONE.DAT", "R1 SOP 0.1 0.25 50 120\n");
    LibraryCompiler c = Compiler();
    ASSERT_EQ(c.files(), (std::vector<std::string>{".DAT", "GONE.DAT"}));
    c.ClickFile(0);
    EXPECT_FALSE(c.Compile());
    fs::remove(dir_ / "src" / "GONE.DAT");
    c.ClickFile(1);
    EXPECT_FALSE(c.Compile());
    ASSERT_EQ(box_.shown.size(), 2u);
    EXPECT_EQ(box_.shown[0].text.rfind("Runtime error # 2000", 0), 0u) << box_.shown[0].text;
    EXPECT_FALSE(fs::exists(lib() / ".TAL"));
    EXPECT_FALSE(fs::exists(lib() / "GONE.TAL"));
    EXPECT_EQ(c.messageLine(), "Compile stopped: GONE.DAT");
}

TEST_F(CompilerTest, TheFolderListMovesThroughTheSourceTree) {
    // The folder list holds ".." and each subfolder; entering a missing folder returns false and
    // keeps the current one.
    fs::create_directories(dir_ / "src" / "more");
    Source("more/Z.DAT", "R1 SOP 0.1 0.25 50 120\n");
    LibraryCompiler c = Compiler();
    EXPECT_EQ(c.folders(), (std::vector<std::string>{"..", "more"}));
    ASSERT_TRUE(c.EnterFolder("more"));
    EXPECT_EQ(c.files(), std::vector<std::string>{"Z.DAT"});
    EXPECT_EQ(c.folder(), (dir_ / "src" / "more").string());
    ASSERT_TRUE(c.EnterFolder(".."));
    EXPECT_EQ(c.folder(), (dir_ / "src").string());
    EXPECT_FALSE(c.EnterFolder("missing"));
    EXPECT_EQ(c.folder(), (dir_ / "src").string());
}

TEST(LibraryFolders, AMissingFolderFallsBackToTheProfilesFolder) {
    // A folder that does not exist here, such as the backslash path, gives the folder holding the
    // profile file; an existing folder is kept as given.
    EXPECT_EQ(ExistingFolder("/no/such/folder", "/tmp/profiles/qor32.ini"), "/tmp/profiles");
    EXPECT_EQ(ExistingFolder("\\Qor32\\LIB", "/tmp/qor32.ini"), "/tmp");
    EXPECT_EQ(ExistingFolder("/tmp", "/etc/qor32.ini"), "/tmp");
}

}  // namespace
}  // namespace qor::thermal
