// Developer self-checks of the mudling wounds and contacts.
//
// Index
//   [SECTION] Scenes
//   [SECTION] Destruction
//   [SECTION] Contacts
//   [SECTION] Contact damage
#include "dev/mud_wound_checks.h"

#include "dev/dev_check.h"
#include "dev/mud_attack_scenes.h"
#include "mud/mud_contact.h"
#include "mud/mud_gait.h"
#include "mud/mud_shape.h"
#include "mud/mud_wounds.h"
#include "world/soil.h"
#include "world/terrain.h"
#include "common/maths.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

// [SECTION] Scenes

static constexpr float PLAYER_R = 0.27f;
// Every meteor in these checks uses the wound module's own radius.
static constexpr float METEOR_R = MUD_WOUND_METEOR_RADIUS;
// This point is far from every scene placed near the origin.
static const Vector3 FAR_PLAYER = {60.0f, 0.0f, 60.0f};
// Step rates for the rate-independence checks.
static const float RATES[3] = {30.0f, 60.0f, 144.0f};

// A pool that keeps still while stepped: no merging, no attacks.
static std::unique_ptr<MudPool> QuietPool()
{
    // Merging and attacks are off, so slots keep their indices and bodies never strike back during
    // a check.
    auto pool = std::make_unique<MudPool>();
    MudPoolReset(*pool, 0);
    pool->mergeEnabled = 0;
    pool->attacksEnabled = 0;
    return pool;
}

// A formed creature standing at (x, z).
static int Place(MudPool &pool, float x, float z, float mass, float size = MUD_UNIT_SIZE)
{
    return MudPoolPlaceFormed(pool, x, z, mass, size);
}

// A point 3 m straight above the body, used as the start of a downward sweep.
static Vector3 Above(const MudSlot &s) { return {s.position.x, s.position.y + 3.0f, s.position.z}; }
// A standing player's feet on the terrain surface at (x, z).
static Vector3 Feet(float x, float z) { return {x, TerrainHeight(x, z), z}; }
// Compares the whole pool byte for byte, so any write at all shows up.
static bool SameBytes(const MudPool &a, const MudPool &b) { return memcmp(&a, &b, sizeof(MudPool)) == 0; }

// [SECTION] Destruction

namespace {

Vector3 Top(const MudSlot &s) { return {s.position.x, s.position.y + 3.0f, s.position.z}; }

// A sphere swept from 3 m above the body down to its centre, with no hit mask.
void Meteor(MudPool &pool, Soil &soil, int i) { MudHitSphere(pool, soil, Top(pool.slots[i]), pool.slots[i].position, METEOR_R, nullptr); }

// Small spheres dropped beside the core at `count` headings, `step` radians apart: wounds that
// are not lethal by themselves.
void Pokes(MudPool &pool, Soil &soil, int i, int count, float step, float radius)
{
    // Impacts fall 0.75 m from the centre. For example, count 3 with step 2.1 gives headings 0,
    // 2.1 and 4.2 rad, each swept down from 2 m above.
    for (int k = 0; k < count; k++) {
        float angle = step * (float)k;
        Vector3 at = pool.slots[i].position + Vector3{std::cos(angle), 0.0f, std::sin(angle)} * 0.75f;
        MudHitSphere(pool, soil, at + Vector3{0.0f, 2.0f, 0.0f}, at, radius, nullptr);
    }
}

void Blade(MudPool &pool, Soil &soil, int i, float offset)
{
    Vector3 c = pool.slots[i].position;
    // A thin blade 6 m long, along z at height 1, shifted `offset` metres in x from the centre,
    // with a zero cut direction. 0.55 cuts off a side and 0.1 passes near the middle.
    MudHitBlade(pool, soil, {c.x + offset, 1.0f, c.z - 3.0f}, {c.x + offset, 1.0f, c.z + 3.0f}, 0.05f, {0, 0, 0}, nullptr);
}

// A golem at g holding the bun b in its grab.
void Hold(MudPool &pool, int g, int b)
{
    // Both ends of the link are set: the golem's heldBun and the bun's holder.
    pool.slots[g].state = MUD_GRAB;
    pool.slots[g].duration = 0.8f;
    pool.slots[g].heldBun = b;
    pool.slots[b].state = MUD_HELD;
    pool.slots[b].holder = g;
}

}  // namespace

