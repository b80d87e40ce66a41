#include "resources/DebugDraw.h"

using namespace irr;

namespace Orv {

void DrawLineWithDriver(video::IVideoDriver* driver, float x0, float y0, float x1, float y1, uint32_t color) {
    if (!driver)
        return;
    driver->setMaterial(GetMaterial2D());
    driver->draw3DLine(core::vector3df(x0, y0, 15.f), core::vector3df(x1, y1, 15.f), video::SColor(color));
}

void DrawLine(float x0, float y0, float x1, float y1, uint32_t color) {
    DrawLineWithDriver(GetSpriteDriver(), x0, y0, x1, y1, color);
}

void DrawRectWithDriver(video::IVideoDriver* driver, float x0, float y0, float x1, float y1, uint32_t color) {
    DrawLineWithDriver(driver, x0, y0, x1, y0, color);
    DrawLineWithDriver(driver, x1, y0, x1, y1, color);
    DrawLineWithDriver(driver, x1, y1, x0, y1, color);
    DrawLineWithDriver(driver, x0, y1, x0, y0, color);
}

void DrawRect(float x0, float y0, float x1, float y1, uint32_t color) {
    DrawRectWithDriver(GetSpriteDriver(), x0, y0, x1, y1, color);
}

int ComputeOutCode(const core::vector2df& p, const core::rectf& r) {
    int code = 0;
    // Each bit on its own: a point can be left of a rectangle narrower than
    // one pixel and right of it at the same time.
    if (p.X < r.UpperLeftCorner.X)
        code |= OUT_LEFT;
    if (p.X > r.LowerRightCorner.X - 1.f)
        code |= OUT_RIGHT;
    if (p.Y < r.UpperLeftCorner.Y)
        code |= OUT_TOP;
    if (p.Y > r.LowerRightCorner.Y - 1.f)
        code |= OUT_BOTTOM;
    return code;
}

int ClipLine(const core::rectf& r, core::vector2df& p0, core::vector2df& p1) {
    const float left = r.UpperLeftCorner.X, top = r.UpperLeftCorner.Y;
    const float right = r.LowerRightCorner.X - 1.f, bottom = r.LowerRightCorner.Y - 1.f;
    int c0 = ComputeOutCode(p0, r);
    int c1 = ComputeOutCode(p1, r);
    // Each point reaches the rectangle in at most two moves; the cap only
    // guards against rounding ping-pong.
    for (int moves = 0; c0 != 0 || c1 != 0; ++moves) {
        if ((c0 & c1) || moves >= 8)
            return -1;
        core::vector2df& p = c0 ? p0 : p1;
        int& c = c0 ? c0 : c1;
        // Move along the segment to the edge; the code is computed afresh after
        // each move, and a segment parallel to an edge never divides by zero.
        if (c & (OUT_LEFT | OUT_RIGHT)) {
            const float edge = (c & OUT_LEFT) ? left : right;
            const float dx = p0.X - p1.X;
            if (dx != 0.f)
                p.Y += (p0.Y - p1.Y) * (edge - p.X) / dx;
            p.X = edge;
            c = ComputeOutCode(p, r);
        } else if (c & (OUT_TOP | OUT_BOTTOM)) {
            const float edge = (c & OUT_TOP) ? top : bottom;
            const float dy = p0.Y - p1.Y;
            if (dy != 0.f)
                p.X += (p0.X - p1.X) * (edge - p.Y) / dy;
            p.Y = edge;
            c = ComputeOutCode(p, r);
        }
    }
    return 0;
}

} // namespace Orv
