#include "Scenery/scene/Scheduler.h"

#include <vector>

namespace Orv {

void CScheduler::Schedule(uint64_t delay, const TCallback& callback) {
    TEntry e;
    e.due = m_clock + delay;
    e.callback = callback;
    m_schedule[e.due].push_back(e);
}

void CScheduler::Advance(uint64_t step, const std::function<bool()>& goOn) {
    m_clock += step;

    // Copy what is due first: callbacks may schedule or clear meanwhile.
    std::vector<TEntry> firing;
    for (auto& kv : m_schedule) {
        if (kv.first > m_clock)
            break;
        for (auto& e : kv.second)
            firing.push_back(e);
    }
    if (firing.empty())
        return;

    // The copied entries leave the schedule before any of them runs; a call
    // scheduled by a callback (even with delay 0) therefore waits for a later
    // Advance, and Clear from a callback cannot stop the calls copied here.
    m_schedule.erase(m_schedule.begin(), m_schedule.upper_bound(m_clock));

    for (auto& e : firing) {
        if (goOn && !goOn())
            return;
        if (e.callback)
            e.callback();
    }
}

size_t CScheduler::GetPendingCount() const {
    size_t n = 0;
    for (auto& kv : m_schedule)
        n += kv.second.size();
    return n;
}

} // namespace Orv
