// The texture sequencer over frame sets of real pictures (one ImageMagick
// PNG copied under every frame name) in a loose-file pack: the numbering
// and extension found, the frame count and end time, the frames shown over
// time once, looped and back and forth, the catch-up after a long step and
// the frame-rate limits.
#include "Scenery/widget/WidgetTestSupport.h"

#include <limits>

#include "Scenery/animator/TextureSequencer.h"
#include "support/Process.h"

namespace {

using namespace WidgetTest;
using Orv::CTextureSequencer;
using Orv::TSequenceRecord;

typedef boost::shared_ptr<CTextureSequencer> TSequencerPtr;

class TextureSequencer : public CWidgetTest {
protected:
    void SetUp() override {
        CWidgetTest::SetUp();
        w = scene->AddTop(Uid(1), "lamp");
        w->rgba = Orv::TColor_t(255, 255, 255, 255);
        ASSERT_EQ(OrvTest::RunProgram({"convert", "-size", "4x4", "xc:#c04010", "png:" + (m_dir / "frame.png").string()}),
                  0);
    }

    // The frame picture under each name in the folder anim/.
    void Frames(const std::vector<std::string>& names) {
        fs::create_directories(m_dir / "anim");
        for (const std::string& n : names)
            fs::copy_file(m_dir / "frame.png", m_dir / "anim" / n, fs::copy_options::overwrite_existing);
    }
    // name + 1..count with that digit count and extension.
    static std::vector<std::string> Numbered(const std::string& name, int count, int digits, const std::string& ext) {
        std::vector<std::string> out;
        for (int i = 1; i <= count; ++i) {
            std::string n = std::to_string(i);
            while (static_cast<int>(n.size()) < digits)
                n.insert(0, "0");
            out.push_back(name + n + ext);
        }
        return out;
    }

    TSequencerPtr Attach(TSequenceRecord r) {
        TSequencerPtr s(new CTextureSequencer(r));
        w->AddRenderAnimator(s);
        return s;
    }
    static TSequenceRecord Record(const std::string& path, float rate, uint64_t start = 1000) {
        TSequenceRecord r;
        r.path = Orv::TPathTemplate(path);
        r.framerate = rate;
        r.startTime = start;
        return r;
    }

    // (frame, ms it was shown) from start to end, updating every ms.
    static std::vector<std::pair<int, uint64_t>> Holds(CTextureSequencer& s, uint64_t from, uint64_t to) {
        std::vector<std::pair<int, uint64_t>> out;
        for (uint64_t now = from; now < to; ++now) {
            s.Update(now);
            if (out.empty() || out.back().first != s.GetCurrentFrame())
                out.emplace_back(s.GetCurrentFrame(), 0);
            ++out.back().second;
        }
        return out;
    }

