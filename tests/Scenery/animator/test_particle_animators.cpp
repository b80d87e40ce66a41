// The particle animators on real widgets of a test scene: tanks from the
// duration and the end once a group empties, prewarm, following the widget,
// MoveTo keeping the effect's shape, and the two built-in effects.
#include "Scenery/widget/WidgetTestSupport.h"

#include <algorithm>

#include "Scenery/animator/ParticleAnimatorNew.h"
#include "Scenery/animator/ParticleAnimatorOld.h"
#include "Scenery/particles/SparkLoader.h"
#include "platform/Random.h"
#include "support/LogCapture.h"

namespace {

using namespace WidgetTest;
using namespace Orv::Particles;
using Orv::CParticleAnimatorNew;
using Orv::CParticleAnimator_Old;

// Burst is small and short-lived, so a test can watch it empty. Twin's particles live 100 seconds,
// so none die while ages are read. Its two emitter zones lie at x 0 and 10, which puts the
// effect's centre at (5, 0); the spin zone at y 20 belongs to a modifier and does not shift that
// centre. Flood's flows, one huge and one negative, push the tank count out of range.
const char* kEffects = R"(<System>
  <Group name='Burst' capacity='500'>
    <Model name='m' lifeTimeMinMax='0.5;0.5'/>
    <Zone name='e' zonetype='sphere' sphere_Radius='3'/>
    <Emitter name='e' emitterType='straight' direction='0;-1;0' flow='30' force='10;10' tank='5'/>
    <Renderer name='r' type='irrQuad' texture='Spark.PNG' scale='4;4'/>
  </Group>
  <Group name='Twin' capacity='100'>
    <Model name='m' lifeTimeMinMax='100;100'/>
    <Zone name='left' position='0;0;0'/>
    <Zone name='right' position='10;0;0'/>
    <Zone name='spin' zonetype='sphere' position='5;20;0' sphere_Radius='2'/>
    <Emitter name='left' emitterType='straight' flow='10'/>
    <Emitter name='right' emitterType='straight' flow='10'/>
    <Modifier name='spin' type='vortex' vortex_Position='5;0;7' vortex_Direction='0;0;1'/>
  </Group>
  <Group name='Flood' capacity='10'>
    <Model name='m' lifeTimeMinMax='0.5;0.5'/>
    <Zone name='e' zonetype='sphere' sphere_Radius='3'/>
    <Emitter name='e' emitterType='straight' direction='0;-1;0' flow='3000000000' force='10;10' tank='5'/>
    <Emitter name='dry' emitterType='straight' direction='0;-1;0' flow='-40' force='10;10' tank='5'/>
  </Group>
</System>)";

// The test scene with a particle file and a folder.
class CParticleScene : public CTestScene {
public:
    Pfx::CSparkLoader* GetParticleLoader() override { return &loader; }
    Orv::TPathTemplate GetPath() override { return Orv::TPathTemplate("data/locations/T/S"); }
    // The scene owns the loader and hands out a plain pointer, so the scene must outlive the
    // animators built on it.
    Pfx::CSparkLoader loader{kEffects};
};

class ParticleAnimators : public CWidgetTest {
protected:
    // The seed and the step settings are set before anything is built, so every test sees the same
    // steps: one advance is clamped to 0.15 s and the adaptive step goes up to 0.1 s.
    void SetUp() override {
        CWidgetTest::SetUp();
        Orv::InitRandomWithSeed(99);
        SetClampStep(true, 0.15f);
        SetAdaptiveStep(0.01f, 0.1f);
        particleScene.reset(new CParticleScene());
        w = particleScene->AddTop(Uid(1), "lamp");
        w->scale.set(1.f, 1.f);
        w->xy.set(100.f, 200.f);
        w->size.set(40.f, 20.f);
    }
    // The step settings are shared by the whole process and would leak into other tests if not
    // reset. Animators held by a test body are already gone here, so the scene they point to can
    // go next.
    void TearDown() override {
        ResetStepSettings();
        particleScene.reset();
        CWidgetTest::TearDown();
    }

