// The game scene's quest side on real scene folders with a real interpreter:
// whether a quest is ready to start or to finish, the quest-state scripts
// and click cursors, the cursor refresh every 500 ms of scene time, the
// character markers, the way back out of a scene, the skip button and the
// item-use tooltip of a drop widget.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "SceneTestSupport.h"
#include "Scenery/scene/GameScene.h"
#include "Scenery/widget/WidgetSet.h"
#include "Scenery/scene/PocketScene.h"
#include "data/Quest.h"
#include "quest/QuestHost.h"

using namespace OrvTest;
using namespace SceneTest;

namespace {

namespace bp = boost::python;

const char* const kHall = "0000001a-0000-0000-0000-000000000001";
const char* const kRoom = "0000001a-0000-0000-0000-000000000002";
const char* const kTalk = "0000001a-0000-0000-0000-000000000003";
const char* const kMarks = "a866635b-12c8-45c7-bf45-9cdf3f3cab69";
const char* const kVisitRoom = "0000001b-0000-0000-0000-000000000001";
const char* const kVisitTalk = "0000001b-0000-0000-0000-000000000002";
const char* const kOilItem = "0000001d-0000-0000-0000-000000000001";

std::string W(int n) { return "0000001c-0000-0000-0000-0000000000" + std::string(n < 10 ? "0" : "") + std::to_string(n); }
Orv::GuidT<Orv::GUID_QUEST> Q(int n) { return Orv::GuidT<Orv::GUID_QUEST>(0x1e, 0, 0, uint32_t(n)); }

std::string Widget(int n, const std::string& id, const std::string& extra = "") {
    return "<Widget uid=\"" + W(n) + "\" id=\"" + id + "\" xy=\"" + std::to_string(n * 50) +
           ";100\" size=\"40;60\" vis=\"True\" cli=\"True\"" + (extra.empty() ? "" : " " + extra) + "/>";
}

std::string Edge(int n, const char* start, int startw, const char* end, int endw, const char* extra = "") {
    return "<Edge uid=\"0000001e-0000-0000-0000-00000000000" + std::to_string(n) + "\" id=\"e" + std::to_string(n) +
           "\" startuid=\"" + start + "\" startw=\"" + W(startw) + "\" enduid=\"" + end + "\" endw=\"" + W(endw) +
           "\" " + extra + "/>";
}

// The hall: click targets (box, lid, painted with a cursor of its own), a
// door to the room, a character (sage) whose link leads to a dialog, with
// its marker, and a drop widget for the oil can. The room has a back strip.
void WriteLocation(const TTempFolder& base) {
    base.Write("scripts/pystartup.py", "LOG = []\n");
    WriteSceneFile(base, "LOC/HALL", kHall, "scenetype=\"none\"");
    WriteSceneFile(base, "LOC/ROOM", kRoom, "scenetype=\"none\"");
    WriteSceneFile(base, "LOC/TALK", kTalk, "scenetype=\"character_dialog\"");
    WriteSceneFile(base, "UI/MARKS", kMarks, "scenetype=\"none\"");
    base.Write("data/locations/UI/MARKS/widgets.xml", "<Scene/>");
    base.Write("data/locations/UI/MARKS/tex/textures.xml",
               "<Scene><Texture uid=\"0000001f-0000-0000-0000-000000000001\" file=\"exclamation_mark1\""
               " rawsz=\"8;8\" format=\"png\"/></Scene>");
    base.Write("data/locations/LOC/HALL/widgets.xml",
               "<Scene>" + Widget(1, "box") + Widget(2, "lid") + Widget(3, "painted", "cursor=\"zoom\"") +
                   Widget(4, "door") + Widget(5, "sage", "subclass=\"character\"") + Widget(6, "sage_marker") +
                   Widget(7, "shelf") + "</Scene>");
    base.Write("data/locations/LOC/HALL/info_itemdrop.xml",
               std::string("<Scene><ItemDrop uid=\"0000001d-0000-0000-0000-0000000000d1\" draguid=\"") + kOilItem +
                   "\" dropuid=\"" + W(7) + "\"/></Scene>");
    base.Write("data/locations/LOC/ROOM/widgets.xml", "<Scene>" + Widget(8, "back") + "</Scene>");
    base.Write("data/locations/LOC/TALK/widgets.xml", "<Scene/>");
    WriteSceneFile(base, "LOC/CHEST", "0000001a-0000-0000-0000-000000000004", "scenetype=\"pocket\"");
    base.Write("data/locations/LOC/CHEST/widgets.xml", "<Scene/>");
    base.Write("scripts/LOC_CHEST.py", RecordingScript("LOC_CHEST", "    def CLOSE_POCKET(self):\n"
                                                                    "        EVENTS.append('close')\n"));
    base.Write("data/locations/LOC/navigation.xml",
               "<StorylineGraph><Edges>" + Edge(1, kHall, 4, kRoom, 8, "autoresize=\"True\"") +
                   Edge(2, kHall, 5, kTalk, 5) + "</Edges></StorylineGraph>");
    base.Write("data/locations/LOC/quests/room.xml", std::string("<Quest uid=\"") + kVisitRoom +
                                                         "\" id=\"room\" scene=\"" + kHall +
                                                         "\" obj=\"visit\" objparam=\"" + kRoom + "\"/>");
    base.Write("data/locations/LOC/quests/talk.xml", std::string("<Quest uid=\"") + kVisitTalk +
                                                         "\" id=\"talk\" scene=\"" + kHall +
                                                         "\" obj=\"visit\" objparam=\"" + kTalk + "\"/>");
    for (const char* cls : {"LOC_HALL", "LOC_ROOM"})
        base.Write(std::string("scripts/") + cls + ".py",
                   RecordingScript(cls, "    def BUTTON_SKIP(self):\n"
                                        "        EVENTS.append('skip')\n"));
}

// A quest view the test fills: the quests of each scene in order, the
// started (active or completed) and completed sets, and the quests whose
// finish-after list the quest engine would not let pass.
class CQuestView : public CTestHost {
public:
    std::map<std::string, std::vector<Orv::TSceneQuest>> byScene;
    std::vector<Orv::GuidT<Orv::GUID_QUEST>> active, completed;
    std::vector<Orv::GuidT<Orv::GUID_QUEST>> pending;
    std::vector<Orv::GuidT<Orv::GUID_QUEST>> finishWaiting;
    std::set<std::string> completedScenes;
    int cancels = 0;
    Orv::IWidget* tooltipOwner = nullptr;

