/*
 * Builds a net's trace tables for display and for the clipboard. One path reads each trace's
 * records into segments and lists them, with a length total after each trace and one for the whole
 * net. The other path walks the net from a chosen propagating node. The net's traces are appended
 * as WalkPoint lists, grouped by shared coordinates and linked where traces meet. Walker then
 * follows those links depth-first and records WalkRow entries, which ConnectivityTable turns into
 * rows showing either each segment's own values or values accumulated from the node. ClipboardText
 * lays out either table as padded columns under the common header.
 */
#include "qor/si/net_traces.h"

#include <cmath>

#include "qor/frontend/list_parser.h"
#include "qor/frontend/localization.h"
#include "qor/frontend/net_parameters.h"
#include "qor/frontend/pin_name.h"
#include "qor/kernel/kernel.h"
#include "qor/platform/units.h"

namespace qor::si {

namespace {

using frontend::LocalText;

// Column indices into a TraceRow, in TraceTableHeader's order; clipboardAlign relies on start, end
// and layer being columns 0 to 2 and the electrical values being 5 to 9.
constexpr int kColStart = 0, kColEnd = 1, kColLayer = 2, kColLength = 3, kColWidth = 4;
constexpr int kColResistance = 5, kColCapacitance = 6, kColInductance = 7, kColImpedance = 8,
              kColDelay = 9;

// Layer objects are numbered from 1, so layer 0 reads object 1; the text is empty when there is no
// layer map or the layer is out of range.
std::string layerName(int32_t layer) {
    const int32_t map = DB_LayerMap();
    if (!map || layer < 0 || layer >= K_LAYER_COUNT) return {};
    return frontend::HostText(O_GetName(OM_Object(map, layer + 1)));
}

std::string lengthText(double units, const TraceViewOptions& options) {
    return frontend::LengthText(units, options.unitIndex);
}

// An electrical value as the table shows it: only when greater than 0, rounded to single
// precision, in engineering notation with its unit.
std::string valueText(double value, const char* unit) {
    // The negated comparison also returns empty for NaN, so a missing or failed value leaves its
    // cell blank rather than showing 0.
    if (!(value > 0)) return {};
    return frontend::FormatEngValue(static_cast<double>(static_cast<float>(value)), unit);
}

// The text of a point: a node's component/pin, or a bend point's or via's coordinates.
std::string pointText(int32_t flags, int32_t node, int32_t x, int32_t y,
                      const TraceViewOptions& options, const std::string& xText = " X= ") {
    // X and Y are converted to the chosen length unit; the caller may replace the X label, as
    // ConnectivityTable does with a localized one.
    const auto coordinates = [&] {
        return xText + lengthText(x, options) + " Y= " + lengthText(y, options);
    };
    // Any point kind other than node, bend or via gives an empty cell.
    switch (flags & K_POINT_KIND_BITS) {
        case K_POINT_NODE:
            return NodeText(node);
        case K_POINT_BEND:
            return "BP:" + coordinates();
        case K_POINT_VIA:
            return "VIA:" + coordinates();
        default:
            return {};
    }
}

void writeValues(TraceRow& row, const SegmentValues& v) {
    row[kColResistance] = valueText(v.resistance, "Ohm");
    row[kColCapacitance] = valueText(v.capacitance, "F");
    row[kColInductance] = valueText(v.inductance, "H");
    row[kColImpedance] = valueText(v.impedance, "Ohm");
    row[kColDelay] = valueText(v.delay, "s");
}

// Totals as a row shows them: the length when greater than 0 and the values, the impedance from
// the summed resistance and inductance.
void writeTotals(TraceRow& row, const BranchTotals& totals, const TraceViewOptions& options) {
    if (totals.lengthUnits > 0) row[kColLength] = lengthText(totals.lengthUnits, options);
    SegmentValues v = totals.values;
    v.impedance = SegmentImpedance(v.resistance, v.inductance, options.inputs.frequencyHz);
    writeValues(row, v);
}

// Lengths and widths are held in design units, while the parameters are computed from metres; the
// length is a double because arcs give fractional lengths.
SegmentValues valuesOf(double lengthUnits, int32_t widthUnits, const SegmentInputs& inputs) {
    return SegmentParameters(units::metresFromUnits(lengthUnits),
                             units::metresFromUnits(widthUnits), inputs);
}

// The length of a segment between two points in trace order, through an arc-centre record when
// there is one (a radius of 0 makes the segment straight).
double segmentLength(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const KTracePoint* arc) {
    if (arc && arc->radius != 0) {
        // The centre is stored as an offset from the segment's first point in trace order, so
        // callers must pass the points in that order; swapping them would move the centre.
        const double cx = static_cast<double>(x1) + arc->centreDx;
        const double cy = static_cast<double>(y1) + arc->centreDy;
        return ArcLengthUnits(x1, y1, x2, y2, cx, cy, arc->radius,
                              (arc->flags & K_POINT_ARC_CLOCKWISE) != 0);
    }
    // Example: from (0, 0) to (3, 4) gives 5 units.
    return frontend::Hypotenuse(static_cast<double>(x2) - x1, static_cast<double>(y2) - y1);
}

std::vector<int32_t> netTraces(int32_t net) {
    std::vector<int32_t> traces;
    // T_SearchNet advances the cursor through the trace map and returns 0 when no further trace of
    // the net exists, which ends the loop.
    int32_t cursor = OM_GetFirst(DB_TraceMap());
    while (const int32_t t = T_SearchNet(&cursor, net)) traces.push_back(t);
    return traces;
}

// Display width of a text: its characters (UTF-8 sequences count once).
size_t displayLength(const std::string& text) {
    size_t n = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 sequence, and every other byte starts a
    // character; for example "é" is the two bytes 0xC3 0xA9 and counts as 1.
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// The first `width` characters of a text.
std::string cutTo(const std::string& text, size_t width) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // Cuts at the first byte of character number width + 1, so a multi-byte character is
            // never split; a text of at most `width` characters is returned whole.
            if (n == width) return text.substr(0, i);
            ++n;
        }
    }
    return text;
}

