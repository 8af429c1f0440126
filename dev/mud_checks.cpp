// Developer modes of the mudling pool: self-checks and a headless crowd benchmark.
//
// Index
//   [SECTION] Scenes
//   [SECTION] Self-checks
//   [SECTION] Benchmark
#include "dev/mud_checks.h"

#include "dev/dev_check.h"
#include "mud/mud_gait.h"
#include "mud/mud_pack.h"
#include "mud/mud_pool.h"
#include "common/maths.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

// [SECTION] Scenes

static const Vector3 ORIGIN = {0.0f, 0.0f, 0.0f};
// 3600 steps at 1/60 s is one minute of simulated time.
constexpr int BENCH_STEPS = 3600;

static std::unique_ptr<MudPool> NewPool(int limit)
{
    // Each check gets its own freshly reset pool on the heap.
    auto pool = std::make_unique<MudPool>();
    MudPoolReset(*pool, limit);
    return pool;
}

// The player's path in the benchmark: a slow circle of 7 m, so the crowd keeps turning.
static Vector3 CirclingPlayer(int step)
{
    // t is in seconds at 60 steps per second. At 0.35 rad/s the player completes a circle about
    // every 18 s.
    float t = (float)step / 60.0f;
    return {7.0f * std::cos(0.35f * t), 0.0f, 7.0f * std::sin(0.35f * t)};
}

// 36 buns and 12 walkers placed around the player, merging off so the count stays at 48.
static void FillCrowd(MudPool &pool)
{
    // For k from 0 to 47, k % 4 == 3 gives mass 4 (12 bodies), and the rest get 1 + k % 3. All
    // spawn at the player's starting point (7, 0, 0).
    pool.mergeEnabled = 0;
    for (int k = 0; k < MUD_CAPACITY; k++)
        MudPoolSpawn(pool, CirclingPlayer(0), true, k % 4 == 3 ? 4.0f : (float)(1 + k % 3), MUD_UNIT_SIZE, false);
}

static float WorstOverlap(const MudPool &pool)
{
    // This is a pairwise O(n²) scan. Slots with non-positive or NaN mass, and buried ones, are
    // skipped. Starting at 0 means only real overlaps count.
    float worst = 0.0f;
    for (int i = 0; i < pool.count; i++)
        for (int j = i + 1; j < pool.count; j++) {
            const MudSlot &a = pool.slots[i], &b = pool.slots[j];
            if (!(a.mass > 0.0f) || !(b.mass > 0.0f) || a.state == MUD_BURIED || b.state == MUD_BURIED) continue;
            float dx = a.position.x - b.position.x, dz = a.position.z - b.position.z;
            // Overlap is the pair's reach minus their horizontal distance; positive means the
            // bodies sink into each other.
            worst = std::max(worst, MudGaitPairReach(pool, i, j) - std::sqrt(dx * dx + dz * dz));
        }
    return worst;
}

// [SECTION] Self-checks

static bool CheckReset()
{
    // The pool is dirtied first with a queue and one update, so the reset has something to undo.
    auto pool = NewPool(60);
    pool->queued = 30;
    MudPoolUpdate(*pool, ORIGIN, 0.1f);
    MudPoolReset(*pool, 12);
    // The fixed rng and spawn-timer values, and cleared links at both the first and last slot,
    // prove that the reset rewrote every field.
    return pool->count == 0 && pool->queued == 0 && pool->limit == 12 && pool->rng == 7319u &&
           pool->spawnTimer == 0.5f && pool->slots[47].heldBun == -1 && pool->slots[0].holder == -1;
}

static bool CheckPause(const MudPauseCase &c)
{
    // A queued extra, a boss and 4 s of a moving player make the pool busy before the snapshot.
    auto pool = NewPool(20);
    MudPoolQueueExtra(*pool);
    MudPoolSpawnBoss(*pool, ORIGIN, 0, true);
    for (int f = 0; f < 240; f++) MudPoolUpdate(*pool, {0.02f * (float)f, 0.0f, 1.0f}, 1.0f / 60.0f);
    auto before = std::make_unique<MudPool>();
    memcpy(before.get(), pool.get(), sizeof(MudPool));
    // One invalid update (dt that is zero, negative, NaN or infinite, or a non-finite player) must
    // leave every byte as it was.
    MudPoolUpdate(*pool, c.player, c.dt);
    return memcmp(before.get(), pool.get(), sizeof(MudPool)) == 0;
}

