// Ordinary mudling attacks: bun dash, boss 0's leap, walker kick.
//
// Index
//   [SECTION] Aim and sweeps
//   [SECTION] Dash and leap
//   [SECTION] Kick
#include "mud/mud_attack.h"

#include "common/maths.h"
#include "mud/mud_gait.h"
#include "mud/mud_local.h"
#include "world/arena.h"
#include "world/terrain.h"

#include <cmath>

static constexpr float PI_F = 3.14159265358979f;

// The fractional part, always in [0, 1), negatives included: Frac(-0.25) = 0.75.
static float Frac(float x) { return x - std::floor(x); }
// The fraction of the current phase that has passed. It is clamped, so a timer that overshot its
// duration still poses the body at the phase's end.
static float PhaseT(const MudSlot &s) { return ClampSafe(s.timer / s.duration, 0.0f, 1.0f); }

// [SECTION] Aim and sweeps

bool MudAttackIsBossZero(const MudSlot &slot) { return slot.boss && slot.bossIndex == 0; }

// A horizontal unit vector from the slot to the target. When the target is within 1 mm or the
// distance is not finite, it falls back to the facing (sin yaw, cos yaw), the same convention that
// atan2(x, z) inverts in MudAttackLockTarget.
Vector3 MudAttackAim(const MudSlot &slot, Vector3 target)
{
    float dx = target.x - slot.position.x, dz = target.z - slot.position.z;
    float d = std::sqrt(dx * dx + dz * dz);
    if (d > 0.001f && IsFinite(d)) return {dx / d, 0.0f, dz / d};
    return {std::sin(slot.yaw), 0.0f, std::cos(slot.yaw)};
}

// Projects `stop` onto the dash line and scales the planned duration by that fraction. From (0,0)
// to (10,0) with duration 1, a stop at (4,3) gives 0.4 s. A stop behind the start gives 0, and one
// past the end gives the full duration.
float MudAttackCutSweepDuration(const MudSlot &slot, Vector3 stop)
{
    float lx = slot.dashTo.x - slot.dashFrom.x, lz = slot.dashTo.z - slot.dashFrom.z;
    float lengthSq = lx * lx + lz * lz;
    float duration = std::fmax(slot.dashDuration, 0.0f);
    // For a zero-length line, `!(>)` also catches a NaN length and returns the elapsed sweep time,
    // kept within 0..duration.
    if (!(lengthSq > 1e-10f)) return std::fmax(0.0f, std::fmin(duration, slot.dashElapsed));
    float along = ((stop.x - slot.dashFrom.x) * lx + (stop.z - slot.dashFrom.z) * lz) / lengthSq;
    return duration * ClampSafe(along, 0.0f, 1.0f);
}

// Flattens the target to y = 0 and records attackBase. The windup and the kick pose the body from
// attackBase, and the dash re-aims from wherever the windup left it.
void MudAttackLockTarget(MudSlot &s, Vector3 player)
{
    s.lockedTarget = {player.x, 0.0f, player.z};
    s.attackBase = s.position;
    s.attackDir = MudAttackAim(s, s.lockedTarget);
    s.yaw = std::atan2(s.attackDir.x, s.attackDir.z);
}

// [SECTION] Dash and leap

bool MudAttackStartDashWindup(MudPool &pool, int i, Vector3 player)
{
    MudSlot &s = pool.slots[i];
    MudAttackLockTarget(s, player);
    s.state = MUD_DASH_WINDUP;
    s.timer = 0.0f;
    s.duration = MUD_DASH_WINDUP_SECONDS;
    // Clears the hit latch so this new dash can hit once more.
    s.dashHitDone = 0;
    if (MudAttackIsBossZero(s)) {
        s.duration = MUD_BOSS_WINDUP_SECONDS;
        // Leap, dash, leap, dash, starting with a leap.
        s.bossLeapNext = (uint8_t)(1 - (s.bossDashes & 1));
        s.bossDashes += 1;
    }
    return true;
}

