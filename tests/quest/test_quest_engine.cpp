// The quest engine on a test clock with stand-in scenes and a recording host.
#include "QuestTestSupport.h"

using namespace QuestTest;
using Orv::Quest::OBJ_CLICK;
using Orv::Quest::OBJ_CONDITIONAL;
using Orv::Quest::OBJ_MSGBOX;
using Orv::Quest::OBJ_NONE;
using Orv::Quest::OBJ_SCRIPT;
using Orv::Quest::OBJ_TIMER;
using Orv::Quest::OBJ_USEITEM;
using Orv::Quest::OBJ_VISIT;

namespace {

// Log lines show only the first four hex digits of an id and host calls the first eight, so the
// three scenes differ within the first four: 5c00, 5c01 and 5c02.
const std::string kHall = "5c000000-0000-0000-0000-000000000001";
const std::string kStudy = "5c010000-0000-0000-0000-000000000002";
const std::string kPocket = "5c020000-0000-0000-0000-000000000003";
const std::string kCandle = "3d000000-0000-0000-0000-000000000001";
const std::string kItem = "1e000000-0000-0000-0000-000000000001";

// Puts n into the third and fourth hex digits, so Uid(1) begins 0a010000 and appears in the log as
// Quest=0a01. Keep n within 0 to 0xff: %02x sets a minimum width, and a larger value would
// lengthen the first group. The 36 characters and their terminator fit the buffer.
std::string Uid(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "0a%02x0000-0000-0000-0000-000000000000", n);
    return text;
}

class Engine : public QuestBench {
protected:
    void SetUp() override {
        QuestBench::SetUp();
        // With the hall on the scene layer, a CheckQuests call starts the quests bound to kHall.
        // Tests that need another scene replace this pointer.
        host.layers[Orv::SCENE] = &hall;
    }
    // Host layers hold plain pointers, so the scenes are fixture members and stay alive for the
    // whole test body.
    CStandInScene hall{kHall, Generated::SceneType_none};
    CStandInScene study{kStudy, Generated::SceneType_none};
};

TEST_F(Engine, AClickQuestStartsWithItsSceneAndCompletesOnTheClick) {
    CQuest& candle = Add(Uid(1), "candle", kHall, OBJ_CLICK, kCandle);
    candle.s_start = "started()";
    candle.s_end = "lit()";
    engine.CheckQuests();
    EXPECT_TRUE(engine.IsQuestActive(candle.uid));
    EXPECT_TRUE(host.Called("script started()"));
    EXPECT_TRUE(host.Called("refresh 5c000000"));
    // The start script and the refresh come at once, but the scene hears of the start 50 clock
    // units later. Stepping 49 and then 1 pins that delay from both sides.
    host.Advance(49);
    EXPECT_FALSE(host.Called("started candle to 5c000000"));
    host.Advance(1);
    EXPECT_TRUE(host.Called("started candle to 5c000000"));

    // A click on a widget no quest waits for returns false yet is still logged. Its id differs
    // from the candle's only in the last digits, which is why the expected log holds the same
    // click line twice.
    EXPECT_FALSE(engine.OnObjectClicked(S(kHall), W("3d000000-0000-0000-0000-0000000000ff")));
    EXPECT_TRUE(engine.OnObjectClicked(S(kHall), W(kCandle)));
    EXPECT_TRUE(engine.IsQuestCompleted(candle.uid));
    EXPECT_TRUE(host.Called("script lit()"));
    // Unlike the start notice, the completion notice needs no Advance.
    EXPECT_TRUE(host.Called("completed candle to 5c000000"));

    const std::vector<std::string> expected = {
        "Quest start: candle -- Quest=0a01",
        "Object clicked: Scene=5c00 Widget=3d00:",
        "Object clicked: Scene=5c00 Widget=3d00:",
        "Quest completed: candle -- Quest=0a01",
    };
    EXPECT_EQ(QuestLog(), expected);
}

