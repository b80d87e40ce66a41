// The strips: visible cells, scrolling to the end, one cell left and
// right, animated scrolling, and the item widgets' own geometry.
#include "InventoryTestSupport.h"
#include "Scenery/animator/EnvelopeAnimator.h"
#include "support/LogCapture.h"

using namespace InvTest;
using Orv::TVec2f;

TEST(InventoryStrip, ScrollToEndByItemCount) {
    OrvTest::TTempFolder base;
    WriteItemFixture(base);
    struct TCase {
        int items;
        int index;
        float x;
        bool logged;
    };
    for (const TCase& c : {TCase{5, 0, 0.f, false}, TCase{6, -1, -89.f, true}, TCase{7, -2, -178.f, true}}) {
        TBench b(base.Path());
        const unsigned items[] = {OILCAN, KEY, VASE_A, MAP_L, CHART_A, COIN1, MAP_R};
        for (int i = 0; i < c.items; ++i)
            b.Inv().AddItem(I(items[i]), false, false);
        EXPECT_EQ(5, b.ui.strip->GetVisibleCellCount());
        EXPECT_EQ(c.items > 5, b.ui.strip->IsScrollNeeded());
        OrvTest::CStdoutLogCapture log;
        b.ui.strip->ScrollToEnd(false);
        EXPECT_EQ(c.index, b.ui.strip->GetScrollIndex()) << c.items;
        EXPECT_EQ(c.x, b.ui.strip->GetX()) << c.items;
        EXPECT_EQ(c.logged, OrvTest::CountHolding(log.Lines(), "Scroll inventory to " + std::to_string(int(c.x))) == 1)
            << c.items;
    }
}

TEST(InventoryStrip, ScrollLeftAndRightStopAtTheEnds) {
    OrvTest::TTempFolder base;
    WriteItemFixture(base);
    TBench b(base.Path());
    for (unsigned n : {OILCAN, KEY, VASE_A, MAP_L, CHART_A, COIN1, MAP_R})
        b.Inv().AddItem(I(n), false, false);
    EXPECT_TRUE(b.ui.strip->ScrollLeft(false));
    EXPECT_EQ(0, b.ui.strip->GetScrollIndex());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(b.ui.strip->ScrollRight(false));
    EXPECT_EQ(-2, b.ui.strip->GetScrollIndex());
    EXPECT_EQ(-178.f, b.ui.strip->GetX());
    b.ui.strip->ScrollLeft(false);
    EXPECT_EQ(-89.f, b.ui.strip->GetX());

    // Animated: the strip reaches its x after 500 ms of scene time.
    b.ui.strip->ScrollLeft(true);
    b.ui.strip->UpdateAnimators(0);
    EXPECT_EQ(-89.f, b.ui.strip->GetX());
    b.ui.strip->UpdateAnimators(250);
    EXPECT_NEAR(-44.5f, b.ui.strip->GetX(), 0.01f);
    b.ui.strip->UpdateAnimators(500);
    EXPECT_EQ(0.f, b.ui.strip->GetX());
}

TEST(InventoryStrip, ItemWidgetGeometry) {
    OrvTest::TTempFolder base;
    WriteItemFixture(base);
    TBench b(base.Path());
    Orv::CInventoryItemWidget* w = b.Inv().AddItem(I(OILCAN), false, false);
    ASSERT_TRUE(w);
    w->SetWidth(100.f);
    w->SetHeight(40.f);
    EXPECT_EQ(0.5f, w->GetFitScale());
    w->SetWidth(50.f);
    w->SetHeight(50.f);
    // A plain item is never scrolled for.
    b.ui.strip->SetX(-300.f);
    w->ScrollIntoView();
    EXPECT_EQ(-300.f, b.ui.strip->GetX());
    EXPECT_FALSE(w->IsInView());
    b.ui.strip->SetX(0.f);
    EXPECT_TRUE(w->IsInView());

    // A group part out of view scrolls the strip until it is in.
    for (unsigned n : {KEY, VASE_A, MAP_L, CHART_A, MAP_R, COIN1})
        b.Inv().AddItem(I(n), false, false);
    Orv::CInventoryItemWidget* coin = b.Inv().FindItemWidget(I(COIN1));
    EXPECT_FALSE(coin->IsInView());
    coin->ScrollIntoView();
    EXPECT_TRUE(coin->IsInView());

    // The group count.
    Orv::CNumericInvItemWidget counter(&b.ui, nullptr, "", &b.Item(COINS));
    counter.SetCount(2, 4);
    EXPECT_EQ("2/4", counter.GetCountText());
}

TEST(InventoryStrip, ShadowPictureByFile) {
    OrvTest::TTempFolder base;
    WriteItemFixture(base);
    TBench b(base.Path());
    struct TCase {
        unsigned item;  // 0: no picture
        bool enabled;
        bool shadow;
    };
    for (const TCase& c : {TCase{0, false, false}, TCase{KEY, true, false}, TCase{OILCAN, true, true}}) {
        Orv::CInventoryItemWidget w(&b.ui, nullptr, "", c.item ? &b.Item(c.item) : nullptr);
        if (c.item)
            w.SetSprite(b.Item(c.item).CreateSprite());
        w.CreateShadow();
        EXPECT_EQ(c.enabled, w.IsShadowEnabled()) << c.item;
        EXPECT_EQ(c.shadow, bool(w.GetShadowSprite())) << c.item;
    }
}

