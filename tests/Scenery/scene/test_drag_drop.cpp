// Drag and drop of scene widgets on real scene folders: the drop test modes,
// the record order, the event order with a real recording script, cancels,
// callbacks of records made by code, and a dragged widget a script removes.
#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <cmath>

#include "SceneTestSupport.h"
#include "Scenery/widget/WidgetSet.h"

namespace bp = boost::python;
using namespace OrvTest;
using namespace SceneTest;

namespace {

const char* const kKey = "00000000-0000-0000-0000-000000000001";
const char* const kLock = "00000000-0000-0000-0000-000000000002";
const char* const kLock2 = "00000000-0000-0000-0000-000000000003";

Orv::CWidget* ById(Orv::CBaseScene& scene, const std::string& id) {
    std::list<Orv::CWidget*> found;
    scene.FindWidgetsById(id, found);
    return found.empty() ? nullptr : found.front();
}

// A key (10 by 10 at the origin), two locks (20 by 20 at (100, 0) and
// (110, 10)) and one record per lock, in that order. scene.xml gets attrs.
void WriteDragScene(const TTempFolder& base, const std::string& sceneAttrs, const std::string& recordAttrs,
                    const std::string& script) {
    base.Write("scripts/pystartup.py", "");
    WriteSceneFile(base, "LOC/DRAG", "0000000d-0000-0000-0000-000000000001", "scenetype=\"none\" " + sceneAttrs);
    base.Write("data/locations/LOC/DRAG/widgets.xml",
               std::string("<Scene>") + "<Widget uid=\"" + kKey + "\" id=\"key\" xy=\"0;0\" size=\"10;10\" cli=\"True\"/>" +
                   "<Widget uid=\"" + kLock + "\" id=\"lock\" xy=\"100;0\" size=\"20;20\" cli=\"True\"/>" +
                   "<Widget uid=\"" + kLock2 + "\" id=\"lock2\" xy=\"110;10\" size=\"20;20\" cli=\"False\"/>" +
                   "</Scene>");
    base.Write("data/locations/LOC/DRAG/info_dragdrop.xml",
               std::string("<Scene>") + "<DragDrop uid=\"00000000-0000-0000-0000-0000000000d1\" draguid=\"" + kKey +
                   "\" dropuid=\"" + kLock + "\" " + recordAttrs +
                   " s_drag=\"EVENTS.append('drag')\" s_drop=\"EVENTS.append('drop lock')\""
                   " s_baddrop=\"EVENTS.append('bad')\"/>" +
                   "<DragDrop uid=\"00000000-0000-0000-0000-0000000000d2\" draguid=\"" + kKey + "\" dropuid=\"" +
                   kLock2 + "\" " + recordAttrs + " s_drop=\"EVENTS.append('drop lock2')\"/>" + "</Scene>");
    base.Write("scripts/LOC_DRAG.py",
               RecordingScript("LOC_DRAG", "    def CANCEL_DRAG(self, pos):\n"
                                           "        EVENTS.append('cancel')\n" +
                                               script));
}

Orv::TInputEvent Input(Orv::EInputEventType type, float x, float y) {
    Orv::TInputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    return e;
}

// A drawn frame (hit areas follow the drawn transform), then a left press
// on the key at (5, 5) with the pointer there.
bool PressKey(CTestApplication& app, Orv::CBaseScene& scene) {
    scene.Render();
    app.mouse[0] = 5.f;
    app.mouse[1] = 5.f;
    return scene.OnInputEvent(Input(Orv::LMOUSE_DOWN, 5.f, 5.f));
}

struct TDropCase {
    const char* name;
    const char* sceneAttrs;   // the drop modes
    const char* recordAttrs;  // e.g. dropclickable
    // Where the dragged key goes, as the shift of its position from the
    // drag start; computed from the geometry of the case.
    std::function<Orv::TVec2f(Orv::CWidget& key, Orv::CWidget& lock)> place;
    bool filterOthers;        // the input filter holds only another id
    const char* expected;     // "lock", "lock2" or "back"
};

// The key's box right edge on the lock's left edge, tops level.
Orv::TVec2f Touching(Orv::CWidget& key, Orv::CWidget& lock, float gap) {
    const Orv::TRect k = key.GetScreenBoundingBox();
    const Orv::TRect l = lock.GetScreenBoundingBox();
    return Orv::TVec2f(l.x - (k.x + k.w) + gap, l.y - k.y);
}

// The key's box centre at distance d left of the lock's box centre.
Orv::TVec2f CentreAt(Orv::CWidget& key, Orv::CWidget& lock, float d) {
    const Orv::TVec2f kc = key.GetScreenPos() + Orv::TVec2f(key.GetWidth() / 2, key.GetHeight() / 2);
    const Orv::TVec2f lc = lock.GetScreenPos() + Orv::TVec2f(lock.GetWidth() / 2, lock.GetHeight() / 2);
    return Orv::TVec2f(lc.X - d - kc.X, lc.Y - kc.Y);
}

// The key's pivot on screen at distance d above the lock's pivot.
Orv::TVec2f PivotAt(Orv::CWidget& key, Orv::CWidget& lock, float d) {
    const Orv::TVec2f kp = key.PointLocalToScreenV(key.GetPivot());
    const Orv::TVec2f lp = lock.PointLocalToScreenV(lock.GetPivot());
    return Orv::TVec2f(lp.X - kp.X, lp.Y - d - kp.Y);
}

} // namespace

