// Mudling pool: every body of living clay in the arena lives in one fixed array of slots. The pool
// is a plain value with no pointers and no allocation, so it can be copied, compared byte for byte
// and reset with a fill; every record below is laid out without implicit padding (byte flags come
// in groups of four) so that equal state means equal bytes.
//
// What the creatures need from the world is handed in: the terrain through TerrainHeight, the
// shuttle through MudPoolSetObstacle, the player position through MudPoolUpdate.
//
// Index
//   [SECTION] Constants and states
//   [SECTION] Records
//   [SECTION] Derived quantities
//   [SECTION] Obstacle tests
//   [SECTION] Pool interface
#pragma once

#include "common/members.h"
#include "raylib.h"

#include <cstdint>

struct Soil;

// [SECTION] Constants and states

constexpr int MUD_CAPACITY = 48;               // slots
constexpr int MUD_DEATH_CAPACITY = 48;         // death records waiting for the eye coins
constexpr float MUD_UNIT_SIZE = 0.65f;         // metres: the ordinary unit size
constexpr float MUD_BOSS_SIZE = 1.95f;         // metres: three units
constexpr int MUD_QUEUE_STEP = 10;             // buns one press of the extra-spawn key queues
constexpr int MUD_QUEUE_MAX = 1000000;         // the extra-spawn queue saturates here
constexpr int MUD_QUEUE_PER_FRAME = 10;        // queued buns placed per update at most
constexpr int MUD_GATHER_TARGET = 20;          // buns the gatherer absorbs before it is whole
constexpr int MUD_PHASE_CHAIN_LIMIT = 4;       // phase ends one slot may pass in one update
constexpr int MUD_PRINT_CELLS = 17 * 17;       // cells of one corpse print grid
constexpr float MUD_PUSH_EPSILON = 1e-6f;      // metres: shorter pushed moves change nothing
constexpr float MUD_LEG_LENGTH = 0.85f;        // leg length of a grown walker per body radius

enum MudState : int32_t {
    MUD_BURIED = 0,          // underground under a warning mound
    MUD_EMERGING = 1,        // jump out of the ground
    MUD_RESTING = 2,         // rest; decision point of buns
    MUD_HOP_CROUCH = 3,
    MUD_HOP_FLIGHT = 4,      // also a live roller
    MUD_ABSORBING = 5,       // merge survivor
    MUD_ABSORBED = 6,        // merge donor
    MUD_FREE = 7,            // empty slot
    MUD_DASH_WINDUP = 8,
    MUD_DASH = 9,
    MUD_DASH_RECOVERY = 10,
    MUD_WALKING = 11,        // walker and golem pursuit
    MUD_KICK_WINDUP = 12,
    MUD_KICK_STRIKE = 13,
    MUD_KICK_RECOVERY = 14,
    MUD_PUNCH_WINDUP = 15,
    MUD_PUNCH_STRIKE = 16,
    MUD_PUNCH_RECOVERY = 17,
    MUD_GRAB = 18,
    MUD_THROW_WINDUP = 19,
    MUD_THROW_FOLLOW = 20,
    MUD_HELD = 21,
    MUD_THROWN = 22,
    MUD_PUDDLE = 23,
    MUD_REASSEMBLY = 24,
    MUD_CORPSE = 25,         // frozen-pose collapse
    MUD_BOSS_LEAP = 26,
};

// [SECTION] Records

// The crashed shuttle as a solid vertical cylinder no creature may enter.
struct MudObstacle {
    Vector3 position;        // foot of the cylinder
    float radius;            // metres
    float height;            // metres
    uint8_t active;          // the cylinder exists
    uint8_t pad[3];
};

template <RecordOf<MudObstacle> R, typename V> void VisitMembers(R &o, V &v)
{
    v(o.position, "position");
    v(o.radius, "radius");
    v(o.height, "height");
    v(o.active, "active");
    v(o.pad, "pad");
}

