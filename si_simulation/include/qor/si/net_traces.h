// The trace parameters of a net as the trace parameter window shows them: the segment table (every
// straight or arc segment with its geometry, resistance, capacitance, inductance, impedance and
// delay), the connectivity walk from a propagating node along each branch with branch totals or
// accumulated values, and the table's text for the clipboard. Reads the open design through the
// kernel.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "qor/frontend/text_utils.h"
#include "qor/kernel/kernel.h"
#include "qor/si/trace_parameters.h"

namespace qor::si {

inline constexpr int kTraceColumns = 10;
using TraceRow = std::array<std::string, kTraceColumns>;

// The trace table: a caption and its data rows (the header row is TraceTableHeader()).
struct TraceTable {
    std::string caption;
    std::vector<TraceRow> rows;

    // The rows the grid shows: the data rows, or one empty row when there are none.
    std::vector<TraceRow> shownRows() const;
};

// "  Segment starts:", "  Segment ends:", "Layer", "Length", "Width", "Resistance",
// "Capacitance", "Inductance", "Impedance", "Delay" (localized).
TraceRow TraceTableHeader();

struct TraceViewOptions {
    SegmentInputs inputs;
    int unitIndex = frontend::kUnitMillimetre;  // the main window's length unit
};

// The index of the net of that name, 0 when the design has none.
int32_t FindNet(const std::string& name);
// The text of a node: component name, "/", pin name ("U1/3"); "" when the node cannot be read.
std::string NodeText(int32_t node);

// The nodes of a net that have a component and a pin, in node-map order: the choices of the
// propagating node.
struct NodeChoice {
    int32_t node = 0;
    std::string text;
};
std::vector<NodeChoice> PropagatingNodes(int32_t net);

// One segment of a trace: from one point record to the next, through an arc-centre record when
// `arc` is set (its centre offset, radius and direction in `arcRecord`).
struct NetSegment {
    KTracePoint start{}, end{};
    bool arc = false;
    KTracePoint arcRecord{};
    double lengthUnits = 0;
};
struct TraceSegments {
    int32_t trace = 0;
    std::vector<NetSegment> segments;
};
// The segments of every trace of the net, in trace-map order.
std::vector<TraceSegments> NetSegments(int32_t net);

// "Net: " + name + " - " + "Trace Parameters".
std::string TraceParametersCaption(const std::string& netName);
// Every segment of every trace of the net in trace-map order, a "Trace Length:" row after each
// trace and a "Total Length:" row at the end.
TraceTable SegmentTable(int32_t net, const std::string& netName, const TraceViewOptions& options);

// One record of a trace on the walk: a point, or an arc-centre record with its offset and radius.
struct WalkPoint {
    int32_t record = 0;  // index in its trace, from 1
    int32_t trace = 0;
    int32_t flags = 0;
    int32_t node = 0, layer = 0, width = 0;
    int32_t x = 0, y = 0;
    int32_t centreDx = 0, centreDy = 0, radius = 0;  // arc-centre records
    int group = 0;
    bool junction = false;  // another trace joins here, at point `link`
    int link = -1;

    bool isArcCentre() const;
    bool isAt(int32_t node) const;  // a node point of that node
};

// Length (database units) and values summed along a branch.
struct BranchTotals {
    double lengthUnits = 0;
    SegmentValues values;

    void add(double segmentLengthUnits, const SegmentValues& segment);
};

// One row of the connectivity walk.
struct WalkRow {
    enum class Kind {
        Segment,      // a segment walked from point `from` to point `to`
        BranchStart,  // the totals carried into a branch that does not start at the node
        BranchEnd,    // the end of a branch with its totals
        Blank,
        SplitNet,  // the net has parts that do not touch each other
    };
    Kind kind = Kind::Blank;
    int from = -1, to = -1;  // walk points, in walk order
    int first = -1;          // the segment's point that comes first in its trace (layer, width)
    double lengthUnits = 0;  // the segment's own length and values
    SegmentValues values;
    BranchTotals totals;  // Segment: after adding it; BranchStart, BranchEnd: the branch's
};

struct NetWalk {
    bool touched = false;  // a trace of the net has a record at the node
    bool started = false;  // the walk found its start point
    int groups = 0;        // connected parts of the net
    std::vector<WalkPoint> points;
    std::vector<WalkRow> rows;
};

// Walks the net's connectivity from a node along every branch.
NetWalk WalkNet(int32_t net, int32_t node, const SegmentInputs& inputs);

// "Net: " + name + " - " + "Connectivity" + " (" + "Propagating node:" + node text + ")".
std::string ConnectivityCaption(const std::string& netName, const std::string& nodeText);

// The walk as trace table rows, in place of the table's content. A node no trace touches leaves
// the table as it was and gives false. With `accumulated`, lengths and values are the totals of
// the branch from the node up to the segment's end.
bool ConnectivityTable(const NetWalk& walk, const std::string& netName, const std::string& nodeText,
                       bool accumulated, const TraceViewOptions& options, TraceTable& table);

// The table as aligned text: CR LF, design name, " ", caption, CR LF, CR LF, then the header and
// the shown rows, cells trimmed and padded to their column's widest cell and joined by a TAB or by
// one blank, each row ended by CR LF and the header by one more. Columns 0-2 are left-aligned,
// the values of columns 5-9 right-aligned and the other cells of columns 3-9 centred.
std::string ClipboardText(const std::string& designName, const TraceTable& table, bool tab);

}  // namespace qor::si
