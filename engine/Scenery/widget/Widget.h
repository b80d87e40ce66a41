#pragma once
// Orv::CWidget: the working widget. It carries the widget record, sits in a
// tree (parent and ordered children) of one scene, and owns its sprites,
// transform, click polygons, animators and script handlers.
//
//   Orv::CWidget* w = new Orv::CWidget(scene, parent, "");  // parent takes it as last child
//   w->Read(element);                                          // record, images, children
//   w->UpdateAnimators(scene->GetTime());                      // once a frame
//   w->Draw(scene->GetTime());
//
// The scene's widget set owns the widgets; a widget's destructor does not
// delete its children.
#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/LifeToken.h"
#include "Scenery/core/IWidget.h"
#include "Scenery/widget/Polygon.h"
#include "Scenery/widget/ScriptHandler.h"
#include "records/Guid.h"
#include "platform/ClassTable.h"

namespace Orv {

class CTextureInfo;
class CWidgetSet;
class ISprite;
class IWidgetHost;

class CWidget : public IWidget {
public:
    typedef std::list<TAnimatorPtr> TAnimatorList;

    CWidget(IScene* scene, IWidget* parent, const std::string& subclass);
    ~CWidget() override;

    // Record, scale repair, images, then the nested "Widget" elements as
    // children made by the application's CreateWidget. Elements nested
    // deeper than kMaxReadDepth (counted from the outermost widget read) are
    // left out, and noted for TakeRefusedTooDeep.
    void Read(const pugi::xml_node& element) override;

    // Every walk over a widget tree descends one level per nesting; a
    // hostile widgets.xml must not exhaust the stack.
    static constexpr int kMaxReadDepth = 1000;
    // Whether Read left out "Widget" elements for their depth since the
    // last call; the loader that knows the file reports it.
    static bool TakeRefusedTooDeep();
    // Whether the widget being read is a child of a hidden widget's.
    static bool ReadUnderHiddenWidget();

