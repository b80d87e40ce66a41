#pragma once
// What widgets need of their scene beyond Orv::IScene: the top-level offset,
// the scene's animator store, its script class and instance, the report of
// finished named animators and the video player. The engine's base scene
// implements it as a second base; widgets of a scene without it get no
// offset, no script events and no animator look-ups.
//
//   class CBaseScene : public IScene, public IWidgetHost { ... };
#include <string>

#include <boost/python/object.hpp>

#include "Scenery/core/IWidgetAnimator.h"
#include "Scenery/core/Geometry.h"
#include "platform/PathTemplate.h"

namespace Orv {

class IWidgetHost {
public:
    virtual ~IWidgetHost() = default;

    // Added to the placement of the scene's top-level widgets.
    virtual TVec2f GetSceneOffset() = 0;
    // The animators of the scene's animators.xml, by uid.
    virtual TAnimatorStorage& GetAnimatorStorage() = 0;
    // The scene script's class and instance ("none" until loaded).
    virtual boost::python::object GetScriptClass() = 0;
    virtual boost::python::object GetScriptInstance() = 0;
    // A named widget animator of this scene finished: the script's
    // FINISH_ANIMATION event with the name (through IScene::CallScript);
    // whether the scene is still attached after it.
    [[nodiscard]] bool MethodFinishAnimation(const std::string& name) { return DoMethodFinishAnimation(name); }
    // A video player (not yet attached) for the clip at path under the
    // animator name; null where the scene plays no video.
    virtual TAnimatorPtr CreateVideoPlayer(const std::string& animatorName, const TPathTemplate& path,
                                           int loopCount) {
        return TAnimatorPtr();
    }

private:
    // MethodFinishAnimation's work. An answer that says whether a scene is
    // still attached comes from a function that is not virtual: the
    // compiler does not warn of a dropped answer of a virtual call.
    virtual bool DoMethodFinishAnimation(const std::string& name) = 0;
};

} // namespace Orv