TEST_F(Engine, EventsWriteTheirLines) {
    // No quest exists here: the events are logged and remembered on their own account, as the last
    // two checks show for the visited scene and the reached objective.
    engine.OnSceneVisited(S(kStudy));
    engine.OnItemUsed(I(kItem));
    engine.OnMultiUseItemUsed(I(kItem), W(kCandle));
    engine.OnScriptObjectiveReached("door open");
    engine.OnItemFound(I(kItem), true);
    engine.OnItemFound(I(kItem), true);  // already found: nothing
    // Starting a uid that is in no store only produces a line, and that line comes back from
    // QuestLog(true), not from the plain log compared first.
    engine.StartQuest(Q(Uid(9)));
    const std::vector<std::string> expected = {
        "Scene visited: Scene=5c01",
        "Used: Item=1e00",
        "Miltiuse Item Used: Item=1e00 at Widget=3d00",
        "Script objective reached: door open",
        "Item found: Item=1e00",
    };
    EXPECT_EQ(QuestLog(), expected);
    EXPECT_EQ(QuestLog(true), std::vector<std::string>{"Quest start: Quest=0a09 not in database"});
    // Two OnItemFound calls give one sound, so the repeat is dropped before its effects and not
    // just left out of the log.
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "sound object_find"), 1);
    EXPECT_TRUE(engine.IsSceneVisited(S(kStudy)));
    EXPECT_TRUE(engine.IsObjectiveReached("door open"));
}

TEST_F(Engine, StartAfterWaitsInPending) {
    CQuest& first = Add(Uid(1), "first", kHall, OBJ_CLICK, kCandle);
    CQuest& second = Add(Uid(2), "second", kHall, OBJ_VISIT, kStudy);
    second.StartAfter = {first.uid};
    CQuest& orphan = Add(Uid(3), "orphan", kHall, OBJ_VISIT, kStudy);
    orphan.StartAfter = {Q(Uid(0x77))};  // in no store: never completes
    engine.CheckQuests();
    EXPECT_TRUE(engine.IsQuestActive(first.uid));
    EXPECT_TRUE(engine.IsQuestPending(second.uid));
    EXPECT_TRUE(engine.IsQuestPending(orphan.uid));
    // One click does both steps: it completes first and, before returning, starts second, whose
    // StartAfter list now holds. No further CheckQuests is needed because the hall is still shown.
    engine.OnObjectClicked(S(kHall), W(kCandle));
    EXPECT_TRUE(engine.IsQuestActive(second.uid));
    EXPECT_FALSE(engine.IsQuestPending(second.uid));
    EXPECT_TRUE(engine.IsQuestPending(orphan.uid));
}

TEST_F(Engine, VisitIsAPermanentRecord) {
    engine.OnSceneVisited(S(kStudy));
    CQuest& visit = Add(Uid(1), "visit", kHall, OBJ_VISIT, kStudy);
    // Two passes are needed: the pass that starts a quest does not also complete it, even when its
    // objective was met beforehand.
    engine.CheckQuests();  // starts it
    EXPECT_TRUE(engine.IsQuestActive(visit.uid));
    engine.CheckQuests();  // the visit happened before the start
    EXPECT_TRUE(engine.IsQuestCompleted(visit.uid));
}

TEST_F(Engine, TimerCompletesAtItsDueTime) {
    host.clock = 1000;
    CQuest& timer = Add(Uid(1), "timer", kHall, OBJ_TIMER, "1500");
    engine.CheckQuests();
    // The due time is fixed at the start as the clock plus the objective's number: 1000 + 1500 =
    // 2500. Add returns a reference to the quest the engine works on, so the test can read the
    // field directly.
    EXPECT_EQ(timer.dueTime, 2500u);
    // One unit before the due time the quest stays active; at exactly 2500 it completes, so the
    // comparison includes the due time. Setting the clock completes nothing by itself; the
    // CheckQuests call does.
    host.clock = 2499;
    engine.CheckQuests();
    EXPECT_TRUE(engine.IsQuestActive(timer.uid));
    host.clock = 2500;
    engine.CheckQuests();
    EXPECT_TRUE(engine.IsQuestCompleted(timer.uid));
}

