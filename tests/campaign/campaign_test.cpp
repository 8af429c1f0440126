/*
 * Runs whole campaigns and single campaign updates through the camptest fixture. The tests cover
 * the gate clock, boss gates, the minute skip, reset and replay, the level banner and camera
 * snapshot checks. PlayCampaign scripts a fight: it steps with wave clears settled, kills bosses
 * on a timer, and writes what each update did into a Trace. The CampaignWhole test compares that
 * Trace with the frame counts in CAMPAIGN_GATE_CASES for each rate. Other tests jump to a level
 * with CampaignStartLevel, reach its gate with OpenGate or CampaignSkipMinute, then step. memcmp
 * against a fresh Start shows that resets and replays leave no trace in the campaign or the pool.
 */
#include "campaign/bosses.h"
#include "campaign/campaign.h"
#include "campaign/population.h"
#include "dev/campaign_checks.h"
#include "tests/campaign/campaign_fixture.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using camptest::CampRun;

namespace {

// 90 s and 60 s of 1/30, 1/60 and 1/144 s float steps: the campaign self-check's own frames.
using Rate = CampaignGateCase;
// Each case gives hz plus frames90 and frames60, the update counts that 90 s and 60 s levels must
// take.
const auto &RATES = CAMPAIGN_GATE_CASES;

// What a whole campaign did, update by update.
struct Trace {
    // Indexed by level number 1 to 4; entry 0 is not used.
    int gateFrame[5];       // update that opened each level's gate
    int startFrame[5];      // update in which each level began (0: the reset)
    int victoryFrame;
    int victories;
    bool clearedEarly;      // a gate cleared while one of its bosses was unsummoned or alive
    bool lingered;          // every boss was dead but the gate did not clear
    bool level3HalfDead;    // level 3 was seen with its first boss dead and the second alive
    bool resetsEqual;       // every reset along the way equalled a fresh start
    bool clearSkipped;      // a gate was cleared without wiping out the wave
    std::vector<std::string> clockJustBefore;  // clock text in the update before each gate
};

// Every boss of the gate was summoned and is now dead, judged from the pool alone.
bool GateBossesDead(const Campaign &c, const MudPool &pool)
{
    // Outside a gate, or at a gate with no bosses, this is never true.
    if (c.phase != CAMPAIGN_GATE || c.bossCount < 1) return false;
    for (int i = 0; i < c.bossCount; i++) {
        int slot = c.bossSlot[i];
        // An unsummoned boss (slot -1) or a slot outside the pool counts as not dead.
        if (slot < 0 || slot >= pool.count) return false;
        const MudSlot &s = pool.slots[slot];
        // A slot counts as dead if it no longer holds a boss, has no health, has become a corpse
        // or was freed; any other state keeps the gate open.
        if (s.boss && s.health > 0.0f && s.state != MUD_CORPSE && s.state != MUD_FREE) return false;
    }
    return true;
}

// Resets a copy, not the run itself, so checking mid-campaign does not change the campaign being
// played.
bool ResetEqualsFresh(const CampRun &run)
{
    // Built once and shared by every call.
    static const auto fresh = camptest::Start();
    auto copy = std::make_unique<CampRun>(run);
    CampaignReset(copy->campaign, copy->pool);
    return memcmp(&copy->campaign, &fresh->campaign, sizeof(Campaign)) == 0 &&
           memcmp(&copy->pool, &fresh->pool, sizeof(MudPool)) == 0;
}

// The scripted fight: each boss dies 2 s after it is formed (the gatherer once it has gathered),
// the first boss of a gate before the second, 3 s apart.
Trace PlayCampaign(float hz)
{
    // Zero-filled, then resetsEqual starts true and is only ever ANDed with later checks.
    Trace t{};
    t.resetsEqual = true;
    auto run = camptest::Start();
    const float dt = 1.0f / hz;
    float gateAge = 0.0f;
    // -1 means the first boss of the current gate has not been killed yet.
    float sinceFirstKill = -1.0f;
    // The cap is 900 s of updates, so a campaign that never ends still returns.
    int limit = (int)(hz * 900.0f);
    char text[16];
    for (int f = 1; f <= limit && run->campaign.phase != CAMPAIGN_VICTORY; f++) {
        Campaign &c = run->campaign;
        // Read before the step, so the step that clears the gate can be checked against the state
        // it started from.
        bool deadBefore = GateBossesDead(c, run->pool);
        // Taken before the step: a gate opening keeps the level, while a level start raises
        // c.level, which is why startFrame uses the value read after the step.
        int level = c.level;
        // The clock text one update before the gate opens is expected to be "00:01".
        HudClockText(CampaignHudClock(c), text);
        std::string before = text;
        // Starts true, so steps that clear nothing leave clearSkipped unset.
        bool clearRan = true;
        CampaignEvents e = camptest::StepSettled(*run, dt, &clearRan);
        bool cleared = e.levelStarted || e.victory;
        if (!clearRan) t.clearSkipped = true;
        if (cleared && !deadBefore) t.clearedEarly = true;
        if (!cleared && deadBefore) t.lingered = true;
        if (e.gateOpened) {
            t.gateFrame[level] = f;
            t.clockJustBefore.push_back(before);
            gateAge = 0.0f;
            sinceFirstKill = -1.0f;
            t.resetsEqual = t.resetsEqual && ResetEqualsFresh(*run);
        }
        if (e.levelStarted) t.startFrame[c.level] = f;
        if (e.victory) {
            t.victoryFrame = f;
            t.victories++;
        }
        // Beyond the check at each gate opening, a reset is also compared every 37 s of updates.
        if (f % (int)(hz * 37.0f) == 0) t.resetsEqual = t.resetsEqual && ResetEqualsFresh(*run);
        if (c.phase != CAMPAIGN_GATE) continue;
        gateAge += dt;
        // bossSlot[0] >= 0 rules out a first boss that was simply never summoned.
        if (c.level == 3 && CampaignBossAlive(c, run->pool, 1) && !CampaignBossAlive(c, run->pool, 0) &&
            c.bossSlot[0] >= 0)
            t.level3HalfDead = true;
        // The killer.
        if (sinceFirstKill >= 0.0f) sinceFirstKill += dt;
        for (int i = 0; i < c.bossCount; i++) {
            // Every living boss is killed once the gate is 2 s old.
            if (!CampaignBossAlive(c, run->pool, i) || gateAge < 2.0f) continue;
            const MudSlot &s = run->pool.slots[c.bossSlot[i]];
            // A gatherer is left alone until its gatherer flag clears, after it has finished
            // gathering.
            if (s.gatherer) continue;
            // The second boss waits 3 s after the first is killed. The negated test also holds
            // while sinceFirstKill is still -1.
            if (i == 1 && !(sinceFirstKill >= 3.0f)) continue;
            camptest::KillBoss(run->pool, c.bossSlot[i]);
            // Starting the count at 0 lets the next update begin adding dt to it.
            if (i == 0) sinceFirstKill = 0.0f;
        }
    }
    // After victory nothing more happens.
    auto frozen = std::make_unique<Campaign>(run->campaign);
    for (int f = 0; f < 30; f++) {
        CampaignEvents e = camptest::Step(*run, dt);
        if (e.victory) t.victories++;
    }
    // Any change adds 100, so the single-victory check fails.
    if (memcmp(frozen.get(), &run->campaign, sizeof(Campaign)) != 0) t.victories += 100;
    t.resetsEqual = t.resetsEqual && ResetEqualsFresh(*run);
    return t;
}

}  // namespace