// Leg joints of a walker or golem; computed on demand (MudGaitLegPose), stored only as the
// per-update snapshot and the frozen corpse copy.
struct MudLegPose {
    Vector3 hip[2];          // leg 0 on the left (side -1), leg 1 on the right (+1)
    Vector3 knee[2];         // control point of the limb curve
    Vector3 foot[2];         // foot centres
    float radius;            // limb radius, metres
    float visibility;        // smoothstep of walker growth; the pose exists above 0.001
};

template <RecordOf<MudLegPose> R, typename V> void VisitMembers(R &l, V &v)
{
    v(l.hip, "hip");
    v(l.knee, "knee");
    v(l.foot, "foot");
    v(l.radius, "radius");
    v(l.visibility, "visibility");
}

// Torso and arm joints of a golem; computed on demand by the golem-arm code.
struct MudArmPose {
    Vector3 torsoCentre;
    Vector3 torsoRadii;      // semi-axes in the body frame
    Vector3 shoulder[2];     // arm 0 on the left, arm 1 on the right
    Vector3 elbow[2];        // control point of the limb curve
    Vector3 hand[2];
    float radius;            // arm radius, metres
    float visibility;        // smoothstep of golem growth
};

template <RecordOf<MudArmPose> R, typename V> void VisitMembers(R &a, V &v)
{
    v(a.torsoCentre, "torsoCentre");
    v(a.torsoRadii, "torsoRadii");
    v(a.shoulder, "shoulder");
    v(a.elbow, "elbow");
    v(a.hand, "hand");
    v(a.radius, "radius");
    v(a.visibility, "visibility");
}

// Wounds, cuts and the frozen corpse of a body (filled by the wound code).
struct MudWounds {
    Vector4 cavities[2];         // centre in the part's frame / (R x scale), radius / (R cbrt(scale volume))
    int32_t cavityPart[2];       // 0 torso, 1 and 2 the arms, 3 and 4 the legs
    float cavityAt[2];           // limb-curve parameter of each cavity's anchor
    int32_t woundCount;          // cavities in use, 0..2
    float removedVolume;         // clay taken away by wounds, m^3
    float corpseVolume;          // clay of the body when it died, m^3
    float depositedFraction;     // share of the collapse already pressed into the soil
    uint8_t finalDeposit;        // corpse: the remainder has been deposited
    uint8_t planarCut;           // a living planar cut exists
    uint8_t split;               // corpse lies in two halves
    uint8_t printsPending;       // corpse: the print grids are still to be sampled (a wave died at once)
    Vector4 cutPlane;            // body-frame normal (x, 0, z) times the scale; offset / R
    Vector4 deathPlane;          // world plane of the killing blade: normal, offset
    MudLegPose frozenLegs;
    MudArmPose frozenArms;
    float groundLevel[2];        // base of the frozen pose, base of the compressed pose
    float printCellSize;         // metres per print cell
    float printFirstShare;       // share of the clay that belongs to the first grid
    float printTop;              // height of the silhouette's top above groundLevel[0]
    float corpseBound;           // distance of the silhouette's box corners from the centre
    uint8_t printGrids[2][MUD_PRINT_CELLS];  // 0..12 per cell
    uint8_t printPad[2];
};

template <RecordOf<MudWounds> R, typename V> void VisitMembers(R &w, V &v)
{
    v(w.cavities, "cavities");
    v(w.cavityPart, "cavityPart");
    v(w.cavityAt, "cavityAt");
    v(w.woundCount, {"woundCount", 0, 2});
    v(w.removedVolume, "removedVolume");
    v(w.corpseVolume, "corpseVolume");
    v(w.depositedFraction, "depositedFraction");
    v(w.finalDeposit, "finalDeposit");
    v(w.planarCut, "planarCut");
    v(w.split, "split");
    v(w.printsPending, "printsPending");
    v(w.cutPlane, "cutPlane");
    v(w.deathPlane, "deathPlane");
    v(w.frozenLegs, "frozenLegs");
    v(w.frozenArms, "frozenArms");
    v(w.groundLevel, "groundLevel");
    v(w.printCellSize, "printCellSize");
    v(w.printFirstShare, "printFirstShare");
    v(w.printTop, "printTop");
    v(w.corpseBound, "corpseBound");
    v(w.printGrids, "printGrids");
    v(w.printPad, "printPad");
}

