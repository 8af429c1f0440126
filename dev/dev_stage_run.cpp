// Staged captures of a run's beginning and end: the menus driven by keys and clicks, the field
// arranged through the developer scenes' helpers and the wound operations the weapons use.
//
// Index
//   [SECTION] Shared
//   [SECTION] First run
//   [SECTION] Summary
#include "dev/dev_stage_run.h"

#include "app/field_step.h"
#include "common/maths.h"
#include "dev/mud_attack_scenes.h"
#include "frontend/menu.h"
#include "mud/mud_wounds.h"
#include "player/bindings.h"

#include <cmath>

// [SECTION] Shared

static Vector2 Centre(Rectangle r) { return {r.x + 0.5f * r.width, r.y + 0.5f * r.height}; }

// The pointer comes to `point` a few frames early, then the button goes down there at `frame`.
static void ClickAt(DevStage &stage, int frame, Vector2 point)
{
    DevStageEvent(stage, {frame - 3, DEV_EVENT_MOUSE, 0, 1, 0.0f, point});
    DevStageEvent(stage, {frame, DEV_EVENT_CLICK, 0, 1, 0.0f, point});
}

static bool Playing(const DevStage &stage, const Field &field)
{
    return stage.menu && stage.menu->screen == MENU_SCREEN_PLAY && field.loop.runActive;
}

static bool Alive(const MudSlot &s) { return s.mass > 0.0f && s.state != MUD_FREE && s.state != MUD_CORPSE; }

// One strike from above on every living body of `slots`, as a meteor would land; true once all
// of them are dead.
static bool StrikeDown(Field &field, const int *slots, int count)
{
    bool all = true;
    for (int k = 0; k < count; k++) {
        int i = slots[k];
        if (i < 0 || !Alive(field.mud.slots[i])) continue;
        all = false;
        Vector3 p = field.mud.slots[i].position;
        uint64_t mask = 0;
        MudHitSphere(field.mud, field.soil, {p.x, p.y + 3.0f, p.z}, p, 0.9f, &mask);
    }
    return all;
}

// [SECTION] First run

enum { FR_COMIC = 1, FR_READY, FR_PRESSED, FR_RUN, FR_DONE };
constexpr int FIRST_RUN_PLAY_FRAME = 10;
constexpr float FIRST_RUN_SECONDS = 34.0f;

