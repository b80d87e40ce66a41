// The path animator on a real widget: forward and backward runs, the pivot
// riding on the path, follow angle with its offset, duration 0 and copies.
#include "Scenery/widget/WidgetTestSupport.h"

#include "Scenery/animator/PathAnimator.h"

namespace {

using namespace WidgetTest;
using Orv::CPathAnimator;
using Orv::CWidget;
using Orv::TVec2f;

typedef boost::shared_ptr<CPathAnimator> TPathPtr;

// A quarter turn, the angle of a path going straight down, since y grows downwards on the screen.
const float kHalfPi = 1.5707964f;

class PathAnimator : public CWidgetTest {
protected:
    void SetUp() override {
        CWidgetTest::SetUp();
        w = scene->AddTop(Uid(1), "moth");
        w->scale.set(1.f, 1.f);
        // A pivot away from the corner shows which point rides the path: at path point (0, 0) the
        // widget itself stands at (-10, -5).
        w->SetPivotXY(10.f, 5.f);
    }

    // Down (0, 0) -> (0, 100), then across to (100, 100); straight segments.
    TPathPtr Attach(uint64_t duration, bool forward, uint64_t clock, uint64_t start = 0) {
        TPathPtr a(new CPathAnimator());
        a->AddPointsF(0.f, 0.f, 0.f, 0.f);
        a->AddPointsF(0.f, 100.f, 0.f, 0.f);
        a->AddPointsF(100.f, 100.f, 0.f, 0.f);
        a->duration = duration;
        a->starttime = start;
        a->SetForward(forward);
        // The clock must be set before AddAnimator, which turns the relative start into an
        // absolute one: clock 1000 and start 200 give 1200.
        scene->clock = clock;
        w->AddAnimator(a);
        return a;
    }

    // Where the pivot is on screen.
    TVec2f Pivot() { return w->GetPosition() + w->GetPivot(); }

    CWidget* w = nullptr;
};

struct TStep {
    uint64_t now;
    TVec2f pivot;
    bool running;
};

// Calls Update directly, and before reading the position, because Update is what moves the widget.
// A false return does not take the animator off the widget, so callers clear it themselves.
void ExpectRun(CPathAnimator& a, CWidget* w, const std::vector<TStep>& steps, const char* what) {
    for (const TStep& s : steps) {
        EXPECT_EQ(a.Update(s.now), s.running) << what << " at " << s.now;
        const TVec2f p = w->GetPosition() + w->GetPivot();
        EXPECT_NEAR(p.X, s.pivot.X, 1e-3f) << what << " at " << s.now;
        EXPECT_NEAR(p.Y, s.pivot.Y, 1e-3f) << what << " at " << s.now;
    }
}

TEST_F(PathAnimator, RunsForwardOrBackwardInItsTime) {
    auto forward = Attach(1000, true, 0);
    EXPECT_EQ(forward->GetEndTime(), 1000u);
    // Both segments are 100 long, so the corner falls at half time and 250 is halfway down the
    // first. The end time itself still counts as running; the first update after it returns false
    // and leaves the pivot on the last point.
    ExpectRun(*forward, w,
              {{0, {0.f, 0.f}, true}, {250, {0.f, 50.f}, true}, {500, {0.f, 100.f}, true},
               {1000, {100.f, 100.f}, true}, {1001, {100.f, 100.f}, false}},
              "forward");
    w->ClearAnimators();
    auto backward = Attach(1000, false, 0);
    ExpectRun(*backward, w,
              {{0, {100.f, 100.f}, true}, {500, {0.f, 100.f}, true}, {750, {0.f, 50.f}, true},
               {1001, {0.f, 0.f}, false}},
              "backward");
}

TEST_F(PathAnimator, WaitsForItsStartAndDurationZeroGoesStraightToTheEnd) {
    // A place off the path: with the pivot (10, 5) it reads as (9, 4), which shows that an early
    // Update moves nothing.
    w->SetPositionXY(-1.f, -1.f);
    auto late = Attach(400, true, 1000, 200);
    EXPECT_EQ(late->GetStartTime(), 1200u);
    EXPECT_EQ(late->GetEndTime(), 1600u);
    ExpectRun(*late, w, {{1100, {9.f, 4.f}, true}, {1400, {0.f, 100.f}, true}}, "delayed");
    w->ClearAnimators();

    w->SetPositionXY(-1.f, -1.f);
    // With no duration the run ends on its start time, so Update returns false at 300 itself, not
    // one unit later as in a timed run.
    auto instant = Attach(0, true, 0, 300);
    ExpectRun(*instant, w, {{299, {9.f, 4.f}, true}, {300, {100.f, 100.f}, false}}, "duration 0");
    w->ClearAnimators();
    auto instantBack = Attach(0, false, 0);
    ExpectRun(*instantBack, w, {{0, {0.f, 0.f}, false}}, "duration 0 backward");
}

TEST_F(PathAnimator, FollowsThePathsDirectionWithItsOffset) {
    struct TCase {
        bool follow;
        float offset;
        uint64_t now;
        float rotation;
    };
    const std::vector<TCase> cases = {
        {true, 0.f, 250, kHalfPi},           // going down
        {true, 0.f, 750, 0.f},               // going right
        {true, 0.5f, 250, kHalfPi + 0.5f},   // plus the offset
        {false, 0.f, 250, -2.f},             // left alone
        {true, 0.f, 1000, -2.f},             // at the last point: left alone
    };
    for (const TCase& c : cases) {
        // The rotation stays on the widget between cases, so it is reset to -2, an angle no case
        // would produce, to show when Update leaves it alone.
        w->SetRotation(Orv::TAngle(-2.f));
        auto a = Attach(1000, true, 0);
        // Both settings are changed after attaching and still count, as Update reads them.
        a->SetFollowAngle(c.follow);
        a->SetAngleOffset(c.offset);
        a->Update(c.now);
        EXPECT_NEAR(w->GetRotation().GetRadians(), c.rotation, 1e-4f) << c.now << " " << c.follow;
        w->ClearAnimators();
    }
}

TEST_F(PathAnimator, CloneCopiesThePathAndTheRunState) {
    auto a = Attach(1000, false, 50);
    a->SetAngleOffset(0.25f);
    std::unique_ptr<Orv::IWidgetAnimator> copy(a->Clone());
    auto* c = dynamic_cast<CPathAnimator*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->points, a->points);
    // The copy keeps the absolute times, 50 + 1000, without being attached again.
    EXPECT_EQ(c->GetEndTime(), 1050u);
    EXPECT_EQ(c->GetAnimatorType(), 0);
    // A change to the original's path does not reach the copy.
    a->AddPointsF(500.f, 500.f, 0.f, 0.f);
    EXPECT_EQ(c->points.size(), 3u);
    EXPECT_TRUE(c->Update(1050));  // backward: at the start of its run, the path's first point
    // The copy was never added to the widget, yet its Update moves it, so Clone carries the widget
    // over too.
    EXPECT_NEAR(Pivot().X, 0.f, 1e-3f);
    EXPECT_NEAR(Pivot().Y, 0.f, 1e-3f);
}

} // namespace
