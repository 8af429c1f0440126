// Scene renderer developer modes: fixed-scene captures with a frame-time report, and a
// windowed self-check that reads pixels and depth back from small targets.
//
// Index
//   [SECTION] Fixed scenes
//   [SECTION] Read-back
//   [SECTION] Captures
//   [SECTION] Self-check
#include "dev/scene_capture.h"
#include "dev/dev_check.h"
#include "dev/scene_capture_mud.h"
#include "player/meteor.h"
#include "dev/ship_capture.h"
#include "dev/scene_check_mud.h"
#include "dev/tracks_check.h"

#include "app/app.h"
#include "app/field_view.h"
#include "render/scene.h"
#include "render/terrain_gpu.h"
#include "world/arena.h"
#include "world/terrain.h"

#include "raymath.h"
#include "rlgl.h"
#include "external/glad.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// Three fixed quality settings, indexed by the capture's preset argument 0 to 2. The self-checks
// set their own values directly.
static const SceneQuality CAPTURE_PRESETS[3] = {{0, 1, 0, 0}, {1, 1, 0, 1}, {2, 2, 1, 2}};

// [SECTION] Fixed scenes


// Locations of both programs looked up here, so the modes do not depend on how start-up filled them.
static SceneShaders CaptureShaders(const App &app)
{
    // Copies the programs and replaces only their uniform location tables.
    SceneShaders shaders = app.gpu.shaders;
    shaders.interiorLocs = SceneLookupUniforms(shaders.interior, false);
    shaders.canyonLocs = SceneLookupUniforms(shaders.canyon, true);
    return shaders;
}

// A view of the standing astronaut with the camera snapped onto `look` (camera target minus 0.65 m).
static SceneView FixedView(Vector3 player, Vector3 look, float yaw, float zoom, float time)
{
    // Zero-initialised, so meteors, blades, flash and the rest start empty unless the caller fills
    // them.
    SceneView view{};
    view.camera.viewHeight = zoom;
    // Zero velocity and the snap flag place the camera at once instead of easing it toward look.
    CameraFollow(view.camera, look, {0.0f, 0.0f, 0.0f}, 0.0f, true);
    view.playerPosition = player;
    view.playerYaw = yaw;
    view.playerVisible = true;
    // The game's own rest pose, as a fresh run starts with it.
    Player standing{};
    // PlayerReset fills the pose the astronaut has at the start of a run, which the scene then
    // takes through FieldScenePose.
    PlayerReset(standing, player);
    view.pose = FieldScenePose(standing.pose);
    view.time = time;
    return view;
}

// A settled full-speed walk, by the game's own gait: the astronaut walks straight ahead for a
// few seconds of 60 Hz steps.
static ScenePose StridePose()
{
    Player walker{};
    PlayerReset(walker, {0.0f, 0.0f, 0.0f});
    Vector3 ahead = {std::sin(walker.yaw), 0.0f, std::cos(walker.yaw)};
    // 200 steps of 1/60 s make about 3.3 s of walking. The input points along the yaw set by the
    // reset, so the walk never turns, and the step time advances with i.
    for (int i = 0; i < 200; i++) PlayerStep(walker, ahead, 1.0f / 60.0f, (float)i / 60.0f);
    return FieldScenePose(walker.pose);
}

enum MeteorShot { SHOT_NONE, SHOT_WARNING, SHOT_FALL, SHOT_IMPACT };

// One meteor cast on `target` (a ground point) and flown by the game's own meteor system to a
// moment of the phase the shot shows, with no creature and the player far away.
static void FixedMeteor(SceneMeteors &meteors, MeteorShot shot, Vector3 target, const FollowCamera &camera)
{
    // With no shot, meteors is left untouched, so a zero-initialised view keeps a count of 0.
    if (shot == SHOT_NONE) return;
    // The system, pool and soil are shared by every call and reset below, so each call starts from
    // an empty world. Each result must be copied out before the next call, as CombatWeapons does.
    static MeteorSystem system;
    static MudPool pool;
    static Soil soil;
    MeteorReset(system);
    MudPoolReset(pool, 0);
    SoilReset(soil);
    MeteorCast(system, target, camera.position, camera.up, camera.viewHeight);
    // Flight time per shot: 0.39 s for the warning, 1.6 s for the fall and 2.15 s for the impact.
    float seconds = shot == SHOT_WARNING ? 0.39f : (shot == SHOT_FALL ? 0.65f + 0.95f : 0.65f + 1.24f + 0.26f);
    // Both positions handed to the update sit 60 m along x from the target.
    Vector3 away = {target.x + 60.0f, target.y, target.z};
    // Fixed 60 Hz steps, with the last one clipped to the remainder. For 0.39 s that is 23 full
    // steps to 0.383 s and a 24th of about 0.0067 s. The 1e-4 margin keeps accumulated rounding
    // from adding a tiny extra step.
    for (float t = 0.0f; t < seconds - 1e-4f; t += 1.0f / 60.0f)
        MeteorUpdate(system, pool, soil, away, away, std::fmin(1.0f / 60.0f, seconds - t));
    // Converts the system's state into the renderer's packed meteor arrays.
    meteors = FieldSceneMeteors(system);
}

// A blade `distance` metres from `origin` along `heading`, in a phase of its run.
static void FixedBlade(SceneSpikes &spikes, Vector3 origin, Vector2 heading, float distance, int phase, float emergence)
{
    // Appends the blade at the next free slot.
    int k = spikes.count++;
    // Phase 3 and above reverse the direction, so a returning blade points back toward origin.
    float sigma = phase >= 3 ? -1.0f : 1.0f;
    // The body's w holds the emergence. y is origin.y, which callers replace with the ground
    // height.
    spikes.bodies[k] = {origin.x + heading.x * distance, origin.y, origin.z + heading.y * distance, emergence};
    // z holds a per-slot value of 2.37 times (slot + 1), and w holds the phase as a float.
    spikes.directions[k] = {sigma * heading.x, sigma * heading.y, 2.37f * (float)(k + 1), (float)phase};
}

