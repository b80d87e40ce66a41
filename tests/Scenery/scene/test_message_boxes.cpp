// Message boxes on real scene folders and a real interpreter: the show
// functions request the box by name and fill the state, the message box's
// frame grows with its text (the game's own font) and is centred, the item
// box splits its text, the yes/no box calls its callbacks, the tutorial box
// closes on a click, and whichever box unloads first completes the
// waiting quest.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "SceneTestSupport.h"
#include "Scenery/scene/MessageBoxScene.h"
#include "Scenery/widget/TextWidget.h"
#include "Scenery/widget/WidgetSet.h"
#include "resources/BitmapFont.h"
#include "resources/Sprite.h"
#include "support/LogCapture.h"
#include "support/TestDevice.h"

#include <boost/make_shared.hpp>

using namespace OrvTest;
using namespace SceneTest;

namespace {

namespace bp = boost::python;

// Records the scene requests and completed quests.
class CBoxApplication : public CTestApplication {
public:
    // Only the subclass "text" yields a text widget; every other subclass, and a widget that names
    // none, becomes a plain one. The text places must therefore carry subclass="text" in the test
    // XML, or there is no text layout to measure.
    explicit CBoxApplication(const std::string& base) : CTestApplication(base) {
        widgetFactory = [](Orv::IScene* scene, Orv::IWidget* parent, const std::string& subclass) -> Orv::IWidget* {
            if (subclass == "text")
                return new Orv::CTextWidget(scene, parent, subclass);
            return new Orv::CWidget(scene, parent, subclass);
        };
    }
    // Keeps the request as layer, space and name, such as "8 UI/MSGBOX", and loads nothing. A test
    // that wants the box itself builds the scene object afterwards and runs Init, OnSceneLoad and
    // OnSceneUnLoad by hand.
    void ChangeScene(int layer, const std::string& name) override {
        requests.push_back(std::to_string(layer) + " " + name);
    }
    std::vector<std::string> requests;
};

class CBoxHost : public CTestHost {
public:
    // Writes into the call list inherited from the test host. The "complete " prefix lets a test
    // count completions apart from any other entry in that list.
    void CompleteQuest(const Orv::GuidT<Orv::GUID_QUEST>& quest) override {
        calls.push_back("complete " + Orv::GuidToString(quest));
    }
};

// One uid stands for three strings, told apart by their type; WriteStrings gives each type its own
// text, so a box that asks for the wrong type shows the wrong words.
const char* const kText = "0e000001-0000-4000-8000-000000000001";
const char* const kQuest1 = "0c000001-0000-4000-8000-000000000001";
const char* const kQuest2 = "0c000002-0000-4000-8000-000000000002";

void CopyFont(const TTempFolder& base, const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path from = fs::path(ORV_SOURCE_DIR) / "data/fonts";
    fs::create_directories(fs::path(base.Path()) / "data/fonts");
    // rfind with position 0 is a prefix test, so each file whose name starts with the font's name
    // is copied. The directory iterator throws if the source folder does not exist.
    for (const auto& entry : fs::directory_iterator(from))
        if (entry.path().filename().string().rfind(name, 0) == 0)
            fs::copy_file(entry.path(), fs::path(base.Path()) / "data/fonts" / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
}

// n fills the last two digits of the uid, so it must be two hex digits and differ between the
// widgets of one scene. extra goes into the tag as raw attributes, and children are nested inside
// the element, which makes their positions part of the parent's layout.
std::string Widget(const std::string& n, const std::string& id, const std::string& xy, const std::string& size,
                   const std::string& extra = "", const std::string& children = "") {
    return "<Widget uid=\"3d000009-0000-4000-8000-0000000000" + n + "\" id=\"" + id + "\" xy=\"" + xy +
           "\" size=\"" + size + "\" rgba=\"255;255;255;255\" vis=\"True\" " + extra + ">" + children + "</Widget>";
}

// A message box whose text starts at textY.
void WriteMessageBox(const TTempFolder& base, const std::string& folder, float textY) {
    WriteSceneFile(base, folder, "5a3e0009-0000-4000-8000-000000000009", "scenetype=\"msg\"");
    // The frame starts as three stacked strips: top 0 to 40, middle 40 to 140, bottom 140 to 180.
    // The cast to int drops the fraction of textY, which can shift the text by almost one pixel;
    // the height check in the frame test has a tolerance of 1 for this reason.
    base.Write("data/locations/" + folder + "/widgets.xml",
               "<Scene>" +
                   Widget("01", "msg_box", "0;0", "600;400", "",
                          Widget("02", "top", "0;0", "600;40") + Widget("03", "middle", "0;40", "600;100") +
                              Widget("04", "bottom", "0;140", "600;40") + Widget("05", "image", "0;0", "64;64") +
                              Widget("06", "text_place", "50;" + std::to_string(int(textY)), "500;100",
                                     "subclass=\"text\"")) +
                   "</Scene>");
}

void WriteStrings(const TTempFolder& base) {
    base.Write("data/locations/KESTRA/strings/s.xml",
               std::string("<Strings>") + "<String uid=\"" + kText + "\" type=\"MESSAGE\" en=\"A note\"/>" +
                   "<String uid=\"" + kText + "\" type=\"DIALOG\" en=\"Open it?\"/>" + "<String uid=\"" + kText +
                   "\" type=\"TUTORIAL\" en=\"Click to go on\"/></Strings>");
}

using TBoxBody = std::function<void(CBoxApplication&, CBoxHost&)>;
// Runs one test body with its own interpreter, application, host and device, and passes on the
// result of the child run. The tests compare it with 0.
int RunBoxes(const TTempFolder& base, const TBoxBody& body) {
    return RunInChild([&] {
        WithInterpreter(base.Path(), [&] {
            {
                // This inner block ends the lives of the application, host and device before the
                // message box state is reset below, while the interpreter is still running.
                CBoxApplication app(base.Path());
                CBoxHost host;
                // The fonts' pages need a driver; the null driver draws nothing.
                OrvTest::CTestDevice device(irr::video::EDT_NULL, 64, 64);
                // Must come before LoadFont, which needs the driver for the font's pages.
                app.device = device.Get();
                // The same folder that WriteStrings fills. A test that does not call it runs
                // without any string table of its own.
                app.Data().m_strings.LoadFolder(Orv::TPathTemplate("data/locations/KESTRA/strings"));
                Orv::CFontManager::LoadFont("campanile36_en");
                body(app, host);
                // The fonts are dropped while the device still exists, because their pages belong
                // to its driver.
                Orv::CFontManager::Clear();
                // The device is declared last and so is destroyed first; without this line the
                // application would hold a dangling pointer during its own destruction.
                app.device = nullptr;
            }
            // The state is reached through a free function and outlives the objects above.
            // Resetting it inside the interpreter's body means that any Python object it still
            // holds is released before the interpreter ends.
            Orv::ResetMessageBoxState();
        });
    });
}

// A picture without a texture: the boxes only hand it on.
class CPicture : public Orv::CSpriteBase {
public:
    // No texture, and IsValid is false as well, so a box that shows this picture has gone by the
    // pointer alone.
    irr::video::ITexture* GetTexture() override { return nullptr; }
    Orv::TSpritePtr CreateBlurred(int) override { return Orv::TSpritePtr(); }
    // The 8 x 8 size differs from the sizes the item test passes in, so a widget sized from the
    // picture instead of the arguments would fail there.
    uint32_t GetWidth() override { return 8; }
    uint32_t GetHeight() override { return 8; }
    bool IsValid() override { return false; }
    void SetSourceRect(int32_t, int32_t, int32_t, int32_t) override {}
};

bp::object RunPy(const std::string& statements) {
    bp::object ns = Orv::CScriptEngine::GetStartupModule().attr("__dict__");
    return bp::exec(bp::str(statements), ns, ns);
}

// Returns Python's str() of the value, so a tuple or list can be checked in one comparison, for
// example "(1, {'page': 1}, True)".
std::string Eval(const std::string& expression) {
    bp::object ns = Orv::CScriptEngine::GetStartupModule().attr("__dict__");
    return bp::extract<std::string>(bp::str(bp::eval(bp::str(expression), ns, ns)))();
}

} // namespace

TEST(MessageBoxes, FrameGrowsWithTheTextAndIsCentred) {
    TTempFolder base;
    CopyFont(base, "campanile36_en");
    base.Write("scripts/pystartup.py", "");
    const std::string longText = "The lamp is cold and the oil can is empty; look for oil in the study, "
                                 "then come back and light it before night falls on the hall";
    ASSERT_EQ(0, RunBoxes(base, [&](CBoxApplication& app, CBoxHost&) {
        // The long text's height, laid out as the box lays it out.
        Orv::CBaseScene scratch;
        // The width of 500, the height of 100 and the font must match the text_place widget of
        // WriteMessageBox, or the lines would break elsewhere and the measured height would not be
        // the box's.
        Orv::CTextWidget probe(&scratch, nullptr, "text");
        probe.SetWidth(500.f);
        probe.SetHeight(100.f);
        probe.SetTextAlign(Orv::CENTER);
        probe.SetText(longText, "campanile36_en");
        const float longHeight = probe.GetTextHeight();
        // The long text has to be taller than its widget's 100; otherwise the second case could
        // not tell growth by the text from growth by the widget's size.
        ASSERT_GT(longHeight, 100.f);

        struct TCase {
            float y;
            std::string text;
            float middle;
        };
        // One short line at 20: the least height, 200. The long text placed
        // so that its end plus 30 reaches 280.
        const std::vector<TCase> cases = {{20.f, "Hi", 200.f}, {250.f - longHeight, longText, 280.f}};
        for (const TCase& c : cases) {
            WriteMessageBox(base, "UI/MSGBOX", c.y);
            Orv::ShowMessageBox(c.text, nullptr);
            Orv::CMessageBoxScene box;
            ASSERT_TRUE(box.Init("UI/MSGBOX", Orv::POPUPS));
            box.OnSceneLoad();
            std::list<Orv::CWidget*> found;
            // FindWidgetsById appends to the list, so it is cleared for each lookup. front() on an
            // empty list is undefined, which means each id asked for must exist in the layout.
            auto first = [&](const char* id) {
                found.clear();
                box.FindWidgetsById(id, found);
                return found.front();
            };
            EXPECT_NEAR(c.middle, first("middle")->GetHeight(), 1.f) << c.text;
            // The bottom strip follows the middle: at 40 + 200 = 240 in the first case and about
            // 320 in the second.
            EXPECT_NEAR(40.f + first("middle")->GetHeight(), first("bottom")->GetY(), 0.01f);
            // The picture moves down with the middle as well, to y 210 in the first case, while
            // its x stays at 300, half of the frame's 600.
            EXPECT_EQ(Orv::TVec2f(300.f, 10.f + first("middle")->GetHeight()), first("image")->GetPosition());
            // 600 x 400 on 1366 x 768, 50 above the centre.
            EXPECT_EQ(Orv::TVec2f(383.f, 134.f), first("msg_box")->GetPosition());
            EXPECT_EQ(0.f, first("top")->GetY());
            box.OnSceneUnLoad();
        }
        EXPECT_EQ(std::vector<std::string>({"8 UI/MSGBOX", "8 UI/MSGBOX"}), app.requests);
    }));
}

TEST(MessageBoxes, ShowFunctionsRequestTheBoxAndKeepTheQuest) {
    TTempFolder base;
    WriteStrings(base);
    base.Write("scripts/pystartup.py", "import orv\n"
                                       "def kind(f):\n"
                                       "    try:\n"
                                       "        f()\n"
                                       "    except TypeError:\n"
                                       "        return 'TypeError'\n"
                                       "    except Exception as e:\n"
                                       "        return type(e).__name__\n"
                                       "    return 'none'\n");
    // Only the magic box gets a folder, because it is the one box this test really loads; the
    // others are checked by their requests.
    WriteMessageBox(base, "UI/MAGIC_MSGBOX", 20.f);
    ASSERT_EQ(0, RunBoxes(base, [](CBoxApplication& app, CBoxHost& host) {
        // No strings for the uid: nothing.
        RunPy("orv.MessageByUid('', '0e000009-0000-4000-8000-000000000009', 'MESSAGE')\n"
            "orv.ShowTutMsgByGuid('0e000009-0000-4000-8000-000000000009')\n");
        EXPECT_TRUE(app.requests.empty());

        // The arguments are the quest to complete, the text's uid and the text's type.
        RunPy(std::string("orv.MessageByUid('") + kQuest1 + "', '" + kText + "', 'MESSAGE')\n");
        EXPECT_EQ("A note", Orv::GetMessageBoxState().text);
        // An empty quest text leaves the waiting quest in place.
        RunPy(std::string("orv.MagicMessageByUid('', '") + kText + "', 'MESSAGE')\n");
        RunPy(std::string("orv.ShowTutMsgByGuid('") + kText + "')\n");
        EXPECT_EQ("Click to go on", Orv::GetMessageBoxState().text);
        EXPECT_EQ(std::vector<std::string>({"8 UI/MSGBOX", "8 UI/MAGIC_MSGBOX", "6 UI/TUTORIAL_MSG_BOX"}),
                  app.requests);
        // The quest of the first call has outlived two later boxes, neither of which named a
        // quest.
        EXPECT_EQ(kQuest1, Orv::GuidToString(Orv::GetMessageBoxState().pendingQuest));

        // The magic box is a message box too; its unload completes the quest once.
        Orv::GetMessageBoxState().text = "A note";
        Orv::CMessageBoxScene box;
        ASSERT_TRUE(box.Init("UI/MAGIC_MSGBOX", Orv::POPUPS));
        box.OnSceneLoad();
        box.OnSceneUnLoad();
        // The first unload takes the waiting quest out of the state, so this second one has
        // nothing to complete and the count below stays at 1.
        box.OnSceneUnLoad();
        EXPECT_EQ(std::string("complete ") + kQuest1, host.calls.back());
        EXPECT_EQ(1, std::count(host.calls.begin(), host.calls.end(), std::string("complete ") + kQuest1));

        // A text that does not parse clears the waiting quest.
        RunPy(std::string("orv.SetMessageBoxQuestGuid('") + kQuest2 + "')\n");
        EXPECT_EQ(kQuest2, Orv::GuidToString(Orv::GetMessageBoxState().pendingQuest));
        RunPy("orv.SetMessageBoxQuestGuid('not a uid')\n");
        EXPECT_TRUE(Orv::GetMessageBoxState().pendingQuest.IsNull());

        // Dialog result and tutorial parameters are the scripts' own.
        RunPy("orv.UI_SetDialogResult(orv.DIALOGRESULT.YES)\n"
            "p = orv.UI_GetTutorialParams()\n"
            "p['step'] = 2\n"
            "orv.UI_SetTutorialParams({'page': 1})\n");
        EXPECT_EQ("(1, {'page': 1}, True)", Eval("(int(orv.UI_GetDialogResult()), orv.UI_GetTutorialParams(), "
                                                "orv.UI_GetTutorialParams() is orv.UI_GetTutorialParams())"));
        // A wrong type is refused before anything is shown.
        EXPECT_EQ("['TypeError', 'TypeError', 'TypeError']",
                  Eval("[kind(lambda: orv.UI_SetTutorialParams([1])), "
                       "kind(lambda: orv.YesNoBoxByGuidEx('x', 3, None)), "
                       "kind(lambda: orv.YesNoBoxByGuidEx('x', None, 'no'))]"));
        // Still the three requests from the start of the test: the refused calls added none.
        EXPECT_EQ(3u, app.requests.size());
    }));
}

// A box asked of a string table the game does not have shows nothing (the
// yes/no box shows an empty question) and logs an error line naming the
// table and the text asked for.
TEST(MessageBoxes, AMissingStringTableIsLoggedByName) {
    namespace fs = std::filesystem;
    TTempFolder base;
    WriteStrings(base);
    base.Write("scripts/pystartup.py", "import orv\n");
    const std::string missing = "0e000009-0000-4000-8000-000000000009";
    // code is the text type expected in the log line. The tutorial and yes/no calls take no type
    // argument, so theirs is the one the function itself asks for.
    const struct {
        std::string call;
        const char* code;
        std::vector<std::string> requests;
    } cases[] = {
        {"orv.MessageByUid('', '" + missing + "', 'MESSAGE')", "MESSAGE", {}},
        {"orv.MagicMessageByUid('', '" + missing + "', 'MAGIC')", "MAGIC", {}},
        {"orv.ShowTutMsgByGuid('" + missing + "')", "TUTORIAL", {}},
        {"orv.YesNoBoxByGuid('" + missing + "')", "DIALOG", {"8 UI/YES_NO_BOX"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // The cases share one folder and therefore one log file. Removing it makes the counts
        // below cover this run alone; on the first pass there is nothing to remove, which is no
        // error.
        fs::remove(fs::path(base.Path()) / "AppLog.html");
        ASSERT_EQ(0, RunBoxes(base, [&](CBoxApplication& app, CBoxHost&) {
            RunPy(c.call + "\n");
            // Compared before the next call, since that one finds its text and adds a request of
            // its own.
            EXPECT_EQ(c.requests, app.requests);
            // A table the game has gives no such line.
            RunPy(std::string("orv.MessageByUid('', '") + kText + "', 'MESSAGE')\n");
        }));
        const auto errors = LogTexts(ReadLogEntries(fs::path(base.Path()) / "AppLog.html"), true);
        EXPECT_EQ(1u, CountHolding(errors, "Message box: no string table " + missing + " (text " + c.code + ")"));
        // The shorter pattern also matches a line for any other table, so a count of 1 here proves
        // that the known table logged nothing.
        EXPECT_EQ(1u, CountHolding(errors, "Message box: no string table")) << errors.size();
    }
}

TEST(MessageBoxes, YesNoBoxCallsItsCallbacks) {
    TTempFolder base;
    WriteStrings(base);
    base.Write("scripts/pystartup.py",
               "import orv\nCALLS = []\n"
               "def yes(): CALLS.append('yes')\n"
               "def no(): CALLS.append('no')\n"
               "def broken(): raise ValueError('broken')\n");
    WriteSceneFile(base, "UI/YES_NO_BOX", "5a3e0008-0000-4000-8000-000000000008", "scenetype=\"yes_no\"");
    base.Write("data/locations/UI/YES_NO_BOX/widgets.xml",
               "<Scene>" + Widget("01", "text_place", "0;0", "400;200", "subclass=\"text\"") + "</Scene>");
    ASSERT_EQ(0, RunBoxes(base, [](CBoxApplication& app, CBoxHost& host) {
        // Plays one whole life of the box. The result is set on the scene between load and unload,
        // where a scene script would set it; an empty result leaves it unset.
        const auto unload = [&](const std::string& result) {
            Orv::CYesNoBoxScene box;
            EXPECT_TRUE(box.Init("UI/YES_NO_BOX", Orv::POPUPS));
            box.OnSceneLoad();
            if (!result.empty())
                box.SetString("dialog_result", result);
            box.OnSceneUnLoad();
        };
        // The waiting quest is set first and must survive the yes/no call, which names none.
        RunPy(std::string("orv.SetMessageBoxQuestGuid('") + kQuest1 + "')\n" + "orv.YesNoBoxByGuidEx('" + kText +
            "', yes, no)\n");
        EXPECT_EQ("Open it?", Orv::GetMessageBoxState().text);
        unload("yes");
        // The answer was read once: a box whose script sets nothing says no.
        unload("");
        // YesNoBoxByGuid drops the earlier callbacks.
        RunPy(std::string("orv.YesNoBoxByGuid('") + kText + "')\n");
        unload("yes");
        // None is accepted for a callback that is not wanted, while the other one raises when the
        // box is answered with no.
        RunPy(std::string("orv.YesNoBoxByGuidEx('") + kText + "', None, broken)\n");
        unload("no");
        // Four unloads leave two entries: yes from the first and no from the second, then none
        // from the box without callbacks, and an exception from the last.
        EXPECT_EQ("yes,no", Eval("','.join(CALLS)"));
        // Only the first unload had a quest waiting, so four unloads give one completion.
        EXPECT_EQ(1, std::count_if(host.calls.begin(), host.calls.end(),
                                   [](const std::string& c) { return c.rfind("complete ", 0) == 0; }));
        EXPECT_NE(host.calls.end(), std::find(host.calls.begin(), host.calls.end(), std::string("complete ") + kQuest1));
        EXPECT_TRUE(Orv::GetMessageBoxState().pendingQuest.IsNull());
        // Three show calls for four unloads; the second box was unloaded without being requested
        // again.
        EXPECT_EQ(3u, app.requests.size());
    }));
    const auto log = ReadAppLog(base.Path());
    // The ValueError of the callback ends up in the log under this context and does not leave
    // OnSceneUnLoad.
    EXPECT_EQ(1, CountLines(log, "Script error in YesNoScene.Unload.No")) << DumpLog(log);
}

TEST(MessageBoxes, ItemBoxSplitsItsTextAndTutorialBoxClosesOnAClick) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", "");
    WriteSceneFile(base, "UI/ITEM_MSG_BOX", "5a3e0007-0000-4000-8000-000000000007", "scenetype=\"item_msg\"");
    base.Write("data/locations/UI/ITEM_MSG_BOX/widgets.xml",
               "<Scene>" +
                   Widget("01", "main", "0;0", "500;300", "",
                          Widget("02", "text_place", "0;0", "500;50", "subclass=\"text\"") +
                              Widget("03", "text_place2", "0;50", "500;50", "subclass=\"text\"") +
                              Widget("04", "image", "0;0", "10;10") + Widget("05", "image_shadow", "0;0", "10;10")) +
                   "</Scene>");
    WriteSceneFile(base, "UI/TUTORIAL_MSG_BOX", "5a3e0006-0000-4000-8000-000000000006", "scenetype=\"tutorial\"");
    ASSERT_EQ(0, RunBoxes(base, [](CBoxApplication& app, CBoxHost& host) {
        struct TCase {
            std::string text;
            bool shadow;
            const char* first;
            const char* second;
        };
        // With a shadow the text is split at the colons and put in capitals; a third part is
        // dropped, and without a colon the second place stays empty. Capitals reach only the ASCII
        // letters, so "grün" becomes "GRüN". Without a shadow the text stays whole and unchanged,
        // colon included.
        const std::vector<TCase> cases = {
            {"Found:oil can", true, "FOUND", "OIL CAN"},
            {"a:b:c", true, "A", "B"},
            {"Kerosene lamp", true, "KEROSENE LAMP", ""},
            {"Ölkanne:grün", true, "ÖLKANNE", "GRüN"},
            {"One:picture", false, "One:picture", ""},
        };
        for (const TCase& c : cases) {
            // The four numbers after the pictures' pair are x, y, width and height of the image,
            // the last four those of the shadow. The empty pointer is spelled out with its type
            // because both arms of the conditional must agree.
            Orv::ShowItemMessageBox(c.text, boost::make_shared<CPicture>(), c.shadow ? boost::make_shared<CPicture>()
                                                                                    : boost::shared_ptr<CPicture>(),
                                    10, 20, 30, 40, 15, 25, 35, 45);
            Orv::CItemMessageBoxScene box;
            ASSERT_TRUE(box.Init("UI/ITEM_MSG_BOX", Orv::POPUPS));
            box.OnSceneLoad();
            std::list<Orv::CWidget*> found;
            // The four lookups append to one list, so the iterator below depends on their order
            // and on each id being found exactly once.
            box.FindWidgetsById("text_place", found);
            box.FindWidgetsById("text_place2", found);
            box.FindWidgetsById("image", found);
            box.FindWidgetsById("image_shadow", found);
            auto it = found.begin();
            EXPECT_EQ(c.first, (*it++)->GetText()) << c.text;
            EXPECT_EQ(c.second, (*it++)->GetText()) << c.text;
            Orv::CWidget* image = *it++;
            Orv::CWidget* shadow = *it++;
            EXPECT_TRUE(image->GetSprite() != nullptr);
            if (c.shadow) {
                EXPECT_EQ(Orv::TVec2f(10.f, 20.f), image->GetPosition());
                EXPECT_EQ(Orv::TVec2f(30.f, 40.f), image->GetSize());
                EXPECT_EQ(Orv::TVec2f(15.f, 25.f), shadow->GetPosition());
                EXPECT_EQ(Orv::TVec2f(35.f, 45.f), shadow->GetSize());
            } else {
                // Centred on the screen.
                box.FindWidgetsById("main", found);
                // (1366 - 500) / 2 = 433 and (768 - 300) / 2 = 234, without the lift of 50 that
                // the message box has. back() is the frame because its lookup came last.
                EXPECT_EQ(Orv::TVec2f(433.f, 234.f), found.back()->GetPosition());
            }
            box.OnSceneUnLoad();
            // Unloading must let go of the picture, or the shared state would keep it alive after
            // the box is gone.
            EXPECT_FALSE(Orv::GetMessageBoxState().itemPicture);
        }
        // The tutorial box: any left press closes its layer; its unload
        // completes the waiting quest.
        Orv::SetMessageBoxQuest(Orv::StringToGuid<Orv::GUID_QUEST>(kQuest2));
        Orv::CTutorialMessageBoxScene tutorial;
        ASSERT_TRUE(tutorial.Init("UI/TUTORIAL_MSG_BOX", Orv::TUTORIAL));
        tutorial.OnSceneLoad();
        // This scene has no widgets file, so the press hits no widget and still closes the box.
        // The call returns false all the same.
        EXPECT_FALSE(tutorial.LMouseDown(irr::core::vector2df(5.f, 5.f)));
        // The application has only noted the layer to close; the scene object still exists, and
        // the test unloads it itself on the next line.
        EXPECT_EQ(std::vector<int>({Orv::TUTORIAL}), app.destroyed);
        tutorial.OnSceneUnLoad();
        EXPECT_EQ(std::string("complete ") + kQuest2, host.calls.back());
    }));
}