// The dash body at bulge w: at w = 0 it is (0.88, 0.58, 1.53), and mid-dash at w = 1 it is (0.82,
// 0.53, 1.70), longer and flatter.
static Vector3 DashShape(float w) { return {0.88f - 0.06f * w, 0.58f - 0.05f * w, 1.53f + 0.17f * w}; }

// The planned length cut where the stretched body would leave the arena, so a blocked dash
// stops short along its own line instead of bending.
static float DashLength(MudSlot &s, float planned)
{
    // MudGaitFootprint reads the slot's scale, so the scale is overwritten for each sample and
    // restored at the end.
    Vector3 keep = s.scale;
    Vector2 direction = {s.attackDir.x, s.attackDir.z};
    float L = planned;
    // Checks 64 points along the dash. At fraction l the body takes the shape the dash frame gives
    // it at t = l, with footprint extents padded by 2 mm.
    for (int k = 1; k <= 64; k++) {
        float l = (float)k / 64.0f;
        s.scale = DashShape(std::sin(PI_F * l));
        Vector2 extents = MudGaitFootprint(s);
        extents.x += 0.002f;
        extents.y += 0.002f;
        float reach = ArenaRayExitExtents(s.position, direction, extents, l * planned);
        // When the body would leave the arena before l·planned, the whole dash is shortened so
        // that fraction l lands exactly on the exit: planned 10 with reach 4 at l = 0.5 gives L =
        // 8. The dash moves linearly in t, so the shortened line stays straight.
        if (reach < l * planned) L = std::fmin(L, reach / l);
    }
    s.scale = keep;
    return std::fmax(0.0f, L);
}

static void StartDash(MudSlot &s, float carried)
{
    // Re-aims from the spot the windup backed the body into. When the target is within 1 mm, the
    // locked attackDir is kept.
    float dx = s.lockedTarget.x - s.position.x, dz = s.lockedTarget.z - s.position.z;
    float distance = std::sqrt(dx * dx + dz * dz);
    if (distance > 0.001f) {
        s.attackDir = {dx / distance, 0.0f, dz / distance};
        s.yaw = std::atan2(s.attackDir.x, s.attackDir.z);
    }
    float planned = distance + MUD_DASH_OVERRUN;
    // Boss 0 runs at least MUD_BOSS_DASH_LENGTH, or 10 m past the target if that is longer. Every
    // other body runs 2 m past the target.
    if (MudAttackIsBossZero(s)) planned = std::fmax(MUD_BOSS_DASH_LENGTH, distance + 10.0f);
    float L = DashLength(s, planned);
    // Any boss uses the boss speed, not only boss 0.
    float speed = s.boss ? MUD_BOSS_DASH_SPEED : MUD_DASH_SPEED;
    // from/to drive the frame interpolation. dashFrom/dashTo are the sweep line that
    // MudAttackCutSweepDuration measures against.
    s.from = s.dashFrom = s.position;
    s.to = s.dashTo = {s.from.x + s.attackDir.x * L, s.from.y, s.from.z + s.attackDir.z * L};
    s.state = MUD_DASH;
    s.timer = 0.0f;
    // At 10.5 m/s, L = 10.5 gives 1 s. A dash cut to L = 0 still lasts MUD_DASH_MIN_SECONDS.
    s.duration = s.dashDuration = std::fmax(L / speed, MUD_DASH_MIN_SECONDS);
    // The sweep clock runs with the phase clock, which starts with the carried overshoot.
    s.dashElapsed = std::fmax(carried, 0.0f);
    MudTouchdown(s);
}

static void StartLeap(MudSlot &s)
{
    float R = MudBodyRadius(s);
    s.from = s.position;
    // The landing scale is set before the clamp below, because the footprint used for the clamp is
    // taken from it.
    s.scale = {1.13f, 0.68f, 1.03f};
    // Lands 0.7 R short of the locked target along the attack line, then is kept inside the arena.
    Vector3 to = {s.lockedTarget.x - s.attackDir.x * R * 0.7f, s.position.y, s.lockedTarget.z - s.attackDir.z * R * 0.7f};
    s.to = ArenaClampExtents(to, MudGaitFootprint(s));
    s.state = MUD_BOSS_LEAP;
    s.timer = 0.0f;
    s.duration = MUD_LEAP_SECONDS;
    MudTouchdown(s);
}

