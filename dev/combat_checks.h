// Developer self-checks of the player's fight (meteor, spike, health, support), without a window,
// and the headless combat benchmark with its scene.
#pragma once

#include "mud/mud_pack.h"
#include "mud/mud_pool.h"
#include "player/health.h"
#include "player/meteor.h"
#include "player/spike.h"
#include "player/support.h"

struct Soil;

// "--test-meteor": the player struck once or never at 30, 60 and 144 Hz, the slot's 2.74 s, a
// long step against short ones, the queue's 64, invalid steps. One line per named check and
// "N passed, N failed"; 0 when all hold.
int DevTestMeteor();
// A blade launched from `origin` along `direction`: it rises min(1.25 m, range) out, runs
// `range` at most (25 m on open ground, the free distance before an edge), hovers only at full
// range, and ends exactly at its origin, at every frame rate. Shared with
// tests/player/spike_test.cpp.
struct SpikeRunCase {
    const char *name;
    Vector3 origin, direction;
    float range;
    bool hovers;
};

inline constexpr SpikeRunCase SPIKE_RUN_CASES[] = {
    {"open ground", {2.0f, 0.0f, -3.0f}, {0.6f, 0.0f, 0.8f}, 25.0f, true},
    {"wall at 7.2 m", {120.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 7.2f, false},
    {"wall at 0.5 m", {0.0f, 0.0f, -126.7f}, {0.0f, 0.0f, -1.0f}, 0.5f, false},
};

// "--test-spike": the blade's 1.25 m rise, 25 m range, return and hover, cuts once each way,
// the player struck only on the return, a 5 s update against 300, the queue's 32, invalid steps.
int DevTestSpike();
// A blow of `quarters` on fresh hearts prepared by `prepare`: whether it lands. One that does
// not changes no byte. Shared with tests/player/health_test.cpp.
struct HealthBlowCase {
    const char *name;
    void (*prepare)(Health &health);
    int quarters;
    bool lands;
};

inline constexpr HealthBlowCase HEALTH_BLOW_CASES[] = {
    {"full health", [](Health &) {}, 1, true},
    {"immortal", [](Health &h) { h.immortal = true; }, 1, false},
    {"less than a quarter", [](Health &) {}, 0, false},
    {"dead", [](Health &h) { h.quarters = 0; }, 1, false},
    {"invulnerable", [](Health &h) { h.invulnerableLeft = 0.01f; }, 4, false},
    {"more than is left", [](Health &h) { h.quarters = 3; }, 4, true},
};

// At each frame rate: the frame on which a persistent contact lands its second blow (the first
// after 0.9 s of steps), and the one on which regeneration at 60 s per heart adds a quarter
// (the first after 15 s of steps).
struct HealthRateCase {
    float rate;
    int secondBlowFrame;
    int quarterFrame;
};

inline constexpr HealthRateCase HEALTH_RATE_CASES[] = {{30.0f, 27, 450}, {60.0f, 54, 900}, {144.0f, 130, 2160}};

// "--test-health": blows against invulnerability, immortality and death, the second blow of a
// persistent contact and regeneration's quarters on their frames at 30, 60 and 144 Hz.
int DevTestHealth();
// A bolt placed at `at` flying at `velocity` over an empty arena: it stops on the wall (its
// edge at the arena's boundary) or on the ground (its centre 0.035 m above it), never beyond.
// Shared with tests/player/support_test.cpp.
struct SupportBoltCase {
    const char *name;
    Vector3 at, velocity;
    bool wall;
};

inline constexpr SupportBoltCase SUPPORT_BOLT_CASES[] = {
    {"+x wall", {127.0f, 1.5f, 3.0f}, {18.0f, 0.0f, 0.0f}, true},
    {"-z wall, slanting", {10.0f, 1.5f, -127.0f}, {6.0f, 0.0f, -16.9706f}, true},
    {"ground", {0.0f, 1.0f, 0.0f}, {3.0f, -17.7482f, 0.0f}, false},
    {"ground, steep", {-20.0f, 2.0f, 7.0f}, {0.0f, -18.0f, 0.4f}, false},
};

// "--test-support": the drone's and the repel's schedules at three rates, what a pulse moves,
// where bolts end, both aids off, invalid steps.
int DevTestSupport();
// "--benchmark-combat": 45 wounded and attacking creatures of every form, two bosses, 8 blades
// and 8 meteors kept in flight, the drone and the repel, 3600 steps at 1/60 s; median, p99 and
// max milliseconds (wall clock and processor time) of the creatures, the weapons, the support,
// the contact queries, the render packing and their sum. 0 on completion, 1 when the soil cannot
// be allocated.
int DevBenchmarkCombat();

// The benchmark's scene, also run by bench/combat_bench.cpp.
struct DevCombatScene {
    MudPool pool;
    MeteorSystem meteors;
    SpikeSystem spikes;
    Support support;
    MudPackRecord pack;
    MeteorRender meteorRender;
    SpikeRender spikeRender;
    Soil *soil;
    int step;
    Vector3 player;           // circling 7 m around the centre at 2.45 m/s
    int strikes;              // own meteors and blades that reached the player
    int contacts;             // steps a creature's body or attack touched the player
};

// Milliseconds one step spent in each part, on the wall clock and in processor time (which
// leaves out the time other programs had the processor).
struct DevCombatTimes {
    double mud, weapons, support, queries, pack;
    double mudCpu, weaponsCpu, supportCpu, queriesCpu, packCpu;
};

// Fills the scene: creatures on rings around the player, a third of them carrying a cavity and
// a third a cut, the two bosses, no weapon yet. `soil` is reset and kept for the step.
void DevCombatSceneReset(DevCombatScene &scene, Soil &soil);
// One step of 1/60 s in the game's order: weapons topped up to 8 of each, creatures, support,
// meteors and blades, contact queries, render packing; creatures that died are replaced.
// `times` may be null.
void DevCombatSceneStep(DevCombatScene &scene, DevCombatTimes *times);
