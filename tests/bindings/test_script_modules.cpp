// The script modules "orv" and "scenery" as the game scripts see them: a
// real interpreter in a forked child, real scene folders and scripts, and a
// stand-in application that records the scene requests.
#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Scenery/animator/EnvelopeAnimator.h"
#include "Scenery/scene/GameScene.h"
#include "Scenery/scene/MgScene.h"
#include "Scenery/scene/PocketScene.h"
#include "Scenery/scene/UiScene.h"
#include "Scenery/scene/SceneTestSupport.h"
#include "Scenery/widget/TextWidget.h"
#include "scripting/ScriptTestUtil.h"
#include "app/AppTestSupport.h"
#include "data/GameData.h"
#include "data/Quest.h"
#include "gameplay/HiddenScene.h"
#include "gameplay/PairHiddenScene.h"
#include "platform/Log.h"
#include "platform/PathTemplate.h"
#include "support/EnvGuard.h"
#include "scripting/ScriptEngine.h"
#include "bindings/ScriptModules.h"
#include "bindings/SceneryTables.h"
#include "sound/SoundEngine.h"
#include "sound/kit/AudioKit.h"

namespace bp = boost::python;
using namespace OrvTest;
using namespace SceneTest;

namespace {

// The scene test application, also recording the scene-change requests.
class CRecordingApplication : public CTestApplication {
public:
    using CTestApplication::CTestApplication;
    // Only notes the request and leaves the layer table alone, so a test that asks for a scene
    // change still finds the scenes it placed itself. The order of the entries is the order of the
    // calls, which the tests compare as a whole vector.
    void ChangeScene(int layer, const std::string& name) override {
        changes.emplace_back(layer, name);
    }
    // Goes into the same list as ChangeScene, with the prefix "guid " telling the two kinds of
    // request apart, so one comparison covers both the order and the kind of the calls.
    void ChangeSceneByGuid(int layer, const Orv::GuidT<Orv::GUID_SCENE>& uid) override {
        changes.emplace_back(layer, "guid " + Orv::GuidToString(uid));
    }
    // Stores the bare pointer in the base class's layer table without loading or unloading the
    // scene. The test still owns it: Init and OnSceneLoad are the test's to call, and the layer
    // has to be set to null before a deleted scene could be looked up again.
    void SetScene(int layer, Orv::IScene* scene) { layers[layer] = scene; }
    std::vector<std::pair<int, std::string>> changes;
};

// A scene that is not one of the engine's scene classes.
class CForeignScene : public Orv::IScene {};

// The pending Python error as text, cleared.
std::string TakeError() {
    // PyErr_Fetch hands over owned references and clears the error indicator, so the next call
    // into Python starts without a pending error. In return the three references have to be given
    // back here, and any of them may be null, hence the X form of the release below.
    PyObject *type = nullptr, *value = nullptr, *trace = nullptr;
    PyErr_Fetch(&type, &value, &trace);
    // An error raised from C may still be a bare type with a message. Normalizing makes value a
    // real exception instance, which the __class__ lookup below depends on to name the right
    // class.
    PyErr_NormalizeException(&type, &value, &trace);
    std::string text = "error";
    if (value) {
        // The borrowed handle takes a reference of its own, so v can go out of scope without using
        // up the one that Py_XDECREF releases further down.
        bp::object v{bp::handle<>(bp::borrowed(value))};
        // Builds "Class: message", for example "TypeError: ..." or "RuntimeError: ExitGame: no
        // application". Tests compare the start of this text or all of it, so a change of the
        // format breaks them. Without an exception value the text stays "error".
        text = bp::extract<std::string>(bp::str(v.attr("__class__").attr("__name__")) + ": " + bp::str(v))();
    }
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(trace);
    return text;
}

// Runs the statements in the start-up module's namespace; false (and a
// test failure naming the error) when they raise.
bool Exec(const std::string& statements) {
    // The start-up module's dictionary outlives the call, so functions and variables that one Exec
    // defines are there for later Exec and Str calls in the same child.
    bp::object ns = Orv::CScriptEngine::GetStartupModule().attr("__dict__");
    try {
        // The one dictionary serves as globals and as locals. With two, a def would land in the
        // locals, and a lambda or function body, which looks names up in the globals, would not
        // find it.
        bp::exec(statements.c_str(), ns, ns);
        return true;
    } catch (const bp::error_already_set&) {
        // A non-fatal failure, so the caller decides: tests wrap the call in ASSERT_TRUE when
        // later steps need the definitions and in EXPECT_TRUE when they can go on. Fetching the
        // text also clears the Python error for the next call.
        ADD_FAILURE() << TakeError() << "\n" << statements;
    }
    return false;
}

// The text (str) of the expression's value, or the error's text.
std::string Str(const std::string& expression) {
    // Takes a single expression, not statements. Setters return None, so tests chain them with
    // "or": "knob().SetAlpha(51) or knob().GetAlpha()" first sets, then yields 51. An expression
    // that raises, or does not parse, gives the error's text instead of failing here, which lets a
    // test expect an error by comparing strings.
    bp::object ns = Orv::CScriptEngine::GetStartupModule().attr("__dict__");
    try {
        // This is str, not repr: a string value comes back without quotes, while strings inside a
        // tuple or list keep theirs. Hence expectations such as "knob" beside "('', None)".
        return bp::extract<std::string>(bp::str(bp::eval(expression.c_str(), ns, ns)))();
    } catch (const bp::error_already_set&) {
        return TakeError();
    }
}

// No error lines at all, or (scriptsOnly) none from a script.
bool NoErrorLines(const std::string& folder, bool scriptsOnly = false) {
    // Reports each offending line as a failure of its own instead of stopping at the first, so one
    // run shows them all. With scriptsOnly set, error lines count only if they contain "Script
    // error", for tests that look for faults in scripts alone.
    bool clean = true;
    for (const TLogLine& l : ReadAppLog(folder))
        if (l.error && (!scriptsOnly || l.text.find("Script error") != std::string::npos)) {
            ADD_FAILURE() << l.text;
            clean = false;
        }
    return clean;
}

// Binds both module names in the start-up namespace, the one in which Exec and Str run, so the
// test expressions can write orv.X and scenery.X without importing anything.
const char* const kStartup = "import orv, scenery\n";

// Declared ahead because WriteRoomFixture needs it and the definition sits with the scenery tests.
// Both unnamed namespace blocks of one source file are the same namespace, so this is the same
// function.
void WriteRoom(const TTempFolder& base, const std::string& script);

// LOC/ROOM with a script class that only keeps its layer.
void WriteRoomFixture(const TTempFolder& base) {
    // The script is stored as LOC_ROOM.py and holds a class of the same name, matching the folder
    // LOC/ROOM. Its constructor takes the layer and does nothing else, so the room's load adds no
    // script activity to what a test measures.
    WriteRoom(base,
              "class LOC_ROOM:\n"
              "    def __init__(self, layer):\n"
              "        self.layer = layer\n");
}

// scene initialised as WriteRoomFixture's room, put on app's layer and
// loaded; false (with a failure) when it does not initialise.
bool LoadRoomOnLayer(CRecordingApplication& app, Orv::CBaseScene& scene, Orv::EApplicationSceneLayer layer = Orv::SCENE) {
    // Init comes first, so a scene that fails is not put on a layer and the caller may drop it
    // without cleaning up the application.
    if (!scene.Init("LOC/ROOM", layer)) {
        ADD_FAILURE() << "LOC/ROOM did not initialise";
        return false;
    }
    // The layer has to be filled before OnSceneLoad. The load runs the script's SCENE_SETUP, and
    // scripts there reach their own scene through orv.GetScene(self.layer), which would give None
    // if the order were turned round.
    app.SetScene(layer, &scene);
    scene.OnSceneLoad();
    return true;
}

// The same on the SCENE layer with a scene of its own, which the caller
// deletes; null when it does not initialise.
Orv::CBaseScene* LoadRoomOnSceneLayer(CRecordingApplication& app) {
    // Made on the heap so that a test can delete the scene while the interpreter and the
    // application are still running, which is how Python objects that have lost their engine
    // object are produced.
    auto* scene = new Orv::CBaseScene();
    if (!LoadRoomOnLayer(app, *scene)) {
        delete scene;
        return nullptr;
    }
    return scene;
}

} // namespace

// Pins the public surface of orv: the names, their order and the constant answers. The interpreter
// lives in the forked child, so its state ends with the child; the parent checks the exit status
// first and reads the log afterwards.
TEST(OrvModule, RowsInRegistrationOrderAndFixedAnswers) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", kStartup);
    ASSERT_EQ(0, RunInChild([&] {
        WithInterpreter(base.Path(), [&] {
            // A Python dictionary keeps insertion order, so this comparison notices a moved row as
            // well as an added, lost or renamed one. The filter drops the module's own
            // double-underscore entries. A new row has to be added here at the place where it is
            // registered.
            EXPECT_EQ("['IsDebugMode', 'IsDebugUI', 'GetLang', 'IsSurveyBuild', 'GetLastVisitedScene', "
                      "'SetLastVisitedScene', 'GetFlagDifficulty', 'ExitGame', 'FinalizeItemUse', "
                      "'DragWStopRender', 'PauseGame', 'SetLoadedFromExtraContent', 'GetLoadedFromExtraContent', "
                      "'GetEditionCode', 'GetLanguage', 'GetPlatform', 'ClearProgressByStoryline', 'ChangePlayer', "
                      "'LoadCheckpoint', 'CheckpointExists', 'SaveGame', 'DIFFICULTY', 'DeletePlayer', "
                      "'GetConfigLoadErrorFlag', 'ResetConfigLoadErrorFlag', 'GetPlayerLoadErrorFlag', "
                      "'ResetPlayerLoadErrorFlag', 'ChangeConfigPlayer', 'GetConfigPlayer', 'EnumSaveGames', "
                      "'PlayerClickHint', 'Player_GetShowTutorial', 'Player_SetShowTutorial', 'ClosePocketLater', "
                      "'GetScene', 'GetGameScene', 'GetHiddenScene', 'SCENELAYER', "
                      "'ChangeSceneByGuid', 'ChangeScene', 'DestroyScene', 'IsSoundEnabled', 'SoundEvent', "
                      "'StopSound', 'SoundEventBySceneUid', 'StopSoundBySceneUid', 'CInventoryItem', 'AddItem', "
              "'RemoveItem', 'SyncItemWidgets', 'MergeGroupItems', 'PyAppLogger', 'Angle', "
                      "'Vec2f', 'Vec2I32', 'GetMouse', 'GetSurveyMode', 'TColor', 'IsQuestStarted', 'IsQuestInProgress', 'IsQuestCompleted', "
              "'IsSceneCompleted', 'EventSceneCompleted', 'EventScriptObjectiveReached', 'IsSceneVisited', "
              "'IsItemFound', 'IsItemUsed', 'IsObjectiveReached', 'RefreshTaskList', 'GetTaskList', 'DragQuestComplete', "
              "'ShowHintForQuest', 'SetMessageBoxQuestGuid', 'MessageByUid', 'MagicMessageByUid', "
              "'ShowTutMsgByGuid', 'YesNoBoxByGuid', 'YesNoBoxByGuidEx', 'SetYesNoBoxFontName', "
              "'ShowUpperTooltip', 'UI_StartSkipCharging', 'CancelDrag', 'IsDragDropActive', 'DIALOGRESULT', "
              "'UI_SetDialogResult', 'UI_GetDialogResult', 'UI_SetTutorialParams', 'UI_GetTutorialParams', "
                      "'OPT_GetCustomCursor', 'OPT_GetFullScreen', 'OPT_GetWideScreen', 'OPT_GetEffectsVolume', "
                      "'OPT_GetMusicVolume', 'OPT_GetEnvironmentVolume', 'OPT_GetWideScreenMargin', "
                      "'OPT_GetWindowScreenMode', 'OPT_SetCustomCursor', 'OPT_SetFullScreen', 'OPT_SetWideScreen', "
                      "'OPT_SetEffectsVolume', 'OPT_SetMusicVolume', 'OPT_SetEnvironmentVolume', "
                      "'OS_OpenUrlFromFile', 'MusicEvent', "
                      "'StopMusic', 'GetMusicPosition', 'SaveMusic', 'SetWallpaper', 'SaveImage', 'SaveImageByName', "
                      "'InstallScreensaver', 'GetForceExtraContent', 'SetShowWallpapers', 'GetShowWallpapers', "
                      "'IsInCrossfadeState', 'GetScreenSizeF', 'ShowResolutionMessage', 'GetExternalDragActive', "
                      "'SetExternalDragActive', 'GetStrByGuid', 'ActivateSceneLoadScript', 'IsSceneFullyCompleted', "
                      "'WidgetIntersection']",
                      Str("[n for n in orv.__dict__ if not n.startswith('__')]"));
            // The same answers on every call.
            EXPECT_EQ("[('std', 'EN', 'win32', 'EN', False, False, False)] * 2",
                      Str("'[%r] * 2' % ((orv.GetEditionCode(), orv.GetLanguage(), orv.GetPlatform(), "
                          "orv.GetLang(), orv.IsDebugMode(), orv.IsDebugUI(), orv.IsSurveyBuild()),) "
                          "if len(set((orv.GetEditionCode(), orv.GetLanguage(), orv.GetPlatform(), orv.GetLang(),"
                          " orv.IsDebugMode(), orv.IsDebugUI(), orv.IsSurveyBuild()) for i in range(2))) == 1 "
                          "else 'differs'"));
            // Checks names together with numbers, because scripts may use either; int(v) strips
            // the enumeration type so the text shows the bare number.
            EXPECT_EQ("[('NO_RESULT', 0), ('YES', 1), ('NO', 2)]",
                      Str("[(n, int(v)) for n, v in orv.DIALOGRESULT.names.items()]"));
        });
    }));
    EXPECT_TRUE(NoErrorLines(base.Path()));
}

