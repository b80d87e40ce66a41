// The built-in module "scenery": widgets, scenes and animators of the
// running game. Scripts see the names in the order they are registered.
//
// Widgets and scenes cross into Python as references: the Python object
// points at the engine object and never deletes it.
#include <boost/python.hpp>

#include "bindings/Registration.h"
#include "bindings/ScriptModules.h"
#include "platform/Log.h"

namespace bp = boost::python;

BOOST_PYTHON_MODULE(scenery) {
    using namespace Orv::Scripting;
    Orv::GetAppLog() << "[Script] Init python module SCENERY...";
    // Docstrings carry the Python signatures, never the C++ ones.
    bp::docstring_options docs(true, true, false);

    RegisterWidget();
    RegisterAlign();
    RegisterTextWidget();
    RegisterInventoryWidget();
    RegisterTasklistWidget();
    RegisterDependency();
    RegisterSceneType();
    RegisterBlending();
    RegisterTextureUid();
    RegisterScene();
    RegisterUiScene();
    RegisterGameScenes();
    RegisterCharacterDialogScene();
    RegisterBaseHiddenScene();
    RegisterQueryWidget();
    RegisterAnimatorField();
    RegisterAnimatorFactories();
    RegisterAddParticleAnimator();
    RegisterAddParticles();
    RegisterAnimatorClasses();
    RegisterTransformMatrix();
}
