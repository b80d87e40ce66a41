#pragma once
// Orv::CItemDrag: the drag of an inventory item and its drop rules. An item
// is picked up from its strip, carried with the pointer and, on the next
// left press over a play layer, used on a scene target, combined with
// another part, or sent back with a hint; a right press cancels the drag.
// What it needs of the running game (the current saved game and its quest
// engine, the layers, the pointer, sound) it asks of its host, which the
// application implements.
//
//   CItemDrag drag(host);
//   drag.LoadDropHints(gameData.m_strings);
//   if (drag.TryBeginItemDrag(scene)) ...;          // a left press
//   drag.DropDraggedItem(scene, true);              // the next one
#include <cstdint>
#include <string>
#include <vector>

#include "Scenery/scene/DragDropInfo.h"
#include "Scenery/widget/WidgetRef.h"
#include "records/Guid.h"
#include "resources/IntlString.h"

namespace Orv {

class CBaseScene;
class CGameData;
class CInventory;
class CInventoryItemWidget;
class IInventoryOwner;
class IScene;
class IWidget;

// What the item drag asks of the application. Everything of the saved game
// is asked afresh on each call: a script may have changed the player or
// loaded a checkpoint since the last one.
class IItemDragHost {
public:
    virtual ~IItemDragHost() = default;

    // The current saved game as its inventories see it; null without one.
    virtual IInventoryOwner* GetSavedGame() = 0;
    // The current saved game's normal inventory; null without a saved game.
    virtual CInventory* GetInventory() = 0;
    // The current saved game's inventory that holds the item; null without one.
    virtual CInventory* FindInventoryForItem(const GuidT<GUID_INVENTORY_ITEM>& item) = 0;
    // A quest of the scene waits for a use of the item.
    virtual bool IsItemUseExpected(const GuidT<GUID_INVENTORY_ITEM>& item, const GuidT<GUID_SCENE>& scene) = 0;
    // The current saved game's quest engine hears of a use (on the target widget).
    virtual void OnItemUsed(const GuidT<GUID_INVENTORY_ITEM>& item) = 0;
    virtual void OnMultiUseItemUsed(const GuidT<GUID_INVENTORY_ITEM>& item, const GuidT<GUID_WIDGET>& target) = 0;
    // The current saved game's inventories rebuild their widgets and merge groups.
    virtual void SyncInventories() = 0;

    // The item tree and the scene info cache.
    virtual CGameData& GetGameData() = 0;
    virtual IScene* GetScene(int layer) = 0;
    // The scene whose script gets the item-drop events: the close-up on
    // SUBPOCKET, else on POCKET, else the game scene on SCENE.
    virtual CBaseScene* GetDropScene() = 0;
    virtual const float* GetMousePosition() = 0;
    virtual IWidget* GetHoveredWidget() = 0;
    virtual IWidget* GetLastClickedWidget() = 0;
    // Begins the drag through the application, whose game adds its own
    // effects before it calls CItemDrag::BeginDrag.
    virtual void BeginDrag(IWidget* widget, float x, float y, const TDragDropInventoryInfoPtr& record) = 0;
    // The input is busy or the external-drag flag is set.
    virtual bool IsDragDropActive() = 0;
    virtual void SetExternalDragActive(bool on) = 0;
    virtual void PlaySoundEvent(const std::string& code) = 0;
};

class CItemDrag {
public:
    explicit CItemDrag(IItemDragHost& host) : m_host(host) {}
    CItemDrag(const CItemDrag&) = delete;
    CItemDrag& operator=(const CItemDrag&) = delete;

    // The dragged item widget while it still exists, else null.
    CInventoryItemWidget* DraggedItem();
    // Picks up the item widget under the pointer (a left press on a play layer).
    bool TryBeginItemDrag(IScene* scene);
    // Begins the drag with the scene's item-drop record for the item; a
    // pocket scene calls it again for the dragged item when it opens.
    void BeginItemDrag(IScene* scene, IWidget* widget);
    // The engine's part of the application's BeginDrag: the widget of an
    // inventory item placed at (x, y) follows the pointer from now on.
    void BeginDrag(IWidget* widget, float x, float y, const TDragDropInventoryInfoPtr& record);
    // The left press while an item is dragged: a use, a combination or a
    // failure; true when the press is consumed.
    bool DropDraggedItem(IScene* scene, bool withMessages);
    void FlyItemBack(bool animated);
    void BadDropItem(bool animated);
    // The drop's script, the quest engine's report, the used-up item's
    // removal and the widgets' rebuild.
    void FinalizeItemUse(IWidget* target);
    // The item flies back unless the drop is still awaited.
    void StopDrag(bool animated);
    // The item flies back and every scene's own drag is cancelled.
    void CancelDrag(bool animated);
    // Whether a click that was just handled keeps the item dragged (it
    // opened a pocket, or the pocket is closing).
    bool ClickKeepsItemDragged();
    // A dragged item's alpha goes to 0 and comes back over 1 ms at time ms.
    void DragWStopRender(uint64_t time);
    // The first clickable widget of the scene that one of its item-drop
    // records names as a target of the item.
    IWidget* FindDropTargetWidget(IScene* scene, const GuidT<GUID_INVENTORY_ITEM>& item);
    // Forgets the dragged widget and lets the last drop record go (its
    // handlers hold script objects, which must go before the interpreter).
    void Reset();

    const TDragDropInventoryInfoPtr& GetDragRecord() const { return m_dragRecord; }
    // Fills the three hint lists from their string groups.
    void LoadDropHints(CIntlString& strings);
    // The hint lists of failed drops (A), failed magic items (B) and
    // incomplete group items (C).
    const std::vector<TIntlText>& GetDropHints(char list) const;
    // A random entry of the list other than the last one (the only one when
    // it holds one); null for an empty list.
    static const TIntlText* PickHint(const std::vector<TIntlText>& list);
    // The list-B entry "BAD_MAG_ITEM_DROP" + slot; null when missing.
    const TIntlText* BadMagicItemDrop(int slot);

private:
    void ForgetDraggedItem();

    IItemDragHost& m_host;
    // The dragged item widget, its item-drop record and grab offset.
    CInventoryItemWidget* m_draggedItem = nullptr;
    TWidgetRef m_draggedRef;
    TDragDropInventoryInfoPtr m_dragRecord;
    float m_dragOffset[2] = {0.f, 0.f};
    std::vector<TIntlText> m_dropHintsA, m_dropHintsB, m_dropHintsC;
};

} // namespace Orv
