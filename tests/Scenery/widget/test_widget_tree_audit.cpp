// Widget set registration of nested duplicates, and widgets removed by their
// own enter, leave or click scripts.
#include "WidgetTestSupport.h"

#include <boost/python.hpp>

#include "scripting/ScriptEngine.h"
#include "support/ProcessInterpreter.h"

namespace {

using namespace WidgetTest;
using Orv::CWidget;
using Orv::TAnimatorPtr;
namespace bp = boost::python;

// Marks its end and wipes its id, so a read after deletion shows.
class CDoomedWidget : public CWidget {
public:
    using CWidget::CWidget;
    ~CDoomedWidget() override {
        id = "gone";
        ++s_deleted;
    }
    static int s_deleted;
};
int CDoomedWidget::s_deleted = 0;

class WidgetSetAudit : public CWidgetTest {};

// A duplicate uid deep in a widgets file is reported once, however many
// ancestors are added above it while the tree loads, and the first widget
// keeps the uid.
TEST_F(WidgetSetAudit, NestedDuplicateUidIsLoggedOnce) {
    CWidget* first = scene->AddTop(Uid(1), "first");
    CWidget* top = ReadTop(
        "<Widget uid='00000000-0000-0000-0000-000000000002' id='outer'>"
        "  <Widget uid='00000000-0000-0000-0000-000000000003' id='middle'>"
        "    <Widget uid='00000000-0000-0000-0000-000000000004' id='inner'>"
        "      <Widget uid='00000000-0000-0000-0000-000000000001' id='namesake'/>"
        "    </Widget>"
        "  </Widget>"
        "</Widget>");
    ASSERT_NE(top, nullptr);

    EXPECT_EQ(LogCount(false, "Widget already exists ! first"), 1u);
    EXPECT_EQ(scene->GetWidgets().Find(Uid(1)), first);
    for (uint32_t d = 2; d <= 4; ++d)
        EXPECT_NE(scene->GetWidgets().Find(Uid(d)), nullptr) << d;

    // Moving the subtree elsewhere and back reports the namesake once more
    // (a new registration), still once.
    scene->GetWidgets().Remove(top, false);
    scene->GetWidgets().InsertBefore(top, nullptr);
    EXPECT_EQ(LogCount(false, "Widget already exists ! first"), 2u);
    EXPECT_EQ(scene->GetWidgets().Find(Uid(1)), first);

    // Once the first namesake has left, the later one takes the uid.
    scene->GetWidgets().Remove(first, true);
    scene->GetWidgets().Remove(top, false);
    scene->GetWidgets().InsertBefore(top, nullptr);
    CWidget* namesake = scene->GetWidgets().Find(Uid(1));
    ASSERT_NE(namesake, nullptr);
    EXPECT_EQ(namesake->id, "namesake");
    EXPECT_EQ(LogCount(false, "Widget already exists ! first"), 2u);
}

// --- events whose script removes the widget they run on ----------------------


// A scene's loop over its top-level widgets holds one guard across the loop:
// a finish script that removes a later sibling leaves it alive until the loop
// is over, and it is deleted exactly once afterwards.
TEST_F(WidgetSetAudit, WidgetsRemovedDuringAGuardedLoopLiveUntilItEnds) {
    CWidget* first = scene->AddTop(Uid(1));
    CWidget* second = new CDoomedWidget(scene.get(), nullptr, "");
    second->uid = Uid(2);
    scene->GetWidgets().GetDrawList().push_back(second);
    scene->GetWidgets().Add(second);
    CWidget* child = new CDoomedWidget(scene.get(), nullptr, "");
    child->uid = Uid(3);
    second->AddChild(child);
    CDoomedWidget::s_deleted = 0;

    first->AddAnimator(TAnimatorPtr(new CProbeAnimator(1, "remove_next")));
    auto probe = boost::shared_ptr<CProbeAnimator>(new CProbeAnimator(5));
    second->AddAnimator(probe);
    scene->onFinish = [&](const std::string&) { scene->GetWidgets().Remove(second, true); };

    int deletedInLoop = -1;
    {
        CWidget::TWalkGuard walk;
        const std::list<CWidget*> list = scene->GetWidgets().GetDrawList();
        for (CWidget* w : list)
            w->UpdateAnimators(10);
        deletedInLoop = CDoomedWidget::s_deleted;
    }
    EXPECT_EQ(deletedInLoop, 0);
    EXPECT_EQ(CDoomedWidget::s_deleted, 2);
    EXPECT_EQ(probe->updates, 1);  // its turn came while it was still alive
    EXPECT_EQ(scene->GetWidgets().GetDrawList().size(), 1u);
    EXPECT_EQ(scene->GetWidgets().Find(Uid(3)), nullptr);
}

CTestScene* g_removeScene = nullptr;
CWidget* g_removeTarget = nullptr;

void RemoveTarget() {
    if (g_removeScene && g_removeTarget)
        g_removeScene->GetWidgets().Remove(g_removeTarget, true);
    g_removeTarget = nullptr;
}

// Scripts that remove the widget they run on, with the program's interpreter.
class WidgetSelfRemoval : public CWidgetTest {
protected:
    void SetUp() override {
        CWidgetTest::SetUp();
        OrvTest::CProcessInterpreter::Start();
        bp::dict ns;
        ns["__name__"] = "self_removal";
        bp::exec("class SELF_REMOVAL:\n"
                 "    def __init__(self):\n"
                 "        self.log = []\n",
                 ns, ns);
        scene->scriptClass = ns["SELF_REMOVAL"];
        scene->scriptInstance = scene->scriptClass();
        bp::object remove = bp::make_function(&RemoveTarget);
        scene->scriptInstance.attr("remove_me") = remove;
        Orv::CScriptEngine::GetStartupModule().attr("remove_target") = remove;
        Orv::CScriptEngine::GetStartupModule().attr("later") = bp::list();
        g_removeScene = scene.get();
        CDoomedWidget::s_deleted = 0;
    }
    void TearDown() override {
        g_removeScene = nullptr;
        g_removeTarget = nullptr;
        if (Orv::CScriptEngine::IsRunning()) {
            bp::object startup = Orv::CScriptEngine::GetStartupModule();
            bp::delattr(startup, "remove_target");
            bp::delattr(startup, "later");
        }
        scene.reset();
        CWidgetTest::TearDown();
    }
    CWidget* Doomed(const std::string& click, const std::string& enter, const std::string& leave) {
        CWidget* w = new CDoomedWidget(scene.get(), nullptr, "");
        w->uid = Uid(7);
        w->id = "door";
        w->s_click = click;
        w->s_enter = enter;
        w->s_leave = leave;
        scene->GetWidgets().GetDrawList().push_back(w);
        scene->GetWidgets().Add(w);
        w->BindScripts();
        g_removeTarget = w;
        return w;
    }
};

TEST_F(WidgetSelfRemoval, LeaveScriptRemovingItsWidgetEndsTheEventFirst) {
    CWidget* w = Doomed("", "", "self.remove_me()");
    w->OnMouseLeave();
    EXPECT_EQ(CDoomedWidget::s_deleted, 1);
    EXPECT_TRUE(LogHas(false, "TestScene.door.OnMouseLeave"));
    EXPECT_FALSE(LogHas(false, "gone"));
    EXPECT_EQ(scene->GetWidgets().Find(Uid(7)), nullptr);
}

TEST_F(WidgetSelfRemoval, EnterScriptRemovingItsWidgetEndsTheEventFirst) {
    CWidget* w = Doomed("", "self.remove_me()", "");
    w->OnMouseEnter();
    EXPECT_EQ(CDoomedWidget::s_deleted, 1);
    EXPECT_TRUE(LogHas(false, "TestScene.door.OnMouseEnter"));
    EXPECT_FALSE(LogHas(false, "gone"));
}

TEST_F(WidgetSelfRemoval, ClickExpressionRemovingItsWidgetLetsTheRestRun) {
    CWidget* w = Doomed("self.log.append('body')\nreturn True", "", "");
    w->GetClickExpressions().push_back("remove_target()");
    w->GetClickExpressions().push_back("later.append(1) or False");
    EXPECT_TRUE(w->OnMouseClick());
    EXPECT_EQ(CDoomedWidget::s_deleted, 1);
    bp::list later(Orv::CScriptEngine::GetStartupModule().attr("later"));
    EXPECT_EQ(bp::len(later), 1);
    bp::list log(scene->scriptInstance.attr("log"));
    EXPECT_EQ(bp::len(log), 1);
}

} // namespace
