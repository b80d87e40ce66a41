// Item drag and drop: an inventory item is picked up from its strip,
// carried with the pointer and, on the next left press over a play layer,
// used on a scene target, combined with another part, or sent back with a
// hint. A right press cancels the drag.
#include <boost/python.hpp>

#include <cstdlib>

#include "gameplay/ItemDrag.h"

#include "Scenery/animator/EnvelopeAnimator.h"
#include "Scenery/scene/BaseScene.h"
#include "Scenery/scene/PocketScene.h"
#include "Scenery/core/SceneHost.h"
#include "data/GameData.h"
#include "data/InventoryItem.h"
#include "gameplay/Inventory.h"
#include "gameplay/InventoryItemWidget.h"
#include "gameplay/InventoryWidget.h"
#include "platform/IApplication.h"
#include "platform/Log.h"
#include "scripting/ScriptEngine.h"

namespace Orv {

namespace {

// The string groups of the three hint lists.
const char* const kHintsA = "d662dce9-6608-443b-83bc-b79330053b54";
const char* const kHintsB = "8f9422ab-589d-461b-a993-9e884e134802";
const char* const kHintsC = "a662dce9-6608-443b-83bc-b79330053b54";

// Screen boxes that overlap or touch.
bool Intersect(const TRect& a, const TRect& b) {
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

// The record is held here: the body may start another drag, which replaces
// the drag's record and its handlers while this one still runs. False when
// the scene is detached after it (the body changed the player) or was
// before: what the drop does next belongs to the old game.
[[nodiscard]] bool RunHandler(const TDragDropInventoryInfoPtr record, bool badDrop, CBaseScene* scene, const char* context) {
    if (scene && scene->IsDetached())
        return false;
    CScriptHandler* handler = record ? (badDrop ? &record->badDropHandler : &record->dropHandler) : nullptr;
    if (!handler || !scene || !handler->IsBound())
        return true;
    return scene->CallScript(context,
                             [&](const TScriptCallPass& pass) { handler->Invoke(pass, scene->GetScriptInstance()); });
}

// The interface scene on layer UI, as the drag sees it.
IUiSceneServices* UiServices(IItemDragHost& host) { return dynamic_cast<IUiSceneServices*>(host.GetScene(UI)); }

bool HasUiScene(IItemDragHost& host) {
    IScene* s = host.GetScene(UI);
    return dynamic_cast<IUiSceneServices*>(s) && dynamic_cast<CBaseScene*>(s);
}

} // namespace

CInventoryItemWidget* CItemDrag::DraggedItem() {
    // A widget that a rebuild of its strip deleted ends the drag quietly.
    if (m_draggedItem && !m_draggedRef.Refers(m_draggedItem))
        ForgetDraggedItem();
    return m_draggedItem;
}

void CItemDrag::LoadDropHints(CIntlString& strings) {
    const auto fill = [&strings](std::vector<TIntlText>& list, const char* group) {
        list.clear();
        CIntlString::TGroup* g = strings.GetGroup(GuidFromString(group), false);
        if (g)
            for (const auto& kv : *g)
                list.push_back(kv.second);
    };
    fill(m_dropHintsA, kHintsA);
    fill(m_dropHintsB, kHintsB);
    fill(m_dropHintsC, kHintsC);
}

const std::vector<TIntlText>& CItemDrag::GetDropHints(char list) const {
    return list == 'B' ? m_dropHintsB : list == 'C' ? m_dropHintsC : m_dropHintsA;
}

const TIntlText* CItemDrag::PickHint(const std::vector<TIntlText>& list) {
    // The C library's generator, never seeded: every run shows the same
    // hints in the same order. The draw is taken modulo one less than the
    // count, so the last entry is never shown; a single entry is shown as
    // it is rather than dividing by zero.
    if (list.empty())
        return nullptr;
    if (list.size() == 1)
        return &list.front();
    return &list[static_cast<size_t>(std::rand()) % (list.size() - 1)];
}

const TIntlText* CItemDrag::BadMagicItemDrop(int slot) {
    const std::string name = "BAD_MAG_ITEM_DROP" + std::to_string(slot);
    for (const TIntlText& t : m_dropHintsB)
        if (t.type == name)
            return &t;
    return nullptr;
}

IWidget* CItemDrag::FindDropTargetWidget(IScene* scene, const GuidT<GUID_INVENTORY_ITEM>& item) {
    CBaseScene* s = dynamic_cast<CBaseScene*>(scene);
    if (!s)
        return nullptr;
    for (const auto& r : s->GetItemDropRecords()) {
        if (!r || r->draguid != item)
            continue;
        IWidget* w = s->FindWidget(r->dropuid);
        if (w && w->GetClickable())
            return w;
    }
    return nullptr;
}

bool CItemDrag::ClickKeepsItemDragged() {
    if (CPocketScene* pocket = dynamic_cast<CPocketScene*>(m_host.GetScene(POCKET)); pocket && pocket->IsClosing())
        return true;
    IWidget* clicked = m_host.GetLastClickedWidget();
    CBaseScene* scene = m_host.GetDropScene();
    if (!clicked || !scene)
        return false;
    Generated::MNavLink link;
    if (!scene->FindNavLink(clicked, link))
        return false;
    boost::shared_ptr<TSceneInfoCacheItem> info;
    return m_host.GetGameData().m_sceneInfoCache.Get(link.enduid, info) && info &&
           info->scenetype == Generated::SceneType_pocket;
}

// ---------------------------------------------------------------------------
// Picking up

bool CItemDrag::TryBeginItemDrag(IScene* scene) {
    if (!dynamic_cast<CBaseScene*>(scene) || !HasUiScene(m_host) || !m_host.GetSavedGame())
        return false;
    CInventoryItemWidget* w = dynamic_cast<CInventoryItemWidget*>(m_host.GetHoveredWidget());
    if (!w || !w->GetItem() || w->IsFlying())
        return false;
    w->SetRenderAfterUi(true);
    BeginItemDrag(scene, w);
    // The interface's compo-drop events run scripts, which may remove the
    // item (its widget goes with it) or change the player.
    const TLifeWatch alive = w->GetLifeToken().Watch();
    m_host.GetSavedGame()->GetInventoryFor(*w->GetItem()).HighlightCompoParts(w->GetItem()->uid, true);
    if (!alive.Gone())
        w->BringToFront();
    return true;
}

void CItemDrag::BeginItemDrag(IScene* scene, IWidget* widget) {
    CInventoryItemWidget* w = dynamic_cast<CInventoryItemWidget*>(widget);
    CBaseScene* s = dynamic_cast<CBaseScene*>(scene);
    if (!w || !w->GetItem())
        return;
    if (s) {
        for (const auto& r : s->GetItemDropRecords()) {
            if (r && r->draguid == w->GetItem()->uid) {
                w->BringToFront();
                m_host.BeginDrag(w, w->GetX(), w->GetY(), r);
                return;
            }
        }
    }
    m_host.BeginDrag(w, w->GetX(), w->GetY(), TDragDropInventoryInfoPtr());
}

void CItemDrag::BeginDrag(IWidget* widget, float x, float y, const TDragDropInventoryInfoPtr& record) {
    IUiSceneServices* ui = UiServices(m_host);
    CInventoryItemWidget* w = dynamic_cast<CInventoryItemWidget*>(widget);
    if (!ui || !w)
        return;
    ui->HideTooltip("tooltip", 0);
    w->SetScaleXY(1.5f, 1.5f);
    const float* mouse = m_host.GetMousePosition();
    const TVec2f topLeft(mouse[0] - w->GetWidth() * 0.5f, mouse[1] - w->GetHeight() * 0.5f);
    IInventoryOwner* game = m_host.GetSavedGame();
    if (!game || !w->GetItem())
        return;
    if (CInventoryWidget* strip = game->GetInventoryFor(*w->GetItem()).GetWidget())
        w->SetPosition(strip->PointScreenToLocalV(topLeft));
    w->SetVisible(true);
    w->SetShadowEnabled(false);
    m_draggedItem = w;
    m_draggedRef.Assign(w);
    m_dragOffset[0] = mouse[0] - x;
    m_dragOffset[1] = mouse[1] - y;
    m_dragRecord = record;
    m_host.SetExternalDragActive(true);
    GetAppLog() << "Begin Drag: Item " << w->id;
}

void CItemDrag::ForgetDraggedItem() {
    m_draggedItem = nullptr;
    m_draggedRef.Reset();
}

void CItemDrag::Reset() {
    ForgetDraggedItem();
    m_dragRecord.reset();
}

// ---------------------------------------------------------------------------
// Dropping

bool CItemDrag::DropDraggedItem(IScene* scene, bool withMessages) {
    CBaseScene* s = dynamic_cast<CBaseScene*>(scene);
    CInventoryItemWidget* w = DraggedItem();
    if (!s || !w || !w->GetItem())
        return false;
    CInventoryItem* item = w->GetItem();
    w->SetRenderAfterUi(false);
    m_host.SetExternalDragActive(false);
    // Every script below (the interface's compo-drop events, the scene's
    // MULTI_USE, the drop bodies) may remove the dragged item, its target or
    // the other part, or change the player: what was held before a script
    // is looked up again after it. (The item records are the game data's
    // and stay.)
    if (IInventoryOwner* game = m_host.GetSavedGame()) {
        game->GetInventoryFor(*item).HighlightCompoParts(item->uid, false);
        w = DraggedItem();
        if (!w)
            return true;
    }

    // A use that a quest of this scene waits for.
    if (m_dragRecord && m_host.IsItemUseExpected(m_dragRecord->draguid, s->uid)) {
        const CBaseScene::TItemDropList records = s->GetItemDropRecords();
        for (const auto& r : records) {
            if (!r || r->draguid != item->uid)
                continue;
            IWidget* target = s->FindWidget(r->dropuid);
            if (!target || !target->GetClickable())
                continue;
            if (item->type == Generated::ItemType_group && m_host.GetInventory() &&
                !m_host.GetInventory()->AreAllPartsFound(item->uid))
                continue;
            target->SetCursor(std::string());
            if (!Intersect(target->GetScreenBoundingBox(), w->GetScreenBoundingBox()))
                continue;
            m_dragRecord = r;
            IInventoryOwner* game = m_host.GetSavedGame();
            if (!game || !game->GetInventoryFor(*item).HasItem(item->uid) || item->consume) {
                FinalizeItemUse(target);
                return true;
            }
            // A kept item: the scene's MULTI_USE may take the use.
            if (w->GetAlphaF() <= 0.99f)
                return false;
            target->SetClickable(false);
            CBaseScene* current = m_host.GetDropScene();
            const TLifeWatch sceneAlive = s->GetLifeToken().Watch();
            const GuidT<GUID_WIDGET> targetUid = target->uid;
            if (current && current->MultiItemUsed(target->id, item->Id))
                return false;
            // Its MULTI_USE changed the player: the use is the old game's.
            if (!sceneAlive.Gone() && s->IsDetached()) {
                ForgetDraggedItem();
                return true;
            }
            target = sceneAlive.Gone() ? nullptr : s->FindWidget(targetUid);
            if (item->multiquest) {
                FinalizeItemUse(target);
                return true;
            }
            // The target stays unclickable: the next drop on it fails with a hint.
            return false;
        }
    }

    // Two parts of one drop-composite (or a part and the composite).
    if (m_host.GetInventory() && CInventory::IsCompoDropPart(item->uid)) {
        CInventory& inv = *m_host.GetInventory();
        CItemTreeStorage::TNode* node = m_host.GetGameData().m_items.Find(item->uid);
        CInventoryItem* compo = node && node->GetParent() ? node->GetParent()->GetValue() : nullptr;
        std::vector<GuidT<GUID_INVENTORY_ITEM>> held;
        for (const auto& slot : inv.GetSlots())
            held.push_back(slot->GetUid());
        for (const auto& uid : held) {
            if (uid == item->uid)
                continue;
            CInventoryItemWidget* other = inv.FindItemWidget(uid);
            CInventoryItem* otherItem = other ? other->GetItem() : nullptr;
            if (!otherItem || !Intersect(other->GetScreenBoundingBox(), w->GetScreenBoundingBox()))
                continue;
            CItemTreeStorage::TNode* otherNode = m_host.GetGameData().m_items.Find(uid);
            const bool sameCompo = otherItem == compo ||
                                   (otherNode && otherNode->GetParent() && otherNode->GetParent()->GetValue() == compo);
            if (!sameCompo)
                continue;
            const IInventoryOwner* game = m_host.GetSavedGame();
            if (IUiSceneServices* ui = UiServices(m_host))
                ui->CombineCompoDropItem(other->id);
            // The rebuild deletes the dragged widget: it is forgotten first.
            ForgetDraggedItem();
            // A script of the event that changed the player leaves the
            // parts with the game they belong to.
            if (m_host.GetSavedGame() == game && m_host.GetInventory())
                m_host.GetInventory()->CombineItems(*item, *otherItem);
            return true;
        }
    }

    // A failure: the item goes back, with a hint. The bad-drop body may
    // remove the item (RemoveItem, SyncItemWidgets): the widget is looked up again.
    BadDropItem(true);
    if (CInventoryItemWidget* back = DraggedItem())
        back->SetVisible(true);
    ForgetDraggedItem();
    IUiSceneServices* ui = UiServices(m_host);
    if (!ui)
        return false;
    if (withMessages) {
        const TIntlText* hint = nullptr;
        if (item->type == Generated::ItemType_group && m_host.GetInventory() &&
            !m_host.GetInventory()->AreAllPartsFound(item->uid))
            hint = PickHint(m_dropHintsC);
        else if (item->type == Generated::ItemType_magic)
            hint = BadMagicItemDrop(item->magic_slot);
        else
            hint = PickHint(m_dropHintsA);
        if (hint) {
            ui->ShowTooltip("upper_tooltip", false, true, hint->text);
            ui->HideTooltip("upper_tooltip", 6000);
        }
    }
    return true;
}

void CItemDrag::FlyItemBack(bool animated) {
    CInventoryItemWidget* w = DraggedItem();
    IUiSceneServices* ui = UiServices(m_host);
    IInventoryOwner* game = m_host.GetSavedGame();
    if (!w || !ui || !w->GetItem() || !game)
        return;
    w->ScrollIntoView();
    CInventory& inv = game->GetInventoryFor(*w->GetItem());
    CInventoryWidget* strip = inv.GetWidget();
    const float half = strip ? strip->GetCellSize() * 0.5f : 0.f;
    const TVec2f slot = inv.GetItemPosition(*w->GetItem());
    if (animated) {
        const TVec2f from = w->GetPosition() + w->GetPivot();
        const TVec2f to = slot + TVec2f(half, half);
        ui->FlyItem(w, from, to, 0);
        GetAppLog() << "Item fly from " << from.X << "; " << from.Y << ", to " << to.X << "; " << to.Y;
    } else {
        w->SetPosition(slot);
        const float fit = w->GetFitScale();
        w->SetScaleXY(fit, fit);
    }
}

void CItemDrag::BadDropItem(bool animated) {
    FlyItemBack(animated);
    m_host.PlaySoundEvent("use_bad");
    // The bad drop's last step.
    if (m_dragRecord)
        (void)RunHandler(m_dragRecord, true, m_host.GetDropScene(), "App.BadDropItem.Drop");
}

void CItemDrag::FinalizeItemUse(IWidget* target) {
    CInventoryItemWidget* w = DraggedItem();
    if (!w || !w->GetItem())
        return;
    const GuidT<GUID_INVENTORY_ITEM> item = w->GetItem()->uid;
    // The drop body and the quests' scripts may remove the target or change
    // the player: the target's uid is read first, and the host asks the
    // current saved game for its quest engine afresh after each script.
    const bool hasTarget = target != nullptr;
    const GuidT<GUID_WIDGET> targetUid = target ? target->uid : GuidT<GUID_WIDGET>();
    // A script of the drop (its body, a quest's end script) that changes the
    // player detaches the scene: the quests that would hear of the use next,
    // and the inventory it would be taken from, are the new game's.
    CBaseScene* scene = m_host.GetDropScene();
    const TLifeWatch sceneAlive = scene ? scene->GetLifeToken().Watch() : TLifeWatch();
    const auto detached = [&] { return scene && !sceneAlive.Gone() && scene->IsDetached(); };
    if (m_dragRecord && !RunHandler(m_dragRecord, false, scene, "App.DropItem.Drop")) {
        ForgetDraggedItem();
        return;
    }
    m_host.OnItemUsed(item);
    if (detached()) {
        ForgetDraggedItem();
        return;
    }
    if (hasTarget)
        m_host.OnMultiUseItemUsed(item, targetUid);
    if (detached()) {
        ForgetDraggedItem();
        return;
    }
    // RemoveItem deletes the widget: it is forgotten first.
    ForgetDraggedItem();
    if (IInventoryOwner* game = m_host.GetSavedGame(); game && game->IsItemUsedUp(item))
        if (CInventory* inv = m_host.FindInventoryForItem(item))
            inv->RemoveItem(item);
    if (IUiSceneServices* ui = UiServices(m_host))
        ui->HideTooltip("upper_tooltip", 0);
    m_host.SyncInventories();
}

void CItemDrag::StopDrag(bool animated) {
    if (!DraggedItem() || m_host.IsDragDropActive())
        return;
    FlyItemBack(animated);
    m_draggedItem->SetVisible(true);
    ForgetDraggedItem();
}

void CItemDrag::CancelDrag(bool animated) {
    // A right press ends the drag whatever the flags say: the item returns
    // first, then the scenes' own drags, then the flag.
    if (DraggedItem()) {
        FlyItemBack(animated);
        m_draggedItem->SetVisible(true);
        if (IInventoryOwner* game = m_host.GetSavedGame(); game && m_draggedItem->GetItem())
            game->GetInventoryFor(*m_draggedItem->GetItem())
                .HighlightCompoParts(m_draggedItem->GetItem()->uid, false);
        // The compo-drop events' scripts may have removed the item.
        if (DraggedItem())
            m_draggedItem->SetRenderAfterUi(false);
        ForgetDraggedItem();
    }
    for (int layer = LAYER_COUNT - 1; layer >= 0; --layer)
        if (IScene* s = m_host.GetScene(layer)) {
            try {
                s->CancelActiveDrag();
            } catch (const XAbstractMethodCall&) {
                // a scene without drags of its own
            }
        }
    m_host.SetExternalDragActive(false);
}

void CItemDrag::DragWStopRender(uint64_t time) {
    if (!DraggedItem())
        return;
    m_draggedItem->SetAlpha(0);
    m_draggedItem->AddAnimator(
        MakeEnvelope(Generated::AnimatorField_alpha, Generated::EnvelopeType_linear, 0.f, 1.f, time, 1));
}

} // namespace Orv
