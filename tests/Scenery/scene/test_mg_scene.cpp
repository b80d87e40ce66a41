// The mini-game scene on a real scene folder with a real scene script: when
// it becomes active, what its input filter holds, and when the quest engine
// hears that it is completed, on the scene's own clock.
#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <set>

#include "SceneTestSupport.h"
#include "Scenery/scene/MgScene.h"
#include "data/Quest.h"

namespace bp = boost::python;
using namespace OrvTest;
using namespace SceneTest;

namespace {

const char* const kGame = "0000000b-0000-0000-0000-000000000001";
const char* const kHall = "0000000b-0000-0000-0000-000000000002";
// Widgets of the game: two item targets and the way back.
const char* const kTargetA = "0000000c-0000-0000-0000-00000000000a";
const char* const kTargetB = "0000000c-0000-0000-0000-00000000000b";
const char* const kBack = "0000000c-0000-0000-0000-00000000000c";
const char* const kQuestA = "0000000d-0000-0000-0000-00000000000a";
const char* const kQuestB = "0000000d-0000-0000-0000-00000000000b";
const char* const kClickQuest = "0000000d-0000-0000-0000-00000000000c";

template <class Tag>
Orv::GuidT<Tag> G(const std::string& text) {
    return Orv::StringToGuid<Tag>(text);
}

// The interface scene as the mini-game sees it: what it was asked to do.
class CUiRecorder : public Orv::CBaseScene, public Orv::IUiSceneServices {
public:
    void OnGameSceneLoad(Orv::CBaseScene*) override {}
    bool DoRestoreActiveScripts(const Orv::GuidT<Orv::GUID_SCENE>&, Orv::IScene*) override { return true; }
    void HideTooltip(const std::string& id, uint64_t) override { calls.push_back("hide " + id); }
    void ShowTooltip(const std::string& id, bool autoWidth, bool autoHeight, const std::string& text) override {
        calls.push_back("show " + id + (autoWidth ? " w" : "") + (autoHeight ? " h" : "") + " " + text);
    }
    void StartSkipCharging() override { calls.push_back("SKIP_STARTED"); }
    void Hide_Skip() override { calls.push_back("HIDE_SKIP"); }
    std::vector<std::string> calls;
};

// A quest view over the game data's quests with the test's progress sets;
// the completions the scene reports are kept with the scene's time.
class CMgHost : public CTestHost {
public:
    static Orv::TSceneQuest View(const Orv::Quest::CQuest& q) {
        Orv::TSceneQuest out;
        out.uid = q.uid;
        out.scene = q.scene;
        out.objective = q.obj;
        out.objparam = q.objparam;
        out.finishAfter = q.FinishAfter;
        return out;
    }
    std::vector<Orv::TSceneQuest> GetSceneQuests(const Orv::GuidT<Orv::GUID_SCENE>& s) override {
        std::vector<Orv::TSceneQuest> out;
        for (const Orv::Quest::CQuest* q : Orv::Quest::GetSceneQuests(s))
            out.push_back(View(*q));
        return out;
    }
    bool IsQuestCompleted(const Orv::GuidT<Orv::GUID_QUEST>& q) override { return completed.count(q) != 0; }
    bool IsQuestActive(const Orv::GuidT<Orv::GUID_QUEST>& q) override { return active.count(q) != 0; }
    bool IsQuestStarted(const Orv::GuidT<Orv::GUID_QUEST>& q) override { return IsQuestActive(q) || IsQuestCompleted(q); }
    void OnSceneCompleted(const Orv::GuidT<Orv::GUID_SCENE>& s) override {
        completions.push_back(scene ? scene->GetTime() : 0);
        EXPECT_EQ(G<Orv::GUID_SCENE>(kGame), s);
    }
    // Completes the quest the way the quest engine does and tells the scene.
    void Complete(Orv::CMgScene& mg, const char* quest) {
        const auto uid = G<Orv::GUID_QUEST>(quest);
        active.erase(uid);
        completed.insert(uid);
        mg.OnQuestCompleted(*Orv::Quest::FindQuest(uid));
    }