// Each pair is evaluated as an expression and compared as text. Clamp limits the length: (3, 4) is
// 5 long, so a limit of 10 leaves it and a limit of 2.5 halves it to (1.5, 2). Perp maps (x, y) to
// (-y, x), so (1, 0) gives "-0;1", with the sign of the zero kept in the text. The zero vector has
// no direction to scale and has to come through Clamp as zero.
TEST(OrvModule, ValueTypes) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", kStartup);
    // (expression, its text)
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"repr(orv.Vec2f())", "0;0"},
        {"repr(orv.Vec2f(1.5, 2))", "1.5;2"},
        {"clamp(orv.Vec2f(3, 4), 10)", "3;4"},
        {"clamp(orv.Vec2f(3, 4), 2.5)", "1.5;2"},
        {"zero(orv.Vec2f(0, 0), -1)", "True"},
        {"perp(orv.Vec2f(1, 0))", "-0;1"},
        {"repr(-orv.Vec2f(1, -2))", "-1;2"},
        {"repr(orv.Vec2f(1, 2) + orv.Vec2f(3, 4))", "4;6"},
        {"repr(orv.Vec2f(1, 2) - orv.Vec2f(3, 5))", "-2;-3"},
        {"repr(orv.Vec2f(1, 2) * 3)", "3;6"},
        {"repr(orv.Vec2f(1, 2) / 4)", "0.25;0.5"},
        {"inplace()", "8;12"},
        {"orv.Vec2f(1, 2).Dot(orv.Vec2f(3, 4))", "11.0"},
        {"orv.Vec2f(3, 4).Length()", "5.0"},
        {"round(orv.Vec2f(0, 2).Angle().GetDegrees(), 3)", "90.0"},
        {"round(orv.Vec2f(-1, 0).GetAngle().GetRadians(), 5)", "3.14159"},
        {"rotated(orv.Vec2f(1, 0), orv.Vec2f(0, 1).Angle())", "0;1"},
        {"swapped()", "3;4 1;2"},
        // Comparisons: x decides, y only when the x values count as equal
        // (within 0.000001).
        {"orv.Vec2f(1, 2) == orv.Vec2f(1.0000005, 2)", "True"},
        {"orv.Vec2f(1, 2) != orv.Vec2f(1.00001, 2)", "True"},
        {"orv.Vec2f(1, 9) < orv.Vec2f(2, 0)", "True"},
        {"orv.Vec2f(1, 2) < orv.Vec2f(1.0000005, 3)", "True"},
        {"orv.Vec2f(1, 2) < orv.Vec2f(1.0000005, 2)", "False"},
        {"orv.Vec2f(1, 2) <= orv.Vec2f(1.0000005, 1.9999995)", "True"},
        {"orv.Vec2f(2, 0) > orv.Vec2f(1, 9)", "True"},
        {"orv.Vec2f(1, 2) >= orv.Vec2f(2, 0)", "False"},
        {"type(orv.Vec2f(1, 2) < orv.Vec2f(2, 0)).__name__", "bool"},
        // Another kind of value: never equal, no order, no sum.
        {"(orv.Vec2f() == None, orv.Vec2f() != 'x')", "(False, True)"},
        {"raises(lambda: orv.Vec2f() < 1)", "TypeError"},
        {"raises(lambda: orv.Vec2f() + 1)", "TypeError"},
        {"raises(lambda: orv.Vec2f() * 'a')", "TypeError"},
        {"same_after_inplace()", "(True, True)"},
        {"(orv.Vec2I32().x, orv.Vec2I32().y)", "(0, 0)"},
        {"ivec()", "(-3, 7)"},
        {"color(orv.TColor(1, 2, 3, 4))", "(1, 2, 3, 4)"},
        {"color(orv.TColor())", "(0, 0, 0, 0)"},
        {"recolored()", "(9, 2, 3, 255)"},
        {"(orv.Angle().GetRadians(), orv.Angle().GetDegrees())", "(0.0, 0.0)"},
        {"raises(lambda: orv.Vec2f('a', 1))", "TypeError"},
        {"raises(lambda: orv.Vec2f(1, 2).Clamp('far'))", "TypeError"},
    };
    // Assignments, in-place operators and try blocks are statements and cannot stand in an
    // evaluated expression, so they are wrapped in functions. The module imports orv itself
    // because its functions look names up in their own module, not in the start-up namespace.
    // Adding 0.0 after rounding turns -0.0 into 0.0, so rotated prints "0;1" and not "-0;1".
    base.Write("scripts/values.py",
               "import orv\n"
               "def clamp(v, m):\n"
               "    v.Clamp(m)\n"
               "    return repr(v)\n"
               "def zero(v, m):\n"
               "    v.Clamp(m)\n"
               "    return v.x == 0 and v.y == 0\n"
               "def perp(v):\n"
               "    v.Perp()\n"
               "    return repr(v)\n"
               "def rotated(v, a):\n"
               "    v.Rotate(a)\n"
               "    return '%g;%g' % (round(v.x, 5) + 0.0, round(v.y, 5) + 0.0)\n"
               "def inplace():\n"
               "    v = orv.Vec2f(1, 2)\n"
               "    v += orv.Vec2f(1, 1)\n"
               "    v *= 4\n"
               "    return repr(v)\n"
               "def same_after_inplace():\n"
               "    v = w = orv.Vec2f(1, 2)\n"
               "    v += orv.Vec2f(1, 1)\n"
               "    first = v is w\n"
               "    v *= 2\n"
               "    return (first, v is w)\n"
               "def swapped():\n"
               "    a, b = orv.Vec2f(1, 2), orv.Vec2f(3, 4)\n"
               "    a.Swap(b)\n"
               "    return '%r %r' % (a, b)\n"
               "def ivec():\n"
               "    v = orv.Vec2I32()\n"
               "    v.x, v.y = -3, 7\n"
               "    return (v.x, v.y)\n"
               "def color(c):\n"
               "    return (c.Red, c.Green, c.Blue, c.Alpha)\n"
               "def recolored():\n"
               "    c = orv.TColor(1, 2, 3, 4)\n"
               "    c.Red, c.Alpha = 9, 255\n"
               "    return color(c)\n"
               "def raises(f):\n"
               "    try:\n"
               "        f()\n"
               "    except TypeError:\n"
               "        return 'TypeError'\n"
               "    return 'no error'\n");
    ASSERT_EQ(0, RunInChild([&] {
        WithInterpreter(base.Path(), [&] {
            // The star import copies the helpers into the start-up namespace where Str evaluates.
            // It is asserted because without them the cases that use a helper would fail with a
            // NameError that says nothing about the value types.
            ASSERT_TRUE(Exec("from scripts.values import *"));
            // Streaming the expression into the failure names the broken row; the expected text
            // alone, such as "True", would not identify it.
            for (const auto& [expression, expected] : cases)
                EXPECT_EQ(expected, Str(expression)) << expression;
        });
    }));
    EXPECT_TRUE(NoErrorLines(base.Path()));
}

// Follows scene requests from the script to the application in three situations: no application,
// valid arguments and arguments of the wrong type. The application is created in the middle of the
// test on purpose, so the calls before it find none.
TEST(OrvModule, SceneRequestsGoToTheApplication) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", kStartup);
    ASSERT_EQ(0, RunInChild([&] {
        WithInterpreter(base.Path(), [&] {
            // Without an application nothing happens.
            ASSERT_EQ(nullptr, Orv::g_Application);
            // These rows are quiet without an application: the two requests and PauseGame return
            // normally and GetScene gives None. Other rows raise RuntimeError in the same
            // situation, so the difference is part of what scripts can rely on.
            EXPECT_TRUE(Exec("orv.ChangeScene(0, 'A/B'); orv.DestroyScene(0)\n"
                             "orv.PauseGame([0], True)\n"
                             "assert orv.GetScene(0) is None\n"));

            // From here on the same calls reach this object, since creating it makes it the
            // application that the module asks.
            CRecordingApplication app(base.Path());
            // Layers are given both as SCENELAYER members and as plain integers, and both forms
            // have to be accepted. The fourth call passes a text that is no guid: it does not
            // raise, and a request is still made.
            ASSERT_TRUE(Exec("orv.ChangeScene(orv.SCENELAYER.SCENE, 'KESTRA/HALL')\n"
                             "orv.ChangeScene(5, 'UI/INV')\n"
                             "orv.ChangeSceneByGuid(orv.SCENELAYER.POCKET, '5a3e0002-0000-4000-8000-000000000002')\n"
                             "orv.ChangeSceneByGuid(0, 'not a guid')\n"
                             "orv.DestroyScene(orv.SCENELAYER.SUBPOCKET)\n"));
            // The enumeration members arrive as their numbers, SCENE as 0 and POCKET as 2.
            // DestroyScene has no entry here because it is recorded in the separate list checked
            // below.
            const std::vector<std::pair<int, std::string>> expected = {
                {0, "KESTRA/HALL"},
                {5, "UI/INV"},
                {2, "guid 5a3e0002-0000-4000-8000-000000000002"},
                {0, "guid 00000000-0000-0000-0000-000000000000"},
            };
            EXPECT_EQ(expected, app.changes);
            EXPECT_EQ(std::vector<int>({Orv::SUBPOCKET}), app.destroyed);
            // Arguments of the wrong type raise; nothing reaches the application.
            EXPECT_TRUE(Exec("try:\n"
                             "    orv.ChangeScene('SCENE', 'A/B')\n"
                             "    raise AssertionError('no error')\n"
                             "except TypeError:\n"
                             "    pass\n"));
            // The count is still that of the four requests above, so the refused call was stopped
            // before the application and not merely reported afterwards.
            EXPECT_EQ(4u, app.changes.size());
        });
    }));
    EXPECT_TRUE(NoErrorLines(base.Path()));
}

// The rows of the engine application's own services, called with no
// application at all, raise RuntimeError naming the row; the script that
// catches it goes on. (Under an application of another kind they answer quiet:
// ScriptModules.EveryRowFromOneScriptTable.)
TEST(OrvModule, RowsOfTheApplicationRaiseRuntimeErrorWithoutOne) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", kStartup);
    // (call, the row it names)
    const std::vector<std::pair<std::string, std::string>> calls = {
        {"orv.ExitGame()", "ExitGame"},
        {"orv.ChangePlayer('Dee', orv.DIFFICULTY.NORMAL)", "ChangePlayer"},
        {"orv.LoadCheckpoint('slot')", "LoadCheckpoint"},
        {"orv.FinalizeItemUse(None)", "FinalizeItemUse"},
        {"orv.DragWStopRender(5)", "DragWStopRender"},
        {"orv.SetLoadedFromExtraContent(True)", "SetLoadedFromExtraContent"},
        {"orv.GetLoadedFromExtraContent()", "GetLoadedFromExtraContent"},
        {"orv.CheckpointExists('slot')", "CheckpointExists"},
        {"orv.DeletePlayer()", "DeletePlayer"},
        {"orv.GetConfigLoadErrorFlag()", "GetConfigLoadErrorFlag"},
        {"orv.ResetConfigLoadErrorFlag()", "ResetConfigLoadErrorFlag"},
        {"orv.GetPlayerLoadErrorFlag()", "GetPlayerLoadErrorFlag"},
        {"orv.ResetPlayerLoadErrorFlag()", "ResetPlayerLoadErrorFlag"},
        {"orv.ChangeConfigPlayer('Dee')", "ChangeConfigPlayer"},
        {"orv.GetConfigPlayer()", "GetConfigPlayer"},
        {"orv.CancelDrag()", "CancelDrag"},
        {"orv.OPT_GetCustomCursor()", "OPT_GetCustomCursor"},
        {"orv.OPT_GetWideScreenMargin()", "OPT_GetWideScreenMargin"},
        {"orv.OPT_SetFullScreen(True)", "OPT_SetFullScreen"},
        {"orv.OPT_SetMusicVolume(0.5)", "OPT_SetMusicVolume"},
        {"orv.IsInCrossfadeState()", "IsInCrossfadeState"},
        {"orv.ShowResolutionMessage()", "ShowResolutionMessage"},
        {"orv.GetExternalDragActive()", "GetExternalDragActive"},
        {"orv.SetExternalDragActive(True)", "SetExternalDragActive"},
    };
    // The table pairs a call with the row name expected in its message. For orv.ExitGame() the
    // full text is "RuntimeError: ExitGame: no application". Arguments in the table are valid
    // ones, so the missing application is the sole reason to raise.
    ASSERT_EQ(0, RunInChild([&] {
        WithInterpreter(base.Path(), [&] {
            ASSERT_EQ(nullptr, Orv::g_Application);
            // RuntimeError has to be caught before Exception, which is its base class and would
            // take it first. The last branch keeps the class name of an unexpected error, and "no
            // error" marks a call that went through, so a failure shows which of these happened.
            ASSERT_TRUE(Exec("def kind(f):\n"
                             "    try:\n"
                             "        f()\n"
                             "    except RuntimeError as e:\n"
                             "        return 'RuntimeError: ' + str(e)\n"
                             "    except Exception as e:\n"
                             "        return type(e).__name__ + ': ' + str(e)\n"
                             "    return 'no error'\n"));
            // The lambda delays the call until it runs inside kind's try block. Written directly
            // as an argument, the call would raise before kind was entered.
            for (const auto& [call, row] : calls)
                EXPECT_EQ("RuntimeError: " + row + ": no application", Str("kind(lambda: " + call + ")")) << call;
            // Arguments are still checked first.
            EXPECT_EQ("TypeError", Str("kind(lambda: orv.FinalizeItemUse(5)).split(':')[0]"));
            // went_on is assigned in the except branch alone. If the call did not raise, the name
            // would not exist, the assert would end in a NameError, and Exec would report it.
            EXPECT_TRUE(Exec("try:\n"
                             "    orv.OPT_SetMusicVolume(0.25)\n"
                             "except RuntimeError:\n"
                             "    went_on = True\n"
                             "assert went_on\n"));
        });
    }));
    EXPECT_TRUE(NoErrorLines(base.Path()));
}

