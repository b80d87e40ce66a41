// The slot list of an inventory and its combined items.
#include "gameplay/Inventory.h"

#include <algorithm>
#include <map>

#include "Scenery/scene/BaseScene.h"
#include "Scenery/core/SceneHost.h"
#include "Scenery/widget/WidgetSet.h"
#include "data/GameData.h"
#include "data/RuntimeUid.h"
#include "gameplay/InventoryHost.h"
#include "gameplay/InventoryItemWidget.h"
#include "gameplay/InventoryWidget.h"
#include "platform/IApplication.h"
#include "platform/Log.h"
#include "resources/ImageLoader.h"
#include "resources/Sprite.h"
#include "resources/TextureInfo.h"

namespace Orv {

namespace {

// Keeps the ordered list of held item uids and makes the interface strip show it. The slot list
// leads: items are looked up by uid in the game data's tree, and widgets are made from the slots
// and placed in slot order. Adding an item inserts a slot, tells the owner, makes a widget and
// schedules two later passes that build composites and merge group parts; removing one closes the
// cells up. Strip and game data are looked up at each use and may be null, so slots can change
// while no interface scene is there.
typedef CItemTreeStorage::TNode TItemNode;

TItemNode* FindNode(const TItemUid& uid) {
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    return data ? data->m_items.Find(uid) : nullptr;
}

// Null has two causes: the uid has no node in the tree, or its node carries no item.
CInventoryItem* FindTreeItem(const TItemUid& uid) {
    TItemNode* node = FindNode(uid);
    return node ? node->GetValue() : nullptr;
}

// The item of the node's parent; null for a top-level item.
CInventoryItem* ParentItem(const TItemUid& uid) {
    TItemNode* node = FindNode(uid);
    TItemNode* parent = node ? node->GetParent() : nullptr;
    return parent ? parent->GetValue() : nullptr;
}

// False for a top-level item and for an unknown uid, since neither has a parent item to compare.
bool ParentHasType(const TItemUid& uid, Generated::ItemType type) {
    CInventoryItem* parent = ParentItem(uid);
    return parent && parent->type == type;
}

} // namespace

// ---------------------------------------------------------------------------
// The interface scene

CBaseScene* GetUiScene() {
    // The scene on the layer counts only if the same object is both an IUiSceneServices and a
    // CBaseScene; the second cast goes across from IScene and gives null otherwise.
    IScene* s = g_Application ? g_Application->GetScene(UI) : nullptr;
    return dynamic_cast<IUiSceneServices*>(s) ? dynamic_cast<CBaseScene*>(s) : nullptr;
}

IUiSceneServices* GetUiSceneServices() {
    return dynamic_cast<IUiSceneServices*>(g_Application ? g_Application->GetScene(UI) : nullptr);
}

CInventoryWidget* GetUiStrip(bool magic) {
    IUiSceneServices* ui = GetUiSceneServices();
    if (!ui)
        return nullptr;
    IWidget* strip = magic ? ui->GetMagicInventoryStrip() : ui->GetInventoryStrip();
    CInventoryWidget* w = dynamic_cast<CInventoryWidget*>(strip);
    // The strip must agree with the kind asked for: a strip of the other kind is treated as none,
    // so that normal and magic items never mix through this lookup.
    return w && w->IsMagicStrip() == magic ? w : nullptr;
}

// ---------------------------------------------------------------------------
// CInventorySlot

CInventoryItem* CInventorySlot::GetItem() const { return FindTreeItem(m_uid); }

void CInventorySlot::LoadSprites() {
    // Set before the early return, so a slot whose item is not in the tree is tried once by the
    // getters and then keeps its empty sprites.
    m_loaded = true;
    CInventoryItem* item = GetItem();
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    if (!item || !data)
        return;
    m_sprite = item->CreateSprite();
    TTextureInfoPtr info;
    // The shadow is found by name beside the item's texture: a path "items/key" gives
    // "items/key_sh". Without texture info the shadow pointer stays empty and only the sprite is
    // set.
    if (data->m_itemTextures.Get(item->tex, info) && info)
        m_shadow = CreateSpriteByPath(data->m_itemTextures, info->GetPath() + "_sh");
}

boost::shared_ptr<ISprite> CInventorySlot::GetSprite() {
    if (!m_loaded)
        LoadSprites();
    return m_sprite;
}

boost::shared_ptr<ISprite> CInventorySlot::GetShadowSprite() {
    if (!m_loaded)
        LoadSprites();
    return m_shadow;
}

// ---------------------------------------------------------------------------
// CInventory: slots

CInventory::CInventory(IInventoryOwner* owner) : m_owner(owner) {}

CInventory::~CInventory() { Clear(); }

// Looked up anew on each call and not stored, so a change of interface scene leaves no old strip
// pointer behind here.
CInventoryWidget* CInventory::GetWidget() { return GetUiStrip(false); }

CInventoryWidget* CMagicInventory::GetWidget() { return GetUiStrip(true); }

int CInventory::GetCellSize() {
    if (CInventoryWidget* strip = GetWidget())
        return strip->GetCellSize();
    return IsMagic() ? 75 : 50;
}

int CInventory::GetCellSpacing() {
    if (CInventoryWidget* strip = GetWidget())
        return strip->GetCellSpacing();
    return 39;
}

// Gives the first slot of the uid, or the slot count when it is not held; callers test the result
// against m_slots.size() before using it as an index.
size_t CInventory::FindSlotIndex(const TItemUid& uid) const {
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i]->GetUid() == uid)
            return i;
    return m_slots.size();
}

