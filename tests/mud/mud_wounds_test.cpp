// Mudling wounds: the clay ledger through every kind of strike and collapse, hurt-once masks,
// boss hit points, the recoil side of a cut, chunk landings at two frame rates, the empty print
// grids, the plasma kill threshold, input guards, death records and the golem's held bun.
//
// Index
//   [SECTION] Fixture and helpers
//   [SECTION] Clay ledger
//   [SECTION] Hurt once
//   [SECTION] Strikes
//   [SECTION] Chunks and corpses
//   [SECTION] Guards
//   [SECTION] Deaths and holds
#include "mud/mud_wounds.h"

#include "common/maths.h"
#include "mud/mud_gait.h"
#include "mud/mud_local.h"
#include "mud/mud_shape.h"
#include "tests/mud/mud_fixture.h"
#include "dev/mud_wound_checks.h"
#include "world/soil.h"
#include "world/terrain.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace mudtest;

namespace {

// [SECTION] Fixture and helpers

constexpr float METEOR_RADIUS = MUD_WOUND_METEOR_RADIUS;
// Passed as the player position to every MudPoolUpdate in this file: sixty metres out on both
// ground axes from the origin, where most test bodies stand, so no body is near it.
const Vector3 FAR_PLAYER = {60.0f, 0.0f, 60.0f};

// One soil shared by the tests of this file (its grids are 36 MiB), reset before each test.
class MudWoundsTest : public ::testing::Test {
protected:
    // Created once for the whole suite and shared by every test; each test sees it empty because
    // SetUp resets it.
    static Soil soil;
    // Soil creation must succeed before any test of the suite can use the shared grids.
    static void SetUpTestSuite() { ASSERT_TRUE(SoilCreate(soil)); }
    static void TearDownTestSuite() { SoilRelease(soil); }
    // Clears the clay left by the previous test, so checks such as SoilTotal being zero after two
    // strikes start from an empty soil.
    void SetUp() override { SoilReset(soil); }
};
// Out-of-class definition the static member needs; SetUpTestSuite fills it in.
Soil MudWoundsTest::soil{};

// A pool that keeps still while it is stepped: no merging, no attacks, the player far away.
std::unique_ptr<MudPool> QuietPool()
{
    auto pool = NewPool(0);
    // Off so that bodies never join while stepped, which would change which slots hold which clay.
    pool->mergeEnabled = 0;
    // Off so that stepping never starts an attack, keeping states and positions under the strikes'
    // control alone.
    pool->attacksEnabled = 0;
    return pool;
}

// The clay the pool still accounts for plus the clay already pressed into the soil; strikes,
// chunks and collapse should move clay between the two without changing this sum.
double Ledger(const MudPool &pool, const Soil &soil) { return MudWoundsClay(pool) + SoilTotal(soil); }

// Three units straight above the body's position; a sphere strike from here down to the position
// passes vertically through the body's centre.
Vector3 Top(const MudSlot &s) { return {s.position.x, s.position.y + 3.0f, s.position.z}; }

// Steps the pool until no corpse or chunk is left (at most 5 s), checking the ledger every step.
// Returns the largest relative drift seen.
double SettleDrift(MudPool &pool, Soil &soil, double expected, float dt)
{
    // Drift relative to the expected total, so the caller must pass a positive ledger; the state
    // before any step is counted too.
    double worst = std::fabs(Ledger(pool, soil) - expected) / expected;
    // Caps the run at five seconds of steps: 150 steps at 1/30 s, 720 at 1/144 s.
    for (int step = 0; step < (int)(5.0f / dt); step++) {
        // The soil is passed, so landing chunks and collapsing corpses deposit into it.
        MudPoolUpdate(pool, FAR_PLAYER, dt, &soil);
        worst = std::fmax(worst, std::fabs(Ledger(pool, soil) - expected) / expected);
        bool busy = false;
        for (int i = 0; i < pool.count; i++) {
            const MudSlot &s = pool.slots[i];
            // A slot is still busy while it is a corpse or either of its two chunk slots is in
            // flight.
            busy = busy || s.state == MUD_CORPSE || s.debris[0].active || s.debris[1].active;
        }
        // Leaves early once nothing is busy; the drift of that last step has already been taken.
        if (!busy) break;
    }
    return worst;
}

// Same test as the loop in SettleDrift: no corpse and no active chunk in any slot.
bool Settled(const MudPool &pool)
{
    for (int i = 0; i < pool.count; i++) {
        const MudSlot &s = pool.slots[i];
        if (s.state == MUD_CORPSE || s.debris[0].active || s.debris[1].active) return false;
    }
    return true;
}

// A golem at g holding the bun b in its grab.
void Hold(MudPool &pool, int g, int b)
{
    // Both sides of the hold are set: the golem's grab state, timer and heldBun, and the bun's
    // held state and holder, since the death tests check that each side is cleared.
    pool.slots[g].state = MUD_GRAB;
    pool.slots[g].duration = 0.8f;
    pool.slots[g].heldBun = b;
    pool.slots[b].state = MUD_HELD;
    pool.slots[b].holder = g;
}

// [SECTION] Clay ledger

int PokeAt(MudPool &pool, Soil &soil, int i, float angle, float radius)
{
    // A point 0.75 out from the body's centre on the ground plane, in the direction of angle
    // radians; different angles give cavities on different sides.
    Vector3 at = pool.slots[i].position + Vector3{std::cos(angle), 0.0f, std::sin(angle)} * 0.75f;
    // A vertical strike from two units above that point down to it; returns MudHitSphere's count
    // of bodies hit.
    return MudHitSphere(pool, soil, at + Vector3{0.0f, 2.0f, 0.0f}, at, radius, nullptr);
}

// The scenes and strikes are the destruction self-check's own.
TEST_F(MudWoundsTest, ClayIsNeitherMadeNorLostThroughStrikesAndCollapse)
{
    // Each scene and strike comes from the shared ledger cases, run at a low and a high frame
    // rate.
    for (int k = 0; k < MUD_LEDGER_CASE_COUNT; k++) {
        const MudLedgerCase &c = MUD_LEDGER_CASES[k];
        for (float rate : {30.0f, 144.0f}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string((int)rate) + " Hz");
            // The fixture resets only once per test, so each case and rate resets the soil itself.
            SoilReset(soil);
            auto pool = QuietPool();
            c.place(*pool);
            // Taken after placing and before the strike, so it is the clay of the intact bodies.
            double expected = Ledger(*pool, soil);
            c.strike(*pool, soil);
            // The strike itself must account for every unit it cuts out, before any step moves a
            // chunk.
            EXPECT_LT(std::fabs(Ledger(*pool, soil) - expected) / expected, 1e-4) << "right after the strike";
            EXPECT_LT(SettleDrift(*pool, soil, expected, 1.0f / rate), 1e-4);
            EXPECT_TRUE(Settled(*pool));
            // With soil supplied to every step, no clay may be left waiting for a place to go.
            EXPECT_EQ(pool->unplacedClay, 0.0f);
            // The soil's own total must match the mass of its clods, within the same relative
            // tolerance as the ledger.
            EXPECT_NEAR(SoilMassClods(soil), SoilTotal(soil), 1e-4 * expected);
        }
    }
}