TEST(InventoryStrip, TitleTooltipAboveTheItem) {
    OrvTest::TTempFolder base;
    WriteItemFixture(base);
    TBench b(base.Path());
    Orv::TIntlText title;
    title.text = "Oil can";
    const auto item = I(OILCAN);
    b.app.Data().m_strings.SetText(GuidT<Orv::GUID_STRING>(item.a, item.b, item.c, item.d), "TITLE", title);
    Orv::CInventoryItemWidget* w = b.Inv().AddItem(I(OILCAN), false, false);
    Orv::CInventoryItemWidget* key = b.Inv().AddItem(I(KEY), false, false);
    w->OnMouseEnter();
    // The item's centre is (126, 706); the tooltip (200 wide) is centred
    // over it, 51 above its top edge.
    EXPECT_TRUE(b.ui.Called("show tooltip Oil can"));
    EXPECT_EQ(26.f, b.ui.tooltip->GetX());
    EXPECT_EQ(630.f, b.ui.tooltip->GetY());
    w->OnMouseLeave();
    EXPECT_TRUE(b.ui.Called("hide tooltip 0"));
    key->OnMouseEnter();  // no title: the tooltip is emptied
    EXPECT_TRUE(b.ui.Called("clear tooltip"));
}

// A cell scrolled out of the frame is left out of the frame's update and
// of the pointer's search until it is scrolled in; a shown cell takes part.
TEST(InventoryStrip, CellsOutOfTheFrameNeitherRunNorTakeThePointer) {
    OrvTest::TTempFolder base;
    WriteItemFixture(base);
    TBench b(base.Path());
    const std::vector<Orv::CInventoryItemWidget*> cells = b.HoldRow({OILCAN, KEY, VASE_A}, 30);
    ASSERT_EQ(30u, cells.size());
    Orv::CInventoryItemWidget* shown = cells[1];
    Orv::CInventoryItemWidget* hidden = cells[7];  // from screen x 724, right of the frame
    for (Orv::CInventoryItemWidget* w : {shown, hidden})
        w->AddAnimator(Orv::MakeEnvelope(Generated::AnimatorField_alpha, Generated::EnvelopeType_linear, 1.f, 0.f, 0, 1000));
    b.ui.frame->UpdateAnimators(0);
    b.ui.frame->UpdateAnimators(500);
    EXPECT_LT(shown->GetAlpha(), 200);
    EXPECT_EQ(255, hidden->GetAlpha());

    // The pointer over each cell's centre.
    b.app.mouse[0] = 749.f;
    b.app.mouse[1] = 706.f;
    EXPECT_EQ(nullptr, b.ui.GetWidgetUnderCursor(false));
    EXPECT_FALSE(hidden->InScreenArea(749.f, 706.f, false));
    b.app.mouse[0] = 215.f;
    EXPECT_EQ(shown, b.ui.GetWidgetUnderCursor(false));

    // Three cells to the right: the hidden one is in the frame, the shown one left of it.
    for (int i = 0; i < 3; ++i)
        b.ui.strip->ScrollRight(false);
    const uint8_t before = shown->GetAlpha();
    b.ui.frame->UpdateAnimators(600);
    EXPECT_LT(hidden->GetAlpha(), 255);
    EXPECT_EQ(before, shown->GetAlpha());
    b.app.mouse[0] = 749.f - 267.f;
    EXPECT_EQ(hidden, b.ui.GetWidgetUnderCursor(false));
    b.app.mouse[0] = 215.f - 267.f;
    EXPECT_EQ(nullptr, b.ui.GetWidgetUnderCursor(false));
}

// Slots of one item each have a cell of their own, before and after a
// slot of it is removed.
TEST(InventoryStrip, SlotsOfOneItemHaveACellEach) {
    OrvTest::TTempFolder base;
    WriteItemFixture(base);
    TBench b(base.Path());
    std::vector<Orv::CInventoryItemWidget*> cells = b.HoldRow({OILCAN, OILCAN, KEY}, 6);
    auto xs = [&b] {
        std::vector<float> out;
        for (Orv::IWidget* w : b.ui.strip->GetChildren())
            out.push_back(w->GetX());
        return out;
    };
    EXPECT_EQ(std::vector<float>({1.f, 90.f, 179.f, 268.f, 357.f, 446.f}), xs());
    EXPECT_TRUE(b.Inv().RemoveItem(I(OILCAN)));
    EXPECT_EQ(std::vector<float>({1.f, 90.f, 179.f, 268.f, 357.f}), xs());
    EXPECT_EQ(std::vector<std::string>({"oilcan ItemWidget", "key ItemWidget", "oilcan ItemWidget", "oilcan ItemWidget",
                                        "key ItemWidget"}),
              b.StripIds());
}
