#pragma once
// Groups and systems. A group holds up to its capacity of particles of one
// model, with its emitters, modifiers and renderer; a system holds groups
// and advances them together.
//
// One step of a group (dt seconds): particles age and those past their life
// die (unless the model is immortal); the others fall under gravity and move
// by their speed; the modifiers act; the parameters follow the particles' age;
// then each emitter gives birth, never beyond the free capacity.
//
// A system's advance is shaped by the process-wide step settings: cut to the
// clamp, run in sub-steps of at most the maximum step with the rest carried
// to the next advance, and carried whole while below the minimum step.
//
//   CSystem system;
//   system.AddGroup(group);
//   each frame: system.Update(seconds); system.Render();
#include <cstdint>
#include <memory>
#include <vector>

#include "Scenery/particles/Emitter.h"
#include "Scenery/particles/Model.h"
#include "Scenery/particles/Modifier.h"

namespace Orv {
namespace Particles {

class CGroup;

class IRenderer {
public:
    virtual ~IRenderer() = default;
    virtual void Render(const CGroup& group) = 0;
};

typedef std::shared_ptr<IRenderer> TRendererPtr;

class CGroup {
public:
    // The capacity is fixed for the group's life.
    CGroup(const TModelPtr& model, uint32_t capacity);

    CModel& GetModel() { return *m_model; }
    const TModelPtr& GetModelPtr() const { return m_model; }
    uint32_t GetCapacity() const { return m_capacity; }
    void SetGravity(const TVec3& g) { m_gravity = g; }
    TVec3 GetGravity() const { return m_gravity; }

    void EnableAABBComputing(bool on) { m_aabb = on; }
    bool IsAABBComputingEnabled() const { return m_aabb; }
    void EnableDistanceComputation(bool on) { m_distance = on; }
    bool IsDistanceComputationEnabled() const { return m_distance; }
    // Sorting needs the distances: it switches their computation on or off too.
    void EnableSorting(bool on) {
        m_sorting = on;
        m_distance = on;
    }
    bool IsSortingEnabled() const { return m_sorting; }
    // The point distances are measured from.
    void SetCameraPosition(const TVec3& p) { m_camera = p; }

    void AddEmitter(const TEmitterPtr& e);
    void AddModifier(const TModifierPtr& m);
    const std::vector<TEmitterPtr>& GetEmitters() const { return m_emitters; }
    const std::vector<TModifierPtr>& GetModifiers() const { return m_modifiers; }
    void SetRenderer(const TRendererPtr& r) { m_renderer = r; }
    const TRendererPtr& GetRenderer() const { return m_renderer; }

    uint32_t GetNbParticles() const { return uint32_t(m_particles.size()); }
    const TParticle& GetParticle(uint32_t i) const { return m_particles[i]; }
    // The box around the particles, when computing it is on and there are any.
    TVec3 GetAABBMin() const { return m_aabbMin; }
    TVec3 GetAABBMax() const { return m_aabbMax; }

    // One step; false once the group has no particle and no emitter that can
    // still emit.
    bool Update(float dt);
    void Render() const;
    // Drops every particle.
    void Empty() { m_particles.clear(); }

private:
    TModelPtr m_model;
    uint32_t m_capacity;
    TVec3 m_gravity;
    TVec3 m_camera;
    TVec3 m_aabbMin;
    TVec3 m_aabbMax;
    bool m_aabb = false;
    bool m_distance = false;
    bool m_sorting = false;
    std::vector<TParticle> m_particles;
    std::vector<TEmitterPtr> m_emitters;
    std::vector<TModifierPtr> m_modifiers;
    TRendererPtr m_renderer;
};

typedef std::shared_ptr<CGroup> TGroupPtr;

// The process-wide step settings: by default every advance runs whole.
struct TStepSettings {
    bool clamp = false;
    float clampStep = 0.f;
    bool adaptive = false;
    float minStep = 0.f;
    float maxStep = 0.f;
};
// Every advance is cut to maxStep.
void SetClampStep(bool on, float maxStep);
// Advances below minimum are carried; above maximum they run in sub-steps of
// maximum, the rest carried.
void SetAdaptiveStep(float minimum, float maximum);
// Back to whole advances.
void ResetStepSettings();
const TStepSettings& GetStepSettings();

class CSystem {
public:
    void AddGroup(const TGroupPtr& group);
    const std::vector<TGroupPtr>& GetGroups() const { return m_groups; }
    // Advances by seconds; false once no group is alive.
    bool Update(float seconds);
    void Render() const;
    uint32_t GetNbParticles() const;
    // Time taken but not yet run (the step settings' carry).
    float GetCarriedTime() const { return m_carried; }

private:
    bool Step(float dt);

    std::vector<TGroupPtr> m_groups;
    float m_carried = 0.f;
    bool m_alive = true;
};

} // namespace Particles
} // namespace Orv
