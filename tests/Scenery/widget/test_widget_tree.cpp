// The widget tree, the widget set, accessors, reading, transforms and hit tests.
#include "WidgetTestSupport.h"

#include <cmath>
#include <codecvt>
#include <locale>

#include "Scenery/widget/WidgetRef.h"
#include "resources/XmlReader.h"

namespace {

using namespace WidgetTest;
using Orv::CWidget;
using Orv::TVec2f;

// Adds nothing to the fixture and only gives these tests their own suite name.
class WidgetTree : public CWidgetTest {};

TEST_F(WidgetTree, ConstructionDefaultsAndParentLink) {
    CWidget* parent = scene->AddTop(Uid(1), "parent");
    // The constructor itself links the new widget into the parent's list, so no AddChild call
    // follows.
    CWidget* child = new CWidget(scene.get(), parent, "text");
    EXPECT_EQ(child->subclass, "text");
    EXPECT_EQ(child->GetScale(), TVec2f(1, 1));
    EXPECT_EQ(child->blend, Orv::NORMAL);
    EXPECT_EQ(child->GetParent(), parent);
    EXPECT_EQ(parent->GetChildren().back(), child);
    EXPECT_TRUE(parent->HasChild(child));
    EXPECT_FALSE(child->HasChild(parent));
    // The subclass text alone gives a plain CWidget no text behaviour: even with 'text' the call
    // ends in the abstract default.
    EXPECT_THROW(child->GetText(), Orv::XAbstractMethodCall);
    EXPECT_THROW(child->Reserved1(), Orv::XAbstractMethodCall);
}

TEST_F(WidgetTree, InterfaceDefaultsThrowByValue) {
    // The struct overrides nothing, so each call reaches the default body of the interface. That
    // it can be instantiated at all shows that those defaults are not pure virtual.
    struct CBare : Orv::IWidget {} bare;
    EXPECT_THROW(bare.Draw(0), Orv::XAbstractMethodCall);
    EXPECT_THROW(bare.GetAlpha(), Orv::XAbstractMethodCall);
}

TEST_F(WidgetTree, InsertRemoveAndOrder) {
    CWidget* p = scene->AddTop(Uid(1));
    CWidget* a = scene->AddChild(p, Uid(2));
    CWidget* b = scene->AddChild(p, Uid(3));
    CWidget* c = new CWidget(scene.get(), nullptr, "");
    c->uid = Uid(4);
    // The new child goes in front of b in the list, and the same call enters it in the scene's
    // widget set, where it is then found by uid. The uid is therefore set beforehand.
    p->InsertChild(c, b);
    EXPECT_EQ(std::vector<Orv::IWidget*>(p->GetChildren().begin(), p->GetChildren().end()),
              (std::vector<Orv::IWidget*>{a, c, b}));
    EXPECT_EQ(scene->GetWidgets().Find(Uid(4)), c);
    // The end of the list is the front of the picture. From a, c, b, sending b to the back gives
    // b, a, c, and bringing a to the front then gives b, c, a.
    b->SendToBack();
    a->BringToFront();
    EXPECT_EQ(std::vector<Orv::IWidget*>(p->GetChildren().begin(), p->GetChildren().end()),
              (std::vector<Orv::IWidget*>{b, c, a}));
    // Not a child: nothing happens.
    p->RemoveChild(p, true);
    EXPECT_EQ(p->GetChildren().size(), 3u);
    p->RemoveChild(c, true);
    // Looks up by uid alone, because c has been deleted and its pointer must not be used any more.
    EXPECT_EQ(scene->GetWidgets().Find(Uid(4)), nullptr);
    EXPECT_EQ(p->GetChildren().size(), 2u);
}

TEST_F(WidgetTree, SendToBackOfTheOnlyChildKeepsTheList) {
    CWidget* p = scene->AddTop(Uid(1));
    CWidget* a = scene->AddChild(p, Uid(2));
    // The widget is both the first and the last entry, so the move must put it back where it was
    // and not lose it.
    a->SendToBack();
    ASSERT_EQ(p->GetChildren().size(), 1u);
    EXPECT_EQ(p->GetChildren().front(), a);
}

TEST_F(WidgetTree, TopLevelBringToFrontUsesTheDrawList) {
    CWidget* a = scene->AddTop(Uid(1));
    CWidget* b = scene->AddTop(Uid(2));
    // A widget without a parent has no sibling list, so its order is kept in the set's draw list.
    // There a, b becomes b, a, and the SendToBack below restores a, b.
    a->BringToFront();
    EXPECT_EQ(scene->GetWidgets().GetDrawList().back(), a);
    a->SendToBack();
    EXPECT_EQ(scene->GetWidgets().GetDrawList().front(), a);
    EXPECT_EQ(scene->GetWidgets().GetDrawList().back(), b);
}

TEST_F(WidgetTree, RemoveChildWithoutDeletionKeepsTheSubtree) {
    CWidget* p = scene->AddTop(Uid(1));
    CWidget* mid = scene->AddChild(p, Uid(2));
    CWidget* leaf = scene->AddChild(mid, Uid(3));
    // With false the widget is detached but lives on, and its own children stay attached to it.
    // Until AddChild hands it to a new parent, the test holds the only way to reach it.
    p->RemoveChild(mid, false);
    EXPECT_EQ(mid->GetChildren().size(), 1u);
    EXPECT_EQ(mid->GetChildren().front(), leaf);
    // Out of the tree, out of the set; back in, found again.
    EXPECT_EQ(scene->GetWidgets().Find(Uid(2)), nullptr);
    EXPECT_EQ(scene->GetWidgets().Find(Uid(3)), nullptr);
    CWidget* other = scene->AddTop(Uid(9));
    // Adding the root of a detached subtree registers its descendants as well, which is why the
    // leaf can be found again without a call of its own.
    other->AddChild(mid);
    EXPECT_EQ(scene->GetWidgets().Find(Uid(2)), mid);
    EXPECT_EQ(scene->GetWidgets().Find(Uid(3)), leaf);
    EXPECT_EQ(mid->GetParent(), other);
}

TEST_F(WidgetTree, RemoveChildWithDeletionTakesTheWholeSubtree) {
    CWidget* p = scene->AddTop(Uid(1));
    CWidget* mid = scene->AddChild(p, Uid(2));
    scene->AddChild(mid, Uid(3));
    scene->AddChild(mid, Uid(4));
    p->RemoveChild(mid, true);
    EXPECT_TRUE(p->GetChildren().empty());
    // Of the four uids only the top widget's remains, so the children of the removed widget were
    // unregistered along with it.
    EXPECT_EQ(scene->GetWidgets().GetUidMap().size(), 1u);
}

TEST_F(WidgetTree, AccessorsInheritAlphaColourAndClickability) {
    CWidget* p = scene->AddTop(Uid(1));
    CWidget* c = scene->AddChild(p, Uid(2));
    p->SetAlpha(128);
    c->SetAlpha(128);
    EXPECT_EQ(c->GetAlpha(), 128);
    c->i_alpha = true;
    // The flag multiplies the widget's own alpha by the parent's: 128 * 128 / 255 is about 64.25,
    // cut to 64. Without the flag the widget's own 128 is returned.
    EXPECT_EQ(c->GetAlpha(), 64);
    EXPECT_NEAR(c->GetAlphaF(), 64 * 0.003921569f, 1e-6);

    p->SetColor(Orv::TColor_t(128, 255, 0, 255));
    c->SetColor(Orv::TColor_t(255, 128, 200, 128));
    EXPECT_EQ(c->GetColor(), Orv::TColor_t(255, 128, 200, 128));
    c->i_rgba = true;
    // Colours combine channel by channel. 128 with 255 comes out as 127, so a full channel is not
    // quite neutral, and a parent's 0 turns blue from 200 to 0.
    EXPECT_EQ(c->GetColor(), Orv::TColor_t(127, 127, 0, 127));

    CWidget* g = scene->AddChild(c, Uid(3));
    g->SetClickable(true);
    g->i_cli = true;
    c->SetClickable(true);
    c->i_cli = true;
    p->SetClickable(false);
    // With both flags set the question passes from g through c up to p, so the top widget's false
    // overrules two widgets that are clickable themselves.
    EXPECT_FALSE(g->GetClickable());
    p->SetClickable(true);
    EXPECT_TRUE(g->GetClickable());
    // This breaks the chain at c. Its own true value now answers for g, and p's false no longer
    // reaches either of them.
    c->i_cli = false;
    p->SetClickable(false);
    EXPECT_TRUE(g->GetClickable());
}

TEST_F(WidgetTree, SetAlphaFClampsAndTruncates) {
    CWidget* w = scene->AddTop(Uid(1));
    struct {
        float in;
        int out;
    } cases[] = {{1.004f, 255}, {1.f, 255}, {0.5f, 127}, {0.f, 0}, {-0.2f, 0}, {0.999f, 254}};
    for (const auto& c : cases) {
        w->SetAlphaF(c.in);
        EXPECT_EQ(w->GetAlpha(), c.out) << c.in;
    }
}

TEST_F(WidgetTree, WhichSettersInvalidateTheMatrix) {
    CWidget* w = scene->AddTop(Uid(1));
    // Rebuilds the transform before each setter, so every check starts from a valid matrix and
    // cannot be decided by the setter tested before it.
    auto invalidates = [&](const std::function<void()>& f) {
        w->UpdateTransform();
        f();
        return !w->IsTransformValid();
    };
    EXPECT_FALSE(invalidates([&] { w->SetVisible(false); }));
    EXPECT_FALSE(invalidates([&] { w->SetClickable(true); }));
    EXPECT_FALSE(invalidates([&] { w->SetAlpha(3); }));
    EXPECT_FALSE(invalidates([&] { w->SetBlendingMode(Orv::LIGHTEN); }));
    EXPECT_TRUE(invalidates([&] { w->SetX(3); }));
    EXPECT_TRUE(invalidates([&] { w->SetPositionXY(3, 4); }));
    EXPECT_TRUE(invalidates([&] { w->SetWidth(3); }));
    EXPECT_TRUE(invalidates([&] { w->SetHeight(3); }));
    EXPECT_TRUE(invalidates([&] { w->SetScaleXY(2, 2); }));
    EXPECT_TRUE(invalidates([&] { w->SetPivotXY(2, 2); }));
    EXPECT_TRUE(invalidates([&] { w->CenterPivot(); }));
    EXPECT_TRUE(invalidates([&] { w->SetAngle(10); }));
    // Colour setters do invalidate although they move nothing, while SetAlpha above does not. Code
    // that changes alpha alone therefore cannot count on a rebuild.
    EXPECT_TRUE(invalidates([&] { w->SetRed(3); }));
    EXPECT_TRUE(invalidates([&] { w->SetColor(Orv::TColor_t(1, 2, 3, 4)); }));
}

TEST_F(WidgetTree, ReadRepairsScaleMakesChildrenAndRegistersThem) {
    // The scales probe the limit of the repair. 0;0 and 0.0005;0 become 1;1, but 0.001;0 is kept,
    // so one component of 0.001 is enough to leave the pair alone, even with the other at zero.
    CWidget* top = ReadTop(
        "<Widget uid='00000000-0000-0000-0000-000000000001' scale='0;0'>"
        "  <Attr id='cursor'>hand</Attr>"
        "  <Widget uid='00000000-0000-0000-0000-000000000002' subclass='text' scale='0.0005;0'>"
        "    <Widget uid='00000000-0000-0000-0000-000000000003' scale='0.001;0'/>"
        "  </Widget>"
        "  <Widget uid='00000000-0000-0000-0000-000000000004'/>"
        "</Widget>");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetScale(), TVec2f(1, 1));
    EXPECT_EQ(top->cursor, "hand");
    // One entry for each nested widget, holding its subclass. The top widget is not among them,
    // and the Attr element is read as a value and not as a child.
    EXPECT_EQ(app->made, (std::vector<std::string>{"text", "", ""}));
    ASSERT_EQ(top->GetChildren().size(), 2u);
    auto* first = dynamic_cast<CWidget*>(top->GetChildren().front());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetScale(), TVec2f(1, 1));
    auto* deep = dynamic_cast<CWidget*>(first->GetChildren().front());
    EXPECT_EQ(deep->GetScale(), TVec2f(0.001f, 0));
    for (uint32_t d = 1; d <= 4; ++d)
        EXPECT_NE(scene->GetWidgets().Find(Uid(d)), nullptr) << d;
}

