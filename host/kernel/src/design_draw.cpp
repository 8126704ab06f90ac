// The kernel's own drawing of design objects: outline and traces, components, vias, nodes and the
// ratsnest, auxiliary symbols and layout texts. Everything on a hidden layer (system table 11) is
// left out.
#include <limits>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "draw_support.h"
#include "guard.h"
#include "item_text.h"
#include "qor/kernel/kernel.h"
#include "qor/platform/units.h"
#include "tables.h"

using namespace qor::kernel;
namespace qd = qor::design;

namespace {

// Radius of the unfilled circle drawn at each node by N_DrawNetNodes and N_DrawAllNodes.
constexpr int32_t kNodeMarkerRadius = 40000;  // 0.4 mm ring

// A mirrored component sits on the solder side, any other on the component side; the result
// decides both whether the component is drawn and the colour of its pads.
int32_t sideLayer(const qd::Component& c) {
    return c.flags & qd::kComponentMirrored ? K_LAYER_SOLDER_SIDE : K_LAYER_COMPONENT_SIDE;
}

// An arc from start to end around centre as short chords.
void drawArc(Surface& s, qd::Point start, qd::Point end, const qd::TracePoint& arc, int32_t width) {
    // The centre is stored as an offset from the arc's start point, not as an absolute position.
    const double cx = start.x + static_cast<double>(arc.centreDx);
    const double cy = start.y + static_cast<double>(arc.centreDy);
    const double a0 = std::atan2(start.y - cy, start.x - cx);
    // The raw angle difference lies in (-2π, 2π); the loops below make it negative for clockwise
    // arcs and positive otherwise, so equal start and end angles give a full circle.
    double sweep = std::atan2(end.y - cy, end.x - cx) - a0;
    if (arc.flags & qd::kArcClockwise) {
        while (sweep >= 0) sweep -= 2 * std::numbers::pi;
    } else {
        while (sweep <= 0) sweep += 2 * std::numbers::pi;
    }
    // One chord per 10 degrees (π/18), with at least two: a quarter arc of π/2 gives 9 chords and
    // a full circle gives 36.
    const int steps =
        std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 18))));
    qd::Point prev = start;
    for (int k = 1; k <= steps; ++k) {
        const double a = a0 + sweep * k / steps;
        // The last chord ends exactly on the stored end point, so rounding never leaves a gap;
        // intermediate points use the stored radius, not the distance from start to centre.
        const qd::Point p =
            k == steps
                ? end
                : qd::Point{static_cast<int32_t>(std::lround(cx + arc.radius * std::cos(a))),
                            static_cast<int32_t>(std::lround(cy + arc.radius * std::sin(a)))};
        stroke(s, prev.x, prev.y, p.x, p.y, width);
        prev = p;
    }
}

// Draws the segments of a trace; onLayer(layer) prepares a segment's layer and says whether it is
// drawn at all.
template <typename OnLayer>
void drawTrace(Surface& s, const qd::Trace& t, bool hairline, OnLayer onLayer) {
    const auto& pts = t.points;
    // Holding pts.size() means no point has been seen yet, so the first record starts nothing.
    size_t prev = pts.size();  // index of the last point record
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto& p = pts[i];
        // An arc-centre record sits between the arc's start point (the previous record) and its
        // end point (the next record).
        if (p.flags & qd::kPointArcCentre) {
            // A centre record with no point before or after it is skipped.
            if (prev == pts.size() || i + 1 >= pts.size()) continue;
            const auto& a = pts[prev];
            const auto& b = pts[i + 1];
            // Layer and width of an arc come from its start point; a zero radius draws a straight
            // line between start and end.
            if (onLayer(a.layer)) {
                if (p.radius == 0)
                    stroke(s, a.x, a.y, b.x, b.y, hairline ? 0 : a.width);
                else
                    drawArc(s, {a.x, a.y}, {b.x, b.y}, p, hairline ? 0 : a.width);
            }
            // Skips the end point, which becomes the start of the next segment.
            prev = ++i;
            continue;
        }
        // An ordinary segment runs from the previous point to this one, on the previous point's
        // layer and with its width; onLayer is called once per segment, so it can set the colour
        // for each.
        if (prev != pts.size()) {
            const auto& a = pts[prev];
            if (onLayer(a.layer)) stroke(s, a.x, a.y, p.x, p.y, hairline ? 0 : a.width);
        }
        prev = i;
    }
}

