#pragma once
// What the scenes need of the application, the saved game, the quest engine
// and the interface scene beyond Orv::IApplication. The application installs
// its implementation once (SetSceneHost) and removes it before it goes away;
// without one the defaults below apply: no fade, never quitting, scene flags
// and strings kept in memory for the life of the process.
//
//   class CMyHost : public Orv::ISceneHost { ... };
//   Orv::SetSceneHost(&host);
#include <cstdint>
#include <map>
#include <string>

#include "data/Guid.h"

namespace Orv {

class CBaseScene;
class IWidget;

class ISceneHost {
public:
    virtual ~ISceneHost() = default;

    // --- application --------------------------------------------------------
    // The cross-fade value (1: black); above 0.1 a SCENE-layer scene starts
    // the fade-in when it has loaded.
    virtual float GetFadeValue() { return 0.f; }
    // Hands a new fade-in state to the application's state holder.
    virtual void StartFadeIn() {}
    // The application's quit flag.
    virtual bool IsQuitting() { return false; }
    // The last click position and the clicked-widget reference (a TWidgetRef
    // assigned from the widget; null resets it).
    virtual void SetLastClickPosition(float x, float y) {}
    virtual void SetLastClickedWidget(IWidget* widget) {}
    // Keeps music streaming during long loads (CApplication::UpdateSound).
    virtual void UpdateSound() {}

    // --- game data, saved game, quests ----------------------------------------
    // Loads the Bezier paths of the scene.
    virtual void LoadScenePaths(const GuidT<GUID_SCENE>& scene) {}
    // Saves the current player's game.
    virtual void SaveGame() {}
    // The quest engine of the current saved game.
    virtual void OnSceneVisited(const GuidT<GUID_SCENE>& scene) {}
    virtual void RestartSceneQuests(CBaseScene* scene) {}
    virtual void CheckQuests() {}
    virtual bool OnObjectClicked(const GuidT<GUID_SCENE>& scene, const GuidT<GUID_WIDGET>& widget) {
        return false;
    }
    // Scene types ho, pair_ho and cardinal_ho: whether a started, open quest
    // of the scene with the objective msgbox names an award item (the POPUPS
    // layer is then destroyed at unload).
    virtual bool HasOpenAwardMessageQuest(const GuidT<GUID_SCENE>& scene) { return false; }

    // Per-scene flags and texts of the current saved game; an empty value
    // erases the key.
    virtual void SetSceneFlag(const GuidT<GUID_SCENE>& scene, const std::string& name, bool on);
    virtual bool GetSceneFlag(const GuidT<GUID_SCENE>& scene, const std::string& name);
    virtual void SetSceneString(const GuidT<GUID_SCENE>& scene, const std::string& name, const std::string& value);
    virtual std::string GetSceneString(const GuidT<GUID_SCENE>& scene, const std::string& name);

private:
    std::map<std::pair<GuidT<GUID_SCENE>, std::string>, bool> m_flags;
    std::map<std::pair<GuidT<GUID_SCENE>, std::string>, std::string> m_strings;
};

// The installed host, or a process-wide default host; never null.
ISceneHost& GetSceneHost();
// Installs host (null: back to the default).
void SetSceneHost(ISceneHost* host);

// What the interface scene (layer UI) offers the other scenes; the interface
// scene class implements it, and the base scene finds it by a typed cast of
// the scene on layer UI.
class IUiSceneServices {
public:
    virtual ~IUiSceneServices() = default;
    // A scene on layer SCENE finished its set-up.
    virtual void OnGameSceneLoad(CBaseScene* scene) = 0;
    // Runs the saved active load scripts of the scene again.
    virtual void RestoreActiveScripts(const GuidT<GUID_SCENE>& scene) = 0;
    // Fades the named tooltip out after delay ms.
    virtual void HideTooltip(const std::string& id, uint64_t delay) = 0;
    // Shows the text in the named tooltip widget.
    virtual void ShowTooltip(const std::string& id, bool autoWidth, bool autoHeight, const std::string& text) = 0;
};

} // namespace Orv
