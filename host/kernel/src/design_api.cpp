// DB_, OM_, O_, L_, D_, S_, N_ and T_ calls: reading the open design.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "guard.h"
#include "items.h"
#include "qor/kernel/kernel.h"
#include "tables.h"
#include "text_metrics.h"

using namespace qor::kernel;
using qor::design::Point;

namespace {

// Compares case-insensitively one character at a time, passing each through unsigned char so bytes
// above 127 don't reach std::tolower as negative values. Both strings must end together: "gnd"
// matches "GND", but "gnd" against "gnds" fails because b[3] is not the terminator.
bool equalNoCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && b[i] == 0;
}

// Exact match first, then the first match without regard to case.
template <typename T>
int32_t findByName(const std::vector<T>& items, const char* name) {
    // The exact pass runs first, so searching "Gnd" returns an item named "Gnd" even when an item
    // named "GND" comes earlier.
    for (const T& x : items)
        if (x.name == name) return x.number;
    for (const T& x : items)
        if (equalNoCase(x.name, name)) return x.number;
    // 0 means no match, so an item whose number is 0 can't be told apart from a miss here; the
    // layer case of OM_FindName checks the name again for that reason.
    return 0;
}

int32_t layerNumberFromObject(int32_t number) {
    // Layer objects are numbered 1..32 and layers 0..31, so object 1 is layer 0 and object 32 is
    // layer 31.
    return number - 1;
}  // layer objects are 1..32

const std::vector<int32_t>& netNodeList(const OpenDesign& d, int32_t net) {
    // A net with no nodes gets this shared empty list, so callers always get a reference they can
    // size and index.
    static const std::vector<int32_t> none;
    const auto it = d.index.netNodes.find(net);
    return it == d.index.netNodes.end() ? none : it->second;
}

// A map's objects by position, for walks: each step looks at one position, so a walk costs O(1)
// per object.
class MapView {
  public:
    // False for an unknown map or with no design open.
    bool open(int32_t map) {
        // d_ and map_ are set before the design check, so a failed open still leaves the view
        // pointing at the current state.
        d_ = openDesign();
        map_ = map;
        if (!d_) return false;
        switch (map) {
            case kComponentMap:
                size_ = d_->model.components.size();
                return true;
            case kNetMap:
                size_ = d_->model.nets.size();
                return true;
            case kTraceMap:
                size_ = d_->index.copperTraces.size();
                return true;
            case kFileMap:
                size_ = d_->recordCache.size();
                return true;
            case kHierarchyMap:
                size_ = d_->model.hierarchies.size();
                return true;
            case kLayerMap:
                size_ = d_->model.layers.size();
                return true;
            default:
                // Any other map is a node map, numbered kNodeMapBase + net; it opens only when
                // that offset names an existing net.
                if (map <= kNodeMapBase || !findNet(map - kNodeMapBase)) return false;
                size_ = netNodeList(*d_, map - kNodeMapBase).size();
                return true;
        }
    }
    // The count taken when open ran; each API call opens a fresh view, so it follows the design as
    // it is at that call.
    size_t size() const { return size_; }

    int32_t numberAt(size_t i) const {
        switch (map_) {
            case kComponentMap:
                return d_->model.components[i].number;
            case kNetMap:
                return d_->model.nets[i].number;
            case kTraceMap:
                return d_->index.copperTraces[i];
            case kFileMap:
                return d_->recordCache[i].id;
            case kHierarchyMap:
                return d_->model.hierarchies[i].number;
            case kLayerMap:
                // Converts layer 0..31 to object 1..32, the inverse of layerNumberFromObject.
                return d_->model.layers[i].number + 1;  // layer objects are 1..32
            default:
                // For a node map the number is the node number taken from the net's node list in
                // the index.
                return netNodeList(*d_, map_ - kNodeMapBase)[i];
        }
    }

    // The mask word of the object at i (records, hierarchies and layers carry none).
    int32_t maskAt(size_t i) const {
        switch (map_) {
            case kComponentMap:
                return d_->model.components[i].mask;
            case kNetMap:
                return d_->model.nets[i].mask;
            case kTraceMap:
                // Trace positions walk index.copperTraces, so the mask comes from the model trace
                // that the trace index maps that number to.
                return d_->model.traces[d_->index.trace.at(d_->index.copperTraces[i])].mask;
            case kFileMap:
            case kHierarchyMap:
            case kLayerMap:
                return 0;
            default:
                // Node masks are reached through numberAt, which gives the node number, then the
                // node index to the model entry.
                return d_->model.nodes[d_->index.node.at(numberAt(i))].mask;
        }
    }

