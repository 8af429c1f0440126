// The menus' self-check and the driver that plays them.
//
// Index
//   [SECTION] Driver
//   [SECTION] Checks
#include "dev/menu_checks.h"

#include "audio/audio_publish.h"
#include "campaign/shop.h"
#include "dev/dev_check.h"
#include "frontend/encyclopedia.h"
#include "frontend/settings.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// [SECTION] Driver

void DevMenuDriverReset(DevMenuDriver &d, bool gamepad, float width, float height)
{
    // Zeroing the whole driver first leaves runActive and pausedThisFrame false before MenuInit
    // and ProfileDefaults fill in the menu and profile, so each check block starts from the same
    // state whatever the last block left behind.
    d = DevMenuDriver{};
    MenuInit(d.menu);
    ProfileDefaults(d.profile);
    d.profile.gamepad = gamepad;
    // The pad flag is kept both in the profile, which the menu reads, and in the driver, which
    // Frame reads to decide whether a press goes to the pad buttons or the keys.
    d.gamepad = gamepad;
    d.width = width;
    d.height = height;
    // Each Frame advances the menu by one 60 Hz frame, so DevMenuIdle(d, 120) stands for two
    // seconds.
    d.dt = 1.0f / 60.0f;
    // Window pixels (-1, -1) put the pointer left of and above the window until a check moves it.
    d.mouse = {-1.0f, -1.0f};
}

// Builds one frame of device input and runs it through MenuReadInput and MenuFrameUpdate. A key is
// both pressed and down for exactly this frame. A click is pressed and down. A hold is down only,
// which makes it a drag. Shift is only down, so it acts as a modifier and never as a press of its
// own. Code 0 presses nothing.
static int Frame(DevMenuDriver &d, int key, bool shift, bool click, bool held = false)
{
    // Every call and every driver reuse these arrays, so they are cleared first; otherwise a key
    // pressed one frame would still read as pressed the next.
    static bool keys[512], down[512], repeat[512], pad[18];
    for (bool &k : keys) k = false;
    for (bool &k : down) k = false;
    for (bool &k : repeat) k = false;
    for (bool &b : pad) b = false;
    MenuDevices devices{};
    devices.focused = true;
    devices.gamepad = d.gamepad;
    devices.windowWidth = d.width;
    devices.windowHeight = d.height;
    devices.mouse = d.mouse;
    devices.mousePressed = click;
    devices.mouseDown = click || held;
    devices.keyPressed = keys;
    devices.keyDown = down;
    devices.keyRepeat = repeat;
    devices.keyCount = 512;
    devices.padPressed = pad;
    // The pad's pressed and repeat inputs share one array, so a pad button reads as both in the
    // same frame.
    devices.padRepeat = pad;
    devices.padCount = 18;
    // Out-of-range codes are dropped without notice: with the pad only 1 to 17 can be pressed, and
    // on the keyboard only 1 to 511.
    if (key > 0 && d.gamepad && key < 18) pad[key] = true;
    if (key > 0 && !d.gamepad && key < 512) keys[key] = down[key] = true;
    if (shift) down[KEY_LEFT_SHIFT] = true;
    MenuInput in = MenuReadInput(d.menu, devices);
    // pausedThisFrame is passed by reference and MenuFrameUpdate may clear it. The pause check
    // below depends on this.
    return MenuFrameUpdate(d.menu, d.profile, d.pausedThisFrame, d.runActive, d.dt, in, nullptr);
}

// Returns the last action other than MENU_ACTION_NONE seen over the frames, so an earlier action
// is overwritten by a later one. Zero frames return MENU_ACTION_NONE.
int DevMenuIdle(DevMenuDriver &d, int frames)
{
    int action = MENU_ACTION_NONE;
    for (int i = 0; i < frames; i++) {
        int a = Frame(d, 0, false, false);
        if (a != MENU_ACTION_NONE) action = a;
    }
    return action;
}

int DevMenuPress(DevMenuDriver &d, int key, bool shift) { return Frame(d, key, shift, false); }

int DevMenuHold(DevMenuDriver &d) { return Frame(d, 0, false, false, true); }

int DevMenuMouse(DevMenuDriver &d, Vector2 p, bool click)
{
    // The canvas point is mapped to window pixels for the current window size and kept in d.mouse,
    // so later idle or press frames still see the pointer there.
    d.mouse = MenuToWindow(MenuCanvasFor(d.width, d.height), p);
    return Frame(d, 0, false, click);
}