TEST_F(WidgetTree, WidgetsFileInUtf16ReadsLikeUtf8) {
    const std::string xml =
        "<?xml version='1.0' encoding='utf-16'?><Scene><Widget uid='00000000-0000-0000-0000-000000000007'"
        " id='caf\xC3\xA9' xy='3;4'/></Scene>";
    // Turns the UTF-8 text into UTF-16 code units. The two bytes C3 A9 become the single unit
    // 00E9.
    std::wstring_convert<std::codecvt_utf8_utf16<char16_t>, char16_t> conv;
    const std::u16string wide = conv.from_bytes(xml);
    // FF FE is the byte order mark for little-endian UTF-16. The loop below must match it by
    // writing the low byte of each unit first, and since it shifts and masks, the result does not
    // depend on the host's byte order.
    std::string bytes = "\xFF\xFE";
    for (char16_t ch : wide) {
        bytes += char(ch & 0xFF);
        bytes += char(ch >> 8);
    }
    fs::create_directories(m_dir / "data");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the reader opens the file.
    std::ofstream(m_dir / "data/widgets.xml", std::ios::binary) << bytes;
    Orv::CXmlReader reader("data/widgets.xml", "Scene");
    pugi::xml_node e = reader.GetRoot().child("Widget");
    ASSERT_TRUE(e);
    CWidget* w = new CWidget(scene.get(), nullptr, "");
    w->Read(e);
    // Insertion follows Read because the set finds widgets by uid, and the uid comes from the
    // element. A null position means the end of the draw list.
    scene->GetWidgets().InsertBefore(w, nullptr);
    // The id is held as UTF-8 again, whatever the encoding of the file.
    EXPECT_EQ(w->id, "caf\xC3\xA9");
    EXPECT_EQ(w->GetPosition(), TVec2f(3, 4));
    EXPECT_EQ(scene->GetWidgets().Find(Uid(7)), w);
}