    // Builds an animator and gives it the widget without adding it to the widget's own list, so a
    // test drives each Update itself. The start counts from the scene's clock, so a test that
    // needs another clock sets it before this call.
    boost::shared_ptr<CParticleAnimatorNew> Attach(const std::string& name, uint64_t start, uint64_t duration,
                                                   uint64_t prewarm, float x = 0.f, float y = 0.f) {
        boost::shared_ptr<CParticleAnimatorNew> a(
            new CParticleAnimatorNew(particleScene.get(), name, x, y, start, duration, false, prewarm));
        a->SetWidget(w);
        return a;
    }

    std::unique_ptr<CParticleScene> particleScene;
    Orv::CWidget* w = nullptr;
};

TEST_F(ParticleAnimators, ADurationFillsTheTanksAndTheAnimatorEndsOnceTheGroupEmpties) {
    auto a = Attach("Burst", 0, 2000, 0);
    ASSERT_NE(nullptr, a->GetSystem());
    ASSERT_EQ(1u, a->GetSystem()->GetGroups().size());
    const CGroup& g = *a->GetSystem()->GetGroups()[0];
    EXPECT_EQ(60, g.GetEmitters()[0]->GetTank());  // floor(2000 × 0.001 × 30 + 0.5)
    uint64_t now = 0;
    bool running = true;
    // The limit of 10000 only stops the loop if the animator never ends; a proper run leaves it
    // through the false return.
    while (running && now < 10000) {
        now += 20;
        running = a->Update(now);
    }
    EXPECT_FALSE(running);
    // Sixty particles at 30 a second take 2 seconds to leave the tank, and the last then lives 0.5
    // s, so the end is due near 2500. The upper bound leaves 100 ms for step rounding.
    EXPECT_GE(now, 2000u);
    EXPECT_LE(now, 2600u);  // the last particle lives half a second
    // One line each shows that the system and its group are built once, not again during the
    // updates.
    const auto lines = OrvTest::LogTexts(OrvTest::ReadLogEntries(AppLogFile()), false);
    EXPECT_EQ(1u, OrvTest::CountHolding(lines, "New particle system created"));
    EXPECT_EQ(1u, OrvTest::CountHolding(lines, "New group added into the particle system"));
}

// Tanks past the 32 bits of the count: a file's flow or a script's duration
// that large gives the fullest tank, never a wrapped (unlimited) one; a
// negative flow gives an empty tank.
TEST_F(ParticleAnimators, ATankBeyondItsRangeIsHeldToIt) {
    struct TCase {
        const char* group;
        uint64_t duration;
        int32_t tank;
        int32_t dryTank;  // of the second emitter, where there is one
    };
    // The last two rows lie on either side of the limit 2147483647: 71582788333 × 0.03 rounds to
    // 2147483650 and is held, while 71582788200 × 0.03 gives 2147483646 and stays as it is.
    const TCase cases[] = {
        {"Flood", 2000, INT32_MAX, 0},                  // 6e9 particles
        {"Flood", 1, 3000000, 0},                       // in range: floor(1 × 0.001 × 3e9 + 0.5)
        {"Burst", UINT64_MAX, INT32_MAX, 0},            // 30 a second for ever
        {"Burst", 71582788333ull, INT32_MAX, 0},        // 2147483650 particles
        {"Burst", 71582788200ull, 2147483646, 0},       // just inside
    };
    for (const TCase& c : cases) {
        // The tanks are read without any Update, so they must be filled by the time the widget is
        // set.
        auto a = Attach(c.group, 0, c.duration, 0);
        ASSERT_NE(nullptr, a->GetSystem());
        ASSERT_EQ(1u, a->GetSystem()->GetGroups().size());
        const auto& emitters = a->GetSystem()->GetGroups()[0]->GetEmitters();
        EXPECT_EQ(c.tank, emitters[0]->GetTank()) << c.group << " " << c.duration;
        // Burst has a single emitter, so its rows leave dryTank unused.
        if (emitters.size() > 1) {
            EXPECT_EQ(c.dryTank, emitters[1]->GetTank()) << c.group << " " << c.duration;
        }
    }
}

