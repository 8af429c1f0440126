// "--benchmark-scene": the fixed scenes of dev/scene_benchmark.h rendered through the game's own
// frame (AppRenderWorld: packing, prepass, the scene pass, the effects) into offscreen targets
// of 640 x 360 and 1280 x 720 at the three graphics presets, timed, and written as PNGs; or
// compared pixel by pixel with the pictures of a reference copy of the scene shader.
//
// Index
//   [SECTION] Clocks
//   [SECTION] Pictures
//   [SECTION] Timing
//   [SECTION] Equal picture
//   [SECTION] Entry
#include "dev/scene_benchmark.h"

#include "app/app.h"
#include "render/soil_gpu.h"

#include "rlgl.h"
#include "external/glad.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// Width and height in pixels of one offscreen render.
struct BenchSize {
    int width, height;
};

// The timing run renders at both sizes, while the picture comparison uses only the first, 640 x
// 360.
static const BenchSize BENCH_SIZES[2] = {{640, 360}, {1280, 720}};
// Presets are indexed 0 to 2 into PROFILE_GRAPHICS_PRESETS and appear as q0, q1 and q2 in the
// report lines and PNG names.
constexpr int BENCH_PRESETS = 3;
// Bounds the per-scene cost arrays and the sort buffer in Stats, so the frame count from
// SceneBenchmarkTimed must not exceed it.
constexpr int BENCH_MAX_FRAMES = SCENE_BENCH_MAX_FRAMES;
// SceneBenchmarkRun creates this folder before either mode writes into it.
constexpr const char *BENCH_FOLDER = "artifacts/benchmark-scene";

// The quality switches of a profile preset ("Низкие", "Обычные", "Высокие").
static SceneQuality BenchQuality(int preset)
{
    // Columns 1 to 4 of the preset row become the four SceneQuality fields in order; column 0 is
    // not read here.
    const int *g = PROFILE_GRAPHICS_PRESETS[preset];
    return {g[1], g[2], g[3], g[4]};
}

// [SECTION] Clocks

static bool SoftwareRenderer()
{
    const char *renderer = (const char *)glGetString(GL_RENDERER);
    // A null renderer string counts as hardware.
    if (!renderer) return false;
    // A substring match on the renderer name makes BenchTiming measure processor time instead of
    // GPU or wall time.
    return strstr(renderer, "llvmpipe") || strstr(renderer, "softpipe") || strstr(renderer, "Software") ||
           strstr(renderer, "SWR");
}

// The three clocks of one frame. BenchTiming keeps one per scene and round, heads each line with
// the clock BenchMeasure picks and adds the medians of all three.
struct FrameCost {
    float wallMs;   // to the end of glFinish
    float cpuMs;    // process time of all threads, the software rasteriser's included
    float gpuMs;    // timer query, -1 without one
};