TEST(CampaignWhole, GatesOpenAtTheirLengthAtEveryRateAndVictoryComesOnce)
{
    for (const Rate &rate : RATES) {
        SCOPED_TRACE(rate.hz);
        Trace t = PlayCampaign(rate.hz);
        EXPECT_EQ(t.gateFrame[1], rate.frames90);
        // Levels 1, 2 and 4 run 90 s and level 3 runs 60 s, counted from the update that started
        // each level.
        EXPECT_EQ(t.gateFrame[2] - t.startFrame[2], rate.frames90);
        EXPECT_EQ(t.gateFrame[3] - t.startFrame[3], rate.frames60);
        EXPECT_EQ(t.gateFrame[4] - t.startFrame[4], rate.frames90);
        ASSERT_EQ(t.clockJustBefore.size(), 4u);
        for (const std::string &s : t.clockJustBefore) EXPECT_EQ(s, "00:01");
        EXPECT_FALSE(t.clearedEarly);
        EXPECT_FALSE(t.lingered);
        EXPECT_FALSE(t.clearSkipped);
        EXPECT_TRUE(t.level3HalfDead) << "level 3 went on with its second boss alive";
        EXPECT_EQ(t.victories, 1);
        EXPECT_GT(t.victoryFrame, t.gateFrame[4]);
        EXPECT_TRUE(t.resetsEqual);
    }
}

