// The automatic render scale driven by scripted frame costs: a slow stretch lowers it, recovery
// raises it back to the setting, noise and an edge case do not make it pump, and it never leaves
// 50 % .. the setting or steps twice within half a second.
#include "app/render_scale.h"

#include "common/maths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

constexpr float BUDGET = RENDER_SCALE_BUDGET_MS;

// What a frame costs at a render percentage: the work grows with the pixels.
float AtPercent(float fullMs, int percent) { return fullMs * ((float)percent / 100.0f) * ((float)percent / 100.0f); }

struct ScaleRun {
    RenderScale scale;
    int lowest = 100, highest = 0;
    int stepsBefore = 0;
    explicit ScaleRun(int ceiling) { RenderScaleReset(scale, ceiling); }
    // `seconds` of frames at `hz`; `cost(percent, frame)` gives each frame's measurement.
    void Play(float seconds, float hz, const std::function<float(int, int)> &cost, bool paced = false)
    {
        int frames = (int)(seconds * hz + 0.5f);
        for (int f = 0; f < frames; f++) {
            int p = RenderScaleStep(scale, 1.0f / hz, cost(scale.percent, f), paced);
            lowest = p < lowest ? p : lowest;
            highest = p > highest ? p : highest;
            ASSERT_GE(p, 50);
            ASSERT_LE(p, scale.ceiling);
            ASSERT_EQ(p % RENDER_SCALE_STEP, 0);
        }
    }
    int StepsSince() { int n = scale.steps - stepsBefore; stepsBefore = scale.steps; return n; }
};

}  // namespace

TEST(RenderScale, ASlowStretchLowersItAndRecoveryRaisesItAtAnyFrameRate)
{
    for (float hz : {30.0f, 60.0f, 144.0f}) {
        SCOPED_TRACE(testing::Message() << hz << " Hz");
        ScaleRun run(100);
        run.Play(3.0f, hz, [](int p, int) { return AtPercent(8.0f, p); });
        EXPECT_EQ(run.scale.percent, 100) << "a light scene keeps the setting";
        EXPECT_EQ(run.StepsSince(), 0);

        // A crowd that costs 30 ms at full size: down until the frame fits (65 % costs 12.7 ms).
        run.Play(10.0f, hz, [](int p, int) { return AtPercent(30.0f, p); });
        EXPECT_EQ(run.scale.percent, 65);
        EXPECT_LE(AtPercent(30.0f, run.scale.percent), RENDER_SCALE_OVER * BUDGET);
        int settled = run.scale.steps;
        run.Play(5.0f, hz, [](int p, int) { return AtPercent(30.0f, p); });
        EXPECT_EQ(run.scale.steps, settled) << "settled: no more steps while the load stays";

        // The crowd is gone: back up one step per half second, to the setting and no further.
        run.Play(5.0f, hz, [](int p, int) { return AtPercent(8.0f, p); });
        EXPECT_EQ(run.scale.percent, 100);
        EXPECT_EQ(run.highest, 100);
        EXPECT_GE(run.scale.closestSteps, RENDER_SCALE_STEP_SECONDS - 1e-3f);
    }
}

TEST(RenderScale, NoiseAndSpikesDoNotMakeItPump)
{
    for (float hz : {30.0f, 60.0f, 144.0f}) {
        SCOPED_TRACE(testing::Message() << hz << " Hz");
        ScaleRun run(100);
        // 20 ms at full size settles at 80 % (12.8 ms); then every frame is up to 40 % off its
        // mean either way, and one frame a second costs four times as much.
        uint32_t rng = 12345u;
        auto noisy = [&rng, hz](int p, int f) {
            float jitter = 0.6f + 0.8f * LcgUnit(rng);
            float spike = f % (int)hz == 7 ? 4.0f : 1.0f;
            return AtPercent(20.0f, p) * jitter * spike;
        };
        run.Play(6.0f, hz, noisy);
        int settled = run.scale.percent;
        EXPECT_GE(settled, 65) << "the spikes may take it a step or two lower, never to the floor";
        EXPECT_LE(settled, 85);
        run.StepsSince();
        run.Play(60.0f, hz, noisy);
        EXPECT_EQ(run.StepsSince(), 0) << "a minute of noise moved it";
        EXPECT_EQ(run.scale.percent, settled);
    }
}

