// What the camera sees of the astronaut.
//
// Index
//   [SECTION] Body points
//   [SECTION] Creatures
//   [SECTION] Hull
//   [SECTION] Cover
#include "render/astronaut_view.h"

#include "common/maths.h"
#include "mud/mud_shape.h"
#include "player/pose.h"

#include <cmath>

// The helmet's and the chest's centres in the body frame, as the scene draws them.
constexpr Vector3 HELMET_CENTRE = {0.0f, 2.005f, 0.014f};
constexpr Vector3 CHEST_CENTRE = {0.0f, 1.375f, 0.0f};
constexpr int MARCH_STEPS = 64;
constexpr float MARCH_MIN_STEP = 0.02f;     // metres
constexpr float HULL_STEP = 0.05f;          // metres between the hull's samples along a ray

// [SECTION] Body points

void AstronautViewPoints(const Player &player, Vector3 out[ASTRONAUT_VIEW_POINTS])
{
    const PlayerPoseState &pose = player.pose;
    float c = std::cos(player.yaw), s = std::sin(player.yaw);
    auto world = [&](Vector3 q) {
        return Vector3{player.position.x + c * q.x + s * q.z, player.position.y + q.y, player.position.z + c * q.z - s * q.x};
    };
    for (int i = 0; i < PLAYER_JOINT_COUNT; i++) out[i] = world(pose.joints[i]);
    out[PLAYER_JOINT_COUNT] = world(PlayerTorsoTransform(pose, CHEST_CENTRE));
    out[PLAYER_JOINT_COUNT + 1] = world(PlayerTorsoTransform(pose, HELMET_CENTRE));
}

// The ray from a point back to the camera: its direction and its length to the camera's plane.
static float RayLength(const FollowCamera &camera, Vector3 point, Vector3 *towards)
{
    *towards = {-camera.forward.x, -camera.forward.y, -camera.forward.z};
    Vector3 d = {camera.position.x - point.x, camera.position.y - point.y, camera.position.z - point.z};
    return Vector3DotProduct(d, *towards);
}

// [SECTION] Creatures

static bool Drawn(const MudSlot &s)
{
    if (!(s.mass > 0.0f) || !IsFinite(s.position)) return false;
    if (s.state == MUD_BURIED || s.state == MUD_ABSORBED || s.state == MUD_FREE) return false;
    return !(s.state == MUD_CORPSE && s.wounds.finalDeposit);
}

// The stretch [t0, t1] of the ray from `point` along `dir` (of `length`) inside a sphere; false
// when the ray misses it.
static bool RayThroughSphere(Vector3 point, Vector3 dir, float length, Vector3 centre, float radius, float *t0, float *t1)
{
    Vector3 toCentre = {centre.x - point.x, centre.y - point.y, centre.z - point.z};
    float along = Vector3DotProduct(toCentre, dir);
    float across2 = Vector3DotProduct(toCentre, toCentre) - along * along;
    if (across2 > radius * radius) return false;
    float half = std::sqrt(std::fmax(0.0f, radius * radius - across2));
    *t0 = std::fmax(0.0f, along - half);
    *t1 = std::fmin(length, along + half);
    return *t0 <= *t1;
}

// Sphere tracing through the clay over [t, end] of the ray.
static bool MarchClay(const MudShape &shape, Vector3 point, Vector3 dir, float t, float end)
{
    float steep = std::fmax(shape.steepness, 1.0f);
    for (int n = 0; n < MARCH_STEPS && t <= end; n++) {
        Vector3 p = {point.x + dir.x * t, point.y + dir.y * t, point.z + dir.z * t};
        float d = MudShapeDistance(shape, p);
        if (d <= ASTRONAUT_MARCH_HIT) return true;
        t += std::fmax(d / steep, MARCH_MIN_STEP);
    }
    return false;
}

// Marks every point of `points` whose ray meets a drawn creature; each creature's clay is
// prepared once, and only for the rays that pass through its bounding sphere.
static void MarkCreatures(const FollowCamera &camera, const MudPool &pool, const Vector3 *points, int count, bool *blocked)
{
    Vector3 dir = {-camera.forward.x, -camera.forward.y, -camera.forward.z};
    int used = ClampInt(pool.count, 0, MUD_CAPACITY);
    for (int i = 0; i < used; i++) {
        const MudSlot &slot = pool.slots[i];
        if (!Drawn(slot)) continue;
        MudShapeLimbs limbs = MudShapeLimbsOf(slot);
        float bound = MudShapeBoundRadius(slot, limbs);
        bool prepared = false;
        MudShape shape;
        for (int k = 0; k < count; k++) {
            if (blocked[k] || !IsFinite(points[k])) continue;
            Vector3 towards;
            float length = RayLength(camera, points[k], &towards);
            float t0, t1;
            if (!(length > 0.0f) || !RayThroughSphere(points[k], dir, length, slot.position, bound, &t0, &t1)) continue;
            if (!prepared) MudShapePrepare(slot, limbs, shape);
            prepared = true;
            blocked[k] = MarchClay(shape, points[k], dir, t0, t1);
        }
    }
}

bool AstronautRayMeetsCreature(const FollowCamera &camera, const MudPool &pool, Vector3 point)
{
    bool blocked = false;
    MarkCreatures(camera, pool, &point, 1, &blocked);
    return blocked;
}

// [SECTION] Hull

bool AstronautRayMeetsHull(const FollowCamera &camera, const ShipView &ship, Vector3 point)
{
    if (!ship.exists || ship.departed || !IsFinite(ship.position) || !IsFinite(point)) return false;
    Vector3 dir;
    float length = RayLength(camera, point, &dir);
    if (!(length > 0.0f)) return false;
    Vector3 base = {ship.position.x, ship.position.y + ship.altitude, ship.position.z};
    float start, end;
    if (!RayThroughSphere(point, dir, length, base + SHIP_HULL_SPHERE_OFFSET, SHIP_HULL_SPHERE_RADIUS, &start, &end)) return false;
    for (float t = start; t <= end; t += HULL_STEP) {
        if (ShipBodyContains(point + dir * t - base)) return true;
    }
    return false;
}

// [SECTION] Cover

AstronautCover AstronautCoverFor(const FollowCamera &camera, const Player &player, const MudPool &pool,
                                 const ShipView &ship)
{
    AstronautCover cover{};
    Vector3 points[ASTRONAUT_VIEW_POINTS];
    AstronautViewPoints(player, points);
    bool blocked[ASTRONAUT_VIEW_POINTS];
    for (int k = 0; k < ASTRONAUT_VIEW_POINTS; k++) blocked[k] = AstronautRayMeetsHull(camera, ship, points[k]);
    MarkCreatures(camera, pool, points, ASTRONAUT_VIEW_POINTS, blocked);
    for (bool b : blocked) cover.blocked += b;
    cover.share = (float)cover.blocked / (float)ASTRONAUT_VIEW_POINTS;
    cover.hidden = cover.share >= ASTRONAUT_HIDDEN_SHARE;
    return cover;
}

float AstronautSilhouetteOpacity(const AstronautCover &cover)
{
    if (cover.hidden) return 1.0f;
    return SmoothstepRange(0.25f, ASTRONAUT_HIDDEN_SHARE, cover.share);
}
