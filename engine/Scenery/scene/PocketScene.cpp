/*
 * Opens a close-up over the game scene, handles its clicks and hints, and closes it. Loading
 * measures the content to find the offset that centres it, lays a backdrop behind it and starts
 * the zoom, each step building on the one before. A click is tried as a closing click first, then
 * offered to the hidden-object game of layer SCENE if there is one, then to the close-up's own
 * widgets. Closing starts the animation, calls the script's event and schedules the destruction;
 * m_closing then makes further clicks end in TryClose.
 */
#include "Scenery/scene/PocketScene.h"

#include <algorithm>

#include <boost/python.hpp>
#include <boost/shared_ptr.hpp>

#include "Scenery/animator/EnvelopeAnimator.h"
#include "Scenery/core/SceneHost.h"
#include "Scenery/widget/WidgetSet.h"
#include "Scenery/widget/Widget.h"
#include "data/GameData.h"
#include "data/RuntimeUid.h"

namespace bp = boost::python;

namespace Orv {

namespace {

const char* const kBackdropTexture = "6b10be8a-3de7-45d7-b207-e0804b41ef33";

bool IsZero(const irr::core::vector2df& p) { return p.X == 0.f && p.Y == 0.f; }

} // namespace

CWidget* CPocketScene::MakeWidget(const std::string& id, bool first) {
    CWidget* w = new CWidget(this, nullptr, std::string());
    // The size of the uid map serves as the number: with 12 widgets registered the new one gets
    // 12, and the Add below makes the next one 13. A widget must therefore be registered before
    // another is made.
    w->uid = MakeRuntimeUid<GUID_WIDGET>(static_cast<uint32_t>(m_widgets->GetUidMap().size()));
    w->id = id;
    w->SetColor(TColor_t(255, 255, 255, 255));
    w->SetScaleXY(1.f, 1.f);
    if (first)
        m_widgets->GetDrawList().push_front(w);
    else
        m_widgets->GetDrawList().push_back(w);
    m_widgets->Add(w);
    return w;
}

ISceneWithHO* CPocketScene::GetHiddenObjectScene() {
    ISceneWithHO* ho = dynamic_cast<ISceneWithHO*>(GetApplication().GetScene(SCENE));
    // A close-up is itself an ISceneWithHO, so the cast alone would accept one; it is turned down
    // here, as is a scene without a hidden-object game.
    if (!ho || dynamic_cast<CPocketScene*>(ho) || !ho->HasHiddenObjectGame())
        return nullptr;
    return ho;
}

void CPocketScene::RefreshSceneProgress() {
    if (CBaseGameScene* game = dynamic_cast<CBaseGameScene*>(GetApplication().GetScene(SCENE)))
        game->RefreshProgress();
}

// The three hooks called here are empty in this class, so a derived class has to fill them for a
// frame or a close button to appear.
void CPocketScene::SetupFrame() {
    CreateFrameDecorations();
    CreateFrameWidget("close_btn", "651d5b97-876f-47a4-866f-d0d55719f99f");
    FrameSet();
}

// --- opening ------------------------------------------------------------------------

void CPocketScene::OnSceneLoad() {
    CBaseGameScene::OnSceneLoad();
    // Its load changed the player (here and after its scripts' own step):
    // no drag and no search of the old game go on over it.
    if (IsDetached())
        return;
    OnScriptsReady();
    if (IsDetached() || !dynamic_cast<CBaseGameScene*>(GetApplication().GetScene(SCENE)))
        return;
    // The layout comes first because the backdrop's position cancels the scene offset. The
    // backdrop comes before the animation so that it fades in with the rest.
    LayOut();
    AddBackdrop();
    AnimateOpening();
    ISceneInputHost& host = GetSceneInputHost();
    if (host.GetDraggedItem())
        host.BeginItemDrag(this);
    // The close-up's load ends with the search's hooks.
    if (ISceneWithHO* ho = GetHiddenObjectScene())
        (void)ho->ActivateGame();
}

void CPocketScene::LayOut() {
    CBaseScene* ui = GetUiScene();
    if (!ui)
        return;
    // The limits start reversed so that the first widget counted replaces them. If none counts,
    // 9999 and -9999 cancel out and the offset is simply the middle of the free area.
    float minX = 9999.f, minY = 9999.f, maxX = -9999.f, maxY = -9999.f;
    for (const auto& entry : m_widgets->GetUidMap()) {
        CWidget* w = entry.second;
        // Frame, backdrop and close button are left out, as they would shift the centre away from
        // the content itself.
        if (w->GetParent() || !w->GetVisible() || w->GetAlpha() <= 5 || w->id == "frame1" ||
            w->id == "bg_shadow_pocket" || w->id == "close_btn")
            continue;
        const TVec2f p = w->GetPosition();
        minX = std::min(minX, p.X);
        minY = std::min(minY, p.Y);
        maxX = std::max(maxX, p.X + w->GetWidth());
        maxY = std::max(maxY, p.Y + w->GetHeight());
    }
    const irr::core::dimension2d<float> screen = GetApplication().GetScreenSizeF();
    float label = screen.Height;
    std::list<CWidget*> found;
    ui->FindWidgetsById("inventory_label", found);
    if (found.empty())
        Log() << "Pocket " << m_name << ": no inventory_label in the interface, centred on the whole screen";
    else
        label = found.front()->GetY();
    // Content from x 100 to 500 on a screen 1024 wide gives 512 - 300 = 212. Vertically the middle
    // lies between the top and the label: a label at 600 and content from 50 to 350 give 300 - 200
    // = 100.
    m_sceneOffset = TVec2f(screen.Width / 2.f - (minX + maxX) / 2.f, label / 2.f - (minY + maxY) / 2.f);
    for (CWidget* w : m_widgets->GetDrawList())
        w->InvalidateMatrix();
}

void CPocketScene::AddBackdrop() {
    CWidget* w = MakeWidget("bg_shadow_pocket", true);
    w->SetClickable(true);
    const GuidT<GUID_TEXTURE> tex = StringToGuid<GUID_TEXTURE>(kBackdropTexture);
    CGameData* data = GetApplication().GetGameData();
    boost::shared_ptr<CTextureInfo> info;
    if (data && data->m_sceneTextures.Get(tex, info) && info) {
        w->SetImage(tex);
        w->SetWidth(float(info->rawsz.Width));
        w->SetHeight(float(info->rawsz.Height) + 1.f);
    } else {
        // Without its picture the backdrop still covers the screen, so a
        // click beside the content still closes.
        Log() << "Pocket " << m_name << ": texture " << kBackdropTexture << " not found";
        const irr::core::dimension2d<float> screen = GetApplication().GetScreenSizeF();
        w->SetWidth(screen.Width);
        w->SetHeight(screen.Height + 1.f);
    }
    // Cancels the scene offset, so the backdrop starts at the left edge and one unit above the
    // top, which its extra unit of height makes up for. An offset of (212, 100) puts it at (-212,
    // -101).
    w->SetPositionXY(-m_sceneOffset.X, -m_sceneOffset.Y - 1.f);
}

void CPocketScene::AddOpenCloseAnimators(CWidget* w, bool opening, float scale, uint64_t ms) {
    auto envelope = [ms](Generated::AnimatorField field, float from, float to) {
        return MakeEnvelope(field, Generated::EnvelopeType_linear, from, to, 0, ms);
    };
    // A nearly transparent widget gets no fade, because the opening one ends at full opacity and
    // would bring a hidden widget into view.
    if (w->GetAlpha() <= 4)
        w->SetAlpha(0);
    else
        w->AddAnimator(opening ? envelope(Generated::AnimatorField_alpha, 0.f, 1.f)
                               : envelope(Generated::AnimatorField_alpha, 1.f, 0.f));
    if (w->id == "bg_shadow_pocket")
        return;
    // The widget's place on the screen is subtracted so that the widgets zoom about one common
    // point: a screen centre of (512, 384) and an origin of (400, 300) give the pivot (112, 84).
    // Closing sets no pivot and shrinks about the one left here.
    if (opening) {
        const irr::core::vector2df origin = w->GetPosition() + m_sceneOffset;
        if (scale <= 0.99f) {
            const irr::core::dimension2d<float> screen = GetApplication().GetScreenSizeF();
            w->SetPivot(irr::core::vector2df(screen.Width / 2.f, screen.Height / 2.f) - origin);
        } else if (const float* mouse = GetApplication().GetMousePosition()) {
            w->SetPivot(irr::core::vector2df(mouse[0], mouse[1]) - origin);
        }
    }
    w->AddAnimator(opening ? envelope(Generated::AnimatorField_scale, 0.f, scale)
                           : envelope(Generated::AnimatorField_scale, scale, 0.f));
}

void CPocketScene::AnimateOpening() {
    const CWidgetSet::TDrawList& top = m_widgets->GetDrawList();
    // The front of the draw list, where AddBackdrop has put the backdrop, supplies the final scale
    // for every root that zooms, whatever scale that root had itself.
    const float scale = top.empty() ? 1.f : top.front()->GetScaleY();
    std::vector<CWidget*> roots;
    for (const auto& entry : m_widgets->GetUidMap())
        if (!entry.second->GetParent())
            roots.push_back(entry.second);
    for (CWidget* w : roots)
        AddOpenCloseAnimators(w, true, scale, kOpenTime);
}

// --- closing ------------------------------------------------------------------------

void CPocketScene::StartCloseAnimation() {
    if (m_closing)
        return;
    const std::list<CWidget*> top = m_widgets->GetDrawList();
    const float scale = top.empty() ? 1.f : top.front()->GetScaleY();
    for (CWidget* w : top)
        AddOpenCloseAnimators(w, false, scale, kCloseTime);
}

void CPocketScene::ClosePocketLater() {
    // A script that changed the player: the close-up is replaced at the
    // safe point, nothing of its own follows.
    if (!CallEvent0(SE_CLOSE_POCKET, "PocketScene.MethodClosePocket"))
        return;
    // The closing animation lasts 300 ms, so the layer stays for about 200 ms more after the
    // content has shrunk away.
    m_scheduler.Schedule(kCloseDelay, [this] { ClosePocketNow(); });
    // Set only now, after the callers have run StartCloseAnimation, which does nothing once this
    // is true.
    m_closing = true;
}

void CPocketScene::ClosePocketNow() {
    RefreshSceneProgress();
    IApplication& app = GetApplication();
    // Both layers are read before either is destroyed, so the second test can still tell that this
    // close-up was on POCKET and take down the one opened from it.
    IScene* pocket = app.GetScene(POCKET);
    IScene* sub = app.GetScene(SUBPOCKET);
    if (pocket == this) {
        app.DestroyScene(POCKET);
        m_closing = true;
    }
    if (sub == this || (pocket == this && dynamic_cast<CPocketScene*>(sub))) {
        app.DestroyScene(SUBPOCKET);
        m_closing = true;
    }
}

bool CPocketScene::TryClose() {
    if (m_closing)
        return true;
    CWidget* w = GetWidgetUnderCursor(false);
    if (!w || (w->id != "close_btn" && w->id != "bg_shadow_pocket"))
        return false;
    RefreshSceneProgress();
    Log() << "Closing pocket";
    StartCloseAnimation();
    ClosePocketLater();
    return true;
}

bool CPocketScene::OnWidgetClick(CWidget* widget) {
    if (TryClose())
        return true;
    ISceneWithHO* ho = GetHiddenObjectScene();
    if (ho && ho->OnWidgetClick(widget))
        return true;
    // The hidden-object scene's own click has run the widget's click
    // expressions and handler already, without their taking the click; a
    // second run would repeat what they do (a sound, a counter). The close-up
    // still offers the widget to its drags and its quests.
    if (ClickWidget(widget, !ho))
        return true;
    if (!ho)
        return false;
    THiddenStates current;
    ho->CollectRemainingHiddenObjects(current);
    for (CHiddenObjectIngame* state : current) {
        const boost::shared_ptr<CHiddenObjectTemplate> t = ho->GetHiddenTemplate(state->uid);
        if (t && t->type == Generated::HiddenObjectType_pocket && state->accessible && t->w_uid == widget->uid &&
            !state->found) {
            // A find whose scripts changed the player collects nothing.
            if (HiddenFound(*state, current))
                ho->CollectObject(widget);
            return true;
        }
    }
    return false;
}

bool CPocketScene::DoHiddenFound(CHiddenObjectIngame& state, THiddenStates& current) {
    // Marked before the loop below: the list was collected before the find and still holds this
    // object, which would otherwise count as remaining and keep the close-up open.
    state.found = true;
    ISceneWithHO* ho = GetHiddenObjectScene();
    if (ho)
        ho->OnObjectFound(state);
    // One unfound pocket object of this close-up is enough to keep it open. With two left, the
    // first find returns from the loop and the second runs through it and closes. Without a
    // hidden-object scene nothing counts as left, so the close-up closes too.
    for (CHiddenObjectIngame* s : current) {
        if (s->found || !ho)
            continue;
        const boost::shared_ptr<CHiddenObjectTemplate> t = ho->GetHiddenTemplate(s->uid);
        if (t && t->type == Generated::HiddenObjectType_pocket && t->pocketscene == uid)
            return !IsDetached();
    }
    StartCloseAnimation();
    ClosePocketLater();
    return !IsDetached();
}

// --- hint ---------------------------------------------------------------------------

bool CPocketScene::PlayerClickHint() {
    if (!GetUiScene())
        return false;
    ISceneQuestView& host = GetSceneQuestView();
    // A point of (0, 0) stands for no place found, and the tests below rely on that.
    irr::core::vector2df from(0.f, 0.f), to(0.f, 0.f);
    ISceneWithHO* ho = GetHiddenObjectScene();
    if (ho && ho->scenetype == Generated::SceneType_ho) {
        THiddenStates current;
        ho->CollectRemainingHiddenObjects(current);
        for (CHiddenObjectIngame* s : current) {
            const boost::shared_ptr<CHiddenObjectTemplate> t = ho->GetHiddenTemplate(s->uid);
            if (!t || t->type != Generated::HiddenObjectType_pocket)
                continue;
            if (CWidget* w = m_widgets->Find(t->w_uid)) {
                const TVec2f c = w->GetCenter();
                from.set(c.X, c.Y);
            }
        }
    } else {
        // The first quest that can be hinted ends the search. A useitem quest whose item has not
        // been found is passed over, so a later quest can still give the hint.
        for (const TSceneQuest& quest : host.GetSceneQuests(uid)) {
            if (host.IsQuestCompleted(quest.uid) || !host.IsQuestStarted(quest.uid) || !quest.showHint)
                continue;
            if (quest.objective == QUEST_OBJ_CLICK) {
                ShowHintText(quest.hasAward ? "hint8" : "hint2");
                LogHint(quest.id);
                if (CWidget* w = FindWidgetByText(quest.objparam)) {
                    const TVec2f c = w->GetCenter();
                    from.set(c.X, c.Y);
                }
                break;
            }
            if (quest.objective == QUEST_OBJ_USEITEM) {
                const GuidT<GUID_INVENTORY_ITEM> item = StringToGuid<GUID_INVENTORY_ITEM>(quest.objparam);
                if (!host.IsItemFoundWithParts(item))
                    continue;
                ShowHintText("hint4");
                LogHint(quest.id);
                // A sub-pocket's own records: it is the close-up the player sees.
                if (CWidget* drop = FindDropTargetWidget(this, item)) {
                    const TVec2f c = drop->GetCenter();
                    from.set(c.X, c.Y);
                }
                break;
            }
        }
        // Without a point from the quests, a clickable widget of a drag record is pointed at;
        // among several the last match stays.
        if (IsZero(from)) {
            for (const auto& entry : m_widgets->GetUidMap()) {
                CWidget* w = entry.second;
                for (const TDragDropWidgetInfoPtr& record : m_dragDrops) {
                    if (record->draguid != w->uid || !w->GetClickable())
                        continue;
                    ShowHintText("hint5");
                    LogHint("Drag here");
                    const TVec2f c = w->GetCenter();
                    from.set(c.X, c.Y);
                }
            }
        }
    }
    if (IsZero(from))
        ShowHintText("hint1");
    // The hint event is called even when both points are zero. Nothing above sets the second
    // point, so only the event could supply it; if both are still zero afterwards, the base
    // scene's hint takes over.
    if (!CallHintEvent(from, to))
        return false;
    if (!IsZero(from) || !IsZero(to))
        return true;
    return CBaseGameScene::PlayerClickHint();
}

} // namespace Orv
