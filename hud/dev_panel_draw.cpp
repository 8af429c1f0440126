// Developer panel, drawn over the HUD from the state the behaviour pass left: the same layout,
// hover taken from the last input, nothing changed.
//
// Index
//   [SECTION] Widgets
//   [SECTION] Panel
#include "player/dev_panel.h"
#include "hud/dev_panel_draw.h"
#include "hud/hud_draw.h"

#include <cstdio>
#include <cstring>

static constexpr Color PANEL_TEXT = {245, 245, 245, 255};
static constexpr Color PANEL_CYAN = {139, 220, 219, 255};
static constexpr Color PANEL_DIM = {173, 184, 190, 255};
static constexpr Color PANEL_FIELD = {21, 32, 39, 255};
static constexpr Color PANEL_BUTTON = {48, 68, 73, 255};
static constexpr Color PANEL_BUTTON_HOT = {77, 104, 101, 255};

// [SECTION] Widgets

static void Text(const char *text, float x, float y, float size, Color color)
{
    // All panel text uses spacing 1.0, the same spacing TextField measures with, so the caret
    // lands right after the text.
    DrawTextEx(hudFont, text, {x, y}, size, 1.0f, color);
}

static void ToggleRow(const DevPanel &panel, int id, bool campaign, const char *label, bool value)
{
    // The rectangle and the hover state come from the same layout calls the behaviour pass uses,
    // so what is drawn matches what reacts to clicks.
    Rectangle r = DevPanelWidgetRect(id, campaign);
    bool hovered = DevPanelHovered(panel, id, campaign);
    if (hovered) DrawRectangleRec(r, {81, 112, 117, 80});
    Rectangle box = {14.0f, r.y + 3.0f, 20.0f, 20.0f};
    DrawRectangleRec(box, value ? Color{37, 91, 68, 255} : PANEL_FIELD);
    // A hovered box gets a white edge. Otherwise the edge is green when checked and grey when not,
    // and the checkmark is two strokes drawn only when checked.
    Color edge = hovered ? PANEL_TEXT : (value ? Color{139, 228, 173, 255} : Color{158, 177, 187, 255});
    DrawRectangleLinesEx(box, 1.5f, edge);
    if (value) {
        DrawLineEx({box.x + 4.5f, box.y + 10.5f}, {box.x + 8.5f, box.y + 14.5f}, 2.5f, PANEL_TEXT);
        DrawLineEx({box.x + 8.5f, box.y + 14.5f}, {box.x + 15.5f, box.y + 5.5f}, 2.5f, PANEL_TEXT);
    }
    Text(label, 44.0f, r.y + 3.0f, 20.0f, PANEL_TEXT);
}

static void Button(const DevPanel &panel, int id, bool campaign, const char *label, Vector2 labelAt)
{
    Rectangle r = DevPanelWidgetRect(id, campaign);
    // The caller places the label, so moving the rectangle in DevPanelWidgetRect does not move its
    // text.
    DrawRectangleRec(r, DevPanelHovered(panel, id, campaign) ? PANEL_BUTTON_HOT : PANEL_BUTTON);
    Text(label, labelAt.x, labelAt.y, 20.0f, PANEL_TEXT);
}

// `shown` is the text drawn while the field has no focus.
static void TextField(int id, bool campaign, const DevTextField &field, const char *shown)
{
    Rectangle r = DevPanelWidgetRect(id, campaign);
    DrawRectangleRec(r, PANEL_FIELD);
    DrawRectangleLinesEx(r, 1.5f, field.focused ? Color{255, 214, 105, 255} : PANEL_CYAN);
    // A focused field shows the text being typed, with a yellow edge and a caret. An unfocused one
    // shows `shown` instead.
    const char *text = field.focused ? field.text : shown;
    Text(text, r.x + 9.0f, r.y + 2.0f, 22.0f, PANEL_TEXT);
    if (field.focused) {
        // The caret x is 9 px of padding, plus the text's measured width, plus a 2 px gap.
        float x = r.x + 9.0f + MeasureTextEx(hudFont, text, 22.0f, 1.0f).x + 2.0f;
        DrawLineEx({x, r.y + 5.0f}, {x, r.y + r.height - 5.0f}, 1.5f, {255, 214, 105, 255});
    }
}

// [SECTION] Panel

