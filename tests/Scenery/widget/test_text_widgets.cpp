// Text, tooltip, line and character widgets: sizing a text widget to its
// text, texts from the string table, and real OpenGL frames of shadowed
// text, hidden tooltips and line quads (run under xvfb-run).
#include "WidgetTestSupport.h"

#include "Scenery/widget/TextWidget.h"
#include "resources/BitmapFont.h"
#include "resources/IntlString.h"
#include "resources/Sprite.h"
#include "resources/TextureInfo.h"
#include "support/FrameCapture.h"
#include "support/Process.h"
#include "support/TestDevice.h"

namespace {

using namespace WidgetTest;
using Orv::CTextWidget;
using irr::video::SColor;

// Metrics only: every printable glyph advances 10 pixels, space 5.
std::string BlockFont() {
    std::string d = "info face=\"Block\" size=20\ncommon lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\n";
    d += "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0\n";
    // Codes 33 to 126 are the printable ASCII characters after the space, so a text with any other
    // character has no metrics here.
    for (int c = 33; c < 127; ++c)
        d += "char id=" + std::to_string(c) + " x=0 y=0 width=8 height=12 xoffset=0 yoffset=2 xadvance=10 page=0\n";
    return d;
}

// Fixture whose only font has round metrics, so the tests can give expected widths as plain sums.
// No video device is needed, since these tests lay text out but draw nothing.
class TextWidgets : public CWidgetTest {
protected:
    void SetUp() override {
        CWidgetTest::SetUp();
        fs::create_directories(m_dir / "data/fonts");
        std::ofstream(m_dir / "data/fonts/block.fnt") << BlockFont();
        // The font is found by its bare name, so block.fnt has to be on disk under the test's data
        // folder before this call.
        Orv::CFontManager::LoadFont("block");
        // A fatal failure in SetUp makes gtest skip the test body, so no test measures text
        // without its font.
        ASSERT_NE(Orv::CFontManager::GetFont("block"), nullptr);
    }
    void TearDown() override {
        // The font manager is static and outlives the fixture; without this, a font of one test
        // would still be loaded in the next.
        Orv::CFontManager::Clear();
        CWidgetTest::TearDown();
    }
    // A text widget of the scene, as the factory makes it.
    CTextWidget* Text(float width, float height) {
        // The scene's widget list takes the widget; tests keep the raw pointer for access only and
        // never delete it themselves.
        auto* w = new CTextWidget(scene.get(), nullptr, "text");
        w->SetWidth(width);
        w->SetHeight(height);
        scene->GetWidgets().InsertBefore(w, nullptr);
        return w;
    }
    // The height of the text laid out alone at that wrap width.
    static float HeightAt(const std::string& text, float wrap) {
        // Expected heights come from a separate printer with the same font, so the table needs no
        // line counts. What gets tested is which wrap width the widget used, not how lines are
        // broken.
        Orv::CWordWrapTextPrinter p("block");
        p.SetMaxWidth(wrap);
        p.SetText(text);
        return p.GetTextHeight();
    }
};

const std::string kShort = "aaaa";                                    // 40 wide
// Eight words of 40 make 320, and seven spaces of 5 add 35. The sum of 355 exceeds the 300 at
// which an auto-width box stops when no other maximum is set.
const std::string kLong = "aaaa bbbb cccc dddd eeee ffff gggg hhhh";  // 8 words: 355 wide

TEST_F(TextWidgets, SetTextSizesTheBox) {
    struct Case {
        const char* name;
        std::string text;
        bool autoWidth, autoHeight;
        float margins[4];  // left, right, top, bottom
        float width, wrap;  // the box's width and the printer's wrap width after SetText
        float heightWrap;   // the wrap width the height follows; 0: the height stays 50
    } cases[] = {
        {"short text, its own width plus 2", kShort, true, false, {0, 0, 0, 0}, 42.f, 42.f, 0.f},
        {"short text with margins", kShort, true, true, {10, 15, 3, 4}, 67.f, 42.f, 42.f},
        {"long text stops at the maximum", kLong, true, true, {0, 0, 0, 0}, 300.f, 300.f, 300.f},
        {"long text with margins wraps inside them", kLong, true, false, {10, 15, 0, 0}, 300.f, 275.f, 0.f},
        {"fixed width keeps the box", kLong, false, true, {10, 15, 1, 1}, 200.f, 175.f, 175.f},
        {"fixed box", kLong, false, false, {0, 0, 0, 0}, 200.f, 200.f, 0.f},
    };
    // Auto width is text plus 2 plus the side margins: 40 + 2 + 10 + 15 = 67, with the printer
    // wrapping at 42. At the maximum, the margins come out of the box instead: 300 - 25 = 275. A
    // fixed box of 200 leaves 200 - 25 = 175.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new widget, so no flag or margin carries over. The starting height of
        // 50 is the value expected back where auto height is off.
        CTextWidget* w = Text(200.f, 50.f);
        w->SetMargins(c.margins[0], c.margins[1], c.margins[2], c.margins[3]);
        w->SetAutoWidth(c.autoWidth);
        w->SetAutoHeight(c.autoHeight);
        // The text comes last because setting it is what sizes the box, using the margins and
        // flags already in place.
        w->SetText(c.text, "block");
        EXPECT_FLOAT_EQ(w->GetWidth(), c.width);
        EXPECT_FLOAT_EQ(w->GetPrinter().GetMaxWidth(), c.wrap);
        // Top and bottom margins are added to the laid-out height: the short text with margins is
        // one line high plus 3 + 4.
        const float height = c.heightWrap > 0.f ? HeightAt(c.text, c.heightWrap) + c.margins[2] + c.margins[3] : 50.f;
        EXPECT_FLOAT_EQ(w->GetHeight(), height);
        EXPECT_EQ(w->GetText(), c.text);
    }
    // The lower maximum applies from the next text on.
    CTextWidget* w = Text(10.f, 10.f);
    w->SetAutoWidth(true);
    w->SetMaxWidth(120.f);
    // Setting a maximum must not resize by itself, and there is no text yet to measure; the 355
    // wide text below is then cut to 120.
    EXPECT_FLOAT_EQ(w->GetWidth(), 10.f);
    w->SetText(kLong, "block");
    EXPECT_FLOAT_EQ(w->GetWidth(), 120.f);
}