// Eight meteors in every phase and eight blades in flight across the view of the combat case.
static void CombatWeapons(SceneView &view)
{
    static const MeteorShot shots[3] = {SHOT_WARNING, SHOT_FALL, SHOT_IMPACT};
    view.meteors.count = 0;
    // Angles step by 0.785 rad, about 45 degrees, around an ellipse of 7 m along x and 4 m along
    // z, and each target is dropped onto the terrain.
    for (int i = 0; i < SCENE_METEOR_CAPACITY; i++) {
        float a = 0.785f * (float)i;
        Vector3 target = {7.0f * std::cos(a), 0.0f, 4.0f * std::sin(a)};
        target.y = TerrainBaseHeight(target.x, target.z);
        SceneMeteors one{};
        // Shots cycle warning, fall, impact by i % 3, so eight meteors give three warnings, three
        // falls and two impacts.
        FixedMeteor(one, shots[i % 3], target, view.camera);
        // Each cast yields one meteor, so only slot 0 of the result is copied.
        int k = view.meteors.count++;
        view.meteors.bodies[k] = one.bodies[0];
        view.meteors.targets[k] = one.targets[0];
        view.meteors.states[k] = one.states[0];
        view.meteors.starts[k] = one.starts[0];
    }
    view.spikes.count = 0;
    for (int i = 0; i < SCENE_SPIKE_CAPACITY; i++) {
        // Blades fan out at 0.4 rad plus 45-degree steps, 2 m plus 0.9 m per blade from the
        // origin. Odd blades are outgoing (phase 1) and even blades are returning (phase 3).
        float a = 0.785f * (float)i + 0.4f;
        FixedBlade(view.spikes, {0.0f, 0.0f, 0.0f}, {std::cos(a), std::sin(a)}, 2.0f + 0.9f * (float)i, i % 2 ? 1 : 3, 1.0f);
        Vector4 &b = view.spikes.bodies[view.spikes.count - 1];
        // Set after FixedBlade, which places the body at the origin's y of zero.
        b.y = TerrainBaseHeight(b.x, b.z);
    }
}

// [SECTION] Read-back

constexpr int CHECK_MAX_PIXELS = 480 * 270;

// A CPU copy of a target's colour and depth, sized for the largest check target, 480 x 270.
struct Readback {
    int width, height;
    unsigned char rgba[CHECK_MAX_PIXELS * 4];
    float depth[CHECK_MAX_PIXELS];
};

static bool ReadFramebuffer(unsigned int framebuffer, int width, int height, Readback &out)
{
    // Rejects sizes that would overflow the fixed arrays, e.g. 640 x 360 = 230400, which exceeds
    // 129600.
    if (width <= 0 || height <= 0 || width * height > CHECK_MAX_PIXELS) return false;
    // Flushes raylib's pending batch so every queued draw is in the framebuffer before the read.
    rlDrawRenderBatchActive();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Rows are packed without padding to match the arrays. Row 0 is the bottom, as PixelOrigin
    // counts y.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba);
    // Depth comes back as floats in 0..1, to be compared against DepthOf.
    glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, out.depth);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    out.width = width;
    out.height = height;
    return true;
}

static bool ReadTarget(const SceneTarget &target, Readback &out)
{
    // texture.id of the scene target's render texture is its framebuffer object.
    return ReadFramebuffer(target.texture.id, target.width, target.height, out);
}

// Ray origin of pixel (x, y), counted from the bottom-left like gl_FragCoord.
static Vector3 PixelOrigin(const FollowCamera &c, int width, int height, int x, int y)
{
    // Offsets from the picture centre are measured in picture heights, which keeps the aspect: at
    // 320 x 180, pixel (0, 0) gives u ≈ -0.886 and v ≈ -0.497. Each origin is scaled by viewHeight
    // along right and up, and every pixel's ray runs along forward.
    float u = ((float)x + 0.5f - 0.5f * (float)width) / (float)height;
    float v = ((float)y + 0.5f - 0.5f * (float)height) / (float)height;
    return Vector3Add(c.position, Vector3Scale(Vector3Add(Vector3Scale(c.right, u), Vector3Scale(c.up, v)), c.viewHeight));
}

static float DepthOf(float distance)
{
    // Maps a distance linearly between raylib's near and far cull distances, which is the depth
    // the checks expect from the renderer.
    float nearPlane = (float)rlGetCullDistanceNear();
    float farPlane = (float)rlGetCullDistanceFar();
    return (distance - nearPlane) / (farPlane - nearPlane);
}

// Distance along the view to the flat ground (the neutral height texture) under pixel (x, y).
static float FlatGroundDistance(const FollowCamera &c, int width, int height, int x, int y, Vector3 &point)
{
    Vector3 o = PixelOrigin(c, width, height, x, y);
    // Solves o.y + t * forward.y = 0 for ground at height zero, so forward.y must not be zero.
    float t = -o.y / c.forward.y;
    point = Vector3Add(o, Vector3Scale(c.forward, t));
    return t;
}

static int ChannelDifference(const Readback &a, const Readback &b, int pixel)
{
    // Returns the largest difference over red, green and blue; alpha is not compared.
    int worst = 0;
    for (int c = 0; c < 3; c++) {
        int d = std::abs((int)a.rgba[pixel * 4 + c] - (int)b.rgba[pixel * 4 + c]);
        if (d > worst) worst = d;
    }
    return worst;
}

// [SECTION] Captures

static bool ExportTarget(const SceneTarget &target, const char *name)
{
    char path[256];
    // Writes artifacts/NAME.png, flipped upright from GL's bottom-up rows. Returns false when the
    // read-back or the write fails.
    snprintf(path, sizeof(path), "artifacts/%s.png", name);
    Image image = LoadImageFromTexture(target.texture.texture);
    if (!IsImageValid(image)) return false;
    ImageFlipVertical(&image);
    bool ok = ExportImage(image, path);
    UnloadImage(image);
    if (!ok) TraceLog(LOG_WARNING, "CAPTURE: could not write %s", path);
    return ok;
}

enum CaptureExtra { EXTRA_NONE, EXTRA_STRIDE, EXTRA_FLASH, EXTRA_BLADES_OUT, EXTRA_BLADES_BACK };

// One capture: where the astronaut stands, the view height, the meteor shot and extra, the quality
// overrides and the scene time.
struct CaptureScene {
    const char *name;
    Vector2 player;         // x, z; y follows the ground
    float zoom;
    MeteorShot meteor;
    CaptureExtra extra;
    int clouds, shadows;    // -1 keeps the preset's value
    float time;
};

