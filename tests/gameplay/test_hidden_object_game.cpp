// The hidden-object game on real scene folders with a real interpreter, a
// seeded generator and the application clock set by hand: which objects a
// visit takes, the saved list on later visits, the previous scene's
// objects, unlocking by drop and by lock click, the script hooks with their
// names and error contexts, the first second without input, hints.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "HiddenTestSupport.h"
#include "Scenery/widget/Widget.h"
#include "gameplay/HiddenObjectGame.h"
#include "scripting/ScriptTestUtil.h"

using namespace OrvTest;
using namespace SceneTest;
using namespace HoTest;

namespace {

const char* const kScene = "0000a000-0000-0000-0000-000000000001";
const char* const kPrevious = "0000a000-0000-0000-0000-000000000002";

// The scene put on layer SCENE, initialised and loaded.
std::unique_ptr<Orv::CHiddenScene> Load(CTestApplication& app, const std::string& folder) {
    std::unique_ptr<Orv::CHiddenScene> scene(new Orv::CHiddenScene());
    app.layers[Orv::SCENE] = scene.get();
    EXPECT_TRUE(scene->Init(folder, Orv::SCENE));
    scene->OnSceneLoad();
    return scene;
}

void Unload(CTestApplication& app, std::unique_ptr<Orv::CHiddenScene>& scene) {
    scene->OnSceneUnLoad();
    app.layers[Orv::SCENE] = nullptr;
    scene.reset();
}

Orv::CHiddenObjectIngame* State(const GuidT<Orv::GUID_SCENE>& scene, unsigned n) {
    Orv::IHiddenObjectHost::TStateList* list = Orv::GetHiddenObjectHost().GetHiddenStates(scene, false);
    if (list)
        for (Orv::CHiddenObjectIngame& s : *list)
            if (s.uid == H(n))
                return &s;
    return nullptr;
}

Orv::CWidget* Widget(Orv::CBaseScene& scene, unsigned n) { return scene.GetWidgets().Find(W(n)); }

std::vector<TObject> Plain(unsigned first, unsigned count) {
    std::vector<TObject> objects;
    for (unsigned n = first; n < first + count; ++n) {
        TObject o;
        o.n = n;
        o.name = "obj" + std::to_string(n);
        objects.push_back(o);
    }
    return objects;
}

} // namespace

// Which objects the first visit takes: twelve plain ones at most, one more
// for each complex duplicate of a name, complex and special ones always (at
// the end); a later visit keeps the saved list as it is.
TEST(HiddenObjectGame, FirstVisitChoosesTheObjectsAndLaterVisitsKeepThem) {
    struct TCase {
        const char* what;
        std::vector<TObject> objects;
        size_t listSize;
        uint32_t budget;
        std::vector<unsigned> tail;  // the list's last uids, in order
    };
    std::vector<TObject> complex = Plain(1, 15);
    for (unsigned n = 16; n <= 18; ++n) {
        TObject o;
        o.n = n;
        o.name = "key";
        o.complex = true;
        complex.push_back(o);
    }
    std::vector<TObject> special = Plain(1, 14);
    TObject drawer;
    drawer.n = 30;
    drawer.name = "drawer";
    drawer.type = "click";
    drawer.accessible = false;
    drawer.lock = 31;
    special.push_back(drawer);
    const std::vector<TCase> cases = {
        {"twenty plain objects", Plain(1, 20), 12, 12, {}},
        {"three complex objects sharing a name", complex, 14, 14, {16, 17, 18}},
        {"five objects", Plain(1, 5), 5, 12, {}},
        {"a click object among plain ones", special, 12, 12, {30}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TTempFolder base;
        WriteHoScene(base, "LOC/HO", kScene, c.objects);
        ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost&) {
            const auto sceneUid = Orv::StringToGuid<Orv::GUID_SCENE>(kScene);
            std::set<std::vector<unsigned>> orders;
            for (uint32_t seed : {7u, 8u, 9u}) {
                Orv::InitRandomWithSeed(seed);
                CHoHost fresh;  // a new saved game per seed
                auto scene = Load(app, "LOC/HO");
                ASSERT_TRUE(scene->GetGame());
                EXPECT_EQ(c.budget, scene->GetGame()->GetBudget());
                const std::vector<unsigned> list = Uids(fresh.GetHiddenStates(sceneUid, false));
                ASSERT_EQ(c.listSize, list.size());
                EXPECT_EQ(c.listSize, std::set<unsigned>(list.begin(), list.end()).size());
                EXPECT_TRUE(std::equal(c.tail.rbegin(), c.tail.rend(), list.rbegin()));
                orders.insert(list);
                Unload(app, scene);

                // The second visit shows the same objects in the same order,
                // whatever the generator says now.
                Orv::InitRandomWithSeed(seed + 100);
                scene = Load(app, "LOC/HO");
                EXPECT_EQ(list, Uids(fresh.GetHiddenStates(sceneUid, false)));
                Unload(app, scene);
            }
            // The plain objects are shuffled: three seeds give different lists.
            EXPECT_GT(orders.size(), 1u);
        }));
    }
}

