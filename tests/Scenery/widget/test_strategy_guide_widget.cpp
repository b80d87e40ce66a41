// The strategy guide widget in a real OpenGL window (run under xvfb-run),
// with the game's bitmap fonts from our font tool: layout of the contents
// and of the chapters, the click table (pictures, arrows at both ends, links,
// the gate of chapter 8, back to the contents and to the game), and frames
// read back for the hovered link, the page counter and the pictures.
#include "WidgetTestSupport.h"

#include <cstdio>

#include "Scenery/core/SceneHost.h"
#include "Scenery/widget/StrategyGuideWidget.h"
#include "resources/BitmapFont.h"
#include "resources/TextPrinter.h"
#include "support/FrameCapture.h"

namespace {

using namespace WidgetTest;
using Orv::stratguide::CStrategyGuide;
using Orv::stratguide::CStrategyGuideWidget;
using irr::video::SColor;

const char* const kGuideFolder = "data/locations/MISC/STRATEGYGUIDE";

// The scene host of the test: visited scenes, the saved location and the
// message boxes asked for.
class CGuideHost : public Orv::ISceneHost {
public:
    bool IsSceneVisited(const Orv::GuidT<Orv::GUID_SCENE>& scene) override { return visited.count(scene) > 0; }
    std::string GetLastVisitedScene() override { return location; }
    void MessageByUid(const std::string& uid, const std::string& code, const std::string& quest) override {
        boxes.push_back(uid + " " + code + " [" + quest + "]");
    }
    void OnScreenChangedInScene() override { ++screenChanges; }
    std::set<Orv::GuidT<Orv::GUID_SCENE>> visited;
    std::string location = "KESTRA/HALL";
    std::vector<std::string> boxes;
    int screenChanges = 0;
};

// The test application, also recording scene changes.
class CGuideApp : public CTestApp {
public:
    void ChangeScene(int layer, const std::string& name) override { changes.push_back(std::to_string(layer) + " " + name); }
    std::vector<std::string> changes;
};

// Nine chapters: the contents links to chapters 1 to 8 (one line each);
// chapter 1 has pages of 3, 6 and 0 pictures, the last with a reference.
std::string SampleBook() {
    std::string xml = "<strategyguide>\n<chapter id='toc'><page>\n";
    for (int c = 1; c <= 8; ++c)
        xml += "<p href='" + std::to_string(c) + "'>Chapter " + std::to_string(c) + "</p>\n";
    xml += "</page></chapter>\n<chapter id='one'>\n";
    xml += "<page><img src='red.png'/><img src='green.png'/><img src='blue.png'/><p>Three pictures</p></page>\n";
    xml += "<page>";
    for (int i = 0; i < 6; ++i)
        xml += std::string("<img src='") + (i % 2 ? "green" : "red") + ".png'/>";
    xml += "<p>Six pictures</p></page>\n";
    xml += "<page><ref src='data/quillmoor.url'/><p>No pictures</p></page>\n</chapter>\n";
    for (int c = 2; c <= 8; ++c)
        xml += "<chapter id='c" + std::to_string(c) + "'><page><p>Chapter " + std::to_string(c) + "</p></page></chapter>\n";
    return xml + "</strategyguide>\n";
}

class StrategyGuideWidget : public CWidgetTest {
protected:
    void SetUp() override {
        CWidgetTest::SetUp();
        // An application that records scene changes, with the same pack and scene.
        app.reset();
        app.reset(new CGuideApp());
        app->pack.reset(new Orv::Internal::CFileSystemResourcePack(m_dir.string()));
        app->layers[Orv::SCENE] = scene.get();
        Orv::SetSceneHost(&host);
        m_window.reset(new CGameWindow(*app, 1366, 768));
        ASSERT_TRUE(m_window->Driver()) << "no OpenGL device (run under xvfb-run)";
        fs::create_directories(m_dir / "data/fonts");
        for (const char* font : {"script", "campanile32_en", "campanile26_en"})
            for (const char* ext : {".fnt", "_0.png"})
                fs::copy_file(fs::path(ORV_SOURCE_DIR) / "data/fonts" / (std::string(font) + ext),
                              m_dir / "data/fonts" / (std::string(font) + ext));
        for (const char* font : {"script", "campanile32_en", "campanile26_en"})
            Orv::CFontManager::LoadFont(font);
        AddPicture(1, "red.png", SColor(255, 255, 0, 0));
        AddPicture(2, "green.png", SColor(255, 0, 255, 0));
        AddPicture(3, "blue.png", SColor(255, 0, 0, 255));
        Orv::stratguide::ReleaseStrategyGuide();
    }
    void TearDown() override {
        Orv::stratguide::ReleaseStrategyGuide();
        scene.reset();
        Orv::CFontManager::Clear();
        m_window.reset();
        Orv::SetSceneHost(nullptr);
        CWidgetTest::TearDown();
    }
    CGuideApp& App() { return static_cast<CGuideApp&>(*app); }
    irr::video::IVideoDriver* Driver() { return m_window->Driver(); }

