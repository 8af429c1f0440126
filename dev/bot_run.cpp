/*
 * Drives a development loop with a bot in place of a player and keeps statistics of what happens.
 * BotRunStart starts a campaign loop with menus and soil and seeds the bot. Each BotRunIterate
 * lets the bot look at either the menu or the field, builds one frame's input, optionally records
 * it, and hands it to BotRunStep. BotRunStep snapshots counters before DevLoopIterate and compares
 * them afterwards. From the differences it fills run.tally, appends to a bounded event log, and
 * opens and closes per-run summaries. A run opens on a reset that is not a death while the loop
 * has an active run, and closes on the next reset or on departure.
 */
#include "dev/bot_run.h"

#include "common/maths.h"

#include <cmath>

const char *BotCauseName(int cause)
{
    // Indexed by the BOT_CAUSE_ values, with index 0 the no-cause entry; CreatureCause adds a mass
    // class to BOT_CAUSE_BUN, so bun, walker and golem must stay consecutive here.
    static const char *const NAMES[BOT_CAUSE_COUNT] = {"-", "meteor", "blade", "bun", "walker", "golem", "roller", "boss"};
    // An out-of-range cause yields "?" instead of reading past the table.
    return cause >= 0 && cause < BOT_CAUSE_COUNT ? NAMES[cause] : "?";
}

bool BotRunStart(BotRun &run, uint32_t seed, float dt)
{
    // Releases any loop an earlier start left before the struct is zeroed, so restarting the same
    // BotRun does not drop a loop that is still held.
    BotRunRelease(run);
    // Tallies, summaries and the event log all start at zero; dt is set afterwards because this
    // assignment clears it.
    run = {};
    run.dt = dt;
    DevLoopOptions options{};
    options.seed = seed;
    options.campaign = true;
    options.menus = true;
    options.soil = true;
    // On failure it returns before the bot is seeded.
    if (!DevLoopStart(run.loop, options)) return false;
    // The bot's seed is the run seed XORed with a fixed constant, so one seed fixes both the game
    // and the bot while the two values differ.
    BotReset(run.bot, seed ^ 0x5BD1E995u);
    return true;
}

void BotRunRelease(BotRun &run) { DevLoopRelease(run.loop); }

static void Log(BotRun &run, int kind)
{
    // The log is bounded: once it holds BOT_RUN_EVENT_CAPACITY entries, later events are dropped
    // and only the tallies keep counting.
    if (run.eventCount >= BOT_RUN_EVENT_CAPACITY) return;
    // Each event carries the campaign level, the frames of the current run and its accumulated
    // clock.
    run.events[run.eventCount++] = {kind, run.loop.field.campaign.level, run.runFrames, run.runClock};
}

BotRunSummary BotRunCurrent(const BotRun &run)
{
    // Starts from the stored summary, which holds frozen values once a run has ended or closed;
    // fields are refreshed from the field only while a run is live and not ended.
    BotRunSummary s = run.current;
    const Field &f = run.loop.field;
    if (run.playing && !run.ended) {
        s.level = f.campaign.level;
        s.phase = f.campaign.phase;
        s.levelClock = f.campaign.clock;
        s.runTime = f.runTime;
        s.revives = f.shop.revivesUsed;
        // Earnings are the wallet's growth since the run opened, floored at zero, so a wallet
        // below its starting value counts as 0 rather than a negative or wrapped difference.
        s.coinsEarned = f.coins.wallet > run.walletAtStart ? f.coins.wallet - run.walletAtStart : 0;
    }
    return s;
}

static void CloseRun(BotRun &run)
{
    // Does nothing when no run is open, so a second close adds nothing.
    if (!run.playing) return;
    // The summary is taken while playing is still true, so an unended run gets live values;
    // summaries beyond BOT_RUN_SUMMARY_CAPACITY are dropped, but their coins still reach the
    // tally.
    BotRunSummary s = BotRunCurrent(run);
    run.current = s;
    run.tally.coinsEarned += s.coinsEarned;
    if (run.runCount < BOT_RUN_SUMMARY_CAPACITY) run.runs[run.runCount++] = s;
    run.playing = false;
}

