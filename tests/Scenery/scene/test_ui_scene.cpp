// The interface overlay on real scene folders: the strips and scroll
// buttons, the interface buttons by the game scene's modes, the tooltips and
// their fades on the scene clock, the task texts of the quests on screen,
// the switched-on scene-load scripts, the item flight, and the ten script
// events through a real interpreter.
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "Scenery/animator/EnvelopeAnimator.h"
#include "Scenery/animator/PathAnimator.h"
#include "Scenery/animator/TextureSequencer.h"
#include "Scenery/scene/GameScene.h"
#include "Scenery/scene/UiScene.h"
#include "Scenery/core/IInventoryViews.h"
#include "Scenery/widget/TextWidget.h"
#include "Scenery/widget/WidgetSet.h"
#include "data/Quest.h"
#include "resources/BitmapFont.h"
#include "resources/ImageLoader.h"
#include "resources/Sprite.h"
#include "support/CountingPack.h"
#include "support/FrameCapture.h"
#include "support/TestDevice.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

using namespace OrvTest;
using namespace SceneTest;

namespace {

// A strip as the interface scene sees it.
class CStripStandIn : public Orv::CWidget, public Orv::IInventoryStrip {
public:
    CStripStandIn(Orv::IScene* scene, Orv::IWidget* parent, bool magic)
        : Orv::CWidget(scene, parent, magic ? "MagicInventory" : "Inventory"), m_magic(magic) {}
    bool IsMagicStrip() override { return m_magic; }
    int GetCellSize() override { return 50; }
    bool IsScrollNeeded() override { return scrollNeeded; }
    void ResetScroll() override {
        ++resets;
        SetX(0.f);
    }
    bool scrollNeeded = false;
    int resets = 0;

private:
    bool m_magic;
};

// An item widget in a strip.
class CItemStandIn : public Orv::CWidget, public Orv::IInventoryItemView {
public:
    CItemStandIn(Orv::IScene* scene, Orv::IWidget* parent) : Orv::CWidget(scene, parent, "") {}
    void SetFlying(bool on) override { flying = on; }
    bool IsFlying() override { return flying; }
    float GetFitScale() override { return 0.8f; }
    void ScrollIntoView() override { ++scrolled; }
    Orv::IWidget* GetOwnStrip() override { return GetParent(); }
    Orv::TVec2f GetFlyTarget() override { return Orv::TVec2f(75.f, 25.f); }
    bool flying = false;
    int scrolled = 0;
};

class CUiApplication : public CTestApplication {
public:
    explicit CUiApplication(const std::string& base) : CTestApplication(base) {
        widgetFactory = [](Orv::IScene* scene, Orv::IWidget* parent, const std::string& subclass) -> Orv::IWidget* {
            if (subclass == "Inventory" || subclass == "MagicInventory")
                return new CStripStandIn(scene, parent, subclass == "MagicInventory");
            if (subclass == "text")
                return new Orv::CTextWidget(scene, parent, subclass);
            return new Orv::CWidget(scene, parent, subclass);
        };
    }
};

// A host with a dragged item, an active-quest view and the scenes' flags
// and strings in memory.
class CUiHost : public CTestHost {
public:
    Orv::IWidget* GetDraggedItem() override { return dragged; }
    std::vector<Orv::GuidT<Orv::GUID_QUEST>> GetActiveQuests() override { return active; }
    void SyncInventories() override { calls.push_back("SyncInventories"); }
    Orv::IWidget* dragged = nullptr;
    std::vector<Orv::GuidT<Orv::GUID_QUEST>> active;
};

const char* const kUiUid = "5a3e0003-0000-4000-8000-000000000003";
const char* const kGameUid = "5a3e0002-0000-4000-8000-000000000002";

std::string Widget(const std::string& n, const std::string& id, const std::string& extra = "") {
    return "<Widget uid=\"3d000003-0000-4000-8000-0000000000" + n + "\" id=\"" + id +
           "\" xy=\"0;0\" size=\"40;40\" rgba=\"255;255;255;255\" vis=\"True\" " + extra + "/>";
}

void WriteUiScene(const TTempFolder& base, bool fades = true) {
    WriteSceneFile(base, "UI/INV", kUiUid, "scenetype=\"interface\"");
    base.Write("data/locations/UI/INV/widgets.xml",
               "<Scene>" + Widget("01", "Inventory", "subclass=\"Inventory\"") +
                   Widget("02", "MagicInventory", "subclass=\"MagicInventory\"") + Widget("03", "ScrollLeft") +
                   Widget("04", "ScrollRight") + Widget("05", "comics_skip") + Widget("06", "strategy") +
                   Widget("07", "btn_hint") + Widget("08", "skip_main") + Widget("09", "btn_skip") +
                   Widget("10", "btn_help") + Widget("11", "inventory") +
                   Widget("12", "tooltip", "subclass=\"text\"") + Widget("13", "upper_tooltip", "subclass=\"text\"") +
                   Widget("14", "hint_widget1") + "</Scene>");
    if (fades)
        base.Write("data/locations/UI/INV/animators.xml",
                   "<Scene>"
                   "<Animator uid=\"a0000003-0000-4000-8000-000000000001\" animatortype=\"envelope\" "
                   "_name=\"tooltip_fade_in\" animatorfield=\"alpha\" duration=\"300\"/>"
                   "<Animator uid=\"a0000003-0000-4000-8000-000000000002\" animatortype=\"envelope\" "
                   "_name=\"tooltip_fade_out\" animatorfield=\"alpha\" duration=\"300\" p_start=\"1\" p_end=\"0\"/>"
                   "</Scene>");
}

// One frame: the clock moves, then the animators run as the scene draws.
void Step(Orv::CBaseScene& scene, uint64_t ms) {
    scene.Update(ms);
    scene.Render();
}

Orv::CWidget* ById(Orv::CBaseScene& scene, const std::string& id) {
    std::list<Orv::CWidget*> found;
    scene.FindWidgetsById(id, found);
    return found.empty() ? nullptr : found.front();
}

// Runs body with the interface scene loaded on layer UI (and, with a game
// scene folder, that scene on SCENE).
using TUiBody = std::function<void(CUiApplication&, CUiHost&, Orv::CUIScene&)>;
int RunUi(const TTempFolder& base, bool interpreter, const std::string& game, const TUiBody& body) {
    return RunInChild([&] {
        const auto run = [&] {
            CUiApplication app(base.Path());
            CUiHost host;
            Orv::CBaseGameScene scene;
            if (!game.empty()) {
                ASSERT_TRUE(scene.Init(game, Orv::SCENE));
                app.layers[Orv::SCENE] = &scene;
            }
            Orv::CUIScene ui;
            ASSERT_TRUE(ui.Init("UI/INV", Orv::UI));
            app.layers[Orv::UI] = &ui;
            ui.OnSceneLoad();
            body(app, host, ui);
            app.layers[Orv::UI] = nullptr;
            app.layers[Orv::SCENE] = nullptr;
        };
        if (interpreter) {
            WithInterpreter(base.Path(), run);
        } else {
            PrepareChild(base.Path());
            run();
            Orv::DestroyLogFiles();
        }
    });
}

// The sample game's interface scene and the font of its hints.
void CopySampleInterface(const TTempFolder& base) {
    namespace fs = std::filesystem;
    const fs::path data = fs::path(ORV_SOURCE_DIR) / "data";
    fs::create_directories(fs::path(base.Path()) / "data/locations/UI");
    fs::create_directories(fs::path(base.Path()) / "data/fonts");
    fs::copy(data / "locations/UI/INV", fs::path(base.Path()) / "data/locations/UI/INV", fs::copy_options::recursive);
    for (const char* file : {"serif_28_euro.fnt", "serif_28_euro_0.png"})
        fs::copy_file(data / "fonts" / file, fs::path(base.Path()) / "data/fonts" / file);
}

// The device becomes the application's, with the game's texture settings,
// and the sprites draw with its driver; null without a device.
irr::video::IVideoDriver* UseGameDevice(CUiApplication& app, OrvTest::CTestDevice& device) {
    app.device = device.Get();
    if (!app.device)
        return nullptr;
    irr::video::IVideoDriver* driver = app.device->getVideoDriver();
    OrvTest::SetGameTextureFlags(driver);
    Orv::CSpriteBase::InitStatics(driver);
    return driver;
}

} // namespace

