#pragma once
// Orv::TScriptCallPass: what the calls of the script holders ask for
// (Orv::CScriptMethod, Orv::CScriptHandler). Only a scene's one call path
// into Python makes one (IScene::CallScript, CallSceneScript) and hands it
// to the call it runs, so that a scene's call into Python written the
// obvious way goes through the path (docs/reentrancy.md):
//
//   if (!CallScript("Scene.Punish", [&](const TScriptCallPass& pass) {
//           m_punishEvent.Call0(pass, m_scriptInstance);
//       }))
//       return;   // the script detached the scene
//
// A holder called where no pass was handed out does not compile: the one
// constructor is private and user-provided, so the class is no aggregate
// and `{}`, `TScriptCallPass{}` and `TScriptCallPass()` all need it, and the
// class cannot be copied, moved or derived from. The ScriptCallPass.* tests
// (tests/Scenery/core) compile each such way with the engine's flags and
// fail when one compiles.
//
// What the type does not keep: how long a pass is used. A lambda made
// inside the call may capture the pass by reference and run after the call
// (a holder call deferred from the path): it then calls the holder outside
// the path, on a scene that may be detached by then. Use a pass only inside
// the call it was handed to; deferred work goes through CallScript again
// when it runs. Nor does it tell what the path checked: CallSceneScript
// with no scene (a widget made outside every scene) runs the call without
// asking anything of a scene.
#include <functional>

namespace Orv {

class IScene;
class TScriptCallPass;

bool CallSceneScript(IScene* scene, const char* context, const std::function<void(const TScriptCallPass&)>& call);

class TScriptCallPass final {
public:
    TScriptCallPass(const TScriptCallPass&) = delete;
    TScriptCallPass& operator=(const TScriptCallPass&) = delete;

private:
    // Not "= default": a constructor defaulted where it is declared is not
    // user-provided, and a class whose constructors are all so is an
    // aggregate in C++17, which `{}` makes without calling any constructor.
    TScriptCallPass() {}
    friend class IScene;
    friend bool CallSceneScript(IScene* scene, const char* context,
                                const std::function<void(const TScriptCallPass&)>& call);
};

} // namespace Orv