    void SetRenderAfterUiTimer(uint64_t ms) override;
    void SetImage(const GuidT<GUID_TEXTURE>& guid) override;
    void SetRollImage(const GuidT<GUID_TEXTURE>& guid) override;
    void BindScripts() override;
    void Draw(uint64_t now) override;
    void MakePictures() override;
    void AddChild(IWidget* child) override { InsertChild(child, nullptr); }
    void InsertChild(IWidget* child, IWidget* before) override;
    void RemoveChild(IWidget* child, bool destroy) override;
    void RemoveAllChildren() override;
    bool HasChild(IWidget* widget) override;
    void BringToFront() override;
    void SendToBack() override;
    IWidget* GetParent() override { return m_parent; }
    IScene* GetScene() override { return m_scene; }
    // The token of this object's lifetime.
    const TLifeToken& GetLifeToken() const { return m_life; }
    void SetParent(IWidget* parent) override {
        m_parent = parent;
        InvalidateMatrix();
    }
    const TMatrix3& UpdateTransform() override;
    void SetRotation(TAngle a) override {
        angle = a.GetRadians();
        InvalidateMatrix();
    }
    TAngle GetRotation() override { return TAngle(angle); }
    TAngle GetRotation360() override;
    void SetWidth(float w) override {
        size.X = w;
        InvalidateMatrix();
    }
    float GetWidth() override { return size.X; }
    TRect GetRect() override { return TRect(xy.X, xy.Y, size.X, size.Y); }
    TRect GetScreenBoundingBox() override;
    TScreenCorners GetScreenCorners() override;
    void SetHeight(float h) override {
        size.Y = h;
        InvalidateMatrix();
    }
    float GetHeight() override { return size.Y; }
    Generated::TVec2* GetSizeRef() override { return &size; }
    void SetAlpha(uint8_t a) override { rgba.Alpha = a; }
    void SetAlphaF(float a) override;
    uint8_t GetAlpha() override;
    float GetAlphaF() override { return GetAlpha() * 0.003921569f; }
    void SetColor(const TColor_t& c) override {
        rgba = c;
        InvalidateMatrix();
    }
    TColor_t GetColor() override;
    void SetRed(uint8_t v) override {
        rgba.Red = v;
        InvalidateMatrix();
    }
    uint8_t GetRed() override { return rgba.Red; }
    void SetGreen(uint8_t v) override {
        rgba.Green = v;
        InvalidateMatrix();
    }
    uint8_t GetGreen() override { return rgba.Green; }
    void SetBlue(uint8_t v) override {
        rgba.Blue = v;
        InvalidateMatrix();
    }
    uint8_t GetBlue() override { return rgba.Blue; }
    void SetClickable(bool on) override { cli = on; }
    bool GetClickable() override;
    void SetPositionXY(float x, float y) override {
        xy.set(x, y);
        InvalidateMatrix();
    }
    bool GetVisible() override { return vis; }
    void SetVisible(bool on) override { vis = on; }
    void SetX(float x) override {
        xy.X = x;
        InvalidateMatrix();
    }
    void SetY(float y) override {
        xy.Y = y;
        InvalidateMatrix();
    }
    void SetPosition(const TVec2f& p) override {
        xy = p;
        InvalidateMatrix();
    }
    TVec2f GetPosition() override { return xy; }
    float GetX() override { return xy.X; }
    float GetY() override { return xy.Y; }
    void SetScaleXY(float x, float y) override {
        scale.set(x, y);
        InvalidateMatrix();
    }
    void SetScaleX(float x) override {
        scale.X = x;
        InvalidateMatrix();
    }
    void SetScaleY(float y) override {
        scale.Y = y;
        InvalidateMatrix();
    }
    void SetScale(const TVec2f& s) override {
        scale = s;
        InvalidateMatrix();
    }
    TVec2f GetScale() override { return scale; }
    float GetScaleX() override { return scale.X; }
    float GetScaleY() override { return scale.Y; }
    void SetPivotXY(float x, float y) override {
        pivot.set(x, y);
        InvalidateMatrix();
    }
    TVec2f GetScreenPos() override { return PointLocalToScreen(0.f, 0.f); }
    void SetPivot(const TVec2f& p) override {
        pivot = p;
        InvalidateMatrix();
    }
    void CenterPivot() override {
        pivot = size * 0.5f;
        InvalidateMatrix();
    }
    TVec2f GetPivot() override { return pivot; }
    void InvalidateMatrix() override;
    void OnAnimationsFinished() override {}
    void UpdateAnimators(uint64_t now) override;
    void AddLocalAnimator(const GuidT<GUID_ANIMATOR>& uid) override;
    void AddGlobalAnimator(const GuidT<GUID_ANIMATOR>& uid) override;
    void AddAnimator(const TAnimatorPtr& animator) override;
    void AddRenderAnimator(const TAnimatorPtr& animator) override;
    void AddAnimatorById(const std::string& name) override;
    void ClearAnimators() override;
    void ClearRenderAnimators() override;
    void ClearAnimatorsById(const std::string& name) override;
    unsigned GetAnimatorCount() override { return unsigned(m_animators.size()); }
    unsigned GetRenderAnimatorCount() override { return unsigned(m_renderAnimators.size()); }
    const TAnimatorList& GetRenderAnimators() const { return m_renderAnimators; }
    // Whether an ordinary animator of that name is attached (also one
    // attached while the animators were being updated).
    bool HasAnimatorNamed(const std::string& name) const;
    bool InScreenArea(float x, float y, bool ignoreVisibility) override;
    bool InScreenRect(float x, float y, bool ignoreVisibility) override;
    bool OnMouseClick() override;
    std::string GetCursor() override { return m_cursorOverride.empty() ? cursor : m_cursorOverride; }
    void SetCursor(const std::string& name) override { cursor = name; }
    void SetCursorOverride(const std::string& name) override { m_cursorOverride = name; }
    TVec2f GetCenter() override { return PointLocalToScreenV(size * 0.5f); }
    void SetText(const std::string& text, const std::string& font) override {}
    void RefreshText() override {}
    void SetBilinearFlag(bool on) override {}
    std::string GetText() override { throw XAbstractMethodCall(); }
    void GetAnimatedFields(bool& moves, bool& rotates, bool& scales, bool& fades) override;
    bool IsAnimated() override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    TVec2f PointLocalToScreen(float x, float y) override { return UpdateTransform().Transform(x, y); }
    TVec2f PointLocalToScreenV(const TVec2f& p) override { return UpdateTransform().Transform(p); }
    TVec2f PointScreenToLocalV(const TVec2f& p) override { return GetInverseTransformMatrix().Transform(p); }
    TVec2f PointScreenToLocal(float x, float y) override { return GetInverseTransformMatrix().Transform(x, y); }
    void PickWidget(IWidget*& out, bool ignoreVisibility) override;
    void SetRenderAfterUi(bool on) override { m_renderAfterUi = on; }