TEST_F(TextWidgets, MarginsMoveTheWrapWidthAtOnce) {
    CTextWidget* w = Text(200.f, 50.f);
    w->SetMargins(10.f, 15.f, 0.f, 0.f);
    // No text has been set, so the value can only come from SetMargins itself passing 200 - 10 -
    // 15 to the printer.
    EXPECT_FLOAT_EQ(w->GetPrinter().GetMaxWidth(), 175.f);
    EXPECT_FLOAT_EQ(w->GetWidth(), 200.f);
}

TEST_F(TextWidgets, TextsFromTheStringTable) {
    const auto group = Orv::GuidFromString("11111111-2222-3333-4444-555555555555");
    Orv::TIntlText entry;
    entry.text = "aaaa bbbb";
    entry.uid = group;
    entry.type = "TOOLTIP";
    // An entry is found by GUID and type code together, so both must match what the widget asks
    // for below.
    app->gameData.m_strings.SetText(group, "TOOLTIP", entry);

    CTextWidget* w = Text(200.f, 50.f);
    w->SetAutoWidth(true);
    w->SetTextByUid("11111111-2222-3333-4444-555555555555", "TOOLTIP", "block");
    EXPECT_EQ(w->GetText(), "aaaa bbbb");
    // Two words of 40 and a space of 5 give 85, and auto width adds 2.
    EXPECT_FLOAT_EQ(w->GetWidth(), 87.f);
    EXPECT_EQ(w->GetTextUid(), group);
    EXPECT_EQ(w->GetTextCode(), "TOOLTIP");

    // A missing entry, or none at all, leaves everything as it was.
    w->SetTextById(Orv::GuidFromString("99999999-2222-3333-4444-555555555555"), "TOOLTIP", "block");
    // The three failing calls differ in where they stop: a GUID without an entry, a null entry,
    // and a string that is no GUID.
    w->SetTextFromString(nullptr, "block");
    w->SetTextByUid("not a guid", "TOOLTIP", "block");
    EXPECT_EQ(w->GetText(), "aaaa bbbb");
    EXPECT_FLOAT_EQ(w->GetWidth(), 87.f);
    EXPECT_EQ(w->GetTextCode(), "TOOLTIP");

    // A remembered text is read again; its box stays.
    entry.text = "cc";
    app->gameData.m_strings.SetText(group, "TOOLTIP", entry);
    // The lookup uses the GUID and code kept from SetTextByUid. Auto width is still on, yet the
    // box is not fitted again: "cc" would give 22, not 87.
    w->RefreshText();
    EXPECT_EQ(w->GetText(), "cc");
    EXPECT_FLOAT_EQ(w->GetWidth(), 87.f);

    // A text set directly is not tied to the table any more.
    w->SetText("dddd", "block");
    EXPECT_TRUE(w->GetTextUid().IsNull());
    EXPECT_EQ(w->GetTextCode(), "");
    // The table still holds "cc" under the old key, so a widget that had kept its GUID would lose
    // "dddd" here.
    w->RefreshText();
    EXPECT_EQ(w->GetText(), "dddd");

    w->SetTextById(group, "TOOLTIP", "block");
    w->ClearText();
    EXPECT_EQ(w->GetText(), "");
    EXPECT_TRUE(w->GetTextUid().IsNull());
    // ClearText has to drop the key as well as the text, or this refresh would bring "cc" back.
    w->RefreshText();
    EXPECT_EQ(w->GetText(), "");
}

