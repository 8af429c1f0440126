// Ship finale on screen: the texts of each phase, the markers and the victory screen.
#include "hud/ship_draw.h"

#include "common/maths.h"
#include "hud/hud_draw.h"

#include <cstdio>

// Colours of every finale text; SHADOW is the copy drawn under each text, and Faded scales these
// alphas rather than replacing them.
static const Color SHADOW = {12, 19, 26, 220};
static const Color TEXT_CYAN = {137, 224, 246, 255};
static const Color TEXT_WHITE = {232, 244, 248, 255};
static const Color TEXT_PINK = {255, 150, 218, 255};
static const Color TEXT_GOLD = {255, 219, 131, 255};
// HintAlpha uses this same ramp at both ends of a hint window, for the fade in and for the fade
// out.
constexpr float HINT_FADE_SECONDS = 0.65f;

static Color Faded(Color c, float alpha)
{
    c.a = (unsigned char)(ClampSafe(alpha, 0.0f, 1.0f) * (float)c.a + 0.5f);
    return c;
}

// Text with its shadow copy 2 px lower, at `x` or centred in the view when x < 0.
static void DrawShadowText(const char *text, float size, float x, float y, Color colour, float viewWidth, float alpha = 1.0f)
{
    // A negative x means "centre". The width is measured with the same spacing of 0 that the draw
    // calls use, so the centred text lands where it was measured.
    if (x < 0.0f) x = (viewWidth - MeasureTextEx(hudFont, text, size, 0.0f).x) * 0.5f;
    // The shadow goes first so the coloured copy covers it and only its lower 2 px edge shows.
    // Both copies fade by the same alpha.
    DrawTextEx(hudFont, text, {x, y + 2.0f}, size, 0.0f, Faded(SHADOW, alpha));
    DrawTextEx(hudFont, text, {x, y}, size, 0.0f, Faded(colour, alpha));
}

// Passes x = -1 so that DrawShadowText centres the text across the whole view width.
static void DrawCentred(const char *text, float size, float y, Color colour, float viewWidth, float alpha = 1.0f)
{
    DrawShadowText(text, size, -1.0f, y, colour, viewWidth, alpha);
}

static void DrawMarker(const Ship &ship, const FollowCamera &camera, Vector3 player, const char *name, Vector3 target,
                       Color colour, Vector2 view)
{
    // ShipMarkerPlace gives the point on screen and the unit direction the arrowhead points in;
    // the chevron below is built around that point.
    ShipMarker m = ShipMarkerPlace(target, camera.position, camera.right, camera.up, camera.viewHeight, view, ship.clock);
    Vector2 d = m.direction;
    // `side` is the direction turned a quarter turn and scaled to 7 px: the half width of the
    // chevron's open end, which sits 7 px behind the point while the tip sits 10 px ahead.
    Vector2 side = {-d.y * 7.0f, d.x * 7.0f};
    Vector2 tip = m.point + d * 10.0f;
    Vector2 back = m.point - d * 7.0f;
    const Color dark = {12, 19, 26, 200};
    // Two passes give an outline: a 6 px dark stroke first, then the 3 px coloured stroke on top
    // of it.
    for (int pass = 0; pass < 2; pass++) {
        float width = pass == 0 ? 6.0f : 3.0f;
        Color c = pass == 0 ? dark : colour;
        DrawLineEx(back + side, tip, width, c);
        DrawLineEx(back - side, tip, width, c);
    }
    // Only horizontal distance counts, so the metres in the label ignore any height difference.
    float distance = LengthXZ(target - player);
    // The label is left out only when the marker is on screen and the target is closer than 3.5 m.
    // An off-screen marker always gets its label.
    if (m.onScreen && distance < 3.5f) return;
    char label[96];
    // snprintf cuts the label at 95 bytes. Distances are rounded to whole metres, so 12.6 m reads
    // as 13.
    snprintf(label, sizeof(label), "%s — %.0f м", name, distance);
    Vector2 size = MeasureTextEx(hudFont, label, 18.0f, 0.0f);
    // The label's place depends on its measured size, so the measurement uses the same 18 px size
    // that DrawShadowText draws it at.
    Vector2 origin = ShipMarkerLabelOrigin(m, size, view);
    DrawShadowText(label, 18.0f, origin.x, origin.y, colour, view.x);
}

