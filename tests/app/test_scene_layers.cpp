// Scene requests, the cross-fade on the game clock and input dispatch, with
// stand-in scenes. Time only moves through Update(step).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "AppTestSupport.h"
#include "app/InputReceiver.h"
#include "platform/OS.h"
#include "resources/ResourcePack.h"

using namespace apptest;
using Orv::CApplication;

namespace {

// One frame of the loop: the game step, then the draw.
void Frame(CApplication& app, uint64_t step) {
    // A step of 0 leaves out Update, so the game clock stands still and the frame only draws. The
    // tests use this to have a request carried out, or a fade started, without any time passing.
    if (step)
        app.Update(step);
    // Render does more than draw here: it carries out the pending scene requests and moves the
    // fade, so a test sees the result of ChangeScene only after this call.
    app.Render();
}

// Main scenes that start the fade-in; the first one loads at once behind the
// black screen, then its fade-in runs for the given time.
void LoadFirstMainScene(TestApp& app, const std::string& name, uint64_t fadeIn) {
    app.fadeInScenes = true;
    app.ChangeScene(Orv::SCENE, name);
    // The screen is already black, so this draw needs no fade-out: it loads the scene and starts
    // the fade-in at the current clock.
    Frame(app, 0);
    // A whole fade takes 400 on the game clock. Passing 400 ends with a clear screen, while
    // passing 160 stops at 1 - 160/400 = 0.6.
    Frame(app, fadeIn);
}

// The folder belongs to the fixture and each application is a local of a test body, so the
// application is destroyed before the folder it may still write to.
class SceneLayers : public ::testing::Test {
protected:
    TempHome home;
};

// Fills in the type and position only; a key event made here keeps the default key code and
// character, which is enough for tests that check just whether it arrives.
Orv::TInputEvent Event(Orv::EInputEventType type, float x = 0.f, float y = 0.f) {
    Orv::TInputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    return e;
}

} // namespace

// --- cross-fade ----------------------------------------------------------------

TEST_F(SceneLayers, FirstMainSceneLoadsAtOnceBehindTheBlackScreenAndFadesIn) {
    TestApp app;
    app.fadeInScenes = true;
    EXPECT_FLOAT_EQ(app.GetFadeValue(), 1.f);
    app.ChangeScene(Orv::SCENE, "Loc/A");
    Frame(app, 0);
    ASSERT_NE(app.Scene(Orv::SCENE), nullptr);
    EXPECT_TRUE(app.IsFadeRunning());
    // The fade-in has started but no time has passed since, so the screen is still fully black.
    EXPECT_FLOAT_EQ(app.GetFadeValue(), 1.f);

    // The value falls in a straight line over 400: after 100 it is 1 - 100/400 = 0.75, and after
    // 300 in all it is 0.25.
    Frame(app, 100);
    EXPECT_NEAR(app.GetFadeValue(), 0.75f, 1e-5);
    Frame(app, 200);
    EXPECT_NEAR(app.GetFadeValue(), 0.25f, 1e-5);
    EXPECT_TRUE(app.IsFadeRunning());
    Frame(app, 100);
    // At the end the fade-in stops and leaves exactly 0.
    EXPECT_FALSE(app.IsFadeRunning());
    // Compared exactly, not with a tolerance: a small remainder here would leave a faint dark
    // cover over the scene for good.
    EXPECT_EQ(app.GetFadeValue(), 0.f);
}