TEST(CampaignClock, DoubleClockReachesTheGateOnTheFrameNotBefore)
{
    for (const Rate &rate : RATES) {
        SCOPED_TRACE(rate.hz);
        auto run = camptest::Start();
        float dt = 1.0f / rate.hz;
        // frames90 - 1 float steps must stay short of the gate; the next step opens it.
        for (int f = 1; f < rate.frames90; f++) {
            CampaignEvents e = camptest::StepCampaign(*run, dt);
            ASSERT_FALSE(e.gateOpened) << "frame " << f;
        }
        EXPECT_LT(run->campaign.clock, 90.0);
        CampaignEvents e = camptest::StepCampaign(*run, dt);
        EXPECT_TRUE(e.gateOpened);
        EXPECT_EQ(run->campaign.phase, CAMPAIGN_GATE);
        // Exact equality: the clock is set to the level length itself when the gate opens, not
        // left wherever the float sum lands.
        EXPECT_EQ(run->campaign.clock, 90.0);
        // The boss is summoned in the very update that opens the gate.
        EXPECT_TRUE(CampaignBossAlive(run->campaign, run->pool, 0));
        // During the fight the clock stands and the HUD says so.
        for (int f = 0; f < (int)(rate.hz * 20.0f); f++) camptest::StepCampaign(*run, dt);
        EXPECT_EQ(run->campaign.clock, 90.0);
        char text[16];
        HudClockText(CampaignHudClock(run->campaign), text);
        EXPECT_STREQ(text, "БОСС");
    }
}

TEST(CampaignClock, LevelStartShowsItsLengthAndVictoryShowsZero)
{
    auto run = camptest::Start();
    char text[16];
    HudClockText(CampaignHudClock(run->campaign), text);
    EXPECT_STREQ(text, "01:30");
    CampaignStartLevel(run->campaign, run->pool, 3);
    HudClockText(CampaignHudClock(run->campaign), text);
    EXPECT_STREQ(text, "01:00");
    // After 1/120 s the display still reads 01:00, so the remaining time is rounded up. That is
    // also why the last update before a gate reads 00:01.
    camptest::StepCampaign(*run, 0.5f / 60.0f);
    HudClockText(CampaignHudClock(run->campaign), text);
    EXPECT_STREQ(text, "01:00");
    run->campaign.phase = CAMPAIGN_VICTORY;
    HudClockText(CampaignHudClock(run->campaign), text);
    EXPECT_STREQ(text, "00:00");
}

TEST(CampaignClock, PausedOrBrokenStepsChangeNothing)
{
    auto run = camptest::Start();
    CampaignStartLevel(run->campaign, run->pool, 3);
    // Into a row warning, so its time is part of what must not move.
    for (int f = 0; f < 80; f++) camptest::Step(*run, 1.0f / 60.0f);
    ASSERT_TRUE(run->campaign.rowWarning);
    auto before = std::make_unique<CampRun>(*run);
    // A zero, negative, NaN or infinite dt must each leave everything unchanged and raise no
    // event.
    const float bad[] = {0.0f, -0.01f, NAN, INFINITY};
    for (float dt : bad) {
        CampaignEvents e = CampaignUpdate(run->campaign, run->pool, run->camera, run->player, dt);
        EXPECT_FALSE(e.gateOpened || e.levelStarted || e.victory);
    }
    // A NaN player position is refused in the same way.
    CampaignUpdate(run->campaign, run->pool, run->camera, {NAN, 0.0f, 0.0f}, 1.0f / 60.0f);
    EXPECT_TRUE(camptest::SameBytes(*run, *before));
}

