// The built-in module "scenery": widgets, scenes and animators of the
// running game. Scripts see the names in the order they are registered.
#include <boost/python.hpp>

#include "platform/Log.h"
#include "scripting/ScriptModules.h"

BOOST_PYTHON_MODULE(scenery) {
    Orv::GetAppLog() << "[Script] Init python module SCENERY...";

    // Widgets and their enumerations, then scenes, then animators and paths.
}
