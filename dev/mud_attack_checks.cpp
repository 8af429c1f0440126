// Developer modes of mudling fusion and attacks: self-checks over the scripted scenes and two
// headless crowd benchmarks.
//
// Index
//   [SECTION] Helpers
//   [SECTION] Merge
//   [SECTION] Evolution
//   [SECTION] Attack
//   [SECTION] Golem
//   [SECTION] Golem contact
//   [SECTION] Benchmarks
#include "dev/mud_attack_checks.h"

#include "dev/dev_check.h"
#include "dev/mud_attack_scenes.h"
#include "mud/mud_attack.h"
#include "mud/mud_gait.h"
#include "mud/mud_golem.h"
#include "mud/mud_merge.h"
#include "mud/mud_pool.h"
#include "common/maths.h"
#include "world/arena.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

// [SECTION] Helpers

static const float RATES[3] = {30.0f, 60.0f, 144.0f};

// Each check builds its own pool on the heap, reset with 0, so no check sees another's slots.
static std::unique_ptr<MudPool> NewPool()
{
    auto pool = std::make_unique<MudPool>();
    MudPoolReset(*pool, 0);
    return pool;
}

// Horizontal distance in the XZ plane, ignoring height.
static float DistanceXZ(Vector3 a, Vector3 b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z)); }

// Sums only slots below count with positive mass that are not MUD_FREE. It adds in double so the
// 1e-5 relative ledger checks are not swamped by float rounding in the sum.
static double TotalMass(const MudPool &pool)
{
    double sum = 0.0;
    for (int i = 0; i < pool.count; i++)
        if (pool.slots[i].mass > 0.0f && pool.slots[i].state != MUD_FREE) sum += pool.slots[i].mass;
    return sum;
}

// Same filter as TotalMass, summing MudClayVolume instead of mass.
static double TotalClay(const MudPool &pool)
{
    double sum = 0.0;
    for (int i = 0; i < pool.count; i++)
        if (pool.slots[i].mass > 0.0f && pool.slots[i].state != MUD_FREE) sum += MudClayVolume(pool.slots[i]);
    return sum;
}

// The tolerance is inclusive.
static bool Near(double value, double expected, double tolerance) { return std::fabs(value - expected) <= tolerance; }

// Seconds a slot spends in its first visit of `state` over `seconds` of updates at `hz`; the
// player is scene.dodge while the subject winds up or strikes, else scene.player.
static double TimeIn(MudPool &pool, const MudScene &scene, int slot, int state, float hz, float seconds)
{
    // Every update is given scene.player. entered is the time at the end of the first update that
    // shows the state. The span ends at the first later update that shows another state. It
    // returns -1 if the state is never entered, or never left, within the horizon.
    double entered = -1.0, time = 0.0;
    // The frame count is truncated, so a 3 s horizon at 144 Hz runs 432 updates.
    for (int f = 0; f < (int)(seconds * hz); f++) {
        MudPoolUpdate(pool, scene.player, 1.0f / hz);
        time += 1.0 / hz;
        int now = pool.slots[slot].state;
        if (now == state && entered < 0.0) entered = time;
        if (now != state && entered >= 0.0) return time - entered;
    }
    return -1.0;
}

// Runs a scene at every rate and checks the time of one phase.
static bool PhaseAtEveryRate(MudScene (*setup)(MudPool &), int state, float seconds, float horizon)
{
    for (float hz : RATES) {
        auto pool = NewPool();
        MudScene scene = setup(*pool);
        double span = TimeIn(*pool, scene, scene.subject, state, hz, horizon);
        // One frame plus 1e-4 of slack, for example 0.0334 s at 30 Hz. A phase that never ended
        // returns -1 and fails.
        if (!Near(span, seconds, 1.0 / hz + 1e-4)) {
            // Indented like a sub-line of the check's own line, and printed only for the first
            // rate that fails.
            printf("     state %d lasted %.4f s at %.0f Hz, expected %.4f\n", state, span, hz, seconds);
            return false;
        }
    }
    return true;
}

// [SECTION] Merge

// A player far from every fusion scene: nobody dashes, nobody turns.
static const Vector3 FAR_PLAYER = {60.0f, 0.0f, 60.0f};

// A calm pool: no attacks, so the fusions are all that happens.
static void CalmReset(MudPool &pool)
{
    MudPoolReset(pool, 0);
    // With attacks off, fusion is the only thing that changes state in the scene.
    pool.attacksEnabled = 0;
}

// Places a body of `mass` touching slot `other` on its +x side.
static int AddTouching(MudPool &pool, int other, float mass)
{
    const MudSlot &o = pool.slots[other];
    // Puts the bodies 5% beyond the sum of the two radii, taking the new body's radius as
    // cbrt(mass) × MUD_UNIT_SIZE. For mass 8 that radius is 2 × MUD_UNIT_SIZE.
    float gap = (MudBodyRadius(o) + std::cbrt(mass) * MUD_UNIT_SIZE) * 1.05f;
    return MudSceneAddBody(pool, o.position.x + gap, o.position.z, mass, MUD_UNIT_SIZE);
}

void MudFusionPairArrange(MudPool &pool, const MudFusionPairCase &c, int *i, int *j)
{
    CalmReset(pool);
    *i = MudSceneAddBody(pool, 10.0f, 10.0f, c.a, 0.6f);
    *j = *i >= 0 ? AddTouching(pool, *i, c.b) : -1;
}