// Rebuilds the focus list on every call. It returns "" when the list is empty or focusIndex is
// outside it, for example -1 when nothing has focus.
const char *DevMenuFocused(const DevMenuDriver &d)
{
    MenuFocusItem list[MENU_FOCUS_CAPACITY];
    int n = MenuFocusList(d.menu, d.profile, list);
    return n > 0 && d.menu.focusIndex >= 0 && d.menu.focusIndex < n ? list[d.menu.focusIndex].label : "";
}

// [SECTION] Checks

static bool Focused(const DevMenuDriver &d, const char *label) { return strcmp(DevMenuFocused(d), label) == 0; }

// For example, {100, 50, 200, 40} gives {200, 70}.
static Vector2 Centre(Rectangle r) { return {r.x + 0.5f * r.width, r.y + 0.5f * r.height}; }

// Each block resets the driver before it starts, so a failure in one block cannot shift the state
// another block sees. The result is DevCheckFinish's verdict over the whole tally.
int DevTestMenu()
{
    DevCheckTally t{};
    DevMenuDriver d;

    DevMenuDriverReset(d, false, 1280.0f, 720.0f);
    DevMenuIdle(d, 120);
    // cueSerial 0 after two idle seconds means the menu played no cue of its own accord.
    DevCheck(t, d.menu.cueSerial == 0 && d.menu.screen == MENU_SCREEN_MAIN, "a fresh menu stays silent on the main screen");

    // The keys as the player presses them, through the same device reading the game uses.
    static const int KEYS[] = {KEY_DOWN, KEY_UP, KEY_LEFT, KEY_RIGHT, KEY_TAB, KEY_TAB};
    // KEYS is indexed by the MenuNavigationStep values in declaration order, so DOWN maps to
    // KEY_DOWN and both TAB and SHIFT_TAB map to KEY_TAB.
    for (const MenuNavigationCase &c : MENU_NAVIGATION_CASES) {
        DevMenuDriverReset(d, false, 1280.0f, 720.0f);
        MenuShow(d.menu, c.screen);
        bool opened = true;
        if (c.dialog != 0) {
            DevMenuPress(d, KEY_ESCAPE);   // Escape on the main menu opens the quit dialog
            opened = d.menu.dialog == c.dialog && Focused(d, "Нет");
        }
        bool hovers = true;
        for (int k = 0; k < c.stepCount; k++) {
            int serial = d.menu.cueSerial;
            // A SHIFT_TAB step sends KEY_TAB with shift held down.
            DevMenuPress(d, KEYS[c.steps[k]], c.steps[k] == MENU_STEP_SHIFT_TAB);
            // Each step must raise cueSerial by exactly one and leave a hover cue. A step that
            // plays no cue, or two cues, fails the case.
            hovers = hovers && d.menu.cueSerial == serial + 1 && d.menu.cueType == MENU_CUE_HOVER;
        }
        DevCheckf(t, opened && hovers && Focused(d, c.focused) && d.menu.keyboardMode,
                  "focus, %s: \"%s\" with one hover cue a step", c.name, c.focused);
    }

    DevMenuDriverReset(d, false, 1280.0f, 720.0f);
    // The pointer rests over the main menu before the key press. Sixty idle frames with that
    // unmoved pointer must not hand the focus back to the mouse.
    DevMenuMouse(d, {300.0f, 270.0f}, false);
    DevMenuPress(d, KEY_DOWN);
    DevMenuIdle(d, 60);
    DevCheck(t, d.menu.keyboardMode && Focused(d, "Магазин"), "a still mouse never takes the focus back from the keys");
    DevMenuPress(d, KEY_ENTER);
    DevCheck(t, d.menu.screen == MENU_SCREEN_SHOP && d.menu.cueType == MENU_CUE_ACCEPT, "Enter on \"Магазин\" opens the shop");

    // At 24 coins the buy must be refused. At 25 it must go through and leave 0, which puts the
    // first coin-shop level's price at exactly 25.
    d.profile.coins = 24;
    DevMenuMouse(d, Centre(ShopBuyRect(SHOP_COINS)), true);
    DevCheck(t, d.profile.coins == 24 && d.profile.shop.level[SHOP_COINS] == 0 && d.menu.cueType == MENU_CUE_DENIAL,
          "the shop refuses a purchase one coin short, with the denial cue");
    DevMenuIdle(d, 2);
    d.profile.coins = 25;
    DevMenuMouse(d, Centre(ShopBuyRect(SHOP_COINS)), true);
    DevCheck(t, d.profile.coins == 0 && d.profile.shop.level[SHOP_COINS] == 1 && d.menu.cueType == MENU_CUE_PURCHASE,
          "the shop buys at exactly the price and leaves 0, with the purchase cue");
    AudioPublishInput audio = MenuAudioInput(d.menu, d.profile, true, d.width);
    // The publisher's numbering is checked as raw ids: cue 5 and music context 2.
    DevCheck(t, AudioPublishCueId(audio.cueType) == 5 && audio.musicContext == 2, "the purchase reaches the publisher as cue 5 in context 2");
    // Captured before Escape, so the check can require exactly one context step on the way back.
    int serial = d.menu.contextSerial;
    DevMenuPress(d, KEY_ESCAPE);
    DevCheck(t, d.menu.screen == MENU_SCREEN_MAIN && d.menu.cueType == MENU_CUE_BACK && d.menu.contextSerial == serial + 1,
          "Escape in the shop returns to the main menu with the back cue, one context step");

    DevMenuPress(d, KEY_ESCAPE);
    DevCheck(t, d.menu.dialog == MENU_DIALOG_QUIT && Focused(d, "Нет"), "Escape on the main menu asks to quit with \"Нет\" focused");
    // The dialog opens with "Нет" focused, so a click on button 0 has to act on the button under
    // the pointer, not on the focused one.
    int action = DevMenuMouse(d, Centre(MENU_DIALOG_BUTTONS[0].rect), true);
    DevCheck(t, action == MENU_ACTION_QUIT, "\"Да\" in the quit dialog quits");

    DevMenuDriverReset(d, false, 1280.0f, 720.0f);
    d.runActive = true;
    MenuShow(d.menu, MENU_SCREEN_PAUSE);
    // This stands for the Escape that opened the pause in this same frame. The first press must be
    // swallowed, and the flag cleared, before the second press resumes the run.
    d.pausedThisFrame = true;
    action = DevMenuPress(d, KEY_ESCAPE);
    bool skipped = action == MENU_ACTION_NONE && d.menu.screen == MENU_SCREEN_PAUSE && !d.pausedThisFrame;
    action = DevMenuPress(d, KEY_ESCAPE);
    DevCheck(t, skipped && action == MENU_ACTION_CONTINUE && d.menu.screen == MENU_SCREEN_PLAY,
          "the pause ignores the key that opened it and resumes on the next Escape");

    DevMenuDriverReset(d, true, 1280.0f, 720.0f);
    // With the pad driving the menu, these button codes go into the pad array. One moves the focus
    // down to "Магазин" and the other accepts it.
    DevMenuPress(d, GAMEPAD_BUTTON_LEFT_FACE_DOWN);
    DevMenuPress(d, GAMEPAD_BUTTON_RIGHT_FACE_DOWN);
    DevCheck(t, d.menu.screen == MENU_SCREEN_SHOP && d.menu.keyboardMode, "the gamepad moves the focus and accepts");

    PointerDrips drips{};
    float time = 0.0f;
    int most = 0;
    bool finite = true;
    // Ten seconds of drips under a still pointer in a window 0 high. most > 0 proves drips were
    // spawned at all, so the empty count after the four seconds of pointer at x -5 below is not
    // met by default.
    for (int i = 0; i < 600; i++) {
        time += 1.0f / 60.0f;
        PointerDripsUpdate(drips, {640.0f, 200.0f}, 1.0f / 60.0f, true, time, 1280.0f, 0.0f);
        for (const PointerDrip &p : drips.slots) finite = finite && (!p.active || (std::isfinite(p.x) && std::isfinite(p.y)));
        most = PointerDripsActive(drips) > most ? PointerDripsActive(drips) : most;
    }
    for (int i = 0; i < 240; i++) {
        time += 1.0f / 60.0f;
        PointerDripsUpdate(drips, {-5.0f, 200.0f}, 1.0f / 60.0f, true, time, 1280.0f, 0.0f);
    }
    DevCheck(t, finite && most > 0 && PointerDripsActive(drips) == 0, "drips in a window of height 0 stay finite and free their slots");

    // The settings, both forms.
    DevMenuDriverReset(d, false, 1280.0f, 720.0f);
    DevMenuMouse(d, Centre(MENU_MAIN_BUTTONS[3].rect), true);   // "Настройки"
    DevCheck(t, d.menu.screen == MENU_SCREEN_SETTINGS && d.menu.settingsParent == MENU_SCREEN_MAIN,
          "\"Настройки\" on the main menu opens the full settings");
    Rectangle music = SETTINGS_FULL.track[0];
    int ticks = 0;
    // The click lands at 0.2 of the track. Thirty-one held frames then move the pointer in 0.02
    // steps to 0.2 + 30 × 0.02 = 0.8. That should leave the volume at 0.8 with the slider ticks
    // throttled to 4 to 6 rather than one per frame. The click frame's own cue is not counted.
    DevMenuMouse(d, {music.x + 0.2f * music.width, music.y + 7.0f}, true);
    for (int i = 0; i <= 30; i++) {
        int before = d.menu.cueSerial;
        // Writing d.mouse directly, instead of calling DevMenuMouse, keeps the button held without
        // a new click.
        d.mouse = MenuToWindow(MenuCanvasFor(d.width, d.height), {music.x + (0.2f + 0.02f * (float)i) * music.width, music.y + 7.0f});
        DevMenuHold(d);
        if (d.menu.cueSerial != before && d.menu.cueType == MENU_CUE_SLIDER_TICK) ticks++;
    }
    char dragged[160];
    snprintf(dragged, sizeof(dragged), "a half-second drag across twelve twentieths ends at %.0f%% with %d throttled ticks",
             100.0f * d.profile.musicVolume, ticks);
    DevCheck(t, std::fabs(d.profile.musicVolume - 0.8f) < 1e-4f && ticks >= 4 && ticks <= 6, dragged);
    // Moving the pointer away first makes the arrival on the gamepad button a change of hover that
    // can play a cue.
    DevMenuMouse(d, {640.0f, 40.0f}, false);
    DevMenuMouse(d, Centre(SETTINGS_FULL.gamepad), false);
    DevCheck(t, d.menu.hovered == SETTINGS_ID_GAMEPAD && d.menu.cueType == MENU_CUE_HOVER, "the gamepad button is a hover target");
    DevMenuMouse(d, Centre(SettingsPresetRect(0)), true);
    DevCheck(t, ProfileGraphicsPresetIndex(d.profile) == 0 && d.menu.cueType == MENU_CUE_ACCEPT, "a preset button sets its row");
    DevMenuMouse(d, Centre(MENU_BACK_RECT), true);
    DevCheck(t, d.menu.screen == MENU_SCREEN_MAIN && d.menu.cueType == MENU_CUE_BACK, "\"Назад\" leaves the settings with the back cue");

    DevMenuDriverReset(d, false, 1280.0f, 720.0f);
    d.runActive = true;
    MenuShow(d.menu, MENU_SCREEN_PAUSE);
    DevMenuMouse(d, Centre(MENU_PAUSE_BUTTONS[1].rect), true);
    MenuFocusItem items[MENU_FOCUS_CAPACITY];
    int n = MenuFocusList(d.menu, d.profile, items);
    // The compact form lists 7 focus items with "Назад" last.
    DevCheck(t, d.menu.screen == MENU_SCREEN_SETTINGS && MenuShowsGame(d.menu) && n == 7 && items[6].id == MENU_ID_BACK,
          "the pause's \"Настройки\" opens the compact form with six controls and \"Назад\"");
    DevMenuPress(d, KEY_RIGHT);
    // 0.8 after one Right step ties this check to the default profile's music volume from
    // ProfileDefaults, because the driver was just reset.
    DevCheck(t, std::fabs(d.profile.musicVolume - 0.8f) < 1e-4f && d.menu.cueType == MENU_CUE_SLIDER_TICK,
          "Right on the focused music slider adds 5% with a tick");
    DevMenuPress(d, KEY_ESCAPE);
    DevCheck(t, d.menu.screen == MENU_SCREEN_PAUSE && d.menu.cueType == MENU_CUE_BACK, "back from the compact form returns to the pause");
    DevMenuMouse(d, Centre(MENU_PAUSE_BUTTONS[1].rect), true);
    DevMenuMouse(d, Centre(SETTINGS_COMPACT_BACK_RECT), true);
    DevCheck(t, d.menu.screen == MENU_SCREEN_PAUSE && d.menu.cueType == MENU_CUE_BACK,
          "the compact form's \"Назад\" returns to the pause");

    // The encyclopedia.
    DevMenuDriverReset(d, false, 1280.0f, 720.0f);
    MenuShow(d.menu, MENU_SCREEN_ENCYCLOPEDIA);
    for (int i = 0; i < 7; i++) DevMenuPress(d, KEY_DOWN);
    float last = d.menu.scroll;
    // 946 is compared exactly, so any change to the encyclopedia's entry heights or spacing
    // changes this value.
    DevCheck(t, last == 946.0f, "keyboard focus on the seventh entry scrolls it fully into view");
    // Clicking the comic starts a replay and Escape skips it. The scroll saved in last must come
    // back unchanged.
    DevMenuMouse(d, Centre(ENCYCLOPEDIA_COMIC_RECT), true);
    DevMenuPress(d, KEY_ESCAPE);
    DevCheck(t, d.menu.screen == MENU_SCREEN_ENCYCLOPEDIA && d.menu.scroll == last,
          "a skipped comic replay returns to the encyclopedia at the same scroll");

    return DevCheckFinish(t);
}
