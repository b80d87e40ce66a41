/*
 * Gives the quest engine's effects a default behaviour and keeps the pointer to the installed
 * host. Callers fetch the host through GetQuestHost, and its virtual methods then either query the
 * application, cast the scene to the kind that can do the work, or write a quest-log line through
 * Skipped. The application pointer is tested before each use, so the queries also answer when no
 * application exists.
 */
#include "quest/QuestHost.h"

#include "Scenery/scene/BaseScene.h"
#include "Scenery/scene/GameScene.h"
#include "Scenery/scene/PocketScene.h"
#include "platform/IApplication.h"
#include "platform/Log.h"

namespace Orv {
namespace Quest {

namespace {
IQuestHost g_baseHost;
// Not owned: nothing here deletes the host, so whoever installs one must call
// SetQuestHost(nullptr) before destroying it.
IQuestHost* g_host = nullptr;
} // namespace

// The choice is made on each call, so a reference kept from before a SetQuestHost still names the
// earlier host.
IQuestHost& GetQuestHost() { return g_host ? *g_host : g_baseHost; }
void SetQuestHost(IQuestHost* host) { g_host = host; }

void IQuestHost::Skipped(const std::string& what) { GetQuestLog() << "Quest effect skipped: " << what; }

uint64_t IQuestHost::GetGameTime() { return g_Application ? g_Application->GetTime() : 0; }

IScene* IQuestHost::GetScene(int layer) { return g_Application ? g_Application->GetScene(layer) : nullptr; }

// With no application there is no layer to block play, so the answer is true.
bool IQuestHost::IsGameSceneFree() { return g_Application ? g_Application->IsGameSceneFree() : true; }

void IQuestHost::ScheduleOnScene(IScene* scene, uint64_t delay, const std::function<void()>& call) {
    if (auto* s = dynamic_cast<CBaseScene*>(scene))
        s->GetScheduler().Schedule(delay, call);
}

// The call itself is not run or stored; a delay of 500 logs "Quest effect skipped: application
// call in 500 ms".
void IQuestHost::ScheduleOnApplication(uint64_t delay, const std::function<void()>& call) {
    Skipped("application call in " + std::to_string(delay) + " ms");
}

// A null scene passes the detached test and ends at the cast, since dynamic_cast of null gives
// null.
void IQuestHost::RefreshQuestScene(IScene* scene) {
    if (scene && scene->IsDetached())
        return;
    if (auto* s = dynamic_cast<CBaseScene*>(scene)) {
        // The second refresh depends on the result of the first: when ApplyQuestStates returns
        // false, RefreshQuestState is not run.
        if (s->ApplyQuestStates())
            s->RefreshQuestState();
    }
}

void IQuestHost::NotifyQuestStarted(IScene* scene, const CQuest& quest) {
    if (scene && scene->IsDetached())
        return;
    if (auto* s = dynamic_cast<CBaseScene*>(scene))
        s->OnQuestStarted(quest);
}

// A detached scene returns without a log line, while a null scene or one that is no game scene
// reaches the Skipped branch.
void IQuestHost::NotifyQuestCompleted(IScene* scene, const CQuest& quest) {
    if (scene && scene->IsDetached())
        return;
    if (auto* game = dynamic_cast<CBaseGameScene*>(scene))
        game->OnQuestCompleted(quest);
    else
        Skipped("scene told of completed " + GuidToString(quest.uid));
}

void IQuestHost::UpdateCharacterMarkers(IScene* scene) {
    if (auto* game = dynamic_cast<CBaseGameScene*>(scene))
        game->UpdateCharacterMarkers();
}

void IQuestHost::ReshowDialog(IScene* scene) { Skipped("dialog shown again"); }

void IQuestHost::NavigateBack(IScene* scene) {
    if (auto* game = dynamic_cast<CBaseGameScene*>(scene))
        game->NavigateBack();
    else
        Skipped("navigate back");
}

void IQuestHost::ClosePocket(IScene* scene) {
    auto* pocket = dynamic_cast<CPocketScene*>(scene);
    if (!pocket) {
        Skipped("pocket closed");
        return;
    }
    // A close-up that closes already is left to its own close.
    if (pocket->IsClosing())
        return;
    pocket->StartCloseAnimation();
    pocket->ClosePocketLater();
}

void IQuestHost::CloseCharacterDialog(IScene* scene) { Skipped("character dialog closed"); }

void IQuestHost::CloseDialogLayer() {
    if (g_Application)
        g_Application->DestroyScene(DIALOG);
}

void IQuestHost::SetMessageBoxQuest(const GuidT<GUID_QUEST>& quest) {
    Skipped("message box quest " + GuidToString(quest));
}

void IQuestHost::ShowMessageBox(const TIntlText& text) { Skipped("message box: " + text.text); }

void IQuestHost::ShowYesNoBox(const TIntlText& text) { Skipped("yes/no box: " + text.text); }

void IQuestHost::ShowItemMessageBox(const std::string& text, const GuidT<GUID_INVENTORY_ITEM>& item) {
    Skipped("item message box: " + text);
}

// An empty script has no effect to miss, so it leaves no log line.
void IQuestHost::RunScript(const std::string& statements, const std::string& context) {
    if (!statements.empty())
        Skipped("script " + statements);
}

void IQuestHost::AwardItem(const GuidT<GUID_INVENTORY_ITEM>& item, const GuidT<GUID_WIDGET>& clickWidget) {
    Skipped("award item " + GuidToString(item));
}

void IQuestHost::OnItemPicked(const GuidT<GUID_INVENTORY_ITEM>& item, bool magic) {
    Skipped("item picked " + GuidToString(item));
}

// Asks through the virtual GetScene, so a host that overrides only GetScene changes this answer
// too.
bool IQuestHost::HasUiScene() { return GetScene(UI) != nullptr; }

void IQuestHost::PlaySound(const std::string& code) { Skipped("sound " + code); }

} // namespace Quest
} // namespace Orv
