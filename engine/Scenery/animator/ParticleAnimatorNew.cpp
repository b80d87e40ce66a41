/*
 * Plays a named particle group at a point of a widget. SetWidget builds the system, gives the
 * emitters their tanks and fixes the end time. Update then recentres the effect on the widget's
 * point, prewarms it once, advances it by the elapsed scene time and renders it. A null m_system
 * marks an animator that was not prepared; Update, MoveTo, Prewarm and GetCenter test for it.
 */
#include "Scenery/animator/ParticleAnimatorNew.h"

#include <cmath>
#include <cstdint>

#include "Scenery/particles/QuadRenderer.h"
#include "Scenery/particles/SparkLoader.h"
#include "Scenery/core/IScene.h"
#include "Scenery/core/IWidget.h"
#include "platform/IApplication.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "resources/Sprite.h"
#include "sound/SoundEngine.h"

namespace Orv {

namespace {
// Called between slow pieces of work, such as prewarm steps, so that sound is still updated while
// they hold up the frame.
void UpdateSound() {
    if (CSoundEngine* sound = GetSoundEngine())
        sound->Update();
}

// The particles an emitter of this flow (per second) gives in duration ms:
// floor(duration × 0.001 × flow + 0.5), held to the tank's 32 bits. The
// product of a script's duration and a file's flow can lie far beyond
// them (or be no number at all), and a negative count is no finite tank
// (the emitter would never run dry).
int32_t TankFor(uint64_t duration, float flow) {
    // 2500 ms at a flow of 10 gives floor(25 + 0.5) = 25.
    const double count = std::floor(double(duration) * 0.001 * double(flow) + 0.5);
    // The negated test also catches NaN, which count <= 0.0 would let through to the cast.
    if (!(count > 0.0))
        return 0;
    // Must come before the cast: converting a double outside the range of int32_t is undefined.
    if (count >= double(INT32_MAX))
        return INT32_MAX;
    return int32_t(count);
}
} // namespace

CParticleAnimatorNew::CParticleAnimatorNew() { throw XAbstractMethodCall(); }

CParticleAnimatorNew::CParticleAnimatorNew(IScene* scene, const std::string& systemName, float x, float y,
                                           uint64_t start, uint64_t duration, bool renderBefore, uint64_t prewarm)
    : m_offset(x, y), m_scene(scene), m_prewarm(prewarm), m_systemName(systemName) {
    starttime = start;
    // The parameter hides the inherited member, so a bare assignment would not reach it.
    this->duration = duration;
    r_before = renderBefore;
    // At 4 units a step the limit allows 2500 system updates, which run inside a single call of
    // Update.
    if (m_prewarm > kMaxPrewarm) {
        GetAppLog().BeginError() << "Particle system '" << systemName << "': prewarm " << m_prewarm
                                 << " held to " << kMaxPrewarm;
        m_prewarm = kMaxPrewarm;
    }
}

CParticleAnimatorNew::~CParticleAnimatorNew() = default;

TVec2f CParticleAnimatorNew::OffsetOnScreen() {
    return m_widget ? m_widget->PointLocalToScreen(m_offset.X, m_offset.Y) : m_offset;
}

void CParticleAnimatorNew::SetWidget(IWidget* widget) {
    // An animator without a system name stays unprepared and ends at its
    // first update.
    if (m_systemName.empty())
        return;
    // Comes before m_endTime is computed below, which needs the absolute starttime.
    CAnimatorBase::SetWidget(widget);
    m_system.reset(new Particles::CSystem());
    GetAppLog() << "New particle system created";
    UpdateSound();

    // A missing scene, loader or group name leaves the system without groups, not null.
    Pfx::CSparkLoader* loader = m_scene ? m_scene->GetParticleLoader() : nullptr;
    if (loader) {
        auto found = loader->GetGroups().find(m_systemName);
        if (found != loader->GetGroups().end()) {
            irr::IrrlichtDevice* device = g_Application ? g_Application->GetDevice() : nullptr;
            Particles::TGroupPtr group = loader->BuildGroup(m_systemName, "", "", "*", "*", "*", device);
            if (group) {
                m_groups.push_back(group);
                AddGroup(group, *found->second);
                // With a duration of 3000 ms, an emitter of flow 20 gets 60 particles. With a
                // duration of 0 the tank stays as the group was built.
                if (duration != 0)
                    for (const Particles::TEmitterPtr& e : group->GetEmitters())
                        e->SetTank(TankFor(duration, e->GetFlow()));
            }
            GetAppLog() << "New group added into the particle system";
        }
    }
    // Has to follow AddGroup, since the centre is taken from the emitters of the added groups.
    MoveTo(OffsetOnScreen());
    m_lastUpdate = m_scene ? m_scene->GetTime() : 0;
    m_endTime = starttime + duration;
}

// Needs m_system, which SetWidget creates first. The group is added even when no texture could be
// set.
void CParticleAnimatorNew::AddGroup(const Particles::TGroupPtr& group, const Pfx::CGroupData& record) {
    auto quads = std::dynamic_pointer_cast<Particles::CQuadRenderer>(group->GetRenderer());
    if (quads && !quads->GetTexture()) {
        const Pfx::CRendererData* renderer = record.FindRenderer("");
        if (!renderer) {
            GetAppLog() << "CParticleAnimatorNew - can't find any renderer";
        } else if (m_scene) {
            const TPathTemplate path = m_scene->GetPath() / "particles" / AsciiLower(renderer->texture);
            TSpritePtr sprite(new CSpriteStandalone("ParticleAnim_Tex", path));
            // Held by the animator so that the sprite outlives this call while the renderer uses
            // its texture.
            m_sprites.push_back(sprite);
            quads->SetTexture(sprite->GetTexture());
        }
    }
    m_system->AddGroup(group);
}

// Emitters without a zone count neither in the sum nor in the divisor; with no zones the result is
// (0, 0). Zones at (0, 0) and (10, 20) give (5, 10).
TVec2f CParticleAnimatorNew::GetCenter() {
    TVec2f sum(0.f, 0.f);
    int count = 0;
    if (m_system)
        for (const Particles::TGroupPtr& g : m_system->GetGroups())
            for (const Particles::TEmitterPtr& e : g->GetEmitters())
                if (e->GetZone()) {
                    const Particles::TVec3 p = e->GetZone()->GetPosition();
                    sum += TVec2f(p.X, p.Y);
                    ++count;
                }
    return count ? sum / float(count) : sum;
}

// Puts the zone at depth 500, whatever Z it had before.
void CParticleAnimatorNew::SetZonePosition(Particles::CZone& zone, const TVec2f& point) {
    zone.SetPosition(Particles::TVec3(point.X, point.Y, 500.f));
}

void CParticleAnimatorNew::MoveTo(const TVec2f& point) {
    if (!m_system)
        return;
    // Taken once, before a zone moves, because GetCenter reads the same zones. From centre (5, 10)
    // to point (105, 60) the shift is (100, 50), and applying it to the zones keeps their layout.
    const TVec2f shift = point - GetCenter();
    for (const Particles::TGroupPtr& g : m_system->GetGroups()) {
        for (const Particles::TModifierPtr& m : g->GetModifiers()) {
            if (m->GetZone()) {
                const Particles::TVec3 p = m->GetZone()->GetPosition();
                SetZonePosition(*m->GetZone(), TVec2f(p.X, p.Y) + shift);
            }
            // A vortex is set on the point itself rather than shifted, and keeps its own Z.
            if (auto* vortex = dynamic_cast<Particles::CVortex*>(m.get()))
                vortex->SetPosition(Particles::TVec3(point.X, point.Y, vortex->GetPosition().Z));
        }
        for (const Particles::TEmitterPtr& e : g->GetEmitters())
            if (e->GetZone()) {
                const Particles::TVec3 p = e->GetZone()->GetPosition();
                SetZonePosition(*e->GetZone(), TVec2f(p.X, p.Y) + shift);
            }
    }
}

void CParticleAnimatorNew::Prewarm(uint64_t prewarm) {
    if (m_prewarmed || !m_system)
        return;
    // A prewarm of 10 runs at 0, 4 and 8, so it takes three steps.
    for (uint64_t done = 0; done < prewarm; done += 4) {
        m_system->Update(4.0f);
        UpdateSound();
    }
    m_prewarmed = true;
}

bool CParticleAnimatorNew::Update(uint64_t now) {
    if (!m_system)
        return false;
    if (now < starttime)
        return true;
    // Done before the prewarm, so that particles born in it start from the widget's present place.
    MoveTo(OffsetOnScreen());
    Prewarm(m_prewarm);
    // Unsigned times: if the clock stepped back, the plain difference would wrap to a huge step.
    const uint64_t dt = now > m_lastUpdate ? now - m_lastUpdate : 0;
    m_lastUpdate = now;
    m_system->Update(float(double(dt) * 0.001));
    // A hidden widget's effect still advances, and reappears at its current state.
    if (WidgetShown())
        m_system->Render();
    // A single empty group is enough to end the animator; a duration of 0 rules this ending out.
    if (now >= m_endTime && duration != 0) {
        for (const Particles::TGroupPtr& g : m_system->GetGroups())
            if (g->GetNbParticles() == 0)
                return false;
    }
    return true;
}

void AddParticles(IScene* scene, IWidget* widget, const std::string& systemName, float x, float y, uint64_t start,
                  uint64_t duration, bool renderBefore, uint64_t prewarm) {
    if (!scene || !widget)
        return;
    widget->AddRenderAnimator(IWidget::TAnimatorPtr(
        new CParticleAnimatorNew(scene, systemName, x, y, start, duration, renderBefore, prewarm)));
}

} // namespace Orv
