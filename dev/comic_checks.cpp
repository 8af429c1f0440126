// The opening comic's self-check, played through its clock and through the menus' driver.
#include "dev/comic_checks.h"

#include "dev/dev_check.h"
#include "dev/menu_checks.h"
#include "frontend/comic.h"
#include "frontend/encyclopedia.h"

#include <cmath>

// Resets a comic and steps it by exactly 1/rate s per frame with both flags false, returning the
// first 1-based frame on which `holds` is true; the 20 * rate frames give 20 s, which outlasts the
// latest case at 12 s. Example: at 60 Hz "second panel" (3 s) should return 180.
int ComicClockFrame(int rate, bool (*holds)(const ComicState &comic))
{
    ComicState comic;
    ComicReset(comic);
    for (int frame = 1; frame <= 20 * rate; frame++) {
        ComicAdvance(comic, 1.0f / (float)rate, false, false);
        if (holds(comic)) return frame;
    }
    return -1;
}

int DevTestComic()
{
    DevCheckTally t{};
    // Each rate gets one line; a single case missing its frame fails that rate's line.
    for (int rate : COMIC_CLOCK_RATES) {
        bool exact = true;
        // Only the cases whose seconds are multiples of 3 fill these slots: 3, 6, 9 and 12 s go to
        // slots 0 to 3, and the captions at 1, 4 and 10 s are checked but not printed.
        int frames[4] = {};
        for (const ComicClockCase &c : COMIC_CLOCK_CASES) {
            int frame = ComicClockFrame(rate, c.holds);
            // The expected frame is a whole number at every listed rate, for example 4 s at 144 Hz
            // is frame 576.
            exact = exact && frame == c.seconds * rate;
            // The line names the panels and the ready page.
            if (c.seconds % 3 == 0) frames[c.seconds / 3 - 1] = frame;
        }
        DevCheckf(t, exact, "at %d Hz the panels appear at frames %d, %d, %d and the page is ready at %d", rate, frames[0],
                  frames[1], frames[2], frames[3]);
    }

    ComicState comic;
    ComicReset(comic);
    // The bad steps meet a comic that has already been stepped 0.7 s rather than a fresh reset
    // state.
    ComicAdvance(comic, 0.7f, false, false);
    bool still = true;
    for (float dt : COMIC_BAD_STEPS) {
        // Each bad step is judged against a copy taken just before it: it must return false and
        // leave panel, clock and finished as they were.
        ComicState before = comic;
        still = still && !ComicAdvance(comic, dt, false, false) && comic.panel == before.panel && comic.clock == before.clock &&
                comic.finished == before.finished;
    }
    DevCheck(t, still, "steps of 0, NaN, -1 and the infinities change nothing");
    ComicReset(comic);
    // Panel 4 begins at 9 s in COMIC_CLOCK_CASES, so a single 10 s step must be counted in full:
    // panel index 3 with 1 s of it elapsed.
    ComicAdvance(comic, 10.0f, false, false);
    DevCheck(t, comic.panel == 3 && std::fabs(ComicTime(comic) - 1.0f) < 1e-6f, "one 10 s frame reaches panel 4 with 1 s kept");
    ComicReset(comic);
    bool early = false;
    // These 660 frames at 60 Hz are 11 s with confirm held on every one; no call may return true,
    // since the page is ready only at 12 s.
    for (int i = 0; i < 60 * 11; i++) early = early || ComicAdvance(comic, 1.0f / 60.0f, true, false);
    DevCheck(t, !early, "a confirm before 12 s does nothing");
    // Then 36000 more frames (600 s) without confirm.
    for (int i = 0; i < 60 * 600; i++) ComicAdvance(comic, 1.0f / 60.0f, false, false);
    DevCheck(t, !comic.finished && ComicFinalReady(comic), "the last page waits ten minutes without ending");
    DevCheck(t, ComicAdvance(comic, 1.0f / 60.0f, true, false), "a confirm on the ready page finishes it");

    DevMenuDriver d;
    DevMenuDriverReset(d, false, 1280.0f, 720.0f);
    d.profile.introSeen = false;
    // The driver is reset for a profile that has not yet seen the intro; the click lands on the
    // button named in the trailing comment.
    DevMenuMouse(d, {304.0f, 281.0f}, true);   // "Играть"
    bool opened = d.menu.screen == MENU_SCREEN_COMIC && d.menu.comicFirstLaunch && !d.profile.introSeen;
    // The comic plays for 60 frames so that Escape arrives while it is running.
    DevMenuIdle(d, 60);
    int action = DevMenuPress(d, KEY_ESCAPE);
    DevCheck(t, opened && action == MENU_ACTION_NEW_GAME && d.profile.introSeen && d.menu.screen == MENU_SCREEN_PLAY,
          "the first \"Играть\" plays the comic; skipping it starts the run and marks it seen");

    DevMenuDriverReset(d, false, 1280.0f, 720.0f);
    d.profile.introSeen = false;
    MenuShow(d.menu, MENU_SCREEN_ENCYCLOPEDIA);
    DevMenuMouse(d, {600.0f, 177.0f}, true);   // "Вступительный комикс"
    bool replay = d.menu.screen == MENU_SCREEN_COMIC && !d.menu.comicFirstLaunch;
    // 13 s of frames passes the 12 s ready moment, so Enter is a confirm on the ready page.
    DevMenuIdle(d, 60 * 13);
    action = DevMenuPress(d, KEY_ENTER);
    DevCheck(t, replay && action == MENU_ACTION_NONE && d.menu.screen == MENU_SCREEN_ENCYCLOPEDIA && !d.profile.introSeen,
          "a replay from the encyclopedia returns there and changes no progress");

    DevMenuDriverReset(d, false, 1280.0f, 720.0f);
    d.profile.introSeen = false;
    MenuOpenComic(d.menu, true);
    DevMenuIdle(d, 100);
    // The comic is opened directly, then the window is closed after 100 frames; the call must
    // report true and mark the intro seen.
    DevCheck(t, MenuCloseDuringIntro(d.menu, d.profile) && d.profile.introSeen, "closing the window during the intro marks it seen");

    return DevCheckFinish(t);
}
