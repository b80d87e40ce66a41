// The particle layer run step by step with a seeded random source.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Scenery/particles/Group.h"
#include "platform/Random.h"

namespace {

using namespace Orv::Particles;

// The step settings and the random source are shared by the whole process, not held by a system or
// group. Each test therefore starts from the same seed and from reset settings, and resets the
// settings again at its end, so that a clamp set by one test cannot change the step counts of
// another.
class ParticleLayer : public ::testing::Test {
protected:
    void SetUp() override {
        Orv::InitRandomWithSeed(1234);
        ResetStepSettings();
    }
    void TearDown() override { ResetStepSettings(); }

    // Equal limits give each particle the same life, so death times can be worked out by hand. The
    // four zero masks leave the model without enabled parameters.
    static TModelPtr Model(float life) {
        auto m = std::make_shared<CModel>(0, 0, 0, 0);
        m->SetLifeTime(life, life);
        return m;
    }
    // With the default force of 0 a particle stays where it is born unless gravity or a modifier
    // moves it. The tank is left as the emitter makes it; tests that follow a single particle set
    // it to 1.
    static TEmitterPtr Emitter(const TVec3& at, float flow, const TVec3& direction = TVec3(0.f, 0.f, 0.f),
                               float force = 0.f) {
        auto e = std::make_shared<CStraightEmitter>(direction);
        e->SetZone(std::make_shared<CPointZone>(at));
        e->SetFlow(flow);
        e->SetForce(force, force);
        return e;
    }
};

// The part of a birth left over from a step must be kept, or 0.375 a step would never make a
// particle. The sums run 0.375, 0.75, 1.125 (first birth, counts[2]), then 2.25 at counts[5] and
// exactly 3 at counts[7]. These numbers are exact in binary, so no tolerance is needed.
TEST_F(ParticleLayer, FlowKeepsItsFractionBetweenSteps) {
    CGroup g(Model(100.f), 1000);
    g.AddEmitter(Emitter(TVec3(), 6.f));
    // 6 per second in steps of 1/16 s: 0.375 a step, so a birth every few steps.
    uint32_t counts[10];
    for (uint32_t& c : counts) {
        g.Update(0.0625f);
        c = g.GetNbParticles();
    }
    EXPECT_EQ(0u, counts[1]);
    EXPECT_EQ(1u, counts[2]);
    EXPECT_EQ(2u, counts[5]);
    EXPECT_EQ(3u, counts[7]);
    EXPECT_EQ(3u, counts[9]);
}

// The tank works out to 60. At 0.3 births a step it lasts about 200 steps, and the last particle
// lives 50 more, which gives the 250 expected below.
TEST_F(ParticleLayer, ATankRunsDryAndTheGroupEndsOnceItsParticlesDie) {
    CGroup g(Model(0.5f), 1000);
    TEmitterPtr e = Emitter(TVec3(), 30.f);
    // The tank a 2000 ms effect gives an emitter of flow 30.
    e->SetTank(int32_t(2000 * 0.001 * 30 + 0.5));
    g.AddEmitter(e);
    uint32_t born = 0, last = 0;
    bool alive = true;
    int steps = 0;
    // Update must return true while the tank still holds something, even with no particles: the
    // first birth comes in the fourth step. The limit of 1000 steps keeps a group that never ends
    // from hanging the test.
    while (alive && steps < 1000) {
        alive = g.Update(0.01f);
        if (g.GetNbParticles() > last)
            born += g.GetNbParticles() - last;
        last = g.GetNbParticles();
        ++steps;
    }
    EXPECT_FALSE(alive);
    EXPECT_EQ(0, e->GetTank());
    EXPECT_EQ(0u, g.GetNbParticles());
    // About 2 s of emission plus the last particle's life.
    EXPECT_NEAR(250, steps, 3);
}

// The flow asks for about 1e29 births in one step, far beyond a 32-bit count, so the number has to
// be limited before it is used as an integer. The tank pays for the five particles really born,
// not for those asked for: 100 becomes 95.
TEST_F(ParticleLayer, EmissionNeverExceedsTheFreeCapacity) {
    CGroup g(Model(100.f), 5);
    TEmitterPtr e = Emitter(TVec3(), 1e30f);
    e->SetTank(100);
    g.AddEmitter(e);
    g.Update(0.1f);
    EXPECT_EQ(5u, g.GetNbParticles());
    EXPECT_EQ(95, e->GetTank());
    g.Update(0.1f);
    EXPECT_EQ(5u, g.GetNbParticles());
}

// The third update starts with 0.625 of a birth left from 15.625, and its 0.1 s step asks for 100
// more. Only 85 places are free, so the count of 100 is the group's capacity. The 0.05 s left over
// is carried even though it is above the 0.01 s minimum.
TEST_F(ParticleLayer, StepSettingsClampSplitAndCarry) {
    SetClampStep(true, 0.15f);
    SetAdaptiveStep(0.01f, 0.1f);
    CSystem system;
    auto g = std::make_shared<CGroup>(Model(100.f), 100);
    g->AddEmitter(Emitter(TVec3(), 1000.f));
    system.AddGroup(g);
    system.Update(0.0078125f);  // below the minimum: carried
    EXPECT_EQ(0u, g->GetNbParticles());
    EXPECT_EQ(0.0078125f, system.GetCarriedTime());
    system.Update(0.0078125f);  // 1/64 s: one step of 15 particles
    EXPECT_EQ(15u, g->GetNbParticles());
    EXPECT_EQ(0.f, system.GetCarriedTime());
    system.Update(1.f);  // cut to 0.15 s: one step of 0.1 s, 0.05 s carried
    EXPECT_EQ(100u, g->GetNbParticles());
    EXPECT_NEAR(0.05f, system.GetCarriedTime(), 1e-6f);
}

TEST_F(ParticleLayer, PrewarmStepsAreClampedToOneAdvanceEach) {
    // Three prewarm steps of 4 s (prewarm 10) under the game's settings:
    // 0.45 s of effect time, run as four sub-steps of 0.1 s and 0.05 s carried.
    SetClampStep(true, 0.15f);
    SetAdaptiveStep(0.01f, 0.1f);
    CSystem system;
    auto g = std::make_shared<CGroup>(Model(100.f), 100);
    g->AddEmitter(Emitter(TVec3(), 10.f));
    system.AddGroup(g);
    // The loop runs for done = 0, 4 and 8. Each 4 s is cut to 0.15 s before the carried time is
    // added: the sub-steps number 1, 2 and 1, with 0.05 s, nothing and 0.05 s carried. Were the
    // carry added before the cut, the second update would run one sub-step and three particles
    // would be born.
    for (int done = 0; done < 10; done += 4)
        system.Update(4.f);
    ASSERT_EQ(4u, g->GetNbParticles());
    float oldest = 0.f;
    for (uint32_t i = 0; i < g->GetNbParticles(); ++i)
        oldest = std::max(oldest, g->GetParticle(i).age);
    // Born at the end of the first sub-step, aged by the three after it.
    EXPECT_NEAR(0.3f, oldest, 1e-4f);
    EXPECT_NEAR(0.05f, system.GetCarriedTime(), 1e-4f);
}

TEST_F(ParticleLayer, ParticlesFallAndMove) {
    CGroup g(Model(100.f), 10);
    g.SetGravity(TVec3(0.f, 10.f, 0.f));
    TEmitterPtr e = Emitter(TVec3(5.f, 5.f, 0.f), 10.f, TVec3(1.f, 0.f, 0.f), 2.f);
    e->SetTank(1);
    g.AddEmitter(e);
    // The particle is born at the end of this step and has not moved yet, so the next step alone
    // decides its position.
    g.Update(0.1f);
    ASSERT_EQ(1u, g.GetNbParticles());
    g.Update(0.5f);
    const TParticle& p = g.GetParticle(0);
    EXPECT_NEAR(6.f, p.position.X, 1e-4f);
    // Speed is updated before position. With the speed from before the step, Y would still be 5.
    EXPECT_NEAR(7.5f, p.position.Y, 1e-4f);  // speed 5 after the step, times 0.5
}

TEST_F(ParticleLayer, DestroyerKillsInsideItsZone) {
    CGroup g(Model(100.f), 100);
    TEmitterPtr e = Emitter(TVec3(0.f, 0.f, 0.f), 100.f, TVec3(1.f, 0.f, 0.f), 10.f);
    g.AddEmitter(e);
    auto d = std::make_shared<CDestroyer>();
    // The second vector is the full size, so the box covers X from 8 to 12. A particle moves 0.1 a
    // step and cannot jump over it.
    d->SetZone(std::make_shared<CAABoxZone>(TVec3(10.f, 0.f, 0.f), TVec3(4.f, 100.f, 100.f)));
    g.AddModifier(d);
    for (int i = 0; i < 300; ++i)
        g.Update(0.01f);
    for (uint32_t i = 0; i < g.GetNbParticles(); ++i)
        EXPECT_LT(g.GetParticle(i).position.X, 8.f);
    // A particle needs about 80 steps to reach the box and one is born in each step, so some 80
    // are alive at a time. This check keeps the loop above from passing on an empty group.
    EXPECT_GT(g.GetNbParticles(), 50u);
}

TEST_F(ParticleLayer, ObstacleBouncesOffItsBorder) {
    CGroup g(Model(100.f), 10);
    TEmitterPtr e = Emitter(TVec3(0.f, 0.f, 0.f), 100.f, TVec3(0.f, 1.f, 0.f), 10.f);
    e->SetTank(1);
    g.AddEmitter(e);
    auto o = std::make_shared<CObstacle>();
    // The normal points back at the particle, which comes from Y = 0 towards the border at Y = 5.
    o->SetZone(std::make_shared<CPlaneZone>(TVec3(0.f, 5.f, 0.f), TVec3(0.f, -1.f, 0.f)));
    o->SetBouncingRatio(0.5f);
    g.AddModifier(o);
    g.Update(0.01f);
    for (int i = 0; i < 8; ++i)
        g.Update(0.1f);  // reaches y = 5 during the sixth step
    const TParticle& p = g.GetParticle(0);
    // The speed of 10 is reversed and halved by the ratio. The position has wide bounds, because
    // rounding decides in which step the border is crossed.
    EXPECT_NEAR(-5.f, p.velocity.Y, 1e-4f);
    EXPECT_LT(p.position.Y, 5.f);
    EXPECT_GT(p.position.Y, 3.f);
}

// TRIGGER_ALWAYS is refused by the return value alone, and the obstacle keeps the trigger it had.
TEST_F(ParticleLayer, NegativeBouncingIsZero) {
    CObstacle o;
    o.SetBouncingRatio(-2.f);
    EXPECT_EQ(0.f, o.GetBouncingRatio());
    EXPECT_FALSE(o.SetTrigger(TRIGGER_ALWAYS));
    EXPECT_EQ(uint32_t(TRIGGER_INTERSECT_ZONE), o.GetTrigger());
}

// In the half-second step the angle grows by a quarter turn, from the X axis to the Y axis, and
// the distance falls from 10 to 8. Four more such steps bring it to 0, inside the eye of radius 1;
// the fifth is to spare.
TEST_F(ParticleLayer, VortexTurnsParticlesAndKillsThemInItsEye) {
    CGroup g(Model(100.f), 10);
    TEmitterPtr e = Emitter(TVec3(10.f, 0.f, 0.f), 1000.f);
    e->SetTank(1);
    g.AddEmitter(e);
    auto v = std::make_shared<CVortex>();
    v->SetDirection(TVec3(0.f, 0.f, 1.f));
    v->SetRotationSpeed(3.14159265f, true);  // half a turn a second
    v->SetAttractionSpeed(4.f, true);        // 4 units a second towards the axis
    v->SetEyeRadius(1.f);
    v->EnableParticleKilling(true);
    g.AddModifier(v);
    g.Update(0.01f);
    ASSERT_EQ(1u, g.GetNbParticles());
    g.Update(0.5f);
    ASSERT_EQ(1u, g.GetNbParticles());
    const TParticle& p = g.GetParticle(0);
    EXPECT_NEAR(0.f, p.position.X, 1e-3f);  // a quarter turn
    EXPECT_NEAR(8.f, p.position.Y, 1e-3f);  // 2 units closer
    for (int i = 0; i < 5; ++i)
        g.Update(0.5f);
    EXPECT_EQ(0u, g.GetNbParticles());  // at distance 0 < eye
}

TEST_F(ParticleLayer, ModelParametersFollowTheirKind) {
    const uint32_t all = ParamBit(PARAM_RED) | ParamBit(PARAM_SIZE) | ParamBit(PARAM_ALPHA) | ParamBit(PARAM_ANGLE);
    // The masks are, in order, enabled, changing from a start to an end value, random, and driven
    // by a curve. Red is in the first mask alone and so stays constant.
    auto m = std::make_shared<CModel>(all, ParamBit(PARAM_SIZE), ParamBit(PARAM_ANGLE), ParamBit(PARAM_ALPHA));
    m->SetLifeTime(2.f, 2.f);
    m->SetParam(PARAM_RED, 0.25f);
    m->SetParam(PARAM_SIZE, 10.f, 30.f);
    m->SetParam(PARAM_ANGLE, 1.f, 2.f);
    m->GetInterpolator(PARAM_ALPHA)->AddEntry(0.f, 0.f);
    m->GetInterpolator(PARAM_ALPHA)->AddEntry(1.f, 1.f);
    // A parameter that is not enabled refuses a value, and the particle's mass stays 1, as checked
    // at the end. Size has no curve because it is not in the last mask.
    EXPECT_FALSE(m->SetParam(PARAM_MASS, 3.f));
    EXPECT_EQ(nullptr, m->GetInterpolator(PARAM_SIZE));
    CGroup g(m, 10);
    TEmitterPtr e = Emitter(TVec3(), 1000.f);
    e->SetTank(1);
    g.AddEmitter(e);
    g.Update(0.01f);
    g.Update(0.5f);
    const TParticle& p = g.GetParticle(0);
    EXPECT_FLOAT_EQ(0.25f, p.params[PARAM_RED]);
    // At age 0.5 of a life of 2 the particle is a quarter through: 10 + 20 * 0.25 = 15. The alpha
    // curve read at the same quarter gives 0.25.
    EXPECT_NEAR(15.f, p.params[PARAM_SIZE], 1e-4f);
    EXPECT_NEAR(0.25f, p.params[PARAM_ALPHA], 1e-4f);
    EXPECT_GE(p.params[PARAM_ANGLE], 1.f);
    EXPECT_LT(p.params[PARAM_ANGLE], 2.f);
    EXPECT_EQ(1.f, p.params[PARAM_MASS]);
}

TEST_F(ParticleLayer, LoopingCurvesWrap) {
    CInterpolator c;
    c.AddEntry(0.f, 0.f);
    c.AddEntry(1.f, 10.f);
    // Past its last entry a curve holds the last value. With looping, 1.25 wraps to 0.25 and gives
    // 2.5.
    EXPECT_FLOAT_EQ(10.f, c.Value(1.25f, 0.f, -1.f));
    c.EnableLooping(true);
    EXPECT_FLOAT_EQ(2.5f, c.Value(1.25f, 0.f, -1.f));
    CInterpolator s;
    // Each entry holds a low and a high value, and the second argument of Value picks between
    // them. Five samples over a length of 1 put one right on the peak at 0.25, where the low value
    // is 0 + 1 and the high one 10 + 3.
    s.GenerateSinCurve(1.f, 1.f, 3.f, 0.f, 10.f, 0.f, 1.f, 5);
    ASSERT_EQ(5u, s.GetEntries().size());
    EXPECT_NEAR(1.f, s.Value(0.25f, 0.f, 0.f), 1e-5f);
    EXPECT_NEAR(13.f, s.Value(0.25f, 1.f, 0.f), 1e-5f);
}

struct TZoneCase {
    const char* name;
    std::shared_ptr<CZone> zone;
    TVec3 inside;
    TVec3 outside;
};

// A plane zone holds the side its normal points away from, so Y = 0 is inside a plane at Y = 1
// with an upward normal. A path that does not move never intersects, and both result pointers may
// be null.
TEST_F(ParticleLayer, ZonesPlacePointsAndTestThem) {
    const TZoneCase cases[] = {
        {"sphere", std::make_shared<CSphereZone>(TVec3(1.f, 2.f, 3.f), 2.f), TVec3(1.f, 3.f, 3.f), TVec3(4.f, 2.f, 3.f)},
        {"box", std::make_shared<CAABoxZone>(TVec3(0.f, 0.f, 0.f), TVec3(2.f, 4.f, 6.f)), TVec3(0.9f, 1.9f, 2.9f),
         TVec3(1.1f, 0.f, 0.f)},
        {"plane", std::make_shared<CPlaneZone>(TVec3(0.f, 1.f, 0.f), TVec3(0.f, 1.f, 0.f)), TVec3(5.f, 0.f, 5.f),
         TVec3(0.f, 2.f, 0.f)},
    };
    for (const TZoneCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.zone->Contains(c.inside));
        EXPECT_FALSE(c.zone->Contains(c.outside));
        TVec3 hit, normal;
        EXPECT_TRUE(c.zone->Intersects(c.outside, c.inside, &hit, &normal));
        EXPECT_FALSE(c.zone->Intersects(c.inside, c.inside, nullptr, nullptr));
        for (int i = 0; i < 50; ++i)
            EXPECT_TRUE(c.zone->Contains(c.zone->RandomPoint(true)));
    }
    CSphereZone sphere(TVec3(0.f, 0.f, 0.f), 3.f);
    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR(3.f, sphere.RandomPoint(false).getLength(), 1e-4f);
    // Both paths below cross the ring's plane, at distances 2.5 and 1 from its centre. The second
    // goes through the hole and must not count as a hit.
    CRingZone ring(TVec3(0.f, 0.f, 0.f), TVec3(0.f, 0.f, 1.f), 2.f, 3.f);
    for (int i = 0; i < 20; ++i) {
        const TVec3 p = ring.RandomPoint(true);
        EXPECT_NEAR(0.f, p.Z, 1e-5f);
        EXPECT_GE(p.getLength(), 2.f - 1e-4f);
        EXPECT_LE(p.getLength(), 3.f + 1e-4f);
    }
    EXPECT_TRUE(ring.Intersects(TVec3(2.5f, 0.f, 1.f), TVec3(2.5f, 0.f, -1.f), nullptr, nullptr));
    EXPECT_FALSE(ring.Intersects(TVec3(1.f, 0.f, 1.f), TVec3(1.f, 0.f, -1.f), nullptr, nullptr));
    CLineZone line(TVec3(0.f, 0.f, 0.f), TVec3(4.f, 0.f, 0.f));
    // SetPosition moves the middle of the line and keeps its length, so X now runs from 8 to 12.
    line.SetPosition(TVec3(10.f, 10.f, 0.f));
    EXPECT_EQ(TVec3(8.f, 10.f, 0.f), line.GetBound1());
    const TVec3 p = line.RandomPoint(true);
    EXPECT_NEAR(10.f, p.Y, 1e-5f);
    EXPECT_GE(p.X, 8.f);
    EXPECT_LE(p.X, 12.f);
}