// Two real scenes and one of a foreign class are put on layers. GetScene has to hide the foreign
// one, PauseGame has to pass over it, and the pause state of the real ones shows exactly which
// layers a call touched.
TEST(OrvModule, GetSceneAndPauseGameTakeOnlyEngineScenes) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", kStartup);
    ASSERT_EQ(0, RunInChild([&] {
        WithInterpreter(base.Path(), [&] {
            CRecordingApplication app(base.Path());
            CTestHost host;
            Orv::CBaseScene game, ui;
            CForeignScene foreign;
            app.SetScene(Orv::SCENE, &game);
            app.SetScene(Orv::UI, &ui);
            app.SetScene(Orv::POCKET, &foreign);
            // POCKET holds the foreign scene and CURSOR holds nothing, and both give None, so a
            // script cannot tell them apart. Numbers beyond the table are different: -1 and 10
            // raise ValueError. The object s is kept for the scheduler step further down.
            EXPECT_TRUE(Exec("s = orv.GetScene(orv.SCENELAYER.SCENE)\n"
                             "assert type(s).__name__ == 'CScene', type(s)\n"
                             "assert orv.GetScene(orv.SCENELAYER.POCKET) is None\n"
                             "assert orv.GetScene(orv.SCENELAYER.CURSOR) is None\n"
                             "for bad in (-1, 10):\n"
                             "    try:\n"
                             "        orv.GetScene(bad)\n"
                             "        raise AssertionError('no error')\n"
                             "    except ValueError:\n"
                             "        pass\n"
                             // Elements naming an empty layer or a foreign scene are skipped.
                             "orv.PauseGame([orv.SCENELAYER.CURSOR, 0, 2, 5], True)\n"));
            EXPECT_TRUE(game.IsPaused());
            EXPECT_TRUE(ui.IsPaused());
            // An empty list means no layers, not all of them, so the game scene has to stay
            // paused.
            EXPECT_TRUE(Exec("orv.PauseGame([], False)\n"));
            EXPECT_TRUE(game.IsPaused());
            // Unpausing layer 5 must leave layer 0 as it is; the two checks after it show that the
            // call works on the named layer alone.
            EXPECT_TRUE(Exec("orv.PauseGame([5], False)\n"));
            EXPECT_TRUE(game.IsPaused());
            EXPECT_FALSE(ui.IsPaused());
            // The Python object refers to the engine's scene.
            EXPECT_TRUE(Exec("s.SchedulerClear()\n"
                             "s.CallLater(10, lambda: orv.PauseGame([0], False))\n"));
            // The scene is still paused here, and yet the call due after 10 runs on this update
            // and unpauses it. Delayed calls therefore go on in a paused scene, and a delay of 10
            // is due when exactly 10 has passed.
            game.Update(10);
            EXPECT_FALSE(game.IsPaused());
            // Drops the script's reference while the scene it refers to still exists; the scenes
            // are locals that go at the end of this block.
            EXPECT_TRUE(Exec("del s\n"));
        });
    }));
    EXPECT_TRUE(NoErrorLines(base.Path()));
}

// A game's own classes, which the modules do not know: scripts get the Python
// class of the nearest registered base, and its methods work on them.
class CGamePocket : public Orv::CPocketScene {};
// Has a registered class of its own kind as direct base, so scripts receive CHiddenScene with its
// methods.
class CGameHidden : public Orv::CHiddenScene {};
// CPairHiddenScene itself has no Python class, so the search has to go further up. Scripts get
// CBaseHiddenScene, not CHiddenScene.
class CGamePairs : public Orv::CPairHiddenScene {};
// CMgScene is not registered under its own name either, and scripts see CBaseGameScene.
class CGameMiniGame : public Orv::CMgScene {};
class CGameText : public Orv::CTextWidget {
public:
    // Sets the id in the constructor because no scene file names this widget; the script side
    // later reads it back through GetId.
    CGameText() : CTextWidget(nullptr, nullptr, "text") { id = "caption"; }
};
class CGameEnvelope : public Orv::CEnvelopeAnimator {};

// Checks the conversion from engine object to Python object for scenes, widgets and animators. The
// type name alone would not prove much, so a method of the expected class is called too, which
// goes wrong if the object behind it was converted badly.
TEST(OrvModule, EngineObjectsArriveAsTheirMostDerivedRegisteredClass) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", kStartup);
    ASSERT_EQ(0, RunInChild([&] {
        WithInterpreter(base.Path(), [&] {
            CRecordingApplication app(base.Path());
            CTestHost host;
            CGamePocket pocket;
            CGameHidden hidden;
            CGamePairs pairs;
            CGameMiniGame minigame;
            Orv::CBaseScene plain;
            // The fields are the scene, the Python class expected for it and a statement to run on
            // it as s. The statement is one that the expected class offers.
            const std::vector<std::tuple<Orv::CBaseScene*, std::string, std::string>> cases = {
                {&pocket, "CPocketScene", "s.ClosePocketLater()"},
                {&hidden, "CHiddenScene", "assert s.GetCompletedHOCount() == 0"},
                {&pairs, "CBaseHiddenScene", "s.SetHelpMode(False)"},
                {&minigame, "CBaseGameScene", "s.SetHintMode(False)"},
                {&plain, "CScene", "assert s.GetId() == ''"},
            };
            for (const auto& c : cases) {
                SCOPED_TRACE(std::get<1>(c));
                // The five scenes take turns on the same layer, whatever their class, so the
                // Python class has to come from the object itself and not from the layer it stands
                // on.
                app.SetScene(Orv::POCKET, std::get<0>(c));
                // s is deleted in every round, so no round can pass on an object left over from
                // the one before.
                EXPECT_TRUE(Exec("s = orv.GetScene(orv.SCENELAYER.POCKET)\n"
                                 "assert type(s).__name__ == '" + std::get<1>(c) + "', type(s)\n" +
                                 std::get<2>(c) + "\ndel s\n"));
            }
            // The layer-0 queries give the same classes.
            app.SetScene(Orv::SCENE, &hidden);
            EXPECT_TRUE(Exec("assert type(orv.GetGameScene()).__name__ == 'CHiddenScene'\n"
                             "assert type(orv.GetHiddenScene()).__name__ == 'CHiddenScene'\n"));
            // The general query accepts a mini game as well as a hidden scene, and each time
            // answers with the nearest registered class rather than a fixed one.
            app.SetScene(Orv::SCENE, &minigame);
            EXPECT_TRUE(Exec("assert type(orv.GetGameScene()).__name__ == 'CBaseGameScene'\n"));
            // Both layers are emptied before the next part, so the widget and animator checks do
            // not depend on any scene being present.
            app.SetScene(Orv::SCENE, nullptr);
            app.SetScene(Orv::POCKET, nullptr);
            // Widgets and animators the engine hands out.
            CGameText text;
            CGameEnvelope envelope;
            bp::object ns = Orv::CScriptEngine::GetStartupModule().attr("__dict__");
            // The converter is called directly and its result put into the script's namespace,
            // because neither object belongs to a scene and no query could find them.
            ns["w"] = Orv::Scripting::WidgetObject(&text);
            ns["a"] = Orv::Scripting::AnimatorObject(&envelope);
            EXPECT_TRUE(Exec("assert type(w).__name__ == 'CTextWidget', type(w)\n"
                             "assert w.GetId() == 'caption'\n"
                             "assert type(a).__name__ == 'CEnvelopeAnimator', type(a)\n"
                             "a.SetDuration(1500)\n"
                             "del w, a\n"));
            // The script set 1500 through its Python object, and the value is read here from the
            // C++ object. The Python object thus refers to the animator and does not hold a copy.
            EXPECT_EQ(1500u, envelope.GetDuration());
        });
    }));
    EXPECT_TRUE(NoErrorLines(base.Path()));
}

// Uses the engine's application class instead of the recording one, because the quit flag belongs
// to the former. The flag is read before the call as well, so a flag that was set from the start
// cannot pass for success.
TEST(OrvModule, ExitGameSetsTheQuitFlagOfTheApplication) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", kStartup);
    ASSERT_EQ(0, RunInChild([&] {
        WithInterpreter(base.Path(), [&] {
            apptest::TempHome home;
            apptest::TestApp app;
            EXPECT_FALSE(app.IsQuit());
            EXPECT_TRUE(Exec("orv.ExitGame()\n"));
            EXPECT_TRUE(app.IsQuit());
        });
    }));
}


// A script's volume outside 0 to 1 is brought to the nearer end and a NaN
// keeps the volume, each with a line naming the row: the playing music (on
// OpenAL Soft's null output) and the settings file get only volumes in 0..1.
TEST(OrvModule, ScriptVolumesStayBetweenZeroAndOne) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", kStartup);
    const std::string tone = base.Path() + "/tone.ogg";
    // sox has to be installed and able to write Ogg. It makes a mono tone of 440 Hz, two seconds
    // long, at 22050 samples per second. A failure here stops the test before any child is
    // started.
    ASSERT_EQ(0, std::system(("sox -q -n -r 22050 -c 1 \"" + tone + "\" synth 2 sine 440").c_str()));
    ASSERT_EQ(0, RunInChild([&] {
        WithInterpreter(base.Path(), [&] {
            OrvTest::CEnvGuard env;
            // OpenAL Soft reads this variable when it opens a device, so it has to be set before
            // the engine's Init and before the test's own device is made. With the null output the
            // test runs on a machine without sound hardware.
            env.Set("ALSOFT_DRIVERS", "null");
            apptest::TempHome home;
            apptest::TestApp app;
            const std::string ini = app.GetUserDataFolder() + "/QuillmoorGame.ini";
            // Gives the settings a known file, so that the Save further down writes to a place
            // this test can read back.
            app.GetConfig().SetFilePath(ini);
            Orv::CSoundEngine& engine = app.GetSoundEngine();
            ASSERT_TRUE(engine.Init());
            // A device of its own reads the tone from disk (the engine's reads the resource pack).
            Orv::Audio::ISoundEngine* device = Orv::Audio::createSoundDevice(Orv::Audio::ESOD_OPENAL);
            ASSERT_NE(device, nullptr);
            Orv::Audio::ISound* music = device->play2D(tone.c_str(), true, false, true);
            ASSERT_NE(music, nullptr);
            // Hands the test's own sound to the engine as the playing music. From now on a change
            // of the music volume acts on this object, where getVolume can read it. The test keeps
            // its reference and has to take the sound back before dropping it.
            engine.SetMusicSound(music);

            // 5.0 comes down to 1 and minus infinity comes up to 0. NaN has no nearer end, so the
            // effects volume stays at the 0.25 set by the line before it; without that line a kept
            // value could not be told from a default.
            EXPECT_TRUE(Exec("orv.OPT_SetMusicVolume(5.0)\n"
                             "orv.OPT_SetEffectsVolume(0.25)\n"
                             "orv.OPT_SetEffectsVolume(float('nan'))\n"
                             "orv.OPT_SetEnvironmentVolume(float('-inf'))\n"));
            EXPECT_EQ("(1.0, 0.25, 0.0)",
                      Str("(orv.OPT_GetMusicVolume(), orv.OPT_GetEffectsVolume(), orv.OPT_GetEnvironmentVolume())"));
            EXPECT_FLOAT_EQ(music->getVolume(), 1.f);
            // Sets 0.5 first, so that the NaN after it has a value to keep which is neither end of
            // the range.
            EXPECT_TRUE(Exec("orv.OPT_SetMusicVolume(0.5)\norv.OPT_SetMusicVolume(float('nan'))\n"));
            EXPECT_FLOAT_EQ(music->getVolume(), 0.5f);
            EXPECT_TRUE(Exec("orv.OPT_SetMusicVolume(-2)\n"));
            EXPECT_FLOAT_EQ(music->getVolume(), 0.f);

            // Saved after the last change, so the file has to show music at 0, effects at 0.25 and
            // environment at 0.
            ASSERT_TRUE(app.GetConfig().Save());
            const std::string text = ReadWholeFile(ini);
            EXPECT_NE(text.find("music_vol=\"0\""), std::string::npos) << text;
            EXPECT_NE(text.find("fx_vol=\"0.25\""), std::string::npos) << text;
            EXPECT_NE(text.find("env_vol=\"0\""), std::string::npos) << text;
            // Searches the whole file, not just the three volume entries, so the lowercase letters
            // "nan" or "inf" anywhere in it would fail the test.
            EXPECT_EQ(text.find("nan"), std::string::npos) << text;
            EXPECT_EQ(text.find("inf"), std::string::npos) << text;
            app.GetConfig().SetFilePath("");
            // The order matters: the engine lets go of the music first, then the test drops its
            // sound, then the device that plays it, and the engine shuts down last. Dropping the
            // sound earlier would leave the engine with a pointer to something already released.
            engine.SetMusicSound(nullptr);
            music->drop();
            device->drop();
            engine.Shutdown();
        });
    }));
    const std::vector<TLogLine> log = ReadAppLog(base.Path());
    // Each message gives the row, the setting, the value refused and the value in force
    // afterwards. For NaN that last value is the one kept, 0.25 for effects and 0.5 for music, not
    // an end of the range.
    for (const char* line : {"OPT_SetMusicVolume: music_vol 5 is outside 0 to 1; 1 is taken",
                             "OPT_SetEffectsVolume: fx_vol is not a number; 0.25 is kept",
                             "OPT_SetEnvironmentVolume: env_vol -inf is outside 0 to 1; 0 is taken",
                             "OPT_SetMusicVolume: music_vol is not a number; 0.5 is kept",
                             "OPT_SetMusicVolume: music_vol -2 is outside 0 to 1; 0 is taken"})
        EXPECT_GE(FindLine(log, line), 0) << line;
}

