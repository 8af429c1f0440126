// Scene benchmark: the fixed scenes, arranged through the game's own systems.
#include "dev/scene_benchmark.h"

#include "common/maths.h"
#include "dev/dev_stage.h"
#include "dev/mud_attack_scenes.h"
#include "dev/ship_checks.h"
#include "world/terrain.h"

#include <cmath>
#include <cstdlib>

const SceneBenchScene SCENE_BENCH_SCENES[SCENE_BENCH_COUNT] = {
    {"empty-arena", 0, 0, 0, false},
    {"buns-12", 12, 0, 0, false},
    {"buns-48", 48, 0, 0, false},
    {"mixed-crowd", 24, 16, 8, false},
    {"golems-12", 0, 0, 12, false},
    {"fight", 23, 15, 7, true},
    {"clouds-chasm", 0, 0, 0, false},
    {"launch", 0, 0, 0, false},
};

constexpr float BENCH_ZOOM = 20.0f;          // the game's default view height
constexpr float BENCH_TIME = 12.0f;          // run seconds: the blades' spin and the clouds' drift
constexpr float BENCH_STEP = 1.0f / 60.0f;

// Ground point seen at screen fraction (u, v) of the field's view, u to the right, v up.
static Vector2 GroundAt(const FollowCamera &c, float aspect, float u, float v)
{
    Vector3 o = c.position + (c.right * ((u - 0.5f) * aspect) + c.up * (v - 0.5f)) * c.viewHeight;
    float t = -o.y / c.forward.y;
    return {o.x + c.forward.x * t, o.z + c.forward.z * t};
}

// Golems first, then walkers, then buns, spread over the view on a jittered grid.
static void PlaceCrowd(Field &field, float aspect, int buns, int walkers, int golems)
{
    int total = buns + walkers + golems;
    if (total <= 0) return;
    int columns = (int)std::ceil(std::sqrt((float)total * aspect));
    int rows = (total + columns - 1) / columns;
    for (int i = 0; i < total; i++) {
        int col = i % columns, row = i / columns;
        float u = 0.08f + 0.84f * ((float)col + 0.5f + 0.2f * std::sin(1.7f * (float)i)) / (float)columns;
        float v = 0.1f + 0.8f * ((float)row + 0.5f + 0.2f * std::cos(2.3f * (float)i)) / (float)rows;
        Vector2 g = GroundAt(field.camera, aspect, u, v);
        float mass = i < golems ? 7.0f + (float)(i % 3) : (i < golems + walkers ? 4.0f + (float)(i % 3) : 1.0f + (float)(i % 3));
        int slot = MudSceneAddBody(field.mud, g.x, g.y, mass, MUD_UNIT_SIZE);
        if (slot >= 0) field.mud.slots[slot].yaw = 0.9f * (float)i;
    }
}