static bool CheckDeterminism()
{
    auto run = [](MudPool &pool) {
        // Both runs get the same obstacle and the same mid-run queue, so any difference comes from
        // hidden state.
        MudPoolSetObstacle(pool, {5.0f, 0.0f, 5.0f}, 1.1f, 3.55f, true);
        for (int f = 0; f < 600; f++) {
            if (f == 100) MudPoolQueueExtra(pool);
            MudPoolUpdate(pool, {std::sin(0.01f * (float)f), 0.0f, 0.01f * (float)f}, 1.0f / 60.0f);
        }
    };
    auto a = NewPool(30), b = NewPool(30);
    run(*a);
    run(*b);
    // count > 10 rules out two identical but empty runs.
    return a->count > 10 && memcmp(a.get(), b.get(), sizeof(MudPool)) == 0;
}

static bool CheckSpawner()
{
    // Each rate simulates 10 s. `seen` advances over newly filled slots, so each body is checked
    // once, right after it appears.
    for (float hz : MUD_SPAWNER_RATES) {
        auto pool = NewPool(32);
        int seen = 0;
        for (int f = 0; f < (int)(10.0f * hz); f++) {
            MudPoolUpdate(*pool, ORIGIN, 1.0f / hz);
            for (; seen < pool->count; seen++) {
                const MudSlot &s = pool->slots[seen];
                // Each new body must start buried, unseen, and with its spawn point more than 4.5
                // m from the player at the origin.
                if (s.state != MUD_BURIED || s.presence != 0.0f || LengthXZ(s.spawnPoint) <= 4.5f) return false;
            }
        }
        if (pool->count != 32) return false;
    }
    return true;
}

MudHopTiming MudCheckHopTiming(float dt)
{
    // A value of -1 marks an event that never happened.
    MudHopTiming timing = {-1.0, -1.0, -1.0, 0};
    auto pool = NewPool(0);
    int i = MudPoolSpawn(*pool, ORIGIN, true, 1.0f, MUD_UNIT_SIZE, false);
    // If the spawn fails or dt is not positive (NaN included), every field stays -1.
    if (i < 0 || !(dt > 0.0f)) return timing;
    MudSlot &s = pool->slots[i];
    s.size = MUD_UNIT_SIZE;   // the unit size: no tempo factor
    s.duration = 1.25f;
    Vector3 player = {80.0f, 0.0f, 0.0f};   // far beyond any dash
    double time = 0.0;
    // This runs at most 40 s of simulated time and stops once the tenth hop is recorded.
    for (int f = 0; f < (int)(40.0f / dt) && timing.tenthHop < 0.0; f++) {
        int before = s.state;
        MudPoolUpdate(*pool, player, dt);
        time += dt;
        // Events are found by comparing the state before and after each update, so each time is
        // the end of its step and up to one dt late.
        if (before == MUD_BURIED && s.state == MUD_EMERGING) timing.emerged = time;
        if (before == MUD_EMERGING && s.state != MUD_EMERGING) timing.birthEnd = time;
        if (s.steps >= 10 && timing.tenthHop < 0.0) timing.tenthHop = time;
    }
    timing.steps = s.steps;
    return timing;
}

static bool CheckHopTiming(float dt)
{
    MudHopTiming t = MudCheckHopTiming(dt);
    // The tolerance is one step plus 1e-4 for float drift; for dt 0.05 that is ±0.0501 s.
    double frame = dt + 1e-4;
    // The tenth hop is measured from the end of the birth, not from the first update.
    return std::fabs(t.emerged - MUD_CHECK_EMERGED) <= frame && std::fabs(t.birthEnd - MUD_CHECK_BIRTH_END) <= frame &&
           std::fabs(t.tenthHop - t.birthEnd - MUD_CHECK_TENTH_HOP) <= frame && t.steps == 10;
}

