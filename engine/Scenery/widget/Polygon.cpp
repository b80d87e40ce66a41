/*
 * Builds widget outlines as vertex rings, measures and triangulates them, and clips one against
 * another to tell how far two widgets overlap. For an overlap test, both widgets become
 * screen-space rings, Intersect cuts the first by the second, and the area of the cut is compared
 * with the smaller ring. Clipping links each ring as a list, inserts every crossing it finds into
 * both lists as a pair of twin nodes, then walks the lists, changing over at each twin. The
 * clipping walk and the triangulation both depend on vertex order, while the area and the point
 * tests do not.
 */
#include "Scenery/widget/Polygon.h"

#include <algorithm>
#include <cmath>

#include "Scenery/widget/Widget.h"

namespace Orv {

CPolygon::TVertex CPolygon::MakeVertex(float x, float y, float z) {
    return TVertex(x, y, z, 0.f, 0.f, -1.f, irr::video::SColor(0xFFFFFFFF), 0.f, 0.f, 0.f, 0.f);
}

// Colours only the vertices present now; ones added later come in white from MakeVertex.
void CPolygon::SetColor(irr::video::SColor color) {
    for (auto& v : vertices)
        v.Color = color;
}

// The new point is compared with the whole ring, not just its last vertex. The indices stay as
// they were, so Triangulate has to run again after a change.
bool CPolygon::AddVertex(float x, float y) {
    for (const auto& v : vertices) {
        if (std::fabs(v.Pos.X - x) <= 1e-6f && std::fabs(v.Pos.Y - y) <= 1e-6f &&
            std::fabs(v.Pos.Z - 500.f) <= 1e-6f)
            return false;
    }
    vertices.push_back(MakeVertex(x, y));
    return true;
}

float CPolygon::GetArea() const {
    const size_t n = vertices.size();
    if (n == 0)
        return 0.f;
    float sum = 0.f;
    for (size_t i = 0; i < n; ++i) {
        const auto& a = vertices[i].Pos;
        const auto& b = vertices[(i + 1) % n].Pos;
        // Sums twice the signed area. For a square from (0, 0) to (10, 10) only the edge (10, 10)
        // to (0, 10) counts, giving -10 * 20 = -200 and an area of 100. The sign depends on the
        // direction of the ring, hence the fabs at the end.
        sum += (b.X - a.X) * (b.Y + a.Y);
    }
    return std::fabs(sum) / 2.f;
}

namespace {

typedef irr::core::vector3df P3;

// The corner a, b, c turns the way the widget rectangle does (y down).
float Turn(const P3& a, const P3& b, const P3& c) {
    // A 2D cross product: (0, 0), (10, 0), (10, 10) gives 100, and the reverse turn is negative.
    // The last term drops out when b and c share one z, as vertices from AddVertex do.
    return (b.X - a.X) * (c.Y - b.Y) - (b.Y - a.Y) * (c.X - b.X) + 500.f * (c.Z - b.Z);
}

// The edge a→b sees p on its inner side.
float Side(const P3& a, const P3& b, const P3& p) {
    return (b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X) + 500.f * (p.Z - a.Z);
}

} // namespace

// Cuts off one corner triangle at a time until three vertices remain, so a ring of n vertices
// gives n - 2 triangles. The ring must run in the direction for which Turn is positive, and its
// indices must fit 16 bits. A square gives 0 1 2, vertex 1 is dropped, and 0 2 3 is left.
void CPolygon::Triangulate() {
    indices.clear();
    const size_t n = vertices.size();
    if (n < 3)
        return;
    std::vector<uint16_t> v(n);
    for (size_t k = 0; k < n; ++k)
        v[k] = uint16_t(k);
    size_t i = 0, fails = 0;
    while (v.size() > 3) {
        // More failures in a row than there are vertices means every start was tried without
        // success. The loop stops here, and the triangles found so far stay in the indices.
        if (fails > v.size())
            return;
        const size_t ia = i, ib = (i + 1) % v.size(), ic = (i + 2) % v.size();
        const P3& a = vertices[v[ia]].Pos;
        const P3& b = vertices[v[ib]].Pos;
        const P3& c = vertices[v[ic]].Pos;
        bool ear = Turn(a, b, c) >= 0.f;
        if (ear) {
            for (size_t k = 0; k < v.size(); ++k) {
                if (k == ia || k == ib || k == ic)
                    continue;
                const P3& p = vertices[v[k]].Pos;
                // Only a point strictly inside the triangle blocks the ear; one on an edge, such
                // as a repeated position, does not.
                if (Side(a, b, p) > 0.f && Side(b, c, p) > 0.f && Side(c, a, p) > 0.f) {
                    ear = false;
                    break;
                }
            }
        }
        if (ear) {
            indices.push_back(v[ia]);
            indices.push_back(v[ib]);
            indices.push_back(v[ic]);
            // Only the ear's tip leaves the working list; its two neighbours become adjacent and i
            // stays, wrapped to the shorter list.
            v.erase(v.begin() + long(ib));
            fails = 0;
            i = i % v.size();
        } else {
            ++fails;
            i = (i + 1) % v.size();
        }
    }
    if (v.size() == 3) {
        indices.push_back(v[0]);
        indices.push_back(v[1]);
        indices.push_back(v[2]);
    }
}

// ---------------------------------------------------------------- Intersect

namespace {

enum { STATE_IN = 0, STATE_OUT = 1, STATE_UNKNOWN = 2 };

struct TNode {
    int prev = -1, next = -1;  // list order
    int neighbour = -1;        // twin node in the other list
    float x = 0.f, y = 0.f;
    float alpha = 0.f;
    int state = STATE_UNKNOWN;
    bool vertex = true;
};

// One polygon's node list; ring-next of the last node is the first.
struct TNodeList {
    // Links are indices into this vector and nodes are only appended, so an index stays valid
    // across insertions. A reference into it does not, since push_back may move the storage.
    std::vector<TNode> nodes;
    int head = -1;

