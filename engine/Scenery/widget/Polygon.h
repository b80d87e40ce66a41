#pragma once
// The drawable and testable shape of a widget: vertices of the renderer's
// two-texture-coordinate type plus 16-bit triangle indices.
//
//   Orv::CPolygon p;
//   p.AddVertex(0, 0); p.AddVertex(10, 0); p.AddVertex(10, 10); p.AddVertex(0, 10);
//   p.Triangulate();                               // 0 1 2, 0 2 3
//   Orv::CPolygon cut = Orv::CPolygon::Intersect(p, clip);
//
// Vertices made here lie at z 500 with normal (0, 0, -1), colour 0xFFFFFFFF
// and texture coordinates (0, 0).
#include <cstdint>
#include <vector>

#include <irrlicht.h>

#include "Scenery/core/Geometry.h"

namespace Orv {

class IWidget;

class CPolygon {
public:
    typedef irr::video::S3DVertex2TCoords TVertex;

    CPolygon() = default;
    CPolygon(const CPolygon&) = default;
    CPolygon& operator=(const CPolygon&) = default;
    virtual ~CPolygon() = default;

    // A vertex at (x, y, 500) with the defaults above.
    static TVertex MakeVertex(float x, float y, float z = 500.f);

    void CopyTo(CPolygon& other) const { other = *this; }
    void SetColor(irr::video::SColor color);
    // Appends (x, y, 500) unless a vertex lies within 1e-6 of it in x, y and z.
    bool AddVertex(float x, float y);
    // Shoelace area of the vertex ring; 0 without vertices.
    float GetArea() const;
    // Ear clipping over the vertex order (rebuilds the indices).
    void Triangulate();
    void Clear() {
        vertices.clear();
        indices.clear();
    }

    // The subject clipped by the clip polygon: one contour at most, vertices
    // only (the caller triangulates). Both polygons need a vertex.
    static CPolygon Intersect(const CPolygon& subject, const CPolygon& clip);
    // The widget's click area in screen space (or its screen polygon when it
    // has no area points); empty for a null widget.
    static CPolygon FromWidget(IWidget* widget);
    static CPolygon FromWidgetIntersection(IWidget* first, IWidget* second);

    std::vector<TVertex> vertices;
    std::vector<uint16_t> indices;
};

// Even-odd test of the point against the polygon's vertex ring.
bool PointInVertexPolygon(const CPolygon& polygon, const TVec2f& point);

// True when the widgets overlap by more than tolerance × the smaller area.
bool WidgetIntersection(IWidget* first, IWidget* second, float tolerance);

} // namespace Orv