void MudAttackBunFrame(MudPool &pool, int i)
{
    MudSlot &s = pool.slots[i];
    float t = PhaseT(s);
    float R = MudBodyRadius(s);
    switch (s.state) {
    case MUD_DASH_WINDUP: {
        // Two inhales while the body backs away from the locked line.
        float a = Smoothstep(t / 0.24f), b = Smoothstep((t - 0.26f) / 0.16f), c = Smoothstep((t - 0.46f) / 0.29f);
        float f = 0.5f * a - 0.25f * b + 0.65f * c;
        s.scale = {1.13f + 0.3f * f, 0.68f + 0.64f * f, 1.03f + 0.24f * f};
        Vector3 back = s.attackBase - s.attackDir * (R * (0.15f * a + 0.37f * c));
        // Clamped to the arena on every frame with the current footprint. The height then puts the
        // body on the terrain, sunk by 0.025.
        s.position = ArenaClampExtents({back.x, s.position.y, back.z}, MudGaitFootprint(s));
        s.position.y = TerrainHeight(s.position.x, s.position.z) + R * s.scale.y - 0.025f;
        break;
    }
    case MUD_DASH: {
        // The contact query for the dash reads this latch.
        s.dashActive = 1;
        s.position.x = s.from.x + (s.to.x - s.from.x) * t;
        s.position.z = s.from.z + (s.to.z - s.from.z) * t;
        float w = std::sin(PI_F * t);
        s.scale = DashShape(w);
        // A hop of 0.11 · w on top of the ground height, peaking mid-dash.
        s.position.y = TerrainHeight(s.position.x, s.position.z) + R * s.scale.y - 0.025f + 0.11f * w;
        break;
    }
    case MUD_DASH_RECOVERY: {
        // At t = 0 both w and k are 0, so the scale equals DashShape(0) and the body does not jump
        // when the dash ends. k is complete by t = 0.5 and w dies away with the exponential.
        float w = std::sin(PI_F * std::fmin(2.0f * t, 1.0f)) * std::exp(-2.0f * t), k = Smoothstep(2.0f * t);
        s.scale = {0.88f + 0.25f * k + 0.23f * w, 0.58f + 0.1f * k - 0.17f * w, 1.53f - 0.5f * k + 0.1f * w};
        s.position.y = TerrainHeight(s.position.x, s.position.z) + R * s.scale.y - 0.025f;
        break;
    }
    case MUD_BOSS_LEAP: {
        float k = Smoothstep(t);
        s.position.x = s.from.x + (s.to.x - s.from.x) * k;
        s.position.z = s.from.z + (s.to.z - s.from.z) * k;
        // g stretches the body in the first sixth of the leap, and f returns it to the landing
        // scale over the last fifth.
        float g = Smoothstep(6.0f * t), f = Smoothstep(5.0f * (t - 0.8f));
        Vector3 stretched = {1.13f - 0.19f * g, 0.68f + 0.44f * g, 1.03f - 0.09f * g};
        s.scale = Vector3Lerp(stretched, {1.13f, 0.68f, 1.03f}, f);
        // 4t(1 − t) is 0 at both ends and 1 at t = 0.5, so the apex is MUD_LEAP_APEX above the
        // rest height.
        s.position.y = MudRestHeight(s, s.scale.y) + 4.0f * t * (1.0f - t) * MUD_LEAP_APEX;
        break;
    }
    default:
        break;
    }
}

