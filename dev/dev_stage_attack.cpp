// Staged captures of fusion and attacks, set up with the scenes of dev/mud_attack_scenes.h and
// played through the game step: the creatures aim at the real player, whom the script walks.
//
// Index
//   [SECTION] Shared
//   [SECTION] Merge
//   [SECTION] Evolution
//   [SECTION] Walker
//   [SECTION] Dash and kick
//   [SECTION] Golem
//   [SECTION] Golem turns
//   [SECTION] Boss attacks
#include "dev/dev_stage_attack.h"

#include "common/maths.h"
#include "dev/mud_attack_scenes.h"
#include "mud/mud_attack.h"
#include "mud/mud_gait.h"
#include "mud/mud_golem.h"
#include "mud/mud_merge.h"
#include "world/terrain.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

// [SECTION] Shared

// A patch of the arena under thin clouds, away from the shuttle: the scenes are played there.
constexpr Vector3 CLEAR_SITE = {-25.0f, 0.0f, 20.0f};

// True on one frame only, the one right after the frame stored as the step's start, so a step's
// scene is arranged once; with stepFrame 120 it holds at frame 121 and nowhere else.
static bool StepStarts(const DevStage &stage) { return stage.frame == stage.stepFrame + 1; }

// Picture `name` once the slot has spent `share` of the phase it entered in this frame.
static void ShotAtShare(DevStage &stage, const MudSlot &s, float share, const char *name)
{
    // Seconds left until the slot's timer reaches `share` of its phase; a 0.5 s phase with 0.02 s
    // already spent and share 0.5 gives 0.23 s.
    float wait = share * s.duration - s.timer;
    // A share the timer has already passed gives a negative wait, which the clamp turns into a
    // shot on the very next frame.
    DevStageShot(stage, stage.frame + 1 + std::max(0, DevStageFrames(stage, wait)), name);
}

// Scene bodies are placed formed, as if born long ago: no birth crater under them.
static void ClearCraters(MudPool &pool)
{
    // Every slot up to count is reset, free ones included, which is harmless since only formed
    // bodies draw a crater.
    for (int i = 0; i < pool.count; i++) pool.slots[i].emergence = 0.0f;
}

// The scene turned about its player so that its subject stands right of the player on screen,
// then moved so that the player stands at `site`: attacks run across the view, clear of the HUD.
static MudScene StageScene(Field &field, MudScene scene, Vector3 site)
{
    MudPool &pool = field.mud;
    // Points from the subject to the player, so after the turn below the subject lies opposite
    // screen-left, that is to the player's right.
    Vector3 d = scene.player - pool.slots[scene.subject].position;
    Vector3 left = DevStageScreenDirection(field, SLOT_LEFT);
    Vector3 points[2] = {scene.player, scene.dodge};
    // Yaws are measured as atan2(x, z), so the angle is the screen-left yaw less the yaw of this
    // offset; the dodge point is turned with the scene so it keeps its place relative to the
    // bodies.
    DevStageTurnScene(pool, scene.player, std::atan2(left.x, left.z) - std::atan2(d.x, d.z), points, 2);
    // The turn is about the player, so the shift that brings the turned player onto `site` is
    // taken from the turned point.
    Vector3 offset = site - points[0];
    DevStageShiftScene(pool, offset, points, 2);
    // The shift moves the passed points too, so the scene is handed back with the staged player
    // and dodge positions.
    scene.player = points[0];
    scene.dodge = points[1];
    return scene;
}

// Stands the player where the scene wants, facing the scene's subject.
static void PlaceForScene(Field &field, const MudScene &scene, float zoom)
{
    // Uses the same atan2(x, z) yaw convention as the turn in StageScene, so the player faces the
    // subject.
    Vector3 to = field.mud.slots[scene.subject].position - scene.player;
    DevStagePlacePlayer(field, scene.player.x, scene.player.z, std::atan2(to.x, to.z), zoom);
}

// The screen direction that takes the player off an attack's line, a little away from the attacker.
static int DodgeSlot(const Field &field, Vector3 attackDir)
{
    // Any finite direction scores above -1e9, so the first slot tried always replaces this
    // starting value.
    int best = SLOT_LEFT;
    float score = -1e9f;
    // Assumes the slot constants run contiguously from SLOT_UP to SLOT_RIGHT.
    for (int slot = SLOT_UP; slot <= SLOT_RIGHT; slot++) {
        Vector3 d = DevStageScreenDirection(field, slot);
        // The cross term is how far the step goes sideways off the line, the dot term a small
        // bonus for stepping along the attack, away from its source; a sideways direction scores
        // 1.0, a step straight along the attack only 0.3.
        float value = std::fabs(d.x * attackDir.z - d.z * attackDir.x) + 0.3f * (d.x * attackDir.x + d.z * attackDir.z);
        // Strict comparison, so on a tie the earlier slot is kept.
        if (value > score) {
            score = value;
            best = slot;
        }
    }
    return best;
}

// Sums in double so that the 1e-5 drift checks are not swamped by float rounding over many slots.
static double TotalMass(const MudPool &pool)
{
    double sum = 0.0;
    for (int i = 0; i < pool.count; i++)
        if (pool.slots[i].mass > 0.0f && pool.slots[i].state != MUD_FREE) sum += pool.slots[i].mass;
    return sum;
}

static double TotalClay(const MudPool &pool)
{
    double sum = 0.0;
    for (int i = 0; i < pool.count; i++)
        if (pool.slots[i].mass > 0.0f && pool.slots[i].state != MUD_FREE) sum += MudClayVolume(pool.slots[i]);
    return sum;
}

static double Relative(double now, double start) { return start > 0.0 ? std::fabs(now - start) / start : 0.0; }

// A fusion of massA + massB beside the player, who stands a few steps below it on screen.
static MudScene StartFusion(Field &field, float massA, float massB, float zoom)
{
    MudScene scene = MudSceneFusion(field.mud, massA, massB);
    ClearCraters(field.mud);
    // The player is placed beside the point halfway between the two bodies, so both stay in view
    // while they fuse.
    Vector3 middle = Vector3Lerp(field.mud.slots[scene.subject].position, field.mud.slots[scene.other].position, 0.5f);
    DevStagePlaceBeside(field, middle, zoom);
    return scene;
}

// [SECTION] Merge


