/*
 * Checks how CScheduler orders, holds back and drops delayed callbacks. The tests schedule lambdas
 * that capture locals by reference, move the clock with Advance, and then look at what ran.
 * Advance takes a step that is added to the clock, not an absolute time, so successive steps add
 * up towards a due time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scenery/scene/Scheduler.h"

using Orv::CScheduler;

TEST(Scheduler, SameDelayFiresInSchedulingOrderInOneAdvance) {
    CScheduler s;
    std::vector<int> order;
    s.Schedule(10, [&] { order.push_back(1); });
    s.Schedule(10, [&] { order.push_back(2); });
    s.Schedule(5, [&] { order.push_back(0); });
    s.Advance(10);
    // Due time outranks scheduling order: the call at 5 was scheduled last but runs first, and the
    // two at 10 keep their order.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(s.GetPendingCount(), 0u);
    EXPECT_EQ(s.GetClock(), 10u);
}

TEST(Scheduler, FiresInTheFirstAdvanceReachingItsDueTime) {
    CScheduler s;
    int fired = 0;
    s.Schedule(100, [&] { ++fired; });
    s.Advance(99);
    EXPECT_EQ(fired, 0);
    // 99 + 1 = 100 equals the due time, so the boundary is inclusive.
    s.Advance(1);
    EXPECT_EQ(fired, 1);
    s.Advance(1000);
    EXPECT_EQ(fired, 1);
}

TEST(Scheduler, ZeroDelayOutsideAdvanceFiresAtTheNextAdvance) {
    CScheduler s;
    s.Advance(40);
    int fired = 0;
    s.Schedule(0, [&] { ++fired; });
    EXPECT_EQ(fired, 0);
    s.Advance(0);
    EXPECT_EQ(fired, 1);
}

TEST(Scheduler, SelfReschedulingWithZeroDelayRunsOncePerAdvance) {
    CScheduler s;
    int runs = 0;
    std::function<void()> again = [&] {
        ++runs;
        // This call is due immediately, yet waits for the next Advance; if the running one picked
        // it up, it would never return.
        s.Schedule(0, again);
    };
    s.Schedule(0, again);
    s.Advance(16);
    EXPECT_EQ(runs, 1);
    s.Advance(16);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(s.GetPendingCount(), 1u);
}

TEST(Scheduler, ClearFromACallbackDoesNotStopCallsAlreadyDue) {
    CScheduler s;
    std::vector<std::string> log;
    s.Schedule(5, [&] {
        log.push_back("a");
        s.Clear();
    });
    s.Schedule(5, [&] { log.push_back("b"); });
    s.Schedule(50, [&] { log.push_back("late"); });
    s.Advance(5);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    s.Advance(100);
    EXPECT_EQ(log.size(), 2u);  // the later call was cleared
}

TEST(Scheduler, ClearDropsCallsUncalledAndKeepsTheClock) {
    CScheduler s;
    int fired = 0;
    s.Advance(7);
    s.Schedule(1, [&] { ++fired; });
    s.Clear();
    EXPECT_EQ(s.GetClock(), 7u);
    // The clock goes from 7 to 17, past the dropped call's due time of 8.
    s.Advance(10);
    EXPECT_EQ(fired, 0);
}

// The owner's answer is asked before each due call: once a call has made it
// say no (a scene detached by a player change), the calls due with it are
// dropped uncalled, and later ones are not kept either.
TEST(Scheduler, CallsDueTogetherStopWhenTheOwnerSaysNo) {
    CScheduler s;
    bool goOn = true;
    std::vector<int> order;
    s.Schedule(10, [&] { order.push_back(1); });
    s.Schedule(10, [&] {
        order.push_back(2);
        goOn = false;
    });
    s.Schedule(10, [&] { order.push_back(3); });
    s.Schedule(20, [&] { order.push_back(4); });
    // The predicate reads goOn by reference, so it sees the change made by the second call before
    // the third is tried.
    s.Advance(20, [&] { return goOn; });
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(s.GetPendingCount(), 0u);
}