TEST(DragDrop, DropTestModesRecordOrderAndFilters) {
    const std::vector<TDropCase> cases = {
        {"boxes that touch", "", "", [](auto& k, auto& l) { return Touching(k, l, 0.f); }, false, "lock"},
        {"boxes a hair apart", "", "", [](auto& k, auto& l) { return Touching(k, l, -0.5f); }, false, "back"},
        {"distance exactly the limit", "dragdropmode=\"True\" dragdropmodedistance=\"30\"", "",
         [](auto& k, auto& l) { return CentreAt(k, l, 30.f); }, false, "lock"},
        {"distance past the limit", "dragdropmode=\"True\" dragdropmodedistance=\"30\"", "",
         [](auto& k, auto& l) { return CentreAt(k, l, 30.5f); }, false, "back"},
        {"pivot distance within", "dragdropmode=\"True\" dragdropmodedistance=\"25\" dragdropbypivotmode=\"True\"", "",
         [](auto& k, auto& l) { return PivotAt(k, l, 25.f); }, false, "lock"},
        {"box centres far where pivots meet",
         "dragdropmode=\"True\" dragdropmodedistance=\"5\" dragdropbypivotmode=\"False\"", "",
         [](auto& k, auto& l) { return PivotAt(k, l, 0.f); }, false, "back"},
        // The key overlaps both locks: the first record in file order wins.
        {"both targets hit", "", "", [](auto& k, auto& l) { return Orv::TVec2f(105.f, 5.f) - k.GetScreenPos(); },
         false, "lock"},
        {"only the second target hit", "", "",
         [](auto& k, auto& l) { return Orv::TVec2f(125.f, 25.f) - k.GetScreenPos(); }, false, "lock2"},
        // lock2 is not clickable: with dropclickable its record is skipped.
        {"dropclickable skips an unclickable target", "", "dropclickable=\"True\"",
         [](auto& k, auto& l) { return Orv::TVec2f(125.f, 25.f) - k.GetScreenPos(); }, false, "back"},
        {"a filter without the key", "", "", [](auto& k, auto& l) { return Touching(k, l, 0.f); }, true, "back"},
    };
    for (const TDropCase& c : cases) {
        TTempFolder base;
        WriteDragScene(base, c.sceneAttrs, c.recordAttrs, "");
        ASSERT_EQ(0, RunSceneChild(base.Path(), false, [&](CTestApplication& app, CTestHost&) {
            Orv::CBaseScene scene;
            ASSERT_TRUE(scene.Init("LOC/DRAG", Orv::SCENE));
            scene.OnSceneLoad();
            Orv::CWidget* key = ById(scene, "key");
            Orv::CWidget* lock = ById(scene, "lock");
            Orv::CWidget* lock2 = ById(scene, "lock2");
            EXPECT_EQ("hand", key->cursor);

            ASSERT_TRUE(PressKey(app, scene));
            ASSERT_EQ(key, scene.GetDraggedWidget());
            EXPECT_EQ("key", scene.GetDragId());
            EXPECT_TRUE(key->GetRenderAfterUi());
            // The widget follows the pointer at pointer minus grip.
            scene.OnInputEvent(Input(Orv::MOUSE_MOVE, 45.f, 25.f));
            EXPECT_EQ(Orv::TVec2f(40.f, 20.f), key->GetPosition());

            Orv::CWidget* target = std::string(c.expected) == "lock2" ? lock2 : lock;
            key->SetPosition(key->GetPosition() + c.place(*key, *target));
            if (c.filterOthers)
                scene.GetInputFilter().push_back("other");
            EXPECT_TRUE(scene.OnInputEvent(Input(Orv::LMOUSE_DOWN, 300.f, 300.f)));
            EXPECT_FALSE(scene.IsDragActive());
            EXPECT_FALSE(key->GetRenderAfterUi());
            if (std::string(c.expected) == "back") {
                EXPECT_EQ(Orv::TVec2f(0.f, 0.f), key->GetPosition());
                EXPECT_TRUE(key->GetClickable());
            } else {
                EXPECT_EQ(target->GetPosition(), key->GetPosition());
                EXPECT_FALSE(key->GetClickable());
            }
        })) << c.name;
    }
}