// Each case places bodies and then strikes them; CheckLedger requires the total clay to survive
// everything that follows.
const MudLedgerCase MUD_LEDGER_CASES[] = {
    {"glancing meteor", [](MudPool &pool) { MudSceneAddBody(pool, 0.0f, 0.0f, 2.0f, MUD_UNIT_SIZE); },
     [](MudPool &pool, Soil &soil) {
         // The meteor lands 0.95 m beside the centre of a mass-2 body.
         Vector3 at = pool.slots[0].position + Vector3{0.95f, 0.0f, 0.0f};
         MudHitSphere(pool, soil, at + Vector3{0.0f, 3.0f, 0.0f}, at, METEOR_R, nullptr);
     }},
    {"lethal meteor", [](MudPool &pool) { MudSceneAddBody(pool, 0.0f, 0.0f, 4.0f, MUD_UNIT_SIZE); },
     [](MudPool &pool, Soil &soil) { Meteor(pool, soil, 0); }},
    {"third cavity", [](MudPool &pool) { MudSceneAddBody(pool, 0.0f, 0.0f, 3.0f, MUD_UNIT_SIZE); },
     [](MudPool &pool, Soil &soil) { Pokes(pool, soil, 0, 3, 2.1f, 0.25f); }},
    {"side cut", [](MudPool &pool) { MudSceneAddBody(pool, 0.0f, 0.0f, 3.0f, MUD_UNIT_SIZE); },
     [](MudPool &pool, Soil &soil) { Blade(pool, soil, 0, 0.55f); }},
    {"split", [](MudPool &pool) { MudSceneAddBody(pool, 0.0f, 0.0f, 5.0f, MUD_UNIT_SIZE); },
     [](MudPool &pool, Soil &soil) { Blade(pool, soil, 0, 0.1f); }},
    {"both chunks busy", [](MudPool &pool) { MudSceneAddBody(pool, 0.0f, 0.0f, 6.0f, MUD_UNIT_SIZE); },
     [](MudPool &pool, Soil &soil) { Pokes(pool, soil, 0, 4, 1.7f, 0.3f); }},
    {"split with one empty grid", [](MudPool &pool) { MudSceneAddBody(pool, 0.0f, 0.0f, 2.0f, MUD_UNIT_SIZE); },
     [](MudPool &pool, Soil &) {
         // MudWoundsDie receives a snapshot of the slot taken before death.
         MudSlot copy = pool.slots[0];
         // With normal (1, 0, 0) and offset −5, the plane lies far to one side of a body at the
         // origin, so one half of the split gets no clay.
         MudWoundsDie(pool, 0, true, {1.0f, 0.0f, 0.0f, -5.0f}, copy, true);
     }},
    {"killed holder and its held bun",
     [](MudPool &pool) {
         // There are two golem-and-bun pairs 10 m apart: slots 0 and 1, and slots 2 and 3.
         MudSceneAddBody(pool, 0.0f, 0.0f, 7.0f, MUD_UNIT_SIZE);
         MudSceneAddBody(pool, 1.4f, 0.0f, 1.0f, MUD_UNIT_SIZE);
         MudSceneAddBody(pool, 10.0f, 0.0f, 7.0f, MUD_UNIT_SIZE);
         MudSceneAddBody(pool, 11.4f, 0.0f, 1.0f, MUD_UNIT_SIZE);
         Hold(pool, 0, 1);
         Hold(pool, 2, 3);
     },
     [](MudPool &pool, Soil &soil) {
         // The first meteor kills a holder (slot 0) and the second a held bun (slot 3), covering
         // both ends of the link.
         Meteor(pool, soil, 0);
         Meteor(pool, soil, 3);
     }},
    {"wave clear of 40 bodies",
     [](MudPool &pool) {
         // The grid is 10 by 4 with 6 m spacing, and masses cycle from 1 to 9.
         for (int k = 0; k < 40; k++)
             MudSceneAddBody(pool, -30.0f + 6.0f * (float)(k % 10), -12.0f + 6.0f * (float)(k / 10), (float)(1 + k % 9),
                             MUD_UNIT_SIZE);
     },
     [](MudPool &pool, Soil &) { MudPoolClearWave(pool); }},
};
// The count comes from the array itself, so adding a case needs no other edit.
const int MUD_LEDGER_CASE_COUNT = (int)(sizeof(MUD_LEDGER_CASES) / sizeof(MUD_LEDGER_CASES[0]));

