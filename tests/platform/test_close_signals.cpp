// The close signals in a process of their own (platform_test_helper
// signals): a loop that takes the first one closes in order; a loop that
// never asks for it is ended by the signal, when the first is sent again or
// once the grace is over; a signal of another kind is the same request. A
// shut-down that holds signals is not cut short by them; only a script's
// code in it (a call that does not return, the script shut-down) is ended
// at the grace. The time the process is stopped is not counted.
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "HelperRun.h"
#include "platform/OS.h"

namespace {

using OrvTest::CHelperRun;

struct TSignalCase {
    const char* name;
    const char* loop;          // platform_test_helper's signals loops
    const char* grace;         // seconds
    std::vector<int> signals;  // sent in this order
    long gapMs;                // between two of them
    int endedBy;               // the signal that ends the helper, or 0 for exit 0
    // The helper's line each signal waits for ("" for none).
    std::vector<const char*> awaited;
    // A line the helper wrote before it ended ("" for none).
    const char* seen;
    // How long a SIGCONT waits once the helper is stopped (the gap for it).
    long stopMs = 0;
};

const TSignalCase kSignalCases[] = {
    // Nothing takes the signal: the grace ends the process by it.
    {"HungLoopEndsByTheFirstWhenTheGraceIsOver", "hung", "1", {SIGTERM}, 0, SIGTERM, {}, ""},
    // Whatever the loop does with the process's alarm and SIGALRM.
    {"TheGraceIsOverThoughTheLoopClearsTheAlarm", "hung-clearing-alarm", "1", {SIGTERM}, 0, SIGTERM, {}, ""},
    {"TheGraceIsOverThoughTheLoopTakesSIGALRM", "hung-taking-alarm", "1", {SIGTERM}, 0, SIGTERM, {}, ""},
    // A grace far longer than the test's bound: the repeat did it (a second
    // Ctrl-C), whatever came between.
    {"HungLoopEndsAtTheSecondSignal", "hung", "600", {SIGTERM, SIGTERM}, 300, SIGTERM, {}, ""},
    {"HungLoopEndsAtARepeatOfTheFirstSignal", "hung", "600", {SIGINT, SIGHUP, SIGINT}, 250, SIGINT, {}, ""},
    // Signals of other kinds are the same request: the first one's grace
    // ends the loop, by the first.
    {"SignalsOfOtherKindsLeaveAHungLoopToTheGrace", "hung", "1", {SIGINT, SIGHUP, SIGTERM}, 300, SIGINT, {}, ""},
    // A frame still at work when they come (until the test closes the
    // helper's input): a session's end, SIGTERM then the terminal's SIGHUP,
    // is one request, which the loop takes when the frame is done.
    {"ASignalOfAnotherKindIsTheSameRequest", "busy", "600", {SIGTERM, SIGHUP}, 200, 0, {}, "taken-SIGTERM"},
    {"EveryKindAfterTheFirstIsTheSameRequest", "busy", "600", {SIGINT, SIGTERM, SIGHUP}, 200, 0, {}, "taken-SIGINT"},
    // The grace is the game's own time: a frame made to wait for a
    // processor far longer than the grace (a busy machine) still takes the
    // signal; a hung loop made to wait the same way still ends at the grace.
    {"AFrameKeptWaitingForAProcessorTakesTheSignal", "frame-behind-a-busier", "1", {SIGTERM}, 0, 0, {"working"},
     "taken-SIGTERM"},
    {"AHungLoopKeptWaitingForAProcessorEndsAtTheGrace", "hung-behind-a-busier", "1", {SIGTERM}, 0, SIGTERM,
     {"working"}, ""},
    // Taken by the loop: the shut-down after it outlasts the grace and
    // still ends with exit code 0.
    {"ATakenSignalIsACloseThatOutlastsTheGrace", "frame", "1", {SIGTERM}, 0, 0, {}, ""},
    // A session's end sends SIGTERM and SIGHUP at once: one request.
    {"SignalsSentTogetherAreOneRequest", "frame", "1", {SIGTERM, SIGHUP}, 0, 0, {}, ""},
    // A second Ctrl-C while the game closes ends it there; a signal of
    // another kind does not.
    {"ASecondSignalEndsAnOrderlyShutDown", "frame", "1", {SIGINT, SIGINT}, 300, SIGINT, {"", "taken-SIGINT"}, ""},
    {"ASignalOfAnotherKindLeavesAnOrderlyShutDownToItsEnd", "frame", "1", {SIGINT, SIGTERM}, 300, 0,
     {"", "taken-SIGINT"}, ""},
    // Once the shut-down holds signals, a second and a third one wait for
    // its end, which is the exit code 0 the first asked for.
    {"SignalsDuringTheHeldShutDownWaitForItsEnd", "held", "600", {SIGTERM, SIGHUP, SIGINT}, 300, 0,
     {"", "held", ""}, ""},
    // Its own work goes on past the grace after the signals held, repeats
    // of the first kind among them, and ends in order.
    {"HeldSignalsLeaveAShutDownLongerThanTheGraceToItsEnd", "held-long", "1", {SIGTERM, SIGHUP, SIGTERM}, 300, 0,
     {"", "held", ""}, ""},
    // A script's call that does not return in the held shut-down is ended by
    // the first signal at the grace; one that returned left the work after
    // it, longer than the grace, to go on.
    {"AScriptCallThatHangsInTheHeldShutDownEndsAtTheGrace", "script-call-hung", "1", {SIGTERM}, 0, SIGTERM, {},
     "script-call"},
    // The script shut-down that never ends is ended at the grace, counted
    // from its start: the held work before it outlasted the grace.
    {"AScriptShutDownThatHangsEndsAtTheGrace", "script-shut-down-hung", "1", {SIGTERM}, 0, SIGTERM, {},
     "script-shut-down"},
    // The teardown after the script shut-down runs no script: it goes on
    // past the grace, and a repeat of the first signal meanwhile is held.
    {"TheTeardownAfterTheScriptShutDownOutlastsTheGrace", "script-shut-down-done", "1", {SIGTERM, SIGTERM}, 0, 0,
     {"", "scripts-gone"}, "script-shut-down"},
    // A close that did not come from a signal: the first one, sent during
    // the script shut-down, ends it once the grace is over.
    {"ASignalInAHungScriptShutDownEndsItAtTheGrace", "hung-script-shut-down", "1", {SIGTERM}, 0, SIGTERM,
     {"script-shut-down"}, "script-shut-down"},
    // Stopped time is not the game's (a person's Ctrl-Z, then fg): a process
    // stopped for longer than the grace, while a frame works or a script's
    // call in the held shut-down runs, is given the grace again when it goes
    // on, and ends in order; a repeat of the first signal after the continue
    // is still held there.
    {"AFrameStoppedPastTheGraceTakesTheSignalWhenItGoesOn", "frame-stopped", "1", {SIGTERM, SIGCONT}, 0, 0,
     {"", "stopping"}, "taken-SIGTERM", 1500},
    {"AScriptCallStoppedPastTheGraceReturnsWhenItGoesOn", "script-call-stopped", "1", {SIGTERM, SIGCONT, SIGTERM},
     0, 0, {"", "stopping"}, "continued", 1500},
    // The count starts again, it does not end: a hung loop stopped and
    // continued still ends at the grace; and before the final save a repeat
    // of the first signal after the continue ends the game at once.
    {"AHungLoopStoppedPastTheGraceStillEndsAtTheGrace", "hung", "1", {SIGTERM, SIGSTOP, SIGCONT}, 200, SIGTERM, {}, "",
     1500},
    {"ARepeatAfterAStopAndAContinueEndsAHungLoop", "hung", "600", {SIGTERM, SIGSTOP, SIGCONT, SIGTERM}, 300, SIGTERM,
     {}, "", 300},
};

void PrintTo(const TSignalCase& c, std::ostream* os) { *os << c.name; }

class CloseSignals : public ::testing::TestWithParam<TSignalCase> {};

TEST_P(CloseSignals, EndTheProcessAsTheyShould) {
    const TSignalCase& c = GetParam();
    if (std::string(c.loop).find("behind") != std::string::npos && access("/proc/self/schedstat", R_OK) != 0)
        GTEST_SKIP() << "the system does not tell a thread's time waiting for a processor";
    CHelperRun helper(std::vector<std::string>{"signals", c.grace, c.loop});
    ASSERT_TRUE(helper.ReadUntil("ready"));
    for (size_t i = 0; i < c.signals.size(); ++i) {
        if (i < c.awaited.size() && *c.awaited[i]) {
            ASSERT_TRUE(helper.ReadUntil(c.awaited[i])) << c.awaited[i];
        }
        // The gap as the helper sees it: from the moment it took the one
        // before, which a busy machine may put off; a continue's, from the
        // moment it is stopped.
        if (c.signals[i] == SIGCONT) {
            helper.WaitUntilStopped();
            usleep(static_cast<useconds_t>(c.stopMs * 1000));
        } else if (i > 0 && c.gapMs > 0) {
            helper.WaitUntilTaken(c.signals[i - 1]);
            usleep(static_cast<useconds_t>(c.gapMs * 1000));
        }
        helper.Signal(c.signals[i]);
    }
    helper.CloseInput();
    // However long a busy machine keeps it from a processor.
    ASSERT_TRUE(helper.EndsWithinItsOwnTime(30)) << "still running";
    const int status = helper.Wait();
    if (*c.seen) {
        EXPECT_TRUE(helper.ReadUntil(c.seen)) << c.seen;
    }
    if (c.endedBy == 0) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_TRUE(helper.ReadUntil("closed"));
    } else {
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), c.endedBy);
        EXPECT_FALSE(helper.Saw("closed"));
    }
}

INSTANTIATE_TEST_SUITE_P(Platform, CloseSignals, ::testing::ValuesIn(kSignalCases),
                         [](const ::testing::TestParamInfo<TSignalCase>& info) { return std::string(info.param.name); });

} // namespace