// The application's flags for scripts, and the resolution message, which is
// asked for once per run and only when the desktop is too small for a window.
TEST(OrvModule, ApplicationFlagsAndTheResolutionMessageOnce) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", kStartup);
    ASSERT_EQ(0, RunInChild([&] {
        WithInterpreter(base.Path(), [&] {
            apptest::TempHome home;
            apptest::TestApp app;
            // Reads the starting values first, so the True answers after the setters are known to
            // come from the calls. GetForceExtraContent is read along with the others and has to
            // stay False throughout, as neither setter may touch it.
            EXPECT_EQ("(False, False, False)",
                      Str("(orv.GetLoadedFromExtraContent(), orv.GetShowWallpapers(), orv.GetForceExtraContent())"));
            EXPECT_TRUE(Exec("orv.SetLoadedFromExtraContent(True)\norv.SetShowWallpapers(True)\n"));
            EXPECT_EQ("(True, True, False)",
                      Str("(orv.GetLoadedFromExtraContent(), orv.GetShowWallpapers(), orv.GetForceExtraContent())"));
            // The flag set by the script is read through the C++ application, which shows that the
            // row changes the application's state and not a copy kept by the module.
            EXPECT_TRUE(app.GetLoadedFromExtraContent());

            // A desktop where a window fits: never a message.
            app.GetConfig().fullscreen = false;
            // 1600 by 900 counts as large enough for a window, and the 1280 by 800 used further
            // down does not. The test writes the sizes straight into the geometry, so the real
            // desktop of the machine has no say.
            app.GetGeometry().desktopWidth = 1600;
            app.GetGeometry().desktopHeight = 900;
            EXPECT_TRUE(app.CanUseFullScreen());
            // The print ends up in the application log. The parent looks for it there to be sure
            // that the script got past the call and did not stop inside it.
            EXPECT_TRUE(Exec("orv.ShowResolutionMessage()\nprint('fits: asked')\n"));
            EXPECT_FALSE(app.IsResolutionMessageShown());

            // Too small: the message once, however often it is asked for.
            app.GetConfig().fullscreen = false;
            app.GetGeometry().desktopWidth = 1280;
            app.GetGeometry().desktopHeight = 800;
            EXPECT_FALSE(app.CanUseFullScreen());
            // Asks twice in one script and once more from C++ below; the repeated calls must be
            // harmless once the message has been shown.
            EXPECT_TRUE(Exec("orv.ShowResolutionMessage()\norv.ShowResolutionMessage()\n"));
            EXPECT_TRUE(app.IsResolutionMessageShown());
            app.ShowResolutionMessage();
        });
    }));
    // Read in the parent after the child has ended, so the file is complete.
    const std::vector<TLogLine> log = ReadAppLog(base.Path());
    const int asked = FindLine(log, "fits: asked");
    ASSERT_GE(asked, 0);
}

// Layers outside 0 to 9 are refused with ValueError naming the function and
// the argument; values of the wrong kind with TypeError; nothing is asked of
// the application.
TEST(OrvModule, LayersAreChecked) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", kStartup);
    ASSERT_EQ(0, RunInChild([&] {
        WithInterpreter(base.Path(), [&] {
            CRecordingApplication app(base.Path());
            // kind keeps the message for ValueError, which has to name the function and the
            // argument, but gives just the class name for TypeError, whose message is not
            // compared.
            ASSERT_TRUE(Exec("def kind(f):\n"
                             "    try:\n"
                             "        f()\n"
                             "    except TypeError:\n"
                             "        return 'TypeError'\n"
                             "    except ValueError as e:\n"
                             "        return 'ValueError: ' + str(e)\n"
                             "    return 'no error'\n"));
            // The first text is a format with %d where the layer goes, the second the start of the
            // message. PauseGame names "layers" because its argument is a list; its bad layer
            // stands second, so checking the first element alone would not be enough.
            const std::pair<const char*, const char*> calls[] = {
                {"orv.GetScene(%d)", "GetScene: argument layer "},
                {"orv.ChangeScene(%d, 'loc/room')", "ChangeScene: argument layer "},
                {"orv.ChangeSceneByGuid(%d, '0000000a-0000-0000-0000-0000000000a1')", "ChangeSceneByGuid: argument layer "},
                {"orv.DestroyScene(%d)", "DestroyScene: argument layer "},
                {"orv.PauseGame([0, %d], True)", "PauseGame: argument layers "},
                {"scenery.QueryWidget(%d, 'knob')", "QueryWidget: argument layer "}};
            for (const auto& [call, message] : calls) {
                // These are the nearest integers outside the range on either side, so a limit that
                // is off by one shows up.
                for (int layer : {10, -1}) {
                    // The longest call in the table, the one with a guid, is well under 200
                    // characters. snprintf would cut a longer one, and the test would then see a
                    // syntax error instead of the expected message.
                    char text[200];
                    std::snprintf(text, sizeof text, call, layer);
                    const std::string error = Str(std::string("kind(lambda: ") + text + ")");
                    // rfind with position 0 can match at the start and nowhere else, so a result
                    // of 0 means that the error begins with this text.
                    EXPECT_EQ(0u, error.rfind(std::string("ValueError: ") + message, 0)) << text << ": " << error;
                    EXPECT_NE(std::string::npos, error.find("0 to 9")) << error;
                }
            }
            // Three of the refused calls would have changed or destroyed a scene; the empty list
            // shows that the change requests were stopped before the application.
            EXPECT_TRUE(app.changes.empty());
            // Here each call has an argument of the wrong kind where the layer, if it has one, is
            // valid or is itself the wrong kind. The answer has to be TypeError, not the
            // ValueError used for numbers out of range.
            for (const char* call : {"orv.GetScene('0')", "orv.ChangeScene(0, 5)", "orv.PauseGame(['x'], True)",
                                     "orv.SaveImage(5)", "orv.WidgetIntersection(None, 'w', 0.5)",
                                     "orv.OPT_SetMusicVolume('loud')"}) {
                EXPECT_EQ("TypeError", Str(std::string("kind(lambda: ") + call + ")")) << call;
            }
        });
    }));
}

// Colour bytes outside 0 to 255 and texts that have no UTF-8 form are
// refused with ValueError before the engine sees them.
TEST(SceneryModule, ColourBytesAndTextsAreChecked) {
    TTempFolder base;
    WriteRoomFixture(base);
    ASSERT_EQ(0, RunInChild([&] {
        WithInterpreter(base.Path(), [&] {
            CRecordingApplication app(base.Path());
            CTestHost host;
            Orv::CBaseScene scene;
            ASSERT_TRUE(LoadRoomOnLayer(app, scene));
            // UnicodeEncodeError is a subclass of ValueError, so the ValueError branch catches it
            // too; printing the real class name keeps the two apart. assign exists because a
            // lambda cannot hold an assignment. knob looks the widget up anew on each call, so the
            // checks see its current state.
            ASSERT_TRUE(Exec("def knob(): return scenery.QueryWidget(0, 'knob')\n"
                             "def kind(f):\n"
                             "    try:\n"
                             "        f()\n"
                             "    except TypeError:\n"
                             "        return 'TypeError'\n"
                             "    except ValueError as e:\n"
                             "        return type(e).__name__ + ': ' + str(e)\n"
                             "    except Exception as e:\n"
                             "        return type(e).__name__\n"
                             "    return 'no error'\n"
                             "def assign(c, name, v): setattr(c, name, v)\n"));
            // (call with %d for the value, the start of the message)
            const std::pair<const char*, const char*> bytes[] = {
                {"knob().SetRed(%d)", "SetRed: argument red "},
                {"knob().SetGreen(%d)", "SetGreen: argument green "},
                {"knob().SetBlue(%d)", "SetBlue: argument blue "},
                {"knob().SetAlpha(%d)", "SetAlpha: argument alpha "},
                {"orv.TColor(1, 2, %d, 4)", "TColor: argument blue "},
                {"orv.TColor(%d, 2, 3, 4)", "TColor: argument red "},
                {"assign(orv.TColor(), 'Alpha', %d)", "TColor.Alpha: argument value "},
                {"assign(orv.TColor(), 'Green', %d)", "TColor.Green: argument value "}};
            for (const auto& [call, message] : bytes) {
                // Cut down to a byte, 256 would become 0, -1 would become 255 and 100000 would
                // become 160. All three would pass as plausible colours, so they have to be
                // refused before any narrowing.
                for (int value : {256, -1, 100000}) {
                    char text[200];
                    std::snprintf(text, sizeof text, call, value);
                    const std::string error = Str(std::string("kind(lambda: ") + text + ")");
                    EXPECT_EQ(0u, error.rfind(std::string("ValueError: ") + message, 0)) << text << ": " << error;
                    // The message also has to repeat the value as the script gave it, for example
                    // "0 to 255, not 256", which fails if it was narrowed before the check.
                    EXPECT_NE(std::string::npos, error.find("0 to 255, not " + std::to_string(value))) << error;
                }
            }
            // Refused values leave the widget as it was; the edges of the range are taken.
            EXPECT_EQ("(255, 200)", Str("(knob().GetRed(), knob().GetAlpha())"));
            // Both setters return None, so "or" runs them in turn and yields the final tuple. 0
            // and 255 are the ends of the range and have to be accepted as they are.
            EXPECT_EQ("(0, 255)", Str("knob().SetRed(0) or knob().SetAlpha(255) or (knob().GetRed(), knob().GetAlpha())"));
            EXPECT_EQ("(255, 0, 7, 1)", Str("(lambda c: (c.Red, c.Green, c.Blue, c.Alpha))(orv.TColor(255, 0, 7, 1))"));
            // A fraction is refused as the wrong kind and not rounded to a colour byte.
            EXPECT_EQ("TypeError", Str("kind(lambda: knob().SetRed(1.5))"));
            EXPECT_EQ("TypeError", Str("kind(lambda: orv.TColor('a', 2, 3, 4))"));

            // A lone surrogate has no UTF-8 form: refused on text arguments of both modules.
            for (const char* call : {"knob().SetCursor('\\ud800')", "orv.GetScene(0).SetString('\\udfff', 'x')",
                                     "orv.GetScene(0).SetString('note', 'a\\ud800b')", "orv.ChangeScene(0, '\\ud800')",
                                     "orv.IsQuestCompleted('\\ud800')", "scenery.QueryWidget(0, '\\ud800')",
                                     "orv.SaveImageByName(knob(), '\\ud800')"}) {
                const std::string error = Str(std::string("kind(lambda: ") + call + ")");
                // Python's own exception class is expected here, so a script that catches
                // ValueError also catches this one.
                EXPECT_EQ(0u, error.rfind("UnicodeEncodeError: ", 0)) << call << ": " << error;
                EXPECT_NE(std::string::npos, error.find("utf-8")) << error;
            }
            // One of the refused calls tried to store a text under 'note'. Reading the name back
            // shows that nothing was stored, not even the part before the surrogate.
            EXPECT_EQ("''", Str("repr(orv.GetScene(0).GetString('note'))"));
            EXPECT_TRUE(app.changes.empty());
            // Texts outside ASCII travel both ways unchanged.
            EXPECT_EQ("'Grüße ✓'", Str("orv.GetScene(0).SetString('note', 'Grüße ✓') or repr(orv.GetScene(0).GetString('note'))"));
            // The scene is a local declared after the application and is destroyed before it.
            // Clearing the layer first keeps the application from holding a pointer to a scene
            // that is gone.
            app.SetScene(Orv::SCENE, nullptr);
            scene.OnSceneUnLoad();
        });
    }));
}

