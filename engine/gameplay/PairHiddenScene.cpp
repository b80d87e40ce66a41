#include "gameplay/PairHiddenScene.h"

#include <algorithm>

#include "Scenery/animator/EnvelopeAnimator.h"
#include "Scenery/widget/SceneHost.h"
#include "Scenery/widget/Widget.h"
#include "Scenery/widget/WidgetSet.h"
#include "data/GameData.h"
#include "gameplay/HiddenScene.h"
#include "platform/Random.h"
#include "resources/IntlString.h"
#include "sound/SoundEngine.h"

namespace Orv {

namespace {

CPairHiddenStorage::TGroup* Group(const GuidT<GUID_SCENE>& scene) {
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    return data ? data->m_pairHiddens.GetGroup(scene, false, false) : nullptr;
}

std::string JoinFound(const std::vector<GuidT<GUID_PAIR_HIDDEN>>& found) {
    std::string text;
    for (const auto& uid : found)
        text += (text.empty() ? "" : ";") + GuidToString(uid);
    return text;
}

} // namespace

bool CPairHiddenScene::IsFound(const GuidT<GUID_PAIR_HIDDEN>& uid) const {
    return std::find(m_found.begin(), m_found.end(), uid) != m_found.end();
}

void CPairHiddenScene::OnSceneLoad() {
    if (CGameData* data = GetApplication().GetGameData())
        data->m_pairHiddens.LoadGroup(uid);
    HidePreviouslyFoundObjects(prev_ho_scene_uid);
    LoadCompletedPairs(uid);
    ShowCounterText(true);
    UpdateCounterMessage();
    if (CPairHiddenStorage::TGroup* group = Group(uid)) {
        for (const auto& entry : *group) {
            PrepareObjectWidget(entry.second.first);
            PrepareObjectWidget(entry.second.second);
        }
    }
    CBaseHiddenScene::OnSceneLoad();
}

void CPairHiddenScene::OnSceneUnLoad() {
    ShowCounterText(false);
    SetString("completed_hiddens", JoinFound(m_found));
    CBaseHiddenScene::OnSceneUnLoad();
}

bool CPairHiddenScene::IsCompleted() {
    CPairHiddenStorage::TGroup* group = Group(uid);
    if (!group)
        return false;
    for (const auto& entry : *group)
        if (!IsFound(entry.first))
            return false;
    return true;
}

void CPairHiddenScene::UpdateCounterMessage() {
    CBaseScene* ui = GetUi();
    CGameData* data = GetApplication().GetGameData();
    CPairHiddenStorage::TGroup* group = Group(uid);
    if (!GetCounter() || !ui || !data || !group)
        return;
    const TIntlText* text = data->m_strings.GetText(GuidT<GUID_STRING>(ui->uid.a, ui->uid.b, ui->uid.c, ui->uid.d),
                                                    "PAIR_HO_MSG");
    if (!text)
        return;
    int remaining = 0;
    for (const auto& entry : *group)
        if (!IsFound(entry.first))
            ++remaining;
    ShowCount(text->text, remaining);
}

void CPairHiddenScene::MarkFound(const std::string& uidText, bool animate) {
    CBaseScene* game = dynamic_cast<CBaseGameScene*>(GetApplication().GetScene(SCENE));
    if (!game)
        return;
    const GuidT<GUID_PAIR_HIDDEN> pair = StringToGuid<GUID_PAIR_HIDDEN>(uidText);
    Generated::MPairHidden record;
    if (CPairHiddenStorage::TGroup* group = Group(uid))
        group->Get(pair, record);
    if (!IsFound(pair))
        m_found.push_back(pair);
    AnimateFoundWidget(game->GetWidgets().Find(record.first), animate);
    AnimateFoundWidget(game->GetWidgets().Find(record.second), animate);
    m_scheduler.Schedule(kCounterDelay, [this] { UpdateCounterMessage(); });
}

void CPairHiddenScene::AnimateFoundWidget(CWidget* widget, bool animate) {
    if (!widget)
        return;
    widget->ClearAnimators();
    widget->SetAlphaF(1.f);
    CBaseHiddenScene::AnimateFoundWidget(widget, animate);
}

bool CPairHiddenScene::FindPair(const GuidT<GUID_WIDGET>& widget, Generated::MPairHidden& out) {
    CPairHiddenStorage::TGroup* group = Group(uid);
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
    boost::shared_ptr<CEnvelopeAnimator> e(new CEnvelopeAnimator());
    e->_name = "blink";
    e->envelope = Generated::EnvelopeType_sin;
    e->animatorfield = Generated::AnimatorField_alpha;
    e->duration = 1000;
    e->a_start = 0.f;
    e->a_end = 1.f;
    e->p_start = 0.f;
    e->p_end = 1.f;
    e->SetLoop(true);
    widget->AddAnimator(e);
}

void CPairHiddenScene::ClearSelection() {
    for (CWidget* w : {m_first, m_second}) {
        if (w && m_widgets->IsRegistered(w)) {
            w->ClearAnimators();
            w->SetAlphaF(1.f);
        }
    }
    m_first = m_second = nullptr;
}

void CPairHiddenScene::CompleteSelectedPair() {
    Generated::MPairHidden pair;
    if (m_first && FindPair(m_first->uid, pair))
        MarkFound(GuidToString(pair.uid), true);
    m_first = m_second = nullptr;
}

bool CPairHiddenScene::OnWidgetClick(CWidget* widget) {
    Generated::MPairHidden pair;
    bool handled = false;
    if (widget && FindPair(widget->uid, pair)) {
        if (!m_first) {
            m_first = widget;
            Blink(widget);
            handled = true;
        } else if (m_second) {
            handled = false;
        } else if (widget == m_first) {
            handled = true;
        } else {
            Generated::MPairHidden firstPair;
            if (FindPair(m_first->uid, firstPair) && firstPair.uid == pair.uid) {
                m_second = widget;
                Blink(widget);
                CompleteSelectedPair();
                handled = true;
            }
        }
    }
    if (handled) {
        SoundEvent("find_clue");
        if (IsCompleted())
            m_scheduler.Schedule(kReportDelay, [this] { ReportSceneCompleted(); });
        return true;
    }
    ClearSelection();
    return CBaseGameScene::OnWidgetClick(widget);
}

bool CPairHiddenScene::LMouseDown(const irr::core::vector2df& position) {
    const bool handled = CBaseGameScene::LMouseDown(position);
    if (!handled)
        ClearSelection();
    return handled;
}

void CPairHiddenScene::PlayerClickSkip() {
    CPairHiddenStorage::TGroup* group = Group(uid);
    if (!group)
        return;
    m_found.clear();
    for (const auto& entry : *group)
        MarkFound(GuidToString(entry.first), false);
    if (IsCompleted()) {
        UpdateCounterMessage();
        ReportSceneCompleted();
    }
}

void CPairHiddenScene::FindHint(irr::core::vector2df& from, irr::core::vector2df& to) {
    CPairHiddenStorage::TGroup* group = Group(uid);
    if (!group)
        return;
    std::vector<std::pair<CWidget*, CWidget*>> open;
    for (const auto& entry : *group) {
        CWidget* a = m_widgets->Find(entry.second.first);
        CWidget* b = m_widgets->Find(entry.second.second);
        if (!IsFound(entry.first) && a && b)
            open.emplace_back(a, b);
    }
    if (open.empty())
        return;
    const auto& chosen = open[RandomUInt() % open.size()];
    const TVec2f a = chosen.first->GetCenter();
    const TVec2f b = chosen.second->GetCenter();
    from.set(a.X, a.Y);
    to.set(b.X, b.Y);
}

} // namespace Orv