static bool CheckCrowd()
{
    auto pool = NewPool(0);
    // With merging and attacks off, all 30 queued buns must survive the 15 s run.
    pool->mergeEnabled = 0;
    pool->attacksEnabled = 0;
    pool->queued = 30;
    float worst = 0.0f;
    for (int f = 0; f < 900; f++) {
        MudPoolUpdate(*pool, ORIGIN, 1.0f / 60.0f);
        // The worst overlap is taken over every frame, not just the last.
        worst = std::max(worst, WorstOverlap(*pool));
    }
    printf("     largest overlap %.4f m\n", worst);
    return pool->count == 30 && worst <= 0.05f;
}

static bool CheckGatherer()
{
    auto pool = NewPool(0);
    int g = MudPoolSpawnBoss(*pool, ORIGIN, 0, true);
    if (g < 0) return false;
    pool->queued = 30;
    int most = 0;
    // The loop stops as soon as the gatherer flag clears or after 40 s. `most` keeps the peak
    // count, in case `gathered` changes once gathering ends.
    for (int f = 0; f < 60 * 40 && pool->slots[g].gatherer; f++) {
        MudPoolUpdate(*pool, ORIGIN, 1.0f / 60.0f);
        most = std::max(most, pool->slots[g].gathered);
    }
    const MudSlot &boss = pool->slots[g];
    return !boss.gatherer && most == MUD_GATHER_TARGET && boss.size == MUD_BOSS_SIZE;
}

// Every drawn body's own centre and every landing point lie in tiles that list the slot.
static bool CheckTileMasks()
{
    auto pool = NewPool(0);
    FillCrowd(*pool);
    auto record = std::make_unique<MudPackRecord>();
    for (int f = 0; f < 400; f++) {
        Vector3 player = CirclingPlayer(f);
        MudPoolUpdate(*pool, player, 1.0f / 60.0f);
        // Packing happens only every 50th frame, which is 8 times in 400 frames.
        if (f % 50 != 0) continue;
        Vector3 offset = {18.0f, 28.5f, 24.0f};
        Vector3 camera = player + offset;
        // Forward looks from the camera back to the player; right = forward × world up and up =
        // right × forward, which gives the view basis MudPack receives.
        Vector3 forward = Vector3Normalize(offset * -1.0f);
        Vector3 right = Vector3Normalize(Vector3CrossProduct(forward, {0.0f, 1.0f, 0.0f}));
        Vector3 up = Vector3CrossProduct(right, forward);
        float height = 12.0f, aspect = 16.0f / 9.0f;
        MudPack(*pool, *record, camera, right, up, height, aspect);
        for (int i = 0; i < pool->count; i++) {
            const MudSlot &s = pool->slots[i];
            // A body that landed less than 0.5 s ago also checks its landing point; otherwise its
            // centre is checked twice.
            bool splashing = s.sinceTouchdown < 0.5f;
            for (Vector3 p : {s.position, splashing ? s.touchdown : s.position}) {
                Vector3 d = p - camera;
                // Both u and v run over [0, 1) across a view 12 m high and 12·16/9 m wide, centred
                // on the camera.
                float u = Vector3DotProduct(d, right) / (height * aspect) + 0.5f, v = Vector3DotProduct(d, up) / height + 0.5f;
                // Points outside the view belong to no tile.
                if (u < 0.0f || u >= 1.0f || v < 0.0f || v >= 1.0f) continue;
                // Tiles are row-major, with the row from v and the column from u.
                int tile = (int)(v * MUD_TILE_ROWS) * MUD_TILE_COLUMNS + (int)(u * MUD_TILE_COLUMNS);
                // Slot i is bit i % 32 of the tile's 32-bit word i / 32.
                if (!((((uint32_t)record->tiles[tile][i / 32]) >> (i % 32)) & 1u)) return false;
            }
        }
    }
    return true;
}