// An object the previous scene found is not offered again, and its widgets
// are transparent in the new scene; one it did not find stays a current
// state of the new scene; one it never listed may be chosen.
TEST(HiddenObjectGame, PreviousSceneObjects) {
    TTempFolder base;
    WriteHoScene(base, "LOC/HO1", kPrevious, Plain(1, 3));
    std::vector<TObject> own = Plain(10, 3);
    WriteHoScene(base, "LOC/HO2", kScene, own, std::string("prev_ho_scene_uid=\"") + kPrevious + "\"");
    // The new scene shows the same three widgets as the previous one.
    base.Write("data/locations/LOC/HO2/widgets.xml",
               "<Scene>" + WidgetXml(1, 10, 10) + WidgetXml(2, 40, 10) + WidgetXml(3, 70, 10) +
                   WidgetXml(10, 100, 10) + WidgetXml(11, 130, 10) + WidgetXml(12, 160, 10) + "</Scene>");
    ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost&) {
        CHoHost host;
        app.Data().m_sceneInfoCache.LoadStorage(Orv::TPathTemplate("data/locations"));
        const auto prev = Orv::StringToGuid<Orv::GUID_SCENE>(kPrevious);
        const auto sceneUid = Orv::StringToGuid<Orv::GUID_SCENE>(kScene);
        Orv::CHiddenObjectIngame found, open;
        found.uid = H(1);
        found.found = true;
        open.uid = H(2);
        open.accessible = true;
        *host.GetHiddenStates(prev, true) = {found, open};

        Orv::InitRandomWithSeed(3);
        auto scene = Load(app, "LOC/HO2");
        const std::vector<unsigned> list = Uids(host.GetHiddenStates(sceneUid, false));
        std::vector<unsigned> sorted = list;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::vector<unsigned>({3, 10, 11, 12}), sorted);

        // Current states: this scene's list, then the previous scene's.
        std::vector<Orv::CHiddenObjectIngame*> current;
        scene->CollectRemainingHiddenObjects(current);
        ASSERT_EQ(6u, current.size());
        EXPECT_EQ(H(1), current[4]->uid);
        EXPECT_EQ(H(2), current[5]->uid);
        EXPECT_EQ(&host.GetHiddenStates(prev, false)->front(), current[4]);

        EXPECT_EQ(0, Widget(*scene, 1)->GetAlpha());
        EXPECT_EQ(255, Widget(*scene, 2)->GetAlpha());
        // The previous scene's open object can be taken here.
        app.time = 1500;
        EXPECT_TRUE(scene->GetGame()->OnWidgetClicked(Widget(*scene, 2)));
        EXPECT_TRUE(host.GetHiddenStates(prev, false)->back().found);
        EXPECT_FALSE(scene->GetGame()->OnWidgetClicked(Widget(*scene, 1)));
        Unload(app, scene);
    }));
}

