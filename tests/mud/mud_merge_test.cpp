// Mudling fusion: the clay ledger through fusions and their interruption, the compatibility
// rules with the director's caps, the fusion's length at several frame rates, limbs growing
// without a jump in height, and the fusing donor as the renderer sees it.
#include "mud/mud_merge.h"
#include "mud/mud_pack.h"
#include "mud/mud_pool.h"
#include "tests/mud/mud_fixture.h"
#include "dev/mud_attack_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mudtest;

namespace {

const Vector3 FAR_PLAYER = {60.0f, 0.0f, 60.0f};

// Builds the pool every test here starts from: NewPool(0) with attacks off, so only movement and
// fusion change the bodies. Merging keeps the value NewPool gives it, which the off-or-paused test
// has to clear by hand.
std::unique_ptr<MudPool> CalmPool()
{
    auto pool = NewPool(0);
    pool->attacksEnabled = 0;
    return pool;
}

// Places a body of `mass` touching slot `other` on its +x side.
int AddTouching(MudPool &pool, int other, float mass)
{
    const MudSlot &o = pool.slots[other];
    // Puts the centres the two radii apart plus 5 %, with the new body's radius taken at the unit
    // size. Example: a 4-mass body beside a new 2-mass one gives (1.0318 + 1.26 × 0.65) × 1.05 ≈
    // 1.94 m.
    float gap = (MudBodyRadius(o) + std::cbrt(mass) * MUD_UNIT_SIZE) * 1.05f;
    return AddBody(pool, o.position.x + gap, o.position.z, mass);
}

// Both totals must match the given values to a relative 1e-5, so a fusion may move clay and mass
// between bodies but may not create or lose any.
void ExpectLedger(const MudPool &pool, double mass, double clay, const char *what)
{
    EXPECT_NEAR(TotalMass(pool), mass, 1e-5 * mass) << what;
    EXPECT_NEAR(TotalClay(pool), clay, 1e-5 * clay) << what;
}

// Runs until slot `a` has finished a fusion (or `seconds` pass), checking both ledgers every
// frame; returns the slot that survived, -1 if none did.
int FuseAndCheck(MudPool &pool, float hz, float seconds, const char *what)
{
    // The totals are taken once, before the first update, and every later frame is compared
    // against them.
    double mass = TotalMass(pool), clay = TotalClay(pool);
    bool started = false;
    for (int f = 0; f < (int)(seconds * hz); f++) {
        MudPoolUpdate(pool, FAR_PLAYER, 1.0f / hz);
        ExpectLedger(pool, mass, clay, what);
        int fusing = 0, survivor = -1;
        for (int i = 0; i < pool.count; i++) {
            // Counts a body in either role of a fusion; a survivor and its donor make two.
            if (pool.slots[i].state == MUD_ABSORBING || pool.slots[i].state == MUD_ABSORBED) fusing++;
            // Keeps the highest-index live slot. That is the survivor as long as only one body is
            // left once the fusion ends, which holds for every arrangement in this file.
            if (pool.slots[i].mass > 0.0f && pool.slots[i].state != MUD_FREE) survivor = i;
        }
        started = started || fusing > 0;
        // Returns only after a fusion has been seen and none remain. If the fusion never starts,
        // or is still running when the time runs out, the loop ends and -1 comes back.
        if (started && fusing == 0) return survivor;
    }
    return -1;
}

TEST(MudMerge, ClayLedgerThroughFusionsAndAChainToAGolemOfNine)
{
    for (const MudFusionPairCase &c : MUD_FUSION_PAIR_CASES) {
        auto pool = CalmPool();
        int i = -1, j = -1;
        MudFusionPairArrange(*pool, c, &i, &j);
        ASSERT_GE(i, 0);
        ASSERT_GE(j, 0);
        // The two bodies get different materials so the mass-weighted means can be seen. The
        // expected values take the untouched fields as wetness 1 and dryness 0. Example: masses 1
        // and 3 give wetness (0.2 + 3) / 4 = 0.8 and dryness 1.5 / 4 = 0.375.
        pool->slots[i].wetness = 0.2f;
        pool->slots[j].dryness = 0.5f;
        int survivor = FuseAndCheck(*pool, 60.0f, 3.0f, "pair");
        ASSERT_GE(survivor, 0) << c.a << "+" << c.b;
        const MudSlot &s = pool->slots[survivor];
        // On equal masses the case's first body, slot i, is expected to survive.
        EXPECT_EQ(survivor, c.a >= c.b ? i : j) << "the heavier (or the lower slot) survives";
        EXPECT_EQ(s.mass, c.a + c.b);
        EXPECT_EQ(s.state, MUD_RESTING);
        EXPECT_EQ(pool->slots[survivor == i ? j : i].state, MUD_FREE);
        // The fused body is a walker outright (growth 1) once the combined mass reaches 4, and
        // keeps no walker growth below that.
        EXPECT_EQ(s.walkerGrowth, c.a + c.b >= 4.0f ? 1.0f : 0.0f);
        // Materials are mass-weighted means.
        float ma = c.a, mb = c.b;
        EXPECT_NEAR(s.wetness, (0.2f * ma + 1.0f * mb) / (ma + mb), 1e-6f);
        EXPECT_NEAR(s.dryness, 0.5f * mb / (ma + mb), 1e-6f);
    }

    // 1+1, then 2+2, walker + 3, golem of 7 + 2: each step's body takes the next one in.
    auto pool = CalmPool();
    // The first body is given size 0.62 instead of the unit size, so the final clay check can tell
    // whether each body's own clay is carried through every fusion.
    int body = AddBody(*pool, -20.0f, 30.0f, 1.0f, 0.62f);
    // The masses run 1+1 = 2, 2+2 = 4, 4+3 = 7 and 7+2 = 9. At each step the previous survivor
    // becomes `body`, and the next body is placed against it.
    for (float next : {1.0f, 2.0f, 3.0f, 2.0f}) {
        AddTouching(*pool, body, next);
        body = FuseAndCheck(*pool, 60.0f, 4.0f, "chain");
        ASSERT_GE(body, 0) << "fusion with " << next;
        // Let a walker settle before the next arrives.
        for (int f = 0; f < 30; f++) MudPoolUpdate(*pool, FAR_PLAYER, 1.0f / 60.0f);
    }
    const MudSlot &golem = pool->slots[body];
    EXPECT_EQ(golem.mass, 9.0f);
    EXPECT_EQ(golem.golemGrowth, 1.0f);
    // For mass 9 this is 1 / 2.0801 ≈ 0.4807.
    EXPECT_NEAR(golem.legNorm, 1.0f / std::cbrt(9.0f), 1e-6f);
    // The size follows from the clay: 1 x 0.62^3 + 8 x 0.65^3 of bodies, fused exactly.
    double clay = 0.62 * 0.62 * 0.62 + 8.0 * 0.65 * 0.65 * 0.65;
    // 0.62³ = 0.238328 and 8 × 0.65³ = 2.197, so the golem must hold 2.435328 of clay.
    EXPECT_NEAR(MudClayVolume(golem), clay, 1e-5 * clay);
}

TEST(MudMerge, InterruptionGivesEachBodyBackItsOwnClayAndGrowth)
{
    // Runs the interruption from each side, once with the survivor as the caller and once with the
    // donor.
    for (bool fromDonor : {false, true}) {
        auto pool = CalmPool();
        int a = AddBody(*pool, 0.0f, 30.0f, 4.0f);
        int b = AddTouching(*pool, a, 2.0f);
        pool->slots[b].wounds.removedVolume = 0.05f;  // clay a wound took stays lost
        pool->slots[b].wounds.woundCount = 1;
        // Both bodies are copied before any update, so each can be checked against its own state
        // from before the fusion.
        MudSlot before[2] = {pool->slots[a], pool->slots[b]};
        double mass = TotalMass(*pool), clay = TotalClay(*pool);
        // Half a second at 60 Hz is enough for the fusion to start and the survivor to swell, as
        // the two assertions below require.
        for (int f = 0; f < 30; f++) MudPoolUpdate(*pool, FAR_PLAYER, 1.0f / 60.0f);
        ASSERT_EQ(pool->slots[a].state, MUD_ABSORBING);
        ASSERT_GT(pool->slots[a].size, before[0].size) << "the survivor has swollen";
        MudMergeInterrupt(*pool, fromDonor ? b : a);
        ExpectLedger(*pool, mass, clay, "interrupted");
        for (int k = 0; k < 2; k++) {
            const MudSlot &s = pool->slots[k == 0 ? a : b];
            EXPECT_EQ(s.state, MUD_RESTING);
            EXPECT_EQ(s.partner, -1);
            EXPECT_EQ(s.presence, 1.0f);
            EXPECT_EQ(s.mass, before[k].mass);
            EXPECT_EQ(s.walkerGrowth, before[k].walkerGrowth);
            EXPECT_EQ(s.golemGrowth, before[k].golemGrowth);
            EXPECT_EQ(s.legLength, before[k].legLength);
            EXPECT_NEAR(MudClayVolume(s), MudClayVolume(before[k]), 1e-6f);
            EXPECT_NEAR(MudBodyScale(s), MudBodyScale(before[k]), 2e-6f) << "drawn at its own size";
            // The clay a wound took stays out of the restored body, as the ledger check shows, yet
            // each body comes back with no open wounds.
            EXPECT_EQ(s.wounds.woundCount, 0);
        }
        // Not fusing any more: a second interruption changes nothing.
        auto copy = CopyPool(*pool);
        MudMergeInterrupt(*pool, a);
        EXPECT_TRUE(SameBytes(*pool, *copy));
    }
}

TEST(MudMerge, ADonorLeftWithoutItsSurvivorRestsWithItsOwnClay)
{
    auto pool = CalmPool();
    int a = AddBody(*pool, 0.0f, 30.0f, 3.0f);
    int b = AddTouching(*pool, a, 1.0f);
    float clayB = MudClayVolume(pool->slots[b]);
    // A third of a second puts the donor into the absorbed state.
    for (int f = 0; f < 20; f++) MudPoolUpdate(*pool, FAR_PLAYER, 1.0f / 60.0f);
    ASSERT_EQ(pool->slots[b].state, MUD_ABSORBED);
    // The survivor is taken out of the fusion by something that forgot its donor.
    pool->slots[a].state = MUD_RESTING;
    pool->slots[a].partner = -1;
    // The survivor is moved 10 m away so it is no longer touching the donor it left behind.
    pool->slots[a].position.x -= 10.0f;
    // A single update has to notice the orphaned donor and restore it with full presence and its
    // own clay.
    MudPoolUpdate(*pool, FAR_PLAYER, 1.0f / 60.0f);
    EXPECT_NE(pool->slots[b].state, MUD_ABSORBED);
    EXPECT_EQ(pool->slots[b].presence, 1.0f);
    EXPECT_NEAR(MudClayVolume(pool->slots[b]), clayB, 1e-6f);
}

TEST(MudMerge, CompatibilityTable)
{
    for (const MudMergeCompatibilityCase &c : MUD_MERGE_COMPATIBILITY_CASES) {
        auto pool = CalmPool();
        int i = -1, j = -1;
        MudMergeCompatibilityArrange(*pool, c, &i, &j);
        EXPECT_EQ(MudMergeCompatible(*pool, i, j), c.fuse) << c.name;
        // Compatibility must not depend on which body is asked first.
        EXPECT_EQ(MudMergeCompatible(*pool, j, i), c.fuse) << c.name << " (either order)";
    }
    auto pool = CalmPool();
    int i = AddBody(*pool, 0.0f, 30.0f, 1.0f);
    // A body cannot fuse with itself.
    EXPECT_FALSE(MudMergeCompatible(*pool, i, i));
    // Slot 5 lies beyond the pool's count of 1, so the pair is refused.
    EXPECT_FALSE(MudMergeCompatible(*pool, i, 5));
}

TEST(MudMerge, DirectorCapsTheFormsFusionsMake)
{
    for (const MudMergeDirectorCase &c : MUD_MERGE_DIRECTOR_CASES) {
        auto pool = CalmPool();
        int i = -1, j = -1;
        MudMergeDirectorArrange(*pool, c, &i, &j);
        EXPECT_EQ(MudMergeCompatible(*pool, i, j), c.fuse) << c.name;
    }
    // Without a director the caps are open.
    auto pool = CalmPool();
    int i = AddBody(*pool, 0.0f, 30.0f, 2.0f);
    int j = AddBody(*pool, 2.0f, 30.0f, 2.0f);
    EXPECT_TRUE(MudMergeCompatible(*pool, i, j));
    // Two pairs of 2+2 with one walker wanted: the first fusion takes the only place.
    MudPoolSetDirector(*pool, 10, 1, 0);
    int k = AddBody(*pool, 0.0f, 40.0f, 2.0f);
    AddTouching(*pool, k, 2.0f);
    // Moves j to 1.4 m from i, well inside their combined radii of about 1.64 m, so both 2+2 pairs
    // touch.
    pool->slots[j].position.x = pool->slots[i].position.x + 1.4f;
    // One pairing pass with no update: only one survivor may start, because the first fusion uses
    // up the single walker place.
    MudMergePairing(*pool);
    int fusions = 0;
    for (int n = 0; n < pool->count; n++) fusions += pool->slots[n].state == MUD_ABSORBING;
    EXPECT_EQ(fusions, 1);
}

TEST(MudMerge, FusionLastsItsTimeAtEveryRateAndLimbsGrowWithoutAJump)
{
    for (float hz : {30.0f, 60.0f, 144.0f}) {
        auto pool = CalmPool();
        // 3 + 1 makes a mass-4 walker, so walker growth has to climb from 0 to 1 during the
        // fusion.
        int a = AddBody(*pool, 5.0f, 30.0f, 3.0f);
        AddTouching(*pool, a, 1.0f);
        StateLog log{};
        float lastGrowth = 0.0f, lastY = pool->slots[a].position.y, worstJump = 0.0f;
        for (int f = 0; f < (int)(2.5f * hz); f++) {
            MudPoolUpdate(*pool, FAR_PLAYER, 1.0f / hz);
            const MudSlot &s = pool->slots[a];
            // The state is logged at the end of each frame, which is (f + 1) / hz seconds.
            log.Note(s.state, (f + 1) / (double)hz);
            EXPECT_GE(s.walkerGrowth, lastGrowth) << "legs only grow";
            lastGrowth = s.walkerGrowth;
            // Vertical speed: a jump would not shrink with the step.
            if (f > 0) worstJump = std::fmax(worstJump, std::fabs(s.position.y - lastY) * hz);
            lastY = s.position.y;
        }
        // The time spent absorbing has to match the fusion length to within one frame, e.g. ±0.033
        // s at 30 Hz.
        EXPECT_NEAR(log.Span(MUD_ABSORBING), MUD_FUSION_SECONDS, 1.0 / hz + 1e-4) << hz << " Hz";
        EXPECT_EQ(lastGrowth, 1.0f);
        EXPECT_LT(worstJump, 3.0f) << "the centre moves smoothly at " << hz << " Hz";
    }
}

TEST(MudMerge, NothingFusesWhileMergingIsOffOrPaused)
{
    auto pool = CalmPool();
    int a = AddBody(*pool, 5.0f, 30.0f, 1.0f);
    AddTouching(*pool, a, 1.0f);
    // Merging is turned off before the first update, so the touching pair never starts fusing.
    pool->mergeEnabled = 0;
    for (int f = 0; f < 120; f++) MudPoolUpdate(*pool, FAR_PLAYER, 1.0f / 60.0f);
    for (int i = 0; i < pool->count; i++) EXPECT_EQ(pool->slots[i].mass, 1.0f);

    pool = CalmPool();
    a = AddBody(*pool, 5.0f, 30.0f, 1.0f);
    AddTouching(*pool, a, 1.0f);
    // A third of a second starts the fusion before the pause checks.
    for (int f = 0; f < 20; f++) MudPoolUpdate(*pool, FAR_PLAYER, 1.0f / 60.0f);
    ASSERT_EQ(pool->slots[a].state, MUD_ABSORBING);
    auto copy = CopyPool(*pool);
    // Every step that is zero, negative, NaN or infinite must leave the whole pool exactly as it
    // was.
    for (float dt : {0.0f, -0.1f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        MudPoolUpdate(*pool, FAR_PLAYER, dt);
    EXPECT_TRUE(SameBytes(*pool, *copy)) << "a paused fusion does not advance";

    // The fusion step itself: a frozen, reversed or broken step neither rewinds nor poisons it.
    const float inf = std::numeric_limits<float>::infinity();
    for (float dt : {0.0f, -0.1f, -inf, std::numeric_limits<float>::quiet_NaN(), inf}) {
        // Calls the fusion step straight on the survivor, bypassing the pool update, so its own
        // guard against bad steps is what gets tested.
        MudMergeStep(*pool, a, dt);
        EXPECT_TRUE(SameBytes(*pool, *copy)) << "a fusion step of " << dt << " s changes nothing";
    }
}

TEST(MudMerge, TheFusingDonorIsPackedFadingIntoTheSurvivor)
{
    auto pool = CalmPool();
    int a = AddBody(*pool, 5.0f, 30.0f, 4.0f);
    int b = AddTouching(*pool, a, 2.0f);
    // 32 frames leave the donor part-way through its fade, as the presence bounds below check.
    for (int f = 0; f < 32; f++) MudPoolUpdate(*pool, FAR_PLAYER, 1.0f / 60.0f);
    ASSERT_EQ(pool->slots[a].state, MUD_ABSORBING);
    const MudSlot &donor = pool->slots[b];
    EXPECT_GT(donor.presence, 0.0f);
    EXPECT_LT(donor.presence, 1.0f);
    auto record = std::make_unique<MudPackRecord>();
    // Packs the pool for one view. The checks below read the survivor's entries in the merge
    // arrays and the donor's own entries.
    MudPack(*pool, *record, {5.0f, 30.0f, 50.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.6f, -0.8f}, 20.0f, 16.0f / 9.0f);
    Vector4 body = record->a.mudMergeBodies[a];
    // The survivor's merge entry carries the donor's position and drawn scale.
    EXPECT_EQ(body.x, donor.position.x);
    EXPECT_EQ(body.z, donor.position.z);
    EXPECT_FLOAT_EQ(body.w, MudBodyScale(donor));
    EXPECT_EQ(record->a.mudMergeShapes[a].y, donor.scale.y);
    // The survivor's walker record holds the donor's slot number plus one.
    EXPECT_EQ(record->b.mudWalkers[a].w, (float)(b + 1));
    // The donor's own state and walker entries are zeroed.
    EXPECT_EQ(record->a.mudStates[b].y, 0.0f) << "the donor itself is not drawn with eyes";
    EXPECT_EQ(record->b.mudWalkers[b].z, 0.0f);
}

}  // namespace
