// The game scene and the close-ups on real scene folders: misclick decay and
// punishment on an injected clock, arrow cursors by screen region, the
// interface modes by scene type, the hint phases over a stand-in quest view,
// and the close-up's layout, backdrop, opening and closing, its pocket
// objects and its hints.
#include <gtest/gtest.h>

#include <deque>

#include <boost/make_shared.hpp>

#include "SceneTestSupport.h"
#include "Scenery/scene/GameScene.h"
#include "Scenery/scene/PocketScene.h"
#include "Scenery/widget/WidgetSet.h"
#include "data/RuntimeUid.h"

using namespace OrvTest;
using namespace SceneTest;

namespace {

// Returns the first widget with this id, or null when none matches. The tests dereference the
// result directly, so the id has to exist in the scene folder they wrote.
Orv::CWidget* ById(Orv::CBaseScene& scene, const std::string& id) {
    std::list<Orv::CWidget*> found;
    scene.FindWidgetsById(id, found);
    return found.empty() ? nullptr : found.front();
}

// The interface scene as the other scenes see it, with an "inventory_label".
class CUiStandIn : public Orv::CBaseScene, public Orv::IUiSceneServices {
public:
    // Builds the label in code, since this scene is not initialised from a folder. The label goes
    // into the draw list and is also registered with Add. labelY is the label's only variable
    // coordinate; the tests pass 600.
    explicit CUiStandIn(float labelY) {
        Orv::CWidget* label = new Orv::CWidget(this, nullptr, "");
        label->id = "inventory_label";
        label->uid = Orv::GuidT<Orv::GUID_WIDGET>(9, 9, 9, 9);
        label->SetPositionXY(0.f, labelY);
        GetWidgets().GetDrawList().push_back(label);
        GetWidgets().Add(label);
    }
    void OnGameSceneLoad(Orv::CBaseScene*) override {}
    bool DoRestoreActiveScripts(const Orv::GuidT<Orv::GUID_SCENE>&, Orv::IScene*) override { return true; }
    void HideTooltip(const std::string& id, uint64_t delay) override {}
    // Keeps only the text. ShowTooltipByUid puts its code into the same vector, so a test can
    // check for "hint4", or for no tooltip at all, without knowing which of the two calls
    // delivered it.
    void ShowTooltip(const std::string& id, bool, bool, const std::string& text) override { shown.push_back(text); }
    void ShowTooltipByUid(const std::string& id, bool, bool, const Orv::GuidT<Orv::GUID_STRING>&,
                          const std::string& code) override {
        shown.push_back(code);
    }
    void UpdateButtons() override { ++buttonUpdates; }
    std::vector<std::string> shown;
    int buttonUpdates = 0;
};

// A host with a quest view and the application's input and cursor services.
class CGameHost : public CTestHost {
public:
    // Ignores the scene uid: the main scene and each close-up above it get the same quests, as a
    // copy of the list. The order of the list is the order the test gave.
    std::vector<Orv::TSceneQuest> GetSceneQuests(const Orv::GuidT<Orv::GUID_SCENE>&) override { return quests; }
    bool IsQuestStarted(const Orv::GuidT<Orv::GUID_QUEST>&) override { return true; }
    int GetDifficulty() override { return difficulty; }
    // One flag answers for every item, so a test with an item quest has to set it before asking
    // for a hint.
    bool IsItemFoundWithParts(const Orv::GuidT<Orv::GUID_INVENTORY_ITEM>&) override { return itemsFound; }
    // Stores a point in time, not a duration: the punishment test compares it with app.time +
    // 2000. The initial 0 therefore means the call has not been made.
    void SetInputBlockTime(uint64_t t) override { blockedUntil = t; }
    // Clipping and releasing are written to the call list of the base host, so their order
    // relative to its other recorded calls can be checked as well.
    void ClipCursorToWindow() override { calls.push_back("clip"); }
    void ReleaseCursorClip() override { calls.push_back("release"); }

    std::vector<Orv::TSceneQuest> quests;
    int difficulty = 0;
    bool itemsFound = false;
    uint64_t blockedUntil = 0;
};

// Writes a scene folder: the scene file with its attributes, the widgets and, if given, the drag
// records. The last digit of the uid is the folder name's length modulo 10: "LOC/SUB" gives 7,
// "LOC/MAIN" 8 and "LOC/CHEST" 9. Folders used together in one test need lengths that differ
// modulo 10, or their scenes share a uid.
void WriteGameScene(const TTempFolder& base, const std::string& folder, const std::string& attrs,
                    const std::string& widgets, const std::string& records = "") {
    WriteSceneFile(base, folder, "00000010-0000-0000-0000-00000000000" + std::to_string(folder.size() % 10), attrs);
    base.Write("data/locations/" + folder + "/widgets.xml", "<Scene>" + widgets + "</Scene>");
    // With no records the file is left out altogether, so those scenes load without an
    // info_dragdrop.xml.
    if (!records.empty())
        base.Write("data/locations/" + folder + "/info_dragdrop.xml", "<Scene>" + records + "</Scene>");
}

} // namespace

