// Player HUD: resources and drawing.
//
// Index
//   [SECTION] Resources
//   [SECTION] Drawing helpers
//   [SECTION] Key glyphs
//   [SECTION] Binding cluster
//   [SECTION] Hearts
//   [SECTION] Coins and level clock
//   [SECTION] Silhouette
//   [SECTION] HUD
#include "hud/hud_draw.h"
#include "hud/eye_coins_draw.h"
#include "raymath.h"
#include "render/astronaut_view.h"

#include "rlgl.h"

#include <cmath>

// [SECTION] Resources

Font hudFont = {};
// The HUD's fragment shader. It is loaded in HudLoad, and everything drawn between HudBegin and
// HudEnd goes through it. The vertex stage is raylib's default, because HudLoad passes nullptr for
// it.
static Shader hudShader = {};
// A value of -1 means the uniform was not found. HudBegin then skips setting it, and HudUnload
// puts it back to -1.
static int hudOpacityLoc = -1;

// Multiplies the texture sample, the diffuse colour and the vertex colour, then scales only the
// alpha by hudOpacity. That one uniform fades every HUD shape and glyph together.
static const char *const HUD_FS =
    "#version 330\nin vec2 fragTexCoord; in vec4 fragColor; out vec4 finalColor;\n"
    "uniform sampler2D texture0; uniform vec4 colDiffuse; uniform float hudOpacity;\n"
    "void main(){ finalColor=texture(texture0,fragTexCoord)*colDiffuse*fragColor; finalColor.a*=hudOpacity; }\n";

// Fills `out` with printable ASCII 32..126 (95 codepoints), then 1024..1119 (96), then three
// single codepoints: 194 in all. The array must hold at least that many, and the return value is
// how many were written.
int HudFontCodepoints(int out[HUD_CODEPOINT_COUNT])
{
    int n = 0;
    for (int c = 32; c <= 126; c++) out[n++] = c;
    for (int c = 1024; c <= 1119; c++) out[n++] = c;
    out[n++] = 8212;
    out[n++] = 8211;
    out[n++] = 215;
    return n;
}

// Loads the font, then the opacity shader. If either step fails, it logs, leaves the globals empty
// and returns false, so a false result never leaves a half-loaded HUD behind.
bool HudLoad(const char *fontPath)
{
    int codepoints[HUD_CODEPOINT_COUNT];
    int count = HudFontCodepoints(codepoints);
    hudFont = LoadFontEx(fontPath, HUD_FONT_SIZE, codepoints, count);
    // raylib falls back to its default font when loading fails.
    if (!IsFontValid(hudFont) || hudFont.texture.id == GetFontDefault().texture.id) {
        TraceLog(LOG_ERROR, "Could not load the binding font: %s", fontPath);
        // Emptying the font keeps HudUnload off raylib's default font, and makes GlyphCentred draw
        // nothing, because its glyph table is null.
        hudFont = {};
        return false;
    }
    // Glyphs are drawn at sizes other than HUD_FONT_SIZE (for example 36, 50, or the fitted
    // readout size), so bilinear filtering smooths the scaling.
    SetTextureFilter(hudFont.texture, TEXTURE_FILTER_BILINEAR);

    hudShader = LoadShaderFromMemory(nullptr, HUD_FS);
    // The location is queried only on a valid shader. An invalid shader or a missing uniform both
    // end in the failure branch below.
    hudOpacityLoc = IsShaderValid(hudShader) ? GetShaderLocation(hudShader, "hudOpacity") : -1;
    if (!IsShaderValid(hudShader) || hudOpacityLoc < 0) {
        TraceLog(LOG_ERROR, "Player HUD opacity shader failed to compile or lost its uniform.");
        // The font loaded above is already valid here, so HudUnload frees it as well as the
        // shader.
        HudUnload();
        return false;
    }
    return true;
}

// Frees only what HudLoad made. It never unloads raylib's default font texture. Because it zeroes
// every global afterwards, calling it again, or before any load, does nothing.
void HudUnload()
{
    if (hudFont.texture.id != 0 && hudFont.texture.id != GetFontDefault().texture.id) UnloadFont(hudFont);
    if (hudShader.id != 0 && IsShaderValid(hudShader)) UnloadShader(hudShader);
    hudFont = {};
    hudShader = {};
    hudOpacityLoc = -1;
}

void HudBegin(float opacity)
{
    // Clamps to [0, 1]. Writing the test as `!(opacity > 0)` also sends NaN to 0. For example, 1.4
    // becomes 1 and -0.2 becomes 0.
    float o = !(opacity > 0.0f) ? 0.0f : (opacity > 1.0f ? 1.0f : opacity);
    // The uniform has to be set before shader mode starts, so that this frame's value is the one
    // the draws use.
    if (hudOpacityLoc >= 0) SetShaderValue(hudShader, hudOpacityLoc, &o, SHADER_UNIFORM_FLOAT);
    BeginShaderMode(hudShader);
}

// Closes the shader mode opened by HudBegin. Every HudBegin needs exactly one HudEnd.
void HudEnd() { EndShaderMode(); }

// [SECTION] Drawing helpers


