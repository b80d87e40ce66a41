#include <gtest/gtest.h>

#include <algorithm>

#include <Python.h>

#include "AppTestSupport.h"
#include "platform/Log.h"
#include "support/ProcessInterpreter.h"

using namespace apptest;
using Orv::CApplication;

namespace {

// A fade state that never ends.
struct EndlessState : Orv::Internal::IState<CApplication> {
    void Enter(CApplication&) override {}
    void Exit(CApplication&) override {}
    bool Execute(CApplication&) override { return true; }
};

class FrameLoop : public ::testing::Test {
protected:
    TempHome home;
};

} // namespace

TEST_F(FrameLoop, ConstructorSetsTheGlobalPointerAndStartsAtClockZero) {
    TestApp app;
    EXPECT_EQ(Orv::g_Application, &app);
    EXPECT_EQ(app.GetTime(), 0u);
    EXPECT_TRUE(app.GetHoveredWidget().IsEmpty());
    EXPECT_EQ(app.GetScene(Orv::SCENE), nullptr);
    EXPECT_EQ(app.GetScene(-1), nullptr);
    EXPECT_EQ(app.GetScene(10), nullptr);
}

TEST_F(FrameLoop, RequestIsAppliedAtTheNextDraw) {
    TestApp app;
    app.ChangeScene(Orv::POCKET, "Loc/Closeup");
    app.ChangeScene(Orv::CURSOR, "UI/CURSOR");
    EXPECT_EQ(app.GetScene(Orv::POCKET), nullptr);
    EXPECT_EQ(app.GetPendingSceneName(Orv::POCKET), "loc/closeup");

    app.Render();
    ASSERT_NE(app.Scene(Orv::POCKET), nullptr);
    EXPECT_EQ(app.Scene(Orv::POCKET)->GetName(), "loc/closeup");
    EXPECT_EQ(app.GetPendingSceneName(Orv::POCKET), "");
    // Created top down, loaded, then drawn bottom up in the same frame.
    std::vector<std::string> expected = {"load ui/cursor", "load loc/closeup", "render loc/closeup",
                                         "render ui/cursor"};
    EXPECT_EQ(app.log.events, expected);
}

TEST_F(FrameLoop, MainSceneRequestIsLeftToTheFadeOut) {
    TestApp app;
    app.ChangeScene(Orv::SCENE, "MISC/2LOGO");
    // Only the fade-out applies it; the screen starts black, so its first
    // run in the next drawn frame does.
    EXPECT_TRUE(app.IsFadeRunning());
    app.Update(16);
    EXPECT_EQ(app.GetScene(Orv::SCENE), nullptr);
    EXPECT_EQ(app.GetPendingSceneName(Orv::SCENE), "misc/2logo");
    app.Render();
    ASSERT_NE(app.Scene(Orv::SCENE), nullptr);
    EXPECT_EQ(app.GetPendingSceneName(Orv::SCENE), "");
}

TEST_F(FrameLoop, SameRequestTwiceIsOneRequest) {
    TestApp app;
    app.ChangeScene(Orv::DIALOG, "a/b");
    app.ChangeScene(Orv::DIALOG, "A/B");
    app.Render();
    EXPECT_EQ(app.made.size(), 1u);
}

TEST_F(FrameLoop, DestroyRequestUnloadsAtTheNextDraw) {
    TestApp app;
    app.ChangeScene(Orv::DIALOG, "x/dialog");
    app.Render();
    app.DestroyScene(Orv::DIALOG);
    EXPECT_NE(app.GetScene(Orv::DIALOG), nullptr);
    app.Render();
    EXPECT_EQ(app.GetScene(Orv::DIALOG), nullptr);
    EXPECT_EQ(Count(app.log, "unload x/dialog"), 1);
    EXPECT_EQ(Count(app.log, "delete x/dialog"), 1);
}

TEST_F(FrameLoop, UpdateRunsTopDownAndAFalseSceneStopsTheDescent) {
    TestApp app;
    app.ChangeScene(Orv::CURSOR, "c");
    app.ChangeScene(Orv::DIALOG, "d");
    app.ChangeScene(Orv::SUBPOCKET, "s");
    app.ChangeScene(Orv::UI, "u");
    app.Render();
    app.Scene(Orv::DIALOG)->continueDescent = false;
    app.log.events.clear();

    app.Update(16);
    EXPECT_EQ(app.log.events, (std::vector<std::string>{"update c", "update d"}));

    app.Scene(Orv::DIALOG)->continueDescent = true;
    app.Scene(Orv::UI)->paused = true;
    app.log.events.clear();
    app.Update(16);
    EXPECT_EQ(app.log.events, (std::vector<std::string>{"update c", "update d", "update s"}));
    EXPECT_EQ(app.GetTime(), 32u);
}

