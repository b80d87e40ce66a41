// The drop rules of the item drag on their own: CItemDrag over a small host
// that answers from the inventory bench (a real items.xml, a real saved
// game, the interface stand-in) and records what the drag asks of the
// game, with a scene whose item-drop record names a statue. No application,
// no interpreter: the rules are what decides between a use, a kept item
// that closes its target, and a failure with its hint.
#include <boost/make_shared.hpp>

#include "InventoryTestSupport.h"
#include "gameplay/ItemDrag.h"
#include "support/TempFolder.h"

using namespace InvTest;

namespace {

const GuidT<Orv::GUID_SCENE> kHallUid(0x5a3e0002u, 0, 0, 2);
const GuidT<Orv::GUID_WIDGET> kStatueUid(0x3d000002u, 0, 0, 0xb2);

// A game scene with one clickable statue at (600, 300), 100 by 100.
class CHall : public Orv::CBaseScene {
public:
    CHall() {
        uid = kHallUid;
        statue = new Orv::CWidget(this, nullptr, "");
        statue->id = "statue";
        statue->uid = kStatueUid;
        statue->SetPositionXY(600.f, 300.f);
        statue->SetWidth(100.f);
        statue->SetHeight(100.f);
        statue->SetVisible(true);
        statue->SetClickable(true);
        GetWidgets().GetDrawList().push_back(statue);
        GetWidgets().Add(statue);
    }
    // The item-drop record that names the statue as the item's target.
    void AddDropRecord(unsigned item) {
        auto r = boost::make_shared<Orv::CDragDropInventoryInfo>();
        r->draguid = I(item);
        r->dropuid = kStatueUid;
        GetItemDropRecords().push_back(r);
    }
    Orv::CWidget* statue = nullptr;
};

// The game as the drag sees it: the bench's saved game, its UI layer and
// the hall, a pointer the test places; what the drag tells the game is
// recorded.
class CFakeDragHost : public Orv::IItemDragHost {
public:
    CFakeDragHost(TBench& bench, CHall& hall) : m_bench(bench), m_hall(hall) {}

    Orv::IInventoryOwner* GetSavedGame() override { return &m_bench.game; }
    Orv::CInventory* GetInventory() override { return &m_bench.game.GetInventory(); }
    Orv::CInventory* FindInventoryForItem(const GuidT<Orv::GUID_INVENTORY_ITEM>& item) override {
        return &m_bench.game.FindInventoryForItem(item);
    }
    bool IsItemUseExpected(const GuidT<Orv::GUID_INVENTORY_ITEM>&, const GuidT<Orv::GUID_SCENE>& scene) override {
        return useExpected && scene == kHallUid;
    }
    void OnItemUsed(const GuidT<Orv::GUID_INVENTORY_ITEM>& item) override {
        calls.push_back("used " + Name(item));
        m_bench.game.GetQuestEngine().OnItemUsed(item);
    }
    void OnMultiUseItemUsed(const GuidT<Orv::GUID_INVENTORY_ITEM>& item, const GuidT<Orv::GUID_WIDGET>& target) override {
        calls.push_back("used " + Name(item) + " on " + (target == kStatueUid ? "statue" : "?"));
    }
    void SyncInventories() override { calls.push_back("sync"); }
    Orv::CGameData& GetGameData() override { return m_bench.app.Data(); }
    Orv::IScene* GetScene(int layer) override {
        return layer == Orv::UI ? static_cast<Orv::IScene*>(&m_bench.ui) : layer == Orv::SCENE ? &m_hall : nullptr;
    }
    Orv::CBaseScene* GetDropScene() override { return &m_hall; }
    const float* GetMousePosition() override { return mouse; }
    Orv::IWidget* GetHoveredWidget() override { return hovered; }
    Orv::IWidget* GetLastClickedWidget() override { return nullptr; }
    void BeginDrag(Orv::IWidget* widget, float x, float y, const Orv::TDragDropInventoryInfoPtr& record) override {
        drag->BeginDrag(widget, x, y, record);
    }
    bool IsDragDropActive() override { return false; }
    void SetExternalDragActive(bool on) override { external = on; }
    void PlaySoundEvent(const std::string& code) override { calls.push_back("sound " + code); }

    std::string Name(const GuidT<Orv::GUID_INVENTORY_ITEM>& item) {
        Orv::CItemTreeStorage::TNode* node = m_bench.app.Data().m_items.Find(item);
        return node && node->GetValue() ? node->GetValue()->Id : "?";
    }

    Orv::CItemDrag* drag = nullptr;
    bool useExpected = true;
    float mouse[2] = {0.f, 0.f};
    Orv::IWidget* hovered = nullptr;
    bool external = false;
    std::vector<std::string> calls;

private:
    TBench& m_bench;
    CHall& m_hall;
};

// The three hint lists as the game's strings hold them.
void AddHints(Orv::CIntlString& strings) {
    auto add = [&strings](const char* group, const char* type, const char* text) {
        Orv::TIntlText t;
        t.type = type;
        t.text = text;
        (*strings.GetGroup(Orv::GuidFromString(group), true))[type] = t;
    };
    add("d662dce9-6608-443b-83bc-b79330053b54", "A1", "Not here.");
    add("d662dce9-6608-443b-83bc-b79330053b54", "A2", "That does nothing.");
    add("8f9422ab-589d-461b-a993-9e884e134802", "BAD_MAG_ITEM_DROP3", "The ring stays cold.");
    add("a662dce9-6608-443b-83bc-b79330053b54", "C1", "Something is missing.");
}

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : "|") + p;
    return out;
}

} // namespace

