// The inventories over a real items.xml: adding and removing, positions in
// both strips, group, composite and drop-composite items, the delayed work
// on an injected game clock, and bad data.
#include <memory>

#include <boost/make_shared.hpp>

#include "Scenery/animator/EnvelopeAnimator.h"
#include "Scenery/animator/PathAnimator.h"

#include "InventoryTestSupport.h"
#include "support/LogCapture.h"

using namespace InvTest;
using Orv::TVec2f;

namespace {

bool Has(const std::vector<std::string>& lines, const std::string& part) {
    return OrvTest::CountHolding(lines, part) > 0;
}

} // namespace

TEST(ItemTree, NestedItemsAndTheirPictures) {
    OrvTest::TTempFolder base;
    WriteItemFixture(base);
    TBench b(base.Path());
    // Three levels deep: found, and its parent item is the enclosing one.
    auto* deep = b.app.Data().m_items.Find(I(DEEP));
    ASSERT_TRUE(deep && deep->GetValue());
    EXPECT_EQ("chart_b", deep->GetParent()->GetValue()->Id);
    EXPECT_EQ("chart", deep->GetParent()->GetParent()->GetValue()->Id);

    EXPECT_TRUE(b.Item(OILCAN).CreateSprite());
    // Award pictures that no texture list has: empty, with a line naming both.
    OrvTest::CStdoutLogCapture log;
    EXPECT_FALSE(b.Item(OILCAN).CreateMsgSprite());
    EXPECT_EQ(0.f, b.Item(OILCAN).GetMsgTexSize().X);
    const std::string text = log.Text();
    EXPECT_NE(std::string::npos, text.find("Item oilcan (" + IText(OILCAN) + "): no texture"));
    EXPECT_NE(std::string::npos, text.find("for msg_tex"));

    // The key's award pictures come from the scene textures, with the sizes
    // of their records and the positions of the item.
    b.app.Data().m_sceneTextures.LoadStorage(Orv::TPathTemplate());
    OrvTest::CStdoutLogCapture quiet;
    const Orv::CInventoryItem& key = b.Item(KEY);
    EXPECT_TRUE(key.CreateMsgSprite());
    EXPECT_TRUE(key.CreateMsgShadowImage());
    EXPECT_EQ(Generated::TVec2(40.f, 40.f), key.GetMsgTexSize());
    EXPECT_EQ(Generated::TVec2(36.f, 30.f), key.GetMsgShadowTexSize());
    EXPECT_EQ(Generated::TVec2(12.f, -4.f), key.GetMsgTexPos());
    EXPECT_EQ(Generated::TVec2(15.f, -1.f), key.GetMsgShadowTexPos());
    EXPECT_EQ(std::string::npos, quiet.Text().find("no texture")) << quiet.Text();
}

