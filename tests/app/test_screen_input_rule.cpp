// The input rule of the screens on its own: screen changes, shown frames
// and the device's pumps noted by hand, presses handed to it as the pump
// tags them, and a host whose pump count and states the test sets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ScreenInput.h"
#include "support/LogCapture.h"

namespace {

const char kNotTaken[] = "Press of a click series begun before the screen showed: not taken";

class CFakeHost : public Orv::IScreenInputHost {
public:
    uint32_t GetPumpCount() override { return pumps; }
    bool TakesPresses() override { return takes; }
    uint32_t pumps = 0;
    bool takes = true;
};

Orv::TInputEvent Event(Orv::EInputEventType type, uint32_t pump, uint32_t seriesPump = 0) {
    Orv::TInputEvent e;
    e.type = type;
    e.pump = pump;
    e.seriesPump = seriesPump;
    return e;
}

// A press read by a pump, its series begun in seriesPump (its own pump when
// it begins a series).
Orv::TInputEvent Press(uint32_t pump, uint32_t seriesPump, bool left = true) {
    return Event(left ? Orv::LMOUSE_DOWN : Orv::RMOUSE_DOWN, pump, seriesPump);
}
Orv::TInputEvent Release(uint32_t pump, bool left = true) {
    return Event(left ? Orv::LMOUSE_UP : Orv::RMOUSE_UP, pump);
}

class ScreenInputRule : public ::testing::Test {
protected:
    ScreenInputRule() {
        Orv::DestroyLogFiles();  // the log's lines go to standard output, whatever an earlier test left open
        auto owned = std::make_unique<CFakeHost>();
        host = owned.get();
        rule = std::make_unique<Orv::CScreenInput>(std::move(owned));
    }
    // A new screen, shown by a frame drawn after `pumps` pumps.
    void ShowNewScreen(uint32_t pumps) {
        rule->NoteScreenChange();
        host->pumps = pumps;
        rule->NoteFrameShown(false);
    }
    static size_t NotTakenLines(OrvTest::CStdoutLogCapture& log) {
        return OrvTest::CountHolding(log.Lines(), kNotTaken);
    }