// The old scene has to stay live until the fade-out is complete, so the test stops one unit short
// of the end: 200 + 199 = 399 still shows a, and the next 1 brings in b.
TEST_F(SceneLayers, FadeOutFromClearTakesTheFullTimeOnTheGameClock) {
    TestApp app;
    LoadFirstMainScene(app, "a", 400);
    ASSERT_FALSE(app.IsFadeRunning());

    app.ChangeScene(Orv::SCENE, "b");
    Frame(app, 0);  // starts at the current clock
    for (int i = 0; i < 3; ++i)
        app.Render();  // draws without update: the clock stands, so does the fade
    // The three draws would have darkened the screen if the fade counted frames or real time
    // instead of the game clock.
    EXPECT_EQ(app.GetFadeValue(), 0.f);
    Frame(app, 200);
    EXPECT_NEAR(app.GetFadeValue(), 0.5f, 1e-5);
    EXPECT_EQ(app.Scene(Orv::SCENE)->GetName(), "a");
    Frame(app, 199);
    EXPECT_EQ(app.Scene(Orv::SCENE)->GetName(), "a");
    Frame(app, 1);
    EXPECT_EQ(app.Scene(Orv::SCENE)->GetName(), "b");
    // b started the fade-in inside the fade-out's last run.
    EXPECT_TRUE(app.IsFadeRunning());
    // The value is 1 for the new fade-in, not as a leftover: b loaded in the very draw that ended
    // the fade-out, and its own fade begins at black with no time passed.
    EXPECT_FLOAT_EQ(app.GetFadeValue(), 1.f);
}

// The request makes the value jump from 0.6 to 0 at once, before any draw. The fade-out then runs
// its full 400 from clear, so b is not there after 399 and is there after 400.
TEST_F(SceneLayers, FadeInReplacedHalfwayLeavesZeroAndTheFadeOutDarkensFromThere) {
    TestApp app;
    LoadFirstMainScene(app, "a", 160);
    EXPECT_NEAR(app.GetFadeValue(), 0.6f, 1e-5);
    app.ChangeScene(Orv::SCENE, "b");
    EXPECT_EQ(app.GetFadeValue(), 0.f);
    Frame(app, 0);
    Frame(app, 399);
    EXPECT_EQ(app.Scene(Orv::SCENE)->GetName(), "a");
    Frame(app, 1);
    EXPECT_EQ(app.Scene(Orv::SCENE)->GetName(), "b");
}

TEST_F(SceneLayers, TwoMainRequestsInOneFrameLoadOnlyTheSecond) {
    TestApp app;
    LoadFirstMainScene(app, "a", 400);
    // Drops the events of loading a, so that the counts below concern only the two requests.
    app.log.events.clear();

    app.ChangeScene(Orv::SCENE, "b");
    // Starts the fade-out for b without finishing it. A step of 400 after that start would be
    // needed before b could load.
    Frame(app, 50);
    app.ChangeScene(Orv::SCENE, "c");  // the first fade-out leaves the screen black
    // Replacing a running fade-out sets its end value, 1, just as replacing a fade-in sets 0. The
    // next fade-out then has nothing left to darken, and c loads in a draw with step 0.
    EXPECT_FLOAT_EQ(app.GetFadeValue(), 1.f);
    Frame(app, 0);
    EXPECT_EQ(app.Scene(Orv::SCENE)->GetName(), "c");
    EXPECT_EQ(Count(app.log, "load b"), 0);
    EXPECT_EQ(Count(app.log, "load c"), 1);
}

TEST_F(SceneLayers, WithoutAFadeInTheScreenStaysCovered) {
    TestApp app;  // stand-ins that start no fade-in
    app.ChangeScene(Orv::SCENE, "a");
    Frame(app, 0);
    ASSERT_NE(app.Scene(Orv::SCENE), nullptr);
    EXPECT_FALSE(app.IsFadeRunning());
    // Loading a scene does not clear the screen by itself. A main scene that never starts a
    // fade-in stays hidden behind the black cover.
    EXPECT_FLOAT_EQ(app.GetFadeValue(), 1.f);
}

