#pragma once
// The animator contract: what widgets and scenes hold of an animator. The
// classes (CAnimatorBase and the kinds) live with the animators.
#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "data/records/EffectBase.h"
#include "platform/Exceptions.h"
#include "records/FlatStorage.h"
#include "records/Guid.h"

namespace Orv {

class IWidget;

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
    // Makes now the pictures the animator draws that are still to be made.
    virtual void MakePictures() {}
};

typedef boost::shared_ptr<IWidgetAnimator> TAnimatorPtr;

// A store of animators by uid: a scene's animators.xml, the game's global
// animators.
typedef CFlatStorage<GuidT<GUID_ANIMATOR>, TAnimatorPtr> TAnimatorStorage;

// The first stored animator, in uid order, whose name equals the text, or null.
inline IWidgetAnimator* FindNamedAnimator(const TAnimatorStorage& store, const std::string& name) {
    for (const auto& kv : store) {
        if (kv.second && kv.second->_name == name)
            return kv.second.get();
    }
    return nullptr;
}

} // namespace Orv
