#pragma once
// The game's close-up: the engine's close-up with a close button and frame
// decorations along the edges its scene.xml names (lframe, rframe, tframe,
// bframe), placed by the script's POCKET_FRAME_SET.
#include <string>

#include "Scenery/scene/PocketScene.h"

namespace Orv {

class CPocketSceneMorva : public CPocketScene {
public:
    // The close button, the decorations, then POCKET_FRAME_SET.
    void OnWidgetsLoaded() override;
    void OnScriptsReady() override;

    // Only with at least one frame edge set.
    void CreateFrameWidget(const std::string& id, const std::string& textureUid) override;
    void CreateFrameDecorations() override;
    // POCKET_FRAME_SET (position, size of the first widget); the script is
    // not loaded while the widgets load, so the call waits for it.
    void FrameSet() override;

private:
    bool HasFrame() const { return lframe || rframe || tframe || bframe; }
    void CallFrameSet();

    bool m_frameSetPending = false;
};

// The GUID of a text (the zero GUID when it does not parse).
GuidT<GUID_TEXTURE> TextToGuid(const std::string& text);

} // namespace Orv
