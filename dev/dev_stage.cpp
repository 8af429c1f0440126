// Staged developer runs: the dispatch over the stage kinds, the headless driver and the helpers
// the stage sequences share.
//
// Index
//   [SECTION] Kinds
//   [SECTION] Driving a stage
//   [SECTION] Helpers
#include "dev/dev_stage.h"

#include "app/command_line.h"
#include "common/maths.h"
#include "dev/dev_loop.h"
#include "dev/dev_stage_ability.h"
#include "dev/dev_stage_attack.h"
#include "dev/dev_stage_front.h"
#include "dev/dev_stage_hud.h"
#include "dev/dev_stage_mud.h"
#include "dev/dev_stage_view.h"
#include "player/bindings.h"
#include "world/terrain.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

// [SECTION] Kinds

// The switch of each stage kind; its name without the dashes names the report and pictures.
static const CommandSwitch STAGE_SWITCHES[DEV_STAGE_KIND_COUNT] = {
    COMMAND_SWITCH_NONE,
    COMMAND_SWITCH_CAPTURE_MUD,
    COMMAND_SWITCH_CAPTURE_CROWD,
    COMMAND_SWITCH_CAPTURE_PURSUIT,
    COMMAND_SWITCH_CAPTURE_MERGE,
    COMMAND_SWITCH_CAPTURE_EVOLUTION,
    COMMAND_SWITCH_CAPTURE_WALKER,
    COMMAND_SWITCH_CAPTURE_ATTACK,
    COMMAND_SWITCH_CAPTURE_GOLEM,
    COMMAND_SWITCH_CAPTURE_GOLEM_TURNS,
    COMMAND_SWITCH_CAPTURE_BOSS_ATTACKS,
    COMMAND_SWITCH_CAPTURE_HEALTH,
    COMMAND_SWITCH_CAPTURE_CAMPAIGN,
    COMMAND_SWITCH_CAPTURE_MARKERS,
    COMMAND_SWITCH_CAPTURE_METEOR,
    COMMAND_SWITCH_CAPTURE_SPIKE,
    COMMAND_SWITCH_CAPTURE_SUPPORT,
    COMMAND_SWITCH_CAPTURE_SHOP,
    COMMAND_SWITCH_CAPTURE_AUDIO_UI,
    COMMAND_SWITCH_CAPTURE_HUD,
    COMMAND_SWITCH_CAPTURE_FEEDBACK,
};

// Searches kinds 1 onward for the one whose switch name matches `name` exactly, dashes included
// ("--capture-mud"), and returns the first match.
DevStageKind DevStageKindFor(const char *name)
{
    if (!name) return DEV_STAGE_NONE;
    // Starting at 1 skips the DEV_STAGE_NONE entry, so a name equal to the switch in that row
    // never yields a stage.
    for (int k = 1; k < DEV_STAGE_KIND_COUNT; k++)
        if (strcmp(name, COMMAND_SWITCHES[STAGE_SWITCHES[k]].name) == 0) return (DevStageKind)k;
    return DEV_STAGE_NONE;
}

const char *DevStageName(DevStageKind kind)
{
    // DEV_STAGE_NONE and any value past the table give an empty name.
    if (kind == DEV_STAGE_NONE || kind >= DEV_STAGE_KIND_COUNT) return "";
    // Skipping two characters drops the leading "--", so "--capture-mud" becomes "capture-mud";
    // the pointer is into the switch table's string and lives as long as that table.
    return COMMAND_SWITCHES[STAGE_SWITCHES[kind]].name + 2;
}