void DevStageAttackMerge(DevStage &stage, Field &field, DevStageHook hook)
{
    // The merge fields of the stage's state; they hold across frames and are read again at FINISH.
    DevStageMergeState &st = stage.state.merge;
    MudPool &pool = field.mud;
    switch (hook) {
    case DEV_STAGE_BEGIN:
        // Four seconds of frames is the cap if the fusion never completes.
        stage.frameLimit = DevStageFrames(stage, 4.0);
        break;
    case DEV_STAGE_ARRANGE: {
        // Arranged once, on the first frame.
        if (stage.frame != 0) break;
        // The player cannot die during the capture.
        field.loop.immortal = true;
        MudScene scene = StartFusion(field, 2.0f, 1.0f, 6.5f);
        stage.slots[0] = scene.subject;
        stage.slots[1] = scene.other;
        // Baselines for the ledger: mass and clay of the whole pool before the fusion starts.
        st.massBefore = TotalMass(pool);
        st.clayBefore = TotalClay(pool);
        // -1 marks that the fusion has not yet been seen to start or end.
        st.entered = st.left = -1;
        break;
    }
    case DEV_STAGE_OBSERVE: {
        const MudSlot &a = pool.slots[stage.slots[0]];
        const MudSlot &b = pool.slots[stage.slots[1]];
        // The worst relative drift over every observed frame, not only the last one.
        st.massDrift = (float)std::fmax((double)st.massDrift, Relative(TotalMass(pool), st.massBefore));
        st.clayDrift = (float)std::fmax((double)st.clayDrift, Relative(TotalClay(pool), st.clayBefore));
        if (a.state == MUD_ABSORBING) {
            // On the first absorbing frame the five pictures are scheduled at fixed shares of that
            // phase; from 0.04 to 0.97 they stay inside it.
            if (st.entered < 0) {
                st.entered = stage.frame;
                static const char *const NAMES[5] = {"merge-1-start", "merge-2-quarter", "merge-3-half", "merge-4-three-quarters",
                                                     "merge-5-end"};
                static const float SHARES[5] = {0.04f, 0.25f, 0.5f, 0.75f, 0.97f};
                for (int k = 0; k < 5; k++) ShotAtShare(stage, a, SHARES[k], NAMES[k]);
            }
            // Counts frames spent absorbing, printed next to the measured seconds.
            st.fusionFrames++;
            // What the renderer is handed for the donor: no eyes at any moment of the fusion.
            if (b.state == MUD_ABSORBED) {
                const FollowCamera &c = field.camera;
                // The whole pool is packed as the renderer would get it, with the current camera
                // and aspect, so the donor's packed eye value can be read.
                MudPack(pool, stage.pack, c.position, c.right, c.up, c.viewHeight, stage.viewWidth / stage.viewHeight);
                // The y of the donor's packed state is what the promise treats as eye presence;
                // its largest value over the fusion must stay 0.
                st.donorEyes = std::fmax(st.donorEyes, stage.pack.a.mudStates[stage.slots[1]].y);
                st.donorFrames++;
            }
        } else if (st.entered >= 0 && st.left < 0) {
            // First frame after absorbing ends; it is recorded once because `left` is no longer
            // negative afterwards.
            st.left = stage.frame;
            // Whole frames between the first absorbing frame and the first frame after, over the
            // rate; 36 frames at 60 Hz give 0.6 s.
            st.fusionSeconds = (float)(stage.frame - st.entered) / stage.hz;
            st.massAfter = a.mass;
            st.clayAfter = MudClayVolume(a);
            DevStageShot(stage, stage.frame + DevStageFrames(stage, 0.3), "merge-6-fused");
        }
        // Stops on the frame the fused picture is taken, 0.3 s after the fusion ends.
        if (st.left >= 0 && stage.frame >= st.left + DevStageFrames(stage, 0.3)) stage.done = true;
        break;
    }
    case DEV_STAGE_FINISH: {
        DevStageNote(stage, "mass before %.4f clods, after %.4f; clay before %.6f m^3, fused body %.6f m^3", st.massBefore,
                     st.massAfter, st.clayBefore, st.clayAfter);
        DevStageNote(stage, "fusion %.3f s (%d frames), donor packed %d frames", st.fusionSeconds, st.fusionFrames,
                     st.donorFrames);
        // Both ledgers must hold to 1e-5 relative on every frame, since the drift fields keep the
        // maximum.
        DevStagePromise(stage, st.massDrift <= 1e-5f && st.clayDrift <= 1e-5f,
                        "ledger: total mass within %.1e and clay volume within %.1e in every frame", st.massDrift,
                        st.clayDrift);
        // The fusion length may miss the constant by one frame plus a little rounding, and the
        // fused body must carry the pool's whole starting mass.
        DevStagePromise(stage, std::fabs(st.fusionSeconds - MUD_FUSION_SECONDS) <= 1.0f / stage.hz + 1e-4f &&
                                   st.massAfter == (float)st.massBefore,
                        "fusion: %.3f s, one body of %.0f clods", st.fusionSeconds, st.massAfter);
        // Requires at least one packed donor frame, so a fusion that never packed the donor cannot
        // pass.
        DevStagePromise(stage, st.donorFrames > 0 && st.donorEyes == 0.0f,
                        "donor: handed to the renderer with no eyes (largest eye presence %.3f)", st.donorEyes);
        break;
    }
    }
}

// [SECTION] Evolution


