// The rows of "orv" for the application's own services: the extra-content
// and wallpaper flags, the options, music, pictures and desktop extras, the
// string table, scene-load scripts and the completeness report of a scene.
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include <boost/python.hpp>

#include "Scenery/scene/BaseScene.h"
#include "Scenery/scene/UiScene.h"
#include "Scenery/widget/Polygon.h"
#include "Scenery/widget/Widget.h"
#include "app/Application.h"
#include "app/Options.h"
#include "data/GameData.h"
#include "data/Quest.h"
#include "data/SceneScriptStorage.h"
#include "platform/Log.h"
#include "platform/OS.h"
#include "platform/PathTemplate.h"
#include "quest/QuestEngine.h"
#include "quest/SavedGame.h"
#include "resources/ResourcePack.h"
#include "resources/Sprite.h"
#include "resources/TextureInfo.h"
#include "scripting/ScriptEngine.h"
#include "bindings/Registration.h"
#include "bindings/ScriptApplication.h"
#include "bindings/ScriptArgs.h"
#include "sound/SoundEngine.h"

namespace bp = boost::python;

namespace Orv {
namespace Scripting {

namespace {

// These rows carry script calls to the application, the settings, the sound, the picture files and
// the game data. Flags and options mostly go through OnApplication, with a fallback value for
// queries. The picture rows get a checked target from PicturePath and write so that a failure does
// not spoil an older picture. The completeness query walks from a scene to its child scenes along
// the navigation links, collects open quests in a report and logs it at the end. Three Register
// functions bind the rows, each called at its own place in the module.
typedef irr::core::vector2d<float> TVec2;
// Reaches Python as Vec2I32, as TVec2 does as Vec2f; a call that returns one needs that class
// registered by then.
typedef irr::core::vector2d<int> TVec2I;

// Null without an application as well as without game data, so a non-null result also proves that
// g_Application is set. SceneComplete relies on this.
CGameData* GameData() { return g_Application ? g_Application->GetGameData() : nullptr; }

// --- application flags ------------------------------------------------------------------

void SetLoadedFromExtraContent(bool on) {
    OnApplication("SetLoadedFromExtraContent", [&](CApplication& app) { app.SetLoadedFromExtraContent(on); });
}
bool GetLoadedFromExtraContent() {
    return OnApplication("GetLoadedFromExtraContent", false,
                         [](CApplication& app) { return app.GetLoadedFromExtraContent(); });
}
// No start switch forces the extra content in this build.
bool GetForceExtraContent() { return false; }
// This pair calls the free functions directly and so works without an application. The suffix Row
// keeps the names in Orv visible; without it each row would call itself.
void SetShowWallpapersRow(bool on) { SetShowWallpapers(on); }
bool GetShowWallpapersRow() { return GetShowWallpapers(); }
bool IsInCrossfadeState() {
    return OnApplication("IsInCrossfadeState", false, [](CApplication& app) { return app.IsFadeRunning(); });
}
// Answers (0, 0) without an application instead of raising, so a script that divides by the size
// must test it first. The dimension is repacked as a vector because that is the type Python knows.
TVec2 GetScreenSizeF() {
    if (!g_Application)
        return TVec2(0.f, 0.f);
    const irr::core::dimension2d<float> size = g_Application->GetScreenSizeF();
    return TVec2(size.Width, size.Height);
}
void ShowResolutionMessageRow() {
    OnApplication("ShowResolutionMessage", [](CApplication& app) { app.ShowResolutionMessage(); });
}
bool GetExternalDragActive() {
    return OnApplication("GetExternalDragActive", false, [](CApplication& app) { return app.IsExternalDragActive(); });
}
void SetExternalDragActive(bool on) {
    OnApplication("SetExternalDragActive", [&](CApplication& app) { app.SetExternalDragActive(on); });
}

// --- options ------------------------------------------------------------------------------
// The settings belong to the running application. Without any, the rows
// raise RuntimeError; under an application of another kind the getters
// answer the defaults and the setters do nothing.

bool OptGetCustomCursor() {
    return OnApplication("OPT_GetCustomCursor", true, [](CApplication&) { return OPT_GetCustomCursor(); });
}
bool OptGetFullScreen() {
    return OnApplication("OPT_GetFullScreen", false, [](CApplication&) { return OPT_GetFullScreen(); });
}
bool OptGetWideScreen() {
    return OnApplication("OPT_GetWideScreen", false, [](CApplication&) { return OPT_GetWideScreen(); });
}
// Under an application of another kind this and the other two volume getters read 0, which looks
// the same as a volume turned down fully.
float OptGetEffectsVolume() {
    return OnApplication("OPT_GetEffectsVolume", 0.f, [](CApplication&) { return OPT_GetEffectsVolume(); });
}
float OptGetMusicVolume() {
    return OnApplication("OPT_GetMusicVolume", 0.f, [](CApplication&) { return OPT_GetMusicVolume(); });
}
float OptGetEnvironmentVolume() {
    return OnApplication("OPT_GetEnvironmentVolume", 0.f, [](CApplication&) { return OPT_GetEnvironmentVolume(); });
}
// The pair becomes a vector with first as X and second as Y; the fallback has the same type, so
// both paths give a script the same kind of value.
TVec2I OptGetWideScreenMargin() {
    return OnApplication("OPT_GetWideScreenMargin", TVec2I(0, 0), [](CApplication&) {
        const std::pair<int, int> m = OPT_GetWideScreenMargin();
        return TVec2I(m.first, m.second);
    });
}
bool OptGetWindowScreenMode() {
    return OnApplication("OPT_GetWindowScreenMode", false, [](CApplication&) { return OPT_GetWindowScreenMode(); });
}
void OptSetCustomCursor(bool on) {
    OnApplication("OPT_SetCustomCursor", [&](CApplication&) { OPT_SetCustomCursor(on); });
}
void OptSetFullScreen(bool on) {
    OnApplication("OPT_SetFullScreen", [&](CApplication&) { OPT_SetFullScreen(on); });
}
void OptSetWideScreen(bool on) {
    OnApplication("OPT_SetWideScreen", [&](CApplication&) { OPT_SetWideScreen(on); });
}
// The volume is passed on as the script gave it. Limiting it to 0 to 1 is left to the OPT_ setter,
// as in the two rows below.
void OptSetEffectsVolume(float v) {
    OnApplication("OPT_SetEffectsVolume", [&](CApplication&) { OPT_SetEffectsVolume(v); });
}
void OptSetMusicVolume(float v) {
    OnApplication("OPT_SetMusicVolume", [&](CApplication&) { OPT_SetMusicVolume(v); });
}
void OptSetEnvironmentVolume(float v) {
    OnApplication("OPT_SetEnvironmentVolume", [&](CApplication&) { OPT_SetEnvironmentVolume(v); });
}

// --- music ----------------------------------------------------------------------------------

void MusicEventRow(const std::string& code) {
    // Only this music row tests for sound itself; the three below pass the call straight on.
    if (Orv::IsSoundEnabled())
        Orv::MusicEvent(code);
}
void StopMusicRow() { Orv::StopMusic(); }
float GetMusicPositionRow() { return Orv::GetMusicPosition(); }
void SaveMusicRow(const std::string& code) { Orv::SaveMusic(code); }

// --- pictures and desktop extras ---------------------------------------------------------------

void SetWallpaperRow(const std::string& texture) { Orv::SetWallpaper(TPathTemplate(texture)); }

// PicturePath appends this and SaveImageByName cuts the same number of bytes off again, so the two
// must go on using this one constant.
const char kPictureExtension[] = ".jpg";
// A picture is made beside its target under this name first.
const char kPartialPictureSuffix[] = ".partial.jpg";
// IsSafeFileName judges the bare name, before anything is appended. A name of the greatest
// accepted length must therefore leave room for ".jpg" and the temporary suffix together; a longer
// suffix stops the build here instead of failing at the player's.
static_assert(OS::FitsAfterSafeFileName(OS::NameBytes(kPictureExtension) + OS::NameBytes(OS::kTemporarySuffix)),
              "the temporary file of a picture must fit the longest picture name");
// The partial suffix takes the place of ".jpg" instead of following it, so only its own 12 bytes
// count here.
static_assert(OS::FitsAfterSafeFileName(OS::NameBytes(kPartialPictureSuffix)),
              "the partial picture must fit the longest picture name");

// The documents folder joined with name + ".jpg"; empty (with the log
// line) when the name cannot be a file name or there is no such folder.
std::string PicturePath(const std::string& name) {
    // The name may come from a script or be a widget id. It is tested before it is joined to the
    // folder, since a name with a path in it could lead elsewhere.
    if (!OS::IsSafeFileName(name)) {
        GetAppLog().BeginError() << "Can't save widget's image - bad name: " << name;
        GetAppLog();
        return std::string();
    }
    std::string folder;
    // Stands for the case that GetSpecialFolder returns an empty text without throwing; an
    // exception puts its own message in its place.
    std::string why = "none found or made";
    // The exception is caught so that both kinds of failure end in the one test for an empty
    // folder, and none of it reaches the script.
    try {
        folder = OS::GetSpecialFolder();
    } catch (const std::exception& e) {
        why = e.what();
    }
    // No folder must not mean the working folder.
    if (folder.empty()) {
        GetAppLog().BeginError() << "Can't save widget's image - no documents folder: " << why;
        GetAppLog();
        return std::string();
    }
    // For the name "cat" this is cat.jpg in the documents folder. Callers take a non-empty result
    // as leave to write.
    return JoinPath(folder, name + kPictureExtension);
}

// Shared by both picture rows: a missing widget is logged and the script goes on, with no Python
// error raised.
void WidgetIsNull() {
    GetAppLog().BeginError() << "Can't save widget's image - widget is null!";
    GetAppLog();
}

// Copies the stored bytes from the resource pack without decoding them, so it works only for a
// picture that has such a file in the pack. SaveImageByName goes through the sprite instead and
// needs no such file.
void SaveImage(const bp::object& widgetObject) {
    CWidget* widget = OptionalWidget(widgetObject, "SaveImage", "widget");
    if (!widget) {
        WidgetIsNull();
        return;
    }
    // The pointer is shared, so the texture stays alive while its path is read below.
    const boost::shared_ptr<CTextureInfo> texture = widget->FindTexture(widget->img);
    IResourcePack* pack = g_Application ? g_Application->GetResourcePack() : nullptr;
    if (!texture || !pack)
        return;
    // The picture file is looked for beside the texture: a texture path "a/b" leads to "a/b.j" in
    // the pack.
    const TPathTemplate source = texture->GetPath() + ".j";
    // Tested before PicturePath is called, so that the documents folder is not looked for, or
    // made, when there is nothing to copy.
    if (!pack->FileExists(source))
        return;
    // The widget id becomes the file name and has to pass the same test as a name given by a
    // script; a refusal is already logged there.
    const std::string target = PicturePath(widget->GetId());
    if (target.empty())
        return;
    std::string error;
    // The whole file is read into memory first and then written in one call, which fills error
    // when it fails.
    if (!OS::WriteFileAtomic(target, pack->GetResourceAsString(source), error)) {
        GetAppLog().BeginError() << "Can't save widget's image " << target << ": " << error;
        GetAppLog();
    }
}

// True only once the picture is in place, so that a script tells the player
// no more than what happened.
bool SaveImageByName(const bp::object& widgetObject, const std::string& name) {
    CWidget* widget = OptionalWidget(widgetObject, "SaveImageByName", "widget");
    if (!widget) {
        WidgetIsNull();
        return false;
    }
    // Tested apart from the other bad names so that the log tells a missing name from one that
    // cannot be a file name.
    if (name.empty()) {
        GetAppLog().BeginError() << "Can't save widget's image - name is null!";
        GetAppLog();
        return false;
    }
    const std::string target = PicturePath(name);
    if (target.empty())
        return false;
    // Holding the shared pointer keeps the sprite alive until the saving is done, whatever happens
    // to the widget's picture meanwhile.
    boost::shared_ptr<ISprite> sprite = widget->GetSprite();
    if (!sprite) {
        GetAppLog().BeginError() << "Can't save widget's image - widget " << widget->GetId()
                                 << " has no picture";
        GetAppLog();
        return false;
    }
    // The picture goes to a file beside the target first, so that a failed
    // write leaves the old picture in place.
    const std::string partial =
        target.substr(0, target.size() - OS::NameBytes(kPictureExtension)) + kPartialPictureSuffix;
    // For cat.jpg the picture is first written to cat.partial.jpg, in the same folder so that the
    // rename below stays within one file system. A failed save may leave a piece of a file behind,
    // hence the removal.
    if (!sprite->SaveToFile(partial)) {
        std::remove(partial.c_str());
        return false;
    }
    // On POSIX systems the rename replaces an existing target in one step, so a reader finds
    // either the old picture or the whole new one.
    if (std::rename(partial.c_str(), target.c_str()) != 0) {
        GetAppLog().BeginError() << "Can't save widget's image " << target;
        GetAppLog();
        // Without this a failed rename would leave the partial file in the player's folder.
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

// Kept as a row so that scripts which call it go on running; the file is neither opened nor
// tested.
void InstallScreensaver(const std::string& file) {
    GetAppLog() << "InstallScreensaver: installing " << file
                << " has no meaning on this system; nothing done";
}

// --- strings, scene-load scripts, completeness --------------------------------------------------

std::string GetStrByGuid(const std::string& uid, const std::string& code) {
    CGameData* data = GameData();
    if (!data)
        return std::string();
    // The entry is found by uid and code together. Its text is copied into the returned string, so
    // nothing points into the table afterwards.
    const TIntlText* text = data->m_strings.GetText(StringToGuid<GUID_STRING>(uid), code);
    return text ? text->text : std::string();
}

// The scripts are kept by location, so the same script name may stand for different scripts in two
// locations. An unknown location or name ends the call with nothing run or saved.
void ActivateSceneLoadScript(const std::string& location, const std::string& name) {
    CGameData* data = GameData();
    CSceneScriptStorage* store = data ? data->GetSceneScriptStorage(location) : nullptr;
    if (!store)
        return;
    TSceneLoadScriptPtr script;
    // Both the answer and the pointer are tested, as the script is used through the pointer right
    // after.
    if (!store->GetScriptByName(name, script) || !script)
        return;
    // Set before the script runs and not taken back when it fails, so a broken script still counts
    // as active when the list is saved below.
    script->active = true;
    // A Python error must not stay pending after the catch, or it would turn up later in the
    // calling script. ReportError deals with it, and when that answers false it is cleared by
    // hand.
    try {
        // The startup module's dictionary serves as both globals and locals. Names the script
        // defines thus stay there for later code, and its functions can see each other, which they
        // could not with a separate dictionary for locals.
        bp::object ns = CScriptEngine::GetStartupModule().attr("__dict__");
        bp::exec(script->script.c_str(), ns, ns);
    } catch (const bp::error_already_set&) {
        // A broken scene-load script is reported; the calling script goes on.
        if (!CScriptEngine::ReportError("ActivateSceneLoadScript " + name))
            PyErr_Clear();
    }
    // The interface scene keeps the list of active scripts with the game.
    if (CUIScene* ui = g_Application ? dynamic_cast<CUIScene*>(g_Application->GetScene(UI)) : nullptr)
        ui->SaveActiveScripts();
}

// Keyed by the quest's uid, so a quest appears once and the lines are logged in the order of the
// uids.
typedef std::map<GuidT<GUID_QUEST>, std::string> TReport;

// Answers for one scene and, through recursion, for its child scenes. The scene's own quests come
// first and the children are visited only when none of those is open; the first incomplete child
// ends the walk. The report and the set of visited scenes are shared by the whole recursion, so
// the caller must pass both in empty.
bool SceneComplete(const GuidT<GUID_SCENE>& scene, TReport& report, std::set<GuidT<GUID_SCENE>>& walk) {
    CGameData* data = GameData();
    boost::shared_ptr<TSceneInfoCacheItem> info;
    // A scene without a definition counts as incomplete. The caller and the loop over the links
    // look scenes up beforehand, so a uid from either normally passes.
    if (!data || !data->m_sceneInfoCache.Get(scene, info) || !info) {
        GetAppLog().BeginError() << "No scene definition for scen uid " << GuidToString(scene);
        GetAppLog();
        return false;
    }
    // A scene already on the walk counts as complete: a link back to it (or
    // a cycle of parents) would otherwise recurse without end.
    if (!walk.insert(scene).second)
        return true;
    // The prefix gives the path the form the cutting below expects, with the location as its third
    // part.
    const std::string full = "data/locations/" + info->path;
    std::string location;
    {
        // Takes the text between the second and third slash. For "data/locations/house/kitchen"
        // the slashes are at 4, 14 and 20, so 5 characters from 15 on give "house". With no third
        // slash, as for a path of just "house", everything after the second is taken.
        size_t a = full.find('/');
        size_t b = a == std::string::npos ? a : full.find('/', a + 1);
        size_t c = b == std::string::npos ? b : full.find('/', b + 1);
        if (b != std::string::npos)
            location = full.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1);
    }
    // Null when the location has no storage. The quests are still checked then, and only the walk
    // to the children is left out.
    CSceneScriptStorage* store = data->GetSceneScriptStorage(location);
    // g_Application needs no test here, because data came from it and is not null.
    CSavedGame* game = g_Application->GetSavedGame();
    // Without a saved game this stays null, and then no quest and no linked scene counts as
    // completed.
    Quest::CQuestEngine* engine = game ? &game->GetQuestEngine() : nullptr;

    bool incomplete = false;
    // The store holds the quests of all scenes, so each call goes through the full store and picks
    // out those of its own scene.
    if (Quest::CQuestGroupedStorage* quests = Quest::GetQuestStore()) {
        for (const auto& kv : quests->GetAll()) {
            const Quest::CQuest* q = kv.second;
            if (!q || q->scene != scene)
                continue;
            // Quests of these four kinds never hold a scene back and do not show up in the report.
            if (q->obj == Quest::OBJ_NONE || q->obj == Quest::OBJ_VISIT || q->obj == Quest::OBJ_TIMER ||
                q->obj == Quest::OBJ_YESNO)
                continue;
            if (engine && engine->IsQuestCompleted(kv.first))
                continue;
            // For a scene path "house/kitchen" the line begins with "[house/kitchen] quest", so
            // the log shows which scene the open quest belongs to.
            report[kv.first] = "[" + info->path + "] quest " + q->GetDescription() + " incomplete";
            // Noted instead of returned at once, so that the report gets all the open quests of
            // this scene.
            incomplete = true;
        }
    }
    if (incomplete)
        return false;
    // The links come from the store; without it there are no children to follow, and the scene's
    // own quests have already passed.
    if (!store)
        return true;
    for (const Generated::MNavLink& link : store->GetNavLinks()) {
        // Only links that start at this scene are of interest. One whose end is already marked
        // completed is skipped without a look at its quests, so that mark outweighs anything still
        // open there.
        if (link.startuid != scene || (engine && engine->IsSceneCompleted(link.enduid)))
            continue;
        boost::shared_ptr<TSceneInfoCacheItem> child;
        // The linked scene must name this one as its parent. A way back up or across to a
        // neighbour is thus not followed, and a link to an unknown scene is passed over without
        // making this one incomplete.
        if (!data->m_sceneInfoCache.Get(link.enduid, child) || !child || child->_parentuid != scene)
            continue;
        // The same set goes down with the recursion, so a child reached by two links is examined
        // once.
        if (!SceneComplete(link.enduid, report, walk))
            return false;
    }
    return true;
}

// Looks the scene up itself before the walk, both to answer false for an unknown uid without an
// error line and to have the path for the log.
bool IsSceneFullyCompleted(const std::string& uidText) {
    CGameData* data = GameData();
    const GuidT<GUID_SCENE> uid = StringToGuid<GUID_SCENE>(uidText);
    boost::shared_ptr<TSceneInfoCacheItem> info;
    if (!data || !data->m_sceneInfoCache.Get(uid, info) || !info)
        return false;
    // The report and the set are new for each call, so an earlier answer does not affect this one
    // and progress made since is seen.
    TReport report;
    std::set<GuidT<GUID_SCENE>> walk;
    const bool complete = SceneComplete(uid, report, walk);
    // Logged after the walk, so the scene's line comes directly before its quests. For a complete
    // scene it stands alone, as the report is then empty.
    GetAppLog() << "SCENE " << info->path;
    for (const auto& kv : report)
        GetAppLog() << kv.second;
    return complete;
}

// Both objects are converted before anything is compared, each with its own argument name, so that
// a complaint about a wrong type can say which of them was meant. A null widget is passed on to
// the comparison.
bool WidgetIntersectionRow(const bp::object& first, const bp::object& second, float tolerance) {
    CWidget* a = OptionalWidget(first, "WidgetIntersection", "first");
    CWidget* b = OptionalWidget(second, "WidgetIntersection", "second");
    return Orv::WidgetIntersection(a, b, tolerance);
}

} // namespace

// Bound apart from the other application rows because the module places these two names much
// earlier in its order.
void RegisterExtraContentRows() {
    bp::def("SetLoadedFromExtraContent", &SetLoadedFromExtraContent, bp::arg("loaded"),
            "Sets the application's loaded-from-extra-content flag (false at start, not stored).");
    bp::def("GetLoadedFromExtraContent", &GetLoadedFromExtraContent,
            "The application's loaded-from-extra-content flag.");
}

// The Python names keep the prefix OPT_ of the settings functions. The C++ rows are spelled
// differently so that they do not hide the functions they call.
void RegisterOptionRows() {
    bp::def("OPT_GetCustomCursor", &OptGetCustomCursor, "The setting \"customcursor\".");
    bp::def("OPT_GetFullScreen", &OptGetFullScreen, "The setting \"fullscreen\".");
    bp::def("OPT_GetWideScreen", &OptGetWideScreen, "The setting \"widescreen\".");
    bp::def("OPT_GetEffectsVolume", &OptGetEffectsVolume, "The setting \"fx_vol\" (0 to 1).");
    bp::def("OPT_GetMusicVolume", &OptGetMusicVolume, "The setting \"music_vol\" (0 to 1).");
    bp::def("OPT_GetEnvironmentVolume", &OptGetEnvironmentVolume, "The setting \"env_vol\" (0 to 1).");
    bp::def("OPT_GetWideScreenMargin", &OptGetWideScreenMargin,
            "The wide-screen margins (horizontal, vertical) as a Vec2I32, recomputed first.");
    bp::def("OPT_GetWindowScreenMode", &OptGetWindowScreenMode,
            "Whether the display was found in portrait orientation.");
    bp::def("OPT_SetCustomCursor", &OptSetCustomCursor, bp::arg("on"),
            "Sets \"customcursor\"; the next frame shows the game's own cursor or the system's.");
    bp::def("OPT_SetFullScreen", &OptSetFullScreen, bp::arg("on"),
            "Sets \"fullscreen\" and restarts the game in that mode when the desktop allows it, "
            "else shows the resolution message. The call returns either way; after a restart this copy "
            "closes, and a further call is refused with a log line, the setting left as the restart "
            "left it.");
    bp::def("OPT_SetWideScreen", &OptSetWideScreen, bp::arg("on"),
            "Sets \"widescreen\" and places the screen's widgets with the new margins.");
    bp::def("OPT_SetEffectsVolume", &OptSetEffectsVolume, bp::arg("volume"),
            "Sets \"fx_vol\" and the effects volume; a volume outside 0 to 1 is brought to the nearer end, "
            "NaN keeps the volume as it was.");
    bp::def("OPT_SetMusicVolume", &OptSetMusicVolume, bp::arg("volume"),
            "Sets \"music_vol\" and the music volume; a volume outside 0 to 1 is brought to the nearer end, "
            "NaN keeps the volume as it was.");
    bp::def("OPT_SetEnvironmentVolume", &OptSetEnvironmentVolume, bp::arg("volume"),
            "Sets \"env_vol\" and the environment volume; a volume outside 0 to 1 is brought to the nearer end, "
            "NaN keeps the volume as it was.");
}

// Scripts see these names in the order of the lines here, so a new row belongs at its place in
// that order.
void RegisterMusicAndExtrasRows() {
    bp::def("MusicEvent", &MusicEventRow, bp::arg("code"),
            "Plays the music event of that code when sound is enabled.");
    bp::def("StopMusic", &StopMusicRow, "Stops the current music.");
    bp::def("GetMusicPosition", &GetMusicPositionRow,
            "Play position over length of the current music; 0 without music, -1 when sound is off.");
    bp::def("SaveMusic", &SaveMusicRow, bp::arg("code"),
            "Copies the file of that music event to the user's documents folder.");
    bp::def("SetWallpaper", &SetWallpaperRow, bp::arg("texture"),
            "Makes the game texture of that path the desktop wallpaper.");
    bp::def("SaveImage", &SaveImage, bp::arg("widget"),
            "Copies the widget's picture file to the documents folder as <widget id>.jpg.");
    bp::def("SaveImageByName", &SaveImageByName, (bp::arg("widget"), bp::arg("name")),
            "Saves the widget's picture to the documents folder as <name>.jpg; the name must be a "
            "plain file name. True once the picture is saved.");
    bp::def("InstallScreensaver", &InstallScreensaver, bp::arg("file"),
            "Installing a screensaver has no meaning on this system: only logged.");
    bp::def("GetForceExtraContent", &GetForceExtraContent,
            "Whether the extra content is forced; always false in this build.");
    bp::def("SetShowWallpapers", &SetShowWallpapersRow, bp::arg("show"),
            "Sets the show-wallpapers flag (false at start, not stored).");
    bp::def("GetShowWallpapers", &GetShowWallpapersRow, "The show-wallpapers flag.");
    bp::def("IsInCrossfadeState", &IsInCrossfadeState, "Whether a cross-fade is running.");
    bp::def("GetScreenSizeF", &GetScreenSizeF, "The logical screen size as a Vec2f.");
    bp::def("ShowResolutionMessage", &ShowResolutionMessageRow,
            "Tells the player, once per run, that the desktop is too small for a window.");
    bp::def("GetExternalDragActive", &GetExternalDragActive, "The application's external-drag flag.");
    bp::def("SetExternalDragActive", &SetExternalDragActive, bp::arg("active"),
            "Sets the application's external-drag flag.");
    bp::def("GetStrByGuid", &GetStrByGuid, (bp::arg("uid"), bp::arg("code")),
            "The string-table text of (uid, code); \"\" when there is none.");
    bp::def("ActivateSceneLoadScript", &ActivateSceneLoadScript, (bp::arg("location"), bp::arg("name")),
            "Marks the location's scene-load script of that name active and runs it.");
    bp::def("IsSceneFullyCompleted", &IsSceneFullyCompleted, bp::arg("uid"),
            "Whether the scene's counting quests and those of its unfinished child scenes are "
            "completed; logs the scene and every incomplete quest.");
    bp::def("WidgetIntersection", &WidgetIntersectionRow,
            (bp::arg("first"), bp::arg("second"), bp::arg("tolerance")),
            "Whether the two widgets' screen areas overlap by more than tolerance times the "
            "smaller area; false when either is None.");
}

} // namespace Scripting
} // namespace Orv