enum class Align { Left, Centre, Right };

Align clipboardAlign(bool header, int column) {
    // Start, end and layer are left-aligned in every row, the electrical values are right-aligned
    // in body rows, and length, width and every header from column 3 on are centred.
    if (column <= kColLayer) return Align::Left;
    if (!header && column >= kColResistance) return Align::Right;
    return Align::Centre;
}

std::string padded(const std::string& cell, size_t width, Align align) {
    const size_t length = displayLength(cell);
    const size_t room = width > length ? width - length : 0;
    switch (align) {
        case Align::Left:
            return cell + std::string(room, ' ');
        case Align::Right:
            return std::string(room, ' ') + cell;
        case Align::Centre: {
            // Half of the room on either side, halves rounded to even; then exactly `width`.
            size_t side = room / 2;
            // Example with room 3: side is 1, and odd with odd room it becomes 2, so the text is 4
            // wider than the cell, one over width, and cutTo drops the last space; with room 5,
            // side 2 leaves it one short and one space is appended.
            if (room % 2 == 1 && side % 2 == 1) ++side;
            std::string text = std::string(side, ' ') + cell + std::string(side, ' ');
            const size_t now = displayLength(text);
            // When the cell is wider than width, room is 0 and cutTo shortens the cell itself,
            // whereas the left and right cases return it whole.
            return now < width ? text + std::string(width - now, ' ') : cutTo(text, width);
        }
    }
    return cell;
}

}  // namespace

void BranchTotals::add(double segmentLengthUnits, const SegmentValues& segment) {
    lengthUnits += segmentLengthUnits;
    // Every electrical value is summed, impedance included; writeTotals recomputes the impedance
    // before it is shown.
    values += segment;
}

std::vector<TraceRow> TraceTable::shownRows() const {
    // A table without rows still yields one blank row, so the clipboard text always has a body
    // line under the header.
    if (rows.empty()) return {TraceRow{}};
    return rows;
}

TraceRow TraceTableHeader() {
    // Ten cells, one per column in column order.
    return {LocalText("  Segment starts:", 434), LocalText("  Segment ends:", 435),
            LocalText("Layer", 99806),           LocalText("Length", 436),
            LocalText("Width", 991401),          LocalText("Resistance", 438),
            LocalText("Capacitance", 439),       LocalText("Inductance", 4310),
            LocalText("Impedance", 4311),        LocalText("Delay", 4313)};
}