TEST_F(MudWoundsTest, WithoutSoilTheClayIsKeptInTheLedger)
{
    auto pool = QuietPool();
    int i = AddBody(*pool, 0.0f, 0.0f, 4.0f);
    double expected = MudWoundsClay(*pool);
    // Only the strike gets the soil; whatever it presses in at once is recorded next in struck.
    MudHitSphere(*pool, soil, Top(pool->slots[i]), pool->slots[i].position, METEOR_RADIUS, nullptr);
    double struck = SoilTotal(soil);
    // 300 steps at 60 Hz is five seconds, all without a soil, so landings and collapse have
    // nowhere to deposit.
    for (int step = 0; step < 300; step++) MudPoolUpdate(*pool, FAR_PLAYER, 1.0f / 60.0f);
    EXPECT_TRUE(Settled(*pool));
    // Clay that could not be placed is kept in unplacedClay, which MudWoundsClay is expected to
    // count.
    EXPECT_GT(pool->unplacedClay, 0.0f);
    EXPECT_NEAR(MudWoundsClay(*pool) + struck, expected, 1e-4 * expected);
}

// [SECTION] Hurt once

TEST_F(MudWoundsTest, MaskBitsAreDistinctForEverySlot)
{
    // Builds the union of every slot's bit; any overlap with earlier bits is a shared bit.
    uint64_t all = 0;
    for (int i = 0; i < MUD_CAPACITY; i++) {
        EXPECT_EQ(all & MudHitMaskBit(i), 0u) << "slot " << i;
        all |= MudHitMaskBit(i);
    }
    // One set bit per slot, so each mask bit belongs to exactly one slot and the capacity fits in
    // the 64-bit mask.
    EXPECT_EQ(std::popcount(all), MUD_CAPACITY);

    // Bodies in slots 0, 31, 32 and 47 struck by one sphere sweep each set only their own bit.
    auto pool = QuietPool();
    // Bodies 3.8 apart along x, from -90 for slot 0 up; the spacing makes each vertical meteor
    // strike reach only its own body.
    for (int k = 0; k < MUD_CAPACITY; k++) AddBody(*pool, -90.0f + 3.8f * (float)k, 0.0f, 2.0f);
    uint64_t mask = 0;
    // Slots 31 and 32 sit on each side of the boundary between the low and high 32-bit halves of
    // the mask.
    for (int slot : {0, 31, 32, 47}) {
        const MudSlot &s = pool->slots[slot];
        // The same mask is passed to every strike, so bits accumulate across the four calls.
        EXPECT_EQ(MudHitSphere(*pool, soil, Top(s), s.position, METEOR_RADIUS, &mask), 1) << "slot " << slot;
    }
    EXPECT_EQ(mask, MudHitMaskBit(0) | MudHitMaskBit(31) | MudHitMaskBit(32) | MudHitMaskBit(47));
    EXPECT_NE(MudHitMaskBit(31), MudHitMaskBit(32));
}

TEST_F(MudWoundsTest, OneStrikeOverManyFramesDamagesEachBodyOnce)
{
    // A small sphere swept through two bodies in twenty pieces: each gets exactly one cavity.
    auto pool = QuietPool();
    int a = AddBody(*pool, 0.0f, 0.0f, 3.0f);
    int b = AddBody(*pool, 3.0f, 0.0f, 3.0f);
    // The sweep runs 0.3 above the centre and 0.55 off the axis in z, so the small sphere cuts a
    // cavity without killing.
    float y = pool->slots[a].position.y + 0.3f;
    Vector3 from = {-2.0f, y, 0.55f}, to = {5.0f, y, 0.55f};
    uint64_t mask = 0;
    int hits = 0;
    // Twenty pieces of 0.35 each from x=-2 to x=5; the shared mask makes later pieces skip a body
    // already struck, so the hit count stays at one per body.
    for (int k = 0; k < 20; k++)
        hits += MudHitSphere(*pool, soil, Vector3Lerp(from, to, (float)k / 20.0f), Vector3Lerp(from, to, (float)(k + 1) / 20.0f),
                             0.15f, &mask);
    EXPECT_EQ(hits, 2);
    EXPECT_EQ(pool->slots[a].wounds.woundCount, 1);
    EXPECT_EQ(pool->slots[b].wounds.woundCount, 1);

    // One blade swing in pieces cuts each body once: a second cut would kill.
    auto blades = QuietPool();
    int c = AddBody(*blades, 0.0f, 0.0f, 3.0f);
    // The second body sits four units along z, in the blade's path.
    int d = AddBody(*blades, 0.0f, 4.0f, 3.0f);
    mask = 0;
    hits = 0;
    for (int k = 0; k < 20; k++) {
        // The swing runs along z from -3 to 7 in steps of 0.5.
        float z0 = -3.0f + 10.0f * (float)k / 20.0f, z1 = -3.0f + 10.0f * (float)(k + 1) / 20.0f;
        // A thin blade at x=0.6 and height 1, with a zero cut direction, sharing one mask across
        // all twenty pieces.
        hits += MudHitBlade(*blades, soil, {0.6f, 1.0f, z0}, {0.6f, 1.0f, z1}, 0.05f, {0, 0, 0}, &mask);
    }
    EXPECT_EQ(hits, 2);
    for (int i : {c, d}) {
        EXPECT_EQ(blades->slots[i].state, MUD_RESTING) << "slot " << i;
        EXPECT_EQ(blades->slots[i].wounds.planarCut, 1) << "slot " << i;
    }
}

