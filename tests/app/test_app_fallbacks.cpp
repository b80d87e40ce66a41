// Screen sizes when the display reports none, and the settings' script
// functions that reach the sound engine and the scenes' widgets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include <boost/make_shared.hpp>

#include "AppTestSupport.h"
#include "support/EnvGuard.h"
#include "Scenery/scene/BaseScene.h"
#include "Scenery/widget/WidgetSet.h"
#include "Scenery/widget/Widget.h"
#include "app/AppHosts.h"
#include "app/Options.h"
#include "platform/Log.h"
#include "platform/OS.h"
#include "sound/SoundEngine.h"

using namespace apptest;

namespace {

// Each test logs into its own per-user folder.
class AppFallbacks : public ::testing::Test {
protected:
    // The home member is built before SetUp runs, so HOME already points at this test's folder
    // here. Closing the logs now makes the application open new ones in that folder.
    void SetUp() override { Orv::DestroyLogFiles(); }
    void TearDown() override {
        // Null takes the place of the test's mode list, which may be a local of the test body and
        // is then already gone. Without this the list would carry over into the next test.
        Orv::OS::SetDisplayModesForTesting(nullptr);
        // The fixture's members are destroyed after TearDown, so the logs are closed while their
        // folder still exists.
        Orv::DestroyLogFiles();
    }
    // Returns everything logged since the test began. Lines from earlier passes of a loop are
    // still in it, so each case needs a text of its own to search for.
    std::string Log() {
        Orv::GetAppLog();  // ends the open line
        return home.AppLogText();
    }
    TempHome home;
    // An empty list means a display that reports no modes, while a null pointer means no list was
    // set. It is a fixture member, so it outlives every application made in a test body.
    const std::vector<Orv::OS::TDisplayMode> noModes{};
};

} // namespace

// With no modes to choose from, a known desktop size wins over the requested one: 1600x900 is used
// although 1366x768 was asked for. A desktop of 0x0 counts as unknown, and the requested size is
// used instead.
TEST_F(AppFallbacks, FullScreenWithoutDisplayModesUsesTheDesktopOrTheLogicalSize) {
    struct Case {
        int desktopW, desktopH;
        int deviceW, deviceH;
        const char* line;
    } cases[] = {
        {1600, 900, 1600, 900, "No display mode found, using 1600x900"},
        {0, 0, 1366, 768, "No display mode found, using 1366x768"},
    };
    for (const Case& c : cases) {
        // A new application for each case keeps the geometry and settings of the first case out of
        // the second.
        TestApp app;
        Orv::OS::SetDisplayModesForTesting(&noModes);
        app.GetConfig().fullscreen = true;
        // The desktop size has to be replaced before SetScreenSize, which bases its choice on it.
        app.GetGeometry().desktopWidth = c.desktopW;
        app.GetGeometry().desktopHeight = c.desktopH;
        app.SetScreenSize(1366, 768);
        const Orv::TScreenGeometry& g = app.GetGeometry();
        EXPECT_EQ(g.deviceWidth, c.deviceW) << c.line;
        EXPECT_EQ(g.deviceHeight, c.deviceH) << c.line;
        EXPECT_EQ(g.backBufferWidth, c.deviceW) << c.line;
        EXPECT_EQ(g.backBufferHeight, c.deviceH) << c.line;
        EXPECT_TRUE(app.GetConfig().fullscreen);
        // Pointer positions stay finite and map the window's corners.
        const irr::core::vector2df p = app.ScreenToLogical(float(c.deviceW), float(c.deviceH));
        // The bottom edge must land on the logical height. Scaling 900 rows by 768/900 gives 768
        // exactly, and scaling by the widths gives 900 * 1366 / 1600 = 768.375, so the tolerance
        // of 0.5 accepts both.
        EXPECT_NEAR(p.Y, 768.f, 0.5f) << c.line;
        EXPECT_NE(Log().find(c.line), std::string::npos) << c.line;
    }
}

// A desktop of 0x0 is unknown, not too small. Taken literally, no window would fit on it and the
// application would have to leave window mode.
TEST_F(AppFallbacks, WindowOnADesktopOfUnknownSizeStaysAWindow) {
    TestApp app;
    Orv::OS::SetDisplayModesForTesting(&noModes);
    app.GetConfig().fullscreen = false;
    app.GetGeometry().desktopWidth = 0;
    app.GetGeometry().desktopHeight = 0;
    app.SetScreenSize(1366, 768);
    EXPECT_FALSE(app.GetConfig().fullscreen);
    EXPECT_FALSE(app.IsWindowImpossible());
    EXPECT_EQ(app.GetGeometry().deviceWidth, 1366);
    EXPECT_EQ(app.GetGeometry().deviceHeight, 768);
    EXPECT_EQ(app.GetGeometry().backBufferWidth, 1366);
    // The back buffer is as wide as the requested size, so nothing is left over for a margin.
    EXPECT_EQ(app.GetGeometry().marginH, 0);
}

