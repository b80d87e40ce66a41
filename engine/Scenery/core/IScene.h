#pragma once
// The scene interface the application holds on its ten layers. Every
// operation has a default body: the ones a scene class must provide throw
// Orv::XAbstractMethodCall (by value); the optional ones do nothing. The
// engine's base scene (Orv::CBaseScene) provides them all.
// IScene is also the scene descriptor record of the folder's scene.xml.
#include <cstdint>
#include <functional>
#include <string>

#include "records/Guid.h"
#include "Scenery/core/ScriptCallPass.h"
#include "data/records/Scene.h"
#include "platform/Exceptions.h"
#include "platform/IApplication.h"
#include "platform/Log.h"
#include "platform/PathTemplate.h"

namespace Pfx {
class CSparkLoader;
}

namespace Orv {

class CWidgetSet;
class IWidget;

// Named flags and texts kept per scene (in the current player's saved game).
class IFlagStorage {
public:
    virtual ~IFlagStorage() = default;
    virtual void SetFlag(const std::string& name, bool on) { throw XAbstractMethodCall(); }
    virtual bool GetFlag(const std::string& name) { throw XAbstractMethodCall(); }
    virtual void SetString(const std::string& name, const std::string& value) {
        throw XAbstractMethodCall();
    }
    virtual std::string GetString(const std::string& name) { throw XAbstractMethodCall(); }
};

// Runs call, a call into Python; a script error it raises is reported as
// "Script error in " + context and cleared. Scenes and widgets call through
// IScene::CallScript and CallSceneScript below; this is their common part,
// a plain function: a member of the scene defined in this library would
// make the library need the scene record's type information.
void RunScriptCall(const char* context, const std::function<void()>& call);

class IScene : public Generated::MScene, public IFlagStorage {
public:
    ~IScene() override = default;

    virtual EApplicationSceneLayer GetLayer() { throw XAbstractMethodCall(); }
    virtual TLogStatement Log() { throw XAbstractMethodCall(); }
    virtual void Render() {}
    virtual std::string GetName() { throw XAbstractMethodCall(); }
    virtual CWidgetSet& GetWidgets() { throw XAbstractMethodCall(); }
    virtual IApplication& GetApplication() { throw XAbstractMethodCall(); }
    // One update step; false stops the update of the layers below.
    virtual bool Update(uint64_t step) { throw XAbstractMethodCall(); }
    virtual TPathTemplate GetPath() { throw XAbstractMethodCall(); }
    // true: handled.
    virtual bool OnInputEvent(const TInputEvent& event) { throw XAbstractMethodCall(); }
    // The scene clock (its scheduler's clock).
    virtual uint64_t GetTime() { throw XAbstractMethodCall(); }
    virtual void OnSceneLoad() {}
    // The end of a load: the pictures of every widget shown now are made, so
    // that the scene's first frames decode nothing; a hidden widget's are
    // made when it is first drawn.
    virtual void MakeShownPictures() {}
    virtual void OnSceneUnLoad() {}
    virtual bool CancelActiveDrag() { throw XAbstractMethodCall(); }

    // The scene's widget of that uid, or null. Widget references resolve
    // through it; a scene without a widget set holds no widgets.
    virtual IWidget* FindWidget(const GuidT<GUID_WIDGET>& uid) { return nullptr; }
    // The paused flag (script function PauseGame): the application does not
    // update a paused scene.
    virtual bool IsPaused() { return false; }
    // The scene's particle loader (the groups of its particles/particles.xml).
    virtual Pfx::CSparkLoader* GetParticleLoader() { throw XAbstractMethodCall(); }

    // A scene built from a saved game that is no longer current (the player
    // changed, a checkpoint was loaded) is detached until the frame's safe
    // point replaces it: it takes no input, update, draw or hover event,
    // calls no script (its unload's included) and does nothing of its own
    // in the game that replaced its own. Whatever reaches a scene asks
    // this. What a script asks of it (its flags and texts) acts on the
    // current game (docs/reentrancy.md).
    void Detach() { m_detached = true; }
    bool IsDetached() const { return m_detached; }

    // The one way into Python for the scene and all that is its own (its
    // events, its widgets' click, enter and leave scripts and click
    // expressions, its drag and drop bodies, its search's hooks, its quest
    // and scene-load scripts, its delayed calls). A detached scene makes
    // no call. Otherwise call runs; a script error it raises is reported as
    // "Script error in " + context and cleared. The answer is whether the
    // scene is still attached afterwards: false when the call was refused
    // or its script detached the scene, and then the caller does nothing
    // more of the scene's own (no further script, no step in the new game).
    // Every layer above that calls through it answers the same way, from a
    // function that is not virtual, and [[nodiscard]]: a caller that
    // forgets to act on it does not compile in the engine. A delayed call
    // (CallLater) asked of a detached scene is not scheduled; a log line
    // says so (docs/reentrancy.md).
    [[nodiscard]] bool CallScript(const char* context, const std::function<void()>& call) {
        if (m_detached)
            return false;
        RunScriptCall(context, call);
        return !m_detached;
    }
    // The same for a call of a script holder (CScriptMethod,
    // CScriptHandler): call gets the pass that the holder's call asks for.
    [[nodiscard]] bool CallScript(const char* context, const std::function<void(const TScriptCallPass&)>& call) {
        return CallScript(context, [&] { call(TScriptCallPass()); });
    }

private:
    bool m_detached = false;
};

// IScene::CallScript on scene; without a scene (a widget made outside
// every scene) the call runs the same way and the answer is true: nothing
// is checked then (no scene to be detached), so a caller that has a scene
// passes it, never null.
[[nodiscard]] inline bool CallSceneScript(IScene* scene, const char* context,
                                          const std::function<void()>& call) {
    if (scene)
        return scene->CallScript(context, call);
    RunScriptCall(context, call);
    return true;
}
[[nodiscard]] inline bool CallSceneScript(IScene* scene, const char* context,
                                          const std::function<void(const TScriptCallPass&)>& call) {
    return CallSceneScript(scene, context, [&] { call(TScriptCallPass()); });
}

} // namespace Orv
