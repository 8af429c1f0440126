// Mudling pool: reset, placement, birth, the bun hop cycle, rollers, the gatherer, and the order
// of one update. Movement and contacts are in mud_gait.cpp, fusion in mud_merge.cpp, bun and
// walker attacks in mud_attack.cpp, golem arms, punches and throws in mud_golem.cpp.
//
// Index
//   [SECTION] Derived quantities
//   [SECTION] Obstacle tests and the phase clock
//   [SECTION] Later stages of the update
//   [SECTION] Reset and settings
//   [SECTION] Placement
//   [SECTION] Birth and hop cycle
//   [SECTION] Rollers
//   [SECTION] Gatherer
//   [SECTION] Update
//   [SECTION] Queries
#include "mud/mud_pool.h"

#include "common/maths.h"
#include "mud/mud_attack.h"
#include "mud/mud_gait.h"
#include "mud/mud_golem.h"
#include "mud/mud_local.h"
#include "mud/mud_merge.h"
#include "mud/mud_wounds.h"
#include "world/arena.h"
#include "world/terrain.h"

#include <cmath>
#include <cstring>

static constexpr float PI_F = 3.14159265358979f;

static int UsedCount(const MudPool &pool) { return ClampInt(pool.count, 0, MUD_CAPACITY); }
// Frac returns the fractional part; for example, Frac(-0.25) is 0.75.
static float Frac(float x) { return x - std::floor(x); }
static float HorizontalDistance(Vector3 a, Vector3 b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z)); }

// [SECTION] Derived quantities

int MudFormClass(float mass) { return mass >= 7.0f ? 2 : (mass >= 4.0f ? 1 : 0); }
// During emergence or fusion, any limb growth above 0.001 already counts as walker-shaped below 4
// clods. MudIsBun is the exact opposite of this test.
bool MudWalkerShaped(const MudSlot &slot) { return slot.mass >= 4.0f || slot.walkerGrowth > 0.001f; }
bool MudGolemShaped(const MudSlot &slot) { return slot.mass >= 7.0f || slot.golemGrowth > 0.001f; }
bool MudIsBun(const MudSlot &slot) { return slot.mass < 4.0f && slot.walkerGrowth <= 0.001f; }
// The radius cubed equals mass × size³, the clay volume that MudClayVolume uses for non-bosses.
float MudBodyRadius(const MudSlot &slot) { return std::cbrt(slot.mass) * slot.size; }

float MudBodyScale(const MudSlot &slot)
{
    float legNorm = slot.legNorm > 0.0f ? slot.legNorm : 1.0f;
    return MudBodyRadius(slot) * legNorm;
}

// Tempo is 2 minus the size factor, which is clamped to [0.9, 1], times 1.5 for a boss that is not
// gathering. Durations are divided by it, so a body at 0.9 unit size runs 1.1 times as fast.
float MudSizeFactor(const MudSlot &slot) { return ClampSafe(slot.size / MUD_UNIT_SIZE, 0.9f, 1.0f); }
float MudBossFactor(const MudSlot &slot) { return slot.boss && !slot.gatherer ? 1.5f : 1.0f; }
float MudTempo(const MudSlot &slot) { return (2.0f - MudSizeFactor(slot)) * MudBossFactor(slot); }

float MudClayVolume(const MudSlot &slot)
{
    // A boss uses its stored volume when that is positive; a non-finite or non-positive result
    // reads as zero clay.
    float base = slot.boss && slot.storedVolume > 0.0f ? slot.storedVolume : slot.mass * slot.size * slot.size * slot.size;
    float volume = base - slot.wounds.removedVolume;
    return IsFinite(volume) && volume > 0.0f ? volume : 0.0f;
}

Vector3 MudRestShape(const MudSlot &slot) { return MudRestShapeFor(slot.walkerGrowth, slot.golemGrowth); }

Vector3 MudRestShapeFor(float walkerGrowth, float golemGrowth)
{
    float w = Smoothstep(walkerGrowth);
    float g = Smoothstep(golemGrowth);
    // Walker growth moves the bun shape (1.13, 0.68, 1.03) to (1.23, 0.58, 0.97), and golem growth
    // then blends that toward (0.94, 1.03, 0.89).
    Vector3 walker = {1.13f + 0.1f * w, 0.68f - 0.1f * w, 1.03f - 0.06f * w};
    return {walker.x + (0.94f - walker.x) * g, walker.y + (1.03f - walker.y) * g, walker.z + (0.89f - walker.z) * g};
}

float MudRestHeight(const MudSlot &slot, float shapeY)
{
    return MudRestHeightOn(slot, shapeY, TerrainHeight(slot.position.x, slot.position.z));
}

float MudRestHeightOn(const MudSlot &slot, float shapeY, float ground)
{
    float R = MudBodyRadius(slot);
    float legNorm = slot.legNorm > 0.0f ? slot.legNorm : 1.0f;
    // For example, a bun of radius 0.5 with shape height 0.68 on ground at 0 rests its centre at
    // 0.34 − 0.025 = 0.315.
    return ground + R * legNorm * shapeY - 0.025f + Smoothstep(slot.walkerGrowth) * slot.legLength +
           Smoothstep(slot.golemGrowth) * R * 0.43f;
}

void MudFormBody(MudSlot &slot, float mass, float size)
{
    slot.mass = mass;
    slot.size = size;
    // Growths are all or nothing here; only emergence and fusion ramp them.
    slot.walkerGrowth = mass >= 4.0f ? 1.0f : 0.0f;
    slot.golemGrowth = mass >= 7.0f ? 1.0f : 0.0f;
    slot.legLength = std::cbrt(mass) * slot.walkerGrowth * size * MUD_LEG_LENGTH;
    // A walker's legNorm of 1/cbrt(mass) makes its body scale, radius times legNorm, equal to its
    // size.
    slot.legNorm = mass < 4.0f ? 1.0f : 1.0f / std::cbrt(mass);
}

// [SECTION] Obstacle tests and the phase clock

float MudObstacleSweep(const MudObstacle &obstacle, Vector3 from, Vector3 to, float r, bool vertical)
{
    // A fraction of 1 means no hit, and it is also returned for an inactive obstacle or non-finite
    // input.
    if (!obstacle.active || !IsFinite(from) || !IsFinite(to) || !IsFinite(r)) return 1.0f;
    float reach = r + obstacle.radius;
    float fx = from.x - obstacle.position.x, fz = from.z - obstacle.position.z;
    float dx = to.x - from.x, dz = to.z - from.z;
    // The move is solved as the quadratic a·t² + b·t + c = 0 in the horizontal plane; a negative c
    // means the start already overlaps.
    float a = dx * dx + dz * dz;
    float c = fx * fx + fz * fz - reach * reach;
    float h0, h1;
    // A move of no length that starts inside overlaps for the whole interval, so the result is 0.
    if (a < 1e-12f) {
        if (!(c < 0.0f)) return 1.0f;
        h0 = 0.0f;
        h1 = 1.0f;
    } else {
        float b = 2.0f * (fx * dx + fz * dz);
        float disc = b * b - 4.0f * a * c;
        if (!(disc > 0.0f)) return 1.0f;
        float root = std::sqrt(disc);
        // Entry and exit are clamped to [0, 1]; an empty overlap means no hit, and a start inside
        // gives an entry of 0.
        h0 = std::fmax((-b - root) / (2.0f * a), 0.0f);
        h1 = std::fmin((-b + root) / (2.0f * a), 1.0f);
        if (!(h0 < h1)) return 1.0f;
    }
    if (vertical) {
        // The vertical slab is widened by r at both ends, so the hit needs overlap both across the
        // disc and within this height.
        float low = obstacle.position.y - r, high = obstacle.position.y + obstacle.height + r;
        float dy = to.y - from.y;
        float v0, v1;
        if (std::fabs(dy) < 1e-9f) {
            if (from.y < low || from.y > high) return 1.0f;
            v0 = 0.0f;
            v1 = 1.0f;
        } else {
            float ta = (low - from.y) / dy, tb = (high - from.y) / dy;
            v0 = std::fmin(ta, tb);
            v1 = std::fmax(ta, tb);
        }
        h0 = std::fmax(h0, v0);
        h1 = std::fmin(h1, v1);
        if (h0 > h1) return 1.0f;
    }
    // The result is the entry fraction along the move; 0 means the start already overlapped.
    return h0;
}