// Dims the whole view and stacks the lines downwards from y0, which is 160 px above the middle,
// with fixed gaps between them.
static void DrawVictory(float w, float h)
{
    // Width and height are rounded to whole pixels, so the dimming covers the full letterbox.
    DrawRectangle(0, 0, (int)(w + 0.5f), (int)(h + 0.5f), {12, 15, 20, 205});
    float y0 = h * 0.5f - 160.0f;
    DrawCentred("Игра пройдена!", 46.0f, y0, TEXT_WHITE, w);
    DrawCentred("Шаттл взлетел. Курс домой!", 24.0f, y0 + 58.0f, TEXT_CYAN, w);
    DrawCentred("Чит-код: ZXCZXC", 32.0f, y0 + 110.0f, TEXT_GOLD, w);
    DrawCentred("Введите на клавиатуре в меню или в игре", 20.0f, y0 + 152.0f, TEXT_WHITE, w);
    DrawCentred("F3 — отладка, бессмертие и +1000 монет", 21.0f, y0 + 184.0f, TEXT_WHITE, w);
    DrawCentred("F4 — следующая минута / босс", 21.0f, y0 + 212.0f, TEXT_WHITE, w);
    DrawCentred("/ — создать ещё 10 грязевиков", 21.0f, y0 + 240.0f, TEXT_WHITE, w);
    // The button's rectangle comes from ShipExitButtonRect for this view size. Its label is drawn
    // 11 px below the button's top.
    Rectangle button = ShipExitButtonRect(w, h);
    DrawRectangleRounded(button, 0.25f, 8, {94, 66, 43, 255});
    DrawRectangleRoundedLinesEx(button, 0.25f, 8, 2.0f, TEXT_GOLD);
    DrawCentred("Выйти в меню", 28.0f, button.y + 11.0f, TEXT_WHITE, w);
}

// Fades in over 0.65 s from `start` and out over the 0.65 s before `end`.
static float HintAlpha(float clock, float start, float end)
{
    // The smaller of the fade-in ramp and the fade-out ramp, clamped to 0..1. With start 10 and
    // end 20, clock 10.325 gives min(0.5, 14.9) = 0.5. Any clock before `start` gives 0.
    return ClampSafe(std::fmin((clock - start) / HINT_FADE_SECONDS, (end - clock) / HINT_FADE_SECONDS), 0.0f, 1.0f);
}

// The opening panels stand low in the view, no wider than their lines: the astronaut is in the
// middle with the keys around the head and the creatures come from every side, so the panel keeps
// clear of the middle and hides as little of the ground as it can.
static void DrawOpeningHints(float clock, float w, float h)
{
    // Shrinks the panel for views narrower than 1000 px and never enlarges it: at w = 800, k =
    // 0.8, so a 24 px line is drawn at 19.2 px.
    float k = std::fmin(1.0f, w / 1000.0f);
    // The story shows until SHIP_OPENING_HINT_SECONDS and the hint after it. Each fades over its
    // own window, so the story has faded out by the moment the hint begins to fade in.
    bool first = clock < SHIP_OPENING_HINT_SECONDS;
    float alpha = first ? HintAlpha(clock, SHIP_OPENING_STORY_SECONDS, SHIP_OPENING_HINT_SECONDS)
                        : HintAlpha(clock, SHIP_OPENING_HINT_SECONDS, SHIP_OPENING_END_SECONDS);
    struct Line {
        const char *text;
        float size;
        Color colour;
    };
    static const Line STORY[] = {
        {"Шаттл разбился. Для починки нужен кристалл.", 24.0f, TEXT_CYAN},
        {"Победи гигантского голема — кристалл у него.", 23.0f, TEXT_WHITE},
    };
    static const Line HINT[] = {
        {"Подсказка: не запоминай все клавиши.", 24.0f, TEXT_CYAN},
        {"Выбери нужную стрелку и нажми указанную на ней клавишу.", 23.0f, TEXT_WHITE},
        {"Двигаться можно только в одном направлении за раз.", 23.0f, TEXT_WHITE},
    };
    const Line *lines = first ? STORY : HINT;
    // These counts must match the lengths of STORY and HINT.
    int count = first ? 2 : 3;
    float widest = 0.0f;
    for (int i = 0; i < count; i++) widest = std::fmax(widest, MeasureTextEx(hudFont, lines[i].text, lines[i].size * k, 0.0f).x);
    // The width is the widest line plus 24k of padding on each side, capped at 920k. The height is
    // fixed for two or three lines.
    float width = std::fmin(widest + 48.0f * k, 920.0f * k), height = (first ? 76.0f : 104.0f) * k;
    // The panel is centred across the view with its bottom 18k above the view's bottom.
    Rectangle panel = {w * 0.5f - 0.5f * width, h - 18.0f * k - height, width, height};
    DrawRectangleRounded(panel, 0.18f, 8, Faded({21, 25, 29, 220}, alpha));
    for (int i = 0; i < count; i++)
        DrawCentred(lines[i].text, lines[i].size * k, panel.y + 12.0f * k + 30.0f * k * (float)i, lines[i].colour, w, alpha);
}