// A flying chunk of clay thrown out by a wound.
struct MudDebris {
    Vector3 position;
    Vector3 velocity;
    float radius;
    float volume;
    float airborne;              // seconds in the air
    float wetness, dryness;
    uint8_t active;
    uint8_t pad[3];
};

template <RecordOf<MudDebris> R, typename V> void VisitMembers(R &d, V &v)
{
    v(d.position, "position");
    v(d.velocity, "velocity");
    v(d.radius, "radius");
    v(d.volume, "volume");
    v(d.airborne, "airborne");
    v(d.wetness, "wetness");
    v(d.dryness, "dryness");
    v(d.active, "active");
    v(d.pad, "pad");
}

// One creature. Groups follow the order of the pool's data model; an unused slot is all zeros,
// which reads as MUD_BURIED with mass 0, so every consumer gates on index < count and mass > 0.
struct MudSlot {
    MudObstacle obstacle;        // per-update copy of the pool header
    uint8_t boss, gatherer, roller, pad0;
    int32_t bossIndex;           // 0, 1 or 2
    int32_t gathered;            // buns the gatherer has absorbed
    int32_t leader;              // gatherer this bun hops to; -1
    int32_t bossDashes;
    uint8_t bossLeapNext, pad1[3];
    float health, maxHealth;     // boss hit points
    float hitFlash;              // seconds of hit flash left
    float sinceHit;              // seconds since the last hit
    float storedVolume;          // boss clay volume, m^3
    Vector3 hitPoint;            // last hit point in the body frame
    float hitKind;               // 1 sphere, 2 blade, 3 plasma scorch; 0 none
    float scorch;                // plasma scorch level
    Vector3 knockback;           // push velocity, m/s
    Vector3 rollVelocity;        // roller velocity, m/s
    Vector3 position;            // body centre; y is the centre height
    Vector3 from, to;            // current hop, dash, leap or flight
    Vector3 spawnPoint;          // point of birth, y = 0
    Vector3 touchdown;           // last landing point, y at least 0.08
    float mass;                  // clods; 0 means empty
    float wetness, dryness;      // clay material values
    float size;                  // unit size, metres
    float yaw;                   // heading; rollers: roll angle x 0.24
    float timer, duration;       // seconds in the current state, its length
    float sinceTouchdown;        // seconds since the last landing
    float phase;                 // random 0..50
    Vector3 scale;               // squash and stretch
    float spray;                 // earth strand thickness
    float mound;                 // warning mound height, metres
    float emergence;             // smoothstep progress of the emergence
    float presence;              // 0..1, how far the body is formed (eyes)
    int32_t state;               // MudState
    int32_t steps;               // landings and footfalls
    int32_t partner;             // merge partner while absorbing or absorbed
    Vector3 mergeStart, mergeStartScale;
    float effectiveRadius;       // cbrt of the clay volume when a merge began
    Vector3 lockedTarget;        // aim locked at the start of an attack
    Vector3 attackBase;          // body position at the start of an attack
    Vector3 attackDir;           // unit horizontal attack direction
    Vector3 previousPosition;    // position at the start of this update
    Vector3 endPosition;         // position at the end of the last update
    float cooldown;              // seconds before the next attack
    uint8_t dashActive, dashHitDone, pad2[2];
    Vector3 dashFrom, dashTo;    // dash sweep segment
    float dashElapsed, dashDuration;
    float walkerGrowth, legLength;
    float savedWalkerGrowth, savedLegLength;
    float gaitPhase, gaitWeight;
    float legNorm, savedLegNorm; // 1 for buns, 1 / cbrt(mass) for walkers and golems
    Vector3 gaitDir;             // walking direction
    float stepDistance;          // metres walked this update
    float avoidTimer;            // obstacle avoidance state of the steering
    int32_t avoidSide;           // -1 or +1
    MudLegPose previousLegs;     // leg pose at the start of this update
    Vector3 kickFoot[2];
    int32_t kickLeg;
    uint8_t kickActive, kickHitDone, pad3[2];
    float golemGrowth, savedGolemGrowth;
    float pickupCooldown;
    float armLag, armLagVelocity, armLastYaw;
    uint8_t armReady, pad4[3];
    MudArmPose previousArms;     // arm pose at the start of this update
    Vector3 pickupFrom;
    Vector3 flightVelocity;      // thrown bun
    Vector3 flightFrom, flightTo;// flight sweep of this update
    int32_t hand;                // golem hand for the next punch or pickup
    int32_t heldBun, holder;     // -1 when none
    uint8_t punchActive, punchHitDone, projectileActive, projectileHitDone;
    MudWounds wounds;
    Vector3 recoil;              // secondary push velocity, m/s
    float compression;           // corpse vertical scale, 1 -> 0.018
    float separation;            // corpse half separation of a split, metres
    MudDebris debris[2];
};

