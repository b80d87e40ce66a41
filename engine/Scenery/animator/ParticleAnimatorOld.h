#pragma once
// The particle animator of the two built-in effects: an area glitter over the
// whole widget (effect paths containing "area_ho_particle") or a rare spark
// at its pivot (any other path). The path only selects the effect; no file is
// read. Both draw the picture data/locations/UI/INV/particles/test-texture
// additively and run until the widget drops them.
//
//   auto* a = new CParticleAnimator_Old("UI/GRAPHICS/particles/area_ho_particle.ptc", "area_ho_particle", true);
//   widget->AddRenderAnimator(TAnimatorPtr(a));
#include <cstdint>
#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "Scenery/animator/AnimatorBase.h"
#include "Scenery/particles/Group.h"

namespace Orv {

class ISprite;

namespace Particles {
class CQuadRenderer;
}

class CParticleAnimator_Old : public CAnimatorBase {
public:
    // The path is kept in lower case; emitter name and loop are kept only.
    CParticleAnimator_Old(const std::string& effectPath, const std::string& emitterName, bool loop);

    // Builds the effect around the widget.
    void SetWidget(IWidget* widget) override;
    bool Update(uint64_t now) override;
    // A copy of the settings: the copy builds its own effect when attached.
    IWidgetAnimator* Clone() override;

    const std::string& GetEffectPath() const { return m_effectPath; }
    const std::string& GetEmitterName() const { return m_emitterName; }
    bool GetLoop() const { return m_loop; }
    bool IsAreaEffect() const;
    const Particles::TGroupPtr& GetGroup() const { return m_group; }
    const Particles::TEmitterPtr& GetEmitter() const { return m_emitter; }

private:
    void BuildEffect(IWidget& widget);

    std::string m_effectPath;
    std::string m_emitterName;
    bool m_loop;
    boost::shared_ptr<ISprite> m_texture;
    Particles::TModelPtr m_model;
    Particles::TEmitterPtr m_emitter;
    Particles::TGroupPtr m_group;
    std::shared_ptr<Particles::CQuadRenderer> m_renderer;
    uint64_t m_lastUpdate = 0;
};

} // namespace Orv