void MudMergeCompatibilityArrange(MudPool &pool, const MudMergeCompatibilityCase &c, int *i, int *j)
{
    CalmReset(pool);
    *i = MudSceneAddBody(pool, 0.0f, 30.0f, c.a, MUD_UNIT_SIZE);
    *j = MudSceneAddBody(pool, 2.0f, 30.0f, c.b, MUD_UNIT_SIZE);
    // Both bodies are 2 m apart on x at z 30, and each setup changes one of them or the pool
    // before the compatibility query.
    if (*i < 0 || *j < 0) return;
    MudSlot &si = pool.slots[*i], &sj = pool.slots[*j];
    switch (c.setup) {
    case MUD_MERGE_BOSS:
        si.boss = 1;
        si.health = 24.0f;
        break;
    case MUD_MERGE_ROLLER: sj.roller = 1; break;
    case MUD_MERGE_OFF: pool.mergeEnabled = 0; break;
    case MUD_MERGE_DASHING: sj.state = MUD_DASH; break;
    case MUD_MERGE_HELD: sj.state = MUD_HELD; break;
    // An obstacle at x 1 sits midway between the two bodies.
    case MUD_MERGE_SHUTTLE_BETWEEN: MudPoolSetObstacle(pool, {1.0f, 0.0f, 30.0f}, 0.3f, 3.55f, true); break;
    case MUD_MERGE_FOLLOWER: {
        // A third body is made a boss gatherer and set as j's leader. If no slot is free it is
        // skipped, and j keeps no leader.
        int g = MudSceneAddBody(pool, 20.0f, 30.0f, 1.0f, MUD_UNIT_SIZE);
        if (g < 0) break;
        pool.slots[g].boss = pool.slots[g].gatherer = 1;
        pool.slots[g].health = 24.0f;
        pool.slots[*j].leader = g;
        break;
    }
    case MUD_MERGE_PLAIN: break;
    }
}

void MudMergeDirectorArrange(MudPool &pool, const MudMergeDirectorCase &c, int *i, int *j)
{
    CalmReset(pool);
    *i = MudSceneAddBody(pool, 0.0f, 30.0f, c.a, MUD_UNIT_SIZE);
    *j = MudSceneAddBody(pool, 2.0f, 30.0f, c.b, MUD_UNIT_SIZE);
    // The extra walkers of mass 4 stand 4 m apart from x -20 leftward, far from the pair, so they
    // count toward the director's caps without joining the fusion.
    for (int k = 0; k < c.otherWalkers; k++) MudSceneAddBody(pool, -20.0f - 4.0f * (float)k, 30.0f, 4.0f, MUD_UNIT_SIZE);
    MudPoolSetDirector(pool, c.buns, c.walkers, c.golems);
}

// Fuses the pair on the pool, checking both ledgers in every frame; the survivor or -1.
static int FuseChecked(MudPool &pool, Vector3 player, float hz, bool *ledger)
{
    // Snapshots both totals, then on every frame requires them within a relative 1e-5. It only
    // ever clears *ledger, so the caller must start it true. The fusion counts as done on the
    // first frame after some slot was MUD_ABSORBING when none is. It returns the highest-index
    // living slot, which is the survivor once the pair is one body, or -1 if no fusion starts and
    // ends within 4 s.
    double mass = TotalMass(pool), clay = TotalClay(pool);
    bool started = false;
    for (int f = 0; f < (int)(4.0f * hz); f++) {
        MudPoolUpdate(pool, player, 1.0f / hz);
        if (!Near(TotalMass(pool), mass, 1e-5 * mass) || !Near(TotalClay(pool), clay, 1e-5 * clay)) *ledger = false;
        int fusing = 0, alive = -1;
        for (int i = 0; i < pool.count; i++) {
            fusing += pool.slots[i].state == MUD_ABSORBING;
            if (pool.slots[i].mass > 0.0f && pool.slots[i].state != MUD_FREE) alive = i;
        }
        started = started || fusing > 0;
        if (started && fusing == 0) return alive;
    }
    return -1;
}

static bool CheckLedgerPair(const MudFusionPairCase &c)
{
    auto pool = NewPool();
    int i = -1, j = -1;
    MudFusionPairArrange(*pool, c, &i, &j);
    if (i < 0 || j < 0) return false;
    bool ledger = true;
    int survivor = FuseChecked(*pool, FAR_PLAYER, 60.0f, &ledger);
    // Exact float equality: the survivor's mass must be the plain sum a + b.
    return ledger && survivor >= 0 && pool->slots[survivor].mass == c.a + c.b;
}

// Fuses 1 + 1, then places bodies of 2, 3 and 2 touching the current survivor one at a time, each
// placed beside it as AddTouching does. The end is 1 + 1 + 2 + 3 + 2 = 9, with full golem growth
// and the ledger held through all four fusions.
static bool CheckChain()
{
    auto pool = NewPool();
    MudScene scene = MudSceneFusion(*pool, 1.0f, 1.0f);
    bool ledger = true;
    int body = FuseChecked(*pool, scene.player, 60.0f, &ledger);
    for (float next : {2.0f, 3.0f, 2.0f}) {
        if (body < 0) return false;
        const MudSlot &s = pool->slots[body];
        float gap = (MudBodyRadius(s) + std::cbrt(next) * MUD_UNIT_SIZE) * 1.05f;
        MudSceneAddBody(*pool, s.position.x + gap, s.position.z, next, MUD_UNIT_SIZE);
        body = FuseChecked(*pool, scene.player, 60.0f, &ledger);
    }
    return ledger && body >= 0 && pool->slots[body].mass == 9.0f && pool->slots[body].golemGrowth == 1.0f;
}

