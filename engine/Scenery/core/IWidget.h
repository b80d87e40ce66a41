/*
 * Gives scenes, animators and parent widgets one set of operations on a visible element, on top of
 * the fields of its data record. Except for MakePictures, an operation that a class does not
 * override throws when called, so a gap shows at run time and not when compiling. The only state
 * added here is the child list, which links widgets into a tree by plain pointers. Draw order, and
 * with it what covers what, follows from the order of that list.
 */
#pragma once
// The widget interface: every visible element of a scene. Orv::CWidget is
// the working implementation; the special widgets derive from it. The
// default bodies throw Orv::XAbstractMethodCall.
//
// A widget keeps its children in draw order (first drawn first); the list
// holds the children, it does not own them (the scene's widget set does).
#include <array>
#include <cstdint>
#include <list>
#include <string>

#include <boost/shared_ptr.hpp>

#include "Scenery/core/Geometry.h"
#include "Scenery/core/WidgetRecord.h"
#include "platform/Exceptions.h"

namespace Orv {

// Only pointers to these types are used here, so declaring them is enough; code that calls into
// them includes their own headers.
class IScene;
class IWidgetAnimator;

// Four separate points can describe a rotated rectangle, which a TRect with its position and size
// cannot.
typedef std::array<TVec2f, 4> TScreenCorners;

class IWidget : public Generated::MWidget {
public:
    // In a std::list, adding or removing one child leaves iterators to the other children valid.
    typedef std::list<IWidget*> TChildList;
    // The same type as Orv::TAnimatorPtr of IWidgetAnimator.h, repeated so that this header does
    // not need that one.
    typedef boost::shared_ptr<IWidgetAnimator> TAnimatorPtr;

    IWidget() = default;
    // Destroys the list but not the widgets it points to.
    ~IWidget() override = default;
    // A copy would list the same children as the original, and one child would then sit under two
    // parents.
    IWidget(const IWidget&) = delete;
    IWidget& operator=(const IWidget&) = delete;

