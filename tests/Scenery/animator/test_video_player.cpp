// The video player on real clips from tools/make-video: conversion, timing on
// the scene clock, header errors, damaged and cut clips, the end of a clip,
// and one frame drawn by OpenGL (run under xvfb-run).
#include "Scenery/widget/WidgetTestSupport.h"

#include <cstring>

#include "Scenery/animator/VideoPlayerAnimator.h"
#include "VideoClips.h"
#include "resources/Sprite.h"
#include "support/FrameCapture.h"
#include "support/TestDevice.h"
#include "tools/make-video/ClipPattern.h"

namespace {

using namespace WidgetTest;
using namespace VideoTest;
using Orv::CVideoPlayerAnimator;
using Orv::CWidget;
using Orv::XVideoError;

// A widget and the test share each player, so a test can still ask it for counts and state after
// the widget has dropped it.
typedef boost::shared_ptr<CVideoPlayerAnimator> TPlayerPtr;

// ------------------------------------------------------------------ conversion

struct TConversion {
    // The plane samples come first, then the expected bytes in the order they lie in the output:
    // blue, green, red.
    uint8_t y, u, v;
    uint8_t b, g, r;
};

TEST(VideoConversion, StudioRangeToBgraWithClampingAtThePictureOffset) {
    // Luma is scaled from 16..235 to 0..255 before the chroma is added. For 200, 128, 240 the luma
    // gives 1.164 * 184 = 214; red gains 1.596 * 112 = 179, making 393 and so 255, while green
    // loses 0.813 * 112 = 91, leaving 123.
    const TConversion cases[] = {
        {16, 128, 128, 0, 0, 0},        // black
        {235, 128, 128, 255, 255, 255}, // white
        {200, 128, 240, 214, 123, 255}, // red clamped from 393
        {16, 128, 0, 0, 104, 0},        // red below 0
        {235, 255, 128, 255, 205, 255}, // blue clamped from 511
    };
    for (const TConversion& c : cases) {
        // A 2 x 2 picture at (2, 2) of a 6 x 4 plane; one chroma sample
        // covers it. Everything outside it holds other values.
        uint8_t y[4 * 6], u[2 * 3], v[2 * 3];
        // The filler differs from each case's samples, so a read at the wrong offset gives a wrong
        // colour rather than the right one by luck.
        std::memset(y, 0xee, sizeof y);
        std::memset(u, 0, sizeof u);
        std::memset(v, 0, sizeof v);
        for (int row = 2; row < 4; ++row)
            for (int col = 2; col < 4; ++col)
                y[row * 6 + col] = c.y;
        // Chroma is halved both ways, so the luma block at column 2, row 2 falls on chroma column
        // 1, row 1, in rows of 3 samples.
        u[1 * 3 + 1] = c.u;
        v[1 * 3 + 1] = c.v;
        // Each plane carries its row length and then its halvings across and down: 0 for the
        // full-size luma, 1 for the chroma.
        const Orv::TYuvPlane py{y, 6, 0, 0}, pu{u, 3, 1, 1}, pv{v, 3, 1, 1};
        // Two rows of 12 bytes: 8 for the two pixels and 4 of padding, which the conversion must
        // not touch.
        uint8_t out[2 * 12];
        std::memset(out, 0xcd, sizeof out);
        // After the planes come the picture's left and top, then its width and height, then the
        // target and its bytes per row.
        Orv::ConvertYuvToBgra(py, pu, pv, 2, 2, 2, 2, out, 12);
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 2; ++col) {
                const uint8_t* p = out + row * 12 + col * 4;
                EXPECT_EQ(c.b, p[0]) << int(c.y) << "," << int(c.u) << "," << int(c.v);
                EXPECT_EQ(c.g, p[1]) << int(c.y) << "," << int(c.u) << "," << int(c.v);
                EXPECT_EQ(c.r, p[2]) << int(c.y) << "," << int(c.u) << "," << int(c.v);
                EXPECT_EQ(255, p[3]);
            }
            // The rest of each row (the texture's pitch) is left alone.
            for (int k = 8; k < 12; ++k)
                EXPECT_EQ(0xcd, out[row * 12 + k]);
        }
    }
}

