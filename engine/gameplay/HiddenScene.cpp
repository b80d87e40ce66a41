/*
 * Runs a hidden-object search from scene load to completion. Loading hides what the previous scene
 * already gave up, creates and activates the game, fills the list and reports a search that was
 * finished earlier. Clicks reach the game first; a find is marked in the saved state, announced to
 * the HIDDEN_FOUND script and, when nothing is left, reported to the host after a delay. Scripts
 * may change the player on the way, so the code stops on IsDetached or a false result before it
 * writes more. State pointers refer into the host's lists and must be collected again after a
 * script has run.
 */
#include "gameplay/HiddenScene.h"

#include <algorithm>

#include <boost/python.hpp>

#include "Scenery/scene/PocketScene.h"
#include "Scenery/core/SceneHost.h"
#include "Scenery/widget/TextWidget.h"
#include "Scenery/widget/Widget.h"
#include "Scenery/widget/WidgetSet.h"
#include "gameplay/HiddenObjectCheck.h"
#include "gameplay/HiddenObjectHost.h"
#include "scripting/ScriptEngine.h"
#include "sound/SoundEngine.h"

namespace bp = boost::python;

namespace Orv {

CHiddenScene::CHiddenScene() = default;

CHiddenScene::~CHiddenScene() = default;

// Also null before OnSceneLoad has created the game, so callers must test the result even on layer
// SCENE.
Internal::CHiddenObjectGame* CHiddenScene::GetGame() { return m_layer == SCENE ? m_game.get() : nullptr; }

// Null without a game or when the game supplies no template for the uid. The loops over saved
// states rely on this to skip entries that this scene does not know.
boost::shared_ptr<CHiddenObjectTemplate> CHiddenScene::GetHiddenTemplate(const GuidT<GUID_HIDDENOBJECT>& uid) {
    THiddenTemplatePtr t;
    if (Internal::CHiddenObjectGame* game = GetGame())
        game->GetTemplate(uid, t);
    return t;
}

// Asks without create, so the question itself never makes a list. A list that exists but is empty
// still counts as saved state.
bool CHiddenScene::HasSavedState() { return GetHiddenObjectHost().GetHiddenStates(uid, false) != nullptr; }

// Found states are included as well, so callers test the found flag themselves. The pointers lead
// into the host's vectors and hold only until those lists change.
void CHiddenScene::CollectRemainingHiddenObjects(std::vector<CHiddenObjectIngame*>& out) {
    out.clear();
    IHiddenObjectHost& host = GetHiddenObjectHost();
    const bool previous = !prev_ho_scene_uid.IsNull();
    auto add = [&out](IHiddenObjectHost::TStateList* list) {
        if (!list)
            return;
        for (CHiddenObjectIngame& state : *list)
            if (std::find(out.begin(), out.end(), &state) == out.end())
                out.push_back(&state);
    };
    if (HasSavedState() || previous)
        add(host.GetHiddenStates(uid, false));
    if (previous)
        add(host.GetHiddenStates(prev_ho_scene_uid, false));
}

// --- life of the scene ---------------------------------------------------------------

void CHiddenScene::OnSceneLoad() {
    CBaseGameScene::OnSceneLoad();
    // A set-up that changed the player: the object list and the completion
    // would be written into the new game.
    if (IsDetached())
        return;
    HidePreviouslyFoundObjects(prev_ho_scene_uid);
    // Created on whatever layer the scene lies; off layer SCENE it stays unused because GetGame
    // hides it.
    m_game.reset(new Internal::CHiddenObjectGame());
    // An activation hook that changed the player: the rows and the
    // completion asked below would be the new game's.
    if (Internal::CHiddenObjectGame* game = GetGame()) {
        game->Load();
        if (!game->Activate())
            return;
    }
    RefreshList();
    m_hiddenFoundEvent.Bind(m_scriptInstance, "HIDDEN_FOUND");
    // A finished scene is reported again on each load. The default host keeps completed scenes in
    // a set, so the repeat changes nothing there.
    if (GetGame() && IsSavedListComplete())
        ReportSceneCompleted();
    if (IsHiddenObjectCheckOn())
        CheckHiddenObjects();
}

void CHiddenScene::OnSceneUnLoad() {
    CBaseGameScene::OnSceneUnLoad();
    // The rows belong to the interface scene, which outlives this one's unloading, so their text
    // and markers have to be emptied explicitly.
    if (Internal::CHiddenObjectGame* game = GetGame())
        game->ClearList();
}

// States without a template neither block completion nor prove it: a non-empty list made up only
// of such states is not complete. An empty list with nothing carried over is complete, since
// all_of is true for an empty range.
bool CHiddenScene::IsSavedListComplete() {
    IHiddenObjectHost::TStateList* list = GetHiddenObjectHost().GetHiddenStates(uid, false);
    if (!list)
        return false;
    if (list->empty()) {
        // Nothing of its own to find: complete once what it carries over
        // from the earlier variant is found too.
        THiddenStates current;
        CollectRemainingHiddenObjects(current);
        return std::all_of(current.begin(), current.end(),
                           [this](const CHiddenObjectIngame* s) { return s->found || !GetHiddenTemplate(s->uid); });
    }
    bool any = false;
    for (const CHiddenObjectIngame& state : *list) {
        if (!GetHiddenTemplate(state.uid))
            continue;
        if (!state.found)
            return false;
        any = true;
    }
    return any;
}

void CHiddenScene::ReportSceneCompleted() { GetHiddenObjectHost().OnSceneCompleted(uid); }

void CHiddenScene::RefreshList() {
    if (Internal::CHiddenObjectGame* game = GetGame())
        game->RefreshList(1200);
}

void CHiddenScene::RefreshProgress() {
    // Only the redraw waits; the completion test below uses the states as they are now.
    m_scheduler.Schedule(200, [this] { RefreshList(); });
    THiddenStates current;
    CollectRemainingHiddenObjects(current);
    bool any = false, allFound = true;
    for (CHiddenObjectIngame* state : current) {
        const THiddenTemplatePtr t = GetHiddenTemplate(state->uid);
        if (!t)
            continue;
        any = true;
        if (state->found)
            continue;
        allFound = false;
        // The way into the close-up of an unfound pocket object gets the zoom cursor.
        if (t->type == Generated::HiddenObjectType_pocket)
            if (CWidget* zone = m_widgets->Find(t->lockwidget))
                zone->SetCursor("zoom");
    }
    // Without any known object nothing is reported, unlike IsSavedListComplete, which accepts an
    // empty list.
    if (any && allFound)
        ReportSceneCompleted();
}

// --- finds ------------------------------------------------------------------------------

void CHiddenScene::OnObjectFound(const CHiddenObjectIngame& state) {
    if (Internal::CHiddenObjectGame* game = GetGame())
        game->OnObjectFound(state);
}

// False means the player has changed and the caller must stop. Without a game there is nothing to
// activate, so only that question is answered.
bool CHiddenScene::DoActivateGame() {
    if (Internal::CHiddenObjectGame* game = GetGame())
        return game->Activate();
    return !IsDetached();
}

// Returns false when the event's script changed the player; the caller must then leave the saved
// states alone. Otherwise current comes back freshly collected, replacing whatever the caller had
// in it.
bool CHiddenScene::DoHiddenFound(CHiddenObjectIngame& state, THiddenStates& current) {
    Internal::CHiddenObjectGame* game = GetGame();
    // The game hears of the find before this function sets the found flag, so the order matters to
    // whatever OnObjectFound reads from the state.
    if (game)
        game->OnObjectFound(state);
    state.found = true;
    CollectRemainingHiddenObjects(current);
    for (CHiddenObjectIngame* s : current) {
        // The event fires at most once per find, for the first collected state with this uid, even
        // if both lists hold it.
        if (s->uid != state.uid)
            continue;
        const THiddenTemplatePtr t = GetHiddenTemplate(s->uid);
        // The event's script changed the player: the completion would be
        // the new game's.
        if (t && m_hiddenFoundEvent.IsBound() &&
            !CallScript("HiddenScene.HiddenFound",
                        [&](const TScriptCallPass& pass) { m_hiddenFoundEvent.Call1(pass, m_scriptInstance, bp::object(t->_name)); }))
            return false;
        break;
    }
    if (IsDetached())
        return false;
    // The event's script may have changed the saved game's hidden-object
    // lists (ClearProgressByStoryline, a checkpoint): the states are
    // collected again rather than read through the pointers taken before.
    CollectRemainingHiddenObjects(current);
    bool any = false;
    for (CHiddenObjectIngame* s : current) {
        if (!GetHiddenTemplate(s->uid))
            continue;
        any = true;
        if (!s->found)
            return true;
    }
    // The delay of 1750 equals kFlyStart 500 plus kFlyTime 1250, so the report comes as the last
    // object's flight reaches the list.
    if (any)
        m_scheduler.Schedule(kCompletionDelay, [this] { ReportSceneCompleted(); });
    return true;
}

void CHiddenScene::CollectObject(CWidget* widget) {
    SoundEvent("find_clue");
    FlyToList(widget, false);
}

void CHiddenScene::CollectObjectHidden(CWidget* widget) {
    SoundEvent("find_clue");
    FlyToList(widget, true);
}

void CHiddenScene::RemoveWidget(CWidget* widget) { m_widgets->Remove(widget, true); }

// --- input ------------------------------------------------------------------------------

bool CHiddenScene::TakesPressesNow() {
    Internal::CHiddenObjectGame* game = GetGame();
    return !game || game->IsInputEnabled();
}

bool CHiddenScene::OnWidgetClick(CWidget* widget) {
    Internal::CHiddenObjectGame* game = GetGame();
    // While input is disabled the game is not asked at all, and the click goes to the base scene
    // like one the game refuses.
    if (game && game->IsInputEnabled() && game->OnWidgetClicked(widget)) {
        // A click whose scripts changed the player counts for nothing more.
        if (!IsDetached())
            OnCorrectAction();
        return true;
    }
    return CBaseGameScene::OnWidgetClick(widget);
}

bool CHiddenScene::LMouseDown(const irr::core::vector2df& position) {
    Internal::CHiddenObjectGame* game = GetGame();
    if (game && game->IsInputEnabled()) {
        // Each press is counted before it is known whether it hits anything. Difficulty 0 keeps no
        // count, but Punish is scheduled all the same.
        if (GetSceneQuestView().GetDifficulty() != 0)
            SetMisclickCount(GetMisclickCount() + 1, GetApplication().GetTime());
        m_scheduler.Schedule(kPunishDelay, [this] { Punish(); });
    }
    return CBaseGameScene::LMouseDown(position);
}

// --- hints and skip -------------------------------------------------------------------------

void CHiddenScene::FindHint(irr::core::vector2df& from, irr::core::vector2df& to) {
    // Both points at (0, 0) mean that there is no hint; a hint with a single place leaves only the
    // second at (0, 0).
    from.set(0.f, 0.f);
    to.set(0.f, 0.f);
    Internal::CHiddenObjectGame* game = GetGame();
    if (!game)
        return;
    const THiddenTemplatePtr t = game->PickRandomRemaining();
    if (!t)
        return;
    std::vector<GuidT<GUID_WIDGET>> widgets;
    // The hint shows the next step, not always the object: a locked click object points at its
    // lock, a pocket object at its entrance, and a locked drag object leads from key to lock.
    switch (t->type) {
    case Generated::HiddenObjectType_norm:
        widgets = {t->w_uid};
        break;
    case Generated::HiddenObjectType_click:
        widgets = {t->accessible ? t->w_uid : t->lockwidget};
        break;
    case Generated::HiddenObjectType_pocket:
        widgets = {t->lockwidget};
        break;
    case Generated::HiddenObjectType_drag:
        if (t->accessible)
            widgets = {t->w_uid};
        else
            widgets = {t->keywidget, t->lockwidget};
        break;
    }
    int points = 0;
    for (const GuidT<GUID_WIDGET>& w : widgets) {
        CWidget* widget = m_widgets->Find(w);
        if (!widget)
            continue;
        // The first widget present in the scene fills from and the next one fills to. If a drag
        // object's key widget is missing, its lock therefore lands in from.
        const TVec2f c = widget->GetCenter();
        (points++ == 0 ? from : to).set(c.X, c.Y);
    }
}

void CHiddenScene::PlayerClickSkip() {
    if (!GetGame() || !HasSavedState() || GetHiddenObjectHost().IsSceneCompleted(uid))
        return;
    THiddenStates current;
    CollectRemainingHiddenObjects(current);
    if (current.empty())
        return;
    // HiddenFound refills current on every call, so the loop must run over its own copy of the
    // pointers.
    const THiddenStates all = current;
    for (CHiddenObjectIngame* state : all) {
        const THiddenTemplatePtr t = GetHiddenTemplate(state->uid);
        if (!t)
            continue;
        state->accessible = true;
        // Its found event changed the player: the rest are the old game's.
        if (!HiddenFound(*state, current))
            return;
        // Looked up only after the found event, whose script may have removed the widget. Without
        // a widget the object still counts as found but nothing flies.
        if (CWidget* w = m_widgets->Find(t->w_uid))
            CollectObject(w);
    }
    // Reached only when every object was handled without a change of player.
    CBaseGameScene::PlayerClickSkip();
}

// --- script getters -------------------------------------------------------------------------

CTextWidget* CHiddenScene::GetFirstComplexHO() {
    Internal::CHiddenObjectGame* game = GetGame();
    return game ? game->GetFirstComplexHO() : nullptr;
}

CWidget* CHiddenScene::GetFirstComplexHOKeyWidget() {
    Internal::CHiddenObjectGame* game = GetGame();
    return game ? game->GetFirstComplexHOKeyWidget() : nullptr;
}

CWidget* CHiddenScene::GetFirstComplexHOLockWidget() {
    Internal::CHiddenObjectGame* game = GetGame();
    return game ? game->GetFirstComplexHOLockWidget() : nullptr;
}

int32_t CHiddenScene::GetCompletedHOCount() {
    Internal::CHiddenObjectGame* game = GetGame();
    return game ? game->GetCompletedHOCount() : 0;
}

} // namespace Orv
