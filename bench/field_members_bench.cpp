// The walks over Field's member lists on a busy run (the bot a minute into a campaign session,
// soil and eyes in use): the frame's consistency check, the soak's finite-value and capacity
// checks (every frame of a soak) and the replay hash (every 60th frame of a recording).
#include "app/frame_rules.h"
#include "dev/bot_run.h"
#include "dev/replay.h"
#include "dev/soak.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// One session shared by the benchmarks, a minute in.
BotRun &BusyRun()
{
    static std::unique_ptr<BotRun> run = [] {
        auto r = std::make_unique<BotRun>();
        BotRunStart(*r, 4, 1.0f / 60.0f);
        for (int i = 0; i < 60 * 60; i++) BotRunIterate(*r, nullptr);
        return r;
    }();
    return *run;
}

void BM_FrameConsistent(benchmark::State &state)
{
    const Field &f = BusyRun().loop.field;
    for (auto _ : state) benchmark::DoNotOptimize(FrameConsistent(f));
}
BENCHMARK(BM_FrameConsistent);

void BM_SoakFiniteRecords(benchmark::State &state)
{
    const Field &f = BusyRun().loop.field;
    char where[160];
    for (auto _ : state) benchmark::DoNotOptimize(SoakFinite(f, false, where, sizeof(where)));
}
BENCHMARK(BM_SoakFiniteRecords);

void BM_SoakFiniteWithHeap(benchmark::State &state)
{
    const Field &f = BusyRun().loop.field;
    char where[160];
    for (auto _ : state) benchmark::DoNotOptimize(SoakFinite(f, true, where, sizeof(where)));
}
BENCHMARK(BM_SoakFiniteWithHeap)->Unit(benchmark::kMillisecond);

void BM_SoakWithinCapacity(benchmark::State &state)
{
    const Field &f = BusyRun().loop.field;
    char what[160];
    for (auto _ : state) benchmark::DoNotOptimize(SoakWithinCapacity(f, what, sizeof(what)));
}
BENCHMARK(BM_SoakWithinCapacity);

void BM_ReplayHashField(benchmark::State &state)
{
    const Field &f = BusyRun().loop.field;
    for (auto _ : state) benchmark::DoNotOptimize(ReplayHashField(f));
}
BENCHMARK(BM_ReplayHashField);

}  // namespace