void DevStageAttackEvolution(DevStage &stage, Field &field, DevStageHook hook)
{
    DevStageEvolutionState &st = stage.state.evolution;
    MudPool &pool = field.mud;
    // The legs fusion comes first, then the arms fusion, then nothing.
    enum { STEP_LEGS, STEP_ARMS, STEP_OVER };
    switch (hook) {
    case DEV_STAGE_BEGIN:
        stage.frameLimit = DevStageFrames(stage, 12.0);
        break;
    case DEV_STAGE_ARRANGE: {
        // Legs are staged at frame 0, arms on the first frame of the arms step; on other frames
        // nothing is arranged.
        bool legs = stage.frame == 0, arms = stage.step == STEP_ARMS && StepStarts(stage);
        if (!legs && !arms) break;
        field.loop.immortal = true;
        // A smaller fusion for the legs, a larger one for the arms, with a wider zoom.
        MudScene scene = legs ? StartFusion(field, 3.0f, 1.0f, 6.5f) : StartFusion(field, 5.0f, 2.0f, 8.0f);
        stage.slots[0] = scene.subject;
        st.lastY = pool.slots[scene.subject].position.y;
        // -1 lies below any real growth or visibility, so the first observed frame never counts as
        // a fall.
        st.lastGrowth = st.lastVisibility = -1.0f;
        st.fused = 0;
        break;
    }
    case DEV_STAGE_OBSERVE: {
        if (stage.step == STEP_OVER) break;
        bool arms = stage.step == STEP_ARMS;
        const MudSlot &s = pool.slots[stage.slots[0]];
        float growth = arms ? s.golemGrowth : s.walkerGrowth;
        bool valid = false;
        float visibility = arms ? MudGolemArmPose(s, &valid).visibility : MudGaitLegPose(s, &valid).visibility;
        // A drop of more than 1e-6 in growth or limb visibility from one frame to the next counts
        // as a fall; the count is not reset between the two steps.
        if (growth < st.lastGrowth - 1e-6f || visibility < st.lastVisibility - 1e-6f) st.falls++;
        st.lastGrowth = growth;
        st.lastVisibility = visibility;
        // Vertical speed of the body centre from the change over one frame; 0.01 m at 60 Hz is 0.6
        // m/s.
        float speed = std::fabs(s.position.y - st.lastY) * stage.hz;
        st.lastY = s.position.y;
        // While the limbs grow (the fusion), and afterwards as the fused body settles.
        bool growing = s.state == MUD_ABSORBING;
        // Picks which of four maxima this frame feeds: while fusing or while settling, for legs or
        // for arms.
        float &fastest = growing ? (arms ? st.fastestArms : st.fastestLegs) : (arms ? st.settleArms : st.settleLegs);
        fastest = std::fmax(fastest, speed);
        // `fused` goes 0 before the fusion, 1 during it, 2 after it, so each set of shots is
        // scheduled once.
        if (s.state == MUD_ABSORBING && st.fused == 0) {
            st.fused = 1;
            ShotAtShare(stage, s, 0.3f, arms ? "evolution-4-arms-budding" : "evolution-1-legs-budding");
            ShotAtShare(stage, s, 0.7f, arms ? "evolution-5-arms-growing" : "evolution-2-legs-growing");
        }
        if (s.state != MUD_ABSORBING && st.fused == 1) {
            st.fused = 2;
            st.fusedAt = stage.frame;
            (arms ? st.armGrowth : st.legGrowth) = growth;
            DevStageShot(stage, stage.frame + DevStageFrames(stage, 0.4), arms ? "evolution-6-golem" : "evolution-3-walker");
        }
        // Half a second with the new limbs, then the next fusion or the end.
        if (st.fused == 2 && stage.frame >= st.fusedAt + DevStageFrames(stage, 0.5)) {
            // After the legs the arms step begins; after the arms the stage is over.
            DevStageNext(stage, arms ? STEP_OVER : STEP_ARMS);
            if (arms) stage.done = true;
        }
        break;
    }
    case DEV_STAGE_FINISH: {
        DevStageNote(stage, "legs: growth %.3f after the fusion; body centre at most %.3f m/s vertically while they grow, %.3f m/s as it settles",
                     st.legGrowth, st.fastestLegs, st.settleLegs);
        DevStageNote(stage, "arms: growth %.3f after the fusion; body centre at most %.3f m/s vertically while they grow, %.3f m/s as it settles",
                     st.armGrowth, st.fastestArms, st.settleArms);
        // Both sets of limbs must end fully grown, with no fall seen in either fusion.
        DevStagePromise(stage, st.legGrowth == 1.0f && st.armGrowth == 1.0f && st.falls == 0,
                        "growth: legs and arms grow from nothing to whole and never shrink on the way (%d falls)",
                        st.falls);
        // Only the speeds while the limbs grow are held to 3 m/s; the settling speeds are only
        // reported.
        DevStagePromise(stage, st.fastestLegs <= 3.0f && st.fastestArms <= 3.0f,
                        "height: no jump while the limbs grow, the body centre never faster than 3 m/s vertically");
        break;
    }
    }
}

// [SECTION] Walker


// Which leg swings while walking: a run of frames in which one foot moves and the other stands
// is one step, recorded as a bit (1 = the right leg).
static void WalkerStride(DevStage &stage, const MudLegPose &legs)
{
    // Shares walker state with DevStageAttackWalker, which stores the previous feet before each
    // call.
    DevStageWalkerState &st = stage.state.walker;
    // Horizontal distance each foot moved since the last frame.
    float moved[2] = {LengthXZ(legs.foot[0] - st.foot[0]), LengthXZ(legs.foot[1] - st.foot[1])};
    // Frames where neither foot moves more than 0.1 mm (or a distance is not a number) are skipped
    // and do not lengthen the current run.
    if (!(std::fmax(moved[0], moved[1]) > 1e-4f)) return;
    // The foot that moved further is the swinging one; a tie counts as the left leg.
    int swing = moved[1] > moved[0] ? 1 : 0;
    if (swing != st.swing) {
        // A new bit is appended only when the previous run lasted at least 3 frames, or on the
        // first swing seen, so a one- or two-frame flicker switches the leg without adding a step.
        if (st.swingFrames >= 3 || st.swing < 0) {
            // The new leg is shifted in as the lowest bit, so the oldest step sits highest; left,
            // right, left gives binary 010.
            st.pattern = st.pattern * 2 + swing;
            st.segments++;
            // The second and third recorded steps are pictured 0.15 s after they begin.
            if (st.segments == 2) DevStageShot(stage, stage.frame + DevStageFrames(stage, 0.15), "walker-1-stride");
            if (st.segments == 3) DevStageShot(stage, stage.frame + DevStageFrames(stage, 0.15), "walker-2-other-stride");
        }
        st.swing = swing;
        st.swingFrames = 0;
    }
    st.swingFrames++;
}

