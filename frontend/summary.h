// The run summary: the screen between a finished run and the main menu, after a death and after
// the victory screen. It says how far the run got (the level and the time in it, and the time
// alive), what it slew, what it collected and whether it set a record, and offers "Ещё раз" and
// "Главное меню". The figures are the run's own tallies, taken when it ended (app/field_step.h).
//
// Pure except SummaryDraw (summary_draw.cpp), which needs the window.
#pragma once

#include "raylib.h"

#include <cstddef>
#include <cstdint>

struct MenuState;
struct MenuFocusItem;

enum SummaryOutcome : int32_t {
    SUMMARY_DEATH = 0,
    SUMMARY_VICTORY = 1,
};

// What one finished run did.
struct RunSummary {
    int32_t outcome;          // SummaryOutcome
    int32_t level;            // campaign level reached, 1..4
    float levelSeconds;       // seconds into that level when the run ended
    double runSeconds;        // seconds alive in the run, the flight home not counted
    int32_t creaturesSlain;   // ordinary creatures and rollers that died for a reward
    int32_t bossesSlain;
    uint64_t coinsCollected;  // coins the eyes paid into the wallet during the run
    bool levelRecord;         // the run raised the best level, or the best time in it
    bool victoryRecord;       // the run's victory was the fastest yet
};

constexpr int MENU_ID_SUMMARY_AGAIN = 90;    // "Ещё раз"
constexpr int MENU_ID_SUMMARY_MENU = 91;     // "Главное меню"
// The buttons take no press for this long after the screen opens: a key or click still being
// hammered from the fight never restarts a run by accident.
constexpr float SUMMARY_ARM_SECONDS = 0.6f;

constexpr Rectangle SUMMARY_AGAIN_RECT = {346.0f, 598.0f, 280.0f, 60.0f};
constexpr Rectangle SUMMARY_MENU_RECT = {654.0f, 598.0f, 280.0f, 60.0f};

// The summary's lines as the screen shows them, in Russian.
struct SummaryText {
    char title[64];           // "Забег окончен" or "Победа!"
    char level[64];           // "2  /  1:15", or "4  /  пройден" after a victory
    char runTime[32];         // "6:42"
    char creatures[32];
    char bosses[32];
    char coins[32];
    char record[96];          // "Новый рекорд: ..." or empty
};

// The lines of a summary; values out of range are shown clamped, never as garbage.
void SummaryFormat(const RunSummary &summary, SummaryText &out);
// "m:ss" of whole seconds, negative and non-finite counted as 0, at most 99999:59.
void SummaryClock(double seconds, char *out, size_t size);

// Shows the summary screen with these figures; its buttons arm SUMMARY_ARM_SECONDS later.
void SummaryOpen(MenuState &menu, const RunSummary &summary);
// The buttons can be pressed: the screen has been up long enough.
bool SummaryArmed(const MenuState &menu);
// One frame of the screen's clicks (menu.io): "Ещё раз" starts a new run (MENU_ACTION_NEW_GAME),
// "Главное меню" shows it; nothing before the buttons are armed.
int SummaryUpdate(MenuState &menu);
// The two buttons in focus order, appended to `list` from `count`; the new count.
int SummaryFocusItems(MenuFocusItem *list, int count, int capacity);
// The button under a canvas point, 0 for none.
int SummaryControlAt(Vector2 canvasPoint);

// The screen on the menus' backdrop (needs the window; called by MenuDraw).
void SummaryDraw(const MenuState &menu, bool hoverable);