    Orv::TSceneQuest& Add(const char* scene, int n, int objective, const std::string& objparam = "") {
        Orv::TSceneQuest q;
        q.uid = Q(n);
        q.id = "q" + std::to_string(n);
        q.scene = Orv::StringToGuid<Orv::GUID_SCENE>(scene);
        q.objective = objective;
        q.objparam = objparam;
        byScene[scene].push_back(q);
        return byScene[scene].back();
    }
    static bool Has(const std::vector<Orv::GuidT<Orv::GUID_QUEST>>& v, const Orv::GuidT<Orv::GUID_QUEST>& q) {
        return std::find(v.begin(), v.end(), q) != v.end();
    }
    std::vector<Orv::TSceneQuest> GetSceneQuests(const Orv::GuidT<Orv::GUID_SCENE>& scene) override {
        auto it = byScene.find(Orv::GuidToString(scene));
        return it == byScene.end() ? std::vector<Orv::TSceneQuest>() : it->second;
    }
    bool GetQuest(const Orv::GuidT<Orv::GUID_QUEST>& uid, Orv::TSceneQuest& out) override {
        for (const auto& scene : byScene)
            for (const Orv::TSceneQuest& q : scene.second)
                if (q.uid == uid) {
                    out = q;
                    return true;
                }
        return false;
    }
    bool IsQuestCompleted(const Orv::GuidT<Orv::GUID_QUEST>& q) override { return Has(completed, q); }
    bool IsQuestActive(const Orv::GuidT<Orv::GUID_QUEST>& q) override { return Has(active, q); }
    bool IsQuestStarted(const Orv::GuidT<Orv::GUID_QUEST>& q) override { return Has(active, q) || Has(completed, q); }
    bool AreFinishQuestsCompleted(const Orv::GuidT<Orv::GUID_QUEST>& q) override { return !Has(finishWaiting, q); }
    std::vector<Orv::GuidT<Orv::GUID_QUEST>> GetActiveQuests() override { return active; }
    std::vector<Orv::GuidT<Orv::GUID_QUEST>> GetCompletedQuests() override { return completed; }
    std::vector<Orv::GuidT<Orv::GUID_QUEST>> GetPendingQuests() override { return pending; }
    void SetTooltipOwner(Orv::IWidget* widget) override { tooltipOwner = widget; }
    bool IsSceneCompleted(const Orv::GuidT<Orv::GUID_SCENE>& s) override {
        return completedScenes.count(Orv::GuidToString(s)) != 0;
    }
    void CancelDrag() override { ++cancels; }
};

// The application, recording the scene changes asked for by GUID.
class CNavApplication : public CTestApplication {
public:
    using CTestApplication::CTestApplication;
    void ChangeSceneByGuid(int layer, const Orv::GuidT<Orv::GUID_SCENE>& scene) override {
        changes.push_back(std::to_string(layer) + " " + Orv::GuidToString(scene));
    }
    std::vector<std::string> changes;
};

Orv::CWidget* ById(Orv::CBaseScene& scene, const std::string& id) {
    std::list<Orv::CWidget*> found;
    scene.FindWidgetsById(id, found);
    return found.empty() ? nullptr : found.front();
}

size_t CountOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1))
        ++n;
    return n;
}