TEST_F(SceneLayers, AMainSceneThatAsksForTheNextOneBringsTheInterfaceAlong) {
    // The flag tells whether the next scene should bring ui/inv with it. Being under Loc/ is not
    // enough to decide, as COMICS_1 shows, and neither is MISC/, where MAP and MENU differ.
    struct Case {
        const char* next;
        bool interfaceRequested;
    } cases[] = {
        {"Loc/Hall", true},    {"MISC/MAP", true},     {"MISC/MENU", false},
        {"UI/OPTIONS", false}, {"Loc/COMICS_1", false},
    };
    for (const Case& c : cases) {
        // A fresh application for each case starts with a black screen again and no request left
        // from the case before.
        TestApp app;
        // The key is in lower case although the scene is requested as MISC/LOGO, because
        // ChangeScene lowers the name before the scene is made.
        app.requestOnLoad["misc/logo"] = c.next;
        app.ChangeScene(Orv::SCENE, "MISC/LOGO");
        Frame(app, 0);
        // The screen is still black, so the new request's fade-out ends at
        // once and the next scene follows in the same draw.
        ASSERT_NE(app.Scene(Orv::SCENE), nullptr);
        std::string next = c.next;
        std::transform(next.begin(), next.end(), next.begin(), ::tolower);
        EXPECT_EQ(app.Scene(Orv::SCENE)->GetName(), next);
        EXPECT_EQ(Count(app.log, "load misc/logo"), 1);
        // Both requests are still pending after the draw: the following scene asked for them while
        // that draw was under way. The popups are to go in every case, whether or not the
        // interface comes along.
        EXPECT_EQ(app.GetPendingSceneName(Orv::UI), c.interfaceRequested ? "ui/inv" : "") << c.next;
        EXPECT_TRUE(app.IsDestroyPending(Orv::POPUPS)) << c.next;
    }
    // Nothing follows without a new request.
    TestApp app;
    // The same kind of scene name as in the first case, but requested from outside and not by a
    // loading main scene, so it brings no interface and leaves the popups alone.
    app.ChangeScene(Orv::SCENE, "Loc/Hall");
    Frame(app, 0);
    EXPECT_EQ(app.GetPendingSceneName(Orv::UI), "");
    EXPECT_FALSE(app.IsDestroyPending(Orv::POPUPS));
}

// --- requests --------------------------------------------------------------------

TEST_F(SceneLayers, InterfaceOverlayIsNeverReplacedByARequest) {
    TestApp app;
    app.uiNames = {"ui/inv"};
    app.ChangeScene(Orv::UI, "UI/INV");
    app.Render();
    ASSERT_TRUE(dynamic_cast<Orv::CUIScene*>(app.GetScene(Orv::UI)));
    app.ChangeScene(Orv::UI, "UI/OTHER");
    // The request is turned down when it is made, not at the next draw, so nothing is left
    // pending. DestroyScene is without effect on this layer as well.
    EXPECT_EQ(app.GetPendingSceneName(Orv::UI), "");
    app.DestroyScene(Orv::UI);
    app.Render();
    EXPECT_EQ(app.GetScene(Orv::UI)->GetName(), "ui/inv");
}

TEST_F(SceneLayers, SameInterfaceNameKeepsTheSceneAndLoadsItAgain) {
    TestApp app;
    app.ChangeScene(Orv::UI, "UI/INV");
    app.Render();
    FakeScene* ui = app.Scene(Orv::UI);
    app.ChangeSceneNow(Orv::UI, "ui/inv");
    EXPECT_EQ(app.Scene(Orv::UI), ui);
    EXPECT_EQ(Count(app.log, "load ui/inv"), 2);
    EXPECT_EQ(Count(app.log, "unload ui/inv"), 0);
}