Vector3 MudObstaclePushOut(const MudObstacle &obstacle, Vector3 from, Vector3 to, float r)
{
    if (!obstacle.active || !IsFinite(from) || !IsFinite(to) || !IsFinite(r)) return to;
    Vector3 p = to;
    float fraction = MudObstacleSweep(obstacle, from, to, r, false);
    if (fraction < 1.0f) {
        // The body stops 0.0001 of the move short of contact.
        float t = std::fmax(fraction - 0.0001f, 0.0f);
        p.x = from.x + (to.x - from.x) * t;
        p.z = from.z + (to.z - from.z) * t;
    }
    // The body is placed 0.001 beyond the contact distance.
    float need = r + obstacle.radius + 0.001f;
    float px = p.x - obstacle.position.x, pz = p.z - obstacle.position.z;
    if (px * px + pz * pz >= need * need) return p;
    // Out on the side the body came from, so a body never tunnels through to the far side.
    float ax = from.x - obstacle.position.x, az = from.z - obstacle.position.z;
    float length = std::sqrt(ax * ax + az * az);
    // If the start is at the obstacle centre, the push uses the end's direction; if that is also
    // degenerate, it uses +x.
    if (length < 1e-6f) {
        ax = px;
        az = pz;
        length = std::sqrt(ax * ax + az * az);
    }
    if (length < 1e-6f) {
        ax = 1.0f;
        az = 0.0f;
        length = 1.0f;
    }
    p.x = obstacle.position.x + ax / length * need;
    p.z = obstacle.position.z + az / length * need;
    return p;
}

// Returns -1 while the phase runs; for example, timer 1.1 and duration 1.05 give an overshoot of
// 0.05.
float MudPhaseOvershoot(const MudSlot &slot) { return slot.timer >= slot.duration ? slot.timer - slot.duration : -1.0f; }
void MudPhaseCarry(MudSlot &slot, float overshoot) { slot.timer = overshoot > 0.0f ? overshoot : 0.0f; }

void MudTouchdown(MudSlot &slot)
{
    slot.touchdown = slot.position;
    // The negated test also floors a NaN height at 0.08.
    if (!(slot.touchdown.y >= 0.08f)) slot.touchdown.y = 0.08f;
    slot.sinceTouchdown = 0.0f;
}

// [SECTION] Later stages of the update
// Places in the update order that merging, attacks, golem arms and wounds fill in; a wound
// place changes nothing until its stage exists.

// Golem arm spring: first-frame set-up of lag, velocity and last yaw for golem shapes.
static void ArmSpringInit(MudPool &pool, int i) { MudGolemArmSpringInit(pool.slots[i]); }
// Golem arm pose snapshot for the swept queries; without arms every joint repeats the position.
static void ArmSnapshot(MudSlot &slot) { slot.previousArms = MudGolemArmPose(slot, nullptr); }
// Golem pickups of lone buns.
static void GolemPickups(MudPool &pool, Vector3 player) { MudGolemPickups(pool, player); }
// Merge pairing: starts fusions between compatible touching bodies.
static void MergePairing(MudPool &pool) { MudMergePairing(pool); }
// Fusion step of an absorbing slot.
static void FusionStep(MudPool &pool, int i, float dt) { MudMergeStep(pool, i, dt); }
// Fusion interruption before anything else happens to a fusing body.
static void FusionInterrupt(MudPool &pool, int i) { MudMergeInterrupt(pool, i); }
// Corpse collapse and its soil deposit.
static void CorpseStep(MudPool &pool, int i, float dt, Soil *soil) { MudWoundsCorpseStep(pool, soil, i, dt); }
// Flight and landing of a slot's two debris chunks.
static void DebrisFly(MudPool &pool, int i, float dt, Soil *soil) { MudWoundsDebrisFly(pool, soil, i, dt); }
// Death without reward (wave clean-up): frozen-pose collapse. A whole wave dies in one step, so
// the print grids are sampled over the following steps.
static void DieWithoutReward(MudPool &pool, int i)
{
    // A copy of the slot as it stood before the call is handed over with it.
    MudSlot preHit = pool.slots[i];
    MudWoundsDie(pool, i, false, Vector4{0.0f, 0.0f, 0.0f, 0.0f}, preHit, false, true);
}
// Held, thrown, puddle and reassembly states of a thrown bun; true when it claimed the slot.
static bool ThrownBunStep(MudPool &pool, int i, float) { return MudGolemThrownStep(pool, i); }
// Golem punch and throw states; true when it claimed the slot.
static bool GolemAttackStep(MudPool &pool, int i, Vector3, float) { return MudGolemAttackStep(pool, i); }
// Golem arm spring step after the gait.
static void ArmSpringStep(MudPool &pool, int i, float dt) { MudGolemArmSpringStep(pool.slots[i], dt); }
// Held buns follow their golem's hand.
static void HeldBunsFollow(MudPool &pool) { MudGolemHeldFollow(pool); }
// Dash windup at the end of a bun's rest; true when the bun starts one instead of hopping.
static bool StartDashWindup(MudPool &pool, int i, Vector3 player) { return MudAttackStartDashWindup(pool, i, player); }
// Per-frame pose of the dash windup, dash, dash recovery and boss leap.
static void BunAttackFrame(MudPool &pool, int i, Vector3, float) { MudAttackBunFrame(pool, i); }
// End actions of those states.
static bool BunAttackEnd(MudPool &pool, int i, Vector3) { return MudAttackBunEnd(pool, i); }

// [SECTION] Reset and settings

bool MudPoolIndexValid(const MudPool &pool, int index) { return index >= 0 && index < UsedCount(pool); }

void MudPoolReset(MudPool &pool, int limit)
{
    // After the zeroing, heldBun and holder need -1, because 0 is a valid slot index.
    memset(&pool, 0, sizeof(pool));
    // Every reset starts the random stream from the same seed.
    pool.rng = 7319u;
    pool.spawnTimer = 0.5f;
    pool.mergeEnabled = 1;
    pool.attacksEnabled = 1;
    pool.limit = ClampInt(limit, 0, MUD_CAPACITY);
    for (MudSlot &slot : pool.slots) slot.heldBun = slot.holder = -1;
}