int DevTestMud()
{
    DevCheckTally tally{};
    DevCheck(tally, CheckReset(), "reset: defaults, empty queue, no owners");
    for (const MudPauseCase &c : MUD_PAUSE_CASES) DevCheckf(tally, CheckPause(c), "pause: %s changes no byte", c.name);
    DevCheck(tally, CheckDeterminism(), "determinism: the same inputs give the same bytes after 600 steps");
    DevCheck(tally, CheckSpawner(), "spawner: limit 32 fills exactly 32 slots, buried beyond 4.5 m, at 30/60/120 Hz");
    for (float dt : MUD_TIMING_STEPS)
        DevCheckf(tally, CheckHopTiming(dt), "timing at %.4f s steps: surfaces at %.2f s, birth ends at %.1f s, tenth hop %.1f s later",
                  dt, MUD_CHECK_EMERGED, MUD_CHECK_BIRTH_END, MUD_CHECK_TENTH_HOP);
    DevCheck(tally, CheckCrowd(), "crowd: 30 buns around a standing player overlap by at most 0.05 m");
    DevCheck(tally, CheckGatherer(), "gatherer: exactly twenty buns, then a 1.95 m boss");
    DevCheck(tally, CheckTileMasks(), "tile masks: every body centre and landing point lists its slot");
    // The byte sizes are pinned so that any change to the packed layout fails here.
    DevCheck(tally, sizeof(MudPoseBlockA) == 13824 && sizeof(MudPoseBlockB) == 15360 && sizeof(MudPackRecord) == 30336,
          "blocks: MudPoseA 13824, MudPoseB 15360, record 30336 bytes");
    return DevCheckFinish(tally);
}

// [SECTION] Benchmark

static void Percentiles(float *ms, int n, float *median, float *p99, float *most)
{
    // The array is sorted in place. The median is element n/2, the p99 index is ceil(0.99·n) − 1
    // clamped to the last index, and the max is the last element.
    std::sort(ms, ms + n);
    *median = ms[n / 2];
    *p99 = ms[std::min(n - 1, (int)std::ceil(0.99 * n) - 1)];
    *most = ms[n - 1];
}

// Wall-clock times include whatever else the machine runs; processor times do not.
int DevBenchmarkMud()
{
    // The arrays are static to keep three 3600-float buffers off the stack; each run overwrites
    // them.
    static float updateMs[BENCH_STEPS], updateCpuMs[BENCH_STEPS], packMs[BENCH_STEPS];
    auto pool = NewPool(0);
    FillCrowd(*pool);
    auto record = std::make_unique<MudPackRecord>();
    using Clock = std::chrono::steady_clock;
    for (int step = 0; step < BENCH_STEPS; step++) {
        Vector3 player = CirclingPlayer(step);
        // clock() counts processor time, while steady_clock counts wall time; only the update is
        // timed both ways.
        clock_t cpuStart = clock();
        Clock::time_point start = Clock::now();
        MudPoolUpdate(*pool, player, 1.0f / 60.0f);
        Clock::time_point updated = Clock::now();
        clock_t cpuEnd = clock();
        // A fixed camera offset, right and up vectors and a 20 m view height, following the
        // player.
        MudPack(*pool, *record, player + Vector3{18.0f, 29.15f, 24.0f}, {0.8f, 0.0f, -0.6f}, {-0.4134f, 0.7250f, -0.5512f},
                20.0f, 16.0f / 9.0f);
        Clock::time_point packed = Clock::now();
        updateMs[step] = std::chrono::duration<float, std::milli>(updated - start).count();
        packMs[step] = std::chrono::duration<float, std::milli>(packed - updated).count();
        updateCpuMs[step] = (float)((double)(cpuEnd - cpuStart) * 1000.0 / CLOCKS_PER_SEC);
    }
    int living = 0;
    // Only slots with positive mass count as creatures; the MudPack line prints every used slot.
    for (int i = 0; i < pool->count; i++) living += pool->slots[i].mass > 0.0f;
    float median, p99, most;
    Percentiles(updateMs, BENCH_STEPS, &median, &p99, &most);
    printf("MudPoolUpdate, %d creatures, %d steps at 1/60 s: median %.4f ms, p99 %.4f ms, max %.4f ms\n", living,
           BENCH_STEPS, median, p99, most);
    Percentiles(updateCpuMs, BENCH_STEPS, &median, &p99, &most);
    printf("MudPoolUpdate processor time: median %.4f ms, p99 %.4f ms, max %.4f ms\n", median, p99, most);
    Percentiles(packMs, BENCH_STEPS, &median, &p99, &most);
    printf("MudPack, %d slots: median %.4f ms, p99 %.4f ms, max %.4f ms\n", pool->count, median, p99, most);
    return 0;
}