TEST_F(FrameLoop, StepIsCappedAndAZeroStepSkipsTheUpdate) {
    struct Case {
        uint64_t raw;
        uint64_t clockAdvance;
    } cases[] = {
        {0, 0}, {1, 1}, {166, 166}, {167, 166}, {5000, 166}, {(1ull << 32) + 3, 166},
    };
    for (const Case& c : cases) {
        TestApp app;
        app.ChangeScene(Orv::CURSOR, "c");
        app.FrameStep(c.raw);
        EXPECT_EQ(app.GetTime(), c.clockAdvance) << "raw step " << c.raw;
        // Drawn whatever the step (window mode after defaults? the settings
        // default to full screen, which draws only while active and in front).
        EXPECT_EQ(Count(app.log, "render c"), 1) << "raw step " << c.raw;
    }
}

TEST_F(FrameLoop, WindowStatesDecideUpdateAndDraw) {
    struct Case {
        bool active, focused, minimized, foreground, fade, fullscreen;
        bool updated, drawn;
    } cases[] = {
        {true, true, false, true, false, true, true, true},
        {false, true, false, true, false, true, true, false},     // full screen needs all four
        {false, false, false, true, false, false, false, true},   // window mode always draws
        {false, false, false, true, true, false, true, true},     // a fade runs while in front
        {true, true, false, false, true, false, false, true},     // background: no update
        {true, true, true, true, false, false, false, true},      // minimised window: drawn only
        {true, true, true, true, false, true, false, false},      // minimised full screen: nothing
    };
    int i = 0;
    for (const Case& c : cases) {
        TestApp app;
        app.GetConfig().fullscreen = c.fullscreen;
        app.ChangeScene(Orv::CURSOR, "c");
        app.Render();
        app.log.events.clear();
        app.SetWindowStates(c.active, c.focused, c.minimized, c.foreground);
        if (c.fade)
            app.GetStateHolder().ChangeState(new EndlessState());
        app.FrameStep(20);
        EXPECT_EQ(Count(app.log, "update c"), c.updated ? 1 : 0) << "case " << i;
        EXPECT_EQ(Count(app.log, "render c"), c.drawn ? 1 : 0) << "case " << i;
        ++i;
    }
}

TEST_F(FrameLoop, PeriodicChecksRunOnTheGameClock) {
    TestApp app;
    int quest = 0, awake = 0;
    app.GetQuestCheck().callback = [&] { ++quest; };
    app.GetKeepAwakeCheck().callback = [&] { ++awake; };

    app.Update(100);  // first run only remembers the time (100)
    EXPECT_EQ(quest, 0);
    app.Update(399);  // 499
    EXPECT_EQ(quest, 0);
    app.Update(100);  // 599: 499 since the last run
    EXPECT_EQ(quest, 0);
    app.Update(1);    // 600: 500 since
    EXPECT_EQ(quest, 1);
    app.Update(499);
    EXPECT_EQ(quest, 1);
    app.Update(1);
    EXPECT_EQ(quest, 2);

    // Keep-awake: 9900 ms after the first update's time.
    while (app.GetTime() < 9999)
        app.Update(std::min<uint64_t>(166, 9999 - app.GetTime()));
    EXPECT_EQ(awake, 0);
    app.Update(1);  // 10000 = 100 + 9900
    EXPECT_EQ(awake, 1);
}

TEST_F(FrameLoop, ChecksStandStillWhileTheUpdateDoesNotRun) {
    TestApp app;
    int quest = 0;
    app.GetQuestCheck().callback = [&] { ++quest; };
    app.GetConfig().fullscreen = false;
    app.FrameStep(50);
    app.SetWindowStates(true, true, false, false);  // in the background
    for (int i = 0; i < 20; ++i)
        app.FrameStep(166);
    EXPECT_EQ(app.GetTime(), 50u);
    EXPECT_EQ(quest, 0);
}

TEST_F(FrameLoop, GameClockRunsTheApplicationsDelayedCalls) {
    TestApp app;
    int fired = 0;
    app.GetScheduler().Schedule(300, [&] { ++fired; });
    app.Update(166);
    EXPECT_EQ(fired, 0);
    app.Update(166);
    EXPECT_EQ(fired, 1);
}

