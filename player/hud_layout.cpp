// HUD layout maths.
//
// Index
//   [SECTION] Helpers
//   [SECTION] Anchor and slots
//   [SECTION] Countdown and warning
//   [SECTION] Exchange trails
//   [SECTION] Hearts
//   [SECTION] Coins and level clock
//   [SECTION] Boss bars
#include "player/hud_layout.h"

#include "common/maths.h"

#include <cmath>
#include <cstdio>


// [SECTION] Helpers

static float Clamp01(float x) { return ClampSafe(x, 0.0f, 1.0f); }


// Each channel moves toward b by t clamped to 0..1 and is rounded to the nearest value; for
// example, 0 to 255 at t = 0.5 gives 127.5, which rounds to 128.
Color HudMix(Color a, Color b, float t)
{
    float u = Clamp01(t);
    auto mix = [u](unsigned char x, unsigned char y) {
        return (unsigned char)std::lround((float)x + ((float)y - (float)x) * u);
    };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

// [SECTION] Anchor and slots

Vector2 HudProject(const FollowCamera &camera, Vector3 point, float viewWidth, float viewHeight)
{
    Vector2 centre = {viewWidth * 0.5f, viewHeight * 0.5f};
    // The negated test also sends a NaN view height to the view's centre.
    if (!(camera.viewHeight > 0.0f)) return centre;
    // Pixels per world unit; for example, a 720 px view of a 12 m view height gives 60.
    float m = viewHeight / camera.viewHeight;
    Vector3 d = {point.x - camera.position.x, point.y - camera.position.y, point.z - camera.position.z};
    // Only the right and up components are used, so depth along the view is dropped; screen y
    // grows downward, so the up component is subtracted.
    return {centre.x + Vector3DotProduct(d, camera.right) * m, centre.y - Vector3DotProduct(d, camera.up) * m};
}

HudAnchor HudAnchorAt(float cx, float cy, float m, float upY)
{
    HudAnchor a{};
    a.cx = cx;
    a.cy = cy;
    a.m = m;
    // ox grows with zoom but never drops below 60 px; for example, m = 60 gives 30 + 36 = 66.
    a.ox = std::fmax(60.0f, 0.5f * m + 36.0f);
    // upY shortens the vertical offset when the camera tilts; for example, m = 60 and upY = 1 give
    // 69 + 32 = 101, and the floor is 65.
    a.oy = std::fmax(65.0f, 1.15f * m * upY + 32.0f);
    return a;
}

HudAnchor HudAnchorFor(const FollowCamera &camera, Vector3 feet, float viewWidth, float viewHeight)
{
    Vector2 head = HudProject(camera, {feet.x, feet.y + HUD_HEAD_HEIGHT, feet.z}, viewWidth, viewHeight);
    // Uses the same test as HudProject, falling back to the default zoom rather than to zero.
    float m = camera.viewHeight > 0.0f ? viewHeight / camera.viewHeight : viewHeight / CAMERA_ZOOM_DEFAULT;
    return HudAnchorAt(head.x, head.y, m, camera.up.y);
}

Vector2 HudSlotCentre(const HudAnchor &a, int slot)
{
    switch (slot) {
    case SLOT_UP: return {a.cx, a.cy - a.oy};
    case SLOT_LEFT: return {a.cx - a.ox, a.cy};
    case SLOT_DOWN: return {a.cx, a.cy + a.oy};
    case SLOT_RIGHT: return {a.cx + a.ox, a.cy};
    case SLOT_ABILITY1: return {a.cx - 0.5f * HUD_ABILITY_SPACING, a.cy + a.oy};
    case SLOT_ABILITY2: return {a.cx + 0.5f * HUD_ABILITY_SPACING, a.cy + a.oy};
    // Unknown slots fall back to the head centre.
    default: return {a.cx, a.cy};
    }
}

Vector2 HudArrowDirection(int slot)
{
    switch (slot) {
    case SLOT_UP: return {0.0f, -1.0f};
    case SLOT_LEFT: return {-1.0f, 0.0f};
    case SLOT_DOWN: return {0.0f, 1.0f};
    case SLOT_RIGHT: return {1.0f, 0.0f};
    default: return {0.0f, 0.0f};
    }
}

void HudArrowOutline(Vector2 pos, Vector2 d, Vector2 out[7])
{
    // p is d turned a quarter turn, so `across` runs sideways and `along` runs forward: the tip is
    // 29 px ahead, the barbs are 31 px out, and the 44 px shaft ends 23 px back.
    Vector2 p = {d.y, -d.x};
    auto at = [&](float across, float along) {
        return Vector2{pos.x + across * p.x + along * d.x, pos.y + across * p.y + along * d.y};
    };
    out[0] = at(0.0f, 29.0f);
    out[1] = at(31.0f, 3.0f);
    out[2] = at(22.0f, 3.0f);
    out[3] = at(22.0f, -23.0f);
    out[4] = at(-22.0f, -23.0f);
    out[5] = at(-22.0f, 3.0f);
    out[6] = at(-31.0f, 3.0f);
}

// [SECTION] Countdown and warning

float HudRingRadius(const HudAnchor &a)
{
    // For example, oy = 65 and ox = 60 give sqrt(95² + 115²) + 10 ≈ 159.2, which beats 94.
    float clearSlots = std::sqrt((a.oy + 30.0f) * (a.oy + 30.0f) + 115.0f * 115.0f) + 10.0f;
    return std::fmax(a.ox + 34.0f, clearSlots);
}

int HudRingSegments(const Bindings &bindings, HudRingSegment out[HUD_RING_CAPACITY])
{
    int n = BindingsCountdownSegments(bindings);
    // Rejecting counts outside 1..64 keeps the writes inside out.
    if (n <= 0 || n > HUD_RING_CAPACITY) return 0;
    int k = BindingsCountdownRemaining(bindings);
    // Half-width in degrees, leaving a 1.2° gap on each side; 60 segments give 1.8°.
    float half = 180.0f / (float)n - 1.2f;
    int count = 0;
    // Only the last k indices are kept, so segments vanish from index 0 onward as the countdown
    // runs.
    for (int i = n - k; i < n; i++) {
        float centre = BindingsSegmentAngle(i, n);
        out[count++] = {centre - half, centre + half};
    }
    return count;
}

unsigned char HudRingAlpha(int remaining) { return remaining < 6 ? 220 : 150; }

float HudWarningY(const HudAnchor &a, float ringRadius)
{
    // The line sits 48 px above the ring's top, and fmax keeps it from going above
    // HUD_WARNING_TOP, since y grows downward.
    return std::fmax(HUD_WARNING_TOP, a.cy - ringRadius - 48.0f);
}

HudDigit HudDigitFor(const Bindings &bindings)
{
    int digit = BindingsCountdownDigit(bindings);
    if (digit == 0) return {0, 0.0f, 0.0f};
    // The fraction of the digit's second already gone; for example, digit 2 with 1.75 s to the
    // swap gives f = 0.25, size 60 and opacity 0.75.
    float f = Clamp01((float)((double)digit - BindingsTimeToSwap(bindings)));
    return {digit, 48.0f * (1.0f + f), 1.0f - f};
}

static bool ExchangeRunning(const Bindings &b) { return b.swapCount > 0 && b.swapAnim < 1.0f; }

void HudSlotHighlights(const Bindings &b, float out[BINDINGS_SLOT_COUNT])
{
    float pulse = BindingsWarningPulse(BindingsWarningTime(b));
    // Falls from 1 toward 0 as the exchange animation runs, and stays 0 before the first exchange.
    float anim = b.swapCount > 0 ? 1.0f - Smoothstep(b.swapAnim) : 0.0f;
    for (int s = 0; s < BINDINGS_SLOT_COUNT; s++) {
        bool movement = s < SLOT_ABILITY1;
        // pairB codes movement slots as slot + 2 and ability slots as 0, 1.
        int code = movement ? s + 2 : s - SLOT_ABILITY1;
        bool announced = (movement && b.pairA == s) || b.pairB == code;
        // An ability slot counts as part of the last pair only while lastPairA is non-negative.
        bool last = (movement && b.lastPairA == s) || (b.lastPairA >= 0 && b.lastPairB == code);
        float h = announced ? pulse : 0.0f;
        // fmax keeps the pulse and the glow from adding up.
        if (last) h = std::fmax(h, anim);
        out[s] = h;
    }
}

HudKeyMotion HudKeyMotionFor(const Bindings &b, int slot)
{
    HudKeyMotion m{};
    // These defaults mean the glyph is unchanged and fully shown.
    m.newAlpha = 1.0f;
    m.newBlend = 1.0f;
    if (slot < 0 || slot >= BINDINGS_SLOT_COUNT) return m;
    m.oldKey = b.prevSlotKey[slot];
    // oldKey is filled in even when nothing moves.
    if (!ExchangeRunning(b) || b.prevSlotKey[slot] == b.slotKey[slot]) return m;
    // The old glyph slides 9 px up and fades during the first 0.22 of the animation, while the new
    // one rises into place over 0.34.
    float out = Smoothstep(b.swapAnim / 0.22f);
    float in = Smoothstep(b.swapAnim / 0.34f);
    m.changed = true;
    m.oldShift = 9.0f * out;
    m.oldAlpha = 1.0f - out;
    m.newShift = 9.0f * (1.0f - in);
    m.newAlpha = in;
    m.newBlend = in;
    return m;
}

float HudCooldownTurn(float cooldown)
{
    if (!std::isfinite(cooldown)) return 1.0f;
    // A non-finite cooldown counts as over; for example, 0.25 gives 0.5, and 0.5 or more gives 0.
    return Clamp01(1.0f - 2.0f * cooldown);
}

// [SECTION] Exchange trails

Vector2 HudTrailPoint(const HudAnchor &a, Vector2 from, Vector2 to, float t, float side)
{
    // Interpolate in the frame where the four arrows sit on the unit circle, so the trail
    // follows the cluster's oval rather than cutting through the head.
    float fx = (from.x - a.cx) / a.ox, fy = (from.y - a.cy) / a.oy;
    float tx = (to.x - a.cx) / a.ox, ty = (to.y - a.cy) / a.oy;
    float a0 = std::atan2(fy, fx), a1 = std::atan2(ty, tx);
    float r0 = std::sqrt(fx * fx + fy * fy), r1 = std::sqrt(tx * tx + ty * ty);
    // Wraps the turn into (-π, π] so the trail takes the shorter way round.
    float da = a1 - a0;
    while (da > PI) da -= 2.0f * PI;
    while (da <= -PI) da += 2.0f * PI;
    // The bulge is 0 at both ends and peaks at t = 0.5, so each trail still starts and ends
    // exactly on its slots.
    float bulge = std::sin(PI * t);
    float angle = a0 + da * t + side * 0.2f * bulge;
    float radius = r0 + (r1 - r0) * t + side * 0.17f * bulge;
    return {a.cx + radius * std::cos(angle) * a.ox, a.cy + radius * std::sin(angle) * a.oy};
}

// The head reaches the end at swapAnim 0.76 and stays at 1.
float HudTrailHead(float swapAnim) { return std::fmin(1.0f, Clamp01(swapAnim) / 0.76f); }

// The fade's input runs 0..1 over the animation's last 0.3.
float HudTrailFade(float swapAnim) { return 1.0f - Smoothstep((swapAnim - 0.7f) / 0.3f); }

float HudTrailBrightness(float along, float head, float fade)
{
    float behind = head - along;
    // Outside the window from 0.035 ahead of the head to 0.28 behind it, the brightness is 0.
    if (behind > HUD_TRAIL_TAIL || behind < -HUD_TRAIL_LEAD) return 0.0f;
    float k = 1.0f - Clamp01(behind / HUD_TRAIL_TAIL);
    // Brightness is 0.95 at the head and 0.09 at the tail's end; for example, 0.14 behind gives k
    // = 0.5 and 0.305, all times fade.
    return (0.86f * k * k + 0.09f) * fade;
}

// [SECTION] Hearts

int HudHeartCount(int maxQuarters)
{
    // Integer division drops partial hearts: 30 quarters give 7 hearts.
    int n = maxQuarters / 4;
    return n < HUD_HEART_MIN ? HUD_HEART_MIN : (n > HUD_HEART_MAX ? HUD_HEART_MAX : n);
}

HudHearts HudHeartsFull(int maxQuarters)
{
    HudHearts h{};
    int n = HudHeartCount(maxQuarters);
    // Capacity is rounded to the hearts shown, so the loss maths lines up with them.
    h.maxQuarters = 4 * n;
    for (int i = 0; i < n; i++) h.heartFill[i] = 1.0f;
    return h;
}

void HudHeartRows(int hearts, int rows[3])
{
    int n = hearts < 0 ? 0 : hearts;
    // Upper rows take the extra hearts: 10 gives 4, 3, 3; 7 gives 3, 2, 2; and 5 gives 2, 2, 1.
    rows[0] = (n + 2) / 3;
    int rest = n - rows[0];
    rows[1] = (rest + 1) / 2;
    rows[2] = rest - rows[1];
}

Vector2 HudHeartCentre(Vector2 cluster, int hearts, int index)
{
    int rows[3];
    HudHeartRows(hearts, rows);
    int row = 0, column = index;
    while (row < 2 && column >= rows[row]) column -= rows[row++];
    // Centres the heart within its row; row 1 lies on cluster.y, with the other rows one spacing
    // above and below.
    float x = cluster.x + ((float)column - 0.5f * (float)(rows[row] - 1)) * HUD_HEART_SPACING;
    return {x, cluster.y + (float)(row - 1) * HUD_HEART_SPACING};
}

float HudHeartLost(float shownLoss, int hearts, int index)
{
    if (!std::isfinite(shownLoss)) return 0.0f;
    // The last heart takes the first four quarters; for example, 5 hearts and a loss of 6 give 4
    // to index 4, 2 to index 3 and 0 to the rest.
    return ClampSafe(shownLoss - 4.0f * (float)(hearts - 1 - index), 0.0f, 4.0f);
}

HudHeartLook HudHeartLookFor(const HudHearts &h, int index, float time)
{
    HudHeartLook look{};
    int n = HudHeartCount(h.maxQuarters);
    if (index < 0 || index >= n) return look;
    // A non-finite fill counts as an empty heart.
    float fill = std::isfinite(h.heartFill[index]) ? Clamp01(h.heartFill[index]) : 0.0f;
    look.visible = fill >= 0.005f;
    float hit = std::isfinite(h.hitFlash) ? Clamp01(h.hitFlash) : 0.0f;
    float heal = std::isfinite(h.healFlash) ? Clamp01(h.healFlash) : 0.0f;
    // The sixth power of the positive half-wave makes a short beat every 2π/4 ≈ 1.57 s.
    float beat = std::pow(std::fmax(0.0f, std::sin(4.0f * time)), 6.0f);
    // The hit swing is 0 at both hit = 1 and hit = 0 and passes through one and a half waves in
    // between.
    float swell = 1.0f + 0.028f * beat + 0.055f * heal + 0.13f * hit * std::sin(3.0f * PI * (1.0f - hit));
    look.size = 7.7f * std::sqrt(fill) * swell;
    look.alpha = (0.68f + 0.27f * hit) * fill;
    look.glint = std::fmax(hit, heal);
    look.lost = HudHeartLost(h.shownLoss, n, index);
    // Shatter depends on the heart's fourth lost quarter, lost between 3 and 4.
    look.shatter = Smoothstep(look.lost - 3.0f);
    return look;
}

Vector2 HudHeartCurve(float theta, float size)
{
    float s = std::sin(theta);
    // Uses the familiar parametric heart terms; x is scaled so the heart spans ±size, y is shifted
    // by 2.5 and scaled by size/16, and y is negated for screen down.
    float y = 13.0f * std::cos(theta) - 5.0f * std::cos(2.0f * theta) - 2.0f * std::cos(3.0f * theta) -
              std::cos(4.0f * theta) + 2.5f;
    return {size * s * s * s, -size * y / 16.0f};
}

static const Vector2 CRACKS[HUD_CRACK_COUNT][HUD_CRACK_POINTS] = {
    {{0.0f, -0.45f}, {-0.16f, -0.16f}, {0.11f, 0.03f}, {-0.12f, 0.3f}, {0.02f, 0.66f}},
    {{-0.16f, -0.16f}, {-0.38f, -0.07f}, {-0.41f, 0.11f}, {-0.61f, 0.15f}},
    {{0.11f, 0.03f}, {0.36f, -0.17f}, {0.44f, -0.4f}, {0.62f, -0.49f}},
    {{-0.12f, 0.3f}, {0.13f, 0.39f}, {0.32f, 0.28f}, {0.48f, 0.35f}},
};
// Each of cracks 1 to 3 starts on point 1, 2 or 3 of crack 0.
static const int CRACK_POINTS[HUD_CRACK_COUNT] = {5, 4, 4, 4};
// Lost quarters at which each crack starts to grow; the fourth follows the third closely.
static const float CRACK_START[HUD_CRACK_COUNT] = {0.0f, 1.0f, 2.0f, 2.25f};

int HudCrackPolyline(int crack, Vector2 out[HUD_CRACK_POINTS])
{
    // An invalid crack yields 0 points and leaves out untouched.
    if (crack < 0 || crack >= HUD_CRACK_COUNT) return 0;
    for (int i = 0; i < CRACK_POINTS[crack]; i++) out[i] = CRACKS[crack][i];
    return CRACK_POINTS[crack];
}

float HudCrackLength(int crack, float lost)
{
    if (crack < 0 || crack >= HUD_CRACK_COUNT || !std::isfinite(lost)) return 0.0f;
    // Scaled to the crack's segment count: up to 4 for crack 0 and 3 for the others.
    return Smoothstep(lost - CRACK_START[crack]) * (float)(CRACK_POINTS[crack] - 1);
}

Color HudHeartShade(Vector2 unit, float band, float shatter, float glint)
{
    // Light from the upper left, a darker rim, grey as the heart breaks, a glint on hits and heals.
    float light = Clamp01(0.5f - 0.5f * (0.6f * unit.x + 0.8f * unit.y));
    // The dark rim only begins past band 0.55.
    float rim = 0.75f * Smoothstep((band - 0.55f) / 0.45f);
    Color red = HudMix({131, 20, 41, 255}, {245, 74, 84, 255}, light);
    red = HudMix(red, {80, 13, 31, 255}, rim);
    Color grey = HudMix({36, 30, 35, 255}, {87, 66, 70, 255}, light * (1.0f - rim));
    Color c = HudMix(red, grey, shatter);
    // The glint weakens as the heart shatters, so broken hearts stay dull.
    return HudMix(c, {255, 228, 219, 255}, 0.24f * Clamp01(glint) * (1.0f - Clamp01(shatter)));
}

// [SECTION] Coins and level clock

void HudClockText(const HudClock &clock, char out[16])
{
    if (clock.phase == 1) {
        snprintf(out, 16, "БОСС");
        return;
    }
    float remaining = std::isfinite(clock.remaining) ? std::fmax(0.0f, clock.remaining) : 0.0f;
    // Phases other than 0 and 1 show 00:00; the cap of 5999 s keeps the text at 99:59 or less; for
    // example, 61.2 s shows 01:02.
    int seconds = clock.phase == 0 ? (int)std::ceil(std::fmin(remaining, 5999.0f)) : 0;
    snprintf(out, 16, "%02d:%02d", seconds / 60, seconds % 60);
}

HudReadout HudReadoutFor(const HudAnchor &a)
{
    HudReadout r{};
    // middle is the up arrow's centre line; the 50 px plate spans 25 px above and below it.
    float left = a.cx + HUD_READOUT_LEFT, middle = a.cy - a.oy;
    r.plate = {left, middle - 25.0f, HUD_READOUT_WIDTH, HUD_READOUT_HEIGHT};
    r.coinIcon = {left + 11.0f, middle - 12.0f};
    r.coinText = {left + HUD_READOUT_TEXT_LEFT, middle - 12.0f};
    r.clockIcon = {left + 11.0f, middle + 13.0f};
    r.clockText = {left + HUD_READOUT_TEXT_LEFT, middle + 13.0f};
    return r;
}

float HudReadoutTextSize(float size, float width)
{
    // Text only ever shrinks, and a non-finite or short width keeps the size; for example, size 22
    // at width 76 gives 16.5.
    if (!(width > HUD_READOUT_TEXT_WIDTH) || !std::isfinite(width)) return size;
    return size * HUD_READOUT_TEXT_WIDTH / width;
}

// [SECTION] Boss bars

static bool Overlap(Rectangle a, Rectangle b)
{
    // Strict comparisons mean touching edges do not count as overlap.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

Rectangle HudTopBand(const HudAnchor &a)
{
    // The widest heart row holds four hearts 20 px apart; a heart reaches about 10 px from its centre.
    float heartsLeft = a.cx - HUD_SIDE_OFFSET - 1.5f * HUD_HEART_SPACING - 10.0f;
    // The three heart rows sit one spacing above and below the up arrow's line, plus a heart's
    // reach of about 10 px.
    float top = a.cy - a.oy - HUD_HEART_SPACING - 10.0f, bottom = a.cy - a.oy + HUD_HEART_SPACING + 10.0f;
    Rectangle plate = HudReadoutFor(a).plate;
    float right = plate.x + plate.width;
    // 29 px matches the arrow tip in HudArrowOutline.
    top = std::fmin(top, std::fmin(plate.y, a.cy - a.oy - 29.0f));   // the up arrow's tip
    bottom = std::fmax(bottom, plate.y + plate.height);
    return {heartsLeft, top, right - heartsLeft, bottom - top};
}

Rectangle HudClearOf(Rectangle frame, float below, Rectangle keep, float viewWidth, float viewHeight)
{
    const float m = HUD_BAR_CLEARANCE;
    Rectangle grown = {keep.x - m, keep.y - m, keep.width + 2.0f * m, keep.height + 2.0f * m};
    // A negative `below` adds nothing.
    Rectangle foot = {frame.x, frame.y, frame.width, frame.height + std::fmax(0.0f, below)};
    if (!Overlap(foot, grown)) return frame;
    // Below the band lie the arrows and the ability slots: that way only when no other is open.
    Vector2 moves[4] = {
        {0.0f, grown.y - foot.height - foot.y},                // above
        {grown.x - foot.width - foot.x, 0.0f},                 // left of it
        {grown.x + grown.width - foot.x, 0.0f},                // right of it
        {0.0f, grown.y + grown.height - foot.y},               // below
    };
    int best = -1;
    float bestLength = 0.0f;
    for (int i = 0; i < 4; i++) {
        float x = foot.x + moves[i].x, y = foot.y + moves[i].y;
        // Moves that would push the footprint out of the view are skipped.
        if (x < 0.0f || y < 0.0f || x + foot.width > viewWidth || y + foot.height > viewHeight) continue;
        // Below comes last, so it is taken only when nothing else fit.
        if (i == 3 && best >= 0) break;
        float length = std::fabs(moves[i].x) + std::fabs(moves[i].y);
        // On equal lengths the earlier move wins: above, then left, then right.
        if (best < 0 || length < bestLength) best = i, bestLength = length;
    }
    // When no move fits, the frame stays unchanged even though it overlaps.
    if (best < 0) return frame;
    return {frame.x + moves[best].x, frame.y + moves[best].y, frame.width, frame.height};
}
