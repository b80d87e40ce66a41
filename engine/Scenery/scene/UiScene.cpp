/*
 * Runs the interface layer: strips, buttons, tooltips, task texts, script restoring and UI script
 * events. OnSceneLoad looks up the widgets and binds the event holders, and the later methods work
 * from those pointers and holders. Button modes come from the game scene on layer SCENE, task
 * texts from the active quests and the string table. The switched-on scripts travel through the
 * scene string "active_scripts", written by SaveActiveScripts and read back by
 * DoRestoreActiveScripts. Events reach Python through CallScript, and an event whose holder is
 * unbound is dropped.
 */
#include "Scenery/scene/UiScene.h"

#include <cmath>
#include <list>

#include <boost/python.hpp>

#include "Scenery/animator/EnvelopeAnimator.h"
#include "Scenery/scene/GameScene.h"
#include "Scenery/scene/PocketScene.h"
#include "Scenery/scene/SceneKinds.h"
#include "Scenery/core/IInventoryViews.h"
#include "Scenery/widget/TextWidget.h"
#include "Scenery/widget/Widget.h"
#include "data/GameData.h"
#include "data/Quest.h"
#include "platform/IApplication.h"
#include "platform/Log.h"
#include "resources/IntlString.h"
#include "scripting/ScriptEngine.h"

namespace bp = boost::python;