TEST_F(SceneLayers, DestroyingTheMainSceneClosesThePocketsInTheSameDraw) {
    TestApp app;
    // These two names count as pockets, which ties them to the main scene. The dialog is not
    // listed and has to survive.
    app.pocketNames = {"loc/pocket", "loc/sub"};
    app.ChangeScene(Orv::SCENE, "loc/main");
    Frame(app, 0);
    app.ChangeScene(Orv::POCKET, "loc/pocket");
    app.ChangeScene(Orv::SUBPOCKET, "loc/sub");
    app.ChangeScene(Orv::DIALOG, "loc/dialog");
    app.Render();
    app.log.events.clear();

    app.DestroyScene(Orv::SCENE);
    app.Render();
    EXPECT_EQ(app.GetScene(Orv::SCENE), nullptr);
    EXPECT_EQ(app.GetScene(Orv::POCKET), nullptr);
    EXPECT_EQ(app.GetScene(Orv::SUBPOCKET), nullptr);
    EXPECT_NE(app.GetScene(Orv::DIALOG), nullptr);
    // Only unloads are compared, and in order: the main scene goes first, then the pocket, then
    // the subpocket, all within one draw.
    std::vector<std::string> unloads;
    for (const auto& e : app.log.events)
        if (e.rfind("unload", 0) == 0)
            unloads.push_back(e);
    std::vector<std::string> expected = {"unload loc/main", "unload loc/pocket", "unload loc/sub"};
    EXPECT_EQ(unloads, expected);
}

// Same steps as above, but loc/other is not among pocketNames. The layer alone does not decide
// what closes with the main scene; the kind of scene does.
TEST_F(SceneLayers, PocketsOfAnotherKindStayWhenTheMainSceneGoes) {
    TestApp app;
    app.ChangeScene(Orv::SCENE, "loc/main");
    Frame(app, 0);
    app.ChangeScene(Orv::POCKET, "loc/other");
    app.Render();
    app.DestroyScene(Orv::SCENE);
    app.Render();
    EXPECT_NE(app.GetScene(Orv::POCKET), nullptr);
}

TEST_F(SceneLayers, RestartSceneIsRequestedFirstAndForgotten) {
    TestApp app;
    // StartFirstScene saves the configuration, so it needs a path in the temporary folder. The
    // file does not exist before, which is why opening it below proves that it was written.
    app.GetConfig().SetFilePath(home.path + "/cfg.ini");
    app.GetConfig()._restartscene = "Loc/Hall";
    app.StartFirstScene("MISC/2LOGO");
    // The restart scene wins over the name passed in, and as a location it brings the interface
    // too. Its entry is cleared before the save, so the next start does not go there again.
    EXPECT_EQ(app.GetPendingSceneName(Orv::SCENE), "loc/hall");
    EXPECT_EQ(app.GetPendingSceneName(Orv::UI), "ui/inv");
    EXPECT_EQ(app.GetConfig()._restartscene, "");
    std::ifstream f(home.path + "/cfg.ini");
    EXPECT_TRUE(f.good());

    TestApp plain;
    // Without a restart scene, the first scene has been requested already when StartFirstScene is
    // given the same name; it must still load only once.
    plain.ChangeScene(Orv::SCENE, "MISC/2LOGO");
    plain.StartFirstScene("MISC/2LOGO");
    Frame(plain, 0);
    EXPECT_EQ(Count(plain.log, "load misc/2logo"), 1);
}

// The tutorial layer accepts only the tutorial message box, and the popup layer only the four
// message box names. Any other name tried there gives a null pointer, so callers have to be ready
// for that.
TEST_F(SceneLayers, FactoryByLayer) {
    TestApp app;
    EXPECT_EQ(app.CreateScene("x/note", Orv::TUTORIAL), nullptr);
    EXPECT_NE(app.CreateScene("x/tutorial_msg_box", Orv::TUTORIAL), nullptr);
    EXPECT_EQ(app.CreateScene("x/picture", Orv::POPUPS), nullptr);
    for (const char* name : {"x/msgbox", "x/item_msg_box", "x/yes_no_box", "x/tutorial_msg_box"})
        EXPECT_NE(app.CreateScene(name, Orv::POPUPS), nullptr) << name;
    // Game layers go to the game's factory.
    boost::shared_ptr<Orv::IScene> s = app.CreateScene("x/y", Orv::CHARACTER_DIALOG);
    ASSERT_FALSE(app.made.empty());
    EXPECT_EQ(app.made.back(), s.get());
}