template <RecordOf<MudSlot> R, typename V> void VisitMembers(R &s, V &v)
{
    v(s.obstacle, "obstacle");
    v(s.boss, "boss");
    v(s.gatherer, "gatherer");
    v(s.roller, "roller");
    v(s.pad0, "pad0");
    v(s.bossIndex, "bossIndex");
    v(s.gathered, "gathered");
    v(s.leader, {"leader", -1, MUD_CAPACITY - 1});
    v(s.bossDashes, "bossDashes");
    v(s.bossLeapNext, "bossLeapNext");
    v(s.pad1, "pad1");
    v(s.health, "health");
    v(s.maxHealth, "maxHealth");
    v(s.hitFlash, "hitFlash");
    v(s.sinceHit, "sinceHit");
    v(s.storedVolume, "storedVolume");
    v(s.hitPoint, "hitPoint");
    v(s.hitKind, "hitKind");
    v(s.scorch, "scorch");
    v(s.knockback, "knockback");
    v(s.rollVelocity, "rollVelocity");
    v(s.position, "position");
    v(s.from, "from");
    v(s.to, "to");
    v(s.spawnPoint, "spawnPoint");
    v(s.touchdown, "touchdown");
    v(s.mass, "mass");
    v(s.wetness, "wetness");
    v(s.dryness, "dryness");
    v(s.size, "size");
    v(s.yaw, "yaw");
    v(s.timer, "timer");
    v(s.duration, "duration");
    v(s.sinceTouchdown, "sinceTouchdown");
    v(s.phase, "phase");
    v(s.scale, "scale");
    v(s.spray, "spray");
    v(s.mound, "mound");
    v(s.emergence, "emergence");
    v(s.presence, "presence");
    v(s.state, {"state", MUD_BURIED, MUD_BOSS_LEAP});
    v(s.steps, "steps");
    v(s.partner, "partner");
    v(s.mergeStart, "mergeStart");
    v(s.mergeStartScale, "mergeStartScale");
    v(s.effectiveRadius, "effectiveRadius");
    v(s.lockedTarget, "lockedTarget");
    v(s.attackBase, "attackBase");
    v(s.attackDir, "attackDir");
    v(s.previousPosition, "previousPosition");
    v(s.endPosition, "endPosition");
    v(s.cooldown, "cooldown");
    v(s.dashActive, "dashActive");
    v(s.dashHitDone, "dashHitDone");
    v(s.pad2, "pad2");
    v(s.dashFrom, "dashFrom");
    v(s.dashTo, "dashTo");
    v(s.dashElapsed, "dashElapsed");
    v(s.dashDuration, "dashDuration");
    v(s.walkerGrowth, "walkerGrowth");
    v(s.legLength, "legLength");
    v(s.savedWalkerGrowth, "savedWalkerGrowth");
    v(s.savedLegLength, "savedLegLength");
    v(s.gaitPhase, "gaitPhase");
    v(s.gaitWeight, "gaitWeight");
    v(s.legNorm, "legNorm");
    v(s.savedLegNorm, "savedLegNorm");
    v(s.gaitDir, "gaitDir");
    v(s.stepDistance, "stepDistance");
    v(s.avoidTimer, "avoidTimer");
    v(s.avoidSide, "avoidSide");
    v(s.previousLegs, "previousLegs");
    v(s.kickFoot, "kickFoot");
    v(s.kickLeg, "kickLeg");
    v(s.kickActive, "kickActive");
    v(s.kickHitDone, "kickHitDone");
    v(s.pad3, "pad3");
    v(s.golemGrowth, "golemGrowth");
    v(s.savedGolemGrowth, "savedGolemGrowth");
    v(s.pickupCooldown, "pickupCooldown");
    v(s.armLag, "armLag");
    v(s.armLagVelocity, "armLagVelocity");
    v(s.armLastYaw, "armLastYaw");
    v(s.armReady, "armReady");
    v(s.pad4, "pad4");
    v(s.previousArms, "previousArms");
    v(s.pickupFrom, "pickupFrom");
    v(s.flightVelocity, "flightVelocity");
    v(s.flightFrom, "flightFrom");
    v(s.flightTo, "flightTo");
    v(s.hand, "hand");
    v(s.heldBun, {"heldBun", -1, MUD_CAPACITY - 1});
    v(s.holder, {"holder", -1, MUD_CAPACITY - 1});
    v(s.punchActive, "punchActive");
    v(s.punchHitDone, "punchHitDone");
    v(s.projectileActive, "projectileActive");
    v(s.projectileHitDone, "projectileHitDone");
    v(s.wounds, "wounds");
    v(s.recoil, "recoil");
    v(s.compression, "compression");
    v(s.separation, "separation");
    v(s.debris, "debris");
}

