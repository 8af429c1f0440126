// Staged captures of the HUD's fight and campaign elements: real blows from a kicking walker,
// a campaign run on its own clock, bosses placed where their markers must part.
//
// Index
//   [SECTION] Shared
//   [SECTION] Health
//   [SECTION] Campaign
//   [SECTION] Markers
#include "dev/dev_stage_hud.h"

#include "campaign/bosses.h"
#include "campaign/rows.h"
#include "common/maths.h"
#include "dev/mud_attack_scenes.h"
#include "mud/mud_wounds.h"
#include "player/hud_layout.h"

#include <cmath>
#include <initializer_list>
#include <cstring>

// [SECTION] Shared

static bool StepStarts(const DevStage &stage) { return stage.frame == stage.stepFrame + 1; }

// Time at the end of the current frame, counting frame 0 as one whole frame: at 60 hz, frame 59
// gives 1.0 s. Shots scheduled for frame n-1 therefore land when n frames have passed.
static float Seconds(const DevStage &stage) { return (float)(stage.frame + 1) / stage.hz; }

// Room for every slot's bar and marker, kept once rather than on the stack.
static BossHud hudScratch;

// [SECTION] Health

enum { HEALTH_STEP_BLOWS, HEALTH_STEP_REGEN, HEALTH_STEP_OVER };

// Reaching this many quarters below the maximum moves the stage from the blows step to the
// regeneration step.
constexpr int HEALTH_LOST_TARGET = 6;     // quarters: one heart broken, the next one half gone
constexpr int HEALTH_REGEN_TARGET = 3;    // quarters regenerated before the run ends

