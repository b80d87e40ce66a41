// The built-in module "orv": application-wide services for the game scripts.
// Scripts see the names in the order they are registered here, so new rows
// go to their place in that order rather than to the end.
#include <boost/python.hpp>

#include "bindings/Registration.h"
#include "bindings/ScriptModules.h"
#include "platform/Log.h"
#include "scripting/PyAppLogger.h"

namespace bp = boost::python;

BOOST_PYTHON_MODULE(orv) {
    using namespace Orv::Scripting;
    Orv::GetAppLog() << "[Script] Init python module Orv...";
    // Docstrings carry the Python signatures, never the C++ ones.
    bp::docstring_options docs(true, true, false);

    RegisterBuildQueries();
    RegisterLocationRows();
    RegisterExitGame();
    RegisterItemUse();
    RegisterPauseGame();
    RegisterExtraContentRows();
    RegisterEditionRows();
    RegisterPlayerChangeRows();
    RegisterDifficulty();
    RegisterPlayerRows();
    RegisterSceneQueries();
    RegisterSceneLayers();
    RegisterSceneChanges();
    RegisterSoundRows();
    RegisterInventory();
    BindPyAppLogger();
    RegisterAngle();
    RegisterVec2f();
    RegisterVec2I32();
    RegisterPointerRows();
    RegisterColor();
    RegisterQuests();
    RegisterMessageBoxRows();
    RegisterItemDrag();
    RegisterDialogResult();
    RegisterDialogRows();
    RegisterOptionRows();
    RegisterDesktopRows();
    RegisterMusicAndExtrasRows();
}
