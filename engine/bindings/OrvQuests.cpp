// The quest rows of the module "orv": quest, scene, item and objective
// queries on the current saved game's quest engine, and the events scripts
// report. Identifier texts that do not parse read as the all-zero uid, which
// no quest, scene or item has: queries answer false and events find nothing.
#include <string>

#include <boost/python.hpp>

#include "data/Quest.h"
#include "platform/IApplication.h"
#include "quest/SavedGame.h"
#include "bindings/Registration.h"

namespace bp = boost::python;

namespace Orv {
namespace Scripting {

namespace {

// The rows turn uid texts into typed GUIDs and pass them to the quest engine of the current saved
// game; script objectives go by their plain text instead. Engine() is asked anew in each row and
// its pointer is used only within that call, because it belongs to a game that can be replaced.
// Null covers both a missing application and a missing game. ShowHintForQuest alone leaves the
// engine out and works on the quest that Quest::FindQuest returns.
Quest::CQuestEngine* Engine() {
    CSavedGame* game = g_Application ? g_Application->GetSavedGame() : nullptr;
    return game ? &game->GetQuestEngine() : nullptr;
}

// The tag selects the GUID type, so each caller names the kind of uid it expects: quest, scene or
// inventory item.
template <class Tag>
GuidT<Tag> Parse(const std::string& text) {
    return StringToGuid<Tag>(text);
}

bool IsQuestStarted(const std::string& q) {
    auto* e = Engine();
    return e && e->IsQuestStarted(Parse<GUID_QUEST>(q));
}
// What scripts call in progress is the engine's active state, asked separately from started and
// completed.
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
// The text is handed over unparsed, and IsObjectiveReached asks with the same kind of text, so a
// script must use the same name in both.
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
// Copies the engine's texts into a new Python list, so a script that changes the list does not
// change the engine's. Nothing is rebuilt here.
bp::list GetTaskList() {
    bp::list out;
    if (auto* e = Engine())
        for (const std::string& text : e->GetTaskList())
            out.append(text);
    return out;
}
// Goes to CompleteStartedQuest, so the uid is that of the quest itself and not of the dragged
// item.
void DragQuestComplete(const std::string& q) {
    if (auto* e = Engine())
        e->CompleteStartedQuest(Parse<GUID_QUEST>(q));
}
// The flag is written to the quest object and not through the saved game's engine, so this row
// also works without a game. A uid that finds no quest is ignored.
void ShowHintForQuest(const std::string& q, bool on) {
    if (Quest::CQuest* quest = Quest::FindQuest(Parse<GUID_QUEST>(q)))
        quest->show_hint = on;
}

} // namespace

// The Python argument names tell the two kinds of text apart: uid is parsed as a GUID, name is
// passed on as it is.
void RegisterQuests() {
    bp::def("IsQuestStarted", &IsQuestStarted, bp::arg("uid"), "Whether the quest has started.");
    bp::def("IsQuestInProgress", &IsQuestInProgress, bp::arg("uid"), "Whether the quest is in progress.");
    bp::def("IsQuestCompleted", &IsQuestCompleted, bp::arg("uid"), "Whether the quest is completed.");
    bp::def("IsSceneCompleted", &IsSceneCompleted, bp::arg("uid"), "Whether the scene is marked completed.");
    bp::def("EventSceneCompleted", &EventSceneCompleted, bp::arg("uid"), "Marks the scene completed.");
    bp::def("EventScriptObjectiveReached", &EventScriptObjectiveReached, bp::arg("name"),
            "Reports a script objective as reached.");
    bp::def("IsSceneVisited", &IsSceneVisited, bp::arg("uid"), "Whether the scene was visited.");
    bp::def("IsItemFound", &IsItemFound, bp::arg("uid"), "Whether the item was found.");
    bp::def("IsItemUsed", &IsItemUsed, bp::arg("uid"), "Whether the item was used.");
    bp::def("IsObjectiveReached", &IsObjectiveReached, bp::arg("name"), "Whether the script objective was reached.");
    bp::def("RefreshTaskList", &RefreshTaskList, "Rebuilds the task list.");
    bp::def("GetTaskList", &GetTaskList, "The texts of the task list as RefreshTaskList last built it.");
    bp::def("DragQuestComplete", &DragQuestComplete, bp::arg("uid"), "Completes a started drag-and-drop quest.");
    bp::def("ShowHintForQuest", &ShowHintForQuest, (bp::arg("uid"), bp::arg("show")),
            "Sets the quest's show-hint flag.");
}

} // namespace Scripting
} // namespace Orv