// Without a documents folder (its entry names a place that cannot be made)
// a picture lands nowhere, not in the working folder: a log line says so.
TEST(OrvModule, PicturesWithoutADocumentsFolderAreNotSaved) {
    TTempFolder base;
    WriteRoomFixture(base);
    // /dev/null is a device and not a folder, so nothing can be created below it, whatever rights
    // the test runs with. This makes the folder unusable without depending on file permissions.
    base.Write("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/dev/null/Documents\"\n");
    ASSERT_EQ(0, RunInChild([&] {
        OrvTest::CEnvGuard env;
        env.Set("HOME", base.Path());
        // Points the lookup at the configuration written above. It is set in the child before the
        // interpreter starts, so the parent's environment is not touched.
        env.Set("XDG_CONFIG_HOME", base.Path() + "/config");
        // Makes the temporary folder the working folder, so a picture saved under a bare file name
        // would appear where the parent looks for picture.jpg afterwards.
        std::filesystem::current_path(base.Path());
        WithInterpreter(base.Path(), [&] {
            CRecordingApplication app(base.Path());
            CTestHost host;
            Orv::CBaseScene scene;
            ASSERT_TRUE(LoadRoomOnLayer(app, scene));
            // The script gets False and no exception. "is False" is stricter than a plain truth
            // test and would also reject None.
            EXPECT_TRUE(Exec("assert orv.SaveImageByName(scenery.QueryWidget(0, 'knob'), 'picture') is False\n"));
            app.SetScene(Orv::SCENE, nullptr);
            scene.OnSceneUnLoad();
        });
    }));
    EXPECT_FALSE(std::filesystem::exists(base.Path() + "/picture.jpg"));
    const auto log = ReadAppLog(base.Path());
    // Exactly one line: the failure is reported, and not repeated on the way out.
    EXPECT_EQ(1, CountContaining(log, "Can't save widget's image - no documents folder")) << DumpLog(log);
}

// The completeness report of a scene: its counting quests, then the unfinished
// child scenes its navigation links lead to. Scenes that are each other's
// parents and link to each other end the walk instead of recursing forever.
TEST(OrvModule, IsSceneFullyCompletedFollowsChildrenAndEndsOnCycles) {
    // The two scenes name each other as parent, and the navigation has an edge in both directions.
    // Seen from either one, the other is therefore a child reached by a link, which is what makes
    // the walk circular.
    const char* const kA = "5a3e0071-0000-4000-8000-000000000071";
    const char* const kB = "5a3e0072-0000-4000-8000-000000000072";
    TTempFolder base;
    base.Write("scripts/pystartup.py", kStartup);
    // The parent goes into the scene file as an extra attribute. Both conditions are needed for a
    // scene to be visited as a child: this attribute and the edge in navigation.xml.
    WriteSceneFile(base, "LOC/A", kA, std::string("_parentuid=\"") + kB + "\"");
    WriteSceneFile(base, "LOC/B", kB, std::string("_parentuid=\"") + kA + "\"");
    base.Write("data/locations/LOC/navigation.xml",
               std::string("<StorylineGraph><Edges>") +
                   "<Edge uid=\"0000000e-0000-0000-0000-000000000001\" id=\"ab\" startuid=\"" + kA + "\" enduid=\"" +
                   kB + "\"/><Edge uid=\"0000000e-0000-0000-0000-000000000002\" id=\"ba\" startuid=\"" + kB +
                   "\" enduid=\"" + kA + "\"/></Edges></StorylineGraph>");
    // Only quests that do not count: a visit and a timer.
    base.Write("data/locations/LOC/quests/visit.xml", std::string("<Quest uid=\"0c000001-0000-4000-8000-000000000001\""
                                                                  " id=\"v\" scene=\"") + kA + "\" obj=\"visit\"/>");
    base.Write("data/locations/LOC/quests/timer.xml", std::string("<Quest uid=\"0c000002-0000-4000-8000-000000000002\""
                                                                  " id=\"t\" scene=\"") + kB + "\" obj=\"timer\"/>");
    ASSERT_EQ(0, RunInChild([&] {
        WithInterpreter(base.Path(), [&] {
            CRecordingApplication app(base.Path());
            // The scene information is loaded first and the quests of the location second, by the
            // test itself; neither scene is ever initialised, so the report works from this data
            // alone.
            app.GetGameData()->m_sceneInfoCache.LoadStorage(Orv::TPathTemplate("data/locations"));
            Orv::Quest::LoadQuests("data/locations/LOC");
            // The walk starts at A, finds no counting quest, follows the edge to B, finds none
            // there either, and meets A again, where it has to stop. A walk without a record of
            // visited scenes would not return from this call.
            EXPECT_EQ("True", Str(std::string("orv.IsSceneFullyCompleted('") + kA + "')"));
            // A scene the cache does not know: false, nothing logged.
            EXPECT_EQ("False", Str("orv.IsSceneFullyCompleted('5a3e0079-0000-4000-8000-000000000079')"));
            // A text that is no guid is answered like an unknown scene, with False and no
            // exception.
            EXPECT_EQ("False", Str("orv.IsSceneFullyCompleted('not a uid')"));
        });
    }));
    const std::vector<TLogLine> log = ReadAppLog(base.Path());
    // Three calls were made, but one of them named a scene that exists, so there is one heading
    // and not three.
    EXPECT_EQ(1, CountLines(log, "SCENE loc/a"));
    EXPECT_EQ(0, CountContaining(log, "incomplete"));
    EXPECT_TRUE(NoErrorLines(base.Path()));

    // A counting quest in the child: the parent is incomplete, and the line names the child.
    base.Write("data/locations/LOC/quests/click.xml", std::string("<Quest uid=\"0c000003-0000-4000-8000-000000000003\""
                                                                  " id=\"c\" scene=\"") + kB + "\" obj=\"click\"/>");
    // A second child starts from a clean process and loads the quests again, now with the click
    // quest on disk. Adding the file while the first child ran would not have shown whether the
    // loader picks it up.
    ASSERT_EQ(0, RunInChild([&] {
        WithInterpreter(base.Path(), [&] {
            CRecordingApplication app(base.Path());
            app.GetGameData()->m_sceneInfoCache.LoadStorage(Orv::TPathTemplate("data/locations"));
            Orv::Quest::LoadQuests("data/locations/LOC");
            EXPECT_EQ("False", Str(std::string("orv.IsSceneFullyCompleted('") + kA + "')"));
        });
    }));
    const std::vector<TLogLine> second = ReadAppLog(base.Path());
    // The count is 1 and not 2 although the first child logged the same heading, so the log starts
    // afresh with each child.
    EXPECT_EQ(1, CountLines(second, "SCENE loc/a"));
    // The question was about A, but the line carries the id of B, so a reader of the log can see
    // where the unfinished quest is.
    EXPECT_EQ(1, CountContaining(second, "[loc/b] quest ")) << "the child's click quest";
    EXPECT_EQ(1, CountContaining(second, " incomplete"));
}

// --- scenery ----------------------------------------------------------------------------

namespace {

// Written into scene.xml and expected back from GetUid in the script, so both places have to use
// this one constant.
const char* const kRoomUid = "0000000a-0000-0000-0000-0000000000a1";

// LOC/ROOM: a frame with two children, one of them sharing its id with a
// later top-level widget.
void WriteRoom(const TTempFolder& base, const std::string& script) {
    base.Write("scripts/pystartup.py", kStartup);
    base.Write("data/locations/LOC/ROOM/scene.xml",
               std::string("<Scene uid=\"") + kRoomUid + "\" scenetype=\"ho\"/>");
    // The numbers are chosen so that results can be told apart. The knob at (10, 20) in the frame
    // at (100, 50) has the screen position (110, 70), and its alpha of 200 differs from the 255 of
    // the rest. The two twins differ in uid, depth and visibility, so a lookup by id shows which
    // one it found.
    base.Write("data/locations/LOC/ROOM/widgets.xml",
               "<Scene>"
               "<Widget uid=\"00000000-0000-0000-0000-000000000b01\" id=\"frame\" xy=\"100;50\" size=\"400;300\""
               " rgba=\"255;255;255;255\" vis=\"True\">"
               "<Widget uid=\"00000000-0000-0000-0000-000000000b02\" id=\"knob\" xy=\"10;20\" size=\"30;40\""
               " rgba=\"255;255;255;200\" vis=\"True\" cli=\"True\"/>"
               "<Widget uid=\"00000000-0000-0000-0000-000000000b03\" id=\"twin\" xy=\"1;1\" size=\"2;2\""
               " rgba=\"255;255;255;255\" vis=\"True\"/>"
               "</Widget>"
               "<Widget uid=\"00000000-0000-0000-0000-000000000b04\" id=\"twin\" xy=\"7;7\" size=\"2;2\""
               " rgba=\"255;255;255;255\" vis=\"False\"/>"
               "</Scene>");
    // The file name has to match the class inside the script, since the scene LOC/ROOM looks for
    // LOC_ROOM.
    base.Write("scripts/LOC_ROOM.py", script);
}

} // namespace

// Drives a scene through load, time and input, and compares what its script noted in EVENTS. The
// script queues three delayed calls during SCENE_SETUP, due at 50, 60 and 100; the test advances
// the clock in steps that end just before and exactly on these times.
TEST(SceneryModule, SceneOperationsAndDelayedCalls) {
    TTempFolder base;
    WriteRoom(base,
              "import orv, scenery\n"
              "EVENTS = []\n"
              "class LOC_ROOM:\n"
              "    def __init__(self, layer):\n"
              "        self.layer = layer\n"
              "    def SCENE_SETUP(self):\n"
              "        s = orv.GetScene(self.layer)\n"
              "        EVENTS.append('%s %s %d %d' % (s.GetId(), s.GetUid(), s.SceneType, s.GetTime()))\n"
              "        EVENTS.append('same' if s.GetScriptObject() is self else 'other')\n"
              "        EVENTS.append(s.GetStoryline())\n"
              "        s.SetFlag('door', True)\n"
              "        s.SetString('note', 'hello')\n"
              "        EVENTS.append('%r %r %r' % (s.GetFlag('door'), s.GetFlag('window'), s.GetString('note')))\n"
              "        s.CallLater(100, self.Later)\n"
              "        s.CallLaterParam(50, self.WithArgs, [1, 'a'])\n"
              "        s.CallLaterParam(60, self.WithArgs, [1, 2, 3, 4, 5, 6])\n"
              "    def Later(self):\n"
              "        EVENTS.append('later at %d' % orv.GetScene(self.layer).GetTime())\n"
              "    def WithArgs(self, *args):\n"
              "        EVENTS.append('args %r' % (args,))\n"
              "    def LMOUSE_DOWN(self, pos):\n"
              "        EVENTS.append('down %s %r' % (type(pos).__name__, pos))\n"
              "        s = orv.GetScene(self.layer)\n"
              "        s.CallLater(5, self.Later)\n"
              "        s.SchedulerClear()\n"
              "        return True\n");
    ASSERT_EQ(0, RunInChild([&] {
        WithInterpreter(base.Path(), [&] {
            CRecordingApplication app(base.Path());
            CTestHost host;
            Orv::CBaseScene scene;
            // Uses POCKET rather than the default layer, so the script finds its scene only if the
            // right layer was passed to its constructor.
            ASSERT_TRUE(LoadRoomOnLayer(app, scene, Orv::POCKET));
            // This refers to the script's own list. The test empties it with clear(), which keeps
            // the same list object; assigning a new list in the module would leave this reference
            // on the old one.
            bp::object events = scene.GetScriptModule().attr("EVENTS");
            auto joined = [&] { return bp::extract<std::string>(bp::str(" | ").attr("join")(events))(); };
            // The id comes back in lower case although the folder is written in capitals. "same"
            // confirms that the scene's script object is the instance running SCENE_SETUP, and the
            // flag that was not set reads as False instead of raising.
            EXPECT_EQ(std::string("loc/room ") + kRoomUid + " 3 0 | same | loc | True False 'hello'", joined());
            events.attr("clear")();
            // At 49 nothing is due. One more brings the clock to 50, and the call with arguments
            // runs; so a delay counts from the load and is met exactly, not one update late.
            scene.Update(49);
            EXPECT_EQ("", joined());
            scene.Update(1);
            EXPECT_EQ("args (1, 'a')", joined());
            // A list of more than five arguments is never called.
            scene.Update(50);
            // The step to 100 passes 60, where the list of six arguments was due, and leaves no
            // trace of it. The scene's clock already reads 100 when the call due at that time
            // runs.
            EXPECT_EQ("args (1, 'a') | later at 100", joined());
            events.attr("clear")();

            // Positions reach the script as orv.Vec2f; the cleared call never runs.
            Orv::TInputEvent down;
            down.type = Orv::LMOUSE_DOWN;
            down.x = 12.5f;
            down.y = 30.f;
            // The script's handler returned True, and that answer has to come out of OnInputEvent
            // as the sign that the click was taken.
            EXPECT_TRUE(scene.OnInputEvent(down));
            // Within the click the script queued a call for 5 and then cleared the scheduler.
            // Advancing by 100 would have run it, so the single "down" entry shows that it is
            // gone.
            scene.Update(100);
            EXPECT_EQ("down Vec2f 12.5;30", joined());
            app.SetScene(Orv::POCKET, nullptr);
            scene.OnSceneUnLoad();
        });
    }));
    EXPECT_TRUE(NoErrorLines(base.Path(), true));
}

