// Scripted mudling scenes: formed bodies placed straight into slots, no birth.
#include "dev/mud_attack_scenes.h"

#include "common/maths.h"

#include <cmath>
#include <cstring>

// Places one formed body through MudPoolPlaceFormed, so scenes and checks place bodies the same
// way; the returned slot index is passed back unchanged.
int MudSceneAddBody(MudPool &pool, float x, float z, float mass, float size)
{
    return MudPoolPlaceFormed(pool, x, z, mass, size);
}

int MudSceneAddBoss(MudPool &pool, float x, float z, int index)
{
    // Spawns with the last flag false and then overwrites the slot's phase fields below, so the
    // boss starts formed at (x, z).
    int i = MudPoolSpawnBoss(pool, {x, 0.0f, z}, index, false);
    if (i < 0) return -1;
    MudSlot &s = pool.slots[i];
    // The ground point has y 0 here; the height is replaced below once the rest shape is known.
    s.position = s.spawnPoint = {x, 0.0f, z};
    // Boss 0 starts resting, and any other index starts walking.
    s.state = index == 0 ? MUD_RESTING : MUD_WALKING;
    s.timer = 0.0f;
    s.duration = 0.1f;
    s.cooldown = 0.0f;
    // Presence and emergence at 1 with no mound skip the birth from the ground.
    s.presence = s.emergence = 1.0f;
    s.mound = 0.0f;
    // The rest shape must be set before the height, because MudRestHeight reads scale.y.
    s.scale = MudRestShape(s);
    s.position.y = MudRestHeight(s, s.scale.y);
    // Every trail point equals the final position, so the first update sees no jump from a stale
    // point.
    s.from = s.to = s.previousPosition = s.endPosition = s.position;
    return i;
}

MudScene MudSceneFusion(MudPool &pool, float massA, float massB)
{
    // Every scene clears the pool first, so the first body placed lands in slot 0.
    MudPoolReset(pool, 0);
    pool.attacksEnabled = 0;
    // The player and the dodge point are both at (60, 60), about 71 m from the pair near (10, 10).
    MudScene scene{{60.0f, 0.0f, 60.0f}, {60.0f, 0.0f, 60.0f}, -1, -1};
    scene.subject = MudSceneAddBody(pool, 10.0f, 10.0f, massA, MUD_UNIT_SIZE);
    // The centres are the subject's radius plus cbrt(massB) * MUD_UNIT_SIZE apart, times 1.05,
    // which leaves a 5 % margin. For example, massB 8 gives 2 units for the second body.
    float gap = (MudBodyRadius(pool.slots[scene.subject]) + std::cbrt(massB) * MUD_UNIT_SIZE) * 1.05f;
    scene.other = MudSceneAddBody(pool, 10.0f + gap, 10.0f, massB, MUD_UNIT_SIZE);
    return scene;
}

MudScene MudSceneDash(MudPool &pool)
{
    MudPoolReset(pool, 0);
    pool.mergeEnabled = 0;
    // The player is at z 25 and the bun at z 20, 5 m apart; the dodge is a 3 m side step along x.
    MudScene scene{{0.0f, 0.0f, 25.0f}, {3.0f, 0.0f, 25.0f}, -1, -1};
    scene.subject = MudSceneAddBody(pool, 0.0f, 20.0f, 1.0f, MUD_UNIT_SIZE);
    return scene;
}

MudScene MudSceneKick(MudPool &pool)
{
    MudPoolReset(pool, 0);
    pool.mergeEnabled = 0;
    // The mass-4 walker stands 1.2 m from the player.
    MudScene scene{{0.0f, 0.0f, 21.2f}, {2.0f, 0.0f, 21.2f}, -1, -1};
    scene.subject = MudSceneAddBody(pool, 0.0f, 20.0f, 4.0f, MUD_UNIT_SIZE);
    return scene;
}

MudScene MudSceneGolemThrow(MudPool &pool)
{
    MudPoolReset(pool, 0);
    pool.mergeEnabled = 0;
    // The player is 8 m ahead of the mass-7 golem; the bun sits about 2.28 m from it (sqrt(2.2² +
    // 0.6²)).
    MudScene scene{{0.0f, 0.0f, 28.0f}, {4.0f, 0.0f, 28.0f}, -1, -1};
    scene.subject = MudSceneAddBody(pool, 0.0f, 20.0f, 7.0f, MUD_UNIT_SIZE);
    scene.other = MudSceneAddBody(pool, 2.2f, 20.6f, 1.0f, MUD_UNIT_SIZE);
    return scene;
}

MudScene MudSceneGolemPunch(MudPool &pool)
{
    MudPoolReset(pool, 0);
    pool.mergeEnabled = 0;
    // The player is 1.8 m from the golem.
    MudScene scene{{0.0f, 0.0f, 21.8f}, {2.0f, 0.0f, 21.8f}, -1, -1};
    scene.subject = MudSceneAddBody(pool, 0.0f, 20.0f, 7.0f, MUD_UNIT_SIZE);
    return scene;
}

MudScene MudSceneBossAttacks(MudPool &pool)
{
    MudPoolReset(pool, 0);
    pool.mergeEnabled = 0;
    MudScene scene{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, -1, -1};
    scene.subject = MudSceneAddBoss(pool, -12.0f, 0.0f, 0);
    return scene;
}

MudScene MudSceneCrowd(MudPool &pool, int kind)
{
    MudPoolReset(pool, 0);
    pool.mergeEnabled = 0;
    // Subject 0 is the first body placed, on the innermost ring.
    MudScene scene{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0, -1};
    // Each row is one ring. Rings 0 and 1 hold masses 1 to 3, ring 2 holds 4 to 6 and ring 3 holds
    // 7 to 9.
    static const float MIXED[4][12] = {
        {1, 2, 1, 3, 1, 2, 1, 3, 1, 2, 1, 3},
        {1, 1, 2, 1, 1, 3, 1, 1, 2, 1, 1, 3},
        {4, 5, 6, 4, 5, 6, 4, 5, 6, 4, 5, 6},
        {7, 8, 9, 7, 8, 9, 7, 8, 9, 7, 8, 9},
    };
    const float radii[4] = {5.0f, 8.5f, 12.5f, 17.0f};
    for (int ring = 0; ring < 4; ring++) {
        for (int k = 0; k < 12; k++) {
            float mass = MIXED[ring][k];
            // Walkers cycle through masses 4, 5 and 6 by (ring + k) % 3.
            if (kind == MUD_CROWD_WALKERS) mass = 4.0f + (float)((ring + k) % 3);
            // Golems fill only rings 2 and 3 at k % 3 != 2, which is 8 per ring and 16 in all,
            // with mass 7 or 8. All 32 others are mass 1.
            if (kind == MUD_CROWD_GOLEMS) mass = ring >= 2 && k % 3 != 2 ? 7.0f + (float)(k % 2) : 1.0f;
            // Each ring is turned by half a slot per ring index; ring 1 with k 0 sits at 2π·0.5/12
            // = 15°.
            float angle = 6.2831853f * ((float)k + 0.5f * (float)ring) / 12.0f;
            MudSceneAddBody(pool, radii[ring] * std::cos(angle), radii[ring] * std::sin(angle), mass, MUD_UNIT_SIZE);
        }
    }
    return scene;
}