bool CInventory::HasItem(const TItemUid& uid) const { return FindSlotIndex(uid) < m_slots.size(); }

CInventorySlot* CInventory::FindSlot(const TItemUid& uid) {
    const size_t i = FindSlotIndex(uid);
    return i < m_slots.size() ? m_slots[i].get() : nullptr;
}

CInventorySlot* CInventory::FindSlot(const CInventoryItem& item) { return FindSlot(item.uid); }

CInventoryItem* CInventory::GetItem(const TItemUid& uid) { return HasItem(uid) ? FindTreeItem(uid) : nullptr; }

void CInventory::Clear() { m_slots.clear(); }

// Neither duplicates nor missing tree items are refused, so one uid may end up in several slots
// and GetItem of a slot may be null; the code that walks the slots has to allow for both.
void CInventory::RestoreSlot(const TItemUid& uid) {
    if (!FindTreeItem(uid)) {
        GetAppLog().BeginError() << "Inventory: item " << GuidToString(uid)
                                 << " is not in the item tree; its slot is kept without a widget";
        GetAppLog();
    }
    m_slots.emplace_back(new CInventorySlot(uid));
}

bool CInventory::IsItemFound(const TItemUid& uid) { return m_owner && m_owner->IsItemFound(uid); }

// Without an owner each item belongs to this inventory; with one, the answer may be the other
// inventory, so callers must not assume it is this one.
CInventory& CInventory::InventoryFor(const CInventoryItem& item) {
    return m_owner ? m_owner->GetInventoryFor(item) : *this;
}

bool CInventory::IsGroupItem(const TItemUid& uid) {
    CInventoryItem* item = FindTreeItem(uid);
    return item && item->type == Generated::ItemType_group;
}

bool CInventory::IsGroupPart(const TItemUid& uid) { return ParentHasType(uid, Generated::ItemType_group); }

bool CInventory::IsCompoDropPart(const TItemUid& uid) { return ParentHasType(uid, Generated::ItemType_compo_drop); }

// True also for an uid that is not in the tree and for an item without children. With a null owner
// nothing counts as found, so one child with an item is enough for false.
bool CInventory::AreAllPartsFound(const TItemUid& uid) {
    TItemNode* node = FindNode(uid);
    if (!node)
        return true;
    for (TItemNode* child : node->GetChildren())
        if (child->GetValue() && !IsItemFound(child->GetValue()->uid))
            return false;
    return true;
}

int CInventory::GetVisibleItemCount() {
    int count = 0;
    for (const auto& slot : m_slots) {
        CInventoryItem* parent = ParentItem(slot->GetUid());
        // A part is left out only while its group item is held too. Slots holding a group, two of
        // its parts and one plain item count as 2; without the group item the other three count as
        // 3.
        if (parent && parent->type == Generated::ItemType_group && HasItem(parent->uid))
            continue;
        ++count;
    }
    return count;
}

