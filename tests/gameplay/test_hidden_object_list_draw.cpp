// The list panel as OpenGL draws it under Xvfb: the real interface scene
// loaded from its folder (rows, markers and their picture), a real hidden
// scene with its objects' pictures, the game font made by our font tool.
// Rows show the names left to find in their colours, a name's count goes
// when one of its objects is taken, a name all found is struck through by
// its marker and dims, a taken object (or its copy, for close-up objects)
// lands on its row, and only twelve names get a row.
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <map>
#include <memory>

#include "HiddenTestSupport.h"
#include "Scenery/scene/UiScene.h"
#include "Scenery/widget/TextWidget.h"
#include "Scenery/widget/Widget.h"
#include "data/GameData.h"
#include "resources/BitmapFont.h"
#include "resources/IntlString.h"
#include "resources/Sprite.h"
#include "resources/TextureInfo.h"
#include "support/FrameCapture.h"
#include "support/Process.h"
#include "support/TestDevice.h"

using namespace OrvTest;
using namespace SceneTest;
using namespace HoTest;
using irr::video::SColor;

namespace {

const char* const kScene = "0000d000-0000-0000-0000-000000000001";
const char* const kUi = "0000d000-0000-0000-0000-000000000002";
const char* const kPocket = "0000d000-0000-0000-0000-000000000003";
const unsigned kWidth = 480;
const unsigned kHeight = 200;
const SColor kBackground(255, 90, 90, 90);
const SColor kMarkerColour(255, 0, 255, 0);

// Row i (1..12): three columns of four rows, 150 x 24, the marker a 150 x 4
// line through the row's middle.
irr::core::recti RowBox(int i) {
    const int x = 10 + 155 * ((i - 1) % 3);
    const int y = 10 + 36 * ((i - 1) / 3);
    return irr::core::recti(x, y, x + 150, y + 24);
}

std::string UiWidgets() {
    std::string s = "<Scene>";
    for (int i = 1; i <= 12; ++i) {
        const irr::core::recti r = RowBox(i);
        s += "<Widget uid=\"" + WText(500 + i) + "\" id=\"hidden_" + std::to_string(i) +
             "\" subclass=\"text\" xy=\"" + std::to_string(r.UpperLeftCorner.X) + ";" +
             std::to_string(r.UpperLeftCorner.Y) + "\" size=\"150;24\" rgba=\"195;235;255;255\" vis=\"True\"/>";
        s += "<Widget uid=\"" + WText(600 + i) + "\" id=\"marker_" + std::to_string(i) + "\" xy=\"" +
             std::to_string(r.UpperLeftCorner.X) + ";" + std::to_string(r.UpperLeftCorner.Y + 10) +
             "\" size=\"150;4\" scale=\"0;1\" rgba=\"255;255;255;255\" vis=\"True\" img=\"" +
             Orv::GuidToString(Orv::GuidT<Orv::GUID_TEXTURE>(0x7e00d000u, 0, 0, 1)) + "\"/>";
    }
    return s + "</Scene>";
}

// The colour of object n's picture.
SColor ObjectColour(unsigned n) { return SColor(255, 255, (37 * n) % 256, 200); }

// Widgets of the hidden scene: every object, key and lock a 20 x 20
// picture of its own colour along y = 170, below the rows, with the
// texture list.
void WriteSceneWidgets(const TTempFolder& base, const std::vector<TObject>& objects, std::string& textures) {
    std::string widgets = "<Scene>";
    float x = 10.f;
    for (const TObject& o : objects) {
        for (unsigned w : {o.n, o.key, o.lock}) {
            if (!w || widgets.find(WText(w)) != std::string::npos)
                continue;
            const std::string tex = Orv::GuidToString(Orv::GuidT<Orv::GUID_TEXTURE>(0x7e00d000u, 0, 1, w));
            widgets += "<Widget uid=\"" + WText(w) + "\" id=\"w" + std::to_string(w) + "\" xy=\"" +
                       std::to_string(int(x)) + ";170\" size=\"20;20\" rgba=\"255;255;255;255\" vis=\"True\" img=\"" +
                       tex + "\"/>";
            textures += "<Texture uid=\"" + tex + "\" file=\"o" + std::to_string(w) +
                        ".png\" rawsz=\"20;20\" format=\"png\"/>";
            x += 30.f;
        }
    }
    base.Write("data/locations/LOC/HO/widgets.xml", widgets + "</Scene>");
}

// A host whose widgets drawn after the interface are kept for the end of
// the frame, as the application does.
class CDrawHost : public CTestHost {
public:
    bool DrawAfterUi(Orv::IWidget* widget) override {
        afterUi.push_back(widget);
        return true;
    }
    std::vector<Orv::IWidget*> afterUi;
};

class CDrawApplication : public CTestApplication {
public:
    explicit CDrawApplication(const std::string& base) : CTestApplication(base) {
        widgetFactory = [](Orv::IScene* scene, Orv::IWidget* parent, const std::string& subclass) -> Orv::IWidget* {
            if (subclass == "text")
                return new Orv::CTextWidget(scene, parent, subclass);
            return new Orv::CWidget(scene, parent, subclass);
        };
    }
};

// The bench in the child: device, pictures, font, the interface scene on
// UI and the hidden scene on SCENE (loaded by the test).
struct TBench {
    CDrawApplication& app;
    CDrawHost& host;
    CHoHost& ho;
    Orv::CUIScene& ui;
    Orv::CHiddenScene& scene;