// Each entry becomes artifacts/NAME.png at 960 x 540. The shadows-N entries repeat blades-out with
// shadows forced to 0, 1 and 2.
static const CaptureScene CAPTURE_SCENES[] = {
    {"arena-centre", {0.0f, 0.0f}, 20.0f, SHOT_NONE, EXTRA_NONE, -1, -1, 12.0f},
    {"corner-plus-plus", {112.0f, 112.0f}, 30.0f, SHOT_NONE, EXTRA_NONE, -1, -1, 12.0f},
    {"corner-minus-minus", {-114.0f, -114.0f}, 30.0f, SHOT_NONE, EXTRA_NONE, -1, -1, 12.0f},
    {"astronaut-standing", {3.0f, -2.0f}, 5.5f, SHOT_NONE, EXTRA_NONE, -1, -1, 12.0f},
    {"astronaut-stride", {3.0f, -2.0f}, 5.5f, SHOT_NONE, EXTRA_STRIDE, -1, -1, 12.0f},
    {"astronaut-flash", {3.0f, -2.0f}, 5.5f, SHOT_NONE, EXTRA_FLASH, -1, -1, 12.0f},
    {"meteor-warning", {-6.0f, 4.0f}, 9.0f, SHOT_WARNING, EXTRA_NONE, -1, -1, 12.0f},
    {"meteor-fall", {-6.0f, 4.0f}, 9.0f, SHOT_FALL, EXTRA_NONE, -1, -1, 12.0f},
    {"meteor-impact", {-6.0f, 4.0f}, 9.0f, SHOT_IMPACT, EXTRA_NONE, -1, -1, 12.0f},
    {"blades-out", {8.0f, 6.0f}, 9.0f, SHOT_NONE, EXTRA_BLADES_OUT, -1, -1, 12.3f},
    {"blades-back", {8.0f, 6.0f}, 9.0f, SHOT_NONE, EXTRA_BLADES_BACK, -1, -1, 12.3f},
    {"clouds-off", {20.0f, -30.0f}, 30.0f, SHOT_NONE, EXTRA_NONE, 0, 2, 40.0f},
    {"clouds-on", {20.0f, -30.0f}, 30.0f, SHOT_NONE, EXTRA_NONE, 2, 2, 40.0f},
    // Over the chasm the slab is seen against the dark drop, where banding showed worst.
    {"clouds-chasm", {-118.0f, 118.0f}, 30.0f, SHOT_NONE, EXTRA_NONE, 2, 2, 40.0f},
    {"shadows-0", {8.0f, 6.0f}, 9.0f, SHOT_NONE, EXTRA_BLADES_OUT, 2, 0, 12.3f},
    {"shadows-1", {8.0f, 6.0f}, 9.0f, SHOT_NONE, EXTRA_BLADES_OUT, 2, 1, 12.3f},
    {"shadows-2", {8.0f, 6.0f}, 9.0f, SHOT_NONE, EXTRA_BLADES_OUT, 2, 2, 12.3f},
};

static SceneView CaptureSceneView(const CaptureScene &scene)
{
    // player holds x and z, and the ground height is looked up so the astronaut stands on the
    // terrain.
    float ground = TerrainBaseHeight(scene.player.x, scene.player.y);
    Vector3 player = {scene.player.x, ground, scene.player.y};
    // The camera looks at the player itself. Yaw 0.4 matches the heading the blades use below.
    SceneView view = FixedView(player, player, 0.4f, scene.zoom, scene.time);
    if (scene.extra == EXTRA_STRIDE) view.pose = StridePose();
    if (scene.extra == EXTRA_FLASH) view.playerFlash = 1.0f;
    // The meteor lands 1.6 m along +x and 0.6 m along -z from the player, on the terrain.
    Vector3 target = {player.x + 1.6f, 0.0f, player.z - 0.6f};
    target.y = TerrainBaseHeight(target.x, target.z);
    FixedMeteor(view.meteors, scene.meteor, target, view.camera);
    if (scene.extra == EXTRA_BLADES_OUT || scene.extra == EXTRA_BLADES_BACK) {
        // sin and cos of 0.4 give the x, z heading of yaw 0.4, as in StridePose.
        Vector2 heading = {std::sin(0.4f), std::cos(0.4f)};
        Vector3 origin = {player.x, 0.0f, player.z};
        // Outgoing blades use phase 1 and returning blades phase 3, which FixedBlade reverses.
        int phase = scene.extra == EXTRA_BLADES_OUT ? 1 : 3;
        FixedBlade(view.spikes, origin, heading, 2.4f, phase, 1.0f);
        // The second and third blades go to the right and left of the heading. The third is always
        // phase 0 and 45 % emerged.
        FixedBlade(view.spikes, origin, {heading.y, -heading.x}, 1.8f, phase, 1.0f);
        FixedBlade(view.spikes, origin, {-heading.y, heading.x}, 2.2f, 0, 0.45f);
        for (int k = 0; k < view.spikes.count; k++)
            view.spikes.bodies[k].y = TerrainBaseHeight(view.spikes.bodies[k].x, view.spikes.bodies[k].z);
    }
    return view;
}

static int CompareFloat(const void *a, const void *b)
{
    float x = *(const float *)a, y = *(const float *)b;
    return (x > y) - (x < y);
}

struct FrameTimes {
    float wallMs;   // median wall time
    float cpuMs;    // median process CPU time (all of the software rasteriser's threads)
};