// Measured from the widgets' current screen boxes, so the answer depends on the scroll position
// and on the widgets having been placed already. Gives 0 without a strip or a frame around it.
int CInventory::GetItemsInView() {
    CInventoryWidget* strip = GetWidget();
    IWidget* frame = strip ? strip->GetParent() : nullptr;
    if (!frame)
        return 0;
    const TRect box = frame->GetScreenBoundingBox();
    int count = 0;
    for (const auto& slot : m_slots) {
        CInventoryItemWidget* w = FindItemWidget(slot->GetUid());
        if (w && w->GetScreenBoundingBox().IsInside(box))
            ++count;
    }
    return count;
}

// ---------------------------------------------------------------------------
// Positions

TVec2f CInventory::GetItemPosition(const CInventoryItem& item) {
    // One cell plus the gap. Without a strip this is 50 + 39 = 89, so the third counted slot
    // starts at x = 2 * 89 + 1 = 179; for the magic inventory it is 75 + 39 = 114.
    const float pitch = float(GetCellSize() + GetCellSpacing());
    int index = 0;
    for (const auto& slot : m_slots) {
        // The match is tested before the group test, so a held group part still gets a position,
        // although it does not move the index on for the slots after it. With an item in several
        // slots the first one answers.
        if (slot->GetUid() == item.uid)
            return TVec2f(index * pitch + 1.f, 1.f);
        CInventoryItem* parent = ParentItem(slot->GetUid());
        if (parent && parent->type == Generated::ItemType_group && HasItem(parent->uid))
            continue;
        ++index;
    }
    return TVec2f(0.f, 0.f);
}

TVec2f CInventory::GetItemTargetPosition(const CInventoryItem& item) {
    // Choices in order: an ordinary item flies to its own cell, a part of a held group to the
    // group's cell, a part whose sibling is in flight to the sibling's goal, and otherwise to the
    // point its own strip gives.
    if (!IsGroupPart(item.uid))
        return GetItemPosition(item);
    CInventoryItem* group = ParentItem(item.uid);
    if (group && HasItem(group->uid))
        return GetItemPosition(*group);
    CInventoryWidget* normal = GetUiStrip(false);
    if (normal) {
        if (CInventoryItemWidget* sibling = normal->FindPairedItem(item.uid)) {
            TVec2f end;
            if (sibling->GetFlightEnd(end)) {
                // The flight end is treated as a centre and turned into a top left corner: an end
                // of (200, 120) with cells of 50 gives (175, 95).
                const float half = GetCellSize() * 0.5f;
                return end - TVec2f(half, half);
            }
        }
    }
    CInventoryWidget* own = InventoryFor(item).GetWidget();
    return own ? own->GetContentSize(item) : GetItemPosition(item);
}

// ---------------------------------------------------------------------------
// Adding and removing

