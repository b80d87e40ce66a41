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

#include "platform/LifeToken.h"
#include "Scenery/core/IWidgetAnimator.h"
#include "platform/ClassTable.h"

namespace Orv {

class IWidget;
class ISprite;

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
    // Whether a render animator's picture may show: its widget is there and
    // shown. A hidden widget's render animators still run (they advance,
    // end and report their end) but draw nothing.
    bool WidgetShown() const;
    // The token of this object's lifetime.
    const TLifeToken& GetLifeToken() const { return m_life; }

protected:
    // Lets observers (script handles) see that the object is gone.
    TLifeToken m_life;
    IWidget* m_widget = nullptr;
};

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