void DevStageAttackWalker(DevStage &stage, Field &field, DevStageHook hook)
{
    DevStageWalkerState &st = stage.state.walker;
    MudPool &pool = field.mud;
    switch (hook) {
    case DEV_STAGE_BEGIN:
        // Nine seconds cap for the walk and two kicks.
        stage.frameLimit = DevStageFrames(stage, 9.0);
        break;
    case DEV_STAGE_ARRANGE: {
        if (stage.frame != 0) break;
        field.loop.immortal = true;
        MudScene scene = MudSceneKick(pool);
        ClearCraters(pool);
        // Only the bodies are moved, so the walker stands on the clear site.
        DevStageShiftScene(pool, CLEAR_SITE - pool.slots[scene.subject].position, nullptr, 0);
        // The player a few metres left of it on screen, so the walker walks up across the view
        // before it kicks.
        Vector3 at = pool.slots[scene.subject].position + DevStageScreenDirection(field, SLOT_LEFT) * 4.5f;
        // The player stands on y 0; PlaceForScene uses only x and z.
        scene.player = {at.x, 0.0f, at.z};
        PlaceForScene(field, scene, 5.5f);
        stage.slots[0] = scene.subject;
        // -1 means no swinging leg yet, so the first swing is always recorded.
        st.swing = -1;
        st.walkerState = pool.slots[scene.subject].state;
        bool valid = false;
        // The starting feet, so the first observed frame measures motion from the arranged pose.
        MudLegPose legs = MudGaitLegPose(pool.slots[scene.subject], &valid);
        st.foot[0] = legs.foot[0];
        st.foot[1] = legs.foot[1];
        break;
    }
    case DEV_STAGE_OBSERVE: {
        const MudSlot &s = pool.slots[stage.slots[0]];
        // State on the previous frame, used to see entries into a new state.
        int before = st.walkerState;
        st.walkerState = s.state;
        bool valid = false;
        MudLegPose legs = MudGaitLegPose(s, &valid);
        // Steps are read only between two walking frames with a valid pose, so the change into or
        // out of a kick does not count as a swing.
        if (s.state == MUD_WALKING && before == MUD_WALKING && valid) WalkerStride(stage, legs);
        // The feet are stored every frame, walking or not, so the next movement is measured from
        // the last frame.
        st.foot[0] = legs.foot[0];
        st.foot[1] = legs.foot[1];
        if (s.state == MUD_KICK_WINDUP && before != MUD_KICK_WINDUP) {
            // Each kick packs its leg plus one into two bits, so 0 means no kick; legs 0 then 1
            // give 1 | 2 << 2 = 9. From the fourth kick on, the index is clamped and ORed into the
            // last field.
            st.kickLegs |= (s.kickLeg + 1) << (2 * std::min(st.kicks, 3));
            st.kicks++;
            // The support foot is the foot the kick does not use; its spot at windup is the
            // reference for drift.
            st.supportFoot = s.kickFoot[1 - s.kickLeg];
            if (st.kicks == 1) ShotAtShare(stage, s, 0.7f, "walker-3-kick-windup");
            if (st.kicks == 2) ShotAtShare(stage, s, 0.7f, "walker-5-second-windup");
        }
        if (s.state == MUD_KICK_STRIKE && before != MUD_KICK_STRIKE && st.kicks == 1)
            ShotAtShare(stage, s, 0.6f, "walker-4-kick");
        if ((s.state == MUD_KICK_WINDUP || s.state == MUD_KICK_STRIKE) && valid) {
            Vector3 foot = legs.foot[1 - s.kickLeg];
            st.supportDrift = std::fmax(st.supportDrift, LengthXZ(foot - st.supportFoot));
            // Height of the sole above the terrain: the foot centre less its radius less the
            // ground height under it.
            float lift = foot.y - legs.radius - TerrainHeight(foot.x, foot.z);
            // Lift is held to the strike only; drift is checked over windup and strike.
            if (s.state == MUD_KICK_STRIKE) st.supportLift = std::fmax(st.supportLift, lift);
            Vector3 kick = legs.foot[s.kickLeg] - s.attackBase;
            // How far the kicking foot has gone from the attack base along the aim, in body radii.
            float reach = (kick.x * s.attackDir.x + kick.z * s.attackDir.z) / MudBodyRadius(s);
            st.kickReach = std::fmax(st.kickReach, reach);
        }
        // Ends once the walker is back to walking after its second kick.
        if (st.kicks >= 2 && s.state == MUD_WALKING) stage.done = true;
        break;
    }
    case DEV_STAGE_FINISH: {
        // Up to 20 letters and the terminator fit; the zero fill ends the string.
        char pattern[24] = {};
        int n = std::min(st.segments, 20);
        // Reads the bits oldest first, so the string runs in walking order; 010 becomes "LRL".
        for (int k = 0; k < n; k++) pattern[k] = (st.pattern >> (n - 1 - k)) & 1 ? 'R' : 'L';
        // At least four steps are needed before the walk can count as alternating.
        bool alternating = n >= 4;
        for (int k = 1; k < n; k++) alternating = alternating && pattern[k] != pattern[k - 1];
        // Decodes the first two kicks' fields; printed minus one, so a missing kick shows as -1.
        int first = st.kickLegs & 3, second = (st.kickLegs >> 2) & 3;
        // Two kicks, both recorded, with different legs.
        bool kicksAlternate = st.kicks >= 2 && first != 0 && second != 0 && first != second;
        DevStageNote(stage, "swinging legs while walking: %s; kicks %d (legs %d then %d)", pattern, st.kicks, first - 1,
                     second - 1);
        DevStageNote(stage, "support foot: drift %.5f m, at most %.4f m above the ground in the strike; kicking foot reaches %.2f R",
                     st.supportDrift, st.supportLift, st.kickReach);
        DevStagePromise(stage, alternating, "walking: the legs swing in turn");
        DevStagePromise(stage, kicksAlternate, "kicks: two kicks, one with each leg");
        DevStagePromise(stage, st.supportDrift <= 0.005f && st.supportLift <= 0.02f,
                        "kick: the support foot stays planted");
        break;
    }
    }
}

// [SECTION] Dash and kick

// Rounds: 0 dash at a standing player, 1 dash at a dodging one, 2 kick standing, 3 kick dodging.

static const char *const ROUND_NAMES[4] = {"dash, standing", "dash, dodging", "kick, standing", "kick, dodging"};