int32_t FindNet(const std::string& name) {
    const int32_t map = DB_NetMap();
    // 0 when the design has no net map.
    return map ? OM_FindName(map, name.c_str()) : 0;
}

std::string NodeText(int32_t node) {
    KNodeRecord n{};
    // A node whose record cannot be read gives an empty text, which shows as a blank cell.
    if (N_ReadNode(node, &n) != 1) return {};
    return frontend::HostText(O_GetName(L_Component(n.component))) + "/" +
           frontend::PinName(n.component, n.pin);
}

std::vector<NodeChoice> PropagatingNodes(int32_t net) {
    std::vector<NodeChoice> nodes;
    const int32_t map = N_NodeMap(net);
    if (!map) return nodes;
    int32_t cursor = OM_GetFirst(map);
    while (const int32_t node = OM_SearchMask(map, &cursor, 0, 0)) {
        KNodeRecord n{};
        // Nodes lacking a component or a pin are left out, so only nodes naming both are offered
        // as propagating nodes.
        if (N_ReadNode(node, &n) != 1 || n.component == 0 || n.pin == 0) continue;
        nodes.push_back({node, NodeText(node)});
    }
    return nodes;
}

std::string TraceParametersCaption(const std::string& netName) {
    return LocalText("Net: ", 99931) + netName + " - " + LocalText("Trace Parameters", 431);
}

std::vector<TraceSegments> NetSegments(int32_t net) {
    std::vector<TraceSegments> traces;
    for (const int32_t trace : netTraces(net)) {
        TraceSegments t;
        t.trace = trace;
        KTracePoint start{};
        // A trace whose first record cannot be read is left out of the result entirely, rather
        // than listed with no segments.
        if (T_ReadRecord(trace, 1, &start) != 1) continue;
        for (int32_t index = 2;; ++index) {
            NetSegment s;
            s.start = start;
            // Each segment's end becomes the next one's start, so consecutive segments share a
            // point; the failed read past the last record ends the trace.
            if (T_ReadRecord(trace, index, &s.end) != 1) break;
            // An arc-centre record is not a point of its own: it is kept with the segment and the
            // record after it becomes the end, and when that record is missing the arc segment is
            // dropped.
            if (s.end.flags & K_POINT_ARC_CENTRE) {
                s.arc = true;
                s.arcRecord = s.end;
                if (T_ReadRecord(trace, ++index, &s.end) != 1) break;
            }
            s.lengthUnits =
                segmentLength(start.x, start.y, s.end.x, s.end.y, s.arc ? &s.arcRecord : nullptr);
            start = s.end;
            t.segments.push_back(s);
        }
        traces.push_back(std::move(t));
    }
    return traces;
}

TraceTable SegmentTable(int32_t net, const std::string& netName, const TraceViewOptions& options) {
    TraceTable table;
    table.caption = TraceParametersCaption(netName);
    double netLength = 0;
    for (const TraceSegments& t : NetSegments(net)) {
        double traceLength = 0;
        for (const NetSegment& s : t.segments) {
            TraceRow row{};
            row[kColStart] = pointText(s.start.flags, s.start.node, s.start.x, s.start.y, options);
            row[kColEnd] = pointText(s.end.flags, s.end.node, s.end.x, s.end.y, options);
            // Layer and width come from the segment's start record, which carries them in trace
            // order.
            row[kColLayer] = layerName(s.start.layer);
            row[kColLength] = lengthText(s.lengthUnits, options);
            row[kColWidth] = lengthText(s.start.width, options);
            writeValues(row, valuesOf(s.lengthUnits, s.start.width, options.inputs));
            table.rows.push_back(std::move(row));
            traceLength += s.lengthUnits;
        }
        // Every listed trace gets a length-only row, showing 0 for a trace without segments; the
        // net total follows the last trace.
        TraceRow total{};
        total[kColStart] = LocalText("Trace Length:", 4316);
        total[kColLength] = lengthText(traceLength, options);
        table.rows.push_back(std::move(total));
        netLength += traceLength;
    }
    TraceRow total{};
    total[kColStart] = LocalText("Total Length:", 4317);
    total[kColLength] = lengthText(netLength, options);
    table.rows.push_back(std::move(total));
    return table;
}