TEST_F(MudWoundsTest, BossesLoseHitPointsBySphereBladeAndPlasma)
{
    auto pool = QuietPool();
    // The fifth argument gives the body the boss size instead of the default.
    int i = AddBody(*pool, 0.0f, 0.0f, 6.0f, MUD_BOSS_SIZE);
    MudSlot &boss = pool->slots[i];
    boss.boss = 1;
    boss.bossIndex = 1;
    // Health and volume are set by hand so the expected hit points below can be traced from 32.
    boss.health = boss.maxHealth = 32.0f;
    boss.storedVolume = 6.0f * MUD_BOSS_SIZE * MUD_BOSS_SIZE * MUD_BOSS_SIZE;
    double clay = MudWoundsClay(*pool);
    Vector3 c = boss.position;
    EXPECT_EQ(MudHitSphere(*pool, soil, Top(boss), c, METEOR_RADIUS, nullptr), 1);
    // A sphere hit costs 3 points (32 to 29) and records hit kind 1.
    EXPECT_FLOAT_EQ(boss.health, 29.0f);
    EXPECT_FLOAT_EQ(boss.hitKind, 1.0f);
    EXPECT_EQ(MudHitBlade(*pool, soil, {c.x - 6.0f, 1.0f, c.z}, {c.x + 6.0f, 1.0f, c.z}, 0.1f, {0, 0, 0}, nullptr), 1);
    // A blade hit costs 2 points (29 to 27) and records kind 2.
    EXPECT_FLOAT_EQ(boss.health, 27.0f);
    EXPECT_FLOAT_EQ(boss.hitKind, 2.0f);
    // MudHitPlasma returns the index of the slot it hit, not a count; it costs 1 point (27 to 26)
    // and records kind 3.
    EXPECT_EQ(MudHitPlasma(*pool, {c.x - 8.0f, c.y, c.z}, {c.x + 8.0f, c.y, c.z}, 0.1f, nullptr), i);
    EXPECT_FLOAT_EQ(boss.health, 26.0f);
    EXPECT_FLOAT_EQ(boss.hitKind, 3.0f);
    // Hit points only: no clay leaves a boss, and it lives on.
    EXPECT_EQ(boss.state, MUD_WALKING);
    // A boss loses hit points only, so the pool's clay is unchanged after all three strikes.
    EXPECT_DOUBLE_EQ(MudWoundsClay(*pool), clay);

    // At zero it dies, paying a reward, and does not go below zero.
    boss.health = 2.0f;
    MudHitSphere(*pool, soil, Top(boss), boss.position, METEOR_RADIUS, nullptr);
    EXPECT_EQ(boss.health, 0.0f);
    EXPECT_EQ(boss.state, MUD_CORPSE);
    // Dying by hit points writes one death record.
    EXPECT_EQ(pool->deathCount, 1);
}

// [SECTION] Strikes

TEST_F(MudWoundsTest, GlancingMeteorLeavesAnEmptyCavityAndTheCoreKills)
{
    auto pool = QuietPool();
    int i = AddBody(*pool, 0.0f, 0.0f, 3.0f);
    MudSlot &s = pool->slots[i];
    // One unit to the side of the centre along x, so the meteor cuts a cavity off the core instead
    // of killing.
    Vector3 at = s.position + Vector3{1.0f, 0.0f, 0.0f};
    EXPECT_EQ(MudHitSphere(*pool, soil, at + Vector3{0.0f, 3.0f, 0.0f}, at, METEOR_RADIUS, nullptr), 1);
    ASSERT_EQ(s.state, MUD_RESTING);
    ASSERT_EQ(s.wounds.woundCount, 1);
    // Rebuilds the body's shape with its new cavity and asks for cavity 0's centre and radius.
    MudShapeLimbs limbs = MudShapeLimbsOf(s);
    MudShape shape;
    MudShapePrepare(s, limbs, shape);
    float radius;
    Vector3 cavity = MudShapeCavity(s, limbs, 0, &radius);
    // A positive distance means the cavity's centre is outside the clay, so the cut-out volume is
    // really gone from the shape.
    EXPECT_GT(MudShapeDistance(shape, cavity), 0.0f) << "the cavity is empty";
    // The cut-out clay flies off as a chunk in the first debris slot.
    EXPECT_TRUE(s.debris[0].active);

    auto core = QuietPool();
    int j = AddBody(*core, 0.0f, 0.0f, 3.0f);
    // A vertical strike through the centre of a mass-3 body kills it outright.
    MudHitSphere(*core, soil, Top(core->slots[j]), core->slots[j].position, METEOR_RADIUS, nullptr);
    EXPECT_EQ(core->slots[j].state, MUD_CORPSE);
    EXPECT_EQ(core->deathCount, 1);
}

// Least gap between a straight path and the clay of every limb and the body, measured on the
// limbs' own curves (not through the shape's distance field).
float PathClearance(const MudSlot &s, const MudShapeLimbs &limbs, Vector3 from, Vector3 to)
{
    // Starts far above any real gap so the first sample sets it.
    float best = 1e30f;
    // 201 samples along the path, ends included.
    for (int n = 0; n <= 200; n++) {
        Vector3 p = Vector3Lerp(from, to, (float)n / 200.0f);
        // Distance to a sphere of the body radius scaled by the body's largest scale axis, which
        // can only make the measured gap smaller.
        best = std::fmin(best, Vector3Distance(p, s.position) - MudBodyRadius(s) * std::fmax(s.scale.x, std::fmax(s.scale.y, s.scale.z)));
        // Limbs 0 and 1 are the arms, 2 and 3 the legs; the low bit picks the side.
        for (int limb = 0; limb < 4; limb++) {
            bool arm = limb < 2;
            if (arm ? !limbs.hasArms : !limbs.hasLegs) continue;
            int k = limb & 1;
            Vector3 root = arm ? limbs.arms.shoulder[k] : limbs.legs.hip[k];
            Vector3 middle = arm ? limbs.arms.elbow[k] : limbs.legs.knee[k];
            Vector3 tip = arm ? limbs.arms.hand[k] : limbs.legs.foot[k];
            float width = arm ? limbs.arms.radius * limbs.arms.visibility : limbs.legs.radius * limbs.legs.visibility;
            // 41 points along each limb's curve, each with the limb's width tapered at that point.
            for (int j = 0; j <= 40; j++) {
                float t = (float)j / 40.0f;
                float r = width * (arm ? MudShapeArmTaper(t) : MudShapeLegTaper(t));
                best = std::fmin(best, Vector3Distance(p, MudGaitLimbPoint(root, middle, tip, t)) - r);
            }
        }
        if (limbs.hasArms) {
            const MudArmPose &a = limbs.arms;
            // The torso is taken as a sphere of its largest radius, again erring toward a smaller
            // gap.
            float torso = std::fmax(a.torsoRadii.x, std::fmax(a.torsoRadii.y, a.torsoRadii.z));
            best = std::fmin(best, Vector3Distance(p, a.torsoCentre) - torso);
        }
    }
    return best;
}