TEST_F(FrameLoop, DialogsAndPopupsMakeTheGameSceneBusy) {
    TestApp app;
    EXPECT_TRUE(app.IsGameSceneFree());
    app.ChangeScene(Orv::POPUPS, "x/msgbox");
    app.Render();
    ASSERT_NE(app.GetScene(Orv::POPUPS), nullptr);
    EXPECT_FALSE(app.IsGameSceneFree());
    app.DestroyScene(Orv::POPUPS);
    app.ChangeScene(Orv::DIALOG, "x/dialog");
    app.Render();
    EXPECT_FALSE(app.IsGameSceneFree());
    app.DestroyScene(Orv::DIALOG);
    app.Render();
    EXPECT_TRUE(app.IsGameSceneFree());
    app.ChangeScene(Orv::SCENE, "loc/pocket");
    app.FinishMainSceneChange();
    app.Scene(Orv::SCENE)->scenetype = Generated::SceneType_pocket;
    EXPECT_FALSE(app.IsGameSceneFree());
    app.Scene(Orv::SCENE)->scenetype = Generated::SceneType_cardinal_ho;
    EXPECT_TRUE(app.IsGameSceneFree());
}

TEST_F(FrameLoop, FindSceneByGuidReturnsTheLowerLayer) {
    TestApp app;
    app.ChangeScene(Orv::POCKET, "p");
    app.ChangeScene(Orv::DIALOG, "d");
    app.Render();
    Orv::GuidT<Orv::GUID_SCENE> g(1, 2, 3, 4);
    app.Scene(Orv::POCKET)->uid = g;
    app.Scene(Orv::DIALOG)->uid = g;
    EXPECT_EQ(app.FindSceneByGuid(g), app.GetScene(Orv::POCKET));
    EXPECT_EQ(app.FindSceneByGuid(Orv::GuidT<Orv::GUID_SCENE>(9, 9, 9, 9)), nullptr);
}

TEST_F(FrameLoop, DestructorUnloadsAndReleasesEveryScene) {
    auto log = std::make_shared<SceneLog>();
    {
        TestApp app(log);
        app.ChangeScene(Orv::UI, "u");
        app.ChangeScene(Orv::CURSOR, "c");
        app.Render();
        log->events.clear();
    }
    // Layer 9 is unloaded; the UI overlay is released with the layer store.
    std::vector<std::string> expected = {"unload c", "delete c", "delete u"};
    EXPECT_EQ(log->events, expected);
}

// A Python error that reaches the frame (not a std::exception) is a script
// error with its traceback, and the next frame runs as usual.
TEST_F(FrameLoop, APythonErrorInAFrameIsReportedAsAScriptErrorAndTheGameGoesOn) {
    OrvTest::CProcessInterpreter::Start();
    Orv::DestroyLogFiles();
    {
        TestApp app;
        app.GetConfig().fullscreen = false;  // every frame draws
        app.ChangeScene(Orv::UI, "UI/INV");
        app.FrameStep(16);
        ASSERT_NE(app.Scene(Orv::UI), nullptr);
        app.Scene(Orv::UI)->onRender = [] {
            PyErr_SetString(PyExc_ValueError, "raised in a frame");
            boost::python::throw_error_already_set();
        };
        EXPECT_NO_THROW(app.FrameStep(16));
        app.Scene(Orv::UI)->onRender = nullptr;
        app.FrameStep(16);
        EXPECT_EQ(Count(app.log, "render ui/inv"), 3);
        const std::string log = home.AppLogText();
        EXPECT_NE(log.find("[ERROR] "), std::string::npos) << log;
        EXPECT_NE(log.find("Script error in CApplication.FrameStep"), std::string::npos) << log;
        EXPECT_NE(log.find("ValueError: raised in a frame"), std::string::npos) << log;
    }
    Orv::DestroyLogFiles();
}

// The pointer that a punished misclick confines to the window is freed by the
// frame itself once the input block is over or the window loses the focus,
// also while the scene that confined it is not updated (a dialog above it).
TEST_F(FrameLoop, ConfinedPointerIsFreedWhenTheBlockEndsOrTheFocusGoes) {
    struct Case {
        const char* name;
        bool focused;
        uint64_t blockFor;  // input block from now, game ms
        uint64_t steps;     // frames of 20 ms
        bool clipped;
    } cases[] = {
        {"focused, block running", true, 100, 4, true},
        {"focused, block over", true, 100, 6, false},  // seen by the frame after its end
        {"focus lost, block running", false, 100, 1, false},
    };
    for (const Case& c : cases) {
        TestApp app;
        app.GetConfig().fullscreen = false;
        app.ChangeScene(Orv::DIALOG, "d");
        app.ChangeScene(Orv::SCENE, "s");
        app.FinishMainSceneChange();
        app.Render();
        // The dialog holds the scene below: its delayed release never runs.
        app.Scene(Orv::DIALOG)->continueDescent = false;
        app.SetInputBlockTime(app.GetTime() + c.blockFor);
        app.ClipCursor();
        ASSERT_TRUE(app.IsCursorClipped()) << c.name;
        app.SetWindowStates(true, c.focused, false, true);
        for (uint64_t i = 0; i < c.steps; ++i)
            app.FrameStep(20);
        EXPECT_EQ(c.clipped, app.IsCursorClipped()) << c.name;
    }
}