static bool CheckInterruption()
{
    auto pool = NewPool();
    MudScene scene = MudSceneFusion(*pool, 4.0f, 2.0f);
    // The other body carries a wound, so the clay volume differs from what its mass alone would
    // give, and the ledger must keep that difference.
    pool->slots[scene.other].wounds.removedVolume = 0.04f;
    double mass = TotalMass(*pool), clay = TotalClay(*pool);
    float scaleA = MudBodyScale(pool->slots[scene.subject]), scaleB = MudBodyScale(pool->slots[scene.other]);
    // Half a second at 60 Hz is inside the 1.05 s fusion, so the interruption falls in
    // mid-absorption. The check fails early if absorbing has not begun by then.
    for (int f = 0; f < 30; f++) MudPoolUpdate(*pool, scene.player, 1.0f / 60.0f);
    if (pool->slots[scene.subject].state != MUD_ABSORBING) return false;
    MudMergeInterrupt(*pool, scene.other);
    const MudSlot &a = pool->slots[scene.subject], &b = pool->slots[scene.other];
    return Near(TotalMass(*pool), mass, 1e-5 * mass) && Near(TotalClay(*pool), clay, 1e-5 * clay) &&
           a.state == MUD_RESTING && b.state == MUD_RESTING && Near(MudBodyScale(a), scaleA, 1e-5) &&
           Near(MudBodyScale(b), scaleB, 1e-5);
}

static bool CheckCompatibility(const MudMergeCompatibilityCase &c)
{
    auto pool = NewPool();
    int i = -1, j = -1;
    MudMergeCompatibilityArrange(*pool, c, &i, &j);
    // The query is asked both ways round, so an answer that depends on slot order fails.
    return i >= 0 && j >= 0 && MudMergeCompatible(*pool, i, j) == c.fuse && MudMergeCompatible(*pool, j, i) == c.fuse;
}

static bool CheckDirectorCap(const MudMergeDirectorCase &c)
{
    auto pool = NewPool();
    int i = -1, j = -1;
    MudMergeDirectorArrange(*pool, c, &i, &j);
    // Only one order is asked for the director's caps.
    return i >= 0 && j >= 0 && MudMergeCompatible(*pool, i, j) == c.fuse;
}

// Without a director the caps are open.
static bool CheckNoDirector()
{
    auto pool = NewPool();
    MudScene scene = MudSceneFusion(*pool, 2.0f, 2.0f);
    return MudMergeCompatible(*pool, scene.subject, scene.other);
}

// An adapter with the setup signature PhaseAtEveryRate takes, fixing the masses at 3 and 1.
static MudScene FusionThreeOne(MudPool &pool) { return MudSceneFusion(pool, 3.0f, 1.0f); }

int DevTestMerge()
{
    DevCheckTally tally{};
    for (const MudFusionPairCase &c : MUD_FUSION_PAIR_CASES)
        DevCheckf(tally, CheckLedgerPair(c), "ledger: mass and clay constant to 1e-5 through %g+%g", c.a, c.b);
    DevCheck(tally, CheckChain(), "ledger: a chain 1+1, +2, +3, +2 ends in one golem of 9 with the clay of all");
    DevCheck(tally, CheckInterruption(), "interruption: both bodies rest with their own clay and drawn size");
    for (const MudMergeCompatibilityCase &c : MUD_MERGE_COMPATIBILITY_CASES)
        DevCheckf(tally, CheckCompatibility(c), "compatibility, %s: %s, in either order", c.name, c.fuse ? "fuses" : "does not fuse");
    DevCheck(tally, CheckNoDirector(), "director: without one the caps are open");
    for (const MudMergeDirectorCase &c : MUD_MERGE_DIRECTOR_CASES)
        DevCheckf(tally, CheckDirectorCap(c), "director, %s", c.name);
    DevCheck(tally, PhaseAtEveryRate(FusionThreeOne, MUD_ABSORBING, MUD_FUSION_SECONDS, 3.0f),
          "timing: a fusion lasts 1.05 s within one frame at 30, 60 and 144 Hz");
    return DevCheckFinish(tally);
}

// [SECTION] Evolution

// A fusion of massA + massB: growth only rises, the body's vertical speed stays bounded, and
// the limbs' visibility grows with it.
static bool GrowsSmoothly(float massA, float massB, bool arms)
{
    // s is a reference to the live slot, so it sees each update. Growth and the limb visibility
    // from the leg or arm pose must never fall from one frame to the next; the -1 starting values
    // let the first frame pass. After 2 s, growth must be exactly 1 and the vertical speed
    // estimate |Δy| × hz must stay at or under 3 m/s.
    for (float hz : RATES) {
        auto pool = NewPool();
        MudScene scene = MudSceneFusion(*pool, massA, massB);
        const MudSlot &s = pool->slots[scene.subject];
        float lastGrowth = -1.0f, lastVisibility = -1.0f, lastY = s.position.y, fastest = 0.0f;
        for (int f = 0; f < (int)(2.0f * hz); f++) {
            MudPoolUpdate(*pool, scene.player, 1.0f / hz);
            float growth = arms ? s.golemGrowth : s.walkerGrowth;
            bool valid = false;
            float visibility = arms ? MudGolemArmPose(s, &valid).visibility : MudGaitLegPose(s, &valid).visibility;
            if (growth < lastGrowth || visibility < lastVisibility) return false;
            lastGrowth = growth;
            lastVisibility = visibility;
            fastest = std::fmax(fastest, std::fabs(s.position.y - lastY) * hz);
            lastY = s.position.y;
        }
        if (lastGrowth != 1.0f || fastest > 3.0f) {
            printf("     growth %.3f, fastest vertical speed %.2f m/s at %.0f Hz\n", lastGrowth, fastest, hz);
            return false;
        }
    }
    return true;
}

static bool CheckWalksAfterwards()
{
    auto pool = NewPool();
    MudScene scene = MudSceneFusion(*pool, 2.0f, 2.0f);
    // Three seconds at 60 Hz covers the fusion and the rest that follows it.
    for (int f = 0; f < 180; f++) MudPoolUpdate(*pool, scene.player, 1.0f / 60.0f);
    const MudSlot &s = pool->slots[scene.subject];
    return s.mass == 4.0f && s.state == MUD_WALKING && s.stepDistance > 0.0f;
}