// One item of a symbol or of the layout texts: lines and box edges with their width (a hairline
// when not drawn to true size), texts through the surface.
void drawItem(Surface& s, const qd::Item& it, int32_t defaultTextSize, bool hairline) {
    const int32_t width = hairline ? 0 : it.width;
    // The end point is summed in 64 bits before being narrowed back to 32.
    const auto x2 = static_cast<int32_t>(int64_t{it.x} + it.dx);
    const auto y2 = static_cast<int32_t>(int64_t{it.y} + it.dy);
    switch (it.kind) {
        case qd::kItemLine:
            stroke(s, it.x, it.y, x2, y2, width);
            break;
        // A box is stroked as four edges between the opposite corners (x, y) and (x2, y2).
        case qd::kItemBox:
            stroke(s, it.x, it.y, x2, it.y, width);
            stroke(s, x2, it.y, x2, y2, width);
            stroke(s, x2, y2, it.x, y2, width);
            stroke(s, it.x, y2, it.x, it.y, width);
            break;
        case qd::kItemText:
            // A text size of zero or less falls back to the design's default size.
            drawItemText(s, it.x, it.y, it.textSize > 0 ? it.textSize : defaultTextSize, it.angle,
                         it.text.c_str());
            break;
        // Other item kinds are not drawn.
        default:
            break;
    }
}

// The layers a via joins: those of the trace segments that meet at it. A via no trace passes
// through goes through the whole board.
uint32_t viaLayers(const std::unordered_map<uint64_t, uint32_t>& joined, const qd::Via& v) {
    // The key packs x into the high 32 bits and y into the low 32, matching the keys built by
    // viaJoins.
    const auto it = joined.find((static_cast<uint64_t>(static_cast<uint32_t>(v.x)) << 32) |
                                static_cast<uint32_t>(v.y));
    // A zero mask only arises when every joined layer was outside 0..31.
    return it == joined.end() || it->second == 0 ? K_LAYERS_ALL : it->second;
}

std::unordered_map<uint64_t, uint32_t> viaJoins(const qd::Design& d) {
    std::unordered_map<uint64_t, uint32_t> joined;
    // Layers outside 0..31 add no bit.
    const auto bit = [](int32_t layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; };
    for (const auto& t : d.traces) {
        // The outline is not copper and joins no via.
        if (t.number == qd::kOutlineTrace) continue;
        // At a trace's first point there is no incoming segment, so -1 adds no bit.
        int32_t before = -1;  // layer of the segment that ends at the current point
        for (const auto& p : t.points) {
            // Centre records are skipped, so before always holds the layer of the previous real
            // point, which is the layer of the segment arriving here.
            if (p.flags & qd::kPointArcCentre) continue;
            if (p.flags & qd::kPointVia) {
                // operator[] creates a zero mask on first use; vias reached by several traces
                // collect the layers of all of them.
                auto& mask = joined[(static_cast<uint64_t>(static_cast<uint32_t>(p.x)) << 32) |
                                    static_cast<uint32_t>(p.y)];
                // The point's own layer is that of the segment leaving the via, and before is that
                // of the segment arriving.
                mask |= bit(p.layer) | bit(before);
            }
            before = p.layer;
        }
    }
    return joined;
}

// The layers of a node's pad: its component's side, every layer for a drilled pad or a node
// without a component.
uint32_t nodeLayers(const qd::Node& n) {
    // A node whose component is not found counts as on every layer.
    const auto* c = findComponent(n.component);
    if (!c) return K_LAYERS_ALL;
    // If the symbol is not found, the component's side alone is used.
    if (const auto* sym = findSymbol(c->symbol)) {
        for (const auto& pad : sym->pads) {
            if (pad.pin != n.pin) continue;
            // Any pad for this pin whose stack is through-hole makes the node visible on all
            // layers.
            for (const auto& k : sym->padStacks)
                if (k.number == pad.padStack && k.throughHole) return K_LAYERS_ALL;
        }
    }
    return 1u << sideLayer(*c);
}

