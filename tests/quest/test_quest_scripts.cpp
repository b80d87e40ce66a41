// Quest scripts on a real interpreter: "s_start" and "s_end" call back into
// the quest engine through the orv module while the engine is still starting
// or completing a quest, and a failing script is reported while the quest
// still moves on.
#include <gtest/gtest.h>

#include <boost/python.hpp>

#include "QuestTestSupport.h"
#include "quest/SavedGame.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ScriptTestUtil.h"

using namespace QuestTest;
using Orv::Quest::OBJ_CLICK;
using Orv::Quest::OBJ_NONE;
using Orv::Quest::OBJ_SCRIPT;

namespace {

const std::string kHall = "5c000000-0000-0000-0000-000000000001";
const std::string kCandle = "3d000000-0000-0000-0000-000000000001";
const std::string kLight = "0a010000-0000-0000-0000-000000000000";   // click the candle
const std::string kSmoke = "0a020000-0000-0000-0000-000000000000";   // script objective "candle out"
const std::string kWindow = "0a030000-0000-0000-0000-000000000000";  // after the candle, done by its own start
const std::string kBroken = "0a040000-0000-0000-0000-000000000000";  // scripts that fail

// The application with one saved game, whose quest engine the orv module reaches.
class CGameApplication : public OrvTest::CGameDataApplication {
public:
    using OrvTest::CGameDataApplication::CGameDataApplication;
    Orv::CSavedGame* GetSavedGame() override { return game.get(); }
    std::unique_ptr<Orv::CSavedGame> game;
};

CQuest& Store(CGameApplication& app, const std::string& uid, const std::string& id, Orv::Quest::EObjectiveType obj,
              const std::string& objparam = "") {
    CQuest* q = app.Data().m_quests.CreateQuest();
    q->uid = Q(uid);
    q->id = id;
    q->scene = S(kHall);
    q->obj = obj;
    q->objparam = objparam;
    app.Data().m_quests.AddQuest(nullptr, q->uid, q);
    return *q;
}

// The start-up module's list STEPS, which the quest scripts append to.
std::vector<std::string> Steps() {
    namespace bp = boost::python;
    bp::object steps = Orv::CScriptEngine::GetStartupModule().attr("STEPS");
    std::vector<std::string> out;
    for (bp::ssize_t i = 0; i < bp::len(steps); ++i)
        out.push_back(bp::extract<std::string>(steps[i])());
    return out;
}

// Runs body in a child with the interpreter started over a base folder whose
// start-up module imports orv and keeps STEPS; quest scripts run in that
// module, as the game runs them. Answers the child's exit status.
int WithQuestScripts(const OrvTest::TTempFolder& base,
                     const std::function<void(CGameApplication&, CRecordingHost&)>& body) {
    base.Write("scripts/pystartup.py", "import orv\nSTEPS = []\n");
    return OrvTest::RunInChild([&] {
        OrvTest::WithEngine(base.Path(), [&] {
            CGameApplication app(base.Path());
            CStandInScene hall(kHall, Generated::SceneType_none);
            CRecordingHost host;
            host.layers[Orv::SCENE] = &hall;
            host.scripts = [](const std::string& statements) { Orv::CScriptEngine::ExecStartupScript(statements); };
            body(app, host);
        });
    });
}

// The orv call on a quest uid, as script text.
std::string Call(const std::string& call, const std::string& uid) { return "orv." + call + "('" + uid + "')"; }

std::vector<std::string> QuestLogOf(const OrvTest::TTempFolder& base) {
    return OrvTest::LogTexts(OrvTest::ReadLogEntries(base.Path() + "/QuestLog.html"), false);
}

} // namespace

