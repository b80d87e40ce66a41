// The built-in module "scenery": widgets, scenes and animators of the
// running game. Scripts see the names in the order they are registered.
//
// Widgets and scenes cross into Python as references: the Python object
// points at the engine object and never deletes it.
#include <list>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/python.hpp>

#include "Scenery/scene/BaseScene.h"
#include "Scenery/scene/CharacterDialogScene.h"
#include "Scenery/scene/Dependency.h"
#include "Scenery/scene/GameScene.h"
#include "Scenery/scene/PocketScene.h"
#include "Scenery/widget/TextWidget.h"
#include "gameplay/BaseHiddenScene.h"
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

// The widget's result keeps the widget's own Python object alive.
typedef bp::with_custodian_and_ward_postcall<0, 1> TKeepsSelf;

template <class T>
TScriptRef<T> MakeOwned() {
    return TScriptRef<T>::Owned(new T());
}

// --- CWidget ---------------------------------------------------------------------------

TVec2f WidgetPositionProperty(CWidget& w) { return w.xy; }
TVec2f WidgetSizeProperty(CWidget& w) { return w.size; }
TScriptRef<CWidget> WidgetParent(CWidget& w) { return WidgetRef(dynamic_cast<CWidget*>(w.GetParent())); }

bp::list WidgetRenderBox(CWidget& w) {
    bp::list out;
    for (const TVec2f& p : w.GetRenderBox())
        out.append(p);
    return out;
}

// Colour bytes arrive as Python integers and are checked before they are
// narrowed.
void WidgetSetRed(CWidget& w, long long v) { w.SetRed(CheckByte(v, "SetRed", "red")); }
void WidgetSetGreen(CWidget& w, long long v) { w.SetGreen(CheckByte(v, "SetGreen", "green")); }
void WidgetSetBlue(CWidget& w, long long v) { w.SetBlue(CheckByte(v, "SetBlue", "blue")); }
void WidgetSetAlpha(CWidget& w, long long v) { w.SetAlpha(CheckByte(v, "SetAlpha", "alpha")); }

// Scripts hold animators as CAnimatorBase; the widget attaches a clone.
void WidgetAddCustomAnimator(CWidget& w, CAnimatorBase* animator) { w.AddCustomAnimator(animator); }


// What GetTransformMatrix gives a script: the widget's own local-to-screen
// matrix, read through the widget at every access rather than copied. A
// matrix taken earlier therefore shows the widget's current transform (rebuilt
// first when the widget moved since) and raises RuntimeError once the engine
// destroyed the widget instead of reading freed memory. The row keeps the
// widget's Python object alive as long as the matrix, so a widget the script
// made itself lives on with it.
class TWidgetMatrix {
public:
    explicit TWidgetMatrix(CWidget& widget) : m_widget(WidgetRef(&widget)) {}

    // (m[row][0], m[row][1], m[row][2]), so that scripts read m[row][column].
    bp::tuple Row(int row) const {
        const TMatrix3& m = m_widget.get()->GetTransformMatrix();
        if (row < 0 || row > 2)
            throw std::out_of_range("TMatrix3: row must be 0 to 2, not " + std::to_string(row));
        return bp::make_tuple(m.m[row][0], m.m[row][1], m.m[row][2]);
    }

private:
    TScriptRef<CWidget> m_widget;
};

TWidgetMatrix WidgetTransformMatrix(CWidget& w) {
    w.GetTransformMatrix();
    return TWidgetMatrix(w);
}

// --- CScene ----------------------------------------------------------------------------

int SceneTypeProperty(CBaseScene& s) { return static_cast<int>(s.scenetype); }
std::string SceneGetId(CBaseScene& s) { return s.GetName(); }
std::string SceneGetUid(CBaseScene& s) { return GuidToString(s.uid); }
void SceneSchedulerClear(CBaseScene& s) { s.GetScheduler().Clear(); }

TScriptRef<CWidget> SceneWidgetUnderCursor(CBaseScene& s, bool ignoreVisibility) {
    RequireLayer(s);
    return WidgetRef(s.GetWidgetUnderCursor(ignoreVisibility));
}
TScriptRef<CWidget> SceneFirstWidget(CBaseScene& s) { return WidgetRef(s.GetFirstWidget()); }

