#include "app/Options.h"

#include "Scenery/scene/BaseScene.h"
#include "Scenery/widget/WidgetSet.h"
#include "Scenery/widget/Widget.h"
#include "app/Application.h"
#include "Scenery/scene/SceneKinds.h"
#include "platform/Log.h"
#include "platform/OS.h"
#include "sound/SoundEngine.h"

namespace Orv {

namespace {
CApplication& App() { return *dynamic_cast<CApplication*>(g_Application); }
CAppConfig& Cfg() { return App().GetConfig(); }
} // namespace

bool OPT_GetCustomCursor() { return Cfg().customcursor; }
bool OPT_GetFullScreen() { return Cfg().fullscreen; }
bool OPT_GetWideScreen() { return Cfg().widescreen; }
float OPT_GetMusicVolume() { return Cfg().music_vol; }
float OPT_GetEffectsVolume() { return Cfg().fx_vol; }
float OPT_GetEnvironmentVolume() { return Cfg().env_vol; }

void OPT_SetCustomCursor(bool on) {
    Cfg().customcursor = on;
    // The platform layer keeps its own copy for the shape of an empty cursor name.
    OS::SetCustomCursor(on);
}

void OPT_SetFullScreen(bool on) {
    Cfg().fullscreen = on;
    if (App().CanUseFullScreen())
        App().ToggleFullScreen();
    else
        App().ShowResolutionMessage();
}

void OPT_SetWideScreen(bool on) {
    Cfg().widescreen = on;
    App().GetWideScreenMargin();
    // The top-level widgets place themselves anew with the new margins.
    for (int layer = LAYER_COUNT - 1; layer >= 0; --layer) {
        if (layer == COMMON_ANIM)
            continue;
        CBaseScene* scene = AsBaseScene(App().GetScene(layer));
        if (!scene)
            continue;
        for (CWidget* w : scene->GetWidgets().GetDrawList())
            if (w && !w->GetParent())
                w->InvalidateMatrix();
    }
    GetAppLog() << "AppConfig.SetWideScreen (" << static_cast<int>(on) << ")";
}

void OPT_SetMusicVolume(float v) {
    Cfg().music_vol = v;
    ApplyMusicVolume(v);
}

void OPT_SetEffectsVolume(float v) { Cfg().fx_vol = v; }

void OPT_SetEnvironmentVolume(float v) {
    Cfg().env_vol = v;
    ApplyEnvironmentVolume(v);
}

std::pair<int, int> OPT_GetWideScreenMargin() {
    App().GetWideScreenMargin();
    return {App().GetGeometry().marginH, App().GetGeometry().marginV};
}

bool OPT_GetWindowScreenMode() { return App().GetGeometry().portrait; }

std::string GetConfigPlayer() { return Cfg().last_player; }
void ChangeConfigPlayer(const std::string& name) { Cfg().last_player = name; }
bool GetConfigLoadErrorFlag() { return App().GetConfigErrorFlag(); }
void ResetConfigLoadErrorFlag() { App().ResetConfigErrorFlag(); }

} // namespace Orv