TEST(QuestScripts, StartAndEndScriptsReenterTheQuestEngine) {
    OrvTest::TTempFolder base;
    const int status = WithQuestScripts(base, [](CGameApplication& app, CRecordingHost& host) {
        // The candle's start script asks about its own quest; its end script
        // reaches the objective whose quest check completes the smoke quest
        // and starts the window quest (the candle counts as completed while
        // its end script runs); the window quest completes itself from its
        // own start script. The candle's completion line comes last, after
        // its end script.
        CQuest& light = Store(app, kLight, "Light", OBJ_CLICK, kCandle);
        light.s_start = "STEPS.append('light starts, in progress %s' % " + Call("IsQuestInProgress", kLight) + ")";
        light.s_end = "orv.EventScriptObjectiveReached('candle out')\n"
                      "STEPS.append('light ends, smoke completed %s' % " + Call("IsQuestCompleted", kSmoke) + ")";
        CQuest& smoke = Store(app, kSmoke, "Smoke", OBJ_SCRIPT, "candle out");
        smoke.s_end = "STEPS.append('smoke ends, light completed %s' % " + Call("IsQuestCompleted", kLight) + ")";
        CQuest& window = Store(app, kWindow, "Window", OBJ_NONE);
        window.StartAfter.push_back(Q(kLight));
        window.s_start = "STEPS.append('window starts')\n" + Call("DragQuestComplete", kWindow) +
                         "\nSTEPS.append('window completed %s' % " + Call("IsQuestCompleted", kWindow) + ")";
        app.game.reset(new Orv::CSavedGame("Ann", Orv::EDifficulty::NORMAL));
        Orv::Quest::CQuestEngine& engine = app.game->GetQuestEngine();

        engine.CheckQuests();
        EXPECT_TRUE(engine.IsQuestActive(light.uid));
        EXPECT_TRUE(engine.IsQuestActive(smoke.uid));
        EXPECT_TRUE(engine.IsQuestPending(window.uid));

        EXPECT_TRUE(engine.OnObjectClicked(S(kHall), W(kCandle)));
        EXPECT_TRUE(engine.IsQuestCompleted(light.uid));
        EXPECT_TRUE(engine.IsQuestCompleted(smoke.uid));
        EXPECT_TRUE(engine.IsQuestCompleted(window.uid));
        EXPECT_FALSE(engine.IsQuestActive(window.uid));

        const std::vector<std::string> steps = {
            "light starts, in progress True",
            "smoke ends, light completed True",
            "window starts",
            "window completed True",
            "light ends, smoke completed True",
        };
        EXPECT_EQ(Steps(), steps);
        host.Advance(1000);
    });
    EXPECT_EQ(status, 0);
    const std::vector<std::string> questLog = QuestLogOf(base);
    const std::vector<std::string> expected = {
        "Quest start: Light -- Quest=0a01",
        "Quest start: Smoke -- Quest=0a02",
        "Object clicked: Scene=5c00 Widget=3d00:",
        "Script objective reached: candle out",
        "Quest completed: Smoke -- Quest=0a02",
        "Quest start: Window -- Quest=0a03",
        "Quest completed: Window -- Quest=0a03",
        "Quest completed: Light -- Quest=0a01",
    };
    EXPECT_EQ(questLog, expected);
}

TEST(QuestScripts, AFailingScriptIsReportedAndTheQuestStillMoves) {
    OrvTest::TTempFolder base;
    const int status = WithQuestScripts(base, [](CGameApplication& app, CRecordingHost&) {
        CQuest& broken = Store(app, kBroken, "Broken", OBJ_CLICK, kCandle);
        broken.s_start = "raise ValueError('no wick')";
        broken.s_end = "no_such_function()";
        app.game.reset(new Orv::CSavedGame("Ann", Orv::EDifficulty::NORMAL));
        Orv::Quest::CQuestEngine& engine = app.game->GetQuestEngine();
        engine.CheckQuests();
        EXPECT_TRUE(engine.IsQuestActive(broken.uid));
        EXPECT_TRUE(engine.OnObjectClicked(S(kHall), W(kCandle)));
        EXPECT_TRUE(engine.IsQuestCompleted(broken.uid));
    });
    EXPECT_EQ(status, 0);
    const auto log = OrvTest::ReadAppLog(base.Path());
    EXPECT_EQ(OrvTest::CountLines(log, "Script error in CScriptEngine.ExecScript: raise ValueError('no wick')"), 1)
        << OrvTest::DumpLog(log);
    EXPECT_EQ(OrvTest::CountLines(log, "Script error in CScriptEngine.ExecScript: no_such_function()"), 1)
        << OrvTest::DumpLog(log);
    EXPECT_EQ(OrvTest::CountContaining(log, "ValueError: no wick"), 1) << OrvTest::DumpLog(log);
    const std::vector<std::string> questLog = QuestLogOf(base);
    const std::vector<std::string> expected = {
        "Quest start: Broken -- Quest=0a04",
        "Object clicked: Scene=5c00 Widget=3d00:",
        "Quest completed: Broken -- Quest=0a04",
    };
    EXPECT_EQ(questLog, expected);
}
