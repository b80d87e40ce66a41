#pragma once
// The particle animator of the effect files: one particle system built from
// the group of the scene's particles/particles.xml named like the system,
// kept centred on a point of its widget. A render animator: the widget's
// draw pass calls Update, which advances the effect and draws it.
//
//   widget->AddRenderAnimator(TAnimatorPtr(new CParticleAnimatorNew(
//       scene, "LampGlow", 40.f, 10.f, 0, 0, false, 10)));
//
// Lifecycle: attached (SetWidget builds the system) -> waiting (before the
// start nothing is drawn) -> running (moved onto the point, prewarmed once,
// advanced by the scene clock and drawn) -> with a duration, the emitters
// get a tank of duration × flow particles, and the animator ends once the
// effect is over and a group has emptied.
//
// Prewarm counts 4 units a step, each step handing the system 4 s (which the
// step settings cut to one clamped advance); it is held to 10000 units.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Scenery/animator/AnimatorBase.h"
#include "Scenery/particles/Group.h"
#include "Scenery/core/Geometry.h"

namespace Pfx {
class CGroupData;
}

namespace Orv {

class IScene;
class ISprite;

class CParticleAnimatorNew : public CAnimatorBase {
public:
    // Only the full constructor makes a working animator.
    CParticleAnimatorNew();
    CParticleAnimatorNew(IScene* scene, const std::string& systemName, float x, float y, uint64_t start,
                         uint64_t duration, bool renderBefore, uint64_t prewarm);
    ~CParticleAnimatorNew() override;

    void SetWidget(IWidget* widget) override;
    bool Update(uint64_t now) override;
    IWidgetAnimator* Clone() override { throw XAbstractMethodCall(); }

    // Adds a built group, giving a textureless quad renderer the texture
    // named by the group's first renderer record (from the scene's
    // "particles" folder).
    virtual void AddGroup(const Particles::TGroupPtr& group, const Pfx::CGroupData& record);
    // The mean position of the zones of every emitter.
    virtual TVec2f GetCenter();
    virtual void SetZonePosition(Particles::CZone& zone, const TVec2f& point);
    // Moves the effect so its emitter centre lands on the point (modifier
    // zones and vortices move with it).
    virtual void MoveTo(const TVec2f& point);

    void Prewarm(uint64_t prewarm);
    // Null until the widget is set.
    Particles::CSystem* GetSystem() const { return m_system.get(); }
    uint64_t GetEndTime() const { return m_endTime; }
    bool IsPrewarmed() const { return m_prewarmed; }

    static constexpr uint64_t kMaxPrewarm = 10000;

private:
    TVec2f OffsetOnScreen();

    std::unique_ptr<Particles::CSystem> m_system;
    uint64_t m_lastUpdate = 0;
    uint64_t m_endTime = 0;
    TVec2f m_offset;
    IScene* m_scene = nullptr;
    uint64_t m_prewarm = 0;
    std::vector<boost::shared_ptr<ISprite>> m_sprites;
    std::vector<Particles::TGroupPtr> m_groups;
    bool m_prewarmed = false;
    std::string m_systemName;
};

// Attaches the scene's effect named systemName to the widget as a render
// animator, at (x, y) in the widget's coordinates; nothing without a scene
// or a widget.
void AddParticles(IScene* scene, IWidget* widget, const std::string& systemName, float x, float y, uint64_t start,
                  uint64_t duration, bool renderBefore, uint64_t prewarm);

} // namespace Orv
