// Developer modes of the campaign: self-checks of the clock, director, rows and bosses, and a
// headless benchmark of a whole campaign.
//
// The self-checks step a stand-in of the game's order (camera snapshot, campaign, creatures,
// camera follow) with an immortal player; bosses die the way a lethal hit leaves them. The
// benchmarks run the real game step: a scripted immortal player, and the bot through the menus.
//
// Index
//   [SECTION] Run
//   [SECTION] Campaign checks
//   [SECTION] Boss checks
//   [SECTION] Benchmark
#include "dev/campaign_checks.h"

#include "dev/bot_run.h"
#include "dev/dev_check.h"
#include "dev/dev_loop.h"

#include "campaign/bosses.h"
#include "campaign/campaign.h"
#include "campaign/population.h"
#include "campaign/rows.h"
#include "common/maths.h"
#include "mud/mud_pool.h"
#include "world/arena.h"
#include "world/camera.h"
#include "world/terrain.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

// [SECTION] Run

namespace {

// State the self-checks step: campaign, creature pool, follow camera, a bare player position, and
// the aspect used for the campaign's camera snapshot.
struct Run {
    Campaign campaign;
    MudPool pool;
    FollowCamera camera;
    Vector3 player;
    float aspect;
};

}  // namespace

static std::unique_ptr<Run> NewRun(Vector3 player = {0.0f, 0.0f, 0.0f})
{
    auto run = std::make_unique<Run>();
    // Zeroes every byte before the resets, so the memcmp comparisons in the checks also see equal
    // padding.
    memset(run.get(), 0, sizeof(Run));
    MudPoolReset(run->pool, 12);
    CampaignReset(run->campaign, run->pool);
    run->player = player;
    run->aspect = 16.0f / 9.0f;
    run->camera.viewHeight = CAMERA_ZOOM_DEFAULT;
    // Follows with dt 0 and the last flag true; CheckRowsCameraMove uses the same call to jump the
    // camera.
    CameraFollow(run->camera, player, {0.0f, 0.0f, 0.0f}, 0.0f, true);
    return run;
}

// Gives back the slots of the creatures a wave clear ended and of every corpse, as their
// collapse would; the wound code's death path may not exist yet.
static void SettleClearedWave(MudPool &pool)
{
    for (int i = 0; i < pool.count; i++) {
        MudSlot &s = pool.slots[i];
        // Live bosses are kept, while a boss corpse is freed with the rest; !(mass > 0) also skips
        // a NaN mass.
        if (!(s.mass > 0.0f) || s.state == MUD_FREE || (s.boss && s.state != MUD_CORPSE)) continue;
        s.mass = 0.0f;
        s.state = MUD_FREE;
        s.mound = 0.0f;
        s.presence = 0.0f;
    }
}

// One frame in the game's order: camera snapshot, campaign, freeing of cleared waves when a level
// starts or victory comes, creatures, then camera follow. With withCreatures false the pool is not
// moved, so clock-only checks see no creature motion.
static CampaignEvents Step(Run &run, float dt, bool withCreatures = true)
{
    CampaignTakeSnapshot(run.campaign, CameraToRaylib(run.camera), run.aspect);
    CampaignEvents e = CampaignUpdate(run.campaign, run.pool, run.camera, run.player, dt);
    if (e.levelStarted || e.victory) SettleClearedWave(run.pool);
    if (withCreatures) MudPoolUpdate(run.pool, run.player, dt);
    CameraFollow(run.camera, run.player, {0.0f, 0.0f, 0.0f}, dt, false);
    return e;
}

// Leaves the boss as a zero-health corpse with presence 0 and a 1.2 s timer starting from zero;
// CheckLevelThree and CheckVictory expect the campaign to read this as a dead boss.
static void KillBoss(MudPool &pool, int slot)
{
    MudSlot &s = pool.slots[slot];
    s.health = 0.0f;
    s.state = MUD_CORPSE;
    s.timer = 0.0f;
    s.duration = 1.2f;
    s.presence = 0.0f;
}

static void OpenGate(Run &run, float dt)
{
    // Skips whole minutes until CampaignSkipMinute reports nothing left to skip. The following
    // step lets the campaign open the gate, after which the checks read bossSlot.
    while (CampaignSkipMinute(run.campaign) > 0.0f) {
    }
    Step(run, dt);
}

// Places a bun of mass 1 and unit size at (x, z) and returns its slot index.
static int AddBun(MudPool &pool, float x, float z) { return MudPoolPlaceFormed(pool, x, z, 1.0f, MUD_UNIT_SIZE); }