  private:
    const OpenDesign* d_ = nullptr;
    int32_t map_ = 0;
    size_t size_ = 0;
};

// The first point turns r into a single-point rectangle; later points stretch its edges, so r's
// starting contents are never read.
void widen(qor::design::Rect& r, bool& any, Point p) {
    if (!any) {
        r = {p.x, p.y, p.x, p.y};
        any = true;
        return;
    }
    // The design rectangle is Y-up: bottom takes the minimum Y and top the maximum.
    r.left = std::min(r.left, p.x), r.bottom = std::min(r.bottom, p.y);
    r.right = std::max(r.right, p.x), r.top = std::max(r.top, p.y);
}

// KRect keeps the same left, bottom, right, top order as the design rectangle.
void toKRect(const qor::design::Rect& r, KRect* out) {
    *out = {r.left, r.bottom, r.right, r.top};
}

// A map's handle is its map identifier itself, handed out only while a design is open.
int32_t mapHandle(int32_t handle) {
    return openDesign() ? handle : 0;
}

}  // namespace

extern "C" {

int32_t DB_DataBase(void) {
    // The whole design is the single design object with number 1.
    return openDesign() ? makeObject(kDesignObject, 1) : 0;
}
int32_t DB_CurHier(void) {
    const OpenDesign* d = openDesign();
    return d ? d->model.currentHierarchy : 0;
}
int32_t DB_HierarchyMap(void) {
    return mapHandle(kHierarchyMap);
}
int32_t DB_LayCompMap(void) {
    return mapHandle(kComponentMap);
}
int32_t DB_NetMap(void) {
    return mapHandle(kNetMap);
}
int32_t DB_TraceMap(void) {
    return mapHandle(kTraceMap);
}
int32_t DB_FileMap(void) {
    return mapHandle(kFileMap);
}
int32_t DB_LayerMap(void) {
    return mapHandle(kLayerMap);
}

int32_t OM_GetFirst(int32_t map) {
    (void)map;
    // Walks start at position 0 whatever the map; OM_SearchMask advances the position from there.
    return 0;  // a cursor is the position of the next object to look at
}

// Returns the number of the first object at or after position *cursor whose mask bits under mask
// equal value, e.g. mask 4 with value 4 finds objects with bit 2 set, value 0 finds those with it
// clear. A hit moves the cursor one past the match so the next call resumes there.
int32_t OM_SearchMask(int32_t map, int32_t* cursor, int32_t mask, int32_t value) {
    return guard(0, [&] {
        MapView v;
        if (!cursor || *cursor < 0 || !v.open(map)) return 0;
        for (auto i = static_cast<size_t>(*cursor); i < v.size(); ++i) {
            if ((v.maskAt(i) & mask) != value) continue;
            *cursor = static_cast<int32_t>(i + 1);
            return v.numberAt(i);
        }
        *cursor = static_cast<int32_t>(std::min<size_t>(v.size(), INT32_MAX));
        return 0;
    });
}

int32_t OM_GetCount(int32_t map) {
    return guard(0, [&] {
        MapView v;
        return v.open(map) ? static_cast<int32_t>(v.size()) : 0;
    });
}

int32_t OM_FindName(int32_t map, const char* name) {
    return guard(0, [&]() -> int32_t {
        const OpenDesign* d = openDesign();
        if (!d || !name) return 0;
        switch (map) {
            case kComponentMap:
                return findByName(d->model.components, name);
            case kNetMap:
                return findByName(d->model.nets, name);
            case kHierarchyMap:
                return findByName(d->model.hierarchies, name);
            case kLayerMap: {
                // Layer numbers start at 0, so a result of 0 is either layer 0 or no match; the
                // loop below settles it by checking layer 0's name, returning object 1 only when
                // it really matches.
                const int32_t layer = findByName(d->model.layers, name);
                for (const auto& l : d->model.layers)
                    if (l.number == layer && (l.name == name || equalNoCase(l.name, name)))
                        return layer + 1;
                return 0;
            }
            case kFileMap:
                // Record names are matched exactly, without the case-insensitive fallback used for
                // the other maps.
                for (const auto& r : d->recordCache)
                    if (r.name == name) return r.id;
                return 0;
            default:
                return 0;
        }
    });
}

int32_t OM_Object(int32_t map, int32_t number) {
    return guard(0, [&]() -> int32_t {
        const OpenDesign* d = openDesign();
        if (!d) return 0;
        switch (map) {
            case kComponentMap:
                return findComponent(number) ? makeObject(kComponentObject, number) : 0;
            case kNetMap:
                return findNet(number) ? makeObject(kNetObject, number) : 0;
            case kTraceMap:
                return findTrace(number) ? makeObject(kTraceObject, number) : 0;
            case kHierarchyMap:
                for (const auto& h : d->model.hierarchies)
                    if (h.number == number) return makeObject(kHierarchyObject, number);
                return 0;
            case kLayerMap:
                // Layer objects are accepted by range only: with 32 layers, numbers 1..32 are
                // valid.
                return number >= 1 && number <= static_cast<int32_t>(d->model.layers.size())
                           ? makeObject(kLayerObject, number)
                           : 0;
            case kFileMap:
                for (const auto& r : d->recordCache)
                    if (r.id == number) return makeObject(kRecordObject, number);
                return 0;
            default:
                // Pad-stack maps are tested before node maps, so handles above kPadStackMapBase
                // never reach the node check.
                if (map > kPadStackMapBase) return padStackObject(map, number);
                // A node belongs to this node map only when its net equals the map minus
                // kNodeMapBase.
                if (map > kNodeMapBase && findNode(number) &&
                    findNode(number)->net == map - kNodeMapBase)
                    return makeObject(kNodeObject, number);
                return 0;
        }
    });
}

int32_t OM_MaskAll(int32_t map, int32_t value, int32_t mask) {
    return guard(0, [&] {
        OpenDesign* d = openDesign();
        if (!d) return 0;
        // Keeps the bits outside mask and takes the masked bits from value: m 0b1010, mask 0b0110,
        // value 0b0100 gives 0b1100.
        const auto apply = [&](int32_t& m) { m = (m & ~mask) | (value & mask); };
        switch (map) {
            case kComponentMap:
                for (auto& c : d->model.components) apply(c.mask);
                return 1;
            case kNetMap:
                for (auto& n : d->model.nets) apply(n.mask);
                return 1;
            case kTraceMap:
                for (auto& t : d->model.traces)
                    if (t.number != qor::design::kOutlineTrace) apply(t.mask);
                return 1;
            default:
                // Node maps update only the nodes of their own net; hierarchy, layer and record
                // maps fall through and return 0.
                if (map > kNodeMapBase) {
                    for (auto& n : d->model.nodes)
                        if (n.net == map - kNodeMapBase) apply(n.mask);
                    return 1;
                }
                return 0;
        }
    });
}

// Returns a pointer into the design's own string, so it lasts only as long as that string in the
// model.
const char* O_GetName(int32_t object) {
    return guard<const char*>(nullptr, [&]() -> const char* {
        const OpenDesign* d = openDesign();
        if (!d) return nullptr;
        const int32_t n = objectNumber(object);
        switch (objectKind(object)) {
            case kDesignObject:
                return d->model.name.c_str();
            case kHierarchyObject:
                for (const auto& h : d->model.hierarchies)
                    if (h.number == n) return h.name.c_str();
                return nullptr;
            case kLayerObject: {
                // The object number is 1..32, the stored layer number one less.
                const int32_t layer = layerNumberFromObject(n);
                for (const auto& l : d->model.layers)
                    if (l.number == layer) return l.name.c_str();
                return nullptr;
            }
            case kComponentObject: {
                const auto* c = findComponent(n);
                return c ? c->name.c_str() : nullptr;
            }
            case kDeviceObject: {
                const auto* v = findDevice(n);
                return v ? v->name.c_str() : nullptr;
            }
            case kSymbolObject: {
                const auto* s = findSymbol(n);
                return s ? s->name.c_str() : nullptr;
            }
            case kNetObject: {
                const auto* net = findNet(n);
                return net ? net->name.c_str() : nullptr;
            }
            case kRecordObject:
                for (const auto& r : d->recordCache)
                    if (r.id == n) return r.name.c_str();
                return nullptr;
            default:
                return nullptr;
        }
    });
}

int32_t L_ReadComponent(int32_t index, KComponentRecord* out) {
    return guard(0, [&] {
        const auto* c = findComponent(index);
        if (!c || !out) return 0;
        *out = KComponentRecord{};
        out->flags = c->flags, out->angle = c->angle, out->x = c->x, out->y = c->y;
        out->number = c->number, out->symbol = c->symbol, out->device = c->device;
        // The name points into the component's string inside the design.
        out->mask = c->mask, out->hierarchy = c->hierarchy, out->name = c->name.c_str();
        return 1;
    });
}

int32_t L_Component(int32_t index) {
    // Unlike the readers around it this call runs outside guard.
    return findComponent(index) ? makeObject(kComponentObject, index) : 0;
}

int32_t L_FrameCompEntries(int32_t index, KRect* frame) {
    return guard(0, [&] {
        const auto* c = findComponent(index);
        const auto* s = c ? findSymbol(c->symbol) : nullptr;
        // A symbol without pads has no entry frame, so 0 is returned rather than an empty
        // rectangle.
        if (!s || !frame || s->pads.empty()) return 0;
        qor::design::Rect r;
        bool any = false;
        // Each pad's symbol position goes through qor::design::place with the component before it
        // widens the frame.
        for (const auto& p : s->pads) widen(r, any, qor::design::place(*c, {p.x, p.y}));
        toKRect(r, frame);
        return 1;
    });
}

int32_t L_FrameCompItems(int32_t index, KRect* frame) {
    return guard(0, [&] {
        const auto* c = findComponent(index);
        const auto* s = c ? findSymbol(c->symbol) : nullptr;
        if (!s || !frame) return 0;
        qor::design::Rect r;
        bool any = false;
        for (const auto& it : s->items) {
            // Only line and box items count toward the frame; both their start and their end
            // (start plus dx, dy) are placed.
            if (it.kind != qor::design::kItemLine && it.kind != qor::design::kItemBox) continue;
            widen(r, any, qor::design::place(*c, {it.x, it.y}));
            widen(r, any, qor::design::place(*c, {it.x + it.dx, it.y + it.dy}));
        }
        // No line or box items means no frame and a 0 result.
        if (!any) return 0;
        toKRect(r, frame);
        return 1;
    });
}

// Pads win outright: the first pad of any component whose square hit box contains the point
// returns that component and sets *pad to its pin. Otherwise the smallest component frame that
// contains the point, grown by the aperture, wins.
int32_t L_CoverComponent(int32_t x, int32_t y, int32_t aperture, int32_t* pad) {
    return guard(0, [&] {
        if (pad) *pad = 0;
        const auto* d = openDesign();
        if (!d) return 0;
        // A negative aperture counts as 0; int64 keeps the sums and differences below from
        // overflowing.
        const int64_t reach = std::max<int32_t>(aperture, 0);
        int32_t best = 0;
        double bestArea = 0;
        for (const auto& c : d->model.components) {
            const auto* s = findSymbol(c.symbol);
            if (!s) continue;
            qor::design::Rect r;
            bool any = false;
            for (const auto& p : s->pads) {
                const qor::design::Point at = qor::design::place(c, {p.x, p.y});
                int64_t half = reach;
                // The pad's half-size is added for each pad stack of that number, so aperture 10
                // and stack size 40 give a box reaching 30 units on each side of the pad centre.
                for (const auto& stack : s->padStacks)
                    if (stack.number == p.padStack) half += stack.sizeUnits / 2;
                if (std::llabs(int64_t{x} - at.x) <= half &&
                    std::llabs(int64_t{y} - at.y) <= half) {
                    if (pad) *pad = p.pin;
                    return c.number;
                }
                // Pads that miss still shape the component frame used for the fallback test.
                widen(r, any, at);
            }
            for (const auto& it : s->items) {
                if (it.kind != qor::design::kItemLine && it.kind != qor::design::kItemBox) continue;
                widen(r, any, qor::design::place(c, {it.x, it.y}));
                widen(r, any, qor::design::place(c, {it.x + it.dx, it.y + it.dy}));
            }
            if (!any || x < r.left - reach || x > r.right + reach || y < r.bottom - reach ||
                y > r.top + reach)
                continue;
            // Area counts inclusive units: a frame from 0 to 9 across and 0 to 4 up is 10 by 5,
            // area 50; doubles keep large frames from overflowing.
            const double area = (double(r.right) - r.left + 1) * (double(r.top) - r.bottom + 1);
            // Only a strictly smaller area replaces the best, so ties keep the component that
            // comes first.
            if (!best || area < bestArea) {
                best = c.number;
                bestArea = area;
            }
        }
        return best;
    });
}

int32_t D_ReadDevice(int32_t device, KDeviceRecord* out) {
    return guard(0, [&] {
        const auto* v = findDevice(device);
        if (!v || !out) return 0;
        *out = KDeviceRecord{};
        out->number = v->number;
        out->name = v->name.c_str();
        out->package = v->package.c_str();
        return 1;
    });
}

// Takes a component number, not a device number, and returns the object of that component's
// device.
int32_t D_Device(int32_t index) {
    const auto* c = findComponent(index);
    return c && findDevice(c->device) ? makeObject(kDeviceObject, c->device) : 0;
}

int32_t S_ReadSymbol(int32_t symbol, KSymbolRecord* out) {
    return guard(0, [&] {
        const auto* s = findSymbol(symbol);
        if (!s || !out) return 0;
        *out = KSymbolRecord{};
        out->number = s->number;
        out->padCount = static_cast<int32_t>(s->pads.size());
        out->itemCount = static_cast<int32_t>(s->items.size());
        out->padStackCount = static_cast<int32_t>(s->padStacks.size());
        out->mask = s->mask;
        out->name = s->name.c_str();
        return 1;
    });
}

int32_t N_Net(int32_t net) {
    return findNet(net) ? makeObject(kNetObject, net) : 0;
}

int32_t N_NodeMap(int32_t net) {
    // Node maps are kNodeMapBase + net, and MapView opens only maps above kNodeMapBase, hence net
    // must be positive.
    return findNet(net) && net > 0 ? kNodeMapBase + net : 0;
}

int32_t N_ReadNode(int32_t node, KNodeRecord* out) {
    return guard(0, [&] {
        const auto* n = findNode(node);
        if (!n || !out) return 0;
        // Built in a local record and copied out at once, so *out changes only on success.
        KNodeRecord r{};
        r.flags = n->flags, r.net = n->net, r.mask = n->mask, r.component = n->component;
        r.pin = n->pin, r.x = n->x, r.y = n->y;
        *out = r;
        return 1;
    });
}

int32_t T_ReadTrace(int32_t trace, KTraceRecord* out) {
    return guard(0, [&] {
        const auto* t = findTrace(trace);
        if (!t || !out) return 0;
        *out = KTraceRecord{};
        out->flags = t->flags, out->net = t->net, out->mask = t->mask, out->number = t->number;
        // The count is capped to int32; records are then read one by one with T_ReadRecord.
        out->recordCount = static_cast<int32_t>(std::min<size_t>(t->points.size(), INT32_MAX));
        return 1;
    });
}

int32_t T_ReadRecord(int32_t trace, int32_t index, KTracePoint* out) {
    return guard(0, [&] {
        const auto* t = findTrace(trace);
        // Positions run from 1 to the record count.
        if (!t || !out || index < 1 || static_cast<size_t>(index) > t->points.size()) return 0;
        const auto i = static_cast<size_t>(index - 1);
        const auto& p = t->points[i];
        KTracePoint r{};
        r.flags = p.flags;
        // An arc-centre record reports the arc's centre offset and radius but no node, layer or
        // width.
        if (p.flags & qor::design::kPointArcCentre) {
            r.centreDx = p.centreDx, r.centreDy = p.centreDy, r.radius = p.radius;
            // The point of an arc-centre record lies on the arc, halfway between its ends.
            if (i > 0 && i + 1 < t->points.size()) {
                const Point start{t->points[i - 1].x, t->points[i - 1].y};
                const Point end{t->points[i + 1].x, t->points[i + 1].y};
                const Point mid = qor::design::arcMidpoint(start, end, p);
                r.x = mid.x, r.y = mid.y;
            } else if (i > 0) {
                // An arc-centre record that ends the trace reports the point before it; one that
                // starts the trace leaves x and y at 0.
                r.x = t->points[i - 1].x, r.y = t->points[i - 1].y;
            }
        } else {
            // Ordinary points copy their own coordinates with node, layer and width.
            r.node = p.node, r.layer = p.layer, r.width = p.width, r.x = p.x, r.y = p.y;
        }
        *out = r;
        return 1;
    });
}

// *cursor indexes the net's trace list in the index; each hit returns the trace number and moves
// the cursor on by one. Start with 0 and stop at the first 0 result.
int32_t T_SearchNet(int32_t* cursor, int32_t net) {
    return guard(0, [&] {
        const OpenDesign* d = openDesign();
        if (!d || !cursor || *cursor < 0) return 0;
        const auto it = d->index.netTraces.find(net);
        if (it == d->index.netTraces.end() || static_cast<size_t>(*cursor) >= it->second.size())
            return 0;
        return it->second[static_cast<size_t>((*cursor)++)];
    });
}

// Measures the point's distance to every segment of each non-outline trace, minus half the
// segment's width, and returns the trace with the smallest gap that is within the aperture.
int32_t T_CoverTrace(int32_t x, int32_t y, int32_t aperture) {
    return guard(0, [&] {
        const OpenDesign* d = openDesign();
        if (!d) return 0;
        const double reach = std::max<int32_t>(aperture, 0);
        int32_t best = 0;
        double bestGap = 0;
        for (const auto& t : d->model.traces) {
            if (t.number == qor::design::kOutlineTrace) continue;
            // The centre line as a polyline: an arc runs from its start through its middle.
            std::vector<std::pair<Point, int32_t>> line;  // point, width of what follows
            for (size_t i = 0; i < t.points.size(); ++i) {
                const auto& p = t.points[i];
                // Arc-centre records are replaced by the arc's midpoint, taking the width of the
                // point before it; one at either end of the trace has no neighbour and is skipped.
                if (!(p.flags & qor::design::kPointArcCentre)) {
                    line.push_back({{p.x, p.y}, p.width});
                } else if (i > 0 && i + 1 < t.points.size()) {
                    const Point start{t.points[i - 1].x, t.points[i - 1].y};
                    const Point end{t.points[i + 1].x, t.points[i + 1].y};
                    line.push_back(
                        {qor::design::arcMidpoint(start, end, p), t.points[i - 1].width});
                }
            }
            for (size_t i = 0; i < line.size(); ++i) {
                const double ax = line[i].first.x, ay = line[i].first.y;
                // The last point pairs with itself, a zero-length segment, so its distance is
                // plain point distance.
                const double bx = i + 1 < line.size() ? line[i + 1].first.x : ax;
                const double by = i + 1 < line.size() ? line[i + 1].first.y : ay;
                const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
                // u is the projection of the point onto the segment as a fraction of its length,
                // clamped so the nearest point stays between the ends.
                double u = length2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / length2 : 0;
                u = std::clamp(u, 0.0, 1.0);
                // Segment (0,0) to (10,0) of width 4 and query (5,3): u is 0.5, distance 3, gap 3
                // - 2 = 1, a hit when the aperture is at least 1. Points inside the stroke give
                // negative gaps.
                const double gap = std::hypot(x - (ax + u * dx), y - (ay + u * dy)) -
                                   std::max<int32_t>(line[i].second, 0) / 2.0;
                // Only a strictly smaller gap replaces the best, so ties keep the first trace
                // found.
                if (gap <= reach && (!best || gap < bestGap)) {
                    best = t.number;
                    bestGap = gap;
                }
            }
        }
        return best;
    });
}

int32_t T_FrameTraceLines(int32_t trace, int32_t layerMask, KRect* frame) {
    return guard(0, [&] {
        const auto* t = findTrace(trace);
        if (!t || !frame) return 0;
        qor::design::Rect r;
        bool any = false;
        // The outline trace is framed whatever the layer mask.
        const bool outline = trace == qor::design::kOutlineTrace;
        for (const auto& p : t->points) {
            if (p.flags & qor::design::kPointArcCentre) continue;
            // Bit n of layerMask selects layer n; mask 0x5 frames only points on layers 0 and 2,
            // and layers outside 0..31 are never framed.
            if (!outline && (p.layer < 0 || p.layer > 31 ||
                             !((static_cast<uint32_t>(layerMask) >> p.layer) & 1u)))
                continue;
            widen(r, any, {p.x, p.y});
        }
        if (!any) return 0;
        toKRect(r, frame);
        return 1;
    });
}

}  // extern "C"

