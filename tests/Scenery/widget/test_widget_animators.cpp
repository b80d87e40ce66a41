// Animators on widgets: attaching, the update walks, finishing, the factory
// and the script animator; deferral, hover and cursor decisions of Draw.
#include "WidgetTestSupport.h"

#include "Scenery/animator/ScriptAnimator.h"
#include "Scenery/widget/WidgetRef.h"

namespace {

using namespace WidgetTest;
using Orv::CWidget;
using Orv::TAnimatorPtr;

class WidgetAnimators : public CWidgetTest {
protected:
    // The probe reports itself finished after the given number of updates. The field is what
    // GetAnimatedField returns, and -1 stands for none.
    boost::shared_ptr<CProbeAnimator> Probe(int frames, const std::string& name = "", int field = -1) {
        return boost::shared_ptr<CProbeAnimator>(new CProbeAnimator(frames, name, field));
    }
};

TEST(AnimatorFactory, ExactKindTextsOnly) {
    // The factory returns a raw pointer that the caller owns.
    std::unique_ptr<Orv::IWidgetAnimator> s(Orv::CreateAnimator("script"));
    EXPECT_TRUE(dynamic_cast<Orv::CScriptAnimator*>(s.get()));
    // Matching is case-sensitive, so "Script" fails although "script" works, and an unknown kind
    // gives null instead of an exception.
    for (const char* t : {"Envelope", "Script", "sequencer", "distort", "physical", "", "bad_animator_type"})
        EXPECT_EQ(Orv::CreateAnimator(t), nullptr) << t;
}

TEST(AnimatorBase, DefaultsAndAbstractOperations) {
    Orv::IWidgetAnimator bare;
    EXPECT_EQ(bare.GetAnimatorType(), 0);
    EXPECT_EQ(bare.GetAnimatedField(), -1);
    // The abstract operations are ordinary virtuals that throw when called, so a class that
    // forgets to override one still compiles and fails only at run time.
    EXPECT_THROW(bare.GetName(), Orv::XAbstractMethodCall);
    EXPECT_EQ(bare.a_end, 1.f);
    EXPECT_EQ(bare.p_end, 1.f);
    Orv::CAnimatorBase base;
    base.r_before = true;
    EXPECT_TRUE(base.IsRenderBefore());
    EXPECT_THROW(base.Update(0), Orv::XAbstractMethodCall);
    EXPECT_THROW(base.Clone(), Orv::XAbstractMethodCall);
}

TEST(ScriptAnimator, ReadsItsTextAndEndsAtOnce) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<Animator uid='00000000-0000-0000-0000-00000000000a' animatortype='script'"
                                " _name='door_open' starttime='500'><ScriptEffect>x = 1</ScriptEffect></Animator>"));
    Orv::CScriptAnimator a;
    a.Read(doc.first_child());
    EXPECT_EQ(a.GetScript(), "x = 1");
    EXPECT_EQ(a.GetName(), "door_open");
    // With no widget there is no scene clock to add, so the start time stays the 500 read from the
    // XML.
    a.SetWidget(nullptr);
    EXPECT_EQ(a.GetStartTime(), 500u);
    // False from Update means finished, which makes the walk drop the animator on its first frame.
    EXPECT_FALSE(a.Update(0));
    EXPECT_EQ(a.GetAnimatorType(), 0);
    EXPECT_EQ(a.GetAnimatedField(), -1);
}

TEST_F(WidgetAnimators, StartTimeBecomesSceneTimeWhenAttached) {
    CWidget* w = scene->AddTop(Uid(1));
    // The clock has to be set before attaching, because that is when the stored offset is turned
    // into scene time: 10000 + 500 = 10500.
    scene->clock = 10000;
    auto p = Probe(5);
    p->starttime = 500;
    w->AddAnimator(p);
    EXPECT_EQ(p->GetStartTime(), 10500u);
    EXPECT_EQ(p->GetWidget(), w);
    w->AddAnimator(TAnimatorPtr());  // ignored
    EXPECT_EQ(w->GetAnimatorCount(), 1u);
}