// ------------------------------------------------------------- the widget set

TEST_F(WidgetTree, DuplicateUidKeepsTheFirstAndIsStillFreed) {
    CWidget* first = scene->AddTop(Uid(5), "first");
    // The uid map keeps its first entry, but the second widget still joins the draw list. That
    // listing is what lets the set free it later.
    CWidget* second = scene->AddTop(Uid(5), "second");
    EXPECT_EQ(scene->GetWidgets().Find(Uid(5)), first);
    EXPECT_TRUE(LogHas(false, "Widget already exists ! first"));
    EXPECT_EQ(scene->GetWidgets().GetDrawList().size(), 2u);
    (void)second;  // freed by the set's Clear (a leak would show under ASan)
}

TEST_F(WidgetTree, CollectByIdGoesDepthFirstInDrawOrder) {
    CWidget* a = scene->AddTop(Uid(1), "x");
    CWidget* a1 = scene->AddChild(a, Uid(2), "x");
    CWidget* b = scene->AddTop(Uid(3), "y");
    CWidget* b1 = scene->AddChild(b, Uid(4), "x");
    std::list<CWidget*> out;
    // The tree is a with child a1 and b with child b1. b has another id, yet its children are
    // still searched, so the result is a, a1, b1. The comparison respects case, and 'X' finds
    // nothing.
    EXPECT_EQ(scene->GetWidgets().CollectById("x", out), 3u);
    EXPECT_EQ(std::vector<CWidget*>(out.begin(), out.end()), (std::vector<CWidget*>{a, a1, b1}));
    out.clear();
    EXPECT_EQ(scene->GetWidgets().CollectById("X", out), 0u);
}

