// The flight of a taken object to its list row, and the import of what the
// previous hidden-object scene found.
#include "gameplay/HiddenScene.h"

#include "Scenery/animator/ParticleAnimatorNew.h"
#include "Scenery/widget/TextWidget.h"
#include "Scenery/widget/Widget.h"
#include "Scenery/widget/WidgetSet.h"
#include "data/GameData.h"
#include "data/RuntimeUid.h"
#include "gameplay/BaseHiddenScene.h"
#include "gameplay/HiddenFlight.h"
#include "gameplay/HiddenObjectHost.h"
#include "resources/IntlString.h"
#include "resources/Sprite.h"

namespace Orv {

namespace {

// The copy that flies in the interface scene while the taken widget goes.
class CFlyAwayWidget : public CWidget {
public:
    using CWidget::CWidget;
    // The copy gets a sprite object of its own built from the source, because the taken widget is
    // destroyed while the copy is still flying. A null sprite leaves the copy without a picture.
    void ShareSprite(const boost::shared_ptr<ISprite>& sprite) {
        if (sprite)
            m_sprite.reset(new CSpriteStandalone("HiddenFlyAway_Spr", *sprite));
    }
};

// Gives successive copies different uids, which the delayed removal needs to find the right one.
// It wraps to 0 after 65535.
uint16_t g_flyAwayCount = 0;

} // namespace

// With hide the given widget is removed and destroyed here, so the caller must not touch it
// afterwards. Without hide the widget itself flies and stays in the scene's set, faded to alpha 0.
void CHiddenScene::FlyToList(CWidget* widget, bool hide) {
    CBaseScene* ui = dynamic_cast<CBaseScene*>(GetApplication().GetScene(UI));
    if (!ui || !widget)
        return;
    // Earlier animators would compete with the flight for position, scale and alpha.
    widget->ClearAnimators();
    widget->CenterPivot();
    widget->BringToFront();
    widget->SetClickable(false);
    widget->SetRenderAfterUiTimer(kAboveUiTime);
    if (hide)
        widget->SetVisible(false);

    TVec2f target(535.f, 730.f);
    if (GetGame()) {
        THiddenStates current;
        CollectRemainingHiddenObjects(current);
        if (current.empty())
            return;
        for (CHiddenObjectIngame* state : current) {
            const THiddenTemplatePtr t = GetHiddenTemplate(state->uid);
            if (!t || t->w_uid != widget->uid)
                continue;
            const std::string title = Internal::CHiddenObjectGame::GetShownTitle(*t);
            for (int i = 1; i <= Internal::CHiddenObjectGame::kRowCount; ++i) {
                CTextWidget* row = Internal::CHiddenObjectGame::GetRowText(ui, i);
                // Searched as a substring because the row may carry a count, as in "3x Key". An
                // empty title is excluded since it would match every row. If several rows match,
                // the last one becomes the target.
                if (row && !title.empty() && row->GetText().find(title) != std::string::npos)
                    target = row->GetScreenPos() + TVec2f(row->GetWidth() / 2.f, row->GetHeight() / 2.f);
            }
        }
    }

    CWidget* flyer = widget;
    if (hide) {
        CFlyAwayWidget* copy = new CFlyAwayWidget(ui, nullptr, std::string());
        copy->id = widget->id;
        copy->uid = MakeRuntimeUid<GUID_WIDGET>(g_flyAwayCount++);
        copy->SetColor(TColor_t(255, 255, 255, 255));
        copy->SetAlphaF(1.f);
        copy->SetScaleXY(1.f, 1.f);
        // Size, position and sprite are all taken over before the removal below destroys the
        // source widget.
        copy->SetWidth(widget->GetWidth());
        copy->SetHeight(widget->GetHeight());
        copy->CenterPivot();
        copy->SetPosition(widget->GetScreenPos());
        copy->ShareSprite(widget->GetSprite());
        // The taken widget goes (a close-up's top-level widget stays there, hidden).
        m_widgets->Remove(widget, true);
        ui->GetWidgets().GetDrawList().push_back(copy);
        ui->GetWidgets().Add(copy);
        flyer = copy;
        // The interface scene's clock removes it: leaving this scene early
        // leaves no invisible copies behind.
        const GuidT<GUID_WIDGET> copyUid = copy->uid;
        // The task keeps the uid, not the pointer, so a copy that has already gone is simply not
        // found. The lifetime of 3000 leaves 1000 to spare after the animation ends at 2000.
        ui->GetScheduler().Schedule(kCopyLifetime, [ui, copyUid] {
            if (CWidget* w = ui->GetWidgets().Find(copyUid))
                ui->GetWidgets().Remove(w, true);
        });
    }

    // The object swells to 1.25 during 0 to 500, then flies, turns and shrinks to 0.3 until 1750,
    // and fades out until 2000. That ends before kAboveUiTime, 2500, so the object stays above the
    // interface for the whole flight.
    flyer->AddAnimator(MakeFlyPath(flyer, flyer->GetCenter(), target, kFlyStart, kFlyTime));
    const Generated::EnvelopeType linear = Generated::EnvelopeType_linear;
    flyer->AddAnimator(MakeEnvelope(Generated::AnimatorField_scale, linear, 1.f, 1.25f, 0, kFlyStart));
    flyer->AddAnimator(MakeEnvelope(Generated::AnimatorField_scale, linear, 1.25f, 0.3f, kFlyStart, kFlyTime));
    flyer->AddAnimator(MakeEnvelope(Generated::AnimatorField_angle, linear, 0.f, 361.f, kFlyStart, kFlyTime));
    flyer->AddAnimator(
        MakeEnvelope(Generated::AnimatorField_alpha, linear, 1.f, 0.f, kFlyStart + kFlyTime, kFadeTime));
    AddParticles(ui, flyer, "ItemFly", flyer->GetWidth() / 2.f, flyer->GetHeight() / 2.f, kFlyStart, 1500, true, 0);
}

// Works on the scene now on layer SCENE but with the previous scene's templates and states.
// Widgets are matched by uid, so only those that the current scene also holds are affected.
void HidePreviouslyFoundObjects(const GuidT<GUID_SCENE>& previous) {
    if (previous.IsNull() || !g_Application)
        return;
    CGameData* data = g_Application->GetGameData();
    boost::shared_ptr<TSceneInfoCacheItem> info;
    // The cached scene info supplies both the folder and the type; without it nothing is hidden.
    if (!data || !data->m_sceneInfoCache.Get(previous, info) || !info)
        return;
    CBaseGameScene* scene = dynamic_cast<CBaseGameScene*>(g_Application->GetScene(SCENE));
    if (!scene)
        return;
    const TPathTemplate folder("data/locations/" + info->path);
    switch (info->scenetype) {
    case Generated::SceneType_ho: {
        CHiddenObjectStorage store;
        // The result is not needed: whatever was read before a failure can still be matched, and
        // states without a template are skipped below.
        store.LoadStorage(folder);
        IHiddenObjectHost::TStateList* list = GetHiddenObjectHost().GetHiddenStates(previous, false);
        if (!list)
            return;
        for (const CHiddenObjectIngame& state : *list) {
            THiddenTemplatePtr t;
            if (!state.found || !store.Get(state.uid, t) || !t)
                continue;
            // Lock and key go along with the object, as they have no more use once it is found.
            // Alpha 0 only makes them invisible; they remain in the widget set and can still be
            // looked up.
            for (const GuidT<GUID_WIDGET>& w : {t->w_uid, t->lockwidget, t->keywidget})
                if (CWidget* widget = scene->GetWidgets().Find(w))
                    widget->SetAlpha(0);
        }
        break;
    }
    // These types keep their finds in another form, so their own routine does the hiding.
    case Generated::SceneType_pair_ho:
    case Generated::SceneType_cardinal_ho:
        HidePreviousHiddenSet(previous, info->scenetype);
        break;
    default:
        break;
    }
}

} // namespace Orv
