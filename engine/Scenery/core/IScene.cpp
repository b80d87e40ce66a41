#include "Scenery/core/IScene.h"

#include <boost/python/errors.hpp>

#include "scripting/ScriptEngine.h"

namespace Orv {

bool IScene::CallScript(const char* context, const std::function<void()>& call) {
    if (m_detached)
        return false;
    try {
        call();
    } catch (const boost::python::error_already_set&) {
        CScriptEngine::ReportError(context);
    }
    return !m_detached;
}

bool CallSceneScript(IScene* scene, const char* context, const std::function<void()>& call) {
    if (scene)
        return scene->CallScript(context, call);
    try {
        call();
    } catch (const boost::python::error_already_set&) {
        CScriptEngine::ReportError(context);
    }
    return true;
}

} // namespace Orv
