#pragma once
// Orv::CPocketScene: a close-up that opens over the game scene, on layer
// POCKET (or SUBPOCKET when opened from a close-up). Its content is centred
// above the interface's "inventory_label", a darkening backdrop
// ("bg_shadow_pocket") lies behind it, it zooms and fades in when it opens
// and out when it closes; a click on "close_btn" or the backdrop closes it,
// and so does finding its last pocket object.
//
//   OnSceneLoad            layout, backdrop, 500 ms opening
//   click on close_btn     "Closing pocket", 300 ms closing, CLOSE_POCKET,
//                          the layer destroyed 500 ms later
//
// The engine's close-up has no frame; the game's adds its close button and
// frame decorations (CPocketSceneMorva).
#include <string>
#include <vector>

#include "Scenery/scene/GameScene.h"

namespace Orv {

class CPocketScene : public ISceneWithHO {
public:
    static constexpr uint64_t kOpenTime = 500;
    static constexpr uint64_t kCloseTime = 300;
    static constexpr uint64_t kCloseDelay = 500;

    CPocketScene() = default;

    void OnSceneLoad() override;
    bool PlayerClickHint() override;
    // The base scene's handling and its answer.
    bool OnSceneMouseMove(const irr::core::vector2df& position) override {
        return CBaseScene::OnSceneMouseMove(position);
    }
    bool OnWidgetClick(CWidget* widget) override;

    // --- frame (the engine's close-up has none) -------------------------------------
    virtual void SetupFrame();
    virtual void CreateFrameWidget(const std::string& id, const std::string& textureUid) {}
    virtual void FrameSet() {}
    virtual void CreateFrameDecorations() {}
    virtual bool IsClosing() { return m_closing; }

    // A click closes when it is on "close_btn" or the backdrop; every click
    // while closing is swallowed.
    bool TryClose();
    void StartCloseAnimation();
    // CLOSE_POCKET, then the layer's destruction 500 ms later.
    void ClosePocketLater();
    void ClosePocketNow();

    // The content box and the scene offset that centres it; the backdrop; the
    // opening animation. Parts of OnSceneLoad.
    void LayOut();
    void AddBackdrop();
    void AnimateOpening();

protected:
    // After the game scene's load, before the layout.
    virtual void OnScriptsReady() {}
    // A plain widget made by code: fresh uid, white, fully opaque, unit scale,
    // appended to the draw list (or put first) and registered.
    CWidget* MakeWidget(const std::string& id, bool first);
    // The hidden-object scene of layer SCENE with its game, or null.
    ISceneWithHO* GetHiddenObjectScene();
    // The game scene of layer SCENE runs RefreshProgress.
    void RefreshSceneProgress();
    // Fade (and zoom unless backdrop) of one widget over ms.
    void AddOpenCloseAnimators(CWidget* w, bool opening, float scale, uint64_t ms);

    bool m_closing = false;

private:
    // HiddenFound: a find of one of the close-up's objects.
    bool DoHiddenFound(CHiddenObjectIngame& state, THiddenStates& current) override;
};

} // namespace Orv
