// The display's self-check: letterbox and render size, pure arithmetic over window sizes.
#include "dev/display_checks.h"

#include "app/display.h"
#include "dev/dev_check.h"

#include <cmath>

// The properties are tested in order and the first failure is returned, so each later message
// assumes the earlier ones held. For 1366 x 768 the only box that passes is 1360 x 765 at 3, 1.5,
// since a box 1376 wide would need 774 high.
const char *DisplayWindowFault(DisplayWindowCase window)
{
    float w = (float)window.width, h = (float)window.height;
    Rectangle box = DisplayLetterboxFor(window.width, window.height);
    // A whole-step box has integer sides and offsets of at most half a pixel, which floats hold
    // exactly, so exact equality is used here and in the centring test.
    if (box.width * 9.0f != box.height * 16.0f) return "the letterbox is not 16:9";
    if (box.width < 16.0f || std::fmod(box.width, 16.0f) != 0.0f) return "the letterbox is not whole 16 x 9 steps";
    if (box.x < 0.0f || box.y < 0.0f || box.x + box.width > w || box.y + box.height > h) return "the letterbox leaves the window";
    if (box.x * 2.0f + box.width != w || box.y * 2.0f + box.height != h) return "the letterbox is not centred";
    // The box is the largest one when either margin is too short for another 16 x 9 step; for 1366
    // x 768 the width margin is 6.
    if (!(w - box.width < 16.0f || h - box.height < 9.0f)) return "one more 16 x 9 step would fit";
    DisplaySize render = DisplayRenderSizeFor(100, box.width);
    if (render.width * 9 != render.height * 16) return "the render size is not 16:9";
    if (render.width < 320 || render.height < 180) return "the render size is below 320 x 180";
    // Narrower boxes are held only to the 16:9 and 320 x 180 rules above.
    if (box.width >= 400.0f) {
        // Dividing 8.01 by the width turns the ratio test into a bound of about 8 pixels, and the
        // extra hundredth absorbs float rounding.
        if (std::fabs((float)render.width / box.width - 1.0f) > 8.01f / box.width) return "the render size is not within 8 pixels of the letterbox";
        float sx = (float)render.width / box.width, sy = (float)render.height / box.height;
        if (std::fabs(sx - sy) > 1e-6f * std::fmax(sx, sy)) return "the render size stretches the letterbox";
    }
    return "";
}

int DevTestDisplay()
{
    DevCheckTally t{};
    for (DisplayWindowCase window : DISPLAY_WINDOW_CASES) {
        Rectangle box = DisplayLetterboxFor(window.width, window.height);
        DisplaySize render = DisplayRenderSizeFor(100, box.width);
        const char *fault = DisplayWindowFault(window);
        DevCheckf(t, !*fault, "%d x %d: letterbox %gx%g at %g,%g, render %dx%d%s%s", window.width, window.height, box.width,
                  box.height, box.x, box.y, render.width, render.height, *fault ? ": " : "", fault);
    }
    bool steps = true;
    // Eleven qualities from 50 to 100; at 50 percent the share is 960 pixels.
    for (int percent = 50; percent <= 100; percent += 5) {
        DisplaySize s = DisplayRenderSizeFor(percent, 1920.0f);
        steps = steps && std::fabs((float)s.width - 1920.0f * (float)percent / 100.0f) <= 8.0f;
    }
    DevCheck(t, steps, "at 1920 wide every render quality 50..100 in steps of 5 renders within 8 pixels of its share");
    bool empty = true;
    for (DisplayWindowCase window : DISPLAY_TINY_WINDOW_CASES) {
        Rectangle box = DisplayLetterboxFor(window.width, window.height);
        DisplaySize least = DisplayRenderSizeFor(100, box.width);
        empty = empty && box.x == 0.0f && box.y == 0.0f && box.width == 0.0f && box.height == 0.0f && least.width == 320 &&
                least.height == 180;
    }
    DevCheck(t, empty, "a window under 16 x 9 has no letterbox and the least render size");
    DisplaySize bad = DisplayRenderSizeFor(100, NAN);
    DevCheck(t, bad.width == 320 && bad.height == 180, "a render width that is no number gives the least render size");
    return DevCheckFinish(t);
}
