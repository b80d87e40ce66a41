// Navigation links of real scene folders with a real interpreter: the click
// expressions a link's widgets get, links that open and close with the
// quests, the highlights per end-scene type and difficulty, and the delayed
// highlight inside a pocket.
#include <gtest/gtest.h>

#include <set>

#include "SceneTestSupport.h"
#include "Scenery/animator/ParticleAnimatorOld.h"
#include "data/Quest.h"

using namespace OrvTest;
using namespace SceneTest;

namespace {

// Builds a small location on disk, loads one of its scenes in a forked child and checks what the
// links did to the widgets. WriteLocation writes the files, and WithScene reads them, lets a setup
// callback fill CQuestViewHost and only then loads the scene and runs the test body. A test opens
// or closes a link by changing the host's lists, followed by RefreshQuestState if the scene is
// already loaded. Results are read back from click expressions, the cli flag, the render animators
// and the text the scripts append to EVENTS.
const char* const kHall = "0000000a-0000-0000-0000-000000000001";
const char* const kHo = "0000000a-0000-0000-0000-000000000002";
const char* const kPlain = "0000000a-0000-0000-0000-000000000003";
const char* const kPocket = "0000000a-0000-0000-0000-000000000004";
const char* const kDialog = "0000000a-0000-0000-0000-000000000005";
const char* const kSub = "0000000a-0000-0000-0000-000000000006";

// Quests, one visit quest per end scene, and a click quest on the pocket's box.
const char* const kVisitHo = "0000000b-0000-0000-0000-000000000002";
// Each quest uid ends in the same digit as the uid of the scene it visits: this one ends in 3, as
// kPlain does. The click quest breaks the pattern with a 9.
const char* const kVisitPlain = "0000000b-0000-0000-0000-000000000003";
const char* const kVisitPocket = "0000000b-0000-0000-0000-000000000004";
const char* const kVisitDialog = "0000000b-0000-0000-0000-000000000005";
const char* const kClickBox = "0000000b-0000-0000-0000-000000000009";

// The prefix already holds 11 of the last group's 12 digits, so n must be a single digit; W(10)
// would give a uid one character too long. The location uses 1 to 9, each for one widget across
// all its scenes.
std::string W(int n) { return "0000000c-0000-0000-0000-00000000000" + std::to_string(n); }

Orv::GuidT<Orv::GUID_QUEST> QG(const char* t) { return Orv::StringToGuid<Orv::GUID_QUEST>(t); }
Orv::GuidT<Orv::GUID_SCENE> SG(const char* t) { return Orv::StringToGuid<Orv::GUID_SCENE>(t); }

// Widgets start with cli="False" unless told otherwise, so a later true value shows that the link
// code switched the widget on.
std::string Widget(int n, const std::string& id, const char* cli = "False") {
    // The x position follows from n, which keeps the 10-wide widgets of one scene apart: 2 starts
    // at 40 and ends at 50, 3 starts at 60.
    return "<Widget uid=\"" + W(n) + "\" id=\"" + id + "\" xy=\"" + std::to_string(n * 20) +
           ";0\" size=\"10;10\" cli=\"" + cli + "\"/>";
}

// A link joins a widget in the start scene to a widget in the end scene. As in W, n completes the
// uid's last group and must stay a single digit.
std::string Edge(int n, const char* start, int startw, const char* end, int endw) {
    return "<Edge uid=\"0000000e-0000-0000-0000-00000000000" + std::to_string(n) + "\" id=\"e" + std::to_string(n) +
           "\" startuid=\"" + start + "\" startw=\"" + W(startw) + "\" enduid=\"" + end + "\" endw=\"" + W(endw) +
           "\"/>";
}

// What param holds depends on obj: a visit quest gets the uid of the end scene, a click quest the
// uid of a widget. The spark attribute is left out rather than written as False, so the cases
// without it also cover the default.
std::string QuestFile(const char* uid, const char* scene, const char* obj, const std::string& param,
                      bool spark) {
    return std::string("<Quest uid=\"") + uid + "\" id=\"q\" scene=\"" + scene + "\" obj=\"" + obj +
           "\" objparam=\"" + param + "\"" + (spark ? " spark_obj_param=\"True\"" : "") + "/>";
}

// Scripts that record the highlight events of their scene.
std::string MarkingScript(const std::string& cls) {
    // Each hook writes a verb, a space and the widget id, so the tests can search the events for
    // text such as "set door_ho". No door id here is the beginning of another, which keeps those
    // substring searches unambiguous.
    return RecordingScript(cls, "    def SET_SYSTEM_PARTICLE(self, widget_id):\n"
                                "        EVENTS.append('set ' + widget_id)\n"
                                "    def CLEAR_SYSTEM_PARTICLE(self, widget_id):\n"
                                "        EVENTS.append('clear ' + widget_id)\n");
}

// The hall (doors 1-4 to a hidden-object scene, a plain scene, a pocket and
// a character dialog), the end scenes with their back widgets, a pocket with
// a box and a door (7) to a second pocket.
void WriteLocation(const TTempFolder& base, bool plainSpark) {
    // An empty start-up script is enough here, since the scene scripts written at the end do the
    // recording.
    base.Write("scripts/pystartup.py", "");
    // The scenetype is what the tests vary: it decides the layer in a link's click expression and
    // how an open link is highlighted. HALL and PLAIN share "none", so a link between them is the
    // plain case.
    WriteSceneFile(base, "LOC/HALL", kHall, "scenetype=\"none\"");
    WriteSceneFile(base, "LOC/SEEK", kHo, "scenetype=\"ho\"");
    WriteSceneFile(base, "LOC/PLAIN", kPlain, "scenetype=\"none\"");
    WriteSceneFile(base, "LOC/POCKET", kPocket, "scenetype=\"pocket\"");
    WriteSceneFile(base, "LOC/DIALOG", kDialog, "scenetype=\"character_dialog\"");
    WriteSceneFile(base, "LOC/SUB", kSub, "scenetype=\"pocket\"");
    base.Write("data/locations/LOC/HALL/widgets.xml", "<Scene>" + Widget(2, "door_plain") +
                                                          Widget(3, "door_pocket") + Widget(4, "door_dialog") + Widget(1, "door_ho") +
                                                          "</Scene>");
    base.Write("data/locations/LOC/PLAIN/widgets.xml", "<Scene>" + Widget(5, "back") + "</Scene>");
    base.Write("data/locations/LOC/POCKET/widgets.xml",
               "<Scene>" + Widget(6, "close") + Widget(7, "door_sub") + Widget(8, "box", "True") + "</Scene>");
    base.Write("data/locations/LOC/SUB/widgets.xml", "<Scene>" + Widget(9, "sub_close") + "</Scene>");
    // Edge 5 starts in the pocket and the other four in the hall. Edges 1, 2 and 4 all name widget
    // 5 as their end widget, but only PLAIN's widgets.xml declares it; the tests load HALL, PLAIN
    // and POCKET and never open SEEK or DIALOG themselves.
    base.Write("data/locations/LOC/navigation.xml",
               "<StorylineGraph><Edges>" + Edge(2, kHall, 2, kPlain, 5) +
                   Edge(3, kHall, 3, kPocket, 6) + Edge(4, kHall, 4, kDialog, 5) + Edge(5, kPocket, 7, kSub, 9) + Edge(1, kHall, 1, kHo, 5) +
                   "</Edges></StorylineGraph>");
    // The visit quests belong to the hall, where their doors are, and name the end scene in
    // objparam. That uid is what pairs a quest with a link, so it must match the edge's enduid.
    base.Write("data/locations/LOC/quests/ho.xml", QuestFile(kVisitHo, kHall, "visit", kHo, false));
    // Only this quest's spark flag is chosen by the caller, because the highlight of a plain end
    // scene depends on it.
    base.Write("data/locations/LOC/quests/plain.xml", QuestFile(kVisitPlain, kHall, "visit", kPlain, plainSpark));
    base.Write("data/locations/LOC/quests/pocket.xml", QuestFile(kVisitPocket, kHall, "visit", kPocket, false));
    base.Write("data/locations/LOC/quests/dialog.xml", QuestFile(kVisitDialog, kHall, "visit", kDialog, false));
    // Unlike the visit quests this one belongs to the pocket and names a widget, the box (8). Its
    // spark flag is on in every test, which the delayed highlight test relies on being constant.
    base.Write("data/locations/LOC/quests/box.xml", QuestFile(kClickBox, kPocket, "click", W(8), true));
    // The script and class names are the scene path with the slash turned into an underscore, so
    // LOC/HALL uses LOC_HALL. SEEK gets no script, which is fine while no test loads it.
    for (const char* cls : {"LOC_HALL", "LOC_PLAIN", "LOC_POCKET", "LOC_DIALOG", "LOC_SUB"})
        base.Write(std::string("scripts/") + cls + ".py", MarkingScript(cls));
}

// A scene host whose quest view the test sets.
class CQuestViewHost : public CTestHost {
public:
    // The two lists are independent: putting a quest in one does not take it out of the other, so
    // a test that moves a quest has to edit both.
    std::vector<Orv::GuidT<Orv::GUID_QUEST>> active, completed;
    // Holds scene uids as text. IsSceneCompleted looks up the output of GuidToString, so an
    // inserted string must have exactly that form; the constants above can be inserted as they
    // are.
    std::set<std::string> completedScenes;
    // 0 is normal, 1 is casual and 2 is expert, as the highlight cases below use it. Tests that
    // leave it alone therefore run on normal.
    int difficulty = 0;