// A sphere strike through a limb reaches the clay; one that passes a limb a quarter metre clear
// changes nothing, for a golem and for every boss (the arms where it has them, else the legs, else
// the body's side), from above and from the side.
TEST_F(MudWoundsTest, StrikesThroughALimbWoundAndStrikesBesideItDoNot)
{
    const float CLEARANCE = 0.25f;
    struct Subject {
        const char *name;
        // The index passed to AddBoss for a boss subject.
        int boss;  // -1: an ordinary golem
    } subjects[] = {{"golem", -1}, {"boss 0", 0}, {"boss 1", 1}, {"boss 2", 2}};
    // Hand or foot, along the limb to the elbow or knee; -1: the body's side.
    const float ATS[] = {1.0f, 0.9f, 0.8f, 0.7f, 0.55f, -1.0f};
    for (const Subject &subject : subjects) {
        // Counts the clear passes that survive the clearance check, so the check at the end can
        // tell if too few were tried.
        int clearPasses = 0;
        for (float at : ATS) {
            for (int side = 0; side < 2; side++) {
                for (int through = 0; through < 2; through++) {
                    auto pool = QuietPool();
                    // The golem uses mass 8; bosses come from AddBoss, which must return a slot.
                    int i = subject.boss < 0 ? AddBody(*pool, 0.0f, 0.0f, 8.0f) : AddBoss(*pool, 0.0f, 0.0f, subject.boss);
                    ASSERT_GE(i, 0);
                    MudSlot &s = pool->slots[i];
                    MudShapeLimbs limbs = MudShapeLimbsOf(s);
                    bool arms = limbs.hasArms;
                    // A body without limbs: its side, level with its centre.
                    Vector3 point = s.position;
                    // Fallback thickness: the body radius scaled by the larger horizontal scale.
                    float thickness = MudBodyRadius(s) * std::fmax(s.scale.x, s.scale.z);
                    // A subject without arms or legs uses its body side even for the limb
                    // positions, so that case is tried six times.
                    bool limb = at >= 0.0f && (arms || limbs.hasLegs);
                    if (limb) {
                        // Always the limb on side 1.
                        int k = 1;
                        Vector3 root = arms ? limbs.arms.shoulder[k] : limbs.legs.hip[k];
                        Vector3 middle = arms ? limbs.arms.elbow[k] : limbs.legs.knee[k];
                        Vector3 tip = arms ? limbs.arms.hand[k] : limbs.legs.foot[k];
                        float width = arms ? limbs.arms.radius * limbs.arms.visibility : limbs.legs.radius * limbs.legs.visibility;
                        point = MudGaitLimbPoint(root, middle, tip, at);
                        thickness = width * (arms ? MudShapeArmTaper(at) : MudShapeLegTaper(at));
                    }
                    // Outward from the body, level with the ground.
                    Vector3 out = {point.x - s.position.x, 0.0f, point.z - s.position.z};
                    // When the point is straight above or below the centre, the outward direction
                    // falls back to +x.
                    out = Vector3Normalize(LengthXZ(out) > 1e-4f ? out : Vector3{1.0f, 0.0f, 0.0f});
                    // A clear pass moves the centre out by the limb's thickness plus the meteor
                    // radius plus 0.25, so the sphere's surface passes a quarter unit from the
                    // limb's.
                    Vector3 centre = through ? point : point + out * (thickness + METEOR_RADIUS + CLEARANCE);
                    Vector3 from, to;
                    if (side) {
                        // From the side: four units out, aimed inward; a through strike ends 0.2
                        // past the limb point, toward the body.
                        from = centre + out * 4.0f;
                        to = through ? centre - out * 0.2f : centre;
                    } else {
                        // From above: four units up, down to the terrain height under the centre.
                        from = centre + Vector3{0.0f, 4.0f, 0.0f};
                        to = {centre.x, TerrainHeight(centre.x, centre.z), centre.z};
                    }
                    // A path that other clay comes near is no clean pass.
                    if (!through && PathClearance(s, limbs, from, to) < METEOR_RADIUS + 0.5f * CLEARANCE) continue;
                    if (!through) clearPasses++;
                    // Snapshot for a byte-for-byte comparison after a clear pass.
                    auto before = CopyPool(*pool);
                    int hits = MudHitSphere(*pool, soil, from, to, METEOR_RADIUS, nullptr);
                    std::string what = std::string(subject.name) + (!limb ? " body" : arms ? " arm at " : " leg at ") +
                                       (limb ? std::to_string(at) : std::string()) +
                                       (side ? " from the side" : " from above");
                    if (!through) {
                        EXPECT_EQ(hits, 0) << what << " passing clear";
                        // A clear pass must leave every byte of the pool unchanged, not only the
                        // hit count.
                        EXPECT_TRUE(SameBytes(*pool, *before)) << what << " passing clear";
                        continue;
                    }
                    EXPECT_EQ(hits, 1) << what;
                    if (s.boss) {
                        // Gatherer bosses are not checked for lost health.
                        if (!s.gatherer) {
                            EXPECT_LT(s.health, before->slots[i].health) << what;
                        }
                    } else {
                        // A golem struck through a limb either dies or carries a wound, and in
                        // both cases some volume is removed.
                        EXPECT_TRUE(s.state == MUD_CORPSE || s.wounds.woundCount > 0) << what;
                        EXPECT_GT(s.wounds.removedVolume, 0.0f) << what;
                    }
                }
            }
        }
        // At least two clean passes per subject, so the no-change checks cannot pass by being
        // skipped.
        EXPECT_GE(clearPasses, 2) << subject.name << ": too few clean passes were tried";
    }
}

TEST_F(MudWoundsTest, TheThirdCavityKillsInsteadOfHealing)
{
    auto pool = QuietPool();
    int i = AddBody(*pool, 0.0f, 0.0f, 3.0f);
    MudSlot &s = pool->slots[i];
    for (int k = 0; k < 3; k++) {
        // Angles 0, 2.1 and 4.2 radians put three small pokes of radius 0.25 on different sides of
        // the body.
        EXPECT_EQ(PokeAt(*pool, soil, i, 2.1f * (float)k, 0.25f), 1) << "strike " << k;
        if (k < 2) {
            EXPECT_EQ(s.wounds.woundCount, k + 1);
            EXPECT_NE(s.state, MUD_CORPSE);
        }
    }
    EXPECT_EQ(s.state, MUD_CORPSE);
    // The third strike kills without adding its cavity, so the corpse holds the two it had.
    EXPECT_EQ(s.wounds.woundCount, 2) << "the corpse keeps both cavities";
}