    void AddPicture(uint32_t n, const std::string& file, SColor c) {
        irr::video::IImage* img = Driver()->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(32, 32));
        img->fill(c);
        fs::create_directories(m_dir / kGuideFolder / "tex");
        ASSERT_TRUE(Driver()->writeImageToFile(img, irr::io::path((m_dir / kGuideFolder / "tex" / file).c_str())));
        img->drop();
        boost::shared_ptr<Orv::CTextureInfo> info(
            new Orv::CTextureInfo(Orv::TPathTemplate(std::string(kGuideFolder) + "/tex")));
        info->uid = Orv::GuidT<Orv::GUID_TEXTURE>(0, 0, 7, n);
        info->file = file;
        info->rawsz = Generated::TSize(32, 32);
        info->format = Generated::Format_png;
        app->gameData.m_sceneTextures.Set(info->uid, info);
    }
    void WriteGuide(const std::string& xml) {
        fs::create_directories(m_dir / kGuideFolder);
        std::ofstream(m_dir / kGuideFolder / "guide.xml") << xml;
    }
    Orv::CWidget* AddLayout(const std::string& id, float x, float y, float w, float h, bool visible = true) {
        Orv::CWidget* widget = scene->AddTop(Uid(uint32_t(100 + m_next++)), id);
        widget->SetPositionXY(x, y);
        widget->SetWidth(w);
        widget->SetHeight(h);
        widget->SetColor(Orv::TColor_t(255, 255, 255, 255));
        widget->SetVisible(visible);
        return widget;
    }
    // The guide widget over the whole screen.
    void AddGuideWidget() {
        guide = new CStrategyGuideWidget(scene.get(), nullptr, "strategyguide");
        guide->uid = Uid(99);
        guide->id = "guide";
        guide->SetWidth(1366.f);
        guide->SetHeight(768.f);
        guide->SetColor(Orv::TColor_t(255, 255, 255, 255));
        scene->GetWidgets().InsertBefore(guide, nullptr);
    }
    // The guide widget, then every layout widget (except the ids left out).
    CStrategyGuideWidget* MakeGuide(const std::set<std::string>& without = {}) {
        AddGuideWidget();
        struct Row {
            const char* id;
            float x, y, w, h;
            bool visible;
        } rows[] = {
            {"page_back", 100, 640, 40, 40, true},     {"page_forward", 200, 640, 40, 40, true},
            {"image_back", 700, 40, 40, 40, true},     {"image_forward", 700, 560, 40, 40, true},
            {"text", 60, 60, 500, 500, true},          {"text2", 100, 150, 400, 400, true},
            {"text1", 100, 100, 500, 450, true},       {"large_illustration", 850, 100, 300, 200, false},
            {"mini_illustration", 700, 100, 80, 60, true}, {"toc_roll", 300, 640, 40, 40, true},
            {"nav_toc", 300, 640, 40, 40, true},       {"btg_roll", 1200, 640, 60, 40, true},
            {"title", 100, 20, 200, 40, true},         {"mini_illustration1", 800, 600, 20, 20, true},
            {"mini_illustration2", 830, 600, 20, 20, true}, {"mini_illustration3", 860, 600, 20, 20, true},
            {"table_of_content_sheet", 50, 50, 600, 560, true}, {"reference", 400, 640, 40, 40, true},
        };
        for (const Row& r : rows)
            if (!without.count(r.id))
                layout[r.id] = AddLayout(r.id, r.x, r.y, r.w, r.h, r.visible);
        return guide;
    }
    // The guide widget with the layout widgets of the sample game's guide
    // scene, where its widgets.xml puts them (the guide itself at 0,0).
    void MakeSampleGuide() {
        AddGuideWidget();
        pugi::xml_document doc;
        const fs::path file = fs::path(ORV_SOURCE_DIR) / kGuideFolder / "widgets.xml";
        ASSERT_TRUE(doc.load_file(file.c_str())) << file;
        const pugi::xml_node book = doc.child("Scene").find_child_by_attribute("Widget", "id", "guide");
        ASSERT_TRUE(book) << file;
        for (pugi::xml_node w : book.children("Widget")) {
            float x = 0, y = 0, width = 0, height = 0;
            ASSERT_EQ(std::sscanf(w.attribute("xy").value(), "%f;%f", &x, &y), 2) << w.attribute("id").value();
            ASSERT_EQ(std::sscanf(w.attribute("size").value(), "%f;%f", &width, &height), 2) << w.attribute("id").value();
            layout[w.attribute("id").value()] =
                AddLayout(w.attribute("id").value(), x, y, width, height, std::string(w.attribute("vis").value()) == "True");
        }
    }
    // A frame with the guide drawn over a white screen.
    void Frame() {
        OrvTest::Begin2DFrame(Driver(), SColor(255, 255, 255, 255));
        guide->Draw(1);
        m_frame = OrvTest::ReadBackBuffer(Driver());
        Driver()->endScene();
    }
    // The pointer on a point; the next draw finds the link under it.
    void Point(float x, float y) {
        app->mouse[0] = x;
        app->mouse[1] = y;
    }
    void PointAt(const std::string& id, float dx = 5.f, float dy = 5.f) {
        const Orv::TRect r = layout.at(id)->GetScreenBoundingBox();
        Point(r.x + dx, r.y + dy);
    }
    // The middle of the paragraph i of the current page's first line.
    void PointAtParagraph(size_t i) {
        const auto page = Orv::stratguide::GetStrategyGuide()->GetCurrentChapter()->GetCurrentPage();
        const Orv::TRect text = layout.at("text")->GetScreenBoundingBox();
        float y = text.y;
        for (size_t k = 0; k < i; ++k)
            y += page->paragraphs[k].printer.GetTextHeight() + 10.f;
        Point(text.x + 20.f, y + page->paragraphs[i].printer.GetTextHeight() * 0.5f);
    }
    bool Click() { return guide->OnMouseClick(); }
    int ChapterIndex() { return Orv::stratguide::GetStrategyGuide()->GetCurrentChapterIndex(); }
    Orv::stratguide::details::TPagePtr CurrentPage() {
        return Orv::stratguide::GetStrategyGuide()->GetCurrentChapter()->GetCurrentPage();
    }
    int PageIndex() { return Orv::stratguide::GetStrategyGuide()->GetCurrentChapter()->currentPage; }

