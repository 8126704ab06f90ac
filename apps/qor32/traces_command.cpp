/*
 * Implements the `qor32 traces` command. runTraces turns the arguments into TracesOptions, opens
 * the design, calls TracesOutput, closes the design and writes the result to stdout. TracesOutput
 * reads the net, the board parameters and the layer sandwich from the open design, and chooses the
 * frequency (given, or stored for the net). It builds the segment table either for the whole net
 * or as a connectivity walk from a pin. The output is either the table as clipboard text or JSON.
 * The JSON adds each segment's values and a microstrip or stripline model to the table rows.
 */
#include "traces_command.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "line_params.h"
#include "qor/frontend/list_parser.h"
#include "qor/frontend/net_parameters.h"
#include "qor/kernel/kernel.h"
#include "qor/platform/units.h"
#include "qor/si/board_parameters.h"
#include "qor/si/design_records.h"
#include "qor/si/net_traces.h"

namespace qor::cli {

// Printed to stdout for -h/--help, and to stderr after every usage error.
const char* const kTracesUsage =
    "usage: qor32 traces DESIGN.qdb --net NAME [options]\n"
    "\n"
    "Prints the trace parameters of a net as the EM analyzer's trace parameter window copies\n"
    "them: every segment with its length, width, resistance, capacitance, inductance, impedance\n"
    "and delay, or the connectivity walk from a pin. Board thickness, copper thickness and\n"
    "permittivity are the design's board parameters; the frequency is the one stored for the net.\n"
    "\n"
    "options:\n"
    "  --net NAME        the net (required)\n"
    "  --from COMP/PIN   walk the connectivity from this pin, e.g. U1/3\n"
    "  --accumulated     the walk shows values accumulated from the pin\n"
    "  --tab             columns separated by TAB instead of blanks\n"
    "  --json            JSON, with each segment's impedance, effective permittivity and\n"
    "                    propagation delay as a microstrip or stripline of the layer sandwich\n"
    "  --frequency F     use this frequency instead of the net's stored one, e.g. 25MHz\n";

namespace {

// Net parameter records: "#EMANP" + hierarchy digits + k, entries of 52 bytes: the name cut to 15
// characters and padded with blanks, a pad byte, the net index, voltage and frequency.
constexpr size_t kNetEntryBytes = 52;
// Byte offsets within one 52-byte entry: the name occupies the first 15 bytes, the net index is an
// int32 at 16, and the frequency is a double at 28.
constexpr size_t kNetEntryName = 15;
constexpr size_t kNetEntryIndex = 16;
constexpr size_t kNetEntryFrequency = 28;

// The frequency stored for a net, 0 when none is.
double storedFrequency(int32_t net, const std::string& netName) {
    // The name is cut to 15 characters and trimmed the same way as the stored padded name, so both
    // compare equal. The net index must match as well.
    const std::string cut = frontend::TrimBlanks(netName.substr(0, kNetEntryName));
    // Records are numbered from 1, and the scan stops at the first missing one. A net found in no
    // record gives 0.
    for (int k = 1;; ++k) {
        const auto bytes =
            si::ReadDesignRecord("#EMANP" + si::HierarchyDigits() + std::to_string(k));
        if (!bytes) return 0;
        // A trailing partial entry shorter than 52 bytes is ignored.
        for (size_t at = 0; at + kNetEntryBytes <= bytes->size(); at += kNetEntryBytes) {
            int32_t index = 0;
            double frequency = 0;
            // memcpy reads unaligned fields in host byte order.
            std::memcpy(&index, bytes->data() + at + kNetEntryIndex, sizeof index);
            std::memcpy(&frequency, bytes->data() + at + kNetEntryFrequency, sizeof frequency);
            const std::string name = frontend::TrimBlanks(bytes->substr(at, kNetEntryName));
            // An entry whose frequency is not finite is skipped, and the search goes on.
            if (index == net && name == cut && std::isfinite(frequency)) return frequency;
        }
    }
}

// A number of the JSON output; a value the window shows as empty is null.
QJsonValue number(double value) {
    // NaN or infinity becomes JSON null.
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue();
}

QJsonValue text(const std::string& value) {
    return QString::fromStdString(value);
}

std::string layerName(int32_t layer) {
    // Looks up layer + 1 in the layer map. A null name gives an empty string.
    const char* name = O_GetName(OM_Object(DB_LayerMap(), layer + 1));
    return name ? name : "";
}

// The node of COMP/PIN among the net's propagating nodes; 0 when there is none.
int32_t findNode(int32_t net, const std::string& text) {
    // Returns the first node whose text equals COMP/PIN exactly. Callers treat 0 as "not on this
    // net".
    for (const si::NodeChoice& n : si::PropagatingNodes(net))
        if (n.text == text) return n.node;
    return 0;
}

struct LineModel {
    const char* kind;
    simlib::LineParameters line;
};

// Uses the sandwich's copper thickness for the layer when it is positive, otherwise the board-wide
// thickness. The line kind comes from the cross-section at the copper's centre height.
LineModel lineModel(const si::BoardParameters& board, const si::LayerSandwich& sandwich,
                    int32_t layer, double widthM) {
    simlib::BoardParameters b;
    b.relPermittivity = board.permittivity;
    b.resistivityOhmM = si::kCopperResistivity;
    const double rowThickness = si::CopperRowThicknessM(sandwich, layer);
    b.copperThicknessM = rowThickness > 0 ? rowThickness : board.copperThicknessM;
    b.boardThicknessM = board.boardThicknessM;
    const double z = si::CopperCentreHeightM(sandwich, layer);
    const bool microstrip = simlib::crossSectionAt(b, z).kind == simlib::LineKind::Microstrip;
    return {microstrip ? "microstrip" : "stripline", simlib::traceParameters(b, widthM, z)};
}

// Only the kind bits of flags are tested; any other kind becomes "other". Only node points get a
// "pin" entry.
QJsonObject pointJson(const KTracePoint& p) {
    const char* kind = "other";
    switch (p.flags & K_POINT_KIND_BITS) {
        case K_POINT_NODE:
            kind = "node";
            break;
        case K_POINT_BEND:
            kind = "bend";
            break;
        case K_POINT_VIA:
            kind = "via";
            break;
        default:
            break;
    }
    QJsonObject out{{"kind", kind},
                    {"x_m", number(units::metresFromUnits(p.x))},
                    {"y_m", number(units::metresFromUnits(p.y))}};
    if ((p.flags & K_POINT_KIND_BITS) == K_POINT_NODE) out["pin"] = text(si::NodeText(p.node));
    return out;
}

// Gives whole-net segments and walk rows one shape for the JSON output.
struct SegmentJson {
    KTracePoint from, to;
    int32_t layer = 0, widthUnits = 0;
    bool arc = false;
    double lengthUnits = 0;
};

// The window values use the same inputs as the table (frequency, copper thickness, permittivity).
// The line model is computed separately, and its delay per metre is scaled by the segment length.
QJsonObject segmentJson(const SegmentJson& s, const si::TraceViewOptions& options,
                        const si::BoardParameters& board, const si::LayerSandwich& sandwich) {
    const double lengthM = units::metresFromUnits(s.lengthUnits);
    const double widthM = units::metresFromUnits(s.widthUnits);
    const si::SegmentValues v = si::SegmentParameters(lengthM, widthM, options.inputs);
    const LineModel model = lineModel(board, sandwich, s.layer, widthM);
    return QJsonObject{
        {"from", pointJson(s.from)},
        {"to", pointJson(s.to)},
        {"layer", s.layer},
        {"layer_name", text(layerName(s.layer))},
        {"arc", s.arc},
        {"length_m", number(lengthM)},
        {"width_m", number(widthM)},
        {"resistance_ohm", number(v.resistance)},
        {"capacitance_f", number(v.capacitance)},
        {"inductance_h", number(v.inductance)},
        {"impedance_ohm", number(v.impedance)},
        {"delay_s", number(v.delay)},
        {"line", QJsonObject{{"kind", text(model.kind)},
                             {"z0_ohm", number(model.line.z0Ohm)},
                             {"eps_eff", number(model.line.epsEff)},
                             {"propagation_delay_s", number(model.line.delaySPerM() * lengthM)}}}};
}

KTracePoint pointOf(const si::WalkPoint& p) {
    // Value-initialised, so fields of KTracePoint not copied here are zero.
    KTracePoint r{};
    r.flags = p.flags;
    r.node = p.node;
    r.layer = p.layer;
    r.width = p.width;
    r.x = p.x;
    r.y = p.y;
    return r;
}

}  // namespace

// Needs the design to be open. Returns false with a message when the net is unknown, the pin is
// not on the net, or no trace reaches the pin.
bool TracesOutput(const TracesOptions& o, std::string& output, std::string& error) {
    const int32_t net = si::FindNet(o.net);
    if (!net) {
        error = "no net " + o.net + " in " + o.design;
        return false;
    }
    // The database's own name is used for lookups and output when there is one; otherwise the
    // typed name is used.
    const char* storedName = O_GetName(N_Net(net));
    const std::string netName = storedName ? storedName : o.net;
    const char* designName = O_GetName(DB_DataBase());

    const si::BoardParameters board = si::LoadBoardParameters();
    const si::LayerSandwich sandwich = si::BuildSandwich(si::UsedTraceLayers(), board);
    si::TraceViewOptions options;
    // --frequency 25MHz gives 25e6 Hz. Without the option, the stored frequency is used, or 0 when
    // none is stored.
    options.inputs.frequencyHz = o.frequencyHz ? *o.frequencyHz : storedFrequency(net, netName);
    options.inputs.thicknessM = board.copperThicknessM;
    options.inputs.permittivity = board.permittivity;
    options.unitIndex = frontend::kUnitMillimetre;

    // Built for the whole net. In walk mode it is passed to ConnectivityTable to be filled from
    // the walk.
    si::TraceTable table = si::SegmentTable(net, netName, options);
    std::vector<SegmentJson> segments;
    int groups = 0;
    if (o.from.empty()) {
        for (const si::TraceSegments& t : si::NetSegments(net))
            for (const si::NetSegment& s : t.segments)
                segments.push_back(
                    {s.start, s.end, s.start.layer, s.start.width, s.arc, s.lengthUnits});
    } else {
        const int32_t node = findNode(net, o.from);
        if (!node) {
            error = "no pin " + o.from + " on net " + netName;
            return false;
        }
        const si::NetWalk walk = si::WalkNet(net, node, options.inputs);
        // ConnectivityTable returning false means no trace of the net reaches the pin.
        if (!si::ConnectivityTable(walk, netName, o.from, o.accumulated, options, table)) {
            error = "no trace of net " + netName + " reaches " + o.from;
            return false;
        }
        // Set only in walk mode, so split_net is always false without --from.
        groups = walk.groups;
        for (const si::WalkRow& r : walk.rows) {
            if (r.kind != si::WalkRow::Kind::Segment) continue;
            // Layer and width come from the row's first point, not from its end points.
            const si::WalkPoint& first = walk.points[static_cast<size_t>(r.first)];
            segments.push_back({pointOf(walk.points[static_cast<size_t>(r.from)]),
                                pointOf(walk.points[static_cast<size_t>(r.to)]), first.layer,
                                first.width, false, r.lengthUnits});
            // A segment that walked over an arc-centre record is an arc.
            const int gap = r.to - r.from;
            // With from 5 and to 7 the gap is 2, so the segment is an arc; with to 6 it is a
            // straight segment.
            segments.back().arc = gap == 2 || gap == -2;
        }
    }

    if (!o.json) {
        // --tab picks TAB separators instead of blanks.
        output = si::ClipboardText(designName ? designName : "", table, o.tab);
        return true;
    }
    QJsonArray sandwichRows;
    // Dielectric rows get a null layer and the name "Dielectric".
    for (const si::SandwichLayer& row : sandwich)
        sandwichRows.append(
            QJsonObject{{"layer", row.isCopper() ? QJsonValue(row.layer) : QJsonValue()},
                        {"name", text(row.isCopper() ? layerName(row.layer) : "Dielectric")},
                        {"thickness_m", number(row.thicknessM)}});
    QJsonArray segmentRows;
    for (const SegmentJson& segment : segments)
        segmentRows.append(segmentJson(segment, options, board, sandwich));
    QJsonArray shownRows;
    for (const si::TraceRow& row : table.shownRows()) {
        QJsonArray cells;
        // Cells are trimmed of the padding blanks used for column alignment.
        for (const std::string& cell : row) cells.append(text(frontend::TrimBlanks(cell)));
        shownRows.append(cells);
    }
    const QJsonObject json{
        {"design", text(designName ? designName : "")},
        {"net", text(netName)},
        {"caption", text(table.caption)},
        {"from", o.from.empty() ? QJsonValue() : text(o.from)},
        {"accumulated", o.accumulated},
        {"frequency_hz", number(options.inputs.frequencyHz)},
        {"board", QJsonObject{{"thickness_m", number(board.boardThicknessM)},
                              {"copper_thickness_m", number(board.copperThicknessM)},
                              {"permittivity", number(board.permittivity)}}},
        {"sandwich", sandwichRows},
        {"split_net", groups > 1},
        {"segments", segmentRows},
        {"rows", shownRows}};
    output = QJsonDocument(json).toJson(QJsonDocument::Indented).toStdString();
    return true;
}

int runTraces(const std::vector<std::string>& args) {
    TracesOptions o;
    // Usage errors exit with 2; failures to open the design or build the output exit with 1.
    const auto usage = [](const std::string& message) {
        std::fprintf(stderr, "qor32 traces: %s\n\n%s", message.c_str(), kTracesUsage);
        return 2;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Checked before ++i, so an option at the end of the list reports a missing value instead
        // of reading past args.
        const bool hasValue = i + 1 < args.size();
        if (a == "-h" || a == "--help") {
            std::fputs(kTracesUsage, stdout);
            return 0;
        } else if (a == "--net") {
            if (!hasValue) return usage("--net needs a net name");
            o.net = args[++i];
        } else if (a == "--from") {
            if (!hasValue) return usage("--from needs a pin as COMP/PIN");
            o.from = args[++i];
        } else if (a == "--frequency") {
            if (!hasValue) return usage("--frequency needs a value");
            const double f = frontend::ParseEngValue(args[++i]);
            // 0 is accepted; negative and non-finite results are rejected.
            if (!std::isfinite(f) || f < 0) return usage("--frequency needs a value of 0 or more");
            o.frequencyHz = f;
        } else if (a == "--accumulated") {
            o.accumulated = true;
        } else if (a == "--tab") {
            o.tab = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (a.starts_with("-") || !o.design.empty()) {
            return usage("unexpected " + a);
        } else {
            o.design = a;
        }
    }
    if (o.design.empty()) return usage("no design given");
    if (o.net.empty()) return usage("no net given (--net NAME)");
    // --accumulated only applies to a walk, so it needs --from.
    if (o.accumulated && o.from.empty()) return usage("--accumulated needs --from COMP/PIN");
    if (!DB_OpenDesign(o.design.c_str())) {
        std::fprintf(stderr, "qor32 traces: %s\n", DB_LastError());
        return 1;
    }
    std::string output, error;
    const bool ok = TracesOutput(o, output, error);
    // The design is closed whether or not the output was built, and before any error is printed.
    DB_CloseDesign();
    if (!ok) {
        std::fprintf(stderr, "qor32 traces: %s\n", error.c_str());
        return 1;
    }
    // Writes the bytes exactly as built, adding no newline.
    std::fwrite(output.data(), 1, output.size(), stdout);
    return 0;
}

}  // namespace qor::cli