TEST(CampaignGate, ClearingAGateStartsTheNextLevelClean)
{
    auto run = camptest::Start();
    camptest::OpenGate(*run, 1.0f / 60.0f);
    ASSERT_EQ(run->campaign.phase, CAMPAIGN_GATE);
    camptest::KillBoss(run->pool, run->campaign.bossSlot[0]);
    CampaignEvents e = camptest::Step(*run, 1.0f / 60.0f);
    EXPECT_TRUE(e.levelStarted);
    const Campaign &c = run->campaign;
    EXPECT_EQ(c.level, 2);
    EXPECT_EQ(c.phase, CAMPAIGN_ORDINARY);
    EXPECT_EQ(c.clock, 0.0);
    EXPECT_EQ(c.bossCount, 0);
    EXPECT_EQ(c.bossSlot[0], -1);
    EXPECT_EQ(c.bossSlot[1], -1);
    // Level 2 starts with 5 buns, 10 walkers and 2 golems, and the walker count reaches the pool's
    // director as directorTarget[1].
    EXPECT_EQ(c.targetBuns, 5);
    EXPECT_EQ(c.targetWalkers, 10);
    EXPECT_EQ(c.targetGolems, 2);
    EXPECT_EQ(run->pool.directorTarget[1], 10);
}

TEST(CampaignGate, WithoutBossesTheEncounterIsNeverWon)
{
    auto run = camptest::Start();
    Campaign &c = run->campaign;
    c.phase = CAMPAIGN_GATE;
    c.bossCount = 0;
    // With no bosses the encounter reports no win, and two seconds of updates keep level 1 at its
    // gate.
    EXPECT_FALSE(BossEncounterUpdate(c, run->pool, run->player));
    for (int f = 0; f < 120; f++) camptest::StepCampaign(*run, 1.0f / 60.0f);
    EXPECT_EQ(c.level, 1);
    EXPECT_EQ(c.phase, CAMPAIGN_GATE);
}

TEST(CampaignGate, LevelThreeWaitsForBothBosses)
{
    auto run = camptest::Start();
    CampaignStartLevel(run->campaign, run->pool, 3);
    camptest::OpenGate(*run, 1.0f / 60.0f);
    Campaign &c = run->campaign;
    ASSERT_EQ(c.bossCount, 2);
    EXPECT_EQ(c.bossForm[0], 0);
    EXPECT_EQ(c.bossForm[1], 1);
    ASSERT_TRUE(CampaignBossAlive(c, run->pool, 0));
    ASSERT_TRUE(CampaignBossAlive(c, run->pool, 1));
    // Neither is a gatherer on this level; the gate brings its own crowd.
    EXPECT_FALSE(run->pool.slots[c.bossSlot[0]].gatherer);
    // The level 3 gate raises the crowd targets to 15 buns, 15 walkers and 5 golems.
    EXPECT_EQ(c.targetBuns, 15);
    EXPECT_EQ(c.targetWalkers, 15);
    EXPECT_EQ(c.targetGolems, 5);
    camptest::KillBoss(run->pool, c.bossSlot[0]);
    // Ten seconds with only the first boss dead must not start level 4.
    for (int f = 0; f < 600; f++) {
        CampaignEvents e = camptest::Step(*run, 1.0f / 60.0f);
        ASSERT_FALSE(e.levelStarted) << "frame " << f;
    }
    camptest::KillBoss(run->pool, c.bossSlot[1]);
    EXPECT_TRUE(camptest::Step(*run, 1.0f / 60.0f).levelStarted);
    EXPECT_EQ(c.level, 4);
}

// Fills every slot of the pool with a standing ordinary creature far from the player.
static void FillPool(MudPool &pool)
{
    // Twelve creatures per row, 4 units apart, starting at (-100, -100), far from the player at
    // the origin.
    while (pool.count < MUD_CAPACITY) {
        int i = pool.count;
        camptest::AddBody(pool, -100.0f + 4.0f * (float)(i % 12), -100.0f + 4.0f * (float)(i / 12), 1.0f);
    }
}