namespace Orv {

namespace {

// Indexed by EUiEvent, so the entries must stand in the enum's order; a name out of place would
// bind a holder to another event's method. kBindOrder affects only the sequence of binding.
const char* const kUiEventNames[CUIScene::UE_COUNT] = {
    "CHANGE_PLAYER",          "GAME_SCENE_LOAD",      "SKIP_STARTED",         "HIDE_SKIP",
    "VIEW_BORDER",            "COMBINE_COMPODROP_ITEM", "ANIM_COMPODROP_ITEM", "CLEAR_COMPODROP_ITEM",
    "ON_ITEM_PICKED",         "ON_MAGIC_ITEM_PICKED",
};

// The order in which the load binds them.
const CUIScene::EUiEvent kBindOrder[CUIScene::UE_COUNT] = {
    CUIScene::UE_VIEW_BORDER,           CUIScene::UE_GAME_SCENE_LOAD,        CUIScene::UE_CHANGE_PLAYER,
    CUIScene::UE_SKIP_STARTED,          CUIScene::UE_HIDE_SKIP,              CUIScene::UE_ANIM_COMPODROP_ITEM,
    CUIScene::UE_CLEAR_COMPODROP_ITEM,  CUIScene::UE_COMBINE_COMPODROP_ITEM, CUIScene::UE_ON_ITEM_PICKED,
    CUIScene::UE_ON_MAGIC_ITEM_PICKED,
};

// Null goes in and comes out as null, so a failed FirstWidget lookup can be passed straight
// through.
IInventoryStrip* AsStrip(CWidget* w) { return dynamic_cast<IInventoryStrip*>(w); }

} // namespace

const char* CUIScene::GetUiEventName(int holder) {
    return holder >= 0 && holder < UE_COUNT ? kUiEventNames[holder] : "";
}

CUIScene::CUIScene() = default;

CUIScene::~CUIScene() = default;

CWidget* CUIScene::FirstWidget(const std::string& id) {
    std::list<CWidget*> found;
    FindWidgetsById(id, found);
    return found.empty() ? nullptr : found.front();
}

// Null also when the scene on that layer is of another kind, since the cast then fails; callers
// must test the result.
CBaseGameScene* CUIScene::GetGameScene() {
    IApplication* app = m_application ? m_application : g_Application;
    return app ? dynamic_cast<CBaseGameScene*>(app->GetScene(SCENE)) : nullptr;
}

// --- load and draw ------------------------------------------------------------------

void CUIScene::OnSceneLoad() {
    CBaseScene::OnSceneLoad();
    m_inventory = FindInventoryWidget("Inventory");
    m_magicInventory = FindMagicInventoryWidget("MagicInventory");
    if (!m_inventory)
        GetAppLog().BeginError() << "UI scene " << GetName() << ": no inventory strip \"Inventory\"";
    if (!m_magicInventory)
        GetAppLog().BeginError() << "UI scene " << GetName() << ": no inventory strip \"MagicInventory\"";
    if (CBaseGameScene* game = GetGameScene())
        game->SetUIMode();
    m_scrollLeft = FirstWidget("ScrollLeft");
    m_scrollRight = FirstWidget("ScrollRight");
    // Binding comes before the restore below, which runs script text: an event raised while its
    // holder is still unbound would be lost.
    for (EUiEvent holder : kBindOrder)
        m_uiEvents[holder].Bind(m_scriptInstance, kUiEventNames[holder]);
    // The null scene uid passed to the restore makes it look each script up with GetAny, whichever
    // scene the script belongs to.
    GetSceneInputHost().SyncInventories();
    (void)RestoreActiveScripts(GuidT<GUID_SCENE>(), this);
}

void CUIScene::Render() {
    // A missing strip leaves the buttons as they are (nothing to scroll).
    if (IInventoryStrip* strip = AsStrip(m_inventory)) {
        const bool scroll = strip->IsScrollNeeded();
        for (CWidget* button : {m_scrollLeft, m_scrollRight}) {
            if (!button)
                continue;
            // Set again on every draw, so the buttons follow the strip as items come and go.
            // Visibility is a separate state of the same two widgets and is set by UpdateButtons.
            button->SetAlpha(scroll ? 255 : 0);
            button->SetClickable(scroll);
        }
        if (!scroll)
            strip->ResetScroll();
    }
    CBaseScene::Render();
}

bool CUIScene::OnSceneMouseMove(const irr::core::vector2df& position) {
    if (IWidget* dragged = GetSceneInputHost().GetDraggedItem())
        MoveDraggedItem(dragged);
    return CBaseScene::OnSceneMouseMove(position);
}

// --- strips and buttons ----------------------------------------------------------------

CWidget* CUIScene::FindInventoryWidget(const std::string& id) {
    CWidget* w = FirstWidget(id);
    IInventoryStrip* strip = AsStrip(w);
    // A strip of the wrong kind counts as missing: a magic strip under the id "Inventory" gives
    // null, and OnSceneLoad then logs the error.
    return strip && !strip->IsMagicStrip() ? w : nullptr;
}

CWidget* CUIScene::FindMagicInventoryWidget(const std::string& id) {
    CWidget* w = FirstWidget(id);
    IInventoryStrip* strip = AsStrip(w);
    return strip && strip->IsMagicStrip() ? w : nullptr;
}

IWidget* CUIScene::GetInventoryStrip() { return m_inventory; }

IWidget* CUIScene::GetMagicInventoryStrip() { return m_magicInventory; }

CTextWidget* CUIScene::FindTooltipWidget(const std::string& id) { return dynamic_cast<CTextWidget*>(FirstWidget(id)); }

// Without a game scene every button keeps its last state. Otherwise a button shows only when its
// mode is exactly 1; any other value hides it. "skip_main" and "btn_skip" share one mode and so
// change together.
void CUIScene::UpdateButtons() {
    CBaseGameScene* game = GetGameScene();
    if (!game)
        return;
    const struct {
        const char* id;
        int mode;
    } rows[] = {
        {"comics_skip", game->skipcomics}, {"strategy", game->strategy}, {"btn_hint", game->hint},
        {"skip_main", game->skip},         {"btn_skip", game->skip},     {"btn_help", game->help},
        {"inventory", game->inventory},
    };
    for (const auto& row : rows)
        if (CWidget* button = FirstWidget(row.id))
            button->SetVisible(row.mode == 1);
    // The scroll buttons change only as a pair here: if one is missing, the other keeps its
    // visibility. Render, in contrast, handles each alone.
    if (m_scrollLeft && m_scrollRight) {
        const bool search = game->scenetype == Generated::SceneType_ho ||
                            game->scenetype == Generated::SceneType_pair_ho ||
                            game->scenetype == Generated::SceneType_cardinal_ho;
        m_scrollLeft->SetVisible(!search);
        m_scrollRight->SetVisible(!search);
    }
}

// --- tooltips ----------------------------------------------------------------------------

void CUIScene::ShowTooltip(const std::string& id, bool autoWidth, bool autoHeight, const TIntlText* entry) {
    if (GetSceneInputHost().GetDraggedItem())
        return;
    CTextWidget* w = FindTooltipWidget(id);
    if (!w) {
        GetAppLog() << "ShowTooltip: widget \"tooltip\" not found";
        return;
    }
    w->SetAutoWidth(autoWidth);
    w->SetAutoHeight(autoHeight);
    w->SetTextAlign(CENTER);
    // The margin may be negative, so its size is used: -80 gives m = 80 and the first two margins
    // 85 and 83.
    const float m = std::abs(static_cast<float>(GetSceneDrawHost().GetWideScreenMarginX()));
    w->SetMargins(m + 5.f, m + 3.f, 0.f, 0.f);
    w->SetTextFromString(entry, "serif_28_euro");
    // Must come before the fade-in is added, so that a fade-out left from an earlier HideTooltip
    // does not act on the new text. If the fade-in animator is missing, the text has still been
    // replaced.
    w->ClearAnimators();
    auto* fadeIn = dynamic_cast<CEnvelopeAnimator*>(GetAnimatorById("tooltip_fade_in"));
    if (!fadeIn) {
        GetAppLog() << "Animator not found: \"tooltip_fade_in\"";
        return;
    }
    fadeIn->auto_p_s = true;
    w->AddLocalAnimator(fadeIn->uid);
}

// Only the text of the entry is filled in; its other fields keep their defaults.
void CUIScene::ShowTooltip(const std::string& id, bool autoWidth, bool autoHeight, const std::string& text) {
    TIntlText entry;
    entry.text = text;
    ShowTooltip(id, autoWidth, autoHeight, &entry);
}

// Without game data the entry is null, so the widget fades in with the text it already had.
void CUIScene::ShowTooltipByUid(const std::string& id, bool autoWidth, bool autoHeight, const GuidT<GUID_STRING>& uid,
                                const std::string& code) {
    CGameData* data = GetApplication().GetGameData();
    ShowTooltip(id, autoWidth, autoHeight, data ? data->m_strings.GetText(uid, code) : nullptr);
}

// Unlike showing and hiding, this also works while an item is dragged, and it leaves the widget's
// animators alone.
void CUIScene::ClearTooltip(const std::string& id) {
    CTextWidget* w = FindTooltipWidget(id);
    if (!w) {
        GetAppLog() << "ClearTooltip: widget \"" << id << "\" not found";
        return;
    }
    w->ClearText();
}

// Adds the fade-out beside the animators the widget already has, so a fade-in just started by
// ShowTooltip keeps running while the delay passes. A call made during a drag is dropped, not
// postponed.
void CUIScene::HideTooltip(const std::string& id, uint64_t delay) {
    if (GetSceneInputHost().GetDraggedItem())
        return;
    CTextWidget* w = FindTooltipWidget(id);
    if (!w) {
        GetAppLog() << "HideTooltip: widget \"tooltip\" not found";
        return;
    }
    auto* fadeOut = dynamic_cast<CEnvelopeAnimator*>(GetAnimatorById("tooltip_fade_out"));
    if (!fadeOut) {
        GetAppLog() << "Animator not found: \"tooltip_fade_out\"";
        return;
    }
    // Written to the animator found by name before it is added, so each call replaces the delay
    // set by the one before.
    fadeOut->starttime = delay;
    fadeOut->auto_p_s = true;
    w->AddLocalAnimator(fadeOut->uid);
}

// --- tasks -------------------------------------------------------------------------------

namespace {

// The quests whose tasks the panel lists for the scene on screen.
std::vector<Quest::CQuest*> TaskQuests(IApplication* app) {
    std::vector<Quest::CQuest*> out;
    if (!app)
        return out;
    IScene* owner = PlayScene(*app, false);
    if (!owner)
        return out;
    for (const GuidT<GUID_QUEST>& uid : GetSceneQuestView().GetActiveQuests()) {
        Quest::CQuest* q = Quest::FindQuest(uid);
        if (q && q->IsTaskVisible() && q->scene == owner->uid)
            out.push_back(q);
    }
    return out;
}

// The quest's task text, or null when it has none (or an empty one).
const TIntlText* TaskText(CGameData* data, const Quest::CQuest& q) {
    // A quest's texts are stored under the quest's own uid; the four parts are copied because the
    // two Guid types are distinct.
    const GuidT<GUID_STRING> key(q.uid.a, q.uid.b, q.uid.c, q.uid.d);
    const TIntlText* text = data ? data->m_strings.GetText(key, "TASK") : nullptr;
    return text && !text->text.empty() ? text : nullptr;
}

void LogEmptyTask(const Quest::CQuest& q) {
    GetAppLog().BeginError() << "Empty Task for Quest '" << q.id << "' (" << GuidToString(q.uid) << ")";
}

} // namespace

// Counts quests without a text too, so it can exceed the number of texts GetTaskText can return.
int CUIScene::GetTaskCount() { return static_cast<int>(TaskQuests(&GetApplication()).size()); }

// The index counts only quests that have a text. With A (text), B (none) and C (text), index 0
// gives A, index 1 logs B and gives C, and index 2 gives an empty string. A negative index matches
// nothing and also gives an empty string.
std::string CUIScene::GetTaskText(int index) {
    CGameData* data = GetApplication().GetGameData();
    int counter = 0;
    for (Quest::CQuest* q : TaskQuests(&GetApplication())) {
        if (const TIntlText* text = TaskText(data, *q)) {
            if (counter == index)
                return text->text;
            ++counter;
        } else if (counter == index) {
            LogEmptyTask(*q);
        }
    }
    return std::string();
}

std::vector<std::string> CUIScene::GetTaskTexts() {
    CGameData* data = GetApplication().GetGameData();
    const std::vector<Quest::CQuest*> quests = TaskQuests(&GetApplication());
    // Quests without a text count but give none: the indexes they leave
    // over at the end of the list read as empty texts. Each of them is
    // reported once, as the per-index walk reports it.
    std::vector<std::string> texts;
    texts.reserve(quests.size());
    for (Quest::CQuest* q : quests) {
        if (const TIntlText* text = TaskText(data, *q))
            texts.push_back(text->text);
        else
            LogEmptyTask(*q);
    }
    // Pads the list to GetTaskCount entries: for quests A, B and C with no text for B, it holds
    // A's text, C's text and an empty string.
    texts.resize(quests.size());
    return texts;
}

// --- scene-load scripts ---------------------------------------------------------------------

void CUIScene::SaveActiveScripts() {
    CGameData* data = GetApplication().GetGameData();
    if (!data)
        return;
    std::string joined;
    for (const auto& location : data->m_sceneScripts) {
        if (!location.second)
            continue;
        for (const auto& record : location.second->GetAll().GetItems()) {
            if (!record.second || !record.second->active)
                continue;
            if (!joined.empty())
                joined += ";";
            joined += GuidToString(record.first);
        }
    }
    SetString("active_scripts", joined);
}

// Runs each stored script that is not active yet through the caller's call path. The result tells
// whether the caller is still attached; false means it must do nothing more of its own.
bool CUIScene::DoRestoreActiveScripts(const GuidT<GUID_SCENE>& scene, IScene* owner) {
    IScene& caller = owner ? *owner : static_cast<IScene&>(*this);
    CGameData* data = GetApplication().GetGameData();
    if (!data)
        return !caller.IsDetached();
    const std::string stored = GetString("active_scripts");
    size_t begin = 0;
    // Cuts the string at each ';'. For "A;B" the pieces start at 0 and 2, then begin becomes 4,
    // past the size of 3, and the loop ends. A begin equal to the size is still valid for substr
    // and gives an empty piece.
    while (begin <= stored.size()) {
        size_t end = stored.find(';', begin);
        if (end == std::string::npos)
            end = stored.size();
        const GuidT<GUID_SCRIPT> script = StringToGuid<GUID_SCRIPT>(stored.substr(begin, end - begin));
        begin = end + 1;
        if (script.IsNull())
            continue;
        for (const auto& location : data->m_sceneScripts) {
            if (!location.second)
                continue;
            TSceneLoadScriptPtr record;
            const bool found = scene.IsNull() ? location.second->GetAny(script, record)
                                              : location.second->Get(scene, script, record);
            // Skipping active records keeps a script from running twice when the restore is
            // repeated. The search goes on through the other locations after a hit.
            if (!found || !record || record->active)
                continue;
            // A copy, so the text being run does not depend on the record while the script
            // executes.
            const std::string text = record->script;
            const bool attached =
                caller.CallScript("UIScene.RestoreActiveScripts", [&] { CScriptEngine::ExecStartupScript(text); });
            // Set even when the script detached the caller, because it has run: the next save must
            // include it and the next restore skip it. While the script itself runs, its record
            // still reads as inactive.
            record->active = true;
            if (!attached)
                return false;
        }
    }
    return !caller.IsDetached();
}

// --- events ------------------------------------------------------------------------------------

// The interface's events go through the one call path too: the interface
// scene's own, or that of the game scene the event is for.
void CUIScene::CallUiEvent(int holder, const char* context, IScene* owner) {
    if (!m_uiEvents[holder].IsBound())
        return;
    IScene& caller = owner ? *owner : static_cast<IScene&>(*this);
    // Nothing of the interface follows its events; the game scene asks its
    // own mark after the event it was loaded with.
    (void)caller.CallScript(context, [&](const TScriptCallPass& pass) { m_uiEvents[holder].Call0(pass, m_scriptInstance); });
}

// The text becomes a Python string inside the callback, so a failed conversion is raised within
// the call path, like an error of the script itself.
void CUIScene::CallUiEventText(int holder, const std::string& text, const char* context) {
    if (!m_uiEvents[holder].IsBound())
        return;
    (void)CallScript(context, [&](const TScriptCallPass& pass) { m_uiEvents[holder].Call1(pass, m_scriptInstance, bp::str(text)); });
}

void CUIScene::OnViewBoarder() { CallUiEvent(UE_VIEW_BORDER, "UIScene.OnViewBoarder"); }
void CUIScene::StartSkipCharging() { CallUiEvent(UE_SKIP_STARTED, "UIScene.StartSkipCharging"); }
void CUIScene::Hide_Skip() { CallUiEvent(UE_HIDE_SKIP, "UIScene.HideSkip"); }
void CUIScene::OnChangePlayer() { CallUiEvent(UE_CHANGE_PLAYER, "UIScene.OnChangePlayer"); }
// The one event here that passes an owner: it runs through the loaded scene's call path, so a
// detach made by the script is recorded on that scene.
void CUIScene::OnGameSceneLoad(CBaseScene* scene) { CallUiEvent(UE_GAME_SCENE_LOAD, "UIScene.OnGameSceneLoad", scene); }
void CUIScene::OnItemPicked() { CallUiEvent(UE_ON_ITEM_PICKED, "UIScene.OnItemPicked"); }
void CUIScene::OnMagicItemPicked() { CallUiEvent(UE_ON_MAGIC_ITEM_PICKED, "UIScene.OnMagicItemPicked"); }

void CUIScene::CombineCompoDropItem(const std::string& widgetId) {
    CallUiEventText(UE_COMBINE_COMPODROP_ITEM, widgetId, "BaseScene.CombineCompoDropItem");
}
void CUIScene::AnimCompoDropItem(const std::string& widgetId) {
    CallUiEventText(UE_ANIM_COMPODROP_ITEM, widgetId, "BaseScene.AnimCompoDropItem");
}
void CUIScene::ClearCompoDropItem(const std::string& widgetId) {
    CallUiEventText(UE_CLEAR_COMPODROP_ITEM, widgetId, "BaseScene.ClearCompoDropItem");
}

// --- process-wide functions -----------------------------------------------------------------------

CUIScene* FindUiScene() { return g_Application ? dynamic_cast<CUIScene*>(g_Application->GetScene(UI)) : nullptr; }

void ShowUpperTooltip(const std::string& uidText, const std::string& code) {
    CUIScene* ui = FindUiScene();
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    if (!ui || !data)
        return;
    const GuidT<GUID_STRING> uid = StringToGuid<GUID_STRING>(uidText);
    // A uid without strings stops here; going on with a null entry would fade in whatever text the
    // widget held before.
    if (!data->m_strings.GetGroup(uid, false))
        return;
    // The order matters: ShowTooltip clears the widget's animators, so a fade-out added before it
    // would be lost.
    ui->ShowTooltip("upper_tooltip", false, true, data->m_strings.GetText(uid, code));
    ui->HideTooltip("upper_tooltip", 6000);
}

void UI_StartSkipCharging() {
    if (CUIScene* ui = FindUiScene())
        ui->StartSkipCharging();
}

} // namespace Orv