// The copy belongs to the script.
CAnimatorBase* SceneCopyAnimatorById(CBaseScene& s, const std::string& id) {
    RequireLayer(s);
    return s.CopyAnimatorById(id);
}

// Both the scene and the widgets must be the game's.
void SceneInsertWidget(CBaseScene& s, CWidget* widget, CWidget* parent, CWidget* before) {
    RequireLayer(s);
    for (CWidget* w : {widget, parent, before})
        if (w)
            RequireScene(*w);
    s.InsertWidget(widget, parent, before);
}

// Acts on the game scene of layer SCENE, whatever scene it is called on.
void ScenePlayerClickSkip(CBaseScene&) {
    if (auto* game = g_Application ? dynamic_cast<CBaseGameScene*>(g_Application->GetScene(SCENE)) : nullptr)
        game->PlayerClickSkip();
}

bp::list SceneListWidgetId(CBaseScene& s) {
    bp::list out;
    for (const std::string& id : s.GetListWidgetId())
        out.append(id);
    return out;
}

// --- module functions ----------------------------------------------------------------------

TScriptRef<CWidget> QueryWidget(int layer, const std::string& id) {
    CheckLayer(layer, "QueryWidget");
    if (!g_Application)
        return TScriptRef<CWidget>();
    CBaseScene* scene = dynamic_cast<CBaseScene*>(g_Application->GetScene(layer));
    if (!scene)
        return TScriptRef<CWidget>();
    std::list<CWidget*> found;
    scene->FindWidgetsById(id, found);
    if (found.empty())
        return TScriptRef<CWidget>();
    return WidgetRef(found.front());
}

} // namespace

