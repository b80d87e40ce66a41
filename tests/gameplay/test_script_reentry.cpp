// Scripts that pull the ground from under the engine code that called them,
// on the real application with a real interpreter: a quest's end script that
// changes the player and a start script that loads a checkpoint (the quest
// engine running them belongs to the game they replace), a bad-drop body and
// the interface's compo-drop events that remove the dragged item, a
// hidden-object find whose event clears the saved finds. The faults
// they guard against show as reports of the sanitized build.
#include <algorithm>
#include <filesystem>

#include <boost/python.hpp>
#include <unistd.h>

#include "HiddenTestSupport.h"
#include "InventoryTestSupport.h"
#include "app/Application.h"
#include "data/Quest.h"
#include "gameplay/CardinalHiddenScene.h"
#include "gameplay/PairHiddenScene.h"
#include "quest/QuestEngine.h"
#include "quest/SaveFile.h"
#include "Scenery/scene/MessageBoxScene.h"
#include "Scenery/widget/TextWidget.h"
#include "scripting/ScriptEngine.h"
#include "bindings/ScriptModules.h"
#include "support/EnvGuard.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

using namespace InvTest;
using Orv::TVec2f;

namespace {

namespace bp = boost::python;
namespace fs = std::filesystem;

const char* const kHall = "5a3e0002-0000-4000-8000-000000000002";
const char* const kBox = "3d000002-0000-4000-8000-0000000000b1";

std::string QuestUid(unsigned n) { return "0c0b0000-0000-4000-8000-00000000000" + std::to_string(n); }
Orv::GuidT<Orv::GUID_QUEST> Q(unsigned n) { return Orv::StringToGuid<Orv::GUID_QUEST>(QuestUid(n)); }

// The game's own interface scene class over the fixture's strips; its
// script is the test's.
class CReentryApp : public Orv::CApplication {
public:
    CReentryApp() : Orv::CApplication(L"Test", "QuillmoorGame", "Brackwater", "") {
        SetScriptModules(Orv::Scripting::BuiltinModules());
    }
    void LoadQuests() override { Orv::Quest::LoadQuests("data/locations/KESTRA"); }

    Orv::CInventory& Inv() { return GetSavedGame()->GetInventory(); }
    Orv::Quest::CQuestEngine& Quests() { return GetSavedGame()->GetQuestEngine(); }

    void Mouse(Orv::EInputEventType type, float x, float y) { SendMouse(*this, type, x, y); }
    // A left press on the item's widget, the pointer resting on it first;
    // answers whether the drag began.
    bool Pick(unsigned item) {
        Orv::CInventoryItemWidget* w = GetSavedGame()->FindInventoryForItem(I(item)).FindItemWidget(I(item));
        if (!w)
            return false;
        const TVec2f c = w->GetCenter();
        Mouse(Orv::MOUSE_MOVE, c.X, c.Y);
        Orv::GetSceneHost().SetHoveredWidget(w);
        Mouse(Orv::LMOUSE_DOWN, c.X, c.Y);
        return GetDraggedItem() != nullptr;
    }
    void DropAt(float x, float y) { Mouse(Orv::LMOUSE_DOWN, x, y); }
    // One frame's safe point (the draw itself has no driver here).
    void SafePoint() { Render(); }
};

// The start-up module's STEPS, which the test's scripts append to.
std::vector<std::string> Steps() {
    bp::object steps = Orv::CScriptEngine::GetStartupModule().attr("STEPS");
    std::vector<std::string> out;
    for (bp::ssize_t i = 0; i < bp::len(steps); ++i)
        out.push_back(bp::extract<std::string>(bp::str(steps[i]))());
    return out;
}

void Exec(const std::string& code) {
    bp::object ns = Orv::CScriptEngine::GetStartupModule().attr("__dict__");
    bp::exec(code.c_str(), ns, ns);
}

// The interface with both strips, the hall with a box, the oil can's drop
// record with the given bad-drop body, the interface's script class with
// the given body, and the given quests.
void WriteFixture(const OrvTest::TTempFolder& base, const std::string& uiMethods, const std::string& badDrop,
                  const std::vector<std::string>& quests = {}) {
    WriteItemFixture(base);
    base.Write("scripts/pystartup.py", "import orv\nSTEPS = []\n");
    WriteInterfaceWithStrips(base);
    base.Write("scripts/UI_INV.py", "import orv\nfrom scripts.pystartup import STEPS\n"
                                    "class UI_INV:\n    def __init__(self, layer):\n        pass\n" + uiMethods);
    base.Write("data/locations/KESTRA/HALL/scene.xml", std::string("<Scene uid=\"") + kHall + "\" scenetype=\"none\"/>");
    base.Write("data/locations/KESTRA/HALL/widgets.xml",
               std::string("<Scene><Widget uid=\"") + kBox +
                   "\" id=\"box\" xy=\"600;300\" size=\"100;100\" vis=\"True\" cli=\"True\"/></Scene>");
    base.Write("data/locations/KESTRA/HALL/info_itemdrop.xml",
               "<Scene><ItemDrop uid=\"00000000-0000-0000-0000-000000000011\" draguid=\"" + IText(OILCAN) +
                   "\" dropuid=\"" + kBox + "\" s_baddrop=\"" + badDrop + "\"/></Scene>");
    base.Write("scripts/KESTRA_HALL.py", "import orv\nfrom scripts.pystartup import STEPS\n"
                                         "class KESTRA_HALL:\n    def __init__(self, layer):\n        pass\n");
    for (size_t i = 0; i < quests.size(); ++i)
        base.Write("data/locations/KESTRA/quests/quest" + std::to_string(i + 1) + ".xml", quests[i]);
}

// Runs body in a forked child: the application over the fixture in a
// fresh per-user folder, the interface and the hall loaded.
int RunChild(const OrvTest::TTempFolder& base, const std::function<void(CReentryApp&, const std::string&)>& body) {
    return OrvTest::RunInChild([&] {
        OrvTest::CTempDir home("orv_reentry_home");
        OrvTest::CEnvGuard env;
        env.Set("HOME", home.Path());
        env.Set("XDG_DATA_HOME", home.Path() + "/share");
        ASSERT_EQ(0, chdir(base.Path().c_str()));
        CReentryApp app;
        app.SetBaseDirectory(base.Path());
        app.SetFadeValue(0.f);  // no fade-in: input goes through at once
        ASSERT_TRUE(app.ChangeSceneNow(Orv::UI, "ui/inv"));
        ASSERT_TRUE(app.ChangeSceneNow(Orv::SCENE, "kestra/hall"));
        body(app, home.Path() + "/share/Brackwater/QuillmoorGame");
    });
}

// A quest of the hall; after: the quest it starts after (0: none).
std::string Quest(unsigned n, const std::string& attrs, unsigned after = 0) {
    return "<Quest uid=\"" + QuestUid(n) + "\" id=\"quest " + std::to_string(n) + "\" scene=\"" + kHall + "\" " +
           attrs + ">" + (after ? "<StartAfter><Data>" + QuestUid(after) + "</Data></StartAfter>" : "") + "</Quest>";
}

} // namespace