int DevTestEvolution()
{
    DevCheckTally tally{};
    DevCheck(tally, GrowsSmoothly(3.0f, 1.0f, false), "walker: 3+1 grows legs from 0 to 1 with no jump, at 30/60/144 Hz");
    DevCheck(tally, GrowsSmoothly(2.0f, 2.0f, false), "walker: 2+2 the same");
    DevCheck(tally, GrowsSmoothly(5.0f, 2.0f, true), "golem: 5+2 grows its torso and arms from 0 to 1 with no jump");
    DevCheck(tally, CheckWalksAfterwards(), "walker: a fused walker walks after its rest");
    return DevCheckFinish(tally);
}

// [SECTION] Attack

struct DashRecord {
    // locked and planned are taken when the dash begins and end when recovery begins. activeRuns
    // counts rising edges of dashActive, and activeFrames counts the frames it is set.
    Vector3 locked, end;
    int activeRuns, activeFrames;
    float planned;
};

static DashRecord RunDash(float hz, bool dodge)
{
    DashRecord record{};
    auto pool = NewPool();
    MudScene scene = MudSceneDash(*pool);
    const MudSlot &s = pool->slots[scene.subject];
    bool was = false;
    for (int f = 0; f < (int)(4.0f * hz); f++) {
        int before = s.state;
        bool locked = s.state == MUD_DASH_WINDUP || s.state == MUD_DASH;
        // While dodging, the player jumps to scene.dodge only during windup and dash, the phases
        // in which the target is meant to be locked.
        MudPoolUpdate(*pool, dodge && locked ? scene.dodge : scene.player, 1.0f / hz);
        if (s.state == MUD_DASH && before != MUD_DASH) {
            record.locked = s.lockedTarget;
            record.planned = s.dashDuration;
        }
        if (s.state == MUD_DASH_RECOVERY && before != MUD_DASH_RECOVERY) record.end = s.position;
        record.activeFrames += s.dashActive;
        record.activeRuns += s.dashActive && !was;
        was = s.dashActive;
    }
    return record;
}

static bool CheckDash()
{
    for (float hz : RATES) {
        DashRecord r = RunDash(hz, false);
        // The frames the planned duration covers. For 0.70 s at 60 Hz that is 42. The 1e-3 stops
        // an exact 42.0000x from rounding up to 43. The check then accepts 42 or 43 active frames.
        int frames = (int)std::ceil(r.planned * hz - 1e-3f);
        if (!Near(DistanceXZ(r.end, r.locked), MUD_DASH_OVERRUN, 0.01) || r.activeRuns != 1 || r.activeFrames < frames ||
            r.activeFrames > frames + 1 || !Near(r.planned, 0.70, 0.02)) {
            printf("     %.0f Hz: end %.3f m past, %d latch runs, %d frames, %.3f s\n", hz, DistanceXZ(r.end, r.locked),
                   r.activeRuns, r.activeFrames, r.planned);
            return false;
        }
    }
    return true;
}

static bool CheckDodge()
{
    DashRecord r = RunDash(60.0f, true);
    // Both the locked spot and the end point must stay on x 0 even though the player moved to the
    // dodge position.
    return Near(r.locked.x, 0.0, 1e-4) && Near(r.end.x, 0.0, 0.02);
}

static bool CheckKick()
{
    for (float hz : RATES) {
        auto pool = NewPool();
        MudScene scene = MudSceneKick(*pool);
        const MudSlot &s = pool->slots[scene.subject];
        // spans is indexed by state minus MUD_KICK_WINDUP, so windup, strike and recovery must be
        // consecutive values. Only the first visit of each phase is recorded, measured from the
        // previous state change, with the first one measured from time 0.
        int legs[2] = {-1, -1}, kicks = 0;
        double entered = 0.0, time = 0.0, spans[3] = {-1, -1, -1};
        int lastState = s.state;
        for (int f = 0; f < (int)(4.0f * hz); f++) {
            MudPoolUpdate(*pool, scene.player, 1.0f / hz);
            time += 1.0 / hz;
            if (s.state == lastState) continue;
            if (lastState >= MUD_KICK_WINDUP && lastState <= MUD_KICK_RECOVERY && spans[lastState - MUD_KICK_WINDUP] < 0.0)
                spans[lastState - MUD_KICK_WINDUP] = time - entered;
            if (s.state == MUD_KICK_WINDUP && kicks < 2) legs[kicks++] = s.kickLeg;
            entered = time;
            lastState = s.state;
        }
        const float expected[3] = {MUD_KICK_WINDUP_SECONDS, MUD_KICK_STRIKE_SECONDS, MUD_KICK_RECOVERY_SECONDS};
        for (int k = 0; k < 3; k++)
            if (!Near(spans[k], expected[k], 1.0 / hz + 1e-4)) return false;
        // The first two windups must pick different legs.
        if (kicks < 2 || legs[0] == legs[1]) return false;
    }
    return true;
}