void RegisterWidget() {
    bp::class_<CWidget, TScriptRef<CWidget>, boost::noncopyable>("CWidget", "A widget of a scene: one visible element.", bp::no_init)
        .def("__init__", bp::make_constructor(&MakeScriptWidget<CWidget>), "A widget of no scene, owned by the script.")
        .add_property("Position", &WidgetPositionProperty, "The position in the parent's space (read-only).")
        .add_property("Size", &WidgetSizeProperty, "The size (read-only).")
        .def("GetParent", &WidgetParent, bp::arg("self"), TKeepsSelf(),
             "The parent widget, or None; the widget stays alive as long as the result.")
        .def("BringToFront", &TNeedsScene<&CWidget::BringToFront>::Call, bp::arg("self"),
             "Moves the widget to the end of its sibling list (drawn last) (→ nothing).")
        .def("SendToBack", &TNeedsScene<&CWidget::SendToBack>::Call, bp::arg("self"),
             "Moves it to the start of the list (drawn first) (→ nothing).")
        .def("SetAngle", &CWidget::SetAngle, (bp::arg("self"), bp::arg("degrees")),
             "Sets the rotation in degrees.")
        .def("GetAngle", &CWidget::GetAngle, bp::arg("self"),
             "The rotation in degrees.")
        .def("GetScreenAngle", &CWidget::GetScreenAngle, bp::arg("self"),
             "Rotation on the screen in degrees, the parents' included (→ float).")
        .def("GetAngle360", &CWidget::GetAngle360, bp::arg("self"),
             "Rotation reduced to one turn, in degrees (→ float).")
        .def("SetWidth", &CWidget::SetWidth, (bp::arg("self"), bp::arg("width")),
             "Sets the width (size.x).")
        .def("GetWidth", &CWidget::GetWidth, bp::arg("self"),
             "The width (size.x).")
        .def("GetScreenPos", &CWidget::GetScreenPos, bp::arg("self"),
             "Screen position of the widget's origin (→ Vec2f).")
        .def("GetRenderBox", &WidgetRenderBox, bp::arg("self"),
             "The positions of the first four vertices of the screen polygon (→ list).")
        .def("SetHeight", &CWidget::SetHeight, (bp::arg("self"), bp::arg("height")),
             "Sets the height (size.y).")
        .def("GetHeight", &CWidget::GetHeight, bp::arg("self"),
             "The height (size.y).")
        .def("GetSize", &CWidget::GetSize, bp::arg("self"),
             "Copy of the size (→ Vec2f).")
        .def("SetColor", &CWidget::SetColor, (bp::arg("self"), bp::arg("color")),
             "Sets the colour with alpha.")
        .def("GetColor", &CWidget::GetColor, bp::arg("self"),
             "The colour with alpha.")
        .def("SetRed", &WidgetSetRed, (bp::arg("self"), bp::arg("red")),
             "Sets the red byte (0 to 255).")
        .def("GetRed", &CWidget::GetRed, bp::arg("self"),
             "The red byte.")
        .def("SetGreen", &WidgetSetGreen, (bp::arg("self"), bp::arg("green")),
             "Sets the green byte (0 to 255).")
        .def("GetGreen", &CWidget::GetGreen, bp::arg("self"),
             "The green byte.")
        .def("SetBlue", &WidgetSetBlue, (bp::arg("self"), bp::arg("blue")),
             "Sets the blue byte (0 to 255).")
        .def("GetBlue", &CWidget::GetBlue, bp::arg("self"),
             "The blue byte.")
        .def("SetAlpha", &WidgetSetAlpha, (bp::arg("self"), bp::arg("alpha")),
             "Sets the alpha byte (0 to 255).")
        .def("GetAlpha", &CWidget::GetAlpha, bp::arg("self"),
             "The alpha byte.")
        .def("SetAlphaF", &CWidget::SetAlphaF, (bp::arg("self"), bp::arg("alpha")),
             "Sets the alpha as 0 to 1.")
        .def("GetAlphaF", &CWidget::GetAlphaF, bp::arg("self"),
             "The alpha as 0 to 1.")
        .def("SetBlending", &CWidget::SetBlending, (bp::arg("self"), bp::arg("mode")),
             "Blending mode of the widget's sprite (BLENDING → nothing).")
        .def("SetVisible", &CWidget::SetVisible, (bp::arg("self"), bp::arg("visible")),
             "Shows or hides the widget.")
        .def("GetVisible", &CWidget::GetVisible, bp::arg("self"),
             "Whether the widget is shown.")
        .def("SetClickable", &CWidget::SetClickable, (bp::arg("self"), bp::arg("clickable")),
             "Lets the widget take clicks or not.")
        .def("GetClickable", &CWidget::GetClickable, bp::arg("self"),
             "Whether the widget takes clicks.")
        .def("SetPositionXY", &CWidget::SetPositionXY, (bp::arg("self"), bp::arg("x"), bp::arg("y")),
             "Sets the position in the parent's space.")
        .def("SetPosition", &CWidget::SetPosition, (bp::arg("self"), bp::arg("position")),
             "Sets the position in the parent's space.")
        .def("GetPosition", &CWidget::GetPosition, bp::arg("self"),
             "The position in the parent's space.")
        // Registered twice, as scripts have always seen it; one operation.
        .def("GetScreenPos", &CWidget::GetScreenPos, bp::arg("self"),
             "Screen position of the widget's origin (→ Vec2f).")
        .def("GetX", &CWidget::GetX, bp::arg("self"),
             "The x of the position.")
        .def("GetY", &CWidget::GetY, bp::arg("self"),
             "The y of the position.")
        .def("SetX", &CWidget::SetX, (bp::arg("self"), bp::arg("x")),
             "Sets the x of the position.")
        .def("SetY", &CWidget::SetY, (bp::arg("self"), bp::arg("y")),
             "Sets the y of the position.")
        .def("SetScaleXY", &CWidget::SetScaleXY, (bp::arg("self"), bp::arg("x"), bp::arg("y")),
             "Sets the scale.")
        .def("SetScale", &CWidget::SetScale, (bp::arg("self"), bp::arg("scale")),
             "Sets the scale.")
        .def("GetScale", &CWidget::GetScale, bp::arg("self"),
             "The scale.")
        .def("SetScaleX", &CWidget::SetScaleX, (bp::arg("self"), bp::arg("x")),
             "Sets the horizontal scale factor.")
        .def("SetScaleY", &CWidget::SetScaleY, (bp::arg("self"), bp::arg("y")),
             "Sets the vertical scale factor.")
        .def("GetScaleX", &CWidget::GetScaleX, bp::arg("self"),
             "The horizontal scale factor.")
        .def("GetScaleY", &CWidget::GetScaleY, bp::arg("self"),
             "The vertical scale factor.")
        .def("SetPivotXY", &CWidget::SetPivotXY, (bp::arg("self"), bp::arg("x"), bp::arg("y")),
             "Sets the pivot.")
        .def("SetPivot", &CWidget::SetPivot, (bp::arg("self"), bp::arg("pivot")),
             "Sets the pivot.")
        .def("GetPivot", &CWidget::GetPivot, bp::arg("self"),
             "The pivot.")
        .def("GetCenter", &CWidget::GetCenter, bp::arg("self"),
             "Screen position of the widget's centre (→ Vec2f).")
        .def("SetCursor", &CWidget::SetCursor, (bp::arg("self"), bp::arg("cursor")),
             "The record's cursor name (text → nothing).")
        .def("SetRenderAfterUiTimer", &TNeedsScene<&CWidget::SetRenderAfterUiTimer>::Call, (bp::arg("self"), bp::arg("ms")),
             "Draw after the UI layer until scene time + ms (milliseconds (unsigned 64-bit) → nothing).")
        .def("CenterPivot", &CWidget::CenterPivot, bp::arg("self"),
             "Pivot := size × 0.5 (→ nothing).")
        .def("PointLocalToScreen", &CWidget::PointLocalToScreen, (bp::arg("self"), bp::arg("x"), bp::arg("y")),
             "A point of the widget's space in screen coordinates.")
        .def("PointScreenToLocal", &CWidget::PointScreenToLocal, (bp::arg("self"), bp::arg("x"), bp::arg("y")),
             "A screen point in the widget's space.")
        .def("InvalidateMatrix", &CWidget::InvalidateMatrix, bp::arg("self"),
             "The transform is rebuilt at its next use (→ nothing).")
        .def("GetTransformMatrix", &WidgetTransformMatrix, bp::arg("self"), TKeepsSelf(),
             "The widget's own local-to-screen matrix (→ TMatrix3); it reads the widget's current transform "
             "at every access.")
        .def("InScreenArea", &CWidget::InScreenArea, (bp::arg("self"), bp::arg("x"), bp::arg("y"), bp::arg("ignore_visibility")),
             "Hit test against the click area (x, y floats, bool ignore visibility → bool).")
        .def("InScreenRect", &CWidget::InScreenRect, (bp::arg("self"), bp::arg("x"), bp::arg("y"), bp::arg("ignore_visibility")),
             "Hit test against the drawn polygon (x, y floats, bool ignore visibility → bool).")
        .def("AddAnimatorById", &TNeedsScene<&CWidget::AddAnimatorById>::Call, (bp::arg("self"), bp::arg("name")),
             "Adds a copy of the scene animator of that name (animator name text → nothing).")
        .def("AddCustomAnimator", &WidgetAddCustomAnimator, (bp::arg("self"), bp::arg("animator")),
             "Attaches a clone of a script-held animator (CAnimatorBase → nothing).")
        .def("GetAnimatorCount", &CWidget::GetAnimatorCount, bp::arg("self"),
             "The number of animators.")
        .def("GetRenderAnimatorCount", &CWidget::GetRenderAnimatorCount, bp::arg("self"),
             "The number of draw-time animators.")
        .def("ClearAnimators", &CWidget::ClearAnimators, bp::arg("self"),
             "Removes the animators.")
        .def("ClearRenderAnimators", &CWidget::ClearRenderAnimators, bp::arg("self"),
             "Removes the draw-time animators.")
        .def("ClearAnimatorsById", &CWidget::ClearAnimatorsById, (bp::arg("self"), bp::arg("name")),
             "Removes the animators of that name (animator name text → nothing).")
        .def("ClearAnimatorsByAnimatedField", &CWidget::ClearAnimatorsByAnimatedField, (bp::arg("self"), bp::arg("field")),
             "Removes the animators that drive that field (ANIMATORFIELD → nothing).")
        .def("SetTexture", &CWidget::SetTexture, (bp::arg("self"), bp::arg("uid")),
             "The text read as a GUID, then the widget's image is set to it (texture GUID text → nothing).")
        .def("SetText", &CWidget::SetText, (bp::arg("self"), bp::arg("text"), bp::arg("font")),
             "Text widgets; the base widget does nothing (text, font name text → nothing).")
        .def("SetTextByUid", &CWidget::SetTextByUid, (bp::arg("self"), bp::arg("uid"), bp::arg("code"), bp::arg("font")),
             "Text from the string table; the base widget does nothing (string uid text, string code text, font name text → nothing).")
        .def("GetText", &CWidget::GetText, bp::arg("self"),
             "Text widgets; the base widget raises the engine's abstract-call error (→ text).")
        .def("GetId", &CWidget::GetId, bp::arg("self"),
             "Copy of the widget's id (→ text).")
        .def("IsAnimated", &CWidget::IsAnimated, bp::arg("self"),
             "Whether the widget has running animators.")
        .def("GetUid", &CWidget::GetUid, bp::arg("self"),
             "The widget's identifier as GUID text (→ text).")
        .def("PlayVideo", &TNeedsScene<&CWidget::PlayVideo>::Call, (bp::arg("self"), bp::arg("name")),
             "Plays the resource \"data/video\" joined with name + \".ogv\", once, as a render animator (video name text → nothing).")
        .def("PlayVideoEx", &TNeedsScene<&CWidget::PlayVideoEx>::Call, (bp::arg("self"), bp::arg("animator"), bp::arg("name")),
             "The same under an animator name, whose end the scene hears (animator name text, video name text → nothing).")
        .def("SetRenderAfterUi", &CWidget::SetRenderAfterUi, (bp::arg("self"), bp::arg("on")),
             "Whether the widget is drawn after the interface layer.")
        .def("SetBilinearFlag", &CWidget::SetBilinearFlag, (bp::arg("self"), bp::arg("on")),
             "Texture filtering; the base widget does nothing (bool → nothing).")
        .def("SetClipWidget", &TNeedsScene<&CWidget::SetClipWidget>::Call, (bp::arg("self"), bp::arg("id")),
             "Clip by another widget's screen area (widget id text → nothing).")
        .def("AddPointToClickArea", &CWidget::AddPointToClickArea, (bp::arg("self"), bp::arg("point")),
             "Appends a point to the click polygon (Vec2f → nothing).")
        .def("ClearClickArea", &CWidget::ClearClickArea, bp::arg("self"),
             "Empties the click polygon (→ nothing).");
}