// [SECTION] Campaign checks

static bool CheckGateFrames(const CampaignGateCase &c)
{
    // Level 1 is measured against the 90 s frame count and level 3 against the 60 s one.
    for (int level : {1, 3}) {
        auto run = NewRun();
        CampaignStartLevel(run->campaign, run->pool, level);
        int expected = level == 3 ? c.frames60 : c.frames90;
        for (int f = 1; f <= expected; f++) {
            // Creatures stay still, since only the clock is under test; the gate must open on
            // exactly the expected frame and on no earlier one.
            bool opened = Step(*run, 1.0f / c.hz, false).gateOpened;
            if (opened != (f == expected)) return false;
        }
        // Exact double equality: the summed steps must land on the level length with no rounding
        // drift.
        if (run->campaign.clock != (double)CampaignLevelLength(level)) return false;
        // The gate's boss must already be summoned and alive.
        if (!CampaignBossAlive(run->campaign, run->pool, 0)) return false;
    }
    return true;
}

static bool CheckPopulationRow(const CampaignPopulationCase &k)
{
    PopulationRow r = PopulationRowFor(k.level, k.phase, k.clock);
    // Only the three form counts of the row are compared.
    return r.buns == k.row.buns && r.walkers == k.row.walkers && r.golems == k.row.golems;
}

static bool CheckWarmUp()
{
    // The player sways ±6 m around x = 10 (sin of f/400, a period of about 2513 frames), so
    // creatures chase a moving target for 3540 frames, which is 59 s.
    auto run = NewRun({10.0f, 0.0f, 5.0f});
    int most = 0;
    for (int f = 0; f < 60 * 59; f++) {
        run->player.x = 10.0f + 6.0f * std::sin((float)f / 400.0f);
        Step(*run, 1.0f / 60.0f);
        MudFormCounts c = MudPoolCountForms(run->pool);
        // At no frame may there be more than five buns, or any walker or golem; the peak must
        // reach exactly five.
        if (c.counts[0] > 5 || c.counts[1] != 0 || c.counts[2] != 0) return false;
        most = std::max(most, c.counts[0]);
    }
    return most == 5;
}

static bool CheckLevelFourFill()
{
    auto run = NewRun();
    CampaignStartLevel(run->campaign, run->pool, 4);
    // Jumps the level-4 clock to 60 s; over the next 29 s the counts must never exceed 10/10/20
    // and must end exactly there.
    run->campaign.clock = 60.0;
    MudFormCounts c{};
    for (int f = 0; f < 60 * 29; f++) {
        Step(*run, 1.0f / 60.0f);
        c = MudPoolCountForms(run->pool);
        if (c.counts[0] > 10 || c.counts[1] > 10 || c.counts[2] > 20) return false;
    }
    return c.counts[0] == 10 && c.counts[1] == 10 && c.counts[2] == 20;
}

static bool CheckSkip()
{
    auto run = NewRun();
    run->campaign.clock = 10.0;
    // From 0:10 a skip returns the 50 s it skipped and lands on 1:00. The next step must set the
    // director's targets to 15 and 5.
    if (CampaignSkipMinute(run->campaign) != 50.0f || run->campaign.clock != 60.0) return false;
    Step(*run, 1.0f / 60.0f, false);
    if (run->pool.directorTarget[0] != 15 || run->pool.directorTarget[1] != 5) return false;
    run->campaign.clock = 75.0;
    CampaignSkipMinute(run->campaign);
    // From 1:15 the skip stops at 1:30, and the step must open the gate.
    if (run->campaign.clock != 90.0 || !Step(*run, 1.0f / 60.0f, false).gateOpened) return false;
    Campaign gate = run->campaign;
    // At the gate, and again in victory, a skip returns 0 and leaves every byte of the campaign
    // unchanged.
    if (CampaignSkipMinute(run->campaign) != 0.0f || memcmp(&gate, &run->campaign, sizeof(Campaign)) != 0) return false;
    run->campaign.phase = CAMPAIGN_VICTORY;
    Campaign won = run->campaign;
    return CampaignSkipMinute(run->campaign) == 0.0f && memcmp(&won, &run->campaign, sizeof(Campaign)) == 0;
}