    std::set<Orv::GuidT<Orv::GUID_QUEST>> active, completed;
    std::vector<uint64_t> completions;
    Orv::CBaseScene* scene = nullptr;
};

// The mini-game's folder; widgets lists which of A, B and the back widget it has.
void WriteGame(const TTempFolder& base, const std::string& widgets, const std::string& script) {
    base.Write("scripts/pystartup.py", "");
    WriteSceneFile(base, "LOC/GAME", kGame, "scenetype=\"mg\"");
    WriteSceneFile(base, "LOC/HALL", kHall, "scenetype=\"none\"");
    std::string xml = "<Scene>";
    for (char c : widgets) {
        const char* uid = c == 'A' ? kTargetA : c == 'B' ? kTargetB : kBack;
        const std::string id = c == 'A' ? "target_a" : c == 'B' ? "target_b" : "back";
        xml += "<Widget uid=\"" + std::string(uid) + "\" id=\"" + id +
               "\" xy=\"0;0\" size=\"10;10\" rgba=\"255;255;255;255\" vis=\"True\" cli=\"True\"/>";
    }
    base.Write("data/locations/LOC/GAME/widgets.xml", xml + "</Scene>");
    base.Write("data/locations/LOC/navigation.xml",
               std::string("<StorylineGraph><Edges><Edge uid=\"0000000e-0000-0000-0000-000000000001\" id=\"way\""
                           " startuid=\"") + kHall + "\" enduid=\"" + kGame + "\" endw=\"" + kBack +
                   "\"/></Edges></StorylineGraph>");
    base.Write("scripts/LOC_GAME.py", RecordingScript("LOC_GAME", script));
}

const char* const kEvents =
    "    def MINIGAME_ACTIVATED(self):\n"
    "        EVENTS.append('MINIGAME_ACTIVATED')\n"
    "    def MINIGAME_FINISHED(self):\n"
    "        EVENTS.append('MINIGAME_FINISHED')\n";

// Stores a quest of the mini-game in the game data.
void AddQuest(CTestApplication& app, const char* uid, Orv::Quest::EObjectiveType obj) {
    Orv::Quest::CQuest* q = app.Data().m_quests.CreateQuest();
    q->uid = G<Orv::GUID_QUEST>(uid);
    q->id = uid;
    q->scene = G<Orv::GUID_SCENE>(kGame);
    q->obj = obj;
    app.Data().m_quests.AddQuest(nullptr, q->uid, q);
}

void SetString(CTestApplication& app, const char* uid, const char* code, const char* text) {
    Orv::TIntlText entry;
    entry.text = text;
    entry.uid = Orv::GuidFromString(uid);
    entry.type = code;
    app.Data().m_strings.SetText(entry.uid, code, entry);
}

std::string Filter(Orv::CBaseScene& scene) {
    std::string out;
    for (const std::string& id : scene.GetInputFilter())
        out += (out.empty() ? "" : ",") + id;
    return out;
}

// The events the script heard after its set-up.
std::string GameEvents(Orv::CBaseScene& scene) {
    const std::string all = Events(scene);
    const std::string setup = "init 0,SCENE_SETUP,AFTER_SCENE_SETUP";
    return all.compare(0, setup.size(), setup) == 0 ? all.substr(std::min(all.size(), setup.size() + 1)) : all;
}

} // namespace

// Without a useitem quest the game is active from its load on, and the
// interface hears SKIP_STARTED first.
TEST(MgScene, AGameThatNeedsNoItemIsActiveFromItsLoad) {
    TTempFolder base;
    WriteGame(base, "ABC", kEvents);
    ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost&) {
        CMgHost host;
        CUiRecorder ui;
        app.layers[Orv::UI] = &ui;
        Orv::CMgScene scene;
        host.scene = &scene;
        ASSERT_TRUE(scene.Init("LOC/GAME", Orv::SCENE));
        scene.OnSceneLoad();
        EXPECT_EQ("MINIGAME_ACTIVATED", GameEvents(scene));
        EXPECT_EQ(std::vector<std::string>({"SKIP_STARTED"}), ui.calls);
        EXPECT_EQ("", Filter(scene));
        // The settings are the defaults until the script sets them.
        EXPECT_EQ(0, scene.GetTimeAutoComplete());
        EXPECT_EQ(0, scene.GetTimeAutoCompleteWithSkip());
        EXPECT_FALSE(scene.IsSkipPressed());
        EXPECT_FALSE(scene.IsUseAutoMiniGame());
        EXPECT_FALSE(scene.IsManualActivation());
    }));
}