static void AttackRoundArrange(DevStage &stage, Field &field)
{
    // The dash-and-kick state, shared by arrange, observe and FINISH.
    DevStageAttackState &st = stage.state.attack;
    MudPool &pool = field.mud;
    int round = stage.step;
    // A round's scene is built only on its first frame; later frames of the round arrange nothing.
    if (StepStarts(stage)) {
        // Rounds 0 and 1 use the dash scene, rounds 2 and 3 the kick scene.
        MudScene scene = round < 2 ? MudSceneDash(pool) : MudSceneKick(pool);
        ClearCraters(pool);
        scene = StageScene(field, scene, CLEAR_SITE);
        // The dash needs a wider view (zoom 11) than the kick (zoom 6).
        PlaceForScene(field, scene, round < 2 ? 11.0f : 6.0f);
        // A fresh set of hearts for each round, so what the health records is this round's.
        HealthReset(field.health);
        stage.slots[0] = scene.subject;
        // Phase 0 waits for the windup of the new round.
        st.roundPhase = 0;
        return;
    }
}

static void AttackRoundObserve(DevStage &stage, Field &field)
{
    DevStageAttackState &st = stage.state.attack;
    MudPool &pool = field.mud;
    int round = stage.step;
    // Odd rounds are the dodging ones.
    bool dash = round < 2, dodge = round % 2 == 1;
    const MudSlot &s = pool.slots[stage.slots[0]];
    // The three attack phases to watch for, chosen by the round's attack.
    int windup = dash ? MUD_DASH_WINDUP : MUD_KICK_WINDUP;
    int strike = dash ? MUD_DASH : MUD_KICK_STRIKE;
    int recovery = dash ? MUD_DASH_RECOVERY : MUD_KICK_RECOVERY;
    int &phase = st.roundPhase;
    // Phases advance only in order (windup, strike, recovery, then leaving recovery), so a state
    // seen early or twice does not skip ahead.
    if (phase == 0 && s.state == windup) {
        phase = 1;
        // The aim is locked now: a dodging player steps off the line at once.
        if (dodge) DevStageWalk(stage, field, DodgeSlot(field, s.attackDir), 1.3f);
        // Dodging rounds get no windup picture, so their entries are empty and never used.
        static const char *const WINDUPS[4] = {"attack-1-dash-windup", "", "attack-5-kick-windup", ""};
        if (!dodge) ShotAtShare(stage, s, 0.8f, WINDUPS[round]);
    }
    if (phase == 1 && s.state == strike) {
        phase = 2;
        static const char *const STRIKES[4] = {"attack-2-dash-standing", "attack-3-dash-dodging", "attack-6-kick-standing",
                                               "attack-7-kick-dodging"};
        // Dash strikes are pictured a little before halfway, kick strikes a little after.
        ShotAtShare(stage, s, dash ? 0.45f : 0.6f, STRIKES[round]);
    }
    if (phase == 2 && s.state == recovery) {
        phase = 3;
        // The attacker's own hit flag for this attack, read as the strike ends.
        st.latch[round] = dash ? s.dashHitDone : s.kickHitDone;
        Vector3 line = s.attackDir;
        Vector3 off = field.player.position - s.attackBase;
        // The 2D cross product of the aim with the player's offset from the attack base: the
        // player's distance off the line when the aim has unit length.
        st.miss[round] = std::fabs(line.x * off.z - line.z * off.x);
        if (round == 0) ShotAtShare(stage, s, 0.3f, "attack-4-dash-recovery");
    }
    if (phase == 3 && s.state != recovery) {
        // Hearts were reset when the round began, so this counts only this round's damage, once
        // the recovery is over.
        st.lost[round] = (float)(field.health.maxQuarters - field.health.quarters);
        DevStageNext(stage, round + 1);
        // After the fourth round the stage ends.
        if (round == 3) stage.done = true;
    }
}

void DevStageAttackDashKick(DevStage &stage, Field &field, DevStageHook hook)
{
    DevStageAttackState &st = stage.state.attack;
    switch (hook) {
    case DEV_STAGE_BEGIN:
        // 24 s cap for all four rounds.
        stage.frameLimit = DevStageFrames(stage, 24.0);
        break;
    case DEV_STAGE_ARRANGE:
        // Unlike the other stages the player can take damage here, since the rounds check lost
        // hearts.
        if (stage.frame == 0) field.loop.immortal = false;
        if (stage.step < 4) AttackRoundArrange(stage, field);
        break;
    case DEV_STAGE_OBSERVE:
        // Observation starts the frame after a round's first frame, once its scene is in place.
        if (stage.step < 4 && stage.frame > stage.stepFrame) AttackRoundObserve(stage, field);
        break;
    case DEV_STAGE_FINISH:
        for (int round = 0; round < 4; round++) {
            bool dodge = round % 2 == 1;
            int latch = st.latch[round];
            float lost = st.lost[round];
            DevStageNote(stage, "%s: latched hit %d, quarters lost %.0f, the player %.2f m off the locked line", ROUND_NAMES[round],
                         latch, lost, st.miss[round]);
            // A round the step never passed counts as a broken promise rather than being judged on
            // empty fields.
            if (stage.step <= round) {
                DevStagePromise(stage, false, "%s: the round was played to its end", ROUND_NAMES[round]);
                continue;
            }
            // Standing: the hit latched and at least one quarter heart was lost. Dodging: no latch
            // and no loss.
            DevStagePromise(stage, dodge ? latch == 0 && lost == 0.0f : latch == 1 && lost >= 1.0f,
                            "%s: the latch says %d and the hearts recorded %.0f lost quarters", ROUND_NAMES[round], latch, lost);
        }
        break;
    }
}

// [SECTION] Golem

enum { GOLEM_STEP_THROW, GOLEM_STEP_PUNCH, GOLEM_STEP_OVER };