// The requested 1366x768 is in the list and becomes the device size, while the back buffer takes
// the desktop's width of 1920. Neither fallback message may appear in the log.
TEST_F(AppFallbacks, ReportedModesAreStillUsed) {
    // Declared before the application, so the list is destroyed after it.
    const std::vector<Orv::OS::TDisplayMode> modes = {{1366, 768, 32, 60, 0}, {1920, 1080, 32, 60, 0}};
    TestApp app;
    Orv::OS::SetDisplayModesForTesting(&modes);
    app.GetConfig().fullscreen = true;
    app.GetGeometry().desktopWidth = 1920;
    app.GetGeometry().desktopHeight = 1080;
    app.SetScreenSize(1366, 768);
    EXPECT_EQ(app.GetGeometry().deviceWidth, 1366);
    EXPECT_EQ(app.GetGeometry().deviceHeight, 768);
    EXPECT_EQ(app.GetGeometry().backBufferWidth, 1920);
    const std::string log = Log();
    EXPECT_EQ(log.find("No display mode found"), std::string::npos);
    EXPECT_EQ(log.find("Current display mode unknown"), std::string::npos);
}

// --- volumes reach what plays ----------------------------------------------------

namespace {

// Remembers its volume and ignores every other command. It starts at 1, so a value still at 1
// shows that no setter reached it, and it never reports itself finished.
class CStandInSound : public Orv::Audio::ISound {
public:
    float volume = 1.f;
    void setIsPaused(bool) override {}
    bool getIsPaused() override { return false; }
    void stop() override {}
    bool isFinished() override { return false; }
    void setVolume(float v) override { volume = v; }
    float getVolume() override { return volume; }
    void setPan(float) override {}
    float getPan() override { return 0.f; }
    void setIsLooped(bool) override {}
    bool isLooped() override { return true; }
    uint32_t getPlayPosition() override { return 0; }
    uint32_t getPlayLength() override { return 1000; }
    void setSoundStopEventReceiver(Orv::Audio::ISoundStopEventReceiver*, void*) override {}
};

} // namespace

TEST_F(AppFallbacks, VolumeSettersReachTheMusicAndTheAmbientSounds) {
    // OpenAL Soft's null output: a working device that plays nothing.
    OrvTest::CEnvGuard env;
    // OpenAL Soft reads this variable when it starts, so it must be set before Init. The guard is
    // declared before the application and restores the variable after the application is gone.
    env.Set("ALSOFT_DRIVERS", "null");
    TestApp app;
    Orv::CSoundEngine& engine = app.GetSoundEngine();
    ASSERT_TRUE(engine.Init()) << "no OpenAL device";

    auto* music = new CStandInSound();
    auto* ambient = new CStandInSound();
    auto* effect = new CStandInSound();
    engine.SetMusicSound(music);
    const Orv::GuidT<Orv::GUID_SOUND> group(1, 2, 3, 4);
    // Stores the definition of a sound event and then registers a playing sound under the same
    // group and code. Both carry the type, which decides whether a volume setter reaches the
    // sound.
    auto define = [&](const std::string& code, Generated::SoundType type, Orv::Audio::ISound* sound) {
        auto def = boost::make_shared<Orv::CSoundEventInfo>();
        def->soundtype = type;
        engine.GetStorage().Set(group, code, def);
        Orv::TPlayingSound p;
        p.group = group;
        p.code = code;
        p.type = type;
        p.sound = sound;
        engine.RegisterPlayingSound(group, code, p);
    };
    define("wind", Generated::SOUNDTYPE_AMBIENT, ambient);
    define("door", Generated::SOUNDTYPE_EFFECT, effect);

    Orv::OPT_SetMusicVolume(0.25f);
    EXPECT_FLOAT_EQ(music->volume, 0.25f);
    EXPECT_FLOAT_EQ(app.GetConfig().GetVolume(Orv::CAppConfig::EVolume::MUSIC), 0.25f);
    Orv::OPT_SetEnvironmentVolume(0.3f);
    EXPECT_FLOAT_EQ(ambient->volume, 0.3f);
    EXPECT_FLOAT_EQ(effect->volume, 1.f);  // effects keep theirs
    Orv::OPT_SetEffectsVolume(0.5f);
    EXPECT_FLOAT_EQ(effect->volume, 1.f);  // only sounds started later use it
    // The music still has its own value, so the two later setters did not touch it.
    EXPECT_FLOAT_EQ(music->volume, 0.25f);

    engine.SetMusicSound(nullptr);
    engine.GetPlayingTable().clear();
    engine.Shutdown();
    music->drop();
    ambient->drop();
    effect->drop();
}