TEST_F(Engine, ASceneBoundPendingQuestStartsOnlyInItsScene) {
    CQuest& first = Add(Uid(1), "first", kHall, OBJ_CLICK, kCandle);
    CQuest& script = Add(Uid(2), "script", kStudy, OBJ_SCRIPT, "x");
    script.StartAfter = {first.uid};
    host.layers[Orv::SCENE] = &study;
    engine.CheckQuests();  // the study's quest waits for the first
    EXPECT_TRUE(engine.IsQuestPending(script.uid));
    host.layers[Orv::SCENE] = &hall;
    engine.CheckQuests();
    // The StartAfter list holds from here on, but script belongs to the study, so this click
    // cannot start it as it would a quest of the shown scene. It stays pending until a check runs
    // with the study on the layer.
    engine.OnObjectClicked(S(kHall), W(kCandle));  // first completes; the study is not shown
    EXPECT_TRUE(engine.IsQuestPending(script.uid));
    host.layers[Orv::SCENE] = &study;
    engine.CheckQuests();
    EXPECT_TRUE(engine.IsQuestActive(script.uid));
}

TEST_F(Engine, ClickQuestsAndConditionalFlags) {
    CQuest& a = Add(Uid(1), "a", kHall, OBJ_CLICK, kCandle);
    CQuest& b = Add(Uid(2), "b", kHall, OBJ_CLICK, kCandle);
    CQuest& cond = Add(Uid(3), "cond", kStudy, OBJ_CONDITIONAL, kCandle);
    engine.CheckQuests();
    // Quests a and b were started by the hall's pass and stay active after the scene changes. The
    // second pass is needed to start cond, which belongs to the study.
    host.layers[Orv::SCENE] = &study;
    engine.CheckQuests();
    ASSERT_TRUE(engine.IsQuestActive(cond.uid));
    // The conditional quest comes after both click quests in uid order: the
    // first click stops at a, the second at b, the third flips the flag.
    EXPECT_TRUE(engine.OnObjectClicked(S(kHall), W(kCandle)));
    EXPECT_TRUE(engine.IsQuestCompleted(a.uid));
    EXPECT_FALSE(engine.IsQuestCompleted(b.uid));
    EXPECT_TRUE(engine.OnObjectClicked(S(kHall), W(kCandle)));
    // The flag is true after the click that completed b, false after the third click and true
    // after the fourth, so it toggles and does not latch. Those last two clicks return false:
    // flipping the flag does not count as a click quest being completed.
    EXPECT_TRUE(cond.is_conditional);
    EXPECT_FALSE(engine.OnObjectClicked(S(kHall), W(kCandle)));
    EXPECT_FALSE(cond.is_conditional);
    EXPECT_FALSE(engine.OnObjectClicked(S(kHall), W(kCandle)));
    EXPECT_TRUE(cond.is_conditional);
}

TEST_F(Engine, CompletingAQuestThatNeverStartedRunsItsEffects) {
    CQuest& q = Add(Uid(1), "direct", kStudy, OBJ_NONE);
    q.s_end = "done()";
    // The quest's scene is not shown and no check has run, so it was never started. Completion
    // still runs the end script, and the log holds a completion line with no start line before it.
    engine.CompleteQuest(q.uid);
    EXPECT_TRUE(engine.IsQuestCompleted(q.uid));
    EXPECT_TRUE(host.Called("script done()"));
    EXPECT_EQ(QuestLog(), std::vector<std::string>{"Quest completed: direct -- Quest=0a01"});
}

TEST_F(Engine, FinishAfterGuardsCompletionAndCanCompleteAlone) {
    CQuest& first = Add(Uid(1), "first", kHall, OBJ_CLICK, kCandle);
    CQuest& after = Add(Uid(2), "after", kHall, OBJ_NONE);
    after.FinishAfter = {first.uid};
    after.complete_after_pr_q = true;
    CQuest& empty = Add(Uid(3), "empty", kHall, OBJ_NONE);
    empty.complete_after_pr_q = true;  // no FinishAfter quest: the rule never holds
    engine.CheckQuests();
    // The direct request is refused without effect because first is still open.
    engine.CompleteQuest(after.uid);
    EXPECT_FALSE(engine.IsQuestCompleted(after.uid));
    // Completing first makes the FinishAfter list hold, and complete_after_pr_q then completes
    // after within the same call, with no second CompleteQuest.
    engine.OnObjectClicked(S(kHall), W(kCandle));
    EXPECT_TRUE(engine.IsQuestCompleted(after.uid));
    EXPECT_TRUE(engine.IsQuestActive(empty.uid));
}

