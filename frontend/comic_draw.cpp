// Drawing the opening comic's page: paper, title, the four panels with their captions, the hint
// line and the way on. Positions are on the 1280 x 720 reference canvas.
//
// Index
//   [SECTION] Illustration
//   [SECTION] Panels
//   [SECTION] Page
#include "frontend/comic.h"

#include "common/maths.h"
#include "frontend/menu_draw.h"

#include <cmath>
#include <cstdio>

// PAPER, INK and ACCENT are drawn at full opacity for the page and the panel tags, and through
// Alpha for content that fades in.
static constexpr Color PAPER = {237, 217, 178, 255};
static constexpr Color INK = {27, 32, 34, 255};
static constexpr Color ACCENT = {158, 65, 37, 255};

// [SECTION] Illustration

static void LoadArt(ComicArt &art)
{
    // The flag is set before loading, so a failed load is tried once rather than every frame.
    // ComicArtRelease clears it, so the next draw tries again.
    if (art.attempted) return;
    art.attempted = true;
    char path[2048];
    int written = snprintf(path, sizeof(path), "%sassets/comic/intro.png", GetApplicationDirectory());
    // A negative or too-large snprintf result means the path was cut short. The empty Texture2D
    // then fails IsTextureValid and takes the error path.
    Texture2D texture = written > 0 && written < (int)sizeof(path) ? LoadTexture(path) : Texture2D{};
    if (!IsTextureValid(texture)) {
        TraceLog(LOG_ERROR, "Opening comic illustration could not be loaded: %s", path);
        return;
    }
    // Mipmaps with trilinear filtering are used because each quadrant is drawn scaled into a panel
    // rectangle whose window size depends on the canvas scale.
    GenTextureMipmaps(&texture);
    SetTextureFilter(texture, TEXTURE_FILTER_TRILINEAR);
    art.texture = texture;
}

// Unloads only a valid texture. It then resets the whole record, including `attempted`, so a later
// ComicDraw loads the art again.
void ComicArtRelease(ComicArt &art)
{
    if (IsTextureValid(art.texture)) UnloadTexture(art.texture);
    art = ComicArt{};
}

// [SECTION] Panels

struct CaptionLine {
    const char *text;
    // Text size in canvas units, passed to MenuTextDraw.
    float size;
    // Draws the line in ACCENT instead of INK.
    bool accent;
};

struct Caption {
    CaptionLine lines[3];
    // Lines used out of three. Lines sit 25 units apart from 8 below the box top, so three lines
    // reach about 58 + 23 inside an 87-unit box.
    int count;
    // Box height in canvas units. CaptionDraw uses it to anchor the box 9 units above the panel's
    // bottom.
    float height;
    bool balloon;   // a speech-balloon tail toward the picture
};

// Indexed by panel number k, so it needs exactly COMIC_PANELS entries.
static const Caption CAPTIONS[COMIC_PANELS] = {
    {{{"Орбита грязевой планеты.", 22.0f, false}, {"До спокойного чаепития — одна кнопка.", 20.0f, false}}, 2, 64.0f, false},
    {{{"Опасная планета. Надо ждать подкрепление.", 21.0f, false},
      {"Высаживаться нельзя.", 21.0f, false},
      {"Выпью пока чаю...", 23.0f, false}},
     3,
     87.0f,
     true},
    {{{"Ой, не ту кнопку нажал.", 26.0f, true}}, 1, 49.0f, true},
    {{{"Шлюз открыт. Шаттл отстыкован.", 22.0f, false}, {"Следующая остановка — грязь.", 21.0f, false}}, 2, 64.0f, false},
};

// Multiplies the colour's own alpha by a factor clamped to 0..1. For example, a = 1.7 acts as 1,
// and a colour with alpha 100 at a = 0.5 ends near 50.
static Color Alpha(Color c, float a) { return Fade(c, ClampSafe(a, 0.0f, 1.0f) * (float)c.a / 255.0f); }

static void Box(const MenuCanvas &c, Rectangle r, Color colour) { DrawRectangleRec(MenuRectToWindow(c, r), colour); }

static void Outline(const MenuCanvas &c, Rectangle r, float width, Color colour)
{
    // The outline width is scaled by c.s so it keeps its canvas-space thickness at any window
    // size.
    DrawRectangleLinesEx(MenuRectToWindow(c, r), width * c.s, colour);
}