    // --- new in CWidget ---------------------------------------------------
    virtual void DrawUnderlay() {}
    // The scene texture list, then the item texture list; empty when neither has it.
    virtual boost::shared_ptr<CTextureInfo> FindTexture(const GuidT<GUID_TEXTURE>& guid);
    virtual void DrawOverlay() {}
    // What the widget draws of its own over its subtree (a task list's texts,
    // a guide's page). Draw calls it last, and only for a shown widget that
    // is not deferred past the interface: a hidden one shows nothing of its
    // own, and a deferred one draws it once, in the deferred pass.
    virtual void DrawContent() {}
    virtual const TMatrix3& GetTransformMatrix() { return UpdateTransform(); }
    virtual const TMatrix3& GetInverseTransformMatrix();
    virtual TVec2f GetSize() { return size; }
    virtual void SetBlendingMode(EBlendingMode mode) { blend = mode; }
    virtual void ClearAnimatorsByAnimatedField(int field);
    // Attaches a clone; the given animator stays with the caller.
    virtual void AddCustomAnimator(IWidgetAnimator* animator);
    virtual std::string& GetIdRef() { return id; }
    virtual void SetTextById(const GuidT<GUID_STRING>& uid, const std::string& code, const std::string& font) {}
    virtual void SetTextByUid(const std::string& uid, const std::string& code, const std::string& font) {}

    // --- plain members for scripts and other parts --------------------------
    float GetAngle() { return GetRotation().GetRadians() * kRadToDeg; }
    void SetAngle(float degrees) { SetRotation(TAngle(degrees * kDegToRad)); }
    float GetAngle360() { return GetRotation360().GetRadians() * kRadToDeg; }
    void SetBlending(EBlendingMode mode) { SetBlendingMode(mode); }
    float GetScreenRotation();
    float GetScreenAngle() { return GetScreenRotation() * kRadToDeg; }
    // Positions of the screen polygon's first four vertices (fewer when the
    // clipped polygon has fewer).
    std::vector<TVec2f> GetRenderBox();
    // The first widget of the scene with that id clips this one (through its
    // click area) from the next rebuild on.
    void SetClipWidget(const std::string& id);
    void ClearClickArea() { area.clear(); }
    void AddPointToClickArea(const TVec2f& p) { area.push_back(p); }
    void PlayVideo(const std::string& name);
    void PlayVideoEx(const std::string& animatorName, const std::string& name);
    void SetTexture(const std::string& guidText);
    std::string GetId() const { return id; }
    std::string GetUid() const { return GuidToString(uid); }

    // Script expressions evaluated on a click (the scene adds them).
    std::list<std::string>& GetClickExpressions() { return m_clickExpressions; }
    const CPolygon& GetScreenPolygon() const { return m_screenPolygon; }
    const CPolygon& GetLocalQuad() const { return m_localQuad; }
    const std::vector<TVec2f>& GetScreenArea() const { return m_screenArea; }
    const GuidT<GUID_WIDGET>& GetClipWidget() const { return m_clipWidget; }
    boost::shared_ptr<ISprite> GetSprite() const { return m_sprite; }
    // The normal picture as a sprite made elsewhere (empty: no picture).
    void SetSprite(const boost::shared_ptr<ISprite>& sprite) { m_sprite = sprite; }
    boost::shared_ptr<ISprite> GetRolloverSprite() const { return m_rolloverSprite; }
    bool IsTransformValid() const { return m_transformValid; }
    bool GetRenderAfterUi() const { return m_renderAfterUi; }
    uint64_t GetRenderAfterUiUntil() const { return m_renderAfterUiUntil; }
    const CScriptHandler& GetClickHandler() const { return m_clickHandler; }
    const CScriptHandler& GetEnterHandler() const { return m_enterHandler; }
    const CScriptHandler& GetLeaveHandler() const { return m_leaveHandler; }

    // Deletes a widget, or, while an animator or draw walk or a click, enter
    // or leave event runs, keeps it until the outermost one ends (a script
    // run from there may remove the widget it runs on).
    static void DestroyWidget(CWidget* widget);