void MudPoolSetObstacle(MudPool &pool, Vector3 position, float radius, float height, bool active)
{
    MudObstacle obstacle{};
    // Non-finite input leaves a zeroed, inactive obstacle; an obstacle is active only with both
    // radius and height positive.
    if (IsFinite(position) && IsFinite(radius) && IsFinite(height)) {
        obstacle.position = position;
        obstacle.radius = radius > 0.0f ? radius : 0.0f;
        obstacle.height = height > 0.0f ? height : 0.0f;
        obstacle.active = active && radius > 0.0f && height > 0.0f ? 1 : 0;
    }
    pool.obstacle = obstacle;
    // Each used slot keeps its own copy, and SnapshotSlots refreshes it every update.
    for (int i = 0; i < UsedCount(pool); i++) pool.slots[i].obstacle = obstacle;
}

void MudPoolSetDirector(MudPool &pool, int buns, int walkers, int golems)
{
    pool.director = 1;
    // A limit of 0 stops ambient spawns and every unforced MudPoolSpawn, so in director mode only
    // forced placements add creatures.
    pool.limit = 0;
    pool.formCountsValid = 0;
    pool.directorTarget[0] = ClampInt(buns, 0, MUD_CAPACITY);
    pool.directorTarget[1] = ClampInt(walkers, 0, MUD_CAPACITY);
    pool.directorTarget[2] = ClampInt(golems, 0, MUD_CAPACITY);
}

void MudPoolQueueExtra(MudPool &pool)
{
    // The queue grows only by whole steps and never past MUD_QUEUE_MAX; a queue within one step of
    // the maximum ignores the call.
    if (pool.queued <= MUD_QUEUE_MAX - MUD_QUEUE_STEP) pool.queued += MUD_QUEUE_STEP;
}

// [SECTION] Placement

int MudPoolSpawn(MudPool &pool, Vector3 centre, bool force, float mass, float size, bool gathererPlacement)
{
    if (!IsFinite(centre) || !IsFinite(mass) || !IsFinite(size) || !(mass > 0.0f) || !(size > 0.0f)) return -1;
    // Only forced spawns may exceed the limit.
    if (!force && !(pool.count < pool.limit)) return -1;
    int used = UsedCount(pool);
    int index = -1;
    // The pool appends at the high-water mark first. Only when that is full does it reuse the
    // first free slot with no debris in flight.
    if (used < MUD_CAPACITY) {
        index = used;
    } else {
        for (int i = 0; i < MUD_CAPACITY && index < 0; i++) {
            const MudSlot &s = pool.slots[i];
            if (s.state == MUD_FREE && !s.debris[0].active && !s.debris[1].active) index = i;
        }
    }
    if (index < 0) return -1;

    float R0 = std::cbrt(mass) * size;
    // Clearance scales the body radius for the arena and obstacle tests: 5.7 for a gatherer, 1.9
    // below 7 clods and 1.65 from 7 up.
    float clearance = gathererPlacement ? 5.7f : (mass < 7.0f ? 1.9f : 1.65f);
    int attempts = gathererPlacement ? 40 : 120;
    for (int attempt = 0; attempt < attempts; attempt++) {
        float u1 = LcgUnit(pool.rng);
        float u2 = LcgUnit(pool.rng);
        float angle = 2.0f * PI_F * u1;
        // Ring distance is 8–10 m for a gatherer, 6.5–15.5 m in director mode and 5.5–8.5 m
        // otherwise, plus 1.8 m per metre of radius above 0.65.
        float distance = gathererPlacement ? 8.0f + 2.0f * u2
                                           : (pool.director ? 6.5f + 9.0f * u2 : 5.5f + 3.0f * u2) +
                                                 std::fmax(0.0f, R0 - 0.65f) * 1.8f;
        // Every 40 failed attempts push the ring 10 m further out, so attempts 40–79 add 10 and
        // 80–119 add 20; the 40 attempts of a gatherer never do.
        distance += 10.0f * (float)(attempt / 40);
        Vector3 candidate = {centre.x + std::cos(angle) * distance, centre.y, centre.z + std::sin(angle) * distance};
        if (!ArenaContainsCircle(candidate, clearance * R0)) continue;
        if (pool.obstacle.active && HorizontalDistance(candidate, pool.obstacle.position) < clearance * R0 + pool.obstacle.radius)
            continue;
        Vector3 ground = {candidate.x, 0.0f, candidate.z};
        // The candidate sits at height 0 and this distance includes the centre's height.
        if (Vector3Distance(ground, centre) <= 4.5f) continue;
        bool clear = true;
        for (int j = 0; j < used && clear; j++) {
            if (j == index) continue;
            const MudSlot &other = pool.slots[j];
            // Spawn points of freed slots below the high-water mark still keep a new spawn 1.8 m
            // away.
            if (HorizontalDistance(ground, other.spawnPoint) < 1.8f) clear = false;
            if (other.mass > 0.0f && HorizontalDistance(ground, other.position) < (MudBodyRadius(other) + R0) * 1.42f + 0.1f)
                clear = false;
        }
        if (!clear) continue;

        // The cached counts are invalidated before the slot changes.
        pool.formCountsValid = 0;
        MudSlot &s = pool.slots[index];
        memset(&s, 0, sizeof(s));
        s.obstacle = pool.obstacle;
        s.spawnPoint = s.from = s.position = ground;
        s.leader = s.heldBun = s.holder = -1;
        s.wetness = 1.0f;
        // The size is jittered to between 90% and 100% of the one asked for.
        MudFormBody(s, mass, (0.9f + 0.1f * LcgUnit(pool.rng)) * size);
        s.phase = 50.0f * LcgUnit(pool.rng);
        // The yaw faces the centre the ring was drawn around.
        s.yaw = std::atan2(centre.x - ground.x, centre.z - ground.z);
        s.state = MUD_BURIED;
        s.sinceTouchdown = 10.0f;
        s.duration = 1.25f / MudTempo(s);
        s.scale = {1.0f, 0.01f, 1.0f};
        // The count grows only when the high-water slot was taken; a reused slot leaves it
        // unchanged.
        if (index == used) pool.count = used + 1;
        return index;
    }
    return -1;
}

int MudPoolSpawnBoss(MudPool &pool, Vector3 centre, int bossIndex, bool asGatherer)
{
    static const float HEALTH[3] = {24.0f, 32.0f, 44.0f};
    int form = ClampInt(bossIndex, 0, 2);
    bool gatherer = asGatherer && form == 0;
    float size = gatherer ? MUD_UNIT_SIZE : MUD_BOSS_SIZE;
    // Form 0, 1 and 2 give 3, 6 and 9 clods, one of each form class; only form 0 may gather.
    float mass = 3.0f * (float)form + 3.0f;
    int index = MudPoolSpawn(pool, centre, true, mass, size, gatherer);
    if (index < 0) return -1;
    MudSlot &s = pool.slots[index];
    s.boss = 1;
    s.bossIndex = form;
    s.gatherer = gatherer ? 1 : 0;
    s.health = s.maxHealth = HEALTH[form];
    // Forming the body again with the exact size undoes the jitter that MudPoolSpawn applied.
    MudFormBody(s, mass, size);
    // The full clay is stored, and MudClayVolume reads it for a boss instead of mass × size³.
    s.storedVolume = size * size * size * mass;
    s.sinceHit = 100.0f;
    s.cooldown = 1.5f;
    if (gatherer) {
        // A gatherer skips the burial and stands fully present at rest.
        s.state = MUD_RESTING;
        s.scale = MudRestShape(s);
        s.position.y = MudRestHeight(s, s.scale.y);
        s.presence = 1.0f;
        s.duration = 1.0f;
    } else {
        // The burial is timed with the boss's own tempo, known only now that it is a boss.
        s.duration = 1.25f / MudTempo(s);
    }
    return index;
}