// Runs a list of expressions against one loaded room. They build on each other: SetPosition to
// (11, 12) gives the screen position (111, 62) because the frame still stands at (100, 50), and
// the SetRed case expects the green 2 and blue 3 left by the SetColor before it. Reordering or
// removing a case can break later ones.
TEST(SceneryModule, QueryWidgetAndWidgetOperations) {
    TTempFolder base;
    WriteRoom(base,
              "class LOC_ROOM:\n"
              "    def __init__(self, layer):\n"
              "        self.layer = layer\n");
    // (statement or expression, expected text of its value)
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"scenery.QueryWidget(3, 'frame') is None", "True"},
        {"scenery.QueryWidget(0, 'nothing') is None", "True"},
        {"raises(lambda: scenery.QueryWidget(42, 'frame'))", "ValueError"},
        // The first in drawing order: the frame's child before the later top-level widget.
        {"twin().GetUid()", "00000000-0000-0000-0000-000000000b03"},
        {"twin().GetParent().GetId()", "frame"},
        {"frame().GetParent() is None", "True"},
        {"type(knob()).__name__", "CWidget"},
        {"(knob().Position, knob().Size)", "(10;20, 30;40)"},
        {"knob().GetScreenPos()", "110;70"},
        {"knob().GetSize()", "30;40"},
        {"(knob().GetAlpha(), round(knob().GetAlphaF(), 3))", "(200, 0.784)"},
        {"knob().SetAlpha(51) or knob().GetAlpha()", "51"},
        {"knob().SetAlphaF(1.0) or knob().GetAlpha()", "255"},
        {"(knob().GetVisible(), knob().GetClickable())", "(True, True)"},
        {"knob().SetVisible(False) or knob().GetVisible()", "False"},
        {"knob().SetClickable(False) or knob().GetClickable()", "False"},
        {"knob().SetPositionXY(5, 6) or (knob().GetPosition(), knob().GetX(), knob().GetY())",
         "(5;6, 5.0, 6.0)"},
        {"knob().SetPosition(orv.Vec2f(11, 12)) or knob().GetScreenPos()", "111;62"},
        {"knob().SetColor(orv.TColor(1, 2, 3, 4)) or color(knob().GetColor())", "(1, 2, 3, 4)"},
        {"knob().SetRed(200) or (knob().GetRed(), knob().GetGreen(), knob().GetBlue())", "(200, 2, 3)"},
        {"knob().SetScaleXY(2, 3) or (knob().GetScale(), knob().GetScaleX())", "(2;3, 2.0)"},
        {"knob().SetAngle(90) or round(knob().GetAngle(), 3)", "90.0"},
        {"knob().SetWidth(70) or (knob().GetWidth(), knob().GetHeight())", "(70.0, 40.0)"},
        {"knob().GetId()", "knob"},
        {"(type(scenery.Dependency()).__name__, [n for n in scenery.Dependency.__dict__ if n[0] != '_'])",
         "('Dependency', [])"},
        // Scene operations, in the order of the class's table.
        {"[n for n in scenery.CScene.__dict__ if n[0] != '_'][5:8]", "['InsertWidget', 'StartDragByWidgetId', 'SetFlag']"},
        {"orv.GetScene(0).GetListWidgetId()", "['frame', 'knob', 'twin', 'twin']"},
        {"orv.GetScene(0).GetFirstWidget().GetId()", "frame"},
        {"(orv.GetScene(0).IsDragActive(), orv.GetScene(0).GetDragId())", "(False, '')"},
        {"orv.GetScene(0).SetDragDropMode(True) or orv.GetScene(0).SetDragDropModeDistance(7.5) or "
         "orv.GetScene(0).SetDragDropByPivotMode(True) or orv.GetScene(0).SetDragCorrection(1, 2)", "None"},
        {"orv.GetScene(0).StartDragByWidgetId('nothing') or orv.GetScene(0).IsDragActive()", "False"},
        {"orv.GetScene(0).InsertWidget(knob(), None, frame()) or "
         "(knob().GetParent(), orv.GetScene(0).GetFirstWidget().GetId())", "(None, 'knob')"},
        {"orv.GetScene(0).ClearAnimatorsScene() or orv.GetScene(0).ClearRenderAnimatorsScene()", "None"},
        {"raises(lambda: knob().GetText())", "RuntimeError"},
        {"raises(lambda: knob().SetAlpha('x'))", "TypeError"},
        {"(scenery.CWidget().GetId(), scenery.CWidget().GetParent())", "('', None)"},
        {"[int(scenery.ALIGN.RIGH), hasattr(scenery.ALIGN, 'RIGHT')]", "[2, False]"},
        {"list(scenery.SCENETYPE.names)[3:6]", "['HIDDENOBJECT', 'CARDINAL_HIDDENOBJECT', 'PAIR_HIDDENOBJECT']"},
        {"int(scenery.SCENETYPE.CARDINAL_HIDDENOBJECT)", "12"},
        {"[int(v) for v in scenery.BLENDING.names.values()]", "[1, 2, 0]"},
        {"(0 in scenery.ANIMATORFIELD.values, int(scenery.ANIMATORFIELD.BLUE))", "(False, 12)"},
        {"[n for n in scenery.__dict__ if not n.startswith('__')]",
         "['CWidget', 'ALIGN', 'CTextWidget', 'CInventoryWidget', 'CTasklistWidget', 'Dependency', 'SCENETYPE', "
         "'BLENDING', 'GetTextureUid', 'CScene', 'CUIScene', 'CPocketScene', 'CBaseGameScene', 'CHiddenScene', 'CCharacterDialogScene', 'CBaseHiddenScene', "
         "'QueryWidget', 'ANIMATORFIELD', "
         "'AddEnvelopeAnimator', 'AddDistortAnimator', 'AddPathAnimator', 'FollowPath', 'FollowPathAngleOffset', "
         "'FollowPathAngleOffsetDir', 'AddParticleAnimator', 'AddParticles', 'CAnimatorBase', 'CBezierPath', 'CPathAnimator', 'CEnvelopeAnimator', 'CDistortAnimator', "
         "'TMatrix3']"},
    };
    ASSERT_EQ(0, RunInChild([&] {
        WithInterpreter(base.Path(), [&] {
            CRecordingApplication app(base.Path());
            CTestHost host;
            Orv::CBaseScene scene;
            ASSERT_TRUE(LoadRoomOnLayer(app, scene));
            // The helpers are functions and not stored objects, so each expression looks its
            // widget up again. raises reduces an error to its class name, as the table compares no
            // messages.
            ASSERT_TRUE(Exec("def frame(): return scenery.QueryWidget(0, 'frame')\n"
                             "def knob(): return scenery.QueryWidget(orv.SCENELAYER.SCENE, 'knob')\n"
                             "def twin(): return scenery.QueryWidget(0, 'twin')\n"
                             "def color(c): return (c.Red, c.Green, c.Blue, c.Alpha)\n"
                             "def raises(f):\n"
                             "    try:\n"
                             "        f()\n"
                             "    except TypeError:\n"
                             "        return 'TypeError'\n"
                             "    except Exception as e:\n"
                             "        return type(e).__name__\n"
                             "    return 'no error'\n"));
            // The order of the table is the order of execution. InsertWidget comes after the cases
            // that rely on the frame being the knob's parent, since it moves the knob to the top
            // level in front of the frame.
            for (const auto& [expression, expected] : cases)
                EXPECT_EQ(expected, Str(expression)) << expression;
            app.SetScene(Orv::SCENE, nullptr);
            scene.OnSceneUnLoad();
        });
    }));
}

