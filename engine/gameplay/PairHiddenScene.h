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

    CWidget* GetFirstSelected() const { return m_first; }
    CWidget* GetSecondSelected() const { return m_second; }

protected:
    // The pairs' widgets are those of the game scene on layer SCENE.
    CBaseScene* GetRecordScene() override;
    const char* GetCounterCode() const override { return "PAIR_HO_MSG"; }

private:
    // The pair the widget belongs to; false when none.
    bool FindPair(const GuidT<GUID_WIDGET>& widget, Generated::MPairHidden& out);
    void ClearSelection();
    void Blink(CWidget* widget);

    CWidget* m_first = nullptr;
    CWidget* m_second = nullptr;
};

} // namespace Orv