// Frames drawn by OpenGL with a font made by our font tool.
class TextWidgetDraw : public TextWidgets {
protected:
    // Order matters: the base makes the font folder the tool writes to, and the device must exist
    // before the sprite statics and the "big" font, whose glyphs are drawn. That font holds only
    // space, H and I, so drawn texts are limited to those.
    void SetUp() override {
        TextWidgets::SetUp();
        ASSERT_EQ(OrvTest::RunProgram({std::string(ORV_SOURCE_DIR) + "/tools/make-font/make-font", "--ttf",
                                       "DejaVuSans-Bold.ttf", "--size", "40", "--name", "big", "--chars", " HI",
                                       "--out", (m_dir / "data/fonts").string()}),
                  0);
        m_device.reset(new OrvTest::CTestDevice(irr::video::EDT_OPENGL, 160, 128));
        app->device = m_device->Get();
        ASSERT_TRUE(app->device) << "no OpenGL device (run under xvfb-run)";
        OrvTest::SetGameTextureFlags(Driver());
        Orv::CSpriteBase::InitStatics(Driver());
        Orv::CFontManager::LoadFont("big");
    }
    // Releases in reverse order of use: widgets first, then fonts, then textures, and the device
    // last, because textures belong to its driver. The device pointer in the app is cleared before
    // the device goes.
    void TearDown() override {
        scene.reset();
        Orv::CFontManager::Clear();
        // gtest runs TearDown even when SetUp stopped early, for example when the font tool
        // failed, and then there is no device to release.
        if (m_device) {
            Orv::ReleaseAllTextures();
            app->device = nullptr;
            m_device.reset();
        }
        TextWidgets::TearDown();
    }
    irr::video::IVideoDriver* Driver() { return app->device->getVideoDriver(); }

    // A picture of one colour, w by h, in the scene texture list.
    Orv::GuidT<Orv::GUID_TEXTURE> AddTexture(uint32_t n, unsigned w, unsigned h, SColor c) {
        return AddPlainTexture(*app, m_dir, n, "t" + std::to_string(n) + ".png", w, h, c);
    }
    // Draws just this widget, not the scene, so widgets left over from earlier cases don't show.
    // The pixels are read before endScene, since the back buffer's content is not guaranteed after
    // it is presented.
    void Frame(Orv::IWidget* w) {
        OrvTest::Begin2DFrame(Driver(), SColor(255, 0, 0, 0));
        w->Draw(1);
        m_frame = OrvTest::ReadBackBuffer(Driver());
        Driver()->endScene();
    }
    // Pixels of the frame whose colour passes the test.
    template <class TTest>
    int Count(TTest test) const {
        int n = 0;
        for (int y = 0; y < int(m_frame.height); ++y)
            for (int x = 0; x < int(m_frame.width); ++x)
                n += test(m_frame.Pixel(x, y));
        return n;
    }
    // The limits leave room for blended glyph edges, which fall into none of the classes. White
    // also has high blue, so Blue needs its low red limit to tell them apart.
    static bool White(SColor c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; }
    static bool Blue(SColor c) { return c.getBlue() > 200 && c.getRed() < 60; }
    static bool Green(SColor c) { return c.getGreen() > 200 && c.getRed() < 60 && c.getBlue() < 60; }

    std::unique_ptr<OrvTest::CTestDevice> m_device;
    OrvTest::TFrame m_frame;
};

TEST_F(TextWidgetDraw, ShadowFollowsTheShadeSwitch) {
    CTextWidget* w = Text(100.f, 60.f);
    w->SetPositionXY(20.f, 20.f);
    // TColor_t takes alpha last, whereas SColor takes it first.
    w->SetColor(Orv::TColor_t(255, 255, 255, 255));
    w->SetShadowColor(Orv::TColor_t(0, 0, 255, 0));  // its alpha is not used
    w->SetTextAlign(Orv::LEFT);
    w->SetText("HI", "big");
    Frame(w);
    const int white = Count(White);
    EXPECT_GT(white, 100);
    EXPECT_GT(Count(Blue), 20);  // the shadow shows right of and below the strokes
    // Nothing left of or above the box.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 19; ++x)
            ASSERT_FALSE(White(m_frame.Pixel(x, y)) || Blue(m_frame.Pixel(x, y))) << x << "," << y;

    w->SetShade(false);
    EXPECT_FALSE(w->GetShade());
    Frame(w);
    EXPECT_EQ(Count(Blue), 0);
    // Only the shadow may go; the strokes must keep at least the white pixels they had with it.
    EXPECT_GE(Count(White), white);
}