// Two active useitem quests on A and B and the way back C: the filter holds
// A, B, C; A's completion leaves two entries, B's clears the list and
// activates. Without a back widget the game waits for both items as well.
TEST(MgScene, TheLastUsedItemActivatesTheGame) {
    struct TCase {
        const char* widgets;
        const char* filter;
        const char* afterA;
    };
    const std::vector<TCase> cases = {
        {"ABC", "target_a,target_b,back", "target_b,back"},
        {"AB", "target_a,target_b", "target_b"},
    };
    for (const TCase& c : cases) {
        TTempFolder base;
        WriteGame(base, c.widgets, kEvents);
        ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost&) {
            CMgHost host;
            CUiRecorder ui;
            app.layers[Orv::UI] = &ui;
            AddQuest(app, kQuestA, Orv::Quest::OBJ_USEITEM);
            AddQuest(app, kQuestB, Orv::Quest::OBJ_USEITEM);
            host.active = {G<Orv::GUID_QUEST>(kQuestA), G<Orv::GUID_QUEST>(kQuestB)};
            Orv::CMgScene scene;
            ASSERT_TRUE(scene.Init("LOC/GAME", Orv::SCENE));
            scene.GetQuestWidgets() = {{G<Orv::GUID_QUEST>(kQuestA), G<Orv::GUID_WIDGET>(kTargetA)},
                                       {G<Orv::GUID_QUEST>(kQuestB), G<Orv::GUID_WIDGET>(kTargetB)}};
            scene.OnSceneLoad();
            EXPECT_EQ(c.filter, Filter(scene)) << c.widgets;
            EXPECT_EQ("", GameEvents(scene)) << c.widgets;
            EXPECT_TRUE(ui.calls.empty()) << c.widgets;

            host.Complete(scene, kQuestA);
            EXPECT_EQ(c.afterA, Filter(scene)) << c.widgets;
            EXPECT_EQ("", GameEvents(scene)) << c.widgets;
            host.Complete(scene, kQuestB);
            EXPECT_EQ("", Filter(scene)) << c.widgets;
            EXPECT_EQ("MINIGAME_ACTIVATED", GameEvents(scene)) << c.widgets;
            EXPECT_EQ(std::vector<std::string>({"SKIP_STARTED"}), ui.calls) << c.widgets;
            // A quest of another kind changes nothing.
            AddQuest(app, kClickQuest, Orv::Quest::OBJ_CLICK);
            host.Complete(scene, kClickQuest);
            EXPECT_EQ("MINIGAME_ACTIVATED", GameEvents(scene)) << c.widgets;
        }));
    }
}