// A quest's end script changes the player, whichever way the quest
// completes: a script's objective or the periodic quest check. The script
// goes on in the new player's game at once; the old game was saved with
// the quest completed, its engine starts nothing more (the quest waiting
// for it stays unstarted in both games), and it is freed at the frame's
// safe point.
TEST(ScriptReentry, QuestEndScriptChangesThePlayer) {
    const std::string end = "STEPS.append('end'); orv.ChangePlayer('Ben', orv.DIFFICULTY.NORMAL); "
                            "STEPS.append(orv.IsQuestCompleted('" + QuestUid(1) + "'))";
    const std::string next = Quest(2, "obj=\"script\" objparam=\"never\" s_start=\"STEPS.append('next')\"", 1);
    struct TCase {
        const char* name;
        std::string objective;                       // quest 1's objective attributes
        std::function<void(CReentryApp&)> complete;  // what completes it
    };
    const std::vector<TCase> cases = {
        {"script objective", "obj=\"script\" objparam=\"leave\"",
         [](CReentryApp&) { Exec("orv.EventScriptObjectiveReached('leave')"); }},
        {"quest check", "obj=\"timer\" objparam=\"100\"",
         [](CReentryApp& app) {
             app.Update(200);
             app.CheckQuestsTimer();  // what the frame runs every 500 ms
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        OrvTest::TTempFolder base;
        WriteFixture(base, "", "", {Quest(1, c.objective + " s_end=\"" + end + "\""), next});
        ASSERT_EQ(0, RunChild(base, [&](CReentryApp& app, const std::string& folder) {
            app.ChangePlayer("Ann", Orv::EDifficulty::NORMAL);
            app.SafePoint();
            app.Quests().CheckQuests();
            ASSERT_TRUE(app.Quests().IsQuestActive(Q(1)));
            app.Update(16);  // a moment of play, so that the change saves it
            Orv::CSavedGame* ann = app.GetSavedGame();

            c.complete(app);
            EXPECT_EQ((std::vector<std::string>{"end", "False"}), Steps());
            ASSERT_NE(ann, app.GetSavedGame());
            EXPECT_EQ("Ben", app.GetSavedGame()->GetPlayer());
            EXPECT_EQ(1u, app.GetSession().GetRetiredGameCount());
            EXPECT_FALSE(app.Quests().IsQuestStarted(Q(2)));
            app.SafePoint();
            EXPECT_EQ(0u, app.GetSession().GetRetiredGameCount());

            // Ann's game, read back: the quest completed, the next one not started.
            app.ChangePlayer("Ann", Orv::EDifficulty::NORMAL);
            EXPECT_TRUE(fs::exists(folder + "/Ann.prog"));
            EXPECT_TRUE(app.Quests().IsQuestCompleted(Q(1)));
            EXPECT_FALSE(app.Quests().IsQuestStarted(Q(2)));
        }));
    }
}

// A quest's start script loads a checkpoint saved earlier: the script goes
// on in the checkpoint's game, which the old engine leaves alone, and the
// hall is asked for again.
TEST(ScriptReentry, QuestStartScriptLoadsACheckpoint) {
    OrvTest::TTempFolder base;
    WriteFixture(base, "", "",
                 {Quest(1, "obj=\"script\" objparam=\"restore\""),
                  Quest(2,
                        "obj=\"script\" objparam=\"never\" s_start=\"STEPS.append('start'); "
                        "STEPS.append(orv.LoadCheckpoint('chapter1')); STEPS.append(orv.IsQuestCompleted('" +
                            QuestUid(1) + "'))\"",
                        1)});
    ASSERT_EQ(0, RunChild(base, [&](CReentryApp& app, const std::string& folder) {
        app.ChangePlayer("Ann", Orv::EDifficulty::NORMAL);
        app.Quests().CheckQuests();
        ASSERT_TRUE(app.Quests().IsQuestActive(Q(1)));
        app.GetSavedGame()->SetLastVisitedScene("kestra/hall");
        app.Update(16);
        app.GetSavedGame()->Save();
        fs::copy_file(folder + "/Ann.prog", folder + "/chapter1");
        app.Update(16);
        Orv::CSavedGame* before = app.GetSavedGame();

        Exec("orv.EventScriptObjectiveReached('restore')");
        EXPECT_EQ((std::vector<std::string>{"start", "True", "False"}), Steps());
        ASSERT_NE(before, app.GetSavedGame());
        EXPECT_EQ("Ann", app.GetSavedGame()->GetPlayer());
        EXPECT_TRUE(app.Quests().IsQuestActive(Q(1)));
        EXPECT_FALSE(app.Quests().IsQuestStarted(Q(2)));
        EXPECT_EQ("kestra/hall", app.GetPendingSceneName(Orv::SCENE));
        app.SafePoint();
        EXPECT_EQ(0u, app.GetSession().GetRetiredGameCount());
    }));
}

// The oil can's bad-drop body removes the can: the drop ends without it
// and the strip is empty.
TEST(ScriptReentry, BadDropBodyRemovesTheDraggedItem) {
    OrvTest::TTempFolder base;
    WriteFixture(base, "", "STEPS.append('bad'); orv.RemoveItem('" + IText(OILCAN) + "')");
    ASSERT_EQ(0, RunChild(base, [](CReentryApp& app, const std::string&) {
        ASSERT_TRUE(app.Inv().AddItem(I(OILCAN), true, false));
        ASSERT_TRUE(app.Pick(OILCAN));
        app.DropAt(300.f, 200.f);
        EXPECT_EQ((std::vector<std::string>{"bad"}), Steps());
        EXPECT_EQ(nullptr, app.GetDraggedItem());
        EXPECT_FALSE(app.IsExternalDragActive());
        EXPECT_FALSE(app.Inv().HasItem(I(OILCAN)));
        ASSERT_TRUE(app.Inv().GetWidget());
        EXPECT_TRUE(app.Inv().GetWidget()->GetChildren().empty());
        app.SafePoint();
    }));
}

// The interface's compo-drop events remove the dragged map half: when it is
// picked up (the partner is highlighted) and when it is put down beside its
// partner (the highlight goes). Either way the drag ends without it and the
// partner stays, uncombined.
TEST(ScriptReentry, CompoDropEventRemovesTheDraggedItem) {
    const std::string remove = "        STEPS.append(widget)\n        orv.RemoveItem('" + IText(MAP_L) + "')\n";
    struct TCase {
        const char* event;
        bool dragging;  // still dragged after the pick
    };
    for (const TCase c : {TCase{"ANIM_COMPODROP_ITEM", false}, TCase{"CLEAR_COMPODROP_ITEM", true}}) {
        SCOPED_TRACE(c.event);
        OrvTest::TTempFolder base;
        WriteFixture(base, std::string("    def ") + c.event + "(self, widget):\n" + remove, "");
        ASSERT_EQ(0, RunChild(base, [&](CReentryApp& app, const std::string&) {
            ASSERT_TRUE(app.Inv().AddItem(I(MAP_L), true, false));
            ASSERT_TRUE(app.Inv().AddItem(I(MAP_R), true, false));
            EXPECT_EQ(c.dragging, app.Pick(MAP_L));
            app.DropAt(300.f, 200.f);
            EXPECT_EQ((std::vector<std::string>{"map_right ItemWidget"}), Steps());
            EXPECT_EQ(nullptr, app.GetDraggedItem());
            EXPECT_FALSE(app.Inv().HasItem(I(MAP_L)));
            EXPECT_TRUE(app.Inv().HasItem(I(MAP_R)));
            EXPECT_FALSE(app.Inv().HasItem(I(MAP)));
            app.SafePoint();
        }));
    }
}

// A hidden-object scene whose found event clears the storyline's progress,
// the saved finds of this very scene with it: the find goes on over the
// states as they are after the event, not over the ones it cleared.
TEST(ScriptReentry, HiddenFoundEventClearsTheSavedFinds) {
    OrvTest::TTempFolder base;
    WriteFixture(base, "", "");
    const char* const kHo = "5a3e0004-0000-4000-8000-000000000004";
    HoTest::WriteHoScene(base, "KESTRA/HO", kHo, {HoTest::MakeObject(1, "cup"), HoTest::MakeObject(2, "jug")}, "",
                         "    def HIDDEN_FOUND(self, name):\n"
                         "        import orv\n"
                         "        EVENTS.append('found ' + name)\n"
                         "        orv.ClearProgressByStoryline('kestra')\n");
    ASSERT_EQ(0, RunChild(base, [&](CReentryApp& app, const std::string&) {
        Orv::InitRandomWithSeed(1);
        app.GetSceneClasses().SetTypeClass(Generated::SceneType_ho, &Orv::MakeScene<Orv::CHiddenScene>);
        ASSERT_TRUE(app.ChangeSceneNow(Orv::SCENE, "kestra/ho"));
        auto* scene = dynamic_cast<Orv::CHiddenScene*>(app.GetScene(Orv::SCENE));
        ASSERT_TRUE(scene);
        const auto uid = Orv::StringToGuid<Orv::GUID_SCENE>(kHo);
        ASSERT_TRUE(Orv::GetHiddenObjectHost().GetHiddenStates(uid, false));
        app.Update(1500);  // past the first second without input
        EXPECT_TRUE(scene->OnWidgetClick(scene->GetWidgets().Find(HoTest::W(1))));
        EXPECT_EQ("found cup", bp::extract<std::string>(scene->GetScriptModule().attr("EVENTS")[-1])());
        EXPECT_FALSE(Orv::GetHiddenObjectHost().GetHiddenStates(uid, false));
        app.SafePoint();
    }));
}

namespace {

// The hall's script with an unload that the steps show.
void WriteHallWithUnload(const OrvTest::TTempFolder& base) {
    base.Write("scripts/KESTRA_HALL.py", "import orv\nfrom scripts.pystartup import STEPS\n"
                                         "class KESTRA_HALL:\n    def __init__(self, layer):\n        pass\n"
                                         "    def SCENE_UNLOAD(self):\n        STEPS.append('hall unload')\n");
}

// A frame of the game loop, drawn or not (full screen without focus: the
// scenes update, nothing is drawn).
void Frames(CReentryApp& app, bool drawn, int count, uint64_t step) {
    app.GetConfig().fullscreen = true;
    app.SetWindowStates(true, drawn, false, true);
    for (int i = 0; i < count; ++i)
        app.FrameStep(step);
}

} // namespace

// A search on screen with its last find made: the set's completion is due
// a moment later. A script changes the player: the new player's game gets
// neither the finds nor the completion, drawn frames or not; the search
// loads again from the new game with nothing found. The old player's game
// keeps its finds, and the search completes when that player enters it
// again.
TEST(ScriptReentry, APlayerChangeLeavesTheSearchOnScreenBehind) {
    const char* const kSearch = "5a3e0005-0000-4000-8000-000000000005";
    struct TCase {
        const char* name;
        const char* type;
        bool drawn;
    };
    const TCase cases[] = {{"pairs, drawn", "pair_ho", true},
                           {"pairs, not drawn", "pair_ho", false},
                           {"counted set, drawn", "cardinal_ho", true},
                           {"counted set, not drawn", "cardinal_ho", false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const bool pairs = std::string(c.type) == "pair_ho";
        OrvTest::TTempFolder base;
        WriteFixture(base, "", "");
        SceneTest::WriteSceneFile(base, "KESTRA/SEARCH", kSearch, std::string("scenetype=\"") + c.type + "\"");
        std::string widgets = "<Scene>";
        for (unsigned n = 1; n <= 4; ++n)
            widgets += HoTest::WidgetXml(n, 10.f + 30.f * n, 100.f);
        base.Write("data/locations/KESTRA/SEARCH/widgets.xml", widgets + "</Scene>");
        std::string records;
        for (unsigned n = 1; n <= 2; ++n) {
            const std::string uid = "0000c000-0000-4000-8000-00000000000" + std::to_string(n);
            records += pairs ? "<PairHidden uid=\"" + uid + "\" first=\"" + HoTest::WText(2 * n - 1) +
                                   "\" second=\"" + HoTest::WText(2 * n) + "\"/>"
                             : "<CardinalHidden uid=\"" + uid + "\" widget=\"" + HoTest::WText(n) + "\"/>";
        }
        base.Write(std::string("data/locations/KESTRA/SEARCH/") +
                       (pairs ? "pair_hiddens.xml" : "cardinal_hiddens.xml"),
                   pairs ? "<PairHiddens>" + records + "</PairHiddens>"
                         : "<CardinalHiddens>" + records + "</CardinalHiddens>");
        base.Write("scripts/KESTRA_SEARCH.py", SceneTest::RecordingScript("KESTRA_SEARCH"));
        ASSERT_EQ(0, RunChild(base, [&](CReentryApp& app, const std::string&) {
            app.GetSceneClasses().SetTypeClass(Generated::SceneType_pair_ho, &Orv::MakeScene<Orv::CPairHiddenScene>);
            app.GetSceneClasses().SetTypeClass(Generated::SceneType_cardinal_ho,
                                               &Orv::MakeScene<Orv::CCardinalHiddenScene>);
            const auto uid = Orv::StringToGuid<Orv::GUID_SCENE>(kSearch);
            app.ChangePlayer("Ann", Orv::EDifficulty::NORMAL);
            app.SafePoint();
            ASSERT_TRUE(app.ChangeSceneNow(Orv::SCENE, "kestra/search"));
            auto* scene = dynamic_cast<Orv::CBaseScene*>(app.GetScene(Orv::SCENE));
            ASSERT_TRUE(scene);
            for (unsigned n = 1; n <= (pairs ? 4u : 2u); ++n)
                EXPECT_TRUE(scene->OnWidgetClick(scene->GetWidgets().Find(HoTest::W(n)))) << n;
            const std::string found = app.GetSavedGame()->GetSceneString(uid, "completed_hiddens");
            EXPECT_FALSE(found.empty());
            app.Update(950);  // the completion is 50 ms away
            ASSERT_FALSE(app.Quests().IsSceneCompleted(uid));

            Exec("orv.ChangePlayer('Ben', orv.DIFFICULTY.NORMAL)");
            Frames(app, c.drawn, 20, 100);
            EXPECT_EQ("Ben", app.GetSavedGame()->GetPlayer());
            EXPECT_FALSE(app.Quests().IsSceneCompleted(uid));
            EXPECT_EQ("", app.GetSavedGame()->GetSceneString(uid, "completed_hiddens"));
            Orv::IScene* again = app.GetScene(Orv::SCENE);
            ASSERT_TRUE(again);
            EXPECT_EQ("kestra/search", again->GetName());
            if (pairs) {
                auto* search = dynamic_cast<Orv::CPairHiddenScene*>(again);
                ASSERT_TRUE(search);
                EXPECT_TRUE(search->GetFound().empty());
            } else {
                auto* search = dynamic_cast<Orv::CCardinalHiddenScene*>(again);
                ASSERT_TRUE(search);
                EXPECT_TRUE(search->GetFound().empty());
            }

            app.ChangePlayer("Ann", Orv::EDifficulty::NORMAL);
            EXPECT_EQ(found, app.GetSavedGame()->GetSceneString(uid, "completed_hiddens"));
            Frames(app, c.drawn, 1, 16);
            EXPECT_FALSE(app.Quests().IsSceneCompleted(uid));
            ASSERT_TRUE(app.ChangeSceneNow(Orv::SCENE, "kestra/search"));
            EXPECT_TRUE(app.Quests().IsSceneCompleted(uid));
        }));
    }
}

// The hall's quest scripts belong to the hall the player sees: after a
// player change none runs in the old hall with the new game's quests,
// neither when the close-up over it closes nor from the quest check of a
// frame that is not drawn. The old hall unloads without its unload script,
// which would run in the new game; what runs is the new hall's.
TEST(ScriptReentry, APlayerChangeRunsNoQuestScriptOfTheOldHall) {
    const std::string quest = Quest(1, "obj=\"script\" objparam=\"never\" "
                                       "d_inprogress=\"STEPS.append('quest ' + orv.GetConfigPlayer())\"");
    struct TCase {
        const char* name;
        bool closeUp;   // a close-up is open over the hall
        bool played;    // the new player has the quest under way already
        bool drawn;
        int frames;     // of 100 ms
    };
    const TCase cases[] = {{"the close-up closes", true, true, true, 1},
                           {"the quest check, not drawn", false, false, false, 6}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        OrvTest::TTempFolder base;
        WriteFixture(base, "", "", {quest});
        WriteHallWithUnload(base);
        SceneTest::WriteSceneFile(base, "KESTRA/HALL_BOX", "5a3e0006-0000-4000-8000-000000000006",
                                  "scenetype=\"pocket\"");
        base.Write("data/locations/KESTRA/HALL_BOX/widgets.xml", "<Scene/>");
        base.Write("scripts/KESTRA_HALL_BOX.py", SceneTest::RecordingScript("KESTRA_HALL_BOX"));
        ASSERT_EQ(0, RunChild(base, [&](CReentryApp& app, const std::string&) {
            if (c.played) {
                app.ChangePlayer("Ben", Orv::EDifficulty::NORMAL);
                app.SafePoint();
                app.Quests().CheckQuests();
                ASSERT_TRUE(app.Quests().IsQuestActive(Q(1)));
                app.Update(16);
            }
            app.ChangePlayer("Ann", Orv::EDifficulty::NORMAL);
            app.SafePoint();
            app.Quests().CheckQuests();
            ASSERT_TRUE(app.Quests().IsQuestActive(Q(1)));
            app.Update(600);  // the quest check has run: the next one is 500 ms away
            if (c.closeUp)
                ASSERT_TRUE(app.ChangeSceneNow(Orv::POCKET, "kestra/hall_box"));
            Exec("del STEPS[:]");

            Exec("orv.ChangePlayer('Ben', orv.DIFFICULTY.NORMAL)");
            Frames(app, c.drawn, c.frames, 100);
            const std::vector<std::string> steps = Steps();
            EXPECT_EQ(0, std::count(steps.begin(), steps.end(), "hall unload"));
            for (const std::string& step : steps)
                EXPECT_EQ("quest Ben", step);
            EXPECT_EQ(nullptr, app.GetScene(Orv::POCKET));
            ASSERT_TRUE(app.GetScene(Orv::SCENE));
            EXPECT_EQ("kestra/hall", app.GetScene(Orv::SCENE)->GetName());
        }));
    }
}

namespace {

// The hall with the given script methods (the module sees orv and STEPS)
// and, when given, its own widgets.
void WriteHall(const OrvTest::TTempFolder& base, const std::string& methods, const std::string& widgets = "") {
    base.Write("scripts/KESTRA_HALL.py", "import orv\nfrom scripts.pystartup import STEPS\n"
                                         "class KESTRA_HALL:\n    def __init__(self, layer):\n        pass\n" +
                                             methods);
    if (!widgets.empty())
        base.Write("data/locations/KESTRA/HALL/widgets.xml", "<Scene>" + widgets + "</Scene>");
}

std::string HallWidget(unsigned n, float x, const std::string& attrs) {
    return "<Widget uid=\"3d000002-0000-4000-8000-00000000000" + std::to_string(n) + "\" id=\"w" +
           std::to_string(n) + "\" xy=\"" + std::to_string(static_cast<int>(x)) +
           ";300\" size=\"100;100\" vis=\"True\" cli=\"True\" " + attrs + "/>";
}

const char* const kToBen = "orv.ChangePlayer('Ben', orv.DIFFICULTY.NORMAL)";

} // namespace

// The hall changes the player from its own click. A second click later in
// the same pump of the device, before any frame, reaches no scene built
// from the old game: the hall takes it no more.
TEST(ScriptReentry, AClickAfterAPlayerChangeByAClickReachesNoOldScene) {
    OrvTest::TTempFolder base;
    WriteFixture(base, "", "");
    WriteHall(base, std::string("    def LMOUSE_DOWN(self, pos):\n"
                                "        STEPS.append('click ' + orv.GetConfigPlayer())\n        ") +
                        kToBen + "\n        return True\n");
    ASSERT_EQ(0, RunChild(base, [](CReentryApp& app, const std::string&) {
        app.ChangePlayer("Ann", Orv::EDifficulty::NORMAL);
        app.SafePoint();
        app.DropAt(300.f, 200.f);
        app.DropAt(300.f, 200.f);
        EXPECT_EQ((std::vector<std::string>{"click Ann"}), Steps());
        EXPECT_EQ("Ben", app.GetSavedGame()->GetPlayer());
        app.SafePoint();
        app.DropAt(300.f, 200.f);  // the new game's hall takes clicks
        EXPECT_EQ((std::vector<std::string>{"click Ann", "click Ben"}), Steps());
    }));
}

// The old hall's SCENE_UNLOAD sets a flag of its scene: after a player
// change the unload of the hall built from the old game runs no script and
// saves nothing, and the new player's game is left without the flag.
TEST(ScriptReentry, TheOldHallsUnloadLeavesTheNewGameAlone) {
    OrvTest::TTempFolder base;
    WriteFixture(base, "", "");
    WriteHall(base, "    def SCENE_UNLOAD(self):\n        STEPS.append('unload ' + orv.GetConfigPlayer())\n"
                    "        orv.GetScene(orv.SCENELAYER.SCENE).SetFlag('left', True)\n");
    ASSERT_EQ(0, RunChild(base, [](CReentryApp& app, const std::string& folder) {
        app.ChangePlayer("Ann", Orv::EDifficulty::NORMAL);
        app.SafePoint();
        Exec(kToBen);
        app.SafePoint();
        ASSERT_TRUE(app.GetScene(Orv::SCENE));
        const auto hall = Orv::StringToGuid<Orv::GUID_SCENE>(kHall);
        EXPECT_TRUE(Steps().empty());
        EXPECT_FALSE(app.GetSavedGame()->GetSceneFlag(hall, "left"));
        app.GetSavedGame()->Save();
        EXPECT_TRUE(fs::exists(folder + "/Ben.prog"));
        app.ChangePlayer("Cid", Orv::EDifficulty::NORMAL);
        app.ChangePlayer("Ben", Orv::EDifficulty::NORMAL);
        EXPECT_FALSE(app.GetSavedGame()->GetSceneFlag(hall, "left"));
    }));
}

// The pointer moves from one of the hall's widgets to the other; the leave
// body of the first changes the player, in the middle of the draw's hover
// changes. The hall built from the old game runs no hover script after
// that: the second widget is not entered.
TEST(ScriptReentry, AChangeDuringTheDrawRunsNoHoverScriptOfTheOldScenes) {
    OrvTest::TTempFolder base;
    WriteFixture(base, "", "");
    WriteHall(base, "",
              HallWidget(1, 100.f, std::string("s_leave=\"STEPS.append('leave 1'); ") + kToBen + "\"") +
                  HallWidget(2, 400.f, "rgba=\"255;255;255;255\" s_enter=\"STEPS.append('enter 2')\""));
    ASSERT_EQ(0, RunChild(base, [](CReentryApp& app, const std::string&) {
        app.ChangePlayer("Ann", Orv::EDifficulty::NORMAL);
        app.SafePoint();
        app.Mouse(Orv::MOUSE_MOVE, 150.f, 350.f);
        Frames(app, true, 1, 16);
        ASSERT_TRUE(Steps().empty());
        app.Mouse(Orv::MOUSE_MOVE, 450.f, 350.f);
        Frames(app, true, 1, 16);
        EXPECT_EQ((std::vector<std::string>{"leave 1"}), Steps());
        EXPECT_EQ("Ben", app.GetSavedGame()->GetPlayer());
        Frames(app, true, 1, 16);  // the hall, built again from the new game
        ASSERT_TRUE(app.GetScene(Orv::SCENE));
        EXPECT_FALSE(app.GetScene(Orv::SCENE)->IsDetached());
        // The pointer still rests there: the new hall's widget is entered.
        app.Mouse(Orv::MOUSE_MOVE, 451.f, 350.f);
        Frames(app, true, 2, 16);
        EXPECT_EQ((std::vector<std::string>{"leave 1", "enter 2"}), Steps());
    }));
}

// A checkpoint loaded while a dialog is open asks for the dialog's end. In
// frames that are not drawn, the dialog goes at the frame's safe point,
// before the game it was opened over is freed.
TEST(ScriptReentry, ACheckpointsDialogGoesBeforeItsRetiredGame) {
    OrvTest::TTempFolder base;
    WriteFixture(base, "", "");
    SceneTest::WriteSceneFile(base, "KESTRA/TALK", "5a3e0007-0000-4000-8000-000000000007");
    base.Write("data/locations/KESTRA/TALK/widgets.xml", "<Scene/>");
    base.Write("scripts/KESTRA_TALK.py", SceneTest::RecordingScript("KESTRA_TALK"));
    ASSERT_EQ(0, RunChild(base, [](CReentryApp& app, const std::string& folder) {
        app.ChangePlayer("Ann", Orv::EDifficulty::NORMAL);
        app.SafePoint();
        app.GetSavedGame()->SetLastVisitedScene("kestra/hall");
        app.Update(16);
        app.GetSavedGame()->Save();
        fs::copy_file(folder + "/Ann.prog", folder + "/chapter1");
        ASSERT_TRUE(app.ChangeSceneNow(Orv::DIALOG, "kestra/talk"));
        ASSERT_TRUE(app.GetScene(Orv::DIALOG));

        Exec("orv.LoadCheckpoint('chapter1')");
        EXPECT_EQ(1u, app.GetSession().GetRetiredGameCount());
        Frames(app, false, 1, 16);
        EXPECT_EQ(nullptr, app.GetScene(Orv::DIALOG));
        EXPECT_EQ(0u, app.GetSession().GetRetiredGameCount());
    }));
}

// A scene loaded by the rebuild after a player change changes the player
// again from its set-up: the rest of its load runs no script of it, the
// game it retired stays past that safe point with the scene built from it,
// and the next safe point builds the hall from the newest game and frees it.
TEST(ScriptReentry, ASceneLoadChangesThePlayerDuringTheRebuild) {
    OrvTest::TTempFolder base;
    WriteFixture(base, "", "");
    WriteHall(base, "    def SCENE_SETUP(self):\n        STEPS.append('setup ' + orv.GetConfigPlayer())\n"
                    "        if orv.GetConfigPlayer() == 'Ben':\n"
                    "            orv.ChangePlayer('Cid', orv.DIFFICULTY.NORMAL)\n"
                    "    def AFTER_SCENE_SETUP(self):\n        STEPS.append('after ' + orv.GetConfigPlayer())\n");
    ASSERT_EQ(0, RunChild(base, [](CReentryApp& app, const std::string&) {
        app.ChangePlayer("Ann", Orv::EDifficulty::NORMAL);
        app.SafePoint();
        Exec("del STEPS[:]");
        Exec(kToBen);
        app.SafePoint();
        EXPECT_EQ("Cid", app.GetSavedGame()->GetPlayer());
        EXPECT_EQ(1u, app.GetSession().GetRetiredGameCount());
        EXPECT_EQ((std::vector<std::string>{"setup Ben"}), Steps());
        app.SafePoint();
        EXPECT_EQ(0u, app.GetSession().GetRetiredGameCount());
        EXPECT_EQ((std::vector<std::string>{"setup Ben", "setup Cid", "after Cid"}), Steps());
        ASSERT_TRUE(app.GetScene(Orv::SCENE));
        EXPECT_EQ("kestra/hall", app.GetScene(Orv::SCENE)->GetName());
    }));
}

namespace {

// A scene folder data/locations/KESTRA/<name>: scene.xml with the
// attributes, the widgets, and a script class whose methods see orv and STEPS.
void WriteKestraScene(const OrvTest::TTempFolder& base, const std::string& name, const std::string& uid,
                      const std::string& attrs, const std::string& methods, const std::string& widgets = "") {
    SceneTest::WriteSceneFile(base, "KESTRA/" + name, uid, attrs);
    base.Write("data/locations/KESTRA/" + name + "/widgets.xml", "<Scene>" + widgets + "</Scene>");
    const std::string cls = "KESTRA_" + name;
    base.Write("scripts/" + cls + ".py", "import orv\nfrom scripts.pystartup import STEPS\nclass " + cls +
                                             ":\n    def __init__(self, layer):\n        pass\n" + methods);
}

// Ben's game, then Ann's, each with the quests under way that need no
// more than a start; Ann's is current.
void StartBothGames(CReentryApp& app) {
    for (const char* player : {"Ben", "Ann"}) {
        app.ChangePlayer(player, Orv::EDifficulty::NORMAL);
        app.SafePoint();
        app.Quests().CheckQuests();
        app.Update(16);
    }
}

// Ben's game as his save file holds it.
std::unique_ptr<Orv::CSavedGame> BensSave(const std::string& folder) {
    Orv::TSnapshotResult read = Orv::LoadSnapshot(folder + "/Ben.prog");
    EXPECT_EQ(Orv::ESnapshotStatus::OK, read.status);
    return std::move(read.game);
}

const char* const kToBenIfAnn = "orv.GetConfigPlayer() == 'Ann' and orv.ChangePlayer('Ben', orv.DIFFICULTY.NORMAL)";

} // namespace

// Two delayed calls of the hall come due in the same step; the first
// changes the player, the second would pick up the oil can. The second
// belonged to the hall of the old game: it does not run, and neither Ben's
// game nor his save holds the can.
TEST(ScriptReentry, DelayedCallsDueTogetherStopAtThePlayerChange) {
    OrvTest::TTempFolder base;
    WriteFixture(base, "", "");
    ASSERT_EQ(0, RunChild(base, [](CReentryApp& app, const std::string& folder) {
        app.ChangePlayer("Ann", Orv::EDifficulty::NORMAL);
        app.SafePoint();
        Exec("hall = orv.GetScene(orv.SCENELAYER.SCENE)\n"
             "hall.CallLater(100, lambda: (STEPS.append('first'), orv.ChangePlayer('Ben', orv.DIFFICULTY.NORMAL)))\n"
             "hall.CallLater(100, lambda: (STEPS.append('second'), orv.AddItem('" + IText(OILCAN) + "')))\n"
             "del hall\n");
        app.Update(150);
        EXPECT_EQ((std::vector<std::string>{"first"}), Steps());
        ASSERT_EQ("Ben", app.GetSavedGame()->GetPlayer());
        EXPECT_FALSE(app.Inv().HasItem(I(OILCAN)));
        app.SafePoint();
        app.GetSavedGame()->Save();
        auto ben = BensSave(folder);
        ASSERT_TRUE(ben);
        EXPECT_FALSE(ben->GetInventory().HasItem(I(OILCAN)));
    }));
}

// A delayed call of the scene changes the player, then sets a flag and a
// text of the scene it was called on and saves (the way a profile is made
// on the title screen): the script goes on in the new game, so do its
// writes. It reads back what it set, and the new player's save holds both.
TEST(ScriptReentry, AScriptsSceneFlagsAfterAPlayerChangeLandInTheNewGame) {
    OrvTest::TTempFolder base;
    WriteFixture(base, "", "");
    ASSERT_EQ(0, RunChild(base, [](CReentryApp& app, const std::string& folder) {
        app.ChangePlayer("Ann", Orv::EDifficulty::NORMAL);
        app.SafePoint();
        Exec("def made():\n"
             "    orv.ChangePlayer('Ben', orv.DIFFICULTY.NORMAL)\n"
             "    scene = orv.GetScene(orv.SCENELAYER.SCENE)\n"
             "    scene.SetFlag('made', True)\n"
             "    scene.SetString('name', 'Ben Ash')\n"
             "    STEPS.append('%s %s' % (scene.GetFlag('made'), scene.GetString('name')))\n"
             "    orv.SaveGame()\n"
             "orv.GetScene(orv.SCENELAYER.SCENE).CallLater(100, made)\n");
        app.Update(150);
        EXPECT_EQ((std::vector<std::string>{"True Ben Ash"}), Steps());
        const auto hall = Orv::StringToGuid<Orv::GUID_SCENE>(kHall);
        auto ben = BensSave(folder);
        ASSERT_TRUE(ben);
        EXPECT_TRUE(ben->GetSceneFlag(hall, "made"));
        EXPECT_EQ("Ben Ash", ben->GetSceneString(hall, "name"));
        app.SafePoint();
    }));
}

// A scene whose set-up changes the player loads no further: a search
// writes no object list into the new game, a mini-game is not activated, a
// game scene takes on no interface modes, a close-up lays out no backdrop.
TEST(ScriptReentry, ASceneWhoseSetUpChangesThePlayerLoadsNoFurther) {
    const char* const kUid = "5a3e0008-0000-4000-8000-000000000008";
    const std::string setup = std::string("    def SCENE_SETUP(self):\n        STEPS.append('setup')\n        ") +
                              kToBenIfAnn + "\n"
                              "    def MINIGAME_ACTIVATED(self):\n        STEPS.append('activated')\n"
                              "    def AFTER_SCENE_SETUP(self):\n        STEPS.append('after')\n";
    struct TCase {
        const char* name;
        const char* type;
        Orv::EApplicationSceneLayer layer;
        std::function<void(Orv::CBaseScene&)> check;
    };
    const auto uid = Orv::StringToGuid<Orv::GUID_SCENE>(kUid);
    const std::vector<TCase> cases = {
        {"a search", "ho", Orv::SCENE,
         [&](Orv::CBaseScene&) { EXPECT_FALSE(Orv::GetHiddenObjectHost().GetHiddenStates(uid, false)); }},
        {"a mini-game", "mg", Orv::SCENE, [](Orv::CBaseScene&) {}},
        {"a game scene", "none", Orv::SCENE,
         [](Orv::CBaseScene& scene) { EXPECT_EQ(Generated::HintMode_auto, scene.hint); }},
        {"a close-up", "pocket", Orv::POCKET,
         [](Orv::CBaseScene& scene) {
             std::list<Orv::CWidget*> found;
             EXPECT_TRUE(scene.FindWidgetsById("bg_shadow_pocket", found).empty());
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        OrvTest::TTempFolder base;
        WriteFixture(base, "", "");
        const bool ho = std::string(c.type) == "ho";
        if (ho)
            HoTest::WriteHoScene(base, "KESTRA/PLACE", kUid, {HoTest::MakeObject(1, "cup")});
        WriteKestraScene(base, "PLACE", kUid, std::string("scenetype=\"") + c.type + "\"", setup,
                         ho ? HoTest::WidgetXml(1, 10.f, 100.f) : "");
        EXPECT_EQ(0, RunChild(base, [&](CReentryApp& app, const std::string&) {
            Orv::InitRandomWithSeed(1);
            app.GetSceneClasses().SetTypeClass(Generated::SceneType_ho, &Orv::MakeScene<Orv::CHiddenScene>);
            app.ChangePlayer("Ann", Orv::EDifficulty::NORMAL);
            app.SafePoint();
            Exec("del STEPS[:]");
            app.ChangeSceneNow(c.layer, "kestra/place");
            auto* scene = dynamic_cast<Orv::CBaseScene*>(app.GetScene(c.layer));
            ASSERT_TRUE(scene);
            EXPECT_TRUE(scene->IsDetached());
            EXPECT_EQ("Ben", app.GetSavedGame()->GetPlayer());
            EXPECT_EQ((std::vector<std::string>{"setup"}), Steps());
            EXPECT_FALSE(app.Quests().IsSceneCompleted(uid));
            c.check(*scene);
            app.SafePoint();
        }));
    }
}

// A click body changes the player. The click is over: a widget that has a
// drag record is not dragged, and one that a click quest waits for (under
// way in both games) leaves the quest open in the new game.
TEST(ScriptReentry, AClickBodyThatChangesThePlayerEndsTheClick) {
    for (const bool draggable : {true, false}) {
        SCOPED_TRACE(draggable ? "a drag record" : "a click quest");
        OrvTest::TTempFolder base;
        WriteFixture(base, "", "",
                     {Quest(1, "obj=\"click\" objparam=\"3d000002-0000-4000-8000-000000000001\"")});
        WriteHall(base, "",
                  HallWidget(1, 100.f, std::string("s_click=\"STEPS.append('click'); ") + kToBen + "\"") +
                      HallWidget(2, 400.f, ""));
        if (draggable)
            base.Write("data/locations/KESTRA/HALL/info_dragdrop.xml",
                       "<Scene><DragDrop uid=\"00000000-0000-0000-0000-000000000021\" "
                       "draguid=\"3d000002-0000-4000-8000-000000000001\" "
                       "dropuid=\"3d000002-0000-4000-8000-000000000002\"/></Scene>");
        EXPECT_EQ(0, RunChild(base, [&](CReentryApp& app, const std::string&) {
            StartBothGames(app);
            ASSERT_TRUE(app.Quests().IsQuestActive(Q(1)));
            auto* hall = dynamic_cast<Orv::CBaseScene*>(app.GetScene(Orv::SCENE));
            ASSERT_TRUE(hall);
            app.Mouse(Orv::MOUSE_MOVE, 150.f, 350.f);
            app.DropAt(150.f, 350.f);
            EXPECT_EQ((std::vector<std::string>{"click"}), Steps());
            ASSERT_EQ("Ben", app.GetSavedGame()->GetPlayer());
            EXPECT_FALSE(hall->IsDragActive());
            EXPECT_TRUE(app.Quests().IsQuestActive(Q(1)));
            EXPECT_FALSE(app.Quests().IsQuestCompleted(Q(1)));
            app.SafePoint();
        }));
    }
}

// A widget of the hall is dropped on its target; the drop body changes the
// player. The drag-and-drop quest under way in both games stays open in
// the new one.
TEST(ScriptReentry, ADropBodyThatChangesThePlayerCompletesNoQuestOfTheNewGame) {
    OrvTest::TTempFolder base;
    WriteFixture(base, "", "",
                 {Quest(1, "obj=\"dragdrop\" objparam=\"3d000002-0000-4000-8000-000000000001\"")});
    WriteHall(base, "", HallWidget(1, 100.f, "") + HallWidget(2, 400.f, ""));
    base.Write("data/locations/KESTRA/HALL/info_dragdrop.xml",
               std::string("<Scene><DragDrop uid=\"00000000-0000-0000-0000-000000000021\" "
                           "draguid=\"3d000002-0000-4000-8000-000000000001\" "
                           "dropuid=\"3d000002-0000-4000-8000-000000000002\" s_drop=\"STEPS.append('drop'); ") +
                   kToBen + "\"/></Scene>");
    ASSERT_EQ(0, RunChild(base, [](CReentryApp& app, const std::string&) {
        StartBothGames(app);
        ASSERT_TRUE(app.Quests().IsQuestActive(Q(1)));
        auto* hall = dynamic_cast<Orv::CBaseScene*>(app.GetScene(Orv::SCENE));
        ASSERT_TRUE(hall);
        app.Mouse(Orv::MOUSE_MOVE, 150.f, 350.f);
        app.DropAt(150.f, 350.f);
        ASSERT_TRUE(hall->IsDragActive());
        app.Mouse(Orv::MOUSE_MOVE, 450.f, 350.f);
        app.DropAt(450.f, 350.f);
        EXPECT_EQ((std::vector<std::string>{"drop"}), Steps());
        ASSERT_EQ("Ben", app.GetSavedGame()->GetPlayer());
        EXPECT_TRUE(app.Quests().IsQuestActive(Q(1)));
        EXPECT_FALSE(app.Quests().IsQuestCompleted(Q(1)));
        app.SafePoint();
    }));
}

// The oil can is used on the box; the drop body changes the player. The
// use is the old game's: the item-use quest under way in both games stays
// open in the new one, and the new player keeps his can.
TEST(ScriptReentry, AnItemDropBodyThatChangesThePlayerUsesNothingOfTheNewGame) {
    OrvTest::TTempFolder base;
    WriteFixture(base, "", "", {Quest(1, "obj=\"useitem\" objparam=\"" + IText(OILCAN) + "\"")});
    base.Write("data/locations/KESTRA/HALL/info_itemdrop.xml",
               "<Scene><ItemDrop uid=\"00000000-0000-0000-0000-000000000011\" draguid=\"" + IText(OILCAN) +
                   "\" dropuid=\"" + kBox + "\" s_drop=\"STEPS.append('drop'); " + kToBen + "\"/></Scene>");
    ASSERT_EQ(0, RunChild(base, [](CReentryApp& app, const std::string&) {
        for (const char* player : {"Ben", "Ann"}) {
            app.ChangePlayer(player, Orv::EDifficulty::NORMAL);
            app.SafePoint();
            app.Quests().CheckQuests();
            ASSERT_TRUE(app.Inv().AddItem(I(OILCAN), true, false));
            app.Update(16);
        }
        ASSERT_TRUE(app.Quests().IsQuestActive(Q(1)));
        ASSERT_TRUE(app.Pick(OILCAN));
        app.Mouse(Orv::MOUSE_MOVE, 650.f, 350.f);
        app.DropAt(650.f, 350.f);
        EXPECT_EQ((std::vector<std::string>{"drop"}), Steps());
        ASSERT_EQ("Ben", app.GetSavedGame()->GetPlayer());
        EXPECT_EQ(nullptr, app.GetDraggedItem());
        EXPECT_TRUE(app.Quests().IsQuestActive(Q(1)));
        EXPECT_FALSE(app.Quests().IsQuestCompleted(Q(1)));
        EXPECT_TRUE(app.Inv().HasItem(I(OILCAN)));
        app.SafePoint();
    }));
}

// The talk is skipped while two talk quests (of the hall, ending in the
// talk) are ready; the end script of the first changes the player. The
// skip ends there: the new player, who finished the first talk before and
// has the second under way, finishes nothing.
TEST(ScriptReentry, ASkippedTalkStopsAtTheQuestThatChangesThePlayer) {
    const char* const kTalk = "5a3e0007-0000-4000-8000-000000000007";
    OrvTest::TTempFolder base;
    WriteFixture(base, "", "",
                 {Quest(1, std::string("endsceneuid=\"") + kTalk +
                               "\" obj=\"script\" objparam=\"talk1\" s_end=\"STEPS.append('end 1'); " + kToBenIfAnn +
                               "\""),
                  Quest(2, std::string("endsceneuid=\"") + kTalk +
                               "\" obj=\"script\" objparam=\"talk2\" s_end=\"STEPS.append('end 2')\"")});
    WriteKestraScene(base, "TALK", kTalk, "scenetype=\"character_dialog\"", "");
    ASSERT_EQ(0, RunChild(base, [&](CReentryApp& app, const std::string&) {
        app.ChangePlayer("Ben", Orv::EDifficulty::NORMAL);
        app.SafePoint();
        app.Quests().CheckQuests();
        Exec("orv.EventScriptObjectiveReached('talk1')");
        ASSERT_TRUE(app.Quests().IsQuestCompleted(Q(1)));
        app.Update(16);
        app.ChangePlayer("Ann", Orv::EDifficulty::NORMAL);
        app.SafePoint();
        app.Quests().CheckQuests();
        ASSERT_TRUE(app.Quests().IsQuestActive(Q(1)));
        ASSERT_TRUE(app.Quests().IsQuestActive(Q(2)));
        Exec("del STEPS[:]");
        ASSERT_TRUE(app.ChangeSceneNow(Orv::CHARACTER_DIALOG, "kestra/talk"));
        auto* talk = dynamic_cast<Orv::CBaseScene*>(app.GetScene(Orv::CHARACTER_DIALOG));
        ASSERT_TRUE(talk);
        std::list<Orv::CWidget*> skip;
        ASSERT_FALSE(talk->FindWidgetsById("skip_dialog", skip).empty());
        EXPECT_TRUE(talk->OnWidgetClick(skip.front()));
        EXPECT_EQ((std::vector<std::string>{"end 1"}), Steps());
        ASSERT_EQ("Ben", app.GetSavedGame()->GetPlayer());
        EXPECT_TRUE(app.Quests().IsQuestActive(Q(2)));
        EXPECT_FALSE(app.Quests().IsQuestCompleted(Q(2)));
        app.SafePoint();
    }));
}

// A script changes the player, then asks the scene on screen (a mini-game,
// built from the old game) for a hint, a skip and its start by hand. None
// runs the scene's scripts or completes the mini-game in the new game; the
// start by hand is refused with a log line.
TEST(ScriptReentry, HintSkipAndStartOfADetachedMiniGameDoNothing) {
    const char* const kMg = "5a3e0009-0000-4000-8000-000000000009";
    OrvTest::TTempFolder base;
    WriteFixture(base, "", "");
    WriteKestraScene(base, "MG", kMg, "scenetype=\"mg\"",
                     "    def BUTTON_HINT(self, a, b):\n        STEPS.append('hint')\n"
                     "    def BUTTON_SKIP(self):\n        STEPS.append('skip')\n"
                     "    def MINIGAME_ACTIVATED(self):\n        STEPS.append('activated')\n"
                     "    def MINIGAME_FINISHED(self):\n        STEPS.append('finished')\n");
    ASSERT_EQ(0, RunChild(base, [&](CReentryApp& app, const std::string& folder) {
        app.ChangePlayer("Ann", Orv::EDifficulty::NORMAL);
        app.SafePoint();
        ASSERT_TRUE(app.ChangeSceneNow(Orv::SCENE, "kestra/mg"));
        Exec("del STEPS[:]\n"
             "orv.ChangePlayer('Ben', orv.DIFFICULTY.NORMAL)\n"
             "orv.GetScene(orv.SCENELAYER.UI).SetFlag('set_start_skip_flag', True)\n"
             "STEPS.append(orv.PlayerClickHint())\n"
             "orv.GetScene(orv.SCENELAYER.SCENE).PlayerClickSkip()\n"
             "orv.GetScene(orv.SCENELAYER.SCENE).ManualMinigameActivate()\n");
        EXPECT_EQ((std::vector<std::string>{"False"}), Steps());
        bool refused = false;
        for (const OrvTest::TLogEntry& e : OrvTest::ReadLogEntries(folder + "/AppLog.html"))
            refused = refused || e.text == "[SCN] ManualMinigameActivate asked of the detached scene kestra/mg: nothing done";
        EXPECT_TRUE(refused);
        ASSERT_EQ("Ben", app.GetSavedGame()->GetPlayer());
        const auto mg = Orv::StringToGuid<Orv::GUID_SCENE>(kMg);
        EXPECT_FALSE(app.Quests().IsSceneCompleted(mg));
        EXPECT_FALSE(app.GetSavedGame()->GetSceneFlag(mg, "FLAG_FINISH_MINIGAME"));
        app.SafePoint();
        EXPECT_FALSE(app.Quests().IsSceneCompleted(mg));
    }));
}

// An award box waits to complete its quest when it closes; the player
// changes before it does. The quest was the old game's: the box completes
// nothing in the new one.
TEST(ScriptReentry, AnAwardBoxClosedAfterAPlayerChangeCompletesNothing) {
    OrvTest::TTempFolder base;
    WriteFixture(base, "", "", {Quest(1, "obj=\"script\" objparam=\"never\"")});
    SceneTest::WriteSceneFile(base, "UI/ITEM_MSG_BOX", "5a3e000a-0000-4000-8000-00000000000a");
    base.Write("data/locations/UI/ITEM_MSG_BOX/widgets.xml", "<Scene/>");
    base.Write("scripts/UI_ITEM_MSG_BOX.py", SceneTest::RecordingScript("UI_ITEM_MSG_BOX"));
    ASSERT_EQ(0, RunChild(base, [](CReentryApp& app, const std::string&) {
        StartBothGames(app);
        ASSERT_TRUE(app.Quests().IsQuestActive(Q(1)));
        Exec("orv.SetMessageBoxQuestGuid('" + QuestUid(1) + "')");
        ASSERT_TRUE(app.ChangeSceneNow(Orv::POPUPS, "ui/item_msg_box"));
        Exec(kToBen);
        app.SafePoint();
        app.DestroyScene(Orv::POPUPS);
        app.SafePoint();
        EXPECT_EQ(nullptr, app.GetScene(Orv::POPUPS));
        ASSERT_EQ("Ben", app.GetSavedGame()->GetPlayer());
        EXPECT_TRUE(app.Quests().IsQuestActive(Q(1)));
        EXPECT_FALSE(app.Quests().IsQuestCompleted(Q(1)));
    }));
}

// The hall asks a yes/no question with callbacks of its own (as the
// game's lockbox question does); the box is no scene of the game layers
// and stays up when the player changes before it is answered. Its
// callbacks were the old game's: answered yes or no, neither runs (the oil
// can it would give is in neither game) and one line says why. Answered
// in the game it was asked in, the box runs its callback.
TEST(ScriptReentry, AYesNoBoxAnsweredAfterAPlayerChangeCallsNoCallback) {
    struct TCase {
        const char* answer;
        bool change;  // the player changes before the answer
    };
    for (const TCase& c : {TCase{"yes", true}, TCase{"no", true}, TCase{"yes", false}}) {
        SCOPED_TRACE(std::string(c.answer) + (c.change ? " after a change" : " in the same game"));
        OrvTest::TTempFolder base;
        WriteFixture(base, "", "");
        base.Write("scripts/KESTRA_HALL.py",
                   "import orv\nfrom scripts.pystartup import STEPS\n"
                   "class KESTRA_HALL:\n    def __init__(self, layer):\n        pass\n"
                   "    def Ask(self):\n"
                   "        orv.YesNoBoxByGuidEx('00000000-0000-4000-8000-0000000000a1', self.Yes, self.No)\n"
                   "    def Yes(self):\n        STEPS.append('yes')\n        orv.AddItem('" + IText(OILCAN) + "')\n"
                   "    def No(self):\n        STEPS.append('no')\n        orv.AddItem('" + IText(OILCAN) + "')\n");
        SceneTest::WriteSceneFile(base, "UI/YES_NO_BOX", "5a3e000c-0000-4000-8000-00000000000c",
                                  "scenetype=\"yes_no\"");
        base.Write("data/locations/UI/YES_NO_BOX/widgets.xml", "<Scene/>");
        base.Write("scripts/UI_YES_NO_BOX.py", SceneTest::RecordingScript("UI_YES_NO_BOX"));
        ASSERT_EQ(0, RunChild(base, [&](CReentryApp& app, const std::string& folder) {
            StartBothGames(app);
            Exec("orv.GetScene(orv.SCENELAYER.SCENE).GetScriptObject().Ask()");
            app.SafePoint();
            ASSERT_NE(nullptr, dynamic_cast<Orv::CYesNoBoxScene*>(app.GetScene(Orv::POPUPS)));
            if (c.change) {
                Exec(kToBen);
                app.SafePoint();
                ASSERT_NE(nullptr, app.GetScene(Orv::POPUPS));
            }
            // The box's script answers and closes it; it unloads at the safe point.
            Exec(std::string("orv.GetScene(orv.SCENELAYER.POPUPS).SetString('dialog_result', '") + c.answer +
                 "')\norv.DestroyScene(orv.SCENELAYER.POPUPS)\n");
            app.SafePoint();
            EXPECT_EQ(nullptr, app.GetScene(Orv::POPUPS));
            ASSERT_EQ(c.change ? "Ben" : "Ann", app.GetSavedGame()->GetPlayer());
            EXPECT_EQ(c.change ? std::vector<std::string>{} : std::vector<std::string>{c.answer}, Steps());
            EXPECT_EQ(!c.change, app.Inv().HasItem(I(OILCAN)));
            app.GetSavedGame()->Save();
            for (const char* player : {"Ann", "Ben"}) {
                Orv::TSnapshotResult read = Orv::LoadSnapshot(folder + "/" + player + ".prog");
                ASSERT_EQ(Orv::ESnapshotStatus::OK, read.status) << player;
                EXPECT_EQ(!c.change && std::string(player) == "Ann", read.game->GetInventory().HasItem(I(OILCAN)))
                    << player;
            }
            std::vector<std::string> lines;
            for (const OrvTest::TLogEntry& e : OrvTest::ReadLogEntries(folder + "/AppLog.html"))
                lines.push_back(e.text);
            const std::string why = std::string("The ") + c.answer +
                                    " callback of the closed box belongs to a game no longer current: not called";
            EXPECT_EQ(c.change ? 1 : 0, std::count(lines.begin(), lines.end(), why)) << why;
        }));
    }
}

namespace {

const char* const kPlace = "5a3e000b-0000-4000-8000-00000000000b";

// The search KESTRA/PLACE over the objects; its script sees orv and STEPS
// and has the given methods.
void WritePlace(const OrvTest::TTempFolder& base, const std::vector<HoTest::TObject>& objects,
                const std::string& methods) {
    HoTest::WriteHoScene(base, "KESTRA/PLACE", kPlace, objects);
    base.Write("scripts/KESTRA_PLACE.py", "import orv\nfrom scripts.pystartup import STEPS\n"
                                          "class KESTRA_PLACE:\n    def __init__(self, layer):\n        pass\n" +
                                              methods);
}

// A row of the search's list panel added to the interface: its name
// text and its marker.
Orv::CTextWidget* AddListRow(Orv::IScene& ui) {
    auto* text = new Orv::CTextWidget(&ui, nullptr, "text");
    text->id = "hidden_1";
    text->uid = HoTest::W(501);
    text->SetWidth(200.f);
    text->SetHeight(20.f);
    auto* marker = new Orv::CWidget(&ui, nullptr, "");
    marker->id = "marker_1";
    marker->uid = HoTest::W(601);
    marker->SetScaleXY(0.f, 1.f);
    for (Orv::CWidget* w : {static_cast<Orv::CWidget*>(text), marker}) {
        ui.GetWidgets().GetDrawList().push_back(w);
        ui.GetWidgets().Add(w);
    }
    return text;
}

} // namespace

// A hook of the search changes the player. The step that ran it ends
// there: no hook after it runs (an activation's second object's, whose
// script would give the new player a coin from a search he never saw; the
// taking hook after a found event that changed the player), and nothing of
// the search follows in the new game (the list panel is not refilled after
// a click-once hook).
TEST(ScriptReentry, ASearchsHookThatChangesThePlayerEndsItsStep) {
    const std::string change = "STEPS.append('%s ' + orv.GetConfigPlayer()); orv.AddItem('" + IText(OILCAN) +
                               "') if orv.GetConfigPlayer() == 'Ben' else orv.ChangePlayer('Ben', "
                               "orv.DIFFICULTY.NORMAL)";
    const auto hook = [&](const char* attr, const char* name) {
        std::string text = change;
        text.replace(text.find("%s"), 2, name);
        return std::string(attr) + "=\"" + text + "\"";
    };
    struct TCase {
        const char* name;
        std::vector<HoTest::TObject> objects;
        std::string methods;
        unsigned click;  // the widget clicked after the load (0: none)
        std::vector<std::string> steps;
    };
    std::vector<TCase> cases;
    {
        // The first hook changes the player, the second gives a coin.
        TCase c{"after activation, two objects", {}, "", 0, {"after Ann"}};
        for (unsigned n = 1; n <= 2; ++n) {
            HoTest::TObject o = HoTest::MakeObject(n, n == 1 ? "cup" : "coin", "click");
            o.accessible = true;
            o.scripts = n == 1 ? hook("s_after", "after")
                               : "s_after=\"STEPS.append('coin ' + orv.GetConfigPlayer()); orv.AddItem('" +
                                     IText(OILCAN) + "')\"";
            c.objects.push_back(o);
        }
        cases.push_back(c);
    }
    {
        TCase c{"taking after the found event", {}, "", 1, {"found Ann"}};
        HoTest::TObject o = HoTest::MakeObject(1, "cup");
        o.scripts = hook("s_taking", "taking");
        c.objects.push_back(o);
        c.methods = "    def HIDDEN_FOUND(self, name):\n        " + change.substr(0, change.find("%s")) + "found" +
                    change.substr(change.find("%s") + 2) + "\n";
        cases.push_back(c);
    }
    {
        TCase c{"click once", {}, "", 2, {"once Ann"}};
        HoTest::TObject o = HoTest::MakeObject(1, "cup", "click", 0, 2);
        o.scripts = hook("s_clickonce", "once");
        c.objects.push_back(o);
        cases.push_back(c);
    }
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        OrvTest::TTempFolder base;
        WriteFixture(base, "", "");
        WritePlace(base, c.objects, c.methods);
        EXPECT_EQ(0, RunChild(base, [&](CReentryApp& app, const std::string& folder) {
            Orv::InitRandomWithSeed(1);
            app.GetSceneClasses().SetTypeClass(Generated::SceneType_ho, &Orv::MakeScene<Orv::CHiddenScene>);
            app.ChangePlayer("Ann", Orv::EDifficulty::NORMAL);
            app.SafePoint();
            Orv::CTextWidget* row = AddListRow(*app.GetScene(Orv::UI));
            ASSERT_TRUE(app.ChangeSceneNow(Orv::SCENE, "kestra/place"));
            auto* place = dynamic_cast<Orv::CHiddenScene*>(app.GetScene(Orv::SCENE));
            ASSERT_TRUE(place);
            if (c.click) {
                app.Update(1500);  // input opens a second after the search is made
                ASSERT_EQ("Ann", app.GetSavedGame()->GetPlayer());
                row->SetText(std::string(), "");
                EXPECT_TRUE(place->OnWidgetClick(place->GetWidgets().Find(HoTest::W(c.click))));
            }
            EXPECT_EQ(c.steps, Steps());
            ASSERT_EQ("Ben", app.GetSavedGame()->GetPlayer());
            EXPECT_TRUE(place->IsDetached());
            EXPECT_FALSE(app.Inv().HasItem(I(OILCAN)));
            if (c.click) {
                EXPECT_EQ("", row->GetText());
            }
            app.GetSavedGame()->Save();
            auto ben = BensSave(folder);
            ASSERT_TRUE(ben);
            EXPECT_FALSE(ben->GetInventory().HasItem(I(OILCAN)));
            app.SafePoint();
        }));
    }
}

// A widget's click expressions run one after another, then its click
// body. The first changes the player: neither the second expression nor
// the body runs.
TEST(ScriptReentry, AClickExpressionThatChangesThePlayerEndsTheClick) {
    OrvTest::TTempFolder base;
    WriteFixture(base, "", "");
    WriteHall(base, "", HallWidget(1, 100.f, "s_click=\"STEPS.append('body')\""));
    ASSERT_EQ(0, RunChild(base, [](CReentryApp& app, const std::string&) {
        app.ChangePlayer("Ann", Orv::EDifficulty::NORMAL);
        app.SafePoint();
        auto* hall = dynamic_cast<Orv::CBaseScene*>(app.GetScene(Orv::SCENE));
        ASSERT_TRUE(hall);
        Orv::CWidget* w = hall->GetWidgets().Find(Orv::StringToGuid<Orv::GUID_WIDGET>("3d000002-0000-4000-8000-000000000001"));
        ASSERT_TRUE(w);
        w->GetClickExpressions().assign({std::string("STEPS.append('first') or ") + kToBen,
                                         "STEPS.append('second') or True"});
        app.Mouse(Orv::MOUSE_MOVE, 150.f, 350.f);
        app.DropAt(150.f, 350.f);
        EXPECT_EQ((std::vector<std::string>{"first"}), Steps());
        ASSERT_EQ("Ben", app.GetSavedGame()->GetPlayer());
        app.SafePoint();
    }));
}

// A drag's start hook changes the player. The press is over: the
// interface's effect of a processed click does not follow it, and a drag
// that a script then asks of the scene left behind is refused (a log line
// says so) without its hook.
TEST(ScriptReentry, ADragStartThatChangesThePlayerEndsThePress) {
    OrvTest::TTempFolder base;
    WriteFixture(base, "    def CLICK_PROCESSED(self):\n        STEPS.append('processed')\n        return True\n", "");
    WriteHall(base, "", HallWidget(1, 100.f, "") + HallWidget(2, 400.f, "") + HallWidget(3, 700.f, ""));
    base.Write("data/locations/KESTRA/HALL/info_dragdrop.xml",
               std::string("<Scene><DragDrop uid=\"00000000-0000-0000-0000-000000000021\" "
                           "draguid=\"3d000002-0000-4000-8000-000000000001\" "
                           "dropuid=\"3d000002-0000-4000-8000-000000000002\" s_drag=\"STEPS.append('drag'); ") +
                   kToBen + "\"/>"
                            "<DragDrop uid=\"00000000-0000-0000-0000-000000000022\" "
                            "draguid=\"3d000002-0000-4000-8000-000000000003\" "
                            "dropuid=\"3d000002-0000-4000-8000-000000000002\" "
                            "s_drag=\"STEPS.append('second drag')\"/></Scene>");
    ASSERT_EQ(0, RunChild(base, [](CReentryApp& app, const std::string&) {
        app.ChangePlayer("Ann", Orv::EDifficulty::NORMAL);
        app.SafePoint();
        auto* hall = dynamic_cast<Orv::CBaseScene*>(app.GetScene(Orv::SCENE));
        ASSERT_TRUE(hall);
        app.Mouse(Orv::MOUSE_MOVE, 150.f, 350.f);
        app.DropAt(150.f, 350.f);
        EXPECT_EQ((std::vector<std::string>{"drag"}), Steps());
        ASSERT_EQ("Ben", app.GetSavedGame()->GetPlayer());
        hall->CancelActiveDrag();
        ASSERT_FALSE(hall->IsDragActive());
        Exec("del STEPS[:]\n"
             "orv.GetScene(orv.SCENELAYER.SCENE).StartDragByWidgetId('w3')\n");
        EXPECT_EQ((std::vector<std::string>{}), Steps());
        EXPECT_FALSE(hall->IsDragActive());
        app.SafePoint();
    }));
}

// A delayed call asked of a scene that a player change left is dropped
// with a log line, not silently.
TEST(ScriptReentry, ADelayedCallOfADetachedSceneIsLogged) {
    OrvTest::TTempFolder base;
    WriteFixture(base, "", "");
    ASSERT_EQ(0, RunChild(base, [](CReentryApp& app, const std::string& folder) {
        app.ChangePlayer("Ann", Orv::EDifficulty::NORMAL);
        app.SafePoint();
        Exec("hall = orv.GetScene(orv.SCENELAYER.SCENE)\n"
             "orv.ChangePlayer('Ben', orv.DIFFICULTY.NORMAL)\n"
             "hall.CallLater(10, lambda: STEPS.append('later'))\n"
             "hall.CallLaterParam(10, lambda a: STEPS.append(a), ['param'])\n"
             "del hall\n");
        app.Update(50);
        app.SafePoint();
        EXPECT_TRUE(Steps().empty());
        std::vector<std::string> lines;
        for (const OrvTest::TLogEntry& e : OrvTest::ReadLogEntries(folder + "/AppLog.html"))
            lines.push_back(e.text);
        for (const char* call : {"CallLater", "CallLaterParam"}) {
            const std::string line = std::string("Scene kestra/hall: ") + call +
                                     " asked of a scene left by a change of player or checkpoint: dropped";
            EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), line)) << line;
        }
    }));
}