// --- input -----------------------------------------------------------------------

TEST_F(SceneLayers, InputGoesTopDownSkipsCommonAnimAndStopsAtTheHandler) {
    TestApp app;
    // Each scene is named after its layer number, so the log shows the order of dispatch: s5 is
    // the interface and s0 the main scene. The last number of a log line is the event type, 0 for
    // LMOUSE_DOWN and 4 for MOUSE_MOVE.
    for (int l : {Orv::SCENE, Orv::COMMON_ANIM, Orv::UI, Orv::CURSOR})
        app.ChangeScene(l, "s" + std::to_string(l));
    Frame(app, 0);
    app.GetStateHolder().ChangeState(nullptr);
    app.log.events.clear();

    app.OnInput(Event(Orv::LMOUSE_DOWN));
    std::vector<std::string> expected = {"input s9 0", "input s5 0", "input s0 0"};
    EXPECT_EQ(app.log.events, expected);

    app.log.events.clear();
    app.Scene(Orv::UI)->handles = true;
    app.OnInput(Event(Orv::MOUSE_MOVE, 12.f, 34.f));
    expected = {"input s9 4", "input s5 4"};
    EXPECT_EQ(app.log.events, expected);
    // The pointer position is taken from the event even though the interface handled it and the
    // main scene never saw it.
    EXPECT_EQ(app.GetMousePosition()[0], 12.f);
    EXPECT_EQ(app.GetMousePosition()[1], 34.f);
}

// Each of the four layers is tried with its own application. Neither scene handles the events, so
// it is the modal layer itself, not a handler, that keeps them from the main scene.
TEST_F(SceneLayers, ModalLayersKeepInputFromTheLayersBelow) {
    for (int modal : {Orv::POPUPS, Orv::DIALOG, Orv::POCKET, Orv::SUBPOCKET}) {
        TestApp app;
        app.ChangeScene(Orv::SCENE, "main");
        // Popups are message boxes (engine scenes); the others stand-ins.
        app.ChangeScene(modal, "modal/msgbox");
        Frame(app, 0);
        ASSERT_NE(app.GetScene(modal), nullptr);
        app.GetStateHolder().ChangeState(nullptr);
        app.log.events.clear();
        app.OnInput(Event(Orv::LMOUSE_DOWN));  // not handled, still stops
        app.OnInput(Event(Orv::MOUSE_MOVE));
        EXPECT_EQ(Count(app.log, "input main 0") + Count(app.log, "input main 4"), 0) << "layer " << modal;
        if (modal != Orv::POPUPS) {
            EXPECT_EQ(Count(app.log, "input modal/msgbox 0"), 1) << "layer " << modal;
        }
    }
}

TEST_F(SceneLayers, InputIsRefusedDuringAFadeTheBlockTimeAndInTheBackground) {
    TestApp app;
    app.fadeInScenes = true;
    app.ChangeScene(Orv::SCENE, "main");
    Frame(app, 0);
    app.log.events.clear();
    app.OnInput(Event(Orv::LMOUSE_DOWN));  // the fade-in runs
    EXPECT_TRUE(app.log.events.empty());
    Frame(app, 400);
    ASSERT_FALSE(app.IsFadeRunning());
    app.log.events.clear();

    // The block time is a point on the game clock, not a duration. At 1999 of the 2000 input is
    // still refused, and at exactly 2000 it is accepted again.
    app.SetInputBlockTime(app.GetTime() + 2000);
    app.OnInput(Event(Orv::KEY_DOWN));
    Frame(app, 1999);
    app.OnInput(Event(Orv::LMOUSE_DOWN));
    EXPECT_EQ(Count(app.log, "input main 0"), 0);
    EXPECT_EQ(app.keyDowns, 0);
    Frame(app, 1);
    app.OnInput(Event(Orv::LMOUSE_DOWN));
    // One, not two: the click refused a moment ago was dropped and not kept for later.
    EXPECT_EQ(Count(app.log, "input main 0"), 1);

    app.SetWindowStates(true, true, false, false);  // another window in front
    app.OnInput(Event(Orv::LMOUSE_DOWN));
    EXPECT_EQ(Count(app.log, "input main 0"), 1);
    app.SetWindowStates(true, true, false, true);
    app.OnInput(Event(Orv::KEY_DOWN));
    // An accepted key press reaches both the application's own key handling and the scenes, each
    // once. The press made during the block time was never counted.
    EXPECT_EQ(app.keyDowns, 1);
    EXPECT_EQ(Count(app.log, "input main 5"), 1);
}