    // The list is returned by value, so a change made to active later reaches the scene only when
    // it asks again.
    std::vector<Orv::GuidT<Orv::GUID_QUEST>> GetActiveQuests() override { return active; }
    std::vector<Orv::GuidT<Orv::GUID_QUEST>> GetCompletedQuests() override { return completed; }
    bool IsQuestActive(const Orv::GuidT<Orv::GUID_QUEST>& q) override {
        return std::find(active.begin(), active.end(), q) != active.end();
    }
    bool IsQuestCompleted(const Orv::GuidT<Orv::GUID_QUEST>& q) override {
        return std::find(completed.begin(), completed.end(), q) != completed.end();
    }
    bool IsSceneCompleted(const Orv::GuidT<Orv::GUID_SCENE>& s) override {
        return completedScenes.count(Orv::GuidToString(s)) != 0;
    }
    int GetDifficulty() override { return difficulty; }
};

// Gives the first match, or null when the scene has no such widget. Several tests dereference the
// result directly, so they depend on the ids that WriteLocation writes.
Orv::CWidget* ById(Orv::CBaseScene& scene, const std::string& id) {
    std::list<Orv::CWidget*> found;
    scene.FindWidgetsById(id, found);
    return found.empty() ? nullptr : found.front();
}

// Runs body on the loaded scene at path with the location's quests and a
// host set up by setup, in a forked child with a real interpreter.
int WithScene(const TTempFolder& base, const std::string& path, const std::function<void(CQuestViewHost&)>& setup,
              const std::function<void(Orv::CBaseScene&, CQuestViewHost&)>& body) {
    // The checks run in the child, so callers must compare the returned status with 0; ignoring it
    // would let a failed check pass unnoticed. Changes the body makes to captured variables stay
    // in the child as well.
    return OrvTest::RunInChild([&] {
        WithInterpreter(base.Path(), [&] {
            // Declaration order matters: the scene is destroyed first, then the host, then the
            // application, so the scene never outlives what it was loaded with.
            CTestApplication app(base.Path());
            CQuestViewHost host;
            // The scene records, as the application reads them at start-up.
            app.GetGameData()->m_sceneInfoCache.LoadStorage(Orv::TPathTemplate("data/locations"));
            // Quests and scene records are both in place before the scene loads, since links are
            // matched against quests by the end scene's uid and take their layer from its type.
            Orv::Quest::LoadQuests("data/locations/LOC");
            // Runs before Init so that the first evaluation of the links during loading already
            // sees the test's quests and difficulty.
            setup(host);
            Orv::CBaseScene scene;
            // A failed ASSERT leaves this lambda, so neither the body nor OnSceneUnLoad runs on a
            // scene that did not load.
            ASSERT_TRUE(scene.Init(path, Orv::SCENE));
            scene.OnSceneLoad();
            body(scene, host);
            // Still reached when an ASSERT inside body fails, because that only returns from body.
            scene.OnSceneUnLoad();
        });
    });
}

// A missing widget or an empty expression list gives "", so a comparison with the expected text
// fails with a readable message instead of crashing. Front is used for the widget a link starts
// from, Back for the one it ends at.
std::string Front(Orv::CWidget* w) { return w && !w->GetClickExpressions().empty() ? w->GetClickExpressions().front() : ""; }
std::string Back(Orv::CWidget* w) { return w && !w->GetClickExpressions().empty() ? w->GetClickExpressions().back() : ""; }

} // namespace

