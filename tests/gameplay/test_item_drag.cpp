// Item drag and drop in the application, with the real quest engine, real
// item-drop scripts in a real interpreter and the inventories over a real
// items.xml: picking up, a bad drop with its hint, the right-press cancel,
// a use that completes its quest, a kept item, a group item with missing
// parts, a failed magic item, combining two map halves, the hint picks, the
// strips rebuilt when the player changes or a scene sends the player back
// during a drag, and the script rows of the drag.
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/python.hpp>
#include <unistd.h>

#include "InventoryTestSupport.h"
#include "Scenery/scene/GameScene.h"
#include "app/Application.h"
#include "data/Quest.h"
#include "platform/Random.h"
#include "scripting/ScriptEngine.h"
#include "bindings/ScriptModules.h"
#include "support/EnvGuard.h"
#include "support/TempFolder.h"

using namespace InvTest;
using Orv::TVec2f;

namespace {

const char* const kHall = "5a3e0002-0000-4000-8000-000000000002";
const char* const kBox = "3d000002-0000-4000-8000-0000000000b1";
const char* const kStatue = "3d000002-0000-4000-8000-0000000000b2";

// The interface scene of the fixture's UI/INV: strips and tooltip from its
// data, the dragged item kept under the pointer, every request recorded.
class CUiDragScene : public Orv::CBaseScene, public CRecordingTooltips {
public:
    void OnSceneLoad() override {
        Orv::CBaseScene::OnSceneLoad();
        Orv::GetSceneHost().SyncInventories();
    }
    bool OnSceneMouseMove(const irr::core::vector2df& p) override {
        if (Orv::IWidget* w = Orv::GetSceneHost().GetDraggedItem())
            MoveDraggedItem(w);
        return Orv::CBaseScene::OnSceneMouseMove(p);
    }
    Orv::IWidget* Find(const std::string& id) {
        std::list<Orv::CWidget*> found;
        FindWidgetsById(id, found);
        return found.empty() ? nullptr : found.front();
    }
    Orv::IWidget* GetInventoryStrip() override { return Find("Inventory"); }
    Orv::IWidget* GetMagicInventoryStrip() override { return Find("MagicInventory"); }
    void MoveDraggedItem(Orv::IWidget* item) override {
        auto* view = dynamic_cast<Orv::IInventoryItemView*>(item);
        const float* m = Orv::g_Application->GetMousePosition();
        if (Orv::IWidget* strip = view ? view->GetOwnStrip() : nullptr)
            item->SetPosition(strip->PointScreenToLocalV(
                TVec2f(m[0] - item->GetWidth() * 0.5f, m[1] - item->GetHeight() * 0.5f)));
    }
};

class CDragApp : public Orv::CApplication {
public:
    CDragApp() : Orv::CApplication(L"Test", "QuillmoorGame", "Brackwater", "") {
        SetScriptModules(Orv::Scripting::BuiltinModules());
        GetSceneClasses().SetTypeClass(Generated::SceneType_interface, &Orv::MakeScene<CUiDragScene>);
    }
    void LoadQuests() override { Orv::Quest::LoadQuests("data/locations/KESTRA"); }

    CUiDragScene& Ui() { return *dynamic_cast<CUiDragScene*>(GetScene(Orv::UI)); }
    Orv::CBaseScene& Hall() { return *dynamic_cast<Orv::CBaseScene*>(GetScene(Orv::SCENE)); }
    Orv::CInventory& Inv() { return GetSavedGame()->GetInventory(); }