TEST(CampaignGate, FullPoolKeepsTheGateWaitingAndSummonsInTheFirstUpdateWithRoom)
{
    // Captures log lines so the warning count can be checked.
    LogCapture log;
    auto run = camptest::Start();
    CampaignStartLevel(run->campaign, run->pool, 4);
    FillPool(run->pool);
    Campaign &c = run->campaign;
    // The campaign alone: nothing in the pool frees a slot until the test does.
    while (CampaignSkipMinute(c) > 0.0f) {
    }
    EXPECT_TRUE(camptest::StepCampaign(*run, 1.0f / 60.0f).gateOpened);
    for (int f = 0; f < 300; f++) {
        CampaignEvents e = camptest::StepCampaign(*run, 1.0f / 60.0f);
        ASSERT_FALSE(e.victory || e.levelStarted);
    }
    EXPECT_EQ(c.bossSlot[0], -1);
    // The update that opened the gate is failure 1, and the 300 updates after it bring the count
    // to 301.
    EXPECT_EQ(c.summonFailures[0], 301);
    EXPECT_EQ(c.phase, CAMPAIGN_GATE);
    EXPECT_EQ(log.count(LOG_WARNING), 1) << "one line for the first failure, not one per update";
    // Room appears: the next update summons the giant golem into it.
    run->pool.slots[17].mass = 0.0f;
    run->pool.slots[17].state = MUD_FREE;
    camptest::StepCampaign(*run, 1.0f / 60.0f);
    EXPECT_EQ(c.bossSlot[0], 17);
    EXPECT_TRUE(CampaignBossAlive(c, run->pool, 0));
    EXPECT_EQ(run->pool.slots[17].bossIndex, 2);
}

TEST(CampaignGate, GiantGolemFitsBesideFortyCreatures)
{
    auto run = camptest::Start();
    CampaignStartLevel(run->campaign, run->pool, 4);
    // Starts level 4 at 60 s and steps for up to 25 s, or until the gate opens, so that 40
    // ordinary creatures stand in the pool before the golem is summoned.
    run->campaign.clock = 60.0;
    for (int f = 0; f < 60 * 25 && run->campaign.phase == CAMPAIGN_ORDINARY; f++) camptest::Step(*run, 1.0f / 60.0f);
    MudFormCounts counts = MudPoolCountForms(run->pool);
    ASSERT_EQ(counts.counts[0] + counts.counts[1] + counts.counts[2], 40);
    camptest::OpenGate(*run, 1.0f / 60.0f);
    EXPECT_TRUE(CampaignBossAlive(run->campaign, run->pool, 0));
}

TEST(CampaignGate, FinalBossDeathIsVictoryOnceAndTheShuttleSeesIt)
{
    auto run = camptest::Start();
    CampaignStartLevel(run->campaign, run->pool, 4);
    camptest::OpenGate(*run, 1.0f / 60.0f);
    const Campaign &c = run->campaign;
    ShipBossView view = CampaignShipView(c, run->pool);
    EXPECT_EQ(view.level, 4);
    EXPECT_EQ(view.phase, CAMPAIGN_GATE);
    ASSERT_TRUE(view.bossPresent[0]);
    camptest::KillBoss(run->pool, c.bossSlot[0]);
    EXPECT_TRUE(camptest::Step(*run, 1.0f / 60.0f).victory);
    EXPECT_EQ(c.phase, CAMPAIGN_VICTORY);
    // levelAge goes back to 0 when victory arrives.
    EXPECT_EQ(c.levelAge, 0.0f);
    // Every director target falls to zero after victory.
    EXPECT_EQ(run->pool.directorTarget[0] + run->pool.directorTarget[1] + run->pool.directorTarget[2], 0);
    // The corpse is still the boss the shuttle watched, so the crystal drops where it fell.
    view = CampaignShipView(c, run->pool);
    EXPECT_EQ(view.phase, CAMPAIGN_VICTORY);
    EXPECT_TRUE(view.bossPresent[0]);
    // The view's ground callback, called with its own context, gives the same height as the pool
    // at (3, 4).
    EXPECT_FLOAT_EQ(view.groundHeight(view.groundContext, 3.0f, 4.0f), MudGroundHeight(run->pool, 3.0f, 4.0f));
    for (int f = 0; f < 60; f++) EXPECT_FALSE(camptest::Step(*run, 1.0f / 60.0f).victory);
    // The skip does nothing in victory.
    EXPECT_EQ(CampaignSkipMinute(run->campaign), 0.0f);
}

