// The game's rows of the scene class table.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>

#include <boost/python.hpp>

#include "ApplicationMorva.h"
#include "GameMain.h"
#include "PocketSceneMorva.h"
#include "Scenery/scene/CharacterDialogScene.h"
#include "Scenery/scene/MgScene.h"
#include "Scenery/animator/ParticleAnimatorNew.h"
#include "Scenery/particles/Group.h"
#include "Scenery/particles/SparkLoader.h"
#include "Scenery/scene/CursorScene.h"
#include "Scenery/scene/UiScene.h"
#include "Scenery/widget/Widget.h"
#include "platform/Halt.h"
#include "platform/OS.h"
#include "scripting/ScriptEngine.h"
#include "support/EnvGuard.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

TEST(GameClasses, TheGamesOwnSceneClassesByType) {
    OrvTest::CTempDir home;
    OrvTest::CEnvGuard env;
    env.Set("HOME", home.Path());
    env.Set("XDG_DATA_HOME", home.Path() + "/share");
    CApplicationMorva app(L"Test", "QuillmoorGame", "Brackwater", "");
    const Orv::CSceneClasses& classes = app.GetSceneClasses();
    EXPECT_TRUE(dynamic_cast<Orv::CPocketSceneMorva*>(classes.CreateByType(Generated::SceneType_pocket).get()));
    // The cursor scene in the game, a game scene in the engine.
    EXPECT_TRUE(dynamic_cast<Orv::CCursorScene*>(classes.CreateByType(Generated::SceneType_cursor).get()));
    EXPECT_TRUE(dynamic_cast<Orv::CBaseGameScene*>(classes.CreateByType(Generated::SceneType_none).get()));
    // The engine's mini-game and character dialog.
    EXPECT_TRUE(dynamic_cast<Orv::CMgScene*>(classes.CreateByType(Generated::SceneType_mg).get()));
    EXPECT_TRUE(dynamic_cast<Orv::CCharacterDialogScene*>(
        classes.CreateByType(Generated::SceneType_character_dialog).get()));
    EXPECT_EQ(Orv::StringToGuid<Orv::GUID_TEXTURE>("651d5b97-876f-47a4-866f-d0d55719f99f"),
              Orv::TextToGuid("651d5b97-876f-47a4-866f-d0d55719f99f"));
    EXPECT_TRUE(Orv::TextToGuid("not a guid").IsNull());
}

namespace {

// Two of the five drag effects in the interface scene's particle file.
const char* kUiEffects = R"(<System>
  <Group name='ItemDrag' capacity='10'>
    <Model name='m' lifeTimeMinMax='0.5;0.5'/>
    <Zone name='e' zonetype='sphere' sphere_Radius='3'/>
    <Emitter name='e' emitterType='straight' flow='5'/>
  </Group>
  <Group name='Halo2_1' capacity='10'>
    <Model name='m' lifeTimeMinMax='0.5;0.5'/>
    <Zone name='e' zonetype='sphere' sphere_Radius='3'/>
    <Emitter name='e' emitterType='straight' flow='5'/>
  </Group>
</System>)";

class CUiScene : public Orv::CUIScene {
public:
    CUiScene() { scenetype = Generated::SceneType_interface; }
    Pfx::CSparkLoader* GetParticleLoader() override { return &loader; }
    Orv::TPathTemplate GetPath() override { return Orv::TPathTemplate("data/locations/UI/INV"); }
    Pfx::CSparkLoader loader{kUiEffects};
};

// The game's application with the test's interface scene on layer UI.
class CDragApplication : public CApplicationMorva {
public:
    CDragApplication() : CApplicationMorva(L"Test", "QuillmoorGame", "Brackwater", "") {}
    Orv::IScene* GetScene(int layer) override { return layer == Orv::UI ? ui : CApplicationMorva::GetScene(layer); }
    Orv::IScene* ui = nullptr;
};

} // namespace