static Color Faded(Color c, float share)
{
    // Scales the alpha by `share`, clamped to [0, 1], and rounds it. For example, alpha 200 with
    // share 0.5 gives 100, and a share of 3 keeps 200.
    float a = (float)c.a * (share < 0.0f ? 0.0f : (share > 1.0f ? 1.0f : share));
    return {c.r, c.g, c.b, (unsigned char)std::lround(a)};
}


// A triangle with a colour per corner, in whatever winding: the order is fixed here so the
// back-face culling of rlgl never drops it.
static void Tri(Vector2 a, Color ca, Vector2 b, Color cb, Vector2 c, Color cc)
{
    // This is the z of the cross product ab × ac. When it is positive, b and c swap along with
    // their colours, so every triangle is emitted with a non-positive cross. For example, a(0,0),
    // b(1,0), c(0,1) gives 1, so the triangle is sent as a, c, b.
    float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (cross > 0.0f) {
        Vector2 v = b;
        b = c;
        c = v;
        Color k = cb;
        cb = cc;
        cc = k;
    }
    rlBegin(RL_TRIANGLES);
    rlColor4ub(ca.r, ca.g, ca.b, ca.a);
    rlVertex2f(a.x, a.y);
    rlColor4ub(cb.r, cb.g, cb.b, cb.a);
    rlVertex2f(b.x, b.y);
    rlColor4ub(cc.r, cc.g, cc.b, cc.a);
    rlVertex2f(c.x, c.y);
    rlEnd();
}

// The single-colour form: the same colour at all three corners.
static void Tri(Vector2 a, Vector2 b, Vector2 c, Color color) { Tri(a, color, b, color, c, color); }

// A closed outline with mitred corners, so translucent strokes do not double up at the joins.
static void OutlineClosed(const Vector2 *p, int n, float thick, Color color)
{
    // Offsets live in a fixed array, so a polygon with fewer than 3 or more than 16 points draws
    // nothing at all.
    constexpr int CAPACITY = 16;
    if (n < 3 || n > CAPACITY) return;
    Vector2 offset[CAPACITY];
    for (int i = 0; i < n; i++) {
        // The modulo wraps the neighbours, so the last point joins the first and the outline
        // closes.
        Vector2 prev = p[(i + n - 1) % n], here = p[i], next = p[(i + 1) % n];
        Vector2 e1 = {here.x - prev.x, here.y - prev.y}, e2 = {next.x - here.x, next.y - here.y};
        float l1 = std::sqrt(e1.x * e1.x + e1.y * e1.y), l2 = std::sqrt(e2.x * e2.x + e2.y * e2.y);
        // Left-hand unit normals of the incoming and outgoing edges. A zero-length edge gives a
        // zero normal, which keeps the division from going by zero.
        Vector2 n1 = l1 > 0.0f ? Vector2{-e1.y / l1, e1.x / l1} : Vector2{0.0f, 0.0f};
        Vector2 n2 = l2 > 0.0f ? Vector2{-e2.y / l2, e2.x / l2} : Vector2{0.0f, 0.0f};
        // The mitre direction bisects the two normals. If they cancel, because an edge doubles
        // straight back, it falls back to the incoming normal.
        Vector2 m = Vector2Add(n1, n2);
        float lm = std::sqrt(m.x * m.x + m.y * m.y);
        m = lm > 0.0f ? Vector2Scale(m, 1.0f / lm) : n1;
        // Sharp corners would throw long spikes; their mitre is capped at 2.5 half-widths.
        float cosine = std::fmax(m.x * n1.x + m.y * n1.y, 0.4f);
        // The offset length is half the thickness divided by the cosine. With thick 2 it is 1 on a
        // straight run, about 1.41 at a right angle, and at most 2.5 once the cosine is floored at
        // 0.4.
        offset[i] = Vector2Scale(m, 0.5f * thick / cosine);
    }
    // Each edge becomes a quad between its two ends' inner and outer offset points, split into two
    // triangles. Neighbouring quads share their corner points, so nothing is drawn twice.
    for (int i = 0; i < n; i++) {
        int j = (i + 1) % n;
        Vector2 a0 = Vector2Add(p[i], offset[i]), a1 = Vector2Add(p[i], Vector2Scale(offset[i], -1.0f));
        Vector2 b0 = Vector2Add(p[j], offset[j]), b1 = Vector2Add(p[j], Vector2Scale(offset[j], -1.0f));
        Tri(a0, a1, b1, color);
        Tri(a0, b1, b0, color);
    }
}

// Draws one codepoint of the interface font centred on its visible ink, not its line box.
static void GlyphCentred(int codepoint, Vector2 centre, float size, Color color)
{
    // After a failed load, the font has no glyph table and nothing is drawn.
    if (hudFont.glyphs == nullptr || hudFont.recs == nullptr || hudFont.baseSize <= 0) return;
    int index = GetGlyphIndex(hudFont, codepoint);
    float scale = size / (float)hudFont.baseSize;
    Rectangle rec = hudFont.recs[index];
    GlyphInfo glyph = hudFont.glyphs[index];
    // offsetX/offsetY place the ink inside the glyph's box, so subtracting offset plus half the
    // ink size centres the ink. For example, with base 36, size 18, offsetX 4 and width 20, x
    // moves left by (4 + 10) × 0.5 = 7.
    Vector2 at = {centre.x - ((float)glyph.offsetX + 0.5f * rec.width) * scale,
                  centre.y - ((float)glyph.offsetY + 0.5f * rec.height) * scale};
    DrawTextCodepoint(hudFont, codepoint, at, size, color);
}