CInventoryItemWidget* CInventory::AddItem(const TItemUid& uid, bool found, bool playSound) {
    // An item already held changes nothing: no second slot, no report to the owner, no new passes.
    // The result may still be null when its widget is not on the strip, so null alone does not
    // mean the item is missing from the slots.
    if (HasItem(uid))
        return FindItemWidget(uid);
    CInventoryItem* item = FindTreeItem(uid);
    if (!item)
        return nullptr;
    if (m_slots.size() >= kMaxSlots) {
        GetAppLog().BeginError() << "Inventory: item " << GuidToString(uid) << " not added; the inventory holds "
                                 << kMaxSlots << " items, as many as it can";
        GetAppLog();
        return nullptr;
    }

    std::unique_ptr<CInventorySlot> slot(new CInventorySlot(uid));
    slot->LoadSprites();
    auto at = m_slots.end();
    // A group or drop-composite takes the place of its first held part, so it appears where the
    // player saw the part. With slots A, P1, B, P2 it goes in before P1. Other types, and combined
    // items with no part held, go to the end.
    if (item->type == Generated::ItemType_group || item->type == Generated::ItemType_compo_drop) {
        at = std::find_if(m_slots.begin(), m_slots.end(), [&](const std::unique_ptr<CInventorySlot>& s) {
            CInventoryItem* parent = ParentItem(s->GetUid());
            return parent && parent->uid == uid;
        });
    }
    m_slots.insert(at, std::move(slot));

    // The slot is in the list by now, so if the owner's handler asks for the same uid it is
    // already held and a nested AddItem returns at once.
    if (found && m_owner)
        m_owner->OnItemFound(uid, playSound);

    IInventoryHost& host = GetInventoryHost();
    // The delayed calls may run after the saved game and this inventory are gone; each holds the
    // watch and must test it before touching any member.
    const TLifeWatch alive = m_life.Watch();
    // Group parts do not scroll the strip, since their place is the group item's cell rather than
    // a new one at the end.
    if (GetUiScene() && !IsGroupPart(uid)) {
        host.Schedule(500, [alive] {
            if (alive.Gone())
                return;
            // The strip is fetched when the call runs, not when it is scheduled, because the
            // interface scene may have changed during the 500 ms.
            if (CInventoryWidget* strip = GetUiStrip(false))
                strip->ScrollToEnd(true);
        });
    }
    // Both passes look at the whole inventory again when they run and not just at this item, so
    // several pending calls after quick pickups do no double work: a later one finds the parts
    // already replaced.
    host.Schedule(1500, [this, alive] {
        if (!alive.Gone())
            BuildCompositeItems();
    });
    host.Schedule(1500, [this, alive] {
        if (!alive.Gone())
            MergeGroupItems();
    });
    GetAppLog() << "New item by guid added: " << GuidToString(uid);
    // The slot stays even when this gives null for want of an interface scene; SyncItemWidgets
    // makes the widget later.
    return AddItemWidget(*item);
}

CInventoryItemWidget* CInventory::AddItemWidget(const CInventoryItem& item) {
    CBaseScene* ui = GetUiScene();
    if (!ui) {
        GetAppLog().SetColor(4) << "CInventory::AddItemWidget: can't get ui scene";
        return nullptr;
    }
    // The widget is bound to the tree's own item, not to the reference passed in, which might be a
    // copy.
    CInventoryItem* treeItem = FindTreeItem(item.uid);
    CInventoryWidget* strip = InventoryFor(item).GetWidget();
    if (!treeItem || !strip) {
        GetAppLog().BeginError() << "CInventory::AddItemWidget: no strip for item " << item.Id;
        GetAppLog();
        return nullptr;
    }
    // Group items need the counting widget: MergeGroupItems casts to it to show the found and
    // total numbers, and a plain widget would show none.
    CInventoryItemWidget* w = treeItem->type == Generated::ItemType_group
                                  ? new CNumericInvItemWidget(ui, nullptr, std::string(), treeItem)
                                  : new CInventoryItemWidget(ui, nullptr, std::string(), treeItem);
    CInventoryWidget* normal = GetUiStrip(false);
    CInventoryWidget* magic = GetUiStrip(true);
    // The number for the runtime uid counts the children of both strips, a missing strip as 0: 4
    // normal and 2 magic children give 6.
    const uint32_t n = uint32_t((normal ? normal->GetChildren().size() : 0) + (magic ? magic->GetChildren().size() : 0));
    w->uid = MakeRuntimeUid<GUID_WIDGET>(n);
    if (ui->GetWidgets().Find(w->uid))
        GetAppLog() << "Non unique uid generated: " << GuidToString(w->uid);
    GetAppLog() << "New inventory widget guid generated: " << GuidToString(w->uid) << " for item "
                << GuidToString(item.uid);

    CInventorySlot* slot = FindSlot(item.uid);
    // HighlightCompoParts hands this id to the interface to name the widget, so a change of its
    // form also changes what the interface's script receives.
    w->id = item.Id + " ItemWidget";
    w->SetVisible(true);
    w->SetClickable(true);
    // An item that is not held here has no slot, and its widget is then made without sprites.
    if (slot) {
        w->SetSprite(slot->GetSprite());
        w->SetShadowSprite(slot->GetShadowSprite());
    }
    const float cell = float(GetCellSize());
    w->SetWidth(cell);
    w->SetHeight(cell);
    // The pivot is the middle of the cell, (25, 25) for a cell of 50, so that scaling or turning
    // keeps the widget centred.
    w->SetPivotXY(cell * 0.5f, cell * 0.5f);
    w->SetPosition(GetItemPosition(item));
    w->i_alpha = true;
    w->SetColor(TColor_t(255, 255, 255, 255));
    w->SetCursor("hand");
    strip->AddChild(w);
    return w;
}

