// The base scene on real scene folders with real Python scene scripts; every
// test that runs the interpreter does so in a forked child.
#include <boost/python.hpp>
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "platform/Log.h"

namespace bp = boost::python;
using namespace OrvTest;
using namespace SceneTest;

namespace {

// Every scene file written through WriteScene carries this uid, so the two scenes of the unload
// test share it and differ only by folder, type and layer.
const char* const kSceneUid = "0000000a-0000-0000-0000-000000000001";

// Passing attrs replaces the default instead of adding to it, so a caller with its own attributes
// has to name the scenetype again.
void WriteScene(const TTempFolder& base, const std::string& folder, const std::string& attrs = "scenetype=\"none\"") {
    WriteSceneFile(base, folder, kSceneUid, attrs);
}

} // namespace

// Runs one interface scene through load and unload, checking its state inside the child and the
// order of the loading stages from the log the child leaves behind.
TEST(BaseScene, LoadsFolderRunsEventsInOrderAndMakesTheInstanceWithItsLayer) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", "started = True\n");
    WriteScene(base, "UI/INV", "scenetype=\"interface\"");
    base.Write("scripts/UI_INV.py", RecordingScript("UI_INV"));
    // Failed expectations inside the child reach this process only as a non-zero exit status.
    // ASSERT stops here in that case, before the log is searched.
    ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost& host) {
        {
            Orv::CBaseScene scene;
            EXPECT_TRUE(scene.Init("UI/INV", Orv::UI));
            // One folder gives three spellings: the name is lowercased with its slash, the path
            // keeps the case, and the module name is lowercased with an underscore. The import
            // itself still uses the original case, as the log line for 'UI_INV' shows further
            // down.
            EXPECT_EQ("ui/inv", scene.GetName());
            EXPECT_EQ("data/locations/UI/INV", scene.GetPath().GetString());
            EXPECT_EQ("ui_inv", scene.GetScriptModuleName());
            EXPECT_EQ(Generated::SceneType_interface, scene.scenetype);
            scene.OnSceneLoad();
            // The 5 is the layer given to Init, handed to the script's constructor and formatted
            // by the recording script.
            EXPECT_EQ("init 5,SCENE_SETUP,AFTER_SCENE_SETUP", Events(scene));
            EXPECT_EQ(5, bp::extract<int>(scene.GetScriptInstance().attr("layer"))());
            EXPECT_EQ(std::vector<std::string>({"OnSceneVisited", "CheckQuests"}), host.calls);
            // Not on SCENE, POCKET or SUBPOCKET: no save; interface scenes
            // take the animation and tutorial layers along.
            scene.OnSceneUnLoad();
            // The list can still be read after the unload because it belongs to the module, which
            // the scene still answers.
            EXPECT_EQ("init 5,SCENE_SETUP,AFTER_SCENE_SETUP,SCENE_UNLOAD", Events(scene));
            EXPECT_EQ(std::vector<int>({Orv::COMMON_ANIM, Orv::TUTORIAL}), app.destroyed);
            EXPECT_EQ(std::vector<std::string>({"OnSceneVisited", "CheckQuests"}), host.calls);
        }
    }));
    const auto log = ReadAppLog(base.Path());
    // Each search starts from the line found before it, and a line that is not found gives -1. A
    // missing or misplaced stage therefore fails the comparison with its predecessor below.
    const int info = FindLine(log, "[SCN] --- Load scene info");
    const int loaded = FindLine(log, "[SCN] Loaded scene id=ui/inv", info);
    const int widgets = FindLine(log, "[SCN] --- Load widgets", loaded);
    const int records = FindLine(log, "Load animators/dragdrop/itemdrop from data/locations/UI/INV", widgets);
    const int particles = FindLine(log, "[SCN] --- Load particles", records);
    const int import = FindLine(log, "[Python] Importing module 'UI_INV'", particles);
    EXPECT_GE(info, 0) << DumpLog(log);
    EXPECT_GT(loaded, info) << DumpLog(log);
    EXPECT_GT(widgets, loaded) << DumpLog(log);
    EXPECT_GT(records, widgets) << DumpLog(log);
    EXPECT_GT(particles, records) << DumpLog(log);
    EXPECT_GT(import, particles) << DumpLog(log);
    // No interface scene on layer UI while this one loads.
    EXPECT_GE(FindLine(log, "Can't call ui_scene->OnGameSceneLoaded (this). ui_scene is null!"), 0);
}