bool WalkPoint::isArcCentre() const {
    return (flags & K_POINT_ARC_CENTRE) != 0;
}

bool WalkPoint::isAt(int32_t atNode) const {
    // Arc-centre points are excluded first because appendTrace fills the node field only for other
    // records.
    return !isArcCentre() && (flags & K_POINT_KIND_BITS) == K_POINT_NODE && node == atNode;
}

namespace {

// The first trace of the net, in trace-map order, with a node record at the node; 0 when none.
int32_t startTrace(int32_t net, int32_t node) {
    const int32_t map = DB_TraceMap();
    // No search is made when the selection reports no marked record.
    if (T_MaskSelRecords(net, node, K_MASK_TRACE_MARK, K_MASK_TRACE_MARK) <= 0) return 0;
    int32_t found = 0;
    int32_t cursor = OM_GetFirst(map);
    while (const int32_t t = OM_SearchMask(map, &cursor, K_MASK_TRACE_MARK, K_MASK_TRACE_MARK)) {
        KTraceRecord record{};
        if (T_ReadTrace(t, &record) == 1 && record.net == net) {
            found = t;
            break;
        }
    }
    // The mark mask is reset across the whole trace map once the search ends, whether or not a
    // trace was found.
    OM_MaskAll(map, 0, K_MASK_TRACE_MARK);
    return found;
}

// Appends the records of a trace as walk points of a group; the index of its first point.
size_t appendTrace(std::vector<WalkPoint>& points, int32_t trace, int group) {
    const size_t first = points.size();
    KTracePoint r{};
    // Records are visited in ascending order from record 1, so each trace's points stay contiguous
    // and in trace order; Walker moves along a trace by stepping the index by one and depends on
    // this.
    for (int32_t at = T_SearchRecordMaskRef(trace, 1, -1, 0, &r); at > 0;
         at = T_SearchRecordMaskRef(trace, at + 1, -1, 0, &r)) {
        WalkPoint p;
        p.record = at;
        p.trace = trace;
        p.flags = r.flags;
        p.x = r.x;
        p.y = r.y;
        // Arc-centre records keep the centre offset and radius in place of a node, layer and
        // width.
        if (r.flags & K_POINT_ARC_CENTRE) {
            p.centreDx = r.centreDx;
            p.centreDy = r.centreDy;
            p.radius = r.radius;
        } else {
            p.node = r.node;
            p.layer = r.layer;
            p.width = r.width;
        }
        p.group = group;
        points.push_back(p);
    }
    return first;
}

// Links point `at` to `target`, at the end of the chain of links that starts at `at`.
void linkJunction(std::vector<WalkPoint>& points, size_t at, size_t target) {
    size_t p = at;
    // If the point already links to another trace, the new link goes at the end of the chain, so
    // several traces meeting at one point are reached one after another; the guard stops after
    // points.size() + 1 steps should the chain loop.
    for (size_t guard = 0; points[p].junction && guard <= points.size(); ++guard)
        p = static_cast<size_t>(points[p].link);
    points[p].junction = true;
    points[p].link = static_cast<int>(target);
}

// Forms the connected groups of the net's traces; the number of groups.
int formGroups(std::vector<WalkPoint>& points, const std::vector<int32_t>& traces) {
    // Seeds are taken in list order, so the first trace always starts group 1 and its points begin
    // at index 0; groups are numbered from 1.
    std::vector<bool> open(traces.size(), true);
    int groups = 0;
    for (size_t seed = 0; seed < traces.size(); ++seed) {
        if (!open[seed]) continue;
        open[seed] = false;
        ++groups;
        size_t scan = appendTrace(points, traces[seed], groups);
        size_t remaining = 0;
        for (size_t t = 0; t < traces.size(); ++t) remaining += open[t] ? 1 : 0;
        // The scan also covers points appended after the seed, so traces reached through a newly
        // joined trace fall into the same group; it stops early once no open trace is left.
        for (; scan < points.size() && remaining > 0; ++scan) {
            if (points[scan].isArcCentre()) continue;
            const int32_t x = points[scan].x, y = points[scan].y;
            for (size_t t = 0; t < traces.size(); ++t) {
                if (!open[t]) continue;
                // An open trace joins when it has a record at the scanned point's coordinates, and
                // that record becomes the link target.
                const int32_t record = T_SearchRecordMaskRef(traces[t], 1, x, y, nullptr);
                if (record <= 0) continue;
                open[t] = false;
                --remaining;
                const size_t first = appendTrace(points, traces[t], groups);
                size_t target = first;
                // Turns the record number into the index of that record's point among the points
                // just appended.
                for (size_t p = first; p < points.size(); ++p)
                    if (points[p].record == record) target = p;
                linkJunction(points, scan, target);
            }
        }
    }
    return groups;
}

struct BranchEntry {
    int point = -1;
    int mark = 0;  // +1 towards later records, -1 towards earlier ones, 0 done
    BranchTotals plus, minus;
    BranchTotals& totals() { return mark > 0 ? plus : minus; }
};

class Walker {
  public:
    Walker(NetWalk& walk, int32_t node, const SegmentInputs& inputs)
        : walk_(walk), points_(walk.points), node_(node), inputs_(inputs) {}

