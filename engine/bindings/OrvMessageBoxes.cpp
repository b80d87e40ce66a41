// The message-box and interface rows of the module "orv": boxes with
// string-table texts, the quest a box completes, the yes/no box's font and
// callbacks, the upper tooltip and the skip charge of the UI scene, and the
// dialog result and tutorial parameters the box scripts share.
#include <string>

#include <boost/python.hpp>

#include "Scenery/scene/DialogResult.h"
#include "Scenery/scene/MessageBoxScene.h"
#include "Scenery/scene/UiScene.h"
#include "bindings/Registration.h"

namespace bp = boost::python;

namespace Orv {
namespace Scripting {

namespace {

// A callback is a callable or None; anything else is refused before the box opens.
void CheckCallback(const bp::object& callback, const char* which) {
    if (callback.is_none() || PyCallable_Check(callback.ptr()))
        return;
    PyErr_SetString(PyExc_TypeError, (std::string("YesNoBoxByGuidEx: the ") + which +
                                      " callback must be callable or None").c_str());
    bp::throw_error_already_set();
}

void YesNoBoxByGuidExChecked(const std::string& textUid, const bp::object& yes, const bp::object& no) {
    CheckCallback(yes, "yes");
    CheckCallback(no, "no");
    YesNoBoxByGuidEx(textUid, yes, no);
}

void SetTutorialParams(const bp::dict& params) { UI_SetTutorialParams(params); }

} // namespace

void RegisterMessageBoxRows() {
    bp::def("SetMessageBoxQuestGuid", &SetMessageBoxQuestGuid, bp::arg("quest_uid"),
            "The quest completed when the next message box closes (a text that does not parse clears it).");
    bp::def("MessageByUid", &MessageByUid, (bp::arg("quest_uid"), bp::arg("text_uid"), bp::arg("code")),
            "Shows the message box with the string-table text; a non-empty quest uid waits for it.");
    bp::def("MagicMessageByUid", &MagicMessageByUid, (bp::arg("quest_uid"), bp::arg("text_uid"), bp::arg("code")),
            "The same in the magic message box.");
    bp::def("ShowTutMsgByGuid", &ShowTutMsgByGuid, bp::arg("text_uid"),
            "Shows the tutorial box with the text's TUTORIAL string.");
    bp::def("YesNoBoxByGuid", &YesNoBoxByGuid, bp::arg("text_uid"),
            "Shows the yes/no box with the text's DIALOG string.");
    bp::def("YesNoBoxByGuidEx", &YesNoBoxByGuidExChecked, (bp::arg("text_uid"), bp::arg("yes"), bp::arg("no")),
            "The yes/no box; yes or no (callables or None) is called when it closes, in the game it was asked in "
            "only: after a change of player or checkpoint neither is called and the log says so.");
    bp::def("SetYesNoBoxFontName", &SetYesNoBoxFontName, bp::arg("font"), "The font of the yes/no box's text.");
    bp::def("ShowUpperTooltip", &ShowUpperTooltip, (bp::arg("text_uid"), bp::arg("code")),
            "Shows the string-table text in the UI scene's upper tooltip for 6 seconds.");
    bp::def("UI_StartSkipCharging", &UI_StartSkipCharging, "Sends SKIP_STARTED to the UI scene's script.");
}

void RegisterDialogResult() {
    bp::enum_<TDialogResult>("DIALOGRESULT")
        .value("NO_RESULT", TDialogResult::NO_RESULT)
        .value("YES", TDialogResult::YES)
        .value("NO", TDialogResult::NO);
}

void RegisterDialogRows() {
    bp::def("UI_SetDialogResult", &UI_SetDialogResult, bp::arg("result"), "Stores a DIALOGRESULT.");
    bp::def("UI_GetDialogResult", &UI_GetDialogResult, "The stored DIALOGRESULT.");
    bp::def("UI_SetTutorialParams", &SetTutorialParams, bp::arg("params"), "Stores the tutorial parameters (a dict).");
    bp::def("UI_GetTutorialParams", &UI_GetTutorialParams, "The stored tutorial parameters (the same dict).");
}

} // namespace Scripting
} // namespace Orv