static bool CheckPause()
{
    auto run = NewRun();
    CampaignStartLevel(run->campaign, run->pool, 3);
    // Eighty frames of level 3 bring up a row warning, so the paused state includes one.
    for (int f = 0; f < 80; f++) Step(*run, 1.0f / 60.0f);
    if (!run->campaign.rowWarning) return false;
    // The copy is heap-allocated, as each Run in this file is.
    auto before = std::make_unique<Run>(*run);
    for (float dt : {0.0f, -1.0f, NAN, INFINITY})
        CampaignUpdate(run->campaign, run->pool, run->camera, run->player, dt);
    // Campaign and pool must be byte-identical after dt of 0, -1, NaN and infinity, so
    // non-positive and non-finite steps must change nothing.
    return memcmp(&before->campaign, &run->campaign, sizeof(Campaign)) == 0 &&
           memcmp(&before->pool, &run->pool, sizeof(MudPool)) == 0;
}

static bool CheckReset()
{
    auto fresh = NewRun();
    auto run = NewRun({3.0f, 0.0f, -2.0f});
    CampaignStartLevel(run->campaign, run->pool, 3);
    // Twenty seconds of level 3 with the player drifting 0.02 m a frame.
    for (int f = 0; f < 60 * 20; f++) {
        run->player.x += 0.02f;
        Step(*run, 1.0f / 60.0f);
    }
    // At least one row must have spawned, so the reset has something to undo.
    if (run->campaign.rowsSpawned < 1) return false;
    CampaignReset(run->campaign, run->pool);
    // Only campaign and pool are compared; the player position legitimately differs from the fresh
    // Run's.
    return memcmp(&run->campaign, &fresh->campaign, sizeof(Campaign)) == 0 &&
           memcmp(&run->pool, &fresh->pool, sizeof(MudPool)) == 0;
}

// How far a birth point lies outside the camera's view at the corridor's test height, metres.
static float OutsideView(const FollowCamera &camera, float aspect, Vector3 p)
{
    // Lifts p to the terrain plus the sample height, then compares its offsets along the camera's
    // right and up axes with half the view width (viewHeight·aspect/2) and half the height.
    // Negative means inside. With viewHeight 20 and aspect 16/9 the half-width is about 17.8 m, so
    // a point 20 m to the right is about 2.2 m outside.
    Vector3 q = {p.x, TerrainHeight(p.x, p.z) + ROWS_SAMPLE_HEIGHT, p.z};
    Vector3 d = q - camera.position;
    float a = std::fabs(Vector3DotProduct(d, camera.right)) - camera.viewHeight * aspect * 0.5f;
    float b = std::fabs(Vector3DotProduct(d, camera.up)) - camera.viewHeight * 0.5f;
    return std::max(a, b);
}

static bool CheckRowsLongRun()
{
    auto run = NewRun();
    CampaignStartLevel(run->campaign, run->pool, 3);
    // A fixed LCG seed makes the 300 s walk repeatable. Every 8 s a new goal is drawn in the ±60 m
    // square.
    uint32_t walk = 12345u;
    Vector3 goal = {0.0f, 0.0f, 0.0f};
    int sides[4] = {}, rows = 0, lastGap = 3;
    bool wasWarning = false;
    const float dt = 1.0f / 60.0f;
    for (int f = 0; f < 60 * 300; f++) {
        if (f % (60 * 8) == 0) goal = {-60.0f + 120.0f * LcgUnit(walk), 0.0f, -60.0f + 120.0f * LcgUnit(walk)};
        Vector3 to = goal - run->player;
        float d = LengthXZ(to);
        // The step is min(d, 3·dt), so the player walks at 3 m/s and stops on the goal without
        // overshooting; within 5 cm it stands still.
        if (d > 0.05f) run->player = run->player + to * (std::fmin(d, 3.0f * dt) / d);
        CampaignTakeSnapshot(run->campaign, CameraToRaylib(run->camera), run->aspect);
        // Rows are updated alone rather than through Step, so rollers are the only creatures
        // spawned.
        RowsUpdate(run->campaign, run->pool, run->player, run->camera.viewHeight, dt);
        const Campaign &c = run->campaign;
        // At the start of each warning the row must hold ROWS_ROLLERS, and its gap lane may move
        // at most two lanes from the previous one; lastGap starts at 3.
        if (c.rowWarning && !wasWarning) {
            if (c.rollerCount != ROWS_ROLLERS || std::abs(c.gapLane - lastGap) > 2) return false;
            lastGap = c.gapLane;
        }
        wasWarning = c.rowWarning;
        int born = 0;
        for (int i = 0; i < run->pool.count; i++) {
            const MudSlot &s = run->pool.slots[i];
            // A roller just born is one in hop flight with timer exactly 0. Each must be hidden by
            // ROWS_HIDDEN_MARGIN, with a 1 mm tolerance, and must keep ROWS_ARENA_CLEARANCE inside
            // the arena.
            if (!s.roller || !(s.mass > 0.0f) || s.timer != 0.0f || s.state != MUD_HOP_FLIGHT) continue;
            born++;
            if (OutsideView(run->camera, run->aspect, s.position) < ROWS_HIDDEN_MARGIN - 1e-3f) return false;
            if (!ArenaContainsCircle(s.position, ROWS_ARENA_CLEARANCE)) return false;
        }
        // A row spawns all its rollers in one frame or none of them.
        if (born != 0 && born != ROWS_ROLLERS) return false;
        if (born) {
            rows++;
            // rowSide is clamped, so an out-of-range value cannot index past sides.
            sides[ClampInt(c.rowSide, 0, 3)]++;
        }
        MudPoolUpdate(run->pool, run->player, dt);
        CameraFollow(run->camera, run->player, {0.0f, 0.0f, 0.0f}, dt, false);
    }
    // More than 40 rows in 300 s, and every side used at least once.
    return rows > 40 && sides[0] && sides[1] && sides[2] && sides[3];
}