void DevStageRunFirst(DevStage &stage, Field &field, DevStageHook hook)
{
    DevStageFirstRunState &st = stage.state.firstRun;
    switch (hook) {
    case DEV_STAGE_BEGIN:
        stage.menus = true;
        // The comic plays its twelve seconds, then the run its first half minute and more.
        stage.frameLimit = FIRST_RUN_PLAY_FRAME + DevStageFrames(stage, 14.0 + FIRST_RUN_SECONDS + 2.0);
        DevStagePress(stage, FIRST_RUN_PLAY_FRAME, KEY_ENTER, 1);
        st.closest = 1e9f;
        st.firstBlow = -1.0f;
        break;
    case DEV_STAGE_ARRANGE:
        if (!stage.profile || !stage.menu) {
            stage.done = true;
            break;
        }
        // A campaign run, as a player's: the loop keeps the switch into the run it starts.
        if (stage.frame == 0) field.loop.campaign = true;
        if (stage.step == FR_READY) {
            // The page as the press leaves it: drawn at the end of the very frame of the press.
            DevStagePress(stage, stage.frame, KEY_ENTER, 1);
            DevStageShot(stage, stage.frame, "first-run-2-pressed");
            st.pressFrame = stage.frame;
            DevStageNext(stage, FR_PRESSED);
        }
        break;
    case DEV_STAGE_OBSERVE: {
        if (!stage.profile || !stage.menu) break;
        const MenuState &m = *stage.menu;
        if (stage.step == 0 && m.screen == MENU_SCREEN_COMIC) {
            DevStageNext(stage, FR_COMIC);
            DevStageShot(stage, stage.frame + DevStageFrames(stage, 10.0), "first-run-1-comic");
        }
        if (stage.step == FR_COMIC && ComicFinalReady(m.comic)) DevStageNext(stage, FR_READY);
        if (stage.step == FR_PRESSED && st.ackFrame == 0 && m.screen == MENU_SCREEN_COMIC && m.comic.finished) {
            st.ackFrame = stage.frame;
        }
        if (stage.step == FR_PRESSED && Playing(stage, field)) {
            st.runFrame = stage.frame;
            st.graceAtStart = field.contactGrace;
            st.lastQuarters = field.health.quarters;
            DevStageShot(stage, stage.frame + DevStageFrames(stage, 1.0), "first-run-3-start");
            DevStageShot(stage, stage.frame + DevStageFrames(stage, 6.5), "first-run-4-story");
            DevStageShot(stage, stage.frame + DevStageFrames(stage, 17.0), "first-run-5-hint");
            DevStageShot(stage, stage.frame + DevStageFrames(stage, 27.5), "first-run-6-panels-gone");
            DevStageNext(stage, FR_RUN);
            break;
        }
        if (stage.step != FR_RUN) break;
        // The nearest living creature while the panels stand, and the first blow.
        bool panels = field.ship.clock < SHIP_OPENING_END_SECONDS;
        for (int i = 0; i < field.mud.count && i < MUD_CAPACITY; i++) {
            const MudSlot &s = field.mud.slots[i];
            if (!Alive(s) || s.emergence < 1.0f || !panels) continue;
            float d = std::hypot(s.position.x - field.player.position.x, s.position.z - field.player.position.z) - MudBodyRadius(s);
            st.closest = std::fmin(st.closest, d);
        }
        if (field.health.quarters < st.lastQuarters) {
            if (st.firstBlow < 0.0f) st.firstBlow = field.ship.clock;
            if (panels) st.blowsInGrace++;
        }
        st.lastQuarters = field.health.quarters;
        if (field.ship.clock >= SHIP_OPENING_END_SECONDS + 0.5f) st.graceAfter = field.contactGrace;
        if (field.ship.clock >= FIRST_RUN_SECONDS) {
            DevStageNext(stage, FR_DONE);
            stage.done = true;
        }
        break;
    }
    case DEV_STAGE_FINISH:
        DevStageNote(stage, "comic pressed at iteration %d, page showed the press at %d, run began at %d", st.pressFrame,
                     st.ackFrame, st.runFrame);
        DevStageNote(stage, "closest creature while the panels stood %.2f m; first blow at %.2f s of the run", st.closest,
                     st.firstBlow);
        DevStagePromise(stage, st.ackFrame > 0 && st.ackFrame == st.pressFrame,
                        "the comic's last page shows the press in the frame it was made");
        DevStagePromise(stage, st.runFrame == st.ackFrame + 1, "the first run begins in the next frame");
        DevStagePromise(stage, st.graceAtStart, "the first run starts with the creatures' blows held back");
        DevStagePromise(stage, st.closest < 1.0f, "creatures come to the astronaut while the panels stand");
        DevStagePromise(stage, st.blowsInGrace == 0, "no blow lands before the panels have gone");
        DevStagePromise(stage, !st.graceAfter && stage.step == FR_DONE, "the hold ends with the panels");
        break;
    }
}

// [SECTION] Summary

enum { SU_RUN = 1, SU_STRIKE, SU_EYES, SU_DEAD, SU_SUMMARY, SU_AGAIN, SU_FINALE, SU_LAUNCH, SU_VICTORY, SU_VICTORY_SUMMARY, SU_DONE };
constexpr int SUMMARY_BODIES = 4;        // three buns and a boss in the first run
constexpr int SUMMARY_FINALE = 11;       // six buns and five bosses in the second
static_assert(SUMMARY_FINALE <= DEV_STAGE_SUMMARY_BODIES, "the bodies' slots fit the record");
constexpr int SUMMARY_PLAY_FRAME = 10;

// The run as it ends: its tally and what the wallet gained since the stage noted its start.
static void NoteEnd(DevStage &stage, const Field &field)
{
    DevStageSummaryState &st = stage.state.summary;
    st.endedCreatures = field.tally.creaturesSlain;
    st.endedBosses = field.tally.bossesSlain;
    st.endedCoins = field.tally.coinsCollected;
    st.gain = (double)field.coins.wallet - st.walletStart;
}

// What the summary shows against what the run counted and the wallet gained.
static bool SummaryMatches(const DevStage &stage, const RunSummary &shown, int outcome)
{
    const DevStageSummaryState &st = stage.state.summary;
    return shown.outcome == outcome && shown.creaturesSlain == st.endedCreatures && shown.bossesSlain == st.endedBosses &&
           shown.coinsCollected == st.endedCoins && (double)shown.coinsCollected == st.gain;
}