// Puts failures in several places of one scene, namely setup, unload, a handler body and a return
// value, and checks that each is logged under its own context while the steps after it still run.
TEST(BaseScene, ScriptErrorsAreReportedUnderTheirContextsAndLoadingGoesOn) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", "");
    WriteScene(base, "LOC/ROOM", "scenetype=\"ho\"");
    // The first two records share a draguid, so only their own uids can keep their handlers apart.
    // The second has a good drop body beside a bad-drop body that does not parse, and the third
    // has no bodies at all.
    base.Write("data/locations/LOC/ROOM/info_dragdrop.xml",
               "<Scene>"
               "<DragDrop uid=\"00000000-0000-0000-0000-0000000000d1\" draguid=\"00000000-0000-0000-0000-000000000077\""
               " s_drop=\"EVENTS.append('drop one')\"/>"
               "<DragDrop uid=\"00000000-0000-0000-0000-0000000000d2\" draguid=\"00000000-0000-0000-0000-000000000077\""
               " s_drop=\"EVENTS.append('drop two')\" s_baddrop=\"this is not python(\"/>"
               "<DragDrop uid=\"00000000-0000-0000-0000-0000000000d3\" draguid=\"00000000-0000-0000-0000-000000000078\"/>"
               "</Scene>");
    base.Write("data/locations/LOC/ROOM/info_itemdrop.xml",
               "<Scene><ItemDrop uid=\"00000000-0000-0000-0000-0000000000e1\" s_drop=\"EVENTS.append('item')\"/></Scene>");
    // The extra text continues the class body, where a later def replaces an earlier one of the
    // same name. These SCENE_SETUP and SCENE_UNLOAD therefore win over the recording ones, and
    // they append before raising so that the event shows even though the call fails.
    base.Write("scripts/LOC_ROOM.py",
               RecordingScript("LOC_ROOM",
                               "    def SCENE_SETUP(self):\n"
                               "        EVENTS.append('SCENE_SETUP')\n"
                               "        raise RuntimeError('setup fails')\n"
                               "    def SCENE_UNLOAD(self):\n"
                               "        EVENTS.append('SCENE_UNLOAD')\n"
                               "        raise RuntimeError('unload fails')\n"
                               "    def LMOUSE_DOWN(self, pos):\n"
                               "        EVENTS.append('down %g %g' % (pos.x, pos.y))\n"
                               "        return 'yes'\n"
                               "    def CLICK_PROCESSED(self):\n"
                               "        return 1\n"
                               "    def CLICK_NOT_PROCESSED(self):\n"
                               "        pass\n"));
    ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost& host) {
        Orv::CBaseScene scene;
        scene.Init("LOC/ROOM", Orv::SCENE);
        scene.OnSceneLoad();
        // AFTER_SCENE_SETUP is heard although SCENE_SETUP raised just before it.
        EXPECT_EQ("init 0,SCENE_SETUP,AFTER_SCENE_SETUP", Events(scene));

        // Each record has its own handlers, named by the record's uid.
        auto& rules = scene.GetDragDropRecords();
        // Must be an ASSERT: the lines below index the records, and a shorter list would be read
        // past its end.
        ASSERT_EQ(3u, rules.size());
        // The handler name is a prefix followed by the uid without its dashes, so the uid ending
        // in 0000000000d1 becomes 32 digits ending in d1.
        EXPECT_EQ("DRAGDROP_000000000000000000000000000000d1", rules[0]->dropHandler.GetName());
        EXPECT_EQ("DRAGDROP_000000000000000000000000000000d2", rules[1]->dropHandler.GetName());
        EXPECT_TRUE(rules[0]->dropHandler.IsBound());
        EXPECT_TRUE(rules[1]->dropHandler.IsBound());
        // Unbound because its body does not parse, which leaves the drop handler of the same
        // record usable. The third record's handler is unbound simply because it has no s_drop.
        EXPECT_FALSE(rules[1]->badDropHandler.IsBound());
        EXPECT_FALSE(rules[2]->dropHandler.IsBound());
        // A handler needs the pass that CallScript hands to its callback, so it is invoked from
        // inside such a call, with the scene's script instance as the object.
        const auto invoke = [&](Orv::CScriptHandler& handler) {
            EXPECT_TRUE(scene.CallScript("test", [&](const Orv::TScriptCallPass& pass) {
                handler.Invoke(pass, scene.GetScriptInstance());
            }));
        };
        // Invoked in reverse of the record order: if both records shared one handler, or had them
        // swapped, the event list below would not read 'drop two,drop one'.
        invoke(rules[1]->dropHandler);
        invoke(rules[0]->dropHandler);
        ASSERT_EQ(1u, scene.GetItemDropRecords().size());
        EXPECT_EQ("ITEMDROP_000000000000000000000000000000e1",
                  scene.GetItemDropRecords()[0]->dropHandler.GetName());
        invoke(scene.GetItemDropRecords()[0]->dropHandler);
        EXPECT_EQ("init 0,SCENE_SETUP,AFTER_SCENE_SETUP,drop two,drop one,item", Events(scene));

        // A text where a bool is expected: reported, and not handled.
        Orv::TInputEvent down;
        down.type = Orv::LMOUSE_DOWN;
        down.x = 12.5f;
        down.y = 40.f;
        // The script answers 'yes', which Python itself would count as true, so this shows that
        // the result is not put through a plain truth test.
        EXPECT_FALSE(scene.OnInputEvent(down));
        // The host learns the click position even though the press ends up unhandled.
        EXPECT_EQ(12.5f, host.lastClick[0]);
        // The integer 1 counts as true here, while the method that returns nothing counts as
        // false.
        EXPECT_TRUE(scene.CallClickProcessedEffect());
        EXPECT_FALSE(scene.CallClickNotProcessedEffect());

        scene.OnSceneUnLoad();
        // The save is still asked for although SCENE_UNLOAD raises. The first two calls come from
        // loading, since the list is not cleared in between.
        EXPECT_EQ(std::vector<std::string>({"OnSceneVisited", "CheckQuests", "SaveGame"}), host.calls);
    }));
    const auto log = ReadAppLog(base.Path());
    for (const char* context : {"Scene.OnSceneLoad", "BaseScene.LMouseDown", "Scene.OnSceneUnLoad"}) {
        const int at = FindLine(log, std::string("Script error in ") + context);
        ASSERT_GE(at, 0) << context << "\n" << DumpLog(log);
        EXPECT_TRUE(log[at].error);
    }
    // The context names the single handler that failed, with BAD marking the bad-drop body, and
    // the count shows that it is reported once.
    EXPECT_EQ(1, CountLines(log, "Script error in ScriptEngine.GenerateClassMember:DRAGDROP_BAD_000000000000000000000000000000d2"))
        << DumpLog(log);
    // The error raised in SCENE_SETUP must not spill over into the event that follows it.
    EXPECT_EQ(-1, FindLine(log, "Script error in Scene.AFTER_SCENE_SETUP"));
}