TEST(GameScene, MisclickDecayAndPunishmentByDifficulty) {
    TTempFolder base;
    WriteGameScene(base, "LOC/GAME", "scenetype=\"ho\"", "");
    ASSERT_EQ(0, RunSceneChild(base.Path(), false, [&](CTestApplication& app, CTestHost&) {
        // The host handed to the lambda is detached before CGameHost is created. No later line
        // attaches the new one, so its construction has to do that; resetting the host after this
        // point would cut it off.
        Orv::SetSceneHost(nullptr);
        CGameHost host;
        // The clock is set before Init because the scene takes its first misclick time from it,
        // which the check for 1000 below relies on.
        app.time = 1000;
        Orv::CBaseGameScene scene;
        ASSERT_TRUE(scene.Init("LOC/GAME", Orv::SCENE));
        EXPECT_EQ(1000u, scene.GetMisclickTime());

        // One step per drawn frame, strictly after 3000 ms.
        scene.SetMisclickCount(3, 1000);
        // 4000 - 1000 is exactly 3000, which is not yet enough, so the count stays at 3.
        app.time = 4000;
        scene.Render();
        EXPECT_EQ(3, scene.GetMisclickCount());
        // 4001 - 1000 = 3001 takes one misclick off and moves the misclick time to 4001. The
        // second Render then sees 0 ms elapsed, so the count stops at 2 instead of falling once
        // per frame.
        app.time = 4001;
        scene.Render();
        scene.Render();
        EXPECT_EQ(2, scene.GetMisclickCount());
        EXPECT_EQ(4001u, scene.GetMisclickTime());

        // A correct action takes two off, never below 0.
        scene.OnCorrectAction();
        EXPECT_EQ(0, scene.GetMisclickCount());
        // Starting from 1, taking two off would give -1; the result has to stop at 0. No frame is
        // drawn in between, so the old time of 0 causes no decay of its own.
        scene.SetMisclickCount(1, 0);
        scene.OnCorrectAction();
        EXPECT_EQ(0, scene.GetMisclickCount());

        EXPECT_EQ(10, Orv::CBaseGameScene::GetMisclickLimit(0));
        EXPECT_EQ(7, Orv::CBaseGameScene::GetMisclickLimit(1));
        EXPECT_EQ(5, Orv::CBaseGameScene::GetMisclickLimit(2));

        // Under the limit nothing happens; at it the input is blocked for
        // 2000 ms, the pointer is held until the delayed release.
        host.difficulty = 2;
        // Difficulty 2 has a limit of 5. A count of 4 is one short of it, and blockedUntil keeps
        // its initial 0; a count of 5 reaches it, so the comparison includes the limit itself.
        scene.SetMisclickCount(4, app.time);
        scene.Punish();
        EXPECT_EQ(0u, host.blockedUntil);
        scene.SetMisclickCount(5, app.time);
        scene.Punish();
        // With the clock at 4001 the block lasts until 6001. The punishment also uses up the
        // count, so the next one needs a full set of misclicks again.
        EXPECT_EQ(app.time + 2000, host.blockedUntil);
        EXPECT_EQ(0, scene.GetMisclickCount());
        // Comparing the whole list also shows that the call with 4 misclicks did not clip the
        // cursor: there is a single "clip".
        EXPECT_EQ(std::vector<std::string>({"OnSceneVisited", "clip"}), host.calls);
        // Update takes elapsed milliseconds, and the release counts those rather than app.time,
        // which stays at 4001. After 1999 the pointer is still held; one more makes 2000 and lets
        // it go.
        scene.Update(1999);
        EXPECT_EQ(std::vector<std::string>({"OnSceneVisited", "clip"}), host.calls);
        scene.Update(1);
        EXPECT_EQ(std::vector<std::string>({"OnSceneVisited", "clip", "release"}), host.calls);
    }));
}

// The column edges belong to the middle: at width 1366, x from 546 to 819 inclusive is the middle
// column. It has no neutral zone and splits at y = 576, where 575.9 gives "arrow_u" and 576 gives
// "arrow_d". The side columns have three rows: above 329 is upper, 329 to 438 inclusive is plain
// left or right, and beyond 438 is lower. The column edges match 40% and 60% of the width, cut to
// whole pixels.
TEST(GameScene, ArrowNamesByScreenRegion) {
    struct TCase {
        int width;
        float x, y;
        const char* name;
    };
    // 1366: columns at 546 and 819; 1024: 409 and 614; rows at 329, 438 and 576.
    const std::vector<TCase> cases = {
        {1366, 545.9f, 100.f, "arrow_ul"}, {1366, 546.f, 100.f, "arrow_u"},   {1366, 819.f, 575.9f, "arrow_u"},
        {1366, 819.f, 576.f, "arrow_d"},   {1366, 819.1f, 329.f, "arrow_r"},  {1366, 900.f, 328.9f, "arrow_ur"},
        {1366, 10.f, 438.f, "arrow_l"},    {1366, 10.f, 438.1f, "arrow_dl"},  {1366, 1300.f, 700.f, "arrow_dr"},
        {1024, 705.5f, 670.5f, "arrow_dr"}, {1366, 705.5f, 670.5f, "arrow_d"}, {1024, 409.f, 10.f, "arrow_u"},
    };
    TTempFolder base;
    WriteGameScene(base, "LOC/GAME", "scenetype=\"none\"", "");
    ASSERT_EQ(0, RunSceneChild(base.Path(), false, [&](CTestApplication& app, CTestHost&) {
        Orv::CBaseGameScene scene;
        ASSERT_TRUE(scene.Init("LOC/GAME", Orv::SCENE));
        for (const TCase& c : cases) {
            // The scene is initialised once and only the screen size changes, so the name has to
            // be worked out from the current size on each call. The point (705.5, 670.5) shows it:
            // right of 614 at width 1024, giving "arrow_dr", but inside the middle column at 1366,
            // giving "arrow_d".
            app.screen = irr::core::dimension2d<int>(c.width, 768);
            EXPECT_EQ(c.name, scene.GetArrowName(irr::core::vector2df(c.x, c.y))) << c.width << " " << c.x << " " << c.y;
        }
    }));
}