static void GolemThrowObserve(DevStage &stage, Field &field)
{
    DevStageGolemState &st = stage.state.golem;
    MudPool &pool = field.mud;
    const MudSlot &g = pool.slots[stage.slots[0]], &b = pool.slots[stage.slots[1]];
    // Previous states of the bun and the golem, for catching entries into a state.
    int bunBefore = st.bunState, golemBefore = st.golemState;
    st.bunState = b.state;
    st.golemState = g.state;
    // Entering the grab: picture it and move the player off the locked aim.
    if (g.state == MUD_GRAB && golemBefore != MUD_GRAB) {
        st.grabbed = true;
        ShotAtShare(stage, g, 0.55f, "golem-1-grab");
        // The grab has locked the aim: the player steps aside, or the bun would stop on them.
        DevStageWalk(stage, field, DodgeSlot(field, g.attackDir), 1.2f);
    }
    if (g.state == MUD_THROW_WINDUP && golemBefore != MUD_THROW_WINDUP) ShotAtShare(stage, g, 0.5f, "golem-2-throw");
    // Everything below runs only on a frame where the bun changes state.
    if (b.state == bunBefore) return;
    // Seconds since the bun entered its previous state, counted in frames, plus the time the bun
    // has already spent in its new state.
    float since = (float)(stage.frame - st.bunEntered) / stage.hz + b.timer;
    st.bunEntered = stage.frame;
    // At release the locked target and the flight's end point are kept; the landing is measured
    // horizontally from the target and must match MUD_THROW_OVERRUN within 6 cm.
    if (bunBefore == MUD_HELD && b.state == MUD_THROWN) {
        st.locked = g.lockedTarget;
        st.landing = b.to;
        st.landingPast = LengthXZ(b.to - g.lockedTarget);
        ShotAtShare(stage, b, 0.5f, "golem-3-flight");
    }
    if (b.state == MUD_PUDDLE) {
        // How far the puddle lies from where the flight was to end; it must be under 1 cm.
        st.puddleOff = LengthXZ(b.position - st.landing);
        ShotAtShare(stage, b, 0.35f, "golem-4-puddle");
    }
    // Taking the timer back off leaves the whole frames between entering and leaving the puddle
    // over the rate; 48 frames at 60 Hz give 0.8 s.
    if (bunBefore == MUD_PUDDLE) st.puddleSeconds = since - b.timer;
    if (b.state == MUD_REASSEMBLY) ShotAtShare(stage, b, 0.55f, "golem-5-reassembly");
    // Leaving reassembly closes the throw: the reformed bun's mass and size are compared with the
    // start, and the punch step begins.
    if (bunBefore == MUD_REASSEMBLY) {
        st.reassemblySeconds = since - b.timer;
        st.bunMassAfter = b.mass;
        st.sizeChange = std::fabs(b.size - st.bunSizeBefore);
        st.reformed = true;
        DevStageNext(stage, GOLEM_STEP_PUNCH);
    }
}

static void GolemPunchObserve(DevStage &stage, Field &field)
{
    DevStageGolemState &st = stage.state.golem;
    const MudSlot &g = field.mud.slots[stage.slots[0]];
    int before = st.golemState;
    st.golemState = g.state;
    if (g.state == MUD_PUNCH_STRIKE && before != MUD_PUNCH_STRIKE) {
        // Punch k sets bit k from the hand that strikes; the bit index stops at 7.
        st.hands |= g.hand << std::min(st.punches, 7);
        st.punches++;
        static const char *const NAMES[3] = {"golem-6-punch", "golem-7-other-punch", "golem-8-third-punch"};
        // Only the first three punches are pictured.
        if (st.punches <= 3) ShotAtShare(stage, g, 0.5f, NAMES[st.punches - 1]);
    }
    // The step ends as the third punch (or a later one) goes into recovery.
    if (st.punches >= 3 && g.state == MUD_PUNCH_RECOVERY && before != MUD_PUNCH_RECOVERY) {
        DevStageNext(stage, GOLEM_STEP_OVER);
        stage.done = true;
    }
}

void DevStageAttackGolem(DevStage &stage, Field &field, DevStageHook hook)
{
    DevStageGolemState &st = stage.state.golem;
    MudPool &pool = field.mud;
    switch (hook) {
    case DEV_STAGE_BEGIN:
        // 20 s cap for the throw and the punches.
        stage.frameLimit = DevStageFrames(stage, 20.0);
        break;
    case DEV_STAGE_ARRANGE: {
        if (stage.frame == 0) {
            field.loop.immortal = true;
            MudScene scene = MudSceneGolemThrow(pool);
            ClearCraters(pool);
            scene = StageScene(field, scene, CLEAR_SITE);
            PlaceForScene(field, scene, 11.0f);
            stage.slots[0] = scene.subject;
            stage.slots[1] = scene.other;
            // Bun mass and size before the throw, compared after reassembly.
            st.bunMassBefore = pool.slots[scene.other].mass;
            st.bunSizeBefore = pool.slots[scene.other].size;
            // Seeds the previous bun state so the first frame is not taken as a change.
            st.bunState = pool.slots[scene.other].state;
        }
        // The punch scene replaces the throw scene on the first frame of the punch step.
        if (stage.step == GOLEM_STEP_PUNCH && StepStarts(stage)) {
            MudScene scene = MudSceneGolemPunch(pool);
            ClearCraters(pool);
            scene = StageScene(field, scene, CLEAR_SITE);
            PlaceForScene(field, scene, 6.5f);
            stage.slots[0] = scene.subject;
            // Seeds the golem's previous state for the punch scene.
            st.golemState = pool.slots[scene.subject].state;
        }
        break;
    }
    case DEV_STAGE_OBSERVE:
        if (stage.step == GOLEM_STEP_THROW) GolemThrowObserve(stage, field);
        else if (stage.step == GOLEM_STEP_PUNCH && stage.frame > stage.stepFrame + 1) GolemPunchObserve(stage, field);
        break;
    case DEV_STAGE_FINISH: {
        // One frame of time plus a little rounding: the tolerance for the timed phases.
        float frame = 1.0f / stage.hz + 1e-4f;
        int hands = st.hands;
        DevStageNote(stage, "throw: lands %.3f m past the locked spot, puddle %.3f m from the landing, puddle %.3f s, reassembly %.3f s",
                     st.landingPast, st.puddleOff, st.puddleSeconds, st.reassemblySeconds);
        DevStageNote(stage, "punches %d, hands %d %d %d", st.punches, hands & 1, (hands >> 1) & 1, (hands >> 2) & 1);
        DevStagePromise(stage, st.grabbed && std::fabs(st.landingPast - MUD_THROW_OVERRUN) <= 0.06f && st.puddleOff < 0.01f,
                        "throw: grabbed, thrown, landing %.0f cm past the locked spot, the puddle where it landed",
                        100.0 * MUD_THROW_OVERRUN);
        // Requires that the bun reformed, with puddle and reassembly each within a frame of their
        // constants.
        DevStagePromise(stage, st.reformed && std::fabs(st.puddleSeconds - MUD_PUDDLE_SECONDS) <= frame &&
                                   std::fabs(st.reassemblySeconds - MUD_REASSEMBLY_SECONDS) <= frame,
                        "puddle %.2f s, reassembly %.2f s, each within a frame", MUD_PUDDLE_SECONDS, MUD_REASSEMBLY_SECONDS);
        DevStagePromise(stage, st.bunMassAfter == st.bunMassBefore && st.sizeChange == 0.0f, "reassembly: the same bun again");
        // Three punches with bits 0, 1 and 2 alternating, such as 0-1-0 or 1-0-1.
        bool alternate = st.punches >= 3 && ((hands & 1) != ((hands >> 1) & 1)) && ((hands >> 1) & 1) != ((hands >> 2) & 1);
        DevStagePromise(stage, alternate, "punches: the hands take turns");
        break;
    }
    }
}