TEST(UiScene, ScrollButtonsFollowTheStrip) {
    TTempFolder base;
    WriteUiScene(base);
    ASSERT_EQ(0, RunUi(base, false, "", [](CUiApplication&, CUiHost& host, Orv::CUIScene& ui) {
        auto* strip = dynamic_cast<CStripStandIn*>(ui.GetInventoryStrip());
        ASSERT_NE(nullptr, strip);
        ASSERT_NE(nullptr, dynamic_cast<CStripStandIn*>(ui.GetMagicInventoryStrip()));
        EXPECT_EQ("SyncInventories", host.calls.back());
        Orv::CWidget* left = ById(ui, "ScrollLeft");
        Orv::CWidget* right = ById(ui, "ScrollRight");
        strip->scrollNeeded = true;
        strip->SetX(-50.f);
        ui.Render();
        for (Orv::CWidget* b : {left, right}) {
            EXPECT_EQ(255, b->GetAlpha());
            EXPECT_TRUE(b->GetClickable());
        }
        EXPECT_EQ(0, strip->resets);
        strip->scrollNeeded = false;
        ui.Render();
        for (Orv::CWidget* b : {left, right}) {
            EXPECT_EQ(0, b->GetAlpha());
            EXPECT_FALSE(b->GetClickable());
        }
        EXPECT_EQ(1, strip->resets);
        EXPECT_EQ(0.f, strip->GetX());
        // The ids look for the class: a text widget is no strip.
        EXPECT_EQ(nullptr, ui.FindInventoryWidget("tooltip"));
        EXPECT_EQ(nullptr, ui.FindInventoryWidget("MagicInventory"));
        EXPECT_EQ(nullptr, ui.FindTooltipWidget("Inventory"));
    }));
}

TEST(UiScene, ButtonsByTheGameSceneModes) {
    struct TCase {
        const char* attrs;
        // comics_skip strategy btn_hint skip_main btn_skip btn_help inventory; scroll buttons
        const char* shown;
        bool scroll;
    };
    // A scene of type none gets its modes from its type (hint, inventory,
    // strategy true); a pocket keeps auto for all and shows the scroll buttons.
    const std::vector<TCase> cases = {
        {"scenetype=\"pocket\"", "0000000", true},
        {"scenetype=\"pocket\" skip=\"true\"", "0001100", true},
        {"scenetype=\"pocket\" skip=\"auto\" help=\"true\" skipcomics=\"false\"", "0000010", true},
        {"scenetype=\"ho\"", "0110001", false},
        {"scenetype=\"mg\"", "0101111", true},
    };
    for (const TCase& c : cases) {
        TTempFolder base;
        WriteUiScene(base);
        WriteSceneFile(base, "LOC/GAME", kGameUid, c.attrs);
        ASSERT_EQ(0, RunUi(base, false, "LOC/GAME", [&](CUiApplication&, CUiHost&, Orv::CUIScene& ui) {
            // The load looks the scroll buttons up after the first update;
            // the game scene's next SetUIMode finds them.
            ui.UpdateButtons();
            std::string shown;
            for (const char* id : {"comics_skip", "strategy", "btn_hint", "skip_main", "btn_skip", "btn_help",
                                   "inventory"})
                shown += ById(ui, id)->GetVisible() ? "1" : "0";
            EXPECT_EQ(c.shown, shown) << c.attrs;
            EXPECT_EQ(c.scroll, ById(ui, "ScrollLeft")->GetVisible()) << c.attrs;
            EXPECT_EQ(c.scroll, ById(ui, "ScrollRight")->GetVisible()) << c.attrs;
        })) << c.attrs;
    }
}

