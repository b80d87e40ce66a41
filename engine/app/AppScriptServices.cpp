// Services the scripts ask of the application.
#include "app/Application.h"

#include "Scenery/scene/CursorScene.h"
#include "Scenery/scene/MessageBoxScene.h"
#include "Scenery/scene/GameScene.h"
#include "platform/Log.h"
#include "platform/OS.h"

namespace Orv {

namespace {
const char* const kResolutionMessageGuid = "eaede86a-72fe-4b10-9c42-869dde546e57";
// Whether the scripts show the wallpaper offers; lasts for the process.
bool g_showWallpapers = false;
} // namespace

void SetShowWallpapers(bool on) { g_showWallpapers = on; }
bool GetShowWallpapers() { return g_showWallpapers; }

void CApplication::RefuseFullScreenSwitch() {
    GetAppLog() << "Fullscreen toggle refused - a switch was made already and this copy is closing";
}

void CApplication::ToggleFullScreen() {
    // One switch per copy: a second would start a second new copy on the
    // same save, settings and logs.
    if (m_deviceClosed) {
        RefuseFullScreenSwitch();
        return;
    }
    GetAppLog() << "F10 Toggle Fullscreen";
    // The new process starts where this one is; without a game scene the
    // first scene's default applies.
    auto* game = dynamic_cast<CBaseGameScene*>(GetScene(SCENE));
    m_config._restartscene = game ? game->GetName() : std::string();
    m_config.Save();
    m_session.Save();
    ShutdownDevice();
    m_deviceClosed = true;
    // The device and the sound are gone: the frame ends here and the loop
    // with it. Either way this copy ends through the ordinary shut-down
    // (the game saved once more, fonts and textures released before the
    // device, both logs closed); the new copy waits for it to end.
    m_quit = true;
    if (!OS::RestartProcess())
        GetAppLog().BeginError() << "Fullscreen toggle restart - something went wrong";
}

void CApplication::ShowResolutionMessage() {
    if (m_resolutionMessageShown || !m_windowImpossible)
        return;
    m_resolutionMessageShown = true;
    MessageByUid("", kResolutionMessageGuid,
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
