// Scene benchmark: the fixed scenes "--benchmark-scene" renders and times, each arranged on a
// real run through the game's own code (creatures placed into the pool, meteors cast and flown,
// blades launched and run, the finale played), so that the renderer is handed exactly what a
// frame of play hands it. Pure: no window, no GL (the timing and pictures are
// dev/scene_benchmark_draw.cpp).
#pragma once

#include "app/field.h"

struct App;

constexpr int SCENE_BENCH_DEFAULT_FRAMES = 5;   // timed frames per scene
constexpr int SCENE_BENCH_MAX_FRAMES = 64;

enum SceneBenchKind {
    SCENE_BENCH_EMPTY,        // the arena floor around the standing astronaut
    SCENE_BENCH_BUNS_12,
    SCENE_BENCH_BUNS_48,
    SCENE_BENCH_MIXED,        // 24 buns, 16 walkers, 8 golems
    SCENE_BENCH_GOLEMS_12,
    SCENE_BENCH_FIGHT,        // 45 creatures, 8 meteors in every phase, 8 blades out and back
    SCENE_BENCH_CLOUDS,       // high clouds over the chasm at a corner
    SCENE_BENCH_LAUNCH,       // the shuttle lifting off with its plume
    SCENE_BENCH_COUNT,
};

struct SceneBenchScene {
    const char *name;         // as printed and in the PNG names
    int buns, walkers, golems;
    bool weapons;             // eight meteors and eight blades
};

extern const SceneBenchScene SCENE_BENCH_SCENES[SCENE_BENCH_COUNT];

// Resets `field` from the developer seed and arranges scene `kind` for a view of `aspect`
// (width / height). The wreck is hidden except in the launch. False for an unknown kind.
bool SceneBenchStage(Field &field, int kind, float aspect);

// Whether `argument` asks for the timing run: none (SCENE_BENCH_DEFAULT_FRAMES frames) or a
// count of timed frames per scene from 1 to SCENE_BENCH_MAX_FRAMES, written to `frames`.
// Anything else names a reference scene shader to compare the pictures with.
bool SceneBenchmarkTimed(const char *argument, int *frames);
// Asks Mesa's software renderer, before the window opens, for one rasteriser thread
// (LP_NUM_THREADS=1); other drivers ignore it.
void SceneBenchmarkOneThread();

// Needs the window and the compiled scene shaders. The timing run prints one line per scene,
// size and preset ("scene NAME WxH qQ: median M ms, min m ms, xR of the empty arena") to the
// output and artifacts/benchmark-scene.txt and writes each picture under
// artifacts/benchmark-scene/; the comparison renders every scene at 640 x 360 in the three
// presets with the game's shader and with the reference, prints one ok or FAIL line each and
// "N passed, N failed". 0 when everything was rendered, written and (comparing) equal.
int SceneBenchmarkRun(App &app, const char *argument);