// Each case picks one item up with the pointer over the statue (or beside
// it) and drops it there: a consumed item is used on its target; a kept
// item closes its target and stays dragged, unless it is half transparent
// (nothing happens) or a multiquest item (then it is used, and leaves the
// inventory as no quest waits for it any more); a use no quest
// waits for, a miss, a group with parts missing and a magic item fail: the
// item flies back with the bad-drop sound and the hint of its list.
TEST(ItemDropRules, UsesKeptItemsAndFailuresWithTheirHints) {
    struct TCase {
        const char* what;
        unsigned item;
        bool multiquest;    // the key's item record
        bool useExpected;   // a quest of the hall waits for the use
        int alpha;          // of the dragged widget
        float x, y;         // where the pointer picks up and drops
        bool consumed;      // DropDraggedItem's answer
        bool stillDragged;
        bool statueClickable;
        const char* calls;  // what the drag told the game
        const char* hint;   // the tooltip shown, or ""
        bool stillHeld;
    };
    const std::vector<TCase> cases = {
        {"a consumed item", OILCAN, false, true, 255, 650.f, 350.f, true, false, true,
         "used oilcan|used oilcan on statue|sync", "", false},
        {"a kept item, half transparent", KEY, false, true, 120, 650.f, 350.f, false, true, true, "", "", true},
        {"a kept item", KEY, false, true, 255, 650.f, 350.f, false, true, false, "", "", true},
        {"a kept multiquest item", KEY, true, true, 255, 650.f, 350.f, true, false, false,
         "used key|used key on statue|sync", "", false},
        {"a use no quest waits for", OILCAN, false, false, 255, 650.f, 350.f, true, false, true, "sound use_bad",
         "Not here.", true},
        {"a miss", OILCAN, false, true, 255, 300.f, 150.f, true, false, true, "sound use_bad", "Not here.", true},
        {"a group with parts missing", COINS, false, true, 255, 650.f, 350.f, true, false, true, "sound use_bad",
         "Something is missing.", true},
        {"a magic item", RING, false, false, 255, 650.f, 350.f, true, false, true, "sound use_bad",
         "The ring stays cold.", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        OrvTest::TTempFolder base;
        WriteItemFixture(base);
        if (c.multiquest) {
            std::string items = ItemsXml();
            const size_t at = items.find("consume=\"False\"");
            ASSERT_NE(std::string::npos, at);
            items.insert(at, "multiquest=\"True\" ");
            base.Write("data/locations/KESTRA/items.xml", items);
        }
        TBench bench(base.Path());
        CHall hall;
        hall.AddDropRecord(c.item);
        CFakeDragHost host(bench, hall);
        Orv::CItemDrag drag(host);
        host.drag = &drag;
        host.useExpected = c.useExpected;
        AddHints(bench.app.Data().m_strings);
        drag.LoadDropHints(bench.app.Data().m_strings);

        if (c.item == COINS)
            ASSERT_TRUE(bench.Inv().AddItem(I(COIN1), true, false));
        Orv::CInventory& inv = c.item == RING ? static_cast<Orv::CInventory&>(bench.game.GetMagicInventory()) : bench.Inv();
        Orv::CInventoryItemWidget* w = inv.AddItem(I(c.item), true, false);
        ASSERT_TRUE(w);
        host.hovered = w;
        host.mouse[0] = c.x;
        host.mouse[1] = c.y;
        ASSERT_TRUE(drag.TryBeginItemDrag(&hall));
        ASSERT_EQ(w, drag.DraggedItem());
        EXPECT_TRUE(host.external);
        w->SetAlpha(c.alpha);
        bench.ui.calls.clear();

        EXPECT_EQ(c.consumed, drag.DropDraggedItem(&hall, true));
        EXPECT_FALSE(host.external);
        EXPECT_EQ(c.stillDragged, drag.DraggedItem() != nullptr);
        EXPECT_EQ(c.statueClickable, hall.statue->GetClickable());
        EXPECT_EQ(c.calls, Join(host.calls));
        EXPECT_EQ(c.stillHeld, inv.HasItem(I(c.item)));
        if (*c.hint) {
            EXPECT_TRUE(bench.ui.Called(std::string("show upper_tooltip ") + c.hint)) << Join(bench.ui.calls);
            EXPECT_TRUE(bench.ui.Called("hide upper_tooltip 6000"));
            EXPECT_TRUE(bench.ui.Called("fly " + w->id));
        } else {
            EXPECT_FALSE(bench.ui.Called("show upper_tooltip")) << Join(bench.ui.calls);
        }
    }
}
