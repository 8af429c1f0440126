// Entry, start-up and shutdown.
#pragma once

#include "platform/platform.h"
#include "raylib.h"

// The scene-shader job handed to the preparation workers: path in, two programs out. Each variant
// compiles on its own hidden context when two can be made, both on one when only one can, and on
// the main thread when none can.
struct SceneShaderJob {
    char path[2048];         // scene shader path, resolved by the embedded-asset hook
    Shader slots[2];         // [0] interior (ENABLE_CANYON 0), [1] canyon; id 0 while empty
    void *contexts[2];       // hidden GLFW windows the workers use; null when unused
    PlatformThread workers[2];
    int workerCount;         // 0: compiled on the main thread already; 1: one worker, both variants
    double start;            // GetTime() when the preparation began
};

// The loading screen's bar: the start-up's steps weighted by their usual share of the wait.
struct StartupProgress {
    const char *message;     // the step under way, Russian
    float done;              // weight of the steps finished, 0..STARTUP_PROGRESS_TOTAL
};
constexpr float STARTUP_PROGRESS_COMPILE[2] = {2.0f, 3.0f};   // interior, canyon
constexpr float STARTUP_PROGRESS_GROUND = 1.0f;
constexpr float STARTUP_PROGRESS_SURROUNDINGS = 1.0f;
constexpr float STARTUP_PROGRESS_WARM[2] = {3.0f, 3.0f};     // interior, canyon
constexpr float STARTUP_PROGRESS_TOTAL = 13.0f;

struct App;

// The application record of normal play, on the heap; null (one log line) without memory.
App *StartupAllocate();
// Frees the record; safe on null.
void StartupFree(App *app);
// Start-up, the frame loop (the record's `run` hook) and shutdown of one process: the exit
// status. The record comes from StartupAllocate, its options and hooks set for the mode.
int StartupRunGame(App &app);
// Draws the loading screen once with a Russian message and, for a fraction 0..1, the bar of the
// start-up's progress.
void StartupDrawLoading(const char *message, float fraction = -1.0f);
// Starts compiling both scene-shader variants on hidden shared contexts, so the main thread can
// build the ground meanwhile; compiles them at once on the main thread if no context can be made.
void StartupBeginSceneShaders(SceneShaderJob &job);
// Waits for the compile while the loading screen shows `progress` moving; false if the window was
// asked to close meanwhile. Always waits for the workers to end.
bool StartupFinishSceneShaders(SceneShaderJob &job, StartupProgress &progress);
// Begin and finish in one: both variants compiled; false if the window was asked to close.
bool StartupPrepareSceneShaders(SceneShaderJob &job);