// With the manual flag set (by the script's set-up), used items change
// nothing and only ManualMinigameActivate activates.
TEST(MgScene, ManualActivationWaitsForTheScript) {
    TTempFolder base;
    WriteGame(base, "ABC",
              std::string(kEvents) +
                  "    def SCENE_SETUP(self):\n"
                  "        import orv\n"
                  "        orv.GetScene(self.layer).SetFlagManualActivateMiniGame(True)\n"
                  "        EVENTS.append('SCENE_SETUP')\n");
    ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost&) {
        CMgHost host;
        CUiRecorder ui;
        app.layers[Orv::UI] = &ui;
        AddQuest(app, kQuestA, Orv::Quest::OBJ_USEITEM);
        host.active = {G<Orv::GUID_QUEST>(kQuestA)};
        Orv::CMgScene scene;
        app.layers[Orv::SCENE] = &scene;
        ASSERT_TRUE(scene.Init("LOC/GAME", Orv::SCENE));
        scene.GetQuestWidgets() = {{G<Orv::GUID_QUEST>(kQuestA), G<Orv::GUID_WIDGET>(kTargetA)}};
        scene.OnSceneLoad();
        EXPECT_TRUE(scene.IsManualActivation());
        EXPECT_EQ("", Filter(scene));
        EXPECT_EQ("", GameEvents(scene));
        host.Complete(scene, kQuestA);
        EXPECT_EQ("", GameEvents(scene));
        EXPECT_FALSE(scene.IsQuestCompletedFlag());
        EXPECT_TRUE(ui.calls.empty());

        // The script's own call, through the module as a script makes it.
        bp::exec("import orv\norv.GetScene(0).ManualMinigameActivate()\n", scene.GetScriptModule().attr("__dict__"));
        EXPECT_EQ("MINIGAME_ACTIVATED", GameEvents(scene));
        EXPECT_EQ(std::vector<std::string>({"SKIP_STARTED"}), ui.calls);
        app.layers[Orv::SCENE] = nullptr;
    }));
}

// After a win the quest engine hears of the completed game after the
// auto-complete time, the one with skip when the skip button was used; with
// the use-auto flag never; a negative time counts as 0 (with a line).
TEST(MgScene, AutoCompleteTimesOnTheScenesClock) {
    struct TCase {
        int32_t time, withSkip;
        bool skip, useAuto;
        std::vector<uint64_t> completions;  // scene times of the reports
    };
    const std::vector<TCase> cases = {
        {2000, 500, true, false, {500}},
        {2000, 500, false, false, {2000}},
        {0, 500, false, false, {0}},
        {2000, 500, false, true, {}},
        {-40, 500, false, false, {0}},
    };
    TTempFolder base;
    WriteGame(base, "ABC", kEvents);
    ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost&) {
        for (const TCase& c : cases) {
            CMgHost host;
            CUiRecorder ui;
            app.layers[Orv::UI] = &ui;
            Orv::CMgScene scene;
            host.scene = &scene;
            ASSERT_TRUE(scene.Init("LOC/GAME", Orv::SCENE));
            scene.OnSceneLoad();
            scene.SetTimeAutoComplete(c.time);
            scene.SetTimeAutoCompleteWithSkip(c.withSkip);
            scene.SetFlagUseAutoMiniGame(c.useAuto);
            if (c.skip)
                scene.OnSkipDown();
            scene.OnVictory();
            EXPECT_TRUE(scene.GetFlag(Orv::CMgScene::kFinishFlag));
            EXPECT_EQ("MINIGAME_ACTIVATED,MINIGAME_FINISHED", GameEvents(scene));
            EXPECT_EQ(std::vector<std::string>({"SKIP_STARTED", "HIDE_SKIP"}), ui.calls);
            // After the win the way back is the only widget that takes clicks.
            EXPECT_EQ("back", Filter(scene));
            // One millisecond at a time, the way a slow frame loop would go.
            for (int i = 0; i < 2500; ++i)
                scene.Update(1);
            EXPECT_EQ(c.completions, host.completions) << c.time << " " << c.skip << " " << c.useAuto;
            scene.SetFlag(Orv::CMgScene::kFinishFlag, false);
        }
    }));
    const auto log = ReadAppLog(base.Path());
    EXPECT_EQ(1, CountLines(log, "Scene loc/game: negative auto-complete time -40 ms counts as 0")) << DumpLog(log);
}

