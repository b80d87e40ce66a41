// The script handles: the set of objects scripts made themselves, and the
// Python objects for engine widgets, scenes and animators.
#include "bindings/ScriptHandle.h"

#include <unordered_set>

#include <boost/python.hpp>

#include "Scenery/animator/AnimatorBase.h"
#include "Scenery/animator/DistortAnimator.h"
#include "Scenery/animator/EnvelopeAnimator.h"
#include "Scenery/animator/PathAnimator.h"
#include "Scenery/scene/BaseScene.h"
#include "Scenery/scene/CharacterDialogScene.h"
#include "Scenery/scene/GameScene.h"
#include "Scenery/scene/PocketScene.h"
#include "Scenery/scene/UiScene.h"
#include "Scenery/widget/TextWidget.h"
#include "Scenery/widget/Widget.h"
#include "quest/TasklistWidget.h"
#include "gameplay/BaseHiddenScene.h"
#include "gameplay/HiddenScene.h"
#include "gameplay/InventoryWidget.h"
#include "bindings/SceneryTables.h"

namespace bp = boost::python;

namespace Orv {
namespace Scripting {

namespace {

// Addresses only; nothing of Python's.
std::unordered_set<const void*>& ScriptMade() {
    static std::unordered_set<const void*> made;
    return made;
}

// The Python class of T, or null while its module is not imported.
template <class T>
PyTypeObject* RegisteredClass() {
    const bp::converter::registration* r = bp::converter::registry::query(bp::type_id<T>());
    return r ? r->m_class_object : nullptr;
}

// The class of the first of Derived (listed most derived first) that the
// object is, else Base's.
template <class Base, class... Derived>
PyTypeObject* FirstRegisteredClass(const Base* object) {
    PyTypeObject* found = nullptr;
    auto take = [&](PyTypeObject* type, bool is) {
        if (!found && is)
            found = type;
    };
    (take(RegisteredClass<Derived>(), dynamic_cast<const Derived*>(object) != nullptr), ...);
    return found ? found : bp::converter::registered<Base>::converters.get_class_object();
}

} // namespace

// Every registered class below the base, each before its own bases.
PyTypeObject* MostDerivedClass(const CWidget* widget) {
    return FirstRegisteredClass<CWidget, CTextWidget, CInventoryWidget, CTasklistWidget>(widget);
}

PyTypeObject* MostDerivedClass(const CBaseScene* scene) {
    return FirstRegisteredClass<CBaseScene, CHiddenScene, CPocketScene, CBaseHiddenScene, CCharacterDialogScene,
                                CBaseGameScene, CUIScene>(scene);
}

PyTypeObject* MostDerivedClass(const CAnimatorBase* animator) {
    return FirstRegisteredClass<CAnimatorBase, CPathAnimator, CEnvelopeAnimator, CDistortAnimator>(animator);
}

bool IsScriptMade(const void* object) { return ScriptMade().count(object) != 0; }
void RegisterScriptMade(const void* object) { ScriptMade().insert(object); }
void UnregisterScriptMade(const void* object) { ScriptMade().erase(object); }

TScriptRef<CWidget> WidgetRef(CWidget* widget) {
    return TScriptRef<CWidget>(widget, widget ? "widget '" + widget->id + "'" : std::string());
}

TScriptRef<CBaseScene> SceneRef(CBaseScene* scene) {
    return TScriptRef<CBaseScene>(scene, scene ? "scene '" + scene->GetName() + "'" : std::string());
}

TScriptRef<CAnimatorBase> AnimatorRef(CAnimatorBase* animator) {
    return TScriptRef<CAnimatorBase>(animator, animator ? "animator '" + animator->_name + "'" : std::string());
}

// The classes live in "scenery"; a script of "orv" alone may not have imported it.
bp::object WidgetObject(CWidget* widget) {
    if (!widget)
        return bp::object();
    bp::import("scenery");
    return bp::object(WidgetRef(widget));
}

bp::object SceneObject(CBaseScene* scene) {
    if (!scene)
        return bp::object();
    bp::import("scenery");
    return bp::object(SceneRef(scene));
}

bp::object AnimatorObject(CAnimatorBase* animator) {
    if (!animator)
        return bp::object();
    return bp::object(AnimatorRef(animator));
}

void RequireScene(CWidget& widget) {
    if (IsScriptMade(&widget) || !widget.GetScene())
        throw std::runtime_error("widget '" + widget.id + "' belongs to no scene");
}

void RequireLayer(CBaseScene& scene) {
    if (IsScriptMade(&scene))
        throw std::runtime_error("a scene made by a script is on no layer");
}

} // namespace Scripting
} // namespace Orv
