// Developer self-check of the opening comic ("--test-comic", no window): its clock at several
// frame rates, bad and long steps, confirm and skip, and the comic in the menus. The clock's
// cases are shared with tests/frontend/comic_test.cpp.
#pragma once

#include "frontend/comic.h"

#include <limits>

// One moment of the comic's clock: the first frame at which `holds` is true falls exactly
// `seconds` into the comic at every frame rate.
struct ComicClockCase {
    const char *name;
    bool (*holds)(const ComicState &comic);
    int seconds;
};

inline constexpr ComicClockCase COMIC_CLOCK_CASES[] = {
    {"first caption", [](const ComicState &c) { return ComicCaptionVisible(c, 0); }, 1},
    {"second panel", [](const ComicState &c) { return c.panel >= 1; }, 3},
    {"second caption", [](const ComicState &c) { return ComicCaptionVisible(c, 1); }, 4},
    {"third panel", [](const ComicState &c) { return c.panel >= 2; }, 6},
    {"fourth panel", [](const ComicState &c) { return c.panel >= 3; }, 9},
    {"last caption", [](const ComicState &c) { return ComicCaptionVisible(c, 3); }, 10},
    {"page ready", [](const ComicState &c) { return ComicFinalReady(c); }, 12},
};

inline constexpr int COMIC_CLOCK_RATES[] = {30, 60, 144};

// Steps that must change nothing.
inline constexpr float COMIC_BAD_STEPS[] = {0.0f, -0.5f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};

// The frame (from 1) at which `holds` first becomes true, stepping a fresh comic at `rate`
// frames per second for at most 20 s; -1 if it never does.
int ComicClockFrame(int rate, bool (*holds)(const ComicState &comic));

// Prints one line per check and "N passed, N failed"; 0 when all hold.
int DevTestComic();
