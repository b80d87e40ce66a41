// The hint button of a game scene: a search over the scene's quests, its
// drag sources and the navigation links for the next useful thing to do.
#include <boost/python.hpp>
#include <boost/shared_ptr.hpp>

#include "Scenery/scene/GameScene.h"
#include "Scenery/scene/PocketScene.h"
#include "Scenery/scene/SceneKinds.h"
#include "Scenery/core/SceneHost.h"
#include "Scenery/widget/WidgetSet.h"
#include "Scenery/widget/Widget.h"
#include "data/GameData.h"

namespace bp = boost::python;

namespace Orv {

namespace {

// (0, 0) stands for "no point found" throughout the search, so a real hint point must not be
// exactly there.
bool IsZero(const irr::core::vector2df& p) { return p.X == 0.f && p.Y == 0.f; }

irr::core::vector2df Centre(CWidget* w) {
    const TVec2f c = w->GetCenter();
    return irr::core::vector2df(c.X, c.Y);
}

} // namespace

// Returns the first widget that takes this item and is present and clickable in the given scene,
// or null when there is none or the scene is null. Only the scene's drop records are consulted,
// not whether the player has the item; FindHint tests that beforehand.
CWidget* CBaseGameScene::FindDropTargetWidget(CBaseScene* scene, const GuidT<GUID_INVENTORY_ITEM>& item) {
    if (!scene)
        return nullptr;
    // A record whose widget is missing or closed does not hide a later one.
    for (const TDragDropInventoryInfoPtr& record : scene->GetItemDropRecords()) {
        if (!record || record->draguid != item)
            continue;
        CWidget* w = scene->GetWidgets().Find(record->dropuid);
        if (w && w->GetClickable())
            return w;
    }
    return nullptr;
}

bool CBaseGameScene::CallHintEvent(const irr::core::vector2df& from, const irr::core::vector2df& to) {
    // With no script bound there is nothing to call, and the result only tells whether this scene
    // is still attached. PlayerClickHint takes false as "no hint shown".
    if (!m_hintEvent.IsBound())
        return !IsDetached();
    return CallScript("GameScene.PlayerClickHint", [&](const TScriptCallPass& pass) {
        m_hintEvent.Call2(pass, m_scriptInstance, MakeScriptPosition(from.X, from.Y), MakeScriptPosition(to.X, to.Y));
    });
}

// Runs the search, then hands the points to the script event. The event is called even when
// nothing was found, with zero points, after "hint1" has been shown. The result is true only if
// the event succeeded and a point exists.
bool CBaseGameScene::PlayerClickHint() {
    if (scenetype == Generated::SceneType_comics || scenetype == Generated::SceneType_tutorial)
        return false;
    irr::core::vector2df from(0.f, 0.f), to(0.f, 0.f);
    FindHint(from, to);
    if (IsZero(from))
        ShowHintText("hint1");
    // A hint script that changed the player showed no hint of this game.
    if (!CallHintEvent(from, to))
        return false;
    return !IsZero(from) || !IsZero(to);
}

// Three searches in order: this scene's quests, drag sources, then quests behind links. Each later
// one runs only while the point is still zero. Showing a text does not end the search by itself,
// so a text from one stage can be followed by a text from the next.
void CBaseGameScene::FindHint(irr::core::vector2df& from, irr::core::vector2df&) {
    ISceneQuestView& host = GetSceneQuestView();
    IApplication& app = GetApplication();
    // Any engine scene on SCENE, where no close-up is up.
    CBaseScene* target = AsBaseScene(PlayScene(app, false));
    // The target is the current play scene, or else the one on SCENE, or else this scene. Its
    // widgets and uid are what the drop, drag and link searches below go by, while the drag
    // records and the links come from this scene.
    if (!target)
        target = AsBaseScene(app.GetScene(SCENE));
    if (!target)
        target = this;

    // 1. The quests of this scene.
    for (const TSceneQuest& quest : host.GetSceneQuests(uid)) {
        if (host.IsQuestCompleted(quest.uid) || !host.IsQuestStarted(quest.uid) || !quest.showHint)
            continue;
        if (quest.objective == QUEST_OBJ_CLICK) {
            // The text comes before the widget lookup. If the widget is not found the loop still
            // ends, but the point stays zero and the drag sources are tried next.
            ShowHintText(quest.hasAward ? "hint8" : "hint2");
            if (CWidget* w = FindWidgetByText(quest.objparam))
                from = Centre(w);
            LogHint(quest.id);
            break;
        }
        if (quest.objective == QUEST_OBJ_MG) {
            ShowHintText("hint3");
            // This objective is given a fixed point instead of a widget's centre. It is not zero,
            // so the later stages are skipped.
            from.set(512.f, 384.f);
            LogHint(quest.id);
            break;
        }
        if (quest.objective == QUEST_OBJ_USEITEM) {
            const GuidT<GUID_INVENTORY_ITEM> item = StringToGuid<GUID_INVENTORY_ITEM>(quest.objparam);
            // A quest whose item is not yet found with its parts gives no hint, and the loop goes
            // on to the next quest. The same happens when no open drop target exists, so one
            // blocked quest does not hide a later one.
            if (!host.IsItemFoundWithParts(item))
                continue;
            if (CWidget* drop = FindDropTargetWidget(target, item)) {
                LogHint(quest.id);
                from = Centre(drop);
                ShowHintText("hint4");
                break;
            }
        }
    }

    // 2. Drag sources: the last in uid order gives the point.
    if (IsZero(from)) {
        for (const auto& entry : target->GetWidgets().GetUidMap()) {
            CWidget* w = entry.second;
            for (const TDragDropWidgetInfoPtr& record : m_dragDrops) {
                if (record->draguid != w->uid || !w->GetClickable())
                    continue;
                ShowHintText("hint5");
                from = Centre(w);
                GetAppLog().SetColor(2) << "DragDrop on current scene";
                // Leaves only the record loop. The widget loop goes on, so with two matching
                // widgets the text is shown twice and the second one's centre remains.
                break;
            }
        }
    }

    // 3. Quests behind the navigation links out of the target scene.
    if (!IsZero(from))
        return;
    const std::vector<Generated::MNavLink>* links = GetLocationLinks();
    CGameData* data = app.GetGameData();
    if (!links)
        return;
    for (const Generated::MNavLink& link : *links) {
        if (link.startuid != target->uid)
            continue;
        for (const TSceneQuest& quest : host.GetSceneQuests(link.enduid)) {
            // Wider than the test for this scene's own quests: behind a link, a quest that is
            // merely ready to start counts too, since going there is what starts it off.
            if (host.IsQuestCompleted(quest.uid) || !quest.showHint ||
                !(host.IsQuestStarted(quest.uid) || IsQuestReadyToStart(quest)))
                continue;
            CWidget* start = m_widgets->Find(link.startw);
            const bool startUsable = start && start->GetClickable();
            const int obj = quest.objective;
            if (obj == QUEST_OBJ_MG || obj == QUEST_OBJ_CLICK || obj == QUEST_OBJ_SCRIPT ||
                obj == QUEST_OBJ_DRAGDROP) {
                boost::shared_ptr<TSceneInfoCacheItem> info;
                if (!data || !data->m_sceneInfoCache.Get(link.enduid, info) || !info)
                    continue;
                // A dialog scene already visited is passed over if its quest has a finishAfter
                // entry; otherwise the hint would keep pointing back at it.
                if (info->scenetype == Generated::SceneType_character_dialog && host.IsSceneVisited(link.enduid) &&
                    !quest.finishAfter.empty())
                    continue;
                // Shown before the start widget is checked. With a missing or unclickable widget
                // the player gets the text but no point, and the next quest is tried.
                ShowHintText("hint6");
                if (startUsable) {
                    from = Centre(start);
                    LogHint(quest.id);
                    break;
                }
            } else if (obj == QUEST_OBJ_USEITEM) {
                if (host.IsItemFoundWithParts(StringToGuid<GUID_INVENTORY_ITEM>(quest.objparam))) {
                    ShowHintText("hint7");
                    if (startUsable) {
                        LogHint(quest.id);
                        from = Centre(start);
                        break;
                    }
                }
            }
            // A find in this link has already left the loop, so a point seen here comes from an
            // earlier link. It ends this link's quests after the first one that gets this far. The
            // loop over links itself is not ended, so a later link whose quest succeeds at once
            // replaces the earlier point.
            if (from.X != 0.f && from.Y != 0.f)
                break;
        }
    }
}

} // namespace Orv