int MudPoolPlaceFormed(MudPool &pool, float x, float z, float mass, float size)
{
    if (!IsFinite(x) || !IsFinite(z) || !IsFinite(mass) || !IsFinite(size) || !(mass > 0.0f) || !(size > 0.0f)) return -1;
    // This always appends at the high-water mark; freed slots are never reused here.
    int index = UsedCount(pool);
    if (index >= MUD_CAPACITY) return -1;
    MudSlot &s = pool.slots[index];
    memset(&s, 0, sizeof(s));
    s.obstacle = pool.obstacle;
    MudFormBody(s, mass, size);
    s.leader = s.heldBun = s.holder = s.partner = -1;
    s.wetness = 1.0f;
    bool walker = mass >= 4.0f;
    s.state = walker ? MUD_WALKING : MUD_RESTING;
    s.duration = walker ? 1.0f : 0.46f;
    s.presence = s.emergence = 1.0f;
    // The phase is fixed by the slot index, not drawn from the random stream.
    s.phase = 7.3f * (float)index + 0.4f;
    s.sinceTouchdown = 10.0f;
    s.scale = MudRestShape(s);
    s.position = {x, 0.0f, z};
    s.position.y = MudRestHeight(s, s.scale.y);
    s.spawnPoint = {x, 0.0f, z};
    s.from = s.to = s.previousPosition = s.endPosition = s.position;
    // The limbs as the update's snapshot holds them, so a query before the first update sweeps
    // from where they stand.
    s.previousLegs = MudGaitLegPose(s, nullptr);
    s.previousArms = MudGolemArmPose(s, nullptr);
    pool.count = index + 1;
    pool.formCountsValid = 0;
    return index;
}

int MudPoolSpawnRoller(MudPool &pool, Vector3 &position, Vector3 velocity, float radius)
{
    if (!IsFinite(position) || !IsFinite(velocity) || !IsFinite(radius)) return -1;
    // The radius is clamped to [0.35, 1.2] before the obstacle test uses it.
    radius = ClampSafe(radius, 0.35f, 1.2f);
    if (pool.obstacle.active &&
        HorizontalDistance(position, pool.obstacle.position) < radius * 1.08f + pool.obstacle.radius)
        return -1;
    int used = UsedCount(pool);
    int index = -1;
    // Unlike MudPoolSpawn, this prefers a freed slot before appending.
    for (int i = 0; i < used && index < 0; i++) {
        const MudSlot &s = pool.slots[i];
        if (s.state == MUD_FREE && !s.debris[0].active && !s.debris[1].active) index = i;
    }
    if (index < 0 && used < MUD_CAPACITY) index = used;
    if (index < 0) return -1;

    MudSlot &s = pool.slots[index];
    memset(&s, 0, sizeof(s));
    s.obstacle = pool.obstacle;
    s.size = radius;
    s.roller = 1;
    s.mass = 1.0f;
    s.wetness = 1.0f;
    s.leader = s.heldBun = s.holder = -1;
    // The caller's position is clamped in place, so the caller sees where the roller really
    // starts.
    position = ArenaClampCircle(position, radius * 1.08f);
    s.position = position;
    // A roller carries the flight state with a long duration, but RollerStep claims it first in
    // StatePass, so the bun cycle never ends that phase.
    s.state = MUD_HOP_FLIGHT;
    s.scale = {1.0f, 1.0f, 1.0f};
    s.spawnPoint = s.from = position;
    s.rollVelocity = {velocity.x, 0.0f, velocity.z};
    s.duration = 100.0f;
    s.position.y = TerrainHeight(position.x, position.z) + radius;
    s.phase = 50.0f * LcgUnit(pool.rng);
    s.sinceTouchdown = 10.0f;
    s.previousPosition = s.endPosition = s.position;
    // A roller placed past the high-water mark must raise it, or nothing would ever see it.
    if (index == used) pool.count = used + 1;
    return index;
}

// [SECTION] Birth and hop cycle

// Pose of the current bun state at its phase clock; `elapsed` is the time spent in the state
// during this update.
static void BunFrame(MudPool &pool, int i, Vector3 player, float elapsed)
{
    MudSlot &s = pool.slots[i];
    // t is the phase progress clamped to [0, 1].
    float t = ClampSafe(s.timer / s.duration, 0.0f, 1.0f);
    float R = MudBodyRadius(s);
    float ground = TerrainHeight(s.position.x, s.position.z);
    float sf = MudSizeFactor(s);
    switch (s.state) {
    case MUD_BURIED:
        s.mound = (0.07f * std::sin(22.0f * t) + 1.0f) * Smoothstep(t) * 0.38f;
        s.presence = 0.0f;
        // A buried body sits one radius under the ground, flattened and invisible, while only its
        // mound grows.
        s.position.y = ground - R;
        s.scale = {1.0f, 0.01f, 1.0f};
        break;
    case MUD_EMERGING: {
        // Emergence is pinned to the spawn point horizontally.
        s.position.x = s.spawnPoint.x;
        s.position.z = s.spawnPoint.z;
        ground = TerrainHeight(s.position.x, s.position.z);
        float g = Smoothstep(5.0f * t);
        float arc = std::sin(PI_F * t);
        s.emergence = Smoothstep(3.0f * t);
        s.mound = (1.0f - s.emergence) * 0.38f;
        s.spray = t < 0.48f ? (1.0f - Smoothstep(t / 0.48f)) * 0.22f : 0.0f;
        s.presence = Smoothstep(5.0f * (t - 0.12f));
        if (MudWalkerShaped(s)) {
            // A walker-shaped body grows its limbs at the pace of emergence, and golem limbs grow
            // too only from 7 clods up.
            s.walkerGrowth = s.emergence;
            s.golemGrowth = s.mass >= 7.0f ? s.emergence : 0.0f;
            Vector3 rest = MudRestShape(s);
            s.scale = {rest.x * (0.85f + 0.15f * t), rest.y * (0.55f + 0.45f * s.emergence), rest.z * (0.85f + 0.15f * t)};
            s.position.y = MudRestHeight(s, s.scale.y) + 1.25f * arc;
        } else {
            float xz = 0.9f - 0.15f * arc + 0.22f * t;
            s.scale = {xz, 0.55f * Smoothstep(4.0f * t) + 0.6f - 0.42f * t, xz};
            s.position.y = ground - (1.0f - g) * 0.2f * R + 0.68f * R * g + 1.25f * sf * arc;
        }
        float before = (s.timer - elapsed) / s.duration;
        // The touchdown fires once, in the update whose elapsed time crosses 48% of the phase.
        if (before < 0.48f && t >= 0.48f) MudTouchdown(s);
        break;
    }
    case MUD_RESTING: {
        // The rest pose wobbles with w = e^(−3.5t) · sin(3πt), three half-swings that die away.
        float w = std::exp(-3.5f * t) * std::sin(3.0f * PI_F * t);
        Vector3 rest = MudRestShape(s);
        s.scale = {rest.x + 0.13f * w, rest.y - 0.16f * w, rest.z + 0.12f * w};
        s.position.y = MudRestHeight(s, s.scale.y);
        break;
    }
    case MUD_HOP_CROUCH: {
        float k = Smoothstep(t);
        s.scale = {1.13f + 0.17f * k, 0.68f - 0.22f * k, 1.03f + 0.15f * k};
        s.position.y = ground + s.scale.y * R - 0.025f;
        float dx = s.to.x - s.from.x, dz = s.to.z - s.from.z;
        // A hop shorter than 0.02 in |dx| + |dz| turns the bun toward the player instead.
        if (std::fabs(dx) + std::fabs(dz) < 0.02f) {
            dx = player.x - s.position.x;
            dz = player.z - s.position.z;
        }
        if (std::fabs(dx) + std::fabs(dz) > 0.0f) s.yaw += WrapAngle(std::atan2(dx, dz) - s.yaw) * EaseFactor(12.0f, elapsed);
        break;
    }
    case MUD_HOP_FLIGHT: {
        s.position.x = s.from.x + (s.to.x - s.from.x) * t;
        s.position.z = s.from.z + (s.to.z - s.from.z) * t;
        ground = TerrainHeight(s.position.x, s.position.z);
        float k = Smoothstep(7.0f * t), w = std::sin(PI_F * t);
        s.scale = {1.3f - 0.28f * k - 0.13f * w, 0.46f + 0.34f * k + 0.38f * w, 1.18f - 0.2f * k - 0.06f * w};
        float h = s.boss ? 1.7f : 0.85f;
        // The term 4t(1−t) peaks at mid-flight. For example, size factor 1 at t = 0.5 lifts a bun
        // 0.85 and a boss 1.7.
        s.position.y = ground + s.scale.y * R + sf * h * 4.0f * t * (1.0f - t) - 0.025f;
        break;
    }
    case MUD_DASH_WINDUP:
    case MUD_DASH:
    case MUD_DASH_RECOVERY:
    case MUD_BOSS_LEAP:
        BunAttackFrame(pool, i, player, elapsed);
        break;
    default:
        break;
    }
}