// [SECTION] Key glyphs

static constexpr Color GLYPH_SHADOW = {17, 22, 23, 255};

// A key as the player's device shows it: its letter, or the gamepad's D-pad direction or face.
static void DrawKey(int key, Vector2 c, float size, Color color, bool gamepad)
{
    // Key i uses the i-th letter of this string. Keys outside [0, BINDINGS_KEY_COUNT) draw
    // nothing.
    static const char LETTERS[BINDINGS_KEY_COUNT + 1] = "WASDJK";
    if (key < 0 || key >= BINDINGS_KEY_COUNT) return;
    // The shadow follows the colour's alpha at 80%: alpha 255 gives 0.8 and alpha 128 about 0.4. A
    // fading key therefore fades its shadow with it.
    float shadowShare = 0.8f * (float)color.a / 255.0f;
    if (!gamepad) {
        GlyphCentred(LETTERS[key], {c.x, c.y + 1.0f}, size, Faded(GLYPH_SHADOW, shadowShare));
        GlyphCentred(LETTERS[key], c, size, color);
        return;
    }
    // On a gamepad, J and K become round face buttons, labelled A and B in their own colours, with
    // the caller's alpha kept.
    if (key == BINDINGS_KEY_J || key == BINDINGS_KEY_K) {
        bool j = key == BINDINGS_KEY_J;
        float alpha = (float)color.a / 255.0f;
        Color face = j ? Color{144, 244, 159, 255} : Color{255, 146, 141, 255};
        Color ink = j ? Color{22, 58, 34, 255} : Color{74, 22, 24, 255};
        float r = 0.38f * size;
        DrawCircleV({c.x, c.y + 1.0f}, r + 0.5f, Faded(GLYPH_SHADOW, shadowShare));
        DrawCircleV(c, r, Faded(face, alpha));
        GlyphCentred(j ? 'A' : 'B', c, 0.56f * size, Faded(ink, alpha));
        return;
    }
    // Every other key is drawn as a D-pad triangle. W points up, S down and A left; anything else
    // falls through to right.
    Vector2 d = key == BINDINGS_KEY_W ? Vector2{0.0f, -1.0f}
              : key == BINDINGS_KEY_S ? Vector2{0.0f, 1.0f}
              : key == BINDINGS_KEY_A ? Vector2{-1.0f, 0.0f}
                                      : Vector2{1.0f, 0.0f};
    Vector2 p = {d.y, -d.x};
    // The tip sits t ahead of the centre, and the base sits 0.72t behind with a half-width of
    // 0.95t. At size 36, t is 10.8 pixels.
    float t = 0.3f * size;
    // Pass 0 draws the shadow one pixel lower, and pass 1 draws the glyph over it.
    for (int pass = 0; pass < 2; pass++) {
        Vector2 o = pass == 0 ? Vector2{c.x, c.y + 1.0f} : c;
        Color k = pass == 0 ? Faded(GLYPH_SHADOW, shadowShare) : color;
        Tri(Vector2Add(o, Vector2Scale(d, t)), Vector2Add(o, Vector2Add(Vector2Scale(d, -0.72f * t), Vector2Scale(p, 0.95f * t))),
            Vector2Add(o, Vector2Add(Vector2Scale(d, -0.72f * t), Vector2Scale(p, -0.95f * t))), k);
    }
}

// A slot's key, sliding out and in while an exchange animation runs.
static void DrawSlotKey(const Bindings &b, int slot, Vector2 c, Color normal, bool gamepad)
{
    // During an exchange, the key being replaced is drawn oldShift above the slot and fading. The
    // arriving key is drawn newShift below, tinted by newBlend.
    HudKeyMotion m = HudKeyMotionFor(b, slot);
    int key = b.slotKey[slot];
    if (!m.changed) {
        DrawKey(key, c, 36.0f, normal, gamepad);
        return;
    }
    if (m.oldAlpha > 0.0f) DrawKey(m.oldKey, {c.x, c.y - m.oldShift}, 36.0f, Faded(normal, m.oldAlpha), gamepad);
    Color arriving = HudMix({255, 239, 144, normal.a}, normal, m.newBlend);
    DrawKey(key, {c.x, c.y + m.newShift}, 36.0f, Faded(arriving, m.newAlpha), gamepad);
}

// [SECTION] Binding cluster

