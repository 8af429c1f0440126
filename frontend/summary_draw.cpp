// Drawing the run summary on the menus' backdrop, on the 1280 x 720 reference canvas.
#include "frontend/summary.h"

#include "frontend/menu_draw.h"

static constexpr Color INK = {245, 229, 202, 255};
static constexpr Color MUTED = {188, 160, 125, 255};
static constexpr Color RECORD_GOLD = {240, 186, 84, 255};

static constexpr Rectangle PANEL = {340.0f, 170.0f, 600.0f, 320.0f};

// Row `i` sits 26 + 56 * i pixels below the panel top, so row 4 starts at y 420, inside the
// panel's bottom at 490. The label is left-aligned 40 px in. The value is measured so its right
// end lands 40 px from the panel's right edge.
static void Row(const MenuCanvas &c, int i, const char *label, const char *value)
{
    float y = PANEL.y + 26.0f + 56.0f * (float)i;
    // The smaller label is drawn 4 px lower than its value.
    MenuTextDraw(c, label, {PANEL.x + 40.0f, y + 4.0f}, 25.0f, MUTED);
    float width = MenuTextWidth(value, 31.0f);
    MenuTextDraw(c, value, {PANEL.x + PANEL.width - 40.0f - width, y}, 31.0f, INK);
}

void SummaryDraw(const MenuState &menu, bool hoverable)
{
    MenuCanvas c = MenuWindowCanvas();
    SummaryText t;
    // The lines are formatted again on every frame from `menu.summary`.
    SummaryFormat(menu.summary, t);
    bool victory = menu.summary.outcome == SUMMARY_VICTORY;

    MenuTextCentred(c, t.title, {0.0f, 56.0f, 1280.0f, 70.0f}, 64.0f, victory ? RECORD_GOLD : INK);
    MenuTextCentred(c, victory ? "Все четыре уровня пройдены" : "Грязь взяла своё", {0.0f, 122.0f, 1280.0f, 32.0f}, 25.0f,
                    MUTED);

    MenuPanelDraw(c, PANEL, {40, 32, 27, 255}, {110, 77, 48, 255}, 1337, 8.0f);
    Row(c, 0, "Уровень", t.level);
    Row(c, 1, "Время забега", t.runTime);
    Row(c, 2, "Существ повержено", t.creatures);
    Row(c, 3, "Боссов повержено", t.bosses);
    Row(c, 4, "Монет собрано", t.coins);
    // The record line appears only when SummaryFormat filled it. At y 510 it falls between the
    // panel's bottom (490) and the buttons (598).
    if (t.record[0]) MenuTextCentred(c, t.record, {0.0f, 510.0f, 1280.0f, 40.0f}, 29.0f, RECORD_GOLD);

    // Dim until armed: the screen does not take a press yet.
    bool armed = SummaryArmed(menu);
    // Hover needs both `hoverable` and armed, so an unarmed button never looks hot.
    bool again = hoverable && armed && MenuPointerOver(menu, c, SUMMARY_AGAIN_RECT);
    bool back = hoverable && armed && MenuPointerOver(menu, c, SUMMARY_MENU_RECT);
    MenuButtonDraw(c, SUMMARY_AGAIN_RECT, "Ещё раз", 29.0f, 911, true, again, armed);
    MenuButtonDraw(c, SUMMARY_MENU_RECT, "Главное меню", 29.0f, 947, false, back, armed);
}
