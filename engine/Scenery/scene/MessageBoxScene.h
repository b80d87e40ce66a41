#pragma once
// Message boxes: small scenes on the layers POPUPS and TUTORIAL whose
// content does not travel with the scene request. The show functions fill
// the one process-wide TMessageBoxState and request the box by name; the
// box reads the state when it loads and, when it unloads, completes the
// quest that waits for it:
//
//   Orv::MessageByUid("", textUid, "MESSAGE");   // "UI/MSGBOX" on POPUPS
//   Orv::SetMessageBoxQuestGuid(questUid);       // completed when the box closes
//
// The box scene's own script closes it (a button that destroys its layer);
// the tutorial box closes on any left click. The yes/no box's script sets
// its scene string "dialog_result" to "yes" for the yes button.
//
// Lifecycle: the state's script objects are made once the interpreter runs
// and, like its pictures, go with ResetMessageBoxState, which the owner of
// the interpreter and the device calls before either goes.
#include <memory>
#include <string>

#include <boost/python/object.hpp>
#include <boost/shared_ptr.hpp>

#include "Scenery/scene/BaseScene.h"
#include "Scenery/scene/DialogResult.h"
#include "records/Guid.h"

namespace Orv {

class ISprite;
class CTextWidget;

struct TMessageBoxState {
    std::string text;
    std::string yesNoFont = "campanile50_en";
    boost::shared_ptr<ISprite> picture;
    boost::shared_ptr<ISprite> itemPicture;
    boost::shared_ptr<ISprite> itemShadow;
    // x, y, width, height.
    float pictureRect[4] = {0.f, 0.f, 0.f, 0.f};
    float shadowRect[4] = {0.f, 0.f, 0.f, 0.f};
    GuidT<GUID_QUEST> pendingQuest;
    // The serial number of the saved game the pending quest was asked in:
    // after a player change it is not completed in the game that replaced it.
    uint64_t pendingQuestGame = 0;
    TDialogResult dialogResult = TDialogResult::NO_RESULT;
    // Made on first use while the interpreter runs (a dict, None, None).
    std::unique_ptr<boost::python::object> tutorialParams;
    std::unique_ptr<boost::python::object> yesCallback;
    std::unique_ptr<boost::python::object> noCallback;
    // The serial number of the saved game the callbacks were given in: after
    // a player change neither is called in the game that replaced it.
    uint64_t callbackGame = 0;
};

TMessageBoxState& GetMessageBoxState();
// Drops the pictures and the script objects; the rest is reset too.
void ResetMessageBoxState();

// --- show functions --------------------------------------------------------------------
void ShowMessageBox(const std::string& text, const boost::shared_ptr<ISprite>& picture);
void ShowMagicMessageBox(const std::string& text, const boost::shared_ptr<ISprite>& picture);
void ShowItemMessageBox(const std::string& text, const boost::shared_ptr<ISprite>& item,
                        const boost::shared_ptr<ISprite>& shadow, float x, float y, float width, float height,
                        float shadowX, float shadowY, float shadowWidth, float shadowHeight);
// Drops the yes/no callbacks.
void ShowYesNoBox(const std::string& text);
// The text (uid, "DIALOG"), or "" when the uid has no strings.
void ShowYesNoDialog(const GuidT<GUID_STRING>& uid);
void MessageByUid(const std::string& questUid, const std::string& textUid, const std::string& code);
void MagicMessageByUid(const std::string& questUid, const std::string& textUid, const std::string& code);
void ShowTutMsgByGuid(const std::string& textUid);
void YesNoBoxByGuid(const std::string& textUid);
// The callables (or None) are called when the box unloads, in the game
// current now only.
void YesNoBoxByGuidEx(const std::string& textUid, const boost::python::object& yes,
                      const boost::python::object& no);
void SetMessageBoxQuestGuid(const std::string& questUid);
void SetMessageBoxQuest(const GuidT<GUID_QUEST>& quest);
void SetYesNoBoxFontName(const std::string& font);
void UI_SetDialogResult(TDialogResult result);
TDialogResult UI_GetDialogResult();
void UI_SetTutorialParams(const boost::python::object& params);
boost::python::object UI_GetTutorialParams();

// --- the box scenes ----------------------------------------------------------------------

// "UI/MSGBOX" and "UI/MAGIC_MSGBOX": the text over a frame that grows with
// it, an optional picture, centred 50 units above the screen centre.
class CMessageBoxScene : public CBaseScene {
public:
    CMessageBoxScene();
    ~CMessageBoxScene() override;
    // The arrow cursor, then the base draw.
    void Render() override;
    void OnSceneLoad() override;
    // Completes the waiting quest and drops the picture (no base unload).
    void OnSceneUnLoad() override;
    bool LMouseDown(const irr::core::vector2df& position) override;

private:
    CWidget* m_box = nullptr;
    CWidget* m_top = nullptr;
    CWidget* m_middle = nullptr;
    CWidget* m_bottom = nullptr;
    CWidget* m_image = nullptr;
};

// "UI/ITEM_MSG_BOX": an awarded item, with its shadow in a layout of two
// pictures (the text "TITLE:NAME" split over two lines) or alone.
class CItemMessageBoxScene : public CBaseScene {
public:
    CItemMessageBoxScene();
    ~CItemMessageBoxScene() override;
    void OnSceneLoad() override;
    void OnSceneUnLoad() override;
    bool LMouseDown(const irr::core::vector2df& position) override;
};

// "UI/YES_NO_BOX": its unload calls the yes or the no callback (not when
// the game they were given in is no longer current: a log line says so).
class CYesNoBoxScene : public CBaseScene {
public:
    CYesNoBoxScene();
    ~CYesNoBoxScene() override;
    void OnSceneLoad() override;
    void OnSceneUnLoad() override;
};

// "UI/TUTORIAL_MSG_BOX" on TUTORIAL: any left press closes it.
class CTutorialMessageBoxScene : public CBaseScene {
public:
    CTutorialMessageBoxScene();
    ~CTutorialMessageBoxScene() override;
    // Completes the waiting quest, then the base unload.
    void OnSceneUnLoad() override;
    // Close first, then the base handling.
    bool LMouseDown(const irr::core::vector2df& position) override;
    // Asks for the destruction of the layer TUTORIAL.
    virtual void Close();
};

} // namespace Orv
