// Developer panel: text-field editing, commits, layout and the widgets' behaviour.
//
// Index
//   [SECTION] Text fields
//   [SECTION] Values
//   [SECTION] Layout
//   [SECTION] Widget behaviour
#include "player/dev_panel.h"

#include "common/maths.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// [SECTION] Text fields

static int FieldLength(const DevTextField &field)
{
    // The terminator is forced here too, so a corrupted record still cannot be overrun.
    int n = 0;
    while (n < DEV_FIELD_MAX_CHARS && field.text[n] != '\0') n++;
    return n;
}

// The value is passed as a double because printf-style varargs take floats that way; snprintf cuts
// the result to 7 characters plus the terminator. For example, "%.2f" of 0.8 gives "0.80".
static void FieldSet(DevTextField &field, const char *format, float value)
{
    snprintf(field.text, sizeof(field.text), format, (double)value);
}

void DevPanelReset(DevPanel &panel)
{
    // Zeroing clears both fields' focus and replacement flags, the mouse position and `hot`, which
    // becomes 0, DEV_WIDGET_NONE.
    panel = {};
    panel.opacity = HUD_OPACITY_DEFAULT;
    FieldSet(panel.opacityField, "%.2f", HUD_OPACITY_DEFAULT);
    FieldSet(panel.zoomField, "%.1f", DEV_ZOOM_DEFAULT);
}

bool DevFieldType(DevTextField &field, int codepoint)
{
    // A comma counts as a point and is stored as '.', so the parser only ever sees '.'.
    bool digit = codepoint >= '0' && codepoint <= '9';
    bool point = codepoint == '.' || codepoint == ',';
    if (!digit && !point) return false;
    // The field is emptied before the length check, so the first key after focusing is accepted
    // even when the field already holds 7 characters.
    if (field.replaceNext) {
        field.text[0] = '\0';
        field.replaceNext = false;
    }
    int n = FieldLength(field);
    // Writing the terminator at index 7 keeps the buffer terminated even when the record held no
    // terminator in its first 7 bytes.
    field.text[DEV_FIELD_MAX_CHARS] = '\0';
    if (n >= DEV_FIELD_MAX_CHARS) return false;
    // A second point is refused: typing ',' into "1.5" leaves "1.5".
    if (point && memchr(field.text, '.', (size_t)n) != nullptr) return false;
    field.text[n] = digit ? (char)codepoint : '.';
    field.text[n + 1] = '\0';
    return true;
}

void DevFieldBackspace(DevTextField &field)
{
    int n = FieldLength(field);
    // A field marked for replacement counts as fully selected, so one backspace clears it.
    if (field.replaceNext) {
        n = 0;
        field.replaceNext = false;
    } else if (n > 0) {
        n--;
    }
    field.text[n] = '\0';
    field.text[DEV_FIELD_MAX_CHARS] = '\0';
}

void DevFieldFocus(DevTextField &field)
{
    field.focused = true;
    field.replaceNext = true;
}

DevFieldAction DevFieldKeys(DevTextField &field, const DevPanelEvents &events)
{
    if (!field.focused || !events.focused) return DEV_FIELD_NONE;
    // The count is clamped to 0..32 so a bad count never reads outside `chars`.
    int count = events.charCount < 0 ? 0 : (events.charCount > DEV_PANEL_CHAR_CAPACITY ? DEV_PANEL_CHAR_CAPACITY : events.charCount);
    // Refused characters are dropped silently. Typing is applied before backspace, and both before
    // Enter, so a commit includes this frame's keys.
    for (int i = 0; i < count; i++) DevFieldType(field, events.chars[i]);
    if (events.backspace) DevFieldBackspace(field);
    // Enter is checked first, so Enter and Escape in the same frame commit.
    if (events.enter) return DEV_FIELD_COMMIT;
    if (events.escape) return DEV_FIELD_CANCEL;
    return DEV_FIELD_NONE;
}

