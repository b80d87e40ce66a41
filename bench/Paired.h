// A benchmark of two sides done in turn: every iteration does the engine's
// side and the raw side once each, timing each alone with the process's CPU
// clock (every thread, a rasteriser's included), and the side that goes
// first swaps every iteration, so neither always runs on caches the other
// warmed. Two sides timed minutes apart drift with the machine by more than
// they differ; timed in turn they see the same machine. The counters give
// each side's time per iteration and the ratio of this repetition's totals:
// the repetitions' median ratio is what tools/bench.sh compares.
#pragma once

#include <time.h>

#include <benchmark/benchmark.h>

namespace OrvBench {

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
    bool engineFirst = true;
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        if (engineFirst)
            engine();
        else
            raw();
        const double between = ProcessCpuSeconds();
        if (engineFirst)
            raw();
        else
            engine();
        const double end = ProcessCpuSeconds();
        engineSeconds += engineFirst ? between - start : end - between;
        rawSeconds += engineFirst ? end - between : between - start;
        engineFirst = !engineFirst;
        untimed();
    }
    state.counters["engine_us"] = benchmark::Counter(engineSeconds * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["library_us"] = benchmark::Counter(rawSeconds * 1e6, benchmark::Counter::kAvgIterations);
    if (rawSeconds > 0)
        state.counters["ratio"] = engineSeconds / rawSeconds;
}

template <class Engine, class Raw>
void TimePaired(benchmark::State& state, const Engine& engine, const Raw& raw) {
    TimePaired(state, engine, raw, [] {});
}

} // namespace OrvBench
