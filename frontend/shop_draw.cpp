// The shop screen: the field workshop's cards on the menus' backdrop.
//
// Index
//   [SECTION] Primitives
//   [SECTION] Pictograms
//   [SECTION] Screen
#include "frontend/shop_draw.h"

#include "common/maths.h"
#include "frontend/menu_draw.h"

#include <cmath>
#include <cstdio>

// Ink colours for the shop's texts; WHITE_INK also tints highlights and pictogram details.
static constexpr Color TITLE = {242, 230, 207, 255};
static constexpr Color MUTED = {166, 149, 127, 255};
static constexpr Color WHITE_INK = {245, 245, 245, 255};

// [SECTION] Primitives
// Everything in canvas coordinates, mapped through the window's canvas.

static MenuCanvas canvas;

// Every helper here reads the file's canvas, which ShopDraw sets first each frame;
// ShopDrawEyeCoin, callable from outside, draws with whichever canvas was set last.
static Vector2 At(float x, float y) { return MenuToWindow(canvas, {x, y}); }
static float Px(float v) { return v * canvas.s; }
// The opacity is clamped so computed values, such as the pulsing ring's, stay within 0..1.
static Color Alpha(Color c, float opacity) { return Fade(c, ClampSafe(opacity, 0.0f, 1.0f)); }

static void Line(float x0, float y0, float x1, float y1, float width, Color c) { DrawLineEx(At(x0, y0), At(x1, y1), Px(width), c); }
static void Circle(float x, float y, float r, Color c) { DrawCircleV(At(x, y), Px(r), c); }
static void Ring(float x, float y, float inner, float outer, float from, float to, int segments, Color c)
{
    DrawRing(At(x, y), Px(inner), Px(outer), from, to, segments, c);
}
static void Box(float x, float y, float w, float h, Color c) { DrawRectangleRec(MenuRectToWindow(canvas, {x, y, w, h}), c); }
static void Rounded(float x, float y, float w, float h, float roundness, int segments, Color c)
{
    DrawRectangleRounded(MenuRectToWindow(canvas, {x, y, w, h}), roundness, segments, c);
}
static void Triangle(Vector2 a, Vector2 b, Vector2 c, Color col) { DrawTriangle(At(a.x, a.y), At(b.x, b.y), At(c.x, c.y), col); }

// A heart is two overlapping circles above a downward triangle, all scaled by size around (x, y).
static void Heart(float x, float y, float size, Color c)
{
    Circle(x - 0.33f * size, y - 0.14f * size, 0.43f * size, c);
    Circle(x + 0.33f * size, y - 0.14f * size, 0.43f * size, c);
    Triangle({x - 0.73f * size, y}, {x, y + 0.9f * size}, {x + 0.73f * size, y}, c);
}

// The coin is layered: a shadow shifted below, the rim, the face, a lighter inner disc, a dark
// vertical ellipse and a small glint, all in canvas units scaled by r.
void ShopDrawEyeCoin(Vector2 centre, float r)
{
    float x = centre.x, y = centre.y;
    Circle(x, y + 0.12f * r, r, {80, 45, 17, 255});
    Circle(x, y, r, {191, 116, 38, 255});
    Circle(x, y, 0.79f * r, {246, 188, 74, 255});
    Circle(x - 0.12f * r, y - 0.1f * r, 0.54f * r, {255, 218, 129, 255});
    DrawEllipseV(At(x + 0.1f * r, y), Px(0.16f * r), Px(0.39f * r), {129, 75, 25, 255});
    Circle(x - 0.28f * r, y - 0.36f * r, 0.18f * r, {255, 242, 194, 255});
}

// [SECTION] Pictograms