static void DrawStats(const DevPanelStats &s)
{
    // The background's size depends on the mode; campaign mode adds the extra lines drawn below.
    DrawRectangleRounded(DevPanelBackground(s.campaign), 0.06f, 8, {16, 23, 27, 202});
    // The render size with the automatic scale that chose it, under the player's setting.
    Text(TextFormat("%d FPS   %.2f ms   %d x %d   %d/%d%%", s.fps, (double)s.frameMs, s.renderWidth, s.renderHeight,
                    s.renderPercent, s.renderCeiling),
         12.0f, 8.0f, 18.0f, PANEL_CYAN);
    // The slot total is printed as a fixed 48.
    Text(TextFormat("POS %.1f, %.1f   SLOTS %d/%d", (double)s.playerX, (double)s.playerZ, s.slotsUsed, 48), 12.0f,
         32.0f, 18.0f, PANEL_TEXT);
    Text(TextFormat("BUN %d  WALK %d  GOLEM %d", s.buns, s.walkers, s.golems), 12.0f, 56.0f, 18.0f, PANEL_TEXT);
    // The level, phase, boss and roller lines appear only in campaign mode.
    if (!s.campaign) return;
    int clock = (int)s.levelClock, length = (int)s.levelLength;
    clock = clock < 0 ? 0 : clock;
    // Negative times print as 00:00. For example, 125 s prints as "02:05".
    length = length < 0 ? 0 : length;
    Text(TextFormat("LEVEL %d   %02d:%02d / %02d:%02d", s.level, clock / 60, clock % 60, length / 60, length % 60),
         12.0f, 80.0f, 18.0f, PANEL_CYAN);
    static const char *const PHASES[3] = {"WAVES", "BOSS / CLOCK PAUSED", "VICTORY"};
    // A phase outside 0..2 shows as WAVES rather than indexing past the three names.
    Text(PHASES[s.phase >= 0 && s.phase <= 2 ? s.phase : 0], 12.0f, 104.0f, 18.0f, PANEL_TEXT);
    Text(TextFormat("BOSSES %d   ROLLERS %d", s.bosses, s.rollers), 12.0f, 128.0f, 18.0f, PANEL_TEXT);
    Text("F4: next minute (debug)", 12.0f, 152.0f, 18.0f, PANEL_DIM);
}

void DevPanelDraw(DevPanel &panel, const DevPanelStats &stats, bool immortal, bool speedTimesTen, float zoom)
{
    bool campaign = stats.campaign;
    // Every label below is placed from `y0` for this mode, matching the rectangles
    // DevPanelWidgetRect returns for the same `campaign`.
    float y0 = DevPanelTop(campaign);
    DrawStats(stats);
    Text("Непрозрачность UI", 4.0f, y0 + 68.0f, 20.0f, PANEL_TEXT);
    Text("0–1", 112.0f, y0 + 95.0f, 20.0f, PANEL_DIM);
    // The opacity field shows its own text even when unfocused.
    TextField(DEV_WIDGET_OPACITY_FIELD, campaign, panel.opacityField, panel.opacityField.text);
    Button(panel, DEV_WIDGET_OPACITY_RESET, campaign, "Сброс", {164.0f, y0 + 95.0f});

    char zoomShown[16];
    // The zoom field instead shows the current zoom to one decimal when unfocused, so 12.34 reads
    // "12.3".
    snprintf(zoomShown, sizeof(zoomShown), "%.1f", (double)zoom);
    Text("Отдаление камеры", 4.0f, y0 + 130.0f, 20.0f, PANEL_TEXT);
    // The gap before the button is too narrow for this hint; it goes after the button.
    Text("5.5–30", 264.0f, y0 + 158.0f, 18.0f, PANEL_DIM);
    TextField(DEV_WIDGET_ZOOM_FIELD, campaign, panel.zoomField, zoomShown);
    Button(panel, DEV_WIDGET_ZOOM_RESET, campaign, "Сброс", {164.0f, y0 + 157.0f});

    // The checkboxes show the values passed in, not anything stored in `panel`.
    ToggleRow(panel, DEV_WIDGET_IMMORTAL, campaign, "Бессмертие", immortal);
    ToggleRow(panel, DEV_WIDGET_SPEED, campaign, "Скорость игрока x10", speedTimesTen);

    Rectangle coins = DevPanelWidgetRect(DEV_WIDGET_COINS, campaign);
    // The coin button is the only rounded widget, and its label sits at a fixed x of 30.
    DrawRectangleRounded(coins, 0.2f, 8, DevPanelHovered(panel, DEV_WIDGET_COINS, campaign) ? PANEL_BUTTON_HOT : PANEL_BUTTON);
    Text("+1000 монет", 30.0f, y0 + 214.0f, 22.0f, {255, 220, 136, 255});
}