TEST_F(WidgetTree, InsertBeforeAndRemove) {
    Orv::CWidgetSet& set = scene->GetWidgets();
    CWidget* a = scene->AddTop(Uid(1));
    CWidget* child = scene->AddChild(a, Uid(2));
    CWidget* n = new CWidget(scene.get(), nullptr, "");
    n->uid = Uid(3);
    set.InsertBefore(n, child);  // not top-level: at the end
    EXPECT_EQ(set.GetDrawList().back(), n);
    CWidget* m = new CWidget(scene.get(), nullptr, "");
    m->uid = Uid(4);
    set.InsertBefore(m, a);
    EXPECT_EQ(set.GetDrawList().front(), m);

    // A child goes through its parent.
    set.Remove(child, true);
    EXPECT_TRUE(a->GetChildren().empty());
    EXPECT_EQ(set.Find(Uid(2)), nullptr);

    // Neither child nor listed: nothing is deleted.
    CWidget loose(scene.get(), nullptr, "");
    // The widget lives on the stack, so a delete here would be fatal even though true is passed.
    set.Remove(&loose, true);

    // A removed top-level widget takes its subtree with it.
    CWidget* k = scene->AddChild(a, Uid(5));
    scene->AddChild(k, Uid(6));
    set.Remove(a, true);
    EXPECT_EQ(set.Find(Uid(1)), nullptr);
    EXPECT_EQ(set.Find(Uid(5)), nullptr);
    EXPECT_EQ(set.Find(Uid(6)), nullptr);
    // Only n and m are left: a is gone, and its descendants were never entries of the draw list.
    EXPECT_EQ(set.GetDrawList().size(), 2u);
}