// The conserved total is the clay still in the pool plus the clay in the soil.
static double Ledger(const MudPool &pool, const Soil &soil) { return MudWoundsClay(pool) + SoilTotal(soil); }

// Steps until every corpse and chunk is down; true when the ledger held to 1e-4 throughout.
static bool SettleHolds(MudPool &pool, Soil &soil, double expected, float dt)
{
    // The tolerance is relative, 1e-4 of the starting total. It is checked before the first step
    // and after every step of 5 s.
    bool holds = std::fabs(Ledger(pool, soil) - expected) <= 1e-4 * expected;
    for (int step = 0; step < (int)(5.0f / dt); step++) {
        MudPoolUpdate(pool, FAR_PLAYER, dt, &soil);
        holds = holds && std::fabs(Ledger(pool, soil) - expected) <= 1e-4 * expected;
    }
    // After 5 s nothing may still be a corpse or a flying chunk, and no clay may be left waiting
    // for placement.
    for (int i = 0; i < pool.count; i++) {
        const MudSlot &s = pool.slots[i];
        if (s.state == MUD_CORPSE || s.debris[0].active || s.debris[1].active) return false;
    }
    return holds && pool.unplacedClay == 0.0f;
}

static bool CheckLedger(Soil &soil, const MudLedgerCase &c)
{
    // The soil is shared by every check, so each case starts from an empty soil.
    SoilReset(soil);
    auto pool = QuietPool();
    c.place(*pool);
    // The reference total is taken after placement and before the strike.
    double expected = Ledger(*pool, soil);
    c.strike(*pool, soil);
    // The soil's clod mass must also match its own total.
    return SettleHolds(*pool, soil, expected, 1.0f / 60.0f) &&
           std::fabs(SoilMassClods(soil) - SoilTotal(soil)) <= 1e-4 * expected;
}

static bool CheckMaskBits(Soil &soil)
{
    auto pool = QuietPool();
    // MUD_CAPACITY bodies are placed 3.8 m apart along x, from −90 to 88.6.
    for (int k = 0; k < MUD_CAPACITY; k++) Place(*pool, -90.0f + 3.8f * (float)k, 0.0f, 2.0f);
    uint64_t mask = 0;
    int hits = 0;
    // Slots 0, 31, 32 and 47 straddle the 32-bit halves of the 64-bit mask.
    for (int slot : {0, 31, 32, 47}) hits += MudHitSphere(*pool, soil, Above(pool->slots[slot]), pool->slots[slot].position, METEOR_R, &mask);
    // A second sweep with the same mask finds nobody left to hurt.
    for (int slot : {0, 31, 32, 47}) hits += MudHitSphere(*pool, soil, Above(pool->slots[slot]), pool->slots[slot].position, METEOR_R, &mask);
    // hits == 4 means the second sweep added nothing.
    return hits == 4 && mask == (MudHitMaskBit(0) | MudHitMaskBit(31) | MudHitMaskBit(32) | MudHitMaskBit(47));
}

