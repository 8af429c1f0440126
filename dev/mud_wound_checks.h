// Developer self-checks of the mudling wounds and contacts, without a window. The strike cases
// are shared with tests/mud/mud_wounds_test.cpp.
#pragma once

#include "mud/mud_pool.h"
#include "world/soil.h"

#include <limits>

// The meteor's sweep radius, m.
constexpr float MUD_WOUND_METEOR_RADIUS = 0.58f;

// A scene of formed bodies on a quiet pool and what strikes them: the clay (living bodies,
// chunks, corpses and the soil together) is neither made nor lost, then or while everything settles.
struct MudLedgerCase {
    const char *name;
    void (*place)(MudPool &pool);
    void (*strike)(MudPool &pool, Soil &soil);
};

extern const MudLedgerCase MUD_LEDGER_CASES[];
extern const int MUD_LEDGER_CASE_COUNT;

// A blade along z crossing a three-clod body at the origin `offset` metres off its centre,
// travelling toward +z (direction 1) or -z (-1): the recoil pushes the body away from the blade.
struct MudRecoilCase {
    float offset, direction;
};

inline constexpr MudRecoilCase MUD_RECOIL_CASES[] = {{0.6f, 1.0f}, {0.6f, -1.0f}, {-0.6f, 1.0f}, {-0.6f, -1.0f}};

// A plasma bolt through a two-clod bun already scorched so much: it dies at three scorches.
struct MudPlasmaCase {
    float scorch;
    bool dies;
};

inline constexpr MudPlasmaCase MUD_PLASMA_CASES[] = {{0.0f, false}, {1.0f, false}, {2.0f, true}, {2.4f, true}, {1.9f, false}};

// A strike with unusable input: it hurts nobody, keeps the mask and changes no byte. The cut
// direction is the blade's alone; a case with a broken one is tried on the blade only.
struct MudInvalidStrikeCase {
    const char *name;
    Vector3 from, to;
    float radius;
    Vector3 cut;
};

inline constexpr float MUD_CASE_NAN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float MUD_CASE_INF = std::numeric_limits<float>::infinity();

inline constexpr MudInvalidStrikeCase MUD_INVALID_STRIKE_CASES[] = {
    {"NaN start", {MUD_CASE_NAN, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.5f, {0, 0, 0}},
    {"infinite end", {0.0f, 3.0f, 0.0f}, {0.0f, -MUD_CASE_INF, 0.0f}, 0.5f, {0, 0, 0}},
    {"NaN radius", {0.0f, 3.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, MUD_CASE_NAN, {0, 0, 0}},
    {"zero radius", {0.0f, 3.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f, {0, 0, 0}},
    {"negative radius", {0.0f, 3.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, -1.0f, {0, 0, 0}},
    {"huge segment", {-3e38f, 1.0f, 0.0f}, {3e38f, 1.0f, 0.0f}, 0.5f, {0, 0, 0}},
    {"NaN cut direction", {-3.0f, 1.0f, 0.0f}, {3.0f, 1.0f, 0.0f}, 0.5f, {MUD_CASE_NAN, 0.0f, 1.0f}},
};

// A one-clod bun at the origin in `state`, `timerShare` of the way through a 1 s phase and
// lifted `lift` metres above its rest height: whether a player standing 0.5 m off its centre
// touches it. Only formed bodies do.
struct MudTouchCase {
    const char *name;
    MudState state;
    float timerShare;
    float lift;
    bool touches;
};

inline constexpr MudTouchCase MUD_TOUCH_CASES[] = {
    {"resting bun", MUD_RESTING, 0.0f, 0.0f, true},
    {"buried", MUD_BURIED, 0.5f, 0.0f, false},
    {"corpse", MUD_CORPSE, 0.1f, 0.0f, false},
    {"puddle", MUD_PUDDLE, 0.5f, 0.0f, false},
    {"held", MUD_HELD, 0.0f, 0.0f, false},
    {"early reassembly", MUD_REASSEMBLY, 0.6f, 0.0f, false},
    {"late reassembly", MUD_REASSEMBLY, 0.7f, 0.0f, true},
    {"hovering above the head", MUD_HOP_FLIGHT, 0.5f, 2.6f, false},
    {"hopping at head height", MUD_HOP_FLIGHT, 0.5f, 1.4f, true},
};

// A three-clod bun at the origin cut beyond x = 0.55 m: whether a player standing at x touches it.
struct MudCutTouchCase {
    float x;
    bool touches;
};

inline constexpr MudCutTouchCase MUD_CUT_TOUCH_CASES[] = {{1.07f, false}, {0.70f, true}, {-1.2f, true}, {-1.45f, false}};

// "--test-destruction": strikes, cuts, chunks and corpses; the clay ledger, hurt-once masks,
// boss hit points and the input guards. One line per named check and "N passed, N failed";
// 0 when all hold.
int DevTestDestruction();
// "--test-contacts": the swept body touch: fast crossings caught at 30, 60 and 144 Hz, near
// misses and formless bodies never touched, the query read-only, cut bodies by their clay.
int DevTestContacts();
// "--test-contact-damage": the attack queries: a boss dash hits once at every rate and misses a
// dodge, a kick and a thrown bun hurt once, repeated or disabled queries answer false.
int DevTestContactDamage();
