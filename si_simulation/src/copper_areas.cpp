// Copper areas of the simulated nets as triangles of the circuit, with the pads, vias and bend
// points that touch them joined to the triangle under them.
#include "qor/si/copper_areas.h"

#include <algorithm>
#include <cmath>

#include "qor/kernel/kernel.h"
#include "qor/simlib/simlib.h"

namespace qor::si {

namespace {

// A node that carries this flag lies on a trace point: from then on vias and bend points are
// joined to the areas too.
constexpr int32_t kNodeOnTracePoint = 4;

// readAreaOutline accepts only items that pass this test; any other item in a chain makes the
// outline empty.
bool isOutlineLine(const KItemRecord& item) {
    return item.kind == K_ITEM_LINE && (item.flags & K_ITEM_OUTLINE) != 0;
}

// The bounding box lets triangleAt skip most triangles before the exact point test.
AreaTriangle makeTriangle(int32_t polygon, AreaVertex a, AreaVertex b, AreaVertex c) {
    AreaTriangle t{polygon, a, b, c};
    t.minX = std::min(a.x, std::min(b.x, c.x));
    t.maxX = std::max(a.x, std::max(b.x, c.x));
    t.minY = std::min(a.y, std::min(b.y, c.y));
    t.maxY = std::max(a.y, std::max(b.y, c.y));
    return t;
}

// Each triangle becomes its own polygon at height z in the sink, with rounded, shifted points. An
// unrounded, unshifted copy is kept so pads and vias can be looked up in area coordinates.
class Triangulation {
  public:
    Triangulation(double z, Displacement displacement, PolygonSink& sink)
        : z_(z), displacement_(displacement), sink_(sink) {}

    void add(AreaVertex a, AreaVertex b, AreaVertex c) {
        const int32_t polygon = sink_.addPolygon(z_);
        for (const AreaVertex& v : {a, b, c})
            sink_.addPoint(polygon, std::round(v.x) + displacement_.dx,
                           std::round(v.y) + displacement_.dy);
        triangles_.push_back(makeTriangle(polygon, a, b, c));
    }
    std::vector<AreaTriangle> take() { return std::move(triangles_); }

  private:
    double z_;
    Displacement displacement_;
    PolygonSink& sink_;
    std::vector<AreaTriangle> triangles_;
};

// No vertex other than the ear's own three (rounded to whole units) lies inside or on it.
bool isEar(const std::vector<AreaVertex>& v, size_t s, size_t middle, size_t t) {
    for (size_t k = 0; k < v.size(); ++k) {
        if (k == s || k == middle || k == t) continue;
        const AreaVertex p{std::round(v[k].x), std::round(v[k].y)};
        // The order middle, s, t matches the turn test in triangulateArea. Points on an edge count
        // as inside, so a vertex touching the candidate blocks the ear.
        if (pointInTriangle(p, v[middle], v[s], v[t])) return false;
    }
    return true;
}

// Bundles one area's triangles with its layer and with the sink and shift that links are written
// to.
struct AreaContext {
    const std::vector<AreaTriangle>& triangles;
    int32_t layer;
    Displacement displacement;
    PolygonSink& sink;
};

// The point is looked up unshifted and linked with the same shift as the triangle points. A point
// outside every triangle (polygon 0) is not linked.
void linkAt(const AreaContext& area, int32_t x, int32_t y) {
    const int32_t polygon =
        triangleAt(area.triangles, {static_cast<double>(x), static_cast<double>(y)});
    if (polygon != 0)
        area.sink.linkPoint(polygon, static_cast<double>(x) + area.displacement.dx,
                            static_cast<double>(y) + area.displacement.dy);
}

// Joins the net's pads that reach the area's layer; a node on a trace point turns on the joining
// of trace points instead of being joined itself.
void linkPads(int32_t net, const AreaContext& area, bool& tracePoints) {
    const int32_t map = N_NodeMap(net);
    int32_t cursor = OM_GetFirst(map);
    while (const int32_t number = OM_SearchMask(map, &cursor, 0, 0)) {
        KNodeRecord node{};
        // Nodes without a component or pin are skipped.
        if (N_ReadNode(number, &node) != 1 || node.component == 0 || node.pin == 0) continue;
        if (node.flags & kNodeOnTracePoint) {
            tracePoints = true;
            continue;
        }
        KComponentRecord component{};
        KEntryRecord entry{};
        KPadStackRecord stack{};
        if (L_ReadComponent(node.component, &component) != 1 ||
            L_ReadEntry(node.component, node.pin, &entry) != 1 ||
            S_ReadPadStack(OM_Object(S_SymbolPadStackMap(component.symbol), entry.padStack),
                           &stack) != 1)
            continue;
        const bool mirrored = (component.flags & K_COMPONENT_MIRRORED) != 0;
        // Through-hole pads reach every layer. Surface pads reach only the component side when the
        // part is not mirrored, and only the solder side when it is mirrored.
        const bool reaches = stack.throughHole != 0 ||
                             (area.layer == K_LAYER_COMPONENT_SIDE && !mirrored) ||
                             (area.layer == K_LAYER_SOLDER_SIDE && mirrored);
        if (reaches) linkAt(area, entry.x, entry.y);
    }
}

// Joins the net's vias and its bend points on the area's layer.
void linkTracePoints(int32_t net, const AreaContext& area) {
    // Every via of the net is joined whatever its layer, but a bend point only on the area's
    // layer. An unreadable point is skipped, and later points are still read.
    int32_t cursor = OM_GetFirst(DB_TraceMap());
    while (const int32_t trace = T_SearchNet(&cursor, net)) {
        KTraceRecord record{};
        if (T_ReadTrace(trace, &record) != 1) continue;
        for (int32_t i = 1; i <= record.recordCount; ++i) {
            KTracePoint point{};
            if (T_ReadRecord(trace, i, &point) != 1) continue;
            const int32_t kind = point.flags & (K_POINT_BEND | K_POINT_VIA);
            if ((kind == K_POINT_BEND && point.layer == area.layer) || kind == K_POINT_VIA)
                linkAt(area, point.x, point.y);
        }
    }
}

}  // namespace

// Gives the sign of twice the signed area of a, b, c. Example: (0,0), (1,0), (0,1) gives d = 1, so
// the result is 1.
int orientation(AreaVertex a, AreaVertex b, AreaVertex c) {
    const double d = a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y);
    return d > 0 ? 1 : d < 0 ? -1 : 0;
}