// Draws in this order: an ink shadow offset by 3, the ink tail, the inset paper tail, the paper
// box, the outline, a paper strip where the tail meets the box, and then the text. This order
// gives the tail an ink border and lets it open into the box.
static void CaptionDraw(const MenuCanvas &c, int k, Rectangle frame, float alpha)
{
    const Caption &caption = CAPTIONS[k];
    // Anchored to the panel's lower left and 580 wide inside the 600-wide frame. For panel 0 (y
    // 67, height 288) with height 64, box.y = 67 + 288 - 9 - 64 = 282.
    Rectangle box = {frame.x + 10.0f, frame.y + frame.height - 9.0f - caption.height, 580.0f, caption.height};
    Box(c, {box.x + 3.0f, box.y + 3.0f, box.width, box.height}, Alpha(INK, alpha));
    if (caption.balloon) {
        // The tail rises from the box toward whoever speaks in the picture.
        Vector2 a = MenuToWindow(c, {box.x + 70.0f, box.y + 1.0f});
        Vector2 b = MenuToWindow(c, {box.x + 104.0f, box.y + 1.0f});
        Vector2 tip = MenuToWindow(c, {box.x + 58.0f, box.y - 24.0f});
        DrawTriangle(a, tip, b, Alpha(INK, alpha));
        Vector2 ia = MenuToWindow(c, {box.x + 73.0f, box.y + 3.0f});
        Vector2 ib = MenuToWindow(c, {box.x + 100.0f, box.y + 3.0f});
        Vector2 itip = MenuToWindow(c, {box.x + 61.0f, box.y - 19.0f});
        // Inset by about 3 units from the ink triangle, so the ink shows as the tail's border.
        DrawTriangle(ia, itip, ib, Alpha(PAPER, alpha));
    }
    Box(c, box, Alpha(PAPER, alpha));
    Outline(c, box, 2.0f, Alpha(INK, alpha));
    if (caption.balloon) {
        // The paper of the tail runs into the box across its outline.
        Box(c, {box.x + 73.5f, box.y - 0.5f, 26.0f, 3.0f}, Alpha(PAPER, alpha));
    }
    for (int i = 0; i < caption.count; i++) {
        const CaptionLine &line = caption.lines[i];
        // Each line sits 25 canvas units below the previous one, whatever its text size.
        MenuTextDraw(c, line.text, {box.x + 22.0f, box.y + 8.0f + 25.0f * (float)i}, line.size,
                     Alpha(line.accent ? ACCENT : INK, alpha));
    }
}

// Places panel k in a 2×2 grid, with k%2 as the column and k/2 as the row; k = 3 gives x = 646, y
// = 367. It draws the shadow, the panel paper and a dot grid whose odd rows are offset by 3. The
// picture and caption appear only for panels up to the current one, and the number tag is always
// drawn.
static void PanelDraw(const MenuCanvas &c, const ComicState &comic, int k, ComicArt *art)
{
    Rectangle frame = {34.0f + 612.0f * (float)(k % 2), 67.0f + 300.0f * (float)(k / 2), 600.0f, 288.0f};
    Box(c, {frame.x + 4.0f, frame.y + 4.0f, frame.width, frame.height}, {69, 56, 43, 100});
    Box(c, frame, {218, 197, 160, 255});
    for (int row = 0; row < 21; row++)
        for (int col = 0; col < 43; col++) {
            Vector2 at = {frame.x + 6.0f + 14.0f * (float)col + (row % 2 ? 3.0f : 0.0f), frame.y + 7.0f + 13.0f * (float)row};
            DrawCircleV(MenuToWindow(c, at), 0.7f * c.s, {156, 121, 105, 68});
        }

    if (k <= comic.panel) {
        // Earlier panels use t = 30, so they show fully faded in.
        float t = k == comic.panel ? ComicTime(comic) : 30.0f;
        // The picture fades in over 1.5 s. The caption starts at t = 1 and takes another 1.5 s, so
        // both are full from t = 2.5.
        float picture = Smoothstep(std::fmin(1.0f, t / 1.5f));
        Rectangle window = MenuRectToWindow(c, frame);
        // The scissor is rounded outward in window pixels (floor the origin, ceil the size), and
        // it also clips the caption's tail to the frame.
        BeginScissorMode((int)std::floor(window.x), (int)std::floor(window.y), (int)std::ceil(window.width),
                         (int)std::ceil(window.height));
        bool drawn = false;
        if (art && IsTextureValid(art->texture)) {
            // One texture holds the four panels as 2×2 quadrants in the same layout as the page.
            // Each source is inset 5 texels per side, and its height is cut to the frame's 288/600
            // ratio so the picture is cropped, not stretched. For a 2048² texture: width 1014,
            // height min(1014, 486.72).
            float qw = 0.5f * (float)art->texture.width, qh = 0.5f * (float)art->texture.height;
            Rectangle source = {qw * (float)(k % 2) + 5.0f, qh * (float)(k / 2) + 5.0f, qw - 10.0f, qh - 10.0f};
            source.height = std::fmin(source.height, source.width * frame.height / frame.width);
            // A texture smaller than 10 texels per quadrant yields an empty source and falls back
            // to the placeholder.
            if (source.width > 0.0f && source.height > 0.0f) {
                DrawTexturePro(art->texture, source, window, {0.0f, 0.0f}, 0.0f, Fade(WHITE, picture));
                drawn = true;
            }
        }
        if (!drawn) {
            Box(c, frame, Alpha(INK, picture));
            MenuTextDraw(c, "Иллюстрация недоступна", {frame.x + 24.0f, frame.y + 76.0f}, 25.0f, Alpha(PAPER, picture));
        }
        if (t >= 1.0f) CaptionDraw(c, k, frame, Smoothstep(std::fmin(1.0f, (t - 1.0f) / 1.5f)));
        EndScissorMode();
    }

    char number[16];
    // %02d gives "01" to "04". The tag is the text width plus 7 units of padding on each side.
    snprintf(number, sizeof(number), "%02d", k + 1);
    float width = MenuTextWidth(number, 20.0f);
    Rectangle tag = {frame.x + 10.0f, frame.y + 10.0f, width + 14.0f, 26.0f};
    Box(c, tag, PAPER);
    Outline(c, tag, 2.0f, INK);
    MenuTextDraw(c, number, {tag.x + 7.0f, tag.y + 3.0f}, 20.0f, INK);
}

