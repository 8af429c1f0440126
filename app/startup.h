// Entry, start-up and shutdown.
#pragma once

#include "raylib.h"

// The scene-shader job handed to the preparation worker: path in, two programs out.
struct SceneShaderJob {
    char path[2048];     // scene shader path, resolved by the embedded-asset hook
    Shader slots[2];     // [0] interior (ENABLE_CANYON 0), [1] canyon; id 0 while empty
    void *context;       // hidden GLFW window whose context the worker uses; null on the main thread
};

struct App;

// The application record of normal play, on the heap; null (one log line) without memory.
App *StartupAllocate();
// Frees the record; safe on null.
void StartupFree(App *app);
// Start-up, the frame loop (the record's `run` hook) and shutdown of one process: the exit
// status. The record comes from StartupAllocate, its options and hooks set for the mode.
int StartupRunGame(App &app);
// Draws the loading screen once with a Russian message.
void StartupDrawLoading(const char *message);
// Compiles both scene-shader variants, on a hidden shared context if possible; false if the
// window was asked to close meanwhile.
bool StartupPrepareSceneShaders(SceneShaderJob &job);