// Median times of `frames` renders, each finished on the GPU before the clocks stop.
static FrameTimes MedianFrameTimes(SceneResources &resources, const SceneShaders &shaders, const SceneView &view,
                                   const SceneGround &ground, int width, int height, int frames)
{
    // The fixed arrays hold at most 16 frames, so larger requests are clamped.
    float wall[16], cpu[16];
    if (frames > 16) frames = 16;
    // One untimed render comes first, so target creation and program state are not charged to the
    // timed frames.
    SceneRender(resources, shaders, view, ground, width, height);   // warm-up: target and program state
    glFinish();
    for (int i = 0; i < frames; i++) {
        double start = GetTime();
        clock_t cpuStart = clock();
        SceneRender(resources, shaders, view, ground, width, height);
        glFinish();
        wall[i] = (float)((GetTime() - start) * 1000.0);
        cpu[i] = (float)((double)(clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC);
    }
    qsort(wall, (size_t)frames, sizeof(float), CompareFloat);
    qsort(cpu, (size_t)frames, sizeof(float), CompareFloat);
    // Each clock is sorted separately, so the wall and cpu medians may come from different frames;
    // for 5 frames both take index 2.
    return {wall[frames / 2], cpu[frames / 2]};
}

// First pass of each program on a small target; drivers that compile lazily pay for it here.
static void FirstPassTimes(SceneResources &resources, const SceneShaders &shaders, const SceneGround &ground,
                           float &interiorMs, float &canyonMs, float &steadyMs)
{
    // Times three renders at 320 x 180 over the arena centre: the interior program's first pass,
    // the canyon program's first pass, and a second interior pass for the steady cost.
    SceneView view = FixedView({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.4f, 20.0f, 12.0f);
    double start = GetTime();
    SceneRender(resources, shaders, view, ground, 320, 180);
    glFinish();
    interiorMs = (float)((GetTime() - start) * 1000.0);
    start = GetTime();
    // An empty prepass is enough for the canyon draw to run its program. If the prepass can't
    // begin, canyonMs holds only the glFinish.
    if (SceneCanyonBegin(resources, view.camera, 320, 180)) {
        SceneCanyonEnd();
        BeginTextureMode(resources.target.texture);
        // The final true selects the canyon program.
        SceneDrawPass(resources, shaders, view, ground, 320, 180, true);
        EndTextureMode();
    }
    glFinish();
    canyonMs = (float)((GetTime() - start) * 1000.0);
    start = GetTime();
    SceneRender(resources, shaders, view, ground, 320, 180);
    glFinish();
    steadyMs = (float)((GetTime() - start) * 1000.0);
}

int SceneCaptureArena(App &app, int graphicsPreset)
{
    // Captures and the report go under artifacts/, and a failure to create it ends the run with 1.
    if (MakeDirectory("artifacts") != 0) {
        TraceLog(LOG_ERROR, "CAPTURE: could not create artifacts/");
        return 1;
    }
    // An out-of-range preset falls back to 2.
    if (graphicsPreset < 0 || graphicsPreset > 2) graphicsPreset = 2;
    SceneShaders shaders = CaptureShaders(app);
    SceneResources resources{};
    TerrainTextures terrain{};
    if (!SceneCreate(resources)) return 1;
    // Missing terrain textures are not counted as a failure: ground keeps zero handles and the
    // scenes render on flat neutral ground.
    if (!TerrainTexturesCreate(terrain)) TraceLog(LOG_WARNING, "CAPTURE: terrain textures unavailable; flat neutral ground");
    SceneGround ground{};
    ground.heights = terrain.heights;
    ground.detail = terrain.detail;
    SceneQuality saved = SceneGraphicsQuality();

    float interiorMs = 0.0f, canyonMs = 0.0f, steadyMs = 0.0f;
    // Measured before any capture, so the first use of each program is the one timed.
    FirstPassTimes(resources, shaders, ground, interiorMs, canyonMs, steadyMs);

    int failures = 0;
    const int width = 960, height = 540;
    for (const CaptureScene &scene : CAPTURE_SCENES) {
        // Each scene starts from the chosen preset, and only non-negative clouds or shadows values
        // override it.
        SceneQuality quality = CAPTURE_PRESETS[graphicsPreset];
        if (scene.clouds >= 0) quality.clouds = scene.clouds;
        if (scene.shadows >= 0) quality.shadows = scene.shadows;
        SceneSetGraphicsQuality(quality);
        SceneView view = CaptureSceneView(scene);
        // A failed render or export counts one failure, and the loop carries on.
        if (!SceneRender(resources, shaders, view, ground, width, height) || !ExportTarget(resources.target, scene.name))
            failures++;
    }

    FILE *report = fopen("artifacts/capture-arena.txt", "w");
    if (report) {
        fprintf(report, "renderer %s\n", (const char *)glGetString(GL_RENDERER));
        fprintf(report, "picture preset %d\n", graphicsPreset);
        fprintf(report, "first pass 320x180: interior %.1f ms, canyon %.1f ms, steady %.1f ms\n", interiorMs, canyonMs, steadyMs);
        // The timed view stands the astronaut on the terrain at the arena centre.
        SceneView centre = FixedView({0.0f, TerrainBaseHeight(0.0f, 0.0f), 0.0f}, {0.0f, 0.0f, 0.0f}, 0.4f, 20.0f, 12.0f);
        struct CaptureSize {
            int width, height;
        };
        static const CaptureSize sizes[] = {{640, 360}, {1280, 720}};
        // Times all three presets at both sizes whatever preset the captures used. Each line is
        // flushed so a slow run shows its progress.
        for (int preset = 0; preset < 3; preset++) {
            SceneSetGraphicsQuality(CAPTURE_PRESETS[preset]);
            for (const auto &size : sizes) {
                FrameTimes t = MedianFrameTimes(resources, shaders, centre, ground, size.width, size.height, 5);
                fprintf(report, "arena centre quality %d %dx%d: median wall %.1f ms, cpu %.1f ms (5 frames)\n", preset,
                        size.width, size.height, t.wallMs, t.cpuMs);
                fflush(report);
            }
        }
        fprintf(report, "failures %d\n", failures);
        fclose(report);
    } else {
        // A report that can't be opened counts as a failure.
        failures++;
    }
    // What the creatures and the weapons cost the software renderer, in artifacts/capture-mud-render.txt.
    if (SceneCaptureMud(resources, shaders, ground, CombatWeapons) != 0) failures++;

    // Restores the player's quality and releases the textures and targets made here.
    SceneSetGraphicsQuality(saved);
    TerrainTexturesRelease(terrain);
    SceneRelease(resources);
    return failures == 0 ? 0 : 1;
}

// [SECTION] Self-check

static Readback readA, readB, readC;   // large: kept out of the stack

// Binds the MudPose blocks of both programs after a deliberate stale GL error. It then checks the
// two pose buffers' sizes and that the canyon program, bound last, is the one recorded.
static bool CheckBlocks(SceneResources &resources, const SceneShaders &shaders)
{
    glEnable(0xFFFFu);   // leaves GL_INVALID_ENUM pending, as a careless earlier call would
    bool ok = SceneBindMudPoseBlocks(resources, shaders.interior) && SceneBindMudPoseBlocks(resources, shaders.canyon);
    for (int i = 0; i < 2 && ok; i++) {
        GLint size = 0;
        glBindBuffer(GL_UNIFORM_BUFFER, resources.poseBuffers[i]);
        glGetBufferParameteriv(GL_UNIFORM_BUFFER, GL_BUFFER_SIZE, &size);
        glBindBuffer(GL_UNIFORM_BUFFER, 0);
        // Buffer 0 must be SCENE_MUD_POSE_A_BYTES long and buffer 1 SCENE_MUD_POSE_B_BYTES.
        ok = size == (i == 0 ? SCENE_MUD_POSE_A_BYTES : SCENE_MUD_POSE_B_BYTES);
    }
    return ok && resources.blocksProgram == shaders.canyon.id;
}

// Beyond the rounded (+,+) corner: chasm colour at depth 200; inside: the ground's own depth.
static void CheckChasm(DevCheckTally &tally, SceneResources &resources, const SceneShaders &shaders)
{
    const int w = 320, h = 180;
    // Centred on the (+,+) corner at (112, 112), with the astronaut hidden and no ground textures,
    // so the floor is flat at height zero.
    SceneView view = FixedView({112.0f, 0.0f, 112.0f}, {112.0f, 0.0f, 112.0f}, 0.4f, 30.0f, 5.0f);
    view.playerVisible = false;
    SceneRender(resources, shaders, view, {}, w, h);
    ReadTarget(resources.target, readA);
    int chasm = 0, floor = 0, colourMisses = 0, depthMisses = 0;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            Vector3 p;
            float t = FlatGroundDistance(view.camera, w, h, x, y, p);
            float sd = ArenaSignedDistance(p.x, p.z);
            int i = y * w + x;
            // Pixels within 0.5 m of the outline on either side are skipped, so rasterised edges
            // never count.
            if (sd > 0.5f) {
                chasm++;
                // Smoothstep of the distance over 18 m; e.g. sd = 9 gives s = 0.5, which the
                // smoothstep leaves at 0.5.
                float s = std::fmin(std::fmax(sd / 18.0f, 0.0f), 1.0f);
                s = s * s * (3.0f - 2.0f * s);
                // The haze factor uses a texel value of 128/255.
                float haze = 0.92f + 0.16f * (128.0f / 255.0f);
                const float a[3] = {0.026f, 0.017f, 0.012f}, b[3] = {0.073f, 0.048f, 0.030f};
                float sx = ((float)x + 0.5f) / (float)w - 0.5f, sy = ((float)y + 0.5f) / (float)h - 0.5f;
                float v = std::sqrt(sx * sx + sy * sy) * 1.3f;
                for (int c = 0; c < 3; c++) {
                    float col = (a[c] + (b[c] - a[c]) * s) * haze;
                    // Tone curve x / (x + 0.65), then gamma 1/2.2, then a vignette that grows away
                    // from the centre. Worked near the centre at sd = 9: red is (0.026 + 0.047 *
                    // 0.5) * 1.0003 = 0.0495, which gives 0.0708 after the curve, 0.300 after
                    // gamma, and about 77 of 255.
                    col = std::pow(col / (col + 0.65f), 1.0f / 2.2f) * (1.0f - 0.16f * v * v);
                    // Each channel may be off by at most 2/255.
                    if (std::abs((int)readA.rgba[i * 4 + c] - (int)std::lround(col * 255.0f)) > 2) colourMisses++;
                }
                // Chasm pixels must carry SCENE_CHASM_DEPTH mapped through DepthOf, within 1e-6.
                if (std::fabs(readA.depth[i] - DepthOf(SCENE_CHASM_DEPTH)) > 1e-6f) depthMisses++;
            } else if (sd < -0.5f) {
                floor++;
                // Floor pixels must carry the flat ground's own distance, within 5e-7.
                if (std::fabs(readA.depth[i] - DepthOf(t)) > 5e-7f) depthMisses++;
            }
        }
    }
    char line[160];
    snprintf(line, sizeof(line), "chasm beyond the outline: %d chasm and %d floor pixels, %d colour and %d depth misses",
             chasm, floor, colourMisses, depthMisses);
    // Passes only with more than 2000 pixels on each side and no miss at all.
    DevCheck(tally, chasm > 2000 && floor > 2000 && colourMisses == 0 && depthMisses == 0, line);
}