    irr::video::IVideoDriver* Driver() { return app.device->getVideoDriver(); }

    // One frame as the application draws it: the scene, the interface, then
    // what asked to be drawn after the interface.
    TFrame Frame() {
        Begin2DFrame(Driver(), kBackground);
        host.afterUi.clear();
        scene.Render();
        ui.Render();
        for (Orv::IWidget* w : host.afterUi)
            w->Draw(0);
        TFrame f = ReadBackBuffer(Driver());
        Driver()->endScene();
        return f;
    }
    // Moves both scene clocks (the found effect and copies run on the
    // interface's, the taken widget on the scene's).
    void Advance(uint64_t ms) {
        scene.Update(ms);
        ui.Update(ms);
    }
};

template <class TTest>
int Count(const TFrame& f, const irr::core::recti& box, TTest test) {
    int n = 0;
    for (int y = box.UpperLeftCorner.Y; y < box.LowerRightCorner.Y; ++y)
        for (int x = box.UpperLeftCorner.X; x < box.LowerRightCorner.X; ++x)
            n += test(f.Pixel(x, y)) ? 1 : 0;
    return n;
}

// Text pixels in the accessible colour (195, 235, 255) and the locked one
// (255, 105, 45), drawn over the grey background.
bool Accessible(SColor c) { return c.getBlue() > 200 && c.getGreen() > 180 && c.getRed() > 150 && c.getRed() < 215; }
bool Locked(SColor c) { return c.getRed() > 200 && c.getGreen() > 80 && c.getGreen() < 130 && c.getBlue() < 70; }
bool Text(SColor c) { return c.getRed() > 120 || c.getBlue() > 120; }
bool Shadow(SColor c) { return c.getRed() < 40 && c.getGreen() < 40 && c.getBlue() < 40; }
bool Marker(SColor c) { return c.getGreen() > 200 && c.getRed() < 60 && c.getBlue() < 60; }

// The columns of the box where the test holds (first, last); (-1, -1) for none.
template <class TTest>
std::pair<int, int> Extent(const TFrame& f, const irr::core::recti& box, TTest test) {
    std::pair<int, int> e(-1, -1);
    for (int x = box.UpperLeftCorner.X; x < box.LowerRightCorner.X; ++x) {
        if (Count(f, irr::core::recti(x, box.UpperLeftCorner.Y, x + 1, box.LowerRightCorner.Y), test) == 0)
            continue;
        if (e.first < 0)
            e.first = x;
        e.second = x;
    }
    return e;
}

// The row's text pixels, the marker's line left out.
int RowText(const TFrame& f, int i, bool (*test)(SColor)) {
    const irr::core::recti r = RowBox(i);
    return Count(f, irr::core::recti(r.UpperLeftCorner.X, r.UpperLeftCorner.Y, r.LowerRightCorner.X, r.UpperLeftCorner.Y + 10),
                 test) +
           Count(f, irr::core::recti(r.UpperLeftCorner.X, r.UpperLeftCorner.Y + 14, r.LowerRightCorner.X, r.LowerRightCorner.Y),
                 test);
}

irr::core::recti MarkerBox(int i) {
    const irr::core::recti r = RowBox(i);
    return irr::core::recti(r.UpperLeftCorner.X, r.UpperLeftCorner.Y + 10, r.LowerRightCorner.X, r.UpperLeftCorner.Y + 14);
}

// The strongest blue of the row's text pixels.
int PeakBlue(const TFrame& f, int i) {
    int peak = 0;
    const irr::core::recti r = RowBox(i);
    for (int y = r.UpperLeftCorner.Y; y < r.UpperLeftCorner.Y + 10; ++y)
        for (int x = r.UpperLeftCorner.X; x < r.LowerRightCorner.X; ++x)
            peak = std::max<int>(peak, f.Pixel(x, y).getBlue());
    return peak;
}

class HiddenObjectListDraw : public ::testing::Test {
protected:
    // The data tree: the interface scene with its rows, the hidden scene with
    // these objects (titles by object number) and, when given, a saved list.
    void Write(const std::vector<TObject>& objects) {
        m_objects = objects;
        WriteSceneFile(base, "UI/INV", kUi, "scenetype=\"interface\"");
        base.Write("data/locations/UI/INV/widgets.xml", UiWidgets());
        base.Write("data/locations/UI/INV/tex/textures.xml",
                   "<Scene><Texture uid=\"" + Orv::GuidToString(Orv::GuidT<Orv::GUID_TEXTURE>(0x7e00d000u, 0, 0, 1)) +
                       "\" file=\"marker.png\" rawsz=\"150;4\" format=\"png\"/></Scene>");
        base.Write("scripts/UI_INV.py", RecordingScript("UI_INV"));
        WriteHoScene(base, "LOC/HO", kScene, objects);
        std::string textures = "<Scene>";
        WriteSceneWidgets(base, objects, textures);
        base.Write("data/locations/LOC/HO/tex/textures.xml", textures + "</Scene>");
        ASSERT_EQ(0, RunProgram({std::string(ORV_SOURCE_DIR) + "/tools/make-font/make-font", "--ttf",
                                 "DejaVuSans-Bold.ttf", "--size", "18", "--name", "script", "--chars",
                                 " 0123456789xABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", "--out",
                                 base.Path() + "/data/fonts"}));
    }

