#include "gameplay/CardinalHiddenScene.h"

#include <algorithm>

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

CCardinalHiddenStorage::TGroup* Group(const GuidT<GUID_SCENE>& scene) {
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    return data ? data->m_cardinalHiddens.GetGroup(scene, false, false) : nullptr;
}

} // namespace

bool CCardinalHiddenScene::IsFound(const GuidT<GUID_CARDINAL_HIDDEN>& uid) const {
    return std::find(m_found.begin(), m_found.end(), uid) != m_found.end();
}

void CCardinalHiddenScene::OnSceneLoad() {
    if (CGameData* data = GetApplication().GetGameData())
        data->m_cardinalHiddens.LoadGroup(uid);
    HidePreviouslyFoundObjects(prev_ho_scene_uid);
    LoadCompletedCardinals(uid);
    ShowCounterText(true);
    UpdateCounterMessage();
    if (CCardinalHiddenStorage::TGroup* group = Group(uid))
        for (const auto& entry : *group)
            PrepareObjectWidget(entry.second.widget);
    CBaseHiddenScene::OnSceneLoad();
}

void CCardinalHiddenScene::OnSceneUnLoad() {
    ShowCounterText(false);
    std::string text;
    for (const auto& uid : m_found)
        text += (text.empty() ? "" : ";") + GuidToString(uid);
    SetString("completed_hiddens", text);
    CBaseHiddenScene::OnSceneUnLoad();
}

bool CCardinalHiddenScene::IsCompleted() {
    CCardinalHiddenStorage::TGroup* group = Group(uid);
    if (!group)
        return false;
    for (const auto& entry : *group)
        if (!IsFound(entry.first))
            return false;
    return true;
}

void CCardinalHiddenScene::UpdateCounterMessage() {
    CBaseScene* ui = GetUi();
    CGameData* data = GetApplication().GetGameData();
    CCardinalHiddenStorage::TGroup* group = Group(uid);
    if (!GetCounter() || !ui || !data || !group)
        return;
    const TIntlText* head =
        data->m_strings.GetText(GuidT<GUID_STRING>(ui->uid.a, ui->uid.b, ui->uid.c, ui->uid.d), "CARDINAL_HO_MSG");
    if (!head)
        return;
    int remaining = 0;
    for (const auto& entry : *group)
        if (!IsFound(entry.first))
            ++remaining;
    const GuidT<GUID_STRING> own(uid.a, uid.b, uid.c, uid.d);
    const TIntlText* tail = data->m_strings.GetText(own, remaining == 1 ? "CARDINAL_HO_MSG" : "PLURAL_CARDINAL_HO_MSG");
    ShowCount(head->text + (tail ? tail->text : std::string()), remaining);
}

void CCardinalHiddenScene::MarkFound(const std::string& uidText, bool animate) {
    const GuidT<GUID_CARDINAL_HIDDEN> record = StringToGuid<GUID_CARDINAL_HIDDEN>(uidText);
    Generated::MCardinalHidden r;
    if (CCardinalHiddenStorage::TGroup* group = Group(uid))
        group->Get(record, r);
    if (!IsFound(record))
        m_found.push_back(record);
    AnimateFoundWidget(m_widgets->Find(r.widget), animate);
    m_scheduler.Schedule(kCounterDelay, [this] { UpdateCounterMessage(); });
}

bool CCardinalHiddenScene::OnWidgetClick(CWidget* widget) {
    CCardinalHiddenStorage::TGroup* group = Group(uid);
    if (widget && group) {
        for (const auto& entry : *group) {
            if (entry.second.widget != widget->uid)
                continue;
            MarkFound(GuidToString(entry.first), true);
            SoundEvent("find_clue");
            if (IsCompleted())
                m_scheduler.Schedule(kReportDelay, [this] { ReportSceneCompleted(); });
            return true;
        }
    }
    return CBaseGameScene::OnWidgetClick(widget);
}

void CCardinalHiddenScene::PlayerClickSkip() {
    CCardinalHiddenStorage::TGroup* group = Group(uid);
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

void CCardinalHiddenScene::FindHint(irr::core::vector2df& from, irr::core::vector2df& to) {
    CCardinalHiddenStorage::TGroup* group = Group(uid);
    if (!group)
        return;
    std::vector<CWidget*> open;
    for (const auto& entry : *group) {
        CWidget* w = m_widgets->Find(entry.second.widget);
        if (!IsFound(entry.first) && w)
            open.push_back(w);
    }
    if (open.empty())
        return;
    const TVec2f c = open[RandomUInt() % open.size()]->GetCenter();
    from.set(c.X, c.Y);
}

} // namespace Orv
