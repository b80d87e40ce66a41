// How a scene loads when parts of it are broken: a script module that does
// not import or no longer reloads, a record file that raises an XML error,
// a widget whose element cannot be read. Bodies run in forked children, each
// with a log file of its own.
#include <boost/python.hpp>
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "Scenery/scene/SceneInfoFiles.h"
#include "Scenery/widget/WidgetSet.h"
#include "records/XmlError.h"
#include "platform/Log.h"

namespace bp = boost::python;
using namespace OrvTest;
using namespace SceneTest;

namespace {

// A record whose Read raises the data model's XML error when the element
// carries "bad".
struct TStrictRecord {
    // Set only after the check for "bad", so a record that throws has not taken over the uid of
    // its element.
    Orv::GuidT<Orv::GUID_ANIMATOR> uid;
    void Read(const pugi::xml_node& e) {
        if (e.attribute("bad"))
            throw Orv::XXmlError("Bad value for 'Kind'");
        uid = Orv::StringToGuid<Orv::GUID_ANIMATOR>(e.attribute("uid").as_string());
    }
};

// A widget that counts its lives and fails to read an element marked "bad"
// after it has read its children.
struct TCountingWidget : Orv::CWidget {
    // The counts belong to the process. They start at 0 in each test that uses them, because each
    // body runs in a forked child of its own.
    static int made;
    static int gone;
    TCountingWidget(Orv::IScene* scene, Orv::IWidget* parent, const std::string& subclass)
        : Orv::CWidget(scene, parent, subclass) {
        ++made;
    }
    ~TCountingWidget() override { ++gone; }
    // The base reads first so that the children already exist when the error is thrown; the loader
    // then has a whole subtree to destroy, not just one widget.
    void Read(const pugi::xml_node& e) override {
        Orv::CWidget::Read(e);
        if (e.attribute("bad"))
            throw Orv::XXmlError("Bad value for 'Shape'");
    }
};
int TCountingWidget::made = 0;
int TCountingWidget::gone = 0;

} // namespace

// A script that cannot be imported does not fail the load: Init still answers true, and the script
// module, class and instance are all None.
TEST(SceneLoadFailures, ModuleThatDoesNotImportIsReportedUnderLoadScripts) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", "");
    WriteSceneFile(base, "LOC/SYNTAX", "00000000-0000-0000-0000-000000000005");
    // The scene name gives the module name with the slash turned into an underscore. The stray
    // colon is a syntax error, so the import itself raises.
    base.Write("scripts/LOC_SYNTAX.py", "class LOC_SYNTAX(:\n    pass\n");
    ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost& host) {
        Orv::CBaseScene scene;
        EXPECT_TRUE(scene.Init("LOC/SYNTAX", Orv::SCENE));
        scene.OnSceneLoad();
        EXPECT_TRUE(scene.GetScriptModule().is_none());
        EXPECT_TRUE(scene.GetScriptClass().is_none());
        EXPECT_TRUE(scene.GetScriptInstance().is_none());
        ExpectSceneRunsWithoutScript(scene);
    }));
    // The child has ended by now, so its log is complete; the parent reads it from the same
    // folder.
    const auto log = ReadAppLog(base.Path());
    EXPECT_EQ(1, CountLines(log, "Script error in Scene.LoadScripts")) << DumpLog(log);
}

TEST(SceneLoadFailures, FailedReloadIsReportedAndTheSceneKeepsTheModuleAsItWas) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", "");
    WriteSceneFile(base, "LOC/EDIT", "00000000-0000-0000-0000-000000000006");
    base.Write("scripts/LOC_EDIT.py", RecordingScript("LOC_EDIT", "VERSION = 1\n"));
    ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost& host) {
        {
            // The first visit imports the module and the inner block ends the scene before the
            // file changes. The interpreter lives on, so the second visit finds the module already
            // imported.
            Orv::CBaseScene first;
            first.Init("LOC/EDIT", Orv::SCENE);
            first.OnSceneLoad();
        }
        // The file is broken between two visits of the scene.
        base.Write("scripts/LOC_EDIT.py", "VERSION = 2\nclass LOC_EDIT(:\n    pass\n# a longer text\n");
        // Python's import finders cache what they have seen in a folder; this makes them look at
        // the disk again.
        bp::import("importlib").attr("invalidate_caches")();
        Orv::CBaseScene second;
        second.Init("LOC/EDIT", Orv::SCENE);
        second.OnSceneLoad();
        ASSERT_FALSE(second.GetScriptInstance().is_none());
        // Python compiles a whole file before it runs any of it, so the syntax error on the second
        // line keeps even the first line, VERSION = 2, from taking effect.
        EXPECT_EQ(1, bp::extract<int>(second.GetScriptModule().attr("VERSION"))());
        EXPECT_TRUE(second.GetEventHolder(Orv::SE_SCENE_SETUP).IsBound());
        // The list of events lives on with the module that was kept, so it holds the three events
        // of the first visit followed by the three of the second.
        EXPECT_EQ("init 0,SCENE_SETUP,AFTER_SCENE_SETUP,init 0,SCENE_SETUP,AFTER_SCENE_SETUP", Events(second));
    }));
    const auto log = ReadAppLog(base.Path());
    EXPECT_EQ(1, CountLines(log, "Script error in Scene.LoadScripts")) << DumpLog(log);
}

