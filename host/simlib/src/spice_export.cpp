/*
 * Writes a network as a SPICE netlist, in this order: a header comment with node and branch counts
 * and the view nodes, then the branches, then the conductances as resistors and each node's
 * capacitance to node 0, then a `.tran` line, a `.save` line and `.end`. Each branch becomes an
 * optional voltage source followed by a resistor and an inductor. Plain values go through Num,
 * which writes the shortest text that reads back the same, and times go through Time. The engine
 * may be null. In that case PWL sources are written as DC 0 and the `.tran` line is left out.
 */
#include "spice_export.h"

#include <algorithm>
#include <charconv>

namespace qor::simlib {
namespace {

// Shortest text that reads back as the same double.
struct Num {
    double value;
};
std::ostream& operator<<(std::ostream& out, Num n) {
    char buffer[40];
    // With no format given, to_chars writes the shortest text that reads back as the same double.
    // That text fits well within 40 characters, and result.ptr ends the written text.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, n.value);
    return out.write(buffer, result.ptr - buffer);
}

// Times with 12 significant digits: circuit simulators keep their own time grid and refuse
// breakpoints that land a rounding error behind it.
struct Time {
    double valueS;
};
std::ostream& operator<<(std::ostream& out, Time t) {
    char buffer[40];
    // General format with 12 significant digits, so a time such as 1.0000000000000002e-09 is
    // written as 1e-09.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, t.valueS, std::chars_format::general, 12);
    return out.write(buffer, result.ptr - buffer);
}

// Node n, 0 being the return plane; other names carry a letter and a number.
struct Node {
    char prefix;
    std::size_t number;
};
std::ostream& operator<<(std::ostream& out, Node n) {
    // Only an 'n' node numbered 0 becomes the ground name "0". The s and m nodes are numbered from
    // 1, so they never collide with it.
    if (n.prefix == 'n' && n.number == 0) return out << '0';
    return out << n.prefix << n.number;
}
Node node(int n) {
    return {'n', static_cast<std::size_t>(n)};
}

void writeSourceValue(std::ostream& out, const SourceDef& s, const TransientEngine* engine,
                      int index) {
    switch (s.kind) {
        case SourceKind::Ground:
            out << "DC 0";
            return;
        case SourceKind::Constant:
            out << "DC " << Num{s.vMaxV};
            return;
        case SourceKind::Sine:
            // v = mid + amp sin(2 pi f (t - phase)): SIN with a phase in degrees.
            out << "SIN(" << Num{(s.vMaxV + s.vMinV) / 2} << ' ' << Num{(s.vMaxV - s.vMinV) / 2}
                << ' ' << Num{s.freqHz} << " 0 0 " << Num{-360.0 * s.freqHz * s.phaseS} << ')';
            return;
        case SourceKind::Pulse:
            // The period is rise + high + fall + low. For example, 1n, 5n, 1n and 3n give 10n. The
            // delay is 0.
            out << "PULSE(" << Num{s.vMinV} << ' ' << Num{s.vMaxV} << " 0 " << Time{s.riseS} << ' '
                << Time{s.fallS} << ' ' << Time{s.highS} << ' '
                << Time{s.riseS + s.highS + s.fallS + s.lowS} << ')';
            return;
        case SourceKind::Pwl: {
            // Without an engine there is no recorded waveform, so the source is written as 0 V.
            if (engine == nullptr) {
                out << "DC 0";
                return;
            }
            const auto& history = engine->pwlHistory()[static_cast<std::size_t>(index)];
            // With no recorded points, the engine's present PWL voltage is written as a constant.
            if (history.empty()) {
                out << "DC " << Num{engine->pwlVoltage(index)};
                return;
            }
            out << "PWL(";
            for (std::size_t i = 0; i < history.size(); ++i) {
                // Each point after the first goes on a SPICE continuation line that starts with
                // "+".
                if (i > 0) out << "\n+ ";
                out << Time{history[i].first} << ' ' << Num{history[i].second};
            }
            out << ')';
            return;
        }
    }
}

}  // namespace

void writeSpiceNetlist(std::ostream& out, const Network& net, const TransientEngine* engine) {
    out << "* QorEMABRD32 equivalent circuit: " << net.nodeCount << " nodes, "
        << net.branches.size() << " branches\n";
    for (std::size_t v = 0; v < net.viewNode.size(); ++v) {
        out << "* view " << v + 1 << ' ' << node(net.viewNode[v]) << '\n';
    }
    // Branch k: [V<k> from the branch start to s<k>] R<k> [m<k>] L<k> to the branch end.
    for (std::size_t k = 0; k < net.branches.size(); ++k) {
        const Branch& br = net.branches[k];
        const std::size_t id = k + 1;
        Node from = node(br.a);
        // The source sits between the branch start and an inner node s<k>, with its positive side
        // at s<k>. The resistor and inductor chain then starts from s<k>.
        if (br.source >= 0) {
            const Node inner{'s', id};
            out << 'V' << id << ' ' << inner << ' ' << from << ' ';
            writeSourceValue(out, net.sources[static_cast<std::size_t>(br.source)], engine,
                             br.source);
            out << '\n';
            from = inner;
        }
        const Node to = node(br.b);
        // When the branch has both R and L, they are joined in series through m<k>. When it has
        // inductance only, one inductor is written. In every other case, one resistor is written.
        if (br.rOhm > 0 && br.lH > 0) {
            const Node mid{'m', id};
            out << 'R' << id << ' ' << from << ' ' << mid << ' ' << Num{br.rOhm} << '\n';
            out << 'L' << id << ' ' << mid << ' ' << to << ' ' << Num{br.lH} << '\n';
        } else if (br.lH > 0) {
            out << 'L' << id << ' ' << from << ' ' << to << ' ' << Num{br.lH} << '\n';
        } else {
            out << 'R' << id << ' ' << from << ' ' << to << ' ' << Num{br.rOhm} << '\n';
        }
    }
    for (std::size_t g = 0; g < net.conductances.size(); ++g) {
        const Conductance& c = net.conductances[g];
        // The conductance in siemens is written as a resistor of 1/gS ohms.
        out << "RG" << g + 1 << ' ' << node(c.a) << ' ' << node(c.b) << ' ' << Num{1.0 / c.gS}
            << '\n';
    }
    // Node capacitances are indexed by node number, from 1 through nodeCount. A capacitance that
    // is not positive is skipped, and every capacitor goes to node 0.
    for (int n = 1; n <= net.nodeCount; ++n) {
        const double capF = net.nodeCapF[static_cast<std::size_t>(n)];
        if (capF > 0) out << 'C' << n << ' ' << node(n) << " 0 " << Num{capF} << '\n';
    }
    if (engine != nullptr && engine->stepS() > 0) {
        const double stepS = engine->stepS();
        // The stop time is at least 100 steps. Example: a step of 1e-9 with the engine at 2e-8
        // gives a stop time of 1e-7. The line reads `.tran` step stop 0 step, so the start time is
        // 0 and the largest allowed step equals the step.
        const double stopS = std::max(engine->timeS(), 100 * stepS);
        out << ".tran " << Time{stepS} << ' ' << Time{stopS} << " 0 " << Time{stepS} << '\n';
    }
    // Only the view node voltages are saved, and the line is left out when there are none.
    if (!net.viewNode.empty()) {
        out << ".save";
        for (const int v : net.viewNode) out << " v(" << node(v) << ')';
        out << '\n';
    }
    out << ".end\n";
}

}  // namespace qor::simlib
