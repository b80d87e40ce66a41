#include "app/Options.h"

#include "Scenery/scene/BaseScene.h"
#include "Scenery/widget/WidgetSet.h"
#include "Scenery/widget/Widget.h"
#include "app/Application.h"
#include "Scenery/scene/SceneKinds.h"
#include "platform/Log.h"
#include "platform/OS.h"
#include "quest/SavedGame.h"
#include "sound/SoundEngine.h"

namespace Orv {

namespace {
// Each setting names itself when there is no application to hold it.
CApplication& App(const char* caller) { return RequireApplication(caller); }
CAppConfig& Cfg(const char* caller) { return App(caller).GetConfig(); }
} // namespace

bool OPT_GetCustomCursor() { return Cfg(__func__).customcursor; }
bool OPT_GetFullScreen() { return Cfg(__func__).fullscreen; }
bool OPT_GetWideScreen() { return Cfg(__func__).widescreen; }
float OPT_GetMusicVolume() { return Cfg(__func__).GetVolume(CAppConfig::EVolume::MUSIC); }
float OPT_GetEffectsVolume() { return Cfg(__func__).GetVolume(CAppConfig::EVolume::EFFECTS); }
float OPT_GetEnvironmentVolume() { return Cfg(__func__).GetVolume(CAppConfig::EVolume::ENVIRONMENT); }

void OPT_SetCustomCursor(bool on) {
    Cfg(__func__).customcursor = on;
    // The platform layer keeps its own copy for the shape of an empty cursor name.
    OS::SetCustomCursor(on);
}

void OPT_SetFullScreen(bool on) {
    CApplication& app = App(__func__);
    // A switch made already started the copy that takes over, which reads
    // the settings this copy leaves: they keep the mode of that switch.
    if (app.IsDeviceClosed()) {
        app.RefuseFullScreenSwitch();
        return;
    }
    app.GetConfig().fullscreen = on;
    if (app.CanUseFullScreen())
        app.ToggleFullScreen();
    else
        app.ShowResolutionMessage();
}

void OPT_SetWideScreen(bool on) {
    CApplication& app = App(__func__);
    app.GetConfig().widescreen = on;
    app.GetWideScreenMargin();
    // The top-level widgets place themselves anew with the new margins.
    for (int layer = LAYER_COUNT - 1; layer >= 0; --layer) {
        if (layer == COMMON_ANIM)
            continue;
        CBaseScene* scene = AsBaseScene(app.GetScene(layer));
        if (!scene)
            continue;
        for (CWidget* w : scene->GetWidgets().GetDrawList())
            if (w && !w->GetParent())
                w->InvalidateMatrix();
    }
    GetAppLog() << "AppConfig.SetWideScreen (" << static_cast<int>(on) << ")";
}

void OPT_SetMusicVolume(float v) {
    ApplyMusicVolume(Cfg(__func__).SetVolume(CAppConfig::EVolume::MUSIC, v, __func__));
}

void OPT_SetEffectsVolume(float v) { Cfg(__func__).SetVolume(CAppConfig::EVolume::EFFECTS, v, __func__); }

void OPT_SetEnvironmentVolume(float v) {
    ApplyEnvironmentVolume(Cfg(__func__).SetVolume(CAppConfig::EVolume::ENVIRONMENT, v, __func__));
}

std::pair<int, int> OPT_GetWideScreenMargin() {
    CApplication& app = App(__func__);
    app.GetWideScreenMargin();
    return {app.GetGeometry().marginH, app.GetGeometry().marginV};
}

bool OPT_GetWindowScreenMode() { return App(__func__).GetGeometry().portrait; }

std::string GetConfigPlayer() { return Cfg(__func__).last_player; }
void ChangeConfigPlayer(const std::string& name) {
    CAppConfig& config = Cfg(__func__);
    // Refused as ChangePlayer refuses it: a name no save file can carry
    // would make the next start play a game that is never written.
    if (!CSavedGame::AcceptPlayerName(name))
        return;
    config.last_player = name;
}
bool GetConfigLoadErrorFlag() { return App(__func__).GetConfigErrorFlag(); }
void ResetConfigLoadErrorFlag() { App(__func__).ResetConfigErrorFlag(); }

} // namespace Orv