// The startup module's LOG joined with ",".
std::string StartupLog() {
    bp::object log = Orv::CScriptEngine::GetStartupModule().attr("LOG");
    return bp::extract<std::string>(bp::str(",").attr("join")(log))();
}

// Runs body on the game scene at path, loaded with the location's records
// and the quest view that setup fills, in a forked child with a real
// interpreter; ui, when given, lies on layer UI.
int WithGameScene(const TTempFolder& base, const std::string& path, const std::function<void(CQuestView&)>& setup,
                  const std::function<void(Orv::CBaseGameScene&, CQuestView&, CNavApplication&)>& body,
                  Orv::CBaseScene* (*makeUi)() = nullptr) {
    return OrvTest::RunInChild([&] {
        WithInterpreter(base.Path(), [&] {
            CNavApplication app(base.Path());
            CQuestView host;
            app.GetGameData()->m_sceneInfoCache.LoadStorage(Orv::TPathTemplate("data/locations"));
            app.GetGameData()->m_sceneTextures.LoadStorage(Orv::TPathTemplate());
            Orv::Quest::LoadQuests("data/locations/LOC");
            setup(host);
            std::unique_ptr<Orv::CBaseScene> ui(makeUi ? makeUi() : nullptr);
            if (ui)
                app.layers[Orv::UI] = ui.get();
            Orv::CBaseGameScene scene;
            ASSERT_TRUE(scene.Init(path, Orv::SCENE));
            app.layers[Orv::SCENE] = &scene;
            scene.OnSceneLoad();
            body(scene, host, app);
            scene.OnSceneUnLoad();
            app.layers[Orv::SCENE] = nullptr;
            app.layers[Orv::UI] = nullptr;
        });
    });
}

} // namespace

TEST(GameSceneQuests, ReadyToStartAndReadyToFinish) {
    TTempFolder base;
    WriteLocation(base);
    // q1 the quest asked about; q2 a click quest and q3 a visit quest it
    // may start after; q9 names no quest at all. Whether its finish-after
    // list holds is the quest engine's answer (its own test has the rule).
    struct TCase {
        const char* name;
        std::vector<int> startAfter;
        bool finishAfterHolds;
        std::vector<int> active, completed;
        bool readyToStart, readyToFinish;
    };
    const std::vector<TCase> cases = {
        {"nothing before, not started", {}, true, {}, {}, true, false},
        {"nothing before, started", {}, true, {1}, {}, false, true},
        {"completed", {}, true, {}, {1}, false, false},
        {"waits for an open click quest", {2}, true, {}, {}, false, false},
        {"the click quest done; visit and missing quests passed over", {2, 3, 9}, true, {}, {2}, true, false},
        {"started; the engine lets it finish", {2, 3}, true, {1}, {2, 3}, false, true},
        {"started; the engine holds it back", {}, false, {1}, {}, false, false},
        {"completed; the engine holds it back", {}, false, {}, {1}, false, false},
    };
    for (const TCase& c : cases) {
        ASSERT_EQ(0, WithGameScene(
                         base, "LOC/HALL",
                         [&](CQuestView& h) {
                             h.Add(kRoom, 2, Orv::QUEST_OBJ_CLICK);
                             h.Add(kRoom, 3, Orv::QUEST_OBJ_VISIT);
                             for (int n : c.active)
                                 h.active.push_back(Q(n));
                             for (int n : c.completed)
                                 h.completed.push_back(Q(n));
                             if (!c.finishAfterHolds)
                                 h.finishWaiting.push_back(Q(1));
                         },
                         [&](Orv::CBaseGameScene& scene, CQuestView&, CNavApplication&) {
                             Orv::TSceneQuest q;
                             q.uid = Q(1);
                             for (int n : c.startAfter)
                                 q.startAfter.push_back(Q(n));
                             EXPECT_EQ(c.readyToStart, scene.IsQuestReadyToStart(q)) << c.name;
                             EXPECT_EQ(c.readyToFinish, scene.IsQuestReadyToFinish(q)) << c.name;
                         }))
            << c.name;
    }
}

