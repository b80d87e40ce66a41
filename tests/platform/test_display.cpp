/*
 * Checks the display-mode queries and the tick counter of Orv::OS against known input. The display
 * tests inject a hand-made mode list through the fixture, call a query and compare its result, and
 * two of them also read back the log it wrote. Injected list and log files are state shared by the
 * whole process, so the fixture sets them up and clears them around each test. The tick test uses
 * no fixture and compares with the system's monotonic clock.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "PlatformTestSupport.h"
#include "platform/Log.h"
#include "platform/OS.h"

namespace {

using Orv::OS::TDisplayMode;
using OrvTest::CTempDir;
using OrvTest::ReadWholeFile;

TDisplayMode Mode(uint32_t w, uint32_t h, uint32_t hz = 60, uint32_t bpp = 32, uint32_t orient = 0) {
    TDisplayMode m;
    m.width = w;
    m.height = h;
    m.frequency = hz;
    m.bpp = bpp;
    m.orientation = orient;
    return m;
}

// Injects a mode list for one test and writes the logs to a temporary folder.
class DisplayModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Logs left open by earlier code are closed first, so that this test's lines land in its
        // own folder.
        Orv::DestroyLogFiles();
        Orv::CreateLogFiles(m_dir.Path(), "AppLog.html", "QuestLog.html");
    }
    void TearDown() override {
        // The injected pointer refers to a member of this fixture, so it is withdrawn before the
        // fixture is destroyed.
        Orv::OS::SetDisplayModesForTesting(nullptr);
        Orv::DestroyLogFiles();
    }
    // The list is moved into a member so the address handed over stays valid until TearDown; a
    // later call in the same test replaces the contents.
    void Use(std::vector<TDisplayMode> modes) {
        m_modes = std::move(modes);
        Orv::OS::SetDisplayModesForTesting(&m_modes);
    }
    std::string AppLog() { return ReadWholeFile(m_dir / "AppLog.html"); }
    std::vector<TDisplayMode> m_modes;
    CTempDir m_dir;
};

// Width is matched before height: for 1024x700 both 1024-wide modes tie, and 768 wins because it
// is 68 away while 600 is 100 away.
TEST_F(DisplayModeTest, FindBestResolutionPicksTheClosestMode) {
    struct TCase {
        const char* what;
        std::vector<TDisplayMode> modes;
        int width, height, expectedWidth, expectedHeight;
    } cases[] = {
        {"no width 1366", {Mode(1280, 720), Mode(1360, 768)}, 1366, 768, 1360, 768},
        {"exact", {Mode(800, 600), Mode(1024, 768), Mode(1366, 768), Mode(1920, 1080)}, 1366, 768, 1366, 768},
        {"closest height at the closest width", {Mode(1024, 600), Mode(1024, 768), Mode(1280, 1024)}, 1024, 700, 1024, 768},
        {"first of equal distances", {Mode(1000, 600), Mode(1200, 600)}, 1100, 600, 1000, 600},
        {"narrower mode than asked", {Mode(1920, 1080), Mode(2560, 1080)}, 1366, 768, 1920, 1080},
        // 2560x1080 has the integer ratio 2, above the wanted 1.79: the walk
        // goes up (no fitting mode) and then down to 1280x1024.
        {"too wide a mode", {Mode(1280, 1024), Mode(2560, 1080), Mode(2600, 1000)}, 2500, 1400, 1280, 1024},
        {"a mode of height 0 is never taken", {Mode(2560, 0), Mode(1280, 1024)}, 2500, 1400, 1280, 1024},
        {"no modes", {}, 1366, 768, 0, 0},
    };
    for (const TCase& c : cases) {
        Use(c.modes);
        // Starting at -1 proves that the call itself writes 0x0 when the list is empty.
        int w = -1, h = -1;
        Orv::OS::FindBestResolution(c.width, c.height, w, h);
        EXPECT_EQ(w, c.expectedWidth) << c.what;
        EXPECT_EQ(h, c.expectedHeight) << c.what;
    }
    // The log gathers the lines of all cases, so one read after the loop is enough.
    const std::string log = AppLog();
    EXPECT_NE(log.find(":  Best resolution for size 1366x768 is 1360x768\n"), std::string::npos);
    EXPECT_NE(log.find(":  Best resolution for size 1366x768 is 0x0"), std::string::npos);
}

TEST_F(DisplayModeTest, LogSupportedResolutionsListsEachTextOnce) {
    // The third mode repeats the first and must vanish; a different refresh rate or colour depth
    // alone keeps an entry. Order of first appearance is kept.
    Use({Mode(1024, 768, 60), Mode(1024, 768, 75), Mode(1024, 768, 60), Mode(1920, 1080, 60, 16),
         Mode(800, 600, 60)});
    const std::vector<std::string> expected = {"1024x768; 32 bpp; 60 Hz", "1024x768; 32 bpp; 75 Hz",
                                               "1920x1080; 16 bpp; 60 Hz", "800x600; 32 bpp; 60 Hz"};
    EXPECT_EQ(Orv::OS::LogSupportedResolutions(), expected);
    Orv::DestroyLogFiles();
    std::string log = AppLog();
    const size_t start = log.find(":  Supported resolutions\n");
    ASSERT_NE(start, std::string::npos);
    // Cutting off what precedes the heading keeps earlier log lines from matching.
    log = log.substr(start);
    size_t at = 0;
    for (const std::string& line : expected) {
        // Searching from the previous hit also checks the order of the lines.
        const size_t found = log.find(":  " + line, at);
        ASSERT_NE(found, std::string::npos) << line;
        EXPECT_EQ(log.find(":  " + line, found + 1), std::string::npos) << "twice: " << line;
        at = found;
    }
}

TEST_F(DisplayModeTest, TheCurrentDisplayModeIsTheLargestMode) {
    // The expected mode sits in the middle, so taking simply the first or last entry would fail.
    Use({Mode(1024, 768), Mode(1920, 1080), Mode(1920, 1200), Mode(1280, 1024), Mode(1600, 1200)});
    EXPECT_EQ(Orv::OS::GetCurrentDisplayMode(), (std::pair<unsigned, unsigned>(1920, 1200)));
    Use({});
    EXPECT_EQ(Orv::OS::GetCurrentDisplayMode(), (std::pair<unsigned, unsigned>(0, 0)));
}

TEST_F(DisplayModeTest, APortraitDisplayIsTurnedByANinetyDegreeStep) {
    const std::pair<uint32_t, bool> cases[] = {{0, false}, {1, true}, {2, false}, {3, true}};
    for (const auto& [orientation, portrait] : cases) {
        // The size stays 768x1366 in all four cases, so only the orientation can change the
        // answer: 1 and 3 give portrait, 0 and 2 do not.
        Use({Mode(768, 1366, 60, 32, orientation), Mode(1024, 768)});
        EXPECT_EQ(Orv::OS::IsPortraitDisplay(), portrait) << orientation;
    }
    Use({});
    EXPECT_FALSE(Orv::OS::IsPortraitDisplay());
}

TEST(Ticks, AreMonotonicMillisecondsInThirtyTwoBits) {
    timespec before{};
    clock_gettime(CLOCK_MONOTONIC, &before);
    // Read between two clock samples, so the value must lie within them.
    const uint64_t ticks = Orv::OS::GetTicks();
    timespec after{};
    clock_gettime(CLOCK_MONOTONIC, &after);
    EXPECT_EQ(ticks >> 32, 0u);
    // Whole milliseconds, cut to 32 bits as the ticks are: 5 s and 250000000 ns give 5250.
    const uint64_t lo = (uint64_t(before.tv_sec) * 1000 + uint64_t(before.tv_nsec) / 1000000) & 0xFFFFFFFFu;
    const uint64_t hi = (uint64_t(after.tv_sec) * 1000 + uint64_t(after.tv_nsec) / 1000000) & 0xFFFFFFFFu;
    // If the counter wraps between the samples, lo is near the maximum and hi near 0, so no range
    // is left to test.
    if (lo <= hi) { // not across the 49.7-day wrap
        EXPECT_TRUE(ticks >= lo && ticks <= hi) << lo << " " << ticks << " " << hi;
    }
}

} // namespace
