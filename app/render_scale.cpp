// Automatic render scale: a windowed mean of the frame costs, one decision per window.
#include "app/render_scale.h"

#include "app/display.h"
#include "common/maths.h"

#include <cmath>

static int ClampCeiling(int percent) { return ClampInt(percent, DISPLAY_RENDER_SCALE_MIN, DISPLAY_RENDER_SCALE_MAX); }

void RenderScaleReset(RenderScale &scale, int ceiling)
{
    // Zeroing the whole record also clears the step count, the shortest gap and the probe flag, so
    // a reset starts its statistics over at the ceiling.
    scale = {};
    scale.ceiling = ClampCeiling(ceiling);
    scale.percent = scale.ceiling;
    scale.budgetMs = RENDER_SCALE_BUDGET_MS;
    scale.probeSeconds = RENDER_SCALE_PROBE_SECONDS;
}

// Called after every decision, even one that keeps the percentage, so each window averages only
// frames since the last decision.
static void ClearWindow(RenderScale &scale)
{
    scale.windowSeconds = 0.0f;
    scale.windowSumMs = 0.0f;
    scale.windowSamples = 0;
}

void RenderScaleSetCeiling(RenderScale &scale, int ceiling)
{
    ceiling = ClampCeiling(ceiling);
    // An unchanged ceiling keeps the current percentage and probe state, so re-sending the same
    // setting does not undo a step down.
    if (ceiling == scale.ceiling) return;
    // A new setting is shown as chosen; if the machine cannot hold it the scale comes down again.
    scale.ceiling = ceiling;
    scale.percent = ceiling;
    scale.probing = false;
    scale.quietSeconds = 0.0f;
    ClearWindow(scale);
}

void RenderScaleSetBudget(RenderScale &scale, float budgetMs)
{
    if (std::isfinite(budgetMs) && budgetMs > 0.0f) scale.budgetMs = budgetMs;
}

int RenderScaleStep(RenderScale &scale, float seconds, float costMs, bool paced)
{
    // `!(seconds > 0)` also rejects NaN, so paused frames leave every timer untouched.
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) return scale.percent;
    // A frame without a measurement still advances the window's time, so a decision may wait past
    // half a second for three samples.
    bool measured = costMs >= 0.0f && std::isfinite(costMs);
    scale.sinceStep += seconds;
    scale.windowSeconds += seconds;
    if (measured) {
        scale.windowSumMs += costMs;
        scale.windowSamples += 1;
    }
    if (paced) {
        if (measured && costMs > RENDER_SCALE_PACED_QUIET * scale.budgetMs) scale.quietSeconds = 0.0f;
        else scale.quietSeconds += seconds;
    }
    if (scale.windowSeconds < RENDER_SCALE_STEP_SECONDS || scale.windowSamples < RENDER_SCALE_MIN_SAMPLES)
        return scale.percent;

    // Reached only with at least three samples, so the division is safe.
    float mean = scale.windowSumMs / (float)scale.windowSamples;
    int next = scale.percent;
    if (paced) {
        if (mean > RENDER_SCALE_PACED_OVER * scale.budgetMs) {
            next -= RENDER_SCALE_STEP;
            // A try upwards that did not hold: wait twice as long before the next one.
            if (scale.probing) scale.probeSeconds = std::fmin(2.0f * scale.probeSeconds, RENDER_SCALE_PROBE_MAX_SECONDS);
        } else if (scale.probing) {
            // The try held: the next one waits the usual time again.
            scale.probing = false;
            scale.probeSeconds = RENDER_SCALE_PROBE_SECONDS;
        } else if (scale.quietSeconds >= scale.probeSeconds) {
            next += RENDER_SCALE_STEP;
        }
    } else {
        // Cost is taken to grow with pixel area, hence the squared ratio. At 80 %, up = 85/80 and
        // up² ≈ 1.129. With a 16.67 ms budget the room is 10 ms, so a mean of 8 ms (9.03
        // predicted) steps up and 9 ms (10.16) does not.
        float up = (float)(scale.percent + RENDER_SCALE_STEP) / (float)scale.percent;
        if (mean > RENDER_SCALE_OVER * scale.budgetMs) next -= RENDER_SCALE_STEP;
        else if (mean * up * up < RENDER_SCALE_ROOM * scale.budgetMs) next += RENDER_SCALE_STEP;
    }
    next = ClampInt(next, DISPLAY_RENDER_SCALE_MIN, scale.ceiling);
    ClearWindow(scale);
    if (next == scale.percent) return scale.percent;

    scale.probing = paced && next > scale.percent;
    scale.quietSeconds = 0.0f;
    // The first step is skipped because its `sinceStep` counts from the reset, not from an earlier
    // step.
    if (scale.steps > 0 && (scale.closestSteps <= 0.0f || scale.sinceStep < scale.closestSteps))
        scale.closestSteps = scale.sinceStep;
    scale.steps += 1;
    scale.sinceStep = 0.0f;
    scale.percent = next;
    return scale.percent;
}
