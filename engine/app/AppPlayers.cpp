// Player profiles: changing and deleting the player, the load-error flag,
// and checkpoints read into the current game.
#include <sys/stat.h>

#include "app/Application.h"

#include "Scenery/scene/SceneLoadResult.h"
#include "Scenery/scene/UiScene.h"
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

void CApplication::RetireSavedGame() {
    if (!m_savedGame)
        return;
    // What the old game's destruction would have written, written now: a
    // later write of a retired game could land on the file of the game that
    // replaced it (a checkpoint read under the same player's name).
    m_savedGame->Save();
    m_savedGame->SetAutosave(false);
    m_savedGame->GetQuestEngine().Retire();
    m_retiredGames.push_back(std::move(m_savedGame));
}

void CApplication::ChangePlayer(const std::string& name, EDifficulty difficulty) {
    if (!CSavedGame::AcceptPlayerName(name))
        return;
    // Saved before the new game is read, so changing to the same player
    // finds what was just played. The old game is not freed here: a quest
    // script that called this may still be running in its quest engine.
    RetireSavedGame();
    m_savedGame = CSavedGame::LoadOrCreate(name, difficulty);
    SyncInventories();
    m_config.last_player = name;
    m_config.Save();
    // The scenes on the game layers were built from the old game (a lit
    // candle, an open lockbox, items taken from the floor); they cannot go
    // here, as the script that called this may belong to one of them.
    m_playScenesStale = true;
    if (CUIScene* ui = dynamic_cast<CUIScene*>(GetScene(UI)))
        ui->OnChangePlayer();
}

void CApplication::RunSafePoint() {
    // A game replaced by a script that the rebuild runs (a scene's load
    // changing the player) stays, with the scenes built from it, for the
    // next safe point.
    const size_t replaced = m_retiredGames.size();
    if (m_playScenesStale)
        RebuildPlayScenes();
    // Last: the scenes built from these games are gone.
    m_retiredGames.erase(m_retiredGames.begin(), m_retiredGames.begin() + static_cast<std::ptrdiff_t>(replaced));
}

bool CApplication::IsRebuiltLayer(int layer) {
    return layer == SCENE || layer == POCKET || layer == SUBPOCKET || layer == CHARACTER_DIALOG;
}

void CApplication::RebuildPlayScenes() {
    m_playScenesStale = false;
    // Between the old game scene's unload and the new one's load. With the
    // game scene gone first, a close-up that closes refreshes no scene of
    // the old game with the new game's quests.
    auto closeTheOthers = [this] {
        for (int layer : {CHARACTER_DIALOG, SUBPOCKET, POCKET}) {
            DestroyLayer(layer);
            m_pendingDestroy[layer] = false;
        }
    };
    const bool destroyAsked = m_pendingDestroy[SCENE];
    m_pendingDestroy[SCENE] = false;
    // A change of the game scene asked for since (the logo's way into the
    // game, a checkpoint's location) is made now, not at the end of its
    // fade-out: until then the old scene would go on acting on the new
    // game. The screen goes black at once and clears over the new scene.
    const std::string requested = m_pendingNames[SCENE];
    if (!requested.empty()) {
        m_pendingNames[SCENE].clear();
        if (dynamic_cast<Internal::CCrossfadeState_FADEOUT*>(m_stateHolder->GetState()))
            m_stateHolder->ChangeState(new Internal::CCrossfadeState_FADEIN());
        if (ReplaceScene(SCENE, requested, closeTheOthers)) {
            OnMainSceneLoaded(requested);
            return;
        }
    }
    IScene* scene = GetScene(SCENE);
    if (scene && !destroyAsked) {
        std::string name = m_savedGame ? m_savedGame->GetLocation() : std::string();
        if (name.empty() || (m_resourcePack && !FindScene(*m_resourcePack, name)))
            name = AsciiLower(scene->GetName());
        if (ReplaceScene(SCENE, name, closeTheOthers)) {
            OnMainSceneLoaded(name);
            return;
        }
    }
    // Nothing loads (no game scene, its destruction asked for, a close
    // requested): the scenes of the old game go all the same.
    DestroyLayer(SCENE);
    closeTheOthers();
}

void CApplication::DeletePlayer() {
    if (m_savedGame)
        m_savedGame->DeleteSaveFile();
}

bool CApplication::GetPlayerLoadErrorFlag() const { return m_savedGame && m_savedGame->GetLoadError(); }

void CApplication::ResetPlayerLoadErrorFlag() {
    if (m_savedGame)
        m_savedGame->SetLoadError(false);
}

bool CApplication::LoadCheckpoint(const std::string& fileName) {
    const std::string path = CheckpointPath(fileName);
    if (path.empty())
        return false;
    TSnapshotResult read = LoadSnapshot(path);
    if (read.status != ESnapshotStatus::OK)
        return false;
    read.game->SetPlayer(m_savedGame ? m_savedGame->GetPlayer() : std::string());
    // As in ChangePlayer, the old game outlives the script that may be
    // running in it.
    RetireSavedGame();
    m_savedGame = std::move(read.game);
    // The game layers are built again from the checkpoint's game at the
    // next safe point, as after a player change, at its location. A game
    // saved before any scene was entered has none: the current scene loads
    // again.
    m_playScenesStale = true;
    DestroyScene(DIALOG);
    if (m_savedGame->GetLocation().empty())
        GetAppLog() << "Checkpoint " << fileName << " has no location; the current scene loads again";
    else
        ChangeScene(SCENE, m_savedGame->GetLocation());
    SyncInventories();
    return true;
}

bool CApplication::CheckpointExists(const std::string& fileName) {
    const std::string path = CheckpointPath(fileName);
    struct stat st;
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

} // namespace Orv