bool pointInTriangle(AreaVertex p, AreaVertex a, AreaVertex b, AreaVertex c) {
    const int l = orientation(a, b, c);
    // A zero turn takes the triangle's own sign, so edge points count as inside whichever way the
    // triangle winds.
    auto side = [l](int s) { return s == 0 ? l : s; };
    const int s1 = side(orientation(p, a, b));
    const int s2 = side(orientation(p, b, c));
    const int s3 = side(orientation(p, c, a));
    return s1 == s2 && s2 == s3;
}

int32_t CircuitPolygonSink::addPolygon(double z) {
    return SIM_Add_Polygon(circuit_, z);
}
void CircuitPolygonSink::addPoint(int32_t polygon, double x, double y) {
    SIM_Add_Point_To_Polygon(circuit_, polygon, x, y);
}
void CircuitPolygonSink::linkPoint(int32_t polygon, double x, double y) {
    SIM_Add_Point_Link_Polygon(circuit_, polygon, x, y);
}

// Uses ear clipping. The outline is rotated to its leftmost vertex and its winding is checked;
// then scans repeatedly clip convex ears or drop collinear vertices until three vertices remain.
// Returns the triangles added to the sink; fewer than three vertices give none.
std::vector<AreaTriangle> triangulateArea(const std::vector<AreaVertex>& outline, double z,
                                          Displacement displacement, PolygonSink& sink) {
    Triangulation out(z, displacement, sink);
    const size_t m = outline.size();
    if (m < 3) return {};
    // Start at the leftmost vertex (the earliest of equals).
    const size_t leftmost = static_cast<size_t>(
        std::min_element(outline.begin(), outline.end(),
                         [](const AreaVertex& a, const AreaVertex& b) { return a.x < b.x; }) -
        outline.begin());
    std::vector<AreaVertex> v(outline.begin() + static_cast<std::ptrdiff_t>(leftmost),
                              outline.end());
    v.insert(v.end(), outline.begin(), outline.begin() + static_cast<std::ptrdiff_t>(leftmost));
    // The clipping walks clockwise: an outline read counter-clockwise is taken in reverse.
    for (size_t j = 1; j < m; ++j) {
        // The leftmost vertex is convex, so its turn with the previous vertex and the first
        // non-collinear later vertex shows the winding. A negative turn replaces v with the
        // reversed outline.
        const int o = orientation(v[0], v[m - 1], v[j]);
        if (o == 0) continue;
        if (o < 0) v.assign(outline.rbegin(), outline.rend());
        break;
    }
    while (v.size() > 3) {
        bool clipped = false;
        // After a clip s stays put, so the next vertex is tried as middle. t wraps to 0 at the end
        // of the ring, and the scan stops once three vertices are left.
        for (size_t s = 0; s + 1 < v.size() && v.size() > 3;) {
            const size_t middle = s + 1;
            const size_t t = middle + 1 < v.size() ? middle + 1 : 0;
            const int o = orientation(v[middle], v[s], v[t]);
            // A collinear middle vertex is dropped without adding a triangle.
            if (o == 0) {
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(middle));
                clipped = true;
            } else if (o > 0 && isEar(v, s, middle, t)) {
                out.add(v[middle], v[s], v[t]);
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(middle));
                clipped = true;
            } else {
                ++s;
            }
        }
        // A self-crossing or degenerate outline can leave vertices no scan clips: give up the rest.
        if (!clipped) return out.take();
    }
    // The last three vertices become the final triangle.
    if (v.size() == 3) out.add(v[0], v[1], v[2]);
    return out.take();
}