// Lets a real kicking walker land blows until six quarters are gone, then kills it and counts
// quarters coming back. The observe hook compares the health with the previous frame: each drop is
// a blow and each rise is a regeneration. Pictures are scheduled from those moments, and the
// finish hook checks the tallies kept in the health state.
void DevStageHudHealth(DevStage &stage, Field &field, DevStageHook hook)
{
    DevStageHealthState &st = stage.state.health;
    MudPool &pool = field.mud;
    Health &h = field.health;
    switch (hook) {
    case DEV_STAGE_BEGIN:
        // A ceiling only: the run normally ends earlier through stage.done once enough quarters
        // have regenerated. If the run hits this limit instead, the regeneration promise fails.
        stage.frameLimit = DevStageFrames(stage, 60.0);
        break;
    case DEV_STAGE_ARRANGE:
        if (stage.frame == 0) {
            // Blows must really remove quarters here, unlike the other captures, which run
            // immortal.
            field.loop.immortal = false;
            // Regeneration runs at the top shop level; the finish check reads its rate back from
            // the same shop, so the expected gap follows this level.
            field.shop.level[SHOP_REGEN] = ShopMaxLevel(SHOP_REGEN);
            MudScene scene = MudSceneKick(pool);
            for (int i = 0; i < pool.count; i++) pool.slots[i].emergence = 0.0f;
            // The walker right of the player on screen, where the hearts leave it in view; far
            // enough out that the opening hints at the top leave the hearts alone.
            Vector3 left = DevStageScreenDirection(field, SLOT_LEFT), d = scene.player - pool.slots[scene.subject].position;
            Vector3 points[1] = {scene.player};
            // Turns the scene by the difference of the two headings, so the walker-to-player
            // direction lines up with screen-left and the walker ends up right of the player. The
            // player point is carried through the turn and read back below.
            DevStageTurnScene(pool, scene.player, std::atan2(left.x, left.z) - std::atan2(d.x, d.z), points, 1);
            scene.player = points[0];
            Vector3 to = pool.slots[scene.subject].position - scene.player;
            // Faces the player toward the walker, at zoom 12.
            DevStagePlacePlayer(field, scene.player.x, scene.player.z, std::atan2(to.x, to.z), 12.0f);
            // Remembers the walker's slot for the killing strike at the start of the regeneration
            // step.
            stage.slots[0] = scene.subject;
            // Baseline, so the first observed frame does not count the starting health as a
            // change.
            st.quarters = h.quarters;
            // -1 matches no frame until the first blow schedules both blink samples.
            st.litFrame = st.unlitFrame = -1;
            // Large start, so the first real gap wins the fmin.
            st.blowGapLeast = 1e9f;
        }
        // Enough blows: the walker dies where it stands and the hearts come back on their own.
        if (stage.step == HEALTH_STEP_REGEN && StepStarts(stage)) {
            // Runs once, on the frame after DevStageNext switched the step. It drops a 0.6 radius
            // sphere through the walker's column, from 3 m above it to 1 m below.
            const MudSlot &s = pool.slots[stage.slots[0]];
            // Every bit set except the walker's, the same form as OnlySlot in the mud stages, so
            // the strike reaches the walker alone.
            uint64_t mask = ~MudHitMaskBit(stage.slots[0]);
            MudHitSphere(pool, field.soil, s.position + Vector3{0.0f, 3.0f, 0.0f}, s.position - Vector3{0.0f, 1.0f, 0.0f}, 0.6f,
                         &mask);
        }
        break;
    case DEV_STAGE_OBSERVE: {
        float t = Seconds(stage);
        // Samples the blink on the two frames the first blow scheduled; the finish expects 1 and
        // then 0.
        if (stage.frame == st.litFrame) st.lit = HealthBlink(h);
        if (stage.frame == st.unlitFrame) st.unlit = HealthBlink(h);
        int before = st.quarters;
        st.quarters = h.quarters;
        if (h.quarters < before) {
            // Counted from the maximum, not from the last frame: with 12 quarters at most and 6
            // left, lost is 6.
            int lost = h.maxQuarters - h.quarters;
            // Gaps start from the second blow, since the first has no predecessor.
            if (st.blows > 0) st.blowGapLeast = std::fmin(st.blowGapLeast, t - st.lastBlow);
            // Any drop larger than one quarter in a single frame is counted here and fails the
            // blows promise.
            if (before - h.quarters != 1) st.closeBlows++;
            st.blows++;
            st.lastBlow = t;
            DevStageNote(stage, "blow %d at %.3f s: %d of %d quarters", st.blows, t, h.quarters, h.maxQuarters);
            if (st.blows == 1) {
                st.firstBlow = t;
                // The blink starts lit at the blow and changes 14 times a second.
                st.litFrame = stage.frame + 1;
                // 1.5 slices of 1/14 s, about 0.107 s, lands in the middle of the first dark
                // slice, with some room for frame rounding.
                st.unlitFrame = stage.frame + 1 + DevStageFrames(stage, 1.5 / 14.0);
                DevStageShot(stage, st.litFrame, "health-1-blow-lit");
                DevStageShot(stage, st.unlitFrame, "health-2-blink-unlit");
            }
            if (lost == 2) DevStageShot(stage, stage.frame + DevStageFrames(stage, 0.5), "health-3-cracking");
            if (lost == 4) DevStageShot(stage, stage.frame + DevStageFrames(stage, 0.7), "health-4-heart-broken");
            // The step test makes the switch happen once, even if more blows land before the
            // walker dies.
            if (lost >= HEALTH_LOST_TARGET && stage.step == HEALTH_STEP_BLOWS) {
                DevStageShot(stage, stage.frame + DevStageFrames(stage, 0.7), "health-5-cracked");
                DevStageNext(stage, HEALTH_STEP_REGEN);
            }
        } else if (h.quarters > before) {
            st.regens++;
            DevStageNote(stage, "regenerated at %.3f s: %d of %d quarters", t, h.quarters, h.maxQuarters);
            // Gaps are timed only between two regenerations with no blow after the earlier one,
            // because a blow in between would restart the wait.
            if (stage.step == HEALTH_STEP_REGEN && st.regens > 1 && st.lastRegen > st.lastBlow) {
                // One quarter of a heart's time: at 8 s per heart, 2 s.
                float expected = ShopRegenSecondsPerHeart(&field.shop) * 0.25f;
                float gap = t - st.lastRegen;
                st.regenGapWorst = std::fmax(st.regenGapWorst, std::fabs(gap - expected));
            }
            // 0 marks "unset"; Seconds never returns 0, so a real time is never mistaken for it.
            if (st.firstRegen == 0.0f) st.firstRegen = t;
            st.lastRegen = t;
            // A heart that comes back grows in over a quarter of a second.
            int shown = stage.frame + DevStageFrames(stage, 0.35);
            if (stage.step == HEALTH_STEP_REGEN && st.regens == 1) DevStageShot(stage, shown, "health-6-regenerated");
            if (stage.step == HEALTH_STEP_REGEN && st.regens == HEALTH_REGEN_TARGET)
                DevStageShot(stage, shown, "health-7-heart-back");
            if (stage.step == HEALTH_STEP_REGEN && st.regens >= HEALTH_REGEN_TARGET) {
                DevStageNext(stage, HEALTH_STEP_OVER);
                stage.done = true;
            }
        }
        break;
    }
    case DEV_STAGE_FINISH: {
        float quarter = ShopRegenSecondsPerHeart(&field.shop) * 0.25f;
        DevStageNote(stage, "blink %.0f at the blow, %.0f %.0f frames later; blows at least %.3f s apart", st.lit, st.unlit,
                     (float)(st.unlitFrame - st.litFrame), st.blowGapLeast);
        // closeBlows of zero means every drop was exactly one quarter.
        DevStagePromise(stage, st.blows >= HEALTH_LOST_TARGET && st.closeBlows == 0,
                        "blows: %d, each a quarter heart", st.blows);
        DevStagePromise(stage, st.blowGapLeast >= HEALTH_BLOW_INVULNERABLE - 1e-4f,
                        "invulnerable: no two blows closer than %.2f s", HEALTH_BLOW_INVULNERABLE);
        DevStagePromise(stage, st.lit == 1.0f && st.unlit == 0.0f, "blink: lit at the blow, dark a slice later");
        // Regenerations are seen at frame granularity, so each gap may be off by up to one frame's
        // length.
        DevStagePromise(stage, st.regens >= HEALTH_REGEN_TARGET && st.regenGapWorst <= 1.0f / stage.hz + 1e-4f,
                        "regeneration: a quarter every %.2f s, off by %.4f s at most", quarter, st.regenGapWorst);
        break;
    }
    }
}