TEST_F(WidgetAnimators, StoredScriptAnimatorReportsItsNameAtTheFirstUpdate) {
    for (const char* name : {"door_open", ""}) {
        pugi::xml_document doc;
        std::string xml = std::string("<Animator uid='00000000-0000-0000-0000-00000000000a' animatortype='script'") +
                          " _name='" + name + "'><ScriptEffect>pass</ScriptEffect></Animator>";
        ASSERT_TRUE(doc.load_string(xml.c_str()));
        TAnimatorPtr stored(Orv::CreateAnimator("script"));
        stored->Read(doc.first_child());
        scene->animators.Set(stored->GetUid(), stored);
        // The list of reported names would otherwise still hold "door_open" from the first pass
        // and spoil the check for the unnamed one.
        scene->finished.clear();

        CWidget* w = scene->AddTop(Uid(1));
        w->AddLocalAnimator(stored->GetUid());  // a copy of the stored one
        EXPECT_EQ(w->GetAnimatorCount(), 1u);
        // One walk is enough to attach nothing new, finish the script animator, report it and
        // remove it from the widget.
        scene->UpdateAll();
        EXPECT_EQ(w->GetAnimatorCount(), 0u);
        if (*name) {
            EXPECT_EQ(scene->finished, std::vector<std::string>{"door_open"});
            // The first argument picks the kind of log line: true for errors, false for ordinary
            // entries.
            EXPECT_TRUE(LogHas(false, "stop anim with name door_open"));
        } else {
            // An animator without a name still ends and is removed, but nobody is told.
            EXPECT_TRUE(scene->finished.empty());
        }
        // Uid(1) is used again in the next pass, so this widget has to leave the scene first.
        scene->GetWidgets().Remove(w, true);
    }
}

TEST_F(WidgetAnimators, MissingAnimatorsAreErrorEntries) {
    CWidget* w = scene->AddTop(Uid(1));
    w->AddLocalAnimator(Orv::GuidT<Orv::GUID_ANIMATOR>(1, 2, 3, 4));
    w->AddGlobalAnimator(Orv::GuidT<Orv::GUID_ANIMATOR>(1, 2, 3, 5));
    w->AddAnimatorById("nothing");
    // The GUID is printed from four 32-bit words, with the dashes splitting the second and third:
    // 2 becomes 0000-0002, and 3 and 4 become 0000-000300000004.
    EXPECT_TRUE(LogHas(true, "Local animator not found: 00000001-0000-0002-0000-000300000004"));
    EXPECT_TRUE(LogHas(true, "Global animator not found: 00000001-0000-0002-0000-000300000005"));
    EXPECT_TRUE(LogHas(true, "AnimatorById(nothing) not found!"));
    EXPECT_EQ(w->GetAnimatorCount(), 0u);
}

TEST_F(WidgetAnimators, AttachByNameGlobalAndCustomAttachCopies) {
    auto stored = Probe(3, "wiggle");
    stored->uid = Orv::GuidT<Orv::GUID_ANIMATOR>(0, 0, 0, 2);
    scene->animators.Set(stored->uid, stored);
    // The same object sits in the scene's list and the global one, so a single probe can check all
    // the ways of attaching.
    app->gameData.m_globalAnimators.Set(stored->uid, stored);
    CWidget* w = scene->AddTop(Uid(1));
    w->AddAnimatorById("wiggle");
    w->AddGlobalAnimator(stored->uid);
    w->AddCustomAnimator(stored.get());
    EXPECT_EQ(w->GetAnimatorCount(), 3u);
    scene->UpdateAll();
    // Had any of the three calls attached the stored object itself, this walk would have counted
    // an update on it and left it with a widget.
    EXPECT_EQ(stored->updates, 0);
    EXPECT_EQ(stored->GetWidget(), nullptr);
}