// One rule says whether a quest's finish-after list holds, and every
// completion follows it: a direct completion, the complete-after rule (which
// also needs a quest to wait for) and the load-time close of message boxes.
TEST_F(Engine, OneFinishAfterRuleForEveryCompletion) {
    const GuidT<Orv::GUID_QUEST> missing = Q(Uid(0x77));  // in no store
    struct TCase {
        const char* name;
        std::vector<int> finishAfter;  // 1 completed, 2 open, 0 missing
        bool holds;
    };
    const TCase cases[] = {
        {"empty list", {}, true},
        {"a missing quest", {0}, false},
        {"an open quest", {2}, false},
        {"a completed quest", {1}, true},
        {"completed and missing", {1, 0}, false},
        {"completed and open", {1, 2}, false},
    };
    CQuest& done = Add(Uid(1), "done", kHall, OBJ_CLICK, kCandle);
    // This quest waits for a different widget, so the candle clicks in the loop leave it open for
    // every case.
    CQuest& open = Add(Uid(2), "open", kHall, OBJ_CLICK, "3d000000-0000-0000-0000-0000000000ee");
    // Each case adds three quests under new uids. Six cases use 0x10 to 0x21, clear of 1, 2 and
    // the missing 0x77.
    int n = 0x10;
    for (const TCase& c : cases) {
        std::vector<GuidT<Orv::GUID_QUEST>> list;
        for (int k : c.finishAfter)
            list.push_back(k == 1 ? done.uid : k == 2 ? open.uid : missing);
        // Bound to the study, which is never shown here, so the checks do not start it and only
        // the CompleteQuest call below can complete it.
        CQuest& direct = Add(Uid(n++), "direct", kStudy, OBJ_NONE);
        direct.FinishAfter = list;
        CQuest& rule = Add(Uid(n++), "rule", kHall, OBJ_NONE);
        rule.FinishAfter = list;
        rule.complete_after_pr_q = true;
        // Its objective text is never reported, which leaves OnLoaded as the one way it can
        // complete.
        CQuest& box = Add(Uid(n++), "box", kHall, OBJ_MSGBOX, "never reached");
        box.FinishAfter = list;

        engine.CheckQuests();  // starts the hall's quests; the first pass completes done
        engine.OnObjectClicked(S(kHall), W(kCandle));
        ASSERT_TRUE(engine.IsQuestCompleted(done.uid)) << c.name;
        ASSERT_TRUE(engine.IsQuestActive(open.uid)) << c.name;
        ASSERT_TRUE(engine.IsQuestActive(box.uid)) << c.name;

        EXPECT_EQ(c.holds, engine.AreFinishQuestsCompleted(direct)) << c.name;
        EXPECT_EQ(c.holds, engine.AreFinishQuestsCompleted(direct.uid)) << c.name;
        engine.CompleteQuest(direct.uid);
        EXPECT_EQ(c.holds, engine.IsQuestCompleted(direct.uid)) << c.name;
        engine.CheckQuests();
        // The empty list separates the two rules: it holds, so direct completes, but rule has
        // nothing to wait for and must stay open. With {1} both complete; with {1, 0} neither
        // does.
        EXPECT_EQ(c.holds && !list.empty(), engine.IsQuestCompleted(rule.uid)) << c.name;
        engine.OnLoaded();
        EXPECT_EQ(c.holds, engine.IsQuestCompleted(box.uid)) << c.name;
    }
    EXPECT_FALSE(engine.AreFinishQuestsCompleted(missing));  // an unknown quest has no list that holds
}