// The quest-state scripts run by the quest's state, in the scene's quest
// order; a completed click quest with an award hides its widget; a started
// click quest's widget gets the hand unless it has a cursor of its own.
TEST(GameSceneQuests, QuestStatesRunTheirScriptsAndSetTheClickCursors) {
    TTempFolder base;
    WriteLocation(base);
    ASSERT_EQ(0, WithGameScene(
                     base, "LOC/HALL",
                     [](CQuestView& h) {
                         Orv::TSceneQuest& box = h.Add(kHall, 1, Orv::QUEST_OBJ_CLICK, W(1));
                         box.before = "LOG.append('before box')";
                         box.inProgress = "LOG.append('box in progress')";
                         box.after = "LOG.append('after box')";
                         Orv::TSceneQuest& lid = h.Add(kHall, 2, Orv::QUEST_OBJ_CLICK, W(2));
                         lid.hasAward = true;
                         lid.before = "LOG.append('before lid')";
                         lid.inProgress = "LOG.append('lid in progress')";
                         lid.after = "LOG.append('after lid')";
                         h.Add(kHall, 3, Orv::QUEST_OBJ_CLICK, W(3));
                         Orv::TSceneQuest& later = h.Add(kHall, 4, Orv::QUEST_OBJ_CLICK, W(7));
                         later.before = "LOG.append('before shelf')";
                         h.active = {Q(1), Q(3)};
                         h.completed = {Q(2)};
                     },
                     [](Orv::CBaseGameScene& scene, CQuestView&, CNavApplication&) {
                         // Once while loading.
                         EXPECT_EQ("before box,box in progress,before lid,after lid", StartupLog());
                         EXPECT_EQ("hand", ById(scene, "box")->cursor);
                         EXPECT_FALSE(ById(scene, "lid")->GetVisible());
                         EXPECT_EQ("zoom", ById(scene, "painted")->cursor);
                         EXPECT_EQ("", ById(scene, "shelf")->cursor);
                         EXPECT_TRUE(ById(scene, "box")->GetVisible());
                     }));
}

// Every 500 ms of scene time the cursors are set again: the useitem drop
// widget gets "gears", an open link's door its arrow, a closed one the
// override "-", a character link "think"; a back link of the end scene is
// made a strip along the lower edge.
TEST(GameSceneQuests, CursorsAreRefreshedEveryHalfSecondOfSceneTime) {
    TTempFolder base;
    WriteLocation(base);
    ASSERT_EQ(0, WithGameScene(
                     base, "LOC/HALL",
                     [](CQuestView& h) {
                         h.Add(kHall, 1, Orv::QUEST_OBJ_USEITEM, kOilItem);
                         h.active = {Orv::StringToGuid<Orv::GUID_QUEST>(kVisitTalk)};
                     },
                     [](Orv::CBaseGameScene& scene, CQuestView& host, CNavApplication&) {
                         Orv::CWidget* shelf = ById(scene, "shelf");
                         Orv::CWidget* door = ById(scene, "door");
                         EXPECT_EQ("gears", shelf->cursor);
                         EXPECT_EQ("-", door->GetCursor());
                         EXPECT_EQ("think", ById(scene, "sage")->GetCursor());
                         // The first update runs the refresh; the next one 500 ms later.
                         shelf->SetCursor("");
                         scene.Update(16);
                         EXPECT_EQ("gears", shelf->cursor);
                         shelf->SetCursor("");
                         host.active.push_back(Orv::StringToGuid<Orv::GUID_QUEST>(kVisitRoom));
                         scene.Update(499);
                         EXPECT_EQ("", shelf->cursor);
                         EXPECT_EQ("-", door->GetCursor());
                         scene.Update(1);
                         EXPECT_EQ("gears", shelf->cursor);
                         // The door's centre (220, 130) on 1366 x 768: the upper left.
                         EXPECT_EQ("arrow_ul", door->GetCursor());
                     }));
    ASSERT_EQ(0, WithGameScene(base, "LOC/ROOM", [](CQuestView&) {},
                               [](Orv::CBaseGameScene& scene, CQuestView&, CNavApplication&) {
                                   Orv::CWidget* back = ById(scene, "back");
                                   EXPECT_EQ(Orv::TVec2f(350.f, 650.f), back->GetPosition());
                                   EXPECT_EQ(Orv::TVec2f(711.f, 41.f), back->GetSize());
                                   EXPECT_EQ("arrow_d", back->cursor);
                               }));
}