bool MudAttackBunEnd(MudPool &pool, int i)
{
    MudSlot &s = pool.slots[i];
    switch (s.state) {
    case MUD_DASH_WINDUP:
        // A leap starts with no overshoot carried, while a dash starts with the windup's overshoot
        // already on its clock.
        if (MudAttackIsBossZero(s) && s.bossLeapNext) StartLeap(s);
        else StartDash(s, MudPhaseOvershoot(s));
        return true;
    case MUD_DASH:
        MudGaitStopDash(s);
        return true;
    case MUD_DASH_RECOVERY:
        s.state = MUD_RESTING;
        s.timer = 0.0f;
        // A short 0.12 s rest after the recovery.
        s.duration = 0.12f;
        return true;
    case MUD_BOSS_LEAP:
        s.steps += 1;
        s.state = MUD_RESTING;
        s.timer = 0.0f;
        s.duration = 0.8f;
        // After a leap: a 0.8 s rest, then a 2.4 s cooldown.
        s.cooldown = 2.4f;
        MudTouchdown(s);
        return true;
    default:
        // False tells the caller that this state is not a bun attack.
        return false;
    }
}

// [SECTION] Kick

bool MudAttackStartKick(MudPool &pool, int i, Vector3 player)
{
    MudSlot &s = pool.slots[i];
    // Records the feet as they stand before the pose changes, so the windup can draw the kicking
    // foot out from there and pin the support foot in place.
    MudLegPose legs = MudGaitLegPose(s, nullptr);
    s.kickFoot[0] = legs.foot[0];
    s.kickFoot[1] = legs.foot[1];
    MudAttackLockTarget(s, player);
    // Alternates legs. Any value other than 1 becomes 1, so a first kick from leg 0 uses leg 1.
    s.kickLeg = s.kickLeg == 1 ? 0 : 1;
    s.state = MUD_KICK_WINDUP;
    s.timer = 0.0f;
    s.duration = MUD_KICK_WINDUP_SECONDS;
    s.kickHitDone = 0;
    s.gaitWeight = 0.0f;
    return true;
}

static bool KickState(int state) { return state == MUD_KICK_WINDUP || state == MUD_KICK_STRIKE || state == MUD_KICK_RECOVERY; }

// For dir = (sin yaw, cos yaw), this gives (cos yaw, 0, −sin yaw), the same vector KickFrame
// builds from yaw.
static Vector3 Sideways(Vector3 dir) { return {dir.z, 0.0f, -dir.x}; }

// The body leans over its support leg and along the locked line.
static void KickFrame(MudSlot &s)
{
    float t = PhaseT(s), k = Smoothstep(t);
    float R = MudBodyRadius(s);
    // Leg 1 gives +1. The body then shifts towards −sideways, the support leg's side, because
    // MudAttackKickFoot places leg 1 towards +side.
    float sigma = s.kickLeg == 1 ? 1.0f : -1.0f;
    float f = 1.0f, g = 0.0f;
    // f is the lean towards the support leg and g the offset along the line in R. The phases join
    // without jumps: g ends the windup at −0.11, where the strike starts, and ends the strike at
    // 0.10, where the recovery starts.
    if (s.state == MUD_KICK_WINDUP) {
        f = Smoothstep(2.0f * t);
        g = -0.11f * k;
    } else if (s.state == MUD_KICK_STRIKE) {
        g = 0.21f * k - 0.11f;
        s.kickActive = 1;
    } else {
        f = 1.0f - k;
        g = (1.0f - k) * 0.1f;
    }
    Vector3 sideways = {std::cos(s.yaw), 0.0f, -std::sin(s.yaw)};
    Vector3 p = s.attackBase - sideways * (sigma * 0.16f * R * f) + s.attackDir * (R * g);
    s.position.x = p.x;
    s.position.z = p.z;
    s.scale = {1.23f - 0.04f * f, 0.58f + 0.05f * f, 0.97f};
    // The height is the body's leg-scaled rest height plus legLength, lifted a further 0.04 R by
    // the lean.
    s.position.y = TerrainHeight(s.position.x, s.position.z) + std::cbrt(s.mass) * s.size * s.legNorm * 0.58f - 0.025f +
                   s.legLength + 0.04f * R * f;
}

