/*
 * Tests the logic family table: the 25 built-in families and their order, the path of the family
 * file in a system folder, and loading that file through FileAccess with its fallback and line
 * rules. Families are reached by a 1-based index through family(k), which gives nullptr outside 1
 * to count. The last tests check that the shipped family file and the example profile's system
 * folder give the same families as the built-in table.
 */
#include "qor/si/logic_families.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "qor/platform/profile.h"

namespace qor::si {
namespace {

using testing::RecordedFiles;
using testing::ScratchDir;

// Compares the name and all six electrical values; doubles use EXPECT_DOUBLE_EQ because file
// values are parsed from unit suffixes.
void ExpectSameFamily(const LogicFamily& a, const LogicFamily& b) {
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_DOUBLE_EQ(a.InputR, b.InputR);
    EXPECT_DOUBLE_EQ(a.InputL, b.InputL);
    EXPECT_DOUBLE_EQ(a.InputC, b.InputC);
    EXPECT_DOUBLE_EQ(a.OutputR, b.OutputR);
    EXPECT_DOUBLE_EQ(a.OutputL, b.OutputL);
    EXPECT_DOUBLE_EQ(a.OutputC, b.OutputC);
}

TEST(BuiltInFamiliesTest, TwentyFiveFamiliesInListOrderWithComputedUnits) {
    const FamilyTable table = BuiltInFamilies();
    ASSERT_EQ(table.count(), 25);
    const std::vector<std::string> names = table.names();
    EXPECT_EQ(names.front(), "TTL");
    EXPECT_EQ(names[1], "ABT");
    EXPECT_EQ(names[2], "ABTE");
    EXPECT_EQ(names.back(), "LVTZ");
    // Not alphabetical: "ALB" follows "ALVC", "S" follows "LS".
    EXPECT_EQ(names[7], "ALVC");
    EXPECT_EQ(names[8], "ALB");
    EXPECT_EQ(names[19], "LS");
    EXPECT_EQ(names[20], "S");

    const LogicFamily* ttl = table.family(1);
    ASSERT_NE(ttl, nullptr);
    EXPECT_EQ(ttl->InputR, 5000);
    // The values are written as the same products of unit and factor, so exact equality holds.
    EXPECT_EQ(ttl->InputL, 1e-9 * 3);
    EXPECT_EQ(ttl->InputC, 1e-12 * 3);
    EXPECT_EQ(ttl->OutputR, 150);
    EXPECT_EQ(ttl->OutputL, 1e-9 * 3);
    EXPECT_EQ(ttl->OutputC, 1e-12 * 7);
    EXPECT_EQ(table.family(3)->OutputC, 1e-12 * 13);  // ABTE
    EXPECT_EQ(table.family(4)->OutputC, 1e-12 * 10);  // AC
    EXPECT_EQ(table.family(4)->InputC, 1e-12 * 3.5);

    // Index 0 and count + 1 both give nullptr.
    EXPECT_EQ(table.family(0), nullptr);
    EXPECT_EQ(table.family(26), nullptr);
}

// A trailing separator is not doubled, and an empty folder gives the bare file name.
TEST(FamilyFilePathTest, JoinsTheSystemFolderWithOneSeparator) {
    EXPECT_EQ(FamilyFilePath("/opt/qor/sys"), "/opt/qor/sys/FAMILIES.EMA");
    EXPECT_EQ(FamilyFilePath("/opt/qor/sys/"), "/opt/qor/sys/FAMILIES.EMA");
    EXPECT_EQ(FamilyFilePath(""), "FAMILIES.EMA");
}

// Each test gets its own scratch folder and recorded message boxes; writeFile puts content under
// the family file name there.
class LoadFamilyTableTest : public ::testing::Test {
  protected:
    FamilyTable load() { return LoadFamilyTable(recorded_.files, dir_.folder()); }
    void writeFile(const std::string& content) { dir_.write(kFamilyFileName, content); }

