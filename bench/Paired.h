// A benchmark of two sides done in turn: every iteration does the engine's
// side and the raw side once each, timing each alone with the process's CPU
// clock (every thread, a rasteriser's included), and the side that goes
// first swaps every iteration, so neither always runs on caches the other
// warmed. Two sides timed minutes apart drift with the machine by more than
// they differ; timed in turn they see the same machine. The counters give
// each side's time and page faults (the process's minor faults: pages
// touched for the first time, or again after they were given back) per
// iteration and the ratio of this repetition's totals: the repetitions'
// median ratio is what tools/bench.sh compares.
#pragma once

#include <sys/resource.h>
#include <time.h>

#include <benchmark/benchmark.h>

namespace OrvBench {

inline long MinorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

inline double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Both sides in turn; after both sides of every iteration, outside the
// clocks, untimed() undoes what is not a side's work (a loaded game freed).
template <class Engine, class Raw, class Untimed>
void TimePaired(benchmark::State& state, const Engine& engine, const Raw& raw, const Untimed& untimed) {
    double engineSeconds = 0, rawSeconds = 0;
    long engineFaults = 0, rawFaults = 0;
    bool engineFirst = true;
    for (auto _ : state) {
        const long f0 = MinorFaults();
        const double start = ProcessCpuSeconds();
        if (engineFirst)
            engine();
        else
            raw();
        const double between = ProcessCpuSeconds();
        const long f1 = MinorFaults();
        const double resume = ProcessCpuSeconds();
        if (engineFirst)
            raw();
        else
            engine();
        const double end = ProcessCpuSeconds();
        const long f2 = MinorFaults();
        engineFaults += engineFirst ? f1 - f0 : f2 - f1;
        rawFaults += engineFirst ? f2 - f1 : f1 - f0;
        engineSeconds += engineFirst ? between - start : end - resume;
        rawSeconds += engineFirst ? end - resume : between - start;
        engineFirst = !engineFirst;
        untimed();
    }
    state.counters["engine_us"] = benchmark::Counter(engineSeconds * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["library_us"] = benchmark::Counter(rawSeconds * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["engine_faults"] = benchmark::Counter(double(engineFaults), benchmark::Counter::kAvgIterations);
    state.counters["library_faults"] = benchmark::Counter(double(rawFaults), benchmark::Counter::kAvgIterations);
    if (rawSeconds > 0)
        state.counters["ratio"] = engineSeconds / rawSeconds;
}

template <class Engine, class Raw>
void TimePaired(benchmark::State& state, const Engine& engine, const Raw& raw) {
    TimePaired(state, engine, raw, [] {});
}

} // namespace OrvBench
