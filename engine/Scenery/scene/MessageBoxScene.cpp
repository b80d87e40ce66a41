/*
 * Shows the game's pop-up boxes: messages with or without a picture, found items, yes/no questions
 * and tutorial texts. A show function stores the content in one shared state and then asks the
 * application for the box's scene by name; that scene's OnSceneLoad copies the state into its
 * widgets. When the scene unloads it completes the pending quest, which the yes/no box does only
 * for a "yes", and that box then runs the matching script callback. Quest and callbacks are stored
 * with the serial of their game and dropped if another game is current by then. As the state is
 * shared, a new show call overwrites content that an earlier box has not read yet.
 */
#include "Scenery/scene/MessageBoxScene.h"

#include <algorithm>
#include <list>

#include <boost/python.hpp>

#include "Scenery/widget/TextWidget.h"
#include "Scenery/widget/Widget.h"
#include "data/GameData.h"
#include "platform/IApplication.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "resources/IntlString.h"
#include "scripting/ScriptEngine.h"

namespace bp = boost::python;

namespace Orv {

namespace {

// One state serves all box kinds. A show function sets only the fields its own box reads, so the
// others keep what an earlier call left until an unload or ResetMessageBoxState clears them.
TMessageBoxState g_state;

const char* const kBoxFont = "campanile36_en";

CWidget* First(CBaseScene& scene, const std::string& id) {
    std::list<CWidget*> found;
    scene.FindWidgetsById(id, found);
    return found.empty() ? nullptr : found.front();
}

// Null also when the widget exists but is not a text widget, so a "no widget" line in the log can
// mean a widget of the wrong kind.
CTextWidget* FirstText(CBaseScene& scene, const std::string& id) { return dynamic_cast<CTextWidget*>(First(scene, id)); }

// A widget the box's data lacks: one line naming the scene and the id.
void Missing(CBaseScene& scene, const std::string& id) {
    GetAppLog().BeginError() << "Message box " << scene.GetName() << ": no widget \"" << id << "\"";
}

void SetBoxText(CBaseScene& scene, const std::string& id, const std::string& text, const std::string& font) {
    CTextWidget* w = FirstText(scene, id);
    if (!w) {
        Missing(scene, id);
        return;
    }
    w->SetTextAlign(CENTER);
    w->SetText(text, font);
}

// Null is accepted, so callers pass a lookup result unchecked. The raise lifts the widget above
// the middle: a 400x300 box on a 1024x768 screen with raise 50 lands at (312, 184).
void CentreOnScreen(CWidget* w, float raise) {
    if (!w || !g_Application)
        return;
    const irr::core::dimension2d<float> screen = g_Application->GetScreenSizeF();
    w->SetPositionXY((screen.Width - w->GetWidth()) / 2, (screen.Height - w->GetHeight()) / 2 - raise);
}

void RequestBox(int layer, const char* name) {
    if (g_Application)
        g_Application->ChangeScene(layer, name);
}

// The quest completed when the box closes, in the game current now.
void SetPendingQuest(const GuidT<GUID_QUEST>& quest) {
    g_state.pendingQuest = quest;
    // The serial is kept beside the quest so that CompletePendingQuest can tell whether the player
    // has changed game while the box was up.
    g_state.pendingQuestGame = GetSceneQuestView().GetGameSerial();
}

// The pending quest is completed (when there is one and its game is still
// the current one) and cleared.
void CompletePendingQuest() {
    // Copied and cleared before anything else. The quest cannot be completed twice, and if
    // completing it leads to a new pending quest, that one is not wiped afterwards.
    const GuidT<GUID_QUEST> quest = g_state.pendingQuest;
    g_state.pendingQuest = GuidT<GUID_QUEST>();
    if (quest.IsNull())
        return;
    ISceneQuestView& host = GetSceneQuestView();
    if (host.GetGameSerial() != g_state.pendingQuestGame) {
        GetAppLog() << "Quest " << GuidToString(quest)
                    << " of the closed box belongs to a game no longer current: not completed";
        return;
    }
    host.CompleteQuest(quest);
}

// The text of (uid, code); hasStrings tells whether the game has a string
// table under uid at all. A box asked of a table that does not exist is an
// error of the data or the script that asked: the line names the table.
const TIntlText* LookUp(const GuidT<GUID_STRING>& uid, const std::string& code, bool& hasStrings) {
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    hasStrings = data && data->m_strings.GetGroup(uid, false);
    if (!hasStrings) {
        GetAppLog().BeginError() << "Message box: no string table " << GuidToString(uid) << " (text " << code
                                 << ")";
        return nullptr;
    }
    // Null here, with hasStrings true, means the table exists but lacks this code. Callers treat
    // that more mildly than a missing table and show the box with an empty text.
    return data->m_strings.GetText(uid, code);
}

// The script objects go before the interpreter, however it ends.
void ReleaseScriptObjects() {
    g_state.tutorialParams.reset();
    g_state.yesCallback.reset();
    g_state.noCallback.reset();
}

// A holder made on first use; None until set.
bp::object& Holder(std::unique_ptr<bp::object>& slot) {
    // The state keeps pointers rather than plain Python objects because even an empty bp::object
    // refers to Python's None, which a global must not touch outside the interpreter's life.
    // Making a holder also registers its release before the interpreter ends.
    if (!slot) {
        slot.reset(new bp::object());
        CScriptEngine::ReleaseBeforeFinalize("message boxes", &ReleaseScriptObjects);
    }
    return *slot;
}

void MessageByUidTo(const char* scene, const std::string& questUid, const std::string& textUid,
                    const std::string& code) {
    bool hasStrings = false;
    const TIntlText* entry = LookUp(StringToGuid<GUID_STRING>(textUid), code, hasStrings);
    // With no such table no box appears, and the text and pending quest already in the state stay
    // untouched.
    if (!hasStrings)
        return;
    g_state.text = entry ? entry->text : std::string();
    g_state.picture.reset();
    RequestBox(POPUPS, scene);
    // Set after the request. Should the request unload a box that is still up, that box completes
    // its own quest and not this one. An empty or null quest leaves the pending one as it is.
    const GuidT<GUID_QUEST> quest = StringToGuid<GUID_QUEST>(questUid);
    if (!questUid.empty() && !quest.IsNull())
        SetPendingQuest(quest);
}

} // namespace

TMessageBoxState& GetMessageBoxState() { return g_state; }

void ResetMessageBoxState() {
    // The script objects go while the interpreter still runs.
    ReleaseScriptObjects();
    // Puts every field back to its default. A quest still pending is dropped here without being
    // completed.
    g_state = TMessageBoxState();
}

// --- show functions --------------------------------------------------------------------------

void ShowMessageBox(const std::string& text, const boost::shared_ptr<ISprite>& picture) {
    // The state is filled before the scene is requested, so OnSceneLoad finds its content even if
    // the scene loads at once. The same order holds in the other show functions.
    g_state.text = text;
    g_state.picture = picture;
    RequestBox(POPUPS, "UI/MSGBOX");
}

void ShowMagicMessageBox(const std::string& text, const boost::shared_ptr<ISprite>& picture) {
    g_state.text = text;
    g_state.picture = picture;
    RequestBox(POPUPS, "UI/MAGIC_MSGBOX");
}

void ShowItemMessageBox(const std::string& text, const boost::shared_ptr<ISprite>& item,
                        const boost::shared_ptr<ISprite>& shadow, float x, float y, float width, float height,
                        float shadowX, float shadowY, float shadowWidth, float shadowHeight) {
    g_state.text = text;
    // A null shadow is allowed and chooses the plain layout in CItemMessageBoxScene::OnSceneLoad,
    // where neither rectangle is used.
    g_state.itemPicture = item;
    g_state.itemShadow = shadow;
    // The order x, y, width, height must match the indexes 0 to 3 that OnSceneLoad reads.
    const float picture[4] = {x, y, width, height};
    const float shade[4] = {shadowX, shadowY, shadowWidth, shadowHeight};
    std::copy(picture, picture + 4, g_state.pictureRect);
    std::copy(shade, shade + 4, g_state.shadowRect);
    RequestBox(POPUPS, "UI/ITEM_MSG_BOX");
}

void ShowYesNoBox(const std::string& text) {
    g_state.text = text;
    RequestBox(POPUPS, "UI/YES_NO_BOX");
    // Callbacks left by an earlier question are set to None so they cannot answer this one. A
    // caller with its own callbacks must therefore set them after this call.
    if (CScriptEngine::IsRunning()) {
        Holder(g_state.yesCallback) = bp::object();
        Holder(g_state.noCallback) = bp::object();
    }
}

// Unlike MessageByUidTo, this ignores hasStrings: if the table is missing the error is logged and
// the question still appears, with an empty text.
void ShowYesNoDialog(const GuidT<GUID_STRING>& uid) {
    bool hasStrings = false;
    const TIntlText* entry = LookUp(uid, "DIALOG", hasStrings);
    ShowYesNoBox(entry ? entry->text : std::string());
}

void MessageByUid(const std::string& questUid, const std::string& textUid, const std::string& code) {
    MessageByUidTo("UI/MSGBOX", questUid, textUid, code);
}

void MagicMessageByUid(const std::string& questUid, const std::string& textUid, const std::string& code) {
    MessageByUidTo("UI/MAGIC_MSGBOX", questUid, textUid, code);
}

// Uses the TUTORIAL layer, the one CTutorialMessageBoxScene::Close destroys. The pending quest is
// not touched.
void ShowTutMsgByGuid(const std::string& textUid) {
    bool hasStrings = false;
    const TIntlText* entry = LookUp(StringToGuid<GUID_STRING>(textUid), "TUTORIAL", hasStrings);
    if (!hasStrings)
        return;
    g_state.text = entry ? entry->text : std::string();
    RequestBox(TUTORIAL, "UI/TUTORIAL_MSG_BOX");
}

void YesNoBoxByGuid(const std::string& textUid) { ShowYesNoDialog(StringToGuid<GUID_STRING>(textUid)); }

void YesNoBoxByGuidEx(const std::string& textUid, const bp::object& yes, const bp::object& no) {
    ShowYesNoDialog(StringToGuid<GUID_STRING>(textUid));
    // Has to come after ShowYesNoDialog, which resets both holders to None. The game serial goes
    // with them, because the unload refuses callbacks given in another game.
    Holder(g_state.yesCallback) = yes;
    Holder(g_state.noCallback) = no;
    g_state.callbackGame = GetSceneQuestView().GetGameSerial();
}

void SetMessageBoxQuestGuid(const std::string& questUid) { SetPendingQuest(StringToGuid<GUID_QUEST>(questUid)); }

// Stores a null quest as well, which withdraws the pending one; MessageByUidTo would leave it in
// place.
void SetMessageBoxQuest(const GuidT<GUID_QUEST>& quest) { SetPendingQuest(quest); }

void SetYesNoBoxFontName(const std::string& font) { g_state.yesNoFont = font; }

void UI_SetDialogResult(TDialogResult result) { g_state.dialogResult = result; }

TDialogResult UI_GetDialogResult() { return g_state.dialogResult; }

void UI_SetTutorialParams(const bp::object& params) { Holder(g_state.tutorialParams) = params; }

// The first read creates a dictionary when no parameters were set. Later reads return the same
// Python object, so entries a script adds to it are seen by the next reader.
bp::object UI_GetTutorialParams() {
    if (!g_state.tutorialParams)
        Holder(g_state.tutorialParams) = bp::dict();
    return *g_state.tutorialParams;
}

// --- message box ---------------------------------------------------------------------------------

CMessageBoxScene::CMessageBoxScene() = default;
CMessageBoxScene::~CMessageBoxScene() = default;

void CMessageBoxScene::OnSceneLoad() {
    CBaseScene::OnSceneLoad();
    CTextWidget* text = FirstText(*this, "text_place");
    SetBoxText(*this, "text_place", g_state.text, kBoxFont);
    m_box = First(*this, "msg_box");
    m_top = First(*this, "top");
    m_middle = First(*this, "middle");
    m_bottom = First(*this, "bottom");
    m_image = First(*this, "image");
    // Set even when there is no picture, so the widget does not keep a sprite this box was not
    // given.
    if (m_image)
        m_image->SetSprite(g_state.picture);
    if (!text || !m_middle) {
        // Without the text or the frame there is nothing to lay out; the
        // box is still centred.
        if (!m_middle)
            Missing(*this, "middle");
        CentreOnScreen(m_box, 50.f);
        return;
    }
    // The frame reaches 30 below the text but is at least 200 high. A text at y 40 and 90 high
    // asks for 160 and gets 200; one 250 high gets 320.
    const float h = text->GetY() + text->GetTextHeight() + 30.f;
    m_middle->SetHeight(std::max(h, 200.f));
    // Image and bottom are placed from the frame's new height, so they must follow SetHeight. With
    // the frame at y 60 and 320 high the image goes to y 350 and the bottom to y 380.
    if (m_image)
        m_image->SetPositionXY(m_middle->GetX() + m_middle->GetWidth() / 2,
                               m_middle->GetY() + m_middle->GetHeight() - 30.f);
    if (m_bottom)
        m_bottom->SetY(m_middle->GetY() + m_middle->GetHeight());
    if (!m_box)
        Missing(*this, "msg_box");
    CentreOnScreen(m_box, 50.f);
}

void CMessageBoxScene::Render() {
    GetSceneDrawHost().SetCursor("arrow");
    CBaseScene::Render();
}

// The quest is completed however the box was closed, since the unload asks for no answer.
// Resetting the picture ends the state's hold on the sprite.
void CMessageBoxScene::OnSceneUnLoad() {
    CompletePendingQuest();
    g_state.picture.reset();
}

bool CMessageBoxScene::LMouseDown(const irr::core::vector2df& position) { return CBaseScene::LMouseDown(position); }

// --- item box ---------------------------------------------------------------------------------------

CItemMessageBoxScene::CItemMessageBoxScene() = default;
CItemMessageBoxScene::~CItemMessageBoxScene() = default;

void CItemMessageBoxScene::OnSceneLoad() {
    CBaseScene::OnSceneLoad();
    CWidget* image = First(*this, "image");
    if (image)
        image->SetSprite(g_state.itemPicture);
    else
        Missing(*this, "image");
    // Without a shadow the text goes whole and unchanged into one widget, and "main" is centred;
    // the split and the rectangles below belong to the layout with a shadow.
    if (!g_state.itemShadow) {
        SetBoxText(*this, "text_place", g_state.text, kBoxFont);
        CWidget* main = First(*this, "main");
        if (!main)
            Missing(*this, "main");
        CentreOnScreen(main, 0.f);
        return;
    }
    // "TITLE:NAME": the title above the name, both in capitals. A text
    // without ":" leaves the second line empty; a third part is dropped.
    const std::string& text = g_state.text;
    const size_t colon = text.find(':');
    const std::string first = text.substr(0, colon);
    std::string second;
    if (colon != std::string::npos) {
        const size_t next = text.find(':', colon + 1);
        // The length leaves out both colons: in "AB:CD:EF" they stand at 2 and 5, so two
        // characters from 3 on give "CD". With no second colon the rest of the text is taken.
        second = text.substr(colon + 1, next == std::string::npos ? std::string::npos : next - colon - 1);
    }
    SetBoxText(*this, "text_place", AsciiUpper(first), kBoxFont);
    SetBoxText(*this, "text_place2", AsciiUpper(second), kBoxFont);
    if (image) {
        image->SetPositionXY(g_state.pictureRect[0], g_state.pictureRect[1]);
        image->SetWidth(g_state.pictureRect[2]);
        image->SetHeight(g_state.pictureRect[3]);
    }
    if (CWidget* shadow = First(*this, "image_shadow")) {
        shadow->SetSprite(g_state.itemShadow);
        shadow->SetPositionXY(g_state.shadowRect[0], g_state.shadowRect[1]);
        shadow->SetWidth(g_state.shadowRect[2]);
        shadow->SetHeight(g_state.shadowRect[3]);
    } else {
        Missing(*this, "image_shadow");
    }
}

// All three sprites are let go here, so the shared state does not keep them alive after the box is
// gone.
void CItemMessageBoxScene::OnSceneUnLoad() {
    CompletePendingQuest();
    g_state.picture.reset();
    g_state.itemPicture.reset();
    g_state.itemShadow.reset();
}

bool CItemMessageBoxScene::LMouseDown(const irr::core::vector2df& position) {
    return CBaseScene::LMouseDown(position);
}

// --- yes/no box -------------------------------------------------------------------------------------

CYesNoBoxScene::CYesNoBoxScene() = default;
CYesNoBoxScene::~CYesNoBoxScene() = default;

// Here the text widget itself is centred, not a surrounding box, and the font is the one last
// given to SetYesNoBoxFontName instead of the fixed one of the other boxes.
void CYesNoBoxScene::OnSceneLoad() {
    CBaseScene::OnSceneLoad();
    CTextWidget* text = FirstText(*this, "text_place");
    if (!text) {
        Missing(*this, "text_place");
        return;
    }
    text->SetTextAlign(CENTER);
    text->SetMargins(20.f, 20.f, 20.f, 20.f);
    text->SetText(g_state.text, g_state.yesNoFont);
    CentreOnScreen(text, 0.f);
}

void CYesNoBoxScene::OnSceneUnLoad() {
    // The answer is read once: the scene string lives in the saved game, and
    // a "yes" left from an earlier box must not answer for this one.
    const bool yes = GetString("dialog_result") == "yes";
    SetString("dialog_result", std::string());
    if (yes)
        CompletePendingQuest();
    // After a "no" the quest is dropped uncompleted; left in place, it would be completed by the
    // next box that closes.
    g_state.pendingQuest = GuidT<GUID_QUEST>();
    std::unique_ptr<bp::object>& callback = yes ? g_state.yesCallback : g_state.noCallback;
    // The slot is empty if no holder was ever made, and holds None if the question came without
    // callbacks. Both end here, before the serial is compared, so callbackGame matters only when
    // YesNoBoxByGuidEx has set it.
    if (!callback || callback->is_none() || !CScriptEngine::IsRunning())
        return;
    // The callbacks are the script's of the game they were given in (a
    // scene's methods, as the hall's lockbox question gives): after a player
    // change they would act in the game that replaced it.
    if (GetSceneQuestView().GetGameSerial() != g_state.callbackGame) {
        GetAppLog() << "The " << (yes ? "yes" : "no")
                    << " callback of the closed box belongs to a game no longer current: not called";
        return;
    }
    // A copy: the callback may show the next box, which replaces the holder.
    const bp::object call = *callback;
    (void)CallScript(yes ? "YesNoScene.Unload.Yes" : "YesNoScene.Unload.No", [&] { call(); });
}

// --- tutorial box --------------------------------------------------------------------------------------

CTutorialMessageBoxScene::CTutorialMessageBoxScene() = default;
CTutorialMessageBoxScene::~CTutorialMessageBoxScene() = default;

void CTutorialMessageBoxScene::OnSceneUnLoad() {
    // Done before the base class unloads the scene, so the quest is completed while the base part
    // is still loaded.
    CompletePendingQuest();
    CBaseScene::OnSceneUnLoad();
}

// A press closes the box wherever it lands; no button is needed. The base class still receives the
// press afterwards.
bool CTutorialMessageBoxScene::LMouseDown(const irr::core::vector2df& position) {
    Close();
    return CBaseScene::LMouseDown(position);
}

// Prefers the scene's own application and falls back to the global one; with neither, nothing
// happens. The pending quest is not handled here but in OnSceneUnLoad.
void CTutorialMessageBoxScene::Close() {
    if (IApplication* app = m_application ? m_application : g_Application)
        app->DestroyScene(TUTORIAL);
}

} // namespace Orv
