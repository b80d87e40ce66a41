// The quest rows of the module "orv": quest, scene, item and objective
// queries on the current saved game's quest engine, and the events scripts
// report. Identifier texts that do not parse read as the all-zero uid, which
// no quest, scene or item has: queries answer false and events find nothing.
#include <string>

#include <boost/python.hpp>

#include "data/Quest.h"
#include "platform/IApplication.h"
#include "quest/SavedGame.h"
#include "scripting/modules/ScriptModules.h"

namespace bp = boost::python;

namespace Orv {
namespace Scripting {

namespace {

// Takes the address of the engine that the saved game hands out, or answers null without an
// application or a saved game. Callers use it within one call and do not keep it.
Quest::CQuestEngine* Engine() {
    CSavedGame* game = g_Application ? g_Application->GetSavedGame() : nullptr;
    return game ? &game->GetQuestEngine() : nullptr;
}

// The caller names the tag, since the text cannot tell it. The tag gives quest, scene and item
// identifiers different types, so one cannot be passed for another by mistake.
template <class Tag>
GuidT<Tag> Parse(const std::string& text) {
    return StringToGuid<Tag>(text);
}

bool IsQuestStarted(const std::string& q) {
    auto* e = Engine();
    return e && e->IsQuestStarted(Parse<GUID_QUEST>(q));
}
// In progress is the engine's active state, a separate question from IsQuestStarted above.
bool IsQuestInProgress(const std::string& q) {
    auto* e = Engine();
    return e && e->IsQuestActive(Parse<GUID_QUEST>(q));
}
bool IsQuestCompleted(const std::string& q) {
    auto* e = Engine();
    return e && e->IsQuestCompleted(Parse<GUID_QUEST>(q));
}
bool IsSceneCompleted(const std::string& s) {
    auto* e = Engine();
    return e && e->IsSceneCompleted(Parse<GUID_SCENE>(s));
}
void EventSceneCompleted(const std::string& s) {
    if (auto* e = Engine())
        e->OnSceneCompleted(Parse<GUID_SCENE>(s));
}
// The argument is passed on as plain text and not parsed as an identifier; IsObjectiveReached
// below also takes plain text.
void EventScriptObjectiveReached(const std::string& text) {
    if (auto* e = Engine())
        e->OnScriptObjectiveReached(text);
}
bool IsSceneVisited(const std::string& s) {
    auto* e = Engine();
    return e && e->IsSceneVisited(Parse<GUID_SCENE>(s));
}
bool IsItemFound(const std::string& i) {
    auto* e = Engine();
    return e && e->IsItemFound(Parse<GUID_INVENTORY_ITEM>(i));
}
bool IsItemUsed(const std::string& i) {
    auto* e = Engine();
    return e && e->IsItemUsed(Parse<GUID_INVENTORY_ITEM>(i));
}
bool IsObjectiveReached(const std::string& text) {
    auto* e = Engine();
    return e && e->IsObjectiveReached(text);
}
void RefreshTaskList() {
    if (auto* e = Engine())
        e->RefreshTaskList();
}
void DragQuestComplete(const std::string& q) {
    if (auto* e = Engine())
        e->CompleteStartedQuest(Parse<GUID_QUEST>(q));
}
// Works on the quest that FindQuest answers, not on the saved game's engine, so it also takes
// effect without a saved game. When no quest is found the pointer is null and nothing changes.
void ShowHintForQuest(const std::string& q, bool on) {
    if (Quest::CQuest* quest = Quest::FindQuest(Parse<GUID_QUEST>(q)))
        quest->show_hint = on;
}

} // namespace

void RegisterQuests() {
    bp::def("IsQuestStarted", &IsQuestStarted);
    bp::def("IsQuestInProgress", &IsQuestInProgress);
    bp::def("IsQuestCompleted", &IsQuestCompleted);
    bp::def("IsSceneCompleted", &IsSceneCompleted);
    bp::def("EventSceneCompleted", &EventSceneCompleted);
    bp::def("EventScriptObjectiveReached", &EventScriptObjectiveReached);
    bp::def("IsSceneVisited", &IsSceneVisited);
    bp::def("IsItemFound", &IsItemFound);
    bp::def("IsItemUsed", &IsItemUsed);
    bp::def("IsObjectiveReached", &IsObjectiveReached);
    bp::def("RefreshTaskList", &RefreshTaskList);
    bp::def("DragQuestComplete", &DragQuestComplete);
    bp::def("ShowHintForQuest", &ShowHintForQuest);
}

} // namespace Scripting
} // namespace Orv
