/*
 * Connects the game data, sound, scene, quest, inventory, hidden-object and input code to the
 * application, so that they reach it through host objects instead of using it directly. Most
 * methods pass the call on to m_app or turn its answer into the type the caller needs. Questions
 * about progress go through the current saved game, looked up anew on each call, so a change of
 * player needs no rewiring; without a game they answer false, zero, empty or null, and commands do
 * nothing. Quest definitions are read apart from the saved game. The longest path is the award of
 * an item, which fades the clicked object, fills the inventory and then starts the flight in the
 * interface.
 */
#include "app/AppHosts.h"

#include "gameplay/Inventory.h"
#include "gameplay/InventoryItemWidget.h"

#include "Scenery/animator/AnimatorBase.h"
#include "Scenery/scene/BaseScene.h"
#include "Scenery/scene/GameScene.h"
#include "Scenery/scene/MessageBoxScene.h"
#include "Scenery/scene/SceneInfoFiles.h"
#include "resources/Sprite.h"
#include "Scenery/scene/UiScene.h"
#include "Scenery/core/IWidget.h"
#include "app/Application.h"
#include "app/Crossfade.h"
#include "app/Options.h"
#include "Scenery/scene/SceneKinds.h"
#include "data/Quest.h"
#include "quest/SavedGame.h"
#include "scripting/ScriptEngine.h"
#include "sound/SoundEvents.h"
#include "Scenery/scene/CharacterDialogScene.h"