    // Depth-first over the stack: an entry with mark 1 walks forward, then with mark -1 walks back
    // from the same point, and is popped at mark 0; entries pushed at junctions are handled before
    // their parent resumes.
    void run(int start) {
        std::vector<BranchEntry> stack;
        stack.push_back({start, 1, {}, {}});
        // The start point's own link is followed first, with empty totals, so branches of other
        // traces leaving at the propagating node also count from 0.
        if (points_[static_cast<size_t>(start)].junction) {
            WalkPoint& p = points_[static_cast<size_t>(start)];
            p.junction = false;
            stack.push_back({p.link, 1, {}, {}});
        }
        // Every trace is walked once in each direction; the bound only guards against a
        // damaged link list.
        const size_t limit = 4 * points_.size() + 16;
        for (size_t step = 0; !stack.empty() && step < limit; ++step) {
            BranchEntry& top = stack.back();
            WalkPoint& current = points_[static_cast<size_t>(top.point)];
            if (top.mark == 0) {
                stack.pop_back();
            } else if (current.junction) {
                current.junction = false;
                BranchEntry linked{current.link, 1, top.plus, top.plus};
                stack.push_back(linked);
            } else {
                walkFrom(stack, stack.size() - 1);
            }
        }
    }

  private:
    bool sameTrace(int a, int b) const {
        return b >= 0 && static_cast<size_t>(b) < points_.size() &&
               points_[static_cast<size_t>(a)].trace == points_[static_cast<size_t>(b)].trace;
    }

    // Walks the entry's trace in its direction to the end; pushes an entry for every junction
    // reached and advances the entry's mark.
    void walkFrom(std::vector<BranchEntry>& stack, size_t entry) {
        const int direction = stack[entry].mark;
        // The walk runs on a copy, and the entry's totals are replaced only once the walk ends.
        BranchTotals totals = stack[entry].totals();
        std::vector<BranchEntry> pushed;
        int at = stack[entry].point;
        int segments = 0;
        bool endsAtJunction = false;
        for (;;) {
            int next = at + direction;
            // sameTrace also rejects indices outside the points, so the walk stops at the trace's
            // first or last point.
            if (!sameTrace(at, next)) break;
            int arc = -1;
            if (points_[static_cast<size_t>(next)].isArcCentre()) {
                arc = next;
                // An arc centre between two points is stepped over and passed to the segment; a
                // centre at the trace's end stops the walk without a segment.
                next += direction;
                if (!sameTrace(at, next)) break;
            }
            addSegment(at, next, arc, totals);
            ++segments;
            at = next;
            WalkPoint& reached = points_[static_cast<size_t>(at)];
            endsAtJunction = reached.junction;
            if (reached.junction) {
                reached.junction = false;
                // A junction does not stop the walk; it starts a new entry carrying the totals up
                // to this point, and its flag is cleared so no later walk follows the same link.
                pushed.push_back({reached.link, 1, totals, totals});
            }
        }
        BranchEntry& self = stack[entry];
        self.totals() = totals;
        // Forward, then back: a walk with mark 1 leaves the entry at -1 so run walks back from the
        // same point next, and the backward walk finishes it.
        self.mark = direction > 0 ? -1 : 0;
        // A branch end is recorded only when at least one segment was walked and the last point
        // does not continue into another trace; walking from a trace's end records nothing.
        if (segments > 0 && !endsAtJunction) branchEnd(totals);
        for (const BranchEntry& e : pushed) stack.push_back(e);
    }