// No quest is set in any case, so this also shows that a link's expression is put on its widget
// while the link is still closed; opening it is a separate matter of the cli flag.
TEST(Navigation, LinkWidgetsGetTheChangeSceneExpressionOfTheEndSceneType) {
    TTempFolder base;
    WriteLocation(base, false);
    struct TCase {
        const char* path;
        const char* widget;
        // True compares the first click expression, for doors; false compares the last one, for
        // back and close widgets, and also requires the widget to be clickable.
        bool front;
        std::string expected;
    };
    const std::vector<TCase> cases = {
        {"LOC/HALL", "door_ho", true, std::string("ChangeSceneByGuid (SCENELAYER.SCENE, '") + kHo + "') or True"},
        {"LOC/HALL", "door_plain", true, std::string("ChangeSceneByGuid (SCENELAYER.SCENE, '") + kPlain + "') or True"},
        {"LOC/HALL", "door_pocket", true,
         std::string("ChangeSceneByGuid (SCENELAYER.POCKET, '") + kPocket + "') or True"},
        {"LOC/HALL", "door_dialog", true,
         std::string("ChangeSceneByGuid (SCENELAYER.CHARACTER_DIALOG, '") + kDialog + "') or True"},
        // A pocket's link to a pocket opens it one layer up.
        {"LOC/POCKET", "door_sub", true,
         std::string("ChangeSceneByGuid (SCENELAYER.SUBPOCKET, '") + kSub + "') or True"},
        // Back widgets: a plain end scene goes back to the start scene; a
        // pocket with no pocket layer below closes itself.
        {"LOC/PLAIN", "back", false, std::string("ChangeSceneByGuid (SCENELAYER.SCENE, '") + kHall + "') or True"},
        {"LOC/POCKET", "close", false, "DestroyScene (SCENELAYER.POCKET)"},
    };
    for (const TCase& c : cases) {
        // Each case gets a new child and a newly loaded scene, while the files on disk are shared
        // because loading is all that is done with them.
        ASSERT_EQ(0, WithScene(base, c.path, [](CQuestViewHost&) {},
                               [&](Orv::CBaseScene& scene, CQuestViewHost&) {
                                   Orv::CWidget* w = ById(scene, c.widget);
                                   ASSERT_NE(nullptr, w);
                                   EXPECT_EQ(c.expected, c.front ? Front(w) : Back(w)) << c.path << " " << c.widget;
                                   // Widget wrote these with cli="False" and no quest is active,
                                   // so a true value here means that loading the link made the way
                                   // back clickable unconditionally.
                                   if (!c.front)
                                       EXPECT_TRUE(w->cli) << c.widget;
                               }))
            << c.path << " " << c.widget;
    }
}