// The kind of creature nearest the astronaut when a blow landed.
static int CreatureCause(const Field &f)
{
    // Falls back to a bun when no live creature is found, for example in an empty pool.
    int cause = BOT_CAUSE_BUN;
    float best = 1e30f;
    // Both bounds are checked, so a count larger than the array cannot index past it.
    for (int i = 0; i < f.mud.count && i < MUD_CAPACITY; i++) {
        const MudSlot &s = f.mud.slots[i];
        // Skips empty, free and dying slots; !(mass > 0) also rejects a NaN mass.
        if (!(s.mass > 0.0f) || s.state == MUD_FREE || s.state == MUD_CORPSE) continue;
        // Distance to the creature's edge: the XZ centre distance minus its body scale. A creature
        // 5 m away with scale 2 counts as 3 m, and an overlap gives a negative value.
        float d = LengthXZ(s.position - f.player.position) - MudBodyScale(s);
        // Strictly nearer wins, so ties keep the earlier slot.
        if (d >= best) continue;
        best = d;
        // Boss and roller flags take precedence over the mass class.
        if (s.boss) cause = BOT_CAUSE_BOSS;
        else if (s.roller) cause = BOT_CAUSE_ROLLER;
        else cause = BOT_CAUSE_BUN + MudFormClass(s.mass);
    }
    return cause;
}

void BotRunIterate(BotRun &run, Replay *record)
{
    DevLoop &loop = run.loop;
    Field &f = loop.field;

    // The bot sees the screen the loop left and answers with this frame's snapshot.
    FrameInput input;
    if (loop.flow.menuVisible) {
        BotMenuSee(loop.menu, loop.profile, f.loop.runActive, LOOP_HEADLESS_WIDTH, LOOP_HEADLESS_HEIGHT, run.menuSight);
        BotMenu(run.bot, run.menuSight, run.dt, input);
    } else {
        // Creature motion is known only when the loop actually stepped the field this frame;
        // otherwise zero is passed.
        float moved = loop.stepped ? loop.result.steps.mud : 0.0f;
        BotSee(f, moved, loop.view.letterbox, run.sight);
        BotPlay(run.bot, run.sight, run.dt, {loop.view.letterbox.x, loop.view.letterbox.y}, input);
    }
    // Recording comes before the step, so the replay pairs the input with the field the bot saw
    // when choosing it.
    if (record) ReplayRecord(*record, input, f);
    BotRunStep(run, input);
}

