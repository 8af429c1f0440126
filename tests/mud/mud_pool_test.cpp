// The mudling pool: reset, placement, birth and hop timing at several frame rates, the spawn
// clocks, bosses, rollers, the gatherer's twenty, the pause and determinism guarantees, the
// obstacle tests and the ground the creatures leave behind.
#include "tests/mud/mud_fixture.h"
#include "dev/mud_checks.h"
#include "mud/mud_pool.h"
#include "world/arena.h"
#include "world/terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

using namespace mudtest;

namespace {

const float NAN_F = std::numeric_limits<float>::quiet_NaN();
const float INF_F = std::numeric_limits<float>::infinity();
const Vector3 ORIGIN = {0.0f, 0.0f, 0.0f};

// Runs `seconds` of updates at `hz` towards a fixed player.
void Advance(MudPool &pool, Vector3 player, float seconds, float hz)
{
    // Rounds rather than truncates, so for example 3 s at 144 Hz is exactly 432 frames.
    int frames = (int)std::lround(seconds * hz);
    for (int f = 0; f < frames; f++) MudPoolUpdate(pool, player, 1.0f / hz);
}

TEST(MudPool, NoImplicitPaddingInAnyRecord)
{
    // Padding bytes would make byte comparisons of equal states fail at random.
    auto check = [](auto record) {
        unsigned char bytes[sizeof(record)];
        memset(&record, 0xA5, sizeof(record));
        __builtin_clear_padding(&record);
        memcpy(bytes, &record, sizeof(record));
        for (unsigned char b : bytes)
            if (b != 0xA5) return false;
        return true;
    };
    EXPECT_TRUE(check(MudObstacle{}));
    EXPECT_TRUE(check(MudLegPose{}));
    EXPECT_TRUE(check(MudWounds{}));
    EXPECT_TRUE(check(MudDebris{}));
    EXPECT_TRUE(check(MudSlot{}));
    EXPECT_TRUE(check(DeathRecord{}));
    // The pool is checked on the heap and as a whole, so padding between its fields and slots
    // counts too.
    auto pool = std::make_unique<MudPool>();
    memset(pool.get(), 0xA5, sizeof(MudPool));
    __builtin_clear_padding(pool.get());
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(pool.get());
    // Every byte still reading the fill value means the pool has no padding at all.
    EXPECT_EQ(std::count(bytes, bytes + sizeof(MudPool), 0xA5), (long)sizeof(MudPool));
}

TEST(MudPool, ResetClearsEverythingAndSetsTheDefaults)
{
    // The pool is dirtied first with a queue, deaths, a spawned creature and a second of updates,
    // so the reset has real state to clear.
    auto pool = NewPool(12);
    pool->queued = 40;
    pool->deathCount = 3;
    MudPoolSpawn(*pool, ORIGIN, true, 1.0f, MUD_UNIT_SIZE, false);
    Advance(*pool, ORIGIN, 1.0f, 60.0f);
    MudPoolReset(*pool, 99);
    EXPECT_EQ(pool->count, 0);
    EXPECT_EQ(pool->queued, 0);
    EXPECT_EQ(pool->deathCount, 0);
    // A requested limit of 99 comes back as 48, and −5 further down as 0, so the limit is held
    // between 0 and the pool's capacity.
    EXPECT_EQ(pool->limit, 48);
    // After reset the generator always holds this fixed value, whatever limit was asked for.
    EXPECT_EQ(pool->rng, 7319u);
    // The first ambient spawn comes half a second after a reset, which matches the first spawn
    // time in the cadence test.
    EXPECT_FLOAT_EQ(pool->spawnTimer, 0.5f);
    EXPECT_EQ(pool->mergeEnabled, 1);
    EXPECT_EQ(pool->attacksEnabled, 1);
    for (const MudSlot &s : pool->slots) {
        EXPECT_EQ(s.heldBun, -1);
        EXPECT_EQ(s.holder, -1);
        EXPECT_EQ(s.mass, 0.0f);
    }
    MudPoolReset(*pool, -5);
    EXPECT_EQ(pool->limit, 0);
}

// Birth and hop timing: the carried overshoot keeps every event within one frame of its time
// whatever the step, where resetting phase clocks to zero drifts by a frame per phase. The steps
// and the run are the mud self-check's own.
TEST(MudPool, BirthAndTenthHopLandAtTheSameTimeAtEveryFrameRate)
{
    for (float dt : MUD_TIMING_STEPS) {
        MudHopTiming t = MudCheckHopTiming(dt);
        // The allowed error is one step plus 1e-4 s.
        double frame = dt + 1e-4;
        EXPECT_NEAR(t.emerged, MUD_CHECK_EMERGED, frame) << "dt " << dt;
        EXPECT_NEAR(t.birthEnd, MUD_CHECK_BIRTH_END, frame) << "dt " << dt;
        EXPECT_NEAR(t.tenthHop - t.birthEnd, MUD_CHECK_TENTH_HOP, frame) << "dt " << dt;
        EXPECT_EQ(t.steps, 10);
    }
}

// Both buns have mass 1 and differ only in size (0.9 of the unit), so any difference in hop rate
// or height comes from size alone.
TEST(MudPool, SmallerBunsHopMoreOftenAndLower)
{
    auto pool = NewPool(0);
    int small = AddBody(*pool, -3.0f, 20.0f, 1.0f, 0.9f * MUD_UNIT_SIZE);
    int large = AddBody(*pool, 3.0f, 20.0f, 1.0f, MUD_UNIT_SIZE);
    Vector3 player = {0.0f, 0.0f, -80.0f};
    float peak[2] = {0.0f, 0.0f};
    for (int f = 0; f < 600; f++) {
        MudPoolUpdate(*pool, player, 1.0f / 60.0f);
        for (int k = 0; k < 2; k++) {
            const MudSlot &s = pool->slots[k == 0 ? small : large];
            // The clearance is the centre's height above the terrain minus the body's vertical
            // half-extent, i.e. the gap under the body.
            float lift = s.position.y - TerrainHeight(s.position.x, s.position.z) - s.scale.y * MudBodyRadius(s);
            if (s.state == MUD_HOP_FLIGHT) peak[k] = std::max(peak[k], lift);
        }
    }
    EXPECT_GT(pool->slots[small].steps, pool->slots[large].steps);
    // Peak hop heights have to scale with size: 0.9 within ±0.03.
    EXPECT_NEAR(peak[0] / peak[1], 0.9f, 0.03f);
}

TEST(MudPool, AmbientSpawnerFillsExactlyItsLimitAtEveryRate)
{
    for (float hz : MUD_SPAWNER_RATES) {
        auto pool = NewPool(32);
        // Merging is off, so fusions cannot lower the count the spawner is expected to reach.
        pool->mergeEnabled = 0;
        int seen = 0;
        for (int f = 0; f < (int)(10.0f * hz); f++) {
            MudPoolUpdate(*pool, ORIGIN, 1.0f / hz);
            // `seen` follows the count, so each new creature is checked once, in the frame it
            // appears. It must start buried, unseen and more than 4.5 m from the player.
            for (; seen < pool->count; seen++) {
                const MudSlot &s = pool->slots[seen];
                EXPECT_EQ(s.state, MUD_BURIED) << hz;
                EXPECT_EQ(s.presence, 0.0f) << hz;
                EXPECT_GT(DistanceXZ(s.spawnPoint, ORIGIN), 4.5f) << hz;
            }
        }
        EXPECT_EQ(pool->count, 32) << hz;
    }
}

// Spawn clocks advance by their interval, so the n-th creature appears at the same time at
// any frame rate (re-arming the clock would add up to a frame per interval).
TEST(MudPool, SpawnClocksKeepTheirCadenceAtEveryRate)
{
    struct Case {
        bool director;
        float first, interval;
    };
    // The ambient clock first fires at 0.5 s and then every 0.17 s. With the director asking for
    // 40 of the first form, the clock fires at once and then every 0.32 s.
    const Case cases[] = {{false, 0.5f, 0.17f}, {true, 0.0f, 0.32f}};
    for (const Case &c : cases) {
        for (float hz : {30.0f, 60.0f, 144.0f}) {
            auto pool = NewPool(40);
            if (c.director) MudPoolSetDirector(*pool, 40, 0, 0);
            double time = 0.0;
            int seen = 0;
            std::vector<double> times;
            while (times.size() < 8 && time < 10.0) {
                MudPoolUpdate(*pool, ORIGIN, 1.0f / hz);
                time += 1.0 / hz;
                // Creatures get the time at the end of the frame that produced them.
                for (; seen < pool->count; seen++) times.push_back(time);
            }
            ASSERT_EQ(times.size(), 8u);
            // Creature k is expected at first + k × interval within one frame. Example: ambient
            // creature 3 at 30 Hz should appear at 0.5 + 0.51 = 1.01 s, ±0.034 s.
            for (size_t k = 0; k < times.size(); k++)
                EXPECT_NEAR(times[k], c.first + c.interval * (double)k, 1.0 / hz + 1e-4)
                    << (c.director ? "director" : "ambient") << " " << hz << " Hz, creature " << k;
        }
    }
}

TEST(MudPool, ExtraSpawnQueueFillsThePoolAndRefillsAFreedSlot)
{
    auto pool = NewPool(0);
    // Sixteen creatures are spawned by hand first, leaving 32 free slots.
    for (int k = 0; k < 16; k++) ASSERT_GE(MudPoolSpawn(*pool, ORIGIN, true, 1.0f, MUD_UNIT_SIZE, false), 0);
    for (int k = 0; k < 4; k++) MudPoolQueueExtra(*pool);
    // Four requests make 40, so each request queues ten.
    ASSERT_EQ(pool->queued, 40);
    Advance(*pool, ORIGIN, 2.0f, 60.0f);
    EXPECT_EQ(pool->count, MUD_CAPACITY);
    // Only 32 of the 40 fit into the 48 slots, so 8 stay queued.
    EXPECT_EQ(pool->queued, 8);

    // Freeing slot 20 by hand lets exactly one queued creature into that slot, so the queue drops
    // from 8 to 7.
    pool->slots[20].mass = 0.0f;
    pool->slots[20].state = MUD_FREE;
    Advance(*pool, ORIGIN, 1.0f, 60.0f);
    EXPECT_EQ(pool->queued, 7);
    EXPECT_GT(pool->slots[20].mass, 0.0f);
    EXPECT_NE(pool->slots[20].state, MUD_FREE);

    MudPoolReset(*pool, 12);
    EXPECT_EQ(pool->queued, 0);
}

TEST(MudPool, QueueSaturates)
{
    auto pool = NewPool(0);
    // At 5 below the maximum a request adds nothing; at exactly 10 below it fills the queue. A
    // request therefore adds its ten only when all ten fit.
    pool->queued = MUD_QUEUE_MAX - 5;
    MudPoolQueueExtra(*pool);
    EXPECT_EQ(pool->queued, MUD_QUEUE_MAX - 5);
    pool->queued = MUD_QUEUE_MAX - 10;
    MudPoolQueueExtra(*pool);
    EXPECT_EQ(pool->queued, MUD_QUEUE_MAX);
}

TEST(MudPool, QueuedSizesVaryAreDistinctAndReproduce)
{
    // Places 32 queued creatures with merging off, so every one keeps its own size.
    auto place = [](MudPool &pool) {
        pool.mergeEnabled = 0;
        pool.queued = 32;
        Advance(pool, ORIGIN, 2.0f, 60.0f);
    };
    auto pool = NewPool(0);
    place(*pool);
    ASSERT_EQ(pool->count, 32);
    std::set<float> sizes;
    float smallest = 1.0f, largest = 0.0f;
    for (int i = 0; i < 32; i++) {
        float size = pool->slots[i].size;
        // Sizes must lie between 0.585 and 0.65 m, which is 0.9 to 1.0 of a 0.65 unit.
        EXPECT_GE(size, 0.585f);
        EXPECT_LE(size, 0.65f);
        sizes.insert(size);
        smallest = std::min(smallest, size / MUD_UNIT_SIZE);
        largest = std::max(largest, size / MUD_UNIT_SIZE);
    }
    // All 32 sizes must differ, and together they must reach below 0.93 and above 0.98 of the
    // unit.
    EXPECT_EQ(sizes.size(), 32u);
    EXPECT_LE(smallest, 0.93f);
    EXPECT_GE(largest, 0.98f);

    std::vector<float> before;
    for (int i = 0; i < 32; i++) before.push_back(pool->slots[i].size);
    // Two seconds of updates with the player moving must leave every size unchanged.
    for (int f = 0; f < 120; f++) MudPoolUpdate(*pool, {0.05f * (float)f, 0.0f, 3.0f}, 1.0f / 60.0f);
    for (int i = 0; i < 32; i++) EXPECT_EQ(pool->slots[i].size, before[i]);

    // A reset followed by the same placement gives the same sizes, so sizes come only from the
    // reset generator and the order of spawns.
    MudPoolReset(*pool, 0);
    place(*pool);
    for (int i = 0; i < 32; i++) EXPECT_EQ(pool->slots[i].size, before[i]) << i;

    // A freed slot is refilled with a new creature: new size, nothing of the old one.
    MudSlot &old = pool->slots[5];
    old.state = MUD_FREE;
    old.mass = 0.0f;
    old.walkerGrowth = 0.7f;
    old.gathered = 3;
    pool->queued = 1;
    for (int k = 0; k < 16; k++) MudPoolSpawn(*pool, ORIGIN, true, 1.0f, MUD_UNIT_SIZE, false);  // fill 32..47
    Advance(*pool, ORIGIN, 0.5f, 60.0f);
    EXPECT_EQ(pool->queued, 0);
    EXPECT_EQ(pool->slots[5].walkerGrowth, 0.0f);
    EXPECT_EQ(pool->slots[5].gathered, 0);
    EXPECT_NE(pool->slots[5].size, before[5]);
}

TEST(MudPool, SpawnFailsWithoutChangingSlotsOrCount)
{
    auto pool = NewPool(0);
    EXPECT_EQ(MudPoolSpawn(*pool, ORIGIN, false, 1.0f, MUD_UNIT_SIZE, false), -1);  // limit 0
    EXPECT_EQ(MudPoolSpawn(*pool, {NAN_F, 0.0f, 0.0f}, true, 1.0f, MUD_UNIT_SIZE, false), -1);
    EXPECT_EQ(MudPoolSpawn(*pool, ORIGIN, true, 0.0f, MUD_UNIT_SIZE, false), -1);
    EXPECT_EQ(pool->count, 0);
    // A centre far outside the arena leaves no valid place.
    auto before = CopyPool(*pool);
    EXPECT_EQ(MudPoolSpawn(*pool, {1000.0f, 0.0f, 1000.0f}, true, 1.0f, MUD_UNIT_SIZE, false), -1);
    EXPECT_EQ(pool->count, 0);
    EXPECT_EQ(memcmp(pool->slots, before->slots, sizeof(pool->slots)), 0);
}

// A creature placed formed is the creature a birth grows into: the same growth, leg length and
// leg normalisation for its mass and size, standing at its rest height, so scenes built from
// formed bodies exercise the game's own creatures.
TEST(MudPool, PlacedFormedIsWhatABirthGrowsInto)
{
    const Vector3 away = {60.0f, 0.0f, 60.0f};
    // The masses cover buns, walkers (4 and up) and golems, so every form is compared.
    for (float mass : {1.0f, 3.0f, 4.0f, 6.0f, 7.0f, 9.0f}) {
        auto born = NewPool(0);
        born->mergeEnabled = born->attacksEnabled = 0;
        int b = MudPoolSpawn(*born, ORIGIN, true, mass, MUD_UNIT_SIZE, false);
        ASSERT_GE(b, 0);
        // 2.5 s is longer than the buried and emerging phases together, so the birth has finished
        // by then.
        Advance(*born, away, 2.5f, 60.0f);
        const MudSlot &grown = born->slots[b];
        ASSERT_NE(grown.state, MUD_BURIED);
        ASSERT_NE(grown.state, MUD_EMERGING);

        auto placed = NewPool(0);
        // The body is placed at a different spot but with the grown body's size, so only mass and
        // size decide its form.
        int p = MudPoolPlaceFormed(*placed, 5.0f, -3.0f, mass, grown.size);
        ASSERT_EQ(p, 0);
        EXPECT_EQ(placed->count, 1);
        const MudSlot &formed = placed->slots[p];
        EXPECT_EQ(formed.walkerGrowth, grown.walkerGrowth) << mass;
        EXPECT_EQ(formed.golemGrowth, grown.golemGrowth) << mass;
        EXPECT_EQ(formed.legLength, grown.legLength) << mass;
        EXPECT_EQ(formed.legNorm, grown.legNorm) << mass;
        EXPECT_EQ(formed.state, mass >= 4.0f ? MUD_WALKING : MUD_RESTING) << mass;
        EXPECT_EQ(formed.position.y, MudRestHeight(formed, formed.scale.y)) << mass;
        EXPECT_EQ(formed.presence, 1.0f);
    }
}

// Nothing is placed into a full pool or from input that is not finite and positive.
TEST(MudPool, PlaceFormedRefusesWithoutChangingThePool)
{
    auto pool = NewPool(0);
    // Each row holds x, z, mass and size. Each row has one non-finite or non-positive entry, and
    // each must be refused.
    const float bad[][4] = {{NAN_F, 0.0f, 1.0f, MUD_UNIT_SIZE}, {0.0f, INF_F, 1.0f, MUD_UNIT_SIZE}, {0.0f, 0.0f, 0.0f, MUD_UNIT_SIZE},
                            {0.0f, 0.0f, NAN_F, MUD_UNIT_SIZE}, {0.0f, 0.0f, 1.0f, -0.65f}, {0.0f, 0.0f, 1.0f, INF_F}};
    for (const auto &c : bad) {
        auto before = CopyPool(*pool);
        EXPECT_EQ(MudPoolPlaceFormed(*pool, c[0], c[1], c[2], c[3]), -1);
        EXPECT_TRUE(SameBytes(*pool, *before));
    }
    // Filling all 48 slots returns the slot numbers in order, from 0 to 47.
    for (int k = 0; k < MUD_CAPACITY; k++) ASSERT_EQ(MudPoolPlaceFormed(*pool, -90.0f + 3.8f * (float)k, 0.0f, 2.0f, MUD_UNIT_SIZE), k);
    auto full = CopyPool(*pool);
    EXPECT_EQ(MudPoolPlaceFormed(*pool, 0.0f, 20.0f, 2.0f, MUD_UNIT_SIZE), -1);
    EXPECT_TRUE(SameBytes(*pool, *full));
}

TEST(MudPool, BossesAreBuriedForTheirOwnTempoAndTheGathererStandsAtOnce)
{
    struct Case {
        int index;
        bool gatherer;
        float mass, size, health;
    };
    const Case cases[] = {{0, true, 3.0f, 0.65f, 24.0f}, {0, false, 3.0f, 1.95f, 24.0f}, {1, false, 6.0f, 1.95f, 32.0f},
                          {2, false, 9.0f, 1.95f, 44.0f}, {1, true, 6.0f, 1.95f, 32.0f}};
    for (const Case &c : cases) {
        auto pool = NewPool(0);
        int i = MudPoolSpawnBoss(*pool, ORIGIN, c.index, c.gatherer);
        ASSERT_GE(i, 0);
        const MudSlot &s = pool->slots[i];
        // Only the boss of index 0 gathers. The last case asks for a gatherer at index 1 and must
        // get an ordinary boss.
        bool gathering = c.gatherer && c.index == 0;
        EXPECT_EQ(s.boss, 1);
        EXPECT_EQ(s.gatherer, gathering ? 1 : 0);
        EXPECT_EQ(s.mass, c.mass);
        EXPECT_EQ(s.size, c.size);
        EXPECT_EQ(s.health, c.health);
        EXPECT_TRUE(MudPoolBossAlive(*pool, i));
        if (gathering) {
            EXPECT_EQ(s.state, MUD_RESTING);
            EXPECT_EQ(s.presence, 1.0f);
            // The gatherer is placed formed, between 8 and 10 m from the centre given.
            float d = DistanceXZ(s.position, ORIGIN);
            EXPECT_GE(d, 8.0f);
            EXPECT_LE(d, 10.0f);
        } else {
            EXPECT_EQ(s.state, MUD_BURIED);
            EXPECT_NEAR(s.duration, 1.25f / 1.5f, 1e-5f);  // 0.83 s, not the ordinary 1.25 s
        }
    }
}

TEST(MudPool, LivingBossTest)
{
    auto pool = NewPool(0);
    int i = MudPoolSpawnBoss(*pool, ORIGIN, 1, false);
    EXPECT_TRUE(MudPoolBossAlive(*pool, i));
    // Indices below 0 or at the count are not alive, and neither is a boss with no health, a
    // corpse or an ordinary bun.
    EXPECT_FALSE(MudPoolBossAlive(*pool, -1));
    EXPECT_FALSE(MudPoolBossAlive(*pool, pool->count));
    pool->slots[i].health = 0.0f;
    EXPECT_FALSE(MudPoolBossAlive(*pool, i));
    pool->slots[i].health = 5.0f;
    pool->slots[i].state = MUD_CORPSE;
    EXPECT_FALSE(MudPoolBossAlive(*pool, i));
    int bun = AddBody(*pool, 3.0f, 3.0f, 1.0f);
    EXPECT_FALSE(MudPoolBossAlive(*pool, bun));
}

TEST(MudPool, RollerRaisesCountRollsAndExpires)
{
    auto pool = NewPool(0);
    Vector3 at = {10.0f, 0.0f, 10.0f};
    // Slot 0 is filled and the count raised to 1, so the next spawn lands in slot 1.
    int i = MudPoolSpawnRoller(*pool, at, {2.0f, 0.0f, 0.0f}, 0.6f);
    ASSERT_EQ(i, 0);
    EXPECT_EQ(pool->count, 1);
    // The next spawn takes a new slot instead of overwriting the roller.
    int bun = MudPoolSpawn(*pool, {-20.0f, 0.0f, 0.0f}, true, 1.0f, MUD_UNIT_SIZE, false);
    EXPECT_EQ(bun, 1);
    Advance(*pool, ORIGIN, 1.0f, 60.0f);
    // After one second at 2 m/s it has rolled from x = 10 to about 12.
    EXPECT_NEAR(pool->slots[i].position.x, 12.0f, 0.01f);
    EXPECT_EQ(pool->slots[i].state, MUD_HOP_FLIGHT);
    // By 18.1 s in total the roller has expired and its slot is empty.
    Advance(*pool, ORIGIN, 17.1f, 60.0f);
    EXPECT_EQ(pool->slots[i].state, MUD_FREE);
    EXPECT_EQ(pool->slots[i].mass, 0.0f);

    // Outside the arena: freed at once. Blocked by the shuttle: refused.
    auto edge = NewPool(0);
    Vector3 wall = {127.8f, 0.0f, 0.0f};
    // The spawn call moves the position it is given, so `wall` is checked after the call.
    int r = MudPoolSpawnRoller(*edge, wall, {5.0f, 0.0f, 0.0f}, 0.5f);
    EXPECT_LT(wall.x, 127.5f);  // returned clamped inside
    Advance(*edge, ORIGIN, 0.5f, 60.0f);
    EXPECT_EQ(edge->slots[r].state, MUD_FREE);
    MudPoolSetObstacle(*edge, {30.0f, 0.0f, 0.0f}, 1.1f, 3.55f, true);
    Vector3 near = {31.0f, 0.0f, 0.5f};
    // A start 1 m from the obstacle's centre lies inside its 1.1 m radius, so the roller is
    // refused.
    EXPECT_EQ(MudPoolSpawnRoller(*edge, near, {1.0f, 0.0f, 0.0f}, 0.5f), -1);
}

TEST(MudPool, RollerBouncesOffTheShuttle)
{
    auto pool = NewPool(0);
    MudPoolSetObstacle(*pool, {20.0f, 0.0f, 0.0f}, 1.1f, 3.55f, true);
    Vector3 at = {14.0f, 0.0f, 0.0f};
    int i = MudPoolSpawnRoller(*pool, at, {3.0f, 0.0f, 0.0f}, 0.5f);
    for (int f = 0; f < 240; f++) {
        MudPoolUpdate(*pool, {-30.0f, 0.0f, 0.0f}, 1.0f / 60.0f);
        // At no frame may the roller come closer than 1.1 + 0.5 × 1.08 = 1.64 m to the obstacle's
        // centre, less 1e-3.
        EXPECT_GE(DistanceXZ(pool->slots[i].position, pool->obstacle.position), 1.1f + 0.5f * 1.08f - 1e-3f);
    }
    // It ends up moving in −x, so it bounced back.
    EXPECT_LT(pool->slots[i].rollVelocity.x, 0.0f);
}

// Many buns reaching the gatherer in the same frame: it takes twenty and no more, grows to
// exactly 1.95 m and stops gathering; the others are let go.
TEST(MudPool, GathererTakesExactlyTwentyBuns)
{
    auto pool = NewPool(0);
    int g = MudPoolSpawnBoss(*pool, ORIGIN, 0, true);
    ASSERT_GE(g, 0);
    Vector3 centre = pool->slots[g].position;
    float startVolume = pool->slots[g].storedVolume;
    const int buns = 25;
    for (int k = 0; k < buns; k++) {
        // Twenty-five buns sit on a 2 m circle around the gatherer.
        float a = 6.2831853f * (float)k / (float)buns;
        int b = AddBody(*pool, centre.x + 2.0f * std::cos(a), centre.z + 2.0f * std::sin(a), 1.0f);
        pool->slots[b].phase = 3.25f;  // same hop timing: all arrive together
    }
    // Slot 1 is the first bun; each bun has the same mass and size.
    float bunVolume = MudClayVolume(pool->slots[1]);
    int most = 0;
    bool finished = false;
    for (int f = 0; f < 60 * 20 && !finished; f++) {
        MudPoolUpdate(*pool, {40.0f, 0.0f, 40.0f}, 1.0f / 60.0f);
        most = std::max(most, pool->slots[g].gathered);
        // The run stops on the first frame the gatherer flag clears.
        finished = !pool->slots[g].gatherer;
    }
    const MudSlot &boss = pool->slots[g];
    EXPECT_TRUE(finished);
    EXPECT_EQ(most, MUD_GATHER_TARGET);
    EXPECT_EQ(boss.gathered, MUD_GATHER_TARGET);
    EXPECT_EQ(boss.size, MUD_BOSS_SIZE);
    // The stored volume grows by exactly the target number of bun volumes.
    EXPECT_NEAR(boss.storedVolume, startVolume + MUD_GATHER_TARGET * bunVolume, 1e-4f);
    int free = 0, alive = 0;
    // Slots 1 to 25 are the buns: the target number freed, and the rest alive and no longer
    // following the gatherer.
    for (int i = 1; i <= buns; i++) {
        const MudSlot &s = pool->slots[i];
        if (s.state == MUD_FREE) free++;
        if (s.mass > 0.0f) {
            alive++;
            EXPECT_FALSE(MudPoolFollowsGatherer(*pool, i));
        }
    }
    EXPECT_EQ(free, MUD_GATHER_TARGET);
    EXPECT_EQ(alive, buns - MUD_GATHER_TARGET);
}

// Zero-filled slots read as MUD_BURIED with mass 0; they must never come to life.
TEST(MudPool, ZeroFilledSlotsBelowTheCountStayEmpty)
{
    auto pool = NewPool(0);
    // The count is raised over three zero-filled slots with nothing spawned into them.
    pool->count = 3;
    Advance(*pool, ORIGIN, 3.0f, 60.0f);
    for (int i = 0; i < 3; i++) {
        const MudSlot &s = pool->slots[i];
        EXPECT_EQ(s.mass, 0.0f);
        EXPECT_EQ(s.presence, 0.0f);
        EXPECT_EQ(s.mound, 0.0f);
        EXPECT_EQ(s.emergence, 0.0f);
        EXPECT_EQ(s.state, MUD_BURIED);
    }
    EXPECT_EQ(MudPoolCountForms(*pool).counts[0], 0);
}

TEST(MudPool, InvalidStepsLeaveThePoolByteIdentical)
{
    // A busy pool is built first (gatherer, queue, a mass-5 body, 3 s of updates) so that a pause
    // has real state it could disturb.
    auto pool = NewPool(20);
    MudPoolSpawnBoss(*pool, ORIGIN, 0, true);
    MudPoolQueueExtra(*pool);
    AddBody(*pool, 3.0f, -2.0f, 5.0f);
    Advance(*pool, {1.0f, 0.0f, 2.0f}, 3.0f, 60.0f);
    ASSERT_GT(pool->count, 10);
    for (const MudPauseCase &c : MUD_PAUSE_CASES) {
        auto before = CopyPool(*pool);
        MudPoolUpdate(*pool, c.player, c.dt);
        EXPECT_TRUE(SameBytes(*pool, *before)) << c.name;
    }
}

TEST(MudPool, SameSeedAndInputsGiveTheSameBytes)
{
    auto script = [](MudPool &pool) {
        MudPoolSetObstacle(pool, {6.0f, 0.0f, -4.0f}, 1.1f, 3.55f, true);
        AddBody(pool, -5.0f, 5.0f, 4.0f);
        for (int f = 0; f < 600; f++) {
            if (f == 90 || f == 300) MudPoolQueueExtra(pool);
            float t = (float)f / 60.0f;
            // Every third frame uses a 1/30 s step, so the equality also covers mixed steps.
            MudPoolUpdate(pool, {3.0f * std::sin(0.7f * t), 0.0f, 2.0f * t - 4.0f}, f % 3 == 0 ? 1.0f / 30.0f : 1.0f / 60.0f);
        }
    };
    auto a = NewPool(24), b = NewPool(24);
    script(*a);
    script(*b);
    EXPECT_GT(a->count, 20);
    EXPECT_TRUE(SameBytes(*a, *b));
}

TEST(MudPool, ObstacleSweepFractions)
{
    MudObstacle o{};
    o.position = {0.0f, 0.0f, 0.0f};
    o.radius = 1.0f;
    o.height = 3.55f;
    o.active = 1;
    struct Case {
        const char *name;
        Vector3 from, to;
        bool vertical;
        float expected;
    };
    // Each expected value is the fraction of the move at which a radius-0.5 body first touches.
    // Head-on, contact is at x = −1.5, so the fraction is 3.5 / 10 = 0.35. The horizontal test
    // ignores height, so flying over still hits at 0.35.
    const Case cases[] = {
        {"head-on", {-5.0f, 0.5f, 0.0f}, {5.0f, 0.5f, 0.0f}, false, 0.35f},     // touches at x = -1.5
        {"passes beside", {-5.0f, 0.5f, 2.0f}, {5.0f, 0.5f, 2.0f}, false, 1.0f},
        {"stops short", {-5.0f, 0.5f, 0.0f}, {-2.0f, 0.5f, 0.0f}, false, 1.0f},
        {"starts inside", {0.5f, 0.5f, 0.0f}, {5.0f, 0.5f, 0.0f}, false, 0.0f},
        {"flies over", {-5.0f, 4.5f, 0.0f}, {5.0f, 4.5f, 0.0f}, true, 1.0f},   // above 3.55 + 0.5
        {"over, horizontal test", {-5.0f, 4.5f, 0.0f}, {5.0f, 4.5f, 0.0f}, false, 0.35f},
        {"drops onto the roof", {-5.0f, 8.0f, 0.0f}, {0.0f, 3.0f, 0.0f}, true, 0.79f},  // over the rim at t 0.7, into the slab top 4.05 at t 0.79
    };
    for (const Case &c : cases)
        EXPECT_NEAR(MudObstacleSweep(o, c.from, c.to, 0.5f, c.vertical), c.expected, 1e-4f) << c.name;
    o.active = 0;
    // An inactive obstacle never stops a move.
    EXPECT_EQ(MudObstacleSweep(o, {-5.0f, 0.5f, 0.0f}, {5.0f, 0.5f, 0.0f}, 0.5f, false), 1.0f);
}

TEST(MudPool, ObstaclePushOutTable)
{
    MudObstacle o{};
    o.position = {2.0f, 0.0f, 3.0f};
    o.radius = 1.1f;
    o.height = 3.55f;
    o.active = 1;
    // `need` is 0.5 + 1.1 + 0.001 = 1.601. For example, a move into the obstacle along x is put
    // back to 2 − 1.601 = 0.399.
    const float r = 0.5f, need = r + 1.1f + 0.001f;
    struct Case {
        const char *name;
        Vector3 from, to, expected;
    };
    const Case cases[] = {
        {"clear move", {-5.0f, 0.0f, 3.0f}, {-3.0f, 0.0f, 3.0f}, {-3.0f, 0.0f, 3.0f}},
        {"into it: back to the contact", {-5.0f, 0.0f, 3.0f}, {2.0f, 0.0f, 3.0f}, {2.0f - need, 0.0f, 3.0f}},
        {"starts inside: out on its side", {2.0f, 0.0f, 3.5f}, {2.2f, 0.0f, 3.5f}, {2.0f, 0.0f, 3.0f + need}},
        {"from the axis: out along the end", {2.0f, 0.0f, 3.0f}, {2.5f, 0.0f, 3.0f}, {2.0f + need, 0.0f, 3.0f}},
        {"both on the axis: +x", {2.0f, 0.0f, 3.0f}, {2.0f, 0.0f, 3.0f}, {2.0f + need, 0.0f, 3.0f}},
    };
    for (const Case &c : cases) {
        Vector3 p = MudObstaclePushOut(o, c.from, c.to, r);
        EXPECT_NEAR(p.x, c.expected.x, 2e-3f) << c.name;
        EXPECT_NEAR(p.z, c.expected.z, 2e-3f) << c.name;
        // Every result must end at least the two radii from the centre.
        EXPECT_GE(DistanceXZ(p, o.position), r + 1.1f) << c.name;
    }
    o.active = 0;
    Vector3 inside = {2.1f, 0.0f, 3.0f};
    // An inactive obstacle leaves an end point inside it untouched.
    Vector3 p = MudObstaclePushOut(o, {0.0f, 0.0f, 0.0f}, inside, r);
    EXPECT_EQ(p.x, inside.x);
}

TEST(MudPool, ObstacleHeaderRules)
{
    auto pool = NewPool(0);
    AddBody(*pool, 5.0f, 5.0f, 1.0f);
    MudPoolSetObstacle(*pool, {1.0f, 0.0f, 2.0f}, 1.1f, 3.55f, true);
    EXPECT_EQ(pool->obstacle.active, 1);
    // A body placed before the obstacle was set gets a byte-identical copy of it in its slot.
    EXPECT_EQ(memcmp(&pool->slots[0].obstacle, &pool->obstacle, sizeof(MudObstacle)), 0);
    // A negative radius turns the obstacle off and zeroes its radius; a NaN position or an
    // inactive request also turns it off.
    MudPoolSetObstacle(*pool, {1.0f, 0.0f, 2.0f}, -1.0f, 3.55f, true);
    EXPECT_EQ(pool->obstacle.active, 0);
    EXPECT_EQ(pool->obstacle.radius, 0.0f);
    MudPoolSetObstacle(*pool, {NAN_F, 0.0f, 2.0f}, 1.1f, 3.55f, true);
    EXPECT_EQ(pool->obstacle.active, 0);
    MudPoolSetObstacle(*pool, {1.0f, 0.0f, 2.0f}, 1.1f, 3.55f, false);
    EXPECT_EQ(pool->obstacle.active, 0);
}

TEST(MudPool, GroundCarriesMoundsAndCratersEvenOfFreedSlots)
{
    auto pool = NewPool(0);
    int i = AddBody(*pool, 10.0f, 10.0f, 1.0f);
    MudSlot &s = pool->slots[i];
    float base = TerrainHeight(10.0f, 10.0f);
    // A mound of 0.38 raises the ground at the slot by exactly 0.38.
    s.emergence = 0.0f;
    s.mound = 0.38f;
    EXPECT_NEAR(MudGroundHeight(*pool, 10.0f, 10.0f) - base, 0.38f, 1e-5f);
    // Once a body has fully emerged, even from a freed slot, it leaves a pit 0.2 deep at its
    // centre and a rim 0.065 high at 0.83 m, and nothing at 1.6 m.
    s.mound = 0.0f;
    s.emergence = 1.0f;
    s.state = MUD_FREE;
    s.mass = 0.0f;
    EXPECT_NEAR(MudGroundHeight(*pool, 10.0f, 10.0f) - base, -0.2f, 1e-5f);                              // pit
    EXPECT_NEAR(MudGroundHeight(*pool, 10.83f, 10.0f) - TerrainHeight(10.83f, 10.0f), 0.065f, 1e-5f);  // rim
    EXPECT_EQ(MudGroundHeight(*pool, 11.6f, 10.0f), TerrainHeight(11.6f, 10.0f));                       // beyond 1.5 m
    // A NaN coordinate gives the bare terrain height.
    EXPECT_EQ(MudGroundHeight(*pool, NAN_F, 10.0f), TerrainHeight(NAN_F, 10.0f));
}

TEST(MudPool, ClearWaveRemovesTheBuriedAndSparesBosses)
{
    auto pool = NewPool(0);
    int buried = MudPoolSpawn(*pool, ORIGIN, true, 1.0f, MUD_UNIT_SIZE, false);
    int boss = MudPoolSpawnBoss(*pool, ORIGIN, 1, false);
    // The queue is set again after the update, so the clear itself has to empty it.
    pool->queued = 30;
    MudPoolUpdate(*pool, ORIGIN, 1.0f / 60.0f);
    pool->queued = 30;
    MudPoolClearWave(*pool);
    EXPECT_EQ(pool->queued, 0);
    EXPECT_EQ(pool->slots[buried].state, MUD_FREE);
    EXPECT_EQ(pool->slots[buried].mass, 0.0f);
    EXPECT_EQ(pool->slots[buried].mound, 0.0f);
    // The buried boss keeps its state and mass through the clear.
    EXPECT_EQ(pool->slots[boss].state, MUD_BURIED);
    EXPECT_GT(pool->slots[boss].mass, 0.0f);
}

TEST(MudPool, FormCountsCountLivingOrdinaryBodies)
{
    auto pool = NewPool(0);
    AddBody(*pool, 0.0f, 5.0f, 1.0f);
    AddBody(*pool, 0.0f, 10.0f, 3.0f);
    AddBody(*pool, 0.0f, 15.0f, 5.0f);
    AddBody(*pool, 0.0f, 20.0f, 8.0f);
    int a = AddBody(*pool, 0.0f, 25.0f, 2.0f);
    int b = AddBody(*pool, 0.0f, 26.0f, 2.0f);  // a fusion of 2 + 2 makes a walker
    pool->slots[a].state = MUD_ABSORBING;
    pool->slots[a].partner = b;
    pool->slots[b].state = MUD_ABSORBED;
    pool->slots[b].partner = a;
    int dead = AddBody(*pool, 0.0f, 30.0f, 1.0f);
    pool->slots[dead].state = MUD_CORPSE;
    MudPoolSpawnBoss(*pool, ORIGIN, 2, false);
    Vector3 at = {-20.0f, 0.0f, 0.0f};
    MudPoolSpawnRoller(*pool, at, {1.0f, 0.0f, 0.0f}, 0.5f);
    MudFormCounts counts = MudPoolCountForms(*pool);
    // Buns are the masses 1 and 3. Walkers are the mass-5 body and the 2+2 fusion, counted once as
    // its combined 4. The golem is the mass-8 body. The corpse, the boss and the roller are not
    // counted.
    EXPECT_EQ(counts.counts[0], 2);
    EXPECT_EQ(counts.counts[1], 2);
    EXPECT_EQ(counts.counts[2], 1);
}

TEST(MudPool, DirectorFillsOnlyPositiveDeficits)
{
    auto pool = NewPool(30);
    // Setting a director sets the limit to 0, so the ambient spawner adds nothing.
    MudPoolSetDirector(*pool, 2, 1, 0);
    EXPECT_EQ(pool->limit, 0);
    Advance(*pool, ORIGIN, 3.0f, 60.0f);
    MudFormCounts counts = MudPoolCountForms(*pool);
    EXPECT_EQ(counts.counts[0], 2);
    EXPECT_EQ(counts.counts[1], 1);
    EXPECT_EQ(counts.counts[2], 0);
    // After 3 s exactly the 2 buns and 1 walker asked for exist, and nothing more.
    EXPECT_EQ(pool->count, 3);
}

}  // namespace