static bool CheckBossHitPoints(Soil &soil)
{
    auto pool = QuietPool();
    // A boss of mass 6 with 32 hit points is made by hand, so the health drops can be read
    // exactly.
    int i = Place(*pool, 0.0f, 0.0f, 6.0f, MUD_BOSS_SIZE);
    MudSlot &boss = pool->slots[i];
    boss.boss = 1;
    boss.bossIndex = 1;
    boss.health = boss.maxHealth = 32.0f;
    Vector3 c = boss.position;
    MudHitSphere(*pool, soil, Above(boss), c, METEOR_R, nullptr);
    bool sphere = boss.health == 29.0f;
    // The blade crosses 12 m through the centre along x.
    MudHitBlade(*pool, soil, {c.x - 6.0f, 1.0f, c.z}, {c.x + 6.0f, 1.0f, c.z}, 0.1f, {}, nullptr);
    bool blade = boss.health == 27.0f;
    MudHitPlasma(*pool, {c.x - 8.0f, c.y, c.z}, {c.x + 8.0f, c.y, c.z}, 0.1f, nullptr);
    // The cost is 3 for the sphere, 2 for the blade and 1 for the plasma, so health is 26
    // afterwards and the boss still lives.
    return sphere && blade && boss.health == 26.0f && boss.state != MUD_CORPSE;
}

static bool CheckRecoil(Soil &soil)
{
    bool ok = true;
    for (const MudRecoilCase &c : MUD_RECOIL_CASES) {
        auto pool = QuietPool();
        int i = Place(*pool, 0.0f, 0.0f, 3.0f);
        float x = c.offset;
        // The blade runs along z at x = offset; the sign of `direction` flips which way it sweeps.
        MudHitBlade(*pool, soil, {x, 1.0f, -3.0f * c.direction}, {x, 1.0f, 3.0f * c.direction}, 0.05f, {}, nullptr);
        const MudSlot &s = pool->slots[i];
        // Recoil must point away from the blade. For example, offset 0.5 needs a negative
        // recoil.x.
        ok = ok && s.wounds.planarCut && s.recoil.x * c.offset < 0.0f;
    }
    return ok;
}

static bool CheckChunkLanding(Soil &soil)
{
    Vector3 landing[2];
    float airborne[2];
    for (int r = 0; r < 2; r++) {
        auto pool = QuietPool();
        int i = Place(*pool, 3.0f, 2.0f, 2.0f);
        // The chunk is launched from a fixed point beside the body, so both runs start from the
        // same chunk.
        MudWoundsDebrisLaunch(*pool, &soil, i, pool->slots[i].position + Vector3{0.5f, 0.2f, 0.1f}, {0.0f, -1.0f, 0.0f}, 0.05f);
        const MudDebris &chunk = pool->slots[i].debris[0];
        // This flies for up to 600 steps, which is 20 s at 30 Hz but only about 4.2 s at 144 Hz,
        // or until the chunk lands.
        for (int step = 0; step < 600 && chunk.active; step++) MudWoundsDebrisFly(*pool, &soil, i, r == 0 ? 1.0f / 30.0f : 1.0f / 144.0f);
        landing[r] = chunk.position;
        airborne[r] = chunk.airborne;
    }
    // Airborne time must agree within 1e-4 s and landing point within 1 mm.
    return std::fabs(airborne[0] - airborne[1]) < 1e-4f && Vector3Distance(landing[0], landing[1]) < 1e-3f;
}

static bool CheckEmptyPrints(Soil &soil)
{
    SoilReset(soil);
    auto pool = QuietPool();
    int i = Place(*pool, 0.0f, 0.0f, 2.0f);
    MudSlot &s = pool->slots[i];
    // Two hand-made cavities at the body's centre.
    s.wounds.woundCount = 2;
    s.wounds.cavities[0] = s.wounds.cavities[1] = {0.0f, 0.0f, 0.0f, 4.0f};
    double expected = Ledger(*pool, soil);
    MudSlot copy = s;
    MudWoundsDie(*pool, i, false, {}, copy, false);
    // The fallback gives the whole print to the first grid and sets its cell (8, 8).
    bool fallback = s.wounds.printFirstShare == 1.0f && s.wounds.printGrids[0][8 * MUD_PRINT_SIDE + 8] == 1;
    return fallback && SettleHolds(*pool, soil, expected, 1.0f / 60.0f);
}