// One reward-granting death waiting to become eye coins.
struct DeathRecord {
    Vector3 eye0;                // first eye (one-eye reward: midpoint of both)
    Vector3 eye1;
    float size;                  // eye radius
    float heading;               // radians
    float seed;                  // per-body random phase
    uint32_t value;              // denomination per eye
    uint32_t eyes;               // eyes to spawn; 0 means 2, above 10 means 10
    Vector3 center;              // body centre
    uint8_t roller;              // the body was a roller
    uint8_t boss;                // the body was a boss
    uint8_t pad[2];
};

template <RecordOf<DeathRecord> R, typename V> void VisitMembers(R &d, V &v)
{
    v(d.eye0, "eye0");
    v(d.eye1, "eye1");
    v(d.size, "size");
    v(d.heading, "heading");
    v(d.seed, "seed");
    v(d.value, "value");
    v(d.eyes, "eyes");
    v(d.center, "center");
    v(d.roller, "roller");
    v(d.boss, "boss");
    v(d.pad, "pad");
}

struct MudPool {
    MudObstacle obstacle;
    MudSlot slots[MUD_CAPACITY];
    int32_t count;               // high-water mark: slots 0..count-1 used since the reset
    int32_t limit;               // ambient population limit, compared with count
    int32_t queued;              // extra buns waiting to be spawned
    float spawnTimer;            // seconds until the next ambient spawn attempt
    uint32_t rng;                // LCG state
    uint8_t mergeEnabled, attacksEnabled, director, pad0;
    int32_t directorTarget[3];   // wanted buns, walkers, golems
    int32_t formCounts[3];       // cached living ordinary creatures per form class
    uint8_t formCountsValid, pad1[3];
    float directorTimer;         // seconds until the next director check
    int32_t frame;               // updates with positive dt
    int32_t queryStamps[4];      // frame of the last dash, kick, punch, projectile query
    DeathRecord deaths[MUD_DEATH_CAPACITY];
    int32_t deathCount;
    float unplacedClay;          // clay that reached the ground while no soil was given (ledger)
};