// Unlocking and taking, with the hooks of every kind: names, calls and the
// contexts of failing ones; no input in the first second; hints.
TEST(HiddenObjectGame, UnlockTakeAndScriptHooks) {
    TTempFolder base;
    TObject cup;
    cup.n = 1;
    cup.name = "cup";
    cup.scripts = "s_taking=\"raise ValueError('cup')\"";
    TObject plug;
    plug.n = 2;
    plug.name = "plug";
    plug.type = "drag";
    plug.accessible = false;
    plug.key = 20;
    plug.lock = 21;
    plug.scripts = "s_drop=\"EVENTS.append('drop %d' % len(kwargs))\" s_drag=\"EVENTS.append('drag')\" "
                   "s_baddrop=\"EVENTS.append('baddrop')\" s_after=\"EVENTS.append('after plug')\" "
                   "s_taking=\"EVENTS.append('taking plug')\"";
    TObject drawer;
    drawer.n = 3;
    drawer.name = "drawer";
    drawer.type = "click";
    drawer.accessible = false;
    drawer.lock = 30;
    drawer.scripts = "s_clickonce=\"EVENTS.append('clickonce')\" s_after=\"EVENTS.append('after drawer')\" "
                     "s_taking_after=\"EVENTS.append('taken drawer')\" s_taking=\"def (\"";
    WriteHoScene(base, "LOC/HO", kScene, {cup, plug, drawer});
    ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost&) {
        CHoHost host;
        const auto sceneUid = Orv::StringToGuid<Orv::GUID_SCENE>(kScene);
        Orv::InitRandomWithSeed(1);
        app.time = 5000;
        auto scene = Load(app, "LOC/HO");
        Orv::Internal::CHiddenObjectGame* game = scene->GetGame();
        ASSERT_TRUE(game);

        // Hook names: prefix and the uid's four words in hex.
        struct THookCase {
            unsigned object;
            Orv::CHiddenObjectTemplate::EHook hook;
            const char* name;  // "" : unbound
        };
        const std::vector<THookCase> hooks = {
            {1, Orv::CHiddenObjectTemplate::HOOK_TAKING, "HO_TAKING_40000000000000000000000000000001"},
            {1, Orv::CHiddenObjectTemplate::HOOK_DROP, ""},
            {2, Orv::CHiddenObjectTemplate::HOOK_DROP, "HO_DROP_40000000000000000000000000000002"},
            {2, Orv::CHiddenObjectTemplate::HOOK_DRAG, "HO_DRAG_40000000000000000000000000000002"},
            {2, Orv::CHiddenObjectTemplate::HOOK_BADDROP, "HO_BADDROP_40000000000000000000000000000002"},
            {2, Orv::CHiddenObjectTemplate::HOOK_AFTER_ACTIVATION, "HO_AFTER_ACTIVATION_40000000000000000000000000000002"},
            {3, Orv::CHiddenObjectTemplate::HOOK_CLICKONCE, "HO_CLICKONCE_40000000000000000000000000000003"},
            {3, Orv::CHiddenObjectTemplate::HOOK_AFTER_TAKING, "HO_AFTER_TAKING_40000000000000000000000000000003"},
            // A text that does not compile stays unbound.
            {3, Orv::CHiddenObjectTemplate::HOOK_TAKING, ""},
        };
        for (const THookCase& h : hooks) {
            Orv::THiddenTemplatePtr t;
            game->GetTemplate(H(h.object), t);
            ASSERT_TRUE(t);
            const Orv::THiddenObjectHook& hook = t->GetHook(h.hook);
            EXPECT_EQ(std::string(h.name).empty(), !hook.object) << h.object << " " << h.hook;
            if (*h.name)
                EXPECT_EQ(h.name, hook.name);
        }

        // The first second after the game was made: no click is taken.
        // The scene says so to whoever waits to click (the window's
        // readiness for input).
        app.time = 6000;
        EXPECT_FALSE(game->IsInputEnabled());
        EXPECT_FALSE(scene->TakesPressesNow());
        EXPECT_FALSE(scene->OnWidgetClick(Widget(*scene, 1)));
        EXPECT_FALSE(State(sceneUid, 1)->found);
        app.time = 6001;
        EXPECT_TRUE(game->IsInputEnabled());
        EXPECT_TRUE(scene->TakesPressesNow());

        // A norm object: taken; its failing hook is reported under its context.
        EXPECT_TRUE(scene->OnWidgetClick(Widget(*scene, 1)));
        EXPECT_TRUE(State(sceneUid, 1)->found);

        // The locked drag object: its widget takes nothing until the key
        // is dropped on the lock.
        EXPECT_FALSE(game->OnWidgetClicked(Widget(*scene, 2)));
        Orv::CWidget* key = Widget(*scene, 20);
        Orv::CWidget* lock = Widget(*scene, 21);
        EXPECT_TRUE(key->GetClickable());
        EXPECT_EQ("hand", key->GetCursor());
        ASSERT_TRUE(scene->StartDrag(key));
        EXPECT_TRUE(scene->BadDrop());
        ASSERT_TRUE(scene->StartDrag(key));
        key->SetPosition(lock->GetPosition());
        EXPECT_TRUE(scene->Drop(irr::core::vector2df(0.f, 0.f)));
        EXPECT_TRUE(State(sceneUid, 2)->accessible);
        EXPECT_FALSE(key->GetVisible());
        EXPECT_EQ("arrow", lock->GetCursor());
        EXPECT_TRUE(game->OnWidgetClicked(Widget(*scene, 2)));
        EXPECT_TRUE(State(sceneUid, 2)->found);

        // The click object: its lock unlocks once.
        EXPECT_FALSE(game->OnWidgetClicked(Widget(*scene, 3)));
        EXPECT_TRUE(game->OnWidgetClicked(Widget(*scene, 30)));
        EXPECT_TRUE(State(sceneUid, 3)->accessible);
        EXPECT_FALSE(Widget(*scene, 30)->GetClickable());
        EXPECT_FALSE(game->OnWidgetClicked(Widget(*scene, 30)));

        // Hints pick the one object left, then nothing.
        Orv::THiddenTemplatePtr hint = game->PickRandomRemaining();
        ASSERT_TRUE(hint);
        EXPECT_EQ(H(3), hint->uid);
        EXPECT_TRUE(hint->accessible);
        irr::core::vector2df from, to;
        scene->FindHint(from, to);
        const Orv::TVec2f centre = Widget(*scene, 3)->GetCenter();
        EXPECT_EQ(centre.X, from.X);
        EXPECT_EQ(0.f, to.X);
        EXPECT_TRUE(game->OnWidgetClicked(Widget(*scene, 3)));
        EXPECT_FALSE(game->PickRandomRemaining());
        EXPECT_EQ("init 0,SCENE_SETUP,AFTER_SCENE_SETUP,drag,baddrop,drag,drop 0,taking plug,clickonce", Events(*scene));
        Unload(app, scene);

        // The next visit: found objects hidden, their after-taking hooks run.
        app.time = 20000;
        scene = Load(app, "LOC/HO");
        EXPECT_FALSE(Widget(*scene, 3)->GetVisible());
        EXPECT_FALSE(Widget(*scene, 1)->GetVisible());
        EXPECT_EQ("init 0,SCENE_SETUP,AFTER_SCENE_SETUP,taken drawer", Events(*scene));
        Unload(app, scene);
    }));
    const auto log = ReadAppLog(base.Path());
    EXPECT_EQ(1, CountLines(log, "Script error in GameScene.WidgetClicked.HO.Taking")) << DumpLog(log);
    EXPECT_GE(CountContaining(log, "Script error in ScriptEngine.GenerateClassMember:HO_TAKING_40000000000000000000000000000003"), 1)
        << DumpLog(log);
}