TEST(SceneLoadFailures, XmlErrorInARecordFileReplacesTheCountLine) {
    TTempFolder base;
    const std::string folder = "data/locations/L/REC";
    // The second of three items is the bad one, so the result can tell apart keeping the records
    // before the error (1), skipping only the bad one (2) and dropping everything (0).
    const std::string records =
        "<Scene>"
        "<Item uid=\"00000000-0000-0000-0000-000000000001\"/>"
        "<Item uid=\"00000000-0000-0000-0000-000000000002\" bad=\"1\"/>"
        "<Item uid=\"00000000-0000-0000-0000-000000000003\"/>"
        "</Scene>";
    base.Write(folder + "/records.xml", records);
    base.Write(folder + "/good.xml", "<Scene><Item uid=\"00000000-0000-0000-0000-000000000001\"/></Scene>");
    base.Write(folder + "/animators.xml",
               "<Scene>"
               "<Animator uid=\"00000000-0000-0000-0000-000000000001\" animatortype=\"script\"/>"
               "<Animator uid=\"00000000-0000-0000-0000-000000000002\" animatortype=\"script\" bad=\"1\"/>"
               "</Scene>");
    const std::string path = base.Path();
    ASSERT_EQ(0, RunSceneChild(path, false, [&](CTestApplication&, CTestHost&) {
        Orv::Internal::CInfoStorage<TStrictRecord> storage;
        EXPECT_FALSE(Orv::Internal::LoadInfoRecords(storage, Orv::TPathTemplate(folder), "records.xml", "Item"));
        ASSERT_EQ(1u, storage.GetList().size());  // the record before the error stays
        // A uid text ending in 1 gives d equal to 1, so the record kept is the first one.
        EXPECT_EQ(1u, storage.GetList()[0]->uid.d);

        // The clean file shows that the count line is written after a good load, which gives the
        // two zero counts in the log check their meaning.
        Orv::Internal::CInfoStorage<TStrictRecord> good;
        EXPECT_TRUE(Orv::Internal::LoadInfoRecords(good, Orv::TPathTemplate(folder), "good.xml", "Item"));

        Orv::TAnimatorStore<TStrictRecord> animators;
        // The callback ignores the string it is given and makes a strict record for every element,
        // so the second animator fails on its "bad" attribute and not on its type.
        EXPECT_FALSE(Orv::LoadAnimatorFile<TStrictRecord>(
            animators, Orv::TPathTemplate(folder),
            [](const std::string&) { return boost::shared_ptr<TStrictRecord>(new TStrictRecord()); }));
        EXPECT_EQ(1u, animators.Size());
    }));
    const auto log = ReadAppLog(path);
    EXPECT_EQ(1, CountLines(log, folder + " // records.xml load error:")) << DumpLog(log);
    EXPECT_EQ(1, CountLines(log, folder + " // animators.xml load error:")) << DumpLog(log);
    // A failed file must not also claim a count, even though one record of it was kept.
    EXPECT_EQ(0, CountContaining(log, "CInfoStorage: records.xml - Loaded")) << DumpLog(log);
    EXPECT_EQ(0, CountContaining(log, "CInfoStorage: animators.xml - Loaded")) << DumpLog(log);
    EXPECT_EQ(1, CountLines(log, "CInfoStorage: good.xml - Loaded 1 records")) << DumpLog(log);
}

