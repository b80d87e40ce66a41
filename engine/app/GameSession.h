#pragma once
// Orv::CGameSession: the running game, owned by the application. It holds
// the current player's saved game and the games that were replaced while a
// script may still run in them, and keeps the rules of replacing it: the
// player change, the checkpoint load, the player's deletion, the saves the
// scenes and the frame ask for, and the frame's safe point where the game
// layers are built again from the new game.
//
// It reaches the application only through IGameSessionHost. The application
// hands its own operations of the same names over to it, and offers the
// rest of the engine only a read-only view of it: the start, the end and
// the safe point belong to the application's life and frame.
//   app.ChangePlayer("Player2", EDifficulty::NORMAL);  // the session's ChangePlayer
//   ... (scripts go on in the new game; the old scenes are detached)
//   m_session.RunSafePoint();  // the application's frame: the hall again, from Player2's game
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quest/SavedGame.h"

namespace Orv {

class IScene;

// What the game session needs of the application that owns it.
class IGameSessionHost {
public:
    virtual ~IGameSessionHost() = default;

    // --- the layers ------------------------------------------------------
    virtual IScene* GetScene(int layer) = 0;
    // Asked for, carried out at the safe point (or, for the main scene, at
    // the end of its fade-out).
    virtual void DestroyScene(int layer) = 0;
    virtual void ChangeScene(int layer, const std::string& name) = 0;
    // The scene unloaded and the layer emptied at once.
    virtual void DestroyLayer(int layer) = 0;
    // Every layer destruction asked for, carried out.
    virtual void DestroyPendingLayers() = 0;
    // Whether the layer's destruction was asked for; the request is taken
    // back.
    virtual bool TakeDestroyRequest(int layer) = 0;
    // The change of the main scene asked for (empty: none), taken back; a
    // fade-out running for it is cut short (the screen goes black at once
    // and clears over the scene loaded instead).
    virtual std::string TakeMainSceneRequest() = 0;
    // Whether the name leads to a scene of the game's data (true when there
    // are no data to ask).
    virtual bool SceneExists(const std::string& name) = 0;
    // The main scene replaced by the named one, with a step between the old
    // scene's unload and the new one's load; then the new scene becomes the
    // game's last visited one. False when nothing was loaded (no such scene,
    // a close requested): the old scene stands.
    virtual bool ReplaceMainScene(const std::string& name, const std::function<void()>& betweenUnloadAndLoad) = 0;

    // --- the player change -------------------------------------------------
    // The current game's inventories rebuild their widgets.
    virtual void SyncInventories() = 0;
    // The settings name the player as the last one and are written.
    virtual void SetLastPlayer(const std::string& name) = 0;
    // The interface is told of the change (its CHANGE_PLAYER event).
    virtual void OnPlayerChanged() = 0;
};

class CGameSession {
public:
    explicit CGameSession(IGameSessionHost& host) : m_host(host) {}
    CGameSession(const CGameSession&) = delete;
    CGameSession& operator=(const CGameSession&) = delete;

    // The current player's game; null before the start and after the end.
    CSavedGame* GetSavedGame() const { return m_game.get(); }
    // The start-up: the temporary files a killed process left in the
    // per-user folder removed (those of saves and those of the files named
    // in alsoOf, the settings file), then the player's game read (or a new
    // one).
    void Start(const std::string& player, const std::vector<std::string>& alsoOf = {});
    // The current game saved and every game freed (the application's end).
    void End();
    // The current game written when it changed (the scenes' unload, the end
    // of the frame loop, the restart).
    void Save();

    // The current game saved, then replaced by the player's (read or new),
    // which is written at once; only then does the name become the
    // settings' last player, so that the settings never name a player whose
    // game is not on disk. A name that cannot be a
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
    // are carried out (here and nowhere else), and the games replaced before
    // it are freed, last.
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

    IGameSessionHost& m_host;
    std::unique_ptr<CSavedGame> m_game;
    std::vector<std::unique_ptr<CSavedGame>> m_retired;
    bool m_rebuildDue = false;
};

} // namespace Orv