static bool CheckPlasmaThreshold()
{
    bool ok = true;
    for (const MudPlasmaCase &c : MUD_PLASMA_CASES) {
        auto pool = QuietPool();
        int i = Place(*pool, 0.0f, 0.0f, 2.0f);
        // The scorch count from the case is set before a plasma beam along x through the centre.
        pool->slots[i].scorch = c.scorch;
        Vector3 p = pool->slots[i].position;
        int hit = MudHitPlasma(*pool, {p.x - 6.0f, p.y, p.z}, {p.x + 6.0f, p.y, p.z}, 0.05f, nullptr);
        // The hit must be this slot, and death must match the case.
        ok = ok && hit == i && (pool->slots[i].state == MUD_CORPSE) == c.dies;
    }
    return ok;
}

static bool CheckGuards(Soil &soil, const MudInvalidStrikeCase &c)
{
    SoilReset(soil);
    auto pool = QuietPool();
    Place(*pool, 0.0f, 0.0f, 3.0f);
    auto before = std::make_unique<MudPool>();
    memcpy(before.get(), pool.get(), sizeof(MudPool));
    // The mask is seeded with a pattern, so any write to it is visible.
    uint64_t mask = 0x5a5a0000ull;
    int hits = 0;
    // x == x is false only when x is NaN, so cases with a NaN cut test only the blade.
    bool sphereToo = c.cut.x == c.cut.x;
    if (sphereToo) {
        hits += MudHitSphere(*pool, soil, c.from, c.to, c.radius, &mask);
        // The +1 turns the plasma's −1 for no hit into 0, matching the slot-index return that
        // CheckPlasmaThreshold relies on.
        hits += MudHitPlasma(*pool, c.from, c.to, c.radius, nullptr) + 1;
    }
    hits += MudHitBlade(*pool, soil, c.from, c.to, c.radius, c.cut, &mask);
    // Nothing may change: no hits, the mask intact, the pool identical and the soil still empty.
    return hits == 0 && mask == 0x5a5a0000ull && SameBytes(*pool, *before) && SoilTotal(soil) == 0.0;
}

static bool CheckWaveClear()
{
    auto pool = QuietPool();
    // Six bodies 4 m apart with masses 1 to 6; slot 5 is then marked a boss.
    for (int k = 0; k < 6; k++) Place(*pool, 4.0f * (float)k, 0.0f, 1.0f + (float)k);
    pool->slots[5].boss = 1;
    pool->slots[5].health = 10.0f;
    MudPoolClearWave(*pool);
    // A wave clear must not count deaths. The boss stays walking and the five others become
    // corpses.
    bool ok = pool->deathCount == 0 && pool->slots[5].state == MUD_WALKING;
    for (int k = 0; k < 5; k++) ok = ok && pool->slots[k].state == MUD_CORPSE;
    return ok;
}

int DevTestDestruction()
{
    DevCheckTally tally{};
    // The soil lives on the heap. If creation fails, one failed check is recorded and nothing else
    // runs.
    auto soil = std::make_unique<Soil>();
    if (!SoilCreate(*soil)) {
        DevCheck(tally, false, "soil: grids allocated");
        return DevCheckFinish(tally);
    }
    for (int k = 0; k < MUD_LEDGER_CASE_COUNT; k++)
        DevCheckf(tally, CheckLedger(*soil, MUD_LEDGER_CASES[k]), "ledger, %s: the clay is kept while everything settles",
                  MUD_LEDGER_CASES[k].name);
    DevCheck(tally, CheckMaskBits(*soil), "mask: slots 0, 31, 32 and 47 hurt once, each its own bit");
    DevCheck(tally, CheckBossHitPoints(*soil), "boss: 3, 2 and 1 hit points for sphere, blade and plasma");
    DevCheck(tally, CheckRecoil(*soil), "cut: recoil away from the blade on either side, either way");
    DevCheck(tally, CheckChunkLanding(*soil), "chunks: the same landing point and time at 30 and 144 Hz");
    DevCheck(tally, CheckEmptyPrints(*soil), "corpse: an empty silhouette still presses its clay under the body");
    DevCheck(tally, CheckPlasmaThreshold(), "plasma: killed at 3 scorches or more");
    for (const MudInvalidStrikeCase &c : MUD_INVALID_STRIKE_CASES)
        DevCheckf(tally, CheckGuards(*soil, c), "guards, %s: the strike changes nothing", c.name);
    DevCheck(tally, CheckWaveClear(), "wave clear: every ordinary body dies unrewarded, bosses live");
    SoilRelease(*soil);
    return DevCheckFinish(tally);
}