// The failure of one top-level widget ends the load: Init answers false, and neither the later
// widget nor the parts that follow the widgets are read.
TEST(SceneLoadFailures, WidgetThatFailsToReadStopsTheLoadAndIsNotKept) {
    TTempFolder base;
    WriteSceneFile(base, "L/WID", "00000000-0000-0000-0000-000000000007");
    base.Write("data/locations/L/WID/widgets.xml",
               "<Scene>"
               "<Widget uid=\"00000000-0000-0000-0000-000000000001\" id=\"first\"/>"
               "<Widget uid=\"00000000-0000-0000-0000-000000000002\" id=\"broken\" bad=\"1\">"
               "  <Widget uid=\"00000000-0000-0000-0000-000000000003\" id=\"inner\"/>"
               "</Widget>"
               "<Widget uid=\"00000000-0000-0000-0000-000000000004\" id=\"after\"/>"
               "</Scene>");
    // The file is there so that an empty list of drag-and-drop records proves the load stopped
    // early, and not that there was nothing to read.
    base.Write("data/locations/L/WID/info_dragdrop.xml", "<Scene><DragDrop/></Scene>");
    const std::string path = base.Path();
    ASSERT_EQ(0, RunSceneChild(path, false, [&](CTestApplication& app, CTestHost& host) {
        // Set before Init, which creates the widgets while it reads widgets.xml.
        app.widgetFactory = [](Orv::IScene* scene, Orv::IWidget* parent, const std::string& sub) -> Orv::IWidget* {
            return new TCountingWidget(scene, parent, sub);
        };
        {
            Orv::CBaseScene scene;
            EXPECT_FALSE(scene.Init("L/WID", Orv::SCENE));
            // The widgets read before the failure stay; nothing after it is loaded.
            std::list<Orv::CWidget*> found;
            EXPECT_EQ(1u, scene.FindWidgetsById("first", found).size());
            found.clear();
            EXPECT_TRUE(scene.FindWidgetsById("broken", found).empty());
            EXPECT_TRUE(scene.FindWidgetsById("inner", found).empty());
            EXPECT_TRUE(scene.FindWidgetsById("after", found).empty());
            // Only "first" is left in both the draw list and the uid map, so no pointer to a
            // destroyed widget stays behind in either.
            EXPECT_EQ(1u, scene.GetWidgets().GetDrawList().size());
            EXPECT_EQ(1u, scene.GetWidgets().GetUidMap().size());
            EXPECT_TRUE(scene.GetDragDropRecords().empty());
            // The three are "first", "broken" and "inner"; "after" is never created.
            EXPECT_EQ(3, TCountingWidget::made);
            EXPECT_EQ(2, TCountingWidget::gone);  // the broken widget and its child
        }
        // The inner block has ended the scene, which destroys "first" as well: three made, three
        // gone.
        EXPECT_EQ(TCountingWidget::made, TCountingWidget::gone);
    }));
    const auto log = ReadAppLog(path);
    int at = -1;
    // Keeps the index of the last matching line. It stays -1 if there is none, and the ASSERT_GE
    // below then ends the test before the log is indexed with it.
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i].text.find("Scene:Widgets loading error:") != std::string::npos)
            at = static_cast<int>(i);
    ASSERT_GE(at, 0) << DumpLog(log);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the line begins with the tag.
    EXPECT_EQ(0u, log[at].text.rfind("[SCN] ", 0)) << DumpLog(log);
    EXPECT_EQ(-1, FindLine(log, "Load animators/dragdrop/itemdrop from data/locations/L/WID")) << DumpLog(log);
}

// 30 000 nested widgets: the levels past the cap are refused with a line
// naming the file, and the rest of the scene loads.
TEST(SceneLoadFailures, WidgetsNestedTooDeepAreLeftOutAndTheRestLoads) {
    TTempFolder base;
    WriteSceneFile(base, "L/DEEP", "00000000-0000-0000-0000-000000000008");
    std::string xml = "<Scene>";
    const int levels = 30000;
    // Only the last level allowed and the first one refused get an id. With the cap at 1000 these
    // are d1000 and d1001, the pair looked up below.
    for (int i = 1; i <= levels; ++i)
        xml += (i == Orv::CWidget::kMaxReadDepth || i == Orv::CWidget::kMaxReadDepth + 1)
                   ? "<Widget id=\"d" + std::to_string(i) + "\">"
                   : std::string("<Widget>");
    for (int i = 0; i < levels; ++i)
        xml += "</Widget>";
    // "after" follows the closed nest at the top level, so finding it shows that reading went on
    // past the refused levels.
    xml += "<Widget id=\"after\"/></Scene>";
    base.Write("data/locations/L/DEEP/widgets.xml", xml);
    const std::string path = base.Path();
    ASSERT_EQ(0, RunSceneChild(path, false, [&](CTestApplication& app, CTestHost& host) {
        Orv::CBaseScene scene;
        // Leaving levels out is not a failure: Init still answers true, unlike for a widget that
        // raises.
        EXPECT_TRUE(scene.Init("L/DEEP", Orv::SCENE));
        std::list<Orv::CWidget*> found;
        EXPECT_EQ(1u, scene.FindWidgetsById("d1000", found).size());
        found.clear();
        EXPECT_TRUE(scene.FindWidgetsById("d1001", found).empty());
        EXPECT_EQ(1u, scene.FindWidgetsById("after", found).size());
        // The draw list holds top-level widgets only, here the outermost widget of the nest and
        // "after".
        EXPECT_EQ(2u, scene.GetWidgets().GetDrawList().size());
    }));
    const auto log = ReadAppLog(path);
    // One line for the whole nest, although 30000 - 1000 = 29000 levels are dropped.
    EXPECT_EQ(1, CountContaining(log, "data/locations/L/DEEP/widgets.xml: \"Widget\" elements nested deeper than "
                                      "1000 levels are left out"))
        << DumpLog(log);
}

