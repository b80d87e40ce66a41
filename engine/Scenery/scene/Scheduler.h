#pragma once
// A queue of delayed calls with a clock of its own. Every scene owns one (its
// clock is the scene time); the application owns one (its clock is the game
// clock). Calls only ever run inside Advance, on the engine thread.
//
//   Orv::CScheduler s;
//   s.Schedule(100, [] { ... });   // due at clock + 100
//   s.Advance(16);                 // moves the clock, runs what is due
#include <cstdint>
#include <list>
#include <map>

#include <functional>

namespace Orv {

class CScheduler {
public:
    typedef std::function<void()> TCallback;

    struct TEntry {
        uint64_t due = 0;
        TCallback callback;
    };
    typedef std::list<TEntry> TEntryList;
    typedef std::map<uint64_t, TEntryList> TSchedule;

    CScheduler() = default;
    ~CScheduler() { Clear(); }
    CScheduler(const CScheduler&) = delete;
    CScheduler& operator=(const CScheduler&) = delete;

    // Due time = clock + delay; appended after the calls already due then.
    void Schedule(uint64_t delay, const TCallback& callback);

    // clock += step, then runs every call due by the new clock: ascending due
    // time, scheduling order within one due time. Calls scheduled by a
    // callback wait for a later Advance. With goOn, it is asked before each
    // call: once it answers false, the calls still due are dropped uncalled
    // (the owner that one of them detached runs nothing more of its own).
    void Advance(uint64_t step, const std::function<bool()>& goOn = nullptr);

    // Drops every pending call uncalled; the clock stays.
    void Clear() { m_schedule.clear(); }

    uint64_t GetClock() const { return m_clock; }
    size_t GetPendingCount() const;

private:
    TSchedule m_schedule;
    uint64_t m_clock = 0;
};

} // namespace Orv