void CInventory::SyncItemWidgets() {
    CInventoryWidget* strip = GetWidget();
    if (!GetUiScene() || !strip)
        return;
    GetAppLog() << "Item widgets syncronization";
    // Widget pointers taken before this call no longer stand for anything on the strip; callers
    // look them up again with FindItemWidget.
    strip->RemoveAllChildren();
    for (size_t i = 0; i < m_slots.size(); ++i) {
        CInventoryItem* item = m_slots[i]->GetItem();
        if (item)
            AddItemWidget(*item);
    }
    // Needed after the loop because AddItemWidget places by uid and would put the widgets of an
    // item held twice into the same first cell.
    PlaceItemWidgets();
    if (!m_owner)
        return;
    for (const TItemUid& award : m_owner->GetCompletedAwardItems()) {
        CInventoryItem* item = FindTreeItem(award);
        // An award already found is not given again, even if it has been used and is no longer
        // held. One that is missing is added as found, so the next sync passes over it.
        if (!item || IsItemFound(award))
            continue;
        CInventory& own = InventoryFor(*item);
        if (!own.HasItem(award))
            own.AddItem(award, true, true);
    }
}

// Matches widgets to slots by uid and by order of appearance. With slots X, A, X and a pitch of
// 89, the first X widget goes to x = 1, A to 90 and the second X widget to 179.
void CInventory::PlaceItemWidgets() {
    CInventoryWidget* strip = GetWidget();
    if (!strip)
        return;
    // The widgets of each item in child order; the n-th slot of an item takes the n-th.
    std::map<TItemUid, std::vector<CInventoryItemWidget*>> widgets;
    for (IWidget* child : strip->GetChildren()) {
        CInventoryItemWidget* w = dynamic_cast<CInventoryItemWidget*>(child);
        if (w && w->GetItem())
            widgets[w->GetItem()->uid].push_back(w);
    }
    std::map<TItemUid, size_t> taken;
    const float pitch = float(GetCellSize() + GetCellSpacing());
    int index = 0;
    for (const auto& slot : m_slots) {
        const TItemUid& uid = slot->GetUid();
        auto found = widgets.find(uid);
        // A reference into the map that starts at 0 for a new uid; the increment below moves on to
        // that item's next widget for its next slot.
        size_t& next = taken[uid];
        if (found != widgets.end() && next < found->second.size())
            found->second[next++]->SetPosition(TVec2f(index * pitch + 1.f, 1.f));
        // The same walk as GetItemPosition's: a group part whose group is
        // held here shares the next cell.
        CInventoryItem* parent = ParentItem(uid);
        if (parent && parent->type == Generated::ItemType_group && HasItem(parent->uid))
            continue;
        ++index;
    }
}

// Searches this inventory's strip alone and gives the first match, so for an item held twice it is
// the widget first in child order.
CInventoryItemWidget* CInventory::FindItemWidget(const TItemUid& uid) {
    CInventoryWidget* strip = GetWidget();
    if (!strip)
        return nullptr;
    for (IWidget* child : strip->GetChildren()) {
        CInventoryItemWidget* w = dynamic_cast<CInventoryItemWidget*>(child);
        if (w && w->GetItem() && w->GetItem()->uid == uid)
            return w;
    }
    return nullptr;
}

bool CInventory::RemoveItemWidget(const TItemUid& uid) {
    CInventoryItemWidget* w = FindItemWidget(uid);
    if (!w)
        return false;
    CInventoryWidget* strip = GetWidget();
    strip->RemoveChild(w, true);
    return true;
}

