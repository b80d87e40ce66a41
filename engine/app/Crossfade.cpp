#include "app/Crossfade.h"

#include "app/Application.h"
#include "resources/Sprite.h"

namespace Orv {
namespace Internal {

void CCrossfadeStateBase::StartOnce(CApplication& app, bool clearing) {
    if (m_started)
        return;
    m_started = true;
    const double covered = clearing ? 1.0 - app.GetFadeValue() : app.GetFadeValue();
    m_start = app.GetTime() - static_cast<uint64_t>(covered * static_cast<double>(kCrossfadeTime));
    m_end = m_start + kCrossfadeTime;
}

float CCrossfadeStateBase::Progress(uint64_t now) const {
    return static_cast<float>(static_cast<double>(now - m_start) / static_cast<double>(m_end - m_start));
}

void CCrossfadeState_FADEIN::Exit(CApplication& app) { app.SetFadeValue(0.f); }

bool CCrossfadeState_FADEIN::Execute(CApplication& app) {
    StartOnce(app, true);
    const float v = 1.f - Progress(app.GetTime());
    app.SetFadeValue(v > 0.f ? v : 0.f);
    return v > 0.01f;
}

void CCrossfadeState_FADEOUT::Exit(CApplication& app) { app.SetFadeValue(1.f); }

bool CCrossfadeState_FADEOUT::Execute(CApplication& app) {
    StartOnce(app, false);
    const uint64_t now = app.GetTime();
    if (now >= GetEnd()) {
        // This state may be replaced (and retired) inside the change; no
        // member is touched after it.
        app.FinishMainSceneChange();
        return false;
    }
    const float v = Progress(now);
    app.SetFadeValue(v < 1.f ? v : 1.f);
    return true;
}

CStateHolder::~CStateHolder() {
    m_state.reset();
    m_retired.clear();
}

void CStateHolder::ChangeState(IState<CApplication>* state) {
    std::unique_ptr<IState<CApplication>> incoming(state);
    if (m_state) {
        std::unique_ptr<IState<CApplication>> old = std::move(m_state);
        old->Exit(*m_owner);
        if (m_executing > 0)
            m_retired.push_back(std::move(old));
        // otherwise freed here
    }
    m_state = std::move(incoming);
    if (m_state)
        m_state->Enter(*m_owner);
}

bool CStateHolder::Execute(IState<CApplication>* state) {
    ++m_executing;
    bool goOn = false;
    try {
        goOn = state->Execute(*m_owner);
    } catch (...) {
        --m_executing;
        if (m_executing == 0)
            m_retired.clear();
        throw;
    }
    --m_executing;
    if (m_executing == 0)
        m_retired.clear();
    return goOn;
}

void CStateHolder::RunFrame() {
    if (!m_state)
        return;
    if (Execute(m_state.get()))
        return;
    if (!m_state)
        return;
    if (Execute(m_state.get()))
        return;
    ChangeState(nullptr);
}

} // namespace Internal

namespace {

// The fade's texture: one row of white texels whose alpha runs from 0 to
// 255, so that texel i holds alpha i. No resource path looks like its name.
const char kAlphaRamp[] = "<fade: white, alpha 0 to 255>";
constexpr uint32_t kRampTexels = 256;

// Made the first time it is asked for (and again should the driver have let
// its textures go).
irr::video::ITexture* AlphaRamp(irr::video::IVideoDriver* driver) {
    if (irr::video::ITexture* t = driver->findTexture(kAlphaRamp))
        return t;
    irr::video::IImage* image =
        driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(kRampTexels, 1));
    if (!image)
        return nullptr;
    for (uint32_t i = 0; i < kRampTexels; ++i)
        image->setPixel(i, 0, irr::video::SColor(i, 255, 255, 255));
    irr::video::ITexture* t = driver->addTexture(kAlphaRamp, image);
    image->drop();
    return t;
}

} // namespace

CCrossfadeQuad::CCrossfadeQuad() {
    // Normal and second texture coordinates as a sprite's quad has them.
    for (auto& v : m_vertices)
        v = irr::video::S3DVertex2TCoords(0.f, 0.f, 0.f, 0.f, 0.f, -1.f, irr::video::SColor(0), 0.f, 0.5f, 0.f, 0.f);
    CSpriteBase::InitMaterial2D(m_material);
    for (irr::u32 i = 0; i < irr::video::MATERIAL_MAX_TEXTURES; ++i)
        m_material.setTexture(i, nullptr);
}

void CCrossfadeQuad::SetSize(int32_t width, int32_t height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    m_vertices[0].Pos.set(0.f, 0.f, 500.f);
    m_vertices[1].Pos.set(w, 0.f, 500.f);
    m_vertices[2].Pos.set(w, h, 500.f);
    m_vertices[3].Pos.set(0.f, h, 500.f);
}

void CCrossfadeQuad::SetColor(uint32_t argb) { m_color = argb; }

void CCrossfadeQuad::SetBilinearFilter(bool on) { m_material.TextureLayer[0].BilinearFilter = on; }

void CCrossfadeQuad::Draw(irr::video::IVideoDriver* driver) {
    if (!driver)
        return;
    // The fade is drawn in the material of the widgets' pictures, so that the
    // software rasteriser draws it with the shaders it built for them
    // instead of compiling a set of its own for this one quad. Every corner
    // samples the middle of one texel of the ramp (filtered or not, that
    // texel's value exactly), and the colour comes from the vertices: the
    // same pixels as an untextured quad of the fade's colour.
    //  - An opaque widget's material takes its alpha from the texture and
    //    leaves out what is not above 2/255: the fade's alpha is the ramp
    //    texel of that alpha.
    //  - Below that (the very ends of a fade) the translucent widgets'
    //    material multiplies the vertices' alpha by the opaque end of the
    //    ramp.
    const uint32_t alpha = m_color >> 24;
    const bool tested = alpha > 2;
    ApplyBlending(m_material, tested ? BLEND_ALPHA_TEST : NORMAL);
    m_material.setTexture(0, AlphaRamp(driver));
    const float u = (float(tested ? alpha : kRampTexels - 1) + 0.5f) / float(kRampTexels);
    const irr::video::SColor colour(tested ? m_color | 0xFF000000u : m_color);
    for (auto& v : m_vertices) {
        v.TCoords.set(u, 0.5f);
        v.Color = colour;
    }
    driver->setMaterial(m_material);
    DrawPictureTriangles(driver, m_vertices, 4, m_indices, 2);
}

} // namespace Orv
