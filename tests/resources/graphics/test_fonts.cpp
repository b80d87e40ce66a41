// Bitmap fonts: descriptor parsing, UTF-8, kerning, measuring and drawing at
// known pen positions, loading through the font table, the tool's fonts.
#include "FontFixture.h"

#include "resources/TextPrinter.h"

using namespace OrvGfxTest;
using Orv::CBitmapFont;
using Orv::CFontManager;

TEST(Utf8, DecodesAndNeverReadsPastTheEnd) {
    const struct {
        std::string text;
        uint32_t cp;
        size_t len;
    } cases[] = {
        {"A", 'A', 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\x80", '?', 1},
        {"\xF8", '?', 1},
        {"\xC3", '?', 1},          // cut short by the end
        {"\xE2\x82", '?', 1},
        {std::string("\xE2\0\xAC", 3), '?', 1},  // cut short by a zero byte
    };
    for (const auto& c : cases) {
        size_t len = 0;
        EXPECT_EQ(Orv::DecodeUtf8(c.text, 0, len), c.cp);
        EXPECT_EQ(len, c.len);
    }
}

TEST(FontParse, GlyphsKerningAndSize) {
    CBitmapFont font("$t");
    font.ParseFontDef("info face=x size=28\r\n\n\nchar id=65   x=10 y=20 width=8 height=12 xoffset=0 yoffset=2 xadvance=9 page=0\r\n"
                      " char id=66 x=1 y=1\nCHAR id=67 x=1 y=1\nchar id=68 y=1\nkerning first=65 second=66 amount=-3\n"
                      "kerning first=65 second=67\n");
    EXPECT_EQ(font.GetSize(), 28);
    ASSERT_EQ(font.GetGlyphs().size(), 1u);
    const CBitmapFont::TGlyph& g = font.GetGlyphs().at(65);
    EXPECT_EQ(std::vector<int>({g.x, g.y, g.width, g.height, g.xoffset, g.yoffset, g.xadvance, g.page}),
              std::vector<int>({10, 20, 8, 12, 0, 2, 9, 0}));
    int32_t amount = 0;
    EXPECT_TRUE(font.GetKerning(65, 66, amount));
    EXPECT_EQ(amount, -3);
    EXPECT_FALSE(font.GetKerning(65, 67, amount));
    EXPECT_THROW(font.ParseFontDef("page id=0 file=\"font_0.tga\"\n"), Orv::XFontLoadingError);
}

TEST(FontMeasure, AdvancesAndKerning) {
    CBitmapFont font("$block");
    font.ParseFontDef(BlockFontDef(""));
    Orv::COneLineTextPrinter printer;
    EXPECT_FLOAT_EQ(font.MeasureText("AV", printer), 18.f);
    // A code point without a glyph in between: no kerning for (A, V).
    EXPECT_FLOAT_EQ(font.MeasureText("A\xE2\x82\xACV", printer), 20.f);
    printer.scale = 1.5f;
    EXPECT_FLOAT_EQ(font.MeasureText("AV", printer), 27.f);
    EXPECT_FLOAT_EQ(font.MeasureText("", printer), 0.f);
}

class FontTest : public CGraphicsTest {
protected:
    void WriteBlockFont(const std::string& name) {
        irr::video::IImage* page = MakeImage(64, 64, [](unsigned x, unsigned y) {
            return x < 8 && y < 12 ? SColor(255, 255, 255, 255) : SColor(0, 255, 255, 255);
        });
        SaveImage(page, "data/fonts/" + name + "_0.png");
        page->drop();
        WriteBytes(m_dir / "data/fonts" / (name + ".fnt"), BlockFontDef(name + "_0.png"));
    }
};

TEST_F(FontTest, DrawsAtThePenWithKerningAfterTheGlyph) {
    OpenDevice();
    WriteBlockFont("block");
    CFontManager::LoadFont("block");
    CBitmapFont* font = CFontManager::GetFont("block");
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(LogHas(false, "[FONT] Loading font data/fonts/block.fnt"));
    EXPECT_TRUE(LogHas(false, "BitmapFont::Load id=data/fonts/block.fnt fontdef_size="));
    Orv::COneLineTextPrinter printer;
    BeginFrame(SColor(255, 0, 0, 0));
    // A at pen 20; an unknown code point in between is skipped; V at pen 30 (+1 offset).
    const float end = font->DrawText(20.f, 30.f, "A\xE2\x82\xACV", 0xFFFF0000u, printer);
    printer.scale = 1.5f;
    font->DrawText(10.4f, 100.f, "V", 0xFF00FF00u, printer);  // starts at trunc(10.4 + 1.5) = 11
    EndFrame();
    EXPECT_FLOAT_EQ(end, 38.f);
    const SColor red(255, 255, 0, 0), green(255, 0, 255, 0), black(255, 0, 0, 0);
    EXPECT_TRUE(Near(Pixel(20, 32), red));
    EXPECT_TRUE(Near(Pixel(27, 43), red));
    EXPECT_TRUE(Near(Pixel(28, 38), black));
    EXPECT_TRUE(Near(Pixel(30, 38), black));
    EXPECT_TRUE(Near(Pixel(31, 38), red));
    EXPECT_TRUE(Near(Pixel(38, 38), red));
    EXPECT_TRUE(Near(Pixel(20, 31), black));
    EXPECT_TRUE(Near(Pixel(10, 105), black));
    EXPECT_TRUE(Near(Pixel(11, 105), green));
    EXPECT_TRUE(Near(Pixel(22, 105), green));  // 8 * 1.5 = 12 wide: 11..22
    EXPECT_TRUE(Near(Pixel(23, 105), black));
}

TEST_F(FontTest, TableLoadsOnceAndRefusesBadPages) {
    OpenDevice();
    EXPECT_EQ(CFontManager::GetFont("late"), nullptr);
    WriteBlockFont("late");
    CFontManager::LoadFont("late");
    EXPECT_NE(CFontManager::GetFont("late"), nullptr);
    CFontManager::LoadFont("late");
    EXPECT_EQ(LogCount(false, "[FONT] Loading font data/fonts/late.fnt"), 1u);

    WriteBytes(m_dir / "data/fonts/tga.fnt", "info size=10\npage id=0 file=\"font_0.tga\"\n");
    CFontManager::LoadFont("tga");
    EXPECT_EQ(CFontManager::GetFont("tga"), nullptr);
    {
        // The entry is exactly the operation; the file and the reason follow on the next line.
        const auto entries = LogEntries();
        auto it = std::find_if(entries.begin(), entries.end(),
                               [](const OrvTest::TLogEntry& e) { return e.error; });
        ASSERT_NE(it, entries.end());
        EXPECT_EQ(it->text, "CFontManager::LoadFont");
        ASSERT_NE(it + 1, entries.end());
        EXPECT_FALSE((it + 1)->error);
        EXPECT_EQ((it + 1)->text, "data/fonts/tga.fnt: Font texture must be in PNG format");
    }

    // A page that does not load fails the font instead of shifting later pages.
    WriteBytes(m_dir / "data/fonts/gap.fnt", "info size=10\npage id=0 file=\"missing_0.png\"\npage id=1 file=\"late_0.png\"\n"
                                             "char id=65 x=0 y=0 width=8 height=12 xadvance=10 page=1\n");
    CFontManager::LoadFont("gap");
    EXPECT_EQ(CFontManager::GetFont("gap"), nullptr);

    // A missing descriptor gives an empty font that draws nothing.
    CFontManager::LoadFont("nothing");
    CBitmapFont* empty = CFontManager::GetFont("nothing");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(LogHas(false, "CBitmapFontBmfont::LoadFont id=data/fonts/nothing.fnt not loaded."));
    Orv::COneLineTextPrinter printer;
    EXPECT_FLOAT_EQ(empty->MeasureText("abc", printer), 0.f);
    EXPECT_FLOAT_EQ(empty->DrawText(5.f, 5.f, "abc", 0xFFFFFFFFu, printer), 5.f);
}

TEST_F(FontTest, PagesAreDecodedWhenTextFirstNeedsThemAndDrawTheSame) {
    OpenDevice();
    WriteBlockFont("early");
    WriteBlockFont("late");
    CFontManager::LoadFont("early");
    CFontManager::LoadFont("late");
    CBitmapFont* early = CFontManager::GetFont("early");
    CBitmapFont* late = CFontManager::GetFont("late");
    ASSERT_TRUE(early && late);
    // Loaded fonts know their pages but have not decoded or uploaded them.
    for (CBitmapFont* font : {early, late}) {
        EXPECT_EQ(font->GetPages().GetCount(), 1u);
        EXPECT_TRUE(font->GetPages().IsWaitingForFirstUse(0));
    }
    EXPECT_EQ(driver()->findTexture("$late"), nullptr);
    ASSERT_NE(early->GetPages().GetAtlas(0), nullptr);
    EXPECT_FALSE(early->GetPages().IsWaitingForFirstUse(0));

    // One page uploaded before the frame, the other in the middle of it,
    // after a smoothed draw: the same pixels.
    auto frame = [&](CBitmapFont* font) {
        Orv::COneLineTextPrinter smooth, sharp;
        smooth.smooth = true;
        BeginFrame(SColor(255, 0, 0, 0));
        early->DrawText(3.5f, 60.f, "W", 0xFF0000FFu, smooth);
        font->DrawText(20.f, 30.f, "AV", 0xFFFF0000u, sharp);
        EndFrame();
        return m_frame;
    };
    const OrvTest::TFrame uploadedBefore = frame(early);
    const OrvTest::TFrame uploadedDuring = frame(late);
    EXPECT_FALSE(late->GetPages().IsWaitingForFirstUse(0));
    EXPECT_NE(driver()->findTexture("$late"), nullptr);
    EXPECT_TRUE(Near(Pixel(20, 32), SColor(255, 255, 0, 0)));
    EXPECT_TRUE(uploadedBefore.rgba == uploadedDuring.rgba);
    EXPECT_FALSE(LogHas(true, ""));
}

TEST_F(FontTest, APageThatDoesNotDecodeIsLoggedOnceAtFirstUse) {
    OpenDevice();
    WriteBytes(m_dir / "data/fonts/broken_0.png", "not a picture");
    WriteBytes(m_dir / "data/fonts/broken.fnt", BlockFontDef("broken_0.png"));
    CFontManager::LoadFont("broken");
    CBitmapFont* font = CFontManager::GetFont("broken");
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(LogHas(true, ""));
    Orv::COneLineTextPrinter printer;
    for (int i = 0; i < 2; ++i) {
        BeginFrame(SColor(255, 0, 0, 0));
        font->DrawText(20.f, 30.f, "A", 0xFFFF0000u, printer);
        EndFrame();
        EXPECT_TRUE(Near(Pixel(22, 35), SColor(255, 0, 0, 0)));
    }
    EXPECT_EQ(LogCount(true, "data/fonts/broken_0.png"), 1u);
}

TEST_F(FontTest, GeneratedFontDrawsAtKnownPenPositions) {
    OpenDevice();
    ASSERT_EQ(RunProgram({std::string(ORV_SOURCE_DIR) + "/tools/make-font/make-font", "--ttf", "DejaVuSans.ttf", "--size",
                          "32", "--name", "sans32", "--chars", " AVT", "--out", (m_dir / "data/fonts").string()}),
              0);
    CFontManager::LoadFont("sans32");
    CBitmapFont* font = CFontManager::GetFont("sans32");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetSize(), 32);
    int32_t kern = 0;
    ASSERT_TRUE(font->GetKerning('A', 'V', kern));
    EXPECT_LT(kern, 0);
    const auto& glyphs = font->GetGlyphs();
    const CBitmapFont::TGlyph a = glyphs.at('A'), v = glyphs.at('V');
    Orv::COneLineTextPrinter printer;
    EXPECT_FLOAT_EQ(font->MeasureText("AV", printer), float(a.xadvance + v.xadvance + kern));
    BeginFrame(SColor(255, 0, 0, 0));
    const float end = font->DrawText(40.f, 50.f, "AV", 0xFFFFFFFFu, printer);
    EndFrame();
    EXPECT_FLOAT_EQ(end, 40.f + float(a.xadvance + v.xadvance + kern));
    // Ink inside each glyph's box, none left of the pen or above the boxes.
    auto inkIn = [&](int x0, int y0, int w, int h) {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                n += Pixel(x, y).getRed() > 128;
        return n;
    };
    EXPECT_GT(inkIn(40 + a.xoffset, 50 + a.yoffset, a.width, a.height), a.width * a.height / 6);
    EXPECT_GT(inkIn(40 + a.xadvance + v.xoffset, 50 + v.yoffset, v.width, v.height), v.width * v.height / 6);
    EXPECT_EQ(inkIn(0, 0, 39, 120), 0);
    EXPECT_EQ(inkIn(0, 0, 200, 50 + std::min(a.yoffset, v.yoffset)), 0);
}

TEST_F(FontTest, TheGamesTwelveFontsLoad) {
    OpenDevice();
    m_app.pack.reset(new Orv::Internal::CFileSystemResourcePack(ORV_SOURCE_DIR));
    for (const char* name : {"serif_28_euro", "arial16_en", "campanile36_en", "script", "franklin36_euro", "arial20_en",
                             "campanile50_en", "campanile32_en", "morris36_en", "campanile26_en", "morris32_en",
                             "designosaur_32"}) {
        CFontManager::LoadFont(name);
        CBitmapFont* font = CFontManager::GetFont(name);
        ASSERT_NE(font, nullptr) << name;
        EXPECT_GT(font->GetSize(), 0) << name;
        EXPECT_GE(font->GetPages().GetCount(), 1u) << name;
        EXPECT_TRUE(font->GetGlyphs().count(0x20AC)) << name;
        EXPECT_TRUE(font->GetGlyphs().count(0xE9)) << name;
    }
    EXPECT_FALSE(LogHas(true, "CFontManager::LoadFont"));
}
