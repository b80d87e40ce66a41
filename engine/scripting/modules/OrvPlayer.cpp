// The player rows of the module "orv": the current saved game's location,
// difficulty and tutorial switch, player changes and deletion, checkpoints,
// saving, the load-error flags and the player list. Without an application
// or a saved game the queries answer empty and the changes do nothing.
#include <string>

#include <boost/python.hpp>

#include "app/Application.h"
#include "app/Options.h"
#include "quest/SavedGame.h"
#include "scripting/modules/ScriptModules.h"

namespace bp = boost::python;

namespace Orv {
namespace Scripting {

namespace {

// Looked up anew in each call and not stored, so a saved game that changes between two script
// calls is seen by the next one. Null covers both no application and no saved game.
CSavedGame* Game() { return g_Application ? g_Application->GetSavedGame() : nullptr; }

std::string GetLastVisitedScene() {
    CSavedGame* g = Game();
    return g ? g->GetLocation() : std::string();
}
void SetLastVisitedScene(const std::string& name) {
    if (CSavedGame* g = Game())
        g->SetLastVisitedScene(name);
}
// NORMAL also stands for no saved game, so a script cannot tell the two apart by this answer.
EDifficulty GetFlagDifficulty() {
    CSavedGame* g = Game();
    return g ? g->GetFlagDifficulty() : EDifficulty::NORMAL;
}

void ClearProgressByStoryline(const std::string& storyline) {
    if (CSavedGame* g = Game())
        g->ClearProgressByStoryline(storyline);
}
// The difficulty must be a DIFFICULTY value: Boost.Python converts only instances of the
// registered enumeration, so a plain int is refused with an argument error before this runs.
void ChangePlayer(const std::string& name, EDifficulty difficulty) {
    if (CApplication* app = GetEngineApplication())
        app->ChangePlayer(name, difficulty);
}
// False means either that there is no application or that the application's own load answered
// false; && stops before the call when app is null.
bool LoadCheckpoint(const std::string& fileName) {
    CApplication* app = GetEngineApplication();
    return app && app->LoadCheckpoint(fileName);
}
bool CheckpointExists(const std::string& fileName) {
    CApplication* app = GetEngineApplication();
    return app && app->CheckpointExists(fileName);
}
void SaveGame() {
    if (CSavedGame* g = Game())
        g->Save();
}

void DeletePlayer() {
    if (CApplication* app = GetEngineApplication())
        app->DeletePlayer();
}
// The suffix Row keeps the name apart from the engine's free function. With the same name, this
// inner one would be found first and call itself.
bool GetConfigLoadErrorFlagRow() { return GetEngineApplication() && GetConfigLoadErrorFlag(); }
void ResetConfigLoadErrorFlagRow() {
    if (GetEngineApplication())
        ResetConfigLoadErrorFlag();
}
bool GetPlayerLoadErrorFlag() {
    CApplication* app = GetEngineApplication();
    return app && app->GetPlayerLoadErrorFlag();
}
void ResetPlayerLoadErrorFlag() {
    if (CApplication* app = GetEngineApplication())
        app->ResetPlayerLoadErrorFlag();
}
void ChangeConfigPlayerRow(const std::string& name) {
    if (GetEngineApplication())
        ChangeConfigPlayer(name);
}
std::string GetConfigPlayerRow() { return GetEngineApplication() ? GetConfigPlayer() : std::string(); }
// Asks a static member, so it needs neither the application nor a saved game; the names are copied
// into a new Python list in the order given.
bp::list EnumSaveGames() {
    bp::list names;
    for (const std::string& name : CSavedGame::EnumSaveGames())
        names.append(name);
    return names;
}
bool GetShowTutorial() {
    CSavedGame* g = Game();
    return g && g->GetShowTutorial();
}
void SetShowTutorial(bool on) {
    if (CSavedGame* g = Game())
        g->SetShowTutorial(on);
}

} // namespace

// The player rows are split into three functions because the module body puts other rows between
// them, and scripts see the order of registration.
void RegisterLocationRows() {
    bp::def("GetLastVisitedScene", &GetLastVisitedScene);
    bp::def("SetLastVisitedScene", &SetLastVisitedScene);
    bp::def("GetFlagDifficulty", &GetFlagDifficulty);
}

void RegisterPlayerChangeRows() {
    bp::def("ClearProgressByStoryline", &ClearProgressByStoryline);
    bp::def("ChangePlayer", &ChangePlayer);
    bp::def("LoadCheckpoint", &LoadCheckpoint);
    bp::def("CheckpointExists", &CheckpointExists);
    bp::def("SaveGame", &SaveGame);
}

void RegisterPlayerRows() {
    bp::def("DeletePlayer", &DeletePlayer);
    bp::def("GetConfigLoadErrorFlag", &GetConfigLoadErrorFlagRow);
    bp::def("ResetConfigLoadErrorFlag", &ResetConfigLoadErrorFlagRow);
    bp::def("GetPlayerLoadErrorFlag", &GetPlayerLoadErrorFlag);
    bp::def("ResetPlayerLoadErrorFlag", &ResetPlayerLoadErrorFlag);
    bp::def("ChangeConfigPlayer", &ChangeConfigPlayerRow);
    bp::def("GetConfigPlayer", &GetConfigPlayerRow);
    bp::def("EnumSaveGames", &EnumSaveGames);
    // [hints] PlayerClickHint here.
    bp::def("Player_GetShowTutorial", &GetShowTutorial);
    bp::def("Player_SetShowTutorial", &SetShowTutorial);
}

} // namespace Scripting
} // namespace Orv