TEST_F(ParticleAnimators, WithoutADurationTheFileTankStaysAndTheAnimatorRunsOn) {
    auto a = Attach("Burst", 0, 0, 0);
    const CGroup& g = *a->GetSystem()->GetGroups()[0];
    EXPECT_EQ(5, g.GetEmitters()[0]->GetTank());
    // Five particles at 30 a second are out within about 0.2 s and dead half a second later. The
    // group is then empty for most of this loop, yet without a duration that does not end the
    // animator.
    for (uint64_t now = 20; now <= 5000; now += 20)
        ASSERT_TRUE(a->Update(now)) << now;
    EXPECT_EQ(0u, g.GetNbParticles());
}

TEST_F(ParticleAnimators, NothingRunsBeforeTheStart) {
    // The clock is set before Attach because the start is added to it: 1000 + 500 = 1500, so 1400
    // is too early and 1510 is past it.
    particleScene->clock = 1000;
    auto a = Attach("Burst", 500, 0, 0);
    EXPECT_TRUE(a->Update(1400));
    EXPECT_FALSE(a->IsPrewarmed());
    EXPECT_EQ(0u, a->GetSystem()->GetNbParticles());
    EXPECT_TRUE(a->Update(1510));
    // The flag turns true even with a prewarm of 0: it marks that the prewarm stage is behind, not
    // that particles were made.
    EXPECT_TRUE(a->IsPrewarmed());
}

struct TPrewarmCase {
    uint64_t prewarm;
    // -1 stands for no particle at all, which differs from 0, a particle just born.
    float oldest;  // age of the oldest particle after the first update
};

TEST_F(ParticleAnimators, PrewarmRunsOneClampedAdvancePerFourUnits) {
    // The first update adds 20 ms, carried (below the 0.1 s step) after the
    // prewarm's own carry of 0.05 s.
    const TPrewarmCase cases[] = {{0, -1.f}, {1, 0.f}, {10, 0.3f}};
    // A prewarm of 1 makes one advance of 0.15 s: one step of 0.1 s, whose particles have age 0. A
    // prewarm of 10 makes three advances, 0.45 s in all: four steps with 0.05 s carried, so the
    // first particles have aged through three more steps, to 0.3.
    for (const TPrewarmCase& c : cases) {
        auto a = Attach("Twin", 0, 0, c.prewarm);
        a->Update(0);
        float oldest = -1.f;
        for (const TGroupPtr& g : a->GetSystem()->GetGroups())
            for (uint32_t i = 0; i < g->GetNbParticles(); ++i)
                oldest = std::max(oldest, g->GetParticle(i).age);
        EXPECT_NEAR(c.oldest, oldest, 1e-4f) << "prewarm " << c.prewarm;
    }
}

TEST_F(ParticleAnimators, PrewarmIsHeld) {
    // The constructor alone holds the value and logs it; no widget is set and no Update runs. At
    // four units an advance, 10000 still means 2500 advances.
    CParticleAnimatorNew a(particleScene.get(), "Twin", 0.f, 0.f, 0, 0, false, 5000000);
    const auto errors = OrvTest::LogTexts(OrvTest::ReadLogEntries(AppLogFile()), true);
    EXPECT_EQ(1u, OrvTest::CountHolding(errors, "Particle system 'Twin': prewarm 5000000 held to 10000"));
}

TEST_F(ParticleAnimators, MoveToKeepsTheShapeAndPutsVorticesOnThePoint) {
    auto a = Attach("Twin", 0, 0, 0);
    // The centre (5, 0) goes to (300, 50), so each zone shifts by (295, 50): the left one to x
    // 295, the right one to 305, and the spin zone from y 20 to 70.
    a->MoveTo(Orv::TVec2f(300.f, 50.f));
    const CGroup& g = *a->GetSystem()->GetGroups()[0];
    EXPECT_EQ(TVec3(295.f, 50.f, 500.f), g.GetEmitters()[0]->GetZone()->GetPosition());
    EXPECT_EQ(TVec3(305.f, 50.f, 500.f), g.GetEmitters()[1]->GetZone()->GetPosition());
    EXPECT_EQ(TVec3(300.f, 70.f, 500.f), g.GetModifiers()[0]->GetZone()->GetPosition());
    auto* vortex = dynamic_cast<CVortex*>(g.GetModifiers()[0].get());
    ASSERT_NE(nullptr, vortex);
    // The vortex point is put on the target itself in x and y and keeps its own depth of 7, while
    // the zones are set to depth 500.
    EXPECT_EQ(TVec3(300.f, 50.f, 7.f), vortex->GetPosition());
    const Orv::TVec2f c = a->GetCenter();
    EXPECT_FLOAT_EQ(300.f, c.X);
    EXPECT_FLOAT_EQ(50.f, c.Y);
}

