// Drag and drop of scene widgets: a press on a widget that a drag-drop record
// names picks it up, it follows the pointer, and the next press drops it on a
// target of one of its records or sends it back.
#include <cmath>

#include <boost/python.hpp>

#include "Scenery/scene/BaseScene.h"
#include "Scenery/core/SceneHost.h"
#include "Scenery/scene/SceneWidgetOps.h"
#include "Scenery/widget/WidgetSet.h"
#include "Scenery/widget/Widget.h"
#include "data/GameData.h"
#include "resources/IntlString.h"

namespace bp = boost::python;

namespace Orv {

namespace {

// Boxes that only touch count as overlapping.
bool BoxesOverlap(const TRect& a, const TRect& b) {
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

TVec2f DropPoint(CWidget* w, bool byPivot) {
    if (byPivot)
        return w->PointLocalToScreenV(w->GetPivot());
    const TVec2f p = w->GetScreenPos();
    return TVec2f(p.X + w->GetWidth() * 0.5f, p.Y + w->GetHeight() * 0.5f);
}

// The first quest of the list with the objective dragdrop on the widget.
bool FindDragQuest(ISceneQuestView& host, const std::vector<GuidT<GUID_QUEST>>& quests, const std::string& widgetUid,
                   GuidT<GUID_QUEST>& out) {
    for (const GuidT<GUID_QUEST>& q : quests) {
        TSceneQuest quest;
        if (host.GetQuest(q, quest) && quest.objective == QUEST_OBJ_DRAGDROP && quest.objparam == widgetUid) {
            out = q;
            return true;
        }
    }
    return false;
}

} // namespace

CWidget* CBaseScene::GetDraggedWidget() {
    if (m_dragged.uid.IsNull())
        return nullptr;
    CWidget* w = m_widgets ? m_widgets->Find(m_dragged.uid) : nullptr;
    if (w && SceneWidgets::IsInTree(m_widgets.get(), w))
        return w;
    // A script removed it: the drag is over, without events.
    m_dragged.Reset();
    m_dragRecord.reset();
    return nullptr;
}

bool CBaseScene::StartDrag(CWidget* w) {
    if (!w || GetDraggedWidget())
        return false;
    ISceneQuestView& host = GetSceneQuestView();
    TryShowTooltip(w);
    if (!ShowDragTooltip(w, host.GetPendingQuests()))
        ShowDragTooltip(w, host.GetActiveQuests());

    // A solved drag stays put.
    const std::string widgetUid = GuidToString(w->uid);
    for (const TSceneQuest& quest : host.GetSceneQuests(uid)) {
        if (quest.objective == QUEST_OBJ_DRAGDROP && quest.objparam == widgetUid) {
            if (host.IsQuestCompleted(quest.uid))
                return false;
            break;
        }
    }

    for (const TDragDropWidgetInfoPtr& record : m_dragDrops) {
        if (record->draguid != w->uid)
            continue;
        w->ClearRenderAnimators();
        w->ClearAnimators();
        m_dragged = TWidgetRef(m_layer, w->uid);
        m_dragStart = w->GetPosition();
        const float* mouse = GetApplication().GetMousePosition();
        const irr::core::vector2df pointer = mouse ? irr::core::vector2df(mouse[0], mouse[1]) : m_dragStart;
        m_grip = pointer - m_dragStart;
        m_dragRecord = record;
        w->CenterPivot();
        w->SetRenderAfterUi(true);
        OnCorrectAction();
        // The drag's hook (a search's) and body: one that changed the player
        // ends the start there; the drag of a scene the safe point replaces
        // leads nowhere.
        if (record->dragCallback && !RunDragCallback(record->dragCallback))
            return true;
        (void)CallScript("Scene.MouseDown.Drag",
                         [&](const TScriptCallPass& pass) { record->dragHandler.Invoke(pass, m_scriptInstance); });
        return true;
    }
    return false;
}

bool CBaseScene::Drop(const irr::core::vector2df&) {
    CWidget* dragged = GetDraggedWidget();
    if (!dragged)
        return false;
    ISceneQuestView& host = GetSceneQuestView();
    const std::vector<GuidT<GUID_QUEST>> activeQuests = host.GetActiveQuests();

    // The handlers may change the list: the walk goes over a copy.
    const TDragDropList records = m_dragDrops;
    for (const TDragDropWidgetInfoPtr& record : records) {
        if (!IsDropAllowed(dragged->id) || record->draguid != dragged->uid)
            continue;
        CWidget* target = m_widgets->Find(record->dropuid);
        if (!target)
            continue;
        if (record->dropclickable && !target->GetClickable())
            continue;
        bool hit;
        if (!dragdropmode) {
            hit = BoxesOverlap(dragged->GetScreenBoundingBox(), target->GetScreenBoundingBox());
        } else {
            const TVec2f d = DropPoint(target, dragdropbypivotmode) - DropPoint(dragged, dragdropbypivotmode);
            hit = std::sqrt(d.X * d.X + d.Y * d.Y) <= dragdropmodedistance;
        }
        if (!hit)
            continue;

        dragged->SetPosition(target->GetPosition());
        dragged->SetClickable(false);
        dragged->ClearAnimators();
        dragged->SetRotation(TAngle(0.f));
        dragged->SetRenderAfterUi(false);
        OnCorrectAction();
        // The drop's hook or body changed the player: the quest is the old
        // game's.
        const bool attached =
            (!record->dropCallback || RunDragCallback(record->dropCallback)) &&
            CallScript("Scene.MouseDown.Drop",
                       [&](const TScriptCallPass& pass) { record->dropHandler.Invoke(pass, m_scriptInstance); });
        GuidT<GUID_QUEST> quest;
        if (attached && FindDragQuest(host, activeQuests, GuidToString(record->draguid), quest))
            host.CompleteQuest(quest);
        m_dragged.Reset();
        m_dragRecord.reset();
        return true;
    }
    BadDrop();
    return true;
}

bool CBaseScene::BadDrop() {
    // The record is kept for the calls below even when a handler ends the drag.
    const TDragDropWidgetInfoPtr record = m_dragRecord;
    if (record) {
        // The widget goes back whatever the scripts did: no step in a game.
        if (!record->badDropCallback || RunDragCallback(record->badDropCallback))
            (void)CallScript("Scene.MouseDown.BadDrop",
                             [&](const TScriptCallPass& pass) { record->badDropHandler.Invoke(pass, m_scriptInstance); });
    }
    CancelDrag();
    if (CWidget* dragged = GetDraggedWidget()) {
        dragged->ClearAnimators();
        dragged->SetRotation(TAngle(0.f));
        dragged->SetPosition(m_dragStart);
        dragged->SetRenderAfterUi(false);
    }
    ShowDragParticle();
    m_dragged.Reset();
    m_dragRecord.reset();
    return true;
}

bool CBaseScene::CancelDrag() {
    const float* mouse = GetApplication().GetMousePosition();
    const irr::core::vector2df pointer = mouse ? irr::core::vector2df(mouse[0], mouse[1]) : irr::core::vector2df();
    // The cancel's last step: the caller puts the widget back either way.
    (void)CallEventPosition(SE_CANCEL_DRAG, pointer, "Scene.CancelDrag");
    return true;
}

bool CBaseScene::CancelActiveDrag() {
    if (GetDraggedWidget())
        return BadDrop();
    if (GetSceneInputHost().IsExternalDragActive())
        return CancelDrag();
    return false;
}

void CBaseScene::SetDragStart(float x, float y) {
    if (GetDraggedWidget())
        m_dragStart.set(x, y);
}

void CBaseScene::SetGripPosition(float x, float y) {
    if (GetDraggedWidget())
        m_grip.set(x, y);
}

std::string CBaseScene::GetDragId() {
    CWidget* dragged = GetDraggedWidget();
    return dragged ? dragged->id : std::string();
}

bool CBaseScene::RunDragCallback(const TDragCallback& callback) {
    if (IsDetached())
        return false;
    // A search's hook runs through the CallScript of the scene it belongs
    // to; this scene (a close-up over it) asks its own mark as well.
    const bool attached = callback();
    return attached && !IsDetached();
}

void CBaseScene::StartDragByWidgetId(const std::string& id) {
    if (RefuseWhenDetached("StartDragByWidgetId"))
        return;
    std::list<CWidget*> found;
    FindWidgetsById(id, found);
    if (!found.empty())
        StartDrag(found.front());
}

bool CBaseScene::ShowDragTooltip(CWidget* w, const std::vector<GuidT<GUID_QUEST>>& quests) {
    ISceneHost& host = GetSceneHost();
    IUiSceneServices* ui = GetUiServices();
    if (!w || host.GetDraggedItem() || !ui)
        return false;
    CGameData* data = GetApplication().GetGameData();
    for (const GuidT<GUID_QUEST>& q : quests) {
        TSceneQuest quest;
        if (!host.GetQuest(q, quest) || host.IsQuestCompleted(q) || quest.objective != QUEST_OBJ_USEITEM ||
            quest.scene != uid)
            continue;
        const GuidT<GUID_INVENTORY_ITEM> item = StringToGuid<GUID_INVENTORY_ITEM>(quest.objparam);
        if (!data || !data->m_items.Find(item))
            continue;
        for (const TDragDropInventoryInfoPtr& record : m_itemDrops) {
            if (record->draguid != item || record->dropuid != w->uid)
                continue;
            host.SetTooltipOwner(w);
            const TIntlText* text = data->m_strings.GetText(GuidT<GUID_STRING>(q.a, q.b, q.c, q.d), "TOOLTIP");
            if (text && !text->text.empty())
                ui->ShowTooltip("upper_tooltip", false, true, text->text);
            if (scenetype != Generated::SceneType_mg)
                ui->HideTooltip("upper_tooltip", 6000);
            return true;
        }
    }
    return false;
}

} // namespace Orv