static void LandFromHop(MudSlot &s)
{
    s.state = MUD_RESTING;
    s.timer = 0.0f;
    // Resting is scaled by tempo like every bun phase; for example, tempo 1.1 gives about 0.418 s.
    s.duration = 0.46f / MudTempo(s);
    MudTouchdown(s);
}

// The decision at the end of a bun's rest: dash when the player is in reach, else a hop that
// stops short of the player, bent around the crowd and the shuttle.
static void EndRest(MudPool &pool, int i, Vector3 player)
{
    MudSlot &s = pool.slots[i];
    // A walker-shaped body leaves rest by walking, never by hopping or dashing here.
    if (MudWalkerShaped(s)) {
        s.state = MUD_WALKING;
        s.timer = 0.0f;
        s.duration = 1.0f;
        return;
    }
    float R = MudBodyRadius(s);
    float dx = player.x - s.position.x, dz = player.z - s.position.z;
    float d = std::sqrt(dx * dx + dz * dz);
    // For example, R = 0.5 allows a dash up to 7.5 m away, and only along a line clear of the
    // obstacle. If the windup is refused, the bun hops instead.
    if (pool.attacksEnabled && s.cooldown <= 0.0f && d <= (R + 2.0f) * 3.0f &&
        MudObstacleSweep(pool.obstacle, s.position, player, 0.1f, false) >= 1.0f && StartDashWindup(pool, i, player))
        return;
    Vector3 direction = d > 0.001f ? Vector3{dx / d, 0.0f, dz / d} : Vector3{1.0f, 0.0f, 0.0f};
    // The hop is at most 1.4 m (2.8 for a boss) and stops 1.42R + 0.45 from the player; for
    // example, R = 0.5 at d = 2 gives a hop of 0.84.
    float length = std::fmin(s.boss ? 2.8f : 1.4f, std::fmax(0.0f, d - (1.42f * R + 0.45f)));
    direction = MudGaitHopSteer(pool, i, direction, length);
    s.from = {s.position.x, 0.0f, s.position.z};
    // The target is kept inside the arena for the body's footprint.
    s.to = ArenaClampExtents({s.from.x + direction.x * length, 0.0f, s.from.z + direction.z * length}, MudGaitFootprint(s));
    s.state = MUD_HOP_CROUCH;
    s.timer = 0.0f;
    s.duration = 0.22f / MudTempo(s);
}

// End action of the current bun state; false when the state has none (yet).
static bool BunEnd(MudPool &pool, int i, Vector3 player)
{
    MudSlot &s = pool.slots[i];
    switch (s.state) {
    case MUD_BURIED:
        s.state = MUD_EMERGING;
        s.timer = 0.0f;
        s.duration = 0.95f / MudTempo(s);
        return true;
    case MUD_EMERGING:
        s.spray = s.mound = 0.0f;
        s.emergence = s.presence = 1.0f;
        LandFromHop(s);
        return true;
    case MUD_RESTING:
        EndRest(pool, i, player);
        return true;
    case MUD_HOP_CROUCH:
        s.state = MUD_HOP_FLIGHT;
        s.timer = 0.0f;
        s.duration = 0.64f / MudTempo(s);
        return true;
    case MUD_HOP_FLIGHT:
        // Steps count only completed hop landings, which MudMarksStamp reads as footfalls.
        s.steps += 1;
        LandFromHop(s);
        return true;
    case MUD_DASH_WINDUP:
    case MUD_DASH:
    case MUD_DASH_RECOVERY:
    case MUD_BOSS_LEAP:
        return BunAttackEnd(pool, i, player);
    default:
        // A false result leaves the timer past its duration, and BunStep stops chaining.
        return false;
    }
}

// Birth, hops and bun attacks of one slot, with each phase end handing its overshoot on.
static void BunStep(MudPool &pool, int i, Vector3 player, float dt)
{
    MudSlot &s = pool.slots[i];
    float elapsed = dt;
    for (int chain = 0; chain < MUD_PHASE_CHAIN_LIMIT; chain++) {
        BunFrame(pool, i, player, elapsed);
        float overshoot = MudPhaseOvershoot(s);
        // For example, a crouch with 0.05 s left in an update of dt 0.1 ends, and the flight then
        // starts with 0.05 s already on its timer.
        if (overshoot < 0.0f || !BunEnd(pool, i, player)) return;
        MudPhaseCarry(s, overshoot);
        // The next state is posed with the carried time as its elapsed time, so a touchdown
        // crossing is still seen.
        elapsed = s.timer;
    }
}

// [SECTION] Rollers