TEST(UiScene, TooltipsFadeInAndOutOnTheSceneClock) {
    TTempFolder base;
    WriteUiScene(base);
    base.Write("data/locations/KESTRA/strings/s.xml",
               "<Strings><String uid=\"0e000001-0000-4000-8000-000000000001\" type=\"TOOLTIP\" en=\"A lamp\"/>"
               "</Strings>");
    ASSERT_EQ(0, RunUi(base, false, "", [](CUiApplication& app, CUiHost& host, Orv::CUIScene& ui) {
        app.Data().m_strings.LoadFolder(Orv::TPathTemplate("data/locations/KESTRA/strings"));
        Orv::CTextWidget* tip = ui.FindTooltipWidget("upper_tooltip");
        ASSERT_NE(nullptr, tip);
        Step(ui, 1000);  // scene clock 1000

        // Unknown uid: nothing at all.
        Orv::ShowUpperTooltip("0e000009-0000-4000-8000-000000000009", "TOOLTIP");
        EXPECT_EQ(0u, tip->GetAnimatorCount());
        EXPECT_EQ("", tip->GetText());

        Orv::ShowUpperTooltip("0e000001-0000-4000-8000-000000000001", "TOOLTIP");
        EXPECT_EQ("A lamp", tip->GetText());
        ASSERT_EQ(2u, tip->GetAnimatorCount());
        // Fade in from the current alpha at once; fade out 6000 ms later.
        Step(ui, 300);
        EXPECT_EQ(255, tip->GetAlpha());
        Step(ui, 5700);  // 7000: the fade-out starts
        EXPECT_EQ(255, tip->GetAlpha());
        Step(ui, 300);
        EXPECT_EQ(0, tip->GetAlpha());

        // While an item is dragged nothing changes, not even the text.
        CItemStandIn item(&ui, nullptr);
        host.dragged = &item;
        ui.ShowTooltip("upper_tooltip", false, true, std::string("other"));
        ui.HideTooltip("upper_tooltip", 0);
        EXPECT_EQ("A lamp", tip->GetText());
        host.dragged = nullptr;

        // A null entry keeps the text and still fades in.
        ui.ShowTooltip("upper_tooltip", false, true, static_cast<const Orv::TIntlText*>(nullptr));
        EXPECT_EQ("A lamp", tip->GetText());
        EXPECT_EQ(1u, tip->GetAnimatorCount());
        ui.ClearTooltip("upper_tooltip");
        EXPECT_EQ("", tip->GetText());

        // Missing widgets.
        ui.ShowTooltip("nothing", true, true, std::string("x"));
        ui.HideTooltip("nothing", 0);
    }));
    const auto log = ReadAppLog(base.Path());
    EXPECT_EQ(1, CountLines(log, "ShowTooltip: widget \"tooltip\" not found")) << DumpLog(log);
    EXPECT_EQ(1, CountLines(log, "HideTooltip: widget \"tooltip\" not found"));
}

// The sample game's interface and hints at 1366x768: every hint the hint
// button can show stands on one line inside the line's box above the panel,
// drawn with the game's own font, and clear of the search list's rows and
// markers, which stay up once a search is done.
TEST(UiScene, SampleHintsStandOnOneLineInsideTheirBox) {
    TTempFolder base;
    CopySampleInterface(base);
    ASSERT_EQ(0, RunUi(base, false, "", [](CUiApplication& app, CUiHost&, Orv::CUIScene& ui) {
        OrvTest::CTestDevice device(irr::video::EDT_OPENGL, 1366, 768);
        irr::video::IVideoDriver* driver = UseGameDevice(app, device);
        ASSERT_TRUE(driver) << "no OpenGL device (run under xvfb-run)";
        Orv::CFontManager::LoadFont("serif_28_euro");
        Orv::CBitmapFont* font = Orv::CFontManager::GetFont("serif_28_euro");
        ASSERT_NE(nullptr, font);
        app.Data().m_strings.LoadFolder(Orv::TPathTemplate("data/locations/UI/INV/strings"));
        Orv::CTextWidget* tip = ui.FindTooltipWidget("upper_tooltip");
        ASSERT_NE(nullptr, tip);
        const Orv::TRect box = tip->GetScreenBoundingBox();
        Orv::CWidget* panel = ById(ui, "panel");
        ASSERT_NE(nullptr, panel);
        ASSERT_LE(box.y + box.h, panel->GetScreenBoundingBox().y);
        std::vector<Orv::TRect> rows;
        for (int i = 1; i <= 12; ++i)
            for (const std::string id : {"hidden_", "marker_"}) {
                Orv::CWidget* row = ById(ui, id + std::to_string(i));
                ASSERT_NE(nullptr, row) << id << i;
                rows.push_back(row->GetScreenBoundingBox());
            }
        const auto onRow = [&rows](int x, int y) {
            for (const Orv::TRect& r : rows)
                if (x >= int(r.x) && x < int(r.x + r.w) && y >= int(r.y) && y < int(r.y + r.h))
                    return true;
            return false;
        };

        const auto uid = Orv::StringToGuid<Orv::GUID_STRING>(kUiUid);
        const Orv::CIntlString::TGroup* hints = app.Data().m_strings.GetGroup(uid, false);
        ASSERT_NE(nullptr, hints);
        ASSERT_GE(hints->size(), 8u);
        uint64_t clock = 1000;
        for (const auto& hint : *hints) {
            SCOPED_TRACE(hint.second.text);
            ui.ShowTooltipByUid("upper_tooltip", false, true, uid, hint.first);
            Step(ui, 400);  // past the fade-in
            clock += 400;
            ASSERT_EQ(hint.second.text, tip->GetText());
            EXPECT_EQ(float(font->GetSize()), tip->GetTextHeight());
            OrvTest::Begin2DFrame(driver, irr::video::SColor(255, 0, 0, 0));
            tip->Draw(clock);
            const OrvTest::TFrame frame = OrvTest::ReadBackBuffer(driver);
            driver->endScene();
            int inside = 0, outside = 0, onRows = 0;
            for (int y = 0; y < int(frame.height); ++y)
                for (int x = 0; x < int(frame.width); ++x) {
                    const irr::video::SColor c = frame.Pixel(x, y);
                    if (c.getRed() + c.getGreen() + c.getBlue() == 0)
                        continue;
                    const bool in = x >= int(box.x) && x < int(box.x + box.w) && y >= int(box.y) && y < int(box.y + box.h);
                    (in ? inside : outside) += 1;
                    onRows += onRow(x, y);
                }
            EXPECT_GT(inside, 200);
            EXPECT_EQ(0, outside);
            EXPECT_EQ(0, onRows);
        }
        // Fonts and pictures go before the device.
        Orv::CFontManager::Clear();
        Orv::ReleaseAllTextures();
        app.device = nullptr;
    }));
}

