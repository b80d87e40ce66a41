#include "Scenery/scene/CharacterDialogScene.h"

#include <algorithm>

#include <boost/shared_ptr.hpp>

#include "Scenery/core/SceneHost.h"
#include "Scenery/widget/TextWidget.h"
#include "Scenery/widget/WidgetSet.h"
#include "Scenery/widget/Widget.h"
#include "data/GameData.h"
#include "data/RuntimeUid.h"
#include "platform/Log.h"

namespace Orv {

namespace {

const char* const kTextFont = "serif_28_euro";

} // namespace

CCharacterDialogScene::CCharacterDialogScene() = default;

CCharacterDialogScene::~CCharacterDialogScene() = default;

// --- the frame ---------------------------------------------------------------------

CWidget* CCharacterDialogScene::AddFrameWidget(CWidget* w, const std::string& id, const char* texture) {
    w->uid = MakeRuntimeUid<GUID_WIDGET>(static_cast<uint32_t>(m_widgets->GetUidMap().size()));
    w->id = id;
    w->SetColor(TColor_t(255, 255, 255, 255));
    w->SetScaleXY(1.f, 1.f);
    w->SetCursor("hand");
    w->SetClickable(true);
    if (texture) {
        const GuidT<GUID_TEXTURE> tex = StringToGuid<GUID_TEXTURE>(texture);
        CGameData* data = GetApplication().GetGameData();
        boost::shared_ptr<CTextureInfo> info;
        if (data && data->m_sceneTextures.Get(tex, info) && info) {
            w->SetImage(tex);
            w->SetWidth(float(info->rawsz.Width));
            w->SetHeight(float(info->rawsz.Height));
        } else {
            GetAppLog().BeginError() << "Character dialog " << m_name << ": texture " << texture << " of "
                                     << id << " not found";
        }
    }
    m_widgets->GetDrawList().push_back(w);
    m_widgets->Add(w);
    return w;
}

void CCharacterDialogScene::OnSceneLoad() {
    CBaseGameScene::OnSceneLoad();
    if (IsDetached())
        return;
    CWidget* shadow = AddFrameWidget(new CWidget(this, nullptr, std::string()), "bg_shadow_dialog", kShadowTexture);
    shadow->SetPositionXY(-m_sceneOffset.X, -m_sceneOffset.Y - 1.f);
    shadow->SendToBack();

    CWidget* window = AddFrameWidget(new CWidget(this, nullptr, std::string()), "dialog_text_window", kWindowTexture);
    window->SetPositionXY(0.f, 768.f);
    // The text lies on the window without being one of its children: it is
    // the next top-level widget, placed in the window's space.
    auto* text = new CTextWidget(this, nullptr, "text");
    AddFrameWidget(text, "dialog_text1", nullptr);
    text->SetParent(window);
    text->SetColor(TColor_t(0, 0, 0, 255));
    text->SetShade(true);
    text->SetPositionXY(0.f, 0.f);

    CWidget* skip = AddFrameWidget(new CWidget(this, nullptr, std::string()), "skip_dialog", kSkipTexture);
    skip->SetPositionXY(1086.f, 768.f);
    skip->SetRollImage(StringToGuid<GUID_TEXTURE>(kSkipRollTexture));
    ShowDialog();
}

void CCharacterDialogScene::Render() {
    // The window does not list the text among its children, so a move of the
    // window does not reach the text's placement by itself.
    std::list<CWidget*> texts;
    m_widgets->CollectById("dialog_text1", texts);
    for (CWidget* text : texts)
        text->InvalidateMatrix();
    CBaseGameScene::Render();
}

// --- lines ---------------------------------------------------------------------------

void CCharacterDialogScene::ShowDialog() {
    for (const char* id : {"dialog_text_window", "skip_dialog"}) {
        std::list<CWidget*> found;
        if (m_widgets->CollectById(id, found))
            found.front()->SetCursor("hand");
    }
    std::list<CWidget*> found;
    m_widgets->CollectById("dialog_text1", found);
    CTextWidget* text = found.empty() ? nullptr : dynamic_cast<CTextWidget*>(found.front());
    if (text)
        text->ClearText();
    ISceneQuestView& host = GetSceneQuestView();
    CGameData* data = GetApplication().GetGameData();
    if (!data)
        return;
    for (const TSceneQuest& quest : host.GetSceneQuests(uid)) {
        if (!host.IsQuestActive(quest.uid))
            continue;
        const GuidT<GUID_QUEST>& q = quest.uid;
        const TIntlText* entry = data->m_strings.GetText(GuidT<GUID_STRING>(q.a, q.b, q.c, q.d), "TOOLTIP");
        if (!entry || entry->text.empty())
            continue;
        // The dialog's script changed the player: the text is the old game's.
        if (auto* dialog = dynamic_cast<CBaseScene*>(GetApplication().GetScene(CHARACTER_DIALOG)))
            if (!dialog->MethodInitCharacterDialogText(quest.characterName) || IsDetached())
                return;
        if (text)
            text->SetTextFromString(entry, kTextFont);
        return;
    }
}

// --- talk quests ---------------------------------------------------------------------

bool CCharacterDialogScene::IsTalkQuest(const TSceneQuest& quest) {
    return quest.objective == QUEST_OBJ_SCRIPT && GetSceneQuestView().IsQuestActive(quest.uid);
}

bool CCharacterDialogScene::IsReadyTalkQuest(const TSceneQuest& quest) {
    ISceneQuestView& host = GetSceneQuestView();
    return IsTalkQuest(quest) && !host.IsQuestCompleted(quest.uid) && host.AreFinishQuestsCompleted(quest.uid);
}

bool CCharacterDialogScene::FindFirstReadyQuest(TSceneQuest& out) {
    for (const TSceneQuest& quest : GetSceneQuestView().GetSceneQuests(uid)) {
        if (IsReadyTalkQuest(quest)) {
            out = quest;
            return true;
        }
    }
    return false;
}

void CCharacterDialogScene::AdvanceTalk() {
    for (const TSceneQuest& quest : GetSceneQuestView().GetSceneQuests(uid)) {
        if (IsTalkQuest(quest)) {
            GetAppLog().SetColor(2) << "active dialog talk-quest " << GuidToString(quest.uid);
            return;
        }
    }
    GetAppLog() << "dialog ready to close";
    CloseDialog();
}

void CCharacterDialogScene::FinishDialog() {
    // A ready quest completes once its objective is reached, and the next
    // may become ready. One still ready after its objective was reached
    // waits for a busy game scene (the engine completes nothing while a box
    // is up); reaching it again would change nothing, so the skip ends there.
    TSceneQuest quest;
    GuidT<GUID_QUEST> last;
    bool reachedOne = false;
    while (FindFirstReadyQuest(quest)) {
        if (reachedOne && quest.uid == last)
            break;
        reachedOne = true;
        last = quest.uid;
        GetSceneQuestView().OnScriptObjectiveReached(quest.objparam);
        // A quest script changed the player: the quests still ready are the
        // new game's, and the safe point closes the dialog.
        if (IsDetached())
            return;
    }
    CloseDialog();
}

bool CCharacterDialogScene::OnWidgetClick(CWidget* widget) {
    if (widget && widget->id == "skip_dialog") {
        FinishDialog();
        return true;
    }
    TSceneQuest quest;
    if (FindFirstReadyQuest(quest)) {
        GetSceneQuestView().OnScriptObjectiveReached(quest.objparam);
        if (!IsDetached())
            AdvanceTalk();
    } else {
        CloseDialog();
    }
    return true;
}

// --- closing -------------------------------------------------------------------------

void CCharacterDialogScene::CloseDialog() {
    GetApplication().DestroyScene(CHARACTER_DIALOG);
    m_closing = true;
}

void CCharacterDialogScene::CloseLater() {
    ClearRenderAnimatorsScene();
    m_scheduler.Schedule(kCloseDelay, [this] { CloseDialog(); });
    m_closing = true;
}

} // namespace Orv