    void Mouse(Orv::EInputEventType type, float x, float y) { SendMouse(*this, type, x, y); }
    // A left press on the item's widget (the pointer rests on it first).
    void Pick(unsigned item) {
        Orv::CInventoryItemWidget* w = GetSavedGame()->FindInventoryForItem(I(item)).FindItemWidget(I(item));
        ASSERT_TRUE(w) << item;
        const TVec2f c = w->GetCenter();
        Mouse(Orv::MOUSE_MOVE, c.X, c.Y);
        Orv::GetSceneHost().SetHoveredWidget(w);
        Mouse(Orv::LMOUSE_DOWN, c.X, c.Y);
        ASSERT_EQ(w, GetDraggedItem());
    }
    // The pointer moves to the point and presses there.
    void DropAt(float x, float y) { Mouse(Orv::LMOUSE_DOWN, x, y); }
    std::string Events() {
        namespace bp = boost::python;
        bp::object events = Hall().GetScriptModule().attr("EVENTS");
        return bp::extract<std::string>(bp::str(",").attr("join")(events))();
    }
};

void WriteDragFixture(const OrvTest::TTempFolder& base) {
    WriteItemFixture(base);
    base.Write("scripts/pystartup.py", "");
    WriteInterfaceWithStrips(base);
    base.Write("scripts/UI_INV.py", "class UI_INV:\n    def __init__(self, layer):\n        pass\n");
    base.Write("data/locations/KESTRA/HALL/scene.xml", std::string("<Scene uid=\"") + kHall + "\" scenetype=\"none\"/>");
    base.Write("data/locations/KESTRA/HALL/widgets.xml",
               std::string("<Scene>"
                           "<Widget uid=\"") + kBox + "\" id=\"box\" xy=\"600;300\" size=\"100;100\" vis=\"True\" cli=\"True\" cursor=\"hand\"/>"
               "<Widget uid=\"" + kStatue + "\" id=\"statue\" xy=\"900;300\" size=\"100;100\" vis=\"True\" cli=\"True\"/>"
               "</Scene>");
    auto drop = [](unsigned n, const char* target, const std::string& name) {
        return "<ItemDrop uid=\"00000000-0000-0000-0000-0000000000" + std::to_string(10 + n) + "\" draguid=\"" + IText(n) +
               "\" dropuid=\"" + target + "\" s_drop=\"EVENTS.append('drop " + name + "')\" s_baddrop=\"EVENTS.append('bad " +
               name + "')\"/>";
    };
    base.Write("data/locations/KESTRA/HALL/info_itemdrop.xml",
               "<Scene>" + drop(OILCAN, kBox, "oilcan") + drop(KEY, kStatue, "key") + drop(COINS, kBox, "coins") +
                   drop(RING, kBox, "ring") + "</Scene>");
    base.Write("scripts/KESTRA_HALL.py",
               "EVENTS = []\n"
               "class KESTRA_HALL:\n"
               "    def __init__(self, layer):\n"
               "        pass\n"
               "    def MULTI_USE(self, item, widget):\n"
               "        EVENTS.append('multi %s %s' % (item, widget))\n");
    auto quest = [](const std::string& file, const std::string& n, unsigned item) {
        return std::make_pair(file, "<Quest uid=\"0c0a0000-0000-4000-8000-00000000000" + n + "\" id=\"use " + n +
                                        "\" vis=\"True\" scene=\"" + kHall + "\" obj=\"useitem\" objparam=\"" +
                                        IText(item) + "\"/>");
    };
    for (const auto& [file, text] : {quest("can.xml", "1", OILCAN), quest("key.xml", "2", KEY),
                                     quest("coins.xml", "3", COINS), quest("ring.xml", "4", RING)})
        base.Write("data/locations/KESTRA/quests/" + file, text);
    base.Write("data/locations/KESTRA/strings/hints.xml",
               "<Strings>"
               "<String uid=\"d662dce9-6608-443b-83bc-b79330053b54\" type=\"A1\" en=\"Not here.\"/>"
               "<String uid=\"d662dce9-6608-443b-83bc-b79330053b54\" type=\"A2\" en=\"That does nothing.\"/>"
               "<String uid=\"8f9422ab-589d-461b-a993-9e884e134802\" type=\"BAD_MAG_ITEM_DROP3\" en=\"The ring stays cold.\"/>"
               "<String uid=\"a662dce9-6608-443b-83bc-b79330053b54\" type=\"C1\" en=\"Something is missing.\"/>"
               "</Strings>");
}

// Runs body in a forked child: the application over the fixture, the
// interface and the hall loaded, the quests checked once.
int RunDragChild(const OrvTest::TTempFolder& base, const std::function<void(CDragApp&)>& body) {
    return OrvTest::RunInChild([&] {
        OrvTest::CTempDir home("orv_drag_home");
        OrvTest::CEnvGuard env;
        env.Set("HOME", home.Path());
        env.Set("XDG_DATA_HOME", home.Path() + "/share");
        ASSERT_EQ(0, chdir(base.Path().c_str()));
        CDragApp app;
        app.SetBaseDirectory(base.Path());
        app.SetFadeValue(0.f);  // no fade-in: input goes through at once
        ASSERT_TRUE(app.ChangeSceneNow(Orv::UI, "ui/inv"));
        ASSERT_TRUE(app.ChangeSceneNow(Orv::SCENE, "kestra/hall"));
        app.GetSavedGame()->GetQuestEngine().CheckQuests();
        body(app);
    });
}

} // namespace