TEST(UiScene, MissingPartsAreLoggedAndSkipped) {
    TTempFolder base;
    WriteUiScene(base, false);
    base.Write("data/locations/UI/INV/widgets.xml", "<Scene>" + Widget("12", "tooltip", "subclass=\"text\"") + "</Scene>");
    ASSERT_EQ(0, RunUi(base, false, "", [](CUiApplication&, CUiHost&, Orv::CUIScene& ui) {
        EXPECT_EQ(nullptr, ui.GetInventoryStrip());
        ui.Render();
        ui.UpdateButtons();
        ui.ShowTooltip("tooltip", true, true, std::string("text stays"));
        ui.HideTooltip("tooltip", 10);
        EXPECT_EQ("text stays", ui.FindTooltipWidget("tooltip")->GetText());
        EXPECT_EQ(0u, ui.FindTooltipWidget("tooltip")->GetAnimatorCount());
    }));
    const auto log = ReadAppLog(base.Path());
    EXPECT_EQ(1, CountLines(log, "Animator not found: \"tooltip_fade_in\"")) << DumpLog(log);
    EXPECT_EQ(1, CountLines(log, "Animator not found: \"tooltip_fade_out\""));
    EXPECT_EQ(1, CountContaining(log, "no inventory strip \"Inventory\""));
}

TEST(UiScene, TaskTextsOfTheQuestsOnScreen) {
    TTempFolder base;
    WriteUiScene(base);
    WriteSceneFile(base, "KESTRA/HALL", kGameUid, "scenetype=\"none\"");
    const std::string quest = "<Quest uid=\"0c00000%d-0000-4000-8000-000000000001\" id=\"q%d\" vis=\"True\" scene=\"%s\" obj=\"script\"/>";
    auto q = [&](int n, const char* scene) {
        char text[400];
        std::snprintf(text, sizeof text, quest.c_str(), n, n, scene);
        base.Write("data/locations/KESTRA/quests/q" + std::to_string(n) + ".xml", text);
    };
    q(1, kGameUid);  // no TASK text
    q(2, kGameUid);
    q(3, "5a3e0009-0000-4000-8000-000000000009");  // another scene
    q(4, kGameUid);
    base.Write("data/locations/KESTRA/strings/s.xml",
               "<Strings><String uid=\"0c000002-0000-4000-8000-000000000001\" type=\"TASK\" en=\"Second\"/>"
               "<String uid=\"0c000004-0000-4000-8000-000000000001\" type=\"TASK\" en=\"Fourth\"/></Strings>");
    ASSERT_EQ(0, RunUi(base, false, "KESTRA/HALL", [](CUiApplication& app, CUiHost& host, Orv::CUIScene& ui) {
        app.Data().m_strings.LoadFolder(Orv::TPathTemplate("data/locations/KESTRA/strings"));
        Orv::Quest::LoadQuests("data/locations/KESTRA");
        EXPECT_EQ(0, ui.GetTaskCount());
        for (int n = 1; n <= 4; ++n)
            host.active.push_back(Orv::StringToGuid<Orv::GUID_QUEST>("0c00000" + std::to_string(n) +
                                                                     "-0000-4000-8000-000000000001"));
        // The quest without a text counts, but has no text of its own.
        EXPECT_EQ(3, ui.GetTaskCount());
        EXPECT_EQ("Second", ui.GetTaskText(0));
        EXPECT_EQ("Fourth", ui.GetTaskText(1));
        EXPECT_EQ("", ui.GetTaskText(2));
        // All of them in one walk, as the indexes give them.
        EXPECT_EQ(std::vector<std::string>({"Second", "Fourth", ""}), ui.GetTaskTexts());
        // Without a game scene on screen: no tasks.
        app.layers[Orv::SCENE] = nullptr;
        EXPECT_EQ(0, ui.GetTaskCount());
        EXPECT_EQ("", ui.GetTaskText(0));
        EXPECT_TRUE(ui.GetTaskTexts().empty());
    }));
    const auto log = ReadAppLog(base.Path());
    // Once for the index that stands at the quest, once for the walk.
    EXPECT_EQ(2, CountLines(log, "Empty Task for Quest 'q1' (0c000001-0000-4000-8000-000000000001)")) << DumpLog(log);
}

