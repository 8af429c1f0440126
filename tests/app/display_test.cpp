/*
 * Tests the display sizing helpers along the path a window size takes: DisplayLetterboxFor gives
 * the 16:9 box, DisplayRenderSizeFor turns its width and a scale percentage into a render size,
 * and DisplayRenderSizeLimit shrinks that size to what the driver can make. Every render size
 * checked keeps width*9 == height*16, and since 9 and 16 share no factor, the width is always a
 * multiple of 16 and the height a multiple of 9. DisplaySetRenderScale changes shared state, so
 * its test puts the scale back to 100 at the end. DisplayRestorePosition is tested on its own,
 * with a table of monitor moves and edge cases.
 */
#include "app/display.h"

#include "dev/display_checks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Used for windows that are already 16:9, where the letterbox fills the window exactly.
struct WindowSize {
    int width, height;
};

}  // namespace

// The window sizes and the property check are the display self-check's own.
TEST(DisplayLetterbox, IsTheLargestCentredSixteenByNineInEveryWindow)
{
    // DisplayWindowFault returns an empty string when a window passes; the size is printed on
    // failure.
    for (DisplayWindowCase w : DISPLAY_WINDOW_CASES) EXPECT_STREQ(DisplayWindowFault(w), "") << w.width << "x" << w.height;
}

TEST(DisplayRenderSize, FollowsTheLetterboxInSixteenByNineSteps)
{
    const WindowSize exact[] = {{1280, 720}, {1920, 1080}};
    for (const WindowSize &w : exact) {
        DisplaySize size = DisplayRenderSizeFor(100, DisplayLetterboxFor(w.width, w.height).width);
        EXPECT_EQ(size.width, w.width);
        EXPECT_EQ(size.height, w.height);
    }
}

TEST(DisplayRenderSize, ScalesWithThePercentageAt1920)
{
    // At 75% the target is 1440; the 8 px tolerance leaves room for the width to land on a
    // multiple of 16.
    for (int percent = 50; percent <= 100; percent += 5) {
        DisplaySize size = DisplayRenderSizeFor(percent, 1920.0f);
        EXPECT_LE(std::fabs((float)size.width - 1920.0f * (float)percent / 100.0f), 8.0f) << percent;
        EXPECT_EQ(size.width * 9, size.height * 16) << percent;
    }
}

TEST(DisplayRenderSize, WindowsBelowOneStepGiveAnEmptyLetterboxAndTheMinimumSize)
{
    // A zero-width letterbox gives 320x180, which is twenty 16x9 steps.
    for (DisplayWindowCase w : DISPLAY_TINY_WINDOW_CASES) {
        Rectangle box = DisplayLetterboxFor(w.width, w.height);
        EXPECT_EQ(box.x, 0.0f);
        EXPECT_EQ(box.y, 0.0f);
        EXPECT_EQ(box.width, 0.0f);
        EXPECT_EQ(box.height, 0.0f);
        DisplaySize size = DisplayRenderSizeFor(100, box.width);
        EXPECT_EQ(size.width, 320);
        EXPECT_EQ(size.height, 180);
    }
}

TEST(DisplayRenderSize, NonFiniteLetterboxWidthsGiveAUsableSize)
{
    // NaN and -inf fall back to the minimum; +inf to a finite 16:9 size that the limit then shrinks.
    const float widths[] = {NAN, -INFINITY, -1.0f, 0.0f};
    for (float width : widths) {
        DisplaySize size = DisplayRenderSizeFor(100, width);
        EXPECT_EQ(size.width, 320) << width;
        EXPECT_EQ(size.height, 180) << width;
    }
    // The products use 9LL and 16LL because a huge size could overflow int.
    DisplaySize huge = DisplayRenderSizeFor(100, INFINITY);
    EXPECT_GT(huge.width, 0);
    EXPECT_EQ(huge.width * 9LL, huge.height * 16LL);
    // 16384 / 16 = 1024 steps, and 1024 * 9 gives the height of 9216.
    DisplaySize limited = DisplayRenderSizeLimit(huge, 16384);
    EXPECT_EQ(limited.width, 16384);
    EXPECT_EQ(limited.height, 9216);
}

