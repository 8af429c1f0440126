// Developer modes of mudling fusion and attacks, without a window. The fusion cases are shared
// with tests/mud/mud_merge_test.cpp.
#pragma once

#include "mud/mud_pool.h"

#include <cstdint>

// Two bodies of masses a and b touching on a calm pool (no attacks): the pair fuses into one
// body of a + b, both ledgers constant in every frame.
struct MudFusionPairCase {
    float a, b;
};

inline constexpr MudFusionPairCase MUD_FUSION_PAIR_CASES[] = {{1, 1}, {3, 1}, {2, 2}, {1, 3}, {5, 4}};

// Places the pair at (10, 10) on a fresh calm pool, the first body slightly undersized, the
// second touching it on its +x side; *i and *j are their slots.
void MudFusionPairArrange(MudPool &pool, const MudFusionPairCase &c, int *i, int *j);

// Whether two bodies 2 m apart may fuse, in each setup that rules it out.
enum MudMergeSetup : uint8_t {
    MUD_MERGE_PLAIN,
    MUD_MERGE_BOSS,            // the first is a boss
    MUD_MERGE_ROLLER,          // the second is a roller
    MUD_MERGE_OFF,             // merging switched off
    MUD_MERGE_DASHING,         // the second is dashing
    MUD_MERGE_HELD,            // the second is held by a golem
    MUD_MERGE_SHUTTLE_BETWEEN, // the shuttle stands between them
    MUD_MERGE_FOLLOWER,        // the second hops to the gatherer
};

struct MudMergeCompatibilityCase {
    const char *name;
    float a, b;
    MudMergeSetup setup;
    bool fuse;
};

inline constexpr MudMergeCompatibilityCase MUD_MERGE_COMPATIBILITY_CASES[] = {
    {"1+1", 1, 1, MUD_MERGE_PLAIN, true},
    {"2+1", 2, 1, MUD_MERGE_PLAIN, true},
    {"3+1 makes a walker", 3, 1, MUD_MERGE_PLAIN, true},
    {"2+2 makes a walker", 2, 2, MUD_MERGE_PLAIN, true},
    {"walker and walker up to 9", 5, 4, MUD_MERGE_PLAIN, true},
    {"5+5 is above 9", 5, 5, MUD_MERGE_PLAIN, false},
    {"golem of 7 and a single clod", 7, 1, MUD_MERGE_PLAIN, false},
    {"golem of 7 and a two-clod bun", 7, 2, MUD_MERGE_PLAIN, true},
    {"golem of 9 and anything", 9, 1, MUD_MERGE_PLAIN, false},
    {"a boss", 3, 1, MUD_MERGE_BOSS, false},
    {"a roller", 1, 1, MUD_MERGE_ROLLER, false},
    {"merging off", 1, 1, MUD_MERGE_OFF, false},
    {"a dashing bun", 1, 1, MUD_MERGE_DASHING, false},
    {"a held bun", 2, 1, MUD_MERGE_HELD, false},
    {"the shuttle between them", 1, 1, MUD_MERGE_SHUTTLE_BETWEEN, false},
    {"a bun hopping to the gatherer", 1, 1, MUD_MERGE_FOLLOWER, false},
};

// Places the case's two bodies on a fresh calm pool and arranges its setup; *i and *j are their slots.
void MudMergeCompatibilityArrange(MudPool &pool, const MudMergeCompatibilityCase &c, int *i, int *j);

// The director's caps on what fusions may make: wanted buns, walkers and golems, and walkers
// already alive elsewhere.
struct MudMergeDirectorCase {
    const char *name;
    int buns, walkers, golems;
    float a, b;
    int otherWalkers;
    bool fuse;
};

inline constexpr MudMergeDirectorCase MUD_MERGE_DIRECTOR_CASES[] = {
    {"no walkers wanted: 2+2 refused", 10, 0, 0, 2, 2, 0, false},
    {"one walker wanted, none alive: 2+2 allowed", 10, 1, 0, 2, 2, 0, true},
    {"one walker wanted and alive: 2+2 refused", 10, 1, 0, 2, 2, 1, false},
    {"a walker taking a bun stays a walker", 10, 1, 0, 4, 1, 0, true},
    {"no buns wanted: 1+1 refused", 0, 5, 5, 1, 1, 0, false},
    {"no golem wanted: 5+2 refused", 10, 5, 0, 5, 2, 0, false},
    {"a golem wanted: 5+2 allowed", 10, 5, 1, 5, 2, 0, true},
};

// Places the case's two bodies and its other walkers on a fresh calm pool and sets its
// director; *i and *j are the pair's slots.
void MudMergeDirectorArrange(MudPool &pool, const MudMergeDirectorCase &c, int *i, int *j);

// "--test-merge": the clay ledger through fusions and an interruption, compatibility, director
// caps, the fusion's length at 30/60/144 Hz. One line per check and "N passed, N failed".
int DevTestMerge();
// "--test-evolution": legs and arms growing out of fusions without a jump in height.
int DevTestEvolution();
// "--test-attack": the bun dash, the walker kick and boss 0's leap and dash; latches and sweeps.
int DevTestAttack();
// "--test-golem": pickup, throw, puddle, reassembly and the arm spring.
int DevTestGolem();
// "--test-golem-contact": what the contact queries will read from golems: the punching hand's
// reach and latch, the held bun in the hand, the flight sweep cut at the shuttle, harmless
// puddles, joints inside the arena and out of the shuttle.
int DevTestGolemContact();
// "--benchmark-walkers": 48 walkers attacking a circling player for 3600 steps at 1/60 s; median,
// p99 and max milliseconds per MudPoolUpdate. 0 on completion.
int DevBenchmarkWalkers();
// "--benchmark-golems": 16 golems picking and throwing among 32 buns, as above.
int DevBenchmarkGolems();
