// Text printers: runs and colour tags, wrapping with the glue byte, line
// offsets and heights, and drawing a wrapped, centred and tagged paragraph.
#include "FontFixture.h"

#include "resources/TextPrinter.h"

using namespace OrvGfxTest;
using Orv::COneLineTextPrinter;
using Orv::CWordWrapTextPrinter;

namespace {

// One word of the laid out text: a tagged phrase of two words is two of these, and eol marks the
// word that closes its line.
struct TRunWant {
    std::string text;
    bool colored;
    bool eol;
};

// Compares run by run and prints the index on a mismatch. The colour is checked only on coloured
// runs and only if color is not 0. The fatal size check ends just this helper: it keeps the loop
// from indexing past a shorter list, while the calling test goes on.
void ExpectRuns(const Orv::CBaseTextPrinter& p, const std::vector<TRunWant>& want, uint32_t color = 0) {
    const auto& runs = p.GetRuns();
    ASSERT_EQ(runs.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(runs[i].text, want[i].text) << i;
        EXPECT_EQ(runs[i].colored, want[i].colored) << i;
        EXPECT_EQ(runs[i].endOfLine, want[i].eol) << i;
        if (want[i].colored && color) {
            EXPECT_EQ(runs[i].color, color) << i;
        }
    }
}

} // namespace

TEST(TextMarkup, RunsAndColourSpans) {
    COneLineTextPrinter p;
    // The markup is cut out of the run texts, and a span of two words colours both of its runs,
    // golden and key, but not the word after the closing brackets.
    p.SetText("Take the [[item:golden key]] now");
    ExpectRuns(p, {{"Take", false, false}, {"the", false, false}, {"golden", true, false}, {"key", true, false},
                   {"now", false, true}},
               0xFF006612u);
    // Text that follows the closing brackets without a space belongs to the same word, so the full
    // stop joins key and takes its colour.
    p.SetText("the [[cho:key]].");
    ExpectRuns(p, {{"the", false, false}, {"key.", true, true}}, 0xFFFF3300u);
    // The scheme is switched before the text is set, so the runs built next take their colour from
    // scheme 1.
    p.SetColorScheme(1);
    p.SetText("to [[location:Old Mill]]");
    ExpectRuns(p, {{"to", false, false}, {"Old", true, false}, {"Mill", true, true}}, 0xFFC02020u);
    p.SetColorScheme(0);
    // Never closed: colours every later word, on later lines too.
    p.SetText("[[ui:open\n  and on\r\n\nagain");
    // The two leading spaces and the blank line before "again" make no runs of their own: four
    // words give four runs, and three of them end a line.
    ExpectRuns(p, {{"open", true, true}, {"and", true, false}, {"on", true, true}, {"again", true, true}}, 0xFFFF66CCu);
    p.SetText("\nx");
    // A break at the very start is different from a blank line further on: it leaves an empty run
    // that closes the first line.
    ExpectRuns(p, {{"", false, true}, {"x", false, true}});
    EXPECT_EQ(Orv::GetTagColor("[[character:", 1), 0xFF2020C0u);
}

class PrinterTest : public CGraphicsTest {
protected:
    void SetUp() override {
        CGraphicsTest::SetUp();
        // The layout only needs metrics: a descriptor without pages.
        WriteBytes(m_dir / "data/fonts/metrics.fnt", BlockFontDef(""));
        // Printers find their font by name, so it must be loaded before a test builds one. The
        // fatal check below also keeps the test body from running if loading failed.
        Orv::CFontManager::LoadFont("metrics");
        ASSERT_NE(Orv::CFontManager::GetFont("metrics"), nullptr);
    }
};