// One pad in its copper shape, turned and mirrored with its component. Stacks without a shape
// of their own are squares of their size turned with the component.
void drawPad(Surface& s, const qd::Component& c, const qd::Pad& pad, const qd::PadStack* stack,
             bool filled) {
    constexpr int32_t kUnknownPadUnits =
        qor::units::kUnitsPerMillimetre;  // a pad without its stack
    // A missing stack or a square stack is drawn as a square centred on the placed pad and turned
    // by the component's angle, 1 mm wide when the stack is missing.
    if (!stack || stack->shape == qd::kPadSquare) {
        const int32_t size = stack ? stack->sizeUnits : kUnknownPadUnits;
        const qd::Point at = qd::place(c, {pad.x, pad.y});
        s.rectangle(at.x - size / 2, at.y - size / 2, size, size, c.angle);
        return;
    }
    // Round pads need no turning; the radius is half the stack width.
    if (stack->shape == qd::kPadRound) {
        const qd::Point at = qd::place(c, {pad.x, pad.y});
        s.circle(at.x, at.y, stack->widthUnits / 2, filled);
        return;
    }
    // Other shapes come from padOutline as rings of placed points, each flattened to x, y pairs;
    // the count passed is points, not array elements, and the buffer is reused across rings.
    std::vector<int32_t> xy;
    for (const auto& ring : qd::padOutline(c, pad, *stack)) {
        xy.clear();
        for (const qd::Point& p : ring) xy.push_back(p.x), xy.push_back(p.y);
        s.polygon(xy.data(), static_cast<int32_t>(ring.size()), filled);
    }
}

}  // namespace