    using TBody = std::function<void(TBench&)>;
    // Runs body in a child with a real window and interpreter; saved, when
    // not empty, becomes the scene's stored list before it loads.
    int Run(const std::map<unsigned, std::string>& titles, const Orv::IHiddenObjectHost::TStateList& saved,
            const TBody& body) {
        return RunInChild([&] {
            WithInterpreter(base.Path(), [&] {
                CDrawApplication app(base.Path());
                CDrawHost host;
                CHoHost ho;
                CTestDevice device(irr::video::EDT_OPENGL, kWidth, kHeight);
                app.device = device.Get();
                ASSERT_TRUE(app.device) << "no OpenGL device (run under xvfb-run)";
                app.screen = irr::core::dimension2d<int>(kWidth, kHeight);
                irr::video::IVideoDriver* driver = app.device->getVideoDriver();
                SetGameTextureFlags(driver);
                Orv::CSpriteBase::InitStatics(driver);
                // The pictures, written by Irrlicht's own PNG writer.
                auto png = [&](const std::string& path, unsigned w, unsigned h, SColor c) {
                    irr::video::IImage* image =
                        driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(w, h));
                    image->fill(c);
                    ASSERT_TRUE(driver->writeImageToFile(image, (base.Path() + "/" + path).c_str()));
                    image->drop();
                };
                png("data/locations/UI/INV/tex/marker.png", 150, 4, kMarkerColour);
                for (const TObject& o : m_objects)
                    for (unsigned w : {o.n, o.key, o.lock})
                        if (w)
                            png("data/locations/LOC/HO/tex/o" + std::to_string(w) + ".png", 20, 20, ObjectColour(w));
                app.Data().m_sceneTextures.LoadTextures();
                Orv::CFontManager::LoadFont("script");
                for (const auto& t : titles) {
                    Orv::TIntlText title;
                    title.text = t.second;
                    const auto h = H(t.first);
                    app.Data().m_strings.SetText(Orv::GuidT<Orv::GUID_STRING>(h.a, h.b, h.c, h.d), "TITLE", title);
                }
                {
                    Orv::CUIScene ui;
                    ASSERT_TRUE(ui.Init("UI/INV", Orv::UI));
                    app.layers[Orv::UI] = &ui;
                    ui.OnSceneLoad();
                    std::unique_ptr<Orv::CHiddenScene> scene(new Orv::CHiddenScene());
                    app.layers[Orv::SCENE] = scene.get();
                    if (!saved.empty())
                        *ho.GetHiddenStates(Orv::StringToGuid<Orv::GUID_SCENE>(kScene), true) = saved;
                    ASSERT_TRUE(scene->Init("LOC/HO", Orv::SCENE));
                    scene->OnSceneLoad();
                    TBench bench{app, host, ho, ui, *scene};
                    bench.Advance(1200);  // the first list refresh
                    app.time = 5000;      // the game takes input
                    body(bench);
                    scene->OnSceneUnLoad();
                    scene.reset();
                    app.layers[Orv::SCENE] = nullptr;
                    app.layers[Orv::UI] = nullptr;
                }
                Orv::CFontManager::Clear();
                Orv::ReleaseAllTextures();
                app.device = nullptr;
            });
        });
    }

