// Pin entries placed on the board, pad stacks of a symbol, one item of a symbol and the node view:
// what the simulation reads to join pads, vias and bend points to copper areas.
#include <utility>

#include "guard.h"
#include "qor/kernel/kernel.h"
#include "state.h"

using namespace qor::kernel;
namespace qd = qor::design;

namespace {

// Searches the symbol's pad stacks in order and returns the first whose number matches, or
// nullptr; the pointer is into the symbol's own list.
const qd::PadStack* findPadStack(const qd::Symbol& symbol, int32_t number) {
    for (const auto& p : symbol.padStacks)
        if (p.number == number) return &p;
    return nullptr;
}

// The view number N_SetNodeView last stored; it starts at 0, so the first call returns 0.
int32_t nodeView = 0;

}  // namespace

namespace qor::kernel {

// Gives each (symbol, pad stack number) pair one handle for as long as the design is open. A
// linear search of padStackObjects finds the pair or appends it, and the handle's number is its
// place plus one. For example, the first pair asked for gets place 0 and the object
// makeObject(kPadStackObject, 1).
int32_t padStackObject(int32_t map, int32_t number) {
    OpenDesign* d = openDesign();
    const int32_t symbolNumber = objectNumber(map) /* the symbol, from the low 24 bits */;
    const qd::Symbol* symbol = findSymbol(symbolNumber);
    // Every check runs before the list is touched, so a pad stack that does not exist never gets
    // an entry.
    if (!d || !symbol || !findPadStack(*symbol, number)) return 0;
    auto& objects = d->padStackObjects;
    const std::pair<int32_t, int32_t> key{symbolNumber, number};
    size_t place = 0;
    while (place < objects.size() && objects[place] != key) ++place;
    if (place == objects.size()) {
        // objectNumber sign-extends 24 bits, so 0x7FFFFF is the largest number that reads back
        // positive; a new entry at place 0x7FFFFF would get number 0x800000, which reads back
        // negative.
        if (objects.size() >= 0x7FFFFF) return 0;  // the object number has 24 bits
        objects.push_back(key);
    }
    return makeObject(kPadStackObject, static_cast<int32_t>(place + 1));
}

}  // namespace qor::kernel

// Looks up the component and then its symbol, and takes the first pad with the given pin in the
// symbol's order. qd::place turns the pad's symbol coordinates into board coordinates. Returns 0
// when the component, the symbol, the record or the pin is missing.
int32_t L_ReadEntry(int32_t index, int32_t pin, KEntryRecord* entry) {
    return guard(0, [&] {
        const qd::Component* c = findComponent(index);
        const qd::Symbol* s = c ? findSymbol(c->symbol) : nullptr;
        if (!s || !entry) return 0;
        for (const auto& pad : s->pads) {
            if (pad.pin != pin) continue;
            const qd::Point at = qd::place(*c, {pad.x, pad.y});
            *entry = KEntryRecord{pad.pin, at.x, at.y, pad.padStack};
            return 1;
        }
        return 0;
    });
}

int32_t S_SymbolPadStackMap(int32_t symbol) {
    return guard(0, [&] {
        if (!findSymbol(symbol)) return 0;
        // The symbol's number goes in the low 24 bits under the map base; symbol 5, for example,
        // gives 0x20000005.
        return static_cast<int32_t>(static_cast<uint32_t>(kPadStackMapBase) |
                                    (static_cast<uint32_t>(symbol) & 0xFFFFFFu));
    });
}

// Reverses padStackObject: it checks the kind and the range 1..size, then looks the pad stack up
// again by symbol and number, so a pad stack since gone from its symbol reads as 0 although its
// entry stays.
int32_t S_ReadPadStack(int32_t object, KPadStackRecord* record) {
    return guard(0, [&] {
        const OpenDesign* d = openDesign();
        if (!d || !record || objectKind(object) != kPadStackObject) return 0;
        const int32_t place = objectNumber(object);
        if (place < 1 || static_cast<size_t>(place) > d->padStackObjects.size()) return 0;
        const auto [symbolNumber, number] = d->padStackObjects[static_cast<size_t>(place - 1)];
        const qd::Symbol* s = findSymbol(symbolNumber);
        const qd::PadStack* p = s ? findPadStack(*s, number) : nullptr;
        if (!p) return 0;
        *record = KPadStackRecord{p->number, p->throughHole ? 1 : 0, p->sizeUnits, p->drillUnits};
        return 1;
    });
}

int32_t S_SymbolItem(int32_t symbol, int32_t position, KItemRecord* item) {
    return guard(0, [&] {
        if (!findSymbol(symbol)) return 0;
        // The symbol is checked first, so an unknown symbol gives 0 before I_ReadItem sees its
        // array handle.
        return I_ReadItem(S_SymbolItemArray(symbol), position, item);
    });
}

int32_t OA_Object(int32_t array, int32_t position) {
    // In an object array a position is its own object: 1..OA_GetCount comes back unchanged, and
    // anything else gives 0.
    return guard(0, [&] { return position >= 1 && position <= OA_GetCount(array) ? position : 0; });
}

// Swaps in the new view and returns the one it replaces.
int32_t N_SetNodeView(int32_t view) {
    return guard(0, [&] {
        const int32_t previous = nodeView;
        nodeView = view;
        return previous;
    });
}