TEST_F(Engine, OnLoadedClosesMessageBoxesAndDropsHiddenTimers) {
    CQuest& box = Add(Uid(1), "box", kHall, OBJ_MSGBOX, "seen");
    box.s_end = "never()";
    CQuest& hidden = Add(Uid(2), "hidden", kHall, OBJ_TIMER, "100000");
    CQuest& shown = Add(Uid(3), "shown", kHall, OBJ_TIMER, "100000");
    shown.vis = true;
    engine.CheckQuests();
    // Drops the calls made by the starts, so the final check sees only what OnLoaded does.
    host.calls.clear();
    engine.OnLoaded();
    EXPECT_TRUE(engine.IsQuestCompleted(box.uid));
    // A timer without vis is dropped, neither active nor completed, while the one with vis keeps
    // running.
    EXPECT_FALSE(engine.IsQuestActive(hidden.uid));
    EXPECT_FALSE(engine.IsQuestCompleted(hidden.uid));
    EXPECT_TRUE(engine.IsQuestActive(shown.uid));
    // The load-time close is silent: the box counts as completed, yet its end script does not run
    // and no scene is told.
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(Engine, MultiUseItems) {
    app->Data().m_items.Load("nothing.xml");
    CQuest& use = Add(Uid(1), "use", kHall, OBJ_USEITEM, kItem);
    use.multiquest = true;
    use.multiuse_target = W(kCandle);
    // The item is not used up while an uncompleted quest still needs it. The query itself writes
    // the info line naming that quest, which is counted next.
    EXPECT_FALSE(engine.IsItemUsedUp(I(kItem)));
    EXPECT_EQ(OrvTest::CountHolding(Infos(), "item must be used in " + Uid(1)), 1u);
    engine.CheckQuests();
    engine.OnMultiUseItemUsed(I(kItem), W(kCandle));
    EXPECT_TRUE(engine.IsQuestCompleted(use.uid));
    EXPECT_TRUE(engine.IsItemUsedUp(I(kItem)));
    // An item that no quest asks for counts as used up as well.
    EXPECT_TRUE(engine.IsItemUsedUp(I("1e000000-0000-0000-0000-0000000000ff")));
}

TEST_F(Engine, SceneCompletionClosesPocketsLaterAndStillChecks) {
    CStandInScene pocket{kPocket, Generated::SceneType_pocket};
    host.layers[Orv::SUBPOCKET] = &pocket;
    CQuest& mg = Add(Uid(1), "mg", kHall, Orv::Quest::OBJ_MG, kPocket);
    engine.CheckQuests();
    ASSERT_TRUE(engine.IsQuestActive(mg.uid));
    engine.OnSceneCompleted(S(kPocket));
    EXPECT_TRUE(engine.IsQuestCompleted(mg.uid));  // the check ran at once
    EXPECT_TRUE(host.Called("completed mg to 5c020000"));  // the pocket is told first
    EXPECT_FALSE(host.Called("close pocket 5c020000"));
    // The close is delayed: absent right after the completion, present once 300 units have passed.
    // The exact delay is not pinned here.
    host.Advance(300);
    EXPECT_TRUE(host.Called("close pocket 5c020000"));
    EXPECT_EQ(OrvTest::CountHolding(QuestLog(), "Scene/Minigame completed: Scene=5c02"), 1u);
}

TEST_F(Engine, AwardsAreGivenEvenWithoutTheInterfaceScene) {
    OrvTest::WriteWholeFile(m_dir / "data/locations/L/items.xml",
                   "<Items><Item uid=\"" + kItem + "\" Id=\"key\"/></Items>");
    app->Data().m_items.Load("data/locations/L/items.xml");
    CStandInScene ho{"5c030000-0000-0000-0000-000000000004", Generated::SceneType_ho};
    host.layers[Orv::SCENE] = &ho;
    host.uiScene = false;
    CQuest& click = Add(Uid(1), "click", "5c030000-0000-0000-0000-000000000004", OBJ_CLICK, kCandle);
    click.award = I(kItem);
    engine.CheckQuests();
    engine.OnObjectClicked(ho.uid, W(kCandle));
    // The award names the clicked widget as its source and is made although uiScene is false.
    EXPECT_TRUE(host.Called("award 1e000000 from 3d000000"));
    EXPECT_TRUE(host.Called("back 5c030000"));
}

TEST_F(Engine, NothingStartsWhileTheGameSceneIsNotFree) {
    CQuest& q = Add(Uid(1), "q", kHall, OBJ_CLICK, kCandle);
    host.gameSceneFree = false;
    engine.CheckQuests();
    // The check skips the start without losing the quest: the next one, with the scene free again,
    // starts it.
    EXPECT_FALSE(engine.IsQuestStarted(q.uid));
    host.gameSceneFree = true;
    engine.CheckQuests();
    EXPECT_TRUE(engine.IsQuestStarted(q.uid));
}

TEST_F(Engine, MessageBoxQuestShowsTheItemFoundText) {
    OrvTest::WriteWholeFile(m_dir / "data/locations/L/items.xml", "<Items><Item uid=\"" + kItem + "\" Id=\"key\"/></Items>");
    OrvTest::WriteWholeFile(m_dir / "data/locations/L/strings/s.xml",
                   "<Strings><String uid=\"" + kItem + "\" type=\"TITLE\" en=\"Brass Key\"/>"
                   "<String uid=\"0ee20a75-5245-4191-a457-5906c673dc32\" type=\"ITEM_FOUND\" en=\"You found {ITM}\"/>"
                   "</Strings>");
    app->Data().m_items.Load("data/locations/L/items.xml");
    app->Data().m_strings.Load();
    CQuest& box = Add(Uid(1), "box", kHall, OBJ_MSGBOX, "seen");
    box.award = I(kItem);
    engine.CheckQuests();
    // The list fixes the order of the calls within one check. The item's title, stored under the
    // item's own uid, replaces {ITM}, and the box text gains a closing exclamation mark that
    // neither string has. The start notice is missing because the clock has not moved.
    const std::vector<std::string> expected = {"refresh 5c000000", "box quest 0a010000", "close DIALOG",
                                               "item box You found Brass Key!"};
    EXPECT_EQ(host.calls, expected);
}

} // namespace