// Starts the next kick phase; true once the kick is over.
static bool KickEnd(MudSlot &s)
{
    // The timer is zeroed here, and MudAttackKickStep adds the carried overshoot afterwards.
    s.timer = 0.0f;
    if (s.state == MUD_KICK_WINDUP) {
        s.state = MUD_KICK_STRIKE;
        s.duration = MUD_KICK_STRIKE_SECONDS;
        return false;
    }
    if (s.state == MUD_KICK_STRIKE) {
        s.state = MUD_KICK_RECOVERY;
        s.duration = MUD_KICK_RECOVERY_SECONDS;
        // A cooldown between 1.35 s and 1.55 s, taken from the slot's phase.
        s.cooldown = 1.35f + 0.2f * Frac(s.phase);
        return false;
    }
    s.steps += 1;
    s.state = MUD_WALKING;
    s.duration = 1.0f;
    return true;
}

void MudAttackKickStep(MudPool &pool, int i)
{
    MudSlot &s = pool.slots[i];
    // A big overshoot can cross several short kick phases in one update. The chain is capped at
    // MUD_PHASE_CHAIN_LIMIT, and it stops once the kick is over.
    for (int chain = 0; chain < MUD_PHASE_CHAIN_LIMIT && KickState(s.state); chain++) {
        KickFrame(s);
        float overshoot = MudPhaseOvershoot(s);
        // A negative overshoot means the phase is still running.
        if (overshoot < 0.0f) return;
        bool over = KickEnd(s);
        MudPhaseCarry(s, overshoot);
        if (over) return;
    }
}

// Writes foot and sideways only when it returns true, that is, only in a kick state.
bool MudAttackKickFoot(const MudSlot &slot, int leg, float limbRadius, Vector3 *foot, float *sideways)
{
    if (!KickState(slot.state)) return false;
    float R = MudBodyRadius(slot);
    float t = PhaseT(slot), k = Smoothstep(t);
    float sigma = leg == 0 ? -1.0f : 1.0f;
    // The resting spread of the feet, 0.7 R, narrows to 0.49 R as golemGrowth eases to 1.
    float standard = 0.7f - 0.21f * Smoothstep(slot.golemGrowth);
    // Uses the facing from yaw when attackDir is not a horizontal direction.
    Vector3 dir = LengthXZ(slot.attackDir) > 0.5f ? slot.attackDir : Vector3{std::sin(slot.yaw), 0.0f, std::cos(slot.yaw)};
    Vector3 side = Sideways(dir);
    float raised = 0.06f * slot.legLength + 0.35f * R;
    if (leg != slot.kickLeg) {
        // The support foot stays on its spot and settles onto the ground.
        Vector3 p = slot.kickFoot[leg];
        float ground = TerrainHeight(p.x, p.z) + 0.85f * limbRadius;
        // During the windup, the support foot settles onto the ground over the first 0.15 s. After
        // that, it is pinned to the ground.
        p.y = slot.state == MUD_KICK_WINDUP ? p.y + (ground - p.y) * Smoothstep(slot.timer / 0.15f) : ground;
        *foot = p;
        *sideways = standard;
        return true;
    }
    float lift, forward, across;
    if (slot.state == MUD_KICK_WINDUP) {
        // The values join across phases: the windup ends at forward −0.68 and the strike starts
        // there. The strike ends at forward 1.9, across 0.1, where the recovery starts. The
        // recovery ends at 0.04, where the windup began.
        lift = k * raised;
        forward = 0.04f - 0.72f * k;
        across = standard;
    } else if (slot.state == MUD_KICK_STRIKE) {
        lift = raised + 0.1f * R * std::sin(PI_F * t);
        forward = 2.58f * k - 0.68f;
        across = 0.7f - 0.6f * k;
    } else {
        lift = (1.0f - k) * raised;
        forward = 1.9f - 1.86f * k;
        across = 0.1f + 0.6f * k;
    }
    Vector3 p = slot.attackBase + dir * (forward * R) + side * (sigma * across * R);
    p.y = TerrainHeight(p.x, p.z) + 0.85f * limbRadius + lift;
    // The windup draws the foot from where it stood, so it never snaps.
    if (slot.state == MUD_KICK_WINDUP) p = Vector3Lerp(slot.kickFoot[leg], p, Smoothstep(4.0f * t));
    *foot = p;
    *sideways = across;
    return true;
}