TEST_F(TextWidgetDraw, TooltipHiddenOrTransparentDrawsNothing) {
    const auto green = AddTexture(1, 16, 16, SColor(255, 0, 255, 0));
    struct Case {
        const char* name;
        bool tooltip, visible;
        uint8_t alpha;
        bool child;  // whether the child picture shows
    } cases[] = {
        {"tooltip shown", true, true, 255, true},
        {"tooltip transparent", true, true, 0, false},
        {"tooltip hidden", true, false, 255, false},
        {"transparent text widget still draws its children", false, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTextWidget* w = c.tooltip ? new Orv::CTooltipWidget(scene.get(), nullptr, "tooltip")
                                   : new CTextWidget(scene.get(), nullptr, "text");
        scene->GetWidgets().InsertBefore(w, nullptr);
        w->SetPositionXY(10.f, 10.f);
        w->SetWidth(100.f);
        w->SetHeight(60.f);
        w->SetColor(Orv::TColor_t(255, 255, 255, c.alpha));
        w->SetVisible(c.visible);
        w->SetText("HI", "big");
        Orv::CWidget* child = scene->AddChild(w, Uid(50));
        // Relative to its parent, so the picture covers (110, 70) to (126, 86): inside the 160 by
        // 128 frame, but clear of the parent's box and its text.
        child->SetPositionXY(100.f, 60.f);
        child->SetWidth(16.f);
        child->SetHeight(16.f);
        child->SetColor(Orv::TColor_t(255, 255, 255, 255));
        child->SetImage(green);
        Frame(w);
        // Comparing two booleans checks presence and absence alike; a fully shown picture has 16 *
        // 16 = 256 green pixels, well over 100.
        EXPECT_EQ(Count(Green) > 100, c.child);
        EXPECT_EQ(Count(White) > 100, c.visible && c.alpha == 255);
        // Frees Uid(50) for the next case's child.
        w->RemoveChild(child, true);
    }
}

TEST_F(TextWidgetDraw, LineRunsCornerToCornerAsThickAsItsImage) {
    const auto red = AddTexture(2, 16, 8, SColor(255, 255, 0, 0));
    auto* line = new Orv::CLineWidget(scene.get(), nullptr, "line");
    scene->GetWidgets().InsertBefore(line, nullptr);
    line->SetPositionXY(10.f, 20.f);
    line->SetWidth(100.f);
    line->SetHeight(40.f);
    line->SetColor(Orv::TColor_t(255, 255, 255, 255));
    line->SetImage(red);
    Frame(line);
    // The thickness is the height of the 16 by 8 image, not its width and not the widget's height
    // of 40.
    EXPECT_FLOAT_EQ(line->GetThickness(), 8.f);
    auto isRed = [&](int x, int y) { return m_frame.Pixel(x, y).getRed() > 200; };
    // Along the centre line from (10, 24) to (110, 56).
    for (int x : {15, 40, 60, 85, 105}) {
        // Half the thickness, 4, lies between the box edges and the centre line's ends, so it
        // falls 32 over 100 pixels. At x = 60 this gives 40, the middle of the box. The band
        // reaches about 4.2 pixels up and down, so 8 away is background.
        const float y = 24.f + (float(x) - 10.f) * 0.32f;
        EXPECT_TRUE(isRed(x, int(y))) << x;
        EXPECT_FALSE(isRed(x, int(y) + 8)) << x;
        EXPECT_FALSE(isRed(x, int(y) - 8)) << x;
    }
    EXPECT_FALSE(isRed(5, 24));
    EXPECT_FALSE(isRed(115, 56));

    // Invisible, or without an image: nothing.
    line->SetVisible(false);
    Frame(line);
    // The limit is far below the 200 used above, so even a faint trace of the line would count.
    EXPECT_EQ(Count([](SColor c) { return c.getRed() > 50; }), 0);
    auto* bare = new Orv::CLineWidget(scene.get(), nullptr, "line");
    scene->GetWidgets().InsertBefore(bare, nullptr);
    bare->SetWidth(100.f);
    bare->SetHeight(40.f);
    Frame(bare);
    EXPECT_EQ(Count([](SColor c) { return c.getRed() > 50; }), 0);
}

} // namespace