    void Build(const CPolygon& p) {
        nodes.clear();
        for (size_t i = 0; i < p.vertices.size(); ++i) {
            TNode n;
            n.x = p.vertices[i].Pos.X;
            n.y = p.vertices[i].Pos.Y;
            n.prev = int(i) - 1;
            n.next = i + 1 < p.vertices.size() ? int(i) + 1 : -1;
            nodes.push_back(n);
        }
        head = nodes.empty() ? -1 : 0;
    }
    int Tail() const {
        int t = head;
        while (t >= 0 && nodes[t].next >= 0)
            t = nodes[t].next;
        return t;
    }
    int RingNext(int i) const { return nodes[i].next >= 0 ? nodes[i].next : head; }
    int RingPrev(int i) const { return nodes[i].prev >= 0 ? nodes[i].prev : Tail(); }
    // Behind the tail the new node takes next = -1 and becomes the tail itself, so crossings on
    // the closing edge stay between the last vertex and the head.
    int InsertAfter(int at, const TNode& n) {
        nodes.push_back(n);
        const int k = int(nodes.size()) - 1;
        nodes[k].prev = at;
        nodes[k].next = nodes[at].next;
        if (nodes[at].next >= 0)
            nodes[nodes[at].next].prev = k;
        nodes[at].next = k;
        return k;
    }
    // Even-odd over the ring, tolerant of points within 0.01 of a vertex's height.
    bool Contains(float px, float py) const {
        bool inside = false;
        if (head < 0)
            return false;
        int i = head;
        do {
            const TNode& a = nodes[i];
            const TNode& b = nodes[RingNext(i)];
            const bool counts = (a.y < py && (py < b.y || std::fabs(py - b.y) <= 0.01f)) ||
                                ((py < a.y || std::fabs(py - a.y) <= 0.01f) && b.y < py);
            // Flips for each edge that lies to the right of the point. For (5, 5) in a square from
            // 0 to 10, the right edge gives -5 and flips, the left gives 5 and does not, so the
            // point is inside.
            if (counts && px - a.x - (py - a.y) * (b.x - a.x) / (b.y - a.y) < 0.f)
                inside = !inside;
            i = nodes[i].next;
        } while (i >= 0);
        return inside;
    }
};

bool Near(float x, float y, const TNode& n) {
    return std::fabs(x - n.x) <= 0.01f && std::fabs(y - n.y) <= 0.01f;
}

struct TClipper {
    TNodeList subject, clip;
    int crossings = 0;