TEST(UiScene, FlyItemTimesItsAnimatorsFromTheDelay) {
    TTempFolder base;
    WriteUiScene(base);
    ASSERT_EQ(0, RunUi(base, false, "", [](CUiApplication& app, CUiHost&, Orv::CUIScene& ui) {
        // The flight's effect draws through a driver; the null one draws nothing.
        OrvTest::CTestDevice device(irr::video::EDT_NULL, 64, 64);
        app.device = device.Get();
        Step(ui, 5000);
        auto* strip = dynamic_cast<Orv::CWidget*>(ui.GetInventoryStrip());
        auto* item = new CItemStandIn(&ui, strip);
        item->uid = Orv::GuidT<Orv::GUID_WIDGET>(7, 7, 7, 7);
        item->SetWidth(50.f);
        item->SetHeight(50.f);
        item->SetAlpha(255);
        ui.FlyItem(item, Orv::TVec2f(400.f, -300.f), Orv::TVec2f(75.f, 25.f), 200);
        EXPECT_TRUE(item->flying);
        EXPECT_EQ(0, item->GetAlpha());
        ASSERT_EQ(4u, item->GetAnimatorCount());
        // Scale and alpha from now + 200, path and spin from now + 400, all
        // ending at now + 1200.
        Step(ui, 199);
        EXPECT_EQ(0, item->GetAlpha());
        Step(ui, 1);
        Step(ui, 1);
        EXPECT_GT(item->GetAlpha(), 200);
        EXPECT_NEAR(1.5f, item->GetScaleX(), 0.05f);
        EXPECT_EQ(0.f, item->GetRotation().GetRadians());
        Step(ui, 1000);
        EXPECT_NEAR(0.8f, item->GetScaleX(), 0.001f);
        EXPECT_NEAR(75.f, item->GetX(), 0.5f);
        EXPECT_NEAR(25.f, item->GetY(), 0.5f);
        // The effect goes before the device.
        item->ClearRenderAnimators();
        app.device = nullptr;
    }));
}

TEST(UiScene, ActiveLoadScriptsAreSavedAndRunOnce) {
    TTempFolder base;
    WriteUiScene(base);
    WriteSceneFile(base, "KESTRA/HALL", kGameUid, "scenetype=\"none\"");
    base.Write("data/locations/KESTRA/HALL/scene_load_scripts.xml",
               "<SceneLoadScripts>"
               "<SceneLoadScript uid=\"5c000001-0000-4000-8000-000000000001\" name=\"a\" active=\"False\" "
               "script=\"RAN.append('a')\"/>"
               "<SceneLoadScript uid=\"5c000002-0000-4000-8000-000000000002\" name=\"b\" active=\"False\" "
               "script=\"RAN.append('b')\"/></SceneLoadScripts>");
    base.Write("scripts/pystartup.py", "RAN = []\n");
    base.Write("scripts/UI_INV.py", "class UI_INV:\n    def __init__(self, layer):\n        pass\n");
    ASSERT_EQ(0, RunUi(base, true, "", [](CUiApplication& app, CUiHost&, Orv::CUIScene& ui) {
        namespace bp = boost::python;
        app.Data().m_sceneInfoCache.LoadStorage(Orv::TPathTemplate("data/locations"));
        Orv::CSceneScriptStorage* store = app.Data().GetSceneScriptStorage("KESTRA");
        Orv::TSceneLoadScriptPtr a, b;
        ASSERT_TRUE(store->GetScriptByName("a", a));
        ASSERT_TRUE(store->GetScriptByName("b", b));
        a->active = true;
        b->active = true;
        ui.SaveActiveScripts();
        EXPECT_EQ("5c000001-0000-4000-8000-000000000001;5c000002-0000-4000-8000-000000000002",
                  ui.GetString("active_scripts"));
        // A new game data: nothing active; an empty part reads as no script.
        a->active = b->active = false;
        ui.SetString("active_scripts", "5c000002-0000-4000-8000-000000000002;;bad");
        (void)ui.RestoreActiveScripts(Orv::GuidT<Orv::GUID_SCENE>(), nullptr);
        (void)ui.RestoreActiveScripts(Orv::StringToGuid<Orv::GUID_SCENE>(kGameUid), nullptr);
        EXPECT_TRUE(b->active);
        EXPECT_FALSE(a->active);
        bp::object ran = Orv::CScriptEngine::GetStartupModule().attr("RAN");
        EXPECT_EQ("b", std::string(bp::extract<std::string>(bp::str(",").attr("join")(ran))));
    }));
    const auto log = ReadAppLog(base.Path());
    EXPECT_EQ(0, CountContaining(log, "Script error")) << DumpLog(log);
}

TEST(UiScene, TenEventsReachTheScript) {
    TTempFolder base;
    WriteUiScene(base);
    base.Write("scripts/UI_INV.py",
               RecordingScript("UI_INV",
                               "    def VIEW_BORDER(self): EVENTS.append('VIEW_BORDER')\n"
                               "    def GAME_SCENE_LOAD(self): EVENTS.append('GAME_SCENE_LOAD')\n"
                               "    def CHANGE_PLAYER(self): EVENTS.append('CHANGE_PLAYER')\n"
                               "    def SKIP_STARTED(self): EVENTS.append('SKIP_STARTED')\n"
                               "    def HIDE_SKIP(self): raise ValueError('no skip')\n"
                               "    def ANIM_COMPODROP_ITEM(self, w): EVENTS.append('ANIM ' + w)\n"
                               "    def CLEAR_COMPODROP_ITEM(self, w): EVENTS.append('CLEAR ' + w)\n"
                               "    def COMBINE_COMPODROP_ITEM(self, w): EVENTS.append('COMBINE ' + w)\n"
                               "    def ON_ITEM_PICKED(self): EVENTS.append('ON_ITEM_PICKED')\n"));
    ASSERT_EQ(0, RunUi(base, true, "", [](CUiApplication&, CUiHost&, Orv::CUIScene& ui) {
        for (int i = 0; i < Orv::CUIScene::UE_COUNT; ++i)
            EXPECT_EQ(i != Orv::CUIScene::UE_ON_MAGIC_ITEM_PICKED, ui.GetUiEventHolder(i).IsBound())
                << Orv::CUIScene::GetUiEventName(i);
        ui.OnViewBoarder();
        ui.OnGameSceneLoad(nullptr);
        ui.OnChangePlayer();
        Orv::UI_StartSkipCharging();
        ui.Hide_Skip();
        ui.AnimCompoDropItem("map_left");
        ui.ClearCompoDropItem("map_left");
        ui.CombineCompoDropItem("map_right");
        ui.OnItemPicked();
        ui.OnMagicItemPicked();  // unbound: nothing
        EXPECT_EQ("init 5,SCENE_SETUP,AFTER_SCENE_SETUP,VIEW_BORDER,GAME_SCENE_LOAD,CHANGE_PLAYER,SKIP_STARTED,"
                  "ANIM map_left,CLEAR map_left,COMBINE map_right,ON_ITEM_PICKED",
                  Events(ui));
    }));
    const auto log = ReadAppLog(base.Path());
    EXPECT_EQ(1, CountLines(log, "Script error in UIScene.HideSkip")) << DumpLog(log);
}