static bool RollerStep(MudPool &pool, int i, float dt)
{
    MudSlot &s = pool.slots[i];
    if (!s.roller) return false;
    // Obstacle and arena tests use 1.08 times the roller's size.
    float radius = s.size * 1.08f;
    Vector3 before = s.position;
    s.position.x += s.rollVelocity.x * dt;
    s.position.z += s.rollVelocity.z * dt;
    if (pool.obstacle.active) {
        Vector3 pushed = MudObstaclePushOut(pool.obstacle, before, s.position, radius);
        if (pushed.x != s.position.x || pushed.z != s.position.z) {
            float nx = pushed.x - pool.obstacle.position.x, nz = pushed.z - pool.obstacle.position.z;
            float length = std::sqrt(nx * nx + nz * nz);
            if (length > 1e-6f) {
                nx /= length;
                nz /= length;
                float vn = s.rollVelocity.x * nx + s.rollVelocity.z * nz;
                // Only the velocity component into the obstacle is reflected; a roller moving away
                // keeps its velocity.
                if (vn < 0.0f) {
                    s.rollVelocity.x -= 2.0f * vn * nx;
                    s.rollVelocity.z -= 2.0f * vn * nz;
                }
            }
            s.position = pushed;
        }
    }
    // The arena test comes before the clamp, so a roller that left the arena is removed even
    // though it was clamped back.
    bool outside = !ArenaContainsCircle(s.position, radius);
    s.position = ArenaClampCircle(s.position, radius);
    // The roll angle is distance travelled over size: speed × time / size, with size floored at
    // 0.1.
    float angle = LengthXZ(s.rollVelocity) * s.timer / std::fmax(s.size, 0.1f);
    s.scale = {1.0f + 0.07f * std::sin(angle), 1.0f + 0.065f * std::cos(angle), 1.0f - 0.05f * std::sin(angle)};
    s.position.y = TerrainHeight(s.position.x, s.position.z) + s.scale.y * s.size;
    s.yaw = 0.24f * angle;
    s.presence = 0.0f;
    // The slot is freed without lowering the count, so a later spawn may reuse it.
    if (s.timer >= 18.0f || outside) {
        s.mass = 0.0f;
        s.state = MUD_FREE;
    }
    return true;
}

// [SECTION] Gatherer

bool MudPoolBossAlive(const MudPool &pool, int index)
{
    if (!MudPoolIndexValid(pool, index)) return false;
    const MudSlot &s = pool.slots[index];
    return s.boss && s.health > 0.0f && s.state != MUD_FREE && s.state != MUD_CORPSE;
}

static bool GathererAlive(const MudPool &pool, int index)
{
    return MudPoolBossAlive(pool, index) && pool.slots[index].gatherer;
}

bool MudPoolFollowsGatherer(const MudPool &pool, int index)
{
    if (!MudPoolIndexValid(pool, index)) return false;
    const MudSlot &s = pool.slots[index];
    // A body that names itself as leader never follows.
    return !s.boss && s.mass > 0.0f && s.leader != index && GathererAlive(pool, s.leader);
}

// Every free-standing bun of the arena answers the first gatherer still short of its twenty.
static void GathererRecruit(MudPool &pool)
{
    int used = UsedCount(pool);
    for (int g = 0; g < used; g++) {
        // Only the first living gatherer below its target recruits in each update; the return that
        // follows skips every later one.
        if (!GathererAlive(pool, g) || pool.slots[g].gathered >= MUD_GATHER_TARGET) continue;
        for (int b = 0; b < used; b++) {
            MudSlot &s = pool.slots[b];
            // Only non-boss bodies of up to 3 clods that are not rollers may be recruited.
            if (b == g || s.boss || s.roller || !(s.mass > 0.0f) || s.mass > 3.0f) continue;
            if (MudPoolFollowsGatherer(pool, b)) continue;
            if (s.state != MUD_RESTING && s.state != MUD_HOP_CROUCH && s.state != MUD_HOP_FLIGHT && s.state != MUD_WALKING)
                continue;
            // A hop of zero length counts as idle, so FollowerHop aims a real hop at the leader on
            // its first step.
            s.from = s.to = s.position;
            s.leader = g;
            s.state = MUD_HOP_FLIGHT;
            s.timer = 0.0f;
            s.duration = 0.65f;
            s.cooldown = 10.0f;
            s.dashActive = 0;
        }
        return;
    }
}

static void GathererGrow(MudSlot &s, float dt)
{
    int gathered = ClampInt(s.gathered, 0, MUD_GATHER_TARGET);
    // The target size runs from 1 unit with nothing gathered to 3 units at MUD_GATHER_TARGET,
    // growing with the cube root of the share.
    float target = (2.0f * std::cbrt((float)gathered / (float)MUD_GATHER_TARGET) + 1.0f) * MUD_UNIT_SIZE;
    s.size += (target - s.size) * EaseFactor(5.0f, dt);
    float e = 0.045f * std::sin(9.0f * s.timer);
    s.scale = {1.13f + e, 0.68f - 0.6f * e, 1.03f + e};
    s.position.y = MudRestHeight(s, s.scale.y);
    s.presence = 1.0f;
    s.mound = 0.0f;
    // The gatherer becomes a plain boss only once it is full and its size has eased to within
    // 0.008 of MUD_BOSS_SIZE.
    if (s.gathered >= MUD_GATHER_TARGET && std::fabs(s.size - MUD_BOSS_SIZE) < 0.008f) {
        s.size = MUD_BOSS_SIZE;
        s.gatherer = 0;
        s.state = MUD_RESTING;
        s.timer = 0.0f;
        s.duration = 0.6f;
        s.cooldown = 1.0f;
        MudTouchdown(s);
    }
}

// A recruited bun hops straight at its gatherer and is absorbed on contact, unless the gatherer
// is already whole: the count is checked before the clay changes hands.
static void FollowerHop(MudPool &pool, int i)
{
    MudSlot &s = pool.slots[i];
    MudSlot &leader = pool.slots[s.leader];
    float Rb = MudBodyRadius(s), Rl = MudBodyRadius(leader);
    float dx = leader.position.x - s.position.x, dz = leader.position.z - s.position.z;
    float distance = std::sqrt(dx * dx + dz * dz);
    // The bun keeps hopping while it is out of reach or in the first 0.15 s of a hop; absorption
    // needs both closeness and that delay.
    if (distance >= 0.3f * Rb + 0.8f * Rl || s.timer <= 0.15f) {
        bool over = s.timer >= s.duration;
        bool idle = std::fabs(s.to.x - s.from.x) + std::fabs(s.to.z - s.from.z) < 0.01f;
        if (over || idle) {
            MudPhaseCarry(s, over ? s.timer - s.duration : 0.0f);
            s.from = s.position;
            Vector3 direction = distance > 0.001f ? Vector3{dx / distance, 0.0f, dz / distance} : Vector3{1.0f, 0.0f, 0.0f};
            float length = std::fmin(distance, 2.5f);
            if (pool.obstacle.active) direction = MudGaitHopSteer(pool, i, direction, length);
            s.to = {s.from.x + direction.x * length, s.from.y, s.from.z + direction.z * length};
            s.yaw = std::atan2(direction.x, direction.z);
            s.steps += 1;
            // Hop duration spreads from 0.52 to 0.65 s with the fraction of the bun's phase.
            s.duration = 0.52f + 0.13f * Frac(s.phase);
            MudTouchdown(s);
        }
        float t = ClampSafe(s.timer / s.duration, 0.0f, 1.0f);
        float w = std::sin(PI_F * t);
        s.position.x = s.from.x + (s.to.x - s.from.x) * t;
        s.position.z = s.from.z + (s.to.z - s.from.z) * t;
        s.scale = {1.13f - 0.18f * w, 0.68f + 0.3f * w, 1.03f - 0.12f * w};
        // The arc lifts by sin(πt), 1 m at mid-hop.
        s.position.y = MudRestHeight(s, s.scale.y) + w;
        return;
    }
    // A gatherer that is already full sends the bun back to rest as a free bun.
    if (leader.gathered >= MUD_GATHER_TARGET) {
        s.leader = -1;
        s.state = MUD_RESTING;
        s.timer = 0.0f;
        s.duration = 0.3f;
        return;
    }
    float bunVolume = MudClayVolume(s);
    float weight = leader.storedVolume + bunVolume;
    if (weight > 1e-5f) {
        // Wetness and dryness are weighted by clay volume, and the guard skips the division when
        // both volumes are near zero.
        leader.wetness = (leader.wetness * leader.storedVolume + s.wetness * bunVolume) / weight;
        leader.dryness = (leader.dryness * leader.storedVolume + s.dryness * bunVolume) / weight;
    }
    leader.gathered += 1;
    leader.storedVolume += bunVolume;
    leader.touchdown = s.position;
    if (!(leader.touchdown.y >= 0.08f)) leader.touchdown.y = 0.08f;
    leader.sinceTouchdown = 0.0f;
    // The cached counts drop the bun directly instead of being invalidated.
    if (pool.formCountsValid) pool.formCounts[MudFormClass(s.mass)] -= 1;
    s.mass = 0.0f;
    s.presence = 0.0f;
    s.spray = 0.0f;
    s.state = MUD_FREE;
}