// The matrix scripts get from CWidget.GetTransformMatrix: nine floats read as
// m[row][column], points as row vectors, the translation in the last row.
void RegisterTransformMatrix() {
    bp::class_<TWidgetMatrix>("TMatrix3",
                              "A widget's local-to-screen matrix, read as m[row][column]: (x, y) maps to "
                              "(x·m[0][0] + y·m[1][0] + m[2][0], x·m[0][1] + y·m[1][1] + m[2][1]). Read-only; "
                              "scripts get it from CWidget.GetTransformMatrix.",
                              bp::no_init)
        .def("__getitem__", &TWidgetMatrix::Row, (bp::arg("self"), bp::arg("row")),
             "Row 0, 1 or 2 as a tuple of three floats (IndexError for another row).");
}

void RegisterAlign() {
    bp::enum_<EAlignType>("ALIGN").value("LEFT", LEFT).value("CENTER", CENTER).value("RIGH", RIGH);
}

void RegisterDependency() {
    bp::class_<CDependency>("Dependency", "A dependency record of a scene (no members).",
                            bp::init<>(bp::arg("self"), "An empty dependency record."));
}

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
    bp::class_<CBaseScene, TScriptRef<CBaseScene>, boost::noncopyable>(
        "CScene", "A scene: a layer's widgets, animators, sounds and script.", bp::no_init)
        .def("__init__", bp::make_constructor(&MakeOwned<CBaseScene>),
             "A scene on no layer, owned by the script.")
        .add_property("SceneType", &SceneTypeProperty, "The scene record's scene type (a SCENETYPE value).")
        .def("GetScriptObject", &CBaseScene::GetScriptInstance, bp::arg("self"),
             "The scene's script instance (→ object).")
        .def("GetId", &SceneGetId, bp::arg("self"),
             "Copy of the scene's name (GetName) (→ text).")
        .def("GetUid", &SceneGetUid, bp::arg("self"),
             "The scene's identifier as GUID text (→ text).")
        .def("GetTime", &CBaseScene::GetTime, bp::arg("self"),
             "Scene clock in milliseconds (→ unsigned 64-bit).")
        .def("InsertWidget", &SceneInsertWidget, (bp::arg("self"), bp::arg("widget"), bp::arg("parent"), bp::arg("before")),
             "Re-parents a widget without moving it on the screen (widget, parent widget or None, sibling widget or None → nothing).")
        .def("StartDragByWidgetId", &TNeedsScene<&CBaseScene::StartDragByWidgetId>::Call, (bp::arg("self"), bp::arg("id")),
             "Starts dragging that widget (widget id text → nothing).")
        .def("SetFlag", &CBaseScene::SetFlag, (bp::arg("self"), bp::arg("name"), bp::arg("value")),
             "Sets a flag of the scene's flag store.")
        .def("GetFlag", &CBaseScene::GetFlag, (bp::arg("self"), bp::arg("name")),
             "A flag of the scene's flag store (false when unset).")
        .def("SetString", &CBaseScene::SetString, (bp::arg("self"), bp::arg("name"), bp::arg("value")),
             "Sets a text of the scene's string store.")
        .def("GetString", &CBaseScene::GetString, (bp::arg("self"), bp::arg("name")),
             "A text of the scene's string store (empty when unset).")
        .def("CallLater", &TNeedsScene<&CBaseScene::CallLater>::Call, (bp::arg("self"), bp::arg("ms"), bp::arg("callable")),
             "Delayed call (milliseconds (unsigned 64-bit), callable → nothing).")
        .def("ClearAnimatorsScene", &CBaseScene::ClearAnimatorsScene, bp::arg("self"),
             "Removes the animators of every widget of the scene.")
        .def("ClearRenderAnimatorsScene", &CBaseScene::ClearRenderAnimatorsScene, bp::arg("self"),
             "Removes the draw-time animators of every widget of the scene.")
        .def("SchedulerClear", &SceneSchedulerClear, bp::arg("self"),
             "Drops the scene's pending delayed calls (→ nothing).")
        .def("CallLaterParam", &TNeedsScene<&CBaseScene::CallLaterParam>::Call, (bp::arg("self"), bp::arg("ms"), bp::arg("callable"), bp::arg("params")),
             "Delayed call with arguments (milliseconds, callable, list → nothing).")
        .def("PlayerClickSkip", &ScenePlayerClickSkip, bp::arg("self"),
             "Runs the skip of the game scene on layer SCENE, whatever scene it is called on.")
        .def("CopyAnimatorById", &SceneCopyAnimatorById, (bp::arg("self"), bp::arg("id")),
             bp::return_value_policy<bp::manage_new_object>(),
             "A new copy of the scene animator of that name, owned by the script; None when none.")
        .def("GetWidgetUnderCursor", &SceneWidgetUnderCursor, (bp::arg("self"), bp::arg("ignore_visibility")),
             "The topmost widget under the pointer (optionally ignoring visibility), or None.")
        .def("IsDragActive", &CBaseScene::IsDragActive, bp::arg("self"),
             "Whether the scene drags one of its widgets.")
        .def("GetDragId", &CBaseScene::GetDragId, bp::arg("self"),
             "Id of the dragged widget, empty when none (→ text).")
        .def("SetDragStart", &TNeedsScene<&CBaseScene::SetDragStart>::Call, (bp::arg("self"), bp::arg("x"), bp::arg("y")),
             "Sets where the current drag started (x, y).")
        .def("SetGripPosition", &TNeedsScene<&CBaseScene::SetGripPosition>::Call, (bp::arg("self"), bp::arg("x"), bp::arg("y")),
             "Sets the grip point of the dragged widget (x, y).")
        .def("GetStoryline", &CBaseScene::GetStoryline, bp::arg("self"),
             "The scene's location (→ text).")
        .def("AddAnimation", SceneAddAnimationFunction(),
             "AddAnimation(path=, delays=, loop=, forward=, pingpong=, start=, smooth=, smooth_part=, leave_last=, "
             "name=, framerate=, starttime=, duration=, widget=) -> None\n\n"
             "Flip-book animation on the widget of that id (keyword arguments only, all fourteen required).")
        .def("TryShowTooltipForWidget", &TNeedsScene<&CBaseScene::TryShowTooltipForWidget>::Call, (bp::arg("self"), bp::arg("id")),
             "Shows the tooltip of the widget of that id, if it has one.")
        .def("SetDragDropMode", &CBaseScene::SetDragDropMode, (bp::arg("self"), bp::arg("on")),
             "Switches the scene's drag-and-drop mode on or off.")
        .def("SetDragDropByPivotMode", &CBaseScene::SetDragDropByPivotMode, (bp::arg("self"), bp::arg("on")),
             "Drops are tested at the dragged widget's pivot instead of the pointer.")
        .def("SetDragDropModeDistance", &CBaseScene::SetDragDropModeDistance, (bp::arg("self"), bp::arg("distance")),
             "The distance the pointer must move before a drag starts.")
        .def("GetListWidgetId", &SceneListWidgetId, bp::arg("self"),
             "The ids of the scene's widgets, as a list of texts.")
        .def("GetFirstWidget", &SceneFirstWidget, bp::arg("self"),
             "The scene's first top-level widget, or None.")
        .def("SetDragCorrection", &CBaseScene::SetDragCorrection, (bp::arg("self"), bp::arg("x"), bp::arg("y")),
             "An offset (x, y) added to the dragged widget's position.")
        .def("OnVictory", &CBaseScene::OnVictory, bp::arg("self"),
             "The scene's handlers; the base scene does nothing (→ nothing).")
        .def("OnSkipDown", &CBaseScene::OnSkipDown, bp::arg("self"),
             "The scene's handlers; the base scene does nothing (→ nothing).")
        .def("SetTimeAutoComplete", &CBaseScene::SetTimeAutoComplete, (bp::arg("self"), bp::arg("ms")),
             "Mini-game settings; the base scene does nothing (int → nothing).")
        .def("SetTimeAutoCompleteWithSkip", &CBaseScene::SetTimeAutoCompleteWithSkip, (bp::arg("self"), bp::arg("ms")),
             "Mini-game settings; the base scene does nothing (int → nothing).")
        .def("SetFlagUseAutoMiniGame", &CBaseScene::SetFlagUseAutoMiniGame, (bp::arg("self"), bp::arg("on")),
             "Mini-game settings; the base scene does nothing (bool → nothing).")
        .def("SetFlagManualActivateMiniGame", &CBaseScene::SetFlagManualActivateMiniGame, (bp::arg("self"), bp::arg("on")),
             "Mini-game settings; the base scene does nothing (bool → nothing).")
        .def("ManualMinigameActivate", &CBaseScene::ManualMinigameActivate, bp::arg("self"),
             "The base scene does nothing (→ nothing).");
}