static void DrawWarning(const HudAnchor &a, const Bindings &b, float by, float pulse, bool gamepad)
{
    // Edge alpha runs from 195 to 255 as the pulse goes from 0 to 1.
    Color edge = {255, 224, 111, (unsigned char)std::lround(195.0f + 60.0f * pulse)};
    // The keys of the two slots about to exchange: pairA directly, and pairB through
    // BindingsPairSlotB.
    int keys[2] = {b.slotKey[b.pairA], b.slotKey[BindingsPairSlotB(b.pairB)]};
    for (int i = 0; i < 2; i++) {
        // Two 64-pixel boxes sit HUD_WARNING_BOX_SHIFT to the left and right of the anchor, at
        // height `by`.
        Vector2 c = {a.cx + (i == 0 ? -HUD_WARNING_BOX_SHIFT : HUD_WARNING_BOX_SHIFT), by};
        Rectangle box = {c.x - 32.0f, c.y - 32.0f, 64.0f, 64.0f};
        DrawRectangleRounded(box, 0.22f, 8, {47, 33, 13, 100});
        DrawRectangleRoundedLinesEx(box, 0.22f, 8, 2.0f, edge);
        DrawKey(keys[i], c, 50.0f, edge, gamepad);
    }
    // Between the boxes are two arrows: the upper one points right and the lower one points left.
    float x = a.cx;
    DrawLineEx({x - 17.0f, by - 6.0f}, {x + 17.0f, by - 6.0f}, 2.0f, edge);
    DrawLineEx({x + 17.0f, by - 6.0f}, {x + 11.0f, by - 11.0f}, 2.0f, edge);
    DrawLineEx({x + 17.0f, by - 6.0f}, {x + 11.0f, by - 1.0f}, 2.0f, edge);
    DrawLineEx({x - 17.0f, by + 6.0f}, {x + 17.0f, by + 6.0f}, 2.0f, edge);
    DrawLineEx({x - 17.0f, by + 6.0f}, {x - 11.0f, by + 1.0f}, 2.0f, edge);
    DrawLineEx({x - 17.0f, by + 6.0f}, {x - 11.0f, by + 11.0f}, 2.0f, edge);
}

// Draws two arcs between the last exchanged slots, one bent to each side (side ±1), each with a
// bright head travelling along it.
static void DrawTrails(const HudAnchor &a, const Bindings &b)
{
    Vector2 ends[2] = {HudSlotCentre(a, b.lastPairA), HudSlotCentre(a, BindingsPairSlotB(b.lastPairB))};
    // The head's place along the path and the overall fade both come from swapAnim.
    float head = HudTrailHead(b.swapAnim), fade = HudTrailFade(b.swapAnim);
    for (int trail = 0; trail < 2; trail++) {
        Vector2 from = ends[trail], to = ends[1 - trail];
        float side = trail == 0 ? 1.0f : -1.0f;
        Vector2 points[HUD_TRAIL_SEGMENTS + 1];
        for (int i = 0; i <= HUD_TRAIL_SEGMENTS; i++)
            points[i] = HudTrailPoint(a, from, to, (float)i / HUD_TRAIL_SEGMENTS, side);
        // Glow under the whole trail first, then the bright core over it.
        for (int layer = 0; layer < 2; layer++) {
            for (int i = 0; i < HUD_TRAIL_SEGMENTS; i++) {
                // Brightness is sampled at each segment's midpoint, and segments with no light are
                // skipped. All glow segments are drawn before any core segment.
                float along = ((float)i + 0.5f) / HUD_TRAIL_SEGMENTS;
                float light = HudTrailBrightness(along, head, fade);
                if (light <= 0.0f) continue;
                if (layer == 0) DrawLineEx(points[i], points[i + 1], 6.0f, Faded({255, 172, 31, 255}, 0.22f * light));
                else DrawLineEx(points[i], points[i + 1], 1.6f, Faded({255, 222, 91, 255}, light));
            }
        }
        // A glowing dot marks the head's current place on each trail.
        Vector2 tip = HudTrailPoint(a, from, to, head, side);
        DrawCircleV(tip, 5.0f, Faded({255, 185, 41, 255}, 0.24f * fade));
        DrawCircleV(tip, 2.0f, Faded({255, 249, 198, 255}, fade));
    }
    // In the last 52% of the animation, a ring grows from each end. With swapAnim 0.74, d is 0.5,
    // the ring spans 27.5 to 29 pixels, and its alpha share is 0.275.
    if (b.swapAnim > 0.48f) {
        float d = (b.swapAnim - 0.48f) / 0.52f;
        d = d > 1.0f ? 1.0f : d;
        for (Vector2 c : ends)
            DrawRing(c, 20.0f + 15.0f * d, 21.5f + 15.0f * d, 0.0f, 360.0f, 32, Faded({255, 225, 100, 255}, 0.55f * (1.0f - d)));
    }
}

static void DrawArrow(const HudAnchor &a, const Bindings &b, int slot, float highlight, const HudFrame &f)
{
    Vector2 pos = HudSlotCentre(a, slot), d = HudArrowDirection(slot);
    // HudArrowOutline fills seven points. The fill is three triangles (0-1-6, 2-3-4, 2-4-5), and
    // the same seven points form the outline.
    Vector2 o[7];
    HudArrowOutline(pos, d, o);
    // `held` is looked up by the slot's current key, not by the slot itself, so it follows the key
    // through exchanges.
    bool held = f.held[b.slotKey[slot]];
    Color fill = held ? Color{92, 218, 228, 82} : Color{220, 241, 239, 27};
    Tri(o[0], o[1], o[6], fill);
    Tri(o[2], o[3], o[4], fill);
    Tri(o[2], o[4], o[5], fill);
    if (held) OutlineClosed(o, 7, 1.8f, {152, 248, 250, 220});
    else OutlineClosed(o, 7, 1.2f, {224, 244, 241, 115});
    // The highlight is a wide faint stroke under a narrow bright one, both scaled by `highlight`.
    if (highlight > 0.0f) {
        OutlineClosed(o, 7, 7.0f, Faded({255, 181, 35, 255}, 0.16f * highlight));
        OutlineClosed(o, 7, 2.3f, Faded({255, 219, 79, 255}, highlight));
    }
    Color ink = held ? Color{188, 255, 255, 255} : Color{239, 250, 248, 248};
    // The key is drawn 5 pixels back from the arrow's direction, away from its point.
    DrawSlotKey(b, slot, Vector2Add(pos, Vector2Scale(d, -5.0f)), ink, f.gamepad);
}

