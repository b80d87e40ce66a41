#pragma once
// What the inventories and their widgets need of the application: the
// current player's two inventories, the game clock's delayed calls, the
// item drag and the hover effect. The application installs its
// implementation (SetInventoryHost) and removes it before it goes away;
// without one there are no inventories and delayed calls never run.
//
//   class CMyHost : public Orv::IInventoryHost { ... };
//   Orv::SetInventoryHost(&host);
#include <cstdint>
#include <functional>

namespace Orv {

class CInventory;
class CInventoryItem;
class IWidget;

class IInventoryHost {
public:
    virtual ~IInventoryHost() = default;

    // The current saved game's inventories; null without a saved game.
    virtual CInventory* GetInventory() { return nullptr; }
    virtual CInventory* GetMagicInventory() { return nullptr; }
    // Runs call delay ms later on the game clock.
    virtual void Schedule(uint64_t delay, const std::function<void()>& call) {}
    // The item widget being dragged, or null.
    virtual IWidget* GetDraggedItem() { return nullptr; }
    // Ends an item drag that is not waiting for its drop (the application's StopDrag).
    virtual void StopDrag() {}
    // The pointer entered an item widget while nothing is dragged.
    virtual void OnItemWidgetEnter(IWidget* widget) {}
};

// The installed host, or a process-wide default; never null.
IInventoryHost& GetInventoryHost();
// Installs host (null: back to the default).
void SetInventoryHost(IInventoryHost* host);

// The inventory of the current saved game that holds items of this kind:
// the magic inventory for magic items, else the normal one; null without one.
CInventory* GetInventoryFor(const CInventoryItem& item);

} // namespace Orv