    ScratchDir dir_;
    RecordedFiles recorded_;
};

// Only a missing file falls back: one message with the full path, then the built-in families.
TEST_F(LoadFamilyTableTest, MissingFileWarnsOnceAndGivesTheBuiltInFamilies) {
    const FamilyTable table = load();
    ASSERT_EQ(recorded_.box.shown.size(), 1u);
    EXPECT_EQ(recorded_.box.shown[0].text, "Can't read file: " + FamilyFilePath(dir_.folder()));
    ASSERT_EQ(table.count(), 25);
    ExpectSameFamily(*table.family(25), *BuiltInFamilies().family(25));
}

// An empty file is read, not missing, so it gives an empty table and no message.
TEST_F(LoadFamilyTableTest, EmptyFileGivesAnEmptyTableWithoutMessage) {
    writeFile("");
    const FamilyTable table = load();
    EXPECT_TRUE(table.empty());
    EXPECT_TRUE(table.names().empty());
    EXPECT_EQ(table.family(1), nullptr);
    EXPECT_TRUE(recorded_.box.shown.empty());
}

TEST_F(LoadFamilyTableTest, FileWithoutQualifyingLineGivesAnEmptyTable) {
    // Blank lines, comment lines and lines with six fields are all skipped.
    writeFile("\r\n; comment only\r\nXX,1,2,3,4,5\r\n");
    EXPECT_TRUE(load().empty());
    EXPECT_TRUE(recorded_.box.shown.empty());
}

TEST_F(LoadFamilyTableTest, ReadsFieldsByCountAndOrder) {
    // A line needs at least seven fields; an empty seventh reads as 0, fields past seven are
    // ignored, spaces are trimmed, k, n and p scale values, and duplicate names are kept in file
    // order.
    writeFile(
        "SIX,1,2,3,4,5\r\n"     // six fields: skipped
        "SEVEN,1,2,3,4,5,\r\n"  // seventh empty: output capacitance 0
        " EIGHT , 10k , 3n , 2.5p ,50,1n,5p,ignored\r\n"
        "\r\n"
        "DUP,1,1,1,1,1,1\n"  // LF line ends are read as well
        "DUP,2,2,2,2,2,2");  // no line end at the end of the file
    const FamilyTable table = load();
    EXPECT_TRUE(recorded_.box.shown.empty());
    ASSERT_EQ(table.count(), 4);
    ExpectSameFamily(*table.family(1), {"SEVEN", 1, 2, 3, 4, 5, 0});
    ExpectSameFamily(*table.family(2), {"EIGHT", 10000, 3e-9, 2.5e-12, 50, 1e-9, 5e-12});
    EXPECT_EQ(table.family(3)->Name, "DUP");
    EXPECT_EQ(table.family(4)->Name, "DUP");
    EXPECT_EQ(table.family(3)->InputR, 1);
    EXPECT_EQ(table.family(4)->InputR, 2);
}

TEST_F(LoadFamilyTableTest, UnparsableNumbersTakeTheReadersValue) {
    // Fields that do not parse, and an empty one, read as 0 without a message.
    writeFile("ODD,abc,,1,x,2,3\r\n");
    const FamilyTable table = load();
    ASSERT_EQ(table.count(), 1);
    EXPECT_EQ(table.family(1)->InputR, 0);
    EXPECT_EQ(table.family(1)->InputL, 0);
    EXPECT_EQ(table.family(1)->InputC, 1);
}

TEST(ShippedFamilyFileTest, HoldsExactlyTheBuiltInFamilies) {
    RecordedFiles recorded;
    // QOR_SOURCE_DIR and QOR_BINARY_DIR come from the build and point at the source and build
    // trees.
    const FamilyTable shipped =
        LoadFamilyTable(recorded.files, std::string(QOR_SOURCE_DIR) + "/examples/sys");
    EXPECT_TRUE(recorded.box.shown.empty());
    const FamilyTable builtIn = BuiltInFamilies();
    ASSERT_EQ(shipped.count(), builtIn.count());
    for (int k = 1; k <= builtIn.count(); ++k) {
        SCOPED_TRACE(k);
        ExpectSameFamily(*shipped.family(k), *builtIn.family(k));
    }
}

TEST(ShippedFamilyFileTest, ExampleProfileNamesTheBuildsSystemFolder) {
    const std::string profile = std::string(QOR_BINARY_DIR) + "/examples/profiles/qor32.ini";
    // The SysDir key of the Qor32 section names the folder the family file is loaded from.
    const std::string sysDir = profile::readString(profile, "Qor32", "SysDir", "");
    EXPECT_EQ(sysDir, std::string(QOR_BINARY_DIR) + "/examples/sys");
    RecordedFiles recorded;
    EXPECT_EQ(LoadFamilyTable(recorded.files, sysDir).count(), 25);
    EXPECT_TRUE(recorded.box.shown.empty());
}

}  // namespace
}  // namespace qor::si
