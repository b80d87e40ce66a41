// The built-in module "orv": application-wide services for the game scripts.
// Scripts see the names in the order they are registered here, so new rows
// go to their place in that order rather than to the end.
#include <boost/python.hpp>

#include "platform/IApplication.h"
#include "platform/Log.h"
#include "scripting/PyAppLogger.h"
#include "scripting/ScriptModules.h"

namespace bp = boost::python;

namespace Orv {
namespace Scripting {

void RegisterDifficulty() {
    bp::enum_<EDifficulty>("DIFFICULTY")
        .value("NORMAL", EDifficulty::NORMAL)
        .value("CHALLENGE", EDifficulty::CHALLENGE)
        .value("EXTREME", EDifficulty::EXTREME);
}

void RegisterSceneLayers() {
    bp::enum_<EApplicationSceneLayer>("SCENELAYER")
        .value("SCENE", SCENE)
        .value("COMMON_ANIM", COMMON_ANIM)
        .value("CHARACTER_DIALOG", CHARACTER_DIALOG)
        .value("POCKET", POCKET)
        .value("SUBPOCKET", SUBPOCKET)
        .value("TUTORIAL", TUTORIAL)
        .value("UI", UI)
        .value("DIALOG", DIALOG)
        .value("POPUPS", POPUPS)
        .value("CURSOR", CURSOR);
}

void RegisterAppLogger() {
    bp::class_<CPyAppLogger>("PyAppLogger")
        .def("write", &CPyAppLogger::write)
        .def("flush", &CPyAppLogger::flush);
}

} // namespace Scripting
} // namespace Orv

BOOST_PYTHON_MODULE(orv) {
    using namespace Orv::Scripting;
    Orv::GetAppLog() << "[Script] Init python module Orv...";

    // Debug and language queries, the player and the saved game.
    RegisterDifficulty();
    // Player deletion, settings flags, hints, pockets, scene access.
    RegisterSceneLayers();
    // Scene changes, sound, inventory items and inventory work.
    RegisterAppLogger();
    // Value types, quests, message boxes, options, platform extras.
}