// The recoil shoves the body away from the blade whichever side it stands on and whichever way
// the blade runs.
TEST_F(MudWoundsTest, BladeRecoilPushesAwayFromTheBlade)
{
    for (const MudRecoilCase &c : MUD_RECOIL_CASES) {
        SCOPED_TRACE("blade at " + std::to_string(c.offset) + " going " + std::to_string(c.direction));
        auto pool = QuietPool();
        int i = AddBody(*pool, 0.0f, 0.0f, 3.0f);
        MudSlot &s = pool->slots[i];
        // The blade line runs along z at this x offset from the body's centre; the case's
        // direction flips which end it starts from.
        float x = s.position.x + c.offset;
        ASSERT_EQ(MudHitBlade(*pool, soil, {x, 1.0f, -3.0f * c.direction}, {x, 1.0f, 3.0f * c.direction}, 0.05f, {0, 0, 0},
                              nullptr),
                  1);
        ASSERT_EQ(s.wounds.planarCut, 1);
        // The shove is 4 units long on the ground plane whichever case is run.
        EXPECT_NEAR(LengthXZ(s.recoil), 4.0f, 1e-4f);
        // A negative product means the shove's x has the opposite sign to the blade's offset: a
        // blade at +x pushes toward -x.
        EXPECT_LT(s.recoil.x * c.offset, 0.0f) << "shoved away from the blade line";
        float before = std::fabs(s.position.x - x);
        MudPoolUpdate(*pool, FAR_PLAYER, 1.0f / 60.0f, &soil);
        // One 60 Hz step must carry the body farther from the blade line.
        EXPECT_GT(std::fabs(s.position.x - x), before);
    }
}

TEST_F(MudWoundsTest, DistantBladeChangesNothing)
{
    auto pool = QuietPool();
    AddBody(*pool, 0.0f, 0.0f, 3.0f);
    auto before = CopyPool(*pool);
    uint64_t mask = 0;
    // A blade 2.5 to the side of a mass-3 body reaches no clay: no hit, and the mask keeps no bit.
    EXPECT_EQ(MudHitBlade(*pool, soil, {2.5f, 1.0f, -3.0f}, {2.5f, 1.0f, 3.0f}, 0.05f, {0, 0, 0}, &mask), 0);
    EXPECT_EQ(mask, 0u);
    EXPECT_TRUE(SameBytes(*pool, *before));
}

TEST_F(MudWoundsTest, PlasmaKillsAtThreeScorchesOrMore)
{
    for (const MudPlasmaCase &c : MUD_PLASMA_CASES) {
        SCOPED_TRACE("scorch " + std::to_string(c.scorch));
        auto pool = QuietPool();
        int i = AddBody(*pool, 0.0f, 0.0f, 2.0f);
        pool->slots[i].scorch = c.scorch;
        Vector3 p = pool->slots[i].position;
        Vector3 contact = {};
        // A thin beam along x straight through the centre; contact receives the point where the
        // beam first meets the body.
        EXPECT_EQ(MudHitPlasma(*pool, {p.x - 6.0f, p.y, p.z}, {p.x + 6.0f, p.y, p.z}, 0.05f, &contact), i);
        // The beam comes from -x, so its first contact lies on the body's -x side.
        EXPECT_LT(contact.x, p.x) << "the beam's first contact";
        // Whether the body dies is set by the scorch it already had, per case.
        EXPECT_EQ(pool->slots[i].state == MUD_CORPSE, c.dies);
        EXPECT_FLOAT_EQ(pool->slots[i].hitKind, 3.0f);
    }
}

TEST_F(MudWoundsTest, RepelPushesTheNearestAwayWithoutHurting)
{
    auto pool = QuietPool();
    // Distances from the repel point: 2 for near, 3 for middle and 4.5 for far, all inside the
    // radius of 5.
    int near = AddBody(*pool, 2.0f, 0.0f, 1.0f);
    int middle = AddBody(*pool, 0.0f, -3.0f, 2.0f);
    int far = AddBody(*pool, 4.5f, 0.0f, 1.0f);
    double clay = MudWoundsClay(*pool);
    // At most two bodies are pushed, and the call reports two.
    EXPECT_EQ(MudRepel(*pool, {0.0f, 0.0f, 0.0f}, 5.0f, 2), 2);
    // Each push is 14 along the direction from the repel point to the body: +x for near at (2,0),
    // -z for middle at (0,-3).
    EXPECT_NEAR(pool->slots[near].knockback.x, 14.0f, 1e-4f);
    EXPECT_NEAR(pool->slots[middle].knockback.z, -14.0f, 1e-4f);
    EXPECT_EQ(pool->slots[far].knockback.x, 0.0f) << "only the two nearest";
    EXPECT_DOUBLE_EQ(MudWoundsClay(*pool), clay);
    // Being pushed does not change the body's state.
    EXPECT_EQ(pool->slots[near].state, MUD_RESTING);
}

// [SECTION] Chunks and corpses

// A chunk's landing point and time do not depend on the frame rate.
TEST_F(MudWoundsTest, ChunksLandAtTheSamePointAndTimeAtAnyRate)
{
    Vector3 landing[2];
    float airborne[2];
    float rates[2] = {30.0f, 144.0f};
    for (int r = 0; r < 2; r++) {
        auto pool = QuietPool();
        int i = AddBody(*pool, 3.0f, 2.0f, 2.0f);
        // Launches a chunk by hand from a point just off the body's centre, so no strike is
        // needed.
        MudWoundsDebrisLaunch(*pool, &soil, i, pool->slots[i].position + Vector3{0.5f, 0.2f, 0.1f}, {0.0f, -1.0f, 0.0f}, 0.05f);
        const MudDebris &chunk = pool->slots[i].debris[0];
        ASSERT_TRUE(chunk.active);
        // At most 600 steps: 20 s at 30 Hz, about 4.2 s at 144 Hz.
        for (int step = 0; step < 600 && chunk.active; step++) MudWoundsDebrisFly(*pool, &soil, i, 1.0f / rates[r]);
        ASSERT_FALSE(chunk.active);
        landing[r] = chunk.position;
        airborne[r] = chunk.airborne;
        // The chunk comes to rest on the terrain surface.
        EXPECT_NEAR(chunk.position.y, TerrainHeight(chunk.position.x, chunk.position.z), 1e-5f);
    }
    // Flight time and landing point agree between 30 Hz and 144 Hz within small tolerances.
    EXPECT_NEAR(airborne[0], airborne[1], 1e-4f);
    EXPECT_NEAR(Vector3Distance(landing[0], landing[1]), 0.0f, 1e-3f);
}