TEST(Navigation, LinksOpenWhileAVisitQuestNamesTheEndSceneAndCloseOnceItIsCompleted) {
    TTempFolder base;
    WriteLocation(base, false);
    struct TCase {
        const char* name;
        std::function<void(CQuestViewHost&)> setup;
        bool open;
    };
    // A finished visit quest keeps the door open; it is the completed end scene that closes it.
    // The case with kVisitHo shows that an active quest opens only the door to the scene it names.
    const std::vector<TCase> cases = {
        {"no quest", [](CQuestViewHost&) {}, false},
        {"active visit quest", [](CQuestViewHost& h) { h.active = {QG(kVisitPlain)}; }, true},
        {"completed visit quest", [](CQuestViewHost& h) { h.completed = {QG(kVisitPlain)}; }, true},
        {"a quest naming another scene", [](CQuestViewHost& h) { h.active = {QG(kVisitHo)}; }, false},
        {"end scene completed",
         [](CQuestViewHost& h) {
             // The quest stays active on purpose, to show that a completed end scene outweighs it.
             h.active = {QG(kVisitPlain)};
             h.completedScenes.insert(kPlain);
         },
         false},
    };
    for (const TCase& c : cases) {
        ASSERT_EQ(0, WithScene(base, "LOC/HALL", c.setup, [&](Orv::CBaseScene& scene, CQuestViewHost&) {
                      EXPECT_EQ(c.open, ById(scene, "door_plain")->cli) << c.name;
                  }))
            << c.name;
    }
    // A link that was open closes on the next quest refresh.
    ASSERT_EQ(0, WithScene(base, "LOC/HALL", [](CQuestViewHost& h) { h.active = {QG(kVisitPlain)}; },
                           [&](Orv::CBaseScene& scene, CQuestViewHost& host) {
                               ASSERT_TRUE(ById(scene, "door_plain")->cli);
                               host.completedScenes.insert(kPlain);
                               // Changing the host alone does not touch the widgets; this call
                               // makes the scene ask for the quest state again and close the door.
                               scene.RefreshQuestState();
                               EXPECT_FALSE(ById(scene, "door_plain")->cli);
                               // Closing must also tell the script to drop the mark, otherwise a
                               // door that no longer works would keep its highlight.
                               EXPECT_NE(std::string::npos, Events(scene).find("clear door_plain"));
                           }));
}

