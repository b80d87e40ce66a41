// Services the scripts ask of the application.
#include "app/Application.h"



namespace Orv {

void CApplication::ToggleFullScreen() {
    if (m_savedGame)
        m_savedGame->Save();
    // [restart] settings saved, device shut down, new process with
    // "--restart", this one ends.
}

void CApplication::ShowResolutionMessage() {
    // [message boxes] the resolution message, shown once.
}

void CApplication::ApplyCursor() {
    // [cursor scene] the cursor shape of m_cursorName.
}

} // namespace Orv