TEST(Inventory, AddItemMakesOneSlotAndWidget) {
    OrvTest::TTempFolder base;
    WriteItemFixture(base);
    TBench b(base.Path());
    OrvTest::CStdoutLogCapture log;
    Orv::CInventoryItemWidget* w = b.Inv().AddItem(I(OILCAN), true, false);
    ASSERT_TRUE(w);
    EXPECT_EQ("oilcan ItemWidget", w->id);
    EXPECT_EQ(TVec2f(1.f, 1.f), w->GetPosition());
    EXPECT_EQ(50.f, w->GetWidth());
    EXPECT_EQ(TVec2f(25.f, 25.f), w->GetPivot());
    EXPECT_TRUE(w->i_alpha && w->GetVisible() && w->GetClickable());
    EXPECT_EQ("hand", w->GetCursor());
    EXPECT_TRUE(w->GetSprite());
    EXPECT_TRUE(w->GetShadowSprite());  // item1_sh exists
    EXPECT_EQ(b.ui.strip, w->GetParent());
    EXPECT_TRUE(b.game.GetQuestEngine().IsItemFound(I(OILCAN)));
    const size_t scheduled = b.host.Pending();
    EXPECT_EQ(3u, scheduled);  // scroll, composites, groups

    // Again: the same widget, no second slot, nothing scheduled.
    EXPECT_EQ(w, b.Inv().AddItem(I(OILCAN), true, false));
    EXPECT_EQ(1u, b.Inv().GetSlots().size());
    EXPECT_EQ(scheduled, b.host.Pending());
    // A uid the tree does not know: null, nothing changes.
    EXPECT_EQ(nullptr, b.Inv().AddItem(I(99), true, false));
    EXPECT_EQ(1u, b.Inv().GetSlots().size());

    // A second item has no "_sh" picture: it draws without a shadow sprite.
    Orv::CInventoryItemWidget* key = b.Inv().AddItem(I(KEY), false, false);
    ASSERT_TRUE(key);
    EXPECT_FALSE(key->GetShadowSprite());
    EXPECT_FALSE(b.game.GetQuestEngine().IsItemFound(I(KEY)));
    const auto lines = log.Lines();
    EXPECT_TRUE(Has(lines, "New item by guid added: " + IText(OILCAN)));
    EXPECT_TRUE(Has(lines, "for item " + IText(OILCAN)));
}

TEST(Inventory, SlotPositionsInBothStrips) {
    OrvTest::TTempFolder base;
    WriteItemFixture(base);
    TBench b(base.Path());
    struct TCase {
        std::vector<unsigned> items;
        unsigned asked;
        TVec2f expected;
    };
    const std::vector<TCase> cases = {
        {{OILCAN, KEY, VASE_A}, VASE_A, TVec2f(179.f, 1.f)},  // third item, pitch 89
        {{OILCAN, KEY}, VASE_A, TVec2f(0.f, 0.f)},             // not held
        // Parts of a held group are not counted.
        {{COIN1, COIN2, COINS, KEY}, KEY, TVec2f(90.f, 1.f)},
    };
    for (const TCase& c : cases) {
        b.Inv().Clear();
        for (unsigned n : c.items)
            b.Inv().AddItem(I(n), false, false);
        EXPECT_EQ(c.expected, b.Inv().GetItemPosition(b.Item(c.asked))) << c.asked;
    }
    // The group item stands in front of its first held part.
    EXPECT_EQ(I(COINS), b.Inv().GetSlots()[0]->GetUid());
    EXPECT_EQ(2, b.Inv().GetVisibleItemCount());

    // The magic strip: cell 75, pitch 114.
    Orv::CInventory& magic = b.game.GetMagicInventory();
    for (unsigned n : {OILCAN, KEY, RING})
        magic.AddItem(I(n), false, false);
    EXPECT_EQ(TVec2f(229.f, 1.f), magic.GetItemPosition(b.Item(RING)));
    // A magic item's widget goes to the magic strip.
    EXPECT_EQ(std::vector<std::string>({"ring ItemWidget"}), b.StripIds(true));
}

TEST(Inventory, GroupPartsFlyToTheirGroup) {
    OrvTest::TTempFolder base;
    WriteItemFixture(base);
    TBench b(base.Path());
    b.Inv().AddItem(I(OILCAN), false, false);
    b.Inv().AddItem(I(COINS), false, false);
    // The group item is held: its part lands on its slot.
    EXPECT_EQ(TVec2f(90.f, 1.f), b.Inv().GetItemTargetPosition(b.Item(COIN1)));
    // A plain item lands on its own slot.
    EXPECT_EQ(TVec2f(1.f, 1.f), b.Inv().GetItemTargetPosition(b.Item(OILCAN)));

    // Without the group item: after the shown items, or where a sibling
    // still in flight lands (its path's end minus half a cell).
    b.Inv().RemoveItem(I(COINS));
    b.Inv().AddItem(I(COIN1), false, false);
    EXPECT_EQ(TVec2f(179.f, 1.f), b.Inv().GetItemTargetPosition(b.Item(COIN2)));
    boost::shared_ptr<Orv::CPathAnimator> path(new Orv::CPathAnimator());
    path->AddPointsF(0.f, 0.f, 10.f, 0.f);
    path->AddPointsF(300.f, 26.f, 10.f, 0.f);
    path->duration = 800;
    b.Inv().FindItemWidget(I(COIN1))->AddAnimator(path);
    EXPECT_EQ(TVec2f(275.f, 1.f), b.Inv().GetItemTargetPosition(b.Item(COIN2)));
}

