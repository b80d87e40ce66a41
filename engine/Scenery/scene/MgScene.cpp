/*
 * Takes a mini-game scene from waiting for items, through play, to the completion it reports.
 * Loading binds two script events, then either goes straight to the finish of a game already won
 * or lists the widgets that wait for an item in the input filter. That filter is the shared state:
 * OnQuestCompleted shortens it and activates the game once only the way back is left, and after a
 * win it decides whether the scene's completion is sent. Script calls can change the player, so
 * detachment is checked before the work goes on.
 */
#include "Scenery/scene/MgScene.h"

#include <algorithm>

#include <boost/python.hpp>

#include "Scenery/core/SceneHost.h"
#include "Scenery/widget/WidgetSet.h"
#include "Scenery/widget/Widget.h"
#include "data/GameData.h"
#include "data/Quest.h"
#include "platform/Log.h"

namespace bp = boost::python;

namespace Orv {

CMgScene::CMgScene() = default;

CMgScene::~CMgScene() = default;

TSceneLoadResult CMgScene::Init(const std::string& name, EApplicationSceneLayer layer) {
    const TSceneLoadResult loaded = CBaseGameScene::Init(name, layer);
    if (IsDetached())
        return loaded;
    // The defaults are written after the base Init, so a setting made during it does not survive.
    m_skipPressed = false;
    m_manualActivation = false;
    m_autoComplete = 0;
    m_autoCompleteWithSkip = 0;
    m_useAutoMiniGame = false;
    ShowFirstItemTooltip();
    return loaded;
}

// Stops at the first open useitem quest that has a text. A quest without one is passed over, so a
// later quest can still supply the tooltip.
void CMgScene::ShowFirstItemTooltip() {
    ISceneQuestView& host = GetSceneQuestView();
    CGameData* data = GetApplication().GetGameData();
    if (!data)
        return;
    for (const TSceneQuest& quest : host.GetSceneQuests(uid)) {
        if (quest.objective != QUEST_OBJ_USEITEM || host.IsQuestCompleted(quest.uid))
            continue;
        const GuidT<GUID_QUEST>& q = quest.uid;
        const TIntlText* text = data->m_strings.GetText(GuidT<GUID_STRING>(q.a, q.b, q.c, q.d), "TOOLTIP");
        if (!text || text->text.empty())
            continue;
        if (IUiSceneServices* ui = GetUiServices())
            ui->ShowTooltip("upper_tooltip", false, true, text->text);
        else
            GetAppLog().BeginError() << "UI scene isn't loaded to show upper tooltip!";
        return;
    }
}

void CMgScene::OnSceneLoad() {
    CBaseGameScene::OnSceneLoad();
    // Its load changed the player: the rest would activate or complete the
    // mini-game in the new game.
    if (IsDetached())
        return;
    // Bound before CheckQuests and the steps below, because CallMiniGameEvent silently passes over
    // an unbound holder.
    m_activatedEvent.Bind(m_scriptInstance, "MINIGAME_ACTIVATED");
    m_finishedEvent.Bind(m_scriptInstance, "MINIGAME_FINISHED");
    GetSceneGameHost().CheckQuests();
    if (IsDetached())
        return;
    if (GetFlag(kFinishFlag))
        MiniGameFinished();
    else
        PrepareActivation();
    // A mini-game that needs no item is active from its load on.
    if (!IsDetached() && m_inputFilter.empty() && !GetFlag(kFinishFlag))
        MiniGameActivated();
}

void CMgScene::PrepareActivation() {
    if (m_manualActivation)
        return;
    ISceneQuestView& host = GetSceneQuestView();
    bool waits = false;
    for (const auto& pair : m_questWidgets) {
        const Quest::CQuest* q = Quest::FindQuest(pair.first);
        if (!q || q->scene != uid || q->obj != Quest::OBJ_USEITEM || !host.IsQuestActive(q->uid))
            continue;
        if (CWidget* w = m_widgets->Find(pair.second)) {
            // One entry for each quest and widget pair: a widget that two active quests wait on is
            // listed twice and stays in the filter until both are done.
            m_inputFilter.push_back(w->id);
            waits = true;
        }
    }
    // The way back must not be listed alone, since a non-empty filter keeps OnSceneLoad from
    // activating a game that needs no item.
    if (!waits)
        return;
    const std::string back = GetBackWidgetId();
    if (!back.empty())
        m_inputFilter.push_back(back);
}

bool CMgScene::CallMiniGameEvent(const CScriptMethod& holder, const char* context) {
    if (!holder.IsBound())
        return !IsDetached();
    return CallScript(context, [&](const TScriptCallPass& pass) { holder.Call0(pass, m_scriptInstance); });
}

void CMgScene::StartSkipCharging() {
    if (IUiSceneServices* ui = GetUiServices())
        ui->StartSkipCharging();
}

void CMgScene::MiniGameActivated() {
    if (m_manualActivation || IsDetached())
        return;
    StartSkipCharging();
    // The activation's last step.
    (void)CallMiniGameEvent(m_activatedEvent, "BaseScene.MiniGameActivated");
}

void CMgScene::ManualMinigameActivate() {
    // Asked by a script of a scene that a player change left: the skip's
    // charge and the activation would be the new game's.
    if (RefuseWhenDetached("ManualMinigameActivate"))
        return;
    // Repeats the steps of MiniGameActivated instead of calling it, because that one returns at
    // once while manual activation is set.
    StartSkipCharging();
    (void)CallMiniGameEvent(m_activatedEvent, "BaseScene.MiniGameActivated");
}

void CMgScene::OnVictory() {
    if (RefuseWhenDetached("OnVictory"))
        return;
    // Set before the finish runs, so that a later load with the flag still set takes the finished
    // path and does not activate the game again.
    SetFlag(kFinishFlag, true);
    MiniGameFinished();
}

void CMgScene::MiniGameFinished() {
    if (IUiSceneServices* ui = GetUiServices())
        ui->Hide_Skip();
    // Its script changed the player: the completion would be the new game's.
    if (!CallMiniGameEvent(m_finishedEvent, "BaseScene.MiniGameFinished"))
        return;
    ISceneQuestView& host = GetSceneQuestView();
    for (const auto& pair : m_questWidgets) {
        const Quest::CQuest* q = Quest::FindQuest(pair.first);
        if (!q || q->scene != uid || host.IsQuestCompleted(q->uid))
            continue;
        if (q->obj != Quest::OBJ_CLICK && q->obj != Quest::OBJ_USEITEM && q->obj != Quest::OBJ_DRAGDROP)
            continue;
        // A widget that has left the scene since the pairs were made is passed over.
        if (CWidget* w = m_widgets->Find(pair.second))
            m_inputFilter.push_back(w->id);
    }
    // An open quest's widget in the list holds the completion back, and so does the auto mini-game
    // setting. With times of 3000 and 500 ms, a pressed skip completes the scene after 500 ms; a
    // chosen time of 0 completes it at once.
    if (m_inputFilter.empty() && !m_useAutoMiniGame) {
        const int32_t delay = m_skipPressed ? m_autoCompleteWithSkip : m_autoComplete;
        const GuidT<GUID_SCENE> scene = uid;
        if (delay != 0)
            m_scheduler.Schedule(static_cast<uint64_t>(delay), [scene] { GetSceneQuestView().OnSceneCompleted(scene); });
        else
            host.OnSceneCompleted(scene);
    }
    // Added only after the test above, where the way back would have looked like an open quest and
    // held the completion back.
    const std::string back = GetBackWidgetId();
    if (!back.empty())
        m_inputFilter.push_back(back);
}

void CMgScene::OnQuestCompleted(const Quest::CQuest& quest) {
    if (m_manualActivation)
        return;
    CBaseGameScene::OnQuestCompleted(quest);
    if (quest.scene != uid || quest.obj != Quest::OBJ_USEITEM)
        return;
    const std::string back = GetBackWidgetId();
    for (const auto& pair : m_questWidgets) {
        if (pair.first != quest.uid)
            continue;
        CWidget* w = m_widgets->Find(pair.second);
        if (!w)
            continue;
        auto it = std::find(m_inputFilter.begin(), m_inputFilter.end(), w->id);
        if (it == m_inputFilter.end())
            continue;
        // With A, B and the way back listed, using A leaves B and the way back, so nothing starts;
        // using B leaves only the way back, and the game activates.
        m_inputFilter.erase(it);
        // Active once nothing but the way back is left. A scene without a
        // back widget waits until its list is empty.
        const bool onlyBack = std::all_of(m_inputFilter.begin(), m_inputFilter.end(),
                                          [&back](const std::string& id) { return !back.empty() && id == back; });
        if (onlyBack) {
            m_inputFilter.clear();
            MiniGameActivated();
        }
    }
}

// The delay is later cast to an unsigned 64-bit number, where -1 would become 18446744073709551615
// ms, so negative times are stopped here.
int32_t CMgScene::CheckedTime(int32_t ms, const char* what) {
    if (ms >= 0)
        return ms;
    GetAppLog() << "Scene " << m_name << ": negative " << what << " " << ms << " ms counts as 0";
    return 0;
}

void CMgScene::SetTimeAutoComplete(int32_t ms) { m_autoComplete = CheckedTime(ms, "auto-complete time"); }

void CMgScene::SetTimeAutoCompleteWithSkip(int32_t ms) {
    m_autoCompleteWithSkip = CheckedTime(ms, "auto-complete time with skip");
}

} // namespace Orv
