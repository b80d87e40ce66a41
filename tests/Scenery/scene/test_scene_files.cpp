// Scene folders without scripts: Init and the folder, the record files next
// to scene.xml, the flag store and the widget click path. Bodies run in a
// forked child so each has a log file of its own.
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "Scenery/scene/SceneInfoFiles.h"
#include "platform/Log.h"

using namespace OrvTest;
using namespace SceneTest;

namespace {

// Runs body in a child with the log in base and the application over it.
void InChild(const TTempFolder& base, const TSceneBody& body) {
    // On failure the ASSERT returns from this helper only, so the calling test goes on to its log
    // checks. Those run in the parent once the child is done, and values set inside body do not
    // reach them.
    ASSERT_EQ(0, RunSceneChild(base.Path(), false, body));
}

} // namespace

TEST(SceneFiles, NamesFoldersAndMissingFolders) {
    TTempFolder base;
    WriteSceneFile(base, "Loc/Room", "00000000-0000-0000-0000-000000000001");
    WriteSceneFile(base, "extra/Pack", "00000000-0000-0000-0000-000000000002");
    InChild(base, [](CTestApplication&, CTestHost& host) {
        Orv::CBaseScene room;
        EXPECT_TRUE(room.Init("Loc/Room", Orv::SCENE));
        // The name and the storyline, its first piece, are lowercased, while the path keeps the
        // case it was given. That matters on file systems that tell the two apart.
        EXPECT_EQ("loc/room", room.GetName());
        EXPECT_EQ("loc", room.GetStoryline());
        EXPECT_EQ("data/locations/Loc/Room", room.GetPath().GetString());
        EXPECT_EQ(1u, room.uid.d);

        // A "*" name takes its folder from the second piece (the load
        // itself still looks below data/locations).
        Orv::CBaseScene star;
        star.Init("extra/*\\\\Pack//x", Orv::POCKET);
        EXPECT_EQ("*", star.GetPath().GetString());

        Orv::CBaseScene missing;
        // A failed Init still sets the name and leaves the record list empty and usable, so
        // callers can ask a scene that did not load.
        EXPECT_FALSE(missing.Init("Loc/Nowhere", Orv::SCENE));
        EXPECT_EQ("loc/nowhere", missing.GetName());
        EXPECT_EQ(0u, missing.GetDragDropRecords().size());

        // The fade-in starts only for SCENE-layer scenes while the screen is dark.
        host.fade = 1.f;
        Orv::CBaseScene dark;
        dark.Init("Loc/Room", Orv::SCENE);
        Orv::CBaseScene ui;
        ui.Init("Loc/Room", Orv::UI);
        // The count covers the whole test, so it also shows that the earlier SCENE-layer loads
        // started no fade; the single call comes from dark, and the UI scene adds none.
        EXPECT_EQ(1, std::count(host.calls.begin(), host.calls.end(), "StartFadeIn"));
    });
    const auto log = ReadAppLog(base.Path());
    // FindLine gives an index, or -1 when no line matches, so 0 or more means found.
    EXPECT_GE(FindLine(log, "[SCN] Resource not found: data/locations/Loc/Nowhere"), 0) << DumpLog(log);
}

TEST(SceneFiles, BadSceneXmlStopsTheLoad) {
    TTempFolder base;
    // The file exists and parses, but its root element is not Scene, which has to count as a
    // failed load.
    base.Write("data/locations/L/EMPTY/scene.xml", "<Other/>");
    base.Write("data/locations/L/BADVAL/scene.xml", "<Scene scenetype=\"nonsense\"/>");
    InChild(base, [](CTestApplication&, CTestHost&) {
        Orv::CBaseScene empty;
        EXPECT_FALSE(empty.Init("L/EMPTY", Orv::SCENE));
        Orv::CBaseScene bad;
        // The result is deliberately not checked: an unknown scenetype only has to be survived.
        bad.Init("L/BADVAL", Orv::SCENE);
    });
    const auto log = ReadAppLog(base.Path());
    int at = -1;
    // The loop does not stop at a hit, so at ends up on the last matching line, or stays -1 if
    // there is none.
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i].text.find("Scene:Info loading error. No file, bad file or empty file.") != std::string::npos)
            at = static_cast<int>(i);
    ASSERT_GE(at, 0) << DumpLog(log);
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // line begins with the tag.
    EXPECT_EQ(0u, log[at].text.rfind("[SCN] ", 0));
    // Nothing after scene.xml was read for it.
    EXPECT_EQ(-1, FindLine(log, "Load animators/dragdrop/itemdrop from data/locations/L/EMPTY")) << DumpLog(log);
}

