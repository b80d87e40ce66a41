// The strategy guide book: guide.xml, chapters, pages and their pictures.
#include "Scenery/widget/StrategyGuide.h"

#include <cctype>
#include <climits>

#include "Scenery/core/SceneHost.h"
#include "data/GameData.h"
#include "platform/IApplication.h"
#include "platform/Log.h"
#include "records/Generated.h"
#include "resources/ImageLoader.h"
#include "resources/ResourcePack.h"
#include "resources/Sprite.h"
#include "resources/XmlReader.h"

namespace Orv {
namespace stratguide {

const char* const kGuidePath = "data/locations/MISC/STRATEGYGUIDE/guide.xml";
const char* const kGuidePictureFolder = "data/locations/MISC/STRATEGYGUIDE/tex/";

namespace {

boost::shared_ptr<CStrategyGuide>& Instance() {
    static boost::shared_ptr<CStrategyGuide> instance;
    return instance;
}

// Makes one pass from left to right and does not look again at text it has put in. The searched
// text must not be empty, or pos would never advance. If nothing is found, pos is still 0 and the
// text stays untouched.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    std::string out;
    size_t pos = 0;
    for (size_t hit; (hit = text.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
        out.append(text, pos, hit - pos);
        out += to;
    }
    if (pos == 0)
        return;
    out.append(text, pos, std::string::npos);
    text.swap(out);
}

// A decimal integer: optional blanks, an optional sign, the leading digits
// (none: 0). ok is false when the value does not fit an int.
int ParseDecimal(const std::string& text, bool& ok) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    ok = true;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // One more than INT_MAX is let through so that -2147483648 can be read; the check after
        // the sign refuses the positive value. Stopping here also keeps the long long from
        // overflowing on long digit runs.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            ok = false;
            return 0;
        }
    }
    if (negative)
        value = -value;
    if (value > INT_MAX || value < INT_MIN) {
        ok = false;
        return 0;
    }
    return static_cast<int>(value);
}

CGameData* GameData() { return g_Application ? g_Application->GetGameData() : nullptr; }

} // namespace

namespace details {

std::string FoldParagraphText(const std::string& source) {
    std::string text = source;
    // Each pass takes three blanks off an indent of four or more: 12 become 9, 6, then 3. The two
    // replacements after the loop remove up to three more, so indents of up to 33 blanks vanish
    // entirely. Tabs are not touched.
    for (int i = 0; i < 10; ++i)
        ReplaceAll(text, "\n    ", "\n ");
    ReplaceAll(text, "\n  ", "\n");
    ReplaceAll(text, "\n ", "\n");
    ReplaceAll(text, "\n", " ");
    return text;
}

// The chapter's id must be read already, as it decides the font and line spacing and appears in
// the errors. Pictures are only noted by name here; LoadImages makes the sprites later. Bad
// attributes are logged and replaced by defaults, so one of them does not stop the page.
void CPage::Load(const pugi::xml_node& page, const CChapter& chapter, float width) {
    for (pugi::xml_node img = page.child("img"); img; img = img.next_sibling("img")) {
        const std::string src = img.attribute("src").value();
        if (src.empty())
            GetAppLog().BeginError() << "StratGuide ERR: Bad [img src=''] chapter=" << chapter.id;
        else
            imageNames.push_back(src);
    }
    if (pugi::xml_node ref = page.child("ref")) {
        const std::string src = ref.attribute("src").value();
        if (src.empty())
            GetAppLog().BeginError() << "StratGuide ERR: Bad [ref src=''] chapter=" << chapter.id;
        reference = src;
    }
    const bool contents = chapter.IsContents();
    const std::string defaultFont = contents ? "campanile32_en" : "script";
    for (pugi::xml_node p = page.child("p"); p; p = p.next_sibling("p")) {
        paragraphs.emplace_back();
        TParagraph& para = paragraphs.back();
        CWordWrapTextPrinter& printer = para.printer;
        printer.SetColorScheme(1);
        printer.SetFont(Generated::ReadString(p, "font", defaultFont));
        printer.smooth = true;
        // The wrap width goes in before the text: the text is laid out once,
        // at that width, as it would be after a second layout.
        printer.SetMaxWidth(width);
        const pugi::xml_node first = p.first_child();
        // The text is the first child only; an <Attr> written before it
        // leaves the paragraph empty, which the page alone would never tell.
        if (first && first.type() != pugi::node_pcdata && first.type() != pugi::node_cdata)
            GetAppLog().BeginError() << "StratGuide ERR: [p] whose first child is <" << first.name()
                                     << ">, not its text, shows empty: chapter=" << chapter.id << " page "
                                     << chapter.pages.size() + 1 << " paragraph " << paragraphs.size() << " in "
                                     << kGuidePath;
        // A paragraph without children gives a null node, whose value is empty in pugixml, so it
        // is laid out as empty text.
        printer.SetText(FoldParagraphText(first.value()));
        para.color = TColor_t(17, 0, 0, 255);
        if (!contents)
            printer.lineSpacing = -5.f;

        std::string text;
        if (Generated::TryGetValue(p, "href", text)) {
            bool ok = false;
            // Links count chapters from 0, and -1 stands for none. The upper bound is checked in
            // CStrategyGuide::Load, when the number of chapters is known.
            const int link = ParseDecimal(text, ok);
            // Past the last chapter is found once every chapter is read.
            if (!ok || link < -1) {
                GetAppLog().BeginError() << "StratGuide ERR: Bad [p href='" << text << "'] chapter=" << chapter.id;
                para.link = -1;
            } else {
                para.link = link;
            }
        }
        if (Generated::TryGetValue(p, "align", text)) {
            bool ok = false;
            const int align = ParseDecimal(text, ok);
            if (!ok || align < LEFT || align > RIGH) {
                GetAppLog().BeginError() << "StratGuide ERR: Bad [p align='" << text << "'] chapter=" << chapter.id;
                printer.alignment = LEFT;
            } else {
                printer.alignment = static_cast<EAlignType>(align);
            }
        }
        if (Generated::TryGetValue(p, "color", text)) {
            const TColor_t color = ParseColor(text);
            // An all-zero colour counts as none given, and the default set above stays.
            if (color != TColor_t(0, 0, 0, 0))
                para.color = color;
        }
    }
    // Runs after each page, so sound is still updated while the whole book is read in one call.
    GetSceneAppHost().UpdateSound();
}

void CPage::LoadImages() {
    images.clear();
    CGameData* data = GameData();
    for (const std::string& name : imageNames) {
        boost::shared_ptr<ISprite> sprite;
        // Without game data the sprite stays null but is still added, so images and imageNames
        // keep matching indices.
        if (data)
            sprite = CreateSpriteByPath(data->m_sceneTextures, TPathTemplate(kGuidePictureFolder + name));
        images.push_back(sprite);
    }
}

void CChapter::Load(const pugi::xml_node& chapter, float width) {
    // The id comes first because every page's Load uses it.
    Generated::TryGetAttribute(chapter, "id", id);
    for (pugi::xml_node page = chapter.child("page"); page; page = page.next_sibling("page")) {
        TPagePtr p(new CPage);
        p->Load(page, *this, width);
        pages.push_back(p);
    }
}

void CChapter::SetPage(int p) {
    if (p < 0 || p >= int(pages.size()))
        return;
    // Choosing the current page again does nothing only if its pictures are there or it names
    // none. Otherwise the call goes on and loads them, which is how the first page of a freshly
    // read book gets its pictures.
    if (p == currentPage && currentPage < int(pages.size())) {
        const CPage& page = *pages[size_t(currentPage)];
        if (!page.images.empty() || page.imageNames.empty())
            return;
    }
    // The old page lets go of its sprites before the new one loads, so one page per chapter holds
    // pictures.
    if (currentPage >= 0 && currentPage < int(pages.size()))
        pages[size_t(currentPage)]->ReleaseImages();
    currentPage = p;
    pages[size_t(p)]->LoadImages();
}

TPagePtr CChapter::GetCurrentPage() const {
    if (currentPage < 0 || currentPage >= int(pages.size()))
        return TPagePtr();
    return pages[size_t(currentPage)];
}

} // namespace details

