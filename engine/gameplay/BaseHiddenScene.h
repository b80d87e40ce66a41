#pragma once
// Orv::CBaseHiddenScene: the base of the pair and counted-set searches. The
// found records of such a scene live in its scene string "completed_hiddens"
// (GUID texts joined by ";"), found widgets fly to the inventory strip of the
// interface scene, a counter ("pair_ho_msg" of the interface) tells how many
// remain, and the quest engine hears when the set is complete.
//
//   OnSceneLoad:   records of the scene, the previous scene's finds hidden,
//                  "completed_hiddens" read (found widgets hidden at once),
//                  counter shown, widgets made clickable
//   click:         MarkFound (flight, then hidden; "completed_hiddens"
//                  written at once), counter 1000 ms later,
//                  ReportSceneCompleted 1000 ms after the last find
//   OnSceneUnLoad: counter hidden
#include <cstdint>
#include <string>
#include <vector>

#include "Scenery/scene/GameScene.h"

namespace Orv {

class CBaseHiddenScene : public CBaseGameScene {
public:
    static constexpr uint64_t kReportDelay = 1000;
    static constexpr uint64_t kCounterDelay = 1000;
    static constexpr uint64_t kHideDelay = 1000;

    // Reports the scene completed first when it already is.
    void OnSceneLoad() override;

    // The widget flies to the inventory strip and is hidden 1000 ms later
    // (animate), or is hidden at once; it stops being clickable either way.
    virtual void AnimateFoundWidget(CWidget* widget, bool animate);
    // The scene's record group exists and every record is found.
    virtual bool IsCompleted() = 0;
    virtual void UpdateCounterMessage() = 0;
    virtual void MarkFound(const std::string& uid, bool animate) {}
    void FindHint(irr::core::vector2df& from, irr::core::vector2df& to) override = 0;

    // The quest engine hears that this scene is completed.
    void ReportSceneCompleted();
    // The widget of this scene: pivot centred, clickable.
    void PrepareObjectWidget(const GuidT<GUID_WIDGET>& widget);
    // Shows or hides the interface's counter.
    void ShowCounterText(bool on);
    // "completed_hiddens" of the scene, each GUID text that is not all zero
    // passed to MarkFound without animation.
    void LoadCompletedPairs(const GuidT<GUID_SCENE>& scene) { LoadCompleted(scene); }
    void LoadCompletedCardinals(const GuidT<GUID_SCENE>& scene) { LoadCompleted(scene); }

    // The pieces of a "completed_hiddens" text that are GUIDs other than all zero.
    static std::vector<std::string> SplitCompleted(const std::string& text);

protected:
    void LoadCompleted(const GuidT<GUID_SCENE>& scene);
    // The interface scene, its counter widget.
    CBaseScene* GetUi();
    CWidget* GetCounter();
    // The counter's text with "$(HCNT)" replaced; hidden for 0 remaining.
    void ShowCount(const std::string& text, int remaining);
};

// Hides, in the scene on layer SCENE, the widgets of the records a previous
// pair or counted-set scene found (read from its records and its
// "completed_hiddens").
void HidePreviousHiddenSet(const GuidT<GUID_SCENE>& previous, int sceneType);

} // namespace Orv