// Both scenes run in one child with the same application and host, so what they record accumulates
// unless it is cleared, and the order of the two blocks matters.
TEST(BaseScene, UnloadDependsOnLayerTypeAndQuitFlag) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", "");
    WriteScene(base, "LOC/CLOSEUP", "scenetype=\"pocket\"");
    WriteScene(base, "LOC/HALL", "scenetype=\"none\"");
    base.Write("scripts/LOC_CLOSEUP.py", RecordingScript("LOC_CLOSEUP"));
    base.Write("scripts/LOC_HALL.py", RecordingScript("LOC_HALL"));
    ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost& host) {
        {
            // A pocket saves the game and leaves the other layers alone.
            Orv::CBaseScene pocket;
            pocket.Init("LOC/CLOSEUP", Orv::POCKET);
            pocket.OnSceneLoad();
            // Loading has already recorded its own calls; clearing them leaves only what the
            // unload asks for.
            host.calls.clear();
            pocket.OnSceneUnLoad();
            EXPECT_EQ(std::vector<std::string>({"SaveGame"}), host.calls);
            // Has to be checked before the second block, whose unload fills this same list.
            EXPECT_TRUE(app.destroyed.empty());
            EXPECT_EQ("init 2,SCENE_SETUP,AFTER_SCENE_SETUP,SCENE_UNLOAD", Events(pocket));
        }
        {
            // While the application quits the script hears nothing, but
            // the layers still go.
            Orv::CBaseScene hall;
            hall.Init("LOC/HALL", Orv::DIALOG);
            hall.OnSceneLoad();
            host.calls.clear();
            // Set only after loading, so that setup runs normally and just the unload sees the
            // application quitting.
            host.quitting = true;
            hall.OnSceneUnLoad();
            EXPECT_TRUE(host.calls.empty());
            EXPECT_EQ(std::vector<int>({Orv::COMMON_ANIM, Orv::TUTORIAL}), app.destroyed);
            EXPECT_EQ("init 7,SCENE_SETUP,AFTER_SCENE_SETUP", Events(hall));
            // A dialog holds the update of the layers below.
            EXPECT_FALSE(hall.Update(16));
        }
    }));
}

