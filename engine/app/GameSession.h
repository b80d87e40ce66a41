#pragma once
// Orv::CGameSession: the running game, owned by the application. It holds
// the current player's saved game and the games that were replaced while a
// script may still run in them, and keeps the rules of replacing it: the
// player change, the checkpoint load, the player's deletion, the saves the
// scenes and the frame ask for, and the frame's safe point where the game
// layers are built again from the new game.
//
// The application's own operations of the same names hand over to it:
//   app.GetSession().ChangePlayer("Player2", EDifficulty::NORMAL);
//   ... (scripts go on in the new game; the old scenes are detached)
//   app.GetSession().RunSafePoint();  // frame start: the hall again, from Player2's game
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "quest/SavedGame.h"

namespace Orv {

class CApplication;

class CGameSession {
public:
    explicit CGameSession(CApplication& app) : m_app(app) {}
    CGameSession(const CGameSession&) = delete;
    CGameSession& operator=(const CGameSession&) = delete;

    // The current player's game; null before the start and after the end.
    CSavedGame* GetSavedGame() const { return m_game.get(); }
    // The start-up: the player's game read (or a new one).
    void Start(const std::string& player);
    // The current game saved and every game freed (the application's end).
    void End();
    // The current game written when it changed (the scenes' unload, the end
    // of the frame loop, the restart).
    void Save();

    // The current game saved, then replaced by the player's (read or new);
    // the name becomes the settings' last player. A name that cannot be a
    // file name is refused with a log line and the current game stays. The
    // scenes of the game layers are detached at once and built again from
    // the new game at the next safe point.
    void ChangePlayer(const std::string& name, EDifficulty difficulty);
    // Reads the checkpoint file of the per-user folder and makes it the
    // current game under the current player's name, as a player change
    // does; its location is asked for on the main layer and the dialog
    // layer's scene goes. False when the name is refused or the file
    // cannot be read (nothing changes).
    bool LoadCheckpoint(const std::string& fileName);
    bool CheckpointExists(const std::string& fileName) const;
    // The current player's save file removed; the game never writes again.
    void DeletePlayer();
    bool GetPlayerLoadErrorFlag() const;
    void ResetPlayerLoadErrorFlag();

    // The safe point of a frame, where no script is on the stack: the game
    // layers are built again after a change, the pending layer destructions
    // are carried out, and the games replaced before it are freed, last.
    void RunSafePoint();
    // The game layers still show a replaced game until the next safe point.
    bool IsRebuildDue() const { return m_rebuildDue; }
    // The replaced games, saved and silent, not yet freed (a quest's start
    // or end script may still run in the old game's quest engine).
    size_t GetRetiredGameCount() const { return m_retired.size(); }

private:
    // The current game, saved once more, leaves for the retired list with
    // autosave off and its quest engine retired, and the scenes built from
    // it are detached; m_game is then empty.
    void Retire();
    // After a change: the main scene unloads first (so that a close-up that
    // closes refreshes no scene of the old game with the new game's
    // quests), then the character dialog and the close-ups go, then the
    // main scene loads from the new game: the change of it asked for since
    // (made at once; its fade-out is cut short), else the game's location
    // (when it names a scene), else the same scene afresh.
    void Rebuild();

    CApplication& m_app;
    std::unique_ptr<CSavedGame> m_game;
    std::vector<std::unique_ptr<CSavedGame>> m_retired;
    bool m_rebuildDue = false;
};

} // namespace Orv