// One hook of the stage's own sequence.
static void Dispatch(DevStage &stage, Field &field, DevStageHook hook)
{
    // DEV_STAGE_NONE falls to the default and does nothing, so a stage of that kind keeps every
    // default DevStageBegin set.
    switch (stage.kind) {
    case DEV_STAGE_MUD: DevStageMudCapture(stage, field, hook); break;
    case DEV_STAGE_CROWD: DevStageMudCrowd(stage, field, hook); break;
    case DEV_STAGE_PURSUIT: DevStageMudPursuit(stage, field, hook); break;
    case DEV_STAGE_MERGE: DevStageAttackMerge(stage, field, hook); break;
    case DEV_STAGE_EVOLUTION: DevStageAttackEvolution(stage, field, hook); break;
    case DEV_STAGE_WALKER: DevStageAttackWalker(stage, field, hook); break;
    case DEV_STAGE_ATTACK: DevStageAttackDashKick(stage, field, hook); break;
    case DEV_STAGE_GOLEM: DevStageAttackGolem(stage, field, hook); break;
    case DEV_STAGE_GOLEM_TURNS: DevStageAttackGolemTurns(stage, field, hook); break;
    case DEV_STAGE_BOSS_ATTACKS: DevStageAttackBoss(stage, field, hook); break;
    case DEV_STAGE_HEALTH: DevStageHudHealth(stage, field, hook); break;
    case DEV_STAGE_CAMPAIGN: DevStageHudCampaign(stage, field, hook); break;
    case DEV_STAGE_MARKERS: DevStageHudMarkers(stage, field, hook); break;
    case DEV_STAGE_METEOR: DevStageAbilityMeteor(stage, field, hook); break;
    case DEV_STAGE_SPIKE: DevStageAbilitySpike(stage, field, hook); break;
    case DEV_STAGE_SUPPORT: DevStageAbilitySupport(stage, field, hook); break;
    case DEV_STAGE_SHOP: DevStageFrontShop(stage, field, hook); break;
    case DEV_STAGE_AUDIO_UI: DevStageFrontAudio(stage, field, hook); break;
    case DEV_STAGE_HUD_VIEW: DevStageHudView(stage, field, hook); break;
    case DEV_STAGE_FEEDBACK: DevStageFeedback(stage, field, hook); break;
    default: break;
    }
}

// [SECTION] Driving a stage

void DevStageBegin(DevStage &stage, DevStageKind kind, float hz, Field &field)
{
    // Zeroing first leaves the event, shot, cue and report counts, the promise tallies and the
    // kind's state at zero, with the report an empty string.
    memset(&stage, 0, sizeof(stage));
    stage.kind = kind < DEV_STAGE_KIND_COUNT ? kind : DEV_STAGE_NONE;
    // A rate that is not finite or below 1 becomes 60, so the 1 / hz steps and second counts never
    // divide by zero; 0.5 becomes 60.
    stage.hz = IsFinite(hz) && hz >= 1.0f ? hz : 60.0f;
    stage.viewWidth = 1280.0f;
    stage.viewHeight = 720.0f;
    // One frame unless the BEGIN hook sets its own limit.
    stage.frameLimit = 1;
    // With no step begun, DevStageStepSeconds counts from one frame before frame 0: at frame 0 it
    // reads 1 / hz.
    stage.stepFrame = -1;
    for (int &slot : stage.slots) slot = -1;
    // The hook runs last so it can override every default above.
    Dispatch(stage, field, DEV_STAGE_BEGIN);
}

void DevStageArrange(DevStage &stage, Field &field, int frame)
{
    stage.frame = frame;
    // The input of `frame` has not been read yet, so events and pictures asked for in the arrange
    // hook may still land on it.
    stage.nextInput = frame;
    Dispatch(stage, field, DEV_STAGE_ARRANGE);
}

void DevStageObserve(DevStage &stage, Field &field, int frame)
{
    stage.frame = frame;
    // The step of `frame` has read its input, so anything asked for from here on lands at frame +
    // 1 or later.
    stage.nextInput = frame + 1;
    Dispatch(stage, field, DEV_STAGE_OBSERVE);
}

void DevStageFinish(DevStage &stage, Field &field)
{
    Dispatch(stage, field, DEV_STAGE_FINISH);
    // Appended after the kind's own closing lines; the promise is counted as broken even when the
    // report has no room left for its line.
    if (stage.overflow) DevStagePromise(stage, false, "the stage found room for every event, picture and line");
}

// Taken afresh each frame, so events the arrange hook appended for that frame are in it.
DevScript DevStageScript(const DevStage &stage) { return {stage.events, stage.eventCount}; }