static void Pictogram(int id, float a, float b, Color accent, float time)
{
    // (a, b) is the pictogram's centre; an id with no case draws nothing.
    switch (id) {
    case SHOP_COINS:
        ShopDrawEyeCoin({a - 5.0f, b + 4.0f}, 10.0f);
        ShopDrawEyeCoin({a + 5.0f, b - 5.0f}, 10.0f);
        Line(a + 12.0f, b + 7.0f, a + 12.0f, b + 16.0f, 2.0f, accent);
        Line(a + 8.0f, b + 12.0f, a + 16.0f, b + 12.0f, 2.0f, accent);
        break;
    case SHOP_SPEED:
        Rounded(a - 8.0f, b - 12.0f, 13.0f, 20.0f, 0.35f, 5, accent);
        Rounded(a - 8.0f, b + 2.0f, 23.0f, 9.0f, 0.6f, 5, accent);
        Line(a - 17.0f, b - 4.0f, a - 11.0f, b - 4.0f, 2.0f, accent);
        Line(a - 20.0f, b + 2.0f, a - 12.0f, b + 2.0f, 2.0f, accent);
        Line(a - 12.0f, b + 15.0f, a + 11.0f, b + 15.0f, 2.0f, Alpha(accent, 0.45f));
        break;
    case SHOP_HEALTH:
        Heart(a, b - 3.0f, 17.0f, accent);
        Heart(a - 3.0f, b - 6.0f, 8.0f, Alpha(WHITE_INK, 0.2f));
        break;
    case SHOP_REGEN:
        Heart(a, b - 2.0f, 12.0f, accent);
        Ring(a, b, 18.0f, 20.0f, 30.0f, 285.0f, 28, accent);
        Triangle({a - 19.0f, b + 4.0f}, {a - 11.0f, b + 3.0f}, {a - 15.0f, b + 12.0f}, accent);
        break;
    case SHOP_REVIVE:
        Ring(a, b, 17.0f, 20.0f, 45.0f, 325.0f, 32, accent);
        Triangle({a + 9.0f, b - 18.0f}, {a + 11.0f, b - 8.0f}, {a + 20.0f, b - 15.0f}, accent);
        Line(a, b - 10.0f, a, b + 9.0f, 3.0f, accent);
        Line(a - 8.0f, b - 1.0f, a + 8.0f, b - 1.0f, 3.0f, accent);
        break;
    case SHOP_BINDINGS: {
        Color mark = {43, 36, 33, 255};
        Rounded(a - 19.0f, b - 11.0f, 17.0f, 19.0f, 0.25f, 4, accent);
        Rounded(a + 2.0f, b - 6.0f, 17.0f, 19.0f, 0.25f, 4, Alpha(accent, 0.65f));
        Line(a - 11.0f, b - 5.0f, a - 11.0f, b + 2.0f, 2.0f, mark);
        Line(a + 8.0f, b - 1.0f, a + 13.0f, b - 1.0f, 2.0f, mark);
        Line(a + 11.0f, b - 1.0f, a + 11.0f, b + 6.0f, 2.0f, mark);
        break;
    }
    case SHOP_REPEL:
        Circle(a, b, 5.0f, accent);
        Ring(a, b, 10.0f, 12.0f, 0.0f, 360.0f, 28, Alpha(accent, 0.85f));
        // The outer ring's opacity pulses between 0.4 and 0.7, one cycle every π seconds.
        Ring(a, b, 18.0f, 19.5f, 0.0f, 360.0f, 36, Alpha(accent, 0.55f + 0.15f * std::sin(2.0f * time)));
        for (int k = 0; k < 4; k++) {
            // Four ticks at 0°, 90°, 180° and 270°, each running from radius 22 to 26.
            float angle = (float)k * 0.5f * PI;
            float cx = std::cos(angle), cy = std::sin(angle);
            Line(a + 22.0f * cx, b + 22.0f * cy, a + 26.0f * cx, b + 26.0f * cy, 2.0f, accent);
        }
        break;
    case SHOP_DRONE:
        Circle(a, b + 2.0f, 18.0f, {19, 26, 29, 255});
        Circle(a, b - 1.0f, 16.0f, {205, 216, 213, 255});
        Rounded(a - 16.0f, b - 6.0f, 32.0f, 12.0f, 0.7f, 8, {36, 47, 49, 255});
        Circle(a + 3.0f, b, 6.0f, accent);
        Circle(a + 2.0f, b - 2.0f, 3.0f, {219, 252, 250, 255});
        Line(a - 7.0f, b - 12.0f, a + 1.0f, b - 13.0f, 2.0f, WHITE_INK);
        Line(a - 8.0f, b + 22.0f, a + 8.0f, b + 22.0f, 2.0f, Alpha(accent, 0.5f));
        break;
    case SHOP_MAGNET:
        // A half ring forms the magnet's bow; the two boxes below stand on its ends at ±12..20,
        // with lighter caps above.
        Ring(a, b, 12.0f, 20.0f, 0.0f, 180.0f, 24, accent);
        Box(a - 20.0f, b - 14.0f, 8.0f, 15.0f, accent);
        Box(a + 12.0f, b - 14.0f, 8.0f, 15.0f, accent);
        Box(a - 20.0f, b - 18.0f, 8.0f, 7.0f, WHITE_INK);
        Box(a + 12.0f, b - 18.0f, 8.0f, 7.0f, WHITE_INK);
        break;
    default:
        break;
    }
}