// Sixteen teeth, one every π/8. Each rises from radius 24 to 31 and drops back to 24, spanning
// 0.32 radians.
static void DrawSawIcon(Vector2 c)
{
    Color ink = {204, 241, 255, 190};
    for (int k = 0; k < 16; k++) {
        float a = (float)k * PI / 8.0f;
        Vector2 p0 = {c.x + 24.0f * std::cos(a), c.y + 24.0f * std::sin(a)};
        Vector2 p1 = {c.x + 31.0f * std::cos(a + 0.2f), c.y + 31.0f * std::sin(a + 0.2f)};
        Vector2 p2 = {c.x + 24.0f * std::cos(a + 0.32f), c.y + 24.0f * std::sin(a + 0.32f)};
        DrawLineEx(p0, p1, 1.2f, ink);
        DrawLineEx(p1, p2, 1.2f, ink);
    }
}

// Three streaks (j = -1, 0, 1), each a 12-step quadratic Bézier from p0 through p1 to p2, plus two
// arcs.
static void DrawMeteorIcon(Vector2 c)
{
    for (int j = -1; j <= 1; j++) {
        float fj = (float)j;
        Vector2 p0 = {c.x + 17.0f + 8.0f * fj, c.y - 17.0f + 8.0f * fj};
        Vector2 p1 = {c.x + 25.0f + 10.0f * fj, c.y - 36.0f + 8.0f * fj};
        Vector2 p2 = {c.x + 42.0f + 3.0f * fj, c.y - 42.0f + 3.0f * fj};
        Vector2 prev = p0;
        for (int i = 1; i <= 12; i++) {
            float t = (float)i / 12.0f, u = 1.0f - t;
            Vector2 p = {u * u * p0.x + 2.0f * u * t * p1.x + t * t * p2.x, u * u * p0.y + 2.0f * u * t * p1.y + t * t * p2.y};
            // Bright at the falling head, fading towards the tail.
            DrawLineEx(prev, p, 1.3f, Faded({204, 241, 255, 200}, 1.0f - 0.85f * ((float)i - 0.5f) / 12.0f));
            prev = p;
        }
    }
    for (int f = 0; f < 2; f++) {
        float ff = (float)f;
        // Arcs at radii 30 and 36. The outer arc is 5 degrees shorter at each end (113..157) and
        // fainter (alpha 135 against 170).
        DrawRing(c, 30.0f + 6.0f * ff, 31.2f + 6.0f * ff, 108.0f + 5.0f * ff, 162.0f - 5.0f * ff, 12,
                 {204, 241, 255, (unsigned char)(170 - 35 * f)});
    }
}

static void DrawAbilitySlot(const HudAnchor &a, const Bindings &b, int i, float highlight, const HudFrame &f)
{
    int slot = SLOT_ABILITY1 + i;
    Vector2 c = HudSlotCentre(a, slot);
    float cooldown = b.cooldown[i];
    // Ready means the cooldown is not above zero. A zero, negative or NaN cooldown all count as
    // ready.
    bool ready = !(cooldown > 0.0f);
    bool held = f.held[b.slotKey[slot]];
    // The icon goes down first, so the 24-pixel disc covers its inner part.
    if (b.abilityId[i] == ABILITY_SPIKE) DrawSawIcon(c);
    else if (b.abilityId[i] == ABILITY_METEOR) DrawMeteorIcon(c);

    DrawCircleV(c, 24.0f, held && ready ? Color{48, 118, 147, 145} : Color{13, 30, 43, 115});
    // The rim is fully bright while the slot is held and ready. Otherwise it follows the slot's
    // attack pulse.
    float rim = held && ready ? 1.0f : b.attackPulse[i];
    DrawRing(c, 23.0f, 24.2f, 0.0f, 360.0f, 48, HudMix({202, 238, 255, 215}, {240, 253, 255, 255}, rim));
    if (highlight > 0.0f) {
        DrawRing(c, 22.0f, 28.0f, 0.0f, 360.0f, 48, Faded({255, 181, 35, 255}, 0.16f * highlight));
        DrawRing(c, 24.0f, 26.0f, 0.0f, 360.0f, 48, Faded({255, 219, 79, 255}, highlight));
    }
    if (!ready) {
        // The dark sector runs from `start` to 270 degrees, with -90 at the top (y points down).
        // At q = 0 it is a full circle, and at q = 0.5 it spans 90..270, half the face. The hand
        // points at `start`.
        float q = HudCooldownTurn(cooldown);
        float start = q * 360.0f - 90.0f;
        DrawCircleSector(c, 22.5f, start, 270.0f, 36, {91, 12, 30, 155});
        float r = start * PI / 180.0f;
        Vector2 u = {std::cos(r), std::sin(r)}, p = {-u.y, u.x};
        Color hand = {255, 167, 155, 220};
        DrawLineEx(c, Vector2Add(c, Vector2Scale(u, 17.0f)), 1.5f, hand);
        // The hand's arrowhead spans radius 16 to 21 and is 6 pixels wide.
        Tri(Vector2Add(c, Vector2Scale(u, 21.0f)), Vector2Add(c, Vector2Add(Vector2Scale(u, 16.0f), Vector2Scale(p, 3.0f))), Vector2Add(c, Vector2Add(Vector2Scale(u, 16.0f), Vector2Scale(p, -3.0f))), hand);
    }
    // The key stays readable over the cooldown sector.
    DrawSlotKey(b, slot, c, {240, 251, 255, 255}, f.gamepad);
}

