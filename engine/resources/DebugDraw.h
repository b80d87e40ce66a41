#pragma once
// Debug drawing: 2D lines and rectangle outlines straight through the video
// driver with the default 2D material, and Cohen-Sutherland line clipping.
#include <cstdint>

#include <irrlicht.h>

#include "resources/Sprite.h"  // GetMaterial2D

namespace Orv {

// Region-code bits of a point against a rectangle (right and bottom exclusive).
enum EOutCode { OUT_LEFT = 1, OUT_RIGHT = 2, OUT_TOP = 4, OUT_BOTTOM = 8 };

void DrawLine(float x0, float y0, float x1, float y1, uint32_t color);
void DrawLineWithDriver(irr::video::IVideoDriver* driver, float x0, float y0, float x1, float y1, uint32_t color);
// Outline of the rectangle with corners (x0, y0) and (x1, y1).
void DrawRect(float x0, float y0, float x1, float y1, uint32_t color);
void DrawRectWithDriver(irr::video::IVideoDriver* driver, float x0, float y0, float x1, float y1, uint32_t color);

// rect: left, top, right, bottom (UpperLeftCorner, LowerRightCorner).
int ComputeOutCode(const irr::core::vector2df& point, const irr::core::rectf& rect);
// Clips the segment to the rectangle in place: 0 when (part of) it is inside,
// -1 when it lies entirely outside.
int ClipLine(const irr::core::rectf& rect, irr::core::vector2df& p0, irr::core::vector2df& p1);

} // namespace Orv