TEST(ItemDrag, BadDropCancelAndUse) {
    OrvTest::TTempFolder base;
    WriteDragFixture(base);
    ASSERT_EQ(0, RunDragChild(base, [](CDragApp& app) {
        Orv::InitRandomWithSeed(7);
        Orv::CInventoryItemWidget* w = app.Inv().AddItem(I(OILCAN), true, false);
        ASSERT_TRUE(w);
        app.Pick(OILCAN);
        EXPECT_EQ(1.5f, w->GetScaleX());
        EXPECT_FALSE(w->IsShadowEnabled());
        EXPECT_TRUE(app.IsExternalDragActive());

        // The floor: the item flies back to its cell, a list-A hint shows.
        app.DropAt(300.f, 200.f);
        EXPECT_EQ(nullptr, app.GetDraggedItem());
        EXPECT_FALSE(app.IsExternalDragActive());
        EXPECT_TRUE(app.Ui().Called("fly oilcan ItemWidget to 26,26"));
        // Of list A's two entries only the first can show.
        EXPECT_TRUE(app.Ui().Called("show upper_tooltip Not here."));
        EXPECT_FALSE(app.Ui().Called("show upper_tooltip That does nothing."));
        EXPECT_TRUE(app.Ui().Called("hide upper_tooltip 6000"));
        EXPECT_EQ("bad oilcan", app.Events());

        // A right press: back again, the scenes' drags cancelled, no flag.
        app.Ui().calls.clear();
        app.Pick(OILCAN);
        app.Mouse(Orv::RMOUSE_DOWN, 300.f, 200.f);
        EXPECT_EQ(nullptr, app.GetDraggedItem());
        EXPECT_FALSE(app.IsExternalDragActive());
        EXPECT_TRUE(app.Ui().Called("fly oilcan ItemWidget"));
        EXPECT_TRUE(w->GetVisible());

        // On the box: the drop script, the quest, and the can is gone.
        app.Pick(OILCAN);
        app.DropAt(650.f, 350.f);
        EXPECT_EQ(nullptr, app.GetDraggedItem());
        EXPECT_EQ("bad oilcan,drop oilcan", app.Events());
        EXPECT_TRUE(app.GetSavedGame()->GetQuestEngine().IsItemUsed(I(OILCAN)));
        EXPECT_TRUE(app.GetSavedGame()->GetQuestEngine().IsQuestCompleted(
            Orv::StringToGuid<Orv::GUID_QUEST>("0c0a0000-0000-4000-8000-000000000001")));
        EXPECT_FALSE(app.Inv().HasItem(I(OILCAN)));
        EXPECT_TRUE(app.Ui().GetInventoryStrip()->GetChildren().empty());
    }));
}