// The drawing order sets the stacking: ring ticks, warning, countdown digit, trails, arrows, then
// ability slots on top.
void HudDrawBindings(const HudAnchor &a, const Bindings &b, const HudFrame &f)
{
    Vector2 head = {a.cx, a.cy};
    float radius = HudRingRadius(a);

    HudRingSegment segments[HUD_RING_CAPACITY];
    int count = HudRingSegments(b, segments);
    // Every tick shares one alpha, taken from the countdown's remaining time.
    Color tick = {255, 211, 91, HudRingAlpha(BindingsCountdownRemaining(b))};
    for (int i = 0; i < count; i++)
        DrawRing(head, radius - 4.4f, radius + 2.2f, segments[i].startAngle, segments[i].endAngle, 8, tick);

    // A negative warning time means no warning is drawn.
    double warning = BindingsWarningTime(b);
    float by = HudWarningY(a, radius);
    if (warning >= 0.0) DrawWarning(a, b, by, BindingsWarningPulse(warning), f.gamepad);

    HudDigit digit = HudDigitFor(b);
    // A digit of 0 draws nothing. Any other digit is drawn 80 pixels above the warning row.
    if (digit.digit > 0) GlyphCentred('0' + digit.digit, {a.cx, by - 80.0f}, digit.size, Faded({255, 225, 122, 255}, digit.opacity));

    // Trails appear only after at least one exchange, while its animation is still below 1, and
    // once a last pair has been recorded.
    if (b.swapCount > 0 && b.swapAnim < 1.0f && b.lastPairA >= 0) DrawTrails(a, b);

    float highlight[BINDINGS_SLOT_COUNT];
    HudSlotHighlights(b, highlight);
    // Direction slots are looped over by value, from SLOT_UP through SLOT_RIGHT inclusive.
    for (int slot = SLOT_UP; slot <= SLOT_RIGHT; slot++) DrawArrow(a, b, slot, highlight[slot], f);
    for (int i = 0; i < BINDINGS_ABILITY_SLOTS; i++) DrawAbilitySlot(a, b, i, highlight[SLOT_ABILITY1 + i], f);
}

// [SECTION] Hearts

static constexpr int HEART_SEGMENTS = HUD_HEART_POINTS - 1;

// Point i lies at angle -2πi/HEART_SEGMENTS on the heart curve. i = 0 to HEART_SEGMENTS covers one
// full turn in the negative direction.
static Vector2 HeartPoint(int i, float size)
{
    return HudHeartCurve(-2.0f * PI * (float)i / (float)HEART_SEGMENTS, size);
}

// A fan of triangles from the centre, one per outline segment.
static void HeartFlat(Vector2 c, float size, Color color)
{
    for (int i = 0; i < HEART_SEGMENTS; i++)
        Tri(c, Vector2Add(c, HeartPoint(i, size)), Vector2Add(c, HeartPoint(i + 1, size)), color);
}

static void HeartBody(Vector2 c, const HudHeartLook &look)
{
    // Radii as shares of the size: the centre, 55%, 83% and the rim. Three bands, each shaded at
    // its own vertices.
    static const float BANDS[4] = {0.0f, 0.55f, 0.83f, 1.0f};
    auto shade = [&](Vector2 unit, float band) {
        return Faded(HudHeartShade(unit, band, look.shatter, look.glint), look.alpha);
    };
    Color centre = shade({0.0f, 0.0f}, 0.0f);
    for (int i = 0; i < HEART_SEGMENTS; i++) {
        Vector2 ua = HeartPoint(i, 1.0f), ub = HeartPoint(i + 1, 1.0f);
        for (int band = 0; band < 3; band++) {
            float f0 = BANDS[band], f1 = BANDS[band + 1];
            Vector2 a1 = Vector2Add(c, Vector2Scale(ua, f1 * look.size)), b1 = Vector2Add(c, Vector2Scale(ub, f1 * look.size));
            Color ca1 = shade(Vector2Scale(ua, f1), f1), cb1 = shade(Vector2Scale(ub, f1), f1);
            // The innermost band is a triangle from the centre. Each outer band is a quad split
            // into two triangles.
            if (band == 0) {
                Tri(c, centre, a1, ca1, b1, cb1);
                continue;
            }
            Vector2 a0 = Vector2Add(c, Vector2Scale(ua, f0 * look.size)), b0 = Vector2Add(c, Vector2Scale(ub, f0 * look.size));
            Color ca0 = shade(Vector2Scale(ua, f0), f0), cb0 = shade(Vector2Scale(ub, f0), f0);
            Tri(a0, ca0, a1, ca1, b1, cb1);
            Tri(a0, ca0, b1, cb1, b0, cb0);
        }
    }
}