    void addSegment(int from, int to, int arc, BranchTotals& totals) {
        // The first point in trace order carries the layer and width, and an arc's centre is
        // given from it.
        const int first = std::min(from, to), second = std::max(from, to);
        const WalkPoint& a = points_[static_cast<size_t>(first)];
        const WalkPoint& b = points_[static_cast<size_t>(second)];
        KTracePoint arcRecord{};
        if (arc >= 0) {
            const WalkPoint& c = points_[static_cast<size_t>(arc)];
            arcRecord.flags = c.flags;
            arcRecord.centreDx = c.centreDx;
            arcRecord.centreDy = c.centreDy;
            arcRecord.radius = c.radius;
        }
        const double length = segmentLength(a.x, a.y, b.x, b.y, arc >= 0 ? &arcRecord : nullptr);
        const SegmentValues values = valuesOf(length, a.width, inputs_);
        // After a branch end, the next segment opens a new branch with a start row holding the
        // totals at its branching point, unless it leaves from the propagating node itself.
        if (pendingBranchStart_ && !points_[static_cast<size_t>(from)].isAt(node_)) {
            WalkRow start;
            start.kind = WalkRow::Kind::BranchStart;
            start.totals = totals;
            walk_.rows.push_back(start);
        }
        pendingBranchStart_ = false;
        totals.add(length, values);
        WalkRow row;
        row.kind = WalkRow::Kind::Segment;
        row.from = from;
        row.to = to;
        row.first = first;
        row.lengthUnits = length;
        row.values = values;
        // The totals stored include this segment, so they accumulate from the propagating node to
        // `to`.
        row.totals = totals;
        walk_.rows.push_back(row);
    }

    void branchEnd(const BranchTotals& totals) {
        WalkRow end;
        end.kind = WalkRow::Kind::BranchEnd;
        end.totals = totals;
        walk_.rows.push_back(end);
        // A default row follows every branch end, separating the branches in the table.
        walk_.rows.push_back(WalkRow{});
        pendingBranchStart_ = true;
    }

    NetWalk& walk_;
    std::vector<WalkPoint>& points_;
    int32_t node_;
    SegmentInputs inputs_;
    bool pendingBranchStart_ = false;
};

}  // namespace

NetWalk WalkNet(int32_t net, int32_t node, const SegmentInputs& inputs) {
    NetWalk walk;
    // When no trace of the net has a record at the node, the walk is returned untouched, and
    // ConnectivityTable then leaves its table as it was.
    const int32_t first = startTrace(net, node);
    if (!first) return walk;
    walk.touched = true;
    // The start trace goes first so formGroups seeds group 1 with it and its points occupy the
    // front of the list, where the search below looks.
    std::vector<int32_t> traces{first};
    for (const int32_t t : netTraces(net))
        if (t != first) traces.push_back(t);
    walk.groups = formGroups(walk.points, traces);
    int start = -1;
    // Only the first trace's points are searched; the first non-arc node record at the node
    // becomes the start.
    for (size_t p = 0; p < walk.points.size() && walk.points[p].trace == first; ++p) {
        if (walk.points[p].isAt(node)) {
            start = static_cast<int>(p);
            break;
        }
    }
    if (start < 0) return walk;
    walk.started = true;
    Walker(walk, node, inputs).run(start);
    // Traces of other groups share no point with the start's group and are never walked; the split
    // row marks that they were left out.
    if (walk.groups > 1) {
        WalkRow split;
        split.kind = WalkRow::Kind::SplitNet;
        walk.rows.push_back(split);
    }
    return walk;
}