// Eight meteors cast 0.3 s apart on a ring around the player, flown until the first is in its
// burst and the last still warns; eight blades launched around the player, half running out and
// half coming back. Flown on the still empty pool, with the player's path far away.
static void StageWeapons(Field &field)
{
    Vector3 centre = field.player.position;
    Vector3 away = {centre.x + 80.0f, centre.y, centre.z};
    const float castGap = 0.3f, meteorEnd = 2.3f;
    // Outgoing blades 0.35 to 0.9 s after launch lie 2 to 9 m out; returning ones 3.2 to 3.5 s.
    float launchAt[SPIKE_CAPACITY];
    const float bladeEnd = 3.6f;
    for (int k = 0; k < SPIKE_CAPACITY; k++) {
        float age = k % 2 ? 0.35f + 0.08f * (float)k : 3.2f + 0.04f * (float)k;
        launchAt[k] = bladeEnd - age;
    }
    int steps = (int)std::ceil(bladeEnd / BENCH_STEP);
    int cast = 0, launched = 0;
    for (int n = 0; n <= steps; n++) {
        float t = (float)n * BENCH_STEP;
        while (cast < METEOR_CAPACITY && t >= (bladeEnd - meteorEnd) + castGap * (float)cast - 1e-4f) {
            float a = 0.785f * (float)cast;
            Vector3 target = {centre.x + 7.0f * std::cos(a), 0.0f, centre.z + 4.0f * std::sin(a)};
            MeteorCast(field.meteors, target, field.camera.position, field.camera.up, field.camera.viewHeight);
            cast++;
        }
        while (launched < SPIKE_CAPACITY && t >= launchAt[launched] - 1e-4f) {
            float a = 0.785f * (float)launched + 0.4f;
            Vector3 origin = {centre.x + 0.8f * std::cos(a + 1.2f), 0.0f, centre.z + 0.8f * std::sin(a + 1.2f)};
            SpikeLaunch(field.spikes, origin, {std::cos(a), 0.0f, std::sin(a)});
            launched++;
        }
        if (n == steps) break;
        MeteorUpdate(field.meteors, field.mud, field.soil, away, away, BENCH_STEP);
        SpikeUpdate(field.spikes, field.mud, field.soil, away, away, BENCH_STEP);
    }
}

// The finale played by its script until the shuttle has been climbing for 1.5 s; the camera
// looks at the hull half-way up its climb.
static void StageLaunch(Field &field)
{
    static DevShipScript script;   // large: kept off the stack
    DevShipScriptReset(script);
    for (int n = 0; n < 60 * 40; n++) {
        DevShipScriptStep(script, BENCH_STEP);
        if (script.ship.phase == SHIP_LAUNCHING && script.ship.phaseTime >= 1.5f) break;
    }
    field.ship = script.ship;
    field.player = script.player;
    field.totalTime = script.time;
    Vector3 base = field.ship.position;
    field.camera.viewHeight = BENCH_ZOOM;
    CameraFollow(field.camera, {base.x, base.y + 0.5f * field.ship.altitude, base.z}, {0.0f, 0.0f, 0.0f}, 0.0f, true);
    TrackAtlasFollow(field.tracks, field.player.position);
}

bool SceneBenchStage(Field &field, int kind, float aspect)
{
    if (kind < 0 || kind >= SCENE_BENCH_COUNT || !(aspect > 0.0f)) return false;
    const SceneBenchScene &scene = SCENE_BENCH_SCENES[kind];
    FieldReset(field, FIELD_DEVELOPER_SEED);
    field.totalTime = BENCH_TIME;
    if (kind == SCENE_BENCH_LAUNCH) {
        StageLaunch(field);
        return true;
    }
    field.ship.enabled = false;
    if (kind == SCENE_BENCH_CLOUDS) {
        // Over the chasm the slab is seen against the dark drop, at the widest view.
        field.totalTime = 40.0f;
        DevStagePlacePlayer(field, -118.0f, 118.0f, 0.4f, CAMERA_ZOOM_MAX);
        return true;
    }
    DevStagePlacePlayer(field, 0.0f, 0.0f, 0.4f, BENCH_ZOOM);
    if (scene.weapons) StageWeapons(field);
    field.totalTime = BENCH_TIME;
    PlaceCrowd(field, aspect, scene.buns, scene.walkers, scene.golems);
    return true;
}

bool SceneBenchmarkTimed(const char *argument, int *frames)
{
    int n = SCENE_BENCH_DEFAULT_FRAMES;
    if (argument) {
        char *end = nullptr;
        long value = strtol(argument, &end, 10);
        if (end == argument || *end != '\0' || value < 1 || value > SCENE_BENCH_MAX_FRAMES) return false;
        n = (int)value;
    }
    if (frames) *frames = n;
    return true;
}

void SceneBenchmarkOneThread()
{
#ifdef _WIN32
    _putenv_s("LP_NUM_THREADS", "1");
#else
    setenv("LP_NUM_THREADS", "1", 1);
#endif
}
