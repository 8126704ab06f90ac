// The layout item routines that labels and texts are made of: thin sequences of kernel item calls
// (create, delete by mask, find at a point, read, change, draw and erase in exclusive-or mode,
// frames). KernelLayoutItems runs them on the kernel; tests and windows may put another behind the
// interface.
//
// A label is a few items of the layout texts that share one link (IA_FindFreeLink) and carry the
// analyzer's temporary mark (K_MASK_THERMAL_LABEL or K_MASK_EM_LABEL). No routine changes that
// mark: whether an item is drawn in exclusive-or mode is kept in K_MASK_ITEM_DRAWN, a bit of its
// own, so a label stays temporary for its whole life and is never saved as a design text.
#pragma once

#include <cstdint>
#include <string>

#include "qor/kernel/kernel.h"

namespace qor::frontend {

// The collections a routine works on, by kind number.
enum class ItemCollection : int32_t {
    SymbolItems = 0,              // the items of a symbol (S_SymbolItemArray)
    SchematicComponentTexts = 1,  // C_CompTextArray
    LayoutComponentTexts = 2,     // L_CompTextArray
    LayoutTexts = 3,              // the layout texts of the design (DB_LayoutTextArray)
    BranchTexts = 4,              // B_BranchTextArray
};

inline constexpr int32_t kLineItemKind = 1;
inline constexpr int32_t kBoxItemKind = 3;
inline constexpr int32_t kTextItemKind = 6;

struct LayoutItem {
    int32_t kind = kTextItemKind;  // 1 line, 3 box, 6 text
    int32_t flags = 0;
    int32_t mask = 0;  // the bits an item is created with (the drawn mark excepted)
    int32_t link = 0;
    int32_t layer = 0;
    int32_t x = 0, y = 0;    // start point (text position)
    int32_t dx = 0, dy = 0;  // offset to the end point (box: width and height)
    int32_t width = 0;
    int32_t gap = 0;
    int32_t angle = 0;
    int32_t textSize = 0;    // 0: the design's text size
    int32_t attributes = 0;  // a line's or box's style
    std::string text;
};

struct ItemFrame {
    int32_t left = 0, bottom = 0, right = 0, top = 0;
};

// Status results are 0 for success and 1 for failure, as everywhere in the front ends. `owner` is
// the symbol of the SymbolItems collection (ignored for LayoutTexts). The design holds no texts of
// schematic components, layout components or branches, so those collections have no items: the
// routines find nothing there and refuse to create.
class LayoutItems {
  public:
    virtual ~LayoutItems() = default;
    // Makes a text item (I_MakeText) or another item (I_MakeItem), sets its link, gap and mask and
    // adds it to the collection; the new position in `position`. 1 when the kernel refuses.
    virtual int CreateItem(ItemCollection collection, int32_t owner, const LayoutItem& item,
                           int32_t& position) = 0;
    // Deletes every item of the collection that carries any bit of mask.
    virtual void DeleteByMask(ItemCollection collection, int32_t owner, int32_t mask) = 0;
    // The first item from position 1 on that carries any bit of mask (0: any item) and covers the
    // point within apertureUnits (the pick aperture in design units); 1 when none.
    virtual int FindAt(ItemCollection collection, int32_t owner, int32_t x, int32_t y,
                       int32_t apertureUnits, int32_t mask, int32_t& position) = 0;
    // Reads the item at a position with its text; 1 when it cannot be read.
    virtual int ReadLabel(ItemCollection collection, int32_t owner, int32_t position,
                          LayoutItem& item) = 0;
    // Writes link, gap, position, angle, attributes and text size back and clears the drawn mark
    // (whatever was drawn of the item is no longer known to be on the screen); its other mask bits
    // stay. 1 when the item does not exist.
    virtual int ChangeItem(ItemCollection collection, int32_t owner, int32_t position,
                           const LayoutItem& item) = 0;
    // Draws a layout text in exclusive-or mode (colour 15, or 0 in monochrome) and marks it drawn;
    // a text marked drawn already is left as it is.
    virtual void DrawText(int32_t position, bool monochrome) = 0;
    // Draws a text marked drawn once more in the same colour, so that it disappears, and clears the
    // mark; when asked, deletes it (drawn or not).
    virtual void EraseText(int32_t position, bool monochrome, bool deleteText) = 0;
    // Erases (and, when asked, deletes) every layout text with any bit of mask and the link.
    virtual void EraseTextsByLink(int32_t mask, int32_t link, bool monochrome,
                                  bool deleteTexts) = 0;
    // The union of the frames of all layout texts with any bit of mask; false when there is none.
    virtual bool FrameOfTexts(int32_t mask, ItemFrame& frame) = 0;
};

// The routines on the kernel's item calls. Drawing goes to the context the caller opened.
class KernelLayoutItems final : public LayoutItems {
  public:
    int CreateItem(ItemCollection collection, int32_t owner, const LayoutItem& item,
                   int32_t& position) override;
    void DeleteByMask(ItemCollection collection, int32_t owner, int32_t mask) override;
    int FindAt(ItemCollection collection, int32_t owner, int32_t x, int32_t y,
               int32_t apertureUnits, int32_t mask, int32_t& position) override;
    int ReadLabel(ItemCollection collection, int32_t owner, int32_t position,
                  LayoutItem& item) override;
    int ChangeItem(ItemCollection collection, int32_t owner, int32_t position,
                   const LayoutItem& item) override;
    void DrawText(int32_t position, bool monochrome) override;
    void EraseText(int32_t position, bool monochrome, bool deleteText) override;
    void EraseTextsByLink(int32_t mask, int32_t link, bool monochrome, bool deleteTexts) override;
    bool FrameOfTexts(int32_t mask, ItemFrame& frame) override;
};

}  // namespace qor::frontend