// The hidden-object scene's list queries (null and 0 without a game).
TScriptRef<CWidget> HiddenFirstComplexHO(CHiddenScene& scene) { return WidgetRef(scene.GetFirstComplexHO()); }
TScriptRef<CWidget> HiddenKeyWidget(CHiddenScene& scene) { return WidgetRef(scene.GetFirstComplexHOKeyWidget()); }
TScriptRef<CWidget> HiddenLockWidget(CHiddenScene& scene) { return WidgetRef(scene.GetFirstComplexHOLockWidget()); }

void RegisterHiddenScene() {
    bp::class_<CHiddenScene, bp::bases<CBaseGameScene>, boost::noncopyable>("CHiddenScene",
                                                                              "A hidden-object scene.", bp::no_init)
        .def("__init__", bp::make_constructor(&MakeOwned<CHiddenScene>),
             "A hidden-object scene on no layer, owned by the script.")
        .def("GetFirstComplexHO", &HiddenFirstComplexHO, bp::arg("self"),
             "The first complex object of the list (a CTextWidget), or None.")
        .def("GetFirstComplexHOKeyWidget", &HiddenKeyWidget, bp::arg("self"),
             "The key widget of the first complex object, or None.")
        .def("GetFirstComplexHOLockWidget", &HiddenLockWidget, bp::arg("self"), "The lock widget of the first complex object, or None.")
        .def("GetCompletedHOCount", &CHiddenScene::GetCompletedHOCount, bp::arg("self"),
             "The number of objects found.");
}

