// Screen geometry: logical, device and back-buffer sizes, the widescreen
// margins, the viewport and the projection.
#include "app/Application.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/OS.h"

namespace Orv {

irr::core::dimension2d<int> CApplication::GetScreenSize() {
    return {m_geometry.logicalWidth, m_geometry.logicalHeight};
}
irr::core::dimension2d<float> CApplication::GetScreenSizeF() {
    return {static_cast<float>(m_geometry.logicalWidth), static_cast<float>(m_geometry.logicalHeight)};
}
irr::core::dimension2d<int> CApplication::GetBackBufferSize() {
    return {m_geometry.backBufferWidth, m_geometry.backBufferHeight};
}

// ---------------------------------------------------------------------------
// Screen geometry

void CApplication::SetScreenSize(int32_t width, int32_t height) {
    // The logical size goes in first because UpdateBackBufferSize, called below, falls back to it
    // when neither the display mode nor the desktop size is known.
    m_geometry.logicalWidth = width;
    m_geometry.logicalHeight = height;
    CanUseFullScreen();
    UpdateBackBufferSize();
    int w = width, h = height;
    OS::FindBestResolution(width, height, w, h);
    // In a window the device takes the logical size as it stands; what the mode search put in w
    // and h counts only in full screen.
    if (!m_config.fullscreen) {
        w = width;
        h = height;
    } else {
        if (w <= 0 || h <= 0) {
            // No display mode to choose from: the back buffer's size (the
            // current mode or the desktop), else the logical size.
            w = m_geometry.backBufferWidth;
            h = m_geometry.backBufferHeight;
            if (w <= 0 || h <= 0) {
                w = width;
                h = height;
            }
            GetAppLog() << "No display mode found, using " << w << "x" << h;
        }
    }
    m_geometry.deviceWidth = w;
    m_geometry.deviceHeight = h;
    // A portrait display turns the widescreen option on. Nothing here turns it off again, so a
    // later call on a landscape display leaves the option as it finds it.
    m_geometry.portrait = OS::IsPortraitDisplay();
    if (m_geometry.portrait)
        m_config.widescreen = true;
    // A size of 1024x768 gives an aspect of about 1.333 and an inverse of 0.75. A zero height
    // gives 0 for both instead of a division by zero, and a zero width leaves the inverse at 0
    // too.
    m_aspect = height ? static_cast<float>(width) / height : 0.f;
    m_invAspect = m_aspect != 0.f ? 1.f / m_aspect : 0.f;
    m_normalAspect = m_geometry.normalHeight
                         ? static_cast<float>(m_geometry.normalWidth) / m_geometry.normalHeight
                         : 0.f;
    // The margins come last, once the logical, back-buffer and device sizes and the portrait flag
    // have their new values.
    GetWideScreenMargin();
}

bool CApplication::CanUseFullScreen() {
    return m_geometry.CanUseFullScreen(m_config.fullscreen, m_windowImpossible);
}

void CApplication::UpdateBackBufferSize() {
    std::pair<unsigned, unsigned> mode(0, 0);
    if (m_config.fullscreen) {
        mode = OS::GetCurrentDisplayMode();
        // One missing dimension is enough to reject the mode. The last fallback raises each
        // logical dimension to at least 1 before the cast, so a negative size cannot turn into a
        // huge unsigned one: 0x-5 becomes 1x1.
        if (mode.first == 0 || mode.second == 0) {
            // The current mode is unknown: the desktop's size, else the
            // logical size.
            if (m_geometry.desktopWidth > 0 && m_geometry.desktopHeight > 0)
                mode = {static_cast<unsigned>(m_geometry.desktopWidth),
                        static_cast<unsigned>(m_geometry.desktopHeight)};
            else
                mode = {static_cast<unsigned>(std::max(m_geometry.logicalWidth, 1)),
                        static_cast<unsigned>(std::max(m_geometry.logicalHeight, 1))};
            GetAppLog() << "Current display mode unknown, using " << mode.first << "x" << mode.second;
        }
    }
    // In a window the mode is still 0x0 here, since only full screen asks for it.
    m_geometry.UpdateBackBufferSize(m_config.fullscreen, mode);
}

void CApplication::GetWideScreenMargin() {
    if (m_geometry.ComputeMargins(m_config.fullscreen))
        GetAppLog() << "WidescreenMargin = " << m_geometry.marginH << ";" << m_geometry.marginV;
}

irr::core::vector2df CApplication::ScreenToLogical(float x, float y) const {
    std::pair<float, float> p = m_geometry.ScreenToLogical(m_config.fullscreen, x, y);
    return {p.first, p.second};
}

void CApplication::SetupViewport() {
    // DrawFrame calls this after beginScene on each drawn frame, so the device-size viewport
    // replaces the back-buffer one it sets beside the projection.
    if (m_driver)
        m_driver->setViewPort(
            irr::core::rect<irr::s32>(0, 0, m_geometry.deviceWidth, m_geometry.deviceHeight));
    // Run raises the counter before each frame, so the limit keeps these lines to the first frames
    // instead of filling the log.
    if (m_frameCounter < 10)
        GetAppLog() << "viewport size: " << m_geometry.deviceWidth << "; " << m_geometry.deviceHeight;
}

void CApplication::SetupProjection() {
    if (!m_driver)
        return;
    m_driver->setTransform(irr::video::ETS_WORLD, irr::core::IdentityMatrix);
    std::pair<float, float> t = m_geometry.ViewTranslation(m_config.fullscreen);
    // A new matrix4 is the identity, so setting the translation alone yields a pure shift with no
    // scale or rotation.
    irr::core::matrix4 view;
    view.setTranslation(irr::core::vector3df(t.first, t.second, 0.f));
    m_driver->setTransform(irr::video::ETS_VIEW, view);
    if (m_frameCounter < 10)
        GetAppLog() << "translate view by: " << t.first << "; " << t.second;
    std::pair<float, float> wh = m_geometry.ProjectionSize(m_config.fullscreen);
    irr::core::matrix4 proj;
    // The projection is orthographic: depth does not change a picture's size, but what lies nearer
    // than 0.1 or farther than 1000 in view space is clipped.
    proj.buildProjectionMatrixOrthoLH(wh.first, wh.second, 0.1f, 1000.f);
    m_driver->setTransform(irr::video::ETS_PROJECTION, proj);
    if (m_frameCounter < 10)
        GetAppLog() << "set ortho projection: " << wh.first << "; " << wh.second;
}

} // namespace Orv
