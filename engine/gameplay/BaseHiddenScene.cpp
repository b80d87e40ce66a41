#include "gameplay/BaseHiddenScene.h"

#include <algorithm>

#include "Scenery/animator/EnvelopeAnimator.h"
#include "Scenery/animator/ParticleAnimatorNew.h"
#include "Scenery/animator/PathAnimator.h"
#include "Scenery/widget/SceneHost.h"
#include "Scenery/widget/Widget.h"
#include "Scenery/widget/WidgetSet.h"
#include "data/GameData.h"
#include "gameplay/HiddenObjectHost.h"
#include "gameplay/InventoryWidget.h"

namespace Orv {

void CBaseHiddenScene::OnSceneLoad() {
    if (IsCompleted())
        ReportSceneCompleted();
    CBaseGameScene::OnSceneLoad();
}

void CBaseHiddenScene::ReportSceneCompleted() { GetHiddenObjectHost().OnSceneCompleted(uid); }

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
    for (const std::string& piece : SplitCompleted(GetSceneHost().GetSceneString(scene, "completed_hiddens")))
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
    for (size_t at = shown.find("$(HCNT)"); at != std::string::npos; at = shown.find("$(HCNT)", at + count.size()))
        shown.replace(at, 7, count);
    counter->SetText(shown, "campanile32_en");
    counter->SetVisible(true);
}

namespace {

boost::shared_ptr<CEnvelopeAnimator> Envelope(Generated::AnimatorField field, Generated::EnvelopeType shape,
                                              float from, float to, uint64_t start, uint64_t duration) {
    boost::shared_ptr<CEnvelopeAnimator> e(new CEnvelopeAnimator());
    e->envelope = shape;
    e->animatorfield = field;
    e->starttime = start;
    e->duration = duration;
    e->a_start = 0.f;
    e->a_end = 1.f;
    e->p_start = from;
    e->p_end = to;
    return e;
}

} // namespace

void CBaseHiddenScene::AnimateFoundWidget(CWidget* widget, bool animate) {
    if (!widget)
        return;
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
        TVec2f from = widget->GetCenter();
        TVec2f to = strip->GetCenter();
        const irr::core::dimension2d<float> screen = GetApplication().GetScreenSizeF();
        irr::core::rectf clip(0.f, 0.f, screen.Width, screen.Height);
        if (IWidget* parent = widget->GetParent()) {
            from = parent->PointScreenToLocalV(from);
            to = parent->PointScreenToLocalV(to);
            const TVec2f a = parent->PointScreenToLocal(0.f, 0.f);
            const TVec2f b = parent->PointScreenToLocal(screen.Width, screen.Height);
            clip = irr::core::rectf(a.X, a.Y, b.X, b.Y);
            clip.repair();
        }
        boost::shared_ptr<CPathAnimator> path(new CPathAnimator());
        path->BuildFlyPath(irr::core::vector2df(from.X, from.Y), irr::core::vector2df(to.X, to.Y), clip);
        path->starttime = 200;
        path->duration = 800;
        path->SetFollowAngle(false);
        widget->AddAnimator(path);

        CInventoryWidget* inventory = dynamic_cast<CInventoryWidget*>(strip);
        const float cell = float(inventory ? inventory->GetCellSize() : 50);
        const float side = std::max(widget->GetWidth(), widget->GetHeight());
        boost::shared_ptr<CEnvelopeAnimator> pop =
            Envelope(Generated::AnimatorField_scale, Generated::EnvelopeType_user, 0.f, 1.f, 0, 1000);
        pop->GetPoints() = {TVec2f(0.f, 1.5f), TVec2f(0.2f, 1.7f), TVec2f(0.7f, 0.5f),
                            TVec2f(1.f, side > 0.f ? cell / side : 1.f)};
        widget->AddAnimator(pop);
        widget->AddAnimator(
            Envelope(Generated::AnimatorField_angle, Generated::EnvelopeType_linear, 0.f, 360.f, 200, 800));
        if (ui)
            AddParticles(ui, widget, "ItemFly", widget->GetWidth() / 2.f, widget->GetHeight() / 2.f, 0, 1000, true, 0);
    }
    const GuidT<GUID_WIDGET> w = widget->uid;
    m_scheduler.Schedule(kHideDelay, [this, w] {
        if (CWidget* found = m_widgets->Find(w))
            found->SetVisible(false);
    });
}

void HidePreviousHiddenSet(const GuidT<GUID_SCENE>& previous, int sceneType) {
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    CBaseScene* scene = g_Application ? dynamic_cast<CBaseGameScene*>(g_Application->GetScene(SCENE)) : nullptr;
    if (!data || !scene)
        return;
    auto hide = [scene](const GuidT<GUID_WIDGET>& uid) {
        if (CWidget* w = scene->GetWidgets().Find(uid)) {
            w->SetClickable(false);
            w->SetVisible(false);
        }
    };
    const std::vector<std::string> found =
        CBaseHiddenScene::SplitCompleted(GetSceneHost().GetSceneString(previous, "completed_hiddens"));
    if (sceneType == Generated::SceneType_pair_ho) {
        auto* group = data->m_pairHiddens.GetGroup(previous, false, true);
        for (const std::string& text : found) {
            Generated::MPairHidden record;
            if (group && group->Get(StringToGuid<GUID_PAIR_HIDDEN>(text), record)) {
                hide(record.first);
                hide(record.second);
            }
        }
    } else if (sceneType == Generated::SceneType_cardinal_ho) {
        auto* group = data->m_cardinalHiddens.GetGroup(previous, false, true);
        for (const std::string& text : found) {
            Generated::MCardinalHidden record;
            if (group && group->Get(StringToGuid<GUID_CARDINAL_HIDDEN>(text), record))
                hide(record.widget);
        }
    }
}

} // namespace Orv
