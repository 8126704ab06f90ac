// The record words callers rely on, read by byte offset as they read them.
#include "fixture.h"

namespace qor::kernel::testing {
namespace {

TEST_F(KernelTest, ComponentRecordWords) {
    KComponentRecord c;
    ASSERT_EQ(L_ReadComponent(f_.u2, &c), 1) << "success is exactly 1";
    // U2's position sits at offsets 8 and 12, its symbol at 20 and its device at 24.
    EXPECT_EQ(word(c, 8), 6000000);
    EXPECT_EQ(word(c, 12), 3000000);
    EXPECT_EQ(word(c, 20), f_.so8);
    EXPECT_EQ(word(c, 24), f_.lm358);
    EXPECT_EQ(word(c, 0) & 2, 2) << "flag 2: mirrored";
    EXPECT_EQ(c.angle, 90000);
    EXPECT_STREQ(c.name, "U2");

    ASSERT_EQ(L_ReadComponent(f_.r1, &c), 1);
    EXPECT_EQ(word(c, 24), 0) << "no device";
    EXPECT_EQ(word(c, 0) & 2, 0);

    KComponentRecord untouched;
    // Every byte is 0x5A, so any byte a failed read wrote would show in the memcmp.
    std::memset(&untouched, 0x5A, sizeof untouched);
    KComponentRecord probe = untouched;
    EXPECT_EQ(L_ReadComponent(999, &probe), 0);
    EXPECT_EQ(std::memcmp(&probe, &untouched, sizeof probe), 0) << "a failed read fills nothing";
    EXPECT_EQ(L_ReadComponent(f_.u1, nullptr), 0);
}

TEST_F(KernelTest, DeviceAndSymbolRecords) {
    KComponentRecord c;
    ASSERT_EQ(L_ReadComponent(f_.u1, &c), 1);
    KDeviceRecord d;
    // The device number comes from word 24 of the component record.
    ASSERT_NE(D_ReadDevice(word(c, 24), &d), 0);
    const char* name;
    // memcpy reads the pointer from offset 4 without assuming the record is aligned for a pointer
    // there.
    std::memcpy(&name, reinterpret_cast<const char*>(&d) + 4, sizeof name);
    EXPECT_STREQ(name, "LM358") << "the name pointer sits at +4";
    EXPECT_STREQ(d.package, "SO-8");
    EXPECT_EQ(D_ReadDevice(0, &d), 0);

    KSymbolRecord s;
    // Word 20 holds the symbol number.
    EXPECT_NE(S_ReadSymbol(word(c, 20), &s), 0);
    EXPECT_EQ(s.padCount, 3);
    EXPECT_STREQ(s.name, "SO-8");
    EXPECT_EQ(S_ReadSymbol(77, &s), 0);
    EXPECT_NE(S_ReadSymbol(design::copperAreaSymbol(1), &s), 0)
        << "auxiliary symbols have negative numbers";
    EXPECT_STREQ(s.name, "@COPPAR");
}

TEST_F(KernelTest, ComponentFrames) {
    KRect r;
    // The entries are U1's pads, reaching 190500 either side in x and 270000 either side in y of
    // its position (2000000, 3000000).
    ASSERT_NE(L_FrameCompEntries(f_.u1, &r), 0);
    EXPECT_EQ((std::array{r.left, r.bottom, r.right, r.top}),
              (std::array{1809500, 2730000, 2190500, 3270000}));
    // The items frame the body, reaching 250000 either side in x and 200000 in y.
    ASSERT_NE(L_FrameCompItems(f_.u1, &r), 0);
    EXPECT_EQ((std::array{r.left, r.bottom, r.right, r.top}),
              (std::array{1750000, 2800000, 2250000, 3200000}));
    // Rotated by 90 degrees and mirrored: the body stands upright.
    ASSERT_NE(L_FrameCompItems(f_.u2, &r), 0);
    // U2 at (6000000, 3000000) has the same body with width and height swapped: 200000 either side
    // in x, 250000 in y.
    EXPECT_EQ((std::array{r.left, r.bottom, r.right, r.top}),
              (std::array{5800000, 2750000, 6200000, 3250000}));
    EXPECT_EQ(L_FrameCompEntries(999, &r), 0);
}

TEST_F(KernelTest, OutlineTraceAndFrame) {
    KTraceRecord t;
    // Trace -1 is the board outline.
    ASSERT_NE(T_ReadTrace(-1, &t), 0);
    EXPECT_EQ(word(t, 8), 6) << "five corners and the closing point";
    KTracePoint p;
    const std::array<std::array<int32_t, 2>, 6> corners{
        {{0, 0}, {10000000, 0}, {10000000, 7000000}, {9000000, 8000000}, {0, 8000000}, {0, 0}}};
    for (int32_t i = 1; i <= 6; ++i) {
        ASSERT_NE(T_ReadRecord(-1, i, &p), 0) << i;
        EXPECT_EQ(word(p, 0) & 4, 4) << "bend point";
        // Points keep x at offset 20 and y at offset 24.
        EXPECT_EQ(word(p, 20), corners[static_cast<size_t>(i - 1)][0]);
        EXPECT_EQ(word(p, 24), corners[static_cast<size_t>(i - 1)][1]);
    }
    EXPECT_EQ(T_ReadRecord(-1, 7, &p), 0) << "reads fail past the last record";
    // Records count from 1, so 0 fails as well.
    EXPECT_EQ(T_ReadRecord(-1, 0, &p), 0);
    KRect r;
    ASSERT_NE(T_FrameTraceLines(-1, 63, &r), 0);
    // The outline's frame spans its corners' extremes, 10000000 by 8000000.
    EXPECT_EQ((std::array{r.left, r.bottom, r.right, r.top}),
              (std::array{0, 0, 10000000, 8000000}));
    EXPECT_EQ(T_FrameTraceLines(4242, 63, &r), 0);
}

TEST_F(KernelTest, TraceRecordWordsWithArcAndVia) {
    KTraceRecord t;
    ASSERT_NE(T_ReadTrace(f_.vccTrace, &t), 0);
    // Word 4 holds the trace's net and word 8 its point count.
    EXPECT_EQ(word(t, 4), f_.vcc);
    EXPECT_EQ(word(t, 8), 6);

    struct Expected {
        int32_t flags, w4, w8, w12, x, y;
    };
    // Word 8 changes from 2 to 29 at the via; word 12 is 50800 on every point except the arc
    // centre, which holds its radius there.
    const Expected expected[] = {
        {2, f_.nodeU1Vcc, 2, 50800, 1809500, 3270000},  // node
        {4, 0, 2, 50800, 1809500, 4000000},             // bend
        {0x30, 1000000, 0, 1000000, 2102393, 4707107},  // arc centre: dx, dy, radius; point halfway
        {4, 0, 2, 50800, 2809500, 5000000},             // arc end
        {8, 0, 29, 50800, 5000000, 5000000},            // via, bottom layer after it
        {2, f_.nodeU2Vcc, 29, 50800, 5730000, 3190500},  // node on U2 (rotated, mirrored)
    };
    for (int32_t i = 1; i <= 6; ++i) {
        KTracePoint p;
        ASSERT_NE(T_ReadRecord(f_.vccTrace, i, &p), 0);
        const Expected& e = expected[i - 1];
        EXPECT_EQ(word(p, 0), e.flags) << i;
        EXPECT_EQ(word(p, 4), e.w4) << i;
        EXPECT_EQ(word(p, 8), e.w8) << i;
        EXPECT_EQ(word(p, 12), e.w12) << i;
        EXPECT_EQ(word(p, 20), e.x) << i;
        EXPECT_EQ(word(p, 24), e.y) << i;
        // Bits 2, 4 and 8 mark node, bend and via. The arc centre uses none of them and marks
        // itself in 0x30, so at most one of the three bits is set.
        EXPECT_TRUE((e.flags & 0xE) == 0 || (e.flags & 0xE) == 2 || (e.flags & 0xE) == 4 ||
                    (e.flags & 0xE) == 8)
            << "exactly one kind bit";
    }
    KTracePoint p;
    EXPECT_EQ(T_ReadRecord(f_.vccTrace, 7, &p), 0);
}

TEST_F(KernelTest, NodeRecordIsExactly28Bytes) {
    struct {
        KNodeRecord node;
        int32_t sentinel[4];
    } buf;
    // Every byte, sentinel words included, starts as 0x77, so any write beyond the 28-byte record
    // changes a sentinel.
    std::memset(&buf, 0x77, sizeof buf);
    ASSERT_NE(N_ReadNode(f_.nodeU2Vcc, &buf.node), 0);
    // Word 12 holds the component, 16 the pin, and 20 and 24 the position, matching the trace's
    // last point.
    EXPECT_EQ(word(buf.node, 12), f_.u2);
    EXPECT_EQ(word(buf.node, 16), 8);
    EXPECT_EQ(word(buf.node, 20), 5730000);
    EXPECT_EQ(word(buf.node, 24), 3190500);
    EXPECT_EQ(buf.node.net, f_.vcc);
    for (const int32_t s : buf.sentinel)
        EXPECT_EQ(s, 0x77777777) << "nothing written past 28 bytes";
    EXPECT_EQ(N_ReadNode(0, &buf.node), 0);
}

TEST_F(KernelTest, NothingIsReadWithNoDesignOpen) {
    // Closing succeeds once; a second close gives 0.
    ASSERT_EQ(DB_CloseDesign(), 1);
    EXPECT_EQ(DB_CloseDesign(), 0);
    KComponentRecord c;
    KTraceRecord t;
    KRect r;
    EXPECT_EQ(DB_DataBase(), 0);
    EXPECT_EQ(DB_LayCompMap(), 0);
    EXPECT_EQ(DB_FileMap(), 0);
    EXPECT_EQ(L_ReadComponent(f_.u1, &c), 0);
    EXPECT_EQ(T_ReadTrace(-1, &t), 0);
    EXPECT_EQ(T_FrameTraceLines(-1, 63, &r), 0);
    EXPECT_EQ(F_CreateFile(0, "X"), 0);
    int32_t cursor = OM_GetFirst(1);
    EXPECT_EQ(OM_SearchMask(1, &cursor, 0, 0), 0);
    EXPECT_EQ(O_GetName(0x01000001), nullptr);
    // The design is opened again so the fixture ends as it began.
    ASSERT_EQ(DB_OpenDesign(path_.c_str()), 1);
}

TEST_F(KernelTest, OpeningErrorsAreClear) {
    EXPECT_EQ(DB_OpenDesign(path_.c_str()), 0) << "one design at a time";
    EXPECT_NE(std::string(DB_LastError()).find("already open"), std::string::npos);
    ASSERT_EQ(DB_CloseDesign(), 1);
    const std::string missing = (dir_ / "missing.qdb").string();
    EXPECT_EQ(DB_OpenDesign(missing.c_str()), 0);
    EXPECT_NE(std::string(DB_LastError()).find("not found"), std::string::npos) << DB_LastError();
    EXPECT_EQ(DB_OpenDesign(nullptr), 0);
    EXPECT_EQ(DB_CreateDesign(path_.c_str(), "x"), 0) << "an existing file is never overwritten";
    const std::string fresh = (dir_ / "fresh.qdb").string();
    // A fresh design gives its name to the database object and starts with no components and 32
    // layers.
    ASSERT_EQ(DB_CreateDesign(fresh.c_str(), "Fresh"), 1) << DB_LastError();
    EXPECT_STREQ(O_GetName(DB_DataBase()), "Fresh");
    EXPECT_EQ(OM_GetCount(DB_LayCompMap()), 0);
    EXPECT_EQ(OM_GetCount(DB_LayerMap()), 32);
    ASSERT_EQ(DB_CloseDesign(), 1);
    ASSERT_EQ(DB_OpenDesign(path_.c_str()), 1);
}

TEST_F(KernelTest, SaveKeepsChangesAcrossReopening) {
    // Sets bit 1 on every net; the third argument selects which bits change.
    ASSERT_EQ(OM_MaskAll(DB_NetMap(), 1, 1), 1);
    ASSERT_EQ(DB_SaveDesign(), 1) << DB_LastError();
    reopen();
    int32_t cursor = OM_GetFirst(DB_NetMap());
    // Searching from the first net finds f_.vcc with bit 1 set.
    EXPECT_EQ(OM_SearchMask(DB_NetMap(), &cursor, 1, 1), f_.vcc);
    // Unsaved changes are dropped on close.
    ASSERT_EQ(OM_MaskAll(DB_NetMap(), 0, 1), 1);
    reopen();
    cursor = OM_GetFirst(DB_NetMap());
    EXPECT_EQ(OM_SearchMask(DB_NetMap(), &cursor, 1, 1), f_.vcc);
}

}  // namespace
}  // namespace qor::kernel::testing