// A box on the pop-up layer keeps a right press from the layers below,
// even one its script takes during a drag: the hall hears nothing and the
// item stays in hand until the box is gone.
TEST(ItemDrag, APopUpKeepsTheRightPressFromTheLayersBelow) {
    OrvTest::TTempFolder base;
    WriteDragFixture(base);
    base.Write("data/locations/UI/MSGBOX/scene.xml",
               "<Scene uid=\"5a3e0002-0000-4000-8000-0000000000f1\" scenetype=\"none\"/>");
    base.Write("data/locations/UI/MSGBOX/widgets.xml", "<Scene/>");
    base.Write("scripts/UI_MSGBOX.py", "class UI_MSGBOX:\n"
                                       "    def __init__(self, layer):\n"
                                       "        pass\n"
                                       "    def RMOUSE_DOWN(self, pos):\n"
                                       "        return True\n");
    base.Write("scripts/KESTRA_HALL.py", "EVENTS = []\n"
                                         "class KESTRA_HALL:\n"
                                         "    def __init__(self, layer):\n"
                                         "        pass\n"
                                         "    def RMOUSE_DOWN(self, pos):\n"
                                         "        EVENTS.append('right press')\n"
                                         "        return False\n");
    ASSERT_EQ(0, RunDragChild(base, [](CDragApp& app) {
        Orv::CInventoryItemWidget* w = app.Inv().AddItem(I(OILCAN), true, false);
        ASSERT_TRUE(w);
        app.Pick(OILCAN);
        ASSERT_TRUE(app.ChangeSceneNow(Orv::POPUPS, "ui/msgbox"));
        ASSERT_TRUE(app.GetScene(Orv::POPUPS));
        app.Mouse(Orv::RMOUSE_DOWN, 300.f, 200.f);
        EXPECT_EQ("", app.Events());
        EXPECT_EQ(w, app.GetDraggedItem());

        app.DestroyScene(Orv::POPUPS);
        app.Render();
        ASSERT_FALSE(app.GetScene(Orv::POPUPS));
        app.Mouse(Orv::RMOUSE_DOWN, 300.f, 200.f);
        EXPECT_EQ("right press", app.Events());
        EXPECT_EQ(nullptr, app.GetDraggedItem());
    }));
}

TEST(ItemDrag, KeptGroupMagicAndCombinedItems) {
    OrvTest::TTempFolder base;
    WriteDragFixture(base);
    ASSERT_EQ(0, RunDragChild(base, [](CDragApp& app) {
        // A kept item, half transparent while dragged: not used.
        Orv::CInventoryItemWidget* key = app.Inv().AddItem(I(KEY), true, false);
        app.Pick(KEY);
        key->SetAlpha(120);
        app.DropAt(950.f, 350.f);
        EXPECT_EQ(key, app.GetDraggedItem());
        EXPECT_FALSE(app.GetSavedGame()->GetQuestEngine().IsItemUsed(I(KEY)));
        // Opaque: the scene's MULTI_USE takes it; the statue stays unclickable.
        key->SetAlpha(255);
        app.DropAt(950.f, 350.f);
        EXPECT_EQ("multi key statue", app.Events());
        app.Mouse(Orv::RMOUSE_DOWN, 10.f, 10.f);
        ASSERT_EQ(nullptr, app.GetDraggedItem());

        // A group item with parts missing: a list-C hint, no use.
        app.Inv().AddItem(I(COIN1), true, false);
        app.Inv().AddItem(I(COINS), true, false);
        app.Ui().calls.clear();
        app.Pick(COINS);
        app.DropAt(650.f, 350.f);
        EXPECT_TRUE(app.Ui().Called("show upper_tooltip Something is missing.")) << app.Ui().calls.size();
        EXPECT_FALSE(app.GetSavedGame()->GetQuestEngine().IsItemUsed(I(COINS)));

        // A magic item that fails: the string of its slot.
        app.GetSavedGame()->GetMagicInventory().AddItem(I(RING), true, false);
        app.Ui().calls.clear();
        app.Pick(RING);
        app.DropAt(300.f, 200.f);
        EXPECT_TRUE(app.Ui().Called("show upper_tooltip The ring stays cold."));

        // One map half on the other: combined without any quest.
        app.Inv().AddItem(I(MAP_L), true, false);
        Orv::CInventoryItemWidget* right = app.Inv().AddItem(I(MAP_R), true, false);
        const TVec2f target = right->GetCenter();
        app.Pick(MAP_L);
        app.DropAt(target.X, target.Y);
        EXPECT_EQ(nullptr, app.GetDraggedItem());
        EXPECT_TRUE(app.Ui().Called("combine map_right ItemWidget"));
        EXPECT_TRUE(app.Inv().HasItem(I(MAP)));
        EXPECT_FALSE(app.Inv().HasItem(I(MAP_L)));
        EXPECT_FALSE(app.Inv().HasItem(I(MAP_R)));
    }));
}