    template <class TTest>
    int Count(TTest test, int x0 = 0, int y0 = 0, int x1 = 1366, int y1 = 768) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(int(m_frame.height), y1); ++y)
            for (int x = std::max(0, x0); x < std::min(int(m_frame.width), x1); ++x)
                n += test(m_frame.Pixel(x, y));
        return n;
    }
    static bool LinkBlue(SColor c) { return c.getBlue() > 150 && c.getRed() < 110 && c.getGreen() < 110; }
    static bool Dark(SColor c) { return c.getRed() < 100 && c.getGreen() < 100 && c.getBlue() < 100; }

    CGuideHost host;
    std::unique_ptr<CGameWindow> m_window;
    OrvTest::TFrame m_frame;
    CStrategyGuideWidget* guide = nullptr;
    std::map<std::string, Orv::CWidget*> layout;
    int m_next = 0;
};

TEST_F(StrategyGuideWidget, FirstDrawLaysOutTheContentsAndChaptersTakeTheirOwnLayout) {
    WriteGuide(SampleBook());
    MakeGuide();
    EXPECT_FALSE(guide->GetClickable());
    Frame();
    EXPECT_TRUE(guide->GetClickable());
    ASSERT_EQ(Orv::stratguide::GetStrategyGuide()->GetChapters().size(), 9u);
    auto geometry = [&](const std::string& id) {
        Orv::CWidget* w = layout.at(id);
        return std::vector<float>{w->GetX(), w->GetY(), w->GetWidth(), w->GetHeight()};
    };
    // The book was loaded at the width "text" had before the contents' layout.
    EXPECT_EQ(CurrentPage()->paragraphs[0].printer.GetMaxWidth(), 500.f);
    EXPECT_EQ(geometry("text"), geometry("text1"));
    EXPECT_TRUE(layout["table_of_content_sheet"]->GetVisible());
    EXPECT_TRUE(layout["title"]->GetVisible());
    EXPECT_FALSE(layout["nav_toc"]->GetVisible());
    for (const char* id : {"toc_roll", "page_back", "page_forward"})
        EXPECT_FALSE(layout[id]->GetClickable()) << id;
    for (const char* id : {"mini_illustration1", "mini_illustration2", "mini_illustration3", "reference"})
        EXPECT_FALSE(layout[id]->GetVisible()) << id;

    guide->OpenChapter(1);
    EXPECT_EQ(geometry("text"), geometry("text2"));
    EXPECT_FALSE(layout["table_of_content_sheet"]->GetVisible());
    EXPECT_FALSE(layout["title"]->GetVisible());
    EXPECT_TRUE(layout["nav_toc"]->GetVisible());
    for (const char* id : {"toc_roll", "page_back", "page_forward"})
        EXPECT_TRUE(layout[id]->GetClickable()) << id;
    // "reference" shows on the page with a reference only; without a
    // script host it gets no click expression, and says so once.
    Frame();
    EXPECT_FALSE(layout["reference"]->GetVisible());
    Orv::stratguide::GetStrategyGuide()->GetCurrentChapter()->SetPage(2);
    Frame();
    Frame();
    EXPECT_TRUE(layout["reference"]->GetVisible());
    EXPECT_TRUE(layout["reference"]->GetClickExpressions().empty());
    EXPECT_EQ(LogCount(true, "StratGuide ERR: reference not opened"), 1u);

    guide->OpenChapter(0);
    EXPECT_EQ(geometry("text"), geometry("text1"));
    Frame();
    EXPECT_FALSE(layout["reference"]->GetVisible());
}

