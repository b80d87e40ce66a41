#pragma once
// Widget animators: an animator changes one widget over time on its scene's
// clock (or draws something on it). Every animator carries the "Animator"
// record of animators.xml.
//
//   boost::shared_ptr<Orv::IWidgetAnimator> a(Orv::CreateAnimator("script"));
//   a->Read(element);
//   widget->AddAnimator(boost::shared_ptr<Orv::IWidgetAnimator>(stored->Clone()));
//
// Lifecycle: constructed or read (starttime is a delay), attached once to a
// widget (SetWidget makes starttime absolute scene time), updated each frame
// until Update answers false, then dropped by the widget.
#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "data/FlatStorage.h"
#include "data/Guid.h"
#include "data/records/EffectBase.h"
#include "platform/ClassTable.h"
#include "platform/Exceptions.h"

namespace Orv {

class IWidget;
class ISprite;
class CAnimatorBase;

class IWidgetAnimator : public Generated::MEffectBase {
public:
    IWidgetAnimator() = default;
    IWidgetAnimator(const IWidgetAnimator&) = default;
    ~IWidgetAnimator() override = default;

    virtual GuidT<GUID_ANIMATOR> GetUid() { throw XAbstractMethodCall(); }
    virtual std::string GetName() { throw XAbstractMethodCall(); }
    virtual uint64_t GetStartTime() { throw XAbstractMethodCall(); }
    virtual uint64_t GetDuration() { throw XAbstractMethodCall(); }
    virtual GuidT<GUID_ANIMATOR> GetNextUid() { throw XAbstractMethodCall(); }
    virtual void SetWidget(IWidget* widget) { throw XAbstractMethodCall(); }
    // One step at scene time now; false when finished.
    virtual bool Update(uint64_t now) { throw XAbstractMethodCall(); }
    // A new heap copy of the whole animator; the caller owns it.
    virtual IWidgetAnimator* Clone() { throw XAbstractMethodCall(); }
    // 0 none, 1 envelope, 2 script, 3 physical, 4 distort, 5 sequencer.
    virtual int GetAnimatorType() { return 0; }
    virtual bool IsRenderBefore() { throw XAbstractMethodCall(); }
    // The EAnimatorField the animator drives; -1 for none.
    virtual int GetAnimatedField() { return -1; }
};

typedef boost::shared_ptr<IWidgetAnimator> TAnimatorPtr;

class CAnimatorBase : public IWidgetAnimator {
public:
    CAnimatorBase() = default;
    CAnimatorBase(const CAnimatorBase&) = default;
    ~CAnimatorBase() override = default;

    GuidT<GUID_ANIMATOR> GetUid() override { return uid; }
    std::string GetName() override { return _name; }
    uint64_t GetStartTime() override { return starttime; }
    uint64_t GetDuration() override { return duration; }
    GuidT<GUID_ANIMATOR> GetNextUid() override { return next; }
    // Stores the widget and adds its scene's current time to starttime.
    void SetWidget(IWidget* widget) override;
    bool Update(uint64_t now) override { throw XAbstractMethodCall(); }
    IWidgetAnimator* Clone() override { throw XAbstractMethodCall(); }
    int GetAnimatorType() override { return 0; }
    bool IsRenderBefore() override { return r_before; }
    int GetAnimatedField() override { return -1; }

    IWidget* GetWidget() const { return m_widget; }

protected:
    IWidget* m_widget = nullptr;
};

// A store of animators by uid: a scene's animators.xml, the game's global
// animators.
typedef CFlatStorage<GuidT<GUID_ANIMATOR>, TAnimatorPtr> TAnimatorStorage;

// Draws the sprite over the widget's screen quad at depth 500, white with
// that alpha (the picture of a frame-drawing render animator).
void DrawSpriteOverWidget(ISprite& sprite, IWidget& widget, uint8_t alpha);

// The first stored animator, in uid order, whose name equals the text, or null.
CAnimatorBase* FindAnimatorByName(const TAnimatorStorage& store, const std::string& name);

// The animator classes by "animatortype" text (exact, case-sensitive). It
// holds the engine's kinds; the game adds its own rows at start-up.
typedef CClassTable<std::string, IWidgetAnimator*()> TAnimatorKinds;
TAnimatorKinds& AnimatorKinds();

// A new animator of the kind's class; null for a kind without a row. The
// caller owns the result.
IWidgetAnimator* CreateAnimator(const std::string& animatorType);

} // namespace Orv
