// The fade quad drawn for real (OpenGL under Xvfb): over a picture it gives,
// pixel for pixel, what an untextured black quad of the fade's alpha gives.
#include <gtest/gtest.h>

#include "app/Crossfade.h"
#include "resources/Sprite.h"
#include "support/FrameCapture.h"
#include "support/TestDevice.h"

namespace {

using irr::video::SColor;

// Window, picture and fade quad share this size, so one texel falls on one pixel. At 64 the steps
// x * 4 and y * 4 end at 252, so neither wraps within a channel.
constexpr unsigned kSize = 64;

class CrossfadeDraw : public ::testing::Test {
protected:
    void SetUp() override {
        if (!device.Get())
            GTEST_SKIP() << "no OpenGL device (run under xvfb-run)";
        OrvTest::SetGameTextureFlags(device.Driver());
        // A picture with every level of each channel somewhere, half of it
        // translucent, under the fade.
        irr::video::IImage* image =
            device.Driver()->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(kSize, kSize));
        // Red follows x, green follows y and blue is the low byte of x * y. Texel (20, 40) gets
        // rgb(80, 160, 32), since 800 & 255 is 32, and alpha 128 because its row is in the lower
        // half.
        for (unsigned y = 0; y < kSize; ++y)
            for (unsigned x = 0; x < kSize; ++x)
                image->setPixel(x, y, SColor(y < kSize / 2 ? 255 : 128, (x * 4) & 255, (y * 4) & 255, (x * y) & 255));
        picture = device.Driver()->addTexture("picture under the fade", image);
        image->drop();
        ASSERT_NE(nullptr, picture);
    }

    // The picture texel for pixel, then the fade drawn by draw.
    template <class F> OrvTest::TFrame Frame(F draw) {
        irr::video::IVideoDriver* d = device.Driver();
        OrvTest::Begin2DFrame(d, SColor(255, 30, 60, 90));
        irr::video::SMaterial m;
        Orv::CSpriteBase::InitMaterial2D(m);
        m.TextureLayer[0].BilinearFilter = false;
        m.setTexture(0, picture);
        d->setMaterial(m);
        const float s = float(kSize);
        irr::video::S3DVertex2TCoords v[4] = {
            {0.f, 0.f, 500.f, 0.f, 0.f, -1.f, SColor(255, 255, 255, 255), 0.f, 0.f, 0.f, 0.f},
            {s, 0.f, 500.f, 0.f, 0.f, -1.f, SColor(255, 255, 255, 255), 1.f, 0.f, 0.f, 0.f},
            {s, s, 500.f, 0.f, 0.f, -1.f, SColor(255, 255, 255, 255), 1.f, 1.f, 0.f, 0.f},
            {0.f, s, 500.f, 0.f, 0.f, -1.f, SColor(255, 255, 255, 255), 0.f, 1.f, 0.f, 0.f}};
        const irr::u16 indices[6] = {0, 1, 2, 0, 2, 3};
        d->drawIndexedTriangleList(v, 4, indices, 2);
        draw(d);
        // The read comes before endScene, because the back buffer's contents are not guaranteed
        // once it has been presented.
        OrvTest::TFrame f = OrvTest::ReadBackBuffer(d);
        d->endScene();
        return f;
    }

    OrvTest::CTestDevice device{irr::video::EDT_OPENGL, kSize, kSize};
    irr::video::ITexture* picture = nullptr;
};