// [SECTION] Campaign

enum { CAMPAIGN_STEP_LEVEL, CAMPAIGN_STEP_ROWS, CAMPAIGN_STEP_OVER };

// Packs the three targets into decimal fields, for example 5 buns, 3 walkers and 1 golem give
// 50301. Any change in one target changes the code while walkers and golems stay below 100.
static int RowCode(const Campaign &c) { return c.targetBuns * 10000 + c.targetWalkers * 100 + c.targetGolems; }

static void ClockNote(DevStage &stage, const Campaign &c, const char *when)
{
    char text[16];
    HudClockText(CampaignHudClock(c), text);
    DevStageNote(stage, "%s: level %d, clock %.3f s, HUD \"%s\", row %d/%d/%d", when, c.level, c.clock, text, c.targetBuns,
                 c.targetWalkers, c.targetGolems);
}

// Watches the first level on its own clock. It samples the start text and the banner, catches the
// first population step and counts bodies 6 s later, then records the gate and its bosses 3 s
// after it opens. After that it hands over to the rows step.
static void CampaignLevelObserve(DevStage &stage, Field &field)
{
    DevStageCampaignState &st = stage.state.campaign;
    const Campaign &c = field.campaign;
    const MudPool &pool = field.mud;
    int frame = stage.frame;
    if (frame == 0) {
        char text[16];
        HudClockText(CampaignHudClock(c), text);
        // Keeps only the frame-0 text, which the start promise requires to read 01:30.
        st.startShows0130 = strcmp(text, "01:30") == 0;
        ClockNote(stage, c, "first frame");
        st.row = RowCode(c);
    }
    // The same frame as the campaign-1-banner shot, so the measured alpha is the pictured one.
    if (frame == DevStageFrames(stage, 0.8) - 1) st.banner = CampaignBannerAlpha(c);
    if (RowCode(c) != st.row) {
        st.row = RowCode(c);
        st.stepChanges++;
        // Only the first change in the ordinary phase is taken as the population step; stepClock 0
        // means not yet seen.
        if (c.phase == CAMPAIGN_ORDINARY && st.stepClock == 0.0f) {
            st.stepClock = (float)c.clock;
            st.bunsBefore = (float)MudPoolCountForms(pool).counts[0];
            ClockNote(stage, c, "population step");
            DevStageShot(stage, frame + DevStageFrames(stage, 6.0), "campaign-3-population");
        }
    }
    // Matches within half a frame of 6 s after the step. With the clock advancing one frame at a
    // time, a single frame falls inside that window.
    if (st.stepClock > 0.0f && std::fabs((float)c.clock - st.stepClock - 6.0f) < 0.5f / stage.hz) {
        MudFormCounts forms = MudPoolCountForms(pool);
        st.bunsAfter = (float)forms.counts[0];
        DevStageNote(stage, "6 s after the step: %d buns, %d walkers, %d golems", forms.counts[0], forms.counts[1], forms.counts[2]);
    }
    // The gate is caught on its transition; st.phase holds the phase seen on the previous frame.
    if (c.phase == CAMPAIGN_GATE && st.phase == CAMPAIGN_ORDINARY) {
        st.gateFrame = frame;
        st.gateClock = (float)c.clock;
        ClockNote(stage, c, "gate");
        DevStageShot(stage, frame + 1, "campaign-5-gate");
        DevStageShot(stage, frame + DevStageFrames(stage, 3.0), "campaign-6-gate-boss");
    }
    st.phase = c.phase;
    // gateFrame above 0 marks a gate seen. Three seconds later the bosses are counted and the rows
    // step begins.
    if (st.gateFrame > 0 && frame == st.gateFrame + DevStageFrames(stage, 3.0)) {
        int alive = 0;
        for (int i = 0; i < c.bossCount; i++) alive += CampaignBossAlive(c, pool, i);
        st.bosses = c.bossCount;
        st.bossAliveAfter = (float)alive;
        DevStageNote(stage, "gate: %d boss(es) of form %d, %d alive, slot %d", c.bossCount, c.bossForm[0], alive, c.bossSlot[0]);
        DevStageNext(stage, CAMPAIGN_STEP_ROWS);
    }
}