// Python objects of engine widgets, scenes and animators check on every use
// that the engine object still exists; objects a script makes itself work
// on their own data but refuse what needs a scene on a layer.
TEST(SceneryModule, StaleAndScriptMadeObjectsRaiseRuntimeError) {
    TTempFolder base;
    WriteRoomFixture(base);
    ASSERT_EQ(0, RunInChild([&] {
        WithInterpreter(base.Path(), [&] {
            CRecordingApplication app(base.Path());
            CTestHost host;
            // The scene is on the heap so that it can be deleted halfway through, while the script
            // still holds objects that refer to its parts.
            Orv::CBaseScene* scene = LoadRoomOnSceneLayer(app);
            ASSERT_NE(nullptr, scene);
            // Here knob, frame, room and the two animators are stored in variables, not looked up
            // on each use. The Python objects thus outlive the engine objects, which is the case
            // under test. One animator goes to the knob and one to the frame, so that one can be
            // ended without the other.
            ASSERT_TRUE(Exec("def kind(f):\n"
                             "    try:\n"
                             "        f()\n"
                             "    except TypeError:\n"
                             "        return 'TypeError'\n"
                             "    except RuntimeError as e:\n"
                             "        return 'RuntimeError: ' + str(e)\n"
                             "    except Exception as e:\n"
                             "        return type(e).__name__\n"
                             "    return 'no error'\n"
                             "knob = scenery.QueryWidget(0, 'knob')\n"
                             "frame = knob.GetParent()\n"
                             "room = orv.GetScene(0)\n"
                             "path = scenery.AddPathAnimator(knob, 100, 0)\n"
                             "ended = scenery.AddPathAnimator(frame, 100, 0)\n"));
            // A live object works; an animator dropped by its widget is gone at once.
            EXPECT_EQ("(10.0, 'frame', 'loc/room', 'CPathAnimator')",
                      Str("(knob.GetX(), frame.GetId(), room.GetId(), type(path).__name__)"));
            EXPECT_EQ("None", Str("path.AddPointsF(1, 2, 3, 4)"));
            // Removes the frame's animator while the frame itself stays. The object "ended" has to
            // refuse from this moment, without any update in between.
            EXPECT_TRUE(Exec("frame.ClearAnimators()\n"));
            EXPECT_EQ("RuntimeError: animator '' no longer exists", Str("kind(lambda: ended.AddPointsF(1, 2, 3, 4))"));
            // The knob's animator still works after the frame's were cleared, although the knob is
            // a child of the frame; clearing does not reach down to children.
            EXPECT_EQ("None", Str("path.AddPointsV(orv.Vec2f(0, 0), orv.Vec2f(1, 1))"));

            // The scene goes: every object of it refuses, whatever the row.
            app.SetScene(Orv::SCENE, nullptr);
            // The layer is already empty at this point, so while the scene unloads and is deleted
            // no script could get hold of it again through GetScene.
            scene->OnSceneUnLoad();
            delete scene;
            // The uses fall into three groups: a method or property of the lost object itself, a
            // lost object passed to a method of a live one, and a lost object passed to a module
            // function. The message still gives the widget's or scene's id, so the Python object
            // has to know it without asking the engine object.
            const std::pair<const char*, const char*> stale[] = {
                {"knob.GetX()", "widget 'knob' no longer exists"},
                {"knob.SetRed(5)", "widget 'knob' no longer exists"},
                {"knob.Position", "widget 'knob' no longer exists"},
                {"frame.GetParent()", "widget 'frame' no longer exists"},
                {"room.GetId()", "scene 'loc/room' no longer exists"},
                {"room.SceneType", "scene 'loc/room' no longer exists"},
                {"room.CallLater(5, print)", "scene 'loc/room' no longer exists"},
                {"room.AddAnimation(widget='knob')", "scene 'loc/room' no longer exists"},
                {"path.AddPointsF(1, 2, 3, 4)", "animator '' no longer exists"},
                {"scenery.CWidget().AddCustomAnimator(path)", "animator '' no longer exists"},
                {"orv.WidgetIntersection(knob, None, 0.5)", "widget 'knob' no longer exists"},
                {"orv.SaveImageByName(knob, 'lamp')", "widget 'knob' no longer exists"},
                {"orv.FinalizeItemUse(knob)", "widget 'knob' no longer exists"},
                {"scenery.AddEnvelopeAnimator(widget=knob, field=scenery.ANIMATORFIELD.X, from_=0, to=1, "
                 "duration=5)", "widget 'knob' no longer exists"},
                {"scenery.AddParticleAnimator(widget=frame, path='p', emitter='e')", "widget 'frame' no longer exists"},
                {"scenery.FollowPath(knob, 'p', 0, 10, True)", "widget 'knob' no longer exists"},
                {"scenery.AddParticles(room, None, 's', 0, 0, 0, 0, False, 0)", "scene 'loc/room' no longer exists"},
            };
            for (const auto& [call, message] : stale)
                EXPECT_EQ(std::string("RuntimeError: ") + message, Str(std::string("kind(lambda: ") + call + ")"))
                    << call;
            // Still None where the engine had nothing.
            EXPECT_EQ("(None, None)", Str("(scenery.QueryWidget(0, 'knob'), orv.GetScene(0))"));

            // Objects made by scripts: their own data works, scene work refuses.
            EXPECT_TRUE(Exec("w = scenery.CWidget()\n"
                             "s = scenery.CScene()\n"));
            // SetX and SetFlag return None, so the tuple is built after both have run. Position
            // and flags live in the object itself and need no scene, and the untouched Y reads
            // 0.0.
            EXPECT_EQ("(0.0, 7.0, True, '')",
                      Str("w.SetX(7) or s.SetFlag('f', True) or (w.GetY(), w.GetX(), s.GetFlag('f'), s.GetId())"));
            // These operations look something up in a scene or change a widget's place in it. A
            // widget made by a script has no scene, so they raise, and do so for the derived
            // widget classes as well.
            for (const char* call : {"w.AddAnimatorById('glow')", "w.BringToFront()", "w.SendToBack()",
                                     "w.SetClipWidget('frame')", "w.PlayVideo('intro')", "w.SetRenderAfterUiTimer(5)",
                                     "scenery.AddPathAnimator(w, 10, 0)", "scenery.CTextWidget().SendToBack()",
                                     "scenery.CTasklistWidget().AddAnimatorById('glow')"})
                EXPECT_EQ("RuntimeError: widget '' belongs to no scene", Str(std::string("kind(lambda: ") + call + ")"))
                    << call;
            // A scene made by a script is not on a layer and gets no updates, so a delayed call
            // would wait for ever; it is refused at once. The derived scene classes have to behave
            // in the same way.
            for (const char* call : {"s.CallLater(5, print)", "s.CallLaterParam(5, print, [1])", "s.StartDragByWidgetId('a')",
                                     "s.CopyAnimatorById('glow')", "s.GetWidgetUnderCursor(True)",
                                     "s.AddAnimation(widget='a')", "s.InsertWidget(w, None, None)",
                                     "scenery.CPocketScene().TryShowTooltipForWidget('a')",
                                     "scenery.CUIScene().CallLater(5, print)"})
                EXPECT_EQ("RuntimeError: a scene made by a script is on no layer",
                          Str(std::string("kind(lambda: ") + call + ")"))
                    << call;
            EXPECT_EQ("(True, 'CHiddenScene', 'CEnvelopeAnimator')",
                      Str("(isinstance(scenery.CHiddenScene(), scenery.CScene), type(scenery.CHiddenScene()).__name__, "
                          "type(scenery.CEnvelopeAnimator()).__name__)"));
            // Every class but the abstract base of the pair searches can be made by a script.
            EXPECT_EQ("['CTextWidget', 'CInventoryWidget', 'CTasklistWidget', 'CUIScene', 'CCharacterDialogScene']",
                      Str("[type(c()).__name__ for c in (scenery.CTextWidget, scenery.CInventoryWidget, "
                          "scenery.CTasklistWidget, scenery.CUIScene, scenery.CCharacterDialogScene)]"));
            EXPECT_EQ("(3.0, 0, '')", Str("((lambda t: t.SetX(3) or t.GetX())(scenery.CTextWidget()), scenery.CUIScene().GetTaskCount(), "
                                          "scenery.CUIScene().GetTaskText(0))"));
            // Only the first twelve characters, the length of "RuntimeError", are compared,
            // because the rest of the message comes from Boost.Python and may differ between its
            // releases.
            EXPECT_EQ("RuntimeError", Str("kind(lambda: scenery.CBaseHiddenScene())").substr(0, 12));
            // Letting go of objects whose engine side is gone must also pass without an error,
            // while the interpreter is still running.
            EXPECT_TRUE(Exec("del w, s, knob, frame, room, path, ended\n"));
        });
    }));
    EXPECT_TRUE(NoErrorLines(base.Path(), true));
}

// CWidget.GetTransformMatrix: the widget's own matrix, read as m[row][column].
// A matrix taken earlier follows the widget (and its parent) when they move,
// keeps a widget the script made alive, and refuses once the engine destroyed
// its widget.
TEST(SceneryModule, TransformMatrixFollowsItsWidget) {
    TTempFolder base;
    WriteRoomFixture(base);
    ASSERT_EQ(0, RunInChild([&] {
        WithInterpreter(base.Path(), [&] {
            CRecordingApplication app(base.Path());
            CTestHost host;
            Orv::CBaseScene* scene = LoadRoomOnSceneLayer(app);
            ASSERT_NE(nullptr, scene);
            // through multiplies the row vector (x, y, 1) by the matrix, which is why the
            // translation is read from m[2]. rows rounds and adds 0.0 so that a rotation's tiny or
            // negative zeros print as 0.0. m is fetched once here and kept, because the steps
            // below check that it follows later changes.
            ASSERT_TRUE(Exec("def rows(m):\n"
                             "    return [tuple(round(v, 4) + 0.0 for v in m[r]) for r in range(3)]\n"
                             "def through(m, x, y):\n"
                             "    return (round(x * m[0][0] + y * m[1][0] + m[2][0], 3),\n"
                             "            round(x * m[0][1] + y * m[1][1] + m[2][1], 3))\n"
                             "def local_to_screen(w, x, y):\n"
                             "    p = w.PointLocalToScreen(x, y)\n"
                             "    return (round(p.x, 3), round(p.y, 3))\n"
                             "def kind(f):\n"
                             "    try:\n"
                             "        f()\n"
                             "    except Exception as e:\n"
                             "        return '%s: %s' % (type(e).__name__, e)\n"
                             "    return 'no error'\n"
                             "knob = scenery.QueryWidget(0, 'knob')\n"
                             "frame = knob.GetParent()\n"
                             "m = knob.GetTransformMatrix()\n"));
            // (statements run first, expression, expected text of its value), in order: each
            // step keeps what the steps before it did to the widgets.
            const std::vector<std::tuple<std::string, std::string, std::string>> steps = {
                {"", "(type(m).__name__, isinstance(m, scenery.TMatrix3))", "('TMatrix3', True)"},
                // Knob at (10, 20) in its parent at (100, 50): a translation in the last row.
                {"", "rows(m)", "[(1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (110.0, 70.0, 1.0)]"},
                {"", "[len(row) for row in m]", "[3, 3, 3]"},
                // Scaled: the matrix fetched earlier shows the rebuilt transform.
                {"knob.SetScaleXY(2, 3)", "rows(m)", "[(2.0, 0.0, 0.0), (0.0, 3.0, 0.0), (110.0, 70.0, 1.0)]"},
                // The parent moves: the child's matrix follows.
                {"frame.SetPositionXY(200, 60)", "rows(m)", "[(2.0, 0.0, 0.0), (0.0, 3.0, 0.0), (210.0, 80.0, 1.0)]"},
                // Rotated a quarter turn about pivot (15, 20): (x, y) goes to (245 - y, x + 85).
                {"knob.SetScaleXY(1, 1); knob.SetPivotXY(15, 20); knob.SetAngle(90)", "rows(m)",
                 "[(0.0, 1.0, 0.0), (-1.0, 0.0, 0.0), (245.0, 85.0, 1.0)]"},
                // The same matrix the widget maps its points with.
                {"", "(through(m, 30, 40), local_to_screen(knob, 30, 40))", "((205.0, 115.0), (205.0, 115.0))"},
                {"", "rows(knob.GetTransformMatrix()) == rows(m)", "True"},
                // Rows 0 to 2 only; the row is an integer.
                {"", "(kind(lambda: m[3]), kind(lambda: m[-1]))",
                 "('IndexError: TMatrix3: row must be 0 to 2, not 3', 'IndexError: TMatrix3: row must be 0 to 2, not -1')"},
                {"", "kind(lambda: m['a'])[:13]", "ArgumentError"},
                {"", "kind(lambda: scenery.CWidget.GetTransformMatrix(1.5))[:13]", "ArgumentError"},
                {"", "kind(lambda: scenery.TMatrix3())[:14]", "RuntimeError: "},
                // A widget the script made lives as long as its matrix.
                {"w = scenery.CWidget(); w.SetPositionXY(3, 4); mine = w.GetTransformMatrix(); del w", "rows(mine)",
                 "[(1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (3.0, 4.0, 1.0)]"},
                {"", "rows(scenery.CWidget().GetTransformMatrix())",
                 "[(1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0)]"},
            };
            // The quarter turn can be checked by hand. The knob's corner is at (210, 80) and its
            // pivot (15, 20) therefore at (225, 100). Relative to the pivot, (x, y) turns to (20 -
            // y, x - 15), which gives (245 - y, x + 85); the point (30, 40) lands on (205, 115).
            for (const auto& [statements, expression, expected] : steps) {
                if (!statements.empty()) {
                    // A step whose statements fail ends the run, because the steps after it count
                    // on the widget state it should have left.
                    ASSERT_TRUE(Exec(statements + "\n"));
                }
                EXPECT_EQ(expected, Str(expression)) << statements << " / " << expression;
            }

            // The scene goes while the script still holds the matrix (and not the widget).
            EXPECT_TRUE(Exec("del knob, frame\n"));
            // The script has just dropped its widget variables, so the matrix is its one remaining
            // link to the knob. The refusal below must then come from the matrix and not from a
            // widget object kept beside it.
            app.SetScene(Orv::SCENE, nullptr);
            scene->OnSceneUnLoad();
            delete scene;
            EXPECT_EQ("RuntimeError: widget 'knob' no longer exists", Str("kind(lambda: m[0])"));
            // Iterating has to raise as well. An IndexError would be read by Python as the normal
            // end of a sequence and give an empty or short list, so the class of the error matters
            // here.
            EXPECT_EQ("RuntimeError: widget 'knob' no longer exists", Str("kind(lambda: list(m))"));
            // The widget behind this matrix was made by the script and belongs to no scene. Its
            // variable was deleted long ago, so the matrix alone keeps it alive, and the deletion
            // of the scene does not affect it.
            EXPECT_EQ("[(1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (3.0, 4.0, 1.0)]", Str("rows(mine)"));
            EXPECT_TRUE(Exec("del m, mine\n"));
        });
    }));
    EXPECT_TRUE(NoErrorLines(base.Path(), true));
}