TEST(GameScene, InterfaceModesBySceneType) {
    struct TCase {
        const char* attrs;
        // 1 is on, 2 is off and 0 is not set, as the last case shows with hint="true" giving 1 and
        // inventory="false" giving 2. A pocket scene keeps all six at 0, so SetUIMode decides
        // nothing for it.
        int modes[6];  // skipcomics, hint, skip, help, inventory, strategy
    };
    const std::vector<TCase> cases = {
        {"scenetype=\"none\"", {2, 1, 2, 2, 1, 1}},
        {"scenetype=\"cardinal_ho\"", {2, 1, 2, 2, 1, 1}},
        {"scenetype=\"comics\"", {1, 2, 2, 2, 2, 2}},
        {"scenetype=\"mg\"", {2, 2, 1, 1, 1, 1}},
        {"scenetype=\"pocket\"", {0, 0, 0, 0, 0, 0}},
        // A mode the scene sets itself stays.
        {"scenetype=\"mg\" hint=\"true\" inventory=\"false\"", {2, 1, 1, 1, 2, 1}},
    };
    // Each case gets its own folder and its own run, so no mode or layer carries over from the
    // case before.
    for (const TCase& c : cases) {
        TTempFolder base;
        WriteGameScene(base, "LOC/GAME", c.attrs, "");
        ASSERT_EQ(0, RunSceneChild(base.Path(), false, [&](CTestApplication& app, CTestHost&) {
            CUiStandIn ui(600.f);
            app.layers[Orv::UI] = &ui;
            Orv::CBaseGameScene scene;
            ASSERT_TRUE(scene.Init("LOC/GAME", Orv::SCENE));
            scene.SetUIMode();
            const int got[6] = {scene.skipcomics, scene.hint, scene.skip, scene.help, scene.inventory, scene.strategy};
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(c.modes[i], got[i]) << i;
            // The buttons are refreshed exactly once for each scene type, including the pocket
            // type whose modes stay unset.
            EXPECT_EQ(1, ui.buttonUpdates);
            // The layer table holds a plain pointer to a local of this lambda, so it is cleared
            // before ui goes out of scope.
            app.layers[Orv::UI] = nullptr;
        })) << c.attrs;
    }
}

// Both widgets are clickable and each is the source of one drag record. Their centres are (5, 5)
// for "a" and (110, 10) for "b", far enough apart for the resulting point to tell which one was
// chosen.
TEST(GameScene, HintPhasesOverTheQuestView) {
    TTempFolder base;
    WriteGameScene(base, "LOC/GAME", "scenetype=\"none\"",
                   "<Widget uid=\"00000000-0000-0000-0000-000000000001\" id=\"a\" xy=\"0;0\" size=\"10;10\" cli=\"True\"/>"
                   "<Widget uid=\"00000000-0000-0000-0000-000000000002\" id=\"b\" xy=\"100;0\" size=\"20;20\" cli=\"True\"/>",
                   "<DragDrop uid=\"00000000-0000-0000-0000-0000000000d1\" draguid=\"00000000-0000-0000-0000-000000000001\"/>"
                   "<DragDrop uid=\"00000000-0000-0000-0000-0000000000d2\" draguid=\"00000000-0000-0000-0000-000000000002\"/>");
    ASSERT_EQ(0, RunSceneChild(base.Path(), false, [&](CTestApplication& app, CTestHost&) {
        Orv::SetSceneHost(nullptr);
        CGameHost host;
        CUiStandIn ui(600.f);
        app.layers[Orv::UI] = &ui;
        Orv::CBaseGameScene scene;
        ASSERT_TRUE(scene.Init("LOC/GAME", Orv::SCENE));
        app.layers[Orv::SCENE] = &scene;

        // Two drag sources: the larger uid gives the point.
        irr::core::vector2df from(0.f, 0.f), to(0.f, 0.f);
        // FindHint is called directly here, so its output point can be read. For "b" that is 100 +
        // 20/2 = 110 and 0 + 20/2 = 10.
        scene.FindHint(from, to);
        EXPECT_EQ(irr::core::vector2df(110.f, 10.f), from);

        // A click quest whose widget is missing: its line, then the drag phase.
        Orv::TSceneQuest click;
        click.uid = Orv::GuidT<Orv::GUID_QUEST>(1, 0, 0, 1);
        click.id = "open the box";
        click.showHint = true;
        click.objective = Orv::QUEST_OBJ_CLICK;
        // No widget of the scene has this uid, so the click quest yields no point and the search
        // has to go on to the drag records.
        click.objparam = "00000000-0000-0000-0000-0000000000ff";
        host.quests = {click};
        // Reset first, because the previous call left the very point that is expected again;
        // without this a FindHint that wrote nothing would pass.
        from.set(0.f, 0.f);
        scene.FindHint(from, to);
        EXPECT_EQ(irr::core::vector2df(110.f, 10.f), from);

        // A mini-game quest points at the middle of the screen.
        Orv::TSceneQuest mg = click;
        // The copy keeps showHint and the unmatched objparam of the click quest; only the
        // objective and the logged id change. It stands first in the list, so its point is found
        // before the click quest matters.
        mg.objective = Orv::QUEST_OBJ_MG;
        mg.id = "play";
        host.quests = {mg, click};
        EXPECT_TRUE(scene.PlayerClickHint());

        // Nothing to point at: "hint1" and false.
        host.quests.clear();
        // The drag records are still there, but a source that cannot be clicked does not count.
        // Both widgets have to be switched off, as either alone would still give a hint.
        ById(scene, "a")->SetClickable(false);
        ById(scene, "b")->SetClickable(false);
        EXPECT_FALSE(scene.PlayerClickHint());
        app.layers[Orv::SCENE] = nullptr;
        app.layers[Orv::UI] = nullptr;
    }));
    // The log is read from the scene folder after the child run has ended, so it covers the whole
    // run. FindLine gives an index, and 0 or more means the line exists.
    const auto log = ReadAppLog(base.Path());
    EXPECT_GE(FindLine(log, "Hint for open the box"), 0) << DumpLog(log);
    EXPECT_GE(FindLine(log, "Hint for play"), 0) << DumpLog(log);
    // An exact count over all four hint calls above, so an additional or a skipped pass through
    // the drag records shows up here even when the returned points are right.
    EXPECT_EQ(4, CountLines(log, "DragDrop on current scene")) << DumpLog(log);
}

