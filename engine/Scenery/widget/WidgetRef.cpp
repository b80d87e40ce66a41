/*
 * Turns a stored layer and uid into a live widget by a fresh lookup on each call.
 */
#include "Scenery/widget/WidgetRef.h"

#include "Scenery/core/IScene.h"

namespace Orv {

IWidget* TWidgetRef::Resolve() const {
    // The range check comes first, so GetScene never gets a layer outside 0 to LAYER_COUNT - 1.
    if (!g_Application || layer < 0 || layer >= LAYER_COUNT)
        return nullptr;
    IScene* scene = g_Application->GetScene(layer);
    if (!scene)
        return nullptr;
    return scene->FindWidget(uid);
}

} // namespace Orv