// [SECTION] Screen

static bool Over(Vector2 p, Rectangle r) { return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height; }

// Refusal red, shared by the buy button's outline and the wallet's frame.
static constexpr Color REFUSAL = {226, 96, 74, 255};

static void Card(const ShopState *state, uint64_t wallet, int id, float time, Vector2 pointer, const ShopRefusal &refusal)
{
    // The accent colour comes from the upgrade's three stored bytes, fully opaque.
    const ShopUpgrade &u = SHOP_UPGRADES[id];
    Color accent = {u.accent[0], u.accent[1], u.accent[2], 255};
    Rectangle card = ShopCardRect(id), buy = ShopBuyRect(id);
    float x = card.x, y = card.y;
    int level = ShopLevel(state, id), max = ShopMaxLevel(id);
    uint64_t price = ShopPrice(state, id);
    // A price of 0 marks an upgrade at its maximum, so it is never affordable; only an affordable
    // button takes hover.
    bool affordable = price > 0 && wallet >= price;
    bool hovered = affordable && Over(pointer, buy);

    Rounded(x, y + 5.0f, card.width, card.height, 0.08f, 8, {10, 9, 8, 90});
    // The card's frame takes the accent while its buy button is hovered.
    MenuPanelDraw(canvas, card, {51, 41, 34, 255}, hovered ? Alpha(accent, 0.8f) : Color{101, 79, 56, 255}, 23 + 127 * id, 4.0f);
    Line(x + 14.0f, y + 2.0f, x + 372.0f, y + 2.0f, 1.0f, {139, 105, 66, 100});

    Circle(x + 35.0f, y + 37.0f, 26.0f, {31, 28, 27, 255});
    Ring(x + 35.0f, y + 37.0f, 25.0f, 26.0f, 0.0f, 360.0f, 32, Alpha(accent, 0.24f));
    Pictogram(id, x + 35.0f, y + 37.0f, accent, time);

    // text is reused in turn for the level line, the description's first line and the button
    // label.
    char text[96], line2[96];
    MenuTextDraw(canvas, u.name, {x + 69.0f, y + 9.0f}, 23.0f, TITLE);
    snprintf(text, sizeof(text), "УРОВЕНЬ %d / %d", level, max);
    MenuTextDraw(canvas, text, {x + 70.0f, y + 37.0f}, 16.0f, MUTED);
    Line(x + 16.0f, y + 61.0f, x + 372.0f, y + 61.0f, 1.0f, {88, 69, 49, 255});
    ShopDescribe(state, id, text, sizeof(text), line2, sizeof(line2));
    MenuTextDraw(canvas, text, {x + 17.0f, y + 68.0f}, 21.0f, level > 0 ? accent : TITLE);
    MenuTextDraw(canvas, line2, {x + 17.0f, y + 95.0f}, 16.0f, MUTED);

    // The level bar splits 190 units among the levels, each segment 4 shorter for a gap: a maximum
    // of 5 gives 38-wide slots drawn 34 wide.
    float w = 190.0f / (float)max;
    for (int j = 0; j < max; j++) {
        bool bought = j < level;
        Rounded(x + 16.0f + (float)j * w, y + 125.0f, w - 4.0f, 16.0f, 0.3f, 4, bought ? accent : Color{28, 26, 23, 255});
        if (bought) Rounded(x + 17.0f + (float)j * w, y + 126.0f, w - 6.0f, 4.0f, 0.5f, 4, Alpha(WHITE_INK, 0.16f));
    }

    // Fill choice: maxed, affordable (lighter when hovered) or out of reach.
    Color fill = price == 0 ? Color{43, 47, 38, 255}
                 : affordable ? (hovered ? Color{196, 141, 71, 255} : Color{173, 118, 53, 255})
                              : Color{40, 34, 29, 255};
    Color outline = affordable ? Color{218, 164, 87, 255} : Color{89, 71, 49, 255};
    // Only the refused card shakes and reddens; every other card gets sign 0.
    float sign = refusal.card == id ? ClampSafe(refusal.sign, 0.0f, 1.0f) : 0.0f;
    if (sign > 0.0f) {
        // The shift moves only the drawn button; hover was already tested against its resting
        // place.
        buy.x += refusal.shake;
        outline = ColorLerp(outline, REFUSAL, sign);
    }
    MenuPanelDraw(canvas, buy, fill, outline, 140 + 51 * id, 2.0f);
    if (price == 0) {
        MenuTextCentred(canvas, "Максимум", buy, 18.0f, {158, 181, 130, 255});
    } else if (sign > 0.0f && wallet < price) {
        snprintf(text, sizeof(text), "Не хватает %llu", (unsigned long long)(price - wallet));
        MenuTextCentred(canvas, text, buy, 18.0f, ColorLerp({158, 139, 115, 255}, {255, 176, 150, 255}, sign));
    } else {
        snprintf(text, sizeof(text), affordable ? "Купить за %llu" : "Нужно %llu", (unsigned long long)price);
        MenuTextCentred(canvas, text, buy, 18.0f, affordable ? Color{31, 24, 19, 255} : Color{158, 139, 115, 255});
    }
}