// A script run by the engine may replace the saved game holding it (a
// player change, a checkpoint): the application retires the engine, which
// then does nothing more once the script returns. Its own quest stays
// completed, the quest after it is not started, the scenes hear of nothing,
// and later events and checks leave it as it is.
TEST_F(Engine, ARetiredEngineStopsWhenTheScriptReturns) {
    CQuest& first = Add(Uid(1), "first", kHall, OBJ_SCRIPT, "go");
    first.s_end = "leave()";
    CQuest& second = Add(Uid(2), "second", kHall, OBJ_NONE);
    second.StartAfter = {first.uid};
    second.s_start = "second()";
    // The hook runs inside the engine's own completion of first, so the engine is retired in the
    // middle of its call.
    host.scripts = [this](const std::string& statements) {
        if (statements == "leave()")
            engine.Retire();
    };
    engine.CheckQuests();
    ASSERT_TRUE(engine.IsQuestActive(first.uid));
    // Lets the delayed start notice go out before the calls are cleared; otherwise it would turn
    // up in the exact comparisons below.
    host.Advance(100);  // its start told to the scene
    host.calls.clear();

    engine.OnScriptObjectiveReached("go");
    EXPECT_TRUE(engine.IsRetired());
    EXPECT_TRUE(engine.IsQuestCompleted(first.uid));
    EXPECT_FALSE(engine.IsQuestStarted(second.uid));
    // The script is the only call: no completion notice follows it, though the quest itself is
    // recorded as completed.
    EXPECT_EQ(std::vector<std::string>{"script leave()"}, host.calls);

    engine.CheckQuests();
    // With first completed, second would be free to start, so only the retirement holds it back,
    // both in the check and in the direct request.
    engine.StartQuest(second.uid);
    // Gives any delayed call time to appear; the list must stay as it was.
    host.Advance(1000);
    EXPECT_FALSE(engine.IsQuestStarted(second.uid));
    EXPECT_EQ(std::vector<std::string>{"script leave()"}, host.calls);
    EXPECT_EQ(QuestLog().back(), "Quest completed: first -- Quest=0a01");
}