TEST_F(WidgetAnimators, AnimatorAddedDuringTheWalkRunsFromTheNextFrame) {
    CWidget* w = scene->AddTop(Uid(1));
    auto late = Probe(10);
    auto first = Probe(10);
    // The probe counts an update before it calls this hook, so the count is 1 during the first
    // walk. Without the condition, the same animator would be added again on each frame.
    first->onUpdate = [&] {
        if (first->updates == 1)
            w->AddAnimator(late);
    };
    w->AddAnimator(first);
    scene->UpdateAll();
    // Adding during a walk puts the animator on a waiting list, so the list being walked doesn't
    // change under the loop.
    EXPECT_EQ(late->updates, 0);
    EXPECT_EQ(w->GetAnimatorCount(), 1u);  // pending ones are not counted
    scene->UpdateAll();
    EXPECT_EQ(late->updates, 1);
    EXPECT_EQ(w->GetAnimatorCount(), 2u);
}

class CCountingWidget : public CWidget {
public:
    using CWidget::CWidget;
    // Counts calls of the hook that a widget gets when its last animator has ended.
    void OnAnimationsFinished() override { ++finishedCalls; }
    int finishedCalls = 0;
};

TEST_F(WidgetAnimators, OnAnimationsFinishedOnceWhenTheLastEnds) {
    auto* w = new CCountingWidget(scene.get(), nullptr, "");
    w->uid = Uid(1);
    scene->GetWidgets().InsertBefore(w, nullptr);
    auto* idle = new CCountingWidget(scene.get(), nullptr, "");
    idle->uid = Uid(2);
    scene->GetWidgets().InsertBefore(idle, nullptr);
    w->AddAnimator(Probe(1));
    w->AddAnimator(Probe(2));
    // The probes end in frames 1 and 2. Frames 3 and 4 walk an empty list and must not call the
    // hook again, just as the widget that never had an animator gets no call.
    for (int i = 0; i < 4; ++i)
        scene->UpdateAll();
    EXPECT_EQ(w->finishedCalls, 1);
    EXPECT_EQ(idle->finishedCalls, 0);
}

TEST_F(WidgetAnimators, ChildrenAreUpdatedAfterTheirParent) {
    CWidget* p = scene->AddTop(Uid(1));
    CWidget* c = scene->AddChild(p, Uid(2));
    std::vector<std::string> order;
    auto a = Probe(5), b = Probe(5);
    a->onUpdate = [&] { order.push_back("parent"); };
    b->onUpdate = [&] { order.push_back("child"); };
    // The child's animator is attached first, so the expected order can't come from the order of
    // attaching.
    c->AddAnimator(b);
    p->AddAnimator(a);
    scene->clock = 42;
    scene->UpdateAll();
    EXPECT_EQ(order, (std::vector<std::string>{"parent", "child"}));
    // Update is given the scene's clock.
    EXPECT_EQ(b->lastNow, 42u);
}