TEST(PocketScene, LayoutBackdropOpeningAndClosing) {
    TTempFolder base;
    WriteGameScene(base, "LOC/MAIN", "scenetype=\"none\"", "");
    // Only "lid" and "key" shape the layout: together they span (0, 0) to (200 + 100, 100 + 50).
    // "ghost" and "frame1" lie far outside on purpose; if counted, they would stretch the box to
    // (-500, -500)-(910, 910) and move the scene offset.
    WriteGameScene(base, "LOC/CHEST", "scenetype=\"pocket\"",
                   "<Widget uid=\"00000000-0000-0000-0000-000000000001\" id=\"lid\" xy=\"0;0\" size=\"100;50\" rgba=\"255;255;255;255\"/>"
                   "<Widget uid=\"00000000-0000-0000-0000-000000000002\" id=\"key\" xy=\"200;100\" size=\"100;50\""
                   " rgba=\"255;255;255;255\"/>"
                   "<Widget uid=\"00000000-0000-0000-0000-000000000003\" id=\"ghost\" xy=\"900;900\" size=\"10;10\""
                   " rgba=\"255;255;255;3\"/>"
                   "<Widget uid=\"00000000-0000-0000-0000-000000000004\" id=\"frame1\" xy=\"-500;-500\" size=\"10;10\"/>");
    WriteGameScene(base, "LOC/SUB", "scenetype=\"pocket\"", "");
    ASSERT_EQ(0, RunSceneChild(base.Path(), false, [&](CTestApplication& app, CTestHost&) {
        // The tick source is fixed so that the uid made at run time for the backdrop is
        // predictable: its b part has to be 77. It is put back to null at the end of the run.
        Orv::SetRuntimeUidTickSource([] { return uint64_t(77); });
        CUiStandIn ui(600.f);
        app.layers[Orv::UI] = &ui;
        Orv::CBaseGameScene main;
        ASSERT_TRUE(main.Init("LOC/MAIN", Orv::SCENE));
        app.layers[Orv::SCENE] = &main;
        Orv::CPocketScene pocket;
        ASSERT_TRUE(pocket.Init("LOC/CHEST", Orv::POCKET));
        app.layers[Orv::POCKET] = &pocket;
        app.mouse[0] = 683.f;
        app.mouse[1] = 300.f;
        pocket.OnSceneLoad();

        // Content box (0, 0)-(300, 150), centred at (683, 300).
        EXPECT_EQ(Orv::TVec2f(533.f, 225.f), pocket.GetSceneOffset());
        Orv::CWidget* backdrop = pocket.GetFirstWidget();
        ASSERT_NE(nullptr, backdrop);
        EXPECT_EQ("bg_shadow_pocket", backdrop->id);
        // Widget positions are relative to the scene offset, so the backdrop has to undo it: 533 -
        // 533 = 0 and 225 - 226 = -1 on the screen.
        EXPECT_EQ(Orv::TVec2f(-533.f, -226.f), backdrop->GetPosition());
        EXPECT_EQ(77u, backdrop->uid.b);
        EXPECT_TRUE(backdrop->GetClickable());
        // Opening: fade and zoom, none for the backdrop's zoom; alpha 3 is hidden.
        EXPECT_EQ(2u, ById(pocket, "key")->GetAnimatorCount());
        EXPECT_EQ(1u, backdrop->GetAnimatorCount());
        EXPECT_EQ(0, ById(pocket, "ghost")->GetAlpha());
        EXPECT_EQ(1u, ById(pocket, "ghost")->GetAnimatorCount());

        // A click beside the content closes once; the second is swallowed.
        pocket.Render();
        // Less the offset, (5, 5) is (-528, -220) in the close-up's own coordinates, well outside
        // the content box.
        app.mouse[0] = 5.f;
        app.mouse[1] = 5.f;
        Orv::TInputEvent down;
        down.type = Orv::LMOUSE_DOWN;
        EXPECT_TRUE(pocket.OnInputEvent(down));
        EXPECT_TRUE(pocket.IsClosing());
        // True means the event was consumed. While the close-up is closing, a further click must
        // neither restart the closing nor reach the scene below; the single "Closing pocket" line
        // in the log confirms the first part.
        EXPECT_TRUE(pocket.OnInputEvent(down));
        // Closing takes 500 ms of updates: at 499 the layer still exists, and the next millisecond
        // destroys it.
        pocket.Update(499);
        EXPECT_TRUE(app.destroyed.empty());
        pocket.Update(1);
        // The application only records the layer number here. The pocket is a local object and
        // remains usable, which the second half of the test depends on.
        EXPECT_EQ(std::vector<int>({Orv::POCKET}), app.destroyed);

        // With a close-up on SUBPOCKET both layers go.
        app.destroyed.clear();
        Orv::CPocketScene sub;
        ASSERT_TRUE(sub.Init("LOC/SUB", Orv::SUBPOCKET));
        app.layers[Orv::SUBPOCKET] = &sub;
        // Takes effect at once, with no Update in between, and the lower layer goes first in the
        // list.
        pocket.ClosePocketNow();
        EXPECT_EQ(std::vector<int>({Orv::POCKET, Orv::SUBPOCKET}), app.destroyed);
        Orv::SetRuntimeUidTickSource(nullptr);
        for (int layer : {Orv::SCENE, Orv::POCKET, Orv::SUBPOCKET, Orv::UI})
            app.layers[layer] = nullptr;
    }));
    const auto log = ReadAppLog(base.Path());
    EXPECT_EQ(1, CountLines(log, "[SCN] Closing pocket")) << DumpLog(log);
    // A texture that cannot be found ends up as a single log line and does not fail the run.
    EXPECT_EQ(1, CountContaining(log, "texture 6b10be8a-3de7-45d7-b207-e0804b41ef33 not found")) << DumpLog(log);
}

