#pragma once
// Every registration step of the two built-in modules, in the order the
// module bodies call them: scripts see a module's names in the order they are
// registered, so a new row goes into the step of its table, at its place.
// Each step lives in the file named after its table; the wrappers it binds
// stay in that file's anonymous namespace.

namespace Orv {
namespace Scripting {

// --- "orv" (OrvModule.cpp) -------------------------------------------------------------------

// IsDebugMode, IsDebugUI, GetLang, IsSurveyBuild (OrvBuild.cpp).
void RegisterBuildQueries();
// GetLastVisitedScene, SetLastVisitedScene, GetFlagDifficulty (OrvPlayer.cpp).
void RegisterLocationRows();
// ExitGame (OrvApplication.cpp).
void RegisterExitGame();
// FinalizeItemUse, DragWStopRender (OrvInventory.cpp).
void RegisterItemUse();
// PauseGame (OrvScenes.cpp).
void RegisterPauseGame();
// SetLoadedFromExtraContent, GetLoadedFromExtraContent (OrvServices.cpp).
void RegisterExtraContentRows();
// GetEditionCode, GetLanguage, GetPlatform (OrvBuild.cpp).
void RegisterEditionRows();
// ClearProgressByStoryline to SaveGame (OrvPlayer.cpp).
void RegisterPlayerChangeRows();
// The enumeration DIFFICULTY (OrvPlayer.cpp).
void RegisterDifficulty();
// DeletePlayer to ClosePocketLater (OrvPlayer.cpp).
void RegisterPlayerRows();
// GetScene, GetGameScene, GetHiddenScene (OrvScenes.cpp).
void RegisterSceneQueries();
// The enumeration SCENELAYER (OrvScenes.cpp).
void RegisterSceneLayers();
// ChangeSceneByGuid, ChangeScene, DestroyScene (OrvScenes.cpp).
void RegisterSceneChanges();
// IsSoundEnabled to StopSoundBySceneUid (OrvSound.cpp).
void RegisterSoundRows();
// CInventoryItem, AddItem, RemoveItem, SyncItemWidgets, MergeGroupItems (OrvInventory.cpp).
void RegisterInventory();
// Then the log stream class PyAppLogger: BindPyAppLogger() of the script host
// (scripting/PyAppLogger.h).
// Angle, Vec2f, Vec2I32 (OrvValueTypes.cpp).
void RegisterAngle();
void RegisterVec2f();
void RegisterVec2I32();
// GetMouse, GetSurveyMode (OrvApplication.cpp).
void RegisterPointerRows();
// TColor (OrvValueTypes.cpp).
void RegisterColor();
// IsQuestStarted to ShowHintForQuest (OrvQuests.cpp).
void RegisterQuests();
// SetMessageBoxQuestGuid to UI_StartSkipCharging (OrvMessageBoxes.cpp).
void RegisterMessageBoxRows();
// CancelDrag, IsDragDropActive (OrvInventory.cpp).
void RegisterItemDrag();
// The enumeration DIALOGRESULT, then UI_SetDialogResult to UI_GetTutorialParams
// (OrvMessageBoxes.cpp).
void RegisterDialogResult();
void RegisterDialogRows();
// The OPT_ rows (OrvServices.cpp).
void RegisterOptionRows();
// OS_OpenUrlFromFile (OrvDesktop.cpp).
void RegisterDesktopRows();
// MusicEvent to WidgetIntersection: music, pictures, desktop extras, strings,
// scene-load scripts and the completeness report (OrvServices.cpp).
void RegisterMusicAndExtrasRows();

// --- "scenery" (SceneryModule.cpp) --------------------------------------------------------------

// CWidget, then the enumeration ALIGN (SceneryWidgets.cpp).
void RegisterWidget();
void RegisterAlign();
// CTextWidget (SceneryInterface.cpp), CInventoryWidget (OrvInventory.cpp),
// CTasklistWidget (SceneryInterface.cpp).
void RegisterTextWidget();
void RegisterInventoryWidget();
void RegisterTasklistWidget();
// Dependency and the enumeration SCENETYPE (SceneryScenes.cpp).
void RegisterDependency();
void RegisterSceneType();
// The enumeration BLENDING (SceneryWidgets.cpp).
void RegisterBlending();
// GetTextureUid (SceneryScenes.cpp).
void RegisterTextureUid();
// CScene (SceneryScenes.cpp), CUIScene (SceneryInterface.cpp).
void RegisterScene();
void RegisterUiScene();
// CPocketScene, CBaseGameScene, CHiddenScene; CCharacterDialogScene;
// CBaseHiddenScene; QueryWidget (SceneryScenes.cpp).
void RegisterGameScenes();
void RegisterCharacterDialogScene();
void RegisterBaseHiddenScene();
void RegisterQueryWidget();
// The enumeration ANIMATORFIELD and the animator factories AddEnvelopeAnimator
// to FollowPathAngleOffsetDir (SceneryAnimators.cpp).
void RegisterAnimatorField();
void RegisterAnimatorFactories();
// AddParticleAnimator (keyword arguments) and AddParticles (SceneryParticles.cpp).
void RegisterAddParticleAnimator();
void RegisterAddParticles();
// CAnimatorBase, CBezierPath, CPathAnimator, CEnvelopeAnimator, CDistortAnimator
// (SceneryAnimators.cpp).
void RegisterAnimatorClasses();
// TMatrix3, the value type of CWidget.GetTransformMatrix, after the module's
// own classes (SceneryWidgets.cpp).
void RegisterTransformMatrix();

} // namespace Scripting
} // namespace Orv
