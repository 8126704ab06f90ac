// OA_, IA_ and I_ calls that make, add, find and change items, the XOR drawing of one item, and
// the text-size and angle helpers the analyzers' labels use.
#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <set>

#include "draw_support.h"
#include "guard.h"
#include "item_text.h"
#include "items.h"
#include "qor/kernel/kernel.h"
#include "text_metrics.h"

using namespace qor::kernel;
namespace qd = qor::design;

namespace {

// Made items wait for OA_Add; a caller that makes items without adding them cannot grow the store
// without bound.
constexpr size_t kMaxMadeItems = 4096;
// Angles are in thousandths of a degree, so a full turn is 360000.
constexpr int32_t kFullCircle = 360000;

// The item at array and position, or a made item (array 0, position = its handle).
qd::Item* findItem(int32_t array, int32_t position) {
    OpenDesign* d = openDesign();
    if (!d) return nullptr;
    // Array 0 names made items by handle. Other arrays take positions from 1, so position 1 is
    // element 0.
    if (array == 0) {
        const auto it = d->madeItems.find(position);
        return it == d->madeItems.end() ? nullptr : &it->second;
    }
    auto* items = itemsOfArray(array);
    if (!items || position < 1 || static_cast<size_t>(position) > items->size()) return nullptr;
    return &(*items)[static_cast<size_t>(position - 1)];
}

// Keeps a made item until OA_Add; its handle, 0 when the store is full.
int32_t keepMade(qd::Item item) {
    OpenDesign* d = openDesign();
    if (!d || d->madeItems.size() >= kMaxMadeItems) return 0;
    // Skips handles already in use and any nonpositive value. With handles 1 and 2 kept and
    // nextMadeItem at 1, the item gets 3.
    while (d->madeItems.count(d->nextMadeItem) || d->nextMadeItem <= 0)
        d->nextMadeItem = d->nextMadeItem <= 0 ? 1 : d->nextMadeItem + 1;
    const int32_t handle = d->nextMadeItem++;
    d->madeItems.emplace(handle, std::move(item));
    return handle;
}

// Returns 0 when no item is found. Made items (array 0) can be changed as well as items in arrays.
template <typename Change>
int32_t change(int32_t array, int32_t position, Change&& apply) {
    return guard(0, [&] {
        qd::Item* item = findItem(array, position);
        if (!item) return 0;
        apply(*item);
        return 1;
    });
}

int32_t designTextSize() {
    const OpenDesign* d = openDesign();
    return d ? d->model.textSize : 0;
}

int32_t textHeight(const qd::Item& it) {
    // A text size of 0 means the design's default size.
    return it.textSize > 0 ? it.textSize : designTextSize();
}

double distanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double length2 = dx * dx + dy * dy;
    // t is the projection onto the segment, clamped so that points beyond an end measure to that
    // end. A zero-length segment uses t = 0. For a(0,0), b(10,0) and p(15,3), t = 1.5 is clamped
    // to 1, giving a distance of hypot(5,3) ≈ 5.83.
    double t = length2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

bool covers(const qd::Item& it, double px, double py, double aperture) {
    const double x2 = static_cast<double>(it.x) + it.dx, y2 = static_cast<double>(it.y) + it.dy;
    switch (it.kind) {
        case qd::kItemText: {
            // The point in the text's own frame: along the baseline and up from it.
            const double a = it.angle / 1000.0 * std::numbers::pi / 180.0;
            const double rx = px - it.x, ry = py - it.y;
            const double u = rx * std::cos(a) + ry * std::sin(a);
            const double v = -rx * std::sin(a) + ry * std::cos(a);
            const double height = textHeight(it);
            const double width = kCharWidthPerHeight * height * static_cast<double>(it.text.size());
            return u >= -aperture && u <= width + aperture && v >= -aperture &&
                   v <= height + aperture;
        }
        case qd::kItemLine:
            // A line covers points within the aperture plus half its width. A negative width
            // counts as 0.
            return distanceToSegment(px, py, it.x, it.y, x2, y2) <=
                   aperture + std::max(it.width, 0) / 2.0;
        case qd::kItemBox: {
            // A box covers its whole inside, not just its outline, grown by the aperture plus half
            // its width.
            const double reach = aperture + std::max(it.width, 0) / 2.0;
            return px >= std::min<double>(it.x, x2) - reach &&
                   px <= std::max<double>(it.x, x2) + reach &&
                   py >= std::min<double>(it.y, y2) - reach &&
                   py <= std::max<double>(it.y, y2) + reach;
        }
        default:
            return false;
    }
}

}  // namespace