static bool CheckRowsCameraMove()
{
    auto run = NewRun();
    CampaignStartLevel(run->campaign, run->pool, 3);
    while (!run->campaign.rowWarning) Step(*run, 1.0f / 60.0f);
    // After the first warning appears, the player is moved onto the row's anchor and the camera
    // jumps after it.
    run->player = run->campaign.rowAnchor;
    CameraFollow(run->camera, run->player, {0.0f, 0.0f, 0.0f}, 0.0f, true);
    for (int f = 0; f < 100 && run->campaign.rowWarning; f++) Step(*run, 1.0f / 60.0f);
    // Within 100 frames the warning must clear with no row spawned and no living roller left.
    return !run->campaign.rowWarning && run->campaign.rowsSpawned == 0 && CampaignLivingRollers(run->pool) == 0;
}

int DevTestCampaign()
{
    DevCheckTally tally{};
    // Each gate case names a step rate and the frames the 90 s and 60 s gates need at that rate.
    for (const CampaignGateCase &c : CAMPAIGN_GATE_CASES)
        DevCheckf(tally, CheckGateFrames(c), "clock at %.0f Hz: the 90 s gate on frame %d, the 60 s one on frame %d, not before",
                  c.hz, c.frames90, c.frames60);
    for (const CampaignPopulationCase &k : CAMPAIGN_POPULATION_CASES)
        DevCheckf(tally, CheckPopulationRow(k), "director: level %d, phase %d, %.2f s asks %d/%d/%d", k.level, k.phase, k.clock,
                  k.row.buns, k.row.walkers, k.row.golems);
    DevCheck(tally, CheckWarmUp(), "warm-up: 59 s of level 1 never more than 5 buns, no walker or golem");
    DevCheck(tally, CheckLevelFourFill(), "level 4: fills to exactly 10/10/20 and never beyond");
    DevCheck(tally, CheckSkip(), "skip: 0:10 to 1:00 and its row, 1:15 to the gate, nothing at the gate or in victory");
    DevCheck(tally, CheckPause(), "pause: dt 0, -1, NaN, inf change no byte, not even a row warning");
    DevCheck(tally, CheckReset(), "reset: after a level-3 run equals a fresh start byte for byte");
    DevCheck(tally, CheckRowsLongRun(), "rows: 300 s seeded run, seven rollers hidden at birth, gap moves <= 2, four sides");
    DevCheck(tally, CheckRowsCameraMove(), "rows: a camera move during the warning drops the whole row");
    // The exit code comes from the tally of all checks above.
    return DevCheckFinish(tally);
}

// [SECTION] Boss checks

static bool CheckNoBosses()
{
    auto run = NewRun();
    run->campaign.phase = CAMPAIGN_GATE;
    run->campaign.bossCount = 0;
    // A gate with zero bosses must not count as a won encounter; 60 frames later level 1 must
    // still be at its gate.
    if (BossEncounterUpdate(run->campaign, run->pool, run->player)) return false;
    for (int f = 0; f < 60; f++) Step(*run, 1.0f / 60.0f, false);
    return run->campaign.level == 1 && run->campaign.phase == CAMPAIGN_GATE;
}