extern "C" {

// Draws a whole trace with every segment accepted; no colour is set, so it uses the surface's
// current one.
int32_t T_DrawAllRecords(int32_t trace, int32_t mode) {
    (void)mode;
    return guard(0, [&] {
        const auto* t = findTrace(trace);
        if (!current() || !t) return 0;
        // The outline lies on layer 0; a single trace is drawn when asked for (highlights).
        if (trace == qd::kOutlineTrace && !layerVisible(0)) return 1;
        // The outline is always a hairline; other traces only take their widths when true-size
        // drawing is on.
        const bool hairline = trace == qd::kOutlineTrace || !DrawFlags::trueSize();
        drawTrace(*current(), *t, hairline, [](int32_t) { return true; });
        return 1;
    });
}

// first is a 1-based record index and count a number of records; colours follow each record's
// layer, with no visibility check.
int32_t T_DrawRecords(int32_t trace, int32_t first, int32_t count) {
    return guard(0, [&] {
        const auto* t = findTrace(trace);
        if (!current() || !t || first < 1 || count < 1) return 0;
        Surface& s = *current();
        KernelColours colours(s);
        const bool trueSize = DrawFlags::trueSize();
        const auto& pts = t->points;
        // The last start index is clamped to size - 1 so that the record after it exists. With 10
        // records, first 8 and count 5 give starts 8 and 9 only; an empty trace gives last -1 and
        // draws nothing.
        const auto last =
            std::min<int64_t>(int64_t{first} + count - 1, static_cast<int64_t>(pts.size()) - 1);
        for (int64_t k = first; k <= last; ++k) {
            const auto& a = pts[static_cast<size_t>(k - 1)];
            if (a.flags & qd::kPointArcCentre) continue;  // drawn with the segment before it
            const auto& next = pts[static_cast<size_t>(k)];
            const int32_t width = trueSize ? a.width : 0;
            colours.set(layerColour(a.layer));
            // An arc centre after a start point bends the segment to the record after the centre;
            // the loop then reaches the centre (skipped) and the end point, which starts the next
            // segment.
            if (next.flags & qd::kPointArcCentre) {
                if (static_cast<size_t>(k + 1) >= pts.size()) continue;
                const auto& b = pts[static_cast<size_t>(k + 1)];
                if (next.radius == 0)
                    stroke(s, a.x, a.y, b.x, b.y, width);
                else
                    drawArc(s, {a.x, a.y}, {b.x, b.y}, next, width);
            } else {
                stroke(s, a.x, a.y, next.x, next.y, width);
            }
        }
        return 1;
    });
}

int32_t N_DrawNetNodes(int32_t net, int32_t mode) {
    (void)mode;
    return guard(0, [&] {
        const OpenDesign* d = openDesign();
        if (!current() || !d || !findNet(net)) return 0;
        const auto it = d->index.netNodes.find(net);
        // A net with no nodes in the index draws nothing but succeeds; unlike N_DrawAllNodes, no
        // layer visibility is checked here.
        if (it == d->index.netNodes.end()) return 1;
        for (const int32_t number : it->second) {
            const auto* n = findNode(number);
            current()->circle(n->x, n->y, kNodeMarkerRadius, false);
        }
        return 1;
    });
}

int32_t N_DrawAllNodes(int32_t mode) {
    (void)mode;
    return guard(0, [&] {
        const OpenDesign* d = openDesign();
        if (!current() || !d) return 0;
        // A node is drawn when any layer its pad lies on is visible.
        for (const auto& n : d->model.nodes)
            if (anyLayerVisible(nodeLayers(n)))
                current()->circle(n.x, n.y, kNodeMarkerRadius, false);
        return 1;
    });
}

int32_t N_DrawNetRatsnest(int32_t net) {
    return guard(0, [&] {
        const OpenDesign* d = openDesign();
        if (!current() || !d || !findNet(net)) return 0;
        const auto it = d->index.netNodes.find(net);
        // A ratsnest needs at least two nodes.
        if (it == d->index.netNodes.end() || it->second.size() < 2) return 1;
        std::vector<qd::Point> at;
        for (const int32_t number : it->second)
            at.push_back({findNode(number)->x, findNode(number)->y});
        // Prim: grow the tree from the first node, always by the nearest node outside it.
        const size_t n = at.size();
        // Squared distances in double avoid overflowing 32-bit differences; no square root is
        // needed to compare them.
        const auto dist2 = [&](size_t i, size_t j) {
            const double dx = static_cast<double>(at[i].x) - at[j].x,
                         dy = static_cast<double>(at[i].y) - at[j].y;
            return dx * dx + dy * dy;
        };
        std::vector<bool> inTree(n, false);
        std::vector<double> best(n, std::numeric_limits<double>::infinity());
        // link[j] is the tree node nearest to j so far, node 0 at first.
        std::vector<size_t> link(n, 0);
        inTree[0] = true;
        for (size_t j = 1; j < n; ++j) best[j] = dist2(0, j);
        for (size_t added = 1; added < n; ++added) {
            size_t next = 0;
            double nearest = std::numeric_limits<double>::infinity();
            for (size_t j = 0; j < n; ++j)
                if (!inTree[j] && best[j] < nearest) nearest = best[j], next = j;
            // Node 0 is already in the tree, so next stays 0 only when no node outside it has a
            // finite distance.
            if (next == 0) break;
            inTree[next] = true;
            // Example: nodes (0,0), (10,0), (10,5). The second is added first (100 < 125) and
            // linked to node 0; the third then drops to 25 from the second, so the lines are 0-1
            // and 1-2.
            current()->line(at[link[next]].x, at[link[next]].y, at[next].x, at[next].y, 0);
            for (size_t j = 0; j < n; ++j) {
                if (inTree[j]) continue;
                const double dj = dist2(next, j);
                if (dj < best[j]) best[j] = dj, link[j] = next;
            }
        }
        return 1;
    });
}

// mask and mode are ignored; every trace except the outline is drawn.
int32_t T_DrawAllTraceMask(int32_t mask, int32_t mode) {
    (void)mask, (void)mode;
    return guard(0, [&] {
        const OpenDesign* d = openDesign();
        if (!current() || !d) return 0;
        KernelColours colours(*current());
        const bool hairline = !DrawFlags::trueSize();
        for (const auto& t : d->model.traces) {
            if (t.number == qd::kOutlineTrace) continue;
            // Each segment is checked for its own layer's visibility and drawn in that layer's
            // colour.
            drawTrace(*current(), t, hairline, [&](int32_t layer) {
                if (!layerVisible(layer)) return false;
                colours.set(layerColour(layer));
                return true;
            });
        }
        return 1;
    });
}

int32_t L_DrawAllComponents(int32_t mode) {
    (void)mode;
    return guard(0, [&] {
        const OpenDesign* d = openDesign();
        if (!current() || !d) return 0;
        Surface& s = *current();
        KernelColours colours(s);
        // Style 16 fills pads; style 0 draws them as frames when pad frames are requested.
        const int32_t padStyle = DrawFlags::padFrames() ? 0 : 16;
        for (const auto& c : d->model.components) {
            const auto* sym = findSymbol(c.symbol);
            // Components without a symbol or on a hidden side are left out.
            if (!sym || !layerVisible(sideLayer(c))) continue;
            const int32_t padColour = layerColour(sideLayer(c));
            colours.set(padColour);
            s.setStyle(padStyle);
            for (const auto& pad : sym->pads) {
                const qd::PadStack* stack = nullptr;
                // When several stacks share a number, the last one wins.
                for (const auto& k : sym->padStacks)
                    if (k.number == pad.padStack) stack = &k;
                drawPad(s, c, pad, stack, padStyle != 0);
                // Drill holes are only punched into filled pads, in the background colour; the pad
                // colour is then restored for the next pad.
                if (stack && stack->throughHole && stack->drillUnits > 0 && padStyle != 0) {
                    const qd::Point at = qd::place(c, {pad.x, pad.y});
                    colours.background();
                    s.circle(at.x, at.y, stack->drillUnits / 2, true);
                    colours.set(padColour);
                }
            }
            // Colour 15 is used for the symbol's lines; only line items are drawn here, placed and
            // turned with the component, as hairlines.
            colours.set(15);
            for (const auto& it : sym->items) {
                if (it.kind != qd::kItemLine) continue;
                const qd::Point a = qd::place(c, {it.x, it.y});
                const qd::Point b = qd::place(c, {it.x + it.dx, it.y + it.dy});
                stroke(s, a.x, a.y, b.x, b.y, 0);
            }
        }
        return 1;
    });
}

int32_t S_DrawSymbol(int32_t symbol, int32_t x, int32_t y) {
    (void)x, (void)y;
    return guard(0, [&] {
        const auto* sym = findSymbol(symbol);
        // Only negative symbol numbers are drawn; x and y are ignored because the items already
        // hold board positions.
        if (!current() || !sym || symbol >= 0) return 0;  // auxiliary symbols hold absolute items
        KernelColours colours(*current());
        const bool hairline = !DrawFlags::trueSize();
        const int32_t textSize = openDesign()->model.textSize;
        for (const auto& it : sym->items) {
            // The low five bits of an item's layer select one of 32 layers.
            if (!layerVisible(it.layer & 0x1F)) continue;
            colours.set(layerColour(it.layer & 0x1F));
            drawItem(*current(), it, textSize, hairline);
        }
        return 1;
    });
}

int32_t V_DrawAllVias(int32_t mode) {
    (void)mode;
    return guard(0, [&] {
        const OpenDesign* d = openDesign();
        if (!current() || !d) return 0;
        KernelColours colours(*current());
        // The join map is built once per call and shared by all vias.
        const auto joined = viaJoins(d->model);
        for (const auto& v : d->model.vias) {
            if (!anyLayerVisible(viaLayers(joined, v))) continue;
            // Each visible via is a filled disc of its diameter in colour 8 with its drill punched
            // out in the background colour, leaving a ring.
            colours.set(8);
            current()->circle(v.x, v.y, v.diameter / 2, true);
            colours.background();
            current()->circle(v.x, v.y, v.drill / 2, true);
        }
        return 1;
    });
}

int32_t T_DrawLayoutAllTexts(int32_t mode) {
    return guard(0, [&] {
        const OpenDesign* d = openDesign();
        // A mode of zero or less draws nothing and fails.
        if (!current() || !d || mode <= 0) return 0;
        const bool hairline = !DrawFlags::trueSize();
        for (const auto& it : d->model.layoutTexts) {
            // Mode 1 draws the board's texts layer by layer; 4 and 8 pick the analyzers' labels.
            const bool drawn = mode == 1 ? layerVisible(it.layer & 0x1F) : (it.mask & mode) != 0;
            // No colour is set here, so texts use the surface's current colour.
            if (drawn) drawItem(*current(), it, d->model.textSize, hairline);
        }
        return 1;
    });
}

}  // extern "C"
