// A game scene loading with its quests from real quest files, with the real
// quest engine and real quest-state scripts on a real interpreter: every
// quest starts once, in identifier order, and the scene's quest-state
// scripts run once after the scene's quests have started, however many
// quests the scene has (a lone start keeps its own refresh before its start
// script).
#include <gtest/gtest.h>

#include <boost/python.hpp>

#include <cstdio>
#include <map>

#include "QuestTestSupport.h"
#include "Scenery/scene/GameScene.h"
#include "Scenery/core/SceneHost.h"
#include "Scenery/widget/Widget.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ScriptTestUtil.h"

namespace bp = boost::python;
using namespace QuestTest;

namespace {

const std::string kHall = "5c000000-0000-0000-0000-0000000000a1";

// Quest n of the hall: "0e" + n in eight hex digits, so identifier order is n order.
std::string QuestUid(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "0e%06x-0000-0000-0000-000000000000", n);
    return text;
}

// The scenes' view of the real quest engine, as the application gives it.
class CEngineSceneHost : public Orv::ISceneHost {
public:
    explicit CEngineSceneHost(Orv::Quest::CQuestEngine& e) : engine(e) { Orv::SetSceneHost(this); }
    ~CEngineSceneHost() override { Orv::SetSceneHost(nullptr); }

    std::vector<Orv::TSceneQuest> GetSceneQuests(const GuidT<Orv::GUID_SCENE>& s) override {
        std::vector<Orv::TSceneQuest> out;
        for (const CQuest* q : Orv::Quest::GetSceneQuests(s)) {
            Orv::TSceneQuest view;
            view.uid = q->uid;
            view.scene = q->scene;
            view.objective = q->obj;
            view.objparam = q->objparam;
            view.before = q->d_before;
            view.inProgress = q->d_inprogress;
            view.after = q->d_after;
            out.push_back(view);
        }
        return out;
    }
    bool IsQuestCompleted(const GuidT<Orv::GUID_QUEST>& q) override { return engine.IsQuestCompleted(q); }
    bool IsQuestActive(const GuidT<Orv::GUID_QUEST>& q) override { return engine.IsQuestActive(q); }
    bool IsQuestStarted(const GuidT<Orv::GUID_QUEST>& q) override { return engine.IsQuestStarted(q); }
    void OnSceneVisited(const GuidT<Orv::GUID_SCENE>& s) override { engine.OnSceneVisited(s); }
    void RestartSceneQuests(Orv::CBaseScene* scene) override { engine.RestartSceneQuests(scene->uid); }
    void CheckQuests() override { engine.CheckQuests(); }

    Orv::Quest::CQuestEngine& engine;
};

// The application's quest host: the scenes of the application's layers,
// told directly, and quest scripts run in the start-up module.
class CScriptQuestHost : public Orv::Quest::IQuestHost {
public:
    CScriptQuestHost() { Orv::Quest::SetQuestHost(this); }
    ~CScriptQuestHost() override { Orv::Quest::SetQuestHost(nullptr); }
    void RunScript(const std::string& statements, const std::string&) override {
        Orv::CScriptEngine::ExecStartupScript(statements);
    }
};

// The hall with n quests of objective none, each from a file of its own,
// whose start and quest-state scripts append to the start-up module's STEPS.
void WriteHall(const OrvTest::TTempFolder& base, int quests) {
    base.Write("scripts/pystartup.py", "STEPS = []\n");
    base.Write("scripts/LOC_HALL.py", "class LOC_HALL:\n"
                                      "    def __init__(self, layer):\n"
                                      "        self.layer = layer\n");
    base.Write("data/locations/LOC/HALL/scene.xml", "<Scene uid=\"" + kHall + "\" scenetype=\"none\"/>");
    base.Write("data/locations/LOC/HALL/widgets.xml", "<Scene/>");
    for (int n = 1; n <= quests; ++n) {
        const std::string k = std::to_string(n);
        base.Write("data/locations/LOC/quests/q" + k + ".xml",
                   "<Quest uid=\"" + QuestUid(n) + "\" id=\"q" + k + "\" scene=\"" + kHall +
                       "\" obj=\"none\" s_start=\"STEPS.append('start " + k +
                       "')\" d_before=\"STEPS.append('before " + k + "')\" d_inprogress=\"STEPS.append('doing " + k +
                       "')\"/>");
    }
}