TEST_F(SceneLayers, ReceiverForwardsPressesMovesAndKeyPressesOnly) {
    // In the rows that are not forwarded the type is only a filler; the loop leaves them before
    // comparing it.
    struct Case {
        irr::SEvent event;
        bool forwarded;
        Orv::EInputEventType type;
    };
    auto mouse = [](irr::EMOUSE_INPUT_EVENT kind) {
        irr::SEvent e{};
        e.EventType = irr::EET_MOUSE_INPUT_EVENT;
        e.MouseInput.Event = kind;
        e.MouseInput.X = 100;
        e.MouseInput.Y = 50;
        return e;
    };
    auto key = [](bool down) {
        irr::SEvent e{};
        e.EventType = irr::EET_KEY_INPUT_EVENT;
        e.KeyInput.Key = irr::KEY_SPACE;
        e.KeyInput.Char = L' ';
        e.KeyInput.PressedDown = down;
        return e;
    };
    std::vector<Case> cases = {
        {mouse(irr::EMIE_LMOUSE_PRESSED_DOWN), true, Orv::LMOUSE_DOWN},
        {mouse(irr::EMIE_LMOUSE_LEFT_UP), true, Orv::LMOUSE_UP},
        {mouse(irr::EMIE_RMOUSE_PRESSED_DOWN), true, Orv::RMOUSE_DOWN},
        {mouse(irr::EMIE_RMOUSE_LEFT_UP), true, Orv::RMOUSE_UP},
        {mouse(irr::EMIE_MOUSE_MOVED), true, Orv::MOUSE_MOVE},
        {mouse(irr::EMIE_MOUSE_WHEEL), false, Orv::MOUSE_MOVE},
        {mouse(irr::EMIE_MMOUSE_PRESSED_DOWN), false, Orv::MOUSE_MOVE},
        {mouse(irr::EMIE_LMOUSE_DOUBLE_CLICK), false, Orv::MOUSE_MOVE},
        {key(true), true, Orv::KEY_DOWN},
        {key(false), false, Orv::MOUSE_MOVE},
    };
    // Translate is static but takes the screen settings from the running application, so one has
    // to exist. With full screen off, the positions 100 and 50 pass through unscaled.
    TestApp app;
    app.GetConfig().fullscreen = false;
    for (size_t i = 0; i < cases.size(); ++i) {
        Orv::TInputEvent out;
        EXPECT_EQ(Orv::Internal::CInputReceiver::Translate(cases[i].event, out), cases[i].forwarded) << i;
        if (!cases[i].forwarded)
            continue;
        EXPECT_EQ(out.type, cases[i].type) << i;
        if (out.type == Orv::KEY_DOWN) {
            EXPECT_EQ(out.keyCode, irr::KEY_SPACE);
            EXPECT_EQ(out.character, L' ');
        } else {
            EXPECT_EQ(out.x, 100.f);
            EXPECT_EQ(out.y, 50.f);
            EXPECT_EQ(out.keyCode, 0);
        }
    }
}

