/*
 * Advances particles through time. CSystem::Update shapes a frame's time by the settings that all
 * systems share and passes each resulting step to its groups; a group ages and moves its
 * particles, removes the dead, creates new ones, and only then measures and sorts. The alive
 * result travels back the same way and is kept, so an advance that runs no step can still answer.
 */
#include "Scenery/particles/Group.h"

#include <algorithm>
#include <cmath>

namespace Orv {
namespace Particles {

namespace {
TStepSettings g_steps;
}

CGroup::CGroup(const TModelPtr& model, uint32_t capacity) : m_model(model), m_capacity(capacity) {
    // Reserves at most 4096 places up front, so a huge capacity costs memory only as particles
    // appear.
    m_particles.reserve(std::min<uint32_t>(capacity, 4096));
}

void CGroup::AddEmitter(const TEmitterPtr& e) {
    if (e)
        m_emitters.push_back(e);
}

void CGroup::AddModifier(const TModifierPtr& m) {
    if (m)
        m_modifiers.push_back(m);
}

bool CGroup::Update(float dt) {
    // Written as a negation so that NaN is caught too. A step of 0 adds no age or movement here,
    // but the modifiers and parameter updates still run.
    if (!(dt >= 0.f) || !std::isfinite(dt))
        dt = 0.f;
    const CModel& model = *m_model;
    const bool immortal = model.IsImmortal();
    for (TParticle& p : m_particles) {
        p.age += dt;
        if (!immortal && p.age >= p.life) {
            p.alive = false;
            continue;
        }
        p.oldPosition = p.position;
        p.velocity += m_gravity * dt;
        p.position += p.velocity * dt;
        for (const TModifierPtr& m : m_modifiers) {
            m->Apply(p, dt);
            if (!p.alive)
                break;
        }
        if (p.alive)
            model.UpdateParams(p);
    }
    // The dead go before the births, so their places count as free in this same step.
    m_particles.erase(std::remove_if(m_particles.begin(), m_particles.end(),
                                     [](const TParticle& p) { return !p.alive; }),
                      m_particles.end());

    bool canEmit = false;
    for (const TEmitterPtr& e : m_emitters) {
        const uint32_t births = e->TakeBirths(dt, m_capacity - GetNbParticles());
        for (uint32_t i = 0; i < births; ++i) {
            m_particles.emplace_back();
            TParticle& p = m_particles.back();
            // Birth comes first because Emit divides the speed by the mass parameter. Newborns
            // neither age nor move until the next step.
            model.Birth(p);
            e->Emit(p);
        }
        canEmit = canEmit || e->CanEmit();
    }

    if (m_distance)
        for (TParticle& p : m_particles)
            p.distance = (p.position - m_camera).getLengthSQ();
    // Farthest first. Squared distances sort like true ones, and the stable sort keeps equally
    // distant particles from swapping places between steps.
    if (m_sorting)
        std::stable_sort(m_particles.begin(), m_particles.end(),
                         [](const TParticle& a, const TParticle& b) { return a.distance > b.distance; });
    // With no particles, the last box stays as it was.
    if (m_aabb && !m_particles.empty()) {
        m_aabbMin = m_aabbMax = m_particles.front().position;
        for (const TParticle& p : m_particles) {
            m_aabbMin.X = std::min(m_aabbMin.X, p.position.X);
            m_aabbMin.Y = std::min(m_aabbMin.Y, p.position.Y);
            m_aabbMin.Z = std::min(m_aabbMin.Z, p.position.Z);
            m_aabbMax.X = std::max(m_aabbMax.X, p.position.X);
            m_aabbMax.Y = std::max(m_aabbMax.Y, p.position.Y);
            m_aabbMax.Z = std::max(m_aabbMax.Z, p.position.Z);
        }
    }
    return !m_particles.empty() || canEmit;
}

void CGroup::Render() const {
    if (m_renderer)
        m_renderer->Render(*this);
}

// ---------------------------------------------------------------- step settings

void SetClampStep(bool on, float maxStep) {
    g_steps.clamp = on;
    g_steps.clampStep = maxStep;
}

void SetAdaptiveStep(float minimum, float maximum) {
    g_steps.adaptive = true;
    g_steps.minStep = minimum;
    g_steps.maxStep = maximum;
}

void ResetStepSettings() { g_steps = TStepSettings(); }

const TStepSettings& GetStepSettings() { return g_steps; }

// ---------------------------------------------------------------- system

void CSystem::AddGroup(const TGroupPtr& group) {
    if (group) {
        m_groups.push_back(group);
        m_alive = true;
    }
}

bool CSystem::Step(float dt) {
    bool alive = false;
    // Update stands left of || so that each group runs even when alive is already true; the other
    // way round it would be skipped.
    for (const TGroupPtr& g : m_groups)
        alive = g->Update(dt) || alive;
    return alive;
}

bool CSystem::Update(float seconds) {
    if (!(seconds > 0.f) || !std::isfinite(seconds))
        return m_alive;
    const TStepSettings& s = g_steps;
    if (s.clamp && seconds > s.clampStep)
        seconds = s.clampStep;
    if (!s.adaptive) {
        m_alive = Step(seconds);
        return m_alive;
    }
    float total = m_carried + seconds;
    if (total < s.minStep) {
        m_carried = total;
        return m_alive;
    }
    m_carried = 0.f;
    // A maxStep of 0 sets no upper bound. With 0.25 and a total of 0.6, two steps of 0.25 run and
    // about 0.1 is carried. The strict comparison can leave a whole maxStep over: 0.5 runs one
    // step and carries 0.25.
    if (s.maxStep > 0.f && total > s.maxStep) {
        while (total > s.maxStep) {
            m_alive = Step(s.maxStep);
            total -= s.maxStep;
        }
        m_carried = total;
        return m_alive;
    }
    m_alive = Step(total);
    return m_alive;
}

void CSystem::Render() const {
    for (const TGroupPtr& g : m_groups)
        g->Render();
}

uint32_t CSystem::GetNbParticles() const {
    uint32_t n = 0;
    for (const TGroupPtr& g : m_groups)
        n += g->GetNbParticles();
    return n;
}

} // namespace Particles
} // namespace Orv
