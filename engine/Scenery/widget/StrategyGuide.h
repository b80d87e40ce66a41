#pragma once
// The strategy guide: a walkthrough book of chapters of pages, read once from
// "data/locations/MISC/STRATEGYGUIDE/guide.xml" through the resource pack.
// A page holds word-wrapped paragraphs (optionally linking to a chapter),
// thumbnail pictures and an optional reference to an external document.
// Only the current page of each chapter holds its pictures.
//
//   Orv::stratguide::CStrategyGuide* book = Orv::stratguide::GetStrategyGuide();
//   book->Load(textWidth);          // once; later calls change nothing
//   book->SetChapter(3);            // chapter 3 at its page 0
//   book->GetCurrentChapter()->SetPage(1);
//
// The book is shown by CStrategyGuideWidget (StrategyGuideWidget.h).
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <pugixml.hpp>

#include "records/Color.h"
#include "resources/TextPrinter.h"

namespace Orv {

class ISprite;

namespace stratguide {

class CStrategyGuideWidget;

// Where the book and its pictures live.
extern const char* const kGuidePath;
extern const char* const kGuidePictureFolder;

namespace details {

class CChapter;

struct TParagraph {
    CWordWrapTextPrinter printer;
    // The chapter a click on the paragraph opens; -1: none.
    int link = -1;
    TColor_t color{17, 0, 0, 255};
};

class CPage {
public:
    // Pictures, the reference and the paragraphs of a "page" element; the
    // chapter names the page in error entries and picks the default font.
    void Load(const pugi::xml_node& page, const CChapter& chapter, float width);
    // Makes the sprites of every picture name (an empty one where the
    // picture is not listed).
    void LoadImages();
    void ReleaseImages() { images.clear(); }
    // Prints the page into the widget's frames (StrategyGuideWidget.cpp).
    void Draw(CStrategyGuideWidget& widget);

    std::vector<TParagraph> paragraphs;
    std::vector<boost::shared_ptr<ISprite>> images;
    std::vector<std::string> imageNames;
    std::string reference;
    int selectedImage = -1;
    int firstThumbnail = 0;
};

typedef boost::shared_ptr<CPage> TPagePtr;

class CChapter {
public:
    void Load(const pugi::xml_node& chapter, float width);
    // Makes page p current and loads its pictures (see the book's notes);
    // an index outside the pages does nothing.
    void SetPage(int p);
    // The current page, or null in a chapter without pages.
    TPagePtr GetCurrentPage() const;
    bool IsContents() const { return id == "toc"; }
    // Prints the current page (StrategyGuideWidget.cpp).
    void Draw(CStrategyGuideWidget& widget);

    std::string id;
    int currentPage = 0;
    std::vector<TPagePtr> pages;
};

typedef boost::shared_ptr<CChapter> TChapterPtr;

// White space from the file's indentation folded into one flowing line.
std::string FoldParagraphText(const std::string& text);

} // namespace details

class CStrategyGuide {
public:
    // Reads the book unless it has chapters already. A missing file, one
    // that does not parse or has another root leaves the book empty.
    void Load(float width);
    // Chapter i at its page 0; the chapter left goes back to its page 0.
    // Nothing without chapters, for the current index or one outside them.
    void SetChapter(int i);
    details::TChapterPtr GetCurrentChapter() const;
    int GetCurrentChapterIndex() const { return m_current; }
    const std::vector<details::TChapterPtr>& GetChapters() const { return m_chapters; }

private:
    std::vector<details::TChapterPtr> m_chapters;
    int m_current = 0;
};

// The process-wide book, made on first use.
CStrategyGuide* GetStrategyGuide();
// Drops the process-wide book with its chapters and sprites (the
// application does so before its device closes).
void ReleaseStrategyGuide();

} // namespace stratguide
} // namespace Orv