TEST_F(MudWoundsTest, AThirdChunkGoesIntoTheSoilAtOnce)
{
    auto pool = QuietPool();
    int i = AddBody(*pool, 0.0f, 0.0f, 6.0f);
    MudSlot &s = pool->slots[i];
    // Two pokes of radius 0.3 on different sides of a mass-6 body fill both chunk slots.
    ASSERT_EQ(PokeAt(*pool, soil, i, 0.0f, 0.3f), 1);
    ASSERT_EQ(PokeAt(*pool, soil, i, 2.0f, 0.3f), 1);
    ASSERT_TRUE(s.debris[0].active && s.debris[1].active);
    // While both chunks fly, nothing has reached the soil.
    EXPECT_EQ(SoilTotal(soil), 0.0);
    float removed = s.wounds.removedVolume;
    // With both chunk slots taken, this third cut has no slot to fly in.
    PokeAt(*pool, soil, i, 4.0f, 0.3f);
    // The soil gains exactly the volume this third cut removed.
    EXPECT_NEAR(SoilTotal(soil), s.wounds.removedVolume - removed, 1e-6);
    EXPECT_GT(SoilTotal(soil), 0.0);
}

TEST_F(MudWoundsTest, BothGridsEmptyStillPressTheClayUnderTheBody)
{
    // Cavities that hollow out the whole silhouette leave no sample inside the clay.
    auto pool = QuietPool();
    int i = AddBody(*pool, 0.0f, 0.0f, 2.0f);
    MudSlot &s = pool->slots[i];
    // Two cavities of radius 4 centred on the body cover the whole of a mass-2 body.
    s.wounds.woundCount = 2;
    s.wounds.cavities[0] = {0.0f, 0.0f, 0.0f, 4.0f};
    s.wounds.cavities[1] = {0.0f, 0.0f, 0.0f, 4.0f};
    double expected = MudWoundsClay(*pool);
    // The copy of the slot as it stands is handed to MudWoundsDie with the death.
    MudSlot copy = s;
    ASSERT_TRUE(MudWoundsDie(*pool, i, false, {0.0f, 0.0f, 0.0f, 0.0f}, copy, false));
    // With no sample left inside the clay, all of the print goes to the first grid.
    EXPECT_EQ(s.wounds.printFirstShare, 1.0f);
    // The cell at row 8, column 8 (rows of 17 cells) is set, so at least that cell presses clay
    // under the body.
    EXPECT_EQ(s.wounds.printGrids[0][8 * 17 + 8], 1);
    EXPECT_LT(SettleDrift(*pool, soil, expected, 1.0f / 60.0f), 1e-4);
    EXPECT_NEAR(SoilTotal(soil), expected, 1e-4 * expected);
    // Clay ends up in the soil directly under where the body stood.
    EXPECT_GT(SoilHeight(soil, s.position.x, s.position.z), 0.0f);
}

TEST_F(MudWoundsTest, CorpseFlattensInItsFrozenShapeAndWaitsForItsChunks)
{
    auto pool = QuietPool();
    int i = AddBody(*pool, 0.0f, 0.0f, 4.0f);
    MudSlot &s = pool->slots[i];
    Vector3 centre = s.position;
    // A vertical strike through the centre kills the mass-4 body and sends a chunk flying.
    MudHitSphere(*pool, soil, Top(s), s.position, METEOR_RADIUS, nullptr);
    ASSERT_EQ(s.state, MUD_CORPSE);
    ASSERT_TRUE(s.debris[0].active);
    auto paused = CopyPool(*pool);
    // A zero time step must change no byte of the pool.
    MudPoolUpdate(*pool, FAR_PLAYER, 0.0f, &soil);
    EXPECT_TRUE(SameBytes(*pool, *paused)) << "paused, nothing advances";

    // Keep the chunk aloft past the collapse: the slot stays a flat corpse until it lands.
    s.debris[0].velocity.y = 14.0f;
    // 90 steps at 60 Hz is 1.5 s, long enough for the corpse to flatten.
    for (int step = 0; step < 90; step++) MudPoolUpdate(*pool, FAR_PLAYER, 1.0f / 60.0f, &soil);
    EXPECT_EQ(s.position.x, centre.x) << "the silhouette does not move";
    EXPECT_EQ(s.position.z, centre.z);
    // The corpse has pressed down to the flat level.
    EXPECT_NEAR(s.compression, MUD_CORPSE_FLAT, 1e-6f);
    // The corpse has made its final deposit while the chunk is still aloft.
    EXPECT_EQ(s.wounds.finalDeposit, 1);
    EXPECT_EQ(s.state, MUD_CORPSE) << "a chunk is still flying";
    // The corpse's slot is still held, so a new spawn goes to slot 1.
    EXPECT_EQ(MudPoolSpawn(*pool, centre, true, 1.0f, MUD_UNIT_SIZE, false), 1) << "the next spawn takes a new slot";
    for (int step = 0; step < 300 && s.debris[0].active; step++) MudPoolUpdate(*pool, FAR_PLAYER, 1.0f / 60.0f, &soil);
    // One more step after the chunk lands, for the slot to be released.
    MudPoolUpdate(*pool, FAR_PLAYER, 1.0f / 60.0f, &soil);
    EXPECT_EQ(s.state, MUD_FREE);
    // A released slot holds no mass.
    EXPECT_EQ(s.mass, 0.0f);
}

