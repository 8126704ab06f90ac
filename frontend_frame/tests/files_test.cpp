/*
 * Tests FileAccess and FileExists against real files in a scratch folder. It covers profile reads
 * and writes through the file named by the kernel's IniFile string, line reading and writing
 * through a LineFile, and the warning each failure puts in a recording message box. Every test
 * shares one Messages and one FileAccess built on that box, so failures are checked as the texts,
 * titles and icons recorded in box_.shown. Return codes are 0 for success and 1 for failure
 * throughout; for FileExists, 0 means a regular file is present.
 */
#include "qor/frontend/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fixture.h"
#include "qor/kernel/kernel.h"

namespace qor::frontend {
namespace {

using testing::RecordingMessageBox;
using testing::ScratchDir;
using testing::UseCatalog;

class FilesTest : public ::testing::Test {
  protected:
    // An empty catalog makes every message fall back to its default text, and the expected English
    // strings below rely on that.
    void SetUp() override { UseCatalog(dir_, ""); }
    // IniFile is kernel-wide state, so it is emptied to keep one test's profile path out of the
    // next.
    void TearDown() override { E_SetString("IniFile", ""); }

    // Reads in binary so that line endings are compared byte for byte.
    std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    ScratchDir dir_;
    RecordingMessageBox box_;
    // Members are built in declaration order, so box_ exists before messages_ takes it and
    // messages_ exists before files_ takes it.
    Messages messages_{Analyzer::Thermal, box_};
    FileAccess files_{messages_};
};

TEST_F(FilesTest, ProfileReadAndWriteGoToTheHostsProfileFile) {
    const std::string ini = dir_.write("qor32.ini", "[Qor32]\nJobDir=/jobs\n");
    E_SetString("IniFile", ini.c_str());
    // A present key returns its stored value, and a missing key returns the default passed in.
    EXPECT_EQ(files_.ProfileRead("Qor32", "JobDir", "\\Qor32\\JOB"), "/jobs");
    EXPECT_EQ(files_.ProfileRead("Qor32", "LibDir", "\\Qor32\\LIB"), "\\Qor32\\LIB");
    EXPECT_EQ(files_.currentFileName(), ini) << "every profile access names the profile file";
    // A write that succeeds returns 0, and a later read sees the new key while the old ones
    // survive.
    EXPECT_EQ(files_.ProfileWrite("Colors", "Color#3", "16711680"), 0);
    EXPECT_EQ(files_.ProfileRead("Colors", "Color#3"), "16711680");
    EXPECT_EQ(files_.ProfileRead("Qor32", "JobDir"), "/jobs") << "other keys are kept";
    EXPECT_TRUE(box_.shown.empty());
}

TEST_F(FilesTest, ProfileWriteFailureIsShownAndLosesNothing) {
    const std::string ini = dir_.write("qor32.ini", "[Qor32]\nJobDir=/jobs\n");
    // The test expects a folder without write permission to make ProfileWrite fail and to leave
    // the profile exactly as it was.
    std::filesystem::permissions(
        dir_.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    E_SetString("IniFile", ini.c_str());
    // If the probe can still be created, permissions are not enforced, and the failure branch is
    // skipped rather than failed.
    const bool writable = std::ofstream(dir_.file("probe")).good();  // root ignores permissions
    if (!writable) {
        EXPECT_EQ(files_.ProfileWrite("Qor32", "JobDir", "/elsewhere"), 1);
        ASSERT_EQ(box_.shown.size(), 1u);
        EXPECT_EQ(box_.shown[0].text, "Can't create/write to file: " + ini);
        EXPECT_EQ(box_.shown[0].icon, MessageIcon::Warning);
        EXPECT_FALSE(box_.shown[0].title.empty()) << "titled with the error that caused it";
        EXPECT_EQ(read(ini), "[Qor32]\nJobDir=/jobs\n");
    }
    // Write permission is restored before anything else so that ScratchDir can still remove the
    // folder.
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_all);

    box_.shown.clear();
    const std::string unreachable = dir_.file("no/such/folder/qor32.ini");
    E_SetString("IniFile", unreachable.c_str());
    EXPECT_EQ(files_.ProfileWrite("Qor32", "JobDir", "/elsewhere"), 1);
    ASSERT_EQ(box_.shown.size(), 1u);
    EXPECT_EQ(box_.shown[0].text, "Can't create/write to file: " + unreachable);
    EXPECT_FALSE(box_.shown[0].title.empty());
    // The failed write must not have created the file, so FileExists still reports 1.
    EXPECT_EQ(FileExists(unreachable), 1);

    box_.shown.clear();
    // With no profile file named, reads give the default and writes fail with an empty path in the
    // message.
    E_SetString("IniFile", "");
    EXPECT_EQ(files_.ProfileRead("Qor32", "JobDir", "def"), "def")
        << "no profile file: the default";
    EXPECT_EQ(files_.ProfileWrite("Qor32", "JobDir", "x"), 1);
    ASSERT_EQ(box_.shown.size(), 1u);
    EXPECT_EQ(box_.shown[0].text, "Can't create/write to file: ");
}

TEST_F(FilesTest, FileExists) {
    const std::string present = dir_.write("present.txt", "x");
    EXPECT_EQ(FileExists(present), 0);
    EXPECT_EQ(FileExists(dir_.file("absent.txt")), 1);
    EXPECT_EQ(FileExists(dir_.path().string()), 1) << "a folder is not a file";
    EXPECT_EQ(FileExists(""), 1);
}

TEST_F(FilesTest, ReadLinesUpToTheEndThenReportReadingPastIt) {
    // Mixed CRLF and LF endings, an empty line and no final newline each yield one line with its
    // ending stripped: four lines in all.
    const std::string path = dir_.write("menu.men", "first\r\nsecond\n\nlast");
    LineFile file;
    ASSERT_EQ(files_.OpenForReading(path, file), 0);
    // The name set here is the one a read failure quotes, as the open-failure test below also
    // shows.
    files_.SetCurrentFileName(path);
    std::string line;
    for (const char* expected : {"first", "second", "", "last"}) {
        EXPECT_FALSE(file.atEnd());
        ASSERT_EQ(files_.ReadLine(file, line), 0);
        EXPECT_EQ(line, expected);
    }
    EXPECT_TRUE(file.atEnd());
    EXPECT_TRUE(box_.shown.empty());
    // Reading once past the end fails and adds a single warning, titled with the cause.
    EXPECT_EQ(files_.ReadLine(file, line), 1);
    ASSERT_EQ(box_.shown.size(), 1u);
    EXPECT_EQ(box_.shown[0].text, "Can't read file: " + path);
    EXPECT_EQ(box_.shown[0].title, "Input past end of file");
    // Passing false keeps the file on close, so it still exists afterwards.
    files_.CloseFile(file, false, path);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(FileExists(path), 0);
}

TEST_F(FilesTest, OpenFailuresNameThePath) {
    LineFile file;
    const std::string missing = dir_.file("missing.txt");
    EXPECT_EQ(files_.OpenForReading(missing, file), 1);
    EXPECT_FALSE(file.isOpen());
    const std::string unwritable = dir_.file("no/such/folder/out.txt");
    EXPECT_EQ(files_.OpenForWriting(unwritable, file), 1);
    ASSERT_EQ(box_.shown.size(), 2u);
    EXPECT_EQ(box_.shown[0].text, "Can't read file: " + missing);
    EXPECT_EQ(box_.shown[1].text, "Can't create/write to file: " + unwritable);
    for (const auto& m : box_.shown) {
        EXPECT_EQ(m.icon, MessageIcon::Warning);
        EXPECT_FALSE(m.title.empty());
    }
    std::string line;
    // ReadLine names the current file name, not the path given to the failed open.
    files_.SetCurrentFileName("menu.men");
    EXPECT_EQ(files_.ReadLine(file, line), 1) << "a file that failed to open reads nothing";
    EXPECT_EQ(box_.shown.back().text, "Can't read file: menu.men");
}

TEST_F(FilesTest, WriteTruncatesWritesExactlyAndCloseCanDelete) {
    const std::string path = dir_.write("BOARDNET.MCR", "old content that must go");
    LineFile file;
    ASSERT_EQ(files_.OpenForWriting(path, file), 0);
    files_.SetCurrentFileName(path);
    // WriteLine adds no line ending of its own: the expected content is exactly the two texts
    // joined.
    EXPECT_EQ(files_.WriteLine(file, "time[s]\r\n"), 0);
    EXPECT_EQ(files_.WriteLine(file, "0, 0\r\n"), 0);
    files_.CloseFile(file, false, path);
    EXPECT_EQ(read(path), "time[s]\r\n0, 0\r\n");
    EXPECT_EQ(files_.WriteLine(file, "late"), 1) << "a closed file takes no more lines";
    EXPECT_EQ(box_.shown.back().text, "Can't create/write to file: " + path);

    ASSERT_EQ(files_.OpenForWriting(path, file), 0);
    // Passing true deletes the file as it is closed.
    files_.CloseFile(file, true, path);
    EXPECT_EQ(FileExists(path), 1);
    files_.CloseFile(file, true, path);  // closing again, and deleting what is gone, is harmless
}

TEST_F(FilesTest, FileMessagesAreLocalized) {
    // A catalog entry replaces the default read-failure text, and the path is still appended after
    // one space.
    UseCatalog(dir_, "99365=Datei kann nicht gelesen werden:\n");
    LineFile file;
    EXPECT_EQ(files_.OpenForReading("/nonexistent/x", file), 1);
    EXPECT_EQ(box_.shown.back().text, "Datei kann nicht gelesen werden: /nonexistent/x");
}

}  // namespace
}  // namespace qor::frontend