// The drag effects come from the interface scene's particle file; one the
// file lacks is a log line naming the file, and nothing is attached.
TEST(GameClasses, DragEffectsAreTheInterfaceScenesEffectsAndAMissingOneIsLogged) {
    OrvTest::CTempDir home;
    OrvTest::CEnvGuard env;
    env.Set("HOME", home.Path());
    env.Set("XDG_DATA_HOME", home.Path() + "/share");
    CDragApplication app;
    CUiScene ui;
    Orv::CWidget item(&ui, nullptr, "");
    item.size.set(40.f, 20.f);
    item.scale.set(1.f, 1.f);

    // Without an interface scene nothing happens.
    app.BeginDrag(&item, 0.f, 0.f, Orv::TDragDropInventoryInfoPtr());
    EXPECT_EQ(0u, item.GetRenderAnimatorCount());

    app.ui = &ui;
    // The log on standard output, wherever an earlier application put its file.
    Orv::DestroyLogFiles();
    OrvTest::CStdoutLogCapture log;
    app.BeginDrag(&item, 0.f, 0.f, Orv::TDragDropInventoryInfoPtr());
    ASSERT_EQ(1u, item.GetRenderAnimatorCount());
    auto* drag = dynamic_cast<Orv::CParticleAnimatorNew*>(item.GetRenderAnimators().front().get());
    ASSERT_NE(nullptr, drag);
    ASSERT_NE(nullptr, drag->GetSystem());
    EXPECT_EQ(1u, drag->GetSystem()->GetGroups().size());

    // A new drag starts clean: the old effect goes, the halo's one comes.
    app.OnBeginDragEffect(&item);
    EXPECT_EQ(2u, item.GetRenderAnimatorCount());
    app.BeginDrag(&item, 0.f, 0.f, Orv::TDragDropInventoryInfoPtr());
    EXPECT_EQ(1u, item.GetRenderAnimatorCount());
    const std::vector<std::string> errors = log.Lines();
    for (const char* missing : {"Halo2_2", "Halo2_3", "Halo2_4"})
        EXPECT_EQ(1u, OrvTest::CountHolding(errors, std::string("Particle effect ") + missing +
                                                        " not found in data/locations/UI/INV/particles/particles.xml"))
            << missing;
    EXPECT_EQ(0u, OrvTest::CountHolding(errors, "Particle effect Halo2_1"));
    EXPECT_EQ(0u, OrvTest::CountHolding(errors, "Particle effect ItemDrag"));
}

namespace {

// The game's run in a child process of its own (the interpreter starts once
// per process): its exit code, and its application log's entries.
struct TGameRun {
    int code = -1;
    std::vector<OrvTest::TLogEntry> log;
    std::string appLog, questLog;  // the files as they stand
};

TGameRun RunGameInChild(const std::function<void(CApplicationMorva&)>& play) {
    OrvTest::CTempDir home;
    const std::string base = home.Path() + "/game";
    std::filesystem::create_directories(base + "/scripts");
    OrvTest::WriteWholeFile(base + "/scripts/pystartup.py", "started = True\n");
    // One scene, so that the game data's load does not halt the start.
    OrvTest::WriteWholeFile(base + "/data/locations/MISC/ONE/scene.xml",
                            "<Scene uid=\"00000000-0000-0000-0000-000000000001\"/>");
    TGameRun run;
    const pid_t child = fork();
    if (child == 0) {
        setenv("HOME", home.Path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home.Path() + "/share").c_str(), 1);
        if (chdir(base.c_str()) != 0)
            _exit(120);
        Orv::DestroyLogFiles();
        _exit(RunGame(L"Test", "QuillmoorGame", "Brackwater", "", play));
    }
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.code = WEXITSTATUS(status);
    const std::string folder = home.Path() + "/share/Brackwater/QuillmoorGame/";
    run.appLog = OrvTest::ReadWholeFile(folder + "AppLog.html");
    run.questLog = OrvTest::ReadWholeFile(folder + "QuestLog.html");
    run.log = OrvTest::ParseAppLog(run.appLog);
    return run;
}

// Index of the first entry (an error entry when error) holding text; -1 when none.
int FindEntry(const std::vector<OrvTest::TLogEntry>& log, bool error, const std::string& text) {
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i].error == error && log[i].text.find(text) != std::string::npos)
            return static_cast<int>(i);
    return -1;
}

} // namespace

