#pragma once
// Orv::CPairHiddenScene: a search found two by two. A click selects one
// widget of a pair (it blinks); a click on its partner completes the pair
// and both fly away; a click elsewhere clears the selection.
#include <vector>

#include "data/records/HiddenSets.h"
#include "gameplay/BaseHiddenScene.h"

namespace Orv {

class CPairHiddenScene : public CBaseHiddenScene {
public:
    void OnSceneLoad() override;
    void OnSceneUnLoad() override;
    bool OnWidgetClick(CWidget* widget) override;
    bool LMouseDown(const irr::core::vector2df& position) override;
    void PlayerClickSkip() override;
    void FindHint(irr::core::vector2df& from, irr::core::vector2df& to) override;
    // Clears animators and blink first.
    void AnimateFoundWidget(CWidget* widget, bool animate) override;
    bool IsCompleted() override;
    void UpdateCounterMessage() override;
    void MarkFound(const std::string& uid, bool animate) override;
    // The pair of the first selected widget is marked found; the selection empties.
    virtual void CompleteSelectedPair();

    const std::vector<GuidT<GUID_PAIR_HIDDEN>>& GetFound() const { return m_found; }
    CWidget* GetFirstSelected() const { return m_first; }
    CWidget* GetSecondSelected() const { return m_second; }

private:
    // The pair the widget belongs to; false when none.
    bool FindPair(const GuidT<GUID_WIDGET>& widget, Generated::MPairHidden& out);
    void ClearSelection();
    void Blink(CWidget* widget);
    bool IsFound(const GuidT<GUID_PAIR_HIDDEN>& uid) const;

    CWidget* m_first = nullptr;
    CWidget* m_second = nullptr;
    std::vector<GuidT<GUID_PAIR_HIDDEN>> m_found;
};

} // namespace Orv
