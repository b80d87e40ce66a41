/*
 * Runs calls into Python, catching only error_already_set; any other C++ exception passes on to
 * the caller.
 */
#include "Scenery/core/IScene.h"

#include <boost/python/errors.hpp>

#include "scripting/ScriptEngine.h"

namespace Orv {

void RunScriptCall(const char* context, const std::function<void()>& call) {
    try {
        call();
    } catch (const boost::python::error_already_set&) {
        CScriptEngine::ReportError(context);
    }
}

} // namespace Orv