// [SECTION] Golem turns

constexpr float TURN_WALK_SECONDS = 3.2f;

void DevStageAttackGolemTurns(DevStage &stage, Field &field, DevStageHook hook)
{
    DevStageGolemTurnsState &st = stage.state.golemTurns;
    MudPool &pool = field.mud;
    // Frame when the walk back starts: 1 s still, the walk up, 1 s waiting. At 60 Hz, 5.2 s gives
    // frame 312.
    const int back = DevStageFrames(stage, 1.0 + TURN_WALK_SECONDS + 1.0);
    switch (hook) {
    case DEV_STAGE_BEGIN:
        // Room for the walk back and 1.5 s more; at 60 Hz 312 + 282 = 594 frames.
        stage.frameLimit = back + DevStageFrames(stage, TURN_WALK_SECONDS + 1.5);
        break;
    case DEV_STAGE_ARRANGE:
        if (stage.frame == 0) {
            field.loop.immortal = true;
            MudScene scene = MudSceneGolemPunch(pool);
            ClearCraters(pool);
            // Arms only: the golem turns after the player and never strikes.
            pool.attacksEnabled = 0;
            // Only the bodies move; the player is placed apart relative to the golem.
            DevStageShiftScene(pool, CLEAR_SITE - pool.slots[scene.subject].position, nullptr, 0);
            // The player left of it on screen and below, to walk up past it and back down.
            Vector3 g = pool.slots[scene.subject].position;
            // 4.5 m to the golem's left on screen and 4.3 m below it.
            Vector3 at = g - DevStageScreenDirection(field, SLOT_RIGHT) * 4.5f - DevStageScreenDirection(field, SLOT_UP) * 4.3f;
            scene.player = {at.x, 0.0f, at.z};
            PlaceForScene(field, scene, 11.0f);
            stage.slots[0] = scene.subject;
            // Starting yaw, so the first observed turn rate is measured from the arranged pose.
            st.lastYaw = pool.slots[scene.subject].yaw;
            DevStageShot(stage, 0, "golem-turns-1-start");
        }
        // The player walks up past it, waits, and walks back down.
        if (stage.frame == DevStageFrames(stage, 1.0)) {
            // After 1 s the player walks up for 3.2 s; the picture comes at 55% of the walk.
            DevStageWalk(stage, field, SLOT_UP, TURN_WALK_SECONDS);
            DevStageShot(stage, stage.frame + DevStageFrames(stage, 0.55 * TURN_WALK_SECONDS), "golem-turns-2-turning");
        }
        if (stage.frame == back) {
            // Walks back down for the same time, with a picture at the same share of the walk.
            DevStageWalk(stage, field, SLOT_DOWN, TURN_WALK_SECONDS);
            DevStageShot(stage, stage.frame + DevStageFrames(stage, 0.55 * TURN_WALK_SECONDS), "golem-turns-3-turning-back");
        }
        break;
    case DEV_STAGE_OBSERVE: {
        const MudSlot &s = pool.slots[stage.slots[0]];
        // Yaw change over one frame, wrapped so that crossing ±π does not look like a full spin,
        // times the rate, giving rad/s.
        float rate = WrapAngle(s.yaw - st.lastYaw) * stage.hz;
        st.lastYaw = s.yaw;
        float lag = s.armLag;
        float t = (float)stage.frame / stage.hz;
        // The largest lag in absolute value over the whole run, and when it happened.
        if (std::fabs(lag) > st.worstLag) {
            st.worstLag = std::fabs(lag);
            st.worstAt = t;
        }
        // The largest lag of each walk, with its sign.
        bool walking = stage.frame >= DevStageFrames(stage, 1.0);
        bool past = stage.frame < back;
        // Frames before the walk back feed the first peak, frames after it the second.
        float &peak = past ? st.peakRight : st.peakLeft;
        if (walking && std::fabs(lag) > std::fabs(peak)) {
            peak = lag;
            (past ? st.peakRightAt : st.peakLeftAt) = t;
        }
        // Frames turning faster than 0.25 rad/s count as turning; of those, ones where lag and
        // turn have opposite signs count as the arms trailing.
        if (std::fabs(rate) > 0.25f) {
            st.turning += 1.0f;
            if (rate * lag < 0.0f) st.opposite += 1.0f;
        }
        break;
    }
    case DEV_STAGE_FINISH: {
        // Share of turning frames with the arms behind the turn; 0 if the golem never turned.
        float share = st.turning > 0.0f ? st.opposite / st.turning : 0.0f;
        DevStageNote(stage, "%.0f Hz: largest lag %.4f rad at %.2f s; peak %.4f rad at %.2f s walking past, %.4f rad at %.2f s walking back",
                     stage.hz, st.worstLag, st.worstAt, st.peakRight, st.peakRightAt, st.peakLeft, st.peakLeftAt);
        DevStageNote(stage, "%.0f Hz: %.0f turning frames, %.1f %% with the arms behind the turn", stage.hz, st.turning, 100.0 * share);
        DevStagePromise(stage, st.worstLag <= MUD_ARM_LAG_LIMIT + 1e-6f, "%.0f Hz: the lag stays within %.1f rad", stage.hz,
                        MUD_ARM_LAG_LIMIT);
        // At least 95% of turning frames trail, and the two walks peak with opposite signs, each
        // over 0.02 rad.
        DevStagePromise(stage, st.turning > 0.0f && share >= 0.95f && st.peakRight * st.peakLeft < 0.0f &&
                                   std::fabs(st.peakRight) > 0.02f && std::fabs(st.peakLeft) > 0.02f,
                        "%.0f Hz: the arms trail opposite the turn, both ways", stage.hz);
        break;
    }
    }
}