namespace {

// The hidden-object scene of layer SCENE as a close-up sees it: a game whose
// remaining object states the test sets, recording what it is told.
class CHiddenStandIn : public Orv::ISceneWithHO {
public:
    bool HasHiddenObjectGame() override { return true; }
    // Hands out pointers into the states, so a caller can change them in place. Only the found
    // flag is filtered; objects of other close-ups and other types are included, and telling them
    // apart is up to the caller.
    void CollectRemainingHiddenObjects(std::vector<Orv::CHiddenObjectIngame*>& out) override {
        for (TState& s : states)
            if (!s.state.found)
                out.push_back(&s.state);
    }
    // Matches by object uid, which a state and its template share. An unknown uid gives an empty
    // pointer.
    boost::shared_ptr<Orv::CHiddenObjectTemplate> GetHiddenTemplate(
        const Orv::GuidT<Orv::GUID_HIDDENOBJECT>& uid) override {
        for (TState& s : states)
            if (s.state.uid == uid)
                return s.templ;
        return {};
    }
    // Only notes the call and leaves the found flag alone. An object drops out of the remaining
    // ones only when its state is marked through the pointer handed out above, or by the test
    // itself. The number noted is the n given to Pocket.
    void OnObjectFound(const Orv::CHiddenObjectIngame& state) override {
        told.push_back("found " + std::to_string(state.uid.d));
    }
    void CollectObject(Orv::CWidget* widget) override { told.push_back("collect " + widget->id); }
    // False leaves the click unhandled, so a true result in the tests comes from the close-up
    // itself.
    bool OnWidgetClick(Orv::CWidget*) override { return false; }

    // An object of the game with its template: a pocket object of the
    // close-up unless another type is given.
    void Pocket(uint32_t n, const Orv::CWidget* w, const Orv::GuidT<Orv::GUID_SCENE>& pocket,
                Generated::EHiddenObjectType type = Generated::HiddenObjectType_pocket) {
        // The state and its template get the same uid, which is what GetHiddenTemplate looks up.
        // The template ties the object to a widget by uid and to one close-up by scene uid; both
        // have to match for a click there to find it.
        TState s;
        s.state.uid = Orv::GuidT<Orv::GUID_HIDDENOBJECT>(0, 0, 0, n);
        s.state.accessible = true;
        s.templ = boost::make_shared<Orv::CHiddenObjectTemplate>();
        s.templ->uid = s.state.uid;
        s.templ->type = type;
        s.templ->w_uid = w->uid;
        s.templ->pocketscene = pocket;
        states.push_back(s);
    }
    struct TState {
        Orv::CHiddenObjectIngame state;
        boost::shared_ptr<Orv::CHiddenObjectTemplate> templ;
    };
    // A deque: the game hands out pointers to the states.
    std::deque<TState> states;
    std::vector<std::string> told;
};

// Three clickable squares, 20 wide with gaps of 20, so none overlaps another. The hidden-object
// tests share them and decide per test which widget stands for which object.
const std::string kPocketObjects =
    "<Widget uid=\"00000000-0000-0000-0000-000000000011\" id=\"gem\" xy=\"0;0\" size=\"20;20\" cli=\"True\"/>"
    "<Widget uid=\"00000000-0000-0000-0000-000000000012\" id=\"coin\" xy=\"40;0\" size=\"20;20\" cli=\"True\"/>"
    "<Widget uid=\"00000000-0000-0000-0000-000000000013\" id=\"lid\" xy=\"80;0\" size=\"20;20\" cli=\"True\"/>";

} // namespace

