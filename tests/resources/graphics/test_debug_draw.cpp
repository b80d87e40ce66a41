// Line clipping against rectangles and outlines drawn through the driver.
#include "GraphicsTestSupport.h"

#include <cmath>

#include "resources/DebugDraw.h"

using namespace OrvGfxTest;
using irr::core::rectf;
using irr::core::vector2df;

TEST(ClipLine, CasesAgainstARectangle) {
    // The right and bottom edges are exclusive: 20 is outside, so clipped ends stop at 19. The
    // last case lies on x + y = 25 and therefore enters at (6, 19) and leaves at (19, 6).
    const rectf r(0.f, 0.f, 20.f, 20.f);
    const struct {
        vector2df a, b;
        int result;
        // Compared only when result is 0; for the rejected line (-1) they just repeat the input.
        vector2df wa, wb;
    } cases[] = {
        {{-10, 5}, {50, 5}, 0, {0, 5}, {19, 5}},
        {{-10, -10}, {-5, -5}, -1, {-10, -10}, {-5, -5}},
        {{2, 3}, {10, 12}, 0, {2, 3}, {10, 12}},
        {{5, -10}, {5, 30}, 0, {5, 0}, {5, 19}},      // vertical: no division by zero
        {{-10, -10}, {30, 30}, 0, {0, 0}, {19, 19}},  // through a corner
        {{-5, 30}, {30, -5}, 0, {19, 6}, {6, 19}},
    };
    for (const auto& c : cases) {
        vector2df a = c.a, b = c.b;
        EXPECT_EQ(Orv::ClipLine(r, a, b), c.result);
        // Checked for the rejected line too, which skips the distance checks below.
        for (const vector2df* p : {&a, &b})
            EXPECT_FALSE(std::isnan(p->X) || std::isnan(p->Y));
        if (c.result == 0) {
            // Each end lands on the expected point, whichever end moved.
            const bool same = a.getDistanceFrom(c.wa) < 1e-3f && b.getDistanceFrom(c.wb) < 1e-3f;
            const bool swapped = a.getDistanceFrom(c.wb) < 1e-3f && b.getDistanceFrom(c.wa) < 1e-3f;
            EXPECT_TRUE(same || swapped) << a.X << "," << a.Y << " " << b.X << "," << b.Y;
        }
    }
    // x = 20 already counts as outside, matching the clip to 19, and a point beyond a corner
    // carries both side bits.
    EXPECT_EQ(Orv::ComputeOutCode({20.f, 5.f}, r), Orv::OUT_RIGHT);
    EXPECT_EQ(Orv::ComputeOutCode({19.f, 19.f}, r), 0);
    EXPECT_EQ(Orv::ComputeOutCode({-1.f, -1.f}, r), Orv::OUT_LEFT | Orv::OUT_TOP);
}

class DebugDrawTest : public CGraphicsTest {};

TEST_F(DebugDrawTest, RectOutlineThroughTheDriver) {
    OpenDevice();
    BeginFrame(SColor(255, 0, 0, 0));
    // Half coordinates aim at pixel centres, so 10.5 should light column or row 10 rather than
    // depend on rounding at a pixel border.
    Orv::DrawRect(10.5f, 10.5f, 50.5f, 30.5f, 0xFFFF0000u);
    Orv::DrawLineWithDriver(driver(), 100.5f, 5.5f, 100.5f, 60.5f, 0xFF00FF00u);
    EndFrame();
    const SColor red(255, 255, 0, 0), black(255, 0, 0, 0);
    // One sample near the middle of each side; corners are not tested.
    EXPECT_TRUE(Near(Pixel(30, 10), red));
    EXPECT_TRUE(Near(Pixel(30, 30), red));
    EXPECT_TRUE(Near(Pixel(10, 20), red));
    EXPECT_TRUE(Near(Pixel(50, 20), red));
    // Stays background because the rectangle is outlined, not filled.
    EXPECT_TRUE(Near(Pixel(30, 20), black));
    EXPECT_TRUE(Near(Pixel(100, 30), SColor(255, 0, 255, 0)));
}