struct TLoaded {
    std::vector<std::string> steps;
    size_t active = 0;
};

// Loads the hall on layer SCENE as the application does, in a child with
// the interpreter, and hands what the scripts did and the number of active
// quests to check.
int LoadHall(const OrvTest::TTempFolder& base, const std::function<void(const TLoaded&)>& check) {
    return OrvTest::RunInChild([&] {
        OrvTest::WithEngine(base.Path(), [&] {
            OrvTest::CGameDataApplication app(base.Path());
            app.widgetFactory = [](Orv::IScene* scene, Orv::IWidget* parent,
                                   const std::string& subclass) -> Orv::IWidget* {
                return new Orv::CWidget(scene, parent, subclass);
            };
            app.Data().m_sceneInfoCache.LoadStorage(Orv::TPathTemplate("data/locations"));
            Orv::Quest::LoadQuests("data/locations/LOC");
            Orv::Quest::CQuestEngine engine;
            CEngineSceneHost scenes(engine);
            CScriptQuestHost quests;
            {
                Orv::CBaseGameScene hall;
                ASSERT_TRUE(hall.Init("LOC/HALL", Orv::SCENE));
                app.layers[Orv::SCENE] = &hall;
                hall.OnSceneLoad();
                TLoaded loaded;
                bp::object steps = Orv::CScriptEngine::GetStartupModule().attr("STEPS");
                for (bp::ssize_t i = 0; i < bp::len(steps); ++i)
                    loaded.steps.push_back(bp::extract<std::string>(steps[i])());
                loaded.active = engine.GetActive().size();
                check(loaded);
                app.layers[Orv::SCENE] = nullptr;
            }
        });
    });
}

// before k and doing k for k = 1 .. n: the quest states of n started quests.
std::vector<std::string> States(int n) {
    std::vector<std::string> out;
    for (int k = 1; k <= n; ++k) {
        out.push_back("before " + std::to_string(k));
        out.push_back("doing " + std::to_string(k));
    }
    return out;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

// The order of every script: the first start refreshes the scene before its
// start script, as a lone start does; the others start one after another and
// the scene re-applies the states once; the scene's own load step applies
// them once more.
TEST(SceneQuestStart, TheStateScriptsRunOnceAfterTheScenesQuestsHaveStarted) {
    struct TCase {
        int quests;
        std::vector<std::string> steps;
    };
    const TCase cases[] = {
        {1, Join({States(1), {"start 1"}, States(1)})},
        {2, Join({States(1), {"start 1", "start 2"}, States(2), States(2)})},
        {4, Join({States(1), {"start 1", "start 2", "start 3", "start 4"}, States(4), States(4)})},
    };
    for (const TCase& c : cases) {
        OrvTest::TTempFolder base;
        WriteHall(base, c.quests);
        EXPECT_EQ(0, LoadHall(base, [&](const TLoaded& loaded) {
                      EXPECT_EQ(size_t(c.quests), loaded.active);
                      EXPECT_EQ(c.steps, loaded.steps) << c.quests << " quests";
                  }));
    }
}

// A scene with many quests loads: each starts once, and each quest's state
// scripts run twice (the first quest's three times).
TEST(SceneQuestStart, ASceneWithTwentyThousandQuestsLoads) {
    const int n = 20000;
    OrvTest::TTempFolder base;
    WriteHall(base, n);
    EXPECT_EQ(0, LoadHall(base, [&](const TLoaded& loaded) {
                  EXPECT_EQ(size_t(n), loaded.active);
                  std::map<std::string, int> runs;
                  for (const std::string& step : loaded.steps)
                      ++runs[step];
                  EXPECT_EQ(size_t(3 * n), runs.size());
                  for (int k = 1; k <= n; ++k) {
                      const std::string key = std::to_string(k);
                      ASSERT_EQ(1, runs["start " + key]) << key;
                      ASSERT_EQ(k == 1 ? 3 : 2, runs["before " + key]) << key;
                      ASSERT_EQ(k == 1 ? 3 : 2, runs["doing " + key]) << key;
                  }
                  EXPECT_EQ(size_t(5 * n + 2), loaded.steps.size());
              }));
}