// In a hidden-object scene a click on a pocket object of the close-up finds
// it (the game is told, the object collected); a normal object is left to
// the scene; finding the last pocket object closes the close-up.
TEST(PocketScene, FindingTheLastPocketObjectClosesTheCloseUp) {
    TTempFolder base;
    WriteGameScene(base, "LOC/SEEK", "scenetype=\"ho\"", "");
    WriteGameScene(base, "LOC/CHEST", "scenetype=\"pocket\"", kPocketObjects);
    ASSERT_EQ(0, RunSceneChild(base.Path(), false, [&](CTestApplication& app, CTestHost&) {
        CHiddenStandIn seek;
        ASSERT_TRUE(seek.Init("LOC/SEEK", Orv::SCENE));
        app.layers[Orv::SCENE] = &seek;
        Orv::CPocketScene pocket;
        ASSERT_TRUE(pocket.Init("LOC/CHEST", Orv::POCKET));
        app.layers[Orv::POCKET] = &pocket;
        app.mouse[0] = app.mouse[1] = 5000.f;  // over nothing: no close button, no backdrop
        Orv::CWidget* gem = ById(pocket, "gem");
        Orv::CWidget* coin = ById(pocket, "coin");
        Orv::CWidget* lid = ById(pocket, "lid");
        // The coin's object belongs to another close-up: it does not keep this one open.
        seek.Pocket(1, gem, pocket.uid);
        // The same close-up but a normal object: the click on "lid" has to return false and tell
        // the game nothing, and the object must not keep the close-up open although it remains
        // unfound.
        seek.Pocket(2, lid, pocket.uid, Generated::HiddenObjectType_norm);
        seek.Pocket(3, coin, pocket.uid);
        seek.Pocket(4, coin, Orv::GuidT<Orv::GUID_SCENE>(1, 2, 3, 4));
        // Moves the fourth object off the coin widget. Otherwise two objects would claim "coin",
        // and the click on it could resolve to number 4 instead of 3.
        seek.states[3].templ->w_uid = Orv::GuidT<Orv::GUID_WIDGET>(7, 7, 7, 7);

        EXPECT_FALSE(pocket.OnWidgetClick(lid));
        EXPECT_TRUE(pocket.OnWidgetClick(gem));
        EXPECT_EQ(std::vector<std::string>({"found 1", "collect gem"}), seek.told);
        // The coin's object 3 is still to be found in this close-up, so it stays open.
        EXPECT_FALSE(pocket.IsClosing());
        EXPECT_TRUE(pocket.OnWidgetClick(coin));
        EXPECT_EQ(std::vector<std::string>({"found 1", "collect gem", "found 3", "collect coin"}), seek.told);
        // Objects 2 and 4 are still unfound at this point, but one is a normal object and the
        // other belongs to a different close-up, so neither prevents the closing.
        EXPECT_TRUE(pocket.IsClosing());
        // One update of the full 500 ms finishes the closing in a single step.
        pocket.Update(500);
        EXPECT_EQ(std::vector<int>({Orv::POCKET}), app.destroyed);
        app.layers[Orv::SCENE] = nullptr;
        app.layers[Orv::POCKET] = nullptr;
    }));
}

// The close-up's hint inside a hidden-object scene points at a remaining
// pocket object of this close-up, without a text; with none left, "hint1",
// then the game scene's own hint for the close-up (which finds nothing here
// and shows "hint1" again). Without an interface scene: no hint at all.
TEST(PocketScene, HintInsideAHiddenObjectScenePointsAtAPocketObject) {
    TTempFolder base;
    WriteGameScene(base, "LOC/SEEK", "scenetype=\"ho\"", "");
    WriteGameScene(base, "LOC/CHEST", "scenetype=\"pocket\"", kPocketObjects);
    ASSERT_EQ(0, RunSceneChild(base.Path(), false, [&](CTestApplication& app, CTestHost&) {
        CHiddenStandIn seek;
        ASSERT_TRUE(seek.Init("LOC/SEEK", Orv::SCENE));
        app.layers[Orv::SCENE] = &seek;
        Orv::CPocketScene pocket;
        ASSERT_TRUE(pocket.Init("LOC/CHEST", Orv::POCKET));
        app.layers[Orv::POCKET] = &pocket;
        seek.Pocket(1, ById(pocket, "coin"), pocket.uid);
        // Asked before the interface layer is set: there is an object to point at, yet the result
        // is false. Moving the ui above this line would change what is tested.
        EXPECT_FALSE(pocket.PlayerClickHint());

        CUiStandIn ui(600.f);
        app.layers[Orv::UI] = &ui;
        EXPECT_TRUE(pocket.PlayerClickHint());
        // The true result comes without a tooltip, unlike the quest hints.
        EXPECT_TRUE(ui.shown.empty());
        // Marks the only object as found directly in the game's state, without a click, so the
        // close-up does not start closing and can still be asked for a hint.
        seek.states[0].state.found = true;
        EXPECT_FALSE(pocket.PlayerClickHint());
        EXPECT_EQ(2u, ui.shown.size());
        app.layers[Orv::SCENE] = nullptr;
        app.layers[Orv::POCKET] = nullptr;
        app.layers[Orv::UI] = nullptr;
    }));
}