// Twenty cases, ten colours each read both ways. Each case renders the same picture twice, once
// under the fade and once under a reference quad, so that a difference comes from how the fade is
// drawn.
TEST_F(CrossfadeDraw, TheFadeDarkensThePictureAsAnUntexturedQuadOfItsColourDoes) {
    // Both ends of a fade, its middle, and a colour other than black, read
    // filtered and not.
    const uint32_t colours[] = {0x00000000u, 0x01000000u, 0x02000000u, 0x03000000u, 0x40000000u,
                                0x80000000u, 0xC8000000u, 0xFE000000u, 0xFF000000u, 0x80FF8020u};
    for (const bool filtered : {true, false})
        for (const uint32_t argb : colours) {
            SCOPED_TRACE(testing::Message() << std::hex << argb << (filtered ? " filtered" : " unfiltered"));
            Orv::CCrossfadeQuad fade;
            fade.SetSize(int32_t(kSize), int32_t(kSize));
            fade.SetBilinearFilter(filtered);
            fade.SetColor(argb);
            const OrvTest::TFrame got = Frame([&](irr::video::IVideoDriver* d) { fade.Draw(d); });
            // The quad as the fade drew it before: no texture at all, the
            // colour in its vertices.
            const OrvTest::TFrame want = Frame([&](irr::video::IVideoDriver* d) {
                irr::video::SMaterial m;
                Orv::CSpriteBase::InitMaterial2D(m);
                d->setMaterial(m);
                irr::video::S3DVertex2TCoords v[4];
                for (int i = 0; i < 4; ++i) {
                    // Position and size come from the fade's own vertices and only the colour is
                    // replaced, so the two quads cover the same pixels.
                    v[i] = fade.GetVertices()[i];
                    v[i].Color = SColor(argb);
                }
                const irr::u16 indices[6] = {0, 1, 2, 0, 2, 3};
                d->drawVertexPrimitiveList(v, 4, indices, 2, irr::video::EVT_2TCOORDS, irr::scene::EPT_TRIANGLES,
                                           irr::video::EIT_16BIT);
            });
            ASSERT_EQ(want.rgba.size(), got.rgba.size());
            // Counts pixels, not channels: the || chain adds at most 1 for each four-byte pixel.
            // The alpha byte is left out of the comparison, and the size check above keeps the
            // index inside want.
            size_t differing = 0;
            for (size_t i = 0; i < got.rgba.size(); i += 4)
                differing += got.rgba[i] != want.rgba[i] || got.rgba[i + 1] != want.rgba[i + 1] ||
                             got.rgba[i + 2] != want.rgba[i + 2];
            EXPECT_EQ(0u, differing) << "of " << kSize * kSize << " pixels";
        }
}

// Alpha 0x80 is 128, which leaves 127/255 of what lies beneath: 32 becomes 15.9 and 64 becomes
// 31.9, hence rgb(16, 16, 32) with a tolerance of 1 for rounding.
TEST_F(CrossfadeDraw, AFadeOfHalfItsWayDarkensThePictureByHalf) {
    Orv::CCrossfadeQuad fade;
    fade.SetSize(int32_t(kSize), int32_t(kSize));
    fade.SetColor(0x80000000u);
    const OrvTest::TFrame f = Frame([&](irr::video::IVideoDriver* d) { fade.Draw(d); });
    // The picture's texel (8, 8) is rgb(32, 32, 64), opaque.
    EXPECT_TRUE(OrvTest::Near(f.Pixel(8, 8), SColor(255, 16, 16, 32), 1));
}

TEST_F(CrossfadeDraw, TheRampIsMadeAgainWhenTheDriverLetItsTexturesGo) {
    Orv::CCrossfadeQuad fade;
    fade.SetSize(int32_t(kSize), int32_t(kSize));
    fade.SetColor(255u << 24);
    Frame([&](irr::video::IVideoDriver* d) { fade.Draw(d); });
    device.Driver()->removeAllTextures();
    // removeAllTextures took the picture as well, so the pointer is cleared and SetUp, called by
    // hand, loads a new one for the second frame. The quad is kept, as its recovery is what is
    // tested.
    picture = nullptr;
    SetUp();
    const OrvTest::TFrame f = Frame([&](irr::video::IVideoDriver* d) { fade.Draw(d); });
    // Opaque black hides the picture entirely, so the match is exact. One pixel lies in the
    // picture's opaque half, the other in its translucent half.
    EXPECT_TRUE(OrvTest::Near(f.Pixel(10, 10), SColor(255, 0, 0, 0), 0));
    EXPECT_TRUE(OrvTest::Near(f.Pixel(60, 60), SColor(255, 0, 0, 0), 0));
}

} // namespace