TEST_F(StrategyGuideWidget, ClickTable) {
    WriteGuide(SampleBook());
    MakeGuide();
    Frame();
    const std::string gateBox = std::string(CStrategyGuideWidget::kGateMessage) + " MESSAGE []";
    struct Row {
        const char* name;
        std::function<void()> point;  // where the pointer is for the draw and the click
        bool handled;
        int chapter, page, firstThumbnail, selected;
        bool large;
        size_t boxes;
        std::function<void()> before;  // state the row needs, set before its draw
    };
    auto at = [&](const char* id, float dx = 5.f, float dy = 5.f) { return [=] { PointAt(id, dx, dy); }; };
    auto mini = [&](int k) { return [=] { PointAt("mini_illustration", 10.f, 10.f + float(k) * (60.f + 44.f)); }; };
    const Row rows[] = {
        // The contents: the arrows are not clickable and a click beside any link does nothing.
        {"page forward on the contents", at("page_forward"), false, 0, 0, 0, -1, false, 0, nullptr},
        {"link to chapter 1", [&] { PointAtParagraph(0); }, false, 1, 0, 0, -1, false, 0, nullptr},
        {"page back on page 0", at("page_back"), false, 1, 0, 0, -1, false, 0, nullptr},
        {"three pictures: image forward does nothing", at("image_forward"), false, 1, 0, 0, -1, false, 0, nullptr},
        {"fourth thumbnail of three is empty", mini(3), false, 1, 0, 0, -1, false, 0, nullptr},
        {"second thumbnail", mini(1), true, 1, 0, 0, 1, true, 0, nullptr},
        {"any click closes the picture only", at("page_forward"), true, 1, 0, 0, -1, false, 0, nullptr},
        {"page forward", at("page_forward"), false, 1, 1, 0, -1, false, 0, nullptr},
        {"six pictures: image forward", at("image_forward"), false, 1, 1, 1, -1, false, 0, nullptr},
        {"image forward again", at("image_forward"), false, 1, 1, 2, -1, false, 0, nullptr},
        {"image forward at the end", at("image_forward"), false, 1, 1, 2, -1, false, 0, nullptr},
        {"fourth thumbnail shows picture 5", mini(3), true, 1, 1, 2, 5, true, 0, nullptr},
        {"closed again", at("image_back"), true, 1, 1, 2, -1, false, 0, nullptr},
        {"image back", at("image_back"), false, 1, 1, 1, -1, false, 0, nullptr},
        {"page forward to the last page", at("page_forward"), false, 1, 2, 0, -1, false, 0, nullptr},
        {"page forward on the last page", at("page_forward"), false, 1, 2, 0, -1, false, 0, nullptr},
        {"back to the contents", at("toc_roll"), false, 0, 0, 0, -1, false, 0, nullptr},
        {"chapter 8 before the visit", [&] { PointAtParagraph(7); }, true, 0, 0, 0, -1, false, 1, nullptr},
        {"chapter 8 after the visit", [&] { PointAtParagraph(7); }, false, 8, 0, 0, -1, false, 1,
         [&] { host.visited.insert(Orv::StringToGuid<Orv::GUID_SCENE>(CStrategyGuideWidget::kGateScene)); }},
        {"back to the game without a saved location", at("btg_roll"), false, 8, 0, 0, -1, false, 1,
         [&] { host.location.clear(); }},
        // The press that leaves the guide is the guide's own.
        {"back to the game", at("btg_roll"), true, 8, 0, 0, -1, false, 1, [&] { host.location = "KESTRA/HALL"; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.before)
            r.before();
        r.point();
        Frame();
        EXPECT_EQ(Click(), r.handled);
        EXPECT_EQ(ChapterIndex(), r.chapter);
        EXPECT_EQ(PageIndex(), r.page);
        EXPECT_EQ(CurrentPage()->firstThumbnail, r.firstThumbnail);
        EXPECT_EQ(CurrentPage()->selectedImage, r.selected);
        EXPECT_EQ(layout["large_illustration"]->GetVisible(), r.large);
        ASSERT_EQ(host.boxes.size(), r.boxes);
        if (r.boxes) {
            EXPECT_EQ(host.boxes.back(), gateBox);
        }
    }
    EXPECT_EQ(App().changes, std::vector<std::string>{"0 KESTRA/HALL"});
    EXPECT_EQ(LogCount(true, "StratGuide ERR: no scene to go back to"), 1u);
    // Leaving the chapter took it back to its first page, whose pictures it keeps.
    const auto chapter1 = Orv::stratguide::GetStrategyGuide()->GetChapters()[1];
    EXPECT_EQ(chapter1->currentPage, 0);
    EXPECT_EQ(chapter1->pages[0]->images.size(), 3u);
    EXPECT_TRUE(chapter1->pages[1]->images.empty());
}

// A link that opens a chapter does not end the click: a "btg_roll" lying
// over the link still asks for the way back to the game, which makes the
// press a handled one.
TEST_F(StrategyGuideWidget, ClickOnALinkStillReachesTheButtonsUnderIt) {
    WriteGuide(SampleBook());
    MakeGuide();
    Frame();
    PointAtParagraph(0);
    const Orv::TRect text = layout["text"]->GetScreenBoundingBox();
    Orv::CWidget* back = layout["btg_roll"];
    back->SetPositionXY(text.x, text.y);
    back->SetWidth(text.w);
    back->SetHeight(60.f);
    Frame();
    EXPECT_TRUE(Click());
    EXPECT_EQ(ChapterIndex(), 1);
    EXPECT_EQ(App().changes, std::vector<std::string>{"0 KESTRA/HALL"});
}

TEST_F(StrategyGuideWidget, HoveredLinkIsRedrawnBlueOnePixelUpAndLeft) {
    WriteGuide(SampleBook());
    MakeGuide();
    Point(1300.f, 700.f);
    Frame();
    EXPECT_EQ(guide->GetHoveredLink(), -1);
    const Orv::TRect text = layout["text"]->GetScreenBoundingBox();
    EXPECT_EQ(Count(LinkBlue), 0);
    const int dark = Count(Dark, int(text.x), int(text.y), int(text.x + text.w), int(text.y + text.h));
    EXPECT_GT(dark, 200);  // eight lines of dark red text

    PointAtParagraph(2);
    Frame();
    EXPECT_EQ(guide->GetHoveredLink(), 3);
    // Blue only on the third line, shifted up and left by one pixel: its
    // topmost blue row lies one above the topmost dark row drawn before.
    const auto page = CurrentPage();
    const float h = page->paragraphs[0].printer.GetTextHeight() + 10.f;
    const int lineTop = int(text.y + 2 * h);
    EXPECT_GT(Count(LinkBlue, int(text.x) - 1, lineTop - 1, int(text.x + text.w), int(lineTop + h - 10.f)), 30);
    EXPECT_EQ(Count(LinkBlue, 0, 0, 1366, lineTop - 1), 0);
    EXPECT_EQ(Count(LinkBlue, 0, int(lineTop + h), 1366, 768), 0);
    // The blue copy starts one pixel left of the text's left edge.
    int leftmostBlue = 1366, leftmostDark = 1366;
    for (int y = lineTop - 1; y < int(lineTop + h - 10.f); ++y)
        for (int x = 0; x < 1366; ++x) {
            if (LinkBlue(m_frame.Pixel(x, y)))
                leftmostBlue = std::min(leftmostBlue, x);
        }
    Point(1300.f, 700.f);
    Frame();
    for (int y = lineTop - 1; y < int(lineTop + h - 10.f); ++y)
        for (int x = 0; x < 1366; ++x)
            if (Dark(m_frame.Pixel(x, y)))
                leftmostDark = std::min(leftmostDark, x);
    EXPECT_EQ(leftmostBlue, leftmostDark - 1);
}

TEST_F(StrategyGuideWidget, PageCounterOnChaptersOnly) {
    WriteGuide(SampleBook());
    MakeGuide();
    Frame();
    // The counter's region: from (340, 590) to the right and down.
    auto counter = [&] { return Count(Dark, 330, 585, 480, 630); };
    EXPECT_EQ(counter(), 0);
    guide->OpenChapter(1);
    Frame();
    const int first = counter();
    EXPECT_GT(first, 30);
    const OrvTest::TFrame page1 = m_frame;
    PointAt("page_forward");
    Frame();
    Click();
    Frame();
    EXPECT_EQ(PageIndex(), 1);
    int changed = 0;
    for (int y = 585; y < 630; ++y)
        for (int x = 330; x < 480; ++x)
            changed += m_frame.Pixel(x, y).color != page1.Pixel(x, y).color;
    EXPECT_GT(changed, 10);
    EXPECT_EQ(Count(Dark, 0, 585, 338, 630), 0);  // nothing left of the fixed point
    // Both counters read exactly as "1 / 3" and "2 / 3" printed in black
    // with "campanile26_en" at (340, 590).
    auto printed = [&](const std::string& text) {
        Orv::COneLineTextPrinter printer("campanile26_en");
        printer.SetText(text);
        OrvTest::Begin2DFrame(Driver(), SColor(255, 255, 255, 255));
        printer.Print(340.f, 590.f, 0xFF000000);
        OrvTest::TFrame f = OrvTest::ReadBackBuffer(Driver());
        Driver()->endScene();
        return f;
    };
    auto differences = [](const OrvTest::TFrame& a, const OrvTest::TFrame& b) {
        int n = 0;
        for (int y = 560; y < 636; ++y)
            for (int x = 300; x < 600; ++x)
                n += a.Pixel(x, y).color != b.Pixel(x, y).color;
        return n;
    };
    const OrvTest::TFrame oneOfThree = printed("1 / 3"), twoOfThree = printed("2 / 3");
    EXPECT_EQ(differences(page1, oneOfThree), 0);
    EXPECT_EQ(differences(m_frame, twoOfThree), 0);
    EXPECT_GT(differences(page1, twoOfThree), 10);
}

TEST_F(StrategyGuideWidget, ThumbnailsAndTheLargePicture) {
    WriteGuide(SampleBook());
    MakeGuide();
    Frame();
    guide->OpenChapter(1);
    Frame();
    auto red = [](SColor c) { return c.getRed() > 240 && c.getGreen() < 20 && c.getBlue() < 20; };
    auto pale = [](SColor c) { return c.getRed() > 240 && c.getGreen() > 110 && c.getGreen() < 150 && c.getBlue() < 150; };
    auto green = [](SColor c) { return c.getGreen() > 240 && c.getRed() < 20 && c.getBlue() < 20; };
    auto paleGreen = [](SColor c) { return c.getGreen() > 240 && c.getRed() > 110 && c.getRed() < 150; };
    auto blue = [](SColor c) { return c.getBlue() > 240 && c.getRed() < 20 && c.getGreen() < 20; };
    // Three thumbnails filling their frames, 104 pixels apart; nothing large.
    EXPECT_EQ(Count(red, 700, 100, 780, 160), 80 * 60);
    EXPECT_EQ(Count(green, 700, 204, 780, 264), 80 * 60);
    EXPECT_EQ(Count(blue, 700, 308, 780, 368), 80 * 60);
    EXPECT_EQ(Count(blue, 700, 412, 780, 472), 0);
    EXPECT_EQ(Count(blue, 850, 100, 1150, 300) + Count(green, 850, 100, 1150, 300), 0);

    PointAt("mini_illustration", 10.f, 10.f + 104.f);
    EXPECT_TRUE(Click());
    Frame();
    // The selected thumbnail at alpha 128 over white, the large one at full strength.
    EXPECT_EQ(Count(paleGreen, 700, 204, 780, 264), 80 * 60);
    EXPECT_EQ(Count(green, 850, 100, 1150, 300), 300 * 200);
    EXPECT_EQ(Count(red, 700, 100, 780, 160), 80 * 60);

    EXPECT_TRUE(Click());
    Frame();
    EXPECT_EQ(Count(green, 850, 100, 1150, 300), 0);
    EXPECT_EQ(Count(green, 700, 204, 780, 264), 80 * 60);
    EXPECT_EQ(Count(pale), 0);

    // Six pictures (red and green by turns): four thumbnails, then, after
    // "image_forward", the four from the second on.
    PointAt("page_forward");
    Frame();
    Click();
    Frame();
    ASSERT_EQ(PageIndex(), 1);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Count(k % 2 ? green : red, 700, 100 + 104 * k, 780, 160 + 104 * k), 80 * 60) << k;
    EXPECT_EQ(Count(red, 700, 516, 780, 768) + Count(green, 700, 516, 780, 768), 0);
    PointAt("image_forward");
    Frame();
    Click();
    Frame();
    ASSERT_EQ(CurrentPage()->firstThumbnail, 1);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Count(k % 2 ? red : green, 700, 100 + 104 * k, 780, 160 + 104 * k), 80 * 60) << k;
    EXPECT_EQ(Count(red, 700, 516, 780, 768) + Count(green, 700, 516, 780, 768), 0);
}