// The hints come from the C library's generator modulo one less than the
// count: over many seeds every entry but the last shows; a single entry
// shows as it is; an empty list gives none.
TEST(ItemDrag, HintsNeverShowTheLastEntryAndScriptRowsAddToTheirInventory) {
    OrvTest::TTempFolder base;
    WriteDragFixture(base);
    ASSERT_EQ(0, RunDragChild(base, [](CDragApp& app) {
        struct TCase {
            size_t count;
            std::set<size_t> shown;
        };
        for (const TCase& c : std::vector<TCase>{{1, {0}}, {2, {0}}, {3, {0, 1}}, {5, {0, 1, 2, 3}}}) {
            std::vector<Orv::TIntlText> list(c.count);
            for (size_t i = 0; i < c.count; ++i)
                list[i].text = "hint " + std::to_string(i);
            std::set<size_t> shown;
            for (unsigned seed = 1; seed <= 64; ++seed) {
                std::srand(seed);
                for (int draw = 0; draw < 8; ++draw) {
                    const Orv::TIntlText* hint = app.GetItemDrag().PickHint(list);
                    ASSERT_TRUE(hint) << c.count;
                    shown.insert(static_cast<size_t>(hint - list.data()));
                }
            }
            EXPECT_EQ(c.shown, shown) << c.count;
        }
        // The lists read from the game's strings.
        std::srand(1234);
        const auto& a = app.GetItemDrag().GetDropHints('A');
        ASSERT_EQ(2u, a.size());
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ("Not here.", app.GetItemDrag().PickHint(a)->text);
        EXPECT_EQ("Something is missing.", app.GetItemDrag().PickHint(app.GetItemDrag().GetDropHints('C'))->text);
        EXPECT_EQ(nullptr, app.GetItemDrag().PickHint({}));
        EXPECT_EQ(nullptr, app.BadMagicItemDrop(4));

        // The script rows: a bad uid adds nothing; a good one adds to the
        // item's own inventory (found, with sound).
        namespace bp = boost::python;
        bp::object main = bp::import("__main__");
        bp::exec(("import orv\norv.AddItem('not a uid')\norv.AddItem('" + IText(RING) + "')\norv.AddItem('" +
                  IText(OILCAN) + "')\norv.RemoveItem('" + IText(OILCAN) + "')\n")
                     .c_str(),
                 main.attr("__dict__"));
        EXPECT_EQ(0u, app.Inv().GetSlots().size());
        EXPECT_TRUE(app.GetSavedGame()->GetMagicInventory().HasItem(I(RING)));
        EXPECT_TRUE(app.GetSavedGame()->GetQuestEngine().IsItemFound(I(OILCAN)));
    }));
}