// A mesh drawn after the pass at the ground's distance agrees with the ray-marched depth.
static void CheckMeshDepth(DevCheckTally &tally, SceneResources &resources, const SceneShaders &shaders, int w, int h)
{
    // Centre view at zoom 20 without the astronaut. The ray-marched picture is read first, then
    // two raylib planes drawn into the same target are depth-tested against it.
    SceneView view = FixedView({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.4f, 20.0f, 5.0f);
    view.playerVisible = false;
    SceneRender(resources, shaders, view, {}, w, h);
    ReadTarget(resources.target, readA);
    BeginTextureMode(resources.target.texture);
    BeginMode3D(CameraToRaylib(view.camera));
    DrawPlane({-3.0f, 0.004f, 0.0f}, {2.0f, 2.0f}, RED);    // 4 mm above: must show
    DrawPlane({3.0f, -0.004f, 0.0f}, {2.0f, 2.0f}, BLUE);   // 4 mm below: must stay hidden
    EndMode3D();
    EndTextureMode();
    ReadTarget(resources.target, readB);
    int above = 0, aboveMisses = 0, below = 0, belowMisses = 0;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            Vector3 p;
            FlatGroundDistance(view.camera, w, h, x, y, p);
            int i = y * w + x;
            // Half a metre inside each square, away from the rasterised edges.
            if (std::fabs(p.x + 3.0f) < 0.5f && std::fabs(p.z) < 0.5f) {
                above++;
                // Pixels of the plane above the ground must be exactly raylib's RED.
                if (readB.rgba[i * 4] != RED.r || readB.rgba[i * 4 + 1] != RED.g || readB.rgba[i * 4 + 2] != RED.b) aboveMisses++;
            }
            if (std::fabs(p.x - 3.0f) < 0.5f && std::fabs(p.z) < 0.5f) {
                below++;
                // Pixels of the plane below the ground must be unchanged from the picture taken
                // before the planes.
                if (ChannelDifference(readA, readB, i) != 0) belowMisses++;
            }
        }
    }
    char line[160];
    snprintf(line, sizeof(line), "mesh depth at %dx%d: %d/%d pixels of a quad 4 mm above shown, %d/%d of one 4 mm below hidden",
             w, h, above - aboveMisses, above, below - belowMisses, below);
    // Needs more than 20 pixels inside each square and no misses.
    DevCheck(tally, above > 20 && below > 20 && aboveMisses == 0 && belowMisses == 0, line);
}