TEST_F(MudWoundsTest, SplitCorpseHalvesDriftApartAndBothDeposit)
{
    auto pool = QuietPool();
    int i = AddBody(*pool, 0.0f, 0.0f, 5.0f);
    MudSlot &s = pool->slots[i];
    Vector3 c = s.position;
    // A blade through the vertical plane x = c.x, straight through the centre of a mass-5 body,
    // kills it and splits it.
    MudHitBlade(*pool, soil, {c.x, 1.0f, c.z - 3.0f}, {c.x, 1.0f, c.z + 3.0f}, 0.05f, {0, 0, 0}, nullptr);
    ASSERT_EQ(s.state, MUD_CORPSE);
    ASSERT_EQ(s.wounds.split, 1);
    // The two prints share the clay roughly evenly, each between 30 and 70 percent.
    EXPECT_GT(s.wounds.printFirstShare, 0.3f);
    EXPECT_LT(s.wounds.printFirstShare, 0.7f);
    for (int step = 0; step < 30; step++) MudPoolUpdate(*pool, FAR_PLAYER, 1.0f / 60.0f, &soil);
    // After half a second at 60 Hz the halves have moved apart to 0.55 body radii and stopped
    // there.
    EXPECT_NEAR(s.separation, 0.55f * MudBodyRadius(s), 1e-4f);
    // The gap between the halves is empty; each half keeps its clay.
    MudShape shape;
    MudShapePrepare(s, MudShapeLimbsOf(s), shape);
    // A height inside the corpse: the ground level it now stands on plus the centre's old height
    // above the first ground level, scaled by the corpse's compression.
    float y = s.wounds.groundLevel[1] + (s.position.y - s.wounds.groundLevel[0]) * s.compression;
    // The midpoint between the halves lies outside the clay.
    EXPECT_GT(MudShapeDistance(shape, {c.x, y, c.z}), 0.0f);
    // Points 0.2 beyond the separation on each side lie inside a half.
    EXPECT_LT(MudShapeDistance(shape, {c.x + s.separation + 0.2f, y, c.z}), 0.0f);
    EXPECT_LT(MudShapeDistance(shape, {c.x - s.separation - 0.2f, y, c.z}), 0.0f);
    for (int step = 0; step < 120; step++) MudPoolUpdate(*pool, FAR_PLAYER, 1.0f / 60.0f, &soil);
    // A released slot has no mass left, so the offset is recomputed from the body's starting mass
    // of 5.
    float offset = s.mass > 0.0f ? s.separation : 0.55f * std::cbrt(5.0f) * MUD_UNIT_SIZE;
    // Both halves have pressed clay into the soil, one on each side of the cut.
    EXPECT_GT(SoilHeight(soil, c.x - offset, c.z), 0.0f);
    EXPECT_GT(SoilHeight(soil, c.x + offset, c.z), 0.0f);
}

// A wave dies in one step, but its print grids are sampled a few per step afterwards: the soil
// it leaves must be exactly what bodies dying one at a time (grids sampled at death) leave, and
// no corpse may press clay before its grids exist.
uint64_t SoilFingerprint(const Soil &soil)
{
    // A 64-bit hash over every byte of the soil cells, taken one byte at a time (xor, then
    // multiply).
    uint64_t h = 1469598103934665603ull;
    const unsigned char *bytes = (const unsigned char *)soil.cells;
    for (size_t k = 0; k < (size_t)SOIL_CELL_COUNT * sizeof(SoilCell); k++) h = (h ^ bytes[k]) * 1099511628211ull;
    return h;
}

TEST_F(MudWoundsTest, AWaveClearedAtOncePressesTheSameSoilAsDeathsOneByOne)
{
    // Forty bodies on a 10 by 4 layout 6 units apart, x from -30 to 24 and z from -12 to 6, with
    // masses cycling from 1 to 9.
    auto place = [](MudPool &pool) {
        for (int k = 0; k < 40; k++) {
            int i = AddBody(pool, -30.0f + 6.0f * (float)(k % 10), -12.0f + 6.0f * (float)(k / 10), (float)(1 + k % 9));
            if (k % 4 == 1) {
                // A cavity in some of them, so their silhouettes are not plain.
                pool.slots[i].wounds.woundCount = 1;
                // Every fourth body, starting at k=1, gets one fixed cavity.
                pool.slots[i].wounds.cavities[0] = {0.4f, 0.3f, 0.2f, 0.45f};
            }
        }
    };
    for (float rate : {30.0f, 60.0f, 144.0f}) {
        SCOPED_TRACE(std::to_string((int)rate) + " Hz");
        float dt = 1.0f / rate;
        // One fingerprint for the wave cleared at once and one for deaths one by one.
        uint64_t prints[2] = {};
        for (int way = 0; way < 2; way++) {
            SoilReset(soil);
            auto pool = QuietPool();
            place(*pool);
            double expected = Ledger(*pool, soil);
            if (way == 0) {
                // Kills every body in one call; no body's grids are sampled yet, so all 40 wait.
                MudPoolClearWave(*pool);
                int waiting = 0;
                for (int i = 0; i < pool->count; i++) waiting += pool->slots[i].wounds.printsPending;
                EXPECT_EQ(waiting, 40) << "the step that clears the wave samples no grid";
            } else {
                // Each body dies through MudWoundsDie directly, with its grids sampled at death.
                for (int i = 0; i < pool->count; i++) {
                    MudSlot copy = pool->slots[i];
                    ASSERT_TRUE(MudWoundsDie(*pool, i, false, {0.0f, 0.0f, 0.0f, 0.0f}, copy, false));
                }
            }
            // Three seconds of steps at the current rate.
            for (int step = 0; step < (int)(3.0f / dt); step++) {
                MudPoolUpdate(*pool, FAR_PLAYER, dt, &soil);
                for (int i = 0; i < pool->count; i++) {
                    const MudSlot &s = pool->slots[i];
                    // A corpse that has put any clay in the soil must already have its grids.
                    if (s.state == MUD_CORPSE && s.wounds.depositedFraction > 0.0f) {
                        ASSERT_EQ(s.wounds.printsPending, 0) << "slot " << i << " pressed clay without its grids";
                    }
                }
                // The ledger holds at every step, not only at the end.
                ASSERT_LT(std::fabs(Ledger(*pool, soil) - expected) / expected, 1e-4) << "step " << step;
            }
            EXPECT_TRUE(Settled(*pool));
            prints[way] = SoilFingerprint(soil);
        }
        // Equal hashes of every soil byte mean both ways pressed the same soil.
        EXPECT_EQ(prints[0], prints[1]) << "the deferred grids pressed other soil";
    }
}

// [SECTION] Guards