static bool CheckBoss()
{
    auto pool = NewPool();
    MudScene scene = MudSceneBossAttacks(*pool);
    if (scene.subject < 0) return false;
    const MudSlot &s = pool->slots[scene.subject];
    float apex = 0.0f, crossing = 0.0f;
    bool leapFirst = false, dashed = false;
    // Twelve seconds at 144 Hz. The apex is the highest point above the slot's rest height during
    // any leap. leapFirst is set only if a leap begins before the first dash.
    for (int f = 0; f < 144 * 12; f++) {
        int before = s.state;
        MudPoolUpdate(*pool, scene.player, 1.0f / 144.0f);
        if (s.state == MUD_BOSS_LEAP) apex = std::fmax(apex, s.position.y - MudRestHeight(s, s.scale.y));
        if (s.state == MUD_BOSS_LEAP && before != MUD_BOSS_LEAP && !dashed) leapFirst = true;
        if (s.state == MUD_DASH && before != MUD_DASH) {
            dashed = true;
            crossing = DistanceXZ(s.dashFrom, s.dashTo);
        }
    }
    printf("     leap apex %.3f m above the rest height, dash of %.2f m\n", apex, crossing);
    return leapFirst && Near(apex, MUD_LEAP_APEX, 0.01) && crossing >= MUD_BOSS_DASH_LENGTH;
}

static bool CheckBossThroughBuns()
{
    auto pool = NewPool();
    MudScene scene = MudSceneBossAttacks(*pool);
    if (scene.subject < 0) return false;
    MudSlot &boss = pool->slots[scene.subject];
    // bossDashes is set to 1 before any update.
    boss.bossDashes = 1;
    int buns[6];
    for (int k = 0; k < 6; k++) {
        // Six buns from x -5.5 to 7.5, 2.6 m apart, alternating z 0 and 0.3, each given a cooldown
        // of 100.
        buns[k] = MudSceneAddBody(*pool, -5.5f + 2.6f * (float)k, 0.3f * (float)(k % 2), 1.0f, MUD_UNIT_SIZE);
        pool->slots[buns[k]].cooldown = 100.0f;
    }
    float planned = -1.0f;
    double entered = -1.0, span = -1.0;
    for (int f = 0; f < 240; f++) {
        int before = boss.state;
        MudPoolUpdate(*pool, scene.player, 1.0f / 60.0f);
        if (boss.state == MUD_DASH && before != MUD_DASH) {
            planned = boss.dashDuration;
            entered = f;
        }
        // The span is counted in frames from the frame the dash appears to the frame it is gone.
        // It must match the planned duration within one frame, so a dash cut short by a bun fails.
        if (before == MUD_DASH && boss.state != MUD_DASH && span < 0.0) span = (f - entered) / 60.0;
    }
    return planned > 0.0f && Near(span, planned, 1.0 / 60.0 + 1e-4);
}

static bool CheckPause()
{
    auto pool = NewPool();
    MudSceneCrowd(*pool, MUD_CROWD_MIXED);
    pool->mergeEnabled = 1;
    // Five seconds of a mixed crowd with merging on brings the pool into busy states before the
    // byte snapshot.
    for (int f = 0; f < 300; f++) MudPoolUpdate(*pool, {0.0f, 0.0f, 0.0f}, 1.0f / 60.0f);
    auto copy = std::make_unique<MudPool>();
    memcpy(copy.get(), pool.get(), sizeof(MudPool));
    // A zero, negative, NaN or infinite step must leave every byte of the pool, padding included,
    // as it was.
    for (float dt : {0.0f, -1.0f, NAN, INFINITY}) MudPoolUpdate(*pool, {0.0f, 0.0f, 0.0f}, dt);
    return memcmp(copy.get(), pool.get(), sizeof(MudPool)) == 0;
}

// An adapter giving MudSceneDash the setup signature PhaseAtEveryRate expects.
static MudScene Dash(MudPool &pool) { return MudSceneDash(pool); }

int DevTestAttack()
{
    DevCheckTally tally{};
    DevCheck(tally, PhaseAtEveryRate(Dash, MUD_DASH_WINDUP, MUD_DASH_WINDUP_SECONDS, 3.0f), "dash: windup 1.15 s at 30/60/144 Hz");
    DevCheck(tally, CheckDash(), "dash: 5 m bun dashes ~0.70 s, ends 2 m past the locked spot, one latch run, at 30/60/144 Hz");
    DevCheck(tally, CheckDodge(), "dash: a dodging player is not followed; the dash keeps its line");
    DevCheck(tally, PhaseAtEveryRate(Dash, MUD_DASH_RECOVERY, MUD_DASH_RECOVERY_SECONDS, 4.0f), "dash: recovery 0.68 s");
    DevCheck(tally, CheckKick(), "kick: 0.75 / 0.2 / 0.45 s at 30/60/144 Hz, legs alternate");
    DevCheck(tally, CheckBoss(), "boss 0: a leap to a 6.5 m apex first, then a dash of at least 18 m");
    DevCheck(tally, CheckBossThroughBuns(), "boss 0: its dash passes through six buns without being cut");
    DevCheck(tally, CheckPause(), "pause: dt 0, -1, NaN, inf leave a pool of attackers byte-identical");
    return DevCheckFinish(tally);
}

// [SECTION] Golem

struct ThrowRecord {
    // The phase spans start at -1 so a phase never seen shows up. flightPlanned, locked and
    // landing are taken at the frame the bun goes from held to thrown.
    Vector3 locked, landing, puddle;
    bool released;
    double grab, windup, follow, flight, flightPlanned, puddleTime, reassembly;
    float massBefore, sizeBefore, massAfter, sizeAfter;
};