// A close-up opened from a close-up points its item hint at its own drop
// widget for the item, not at the one of the close-up below it.
TEST(PocketScene, ASubPocketsItemHintUsesItsOwnDropRecords) {
    TTempFolder base;
    const std::string item = "00000000-0000-0000-0000-0000000000a1";
    // Both close-ups get a record with the same uid and the same item; only the drop widget
    // differs. A lookup by item or record in the wrong scene would therefore succeed and give the
    // wrong point.
    auto drop = [&](const char* widget) {
        return std::string("<Scene><ItemDrop uid=\"00000000-0000-0000-0000-0000000000b1\" draguid=\"") + item +
               "\" dropuid=\"" + widget + "\"/></Scene>";
    };
    WriteGameScene(base, "LOC/MAIN", "scenetype=\"none\"", "");
    WriteGameScene(base, "LOC/CHEST", "scenetype=\"pocket\"",
                   "<Widget uid=\"00000000-0000-0000-0000-000000000021\" id=\"slot\" xy=\"0;0\" size=\"20;20\" cli=\"True\"/>");
    base.Write("data/locations/LOC/CHEST/info_itemdrop.xml", drop("00000000-0000-0000-0000-000000000021"));
    // "wall" widens the content box to 120, which puts the centre of "hole" at 110, 50 to the
    // right of the middle. "slot" fills its own box and sits exactly in the middle. With "hole"
    // alone both would be centred alike and could not be told apart on the screen.
    WriteGameScene(base, "LOC/SUB", "scenetype=\"pocket\"",
                   "<Widget uid=\"00000000-0000-0000-0000-000000000022\" id=\"hole\" xy=\"100;0\" size=\"20;20\" cli=\"True\"/>"
                   "<Widget uid=\"00000000-0000-0000-0000-000000000023\" id=\"wall\" xy=\"0;0\" size=\"20;20\"/>");
    base.Write("data/locations/LOC/SUB/info_itemdrop.xml", drop("00000000-0000-0000-0000-000000000022"));
    base.Write("scripts/pystartup.py", "");
    for (const char* cls : {"LOC_MAIN", "LOC_CHEST"})
        base.Write(std::string("scripts/") + cls + ".py", RecordingScript(cls));
    // Only the sub close-up's script records the hint, with both coordinates cut to whole numbers
    // by %d. The expected text below is built with int() for the same reason.
    base.Write("scripts/LOC_SUB.py", RecordingScript("LOC_SUB", "    def BUTTON_HINT(self, a, b):\n"
                                                              "        EVENTS.append('hint %d,%d' % (a.x, a.y))\n"));
    // Runs with true as the second argument, as do the tests that write Python scripts; the ones
    // without scripts pass false.
    ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost&) {
        Orv::SetSceneHost(nullptr);
        CGameHost host;
        host.itemsFound = true;
        Orv::TSceneQuest use;
        use.uid = Orv::GuidT<Orv::GUID_QUEST>(2, 0, 0, 1);
        use.id = "oil the hinge";
        use.showHint = true;
        use.objective = Orv::QUEST_OBJ_USEITEM;
        // The quest names the item, not a widget. The drop records join the two: their draguid is
        // this item and their dropuid the widget to point at.
        use.objparam = item;
        host.quests = {use};
        CUiStandIn ui(600.f);
        app.layers[Orv::UI] = &ui;
        Orv::CBaseGameScene main;
        ASSERT_TRUE(main.Init("LOC/MAIN", Orv::SCENE));
        app.layers[Orv::SCENE] = &main;
        Orv::CPocketScene chest, sub;
        ASSERT_TRUE(chest.Init("LOC/CHEST", Orv::POCKET));
        app.layers[Orv::POCKET] = &chest;
        chest.OnSceneLoad();
        ASSERT_TRUE(sub.Init("LOC/SUB", Orv::SUBPOCKET));
        app.layers[Orv::SUBPOCKET] = &sub;
        sub.OnSceneLoad();

        EXPECT_TRUE(sub.PlayerClickHint());
        const Orv::TVec2f hole = ById(sub, "hole")->GetCenter();
        // Guards the test itself: if the two centres were equal, a hint at the wrong close-up
        // would pass the check below.
        ASSERT_NE(hole, ById(chest, "slot")->GetCenter());
        const std::string expected = "hint " + std::to_string(int(hole.X)) + "," + std::to_string(int(hole.Y));
        EXPECT_NE(std::string::npos, Events(sub).find(expected)) << Events(sub);
        // Unloads in the reverse order of loading, the upper close-up first. The main scene was
        // only initialised, not loaded, so it is not unloaded either.
        sub.OnSceneUnLoad();
        chest.OnSceneUnLoad();
        for (int layer : {Orv::SCENE, Orv::POCKET, Orv::SUBPOCKET, Orv::UI})
            app.layers[layer] = nullptr;
    }));
    const auto log = ReadAppLog(base.Path());
    EXPECT_GE(FindLine(log, "Hint for oil the hinge"), 0) << DumpLog(log);
}