// A stage played through the menus: every loop iteration, menu frames and game frames alike.
static void RunThroughMenus(DevStage &stage)
{
    // The loop's records are large: kept off the stack.
    DevLoop *loop = new DevLoop();
    DevLoopOptions options{FIELD_DEVELOPER_SEED, false, true, true, false};
    // The profile and menu pointers are set even when the start failed, so the FINISH hook still
    // sees them.
    bool started = DevLoopStart(*loop, options);
    stage.profile = &loop->profile;
    stage.menu = &loop->menu;
    // A failed start runs no frames; only the finish and the failure promise follow.
    for (int frame = 0; started && frame < stage.frameLimit; frame++) {
        DevStageArrange(stage, loop->field, frame);
        FrameInput input;
        DevScriptInput(DevStageScript(stage), frame, 1.0f / stage.hz, {0.0f, 0.0f}, input);
        DevLoopIterate(*loop, input);
        DevStageObserve(stage, loop->field, frame);
        // The frame that set done or made the loop quit is still observed before the run ends.
        if (stage.done || loop->quit) break;
    }
    // The FINISH hook runs on every path, so the start and consistency promises come after its
    // lines in the report.
    DevStageFinish(stage, loop->field);
    if (!started) DevStagePromise(stage, false, "the headless loop started");
    if (!loop->tally.consistent) DevStagePromise(stage, false, "the consistency check held (first failed at game frame %d)", loop->tally.firstInconsistent);
    // Cleared before the loop is released, so the stage keeps no pointer into freed memory.
    stage.profile = nullptr;
    stage.menu = nullptr;
    DevLoopRelease(*loop);
    delete loop;
}

void DevStageRunHeadless(DevStage &stage, Field &field, DevStageKind kind, float hz)
{
    // The previous binding is kept so both return paths below can restore it.
    Soil *bound = SoilGround();
    SoilBindGround(&field.soil);
    DevStageBegin(stage, kind, hz, field);
    // The BEGIN hook, run just above, decides this path by setting `menus`.
    if (stage.menus) {
        RunThroughMenus(stage);
        SoilBindGround(bound);
        return;
    }
    DevHeadless run;
    // The loop record is emptied before the reset, and the run is marked active only once the
    // reset has been done.
    field.loop = {};
    DevHeadlessReset(run, field, FIELD_DEVELOPER_SEED);
    field.loop.runActive = true;
    // The same order as a run through the menus: arrange, the game step with the script as it
    // stands, then observe.
    for (int frame = 0; frame < stage.frameLimit; frame++) {
        DevStageArrange(stage, field, frame);
        DevHeadlessFrame(run, field, DevStageScript(stage), 1.0f / stage.hz);
        DevStageObserve(stage, field, frame);
        if (stage.done) break;
    }
    DevStageFinish(stage, field);
    if (!run.tally.consistent) DevStagePromise(stage, false, "the consistency check held (first failed at frame %d)", run.tally.firstInconsistent);
    SoilBindGround(bound);
}

// [SECTION] Helpers

int DevStageFrames(const DevStage &stage, double seconds) { return (int)std::lround(seconds * (double)stage.hz); }

// Counted from the frame DevStageNext recorded: a step begun at frame 100 reads 0.5 s at frame 130
// at 60 Hz.
float DevStageStepSeconds(const DevStage &stage) { return (float)(stage.frame - stage.stepFrame) / stage.hz; }

void DevStageNext(DevStage &stage, int step)
{
    stage.step = step;
    // Called from the observe hook, the step's seconds count from the frame just played.
    stage.stepFrame = stage.frame;
}

void DevStageShot(DevStage &stage, int frame, const char *name)
{
    // A picture past the capacity is dropped and the run marked as overflowing.
    if (stage.shotCount >= DEV_STAGE_SHOT_CAPACITY) {
        stage.overflow = true;
        return;
    }
    // A frame already read moves forward: asked for frame 5 in the observe hook of frame 10, the
    // picture is taken at frame 11. The name is kept by pointer, not copied.
    stage.shots[stage.shotCount++] = {frame > stage.nextInput ? frame : stage.nextInput, name};
}