void ShipDrawTexts(const Ship &ship, const FollowCamera &camera, Vector3 player, float viewWidth, float viewHeight)
{
    // Draws nothing at all for a disabled ship.
    if (!ship.enabled) return;
    float w = viewWidth, h = viewHeight;
    Vector2 view = {w, h};
    // Every phase after the wreck returns here, so the crystal texts below appear only while the
    // ship is SHIP_WRECKED.
    switch (ship.phase) {
    case SHIP_DEPARTED:
        DrawVictory(w, h);
        return;
    case SHIP_LAUNCHING:
        DrawCentred("Взлёт", 28.0f, h - 55.0f, TEXT_WHITE, w);
        return;
    case SHIP_REPAIRED:
        DrawCentred("Шаттл готов", 30.0f, 22.0f, TEXT_CYAN, w);
        DrawCentred("Подойдите вплотную к люку", 20.0f, 59.0f, TEXT_WHITE, w);
        DrawMarker(ship, camera, player, "Люк", ShipHatchPoint(ship), TEXT_CYAN, view);
        return;
    case SHIP_WRECKED:
        break;
    }
    switch (ship.crystalState) {
    case SHIP_CRYSTAL_NONE:
        // With no crystal yet, the panels show only between the story start and the opening end.
        // Before that, nothing is drawn.
        if (ship.clock >= SHIP_OPENING_STORY_SECONDS && ship.clock < SHIP_OPENING_END_SECONDS)
            DrawOpeningHints(ship.clock, w, h);
        break;
    case SHIP_CRYSTAL_DROPPED:
        DrawCentred("Заберите кристалл", 30.0f, 22.0f, TEXT_PINK, w);
        DrawCentred("Подойдите вплотную, чтобы забрать", 20.0f, 59.0f, TEXT_WHITE, w);
        DrawMarker(ship, camera, player, "Кристалл", ship.crystal, TEXT_PINK, view);
        break;
    case SHIP_CRYSTAL_ATTRACTED:
    case SHIP_CRYSTAL_CARRIED:
        DrawCentred("Вернитесь к шаттлу", 30.0f, 22.0f, TEXT_CYAN, w);
        DrawCentred("Кристалл восстановит двигатель", 20.0f, 59.0f, TEXT_WHITE, w);
        DrawMarker(ship, camera, player, "Шаттл", ShipHatchPoint(ship), TEXT_CYAN, view);
        break;
    case SHIP_CRYSTAL_INSTALLING: {
        DrawCentred("Восстановление двигателя", 30.0f, 22.0f, TEXT_PINK, w);
        // A 180 × 4 px track, centred across the view, 64 px from its top.
        Rectangle bar = {w * 0.5f - 90.0f, 64.0f, 180.0f, 4.0f};
        DrawRectangleRounded(bar, 1.0f, 8, {24, 34, 43, 220});
        // The fraction of SHIP_FLIGHT_SECONDS spent installing, clamped to 0..1: half that time
        // fills 90 px.
        float fill = ClampSafe(ship.crystalTime / SHIP_FLIGHT_SECONDS, 0.0f, 1.0f);
        // A fill of zero width is not drawn.
        if (fill > 0.0f) DrawRectangleRounded({bar.x, bar.y, 180.0f * fill, bar.height}, 1.0f, 8, TEXT_PINK);
        break;
    }
    case SHIP_CRYSTAL_INSTALLED:
        break;
    }
}