// Pixels whose depth lies in front of the flat ground: the astronaut.
static bool CoveredPixel(const Readback &r, const FollowCamera &camera, int x, int y)
{
    Vector3 p;
    float t = FlatGroundDistance(camera, r.width, r.height, x, y, p);
    // The 1e-5 margin in front of the ground's depth keeps ground pixels themselves from counting.
    return r.depth[y * r.width + x] < DepthOf(t) - 1e-5f;
}

static void CheckFlash(DevCheckTally &tally, SceneResources &resources, const SceneShaders &shaders)
{
    const int w = 320, h = 180;
    // A close view at zoom 5.5, rendered with full flash and again without. Coverage is taken from
    // the depth of the flash picture.
    SceneView view = FixedView({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.4f, 5.5f, 5.0f);
    view.playerFlash = 1.0f;
    SceneRender(resources, shaders, view, {}, w, h);
    ReadTarget(resources.target, readA);
    view.playerFlash = 0.0f;
    SceneRender(resources, shaders, view, {}, w, h);
    ReadTarget(resources.target, readB);
    int covered = 0, dim = 0, plainWhite = 0;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            if (!CoveredPixel(readA, view.camera, x, y)) continue;
            covered++;
            const unsigned char *a = &readA.rgba[(y * w + x) * 4];
            const unsigned char *b = &readB.rgba[(y * w + x) * 4];
            // Under the flash, every astronaut pixel must reach 240 in all three channels.
            if (a[0] < 240 || a[1] < 240 || a[2] < 240) dim++;
            if (b[0] >= 240 && b[1] >= 240 && b[2] >= 240) plainWhite++;
        }
    }
    char line[160];
    snprintf(line, sizeof(line), "flash silhouette: %d astronaut pixels, %d below near-white; %d near-white without the flash",
             covered, dim, plainWhite);
    // Without the flash, fewer than one pixel in twenty may be that bright.
    DevCheck(tally, covered > 500 && dim == 0 && plainWhite < covered / 20, line);
}

// Hidden astronaut: the picture equals one with the astronaut far out of view (no body, no
// shadow, no contact darkening).
static void CheckHidden(DevCheckTally &tally, SceneResources &resources, const SceneShaders &shaders)
{
    const int w = 320, h = 180;
    SceneQuality saved = SceneGraphicsQuality();
    // Shadows at 2, so any shadow or contact darkening left by the hidden astronaut would show.
    SceneSetGraphicsQuality({0, 2, 1, 2});
    SceneView view = FixedView({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.4f, 8.0f, 5.0f);
    view.playerVisible = false;
    SceneRender(resources, shaders, view, {}, w, h);
    ReadTarget(resources.target, readA);
    view.playerVisible = true;
    // At 60 m off, the astronaut is out of this view at zoom 8.
    view.playerPosition = {60.0f, 0.0f, -60.0f};
    SceneRender(resources, shaders, view, {}, w, h);
    ReadTarget(resources.target, readB);
    view.playerPosition = {0.0f, 0.0f, 0.0f};
    SceneRender(resources, shaders, view, {}, w, h);
    ReadTarget(resources.target, readC);
    int differ = 0, visibleDiffer = 0;
    for (int i = 0; i < w * h; i++) {
        // Only a channel difference above 1 counts. The hidden picture must match the far one, and
        // the shown one must differ on more than 500 pixels.
        if (ChannelDifference(readA, readB, i) > 1) differ++;
        if (ChannelDifference(readA, readC, i) > 1) visibleDiffer++;
    }
    SceneSetGraphicsQuality(saved);
    char line[160];
    snprintf(line, sizeof(line), "hidden astronaut: %d pixels differ from an empty view (%d with it shown)", differ, visibleDiffer);
    DevCheck(tally, differ == 0 && visibleDiffer > 500, line);
}

// Shadow quality 0 casts nothing; quality 2 casts the marched shadow of a floating astronaut
// 1.6 m aside, clear of its contact darkening; quality 1 keeps the suit unshaded.
static void CheckShadowQuality(DevCheckTally &tally, SceneResources &resources, const SceneShaders &shaders)
{
    const int w = 320, h = 180;
    SceneQuality saved = SceneGraphicsQuality();
    // The astronaut floats 10 m above the origin while the camera looks at the ground origin.
    SceneView view = FixedView({0.0f, 10.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.4f, 20.0f, 5.0f);
    int changed[3] = {0, 0, 0};
    // q takes 0 then 2; changed[1] stays zero and is never checked.
    for (int q = 0; q <= 2; q += 2) {
        SceneSetGraphicsQuality({0, q, 1, 2});
        view.playerVisible = true;
        SceneRender(resources, shaders, view, {}, w, h);
        ReadTarget(resources.target, readA);
        view.playerVisible = false;
        SceneRender(resources, shaders, view, {}, w, h);
        ReadTarget(resources.target, readB);
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                Vector3 p;
                FlatGroundDistance(view.camera, w, h, x, y, p);
                float away = std::sqrt(p.x * p.x + p.z * p.z);
                // Ground within 1.2 m of the origin and pixels covered by the astronaut are
                // skipped, leaving only the cast shadow to count.
                if (away < 1.2f || CoveredPixel(readA, view.camera, x, y)) continue;
                if (ChannelDifference(readA, readB, y * w + x) > 1) changed[q]++;
            }
        }
    }
    char line[160];
    snprintf(line, sizeof(line), "shadow quality 0 casts nothing: %d shaded ground pixels (%d at quality 2)", changed[0], changed[2]);
    // Quality 0 must change no ground pixel, and quality 2 must change more than 20.
    DevCheck(tally, changed[0] == 0 && changed[2] > 20, line);

    // A standing astronaut at zoom 6, rendered with shadow quality 0 and then 1.
    SceneView ground = FixedView({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.4f, 6.0f, 5.0f);
    SceneSetGraphicsQuality({0, 0, 1, 2});
    SceneRender(resources, shaders, ground, {}, w, h);
    ReadTarget(resources.target, readA);
    SceneSetGraphicsQuality({0, 1, 1, 2});
    SceneRender(resources, shaders, ground, {}, w, h);
    ReadTarget(resources.target, readB);
    int suit = 0, suitDiffer = 0, disc = 0;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            int i = y * w + x;
            if (CoveredPixel(readA, ground.camera, x, y)) {
                suit++;
                if (ChannelDifference(readA, readB, i) > 1) suitDiffer++;
            } else if (ChannelDifference(readA, readB, i) > 2) {
                disc++;
            }
        }
    }
    SceneSetGraphicsQuality(saved);
    snprintf(line, sizeof(line), "shadow quality 1: disc on %d ground pixels, %d of %d suit pixels changed", disc, suitDiffer, suit);
    DevCheck(tally, disc > 50 && suit > 500 && suitDiffer == 0, line);
}