// A character's marker shows the exclamation mark while a quest of the
// character's scene is ready to start, or started and ready to finish, and
// bobs with four endless animators that are added once.
TEST(GameSceneQuests, CharacterMarkersShowWhenTheCharactersSceneHasAReadyQuest) {
    TTempFolder base;
    WriteLocation(base);
    ASSERT_EQ(0, WithGameScene(
                     base, "LOC/HALL",
                     [](CQuestView& h) {
                         h.Add(kTalk, 1, Orv::QUEST_OBJ_SCRIPT).startAfter = {Q(2)};
                         h.Add(kRoom, 2, Orv::QUEST_OBJ_CLICK);
                     },
                     [](Orv::CBaseGameScene& scene, CQuestView& host, CNavApplication&) {
                         Orv::CWidget* marker = ById(scene, "sage_marker");
                         const auto mark = Orv::GuidT<Orv::GUID_TEXTURE>(0x1f, 0, 0, 1);
                         EXPECT_TRUE(marker->img.IsNull());
                         EXPECT_EQ(4u, marker->GetAnimatorCount());
                         EXPECT_EQ(Orv::TVec2f(20.f, 60.f), marker->GetPivot());
                         host.completed = {Q(2)};
                         scene.UpdateCharacterMarkers();
                         EXPECT_EQ(mark, marker->img);
                         EXPECT_EQ(4u, marker->GetAnimatorCount());
                         // Started, then done: nothing left to say.
                         host.active = {Q(1)};
                         scene.UpdateCharacterMarkers();
                         EXPECT_EQ(mark, marker->img);
                         host.active.clear();
                         host.completed.push_back(Q(1));
                         scene.UpdateCharacterMarkers();
                         EXPECT_TRUE(marker->img.IsNull());
                     }));
}

// The way back: the start scene of the first link that ends here, after a
// running drag is cancelled; a scene no link ends in stays.
TEST(GameSceneQuests, NavigateBackTakesTheFirstLinkThatEndsHere) {
    TTempFolder base;
    WriteLocation(base);
    ASSERT_EQ(0, WithGameScene(base, "LOC/ROOM", [](CQuestView&) {},
                               [](Orv::CBaseGameScene& scene, CQuestView& host, CNavApplication& app) {
                                   scene.NavigateBack();
                                   EXPECT_EQ(std::vector<std::string>({std::to_string(Orv::SCENE) + " " + kHall}),
                                             app.changes);
                                   EXPECT_EQ(1, host.cancels);
                                   EXPECT_EQ("back", scene.GetBackWidgetId());
                               }));
    ASSERT_EQ(0, WithGameScene(base, "LOC/HALL", [](CQuestView&) {},
                               [](Orv::CBaseGameScene& scene, CQuestView& host, CNavApplication& app) {
                                   scene.NavigateBack();
                                   EXPECT_TRUE(app.changes.empty());
                                   EXPECT_EQ(0, host.cancels);
                                   EXPECT_EQ("", scene.GetBackWidgetId());
                               }));
}

namespace {

// An interface scene that asks for the skip button.
Orv::CBaseScene* MakeSkipUi() {
    Orv::CBaseScene* ui = new Orv::CBaseScene();
    ui->scenetype = Generated::SceneType_interface;
    ui->SetFlag("set_start_skip_flag", true);
    return ui;
}

Orv::CBaseScene* MakeUi() {
    Orv::CBaseScene* ui = new Orv::CBaseScene();
    ui->scenetype = Generated::SceneType_interface;
    return ui;
}

} // namespace

