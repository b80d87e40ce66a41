// The engine's animator kinds: one row per animator class.
#include "Scenery/animator/EnvelopeAnimator.h"
#include "Scenery/animator/ScriptAnimator.h"
#include "Scenery/animator/AnimatorBase.h"

namespace Orv {

namespace {

// Gives each class a plain function of the table's signature, since a constructor's address cannot
// be taken.
template <class T>
IWidgetAnimator* Make() {
    return new T();
}

TAnimatorKinds MakeEngineKinds() {
    TAnimatorKinds kinds;
    kinds.Set("envelope", &Make<CEnvelopeAnimator>);
    kinds.Set("script", &Make<CScriptAnimator>);
    return kinds;
}

} // namespace

TAnimatorKinds& AnimatorKinds() {
    // Built on the first call, so rows can be added even during static initialisation; later calls
    // share this one table.
    static TAnimatorKinds kinds = MakeEngineKinds();
    return kinds;
}

IWidgetAnimator* CreateAnimator(const std::string& animatorType) { return AnimatorKinds().Create(animatorType); }

} // namespace Orv