// Device positions are scaled by logical over device size: 200 * 1366 / 2732 = 100 and 100 * 768 /
// 1536 = 50. Scenes thus see the same coordinates whatever the real resolution.
TEST_F(SceneLayers, FullScreenPointerPositionsBecomeLogical) {
    TestApp app;
    app.GetConfig().fullscreen = true;
    Orv::TScreenGeometry& g = app.GetGeometry();
    g.logicalWidth = 1366;
    g.logicalHeight = 768;
    g.deviceWidth = 2732;
    g.deviceHeight = 1536;
    irr::SEvent e{};
    e.EventType = irr::EET_MOUSE_INPUT_EVENT;
    e.MouseInput.Event = irr::EMIE_MOUSE_MOVED;
    e.MouseInput.X = 200;
    e.MouseInput.Y = 100;
    Orv::TInputEvent out;
    ASSERT_TRUE(Orv::Internal::CInputReceiver::Translate(e, out));
    EXPECT_FLOAT_EQ(out.x, 100.f);
    EXPECT_FLOAT_EQ(out.y, 50.f);
}

// A user event with UserData1 set to 1 changes the application's state as a side effect of
// Translate, while the return value still says there is nothing to dispatch. With 0 only the
// return value is checked.
TEST_F(SceneLayers, DeactivationClearsTheActiveFlagAndIsNotForwarded) {
    TestApp app;
    irr::SEvent e{};
    e.EventType = irr::EET_USER_EVENT;
    e.UserEvent.UserData1 = 1;
    Orv::TInputEvent out;
    EXPECT_FALSE(Orv::Internal::CInputReceiver::Translate(e, out));
    EXPECT_FALSE(app.IsWindowActive());
    e.UserEvent.UserData1 = 0;
    EXPECT_FALSE(Orv::Internal::CInputReceiver::Translate(e, out));
}

// --- on a real base folder ------------------------------------------------------

TEST_F(SceneLayers, SceneWithoutItsFolderNeverBecomesTheLiveScene) {
    const std::string base = home.path + "/game";
    OrvTest::WriteWholeFile(base + "/data/locations/loc/a/scene.xml",
                            "<Scene uid=\"5a3e0001-0000-4000-8000-0000000000aa\" scenetype=\"pocket\"/>");
    OrvTest::WriteWholeFile(base + "/scripts/pystartup.py", "\n");
    // The working folder belongs to the whole process, so it is put back at the end for the tests
    // that follow.
    const std::string cwd = Orv::OS::GetCurrentFolder();
    ASSERT_EQ(chdir(base.c_str()), 0);
    {
        // The block ends the application while its base folder is still the working folder; only
        // then is the old one restored and the log read.
        TestApp app;
        app.SetBaseDirectory(base);
        EXPECT_EQ(app.GetSceneTypeByName("loc/a"), Generated::SceneType_pocket);
        // This lookup takes the name as it is and gives 0 for one it does not find. Unlike
        // ChangeScene it does not lower the case.
        EXPECT_EQ(app.GetSceneTypeByName("LOC/A"), 0);

        // The GUID is matched with the uid in scene.xml, and the request goes on under the
        // folder's name, loc/a.
        app.ChangeSceneByGuid(Orv::POCKET, Orv::StringToGuid<Orv::GUID_SCENE>("5a3e0001-0000-4000-8000-0000000000aa"));
        app.Render();
        ASSERT_NE(app.Scene(Orv::POCKET), nullptr);
        EXPECT_EQ(app.Scene(Orv::POCKET)->GetName(), "loc/a");

        // The folder is checked before the live scene is touched. A request that fails there is
        // dropped, so loc/a is not unloaded and nothing stays pending.
        app.ChangeScene(Orv::POCKET, "loc/missing");
        app.Render();
        ASSERT_NE(app.Scene(Orv::POCKET), nullptr);
        EXPECT_EQ(app.Scene(Orv::POCKET)->GetName(), "loc/a");
        EXPECT_EQ(app.GetPendingSceneName(Orv::POCKET), "");
        EXPECT_EQ(Count(app.log, "unload loc/a"), 0);
        // The location's own folder holds no scene; a name with "*" is
        // looked up as it is, like any other.
        for (const char* name : {"loc", "loc/a*"}) {
            app.ChangeScene(Orv::POCKET, name);
            app.Render();
            ASSERT_NE(app.Scene(Orv::POCKET), nullptr) << name;
            EXPECT_EQ(app.Scene(Orv::POCKET)->GetName(), "loc/a") << name;
        }
        EXPECT_EQ(Count(app.log, "unload loc/a"), 0);

        // A dropped main change brings the scene that stays back into view.
        app.ChangeScene(Orv::SCENE, "loc/a");
        app.Render();
        app.ChangeScene(Orv::SCENE, "loc/gone");
        app.Render();
        EXPECT_EQ(app.Scene(Orv::SCENE)->GetName(), "loc/a");
        EXPECT_TRUE(app.IsFadeRunning());
        app.Update(400);
        app.Render();
        EXPECT_EQ(app.GetFadeValue(), 0.f);
    }
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    // The messages can be checked only if this application opened the log. If an earlier one in
    // the process did, the base folder's line is absent and the checks are passed over.
    const std::string log = home.AppLogText();
    // (The log files belong to the first application of the process.)
    if (log.find("Set base directory: " + base) != std::string::npos) {
        EXPECT_NE(log.find("Change scene loc/missing: scene folder not found, request dropped"),
                  std::string::npos);
        // A folder that exists without a scene.xml gets a different message from a folder that
        // does not exist.
        EXPECT_NE(log.find("Change scene loc: no scene.xml in its folder, request dropped"), std::string::npos);
        EXPECT_NE(log.find("Change scene loc/a*: scene folder not found, request dropped"), std::string::npos);
    }
}

