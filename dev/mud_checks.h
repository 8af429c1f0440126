// Developer modes of the mudling pool, without a window. The timing, spawner and pause cases are
// shared with tests/mud/mud_pool_test.cpp.
#pragma once

#include "mud/mud_pool.h"

#include <limits>

// Steps at which a bun's birth and hops keep their times: it surfaces at MUD_CHECK_EMERGED, its
// birth ends at MUD_CHECK_BIRTH_END and its tenth hop lands MUD_CHECK_TENTH_HOP later, each
// within one step.
inline constexpr float MUD_TIMING_STEPS[] = {1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 144.0f, 0.05f};
constexpr double MUD_CHECK_EMERGED = 1.25;
constexpr double MUD_CHECK_BIRTH_END = 2.2;
constexpr double MUD_CHECK_TENTH_HOP = 13.2;

// When a unit bun spawned at the origin surfaced, ended its birth and landed its tenth hop, in
// seconds from the first update at step `dt` (-1 for what never happened), and its hops by then.
struct MudHopTiming {
    double emerged, birthEnd, tenthHop;
    int steps;
};
MudHopTiming MudCheckHopTiming(float dt);

// Frame rates at which the ambient spawner fills exactly its limit of 32, every body buried and
// unseen beyond 4.5 m of the player.
inline constexpr float MUD_SPAWNER_RATES[] = {30.0f, 60.0f, 120.0f};

// Updates that must leave a busy pool byte for byte as it was.
struct MudPauseCase {
    const char *name;
    float dt;
    Vector3 player;
};

inline constexpr MudPauseCase MUD_PAUSE_CASES[] = {
    {"dt 0", 0.0f, {0.0f, 0.0f, 0.0f}},
    {"dt -1", -1.0f, {0.0f, 0.0f, 0.0f}},
    {"dt NaN", std::numeric_limits<float>::quiet_NaN(), {0.0f, 0.0f, 0.0f}},
    {"dt inf", std::numeric_limits<float>::infinity(), {0.0f, 0.0f, 0.0f}},
    {"NaN player", 1.0f / 60.0f, {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f}},
    {"inf player", 1.0f / 60.0f, {0.0f, 0.0f, -std::numeric_limits<float>::infinity()}},
};

// "--test-mud": the pool's self-checks, one line per named check and "N passed, N failed";
// 0 when all hold.
int DevTestMud();
// "--benchmark-mud": 48 creatures crowding a moving player for 3600 steps at 1/60 s; prints the
// median, p99 and max milliseconds per MudPoolUpdate (and per packing). 0 on completion.
int DevBenchmarkMud();