static void HeartCracks(Vector2 c, const HudHeartLook &look)
{
    // Cracks fade as the heart shatters: at shatter 1 they keep 22% of the heart's alpha.
    float r = (1.0f - 0.78f * look.shatter) * look.alpha;
    for (int crack = 0; crack < HUD_CRACK_COUNT; crack++) {
        Vector2 points[HUD_CRACK_POINTS];
        int n = HudCrackPolyline(crack, points);
        // The length can be fractional, counted in segments. A length of 2.4 draws two full
        // segments and 40% of the third.
        float length = HudCrackLength(crack, look.lost);
        for (int i = 0; i + 1 < n && (float)i < length; i++) {
            float part = length - (float)i < 1.0f ? length - (float)i : 1.0f;
            Vector2 p0 = Vector2Add(c, Vector2Scale(points[i], look.size));
            Vector2 full = Vector2Add(c, Vector2Scale(points[i + 1], look.size));
            Vector2 p1 = {p0.x + (full.x - p0.x) * part, p0.y + (full.y - p0.y) * part};
            DrawLineEx({p0.x + 0.65f, p0.y + 0.65f}, {p1.x + 0.65f, p1.y + 0.65f}, 1.6f, Faded({255, 153, 151, 150}, r));
            DrawLineEx(p0, p1, 1.35f, Faded({48, 9, 20, 235}, r));
        }
    }
}

void HudDrawHearts(Vector2 cluster, const HudHearts &hearts, float time)
{
    // The number of hearts comes from the maximum in quarters.
    int n = HudHeartCount(hearts.maxQuarters);
    for (int i = 0; i < n; i++) {
        HudHeartLook look = HudHeartLookFor(hearts, i, time);
        if (!look.visible) continue;
        Vector2 c = HudHeartCentre(cluster, n, i);
        // Two flat hearts go behind the body: a dark shadow 1.8 pixels lower and 1.65 larger, then
        // a 1.2-larger outline.
        HeartFlat({c.x, c.y + 1.8f}, look.size + 1.65f, Faded({12, 11, 16, 135}, look.alpha));
        HeartFlat(c, look.size + 1.2f, Faded({37, 20, 29, 250}, look.alpha));
        HeartBody(c, look);
        // Both shine spots dim as the heart shatters, and are skipped once it is nearly fully
        // shattered.
        if (look.shatter < 0.995f) {
            Color shine = Faded({255, 203, 196, 130}, look.alpha * (1.0f - look.shatter));
            DrawEllipseV({c.x - 0.45f * look.size, c.y - 0.5f * look.size}, 0.2f * look.size, 0.12f * look.size, shine);
            DrawEllipseV({c.x + 0.45f * look.size, c.y - 0.62f * look.size}, 0.08f * look.size, 0.06f * look.size, shine);
        }
        HeartCracks(c, look);
    }
}

// [SECTION] Coins and level clock

void HudReadoutText(const char *text, Vector2 leftMiddle, Color colour)
{
    // Spacing shrinks with the size, so a shrunk text keeps its proportions.
    float size = HUD_READOUT_TEXT, spacing = 1.0f;
    // The text is measured at full size, and HudReadoutTextSize gives the fitted size. Spacing
    // scales by the same ratio, so a fit to half size also halves the spacing.
    float width = MeasureTextEx(hudFont, text, size, spacing).x;
    float fitted = HudReadoutTextSize(size, width);
    spacing *= fitted / size;
    size = fitted;
    // The text is re-measured at the fitted size so that its vertical middle lands on
    // leftMiddle.y.
    Vector2 at = {leftMiddle.x, leftMiddle.y - 0.5f * MeasureTextEx(hudFont, text, size, spacing).y};
    // A dark rim all round: the digits hold their shape over light ground and dark alike.
    Color rim = {14, 10, 6, 235};
    // Eight rim copies at 45-degree steps, each 1.3 pixels from the text, drawn before the text
    // itself.
    for (int k = 0; k < 8; k++) {
        float angle = (float)k * PI / 4.0f;
        DrawTextEx(hudFont, text, {at.x + 1.3f * std::cos(angle), at.y + 1.3f * std::sin(angle)}, size, spacing, rim);
    }
    DrawTextEx(hudFont, text, at, size, spacing, colour);
}

// The plate under the rows shown: both, or the half of the one row there is.
static void DrawReadoutPlate(const HudReadout &r, bool coins, bool clock)
{
    // With both rows, the whole plate is used. With one row, the plate is halved: coins keep the
    // upper half, and the clock moves to the lower half.
    Rectangle plate = r.plate;
    if (coins != clock) {
        plate.height *= 0.5f;
        if (clock) plate.y += plate.height;
    }
    DrawRectangleRounded(plate, 0.4f, 8, {16, 12, 9, 170});
    DrawRectangleRoundedLinesEx(plate, 0.4f, 8, 1.0f, {255, 224, 159, 50});
}

static void DrawLevelClock(const HudReadout &r, const HudClock &clock)
{
    // HudClockText writes the clock's text into this 16-byte buffer.
    char text[16];
    HudClockText(clock, text);
    Color ink = {246, 236, 208, 255};
    Vector2 q = r.clockIcon;
    // A ring for the clock face, plus two hands: one up, one towards the lower right.
    DrawRing(q, 5.6f, 7.0f, 0.0f, 360.0f, 24, ink);
    DrawLineEx(q, {q.x, q.y - 4.2f}, 1.5f, ink);
    DrawLineEx(q, {q.x + 3.2f, q.y + 1.6f}, 1.5f, ink);
    HudReadoutText(text, r.clockText, ink);
}