TEST_F(PrinterTest, WrapsAtMaxWidthAndCentres) {
    CWordWrapTextPrinter p("metrics");
    p.SetMaxWidth(100.f);
    p.SetText("aaaa bbbb cccc");
    // Letters advance 10 and a space 5. The first two words take 40 + 5 + 40 = 85 and fit into
    // 100; a third would make 130, so bbbb ends the line.
    ExpectRuns(p, {{"aaaa", false, false}, {"bbbb", false, true}, {"cccc", false, true}});
    EXPECT_EQ(p.GetLineWidths(), std::vector<float>({85.f, 40.f}));
    p.alignment = Orv::CENTER;
    // Centring halves the free width and drops the fraction: (100 - 85) / 2 = 7.5 gives 7, and
    // (100 - 40) / 2 gives 30. A line index past the last one gives 0. Alignment is read at the
    // query, so changing it needs no new layout.
    EXPECT_EQ(p.GetLineOffset(0), 7);
    EXPECT_EQ(p.GetLineOffset(1), 30);
    EXPECT_EQ(p.GetLineOffset(2), 0);
    p.alignment = Orv::RIGH;
    EXPECT_EQ(p.GetLineOffset(0), 15);
    p.alignment = Orv::LEFT;
    EXPECT_EQ(p.GetLineOffset(1), 0);
}

TEST_F(PrinterTest, GlueByteKeepsTheNextWordOnTheLine) {
    CWordWrapTextPrinter p("metrics");
    p.SetMaxWidth(100.f);
    // The space after \x01 also ends the hex escape, which would otherwise take the letters c as
    // further digits.
    p.SetText("aaaa bbbb\x01 cccc");
    // The byte stays in the run's text but adds no width. It sets the run's space to 0 and forbids
    // a break after it, so the line is 40 + 5 + 40 + 40 = 125, wider than the maximum of 100.
    ExpectRuns(p, {{"aaaa", false, false}, {"bbbb\x01", false, false}, {"cccc", false, true}});
    EXPECT_FLOAT_EQ(p.GetRuns()[1].spaceFactor, 0.f);
    EXPECT_EQ(p.GetLineWidths(), std::vector<float>({125.f}));
}

TEST_F(PrinterTest, TextLineBreaksCloseTheirOwnLines) {
    CWordWrapTextPrinter p("metrics");
    p.SetMaxWidth(100.f);
    p.SetText("aa\nbbbb cccc dddd");
    // The break closes the first line at 20 and the width count starts afresh, so bbbb and cccc
    // still share the second line at 85.
    EXPECT_EQ(p.GetLineWidths(), std::vector<float>({20.f, 85.f, 40.f}));
    p.alignment = Orv::CENTER;
    EXPECT_EQ(p.GetLineOffset(0), 40);
}

TEST_F(PrinterTest, HeightsWidthsAndRelayout) {
    CWordWrapTextPrinter p("metrics");
    p.lineSpacing = 2.f;
    p.SetText("one\ntwo");
    // Every line counts 20 plus the spacing of 2, the last one included: two lines are 44, a
    // single one 22.
    EXPECT_FLOAT_EQ(p.GetTextHeight(), 44.f);
    p.SetText("");
    EXPECT_FLOAT_EQ(p.GetTextHeight(), 22.f);
    p.SetText("[[item:aa]]");
    // Eleven characters of 10 each, brackets and tag name included, although the drawn word is
    // only aa.
    EXPECT_FLOAT_EQ(p.GetTextWidth(), 110.f);  // the tag characters count
    EXPECT_FLOAT_EQ(p.GetWidth(), 110.f);

    p.SetMaxWidth(100.f);
    p.SetText("aaaa bbbb cccc");
    // Setting scale does not lay the text out again; the widths stay at the old scale until a call
    // that does.
    p.scale = 2.f;
    p.SetMaxWidth(100.05f);  // within 0.1: no new layout
    EXPECT_EQ(p.GetLineWidths(), std::vector<float>({85.f, 40.f}));
    p.SetMaxWidth(200.f);
    // A change of more than 0.1 lays out anew and now picks up the scale: letters advance 20 and a
    // space 10, so two words take 80 + 10 + 80 = 170, and the third would need 260.
    EXPECT_EQ(p.GetLineWidths(), std::vector<float>({170.f, 80.f}));
}