TEST(VideoConversion, APictureAtAnOddColumnTakesEachPixelsOwnChromaSample) {
    // Columns 1, 2 and 3 of white luma: column 1 lies under chroma sample 0
    // (neutral), columns 2 and 3 under sample 1 (strong blue).
    const uint8_t y[2 * 4] = {235, 235, 235, 235, 235, 235, 235, 235};
    // One chroma row serves both luma rows, since rows 0 and 1 both halve to 0.
    const uint8_t u[2] = {128, 255}, v[2] = {128, 128};
    const Orv::TYuvPlane py{y, 4, 0, 0}, pu{u, 2, 1, 1}, pv{v, 2, 1, 1};
    uint8_t out[2 * 12];
    // The column in the plane, not in the picture, picks the chroma sample: 1 / 2 = 0, 2 / 2 = 1
    // and 3 / 2 = 1. Counting pairs from the picture's left edge would give column 2 the neutral
    // sample and turn its green from 205 to 255.
    Orv::ConvertYuvToBgra(py, pu, pv, 1, 0, 3, 2, out, 12);
    for (int row = 0; row < 2; ++row) {
        const uint8_t* p = out + row * 12;
        EXPECT_EQ((std::vector<int>{255, 255, 255, 255, 255, 205, 255, 255, 255, 205, 255, 255}),
                  std::vector<int>(p, p + 12))
            << row;
    }
}

// ------------------------------------------------------------ on a widget

class VideoPlayer : public CWidgetTest {
protected:
    // The place on disk of the clip that Player() names relative to the base folder; the two must
    // keep the same folder and extension.
    std::filesystem::path ClipFile(const std::string& name) const { return m_dir / "data/video" / (name + ".ogv"); }
    static TPlayerPtr Player(const std::string& animatorName, const std::string& clip) {
        return TPlayerPtr(
            new CVideoPlayerAnimator(animatorName, Orv::TPathTemplate("data/video") / (clip + ".ogv"), 1));
    }
    // Every call adds another top widget at the same place, 100 x 60 at (10, 10). The drawing
    // tests rely on these numbers for their pixel positions.
    CWidget* Screen() {
        CWidget* w = scene->AddTop(Uid(++m_widgets));
        w->SetVisible(true);
        w->SetPositionXY(10.f, 10.f);
        w->SetWidth(100.f);
        w->SetHeight(60.f);
        w->SetColor(Orv::TColor_t(255, 255, 255, 255));
        return w;
    }
    // Raised before use, so the ids start at 1 and no two widgets of a test share one.
    int m_widgets = 0;
};

// The period is in whole milliseconds, rounded down: 30000/1001 frames a second is 33.37 ms a
// frame, held as 33.
struct TRate {
    const char* rate;
    uint64_t period;
};

TEST_F(VideoPlayer, DecodesOncePerFramePeriodOnTheSceneClockWithoutCatchingUp) {
    for (const TRate& r : {TRate{"25/1", 40}, TRate{"30000/1001", 33}}) {
        MakeClip(ClipFile("rate"), {"--width", "32", "--height", "16", "--frames", "10", "--rate", r.rate});
        TPlayerPtr p = Player("", "rate");
        Screen()->AddRenderAnimator(p);
        EXPECT_EQ(r.period, p->GetFramePeriod()) << r.rate;
        EXPECT_THROW(p->Clone(), Orv::XAbstractMethodCall);
        EXPECT_EQ(0, p->GetAnimatorType());
        EXPECT_EQ(-1, p->GetAnimatedField());
        // Draw passes every 16 ms: a decode on the first pass at or after a
        // whole period since the last one.
        std::vector<uint64_t> decodedAt;
        // Both rates give the same passes. At 40 ms the decodes fall due at 40, 88 and 136; at 33
        // ms at 33, 81 and 129. The next multiples of 16 are 48, 96 and 144 each time, because the
        // period is counted from the pass that decoded, not from the ideal time.
        for (uint64_t t = 0; t <= 160; t += 16) {
            const uint32_t before = p->GetDecodedFrames();
            EXPECT_TRUE(p->Update(t));
            if (p->GetDecodedFrames() != before)
                decodedAt.push_back(t);
        }
        EXPECT_EQ((std::vector<uint64_t>{48, 96, 144}), decodedAt) << r.rate;
        // A long stall costs one decode, not the frames missed.
        p->Update(1000);
        EXPECT_EQ(4u, p->GetDecodedFrames()) << r.rate;
        // The stall moves the time base to 1000, so the pass at 1016 is too early and the next
        // decode is due one period after 1000.
        EXPECT_EQ(1000u, p->GetLastFrameTime());
        p->Update(1016);
        EXPECT_EQ(4u, p->GetDecodedFrames()) << r.rate;
        p->Update(1000 + r.period);
        EXPECT_EQ(5u, p->GetDecodedFrames()) << r.rate;
        // The low bits of a Theora granule position count the frames since the last key frame.
        // Five pictures are decoded and the first is the key frame, so the count is 4.
        EXPECT_EQ(4, p->GetLastGranule() & 63) << r.rate;  // frame 4 since the key frame
    }
}

