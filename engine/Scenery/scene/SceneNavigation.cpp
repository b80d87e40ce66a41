// Navigation links and quest highlights of a scene: link widgets get their
// click expressions and are clickable only while the quests open the link;
// widgets that quests point at are highlighted through the scene script's
// SET_SYSTEM_PARTICLE and CLEAR_SYSTEM_PARTICLE events.
#include <functional>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Scenery/animator/ParticleAnimatorOld.h"
#include "Scenery/scene/BaseScene.h"
#include "Scenery/core/SceneHost.h"
#include "Scenery/widget/WidgetSet.h"
#include "Scenery/widget/Widget.h"
#include "data/GameData.h"
#include "data/Quest.h"

namespace Orv {

namespace {

// A static vector lets LinksOf hand back a reference even when there is no game data. A local one
// would be gone before the caller's loop began.
const std::vector<Generated::MNavLink>& NoLinks() {
    static const std::vector<Generated::MNavLink> none;
    return none;
}

// Null without an application, without game data, or when the cache has nothing for the uid, so
// callers test the pointer before reading the scene type.
boost::shared_ptr<TSceneInfoCacheItem> SceneInfo(const GuidT<GUID_SCENE>& uid) {
    boost::shared_ptr<TSceneInfoCacheItem> info;
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    if (data)
        data->m_sceneInfoCache.Get(uid, info);
    return info;
}

bool IsHiddenObjectType(int type) {
    return type == Generated::SceneType_ho || type == Generated::SceneType_pair_ho ||
           type == Generated::SceneType_cardinal_ho;
}

} // namespace

// The links of the scene's location, in file order.
static const std::vector<Generated::MNavLink>& LinksOf(CBaseScene& scene) {
    // Without game data the result is an empty list, not null, so the loops over it simply do
    // nothing.
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    if (!data)
        return NoLinks();
    return data->GetSceneScriptStorage(scene.GetStoryline())->GetNavLinks();
}

// Unlike LinksOf, this tells "no data" (null) from "no links" (an empty list). The pointer leads
// into the storage's own list, not to a copy.
const std::vector<Generated::MNavLink>* CBaseScene::GetLocationLinks() {
    CGameData* data = GetApplication().GetGameData();
    if (!data)
        return nullptr;
    CSceneScriptStorage* storage = data->GetSceneScriptStorage(GetStoryline());
    return storage ? &storage->GetNavLinks() : nullptr;
}

// Open while some visit quest, active or completed, names the end scene and that scene is not
// completed. For one such quest: pending, the link is closed; active, it opens; completed, it
// stays open; once the scene itself is completed it closes for good as far as quests go.
bool CBaseScene::IsNavLinkOpen(IWidget* widget, const GuidT<GUID_SCENE>& endScene) {
    ISceneQuestView& host = GetSceneQuestView();
    // Asked first because it outranks the quests: a completed scene stays closed even if an active
    // quest still sends the player there.
    if (host.IsSceneCompleted(endScene))
        return false;
    auto namesEnd = [&endScene](const GuidT<GUID_QUEST>& uid) {
        const Quest::CQuest* q = Quest::FindQuest(uid);
        return q && q->obj == Quest::OBJ_VISIT && StringToGuid<GUID_SCENE>(q->objparam) == endScene;
    };
    for (const auto& uid : host.GetActiveQuests())
        if (namesEnd(uid))
            return true;
    // Completed quests count too, otherwise the link would shut as soon as the visit quest was
    // done, with the scene behind it still unfinished.
    for (const auto& uid : host.GetCompletedQuests())
        if (namesEnd(uid))
            return true;
    return false;
}

// Matches the widget at either end of a link, and the first match in file order wins. On false,
// out is left as it was.
bool CBaseScene::FindNavLink(IWidget* widget, Generated::MNavLink& out) {
    if (!widget)
        return false;
    for (const Generated::MNavLink& link : LinksOf(*this)) {
        if (link.endw == widget->uid || link.startw == widget->uid) {
            out = link;
            return true;
        }
    }
    return false;
}

// Direction matters: a link from A to B does not answer for B to A. On false, out is left as it
// was.
bool CBaseScene::FindNavLinkBetween(const GuidT<GUID_SCENE>& start, const GuidT<GUID_SCENE>& end,
                                    Generated::MNavLink& out) {
    for (const Generated::MNavLink& link : LinksOf(*this)) {
        if (link.startuid == start && link.enduid == end) {
            out = link;
            return true;
        }
    }
    return false;
}

// Handles both ends of each link: the start widget leads forward, the end widget leads back.
// Expressions are added to what the widgets already hold and nothing is cleared, so a second run
// over the same widgets would add them again.
void CBaseScene::SetupNavLinkClicks() {
    for (const Generated::MNavLink& link : LinksOf(*this)) {
        CWidget* start = link.startuid == uid ? GetWidgets().Find(link.startw) : nullptr;
        if (start) {
            // Set before the scene info is asked for, so a link whose end scene has no info still
            // gets its clickable state, just no expression.
            start->SetClickable(IsNavLinkOpen(start, link.enduid));
            if (auto end = SceneInfo(link.enduid)) {
                std::string call;
                switch (end->scenetype) {
                case Generated::SceneType_pocket:
                    // A close-up opened from a close-up goes to SUBPOCKET, which leaves the first
                    // one in place on POCKET.
                    call = scenetype == Generated::SceneType_pocket ? "ChangeSceneByGuid (SCENELAYER.SUBPOCKET, '"
                                                                    : "ChangeSceneByGuid (SCENELAYER.POCKET, '";
                    break;
                case Generated::SceneType_character_dialog:
                    call = "ChangeSceneByGuid (SCENELAYER.CHARACTER_DIALOG, '";
                    break;
                default:
                    call = "ChangeSceneByGuid (SCENELAYER.SCENE, '";
                    break;
                }
                // Gives, for instance, "ChangeSceneByGuid (SCENELAYER.POCKET, '<uid>') or True".
                // The "or True" makes the expression true whatever the call returns. It goes ahead
                // of the expressions already there.
                start->GetClickExpressions().push_front(call + GuidToString(link.enduid) + "') or True");
            }
        }
        CWidget* back = link.enduid == uid ? GetWidgets().Find(link.endw) : nullptr;
        if (back) {
            // The way back does not depend on quests, so IsNavLinkOpen is not asked.
            back->SetClickable(true);
            if (auto self = SceneInfo(uid)) {
                // An ordinary scene goes back by changing to the link's start scene. A close-up is
                // only destroyed, as the scene it was opened from is still on its own layer.
                if (self->scenetype != Generated::SceneType_pocket) {
                    back->GetClickExpressions().push_back("ChangeSceneByGuid (SCENELAYER.SCENE, '" +
                                                          GuidToString(link.startuid) + "') or True");
                } else if (IScene* pocket = g_Application ? g_Application->GetScene(POCKET) : nullptr) {
                    Generated::MNavLink between;
                    // A link from the scene on POCKET to this one means this close-up was opened
                    // over that one, so only SUBPOCKET is destroyed.
                    if (FindNavLinkBetween(pocket->uid, uid, between))
                        back->GetClickExpressions().push_front("DestroyScene (SCENELAYER.SUBPOCKET)");
                } else {
                    back->GetClickExpressions().push_back("DestroyScene (SCENELAYER.POCKET)");
                }
            }
        }
    }
    // Comes after the loop, when every link widget found here has its clickable state and
    // expressions.
    SetupWidgetCursors();
}

// Asks the quests again for the forward links and strips the highlight from those that are not
// clickable. It adds no highlight; that is left to UpdateNavLinkParticles. The way back is not
// touched.
void CBaseScene::UpdateNavLinkWidgets() {
    ISceneAppHost& host = GetSceneAppHost();
    for (const Generated::MNavLink& link : LinksOf(*this)) {
        CWidget* start = link.startuid == uid ? GetWidgets().Find(link.startw) : nullptr;
        if (start) {
            start->SetClickable(IsNavLinkOpen(start, link.enduid));
            // The particle's script changed the player: the links after it
            // are the old game's.
            if (!start->cli) {
                start->ClearRenderAnimators();
                if (!ClearSystemParticle(start->id))
                    return;
            }
        }
        host.UpdateSound();
    }
}

// Adds highlights to open links by the type of scene they lead to. Closed links are passed over
// here, as UpdateNavLinkWidgets clears them.
void CBaseScene::UpdateNavLinkParticles() {
    ISceneQuestView& host = GetSceneQuestView();
    for (const Generated::MNavLink& link : LinksOf(*this)) {
        CWidget* w = link.startuid == uid ? GetWidgets().Find(link.startw) : nullptr;
        if (!w || !IsNavLinkOpen(w, link.enduid))
            continue;
        auto end = SceneInfo(link.enduid);
        if (!end)
            continue;
        const int type = end->scenetype;
        // Other types, character dialogs among them, get no highlight. Mini-games and close-ups
        // fall through to the last branch below.
        const bool known = IsHiddenObjectType(type) || type == Generated::SceneType_none ||
                           type == Generated::SceneType_mg || type == Generated::SceneType_pocket;
        if (!known)
            continue;
        // A particle script that changed the player ends the walk.
        if (!w->cli) {
            w->ClearRenderAnimators();
            if (!ClearSystemParticle(w->id))
                return;
            continue;
        }
        if (IsHiddenObjectType(type)) {
            const int difficulty = host.GetDifficulty();
            // A widget that already has a render animator is left alone, so repeated updates do
            // not stack effects on it.
            if (w->GetRenderAnimatorCount() != 0)
                continue;
            // Difficulty 1 leaves the effect to the scene script, 0 adds the glitter directly, and
            // any other value shows nothing.
            if (difficulty == 1) {
                if (!SetSystemParticle(w->id))
                    return;
            } else if (difficulty == 0) {
                // The area glitter over the link.
                w->AddRenderAnimator(IWidget::TAnimatorPtr(new CParticleAnimator_Old(
                    "UI/GRAPHICS/particles/area_ho_particle.ptc", "area_ho_particle", true)));
            }
        } else if (type == Generated::SceneType_none) {
            if (w->GetRenderAnimatorCount() != 0)
                continue;
            const std::string endText = GuidToString(link.enduid);
            for (const auto& q : host.GetActiveQuests()) {
                const Quest::CQuest* quest = Quest::FindQuest(q);
                // An ordinary scene is highlighted only for an active visit quest with
                // spark_obj_param set. The script call stands last in the condition, so it runs
                // only for a quest that matches.
                if (quest && quest->spark_obj_param && quest->obj == Quest::OBJ_VISIT &&
                    quest->objparam == endText && !SetSystemParticle(w->id))
                    return;
            }
        } else if (w->GetRenderAnimatorCount() == 0) {
            if (!SetSystemParticle(w->id))
                return;
        }
    }
}

// Records in m_questWidgets which widgets the quests of this scene point at; UpdateQuestWidgets
// then walks those pairs. Pending quests are included, so a pair is already there when its quest
// becomes active.
void CBaseScene::UpdateWidgetsByQuestState() {
    ISceneQuestView& host = GetSceneQuestView();
    const std::vector<std::vector<GuidT<GUID_QUEST>>> sets = {host.GetPendingQuests(), host.GetActiveQuests(),
                                                             host.GetCompletedQuests()};
    // A std::function because the visitor calls itself for the children, which a plain auto lambda
    // cannot do by name.
    std::function<void(IWidget*)> visit = [&](IWidget* w) {
        for (const auto& set : sets) {
            for (const auto& quid : set) {
                const Quest::CQuest* q = Quest::FindQuest(quid);
                if (!q || q->scene != uid)
                    continue;
                if (q->obj == Quest::OBJ_CLICK || q->obj == Quest::OBJ_DRAGDROP) {
                    if (StringToGuid<GUID_WIDGET>(q->objparam) == w->uid)
                        m_questWidgets.push_back({quid, w->uid});
                } else if (q->obj == Quest::OBJ_USEITEM) {
                    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
                    const auto item = StringToGuid<GUID_INVENTORY_ITEM>(q->objparam);
                    if (!data || !data->m_items.Find(item))
                        continue;
                    // A use-item quest names the item, not the widget. The drop records join the
                    // two: the widget counts if a record lets that item be dropped on it.
                    for (const auto& drop : m_itemDrops)
                        if (drop && drop->draguid == item && drop->dropuid == w->uid)
                            m_questWidgets.push_back({quid, w->uid});
                }
            }
        }
        for (IWidget* child : w->GetChildren())
            visit(child);
    };
    for (CWidget* w : GetWidgets().GetDrawList())
        visit(w);
}

void CBaseScene::UpdateQuestWidgets() {
    ISceneQuestView& host = GetSceneQuestView();
    const bool pocket = scenetype == Generated::SceneType_pocket;
    // Each answers whether the scene is still attached: a particle script
    // that changed the player ends the walk.
    auto highlight = [this, pocket](CWidget* w) {
        if (!pocket)
            return SetSystemParticle(w->id);
        // After the pocket's opening effect (the scheduler runs nothing of a
        // detached scene).
        const std::string id = w->id;
        // The id is captured instead of the widget pointer, since the widget may be gone when the
        // call is due. No script has run yet, so the answer is true.
        m_scheduler.Schedule(500, [this, id] { (void)SetSystemParticle(id); });
        return true;
    };
    auto clear = [this](CWidget* w) {
        w->ClearRenderAnimators();
        return ClearSystemParticle(w->id);
    };
    // A script may change the list: the walk goes over a copy.
    const auto pairs = m_questWidgets;
    for (const auto& pair : pairs) {
        const Quest::CQuest* q = Quest::FindQuest(pair.first);
        // Looked up by uid at each step, because a script run for an earlier pair may have removed
        // the widget.
        CWidget* w = GetWidgets().Find(pair.second);
        if (!q || q->scene != uid || !w)
            continue;
        const bool completed = host.IsQuestCompleted(q->uid);
        const bool active = host.IsQuestActive(q->uid);
        const bool plain = w->GetRenderAnimatorCount() == 0;
        bool attached = true;
        switch (q->obj) {
        case Quest::OBJ_CLICK:
            // A click quest needs a reason to shine: spark_obj_param or an award. With neither, an
            // active quest leaves its widget plain.
            if (completed)
                attached = clear(w);
            else if (active && (q->spark_obj_param || !q->award.IsNull()) && w->cli && plain)
                attached = highlight(w);
            break;
        case Quest::OBJ_USEITEM:
            if (completed)
                attached = clear(w);
            else if (w->cli && plain)
                attached = highlight(w);
            else if (!w->cli && !plain)
                attached = clear(w);
            break;
        case Quest::OBJ_DRAGDROP:
            if (completed)
                attached = clear(w);
            else if (active && plain)
                attached = highlight(w);
            break;
        default:
            break;
        }
        if (!attached)
            return;
    }
}

} // namespace Orv
