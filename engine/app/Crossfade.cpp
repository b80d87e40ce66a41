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

// The texture name of the fade's white texel; no resource path looks like it.
const char kWhiteTexel[] = "<fade: one white texel>";

// One opaque white texel in the driver, made the first time it is asked for
// (and again should the driver have let its textures go).
irr::video::ITexture* WhiteTexel(irr::video::IVideoDriver* driver) {
    if (irr::video::ITexture* t = driver->findTexture(kWhiteTexel))
        return t;
    irr::video::IImage* image =
        driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(1, 1));
    if (!image)
        return nullptr;
    image->setPixel(0, 0, irr::video::SColor(255, 255, 255, 255));
    irr::video::ITexture* t = driver->addTexture(kWhiteTexel, image);
    image->drop();
    return t;
}

} // namespace

CCrossfadeQuad::CCrossfadeQuad() {
    // Normal and texture coordinates as a sprite's quad has them; every
    // corner samples the middle of the white texel.
    for (auto& v : m_vertices)
        v = irr::video::S3DVertex2TCoords(0.f, 0.f, 0.f, 0.f, 0.f, -1.f, irr::video::SColor(0), 0.5f, 0.5f, 0.f, 0.f);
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

void CCrossfadeQuad::SetColor(uint32_t argb) {
    for (auto& v : m_vertices)
        v.Color = irr::video::SColor(argb);
}

void CCrossfadeQuad::Draw(irr::video::IVideoDriver* driver) {
    if (!driver)
        return;
    // The black of the fade modulates a white texel in the sprites' material:
    // the same pixels as an untextured quad, but the software rasteriser
    // draws it with the shaders it built for the sprites instead of
    // compiling a set of its own for this one quad.
    m_material.setTexture(0, WhiteTexel(driver));
    driver->setMaterial(m_material);
    driver->drawVertexPrimitiveList(m_vertices, 4, m_indices, 2, irr::video::EVT_2TCOORDS,
                                    irr::scene::EPT_TRIANGLES, irr::video::EIT_16BIT);
}

} // namespace Orv