bool DevFieldParse(const char *text, float &out)
{
    // Only what the field accepts: digits with at most one point and at least one digit, so
    // signs, exponents, "inf" and "nan" never reach the value.
    if (text == nullptr) return false;
    int digits = 0, points = 0, n = 0;
    for (; n < DEV_FIELD_MAX_CHARS && text[n] != '\0'; n++) {
        if (text[n] >= '0' && text[n] <= '9') digits++;
        else if (text[n] == '.') points++;
        else return false;
    }
    // `text[n]` is not the terminator only when more than 7 characters were scanned, so over-long
    // text is refused. "." fails on zero digits and "1.2.3" fails on points; "12." passes and
    // parses as 12.
    if (text[n] != '\0' || digits == 0 || points > 1) return false;
    char *end = nullptr;
    double value = strtod(text, &end);
    // The end pointer must land on the terminator, so strtod has read the whole run.
    if (end != text + n || !std::isfinite(value)) return false;
    out = (float)value;
    return true;
}

// [SECTION] Values


void HudSetOpacity(DevPanel &panel, float x)
{
    // A value of 1.5 clamps to 1 and the field shows "1.00".
    panel.opacity = std::isfinite(x) ? ClampSafe(x, 0.0f, 1.0f) : HUD_OPACITY_DEFAULT;
    FieldSet(panel.opacityField, "%.2f", panel.opacity);
    panel.opacityField.focused = false;
    panel.opacityField.replaceNext = false;
}

void DevPanelCommitOpacity(DevPanel &panel)
{
    // `x` starts at the opacity in force, so a failed parse re-applies that value and only
    // rewrites and unfocuses the field.
    float x = panel.opacity;
    DevFieldParse(panel.opacityField.text, x);
    HudSetOpacity(panel, x);
}

void DevPanelCommitZoom(DevPanel &panel, float &zoom)
{
    float x = zoom;
    // Input "3" clamps to 5.5; the cancel call below then rewrites the field as "5.5" and
    // unfocuses it.
    if (DevFieldParse(panel.zoomField.text, x)) zoom = ClampSafe(x, DEV_ZOOM_MIN, DEV_ZOOM_MAX);
    DevPanelCancelZoom(panel, zoom);
}

void DevPanelCancelOpacity(DevPanel &panel) { HudSetOpacity(panel, panel.opacity); }

// `zoom` is taken by value because it is only shown here; the caller owns the real zoom.
void DevPanelCancelZoom(DevPanel &panel, float zoom)
{
    FieldSet(panel.zoomField, "%.1f", zoom);
    panel.zoomField.focused = false;
    panel.zoomField.replaceNext = false;
}

bool DevPanelTextFocused(const DevPanel &panel) { return panel.opacityField.focused || panel.zoomField.focused; }

// [SECTION] Layout

float DevPanelTop(bool campaign) { return campaign ? 176.0f : 86.0f; }

// Wide enough for the first statistics line at a 1920 x 1080 render size.
Rectangle DevPanelBackground(bool campaign) { return {4.0f, 4.0f, 364.0f, DevPanelTop(campaign) + 250.0f}; }

Rectangle DevPanelWidgetRect(int widget, bool campaign)
{
    // Every row is placed from the panel top, so with a campaign all widgets move down by 90
    // pixels. Unknown ids get a zero-size rectangle that no point can lie inside.
    float y0 = DevPanelTop(campaign);
    switch (widget) {
    case DEV_WIDGET_IMMORTAL: return {12.0f, y0, 300.0f, 28.0f};
    case DEV_WIDGET_SPEED: return {12.0f, y0 + 32.0f, 300.0f, 28.0f};
    case DEV_WIDGET_OPACITY_FIELD: return {12.0f, y0 + 92.0f, 92.0f, 28.0f};
    case DEV_WIDGET_OPACITY_RESET: return {144.0f, y0 + 92.0f, 112.0f, 28.0f};
    case DEV_WIDGET_ZOOM_FIELD: return {12.0f, y0 + 154.0f, 92.0f, 28.0f};
    case DEV_WIDGET_ZOOM_RESET: return {144.0f, y0 + 154.0f, 112.0f, 28.0f};
    case DEV_WIDGET_COINS: return {12.0f, y0 + 210.0f, 244.0f, 32.0f};
    default: return {0.0f, 0.0f, 0.0f, 0.0f};
    }
}

// [SECTION] Widget behaviour