struct THeaderCase {
    // A label for failure messages, the options added to the common ones, and the exact text the
    // exception must carry.
    const char* what;
    std::vector<std::string> options;
    const char* error;
};

TEST_F(VideoPlayer, BrokenHeadersThrowAndNothingIsAttached) {
    const THeaderCase cases[] = {
        {"cut inside the headers", {"--cut", "100"}, "End of file while searching for codec headers"},
        {"a lost header page", {"--drop-page", "1"}, "Parsing Theora stream headers - corrupt stream? #1"},
        {"a damaged comment header", {"--damage-header", "2"}, "Parsing Theora stream headers - corrupt stream? #2"},
        {"a damaged setup header", {"--damage-header", "3"}, "Parsing Theora stream headers - corrupt stream? #2"},
        {"wider than any texture",
         {"--width", "4112", "--height", "16", "--frames", "1"},
         "Parsing Theora stream headers - corrupt stream? #2"},
    };
    int n = 0;
    for (const THeaderCase& c : cases) {
        // A name of its own for each case keeps the log check below from matching the line of an
        // earlier clip.
        const std::string name = "broken" + std::to_string(++n);
        std::vector<std::string> options{"--frames", "3", "--width", "32", "--height", "16"};
        // The case's options go after the common ones, so a repeated option such as the width of
        // 4112 follows the 32 it replaces.
        options.insert(options.end(), c.options.begin(), c.options.end());
        MakeClip(ClipFile(name), options);
        CWidget* w = Screen();
        // The message has to be compared as well as the type, hence a try block. ADD_FAILURE does
        // not throw, so a clip that loads is reported and the loop goes on to the next case.
        try {
            w->AddRenderAnimator(Player("named", name));
            ADD_FAILURE() << c.what << ": no error";
        } catch (const XVideoError& e) {
            EXPECT_STREQ(c.error, e.what()) << c.what;
        }
        // The throw must leave the widget as it was, with no half-opened player in its list.
        EXPECT_EQ(0u, w->GetRenderAnimatorCount()) << c.what;
        EXPECT_TRUE(LogHas(true, "data/video/" + name + ".ogv")) << c.what;
    }
}

