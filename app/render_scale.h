// Automatic render scale: the 3D scene's render percentage follows the measured cost of the
// frames, between 50 % and the player's setting (the ceiling), so that a slow machine keeps its
// frame rate. One step is 5 % (the settings slider's step; the render size itself stays in
// whole 16 x 9 steps), taken at most every half second; a step down needs the recent frames over
// budget, a step up needs room for the larger picture, and the band between keeps noise from
// pumping it. Pure: the loop measures and applies; the simulation never sees it.
#pragma once

constexpr int RENDER_SCALE_STEP = 5;                  // percent per step
constexpr float RENDER_SCALE_STEP_SECONDS = 0.5f;     // at most one step in this much loop time
constexpr int RENDER_SCALE_MIN_SAMPLES = 3;           // measured frames a decision needs
constexpr float RENDER_SCALE_BUDGET_MS = 1000.0f / 60.0f;   // the frame the game promises
// Measured work (GPU time of the scene): over this share of the budget is too slow, and a step up
// must be predicted to stay under the lower share.
constexpr float RENDER_SCALE_OVER = 0.85f;
constexpr float RENDER_SCALE_ROOM = 0.6f;
// Paced frame times (the frame's own time, waits included) cannot show room: slower than this
// share of the budget is too slow, and a step up is tried after a quiet stretch, which doubles
// every time a try has to be taken back.
constexpr float RENDER_SCALE_PACED_OVER = 1.15f;
constexpr float RENDER_SCALE_PACED_QUIET = 1.05f;
constexpr float RENDER_SCALE_PROBE_SECONDS = 2.0f;
constexpr float RENDER_SCALE_PROBE_MAX_SECONDS = 32.0f;

struct RenderScale {
    int ceiling;             // percent: the player's setting, 50..100
    int percent;             // percent in use, 50..ceiling
    float budgetMs;          // what a frame may cost
    float windowSeconds;     // loop time gathered since the last decision
    float windowSumMs;       // costs measured in that time
    int windowSamples;
    float quietSeconds;      // paced: time since the last frame over budget or step
    float probeSeconds;      // paced: quiet time a step up waits for
    bool probing;            // paced: the last step was a try upwards, not yet confirmed
    int steps;               // steps taken since the reset
    float sinceStep;         // loop seconds since the last step
    float closestSteps;      // the shortest time between two steps seen, seconds (0 before two)
};

// Starts at the ceiling (clamped to 50..100) with the default budget.
void RenderScaleReset(RenderScale &scale, int ceiling);
// A new setting: the ceiling, and the percentage set to it at once, so the player sees what was
// chosen; if the frames cannot hold it the scale comes down again.
void RenderScaleSetCeiling(RenderScale &scale, int ceiling);
// What a frame may cost, ms; a non-finite or non-positive value keeps the old one.
void RenderScaleSetBudget(RenderScale &scale, float budgetMs);
// One frame: `seconds` of loop time passed and `costMs` was measured (negative: nothing this
// frame, e.g. a GPU timing still in flight); `paced` when the cost is the frame's own time
// with the pacing wait. Returns the percentage to render the next frame at. A step of no time
// (pause, menus) changes nothing.
int RenderScaleStep(RenderScale &scale, float seconds, float costMs, bool paced);
