// Player profiles and checkpoints as the application offers them; the game
// session keeps the running game and its rules (GameSession.cpp).
#include "app/Application.h"

#include "Scenery/scene/UiScene.h"

namespace Orv {

void CApplication::ChangePlayer(const std::string& name, EDifficulty difficulty) {
    m_session.ChangePlayer(name, difficulty);
}

void CApplication::SaveGame() { m_session.Save(); }

void CApplication::SetLastPlayer(const std::string& name) {
    m_config.last_player = name;
    m_config.Save();
}

void CApplication::OnPlayerChanged() {
    if (CUIScene* ui = dynamic_cast<CUIScene*>(GetScene(UI)))
        ui->OnChangePlayer();
}

void CApplication::DeletePlayer() { m_session.DeletePlayer(); }

bool CApplication::GetPlayerLoadErrorFlag() const { return m_session.GetPlayerLoadErrorFlag(); }

void CApplication::ResetPlayerLoadErrorFlag() { m_session.ResetPlayerLoadErrorFlag(); }

bool CApplication::LoadCheckpoint(const std::string& fileName) { return m_session.LoadCheckpoint(fileName); }

bool CApplication::CheckpointExists(const std::string& fileName) { return m_session.CheckpointExists(fileName); }

CSavedGame* CApplication::GetSavedGame() { return m_session.GetSavedGame(); }

} // namespace Orv