// The sample interface on its real files: every widget's picture has the
// size its file decodes to (a hidden widget's read from the file's header);
// the load makes the pictures of the widgets shown (each file decoded once,
// however many widgets show it), while a hidden widget's picture stays
// unread until the widget is shown and drawn. Drawing a shown widget
// decodes nothing more.
TEST(UiScene, ShownPicturesAreMadeWithTheLoadHiddenOnesAtTheirFirstDraw) {
    TTempFolder base;
    CopySampleInterface(base);
    ASSERT_EQ(0, RunInChild([&] {
        PrepareChild(base.Path());
        {
            CUiApplication app(base.Path());
            CUiHost host;
            OrvTest::CTestDevice device(irr::video::EDT_OPENGL, 1366, 768);
            irr::video::IVideoDriver* driver = UseGameDevice(app, device);
            ASSERT_TRUE(driver) << "no OpenGL device (run under xvfb-run)";
            app.Data().m_sceneTextures.LoadStorage(Orv::TPathTemplate());
            OrvTest::CCountingPack pack(app.GetResourcePack());
            app.SetResourcePack(&pack);
            {
                Orv::CUIScene ui;
                ASSERT_TRUE(ui.Init("UI/INV", Orv::UI));
                app.layers[Orv::UI] = &ui;
                ui.OnSceneLoad();
                const int afterRead = pack.WholeReadsOf("data/locations/", ".png");
                // The size of every picture as the renderer decodes it from the file.
                int pictures = 0;
                for (const auto& entry : ui.GetWidgets().GetUidMap()) {
                    Orv::CWidget* w = entry.second;
                    const boost::shared_ptr<Orv::ISprite> sprite = w ? w->GetSprite() : nullptr;
                    if (!sprite)
                        continue;
                    SCOPED_TRACE(w->id + ": " + sprite->GetName().GetString());
                    // Decoded past the counting pack.
                    app.SetResourcePack(nullptr);
                    irr::video::IImage* decoded = Orv::_LoadImage(sprite->GetName());
                    app.SetResourcePack(&pack);
                    ASSERT_NE(nullptr, decoded);
                    EXPECT_TRUE(sprite->IsValid());
                    EXPECT_EQ(decoded->getDimension().Width, sprite->GetWidth());
                    EXPECT_EQ(decoded->getDimension().Height, sprite->GetHeight());
                    decoded->drop();
                    ++pictures;
                }
                EXPECT_GT(pictures, 5);
                EXPECT_EQ(afterRead, pack.WholeReadsOf("data/locations/", ".png"));

                // The end of the load, as the application runs it.
                ui.MakeShownPictures();
                // A widget shows when it and every widget above it are visible.
                auto shown = [](Orv::IWidget* w) {
                    for (; w; w = w->GetParent())
                        if (!w->GetVisible())
                            return false;
                    return true;
                };
                std::set<std::string> shownFiles, hiddenFiles;
                for (const auto& entry : ui.GetWidgets().GetUidMap()) {
                    Orv::CWidget* w = entry.second;
                    if (w && w->GetSprite())
                        (shown(w) ? shownFiles : hiddenFiles).insert(w->GetSprite()->GetName().GetString());
                }
                for (const std::string& file : shownFiles)
                    hiddenFiles.erase(file);
                ASSERT_GT(shownFiles.size(), 2u);
                ASSERT_FALSE(hiddenFiles.empty());
                for (const std::string& file : shownFiles)
                    EXPECT_EQ(1, pack.WholeReads(file)) << file;
                for (const std::string& file : hiddenFiles)
                    EXPECT_EQ(0, pack.WholeReads(file)) << file;
                const int afterLoad = pack.WholeReadsOf("data/locations/", ".png");
                EXPECT_EQ(int(shownFiles.size()), afterLoad);

                Orv::CWidget* panel = ById(ui, "panel");
                ASSERT_NE(nullptr, panel);
                ASSERT_TRUE(panel->GetSprite());
                const std::string panelFile = panel->GetSprite()->GetName().GetString();
                for (uint64_t clock : {1000, 1040}) {
                    OrvTest::Begin2DFrame(driver, irr::video::SColor(255, 0, 0, 0));
                    panel->Draw(clock);
                    const OrvTest::TFrame frame = OrvTest::ReadBackBuffer(driver);
                    driver->endScene();
                    // The panel's picture on screen: something not black inside its box.
                    const Orv::TRect box = panel->GetScreenBoundingBox();
                    int lit = 0;
                    for (int y = int(box.y); y < int(box.y + box.h); y += 4)
                        for (int x = int(box.x); x < int(box.x + box.w); x += 4) {
                            const irr::video::SColor c = frame.Pixel(x, y);
                            lit += c.getRed() + c.getGreen() + c.getBlue() > 0;
                        }
                    EXPECT_GT(lit, 100);
                }
                EXPECT_EQ(1, pack.WholeReads(panelFile));
                EXPECT_EQ(afterLoad, pack.WholeReadsOf("data/locations/", ".png"));

                // A widget hidden at the load: its picture is made at its
                // first draw once shown.
                Orv::CWidget* arrow = ById(ui, "punish_arrow");
                ASSERT_NE(nullptr, arrow);
                ASSERT_TRUE(arrow->GetSprite());
                const std::string arrowFile = arrow->GetSprite()->GetName().GetString();
                ASSERT_EQ(1u, hiddenFiles.count(arrowFile));
                arrow->SetVisible(true);
                EXPECT_EQ(0, pack.WholeReads(arrowFile));
                OrvTest::Begin2DFrame(driver, irr::video::SColor(255, 0, 0, 0));
                arrow->Draw(1080);
                driver->endScene();
                EXPECT_EQ(1, pack.WholeReads(arrowFile));
                app.layers[Orv::UI] = nullptr;
            }
            app.SetResourcePack(nullptr);
            Orv::CFontManager::Clear();
            Orv::ReleaseAllTextures();
            app.device = nullptr;
        }
        Orv::DestroyLogFiles();
    }));
}

