// Walks, lookups by name and object names.
#include <vector>

#include "fixture.h"

namespace qor::kernel::testing {
namespace {

// Collects the objects of `map` in walk order: the cursor starts at OM_GetFirst and OM_SearchMask
// is called until it returns 0. Mask 0 with value 0 selects every object. The cap of 1000 stops a
// walk that never ends, so the comparison fails instead of the test hanging.
std::vector<int32_t> walk(int32_t map, int32_t mask = 0, int32_t value = 0) {
    std::vector<int32_t> out;
    int32_t cursor = OM_GetFirst(map);
    while (const int32_t n = OM_SearchMask(map, &cursor, mask, value)) {
        out.push_back(n);
        if (out.size() > 1000) break;
    }
    return out;
}

TEST_F(KernelTest, WalksVisitEveryObjectOnceAndThenStayAtTheEnd) {
    EXPECT_EQ(walk(DB_LayCompMap()), (std::vector{f_.u1, f_.u2, f_.r1}));
    EXPECT_EQ(walk(DB_NetMap()), (std::vector{f_.vcc, f_.sig}));
    EXPECT_EQ(walk(DB_TraceMap()), (std::vector{f_.vccTrace, f_.sigTrace, f_.sigTrace2}))
        << "the outline is not part of trace walks";
    EXPECT_EQ(walk(N_NodeMap(f_.sig)), (std::vector{f_.nodeU1Sig, f_.nodeR1Sig}));
    // The hierarchy map holds a single object, number 1.
    EXPECT_EQ(walk(DB_HierarchyMap()), std::vector{1});
    EXPECT_EQ(walk(DB_LayerMap()).size(), 32u);

    // The cursor is advanced over the three components u1, u2 and r1, so the fourth search finds
    // nothing.
    int32_t cursor = OM_GetFirst(DB_LayCompMap());
    for (int i = 0; i < 3; ++i) OM_SearchMask(DB_LayCompMap(), &cursor, 0, 0);
    EXPECT_EQ(OM_SearchMask(DB_LayCompMap(), &cursor, 0, 0), 0);
    EXPECT_EQ(OM_SearchMask(DB_LayCompMap(), &cursor, 0, 0), 0) << "past the end stays 0";
}

TEST_F(KernelTest, CoverTraceFindsTheTraceUnderAPointWithinTheAperture) {
    struct Case {
        const char* where;
        int32_t x, y, aperture;
        int32_t trace;
    } cases[] = {
        {"on a bend of the supply trace", 1809500, 4000000, 0, f_.vccTrace},
        {"on the middle of a straight segment", 3904750, 5000000, 0, f_.vccTrace},
        {"inside half the width beside the centre line", 1809500 + 25000, 3600000, 0, f_.vccTrace},
        {"beside the trace, beyond the aperture", 1809500 + 200000, 3600000, 100000, 0},
        {"beside the trace, within the aperture", 1809500 + 120000, 3600000, 100000, f_.vccTrace},
        {"on the second signal trace", 2854750, 3500000, 10, f_.sigTrace2},
        {"on the arc's middle", 2809500 - 707107, 4000000 + 707107, 1000, f_.vccTrace},
        {"on the board outline only", 0, 4000000, 1000, 0},
        {"far from everything", 8000000, 7000000, 50000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // The aperture widens the hit distance. With aperture 0, a point 25000 beside the centre
        // line still hits because it lies within the trace's width, while 200000 away misses even
        // with aperture 100000.
        const int32_t trace = T_CoverTrace(c.x, c.y, c.aperture);
        EXPECT_EQ(trace, c.trace);
        // The record is zeroed and read only for cases that expect a hit, whose net must be vcc
        // for the supply trace and sig otherwise.
        KTraceRecord r{};
        if (c.trace) {
            ASSERT_EQ(T_ReadTrace(trace, &r), 1);
            EXPECT_EQ(word(r, 4), c.trace == f_.vccTrace ? f_.vcc : f_.sig) << "net at word +4";
        }
    }
    // Where two traces lie within the aperture, the nearer one is taken.
    EXPECT_EQ(T_CoverTrace(1809500, 2000000 + 10, 5000000), f_.sigTrace);
    // Once the design is closed, the same point that hit the supply trace above returns 0.
    DB_CloseDesign();
    EXPECT_EQ(T_CoverTrace(1809500, 4000000, 0), 0) << "no design open";
}

TEST_F(KernelTest, MaskSelectsWhereMaskedBitsEqualTheValue) {
    ASSERT_EQ(OM_MaskAll(DB_NetMap(), 0x51, 0xFF), 1);  // every net: bits 0x51
    int32_t cursor = OM_GetFirst(DB_NetMap());
    // A zero mask ignores the flag bits, so the first net, vcc, still comes first.
    ASSERT_EQ(OM_SearchMask(DB_NetMap(), &cursor, 0, 0), f_.vcc);
    // With every net's bits at 0x51: mask 1 value 1 matches both nets, bit 0x02 is clear so mask 2
    // value 2 matches none, and 0x51 & 0x41 gives 0x41, not 0x40, so that walk is empty too.
    EXPECT_EQ(walk(DB_NetMap(), 1, 1).size(), 2u);
    EXPECT_EQ(walk(DB_NetMap(), 2, 2).size(), 0u);
    EXPECT_EQ(walk(DB_NetMap(), 0x41, 0x40).size(), 0u);
    ASSERT_EQ(OM_MaskAll(DB_NetMap(), 0, 80), 1);  // clears bits 0x50 only
    // 80 is 0x50, so only those bits are cleared, leaving 0x01 on both nets, which mask 0xFF value
    // 0x01 matches.
    EXPECT_EQ(walk(DB_NetMap(), 0xFF, 0x01).size(), 2u);
}

TEST_F(KernelTest, SearchNetWalksTheTracesOfOneNet) {
    // Walks the trace map with T_SearchNet, which yields only the traces of `net`. An unknown net
    // yields nothing, and a null cursor returns 0.
    const auto traces = [](int32_t net) {
        std::vector<int32_t> out;
        int32_t cursor = OM_GetFirst(DB_TraceMap());
        while (const int32_t t = T_SearchNet(&cursor, net)) out.push_back(t);
        return out;
    };
    EXPECT_EQ(traces(f_.sig), (std::vector{f_.sigTrace, f_.sigTrace2}));
    EXPECT_EQ(traces(f_.vcc), std::vector{f_.vccTrace});
    EXPECT_TRUE(traces(999).empty());
    EXPECT_EQ(T_SearchNet(nullptr, f_.vcc), 0);
}

TEST_F(KernelTest, BadWalkArgumentsEndTheWalk) {
    // A negative cursor, an unknown map number and a null cursor each end the walk with 0.
    // N_NodeMap of a number that is not a net gives 0.
    int32_t cursor = -5;
    EXPECT_EQ(OM_SearchMask(DB_LayCompMap(), &cursor, 0, 0), 0);
    cursor = 0;
    EXPECT_EQ(OM_SearchMask(12345, &cursor, 0, 0), 0);
    EXPECT_EQ(OM_SearchMask(DB_LayCompMap(), nullptr, 0, 0), 0);
    EXPECT_EQ(N_NodeMap(999), 0);
}

TEST_F(KernelTest, FindByNameAndObjectNames) {
    struct Case {
        int32_t map;
        const char* name;
        int32_t expected;
    } cases[] = {
        {DB_LayCompMap(), "U2", f_.u2}, {DB_LayCompMap(), "u2", f_.u2},
        {DB_LayCompMap(), "U9", 0},     {DB_NetMap(), "Sig", f_.sig},
        {DB_NetMap(), "SIG", f_.sig},   {DB_NetMap(), "", 0},
        {DB_LayerMap(), "bottom", 30},  {DB_HierarchyMap(), "Main", 1},
        {DB_FileMap(), "THERMO_A", 0},
    };
    // Names match regardless of case ("u2", "SIG"). Unknown and empty names give 0, and the layer
    // named "bottom" is object 30.
    for (const auto& c : cases) EXPECT_EQ(OM_FindName(c.map, c.name), c.expected) << c.name;
    EXPECT_EQ(OM_FindName(DB_NetMap(), nullptr), 0);

    EXPECT_STREQ(O_GetName(DB_DataBase()), "Fixture board");
    // The current hierarchy's object is named "Main", the same one found by name above.
    EXPECT_STREQ(O_GetName(OM_Object(DB_HierarchyMap(), DB_CurHier())), "Main");
    EXPECT_STREQ(O_GetName(OM_Object(DB_LayerMap(), 2 + 1)), "Top");
    EXPECT_STREQ(O_GetName(L_Component(f_.r1)), "R1");
    EXPECT_STREQ(O_GetName(D_Device(f_.u1)), "LM358");
    // D_Device returns 0 for a component without a device, and O_GetName(0) returns null rather
    // than text.
    EXPECT_EQ(D_Device(f_.r1), 0) << "R1 has no device";
    EXPECT_STREQ(O_GetName(N_Net(f_.vcc)), "VCC");
    EXPECT_EQ(N_Net(999), 0);
    EXPECT_EQ(O_GetName(0), nullptr);
    EXPECT_EQ(OM_Object(DB_LayCompMap(), 999), 0);
}

}  // namespace
}  // namespace qor::kernel::testing