TEST(RenderScale, PacedFrameTimesLowerItAndTryUpwardsAtGrowingIntervals)
{
    // Without GPU timings the frame's own time is all there is: never below the 60 Hz pacing.
    auto paced = [](float fullMs) { return [fullMs](int p, int) { return std::fmax(BUDGET, AtPercent(fullMs, p)); }; };
    ScaleRun run(100);
    run.Play(6.0f, 60.0f, paced(25.0f), true);
    EXPECT_EQ(run.scale.percent, 85) << "25 ms at full size is late down to 85 % (18 ms)";
    EXPECT_EQ(run.StepsSince(), 3);

    // Enough room again: tries upwards after quiet stretches, keeps what holds.
    run.Play(20.0f, 60.0f, paced(10.0f), true);
    EXPECT_EQ(run.scale.percent, 100);

    // At the edge: 50 % is quiet, 55 % is late. The tries come back at 2, 4, 8, 16 and 32 s,
    // so two minutes take a handful of steps, not hundreds.
    ScaleRun edge(100);
    edge.Play(10.0f, 60.0f, paced(66.0f), true);
    EXPECT_EQ(edge.scale.percent, 50);
    edge.StepsSince();
    edge.Play(120.0f, 60.0f, paced(66.0f), true);
    int steps = edge.StepsSince();
    EXPECT_GE(steps, 2) << "it keeps trying";
    EXPECT_LE(steps, 14);
    EXPECT_GE(edge.scale.closestSteps, RENDER_SCALE_STEP_SECONDS - 1e-3f);
}

TEST(RenderScale, TheSettingIsTheCeiling)
{
    ScaleRun run(100);
    run.Play(4.0f, 60.0f, [](int p, int) { return AtPercent(24.0f, p); });
    int lowered = run.scale.percent;
    ASSERT_LT(lowered, 100);
    // The menus hand the same setting back after every menu frame: nothing restarts.
    RenderScaleSetCeiling(run.scale, 100);
    EXPECT_EQ(run.scale.percent, lowered);
    // A lower setting takes effect at once, and recovery stops at it.
    RenderScaleSetCeiling(run.scale, 60);
    EXPECT_EQ(run.scale.percent, 60);
    run.highest = 0;
    run.Play(5.0f, 60.0f, [](int p, int) { return AtPercent(2.0f, p); });
    EXPECT_EQ(run.scale.percent, 60);
    EXPECT_EQ(run.highest, 60);
    // Out-of-range settings are held to 50 .. 100.
    RenderScaleSetCeiling(run.scale, 20);
    EXPECT_EQ(run.scale.ceiling, 50);
    RenderScaleSetCeiling(run.scale, 400);
    EXPECT_EQ(run.scale.ceiling, 100);
}

TEST(RenderScale, AFrameWithoutTimeOrMeasureChangesNothing)
{
    RenderScale scale;
    RenderScaleReset(scale, 90);
    RenderScale before = scale;
    for (float seconds : {0.0f, -1.0f, NAN, INFINITY}) EXPECT_EQ(RenderScaleStep(scale, seconds, 500.0f, false), 90);
    EXPECT_EQ(memcmp(&scale, &before, sizeof(scale)), 0);
    // Timings still in flight: time passes, no decision is made on nothing.
    for (int f = 0; f < 600; f++) RenderScaleStep(scale, 1.0f / 60.0f, -1.0f, false);
    EXPECT_EQ(scale.percent, 90);
    EXPECT_EQ(scale.steps, 0);
    RenderScaleSetBudget(scale, -3.0f);
    RenderScaleSetBudget(scale, NAN);
    EXPECT_EQ(scale.budgetMs, RENDER_SCALE_BUDGET_MS);
    RenderScaleSetBudget(scale, 2.0f);
    EXPECT_EQ(scale.budgetMs, 2.0f);
}
