// The quad renderer drawn for real (OpenGL under Xvfb): additive colour,
// size and angle of the quads, and the alpha-test threshold, with a texture
// made by ImageMagick.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Scenery/particles/QuadRenderer.h"
#include "platform/Random.h"
#include "support/FrameCapture.h"
#include "support/TempFolder.h"
#include "support/TestDevice.h"

namespace {

using namespace Orv::Particles;
using irr::video::SColor;

const SColor kBackground(255, 40, 40, 40);

// A group with one particle at (x, y) of the model's constant parameters.
std::shared_ptr<CGroup> OneParticle(float x, float y, float size, float angle, float alpha) {
    const uint32_t flags = ParamBit(PARAM_RED) | ParamBit(PARAM_GREEN) | ParamBit(PARAM_BLUE) |
                           ParamBit(PARAM_ALPHA) | ParamBit(PARAM_SIZE) | ParamBit(PARAM_ANGLE);
    auto model = std::make_shared<CModel>(flags, 0, 0, 0);
    model->SetParam(PARAM_RED, 1.f);
    model->SetParam(PARAM_GREEN, 0.5f);
    model->SetParam(PARAM_BLUE, 0.f);
    model->SetParam(PARAM_ALPHA, alpha);
    model->SetParam(PARAM_SIZE, size);
    model->SetParam(PARAM_ANGLE, angle);
    model->SetLifeTime(10.f, 10.f);
    auto group = std::make_shared<CGroup>(model, 4);
    auto emitter = std::make_shared<CStraightEmitter>(TVec3());
    emitter->SetZone(std::make_shared<CPointZone>(TVec3(x, y, 500.f)));
    emitter->SetFlow(1000.f);
    emitter->SetTank(1);
    group->AddEmitter(emitter);
    group->Update(0.1f);
    return group;
}

class QuadRenderer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!device.Get())
            GTEST_SKIP() << "no OpenGL device (run under xvfb-run)";
        const std::string file = folder.Path() + "/white.png";
        const std::string cmd = "convert -size 16x16 xc:white -strip '" + file + "'";
        ASSERT_EQ(0, std::system(cmd.c_str()));
        texture = device.Driver()->getTexture(file.c_str());
        ASSERT_NE(nullptr, texture);
    }

    // Draws the groups with a renderer of the blending and reads the frame.
    OrvTest::TFrame Draw(EBlending blending, std::initializer_list<std::shared_ptr<CGroup>> groups,
                         float threshold = 0.f) {
        CQuadRenderer r(device.Driver());
        return DrawWith(r, blending, groups, threshold);
    }

    // The same with a given renderer (kept from frame to frame by the caller).
    OrvTest::TFrame DrawWith(CQuadRenderer& r, EBlending blending,
                             std::initializer_list<std::shared_ptr<CGroup>> groups, float threshold = 0.f) {
        r.SetTexture(texture);
        r.SetTexturingMode(TEXTURE_2D);
        r.SetBlending(blending);
        r.EnableAlphaTest(threshold > 0.f);
        r.SetAlphaTestThreshold(threshold);
        OrvTest::Begin2DFrame(device.Driver(), kBackground);
        for (const auto& g : groups)
            r.Render(*g);
        OrvTest::TFrame f = OrvTest::ReadBackBuffer(device.Driver());
        device.Driver()->endScene();
        return f;
    }

    OrvTest::CTempDir folder{"orv-quads"};
    OrvTest::CTestDevice device{irr::video::EDT_OPENGL, 256, 256};
    irr::video::ITexture* texture = nullptr;
};

TEST_F(QuadRenderer, AdditiveQuadsAddTheirColourTimesAlpha) {
    const OrvTest::TFrame f = Draw(BLENDING_ADD, {OneParticle(64.f, 64.f, 20.f, 0.f, 0.5f),
                                                  OneParticle(192.f, 64.f, 20.f, 0.f, 0.5f),
                                                  OneParticle(192.f, 64.f, 20.f, 0.f, 0.5f)});
    EXPECT_TRUE(OrvTest::Near(f.Pixel(64, 64), SColor(255, 40 + 128, 40 + 64, 40)));
    EXPECT_TRUE(OrvTest::Near(f.Pixel(192, 64), SColor(255, 255, 40 + 128, 40), 4));
    EXPECT_TRUE(OrvTest::Near(f.Pixel(64, 80), kBackground));  // beyond the quad's half size
    EXPECT_TRUE(OrvTest::Near(f.Pixel(64, 70), SColor(255, 168, 104, 40)));
}

TEST_F(QuadRenderer, QuadsTurnByTheirAngle) {
    const OrvTest::TFrame square = Draw(BLENDING_ADD, {OneParticle(128.f, 128.f, 40.f, 0.f, 1.f)});
    const OrvTest::TFrame diamond = Draw(BLENDING_ADD, {OneParticle(128.f, 128.f, 40.f, 0.7853982f, 1.f)});
    EXPECT_TRUE(OrvTest::Near(square.Pixel(111, 111), SColor(255, 255, 168, 40)));
    EXPECT_TRUE(OrvTest::Near(diamond.Pixel(111, 111), kBackground));
    EXPECT_TRUE(OrvTest::Near(diamond.Pixel(128, 103), SColor(255, 255, 168, 40)));  // a corner now points up
}

TEST_F(QuadRenderer, ARendererKeptFromFrameToFrameFollowsEveryAngle) {
    // Frame after frame the particle at the same place turns (and turns back,
    // and goes back to a negative zero): each frame is the one a fresh
    // renderer draws.
    const float angles[] = {0.f, 0.7853982f, 0.7853982f, 0.3f, 0.f, -0.f, -1.2f, 0.7853982f, 0.f};
    CQuadRenderer kept(device.Driver());
    for (float angle : angles) {
        SCOPED_TRACE(angle);
        const auto group = OneParticle(128.f, 128.f, 40.f, angle, 1.f);
        const OrvTest::TFrame fresh = Draw(BLENDING_ADD, {group});
        const OrvTest::TFrame again = DrawWith(kept, BLENDING_ADD, {group});
        EXPECT_TRUE(fresh.rgba == again.rgba);
    }
    // Two groups through one renderer in one frame: each particle keeps its own angle.
    const auto square = OneParticle(64.f, 128.f, 40.f, 0.f, 1.f);
    const auto diamond = OneParticle(192.f, 128.f, 40.f, 0.7853982f, 1.f);
    const OrvTest::TFrame both = DrawWith(kept, BLENDING_ADD, {square, diamond});
    EXPECT_TRUE(OrvTest::Near(both.Pixel(64 - 17, 128 - 17), SColor(255, 255, 168, 40)));
    EXPECT_TRUE(OrvTest::Near(both.Pixel(192 - 17, 128 - 17), kBackground));
    EXPECT_TRUE(OrvTest::Near(both.Pixel(192, 128 - 25), SColor(255, 255, 168, 40)));
}

TEST_F(QuadRenderer, AlphaTestDropsFaintQuads) {
    const OrvTest::TFrame f = Draw(BLENDING_ALPHA, {OneParticle(64.f, 64.f, 20.f, 0.f, 0.04f),
                                                    OneParticle(192.f, 64.f, 20.f, 0.f, 1.f)},
                                   0.05f);
    EXPECT_TRUE(OrvTest::Near(f.Pixel(64, 64), kBackground));
    EXPECT_TRUE(OrvTest::Near(f.Pixel(192, 64), SColor(255, 255, 128, 0)));
}

} // namespace
