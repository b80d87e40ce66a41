// Services the scripts ask of the application.
#include "app/Application.h"

#include "Scenery/scene/CursorScene.h"
#include "Scenery/scene/MessageBoxScene.h"
#include "platform/OS.h"



namespace Orv {

void CApplication::ToggleFullScreen() {
    if (m_savedGame)
        m_savedGame->Save();
    // [restart] settings saved, device shut down, new process with
    // "--restart", this one ends.
}

void CApplication::ShowResolutionMessage() {
    if (m_resolutionMessageShown || !m_windowImpossible)
        return;
    m_resolutionMessageShown = true;
    MessageByUid("", "eaede86a-72fe-4b10-9c42-869dde546e57",
                 m_geometry.portrait ? "RES_NOT_SUPPORTED_PORTRAIT" : "RES_NOT_SUPPORTED");
}

void CApplication::ApplyCursor() {
    auto* cursorScene = dynamic_cast<CCursorScene*>(GetScene(CURSOR));
    if (!cursorScene)
        return;
    if (!IsUpdateAllowed()) {
        // Another window has the pointer: it gets a plain arrow, and the
        // game's own cursor keeps its picture for when the pointer returns.
        OS::SetCursorShape("arrow");
        return;
    }
    // While input is blocked no cursor shows at all.
    const std::string name = GetTime() < m_inputBlockTime ? std::string(" ") : m_cursorName;
    bool outside = false;
    irr::IrrlichtDevice* device = GetDevice();
    if (!m_config.fullscreen && device && device->getCursorControl()) {
        const irr::core::position2d<irr::s32> p = device->getCursorControl()->getPosition();
        const irr::core::dimension2d<int> back = GetBackBufferSize();
        outside = p.X < 0 || p.Y < 0 || p.X >= back.Width || p.Y >= back.Height;
    }
    if (!m_config.customcursor || outside) {
        cursorScene->SelectCursor(" ");
        OS::SetCursorShape(name);
    } else {
        cursorScene->SelectCursor(name);
        OS::SetCursorShape(" ");
    }
}

} // namespace Orv