// ---- Symbol entries and item arrays
// --------------------------------------------------------------

namespace qd = qor::design;

// The items behind an array handle: a symbol's items or the design's layout texts.
std::vector<qd::Item>* qor::kernel::itemsOfArray(int32_t array) {
    // A symbol item array carries the symbol number, a layout text array must carry 1; anything
    // else yields nullptr.
    OpenDesign* d = openDesign();
    if (!d) return nullptr;
    switch (objectKind(array)) {
        case kSymbolItemArray: {
            const auto it = d->index.symbol.find(objectNumber(array));
            // The returned vector belongs to the design, so changes through it edit the model
            // directly.
            return it == d->index.symbol.end() ? nullptr : &d->model.symbols[it->second].items;
        }
        case kLayoutTextArray:
            return objectNumber(array) == 1 ? &d->model.layoutTexts : nullptr;
        default:
            return nullptr;
    }
}

namespace {

// Positions are 1-based; out-of-range ones give nullptr.
const qd::Item* itemAt(int32_t array, int32_t position) {
    const auto* items = itemsOfArray(array);
    if (!items || position < 1 || static_cast<size_t>(position) > items->size()) return nullptr;
    return &(*items)[static_cast<size_t>(position - 1)];
}

qd::Symbol* mutableSymbol(int32_t number) {
    OpenDesign* d = openDesign();
    if (!d) return nullptr;
    const auto it = d->index.symbol.find(number);
    // Goes through the index to a writable symbol, where findSymbol is used elsewhere for reading.
    return it == d->index.symbol.end() ? nullptr : &d->model.symbols[it->second];
}

// Symbol numbers travel in 24 bits inside item-array handles.
constexpr int32_t kLowestSymbol = -0x800000;

}  // namespace

