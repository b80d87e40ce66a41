#include "app/AppHosts.h"

#include "Scenery/scene/BaseScene.h"
#include "Scenery/widget/IWidget.h"
#include "app/Application.h"
#include "app/Crossfade.h"
#include "app/SceneKinds.h"

namespace Orv {
namespace Internal {

float CAppSoundHost::GetEffectsVolume() { return m_app.GetConfig().fx_vol; }
float CAppSoundHost::GetEnvironmentVolume() { return m_app.GetConfig().env_vol; }
float CAppSoundHost::GetMusicVolume() { return m_app.GetConfig().music_vol; }
bool CAppSoundHost::IsQuitting() { return m_app.IsQuit(); }

void CAppSoundHost::ScheduleOnApplication(uint64_t delayMs, const std::function<void()>& call) {
    m_app.GetScheduler().Schedule(delayMs, call);
}

bool CAppSoundHost::IsSceneOfClass(IScene* scene, ESoundSceneClass cls) {
    switch (cls) {
    case SOUNDSCENE_BASE_GAME:
        return IsGameScene(scene);
    case SOUNDSCENE_POCKET:
        return IsPocketScene(scene);
    case SOUNDSCENE_UI:
        return IsUiScene(scene);
    case SOUNDSCENE_CHARACTER_DIALOG:
        return IsCharacterDialogScene(scene);
    }
    return false;
}

GuidT<GUID_SOUND> CAppSoundHost::GetSceneSoundGroup(IScene* scene) {
    if (!scene)
        return GuidT<GUID_SOUND>();
    return GuidT<GUID_SOUND>(scene->uid.a, scene->uid.b, scene->uid.c, scene->uid.d);
}

void CAppSoundHost::ScheduleOnScene(IScene* scene, uint64_t delayMs, const std::function<void()>& call) {
    if (CBaseScene* s = AsBaseScene(scene))
        s->GetScheduler().Schedule(delayMs, call);
}

float CAppSceneHost::GetFadeValue() { return m_app.GetFadeValue(); }

void CAppSceneHost::StartFadeIn() { m_app.GetStateHolder().ChangeState(new CCrossfadeState_FADEIN()); }

bool CAppSceneHost::IsQuitting() { return m_app.IsQuit(); }

void CAppSceneHost::SetLastClickPosition(float x, float y) { m_app.SetLastClickPosition(x, y); }

void CAppSceneHost::SetLastClickedWidget(IWidget* widget) {
    TWidgetRef& ref = m_app.GetLastClickedWidget();
    IScene* scene = widget ? widget->GetScene() : nullptr;
    if (!widget || !scene) {
        ref.Reset();
        return;
    }
    ref = TWidgetRef(scene->GetLayer(), widget->uid);
}

void CAppSceneHost::UpdateSound() { CApplication::UpdateSound(); }

void CAppSceneHost::LoadScenePaths(const GuidT<GUID_SCENE>& scene) {
    m_app.GetGameData()->m_bezierPaths.LoadGroup(scene);
}

} // namespace Internal
} // namespace Orv