    TTempFolder base;
    std::vector<TObject> m_objects;
};

} // namespace

TEST_F(HiddenObjectListDraw, RowsCountsColoursAndTheStrikeOfAFoundName) {
    Write({MakeObject(1, "candle"), MakeObject(2, "candle"), MakeObject(3, "book"),
           MakeObject(4, "Plug", "drag", 20, 21)});
    ASSERT_EQ(0, Run({{1, "Candle"}, {2, "Candle"}}, {}, [](TBench& b) {
        TFrame f = b.Frame();
        // Rows in byte order: "Plug" (locked), "book", "2x Candle"; the rest empty.
        EXPECT_GT(RowText(f, 1, Locked), 30);
        EXPECT_EQ(0, RowText(f, 1, Accessible));
        EXPECT_GT(RowText(f, 2, Accessible), 30);
        EXPECT_EQ(0, RowText(f, 2, Locked));
        EXPECT_GT(RowText(f, 3, Accessible), 30);
        EXPECT_GT(Count(f, RowBox(2), Shadow), 10);  // shaded text
        for (int i = 4; i <= 12; ++i)
            EXPECT_EQ(0, Count(f, RowBox(i), Text)) << i;
        for (int i = 1; i <= 12; ++i)
            EXPECT_EQ(0, Count(f, MarkerBox(i), Marker)) << i;
        const std::pair<int, int> counted = Extent(f, RowBox(3), Accessible);

        // One candle taken: the row reads the title alone, narrower, still centred.
        ASSERT_TRUE(b.scene.OnWidgetClick(b.scene.GetWidgets().Find(W(1))));
        f = b.Frame();
        const std::pair<int, int> single = Extent(f, RowBox(3), Accessible);
        EXPECT_GT(single.first, counted.first + 10);
        EXPECT_LT(single.second, counted.second - 10);
        EXPECT_NEAR((single.first + single.second) / 2.0, RowBox(3).getCenter().X, 3.0);

        // The plug's key dropped on its lock: the row turns to the accessible colour.
        EXPECT_TRUE(b.scene.GetGame()->Drop(b.scene.GetHiddenTemplate(H(4))));
        f = b.Frame();
        EXPECT_GT(RowText(f, 1, Accessible), 30);
        EXPECT_EQ(0, RowText(f, 1, Locked));

        // The second candle: the marker strikes the row through in 500 ms,
        // then the text dims to 70 % in another 500 ms.
        const int bright = PeakBlue(f, 3);
        ASSERT_TRUE(b.scene.OnWidgetClick(b.scene.GetWidgets().Find(W(2))));
        f = b.Frame();
        EXPECT_EQ(0, Count(f, MarkerBox(3), Marker));
        b.Advance(250);
        f = b.Frame();
        const irr::core::recti strike = MarkerBox(3);
        const int half = strike.UpperLeftCorner.X + 75;
        EXPECT_GT(Count(f, irr::core::recti(strike.UpperLeftCorner.X, strike.UpperLeftCorner.Y, half - 5,
                                            strike.LowerRightCorner.Y), Marker), 200);
        EXPECT_EQ(0, Count(f, irr::core::recti(half + 5, strike.UpperLeftCorner.Y, strike.LowerRightCorner.X,
                                               strike.LowerRightCorner.Y), Marker));
        b.Advance(250);
        f = b.Frame();
        EXPECT_EQ(150 * 4, Count(f, strike, Marker));
        EXPECT_EQ(bright, PeakBlue(f, 3));
        b.Advance(500);
        f = b.Frame();
        EXPECT_EQ(150 * 4, Count(f, strike, Marker));
        // 70 % of the text's blue over the background's.
        EXPECT_NEAR(0.7 * 255 + 0.3 * 90, PeakBlue(f, 3), 6);
        // The other rows keep their look.
        EXPECT_EQ(0, Count(f, MarkerBox(2), Marker));
        EXPECT_GT(RowText(f, 2, Accessible), 30);
    }));
}

