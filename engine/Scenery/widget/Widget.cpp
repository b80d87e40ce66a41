#include "Scenery/widget/Widget.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Scenery/core/IScene.h"
#include "Scenery/widget/WidgetRef.h"
#include "Scenery/widget/WidgetSet.h"
#include "Scenery/core/WidgetHost.h"
#include "Scenery/core/SceneHost.h"
#include "platform/IApplication.h"
#include "platform/Log.h"

namespace Orv {

namespace {

// Depth of the animator and draw walks under way, and the widgets removed
// meanwhile (deleted when the outermost walk ends).
int s_walkDepth = 0;
std::vector<CWidget*>* s_graveyard = nullptr;

// Nesting of the Read calls under way, and the elements left out for it.
int s_readDepth = 0;
bool s_refusedTooDeep = false;
// Set while the children of a hidden widget are read (they are read before
// they join it).
bool s_readUnderHidden = false;
struct TReadLevel {
    TReadLevel() { ++s_readDepth; }
    ~TReadLevel() { --s_readDepth; }
};

} // namespace

CWidget::TWalkGuard::TWalkGuard() { ++s_walkDepth; }

CWidget::TWalkGuard::~TWalkGuard() {
    if (--s_walkDepth > 0 || !s_graveyard)
        return;
    // Deleting may not start another walk, but be safe about re-entry.
    std::vector<CWidget*> dead;
    dead.swap(*s_graveyard);
    delete s_graveyard;
    s_graveyard = nullptr;
    for (CWidget* w : dead)
        delete w;
}

std::vector<IWidget*>& CWidget::WalkStack() {
    static std::vector<IWidget*> stack;
    return stack;
}

void CWidget::DestroyWidget(CWidget* widget) {
    if (!widget)
        return;
    if (s_walkDepth > 0) {
        if (!s_graveyard)
            s_graveyard = new std::vector<CWidget*>();
        if (std::find(s_graveyard->begin(), s_graveyard->end(), widget) == s_graveyard->end())
            s_graveyard->push_back(widget);
        return;
    }
    delete widget;
}

IWidget* CreateBaseWidget(IScene* scene, IWidget* parent, const std::string& subclass) {
    return new CWidget(scene, parent, subclass);
}

CWidget::CWidget(IScene* scene, IWidget* parent, const std::string& subclassName) : m_scene(scene) {
    scale.set(1.f, 1.f);
    blend = NORMAL;
    subclass = subclassName;
    if (parent)
        parent->AddChild(this);
}

CWidget::~CWidget() {
    // Children belong to the widget set; only the list nodes go here.
    m_children.clear();
}

IWidgetHost* CWidget::GetHost() const { return dynamic_cast<IWidgetHost*>(m_scene); }

CWidgetSet* CWidget::GetWidgetSet() const {
    if (!m_scene || !GetHost())
        return nullptr;
    return &m_scene->GetWidgets();
}

uint64_t CWidget::SceneTime() const { return m_scene ? m_scene->GetTime() : 0; }

// ------------------------------------------------------------------- reading

bool CWidget::TakeRefusedTooDeep() {
    const bool refused = s_refusedTooDeep;
    s_refusedTooDeep = false;
    return refused;
}

void CWidget::Read(const pugi::xml_node& element) {
    const TReadLevel level;
    Generated::MWidget::Read(element);
    if (std::sqrt(scale.X * scale.X + scale.Y * scale.Y) < 0.001f)
        scale.set(1.f, 1.f);
    SetBlendingMode(blend);
    SetImage(img);
    SetRollImage(rollimg);
    GetSceneAppHost().UpdateSound();
    // Put back however the children's reading ends (a bad file throws).
    struct TRestore {
        bool was = s_readUnderHidden;
        ~TRestore() { s_readUnderHidden = was; }
    } restore;
    s_readUnderHidden = restore.was || !GetVisible();
    for (pugi::xml_node child = element.child("Widget"); child; child = child.next_sibling("Widget")) {
        if (s_readDepth >= kMaxReadDepth) {
            s_refusedTooDeep = true;
            break;
        }
        const std::string sub = Generated::ReadString(child, "subclass", std::string());
        IWidget* w = g_Application ? g_Application->CreateWidget(m_scene, nullptr, sub) : nullptr;
        if (!w)
            w = CreateBaseWidget(m_scene, nullptr, sub);
        w->Read(child);
        AddChild(w);
    }
    InvalidateMatrix();
}

// ---------------------------------------------------------------------- tree

void CWidget::InsertChild(IWidget* child, IWidget* before) {
    if (!child)
        return;
    // Only a successor is searched for: a strip built from a save appends
    // one widget per slot, and a scan per append made that quadratic.
    const auto pos = before ? std::find(m_children.begin(), m_children.end(), before) : m_children.end();
    m_children.insert(pos, child);
    child->SetParent(this);
    // The subtree below the child is registered too: a widget re-parented
    // with its children keeps them findable (and owned by the set).
    CWidgetSet* set = GetWidgetSet();
    CWidget* w = dynamic_cast<CWidget*>(child);
    if (set && w)
        set->AddTree(w);
}

void CWidget::RemoveChild(IWidget* child, bool destroy) {
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return;
    m_children.erase(it);
    ++m_childRemovals;
    CWidgetSet* set = GetWidgetSet();
    CWidget* w = dynamic_cast<CWidget*>(child);
    if (!destroy) {
        // Taken out to be placed elsewhere: the subtree stays with the child
        // and leaves the set until the child is added again.
        if (set && w)
            set->UnregisterTree(w);
        return;
    }
    if (set && w)
        set->Unregister(w);
    child->RemoveAllChildren();
    if (w)
        DestroyWidget(w);
    else
        delete child;
}

void CWidget::RemoveAllChildren() {
    while (!m_children.empty())
        RemoveChild(m_children.front(), true);
}

bool CWidget::HasChild(IWidget* widget) {
    return std::find(m_children.begin(), m_children.end(), widget) != m_children.end();
}

namespace {

// Moves the widget to the end (drawn last, on top) or the front of the list.
template <class TList>
void Restack(TList& list, CWidget* widget, bool top) {
    list.remove(widget);
    if (top)
        list.push_back(widget);
    else
        list.push_front(widget);
}

} // namespace

void CWidget::BringToFront() {
    if (m_parent)
        Restack(m_parent->GetChildren(), this, true);
    else if (CWidgetSet* set = GetWidgetSet())
        Restack(set->GetDrawList(), this, true);
}

void CWidget::SendToBack() {
    if (m_parent)
        Restack(m_parent->GetChildren(), this, false);
    else if (CWidgetSet* set = GetWidgetSet())
        Restack(set->GetDrawList(), this, false);
}

// ----------------------------------------------------------------- accessors

TAngle CWidget::GetRotation360() {
    float a = angle;
    if (a > kTwoPi)
        a = a - std::floor(a / kTwoPi) * kTwoPi;
    return TAngle(a);
}

void CWidget::SetAlphaF(float a) {
    // Clamped: a value a hair above 1 must not wrap round to transparent.
    if (!(a > 0.f))
        a = 0.f;
    if (a > 1.f)
        a = 1.f;
    SetAlpha(uint8_t(int(a * 255.f) & 0xFF));
}

uint8_t CWidget::GetAlpha() {
    if (i_alpha && m_parent)
        return uint8_t(unsigned(m_parent->GetAlpha()) * rgba.Alpha / 255);
    return rgba.Alpha;
}

TColor_t CWidget::GetColor() {
    if (!(i_rgba && m_parent))
        return rgba;
    const TColor_t p = m_parent->GetColor();
    return TColor_t(uint8_t((rgba.Red * p.Red) >> 8), uint8_t((rgba.Green * p.Green) >> 8),
                    uint8_t((rgba.Blue * p.Blue) >> 8), uint8_t((rgba.Alpha * p.Alpha) >> 8));
}

bool CWidget::GetClickable() {
    if (i_cli && m_parent)
        return cli && m_parent->GetClickable();
    return cli;
}

void CWidget::InvalidateMatrix() {
    // A widget's transform is only ever made after its parent's, and every
    // invalidation reaches down the whole subtree: below a widget whose
    // transform is already out of date, every transform is out of date too.
    // Stopping here keeps a tree built or moved bottom-up linear.
    if (!m_transformValid)
        return;
    m_transformValid = false;
    for (IWidget* c : m_children)
        c->InvalidateMatrix();
}

bool CWidget::ReadUnderHiddenWidget() { return s_readUnderHidden; }

void CWidget::SetTexture(const std::string& guidText) { SetImage(StringToGuid<GUID_TEXTURE>(guidText)); }

void CWidget::SetRenderAfterUiTimer(uint64_t ms) { m_renderAfterUiUntil = SceneTime() + ms; }

// -------------------------------------------------------- transform and hits

void CWidget::BuildQuad() {
    ISprite* ref = m_sprite ? m_sprite.get() : m_rolloverSprite.get();
    float umax = 1.f, vmax = 1.f;
    if (ref) {
        umax = ref->GetU() + ref->GetUWidth();
        vmax = ref->GetV() + ref->GetVHeight();
    }
    const float w = size.X, h = size.Y;
    m_localQuad.Clear();
    const float pts[4][4] = {{0.f, 0.f, 0.f, 0.f}, {w, 0.f, umax, 0.f}, {w, h, umax, vmax}, {0.f, h, 0.f, vmax}};
    for (const auto& p : pts) {
        CPolygon::TVertex v = CPolygon::MakeVertex(p[0], p[1]);
        v.TCoords.set(p[2], p[3]);
        v.TCoords2.set(p[2], p[3]);
        m_localQuad.vertices.push_back(v);
    }
    m_localQuad.indices = {0, 1, 2, 0, 2, 3};
    m_screenPolygon = m_localQuad;
}

const TMatrix3& CWidget::UpdateTransform() {
    if (m_transformValid)
        return m_transform;
    const bool scaled = !(scale.X == 1.f && scale.Y == 1.f);
    const bool rotated = std::fabs(angle) > 0.0001f;
    TMatrix3 m;
    if (rotated || scaled) {
        m *= TMatrix3::Translation(-pivot.X, -pivot.Y);
        if (rotated)
            m *= TMatrix3::Rotation(angle);
        if (scaled)
            m *= TMatrix3::Scale(scale.X, scale.Y);
        m *= TMatrix3::Translation(xy.X + pivot.X, xy.Y + pivot.Y);
    } else {
        m *= TMatrix3::Translation(xy.X, xy.Y);
    }
    if (m_parent) {
        m *= m_parent->UpdateTransform();
    } else if (IWidgetHost* host = GetHost()) {
        const TVec2f off = host->GetSceneOffset();
        m *= TMatrix3::Translation(off.X, off.Y);
    }

    m_screenArea.clear();
    for (const auto& p : area)
        m_screenArea.push_back(m.Transform(p));

    BuildQuad();
    for (size_t i = 0; i < m_screenPolygon.vertices.size(); ++i) {
        const auto& lp = m_localQuad.vertices[i].Pos;
        const TVec2f sp = m.Transform(lp.X, lp.Y);
        m_screenPolygon.vertices[i].Pos.set(sp.X, sp.Y, 500.f);
    }

    if (!m_clipWidget.IsNull()) {
        CWidgetSet* set = GetWidgetSet();
        CWidget* clipper = set ? set->Find(m_clipWidget) : nullptr;
        if (clipper) {
            CPolygon clip;
            for (const auto& p : clipper->GetScreenArea())
                clip.AddVertex(p.X, p.Y);
            // A clip widget without area points clips nothing.
            if (!clip.vertices.empty()) {
                CPolygon cut = CPolygon::Intersect(m_screenPolygon, clip);
                m_screenPolygon.vertices = cut.vertices;
                m_screenPolygon.indices = cut.indices;
                m_screenPolygon.Triangulate();
                m_localQuad = m_screenPolygon;
            }
        }
    }

    m_transform = m;
    m_transformValid = true;
    m_inverseTransform = m.Inverse();
    return m_transform;
}

const TMatrix3& CWidget::GetInverseTransformMatrix() {
    if (!m_transformValid)
        UpdateTransform();
    return m_inverseTransform;
}

TScreenCorners CWidget::GetScreenCorners() {
    const TMatrix3& m = UpdateTransform();
    return {m.Transform(0.f, 0.f), m.Transform(size.X, 0.f), m.Transform(0.f, size.Y),
            m.Transform(size.X, size.Y)};
}

TRect CWidget::GetScreenBoundingBox() {
    const TScreenCorners c = GetScreenCorners();
    TRect r(c[0].X, c[0].Y, 0.f, 0.f);
    r.AddPoint(c[1]);
    r.AddPoint(c[2]);
    r.AddPoint(c[3]);
    return r;
}

float CWidget::GetScreenRotation() {
    const TMatrix3& m = UpdateTransform();
    return VectorAngleRadians(m.m[0][0], m.m[0][1]);
}

std::vector<TVec2f> CWidget::GetRenderBox() {
    UpdateTransform();
    std::vector<TVec2f> out;
    for (size_t i = 0; i < m_screenPolygon.vertices.size() && i < 4; ++i)
        out.emplace_back(m_screenPolygon.vertices[i].Pos.X, m_screenPolygon.vertices[i].Pos.Y);
    return out;
}

void CWidget::SetClipWidget(const std::string& clipId) {
    CWidgetSet* set = GetWidgetSet();
    if (!set)
        return;
    std::list<CWidget*> found;
    set->CollectById(clipId, found);
    if (found.empty())
        return;
    m_clipWidget = found.front()->uid;
    found.front()->UpdateTransform();
}

bool CWidget::InScreenRect(float x, float y, bool ignoreVisibility) {
    if (!ignoreVisibility && !GetVisible())
        return false;
    return PointInVertexPolygon(m_screenPolygon, TVec2f(x, y));
}

bool CWidget::InScreenArea(float x, float y, bool ignoreVisibility) {
    if (!ignoreVisibility && !GetVisible())
        return false;
    if (!area.empty() && !m_screenArea.empty())
        return PointInPolygon(uint32_t(m_screenArea.size()), m_screenArea.data(), TVec2f(x, y));
    return InScreenRect(x, y, ignoreVisibility);
}

void CWidget::PickWidget(IWidget*& out, bool ignoreVisibility) {
    const float* mouse = g_Application ? g_Application->GetMousePosition() : nullptr;
    if (mouse && GetClickable() && InScreenArea(mouse[0], mouse[1], ignoreVisibility))
        out = this;
    for (IWidget* c : m_children)
        c->PickWidget(out, ignoreVisibility);
}

// ---------------------------------------------------------- widget references

void TWidgetRef::Assign(IWidget* widget) {
    IScene* scene = widget ? widget->GetScene() : nullptr;
    if (!scene) {
        Reset();
        return;
    }
    uid = widget->uid;
    layer = scene->GetLayer();
}

} // namespace Orv