template <RecordOf<MudPool> R, typename V> void VisitMembers(R &p, V &v)
{
    v(p.obstacle, "obstacle");
    v(p.slots, "slots");
    v(p.count, {"count", 0, MUD_CAPACITY});
    v(p.limit, {"limit", 0, MUD_CAPACITY});
    v(p.queued, {"queued", 0, MUD_QUEUE_MAX});
    v(p.spawnTimer, "spawnTimer");
    v(p.rng, "rng");
    v(p.mergeEnabled, "mergeEnabled");
    v(p.attacksEnabled, "attacksEnabled");
    v(p.director, "director");
    v(p.pad0, "pad0");
    v(p.directorTarget, {"directorTarget", 0, MUD_CAPACITY});
    v(p.formCounts, "formCounts");
    v(p.formCountsValid, "formCountsValid");
    v(p.pad1, "pad1");
    v(p.directorTimer, "directorTimer");
    v(p.frame, "frame");
    v(p.queryStamps, "queryStamps");
    v(p.deaths, "deaths");
    v(p.deathCount, {"deathCount", 0, MUD_DEATH_CAPACITY});
    v(p.unplacedClay, "unplacedClay");
}

static_assert(sizeof(MudObstacle) == 24, "MudObstacle has no padding");
static_assert(sizeof(MudLegPose) == 80, "MudLegPose has no padding");
static_assert(sizeof(MudArmPose) == 104, "MudArmPose has no padding");
static_assert(sizeof(MudDebris) == 48, "MudDebris has no padding");
static_assert(sizeof(DeathRecord) == 60, "DeathRecord has no padding");
static_assert(sizeof(MudSlot) % 4 == 0 && alignof(MudSlot) == 4, "MudSlot is a float record");
static_assert(sizeof(MudPool) == 24 + MUD_CAPACITY * sizeof(MudSlot) + 19 * 4 + MUD_DEATH_CAPACITY * 60 + 8,
              "MudPool has no padding");

// Living ordinary creatures per form class: buns, walkers, golems.
struct MudFormCounts {
    int32_t counts[3];
};

// [SECTION] Derived quantities

// Form class of a mass: 0 bun (< 4), 1 walker (4 to below 7), 2 golem (7 or more).
int MudFormClass(float mass);
// Body radius R = cbrt(mass) x size, metres.
float MudBodyRadius(const MudSlot &slot);
// Drawing radius: R x leg normalisation (1 when that is not positive).
float MudBodyScale(const MudSlot &slot);
// 1.5 for a boss that is not gathering, else 1.
float MudBossFactor(const MudSlot &slot);
// Clay volume: base volume (mass x size^3, or a boss's stored volume) minus the removed volume;
// 0 when that is not finite or not positive.
float MudClayVolume(const MudSlot &slot);
// Body scale at rest, blended from bun, walker and golem shapes by the slot's growth.
Vector3 MudRestShape(const MudSlot &slot);
// Height of the body centre standing on the terrain with vertical scale `shapeY`.
float MudRestHeight(const MudSlot &slot, float shapeY);
// The same standing on a ground of height `ground` under the body.
float MudRestHeightOn(const MudSlot &slot, float shapeY, float ground);
// Mass, size and the full growth of a creature born formed: legs from 4 clods and a golem's
// torso from 7, the leg normalisation (1 below 4 clods, else 1 / cbrt(mass)) and the leg length
// cbrt(mass) x size x MUD_LEG_LENGTH when it has legs.
void MudFormBody(MudSlot &slot, float mass, float size);

// [SECTION] Obstacle tests