extern "C" {

int32_t DB_TextSize(void) {
    return designTextSize();
}

// Made items wait for OA_Add. A size of 0 means the design's default text size.
int32_t I_MakeText(int32_t x, int32_t y, int32_t size, int32_t angle, const char* text,
                   int32_t attributes) {
    return guard(0, [&] {
        if (!openDesign() || !text || size < 0) return 0;
        qd::Item it;
        it.kind = qd::kItemText;
        it.x = x, it.y = y, it.textSize = size, it.angle = angle, it.attributes = attributes;
        it.text = text;
        return keepMade(std::move(it));
    });
}

int32_t I_MakeItem(int32_t kind, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t style) {
    return guard(0, [&] {
        // Only lines and boxes are accepted. style is stored as the item's attributes.
        if (!openDesign() || (kind != qd::kItemLine && kind != qd::kItemBox)) return 0;
        qd::Item it;
        it.kind = kind;
        it.x = x, it.y = y, it.dx = dx, it.dy = dy, it.attributes = style;
        return keepMade(std::move(it));
    });
}

int32_t OA_Add(int32_t array, int32_t item) {
    return guard(0, [&] {
        OpenDesign* d = openDesign();
        if (!d) return 0;
        const auto made = d->madeItems.find(item);
        if (made == d->madeItems.end()) return 0;
        qd::Item it = std::move(made->second);
        d->madeItems.erase(made);
        auto* items = itemsOfArray(array);
        if (!items || items->size() >= static_cast<size_t>(INT32_MAX)) return 0;
        items->push_back(std::move(it));
        // Returns the new 1-based position of the item.
        return static_cast<int32_t>(items->size());
    });
}

int32_t OA_Cover(int32_t array, int32_t x, int32_t y, int32_t aperture, int32_t mask) {
    return guard(0, [&] {
        const auto* items = itemsOfArray(array);
        if (!items) return 0;
        // A negative aperture counts as 0, and mask 0 matches every item. The first covering item
        // in array order wins.
        const double reach = std::max(aperture, 0);
        for (size_t i = 0; i < items->size() && i < static_cast<size_t>(INT32_MAX); ++i) {
            const qd::Item& it = (*items)[i];
            if (mask != 0 && (it.mask & mask) == 0) continue;
            if (covers(it, x, y, reach)) return static_cast<int32_t>(i + 1);
        }
        return 0;
    });
}

int32_t I_ChangeItemLink(int32_t array, int32_t position, int32_t link) {
    return change(array, position, [&](qd::Item& it) { it.link = link; });
}

int32_t I_ChangeItemGap(int32_t array, int32_t position, int32_t gap) {
    return change(array, position, [&](qd::Item& it) { it.gap = gap; });
}

int32_t I_ChangeItemXY(int32_t array, int32_t position, int32_t x, int32_t y) {
    return change(array, position, [&](qd::Item& it) { it.x = x, it.y = y; });
}

int32_t I_ChangeItemAttr(int32_t array, int32_t position, int32_t angle, int32_t attributes) {
    return change(array, position,
                  [&](qd::Item& it) { it.angle = angle, it.attributes = attributes; });
}

int32_t I_ChangeTextSize(int32_t array, int32_t position, int32_t size) {
    // Negative sizes are rejected before any lookup.
    if (size < 0) return 0;
    return change(array, position, [&](qd::Item& it) { it.textSize = size; });
}

int32_t I_ChangeItemMask(int32_t array, int32_t position, int32_t value, int32_t mask) {
    // Only the bits in mask change. With mask 0x6 and value 0x2, bit 1 is set and bit 2 is
    // cleared.
    return change(array, position,
                  [&](qd::Item& it) { it.mask = (it.mask & ~mask) | (value & mask); });
}

int32_t IA_FindFreeLink(int32_t array) {
    return guard(0, [&] {
        const auto* items = itemsOfArray(array);
        if (!items) return 0;
        // Returns the smallest positive link not in use: links {1,2,4} give 3. It returns 0 when
        // every link up to INT32_MAX is taken.
        std::set<int32_t> used;
        for (const auto& it : *items)
            if (it.link > 0) used.insert(it.link);
        int32_t link = 1;
        for (const int32_t taken : used) {
            if (taken != link) break;
            if (link == INT32_MAX) return 0;
            ++link;
        }
        return link;
    });
}

int32_t IA_SearchMaskLink(int32_t array, int32_t from, int32_t mask, int32_t link) {
    return guard(0, [&] {
        const auto* items = itemsOfArray(array);
        if (!items) return 0;
        // from is 1-based, and values below 1 start at 1. An item matches when it shares any bit
        // with mask, so mask 0 never matches.
        for (auto i = static_cast<size_t>(std::max(from, 1)); i <= items->size(); ++i) {
            const qd::Item& it = (*items)[i - 1];
            if ((it.mask & mask) && it.link == link) return static_cast<int32_t>(i);
        }
        return 0;
    });
}

int32_t I_DrawItemXor(int32_t array, int32_t position, int32_t colour) {
    return guard(0, [&] {
        // Array 0 is refused, so made items are not drawn here.
        const qd::Item* item = array != 0 ? findItem(array, position) : nullptr;
        Surface* s = current();
        if (!item || !s) return 0;
        const qd::Item& it = *item;
        const auto& draw = state().draw;
        // In XOR mode, a second call with the same colour erases the item. Endpoints are computed
        // in int64 and clamped, and the caller's colour and mode are restored afterwards.
        s->setDrawMode(draw.drawFlags | K_DRAW_XOR);
        s->setColor(colour);
        const auto x2 =
            static_cast<int32_t>(std::clamp<int64_t>(int64_t{it.x} + it.dx, INT32_MIN, INT32_MAX));
        const auto y2 =
            static_cast<int32_t>(std::clamp<int64_t>(int64_t{it.y} + it.dy, INT32_MIN, INT32_MAX));
        switch (it.kind) {
            case qd::kItemLine:
                s->line(it.x, it.y, x2, y2, 0);
                break;
            case qd::kItemBox: {
                // One closed outline, so that the corners are painted once.
                const int32_t xy[8] = {it.x, it.y, x2, it.y, x2, y2, it.x, y2};
                s->polygon(xy, 4, false);
                break;
            }
            case qd::kItemText:
                drawItemText(*s, it.x, it.y, textHeight(it), it.angle, it.text.c_str());
                break;
            default:
                break;
        }
        s->setColor(draw.colour);
        s->setDrawMode(draw.drawFlags);
        return 1;
    });
}

int32_t G_GetTextSize(int32_t size, int32_t* width, int32_t* height) {
    return guard(0, [&] {
        // A size of 0 or below falls back to the design's text size. The width is one character's
        // width, rounded.
        const int32_t h = size > 0 ? size : designTextSize();
        if (!width || !height || h <= 0) return 0;
        *width = static_cast<int32_t>(std::lround(kCharWidthPerHeight * h));
        *height = h;
        return 1;
    });
}

int32_t G_AngleAdj(int32_t angle, int32_t delta) {
    // The sum is taken in int64 so it cannot overflow. 350000 + 20000 gives 10000, and -5000 + 0
    // gives 355000.
    const int64_t turned = (int64_t{angle} + delta) % kFullCircle;
    return static_cast<int32_t>(turned < 0 ? turned + kFullCircle : turned);
}

}  // extern "C"
