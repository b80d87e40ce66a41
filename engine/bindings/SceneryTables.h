#pragma once
// What the tables of the module "scenery" share: the Python objects of engine
// objects, widgets a script makes, and the checks of rows that need a scene.
#include <string>
#include <type_traits>

#include <boost/python/object.hpp>
#include <boost/python/object/make_ptr_instance.hpp>
#include <boost/python/object/pointer_holder.hpp>

#include "bindings/ScriptHandle.h"

namespace Orv {

class CAnimatorBase;
class CBaseScene;
class CWidget;

namespace Scripting {

// Checked references to engine objects, and the Python objects holding them
// (None for null). The Python class is the object's most derived one.
TScriptRef<CWidget> WidgetRef(CWidget* widget);
TScriptRef<CBaseScene> SceneRef(CBaseScene* scene);
TScriptRef<CAnimatorBase> AnimatorRef(CAnimatorBase* animator);
boost::python::object WidgetObject(CWidget* widget);
boost::python::object SceneObject(CBaseScene* scene);
boost::python::object AnimatorObject(CAnimatorBase* animator);

// The Python class of the object's most derived registered type: the game's
// own scene, widget and animator classes are not registered, so Python's own
// look-up of the dynamic type would fall back to the static one (a pocket
// scene of the game would arrive as a plain CScene).
PyTypeObject* MostDerivedClass(const CWidget* widget);
PyTypeObject* MostDerivedClass(const CBaseScene* scene);
PyTypeObject* MostDerivedClass(const CAnimatorBase* animator);

// A widget a script makes itself: of no scene, owned by its Python object.
template <class T>
TScriptRef<T> MakeScriptWidget() {
    return TScriptRef<T>::Owned(new T(nullptr, nullptr, std::string()));
}

// RuntimeError for a widget of no scene (made by a script) and for a scene
// made by a script (on no layer).
void RequireScene(CWidget& widget);
void RequireLayer(CBaseScene& scene);

// A row that needs its widget in a scene, or its scene on a layer:
//   .def("AddAnimatorById", &TNeedsScene<&CWidget::AddAnimatorById>::Call)
template <auto F>
struct TNeedsScene;
template <class C, class R, class... A, R (C::*F)(A...)>
struct TNeedsScene<F> {
    static R Call(C& self, A... args) {
        Require(self);
        return (self.*F)(args...);
    }
    template <class S>
    static void Require(S& self) {
        if constexpr (std::is_base_of<CBaseScene, S>::value)
            RequireLayer(self);
        else
            RequireScene(self);
    }
};

// CScene.AddAnimation: a flip-book on a widget of the scene, from keyword
// arguments only.
boost::python::object SceneAddAnimationFunction();

} // namespace Scripting
} // namespace Orv

// Every engine object handed to a script goes through this: the instance is
// made of the class MostDerivedClass picks, holding the checked reference.
namespace boost {
namespace python {
namespace objects {
template <class T>
struct make_ptr_instance<T, pointer_holder<Orv::Scripting::TScriptRef<T>, T>>
    : make_instance_impl<T, pointer_holder<Orv::Scripting::TScriptRef<T>, T>,
                         make_ptr_instance<T, pointer_holder<Orv::Scripting::TScriptRef<T>, T>>> {
    typedef pointer_holder<Orv::Scripting::TScriptRef<T>, T> Holder;

    template <class Arg>
    static Holder* construct(void* storage, PyObject*, Arg& x) {
        return new (storage) Holder(std::move(x));
    }

    template <class Ptr>
    static PyTypeObject* get_class_object(const Ptr& x) {
        const T* p = get_pointer(x);
        return p ? Orv::Scripting::MostDerivedClass(p) : nullptr;
    }

    static const PyTypeObject* get_pytype() { return converter::registered<T>::converters.get_class_object(); }
};
} // namespace objects
} // namespace python
} // namespace boost