TEST_F(ParticleAnimators, TheEffectFollowsTheWidgetsOffsetPoint) {
    auto a = Attach("Twin", 0, 0, 0, 10.f, 5.f);
    // The widget stands at (100, 200) with scale 1, so the offset (10, 5) gives (110, 205) on
    // attaching, before any Update.
    EXPECT_FLOAT_EQ(110.f, a->GetCenter().X);
    EXPECT_FLOAT_EQ(205.f, a->GetCenter().Y);
    w->xy.set(400.f, 300.f);
    // The position field is written directly, so the matrix is marked stale by hand before Update
    // works out the new point.
    w->InvalidateMatrix();
    a->Update(20);
    EXPECT_FLOAT_EQ(410.f, a->GetCenter().X);
    EXPECT_FLOAT_EQ(305.f, a->GetCenter().Y);
}

TEST_F(ParticleAnimators, AnUnknownSystemDrawsNothingAndRunsOn) {
    auto a = Attach("Nothing", 0, 1000, 0);
    // An unknown name still gives a system object, only without groups. Having no groups does not
    // count as having emptied, so the animator runs on well past its duration of 1000.
    EXPECT_TRUE(a->GetSystem()->GetGroups().empty());
    EXPECT_TRUE(a->Update(5000));
    const auto lines = OrvTest::LogTexts(OrvTest::ReadLogEntries(AppLogFile()), false);
    EXPECT_EQ(0u, OrvTest::CountHolding(lines, "New group added"));
}

TEST_F(ParticleAnimators, AnEmptySystemNameEndsAtTheFirstUpdate) {
    auto a = Attach("", 0, 0, 0);
    EXPECT_EQ(nullptr, a->GetSystem());
    EXPECT_FALSE(a->Update(0));
}

TEST_F(ParticleAnimators, OnlyTheFullConstructorMakesOne) {
    // The default constructor and Clone both compile but throw when called, so a second effect has
    // to be built with the full argument list.
    EXPECT_THROW(CParticleAnimatorNew(), Orv::XAbstractMethodCall);
    auto a = Attach("Twin", 0, 0, 0);
    EXPECT_THROW(a->Clone(), Orv::XAbstractMethodCall);
}

TEST_F(ParticleAnimators, TheOldAnimatorPicksItsEffectByPath) {
    // The path is lowered before it is compared and stored, so mixed case still picks the area
    // effect.
    CParticleAnimator_Old area("UI/Area_HO_Particle", "area_ho_particle", true);
    EXPECT_TRUE(area.IsAreaEffect());
    EXPECT_EQ("ui/area_ho_particle", area.GetEffectPath());
    CParticleAnimator_Old spark("data/one_point.ptc", "p", false);
    EXPECT_FALSE(spark.IsAreaEffect());
    // Copies take the settings only; each builds its own effect when attached.
    spark.duration = 77;
    // Clone returns a bare pointer that the caller owns.
    std::unique_ptr<Orv::IWidgetAnimator> copy(spark.Clone());
    auto* old = dynamic_cast<CParticleAnimator_Old*>(copy.get());
    ASSERT_NE(nullptr, old);
    EXPECT_EQ("p", old->GetEmitterName());
    EXPECT_EQ(77u, old->duration);
    EXPECT_EQ(nullptr, old->GetGroup());
}

TEST_F(ParticleAnimators, TheOldAnimatorWithoutItsPictureEndsAtOnce) {
    CParticleAnimator_Old a("ui/area_ho_particle", "e", true);
    // Without its picture no group is built on attaching, and a null group makes Update return
    // false, unlike an unknown system in the new animator.
    a.SetWidget(w);
    EXPECT_EQ(nullptr, a.GetGroup());
    EXPECT_FALSE(a.Update(10));
}

} // namespace