// --- widescreen -------------------------------------------------------------------

namespace {

// A widget that counts the invalidations of its transform.
class CCountingWidget : public Orv::CWidget {
public:
    using Orv::CWidget::CWidget;
    // The call to the base class is needed: it marks the transform invalid and passes the
    // invalidation on to the children, whose counters rise in the same way.
    void InvalidateMatrix() override {
        ++invalidations;
        Orv::CWidget::InvalidateMatrix();
    }
    int invalidations = 0;
};

} // namespace

// Engine scenes with one top-level widget (and its child) each.
class CWidgetSceneApp : public TestApp {
public:
    // Plain pointers for looking at the widgets, which belong to the scene's tree and can be used
    // only while that scene is alive.
    struct Placed {
        int layer;
        CCountingWidget* top;
        CCountingWidget* child;
    };
    // Makes a real engine scene in place of the fakes, because the setter works on real widget
    // sets. Only the top widget goes into the draw list and the set; the child is reached through
    // its parent.
    boost::shared_ptr<Orv::IScene> CreateGameScene(const std::string& name, int layer) override {
        auto scene = boost::make_shared<Orv::CBaseScene>();
        InitScene(scene, name, layer);
        auto* top = new CCountingWidget(scene.get(), nullptr, "");
        auto* child = new CCountingWidget(scene.get(), top, "");
        scene->GetWidgets().GetDrawList().push_back(top);
        scene->GetWidgets().Add(top);
        placed.push_back({layer, top, child});
        return scene;
    }
    std::vector<Placed> placed;
};

TEST_F(AppFallbacks, WideScreenSetterReplacesTheTopLevelWidgetsOfEveryLayerButCommonAnim) {
    CWidgetSceneApp app;
    app.GetConfig().fullscreen = false;
    app.ChangeScene(Orv::SCENE, "a/main");
    app.ChangeScene(Orv::COMMON_ANIM, "a/anim");
    app.ChangeScene(Orv::UI, "a/ui");
    app.ChangeScene(Orv::CURSOR, "a/cursor");
    // ChangeScene only asks for a scene. After one update and one draw all four must have been
    // made, which the next check confirms.
    app.Update(1);
    app.Render();
    ASSERT_EQ(app.placed.size(), 4u);
    for (auto& p : app.placed) {
        p.child->UpdateTransform();  // placed: the child's transform and its parent's
        ASSERT_TRUE(p.top->IsTransformValid() && p.child->IsTransformValid()) << p.layer;
        // Loading and placing the widgets may already have invalidated them, so counting starts
        // again from zero just before the setter is called.
        p.top->invalidations = p.child->invalidations = 0;
    }

    Orv::OPT_SetWideScreen(false);
    for (auto& p : app.placed) {
        // Exactly one invalidation is expected per top-level widget; a second would mean that a
        // layer was visited twice.
        EXPECT_EQ(p.top->invalidations, p.layer == Orv::COMMON_ANIM ? 0 : 1) << p.layer;
        // (a widget takes its children along)
        EXPECT_EQ(p.child->invalidations, p.top->invalidations) << p.layer;
        // Nothing is drawn after the setter, so an invalidated transform is still invalid here.
        EXPECT_EQ(p.top->IsTransformValid(), p.layer == Orv::COMMON_ANIM) << p.layer;
        EXPECT_EQ(p.child->IsTransformValid(), p.layer == Orv::COMMON_ANIM) << p.layer;
    }
    EXPECT_FALSE(app.GetConfig().widescreen);
    EXPECT_NE(Log().find("AppConfig.SetWideScreen (0)"), std::string::npos);
}

// Without a quest engine every quest is unknown, and an unknown quest's
// finish-after list does not hold: the scenes' default view and the
// application without a saved game give the one answer, so a dialog or a
// scene offers no talk or end of a quest it cannot know.
TEST_F(AppFallbacks, WithoutAQuestEngineNoQuestsFinishListHolds) {
    TestApp app;
    ASSERT_EQ(app.GetSavedGame(), nullptr);
    // The relay passes the question to the application, while the view below answers from its own
    // default. Both must say no.
    Orv::Internal::CAppSceneHost relay(app);
    Orv::ISceneQuestView view;
    const Orv::GuidT<Orv::GUID_QUEST> quest(0x0e000000, 0, 0, 1);
    EXPECT_FALSE(relay.AreFinishQuestsCompleted(quest));
    EXPECT_FALSE(view.AreFinishQuestsCompleted(quest));
}
