// T_SearchRecordMaskRef and T_MaskSelRecords: finding trace records by position and marking the
// traces that touch a node.
#include <algorithm>
#include <climits>

#include "guard.h"
#include "qor/kernel/kernel.h"

using namespace qor::kernel;

namespace {

// Any record matches this pair of search values.
constexpr int32_t kAnyA = -1;
constexpr int32_t kAnyB = 0;

}  // namespace

// Searches from 1-based record `from` for the first point at (a, b), skipping arc centres, or for
// any record when a and b are the search-any pair. It returns that record's 1-based index and
// copies the record into `record` when it is non-null. It returns 0 when the trace is unknown,
// nothing matches or the read fails.
int32_t T_SearchRecordMaskRef(int32_t trace, int32_t from, int32_t a, int32_t b,
                              KTracePoint* record) {
    return guard(0, [&]() -> int32_t {
        const auto* t = findTrace(trace);
        if (!t) return 0;
        const bool any = a == kAnyA && b == kAnyB;
        // Capping the count keeps every returned index, i + 1, within int32_t.
        const size_t count = std::min<size_t>(t->points.size(), INT32_MAX);
        // A `from` of 0 or below starts at the first record; from = 3 starts at points[2].
        for (size_t i = from < 1 ? 0 : static_cast<size_t>(from - 1); i < count; ++i) {
            const auto& p = t->points[i];
            if (!any && ((p.flags & qor::design::kPointArcCentre) || p.x != a || p.y != b))
                continue;
            const auto index = static_cast<int32_t>(i + 1);
            if (record && !T_ReadRecord(trace, index, record)) return 0;
            return index;
        }
        return 0;
    });
}

// On every trace of the net except the outline that has a node point at `node`, sets the bits
// chosen by mask to those of value, and returns how many traces it changed; node 0 selects
// nothing.
int32_t T_MaskSelRecords(int32_t net, int32_t node, int32_t value, int32_t mask) {
    return guard(0, [&]() -> int32_t {
        OpenDesign* d = openDesign();
        if (!d || node == 0) return 0;
        int32_t changed = 0;
        for (auto& t : d->model.traces) {
            if (t.number == qor::design::kOutlineTrace || t.net != net) continue;
            for (const auto& p : t.points) {
                if ((p.flags & qor::design::kPointArcCentre) ||
                    (p.flags & K_POINT_KIND_BITS) != K_POINT_NODE || p.node != node)
                    continue;
                // For example, mask 0b0110, value 0b0100 and old mask 0b1011 give 0b1001 | 0b0100
                // = 0b1101.
                t.mask = (t.mask & ~mask) | (value & mask);
                ++changed;
                // A trace that reaches the node at both ends is counted once.
                break;
            }
        }
        return changed;
    });
}