TEST_F(HiddenObjectListDraw, TakenObjectsAndCopiesLandOnTheirRows) {
    // A pocket object whose widget lies in the scene itself: with no
    // close-up open, its take flies a copy in the interface scene.
    TObject ring = MakeObject(5, "ring", "pocket", 0, 30);
    ring.pocket = kPocket;
    Write({MakeObject(1, "candle"), MakeObject(3, "book"), ring});
    ASSERT_EQ(0, Run({{1, "Candle"}}, {}, [](TBench& b) {
        TFrame f = b.Frame();
        // A close-up object's row is locked while its close-up is not open.
        EXPECT_GT(RowText(f, 3, Locked), 30);
        const auto objectAt = [](const TFrame& frame, const irr::core::recti& box, unsigned n) {
            return Count(frame, box, [n](SColor c) { return Near(c, ObjectColour(n), 12); });
        };
        // Object n, taken from its spot, is over its row 1750 ms after the
        // take (shrunk to 0.3) and faded out 250 ms later.
        const auto expectFlight = [&](unsigned n, int row, const irr::core::recti& spot) {
            b.Advance(1749);
            TFrame frame = b.Frame();
            const irr::core::vector2di c = RowBox(row).getCenter();
            EXPECT_GT(objectAt(frame, irr::core::recti(c.X - 6, c.Y - 6, c.X + 7, c.Y + 7), n), 10) << n;
            EXPECT_EQ(0, objectAt(frame, spot, n)) << n;
            b.Advance(300);
            frame = b.Frame();
            EXPECT_EQ(0, objectAt(frame, irr::core::recti(0, 0, kWidth, kHeight), n)) << n;
        };
        const irr::core::recti candleSpot(10, 170, 30, 190);
        EXPECT_EQ(400, objectAt(f, candleSpot, 1));

        // The candle itself flies, to "Candle" after "book".
        ASSERT_TRUE(b.scene.OnWidgetClick(b.scene.GetWidgets().Find(W(1))));
        expectFlight(1, 2, candleSpot);

        // The ring: its widget goes at once, its copy flies to the ring's row.
        Orv::CWidget* ringWidget = b.scene.GetWidgets().Find(W(5));
        ASSERT_TRUE(ringWidget);
        const irr::core::recti ringSpot(int(ringWidget->GetX()), 170, int(ringWidget->GetX()) + 20, 190);
        ASSERT_TRUE(b.scene.OnWidgetClick(ringWidget));
        EXPECT_EQ(nullptr, b.scene.GetWidgets().Find(W(5)));
        const auto copies = [&b] {
            std::list<Orv::CWidget*> found;
            b.ui.FindWidgetsById("w5", found);
            return found.size();
        };
        ASSERT_EQ(1u, copies());
        f = b.Frame();
        EXPECT_EQ(400, objectAt(f, ringSpot, 5));  // the copy starts where the widget was
        expectFlight(5, 3, ringSpot);
        // 3000 ms after the take the copy is gone from the interface scene.
        EXPECT_EQ(1u, copies());
        b.Advance(1000);
        EXPECT_EQ(0u, copies());
    }));
}