TEST_F(WidgetAnimators, ClearingByNameAndField) {
    CWidget* w = scene->AddTop(Uid(1));
    auto named = Probe(10, "spin", 3);
    auto pendingNamed = Probe(10, "spin", 1);
    auto fade = Probe(10, "", 9);
    w->AddAnimator(named);
    w->AddAnimator(fade);
    named->onUpdate = [&] {
        if (named->updates == 1) {
            w->AddAnimator(pendingNamed);
            // The probe named "spin" removes itself from within its own update, so the walk must
            // cope with the current entry going away.
            w->ClearAnimatorsById("spin");  // the pending one stays
        }
    };
    scene->UpdateAll();
    // Only the fade is left: the first "spin" was cleared and the second is still waiting. It
    // joins in the next frame, making 2.
    EXPECT_EQ(w->GetAnimatorCount(), 1u);
    scene->UpdateAll();
    EXPECT_EQ(w->GetAnimatorCount(), 2u);
    EXPECT_EQ(pendingNamed->updates, 1);

    bool moves = false, rotates = false, scales = false, fades = false;
    // Fields 1 and 9 are attached now and set moves and fades. The cleared probe had field 3, so
    // rotates stays false.
    w->GetAnimatedFields(moves, rotates, scales, fades);
    EXPECT_TRUE(moves);
    EXPECT_FALSE(rotates);
    EXPECT_TRUE(fades);
    EXPECT_TRUE(w->IsAnimated());
    // Clearing goes by the record field, which both probes share, and not by the 1 and 9 they
    // return from GetAnimatedField, so one call removes both.
    w->ClearAnimatorsByAnimatedField(Generated::AnimatorField_badvalue);  // record field of the probes
    EXPECT_EQ(w->GetAnimatorCount(), 0u);
    w->AddAnimator(fade);
    EXPECT_FALSE(w->IsAnimated());  // fading does not count
    CWidget* c = scene->AddChild(w, Uid(2));
    EXPECT_FALSE(c->IsAnimated());
    w->AddAnimator(Probe(10, "", 7));
    EXPECT_TRUE(c->IsAnimated());  // through the parent
    w->ClearAnimators();
    EXPECT_EQ(w->GetAnimatorCount(), 0u);
}

TEST_F(WidgetAnimators, FinishScriptMayClearAnimatorsOrRemoveTheWidget) {
    CWidget* w = scene->AddTop(Uid(1));
    CWidget* child = scene->AddChild(w, Uid(2));
    auto other = Probe(10, "other");
    child->AddAnimator(Probe(10));
    w->AddAnimator(Probe(1, "done"));
    w->AddAnimator(other);
    // The handler runs inside the update walk and deletes the very widget being walked, along with
    // a child that has an animator of its own. Afterwards the walk may touch neither.
    scene->onFinish = [&](const std::string& name) {
        if (name == "done") {
            w->ClearAnimators();
            scene->GetWidgets().Remove(w, true);
        }
    };
    scene->UpdateAll();
    EXPECT_EQ(scene->finished, std::vector<std::string>{"done"});
    EXPECT_EQ(other->updates, 0);  // cleared before its turn
    // Looked up by id because w and child point to deleted widgets by now.
    EXPECT_EQ(scene->GetWidgets().Find(Uid(1)), nullptr);
    EXPECT_EQ(scene->GetWidgets().Find(Uid(2)), nullptr);
    EXPECT_TRUE(scene->GetWidgets().GetDrawList().empty());
}