TEST_F(MudWoundsTest, InvalidStrikesChangeNothing)
{
    auto pool = QuietPool();
    AddBody(*pool, 0.0f, 0.0f, 3.0f);
    for (const MudInvalidStrikeCase &c : MUD_INVALID_STRIKE_CASES) {
        SCOPED_TRACE(c.name);
        auto before = CopyPool(*pool);
        // An arbitrary pattern, so that any write to the mask shows.
        uint64_t mask = 0x5a5a0000ull;
        // False only when the cut's x is NaN; those cases are invalid only for the blade, so the
        // sphere and plasma checks skip them.
        bool sphereToo = c.cut.x == c.cut.x;  // the cut direction is the blade's alone
        if (sphereToo) {
            EXPECT_EQ(MudHitSphere(*pool, soil, c.from, c.to, c.radius, &mask), 0);
            // -1 from MudHitPlasma means no slot was hit.
            EXPECT_EQ(MudHitPlasma(*pool, c.from, c.to, c.radius, nullptr), -1);
        }
        EXPECT_EQ(MudHitBlade(*pool, soil, c.from, c.to, c.radius, c.cut, &mask), 0);
        EXPECT_EQ(mask, 0x5a5a0000ull);
        EXPECT_TRUE(SameBytes(*pool, *before));
        // No clay reached the soil from any invalid strike.
        EXPECT_EQ(SoilTotal(soil), 0.0);
    }
    // A NaN centre or an infinite radius pushes nobody.
    EXPECT_EQ(MudRepel(*pool, {NAN, 0.0f, 0.0f}, 5.0f, 4), 0);
    EXPECT_EQ(MudRepel(*pool, {0.0f, 0.0f, 0.0f}, INFINITY, 4), 0);
}

// [SECTION] Deaths and holds

TEST_F(MudWoundsTest, DeathRecordsPayByTheBodyKilled)
{
    struct Case {
        float mass;
        bool roller;
        uint32_t eyes, value;
    };
    // The expected reward doubles the mass for masses from 2 to 9 (4, 8, 14, 18), while mass 1
    // pays 1; a mass-1 body has 2 eyes, the heavier ones 1, and the roller 10.
    for (Case c : {Case{1.0f, false, 2, 1}, Case{2.0f, false, 1, 4}, Case{4.0f, false, 1, 8}, Case{7.0f, false, 1, 14},
                   Case{9.0f, false, 1, 18}, Case{1.0f, true, 10, 1}}) {
        SCOPED_TRACE("mass " + std::to_string(c.mass) + (c.roller ? " roller" : ""));
        auto pool = QuietPool();
        int i = AddBody(*pool, 0.0f, 0.0f, c.mass);
        pool->slots[i].roller = c.roller ? 1 : 0;
        MudHitSphere(*pool, soil, Top(pool->slots[i]), pool->slots[i].position, METEOR_RADIUS, nullptr);
        ASSERT_EQ(pool->deathCount, 1);
        const DeathRecord &r = pool->deaths[0];
        EXPECT_EQ(r.eyes, c.eyes);
        EXPECT_EQ(r.value, c.value);
        EXPECT_EQ(r.roller, c.roller ? 1 : 0);
        // The first eye sits higher than the record's centre.
        EXPECT_GT(r.eye0.y, r.center.y) << "eyes sit on the upper face";
        // Later strikes on the corpse add nothing.
        MudHitSphere(*pool, soil, Top(pool->slots[i]), pool->slots[i].position, METEOR_RADIUS, nullptr);
        EXPECT_EQ(pool->deathCount, 1);
    }

    // A full queue drops the record; the death itself happens.
    auto full = QuietPool();
    int i = AddBody(*full, 0.0f, 0.0f, 2.0f);
    // The queue is made to look full before the kill.
    full->deathCount = MUD_DEATH_CAPACITY;
    MudHitSphere(*full, soil, Top(full->slots[i]), full->slots[i].position, METEOR_RADIUS, nullptr);
    EXPECT_EQ(full->slots[i].state, MUD_CORPSE);
    // The count stays at capacity, so the record was dropped and not written past the end.
    EXPECT_EQ(full->deathCount, MUD_DEATH_CAPACITY);

    // A wave clear pays nothing and spares the bosses.
    auto wave = QuietPool();
    // Six bodies 4 units apart with masses 1 to 6; the last one is then made a boss with 10
    // health.
    for (int k = 0; k < 6; k++) AddBody(*wave, 4.0f * (float)k, 0.0f, 1.0f + (float)k);
    wave->slots[5].boss = 1;
    wave->slots[5].health = 10.0f;
    MudPoolClearWave(*wave);
    // A wave clear writes no death records.
    EXPECT_EQ(wave->deathCount, 0);
    for (int k = 0; k < 5; k++) EXPECT_EQ(wave->slots[k].state, MUD_CORPSE);
    EXPECT_EQ(wave->slots[5].state, MUD_WALKING);
}

TEST_F(MudWoundsTest, KilledHolderDropsItsBunAndAKilledBunFreesItsHolder)
{
    auto pool = QuietPool();
    // A mass-7 golem with a mass-1 bun 1.4 to its side.
    int g = AddBody(*pool, 0.0f, 0.0f, 7.0f);
    int b = AddBody(*pool, 1.4f, 0.0f, 1.0f);
    Hold(*pool, g, b);
    MudHitSphere(*pool, soil, Top(pool->slots[g]), pool->slots[g].position, METEOR_RADIUS, nullptr);
    ASSERT_EQ(pool->slots[g].state, MUD_CORPSE);
    // The dead holder's bun is thrown, no longer tied to a holder, and keeps its clay, with a
    // throw timer of 0.45.
    EXPECT_EQ(pool->slots[b].state, MUD_THROWN);
    EXPECT_EQ(pool->slots[b].holder, -1);
    EXPECT_GT(pool->slots[b].mass, 0.0f);
    EXPECT_NEAR(pool->slots[b].duration, 0.45f, 1e-6f);

    auto other = QuietPool();
    int g2 = AddBody(*other, 0.0f, 0.0f, 7.0f);
    int b2 = AddBody(*other, 1.4f, 0.0f, 1.0f);
    Hold(*other, g2, b2);
    // The golem is winding up a throw when its bun dies.
    other->slots[g2].state = MUD_THROW_WINDUP;
    MudHitSphere(*other, soil, Top(other->slots[b2]), other->slots[b2].position, METEOR_RADIUS, nullptr);
    ASSERT_EQ(other->slots[b2].state, MUD_CORPSE);
    EXPECT_EQ(other->slots[g2].heldBun, -1);
    EXPECT_EQ(other->slots[g2].state, MUD_THROW_FOLLOW);
    // The golem drops its reference to the bun, moves to the follow-through state and waits a
    // cooldown of 1.1.
    EXPECT_NEAR(other->slots[g2].cooldown, 1.1f, 1e-6f);
}

}  // namespace
