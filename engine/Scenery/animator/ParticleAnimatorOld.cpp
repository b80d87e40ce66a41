/*
 * Builds one of two hard-coded effects around a widget and plays it. SetWidget calls BuildEffect,
 * which picks a TEffectShape by the path, scales it to the widget and joins renderer, model, zone
 * and emitter into one group. Update advances that group by the scene clock and draws it. Without
 * the texture no group is built, and Update ends the animator.
 */
#include "Scenery/animator/ParticleAnimatorOld.h"

#include <cmath>
#include <iostream>

#include "Scenery/particles/QuadRenderer.h"
#include "Scenery/core/IScene.h"
#include "Scenery/core/IWidget.h"
#include "platform/IApplication.h"
#include "platform/Text.h"
#include "resources/Sprite.h"

namespace Orv {

using namespace Particles;

namespace {

const float kPi = 3.14159265f;

// The numbers in which the two effects differ. Lives are in seconds; the alpha and size pairs are
// an interpolator position from 0 to 1 and the value there; radiusShare is a share of the widget's
// diagonal.
struct TEffectShape {
    float quadSize;
    bool hasAlphaParam;
    float lifeMin, lifeMax;
    std::vector<std::pair<float, float>> alpha;
    std::vector<std::pair<float, float>> size;
    float radiusShare;
    float forceMin, forceMax;
    float gravity;
};

// Alpha peaks at 0.3 and 0.7 with a 0 between, so a particle flashes twice in its life.
const TEffectShape kArea = {25.f, true, 4.f, 5.f,
                            {{0.f, 0.2f}, {0.3f, 1.f}, {0.5f, 0.f}, {0.7f, 1.f}, {1.f, 0.f}},
                            {{0.f, 0.5f}, {0.3f, 1.f}, {1.f, 0.05f}},
                            0.35f, 3.f, 5.f, -5.f};
// Alpha is 0 from 0.2 of the life on. As the group holds one particle, that dark rest is the pause
// between sparks: a life of 10 s shows for 2 s and blocks the next spark for 8 s.
const TEffectShape kSpark = {60.f, false, 3.f, 10.f,
                             {{0.f, 0.2f}, {0.07f, 1.f}, {0.2f, 0.f}, {1.f, 0.f}},
                             {{0.f, 0.5f}, {0.07f, 1.f}, {0.2f, 0.05f}, {1.f, 0.05f}},
                             0.15f, 2.f, 3.f, -1.f};

} // namespace

CParticleAnimator_Old::CParticleAnimator_Old(const std::string& effectPath, const std::string& emitterName, bool loop)
    : m_effectPath(AsciiLower(effectPath)), m_emitterName(emitterName), m_loop(loop) {}

// The constructor lowered the path, so the lower-case literal matches in whatever case the path
// was given.
bool CParticleAnimator_Old::IsAreaEffect() const { return m_effectPath.find("area_ho_particle") != std::string::npos; }

IWidgetAnimator* CParticleAnimator_Old::Clone() {
    CParticleAnimator_Old* copy = new CParticleAnimator_Old(m_effectPath, m_emitterName, m_loop);
    // Assigning through the base reference copies just the record's fields; the texture, model and
    // group of the copy stay empty.
    static_cast<Generated::MEffectBase&>(*copy) = static_cast<const Generated::MEffectBase&>(*this);
    return copy;
}

void CParticleAnimator_Old::BuildEffect(IWidget& widget) {
    m_texture.reset(new CSpriteStandalone("ParticleAnim_Tex", TPathTemplate("data/locations/UI/INV/particles/test-texture")));
    if (!m_texture->GetTexture()) {
        // Static, so the message is printed once per run of the program, not once per animator.
        static bool told = false;
        if (!told)
            std::cout << "CParticleAnimator_Old: no particle texture" << std::endl;
        told = true;
        return;
    }
    const bool area = IsAreaEffect();
    const TEffectShape& shape = area ? kArea : kSpark;
    const float width = widget.GetWidth();
    const float height = widget.GetHeight();
    // Widget area in units of 100 × 100. A 200 × 100 widget gives k = 2, hence an area flow of 20
    // and a capacity of 200; with lives up to 5 s about 100 particles are alive at once.
    const float k = width * height / 10000.f;
    const float r1 = RandomFraction();
    const float r2 = RandomFraction();

    irr::video::IVideoDriver* driver = g_Application ? g_Application->GetVideoDriver() : nullptr;
    m_renderer = std::make_shared<CQuadRenderer>(driver, shape.quadSize, shape.quadSize);
    m_renderer->SetBlending(BLENDING_ADD);
    m_renderer->EnableAlphaTest(false);
    m_renderer->EnableDepthTest(false);
    m_renderer->SetTexturingMode(TEXTURE_2D);
    m_renderer->SetTexture(m_texture->GetTexture());

    // These bits match the three interpolators filled below; a further interpolated parameter
    // needs its bit here.
    const uint32_t flags = ParamBit(PARAM_ALPHA) | ParamBit(PARAM_SIZE) | ParamBit(PARAM_ANGLE);
    m_model = std::make_shared<CModel>(flags, 0, 0, flags);
    if (shape.hasAlphaParam)
        m_model->SetParam(PARAM_ALPHA, 0.8f);
    m_model->SetLifeTime(shape.lifeMin, shape.lifeMax);
    for (const auto& p : shape.alpha)
        m_model->GetInterpolator(PARAM_ALPHA)->AddEntry(p.first, p.second);
    for (const auto& p : shape.size)
        m_model->GetInterpolator(PARAM_SIZE)->AddEntry(p.first, p.second);
    // r1 sets the starting angle and r2 the turn over a life: r1 = 0.25 starts at π/2, r2 = 0.75
    // turns by 2π and r2 = 0.5 not at all. Both are drawn once per build, so the particles of one
    // effect share them.
    const float a = 2.f * kPi * r1;
    const float b = (8.f * r2 - 4.f) * kPi;
    m_model->GetInterpolator(PARAM_ANGLE)->AddEntry(0.f, a);
    m_model->GetInterpolator(PARAM_ANGLE)->AddEntry(1.f, a + b);

    TVec2f centre = widget.GetCenter();
    // A pivot closer than 0.01 to (0, 0) counts as unset, and the spark stays at the widget's
    // centre.
    if (!area) {
        const TVec2f pivot = widget.GetPivot();
        if (pivot.getLengthSQ() >= 0.0001f)
            centre = widget.PointLocalToScreenV(pivot);
    }
    // A 300 × 400 widget has a diagonal of 500, so the radius is 175 for the area effect and 75
    // for the spark.
    const float radius = shape.radiusShare * std::sqrt(width * width + height * height);
    auto zone = std::make_shared<CSphereZone>(TVec3(centre.X, centre.Y, 15.f), radius);

    m_emitter = std::make_shared<CStraightEmitter>(TVec3(0.f, -1.f, 0.f));
    m_emitter->SetZone(zone, true);
    m_emitter->SetForce(shape.forceMin, shape.forceMax);
    m_emitter->SetFlow(area ? 10.f * k : 5.f);

    const float capacity = area ? k * 100.f : 1.f;
    // Bounded before the cast to uint32_t; a widget of zero size gets a capacity of 0.
    m_group = std::make_shared<CGroup>(m_model, capacity > 0.f ? uint32_t(std::min(capacity, 100000.f)) : 0u);
    m_group->SetGravity(TVec3(0.f, shape.gravity, 0.f));
    m_group->AddEmitter(m_emitter);
    m_group->SetRenderer(m_renderer);
}

void CParticleAnimator_Old::SetWidget(IWidget* widget) {
    if (widget)
        BuildEffect(*widget);
    CAnimatorBase::SetWidget(widget);
    IScene* scene = widget ? widget->GetScene() : nullptr;
    m_lastUpdate = scene ? scene->GetTime() : 0;
    if (m_model && m_texture && m_texture->GetTexture()) {
        // The shortest life in milliseconds, 4000 for the area effect and 3000 for the spark,
        // replaces a duration set earlier.
        duration = uint64_t(m_model->GetLifeTimeMin() * 1000.f);
        // starttime is absolute by now.
    }
}

bool CParticleAnimator_Old::Update(uint64_t now) {
    if (!m_texture || !m_texture->GetTexture() || !m_model || !m_group)
        return false;
    const uint64_t dt = now > m_lastUpdate ? now - m_lastUpdate : 0;
    m_lastUpdate = now;
    if (dt != 0)
        m_group->Update(float(double(dt) * 0.001));
    if (WidgetShown())
        m_group->Render();
    const uint64_t end = starttime + duration;
    // The time alone does not end the effect: the flow must also be about 0 and the group empty.
    // The spark's flow of 5 keeps it running, while an area effect on a widget of zero size has
    // flow 0 and ends here.
    return !(now >= end && std::fabs(m_emitter->GetFlow()) < 0.0001f && m_group->GetNbParticles() == 0);
}

} // namespace Orv
