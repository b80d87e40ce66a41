// The interface classes of the module "scenery": the text widget, the task
// panel and the UI scene.
#include <boost/python.hpp>

#include "Scenery/scene/UiScene.h"
#include "Scenery/widget/TextWidget.h"
#include "app/TasklistWidget.h"
#include "scripting/modules/SceneryTables.h"

namespace bp = boost::python;

namespace Orv {
namespace Scripting {

void RegisterTextWidget() {
    // bases<CWidget> needs CWidget registered first, or the import fails; it also gives the Python
    // class CWidget's methods. no_init makes a call of CTextWidget() fail, so scripts only get
    // text widgets that the engine made. The bp::arg names go by position and allow calls such as
    // SetMargins(left=1, right=1, top=0, bottom=0); changing their order would send values to the
    // wrong side.
    bp::class_<CTextWidget, bp::bases<CWidget>, boost::noncopyable>("CTextWidget", bp::no_init)
        .def("SetMaxWidth", &CTextWidget::SetMaxWidth, bp::arg("width"))
        .def("SetTextByUid", &CTextWidget::SetTextByUid, (bp::arg("uid"), bp::arg("code"), bp::arg("font")))
        .def("SetAutoHeight", &CTextWidget::SetAutoHeight, bp::arg("on"))
        .def("SetAutoWidth", &CTextWidget::SetAutoWidth, bp::arg("on"))
        .def("SetMargins", &CTextWidget::SetMargins,
             (bp::arg("left"), bp::arg("right"), bp::arg("top"), bp::arg("bottom")))
        .def("SetTextAlign", &CTextWidget::SetTextAlign, bp::arg("align"))
        .def("SetShade", &CTextWidget::SetShade, bp::arg("on"))
        .def("GetTextWidth", &CTextWidget::GetTextWidth)
        .def("GetTextHeight", &CTextWidget::GetTextHeight)
        .def("GetShade", &CTextWidget::GetShade)
        .def("SetShadowColor", &CTextWidget::SetShadowColor, bp::arg("color"));
}

void RegisterTasklistWidget() {
    // A panel found by QueryWidget arrives as this class, since Boost.Python goes by the run-time
    // type.
    bp::class_<CTasklistWidget, bp::bases<CWidget>, boost::noncopyable>("CTasklistWidget", bp::no_init)
        .def("TaskDown", &CTasklistWidget::TaskDown)
        .def("TaskUp", &CTasklistWidget::TaskUp)
        .def("SetBilinearFlag", &CTasklistWidget::SetBilinearFlag, bp::arg("on"))
        .def("ResetScrollPos", &CTasklistWidget::ResetScrollPos);
}

void RegisterUiScene() {
    // Needs CScene registered first, for the same reason as the widgets above need CWidget.
    bp::class_<CUIScene, bp::bases<CBaseScene>, boost::noncopyable>("CUIScene", bp::no_init)
        .def("GetTaskCount", &CUIScene::GetTaskCount)
        .def("GetTaskText", &CUIScene::GetTaskText, bp::arg("index"))
        .def("Hide_Skip", &CUIScene::Hide_Skip);
}

} // namespace Scripting
} // namespace Orv