// [SECTION] Page

static void PageDraw(const ComicState &comic, bool gamepadMode, ComicArt *art, Vector2 pointer);

void ComicDraw(const ComicState &comic, bool gamepadMode, ComicArt *art, Vector2 pointer)
{
    // Art may be null. The load runs at most once per ComicArt until it is released.
    if (art) LoadArt(*art);
    // The balloon tails are wound as the art needs, not as culling wants.
    MenuDrawBegin();
    PageDraw(comic, gamepadMode, art, pointer);
    MenuDrawEnd();
}

static void PageDraw(const ComicState &comic, bool gamepadMode, ComicArt *art, Vector2 pointer)
{
    MenuCanvas c = MenuWindowCanvas();
    ClearBackground({19, 24, 27, 255});
    Box(c, {18.0f, 12.0f, 1244.0f, 696.0f}, PAPER);
    for (int i = 0; i < 140; i++) {
        // Speckle positions come from the index modulo the page size, so they are the same every
        // frame without random state. For example, i = 1 gives (359, 155).
        Vector2 at = {(float)((337 * i) % 1234 + 22), (float)((139 * i) % 686 + 16)};
        DrawCircleV(MenuToWindow(c, at), 0.6f * c.s, {116, 87, 58, 36});
    }
    MenuTextDraw(c, "НЕ ТА КНОПКА", {34.0f, 19.0f}, 33.0f, INK);
    MenuTextDraw(c, "GLORVENT  /  ПРОЛОГ", {870.0f, 28.0f}, 20.0f, ACCENT);
    DrawLineEx(MenuToWindow(c, {34.0f, 58.0f}), MenuToWindow(c, {1246.0f, 58.0f}), 2.0f * c.s, INK);

    for (int k = 0; k < COMIC_PANELS; k++) PanelDraw(c, comic, k, art);

    // Decides the hint wording and whether the Next button or the progress marks are drawn.
    bool ready = ComicFinalReady(comic);
    const char *hint = ready ? (gamepadMode ? "A — далее   /   B — пропустить" : "Enter / Пробел — далее   /   Esc — пропустить")
                             : (gamepadMode ? "Кадры появляются автоматически   /   B — пропустить"
                                            : "Кадры появляются автоматически   /   Esc — пропустить");
    MenuTextDraw(c, hint, {36.0f, 675.0f}, 18.0f, INK);

    if (ready) {
        Vector2 p = MenuToCanvas(c, pointer);
        Rectangle r = COMIC_NEXT_RECT;
        // Hover is shown only in mouse mode, for a finite canvas point, using half-open bounds.
        bool over = !gamepadMode && IsFinite(p) && p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
        Box(c, r, over ? ACCENT : INK);
        MenuTextDraw(c, "Далее", {1110.0f, 670.0f}, 25.0f, PAPER);
        return;
    }
    float time = ComicTime(comic);
    // One mark per panel, filled for panels reached so far. The current panel's mark also fills
    // with ACCENT over 3 s (time 1.5 fills 16 of 32 units), except on the last panel.
    for (int i = 0; i < COMIC_PANELS; i++) {
        Rectangle mark = {1070.0f + 42.0f * (float)i, 679.0f, 32.0f, 6.0f};
        Box(c, mark, i <= comic.panel ? INK : Color{179, 153, 116, 255});
        if (i == comic.panel && i < COMIC_PANELS - 1)
            Box(c, {mark.x, mark.y, mark.width * ClampSafe(time / 3.0f, 0.0f, 1.0f), mark.height}, ACCENT);
    }
}
