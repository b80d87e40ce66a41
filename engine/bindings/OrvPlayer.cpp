// The player rows of the module "orv": the current saved game's location,
// difficulty and tutorial switch, player changes and deletion, checkpoints,
// saving, the load-error flags and the player list. Without a saved game the
// queries answer empty and the changes do nothing; the rows of the
// application's own services raise RuntimeError when there is no application
// at all (ScriptApplication.h).
#include <string>

#include <boost/python.hpp>

#include "app/Application.h"
#include "Scenery/scene/GameScene.h"
#include "Scenery/scene/PocketScene.h"
#include "app/Options.h"
#include "quest/SavedGame.h"
#include "bindings/Registration.h"
#include "bindings/ScriptApplication.h"

namespace bp = boost::python;

namespace Orv {
namespace Scripting {

namespace {

// Free functions here stand between the Python names and the engine, and the Register functions at
// the end bind them. Rows about the saved game go through Game(), which looks it up anew on each
// call, so a script sees a changed player at its next call; null means no application or no
// current game. Rows about the application or the settings go through OnApplication, which gets
// the row's name and, for a query, a fallback value. The hint and pocket rows find scenes by layer
// and cast them, so a scene of another class counts as none.
CSavedGame* Game() { return g_Application ? g_Application->GetSavedGame() : nullptr; }

// The text comes from GetLocation, while the setter below goes through SetLastVisitedScene.
std::string GetLastVisitedScene() {
    CSavedGame* g = Game();
    return g ? g->GetLocation() : std::string();
}
void SetLastVisitedScene(const std::string& name) {
    if (CSavedGame* g = Game())
        g->SetLastVisitedScene(name);
}
// Without a saved game the answer is NORMAL, which a script cannot tell from a game really played
// at that difficulty.
EDifficulty GetFlagDifficulty() {
    CSavedGame* g = Game();
    return g ? g->GetFlagDifficulty() : EDifficulty::NORMAL;
}

void ClearProgressByStoryline(const std::string& storyline) {
    if (CSavedGame* g = Game())
        g->ClearProgressByStoryline(storyline);
}
void ChangePlayer(const std::string& name, EDifficulty difficulty) {
    OnApplication("ChangePlayer", [&](CApplication& app) { app.ChangePlayer(name, difficulty); });
}
// The fallback false applies when OnApplication cannot hand over a CApplication without raising,
// so false does not by itself prove that the file was tried.
bool LoadCheckpoint(const std::string& fileName) {
    return OnApplication("LoadCheckpoint", false, [&](CApplication& app) { return app.LoadCheckpoint(fileName); });
}
bool CheckpointExists(const std::string& fileName) {
    return OnApplication("CheckpointExists", false,
                         [&](CApplication& app) { return app.CheckpointExists(fileName); });
}
void SaveGame() {
    if (CSavedGame* g = Game())
        g->Save();
}

void DeletePlayer() {
    OnApplication("DeletePlayer", [](CApplication& app) { app.DeletePlayer(); });
}
// The flag belongs to the settings, not to the application object, so the lambda ignores its
// argument; OnApplication is there only to make the row behave like its neighbours. The suffix Row
// matters: a function of the plain name in this namespace would hide the one in Orv, and the
// lambda would call the row itself.
bool GetConfigLoadErrorFlagRow() {
    return OnApplication("GetConfigLoadErrorFlag", false, [](CApplication&) { return GetConfigLoadErrorFlag(); });
}
void ResetConfigLoadErrorFlagRow() {
    OnApplication("ResetConfigLoadErrorFlag", [](CApplication&) { ResetConfigLoadErrorFlag(); });
}
bool GetPlayerLoadErrorFlag() {
    return OnApplication("GetPlayerLoadErrorFlag", false,
                         [](CApplication& app) { return app.GetPlayerLoadErrorFlag(); });
}
void ResetPlayerLoadErrorFlag() {
    OnApplication("ResetPlayerLoadErrorFlag", [](CApplication& app) { app.ResetPlayerLoadErrorFlag(); });
}
// Only the name in the settings is changed here; switching the running game to another player is
// the work of ChangePlayer.
void ChangeConfigPlayerRow(const std::string& name) {
    OnApplication("ChangeConfigPlayer", [&](CApplication&) { ChangeConfigPlayer(name); });
}
std::string GetConfigPlayerRow() {
    return OnApplication("GetConfigPlayer", std::string(), [](CApplication&) { return GetConfigPlayer(); });
}
// The names come from a static function of CSavedGame, so this row needs neither an application
// nor a current game. Each call builds a new list, which the script may change freely.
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

// Serves both pocket layers. The result is null without an application and when the layer holds
// something other than a pocket scene, so callers need only one test.
CPocketScene* PocketOn(int layer) {
    return g_Application ? dynamic_cast<CPocketScene*>(g_Application->GetScene(layer)) : nullptr;
}

// The sub-pocket, else the pocket, else the game scene gives the hint.
// A scene built from a game no longer current gives none.
bool PlayerClickHint() {
    // The first scene found decides alone: with a sub-pocket open, the pocket is not asked even if
    // the sub-pocket has no hint to give.
    CBaseGameScene* scene = PocketOn(SUBPOCKET);
    if (!scene)
        scene = PocketOn(POCKET);
    // PocketOn also answers null when there is no application, so the pointer has to be tested
    // again before layer SCENE is read.
    if (!scene && g_Application)
        scene = dynamic_cast<CBaseGameScene*>(g_Application->GetScene(SCENE));
    // The null test must stand first, as RefuseWhenDetached is called on the scene. It gets the
    // row's Python name.
    if (!scene || scene->RefuseWhenDetached("PlayerClickHint"))
        return false;
    return scene->PlayerClickHint();
}

// Looks at layer POCKET only, so a scene on SUBPOCKET is not touched. The animation is started
// first and the closing is requested after it, both on the same pocket.
void ClosePocketLater() {
    if (CPocketScene* pocket = PocketOn(POCKET)) {
        pocket->StartCloseAnimation();
        pocket->ClosePocketLater();
    }
}

} // namespace

void RegisterLocationRows() {
    bp::def("GetLastVisitedScene", &GetLastVisitedScene, "The location stored in the current saved game.");
    bp::def("SetLastVisitedScene", &SetLastVisitedScene, bp::arg("name"),
            "Stores the scene name (lower-cased) as the saved game's location.");
    bp::def("GetFlagDifficulty", &GetFlagDifficulty, "The difficulty of the current saved game.");
}

// The module calls this before RegisterDifficulty. That works because ChangePlayer's difficulty is
// converted at call time; a default value for that argument would be converted right here and
// would need the enum registered earlier.
void RegisterPlayerChangeRows() {
    bp::def("ClearProgressByStoryline", &ClearProgressByStoryline, bp::arg("storyline"),
            "Resets the progress of one storyline in the current saved game.");
    bp::def("ChangePlayer", &ChangePlayer, (bp::arg("name"), bp::arg("difficulty")),
            "Loads or creates that player's saved game and makes it current.");
    bp::def("LoadCheckpoint", &LoadCheckpoint, bp::arg("file"),
            "Loads the checkpoint file of the per-user folder as the current game; false when it fails.");
    bp::def("CheckpointExists", &CheckpointExists, bp::arg("file"),
            "Whether the checkpoint file exists in the per-user folder.");
    bp::def("SaveGame", &SaveGame, "Saves the current saved game.");
}

// The values are not exported into the module, so scripts write DIFFICULTY.NORMAL and not the bare
// name.
void RegisterDifficulty() {
    bp::enum_<EDifficulty>("DIFFICULTY")
        .value("NORMAL", EDifficulty::NORMAL)
        .value("CHALLENGE", EDifficulty::CHALLENGE)
        .value("EXTREME", EDifficulty::EXTREME);
}

void RegisterPlayerRows() {
    bp::def("DeletePlayer", &DeletePlayer, "Deletes the current player's save; the game is not saved again.");
    bp::def("GetConfigLoadErrorFlag", &GetConfigLoadErrorFlagRow, "Whether the settings file was unreadable.");
    bp::def("ResetConfigLoadErrorFlag", &ResetConfigLoadErrorFlagRow, "Clears the settings load-error flag.");
    bp::def("GetPlayerLoadErrorFlag", &GetPlayerLoadErrorFlag, "Whether the player's save was unreadable.");
    bp::def("ResetPlayerLoadErrorFlag", &ResetPlayerLoadErrorFlag, "Clears the player load-error flag.");
    bp::def("ChangeConfigPlayer", &ChangeConfigPlayerRow, bp::arg("name"),
            "Sets the settings' \"last_player\"; a name that cannot name a save file is refused (logged).");
    bp::def("GetConfigPlayer", &GetConfigPlayerRow, "The settings' \"last_player\".");
    bp::def("EnumSaveGames", &EnumSaveGames, "The names of the players that have a save file.");
    bp::def("PlayerClickHint", &PlayerClickHint,
            "The hint button: asks the sub-pocket, else the pocket, else the game scene; false when none.");
    bp::def("Player_GetShowTutorial", &GetShowTutorial, "The tutorial flag of the saved game.");
    bp::def("Player_SetShowTutorial", &SetShowTutorial, bp::arg("show"),
            "Sets the tutorial flag of the saved game.");
    bp::def("ClosePocketLater", &ClosePocketLater,
            "Starts closing the pocket scene on layer POCKET, if any.");
}

} // namespace Scripting
} // namespace Orv
