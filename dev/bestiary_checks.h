// Developer self-check of the encyclopedia ("--test-bestiary", no window): sightings, the
// specimens each entry shows, the five specimen meshes and the retry rule of a failed one. The
// sighting cases are shared with tests/frontend/encyclopedia_test.cpp.
#pragma once

#include "mud/mud_pool.h"

#include <cstdint>
#include <limits>

// A pool with one formed creature of `mass` 3 m east of the origin, out of the ground and fully
// present; a sighting case bends it into its own.
void BestiaryOneCreature(MudPool &pool, float mass);

// One creature as a frame sights it from the origin within `radius`: the discovery bits set.
struct BestiarySightingCase {
    const char *name;
    float mass;
    void (*bend)(MudSlot &slot);
    float radius;
    int32_t bits;
};

namespace bestiary_cases {
inline void Boss(MudSlot &s, int index)
{
    s.boss = 1;
    s.bossIndex = index;
    s.health = s.maxHealth = 30.0f;
}
}  // namespace bestiary_cases

inline constexpr BestiarySightingCase BESTIARY_SIGHTING_CASES[] = {
    {"a bun with no boss anywhere", 3.0f, [](MudSlot &) {}, 5.0f, 1 << 0},
    {"a walker", 5.0f, [](MudSlot &) {}, 5.0f, 1 << 1},
    {"a golem", 8.0f, [](MudSlot &) {}, 5.0f, 1 << 2},
    {"a golem of exactly 7", 7.0f, [](MudSlot &) {}, 5.0f, 1 << 2},
    {"farther than the radius", 3.0f, [](MudSlot &) {}, 2.99f, 0},
    {"exactly at the radius", 3.0f, [](MudSlot &) {}, 3.0f, 1 << 0},
    {"height does not count", 3.0f, [](MudSlot &s) { s.position.y = 40.0f; }, 3.0f, 1 << 0},
    {"buried", 3.0f, [](MudSlot &s) { s.state = MUD_BURIED; }, 5.0f, 0},
    {"emerging below 0.045", 3.0f, [](MudSlot &s) { s.state = MUD_EMERGING; s.emergence = 0.044f; }, 5.0f, 0},
    {"emerging at 0.045", 3.0f, [](MudSlot &s) { s.state = MUD_EMERGING; s.emergence = 0.045f; }, 5.0f, 1 << 0},
    {"a corpse", 5.0f, [](MudSlot &s) { s.state = MUD_CORPSE; }, 5.0f, 0},
    {"a merge partner being absorbed", 3.0f, [](MudSlot &s) { s.state = MUD_ABSORBED; }, 5.0f, 0},
    {"a free slot", 3.0f, [](MudSlot &s) { s.state = MUD_FREE; }, 5.0f, 0},
    {"no mass", 3.0f, [](MudSlot &s) { s.mass = 0.0f; }, 5.0f, 0},
    {"no size", 3.0f, [](MudSlot &s) { s.size = 0.0f; }, 5.0f, 0},
    {"a broken position", 3.0f, [](MudSlot &s) { s.position.x = std::numeric_limits<float>::quiet_NaN(); }, 5.0f, 0},
    {"a live roller, never emerged", 1.0f,
     [](MudSlot &s) {
         s.roller = 1;
         s.emergence = 0.0f;
         s.state = MUD_HOP_FLIGHT;
     },
     5.0f, 1 << 3},
    {"boss 0", 3.0f, [](MudSlot &s) { bestiary_cases::Boss(s, 0); }, 5.0f, 1 << 4},
    {"boss 1", 6.0f, [](MudSlot &s) { bestiary_cases::Boss(s, 1); }, 5.0f, 1 << 5},
    {"boss 2", 9.0f, [](MudSlot &s) { bestiary_cases::Boss(s, 2); }, 5.0f, 1 << 6},
    {"a dead boss", 9.0f,
     [](MudSlot &s) {
         bestiary_cases::Boss(s, 2);
         s.health = 0.0f;
     },
     5.0f, 0},
    {"a boss still buried", 9.0f,
     [](MudSlot &s) {
         bestiary_cases::Boss(s, 2);
         s.state = MUD_BURIED;
     },
     5.0f, 0},
    {"boss 0 gathered above ground, never emerged", 3.0f,
     [](MudSlot &s) {
         bestiary_cases::Boss(s, 0);
         s.emergence = 0.0f;
     },
     5.0f, 1 << 4},
    {"a boss neither emerged nor shown", 9.0f,
     [](MudSlot &s) {
         bestiary_cases::Boss(s, 2);
         s.emergence = s.presence = 0.0f;
     },
     5.0f, 0},
    {"a boss numbered past the entries", 9.0f, [](MudSlot &s) { bestiary_cases::Boss(s, 3); }, 5.0f, 0},
    {"a boss numbered below them", 9.0f, [](MudSlot &s) { bestiary_cases::Boss(s, -1); }, 5.0f, 0},
    {"a negative radius", 3.0f, [](MudSlot &) {}, -1.0f, 0},
    {"a radius that is no number", 3.0f, [](MudSlot &) {}, std::numeric_limits<float>::quiet_NaN(), 0},
};

// Prints one line per check and "N passed, N failed"; 0 when all hold.
int DevTestBestiary();
