// The strategy guide book: guide.xml read from real files (the hostile ones
// made by guide/make_hostile_guides.py), white-space folding, paragraph
// defaults, chapter and page switching and which page holds its pictures.
#include "WidgetTestSupport.h"

#include <boost/weak_ptr.hpp>

#include "Scenery/core/SceneHost.h"
#include "Scenery/widget/StrategyGuide.h"
#include "resources/BitmapFont.h"
#include "support/Process.h"

namespace {

using namespace WidgetTest;
using Orv::stratguide::CStrategyGuide;
using Orv::stratguide::details::CPage;
using Orv::stratguide::details::FoldParagraphText;

// Metrics only: every printable glyph advances 10 pixels, space 5.
std::string BlockFont(int size) {
    // The size goes into both the face size and the line height, so the two test fonts can be told
    // apart by their metrics.
    std::string d = "info face=\"Block\" size=" + std::to_string(size) + "\ncommon lineHeight=" +
                    std::to_string(size) + " base=16 scaleW=64 scaleH=64 pages=1\n";
    d += "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0\n";
    // Covers the visible ASCII characters 33 to 126; 127 is a control character and gets no glyph.
    for (int c = 33; c < 127; ++c)
        d += "char id=" + std::to_string(c) + " x=0 y=0 width=8 height=12 xoffset=0 yoffset=2 xadvance=10 page=0\n";
    return d;
}

// Relative to the test directory. Error entries quote this same path, so the expected messages are
// built from it.
const char* const kGuideFile = "data/locations/MISC/STRATEGYGUIDE/guide.xml";

class StrategyGuideBook : public CWidgetTest {
protected:
    // The base class sets up first, because the fonts are written below m_dir. Files have to exist
    // before LoadFont asks for them.
    void SetUp() override {
        CWidgetTest::SetUp();
        fs::create_directories(m_dir / "data/fonts");
        // The contents font and the chapters' font differ in size.
        std::ofstream(m_dir / "data/fonts/campanile32_en.fnt") << BlockFont(32);
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the font is loaded from it.
        std::ofstream(m_dir / "data/fonts/script.fnt") << BlockFont(20);
        Orv::CFontManager::LoadFont("campanile32_en");
        Orv::CFontManager::LoadFont("script");
    }
    void TearDown() override {
        // Fonts live in the static font manager rather than in the fixture, so they are cleared
        // here to keep one test's fonts out of the next.
        Orv::CFontManager::Clear();
        CWidgetTest::TearDown();
    }
    void WriteGuide(const std::string& bytes) {
        fs::create_directories((m_dir / kGuideFile).parent_path());
        // Binary mode keeps UTF-16 and broken bytes exactly as given. Opening the file also
        // empties it, so a test can write one guide over another.
        std::ofstream(m_dir / kGuideFile, std::ios::binary) << bytes;
    }
    static std::string ReadBytes(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    CPage& Page(CStrategyGuide& book, size_t chapter, size_t page) {
        // The at() calls throw for a chapter or page that is not there instead of reading past the
        // end. The reference stays owned by the book and must not outlive it.
        return *book.GetChapters().at(chapter)->pages.at(page);
    }
};

TEST_F(StrategyGuideBook, HostileFilesGiveTheirErrorLinesAndWhatStillReads) {
    const fs::path hostile = m_dir / "hostile";
    // The cases below read the files this script writes, so the test ends here if the script does
    // not exit with 0.
    ASSERT_EQ(OrvTest::RunProgram({"python3", std::string(ORV_SOURCE_DIR) +
                                                  "/tests/Scenery/widget/guide/make_hostile_guides.py",
                                   hostile.string()}),
              0);
    // Expected for a wrong root and also for XML that can't be parsed to its end: both leave the
    // book without chapters.
    const std::string badRoot = std::string("ERR strategy guide bad XML root node: ") + kGuideFile;
    struct Case {
        const char* file;
        size_t chapters;
        std::vector<std::string> errors;  // error entries holding these texts, in order
        std::function<void(CStrategyGuide&)> check;
    } cases[] = {
        {"bad_root", 0, {badRoot}, nullptr},
        {"utf16_broken", 0, {badRoot}, nullptr},
        {"truncated", 0, {badRoot}, nullptr},
        {"utf16_good", 2, {},
         [&](CStrategyGuide& b) { EXPECT_EQ(Page(b, 0, 0).paragraphs.at(0).printer.GetText(), "\xe2\x82\xac"); }},
        {"empty_src", 1,
         {"StratGuide ERR: Bad [img src=''] chapter=toc", "StratGuide ERR: Bad [img src=''] chapter=toc",
          "StratGuide ERR: Bad [ref src=''] chapter=toc"},
         [&](CStrategyGuide& b) {
             // Each empty src is reported and dropped, so the one good picture is the only name
             // left, and the reference stays unset.
             EXPECT_EQ(Page(b, 0, 0).imageNames, std::vector<std::string>{"a.png"});
             EXPECT_EQ(Page(b, 0, 0).reference, "");
         }},
        {"href_past_last", 2, {"StratGuide ERR: Bad [p href='2'] chapter=toc"},
         [&](CStrategyGuide& b) {
             // Links are chapter indices counted from 0. With two chapters 1 is the last valid
             // one, so 2 is reported and becomes -1, which means no link.
             EXPECT_EQ(Page(b, 0, 0).paragraphs.at(0).link, -1);
             EXPECT_EQ(Page(b, 0, 0).paragraphs.at(1).link, 1);
         }},
        {"href_minus7", 1, {"StratGuide ERR: Bad [p href='-7'] chapter=toc"},
         [&](CStrategyGuide& b) { EXPECT_EQ(Page(b, 0, 0).paragraphs.at(0).link, -1); }},
        {"href_x", 1, {}, [&](CStrategyGuide& b) { EXPECT_EQ(Page(b, 0, 0).paragraphs.at(0).link, 0); }},
        {"href_huge", 1,
         {"StratGuide ERR: Bad [p href='99999999999999999999'] chapter=toc",
          "StratGuide ERR: Bad [p href='-2147483649'] chapter=toc"},
         [&](CStrategyGuide& b) {
             // Both numbers lie outside a 32-bit int; the second is just one below its minimum.
             // They must be refused, not wrapped round into some other chapter index.
             EXPECT_EQ(Page(b, 0, 0).paragraphs.at(0).link, -1);
             EXPECT_EQ(Page(b, 0, 0).paragraphs.at(1).link, -1);
         }},
        {"align7", 1,
         {"StratGuide ERR: Bad [p align='7'] chapter=toc",
          std::string("StratGuide ERR: [p] whose first child is <Attr>, not its text, shows empty: chapter=toc "
                      "page 1 paragraph 2 in ") + kGuideFile},
         [&](CStrategyGuide& b) {
             // An unknown alignment falls back to LEFT. The second paragraph shows empty, as its
             // error says, yet its own alignment still applies.
             EXPECT_EQ(Page(b, 0, 0).paragraphs.at(0).printer.alignment, Orv::LEFT);
             EXPECT_EQ(Page(b, 0, 0).paragraphs.at(1).printer.alignment, Orv::RIGH);
         }},
        {"attr_before_text", 2,
         {std::string("StratGuide ERR: [p] whose first child is <Attr>, not its text, shows empty: chapter=hall "
                      "page 2 paragraph 2 in ") + kGuideFile,
          std::string("StratGuide ERR: [p] whose first child is <i>, not its text, shows empty: chapter=hall "
                      "page 2 paragraph 4 in ") + kGuideFile},
         [&](CStrategyGuide& b) {
             // Messages count pages and paragraphs from 1, the code from 0: "page 2 paragraph 2"
             // of the hall is p[1] here. That paragraph loses its text but keeps its colour, and
             // p[0] is empty without an error being expected for it.
             auto& p = Page(b, 1, 1).paragraphs;
             ASSERT_EQ(p.size(), 4u);
             EXPECT_EQ(p[0].printer.GetText(), "");
             EXPECT_EQ(p[1].printer.GetText(), "");
             EXPECT_EQ(p[1].color, Orv::TColor_t(20, 60, 120, 255));
             EXPECT_EQ(p[2].printer.GetText(), "Kept");
             EXPECT_EQ(p[2].color, Orv::TColor_t(20, 60, 120, 255));
             EXPECT_EQ(p[3].printer.GetText(), "");
         }},
        {"color_zero", 1, {},
         [&](CStrategyGuide& b) { EXPECT_EQ(Page(b, 0, 0).paragraphs.at(0).color, Orv::TColor_t(17, 0, 0, 255)); }},
        {"deep_nesting", 1, {"StratGuide ERR: [p] whose first child is <b>, not its text, shows empty: chapter=toc page 1 "
                             "paragraph 1"},
         [&](CStrategyGuide& b) {
             // The page after the nested one must still be read; only the paragraph's text is
             // lost.
             ASSERT_EQ(b.GetChapters()[0]->pages.size(), 2u);
             EXPECT_EQ(Page(b, 0, 0).paragraphs.at(0).printer.GetText(), "");
         }},
    };
    // The book's error entries so far.
    auto bookErrors = [&] {
        std::vector<std::string> out;
        // Errors about the file or its root say "strategy guide", those about its contents say
        // "StratGuide". The search respects case, so both spellings are needed, and entries from
        // other code are left out.
        for (const std::string& e : Errors())
            if (e.find("strategy guide") != std::string::npos || e.find("StratGuide") != std::string::npos)
                out.push_back(e);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The log keeps growing from case to case. Remembering its length lets the entries of
        // earlier cases be cut off below: with 3 errors before, entries 0 to 2 are erased and the
        // rest belong to this case.
        const size_t before = bookErrors().size();
        WriteGuide(ReadBytes(hostile / (std::string(c.file) + ".xml")));
        // Each case needs a fresh book, because Load does nothing on one that is already loaded.
        CStrategyGuide book;
        book.Load(300.f);
        EXPECT_EQ(book.GetChapters().size(), c.chapters);
        std::vector<std::string> guideErrors = bookErrors();
        guideErrors.erase(guideErrors.begin(), guideErrors.begin() + long(before));
        // Stops on a different count, since the loop after it indexes both lists with the same i.
        ASSERT_EQ(guideErrors.size(), c.errors.size()) << ::testing::PrintToString(guideErrors);
        for (size_t i = 0; i < c.errors.size(); ++i)
            EXPECT_NE(guideErrors[i].find(c.errors[i]), std::string::npos) << guideErrors[i];
        // The checks reach into chapters by index, so they run only when the expected number of
        // chapters is there.
        if (c.check && book.GetChapters().size() == c.chapters)
            c.check(book);
        // An empty book has no chapter to show or switch to.
        if (c.chapters == 0) {
            // Index 0 alone does not prove that a chapter exists: an empty book reports 0 too, and
            // its current chapter is null.
            EXPECT_FALSE(book.GetCurrentChapter());
            book.SetChapter(1);
            EXPECT_EQ(book.GetCurrentChapterIndex(), 0);
        }
    }
}

// The sample game's own book: every paragraph reads its text, so none is
// reported and none shows empty.
TEST_F(StrategyGuideBook, SampleBookHasTextInEveryParagraph) {
    const fs::path sample = fs::path(ORV_SOURCE_DIR) / kGuideFile;
    if (!fs::is_regular_file(sample))
        GTEST_SKIP() << "no sample game in data/locations";
    // Copied into the test's own directory, because the book is looked up there and not in the
    // source tree.
    WriteGuide(ReadBytes(sample));
    CStrategyGuide book;
    book.Load(300.f);
    ASSERT_GT(book.GetChapters().size(), 1u);
    EXPECT_EQ(LogCount(true, "StratGuide"), 0u) << ::testing::PrintToString(Errors());
    // Folding can leave spaces at the ends of a text, so a paragraph counts as filled only if it
    // holds something other than spaces.
    for (const auto& chapter : book.GetChapters())
        for (size_t page = 0; page < chapter->pages.size(); ++page)
            for (auto& p : chapter->pages[page]->paragraphs)
                EXPECT_NE(p.printer.GetText().find_first_not_of(' '), std::string::npos)
                    << "an empty paragraph in chapter " << chapter->id << ", page " << page + 1;
    // The hall's first page ends with its coloured line.
    auto& hall = Page(book, 1, 0).paragraphs;
    ASSERT_EQ(hall.size(), 3u);
    EXPECT_EQ(hall[2].printer.GetText(), "Turn the page for pictures of each corner.");
    EXPECT_EQ(hall[2].color, Orv::TColor_t(20, 60, 120, 255));
}

TEST_F(StrategyGuideBook, MissingFileIsReportedAndLeavesTheBookEmpty) {
    // No guide is written here. Load has to return normally, with the log entry as the sign of
    // failure.
    CStrategyGuide book;
    book.Load(300.f);
    EXPECT_TRUE(book.GetChapters().empty());
    EXPECT_TRUE(LogHas(true, std::string("ERR strategy guide not found: ") + kGuideFile));
}

TEST_F(StrategyGuideBook, IndentedLinesFoldIntoOneFlowingText) {
    struct Case {
        std::string text;
        std::string folded;
    } cases[] = {
        {"\n        Light the\n        candle first.\n    ", " Light the candle first. "},
        {"one\n two\n  three\n   four", "one two three four"},
        // Ten passes of four spaces to one: up to 33 spaces shrink to one;
        // 40 keep 10 after them, 8 after the two- and one-space steps, and
        // the break itself becomes the ninth.
        {"a\n" + std::string(33, ' ') + "b", "a b"},
        {"a\n" + std::string(40, ' ') + "b", "a" + std::string(8, ' ') + "b"},
        {"no breaks at all", "no breaks at all"},
        {"x\n\ny", "x  y"},
    };
    // Each line break together with its indentation becomes one space, and the ends are not
    // trimmed, which is why the first text keeps a space on both sides. Breaks are not merged with
    // each other: two in a row leave two spaces.
    for (const Case& c : cases)
        EXPECT_EQ(FoldParagraphText(c.text), c.folded) << c.text;
}

TEST_F(StrategyGuideBook, ParagraphsTakeTheirChaptersDefaultsAndTheirAttributes) {
    // Settings come in two forms, as attributes of the paragraph and as Attr children. The text
    // covers both, along with paragraphs that leave everything to their chapter's defaults.
    WriteGuide(R"(<strategyguide>
  <chapter id="toc"><page>
    <p href="1">
      Chapter one:
      the hall
    </p>
    <p><Attr id="href">1</Attr><Attr id="font">script</Attr><Attr id="color">0;0;200;255</Attr>second</p>
  </page></chapter>
  <chapter id="hall"><page>
    <p align="1" color="10;20;30;40">walk</p>
    <p font="campanile32_en"><b>nested</b>ignored</p>
  </page></chapter>
</strategyguide>)");
    CStrategyGuide book;
    book.Load(250.f);
    ASSERT_EQ(book.GetChapters().size(), 2u);
    auto& toc = Page(book, 0, 0).paragraphs;
    ASSERT_EQ(toc.size(), 2u);
    EXPECT_EQ(toc[0].printer.GetText(), " Chapter one: the hall ");
    // The first chapter, the contents, defaults to the large font with no extra line spacing; the
    // hall below defaults to "script" with a spacing of -5.
    EXPECT_EQ(toc[0].printer.GetFont(), Orv::CFontManager::GetFont("campanile32_en"));
    EXPECT_EQ(toc[0].printer.lineSpacing, 0.f);
    EXPECT_EQ(toc[0].printer.GetColorScheme(), 1);
    EXPECT_TRUE(toc[0].printer.smooth);
    // The wrapping width is the one passed to Load.
    EXPECT_EQ(toc[0].printer.GetMaxWidth(), 250.f);
    // The contents link forward to a chapter that comes later in the file, so the range check on
    // links has to count chapters not yet read.
    EXPECT_EQ(toc[0].link, 1);
    EXPECT_EQ(toc[0].color, Orv::TColor_t(17, 0, 0, 255));
    EXPECT_EQ(toc[1].link, 1);
    EXPECT_EQ(toc[1].printer.GetFont(), Orv::CFontManager::GetFont("script"));
    EXPECT_EQ(toc[1].color, Orv::TColor_t(0, 0, 200, 255));

    auto& hall = Page(book, 1, 0).paragraphs;
    ASSERT_EQ(hall.size(), 2u);
    EXPECT_EQ(hall[0].printer.GetFont(), Orv::CFontManager::GetFont("script"));
    EXPECT_EQ(hall[0].printer.lineSpacing, -5.f);
    EXPECT_EQ(hall[0].printer.alignment, Orv::CENTER);
    // Without an href a paragraph is plain text, marked by -1 rather than 0, because 0 is the
    // index of a real chapter.
    EXPECT_EQ(hall[0].link, -1);
    EXPECT_EQ(hall[0].color, Orv::TColor_t(10, 20, 30, 40));
    EXPECT_EQ(hall[1].printer.GetFont(), Orv::CFontManager::GetFont("campanile32_en"));
    // The paragraph's own font replaces the default, but the line spacing still comes from the
    // chapter and does not follow the font.
    EXPECT_EQ(hall[1].printer.lineSpacing, -5.f);
    EXPECT_EQ(hall[1].printer.GetText(), "");  // the first child is the element
}

TEST_F(StrategyGuideBook, SecondLoadChangesNothing) {
    WriteGuide("<strategyguide><chapter id='toc'><page><p>a</p></page></chapter></strategyguide>");
    CStrategyGuide book;
    book.Load(300.f);
    ASSERT_EQ(book.GetChapters().size(), 1u);
    // Holding the shared pointer keeps the chapter alive, so the comparison below can't be fooled
    // by a new chapter placed at the same address.
    const auto first = book.GetChapters()[0];
    WriteGuide("<strategyguide><chapter id='x'/><chapter id='y'/></strategyguide>");
    book.Load(100.f);
    ASSERT_EQ(book.GetChapters().size(), 1u);
    EXPECT_EQ(book.GetChapters()[0], first);
    // The width is fixed by the first Load as well: 100 is ignored, and another width needs a new
    // book.
    EXPECT_EQ(Page(book, 0, 0).paragraphs[0].printer.GetMaxWidth(), 300.f);
}

// The music keeps streaming while a long book loads: one sound update after
// each page, none for a chapter without pages.
TEST_F(StrategyGuideBook, SoundIsUpdatedOnceAfterEachPage) {
    // Notes how many finished chapters the book has at each call, so the list shows both the
    // number of updates and when they came.
    struct CCountingHost : Orv::ISceneHost {
        void UpdateSound() override {
            chaptersAtUpdate.push_back(book ? book->GetChapters().size() : 0u);
        }
        CStrategyGuide* book = nullptr;
        // How many chapters the book had complete at each update.
        std::vector<size_t> chaptersAtUpdate;
    } host;
    Orv::SetSceneHost(&host);
    WriteGuide("<strategyguide>"
               "<chapter id='toc'><page><p>a</p></page><page/><page><p>b</p></page></chapter>"
               "<chapter id='empty'/>"
               "<chapter id='two'><page><img src='x.png'/></page><page/></chapter>"
               "</strategyguide>");
    CStrategyGuide book;
    // Set before loading; with a null book the host would note 0 at every update.
    host.book = &book;
    book.Load(300.f);
    // The host is a local object, so it is unregistered before the first ASSERT. An early return
    // there would otherwise leave a pointer to a destroyed host behind for later tests.
    Orv::SetSceneHost(nullptr);
    ASSERT_EQ(book.GetChapters().size(), 3u);
    // Three pages of the first chapter while it loads, then two of the last.
    EXPECT_EQ(host.chaptersAtUpdate, (std::vector<size_t>{0, 0, 0, 2, 2}));
}

TEST_F(StrategyGuideBook, ChapterSwitchStartsAtPageZeroAndOnlyTheCurrentPageHoldsPictures) {
    std::string xml = "<strategyguide>";
    // Six chapters of four pages, each page with two pictures, so an images list of size 2 means
    // the page holds its pictures and an empty one that it let them go.
    for (int c = 0; c < 6; ++c) {
        xml += "<chapter id='c" + std::to_string(c) + "'>";
        for (int p = 0; p < 4; ++p)
            xml += "<page><img src='p" + std::to_string(p) + ".png'/><img src='q.png'/><p>t</p></page>";
        xml += "</chapter>";
    }
    WriteGuide(xml + "</strategyguide>");
    CStrategyGuide book;
    book.Load(300.f);
    ASSERT_EQ(book.GetChapters().size(), 6u);
    EXPECT_EQ(book.GetCurrentChapterIndex(), 0);
    // The first page of the first chapter holds its (here empty) sprites.
    EXPECT_EQ(Page(book, 0, 0).images.size(), 2u);

    book.SetChapter(2);
    EXPECT_EQ(book.GetCurrentChapterIndex(), 2);
    auto chapter2 = book.GetCurrentChapter();
    EXPECT_EQ(chapter2->currentPage, 0);
    // Turning the page moves the pictures along: page 3 takes its two and page 0 gives up its own.
    chapter2->SetPage(3);
    EXPECT_EQ(chapter2->currentPage, 3);
    EXPECT_EQ(Page(book, 2, 3).images.size(), 2u);
    EXPECT_TRUE(Page(book, 2, 0).images.empty());
    // Out of range: nothing.
    chapter2->SetPage(4);
    chapter2->SetPage(-1);
    EXPECT_EQ(chapter2->currentPage, 3);

    book.SetChapter(5);
    // Leaving a chapter resets it to page 0, so coming back starts from the beginning. The picture
    // rule therefore works per chapter: page 3 of the chapter left is emptied while its page 0 is
    // filled again.
    EXPECT_EQ(chapter2->currentPage, 0);
    EXPECT_TRUE(Page(book, 2, 3).images.empty());
    EXPECT_EQ(Page(book, 2, 0).images.size(), 2u);  // the chapter left keeps its page 0
    book.SetChapter(2);
    EXPECT_EQ(book.GetCurrentChapter()->currentPage, 0);
    // A chapter that is not there: nothing.
    book.SetChapter(6);
    book.SetChapter(-1);
    EXPECT_EQ(book.GetCurrentChapterIndex(), 2);
}

// The application's end takes the process-wide book with it (its chapters,
// pages and their pictures); the next use makes a new, empty book.
TEST_F(StrategyGuideBook, ApplicationReleasesTheProcessWideBookWhenItGoes) {
    WriteGuide("<strategyguide><chapter id='toc'><page><img src='a.png'/><p>a</p></page></chapter>"
               "</strategyguide>");
    Orv::stratguide::GetStrategyGuide()->Load(300.f);
    ASSERT_EQ(Orv::stratguide::GetStrategyGuide()->GetChapters().size(), 1u);
    // Weak pointers watch the chapter and the page without owning them; shared ones would keep
    // both alive and the expiry checks below would fail.
    const boost::weak_ptr<Orv::stratguide::details::CChapter> chapter =
        Orv::stratguide::GetStrategyGuide()->GetCurrentChapter();
    const boost::weak_ptr<CPage> page = chapter.lock()->pages.at(0);
    // Makes sure the page really holds a picture before the application goes.
    ASSERT_EQ(page.lock()->images.size(), 1u);
    app.reset();
    EXPECT_TRUE(chapter.expired());
    EXPECT_TRUE(page.expired());
    EXPECT_TRUE(Orv::stratguide::GetStrategyGuide()->GetChapters().empty());
    // The check above has just made a new book, after the application that would take it along was
    // gone, so the test releases it itself.
    Orv::stratguide::ReleaseStrategyGuide();
}

TEST_F(StrategyGuideBook, ProcessWideBookIsMadeOnceAndReleased) {
    CStrategyGuide* a = Orv::stratguide::GetStrategyGuide();
    // Repeated calls return the same object, and it has no chapters until Load is called. This
    // relies on earlier tests having released their book.
    EXPECT_EQ(Orv::stratguide::GetStrategyGuide(), a);
    EXPECT_TRUE(a->GetChapters().empty());
    EXPECT_EQ(a->GetCurrentChapterIndex(), 0);
    // From here on a must not be used, as the book it points to is gone.
    Orv::stratguide::ReleaseStrategyGuide();
}

} // namespace