// Unlike broken headers, these clips do not throw: the problem is logged on attaching, and the
// player ends at its first update.
TEST_F(VideoPlayer, AClipWithoutPicturesEndsAtItsFirstUpdate) {
    MakeVorbisOnly(ClipFile("sound"));
    std::filesystem::create_directories(m_dir / "data/video");
    OrvTest::WriteWholeFile(ClipFile("empty"), "");
    MakeClip(ClipFile("noheader"), {"--frames", "3", "--width", "32", "--height", "16", "--damage-header", "1"});
    // libtheora itself refuses a first header with a rate numerator of 0.
    MakeClip(ClipFile("norate"), {"--frames", "3", "--width", "32", "--height", "16", "--zero-rate"});
    // A real clip beside the base folder is out of reach of a name with "..".
    const std::string outside = m_dir.filename().string() + "-outside";
    MakeClip(m_dir.parent_path() / (outside + ".ogv"), {"--frames", "3", "--width", "32", "--height", "16"});
    // Three steps up lead from data/video through data and the base folder to its parent, where
    // the clip really exists. A player that followed the dots would find pictures and fail the
    // checks below.
    const std::string escape = "../../../" + outside;
    for (const std::string& name : {std::string("missing"), std::string("empty"), std::string("sound"),
                                    std::string("noheader"), std::string("norate"), escape}) {
        // The scene is shared by all the cases, so the names reported by the one before must go
        // first.
        scene->finished.clear();
        CWidget* w = Screen();
        TPlayerPtr p = Player("end_" + name, name);
        w->AddRenderAnimator(p);
        EXPECT_TRUE(LogHas(true, "data/video/" + name + ".ogv")) << name;
        EXPECT_FALSE(p->HasVideo()) << name;
        EXPECT_FALSE(p->GetFrameSprite()) << name;
        EXPECT_EQ(0u, p->GetFramePeriod()) << name;
        scene->clock = 1000;
        // One draw is enough: the player asks to be removed, and its end is reported by name
        // although no picture was shown.
        w->Draw(1000);
        EXPECT_EQ(0u, w->GetRenderAnimatorCount()) << name;
        EXPECT_EQ(std::vector<std::string>{"end_" + name}, scene->finished) << name;
    }
    // This clip lies beside the test's own folder, so it is removed by hand.
    std::filesystem::remove(m_dir.parent_path() / (outside + ".ogv"));
}

TEST_F(VideoPlayer, TheEndIsReportedOnceForANamedPlayerAndTheLastPictureStays) {
    MakeClip(ClipFile("short"), {"--frames", "3", "--width", "32", "--height", "16"});
    // The unnamed player has to come first: neither the list of finished names nor the log is
    // cleared between the rounds, and both must still be empty of ends when it is checked.
    for (const std::string name : {"", "movie_end"}) {
        CWidget* w = Screen();
        TPlayerPtr p = Player(name, "short");
        w->AddRenderAnimator(p);
        // The three pictures are used up by 120; the passes on to 400 would show an end reported
        // more than once.
        for (uint64_t t = 40; t <= 400; t += 40) {
            scene->clock = t;
            w->Draw(t);
        }
        EXPECT_EQ(3u, p->GetDecodedFrames());
        EXPECT_TRUE(p->IsFinished());
        // The player stays on the widget, holding its last picture.
        EXPECT_EQ(1u, w->GetRenderAnimatorCount());
        if (name.empty()) {
            EXPECT_TRUE(scene->finished.empty());
        } else {
            EXPECT_EQ(std::vector<std::string>{name}, scene->finished);
        }
        EXPECT_EQ(name.empty() ? 0u : 1u, LogCount(false, "stop anim with name"));
    }
}

TEST_F(VideoPlayer, ACutClipPlaysWhatItHoldsAndADamagedPacketEndsIt) {
    // Cut half way through the pictures (a one-frame clip measures the headers).
    MakeClip(ClipFile("one"), {"--frames", "1", "--width", "64", "--height", "32"});
    MakeClip(ClipFile("whole"), {"--frames", "40", "--width", "64", "--height", "32"});
    // This size is the headers plus one picture, so the cut computed from it lies beyond the
    // headers and the clip still opens. Both clips need the same picture size for that.
    const auto headers = std::filesystem::file_size(ClipFile("one"));
    const auto size = std::filesystem::file_size(ClipFile("whole"));
    MakeClip(ClipFile("cut"), {"--frames", "40", "--width", "64", "--height", "32", "--cut",
                               std::to_string(headers + (size - headers) / 2)});
    // The tool counts frames from 0, so 5 is the sixth packet.
    MakeClip(ClipFile("damaged"), {"--frames", "40", "--width", "64", "--height", "32", "--damage-frame", "5"});

    TPlayerPtr cut = Player("cut_end", "cut");
    TPlayerPtr damaged = Player("damaged_end", "damaged");
    Screen()->AddRenderAnimator(cut);
    Screen()->AddRenderAnimator(damaged);
    // Fifty passes of one period each for forty pictures, enough for either clip to reach its end.
    // Update keeps returning true after that, so the players would stay attached.
    for (uint64_t t = 40; t <= 40 * 50; t += 40) {
        EXPECT_TRUE(cut->Update(t));
        EXPECT_TRUE(damaged->Update(t));
    }
    // Pictures take differing numbers of bytes, so half the data gives no exact count, only
    // limits. More than 5 also keeps this clip running long enough to end after the damaged one.
    EXPECT_GT(cut->GetDecodedFrames(), 5u);
    EXPECT_LT(cut->GetDecodedFrames(), 40u);
    EXPECT_TRUE(cut->IsFinished());
    // The sixth packet is refused: frame 6 is named, and nothing after it decodes.
    EXPECT_EQ(6u, damaged->GetDecodedFrames());
    EXPECT_TRUE(damaged->IsFinished());
    EXPECT_TRUE(LogHas(true, "data/video/damaged.ogv, frame 6")) << ::testing::PrintToString(Errors());
    // The order follows from when each clip ended: within a pass the cut clip is updated first,
    // yet its name comes last.
    EXPECT_EQ((std::vector<std::string>{"damaged_end", "cut_end"}), scene->finished);
}

