/*
 * Provides the steps shared by the pair and counted-set searches: turning the stored finds into
 * MarkFound calls, updating the interface counter and sending a found widget to the inventory
 * strip. SplitCompleted parses the list both for this scene, through LoadCompleted, and for an
 * earlier one, through HidePreviousHiddenSet. Without an interface scene the counter and particles
 * are skipped, and without a strip the flight is, but the found widget is still hidden.
 */
#include "gameplay/BaseHiddenScene.h"

#include <algorithm>

#include "Scenery/animator/ParticleAnimatorNew.h"
#include "Scenery/core/SceneHost.h"
#include "Scenery/widget/Widget.h"
#include "Scenery/widget/WidgetSet.h"
#include "data/GameData.h"
#include "gameplay/HiddenFlight.h"
#include "gameplay/HiddenObjectHost.h"
#include "gameplay/HiddenSetScene.h"
#include "gameplay/InventoryWidget.h"

namespace Orv {

void CBaseHiddenScene::OnSceneLoad() {
    if (IsCompleted())
        ReportSceneCompleted();
    CBaseGameScene::OnSceneLoad();
}

void CBaseHiddenScene::ReportSceneCompleted() { GetHiddenObjectHost().OnSceneCompleted(uid); }

// The result is null when the layer is empty or holds another kind of scene, so callers have to
// test it.
CBaseScene* CBaseHiddenScene::GetUi() { return dynamic_cast<CBaseScene*>(GetApplication().GetScene(UI)); }

CWidget* CBaseHiddenScene::GetCounter() {
    CBaseScene* ui = GetUi();
    if (!ui)
        return nullptr;
    std::list<CWidget*> found;
    ui->FindWidgetsById("pair_ho_msg", found);
    return found.empty() ? nullptr : found.front();
}

void CBaseHiddenScene::PrepareObjectWidget(const GuidT<GUID_WIDGET>& widget) {
    // A record may name a widget that this scene lacks; it is then skipped.
    if (CWidget* w = m_widgets->Find(widget)) {
        w->CenterPivot();
        w->SetClickable(true);
    }
}

void CBaseHiddenScene::ShowCounterText(bool on) {
    if (CWidget* counter = GetCounter())
        counter->SetVisible(on);
}

std::vector<std::string> CBaseHiddenScene::SplitCompleted(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    // The bound includes text.size() so that the last piece, which has no ";" after it, ends the
    // loop cleanly. For "a;b" the pieces span 0 to 1 and 2 to 3, then start becomes 4 and the loop
    // stops.
    while (start <= text.size()) {
        const size_t end = std::min(text.find(';', start), text.size());
        const std::string piece = text.substr(start, end - start);
        if (!piece.empty() && !StringToGuid<GUID_STRING>(piece).IsNull())
            out.push_back(piece);
        start = end + 1;
    }
    return out;
}

void CBaseHiddenScene::LoadCompleted(const GuidT<GUID_SCENE>& scene) {
    // MarkFound gets false, so finds from an earlier visit vanish at once instead of flying again.
    for (const std::string& piece : SplitCompleted(GetSceneGameHost().GetSceneString(scene, "completed_hiddens")))
        MarkFound(piece, false);
}

void CBaseHiddenScene::ShowCount(const std::string& text, int remaining) {
    CWidget* counter = GetCounter();
    if (!counter)
        return;
    if (remaining == 0) {
        counter->SetVisible(false);
        return;
    }
    std::string shown = text;
    const std::string count = std::to_string(remaining);
    // The search resumes behind the inserted number, so replaced text is not scanned again. The 7
    // below is the length of "$(HCNT)"; with 12 remaining, "$(HCNT) left" becomes "12 left".
    for (size_t at = shown.find("$(HCNT)"); at != std::string::npos; at = shown.find("$(HCNT)", at + count.size()))
        shown.replace(at, 7, count);
    counter->SetText(shown, "campanile32_en");
    counter->SetVisible(true);
}

void CBaseHiddenScene::AnimateFoundWidget(CWidget* widget, bool animate) {
    if (!widget)
        return;
    // Switched off first because an animated widget stays visible during its flight and could
    // otherwise be clicked again.
    widget->SetClickable(false);
    if (!animate) {
        widget->SetVisible(false);
        return;
    }
    widget->SetRenderAfterUi(true);
    IUiSceneServices* services = GetUiServices();
    IWidget* strip = services ? services->GetInventoryStrip() : nullptr;
    CBaseScene* ui = GetUi();
    if (strip) {
        // Starts at 200 and lasts 800, so the flight ends at 1000, the moment kHideDelay hides the
        // widget. Changing one of these means changing the others.
        widget->AddAnimator(MakeFlyPath(widget, widget->GetCenter(), strip->GetCenter(), 200, 800));
        CInventoryWidget* inventory = dynamic_cast<CInventoryWidget*>(strip);
        const float cell = float(inventory ? inventory->GetCellSize() : 50);
        const float side = std::max(widget->GetWidth(), widget->GetHeight());
        boost::shared_ptr<CEnvelopeAnimator> pop =
            MakeEnvelope(Generated::AnimatorField_scale, Generated::EnvelopeType_user, 0.f, 1.f, 0, 1000);
        // The last point shrinks the longer side to one inventory cell: with a cell of 50 and a
        // 200 by 100 widget the scale is 50 / 200 = 0.25. A widget without size keeps scale 1,
        // which avoids dividing by zero.
        pop->GetPoints() = {TVec2f(0.f, 1.5f), TVec2f(0.2f, 1.7f), TVec2f(0.7f, 0.5f),
                            TVec2f(1.f, side > 0.f ? cell / side : 1.f)};
        widget->AddAnimator(pop);
        widget->AddAnimator(
            MakeEnvelope(Generated::AnimatorField_angle, Generated::EnvelopeType_linear, 0.f, 360.f, 200, 800));
        if (ui)
            AddParticles(ui, widget, "ItemFly", widget->GetWidth() / 2.f, widget->GetHeight() / 2.f, 0, 1000, true, 0);
    }
    // The callback keeps the GUID, not the pointer, and looks the widget up again, since it may be
    // gone when the delay ends.
    const GuidT<GUID_WIDGET> w = widget->uid;
    m_scheduler.Schedule(kHideDelay, [this, w] {
        if (CWidget* found = m_widgets->Find(w))
            found->SetVisible(false);
    });
}

namespace {

// Every widget of the previous scene's found records goes through hide.
template <class TStorage, class THide>
void HideFoundRecords(TStorage& storage, const GuidT<GUID_SCENE>& previous, const std::vector<std::string>& found,
                      const THide& hide) {
    // Works for either storage because key and record types come from TStorage, and
    // GetRecordWidgets supplies the widgets of each kind of record.
    typename TStorage::TGroup* group = storage.GetGroup(previous, false, true);
    for (const std::string& text : found) {
        typename TStorage::KeyType uid;
        ReadRecordUid(text, uid);
        typename TStorage::ValueType record;
        if (group && group->Get(uid, record))
            for (const GuidT<GUID_WIDGET>& w : GetRecordWidgets(record))
                hide(w);
    }
}

} // namespace

void HidePreviousHiddenSet(const GuidT<GUID_SCENE>& previous, int sceneType) {
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    CBaseScene* scene = g_Application ? dynamic_cast<CBaseGameScene*>(g_Application->GetScene(SCENE)) : nullptr;
    if (!data || !scene)
        return;
    // Looks in the scene now on layer SCENE, not in the previous one; a widget that exists just in
    // the previous scene is ignored.
    auto hide = [scene](const GuidT<GUID_WIDGET>& uid) {
        if (CWidget* w = scene->GetWidgets().Find(uid)) {
            w->SetClickable(false);
            w->SetVisible(false);
        }
    };
    const std::vector<std::string> found =
        CBaseHiddenScene::SplitCompleted(GetSceneGameHost().GetSceneString(previous, "completed_hiddens"));
    if (sceneType == Generated::SceneType_pair_ho)
        HideFoundRecords(data->m_pairHiddens, previous, found, hide);
    else if (sceneType == Generated::SceneType_cardinal_ho)
        HideFoundRecords(data->m_cardinalHiddens, previous, found, hide);
}

} // namespace Orv