// Compares two answers for each scene: what Init says after reading its files, and what FindScene
// says from the look-up alone.
TEST(SceneLoadFailures, LoadNamesThePartThatCouldNotBeRead) {
    TTempFolder base;
    WriteSceneFile(base, "L/GOOD", "00000000-0000-0000-0000-000000000011");
    base.Write("data/locations/L/GOOD/widgets.xml",
               "<Scene><Widget uid=\"00000000-0000-0000-0000-000000000001\" id=\"w\"/></Scene>");
    // The folder exists but has no scene.xml, which already the look-up reports, as a bad scene
    // info and not as a missing folder.
    base.Write("data/locations/L/NOINFO/widgets.xml", "<Scene/>");
    // This scene.xml exists but has the wrong root element. The look-up is content with that; only
    // Init finds the fault.
    base.Write("data/locations/L/BADINFO/scene.xml", "<Other uid=\"00000000-0000-0000-0000-000000000012\"/>");
    WriteSceneFile(base, "L/BADWID", "00000000-0000-0000-0000-000000000013");
    base.Write("data/locations/L/BADWID/widgets.xml",
               "<Scene><Widget uid=\"00000000-0000-0000-0000-000000000001\" bad=\"1\"/></Scene>");
    // found: what the look-up of a scene (the requests' and the saved
    // location's too) answers before anything is read.
    const struct {
        const char* name;
        Orv::ESceneLoadCause cause;
        const char* text;
        Orv::ESceneLoadCause found;
    } cases[] = {
        {"L/GOOD", Orv::ESceneLoadCause::OK, "loaded", Orv::ESceneLoadCause::OK},
        {"L/ABSENT", Orv::ESceneLoadCause::MISSING_FOLDER, "scene folder not found",
         Orv::ESceneLoadCause::MISSING_FOLDER},
        {"L/NOINFO", Orv::ESceneLoadCause::BAD_SCENE_INFO, "scene.xml could not be read",
         Orv::ESceneLoadCause::BAD_SCENE_INFO},
        {"L/BADINFO", Orv::ESceneLoadCause::BAD_SCENE_INFO, "scene.xml could not be read", Orv::ESceneLoadCause::OK},
        {"L/BADWID", Orv::ESceneLoadCause::BAD_WIDGETS, "widgets.xml could not be read", Orv::ESceneLoadCause::OK},
    };
    ASSERT_EQ(0, RunSceneChild(base.Path(), false, [&](CTestApplication& app, CTestHost& host) {
        // This widget class is what turns the "bad" attribute of L/BADWID into an XML error.
        app.widgetFactory = [](Orv::IScene* scene, Orv::IWidget* parent, const std::string& sub) -> Orv::IWidget* {
            return new TCountingWidget(scene, parent, sub);
        };
        for (const auto& c : cases) {
            Orv::CBaseScene scene;
            // The result converts to bool and is true only for the cause OK, which is why other
            // tests can pass Init straight to EXPECT_TRUE.
            const Orv::TSceneLoadResult result = scene.Init(c.name, Orv::SCENE);
            EXPECT_EQ(c.cause, result.cause) << c.name;
            EXPECT_EQ(c.cause == Orv::ESceneLoadCause::OK, static_cast<bool>(result)) << c.name;
            EXPECT_STREQ(c.text, result.Describe()) << c.name;
            // For L/BADWID this is OK while Init fails, since the look-up does not read the
            // widgets.
            EXPECT_EQ(c.found, Orv::FindScene(*app.GetResourcePack(), c.name).cause) << c.name;
        }
    }));
}
