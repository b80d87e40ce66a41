// The scene layers: scene changes (requested, then done at the next draw),
// destruction, and the class each new scene gets.
#include "app/Application.h"

#include <boost/make_shared.hpp>

#include "Scenery/scene/BaseScene.h"
#include "Scenery/scene/UiScene.h"
#include "Scenery/widget/Widget.h"
#include "Scenery/scene/SceneKinds.h"
#include "Scenery/scene/SceneLoadResult.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "resources/ResourcePack.h"

namespace Orv {

namespace {

bool ValidLayer(int layer) { return layer >= 0 && layer < LAYER_COUNT; }

} // namespace

IScene* CApplication::GetScene(int layer) {
    if (!ValidLayer(layer))
        return nullptr;
    boost::shared_ptr<IScene> s;
    m_layers.Get(layer, s);
    return s.get();
}

IScene* CApplication::FindSceneByGuid(const GuidT<GUID_SCENE>& uid) {
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        IScene* s = GetScene(layer);
        if (s && s->uid == uid)
            return s;
    }
    return nullptr;
}

void CApplication::ResetHoverRefs() {
    m_hovered.Reset();
    m_prevHovered.Reset();
    m_tooltipOwner.Reset();
}

void CApplication::ChangeScene(int layer, const std::string& name) {
    if (!ValidLayer(layer))
        return;
    const std::string folded = AsciiLower(name);
    if (folded.empty() || folded == m_pendingNames[layer])
        return;
    // Once the interface overlay exists it is never replaced by a request.
    if (layer == UI && IsUiScene(GetScene(UI)))
        return;
    m_pendingNames[layer] = folded;
    IScene* current = GetScene(layer);
    if (current)
        GetAppLog().SetColor(114) << "Change scene " << current->GetName() << " -> " << folded
                                  << " requested";
    else
        GetAppLog().SetColor(114) << "Change scene " << folded << " requested";
    if (layer == SCENE)
        m_stateHolder->ChangeState(new Internal::CCrossfadeState_FADEOUT());
}

void CApplication::ChangeSceneByGuid(int layer, const GuidT<GUID_SCENE>& uid) {
    boost::shared_ptr<TSceneInfoCacheItem> info;
    if (!m_gameData.m_sceneInfoCache.Get(uid, info) || !info) {
        GetAppLog().BeginError() << "ChangeSceneByGuid: Scene not found -- " << GuidToString(uid);
        GetAppLog();
        return;
    }
    if (m_itemDrag.DraggedItem() && info->scenetype != Generated::SceneType_pocket)
        return;
    ClearHintWidgets({"hint_widget1", "hint_widget2", "hint_drop1", "hint_drop2"});
    PlayPassSound();
    ChangeScene(layer, info->path);
}

void CApplication::ClearHintWidgets(std::initializer_list<const char*> ids) {
    CUIScene* ui = dynamic_cast<CUIScene*>(GetScene(UI));
    if (!ui)
        return;
    for (const char* id : ids) {
        std::list<CWidget*> found;
        ui->FindWidgetsById(id, found);
        for (CWidget* w : found)
            w->ClearRenderAnimators();
    }
}

void CApplication::PlayPassSound() {
    CBaseScene* scene = AsBaseScene(PlayScene(*this, false));
    IWidget* widget = m_lastClicked.Resolve();
    Generated::MNavLink link;
    if (!scene || !widget || !scene->FindNavLink(widget, link))
        return;
    std::string code;
    if (widget->uid == link.startw && !link.pass_sound_forward.empty())
        code = link.pass_sound_forward;
    else if (widget->uid == link.endw && !link.pass_sound_backward.empty())
        code = link.pass_sound_backward;
    if (code.empty())
        return;
    StopSoundBySceneUid(code, GuidToString(scene->uid));
    SoundEvent(code);
}

void CApplication::DestroyScene(int layer) {
    if (!ValidLayer(layer))
        return;
    m_pendingDestroy[layer] = true;
    ClearHintWidgets({"hint_widget1", "hint_widget2"});
}

