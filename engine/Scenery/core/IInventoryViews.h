#pragma once
// What the interface scene needs of the inventory strips and of the item
// widgets in them. Both classes live in the gameplay library above the
// scenes; they implement these, and the interface scene recognises them by
// a typed cast of the widgets of its data.
//
//   if (auto* strip = dynamic_cast<Orv::IInventoryStrip*>(w); strip && !strip->IsMagicStrip()) ...
//   if (auto* item = dynamic_cast<Orv::IInventoryItemView*>(w)) item->SetFlying(true);
#include "Scenery/core/Geometry.h"

namespace Orv {

class IWidget;

// A strip of equal cells that carries the item widgets of one inventory.
class IInventoryStrip {
public:
    virtual ~IInventoryStrip() = default;
    // The strip of the magic inventory ("MagicInventory").
    virtual bool IsMagicStrip() = 0;
    virtual int GetCellSize() = 0;
    // More items than visible cells (counted on the normal inventory).
    virtual bool IsScrollNeeded() = 0;
    // The strip's x back to 0.
    virtual void ResetScroll() = 0;
};

// The widget of one held item.
class IInventoryItemView {
public:
    virtual ~IInventoryItemView() = default;
    // Set while the interface scene flies the widget into its strip; it is
    // then drawn outside the strip's frame too.
    virtual void SetFlying(bool on) = 0;
    virtual bool IsFlying() = 0;
    // The scale at which the item fills its cell.
    virtual float GetFitScale() = 0;
    // Scrolls the normal strip until the widget's cell is in view (group parts only).
    virtual void ScrollIntoView() = 0;
    // The strip of the inventory that holds the item (the magic strip for
    // magic items); null when there is none.
    virtual IWidget* GetOwnStrip() = 0;
    // Where a newly picked item lands, in the coordinates of its own strip:
    // the centre of its target cell.
    virtual TVec2f GetFlyTarget() = 0;
};

} // namespace Orv