extern "C" {

int32_t DB_LayoutTextArray(void) {
    return openDesign() ? makeObject(kLayoutTextArray, 1) : 0;
}

int32_t DB_ActiveLayer(void) {
    return guard(0, [&] {
        const OpenDesign* d = openDesign();
        return d ? activeLayer(d->model) : 0;
    });
}

// Frames the pads in symbol coordinates, without placing them through any component.
int32_t S_FrameSymbolEntries(int32_t symbol, KRect* frame) {
    return guard(0, [&] {
        const auto* s = findSymbol(symbol);
        if (!s || !frame || s->pads.empty()) return 0;
        qor::design::Rect r;
        bool any = false;
        for (const auto& p : s->pads) widen(r, any, {p.x, p.y});
        toKRect(r, frame);
        return 1;
    });
}

// Pads are read by 1-based position; the entry holds pin, position and pad stack.
int32_t S_ReadSymbolEntry(int32_t symbol, int32_t position, KEntryRecord* entry) {
    return guard(0, [&] {
        const auto* s = findSymbol(symbol);
        if (!s || !entry || position < 1 || static_cast<size_t>(position) > s->pads.size())
            return 0;
        const auto& p = s->pads[static_cast<size_t>(position - 1)];
        *entry = KEntryRecord{p.pin, p.x, p.y, p.padStack};
        return 1;
    });
}

int32_t S_CreateSymbol(int32_t symbol, const char* name) {
    return guard(0, [&] {
        OpenDesign* d = openDesign();
        // New symbols take only negative numbers down to kLowestSymbol, with a non-empty name, and
        // a number not yet in use.
        if (!d || symbol >= 0 || symbol < kLowestSymbol || !name || !*name || findSymbol(symbol))
            return 0;
        // Names must be unique with exact case; a clash returns 0 and nothing is added.
        for (const auto& s : d->model.symbols)
            if (s.name == name) return 0;
        qd::Symbol s;
        s.number = symbol;
        s.name = name;
        d->model.symbols.push_back(std::move(s));
        // The new symbol is the last vector entry, so its index entry is size minus one.
        d->index.symbol[symbol] = d->model.symbols.size() - 1;
        return symbol;
    });
}

int32_t S_FindSymbol(const char* name) {
    return guard(0, [&] {
        const OpenDesign* d = openDesign();
        if (!d || !name) return 0;
        // Unlike OM_FindName this lookup matches names with exact case only.
        for (const auto& s : d->model.symbols)
            if (s.name == name) return s.number;
        return 0;
    });
}

int32_t S_MaskSymbol(int32_t symbol, int32_t value, int32_t mask) {
    return guard(0, [&] {
        qd::Symbol* s = mutableSymbol(symbol);
        if (!s) return 0;
        // Same rule as OM_MaskAll: bits under mask come from value, the rest stay.
        s->mask = (s->mask & ~mask) | (value & mask);
        return 1;
    });
}

int32_t S_SymbolItemArray(int32_t symbol) {
    return guard(0, [&] {
        // Symbols below kLowestSymbol don't fit the 24 bits of the handle and get no array.
        return findSymbol(symbol) && symbol >= kLowestSymbol ? makeObject(kSymbolItemArray, symbol)
                                                             : 0;
    });
}

// Returns the 1-based position of the first item at or after from that shares any bit with mask,
// or 0. From values below 1 start at 1; to continue, pass the last result plus one.
int32_t OA_SearchMask(int32_t array, int32_t from, int32_t mask) {
    return guard(0, [&] {
        const auto* items = itemsOfArray(array);
        if (!items) return 0;
        for (auto i = static_cast<size_t>(std::max(from, 1)); i <= items->size(); ++i)
            if ((*items)[i - 1].mask & mask) return static_cast<int32_t>(i);
        return 0;
    });
}

int32_t OA_GetCount(int32_t array) {
    return guard(0, [&] {
        const auto* items = itemsOfArray(array);
        // The count is capped to int32 like the other counts.
        return items ? static_cast<int32_t>(std::min<size_t>(items->size(), INT32_MAX)) : 0;
    });
}

int32_t OA_Delete(int32_t array, int32_t position) {
    return guard(0, [&] {
        auto* items = itemsOfArray(array);
        if (!items || position < 1 || static_cast<size_t>(position) > items->size()) return 0;
        // Later items move down one position, so positions taken before the delete shift by one.
        items->erase(items->begin() + (position - 1));
        return 1;
    });
}

int32_t I_ReadItem(int32_t array, int32_t position, KItemRecord* out) {
    return guard(0, [&] {
        const auto* item = itemAt(array, position);
        if (!item || !out) return 0;
        const auto& it = *item;
        // The text pointer points into the item's string inside the design's vector.
        KItemRecord r{};
        r.kind = it.kind, r.flags = it.flags, r.mask = it.mask, r.link = it.link,
        r.layer = it.layer;
        r.x = it.x, r.y = it.y, r.dx = it.dx, r.dy = it.dy, r.width = it.width, r.gap = it.gap;
        r.angle = it.angle, r.textSize = it.textSize, r.attributes = it.attributes;
        r.text = it.text.c_str();
        *out = r;
        return 1;
    });
}

int32_t I_FrameItem(int32_t array, int32_t position, KRect* frame) {
    return guard(0, [&] {
        const auto* item = itemAt(array, position);
        if (!item || !frame) return 0;
        const auto& it = *item;
        qd::Rect r;
        bool any = false;
        if (it.kind == qd::kItemText) {
            // A text without its own size uses the design's text size.
            const int32_t height = it.textSize > 0 ? it.textSize : openDesign()->model.textSize;
            for (const auto& p : textCorners(it.x, it.y, height, it.angle, it.text.size()))
                widen(r, any, p);
        } else {
            // A line or a box: both ends, widened by half the pen on every side.
            widen(r, any, {it.x, it.y});
            // The end is summed in 64 bits before narrowing to int32.
            widen(r, any,
                  {static_cast<int32_t>(int64_t{it.x} + it.dx),
                   static_cast<int32_t>(int64_t{it.y} + it.dy)});
            // Half the pen, rounded down (width 5 grows each side by 2), is added on all four
            // sides; negative widths add nothing.
            const int32_t half = std::max(it.width, 0) / 2;
            r.left -= half, r.bottom -= half, r.right += half, r.top += half;
        }
        toKRect(r, frame);
        return 1;
    });
}

}  // extern "C"