static bool CheckFullPool()
{
    auto run = NewRun();
    CampaignStartLevel(run->campaign, run->pool, 4);
    // Fills every slot with buns on a 12-wide grid at 4 m spacing from (-100, -100), leaving the
    // boss no slot.
    while (run->pool.count < MUD_CAPACITY) {
        int i = run->pool.count;
        AddBun(run->pool, -100.0f + 4.0f * (float)(i % 12), -100.0f + 4.0f * (float)(i / 12));
    }
    // The campaign alone: nothing frees a slot until the check does.
    while (CampaignSkipMinute(run->campaign) > 0.0f) {
    }
    bool waited = true;
    // The summon's retry warning is the expected outcome here, not news.
    SetTraceLogLevel(LOG_ERROR);
    // Two seconds of campaign updates with the pool never updated, so no slot frees. The gate must
    // keep waiting with no boss slot, and neither victory nor a new level may come.
    for (int f = 0; f < 120; f++) {
        CampaignTakeSnapshot(run->campaign, CameraToRaylib(run->camera), run->aspect);
        CampaignEvents e = CampaignUpdate(run->campaign, run->pool, run->camera, run->player, 1.0f / 60.0f);
        waited = waited && !e.victory && !e.levelStarted;
    }
    SetTraceLogLevel(LOG_INFO);
    if (!waited || run->campaign.bossSlot[0] != -1 || run->campaign.phase != CAMPAIGN_GATE) return false;
    // Frees one slot by hand; the very next update must summon the boss into exactly that slot.
    run->pool.slots[17].mass = 0.0f;
    run->pool.slots[17].state = MUD_FREE;
    CampaignUpdate(run->campaign, run->pool, run->camera, run->player, 1.0f / 60.0f);
    return run->campaign.bossSlot[0] == 17 && CampaignBossAlive(run->campaign, run->pool, 0);
}

static bool CheckGatherer()
{
    auto run = NewRun();
    OpenGate(*run, 1.0f / 60.0f);
    int g = run->campaign.bossSlot[0];
    if (g < 0) return false;
    const MudSlot &boss = run->pool.slots[g];
    float distance = LengthXZ(boss.position - run->player);
    // Level 1's boss must be a gatherer standing 8 to 10 m from the player.
    if (!boss.gatherer || distance < 8.0f || distance > 10.0f) return false;
    int first = run->pool.count;
    // Twenty-five buns on a 0.5 m circle around the boss; merging is switched off so they stay
    // separate.
    for (int k = 0; k < 25; k++) {
        float a = 6.2831853f * (float)k / 25.0f;
        AddBun(run->pool, boss.position.x + 0.5f * std::cos(a), boss.position.z + 0.5f * std::sin(a));
    }
    run->pool.mergeEnabled = 0;
    // boss is a reference into the pool, so its gatherer flag is read live; up to 10 s run while
    // it still gathers.
    for (int f = 0; f < 600 && boss.gatherer; f++) Step(*run, 1.0f / 60.0f);
    int standing = 0;
    for (int i = first; i < first + 25; i++) standing += run->pool.slots[i].mass > 0.0f ? 1 : 0;
    // Exactly 20 gathered with 5 standing, the boss grown to MUD_BOSS_SIZE and no longer
    // gathering.
    return boss.gathered == 20 && boss.size == MUD_BOSS_SIZE && !boss.gatherer && standing == 5;
}

static bool CheckLevelThree()
{
    auto run = NewRun();
    CampaignStartLevel(run->campaign, run->pool, 3);
    OpenGate(*run, 1.0f / 60.0f);
    Campaign &c = run->campaign;
    // Level 3's gate must summon two living bosses.
    if (c.bossCount != 2 || !CampaignBossAlive(c, run->pool, 0) || !CampaignBossAlive(c, run->pool, 1)) return false;
    KillBoss(run->pool, c.bossSlot[0]);
    // With one boss dead, 5 s of steps must not start the next level.
    for (int f = 0; f < 300; f++)
        if (Step(*run, 1.0f / 60.0f).levelStarted) return false;
    KillBoss(run->pool, c.bossSlot[1]);
    // Killing the second boss must start level 4 on the very next step.
    return Step(*run, 1.0f / 60.0f).levelStarted && c.level == 4;
}