TEST(DragDrop, EventOrderOfDragDropBadDropAndCancelsWithARealScript) {
    TTempFolder base;
    WriteDragScene(base, "", "",
                   "    def RMOUSE_DOWN(self, pos):\n"
                   "        EVENTS.append('right')\n");
    ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost&) {
        Orv::CBaseScene scene;
        ASSERT_TRUE(scene.Init("LOC/DRAG", Orv::SCENE));
        scene.OnSceneLoad();
        Orv::CWidget* key = ById(scene, "key");

        // A press that misses every target sends the key back.
        ASSERT_TRUE(PressKey(app, scene));
        scene.OnInputEvent(Input(Orv::MOUSE_MOVE, 400.f, 400.f));
        EXPECT_TRUE(scene.OnInputEvent(Input(Orv::LMOUSE_DOWN, 400.f, 400.f)));
        EXPECT_EQ(Orv::TVec2f(0.f, 0.f), key->GetPosition());

        // A right press the script does not handle cancels the drag.
        ASSERT_TRUE(PressKey(app, scene));
        EXPECT_TRUE(scene.OnInputEvent(Input(Orv::RMOUSE_DOWN, 5.f, 5.f)));
        EXPECT_FALSE(scene.IsDragActive());

        // Set-up of the drag state is only taken while a drag runs; the
        // correction always.
        scene.SetDragStart(7.f, 7.f);
        scene.SetGripPosition(7.f, 7.f);
        EXPECT_EQ(Orv::TVec2f(0.f, 0.f), key->GetPosition());
        scene.SetDragCorrection(1.f, 2.f);
        EXPECT_EQ(irr::core::vector2df(1.f, 2.f), scene.GetGripPosition());

        // Picked up by id and dropped on the lock.
        app.mouse[0] = 5.f;
        app.mouse[1] = 5.f;
        scene.StartDragByWidgetId("key");
        ASSERT_TRUE(scene.IsDragActive());
        scene.OnInputEvent(Input(Orv::MOUSE_MOVE, 105.f, 5.f));
        EXPECT_TRUE(scene.OnInputEvent(Input(Orv::LMOUSE_DOWN, 105.f, 5.f)));
        EXPECT_EQ(Orv::TVec2f(100.f, 0.f), key->GetPosition());

        EXPECT_EQ("init 0,SCENE_SETUP,AFTER_SCENE_SETUP,drag,bad,cancel,drag,right,bad,cancel,drag,drop lock", Events(scene));
    }));
}

TEST(DragDrop, ARemovedWidgetEndsTheDragQuietly) {
    TTempFolder base;
    WriteDragScene(base, "", "", "");
    ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost&) {
        Orv::CBaseScene scene;
        ASSERT_TRUE(scene.Init("LOC/DRAG", Orv::SCENE));
        scene.OnSceneLoad();
        ASSERT_TRUE(PressKey(app, scene));
        scene.GetWidgets().Remove(ById(scene, "key"), true);
        scene.OnInputEvent(Input(Orv::MOUSE_MOVE, 60.f, 60.f));
        EXPECT_FALSE(scene.IsDragActive());
        EXPECT_EQ("", scene.GetDragId());
        EXPECT_FALSE(scene.OnInputEvent(Input(Orv::LMOUSE_DOWN, 300.f, 300.f)));
        EXPECT_EQ("init 0,SCENE_SETUP,AFTER_SCENE_SETUP,drag", Events(scene));
    }));
}