// The script's return values decide whether an input counts as taken: a press at x 200 passes
// 'pos.x > 100' and is taken, while one at x 50 is heard but not taken.
TEST(BaseScene, InputReachesTheScriptAndFilterAndKeysBehave) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", "");
    WriteScene(base, "LOC/DESK");
    base.Write("scripts/LOC_DESK.py",
               RecordingScript("LOC_DESK",
                               "    def LMOUSE_DOWN(self, pos):\n"
                               "        EVENTS.append('ldown')\n"
                               "        return pos.x > 100\n"
                               "    def LMOUSE_UP(self, pos):\n"
                               "        EVENTS.append('lup')\n"
                               "        return True\n"
                               "    def RMOUSE_DOWN(self, pos):\n"
                               "        EVENTS.append('rdown')\n"
                               "    def MOUSE_MOVE(self, pos):\n"
                               "        EVENTS.append('move %d' % pos.y)\n"
                               "        return True\n"
                               "    def MULTI_USE(self, item, target):\n"
                               "        EVENTS.append('multi %s %s' % (item, target))\n"));
    ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost& host) {
        Orv::CBaseScene scene;
        scene.Init("LOC/DESK", Orv::SCENE);
        scene.OnSceneLoad();
        auto event = [](Orv::EInputEventType t, float x, float y) {
            Orv::TInputEvent e;
            e.type = t;
            e.x = x;
            e.y = y;
            e.keyCode = 65;
            return e;
        };
        EXPECT_TRUE(scene.OnInputEvent(event(Orv::LMOUSE_DOWN, 200, 0)));
        EXPECT_FALSE(scene.OnInputEvent(event(Orv::LMOUSE_DOWN, 50, 0)));
        EXPECT_TRUE(scene.OnInputEvent(event(Orv::LMOUSE_UP, 0, 0)));
        EXPECT_FALSE(scene.OnInputEvent(event(Orv::RMOUSE_DOWN, 0, 0)));
        EXPECT_FALSE(scene.OnInputEvent(event(Orv::RMOUSE_UP, 0, 0)));  // no method
        EXPECT_FALSE(scene.OnInputEvent(event(Orv::MOUSE_MOVE, 0, 7)));  // moves always go on
        EXPECT_FALSE(scene.OnInputEvent(event(Orv::KEY_DOWN, 0, 0)));    // no method, silent
        // The arguments arrive in the script the other way round: the call names lock then key,
        // and MULTI_USE records 'multi key lock'. The answer is true although the method returns
        // nothing.
        EXPECT_TRUE(scene.MultiItemUsed("lock", "key"));
        // From here the filter is not empty, and input aimed at no listed widget stays away from
        // the script. LMOUSE_UP would have answered True, yet the result is now false.
        scene.GetInputFilter().push_back("door");
        EXPECT_FALSE(scene.OnInputEvent(event(Orv::LMOUSE_UP, 0, 0)));
        EXPECT_FALSE(scene.OnInputEvent(event(Orv::MOUSE_MOVE, 0, 9)));
        // Holds one 'lup' and no 'move 9', which proves that the filtered events never reached the
        // script rather than merely having their answers ignored.
        EXPECT_EQ("init 0,SCENE_SETUP,AFTER_SCENE_SETUP,ldown,ldown,lup,rdown,move 7,multi key lock",
                  Events(scene));
    }));
    const auto log = ReadAppLog(base.Path());
    // Handlers that return nothing, and events without a method, must pass without a report,
    // unlike the text result in the error test above.
    for (const TLogLine& l : log)
        EXPECT_EQ(std::string::npos, l.text.find("Script error")) << DumpLog(log);
}

