// The envelope animator on a real widget of a test scene: values over time
// for the shapes, loop, speed, user points and auto_p_s, the field
// conversions, reading from an animators.xml element, and the edges
// (no setter, no course, a start before the scene clock).
#include "Scenery/widget/WidgetTestSupport.h"

#include <cmath>

#include "Scenery/animator/EnvelopeAnimator.h"
#include "platform/Random.h"

namespace {

using namespace WidgetTest;
using Orv::CEnvelopeAnimator;
using Orv::CWidget;

typedef boost::shared_ptr<CEnvelopeAnimator> TEnvelopePtr;

class EnvelopeAnimator : public CWidgetTest {
protected:
    void SetUp() override {
        CWidgetTest::SetUp();
        w = scene->AddTop(Uid(1), "target");
        w->scale.set(1.f, 1.f);
        w->rgba = Orv::TColor_t(255, 255, 255, 255);
    }

    // An envelope on field X from a0 to a1, attached at the scene time clock.
    TEnvelopePtr Attach(int envelope, float a0, float a1, uint64_t duration, float speed, bool loop,
                        uint64_t clock, int field = Generated::AnimatorField_x) {
        TEnvelopePtr e(new CEnvelopeAnimator());
        e->animatorfield = static_cast<Generated::AnimatorField>(field);
        e->envelope = static_cast<Generated::EnvelopeType>(envelope);
        e->a_start = a0;
        e->a_end = a1;
        e->duration = duration;
        e->speed = speed;
        e->SetLoop(loop);
        scene->clock = clock;
        w->AddAnimator(e);
        return e;
    }