    virtual void SetRenderAfterUiTimer(uint64_t ms) { throw XAbstractMethodCall(); }
    virtual void SetImage(const GuidT<GUID_TEXTURE>& guid) { throw XAbstractMethodCall(); }
    virtual void SetRollImage(const GuidT<GUID_TEXTURE>& guid) { throw XAbstractMethodCall(); }
    virtual void BindScripts() { throw XAbstractMethodCall(); }
    virtual void Draw(uint64_t now) { throw XAbstractMethodCall(); }
    // Makes now the pictures the widget draws that are still to be made
    // (its own and its render animators'); the widget's children are not
    // touched.
    virtual void MakePictures() {}
    virtual void AddChild(IWidget* child) { throw XAbstractMethodCall(); }
    // The list is in draw order, so a child placed ahead of another is drawn earlier and lies
    // under it where they overlap.
    virtual void InsertChild(IWidget* child, IWidget* before) { throw XAbstractMethodCall(); }
    // Taking a pointer off the list frees nothing by itself, which is why destroying the child is
    // a separate argument.
    virtual void RemoveChild(IWidget* child, bool destroy) { throw XAbstractMethodCall(); }
    virtual void RemoveAllChildren() { throw XAbstractMethodCall(); }
    virtual bool HasChild(IWidget* widget) { throw XAbstractMethodCall(); }
    // With the first child drawn first, the front is the end of the parent's list and the back is
    // its beginning.
    virtual void BringToFront() { throw XAbstractMethodCall(); }
    virtual void SendToBack() { throw XAbstractMethodCall(); }
    // These four take up places in the virtual table; removing one shifts the functions declared
    // after it, so everything that uses the interface must be rebuilt together.
    virtual void Reserved1() { throw XAbstractMethodCall(); }
    virtual void Reserved2() { throw XAbstractMethodCall(); }
    virtual void Reserved3() { throw XAbstractMethodCall(); }
    virtual void Reserved4() { throw XAbstractMethodCall(); }
    virtual IWidget* GetParent() { throw XAbstractMethodCall(); }
    // A widget made outside every scene has no scene to return; CallSceneScript accepts null for
    // that case.
    virtual IScene* GetScene() { throw XAbstractMethodCall(); }
    virtual void SetParent(IWidget* parent) { throw XAbstractMethodCall(); }
    // The result is a reference, so an implementation must return a matrix that outlives the call,
    // not a local one. With row vectors, a widget's own matrix goes to the left of its parent's in
    // a product.
    virtual const TMatrix3& UpdateTransform() { throw XAbstractMethodCall(); }
    // TAngle is not made from a bare float implicitly, so the unit has to be spelled out:
    // TAngle::FromDegrees(90) holds about 1.5708 radians.
    virtual void SetRotation(TAngle angle) { throw XAbstractMethodCall(); }
    virtual TAngle GetRotation() { throw XAbstractMethodCall(); }
    virtual TAngle GetRotation360() { throw XAbstractMethodCall(); }
    virtual void SetWidth(float w) { throw XAbstractMethodCall(); }
    virtual float GetWidth() { throw XAbstractMethodCall(); }
    virtual TRect GetRect() { throw XAbstractMethodCall(); }
    // An upright box around a rotated widget is larger than the widget: a 10 by 10 square turned
    // by 45 degrees needs about 14.14 by 14.14. GetScreenCorners can keep the exact shape.
    virtual TRect GetScreenBoundingBox() { throw XAbstractMethodCall(); }
    virtual TScreenCorners GetScreenCorners() { throw XAbstractMethodCall(); }
    virtual void SetHeight(float h) { throw XAbstractMethodCall(); }
    virtual float GetHeight() { throw XAbstractMethodCall(); }
    // A write through this pointer does not go through SetWidth or SetHeight, so whatever an
    // implementation does there is skipped.
    virtual Generated::TVec2* GetSizeRef() { throw XAbstractMethodCall(); }
    // An int outside 0 to 255 wraps when it is converted: 256 arrives as 0. Clamp before the call;
    // the colour channel setters below need the same.
    virtual void SetAlpha(uint8_t alpha) { throw XAbstractMethodCall(); }
    virtual void SetAlphaF(float alpha) { throw XAbstractMethodCall(); }
    virtual uint8_t GetAlpha() { throw XAbstractMethodCall(); }
    virtual float GetAlphaF() { throw XAbstractMethodCall(); }
    virtual void SetColor(const TColor_t& color) { throw XAbstractMethodCall(); }
    virtual TColor_t GetColor() { throw XAbstractMethodCall(); }
    virtual void SetRed(uint8_t v) { throw XAbstractMethodCall(); }
    virtual uint8_t GetRed() { throw XAbstractMethodCall(); }
    virtual void SetGreen(uint8_t v) { throw XAbstractMethodCall(); }
    virtual uint8_t GetGreen() { throw XAbstractMethodCall(); }
    virtual void SetBlue(uint8_t v) { throw XAbstractMethodCall(); }
    virtual uint8_t GetBlue() { throw XAbstractMethodCall(); }
    virtual void SetClickable(bool on) { throw XAbstractMethodCall(); }
    virtual bool GetClickable() { throw XAbstractMethodCall(); }
    virtual void SetPositionXY(float x, float y) { throw XAbstractMethodCall(); }
    virtual bool GetVisible() { throw XAbstractMethodCall(); }
    virtual void SetVisible(bool on) { throw XAbstractMethodCall(); }
    virtual void SetX(float x) { throw XAbstractMethodCall(); }
    virtual void SetY(float y) { throw XAbstractMethodCall(); }
    virtual void SetPosition(const TVec2f& p) { throw XAbstractMethodCall(); }
    virtual TVec2f GetPosition() { throw XAbstractMethodCall(); }
    virtual float GetX() { throw XAbstractMethodCall(); }
    virtual float GetY() { throw XAbstractMethodCall(); }
    virtual void SetScaleXY(float x, float y) { throw XAbstractMethodCall(); }
    virtual void SetScaleX(float x) { throw XAbstractMethodCall(); }
    virtual void SetScaleY(float y) { throw XAbstractMethodCall(); }
    virtual void SetScale(const TVec2f& s) { throw XAbstractMethodCall(); }
    virtual TVec2f GetScale() { throw XAbstractMethodCall(); }
    virtual float GetScaleX() { throw XAbstractMethodCall(); }
    virtual float GetScaleY() { throw XAbstractMethodCall(); }
    virtual void SetPivotXY(float x, float y) { throw XAbstractMethodCall(); }
    virtual TVec2f GetScreenPos() { throw XAbstractMethodCall(); }
    virtual void SetPivot(const TVec2f& p) { throw XAbstractMethodCall(); }
    virtual void CenterPivot() { throw XAbstractMethodCall(); }
    virtual TVec2f GetPivot() { throw XAbstractMethodCall(); }
    virtual void InvalidateMatrix() { throw XAbstractMethodCall(); }
    virtual void OnAnimationsFinished() { throw XAbstractMethodCall(); }
    // Animators step on scene time (IWidgetAnimator::Update), so now has to come from the scene's
    // clock.
    virtual void UpdateAnimators(uint64_t now) { throw XAbstractMethodCall(); }
    virtual void AddLocalAnimator(const GuidT<GUID_ANIMATOR>& uid) { throw XAbstractMethodCall(); }
    virtual void AddGlobalAnimator(const GuidT<GUID_ANIMATOR>& uid) { throw XAbstractMethodCall(); }
    // IWidgetAnimator::Clone returns a raw pointer that the caller owns; wrap it in a single
    // TAnimatorPtr before passing it, since two independent ones would delete it twice.
    virtual void AddAnimator(const TAnimatorPtr& animator) { throw XAbstractMethodCall(); }
    virtual void AddRenderAnimator(const TAnimatorPtr& animator) { throw XAbstractMethodCall(); }
    virtual void AddAnimatorById(const std::string& name) { throw XAbstractMethodCall(); }
    virtual void ClearAnimators() { throw XAbstractMethodCall(); }
    virtual void ClearRenderAnimators() { throw XAbstractMethodCall(); }
    virtual void ClearAnimatorsById(const std::string& name) { throw XAbstractMethodCall(); }
    virtual unsigned GetAnimatorCount() { throw XAbstractMethodCall(); }
    virtual unsigned GetRenderAnimatorCount() { throw XAbstractMethodCall(); }
    virtual bool InScreenArea(float x, float y, bool ignoreVisibility) { throw XAbstractMethodCall(); }
    virtual bool InScreenRect(float x, float y, bool ignoreVisibility) { throw XAbstractMethodCall(); }
    // true: the click was handled.
    virtual bool OnMouseClick() { throw XAbstractMethodCall(); }
    virtual std::string GetCursor() { throw XAbstractMethodCall(); }
    virtual void SetCursor(const std::string& name) { throw XAbstractMethodCall(); }
    virtual void SetCursorOverride(const std::string& name) { throw XAbstractMethodCall(); }
    virtual TVec2f GetCenter() { throw XAbstractMethodCall(); }
    virtual void SetText(const std::string& text, const std::string& font) { throw XAbstractMethodCall(); }
    virtual void RefreshText() { throw XAbstractMethodCall(); }
    virtual void SetBilinearFlag(bool on) { throw XAbstractMethodCall(); }
    virtual std::string GetText() { throw XAbstractMethodCall(); }
    // The contract does not say that unset flags are cleared, so a caller starts with all four at
    // false.
    virtual void GetAnimatedFields(bool& moves, bool& rotates, bool& scales, bool& fades) {
        throw XAbstractMethodCall();
    }
    virtual bool IsAnimated() { throw XAbstractMethodCall(); }
    virtual void OnMouseEnter() { throw XAbstractMethodCall(); }
    virtual void OnMouseLeave() { throw XAbstractMethodCall(); }
    virtual TVec2f PointLocalToScreen(float x, float y) { throw XAbstractMethodCall(); }
    virtual TVec2f PointLocalToScreenV(const TVec2f& p) { throw XAbstractMethodCall(); }
    // The way back needs an inverse matrix. TMatrix3::Inverse yields the identity for a scale near
    // zero, so an implementation built on it would return the point unchanged there.
    virtual TVec2f PointScreenToLocalV(const TVec2f& p) { throw XAbstractMethodCall(); }
    virtual TVec2f PointScreenToLocal(float x, float y) { throw XAbstractMethodCall(); }
    // out := the widget under the pointer, children after their parent.
    virtual void PickWidget(IWidget*& out, bool ignoreVisibility) { throw XAbstractMethodCall(); }
    virtual void SetRenderAfterUi(bool on) { throw XAbstractMethodCall(); }

    // This is the live list: changes made through it bypass AddChild and RemoveChild, and erasing
    // the child a loop stands on breaks that loop.
    TChildList& GetChildren() { return m_children; }
    const TChildList& GetChildren() const { return m_children; }

protected:
    // A widget must leave this list before it is destroyed, or its parent keeps a dangling
    // pointer.
    TChildList m_children;
};

} // namespace Orv