static ThrowRecord RunThrow(float dt, float seconds)
{
    ThrowRecord r{};
    r.grab = r.windup = r.follow = r.flight = r.puddleTime = r.reassembly = -1.0;
    auto pool = NewPool();
    MudScene scene = MudSceneGolemThrow(*pool);
    const MudSlot &G = pool->slots[scene.subject], &B = pool->slots[scene.other];
    r.massBefore = B.mass;
    r.sizeBefore = B.size;
    double time = 0.0, golemEntered = 0.0, bunEntered = 0.0;
    // The step count is rounded, so 6 s at 1/144 s runs 864 updates.
    for (int f = 0; f < (int)(seconds / dt + 0.5f); f++) {
        int g0 = G.state, b0 = B.state;
        // The player jumps to the dodge position once the golem holds this bun or the bun is
        // flying, so the throw has to keep its locked spot.
        bool locked = G.heldBun == scene.other || B.state == MUD_THROWN;
        MudPoolUpdate(*pool, locked ? scene.dodge : scene.player, dt);
        time += dt;
        if (G.state != g0) {
            // Each golem phase is measured from its previous state change, with the first measured
            // from time 0.
            double span = time - golemEntered;
            if (g0 == MUD_GRAB && r.grab < 0) r.grab = span;
            if (g0 == MUD_THROW_WINDUP && r.windup < 0) r.windup = span;
            if (g0 == MUD_THROW_FOLLOW && r.follow < 0) r.follow = span;
            golemEntered = time;
        }
        if (B.state != b0) {
            double span = time - bunEntered;
            if (b0 == MUD_THROWN && r.flight < 0) r.flight = span, r.puddle = B.position;
            if (b0 == MUD_PUDDLE && r.puddleTime < 0) r.puddleTime = span;
            if (b0 == MUD_REASSEMBLY && r.reassembly < 0) r.reassembly = span;
            if (b0 == MUD_HELD && B.state == MUD_THROWN) {
                r.released = true;
                r.locked = G.lockedTarget;
                r.landing = B.to;
                r.flightPlanned = B.duration;
            }
            bunEntered = time;
        }
    }
    r.massAfter = B.mass;
    r.sizeAfter = B.size;
    return r;
}

// Two golems of mass 7 stand 2.3 m either side of a bun, swapped between the two passes so that
// either slot comes first. After one update exactly one of them must hold it. Merging is off so
// the bun cannot fuse instead.
static bool CheckPickupExclusive()
{
    for (int order = 0; order < 2; order++) {
        auto pool = NewPool();
        pool->mergeEnabled = 0;
        int g0 = MudSceneAddBody(*pool, order ? 2.3f : -2.3f, 20.0f, 7.0f, MUD_UNIT_SIZE);
        int g1 = MudSceneAddBody(*pool, order ? -2.3f : 2.3f, 20.0f, 7.0f, MUD_UNIT_SIZE);
        int bun = MudSceneAddBody(*pool, 0.0f, 20.0f, 1.0f, MUD_UNIT_SIZE);
        MudPoolUpdate(*pool, {0.0f, 0.0f, 40.0f}, 1.0f / 60.0f);
        int holders = (pool->slots[g0].heldBun == bun) + (pool->slots[g1].heldBun == bun);
        if (holders != 1 || pool->slots[bun].state != MUD_HELD) return false;
    }
    return true;
}

static bool CheckThrow()
{
    for (float hz : RATES) {
        ThrowRecord r = RunThrow(1.0f / hz, 6.0f);
        double frame = 1.0 / hz + 1e-4;
        // The landing must be the locked spot plus the overrun within 6 cm, and the puddle must
        // form at the landing point. Every phase must last within a frame of its constant, and
        // mass and size must come back exactly.
        bool ok = r.released && Near(DistanceXZ(r.landing, r.locked), MUD_THROW_OVERRUN, 0.06) &&
                  Near(r.locked.x, 0.0, 1e-4) && DistanceXZ(r.puddle, r.landing) < 1e-3f && Near(r.grab, MUD_GRAB_SECONDS, frame) &&
                  Near(r.windup, MUD_THROW_WINDUP_SECONDS, frame) && Near(r.follow, MUD_THROW_FOLLOW_SECONDS, frame) &&
                  Near(r.flight, r.flightPlanned, frame) && Near(r.puddleTime, MUD_PUDDLE_SECONDS, frame) &&
                  Near(r.reassembly, MUD_REASSEMBLY_SECONDS, frame) && r.massAfter == r.massBefore && r.sizeAfter == r.sizeBefore;
        if (!ok) {
            printf("     %.0f Hz: landing %.3f m past, flight %.3f of %.3f s, puddle %.3f s, reassembly %.3f s\n", hz,
                   DistanceXZ(r.landing, r.locked), r.flight, r.flightPlanned, r.puddleTime, r.reassembly);
            return false;
        }
    }
    return true;
}

static bool CheckLongStep()
{
    // Fifty updates of 0.2 s, which is longer than the grab and strike phases, must still produce
    // a release and a finished reassembly.
    ThrowRecord r = RunThrow(0.2f, 10.0f);
    return r.released && r.reassembly > 0.0;
}

static bool CheckArmLag()
{
    float lags[3];
    for (int k = 0; k < 3; k++) {
        auto pool = NewPool();
        MudScene scene = MudSceneGolemPunch(*pool);
        pool->attacksEnabled = 0;
        MudSlot &s = pool->slots[scene.subject];
        float worst = 0.0f;
        // The body's yaw is turned by hand at 2.5 rad/s for 0.6 s, with attacks off and the player
        // standing on the body. |armLag| must stay within MUD_ARM_LAG_LIMIT plus 1e-6, and the
        // final lag must be negative, against the turn.
        for (int f = 0; f < (int)(0.6f * RATES[k]); f++) {
            s.yaw += 2.5f / RATES[k];
            MudPoolUpdate(*pool, s.position, 1.0f / RATES[k]);
            worst = std::fmax(worst, std::fabs(s.armLag));
        }
        lags[k] = s.armLag;
        if (!(lags[k] < 0.0f) || worst > MUD_ARM_LAG_LIMIT + 1e-6f) return false;
    }
    printf("     lag after 0.6 s turning at 2.5 rad/s: %.4f / %.4f / %.4f rad\n", lags[0], lags[1], lags[2]);
    // The 30 Hz and 144 Hz lags must each be within 0.01 rad of the 60 Hz lag.
    return Near(lags[0], lags[1], 0.01) && Near(lags[2], lags[1], 0.01);
}