// A kept item dropped on its target: the target closes and the scene's
// MULTI_USE may take the use; without it, a multiquest item is used, any
// other stays dragged and its target stays closed, so that the next drop
// there fails with a hint and the item goes back.
TEST(ItemDrag, AKeptItemsTargetStaysClosedUnlessTheUseIsMade) {
    struct TCase {
        const char* what;
        bool multiUse;       // the hall's script has MULTI_USE
        bool multiquest;     // the key's item record
        bool usedAtOnce;     // the first drop uses the key
        const char* events;  // after both drops
    };
    const std::vector<TCase> cases = {
        {"taken by MULTI_USE", true, false, false, "multi key statue,bad key"},
        {"no MULTI_USE, kept", false, false, false, "bad key"},
        {"no MULTI_USE, multiquest", false, true, true, "drop key"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        OrvTest::TTempFolder base;
        WriteDragFixture(base);
        if (!c.multiUse)
            base.Write("scripts/KESTRA_HALL.py",
                       "EVENTS = []\n"
                       "class KESTRA_HALL:\n"
                       "    def __init__(self, layer):\n"
                       "        pass\n");
        if (c.multiquest) {
            std::string items = ItemsXml();
            const size_t at = items.find("consume=\"False\"");
            ASSERT_NE(std::string::npos, at);
            items.insert(at, "multiquest=\"True\" ");
            base.Write("data/locations/KESTRA/items.xml", items);
        }
        ASSERT_EQ(0, RunDragChild(base, [&c](CDragApp& app) {
            Orv::CInventoryItemWidget* key = app.Inv().AddItem(I(KEY), true, false);
            ASSERT_TRUE(key);
            Orv::IWidget* statue = app.Hall().FindWidget(Orv::StringToGuid<Orv::GUID_WIDGET>(kStatue));
            ASSERT_TRUE(statue);
            app.Pick(KEY);
            app.DropAt(950.f, 350.f);
            EXPECT_FALSE(statue->GetClickable());
            EXPECT_EQ(c.usedAtOnce, app.GetSavedGame()->GetQuestEngine().IsItemUsed(I(KEY)));
            if (c.usedAtOnce) {
                EXPECT_EQ(nullptr, app.GetDraggedItem());
            } else {
                EXPECT_EQ(key, app.GetDraggedItem());
                // Again on the closed statue: a failure with its hint.
                app.Ui().calls.clear();
                app.DropAt(950.f, 350.f);
                EXPECT_EQ(nullptr, app.GetDraggedItem());
                EXPECT_TRUE(app.Ui().Called("fly key ItemWidget"));
                EXPECT_TRUE(app.Ui().Called("show upper_tooltip Not here."));
                EXPECT_FALSE(statue->GetClickable());
                EXPECT_FALSE(app.GetSavedGame()->GetQuestEngine().IsItemUsed(I(KEY)));
            }
            EXPECT_EQ(c.events, app.Events());
        }));
    }
}

// A scene that sends the player back while an item is dragged cancels the
// drag and builds both strips again: the item sits in its cell at its
// fitting scale at once, not at the pointer where it was carried. Without a
// drag the strips are left as they are.
TEST(ItemDrag, GoingBackDuringADragRebuildsBothStrips) {
    struct TCase {
        const char* what;
        unsigned item;
        bool magic;
    };
    for (const TCase& c : {TCase{"normal item", OILCAN, false}, TCase{"magic item", RING, true}}) {
        SCOPED_TRACE(c.what);
        OrvTest::TTempFolder base;
        WriteDragFixture(base);
        const char* const yard = "5a3e0004-0000-4000-8000-000000000004";
        base.Write("data/locations/KESTRA/YARD/scene.xml", std::string("<Scene uid=\"") + yard + "\" scenetype=\"none\"/>");
        base.Write("data/locations/KESTRA/YARD/widgets.xml", "<Scene/>");
        base.Write("data/locations/KESTRA/navigation.xml",
                   std::string("<StorylineGraph><Edges><Edge uid=\"0000001e-0000-0000-0000-000000000001\" id=\"in\" "
                               "startuid=\"") + yard + "\" startw=\"3d000004-0000-4000-8000-000000000001\" enduid=\"" +
                       kHall + "\" endw=\"3d000004-0000-4000-8000-000000000002\"/></Edges></StorylineGraph>");
        ASSERT_EQ(0, RunDragChild(base, [&c](CDragApp& app) {
            auto& hall = dynamic_cast<Orv::CBaseGameScene&>(app.Hall());
            Orv::CInventory& inv = c.magic ? app.GetSavedGame()->GetMagicInventory() : app.Inv();
            ASSERT_TRUE(inv.AddItem(I(c.item), true, false));
            const Orv::CInventoryItem& item = *inv.FindItemWidget(I(c.item))->GetItem();

            app.Pick(c.item);
            ASSERT_EQ(1.5f, app.GetDraggedItem()->GetScaleX());
            hall.NavigateBack();
            EXPECT_EQ(nullptr, app.GetDraggedItem());
            EXPECT_FALSE(app.IsExternalDragActive());
            Orv::CInventoryItemWidget* cell = inv.FindItemWidget(I(c.item));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->GetFitScale(), cell->GetScaleX());
            EXPECT_EQ(inv.GetItemPosition(item), cell->GetPosition());
            EXPECT_TRUE(cell->GetVisible());

            // No drag: nothing is rebuilt, a widget's own state stays.
            cell->SetScaleXY(2.f, 2.f);
            hall.NavigateBack();
            EXPECT_EQ(cell, inv.FindItemWidget(I(c.item)));
            EXPECT_EQ(2.f, cell->GetScaleX());
        }));
    }
}