// This is a linear search. On a shared edge the first triangle in the list wins; 0 means no
// triangle holds the point.
int32_t triangleAt(const std::vector<AreaTriangle>& triangles, AreaVertex p) {
    for (const AreaTriangle& t : triangles) {
        if (p.x < t.minX || p.x > t.maxX || p.y < t.minY || p.y > t.maxY) continue;
        if (pointInTriangle(p, t.a, t.b, t.c)) return t.polygon;
    }
    return 0;
}

// Walks back from position to the chain start (K_ITEM_CHAIN_FIRST or item 1), then forward to the
// first chain end at or after position, or to the array end. Each line adds its start point, and
// the last line's end point closes the ring, so there is one more vertex than lines.
std::vector<AreaVertex> readAreaOutline(int32_t symbol, int32_t position) {
    KItemRecord item{};
    int32_t first = position;
    for (int32_t r = position;; --r) {
        if (S_SymbolItem(symbol, r, &item) != 1 || !isOutlineLine(item)) return {};
        first = r;
        if ((item.flags & K_ITEM_CHAIN_FIRST) || r == 1) break;
    }
    const int32_t count = OA_GetCount(S_SymbolItemArray(symbol));
    std::vector<AreaVertex> vertices;
    for (int32_t r = first;; ++r) {
        if (S_SymbolItem(symbol, r, &item) != 1 || !isOutlineLine(item)) return {};
        vertices.push_back({static_cast<double>(item.x), static_cast<double>(item.y)});
        if (r >= position && ((item.flags & K_ITEM_CHAIN_LAST) || r >= count)) break;
    }
    vertices.push_back(
        {static_cast<double>(item.x) + item.dx, static_cast<double>(item.y) + item.dy});
    return vertices;
}

bool addCopperAreas(const std::vector<int32_t>& nets,
                    const std::function<double(int32_t)>& layerHeight, Displacement displacement,
                    PolygonSink& sink) {
    // Node view 1 is set before any node of the nets is read.
    N_SetNodeView(1);
    bool areasInCircuit = false;
    bool tracePoints = false;  // once set, it stays set for every later area of the run
    // The copper-area symbol number is offset by the current hierarchy level.
    const int32_t symbol = K_SYMBOL_COPPER_AREAS - DB_CurHier();
    const int32_t items = S_SymbolItemArray(symbol);
    for (const int32_t net : nets) {
        if (net == 0) continue;
        // Visits each item linked to this net, resuming the search after the last hit.
        for (int32_t r = IA_SearchMaskLink(items, 1, K_MASK_AREA_NET, net); r != 0;
             r = IA_SearchMaskLink(items, r + 1, K_MASK_AREA_NET, net)) {
            KItemRecord item{};
            if (S_SymbolItem(symbol, r, &item) != 1) continue;
            std::vector<AreaVertex> outline = readAreaOutline(symbol, r);
            if (outline.empty()) continue;
            areasInCircuit = true;
            outline.pop_back();  // the closing point
            const int32_t layer = item.layer & K_ITEM_LAYER_BITS;
            const std::vector<AreaTriangle> triangles =
                triangulateArea(outline, layerHeight(layer), displacement, sink);
            const AreaContext area{triangles, layer, displacement, sink};
            linkPads(net, area, tracePoints);
            // Trace points are joined from the area where a node on a trace point first appears,
            // including that same area.
            if (tracePoints) linkTracePoints(net, area);
        }
    }
    // True once any outline was read, even if triangulation produced nothing.
    return areasInCircuit;
}

}  // namespace qor::si