    // Inserts the crossings of the subject edge a→b with the clip ring.
    void Cross(int a, int b) {
        // Hostile data must not run away: a sane pair of widget polygons has
        // a handful of crossings.
        while (crossings < 4096) {
            if (subject.nodes[a].state == STATE_UNKNOWN)
                subject.nodes[a].state =
                    clip.Contains(subject.nodes[a].x, subject.nodes[a].y) ? STATE_IN : STATE_OUT;
            const TVec2f pa(subject.nodes[a].x, subject.nodes[a].y);
            const TVec2f pb(subject.nodes[b].x, subject.nodes[b].y);
            int found = -1;
            TVec2f x;
            float t = 0.f;
            for (int n = clip.head; n >= 0; n = clip.nodes[n].next) {
                if (clip.nodes[n].state == STATE_UNKNOWN)
                    clip.nodes[n].state =
                        subject.Contains(clip.nodes[n].x, clip.nodes[n].y) ? STATE_IN : STATE_OUT;
                const int m = clip.RingNext(n);
                const TVec2f pn(clip.nodes[n].x, clip.nodes[n].y);
                const TVec2f pm(clip.nodes[m].x, clip.nodes[m].y);
                if (!SegmentIntersection(pa, pb, pn, pm, x, t))
                    continue;
                // Crossings at an end of either edge are passed over. This also keeps an inserted
                // crossing from being found again, as it is now an end of the edges it split, and
                // so lets the loop finish.
                if (Near(x.X, x.Y, subject.nodes[a]) || Near(x.X, x.Y, subject.nodes[b]) ||
                    Near(x.X, x.Y, clip.nodes[n]) || Near(x.X, x.Y, clip.nodes[m]))
                    continue;
                found = n;
                break;
            }
            if (found < 0)
                return;
            TNode p;
            p.x = x.X;
            p.y = x.Y;
            p.alpha = t;
            // Marked as inside, so a crossing that follows an outside node is recognised as an
            // entry by Intersect.
            p.state = STATE_IN;
            p.vertex = false;
            const int pi = subject.InsertAfter(a, p);
            const int qi = clip.InsertAfter(found, p);
            subject.nodes[pi].neighbour = qi;
            clip.nodes[qi].neighbour = pi;
            ++crossings;
            // The crossing found first need not be the nearest to a. If an edge from 0 to 10 is
            // split at 8 first, this call finds the one at 2 and inserts it between a and 8, which
            // keeps the list in edge order.
            Cross(a, pi);
            a = pi;  // go on with the rest of the edge
        }
    }
};

// Whether outer holds the first vertex of inner (outer and inner not empty).
bool HoldsFirstVertex(const CPolygon& outer, const CPolygon& inner) {
    std::vector<TVec2f> ring;
    for (const auto& v : outer.vertices)
        ring.emplace_back(v.Pos.X, v.Pos.Y);
    const auto& first = inner.vertices[0].Pos;
    return PointInPolygon(uint32_t(ring.size()), ring.data(), TVec2f(first.X, first.Y));
}

} // namespace

CPolygon CPolygon::Intersect(const CPolygon& subjectPoly, const CPolygon& clipPoly) {
    CPolygon result;
    if (subjectPoly.vertices.empty() || clipPoly.vertices.empty())
        return result;
    TClipper c;
    c.subject.Build(subjectPoly);
    c.clip.Build(clipPoly);

    // The subject's own vertices and the edges between them; crossings are
    // inserted behind each edge's start as the walk goes.
    std::vector<int> corners;
    // Collected before any crossing goes in, so each original edge is handled once, the closing
    // one included.
    for (int n = c.subject.head; n >= 0; n = c.subject.nodes[n].next)
        corners.push_back(n);
    for (size_t k = 0; k < corners.size(); ++k)
        c.Cross(corners[k], corners[(k + 1) % corners.size()]);

    // Rings that do not cross are either nested or apart, so one vertex of each settles it. The
    // inner polygon is returned as a full copy, with its own z, colours and indices.
    if (c.crossings == 0) {
        if (HoldsFirstVertex(subjectPoly, clipPoly))
            return clipPoly;
        if (HoldsFirstVertex(clipPoly, subjectPoly))
            return subjectPoly;
    }

    // Where the subject's boundary enters the clip.
    int d = -1;
    for (int n = c.subject.head; n >= 0; n = c.subject.nodes[n].next) {
        if (c.subject.nodes[n].state == STATE_IN &&
            c.subject.nodes[c.subject.RingPrev(n)].state == STATE_OUT) {
            d = n;
            break;
        }
    }
    if (d < 0)
        return result;

    const TVec2f e(c.subject.nodes[d].x, c.subject.nodes[d].y);
    TNodeList* list = &c.subject;
    TNodeList* other = &c.clip;
    // Caps the walk at the nodes of both lists plus 2, in case it never comes back to its start.
    const size_t limit = c.subject.nodes.size() + c.clip.nodes.size() + 2;
    bool first = true;
    for (size_t steps = 0; steps < limit; ++steps) {
        result.AddVertex(list->nodes[d].x, list->nodes[d].y);
        // At a crossing the walk moves to the twin and follows the other ring, except at the
        // entry, where it must first go inward along the subject. Both rings have to run the same
        // way round. Squares from 0 to 10 and from 5 to 15 give (10, 5), (10, 10), (5, 10), (5,
        // 5).
        if (list->nodes[d].neighbour >= 0 && !first) {
            d = list->nodes[d].neighbour;
            std::swap(list, other);
        }
        first = false;
        d = list->RingNext(d);
        if (PointsEqual(TVec2f(list->nodes[d].x, list->nodes[d].y), e))
            break;
    }
    return result;
}

CPolygon CPolygon::FromWidget(IWidget* w) {
    CPolygon p;
    CWidget* widget = dynamic_cast<CWidget*>(w);
    if (!widget)
        return p;
    // The transform is brought up to date before the screen shape is read. The result has no
    // indices, and a widget that is not a CWidget gives an empty polygon.
    widget->UpdateTransform();
    if (widget->area.empty()) {
        for (const auto& v : widget->GetScreenPolygon().vertices)
            p.vertices.push_back(MakeVertex(v.Pos.X, v.Pos.Y, v.Pos.Z));
    } else {
        for (const auto& a : widget->GetScreenArea())
            p.vertices.push_back(MakeVertex(a.X, a.Y));
    }
    return p;
}

CPolygon CPolygon::FromWidgetIntersection(IWidget* first, IWidget* second) {
    if (!first || !second)
        return CPolygon();
    return Intersect(FromWidget(first), FromWidget(second));
}

bool PointInVertexPolygon(const CPolygon& polygon, const TVec2f& pt) {
    bool inside = false;
    const size_t n = polygon.vertices.size();
    for (size_t i = 0; i < n; ++i) {
        const auto& a = polygon.vertices[i].Pos;
        const auto& b = polygon.vertices[(i + 1) % n].Pos;
        // One end of the height range is left out, so horizontal edges never reach the division
        // and a vertex shared by a rising pair counts once. In a square from 0 to 10, (5, 10) is
        // inside and (5, 0) is not.
        if ((a.Y < pt.Y && pt.Y <= b.Y) || (b.Y < pt.Y && pt.Y <= a.Y)) {
            if (pt.X - a.X - (pt.Y - a.Y) * (b.X - a.X) / (b.Y - a.Y) < 0.f)
                inside = !inside;
        }
    }
    return inside;
}

bool WidgetIntersection(IWidget* first, IWidget* second, float tolerance) {
    if (!first || !second)
        return false;
    const float a = CPolygon::FromWidget(first).GetArea();
    const float b = CPolygon::FromWidget(second).GetArea();
    if (a + b == 0.f)
        return false;
    // With areas 100 and 400 and tolerance 0.25 the overlap must exceed 25; exactly 25 is not
    // enough.
    return tolerance * std::min(a, b) < CPolygon::FromWidgetIntersection(first, second).GetArea();
}

} // namespace Orv