void DevStageAttackGolemTurnsCompare(DevStage &stage, const DevStage *const *variants, int count)
{
    float worst = 0.0f;
    for (int k = 0; k < count; k++) {
        // Each variant is a finished run of the same stage at another rate.
        const DevStage &v = *variants[k];
        // The variant's own lines, then how far it is from this run.
        DevStageNote(stage, "%.*s", v.reportLength > 0 ? v.reportLength - 1 : 0, v.report);
        // The variant's promises and broken promises count toward this run's totals.
        stage.promises += v.promises;
        stage.broken += v.broken;
        const DevStageGolemTurnsState &a = v.state.golemTurns, &b = stage.state.golemTurns;
        // The largest gap in either walk's peak or in the worst lag, against this run.
        for (float gap : {a.peakRight - b.peakRight, a.peakLeft - b.peakLeft, a.worstLag - b.worstLag})
            worst = std::fmax(worst, std::fabs(gap));
    }
    // Fails if no variants were given; the rate count includes this run.
    DevStagePromise(stage, count > 0 && worst <= 0.01f, "rates: the peaks agree within %.4f rad across %d rates", worst, count + 1);
}

// [SECTION] Boss attacks

void DevStageAttackBoss(DevStage &stage, Field &field, DevStageHook hook)
{
    DevStageBossState &st = stage.state.boss;
    MudPool &pool = field.mud;
    switch (hook) {
    case DEV_STAGE_BEGIN:
        // 14 s cap for the leap and the dash.
        stage.frameLimit = DevStageFrames(stage, 14.0);
        break;
    case DEV_STAGE_ARRANGE: {
        if (stage.frame != 0) break;
        field.loop.immortal = true;
        MudScene scene = MudSceneBossAttacks(pool);
        // A negative subject means the scene could not place the boss; the stage fails at once.
        if (scene.subject < 0) {
            DevStagePromise(stage, false, "boss 0 placed");
            stage.done = true;
            break;
        }
        ClearCraters(pool);
        // Away from the shuttle, whose cylinder would stand on the line of the leap and the dash.
        Vector3 points[1] = {scene.player};
        // Moves the bodies and the player's point by the same offset.
        DevStageShiftScene(pool, {24.0f, 0.0f, 22.0f}, points, 1);
        scene.player = points[0];
        // A wide zoom keeps the whole leap and dash in view.
        PlaceForScene(field, scene, 26.0f);
        stage.slots[0] = scene.subject;
        st.state = pool.slots[scene.subject].state;
        DevStageShot(stage, 0, "boss-1-start");
        break;
    }
    case DEV_STAGE_OBSERVE: {
        if (stage.slots[0] < 0) break;
        const MudSlot &s = pool.slots[stage.slots[0]];
        int before = st.state;
        st.state = s.state;
        // Height above the boss's rest height for its current vertical scale, kept as a maximum
        // over every leap frame.
        if (s.state == MUD_BOSS_LEAP) st.apex = std::fmax(st.apex, s.position.y - MudRestHeight(s, s.scale.y));
        // The rest runs only on frames where the boss changes state.
        if (s.state == before) break;
        if (s.state == MUD_BOSS_LEAP) {
            // The leap counts as first only if no dash has been entered before it.
            if (st.dashes == 0) st.leapFirst = true;
            st.leaps++;
            st.leapEntered = stage.frame;
            if (st.leaps == 1) {
                ShotAtShare(stage, s, 0.2f, "boss-2-leap-rising");
                ShotAtShare(stage, s, 0.5f, "boss-3-leap-apex");
                ShotAtShare(stage, s, 0.97f, "boss-4-leap-landing");
            }
        }
        // Leaving the first leap: whole frames since it began, over the rate, less the time
        // already spent in the next state; 66 frames at 60 Hz with 0.01 s spent gives 1.09 s.
        if (before == MUD_BOSS_LEAP && st.leapSeconds == 0.0f)
            st.leapSeconds = (float)(stage.frame - st.leapEntered) / stage.hz - s.timer;
        // Pictured only before the first dash.
        if (s.state == MUD_DASH_WINDUP && st.dashes == 0) ShotAtShare(stage, s, 0.7f, "boss-5-dash-windup");
        if (s.state == MUD_DASH) {
            st.dashes++;
            if (st.dashes == 1) {
                // Planned length from the dash's own start and end points, taken on entering the
                // first dash.
                st.dashPlanned = LengthXZ(s.dashTo - s.dashFrom);
                st.dashFrom = s.dashFrom;
                ShotAtShare(stage, s, 0.5f, "boss-6-dash");
            }
        }
        if (before == MUD_DASH && st.dashes == 1) {
            // Distance actually run from the recorded start to where the boss is when the first
            // dash ends.
            st.dashRun = LengthXZ(s.position - st.dashFrom);
            DevStageShot(stage, stage.frame + DevStageFrames(stage, 0.8), "boss-7-after-dash");
            // Ends 0.8 s later, the same frame as the last picture.
            st.endFrame = stage.frame + DevStageFrames(stage, 0.8);
        }
        if (st.endFrame > 0 && stage.frame >= st.endFrame) stage.done = true;
        break;
    }
    case DEV_STAGE_FINISH: {
        DevStageNote(stage, "leap: apex %.3f m above the rest height, %.3f s in the air; dash: planned %.2f m, ran %.2f m", st.apex,
                     st.leapSeconds, st.dashPlanned, st.dashRun);
        // The leap must come before any dash and reach its apex within 2 cm.
        DevStagePromise(stage, st.leapFirst && std::fabs(st.apex - MUD_LEAP_APEX) <= 0.02f,
                        "leap first, to a %.1f m apex", MUD_LEAP_APEX);
        // The plan must be at least the boss dash length and the run at most 5 cm short of it.
        DevStagePromise(stage, st.dashPlanned >= MUD_BOSS_DASH_LENGTH && st.dashRun >= MUD_BOSS_DASH_LENGTH - 0.05f,
                        "then a dash of at least %.0f m", MUD_BOSS_DASH_LENGTH);
        break;
    }
    }
}