// ------------------------------------------------------------ drawn frames

class VideoPlayerDraw : public VideoPlayer {
protected:
    void SetUp() override {
        VideoPlayer::SetUp();
        // The window is built on the app that the base SetUp makes, so it comes after that call.
        m_window.reset(new CGameWindow(*app, 128, 96));
        ASSERT_TRUE(m_window->Driver()) << "no OpenGL device (run under xvfb-run)";
        // Power-of-two textures: a 100 x 60 picture gets a 128 x 64 texture.
        m_window->Driver()->disableFeature(irr::video::EVDF_TEXTURE_NPOT);
    }
    void TearDown() override {
        // The scene goes before the window because its widgets' players hold textures made by the
        // window's driver.
        scene.reset();
        m_window.reset();
        VideoPlayer::TearDown();
    }
    // Draws the widget alone on black at time t. Each call is also one update of the player, so
    // calling it moves the clip on.
    OrvTest::TFrame Frame(CWidget* w, uint64_t t) {
        irr::video::IVideoDriver* d = app->device->getVideoDriver();
        OrvTest::Begin2DFrame(d, irr::video::SColor(255, 0, 0, 0));
        scene->clock = t;
        w->Draw(t);
        // The pixels are read before endScene, which presents the buffer and may leave its
        // contents undefined.
        OrvTest::TFrame f = OrvTest::ReadBackBuffer(d);
        d->endScene();
        return f;
    }
    // Share of the picture's pixels within 8 of the pattern's frame f.
    static double Match(const OrvTest::TFrame& frame, unsigned f, unsigned count) {
        unsigned good = 0;
        for (unsigned y = 0; y < 60; ++y) {
            for (unsigned x = 0; x < 100; ++x) {
                const ClipPattern::TRgb c = ClipPattern::At(f, count, x, y, 100, 60);
                // The pattern is asked for in picture coordinates; the widget's corner at (10, 10)
                // is added only for the screen.
                if (OrvTest::Near(frame.Pixel(int(x) + 10, int(y) + 10), irr::video::SColor(255, c.r, c.g, c.b), 8))
                    ++good;
            }
        }
        // 6000 is 100 * 60. The callers ask for more than 0.9 rather than all, as lossy coding
        // shifts some pixels.
        return good / 6000.0;
    }

    std::unique_ptr<CGameWindow> m_window;
};

