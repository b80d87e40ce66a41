/*
 * Gives playable scenes their shared upkeep: it counts and punishes misclicks, settles automatic
 * button modes, runs quest scripts and finds the way back. Init arms the cursor timer, OnSceneLoad
 * binds the script events that Punish and PlayerClickSkip call later, Update drives the cursor
 * refresh and Render the misclick decay. OnCorrectAction, Render and Punish share one counter, and
 * the first two also restart its decay time. A script may change the player and detach the scene,
 * so steps that follow a script depend on the scene still being attached. The free functions at
 * the end look up a scene's textures by name.
 */
#include "Scenery/scene/GameScene.h"

#include <algorithm>

#include <boost/python.hpp>

#include "Scenery/animator/EnvelopeAnimator.h"
#include "Scenery/core/SceneHost.h"
#include "Scenery/widget/WidgetSet.h"
#include "Scenery/widget/Widget.h"
#include "data/GameData.h"
#include "platform/Text.h"
#include "scripting/ScriptEngine.h"
#include "sound/SoundEngine.h"

namespace bp = boost::python;

namespace Orv {

CBaseGameScene::CBaseGameScene() = default;

CBaseGameScene::~CBaseGameScene() {
    GetSceneInputHost().ClearExternalDrag();
    // Only a punishment still running has an arrow to hide: the layer store
    // may be the one destroying this scene.
    if (m_punishing)
        HidePunishArrow();
    m_cursorTimer.callback = nullptr;
}

TSceneLoadResult CBaseGameScene::Init(const std::string& name, EApplicationSceneLayer layer) {
    const TSceneLoadResult loaded = CBaseScene::Init(name, layer);
    m_misclicks = 0;
    m_misclickTime = GetApplication().GetTime();
    m_cursorTimer.callback = [this] { SetupWidgetCursors(); };
    return loaded;
}

bool CBaseGameScene::Update(uint64_t step) {
    CBaseScene::Update(step);
    // A delayed call changed the player.
    if (IsDetached())
        return true;
    const uint64_t now = GetTime();
    // The first update refreshes at once because ran is still false; after that 500 ms of scene
    // time must pass. The last time is taken from now rather than advanced by the period, so a
    // refresh at 530 makes the next one due at 1030 and missed periods are not made up.
    if (m_cursorTimer.callback && (!m_cursorTimer.ran || now - m_cursorTimer.last >= kCursorRefreshPeriod)) {
        m_cursorTimer.ran = true;
        m_cursorTimer.last = now;
        m_cursorTimer.callback();
    }
    return true;
}

void CBaseGameScene::Render() {
    CBaseScene::Render();
    // One step per drawn frame at most.
    const uint64_t now = GetApplication().GetTime();
    // Uses application time, unlike the cursor timer. The stamp restarts at each step: with 4
    // misclicks and a stamp of 10000, the first frame after 13000 leaves 3, and even a 9000 ms
    // stall takes off only one.
    if (m_misclicks > 0 && now - m_misclickTime > kMisclickDecay) {
        --m_misclicks;
        m_misclickTime = now;
    }
}

void CBaseGameScene::OnSceneLoad() {
    CBaseScene::OnSceneLoad();
    // Its load changed the player: no music, no interface modes of a scene
    // that the safe point replaces.
    if (IsDetached())
        return;
    // Only a scene on the layer SCENE chooses the music; one loaded on another layer leaves it as
    // it is.
    if (m_layer == SCENE)
        MusicEvent(music);
    // Runs before SetUIMode, so a button mode the hook sets itself is no longer auto and is not
    // replaced by the scene type's row.
    OnGameSceneSetup();
    SetUIMode();
    m_hintEvent.Bind(m_scriptInstance, "BUTTON_HINT");
    m_skipEvent.Bind(m_scriptInstance, "BUTTON_SKIP");
    m_punishEvent.Bind(m_scriptInstance, "PUNISH");
    UpdateCharacterMarkers();
}

void CBaseGameScene::OnCorrectAction() {
    if (m_misclicks <= 0)
        return;
    // A correct action forgives two misclicks without going below zero: 5 becomes 3, and 1 becomes
    // 0. Restarting the stamp also puts off the next decay step by a full period.
    m_misclicks = m_misclicks >= 2 ? m_misclicks - 2 : 0;
    m_misclickTime = GetApplication().GetTime();
}

bool CBaseGameScene::OnSceneMouseMove(const irr::core::vector2df& position) {
    CBaseScene::OnSceneMouseMove(position);
    return true;
}

// --- misclicks ---------------------------------------------------------------------

int32_t CBaseGameScene::GetMisclickLimit(int difficulty) {
    // A difficulty other than 1 or 2 falls to the default, the most lenient limit.
    switch (difficulty) {
    case 1:
        return 7;
    case 2:
        return 5;
    default:
        return 10;
    }
}

void CBaseGameScene::Punish() {
    ISceneHost& host = GetSceneHost();
    // With difficulty 1 a count of 6 returns here and 7 goes on, so this can be called after each
    // counted press.
    if (m_misclicks < GetMisclickLimit(host.GetDifficulty()))
        return;
    IApplication& app = GetApplication();
    if (host.DrawsOwnCursor()) {
        if (CBaseScene* ui = GetUiScene()) {
            std::list<CWidget*> found;
            ui->FindWidgetsById("punish_arrow", found);
            // The position is a pointer to x and y and may be null, in which case the arrow is not
            // shown but the rest of the punishment still applies.
            const float* mouse = app.GetMousePosition();
            if (!found.empty() && mouse) {
                // Offsets the arrow's position from the pointer: a mouse at (500, 400) puts it at
                // (440, 315).
                found.front()->SetPositionXY(mouse[0] - 60.f, mouse[1] - 85.f);
                found.front()->SetVisible(true);
            }
        }
    }
    // The input block takes an absolute end time, while the scheduler below takes a delay; both
    // come from kPunishTime and should change together.
    host.SetInputBlockTime(app.GetTime() + kPunishTime);
    // Tells the destructor that an arrow and a cursor clip are still to be undone if the scene
    // goes before the scheduled call.
    m_punishing = true;
    m_scheduler.Schedule(kPunishTime, [this] { HidePunishArrow(); });
    SoundEvent("ho_punish");
    host.ClipCursorToWindow();
    // Cleared before the script runs, because the scene may be detached afterwards. The next
    // punishment needs a full count again.
    m_misclicks = 0;
    // The punishment's last step.
    (void)CallScript("Scene.Punish", [&](const TScriptCallPass& pass) { m_punishEvent.Call0(pass, m_scriptInstance); });
}

// Ends the punishment, from the scheduler or from the destructor. The cursor clip is released even
// when there is no interface scene or arrow widget, since Punish sets it without regard to either.
void CBaseGameScene::HidePunishArrow() {
    m_punishing = false;
    if (CBaseScene* ui = GetUiScene()) {
        std::list<CWidget*> found;
        ui->FindWidgetsById("punish_arrow", found);
        if (!found.empty()) {
            found.front()->SetVisible(false);
            found.front()->ClearAnimators();
        }
    }
    GetSceneInputHost().ReleaseCursorClip();
}

// --- interface --------------------------------------------------------------------

CBaseScene* CBaseGameScene::GetUiScene() {
    // Falls back to the global application when the scene has none of its own.
    IApplication* app = m_application ? m_application : g_Application;
    if (!app)
        return nullptr;
    // The interface scene's own class offers the interface services; until
    // the game's factory makes that class, the interface is the scene of
    // layer UI whose descriptor says it is one (its widgets, such as the
    // label that close-ups are centred above, are there all the same).
    IScene* ui = app->GetScene(UI);
    if (!dynamic_cast<IUiSceneServices*>(ui) && !(ui && ui->scenetype == Generated::SceneType_interface))
        return nullptr;
    return dynamic_cast<CBaseScene*>(ui);
}

void CBaseGameScene::ShowHintText(const std::string& code) {
    CBaseScene* uiScene = GetUiScene();
    IUiSceneServices* ui = GetUiServices();
    CGameData* data = GetApplication().GetGameData();
    if (!uiScene || !ui || !data)
        return;
    // The interface scene's GUID, copied part by part, doubles as the GUID of its string table;
    // code picks the text within it.
    const GuidT<GUID_SCENE>& u = uiScene->uid;
    ui->ShowTooltipByUid("upper_tooltip", false, true, GuidT<GUID_STRING>(u.a, u.b, u.c, u.d), code);
    ui->HideTooltip("upper_tooltip", 6000);
}

void CBaseGameScene::LogHint(const std::string& text) { GetAppLog().SetColor(2) << "Hint for " << text; }

void CBaseGameScene::SetUIMode() {
    using namespace Generated;
    // skipcomics, hint, skip, help, inventory, strategy: true 1, false 2.
    int row[6];
    // A scene type without a row leaves zeros, and the test of row[0] then keeps the auto modes
    // untouched. Each row given here must therefore start with a non-zero value.
    switch (scenetype) {
    case SceneType_none:
    case SceneType_ho:
    case SceneType_pair_ho:
    case SceneType_cardinal_ho: {
        // Hint, inventory and strategy are on; comics skipping, skip and help are off.
        const int r[6] = {2, 1, 2, 2, 1, 1};
        std::copy(r, r + 6, row);
        break;
    }
    case SceneType_comics: {
        const int r[6] = {1, 2, 2, 2, 2, 2};
        std::copy(r, r + 6, row);
        break;
    }
    case SceneType_mg: {
        // Skip and help replace the hint, while inventory and strategy stay on.
        const int r[6] = {2, 2, 1, 1, 1, 1};
        std::copy(r, r + 6, row);
        break;
    }
    default:
        std::fill(row, row + 6, 0);
        break;
    }
    // Only modes still auto are filled in, so calling this again does not undo an earlier choice.
    // The casts rely on the enumerations using 1 for true and 2 for false.
    if (row[0]) {
        if (skipcomics == ComicsMode_auto) skipcomics = static_cast<ComicsMode>(row[0]);
        if (hint == HintMode_auto) hint = static_cast<HintMode>(row[1]);
        if (skip == SkipMode_auto) skip = static_cast<SkipMode>(row[2]);
        if (help == HelpMode_auto) help = static_cast<HelpMode>(row[3]);
        if (inventory == InventoryMode_auto) inventory = static_cast<InventoryMode>(row[4]);
        if (strategy == StrategyMode_auto) strategy = static_cast<StrategyMode>(row[5]);
    }
    if (IUiSceneServices* ui = GetUiServices())
        ui->UpdateButtons();
}

void CBaseGameScene::PlayerClickSkip() {
    CBaseScene* ui = GetUiScene();
    if (!ui || !ui->GetFlag("set_start_skip_flag"))
        return;
    // The skip's script changed the player: the victory would be the new game's.
    if (!CallScript("GameScene.PlayerClickSkip", [&](const TScriptCallPass& pass) { m_skipEvent.Call0(pass, m_scriptInstance); }))
        return;
    OnVictory();
}

// --- quests -------------------------------------------------------------------------

CWidget* CBaseGameScene::FindWidgetByText(const std::string& uidText) {
    return m_widgets->Find(StringToGuid<GUID_WIDGET>(uidText));
}

bool CBaseGameScene::IsQuestReadyToStart(const TSceneQuest& quest) {
    ISceneQuestView& host = GetSceneQuestView();
    if (host.IsQuestCompleted(quest.uid) || host.IsQuestStarted(quest.uid))
        return false;
    for (const GuidT<GUID_QUEST>& before : quest.startAfter) {
        TSceneQuest other;
        // A prerequisite blocks only when it is known, is not a visit quest and is not completed.
        // With one completed quest and one unfinished visit quest in startAfter, the quest is
        // ready.
        if (host.GetQuest(before, other) && other.objective != QUEST_OBJ_VISIT && !host.IsQuestCompleted(before))
            return false;
    }
    return true;
}

bool CBaseGameScene::IsQuestReadyToFinish(const TSceneQuest& quest) {
    ISceneQuestView& host = GetSceneQuestView();
    return host.IsQuestStarted(quest.uid) && !host.IsQuestCompleted(quest.uid) &&
           host.AreFinishQuestsCompleted(quest.uid);
}

bool CBaseGameScene::DoApplyQuestStates() {
    if (IsDetached())
        return false;
    ISceneQuestView& host = GetSceneQuestView();
    // A script that changes the player ends the walk: the states after it
    // are the new game's.
    const auto run = [this](const std::string& text) {
        return CallScript("GameScene.QuestStateScript", [&] { CScriptEngine::ExecStartupScript(text); });
    };
    for (const TSceneQuest& quest : host.GetSceneQuests(uid)) {
        // Both flags are read before this quest's scripts run and keep their values to the end of
        // the pass, whereas IsQuestActive below is asked again after the before script.
        const bool completed = host.IsQuestCompleted(quest.uid);
        const bool started = host.IsQuestStarted(quest.uid);
        if (!quest.before.empty() && started && !run(quest.before))
            return false;
        if (!quest.inProgress.empty() && host.IsQuestActive(quest.uid) && !run(quest.inProgress))
            return false;
        CWidget* target = quest.objective == QUEST_OBJ_CLICK ? FindWidgetByText(quest.objparam) : nullptr;
        if (completed) {
            if (!quest.after.empty() && !run(quest.after))
                return false;
            // A running award fade keeps the object visible; hiding it now would cut the animation
            // short. A later pass without that animator hides it.
            if (target && quest.hasAward && !target->HasAnimatorNamed(kAwardFadeName))
                target->SetVisible(false);
        } else if (target && started && target->cursor.empty()) {
            // Only a widget without a cursor gets the hand, so a cursor set elsewhere is kept.
            target->SetCursor("hand");
        }
    }
    return true;
}

const char* const CBaseGameScene::kAwardFadeName = "awarded object fade out";

void CBaseGameScene::FadeOutAwardedObject(IWidget* widget, int cellSize) {
    if (!widget)
        return;
    const float side = std::max(widget->GetWidth(), widget->GetHeight());
    const float from = std::min(widget->GetScaleX(), widget->GetScaleY());
    // A 200 by 100 widget and a cell of 50 give a final scale of 0.25. A widget without size keeps
    // its scale, which avoids dividing by zero.
    const float to = side > 0.f ? static_cast<float>(cellSize) / side : from;
    auto alpha = MakeEnvelope(Generated::AnimatorField_alpha, Generated::EnvelopeType_linear, 1.f, 0.f, 0,
                              kAwardFadeTime);
    auto scale = MakeEnvelope(Generated::AnimatorField_scale, Generated::EnvelopeType_linear, from, to, 0,
                              kAwardFadeTime);
    // DoApplyQuestStates finds the fade by this name, so both animators must carry it.
    alpha->_name = kAwardFadeName;
    scale->_name = kAwardFadeName;
    widget->SetPivotXY(widget->GetWidth() * 0.5f, widget->GetHeight() * 0.5f);
    widget->AddAnimator(alpha);
    widget->AddAnimator(scale);
}

// --- navigation ----------------------------------------------------------------------

void CBaseGameScene::NavigateBack() {
    const std::vector<Generated::MNavLink>* links = GetLocationLinks();
    if (!links)
        return;
    for (const Generated::MNavLink& link : *links) {
        if (link.enduid != uid)
            continue;
        ISceneInputHost& host = GetSceneInputHost();
        // Read before CancelDrag, which may leave no dragged item to ask about.
        const bool itemDragged = host.GetDraggedItem() != nullptr;
        host.CancelDrag();
        // The cancelled item is still on its way back: the strips are built
        // again so that every item sits in its cell at once.
        if (itemDragged)
            host.SyncItemWidgets();
        GetApplication().ChangeSceneByGuid(SCENE, link.startuid);
        return;
    }
}

std::string CBaseGameScene::GetBackWidgetId() {
    const std::vector<Generated::MNavLink>* links = GetLocationLinks();
    if (!links)
        return std::string();
    for (const Generated::MNavLink& link : *links) {
        if (link.enduid != uid)
            continue;
        // A link whose end widget is not in this scene is passed over for the next one, whereas
        // NavigateBack follows the first link that ends here.
        if (CWidget* back = m_widgets->Find(link.endw))
            return back->id;
    }
    return std::string();
}

// --- textures by name -----------------------------------------------------------------

GuidT<GUID_TEXTURE> FindSceneTexture(const GuidT<GUID_SCENE>& scene, const std::string& name) {
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    boost::shared_ptr<TSceneInfoCacheItem> info;
    if (!data || !data->m_sceneInfoCache.Get(scene, info) || !info)
        return GuidT<GUID_TEXTURE>();
    GuidT<GUID_TEXTURE> found;
    // Only the texture name is lower-cased; the scene's path is used as stored. The name "Door" is
    // looked up as "door" in the tex folder.
    const TPathTemplate path = TPathTemplate("data/locations/" + info->path + "/tex/" + AsciiLower(name));
    return data->m_sceneTextures.FindPath(path, found) ? found : GuidT<GUID_TEXTURE>();
}

std::string GetTextureUid(const std::string& name, const std::string& sceneUid) {
    GuidT<GUID_SCENE> scene = StringToGuid<GUID_SCENE>(sceneUid);
    if (scene.IsNull()) {
        CBaseGameScene* game =
            g_Application ? dynamic_cast<CBaseGameScene*>(g_Application->GetScene(SCENE)) : nullptr;
        // Without a game scene on that layer the answer is the text of the null GUID, not an empty
        // string.
        if (!game)
            return GuidToString(GuidT<GUID_TEXTURE>());
        scene = game->uid;
    }
    return GuidToString(FindSceneTexture(scene, name));
}

} // namespace Orv
