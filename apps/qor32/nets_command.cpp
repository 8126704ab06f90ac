/*
 * Implements the nets command: the options become fixed voltage and frequency texts, an optional
 * count limit and a set of name patterns. The design is then opened and each net's trace record
 * counts are summed. Nets are dropped when they have no points, no name or a comma in the name,
 * match no pattern, or (without --all) are ground or supply nets. The rest are sorted by point
 * count, cut to --most and printed as net parameter lines on stdout, with the notes on stderr.
 */
#include "nets_command.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "command_line.h"
#include "nets_filter.h"
#include "qor/frontend/net_parameters.h"
#include "qor/kernel/kernel.h"

namespace qor::cli {

namespace {

// Shown after the options in --help.
constexpr const char* kNotes =
    "Output: one line per net, longest first, ended by CR LF, in the net parameter file format\n"
    "that 'qor32 field --nets' reads:\n"
    "  name,voltage,x ,x,frequency        e.g.  CLK,3.3V,x ,x,25MHz\n"
    "The voltage is the net's signal amplitude in V and the frequency its signal frequency in\n"
    "Hz; x stands for no value, and a net without both values is not driven. Ground and supply\n"
    "nets (GND, AGND, VSS, VCC, VDD, VEE, VBUS, VIN, +5V, 3V3, ...) carry no signal of their own\n"
    "and are left out unless --all is given. Names with a comma cannot be written and are left\n"
    "out. Values take an SI prefix (k, M, G; m is milli, so 25mHz is 0.025 Hz).\n";

}  // namespace

int runNets(const std::vector<std::string>& args) {
    CommandLine cl("nets", "DESIGN.qdb [options] > NETS.enp",
                   "Prints the routed nets of a design as a net parameter file (.enp).\n");
    cl.add({{"voltage"}, "V", "the voltage of every net, e.g. 3.3 or 3.3V (default x)"});
    cl.add({{"frequency"}, "F", "the frequency of every net, e.g. 25MHz or 25M (default x)"});
    cl.add({{"most"}, "N", "only the N nets with the most trace points"});
    cl.add({{"match"},
            "PATTERN",
            "only nets whose name matches the wildcard pattern (* and ?, case\n"
            "ignored, e.g. 'CLK*'); may be repeated"});
    cl.add({{"all"}, "", "keep ground and supply nets as well"});
    cl.addNotes(kNotes);
    if (const int status = cl.parse(args); status >= 0) return status;
    std::string voltage = "x", frequency = "x";
    if (cl.isSet("voltage")) {
        // Unreadable text or zero is refused; an accepted value is written back in engineering
        // form with its unit.
        const auto v = parseEngineeringValue(cl.value("voltage"), "V");
        if (!v || *v == 0)
            return cl.usageError("--voltage needs a voltage other than 0, e.g. 3.3 or 3.3V, not '" +
                                 cl.value("voltage") + "'");
        voltage = frontend::FormatEngValue(*v, "V");
    }
    if (cl.isSet("frequency")) {
        bool milli = false;
        // The flag reports a lower-case m prefix, which means milli. The run goes on with a
        // warning, so 25mHz stays 0.025 Hz.
        const auto f = parseEngineeringValue(cl.value("frequency"), "Hz", &milli);
        if (!f || *f <= 0)
            return cl.usageError("--frequency needs a frequency above 0, e.g. 25MHz, not '" +
                                 cl.value("frequency") + "'");
        if (milli)
            cl.warn("--frequency " + cl.value("frequency") + " reads as millihertz (" +
                    frontend::FormatEngValue(*f, "Hz") + "); write M for megahertz");
        frequency = frontend::FormatEngValue(*f, "Hz");
    }
    // The default -1, used when the option is absent, means no limit. A value outside 0 to 1000000
    // is reported by the command line and caught by failed().
    const int64_t most = cl.wholeNumber("most", -1, 0, 1000000);
    if (cl.failed()) return kExitUsage;
    std::vector<QRegularExpression> patterns;
    for (const std::string& p : cl.values("match")) {
        // * any characters (a slash included), ? one character, everything else as written.
        QString re = "^";
        // For example, 'CLK*' becomes ^CLK.*$ and 'A?' becomes ^A.$. The anchors make the pattern
        // match the whole name.
        for (const QChar c : QString::fromStdString(p))
            re += c == '*'   ? QString(".*")
                  : c == '?' ? QString(".")
                             : QRegularExpression::escape(QString(c));
        patterns.emplace_back(re + "$", QRegularExpression::CaseInsensitiveOption);
    }
    const std::vector<std::string> positional = cl.positional();
    if (positional.empty()) return cl.usageError("no design given");
    if (positional.size() > 1) return cl.usageError("one design at a time");
    const std::string& design = positional.front();

    if (!DB_OpenDesign(design.c_str())) {
        std::fprintf(stderr, "qor32 nets: %s\n", DB_LastError());
        return kExitFailed;
    }
    struct Net {
        std::string name;
        int64_t points = 0;
    };
    std::vector<Net> nets;
    int powerNets = 0;
    int32_t cursor = OM_GetFirst(DB_NetMap());
    // OM_SearchMask advances the cursor and returns 0 after the last net.
    while (const int32_t net = OM_SearchMask(DB_NetMap(), &cursor, 0, 0)) {
        Net n{O_GetName(N_Net(net)) ? O_GetName(N_Net(net)) : "", 0};
        // The trace walk starts again from the first trace for every net.
        int32_t traces = OM_GetFirst(DB_TraceMap());
        KTraceRecord t;
        while (const int32_t trace = T_SearchNet(&traces, net))
            if (T_ReadTrace(trace, &t)) n.points += t.recordCount;
        // Skipped here are unrouted nets, unnamed ones, and names containing a comma, which would
        // split the line's fields.
        if (n.points <= 0 || n.name.empty() || n.name.find(',') != std::string::npos) continue;
        if (!patterns.empty() &&
            std::none_of(patterns.begin(), patterns.end(), [&](const QRegularExpression& re) {
                return re.match(QString::fromStdString(n.name)).hasMatch();
            }))
            continue;
        // A net is counted here only after passing the other filters, so the note on stderr gives
        // how many otherwise selected nets were dropped.
        if (!cl.isSet("all") && isGroundOrSupplyNet(n.name)) {
            ++powerNets;
            continue;
        }
        nets.push_back(n);
    }
    // The design is closed before any output; everything printed comes from the copied names and
    // counts.
    DB_CloseDesign();
    // The sort is stable, so nets with equal counts keep the design's order.
    std::stable_sort(nets.begin(), nets.end(),
                     [](const Net& a, const Net& b) { return a.points > b.points; });
    // The cut comes after sorting, so the N nets kept are those with the most points; --most 0
    // prints nothing.
    if (most >= 0 && nets.size() > static_cast<size_t>(most))
        nets.resize(static_cast<size_t>(most));
    for (const Net& n : nets)
        std::printf("%s,%s,x ,x,%s\r\n", n.name.c_str(), voltage.c_str(), frequency.c_str());
    if (powerNets > 0)
        std::fprintf(stderr,
                     "qor32 nets: %d ground and supply net(s) left out (--all keeps them)\n",
                     powerNets);
    // An empty result is only noted, and the status stays kExitOk.
    if (nets.empty()) std::fprintf(stderr, "qor32 nets: no routed net selected\n");
    return kExitOk;
}

}  // namespace qor::cli