TEST_F(WidgetTree, WidgetReferences) {
    CWidget* w = scene->AddTop(Uid(8));
    Orv::TWidgetRef ref;
    EXPECT_TRUE(ref.IsEmpty());
    EXPECT_EQ(ref.Resolve(), nullptr);
    EXPECT_TRUE(ref.Refers(nullptr));
    ref.Assign(w);
    // The reference stores the layer and the uid, not a pointer, and Resolve looks the widget up
    // anew on each call. Once the layer is gone it therefore gives null and not a stale address.
    EXPECT_EQ(ref.layer, Orv::SCENE);
    EXPECT_EQ(ref.Resolve(), w);
    EXPECT_TRUE(ref.Refers(w));
    EXPECT_TRUE(ref.NotRefers(nullptr));
    app->layers[Orv::SCENE] = nullptr;  // the scene is gone
    EXPECT_EQ(ref.Resolve(), nullptr);
    ref.Assign(nullptr);
    EXPECT_TRUE(ref.IsEmpty());
}

// ---------------------------------------------------------------- transforms

TEST_F(WidgetTree, TransformTable) {
    // In the quarter turn the local origin lies at (-50,-50) from the pivot. The rotation maps
    // (x,y) to (-y,x), giving (50,-50), and adding the pivot again gives (100,0). The two small
    // angles enclose the limit below which rotation is skipped: 0.0002 shifts the origin by 50 *
    // 0.0002 = 0.01, while 0.00005 would shift it by 0.0025, still more than the tolerance of
    // 0.002, so the test can tell the difference.
    struct {
        const char* name;
        TVec2f xy, pivot, scale;
        float angle;
        TVec2f local, screen;
    } cases[] = {
        {"plain", {10, 20}, {50, 50}, {1, 1}, 0, {0, 0}, {10, 20}},
        {"tiny angle is no rotation", {0, 0}, {50, 50}, {1, 1}, 0.00005f, {0, 0}, {0, 0}},
        {"small angle rotates", {0, 0}, {50, 50}, {1, 1}, 0.0002f, {0, 0}, {0.01f, -0.01f}},
        {"quarter turn about pivot", {0, 0}, {50, 50}, {1, 1}, 1.5707963f, {0, 0}, {100, 0}},
        {"quarter turn pivot fixed", {0, 0}, {50, 50}, {1, 1}, 1.5707963f, {50, 50}, {50, 50}},
        {"scale", {0, 0}, {0, 0}, {2, 3}, 0, {5, 10}, {10, 30}},
    };
    for (const auto& c : cases) {
        CWidget* w = scene->AddTop(Uid(100));
        w->SetPosition(c.xy);
        w->SetPivot(c.pivot);
        w->SetScale(c.scale);
        w->SetRotation(Orv::TAngle(c.angle));
        TVec2f s = w->PointLocalToScreenV(c.local);
        EXPECT_NEAR(s.X, c.screen.X, 2e-3) << c.name;
        EXPECT_NEAR(s.Y, c.screen.Y, 2e-3) << c.name;
        // Sends the computed screen point back, so the inverse is checked against the forward
        // matrix and not against a second table.
        TVec2f back = w->PointScreenToLocalV(s);
        EXPECT_NEAR(back.X, c.local.X, 2e-3) << c.name;
        EXPECT_NEAR(back.Y, c.local.Y, 2e-3) << c.name;
        // All cases share one uid, so each widget is removed before the next is added.
        scene->GetWidgets().Remove(w, true);
    }
}