static bool CheckVictory()
{
    auto run = NewRun();
    CampaignStartLevel(run->campaign, run->pool, 4);
    OpenGate(*run, 1.0f / 60.0f);
    KillBoss(run->pool, run->campaign.bossSlot[0]);
    int victories = 0;
    // The boss's death must give victory on the next step; the campaign is saved right after it.
    victories += Step(*run, 1.0f / 60.0f).victory ? 1 : 0;
    Campaign won = run->campaign;
    for (int f = 0; f < 120; f++) victories += Step(*run, 1.0f / 60.0f).victory ? 1 : 0;
    // Exactly one victory in 121 frames, and 120 further frames must leave the campaign
    // byte-identical.
    return victories == 1 && won.phase == CAMPAIGN_VICTORY && memcmp(&won, &run->campaign, sizeof(Campaign)) == 0;
}

static bool CheckMarkers()
{
    auto run = NewRun();
    // Two bosses 2 m apart, placed at positions far from the camera's start on the same side.
    const Vector3 at[2] = {{60.0f, 1.0f, -45.0f}, {62.0f, 1.0f, -46.0f}};
    for (int i = 0; i < 2; i++) {
        int slot = MudPoolSpawnBoss(run->pool, run->player, 1 + i, false);
        if (slot < 0) return false;
        run->pool.slots[slot].position = at[i];
    }
    auto hud = std::make_unique<BossHud>();
    // Layout for a 1280×720 screen; both bosses must get markers and neither a health bar.
    BossHudLayout(run->pool, run->camera, 1280.0f, 720.0f, 0.0f, *hud);
    if (hud->markerCount != 2 || hud->barCount != 0) return false;
    Vector2 a = hud->markers[0].point, b = hud->markers[1].point;
    // The two markers must stay at least BOSS_MARKER_SPACING apart on screen.
    return std::hypot(a.x - b.x, a.y - b.y) >= BOSS_MARKER_SPACING;
}

int DevTestBoss()
{
    DevCheckTally tally{};
    DevCheck(tally, CheckNoBosses(), "encounter: a gate without bosses is never reported won");
    DevCheck(tally, CheckFullPool(), "summon: a full pool keeps the gate waiting; the first update with room summons");
    DevCheck(tally, CheckGatherer(), "gatherer: 8-10 m away, exactly 20 of 25 touching buns, then 1.95 m and damageable");
    DevCheck(tally, CheckLevelThree(), "level 3: the gate waits for the second boss after the first dies");
    DevCheck(tally, CheckVictory(), "victory: the final boss's death sets it once, then nothing changes");
    DevCheck(tally, CheckMarkers(), "markers: two off-screen bosses on one side stay at least 58 px apart");
    return DevCheckFinish(tally);
}

// [SECTION] Benchmark

static void Percentiles(std::vector<float> &ms, float *median, float *p99, float *most)
{
    // Sorts in place, so the caller's vector is reordered. With n = 250 the median is index 125,
    // p99 index ceil(247.5) - 1 = 247, and the maximum index 249.
    std::sort(ms.begin(), ms.end());
    size_t n = ms.size();
    // An empty vector reports zeros instead of indexing.
    if (n == 0) {
        *median = *p99 = *most = 0.0f;
        return;
    }
    *median = ms[n / 2];
    *p99 = ms[std::min(n - 1, (size_t)std::ceil(0.99 * (double)n) - 1)];
    *most = ms[n - 1];
}

// The scripted player's keys at frame time t: a square walked with the physical keys W, D, S, A
// (two seconds each), J tapped every 0.5 s and K every 0.5 s a quarter second later. The keys'
// meanings move as the game exchanges them; the pattern does not look.
static void ScriptedInput(double t, double dt, FrameInput &in)
{
    static const int WALK[4] = {KEY_W, KEY_D, KEY_S, KEY_A};
    in = {};
    in.frameTime = (float)dt;
    in.focused = true;
    // The frame number is t/dt rounded to the nearest integer, which absorbs floating error in t.
    long long frame = (long long)std::floor(t / dt + 0.5);
    // The side changes every 2 s: at t = 5 s, floor(2.5) = 2, so S is held. The 1e-9 keeps exact
    // multiples from flooring one below.
    int side = (int)((long long)std::floor(t / 2.0 + 1e-9) % 4);
    in.keyDown[WALK[side]] = true;
    int previous = (int)((long long)std::floor((t - dt) / 2.0 + 1e-9) % 4);
    // A walk key is pressed only on the frame its side begins and is merely held on the others.
    if (frame == 0 || previous != side) in.keyPressed[WALK[side]] = true;
    // A tap falls in the frame whose interval holds its moment.
    auto tap = [&](double phase) {
        // k indexes the first tap at or after t, and the tap belongs to this frame if it lies in
        // [t, t + dt). With dt = 1/60 and t = 0.25, tap(0.25) gives 0.25, which is inside;
        // tap(0.0) gives 0.5, which is outside.
        double k = std::ceil((t - phase) / 0.5 - 1e-9);
        double at = phase + 0.5 * k;
        return at >= t - 1e-9 && at < t + dt - 1e-9;
    };
    if (tap(0.0)) in.keyPressed[KEY_J] = in.keyDown[KEY_J] = true;
    if (tap(0.25)) in.keyPressed[KEY_K] = in.keyDown[KEY_K] = true;
}