void BotRunStep(BotRun &run, const FrameInput &input)
{
    DevLoop &loop = run.loop;
    Field &f = loop.field;

    // What the step changes, to tell what happened.
    int quarters = f.health.quarters, revives = f.shop.revivesUsed, level = f.campaign.level, phase = f.campaign.phase;
    int purchases = 0, levelsBefore = 0;
    // Sum of all upgrade levels before the step; the rise afterwards is counted as purchases, and
    // a fall counts as zero.
    for (int i = 0; i < SHOP_UPGRADE_COUNT; i++) levelsBefore += loop.profile.shop.level[i];
    // Which slots already carried a player hit, so that only hits new in this step are blamed on
    // the bot's own meteor or blade.
    bool meteorHit[METEOR_CAPACITY], spikeHit[SPIKE_CAPACITY];
    for (int i = 0; i < METEOR_CAPACITY; i++) meteorHit[i] = f.meteors.slots[i].active && f.meteors.slots[i].playerHit;
    for (int i = 0; i < SPIKE_CAPACITY; i++) spikeHit[i] = f.spikes.slots[i].active && f.spikes.slots[i].playerHit;
    // Ability hit counters before the step, compared after it; see the restart rule below.
    uint32_t meteorStrikes = f.meteors.mudHits, bladeCuts = f.spikes.mudHits;
    int rows = f.campaign.rowsSpawned;
    // Both boss slots are sampled so a kill can be told from the after-state.
    bool bosses[2] = {CampaignBossAlive(f.campaign, f.mud, 0), CampaignBossAlive(f.campaign, f.mud, 1)};

    DevLoopIterate(loop, input);
    // Purchases are counted before the stepped check, so shop changes on frames that did not step
    // the field are still tallied.
    for (int i = 0; i < SHOP_UPGRADE_COUNT; i++) purchases += loop.profile.shop.level[i];
    run.tally.purchases += purchases - levelsBefore > 0 ? purchases - levelsBefore : 0;
    if (!loop.stepped) return;
    const FieldStepResult &r = loop.result;
    // Game time grows on every stepped frame, in a run or not.
    run.gameTime += r.steps.frame;

    // A reset always closes the current run. A new one opens only when the reset was not a death
    // and the loop reports an active run.
    if (r.runReset) {
        CloseRun(run);
        if (!r.deathReset && f.loop.runActive) {
            run.playing = true;
            run.current = {};
            run.ended = false;
            run.runFrames = 0;
            run.runClock = 0.0;
            // Baseline for the run's coinsEarned.
            run.walletAtStart = f.coins.wallet;
            run.lastCause = BOT_CAUSE_NONE;
            run.tally.runs++;
            Log(run, BOT_EVENT_RUN_START);
        }
        // Nothing else is counted on a reset frame.
        return;
    }
    if (!run.playing) return;
    run.runFrames++;
    run.runClock += (double)r.steps.frame;

    // Blows: a heart from the bot's own meteor or blade, a quarter from a creature.
    if (f.health.quarters < quarters) {
        // A lost quarter is the bot's own doing only if a meteor or spike slot newly carries
        // playerHit. Meteors are checked first, so a simultaneous pair counts as a meteor.
        int cause = BOT_CAUSE_NONE;
        for (int i = 0; i < METEOR_CAPACITY && !cause; i++)
            if (!meteorHit[i] && f.meteors.slots[i].active && f.meteors.slots[i].playerHit) cause = BOT_CAUSE_METEOR;
        for (int i = 0; i < SPIKE_CAPACITY && !cause; i++)
            if (!spikeHit[i] && f.spikes.slots[i].active && f.spikes.slots[i].playerHit) cause = BOT_CAUSE_BLADE;
        if (cause) run.tally.ownBlows++;
        else run.tally.blows++;
        // lastCause keeps the latest blow's cause for the death summary.
        run.lastCause = cause ? cause : CreatureCause(f);
    }
    if (f.shop.revivesUsed > revives) {
        run.tally.revives++;
        Log(run, BOT_EVENT_REVIVE);
    }
    // A death is the frame health drops from above zero to zero with no revive left. Requiring
    // quarters > 0 beforehand keeps an already empty health from being counted again.
    if (quarters > 0 && f.health.quarters == 0 && f.shop.revivesUsed >= ShopRevives(&f.shop)) {
        run.tally.deaths++;
        // Freezes the summary with the cause; ended stops BotRunCurrent refreshing it, and the run
        // stays open until the next reset closes it.
        run.current = BotRunCurrent(run);
        run.current.cause = run.lastCause;
        run.ended = true;
        Log(run, BOT_EVENT_DEATH);
    }
    // The counters start again when the victory clears the abilities.
    if (f.meteors.mudHits >= meteorStrikes) run.tally.meteorStrikes += (int)(f.meteors.mudHits - meteorStrikes);
    if (f.spikes.mudHits >= bladeCuts) run.tally.bladeCuts += (int)(f.spikes.mudHits - bladeCuts);
    if (f.campaign.rowsSpawned > rows) run.tally.rowsSpawned += f.campaign.rowsSpawned - rows;

    // The campaign's events. A boss alive before the step and not after it died in it (a cleared
    // gate moves the level on, which forgets its slots).
    for (int b = 0; b < 2; b++)
        if (bosses[b] && !(f.campaign.level == level && CampaignBossAlive(f.campaign, f.mud, b))) run.tally.bossesKilled++;
    // Counted only on the ordinary-to-gate transition, so each gate counts once.
    if (phase == CAMPAIGN_ORDINARY && f.campaign.phase == CAMPAIGN_GATE) {
        run.tally.gates++;
        Log(run, BOT_EVENT_GATE);
    }
    if (f.campaign.level > level) Log(run, BOT_EVENT_LEVEL);
    if (r.victoryEntered) Log(run, BOT_EVENT_VICTORY);
    // Departure is a win. The summary is frozen with won set and CloseRun records it at once,
    // unlike a death, which waits for the reset.
    if (r.departed) {
        run.current = BotRunCurrent(run);
        run.current.won = true;
        run.ended = true;
        run.tally.wins++;
        Log(run, BOT_EVENT_DEPARTED);
        CloseRun(run);
    }
}
