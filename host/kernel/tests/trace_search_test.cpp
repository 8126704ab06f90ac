// Finding trace records by position and marking the traces that touch a node.
#include <vector>

#include "kernel_fixture.h"

namespace qor::kernel::testing {
namespace {

// Exercises T_SearchRecordMaskRef, which returns the 1-based index of the first record at or after
// a start index: with (-1, 0) any record matches, otherwise only a point record at exactly (x, y).
// It also exercises T_MaskSelRecords, which sets or clears mask bits on the traces of a net that
// touch a given node. Results are checked against T_ReadRecord, T_ReadTrace and a cursor walk over
// DB_TraceMap with OM_SearchMask. Marks set by one call stay until they are cleared, and every
// call returns 0 once the design is closed.
TEST_F(KernelTest, SearchRecordWithAnyPairWalksEveryRecordFromTheStartIndex) {
    std::vector<int32_t> found;
    KTracePoint r{};
    // Each step searches again from at + 1, so the loop visits every record once and stops when
    // the search returns 0.
    for (int32_t at = T_SearchRecordMaskRef(f_.vccTrace, 1, -1, 0, &r); at > 0;
         at = T_SearchRecordMaskRef(f_.vccTrace, at + 1, -1, 0, &r)) {
        found.push_back(at);
        KTracePoint direct{};
        ASSERT_EQ(T_ReadRecord(f_.vccTrace, at, &direct), 1);
        // The record the search copies out matches a direct read of the same index byte for byte.
        EXPECT_EQ(std::memcmp(&direct, &r, sizeof r), 0) << "record " << at;
        // Stops the loop if the search ever fails to move forward.
        if (found.size() > 20) break;
    }
    // vccTrace has six records, numbered from 1.
    EXPECT_EQ(found, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    // Record 3 is an arc centre, and the any-pair search still returns it.
    EXPECT_EQ(T_SearchRecordMaskRef(f_.vccTrace, 3, -1, 0, &r), 3);
    EXPECT_EQ(r.flags & K_POINT_ARC_CENTRE, K_POINT_ARC_CENTRE) << "any pair takes arc records";
}

TEST_F(KernelTest, SearchRecordAtAPointFindsTheFirstPointRecordThere) {
    struct Case {
        const char* what;
        int32_t trace, from, x, y;
        int32_t index;
    };
    // Matching is exact and moves only forward: one unit off finds nothing, and starting at 3,
    // past the bend at 2, finds nothing.
    const Case cases[] = {
        {"bend point", f_.vccTrace, 1, 1809500, 4000000, 2},
        {"via", f_.vccTrace, 1, 5000000, 5000000, 5},
        {"start index past the point", f_.vccTrace, 3, 1809500, 4000000, 0},
        {"no record there", f_.vccTrace, 1, 1809501, 4000000, 0},
        {"shared end of two traces, first", f_.sigTrace, 1, 1809500, 2000000, 2},
        {"shared end of two traces, second", f_.sigTrace2, 1, 1809500, 2000000, 1},
        {"unknown trace", 999, 1, 1809500, 2000000, 0},
        {"the outline is a trace too", K_OUTLINE_TRACE, 1, 10000000, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KTracePoint r{};
        EXPECT_EQ(T_SearchRecordMaskRef(c.trace, c.from, c.x, c.y, &r), c.index);
        if (c.index > 0) {
            EXPECT_EQ(r.x, c.x);
            EXPECT_EQ(r.y, c.y);
        }
        // A null record pointer still returns the index.
        EXPECT_EQ(T_SearchRecordMaskRef(c.trace, c.from, c.x, c.y, nullptr), c.index);
    }
}

TEST_F(KernelTest, SearchRecordAtAPointSkipsArcCentreRecords) {
    // The arc-centre record reads as the point halfway along its arc; a position search never
    // takes it for a point of the trace.
    KTracePoint arc{};
    ASSERT_EQ(T_ReadRecord(f_.vccTrace, 3, &arc), 1);
    ASSERT_EQ(arc.flags & K_POINT_ARC_CENTRE, K_POINT_ARC_CENTRE);
    // The search at the arc centre's own coordinates returns 0, because position searches pass
    // over arc-centre records.
    EXPECT_EQ(T_SearchRecordMaskRef(f_.vccTrace, 1, arc.x, arc.y, nullptr), 0);
}

TEST_F(KernelTest, MaskSelRecordsMarksTheTracesThatTouchANode) {
    // Collects, in trace-map order, every trace whose mask has the mark bit set, moving a cursor
    // from OM_GetFirst until the search returns 0.
    const auto marked = [] {
        std::vector<int32_t> out;
        int32_t cursor = OM_GetFirst(DB_TraceMap());
        while (const int32_t t =
                   OM_SearchMask(DB_TraceMap(), &cursor, K_MASK_TRACE_MARK, K_MASK_TRACE_MARK))
            out.push_back(t);
        return out;
    };
    // The last two arguments act as value and mask: bits in the mask take the matching bits of the
    // value. Only sigTrace2 touches R1's sig node.
    EXPECT_EQ(T_MaskSelRecords(f_.sig, f_.nodeR1Sig, K_MASK_TRACE_MARK, K_MASK_TRACE_MARK), 1);
    EXPECT_EQ(marked(), std::vector{f_.sigTrace2});
    KTraceRecord t{};
    ASSERT_EQ(T_ReadTrace(f_.sigTrace2, &t), 1);
    EXPECT_EQ(t.mask & K_MASK_TRACE_MARK, K_MASK_TRACE_MARK);

    EXPECT_EQ(T_MaskSelRecords(f_.vcc, f_.nodeU2Vcc, K_MASK_TRACE_MARK, K_MASK_TRACE_MARK), 1);
    // Marks add up: the vcc call marks vccTrace and leaves sigTrace2 marked from before.
    EXPECT_EQ(marked(), (std::vector{f_.vccTrace, f_.sigTrace2}));

    // A node of another net, or no node, marks nothing.
    EXPECT_EQ(T_MaskSelRecords(f_.sig, f_.nodeU1Vcc, K_MASK_TRACE_MARK, K_MASK_TRACE_MARK), 0);
    EXPECT_EQ(T_MaskSelRecords(f_.sig, 0, K_MASK_TRACE_MARK, K_MASK_TRACE_MARK), 0);

    // Clearing through the call or through the map leaves the other mask bits alone.
    ASSERT_EQ(OM_MaskAll(DB_TraceMap(), 1, 1), 1);
    EXPECT_EQ(T_MaskSelRecords(f_.vcc, f_.nodeU2Vcc, 0, K_MASK_TRACE_MARK), 1);
    EXPECT_EQ(marked(), std::vector{f_.sigTrace2});
    ASSERT_EQ(OM_MaskAll(DB_TraceMap(), 0, K_MASK_TRACE_MARK), 1);
    EXPECT_TRUE(marked().empty());
    ASSERT_EQ(T_ReadTrace(f_.vccTrace, &t), 1);
    // After both ways of clearing, only bit 1 is left on vccTrace.
    EXPECT_EQ(t.mask, 1);
}

TEST_F(KernelTest, TraceSearchCallsFailHarmlesslyWithoutDesign) {
    DB_CloseDesign();
    KTracePoint r{};
    EXPECT_EQ(T_SearchRecordMaskRef(f_.vccTrace, 1, -1, 0, &r), 0);
    EXPECT_EQ(T_MaskSelRecords(f_.vcc, f_.nodeU1Vcc, K_MASK_TRACE_MARK, K_MASK_TRACE_MARK), 0);
}

}  // namespace
}  // namespace qor::kernel::testing
