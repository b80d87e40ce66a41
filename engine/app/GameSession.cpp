// The running game: the current saved game, the replaced ones, the player
// change, checkpoints, and the safe point where the game layers are built
// again from a new game.
#include "app/GameSession.h"

#include <sys/stat.h>

#include <iterator>

#include "Scenery/core/IScene.h"
#include "platform/IApplication.h"
#include "platform/Log.h"
#include "platform/OS.h"
#include "platform/PathTemplate.h"
#include "platform/Text.h"
#include "quest/SaveFile.h"

namespace Orv {

namespace {

// A checkpoint name from a script, joined to the per-user folder; empty
// (with a log line) when the name could leave it.
std::string CheckpointPath(const std::string& fileName) {
    if (!OS::IsSafeFileName(fileName)) {
        GetAppLog().BeginError() << "Checkpoint name refused: " << fileName;
        return std::string();
    }
    try {
        return JoinPath(OS::GetUserDataFolder(), fileName);
    } catch (const std::exception& e) {
        GetAppLog().BeginError() << "Checkpoint not found: " << e.what();
        return std::string();
    }
}

} // namespace

void CGameSession::Start(const std::string& player, const std::vector<std::string>& alsoOf) {
    CSavedGame::RemoveLeftoverTemporaries(alsoOf);
    m_game = CSavedGame::LoadOrCreate(player, EDifficulty::NORMAL);
}

void CGameSession::End() {
    // The current game saves itself as it goes (autosave); the retired ones
    // were saved when they were replaced.
    m_game.reset();
    m_retired.clear();
}

void CGameSession::Save() {
    if (m_game)
        m_game->Save();
}

void CGameSession::Retire() {
    if (m_game) {
        // What the old game's destruction would have written, written now:
        // a later write of a retired game could land on the file of the game
        // that replaced it (a checkpoint read under the same player's name).
        m_game->Save();
        // It saves no more: the storage its saves built in goes now, to the
        // next game read or made (SaveFile.h), not when the game is freed.
        m_game->SetAutosave(false);
        m_game->GetQuestEngine().Retire();
        m_retired.push_back(std::move(m_game));
    }
    // The scenes on the game layers were built from that game (a lit
    // candle, an open lockbox, items taken from the floor). They cannot go
    // here, as the script that asked for the change may belong to one of
    // them; from now on they act no more, and the safe point replaces them.
    for (int layer : kGameLayers)
        if (IScene* scene = m_host.GetScene(layer))
            scene->Detach();
    m_rebuildDue = true;
}

void CGameSession::ChangePlayer(const std::string& name, EDifficulty difficulty) {
    if (!CSavedGame::AcceptPlayerName(name))
        return;
    // Saved before the new game is read, so changing to the same player
    // finds what was just played. The old game is not freed here: a quest
    // script that called this may still be running in its quest engine.
    Retire();
    m_game = CSavedGame::LoadOrCreate(name, difficulty);
    m_host.SyncInventories();
    // The new game reaches its file now (a game read from it writes
    // nothing), and the settings name the player only then: a process
    // killed in between leaves the settings naming the old player, whose
    // game Retire has just written.
    m_game->Save();
    m_host.SetLastPlayer(name);
    m_host.OnPlayerChanged();
}

bool CGameSession::LoadCheckpoint(const std::string& fileName) {
    const std::string path = CheckpointPath(fileName);
    if (path.empty())
        return false;
    TSnapshotResult read = LoadSnapshot(path);
    if (read.status != ESnapshotStatus::OK)
        return false;
    read.game->SetPlayer(m_game ? m_game->GetPlayer() : std::string());
    // As in ChangePlayer, the old game outlives the script that may be
    // running in it.
    Retire();
    m_game = std::move(read.game);
    // A game saved before any scene was entered has no location: the
    // current scene loads again.
    m_host.DestroyScene(DIALOG);
    if (m_game->GetLocation().empty())
        GetAppLog() << "Checkpoint " << fileName << " has no location; the current scene loads again";
    else
        m_host.ChangeScene(SCENE, m_game->GetLocation());
    m_host.SyncInventories();
    return true;
}

bool CGameSession::CheckpointExists(const std::string& fileName) const {
    const std::string path = CheckpointPath(fileName);
    struct stat st;
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

void CGameSession::DeletePlayer() {
    if (m_game)
        m_game->DeleteSaveFile();
}

bool CGameSession::GetPlayerLoadErrorFlag() const { return m_game && m_game->GetLoadError(); }

void CGameSession::ResetPlayerLoadErrorFlag() {
    if (m_game)
        m_game->SetLoadError(false);
}

void CGameSession::RunSafePoint() {
    // A game replaced by a script that the rebuild runs (a scene's load
    // changing the player) stays, with the scenes built from it, for the
    // next safe point.
    const size_t replaced = m_retired.size();
    if (m_rebuildDue)
        Rebuild();
    // What the frame's scripts asked to go goes here, and nowhere else:
    // after a change, what the old scenes' unloads and the checkpoint asked
    // to go (the dialog, the tutorial, the pop-ups) goes before the game
    // they came with, even in a frame that is not drawn.
    m_host.DestroyPendingLayers();
    // Last: the scenes built from these games are gone.
    m_retired.erase(m_retired.begin(), m_retired.begin() + static_cast<std::ptrdiff_t>(replaced));
}

void CGameSession::Rebuild() {
    m_rebuildDue = false;
    IGameSessionHost& host = m_host;
    // Between the old game scene's unload and the new one's load: the other
    // game layers, top down.
    auto closeTheOthers = [&host] {
        for (auto layer = std::rbegin(kGameLayers); layer != std::rend(kGameLayers); ++layer) {
            if (*layer == SCENE)
                continue;
            host.DestroyLayer(*layer);
            host.TakeDestroyRequest(*layer);
        }
    };
    const bool destroyAsked = host.TakeDestroyRequest(SCENE);
    // A change of the game scene asked for since (the logo's way into the
    // game, a checkpoint's location) is made now, not at the end of its
    // fade-out: until then the old scene would stand detached on the
    // screen.
    const std::string requested = host.TakeMainSceneRequest();
    if (!requested.empty() && host.ReplaceMainScene(requested, closeTheOthers))
        return;
    IScene* scene = host.GetScene(SCENE);
    if (scene && !destroyAsked) {
        std::string name = m_game ? m_game->GetLocation() : std::string();
        if (name.empty() || !host.SceneExists(name))
            name = AsciiLower(scene->GetName());
        if (host.ReplaceMainScene(name, closeTheOthers))
            return;
    }
    // Nothing loads (no game scene, its destruction asked for, a close
    // requested): the scenes of the old game go all the same.
    host.DestroyLayer(SCENE);
    closeTheOthers();
}

} // namespace Orv