TEST_F(WidgetTree, ChildFollowsParentAndSceneOffset) {
    CWidget* p = scene->AddTop(Uid(1));
    p->SetPositionXY(100, 100);
    CWidget* c = scene->AddChild(p, Uid(2));
    c->SetPositionXY(5, 5);
    EXPECT_EQ(c->GetScreenPos(), TVec2f(105, 105));
    p->SetPositionXY(200, 100);
    // Moving the parent marks the child's matrix as stale too, and the next position query
    // rebuilds it: 200 + 5 = 205.
    EXPECT_FALSE(c->IsTransformValid());
    EXPECT_EQ(c->GetScreenPos(), TVec2f(205, 105));
    scene->offset = TVec2f(7, 8);
    // The offset is a plain field, and writing it invalidates nothing, so this must be done by
    // hand. Doing it on the parent also reaches the child: 200 + 5 + 7 = 212 and 100 + 5 + 8 =
    // 113.
    p->InvalidateMatrix();
    EXPECT_EQ(c->GetScreenPos(), TVec2f(212, 113));
    EXPECT_EQ(c->PointScreenToLocal(212, 113), TVec2f(0, 0));
}

TEST_F(WidgetTree, CornersBoundingBoxCenterAndScreenAngle) {
    CWidget* w = scene->AddTop(Uid(1));
    w->SetPositionXY(10, 20);
    w->SetWidth(40);
    w->SetHeight(20);
    w->CenterPivot();
    // Corners are numbered row by row and not around the outline: 1 is the upper right at 10 + 40
    // = 50, and 2 is the lower left at 20 + 20 = 40.
    Orv::TScreenCorners c = w->GetScreenCorners();
    EXPECT_EQ(c[1], TVec2f(50, 20));
    EXPECT_EQ(c[2], TVec2f(10, 40));
    // An unrotated widget reports 360 and not 0, so callers cannot test for zero to find out that
    // nothing is turned.
    EXPECT_NEAR(w->GetScreenAngle(), 360.f, 1e-3);
    EXPECT_EQ(w->GetCenter(), TVec2f(30, 30));
    w->SetAngle(90);
    // A quarter turn about the centre (30,30) swaps the sides to 20 by 40, so the box starts at 30
    // - 10 = 20 and 30 - 20 = 10.
    Orv::TRect r = w->GetScreenBoundingBox();
    EXPECT_NEAR(r.x, 20, 1e-3);
    EXPECT_NEAR(r.y, 10, 1e-3);
    EXPECT_NEAR(r.w, 20, 1e-3);
    EXPECT_NEAR(r.h, 40, 1e-3);
    EXPECT_NEAR(w->GetScreenAngle(), 90.f, 1e-3);
    EXPECT_NEAR(w->GetAngle(), 90.f, 1e-4);
}

TEST_F(WidgetTree, Rotation360) {
    CWidget* w = scene->AddTop(Uid(1));
    w->SetRotation(Orv::TAngle(7.f));
    // One full turn is taken off: 7 - 6.2831853 = 0.7168147. Negative angles keep their sign, as
    // -1 shows, so the result does not always lie between zero and a full turn.
    EXPECT_NEAR(w->GetRotation360().GetRadians(), 0.7168145f, 1e-5);
    w->SetRotation(Orv::TAngle(-1.f));
    EXPECT_FLOAT_EQ(w->GetRotation360().GetRadians(), -1.f);
}

TEST_F(WidgetTree, HitTestsAreaRectVisibilityAndPick) {
    CWidget* w = scene->AddTop(Uid(1));
    w->SetPositionXY(100, 100);
    w->SetWidth(50);
    w->SetHeight(50);
    w->SetClickable(true);
    w->UpdateTransform();
    EXPECT_TRUE(w->InScreenRect(120, 120, false));
    EXPECT_FALSE(w->InScreenRect(160, 120, false));
    // An area added after the last rebuild: the rectangle serves until then.
    w->AddPointToClickArea(TVec2f(0, 0));
    w->AddPointToClickArea(TVec2f(10, 0));
    w->AddPointToClickArea(TVec2f(10, 10));
    w->AddPointToClickArea(TVec2f(0, 10));
    // The point is local (40,40), inside the 50 by 50 rectangle but outside the 10 by 10 area. It
    // still hits because adding points does not rebuild the polygon.
    EXPECT_TRUE(w->InScreenArea(140, 140, false));
    w->InvalidateMatrix();
    w->UpdateTransform();
    EXPECT_FALSE(w->InScreenArea(140, 140, false));
    EXPECT_TRUE(w->InScreenArea(105, 105, false));
    w->SetVisible(false);
    EXPECT_FALSE(w->InScreenArea(105, 105, false));
    // The last argument makes the test ignore visibility. The same point fails without it while
    // the widget is hidden.
    EXPECT_TRUE(w->InScreenArea(105, 105, true));
    w->SetVisible(true);

    CWidget* child = scene->AddChild(w, Uid(2));
    child->SetWidth(5);
    child->SetHeight(5);
    child->SetClickable(true);
    child->UpdateTransform();
    // The child covers 100 to 105 on screen and lies inside its parent's area, so 102 hits both
    // and the child must win.
    app->mouse[0] = 102;
    app->mouse[1] = 102;
    Orv::IWidget* out = nullptr;
    w->PickWidget(out, false);
    EXPECT_EQ(out, child);
    // 108 is past the child's edge at 105 but still within the parent's area, which ends at 110.
    // out is cleared before each pick, so an earlier result cannot pass for a new one.
    app->mouse[0] = 108;
    out = nullptr;
    w->PickWidget(out, false);
    EXPECT_EQ(out, w);
    // The child is still clickable but not under the mouse, and the parent is under it but no
    // longer clickable, so out stays null.
    w->SetClickable(false);
    out = nullptr;
    w->PickWidget(out, false);
    EXPECT_EQ(out, nullptr);
}