TEST(DisplayRenderSize, LimitKeepsTheLargestSixteenByNineThatTheDriverCanMake)
{
    struct Case {
        int windowWidth, windowHeight, largest;
        int width, height;
    };
    // A limit of 16399 gives 16384, because 1025 steps would need 16400. A limit of 1000 gives 992
    // (62 steps) and 558 (62 * 9). A limit of zero or below leaves the size unchanged.
    const Case cases[] = {
        {16400, 9225, 16384, 16384, 9216},   // one step too wide: the target could not be made
        {16400, 9225, 8192, 8192, 4608},
        {16400, 9225, 16000, 16000, 9000},
        {16400, 9225, 16399, 16384, 9216},   // a limit between two steps
        {3840, 2160, 4096, 3840, 2160},      // fits: unchanged
        {3840, 2160, 3840, 3840, 2160},      // exactly at the limit
        {3840, 2160, 0, 3840, 2160},         // limit unknown
        {3840, 2160, -7, 3840, 2160},
        {1280, 720, 1000, 992, 558},         // below the smallest limit OpenGL 3.3 allows, still fits
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowWidth << "x" << c.windowHeight << " limit " << c.largest);
        DisplaySize wanted = DisplayRenderSizeFor(100, DisplayLetterboxFor(c.windowWidth, c.windowHeight).width);
        DisplaySize size = DisplayRenderSizeLimit(wanted, c.largest);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        EXPECT_EQ(size.width * 9, size.height * 16);
        // Bounds are only checked when the limit is known.
        if (c.largest > 0) {
            EXPECT_LE(size.width, c.largest);
            EXPECT_LE(size.height, c.largest);
        }
    }
}

TEST(DisplayRenderScale, IsClampedToFiftyToHundred)
{
    // Each pair is {requested, expected}.
    const int cases[][2] = {{49, 50}, {-100, 50}, {50, 50}, {75, 75}, {100, 100}, {101, 100}, {1000, 100}};
    for (const auto &c : cases) {
        DisplaySetRenderScale(c[0]);
        EXPECT_EQ(DisplayRenderScale(), c[1]) << c[0];
    }
    // The scale is shared state, so it is reset here so that other tests start at 100.
    DisplaySetRenderScale(100);
}

TEST(DisplayRestorePosition, FollowsTheMonitorAndStaysReachable)
{
    struct Case {
        const char *name;
        Vector2 windowed, rememberedMonitor, monitorNow;
        int monitorWidth, monitorHeight, windowWidth;
        Vector2 expected;
    };
    // The window moves by the monitor's offset: 100 + 1920 = 2020. When the monitor changes, the
    // clamp keeps 64 px of the window on screen. For the right edge the limit is 1920 + 1280 - 64
    // = 3136, and for the bottom it is 1080 + 1080 - 64 = 2096. The top stays 32 px below the
    // monitor's top edge. On the same monitor, no clamp applies.
    const Case cases[] = {
        {"same monitor: unchanged", {100, 80}, {0, 0}, {0, 0}, 1920, 1080, 1280, {100, 80}},
        {"same monitor, even off-screen", {-900, -40}, {0, 0}, {0, 0}, 1920, 1080, 1280, {-900, -40}},
        {"moved with the monitor", {100, 80}, {0, 0}, {1920, 0}, 1920, 1080, 1280, {2020, 80}},
        {"right edge clamp", {1900, 80}, {0, 0}, {1920, 0}, 1280, 720, 1280, {1920 + 1216, 80}},
        {"left edge keeps 64 px", {-1500, 80}, {0, 0}, {1920, 0}, 1920, 1080, 1280, {1920 - 1216, 80}},
        {"title bar below the top", {100, -300}, {0, 0}, {0, 1080}, 1920, 1080, 1280, {100, 1080 + 32}},
        {"bottom edge clamp", {100, 1070}, {0, 0}, {0, 1080}, 1920, 1080, 1280, {100, 1080 + 1016}},
        // Limits that cross: the lower ones win (left edge of the monitor, 32 px below its top).
        {"tiny monitor", {50, 50}, {0, 0}, {10, 10}, 40, 40, 1280, {10, 42}},
    };
    for (const Case &c : cases) {
        Vector2 p = DisplayRestorePosition(c.windowed, c.rememberedMonitor, c.monitorNow, c.monitorWidth,
                                           c.monitorHeight, c.windowWidth);
        EXPECT_EQ(p.x, c.expected.x) << c.name;
        EXPECT_EQ(p.y, c.expected.y) << c.name;
    }
}