    Orv::CWidget* w = nullptr;
};

TEST_F(TextureSequencer, FindsTheNumberingAndCountsTheFrames) {
    Frames(Numbered("fire", 12, 2, ".dds"));
    Frames(Numbered("door", 3, 1, ".png"));
    Frames({"door5.png", "door04.png"});                  // after a gap, and another width
    Frames(Numbered("smoke", 3, 3, ".png"));
    Frames({"smoke1.j", "smoke2.j", "smoke3.j", "smoke4.j"});  // .png comes first
    Frames({"spark1.j", "spark2.j"});
    Frames({"dust1.png", "dust01.png", "dust02.png"});   // one digit is tried first
    struct TCase {
        std::string path;
        float rate;
        bool pingpong;
        std::string ext;
        int digits, count;
        uint64_t period, end;
    };
    const std::vector<TCase> cases = {
        {"anim/fire", 24.f, false, ".dds", 2, 12, 41, 1000 + 492},
        {"anim/fire", 24.f, true, ".dds", 2, 12, 41, 1000 + 984},
        {"anim/door", 15.f, false, ".png", 1, 3, 66, 1000 + 198},
        {"anim/do#or#", 15.f, false, ".png", 1, 3, 66, 1000 + 198},
        {"anim/smoke", 10.f, false, ".png", 3, 3, 100, 1300},
        {"anim/spark", 10.f, false, ".j", 1, 2, 100, 1200},
        {"anim/dust", 10.f, false, ".png", 1, 1, 100, 1100},
        {"anim/nothing", 10.f, false, "", 1, 0, 100, 0},
    };
    for (const TCase& c : cases) {
        TSequenceRecord r = Record(c.path, c.rate);
        r.pingpong = c.pingpong;
        auto s = Attach(r);
        EXPECT_EQ(s->GetExtension(), c.ext) << c.path;
        EXPECT_EQ(s->GetDigits(), c.digits) << c.path;
        EXPECT_EQ(s->GetFrameCount(), c.count) << c.path;
        EXPECT_EQ(s->GetFramePeriod(), c.period) << c.path;
        EXPECT_EQ(s->GetEndTime(), c.end) << c.path;
        std::string base = c.path;
        base.erase(std::remove(base.begin(), base.end(), '#'), base.end());
        EXPECT_EQ(s->FramePath(7).GetString(), base + std::string(c.digits - 1, '0') + "7") << c.path;
        EXPECT_EQ(s->GetAnimatorType(), 5);
        EXPECT_THROW(s->Clone(), Orv::XAbstractMethodCall);
        w->ClearRenderAnimators();
    }
}

TEST_F(TextureSequencer, PlaysOnceThenEndsOrLeavesTheLastFrame) {
    Frames(Numbered("fire", 12, 2, ".png"));
    for (bool leaveLast : {false, true}) {
        TSequenceRecord r = Record("anim/fire", 24.f);
        r.leave_last = leaveLast;
        auto s = Attach(r);
        EXPECT_TRUE(s->Update(900));  // before the start: waits
        EXPECT_EQ(s->GetCurrentFrame(), 1);
        const auto holds = Holds(*s, 1000, 1492);
        ASSERT_EQ(holds.size(), 12u) << leaveLast;
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(holds[i].first, i + 1);
            EXPECT_EQ(holds[i].second, 41u) << "frame " << i + 1;
        }
        EXPECT_EQ(s->Update(1492), leaveLast);
        EXPECT_EQ(s->GetCurrentFrame(), 12);
        w->ClearRenderAnimators();
    }
    // Backward: from the last frame down.
    TSequenceRecord r = Record("anim/fire", 24.f);
    r.forward = false;
    auto s = Attach(r);
    const auto holds = Holds(*s, 1000, 1492);
    ASSERT_EQ(holds.size(), 12u);
    EXPECT_EQ(holds.front().first, 12);
    EXPECT_EQ(holds.back().first, 1);
}

TEST_F(TextureSequencer, PingpongLoopHoldsTheTurningFrames) {
    Frames(Numbered("fire", 12, 2, ".png"));
    TSequenceRecord r = Record("anim/fire", 24.f);
    r.loop = true;
    r.pingpong = true;
    r.delays = 500;
    auto s = Attach(r);
    const auto holds = Holds(*s, 1000, 1000 + 3000);
    // Up 1..12 (12 held 541), down 11..1 (1 held 541), up again.
    std::vector<std::pair<int, uint64_t>> expected;
    for (int f = 1; f <= 11; ++f)
        expected.emplace_back(f, 41);
    expected.emplace_back(12, 541);
    for (int f = 11; f >= 2; --f)
        expected.emplace_back(f, 41);
    expected.emplace_back(1, 541);
    for (int f = 2; f <= 11; ++f)
        expected.emplace_back(f, 41);
    ASSERT_GE(holds.size(), expected.size());
    const std::vector<std::pair<int, uint64_t>> seen(holds.begin(), holds.begin() + expected.size());
    EXPECT_EQ(seen, expected);
}