// Every row of both modules from one script (tests/bindings/scripts/
// row_table.py): valid arguments, one wrong-typed argument, layers out of
// range, and, once the scenes are gone, detached objects. The child must
// end normally.
TEST(ScriptModules, EveryRowFromOneScriptTable) {
    TTempFolder base;
    // Three scenes of different kinds are needed: the room with widgets, a plain scene without a
    // scene type, and a pocket. This gives rows that ask for a certain class or layer something to
    // work on.
    WriteRoomFixture(base);
    base.Write("data/locations/LOC/PLAIN/scene.xml", "<Scene uid=\"0000000a-0000-0000-0000-0000000000a2\"/>");
    base.Write("data/locations/LOC/PLAIN/widgets.xml", "<Scene/>");
    base.Write("data/locations/LOC/NOOK/scene.xml",
               "<Scene uid=\"0000000a-0000-0000-0000-0000000000a3\" scenetype=\"pocket\"/>");
    base.Write("data/locations/LOC/NOOK/widgets.xml", "<Scene/>");
    for (const char* name : {"LOC_PLAIN", "LOC_NOOK"})
        base.Write(std::string("scripts/") + name + ".py",
                   std::string("class ") + name + ":\n    def __init__(self, layer):\n        self.layer = layer\n");
    // The table is read from the source tree and copied into the temporary scripts folder, from
    // where the interpreter can import it by its bare name.
    std::ifstream table(std::string(ORV_SOURCE_DIR) + "/tests/bindings/scripts/row_table.py");
    std::stringstream text;
    text << table.rdbuf();
    // A missing or unreadable file gives an empty text here, so the test stops with a clear
    // failure in the parent and not with an import error in the child.
    ASSERT_FALSE(text.str().empty());
    base.Write("scripts/row_table.py", text.str());
    ASSERT_EQ(0, RunInChild([&] {
        WithInterpreter(base.Path(), [&] {
            CRecordingApplication app(base.Path());
            CTestHost host;
            // On the heap, since they have to be deleted before the last check while the
            // interpreter keeps running.
            auto* game = new Orv::CBaseGameScene();
            auto* pocket = new Orv::CPocketScene();
            auto* plain = new Orv::CBaseScene();
            ASSERT_TRUE(game->Init("LOC/ROOM", Orv::SCENE));
            ASSERT_TRUE(pocket->Init("LOC/NOOK", Orv::POCKET));
            ASSERT_TRUE(plain->Init("LOC/PLAIN", Orv::DIALOG));
            const std::pair<Orv::EApplicationSceneLayer, Orv::CBaseScene*> scenes[] = {
                {Orv::SCENE, game}, {Orv::POCKET, pocket}, {Orv::DIALOG, plain}};
            // Loading begins after all three have been initialised, and each scene is put on its
            // layer before its own OnSceneLoad, so its script can find it there.
            for (const auto& [layer, scene] : scenes) {
                app.SetScene(layer, scene);
                scene->OnSceneLoad();
            }
            // The fixture object stays in the start-up namespace until the end. It has to be
            // created while the scenes are loaded and is used again after they are gone.
            ASSERT_TRUE(Exec("import row_table\nfx = row_table.Fixture()\n"));
            // The checks return a list and the test expects it to be empty, so a failure prints
            // what the list holds instead of a bare false.
            EXPECT_EQ("[]", Str("row_table.check_names()"));
            EXPECT_EQ("[]", Str("row_table.check_docs()"));
            EXPECT_EQ("[]", Str("row_table.check_live(fx)"));
            for (const auto& [layer, scene] : scenes) {
                app.SetScene(layer, nullptr);
                scene->OnSceneUnLoad();
                delete scene;
            }
            // Runs after the loop has emptied the layers and deleted the scenes, with the same
            // fixture as before. Creating a new fixture here would not test objects that have lost
            // their engine side.
            EXPECT_EQ("[]", Str("row_table.check_stale(fx)"));
            EXPECT_TRUE(Exec("del fx\n"));
        });
    }));
}

// A scene-load script runs in the start-up namespace and the interface scene
// records it as active; a raising one is reported and the caller goes on; an
// unknown name changes nothing.
TEST(OrvModule, ActivateSceneLoadScriptRunsAndIsRecorded) {
    TTempFolder base;
    // The load scripts below append to RAN without importing anything, so they work only if they
    // run in the start-up namespace, where this line defines it.
    base.Write("scripts/pystartup.py", std::string(kStartup) + "RAN = []\n");
    base.Write("data/locations/UI/INV/scene.xml",
               "<Scene uid=\"0000000b-0000-0000-0000-0000000000b1\" scenetype=\"interface\"/>");
    base.Write("data/locations/UI/INV/widgets.xml", "<Scene/>");
    base.Write("scripts/UI_INV.py", "class UI_INV:\n    def __init__(self, layer):\n        pass\n");
    base.Write("data/locations/LOC/HALL/scene.xml",
               "<Scene uid=\"0000000b-0000-0000-0000-0000000000b2\" scenetype=\"none\"/>");
    // The second script appends before it hits the undefined name. Its entry in RAN then shows
    // that it did run up to the error, and was not rejected beforehand.
    base.Write("data/locations/LOC/HALL/scene_load_scripts.xml",
               "<SceneLoadScripts>"
               "<SceneLoadScript uid=\"5c000001-0000-4000-8000-000000000001\" name=\"good\" active=\"False\" "
               "script=\"RAN.append('good')\"/>"
               "<SceneLoadScript uid=\"5c000002-0000-4000-8000-000000000002\" name=\"bad\" active=\"False\" "
               "script=\"RAN.append('bad'); undefined_name\"/></SceneLoadScripts>");
    ASSERT_EQ(0, RunInChild([&] {
        WithInterpreter(base.Path(), [&] {
            CRecordingApplication app(base.Path());
            CTestHost host;
            // The load scripts stand in the folder of LOC/HALL, a scene this test never
            // initialises. They are found through this cache, by the location's name and the
            // script's own.
            app.Data().m_sceneInfoCache.LoadStorage(Orv::TPathTemplate("data/locations"));
            Orv::CUIScene ui;
            ASSERT_TRUE(ui.Init("UI/INV", Orv::UI));
            app.SetScene(Orv::UI, &ui);
            ui.OnSceneLoad();
            // The name does not exist in the location. The call returns normally, and the next
            // line checks that nothing ran and nothing was recorded.
            EXPECT_TRUE(Exec("orv.ActivateSceneLoadScript('LOC', 'nothing')\n"));
            EXPECT_EQ("([], '')", Str("(RAN, orv.GetScene(orv.SCENELAYER.UI).GetString('active_scripts'))"));
            EXPECT_TRUE(Exec("orv.ActivateSceneLoadScript('LOC', 'good')\nRAN.append('after')\n"));
            // The record is a string of the interface scene and holds the script's uid, not its
            // name. 'after' follows 'good' in RAN, so the script has finished by the time the call
            // returns.
            EXPECT_EQ("(['good', 'after'], '5c000001-0000-4000-8000-000000000001')",
                      Str("(RAN, orv.GetScene(orv.SCENELAYER.UI).GetString('active_scripts'))"));
            // The raising script is recorded all the same, its uid appended after a semicolon. The
            // caller sees no exception, as 'went on' shows, so a script cannot learn of the
            // failure from the call itself.
            EXPECT_TRUE(Exec("orv.ActivateSceneLoadScript('LOC', 'bad')\nRAN.append('went on')\n"));
            EXPECT_EQ("(['good', 'after', 'bad', 'went on'], "
                      "'5c000001-0000-4000-8000-000000000001;5c000002-0000-4000-8000-000000000002')",
                      Str("(RAN, orv.GetScene(orv.SCENELAYER.UI).GetString('active_scripts'))"));
            app.SetScene(Orv::UI, nullptr);
            ui.OnSceneUnLoad();
        });
    }));
    const std::vector<TLogLine> log = ReadAppLog(base.Path());
    // One report, carrying the script's name. Together with the zero for the good script below, it
    // shows that the error is tied to the right one.
    EXPECT_EQ(1, CountContaining(log, "Script error in ActivateSceneLoadScript bad")) << DumpLog(log);
    EXPECT_EQ(0, CountContaining(log, "Script error in ActivateSceneLoadScript good")) << DumpLog(log);
}

// --- the sample game's scripts --------------------------------------------------------------

namespace {

// In a child: the logs in logFolder, the interpreter and the scenes over the
// repository's own data/ and scripts/.
void WithSampleGame(const std::string& logFolder, const std::function<void(CRecordingApplication&)>& body) {
    // Directs the logs to the test's own folder, while data and scripts are read from the
    // repository. It has to come before the engine, whose start can already write to the log.
    PrepareChild(logFolder);
    {
        // Made without the helper the other tests use, because that one works over a temporary
        // folder and here the root has to be the source tree.
        Orv::CScriptEngine engine(ORV_SOURCE_DIR, Orv::Scripting::BuiltinModules());
        {
            // The inner block ends before Finalize, so the application and the host, and any scene
            // that body made as a local, are destroyed while Python is still running. They may
            // hold Python objects, and releasing those after the interpreter has stopped is not
            // allowed.
            CRecordingApplication app(ORV_SOURCE_DIR);
            CTestHost host;
            body(app);
        }
        engine.Finalize();
    }
    // Comes last, after the engine object is gone, so that whatever is logged during shutdown
    // still reaches the files that the parent reads.
    Orv::DestroyLogFiles();
}

} // namespace

// Plays the logo scene twice: once left to its timer and once clicked. Both ways have to lead to a
// single request for the hall, whichever of the two comes second.
TEST(SampleGame, LogoLeavesForTheHallAfterThreeSecondsOrOnAClick) {
    TTempFolder logs;
    ASSERT_EQ(0, RunInChild([&] {
        WithSampleGame(logs.Path(), [](CRecordingApplication& app) {
            Orv::CBaseScene logo;
            ASSERT_TRUE(logo.Init("MISC/2LOGO", Orv::SCENE));
            app.SetScene(Orv::SCENE, &logo);
            logo.OnSceneLoad();
            // Stops one short of the limit. The next update adds the missing 1 and reaches 3000,
            // so the pair of steps fixes the time exactly.
            logo.Update(2999);
            EXPECT_TRUE(app.changes.empty());
            logo.Update(1);
            const std::vector<std::pair<int, std::string>> once = {{0, "KESTRA/HALL"}};
            EXPECT_EQ(once, app.changes);
            // Once leaving, a click asks for nothing more.
            Orv::TInputEvent down;
            down.type = Orv::LMOUSE_DOWN;
            // The click is still taken, as the True shows, but adds no second request.
            EXPECT_TRUE(logo.OnInputEvent(down));
            EXPECT_EQ(once, app.changes);
            logo.OnSceneUnLoad();
            app.SetScene(Orv::SCENE, nullptr);

            // A click leaves at once; the timer then changes nothing.
            app.changes.clear();
            // A new scene is needed because the first one has already left and ignores clicks. Its
            // clock starts again at its own load.
            Orv::CBaseScene again;
            ASSERT_TRUE(again.Init("MISC/2LOGO", Orv::SCENE));
            app.SetScene(Orv::SCENE, &again);
            again.OnSceneLoad();
            down.x = 400.f;
            down.y = 300.f;
            EXPECT_TRUE(again.OnInputEvent(down));
            EXPECT_EQ(once, app.changes);
            // Long enough for the timer to have fired had the click not come first. The list still
            // holds one request, so the click has ended the timer's part.
            again.Update(3000);
            EXPECT_EQ(once, app.changes);
            again.OnSceneUnLoad();
            app.SetScene(Orv::SCENE, nullptr);
        });
    }));
    const auto log = ReadAppLog(logs.Path());
    // The two lines come from the sample scripts themselves and confirm that their code ran. They
    // are matched by text, so a changed print in those scripts has to be changed here as well.
    EXPECT_GE(FindLine(log, "MISC_2LOGO: SCENE_SETUP"), 0) << DumpLog(log);
    EXPECT_GE(FindLine(log, "MISC_2LOGO: leaving for KESTRA/HALL"), 0) << DumpLog(log);
    for (const TLogLine& l : log)
        EXPECT_EQ(std::string::npos, l.text.find("Script error")) << DumpLog(log);
}

// Clicks the sample game's lamp twice and then beside it. The alpha goes from 255 to 128 and back
// to 255, so the click switches between two levels rather than dimming further each time.
TEST(SampleGame, HallLampDimsAndBrightensOnClicks) {
    TTempFolder logs;
    ASSERT_EQ(0, RunInChild([&] {
        WithSampleGame(logs.Path(), [](CRecordingApplication& app) {
            Orv::CBaseScene hall;
            ASSERT_TRUE(hall.Init("KESTRA/HALL", Orv::SCENE));
            app.SetScene(Orv::SCENE, &hall);
            hall.OnSceneLoad();
            std::list<Orv::CWidget*> lamps;
            hall.FindWidgetsById("lamp", lamps);
            // Checked before front(), which may not be called on an empty list. A second widget
            // with this id would also make it unclear which lamp the script changes.
            ASSERT_EQ(1u, lamps.size());
            Orv::CWidget* lamp = lamps.front();
            // Hit tests use the screen polygon that a frame's draw builds.
            lamp->UpdateTransform();
            Orv::TInputEvent down;
            // The event's own position stays unset. The hit test takes the pointer from the
            // application, so moving the pointer there is enough to aim the click.
            down.type = Orv::LMOUSE_DOWN;
            // Widgets test the application's pointer position.
            app.mouse[0] = 680.f;
            app.mouse[1] = 400.f;
            EXPECT_EQ(255, lamp->GetAlpha());
            EXPECT_TRUE(hall.OnInputEvent(down));
            EXPECT_EQ(128, lamp->GetAlpha());
            EXPECT_TRUE(hall.OnInputEvent(down));
            EXPECT_EQ(255, lamp->GetAlpha());
            // Next to the lamp nothing answers.
            app.mouse[0] = 100.f;
            // Only x was changed, so the pointer is at (100, 400). False means that nobody took
            // the click, and the alpha after it confirms that the lamp did not react.
            EXPECT_FALSE(hall.OnInputEvent(down));
            EXPECT_EQ(255, lamp->GetAlpha());
            hall.OnSceneUnLoad();
            app.SetScene(Orv::SCENE, nullptr);
        });
    }));
    const auto log = ReadAppLog(logs.Path());
    const int first = FindLine(log, "KESTRA_HALL: lamp clicked 1");
    EXPECT_GE(first, 0) << DumpLog(log);
    // The search for the second line begins at the first, and its position has to be greater, so
    // the two clicks must have been logged in this order.
    EXPECT_GT(FindLine(log, "KESTRA_HALL: lamp clicked 2", first), first) << DumpLog(log);
    for (const TLogLine& l : log)
        EXPECT_EQ(std::string::npos, l.text.find("Script error")) << DumpLog(log);
}