namespace {

const char* const kPicturesUid = "5a3e0009-0000-4000-8000-000000000009";

// A texture list entry of the folder LOC/PICS for the file.
std::string TextureEntry(int n, const std::string& file, unsigned side) {
    char uid[64];
    std::snprintf(uid, sizeof uid, "7e000009-0000-4000-8000-0000000000%02d", n);
    return std::string("<Texture uid=\"") + uid + "\" file=\"" + file + "\" rawsz=\"" + std::to_string(side) + ";" +
           std::to_string(side) + "\" format=\"png\"/>\n";
}

// The scene folder LOC/PICS: widgets shown and hidden (one under a hidden
// parent), a picture that decodes, one cut short after its header (twice),
// and two flip-books' frames; the PNGs written with the driver.
void WritePicturesScene(const TTempFolder& base, irr::video::IVideoDriver* driver) {
    const std::string dir = "data/locations/LOC/PICS";
    base.Write(dir + "/scene.xml", std::string("<Scene uid=\"") + kPicturesUid + "\" scenetype=\"none\"/>\n");
    auto img = [](int n) { return std::string("img=\"7e000009-0000-4000-8000-0000000000") + (n < 10 ? "0" : "") +
                                  std::to_string(n) + "\""; };
    base.Write(dir + "/widgets.xml",
               "<Scene>\n" + Widget("01", "good", img(1)) + Widget("02", "cut", img(2)) +
                   "<Widget uid=\"3d000003-0000-4000-8000-000000000003\" id=\"shelf\" xy=\"0;0\" size=\"40;40\" "
                   "rgba=\"255;255;255;255\" vis=\"False\">" +
                   Widget("04", "cut_under_hidden", img(3)) + "</Widget>" + Widget("05", "flame") +
                   "<Widget uid=\"3d000003-0000-4000-8000-000000000006\" id=\"ember\" xy=\"0;0\" size=\"40;40\" "
                   "rgba=\"255;255;255;255\" vis=\"False\"/>" +
                   "</Scene>\n");
    std::string list = "<Scene>\n" + TextureEntry(1, "good.png", 8) + TextureEntry(2, "cut.png", 8) +
                       TextureEntry(3, "cut2.png", 8);
    irr::video::IImage* picture = driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(8, 8));
    picture->fill(irr::video::SColor(255, 200, 40, 40));
    std::filesystem::create_directories(base.Path() + "/" + dir + "/tex");
    auto save = [&](const std::string& file) {
        EXPECT_TRUE(driver->writeImageToFile(picture, irr::io::path((base.Path() + "/" + dir + "/tex/" + file).c_str())));
    };
    save("good.png");
    for (int n = 1; n <= 3; ++n) {
        save("page" + std::to_string(n) + ".png");
        save("ember" + std::to_string(n) + ".png");
        list += TextureEntry(10 + n, "page" + std::to_string(n) + ".png", 8) +
                TextureEntry(20 + n, "ember" + std::to_string(n) + ".png", 8);
    }
    picture->drop();
    std::ifstream in(base.Path() + "/" + dir + "/tex/good.png", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The signature and the header chunk, no picture data.
    base.Write(dir + "/tex/cut.png", whole.substr(0, 40));
    base.Write(dir + "/tex/cut2.png", whole.substr(0, 40));
    base.Write(dir + "/tex/textures.xml", list + "</Scene>\n");
}

// A flip-book of the three frames base1..3 on the widget, started at once.
void AddFlipBook(Orv::CWidget* w, const std::string& base, uint64_t start) {
    Orv::TSequenceRecord r;
    r.path = Orv::TPathTemplate("data/locations/LOC/PICS/tex/" + base);
    r.framerate = 10.f;
    r.loop = true;
    r.smooth = false;
    r.startTime = start;
    w->AddRenderAnimator(Orv::TAnimatorPtr(new Orv::CTextureSequencer(r)));
}

// The scene LOC/PICS loaded in a window, with its pack counting reads.
template <class Body>
void WithPicturesScene(const TTempFolder& base, Body&& body) {
    PrepareChild(base.Path());
    {
        CUiApplication app(base.Path());
        CUiHost host;
        OrvTest::CTestDevice device(irr::video::EDT_OPENGL, 64, 64);
        irr::video::IVideoDriver* driver = UseGameDevice(app, device);
        ASSERT_TRUE(driver) << "no OpenGL device (run under xvfb-run)";
        WritePicturesScene(base, driver);
        app.Data().m_sceneTextures.LoadStorage(Orv::TPathTemplate());
        OrvTest::CCountingPack pack(app.GetResourcePack());
        app.SetResourcePack(&pack);
        {
            Orv::CBaseScene scene;
            ASSERT_TRUE(scene.Init("LOC/PICS", Orv::SCENE));
            app.layers[Orv::SCENE] = &scene;
            body(scene, pack, driver);
            app.layers[Orv::SCENE] = nullptr;
        }
        app.SetResourcePack(nullptr);
        Orv::ReleaseAllTextures();
        app.device = nullptr;
    }
    Orv::DestroyLogFiles();
}

} // namespace