// Mends: a first visit without objects stores no list and completes
// nothing; a saved state whose template went is passed over everywhere.
TEST(HiddenObjectGame, EmptyDataAndMissingTemplates) {
    TTempFolder base;
    WriteHoScene(base, "LOC/EMPTY", kPrevious, {});
    WriteHoScene(base, "LOC/HO", kScene, Plain(1, 2));
    ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost&) {
        CHoHost host;
        auto scene = Load(app, "LOC/EMPTY");
        EXPECT_FALSE(host.GetHiddenStates(Orv::StringToGuid<Orv::GUID_SCENE>(kPrevious), false));
        EXPECT_TRUE(host.completed.empty());
        Unload(app, scene);

        // A saved list whose first state names an object the data lost.
        const auto sceneUid = Orv::StringToGuid<Orv::GUID_SCENE>(kScene);
        Orv::CHiddenObjectIngame lost, one, two;
        lost.uid = H(99);
        one.uid = H(1);
        one.found = true;
        two.uid = H(2);
        *host.GetHiddenStates(sceneUid, true) = {lost, one, two};
        scene = Load(app, "LOC/HO");
        EXPECT_EQ(2u, scene->GetGame()->GetNameTable().size());
        EXPECT_TRUE(host.completed.empty());
        Orv::THiddenTemplatePtr hint = scene->GetGame()->PickRandomRemaining();
        ASSERT_TRUE(hint);
        EXPECT_EQ(H(2), hint->uid);
        // Skip passes over the lost state and completes the scene.
        scene->PlayerClickSkip();
        EXPECT_TRUE(State(sceneUid, 2)->found);
        EXPECT_FALSE(State(sceneUid, 99)->found);
        scene->Update(1749);
        EXPECT_TRUE(host.completed.empty());
        scene->Update(1);
        EXPECT_EQ(1u, host.completed.size());
        Unload(app, scene);
        // Now complete when entered: reported during the load.
        scene = Load(app, "LOC/HO");
        EXPECT_EQ(2u, host.completed.size());
        Unload(app, scene);
    }));
    const auto log = ReadAppLog(base.Path());
    EXPECT_EQ(1, CountContaining(log, "Resource not found: data/locations/LOC/EMPTY/hiddens.xml")) << DumpLog(log);
    EXPECT_EQ(1, CountContaining(log, "No hidden objects for loc/empty in data/locations/LOC/EMPTY/hiddens.xml"))
        << DumpLog(log);
}

