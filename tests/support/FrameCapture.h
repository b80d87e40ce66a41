#pragma once
// Drawing tests: a frame with a top-left 2D projection in pixels, read back
// from the back buffer, and a colour comparison with a tolerance. Link GL.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include <GL/gl.h>
#include <irrlicht.h>

namespace OrvTest {

// Starts a frame cleared to background, with the projection mapping pixels
// (0,0 at the top left) onto the screen.
inline void Begin2DFrame(irr::video::IVideoDriver* d, irr::video::SColor background) {
    d->beginScene(true, true, background);
    const irr::core::dimension2d<irr::u32> s = d->getScreenSize();
    irr::core::matrix4 proj;
    proj.makeIdentity();
    proj[0] = 2.f / float(s.Width);
    proj[5] = -2.f / float(s.Height);
    proj[10] = 1.f / 1000.f;
    proj[12] = -1.f;
    proj[13] = 1.f;
    d->setTransform(irr::video::ETS_PROJECTION, proj);
    d->setTransform(irr::video::ETS_VIEW, irr::core::IdentityMatrix);
    d->setTransform(irr::video::ETS_WORLD, irr::core::IdentityMatrix);
}

// The pixels of one frame, top row first.
struct TFrame {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint8_t> rgba;  // bottom row first, as OpenGL reads it

    // Opaque colour at (x, y) from the top left; 0 outside the frame.
    irr::video::SColor Pixel(int x, int y) const {
        if (x < 0 || y < 0 || unsigned(x) >= width || unsigned(y) >= height)
            return irr::video::SColor(0);
        const uint8_t* p = &rgba[(size_t(height - 1 - unsigned(y)) * width + unsigned(x)) * 4];
        return irr::video::SColor(255, p[0], p[1], p[2]);
    }
};

// Reads the frame being drawn, before the buffers swap: the driver's own
// screenshot reads the front buffer, which Mesa under Xvfb does not keep.
inline TFrame ReadBackBuffer(irr::video::IVideoDriver* d) {
    const irr::core::dimension2d<irr::u32> s = d->getScreenSize();
    TFrame f;
    f.width = s.Width;
    f.height = s.Height;
    f.rgba.assign(size_t(s.Width) * s.Height * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, GLsizei(s.Width), GLsizei(s.Height), GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());
    return f;
}

// Colour channels within tol of each other.
inline ::testing::AssertionResult Near(irr::video::SColor got, irr::video::SColor want, int tol = 3) {
    auto d = [](int a, int b) { return a > b ? a - b : b - a; };
    if (d(got.getRed(), want.getRed()) <= tol && d(got.getGreen(), want.getGreen()) <= tol &&
        d(got.getBlue(), want.getBlue()) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got rgb(" << got.getRed() << "," << got.getGreen() << ","
                                         << got.getBlue() << ") want rgb(" << want.getRed() << ","
                                         << want.getGreen() << "," << want.getBlue() << ")";
}

} // namespace OrvTest
