/*
 * Holds the kernel's single process-wide state and answers number lookups in the open design.
 * DesignIndex::rebuild fills tables that map each number to a position in the model's vectors,
 * plus per-net lists of nodes and traces. The find functions read those positions back through one
 * template. Because the tables hold positions, rebuild has to run again whenever those vectors
 * change.
 */
#include "state.h"

namespace qor::kernel {

// A function-local static: it is made on the first call and is the same object for the rest of the
// process.
KernelState& state() {
    static KernelState s;
    return s;
}

// Starts from empty tables so no stale numbers survive. When a number occurs twice, the later
// position overwrites the earlier. Node and trace numbers join their net's list in vector order.
// The outline trace stays in the trace table but is kept out of the copper and per-net lists.
void DesignIndex::rebuild(const design::Design& d) {
    *this = DesignIndex{};
    for (size_t i = 0; i < d.components.size(); ++i) component[d.components[i].number] = i;
    for (size_t i = 0; i < d.devices.size(); ++i) device[d.devices[i].number] = i;
    for (size_t i = 0; i < d.symbols.size(); ++i) symbol[d.symbols[i].number] = i;
    for (size_t i = 0; i < d.nets.size(); ++i) net[d.nets[i].number] = i;
    for (size_t i = 0; i < d.nodes.size(); ++i) {
        node[d.nodes[i].number] = i;
        netNodes[d.nodes[i].net].push_back(d.nodes[i].number);
    }
    for (size_t i = 0; i < d.traces.size(); ++i) {
        const design::Trace& t = d.traces[i];
        trace[t.number] = i;
        if (t.number == design::kOutlineTrace) continue;
        copperTraces.push_back(t.number);
        netTraces[t.net].push_back(t.number);
    }
}

namespace {
// Returns a pointer into items at the stored position, or nullptr for an unknown number.
template <typename T>
const T* lookup(const std::vector<T>& items, const std::unordered_map<int32_t, size_t>& idx,
                int32_t n) {
    const auto it = idx.find(n);
    return it == idx.end() ? nullptr : &items[it->second];
}
}  // namespace

// Each find returns nullptr when no design is open.
const design::Component* findComponent(int32_t index) {
    const OpenDesign* d = openDesign();
    return d ? lookup(d->model.components, d->index.component, index) : nullptr;
}
const design::Device* findDevice(int32_t number) {
    const OpenDesign* d = openDesign();
    return d ? lookup(d->model.devices, d->index.device, number) : nullptr;
}
const design::Symbol* findSymbol(int32_t number) {
    const OpenDesign* d = openDesign();
    return d ? lookup(d->model.symbols, d->index.symbol, number) : nullptr;
}
const design::Net* findNet(int32_t number) {
    const OpenDesign* d = openDesign();
    return d ? lookup(d->model.nets, d->index.net, number) : nullptr;
}
const design::Node* findNode(int32_t number) {
    const OpenDesign* d = openDesign();
    return d ? lookup(d->model.nodes, d->index.node, number) : nullptr;
}
const design::Trace* findTrace(int32_t number) {
    const OpenDesign* d = openDesign();
    return d ? lookup(d->model.traces, d->index.trace, number) : nullptr;
}

// The results are indices of the 16 standard palette colours; any other layer gets 13, magenta.
int32_t layerColour(int32_t layer) {
    switch (layer) {
        case 2:
            return 9;  // component side: red
        case 29:
            return 12;  // solder side: blue
        case 3:
            return 10;  // inner layers: green, yellow
        case 4:
            return 11;
        default:
            return 13;
    }
}

}  // namespace qor::kernel