TEST_F(PrinterTest, WithoutAFontNothingIsDrawnOrMeasured) {
    COneLineTextPrinter p("no-such-font");
    EXPECT_EQ(p.GetFont(), nullptr);
    p.SetText("hello there");
    EXPECT_FLOAT_EQ(p.Print(0.f, 0.f, 0xFFFFFFFFu), 0.f);
    EXPECT_FLOAT_EQ(p.GetTextWidth(), 0.f);
    p.SetFont("metrics");
    // The text survives the change of font and is measured with the new one, without another
    // SetText: ten letters and one space are 105.
    EXPECT_FLOAT_EQ(p.GetTextWidth(), 105.f);
    p.SetFont("");
    EXPECT_EQ(p.GetFont(), nullptr);
}

class PrinterDrawTest : public CGraphicsTest {
protected:
    void SetUp() override {
        CGraphicsTest::SetUp();
        OpenDevice();
        // The glyph is an opaque block of 8 by 12 in the corner. The transparent texels are white
        // as well, so sampling across the edge can change the alpha but not darken the colour.
        irr::video::IImage* page = MakeImage(64, 64, [](unsigned x, unsigned y) {
            return x < 8 && y < 12 ? SColor(255, 255, 255, 255) : SColor(0, 255, 255, 255);
        });
        SaveImage(page, "data/fonts/block_0.png");
        page->drop();
        WriteBytes(m_dir / "data/fonts/block.fnt", BlockFontDef("block_0.png"));
        Orv::CFontManager::LoadFont("block");
    }
};

TEST_F(PrinterDrawTest, WrappedCentredParagraph) {
    CWordWrapTextPrinter p("block");
    p.alignment = Orv::CENTER;
    p.SetMaxWidth(100.f);
    p.SetText("aaaa bbbb cccc");
    BeginFrame(SColor(255, 0, 0, 0));
    const float height = p.Print(10.f, 10.f, 0xFFFFFFFFu);
    EndFrame();
    EXPECT_FLOAT_EQ(height, 40.f);
    const SColor white(255, 255, 255, 255), black(255, 0, 0, 0);
    // Line 0 starts at 10 + 7; the second word follows after one space (5).
    EXPECT_TRUE(Near(Pixel(16, 15), black));
    // The glyph is 8 wide and advances 10, so the first letter covers columns 17 to 24 and leaves
    // 25 and 26 black.
    EXPECT_TRUE(Near(Pixel(17, 15), white));
    EXPECT_TRUE(Near(Pixel(24, 15), white));
    EXPECT_TRUE(Near(Pixel(25, 15), black));
    EXPECT_TRUE(Near(Pixel(17 + 45, 15), white));
    // Line 1 one line height (20) down, starting at 10 + 30.
    EXPECT_TRUE(Near(Pixel(39, 35), black));
    EXPECT_TRUE(Near(Pixel(40, 35), white));
    EXPECT_TRUE(Near(Pixel(40, 31), black));  // yoffset 2: rows 32..43
}

TEST_F(PrinterDrawTest, ColourTaggedWordAndShadow) {
    COneLineTextPrinter p("block");
    p.SetText("a [[item:b]] c");
    BeginFrame(SColor(255, 0, 0, 0));
    // Drawing skips the tag: a advances 10 and the space 5, which puts b at 15 and c at 30. The
    // shadow is the same text moved by 30 both ways, so the shadow of b starts at 45.
    p.PrintShadowed(0.f, 0.f, 30.f, 0xFFFFFFFFu, 0xFF0000FFu);
    EndFrame();
    EXPECT_TRUE(Near(Pixel(3, 5), SColor(255, 255, 255, 255)));
    EXPECT_TRUE(Near(Pixel(18, 5), SColor(255, 0, 0x66, 0x12)));   // b at 15
    EXPECT_TRUE(Near(Pixel(33, 5), SColor(255, 255, 255, 255)));   // c at 30
    EXPECT_TRUE(Near(Pixel(33, 35), SColor(255, 0, 0, 255)));      // shadow of a at 30, 30
    EXPECT_TRUE(Near(Pixel(48, 35), SColor(255, 0, 0x66, 0x12)));  // tagged words keep their colour
}

