#pragma once
// The registration steps of the module "scenery" that live in files of their
// own; the module body calls them in the order of the module's tables.
#include <string>
#include <type_traits>

#include <boost/python/object.hpp>

#include "scripting/modules/ScriptHandle.h"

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
// AddEnvelopeAnimator and the other animator factories (after ANIMATORFIELD).
void RegisterAnimatorFactories();
// AddParticleAnimator (keyword arguments) and AddParticles.
void RegisterAddParticleAnimator();
void RegisterAddParticles();
// CAnimatorBase, CBezierPath, CPathAnimator, CEnvelopeAnimator, CDistortAnimator.
void RegisterAnimatorClasses();

// CTextWidget (after ALIGN), CTasklistWidget (after CInventoryWidget) and
// CUIScene (after CScene).
void RegisterTextWidget();
void RegisterTasklistWidget();
void RegisterUiScene();
// CInventoryWidget (after CWidget's enumerations and classes).
void RegisterInventoryWidget();
// orv: FinalizeItemUse and DragWStopRender; CInventoryItem, AddItem,
// RemoveItem, SyncItemWidgets, MergeGroupItems; CancelDrag, IsDragDropActive.
void RegisterItemUse();
void RegisterInventory();
void RegisterItemDrag();

// orv: OS_OpenUrlFromFile (after the option rows).
void RegisterDesktopRows();

} // namespace Scripting
} // namespace Orv