TEST(ItemDrag, ChangingPlayerRebuildsTheStripsAndMergesGroups) {
    OrvTest::TTempFolder base;
    WriteDragFixture(base);
    ASSERT_EQ(0, RunDragChild(base, [](CDragApp& app) {
        auto strip = [&app] {
            std::vector<std::string> ids;
            for (Orv::IWidget* w : app.Ui().GetInventoryStrip()->GetChildren())
                ids.push_back(w->id);
            return ids;
        };
        app.ChangePlayer("Ann", Orv::EDifficulty::NORMAL);
        for (unsigned n : {OILCAN, COIN1, COIN2, MAP_L})
            app.Inv().AddItem(I(n), true, false);
        app.GetSavedGame()->GetMagicInventory().AddItem(I(RING), true, false);
        ASSERT_EQ(4u, strip().size());
        app.Update(16);  // a moment of play, so that the change saves it

        // Another player: both strips empty.
        app.ChangePlayer("Ben", Orv::EDifficulty::NORMAL);
        EXPECT_TRUE(strip().empty());
        EXPECT_TRUE(app.Ui().GetMagicInventoryStrip()->GetChildren().empty());

        // Back to the first: her items in their cells, the found coins
        // merged into their group at once; the magic strip stays empty, as
        // the magic inventory is not kept in the save.
        app.ChangePlayer("Ann", Orv::EDifficulty::NORMAL);
        std::map<float, std::string> cells;
        for (Orv::IWidget* w : app.Ui().GetInventoryStrip()->GetChildren())
            cells[w->GetX()] = w->id;
        EXPECT_EQ((std::map<float, std::string>{{1.f, "oilcan ItemWidget"}, {90.f, "coins ItemWidget"},
                                                 {179.f, "map_left ItemWidget"}}),
                  cells);
        auto* coins = dynamic_cast<Orv::CNumericInvItemWidget*>(app.Inv().FindItemWidget(I(COINS)));
        ASSERT_TRUE(coins);
        EXPECT_EQ("2/3", coins->GetCountText());
        EXPECT_TRUE(app.Ui().GetMagicInventoryStrip()->GetChildren().empty());
    }));
}