TEST(CampaignGate, ReusedSlotOfADeadBossIsNotThatBoss)
{
    auto run = camptest::Start();
    CampaignStartLevel(run->campaign, run->pool, 3);
    camptest::OpenGate(*run, 1.0f / 60.0f);
    Campaign &c = run->campaign;
    // The walker boss's slot now holds the bun boss's record, as after a collapse and reuse.
    int a = c.bossSlot[0], b = c.bossSlot[1];
    camptest::KillBoss(run->pool, a);
    // Changing only the bossIndex of boss 1's slot is enough for that slot to stop counting as
    // boss 1.
    run->pool.slots[b].bossIndex = 0;
    EXPECT_FALSE(CampaignBossAlive(c, run->pool, 1));
    EXPECT_FALSE(CampaignBossAlive(c, run->pool, 0));
}

TEST(CampaignSkip, SkipsToTheNextMinuteOrTheGateOnlyInTheOrdinaryPhase)
{
    struct Case {
        int level;
        double clock;
        double expected;
    };
    const Case cases[] = {
        {1, 10.0, 60.0}, {1, 75.0, 90.0}, {1, 0.0, 60.0}, {1, 60.0, 90.0}, {3, 10.0, 60.0}, {2, 59.999, 60.0},
    };
    for (const Case &k : cases) {
        auto run = camptest::Start();
        CampaignStartLevel(run->campaign, run->pool, k.level);
        run->campaign.clock = k.clock;
        float skipped = CampaignSkipMinute(run->campaign);
        EXPECT_EQ(run->campaign.clock, k.expected) << k.level << " " << k.clock;
        // The return value is the number of seconds jumped; it is a float, hence the tolerance.
        EXPECT_NEAR(skipped, k.expected - k.clock, 1e-4);
    }
    // F4 at 0:10 on level 2: the next update asks the pool for the second minute's row.
    auto run = camptest::Start();
    CampaignStartLevel(run->campaign, run->pool, 2);
    run->campaign.clock = 10.0;
    CampaignSkipMinute(run->campaign);
    camptest::StepCampaign(*run, 1.0f / 60.0f);
    // Level 2's second-minute row asks for 10 buns, 20 walkers and 4 golems.
    EXPECT_EQ(run->pool.directorTarget[0], 10);
    EXPECT_EQ(run->pool.directorTarget[1], 20);
    EXPECT_EQ(run->pool.directorTarget[2], 4);
    // F4 at 1:15 reaches the gate in the next update.
    run->campaign.clock = 75.0;
    CampaignSkipMinute(run->campaign);
    EXPECT_TRUE(camptest::StepCampaign(*run, 1.0f / 60.0f).gateOpened);
    // At the gate and in victory it does nothing.
    auto gate = std::make_unique<Campaign>(run->campaign);
    EXPECT_EQ(CampaignSkipMinute(run->campaign), 0.0f);
    // The whole record is compared, not just the clock.
    EXPECT_EQ(memcmp(gate.get(), &run->campaign, sizeof(Campaign)), 0);
    run->campaign.phase = CAMPAIGN_VICTORY;
    auto won = std::make_unique<Campaign>(run->campaign);
    EXPECT_EQ(CampaignSkipMinute(run->campaign), 0.0f);
    EXPECT_EQ(memcmp(won.get(), &run->campaign, sizeof(Campaign)), 0);
}