TEST_F(VideoPlayerDraw, ThePictureFillsTheWidgetFadedOutItStillDecodesAndTheLastOneStays) {
    // 100 x 60 is coded as 112 x 64 with the picture at (6, 2).
    MakeClip(ClipFile("bands"), {"--frames", "4", "--width", "100", "--height", "60"});
    CWidget* w = Screen();
    TPlayerPtr p = Player("bands_end", "bands");
    w->AddRenderAnimator(p);
    ASSERT_TRUE(p->GetFrameSprite() && p->GetFrameSprite()->GetTexture());
    // The texture is wider than the picture, so drawing must use only the 100 x 60 part that the
    // player reports.
    EXPECT_EQ(128u, p->GetFrameSprite()->GetTexture()->getSize().Width);
    EXPECT_EQ(100u, p->GetFrameWidth());
    EXPECT_EQ(60u, p->GetFrameHeight());

    OrvTest::TFrame f = Frame(w, 40);
    EXPECT_GT(Match(f, 0, 4), 0.9);
    for (unsigned band = 0; band < 4; ++band) {
        const ClipPattern::TRgb c = ClipPattern::kBands[band];
        EXPECT_TRUE(OrvTest::Near(f.Pixel(10 + int(ClipPattern::BandCentreX(band, 100)), 10 + int(ClipPattern::BandCentreY(60))),
                                  irr::video::SColor(255, c.r, c.g, c.b), 8))
            << band;
    }
    // Both points lie just outside the widget, which covers 10 to 110 across and 10 to 70 down.
    EXPECT_TRUE(OrvTest::Near(f.Pixel(5, 5), irr::video::SColor(255, 0, 0, 0), 0));
    EXPECT_TRUE(OrvTest::Near(f.Pixel(115, 75), irr::video::SColor(255, 0, 0, 0), 0));

    w->SetAlpha(4);
    f = Frame(w, 80);
    EXPECT_EQ(2u, p->GetDecodedFrames());
    // With a tolerance of 0 the pixel must be untouched black: even alpha 4 could leave a trace of
    // up to 4 in a channel.
    EXPECT_TRUE(OrvTest::Near(f.Pixel(60, 30), irr::video::SColor(255, 0, 0, 0), 0));

    w->SetAlpha(255);
    // Only moves the clip on to its third picture; the pixels are not needed.
    Frame(w, 120);
    f = Frame(w, 160);
    EXPECT_EQ(4u, p->GetDecodedFrames());
    EXPECT_GT(Match(f, 3, 4), 0.9);
    // The fourth picture was decoded at 160, so this pass finds no more data. The player ends here
    // but must still draw picture 3, counted from 0.
    f = Frame(w, 200);
    EXPECT_TRUE(p->IsFinished());
    EXPECT_EQ(std::vector<std::string>{"bands_end"}, scene->finished);
    EXPECT_GT(Match(f, 3, 4), 0.9);
}

TEST_F(VideoPlayerDraw, OnAHiddenWidgetItPlaysOnAndShowsNothing) {
    MakeClip(ClipFile("bands"), {"--frames", "4", "--width", "100", "--height", "60"});
    CWidget* w = Screen();
    TPlayerPtr p = Player("bands_end", "bands");
    w->AddRenderAnimator(p);
    w->SetVisible(false);
    OrvTest::TFrame f = Frame(w, 40);
    // The decode count rises while the screen stays black, so hiding stops the drawing and not the
    // clock.
    EXPECT_EQ(1u, p->GetDecodedFrames());
    EXPECT_TRUE(OrvTest::Near(f.Pixel(60, 30), irr::video::SColor(255, 0, 0, 0), 0));
    f = Frame(w, 80);
    EXPECT_EQ(2u, p->GetDecodedFrames());
    EXPECT_TRUE(OrvTest::Near(f.Pixel(60, 30), irr::video::SColor(255, 0, 0, 0), 0));
    // Shown again, it goes on from where the clock has brought it.
    w->SetVisible(true);
    f = Frame(w, 120);
    EXPECT_EQ(3u, p->GetDecodedFrames());
    // The third decode is pattern frame 2, not frame 0: the two hidden pictures were played, not
    // put off.
    EXPECT_GT(Match(f, 2, 4), 0.9);
    // Its end comes while hidden too.
    w->SetVisible(false);
    // The fourth and last picture is decoded here, and the pass at 200 then meets the end, both
    // without being seen.
    Frame(w, 160);
    f = Frame(w, 200);
    EXPECT_TRUE(p->IsFinished());
    EXPECT_EQ(std::vector<std::string>{"bands_end"}, scene->finished);
    EXPECT_TRUE(OrvTest::Near(f.Pixel(60, 30), irr::video::SColor(255, 0, 0, 0), 0));
}

} // namespace
