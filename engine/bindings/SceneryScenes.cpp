// The scene tables of the module "scenery": CScene and the game scene
// classes, the scene record's enumeration and dependency, and the look-ups of
// a widget by layer and of a scene texture.
#include <list>
#include <string>

#include <boost/python.hpp>

#include "Scenery/scene/BaseScene.h"
#include "Scenery/scene/CharacterDialogScene.h"
#include "Scenery/scene/Dependency.h"
#include "Scenery/scene/GameScene.h"
#include "Scenery/scene/PocketScene.h"
#include "Scenery/widget/TextWidget.h"
#include "Scenery/widget/Widget.h"
#include "bindings/Registration.h"
#include "bindings/SceneryTables.h"
#include "bindings/ScriptArgs.h"
#include "data/records/Scene.h"
#include "gameplay/BaseHiddenScene.h"
#include "gameplay/HiddenScene.h"
#include "platform/IApplication.h"
#include "records/Guid.h"
#include "resources/Sprite.h"

namespace bp = boost::python;

namespace Orv {
namespace Scripting {

namespace {

// The factory behind the __init__ rows of the scene classes in this file. T needs a public default
// constructor and must not be abstract, since new T() would not compile otherwise. The result goes
// into an Owned reference, which make_constructor stores in the new Python instance.
template <class T>
TScriptRef<T> MakeOwned() {
    return TScriptRef<T>::Owned(new T());
}

// --- CScene ----------------------------------------------------------------------------

int SceneTypeProperty(CBaseScene& s) { return static_cast<int>(s.scenetype); }
// Returned by value, so the text a script keeps does not depend on the scene living on.
std::string SceneGetId(CBaseScene& s) { return s.GetName(); }
std::string SceneGetUid(CBaseScene& s) { return GuidToString(s.uid); }
// The scheduler itself is not exposed in the CScene table; this row gives scripts its Clear and
// nothing else. It makes no layer check, unlike CallLater and CallLaterParam.
void SceneSchedulerClear(CBaseScene& s) { s.GetScheduler().Clear(); }

TScriptRef<CWidget> SceneWidgetUnderCursor(CBaseScene& s, bool ignoreVisibility) {
    // Raises RuntimeError for a scene a script made, before the pointer is tested against any
    // widget.
    RequireLayer(s);
    // WidgetRef wraps the bare pointer in a checked reference. On its way to Python the instance
    // gets the class MostDerivedClass picks, so a text widget arrives as a CTextWidget, and null
    // arrives as None.
    return WidgetRef(s.GetWidgetUnderCursor(ignoreVisibility));
}
// Makes no layer check, so it can also be asked of a scene a script made; a null first widget
// becomes None.
TScriptRef<CWidget> SceneFirstWidget(CBaseScene& s) { return WidgetRef(s.GetFirstWidget()); }

// The copy belongs to the script.
CAnimatorBase* SceneCopyAnimatorById(CBaseScene& s, const std::string& id) {
    RequireLayer(s);
    // Hands out a bare pointer, and it is the manage_new_object policy on the CopyAnimatorById row
    // that makes the Python object delete the copy. The two belong together: with another policy
    // nobody would free it, or it would be taken for an engine object. Null becomes None.
    return s.CopyAnimatorById(id);
}

// Both the scene and the widgets must be the game's.
void SceneInsertWidget(CBaseScene& s, CWidget* widget, CWidget* parent, CWidget* before) {
    RequireLayer(s);
    // Boost.Python passes None as a null pointer, and null ones are skipped. All three widgets are
    // checked before InsertWidget runs, so a call refused for any of them has changed nothing in
    // the scene.
    for (CWidget* w : {widget, parent, before})
        if (w)
            RequireScene(*w);
    s.InsertWidget(widget, parent, before);
}

// Acts on the game scene of layer SCENE, whatever scene it is called on;
// one built from a game no longer current skips nothing.
void ScenePlayerClickSkip(CBaseScene&) {
    // The scene argument has no name because it is not used; it is there so that the function can
    // be registered as a method. The pointer ends up null without an application, with nothing on
    // layer SCENE, or with a scene there that is not a CBaseGameScene, and the call then does
    // nothing.
    auto* game = g_Application ? dynamic_cast<CBaseGameScene*>(g_Application->GetScene(SCENE)) : nullptr;
    // The null test has to come first, as RefuseWhenDetached is called on the scene itself. It
    // returns true when the skip must not run.
    if (game && !game->RefuseWhenDetached("PlayerClickSkip"))
        game->PlayerClickSkip();
}

// Copies the ids into a new Python list. The list is a snapshot: widgets added or removed later do
// not show in it, and changing it leaves the scene as it was.
bp::list SceneListWidgetId(CBaseScene& s) {
    bp::list out;
    for (const std::string& id : s.GetListWidgetId())
        out.append(id);
    return out;
}

// --- module functions ----------------------------------------------------------------------

TScriptRef<CWidget> QueryWidget(int layer, const std::string& id) {
    // Comes before the application test, so the layer number is checked even when there is no
    // application.
    CheckLayer(layer, "QueryWidget");
    // A default-made reference holds null and reaches Python as None. No application, no scene and
    // no match therefore look the same to a script.
    if (!g_Application)
        return TScriptRef<CWidget>();
    // GetScene gives the general scene interface, while FindWidgetsById is called on CBaseScene.
    // The cast gives null both for an empty layer and for a scene of another kind.
    CBaseScene* scene = dynamic_cast<CBaseScene*>(g_Application->GetScene(layer));
    if (!scene)
        return TScriptRef<CWidget>();
    std::list<CWidget*> found;
    // The search collects its matches in a list and leaves the choice to the caller. If two
    // widgets have the id "door", found holds both and the one listed first is returned.
    scene->FindWidgetsById(id, found);
    // Needed before front(), which is undefined on an empty list.
    if (found.empty())
        return TScriptRef<CWidget>();
    return WidgetRef(found.front());
}

// The hidden-object scene's list queries (null and 0 without a game).
TScriptRef<CWidget> HiddenFirstComplexHO(CHiddenScene& scene) { return WidgetRef(scene.GetFirstComplexHO()); }
// The wrappers exist because Boost.Python refuses to compile a row that returns a bare pointer
// without a return policy. WidgetRef gives it a checked reference instead, and the first complex
// object and its lock widget go the same way.
TScriptRef<CWidget> HiddenKeyWidget(CHiddenScene& scene) { return WidgetRef(scene.GetFirstComplexHOKeyWidget()); }
TScriptRef<CWidget> HiddenLockWidget(CHiddenScene& scene) { return WidgetRef(scene.GetFirstComplexHOLockWidget()); }

// Not in the module's own list: RegisterGameScenes calls it, once CBaseGameScene has its Python
// class.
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

} // namespace

void RegisterDependency() {
    // Unlike the scene classes, this one is held by value and is not marked noncopyable, so
    // CDependency must stay copyable. Each Python object contains its own record.
    bp::class_<CDependency>("Dependency", "A dependency record of a scene (no members).",
                            bp::init<>(bp::arg("self"), "An empty dependency record."));
}

void RegisterSceneType() {
    using namespace Generated;
    // The Python names differ from the record's: GAME stands for SceneType_none and CUTSCENE for
    // SceneType_comics. Boost.Python enumerations derive from int, and the SceneType property
    // returns a plain int, so the two compare directly: a scene whose scenetype is SceneType_mg
    // equals SCENETYPE.MINIGAME. A type without a row here still reaches scripts as its number,
    // but has no name to compare with.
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

// Has to run before RegisterUiScene, RegisterGameScenes, RegisterCharacterDialogScene and
// RegisterBaseHiddenScene, whose classes name CBaseScene, or a class derived from it, as their
// base. The rows registered here are inherited by all of those, so a change to one of them reaches
// every scene class.
void RegisterScene() {
    // Rows come in three kinds: members bound directly, helpers from above that convert or check,
    // and TNeedsScene rows, which raise RuntimeError for a scene on no layer before they call the
    // member. TNeedsScene matches non-const members alone and needs a name that is not overloaded.
    // SceneType has a getter and no setter, so assigning to it fails. A row bound to a virtual
    // member still runs the override of the actual scene, so the handlers need no second row in a
    // derived table.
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
             "Starts dragging that widget (widget id text → nothing). Asked of a scene left by a change of player or checkpoint, nothing is done and the log says so.")
        .def("SetFlag", &CBaseScene::SetFlag, (bp::arg("self"), bp::arg("name"), bp::arg("value")),
             "Sets a flag of the scene's flag store.")
        .def("GetFlag", &CBaseScene::GetFlag, (bp::arg("self"), bp::arg("name")),
             "A flag of the scene's flag store (false when unset).")
        .def("SetString", &CBaseScene::SetString, (bp::arg("self"), bp::arg("name"), bp::arg("value")),
             "Sets a text of the scene's string store.")
        .def("GetString", &CBaseScene::GetString, (bp::arg("self"), bp::arg("name")),
             "A text of the scene's string store (empty when unset).")
        .def("CallLater", &TNeedsScene<&CBaseScene::CallLater>::Call, (bp::arg("self"), bp::arg("ms"), bp::arg("callable")),
             "Delayed call (milliseconds (unsigned 64-bit), callable → nothing). Asked of a scene left by a change of player or checkpoint, the call is dropped and the log says so.")
        .def("ClearAnimatorsScene", &CBaseScene::ClearAnimatorsScene, bp::arg("self"),
             "Removes the animators of every widget of the scene.")
        .def("ClearRenderAnimatorsScene", &CBaseScene::ClearRenderAnimatorsScene, bp::arg("self"),
             "Removes the draw-time animators of every widget of the scene.")
        .def("SchedulerClear", &SceneSchedulerClear, bp::arg("self"),
             "Drops the scene's pending delayed calls (→ nothing).")
        .def("CallLaterParam", &TNeedsScene<&CBaseScene::CallLaterParam>::Call, (bp::arg("self"), bp::arg("ms"), bp::arg("callable"), bp::arg("params")),
             "Delayed call with arguments (milliseconds, callable, list → nothing). Asked of a scene left by a change of player or checkpoint, the call is dropped and the log says so.")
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
             "Starts a mini-game scene's game by hand; the base scene does nothing (→ nothing). Asked of a mini-game scene left by a change of player or checkpoint, nothing is done and the log says so.");
}

// The close-up and the game scene.
void RegisterGameScenes() {
    // Inherits the whole CScene table and adds a single method to it. Like the other derived
    // tables it names no holder type, so the reference comes from MakeOwned or from the conversion
    // in SceneryTables.h.
    bp::class_<CPocketScene, bp::bases<CBaseScene>, boost::noncopyable>("CPocketScene", "A close-up scene.", bp::no_init)
        .def("__init__", bp::make_constructor(&MakeOwned<CPocketScene>),
             "A close-up on no layer, owned by the script.")
        .def("ClosePocketLater", &CPocketScene::ClosePocketLater, bp::arg("self"),
             "Closes the close-up after the current frame.");
    // The hidden-object scene, the character dialog and CBaseHiddenScene all name this class as
    // their base, so it must be registered ahead of them.
    bp::class_<CBaseGameScene, bp::bases<CBaseScene>, boost::noncopyable>("CBaseGameScene", "A game scene.", bp::no_init)
        .def("__init__", bp::make_constructor(&MakeOwned<CBaseGameScene>),
             "A game scene on no layer, owned by the script.")
        .def("SetHintMode", &CBaseGameScene::SetHintMode, (bp::arg("self"), bp::arg("on")),
             "Switches the hint mode on or off.")
        .def("SetHelpMode", &CBaseGameScene::SetHelpMode, (bp::arg("self"), bp::arg("on")),
             "Switches the help mode on or off.")
        .def("SetUIMode", &CBaseGameScene::SetUIMode, bp::arg("self"),
             "Sets the interface mode of the scene's type.");
    // Stays last in this function: its class_ looks up CBaseGameScene and would raise
    // RuntimeError, failing the import of the module, if that class were not there yet.
    RegisterHiddenScene();
}

// The character dialog: a game scene with no members of its own.
void RegisterCharacterDialogScene() {
    // A dialog made by a script gets the hint, help and interface mode rows from CBaseGameScene
    // and the rest from CScene.
    bp::class_<CCharacterDialogScene, bp::bases<CBaseGameScene>, boost::noncopyable>(
        "CCharacterDialogScene", "A character dialog (no members of its own).", bp::no_init)
        .def("__init__", bp::make_constructor(&MakeOwned<CCharacterDialogScene>),
             "A character dialog on no layer, owned by the script.");
}

// The base of the pair and counted-set searches: a game scene with no members
// of its own; scripts cannot make one (it is abstract).
void RegisterBaseHiddenScene() {
    // With no_init and no __init__ row after it, calling the class from Python raises
    // RuntimeError. MakeOwned could not serve here, as new T() does not compile for an abstract
    // class.
    bp::class_<CBaseHiddenScene, bp::bases<CBaseGameScene>, boost::noncopyable>(
        "CBaseHiddenScene", "The base of the pair and counted-set searches (no members of its own).", bp::no_init);
}

void RegisterTextureUid() {
    // Binds the engine's function with no wrapper, so neither argument is checked here beyond its
    // conversion from Python. Both must be given.
    bp::def("GetTextureUid", &Orv::GetTextureUid, (bp::arg("name"), bp::arg("scene_uid")),
            "The GUID text of the scene texture of that name (empty when none).");
}

void RegisterQueryWidget() {
    // The row takes the wrapper above, which looks the scene up anew at each call, so the answer
    // follows whatever scene the layer holds at that moment. Each call also makes a new Python
    // object: two queries for the same widget give two objects that refer to one widget, and
    // comparing them with "is" gives False.
    bp::def("QueryWidget", &QueryWidget, (bp::arg("layer"), bp::arg("id")),
            "The first widget of that id in the scene of that layer (0 to 9), or None.");
}

} // namespace Scripting
} // namespace Orv