// The large picture is a card in all but name: the scene host hears when it
// comes up and when it goes, as of a scene loaded or removed, so that only
// a press made while it shows closes it (not the second press of the double
// click that opened it). The guide's other clicks change no screen.
TEST_F(StrategyGuideWidget, TheLargePictureComingUpOrGoingIsANewScreen) {
    WriteGuide(SampleBook());
    MakeGuide();
    Frame();
    guide->OpenChapter(1);
    auto mini = [&](int k) { return [=] { PointAt("mini_illustration", 10.f, 10.f + float(k) * (60.f + 44.f)); }; };
    struct Row {
        const char* name;
        std::function<void()> point;
        bool large;
        int screenChanges;  // since the chapter opened
    } rows[] = {
        {"a thumbnail's place without a picture", mini(3), false, 0},
        {"the second thumbnail: its picture comes up", mini(1), true, 1},
        {"a click on the thumbnail again closes it", mini(1), false, 2},
        {"page back on the first page", [&] { PointAt("page_back"); }, false, 2},
        {"the first thumbnail", mini(0), true, 3},
        {"a click anywhere closes it", [&] { PointAt("page_forward"); }, false, 4},
        {"page forward", [&] { PointAt("page_forward"); }, false, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        r.point();
        Frame();
        Click();
        EXPECT_EQ(layout["large_illustration"]->GetVisible(), r.large);
        EXPECT_EQ(host.screenChanges, r.screenChanges);
    }
    EXPECT_EQ(PageIndex(), 1);
}

TEST_F(StrategyGuideWidget, EmptyBookDrawsTheFramesOnly) {
    WriteGuide("<book/>");
    MakeGuide();
    guide->SetImage(AddPlainTexture(*app, m_dir, 20, "frame.png", 16, 16, SColor(255, 0, 0, 255)));
    Frame();
    EXPECT_GT(Count([](SColor c) { return c.getBlue() > 240 && c.getRed() < 20; }), 1300 * 700);
    EXPECT_TRUE(LogHas(true, "ERR strategy guide bad XML root node: data/locations/MISC/STRATEGYGUIDE/guide.xml"));
    PointAt("page_forward");
    EXPECT_FALSE(Click());
    EXPECT_EQ(ChapterIndex(), 0);
}

TEST_F(StrategyGuideWidget, MissingLayoutWidgetsAreReportedOnceAndTheirStepsLeftOut) {
    WriteGuide(SampleBook());
    MakeGuide({"text", "mini_illustration", "table_of_content_sheet", "page_forward", "large_illustration"});
    Frame();
    Frame();
    for (const char* id : {"text", "mini_illustration", "table_of_content_sheet", "page_forward", "large_illustration"})
        EXPECT_EQ(LogCount(true, std::string("StratGuide ERR: no widget '") + id + "'"), 1u) << id;
    EXPECT_EQ(LogCount(true, "StratGuide ERR: no widget"), 5u);
    // Without a sheet the counter shows on the contents too; the book loaded
    // at the guide's own width.
    EXPECT_GT(Count(Dark, 330, 585, 480, 630), 30);
    guide->OpenChapter(1);
    Frame();
    PointAt("image_forward");
    EXPECT_FALSE(Click());
    EXPECT_EQ(PageIndex(), 0);
}

// The sample game's own book, fonts and page layout: on every page each
// paragraph's lines are parted by a row without ink somewhere between one
// line's baseline and the next's, so no descender runs into the letters
// below it; and every page's text ends inside its text box.
TEST_F(StrategyGuideWidget, LinesOfTheSampleGuideNeverTouch) {
    fs::create_directories(m_dir / kGuideFolder);
    fs::copy_file(fs::path(ORV_SOURCE_DIR) / kGuideFolder / "guide.xml", m_dir / kGuideFolder / "guide.xml");
    MakeSampleGuide();
    Frame();
    const auto& chapters = Orv::stratguide::GetStrategyGuide()->GetChapters();
    ASSERT_GT(chapters.size(), 1u);
    // Anything off the white screen, the faintest edge of a glyph included.
    auto ink = [](SColor c) { return c.getRed() < 250 || c.getGreen() < 250 || c.getBlue() < 250; };
    int parted = 0;
    for (size_t c = 0; c < chapters.size(); ++c) {
        guide->OpenChapter(int(c));
        for (size_t p = 0; p < chapters[c]->pages.size(); ++p) {
            chapters[c]->SetPage(int(p));
            Frame();
            const Orv::TRect box = layout.at("text")->GetScreenBoundingBox();
            auto inkRow = [&](int row) { return Count(ink, int(box.x), row, int(box.x + box.w), row + 1) > 0; };
            float y = box.y;
            for (auto& para : CurrentPage()->paragraphs) {
                Orv::CWordWrapTextPrinter& printer = para.printer;
                const std::string where = chapters[c]->id + " page " + std::to_string(p) + ": " + printer.GetText();
                ASSERT_NE(printer.GetFont(), nullptr) << where;
                const float step = float(printer.GetFont()->GetSize()) * printer.scale + printer.lineSpacing;
                const Orv::CBitmapFont::TGlyph& x = printer.GetFont()->GetGlyphs().at('x');
                const float baseline = float(x.yoffset + x.height) * printer.scale;
                const int lines = int(printer.GetTextHeight() / step + 0.5f);
                for (int k = 0; k + 1 < lines; ++k) {
                    const int from = int(y + float(k) * step + baseline);
                    const int to = int(y + float(k + 1) * step + baseline);
                    bool clear = false;
                    for (int row = from; row < to && !clear; ++row)
                        clear = !inkRow(row);
                    EXPECT_TRUE(clear) << where << " (lines " << k << " and " << k + 1 << ")";
                    parted += clear;
                }
                y += printer.GetTextHeight() + 10.f;
            }
            EXPECT_LE(y - 10.f, box.y + box.h) << chapters[c]->id << " page " << p;
        }
    }
    // The sample's chapters wrap their paragraphs over many lines.
    EXPECT_GT(parted, 20);
}

} // namespace