// An open link can be highlighted in two ways: the script gets SET_SYSTEM_PARTICLE, or the widget
// gets a render animator. For the hidden-object door, difficulty 0 gives an animator and no "set"
// event, 1 gives "set door_ho" and no animator, and 2 gives neither.
TEST(Navigation, OpenLinksAreHighlightedByEndSceneTypeAndDifficulty) {
    struct TCase {
        const char* name;
        int difficulty;
        // Goes into plain.xml as the quest's spark flag, so it has to be known before the location
        // is written.
        bool plainSpark;
        const char* quest;
        const char* marked;   // the door marked by the script, or "" for none
        bool glitter = false;  // door_ho has the area glitter
    };
    // The pocket case runs on expert and is still marked, although expert removes the mark from a
    // hidden-object door. The dialog is expected to stay unmarked even on casual.
    const std::vector<TCase> cases = {
        {"hidden-object scene, normal", 0, false, kVisitHo, "", true},
        {"hidden-object scene, casual", 1, false, kVisitHo, "door_ho"},
        {"hidden-object scene, expert", 2, false, kVisitHo, ""},
        {"plain scene with spark", 0, true, kVisitPlain, "door_plain"},
        {"plain scene without spark", 0, false, kVisitPlain, ""},
        {"pocket", 2, false, kVisitPocket, "door_pocket"},
        {"character dialog", 1, false, kVisitDialog, ""},
    };
    for (const TCase& c : cases) {
        // A new folder per case, because the spark flag is part of the quest file.
        TTempFolder base;
        WriteLocation(base, c.plainSpark);
            ASSERT_EQ(0, WithScene(base, "LOC/HALL",
                               [&](CQuestViewHost& h) {
                                   h.difficulty = c.difficulty;
                                   h.active = {QG(c.quest)};
                               },
                               [&](Orv::CBaseScene& scene, CQuestViewHost&) {
                                   const std::string events = Events(scene);
                                   // Checks both directions for each door: the expected one must
                                   // have a "set" event and the others must not. An empty marked
                                   // equals no door name, so then none may be set.
                                   for (const char* door : {"door_ho", "door_plain", "door_pocket", "door_dialog"})
                                       EXPECT_EQ(std::string(door) == c.marked,
                                                 events.find(std::string("set ") + door) != std::string::npos)
                                           << c.name << ": " << door << " in " << events;
                                   // The glitter is attached by the engine and leaves no script
                                   // event, so it can only be seen by counting the door's render
                                   // animators.
                                   EXPECT_EQ(c.glitter ? 1u : 0u, ById(scene, "door_ho")->GetRenderAnimatorCount())
                                       << c.name;
                                   for (const char* door : {"door_plain", "door_pocket", "door_dialog"})
                                       EXPECT_EQ(0u, ById(scene, door)->GetRenderAnimatorCount()) << c.name << door;
                               }))
            << c.name;
    }
}

