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
#include "scripting/modules/ScriptArgs.h"
#include "scripting/modules/ScriptModules.h"
#include "scripting/modules/SceneryTables.h"

namespace bp = boost::python;

namespace Orv {
namespace Scripting {

namespace {

// Wraps a raw pointer: the Python object neither copies nor deletes what it points at, and null
// becomes None. Nothing ties the two lifetimes together, so a script must not use such an object
// beyond the life of the engine's widget.
typedef bp::return_value_policy<bp::reference_existing_object> TReference;

// --- CWidget ---------------------------------------------------------------------------

TVec2f WidgetPositionProperty(CWidget& w) { return w.xy; }
// Both properties answer a copy, so in a script w.Size.x = 5 changes only the temporary copy; the
// widget itself is changed by SetWidth, SetHeight, SetPosition and the like.
TVec2f WidgetSizeProperty(CWidget& w) { return w.size; }
// Null, and so None in Python, for a widget without a parent and for a parent that is no CWidget.
CWidget* WidgetParent(CWidget& w) { return dynamic_cast<CWidget*>(w.GetParent()); }

// A snapshot: each point is copied into a new Python list, so a script may change the list without
// touching the widget, and must ask again after the widget has moved.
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
// The text scripts know as the id is the scene's GetName; the other identifier, uid, goes out as
// text through SceneGetUid.
std::string SceneGetId(CBaseScene& s) { return s.GetName(); }
std::string SceneGetUid(CBaseScene& s) { return GuidToString(s.uid); }
// One wrapper covers both steps, so scripts get the clearing without the scheduler itself being
// registered as a class.
void SceneSchedulerClear(CBaseScene& s) { s.GetScheduler().Clear(); }

// Acts on the game scene of layer SCENE, whatever scene it is called on.
void ScenePlayerClickSkip(CBaseScene&) {
    // The scene argument is there only because Python passes self. Without an application, with an
    // empty layer or with a scene of another kind, game is null and the call does nothing.
    if (auto* game = g_Application ? dynamic_cast<CBaseGameScene*>(g_Application->GetScene(SCENE)) : nullptr)
        game->PlayerClickSkip();
}

// The ids are copied into a Python list, as no class for the engine's container is registered
// here. Later changes to the scene's widgets do not show in a list already taken.
bp::list SceneListWidgetId(CBaseScene& s) {
    bp::list out;
    for (const std::string& id : s.GetListWidgetId())
        out.append(id);
    return out;
}

// --- module functions ----------------------------------------------------------------------

bp::object QueryWidget(int layer, const std::string& id) {
    // Checked before the application is looked at, so the layer is judged the same way with and
    // without a running application. The second argument is the function's name as scripts know
    // it.
    CheckLayer(layer, "QueryWidget");
    if (!g_Application)
        return bp::object();
    // A dynamic_cast of null is null, so an empty layer and a layer whose scene is no CBaseScene
    // both end in None below.
    CBaseScene* scene = dynamic_cast<CBaseScene*>(g_Application->GetScene(layer));
    if (!scene)
        return bp::object();
    // The search collects matches into a list, but only the first is handed out; when two widgets
    // share an id, the second is not reachable this way.
    std::list<CWidget*> found;
    scene->FindWidgetsById(id, found);
    if (found.empty() || !found.front())
        return bp::object();
    // No import is needed here, unlike in GetScene of the module orv: this function lives in
    // scenery, so the widget classes are registered by the time a script can call it. The run-time
    // type picks the Python class, so a text widget arrives as CTextWidget.
    return bp::object(bp::ptr(found.front()));
}

} // namespace

// Position and Size have no setter and are read-only attributes; writing goes through the Set
// methods. GetParent's return_internal_reference wraps the parent without owning it and keeps the
// child's Python object alive while the parent's exists. Pointers to members dispatch by the
// widget's run-time type where the member is virtual, so a row here serves derived widgets too.
void RegisterWidget() {
    // no_init drops the default constructor, and the __init__ row then puts MakeWidget in its
    // place. make_constructor hands the new widget to the Python object, which owns it, unlike the
    // widgets that come from QueryWidget or GetFirstWidget. noncopyable keeps Boost.Python from
    // registering a by-value conversion, so widgets pass by pointer or reference only.
    bp::class_<CWidget, boost::noncopyable>("CWidget", bp::no_init)
        .def("__init__", bp::make_constructor(&MakeWidget))
        .add_property("Position", &WidgetPositionProperty)
        .add_property("Size", &WidgetSizeProperty)
        .def("GetParent", &WidgetParent, bp::return_internal_reference<>())
        .def("BringToFront", &CWidget::BringToFront,
             "Moves the widget to the end of its sibling list (drawn last) (→ nothing).")
        .def("SendToBack", &CWidget::SendToBack,
             "Moves it to the start of the list (drawn first) (→ nothing).")
        .def("SetAngle", &CWidget::SetAngle,
             "Rotation in degrees (float → nothing).")
        .def("GetAngle", &CWidget::GetAngle,
             "Rotation in degrees (→ float).")
        .def("GetScreenAngle", &CWidget::GetScreenAngle,
             "Rotation on the screen in degrees, the parents' included (→ float).")
        .def("GetAngle360", &CWidget::GetAngle360,
             "Rotation reduced to one turn, in degrees (→ float).")
        .def("SetWidth", &CWidget::SetWidth,
             "Size.x (float / → float).")
        .def("GetWidth", &CWidget::GetWidth,
             "Size.x (float / → float).")
        .def("GetScreenPos", &CWidget::GetScreenPos,
             "Screen position of the widget's origin (→ Vec2f).")
        .def("GetRenderBox", &WidgetRenderBox,
             "The positions of the first four vertices of the screen polygon (→ list).")
        .def("SetHeight", &CWidget::SetHeight,
             "Size.y (float / → float).")
        .def("GetHeight", &CWidget::GetHeight,
             "Size.y (float / → float).")
        .def("GetSize", &CWidget::GetSize,
             "Copy of the size (→ Vec2f).")
        .def("SetColor", &CWidget::SetColor,
             "Colour with alpha (TColor / → TColor).")
        .def("GetColor", &CWidget::GetColor,
             "Colour with alpha (TColor / → TColor).")
        .def("SetRed", &CWidget::SetRed,
             "One colour byte (int 0-255 / → int).")
        .def("GetRed", &CWidget::GetRed,
             "One colour byte (int 0-255 / → int).")
        .def("SetGreen", &CWidget::SetGreen,
             "One colour byte (int 0-255 / → int).")
        .def("GetGreen", &CWidget::GetGreen,
             "One colour byte (int 0-255 / → int).")
        .def("SetBlue", &CWidget::SetBlue,
             "One colour byte (int 0-255 / → int).")
        .def("GetBlue", &CWidget::GetBlue,
             "One colour byte (int 0-255 / → int).")
        .def("SetAlpha", &CWidget::SetAlpha,
             "Alpha byte (int 0-255 / → int).")
        .def("GetAlpha", &CWidget::GetAlpha,
             "Alpha byte (int 0-255 / → int).")
        .def("SetAlphaF", &CWidget::SetAlphaF,
             "Alpha as 0 to 1 (float / → float).")
        .def("GetAlphaF", &CWidget::GetAlphaF,
             "Alpha as 0 to 1 (float / → float).")
        .def("SetBlending", &CWidget::SetBlending,
             "Blending mode of the widget's sprite (BLENDING → nothing).")
        .def("SetVisible", &CWidget::SetVisible,
             "Bool / → bool.")
        .def("GetVisible", &CWidget::GetVisible,
             "Bool / → bool.")
        .def("SetClickable", &CWidget::SetClickable,
             "Bool / → bool.")
        .def("GetClickable", &CWidget::GetClickable,
             "Bool / → bool.")
        .def("SetPositionXY", &CWidget::SetPositionXY,
             "Position (x, y floats → nothing).")
        .def("SetPosition", &CWidget::SetPosition,
             "Position (Vec2f / → Vec2f).")
        .def("GetPosition", &CWidget::GetPosition,
             "Position (Vec2f / → Vec2f).")
        // Registered twice, as scripts have always seen it; one operation.
        .def("GetScreenPos", &CWidget::GetScreenPos,
             "Screen position of the widget's origin (→ Vec2f).")
        .def("GetX", &CWidget::GetX,
             "One coordinate of the position (→ float / float).")
        .def("GetY", &CWidget::GetY,
             "One coordinate of the position (→ float / float).")
        .def("SetX", &CWidget::SetX,
             "One coordinate of the position (→ float / float).")
        .def("SetY", &CWidget::SetY,
             "One coordinate of the position (→ float / float).")
        .def("SetScaleXY", &CWidget::SetScaleXY,
             "Scale (x, y floats → nothing).")
        .def("SetScale", &CWidget::SetScale,
             "Scale (Vec2f / → Vec2f).")
        .def("GetScale", &CWidget::GetScale,
             "Scale (Vec2f / → Vec2f).")
        .def("SetScaleX", &CWidget::SetScaleX,
             "One scale factor (float / → float).")
        .def("SetScaleY", &CWidget::SetScaleY,
             "One scale factor (float / → float).")
        .def("GetScaleX", &CWidget::GetScaleX,
             "One scale factor (float / → float).")
        .def("GetScaleY", &CWidget::GetScaleY,
             "One scale factor (float / → float).")
        .def("SetPivotXY", &CWidget::SetPivotXY,
             "Pivot (x, y floats → nothing).")
        .def("SetPivot", &CWidget::SetPivot,
             "Pivot (Vec2f / → Vec2f).")
        .def("GetPivot", &CWidget::GetPivot,
             "Pivot (Vec2f / → Vec2f).")
        .def("GetCenter", &CWidget::GetCenter,
             "Screen position of the widget's centre (→ Vec2f).")
        .def("SetCursor", &CWidget::SetCursor,
             "The record's cursor name (text → nothing).")
        .def("SetRenderAfterUiTimer", &CWidget::SetRenderAfterUiTimer,
             "Draw after the UI layer until scene time + ms (milliseconds (unsigned 64-bit) → nothing).")
        .def("CenterPivot", &CWidget::CenterPivot,
             "Pivot := size × 0.5 (→ nothing).")
        .def("PointLocalToScreen", &CWidget::PointLocalToScreen,
             "Point transforms (x, y floats → Vec2f).")
        .def("PointScreenToLocal", &CWidget::PointScreenToLocal,
             "Point transforms (x, y floats → Vec2f).")
        .def("InvalidateMatrix", &CWidget::InvalidateMatrix,
             "The transform is rebuilt at its next use (→ nothing).")
        .def("InScreenArea", &CWidget::InScreenArea,
             "Hit test against the click area (x, y floats, bool ignore visibility → bool).")
        .def("InScreenRect", &CWidget::InScreenRect,
             "Hit test against the drawn polygon (x, y floats, bool ignore visibility → bool).")
        .def("AddAnimatorById", &CWidget::AddAnimatorById,
             "Adds a copy of the scene animator of that name (animator name text → nothing).")
        .def("AddCustomAnimator", &WidgetAddCustomAnimator,
             "Attaches a clone of a script-held animator (CAnimatorBase → nothing).")
        .def("GetAnimatorCount", &CWidget::GetAnimatorCount,
             "Sizes of the two animator lists (→ unsigned int).")
        .def("GetRenderAnimatorCount", &CWidget::GetRenderAnimatorCount,
             "Sizes of the two animator lists (→ unsigned int).")
        .def("ClearAnimators", &CWidget::ClearAnimators,
             "Empties a list (→ nothing).")
        .def("ClearRenderAnimators", &CWidget::ClearRenderAnimators,
             "Empties a list (→ nothing).")
        .def("ClearAnimatorsById", &CWidget::ClearAnimatorsById,
             "Removes the animators of that name (animator name text → nothing).")
        .def("ClearAnimatorsByAnimatedField", &CWidget::ClearAnimatorsByAnimatedField,
             "Removes the animators that drive that field (ANIMATORFIELD → nothing).")
        .def("SetTexture", &CWidget::SetTexture,
             "The text read as a GUID, then the widget's image is set to it (texture GUID text → nothing).")
        .def("SetText", &CWidget::SetText,
             "Text widgets; the base widget does nothing (text, font name text → nothing).")
        .def("SetTextByUid", &CWidget::SetTextByUid,
             "Text from the string table; the base widget does nothing (string uid text, string code text, font name text → nothing).")
        .def("GetText", &CWidget::GetText,
             "Text widgets; the base widget raises the engine's abstract-call error (→ text).")
        .def("GetId", &CWidget::GetId,
             "Copy of the widget's id (→ text).")
        .def("IsAnimated", &CWidget::IsAnimated,
             "Whether the widget has running animators.")
        .def("GetUid", &CWidget::GetUid,
             "The widget's identifier as GUID text (→ text).")
        .def("PlayVideo", &CWidget::PlayVideo,
             "Plays the resource \"data/video\" joined with name + \".ogv\", once, as a render animator (video name text → nothing).")
        .def("PlayVideoEx", &CWidget::PlayVideoEx,
             "The same under an animator name, whose end the scene hears (animator name text, video name text → nothing).")
        .def("SetRenderAfterUi", &CWidget::SetRenderAfterUi,
             "Whether the widget is drawn after the interface layer.")
        .def("SetBilinearFlag", &CWidget::SetBilinearFlag,
             "Texture filtering; the base widget does nothing (bool → nothing).")
        .def("SetClipWidget", &CWidget::SetClipWidget,
             "Clip by another widget's screen area (widget id text → nothing).")
        .def("AddPointToClickArea", &CWidget::AddPointToClickArea,
             "Appends a point to the click polygon (Vec2f → nothing).")
        .def("ClearClickArea", &CWidget::ClearClickArea,
             "Empties the click polygon (→ nothing).");
}

void RegisterAlign() {
    // RIGH is spelled the same in the engine and in Python. Scripts have to write ALIGN.RIGH, so
    // changing the text changes their interface.
    bp::enum_<EAlignType>("ALIGN").value("LEFT", LEFT).value("CENTER", CENTER).value("RIGH", RIGH);
}

// Registers the type with its default constructor and no members: scripts can create a Dependency
// and pass it around, but have no field to read from it.
void RegisterDependency() { bp::class_<CDependency>("Dependency"); }

void RegisterSceneType() {
    using namespace Generated;
    // The Python names differ from the data's: a scene with SceneType_none is GAME,
    // SceneType_comics is CUTSCENE and SceneType_interface is UI. The property SceneType of CScene
    // answers a plain int, which compares with these values because bp::enum_ values are ints in
    // Python.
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
    // The values stay inside BLENDING because export_values is not called. So BLENDING.NORMAL does
    // not put a bare NORMAL into the module, and value names need to be unique only within their
    // own enumeration.
    bp::enum_<EBlendingMode>("BLENDING").value("LIGHTEN", LIGHTEN).value("DARKEN", DARKEN).value("NORMAL", NORMAL);
}

// Pointers are handed out in two ways here. CopyAnimatorById uses manage_new_object, so the Python
// object deletes the copy, which must therefore be a fresh object on each call.
// GetWidgetUnderCursor and GetFirstWidget use TReference because the widgets stay the engine's;
// manage_new_object there would delete a live widget. Pointer parameters such as InsertWidget's
// parent and sibling take None as null.
void RegisterScene() {
    // The Python name is CScene while the C++ type is CBaseScene. There is no no_init, so a script
    // may also call CScene() and gets a scene of its own, made by the default constructor; scenes
    // of the running game come by reference instead.
    bp::class_<CBaseScene, boost::noncopyable>("CScene")
        .add_property("SceneType", &SceneTypeProperty)
        .def("GetScriptObject", &CBaseScene::GetScriptInstance,
             "The scene's script instance (→ object).")
        .def("GetId", &SceneGetId,
             "Copy of the scene's name (GetName) (→ text).")
        .def("GetUid", &SceneGetUid,
             "The scene's identifier as GUID text (→ text).")
        .def("GetTime", &CBaseScene::GetTime,
             "Scene clock in milliseconds (→ unsigned 64-bit).")
        .def("InsertWidget", &CBaseScene::InsertWidget,
             "Re-parents a widget without moving it on the screen (widget, parent widget or None, sibling widget or None → nothing).")
        .def("StartDragByWidgetId", &CBaseScene::StartDragByWidgetId,
             "Starts dragging that widget (widget id text → nothing).")
        .def("SetFlag", &CBaseScene::SetFlag,
             "The scene's flag store (name text, bool / name text → bool).")
        .def("GetFlag", &CBaseScene::GetFlag,
             "The scene's flag store (name text, bool / name text → bool).")
        .def("SetString", &CBaseScene::SetString,
             "The scene's string store (name text, value text / name text → text).")
        .def("GetString", &CBaseScene::GetString,
             "The scene's string store (name text, value text / name text → text).")
        .def("CallLater", &CBaseScene::CallLater,
             "Delayed call (milliseconds (unsigned 64-bit), callable → nothing).")
        .def("ClearAnimatorsScene", &CBaseScene::ClearAnimatorsScene,
             "Removes the animators of every widget of the scene.")
        .def("ClearRenderAnimatorsScene", &CBaseScene::ClearRenderAnimatorsScene,
             "Removes the draw-time animators of every widget of the scene.")
        .def("SchedulerClear", &SceneSchedulerClear,
             "Drops the scene's pending delayed calls (→ nothing).")
        .def("CallLaterParam", &CBaseScene::CallLaterParam,
             "Delayed call with arguments (milliseconds, callable, list → nothing).")
        .def("PlayerClickSkip", &ScenePlayerClickSkip,
             "Runs the skip of the game scene on layer SCENE, whatever scene it is called on.")
        .def("CopyAnimatorById", &CBaseScene::CopyAnimatorById, bp::arg("id"),
             bp::return_value_policy<bp::manage_new_object>(),
             "A new copy of the scene animator of that name, owned by the script; None when none.")
        .def("GetWidgetUnderCursor", &CBaseScene::GetWidgetUnderCursor, TReference(),
             "The topmost widget under the pointer (optionally ignoring visibility), or None.")
        .def("IsDragActive", &CBaseScene::IsDragActive,
             "Whether the scene drags one of its widgets.")
        .def("GetDragId", &CBaseScene::GetDragId,
             "Id of the dragged widget, empty when none (→ text).")
        .def("SetDragStart", &CBaseScene::SetDragStart,
             "Sets where the current drag started (x, y).")
        .def("SetGripPosition", &CBaseScene::SetGripPosition,
             "Sets the grip point of the dragged widget (x, y).")
        .def("GetStoryline", &CBaseScene::GetStoryline,
             "The scene's location (→ text).")
        .def("AddAnimation", SceneAddAnimationFunction(),
             "Flip-book animation on a widget (keyword arguments → nothing).")
        .def("TryShowTooltipForWidget", &CBaseScene::TryShowTooltipForWidget,
             "Shows the tooltip of the widget of that id, if it has one.")
        .def("SetDragDropMode", &CBaseScene::SetDragDropMode,
             "Switches the scene's drag-and-drop mode on or off.")
        .def("SetDragDropByPivotMode", &CBaseScene::SetDragDropByPivotMode,
             "Drops are tested at the dragged widget's pivot instead of the pointer.")
        .def("SetDragDropModeDistance", &CBaseScene::SetDragDropModeDistance,
             "The distance the pointer must move before a drag starts.")
        .def("GetListWidgetId", &SceneListWidgetId,
             "The ids of the scene's widgets, as a list of texts.")
        .def("GetFirstWidget", &CBaseScene::GetFirstWidget, TReference(),
             "The scene's first top-level widget, or None.")
        .def("SetDragCorrection", &CBaseScene::SetDragCorrection,
             "An offset (x, y) added to the dragged widget's position.")
        .def("OnVictory", &CBaseScene::OnVictory,
             "The scene's handlers; the base scene does nothing (→ nothing).")
        .def("OnSkipDown", &CBaseScene::OnSkipDown,
             "The scene's handlers; the base scene does nothing (→ nothing).")
        .def("SetTimeAutoComplete", &CBaseScene::SetTimeAutoComplete,
             "Mini-game settings; the base scene does nothing (int → nothing).")
        .def("SetTimeAutoCompleteWithSkip", &CBaseScene::SetTimeAutoCompleteWithSkip,
             "Mini-game settings; the base scene does nothing (int → nothing).")
        .def("SetFlagUseAutoMiniGame", &CBaseScene::SetFlagUseAutoMiniGame,
             "Mini-game settings; the base scene does nothing (bool → nothing).")
        .def("SetFlagManualActivateMiniGame", &CBaseScene::SetFlagManualActivateMiniGame,
             "Mini-game settings; the base scene does nothing (bool → nothing).")
        .def("ManualMinigameActivate", &CBaseScene::ManualMinigameActivate,
             "The base scene does nothing (→ nothing).");
}

// The hidden-object scene's list queries (null and 0 without a game).
CWidget* HiddenFirstComplexHO(CHiddenScene& scene) { return scene.GetFirstComplexHO(); }

// The three widget rows need TReference: Boost.Python does not compile a raw pointer result
// without a policy that says who owns it. A null result becomes None.
void RegisterHiddenScene() {
    // Called from RegisterGameScenes after CBaseGameScene is registered; a base class that Python
    // does not know yet makes class_ raise an error and the import fail.
    bp::class_<CHiddenScene, bp::bases<CBaseGameScene>, boost::noncopyable>("CHiddenScene")
        .def("GetFirstComplexHO", &HiddenFirstComplexHO, TReference())
        .def("GetFirstComplexHOKeyWidget", &CHiddenScene::GetFirstComplexHOKeyWidget, TReference())
        .def("GetFirstComplexHOLockWidget", &CHiddenScene::GetFirstComplexHOLockWidget, TReference())
        .def("GetCompletedHOCount", &CHiddenScene::GetCompletedHOCount);
}

// The close-up and the game scene.
void RegisterGameScenes() {
    // In Python CPocketScene derives straight from CScene, so it lacks SetHintMode, SetHelpMode
    // and SetUIMode, which belong to CBaseGameScene.
    bp::class_<CPocketScene, bp::bases<CBaseScene>, boost::noncopyable>("CPocketScene")
        .def("ClosePocketLater", &CPocketScene::ClosePocketLater);
    // Registered before CHiddenScene and, through the order of the module body, before
    // CCharacterDialogScene, since both name it as their base.
    bp::class_<CBaseGameScene, bp::bases<CBaseScene>, boost::noncopyable>("CBaseGameScene")
        .def("SetHintMode", &CBaseGameScene::SetHintMode)
        .def("SetHelpMode", &CBaseGameScene::SetHelpMode)
        .def("SetUIMode", &CBaseGameScene::SetUIMode);
    RegisterHiddenScene();
}

// The character dialog: a game scene with no members of its own.
void RegisterCharacterDialogScene() {
    // The empty class still matters. Boost.Python looks up the exact run-time type and, when it
    // finds no class for it, falls back to the type of the pointer. Without this row a dialog
    // scene from GetScene would arrive as plain CScene and lack SetHintMode, SetHelpMode and
    // SetUIMode.
    bp::class_<CCharacterDialogScene, bp::bases<CBaseGameScene>, boost::noncopyable>("CCharacterDialogScene");
}

void RegisterAnimatorField() {
    using namespace Generated;
    // ClearAnimatorsByAnimatedField of CWidget takes one of these values; SCALE is a value of its
    // own beside SCALE_X and SCALE_Y.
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

// Defines PyInit_scenery, which ScriptModules.h declares. The docs object must be made before the
// first row and live until the end of the body: its options hold only while it exists, and its
// destructor restores the earlier ones. An unnamed temporary would therefore have no effect on the
// rows.
BOOST_PYTHON_MODULE(scenery) {
    using namespace Orv::Scripting;
    Orv::GetAppLog() << "[Script] Init python module SCENERY...";
    // Docstrings carry the Python signatures, never the C++ ones.
    bp::docstring_options docs(true, true, false);

    // Widgets and their enumerations.
    RegisterWidget();
    RegisterAlign();
    // CTextWidget and CTasklistWidget name CWidget as their base, so RegisterWidget has to stay
    // above them.
    RegisterTextWidget();
    RegisterInventoryWidget();
    RegisterTasklistWidget();
    RegisterDependency();
    RegisterSceneType();
    RegisterBlending();
    // bp::def puts the function straight into the module, because the module is the current scope
    // while this body runs. The same holds for the rows that the Register functions in other files
    // add.
    bp::def("GetTextureUid", &Orv::GetTextureUid);
    // Scenes and the widget look-up.
    RegisterScene();
    // The scene rows go from base to derived: CScene first, then CUIScene and the game scenes,
    // then the character dialog, whose base CBaseGameScene is made by RegisterGameScenes. Moving a
    // derived class above its base makes the import fail.
    RegisterUiScene();
    RegisterGameScenes();
    RegisterCharacterDialogScene();
    bp::def("QueryWidget", &QueryWidget);
    // An enumeration used by an earlier row may come later, as ANIMATORFIELD does after CWidget:
    // converters are looked up when a script makes the call. This freedom does not extend to base
    // classes.
    RegisterAnimatorField();
    RegisterAnimatorFactories();
    // Animators and paths.
    RegisterAddParticleAnimator();
    RegisterAddParticles();
    RegisterAnimatorClasses();
}