// The uid is read again after the slot is erased, so callers must not pass a reference that lives
// in that slot, such as its GetUid(); BuildCompositeItems and MergeGroupItems pass copies.
bool CInventory::RemoveItem(const TItemUid& uid) {
    const size_t index = FindSlotIndex(uid);
    if (index >= m_slots.size())
        return false;
    CInventoryWidget* strip = GetWidget();
    // Read before anything is removed, since a shorter strip may no longer need scrolling; the
    // value decides below whether to scroll at all.
    const bool scrollNeeded = strip && strip->IsScrollNeeded();
    CInventoryItem* item = m_slots[index]->GetItem();

    RemoveItemWidget(uid);
    m_slots.erase(m_slots.begin() + std::ptrdiff_t(index));
    // Held parts leave together with their group item. Removing a composite or drop-composite does
    // not touch other slots.
    if (item && item->type == Generated::ItemType_group) {
        for (size_t i = 0; i < m_slots.size();) {
            CInventoryItem* parent = ParentItem(m_slots[i]->GetUid());
            if (parent && parent->uid == uid) {
                RemoveItemWidget(m_slots[i]->GetUid());
                // The next slot moves into index i, so i advances only when nothing was erased;
                // the widget goes first because its uid is read from the slot.
                m_slots.erase(m_slots.begin() + std::ptrdiff_t(i));
            } else {
                ++i;
            }
        }
    }
    // The widgets left go to their slots: the cells close up.
    if (strip) {
        PlaceItemWidgets();
        // Comes after placing, as GetItemsInView reads the new boxes. If 8 cells are visible and 7
        // widgets lie in view, a strip that had to scroll before is moved to its end to fill the
        // gap.
        if (GetItemsInView() < strip->GetVisibleCellCount() && scrollNeeded)
            strip->ScrollToEnd(true);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Combined items

void CInventory::HighlightCompoParts(const TItemUid& uid, bool highlight) {
    if (!IsCompoDropPart(uid))
        return;
    IUiSceneServices* ui = GetUiSceneServices();
    CInventoryItem* parent = ParentItem(uid);
    if (!ui || !parent)
        return;
    // The events run the interface's script, which may add or remove items
    // (and with them slots and widgets): the names are collected first.
    std::vector<std::string> ids;
    for (const auto& slot : m_slots) {
        if (slot->GetUid() == uid)
            continue;
        CInventoryItem* other = ParentItem(slot->GetUid());
        // Comparing pointers is enough, because both come from the same tree and siblings share
        // one parent node.
        if (other != parent)
            continue;
        if (CInventoryItemWidget* w = FindItemWidget(slot->GetUid()))
            ids.push_back(w->id);
    }
    for (const std::string& id : ids) {
        // Fetched again for each id, since the script run by the previous event may have taken the
        // interface scene away.
        ui = GetUiSceneServices();
        if (!ui)
            return;
        if (highlight)
            ui->AnimCompoDropItem(id);
        else
            ui->ClearCompoDropItem(id);
    }
}

void CInventory::MergeGroupItems() {
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    if (!data)
        return;
    struct TGroup {
        TItemUid uid;
        std::vector<TItemUid> parts;
    };
    // Uids are copied out of the tree before any slot changes, so the second loop does not depend
    // on tree nodes while AddItem and RemoveItem call the owner and the widgets.
    std::vector<TGroup> groups;
    for (TItemNode* node : data->m_items.GetRoot().GetChildren()) {
        CInventoryItem* item = node->GetValue();
        if (!item || item->type != Generated::ItemType_group)
            continue;
        // A used-up group would otherwise come back, because its parts still count as found.
        if (m_owner && m_owner->IsItemUsedUp(item->uid))
            continue;
        TGroup g;
        g.uid = item->uid;
        for (TItemNode* child : node->GetChildren())
            if (child->GetValue())
                g.parts.push_back(child->GetValue()->uid);
        groups.push_back(g);
    }
    for (const TGroup& g : groups) {
        int found = 0;
        for (const TItemUid& part : g.parts) {
            // A part without a widget counts as well: it was merged earlier. One still flying
            // waits for a later pass. Of 5 parts with 3 found and one of these in flight, the
            // count shown is 2 of 5.
            CInventoryItemWidget* w = FindItemWidget(part);
            if (IsItemFound(part) && (!w || !w->IsFlying()))
                ++found;
        }
        if (found == 0)
            continue;
        if (!HasItem(g.uid)) {
            // Added while the parts are still held, so the group takes the first part's place.
            // AddItem schedules another merge, which finds the group held and does not add it
            // again.
            AddItem(g.uid, true, false);
            if (CInventoryItem* item = FindTreeItem(g.uid))
                GetAppLog() << "Main group item added: " << item->Id;
        }
        if (CNumericInvItemWidget* w = dynamic_cast<CNumericInvItemWidget*>(FindItemWidget(g.uid)))
            w->SetCount(found, int(g.parts.size()));
        for (const TItemUid& part : g.parts) {
            CInventoryItemWidget* w = FindItemWidget(part);
            // Parts in flight keep slot and widget so the animation can finish, as do parts with
            // no widget on this strip.
            if (!w || w->IsFlying())
                continue;
            GetAppLog() << "Part of group item deleted: " << w->id;
            // The drag ends before the widget is removed, as the dragged widget may be this very
            // part.
            GetInventoryHost().StopDrag();
            RemoveItem(part);
        }
    }
}

void CInventory::BuildCompositeItems() {
    std::map<TItemUid, std::vector<TItemUid>> held;
    // The map is sorted by uid; this list keeps the order in which composites first appear in the
    // slots, so results are added in that order.
    std::vector<TItemUid> order;
    for (const auto& slot : m_slots) {
        CInventoryItem* parent = ParentItem(slot->GetUid());
        if (!parent || parent->type != Generated::ItemType_compo)
            continue;
        if (!held.count(parent->uid))
            order.push_back(parent->uid);
        held[parent->uid].push_back(slot->GetUid());
    }
    bool built = false;
    for (const TItemUid& compo : order) {
        TItemNode* node = FindNode(compo);
        // With 3 child nodes and 2 parts held the composite is left alone. Slots are changed only
        // from here on, after the walk over them has ended.
        if (!node || held[compo].size() < node->GetChildren().size())
            continue;
        for (const TItemUid& part : held[compo])
            RemoveItem(part);
        // A composite of this type goes to the end of the list, not to the place of a part.
        AddItem(compo, true, false);
        GetAppLog() << "Composite item built: " << node->GetValue()->Id;
        built = true;
    }
    // One rebuild after all composites, rather than one for each.
    if (built)
        SyncItemWidgets();
}

void CInventory::CombineItems(const CInventoryItem& dragged, const CInventoryItem& target) {
    // Only the dragged part's own drop-composite is built, and only when the
    // target belongs to it (a part of it or the composite itself).
    CInventoryItem* compo = ParentItem(dragged.uid);
    if (!compo || compo->type != Generated::ItemType_compo_drop)
        return;
    const bool targetBelongs = target.uid == compo->uid || ParentItem(target.uid) == compo;
    if (!targetBelongs)
        return;
    // Must come before the removals: AddItem finds the composite's place by its first held part.
    // Slots A, P1, B, P2 become A, C, P1, B, P2 and then A, C, B. If the composite is already
    // held, its slot stays where it is.
    CInventoryItemWidget* w = AddItem(compo->uid, true, false);
    // When the part was dropped on the composite itself, the target is the result and has to stay.
    if (target.type != Generated::ItemType_compo_drop)
        RemoveItem(target.uid);
    if (dragged.type != Generated::ItemType_compo_drop)
        RemoveItem(dragged.uid);
    GetAppLog() << "Composite item built: " << compo->Id;
    SyncItemWidgets();
    // The sync has replaced the widgets, so the one returned by AddItem must not be used any more.
    w = FindItemWidget(compo->uid);
    CInventoryWidget* strip = GetUiStrip(false);
    if (w && strip) {
        strip->ScrollToEnd(false);
        // ScrollLeft stops at the first cell; so does this walk.
        while (!w->IsInView() && strip->GetX() < 10.f) {
            const float x = strip->GetX();
            strip->ScrollLeft(false);
            // A position that did not change means no further step is possible; without this test
            // a widget that never comes into view would keep the loop running.
            if (strip->GetX() == x)
                break;
        }
    }
}

} // namespace Orv