// Arranges scene `kind` and renders it once at the size; the arrangement is finished on the GPU
// before the clocks start, the frame before they stop. The GPU time is the scene pass's own
// timing, where the driver has one.
static bool RenderScene(App &app, int kind, BenchSize size, FrameCost *cost)
{
    // Staging runs before the clocks start, so its cost stays outside the timed span. The aspect
    // follows the target, e.g. 1280 / 720 = 1.78.
    SceneBenchStage(app.field, kind, (float)size.width / (float)size.height);
    SoilUpload(app.field.soil, app.gpu.soil);
    // Waits for the soil upload and any earlier work so that none of it lands in the timed frame.
    glFinish();
    float stale = 0.0f;
    // Reads any earlier query result into a throwaway, so the value read after this frame belongs
    // to this frame.
    SceneGpuTime(app.gpu.scene, &stale);
    double start = GetTime();
    clock_t cpuStart = clock();
    // A failed render is still timed, and the caller counts it as a failure.
    bool ok = AppRenderWorld(app, size.width, size.height);
    // Without glFinish the clocks would stop when the commands are queued rather than when they
    // are done.
    glFinish();
    if (cost) {
        cost->wallMs = (float)((GetTime() - start) * 1000.0);
        cost->cpuMs = (float)((double)(clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC);
        SceneGpuTime(app.gpu.scene, &cost->gpuMs);
    }
    return ok;
}

// [SECTION] Pictures

static Image ReadScene(const App &app)
{
    // Reads back the scene target that AppRenderWorld has just filled.
    Image image = LoadImageFromTexture(app.gpu.scene.target.texture.texture);
    if (IsImageValid(image)) {
        // GL rows run bottom-up, so flipping makes the PNGs upright and gives both pictures of a
        // comparison the same row order.
        ImageFlipVertical(&image);
        // Forces 4 bytes per pixel, which BenchComparePictures relies on when it indexes 4 * p +
        // c.
        ImageFormat(&image, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8);
    }
    return image;
}

static bool ExportScene(const App &app, const char *path)
{
    Image image = ReadScene(app);
    // An invalid read-back is reported as a failed write, and its image is still unloaded.
    bool ok = IsImageValid(image) && ExportImage(image, path);
    UnloadImage(image);
    if (!ok) TraceLog(LOG_WARNING, "DEV: could not write %s", path);
    return ok;
}

// [SECTION] Timing

static int CompareFloat(const void *a, const void *b)
{
    float x = *(const float *)a, y = *(const float *)b;
    // Three-way comparison without subtraction, returning -1, 0 or 1.
    return (x > y) - (x < y);
}

struct BenchStats {
    float median, min;
};

// The median is the element at n / 2 of a sorted copy, which is the upper middle for even n; with
// five frames it is the third smallest. The minimum is the first element. n must lie between 1 and
// BENCH_MAX_FRAMES.
static BenchStats Stats(const float *values, int n)
{
    float sorted[BENCH_MAX_FRAMES];
    for (int i = 0; i < n; i++) sorted[i] = values[i];
    qsort(sorted, (size_t)n, sizeof(float), CompareFloat);
    return {sorted[n / 2], sorted[0]};
}

// Prints a formatted line to stdout and, when it is open, to the report. Both are flushed, so a
// run stopped partway keeps what it printed. Lines longer than 511 characters are cut.
static void Both(FILE *report, const char *format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    fputs(line, stdout);
    fflush(stdout);
    if (report) {
        fputs(line, report);
        fflush(report);
    }
}

// Selects which FrameCost field the headline median and minimum use.
enum BenchMeasure { MEASURE_CPU, MEASURE_GPU, MEASURE_WALL };

static float Measured(const FrameCost &c, BenchMeasure m)
{
    return m == MEASURE_CPU ? c.cpuMs : (m == MEASURE_GPU ? c.gpuMs : c.wallMs);
}

// Returns 1 when the report can't be opened or when any render or export failed.
static int BenchTiming(App &app, int frames)
{
    FILE *report = fopen("artifacts/benchmark-scene.txt", "w");
    if (!report) {
        TraceLog(LOG_ERROR, "DEV: could not write artifacts/benchmark-scene.txt");
        return 1;
    }
    float probe = 0.0f;
    // Only the return value is used, to tell whether timer queries exist; the probed time is
    // dropped.
    bool timed = SceneGpuTime(app.gpu.scene, &probe);
    bool software = SoftwareRenderer();
    const char *threads = getenv("LP_NUM_THREADS");
    // A software renderer rasterises on the CPU, so processor time is chosen for it; otherwise the
    // GPU timer is used when there is one, and wall time when there is not.
    BenchMeasure measure = software ? MEASURE_CPU : (timed ? MEASURE_GPU : MEASURE_WALL);
    Both(report, "renderer %s\n", (const char *)glGetString(GL_RENDERER));
    if (software)
        Both(report, "software renderer: rasteriser threads LP_NUM_THREADS=%s; times are the process's processor time "
                     "per frame, each frame ended by glFinish\n", threads ? threads : "(unset)");
    else
        Both(report, "times are %s per frame\n", timed ? "the scene pass's GPU time from timer queries" : "wall time to the end of glFinish");
    if (frames > 1)
        Both(report, "%d timed frames per scene after one warm-up, the scenes interleaved in every round; median and "
                     "minimum\n", frames);
    else
        Both(report, "one frame per scene, no warm-up: a run-through, not a measurement\n");

    // Indexed by scene and round; rows beyond the frame count are left unused.
    static FrameCost costs[SCENE_BENCH_COUNT][BENCH_MAX_FRAMES];
    int failures = 0;
    // The player's quality settings are restored after both sizes and all presets.
    SceneQuality saved = SceneGraphicsQuality();
    for (const BenchSize &size : BENCH_SIZES) {
        for (int preset = 0; preset < BENCH_PRESETS; preset++) {
            SceneSetGraphicsQuality(BenchQuality(preset));
            // Renders every scene once untimed as a warm-up, skipped when a single frame is
            // requested, as the report line states.
            for (int kind = 0; kind < SCENE_BENCH_COUNT && frames > 1; kind++)
                if (!RenderScene(app, kind, size, nullptr)) failures++;
            // Rounds run outside and scenes inside, so each scene's frames are spread across the
            // run rather than taken back to back.
            for (int round = 0; round < frames; round++) {
                for (int kind = 0; kind < SCENE_BENCH_COUNT; kind++) {
                    if (!RenderScene(app, kind, size, &costs[kind][round])) failures++;
                    // Only the last round writes PNGs, one per scene, size and preset, e.g.
                    // NAME-640x360-q1.png.
                    if (round < frames - 1) continue;
                    char path[256];
                    snprintf(path, sizeof(path), "%s/%s-%dx%d-q%d.png", BENCH_FOLDER, SCENE_BENCH_SCENES[kind].name,
                             size.width, size.height, preset);
                    if (!ExportScene(app, path)) failures++;
                }
            }
            // SCENE_BENCH_EMPTY is the first kind, so this is filled before any other scene is
            // divided by it, and the empty arena reports x1.00.
            BenchStats empty{};
            for (int kind = 0; kind < SCENE_BENCH_COUNT; kind++) {
                float values[BENCH_MAX_FRAMES], wall[BENCH_MAX_FRAMES], cpu[BENCH_MAX_FRAMES], gpu[BENCH_MAX_FRAMES];
                for (int r = 0; r < frames; r++) {
                    values[r] = Measured(costs[kind][r], measure);
                    wall[r] = costs[kind][r].wallMs;
                    cpu[r] = costs[kind][r].cpuMs;
                    gpu[r] = costs[kind][r].gpuMs;
                }
                BenchStats s = Stats(values, frames);
                if (kind == SCENE_BENCH_EMPTY) empty = s;
                Both(report, "scene %s %dx%d q%d: median %.1f ms, min %.1f ms, x%.2f of the empty arena\n",
                     SCENE_BENCH_SCENES[kind].name, size.width, size.height, preset, (double)s.median, (double)s.min,
                     (double)(s.median / std::fmax(empty.median, 1e-3f)));
                // This detail line goes to the report only. The gpu median is -1 when the driver
                // has no timer query.
                fprintf(report, "  wall %.1f ms, processor %.1f ms, gpu %.1f ms (medians)\n",
                        (double)Stats(wall, frames).median, (double)Stats(cpu, frames).median,
                        (double)Stats(gpu, frames).median);
            }
        }
    }
    SceneSetGraphicsQuality(saved);
    Both(report, "failures %d\n", failures);
    fclose(report);
    return failures == 0 ? 0 : 1;
}

// [SECTION] Equal picture

// Share of pixels whose every channel lies within 2/255 of the reference, and no channel of any
// pixel more than 8/255 off: the tolerance a faster shader is held to.
constexpr float PICTURE_CLOSE_SHARE = 0.995f;
constexpr int PICTURE_CLOSE = 2;
constexpr int PICTURE_WORST = 8;

// Reads the reference file whole, builds its interior and canyon variants and looks up their
// uniforms. On any failure out holds no live programs and the function returns false.
static bool LoadReferenceShaders(const char *path, SceneShaders &out)
{
    out = {};
    // Straight from the disk: raylib's text loader is the embedded assets' hook.
    char *text = nullptr;
    FILE *file = fopen(path, "rb");
    // A file that can't be opened, is empty or reads short leaves text null, and the load fails
    // below.
    if (file && fseek(file, 0, SEEK_END) == 0) {
        long length = ftell(file);
        text = length > 0 ? (char *)MemAlloc((unsigned int)length + 1) : nullptr;
        if (text && (fseek(file, 0, SEEK_SET) != 0 || fread(text, 1, (size_t)length, file) != (size_t)length)) {
            MemFree(text);
            text = nullptr;
        }
        // Terminated so that SceneVariantSource can treat the text as a C string.
        if (text) text[length] = '\0';
    }
    if (file) fclose(file);
    if (!text) {
        TraceLog(LOG_ERROR, "DEV: could not read the reference shader %s", path);
        return false;
    }
    Shader *slots[2] = {&out.interior, &out.canyon};
    // Variant 0 goes into the interior slot and variant 1 into the canyon slot.
    for (int canyon = 0; canyon < 2; canyon++) {
        char *source = SceneVariantSource(text, canyon);
        if (source) *slots[canyon] = LoadShaderFromMemory(nullptr, source);
        MemFree(source);
    }
    MemFree(text);
    // Both programs must compile; if only one does, it is released together with the other.
    if (!IsShaderValid(out.interior) || !IsShaderValid(out.canyon)) {
        TraceLog(LOG_ERROR, "DEV: the reference shader %s did not compile", path);
        SceneShadersRelease(out);
        return false;
    }
    out.interiorLocs = SceneLookupUniforms(out.interior, false);
    out.canyonLocs = SceneLookupUniforms(out.canyon, true);
    return true;
}

// For each preset, renders every scene at 640 x 360 with the current shaders and then with the
// reference shaders, using the same staging, and counts the passes. Returns 1 when the reference
// can't be loaded or any picture fails.
static int BenchComparePictures(App &app, const char *referencePath)
{
    SceneShaders reference;
    if (!LoadReferenceShaders(referencePath, reference)) return 1;
    // The game's programs are kept by value and put back after every reference render, so the app
    // ends with its own shaders.
    SceneShaders current = app.gpu.shaders;
    const BenchSize size = BENCH_SIZES[0];
    SceneQuality saved = SceneGraphicsQuality();
    int passed = 0, failed = 0;
    for (int preset = 0; preset < BENCH_PRESETS; preset++) {
        SceneSetGraphicsQuality(BenchQuality(preset));
        for (int kind = 0; kind < SCENE_BENCH_COUNT; kind++) {
            app.gpu.shaders = current;
            bool rendered = RenderScene(app, kind, size, nullptr);
            Image now = ReadScene(app);
            app.gpu.shaders = reference;
            // Both renders must succeed; the && keeps the result of the first.
            rendered = RenderScene(app, kind, size, nullptr) && rendered;
            Image before = ReadScene(app);
            app.gpu.shaders = current;
            long long close = 0, pixels = (long long)size.width * size.height;
            // 256 exceeds any channel difference, so an unusable pair prints as worst 256/255 and
            // fails.
            int worst = 256;
            bool valid = rendered && IsImageValid(now) && IsImageValid(before) && now.width == before.width &&
                         now.height == before.height;
            if (valid) {
                worst = 0;
                const unsigned char *a = (const unsigned char *)now.data, *b = (const unsigned char *)before.data;
                // Compares RGB only and skips alpha. The pixel count comes from the bench size, so
                // both images are expected at 640 x 360.
                for (long long p = 0; p < pixels; p++) {
                    int d = 0;
                    for (int c = 0; c < 3; c++) d = std::max(d, std::abs((int)a[4 * p + c] - (int)b[4 * p + c]));
                    if (d <= PICTURE_CLOSE) close++;
                    worst = std::max(worst, d);
                }
            }
            // Worked example: 640 x 360 = 230400 pixels, so a share of 0.995 allows at most 1152
            // pixels beyond 2/255.
            float share = (float)((double)close / (double)pixels);
            bool ok = valid && share >= PICTURE_CLOSE_SHARE && worst <= PICTURE_WORST;
            printf("%s picture %s %dx%d q%d: %.3f %% of pixels within %d/255, worst %d/255\n", ok ? "ok  " : "FAIL",
                   SCENE_BENCH_SCENES[kind].name, size.width, size.height, preset, 100.0 * share, PICTURE_CLOSE, worst);
            // A failing pair is written side by side for inspection, as NAME-qP-now.png and
            // NAME-qP-reference.png.
            if (!ok) {
                char path[256];
                snprintf(path, sizeof(path), "%s/%s-q%d-now.png", BENCH_FOLDER, SCENE_BENCH_SCENES[kind].name, preset);
                if (IsImageValid(now)) ExportImage(now, path);
                snprintf(path, sizeof(path), "%s/%s-q%d-reference.png", BENCH_FOLDER, SCENE_BENCH_SCENES[kind].name, preset);
                if (IsImageValid(before)) ExportImage(before, path);
            }
            UnloadImage(now);
            UnloadImage(before);
            if (ok) passed++;
            else failed++;
        }
    }
    SceneSetGraphicsQuality(saved);
    // The reference programs are released here; app.gpu.shaders already holds the current set
    // again.
    SceneShadersRelease(reference);
    printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}

// [SECTION] Entry

int SceneBenchmarkRun(App &app, const char *argument)
{
    // Both modes write into this folder, so a folder that can't be made ends the run with 1 before
    // anything is rendered.
    if (!DirectoryExists(BENCH_FOLDER) && MakeDirectory(BENCH_FOLDER) != 0) {
        TraceLog(LOG_ERROR, "DEV: could not create %s", BENCH_FOLDER);
        return 1;
    }
    int frames = SCENE_BENCH_DEFAULT_FRAMES;
    // No argument or a frame count selects timing; any other argument is passed on as the path of
    // the reference shader.
    if (SceneBenchmarkTimed(argument, &frames)) return BenchTiming(app, frames);
    return BenchComparePictures(app, argument);
}