void CApplication::DestroyLayer(int layer) {
    if (!ValidLayer(layer) || layer == UI)
        return;
    boost::shared_ptr<IScene> s;
    if (!m_layers.Get(layer, s) || !s)
        return;
    ResetHoverRefs();
    s->OnSceneUnLoad();
    m_layers.Remove(layer);
    m_screenInput.NoteScreenChange();
    if (CSavedGame* game = GetSavedGame(); game && (layer == POCKET || layer == SUBPOCKET))
        game->GetQuestEngine().RefreshQuestScenes();
    if (layer == SCENE) {
        // Close-ups go with the main scene, in the same draw step.
        if (IsPocketScene(GetScene(POCKET)))
            DestroyScene(POCKET);
        if (IsPocketScene(GetScene(SUBPOCKET)))
            DestroyScene(SUBPOCKET);
    }
}

void CApplication::DestroyPendingLayers() {
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        if (m_pendingDestroy[layer]) {
            DestroyLayer(layer);
            m_pendingDestroy[layer] = false;
        }
    }
}

bool CApplication::TakeDestroyRequest(int layer) {
    if (!ValidLayer(layer))
        return false;
    const bool asked = m_pendingDestroy[layer];
    m_pendingDestroy[layer] = false;
    return asked;
}

std::string CApplication::TakeMainSceneRequest() {
    std::string name;
    name.swap(m_pendingNames[SCENE]);
    if (!name.empty() && dynamic_cast<Internal::CCrossfadeState_FADEOUT*>(m_stateHolder->GetState()))
        m_stateHolder->ChangeState(new Internal::CCrossfadeState_FADEIN());
    return name;
}

bool CApplication::SceneExists(const std::string& name) {
    return !m_resourcePack || static_cast<bool>(FindScene(*m_resourcePack, name));
}

bool CApplication::ReplaceMainScene(const std::string& name, const std::function<void()>& betweenUnloadAndLoad) {
    if (!ReplaceScene(SCENE, name, betweenUnloadAndLoad))
        return false;
    OnMainSceneLoaded(name);
    return true;
}

bool CApplication::ChangeSceneNow(int layer, const std::string& name) { return ReplaceScene(layer, name, {}); }

bool CApplication::ReplaceScene(int layer, const std::string& name, const std::function<void()>& betweenUnloadAndLoad) {
    if (!ValidLayer(layer))
        return false;
    // Every scene load comes here, and a load can take seconds on a busy
    // machine: a game asked to close loads nothing more.
    if (IsCloseRequested())
        return false;
    ResetHoverRefs();
    IScene* old = GetScene(layer);
    const bool keepUi = layer == UI && old && old->GetName() == name;
    // A name that leads to no scene never becomes the live scene (an empty
    // scene would hold the layer, and the main one would be saved as the
    // player's location); the layer keeps what it holds.
    const TSceneLoadResult found = m_resourcePack ? FindScene(*m_resourcePack, name) : TSceneLoadResult();
    if (!keepUi && !found) {
        GetAppLog().BeginError() << "Change scene " << name << ": "
                                 << (found.cause == ESceneLoadCause::MISSING_FOLDER ? "scene folder not found"
                                                                                    : "no scene.xml in its folder")
                                 << ", request dropped";
        GetAppLog();
        return false;
    }
    std::string oldName;
    bool hadOld = false;
    if (old) {
        hadOld = true;
        oldName = old->GetName();
        DestroyLayer(layer);
    }
    if (betweenUnloadAndLoad)
        betweenUnloadAndLoad();
    if (!keepUi) {
        boost::shared_ptr<IScene> s = CreateScene(name, layer);
        if (s)
            m_layers.Set(layer, s);
        else
            m_layers.Remove(layer);
        m_screenInput.NoteScreenChange();
    }
    IScene* now = GetScene(layer);
    if (now) {
        now->OnSceneLoad();
        // Its scripts may have replaced the scene meanwhile: the one the
        // layer holds now shows its first frame next.
        now = GetScene(layer);
        if (now)
            now->MakeShownPictures();
    }
    if (layer == POPUPS)
        return true;
    const std::string newName = now ? now->GetName() : std::string();
    if (hadOld)
        GetAppLog().SetColor(114) << "Change scene " << oldName << " -> " << newName;
    else
        GetAppLog().SetColor(114) << "Change scene " << newName;
    return true;
}