TEST_F(SceneLayers, SceneWhoseInfoCannotBeReadIsReportedOnceAndStaysWithWhatItLoaded) {
    // A scene class that loads its folder for real, the same as the game's.
    struct RealSceneApp : TestApp {
        boost::shared_ptr<Orv::IScene> CreateGameScene(const std::string& name, int layer) override {
            return CApplication::CreateGameScene(name, layer);
        }
    };
    const std::string base = home.path + "/game";
    OrvTest::WriteWholeFile(base + "/data/locations/loc/a/scene.xml",
                            "<Scene uid=\"5a3e0001-0000-4000-8000-0000000000aa\"/>");
    // Its scene.xml holds no "Scene" element.
    OrvTest::WriteWholeFile(base + "/data/locations/loc/broken/scene.xml",
                            "<Other uid=\"5a3e0001-0000-4000-8000-0000000000bb\"/>");
    OrvTest::WriteWholeFile(base + "/scripts/pystartup.py", "\n");
    const std::string cwd = Orv::OS::GetCurrentFolder();
    ASSERT_EQ(chdir(base.c_str()), 0);
    {
        RealSceneApp app;
        app.SetBaseDirectory(base);
        // The folder and its scene.xml both exist, so the check that drops a request lets this one
        // through. The fault shows only while the scene loads, and by then it is live and stays.
        app.ChangeScene(Orv::SCENE, "loc/broken");
        app.Render();
        ASSERT_NE(app.GetScene(Orv::SCENE), nullptr);
        EXPECT_EQ(app.GetScene(Orv::SCENE)->GetName(), "loc/broken");
    }
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    const std::string log = home.AppLogText();
    // (The log files belong to the first application of the process.)
    if (log.find("Set base directory: " + base) != std::string::npos) {
        const std::string line =
            "Change scene loc/broken: scene.xml could not be read, the scene stays with what it loaded";
        const size_t at = log.find(line);
        EXPECT_NE(at, std::string::npos) << log;
        // Searching again from just after the first match shows that the message was written once.
        // If there was no match at all, npos + 1 wraps to 0 and this simply searches the whole log
        // again.
        EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;
    }
}