// The angles are full openings of the cone, so 0.5 lets a direction lean at most 0.25 from the
// axis. The particle does not come from a group here, so its mass is set by hand; a force of 1
// then gives a speed of 1.
TEST_F(ParticleLayer, SphericEmittersThrowInsideTheirCone) {
    CSphericEmitter e(TVec3(0.f, -1.f, 0.f), 0.f, 0.5f);
    e.SetZone(std::make_shared<CPointZone>(TVec3()));
    e.SetForce(1.f, 1.f);
    for (int i = 0; i < 50; ++i) {
        TParticle p;
        p.params[PARAM_MASS] = 1.f;
        e.Emit(p);
        EXPECT_GE(-p.velocity.Y, std::cos(0.25f) - 1e-4f);
    }
}

TEST_F(ParticleLayer, TheSameSeedGivesTheSameRun) {
    auto run = [](uint32_t seed) {
        Orv::InitRandomWithSeed(seed);
        CGroup g(Model(100.f), 100);
        auto e = std::make_shared<CNormalEmitter>();
        e->SetZone(std::make_shared<CSphereZone>(TVec3(), 5.f), true);
        e->SetFlow(50.f);
        e->SetForce(1.f, 3.f);
        g.AddEmitter(e);
        for (int i = 0; i < 10; ++i)
            g.Update(0.05f);
        return g.GetParticle(g.GetNbParticles() - 1).position;
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

} // namespace