TEST(SceneFiles, RecordFilesFeedTheirContainers) {
    TTempFolder base;
    const std::string s = "data/locations/L/";
    base.Write(s + "FULL/scene.xml", "<Scene/>");
    // Of the three records one survives: "warp" is not a known type and is dropped, and the third
    // has the uid of the first and replaces it. That leaves a single animator, "later".
    base.Write(s + "FULL/animators.xml",
               "<Scene>"
               "<Animator uid=\"00000000-0000-0000-0000-000000000001\" _name=\"first\" animatortype=\"script\"/>"
               "<Animator uid=\"00000000-0000-0000-0000-000000000002\" _name=\"unknown\" animatortype=\"warp\"/>"
               "<Animator uid=\"00000000-0000-0000-0000-000000000001\" _name=\"later\" animatortype=\"script\"/>"
               "</Scene>");
    base.Write(s + "FULL/info_dragdrop.xml",
               "<Scene><DragDrop uid=\"00000000-0000-0000-0000-000000000011\"/>"
               "<DragDrop uid=\"00000000-0000-0000-0000-000000000012\"/></Scene>");
    // The root is Items instead of Scene, so the file is found but its record is not taken.
    base.Write(s + "FULL/info_itemdrop.xml", "<Items><ItemDrop/></Items>");
    base.Write(s + "FULL/Particles/Particles.xml", "<System><Group name=\"glow\"/><Group name=\"ash\"/></System>");
    // BARE has nothing but scene.xml, to show that the record files are optional.
    base.Write(s + "BARE/scene.xml", "<Scene/>");
    InChild(base, [](CTestApplication&, CTestHost&) {
        Orv::CBaseScene full;
        EXPECT_TRUE(full.Init("L/FULL", Orv::SCENE));
        EXPECT_EQ(1u, full.GetAnimators().Size());
        ASSERT_NE(nullptr, full.GetAnimatorById("later"));
        EXPECT_EQ(nullptr, full.GetAnimatorById("first"));
        ASSERT_EQ(2u, full.GetDragDropRecords().size());
        // Records keep the order of the file, 11 before 12 in hexadecimal.
        EXPECT_EQ(0x11u, full.GetDragDropRecords()[0]->uid.d);
        EXPECT_EQ(0x12u, full.GetDragDropRecords()[1]->uid.d);
        EXPECT_TRUE(full.GetItemDropRecords().empty());  // wrong root element
        ASSERT_NE(nullptr, full.GetParticleLoader());
        EXPECT_EQ(2u, full.GetParticleLoader()->GetGroups().size());
        EXPECT_NE(nullptr, full.GetParticleLoader()->FindGroupData("glow"));

        Orv::CBaseScene bare;
        EXPECT_TRUE(bare.Init("L/BARE", Orv::SCENE));
        EXPECT_TRUE(bare.GetDragDropRecords().empty());
        // The loader exists even without a particle file and just has no groups, so callers need
        // no null check for this case.
        ASSERT_NE(nullptr, bare.GetParticleLoader());
        EXPECT_TRUE(bare.GetParticleLoader()->GetGroups().empty());
    });
    const auto log = ReadAppLog(base.Path());
    // These lines come from FULL, and the count is taken after dropping: three animator records
    // are logged as 1, and the wrong root as 0.
    EXPECT_EQ(1, CountLines(log, "CInfoStorage: animators.xml - Loaded 1 records")) << DumpLog(log);
    EXPECT_EQ(1, CountLines(log, "CInfoStorage: info_dragdrop.xml - Loaded 2 records")) << DumpLog(log);
    EXPECT_EQ(1, CountLines(log, "CInfoStorage: info_itemdrop.xml - Loaded 0 records")) << DumpLog(log);
    // BARE reports each absent file once. FULL has all three, so a count of 2 would mean that one
    // of its files was not found.
    for (const char* file : {"animators.xml", "info_dragdrop.xml", "info_itemdrop.xml"})
        EXPECT_EQ(1, CountLines(log, std::string("CInfoStorage: Resource not found- ") + file)) << file;
}