TEST(DragDrop, RecordsMadeByCodeCallTheirCallbacksAndNoScriptMethods) {
    TTempFolder base;
    WriteDragScene(base, "", "", "");
    ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost&) {
        Orv::CBaseScene scene;
        ASSERT_TRUE(scene.Init("LOC/DRAG", Orv::SCENE));
        scene.OnSceneLoad();
        std::vector<std::string> calls;
        // The code's record comes first, with callbacks and no bodies.
        Orv::TDragDropWidgetInfoPtr record(new Orv::CDragDropWidgetInfo());
        record->draguid = Orv::StringToGuid<Orv::GUID_WIDGET>(kKey);
        record->dropuid = Orv::StringToGuid<Orv::GUID_WIDGET>(kLock);
        record->dragCallback = [&] {
            calls.push_back("drag");
            return true;
        };
        record->dropCallback = [&] {
            calls.push_back(std::string("drop, dragging ") + (scene.IsDragActive() ? "yes" : "no"));
            return true;
        };
        record->badDropCallback = [&] {
            calls.push_back("bad");
            return true;
        };
        scene.GetDragDropRecords().insert(scene.GetDragDropRecords().begin(), record);

        ASSERT_TRUE(PressKey(app, scene));
        scene.OnInputEvent(Input(Orv::LMOUSE_DOWN, 400.f, 400.f));
        ASSERT_TRUE(PressKey(app, scene));
        scene.OnInputEvent(Input(Orv::MOUSE_MOVE, 105.f, 5.f));
        scene.OnInputEvent(Input(Orv::LMOUSE_DOWN, 105.f, 5.f));
        EXPECT_EQ(std::vector<std::string>({"drag", "bad", "drag", "drop, dragging yes"}), calls);
        EXPECT_EQ("init 0,SCENE_SETUP,AFTER_SCENE_SETUP,cancel", Events(scene));
    }));
}

// A host with one dragdrop quest on the key.
class CDragQuestHost : public CTestHost {
public:
    std::vector<Orv::TSceneQuest> GetSceneQuests(const Orv::GuidT<Orv::GUID_SCENE>&) override { return {quest}; }
    bool GetQuest(const Orv::GuidT<Orv::GUID_QUEST>& q, Orv::TSceneQuest& out) override {
        out = quest;
        return q == quest.uid;
    }
    bool IsQuestCompleted(const Orv::GuidT<Orv::GUID_QUEST>&) override { return completed; }
    std::vector<Orv::GuidT<Orv::GUID_QUEST>> GetActiveQuests() override { return {quest.uid}; }
    void CompleteQuest(const Orv::GuidT<Orv::GUID_QUEST>& q) override { completedNow.push_back(q); }

    Orv::TSceneQuest quest;
    bool completed = false;
    std::vector<Orv::GuidT<Orv::GUID_QUEST>> completedNow;
};

TEST(DragDrop, ADropCompletesItsDragQuestAndASolvedDragStaysPut) {
    TTempFolder base;
    WriteDragScene(base, "", "", "");
    ASSERT_EQ(0, RunSceneChild(base.Path(), false, [&](CTestApplication& app, CTestHost&) {
        Orv::SetSceneHost(nullptr);
        CDragQuestHost host;
        host.quest.uid = Orv::GuidT<Orv::GUID_QUEST>(1, 2, 3, 4);
        host.quest.objective = Orv::QUEST_OBJ_DRAGDROP;
        host.quest.objparam = kKey;
        Orv::CBaseScene scene;
        ASSERT_TRUE(scene.Init("LOC/DRAG", Orv::SCENE));
        scene.OnSceneLoad();
        ASSERT_TRUE(PressKey(app, scene));
        scene.OnInputEvent(Input(Orv::MOUSE_MOVE, 105.f, 5.f));
        scene.OnInputEvent(Input(Orv::LMOUSE_DOWN, 105.f, 5.f));
        EXPECT_EQ(std::vector<Orv::GuidT<Orv::GUID_QUEST>>({host.quest.uid}), host.completedNow);

        ById(scene, "key")->SetClickable(true);
        ById(scene, "key")->SetPosition(Orv::TVec2f(0.f, 0.f));
        host.completed = true;
        PressKey(app, scene);
        EXPECT_FALSE(scene.IsDragActive());
    }));
}