// BMFont's "match char height" output and fontbm write the info line's size
// negated; the line height is its magnitude, so a second line is drawn below
// the first. The descriptors are written as those generators write them,
// the page picture by ImageMagick.
class NegativeSizeFontTest : public CGraphicsTest {};

TEST_F(NegativeSizeFontTest, SecondLineIsDrawnOneLineHeightBelowTheFirst) {
    OpenDevice();
    // The page is written by an outside program that does not create missing folders.
    fs::create_directories(m_dir / "data/fonts");
    // One glyph, A: an 8 by 12 white block at the page's top left.
    ASSERT_EQ(RunProgram({"convert", "-size", "64x64", "xc:none", "-fill", "white", "-draw", "rectangle 0,0 7,11",
                          "PNG32:" + (m_dir / "data/fonts/neg_0.png").string()}),
              0);
    // The second descriptor has size -32 but lineHeight 38, and 32 is expected: the printed line
    // height follows the info line's size, not the common line.
    const struct {
        const char* name;
        int height;
        std::string descriptor;
    } cases[] = {
        {"bmfont", 16,
         "info face=\"Arial\" size=-16 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
         "padding=0,0,0,0 spacing=1,1 outline=0\r\n"
         "common lineHeight=16 base=13 scaleW=64 scaleH=64 pages=1 packed=0 alphaChnl=1 redChnl=0 greenChnl=0 "
         "blueChnl=0\r\n"
         "page id=0 file=\"neg_0.png\"\r\n"
         "chars count=1\r\n"
         "char id=65   x=0     y=0     width=8     height=12    xoffset=0     yoffset=2     xadvance=10    "
         "page=0  chnl=15\r\n"},
        {"fontbm", 32,
         "info face=\"DejaVu Sans\" size=-32 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
         "padding=0,0,0,0 spacing=1,1 outline=0\n"
         "common lineHeight=38 base=30 scaleW=64 scaleH=64 pages=1 packed=0 alphaChnl=0 redChnl=0 greenChnl=0 "
         "blueChnl=0\n"
         "page id=0 file=\"neg_0.png\"\n"
         "chars count=1\n"
         "char id=65 x=0 y=0 width=8 height=12 xoffset=0 yoffset=2 xadvance=10 page=0 chnl=15\n"},
    };
    const SColor white(255, 255, 255, 255), black(255, 0, 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a file and a font name of its own, so the second cannot be answered with
        // the first one's font.
        WriteBytes(m_dir / "data/fonts" / (std::string(c.name) + ".fnt"), c.descriptor);
        Orv::CFontManager::LoadFont(c.name);
        ASSERT_NE(Orv::CFontManager::GetFont(c.name), nullptr);
        EXPECT_EQ(Orv::CFontManager::GetFont(c.name)->GetSize(), c.height);
        COneLineTextPrinter p(c.name);
        p.SetText("A\nA");
        EXPECT_FLOAT_EQ(p.GetTextHeight(), float(2 * c.height));
        BeginFrame(SColor(255, 0, 0, 0));
        EXPECT_FLOAT_EQ(p.Print(10.f, 10.f, 0xFFFFFFFFu), float(2 * c.height));
        EndFrame();
        // Line 1: rows 12 to 23; line 2 one line height lower.
        EXPECT_TRUE(Near(Pixel(13, 12), white));
        EXPECT_TRUE(Near(Pixel(13, 23), white));
        // For a height of 16 the second line covers rows 28 to 39, for 32 rows 44 to 55.
        EXPECT_TRUE(Near(Pixel(13, 10 + c.height + 2), white));
        EXPECT_TRUE(Near(Pixel(13, 10 + c.height + 13), white));
        EXPECT_TRUE(Near(Pixel(13, 10 + c.height + 14), black));
        // Nothing above the first line.
        EXPECT_TRUE(Near(Pixel(13, 11), black));
        // With the height taken as -16, the second line would cover rows -4 to 7 and show up here.
        EXPECT_TRUE(Near(Pixel(13, 5), black));
    }
    EXPECT_TRUE(Errors().empty());
}
