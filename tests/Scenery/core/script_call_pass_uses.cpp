// Calls of the script holders, compiled (never linked or run) by the check
// of CMakeLists.txt beside this file with the flags and include folders of
// the engine's own sources. As it stands, the file holds only calls made
// through the scenes' one call path into Python, and it compiles. With
// REFUSE_<case> defined it holds one more: the line marked
// "refused: <case>", where a pass is made outside the path, and the check
// expects the compiler to refuse that line, saying the pass's constructor is
// private (or the class final), and nothing else.
#include <array>

#include <boost/python/object.hpp>

#include "Scenery/core/IScene.h"
#include "Scenery/core/ScriptCallPass.h"
#include "Scenery/scene/ScriptMethod.h"
#include "Scenery/widget/ScriptHandler.h"

namespace bp = boost::python;
using Orv::CScriptHandler;
using Orv::CScriptMethod;
using Orv::TScriptCallPass;

bool ThroughThePath(Orv::IScene& scene, Orv::IScene* widgetScene, const CScriptMethod& method,
                    CScriptHandler& handler, const bp::object& instance) {
    if (!scene.CallScript("Check.Method", [&](const TScriptCallPass& pass) {
            method.Call0(pass, instance);
            method.Call1(pass, instance, bp::object(1));
        }))
        return false;
    bool handled = false;
    if (!scene.CallScript("Check.Bool", [&](const TScriptCallPass& pass) {
            handled = method.CallBool0(pass, instance);
        }))
        return false;
    return Orv::CallSceneScript(widgetScene, "Check.Handler", [&](const TScriptCallPass& pass) {
        handler.Invoke(pass, instance);
        (void)handler.Call(pass, instance);
    }) && handled;
}

#if defined(REFUSE_SceneOfItsOwn)
// Friendship is not inherited: a scene class makes no pass of its own.
class CSceneOfItsOwn : public Orv::IScene {
public:
    void Fire(const CScriptMethod& method, const bp::object& instance) {
        const TScriptCallPass pass;  // refused: SceneOfItsOwn
        method.Call0(pass, instance);
    }
};
#endif

void OutsideThePath(const CScriptMethod& method, CScriptHandler& handler, const bp::object& instance) {
#if defined(REFUSE_BracesForThePass)
    method.Call0({}, instance);  // refused: BracesForThePass
#elif defined(REFUSE_BracedTemporary)
    handler.Invoke(TScriptCallPass{}, instance);  // refused: BracedTemporary
#elif defined(REFUSE_ValueInitialised)
    (void)method.CallBool0(TScriptCallPass(), instance);  // refused: ValueInitialised
#elif defined(REFUSE_CopyListInitialised)
    const TScriptCallPass& pass = {};  // refused: CopyListInitialised
    (void)handler.Call(pass, instance);
#elif defined(REFUSE_MemberOfAnAggregate)
    struct THolder {
        TScriptCallPass pass;
    } holder{};  // refused: MemberOfAnAggregate
    method.Call1(holder.pass, instance, instance);
#elif defined(REFUSE_DerivedClass)
    struct TKey : TScriptCallPass {};  // refused: DerivedClass
    handler.Invoke(TKey{}, instance);
#elif defined(REFUSE_ArrayOfPasses)
    std::array<TScriptCallPass, 1> passes{};  // refused: ArrayOfPasses
    handler.Invoke(passes[0], instance);
#endif
}
