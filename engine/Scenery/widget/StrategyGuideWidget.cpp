// The strategy guide widget: layout, page drawing and click navigation.
#include "Scenery/widget/StrategyGuideWidget.h"

#include <boost/python.hpp>

#include <list>

#include "Scenery/core/IScene.h"
#include "Scenery/core/SceneHost.h"
#include "Scenery/widget/WidgetSet.h"
#include "platform/IApplication.h"
#include "platform/Log.h"
#include "records/Guid.h"
#include "resources/Sprite.h"
#include "scripting/ScriptEngine.h"

namespace Orv {
namespace stratguide {

// The order must match ELayout: UpdateLayout looks up entry i and stores the widget in
// m_layout[i], so a string out of place gives one widget another's role.
const char* const CStrategyGuideWidget::kLayoutIds[LAYOUT_COUNT] = {
    "page_back",          "page_forward",       "image_back",         "image_forward",
    "text",               "text2",              "text1",              "large_illustration",
    "mini_illustration",  "toc_roll",           "nav_toc",            "btg_roll",
    "title",              "mini_illustration1", "mini_illustration2", "mini_illustration3",
    "table_of_content_sheet", "reference"};

const char* const CStrategyGuideWidget::kGateScene = "0a59ded9-c837-4a5a-8f43-1ef2a07c0856";
const char* const CStrategyGuideWidget::kGateMessage = "08dc382b-43fa-41b9-8775-f9e3ed2effab";

namespace {

// Thumbnails shown at once, and the gap below each.
constexpr int kThumbnails = 4;
// The step from one thumbnail to the next is the mini_illustration height plus this gap.
// CPage::Draw and OnMouseClick both use it, so pictures and click boxes coincide: a height of 100
// puts the tops at 0, 144, 288 and 432 below the first.
constexpr float kThumbnailGap = 44.f;
// Sprites of the book are drawn at this depth.
constexpr float kPictureDepth = 15.f;
const uint32_t kLinkHoverColor = 0xFF2020C0;  // red 32, green 32, blue 192
const uint32_t kCounterColor = 0xFF000000;
const float kCounterX = 340.f;
const float kCounterY = 590.f;
const char* const kCounterFont = "campanile26_en";

// Packs the colour as 0xAARRGGBB. Each channel is widened before its shift, because an alpha of
// 128 or more shifted by 24 would overflow a signed int.
uint32_t Argb(const TColor_t& c) {
    return (uint32_t(c.Alpha) << 24) | (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
}

// Without an application or a mouse position the point lies far off screen, so hit tests simply
// fail and callers need no null check.
TVec2f Mouse() {
    const float* m = g_Application ? g_Application->GetMousePosition() : nullptr;
    return m ? TVec2f(m[0], m[1]) : TVec2f(-1e9f, -1e9f);
}

// Inside the widget's axis-aligned screen rectangle, edges included.
bool Inside(IWidget* w, const TVec2f& p) { return w && w->GetScreenBoundingBox().Contains(p); }

// Fills the rectangle with the whole quad, corners running from top left to top right, bottom
// right and bottom left. A null sprite draws nothing.
void DrawPicture(ISprite* sprite, const TRect& r, uint8_t alpha) {
    if (!sprite)
        return;
    const irr::video::SColor colour(alpha, 255, 255, 255);
    sprite->DrawQuad(colour, irr::core::vector3df(r.x, r.y, kPictureDepth),
                     irr::core::vector3df(r.x + r.w, r.y, kPictureDepth),
                     irr::core::vector3df(r.x + r.w, r.y + r.h, kPictureDepth),
                     irr::core::vector3df(r.x, r.y + r.h, kPictureDepth));
}

} // namespace

// Decodes the text, takes its repr and wraps that in the call. Because repr adds the quotes and
// escapes, a quote or backslash in the reference cannot end the literal early: a'b becomes
// OS_OpenUrlFromFile("a'b"). The output is assigned only once every step has succeeded.
bool MakeOpenReferenceExpression(const std::string& reference, std::string& out) {
    if (!CScriptEngine::IsRunning())
        return false;
    PyObject* text = PyUnicode_DecodeUTF8(reference.data(), Py_ssize_t(reference.size()), "strict");
    if (!text) {
        // A failed Python call leaves its exception pending; uncleared, it would surface in some
        // later, unrelated call.
        PyErr_Clear();
        return false;
    }
    PyObject* literal = PyObject_Repr(text);
    Py_DECREF(text);
    if (!literal) {
        PyErr_Clear();
        return false;
    }
    Py_ssize_t size = 0;
    const char* bytes = PyUnicode_AsUTF8AndSize(literal, &size);
    if (!bytes) {
        Py_DECREF(literal);
        PyErr_Clear();
        return false;
    }
    // The bytes belong to the literal object, so they are copied here before its reference is
    // given up.
    out = "OS_OpenUrlFromFile(" + std::string(bytes, size_t(size)) + ")";
    Py_DECREF(literal);
    return true;
}

// ------------------------------------------------------------------ the page

namespace details {

// Draws the text, then the thumbnails, then the enlarged picture over both. It also records the
// hovered link, which OnMouseClick relies on later, so a click follows the link that was last
// drawn as hovered.
void CPage::Draw(CStrategyGuideWidget& w) {
    for (auto hidden : {CStrategyGuideWidget::MINI_ILLUSTRATION1, CStrategyGuideWidget::MINI_ILLUSTRATION2,
                        CStrategyGuideWidget::MINI_ILLUSTRATION3})
        if (IWidget* mini = w.Layout(hidden))
            mini->SetVisible(false);

    // This runs at every draw, but SetReferenceClick returns at once while the reference is
    // unchanged.
    if (IWidget* ref = w.Layout(CStrategyGuideWidget::REFERENCE)) {
        ref->SetVisible(!reference.empty());
        if (!reference.empty())
            w.SetReferenceClick(reference);
    }

    const TVec2f mouse = Mouse();
    // Cleared before the paragraphs are tested, otherwise a link would stay active after the
    // pointer had left it.
    w.SetHoveredLink(-1);
    if (IWidget* text = w.Layout(CStrategyGuideWidget::TEXT)) {
        const TRect box = text->GetScreenBoundingBox();
        const float width = text->GetWidth();
        float y = box.y;
        for (TParagraph& p : paragraphs) {
            // The width may have changed with the chapter layout, so it is set again before Print
            // wraps the text and returns its height.
            p.printer.SetMaxWidth(width);
            const float height = p.printer.Print(box.x, y, Argb(p.color));
            // The hit box spans the full text width, not just the printed words, so the blank end
            // of a short line counts too.
            if (p.link != -1 && TRect(box.x, y, width, height).Contains(mouse)) {
                p.printer.Print(box.x - 1.f, y - 1.f, kLinkHoverColor);
                w.SetHoveredLink(p.link);
            }
            // The gap of 10 belongs to no link: a paragraph at 100 with a height of 40 puts the
            // next at 150.
            y += height + 10.f;
        }
    }

    if (IWidget* mini = w.Layout(CStrategyGuideWidget::MINI_ILLUSTRATION)) {
        TRect r = mini->GetScreenBoundingBox();
        const float step = mini->GetHeight() + kThumbnailGap;
        // The index i walks the images while n counts rows, so the list ends at whichever runs out
        // first. With firstThumbnail 2 and five images, only images 2, 3 and 4 are drawn.
        for (int i = firstThumbnail, n = 0; n < kThumbnails && i >= 0 && i < int(images.size()); ++i, ++n) {
            DrawPicture(images[size_t(i)].get(), r, i == selectedImage ? 128 : 255);
            r.y += step;
        }
    }

    IWidget* large = w.Layout(CStrategyGuideWidget::LARGE_ILLUSTRATION);
    // A selectedImage of -1 means no selection and fails the range test, so nothing is drawn in
    // the frame.
    if (large && large->GetVisible() && selectedImage >= 0 && selectedImage < int(images.size()))
        DrawPicture(images[size_t(selectedImage)].get(), large->GetScreenBoundingBox(), 255);
}

void CChapter::Draw(CStrategyGuideWidget& w) {
    const TPagePtr page = GetCurrentPage();
    if (!page)
        return;
    page->Draw(w);
    IWidget* sheet = w.Layout(CStrategyGuideWidget::TABLE_OF_CONTENT_SHEET);
    // A missing contents sheet counts as hidden, so the counter is still printed.
    if (!sheet || !sheet->GetVisible()) {
        COneLineTextPrinter& counter = w.CounterPrinter();
        // currentPage counts from zero: index 0 of 12 pages prints as "1 / 12".
        counter.SetText(std::to_string(currentPage + 1) + " / " + std::to_string(pages.size()));
        counter.Print(kCounterX, kCounterY, kCounterColor);
    }
}

} // namespace details

// ---------------------------------------------------------------- the widget

CStrategyGuideWidget::CStrategyGuideWidget(IScene* scene, IWidget* parent, const std::string& subclass)
    : CWidget(scene, parent, subclass) {}

CStrategyGuideWidget::~CStrategyGuideWidget() = default;

void CStrategyGuideWidget::Read(const pugi::xml_node& element) { CWidget::Read(element); }

void CStrategyGuideWidget::Draw(uint64_t now) {
    if (!GetVisible())
        return;
    CWidget::Draw(now);
}

// The layout must be ready before the chapter draws, since pages reach their widgets through
// Layout, which returns null until then.
void CStrategyGuideWidget::DrawContent() {
    UpdateLayout();
    CStrategyGuide* book = GetStrategyGuide();
    if (details::TChapterPtr chapter = book->GetCurrentChapter())
        chapter->Draw(*this);
}

void CStrategyGuideWidget::UpdateLayout() {
    if (m_laidOut)
        return;
    // Set before the search and whatever its result, so missing widgets are logged once rather
    // than at every draw.
    m_laidOut = true;
    for (int i = 0; i < LAYOUT_COUNT; ++i) {
        std::list<CWidget*> found;
        if (m_scene)
            m_scene->GetWidgets().CollectById(kLayoutIds[i], found);
        // When several widgets share an id, the first one collected is used.
        m_layout[i] = found.empty() ? nullptr : found.front();
        if (!m_layout[i])
            GetAppLog().BeginError() << "StratGuide ERR: no widget '" << kLayoutIds[i] << "' in scene "
                                     << (m_scene ? m_scene->_title : std::string());
    }
    m_counter.SetFont(kCounterFont);
    CStrategyGuide* book = GetStrategyGuide();
    book->Load(m_layout[TEXT] ? m_layout[TEXT]->GetWidth() : GetWidth());
    SetClickable(true);
    // Opening the chapter that is already current applies its visibility, text box and clickable
    // flags; it needs m_layout filled first.
    OpenChapter(book->GetCurrentChapterIndex());
}

// Chapter 0 is the table of contents and has its own layout. TEXT takes over the size and position
// of TEXT1 for the contents or TEXT2 for other chapters, so the drawing code only ever deals with
// TEXT.
void CStrategyGuideWidget::OpenChapter(int i) {
    GetStrategyGuide()->SetChapter(i);
    if (IWidget* sheet = m_layout[TABLE_OF_CONTENT_SHEET])
        sheet->SetVisible(i == 0);
    const bool contents = i == 0;
    IWidget* text = m_layout[TEXT];
    if (IWidget* from = m_layout[contents ? TEXT1 : TEXT2]) {
        if (text) {
            text->SetWidth(from->GetWidth());
            text->SetHeight(from->GetHeight());
            text->SetPosition(from->GetPosition());
        }
    }
    if (m_layout[NAV_TOC])
        m_layout[NAV_TOC]->SetVisible(!contents);
    // OnMouseClick reads this flag for TOC_ROLL, so the way back to the contents does nothing
    // while they are already open.
    for (ELayout which : {TOC_ROLL, PAGE_BACK, PAGE_FORWARD})
        if (m_layout[which])
            m_layout[which]->SetClickable(!contents);
    if (m_layout[TITLE])
        m_layout[TITLE]->SetVisible(contents);
}

// Asked afresh at each call, so a visit made after the guide was laid out counts as well.
bool CStrategyGuideWidget::GateOpen() const {
    return GetSceneQuestView().IsSceneVisited(StringToGuid<GUID_SCENE>(kGateScene));
}

// The steps run in order. Closing or opening a picture, the locked-chapter message and leaving the
// guide end the click at once; the other steps fall through, so the same click is still tested
// against those below.
bool CStrategyGuideWidget::OnMouseClick() {
    const TVec2f m = Mouse();
    CStrategyGuide* book = GetStrategyGuide();
    details::TChapterPtr chapter = book->GetCurrentChapter();
    details::TPagePtr page = chapter ? chapter->GetCurrentPage() : details::TPagePtr();

    // 1. An enlarged picture: the click only closes it. It comes and goes
    // as a card does: a new screen for the input rule, so that only a press
    // made while it shows closes it (not the second press of the double
    // click that opened it).
    IWidget* large = m_layout[LARGE_ILLUSTRATION];
    if (large && large->GetVisible()) {
        large->SetVisible(false);
        // Dropping the selection also returns the thumbnail to full opacity at the next draw.
        if (page)
            page->selectedImage = -1;
        GetSceneInputHost().OnScreenChangedInScene();
        return true;
    }
    // 2. A thumbnail: shown large.
    if (IWidget* mini = m_layout[MINI_ILLUSTRATION]) {
        if (page) {
            const TRect box = mini->GetScreenBoundingBox();
            const float step = mini->GetHeight() + kThumbnailGap;
            for (int k = 0; k < kThumbnails; ++k) {
                const TRect r(box.x, box.y + float(k) * step, box.w, box.h);
                // Row k shows image firstThumbnail + k. With firstThumbnail 2 and four images,
                // rows 0 and 1 respond and the empty rows below do not.
                if (r.Contains(m) && page->firstThumbnail + k < int(page->images.size())) {
                    if (large && !large->GetVisible()) {
                        large->SetVisible(true);
                        GetSceneInputHost().OnScreenChangedInScene();
                    }
                    page->selectedImage = page->firstThumbnail + k;
                    return true;
                }
            }
        }
    }
    // 3. The arrows, each on its own.
    if (chapter) {
        if (Inside(m_layout[PAGE_BACK], m) && chapter->currentPage > 0)
            chapter->SetPage(chapter->currentPage - 1);
        if (Inside(m_layout[PAGE_FORWARD], m) && chapter->currentPage < int(chapter->pages.size()) - 1)
            chapter->SetPage(chapter->currentPage + 1);
        // Fetched again because an arrow may just have turned the page; the picture arrows must
        // scroll the new one.
        page = chapter->GetCurrentPage();
        if (page) {
            if (Inside(m_layout[IMAGE_BACK], m) && page->firstThumbnail > 0)
                --page->firstThumbnail;
            // Scrolling stops when the last image fills the fourth row: with six images
            // firstThumbnail goes no higher than 2, since 2 + 4 is not below 6.
            if (Inside(m_layout[IMAGE_FORWARD], m) && page->firstThumbnail + kThumbnails < int(page->images.size()))
                ++page->firstThumbnail;
        }
    }
    // 4. The link under the pointer; the gated chapter stays shut until
    // its scene was visited.
    IWidget* text = m_layout[TEXT];
    // The link dates from the last draw, so the pointer is tested again against the text area as
    // it is now.
    if (m_hoveredLink != -1 && text && text->InScreenArea(m.X, m.Y, true)) {
        if (m_hoveredLink == kGatedChapter && !GateOpen()) {
            GetSceneGuideHost().MessageByUid(kGateMessage, "MESSAGE", std::string());
            return true;
        }
        OpenChapter(m_hoveredLink);
    }
    // 5. Back to the contents.
    IWidget* toc = m_layout[TOC_ROLL];
    if (toc && toc->GetClickable() && Inside(toc, m))
        OpenChapter(0);
    // 6. Back to the game, where the saved game says the player is. The
    // press that leaves the guide is the guide's: reported as handled, it
    // is no misclick and reaches nothing under the guide.
    if (Inside(m_layout[BTG_ROLL], m)) {
        // With no saved location the failure is logged and the click goes on to be reported as not
        // handled.
        const std::string location = GetSceneGuideHost().GetLastVisitedScene();
        if (location.empty()) {
            GetAppLog().BeginError() << "StratGuide ERR: no scene to go back to";
        } else if (g_Application) {
            g_Application->ChangeScene(SCENE, location);
            return true;
        }
    }
    // Page navigation is not reported as handled.
    return false;
}

// Called from page drawing, so the expression is built only when the reference changes.
// m_referenceSet tells the initial state apart from a stored empty reference.
void CStrategyGuideWidget::SetReferenceClick(const std::string& reference) {
    if (m_referenceSet && reference == m_reference)
        return;
    CWidget* ref = dynamic_cast<CWidget*>(m_layout[REFERENCE]);
    if (!ref)
        return;
    // Remembered before the conversion, so a reference that fails is logged once and not at every
    // draw.
    m_reference = reference;
    m_referenceSet = true;
    std::string expression;
    if (!MakeOpenReferenceExpression(reference, expression)) {
        const details::TChapterPtr chapter = GetStrategyGuide()->GetCurrentChapter();
        GetAppLog().BeginError() << "StratGuide ERR: reference not opened (not UTF-8 text or no script host) chapter="
                                 << (chapter ? chapter->id : std::string());
        // Without this the widget would still open the reference of an earlier page.
        ref->GetClickExpressions().clear();
        return;
    }
    ref->GetClickExpressions().assign(1, expression);
}

} // namespace stratguide
} // namespace Orv
