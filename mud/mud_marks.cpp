/*
 * Compares each slot before and after the mudling update and stamps the marks that the change
 * implies. MudMarksSnapshot fills every entry up to MUD_CAPACITY, and MudMarksStamp reads that
 * array for slots below pool.count. A body grounded at both moments presses the soil along the
 * segment from its old position to its new one. An active dash drags a strip, and a new step or
 * the end of emergence prints each low foot of a valid leg pose, or else the whole body.
 */
#include "mud/mud_marks.h"

#include "mud/mud_gait.h"
#include "world/soil.h"
#include "world/tracks.h"

// Resting, crouching, or in an attack or pickup state: the body stands on the ground.
static bool MudStandsOnGround(const MudSlot &s)
{
    // The range test follows the enum order, so every state from MUD_DASH_WINDUP to
    // MUD_THROW_FOLLOW counts as standing.
    return s.state == MUD_RESTING || s.state == MUD_HOP_CROUCH || (s.state >= MUD_DASH_WINDUP && s.state <= MUD_THROW_FOLLOW);
}

void MudMarksSnapshot(const MudPool &pool, MudMarksBefore before[MUD_CAPACITY])
{
    for (int i = 0; i < MUD_CAPACITY; i++) {
        const MudSlot &s = pool.slots[i];
        // Unused or massless slots still record position, steps and state but are never grounded,
        // so they cannot press on the next stamp.
        bool used = i < pool.count && s.mass > 0.0f;
        before[i].position = s.position;
        before[i].steps = s.steps;
        before[i].state = s.state;
        before[i].grounded = used && MudStandsOnGround(s);
    }
}

// A walker's feet print smaller: a non-boss of 4 up to 7 clods, or the giant walker.
static bool WalkerFeet(const MudSlot &s)
{
    if (s.boss) return s.bossIndex == 1;
    return s.mass >= 4.0f && s.mass < 7.0f;
}

void MudMarksStamp(const MudPool &pool, const MudMarksBefore before[MUD_CAPACITY], float dt, Soil &soil,
                   TrackAtlas &tracks)
{
    if (!(dt > 0.0f)) return;
    for (int i = 0; i < pool.count && i < MUD_CAPACITY; i++) {
        const MudSlot &s = pool.slots[i];
        if (!(s.mass > 0.0f)) continue;
        float c = MudBodyRadius(s);
        if (before[i].grounded && MudStandsOnGround(s)) {
            // For example, a body of radius 0.5 presses a radius of 0.24 at 4 clods or more and
            // 0.38 below that.
            float radius = c * (s.mass >= 4.0f ? MUD_PRESS_RADIUS_HEAVY : MUD_PRESS_RADIUS_LIGHT);
            SoilPress(soil, before[i].position, s.position, radius, MUD_PRESS_STRENGTH, dt);
        }
        if (s.dashActive) TrackStampStrip(tracks, s.previousPosition, s.position, MUD_DASH_STRIP_WIDTH * c);
        // A landing, which is a rise in steps, and the first update after emergence both count as
        // a footfall.
        bool stepped = s.steps > before[i].steps || (before[i].state == MUD_EMERGING && s.state != MUD_EMERGING);
        if (!stepped) continue;
        bool valid = false;
        MudLegPose legs = MudGaitLegPose(s, &valid);
        if (valid) {
            float size = legs.radius * (WalkerFeet(s) ? MUD_PRINT_WALKER : MUD_PRINT_LARGE);
            for (int f = 0; f < 2; f++) {
                Vector3 foot = legs.foot[f];
                // A foot prints only while its height above the mound-aware ground is below the
                // limb radius plus MUD_PRINT_LIFT, so a foot in mid-swing leaves nothing.
                if (foot.y - MudGroundHeight(pool, foot.x, foot.z) < legs.radius + MUD_PRINT_LIFT)
                    TrackStampPrint(tracks, foot, s.yaw, size, TRACK_STAMP_MUD);
            }
        } else {
            TrackStampPrint(tracks, s.position, s.yaw, c, TRACK_STAMP_MUD);
        }
    }
}