TEST(SceneFiles, FlagStoreKeysByScene) {
    TTempFolder base;
    WriteSceneFile(base, "L/A", "00000000-0000-0000-0000-00000000000a");
    WriteSceneFile(base, "L/B", "00000000-0000-0000-0000-00000000000b");
    InChild(base, [](CTestApplication&, CTestHost&) {
        {
            Orv::CBaseScene a;
            a.Init("L/A", Orv::SCENE);
            // A key that was never set reads as false or as an empty string.
            EXPECT_FALSE(a.GetFlag("door_open"));
            EXPECT_EQ("", a.GetString("note"));
            a.SetFlag("door_open", true);
            a.SetString("note", "hello");
        }
        // The first scene has been destroyed by the end of the block above, so whatever is read
        // here was kept outside the scene object.
        Orv::CBaseScene again, other;
        again.Init("L/A", Orv::SCENE);
        other.Init("L/B", Orv::SCENE);
        EXPECT_TRUE(again.GetFlag("door_open"));
        EXPECT_EQ("hello", again.GetString("note"));
        // L/B asks for the same key but has another uid and folder, so it must not see the value
        // set for L/A.
        EXPECT_FALSE(other.GetFlag("door_open"));
        // Storing an empty string overwrites the old text; read back, it looks the same as a key
        // that was never set.
        again.SetString("note", "");
        EXPECT_EQ("", again.GetString("note"));
    });
}

TEST(SceneFiles, ClickPathTriesTheTopmostVisibleClickableWidgetFirst) {
    TTempFolder base;
    base.Write("data/locations/L/W/scene.xml", "<Scene/>");
    // back (0..200) under front (50..150); front's child "knob" (0..20 in
    // front's space); "ghost" clickable but hidden, on top of everything.
    base.Write("data/locations/L/W/widgets.xml",
               "<Scene>"
               "<Widget uid=\"00000000-0000-0000-0000-000000000001\" id=\"back\" xy=\"0;0\" size=\"200;200\" cli=\"True\" vis=\"True\"/>"
               "<Widget uid=\"00000000-0000-0000-0000-000000000002\" id=\"front\" xy=\"50;50\" size=\"100;100\" cli=\"True\" vis=\"True\">"
               "  <Widget uid=\"00000000-0000-0000-0000-000000000003\" id=\"knob\" xy=\"0;0\" size=\"20;20\" cli=\"True\" vis=\"True\"/>"
               "</Widget>"
               "<Widget uid=\"00000000-0000-0000-0000-000000000004\" id=\"ghost\" xy=\"0;0\" size=\"300;300\" cli=\"True\" vis=\"False\"/>"
               "</Scene>");
    InChild(base, [](CTestApplication& app, CTestHost& host) {
        Orv::CBaseScene scene;
        ASSERT_TRUE(scene.Init("L/W", Orv::SCENE));
        std::list<Orv::CWidget*> found;
        scene.FindWidgetsById("knob", found);
        ASSERT_EQ(1u, found.size());

        // Screen polygons are built with the transforms (normally while drawing).
        for (const char* id : {"back", "front", "knob", "ghost"}) {
            // A new list for each id, so that the size check counts the matches of this id alone.
            std::list<Orv::CWidget*> w;
            scene.FindWidgetsById(id, w);
            ASSERT_EQ(1u, w.size()) << id;
            w.front()->UpdateTransform();
        }
        struct TCase {
            float x, y;
            const char* expected;  // ids of the widgets offered the click, in order
        };
        // Widgets without click scripts do not handle the click, so it falls
        // through to the widgets below.
        const TCase cases[] = {{60, 60, "knob,front,back"}, {120, 120, "front,back"}, {10, 10, "back"}, {250, 250, ""}};
        // At (60,60) the point is (10,10) inside front, which falls within the 20-wide knob, so
        // knob, front and back are offered the click in turn. (120,120) is (70,70) in front and
        // misses knob; (10,10) hits only back. (250,250) lies only in ghost, which is hidden, so
        // the list is empty.
        for (const TCase& c : cases) {
            // The host collects the ids from one click to the next, so they have to be cleared
            // before each case.
            host.clickedIds.clear();
            // The position is set both on the application and in the event, so that the two agree
            // whichever one the click path reads.
            app.mouse[0] = c.x;
            app.mouse[1] = c.y;
            Orv::TInputEvent e;
            e.type = Orv::LMOUSE_DOWN;
            e.x = c.x;
            e.y = c.y;
            EXPECT_FALSE(scene.OnInputEvent(e));
            EXPECT_EQ(std::string(c.expected), host.clickedIds) << c.x << "," << c.y;
        }

        // The input filter lets only the listed ids take clicks.
        scene.GetInputFilter().push_back("back");
        host.clickedIds.clear();
        app.mouse[0] = app.mouse[1] = 120;
        Orv::TInputEvent e;
        e.type = Orv::LMOUSE_DOWN;
        e.x = e.y = 120;
        scene.OnInputEvent(e);
        EXPECT_EQ("back", host.clickedIds);
    });
}