namespace Orv {
namespace Internal {

void CAppGameDataHost::LoadAnimatorFile(TGlobalAnimatorStorage& store, const TPathTemplate& folder) {
    // The lambda is the factory for the loader: it turns a type name into an animator held by a
    // shared pointer.
    Orv::LoadAnimatorFile<IWidgetAnimator>(store, folder, [](const std::string& type) {
        return boost::shared_ptr<IWidgetAnimator>(CreateAnimator(type));
    });
}
void CAppGameDataHost::LoadQuests() { m_app.LoadQuests(); }
void CAppGameDataHost::CreateThumbnail() { m_app.CreateDwmThumbnail(); }

// The volumes are read from the config on each call and not kept here, so the next question
// already sees a changed setting.
float CAppSoundHost::GetEffectsVolume() { return m_app.GetConfig().GetVolume(CAppConfig::EVolume::EFFECTS); }
float CAppSoundHost::GetEnvironmentVolume() { return m_app.GetConfig().GetVolume(CAppConfig::EVolume::ENVIRONMENT); }
float CAppSoundHost::GetMusicVolume() { return m_app.GetConfig().GetVolume(CAppConfig::EVolume::MUSIC); }
bool CAppSoundHost::IsQuitting() { return m_app.IsQuit(); }

void CAppSoundHost::ScheduleOnApplication(uint64_t delayMs, const std::function<void()>& call) {
    // The delay runs on the application's scheduler, not on a scene's, so the call does not depend
    // on a scene staying loaded.
    m_app.GetScheduler().Schedule(delayMs, call);
}

bool CAppSoundHost::IsSceneOfClass(IScene* scene, ESoundSceneClass cls) {
    return IsSceneOfSoundClass(scene, cls);
}

GuidT<GUID_SOUND> CAppSoundHost::GetSceneSoundGroup(IScene* scene) {
    if (!scene)
        return GuidT<GUID_SOUND>();
    // The group is the scene's own uid, its four parts retyped as a sound id. The same scene
    // therefore gives the same group each time, with no table to keep; a null scene gives a
    // default id.
    return GuidT<GUID_SOUND>(scene->uid.a, scene->uid.b, scene->uid.c, scene->uid.d);
}

void CAppSoundHost::ScheduleOnScene(IScene* scene, uint64_t delayMs, const std::function<void()>& call) {
    // The call goes to the scene's own scheduler. A scene that is not a CBaseScene gives none to
    // use, so the call is dropped and does not run later.
    if (CBaseScene* s = AsBaseScene(scene))
        s->GetScheduler().Schedule(delayMs, call);
}

float CAppSceneHost::GetFadeValue() { return m_app.GetFadeValue(); }

void CAppSceneHost::StartFadeIn() { m_app.GetStateHolder().ChangeState(new CCrossfadeState_FADEIN()); }

bool CAppSceneHost::IsQuitting() { return m_app.IsQuit(); }

void CAppSceneHost::SetLastClickPosition(float x, float y) { m_app.SetLastClickPosition(x, y); }

void CAppSceneHost::SetLastClickedWidget(IWidget* widget) {
    TWidgetRef& ref = m_app.GetLastClickedWidget();
    // A null widget and a widget without a scene end the same way: the old reference is cleared,
    // so no earlier click stays remembered.
    IScene* scene = widget ? widget->GetScene() : nullptr;
    if (!widget || !scene) {
        ref.Reset();
        return;
    }
    // The widget is kept as layer and uid, not as a pointer, so the reference can outlive the
    // widget; whoever reads it must resolve it and expect null.
    ref = TWidgetRef(scene->GetLayer(), widget->uid);
}

void CAppSceneHost::UpdateSound() { CApplication::UpdateSound(); }

void CAppSceneHost::SetInputBlockTime(uint64_t gameTime) { m_app.SetInputBlockTime(gameTime); }

bool CAppSceneHost::DrawsOwnCursor() { return m_app.GetConfig().customcursor; }

void CAppSceneHost::ClipCursorToWindow() { m_app.ClipCursor(); }

void CAppSceneHost::ReleaseCursorClip() { m_app.ReleaseCursorClip(); }

bool CAppSceneHost::IsExternalDragActive() { return m_app.IsExternalDragActive(); }

void CAppSceneHost::ClearExternalDrag() { m_app.SetExternalDragActive(false); }

IWidget* CAppSceneHost::GetDraggedItem() { return m_app.GetDraggedItem(); }

void CAppSceneHost::SetTooltipOwner(IWidget* widget) {
    TWidgetRef& ref = m_app.GetTooltipOwner();
    // UpdateHover compares this reference with the widget the pointer leaves and hides the tooltip
    // when they match. A widget without a scene clears the owner, and then no leave matches it.
    IScene* scene = widget ? widget->GetScene() : nullptr;
    if (!scene)
        ref.Reset();
    else
        ref = TWidgetRef(scene->GetLayer(), widget->uid);
}

bool CAppSceneHost::DrawAfterUi(IWidget* widget) {
    // The request holds for one drawing: DrawFrame draws the list right after the UI layer and
    // clears it, so a widget must ask again each frame. A request that comes after that point
    // stays in the list until the UI layer of the next drawn frame.
    TWidgetRef ref;
    ref.Assign(widget);
    m_app.GetDrawAfterUiList().push_back(ref);
    return true;
}

bool CAppSceneHost::IsScreenScaled() { return m_app.GetGeometry().scaled; }

bool CAppSceneHost::IsFullScreen() { return m_app.GetConfig().fullscreen; }

void CAppSceneHost::SetCursor(const std::string& name) { m_app.SetCursor(name); }

// DrawFrame clears the hovered widget before it draws the layers from the lowest up. Each call
// replaces the one before, so among widgets that report themselves while drawing the last one, on
// top, wins.
void CAppSceneHost::SetHoveredWidget(IWidget* widget) { m_app.GetHoveredWidget().Assign(widget); }

int CAppSceneHost::GetWideScreenMarginX() { return OPT_GetWideScreenMargin().first; }

namespace {
// Returns null while there is no saved game, which the callers test. The pointer leads into that
// game, so it is fetched for each call and not stored: a change of player would leave a kept one
// behind.
Quest::CQuestEngine* Engine(CApplication& app) {
    CSavedGame* game = app.GetSavedGame();
    return game ? &game->GetQuestEngine() : nullptr;
}
} // namespace

void CAppSceneHost::OnSceneVisited(const GuidT<GUID_SCENE>& scene) {
    if (Quest::CQuestEngine* e = Engine(m_app))
        e->OnSceneVisited(scene);
}

void CAppSceneHost::RestartSceneQuests(CBaseScene* scene) {
    // Both the engine and the scene are needed; if either is missing, nothing is restarted.
    if (Quest::CQuestEngine* e = Engine(m_app); e && scene)
        e->RestartSceneQuests(scene->uid);
}

void CAppSceneHost::CheckQuests() {
    if (Quest::CQuestEngine* e = Engine(m_app))
        e->CheckQuests();
}

bool CAppSceneHost::OnObjectClicked(const GuidT<GUID_SCENE>& scene, const GuidT<GUID_WIDGET>& widget) {
    Quest::CQuestEngine* e = Engine(m_app);
    return e && e->OnObjectClicked(scene, widget);
}

bool CAppSceneHost::HasOpenAwardMessageQuest(const GuidT<GUID_SCENE>& scene) {
    Quest::CQuestEngine* e = Engine(m_app);
    if (!e)
        return false;
    // One quest that meets all three conditions is enough: a message box objective, an award, and
    // being active in the current game. With one message quest that has no award and another that
    // is active and has one, the answer is true.
    for (Quest::CQuest* q : Quest::GetSceneQuests(scene))
        if (q->obj == Quest::OBJ_MSGBOX && !q->award.IsNull() && e->IsQuestActive(q->uid))
            return true;
    return false;
}

namespace {
// Copies a quest into the plain form the scene code uses, so that code holds no pointer into the
// quest data. Of the award only its presence is passed on, not which item it is.
TSceneQuest ToSceneQuest(const Quest::CQuest& q) {
    TSceneQuest out;
    out.uid = q.uid;
    out.id = q.id;
    out.scene = q.scene;
    out.showHint = q.show_hint;
    out.hasAward = !q.award.IsNull();
    out.objective = q.obj;
    out.objparam = q.objparam;
    out.before = q.d_before;
    out.inProgress = q.d_inprogress;
    out.after = q.d_after;
    out.startAfter = q.StartAfter;
    out.finishAfter = q.FinishAfter;
    out.characterName = q.character_name;
    return out;
}

template <class Set>
std::vector<typename Set::value_type> AsVector(const Set& set) {
    // The elements keep the set's own order. The result is a copy, so a caller may complete quests
    // while walking the list even though that changes the engine's sets.
    return std::vector<typename Set::value_type>(set.begin(), set.end());
}
} // namespace

std::vector<TSceneQuest> CAppSceneHost::GetSceneQuests(const GuidT<GUID_SCENE>& scene) {
    std::vector<TSceneQuest> out;
    // The qualified name is needed: a plain GetSceneQuests would find this method itself. The list
    // comes from the quest definitions and asks no engine, so it does not depend on a saved game.
    for (const Quest::CQuest* q : Quest::GetSceneQuests(scene))
        out.push_back(ToSceneQuest(*q));
    return out;
}

bool CAppSceneHost::GetQuest(const GuidT<GUID_QUEST>& quest, TSceneQuest& out) {
    const Quest::CQuest* q = Quest::FindQuest(quest);
    // An unknown quest leaves the caller's struct as it was, so its content counts only when the
    // result is true.
    if (q)
        out = ToSceneQuest(*q);
    return q != nullptr;
}

bool CAppSceneHost::IsQuestCompleted(const GuidT<GUID_QUEST>& quest) {
    Quest::CQuestEngine* e = Engine(m_app);
    return e && e->IsQuestCompleted(quest);
}

bool CAppSceneHost::IsQuestStarted(const GuidT<GUID_QUEST>& quest) {
    Quest::CQuestEngine* e = Engine(m_app);
    return e && e->IsQuestStarted(quest);
}

bool CAppSceneHost::AreFinishQuestsCompleted(const GuidT<GUID_QUEST>& quest) {
    Quest::CQuestEngine* e = Engine(m_app);
    return e && e->AreFinishQuestsCompleted(quest);
}

bool CAppSceneHost::IsQuestActive(const GuidT<GUID_QUEST>& quest) {
    Quest::CQuestEngine* e = Engine(m_app);
    return e && e->IsQuestActive(quest);
}

std::vector<GuidT<GUID_QUEST>> CAppSceneHost::GetActiveQuests() {
    Quest::CQuestEngine* e = Engine(m_app);
    return e ? AsVector(e->GetActive()) : std::vector<GuidT<GUID_QUEST>>();
}

std::vector<GuidT<GUID_QUEST>> CAppSceneHost::GetPendingQuests() {
    Quest::CQuestEngine* e = Engine(m_app);
    return e ? AsVector(e->GetPending()) : std::vector<GuidT<GUID_QUEST>>();
}

std::vector<GuidT<GUID_QUEST>> CAppSceneHost::GetCompletedQuests() {
    Quest::CQuestEngine* e = Engine(m_app);
    return e ? AsVector(e->GetCompleted()) : std::vector<GuidT<GUID_QUEST>>();
}

bool CAppSceneHost::IsSceneCompleted(const GuidT<GUID_SCENE>& scene) {
    Quest::CQuestEngine* e = Engine(m_app);
    return e && e->IsSceneCompleted(scene);
}

void CAppSceneHost::CompleteQuest(const GuidT<GUID_QUEST>& quest) {
    if (Quest::CQuestEngine* e = Engine(m_app))
        e->CompleteQuest(quest);
}

uint64_t CAppSceneHost::GetGameSerial() {
    CSavedGame* game = m_app.GetSavedGame();
    // Zero is the answer while there is no game.
    return game ? game->GetSerial() : 0;
}

bool CAppSceneHost::IsItemFoundWithParts(const GuidT<GUID_INVENTORY_ITEM>& item) {
    // Item parts come with the inventory; until then the item alone counts.
    Quest::CQuestEngine* e = Engine(m_app);
    return e && e->IsItemFound(item);
}

bool CAppSceneHost::IsSceneVisited(const GuidT<GUID_SCENE>& scene) {
    Quest::CQuestEngine* e = Engine(m_app);
    return e && e->IsSceneVisited(scene);
}

std::string CAppSceneHost::GetLastVisitedScene() {
    CSavedGame* game = m_app.GetSavedGame();
    return game ? game->GetLocation() : std::string();
}

// The game's message box on POPUPS (nothing when the uid has no strings).
void CAppSceneHost::MessageByUid(const std::string& uid, const std::string& code, const std::string& quest) {
    // The order changes here: the free function takes the quest first, this method takes it last.
    // All three are strings, so a mix-up would still compile.
    Orv::MessageByUid(quest, uid, code);
}

int CAppSceneHost::GetDifficulty() {
    CSavedGame* game = m_app.GetSavedGame();
    // Without a game the answer is 0, which a caller cannot tell from a difficulty whose value is
    // 0.
    return game ? static_cast<int>(game->GetFlagDifficulty()) : 0;
}

// The mini-game and the character dialog tell the quest engine.
void CAppSceneHost::OnSceneCompleted(const GuidT<GUID_SCENE>& scene) {
    if (Quest::CQuestEngine* e = Engine(m_app))
        e->OnSceneCompleted(scene);
}

void CAppSceneHost::OnScriptObjectiveReached(const std::string& objective) {
    if (Quest::CQuestEngine* e = Engine(m_app))
        e->OnScriptObjectiveReached(objective);
}

void CAppSceneHost::SaveGame() { m_app.SaveGame(); }

// The flags and texts live in the current player's game; before there is one
// they go nowhere.
void CAppSceneHost::SetSceneFlag(const GuidT<GUID_SCENE>& scene, const std::string& name, bool on) {
    if (CSavedGame* game = m_app.GetSavedGame())
        game->SetSceneFlag(scene, name, on);
}

bool CAppSceneHost::GetSceneFlag(const GuidT<GUID_SCENE>& scene, const std::string& name) {
    CSavedGame* game = m_app.GetSavedGame();
    return game && game->GetSceneFlag(scene, name);
}

void CAppSceneHost::SetSceneString(const GuidT<GUID_SCENE>& scene, const std::string& name, const std::string& value) {
    if (CSavedGame* game = m_app.GetSavedGame())
        game->SetSceneString(scene, name, value);
}

std::string CAppSceneHost::GetSceneString(const GuidT<GUID_SCENE>& scene, const std::string& name) {
    CSavedGame* game = m_app.GetSavedGame();
    return game ? game->GetSceneString(scene, name) : std::string();
}

uint64_t CAppQuestHost::GetGameTime() { return m_app.GetTime(); }
IScene* CAppQuestHost::GetScene(int layer) { return m_app.GetScene(layer); }
bool CAppQuestHost::IsGameSceneFree() { return m_app.IsGameSceneFree(); }

void CAppQuestHost::ScheduleOnApplication(uint64_t delay, const std::function<void()>& call) {
    m_app.GetScheduler().Schedule(delay, call);
}

void CAppQuestHost::CloseDialogLayer() { m_app.DestroyScene(DIALOG); }

void CAppQuestHost::RunScript(const std::string& statements, const std::string& context) {
    CScriptEngine::ExecStartupScript(statements);
}

bool CAppQuestHost::HasUiScene() { return IsUiScene(m_app.GetScene(UI)); }

void CAppQuestHost::PlaySound(const std::string& code) { SoundEvent(code); }

// What the quest engine tells the character dialog (the game scenes are
// told by the base host).
void CAppQuestHost::ReshowDialog(IScene* scene) {
    // The cast is the filter: a null scene or one of another kind gives null and is passed over,
    // so the engine need not know what kind of scene it holds.
    if (auto* dialog = dynamic_cast<CCharacterDialogScene*>(scene))
        dialog->ShowDialog();
}

void CAppQuestHost::CloseCharacterDialog(IScene* scene) {
    if (auto* dialog = dynamic_cast<CCharacterDialogScene*>(scene))
        dialog->CloseLater();
}


void CAppSceneHost::LoadScenePaths(const GuidT<GUID_SCENE>& scene) {
    m_app.GetGameData()->m_bezierPaths.LoadGroup(scene);
}

void CAppSceneHost::CancelDrag() { m_app.CancelDrag(true); }

// The input rule counts it as it counts a scene loaded or removed.
void CAppSceneHost::OnScreenChangedInScene() { m_app.m_screenInput.NoteScreenChange(); }

void CAppSceneHost::BeginItemDrag(CBaseScene* scene) {
    // With no item being dragged there is nothing to begin, and the scene is not told.
    if (IWidget* item = m_app.GetDraggedItem())
        m_app.BeginItemDrag(scene, item);
}

void CAppSceneHost::SyncInventories() { m_app.SyncInventories(); }

void CAppSceneHost::SyncItemWidgets() {
    if (CSavedGame* game = m_app.GetSavedGame()) {
        // Ordinary and magic items live in two separate inventories, so both are brought into
        // step.
        game->GetInventory().SyncItemWidgets();
        game->GetMagicInventory().SyncItemWidgets();
    }
}

// Gives the item and, where possible, shows it flying from the clicked object to its strip. The
// order matters: fade the object, add the item, then look the object up again for the flight.
void CAppQuestHost::AwardItem(const GuidT<GUID_INVENTORY_ITEM>& item, const GuidT<GUID_WIDGET>& clickWidget) {
    CSavedGame* game = m_app.GetSavedGame();
    if (!game)
        return;
    // The clicked object of a click quest, in the close-up or the scene.
    auto findClicked = [this, &clickWidget]() -> IWidget* {
        // A null uid means that no object was clicked; the item then takes the path without a
        // starting object.
        if (clickWidget.IsNull())
            return nullptr;
        // The close-ups are searched before the main scene and the first match wins, so a widget
        // found on SUBPOCKET hides one with the same uid on SCENE.
        for (int layer : {SUBPOCKET, POCKET, SCENE})
            if (IScene* s = m_app.GetScene(layer))
                if (IWidget* w = s->FindWidget(clickWidget))
                    return w;
        return nullptr;
    };
    CInventory& inventory = game->FindInventoryForItem(item);
    // The fade starts before the item is added, because the script run by AddItem may change the
    // scene and take the object away.
    if (IWidget* clicked = findClicked())
        CBaseGameScene::FadeOutAwardedObject(clicked, inventory.GetCellSize());
    // The item is given even where it cannot fly (no object, no interface).
    CInventoryItemWidget* w = inventory.AddItem(item, true, true);
    // Leaving here loses only the flight: AddItem has already run.
    IUiSceneServices* ui = GetUiSceneServices();
    if (!w || !ui)
        return;
    // Finding the item ran the interface's script, which may have changed
    // the scene: the object is looked up again.
    IWidget* from = findClicked();
    IWidget* strip = w->GetOwnStrip();
    if (from && strip) {
        // The item starts on the object, its middle on the object's middle.
        const TVec2f start = strip->PointScreenToLocalV(from->GetCenter());
        // The flight gets the middle point, while the widget's position is its middle less the
        // pivot. With a start of (300, 200) and a pivot of (32, 32) the widget is placed at (268,
        // 168), which puts the pivot on the start.
        w->SetPosition(start - w->GetPivot());
        ui->FlyItemToInventory(w, start);
    } else {
        // Without an object or a strip there is no starting point to work out, so the interface is
        // asked for the flight that needs none.
        ui->FlyNewItemToInventory(w);
    }
}

void CAppQuestHost::OnItemPicked(const GuidT<GUID_INVENTORY_ITEM>&, bool magic) {
    // This needs the CUIScene class itself; another scene on the UI layer gives null and the pick
    // goes unannounced.
    CUIScene* ui = dynamic_cast<CUIScene*>(m_app.GetScene(UI));
    if (!ui)
        return;
    if (magic)
        ui->OnMagicItemPicked();
    else
        ui->OnItemPicked();
}

void CAppQuestHost::SetMessageBoxQuest(const GuidT<GUID_QUEST>& quest) { Orv::SetMessageBoxQuest(quest); }

void CAppQuestHost::ShowMessageBox(const TIntlText& text) { Orv::ShowMessageBox(text.text, nullptr); }

void CAppQuestHost::ShowYesNoBox(const TIntlText& text) { Orv::ShowYesNoBox(text.text); }

void CAppQuestHost::ShowItemMessageBox(const std::string& text, const GuidT<GUID_INVENTORY_ITEM>& item) {
    CGameData* data = m_app.GetGameData();
    // Missing game data, an unknown item and a node without a value all end as a null definition,
    // which shows the text with no picture.
    auto* node = data ? data->m_items.Find(item) : nullptr;
    CInventoryItem* def = node ? node->GetValue() : nullptr;
    if (!def) {
        Orv::ShowItemMessageBox(text, nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, 0);
        return;
    }
    // The item's message pictures with their places, sized as drawn; else
    // its ordinary picture alone.
    boost::shared_ptr<ISprite> picture, shadow;
    if (!def->msg_tex.IsNull())
        picture = def->CreateMsgSprite();
    if (picture)
        shadow = def->CreateMsgShadowImage();
    // The message picture and its shadow are used only as a pair. If the picture exists but its
    // shadow does not, the picture is dropped and the ordinary one is shown with zero places and
    // sizes.
    if (!picture || !shadow) {
        Orv::ShowItemMessageBox(text, def->CreateSprite(), nullptr, 0, 0, 0, 0, 0, 0, 0, 0);
        return;
    }
    const Generated::TVec2 at = def->GetMsgTexPos();
    const Generated::TVec2 shadowAt = def->GetMsgShadowTexPos();
    // Each picture is followed by its place and then its size, and the shadow's four numbers come
    // after the picture's. The places come from the item, the sizes from the sprites.
    Orv::ShowItemMessageBox(text, picture, shadow, at.X, at.Y, float(picture->GetWidth()), float(picture->GetHeight()),
                            shadowAt.X, shadowAt.Y, float(shadow->GetWidth()), float(shadow->GetHeight()));
}

CInventory* CAppInventoryHost::GetInventory() {
    CSavedGame* game = m_app.GetSavedGame();
    // The pointer leads into the saved game, so it is good only while that game stays loaded; ask
    // again instead of keeping it.
    return game ? &game->GetInventory() : nullptr;
}

CInventory* CAppInventoryHost::GetMagicInventory() {
    CSavedGame* game = m_app.GetSavedGame();
    return game ? &game->GetMagicInventory() : nullptr;
}

void CAppInventoryHost::Schedule(uint64_t delay, const std::function<void()>& call) {
    m_app.GetScheduler().Schedule(delay, call);
}

IWidget* CAppInventoryHost::GetDraggedItem() { return m_app.GetDraggedItem(); }

void CAppInventoryHost::StopDrag() { m_app.StopDrag(true); }

void CAppInventoryHost::OnItemWidgetEnter(IWidget* widget) { m_app.OnBeginDragEffect(widget); }

// --- hidden objects -----------------------------------------------------------------

IHiddenObjectHost::TStateList* CAppHiddenObjectHost::GetHiddenStates(const GuidT<GUID_SCENE>& scene, bool create) {
    CSavedGame* game = m_app.GetSavedGame();
    if (!game)
        return nullptr;
    CSavedGame::THiddenObjects& lists = game->GetHiddenObjects();
    // The lookup uses find because the index operator would insert an entry. With create false a
    // question about an unknown scene thus leaves the saved game unchanged and returns null; with
    // create true an empty list is added and returned.
    auto it = lists.find(scene);
    if (it != lists.end())
        return &it->second;
    return create ? &lists[scene] : nullptr;
}

void CAppHiddenObjectHost::OnSceneCompleted(const GuidT<GUID_SCENE>& scene) {
    if (Quest::CQuestEngine* e = Engine(m_app))
        e->OnSceneCompleted(scene);
}

bool CAppHiddenObjectHost::IsSceneCompleted(const GuidT<GUID_SCENE>& scene) {
    Quest::CQuestEngine* e = Engine(m_app);
    return e && e->IsSceneCompleted(scene);
}

// --- the input rule of the screens ---------------------------------------------------

uint32_t CAppScreenInputHost::GetPumpCount() {
    CDevice* device = m_app.GetDeviceLayer();
    // No device counts as no pumps.
    return device ? device->getPumpCount() : 0;
}

bool CAppScreenInputHost::TakesPresses() {
    // The block ends at its own time: with a block time of 5000, a press at 4999 is refused and
    // one at 5000 can pass. ReleaseCursorClipWhenDue uses the same limit to free the pointer.
    if (m_app.IsFadeRunning() || m_app.GetTime() < m_app.GetInputBlockTime() || !m_app.IsUpdateAllowed())
        return false;
    // The scenes still on the screen were built from the old game, so a press would act on the new
    // one through them.
    if (m_app.GetSession().IsRebuildDue())
        return false;
    // A change waiting on a single layer holds back presses on all of them, since a press could
    // otherwise land on a scene that is about to go.
    for (int layer = 0; layer < LAYER_COUNT; ++layer)
        if (!m_app.GetPendingSceneName(layer).empty() || m_app.IsDestroyPending(layer))
            return false;
    // A search that takes no find yet (its first second).
    CBaseScene* main = AsBaseScene(m_app.GetScene(SCENE));
    // Without a main scene nothing is left to object, so presses are taken; otherwise the scene
    // has the last word.
    return !main || main->TakesPressesNow();
}

} // namespace Internal
} // namespace Orv