int DevTestGolem()
{
    DevCheckTally tally{};
    DevCheck(tally, CheckPickupExclusive(), "pickup: of two golems beside one bun exactly one holds it, in either slot order");
    DevCheck(tally, CheckThrow(), "throw: lands 0.8 m past the locked spot, puddle 1.15 s, reassembly 1.1 s, same clay, 30/60/144 Hz");
    DevCheck(tally, CheckLongStep(), "throw: 0.2 s steps still release the bun, which lands and re-forms");
    DevCheck(tally, CheckArmLag(), "arms: lag opposite the turn, within 0.4 rad, the same at 30/60/144 Hz");
    return DevCheckFinish(tally);
}

// [SECTION] Golem contact

static bool CheckPunchReach()
{
    auto pool = NewPool();
    MudScene scene = MudSceneGolemPunch(*pool);
    const MudSlot &s = pool->slots[scene.subject];
    // R is the body radius taken before the first update.
    float R = MudBodyRadius(s), reach = 0.0f;
    int runs = 0, strikes = 0;
    bool was = false;
    for (int f = 0; f < 60 * 4; f++) {
        int before = s.state;
        MudPoolUpdate(*pool, s.state == MUD_PUNCH_STRIKE ? scene.dodge : scene.player, 1.0f / 60.0f);
        if (s.state == MUD_PUNCH_STRIKE && before != MUD_PUNCH_STRIKE) strikes++;
        if (s.state == MUD_PUNCH_STRIKE) {
            // A copy with its timer set to the full duration gives the hand pose at the end of the
            // strike without touching the live slot. The reach is the hand's offset from
            // attackBase projected on attackDir in XZ, in units of R. The last strike's value is
            // the one checked.
            MudSlot end = s;
            end.timer = end.duration;
            Vector3 d = MudGolemArmPose(end, nullptr).hand[s.hand] - s.attackBase;
            reach = (d.x * s.attackDir.x + d.z * s.attackDir.z) / R;
        }
        runs += s.punchActive && !was;
        was = s.punchActive;
    }
    printf("     %d strikes, %d latch runs, reach %.3f R\n", strikes, runs, reach);
    // There must be at least two strikes, each with exactly one rising edge of punchActive.
    return strikes >= 2 && runs == strikes && Near(reach, 2.55, 0.01);
}

static bool CheckHeldInHand()
{
    auto pool = NewPool();
    MudScene scene = MudSceneGolemThrow(*pool);
    const MudSlot &G = pool->slots[scene.subject], &B = pool->slots[scene.other];
    int held = 0;
    for (int f = 0; f < 90; f++) {
        MudPoolUpdate(*pool, scene.player, 1.0f / 60.0f);
        if (B.state != MUD_HELD || G.state != MUD_THROW_WINDUP) continue;
        held++;
        // Only frames with the bun held during the windup are compared. The hand, clamped into the
        // arena by 1.05 times the bun's radius, must coincide with the bun within 1e-5.
        Vector3 hand = ArenaClampCircle(MudGolemArmPose(G, nullptr).hand[G.hand], 1.05f * MudBodyRadius(B));
        if (Vector3Distance(hand, B.position) > 1e-5f) return false;
    }
    return held > 0;
}

static bool CheckFlightAtShuttle()
{
    auto pool = NewPool();
    MudScene scene = MudSceneGolemThrow(*pool);
    Vector3 shuttle = {0.0f, 0.0f, 25.0f};
    MudPoolSetObstacle(*pool, shuttle, 1.1f, 3.55f, true);
    const MudSlot &B = pool->slots[scene.other];
    bool puddled = false;
    for (int f = 0; f < 240 && !puddled; f++) {
        MudPoolUpdate(*pool, {0.0f, 0.0f, 30.0f}, 1.0f / 60.0f);
        // While flying or lying as a puddle, the bun's flight target must never fall inside the
        // shuttle's 1.1 m radius around (0, 25).
        if ((B.state == MUD_THROWN || B.state == MUD_PUDDLE) && DistanceXZ(B.flightTo, shuttle) <= 1.1f) return false;
        puddled = B.state == MUD_PUDDLE;
    }
    // The loop stops on the first puddle frame, so the position checked is where the bun landed. z
    // below 25 puts it on the near side of the shuttle.
    return puddled && B.position.z < shuttle.z;
}

static bool CheckPuddlesHarmless()
{
    auto pool = NewPool();
    MudScene scene = MudSceneGolemThrow(*pool);
    const MudSlot &B = pool->slots[scene.other];
    int puddleFrames = 0;
    for (int f = 0; f < 60 * 5; f++) {
        int before = B.state;
        MudPoolUpdate(*pool, scene.player, 1.0f / 60.0f);
        // The frame the bun lands is excluded. Only frames where it was already a puddle are
        // tested.
        bool landedEarlier = B.state == MUD_PUDDLE && before == MUD_PUDDLE;
        if (landedEarlier && B.projectileActive) return false;
        puddleFrames += landedEarlier;
    }
    // Over 30 such frames, half a second at 60 Hz, proves that puddles were actually seen.
    return puddleFrames > 30;
}

