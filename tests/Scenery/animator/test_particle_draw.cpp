// Particle animators drawn for real (OpenGL under Xvfb) on a widget of a test
// scene: a seeded effect lights pixels inside its emitter zone and none far
// outside, and the same seed draws the same pixels again. The sample game's
// effect files load through a scene's particle loader and every effect the
// game names draws around its point.
#include "Scenery/widget/WidgetTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <sstream>

#include "Scenery/animator/ParticleAnimatorNew.h"
#include "Scenery/animator/ParticleAnimatorOld.h"
#include "Scenery/particles/SparkLoader.h"
#include "platform/Random.h"
#include "support/FrameCapture.h"

namespace {

using namespace WidgetTest;
using Orv::CParticleAnimatorNew;
using Orv::CWidget;
using irr::video::SColor;

const SColor kBackground(255, 20, 20, 20);
const int kCentre = 128;  // the effect's point on the 256 x 256 screen

// Forty still quads of 6 pixels, orange, scattered in a sphere of radius 20.
const char* kPuff = R"(<System>
  <Group name='Puff' capacity='100'>
    <Model name='m' enableFlag='31' lifeTimeMinMax='10;10' param_Red='1' param_Green='0.5' param_Blue='0'
           param_Alpha='1' param_Size='6'/>
    <Zone name='e' zonetype='sphere' sphere_Radius='20'/>
    <Emitter name='e' emitterType='straight' direction='0;-1;0' force='0;0' flow='400' tank='40'/>
    <Renderer name='r' type='irrQuad' texture='dot.png' blending='add' scale='1;1' alphaTest='False'/>
  </Group>
</System>)";

class CDrawScene : public CTestScene {
public:
    Pfx::CSparkLoader* GetParticleLoader() override { return &loader; }
    Orv::TPathTemplate GetPath() override { return path; }
    Pfx::CSparkLoader loader;
    Orv::TPathTemplate path{"data/locations/T/S"};
};

class ParticleDraw : public CWidgetTest {
protected:
    void SetUp() override {
        CWidgetTest::SetUp();
        m_window.reset(new CGameWindow(*app, 256, 256));
        ASSERT_TRUE(m_window->Driver()) << "no OpenGL device (run under xvfb-run)";
        Orv::Particles::SetClampStep(true, 0.15f);
        Orv::Particles::SetAdaptiveStep(0.01f, 0.1f);
        drawScene.reset(new CDrawScene());
        fs::create_directories(m_dir / "data/locations/T/S/particles");
        const std::string dot = (m_dir / "data/locations/T/S/particles/dot.png").string();
        ASSERT_EQ(0, std::system(("convert -size 8x8 xc:white -strip '" + dot + "'").c_str()));
    }
    void TearDown() override {
        Orv::Particles::ResetStepSettings();
        drawScene.reset();
        m_window.reset();
        CWidgetTest::TearDown();
    }

    // A widget whose middle is the effect's point, with the named effect on it.
    CWidget* Widget(const std::string& system, uint64_t duration = 0) {
        CWidget* w = drawScene->AddTop(Uid(++m_widgets));
        w->SetVisible(true);
        w->SetPositionXY(float(kCentre - 20), float(kCentre - 20));
        w->SetWidth(40.f);
        w->SetHeight(40.f);
        w->SetColor(Orv::TColor_t(255, 255, 255, 255));
        w->AddRenderAnimator(
            Orv::TAnimatorPtr(new CParticleAnimatorNew(drawScene.get(), system, 20.f, 20.f, 0, duration, false, 0)));
        return w;
    }

    // The widget drawn at each of the times; the last frame read back.
    OrvTest::TFrame Draw(CWidget* w, std::initializer_list<uint64_t> times) {
        irr::video::IVideoDriver* d = m_window->Driver();
        OrvTest::TFrame f;
        for (uint64_t t : times) {
            OrvTest::Begin2DFrame(d, kBackground);
            drawScene->clock = t;
            w->Draw(t);
            f = OrvTest::ReadBackBuffer(d);
            d->endScene();
        }
        return f;
    }

    static bool Lit(SColor c) {
        return c.getRed() + c.getGreen() + c.getBlue() >
               kBackground.getRed() + kBackground.getGreen() + kBackground.getBlue() + 40;
    }

    std::unique_ptr<CDrawScene> drawScene;
    std::unique_ptr<CGameWindow> m_window;
    int m_widgets = 0;
};