TEST_F(WidgetAnimators, RenderAnimatorsRunInTheirPhaseDuringDraw) {
    CWidget* w = scene->AddTop(Uid(1));
    auto before = Probe(1, "pfx");
    before->r_before = true;
    auto after = Probe(2);
    std::vector<std::string> order;
    before->onUpdate = [&] { order.push_back("before"); };
    after->onUpdate = [&] { order.push_back("after"); };
    // Attached in the reverse of the expected order, so the result shows that r_before decides the
    // phase.
    w->AddRenderAnimator(after);
    w->AddRenderAnimator(before);
    EXPECT_EQ(w->GetRenderAnimatorCount(), 2u);
    // Draw alone advances render animators; no UpdateAll is called. The one-frame probe ends here,
    // is reported by name and removed, while the other has one of its two frames left.
    w->Draw(1);
    EXPECT_EQ(order, (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(scene->finished, std::vector<std::string>{"pfx"});
    EXPECT_EQ(LogCount(false, "Particle animator deleted"), 1u);
    EXPECT_EQ(w->GetRenderAnimatorCount(), 1u);
    w->ClearRenderAnimators();
    EXPECT_EQ(w->GetRenderAnimatorCount(), 0u);
}

TEST_F(WidgetAnimators, VideoNeedsAPlayerFromTheScene) {
    // The test scene makes no video players: an error line, nothing attached.
    CWidget* w = scene->AddTop(Uid(1));
    // The second argument is the bare file name, which is expanded to data/video/intro.ogv; the
    // first does not appear in the error.
    w->PlayVideoEx("movie_end", "intro");
    EXPECT_EQ(w->GetRenderAnimatorCount(), 0u);
    EXPECT_TRUE(LogHas(true, "Video playback not available: data/video/intro.ogv"));
}

// ------------------------------------------------------- Draw without pixels

TEST_F(WidgetAnimators, DeferredWidgetsGoToTheAfterUiList) {
    CWidget* w = scene->AddTop(Uid(1));
    scene->clock = 1000;
    w->SetRenderAfterUiTimer(500);
    EXPECT_EQ(w->GetRenderAfterUiUntil(), 1500u);
    // The timer ends at 1000 + 500 = 1500, and that moment still counts: draws at 1200 and 1500
    // are put off, the one at 1501 is not. Time 0 marks the deferred pass, which must draw or the
    // widget would be put off forever.
    w->Draw(1200);
    ASSERT_EQ(app->GetDrawAfterUiList().size(), 1u);
    EXPECT_EQ(app->GetDrawAfterUiList()[0].Resolve(), w);
    w->Draw(1500);
    w->Draw(0);  // the deferred pass itself draws
    w->Draw(1501);
    EXPECT_EQ(app->GetDrawAfterUiList().size(), 2u);
    w->SetRenderAfterUi(true);
    w->Draw(5000);
    // The switch defers regardless of time. Nothing empties the list here, and it takes the same
    // widget repeatedly, so the size counts the deferred draws.
    EXPECT_EQ(app->GetDrawAfterUiList().size(), 3u);
}

TEST_F(WidgetAnimators, HoverCandidateAndCursor) {
    CWidget* w = scene->AddTop(Uid(1));
    w->SetWidth(50);
    w->SetHeight(50);
    w->SetCursor("hand");
    app->mouse[0] = 10;
    app->mouse[1] = 10;
    w->Draw(1);
    EXPECT_TRUE(app->GetHoveredWidget().IsEmpty());  // not clickable
    EXPECT_EQ(app->GetCursorName(), "");
    w->SetClickable(true);
    w->Draw(1);
    EXPECT_EQ(app->GetHoveredWidget().Resolve(), w);
    EXPECT_EQ(app->GetCursorName(), "hand");

    // Hovered but hidden: no candidate, and its children are not drawn.
    app->GetHoveredWidget().Reset();
    CWidget* c = scene->AddChild(w, Uid(2));
    c->SetWidth(50);
    c->SetHeight(50);
    c->SetClickable(true);
    w->SetVisible(false);
    // The child is clickable and under the pointer too, so an empty result also proves that the
    // walk stopped at the hidden parent.
    w->Draw(1);
    EXPECT_TRUE(app->GetHoveredWidget().IsEmpty());
    w->SetVisible(true);
    w->Draw(1);
    EXPECT_EQ(app->GetHoveredWidget().Resolve(), c);  // the last drawn wins

    // "care" sets the cursor without hover; ignoremmov and tutorial scenes
    // never make a candidate.
    app->SetCursor("");
    app->mouse[0] = 500;
    w->SetCursor("care");
    w->Draw(1);
    EXPECT_EQ(app->GetCursorName(), "care");
    app->mouse[0] = 10;
    app->GetHoveredWidget().Reset();
    // Both widgets lie under the pointer, so both need the flag; either one alone would still
    // become the candidate.
    c->ignoremmov = true;
    w->ignoremmov = true;
    w->Draw(1);
    EXPECT_TRUE(app->GetHoveredWidget().IsEmpty());
    // The flags are off again, leaving the scene type as the only thing that can hold a candidate
    // back.
    c->ignoremmov = w->ignoremmov = false;
    scene->scenetype = Generated::SceneType(8);
    w->Draw(1);
    EXPECT_TRUE(app->GetHoveredWidget().IsEmpty());
}

} // namespace
