// The run summary's figures, buttons and clicks.
#include "frontend/summary.h"

#include "campaign/campaign.h"
#include "common/maths.h"
#include "frontend/menu.h"

#include <cmath>
#include <cstdio>

// Half-open test: a point on the right or bottom edge counts as outside, so two rectangles that
// touch never both claim the same point.
static bool Inside(Rectangle r, Vector2 p) { return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height; }

void SummaryClock(double seconds, char *out, size_t size)
{
    // A null buffer or a zero size writes nothing at all.
    if (!out || size == 0) return;
    // Negative, NaN and infinite seconds all become 0. The cap of 99999 * 60 + 59 = 5999999
    // seconds keeps the minutes to five digits at most. For example, 75.9 floors to 75 and prints
    // as "1:15".
    double s = std::isfinite(seconds) && seconds > 0.0 ? std::floor(std::fmin(seconds, 99999.0 * 60.0 + 59.0)) : 0.0;
    // After the clamp the value is a whole number below six million, so the conversion is exact.
    long long total = (long long)s;
    snprintf(out, size, "%lld:%02lld", total / 60, total % 60);
}

void SummaryFormat(const RunSummary &s, SummaryText &out)
{
    // Every line is reset first, so `record` stays an empty string when no record applies, and
    // SummaryDraw tests exactly that.
    out = SummaryText{};
    bool victory = s.outcome == SUMMARY_VICTORY;
    // An out-of-range level is shown as the nearest valid one, and CampaignLevelLength is only
    // ever asked about a level in 1..CAMPAIGN_LEVEL_COUNT.
    int level = ClampInt(s.level, 1, CAMPAIGN_LEVEL_COUNT);
    snprintf(out.title, sizeof(out.title), "%s", victory ? "Победа!" : "Забег окончен");
    // The time in the level counts as the records count it: whole seconds, at most the level's length.
    char inLevel[32];
    // A non-finite time counts as 0, and the time is capped at the level's length. If a level were
    // 180 s long, 200 s would show as "3:00".
    SummaryClock(std::fmin(IsFinite(s.levelSeconds) ? s.levelSeconds : 0.0f, (float)CampaignLevelLength(level)), inLevel,
                 sizeof(inLevel));
    if (victory) snprintf(out.level, sizeof(out.level), "%d  /  пройден", level);
    else snprintf(out.level, sizeof(out.level), "%d  /  %s", level, inLevel);
    SummaryClock(s.runSeconds, out.runTime, sizeof(out.runTime));
    snprintf(out.creatures, sizeof(out.creatures), "%d", s.creaturesSlain > 0 ? (int)s.creaturesSlain : 0);
    snprintf(out.bosses, sizeof(out.bosses), "%d", s.bossesSlain > 0 ? (int)s.bossesSlain : 0);
    snprintf(out.coins, sizeof(out.coins), "%llu", (unsigned long long)s.coinsCollected);
    // A victory record takes precedence: when both flags are set, only the victory line is shown.
    if (victory && s.victoryRecord) {
        char run[32];
        SummaryClock(s.runSeconds, run, sizeof(run));
        snprintf(out.record, sizeof(out.record), "Новый рекорд: победа за %s", run);
    } else if (s.levelRecord) {
        snprintf(out.record, sizeof(out.record), "Новый рекорд: уровень %d  /  %s", level, inLevel);
    }
}

void SummaryOpen(MenuState &menu, const RunSummary &summary)
{
    MenuShow(menu, MENU_SCREEN_SUMMARY);
    menu.summary = summary;
    menu.summaryOpenedAt = menu.time;
}

// A summary opened at menu time 10.0 takes presses from 10.6 on.
bool SummaryArmed(const MenuState &menu) { return menu.time - menu.summaryOpenedAt >= SUMMARY_ARM_SECONDS; }

int SummaryUpdate(MenuState &menu)
{
    // Until armed, neither button is even checked this frame.
    if (!SummaryArmed(menu)) return MENU_ACTION_NONE;
    if (MenuButton(menu, MENU_ID_SUMMARY_AGAIN, SUMMARY_AGAIN_RECT)) {
        MenuRaiseCue(menu, MENU_CUE_ACCEPT);
        // Only "Ещё раз" hands an action back to the caller. "Главное меню" just switches screens
        // and returns MENU_ACTION_NONE.
        MenuShow(menu, MENU_SCREEN_PLAY);
        return MENU_ACTION_NEW_GAME;
    }
    if (MenuButton(menu, MENU_ID_SUMMARY_MENU, SUMMARY_MENU_RECT)) {
        MenuRaiseCue(menu, MENU_CUE_ACCEPT);
        MenuShow(menu, MENU_SCREEN_MAIN);
    }
    return MENU_ACTION_NONE;
}

int SummaryFocusItems(MenuFocusItem *list, int count, int capacity)
{
    // Each button is appended only while there is room; a full list comes back with `count`
    // unchanged.
    if (count < capacity) list[count++] = {MENU_ID_SUMMARY_AGAIN, SUMMARY_AGAIN_RECT, "Ещё раз", -1, -1};
    if (count < capacity) list[count++] = {MENU_ID_SUMMARY_MENU, SUMMARY_MENU_RECT, "Главное меню", -1, -1};
    return count;
}

int SummaryControlAt(Vector2 p)
{
    // The two rectangles span x 346..626 and 654..934, so at most one can match. The 0 returned
    // for none never equals ids 90 or 91.
    if (Inside(SUMMARY_AGAIN_RECT, p)) return MENU_ID_SUMMARY_AGAIN;
    if (Inside(SUMMARY_MENU_RECT, p)) return MENU_ID_SUMMARY_MENU;
    return 0;
}