TEST_F(WidgetTree, ClipWidgetCutsTheScreenPolygon) {
    CWidget* clip = scene->AddTop(Uid(1), "window");
    // The window spans 5 to 15 across and -5 to 5 down, and the widget 0 to 10 both ways. What
    // they share is 5 by 5, hence the area of 25.
    for (auto p : {TVec2f(5, -5), TVec2f(15, -5), TVec2f(15, 5), TVec2f(5, 5)})
        clip->AddPointToClickArea(p);
    CWidget* w = scene->AddTop(Uid(2));
    w->SetWidth(10);
    w->SetHeight(10);
    // The window is given by its id, but its uid is what gets stored.
    w->SetClipWidget("window");
    EXPECT_EQ(w->GetClipWidget(), Uid(1));
    w->InvalidateMatrix();
    w->UpdateTransform();
    Orv::CPolygon poly = w->GetScreenPolygon();
    EXPECT_FLOAT_EQ(poly.GetArea(), 25);
    // The clipped shape is a four-cornered polygon cut into two triangles of three indices each.
    EXPECT_EQ(poly.indices.size(), 6u);
    EXPECT_TRUE(w->InScreenRect(7, 2, false));
    // The point lies within the widget's own rectangle but outside the window, so even the
    // rectangle test follows the clipped shape.
    EXPECT_FALSE(w->InScreenRect(2, 7, false));
    EXPECT_EQ(w->GetRenderBox().size(), 4u);

    // A clip widget without area points clips nothing.
    clip->ClearClickArea();
    clip->InvalidateMatrix();
    clip->UpdateTransform();
    // The widget still holds the polygon from the earlier cut, so it needs its own rebuild, made
    // after the window's so that it uses the window's new state. Its full 10 by 10 area then
    // returns.
    w->InvalidateMatrix();
    w->UpdateTransform();
    EXPECT_FLOAT_EQ(w->GetScreenPolygon().GetArea(), 100);
}

TEST_F(WidgetTree, WidgetIntersectionAtTolerances) {
    CWidget* a = scene->AddTop(Uid(1));
    CWidget* b = scene->AddTop(Uid(2));
    for (CWidget* w : {a, b}) {
        w->SetWidth(10);
        w->SetHeight(10);
    }
    // The overlap is 10 - 4 = 6 by 10 - 3 = 7, so 42 of each widget's 100. That share of 0.42
    // passes a tolerance of 0.4 and fails 0.5.
    b->SetPositionXY(4, 3);
    EXPECT_FALSE(Orv::WidgetIntersection(a, b, 0.5f));
    EXPECT_TRUE(Orv::WidgetIntersection(a, b, 0.4f));
    EXPECT_FLOAT_EQ(Orv::CPolygon::FromWidgetIntersection(a, b).GetArea(), 42);
    EXPECT_FALSE(Orv::WidgetIntersection(a, nullptr, 0.1f));
    EXPECT_TRUE(Orv::CPolygon::FromWidgetIntersection(nullptr, b).vertices.empty());
    CWidget* flat = scene->AddTop(Uid(3));
    CWidget* flat2 = scene->AddTop(Uid(4));
    // Neither widget was given a size, so there is no area to take a share of. The answer must be
    // false although both lie at the same spot.
    EXPECT_FALSE(Orv::WidgetIntersection(flat, flat2, 0.1f));
}

} // namespace