// Skip: only while the interface's flag asks for it, BUTTON_SKIP, then the
// scene's victory.
TEST(GameSceneQuests, SkipRunsOnlyWhileTheInterfaceAllowsIt) {
    TTempFolder base;
    WriteLocation(base);
    ASSERT_EQ(0, WithGameScene(
                     base, "LOC/HALL", [](CQuestView&) {},
                     [](Orv::CBaseGameScene& scene, CQuestView&, CNavApplication&) {
                         scene.PlayerClickSkip();
                         EXPECT_EQ(std::string::npos, Events(scene).find("skip")) << Events(scene);
                     },
                     &MakeUi));
    ASSERT_EQ(0, WithGameScene(
                     base, "LOC/HALL", [](CQuestView&) {},
                     [](Orv::CBaseGameScene& scene, CQuestView&, CNavApplication&) {
                         scene.PlayerClickSkip();
                         EXPECT_NE(std::string::npos, Events(scene).find("skip")) << Events(scene);
                     },
                     &MakeSkipUi));
}

namespace {

// The interface scene with its services, recording the tooltips.
class CTooltipUi : public Orv::CBaseScene, public Orv::IUiSceneServices {
public:
    void OnGameSceneLoad(Orv::CBaseScene*) override {}
    bool DoRestoreActiveScripts(const Orv::GuidT<Orv::GUID_SCENE>&, Orv::IScene*) override { return true; }
    void HideTooltip(const std::string& id, uint64_t delay) override {
        calls.push_back("hide " + id + " " + std::to_string(delay));
    }
    void ShowTooltip(const std::string& id, bool, bool, const std::string& text) override {
        calls.push_back("show " + id + " " + text);
    }
    std::vector<std::string> calls;
};

CTooltipUi* g_tooltipUi = nullptr;
Orv::CBaseScene* MakeTooltipUi() { return g_tooltipUi = new CTooltipUi(); }

} // namespace

// The item-use tooltip of a drop widget: the TOOLTIP text of an open useitem
// quest of this scene whose item has an item-drop record on the widget; the
// pending quests are asked first, then the active ones.
TEST(GameSceneQuests, DropWidgetsOfOpenUseItemQuestsShowTheQuestsTooltip) {
    TTempFolder base;
    WriteLocation(base);
    base.Write("data/locations/LOC/items.xml", std::string("<Items><Item uid=\"") + kOilItem + "\" Id=\"oil\"/></Items>");
    ASSERT_EQ(0, WithGameScene(
                     base, "LOC/HALL",
                     [](CQuestView& h) {
                         h.Add(kHall, 1, Orv::QUEST_OBJ_USEITEM, kOilItem);
                         h.Add(kRoom, 2, Orv::QUEST_OBJ_USEITEM, kOilItem);
                         h.Add(kHall, 3, Orv::QUEST_OBJ_CLICK, W(7));
                     },
                     [](Orv::CBaseGameScene& scene, CQuestView& host, CNavApplication& app) {
                         Orv::CGameData& data = *app.GetGameData();
                         data.m_items.Load("data/locations/LOC/items.xml");
                         Orv::TIntlText text;
                         text.text = "Oil it";
                         const Orv::GuidT<Orv::GUID_QUEST> q1 = Q(1);
                         data.m_strings.SetText(Orv::GuidT<Orv::GUID_STRING>(q1.a, q1.b, q1.c, q1.d), "TOOLTIP", text);
                         Orv::CWidget* shelf = ById(scene, "shelf");
                         Orv::CWidget* box = ById(scene, "box");
                         CTooltipUi& ui = *g_tooltipUi;

                         EXPECT_TRUE(scene.ShowDragTooltip(shelf, {Q(3), Q(2), Q(1)}));
                         EXPECT_EQ(std::vector<std::string>({"show upper_tooltip Oil it", "hide upper_tooltip 6000"}),
                                   ui.calls);
                         EXPECT_EQ(shelf, host.tooltipOwner);
                         ui.calls.clear();
                         // Not the drop widget; the other scene's quest; a done quest.
                         EXPECT_FALSE(scene.ShowDragTooltip(box, {Q(1)}));
                         EXPECT_FALSE(scene.ShowDragTooltip(shelf, {Q(2)}));
                         host.completed = {Q(1)};
                         EXPECT_FALSE(scene.ShowDragTooltip(shelf, {Q(1)}));
                         EXPECT_TRUE(ui.calls.empty());

                         // A press on the widget asks the pending quests, then the active ones.
                         host.completed.clear();
                         host.active = {Q(1)};
                         EXPECT_FALSE(scene.StartDrag(shelf));
                         EXPECT_EQ(2u, ui.calls.size());
                     },
                     &MakeTooltipUi));
}

