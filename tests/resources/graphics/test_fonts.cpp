// Bitmap fonts: descriptor parsing, UTF-8, kerning, measuring and drawing at
// known pen positions, loading through the font table, the tool's fonts;
// batched text against one quad per glyph.
#include "FontFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <utility>

#include "resources/TextPrinter.h"
#include "resources/TextureAtlas.h"

using namespace OrvGfxTest;
using Orv::CBitmapFont;
using Orv::CFontManager;

namespace {

// Rows from the highest ink of any glyph of the font to the lowest.
int InkHeight(const CBitmapFont& font) {
    int top = 0, bottom = 0;
    bool any = false;
    for (const auto& entry : font.GetGlyphs()) {
        const CBitmapFont::TGlyph& g = entry.second;
        if (g.height <= 0)
            continue;
        top = any ? std::min(top, g.yoffset) : g.yoffset;
        bottom = any ? std::max(bottom, g.yoffset + g.height) : g.yoffset + g.height;
        any = true;
    }
    return bottom - top;
}

} // namespace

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
    // A negated size (BMFont's "match char height", fontbm) is its magnitude.
    for (const int size : {16, 32, 64}) {
        CBitmapFont negative("$n");
        negative.ParseFontDef("info face=\"x\" size=-" + std::to_string(size) + " bold=0\n");
        EXPECT_EQ(negative.GetSize(), size);
    }
    ASSERT_EQ(font.GetGlyphs().size(), 1u);
    const CBitmapFont::TGlyph& g = font.GetGlyphs().at(65);
    EXPECT_EQ(std::vector<int>({g.x, g.y, g.width, g.height, g.xoffset, g.yoffset, g.xadvance, g.page}),
              std::vector<int>({10, 20, 8, 12, 0, 2, 9, 0}));
    int32_t amount = 0;
    EXPECT_TRUE(font.GetKerning(65, 66, amount));
    EXPECT_EQ(amount, -3);
    EXPECT_FALSE(font.GetKerning(65, 67, amount));
    EXPECT_THROW(font.ParseFontDef("page id=0 file=\"font_0.tga\"\n"), Orv::XFontLoadingError);

    // A value ends where its token does: an empty one is 0 even when the next
    // line starts with digits; quoted and long (zero-padded) numbers read whole.
    CBitmapFont more("$u");
    more.ParseFontDef("char id=70 x=1 y=2 width=\n5 height=6\n"
                      "char id=71 x=\"7\" y=3 xadvance=0000000000000000000000000000000000004 xoffset=-2\n");
    ASSERT_EQ(more.GetGlyphs().size(), 2u);
    EXPECT_EQ(more.GetGlyphs().at(70).width, 0);
    EXPECT_EQ(more.GetGlyphs().at(70).height, 0);
    const CBitmapFont::TGlyph& h = more.GetGlyphs().at(71);
    EXPECT_EQ(std::vector<int>({h.x, h.y, h.xadvance, h.xoffset}), std::vector<int>({7, 3, 4, -2}));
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

