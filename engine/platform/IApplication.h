#pragma once
// The application interface every part of the engine reaches through the
// process-wide pointer g_Application. The object itself is Orv::CApplication
// (engine/app); code that needs more than this interface down-casts it.
#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>
#include <irrlicht.h>

namespace Orv {

template <class Tag> class GuidT;
struct GUID_SCENE;
struct GUID_INVENTORY_ITEM;

class CGameData;
class IResourcePack;
class IScene;
class IWidget;
class CSavedGame;

// Scene layers, bottom to top (script name SCENELAYER).
enum EApplicationSceneLayer {
    SCENE = 0,
    COMMON_ANIM = 1,
    POCKET = 2,
    SUBPOCKET = 3,
    CHARACTER_DIALOG = 4,
    UI = 5,
    TUTORIAL = 6,
    DIALOG = 7,
    POPUPS = 8,
    CURSOR = 9,
};
constexpr int LAYER_COUNT = 10;
constexpr int LAYER_NONE = 10;

// The game layers, bottom to top: those whose scenes are built from the
// current saved game (the game scene, its close-ups, the character dialog).
// A player change detaches their scenes and builds them again from the new
// game. Every rule about them goes through these names.
inline constexpr int kGameLayers[] = {SCENE, POCKET, SUBPOCKET, CHARACTER_DIALOG};
constexpr bool IsGameLayer(int layer) {
    for (int game : kGameLayers)
        if (layer == game)
            return true;
    return false;
}
// The game layers the player plays in: all but the character dialog. An
// item is dragged from and dropped on them, and the game is saved when one
// of their scenes is left.
constexpr bool IsPlayLayer(int layer) { return IsGameLayer(layer) && layer != CHARACTER_DIALOG; }

enum EInputEventType {
    LMOUSE_DOWN = 0,
    LMOUSE_UP = 1,
    RMOUSE_DOWN = 2,
    RMOUSE_UP = 3,
    MOUSE_MOVE = 4,
    KEY_DOWN = 5,
    GUI_EVENT = 6,
};

// The engine's input record, positions in logical coordinates.
struct TInputEvent {
    EInputEventType type = MOUSE_MOVE;
    float x = 0.f;
    float y = 0.f;
    int keyCode = 0;
    wchar_t character = 0;
    irr::SEvent deviceEvent{};
    // The device's message pump that read the event, counted from 1; 0 for
    // an event that no pump read (made by the engine or a test). For a
    // press, also the pump that read the first press of its click series
    // (a double click's second press keeps the first one's).
    uint32_t pump = 0;
    uint32_t seriesPump = 0;
};

class IApplication {
public:
    virtual ~IApplication() = default;

    virtual CGameData* GetGameData() = 0;
    virtual void Run() = 0;
    virtual void Render() = 0;
    virtual std::string GetUserDataFolder() = 0;
    virtual irr::gui::IGUIEnvironment* GetGUIEnvironment() = 0;
    virtual void Update(uint64_t step) = 0;
    virtual uint64_t GetTime() = 0;
    virtual IScene* GetScene(int layer) = 0;
    virtual IScene* FindSceneByGuid(const GuidT<GUID_SCENE>& uid) = 0;
    virtual void DestroyScene(int layer) = 0;
    virtual void ChangeScene(int layer, const std::string& name) = 0;
    virtual void ChangeSceneByGuid(int layer, const GuidT<GUID_SCENE>& uid) = 0;
    virtual void SetBaseDirectory(const std::string& folder) = 0;
    virtual std::string GetCurrentDir() = 0;
    virtual boost::shared_ptr<IScene> CreateScene(const std::string& name, int layer) = 0;
    virtual IWidget* CreateWidget(IScene* scene, IWidget* parent, const std::string& subclass) = 0;
    virtual IResourcePack* GetResourcePack() = 0;
    virtual irr::video::IVideoDriver* GetVideoDriver() = 0;
    virtual irr::IrrlichtDevice* GetDevice() = 0;
    virtual void OnInput(const TInputEvent& event) = 0;
    virtual const float* GetMousePosition() = 0;
    virtual bool IsSurveyMode() = 0;
    virtual CSavedGame* GetSavedGame() = 0;
    virtual bool IsGameSceneFree() = 0;
    virtual bool IsItemUseExpected(const GuidT<GUID_INVENTORY_ITEM>& item,
                                   const GuidT<GUID_SCENE>& scene) = 0;
    virtual irr::core::dimension2d<int> GetScreenSize() = 0;
    virtual irr::core::dimension2d<float> GetScreenSizeF() = 0;
    virtual irr::core::dimension2d<int> GetBackBufferSize() = 0;
    virtual bool IsDragDropActive() = 0;
};

// The living application: set by its constructor, null again once it is
// destroyed (and before the first).
extern IApplication* g_Application;

// The game's language code and platform word ("EN", "win32").
const char* GetLang();
const char* GetPlatformName();

} // namespace Orv