// On the normal difficulty an open link to a hidden-object scene glitters
// with the old particle animator's area effect, once, until the link closes.
TEST(Navigation, TheAreaGlitterOfAnOpenHiddenObjectLinkStaysOnceAndGoesWhenItCloses) {
    TTempFolder base;
    WriteLocation(base, false);
    ASSERT_EQ(0, WithScene(base, "LOC/HALL", [](CQuestViewHost& h) { h.active = {QG(kVisitHo)}; },
                           [&](Orv::CBaseScene& scene, CQuestViewHost& host) {
                               // The pointer is kept across both refreshes below, so the test
                               // relies on a refresh updating the widgets in place rather than
                               // creating them anew.
                               Orv::CWidget* door = ById(scene, "door_ho");
                               ASSERT_EQ(1u, door->GetRenderAnimatorCount());
                               // The animators are held by their base type; the cast proves that
                               // the old particle animator was chosen and gives access to its
                               // settings.
                               auto* glitter = dynamic_cast<Orv::CParticleAnimator_Old*>(
                                   door->GetRenderAnimators().front().get());
                               ASSERT_NE(nullptr, glitter);
                               EXPECT_EQ("ui/graphics/particles/area_ho_particle.ptc", glitter->GetEffectPath());
                               EXPECT_EQ("area_ho_particle", glitter->GetEmitterName());
                               EXPECT_TRUE(glitter->GetLoop());
                               EXPECT_TRUE(glitter->IsAreaEffect());
                               // Nothing has changed since loading, so a second refresh must find
                               // the existing glitter and not stack another one on it.
                               scene.RefreshQuestState();
                               EXPECT_EQ(1u, door->GetRenderAnimatorCount());
                               // Completing the end scene closes the link, and the next refresh
                               // has to remove the animator as well as send the script its clear
                               // event.
                               host.completedScenes.insert(kHo);
                               scene.RefreshQuestState();
                               EXPECT_EQ(0u, door->GetRenderAnimatorCount());
                               EXPECT_NE(std::string::npos, Events(scene).find("clear door_ho"));
                           }));
}

TEST(Navigation, QuestWidgetsInAPocketAreHighlightedAfterHalfASecond) {
    TTempFolder base;
    WriteLocation(base, false);
    ASSERT_EQ(0, WithScene(base, "LOC/POCKET", [](CQuestViewHost& h) { h.active = {QG(kClickBox)}; },
                           [&](Orv::CBaseScene& scene, CQuestViewHost&) {
                               // Checked straight after loading: the highlight must be scheduled,
                               // not applied at once.
                               EXPECT_EQ(std::string::npos, Events(scene).find("set box"));
                               // The two updates add up to 499 + 1 = 500 milliseconds, which pins
                               // the delay from both sides: still nothing at 499, marked at 500.
                               scene.Update(499);
                               EXPECT_EQ(std::string::npos, Events(scene).find("set box"));
                               scene.Update(1);
                               EXPECT_NE(std::string::npos, Events(scene).find("set box")) << Events(scene);
                           }));
    // Completed: the mark is taken away, none is scheduled.
    ASSERT_EQ(0, WithScene(base, "LOC/POCKET", [](CQuestViewHost& h) { h.completed = {QG(kClickBox)}; },
                           [&](Orv::CBaseScene& scene, CQuestViewHost&) {
                               // 600 is past the 500 delay, so a highlight scheduled by mistake
                               // would have shown up by now.
                               scene.Update(600);
                               const std::string events = Events(scene);
                               EXPECT_EQ(std::string::npos, events.find("set box")) << events;
                               EXPECT_NE(std::string::npos, events.find("clear box")) << events;
                           }));
}
