#pragma once
// The registration steps of the module "scenery" that live in files of their
// own; the module body calls them in the order of the module's tables.
#include <boost/python/object.hpp>

namespace Orv {
namespace Scripting {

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