// "--benchmark-campaign": the whole campaign through the real game step with an immortal scripted
// player at 1/30, 1/60 and 1/144 s; the bosses die to its meteors and blades. Wall-clock times
// include whatever else the machine runs; processor times do not.
int DevBenchmarkCampaign()
{
    const float rates[3] = {30.0f, 60.0f, 144.0f};
    bool allWon = true;
    using Clock = std::chrono::steady_clock;
    std::vector<float> stepMs, cpuMs;
    for (float hz : rates) {
        auto loop = std::make_unique<DevLoop>();
        DevLoopOptions options{};
        options.seed = FIELD_DEVELOPER_SEED;
        options.campaign = true;
        options.soil = true;
        options.immortal = true;
        if (!DevLoopStart(*loop, options)) return 1;
        const double dt = 1.0 / (double)hz;
        // At most 1500 simulated seconds per rate, for example 90000 frames at 60 Hz.
        const int limit = (int)(hz * 1500.0f);
        stepMs.clear();
        cpuMs.clear();
        stepMs.reserve((size_t)limit);
        cpuMs.reserve((size_t)limit);
        // Gate times indexed by level 1 to 4, with index 0 unused; -1 means not reached and is
        // printed as such.
        double gates[5] = {-1.0, -1.0, -1.0, -1.0, -1.0}, victory = -1.0;
        Clock::time_point begin = Clock::now();
        FrameInput in;
        // Where the slowest step fell, so a spike can be told from the work of a gate or a level change.
        float slowest = -1.0f;
        double slowestAt = 0.0;
        int slowestLevel = 0, slowestFrom = 0, slowestTo = 0, slowestCreatures = 0;
        float slowestOther = 0.0f;   // the slowest step that is not the victory's wave clear
        float slowestAfter = 0.0f;   // the slowest of the two seconds after it, where its corpses collapse
        // Stops at the frame limit, or two simulated seconds after victory.
        for (int f = 0; f < limit && (victory < 0.0 || (double)f * dt < victory + 2.0); f++) {
            ScriptedInput((double)f * dt, dt, in);
            in.frameTime = (float)dt;
            const Campaign &c = loop->field.campaign;
            int level = c.level, phase = c.phase;
            // Both clocks bracket only DevLoopIterate: clock() measures processor time and
            // steady_clock wall time.
            clock_t cpuStart = clock();
            Clock::time_point start = Clock::now();
            DevLoopIterate(*loop, in);
            Clock::time_point end = Clock::now();
            cpuMs.push_back((float)((double)(clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC));
            stepMs.push_back(std::chrono::duration<float, std::milli>(end - start).count());
            // Frames times the step, in double: the campaign's clock is double too.
            double t = (double)(f + 1) * dt;
            // The victory frame itself is left out of slowestOther.
            if (!loop->result.victoryEntered) slowestOther = std::max(slowestOther, cpuMs.back());
            // victory is tested before it is set below, so slowestAfter starts with the frame
            // after victory.
            if (victory > 0.0) slowestAfter = std::max(slowestAfter, cpuMs.back());
            // The slowest step is chosen by processor time; it records the level and phase read
            // before the step, the phase after, and the pool's slot count.
            if (cpuMs.back() > slowest) {
                slowest = cpuMs.back();
                slowestAt = t;
                slowestLevel = level;
                slowestFrom = phase;
                slowestTo = c.phase;
                slowestCreatures = loop->field.mud.count;
            }
            // level was read before the step, so each gate time is stored under the level it
            // belongs to.
            if (phase == CAMPAIGN_ORDINARY && c.phase == CAMPAIGN_GATE) gates[level] = t;
            if (loop->result.victoryEntered) victory = t;
        }
        double wall = std::chrono::duration<double>(Clock::now() - begin).count();
        size_t steps = stepMs.size();
        float median, p99, most, pMedian, pP99, pMost;
        Percentiles(stepMs, &median, &p99, &most);
        Percentiles(cpuMs, &pMedian, &pP99, &pMost);
        printf("campaign at 1/%.0f s: gates open at %.3f, %.3f, %.3f, %.3f s; victory at %.3f s; %s\n", hz, gates[1],
               gates[2], gates[3], gates[4], victory, loop->tally.consistent ? "consistent" : "INCONSISTENT");
        printf("  game step: median %.4f ms, p99 %.4f ms, max %.4f ms over %zu steps\n", median, p99, most, steps);
        printf("  in processor time: median %.4f ms, p99 %.4f ms, max %.4f ms\n", pMedian, pP99, pMost);
        printf("  slowest step (processor): %.3f ms at %.3f s of level %d, phase %d to %d, %d creature slots\n", slowest,
               slowestAt, slowestLevel, slowestFrom, slowestTo, slowestCreatures);
        printf("  slowest step other than the victory's: %.3f ms processor\n", slowestOther);
        printf("  slowest step of the 2 s after the victory: %.3f ms processor\n", slowestAfter);
        printf("  %.1f simulated seconds in %.2f s of wall time\n", (double)loop->field.totalTime, wall);
        // Every rate must reach victory with a consistent loop for the benchmark to pass.
        allWon = allWon && victory > 0.0 && loop->tally.consistent;
        DevLoopRelease(*loop);
    }
    return allWon ? 0 : 1;
}

// "--benchmark-campaign bot": ten seeds, each a session of the bot through the menus: mortal
// runs, the shop between them, until it wins, six runs have ended or two hours of game time pass.
int DevBenchmarkCampaignBot()
{
    int won = 0;
    bool consistent = true;
    BotTally total{};
    for (uint32_t seed = 1; seed <= 10; seed++) {
        auto run = std::make_unique<BotRun>();
        if (!BotRunStart(*run, seed, 1.0f / 60.0f)) return 1;
        // 432000 iterations per seed, menu frames included, which is two hours at 60 frames a
        // second.
        const int limit = 60 * 60 * 120;
        // Stops on the first win, on six recorded runs, or at the limit; runCount counts only
        // closed runs that were stored.
        for (int i = 0; i < limit && run->tally.wins == 0 && run->runCount < 6; i++) BotRunIterate(*run, nullptr);
        printf("seed %u:\n", seed);
        for (int k = 0; k < run->runCount; k++) {
            const BotRunSummary &r = run->runs[k];
            printf("  run %d: level %d%s at %5.1f s of the level, %6.1f s alive, %s, %llu coins, %d revives\n", k + 1,
                   r.level, r.phase == CAMPAIGN_GATE ? " (boss gate)" : (r.phase == CAMPAIGN_VICTORY ? " (victory)" : ""),
                   r.levelClock, r.runTime, r.won ? "won" : BotCauseName(r.cause), (unsigned long long)r.coinsEarned,
                   r.revives);
        }
        const BotTally &t = run->tally;
        printf("  tally: %d runs, %d deaths, %d revives, %d wins, %d creature blows, %d own blows, %d bosses killed, "
               "%d gates, %d rows, %llu coins earned, %d levels bought, %d meteor strikes, %d blade cuts; %.0f s of "
               "game%s\n",
               t.runs, t.deaths, t.revives, t.wins, t.blows, t.ownBlows, t.bossesKilled, t.gates, t.rowsSpawned,
               (unsigned long long)t.coinsEarned, t.purchases, t.meteorStrikes, t.bladeCuts, run->gameTime,
               run->loop.tally.consistent ? "" : "; INCONSISTENT");
        won += t.wins > 0 ? 1 : 0;
        consistent = consistent && run->loop.tally.consistent;
        // Only deaths, revives and bosses killed are summed across seeds.
        total.deaths += t.deaths;
        total.revives += t.revives;
        total.bossesKilled += t.bossesKilled;
        BotRunRelease(*run);
    }
    printf("%d of 10 seeds won; %d deaths, %d revives, %d bosses killed in all\n", won, total.deaths, total.revives,
           total.bossesKilled);
    // Passes when at least one seed won and every seed's loop stayed consistent.
    return won > 0 && consistent ? 0 : 1;
}