// A won game loads straight into its finish: MINIGAME_FINISHED again, never
// MINIGAME_ACTIVATED; open click quests keep their widgets reachable.
TEST(MgScene, AWonGameReloadsFinished) {
    TTempFolder base;
    WriteGame(base, "ABC", kEvents);
    ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost&) {
        CMgHost host;
        CUiRecorder ui;
        app.layers[Orv::UI] = &ui;
        AddQuest(app, kClickQuest, Orv::Quest::OBJ_CLICK);
        host.active = {G<Orv::GUID_QUEST>(kClickQuest)};
        host.SetSceneFlag(G<Orv::GUID_SCENE>(kGame), Orv::CMgScene::kFinishFlag, true);
        Orv::CMgScene scene;
        host.scene = &scene;
        ASSERT_TRUE(scene.Init("LOC/GAME", Orv::SCENE));
        scene.GetQuestWidgets() = {{G<Orv::GUID_QUEST>(kClickQuest), G<Orv::GUID_WIDGET>(kTargetB)}};
        scene.OnSceneLoad();
        EXPECT_EQ("MINIGAME_FINISHED", GameEvents(scene));
        EXPECT_EQ(std::vector<std::string>({"HIDE_SKIP"}), ui.calls);
        // The open quest holds the completion back.
        EXPECT_EQ("target_b,back", Filter(scene));
        scene.Update(10);
        EXPECT_TRUE(host.completions.empty());
    }));
}

// The upper tooltip at Init: the first open useitem quest with a TOOLTIP
// text; without an interface scene an error line instead.
TEST(MgScene, UpperTooltipOfTheFirstItemQuestWithAText) {
    TTempFolder base;
    WriteGame(base, "ABC", kEvents);
    ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost&) {
        SetString(app, kQuestA, "TASK", "not a tooltip");
        SetString(app, kQuestB, "TOOLTIP", "Use the key");
        CMgHost host;
        CUiRecorder ui;
        AddQuest(app, kQuestA, Orv::Quest::OBJ_USEITEM);
        AddQuest(app, kQuestB, Orv::Quest::OBJ_USEITEM);
        {
            app.layers[Orv::UI] = &ui;
            Orv::CMgScene scene;
            ASSERT_TRUE(scene.Init("LOC/GAME", Orv::SCENE));
            EXPECT_EQ(std::vector<std::string>({"show upper_tooltip h Use the key"}), ui.calls);
        }
        {
            // Completed: no tooltip.
            ui.calls.clear();
            host.completed = {G<Orv::GUID_QUEST>(kQuestB)};
            Orv::CMgScene scene;
            ASSERT_TRUE(scene.Init("LOC/GAME", Orv::SCENE));
            EXPECT_TRUE(ui.calls.empty());
        }
        {
            host.completed.clear();
            app.layers[Orv::UI] = nullptr;
            Orv::CMgScene scene;
            ASSERT_TRUE(scene.Init("LOC/GAME", Orv::SCENE));
        }
    }));
    const auto log = ReadAppLog(base.Path());
    const int at = FindLine(log, "UI scene isn't loaded to show upper tooltip!");
    ASSERT_GE(at, 0) << DumpLog(log);
    EXPECT_TRUE(log[at].error);
}

// Script failures in the two events are reported under their contexts; the
// flag, the filter and the completion still happen.
TEST(MgScene, ScriptErrorsInTheEventsAreReportedAndTheGameGoesOn) {
    TTempFolder base;
    WriteGame(base, "ABC",
              "    def MINIGAME_ACTIVATED(self):\n"
              "        raise RuntimeError('activation fails')\n"
              "    def MINIGAME_FINISHED(self):\n"
              "        raise RuntimeError('finish fails')\n");
    ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost&) {
        CMgHost host;
        Orv::CMgScene scene;
        host.scene = &scene;
        ASSERT_TRUE(scene.Init("LOC/GAME", Orv::SCENE));
        scene.OnSceneLoad();
        scene.OnVictory();
        EXPECT_TRUE(scene.GetFlag(Orv::CMgScene::kFinishFlag));
        EXPECT_EQ("back", Filter(scene));
        EXPECT_EQ(std::vector<uint64_t>({0}), host.completions);
    }));
    const auto log = ReadAppLog(base.Path());
    for (const char* context : {"BaseScene.MiniGameActivated", "BaseScene.MiniGameFinished"}) {
        const int at = FindLine(log, std::string("Script error in ") + context);
        ASSERT_GE(at, 0) << context << "\n" << DumpLog(log);
        EXPECT_TRUE(log[at].error);
    }
}