void DevStageRunSummary(DevStage &stage, Field &field, DevStageHook hook)
{
    DevStageSummaryState &st = stage.state.summary;
    int *bodies = st.bodies;
    switch (hook) {
    case DEV_STAGE_BEGIN:
        stage.menus = true;
        stage.frameLimit = SUMMARY_PLAY_FRAME + DevStageFrames(stage, 60.0);
        DevStagePress(stage, SUMMARY_PLAY_FRAME, KEY_ENTER, 1);
        break;
    case DEV_STAGE_ARRANGE: {
        if (!stage.profile || !stage.menu) {
            stage.done = true;
            break;
        }
        if (stage.frame == 0) {
            field.loop.campaign = true;
            stage.profile->introSeen = true;
        }
        Vector3 at = field.player.position;
        if (stage.step == SU_RUN && DevStageStepSeconds(stage) >= 6.0f) {
            // Three buns and a boss before the astronaut, struck down as meteors would.
            bodies[0] = MudSceneAddBody(field.mud, at.x + 0.7f, at.z + 0.4f, 1.0f, MUD_UNIT_SIZE);
            bodies[1] = MudSceneAddBody(field.mud, at.x - 0.7f, at.z + 0.4f, 1.0f, MUD_UNIT_SIZE);
            bodies[2] = MudSceneAddBody(field.mud, at.x, at.z + 0.9f, 2.5f, MUD_UNIT_SIZE);
            bodies[3] = MudSceneAddBoss(field.mud, at.x, at.z - 2.2f, 0);
            st.walletStart = (double)field.coins.wallet;
            DevStageNext(stage, SU_STRIKE);
        } else if (stage.step == SU_STRIKE && StrikeDown(field, bodies, SUMMARY_BODIES)) {
            // A walk round the spot picks up the eyes that rolled beyond the magnet's reach.
            static const int WALK[4][2] = {{SLOT_UP, 70}, {SLOT_RIGHT, 50}, {SLOT_DOWN, 100}, {SLOT_LEFT, 100}};
            int from = stage.frame + 30;
            for (const auto &w : WALK) {
                DevStagePress(stage, from, BindingsKeyCode(field.bindings.slotKey[w[0]]), w[1]);
                from += w[1] + 2;
            }
            DevStageNext(stage, SU_EYES);
        } else if (stage.step == SU_EYES && DevStageStepSeconds(stage) >= 6.0f) {
            NoteEnd(stage, field);
            HealthDamage(field.health, field.health.quarters);
            DevStageNext(stage, SU_DEAD);
        } else if (stage.step == SU_AGAIN && Playing(stage, field) && DevStageStepSeconds(stage) >= 8.0f) {
            // The second run: six buns and the five bosses of the gates, then the finale.
            field.loop.immortal = true;
            st.walletStart = (double)field.coins.wallet;
            static const int BOSSES[5] = {0, 1, 0, 1, 2};
            for (int k = 0; k < 6; k++) {
                float a = 1.0472f * (float)k;
                bodies[k] = MudSceneAddBody(field.mud, at.x + 1.6f * std::cos(a), at.z + 1.6f * std::sin(a), 1.0f + (float)(k % 3),
                                            MUD_UNIT_SIZE);
            }
            for (int k = 0; k < 5; k++) {
                float a = 1.2566f * (float)k + 0.3f;
                bodies[6 + k] = MudSceneAddBoss(field.mud, at.x + 4.5f * std::cos(a), at.z + 4.5f * std::sin(a), BOSSES[k]);
            }
            DevStageNext(stage, SU_FINALE);
        } else if (stage.step == SU_FINALE && StrikeDown(field, bodies, SUMMARY_FINALE) && DevStageStepSeconds(stage) >= 8.0f) {
            // The last gate is behind the run: victory, the crystal in its socket and the
            // astronaut aboard, a moment before the shuttle leaves.
            CampaignStartLevel(field.campaign, field.mud, CAMPAIGN_FINAL_LEVEL);
            field.campaign.phase = CAMPAIGN_VICTORY;
            MudPoolSetDirector(field.mud, 0, 0, 0);
            field.ship.crystalState = SHIP_CRYSTAL_INSTALLED;
            field.ship.phase = SHIP_LAUNCHING;
            field.ship.phaseTime = SHIP_LAUNCH_SECONDS - 1.5f;
            DevStageNext(stage, SU_LAUNCH);
        }
        break;
    }
    case DEV_STAGE_OBSERVE: {
        if (!stage.profile || !stage.menu) break;
        const MenuState &m = *stage.menu;
        bool summary = m.screen == MENU_SCREEN_SUMMARY;
        if (stage.step == 0 && Playing(stage, field)) DevStageNext(stage, SU_RUN);
        if (stage.step == SU_DEAD && summary) {
            st.summaries++;
            st.deathRight = SummaryMatches(stage, m.summary, SUMMARY_DEATH) && m.summary.creaturesSlain >= 3 &&
                                m.summary.bossesSlain >= 1;
            DevStageNote(stage, "death summary: level %d at %.1f s, %.1f s alive, %d creatures, %d bosses, %llu coins, record %d",
                         m.summary.level, m.summary.levelSeconds, m.summary.runSeconds, m.summary.creaturesSlain,
                         m.summary.bossesSlain, (unsigned long long)m.summary.coinsCollected, m.summary.levelRecord ? 1 : 0);
            // The pointer comes over "Ещё раз" as a player's would, clear of its label.
            Rectangle again = SUMMARY_AGAIN_RECT;
            DevStageEvent(stage, {stage.frame + DevStageFrames(stage, 0.3), DEV_EVENT_MOUSE, 0, 1, 0.0f,
                                  {again.x + 0.86f * again.width, again.y + 0.72f * again.height}});
            DevStageShot(stage, stage.frame + DevStageFrames(stage, 1.0), "summary-1-death");
            ClickAt(stage, stage.frame + DevStageFrames(stage, 1.4), Centre(SUMMARY_AGAIN_RECT));
            DevStageNext(stage, SU_SUMMARY);
        }
        if (stage.step == SU_SUMMARY && Playing(stage, field)) DevStageNext(stage, SU_AGAIN);
        if (stage.step == SU_LAUNCH && field.ship.phase == SHIP_DEPARTED) {
            NoteEnd(stage, field);
            DevStageShot(stage, stage.frame + DevStageFrames(stage, 1.0), "summary-2-victory-screen");
            DevStagePress(stage, stage.frame + DevStageFrames(stage, 1.5), KEY_ENTER, 1);
            DevStageNext(stage, SU_VICTORY);
        }
        if (stage.step == SU_VICTORY && summary) {
            st.summaries++;
            st.victoryRight = SummaryMatches(stage, m.summary, SUMMARY_VICTORY) && m.summary.bossesSlain >= 5 &&
                                  m.summary.creaturesSlain >= 6 && m.summary.victoryRecord;
            DevStageNote(stage, "victory summary: level %d, %.1f s alive, %d creatures, %d bosses, %llu coins, fastest %d",
                         m.summary.level, m.summary.runSeconds, m.summary.creaturesSlain, m.summary.bossesSlain,
                         (unsigned long long)m.summary.coinsCollected, m.summary.victoryRecord ? 1 : 0);
            Rectangle again = SUMMARY_AGAIN_RECT;
            DevStageEvent(stage, {stage.frame + DevStageFrames(stage, 0.3), DEV_EVENT_MOUSE, 0, 1, 0.0f,
                                  {again.x + 0.86f * again.width, again.y + 0.72f * again.height}});
            DevStageShot(stage, stage.frame + DevStageFrames(stage, 1.0), "summary-3-victory");
            DevStageNext(stage, SU_VICTORY_SUMMARY);
        }
        if (stage.step == SU_VICTORY_SUMMARY && DevStageStepSeconds(stage) >= 1.2f) {
            DevStageNext(stage, SU_DONE);
            stage.done = true;
        }
        break;
    }
    case DEV_STAGE_FINISH:
        DevStagePromise(stage, st.deathRight, "after a death the summary shows the run's own tally and the coins it collected");
        DevStagePromise(stage, st.victoryRight, "after the victory screen the summary shows the won run's figures");
        DevStagePromise(stage, st.summaries == 2 && stage.step == SU_DONE, "both summaries came up and the run went on between them");
        break;
    }
}