void CApplication::FinishMainSceneChange() {
    if (TakeDestroyRequest(SCENE))
        DestroyLayer(SCENE);
    std::string name = m_pendingNames[SCENE];
    if (name.empty())
        return;
    m_pendingNames[SCENE].clear();
    if (!ChangeSceneNow(SCENE, name)) {
        // The request was dropped: the scene that stays comes back into view.
        if (GetScene(SCENE) && m_fadeValue > 0.1f)
            m_stateHolder->ChangeState(new Internal::CCrossfadeState_FADEIN());
        return;
    }
    OnMainSceneLoaded(name);
}

void CApplication::OnMainSceneLoaded(const std::string& name) {
    if (CSavedGame* game = GetSavedGame())
        game->SetLastVisitedScene(name);

    // The loading scene asked for the next main scene at once (a logo or a
    // cut-scene that passes on): bring the interface along unless that scene
    // is one of the menus, interface scenes or comics, and close the popups.
    // Stored names are lower case, so the tests are too.
    const std::string next = m_pendingNames[SCENE];
    if (next.empty())
        return;
    const bool menu = StartsWith(next, "misc/") && next != "misc/map";
    if (!IsUiScene(GetScene(UI)) && !menu && !StartsWith(next, "ui/") &&
        next.find("/comics_") == std::string::npos)
        ChangeScene(UI, "UI/INV");
    DestroyScene(POPUPS);
}

void CApplication::StartFirstScene(const std::string& defaultName) {
    if (!m_config._restartscene.empty()) {
        ChangeScene(UI, "UI/INV");
        ChangeScene(SCENE, m_config._restartscene);
        m_config._restartscene.clear();
        m_config.Save();
    } else {
        ChangeScene(SCENE, defaultName);
    }
}

boost::shared_ptr<TSceneInfoCacheItem> CApplication::FindSceneInfoByName(const std::string& name) {
    for (const auto& entry : m_gameData.m_sceneInfoCache.GetItems()) {
        if (entry.second && entry.second->path == name)
            return entry.second;
    }
    return {};
}

int32_t CApplication::GetSceneTypeByName(const std::string& name) {
    boost::shared_ptr<TSceneInfoCacheItem> info = FindSceneInfoByName(name);
    return info ? info->scenetype : 0;
}

boost::shared_ptr<IScene> CApplication::CreateScene(const std::string& name, int layer) {
    if (!ValidLayer(layer))
        return InitScene(boost::make_shared<CBaseScene>(), name, layer);
    CSceneClasses::TFactory factory;
    switch (m_sceneClasses.Choose(layer, name, factory)) {
    case CSceneClasses::BY_NAME:
        return InitScene(factory(), name, layer);
    case CSceneClasses::BY_TYPE:
        return CreateGameScene(name, layer);
    case CSceneClasses::NO_SCENE:
        break;
    }
    return {};
}

boost::shared_ptr<IScene> CApplication::InitScene(const boost::shared_ptr<CBaseScene>& scene,
                                                  const std::string& name, int layer) {
    // The scene's loader has logged the details; the scene still takes the
    // layer with whatever it read, so say so once here.
    const TSceneLoadResult loaded = scene->Init(name, static_cast<EApplicationSceneLayer>(layer));
    if (!loaded) {
        GetAppLog().BeginError() << "Change scene " << name << ": " << loaded.Describe()
                                 << ", the scene stays with what it loaded";
        GetAppLog();
    }
    return scene;
}

boost::shared_ptr<IScene> CApplication::CreateGameScene(const std::string& name, int layer) {
    return InitScene(m_sceneClasses.CreateByType(GetSceneTypeByName(name)), name, layer);
}

} // namespace Orv