TEST_F(HiddenObjectListDraw, EarlierFindsAndTheOpenCloseUp) {
    TObject ring = MakeObject(5, "ring", "pocket", 0, 30);
    ring.pocket = kPocket;
    Write({MakeObject(1, "candle"), ring});
    // The candle was found in an earlier visit.
    const Orv::IHiddenObjectHost::TStateList saved =
        MakeStates({1, 5}, [](unsigned n) { return n == 1; }, [](unsigned n) { return n == 5; });
    ASSERT_EQ(0, Run({}, saved, [](TBench& b) {
        // The first refresh struck the candle's row through and dimmed it.
        TFrame f = b.Frame();
        EXPECT_EQ(150 * 4, Count(f, MarkerBox(1), Marker));
        EXPECT_NEAR(0.7 * 255 + 0.3 * 90, PeakBlue(f, 1), 6);
        // As on the next visit: cleared at unload, refilled with duration 1:
        // the marker is full after 1 ms, the text dims after 2 ms.
        Orv::Internal::CHiddenObjectGame* game = b.scene.GetGame();
        game->ClearList();
        f = b.Frame();
        EXPECT_EQ(0, Count(f, RowBox(1), Text));
        EXPECT_EQ(0, Count(f, MarkerBox(1), Marker));
        game->RefreshList(1);
        b.ui.Update(1);
        f = b.Frame();
        EXPECT_EQ(150 * 4, Count(f, MarkerBox(1), Marker));
        EXPECT_EQ(255, PeakBlue(f, 1));
        b.ui.Update(1);
        f = b.Frame();
        EXPECT_NEAR(0.7 * 255 + 0.3 * 90, PeakBlue(f, 1), 6);

        // The close-up object's row: locked colour, the accessible one while
        // its own close-up lies on the pocket layer, not while another does.
        EXPECT_GT(RowText(f, 2, Locked), 30);
        struct TCase {
            const char* pocket;
            bool accessible;
        };
        for (const TCase& c : {TCase{kPocket, true}, TCase{kScene, false}}) {
            Orv::CBaseScene pocket;
            pocket.uid = Orv::StringToGuid<Orv::GUID_SCENE>(c.pocket);
            b.app.layers[Orv::POCKET] = &pocket;
            b.scene.RefreshList();
            f = b.Frame();
            EXPECT_EQ(c.accessible, RowText(f, 2, Accessible) > 30) << c.pocket;
            EXPECT_EQ(!c.accessible, RowText(f, 2, Locked) > 30) << c.pocket;
            b.app.layers[Orv::POCKET] = nullptr;
        }
    }));
}

TEST_F(HiddenObjectListDraw, FourteenNamesFillTheTwelveRows) {
    // A stored list of fourteen names (a later visit keeps it as it is):
    // "A".."N" in byte order, twelve rows.
    std::vector<TObject> objects;
    std::vector<unsigned> order;
    for (unsigned n = 1; n <= 14; ++n) {
        objects.push_back(MakeObject(n, std::string(1, char('A' + 14 - n))));  // stored in reverse name order
        order.push_back(n);
    }
    const Orv::IHiddenObjectHost::TStateList saved =
        MakeStates(order, [](unsigned) { return false; }, [](unsigned) { return true; });
    Write(objects);
    ASSERT_EQ(0, Run({}, saved, [](TBench& b) {
        TFrame f = b.Frame();
        for (int i = 1; i <= 12; ++i)
            EXPECT_GT(RowText(f, i, Accessible), 10) << i;
        const auto row = [&b](int i) { return dynamic_cast<Orv::CTextWidget*>(b.ui.GetWidgets().Find(W(500 + i))); };
        ASSERT_TRUE(row(1) && row(12));
        EXPECT_EQ("A", row(1)->GetText());
        EXPECT_EQ("L", row(12)->GetText());
        // Taking "M", which has no row, changes no row.
        ASSERT_TRUE(b.scene.OnWidgetClick(b.scene.GetWidgets().Find(W(2))));
        const TFrame after = b.Frame();
        for (int i = 1; i <= 12; ++i)
            EXPECT_EQ(RowText(f, i, Accessible), RowText(after, i, Accessible)) << i;
    }));
}