// Only the first successful read uses width, since later calls return at once. After a failure the
// book has no chapters, so the next call tries again.
void CStrategyGuide::Load(float width) {
    if (!m_chapters.empty())
        return;
    IResourcePack* pack = g_Application ? g_Application->GetResourcePack() : nullptr;
    if (!pack || !pack->FileExists(TPathTemplate(kGuidePath))) {
        GetAppLog().BeginError() << "ERR strategy guide not found: " << kGuidePath;
        return;
    }
    CXmlReader reader(TPathTemplate(kGuidePath), "strategyguide");
    const pugi::xml_node root = reader.GetRoot();
    // A file that breaks off is not read in part: the book would lose
    // chapters without a word.
    if (!root || reader.HasParseError()) {
        GetAppLog().BeginError() << "ERR strategy guide bad XML root node: " << kGuidePath;
        return;
    }
    for (pugi::xml_node chapter = root.child("chapter"); chapter; chapter = chapter.next_sibling("chapter")) {
        details::TChapterPtr c(new details::CChapter);
        c->Load(chapter, width);
        m_chapters.push_back(c);
    }
    // A link must name a chapter of the book.
    const int count = int(m_chapters.size());
    for (const details::TChapterPtr& c : m_chapters)
        for (const details::TPagePtr& page : c->pages)
            for (details::TParagraph& para : page->paragraphs)
                if (para.link >= count) {
                    GetAppLog().BeginError() << "StratGuide ERR: Bad [p href='" << para.link
                                             << "'] chapter=" << c->id;
                    para.link = -1;
                }
    SetChapter(0);
    // SetChapter leaves the first chapter alone: its first page's pictures
    // are made here.
    if (details::TChapterPtr first = GetCurrentChapter())
        first->SetPage(first->currentPage);
}

void CStrategyGuide::SetChapter(int i) {
    if (m_chapters.empty() || i == m_current || i < 0 || i >= int(m_chapters.size()))
        return;
    // The chapter being left goes back to its first page and keeps that page's pictures loaded, so
    // returning to it starts there without a reload.
    if (m_current >= 0 && m_current < int(m_chapters.size()))
        m_chapters[size_t(m_current)]->SetPage(0);
    m_current = i;
    m_chapters[size_t(i)]->SetPage(0);
}

details::TChapterPtr CStrategyGuide::GetCurrentChapter() const {
    if (m_current < 0 || m_current >= int(m_chapters.size()))
        return details::TChapterPtr();
    return m_chapters[size_t(m_current)];
}

// The pointer is valid until ReleaseStrategyGuide. A call after that makes a new, empty book,
// which needs Load again.
CStrategyGuide* GetStrategyGuide() {
    boost::shared_ptr<CStrategyGuide>& instance = Instance();
    if (!instance)
        instance.reset(new CStrategyGuide);
    return instance.get();
}

// Chapters or pages still held elsewhere through their shared pointers outlive this call, along
// with their sprites.
void ReleaseStrategyGuide() { Instance().reset(); }

} // namespace stratguide
} // namespace Orv
