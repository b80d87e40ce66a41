// The game scene's cursors (refreshed every 500 ms of scene time) and the
// exclamation marks over characters that have something to say.
#include <boost/shared_ptr.hpp>

#include "Scenery/animator/EnvelopeAnimator.h"
#include "Scenery/scene/GameScene.h"
#include "Scenery/core/SceneHost.h"
#include "Scenery/widget/WidgetSet.h"
#include "Scenery/widget/Widget.h"
#include "data/GameData.h"

namespace Orv {

namespace {

// The cursor names of a navigation widget by the end scene's type.
bool IsCloseUpType(int type) {
    using namespace Generated;
    return type == SceneType_pocket || type == SceneType_ho || type == SceneType_pair_ho ||
           type == SceneType_cardinal_ho || type == SceneType_mg;
}

// Narrower than IsCloseUpType: pocket and mg scenes count as close-ups there but not here, so they
// get the "zoom" cursor yet keep the lower of the two back strips in SetupWidgetCursors.
bool IsHiddenObjectType(int type) {
    using namespace Generated;
    return type == SceneType_ho || type == SceneType_pair_ho || type == SceneType_cardinal_ho;
}

// Position plus half the size: a widget at (100, 40) sized 50 by 20 gives (125, 50).
irr::core::vector2df LocalCentre(CWidget* w) { return w->GetPosition() + w->GetSize() * 0.5f; }

} // namespace

// The screen is cut into an outer left part, a middle fifth and an outer right part; the outer
// parts are cut again into three bands by height. The limits are integer divisions made before the
// cast. On a 1366x768 screen they are x 546 and 819, and y 329 and 438, so (100, 100) gives
// "arrow_ul" and (900, 400) gives "arrow_r". A point exactly on a limit belongs to the middle.
std::string CBaseGameScene::GetArrowName(const irr::core::vector2df& p) {
    const irr::core::dimension2d<int> screen = GetApplication().GetScreenSize();
    const int w = screen.Width, h = screen.Height;
    const char* row;
    if (p.X < float(2 * w / 5) || p.X > float(3 * w / 5)) {
        const bool left = p.X < float(2 * w / 5);
        if (p.Y < float(3 * h / 7))
            row = left ? "arrow_ul" : "arrow_ur";
        else if (p.Y > float(4 * h / 7))
            row = left ? "arrow_dl" : "arrow_dr";
        else
            row = left ? "arrow_l" : "arrow_r";
        return row;
    }
    // The middle column knows just up and down, and splits at three quarters of the height rather
    // than half: on a 768 high screen y 500 is still "arrow_u" and y 576 is the first "arrow_d".
    return p.Y < float(3 * h / 4) ? "arrow_u" : "arrow_d";
}

// Three passes in falling priority: navigation links, quests, then tooltips. Most steps fill a
// cursor only while it is empty, so an earlier pass wins and repeated calls change little. The
// exceptions write over what is there: "zoom" and "think" for open links, and "gears" for item
// drops.
void CBaseGameScene::SetupWidgetCursors() {
    ISceneHost& host = GetSceneHost();
    CGameData* data = GetApplication().GetGameData();
    // Returns false and leaves type as it was when there is no game data, no cache entry or an
    // empty entry. Callers therefore start type at -1 and must test the result.
    auto typeOf = [data](const GuidT<GUID_SCENE>& scene, int& type) {
        boost::shared_ptr<TSceneInfoCacheItem> info;
        if (!data || !data->m_sceneInfoCache.Get(scene, info) || !info)
            return false;
        type = info->scenetype;
        return true;
    };
    if (const std::vector<Generated::MNavLink>* links = GetLocationLinks()) {
        for (const Generated::MNavLink& link : *links) {
            host.UpdateSound();
            if (link.startuid == uid) {
                CWidget* w = m_widgets->Find(link.startw);
                if (!w)
                    continue;
                // The override is cleared before the link is judged, so a link that has opened
                // since the last refresh loses the "-" it was given while closed.
                w->SetCursorOverride(std::string());
                if (IsNavLinkOpen(w, link.enduid)) {
                    int type = -1;
                    if (typeOf(link.enduid, type)) {
                        if (IsCloseUpType(type))
                            w->SetCursor("zoom");
                        if (type == Generated::SceneType_character_dialog) {
                            w->SetCursor("think");
                            // This moves on to the next link, so the end-of-link part below is
                            // skipped as well for a dialog link.
                            continue;
                        }
                    }
                    // The arrow is worked out once. As the cursor is no longer empty afterwards,
                    // moving the widget later does not change the arrow unless something else
                    // empties the name.
                    if (w->cursor.empty())
                        w->SetCursor(GetArrowName(LocalCentre(w)));
                } else {
                    w->SetCursorOverride("-");
                }
            }
            if (link.enduid == uid) {
                CWidget* back = m_widgets->Find(link.endw);
                // An already named cursor skips the resizing too. Since GetArrowName gives a
                // non-empty name, the fixed rectangle is applied the first time round and not
                // forced again on later refreshes.
                if (!back || !back->cursor.empty())
                    continue;
                if (link.autoresize) {
                    int type = -1;
                    // A scene whose type cannot be read takes the else branch and gets the same
                    // taller strip as a hidden object scene.
                    if (typeOf(uid, type) && !IsHiddenObjectType(type)) {
                        back->SetPositionXY(350.f, 650.f);
                        back->SetWidth(711.f);
                        back->SetHeight(41.f);
                    } else {
                        back->SetPositionXY(377.f, 672.f);
                        back->SetWidth(667.f);
                        back->SetHeight(100.f);
                    }
                }
                // Must follow the resizing, because the arrow depends on the final centre. The
                // first strip has its centre at (705.5, 670.5), which on a 1366x768 screen falls
                // in the middle column below y 576 and gives "arrow_d".
                back->SetCursor(GetArrowName(LocalCentre(back)));
            }
        }
    }

    for (const TSceneQuest& quest : host.GetSceneQuests(uid)) {
        host.UpdateSound();
        if (host.IsQuestCompleted(quest.uid))
            continue;
        if (quest.objective == QUEST_OBJ_CLICK && host.IsQuestActive(quest.uid)) {
            CWidget* w = FindWidgetByText(quest.objparam);
            // A widget that already got an arrow or "zoom" from its link keeps it; "hand" is only
            // for widgets without a cursor so far.
            if (w && w->cursor.empty())
                w->SetCursor("hand");
        } else if (quest.objective == QUEST_OBJ_USEITEM) {
            // The quest need not be active here, only uncompleted. The guid is compared as text,
            // so objparam has to be written exactly as GuidToString writes it.
            for (const TDragDropInventoryInfoPtr& record : m_itemDrops)
                if (GuidToString(record->draguid) == quest.objparam)
                    if (CWidget* w = m_widgets->Find(record->dropuid))
                        w->SetCursor("gears");
        }
    }

    // Checked only now because the link and quest passes work without game data; the tooltip pass
    // cannot.
    if (!data)
        return;
    for (const auto& entry : m_widgets->GetUidMap()) {
        const GuidT<GUID_WIDGET>& u = entry.first;
        // A widget's tooltip is stored under the widget's own uid, so the four parts are carried
        // over into a string guid. Being last, this pass reaches only widgets that neither a link
        // nor a quest has given a cursor.
        const TIntlText* text = data->m_strings.GetText(GuidT<GUID_STRING>(u.a, u.b, u.c, u.d), "TOOLTIP");
        if (text && !text->text.empty() && entry.second->cursor.empty())
            entry.second->SetCursor("zoom");
    }
}

// Follows the links that leave this scene from a widget of subclass "character". The marker is
// found by id, so a character "guard" needs a widget "guard_marker"; with several of that id the
// first found is used. The quests that decide the mark are those of the scene the link leads to.
void CBaseGameScene::UpdateCharacterMarkers() {
    const std::vector<Generated::MNavLink>* links = GetLocationLinks();
    if (!links)
        return;
    for (const Generated::MNavLink& link : *links) {
        if (link.startuid != uid)
            continue;
        CWidget* character = m_widgets->Find(link.startw);
        if (!character || character->subclass != "character")
            continue;
        std::list<CWidget*> found;
        FindWidgetsById(character->id + "_marker", found);
        // A character without its marker simply shows none.
        if (!found.empty())
            ShowExclamationMark(GuidToString(link.enduid), found.front());
    }
}

void CBaseGameScene::ShowExclamationMark(const std::string& sceneUid, CWidget* marker) {
    if (!marker)
        return;
    ISceneQuestView& host = GetSceneQuestView();
    // The image is emptied first, so a mark left from an earlier call disappears once no quest of
    // that scene is ready to start or finish.
    marker->SetImage(GuidT<GUID_TEXTURE>());
    for (const TSceneQuest& quest : host.GetSceneQuests(StringToGuid<GUID_SCENE>(sceneUid))) {
        if (IsQuestReadyToStart(quest) || IsQuestReadyToFinish(quest)) {
            marker->SetImage(FindSceneTexture(StringToGuid<GUID_SCENE>("a866635b-12c8-45c7-bf45-9cdf3f3cab69"),
                                              "exclamation_mark1"));
            break;
        }
    }
    // The animators are added once per marker. Without this test repeated calls would pile up
    // further sets, and y below would be read from a marker already in motion. They are added even
    // when no image was set, so a mark that appears later is already animated.
    if (marker->GetAnimatorCount() > 0)
        return;
    // The pivot is the middle of the bottom edge, so the scaling and turning below work from the
    // foot of the mark.
    marker->SetPivotXY(marker->GetWidth() / 2.f, marker->GetHeight());
    struct TRow {
        Generated::EnvelopeType envelope;
        Generated::AnimatorField field;
        float aStart, aEnd, pStart, pEnd, speed;
    };
    // The resting height is the centre of the bobbing: a marker at y 200 moves between 195 and
    // 205.
    const float y = marker->GetY();
    const TRow rows[] = {
        {Generated::EnvelopeType_sin, Generated::AnimatorField_y, 1.f, 0.f, y - 5.f, y + 5.f, 0.00075f},
        {Generated::EnvelopeType_cos, Generated::AnimatorField_scale, 1.f, 0.f, 0.95f, 1.05f, 0.00075f},
        {Generated::EnvelopeType_cos, Generated::AnimatorField_angle, 1.f, 0.f, -2.f, 2.f, 0.00075f},
        {Generated::EnvelopeType_cos, Generated::AnimatorField_alpha, 1.f, 0.5f, 1.f, 0.5f, 0.0025f},
    };
    for (const TRow& r : rows) {
        boost::shared_ptr<CEnvelopeAnimator> e(new CEnvelopeAnimator());
        e->envelope = r.envelope;
        e->animatorfield = r.field;
        e->a_start = r.aStart;
        e->a_end = r.aEnd;
        e->p_start = r.pStart;
        e->p_end = r.pEnd;
        e->speed = r.speed;
        e->starttime = 0;
        e->duration = 0;
        marker->AddAnimator(e);
    }
}

} // namespace Orv