TEST_F(TextureSequencer, LongStepGoesStraightToTheFrameTheClockCallsFor) {
    Frames(Numbered("fire", 12, 2, ".png"));
    struct TCase {
        bool forward, pingpong;
        uint64_t step;
        int frame;
    };
    const std::vector<TCase> cases = {
        {true, false, 300, 7},    // 300 / 41 = 7
        {false, false, 300, 5},   // 12 - 7
        {true, true, 700, 7},     // 17 steps of 41: up to 12, back down to 7
        {false, true, 700, 7},    // down to 1, back up to 7
        {true, true, 983, 1},     // the last frame change of the run
    };
    for (const TCase& c : cases) {
        TSequenceRecord r = Record("anim/fire", 24.f);
        r.forward = c.forward;
        r.pingpong = c.pingpong;
        auto s = Attach(r);
        s->Update(1000);
        EXPECT_TRUE(s->Update(1000 + c.step));
        EXPECT_EQ(s->GetCurrentFrame(), c.frame) << c.forward << c.pingpong << " " << c.step;
        w->ClearRenderAnimators();
    }
}

TEST_F(TextureSequencer, AnEndBetweenTwoUpdatesStillLeavesTheLastFrame) {
    Frames(Numbered("fire", 12, 2, ".png"));
    struct TCase {
        bool forward, pingpong;
        uint64_t before;  // the last update inside the run, after the start at 1000
        int frame;
    };
    // Runs once, 41 ms a frame: the step after "before" lands past the end.
    const std::vector<TCase> cases = {
        {true, false, 420, 12},  // at frame 11: the change to 12 fell between the updates
        {false, false, 420, 1},
        {true, true, 900, 1},    // on the way back at 2
    };
    for (const TCase& c : cases) {
        TSequenceRecord r = Record("anim/fire", 24.f);
        r.forward = c.forward;
        r.pingpong = c.pingpong;
        r.leave_last = true;
        auto s = Attach(r);
        s->Update(1000);
        s->Update(1000 + c.before);
        EXPECT_NE(s->GetCurrentFrame(), c.frame) << c.forward << c.pingpong;
        EXPECT_TRUE(s->Update(1000 + 5000));
        EXPECT_EQ(s->GetCurrentFrame(), c.frame) << c.forward << c.pingpong;
        w->ClearRenderAnimators();
    }
}

TEST_F(TextureSequencer, FrameRateLimitsAndMissingFrames) {
    Frames(Numbered("fire", 12, 2, ".png"));
    struct TCase {
        float rate;
        uint64_t period;
    };
    // A rate close to 0 holds its period to 2^32 - 1 ms rather than leave
    // the integers (4e8 ms at 2.5e-6 frames a second is still exact).
    for (const TCase& c : std::vector<TCase>{{0.f, 66},
                                             {-3.f, 66},
                                             {5000.f, 1},
                                             {1000.f, 1},
                                             {7.f, 142},
                                             {2.5e-6f, 400000000},
                                             {1e-30f, 4294967295u},
                                             {std::numeric_limits<float>::denorm_min(), 4294967295u}}) {
        auto s = Attach(Record("anim/fire", c.rate));
        EXPECT_EQ(s->GetFramePeriod(), c.period) << c.rate;
        EXPECT_EQ(s->GetEndTime(), 1000 + 12 * c.period) << c.rate;
        s->Update(1000);
        s->Update(1000 + 5 * c.period);
        EXPECT_EQ(s->GetCurrentFrame(), 5) << c.rate;  // caught up
        w->ClearRenderAnimators();
    }
    // No frame file at all: no end time; drawn once, then it ends.
    auto none = Attach(Record("anim/nothing", 10.f));
    EXPECT_EQ(none->GetFrameCount(), 0);
    EXPECT_FALSE(none->Update(1000));
    // Frames that the scene's texture list does not hold: one error line
    // each per flip-book (every frame is looked up as it starts).
    const std::string first = "Sequence frame not in the texture list: anim/fire01.png";
    const std::string last = "Sequence frame not in the texture list: anim/fire12.png";
    const size_t before = LogCount(true, first), beforeLast = LogCount(true, last);
    auto unlisted = Attach(Record("anim/fire", 1000.f));
    for (uint64_t now = 1000; now < 1040; ++now)
        unlisted->Update(now);
    EXPECT_EQ(LogCount(true, first), before + 1);
    EXPECT_EQ(LogCount(true, last), beforeLast + 1);
}

} // namespace