// The close-up and the game scene.
void RegisterGameScenes() {
    bp::class_<CPocketScene, bp::bases<CBaseScene>, boost::noncopyable>("CPocketScene", "A close-up scene.", bp::no_init)
        .def("__init__", bp::make_constructor(&MakeOwned<CPocketScene>),
             "A close-up on no layer, owned by the script.")
        .def("ClosePocketLater", &CPocketScene::ClosePocketLater, bp::arg("self"),
             "Closes the close-up after the current frame.");
    bp::class_<CBaseGameScene, bp::bases<CBaseScene>, boost::noncopyable>("CBaseGameScene", "A game scene.", bp::no_init)
        .def("__init__", bp::make_constructor(&MakeOwned<CBaseGameScene>),
             "A game scene on no layer, owned by the script.")
        .def("SetHintMode", &CBaseGameScene::SetHintMode, (bp::arg("self"), bp::arg("on")),
             "Switches the hint mode on or off.")
        .def("SetHelpMode", &CBaseGameScene::SetHelpMode, (bp::arg("self"), bp::arg("on")),
             "Switches the help mode on or off.")
        .def("SetUIMode", &CBaseGameScene::SetUIMode, bp::arg("self"),
             "Sets the interface mode of the scene's type.");
    RegisterHiddenScene();
}