    // Calls visit on each widget of list in order, as the list stood when
    // the walk began, passing over the ones that left it on the way (a
    // script run from an earlier one may remove them). removals counts the
    // removals from the list: while it stays the same nothing is searched.
    // The walk's snapshot lives on one stack shared by nested walks, so a
    // frame allocates nothing once the stack has grown.
    template <class TList, class TVisit>
    static void WalkListed(const TList& list, const uint32_t& removals, TVisit&& visit);

    // Held while widgets run scripts; a loop over several widgets (the
    // scene's update and draw of its top-level widgets) holds one across the
    // whole loop, so a script that removes another widget of the loop
    // cannot free it before its turn:
    //   CWidget::TWalkGuard walk;
    //   for (CWidget* w : copyOfDrawList) w->UpdateAnimators(now);
    struct TWalkGuard {
        TWalkGuard();
        ~TWalkGuard();
        TWalkGuard(const TWalkGuard&) = delete;
        TWalkGuard& operator=(const TWalkGuard&) = delete;
    };

protected:
    // Lets observers (script handles) see that the object is gone.
    TLifeToken m_life;
    // The snapshot stack of WalkListed.
    static std::vector<IWidget*>& WalkStack();
    // Removals from this widget's child list (see WalkListed).
    uint32_t m_childRemovals = 0;

    // The scene as the base scene's widget services, or null.
    IWidgetHost* GetHost() const;
    // The scene's widget set, or null.
    CWidgetSet* GetWidgetSet() const;
    void UpdateRenderAnimators(uint64_t now, bool before);
    // Unlinks the finished animator from list and reports a named one.
    void FinishAnimator(const TAnimatorPtr& animator, TAnimatorList& list);
    void BuildQuad();
    // The scene time, 0 without a scene.
    uint64_t SceneTime() const;


    IScene* m_scene = nullptr;
    IWidget* m_parent = nullptr;
    boost::shared_ptr<ISprite> m_sprite;
    boost::shared_ptr<ISprite> m_rolloverSprite;
    boost::shared_ptr<CTextureInfo> m_imageTexture;
    boost::shared_ptr<CTextureInfo> m_rolloverTexture;
    TMatrix3 m_transform;
    TMatrix3 m_inverseTransform;
    bool m_transformValid = false;
    GuidT<GUID_WIDGET> m_clipWidget;
    std::list<std::string> m_clickExpressions;
    std::vector<TVec2f> m_screenArea;
    CPolygon m_localQuad;
    CPolygon m_screenPolygon;
    CScriptHandler m_clickHandler;
    CScriptHandler m_enterHandler;
    CScriptHandler m_leaveHandler;
    std::string m_cursorOverride;
    bool m_updatingAnimators = false;
    TAnimatorList m_pendingAnimators;
    TAnimatorList m_pendingRenderAnimators;
    uint64_t m_renderAfterUiUntil = 0;
    bool m_renderAfterUi = false;
    TAnimatorList m_animators;
    TAnimatorList m_renderAnimators;
};

template <class TList, class TVisit>
void CWidget::WalkListed(const TList& list, const uint32_t& removals, TVisit&& visit) {
    std::vector<IWidget*>& stack = WalkStack();
    const size_t base = stack.size();
    struct TPop {
        std::vector<IWidget*>& stack;
        size_t base;
        ~TPop() { stack.resize(base); }
    } pop{stack, base};
    stack.insert(stack.end(), list.begin(), list.end());
    const size_t end = stack.size();
    const uint32_t seen = removals;
    for (size_t i = base; i < end; ++i) {
        IWidget* w = stack[i];
        if (removals != seen && std::find(list.begin(), list.end(), w) == list.end())
            continue;
        visit(w);
    }
}

// The widget factory's fallback: a plain CWidget of the scene under parent.
IWidget* CreateBaseWidget(IScene* scene, IWidget* parent, const std::string& subclass);

// A row of the widget class table: a new widget of class T.
//   classes.Set("text", &MakeWidget<CTextWidget>);
template <class T>
IWidget* MakeWidget(IScene* scene, IWidget* parent, const std::string& subclass) {
    return new T(scene, parent, subclass);
}

// The widget classes by "subclass" text (exact); a subclass without a row
// is a plain CWidget. The application holds the table; the game adds rows.
typedef CClassTable<std::string, IWidget*(IScene* scene, IWidget* parent, const std::string& subclass)>
    TWidgetClasses;

} // namespace Orv
