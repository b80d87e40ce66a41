#pragma once
// Orv::CInventory and Orv::CMagicInventory: the ordered items one player
// holds, and the combined items built from them (group items with a
// found/total count, composites built when all parts are held,
// drop-composites built when one held part is dropped on another). Each
// held item has one item widget in its strip of the interface scene; the
// widgets are rebuilt from the slot list whenever it changes.
//
// Both inventories belong to a saved game (their owner), which answers the
// quest questions (found, used up, awards) and which inventory holds an item.
//
//   CInventory& inv = savedGame.GetInventory();
//   inv.AddItem(uid, true, true);   // widget now, composites and groups 1500 ms later
//   inv.RemoveItem(uid);
//   inv.SyncItemWidgets();          // widgets rebuilt from the slots
#include <cstdint>
#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/LifeToken.h"
#include "Scenery/core/Geometry.h"
#include "records/Guid.h"

namespace Orv {

class CBaseScene;
class CInventory;
class CInventoryItem;
class CInventoryItemWidget;
class CInventoryWidget;
class ISprite;
class IUiSceneServices;

typedef GuidT<GUID_INVENTORY_ITEM> TItemUid;

// What an inventory asks of the saved game that owns it.
class IInventoryOwner {
public:
    virtual ~IInventoryOwner() = default;
    // The owner's inventory that holds items of the item's kind.
    virtual CInventory& GetInventoryFor(const CInventoryItem& item) = 0;
    // The quest engine: record a find, and the found and used-up tests.
    virtual void OnItemFound(const TItemUid& item, bool playSound) = 0;
    virtual bool IsItemFound(const TItemUid& item) = 0;
    virtual bool IsItemUsedUp(const TItemUid& item) = 0;
    // The award items of completed msgbox quests, in the completed set's order.
    virtual std::vector<TItemUid> GetCompletedAwardItems() = 0;
};

// One held item.
class CInventorySlot {
public:
    explicit CInventorySlot(const TItemUid& uid) : m_uid(uid) {}

    const TItemUid& GetUid() const { return m_uid; }
    // The tree's item of the uid, or null.
    CInventoryItem* GetItem() const;
    // Loaded on the first request (a slot restored from a saved game).
    boost::shared_ptr<ISprite> GetSprite();
    boost::shared_ptr<ISprite> GetShadowSprite();
    void LoadSprites();
    bool IsLoaded() const { return m_loaded; }

private:
    TItemUid m_uid;
    boost::shared_ptr<ISprite> m_sprite;
    boost::shared_ptr<ISprite> m_shadow;
    bool m_loaded = false;
};

class CInventory {
public:
    typedef std::vector<std::unique_ptr<CInventorySlot>> TSlotList;

    // The most slots an inventory holds. A game has tens of items; every
    // slot has a widget with its sprites, and a change of the list (a use,
    // a removal) walks the slots once per slot. The save reader takes no
    // more than this, so the game never writes a file it would not read.
    static constexpr size_t kMaxSlots = 1000;

    // The owner may be null (nothing is found, nothing used up, no awards).
    explicit CInventory(IInventoryOwner* owner = nullptr);
    CInventory(const CInventory&) = delete;
    CInventory& operator=(const CInventory&) = delete;
    // Not virtual: the saved game holds both inventories by value.
    ~CInventory();

    // --- virtual operations ----------------------------------------------------
    // The interface scene's strip of this inventory; null without one.
    virtual CInventoryWidget* GetWidget();
    // The slot position of a held item in strip coordinates; (0, 0) when not held.
    virtual TVec2f GetItemPosition(const CInventoryItem& item);
    // Where a newly picked item flies to.
    virtual TVec2f GetItemTargetPosition(const CInventoryItem& item);
    // Makes the item's widget in the strip of its own inventory.
    virtual CInventoryItemWidget* AddItemWidget(const CInventoryItem& item);
    // Rebuilds every item widget, then re-adds missing award items.
    virtual void SyncItemWidgets();

    // --- slots ------------------------------------------------------------------
    // Null when the uid is not in the item tree, or when kMaxSlots are
    // held (nothing changes).
    CInventoryItemWidget* AddItem(const TItemUid& uid, bool found, bool playSound);
    // False when the item is not held.
    bool RemoveItem(const TItemUid& uid);
    bool HasItem(const TItemUid& uid) const;
    CInventorySlot* FindSlot(const CInventoryItem& item);
    CInventorySlot* FindSlot(const TItemUid& uid);
    // The tree item of a held uid; null when not held or not in the tree.
    CInventoryItem* GetItem(const TItemUid& uid);
    void Clear();
    const TSlotList& GetSlots() const { return m_slots; }
    // Appends a slot without widget, sound or quest report (a restored game).
    void RestoreSlot(const TItemUid& uid);

    // --- item widgets ---------------------------------------------------------------
    CInventoryItemWidget* FindItemWidget(const TItemUid& uid);
    bool RemoveItemWidget(const TItemUid& uid);
    // Slots, not counting group parts whose group item is held here.
    int GetVisibleItemCount();
    // Held items whose widget lies inside the strip's visible frame.
    int GetItemsInView();

    // --- the item tree ----------------------------------------------------------------
    static bool IsGroupItem(const TItemUid& uid);
    static bool IsGroupPart(const TItemUid& uid);
    static bool IsCompoDropPart(const TItemUid& uid);
    // Every child of the item in the tree is found.
    bool AreAllPartsFound(const TItemUid& uid);

    // --- combined items -----------------------------------------------------------------
    void HighlightCompoParts(const TItemUid& uid, bool highlight);
    void MergeGroupItems();
    void BuildCompositeItems();
    // A dragged drop part was dropped on a held part of the same
    // drop-composite (or on the composite itself): the composite is built.
    void CombineItems(const CInventoryItem& dragged, const CInventoryItem& target);

    IInventoryOwner* GetOwner() const { return m_owner; }

    // The strip's cell size (the strip class's when there is no strip).
    int GetCellSize();

protected:
    // The strip's cell spacing (the strip class's when there is no strip).
    int GetCellSpacing();
    virtual bool IsMagic() const { return false; }

private:
    size_t FindSlotIndex(const TItemUid& uid) const;
    bool IsItemFound(const TItemUid& uid);
    // Puts the item widgets on this inventory's strip in their cells, slot
    // by slot in display order. A saved file may hold one item in several
    // slots: each of them has its own cell, so that their widgets do not
    // pile up in the first one.
    void PlaceItemWidgets();
    // The inventory that holds items of this kind (the owner's answer, else this one).
    CInventory& InventoryFor(const CInventoryItem& item);

    TSlotList m_slots;
    IInventoryOwner* m_owner = nullptr;
    // Delayed calls watch it: once the inventory is gone they do nothing.
    TLifeToken m_life;
};

class CMagicInventory : public CInventory {
public:
    explicit CMagicInventory(IInventoryOwner* owner = nullptr) : CInventory(owner) {}

    CInventoryWidget* GetWidget() override;
    TVec2f GetItemPosition(const CInventoryItem& item) override { return CInventory::GetItemPosition(item); }

protected:
    bool IsMagic() const override { return true; }
};

// The interface scene on layer UI (a scene that offers IUiSceneServices), or null.
CBaseScene* GetUiScene();
IUiSceneServices* GetUiSceneServices();
// Its strip "Inventory" or "MagicInventory", or null.
CInventoryWidget* GetUiStrip(bool magic);

} // namespace Orv