// Textures by name: of the given scene, or of the game scene on layer SCENE
// when the scene uid is all zero; the name is read in lower case, and a name
// the scene's textures lack gives the all-zero GUID.
TEST(SceneOperations, GetTextureUidOfTheGivenOrTheCurrentScene) {
    TTempFolder base;
    WriteLocation(base);
    base.Write("data/locations/LOC/HALL/tex/textures.xml",
               "<Scene><Texture uid=\"0000001f-0000-0000-0000-000000000002\" file=\"box.png\" rawsz=\"8;8\""
               " format=\"png\"/></Scene>");
    ASSERT_EQ(0, WithGameScene(base, "LOC/HALL", [](CQuestView&) {},
                               [](Orv::CBaseGameScene&, CQuestView&, CNavApplication& app) {
                                   const std::string zero = "00000000-0000-0000-0000-000000000000";
                                   EXPECT_EQ("0000001f-0000-0000-0000-000000000002", Orv::GetTextureUid("Box.PNG", zero));
                                   EXPECT_EQ(zero, Orv::GetTextureUid("box", zero));
                                   EXPECT_EQ("0000001f-0000-0000-0000-000000000001",
                                             Orv::GetTextureUid("exclamation_mark1", kMarks));
                                   EXPECT_EQ(zero, Orv::GetTextureUid("box.png", kMarks));
                                   // A text that is no GUID reads as all zero.
                                   EXPECT_EQ("0000001f-0000-0000-0000-000000000002",
                                             Orv::GetTextureUid("box.png", "not a guid"));
                                   app.layers[Orv::SCENE] = nullptr;
                                   EXPECT_EQ(zero, Orv::GetTextureUid("box.png", zero));
                               }));
}

// What the quest engine's effects do to the scenes through the base quest
// host: the game scene goes back, is told of a completed quest and updates
// its markers; a close-up that is still open starts its close, one that is
// closing already is left alone.
TEST(GameSceneQuests, TheQuestEnginesEffectsReachTheScenes) {
    TTempFolder base;
    WriteLocation(base);
    ASSERT_EQ(0, WithGameScene(
                     base, "LOC/ROOM", [](CQuestView&) {},
                     [](Orv::CBaseGameScene& scene, CQuestView&, CNavApplication& app) {
                         Orv::Quest::IQuestHost& host = Orv::Quest::GetQuestHost();
                         Orv::Quest::CQuest quest;
                         EXPECT_FALSE(scene.IsQuestCompletedFlag());
                         host.NotifyQuestCompleted(&scene, quest);
                         EXPECT_TRUE(scene.IsQuestCompletedFlag());
                         host.NavigateBack(&scene);
                         EXPECT_EQ(std::vector<std::string>({std::to_string(Orv::SCENE) + " " + kHall}), app.changes);

                         Orv::CPocketScene pocket;
                         ASSERT_TRUE(pocket.Init("LOC/CHEST", Orv::POCKET));
                         app.layers[Orv::POCKET] = &pocket;
                         pocket.OnSceneLoad();
                         host.ClosePocket(&pocket);
                         EXPECT_TRUE(pocket.IsClosing());
                         host.ClosePocket(&pocket);
                         pocket.Update(500);
                         EXPECT_EQ(std::vector<int>({Orv::POCKET}), app.destroyed);
                         EXPECT_EQ(1u, CountOf(Events(pocket), "close"));
                         pocket.OnSceneUnLoad();
                         app.layers[Orv::POCKET] = nullptr;
                     }));
    ASSERT_EQ(0, WithGameScene(
                     base, "LOC/HALL",
                     [](CQuestView& h) { h.Add(kTalk, 1, Orv::QUEST_OBJ_SCRIPT); },
                     [](Orv::CBaseGameScene& scene, CQuestView& view, CNavApplication&) {
                         Orv::CWidget* marker = ById(scene, "sage_marker");
                         EXPECT_FALSE(marker->img.IsNull());
                         view.completed = {Q(1)};
                         Orv::Quest::GetQuestHost().UpdateCharacterMarkers(&scene);
                         EXPECT_TRUE(marker->img.IsNull());
                     }));
}