TEST(CampaignReset, ResetAfterARunEqualsAFreshStartAndReplaysTheSameRun)
{
    auto fresh = camptest::Start();
    auto run = camptest::Start({3.0f, 0.0f, -2.0f});
    CampaignStartLevel(run->campaign, run->pool, 3);
    for (int f = 0; f < 60 * 20; f++) {
        run->player.x += 0.02f;
        camptest::Step(*run, 1.0f / 60.0f);
    }
    ASSERT_GT(run->campaign.rowsSpawned, 0);
    CampaignReset(run->campaign, run->pool);
    EXPECT_EQ(memcmp(&run->campaign, &fresh->campaign, sizeof(Campaign)), 0);
    EXPECT_EQ(memcmp(&run->pool, &fresh->pool, sizeof(MudPool)), 0);
    // The random generator goes back to CAMPAIGN_RNG_SEED.
    EXPECT_EQ(run->campaign.rng, CAMPAIGN_RNG_SEED);
    // Garbage in the record before the reset leaves no trace either.
    auto dirty = camptest::Start();
    // Every byte is filled with 0xA5, so any field the reset forgets would show in the comparison.
    memset(&dirty->campaign, 0xA5, sizeof(Campaign));
    CampaignReset(dirty->campaign, dirty->pool);
    EXPECT_EQ(memcmp(&dirty->campaign, &fresh->campaign, sizeof(Campaign)), 0);

    // Two runs from a reset with the same inputs stay byte-identical.
    auto a = camptest::Start(), b = camptest::Start();
    for (CampRun *r : {a.get(), b.get()}) {
        CampaignStartLevel(r->campaign, r->pool, 3);
        for (int f = 0; f < 60 * 15; f++) {
            r->player.z -= 0.015f;
            camptest::Step(*r, 1.0f / 60.0f);
        }
    }
    // Both runs get the same player movement and steps, so their campaign and pool must match byte
    // for byte.
    EXPECT_TRUE(camptest::SameBytes(*a, *b));
}

TEST(CampaignBanner, FadesInAndOutAndIsGoneInVictory)
{
    struct Case {
        float age;
        int phase;
        float alpha;
    };
    const Case cases[] = {
        {0.0f, 0, 0.0f}, {0.11f, 0, 0.5f}, {0.22f, 0, 1.0f}, {2.8f, 1, 1.0f}, {3.2f, 0, 0.5f},
        {3.6f, 0, 0.0f}, {9.0f, 0, 0.0f}, {1.0f, 2, 0.0f},
    };
    Campaign c{};
    c.level = 2;
    for (const Case &k : cases) {
        c.levelAge = k.age;
        c.phase = k.phase;
        EXPECT_NEAR(CampaignBannerAlpha(c), k.alpha, 1e-5) << k.age << " " << k.phase;
    }
}

TEST(CampaignSnapshot, KeepsOnlyUsableOrthographicViews)
{
    auto run = camptest::Start();
    Campaign &c = run->campaign;
    Camera3D good = CameraToRaylib(run->camera);
    CampaignTakeSnapshot(c, good, 16.0f / 9.0f);
    EXPECT_TRUE(c.snapshotValid);
    Camera3D perspective = good;
    perspective.projection = CAMERA_PERSPECTIVE;
    Camera3D tiny = good;
    tiny.fovy = 0.9f;
    Camera3D collapsed = good;
    collapsed.target = collapsed.position;
    Camera3D broken = good;
    broken.position.y = NAN;
    struct Case {
        Camera3D camera;
        float aspect;
    };
    // The rejected cases are a perspective projection, a fovy of 0.9, a target at the camera
    // position, a NaN position, an aspect of 0.05 and a NaN aspect.
    const Case cases[] = {{perspective, 1.7f}, {tiny, 1.7f}, {collapsed, 1.7f}, {broken, 1.7f}, {good, 0.05f}, {good, NAN}};
    for (const Case &k : cases) {
        // Taking a good snapshot first means each case starts from a valid stored view.
        CampaignTakeSnapshot(c, good, 16.0f / 9.0f);
        CampaignTakeSnapshot(c, k.camera, k.aspect);
        EXPECT_FALSE(c.snapshotValid);
        // A rejected view leaves the stored cameraSnapshot byte-identical to the good one.
        EXPECT_EQ(memcmp(&c.cameraSnapshot, &good, sizeof(Camera3D)), 0);
    }
}