std::string ConnectivityCaption(const std::string& netName, const std::string& nodeText) {
    return LocalText("Net: ", 99931) + netName + " - " + LocalText("Connectivity", 4362) + " (" +
           LocalText("Propagating node:", 4363) + nodeText + ")";
}

bool ConnectivityTable(const NetWalk& walk, const std::string& netName, const std::string& nodeText,
                       bool accumulated, const TraceViewOptions& options, TraceTable& table) {
    // Returns false without touching the table when the node has no trace; a touched walk without
    // a start point gives a captioned table with no rows.
    if (!walk.touched) return false;
    table.rows.clear();
    table.caption = ConnectivityCaption(netName, nodeText);
    if (!walk.started) return true;
    for (const WalkRow& w : walk.rows) {
        TraceRow row{};
        switch (w.kind) {
            case WalkRow::Kind::Segment: {
                const WalkPoint& from = walk.points[static_cast<size_t>(w.from)];
                const WalkPoint& to = walk.points[static_cast<size_t>(w.to)];
                const WalkPoint& first = walk.points[static_cast<size_t>(w.first)];
                row[kColStart] = pointText(from.flags, from.node, from.x, from.y, options,
                                           LocalText(" X= ", 991418));
                row[kColEnd] = pointText(to.flags, to.node, to.x, to.y, options);
                row[kColLayer] = layerName(first.layer);
                row[kColWidth] = lengthText(first.width, options);
                // Accumulated rows show the totals from the propagating node to this segment's
                // end; the length is written again because writeTotals skips a length of 0.
                if (accumulated) {
                    writeTotals(row, w.totals, options);
                    row[kColLength] = lengthText(w.totals.lengthUnits, options);
                } else {
                    row[kColLength] = lengthText(w.lengthUnits, options);
                    writeValues(row, w.values);
                }
                break;
            }
            case WalkRow::Kind::BranchStart:
                row[kColStart] = nodeText;
                row[kColEnd] = "------------->";
                writeTotals(row, w.totals, options);
                break;
            case WalkRow::Kind::BranchEnd:
                row[kColStart] = LocalText("Connection branch ends", 4365);
                // In accumulated mode the segment row before it already shows the totals, so the
                // end row carries only its label.
                if (!accumulated) {
                    row[kColEnd] = LocalText("Totals from ", 4366) + nodeText;
                    writeTotals(row, w.totals, options);
                }
                break;
            case WalkRow::Kind::Blank:
                break;
            case WalkRow::Kind::SplitNet:
                row[kColStart] = LocalText("Splited Net!", 4364);
                break;
        }
        table.rows.push_back(std::move(row));
    }
    return true;
}

std::string ClipboardText(const std::string& designName, const TraceTable& table, bool tab) {
    std::vector<TraceRow> rows{TraceTableHeader()};
    // shownRows gives one blank row for an empty table, so there is always a body line.
    for (TraceRow& r : table.shownRows()) rows.push_back(std::move(r));
    for (TraceRow& r : rows)
        for (std::string& cell : r) cell = frontend::TrimBlanks(cell);
    // Each column is as wide as its widest trimmed cell, header included, counted in characters,
    // so padded never has to cut.
    std::array<size_t, kTraceColumns> widths{};
    for (const TraceRow& r : rows)
        for (int c = 0; c < kTraceColumns; ++c)
            widths[static_cast<size_t>(c)] =
                std::max(widths[static_cast<size_t>(c)], displayLength(r[static_cast<size_t>(c)]));

    const std::string delimiter = tab ? "\t" : " ";
    // Lines end in CR LF and the header is followed by an extra empty line; cells are padded in
    // tab mode as well.
    std::string text = "\r\n" + designName + " " + table.caption + "\r\n\r\n";
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < kTraceColumns; ++c) {
            if (c > 0) text += delimiter;
            text += padded(rows[r][static_cast<size_t>(c)], widths[static_cast<size_t>(c)],
                           clipboardAlign(r == 0, c));
        }
        text += "\r\n";
        if (r == 0) text += "\r\n";
    }
    return text;
}

}  // namespace qor::si