// A continuation whose objects were all taken in the earlier variant has
// an empty list of its own: the list is kept (later visits build nothing)
// and the search is complete at once. Objects it carries over unfound from
// the earlier variant are still to be found first.
TEST(HiddenObjectGame, ContinuationWithNothingLeftCompletes) {
    struct TCase {
        const char* what;
        std::vector<unsigned> foundBefore;  // of the earlier variant's objects 1..3
        unsigned left;                       // the object still to find here, 0: none
    };
    const std::vector<TCase> cases = {
        {"everything found before", {1, 2, 3}, 0},
        {"one object carried over unfound", {1, 2}, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TTempFolder base;
        WriteHoScene(base, "LOC/HO1", kPrevious, Plain(1, 3));
        // The continuation offers the same objects as the earlier variant.
        WriteHoScene(base, "LOC/HO2", kScene, Plain(1, 3), std::string("prev_ho_scene_uid=\"") + kPrevious + "\"");
        ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost&) {
            CHoHost host;
            app.Data().m_sceneInfoCache.LoadStorage(Orv::TPathTemplate("data/locations"));
            const auto prev = Orv::StringToGuid<Orv::GUID_SCENE>(kPrevious);
            const auto sceneUid = Orv::StringToGuid<Orv::GUID_SCENE>(kScene);
            const std::vector<unsigned> found = c.foundBefore;
            *host.GetHiddenStates(prev, true) = MakeStates(
                {1, 2, 3}, [&](unsigned n) { return std::count(found.begin(), found.end(), n) > 0; },
                [](unsigned) { return true; });

            Orv::InitRandomWithSeed(5);
            app.time = 1000;
            auto scene = Load(app, "LOC/HO2");
            Orv::IHiddenObjectHost::TStateList* own = host.GetHiddenStates(sceneUid, false);
            ASSERT_TRUE(own);
            EXPECT_TRUE(own->empty());
            if (c.left) {
                EXPECT_TRUE(host.completed.empty());
                app.time = 2500;
                EXPECT_TRUE(scene->OnWidgetClick(Widget(*scene, c.left)));
                EXPECT_TRUE(host.GetHiddenStates(prev, false)->back().found);
                scene->Update(1749);
                EXPECT_TRUE(host.completed.empty());
                scene->Update(1);
            }
            ASSERT_EQ(1u, host.completed.size());
            EXPECT_EQ(sceneUid, host.completed[0]);
            Unload(app, scene);

            // The next visit keeps the empty list and is complete when entered.
            scene = Load(app, "LOC/HO2");
            EXPECT_TRUE(host.GetHiddenStates(sceneUid, false)->empty());
            EXPECT_EQ(2u, host.completed.size());
            Unload(app, scene);
        }));
        const auto log = ReadAppLog(base.Path());
        EXPECT_EQ(0, CountContaining(log, "No hidden objects for")) << DumpLog(log);
    }
}