    CFakeHost* host = nullptr;
    std::unique_ptr<Orv::CScreenInput> rule;
};

// Which presses a new screen takes: those of a click series begun after the
// pump that followed its first frame. Each case a screen of its own, its
// first frame drawn after pump 10.
TEST_F(ScreenInputRule, TakesAPressOnlyWhenItsSeriesBeganAfterThePumpThatFollowedTheScreensFirstFrame) {
    struct Case {
        const char* name;
        bool frameCovered;  // the fade hid the screen's frame whole
        uint32_t pump, seriesPump;
        bool taken;
    } cases[] = {
        {"a press of its own, read after the pump that followed the frame", false, 12, 12, true},
        {"read by the pump right after the frame: made before it showed", false, 11, 11, false},
        {"read with the frame's own pump", false, 10, 10, false},
        {"the second press of a series begun in the pump after the frame", false, 14, 11, false},
        {"the second press of a series begun before the frame", false, 13, 9, false},
        {"the second press of a series begun after", false, 14, 12, true},
        {"a press of its own while the fade hid every frame of the screen", true, 20, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrvTest::CStdoutLogCapture log;
        rule->NoteScreenChange();
        host->pumps = 10;
        rule->NoteFrameShown(c.frameCovered);
        EXPECT_EQ(rule->IsScreenShown(), !c.frameCovered);
        EXPECT_EQ(rule->Takes(Press(c.pump, c.seriesPump)), c.taken);
        EXPECT_EQ(rule->Takes(Release(c.pump)), c.taken) << "the release goes with its press";
        EXPECT_EQ(NotTakenLines(log), c.taken ? 0u : 1u);
    }
}

// Something a press opens inside a scene (the guide's large picture) is a
// new screen, noted while that press is handed on: the later presses of its
// series are not taken, whether the pump that read the first one read them
// too or a later one did once the picture showed; a press of a series begun
// after the pump that followed the picture's first frame is taken.
TEST_F(ScreenInputRule, WhatAPressOpensInsideASceneIsClosedOnlyByAPressMadeWhileItShows) {
    struct Case {
        const char* name;
        bool sameTakesTheSecond;  // the first press's pump reads the second too
    } cases[] = {
        {"the second press read by the same pump", true},
        {"the second press read after the picture showed", false},
    };
    uint32_t pump = 10;
    ShowNewScreen(pump);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrvTest::CStdoutLogCapture log;
        pump += 10;
        host->pumps = pump;
        const uint32_t series = pump;
        ASSERT_TRUE(rule->IsInputReady());
        ASSERT_TRUE(rule->Takes(Press(pump, series)));
        rule->NoteScreenChange();  // the picture came up
        EXPECT_FALSE(rule->IsInputReady());
        EXPECT_TRUE(rule->Takes(Release(pump)));
        if (!c.sameTakesTheSecond) {
            rule->NoteFrameShown(false);
            EXPECT_FALSE(rule->IsInputReady());
            host->pumps = ++pump;
            EXPECT_TRUE(rule->IsInputReady());
        }
        EXPECT_FALSE(rule->Takes(Press(pump, series)));
        EXPECT_FALSE(rule->Takes(Release(pump)));
        EXPECT_EQ(NotTakenLines(log), 1u);
        if (c.sameTakesTheSecond) {
            rule->NoteFrameShown(false);
            host->pumps = ++pump;
        }
        // A press of its own, after the pump that followed the first frame.
        host->pumps = ++pump;
        EXPECT_TRUE(rule->Takes(Press(pump, pump)));
        EXPECT_TRUE(rule->Takes(Release(pump)));
    }
}

// Before its first frame a screen takes no press a pump read, however its
// series began; a press not read by a pump (the engine's or a test's own)
// is not judged, nor are moves, keys and releases of presses taken.
TEST_F(ScreenInputRule, OnlyPressesReadByAPumpAreJudged) {
    ShowNewScreen(10);
    rule->NoteScreenChange();  // not shown yet
    OrvTest::CStdoutLogCapture log;
    EXPECT_FALSE(rule->Takes(Press(30, 30)));
    EXPECT_FALSE(rule->Takes(Press(30, 30, false)));
    for (Orv::EInputEventType type : {Orv::LMOUSE_DOWN, Orv::RMOUSE_DOWN, Orv::LMOUSE_UP, Orv::RMOUSE_UP})
        EXPECT_TRUE(rule->Takes(Event(type, 0))) << type << ": not read by a pump";
    for (Orv::EInputEventType type : {Orv::MOUSE_MOVE, Orv::KEY_DOWN})
        EXPECT_TRUE(rule->Takes(Event(type, 31))) << type;
    EXPECT_EQ(NotTakenLines(log), 2u);
}

// Left and right each have their own press: a release goes only when the
// last press of its own button was not taken, and only once.
TEST_F(ScreenInputRule, AReleaseGoesWithTheLastPressOfItsButton) {
    ShowNewScreen(10);
    EXPECT_FALSE(rule->Takes(Press(11, 11, true)));  // made before the screen showed
    EXPECT_TRUE(rule->Takes(Press(12, 12, false)));
    EXPECT_TRUE(rule->Takes(Release(12, false)));
    EXPECT_FALSE(rule->Takes(Release(12, true)));
    EXPECT_TRUE(rule->Takes(Release(13, true))) << "a second release has no press left out";

    EXPECT_FALSE(rule->Takes(Press(11, 11, false)));
    EXPECT_TRUE(rule->Takes(Press(13, 13, true)));
    EXPECT_TRUE(rule->Takes(Release(13, true)));
    EXPECT_FALSE(rule->Takes(Release(13, false)));
}

// Whether a press that begins a new click series, read by the next pump,
// would be taken: once the screen
// showed and a pump followed its first frame, while the host's states take
// a press. Every frame shown is counted, covered or not.
TEST_F(ScreenInputRule, InputIsReadyOnceAPumpFollowedTheScreensFirstFrame) {
    EXPECT_FALSE(rule->IsInputReady()) << "nothing shown yet";
    host->pumps = 3;
    rule->NoteFrameShown(true);
    host->pumps = 4;
    EXPECT_FALSE(rule->IsInputReady()) << "the fade hid the frame";
    rule->NoteFrameShown(false);
    EXPECT_FALSE(rule->IsInputReady()) << "no pump after the first frame";
    EXPECT_EQ(rule->GetScreenShownAfterPump(), 4u);
    host->pumps = 5;
    EXPECT_TRUE(rule->IsInputReady());
    rule->NoteFrameShown(false);
    EXPECT_EQ(rule->GetScreenShownAfterPump(), 4u) << "the screen's first frame counts, not a later one";
    EXPECT_TRUE(rule->IsInputReady());
    host->takes = false;
    EXPECT_FALSE(rule->IsInputReady());
    host->takes = true;

    const uint64_t serial = rule->GetScreenSerial();
    rule->NoteScreenChange();
    EXPECT_NE(rule->GetScreenSerial(), serial);
    EXPECT_FALSE(rule->IsInputReady()) << "a new screen, not shown yet";
    host->pumps = 6;
    rule->NoteFrameShown(false);
    EXPECT_FALSE(rule->IsInputReady());
    host->pumps = 7;
    EXPECT_TRUE(rule->IsInputReady());
    EXPECT_EQ(rule->GetShownFrameCount(), 4u);
}

} // namespace