TEST(Inventory, CompositeBuiltWhenAllPartsAreHeld) {
    OrvTest::TTempFolder base;
    WriteItemFixture(base);
    TBench b(base.Path());
    OrvTest::CStdoutLogCapture log;
    b.Inv().AddItem(I(VASE_A), true, false);
    b.host.Advance(1500);
    EXPECT_TRUE(b.Inv().HasItem(I(VASE_A)));
    EXPECT_FALSE(b.Inv().HasItem(I(VASE)));

    b.Inv().AddItem(I(VASE_B), true, false);
    b.host.Advance(1499);
    EXPECT_FALSE(b.Inv().HasItem(I(VASE)));
    b.host.Advance(1);
    EXPECT_TRUE(b.Inv().HasItem(I(VASE)));
    EXPECT_FALSE(b.Inv().HasItem(I(VASE_A)));
    EXPECT_FALSE(b.Inv().HasItem(I(VASE_B)));
    EXPECT_EQ(std::vector<std::string>({"vase ItemWidget"}), b.StripIds());
    EXPECT_TRUE(Has(log.Lines(), "Composite item built: vase"));
}

TEST(Inventory, MergeCountsLandedPartsOnly) {
    OrvTest::TTempFolder base;
    WriteItemFixture(base);
    TBench b(base.Path());
    OrvTest::CStdoutLogCapture log;
    b.Inv().AddItem(I(KEY), false, false);
    b.Inv().AddItem(I(COIN1), true, false);
    b.Inv().AddItem(I(COIN2), true, false)->SetFlying(true);  // still on its way
    b.Inv().MergeGroupItems();
    ASSERT_TRUE(b.Inv().HasItem(I(COINS)));
    auto* group = dynamic_cast<Orv::CNumericInvItemWidget*>(b.Inv().FindItemWidget(I(COINS)));
    ASSERT_TRUE(group);
    EXPECT_EQ("1/3", group->GetCountText());
    EXPECT_FALSE(b.Inv().HasItem(I(COIN1)));
    EXPECT_TRUE(b.Inv().HasItem(I(COIN2)));
    EXPECT_EQ(1, b.host.stops);
    const auto lines = log.Lines();
    EXPECT_TRUE(Has(lines, "Main group item added: coins"));
    EXPECT_TRUE(Has(lines, "Part of group item deleted: coin1 ItemWidget"));

    // Landed at the end of its flight: counted and merged.
    Orv::CInventoryItemWidget* coin2 = b.Inv().FindItemWidget(I(COIN2));
    auto flight = boost::make_shared<Orv::CEnvelopeAnimator>();
    flight->animatorfield = Generated::AnimatorField_angle;
    flight->duration = 100;
    coin2->SetShadowEnabled(false);  // as while dragged
    coin2->AddAnimator(flight);
    for (uint64_t t = 0; t <= 400 && coin2->IsFlying(); t += 50)
        coin2->UpdateAnimators(t);
    EXPECT_FALSE(coin2->IsFlying());
    EXPECT_TRUE(coin2->IsShadowEnabled());
    b.Inv().MergeGroupItems();
    EXPECT_EQ("2/3", group->GetCountText());
    EXPECT_FALSE(b.Inv().HasItem(I(COIN2)));

    // Removing the group removes every held part with it.
    b.Inv().AddItem(I(COIN3), false, false);
    b.Inv().RestoreSlot(I(COIN1));
    EXPECT_TRUE(b.Inv().RemoveItem(I(COINS)));
    EXPECT_EQ(1u, b.Inv().GetSlots().size());
    EXPECT_FALSE(b.Inv().RemoveItem(I(COINS)));
}