static bool GathererStep(MudPool &pool, int i, float dt)
{
    MudSlot &s = pool.slots[i];
    if (s.gatherer && GathererAlive(pool, i)) {
        GathererGrow(s, dt);
        return true;
    }
    if (MudPoolFollowsGatherer(pool, i)) {
        FollowerHop(pool, i);
        return true;
    }
    return false;
}

// [SECTION] Update

static void RefreshFormCounts(MudPool &pool)
{
    if (pool.formCountsValid) return;
    MudFormCounts counts = MudPoolCountForms(pool);
    for (int k = 0; k < 3; k++) pool.formCounts[k] = counts.counts[k];
    pool.formCountsValid = 1;
}

// One creature per check towards the largest positive deficit; the clock advances by its
// interval so the cadence does not depend on the frame rate.
static void DirectorSpawns(MudPool &pool, Vector3 player, float dt)
{
    if (!pool.director) return;
    // The director timer counts down by dt, and each check below adds one 0.32 s interval back.
    pool.directorTimer -= dt;
    for (int n = 0; n < MUD_PHASE_CHAIN_LIMIT && pool.directorTimer <= 0.0f; n++) {
        RefreshFormCounts(pool);
        float deficit[3];
        for (int k = 0; k < 3; k++)
            deficit[k] = pool.directorTarget[k] >= 1
                             ? (float)(pool.directorTarget[k] - pool.formCounts[k]) / (float)pool.directorTarget[k]
                             : 0.0f;
        // The bun deficit is floored at zero, so walkers and golems need a positive deficit to
        // win. For example, targets 10, 3, 1 with counts 8, 3, 0 give deficits 0.2, 0, 1, and a
        // 7-clod body spawns.
        float b = std::fmax(0.0f, deficit[0]);
        float mass = 0.0f;
        if (deficit[2] > b && deficit[2] > deficit[1]) mass = 7.0f;
        else if (deficit[1] > b) mass = 4.0f;
        else if (deficit[0] > 0.0f) mass = 1.0f;
        // A spawn that fails still uses up its interval.
        if (mass > 0.0f) MudPoolSpawn(pool, player, true, mass, MUD_UNIT_SIZE, false);
        pool.directorTimer += 0.32f;
    }
    // A timer still due after the chain limit restarts at one interval instead of banking more
    // checks.
    if (pool.directorTimer <= 0.0f) pool.directorTimer = 0.32f;
}

static void QueuedSpawns(MudPool &pool, Vector3 player)
{
    for (int n = 0; n < MUD_QUEUE_PER_FRAME && pool.queued > 0; n++) {
        // The queue stops at the first failed placement and keeps the rest for later updates.
        if (MudPoolSpawn(pool, player, true, 1.0f, MUD_UNIT_SIZE, false) < 0) break;
        pool.queued -= 1;
    }
}

static void AmbientSpawn(MudPool &pool, Vector3 player, float dt)
{
    pool.spawnTimer -= dt;
    for (int n = 0; n < MUD_PHASE_CHAIN_LIMIT && pool.spawnTimer <= 0.0f && pool.count < pool.limit; n++) {
        MudPoolSpawn(pool, player, false, 1.0f, MUD_UNIT_SIZE, false);
        // Ambient spawns come every 1.25 s under a limit below 13, and every 0.17 s otherwise.
        pool.spawnTimer += pool.limit < 13 ? 1.25f : 0.17f;
    }
    // A pool at its limit does not bank attempts for later.
    if (pool.spawnTimer < 0.0f) pool.spawnTimer = 0.0f;
}

static void SnapshotSlots(MudPool &pool)
{
    for (int i = 0; i < UsedCount(pool); i++) {
        MudSlot &s = pool.slots[i];
        s.obstacle = pool.obstacle;
        // Arm springs are set up for a golem shape while armReady is still unset.
        if (MudGolemShaped(s) && !s.armReady) ArmSpringInit(pool, i);
        s.previousPosition = s.flightFrom = s.flightTo = s.position;
        // The attack flags are reset each update, so they only report what happens in this
        // update's step.
        s.dashActive = s.kickActive = s.punchActive = s.projectileActive = 0;
        s.stepDistance = 0.0f;
        s.previousLegs = MudGaitLegPose(s, nullptr);
        ArmSnapshot(s);
    }
}

static void AddHorizontal(Vector3 &v, Vector3 d)
{
    v.x += d.x;
    v.z += d.z;
}

static void Knockback(MudPool &pool, float dt)
{
    float decay = std::exp(-8.0f * dt);
    // share integrates e^(−8t) over dt, so a push moves 1/8 of its initial value in total at any
    // frame rate; for example, a knockback of 4 moves 0.5 m.
    float share = (1.0f - decay) / 8.0f;
    for (int i = 0; i < UsedCount(pool); i++) {
        MudSlot &s = pool.slots[i];
        if (!MudGaitPushable(pool, i) || s.roller) {
            s.knockback = {0.0f, 0.0f, 0.0f};
        } else if (s.knockback.x != 0.0f || s.knockback.z != 0.0f) {
            MudGaitPushedMove(pool, i, {s.knockback.x * share, 0.0f, s.knockback.z * share});
            s.knockback = s.knockback * decay;
        }
        // Freed, absorbed and dead slots take no recoil.
        if (s.state == MUD_FREE || s.state == MUD_ABSORBED || s.state == MUD_CORPSE) continue;
        if (s.recoil.x == 0.0f && s.recoil.z == 0.0f) continue;
        Vector3 d = {s.recoil.x * share, 0.0f, s.recoil.z * share};
        AddHorizontal(s.position, d);
        if (s.state != MUD_DASH && s.state != MUD_DASH_RECOVERY && s.state != MUD_BOSS_LEAP) {
            AddHorizontal(s.from, d);
            AddHorizontal(s.to, d);
        }
        // Fusion and attack anchors shift with the body so that their interpolations keep
        // following it.
        AddHorizontal(s.mergeStart, d);
        AddHorizontal(s.attackBase, d);
        AddHorizontal(s.kickFoot[0], d);
        AddHorizontal(s.kickFoot[1], d);
        s.recoil = s.recoil * decay;
    }
}