// The item hint of a game scene and of a close-up points at the first drop
// widget of the item that can take a click: a record whose widget is
// missing or closed does not hide a later one.
TEST(GameScene, TheItemHintSkipsDropRecordsWhoseWidgetCannotBeClicked) {
    struct TCase {
        const char* what;
        bool pocket;        // the records belong to a close-up over the scene
        // Either a uid that no widget in the folder has, or that of "wall", which exists but lacks
        // the cli attribute. The second record names "hole" in each case, so the expected point is
        // the same throughout.
        const char* first;  // the widget of the item's first record
    };
    const std::vector<TCase> cases = {
        {"scene, first widget missing", false, "00000000-0000-0000-0000-0000000000ff"},
        {"scene, first widget closed", false, "00000000-0000-0000-0000-000000000023"},
        {"close-up, first widget missing", true, "00000000-0000-0000-0000-0000000000ff"},
        {"close-up, first widget closed", true, "00000000-0000-0000-0000-000000000023"},
    };
    const std::string item = "00000000-0000-0000-0000-0000000000a1";
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TTempFolder base;
        const std::string folder = c.pocket ? "LOC/CHEST" : "LOC/ROOM";
        const std::string cls = c.pocket ? "LOC_CHEST" : "LOC_ROOM";
        // A close-up needs a game scene beneath it, so these cases write one more folder along
        // with its script.
        if (c.pocket) {
            WriteGameScene(base, "LOC/MAIN", "scenetype=\"none\"", "");
            base.Write("scripts/LOC_MAIN.py", RecordingScript("LOC_MAIN"));
        }
        WriteGameScene(base, folder, c.pocket ? "scenetype=\"pocket\"" : "scenetype=\"none\"",
                       "<Widget uid=\"00000000-0000-0000-0000-000000000022\" id=\"hole\" xy=\"100;0\" size=\"20;20\" cli=\"True\"/>"
                       "<Widget uid=\"00000000-0000-0000-0000-000000000023\" id=\"wall\" xy=\"0;0\" size=\"20;20\"/>");
        // The record uids end in b1 and b2, so the unusable record comes first both in the file
        // and by uid.
        auto drop = [&](int n, const std::string& widget) {
            return "<ItemDrop uid=\"00000000-0000-0000-0000-0000000000b" + std::to_string(n) + "\" draguid=\"" + item +
                   "\" dropuid=\"" + widget + "\"/>";
        };
        base.Write("data/locations/" + folder + "/info_itemdrop.xml",
                   "<Scene>" + drop(1, c.first) + drop(2, "00000000-0000-0000-0000-000000000022") + "</Scene>");
        base.Write("scripts/pystartup.py", "");
        base.Write("scripts/" + cls + ".py", RecordingScript(cls, "    def BUTTON_HINT(self, a, b):\n"
                                                                  "        EVENTS.append('hint %d,%d' % (a.x, a.y))\n"));
        ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost&) {
            Orv::SetSceneHost(nullptr);
            CGameHost host;
            host.itemsFound = true;
            Orv::TSceneQuest use;
            use.uid = Orv::GuidT<Orv::GUID_QUEST>(2, 0, 0, 1);
            use.id = "fill the hole";
            use.showHint = true;
            use.objective = Orv::QUEST_OBJ_USEITEM;
            use.objparam = item;
            host.quests = {use};
            CUiStandIn ui(600.f);
            app.layers[Orv::UI] = &ui;
            Orv::CBaseGameScene main;
            Orv::CPocketScene chest;
            // Both objects exist in each case, but only those that are needed get initialised. The
            // reference lets the steps after the setup run unchanged for a scene and for a
            // close-up.
            Orv::CBaseGameScene& scene = c.pocket ? static_cast<Orv::CBaseGameScene&>(chest) : main;
            if (c.pocket) {
                ASSERT_TRUE(main.Init("LOC/MAIN", Orv::SCENE));
                app.layers[Orv::SCENE] = &main;
                ASSERT_TRUE(chest.Init(folder, Orv::POCKET));
                app.layers[Orv::POCKET] = &chest;
            } else {
                ASSERT_TRUE(main.Init(folder, Orv::SCENE));
                app.layers[Orv::SCENE] = &main;
            }
            scene.OnSceneLoad();

            EXPECT_TRUE(scene.PlayerClickHint());
            const Orv::TVec2f hole = ById(scene, "hole")->GetCenter();
            const std::string expected = "hint " + std::to_string(int(hole.X)) + "," + std::to_string(int(hole.Y));
            const std::string events = Events(scene);
            EXPECT_NE(std::string::npos, events.find(expected)) << events;
            // Rules out an additional hint at the origin, such as one given for the first record
            // without a usable widget.
            EXPECT_EQ(std::string::npos, events.find("hint 0,0")) << events;
            // Exactly one text is shown, the one for the item hint. A failed attempt on the first
            // record must not leave a "hint1" before it.
            EXPECT_EQ(std::vector<std::string>({"hint4"}), ui.shown);
            scene.OnSceneUnLoad();
            for (int layer : {Orv::SCENE, Orv::POCKET, Orv::UI})
                app.layers[layer] = nullptr;
        }));
        const auto log = ReadAppLog(base.Path());
        EXPECT_GE(FindLine(log, "Hint for fill the hole"), 0) << DumpLog(log);
    }
}
