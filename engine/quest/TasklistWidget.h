#pragma once
// Orv::CTasklistWidget: the player's current tasks (the task texts of the
// active quests of the saved game) as a bulleted, word-wrapped list in a
// panel of the interface scene. It shows "tasklist_down" while a task
// remains below the shown ones; the interface scene's script scrolls it:
//
//   if tasks.TaskDown(): ...     # one task further down
//   tasks.ResetScrollPos()       # back to the first task, buttons hidden
#include <string>
#include <vector>

#include "Scenery/widget/Widget.h"

namespace Orv {

class CTasklistWidget : public CWidget {
public:
    // Panel layout, in pixels from the widget's screen position.
    static constexpr float kTextX = 150.f, kTextY = 110.f;
    static constexpr float kVisibleHeight = 250.f;
    static constexpr float kBulletDx = -13.f, kBulletDy = 7.f;

    CTasklistWidget(IScene* scene, IWidget* parent, const std::string& subclass);
    ~CTasklistWidget() override;

    // Nothing at all while no interface scene is up.
    void Draw(uint64_t now) override;
    // The tasks and the decision on "tasklist_down"; a hidden panel leaves
    // both alone.
    void DrawContent() override;
    void SetBilinearFlag(bool on) override { m_bilinear = on; }

    // --- new in CTasklistWidget ---------------------------------------------
    // Both answer true whether or not the list moved. TaskDown steps while a
    // task remains below the ones shown.
    virtual bool TaskDown();
    virtual bool TaskUp();

    void ResetScrollPos();
    // The summed height of the tasks scrolled away.
    float GetScrolledHeight();
    int32_t GetScroll() const { return m_scroll; }

private:
    // The task texts of the current saved game; empty without one.
    const std::vector<std::string>& Tasks() const;
    // Whether the panel, from the current scroll position, leaves a task out
    // below the ones it shows.
    bool TaskBelowShown();
    // The first widget of the interface scene with that id; null without.
    CWidget* UiButton(const std::string& id) const;
    void ShowButton(const std::string& id, bool on) const;

    bool m_bilinear = false;
    int32_t m_scroll = 0;
    boost::shared_ptr<ISprite> m_bullet;
};

} // namespace Orv