// A process that ends through std::exit with text drawn and its font still
// in the table (a library's own exit, the application still standing): the
// table is made before the font's page and the set of live atlases, so an
// end of the process that freed them in reverse order would free the set
// first and then take the page out of it. The process ends with its status.
TEST_F(FontTest, AFontLeftInTheTableLetsTheProcessEnd) {
    EXPECT_EXIT(
        {
            OpenDevice();
            WriteBlockFont("block");
            CFontManager::LoadFont("block");
            CBitmapFont* font = CFontManager::GetFont("block");
            if (!font)
                std::_Exit(3);
            Orv::COneLineTextPrinter printer;
            BeginFrame(SColor(255, 0, 0, 0));
            font->DrawText(20.f, 30.f, "AV", 0xFFFF0000u, printer);
            EndFrame();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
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

// A descriptor exported in one of BMFont's other forms loads as an empty
// font, and the "not loaded." line, an error entry then, says which form
// was met. The files are small ones as BMFont writes each form.
TEST_F(FontTest, DescriptorsInBMFontsOtherFormsSayWhichFormWasMet) {
    std::string binary = std::string("BMF\x03", 4);
    // Block 1 (info): size 32, bits, charset, stretchH 100, aa, padding,
    // spacing, outline, then the face name.
    const std::string info = std::string("\x20\x00\xC0\x00\x64\x00\x01\x00\x00\x00\x00\x01\x01\x00", 14) + "Arial" +
                             std::string(1, '\0');
    binary += std::string(1, '\x01') + std::string(1, char(info.size())) + std::string(3, '\0') + info;
    const std::string page = "bmf_0.png" + std::string(1, '\0');
    binary += std::string(1, '\x03') + std::string(1, char(page.size())) + std::string(3, '\0') + page;
    const struct {
        const char* name;
        std::string descriptor;
        const char* form;
    } cases[] = {
        {"xml",
         "<?xml version=\"1.0\"?>\r\n<font>\r\n  <info face=\"Arial\" size=\"32\" bold=\"0\" italic=\"0\" charset=\"\" "
         "unicode=\"1\" stretchH=\"100\" smooth=\"1\" aa=\"1\" padding=\"0,0,0,0\" spacing=\"1,1\" outline=\"0\"/>\r\n"
         "  <common lineHeight=\"32\" base=\"26\" scaleW=\"256\" scaleH=\"256\" pages=\"1\" packed=\"0\"/>\r\n"
         "  <pages>\r\n    <page id=\"0\" file=\"xml_0.png\" />\r\n  </pages>\r\n  <chars count=\"1\">\r\n"
         "    <char id=\"65\" x=\"0\" y=\"0\" width=\"8\" height=\"12\" xoffset=\"0\" yoffset=\"2\" xadvance=\"10\" "
         "page=\"0\" chnl=\"15\" />\r\n  </chars>\r\n</font>\r\n",
         "BMFont's XML form"},
        {"json",
         "{\"pages\":[\"json_0.png\"],\"chars\":[{\"id\":65,\"x\":0,\"y\":0,\"width\":8,\"height\":12,\"xoffset\":0,"
         "\"yoffset\":2,\"xadvance\":10,\"page\":0,\"chnl\":15}],\"info\":{\"face\":\"Arial\",\"size\":32},"
         "\"common\":{\"lineHeight\":32,\"base\":26,\"scaleW\":256,\"scaleH\":256,\"pages\":1},\"kernings\":[]}",
         "BMFont's JSON form"},
        {"binary", binary, "BMFont's binary form"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        WriteBytes(m_dir / "data/fonts" / (std::string(c.name) + ".fnt"), c.descriptor);
        CFontManager::LoadFont(c.name);
        CBitmapFont* font = CFontManager::GetFont(c.name);
        ASSERT_NE(font, nullptr);
        EXPECT_TRUE(font->GetGlyphs().empty());
        EXPECT_EQ(font->GetSize(), 0);
        const std::string path = "data/fonts/" + std::string(c.name) + ".fnt";
        EXPECT_EQ(Errors(), std::vector<std::string>({"CBitmapFontBmfont::LoadFont id=" + path +
                                                      " not loaded. The descriptor is in " + c.form +
                                                      "; only the text form is read."}));
        EXPECT_EQ(LogCount(false, "not loaded."), 0u);
    }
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

// A page's picture becomes its texture as it is: one glyph covering a whole
// page, drawn texel for pixel in white, shows the page's own pixels, whether
// the page is the size of the font's atlases, smaller, or not a power of two
// (never scaled); and a page is never written through an open atlas.
TEST_F(FontTest, APageIsItsOwnPictureTexelForTexel) {
    OpenDevice(320, 320);
    const struct {
        const char* name;
        unsigned width, height;
    } pages[] = {{"full", 512, 512}, {"small", 64, 64}, {"odd", 100, 60}};
    auto texel = [](unsigned x, unsigned y) {
        return SColor(255, (x * 7 + 3) & 255, (y * 5 + 11) & 255, (x ^ y) & 255);
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        const std::string name = page.name;
        irr::video::IImage* picture = MakeImage(page.width, page.height, texel);
        SaveImage(picture, "data/fonts/" + name + "_0.png");
        picture->drop();
        const std::string w = std::to_string(page.width), h = std::to_string(page.height);
        WriteBytes(m_dir / "data/fonts" / (name + ".fnt"),
                   "info face=\"Page\" size=20\ncommon lineHeight=20 base=16 scaleW=" + w + " scaleH=" + h +
                       " pages=1\npage id=0 file=\"" + name + "_0.png\"\nchar id=65 x=0 y=0 width=" + w +
                       " height=" + h + " xoffset=0 yoffset=0 xadvance=" + w + " page=0\n");
        CFontManager::LoadFont(name);
        CBitmapFont* font = CFontManager::GetFont(name);
        ASSERT_NE(font, nullptr);
        Orv::COneLineTextPrinter printer;
        BeginFrame(SColor(255, 0, 0, 0));
        font->DrawText(10.f, 10.f, "A", 0xFFFFFFFFu, printer);
        EndFrame();
        const Orv::CTextureAtlas* atlas = font->GetPages().GetAtlas(0);
        ASSERT_NE(atlas, nullptr);
        EXPECT_FALSE(atlas->IsOpen());
        EXPECT_EQ(atlas->GetWidth(), std::max(512u, Orv::RoundUpPowerOfTwo(page.width)));
        int differ = 0;
        for (unsigned y = 0; y < std::min(page.height, 300u); ++y)
            for (unsigned x = 0; x < std::min(page.width, 300u); ++x)
                differ += Pixel(int(10 + x), int(10 + y)).color != texel(x, y).color;
        EXPECT_EQ(differ, 0);
        EXPECT_EQ(Pixel(9, 9).color, SColor(255, 0, 0, 0).color);
        EXPECT_FALSE(LogHas(false, "TEX-DEBUG: Atlas.OpenForWrite $" + name)) << "written through an open atlas";
    }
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

// A page that is a DDS file of a format the loader does not decode (BC7, as
// texture tools write font pages) draws as a picture of that file does:
// untextured, each glyph its rectangle in the text's colour. So it does
// whether the page is decoded when text first needs it (a font's pages) or
// at once.
TEST_F(FontTest, GlyphsOfAPageThatGivesNoPictureDrawUntextured) {
    OpenDevice();
    ASSERT_EQ(RunProgram({"python3", std::string(ORV_SOURCE_DIR) + "/tests/resources/graphics/dds/make_dx10_dds.py",
                          (m_dir / "made").string()}),
              0);
    fs::create_directories(m_dir / "data/fonts");
    fs::copy_file(m_dir / "made/dx10_bc7.dds", m_dir / "data/fonts/bc7_0.dds");
    WriteBytes(m_dir / "data/fonts/bc7.fnt", BlockFontDef("bc7_0.png"));
    const SColor red(255, 255, 0, 0), green(255, 0, 255, 0), black(255, 0, 0, 0);

    CFontManager::LoadFont("bc7");
    CBitmapFont* font = CFontManager::GetFont("bc7");
    ASSERT_NE(font, nullptr);
    Orv::COneLineTextPrinter printer;
    BeginFrame(black);
    font->DrawText(20.f, 30.f, "AV", 0xFFFF0000u, printer);  // A at 20..27, V at 31..38, rows 32..43
    EndFrame();
    EXPECT_EQ(LogCount(false, "DDS: data/fonts/bc7_0.dds: format DX10 (DXGI 98), not decoded"), 1u);
    EXPECT_TRUE(Near(Pixel(20, 32), red));
    EXPECT_TRUE(Near(Pixel(27, 43), red));
    EXPECT_TRUE(Near(Pixel(28, 38), black));
    EXPECT_TRUE(Near(Pixel(30, 38), black));
    EXPECT_TRUE(Near(Pixel(31, 32), red));
    EXPECT_TRUE(Near(Pixel(38, 43), red));
    EXPECT_TRUE(Near(Pixel(39, 38), black));
    EXPECT_TRUE(Near(Pixel(20, 31), black));
    EXPECT_TRUE(Near(Pixel(20, 44), black));

    Orv::CTextureAtlasSet set("$bc7", 512, 512, 0);
    ASSERT_EQ(set.AddAtlasFromFile("data/fonts/bc7_0"), 0);
    set.FinalizeAll();
    Orv::CAtlasSprite glyph(nullptr, 0, 0, 0, 0, 0);
    set.BindSprite(glyph, 0);
    glyph.SetSourceRect(0, 0, 8, 12);
    ASSERT_TRUE(glyph.IsValid());
    BeginFrame(black);
    glyph.Draw(irr::core::vector2df(50.f, 60.f), green);
    EndFrame();
    EXPECT_TRUE(Near(Pixel(50, 60), green));
    EXPECT_TRUE(Near(Pixel(57, 71), green));
    EXPECT_TRUE(Near(Pixel(58, 65), black));
    EXPECT_TRUE(Near(Pixel(53, 72), black));
    EXPECT_EQ(LogCount(false, "DDS: data/fonts/bc7_0.dds: format DX10 (DXGI 98), not decoded"), 2u);
    EXPECT_FALSE(LogHas(true, ""));
}

TEST_F(FontTest, GeneratedFontDrawsAtKnownPenPositions) {
    OpenDevice();
    ASSERT_EQ(RunProgram({std::string(ORV_SOURCE_DIR) + "/tools/make-font/make-font", "--ttf", "DejaVuSans.ttf", "--size",
                          "32", "--name", "sans32", "--chars", " AVT", "--out", (m_dir / "data/fonts").string()}),
              0);
    CFontManager::LoadFont("sans32");
    CBitmapFont* font = CFontManager::GetFont("sans32");
    ASSERT_NE(font, nullptr);
    // The size is the line height the printers step by: it holds the ink
    // of every glyph even with lines drawn 5 closer.
    EXPECT_GE(font->GetSize() - 5, InkHeight(*font));
    EXPECT_GT(InkHeight(*font), 32 / 2);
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
        // Pages that pull their lines 5 closer (the guide's chapters) still
        // keep the lines apart.
        EXPECT_GE(font->GetSize() - 5, InkHeight(*font)) << name;
    }
    EXPECT_FALSE(LogHas(true, "CFontManager::LoadFont"));
}

// Text drawn the way the font drew it before glyphs were batched: one quad,
// one material change and one draw call per glyph, through an atlas sprite
// aimed at the glyph's page, with the printer's layout (pen walk, wrapping,
// alignment, colour runs, kerning after the glyph).
class GlyphBatchTest : public CGraphicsTest {
protected:
    void SetUp() override {
        CGraphicsTest::SetUp();
        OpenDevice(kWidth, kHeight);
        m_app.pack.reset(new Orv::Internal::CFileSystemResourcePack(ORV_SOURCE_DIR));
        for (const char* name : {"campanile50_en", "script"})
            CFontManager::LoadFont(name);
    }

    void DrawOneQuadPerGlyph(Orv::COneLineTextPrinter& p, float x, float y, uint32_t colour) {
        CBitmapFont* font = p.GetFont();
        const float s = p.scale;
        const auto& glyphs = font->GetGlyphs();
        const float space = glyphs.count(' ') ? float(glyphs.at(' ').xadvance) * s : 0.f;
        Orv::CAtlasSprite sprite(nullptr, 0, 0, 0, 0, 0);
        sprite.SetBilinearFilter(p.smooth);
        size_t line = 0;
        float penX = x + float(p.GetLineOffset(0)), penY = y;
        for (const Orv::TTextRun& run : p.GetRuns()) {
            float pen = penX;
            int32_t previous = 0;
            for (size_t pos = 0; pos < run.text.size();) {
                size_t len;
                const int32_t c = int32_t(Orv::DecodeUtf8(run.text, pos, len));
                pos += len;
                auto it = glyphs.find(c);
                if (it == glyphs.end())
                    continue;
                const CBitmapFont::TGlyph& g = it->second;
                font->GetPages().BindSprite(sprite, g.page);
                sprite.SetSourceRect(g.x, g.y, g.width, g.height);
                if (sprite.IsValid()) {
                    const float X = pen + float(g.xoffset) * s, Y = penY + float(g.yoffset) * s;
                    const float x0 = std::trunc(X), y0 = std::trunc(Y);
                    const float x1 = std::trunc(X + float(g.width) * s), y1 = std::trunc(Y + float(g.height) * s);
                    sprite.DrawQuad(SColor(run.colored ? run.color : colour), irr::core::vector3df(x0, y0, 500.f),
                                    irr::core::vector3df(x1, y0, 500.f), irr::core::vector3df(x1, y1, 500.f),
                                    irr::core::vector3df(x0, y1, 500.f));
                }
                pen += float(g.xadvance) * s;
                int32_t amount;
                if (previous != 0 && font->GetKerning(previous, c, amount))
                    pen += float(amount) * s;
                previous = c;
            }
            if (run.endOfLine) {
                penX = x + float(p.GetLineOffset(++line));
                penY += float(font->GetSize()) * s + p.lineSpacing;
            } else {
                penX = pen + run.spaceFactor * space;
            }
        }
    }

    // The frame one way of drawing makes on a mid-grey background.
    OrvTest::TFrame Frame(const std::function<void()>& draw) {
        BeginFrame(SColor(255, 120, 128, 136));
        draw();
        EndFrame();
        return m_frame;
    }

    // Pixels that differ between the frames, and pixels inked in the first.
    static std::pair<int, int> Compare(const OrvTest::TFrame& a, const OrvTest::TFrame& b) {
        int differ = 0, inked = 0;
        for (int y = 0; y < int(kHeight); ++y)
            for (int x = 0; x < int(kWidth); ++x) {
                differ += a.Pixel(x, y).color != b.Pixel(x, y).color;
                inked += a.Pixel(x, y).color != SColor(255, 120, 128, 136).color;
            }
        return {differ, inked};
    }

    static constexpr unsigned kWidth = 640, kHeight = 400;
};

// Lower-case letters and most punctuation of this font sit on its second
// page, capitals and digits on its first: words switch pages glyph by glyph.
const char* const kTwoPageText =
    "Take the [[item:golden key]] now = \xC2\xAB" "oven\xC2\xBB" " 42 AVATAR, [[character:Zoe]] waves...\n"
    "Wax ~ MIXER, [[location:Crossmoor]] & 7 sea-cucumbers: az.";

TEST_F(GlyphBatchTest, ShadowedWrappedTaggedTextOnTwoPagesDrawsAsOneQuadPerGlyph) {
    ASSERT_EQ(CFontManager::GetFont("campanile50_en")->GetPages().GetCount(), 2u);
    const struct {
        float scale;
        bool smooth;
        Orv::EAlignType alignment;
    } cases[] = {
        {1.f, false, Orv::CENTER},  // nearest sampling
        {1.f, true, Orv::RIGH},     // bilinear asked for, texel for pixel: sampled nearest quad by quad
        {1.3f, true, Orv::LEFT},    // scaled: bilinear
        {0.75f, false, Orv::CENTER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " smooth " << c.smooth);
        Orv::CWordWrapTextPrinter p("campanile50_en");
        p.scale = c.scale;
        p.smooth = c.smooth;
        p.alignment = c.alignment;
        p.lineSpacing = -6.f;  // lines overlap: later glyphs blend over earlier ones
        p.SetMaxWidth(560.f);
        p.SetText(kTwoPageText);
        ASSERT_GT(p.GetLineWidths().size(), 2u);
        const uint32_t colour = 0xC0F0E0A0u, shadow = 0x90000020u;
        const OrvTest::TFrame batched = Frame([&] { p.DrawShadowed(30.f, 20.f, 1.25f, colour, shadow); });
        const OrvTest::TFrame single = Frame([&] {
            DrawOneQuadPerGlyph(p, 31.25f, 21.25f, shadow);
            DrawOneQuadPerGlyph(p, 30.f, 20.f, colour);
        });
        const auto [differ, inked] = Compare(batched, single);
        EXPECT_GT(inked, 5000);
        EXPECT_EQ(differ, 0);
    }
}

TEST_F(GlyphBatchTest, ABatchOverSeveralFontsAndFilteringsKeepsTheDrawingOrder) {
    Orv::CWordWrapTextPrinter big("campanile50_en"), small("script");
    big.smooth = true;
    big.SetMaxWidth(600.f);
    big.SetText(kTwoPageText);
    small.smooth = true;
    small.scale = 1.4f;
    small.SetMaxWidth(500.f);
    small.SetText("Overlapping [[ui:words]] in another font, scaled and smooth, over and under the big ones.");
    const OrvTest::TFrame batched = Frame([&] {
        Orv::CGlyphBatch batch;
        big.Print(20.f, 20.f, 0xFF204080u);
        small.Print(10.f, 40.f, 0xC0FFFFFFu);
        big.Print(24.f, 70.f, 0xA0802000u);
        // Something else drawn inside the batch: waiting glyphs go first.
        Orv::CGlyphBatch::Flush();
        driver()->draw2DRectangle(SColor(128, 0, 200, 0), irr::core::rect<irr::s32>(100, 100, 300, 160));
        big.Print(40.f, 120.f, 0xFFFF0000u);
    });
    const OrvTest::TFrame single = Frame([&] {
        DrawOneQuadPerGlyph(big, 20.f, 20.f, 0xFF204080u);
        DrawOneQuadPerGlyph(small, 10.f, 40.f, 0xC0FFFFFFu);
        DrawOneQuadPerGlyph(big, 24.f, 70.f, 0xA0802000u);
        driver()->draw2DRectangle(SColor(128, 0, 200, 0), irr::core::rect<irr::s32>(100, 100, 300, 160));
        DrawOneQuadPerGlyph(big, 40.f, 120.f, 0xFFFF0000u);
    });
    const auto [differ, inked] = Compare(batched, single);
    EXPECT_GT(inked, 10000);
    EXPECT_EQ(differ, 0);
}