// Canyon program: a floating prepass cube shows with its own colour and depth, empty prepass
// pixels change nothing, and a cube standing on the ground takes soil at its foot.
static void CheckCanyon(DevCheckTally &tally, SceneResources &resources, const SceneShaders &shaders)
{
    const int w = 320, h = 180;
    // A plain render first, kept as the reference picture and depth.
    SceneView view = FixedView({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.4f, 12.0f, 5.0f);
    SceneRender(resources, shaders, view, {}, w, h);
    ReadTarget(resources.target, readA);
    int rock = 0, rockMisses = 0, empty = 0, emptyMisses = 0, foot = 0, collar = 0;
    bool made = true;
    // Pass 0 floats a 1 m cube centred 1.5 m up and 3 m along x. Pass 1 centres it at 0.5 m, so
    // its base touches the ground.
    for (int standing = 0; standing < 2 && made; standing++) {
        made = SceneCanyonBegin(resources, view.camera, w, h);
        if (!made) break;
        DrawCube({3.0f, standing ? 0.5f : 1.5f, 0.0f}, 1.0f, 1.0f, 1.0f, RED);
        SceneCanyonEnd();
        // The prepass depth is read from the canyon target into readC.
        ReadFramebuffer(resources.canyon.texture.id, w, h, readC);
        BeginTextureMode(resources.target.texture);
        // Cleared, so the picture holds only what the canyon pass writes.
        ClearBackground(BLACK);
        SceneDrawPass(resources, shaders, view, {}, w, h, true);
        EndTextureMode();
        ReadTarget(resources.target, readB);
        for (int i = 0; i < w * h; i++) {
            const unsigned char *c = &readB.rgba[i * 4];
            // Red is judged loosely: the red channel must exceed green by 60 and blue by 40.
            bool red = c[0] >= c[1] + 60 && c[0] >= c[2] + 40;
            // A depth of 0.999999 or more means the prepass drew nothing there, and the composite
            // must match the plain render.
            if (readC.depth[i] >= 0.999999f) {
                empty++;
                if (ChannelDifference(readA, readB, i) > 1 || std::fabs(readA.depth[i] - readB.depth[i]) > 1e-6f) emptyMisses++;
            } else if (!standing) {
                rock++;
                // Floating rock must keep the prepass depth and show red.
                if (std::fabs(readB.depth[i] - readC.depth[i]) > 1e-6f || !red) rockMisses++;
            } else if (readC.depth[i] < readA.depth[i] - 2e-6f) {
                // Rock in front of the ground: within the foot's few centimetres it turns to soil.
                foot++;
                if (!red) collar++;
            }
        }
    }
    char line[200];
    snprintf(line, sizeof(line), "canyon composite: %d rock pixels (%d wrong), %d empty (%d changed), %d of %d foot pixels under soil",
             rock, rockMisses, empty, emptyMisses, collar, foot);
    // More than 5 but fewer than a third of the foot pixels may turn to soil, so the rock stays
    // mostly red.
    DevCheck(tally, made && rock > 100 && rockMisses == 0 && emptyMisses == 0 && collar > 5 && collar < foot / 3, line);
}

// The interior program with its linear colour as output; the tone curve's pow would turn a NaN
// into black on some drivers and hide it.
static Shader LinearOutputProgram()
{
    char path[2048];
    snprintf(path, sizeof(path), "%sassets/shaders/scene.fs", GetApplicationDirectory());
    char *text = LoadFileText(path);
    // Variant 0 is the interior program.
    char *variant = SceneVariantSource(text, 0);
    UnloadFileText(text);
    if (!variant) return Shader{};
    // Drops the variant's first line and puts a version 330 line and the SCENE_LINEAR_OUTPUT
    // define in front. The 64 spare bytes hold the 43-character prefix.
    const char *rest = strchr(variant, '\n') + 1;
    size_t length = strlen(variant) + 64;
    char *source = (char *)MemAlloc((unsigned int)length);
    snprintf(source, length, "#version 330\n#define SCENE_LINEAR_OUTPUT 1\n%s", rest);
    MemFree(variant);
    Shader shader = LoadShaderFromMemory(nullptr, source);
    MemFree(source);
    return shader;
}

// Every value the meteor and blade systems can send, including the rests between phases, with
// a degenerate pose: the linear colour in a float target must stay finite and non-negative.
static void CheckFinite(DevCheckTally &tally, SceneResources &resources)
{
    const int w = 160, h = 90;
    // Static, for its 160 x 90 x 4 = 57600 floats.
    static float pixels[w * h * 4];
    SceneShaders probe{};
    probe.interior = LinearOutputProgram();
    probe.interiorLocs = SceneLookupUniforms(probe.interior, false);
    SceneQuality saved = SceneGraphicsQuality();
    SceneSetGraphicsQuality({2, 2, 1, 2});
    SceneView view = FixedView({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.4f, 7.0f, 1234.5f);
    view.pose = ScenePose{};   // degenerate: every joint at the feet
    SceneMeteors &m = view.meteors;
    // All eight slots are active; fields not set here stay zero from FixedView.
    m.count = 8;
    m.bodies[0] = {0.0f, 0.0f, 0.0f, 0.0f};   // between phases: no rock, no heat, no direction
    m.starts[0] = {0.0f, 0.0f, 0.0f, 0.0f};
    m.bodies[1] = {1.0f, 1.0f, 0.0f, 0.58f};  // falling with its launch point on the rock
    m.starts[1] = {1.0f, 1.0f, 0.0f, 0.5f};
    m.bodies[2] = {-1.0f, 2.0f, 0.5f, 0.58f};
    m.starts[2] = {-1.0f, 9.0f, 0.5f, 0.0f};
    m.bodies[3] = {0.5f, 0.5f, -1.0f, 0.0f};  // hot but without a rock
    m.starts[3] = {0.5f, 8.0f, -1.0f, 1.0f};
    m.states[4] = {0.0f, 2.0f, 0.3f, 0.0f};   // impact cloud at age 0 and at its end
    m.targets[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    m.states[5] = {0.8f, 2.0f, 0.3f, 0.999f};
    m.targets[5] = {1.0f, 0.0f, 1.0f, 0.0f};
    m.targets[6] = {0.0f, 0.0f, 0.0f, 1.0f};  // warning centred on the astronaut
    m.bodies[7] = {0.2f, 3.0f, 0.2f, 0.58f};
    m.starts[7] = {0.2f, 16.0f, 0.2f, 0.99f};
    SceneSpikes &s = view.spikes;
    s.count = 8;
    // Emergence runs from none through a sliver to full, paired with phases k % 5: 0 to 4, then 0
    // to 2.
    const float emergence[8] = {0.0f, 0.0005f, 0.05f, 1.0f, 1.0f, 0.5f, 1.0f, 1.0f};
    for (int k = 0; k < 8; k++) {
        s.bodies[k] = {-2.0f + 0.6f * (float)k, 0.0f, 0.3f * (float)k - 1.0f, emergence[k]};
        s.directions[k] = {k == 3 ? 0.0f : 1.0f, 0.0f, (float)k, (float)(k % 5)};   // blade 3: no heading
    }
    s.bodies[6] = {0.0f, 0.0f, 0.0f, 1.0f};   // on the astronaut's feet

    RenderTexture2D target{};
    target.id = rlLoadFramebuffer();
    // A 32-bit float colour target, so values outside 0..1 and NaN survive to the read-back.
    target.texture = {rlLoadTexture(nullptr, w, h, PIXELFORMAT_UNCOMPRESSED_R32G32B32A32, 1), w, h, 1,
                      PIXELFORMAT_UNCOMPRESSED_R32G32B32A32};
    target.depth = {rlLoadTextureDepth(w, h, true), w, h, 1, 19};
    rlFramebufferAttach(target.id, target.texture.id, RL_ATTACHMENT_COLOR_CHANNEL0, RL_ATTACHMENT_TEXTURE2D, 0);
    rlFramebufferAttach(target.id, target.depth.id, RL_ATTACHMENT_DEPTH, RL_ATTACHMENT_RENDERBUFFER, 0);
    // The draw runs only when the probe program compiled, its uniforms check out and the
    // framebuffer is complete; otherwise the check fails.
    bool made = IsShaderValid(probe.interior) && SceneCheckUniforms(probe.interiorLocs, false) &&
                rlFramebufferComplete(target.id);
    int bad = 0;
    if (made) {
        BeginTextureMode(target);
        ClearBackground(BLACK);
        // false selects the interior program, the only one the probe holds.
        SceneDrawPass(resources, probe, view, {}, w, h, false);
        EndTextureMode();
        glBindFramebuffer(GL_FRAMEBUFFER, target.id);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_FLOAT, pixels);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Every channel, alpha included, must be finite and non-negative.
        for (int i = 0; i < w * h * 4; i++)
            if (!std::isfinite(pixels[i]) || pixels[i] < 0.0f) bad++;
    }
    UnloadRenderTexture(target);
    SceneShadersRelease(probe);
    SceneSetGraphicsQuality(saved);
    char line[160];
    snprintf(line, sizeof(line), "float target under every meteor and blade state: %d non-finite or negative values", bad);
    DevCheck(tally, made && bad == 0, line);
}

// Runs the windowed checks in a fixed order against one set of scene resources and returns the
// tally's result. Several checks rely on what the previous ones left behind.
int SceneSelfCheck(App &app)
{
    DevCheckTally tally{};
    SceneShaders shaders = CaptureShaders(app);
    SceneResources resources{};
    if (!SceneCreate(resources)) return DevCheckCannotBegin("scene targets could not be made");
    SceneQuality saved = SceneGraphicsQuality();
    // Base quality for the checks; the checks that change it restore it.
    SceneSetGraphicsQuality({0, 2, 1, 2});

    DevCheck(tally, SceneCheckUniforms(shaders.interiorLocs, false) && SceneCheckUniforms(shaders.canyonLocs, true) &&
                     GetShaderLocation(shaders.interior, "rockColor") < 0,
          "uniforms: 37 in the interior program, 40 in the canyon program");
    DevCheck(tally, CheckBlocks(resources, shaders), "MudPose blocks: both programs bind after a stale GL error, 13824 and 15360 bytes");
    CheckChasm(tally, resources, shaders);
    CheckMeshDepth(tally, resources, shaders, 320, 180);
    // The second size also resizes the scene target, which the next check confirms.
    CheckMeshDepth(tally, resources, shaders, 480, 270);
    DevCheck(tally, resources.target.width == 480 && resources.target.height == 270, "resize: the scene target follows the requested size");
    CheckFlash(tally, resources, shaders);
    CheckHidden(tally, resources, shaders);
    CheckShadowQuality(tally, resources, shaders);
    CheckCanyon(tally, resources, shaders);
    char shipLine[200];
    DevCheck(tally, ShipCaptureCheckDepth(resources, shaders, shipLine, sizeof(shipLine)), shipLine);
    SceneCheckMudDraw(tally, resources, shaders);
    TracksCheckWindowed(tally);
    // The canyon target must be 320 wide after the canyon passes above, which ran at 320 x 180.
    DevCheck(tally, resources.canyon.width == 320, "canyon target: created on first use at the scene size");
    // A plain interior render after the canyon passes, so the next check can see whether the
    // blocks followed the change of program.
    SceneRender(resources, shaders, FixedView({0, 0, 0}, {0, 0, 0}, 0.4f, 20.0f, 1.0f), {}, 320, 180);
    DevCheck(tally, resources.blocksProgram == shaders.interior.id, "MudPose blocks: rebound when the interior program follows the canyon one");
    // CheckFinite uses its own program and float target, leaving the shared shaders and the scene
    // target alone.
    CheckFinite(tally, resources);

    SceneSetGraphicsQuality(saved);
    SceneRelease(resources);
    return DevCheckFinish(tally);
}
