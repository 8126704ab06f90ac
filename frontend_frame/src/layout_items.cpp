/*
 * Carries out item operations on the kernel's item arrays: creating, reading, changing, deleting
 * and finding items, and drawing or erasing layout texts with exclusive-or. Each collection maps
 * to a kernel array through arrayOf; an unknown collection, or a design without that array, makes
 * a call return 1 or do nothing. The drawn bit in an item's mask records whether the item is on
 * screen, so DrawText and EraseText flip it in step with each XOR draw and skip a repeated draw or
 * erase. Status results are 0 for success and 1 for failure.
 */
#include "qor/frontend/layout_items.h"

#include <algorithm>

#include "qor/kernel/kernel.h"

namespace qor::frontend {

namespace {

constexpr int32_t kXorColour = 15;
constexpr int32_t kXorColourMonochrome = 0;

// The kernel's item array of a collection; 0 when the design has none.
int32_t arrayOf(ItemCollection collection, int32_t owner) {
    switch (collection) {
        case ItemCollection::SymbolItems:
            return S_SymbolItemArray(owner);
        case ItemCollection::LayoutTexts:
            return DB_LayoutTextArray();
        default:
            return 0;
    }
}

int32_t xorColour(bool monochrome) {
    return monochrome ? kXorColourMonochrome : kXorColour;
}

bool isDrawn(int32_t array, int32_t position) {
    KItemRecord r{};
    return I_ReadItem(array, position, &r) == 1 && (r.mask & K_MASK_ITEM_DRAWN) != 0;
}

}  // namespace

int KernelLayoutItems::CreateItem(ItemCollection collection, int32_t owner, const LayoutItem& item,
                                  int32_t& position) {
    position = 0;
    const int32_t array = arrayOf(collection, owner);
    if (array == 0) return 1;
    // Texts are made from a size, an angle and a string; every other kind is made from the dx and
    // dy offsets.
    const int32_t made =
        item.kind == kTextItemKind
            ? I_MakeText(item.x, item.y, item.textSize, item.angle, item.text.c_str(),
                         item.attributes)
            : I_MakeItem(item.kind, item.x, item.y, item.dx, item.dy, item.attributes);
    if (made == 0) return 1;
    // These changes act on the new item by its id, with array 0, before the item is added to the
    // array.
    I_ChangeItemLink(0, made, item.link);
    I_ChangeItemGap(0, made, item.gap);
    // A new item is not drawn yet, whatever the caller's record says.
    I_ChangeItemMask(0, made, item.mask & ~K_MASK_ITEM_DRAWN, ~0);
    // OA_Add gives the new position; 0 means the add failed.
    position = OA_Add(array, made);
    return position == 0 ? 1 : 0;
}

void KernelLayoutItems::DeleteByMask(ItemCollection collection, int32_t owner, int32_t mask) {
    const int32_t array = arrayOf(collection, owner);
    if (array == 0) return;
    for (int32_t at = OA_SearchMask(array, 1, mask); at != 0;)
        at = OA_SearchMask(array, OA_Delete(array, at) ? at : at + 1, mask);
}

int KernelLayoutItems::FindAt(ItemCollection collection, int32_t owner, int32_t x, int32_t y,
                              int32_t apertureUnits, int32_t mask, int32_t& position) {
    const int32_t array = arrayOf(collection, owner);
    // Position 0 means nothing covers the point, which is reported as 1.
    position = array != 0 ? OA_Cover(array, x, y, apertureUnits, mask) : 0;
    return position == 0 ? 1 : 0;
}

int KernelLayoutItems::ReadLabel(ItemCollection collection, int32_t owner, int32_t position,
                                 LayoutItem& item) {
    KItemRecord r{};
    const int32_t array = arrayOf(collection, owner);
    if (array == 0 || I_ReadItem(array, position, &r) != 1) return 1;
    item.kind = r.kind, item.flags = r.flags, item.mask = r.mask, item.link = r.link;
    item.layer = r.layer, item.x = r.x, item.y = r.y, item.dx = r.dx, item.dy = r.dy;
    item.width = r.width, item.gap = r.gap, item.angle = r.angle, item.textSize = r.textSize;
    item.attributes = r.attributes;
    // A null text becomes an empty string.
    item.text = r.text ? r.text : "";
    return 0;
}

int KernelLayoutItems::ChangeItem(ItemCollection collection, int32_t owner, int32_t position,
                                  const LayoutItem& item) {
    const int32_t array = arrayOf(collection, owner);
    // The link change also checks that the position exists; the results of the later changes are
    // ignored.
    if (array == 0 || I_ChangeItemLink(array, position, item.link) != 1) return 1;
    I_ChangeItemGap(array, position, item.gap);
    I_ChangeItemXY(array, position, item.x, item.y);
    I_ChangeItemAttr(array, position, item.angle, item.attributes);
    // A negative size is clamped to 0.
    I_ChangeTextSize(array, position, std::max(item.textSize, 0));
    // A changed item counts as not drawn, so DrawText will draw it next.
    I_ChangeItemMask(array, position, 0, K_MASK_ITEM_DRAWN);
    return 0;
}

void KernelLayoutItems::DrawText(int32_t position, bool monochrome) {
    const int32_t texts = DB_LayoutTextArray();
    if (isDrawn(texts, position)) return;  // a second drawing would take it away
    // The drawn bit is set only when the draw succeeded.
    if (I_DrawItemXor(texts, position, xorColour(monochrome)) == 1)
        I_ChangeItemMask(texts, position, K_MASK_ITEM_DRAWN, K_MASK_ITEM_DRAWN);
}

void KernelLayoutItems::EraseText(int32_t position, bool monochrome, bool deleteText) {
    const int32_t texts = DB_LayoutTextArray();
    // Exclusive-or drawing takes a text away only when drawn again in the colour it was drawn in.
    if (isDrawn(texts, position)) {
        I_DrawItemXor(texts, position, xorColour(monochrome));
        I_ChangeItemMask(texts, position, 0, K_MASK_ITEM_DRAWN);
    }
    // Deletion follows the erase whether or not the text was drawn.
    if (deleteText) OA_Delete(texts, position);
}

void KernelLayoutItems::EraseTextsByLink(int32_t mask, int32_t link, bool monochrome,
                                         bool deleteTexts) {
    const int32_t texts = DB_LayoutTextArray();
    for (int32_t at = IA_SearchMaskLink(texts, 1, mask, link); at != 0;) {
        // EraseText reports nothing, so the count before and after shows whether an item was
        // removed and the search must resume at the same position.
        const int32_t count = OA_GetCount(texts);
        EraseText(at, monochrome, deleteTexts);
        const bool deleted = OA_GetCount(texts) < count;
        at = IA_SearchMaskLink(texts, deleted ? at : at + 1, mask, link);
    }
}

bool KernelLayoutItems::FrameOfTexts(int32_t mask, ItemFrame& frame) {
    const int32_t texts = DB_LayoutTextArray();
    bool any = false;
    // Texts whose frame cannot be read are skipped; when none can be read, frame is left untouched
    // and false is returned.
    for (int32_t at = OA_SearchMask(texts, 1, mask); at != 0;
         at = OA_SearchMask(texts, at + 1, mask)) {
        KRect r{};
        if (I_FrameItem(texts, at, &r) != 1) continue;
        if (!any) {
            frame = {r.left, r.bottom, r.right, r.top};
            any = true;
            continue;
        }
        frame.left = std::min(frame.left, r.left);
        frame.bottom = std::min(frame.bottom, r.bottom);
        frame.right = std::max(frame.right, r.right);
        frame.top = std::max(frame.top, r.top);
    }
    return any;
}

}  // namespace qor::frontend
