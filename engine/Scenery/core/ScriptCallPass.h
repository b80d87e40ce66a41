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
#include <functional>

namespace Orv {

class IScene;
class TScriptCallPass;

bool CallSceneScript(IScene* scene, const char* context, const std::function<void(const TScriptCallPass&)>& call);

class TScriptCallPass {
public:
    TScriptCallPass(const TScriptCallPass&) = delete;
    TScriptCallPass& operator=(const TScriptCallPass&) = delete;

private:
    TScriptCallPass() = default;
    friend class IScene;
    friend bool CallSceneScript(IScene* scene, const char* context,
                                const std::function<void(const TScriptCallPass&)>& call);
};

} // namespace Orv