static void Append(DevStage &stage, const char *prefix, const char *format, va_list args)
{
    // Room counts the bytes left for the text, its newline and the terminator.
    int room = DEV_STAGE_REPORT_CAPACITY - stage.reportLength;
    int n = snprintf(stage.report + stage.reportLength, (size_t)room, "%s", prefix);
    // When the prefix itself does not fit, `n` stays its length and the check below rejects the
    // line.
    if (n >= 0 && n < room) {
        stage.reportLength += n;
        room -= n;
        n = vsnprintf(stage.report + stage.reportLength, (size_t)room, format, args);
    }
    // A line that does not fit is dropped whole, and the run says so.
    if (n < 0 || n + 1 >= room) {
        stage.overflow = true;
        // The terminator at the recorded length cuts off whatever vsnprintf wrote past it.
        stage.report[stage.reportLength] = 0;
        return;
    }
    stage.reportLength += n;
    // The newline goes where vsnprintf put its terminator; the check above left room for both.
    stage.report[stage.reportLength++] = '\n';
    stage.report[stage.reportLength] = 0;
}

void DevStageNote(DevStage &stage, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    Append(stage, "", format, args);
    va_end(args);
}

void DevStagePromise(DevStage &stage, bool kept, const char *format, ...)
{
    // Counted before the line is written, so a promise whose line finds no room still counts.
    stage.promises++;
    if (!kept) stage.broken++;
    va_list args;
    va_start(args, format);
    // Both prefixes are five characters, so the promise texts line up in the report.
    Append(stage, kept ? "ok   " : "FAIL ", format, args);
    va_end(args);
}

void DevStageWalk(DevStage &stage, const Field &field, int slot, float seconds)
{
    // The slot is clamped to the four directions and its key read from the bindings at this
    // moment; 1.5 s at 60 Hz holds it for 90 frames.
    int key = BindingsKeyCode(field.bindings.slotKey[ClampInt(slot, SLOT_UP, SLOT_RIGHT)]);
    DevStagePress(stage, stage.nextInput, key, DevStageFrames(stage, seconds));
}

bool DevStageEvent(DevStage &stage, DevEvent event)
{
    if (stage.eventCount >= DEV_STAGE_EVENT_CAPACITY) {
        stage.overflow = true;
        return false;
    }
    // An event for a frame whose input is already read moves forward to the first one still to
    // come.
    if (event.frame < stage.nextInput) event.frame = stage.nextInput;
    stage.events[stage.eventCount++] = event;
    return true;
}

bool DevStagePress(DevStage &stage, int frame, int key, int frames)
{
    // A zero or negative length becomes one frame: 0.005 s at 60 Hz rounds to 0 and is held for 1.
    return DevStageEvent(stage, {frame, DEV_EVENT_PRESS, key, frames > 0 ? frames : 1, 0.0f, {}});
}

void DevStagePlacePlayer(Field &field, float x, float z, float yaw, float zoom)
{
    Player &p = field.player;
    // The run's speed settings are kept across PlayerReset and put back after it.
    bool fast = p.speedTimesTen;
    float multiplier = p.speedMultiplier;
    PlayerReset(p, {x, TerrainHeight(x, z), z});
    p.yaw = yaw;
    p.speedTimesTen = fast;
    p.speedMultiplier = multiplier;
    PlayerPose(p, 0.0f, field.totalTime);
    // The zoom is clamped to the camera's range before the camera follows.
    field.camera.viewHeight = ClampSafe(zoom, CAMERA_ZOOM_MIN, CAMERA_ZOOM_MAX);
    CameraFollow(field.camera, p.position, p.velocity, 0.0f, true);
    TrackAtlasFollow(field.tracks, p.position);
}

void DevStagePlaceBeside(Field &field, Vector3 subject, float zoom)
{
    // Half the cluster's width: the subject sits a quarter of the view right of the centre.
    float aside = 0.45f * zoom;
    // At zoom 13 the player stands 5.85 m left of the subject on screen and 0.78 m below it.
    Vector3 at = subject - DevStageScreenDirection(field, SLOT_RIGHT) * aside + DevStageScreenDirection(field, SLOT_DOWN) * (0.06f * zoom);
    // The yaw points from the player to the subject, measured from +z towards +x.
    DevStagePlacePlayer(field, at.x, at.z, std::atan2(subject.x - at.x, subject.z - at.z), zoom);
}