// What escapes the start-up ends the process with an error entry and exit
// code 3, never through std::terminate; a Python error's traceback is in the
// log before the interpreter goes.
TEST(GameMain, FailuresThatEscapeTheStartUpHaltWithExitCodeThree) {
    TGameRun python = RunGameInChild([](CApplicationMorva& app) {
        app.SetBaseDirectory(Orv::OS::GetCurrentFolder());
        boost::python::object globals = boost::python::import("__main__").attr("__dict__");
        boost::python::exec("def start():\n    raise ValueError('raised at start-up')\nstart()\n", globals, globals);
    });
    EXPECT_EQ(python.code, 3);
    const int script = FindEntry(python.log, true, "Script error in main");
    const int traceback = FindEntry(python.log, false, "ValueError: raised at start-up");
    const int fatal = FindEntry(python.log, true, "Fatal error: uncaught Python error. HALTING.");
    EXPECT_NE(script, -1);
    EXPECT_GT(traceback, script);
    EXPECT_GT(fatal, traceback);

    const struct {
        const char* name;
        std::function<void(CApplicationMorva&)> play;
        int code;
        const char* entry;
    } cases[] = {
        {"std::exception", [](CApplicationMorva&) { throw std::runtime_error("no room"); }, 3,
         "Fatal error: no room. HALTING."},
        {"anything else", [](CApplicationMorva&) { throw 7; }, 3, "Fatal error: unknown exception. HALTING."},
        {"no device", [](CApplicationMorva&) { throw Orv::CApplication::XInitError(); }, 2,
         "Cannot create the render device (an X display with OpenGL is needed). HALTING."},
        {"orderly end", [](CApplicationMorva&) {}, 0, nullptr},
    };
    for (const auto& c : cases) {
        TGameRun run = RunGameInChild(c.play);
        EXPECT_EQ(run.code, c.code) << c.name;
        if (c.entry)
            EXPECT_NE(FindEntry(run.log, true, c.entry), -1) << c.name;
        else
            EXPECT_EQ(FindEntry(run.log, true, "HALTING"), -1) << c.name;
    }
}

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

// However the game ends (an orderly end, a start-up halt, a failure that
// escapes), the application is destroyed first (its script host finalised)
// and both logs are closed: each has its open line ended and its tail, and
// a run of repeated lines at the very end of a log is counted in it. The
// full-screen switch's end (std::exit, the application left standing)
// closes both logs too.
TEST(GameMain, EveryEndDestroysTheApplicationAndClosesTheLogs) {
    const std::string halting = "Script directory: x does not exist. HALTING.";
    const struct {
        const char* name;
        std::function<void()> end;
        int code;
        bool destroyed;  // the application is destroyed on the way
    } cases[] = {
        {"orderly end", [] {}, 0, true},
        {"start-up halt", [&halting] { Orv::HaltAtStartup(halting); }, 1, true},
        {"escaped failure", [] { throw std::runtime_error("no room"); }, 3, true},
        {"full-screen switch", [] { std::exit(0); }, 0, false},
    };
    const std::string tail = "</PRE></BODY></HTML>";
    for (const auto& c : cases) {
        TGameRun run = RunGameInChild([&c](CApplicationMorva& app) {
            app.SetBaseDirectory(Orv::OS::GetCurrentFolder());
            Orv::CScriptEngine::ReleaseBeforeFinalize(
                "test probe", [] { Orv::GetAppLog() << "the script host is finalised"; });
            for (int i = 0; i < 6; ++i)
                Orv::GetQuestLog() << "the same quest line";
            Orv::GetAppLog() << "the last line";
            c.end();
        });
        EXPECT_EQ(run.code, c.code) << c.name;
        const int finalised = FindEntry(run.log, false, "the script host is finalised");
        EXPECT_EQ(finalised != -1, c.destroyed) << c.name;
        EXPECT_TRUE(EndsWith(run.appLog, "\n" + tail)) << c.name << "\n" << run.appLog;
        EXPECT_NE(FindEntry(run.log, false, "the last line"), -1) << c.name;
        EXPECT_TRUE(EndsWith(run.questLog, "Previous line repeated 3 more times\n" + tail))
            << c.name << "\n" << run.questLog;
        if (c.code == 1) {
            // The halt's reason: once, written where the start-up stopped.
            const int reason = FindEntry(run.log, true, halting);
            EXPECT_NE(reason, -1);
            EXPECT_LT(reason, finalised);
            int reasons = 0;
            for (const OrvTest::TLogEntry& e : run.log)
                reasons += e.text.find("HALTING.") != std::string::npos;
            EXPECT_EQ(reasons, 1);
        }
    }
}