// Time moves only by what is passed to Update: 49 and 1 bring the clock to 50, when the second
// call is due, and another 50 brings it to 100 for the first.
TEST(BaseScene, DelayedCallsRunOnTheSceneClock) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", "");
    WriteScene(base, "LOC/CLOCK");
    base.Write("scripts/LOC_CLOCK.py", RecordingScript("LOC_CLOCK"));
    // EXPECT rather than ASSERT, so the log checks at the end still run and print the log when the
    // child fails.
    EXPECT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost& host) {
        Orv::CBaseScene scene;
        scene.Init("LOC/CLOCK", Orv::SCENE);
        scene.OnSceneLoad();
        // The list's own append method serves as the callback, so a call that succeeds shows up
        // directly in the events.
        bp::object events = scene.GetScriptModule().attr("EVENTS");
        bp::object append = events.attr("append");
        scene.CallLater(100, append.attr("__call__") /* one argument missing: an error */);
        bp::list one;
        one.append("late");
        scene.CallLaterParam(50, append, one);
        bp::list six;
        for (int i = 0; i < 6; ++i)
            six.append(i);
        // Passing six arguments to append would raise a TypeError in Python. This call is due at
        // 10, yet it leaves neither an event nor an error under its context in the log.
        scene.CallLaterParam(10, append, six);
        scene.Update(49);
        // At 49 the call due at 10 has passed without a trace and 'late' is still one millisecond
        // away.
        EXPECT_EQ("init 0,SCENE_SETUP,AFTER_SCENE_SETUP", Events(scene));
        scene.Update(1);
        EXPECT_EQ("init 0,SCENE_SETUP,AFTER_SCENE_SETUP,late", Events(scene));
        EXPECT_EQ(50u, scene.GetTime());
        scene.Update(50);
        // By 100 nothing is left waiting, so the failing call and the one with six parameters are
        // gone from the scheduler too.
        EXPECT_EQ(0u, scene.GetScheduler().GetPendingCount());
    }));
    const auto log = ReadAppLog(base.Path());
    EXPECT_EQ(1, CountLines(log, "Script error in Scene.PyCallLater")) << DumpLog(log);
    EXPECT_EQ(-1, FindLine(log, "Script error in Scene.PyCallLaterParam")) << DumpLog(log);
    EXPECT_EQ(0, CountLines(log, "Script error in Scene.PyCallLaterParam")) << DumpLog(log);
}

// The module itself imports, but creating the instance raises, so the scene is left with no script
// object to bind its events to.
TEST(BaseScene, BrokenModuleLeavesEveryHolderUnboundAndTheSceneRuns) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", "");
    WriteScene(base, "LOC/BROKEN");
    base.Write("scripts/LOC_BROKEN.py", "class LOC_BROKEN:\n    def __init__(self, layer):\n        raise ValueError('no')\n");
    ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost& host) {
        Orv::CBaseScene scene;
        EXPECT_TRUE(scene.Init("LOC/BROKEN", Orv::SCENE));
        scene.OnSceneLoad();
        EXPECT_TRUE(scene.GetScriptInstance().is_none());
        // The helper also unloads the scene, so no unload follows here.
        ExpectSceneRunsWithoutScript(scene);
    }));
    const auto log = ReadAppLog(base.Path());
    // The constructor's failure is the one report; the holders left unbound add none under this
    // context.
    EXPECT_EQ(1, CountLines(log, "Script error in Scene.LoadScripts")) << DumpLog(log);
}

// Loads the same folder twice within one interpreter, where Python would normally hand back the
// module it already has, so the second load must read the file again to see the new text.
TEST(BaseScene, ReloadReadsTheModuleFileAgain) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", "");
    WriteScene(base, "LOC/AGAIN");
    // The extra line is not indented, so it ends the class body and VERSION becomes a module-level
    // name.
    base.Write("scripts/LOC_AGAIN.py", RecordingScript("LOC_AGAIN", "VERSION = 1\n"));
    EXPECT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost& host) {
        {
            // The inner block destroys the first scene before the file changes and the second
            // scene loads.
            Orv::CBaseScene first;
            first.Init("LOC/AGAIN", Orv::SCENE);
            first.OnSceneLoad();
            EXPECT_EQ(1, bp::extract<int>(first.GetScriptModule().attr("VERSION"))());
        }
        // A new text of the same length and time would keep the cached
        // byte code; the bigger file does not.
        base.Write("scripts/LOC_AGAIN.py", RecordingScript("LOC_AGAIN", "VERSION = 22222\n"));
        // Python's import finders keep cached directory contents; dropping them makes the next
        // import look at the folder as it is now.
        bp::import("importlib").attr("invalidate_caches")();
        Orv::CBaseScene second;
        second.Init("LOC/AGAIN", Orv::SCENE);
        second.OnSceneLoad();
        EXPECT_EQ(22222, bp::extract<int>(second.GetScriptModule().attr("VERSION"))());
        // Compares the objects themselves: the scene's module is the very one Python keeps under
        // 'scripts.LOC_AGAIN', so other scripts importing that name see the reloaded content and
        // not a separate copy.
        EXPECT_TRUE(second.GetScriptModule().ptr() == bp::import("scripts.LOC_AGAIN").ptr());
        // The reload started a fresh EVENTS list.
        EXPECT_EQ("init 0,SCENE_SETUP,AFTER_SCENE_SETUP", Events(second));
    }));
    const auto log = ReadAppLog(base.Path());
    EXPECT_EQ(-1, FindLine(log, "Script error in Scene.LoadScripts")) << DumpLog(log);
}
