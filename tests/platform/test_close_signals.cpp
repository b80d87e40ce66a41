// The close signals in a process of their own (platform_test_helper
// signals): a loop that takes the first one closes in order; a loop that
// never asks for it is ended by the signal, at a second one or once the
// grace is over; a shut-down that holds signals is not cut short by them,
// unless it hangs past the grace.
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
};

const TSignalCase kSignalCases[] = {
    // Nothing takes the signal: the grace ends the process by it.
    {"HungLoopEndsByTheFirstWhenTheGraceIsOver", "hung", "1", {SIGTERM}, 0, SIGTERM, {}},
    // Whatever the loop does with the process's alarm and SIGALRM.
    {"TheGraceIsOverThoughTheLoopClearsTheAlarm", "hung-clearing-alarm", "1", {SIGTERM}, 0, SIGTERM, {}},
    {"TheGraceIsOverThoughTheLoopTakesSIGALRM", "hung-taking-alarm", "1", {SIGTERM}, 0, SIGTERM, {}},
    // A grace far longer than the test's bound: the second signal did it.
    {"HungLoopEndsAtTheSecondSignal", "hung", "600", {SIGTERM, SIGTERM}, 300, SIGTERM, {}},
    {"HungLoopEndsByTheSecondOfAnotherKind", "hung", "600", {SIGINT, SIGHUP, SIGTERM}, 300, SIGHUP, {}},
    // Taken by the loop: the shut-down after it outlasts the grace and
    // still ends with exit code 0.
    {"ATakenSignalIsACloseThatOutlastsTheGrace", "frame", "1", {SIGTERM}, 0, 0, {}},
    // A session's end sends SIGTERM and SIGHUP at once: one request.
    {"SignalsSentTogetherAreOneRequest", "frame", "1", {SIGTERM, SIGHUP}, 0, 0, {}},
    // A second Ctrl-C while the game closes ends it there.
    {"ASecondSignalEndsAnOrderlyShutDown", "frame", "1", {SIGINT, SIGINT}, 300, SIGINT, {"", "taken-SIGINT"}},
    // Once the shut-down holds signals, a second and a third one wait for
    // its end, which is the exit code 0 the first asked for.
    {"SignalsDuringTheHeldShutDownWaitForItsEnd", "held", "600", {SIGTERM, SIGHUP, SIGINT}, 300, 0,
     {"", "held", ""}},
    // A shut-down that holds signals and never ends is ended by the first
    // signal held once the grace is over.
    {"AHeldSignalEndsAShutDownThatHangsAtTheGrace", "held-hung", "1", {SIGTERM}, 0, SIGTERM, {"held"}},
};

void PrintTo(const TSignalCase& c, std::ostream* os) { *os << c.name; }

class CloseSignals : public ::testing::TestWithParam<TSignalCase> {};

TEST_P(CloseSignals, EndTheProcessAsTheyShould) {
    const TSignalCase& c = GetParam();
    CHelperRun helper(std::vector<std::string>{"signals", c.grace, c.loop});
    ASSERT_TRUE(helper.ReadUntil("ready"));
    for (size_t i = 0; i < c.signals.size(); ++i) {
        if (i < c.awaited.size() && *c.awaited[i]) {
            ASSERT_TRUE(helper.ReadUntil(c.awaited[i])) << c.awaited[i];
        }
        if (i > 0 && c.gapMs > 0)
            usleep(static_cast<useconds_t>(c.gapMs * 1000));
        helper.Signal(c.signals[i]);
    }
    helper.CloseInput();
    ASSERT_TRUE(helper.EndsWithin(30)) << "still running";
    const int status = helper.Wait();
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
