#pragma once
// Orv::CInventoryWidget ("Inventory") and Orv::CMagicInventoryWidget
// ("MagicInventory"): the strip that carries the item widgets of one
// inventory in a row of equal cells (slot i at x = i * pitch + 1, y = 1)
// and scrolls sideways inside its parent, which is the visible frame.
// The counts that decide scrolling always come from the normal inventory.
//
//   strip->ScrollToEnd(true);   // the last cells in view, over 500 ms
//   strip->ScrollLeft(false);   // one cell towards the start, at once
#include <string>

#include "Scenery/core/IInventoryViews.h"
#include "Scenery/widget/Widget.h"
#include "records/Guid.h"

namespace Orv {

class CInventoryItem;
class CInventoryItemWidget;

class CInventoryWidget : public CWidget, public IInventoryStrip {
public:
    CInventoryWidget(IScene* scene, IWidget* parent, const std::string& subclass);
    ~CInventoryWidget() override;

    // Drawn only over a game scene of type none, mg or pocket.
    void Draw(uint64_t now) override;
    // The base update, then the dragged item back under the pointer.
    void UpdateAnimators(uint64_t now) override;

    int GetCellSize() override { return 50; }
    virtual int GetCellSpacing() { return 39; }
    int GetPitch() { return GetCellSize() + GetCellSpacing(); }

    // --- IInventoryStrip ---
    bool IsMagicStrip() override { return false; }
    bool IsScrollNeeded() override;
    void ResetScroll() override { SetX(0.f); }

    int GetVisibleCellCount();
    void ScrollTo(float x, bool animate);
    bool ScrollLeft(bool animate);
    bool ScrollRight(bool animate);
    void ScrollToEnd(bool animate);
    // The widget of another held item (normal inventory) with the same parent item.
    CInventoryItemWidget* FindPairedItem(const GuidT<GUID_INVENTORY_ITEM>& uid);
    // The first free slot position after the shown items of the item's inventory.
    TVec2f GetContentSize(const CInventoryItem& item);

    int GetScrollIndex() const { return m_scrollIndex; }
    float GetScrollOffset() const { return m_scrollOffset; }

private:
    int m_scrollIndex = 0;
    float m_scrollOffset = 0.f;
};

class CMagicInventoryWidget : public CInventoryWidget {
public:
    CMagicInventoryWidget(IScene* scene, IWidget* parent, const std::string& subclass)
        : CInventoryWidget(scene, parent, subclass) {}
    ~CMagicInventoryWidget() override = default;

    int GetCellSize() override { return 75; }
    int GetCellSpacing() override { return 39; }
    bool IsMagicStrip() override { return true; }
};

} // namespace Orv