TEST(ItemDrag, ScriptRowsHideCancelAndFinishTheDrag) {
    OrvTest::TTempFolder base;
    WriteDragFixture(base);
    ASSERT_EQ(0, RunDragChild(base, [](CDragApp& app) {
        namespace bp = boost::python;
        bp::object ns = bp::import("__main__").attr("__dict__");
        auto run = [&ns](const std::string& code) { bp::exec(("import orv, scenery\n" + code).c_str(), ns, ns); };
        auto flag = [&ns](const char* name) { return bp::extract<bool>(ns[name])(); };

        Orv::CInventoryItemWidget* w = app.Inv().AddItem(I(OILCAN), true, false);
        ASSERT_TRUE(w);
        run("idle = orv.IsDragDropActive()");
        EXPECT_FALSE(flag("idle"));
        app.Pick(OILCAN);
        // Hidden while dragged, and back from the given time on.
        run("active = orv.IsDragDropActive()\norv.DragWStopRender(250)");
        EXPECT_TRUE(flag("active"));
        EXPECT_EQ(0, w->GetAlpha());
        EXPECT_EQ(1u, w->GetAnimatorCount());

        // Cancelled by a script: no drag, no flag; the next input sees none.
        run("orv.CancelDrag()");
        EXPECT_EQ(nullptr, app.GetDraggedItem());
        EXPECT_FALSE(app.IsExternalDragActive());
        app.Mouse(Orv::LMOUSE_UP, 10.f, 10.f);
        run("after = orv.IsDragDropActive()");
        EXPECT_FALSE(flag("after"));

        // Finished by a script on the box: a bad argument is refused, a
        // widget runs the drop script and the use, and the can is gone.
        app.Pick(OILCAN);
        run("try:\n    orv.FinalizeItemUse(5)\n    refused = False\nexcept TypeError:\n    refused = True\n");
        EXPECT_TRUE(flag("refused"));
        EXPECT_EQ(w, app.GetDraggedItem());
        run("orv.FinalizeItemUse(scenery.QueryWidget(0, 'box'))");
        EXPECT_EQ(nullptr, app.GetDraggedItem());
        EXPECT_EQ("drop oilcan", app.Events());
        EXPECT_TRUE(app.GetSavedGame()->GetQuestEngine().IsItemUsed(I(OILCAN)));
        EXPECT_FALSE(app.Inv().HasItem(I(OILCAN)));
        EXPECT_TRUE(app.Ui().GetInventoryStrip()->GetChildren().empty());
    }));
}

// The application keeps the record of the last drag, and with it the drop
// scripts made from the hall's class. It lets them go with the scenes, while
// the interpreter still runs: what the hall's class holds is released then,
// its finaliser included.
TEST(ItemDrag, TheLastDropRecordGoesBeforeTheInterpreterEnds) {
    OrvTest::TTempFolder base;
    WriteDragFixture(base);
    const std::string marker = base.Path() + "/released";
    base.Write("scripts/KESTRA_HALL.py",
               "EVENTS = []\n"
               "class Kept:\n"
               "    def __del__(self, _open=open, _path='" + marker + "'):\n"
               "        with _open(_path, 'w') as f:\n"
               "            f.write('released')\n"
               "class KESTRA_HALL:\n"
               "    KEPT = Kept()\n"
               "    def __init__(self, layer):\n"
               "        pass\n");
    ASSERT_EQ(0, RunDragChild(base, [](CDragApp& app) {
        ASSERT_TRUE(app.Inv().AddItem(I(OILCAN), true, false));
        app.Pick(OILCAN);
        app.DropAt(300.f, 200.f);
        EXPECT_EQ("bad oilcan", app.Events());
        EXPECT_TRUE(app.GetItemDrag().GetDragRecord());
    }));
    EXPECT_EQ("released", OrvTest::ReadWholeFile(marker));
}
