// The scene rows of the module "orv": the scenes on the layers, scene
// changes and the pause of a layer's scene. Layers are checked before
// anything else; without an application the queries answer None and the
// requests do nothing.
#include <string>

#include <boost/python.hpp>

#include "Scenery/scene/BaseScene.h"
#include "Scenery/scene/GameScene.h"
#include "bindings/Registration.h"
#include "bindings/SceneryTables.h"
#include "bindings/ScriptArgs.h"
#include "gameplay/HiddenScene.h"
#include "platform/IApplication.h"
#include "records/Guid.h"

namespace bp = boost::python;

namespace Orv {
namespace Scripting {

namespace {

// The rows here either find the scene on a layer for a script or pass a request for a layer on to
// the application. Lookups cast what the application's GetScene returns to the class the row
// needs, so a scene of another class reads as no scene, and SceneObject makes the Python object
// from the pointer. PauseGame takes a whole list and handles one layer at a time, checking an
// entry just before acting on it.
void PauseGame(const bp::list& layers, bool paused) {
    const bp::ssize_t n = bp::len(layers);
    for (bp::ssize_t i = 0; i < n; ++i) {
        // Values of SCENELAYER pass this test as well as plain numbers, since Boost.Python enums
        // derive from Python's int.
        bp::extract<int> number(layers[i]);
        // Entries before a bad one have already taken effect: with [2, "x"] the scene on layer 2
        // gets its flag, then the TypeError is raised.
        if (!number.check()) {
            PyErr_SetString(PyExc_TypeError, "PauseGame: argument layers must be a list of scene layers");
            bp::throw_error_already_set();
        }
        const int layer = CheckLayer(number(), "PauseGame", "layers");
        // Goes on instead of returning, so that the remaining entries are still checked when there
        // is no application.
        if (!g_Application)
            continue;
        if (CBaseScene* scene = dynamic_cast<CBaseScene*>(g_Application->GetScene(layer)))
            scene->SetPaused(paused);
    }
}

// Any scene class will do here, as the cast is only to CBaseScene; SceneObject then finds the more
// derived class for Python.
bp::object GetScene(int layer) {
    CheckLayer(layer, "GetScene");
    if (!g_Application)
        return bp::object();
    return SceneObject(dynamic_cast<CBaseScene*>(g_Application->GetScene(layer)));
}

// Takes no layer and so needs no check. A scene on layer SCENE that is not a CBaseGameScene gives
// None, although GetScene may still return it.
bp::object GetGameScene() {
    return SceneObject(g_Application ? dynamic_cast<CBaseGameScene*>(g_Application->GetScene(SCENE)) : nullptr);
}

// The scene of layer SCENE when it is a hidden-object scene.
bp::object GetHiddenScene() {
    return SceneObject(g_Application ? dynamic_cast<CHiddenScene*>(g_Application->GetScene(SCENE)) : nullptr);
}

// The layer check comes before the uid is parsed, so a bad layer is reported whatever the uid text
// is.
void ChangeSceneByGuid(int layer, const std::string& uid) {
    CheckLayer(layer, "ChangeSceneByGuid");
    if (g_Application)
        g_Application->ChangeSceneByGuid(layer, StringToGuid<GUID_SCENE>(uid));
}

void ChangeScene(int layer, const std::string& name) {
    CheckLayer(layer, "ChangeScene");
    if (g_Application)
        g_Application->ChangeScene(layer, name);
}

void DestroyScene(int layer) {
    CheckLayer(layer, "DestroyScene");
    if (g_Application)
        g_Application->DestroyScene(layer);
}

} // namespace

void RegisterPauseGame() {
    bp::def("PauseGame", &PauseGame, (bp::arg("layers"), bp::arg("paused")),
            "Sets or clears the paused flag of the scene on each listed layer (0 to 9).");
}

void RegisterSceneQueries() {
    bp::def("GetScene", &GetScene, bp::arg("layer"),
            "The scene on that layer (0 to 9) as its most derived scene class, or None.");
    bp::def("GetGameScene", &GetGameScene, "The game scene on layer SCENE, or None.");
    bp::def("GetHiddenScene", &GetHiddenScene, "The hidden-object scene on layer SCENE, or None.");
}

// The names stay inside the enum, as they are not exported into the module: scripts write
// SCENELAYER.POCKET. Functions that take a layer as int accept these values directly.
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

void RegisterSceneChanges() {
    bp::def("ChangeSceneByGuid", &ChangeSceneByGuid, (bp::arg("layer"), bp::arg("uid")),
            "Changes the scene of that layer to the scene of that GUID.");
    bp::def("ChangeScene", &ChangeScene, (bp::arg("layer"), bp::arg("name")),
            "Changes the scene of that layer to the scene of that name (\"location/scene\").");
    bp::def("DestroyScene", &DestroyScene, bp::arg("layer"), "Destroys the scene of that layer.");
}

} // namespace Scripting
} // namespace Orv