static bool CheckJointsContained()
{
    auto pool = NewPool();
    MudSceneCrowd(*pool, MUD_CROWD_GOLEMS);
    MudPoolSetObstacle(*pool, {6.0f, 0.0f, 6.0f}, 1.1f, 3.55f, true);
    for (int f = 0; f < 600; f++) {
        // The player circles at radius 6, moving 0.01 rad a frame, or 6 rad over the 600 frames.
        MudPoolUpdate(*pool, {6.0f * std::cos(0.01f * (float)f), 0.0f, 6.0f * std::sin(0.01f * (float)f)}, 1.0f / 60.0f);
        for (int i = 0; i < pool->count; i++) {
            bool valid = false;
            MudArmPose arms = MudGolemArmPose(pool->slots[i], &valid);
            // Slots without a valid arm pose are skipped.
            if (!valid) continue;
            for (int k = 0; k < 2; k++)
                for (Vector3 j : {arms.shoulder[k], arms.elbow[k], arms.hand[k]}) {
                    if (!ArenaContainsCircle(j, arms.radius)) return false;
                    // Joints are treated as spheres of the pose radius. Those overlapping the
                    // shuttle's height from 0 to 3.55 must stay more than 1.1 + radius from its
                    // axis in XZ.
                    bool inSlab = j.y >= -arms.radius && j.y <= 3.55f + arms.radius;
                    if (inSlab && DistanceXZ(j, {6.0f, 0.0f, 6.0f}) < 1.1f + arms.radius) return false;
                }
        }
    }
    return true;
}

int DevTestGolemContact()
{
    DevCheckTally tally{};
    DevCheck(tally, CheckPunchReach(), "punch: the hand reaches 2.55 R along the locked line, one latch run per strike");
    DevCheck(tally, CheckHeldInHand(), "held bun: sits in the simulated hand at the end of every update");
    DevCheck(tally, CheckFlightAtShuttle(), "flight: the sweep stops short of the shuttle and the bun splashes on the near side");
    DevCheck(tally, CheckPuddlesHarmless(), "puddle: a landed puddle never carries an active projectile");
    DevCheck(tally, CheckJointsContained(), "arms: every joint of 16 golems stays in the arena and out of the shuttle");
    return DevCheckFinish(tally);
}

// [SECTION] Benchmarks

constexpr int BENCH_STEPS = 3600;

static Vector3 CirclingPlayer(int step)
{
    // At 0.35 rad/s, the 3600 steps of 1/60 s take the player about 3.3 times round a circle of
    // radius 6.
    float t = (float)step / 60.0f;
    return {6.0f * std::cos(0.35f * t), 0.0f, 6.0f * std::sin(0.35f * t)};
}

static void Percentiles(float *ms, int n, float *median, float *p99, float *most)
{
    // Sorts the caller's array in place. The median is the upper middle value, ms[n / 2]. p99 is
    // the value at ceil(0.99 n) - 1, clamped to the last index.
    std::sort(ms, ms + n);
    *median = ms[n / 2];
    *p99 = ms[std::min(n - 1, (int)std::ceil(0.99 * n) - 1)];
    *most = ms[n - 1];
}

// Times MudPoolUpdate over a crowd scene in wall-clock and processor time (the machine's other
// load shows in the first only); prints how many creatures were attacking on average.
static void BenchmarkCrowd(int kind, const char *name)
{
    // Both arrays are shared by every crowd run, and each run overwrites all BENCH_STEPS entries
    // before sorting them.
    static float updateMs[BENCH_STEPS], updateCpuMs[BENCH_STEPS];
    auto pool = NewPool();
    MudSceneCrowd(*pool, kind);
    int attackFrames = 0;
    using Clock = std::chrono::steady_clock;
    for (int step = 0; step < BENCH_STEPS; step++) {
        Vector3 player = CirclingPlayer(step);
        // The processor clock is read outside the wall-clock reads, so its window encloses the
        // timed update.
        clock_t cpuStart = clock();
        Clock::time_point start = Clock::now();
        MudPoolUpdate(*pool, player, 1.0f / 60.0f);
        Clock::time_point end = Clock::now();
        clock_t cpuEnd = clock();
        updateMs[step] = std::chrono::duration<float, std::milli>(end - start).count();
        updateCpuMs[step] = (float)((double)(cpuEnd - cpuStart) * 1000.0 / CLOCKS_PER_SEC);
        for (int i = 0; i < pool->count; i++) {
            int state = pool->slots[i].state;
            // Counts creature-steps in states from MUD_DASH_WINDUP up, except walking and corpse.
            // Divided by the steps, this gives the average number attacking per step.
            attackFrames += state >= MUD_DASH_WINDUP && state != MUD_WALKING && state != MUD_CORPSE;
        }
    }
    // Counted after the run, so the printed creature count is the number still alive at the end.
    int living = 0;
    for (int i = 0; i < pool->count; i++) living += pool->slots[i].mass > 0.0f && pool->slots[i].state != MUD_FREE;
    float median, p99, most;
    Percentiles(updateMs, BENCH_STEPS, &median, &p99, &most);
    printf("MudPoolUpdate, %s, %d creatures, %d steps at 1/60 s: median %.4f ms, p99 %.4f ms, max %.4f ms\n", name, living,
           BENCH_STEPS, median, p99, most);
    // The processor times are sorted on their own, so their percentiles can come from different
    // steps than the wall-clock ones.
    Percentiles(updateCpuMs, BENCH_STEPS, &median, &p99, &most);
    printf("  processor time: median %.4f ms, p99 %.4f ms, max %.4f ms\n", median, p99, most);
    printf("  creatures attacking on average: %.1f per step\n", (double)attackFrames / BENCH_STEPS);
}

int DevBenchmarkWalkers()
{
    BenchmarkCrowd(MUD_CROWD_WALKERS, "48 walkers kicking");
    BenchmarkCrowd(MUD_CROWD_MIXED, "24 buns, 12 walkers, 12 golems attacking");
    // Always 0: the benchmarks only print their figures and pass or fail nothing.
    return 0;
}

int DevBenchmarkGolems()
{
    BenchmarkCrowd(MUD_CROWD_GOLEMS, "16 golems among 32 buns");
    return 0;
}
