// Matrices, rectangles, angles, polygons, clipping and the 2D helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Scenery/core/Geometry.h"
#include "Scenery/widget/Polygon.h"

namespace {

using Orv::CPolygon;
using Orv::TMatrix3;
using Orv::TVec2f;

// Corners run top left, top right, bottom right, bottom left with y pointing down. The order
// matters: Triangulate accepts this winding, while the opposite one yields no triangles.
CPolygon Square(float x0, float y0, float x1, float y1) {
    CPolygon p;
    p.AddVertex(x0, y0);
    p.AddVertex(x1, y0);
    p.AddVertex(x1, y1);
    p.AddVertex(x0, y1);
    return p;
}

// Drops Z, colour and normal, so rings are compared by their 2D positions alone.
std::vector<TVec2f> Points(const CPolygon& p) {
    std::vector<TVec2f> out;
    for (const auto& v : p.vertices)
        out.emplace_back(v.Pos.X, v.Pos.Y);
    return out;
}

// a equals b up to a rotation of the ring.
bool SameRing(const std::vector<TVec2f>& a, const std::vector<TVec2f>& b) {
    if (a.size() != b.size())
        return false;
    // Two empty rings are equal. The loop below would run no rotation for them and report a
    // mismatch, which would fail the "disjoint" row of IntersectTable.
    if (a.empty())
        return true;
    // r is the index in a where b's first point is sought: a = {B, C, D, A} matches b = {A, B, C,
    // D} at r = 3. Direction is not reversed, so the same ring wound the other way is a mismatch.
    for (size_t r = 0; r < a.size(); ++r) {
        bool ok = true;
        for (size_t i = 0; i < a.size() && ok; ++i)
            ok = Orv::PointsEqual(a[(i + r) % a.size()], b[i]);
        if (ok)
            return true;
    }
    return false;
}

TEST(Matrix, TranslationRotationScaleComposeLeftToRight) {
    // Pivot (50, 50), a quarter turn, position (0, 0).
    TMatrix3 m = TMatrix3::Translation(-50, -50);
    // The factor on the left acts first. (0, 0) moves to (-50, -50), turns to (50, -50) and moves
    // back to (100, 0), while the pivot passes through the origin and stays at (50, 50).
    m *= TMatrix3::Rotation(1.5707963f);
    m *= TMatrix3::Translation(50, 50);
    TVec2f a = m.Transform(50, 50), b = m.Transform(0, 0);
    EXPECT_NEAR(a.X, 50, 1e-4);
    EXPECT_NEAR(a.Y, 50, 1e-4);
    EXPECT_NEAR(b.X, 100, 1e-4);
    EXPECT_NEAR(b.Y, 0, 1e-4);
}

TEST(Matrix, InverseUndoesTheTransform) {
    // Unequal scales before a rotation give a matrix whose transpose is not its inverse, so a
    // shortcut fit for pure rotations would fail here.
    TMatrix3 m = TMatrix3::Scale(2, 3) * TMatrix3::Rotation(0.3f) * TMatrix3::Translation(7, -4);
    TVec2f p = m.Inverse().Transform(m.Transform(12, 34));
    EXPECT_NEAR(p.X, 12, 1e-3);
    EXPECT_NEAR(p.Y, 34, 1e-3);
    TVec2f q = TMatrix3::Scale(2, 3).Inverse().Transform(10, 30);
    EXPECT_NEAR(q.X, 5, 1e-6);
    EXPECT_NEAR(q.Y, 10, 1e-6);
}

TEST(Matrix, NearlySingularMatrixInvertsToIdentity) {
    // Mathematically this matrix can be inverted, but its determinant counts as zero for Inverse,
    // which then hands back the identity. A caller cannot tell that fallback from a real inverse
    // by looking at the result.
    TMatrix3 m = TMatrix3::Scale(0.005f, 0.001f);  // determinant 0.000005
    EXPECT_NEAR(m.Determinant(), 0.000005f, 1e-9);
    TMatrix3 inv = m.Inverse();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(inv.m[r][c], r == c ? 1.f : 0.f);
}

TEST(Rect, GrowContainAndInside) {
    // A rectangle of zero size still counts as the point (10, 10). Adding (20, 5) and (0, 30)
    // stretches it to x 0 to 20 and y 5 to 30, hence the width 20 and height 25.
    Orv::TRect r(10, 10, 0, 0);
    r.AddPoint(TVec2f(20, 5));
    r.AddPoint(TVec2f(0, 30));
    EXPECT_FLOAT_EQ(r.x, 0);
    EXPECT_FLOAT_EQ(r.y, 5);
    EXPECT_FLOAT_EQ(r.w, 20);
    EXPECT_FLOAT_EQ(r.h, 25);
    // The far corner belongs to the rectangle: edges are inclusive.
    EXPECT_TRUE(r.Contains(TVec2f(20, 30)));
    EXPECT_FALSE(r.Contains(TVec2f(20.1f, 30)));
    EXPECT_TRUE(Orv::TRect(1, 6, 5, 5).IsInside(r));
    EXPECT_FALSE(Orv::TRect(-1, 6, 5, 5).IsInside(r));
}

TEST(Angles, VectorAngles) {
    // Angles grow counterclockwise as seen on a screen whose y points down, so straight up, (0,
    // -1), is 90 degrees. Results stay in the range from 0 up to 360, as 315 for (1, 1) shows,
    // with no negative angles.
    struct {
        float x, y, deg;
    } cases[] = {{1, 0, 0}, {-1, 0, 180}, {0, -1, 90}, {0, 1, 270}, {1, -1, 45}, {1, 1, 315}};
    for (const auto& c : cases)
        EXPECT_NEAR(Orv::VectorAngleDegrees(c.x, c.y), c.deg, 1e-4) << c.x << "," << c.y;
    // An unrotated direction reports a full turn, not 0.
    EXPECT_NEAR(Orv::VectorAngleRadians(1, 0), 6.2831855f, 1e-5);
    EXPECT_NEAR(Orv::TAngle::FromDegrees(90).GetRadians(), 1.5707963f, 1e-6);
    EXPECT_NEAR(Orv::TAngle(1.5707963f).GetDegrees(), 90.f, 1e-4);
}

TEST(Vectors, NormalPerpLength) {
    TVec2f n = Orv::SegmentNormal(TVec2f(0, 0), TVec2f(10, 0));
    EXPECT_FLOAT_EQ(n.X, 0);
    EXPECT_FLOAT_EQ(n.Y, 1);
    // A segment without length has no direction. The result is then (1.414, 1.414), whose length
    // is 2, so callers can't count on a unit vector for coinciding points.
    n = Orv::SegmentNormal(TVec2f(3, 3), TVec2f(3, 3));
    EXPECT_FLOAT_EQ(n.X, 1.4142135f);
    EXPECT_FLOAT_EQ(n.Y, 1.4142135f);
    TVec2f v(3, 4);
    // Perp changes its argument in place, turning (x, y) into (-y, x), and keeps the length.
    Orv::Perp(v);
    EXPECT_EQ(v, TVec2f(-4, 3));
    EXPECT_FLOAT_EQ(Orv::Length(v), 5);
}

TEST(Segments, IntersectionInsideBothSegmentsOnly) {
    TVec2f p;
    float t = 0;
    // The crossing (5, 0) lies halfway along both segments, hence t = 0.5. ASSERT stops the test
    // on failure, since p and t would then hold nothing worth comparing.
    ASSERT_TRUE(Orv::SegmentIntersection(TVec2f(0, 0), TVec2f(10, 0), TVec2f(5, -5), TVec2f(5, 5), p, t));
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_EQ(p, TVec2f(5, 0));
    EXPECT_FALSE(Orv::SegmentIntersection(TVec2f(0, 0), TVec2f(10, 0), TVec2f(0, 1), TVec2f(10, 1), p, t));
    // The lines would meet at x = 5, but the first segment ends at x = 4. The call before it
    // covers parallel segments, which have no crossing at all.
    EXPECT_FALSE(Orv::SegmentIntersection(TVec2f(0, 0), TVec2f(4, 0), TVec2f(5, -5), TVec2f(5, 5), p, t));
    // End points count.
    EXPECT_TRUE(Orv::SegmentIntersection(TVec2f(0, 0), TVec2f(5, 0), TVec2f(5, -5), TVec2f(5, 5), p, t));
}

TEST(PointInPolygon, EvenOddRule) {
    const TVec2f sq[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct {
        TVec2f p;
        bool in;
    } cases[] = {{{5, 5}, true}, {{15, 5}, false}, {{-1, 5}, false}, {{5, -1}, false}, {{5, 11}, false}};
    // One point inside and one beyond each of the four sides. The array form and the CPolygon form
    // have to agree on all five; points exactly on an edge are not covered.
    for (const auto& c : cases) {
        EXPECT_EQ(Orv::PointInPolygon(4, sq, c.p), c.in) << c.p.X << "," << c.p.Y;
        EXPECT_EQ(Orv::PointInVertexPolygon(Square(0, 0, 10, 10), c.p), c.in);
    }
}

TEST(Polygon, AddVertexDropsDuplicates) {
    CPolygon p;
    EXPECT_TRUE(p.AddVertex(1, 2));
    EXPECT_FALSE(p.AddVertex(1, 2));
    // Equality has a tolerance: a shift of about 0.0000005 is still a duplicate, a shift of 0.1 is
    // a new vertex. The return value tells whether the vertex was added.
    EXPECT_FALSE(p.AddVertex(1.0000005f, 2));
    EXPECT_TRUE(p.AddVertex(1.1f, 2));
    ASSERT_EQ(p.vertices.size(), 2u);
    EXPECT_EQ(p.vertices[0].Pos.Z, 500.f);
    EXPECT_EQ(p.vertices[0].Color.color, 0xFFFFFFFFu);
    EXPECT_EQ(p.vertices[0].Normal, irr::core::vector3df(0, 0, -1));
}

TEST(Polygon, SquareTriangulatesIntoTwoTrianglesOfArea100) {
    CPolygon p = Square(0, 0, 10, 10);
    p.Triangulate();
    EXPECT_EQ(p.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_FLOAT_EQ(p.GetArea(), 100);
    EXPECT_FLOAT_EQ(CPolygon().GetArea(), 0);
}

TEST(Polygon, ConcaveRingTriangulatesAroundItsNotch) {
    // An L shape in widget winding (y down).
    CPolygon p;
    for (auto xy : {TVec2f(0, 0), TVec2f(10, 0), TVec2f(10, 5), TVec2f(5, 5), TVec2f(5, 10), TVec2f(0, 10)})
        p.AddVertex(xy.X, xy.Y);
    p.Triangulate();
    // A simple ring of n vertices splits into n - 2 triangles, here 4 triangles or 12 indices. The
    // loop below reads indices in threes and relies on this check.
    ASSERT_EQ(p.indices.size(), 12u);
    float sum = 0;
    // The triangles' areas must add up to the L itself, 100 minus the 5 by 5 notch, or 75.
    // Vertices are pushed directly to copy them unchanged, without AddVertex's duplicate test.
    for (size_t i = 0; i < p.indices.size(); i += 3) {
        CPolygon t;
        for (int k = 0; k < 3; ++k)
            t.vertices.push_back(p.vertices[p.indices[i + k]]);
        sum += t.GetArea();
    }
    EXPECT_FLOAT_EQ(sum, 75);
}

TEST(Polygon, OppositeWindingGivesNoTriangles) {
    CPolygon p;
    for (auto xy : {TVec2f(0, 0), TVec2f(0, 10), TVec2f(10, 10), TVec2f(10, 0)})
        p.AddVertex(xy.X, xy.Y);
    p.Triangulate();
    // A wrong winding raises no error; the only sign of it is the empty index list.
    EXPECT_TRUE(p.indices.empty());
}

struct TClipCase {
    const char* name;
    CPolygon subject, clip;
    std::vector<TVec2f> ring;  // expected, up to rotation
    float area;
};

TEST(Polygon, IntersectTable) {
    const TClipCase cases[] = {
        {"corner overlap", Square(0, 0, 10, 10), Square(5, -5, 15, 5), {{5, 0}, {10, 0}, {10, 5}, {5, 5}}, 25},
        {"clip inside subject", Square(0, 0, 10, 10), Square(2, 2, 4, 4), {{2, 2}, {4, 2}, {4, 4}, {2, 4}}, 4},
        {"subject inside clip", Square(2, 2, 4, 4), Square(0, 0, 10, 10), {{2, 2}, {4, 2}, {4, 4}, {2, 4}}, 4},
        {"disjoint", Square(0, 0, 10, 10), Square(20, 20, 30, 30), {}, 0},
        // The clip's edge lies on the subject's: its crossings fall on
        // vertices, are ignored, and the clip comes back whole.
        {"shared edge", Square(0, 0, 10, 10), Square(0, 6, 10, 16), {{0, 6}, {10, 6}, {10, 16}, {0, 16}}, 100},
    };
    for (const auto& c : cases) {
        // Intersect takes the subject first, then the clip. In the first row x 5 to 10 and y 0 to
        // 5 are common, giving 25; the shared edge row expects 100, the clip's full 10 by 10.
        CPolygon r = CPolygon::Intersect(c.subject, c.clip);
        EXPECT_TRUE(SameRing(Points(r), c.ring)) << c.name;
        EXPECT_FLOAT_EQ(r.GetArea(), c.area) << c.name;
    }
}

TEST(Polygon, CrossingsNearAVertexAreNotInserted) {
    // The clip's left edge x = 9.995 lies within 0.01 of the subject's edge
    // x = 10, so both crossings fall near a vertex and are ignored: with no
    // crossing left, the clip's corner inside the subject brings the clip
    // back whole. Without the tolerance the result would be the 0.005-wide
    // sliver between the two edges.
    CPolygon r = CPolygon::Intersect(Square(0, 0, 10, 10), Square(9.995f, 5, 20, 20));
    EXPECT_TRUE(SameRing(Points(r), {{9.995f, 5}, {20, 5}, {20, 20}, {9.995f, 20}}));
    // The whole clip is 20 - 9.995 = 10.005 wide and 15 high, about 150.
    EXPECT_NEAR(r.GetArea(), 10.005f * 15, 0.01f);
}

TEST(Polygon, IntersectResultTriangulates) {
    CPolygon r = CPolygon::Intersect(Square(0, 0, 10, 10), Square(5, -5, 15, 5));
    // Intersect returns the ring alone, so Triangulate must run before the indices are used. Four
    // vertices then give two triangles.
    EXPECT_TRUE(r.indices.empty());
    r.Triangulate();
    EXPECT_EQ(r.indices.size(), 6u);
}

} // namespace