void ShopDraw(const ShopState *state, uint64_t wallet, float time, Vector2 pointer, ShopRefusal refusal)
{
    // The canvas must be set before anything else here, since every primitive maps through it.
    canvas = MenuWindowCanvas();
    MenuDrawBegin();
    MenuBackdropDraw();
    MenuAtmosphereDraw(time);

    MenuTextDraw(canvas, "GLORVENT  /  ПОЛЕВАЯ МАСТЕРСКАЯ", {45.0f, 21.0f}, 17.0f, {185, 151, 104, 255});
    MenuTextDraw(canvas, "Магазин улучшений", {44.0f, 45.0f}, 43.0f, TITLE);

    // The wallet that could not pay flashes with the refusal.
    float flash = refusal.card >= 0 ? ClampSafe(refusal.sign, 0.0f, 1.0f) : 0.0f;
    MenuPanelDraw(canvas, {994.0f, 43.0f, 242.0f, 63.0f}, {23, 20, 18, 255}, ColorLerp({132, 95, 52, 255}, REFUSAL, flash),
                  92, 3.0f);
    ShopDrawEyeCoin({1024.0f, 74.0f}, 14.0f);
    char text[32];
    snprintf(text, sizeof(text), "%llu", (unsigned long long)wallet);
    float width = MenuTextWidth(text, 29.0f);
    // A long amount shrinks to fit 172 units: a width of 215 gives 29 × 172 / 215 ≈ 23.2.
    MenuTextDraw(canvas, text, {1050.0f, 52.0f}, width > 172.0f ? 29.0f * 172.0f / width : 29.0f,
                 ColorLerp({255, 208, 115, 255}, {255, 132, 104, 255}, flash));
    MenuTextDraw(canvas, "глаз-монет", {1051.0f, 82.0f}, 15.0f, MUTED);
    Line(44.0f, 129.0f, 1236.0f, 129.0f, 1.0f, {99, 74, 51, 255});

    // Cards are drawn in id order, each placed by ShopCardRect.
    for (int id = 0; id < SHOP_UPGRADE_COUNT; id++) Card(state, wallet, id, time, pointer, refusal);

    // The back button lightens under the pointer, whatever the wallet holds.
    bool back = Over(pointer, SHOP_BACK_RECT);
    MenuPanelDraw(canvas, SHOP_BACK_RECT, back ? Color{114, 102, 79, 255} : Color{85, 76, 61, 255}, {176, 155, 119, 255}, 819, 3.0f);
    MenuTextCentred(canvas, "Назад", SHOP_BACK_RECT, 25.0f, TITLE);
    // Closes the frame opened by MenuDrawBegin above.
    MenuDrawEnd();
}