static void StatePass(MudPool &pool, Vector3 player, float dt, Soil *soil)
{
    for (int i = 0; i < UsedCount(pool); i++) {
        MudSlot &s = pool.slots[i];
        // These clocks and debris run before any state check, so they also advance in freed and
        // dead slots.
        if (s.dashDuration > 0.0f) s.dashElapsed += dt;
        s.cooldown = std::fmax(0.0f, s.cooldown - dt);
        s.pickupCooldown = std::fmax(0.0f, s.pickupCooldown - dt);
        s.hitFlash = std::fmax(0.0f, s.hitFlash - dt);
        s.sinceTouchdown += dt;
        s.sinceHit += dt;
        DebrisFly(pool, i, dt, soil);
        // A massless slot in any other state is a left-over, never a creature.
        if (s.state == MUD_ABSORBED || s.state == MUD_FREE || !(s.mass > 0.0f)) continue;
        if (s.state == MUD_CORPSE) {
            CorpseStep(pool, i, dt, soil);
            continue;
        }
        if (s.state == MUD_ABSORBING) {
            FusionStep(pool, i, dt);
            continue;
        }
        // Only live, non-corpse, non-fusing slots advance the timer here. The first step to claim
        // the slot decides its update: roller, gatherer, thrown bun, golem attack, walk, then the
        // bun cycle.
        s.timer += dt;
        if (RollerStep(pool, i, dt)) continue;
        if (GathererStep(pool, i, dt)) continue;
        if (ThrownBunStep(pool, i, dt)) continue;
        if (GolemAttackStep(pool, i, player, dt)) continue;
        if (MudGaitWalk(pool, i, player, dt)) continue;
        BunStep(pool, i, player, dt);
    }
}

static void ArenaContainment(MudPool &pool)
{
    for (int i = 0; i < UsedCount(pool); i++) {
        MudSlot &s = pool.slots[i];
        if (!(s.mass > 0.0f) || s.roller || s.state == MUD_ABSORBED || s.state == MUD_FREE || s.state == MUD_CORPSE)
            continue;
        bool outside = !ArenaContainsExtents(s.position, MudGaitFootprint(s));
        // An absorbing body counts as outside when its partner's footprint leaves the arena.
        if (!outside && s.state == MUD_ABSORBING && MudPoolIndexValid(pool, s.partner)) {
            const MudSlot &partner = pool.slots[s.partner];
            outside = !ArenaContainsExtents(partner.position, MudGaitFootprint(partner));
        }
        // A body that is outside is handed to MudGaitPushedMove with a zero move.
        if (outside) MudGaitPushedMove(pool, i, {0.0f, 0.0f, 0.0f});
    }
}

void MudPoolUpdate(MudPool &pool, Vector3 player, float dt, Soil *soil)
{
    if (!(dt > 0.0f) || !IsFinite(dt) || !IsFinite(player)) return;
    pool.frame += 1;
    // Counts are invalidated at both ends of the update, so every stage in between either recounts
    // or keeps the cache it adjusts.
    pool.formCountsValid = 0;
    DirectorSpawns(pool, player, dt);
    QueuedSpawns(pool, player);
    AmbientSpawn(pool, player, dt);
    GathererRecruit(pool);
    // The snapshot comes after every spawn, so new bodies also get previous positions and limbs
    // for this update.
    SnapshotSlots(pool);
    GolemPickups(pool, player);
    Knockback(pool, dt);
    // Pairing runs before the state pass, again after it, and once more after the crowd solve, so
    // bodies pushed into contact start fusing in the same update.
    MergePairing(pool);
    StatePass(pool, player, dt, soil);
    MergePairing(pool);
    ArenaContainment(pool);
    // The obstacle push-out runs on both sides of the crowd solve, so the solve cannot leave a
    // body inside the obstacle.
    MudGaitShuttlePushOut(pool);
    MudGaitCrowdSolve(pool);
    MudGaitShuttlePushOut(pool);
    MergePairing(pool);
    for (int i = 0; i < UsedCount(pool); i++) {
        MudSlot &s = pool.slots[i];
        if (s.state == MUD_WALKING && s.mass > 0.0f) MudGaitUpdate(s, dt);
        ArmSpringStep(pool, i, dt);
    }
    HeldBunsFollow(pool);
    // endPosition is recorded after every move of the update, including held buns following their
    // golem.
    for (int i = 0; i < UsedCount(pool); i++) pool.slots[i].endPosition = pool.slots[i].position;
    MudWoundsSamplePrints(pool, MUD_PRINTS_PER_UPDATE);
    pool.formCountsValid = 0;
}

void MudPoolClearWave(MudPool &pool)
{
    pool.queued = 0;
    pool.formCountsValid = 0;
    for (int i = 0; i < UsedCount(pool); i++) {
        MudSlot &s = pool.slots[i];
        // Bosses, empty, freed and dead slots are spared.
        if (s.boss || !(s.mass > 0.0f) || s.state == MUD_FREE || s.state == MUD_CORPSE) continue;
        // A fusion is undone first, so both bodies face the wave clean-up as bodies of their own.
        FusionInterrupt(pool, i);
        // A buried body vanishes without dying, and its mound is flattened.
        if (s.state == MUD_BURIED) {
            s.mass = 0.0f;
            s.state = MUD_FREE;
            s.mound = 0.0f;
        } else {
            DieWithoutReward(pool, i);
        }
    }
}

// [SECTION] Queries

MudFormCounts MudPoolCountForms(const MudPool &pool)
{
    MudFormCounts counts{};
    for (int i = 0; i < UsedCount(pool); i++) {
        const MudSlot &s = pool.slots[i];
        if (s.boss || s.roller || !(s.mass > 0.0f)) continue;
        if (s.state == MUD_FREE || s.state == MUD_ABSORBED || s.state == MUD_CORPSE) continue;
        float mass = s.mass;
        // An absorbing slot counts with its partner's mass and an absorbed one not at all, so a
        // fusion already counts as the form it will become.
        if (s.state == MUD_ABSORBING && MudPoolIndexValid(pool, s.partner)) mass += pool.slots[s.partner].mass;
        counts.counts[MudFormClass(mass)] += 1;
    }
    return counts;
}

float MudGroundHeight(const MudPool &pool, float x, float z)
{
    float height = TerrainHeight(x, z);
    // A non-finite query returns the terrain height alone.
    if (!IsFinite(x) || !IsFinite(z)) return height;
    for (int i = 0; i < UsedCount(pool); i++) {
        const MudSlot &s = pool.slots[i];
        float dx = x - s.spawnPoint.x, dz = z - s.spawnPoint.z;
        float q = dx * dx + dz * dz;
        // Only spawn points within 1.5 m shape the ground.
        if (!(q < 2.25f)) continue;
        float mound = std::fmax(0.0f, 1.0f - q / 1.44f);
        float ring = std::fmax(0.0f, 1.0f - std::fabs(std::sqrt(q) - 0.83f) / 0.3f);
        float pit = std::fmax(0.0f, 1.0f - q / 0.64f);
        // A mound within 1.2 m is scaled by the slot's mound, and emergence adds a rim around 0.83
        // m and a pit within 0.8 m. For example, exactly at a spawn point with emergence 1 and no
        // mound, the ground drops by 0.2.
        height += s.mound * mound * mound + s.emergence * (0.065f * ring * ring - 0.2f * pit * pit);
    }
    return height;
}
