// Developer self-check of the display arithmetic ("--test-display", no window): the 16:9
// letterbox and the scene's render size over the window sizes players have, and the render-scale
// steps the settings offer. The cases are shared with tests/app/display_test.cpp.
#pragma once

struct DisplayWindowCase {
    int width, height;         // window pixels
};

// Window sizes players have, odd ones and one below the least render size included.
inline constexpr DisplayWindowCase DISPLAY_WINDOW_CASES[] = {
    {1280, 720}, {1920, 1080}, {2560, 1440}, {3440, 1440}, {1280, 1024}, {1366, 768},
    {960, 600},  {767, 1023},  {1921, 1081}, {800, 600},   {3840, 2160}, {17, 10},
};

// Windows too small for one 16 x 9 step (or no size at all): no letterbox, the least render size.
inline constexpr DisplayWindowCase DISPLAY_TINY_WINDOW_CASES[] = {{15, 9}, {16, 8}, {15, 8}, {0, 0}, {-5, 100}};

// What is wrong with the letterbox and the full-quality render size of one window: the first
// property that fails, or "" when the letterbox is the largest centred 16:9 box of whole steps
// inside the window and the render size follows it in 16:9 steps of at least 320 x 180.
const char *DisplayWindowFault(DisplayWindowCase window);

// Prints one line per check and "N passed, N failed"; 0 when all hold.
int DevTestDisplay();