// A picture whose header reads but whose data does not decode: shown at the
// load, the load finds it out, the sprite is invalid (no size, nothing
// to draw) and the file is logged; under a hidden widget it is not read until
// drawn.
TEST(ScenePictures, APictureThatDoesNotDecodeShownAtTheLoadIsInvalidAfterIt) {
    TTempFolder base;
    ASSERT_EQ(0, RunInChild([&] {
        WithPicturesScene(base, [&](Orv::CBaseScene& scene, OrvTest::CCountingPack& pack, irr::video::IVideoDriver*) {
            Orv::CWidget* good = ById(scene, "good");
            Orv::CWidget* cut = ById(scene, "cut");
            Orv::CWidget* under = ById(scene, "cut_under_hidden");
            ASSERT_TRUE(good && cut && under);
            ASSERT_TRUE(good->GetSprite() && cut->GetSprite() && under->GetSprite());
            scene.MakeShownPictures();
            EXPECT_TRUE(good->GetSprite()->IsValid());
            EXPECT_EQ(8u, good->GetSprite()->GetWidth());
            EXPECT_FALSE(cut->GetSprite()->IsValid());
            EXPECT_EQ(0u, cut->GetSprite()->GetWidth());
            EXPECT_EQ(0u, cut->GetSprite()->GetHeight());
            EXPECT_EQ(1, pack.WholeReads("data/locations/LOC/PICS/tex/cut.png"));
            EXPECT_EQ(0, pack.WholeReads("data/locations/LOC/PICS/tex/cut2.png"));
        });
    }));
    const auto log = ReadAppLog(base.Path());
    // The loader names the file as looked up, lower-cased.
    EXPECT_EQ(1, CountContaining(log, "data/locations/loc/pics/tex/cut.png")) << DumpLog(log);
    EXPECT_EQ(0, CountContaining(log, "cut2.png")) << DumpLog(log);
}

// A flip-book on a widget shown at the load has every frame made with the
// load, and so has one on a hidden widget (its frames are flip-book frames
// of the scene's texture list); showing it and playing on reads no picture
// again.
TEST(ScenePictures, AFlipBooksFramesAreMadeWithItsFirst) {
    TTempFolder base;
    ASSERT_EQ(0, RunInChild([&] {
        WithPicturesScene(base, [&](Orv::CBaseScene& scene, OrvTest::CCountingPack& pack,
                                    irr::video::IVideoDriver* driver) {
            Orv::CWidget* flame = ById(scene, "flame");
            Orv::CWidget* ember = ById(scene, "ember");
            ASSERT_TRUE(flame && ember);
            ASSERT_FALSE(ember->GetVisible());
            // As a scene script adds them in its set-up.
            AddFlipBook(flame, "page", scene.GetTime());
            AddFlipBook(ember, "ember", scene.GetTime());
            const std::string tex = "data/locations/LOC/PICS/tex/";
            EXPECT_EQ(0, pack.WholeReads(tex + "page1.png"));
            scene.MakeShownPictures();
            for (int n = 1; n <= 3; ++n) {
                EXPECT_EQ(1, pack.WholeReads(tex + "page" + std::to_string(n) + ".png")) << n;
                EXPECT_EQ(1, pack.WholeReads(tex + "ember" + std::to_string(n) + ".png")) << n;
            }
            auto frame = [&](uint64_t step) {
                scene.Update(step);
                OrvTest::Begin2DFrame(driver, irr::video::SColor(255, 0, 0, 0));
                scene.Render();
                driver->endScene();
            };
            frame(0);
            ember->SetVisible(true);
            frame(0);
            for (int n = 1; n <= 3; ++n)
                EXPECT_EQ(1, pack.WholeReads(tex + "ember" + std::to_string(n) + ".png")) << n;
            // Twice round both flip-books.
            for (int i = 0; i < 6; ++i)
                frame(100);
            for (int n = 1; n <= 3; ++n) {
                EXPECT_EQ(1, pack.WholeReads(tex + "page" + std::to_string(n) + ".png")) << n;
                EXPECT_EQ(1, pack.WholeReads(tex + "ember" + std::to_string(n) + ".png")) << n;
            }
        });
    }));
}

// A flip-book a script starts after the load (a click's), on a widget shown
// or one shown at the same time: its frames were made with the load, so
// neither the frame that starts it nor the ones after it make a texture or
// read a picture, and it draws its frames.
TEST(ScenePictures, AFlipBookStartedAfterTheLoadMakesNoPictureInItsFrames) {
    struct TCase {
        const char* widget;
        bool shownWithIt;  // the script also shows the widget
    };
    for (const TCase& c : {TCase{"flame", false}, TCase{"ember", true}}) {
        SCOPED_TRACE(c.widget);
        TTempFolder base;
        ASSERT_EQ(0, RunInChild([&] {
            WithPicturesScene(base, [&](Orv::CBaseScene& scene, OrvTest::CCountingPack& pack,
                                        irr::video::IVideoDriver* driver) {
                Orv::CWidget* w = ById(scene, c.widget);
                ASSERT_TRUE(w);
                scene.MakeShownPictures();
                auto frame = [&](uint64_t step) {
                    scene.Update(step);
                    OrvTest::Begin2DFrame(driver, irr::video::SColor(255, 0, 0, 0));
                    scene.Render();
                    driver->endScene();
                };
                frame(0);
                frame(100);
                const irr::u32 textures = driver->getTextureCount();
                const std::string tex = "data/locations/LOC/PICS/tex/";
                for (int n = 1; n <= 3; ++n)
                    EXPECT_EQ(1, pack.WholeReads(tex + "ember" + std::to_string(n) + ".png")) << n;
                // The click's script.
                if (c.shownWithIt)
                    w->SetVisible(true);
                Orv::TSequenceRecord r;
                r.path = Orv::TPathTemplate(tex + "ember");
                r.framerate = 10.f;
                r.loop = true;
                r.smooth = false;
                r.startTime = scene.GetTime();
                auto* book = new Orv::CTextureSequencer(r);
                w->AddRenderAnimator(Orv::TAnimatorPtr(book));
                std::vector<int> shown;
                for (int i = 0; i < 4; ++i) {
                    frame(100);
                    EXPECT_EQ(textures, driver->getTextureCount()) << "frame " << i;
                    shown.push_back(book->GetCurrentFrame());
                }
                // It plays its frames, read once each (with the load).
                EXPECT_EQ((std::vector<int>{1, 2, 3, 1}), shown);
                for (int n = 1; n <= 3; ++n)
                    EXPECT_EQ(1, pack.WholeReads(tex + "ember" + std::to_string(n) + ".png")) << n;
            });
        }));
    }
}