TEST(Inventory, RemovingCloseUpTheCells) {
    OrvTest::TTempFolder base;
    WriteItemFixture(base);
    TBench b(base.Path());
    for (unsigned n : {OILCAN, KEY, VASE_A, MAP_L})
        b.Inv().AddItem(I(n), false, false);
    b.Inv().FindItemWidget(I(MAP_L))->SetScaleXY(0.5f, 0.5f);
    ASSERT_TRUE(b.Inv().RemoveItem(I(KEY)));
    EXPECT_EQ(std::vector<std::string>({"oilcan ItemWidget", "vase_a ItemWidget", "map_left ItemWidget"}),
              b.StripIds());
    // Every widget on its slot, at y = 1, whatever its scale.
    EXPECT_EQ(TVec2f(1.f, 1.f), b.Inv().FindItemWidget(I(OILCAN))->GetPosition());
    EXPECT_EQ(TVec2f(90.f, 1.f), b.Inv().FindItemWidget(I(VASE_A))->GetPosition());
    EXPECT_EQ(TVec2f(179.f, 1.f), b.Inv().FindItemWidget(I(MAP_L))->GetPosition());
}

TEST(Inventory, CombineBuildsOnlyTheDraggedPartsComposite) {
    OrvTest::TTempFolder base;
    WriteItemFixture(base);
    TBench b(base.Path());
    OrvTest::CStdoutLogCapture log;
    for (unsigned n : {MAP_L, CHART_A, MAP_R})
        b.Inv().AddItem(I(n), false, false);
    // A part of another drop-composite as target: nothing is built.
    b.Inv().CombineItems(b.Item(MAP_L), b.Item(CHART_A));
    EXPECT_FALSE(b.Inv().HasItem(I(MAP)));
    EXPECT_EQ(3u, b.Inv().GetSlots().size());

    b.Inv().CombineItems(b.Item(MAP_L), b.Item(MAP_R));
    EXPECT_TRUE(b.Inv().HasItem(I(MAP)));
    EXPECT_FALSE(b.Inv().HasItem(I(MAP_L)));
    EXPECT_FALSE(b.Inv().HasItem(I(MAP_R)));
    // The chart keeps its part: the player never made it.
    EXPECT_TRUE(b.Inv().HasItem(I(CHART_A)));
    EXPECT_FALSE(b.Inv().HasItem(I(CHART)));
    EXPECT_TRUE(Has(log.Lines(), "Composite item built: map"));
    EXPECT_TRUE(b.game.GetQuestEngine().IsItemFound(I(MAP)));
}

TEST(Inventory, HighlightMarksTheOtherHeldParts) {
    OrvTest::TTempFolder base;
    WriteItemFixture(base);
    TBench b(base.Path());
    for (unsigned n : {MAP_L, MAP_R, CHART_A, OILCAN})
        b.Inv().AddItem(I(n), false, false);
    b.Inv().HighlightCompoParts(I(MAP_L), true);
    b.Inv().HighlightCompoParts(I(MAP_L), false);
    b.Inv().HighlightCompoParts(I(OILCAN), true);  // not a drop part
    EXPECT_EQ(std::vector<std::string>({"anim map_right ItemWidget", "unanim map_right ItemWidget"}), b.ui.calls);
}