// [SECTION] Contacts

// Frames of a 10 m/s walk along x at height z that the touch query reports.
static int TouchFrames(const MudPool &pool, float z, float rate, float phase)
{
    // step is the distance covered per frame at 10 m/s. phase shifts the start by a fraction of a
    // step, so the samples fall at different points.
    float step = 10.0f / rate;
    int frames = 0;
    for (float x = -4.0f + phase * step; x < 4.0f; x += step)
        frames += MudContactTouch(pool, Feet(x, z), Feet(x + step, z), PLAYER_R) ? 1 : 0;
    return frames;
}

// The grazing distance: the body's forward extent, the body scale times scale.z with 4 % margin,
// plus the player's radius.
static float ForwardReach(const MudSlot &s) { return 1.04f * MudBodyScale(s) * s.scale.z + PLAYER_R; }

static bool CheckFastCrossing(bool nearMiss)
{
    auto pool = QuietPool();
    int i = Place(*pool, 0.0f, 0.0f, 1.0f);
    // At 0.995 of the reach the walk must be caught at least once; at 1.01 it must never be.
    float z = (nearMiss ? 1.01f : 0.995f) * ForwardReach(pool->slots[i]);
    bool ok = true;
    for (float rate : RATES)
        for (float phase : {0.0f, 0.5f}) {
            int frames = TouchFrames(*pool, z, rate, phase);
            ok = ok && (nearMiss ? frames == 0 : frames >= 1);
        }
    return ok;
}

static bool CheckBodyCrossing()
{
    bool ok = true;
    for (float rate : RATES) {
        auto pool = QuietPool();
        int i = Place(*pool, -5.0f, 2.0f, 1.0f);
        MudSlot &s = pool->slots[i];
        // Here the body moves at 18 m/s past a player standing at 0.99 of the reach.
        float y = s.position.y, step = 18.0f / rate;
        Vector3 feet = Feet(0.0f, 2.0f - 0.99f * ForwardReach(s));
        int frames = 0;
        for (float x = -5.0f; x < 5.0f; x += step) {
            // Setting both trail points by hand each frame makes the query see the body's sweep,
            // while the player stays fixed.
            s.previousPosition = {x, y, 2.0f};
            s.position = {x + step, y, 2.0f};
            frames += MudContactTouch(*pool, feet, feet, PLAYER_R) ? 1 : 0;
        }
        ok = ok && frames >= 1;
    }
    return ok;
}

static bool CheckReadOnly()
{
    auto pool = QuietPool();
    Place(*pool, 0.0f, 0.0f, 1.0f);
    Place(*pool, 0.3f, 1.5f, 4.0f);
    int cut = Place(*pool, -1.0f, -1.0f, 3.0f);
    pool->slots[cut].wounds.planarCut = 1;
    // A body with a planar cut, so the cut test path also runs.
    pool->slots[cut].wounds.cutPlane = {1.0f, 0.0f, 0.0f, -0.3f};
    auto before = std::make_unique<MudPool>();
    memcpy(before.get(), pool.get(), sizeof(MudPool));
    bool ok = true;
    // The last point, at (9, 9), is far from every body and must stay untouched on both calls.
    for (Vector3 p : {Feet(0.0f, 0.0f), Feet(0.4f, 1.2f), Feet(-1.5f, -1.0f), Feet(9.0f, 9.0f)}) {
        bool first = MudContactTouch(*pool, p, p + Vector3{0.5f, 0.0f, 0.0f}, PLAYER_R);
        ok = ok && MudContactTouch(*pool, p, p + Vector3{0.5f, 0.0f, 0.0f}, PLAYER_R) == first;
    }
    return ok && SameBytes(*pool, *before);
}