Vector3 DevStageScreenDirection(const Field &field, int slot)
{
    static const float AXES[4][2] = {{0.0f, 1.0f}, {-1.0f, 0.0f}, {0.0f, -1.0f}, {1.0f, 0.0f}};
    // The clamped slot indexes the table directly; each row is a unit screen axis that
    // CameraMoveDirection turns into a ground direction.
    const float *a = AXES[ClampInt(slot, SLOT_UP, SLOT_RIGHT)];
    return CameraMoveDirection(field.camera, a[0], a[1]);
}

void DevStageShiftScene(MudPool &pool, Vector3 offset, Vector3 *points, int pointCount)
{
    // Only the ground components move; heights are corrected per body below.
    Vector3 d = {offset.x, 0.0f, offset.z};
    for (int i = 0; i < pool.count && i < MUD_CAPACITY; i++) {
        MudSlot &s = pool.slots[i];
        // Every path point moves together, so a hop or a move in progress keeps its shape.
        for (Vector3 *p : {&s.position, &s.from, &s.to, &s.spawnPoint, &s.previousPosition, &s.endPosition})
            *p = *p + d;
        // A touchdown at x = z = 0 is taken as unset and stays where it is.
        if (s.touchdown.x != 0.0f || s.touchdown.z != 0.0f) s.touchdown = s.touchdown + d;
        // Only the position keeps its height above the ground: ground 0.2 m at the old place and
        // 0.5 m at the new raises it by 0.3 m.
        s.position.y += TerrainHeight(s.position.x, s.position.z) - TerrainHeight(s.position.x - d.x, s.position.z - d.z);
    }
    // With `pointCount` 0 the points are never read, so they may be null.
    for (int k = 0; k < pointCount; k++) points[k] = points[k] + d;
}

void DevStageTurnScene(MudPool &pool, Vector3 pivot, float angle, Vector3 *points, int pointCount)
{
    float c = std::cos(angle), sn = std::sin(angle);
    // Headings measure from +z towards +x: a turn by `angle` adds it to every heading.
    auto turn = [&](Vector3 p) {
        float x = p.x - pivot.x, z = p.z - pivot.z;
        // A quarter turn takes a point 1 m along +z from the pivot to 1 m along +x, so headings
        // grow by `angle`.
        return Vector3{pivot.x + x * c + z * sn, p.y, pivot.z - x * sn + z * c};
    };
    for (int i = 0; i < pool.count && i < MUD_CAPACITY; i++) {
        MudSlot &s = pool.slots[i];
        // The unturned position gives the ground height the correction below subtracts.
        Vector3 before = s.position;
        for (Vector3 *p : {&s.position, &s.from, &s.to, &s.spawnPoint, &s.previousPosition, &s.endPosition}) *p = turn(*p);
        if (s.touchdown.x != 0.0f || s.touchdown.z != 0.0f) s.touchdown = turn(s.touchdown);
        s.yaw += angle;
        s.position.y += TerrainHeight(s.position.x, s.position.z) - TerrainHeight(before.x, before.z);
    }
    for (int k = 0; k < pointCount; k++) points[k] = turn(points[k]);
}

void DevStageMoveSlot(MudPool &pool, int slot, Vector3 offset)
{
    // An index outside the used slots is ignored.
    if (slot < 0 || slot >= pool.count || slot >= MUD_CAPACITY) return;
    MudSlot &s = pool.slots[slot];
    Vector3 d = {offset.x, 0.0f, offset.z};
    Vector3 before = s.position;
    for (Vector3 *p : {&s.position, &s.from, &s.to, &s.spawnPoint, &s.previousPosition, &s.endPosition}) *p = *p + d;
    if (s.touchdown.x != 0.0f || s.touchdown.z != 0.0f) s.touchdown = s.touchdown + d;
    s.position.y += TerrainHeight(s.position.x, s.position.z) - TerrainHeight(before.x, before.z);
}

int DevStageLiving(const MudPool &pool)
{
    int n = 0;
    for (int i = 0; i < pool.count && i < MUD_CAPACITY; i++) {
        const MudSlot &s = pool.slots[i];
        // The condition adds 1 for each living body and 0 for the rest.
        n += s.mass > 0.0f && s.state != MUD_FREE && s.state != MUD_CORPSE;
    }
    return n;
}
