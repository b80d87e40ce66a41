// Delayed calls: ordering across due times and the fate of pending callbacks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Scenery/scene/Scheduler.h"

namespace {

TEST(SchedulerEdges, OneAdvanceFiresEveryDueListInAscendingOrder) {
    Orv::CScheduler s;
    std::vector<std::string> fired;
    s.Schedule(30, [&] { fired.push_back("30a"); });
    s.Schedule(10, [&] { fired.push_back("10"); });
    s.Schedule(30, [&] { fired.push_back("30b"); });
    s.Schedule(20, [&] { fired.push_back("20"); });
    s.Schedule(31, [&] { fired.push_back("31"); });
    // A single step from 0 to 30 crosses three due times; 30 itself is included, so just the call
    // at 31 stays pending.
    s.Advance(30);
    EXPECT_EQ(fired, (std::vector<std::string>{"10", "20", "30a", "30b"}));
    EXPECT_EQ(s.GetPendingCount(), 1u);
    EXPECT_EQ(s.GetClock(), 30u);
}

TEST(SchedulerEdges, DestructionDropsPendingCallbacksUncalled) {
    auto token = std::make_shared<int>(0);
    bool called = false;
    {
        Orv::CScheduler s;
        // Capturing token by value makes the stored callback a co-owner, so the count is 2 while
        // it is pending. Falling back to 1 after the block shows that the callback was destroyed,
        // not merely left uncalled.
        s.Schedule(5, [token, &called] { called = true; });
        EXPECT_EQ(token.use_count(), 2);
    }
    EXPECT_FALSE(called);
    EXPECT_EQ(token.use_count(), 1);
}

TEST(SchedulerEdges, ACallMayScheduleAtTheCurrentClockForTheNextAdvance) {
    Orv::CScheduler s;
    int late = 0;
    s.Schedule(10, [&] { s.Schedule(0, [&] { ++late; }); });
    s.Advance(10);
    EXPECT_EQ(late, 0);
    // The inner call is due at 10 + 0 = 10, so a zero step is enough to run it.
    s.Advance(0);
    EXPECT_EQ(late, 1);
}

} // namespace