TEST(Inventory, AwardsComeBackToTheirOwnInventory) {
    OrvTest::TTempFolder base;
    WriteItemFixture(base);
    TBench b(base.Path());
    struct CAwardGame : Orv::CSavedGame {
        std::vector<GuidT<Orv::GUID_INVENTORY_ITEM>> GetCompletedAwardItems() override { return {I(RING), I(KEY)}; }
    } game;
    b.host.game = &game;
    game.GetInventory().AddItem(I(OILCAN), false, false);
    game.GetInventory().SyncItemWidgets();
    EXPECT_TRUE(game.GetMagicInventory().HasItem(I(RING)));
    EXPECT_FALSE(game.GetInventory().HasItem(I(RING)));
    EXPECT_TRUE(game.GetInventory().HasItem(I(KEY)));
    EXPECT_TRUE(game.GetQuestEngine().IsItemFound(I(RING)));
    // Found awards are not added again.
    game.GetInventory().RemoveItem(I(KEY));
    game.GetInventory().SyncItemWidgets();
    EXPECT_FALSE(game.GetInventory().HasItem(I(KEY)));
    b.host.game = &b.game;
}

TEST(Inventory, DelayedWorkOfAReplacedGameDoesNothing) {
    OrvTest::TTempFolder base;
    WriteItemFixture(base);
    TBench b(base.Path());
    std::unique_ptr<Orv::CSavedGame> game(new Orv::CSavedGame("", Orv::EDifficulty::NORMAL));
    b.host.game = game.get();
    game->GetInventory().AddItem(I(VASE_A), true, false);
    game->GetInventory().AddItem(I(VASE_B), true, false);
    game.reset(new Orv::CSavedGame("", Orv::EDifficulty::NORMAL));
    b.host.game = game.get();
    b.host.Advance(1500);
    EXPECT_EQ(0u, b.host.Pending());
    EXPECT_FALSE(game->GetInventory().HasItem(I(VASE)));
    b.host.game = &b.game;
}

TEST(Inventory, BadDataKeepsTheGameGoing) {
    OrvTest::TTempFolder base;
    WriteItemFixture(base);
    TBench b(base.Path());
    OrvTest::CStdoutLogCapture log;
    // A restored slot whose item the tree no longer knows: kept, no widget.
    b.Inv().RestoreSlot(I(77));
    b.Inv().RestoreSlot(I(OILCAN));
    b.Inv().SyncItemWidgets();
    EXPECT_EQ(2u, b.Inv().GetSlots().size());
    EXPECT_EQ(std::vector<std::string>({"oilcan ItemWidget"}), b.StripIds());

    // No interface scene: the slot is added, the widget comes with the next sync.
    b.app.layers[Orv::UI] = nullptr;
    EXPECT_EQ(nullptr, b.Inv().AddItem(I(KEY), false, false));
    EXPECT_TRUE(b.Inv().HasItem(I(KEY)));
    b.app.layers[Orv::UI] = &b.ui;
    b.Inv().SyncItemWidgets();
    EXPECT_TRUE(b.Inv().FindItemWidget(I(KEY)));
    const auto lines = log.Lines();
    EXPECT_TRUE(Has(lines, "is not in the item tree"));
    EXPECT_TRUE(Has(lines, "CInventory::AddItemWidget: can't get ui scene"));
    EXPECT_TRUE(Has(lines, "Item widgets syncronization"));
}

// A full inventory takes no further item: the game never holds more slots
// than its save reader takes back.
TEST(Inventory, AFullInventoryTakesNoMoreItems) {
    OrvTest::TTempFolder base;
    WriteItemFixture(base);
    TBench b(base.Path());
    for (size_t i = 0; i + 1 < Orv::CInventory::kMaxSlots; ++i)
        b.Inv().RestoreSlot(I(OILCAN));
    EXPECT_TRUE(b.Inv().AddItem(I(KEY), false, false));
    OrvTest::CStdoutLogCapture log;
    EXPECT_EQ(nullptr, b.Inv().AddItem(I(VASE_A), false, false));
    EXPECT_FALSE(b.Inv().HasItem(I(VASE_A)));
    EXPECT_EQ(Orv::CInventory::kMaxSlots, b.Inv().GetSlots().size());
    EXPECT_TRUE(Has(log.Lines(), "Inventory: item " + IText(VASE_A) + " not added; the inventory holds 1000 items"));
}
