// Net parameters kept in the design records "#EMANP" + hh + k.
#include "qor/em/net_records.h"

#include <cstring>
#include <limits>
#include <map>

#include "fixture.h"

namespace qor::em::testing {
namespace {

// The design's records, with writes that fail from a chosen one on.
struct FailingRecords : DesignRecords {
    bool Read(const std::string& name, std::string& bytes) override {
        return design.Read(name, bytes);
    }
    // Each call counts; from the failFrom-th call on (counting from zero) it fails without
    // writing, so failFrom 0 fails every write.
    bool Write(const std::string& name, const std::string& bytes) override {
        if (writes++ >= failFrom) return false;
        return design.Write(name, bytes);
    }
    // Removing passes straight through and never fails.
    void Remove(const std::string& name) override { design.Remove(name); }
    KernelDesignRecords design;
    int writes = 0;
    // 1 << 30 is 1073741824 writes, more than any test makes, so by default writes do not fail.
    int failFrom = 1 << 30;
};

// A fresh KernelDesignRecords reads the open design; the result is empty when the record cannot be
// read.
std::string RecordBytes(const std::string& name) {
    std::string bytes;
    KernelDesignRecords().Read(name, bytes);
    return bytes;
}

using NetRecords = ScratchTest;

TEST_F(NetRecords, EntriesSurviveCloseAndReopen) {
    const std::string path = OpenDemo();
    frontend::NetParamTable table;
    ASSERT_TRUE(table.set(Net("OSC_IN"), 3.3, 8e6));
    ASSERT_TRUE(table.set(Net("SER"), -2, 1e7));
    KernelDesignRecords records;
    ASSERT_TRUE(SaveNetRecords(records, DB_CurHier(), table));
    const std::string bytes = RecordBytes(NetRecordName(DB_CurHier(), 1));
    // Record 1 holds the raw entries back to back, two of them here.
    ASSERT_EQ(bytes.size(), 2 * sizeof(NetParameterEntry));
    NetParameterEntry first{};
    std::memcpy(&first, bytes.data(), sizeof first);
    // Entries go in order of net index, so whichever net has the lower index comes first.
    const bool oscFirst = Net("OSC_IN") < Net("SER");
    // Names are padded with spaces to 15 characters.
    EXPECT_EQ(std::string(first.name, 15), oscFirst ? "OSC_IN         " : "SER            ");
    EXPECT_EQ(first.net, oscFirst ? Net("OSC_IN") : Net("SER"));

    // Reopening makes the load read what the design file holds, not what is in memory.
    Reopen(path);
    frontend::NetParamTable back;
    EXPECT_EQ(LoadNetRecords(records, DB_CurHier(), back), 2);
    double v = 0, f = 0;
    ASSERT_TRUE(back.get(Net("SER"), v, f));
    EXPECT_EQ(v, -2);
    EXPECT_EQ(f, 1e7);
    EXPECT_EQ(back.setIndices().size(), 2u);
}

// "/sheet1/DATA_BUS7" is 17 characters; both the stored name and the compared net name become
// "/sheet1/DATA_BU".
TEST_F(NetRecords, LongNamesKeepTheirParametersAndRenamedNetsLoseThem) {
    // Names are stored cut to 15 characters; a net is recognised by its name cut the same way.
    const std::string path = Open(ManyNets(3, [](int i) {
        return i == 1 ? std::string("/sheet1/DATA_BUS7") : "NET" + std::to_string(i);
    }));
    ASSERT_EQ(std::string("/sheet1/DATA_BUS7").size(), 17u);
    frontend::NetParamTable table;
    table.set(Net("/sheet1/DATA_BUS7"), 5, 1e6);
    table.set(Net("NET2"), 5, 1e6);
    KernelDesignRecords records;
    ASSERT_TRUE(SaveNetRecords(records, DB_CurHier(), table));
    Reopen(path);
    frontend::NetParamTable back;
    EXPECT_EQ(LoadNetRecords(records, DB_CurHier(), back), 2);
    double v = 0, f = 0;
    EXPECT_TRUE(back.get(Net("/sheet1/DATA_BUS7"), v, f));

    // The same record over a design whose nets were renamed.
    const std::string stored = RecordBytes(NetRecordName(DB_CurHier(), 1));
    DB_CloseDesign();
    // Net indices still match, but RENAMED1 and RENAMED2 don't match the stored names, so nothing
    // loads.
    Open(ManyNets(3, [](int i) { return "RENAMED" + std::to_string(i); }), "renamed.qdb");
    ASSERT_TRUE(records.Write(NetRecordName(DB_CurHier(), 1), stored));
    EXPECT_EQ(LoadNetRecords(records, DB_CurHier(), back), 0);
    // back held two nets before this load and is empty after it, so loading clears the table
    // first.
    EXPECT_TRUE(back.setIndices().empty());
}

// The 20-character name is cut to "Net-(C112-Pad2)", exactly 15 characters, and net "B" cannot
// match that.
TEST_F(NetRecords, TwentyCharacterNameKeepsItsParameters) {
    const std::string name = "Net-(C112-Pad2)xyzw";
    const std::string path = Open(ManyNets(2, [&](int i) { return i == 1 ? name + "Q" : "B"; }));
    ASSERT_EQ((name + "Q").size(), 20u);
    frontend::NetParamTable table;
    table.set(Net(name + "Q"), 1.8, 2e8);
    KernelDesignRecords records;
    ASSERT_TRUE(SaveNetRecords(records, DB_CurHier(), table));
    Reopen(path);
    frontend::NetParamTable back;
    double v = 0, f = 0;
    LoadNetRecords(records, DB_CurHier(), back);
    ASSERT_TRUE(back.get(Net(name + "Q"), v, f));
    EXPECT_EQ(v, 1.8);
    EXPECT_EQ(f, 2e8);
}

// Each record holds at most 2049 entries: 2049 nets fill record 1 exactly, and 2050 put the last
// one in record 2.
TEST_F(NetRecords, ARecordHoldsAtMost2049Nets) {
    struct Case {
        int nets;
        size_t firstEntries, secondEntries;
    } cases[] = {{2049, 2049, 0}, {2050, 2049, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nets);
        // The previous case's design is closed before the next one is written and opened.
        DB_CloseDesign();
        const std::string path =
            Open(ManyNets(c.nets, [](int i) { return "N" + std::to_string(i); }),
                 "many" + std::to_string(c.nets) + ".qdb");
        frontend::NetParamTable table;
        for (int i = 1; i <= c.nets; ++i) table.set(Net("N" + std::to_string(i)), 1, 1e6);
        KernelDesignRecords records;
        ASSERT_TRUE(SaveNetRecords(records, DB_CurHier(), table));
        Reopen(path);
        EXPECT_EQ(RecordBytes(NetRecordName(DB_CurHier(), 1)).size(),
                  c.firstEntries * sizeof(NetParameterEntry));
        EXPECT_EQ(RecordBytes(NetRecordName(DB_CurHier(), 2)).size(),
                  c.secondEntries * sizeof(NetParameterEntry));
        frontend::NetParamTable back;
        EXPECT_EQ(LoadNetRecords(records, DB_CurHier(), back), c.nets);
    }
}

// failFrom 0 makes the first write fail, so SaveNetRecords returns false and record 1 keeps the
// bytes from the earlier save.
TEST_F(NetRecords, AFailedWriteKeepsThePreviousRecords) {
    const std::string path = OpenDemo();
    frontend::NetParamTable table;
    table.set(Net("OSC_IN"), 3.3, 8e6);
    KernelDesignRecords good;
    ASSERT_TRUE(SaveNetRecords(good, DB_CurHier(), table));
    const std::string before = RecordBytes(NetRecordName(DB_CurHier(), 1));

    table.clearAll();
    table.set(Net("SER"), 1, 1);
    FailingRecords failing;
    failing.failFrom = 0;
    EXPECT_FALSE(SaveNetRecords(failing, DB_CurHier(), table));
    Reopen(path);
    EXPECT_EQ(RecordBytes(NetRecordName(DB_CurHier(), 1)), before);
    frontend::NetParamTable back;
    // Only OSC_IN comes back from the first save; SER from the failed save is absent.
    EXPECT_EQ(LoadNetRecords(good, DB_CurHier(), back), 1);
    double v = 0, f = 0;
    EXPECT_TRUE(back.get(Net("OSC_IN"), v, f));

    // Saving no nets at all removes the records.
    table.clearAll();
    // An empty table still saves with success, but the record is removed, so reading it fails.
    EXPECT_TRUE(SaveNetRecords(good, DB_CurHier(), table));
    std::string bytes;
    EXPECT_FALSE(good.Read(NetRecordName(DB_CurHier(), 1), bytes));
}

// Of three entries, one has an unknown net index, one a NaN voltage and one valid values; the five
// trailing bytes form no whole entry; only the valid one loads.
TEST_F(NetRecords, ScrambledEntriesAreDropped) {
    OpenDemo();
    NetParameterEntry e[3]{};
    // Names are padded with spaces the way saved entries are.
    for (auto& x : e) std::memset(x.name, ' ', sizeof x.name);
    std::memcpy(e[0].name, "SER", 3);
    e[0].net = 32769;  // no such net
    e[0].voltage = e[0].frequency = 1;
    std::memcpy(e[1].name, "SER", 3);
    e[1].net = Net("SER");
    e[1].voltage = std::numeric_limits<double>::quiet_NaN();
    e[1].frequency = 1;
    std::memcpy(e[2].name, "SER", 3);
    e[2].net = Net("SER");
    e[2].voltage = 2;
    e[2].frequency = 3;
    std::string bytes(reinterpret_cast<const char*>(e), sizeof e);
    bytes += "short";  // a partial entry at the end
    KernelDesignRecords records;
    // Only record 3 is written, and LoadNetRecords still finds it with records 1 and 2 absent.
    ASSERT_TRUE(records.Write(NetRecordName(DB_CurHier(), 3), bytes));
    frontend::NetParamTable back;
    EXPECT_EQ(LoadNetRecords(records, DB_CurHier(), back), 1);
    double v = 0, f = 0;
    ASSERT_TRUE(back.get(Net("SER"), v, f));
    EXPECT_EQ(v, 2);
}

}  // namespace
}  // namespace qor::em::testing