static void CampaignRowsObserve(DevStage &stage, Field &field)
{
    DevStageCampaignState &st = stage.state.campaign;
    const Campaign &c = field.campaign;
    // Skips through the frame that restarts the campaign at the rows level.
    if (stage.frame <= stage.stepFrame + 1) return;
    // Samples the warning only once: its arrows, its gap lane, its side and the planned rollers.
    if (c.rowWarning && !st.warned) {
        st.warned = true;
        RowsArrow arrows[ROWS_LANES];
        st.arrows = RowsWarningArrows(c, field.camera, stage.viewWidth, stage.viewHeight, arrows);
        st.gap = c.gapLane;
        st.side = c.rowSide;
        st.planned = c.rollerCount;
        DevStageNote(stage, "row warning %.3f s into level %d: side %d, gap at lanes %d and %d, %d rollers planned, %d arrows",
                     c.clock, c.level, c.rowSide, c.gapLane, c.gapLane + 1, c.rollerCount, st.arrows);
        DevStageShot(stage, stage.frame + DevStageFrames(stage, 0.6), "campaign-7-row-warning");
    }
    // On the first launch, ends the run 1.6 s later, on the frame of the campaign-8-row shot.
    if (c.rowsSpawned > 0 && st.rowsSpawned == 0) {
        st.rowsSpawned = c.rowsSpawned;
        st.rollers = CampaignLivingRollers(field.mud);
        DevStageNote(stage, "row launched at %.3f s: %d rollers rolling", c.clock, st.rollers);
        DevStageShot(stage, stage.frame + DevStageFrames(stage, 1.6), "campaign-8-row");
        st.endFrame = stage.frame + DevStageFrames(stage, 1.6);
    }
    if (st.endFrame > 0 && stage.frame >= st.endFrame) stage.done = true;
}

