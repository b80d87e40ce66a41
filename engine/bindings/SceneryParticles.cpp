// The particle rows of the module "scenery": AddParticleAnimator (keyword
// arguments only) and AddParticles.
#include <string>

#include <boost/python.hpp>
#include <boost/python/object/add_to_namespace.hpp>
#include <boost/python/raw_function.hpp>

#include "Scenery/animator/ParticleAnimatorNew.h"
#include "Scenery/animator/ParticleAnimatorOld.h"
#include "Scenery/scene/BaseScene.h"
#include "Scenery/widget/Widget.h"
#include "platform/Log.h"
#include "bindings/Registration.h"
#include "bindings/ScriptArgs.h"
#include "bindings/SceneryTables.h"

namespace bp = boost::python;

namespace Orv {
namespace Scripting {

namespace {

// widget (required; None does nothing), path and emitter (required texts),
// loop (optional). A value of the wrong type raises TypeError, as a
// positional row's would.
bp::object AddParticleAnimator(bp::tuple args, bp::dict kwargs) {
    const char* const row = "AddParticleAnimator";
    // raw_function hands over whatever the script passed, so positional arguments are refused by
    // hand here. throw_error_already_set carries the Python error just set out through the C++
    // frames.
    if (bp::len(args) != 0) {
        PyErr_SetString(PyExc_TypeError, "AddParticleAnimator: takes keyword arguments only (widget=, path=, emitter=, loop=)");
        bp::throw_error_already_set();
    }
    // A missing widget key gives the same null as None and so ends at the quiet return below.
    CWidget* widget = kwargs.has_key("widget") ? OptionalWidget(kwargs["widget"], row, "widget") : nullptr;
    const bool hasPath = kwargs.has_key("path");
    const bool hasEmitter = kwargs.has_key("emitter");
    // The values are converted before the widget is tested, so path=5 raises TypeError even when
    // widget is None.
    const std::string path = hasPath ? RequiredValue<std::string>(kwargs["path"], row, "path", "a text") : "";
    const std::string emitter =
        hasEmitter ? RequiredValue<std::string>(kwargs["emitter"], row, "emitter", "a text") : "";
    const bool loop = kwargs.has_key("loop") ? RequiredValue<bool>(kwargs["loop"], row, "loop", "a bool") : false;
    if (!widget)
        return bp::object();
    // Raises for a widget of no scene, and does so before a missing path or emitter is reported.
    RequireScene(*widget);
    // Only a missing key is logged here; an empty text counts as set and goes on to the animator.
    // The script gets None, not an exception.
    if (!hasPath) {
        GetAppLog().BeginError() << "Bad particle, path= *ParticlePath not set";
        return bp::object();
    }
    if (!hasEmitter) {
        GetAppLog().BeginError() << "Bad particle, emitter= *EmitterName not set";
        return bp::object();
    }
    CParticleAnimator_Old* animator = new CParticleAnimator_Old(path, emitter, loop);
    // The smart pointer holds the animator from here on; the raw pointer remains just for setting
    // scene_uid.
    TAnimatorPtr owned(animator);
    // Set before the widget receives the animator, so it arrives with its scene's uid already in
    // place.
    if (IScene* scene = widget->GetScene())
        animator->scene_uid = scene->uid;
    widget->AddRenderAnimator(owned);
    return bp::object();
}

void AddParticles(bp::object scene, bp::object widget, const std::string& system, float x, float y,
                  uint64_t start, uint64_t duration, bool renderBefore, uint64_t prewarm) {
    // Scene and widget are both resolved before either is checked for a layer or a scene, and each
    // may be None; the checks below skip a null one.
    CBaseScene* s = OptionalObject<CBaseScene>(scene, "AddParticles", "scene", "a CScene or None");
    CWidget* w = OptionalWidget(widget, "AddParticles", "widget");
    if (s)
        RequireLayer(*s);
    if (w)
        RequireScene(*w);
    // The qualified name picks the engine's function, not this wrapper of the same name.
    Orv::AddParticles(s, w, system, x, y, start, duration, renderBefore, prewarm);
}

} // namespace

void RegisterAddParticleAnimator() {
    // raw_function carries no argument names, so the signature is written out in the docstring.
    bp::objects::add_to_namespace(bp::scope(), "AddParticleAnimator", bp::raw_function(&AddParticleAnimator),
            "AddParticleAnimator(widget=, path=, emitter=, loop=False) -> None\n\n"
            "Attaches a particle effect to the widget (keyword arguments only).");
}

void RegisterAddParticles() {
    // No argument has a default, so a script must pass all nine, with None for an absent scene or
    // widget.
    bp::def("AddParticles", &AddParticles,
            (bp::arg("scene"), bp::arg("widget"), bp::arg("system"), bp::arg("x"), bp::arg("y"), bp::arg("start"),
             bp::arg("duration"), bp::arg("loop"), bp::arg("prewarm")),
            "Starts the named particle system of the scene on the widget.");
}

} // namespace Scripting
} // namespace Orv