// First fraction 0..1 of the segment at which a circle of radius r moving from `from` to `to`
// touches the obstacle cylinder (with `vertical`, only inside its slab widened by r); 0 when it
// starts inside, 1 for no contact or an inactive obstacle.
float MudObstacleSweep(const MudObstacle &obstacle, Vector3 from, Vector3 to, float r, bool vertical);
// `to` cut back to just before the sweep contact, then moved radially out of the cylinder (to
// r + radius + 0.001 from the axis, on the side of `from`). Returns `to` unchanged when inactive.
Vector3 MudObstaclePushOut(const MudObstacle &obstacle, Vector3 from, Vector3 to, float r);

// [SECTION] Pool interface

// Index in 0..count-1; anything else stored in a slot counts as -1.
bool MudPoolIndexValid(const MudPool &pool, int index);
// Zero-fills the pool, then the defaults: rng 7319, spawnTimer 0.5, merging and attacks on,
// limit clamped to 0..48, no held buns or holders.
void MudPoolReset(MudPool &pool, int limit);
// Writes the shuttle header (radius and height at least 0; active only when asked and both are
// positive) and copies it into the used slots. Non-finite values leave it inactive.
void MudPoolSetObstacle(MudPool &pool, Vector3 position, float radius, float height, bool active);
// Director mode: no ambient spawning, creatures placed to meet the targets (each 0..48).
void MudPoolSetDirector(MudPool &pool, int buns, int walkers, int golems);
// Ten more buns in the extra-spawn queue, unless that would pass MUD_QUEUE_MAX.
void MudPoolQueueExtra(MudPool &pool);
// Places a new creature buried around `centre`; the slot index, or -1 (nothing changed) when
// the limit is reached without force, no slot is free or no place passes the clearance rules.
int MudPoolSpawn(MudPool &pool, Vector3 centre, bool force, float mass, float size, bool gathererPlacement);
// Places boss 0, 1 or 2 (index clamped); asGatherer applies to boss 0 only. Slot or -1.
int MudPoolSpawnBoss(MudPool &pool, Vector3 centre, int bossIndex, bool asGatherer);
// A formed creature standing at ground point (x, z) in the next unused slot, without a birth: a
// bun resting (below 4 clods), a walker or golem walking, in its rest shape at its rest height,
// eyes open, its limbs' snapshot taken. Scenes, tests and benchmarks start from it. The slot, or
// -1 (nothing changed) when all slots are used or the input is not finite and positive.
int MudPoolPlaceFormed(MudPool &pool, float x, float z, float mass, float size);
// Places a roller at `position` (returned clamped into the arena) rolling with `velocity`;
// radius clamped to 0.35..1.2. Slot or -1 (blocked by the shuttle, no slot, non-finite input).
int MudPoolSpawnRoller(MudPool &pool, Vector3 &position, Vector3 velocity, float radius);
// Advances every creature by dt towards `player`. Changes nothing at all unless dt is finite
// and positive and the player position is finite. Landing chunks and collapsing corpses press
// their clay into `soil`; with none it is kept in unplacedClay.
void MudPoolUpdate(MudPool &pool, Vector3 player, float dt, Soil *soil = nullptr);
// Empties the spawn queue and ends every ordinary living creature of the wave: buried ones
// vanish, the others die into corpses without a reward.
void MudPoolClearWave(MudPool &pool);
// Living ordinary creatures (not bosses, not rollers) per form class; an absorbing slot counts
// with both masses.
MudFormCounts MudPoolCountForms(const MudPool &pool);
// The slot is a living boss: index valid, boss mark, health > 0, neither free nor a corpse.
bool MudPoolBossAlive(const MudPool &pool, int index);
// The slot is a bun hopping to a living gatherer.
bool MudPoolFollowsGatherer(const MudPool &pool, int index);
// The ground as creatures' leftovers see it: TerrainHeight plus every used slot's warning mound
// and birth crater within 1.5 m.
float MudGroundHeight(const MudPool &pool, float x, float z);
