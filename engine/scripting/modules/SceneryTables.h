#pragma once
// The registration steps of the module "scenery" that live in files of their
// own; the module body calls them in the order of the module's tables.
namespace Orv {
namespace Scripting {

// AddEnvelopeAnimator and the other animator factories (after ANIMATORFIELD).
void RegisterAnimatorFactories();
// AddParticleAnimator (keyword arguments) and AddParticles.
void RegisterAddParticleAnimator();
void RegisterAddParticles();
// CAnimatorBase, CBezierPath, CPathAnimator, CEnvelopeAnimator, CDistortAnimator.
void RegisterAnimatorClasses();

} // namespace Scripting
} // namespace Orv