void DevStageHudCampaign(DevStage &stage, Field &field, DevStageHook hook)
{
    DevStageCampaignState &st = stage.state.campaign;
    switch (hook) {
    case DEV_STAGE_BEGIN:
        // The level plus room for the 3 s gate wait and the rows level that follows.
        stage.frameLimit = DevStageFrames(stage, (double)CAMPAIGN_LEVEL_SECONDS + 16.0);
        break;
    case DEV_STAGE_ARRANGE:
        if (stage.frame == 0) {
            // A campaign run: the reset a new run performs with the campaign switched on.
            field.loop.campaign = true;
            field.loop.immortal = true;
            // The developer seed makes each run of this capture start from the same field.
            FieldReset(field, FIELD_DEVELOPER_SEED);
            // A few steps from the shuttle, which would stand behind the hearts.
            DevStagePlacePlayer(field, 9.0f, 6.0f, PLAYER_START_YAW, CAMERA_ZOOM_DEFAULT);
            // The -1 on each shot follows Seconds: frame n-1 is the frame by which n frames have
            // passed.
            DevStageShot(stage, DevStageFrames(stage, 0.8) - 1, "campaign-1-banner");
            DevStageShot(stage, DevStageFrames(stage, 45.0) - 1, "campaign-2-clock-0045");
            DevStageShot(stage, DevStageFrames(stage, CAMPAIGN_LEVEL_SECONDS - 0.5) - 1, "campaign-4-clock-0001");
        }
        // The rows level straight after the gate: the campaign set to level 3 from a fresh start.
        if (stage.step == CAMPAIGN_STEP_ROWS && StepStarts(stage)) {
            // A fresh campaign state, then a jump straight to the rows level.
            CampaignReset(field.campaign, field.mud);
            CampaignStartLevel(field.campaign, field.mud, CAMPAIGN_ROWS_LEVEL);
        }
        break;
    case DEV_STAGE_OBSERVE:
        if (stage.step == CAMPAIGN_STEP_LEVEL) CampaignLevelObserve(stage, field);
        else if (stage.step == CAMPAIGN_STEP_ROWS) CampaignRowsObserve(stage, field);
        break;
    case DEV_STAGE_FINISH: {
        int gate = st.gateFrame;
        float frame = 1.0f / stage.hz;
        DevStagePromise(stage, st.startShows0130 && st.banner >= 0.99f,
                        "start: the clock shows 01:30 and the banner is up (%.2f)", st.banner);
        // The step must fall within the first frame after 60 s of clock.
        DevStagePromise(stage, st.stepClock >= 60.0f && st.stepClock < 60.0f + frame + 1e-4f,
                        "population: the minute's row changes at %.3f s of the clock (00:30 on the HUD)", st.stepClock);
        // The gate frame plus one must equal the level's length in frames, so the gate opens on
        // the frame that completes the level.
        DevStagePromise(stage, gate + 1 == DevStageFrames(stage, CAMPAIGN_LEVEL_SECONDS) && st.gateClock == (float)CAMPAIGN_LEVEL_SECONDS,
                        "gate: opens on frame %d, the frame where %d s have passed", gate, CAMPAIGN_LEVEL_SECONDS);
        DevStagePromise(stage, st.bosses >= 1 && st.bossAliveAfter == (float)st.bosses,
                        "gate: its boss summoned and alive 3 s later");
        // The gap covers lanes gap and gap+1, so it can start no later than ROWS_LANES - 2.
        DevStagePromise(stage, st.planned == ROWS_ROLLERS && st.gap >= 0 &&
                                   st.gap <= ROWS_LANES - 2 && st.arrows > 0,
                        "row: %d rollers announced by %d arrows, the gap at lane %d", st.planned, st.arrows,
                        st.gap);
        DevStagePromise(stage, st.rollers == ROWS_ROLLERS, "row: all %d rollers launched", ROWS_ROLLERS);
        break;
    }
    }
}

// [SECTION] Markers


// The bars and markers the HUD would lay out now, and what the report needs of them.
static void MarkersMeasure(DevStage &stage, const Field &field, bool final)
{
    DevStageMarkersState &st = stage.state.markers;
    BossHud &hud = hudScratch;
    // Lays out into the shared scratch, so the measure holds no large BossHud of its own.
    BossHudLayout(field.mud, field.camera, stage.viewWidth, stage.viewHeight, field.totalTime, hud);
    float apart = 0.0f;
    // Only the first two markers are compared; with fewer than two, apart stays 0.
    if (hud.markerCount >= 2) apart = Vector2Distance(hud.markers[0].point, hud.markers[1].point);
    int named = 0;
    // A marker counts as named when its boss name is non-empty.
    for (int k = 0; k < hud.markerCount; k++) named += BossName(hud.markers[k].form)[0] != 0;
    int pips = 0, gatherer = 0;
    for (int k = 0; k < hud.barCount; k++) {
        if (!hud.bars[k].gatherer) continue;
        gatherer = 1;
        // Keeps the pip count of the last gatherer bar in the list.
        pips = hud.bars[k].gathered;
    }
    DevStageNote(stage, "%.2f s: %d bars (gatherer %d with %d pips lit), %d markers %.1f px apart, %d named", field.totalTime,
                 hud.barCount, gatherer, pips, hud.markerCount, apart, named);
    // Where each marker would sit on its own, before the layout parts them.
    for (int k = 0; k < hud.markerCount; k++) {
        const BossMarker &m = hud.markers[k];
        // Projects the boss onto the screen and pushes the point to the edge, giving the marker's
        // spot with no partner. The note then sets this beside the laid-out point.
        Vector2 own = BossMarkerEdgePoint(HudProject(field.camera, field.mud.slots[m.slot].position, stage.viewWidth, stage.viewHeight),
                                          stage.viewWidth, stage.viewHeight);
        DevStageNote(stage, "  marker %d: \"%s\" at %.1f, %.1f (alone it would be at %.1f, %.1f)", k, BossName(m.form), m.point.x,
                     m.point.y, own.x, own.y);
    }
    // On the first measure (no markers recorded yet) the distance is taken as it is; later
    // measures keep the smaller one.
    st.apartLeast = st.markers == 0 ? apart : std::fmin(st.apartLeast, apart);
    st.markers = hud.markerCount;
    st.named = named;
    st.bars = hud.barCount;
    st.gathererBar = gatherer != 0;
    // Pips count only from the measure at 2.5 s, after the gatherer has had time to gather.
    if (final) st.pips = pips;
}