// [SECTION] Silhouette

// One pass of the figure: every limb a capsule `grow` pixels wider than the body's.
static void SilhouettePass(const Vector2 *s, const Vector2 &pelvis, float m, float grow, Color colour)
{
    // The radius is the limb's thickness in metres times m (pixels per metre), plus `grow`.
    auto capsule = [&](Vector2 a, Vector2 b, float metres) {
        float r = metres * m + grow;
        DrawLineEx(a, b, 2.0f * r, colour);
        DrawCircleV(a, r, colour);
        DrawCircleV(b, r, colour);
    };
    const int LIMBS[4][3] = {
        {PLAYER_JOINT_LEFT_HIP, PLAYER_JOINT_LEFT_KNEE, PLAYER_JOINT_LEFT_FOOT},
        {PLAYER_JOINT_RIGHT_HIP, PLAYER_JOINT_RIGHT_KNEE, PLAYER_JOINT_RIGHT_FOOT},
        {PLAYER_JOINT_LEFT_SHOULDER, PLAYER_JOINT_LEFT_ELBOW, PLAYER_JOINT_LEFT_HAND},
        {PLAYER_JOINT_RIGHT_SHOULDER, PLAYER_JOINT_RIGHT_ELBOW, PLAYER_JOINT_RIGHT_HAND},
    };
    for (int k = 0; k < 4; k++) {
        bool leg = k < 2;
        capsule(s[LIMBS[k][0]], s[LIMBS[k][1]], leg ? 0.12f : 0.1f);
        capsule(s[LIMBS[k][1]], s[LIMBS[k][2]], leg ? 0.11f : 0.085f);
    }
    // After the joints, AstronautViewPoints' array holds the chest at PLAYER_JOINT_COUNT and the
    // helmet right after it.
    const Vector2 &chest = s[PLAYER_JOINT_COUNT], &helmet = s[PLAYER_JOINT_COUNT + 1];
    capsule(pelvis, chest, 0.25f);
    capsule(s[PLAYER_JOINT_LEFT_SHOULDER], s[PLAYER_JOINT_RIGHT_SHOULDER], 0.13f);
    DrawCircleV(helmet, 0.29f * m + grow, colour);
}

void HudDrawSilhouette(const Player &player, const FollowCamera &camera, float viewWidth, float viewHeight, float opacity)
{
    // Nothing is drawn when the opacity is not positive (NaN included) or the camera's view height
    // is not positive. This also guards the division below.
    if (!(opacity > 0.0f) || !(camera.viewHeight > 0.0f)) return;
    Vector3 points[ASTRONAUT_VIEW_POINTS];
    AstronautViewPoints(player, points);
    Vector2 s[ASTRONAUT_VIEW_POINTS];
    for (int i = 0; i < ASTRONAUT_VIEW_POINTS; i++) s[i] = HudProject(camera, points[i], viewWidth, viewHeight);
    Vector2 pelvis = Vector2Scale(Vector2Add(s[PLAYER_JOINT_LEFT_HIP], s[PLAYER_JOINT_RIGHT_HIP]), 0.5f);
    // Pixels per world unit. A 720-pixel view over a view height of 18 gives 40, so the torso's
    // 0.25 becomes a 10-pixel radius.
    float m = viewHeight / camera.viewHeight;
    float a = opacity > 1.0f ? 1.0f : opacity;
    // The rim first, the fill over it: one figure, whatever the limbs overlap.
    SilhouettePass(s, pelvis, m, 2.0f, Faded({9, 27, 36, 255}, a));
    SilhouettePass(s, pelvis, m, 0.0f, Faded({128, 228, 252, 255}, a));
}

// [SECTION] HUD

void HudDraw(const Player &player, const FollowCamera &camera, const Bindings &bindings, const HudHearts &hearts,
             const HudFrame &frame)
{
    // The cluster is placed from the player's projected position.
    HudAnchor a = HudAnchorFor(camera, player.position, frame.viewWidth, frame.viewHeight);
    // Under the cluster, so the keys stay on top of the figure.
    HudDrawSilhouette(player, camera, frame.viewWidth, frame.viewHeight, frame.silhouette);
    // The silhouette is drawn before the shader starts, so frame.opacity does not fade it; only
    // its own `silhouette` value does.
    HudBegin(frame.opacity);
    HudDrawBindings(a, bindings, frame);
    HudDrawHearts({a.cx - HUD_SIDE_OFFSET, a.cy - a.oy}, hearts, frame.time);
    HudReadout readout = HudReadoutFor(a);
    // Coins and clock are optional. A null pointer hides that row, and its half of the plate with
    // it.
    if (frame.coins || frame.clock) DrawReadoutPlate(readout, frame.coins != nullptr, frame.clock != nullptr);
    if (frame.coins) EyeCoinsDrawCounter(*frame.coins, readout.coinIcon, readout.coinText);
    if (frame.clock) DrawLevelClock(readout, *frame.clock);
    // Ends the opacity shader that HudBegin started.
    HudEnd();
}