static bool Inside(Vector2 p, Rectangle r)
{
    // The right and bottom edges are excluded, so a zero-size rectangle is never hit.
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

bool DevPanelHovered(const DevPanel &panel, int widget, bool campaign)
{
    return Inside(panel.mouse, DevPanelWidgetRect(widget, campaign));
}

// Hover bookkeeping shared by every widget; true when hovered.
static bool Hover(DevPanel &panel, int id, bool campaign)
{
    bool hovered = DevPanelHovered(panel, id, campaign);
    // When several widgets are hovered, the last one checked in DevPanelStep keeps `hot`.
    if (hovered) panel.hot = id;
    return hovered;
}

// A text field: a press outside commits it, a press inside focuses it for replacement, then the
// frame's typing. `refresh` is copied in on focusing, so the edit starts from the value in force.
static DevFieldAction TextFieldStep(DevPanel &panel, int id, bool campaign, const DevPanelEvents &events,
                                    DevTextField &field, const char *refresh)
{
    bool hovered = Hover(panel, id, campaign);
    // A press elsewhere commits a focused field. The press is not consumed, so it still acts on
    // the widget under it in the same frame.
    if (events.press && field.focused && !hovered) return DEV_FIELD_COMMIT;
    if (events.press && hovered) {
        // The text is refreshed only on a fresh focus. A click inside an already focused field
        // keeps the typed text and re-marks it for replacement. "%.*s" limits the copy to 7
        // characters.
        if (!field.focused && refresh) snprintf(field.text, sizeof(field.text), "%.*s", (int)sizeof(field.text) - 1, refresh);
        DevFieldFocus(field);
    }
    return DevFieldKeys(field, events);
}

bool DevPanelStep(DevPanel &panel, bool visible, bool campaign, const DevPanelEvents &events, bool &immortal,
                  bool &speedTimesTen, float &zoom)
{
    // Hiding the panel commits its fields rather than cancelling them.
    if (!visible) {
        // A hidden panel keeps no half-typed value.
        if (panel.opacityField.focused) DevPanelCommitOpacity(panel);
        if (panel.zoomField.focused) DevPanelCommitZoom(panel, zoom);
        panel.hot = DEV_WIDGET_NONE;
        return false;
    }
    // The mouse must be stored before any Hover call, because DevPanelHovered reads `panel.mouse`.
    panel.mouse = events.mouse;
    panel.hot = DEV_WIDGET_NONE;

    // The opacity field needs no refresh text: HudSetOpacity rewrites it on every commit and
    // cancel, so it always shows the opacity in force.
    DevFieldAction opacity = TextFieldStep(panel, DEV_WIDGET_OPACITY_FIELD, campaign, events, panel.opacityField, nullptr);
    if (opacity == DEV_FIELD_COMMIT) DevPanelCommitOpacity(panel);
    if (opacity == DEV_FIELD_CANCEL) DevPanelCancelOpacity(panel);
    // Hover runs before the press test, so `hot` is updated even without a click.
    if (Hover(panel, DEV_WIDGET_OPACITY_RESET, campaign) && events.press) HudSetOpacity(panel, HUD_OPACITY_DEFAULT);

    char zoomShown[16];
    snprintf(zoomShown, sizeof(zoomShown), "%.1f", (double)zoom);
    // Zoom is not stored in the panel, so its field is refreshed from the caller's value formatted
    // as "%.1f".
    DevFieldAction zoomAction = TextFieldStep(panel, DEV_WIDGET_ZOOM_FIELD, campaign, events, panel.zoomField, zoomShown);
    if (zoomAction == DEV_FIELD_COMMIT) DevPanelCommitZoom(panel, zoom);
    if (zoomAction == DEV_FIELD_CANCEL) DevPanelCancelZoom(panel, zoom);
    if (Hover(panel, DEV_WIDGET_ZOOM_RESET, campaign) && events.press) {
        zoom = DEV_ZOOM_DEFAULT;
        DevPanelCancelZoom(panel, zoom);
    }

    if (Hover(panel, DEV_WIDGET_IMMORTAL, campaign) && events.press) immortal = !immortal;
    if (Hover(panel, DEV_WIDGET_SPEED, campaign) && events.press) speedTimesTen = !speedTimesTen;
    // Returns true only when there is a press on the coin button.
    return Hover(panel, DEV_WIDGET_COINS, campaign) && events.press;
}