TEST_F(ParticleDraw, ASeededEffectLightsItsZoneOnlyAndDrawsTheSameAgain) {
    drawScene->loader.LoadFromString(kPuff, "puff.xml");
    auto run = [&](uint32_t seed) {
        Orv::InitRandomWithSeed(seed);
        drawScene->clock = 0;
        CWidget* w = Widget("Puff");
        const OrvTest::TFrame f = Draw(w, {0, 40, 80, 120});
        w->SetVisible(false);
        return f;
    };
    const OrvTest::TFrame first = run(5);
    unsigned inside = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            if (!Lit(first.Pixel(x, y)))
                continue;
            // A quad's corner reaches 20 + 3·√2 pixels from the point.
            const double r = std::hypot(x + 0.5 - kCentre, y + 0.5 - kCentre);
            ASSERT_LE(r, 25.0) << "lit pixel at " << x << "," << y;
            ++inside;
        }
    }
    // Forty quads of 36 pixels, some overlapping.
    EXPECT_GT(inside, 400u);
    // Additive orange over the dark background where a single quad lies.
    bool orange = false;
    for (int y = kCentre - 20; y <= kCentre + 20 && !orange; ++y)
        for (int x = kCentre - 20; x <= kCentre + 20 && !orange; ++x)
            orange = OrvTest::Near(first.Pixel(x, y), SColor(255, 255, 148, 20), 2);
    EXPECT_TRUE(orange);

    const OrvTest::TFrame again = run(5);
    EXPECT_TRUE(first.rgba == again.rgba);
    const OrvTest::TFrame other = run(6);
    EXPECT_FALSE(first.rgba == other.rgba);
}

// The sample game's effect files, read from the repository's data through a
// resource pack rooted there, as a scene reads its own file.
struct TSampleEffect {
    const char* scene;
    const char* system;
    uint64_t duration;
};

TEST_F(ParticleDraw, EverySampleEffectDrawsAroundItsPoint) {
    const fs::path source = ORV_SOURCE_DIR;
    app->pack.reset(new Orv::Internal::CFileSystemResourcePack(source.string()));
    const TSampleEffect effects[] = {
        {"data/locations/UI/INV", "ItemDrag", 0},      {"data/locations/UI/INV", "ItemFly", 0},
        {"data/locations/UI/INV", "Halo2_1", 0},       {"data/locations/UI/INV", "Halo2_2", 0},
        {"data/locations/UI/INV", "Halo2_3", 0},       {"data/locations/UI/INV", "Halo2_4", 0},
        {"data/locations/KESTRA/HALL", "LampGlow", 0}, {"data/locations/KESTRA/HALL", "Embers", 1000},
    };
    for (const TSampleEffect& e : effects) {
        drawScene.reset(new CDrawScene());
        drawScene->path = Orv::TPathTemplate(e.scene);
        const Orv::TPathTemplate file = drawScene->path / "particles" / "particles.xml";
        ASSERT_TRUE(app->pack->FileExists(file)) << file.GetString();
        drawScene->loader.LoadFromString(app->pack->GetResourceAsString(file), file.GetString());
        ASSERT_NE(nullptr, drawScene->loader.FindGroupData(e.system)) << e.system;
        Orv::InitRandomWithSeed(11);
        drawScene->clock = 0;
        CWidget* w = Widget(e.system, e.duration);
        const OrvTest::TFrame f = Draw(w, {0, 100, 200, 300, 400});
        unsigned lit = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                if (Lit(f.Pixel(x, y)) && std::hypot(x - kCentre, y - kCentre) < 110)
                    ++lit;
        EXPECT_GT(lit, 20u) << e.system;
        EXPECT_EQ(1u, w->GetRenderAnimatorCount()) << e.system;
    }
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
}