// The character dialog: a game scene with no members of its own.
void RegisterCharacterDialogScene() {
    bp::class_<CCharacterDialogScene, bp::bases<CBaseGameScene>, boost::noncopyable>(
        "CCharacterDialogScene", "A character dialog (no members of its own).", bp::no_init)
        .def("__init__", bp::make_constructor(&MakeOwned<CCharacterDialogScene>),
             "A character dialog on no layer, owned by the script.");
}

// The base of the pair and counted-set searches: a game scene with no members
// of its own; scripts cannot make one (it is abstract).
void RegisterBaseHiddenScene() {
    bp::class_<CBaseHiddenScene, bp::bases<CBaseGameScene>, boost::noncopyable>(
        "CBaseHiddenScene", "The base of the pair and counted-set searches (no members of its own).", bp::no_init);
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
    // Docstrings carry the Python signatures, never the C++ ones.
    bp::docstring_options docs(true, true, false);

    // Widgets and their enumerations.
    RegisterWidget();
    RegisterAlign();
    RegisterTextWidget();
    RegisterInventoryWidget();
    RegisterTasklistWidget();
    RegisterDependency();
    RegisterSceneType();
    RegisterBlending();
    bp::def("GetTextureUid", &Orv::GetTextureUid, (bp::arg("name"), bp::arg("scene_uid")),
            "The GUID text of the scene texture of that name (empty when none).");
    // Scenes and the widget look-up.
    RegisterScene();
    RegisterUiScene();
    RegisterGameScenes();
    RegisterCharacterDialogScene();
    RegisterBaseHiddenScene();
    bp::def("QueryWidget", &QueryWidget, (bp::arg("layer"), bp::arg("id")),
            "The first widget of that id in the scene of that layer (0 to 9), or None.");
    RegisterAnimatorField();
    RegisterAnimatorFactories();
    // Animators and paths.
    RegisterAddParticleAnimator();
    RegisterAddParticles();
    RegisterAnimatorClasses();
    // The value type of CWidget.GetTransformMatrix, after the module's own classes.
    RegisterTransformMatrix();
}
