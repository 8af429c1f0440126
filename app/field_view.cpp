/*
 * Turns the run's state into the plain records the renderer reads: the astronaut's pose, the HUD
 * hearts, the shuttle, the meteors and blades, and one scene view that gathers them. Nothing here
 * writes to Field. The static asserts tie the mudling pose blocks and the meteor and spike records
 * to the renderer's sizes and counts. Because of those checks, the copies can move whole arrays
 * with memcpy.
 */
#include "app/field_view.h"

#include "mud/mud_pose_blocks.h"

#include <cstring>

// The mudling packing and the renderer's contract must describe the same blocks.
static_assert(sizeof(MudPoseBlockA) == SCENE_MUD_POSE_A_BYTES, "MudPoseA size differs from the renderer's");
static_assert(sizeof(MudPoseBlockB) == SCENE_MUD_POSE_B_BYTES, "MudPoseB size differs from the renderer's");
static_assert(MUD_POSE_SLOTS == SCENE_MUD_SLOTS && MUD_POSE_TILE_COUNT == SCENE_MUD_TILE_COUNT,
              "mudling slot and tile counts differ from the renderer's");

ScenePose FieldScenePose(const PlayerPoseState &pose)
{
    ScenePose out{};
    // Copies the first SCENE_JOINT_COUNT joints, one to one.
    for (int i = 0; i < SCENE_JOINT_COUNT; i++) out.joints[i] = pose.joints[i];
    out.bodyOffset = pose.bodyOffset;
    out.bodyAngles = pose.bodyAngles;
    out.footAngles[0] = pose.footAngles[0];
    out.footAngles[1] = pose.footAngles[1];
    return out;
}

HudHearts FieldHudHearts(const Health &health)
{
    // Because the counts match, the loop below fills every heart the HUD can show.
    static_assert(HUD_HEART_MAX == HEALTH_SLOT_COUNT, "one HUD heart per health slot");
    HudHearts h{};
    h.maxQuarters = health.maxQuarters;
    for (int i = 0; i < HEALTH_SLOT_COUNT; i++) h.heartFill[i] = health.heartFill[i];
    h.shownLoss = health.shownLoss;
    h.hitFlash = health.hitFlash;
    h.healFlash = health.healFlash;
    return h;
}

ShipView FieldShipView(const Ship &s)
{
    ShipView v{};
    v.exists = s.enabled;
    // Both flags come from one phase value, so at most one of them is set.
    v.launching = s.phase == SHIP_LAUNCHING;
    v.departed = s.phase == SHIP_DEPARTED;
    // Any crystal state other than none counts as existing, so an installed crystal also exists.
    v.crystalExists = s.crystalState != SHIP_CRYSTAL_NONE;
    v.crystalInstalled = s.crystalState == SHIP_CRYSTAL_INSTALLED;
    v.position = s.position;
    v.altitude = s.altitude;
    v.crystal = s.crystal;
    v.clock = s.clock;
    v.phaseTime = s.phaseTime;
    v.smoke = s.smoke;
    return v;
}

SceneMeteors FieldSceneMeteors(const MeteorSystem &system)
{
    MeteorRender m;
    MeteorRenderData(system, m);
    SceneMeteors out{};
    // The matching total sizes let each array be copied in one block; the count is copied on its
    // own.
    static_assert(sizeof(out) == sizeof(m) && sizeof(out.bodies) == sizeof(m.bodies), "meteor record");
    out.count = m.count;
    memcpy(out.bodies, m.bodies, sizeof(m.bodies));
    memcpy(out.targets, m.targets, sizeof(m.targets));
    memcpy(out.states, m.states, sizeof(m.states));
    memcpy(out.starts, m.starts, sizeof(m.starts));
    return out;
}

SceneSpikes FieldSceneSpikes(const SpikeSystem &system)
{
    SpikeRender b;
    SpikeRenderData(system, b);
    SceneSpikes out{};
    static_assert(sizeof(out) == sizeof(b) && sizeof(out.bodies) == sizeof(b.bodies), "spike record");
    out.count = b.count;
    memcpy(out.bodies, b.bodies, sizeof(b.bodies));
    memcpy(out.directions, b.directions, sizeof(b.directions));
    return out;
}

SceneView FieldSceneView(const Field &field)
{
    SceneView view{};
    view.camera = field.camera;
    view.playerPosition = field.player.position;
    view.playerYaw = field.player.yaw;
    // The astronaut is hidden while aboard the shuttle.
    view.playerVisible = !ShipPlayerAboard(field.ship);
    view.shipShadow = ShipShadow(field.ship);
    view.playerFlash = HealthBlink(field.health);
    view.pose = FieldScenePose(field.player.pose);
    // The clock is the sum of game steps, so it stands still on frames whose step is 0.
    view.time = field.totalTime;

    view.meteors = FieldSceneMeteors(field.meteors);
    view.spikes = FieldSceneSpikes(field.spikes);
    return view;
}