// The hall lamp's glow, risen for some seconds as in the game, keeps its warm
// hue where it is brightest: quads added on quads that clip every channel
// turn it white, and white under the character dialog's dim shows grey.
TEST_F(ParticleDraw, TheLampGlowKeepsItsHueWhereItIsBrightest) {
    app->pack.reset(new Orv::Internal::CFileSystemResourcePack(std::string(ORV_SOURCE_DIR)));
    drawScene->path = Orv::TPathTemplate("data/locations/KESTRA/HALL");
    const Orv::TPathTemplate file = drawScene->path / "particles" / "particles.xml";
    drawScene->loader.LoadFromString(app->pack->GetResourceAsString(file), file.GetString());
    Orv::InitRandomWithSeed(5);
    drawScene->clock = 0;
    CWidget* w = Widget("LampGlow");
    const OrvTest::TFrame f = Draw(w, {0, 250, 500, 750, 1000, 1250, 1500, 1750, 2000, 2250, 2500, 2750, 3000});
    SColor brightest = kBackground;
    unsigned white = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const SColor c = f.Pixel(x, y);
            if (c.getRed() + c.getGreen() + c.getBlue() >
                brightest.getRed() + brightest.getGreen() + brightest.getBlue())
                brightest = c;
            if (c.getRed() >= 250 && c.getGreen() >= 250 && c.getBlue() >= 250)
                ++white;
        }
    EXPECT_EQ(0u, white);
    EXPECT_GE(brightest.getRed(), brightest.getGreen());
    EXPECT_GE(brightest.getGreen(), brightest.getBlue());
    EXPECT_GE(brightest.getRed() - brightest.getBlue(), 120u)
        << brightest.getRed() << "," << brightest.getGreen() << "," << brightest.getBlue();
}

} // namespace

namespace {

TEST_F(ParticleDraw, TheBuiltInAreaGlitterDrawsOverItsWidget) {
    // Its picture is the interface scene's "test-texture" of the sample data.
    app->pack.reset(new Orv::Internal::CFileSystemResourcePack(std::string(ORV_SOURCE_DIR)));
    Orv::InitRandomWithSeed(3);
    CWidget* w = drawScene->AddTop(Uid(++m_widgets));
    w->SetVisible(true);
    w->SetPositionXY(68.f, 68.f);
    w->SetWidth(120.f);
    w->SetHeight(120.f);
    w->SetColor(Orv::TColor_t(255, 255, 255, 255));
    w->AddRenderAnimator(Orv::TAnimatorPtr(
        new Orv::CParticleAnimator_Old("UI/GRAPHICS/particles/area_ho_particle.ptc", "area_ho_particle", true)));
    const OrvTest::TFrame f = Draw(w, {0, 200, 400, 600, 800, 1000});
    unsigned lit = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (Lit(f.Pixel(x, y)))
                ++lit;
    EXPECT_GT(lit, 50u);
    EXPECT_EQ(1u, w->GetRenderAnimatorCount());
}

} // namespace

namespace {

// A hidden widget's effects go on (they keep their place in time and stay
// attached) but show nothing until the widget shows again.
TEST_F(ParticleDraw, AHiddenWidgetsEffectRunsOnAndShowsNothing) {
    app->pack.reset(new Orv::Internal::CFileSystemResourcePack(std::string(ORV_SOURCE_DIR)));
    drawScene->loader.LoadFromString(kPuff, "puff.xml");
    struct Case {
        const char* name;
        std::function<Orv::TAnimatorPtr()> make;
    } cases[] = {
        {"effect of the scene's particle file",
         [&] { return Orv::TAnimatorPtr(new CParticleAnimatorNew(drawScene.get(), "Puff", 20.f, 20.f, 0, 0, false, 0)); }},
        {"built-in area glitter",
         [] {
             return Orv::TAnimatorPtr(
                 new Orv::CParticleAnimator_Old("UI/GRAPHICS/particles/area_ho_particle.ptc", "area_ho_particle", true));
         }},
    };
    auto lit = [](const OrvTest::TFrame& f) {
        unsigned n = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                n += Lit(f.Pixel(x, y));
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Orv::InitRandomWithSeed(3);
        drawScene->clock = 0;
        CWidget* w = drawScene->AddTop(Uid(++m_widgets));
        w->SetPositionXY(68.f, 68.f);
        w->SetWidth(120.f);
        w->SetHeight(120.f);
        w->SetColor(Orv::TColor_t(255, 255, 255, 255));
        w->SetVisible(false);
        w->AddRenderAnimator(c.make());
        EXPECT_EQ(0u, lit(Draw(w, {0, 200, 400, 600, 800})));
        EXPECT_EQ(1u, w->GetRenderAnimatorCount());
        w->SetVisible(true);
        EXPECT_GT(lit(Draw(w, {1000})), 50u);
        w->SetVisible(false);
    }
}

} // namespace
