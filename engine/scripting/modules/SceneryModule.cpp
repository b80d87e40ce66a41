// The built-in module "scenery": widgets, scenes and animators of the
// running game. Scripts see the names in the order they are registered.
//
// Widgets and scenes cross into Python as references: the Python object
// points at the engine object and never deletes it.
#include <list>
#include <string>
#include <vector>

#include <boost/python.hpp>

#include "Scenery/scene/BaseScene.h"
#include "Scenery/scene/CharacterDialogScene.h"
#include "Scenery/scene/Dependency.h"
#include "Scenery/scene/GameScene.h"
#include "Scenery/scene/PocketScene.h"
#include "Scenery/widget/TextWidget.h"
#include "gameplay/HiddenScene.h"
#include "Scenery/widget/Widget.h"
#include "records/Guid.h"
#include "data/records/EffectBase.h"
#include "data/records/Scene.h"
#include "platform/IApplication.h"
#include "platform/Log.h"
#include "resources/Sprite.h"
#include "resources/TextPrinter.h"
#include "scripting/modules/ScriptModules.h"
#include "scripting/modules/SceneryTables.h"

namespace bp = boost::python;

namespace Orv {
namespace Scripting {

namespace {

typedef bp::return_value_policy<bp::reference_existing_object> TReference;

// --- CWidget ---------------------------------------------------------------------------

TVec2f WidgetPositionProperty(CWidget& w) { return w.xy; }
TVec2f WidgetSizeProperty(CWidget& w) { return w.size; }
CWidget* WidgetParent(CWidget& w) { return dynamic_cast<CWidget*>(w.GetParent()); }

bp::list WidgetRenderBox(CWidget& w) {
    bp::list out;
    for (const TVec2f& p : w.GetRenderBox())
        out.append(p);
    return out;
}

// Scripts hold animators as CAnimatorBase; the widget attaches a clone.
void WidgetAddCustomAnimator(CWidget& w, CAnimatorBase* animator) { w.AddCustomAnimator(animator); }

// A widget a script makes itself: plain, in no scene.
CWidget* MakeWidget() { return new CWidget(nullptr, nullptr, std::string()); }

// --- CScene ----------------------------------------------------------------------------

int SceneTypeProperty(CBaseScene& s) { return static_cast<int>(s.scenetype); }
std::string SceneGetId(CBaseScene& s) { return s.GetName(); }
std::string SceneGetUid(CBaseScene& s) { return GuidToString(s.uid); }
void SceneSchedulerClear(CBaseScene& s) { s.GetScheduler().Clear(); }

bp::list SceneListWidgetId(CBaseScene& s) {
    bp::list out;
    for (const std::string& id : s.GetListWidgetId())
        out.append(id);
    return out;
}

// --- module functions ----------------------------------------------------------------------

bp::object QueryWidget(int layer, const std::string& id) {
    if (!g_Application || layer < 0 || layer >= LAYER_COUNT)
        return bp::object();
    CBaseScene* scene = dynamic_cast<CBaseScene*>(g_Application->GetScene(layer));
    if (!scene)
        return bp::object();
    std::list<CWidget*> found;
    scene->FindWidgetsById(id, found);
    if (found.empty() || !found.front())
        return bp::object();
    return bp::object(bp::ptr(found.front()));
}

} // namespace

void RegisterWidget() {
    bp::class_<CWidget, boost::noncopyable>("CWidget", bp::no_init)
        .def("__init__", bp::make_constructor(&MakeWidget))
        .add_property("Position", &WidgetPositionProperty)
        .add_property("Size", &WidgetSizeProperty)
        .def("GetParent", &WidgetParent, bp::return_internal_reference<>())
        .def("BringToFront", &CWidget::BringToFront)
        .def("SendToBack", &CWidget::SendToBack)
        .def("SetAngle", &CWidget::SetAngle)
        .def("GetAngle", &CWidget::GetAngle)
        .def("GetScreenAngle", &CWidget::GetScreenAngle)
        .def("GetAngle360", &CWidget::GetAngle360)
        .def("SetWidth", &CWidget::SetWidth)
        .def("GetWidth", &CWidget::GetWidth)
        .def("GetScreenPos", &CWidget::GetScreenPos)
        .def("GetRenderBox", &WidgetRenderBox)
        .def("SetHeight", &CWidget::SetHeight)
        .def("GetHeight", &CWidget::GetHeight)
        .def("GetSize", &CWidget::GetSize)
        .def("SetColor", &CWidget::SetColor)
        .def("GetColor", &CWidget::GetColor)
        .def("SetRed", &CWidget::SetRed)
        .def("GetRed", &CWidget::GetRed)
        .def("SetGreen", &CWidget::SetGreen)
        .def("GetGreen", &CWidget::GetGreen)
        .def("SetBlue", &CWidget::SetBlue)
        .def("GetBlue", &CWidget::GetBlue)
        .def("SetAlpha", &CWidget::SetAlpha)
        .def("GetAlpha", &CWidget::GetAlpha)
        .def("SetAlphaF", &CWidget::SetAlphaF)
        .def("GetAlphaF", &CWidget::GetAlphaF)
        .def("SetBlending", &CWidget::SetBlending)
        .def("SetVisible", &CWidget::SetVisible)
        .def("GetVisible", &CWidget::GetVisible)
        .def("SetClickable", &CWidget::SetClickable)
        .def("GetClickable", &CWidget::GetClickable)
        .def("SetPositionXY", &CWidget::SetPositionXY)
        .def("SetPosition", &CWidget::SetPosition)
        .def("GetPosition", &CWidget::GetPosition)
        // Registered twice, as scripts have always seen it; one operation.
        .def("GetScreenPos", &CWidget::GetScreenPos)
        .def("GetX", &CWidget::GetX)
        .def("GetY", &CWidget::GetY)
        .def("SetX", &CWidget::SetX)
        .def("SetY", &CWidget::SetY)
        .def("SetScaleXY", &CWidget::SetScaleXY)
        .def("SetScale", &CWidget::SetScale)
        .def("GetScale", &CWidget::GetScale)
        .def("SetScaleX", &CWidget::SetScaleX)
        .def("SetScaleY", &CWidget::SetScaleY)
        .def("GetScaleX", &CWidget::GetScaleX)
        .def("GetScaleY", &CWidget::GetScaleY)
        .def("SetPivotXY", &CWidget::SetPivotXY)
        .def("SetPivot", &CWidget::SetPivot)
        .def("GetPivot", &CWidget::GetPivot)
        .def("GetCenter", &CWidget::GetCenter)
        .def("SetCursor", &CWidget::SetCursor)
        .def("SetRenderAfterUiTimer", &CWidget::SetRenderAfterUiTimer)
        .def("CenterPivot", &CWidget::CenterPivot)
        .def("PointLocalToScreen", &CWidget::PointLocalToScreen)
        .def("PointScreenToLocal", &CWidget::PointScreenToLocal)
        .def("InvalidateMatrix", &CWidget::InvalidateMatrix)
        .def("InScreenArea", &CWidget::InScreenArea)
        .def("InScreenRect", &CWidget::InScreenRect)
        .def("AddAnimatorById", &CWidget::AddAnimatorById)
        .def("AddCustomAnimator", &WidgetAddCustomAnimator)
        .def("GetAnimatorCount", &CWidget::GetAnimatorCount)
        .def("GetRenderAnimatorCount", &CWidget::GetRenderAnimatorCount)
        .def("ClearAnimators", &CWidget::ClearAnimators)
        .def("ClearRenderAnimators", &CWidget::ClearRenderAnimators)
        .def("ClearAnimatorsById", &CWidget::ClearAnimatorsById)
        .def("ClearAnimatorsByAnimatedField", &CWidget::ClearAnimatorsByAnimatedField)
        .def("SetTexture", &CWidget::SetTexture)
        .def("SetText", &CWidget::SetText)
        .def("SetTextByUid", &CWidget::SetTextByUid)
        .def("GetText", &CWidget::GetText)
        .def("GetId", &CWidget::GetId)
        .def("IsAnimated", &CWidget::IsAnimated)
        .def("GetUid", &CWidget::GetUid)
        .def("PlayVideo", &CWidget::PlayVideo)
        .def("PlayVideoEx", &CWidget::PlayVideoEx)
        .def("SetRenderAfterUi", &CWidget::SetRenderAfterUi)
        .def("SetBilinearFlag", &CWidget::SetBilinearFlag)
        .def("SetClipWidget", &CWidget::SetClipWidget)
        .def("AddPointToClickArea", &CWidget::AddPointToClickArea)
        .def("ClearClickArea", &CWidget::ClearClickArea);
}

void RegisterAlign() {
    bp::enum_<EAlignType>("ALIGN").value("LEFT", LEFT).value("CENTER", CENTER).value("RIGH", RIGH);
}

void RegisterDependency() { bp::class_<CDependency>("Dependency"); }

void RegisterSceneType() {
    using namespace Generated;
    bp::enum_<SceneType>("SCENETYPE")
        .value("GAME", SceneType_none)
        .value("CUTSCENE", SceneType_comics)
        .value("MINIGAME", SceneType_mg)
        .value("HIDDENOBJECT", SceneType_ho)
        .value("CARDINAL_HIDDENOBJECT", SceneType_cardinal_ho)
        .value("PAIR_HIDDENOBJECT", SceneType_pair_ho)
        .value("POCKET", SceneType_pocket)
        .value("CHARACTER_DIALOG", SceneType_character_dialog)
        .value("TUTORIAL", SceneType_tutorial)
        .value("UI", SceneType_interface);
}

void RegisterBlending() {
    bp::enum_<EBlendingMode>("BLENDING").value("LIGHTEN", LIGHTEN).value("DARKEN", DARKEN).value("NORMAL", NORMAL);
}

void RegisterScene() {
    bp::class_<CBaseScene, boost::noncopyable>("CScene")
        .add_property("SceneType", &SceneTypeProperty)
        .def("GetScriptObject", &CBaseScene::GetScriptInstance)
        .def("GetId", &SceneGetId)
        .def("GetUid", &SceneGetUid)
        .def("GetTime", &CBaseScene::GetTime)
        .def("InsertWidget", &CBaseScene::InsertWidget)
        .def("StartDragByWidgetId", &CBaseScene::StartDragByWidgetId)
        .def("SetFlag", &CBaseScene::SetFlag)
        .def("GetFlag", &CBaseScene::GetFlag)
        .def("SetString", &CBaseScene::SetString)
        .def("GetString", &CBaseScene::GetString)
        .def("CallLater", &CBaseScene::CallLater)
        .def("ClearAnimatorsScene", &CBaseScene::ClearAnimatorsScene)
        .def("ClearRenderAnimatorsScene", &CBaseScene::ClearRenderAnimatorsScene)
        .def("SchedulerClear", &SceneSchedulerClear)
        .def("CallLaterParam", &CBaseScene::CallLaterParam)
        .def("GetWidgetUnderCursor", &CBaseScene::GetWidgetUnderCursor, TReference())
        .def("IsDragActive", &CBaseScene::IsDragActive)
        .def("GetDragId", &CBaseScene::GetDragId)
        .def("SetDragStart", &CBaseScene::SetDragStart)
        .def("SetGripPosition", &CBaseScene::SetGripPosition)
        .def("GetStoryline", &CBaseScene::GetStoryline)
        .def("AddAnimation", SceneAddAnimationFunction())
        .def("TryShowTooltipForWidget", &CBaseScene::TryShowTooltipForWidget)
        .def("SetDragDropMode", &CBaseScene::SetDragDropMode)
        .def("SetDragDropByPivotMode", &CBaseScene::SetDragDropByPivotMode)
        .def("SetDragDropModeDistance", &CBaseScene::SetDragDropModeDistance)
        .def("GetListWidgetId", &SceneListWidgetId)
        .def("GetFirstWidget", &CBaseScene::GetFirstWidget, TReference())
        .def("SetDragCorrection", &CBaseScene::SetDragCorrection)
        .def("OnVictory", &CBaseScene::OnVictory)
        .def("OnSkipDown", &CBaseScene::OnSkipDown)
        .def("SetTimeAutoComplete", &CBaseScene::SetTimeAutoComplete)
        .def("SetTimeAutoCompleteWithSkip", &CBaseScene::SetTimeAutoCompleteWithSkip)
        .def("SetFlagUseAutoMiniGame", &CBaseScene::SetFlagUseAutoMiniGame)
        .def("SetFlagManualActivateMiniGame", &CBaseScene::SetFlagManualActivateMiniGame)
        .def("ManualMinigameActivate", &CBaseScene::ManualMinigameActivate);
}

// The hidden-object scene's list queries (null and 0 without a game).
CWidget* HiddenFirstComplexHO(CHiddenScene& scene) { return scene.GetFirstComplexHO(); }

void RegisterHiddenScene() {
    bp::class_<CHiddenScene, bp::bases<CBaseGameScene>, boost::noncopyable>("CHiddenScene")
        .def("GetFirstComplexHO", &HiddenFirstComplexHO, TReference())
        .def("GetFirstComplexHOKeyWidget", &CHiddenScene::GetFirstComplexHOKeyWidget, TReference())
        .def("GetFirstComplexHOLockWidget", &CHiddenScene::GetFirstComplexHOLockWidget, TReference())
        .def("GetCompletedHOCount", &CHiddenScene::GetCompletedHOCount);
}

// The close-up and the game scene.
void RegisterGameScenes() {
    bp::class_<CPocketScene, bp::bases<CBaseScene>, boost::noncopyable>("CPocketScene")
        .def("ClosePocketLater", &CPocketScene::ClosePocketLater);
    bp::class_<CBaseGameScene, bp::bases<CBaseScene>, boost::noncopyable>("CBaseGameScene")
        .def("SetHintMode", &CBaseGameScene::SetHintMode)
        .def("SetHelpMode", &CBaseGameScene::SetHelpMode)
        .def("SetUIMode", &CBaseGameScene::SetUIMode);
    RegisterHiddenScene();
}

// The character dialog: a game scene with no members of its own.
void RegisterCharacterDialogScene() {
    bp::class_<CCharacterDialogScene, bp::bases<CBaseGameScene>, boost::noncopyable>("CCharacterDialogScene");
}

void RegisterAnimatorField() {
    using namespace Generated;
    bp::enum_<AnimatorField>("ANIMATORFIELD")
        .value("X", AnimatorField_x)
        .value("Y", AnimatorField_y)
        .value("ANGLE", AnimatorField_angle)
        .value("WIDTH", AnimatorField_width)
        .value("HEIGHT", AnimatorField_height)
        .value("SCALE", AnimatorField_scale)
        .value("SCALE_X", AnimatorField_scale_x)
        .value("SCALE_Y", AnimatorField_scale_y)
        .value("ALPHA", AnimatorField_alpha)
        .value("RED", AnimatorField_red)
        .value("GREEN", AnimatorField_green)
        .value("BLUE", AnimatorField_blue);
}

} // namespace Scripting
} // namespace Orv

BOOST_PYTHON_MODULE(scenery) {
    using namespace Orv::Scripting;
    Orv::GetAppLog() << "[Script] Init python module SCENERY...";

    // Widgets and their enumerations.
    RegisterWidget();
    RegisterAlign();
    RegisterTextWidget();
    RegisterInventoryWidget();
    RegisterTasklistWidget();
    RegisterDependency();
    RegisterSceneType();
    RegisterBlending();
    bp::def("GetTextureUid", &Orv::GetTextureUid);
    // Scenes and the widget look-up.
    RegisterScene();
    RegisterUiScene();
    RegisterGameScenes();
    RegisterCharacterDialogScene();
    bp::def("QueryWidget", &QueryWidget);
    RegisterAnimatorField();
    RegisterAnimatorFactories();
    // Animators and paths.
    RegisterAddParticleAnimator();
    RegisterAddParticles();
    RegisterAnimatorClasses();
}