static bool CheckCutBody(const MudCutTouchCase &c)
{
    auto pool = QuietPool();
    int i = MudSceneAddBody(*pool, 0.0f, 0.0f, 3.0f, MUD_UNIT_SIZE);
    MudSlot &s = pool->slots[i];
    // Yaw 0 keeps the cut plane's body-x normal along world x.
    s.yaw = 0.0f;   // body x along world x
    float R = MudBodyRadius(s);
    s.wounds.planarCut = 1;
    // The plane's normal is body x scaled by scale.x, and its offset is −0.55 divided by the body
    // radius R.
    s.wounds.cutPlane = {s.scale.x, 0.0f, 0.0f, -0.55f / R};
    return MudContactTouch(*pool, Feet(c.x, 0.0f), Feet(c.x, 0.0f), PLAYER_R) == c.touches;
}

static bool CheckTouch(const MudTouchCase &c)
{
    auto pool = QuietPool();
    int i = MudSceneAddBody(*pool, 0.0f, 0.0f, 1.0f, MUD_UNIT_SIZE);
    MudSlot &s = pool->slots[i];
    s.state = c.state;
    // Duration 1 makes the timer equal the case's share of the state.
    s.duration = 1.0f;
    s.timer = c.timerShare;
    s.position.y += c.lift;
    // Matching trail points mean the body does not sweep; only the lift and state matter.
    s.previousPosition = s.position;
    // The player stands 0.5 m from the centre.
    return MudContactTouch(*pool, Feet(0.5f, 0.0f), Feet(0.5f, 0.0f), PLAYER_R) == c.touches;
}

int DevTestContacts()
{
    DevCheckTally tally{};
    DevCheck(tally, CheckFastCrossing(false), "crossing: a 10 m/s player grazing a bun is caught at 30, 60 and 144 Hz");
    DevCheck(tally, CheckFastCrossing(true), "crossing: a near miss is never touched");
    DevCheck(tally, CheckBodyCrossing(), "crossing: a body flung past a standing player at 18 m/s is caught");
    DevCheck(tally, CheckReadOnly(), "touch: the same answer twice, the pool byte-identical");
    for (const MudCutTouchCase &c : MUD_CUT_TOUCH_CASES)
        DevCheckf(tally, CheckCutBody(c), "touch: a cut body only by its surviving clay, a player at x = %.2f %s", c.x,
                  c.touches ? "touches" : "does not");
    for (const MudTouchCase &c : MUD_TOUCH_CASES)
        DevCheckf(tally, CheckTouch(c), "touch, %s: %s", c.name, c.touches ? "touches" : "never");
    return DevCheckFinish(tally);
}

// [SECTION] Contact damage

static void DashFrame(MudPool &pool, int i, Vector3 from, Vector3 to)
{
    MudSlot &s = pool.slots[i];
    // Each dash frame counts as a new update, so contact queries may report again.
    pool.frame += 1;
    s.state = MUD_DASH;
    s.dashActive = 1;
    s.attackDir = {1.0f, 0.0f, 0.0f};
    // atan2(1, 0) is π/2.
    s.yaw = std::atan2(1.0f, 0.0f);
    // A stretched shape: narrow, low and long along body z.
    s.scale = {0.88f, 0.58f, 1.53f};
    s.previousPosition = from;
    s.position = to;
}

// Hits of an 18 m/s boss dash along x on a player `lateral` metres off the line, at each rate.
static bool CheckBossDash(float lateral, int expected)
{
    bool ok = true;
    for (float rate : RATES) {
        auto pool = QuietPool();
        pool->attacksEnabled = 1;
        int i = Place(*pool, -20.0f, 0.0f, 3.0f, MUD_BOSS_SIZE);
        pool->slots[i].boss = 1;
        // The boss moves 18/rate metres per frame, from x −20 to 20, passing the player at the
        // origin.
        float step = 18.0f / rate, y = pool->slots[i].position.y;
        int hits = 0;
        for (float x = -20.0f; x < 20.0f; x += step) {
            DashFrame(*pool, i, {x, y, 0.0f}, {x + step, y, 0.0f});
            hits += MudContactDash(*pool, Feet(0.0f, lateral), Feet(0.0f, lateral), PLAYER_R) ? 1 : 0;
        }
        // Exactly the expected number of hits: one on the line, none 3.2 m off it.
        ok = ok && hits == expected;
    }
    return ok;
}