// Places a gatherer boss beside the player with six lone buns around it, and two more bosses just
// off the right edge. It measures the HUD layout twice, at 1 s and at 2.5 s.
void DevStageHudMarkers(DevStage &stage, Field &field, DevStageHook hook)
{
    DevStageMarkersState &st = stage.state.markers;
    MudPool &pool = field.mud;
    const double first = 1.0, second = 2.5;
    switch (hook) {
    case DEV_STAGE_BEGIN:
        // One frame past the second measure, so that frame is still observed.
        stage.frameLimit = DevStageFrames(stage, second) + 1;
        break;
    case DEV_STAGE_ARRANGE: {
        if (stage.frame != 0) break;
        field.loop.campaign = true;
        field.loop.immortal = true;
        FieldReset(field, FIELD_DEVELOPER_SEED);
        DevStagePlacePlayer(field, 18.0f, 10.0f, PLAYER_START_YAW, CAMERA_ZOOM_DEFAULT);
        Vector3 p = field.player.position;
        Vector3 right = DevStageScreenDirection(field, SLOT_RIGHT), up = DevStageScreenDirection(field, SLOT_UP);
        // The gatherer on screen, with lone buns to gather; two bosses just off the right edge, so
        // close together that their markers would overlap.
        int gatherer = MudPoolSpawnBoss(pool, p, 0, true);
        if (gatherer >= 0) {
            Vector3 g = pool.slots[gatherer].position;
            for (int k = 0; k < 6; k++) {
                // 1.047 is about a sixth of a turn, so the six buns sit evenly on a 3.2 m ring.
                float angle = 1.047f * (float)k;
                int i = MudSceneAddBody(pool, g.x + 3.2f * std::cos(angle), g.z + 3.2f * std::sin(angle), 1.0f, MUD_UNIT_SIZE);
                if (i >= 0) pool.slots[i].emergence = 0.0f;
            }
        }
        // 34 and 35 m to the right, 1 m apart sideways and 0.5 m apart vertically on screen. Their
        // projected edge points would nearly coincide without the layout parting them.
        Vector3 a = p + right * 34.0f + up * 0.3f, b = p + right * 35.0f - up * 0.2f;
        int walker = MudSceneAddBoss(pool, a.x, a.z, 1);
        int golem = MudSceneAddBoss(pool, b.x, b.z, 2);
        for (int i : {walker, golem})
            if (i >= 0) pool.slots[i].emergence = 0.0f;
        // A failed placement is recorded as a broken promise; the run still goes on.
        if (gatherer < 0 || walker < 0 || golem < 0) DevStagePromise(stage, false, "three bosses placed");
        DevStageShot(stage, DevStageFrames(stage, first), "markers-1");
        DevStageShot(stage, DevStageFrames(stage, second), "markers-2");
        break;
    }
    case DEV_STAGE_OBSERVE:
        if (stage.frame == DevStageFrames(stage, first)) MarkersMeasure(stage, field, false);
        if (stage.frame == DevStageFrames(stage, second)) MarkersMeasure(stage, field, true);
        break;
    case DEV_STAGE_FINISH:
        // Every marker present must carry a name, and there must be at least two.
        DevStagePromise(stage, st.markers >= 2 && st.named == st.markers,
                        "markers: two off-screen bosses, each marker named");
        // Allows a thousandth of a pixel for rounding in the layout.
        DevStagePromise(stage, st.apartLeast >= BOSS_MARKER_SPACING - 1e-3f, "markers: at least %.0f px apart (%.1f px)",
                        BOSS_MARKER_SPACING, st.apartLeast);
        DevStagePromise(stage, st.gathererBar && st.pips >= 1,
                        "bars: the gatherer's bar on screen with %d gold pips lit", st.pips);
        break;
    }
}
