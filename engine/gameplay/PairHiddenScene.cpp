/*
 * Turns clicks on widgets into a two-step selection and marks a pair found once both its members
 * are picked. OnWidgetClick looks up the clicked widget's pair in the current group and compares
 * it with that of the first pick. Each pick is a pointer and a life watch, changed together
 * through Select. A click that fits neither step drops the selection and goes on to the base
 * scene.
 */
#include "gameplay/PairHiddenScene.h"

#include "gameplay/HiddenFlight.h"

namespace Orv {

CBaseScene* CPairHiddenScene::GetRecordScene() {
    return dynamic_cast<CBaseGameScene*>(GetApplication().GetScene(SCENE));
}

void CPairHiddenScene::AnimateFoundWidget(CWidget* widget, bool animate) {
    if (!widget)
        return;
    // The blink loops until cleared and can stop at any alpha, so both are reset before the base
    // call; clearing afterwards could remove animators that call adds.
    widget->ClearAnimators();
    widget->SetAlphaF(1.f);
    CBaseHiddenScene::AnimateFoundWidget(widget, animate);
}

bool CPairHiddenScene::FindPair(const GuidT<GUID_WIDGET>& widget, Generated::MPairHidden& out) {
    TGroup* group = GetGroup();
    if (!group)
        return false;
    for (const auto& entry : *group) {
        if (entry.second.first == widget || entry.second.second == widget) {
            out = entry.second;
            return true;
        }
    }
    return false;
}

void CPairHiddenScene::Blink(CWidget* widget) {
    boost::shared_ptr<CEnvelopeAnimator> e =
        MakeEnvelope(Generated::AnimatorField_alpha, Generated::EnvelopeType_sin, 0.f, 1.f, 0, 1000);
    e->_name = "blink";
    e->SetLoop(true);
    widget->AddAnimator(e);
}

void CPairHiddenScene::Select(CWidget*& slot, TLifeWatch& alive, CWidget* widget) {
    slot = widget;
    alive = widget ? widget->GetLifeToken().Watch() : TLifeWatch();
}

void CPairHiddenScene::ClearSelection() {
    for (CWidget* w : {GetFirstSelected(), GetSecondSelected()}) {
        // A live widget that is no longer registered is left untouched.
        if (w && m_widgets->IsRegistered(w)) {
            w->ClearAnimators();
            w->SetAlphaF(1.f);
        }
    }
    Select(m_first, m_firstAlive, nullptr);
    Select(m_second, m_secondAlive, nullptr);
}

void CPairHiddenScene::CompleteSelectedPair() {
    Generated::MPairHidden pair;
    CWidget* first = GetFirstSelected();
    if (first && FindPair(first->uid, pair))
        MarkFound(GuidToString(pair.uid), true);
    Select(m_first, m_firstAlive, nullptr);
    Select(m_second, m_secondAlive, nullptr);
}

bool CPairHiddenScene::OnWidgetClick(CWidget* widget) {
    Generated::MPairHidden pair;
    bool handled = false;
    if (widget && FindPair(widget->uid, pair)) {
        // A first pick removed since its click leaves no selection.
        CWidget* first = GetFirstSelected();
        if (!first) {
            Select(m_first, m_firstAlive, widget);
            Select(m_second, m_secondAlive, nullptr);
            Blink(widget);
            handled = true;
        } else if (GetSecondSelected()) {
            handled = false;
        } else if (widget == first) {
            // A repeated click keeps the selection and adds no second blink.
            handled = true;
        } else {
            Generated::MPairHidden firstPair;
            // With pairs A-B and C-D, A then B completes the first pair; A then C clears the
            // selection without selecting C, which needs another click.
            if (FindPair(first->uid, firstPair) && firstPair.uid == pair.uid) {
                Select(m_second, m_secondAlive, widget);
                Blink(widget);
                CompleteSelectedPair();
                handled = true;
            }
        }
    }
    if (handled) {
        OnClickTaken();
        return true;
    }
    ClearSelection();
    return CBaseGameScene::OnWidgetClick(widget);
}

bool CPairHiddenScene::LMouseDown(const irr::core::vector2df& position) {
    const bool handled = CBaseGameScene::LMouseDown(position);
    // A press that nothing handled also ends the selection.
    if (!handled)
        ClearSelection();
    return handled;
}

} // namespace Orv
