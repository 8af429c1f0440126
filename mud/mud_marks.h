// The marks creatures leave on the ground in a game frame: bodies standing on the ground press
// the soil along their movement, dashes drag wet strips, and every landing or footfall prints the
// feet (walkers and golems) or the whole body (buns and the rest). The frame takes a snapshot
// before the mudling update and stamps after it; nothing here changes the pool.
#pragma once

#include "mud/mud_pool.h"

struct Soil;
struct TrackAtlas;

constexpr float MUD_PRESS_RADIUS_HEAVY = 0.48f;  // soil press radius per body radius, 4 clods and more
constexpr float MUD_PRESS_RADIUS_LIGHT = 0.76f;  // ... below 4 clods
constexpr float MUD_PRESS_STRENGTH = 1.1f;       // how hard a standing body presses the soil
constexpr float MUD_DASH_STRIP_WIDTH = 0.77f;    // dash strip width per body radius
constexpr float MUD_PRINT_WALKER = 0.6f;         // footprint size per limb radius of a walker
constexpr float MUD_PRINT_LARGE = 1.2f;          // ... of a golem or another boss
constexpr float MUD_PRINT_LIFT = 0.06f;          // metres above the limb radius a foot may still print

// A creature as it stood before the mudling update.
struct MudMarksBefore {
    Vector3 position;
    int32_t steps;
    int32_t state;
    bool grounded;           // a used slot with mass whose state keeps it on the ground: resting,
                             // crouching, or in an attack or pickup state
};

// Remembers every slot's position, steps, state and footing before the update.
void MudMarksSnapshot(const MudPool &pool, MudMarksBefore before[MUD_CAPACITY]);
// The creatures' marks of an update of dt seconds since the snapshot, slot by slot: the soil
// pressed by a body on the ground before and after, the dash strip, and the prints of a landing,
// a footfall or the end of an emergence. Nothing unless dt > 0.
void MudMarksStamp(const MudPool &pool, const MudMarksBefore before[MUD_CAPACITY], float dt, Soil &soil,
                   TrackAtlas &tracks);
