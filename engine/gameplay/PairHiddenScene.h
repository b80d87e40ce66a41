#pragma once
// Orv::CPairHiddenScene: a search found two by two. A click selects one
// widget of a pair (it blinks); a click on its partner completes the pair
// and both fly away; a click elsewhere clears the selection.
#include "gameplay/HiddenSetScene.h"

namespace Orv {

class CPairHiddenScene : public THiddenSetScene<CPairHiddenStorage, &CGameData::m_pairHiddens> {
public:
    bool OnWidgetClick(CWidget* widget) override;
    bool LMouseDown(const irr::core::vector2df& position) override;
    // Clears animators and blink first.
    void AnimateFoundWidget(CWidget* widget, bool animate) override;
    // The pair of the first selected widget is marked found; the selection empties.
    virtual void CompleteSelectedPair();

    // Null once the widget is gone.
    CWidget* GetFirstSelected() const { return m_firstAlive.Gone() ? nullptr : m_first; }
    CWidget* GetSecondSelected() const { return m_secondAlive.Gone() ? nullptr : m_second; }

protected:
    // The pairs' widgets are those of the game scene on layer SCENE.
    CBaseScene* GetRecordScene() override;
    const char* GetCounterCode() const override { return "PAIR_HO_MSG"; }

private:
    // The pair the widget belongs to; false when none.
    bool FindPair(const GuidT<GUID_WIDGET>& widget, Generated::MPairHidden& out);
    void ClearSelection();
    void Blink(CWidget* widget);
    void Select(CWidget*& slot, TLifeWatch& alive, CWidget* widget);

    // The selection outlives the click that made it, and scripts run between
    // the clicks may remove its widgets: each is watched and used only while
    // it lives.
    CWidget* m_first = nullptr;
    CWidget* m_second = nullptr;
    TLifeWatch m_firstAlive;
    TLifeWatch m_secondAlive;
};

} // namespace Orv