    CWidget* w = nullptr;
};

struct TStep {
    uint64_t now;
    float x;       // the field after the update
    bool running;  // what Update answers
};

void ExpectSteps(CEnvelopeAnimator& e, CWidget* w, const std::vector<TStep>& steps, const char* what) {
    for (const TStep& s : steps) {
        EXPECT_EQ(e.Update(s.now), s.running) << what << " at " << s.now;
        EXPECT_NEAR(w->GetX(), s.x, 1e-3f) << what << " at " << s.now;
    }
}

TEST_F(EnvelopeAnimator, LinearRunsOnceLoopsOrRunsAtSpeed) {
    {
        auto e = Attach(Generated::EnvelopeType_linear, 0.f, 100.f, 1000, 0.001f, false, 2000);
        EXPECT_EQ(e->GetStartTime(), 2000u);
        EXPECT_EQ(e->GetEndTime(), 3000u);
        ExpectSteps(*e, w, {{2000, 0.f, true}, {2500, 50.f, true}, {3000, 100.f, true}, {3001, 100.f, false}},
                    "once");
        EXPECT_FALSE(e->IsStarted());
    }
    {
        auto e = Attach(Generated::EnvelopeType_linear, 0.f, 100.f, 1000, 0.001f, true, 2000);
        ExpectSteps(*e, w, {{2500, 50.f, true}, {3000, 100.f, true}, {3500, 50.f, true}, {9250, 25.f, true}},
                    "loop");
    }
    {
        // Speed without a duration: reaches the end value 500 ms after the start and stays.
        auto e = Attach(Generated::EnvelopeType_linear, 0.f, 100.f, 0, 0.002f, false, 0);
        ExpectSteps(*e, w, {{250, 50.f, true}, {500, 100.f, true}, {60000, 100.f, true}}, "speed");
    }
    {
        // Speed 0 and duration 0 (possible from a file): no course, the start value holds.
        auto e = Attach(Generated::EnvelopeType_linear, 10.f, 100.f, 0, 0.f, false, 0);
        ExpectSteps(*e, w, {{0, 10.f, true}, {5000, 10.f, true}}, "no course");
    }
    {
        // A delayed start leaves the field alone until it comes.
        w->SetX(-7.f);
        TEnvelopePtr e(new CEnvelopeAnimator());
        e->animatorfield = Generated::AnimatorField_x;
        e->a_end = 100.f;
        e->duration = 100;
        e->starttime = 400;
        scene->clock = 1000;
        w->AddAnimator(e);
        ExpectSteps(*e, w, {{1399, -7.f, true}, {1450, 50.f, true}, {1501, 100.f, false}}, "delay");
    }
}

// The engine's own fades, pops and turns: the field from one value to the
// other, the shape's 0..1 mapped onto them, after a delay.
TEST_F(EnvelopeAnimator, MadeEnvelopeTakesTheFieldFromOneValueToTheOther) {
    w->SetX(-7.f);
    auto e = Orv::MakeEnvelope(Generated::AnimatorField_x, Generated::EnvelopeType_linear, 40.f, -60.f, 200, 1000);
    EXPECT_EQ(e->animatortype, Generated::_AnimatorType_envelope);
    scene->clock = 1000;
    w->AddAnimator(e);
    EXPECT_EQ(e->GetEndTime(), 2200u);
    ExpectSteps(*e, w, {{1199, -7.f, true}, {1200, 40.f, true}, {1700, -10.f, true}, {2201, -60.f, false}},
                "linear");
    w->ClearAnimators();

    // A user shape's points give the share of the way.
    auto pop = Orv::MakeEnvelope(Generated::AnimatorField_x, Generated::EnvelopeType_user, 100.f, 200.f, 0, 1000);
    pop->GetPoints() = {Orv::TVec2f(0.f, 1.5f), Orv::TVec2f(1.f, 0.5f)};
    scene->clock = 0;
    w->AddAnimator(pop);
    ExpectSteps(*pop, w, {{0, 250.f, true}, {500, 200.f, true}, {1001, 150.f, false}}, "user");
}

TEST_F(EnvelopeAnimator, ShapesAtTheirEnds) {
    struct TCase {
        int envelope;
        float attn;
        float atHalf;  // S(0.5)
        float atEnd;   // S(1), written after the end time
    };
    // from 0 to 100
    const std::vector<TCase> cases = {
        {Generated::EnvelopeType_linear, 0.f, 50.f, 100.f},
        {Generated::EnvelopeType_sin, 0.f, 100.f, 50.f},
        {Generated::EnvelopeType_cos, 0.f, 50.f, 0.f},
        {Generated::EnvelopeType_oscil, 0.f, 50.f, 100.f},
        // attn 2: the swing around the middle shrinks by 2t + 1.
        {Generated::EnvelopeType_oscil, 2.f, 50.f, 50.f + 50.f / 3.f},
        {99, 0.f, 0.f, 0.f},
    };
    for (const TCase& c : cases) {
        auto e = Attach(c.envelope, 0.f, 100.f, 1000, 0.001f, false, 0);
        e->attn = c.attn;
        e->Update(500);
        EXPECT_NEAR(w->GetX(), c.atHalf, 1e-3f) << c.envelope;
        EXPECT_FALSE(e->Update(1001));
        EXPECT_NEAR(w->GetX(), c.atEnd, 1e-3f) << c.envelope;
        w->ClearAnimators();
    }
    // "oscil" past t = 1 swings around the middle with a shrinking amplitude.
    auto e = Attach(Generated::EnvelopeType_oscil, 0.f, 100.f, 0, 0.001f, false, 0);
    e->attn = 1.f;
    e->Update(2000);  // t = 2: 50 - cos(2π)·50 / 3
    EXPECT_NEAR(w->GetX(), 50.f - 50.f / 3.f, 1e-3f);
}

TEST_F(EnvelopeAnimator, UserPointsFollowTheirPolyline) {
    TEnvelopePtr e(new CEnvelopeAnimator());
    e->a_start = 0.f;
    e->a_end = 10.f;
    e->GetPoints() = {{0.f, 0.f}, {0.5f, 1.f}, {1.f, 0.f}};
    const std::vector<std::pair<float, float>> polyline = {
        {0.f, 0.f}, {0.25f, 0.5f}, {0.5f, 1.f}, {0.75f, 0.5f}, {1.f, 0.f}};
    for (const auto& [u, y] : polyline)
        EXPECT_NEAR(e->Polyline(u), y, 1e-6f) << u;
    e->envelope = Generated::EnvelopeType_user;
    EXPECT_NEAR(e->Shape(0.25f), 5.f, 1e-5f);
    EXPECT_NEAR(e->Shape(1.f), 0.f, 1e-5f);
    EXPECT_NEAR(e->Shape(3.f), 0.f, 1e-5f);  // clamped to the last point

    // Points that start late: a u before them extends the first segment.
    e->GetPoints() = {{0.2f, 0.f}, {0.6f, 1.f}, {1.f, 1.f}};
    EXPECT_NEAR(e->Polyline(0.f), -0.5f, 1e-6f);
    // Two points on one x: the step's first value, never a division by zero.
    e->GetPoints() = {{0.f, 0.f}, {0.5f, 0.2f}, {0.5f, 0.8f}, {1.f, 1.f}};
    EXPECT_TRUE(std::isfinite(e->Polyline(0.5f)));
    // A single point, and none: the one y, and a_start.
    e->GetPoints() = {{0.3f, 0.7f}};
    EXPECT_NEAR(e->Polyline(0.9f), 0.7f, 1e-6f);
    e->GetPoints().clear();
    EXPECT_NEAR(e->Shape(0.5f), 0.f, 1e-6f);
    e->a_start = 4.f;
    EXPECT_NEAR(e->Shape(0.5f), 4.f, 1e-6f);
}

TEST_F(EnvelopeAnimator, RandomShapeDrawsFromTheSeededGenerator) {
    auto draw = [&] {
        Orv::InitRandomWithSeed(1234);
        std::vector<float> out;
        TEnvelopePtr e(new CEnvelopeAnimator());
        e->envelope = Generated::EnvelopeType_rnd;
        e->a_start = 10.f;
        e->a_end = 20.f;
        for (int i = 0; i < 5; ++i)
            out.push_back(e->Shape(0.f));
        return out;
    };
    const std::vector<float> first = draw();
    EXPECT_EQ(first, draw());
    for (float v : first) {
        EXPECT_GE(v, 10.f);
        EXPECT_LT(v, 20.f);
    }
    EXPECT_NE(first[0], first[1]);
}

TEST_F(EnvelopeAnimator, FieldsAreWrittenWithTheirConversions) {
    struct TCase {
        int field;
        float value;
        std::function<float()> read;
        float expected;
    };
    const std::vector<TCase> cases = {
        {Generated::AnimatorField_y, 12.5f, [&] { return w->GetY(); }, 12.5f},
        {Generated::AnimatorField_angle, 90.f, [&] { return w->GetRotation().GetRadians(); }, 1.5707964f},
        {Generated::AnimatorField_width, 33.f, [&] { return w->GetWidth(); }, 33.f},
        {Generated::AnimatorField_height, 44.f, [&] { return w->GetHeight(); }, 44.f},
        {Generated::AnimatorField_scale, 2.f, [&] { return w->GetScaleX() + w->GetScaleY(); }, 4.f},
        {Generated::AnimatorField_scale_x, 3.f, [&] { return w->GetScaleX(); }, 3.f},
        {Generated::AnimatorField_scale_y, 0.5f, [&] { return w->GetScaleY(); }, 0.5f},
        {Generated::AnimatorField_alpha, 0.5f, [&] { return float(w->GetAlpha()); }, 127.f},
        {Generated::AnimatorField_red, 0.5f, [&] { return float(w->GetRed()); }, 127.f},
        {Generated::AnimatorField_green, 0.999f, [&] { return float(w->GetGreen()); }, 254.f},
        {Generated::AnimatorField_blue, 0.f, [&] { return float(w->GetBlue()); }, 0.f},
    };
    for (const TCase& c : cases) {
        // A constant shape: from and to the value.
        auto e = Attach(Generated::EnvelopeType_linear, c.value, c.value, 1000, 0.001f, false, 0, c.field);
        EXPECT_EQ(e->GetAnimatedField(), c.field);
        EXPECT_TRUE(e->Update(10));
        EXPECT_NEAR(c.read(), c.expected, 1e-5f) << "field " << c.field;
        w->ClearAnimators();
    }
}

TEST_F(EnvelopeAnimator, FieldWithoutSetterWritesNothingAndEnds) {
    w->SetX(3.f);
    // Field 0 binds a setter that does nothing: the envelope runs its course.
    auto none = Attach(Generated::EnvelopeType_linear, 0.f, 100.f, 1000, 0.001f, false, 0,
                       Generated::AnimatorField_badvalue);
    EXPECT_TRUE(none->HasSetter());
    EXPECT_TRUE(none->Update(500));
    EXPECT_EQ(w->GetX(), 3.f);
    // A field outside the table binds none: the first update ends it.
    auto bad = Attach(Generated::EnvelopeType_linear, 0.f, 100.f, 1000, 0.001f, false, 0, 13);
    EXPECT_FALSE(bad->HasSetter());
    EXPECT_FALSE(bad->Update(500));
    EXPECT_EQ(w->GetX(), 3.f);
    // Never attached: nothing to drive.
    CEnvelopeAnimator loose;
    EXPECT_FALSE(loose.Update(0));
}

TEST_F(EnvelopeAnimator, AutoStartTakesTheFieldsValueOnce) {
    w->SetAlphaF(0.3f);
    auto alpha = Attach(Generated::EnvelopeType_linear, 0.f, 1.f, 1000, 0.001f, false, 0,
                        Generated::AnimatorField_alpha);
    alpha->auto_p_s = true;
    alpha->Update(0);
    EXPECT_NEAR(alpha->p_start, 76.f / 255.f, 1e-6f);
    EXPECT_NEAR(w->GetAlpha(), 76, 1);
    alpha->Update(500);  // half way from 0.298 to 1
    EXPECT_NEAR(w->GetAlpha(), 165, 1);
    w->ClearAnimators();

    w->SetRotation(Orv::TAngle(1.5707964f));
    auto angle = Attach(Generated::EnvelopeType_linear, 0.f, 0.f, 1000, 0.001f, false, 0,
                        Generated::AnimatorField_angle);
    angle->auto_p_s = true;
    angle->Update(0);
    EXPECT_NEAR(angle->p_start, 90.f, 1e-4f);
}

TEST_F(EnvelopeAnimator, RewindStartsIntoTheCourseButNeverBeforeZero) {
    struct TCase {
        uint64_t clock, rewind, start;
    };
    for (const TCase& c : std::vector<TCase>{{2000, 500, 1500}, {2000, 2000, 0}, {2000, 5000, 0}, {0, 0, 0}}) {
        TEnvelopePtr e(new CEnvelopeAnimator());
        e->duration = 1000;
        e->SetRewind(c.rewind);
        scene->clock = c.clock;
        w->AddAnimator(e);
        EXPECT_EQ(e->GetStartTime(), c.start) << c.rewind;
        EXPECT_EQ(e->GetEndTime(), c.start + 1000) << c.rewind;
    }
}

TEST_F(EnvelopeAnimator, ReadsVertexChildrenAndClonesEverything) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(
        "<Animator uid='00000000-0000-0000-0000-0000000000e1' animatortype='envelope' _name='pulse'"
        " animatorfield='alpha' envelope='user' duration='800' a_start='0.2' a_end='1'>"
        "<Vertex x='0' y='0'/><Vertex x='0.5' y='1'/><Other x='9' y='9'/><Vertex x='1' y='0'/></Animator>"));
    std::unique_ptr<Orv::IWidgetAnimator> made(Orv::CreateAnimator("envelope"));
    auto* e = dynamic_cast<CEnvelopeAnimator*>(made.get());
    ASSERT_NE(e, nullptr);
    e->Read(doc.first_child());
    EXPECT_EQ(e->GetName(), "pulse");
    EXPECT_EQ(e->GetAnimatorType(), 1);
    EXPECT_EQ(e->GetAnimatedField(), Generated::AnimatorField_alpha);
    ASSERT_EQ(e->GetPoints().size(), 3u);
    EXPECT_EQ(e->GetPoints()[1], Orv::TVec2f(0.5f, 1.f));

    e->SetLoop(true);
    scene->clock = 100;
    e->SetWidget(w);
    std::unique_ptr<Orv::IWidgetAnimator> copyHolder(e->Clone());
    auto* copy = dynamic_cast<CEnvelopeAnimator*>(copyHolder.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPoints(), e->GetPoints());
    EXPECT_EQ(copy->GetEndTime(), 900u);
    EXPECT_TRUE(copy->HasSetter());
    EXPECT_TRUE(copy->GetLoop());
    EXPECT_TRUE(copy->Update(300));  // u = 0.25: 0.2 + 0.5 × 0.8
    EXPECT_NEAR(w->GetAlphaF(), 0.6f, 0.004f);
}

} // namespace
