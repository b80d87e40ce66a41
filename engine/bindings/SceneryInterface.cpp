// The interface classes of the module "scenery": the text widget, the task
// panel and the UI scene.
#include <boost/python.hpp>

#include "Scenery/scene/UiScene.h"
#include "Scenery/widget/TextWidget.h"
#include "bindings/Registration.h"
#include "bindings/SceneryTables.h"
#include "quest/TasklistWidget.h"

namespace bp = boost::python;

namespace Orv {
namespace Scripting {

namespace {

// The new scene goes straight into an Owned reference, the form make_constructor stores in the
// Python instance that __init__ is filling. The class is registered as noncopyable, so the
// instance holds it through this reference and not by value.
TScriptRef<CUIScene> MakeUiScene() { return TScriptRef<CUIScene>::Owned(new CUIScene()); }

// Registered as the method GetTaskTexts, with the scene as self. It copies each text into a fresh
// Python list, so a script may change that list without touching the scene; an empty task list
// gives an empty list, not None.
bp::list UiSceneTaskTexts(CUIScene& ui) {
    bp::list out;
    // A container returned by value stays alive until the loop ends, so taking each text by
    // reference is valid up to the append that makes the Python string.
    for (const std::string& text : ui.GetTaskTexts())
        out.append(text);
    return out;
}

} // namespace

void RegisterTextWidget() {
    // class_ looks up the Python class of each type in bases and raises RuntimeError when there is
    // none, so CWidget has to be registered before this runs. no_init drops the default
    // constructor, which leaves the __init__ row as the way to make one. The rows bind the members
    // directly and add no RequireScene check. Margins go left, right, top, bottom: SetMargins(8,
    // 8, 2, 2) puts 8 at the sides and 2 above and below.
    bp::class_<CTextWidget, bp::bases<CWidget>, boost::noncopyable>("CTextWidget", "A text widget.", bp::no_init)
        .def("__init__", bp::make_constructor(&MakeScriptWidget<CTextWidget>),
             "A text widget of no scene, owned by the script.")
        .def("SetMaxWidth", &CTextWidget::SetMaxWidth, (bp::arg("self"), bp::arg("width")),
             "The maximum width of a laid-out line.")
        .def("SetTextByUid", &CTextWidget::SetTextByUid,
             (bp::arg("self"), bp::arg("uid"), bp::arg("code"), bp::arg("font")),
             "Sets the string-table text of (uid, code) with that font.")
        .def("SetAutoHeight", &CTextWidget::SetAutoHeight, (bp::arg("self"), bp::arg("on")),
             "The widget's height follows the laid-out text.")
        .def("SetAutoWidth", &CTextWidget::SetAutoWidth, (bp::arg("self"), bp::arg("on")),
             "The widget's width follows the laid-out text.")
        .def("SetMargins", &CTextWidget::SetMargins,
             (bp::arg("self"), bp::arg("left"), bp::arg("right"), bp::arg("top"), bp::arg("bottom")),
             "Sets the four margins and lays the text out again.")
        .def("SetTextAlign", &CTextWidget::SetTextAlign, (bp::arg("self"), bp::arg("align")),
             "The alignment of the text (an ALIGN value).")
        .def("SetShade", &CTextWidget::SetShade, (bp::arg("self"), bp::arg("on")), "Shadow under the text.")
        .def("GetTextWidth", &CTextWidget::GetTextWidth, bp::arg("self"), "The width of the laid-out text.")
        .def("GetTextHeight", &CTextWidget::GetTextHeight, bp::arg("self"), "The height of the laid-out text.")
        .def("GetShade", &CTextWidget::GetShade, bp::arg("self"), "Whether the text has a shadow.")
        .def("SetShadowColor", &CTextWidget::SetShadowColor, (bp::arg("self"), bp::arg("color")),
             "The colour of the shadow.");
}

void RegisterTasklistWidget() {
    // MakeScriptWidget passes two null pointers and an empty string, so the widget class must keep
    // a constructor that takes those three arguments.
    bp::class_<CTasklistWidget, bp::bases<CWidget>, boost::noncopyable>("CTasklistWidget", "The task panel.",
                                                                        bp::no_init)
        .def("__init__", bp::make_constructor(&MakeScriptWidget<CTasklistWidget>),
             "A task panel of no scene, owned by the script.")
        .def("TaskDown", &CTasklistWidget::TaskDown, bp::arg("self"),
             "Moves the list one line down when it can; always true.")
        .def("TaskUp", &CTasklistWidget::TaskUp, bp::arg("self"),
             "Moves the list one line up when it can; always true.")
        .def("SetBilinearFlag", &CTasklistWidget::SetBilinearFlag, (bp::arg("self"), bp::arg("on")),
             "Texture filtering of the panel.")
        .def("ResetScrollPos", &CTasklistWidget::ResetScrollPos, bp::arg("self"),
             "Scrolls back to the first line.");
}

void RegisterUiScene() {
    // The base CBaseScene gets its Python class in RegisterScene, which therefore has to run
    // earlier. With three tasks GetTaskCount gives 3, the valid indices are 0 to 2, and
    // GetTaskTexts returns a list of three.
    bp::class_<CUIScene, bp::bases<CBaseScene>, boost::noncopyable>("CUIScene", "The interface overlay scene.",
                                                                  bp::no_init)
        .def("__init__", bp::make_constructor(&MakeUiScene), "An interface scene on no layer, owned by the script.")
        .def("GetTaskCount", &CUIScene::GetTaskCount, bp::arg("self"), "The number of tasks in the task list.")
        .def("GetTaskText", &CUIScene::GetTaskText, (bp::arg("self"), bp::arg("index")),
             "The text of the task at that index (empty outside the list).")
        .def("GetTaskTexts", &UiSceneTaskTexts, bp::arg("self"),
             "The texts of every task of the list, as GetTaskText gives them for each index below GetTaskCount.")
        .def("Hide_Skip", &CUIScene::Hide_Skip, bp::arg("self"), "Hides the skip button.");
}

} // namespace Scripting
} // namespace Orv