static bool CheckKick()
{
    auto pool = QuietPool();
    pool->attacksEnabled = 1;
    int i = Place(*pool, 0.0f, 0.0f, 4.0f);
    MudSlot &s = pool->slots[i];
    MudLegPose legs = MudGaitLegPose(s, nullptr);
    s.previousLegs = legs;
    s.kickActive = 1;
    s.kickLeg = 0;
    // Foot radius. The player stands rf + PLAYER_R − 0.02 m away along −x, overlapping the foot by
    // 2 cm.
    float rf = 0.85f * legs.radius * legs.visibility;
    Vector3 feet = legs.foot[0] + Vector3{-(rf + PLAYER_R - 0.02f), 0.0f, 0.0f};
    feet.y = legs.foot[0].y + 0.9f * rf - MUD_CONTACT_LOW;  // only the cylinder's rim reaches
    // Same frame for the first two queries: the repeat must return false.
    pool->frame = 1;
    bool first = MudContactKick(*pool, feet, feet, PLAYER_R);
    bool again = MudContactKick(*pool, feet, feet, PLAYER_R);
    // A new update still gives no second hit from the same kick.
    pool->frame = 2;
    bool later = MudContactKick(*pool, feet, feet, PLAYER_R);
    return first && !again && !later;
}

static bool CheckProjectile()
{
    auto pool = QuietPool();
    pool->attacksEnabled = 1;
    int i = Place(*pool, -4.0f, 0.0f, 1.0f);
    MudSlot &s = pool->slots[i];
    s.state = MUD_THROWN;
    s.projectileActive = 1;
    // The flight runs 1 m above the terrain at the player, in 16 half-metre segments from x −4 to
    // 4.
    float y = TerrainHeight(0.0f, 0.0f) + 1.0f;
    int hits = 0;
    for (int frame = 0; frame < 16; frame++) {
        pool->frame += 1;
        s.flightFrom = {-4.0f + 0.5f * (float)frame, y, 0.0f};
        s.flightTo = {-3.5f + 0.5f * (float)frame, y, 0.0f};
        hits += MudContactProjectile(*pool, Feet(0.0f, 0.0f), Feet(0.0f, 0.0f), PLAYER_R) ? 1 : 0;
    }
    // The bun crosses the player in more than one frame yet may hurt only once.
    return hits == 1;
}

static bool CheckDisabledAndInvalid()
{
    auto pool = QuietPool();
    int i = Place(*pool, 0.0f, 0.0f, 1.0f);
    // QuietPool left attacks off, so the first query must report nothing.
    DashFrame(*pool, i, {-1.0f, 0.4f, 0.0f}, {1.0f, 0.4f, 0.0f});
    Vector3 feet = Feet(0.0f, 0.0f);
    bool off = !MudContactDash(*pool, feet, feet, PLAYER_R);
    pool->attacksEnabled = 1;
    // A NaN start or an infinite end is rejected even with attacks on.
    bool invalid = !MudContactDash(*pool, {NAN, 0.0f, 0.0f}, feet, PLAYER_R) && !MudContactKick(*pool, feet, {0.0f, INFINITY, 0.0f}, PLAYER_R);
    // The valid query comes last, so the rejected calls in the same frame must not have used up
    // its hit.
    bool on = MudContactDash(*pool, feet, feet, PLAYER_R);
    return off && invalid && on;
}

int DevTestContactDamage()
{
    DevCheckTally tally{};
    DevCheck(tally, CheckBossDash(0.0f, 1), "dash: an 18 m/s boss dash hits a standing player once at 30, 60 and 144 Hz");
    DevCheck(tally, CheckBossDash(3.2f, 0), "dash: a player off the locked line is never hit");
    DevCheck(tally, CheckKick(), "kick: the foot's cylinder rim hits, once per kick and once per update");
    DevCheck(tally, CheckProjectile(), "projectile: one thrown bun hurts once");
    DevCheck(tally, CheckDisabledAndInvalid(), "queries: false with attacks off or a non-finite player");
    return DevCheckFinish(tally);
}
