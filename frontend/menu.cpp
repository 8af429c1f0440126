// The front end's state machine, widgets and focus navigation.
//
// Index
//   [SECTION] Layout
//   [SECTION] Controls
//   [SECTION] Input
//   [SECTION] Screens and dialogs
//   [SECTION] Focus navigation
//   [SECTION] Update
//   [SECTION] Audio
#include "frontend/menu.h"

#include "campaign/shop.h"
#include "common/maths.h"
#include "frontend/encyclopedia.h"
#include "frontend/settings.h"

#include <cmath>

// [SECTION] Layout

const MenuButtonSpec MENU_MAIN_BUTTONS[5] = {
    {MENU_ID_PLAY, "Играть", {80.0f, 253.0f, 448.0f, 56.0f}, 154, true},
    {MENU_ID_SHOP, "Магазин", {80.0f, 326.0f, 448.0f, 56.0f}, 191, false},
    {MENU_ID_ENCYCLOPEDIA, "Энциклопедия", {80.0f, 399.0f, 448.0f, 56.0f}, 228, false},
    {MENU_ID_SETTINGS, "Настройки", {80.0f, 472.0f, 448.0f, 56.0f}, 265, false},
    {MENU_ID_EXIT, "Выход", {80.0f, 545.0f, 448.0f, 56.0f}, 302, false},
};

// The pause layout on the reference canvas: rows 84 pixels apart, each 62 tall. PauseClicks reads
// these entries by index, so [0] must stay "Играть", [1] "Настройки" and [2] "Меню".
const MenuButtonSpec MENU_PAUSE_BUTTONS[3] = {
    {MENU_ID_PAUSE_PLAY, "Играть", {440.0f, 274.0f, 400.0f, 62.0f}, 181, true},
    {MENU_ID_PAUSE_SETTINGS, "Настройки", {440.0f, 358.0f, 400.0f, 62.0f}, 254, false},
    {MENU_ID_PAUSE_MENU, "Меню", {440.0f, 442.0f, 400.0f, 62.0f}, 327, false},
};

// The order matters: MenuFocusList lists these in array order, so focus index 1 is "Нет", which
// OpenDialog selects. DialogUpdate reads [0] as yes and [1] as no.
const MenuButtonSpec MENU_DIALOG_BUTTONS[2] = {
    {MENU_ID_YES, "Да", {376.0f, 430.0f, 244.0f, 61.0f}, 752, false},
    {MENU_ID_NO, "Нет", {660.0f, 430.0f, 244.0f, 61.0f}, 781, true},
};

// Half-open test: a point on the right or bottom edge is outside. With {80, 253, 448, 56}, x =
// 527.9 is inside and x = 528 is not. Any NaN coordinate fails every comparison, so it is never
// inside.
static bool Inside(Rectangle r, Vector2 p) { return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height; }

// Used as the origin of a focus step and as the point keys move the pointer to. For example, {440,
// 274, 400, 62} gives (640, 305).
static Vector2 Centre(Rectangle r) { return {r.x + 0.5f * r.width, r.y + 0.5f * r.height}; }

// [SECTION] Controls

int MenuFocusList(const MenuState &menu, const Profile &profile, MenuFocusItem list[MENU_FOCUS_CAPACITY])
{
    (void)profile;
    // Items past MENU_FOCUS_CAPACITY are dropped without notice. Items added here get slider and
    // row -1, so only the encyclopedia and settings helpers produce slider or row items.
    int n = 0;
    auto add = [&](int id, Rectangle rect, const char *label) {
        if (n < MENU_FOCUS_CAPACITY) list[n++] = {id, rect, label, -1, -1};
    };
    // An open dialog hides the screen behind it: its two buttons are the whole list, the same rule
    // MenuControlAt applies.
    if (menu.dialog != MENU_DIALOG_NONE) {
        for (const MenuButtonSpec &b : MENU_DIALOG_BUTTONS) add(b.id, b.rect, b.label);
        return n;
    }
    switch (menu.screen) {
    case MENU_SCREEN_MAIN:
        for (const MenuButtonSpec &b : MENU_MAIN_BUTTONS) add(b.id, b.rect, b.label);
        break;
    case MENU_SCREEN_PAUSE:
        for (const MenuButtonSpec &b : MENU_PAUSE_BUTTONS) add(b.id, b.rect, b.label);
        break;
    case MENU_SCREEN_SHOP:
        // Every upgrade gets an item in upgrade-id order, affordable or not, and "Назад" comes
        // last. This differs from the hover targets, which leave out cards the player cannot buy.
        for (int id = 0; id < SHOP_UPGRADE_COUNT; id++) add(MENU_ID_SHOP_BUY + id, ShopBuyRect(id), SHOP_UPGRADES[id].name);
        add(MENU_ID_BACK, MENU_BACK_RECT, "Назад");
        break;
    case MENU_SCREEN_ENCYCLOPEDIA:
        // Both helpers append starting at index n, stop at the capacity, and return the new count.
        n = EncyclopediaFocusItems(menu, list, n, MENU_FOCUS_CAPACITY);
        break;
    case MENU_SCREEN_SETTINGS:
        n = SettingsFocusItems(menu, list, n, MENU_FOCUS_CAPACITY);
        break;
    default:
        break;   // the comic takes its own keys; play has no menu
    }
    return n;
}

int MenuControlAt(const MenuState &menu, const Profile &profile, Vector2 p)
{
    // A non-finite point (NaN or infinity) hits nothing. 0 is the id of no control.
    if (!IsFinite(p)) return 0;
    // Returns the first button in array order that contains the point.
    auto hit = [&](const MenuButtonSpec *buttons, int count) {
        for (int i = 0; i < count; i++)
            if (Inside(buttons[i].rect, p)) return buttons[i].id;
        return 0;
    };
    // An open dialog takes precedence over the screen, as it does in MenuFocusList.
    if (menu.dialog != MENU_DIALOG_NONE) return hit(MENU_DIALOG_BUTTONS, 2);
    switch (menu.screen) {
    case MENU_SCREEN_MAIN:
        return hit(MENU_MAIN_BUTTONS, 5);
    case MENU_SCREEN_PAUSE:
        return hit(MENU_PAUSE_BUTTONS, 3);
    case MENU_SCREEN_SHOP: {
        // "Назад" is tested before the upgrade cards.
        if (Inside(MENU_BACK_RECT, p)) return MENU_ID_BACK;
        // An unaffordable purchase is no hover target: nothing to invite the player to.
        int id = ShopHitButton(p);
        // Any hit value outside 0..SHOP_UPGRADE_COUNT-1, including the miss value, counts as no
        // card here.
        if (id < 0 || id >= SHOP_UPGRADE_COUNT) return 0;
        uint64_t price = ShopPrice(&profile.shop, id);
        // Only a positive price the wallet covers makes a target. For example, with a price of
        // 150, 120 coins gives 0 and 150 coins gives MENU_ID_SHOP_BUY + id.
        return price > 0 && profile.coins >= price ? MENU_ID_SHOP_BUY + id : 0;
    }
    case MENU_SCREEN_ENCYCLOPEDIA:
        return EncyclopediaControlAt(p);
    case MENU_SCREEN_SETTINGS:
        return SettingsControlAt(menu, p);
    default:
        return 0;
    }
}

bool MenuButton(const MenuState &menu, int id, Rectangle rect)
{
    // menu.io is the input after navigation has run. A keyboard or gamepad accept therefore
    // arrives here as a press with the pointer on the focused control's centre.
    const MenuInput &io = menu.io;
    (void)id;
    // Only the frame the press happens in counts, so one click fires a button once. Holding or
    // releasing the button never fires it.
    if (!io.pressed) return false;
    // io.pointer is in window pixels; the rects are on the canvas, so the pointer is mapped onto
    // the canvas first.
    MenuCanvas canvas = MenuCanvasFor(io.windowWidth, io.windowHeight);
    return Inside(rect, MenuToCanvas(canvas, io.pointer));
}

// [SECTION] Input

static bool Flag(const bool *flags, int count, int index) { return flags && index >= 0 && index < count && flags[index]; }

MenuInput MenuReadInput(const MenuState &menu, const MenuDevices &devices)
{
    // Value-initialised: every flag is false and every step and tab is 0. This is what an
    // unfocused window returns apart from the window size and the pointer.
    MenuInput in{};
    in.windowWidth = devices.windowWidth;
    in.windowHeight = devices.windowHeight;
    in.gamepad = devices.gamepad;
    in.padConnected = devices.padConnected;
    // Starts from last frame's raw mouse. Only a finite device position below replaces it.
    in.mouse = menu.mouse;
    // Unfocused, or driven by the gamepad, the pointer stays where it was: a zero position would
    // read as a mouse movement into the corner and hand the focus back to the mouse.
    in.pointer = devices.gamepad ? menu.virtualPointer : menu.mouse;
    // An unfocused window reads no keys, buttons or wheel.
    if (!devices.focused) return in;

    if (devices.gamepad) {
        // Accept and back need a fresh press. Steps also take the pad's hold repeat, so a held
        // direction keeps moving the focus.
        auto pressed = [&](int b) { return Flag(devices.padPressed, devices.padCount, b); };
        auto step = [&](int b) { return Flag(devices.padRepeat, devices.padCount, b); };
        // Opposite directions cancel: holding right and left together gives 0.
        in.stepX = (step(GAMEPAD_BUTTON_LEFT_FACE_RIGHT) ? 1 : 0) - (step(GAMEPAD_BUTTON_LEFT_FACE_LEFT) ? 1 : 0);
        in.stepY = (step(GAMEPAD_BUTTON_LEFT_FACE_DOWN) ? 1 : 0) - (step(GAMEPAD_BUTTON_LEFT_FACE_UP) ? 1 : 0);
        in.accept = pressed(GAMEPAD_BUTTON_RIGHT_FACE_DOWN);
        in.back = pressed(GAMEPAD_BUTTON_RIGHT_FACE_RIGHT) || pressed(GAMEPAD_BUTTON_MIDDLE_RIGHT);
        return in;
    }

    // A non-finite mouse reading keeps the previous position for both the pointer and the raw
    // mouse.
    if (IsFinite(devices.mouse)) in.pointer = in.mouse = devices.mouse;
    in.pressed = devices.mousePressed;
    in.held = devices.mouseDown;
    in.wheel = IsFinite(devices.wheel) ? devices.wheel : 0.0f;
    auto key = [&](int k) { return Flag(devices.keyPressed, devices.keyCount, k); };
    auto down = [&](int k) { return Flag(devices.keyDown, devices.keyCount, k); };
    // A step is a fresh press or a system key repeat, so holding an arrow or Tab keeps stepping.
    auto step = [&](int k) { return key(k) || Flag(devices.keyRepeat, devices.keyCount, k); };
    in.back = key(KEY_ESCAPE);
    in.stepX = (step(KEY_RIGHT) || step(KEY_D) ? 1 : 0) - (step(KEY_LEFT) || step(KEY_A) ? 1 : 0);
    in.stepY = (step(KEY_DOWN) || step(KEY_S) ? 1 : 0) - (step(KEY_UP) || step(KEY_W) ? 1 : 0);
    // tab stays 0 unless Tab fired. Either Shift key turns it into -1.
    if (step(KEY_TAB)) in.tab = down(KEY_LEFT_SHIFT) || down(KEY_RIGHT_SHIFT) ? -1 : 1;
    in.accept = key(KEY_ENTER) || key(KEY_KP_ENTER) || key(KEY_SPACE) || key(KEY_J) || key(KEY_F);
    return in;
}

// [SECTION] Screens and dialogs

void MenuRaiseCue(MenuState &menu, uint32_t type)
{
    // Only the serial tells the audio side that a new cue was raised. Two hover cues in a row
    // leave cueType the same but still move cueSerial, so both sound.
    menu.cueType = type;
    menu.cueSerial += 1;
}

static void Cue(MenuState &menu, uint32_t type) { MenuRaiseCue(menu, type); }

void MenuRefuse(MenuState &menu, int id)
{
    // Refusing the same control again restarts its clock at 0, so the sign and the shake start
    // over.
    Cue(menu, MENU_CUE_DENIAL);
    menu.refused = id;
    menu.refusedTime = 0.0f;
}

float MenuRefusalSign(const MenuState &menu, int id)
{
    // Any other control, id 0, or a non-finite clock gives 0.
    if (id == 0 || menu.refused != id || !IsFinite(menu.refusedTime)) return 0.0f;
    // Fades linearly: at refusedTime 1.0 the strength is 1 − 1.0 / 2.5 = 0.6, and it reaches 0 at
    // 2.5 s.
    return ClampSafe(1.0f - menu.refusedTime / MENU_REFUSAL_SECONDS, 0.0f, 1.0f);
}

float MenuRefusalShake(const MenuState &menu, int id)
{
    // The negated test also rejects a NaN clock. The shake lasts only the first MENU_REFUSAL_SHAKE
    // seconds of the sign.
    if (MenuRefusalSign(menu, id) <= 0.0f || !(menu.refusedTime < MENU_REFUSAL_SHAKE)) return 0.0f;
    // Three quick swings that die away: a head shaken "no".
    float t = ClampSafe(menu.refusedTime, 0.0f, MENU_REFUSAL_SHAKE) / MENU_REFUSAL_SHAKE;
    // sin(6πt) over t 0..1 makes three full swings, and the 7·(1 − t) amplitude fades them out. At
    // refusedTime 0.1, t = 0.25, which gives 7 · 0.75 · sin(1.5π) = −5.25 pixels.
    return 7.0f * (1.0f - t) * std::sin(6.0f * PI * t);
}

// Indexed by dialog − 1: erase 1 → 0, quit 2 → 1, main menu 3 → 2.
static const MenuDialogText DIALOG_TEXTS[3] = {
    {"Стереть весь прогресс?", "Все монеты, покупки, рекорд и открытия исчезнут.",
     "Настройки звука, музыки и окна сохранятся."},
    {"Выйти из игры?", "Монеты, покупки, рекорд и открытия сохранятся.",
     "Текущий забег продолжить после выхода нельзя."},
    {"Вернуться в главное меню?", "Текущий забег будет завершён.", "Монеты, покупки, рекорд и открытия сохранятся."},
};

MenuDialogText MenuDialogLines(const MenuState &menu)
{
    // The range check keeps the index inside the table. MENU_DIALOG_NONE and any unknown value
    // give three null texts.
    if (menu.dialog < MENU_DIALOG_ERASE || menu.dialog > MENU_DIALOG_MAIN_MENU) return {nullptr, nullptr, nullptr};
    MenuDialogText t = DIALOG_TEXTS[menu.dialog - 1];
    // With no run to lose, quitting loses nothing: the second line says what else is kept.
    if (menu.dialog == MENU_DIALOG_QUIT && !menu.runActive) t.line2 = "Настройки звука, музыки и окна тоже сохранятся.";
    return t;
}

void MenuInit(MenuState &menu)
{
    // Value-initialising resets every field, including the serials, the throttles and the comic
    // clock.
    menu = MenuState{};
    menu.screen = MENU_SCREEN_MAIN;
    // -1 rather than 0, because slider 0 is the music volume and 0 would read as a drag in
    // progress.
    menu.dragControl = -1;
}

void MenuShow(MenuState &menu, int screen)
{
    // An out-of-range screen falls back to the main menu rather than indexing beyond the screens.
    if (screen < 0 || screen >= MENU_SCREEN_COUNT) screen = MENU_SCREEN_MAIN;
    int from = menu.screen;
    // Showing the screen already shown, with no dialog open, leaves the serial where it is.
    if (screen != from || menu.dialog != MENU_DIALOG_NONE) menu.contextSerial += 1;
    if (screen == MENU_SCREEN_MAIN || screen == MENU_SCREEN_PLAY) menu.settingsParent = MENU_SCREEN_MAIN;
    // Only entering the settings records the parent: pause stays pause, and any other screen means
    // main. Showing the settings again keeps the parent already recorded, so "back" still returns
    // there.
    if (screen == MENU_SCREEN_SETTINGS && from != MENU_SCREEN_SETTINGS)
        menu.settingsParent = from == MENU_SCREEN_PAUSE ? MENU_SCREEN_PAUSE : MENU_SCREEN_MAIN;
    menu.screen = screen;
    menu.dialog = MENU_DIALOG_NONE;
    // Focus returns to the first item of the new screen's list. Drags, hover and any refusal sign
    // are dropped with the old screen.
    menu.focusIndex = 0;
    menu.dragControl = -1;
    menu.scrollDrag = false;
    menu.hovered = 0;
    menu.refused = 0;
}

void MenuOpenComic(MenuState &menu, bool firstLaunch)
{
    // MenuShow leaves comicFirstLaunch alone, so the flag is set after the switch and is not lost.
    MenuShow(menu, MENU_SCREEN_COMIC);
    ComicReset(menu.comic);
    menu.comicFirstLaunch = firstLaunch;
}

bool MenuCloseDuringIntro(const MenuState &menu, Profile &profile)
{
    // Returns true only once: after the first call introSeen is set, and a later call changes
    // nothing.
    if (menu.screen != MENU_SCREEN_COMIC || !menu.comicFirstLaunch || profile.introSeen) return false;
    profile.introSeen = true;
    return true;
}

static void OpenDialog(MenuState &menu, int dialog)
{
    // Reopening the dialog that is already open does not move the serial.
    if (menu.dialog != dialog) menu.contextSerial += 1;
    // The screen's focus is saved only when no dialog is open yet. A dialog opened over another
    // dialog keeps the screen's index, not the first dialog's.
    if (menu.dialog == MENU_DIALOG_NONE) menu.screenFocus = menu.focusIndex;
    menu.dialog = dialog;
    menu.focusIndex = 1;   // "Нет": a stray accept never confirms
    // Drags are cancelled so a slider or the scroll bar does not keep following the pointer behind
    // the dialog.
    menu.dragControl = -1;
    menu.scrollDrag = false;
}

static void CloseDialog(MenuState &menu)
{
    // Without an open dialog nothing changes, and the serial stays put.
    if (menu.dialog == MENU_DIALOG_NONE) return;
    menu.dialog = MENU_DIALOG_NONE;
    menu.contextSerial += 1;
    // Back where the dialog was opened from, not on whatever sits at the dialog's index.
    menu.focusIndex = menu.screenFocus;
}

int MenuMusicContext(const MenuState &menu)
{
    // An open dialog decides the context before the screen does.
    switch (menu.dialog) {
    case MENU_DIALOG_ERASE: return 5;
    case MENU_DIALOG_QUIT: return 6;
    case MENU_DIALOG_MAIN_MENU: return 8;
    default: break;
    }
    switch (menu.screen) {
    case MENU_SCREEN_MAIN: return 1;
    case MENU_SCREEN_SHOP: return 2;
    case MENU_SCREEN_ENCYCLOPEDIA: return 3;
    case MENU_SCREEN_SETTINGS: return 4;
    case MENU_SCREEN_PAUSE: return 7;
    case MENU_SCREEN_COMIC: return 9;
    default: return 0;
    }
}

// The settings count as showing the game only when the pause opened them, which settingsParent
// records.
bool MenuShowsGame(const MenuState &menu)
{
    return menu.screen == MENU_SCREEN_PAUSE ||
           (menu.screen == MENU_SCREEN_SETTINGS && menu.settingsParent == MENU_SCREEN_PAUSE);
}

// [SECTION] Focus navigation

static int Wrap(int index, int count) { return ((index % count) + count) % count; }

// The control a step of direction d (vertical or horizontal) moves the focus to.
static int StepFocus(int screen, const MenuFocusItem *list, int count, int index, int d, bool vertical)
{
    // The encyclopedia walks its list in order on either axis and wraps around, without looking at
    // positions.
    if (screen == MENU_SCREEN_ENCYCLOPEDIA) return Wrap(index + d, count);
    Vector2 from = Centre(list[index].rect);
    int best = -1;
    float bestAlong = 0.0f, bestAcross = 0.0f, bestScore = 0.0f;
    for (int i = 0; i < count; i++) {
        if (i == index) continue;
        Vector2 c = Centre(list[i].rect);
        float dx = c.x - from.x, dy = c.y - from.y;
        // Positive means ahead in the step's direction. For example, with d = −1 on the vertical
        // axis, a control 73 pixels higher gives along = 73.
        float along = (float)d * (vertical ? dy : dx);
        float across = std::fabs(vertical ? dx : dy);
        if (screen == MENU_SCREEN_SETTINGS) {
            // The settings are a grid of rows: a step keeps to the next row or to its own row.
            if (vertical) {
                // A control must lie more than 1 pixel ahead. Rows within 1 pixel of each other
                // count as the same row, and within that row the least sideways offset wins.
                if (along <= 1.0f) continue;
                bool nearer = best < 0 || along < bestAlong - 1.0f ||
                              (std::fabs(along - bestAlong) <= 1.0f && across < bestAcross);
                if (nearer) best = i, bestAlong = along, bestAcross = across;
            } else {
                // A horizontal step stays on its own row, within 1 pixel, and takes the nearest
                // control ahead.
                if (across > 1.0f || along <= 1.0f) continue;
                if (best < 0 || along < bestAlong) best = i, bestAlong = along;
            }
            continue;
        }
        if (along <= 1.0f) continue;
        // Sideways distance weighs three times as much as forward distance. Down from "Играть" on
        // the main menu, "Магазин" scores 73 and "Энциклопедия" 146, so the step lands on the next
        // button.
        float score = 3.0f * across + along;
        if (best < 0 || score < bestScore) best = i, bestScore = score;
    }
    if (best >= 0) return best;
    // When nothing lies ahead, the settings keep the focus where it is, while other screens wrap
    // in list order. Down from "Выход" (index 4) lands on "Играть" (index 0).
    return screen == MENU_SCREEN_SETTINGS ? index : Wrap(index + d, count);
}

// Keyboard, gamepad and mouse share one focus: the mouse takes it over by moving, keys and buttons
// take it back and place the pointer on the focused control, where accept clicks.
static void Navigate(MenuState &menu, Profile &profile, MenuInput &in, const MenuCanvas &canvas)
{
    MenuFocusItem list[MENU_FOCUS_CAPACITY];
    // The list is rebuilt every frame, so it always matches the current screen, dialog and scroll.
    int count = MenuFocusList(menu, profile, list);
    // The raw mouse, never the pointer the focus moved: that one differs whenever the keys lead.
    Vector2 lastMouse = menu.mouse;
    // Stored before the early return, so the next frame measures mouse motion from this one.
    menu.mouse = in.mouse;
    // A screen with nothing to focus only keeps the virtual pointer up to date.
    if (count == 0) {
        menu.virtualPointer = in.pointer;
        return;
    }

    if (!in.gamepad) {
        float dx = in.mouse.x - lastMouse.x, dy = in.mouse.y - lastMouse.y;
        // The mouse takes over the focus when it moves more than 1 pixel (the squared distance
        // exceeds 1), or on a click, a hold or a wheel turn.
        if (dx * dx + dy * dy > 1.0f || in.pressed || in.held || in.wheel != 0.0f) {
            menu.keyboardMode = false;
            Vector2 point = MenuToCanvas(canvas, in.pointer);
            int id = MenuControlAt(menu, profile, point);
            // Entry rows take the focus from the mouse, though they are no hover targets.
            int row = menu.screen == MENU_SCREEN_ENCYCLOPEDIA && id == 0 ? EncyclopediaRowAt(menu, point) : -1;
            if (row >= 0) id = ENCYCLOPEDIA_ID_ROW + row;
            // Id 0 matches nothing, so the mouse over empty space leaves the focus where it was.
            for (int i = 0; i < count; i++)
                if (id != 0 && list[i].id == id) menu.focusIndex = i;
        }
    }

    // The stored index can outlast a longer list. Clamping keeps list[focusIndex] valid before it
    // is read below.
    menu.focusIndex = ClampInt(menu.focusIndex, 0, count - 1);
    // Any key or button action hands the focus back to the keys and cancels drags in progress.
    if (in.stepX != 0 || in.stepY != 0 || in.tab != 0 || in.accept) {
        menu.keyboardMode = true;
        menu.dragControl = -1;
        menu.scrollDrag = false;
    }
    if (in.gamepad) menu.keyboardMode = true;
    // In mouse mode, or on back, the pointer is left alone. Back itself is handled by MenuUpdate.
    if (!menu.keyboardMode || in.back) {
        menu.virtualPointer = in.pointer;
        return;
    }

    int before = menu.focusIndex;
    const MenuFocusItem &focused = list[menu.focusIndex];
    // The focus moves unless a slider is focused and the input is a horizontal step or accept
    // without Tab. A vertical step on a slider still leaves it.
    if (focused.slider < 0 || in.tab != 0 || (in.stepX == 0 && !in.accept)) {
        if (in.tab != 0) {
            menu.focusIndex = Wrap(menu.focusIndex + in.tab, count);
        } else if (in.stepX != 0 || in.stepY != 0) {
            bool vertical = in.stepY != 0;
            int d = vertical ? in.stepY : in.stepX;
            menu.focusIndex = StepFocus(menu.screen, list, count, menu.focusIndex, d, vertical);
        }
    } else {
        // A focused slider takes the horizontal steps and accept itself; the focus stays on it.
        SettingsSliderKey(menu, profile, focused.slider, in.stepX, in.accept);
    }
    // A hover cue sounds only when the index changes. A slider adjustment or a blocked step stays
    // silent.
    if (menu.focusIndex != before) Cue(menu, MENU_CUE_HOVER);

    // A focused entry row comes fully into view, and the list follows the new scroll.
    if (list[menu.focusIndex].row >= 0) {
        menu.scroll = EncyclopediaScrollIntoView(menu.scroll, list[menu.focusIndex].row);
        // The scroll moves the rows' rects, so the list is rebuilt before the focused rect is
        // read.
        count = MenuFocusList(menu, profile, list);
        menu.focusIndex = ClampInt(menu.focusIndex, 0, count - 1);
    }

    const MenuFocusItem &now = list[menu.focusIndex];
    // The pointer is placed on the focused control's centre in window pixels. MenuButton and the
    // hover test then see it as the mouse would be.
    in.pointer = MenuToWindow(canvas, Centre(now.rect));
    // Accept on a plain control becomes a click at its centre. Sliders and entry rows are not
    // turned into clicks.
    if (in.accept && now.slider < 0 && now.row < 0) in.pressed = in.held = true;
    menu.virtualPointer = in.pointer;
}

// [SECTION] Update

static int DialogUpdate(MenuState &menu, const MenuInput &in)
{
    // Back or "Нет" closes the dialog and restores the screen's saved focus.
    if (in.back || MenuButton(menu, MENU_ID_NO, MENU_DIALOG_BUTTONS[1].rect)) {
        CloseDialog(menu);
        Cue(menu, MENU_CUE_BACK);
        return MENU_ACTION_NONE;
    }
    if (!MenuButton(menu, MENU_ID_YES, MENU_DIALOG_BUTTONS[0].rect)) return MENU_ACTION_NONE;
    // Saved because MenuShow and CloseDialog clear menu.dialog before the switch reads it.
    int dialog = menu.dialog;
    Cue(menu, MENU_CUE_ACCEPT);
    // MenuShow closes the dialog too: one change of what is shown, one step of the serial.
    switch (dialog) {
    case MENU_DIALOG_ERASE:
        MenuShow(menu, MENU_SCREEN_MAIN);
        return MENU_ACTION_ERASE;
    case MENU_DIALOG_QUIT:
        // Quitting only closes the dialog; the loop carries out MENU_ACTION_QUIT.
        CloseDialog(menu);
        return MENU_ACTION_QUIT;
    default:
        MenuShow(menu, MENU_SCREEN_MAIN);
        return MENU_ACTION_MAIN_MENU;
    }
}

static int BackUpdate(MenuState &menu, bool runActive)
{
    switch (menu.screen) {
    case MENU_SCREEN_MAIN:
        // Back on the main menu asks first: it opens the quit dialog instead of leaving.
        OpenDialog(menu, MENU_DIALOG_QUIT);
        Cue(menu, MENU_CUE_ACCEPT);
        return MENU_ACTION_NONE;
    case MENU_SCREEN_PAUSE:
        // With no run to resume, back from the pause goes to the main menu without a cue.
        if (!runActive) {
            MenuShow(menu, MENU_SCREEN_MAIN);
            return MENU_ACTION_NONE;
        }
        MenuShow(menu, MENU_SCREEN_PLAY);
        Cue(menu, MENU_CUE_BACK);
        return MENU_ACTION_CONTINUE;
    case MENU_SCREEN_SETTINGS:
        // The settings return to whichever screen opened them.
        MenuShow(menu, menu.settingsParent);
        Cue(menu, MENU_CUE_BACK);
        return MENU_ACTION_NONE;
    default:
        MenuShow(menu, MENU_SCREEN_MAIN);
        Cue(menu, MENU_CUE_BACK);
        return MENU_ACTION_NONE;
    }
}

static int MainClicks(MenuState &menu, const Profile &profile)
{
    // At most one button is handled per frame: the first one clicked returns.
    for (const MenuButtonSpec &b : MENU_MAIN_BUTTONS) {
        if (!MenuButton(menu, b.id, b.rect)) continue;
        Cue(menu, MENU_CUE_ACCEPT);
        switch (b.id) {
        case MENU_ID_PLAY:
            if (profile.introSeen) {
                MenuShow(menu, MENU_SCREEN_PLAY);
                return MENU_ACTION_NEW_GAME;
            }
            // The first run waits for the opening comic; it starts when the comic ends.
            MenuOpenComic(menu, true);
            // No run starts yet: ComicFrame returns MENU_ACTION_NEW_GAME when the comic ends.
            break;
        case MENU_ID_SHOP: MenuShow(menu, MENU_SCREEN_SHOP); break;
        case MENU_ID_ENCYCLOPEDIA: MenuShow(menu, MENU_SCREEN_ENCYCLOPEDIA); break;
        case MENU_ID_SETTINGS: MenuShow(menu, MENU_SCREEN_SETTINGS); break;
        // The only button left is "Выход", which asks before quitting.
        default: OpenDialog(menu, MENU_DIALOG_QUIT); break;
        }
        return MENU_ACTION_NONE;
    }
    return MENU_ACTION_NONE;
}

static int PauseClicks(MenuState &menu, bool runActive)
{
    if (MenuButton(menu, MENU_ID_PAUSE_PLAY, MENU_PAUSE_BUTTONS[0].rect)) {
        // Only resumes: the pause never starts a run of its own.
        if (!runActive) return MENU_ACTION_NONE;
        Cue(menu, MENU_CUE_ACCEPT);
        MenuShow(menu, MENU_SCREEN_PLAY);
        return MENU_ACTION_CONTINUE;
    }
    if (MenuButton(menu, MENU_ID_PAUSE_SETTINGS, MENU_PAUSE_BUTTONS[1].rect)) {
        Cue(menu, MENU_CUE_ACCEPT);
        MenuShow(menu, MENU_SCREEN_SETTINGS);
    } else if (MenuButton(menu, MENU_ID_PAUSE_MENU, MENU_PAUSE_BUTTONS[2].rect)) {
        Cue(menu, MENU_CUE_ACCEPT);
        OpenDialog(menu, MENU_DIALOG_MAIN_MENU);
    }
    return MENU_ACTION_NONE;
}

// The shop spends the profile's own wallet on the profile's own levels.
static void ShopClicks(MenuState &menu, Profile &profile, const MenuCanvas &canvas)
{
    // Nothing happens without a press this frame.
    if (!menu.io.pressed) return;
    Vector2 point = MenuToCanvas(canvas, menu.io.pointer);
    int hit = ShopHitButton(point);
    if (hit == SHOP_HIT_NONE) return;
    // For a hit outside the upgrade range, the level before is taken as 0.
    int before = hit < SHOP_UPGRADE_COUNT ? ShopLevel(&profile.shop, hit) : 0;
    // A true result is handled as leaving the shop: the main menu shows with the back cue.
    if (ShopClick(&profile.shop, &profile.coins, point, true)) {
        MenuShow(menu, MENU_SCREEN_MAIN);
        Cue(menu, MENU_CUE_BACK);
        return;
    }
    // A purchase shows as a higher level. Any other click on a card raises the denial cue and that
    // card's refusal sign.
    if (ShopLevel(&profile.shop, hit) > before) Cue(menu, MENU_CUE_PURCHASE);
    else MenuRefuse(menu, MENU_ID_SHOP_BUY + hit);
}

// The comic screen's frame: its clock, a confirm on the ready page ("Далее" or accept), a skip on
// back; at the end the waiting run starts, or the replay returns to the encyclopedia.
static int ComicFrame(MenuState &menu, Profile &profile, float dt, const MenuInput &input)
{
    MenuInput in = input;
    // Non-finite positions fall back to last frame's, as they do in MenuUpdate.
    if (!IsFinite(in.pointer)) in.pointer = menu.pointer;
    if (!IsFinite(in.mouse)) in.mouse = menu.mouse;
    if (in.gamepad) in.pressed = in.held = false;
    MenuCanvas canvas = MenuCanvasFor(in.windowWidth, in.windowHeight);
    bool ready = ComicFinalReady(menu.comic);
    // Only a click on the next button counts. Clicks anywhere else on the comic do nothing.
    bool click = in.pressed && Inside(COMIC_NEXT_RECT, MenuToCanvas(canvas, in.pointer));
    // Accept and clicks are ignored until the final page is ready. Back can skip at any time.
    bool confirm = ready && (in.accept || click);
    bool skip = in.back;
    menu.pointer = in.pointer;
    menu.mouse = in.mouse;
    menu.hovered = 0;
    // Stored so that drawing this frame sees the cleaned input.
    menu.io = in;
    // ComicAdvance returns true only on the frame the comic ends, whether finished or skipped.
    if (!ComicAdvance(menu.comic, dt, confirm, skip)) return MENU_ACTION_NONE;
    Cue(menu, skip ? MENU_CUE_BACK : MENU_CUE_ACCEPT);
    if (menu.comicFirstLaunch) {
        menu.comicFirstLaunch = false;
        profile.introSeen = true;
        MenuShow(menu, MENU_SCREEN_PLAY);
        return MENU_ACTION_NEW_GAME;
    }
    // The replay changes no progress and returns to the list as it was left.
    MenuShow(menu, MENU_SCREEN_ENCYCLOPEDIA);
    return MENU_ACTION_NONE;
}

int MenuUpdate(MenuState &menu, Profile &profile, bool runActive, float dt, const MenuInput &input)
{
    // While a run plays, the menu does nothing, not even its clock or the refusal fade.
    if (menu.screen == MENU_SCREEN_PLAY) return MENU_ACTION_NONE;
    if (menu.screen < 0 || menu.screen >= MENU_SCREEN_COUNT) MenuShow(menu, MENU_SCREEN_MAIN);
    // Clamps the step: 0.5 s becomes 0.1, and a negative or NaN step becomes 0.
    dt = IsFinite(dt) ? ClampSafe(dt, 0.0f, MENU_DT_LIMIT) : 0.0f;
    menu.time += dt;
    menu.runActive = runActive;
    if (menu.refused != 0) {
        menu.refusedTime += dt;
        // The negated test also clears the sign when the clock is NaN. The sign clears once 2.5 s
        // have passed.
        if (!(menu.refusedTime < MENU_REFUSAL_SECONDS)) menu.refused = 0;
    }
    // The comic takes its own input and skips the focus navigation.
    if (menu.screen == MENU_SCREEN_COMIC) return ComicFrame(menu, profile, dt, input);

    MenuInput in = input;
    if (!IsFinite(in.pointer)) in.pointer = menu.pointer;
    if (!IsFinite(in.mouse)) in.mouse = menu.mouse;
    if (!IsFinite(in.wheel)) in.wheel = 0.0f;
    // Gamepad mode ignores mouse buttons, the wheel and Tab.
    if (in.gamepad) in.pressed = in.held = false, in.wheel = 0.0f, in.tab = 0;
    MenuCanvas canvas = MenuCanvasFor(in.windowWidth, in.windowHeight);

    if (!in.gamepad) {
        // The drips fall only while no frozen game is shown behind the menu.
        bool falling = !MenuShowsGame(menu);
        PointerDripsUpdate(menu.drips, in.pointer, dt, falling, menu.time, in.windowWidth, in.windowHeight);
    }
    // Navigate may move in.pointer and turn accept into a press, so everything after it reads the
    // navigated input.
    Navigate(menu, profile, in, canvas);
    menu.hoverThrottle = std::fmax(0.0f, menu.hoverThrottle - dt);
    menu.tickThrottle = std::fmax(0.0f, menu.tickThrottle - dt);

    int id = MenuControlAt(menu, profile, MenuToCanvas(canvas, in.pointer));
    // Compared with last frame's pointer, which is overwritten just below.
    bool moved = in.pointer.x != menu.pointer.x || in.pointer.y != menu.pointer.y;
    bool quiet = !in.pressed && !in.held && !in.back && menu.dragControl < 0 && !menu.scrollDrag;
    // A hover cue needs mouse mode, a move onto a new control, an expired throttle and no press,
    // hold, back or drag. Sweeping across several buttons within 0.09 s therefore sounds once.
    if (!menu.keyboardMode && moved && id != 0 && id != menu.hovered && menu.hoverThrottle <= 0.0f && quiet) {
        Cue(menu, MENU_CUE_HOVER);
        menu.hoverThrottle = MENU_HOVER_THROTTLE;
    }
    menu.pointer = in.pointer;
    menu.hovered = id;
    menu.io = in;

    // An open dialog takes all the input, including back.
    if (menu.dialog != MENU_DIALOG_NONE) return DialogUpdate(menu, in);
    if (in.back) return BackUpdate(menu, runActive);
    switch (menu.screen) {
    case MENU_SCREEN_MAIN:
        return MainClicks(menu, profile);
    case MENU_SCREEN_PAUSE:
        return PauseClicks(menu, runActive);
    case MENU_SCREEN_SHOP:
        ShopClicks(menu, profile, canvas);
        return MENU_ACTION_NONE;
    case MENU_SCREEN_ENCYCLOPEDIA:
        switch (EncyclopediaUpdate(menu)) {
        // The encyclopedia's own back behaves like Escape.
        case ENCYCLOPEDIA_EVENT_BACK: return BackUpdate(menu, runActive);
        case ENCYCLOPEDIA_EVENT_COMIC:
            Cue(menu, MENU_CUE_ACCEPT);
            MenuOpenComic(menu, false);
            return MENU_ACTION_NONE;
        default: return MENU_ACTION_NONE;
        }
    case MENU_SCREEN_SETTINGS:
        switch (SettingsUpdate(menu, profile)) {
        case SETTINGS_EVENT_BACK: return BackUpdate(menu, runActive);
        case SETTINGS_EVENT_ERASE:
            Cue(menu, MENU_CUE_ACCEPT);
            OpenDialog(menu, MENU_DIALOG_ERASE);
            return MENU_ACTION_NONE;
        default: return MENU_ACTION_NONE;
        }
    default:
        return MENU_ACTION_NONE;
    }
}

int MenuFrameUpdate(MenuState &menu, Profile &profile, bool &pausedThisFrame, bool runActive, float dt,
                    const MenuInput &input, bool *profileChanged)
{
    // The profile is copied first so any change made this frame can be detected afterwards.
    Profile before = profile;
    int action = MENU_ACTION_NONE;
    // The frame the pause opened is skipped entirely, and only that frame, since the flag is
    // cleared here.
    if (pausedThisFrame) pausedThisFrame = false;
    else action = MenuUpdate(menu, profile, runActive, dt, input);
    // Computed even on the skipped frame; it is false then, because nothing ran.
    if (profileChanged) *profileChanged = !ProfileEqual(before, profile);
    return action;
}

// [SECTION] Audio

bool MenuNoticeText(int notice, const char **headline, const char **reason)
{
    struct NoticeText {
        const char *headline, *reason;
    };
    static const char *const NOT_SAVED = "Прогресс не сохраняется";
    // Indexed by ProfileNotice.
    static const NoticeText TEXTS[] = {
        {nullptr, nullptr},
        {NOT_SAVED, "Папка данных игры недоступна."},
        {NOT_SAVED, "Игра уже запущена в другом окне."},
        {NOT_SAVED, "Файл прогресса не читается."},
        {NOT_SAVED, "Файл прогресса записан новой версией игры."},
        {"Прогресс начат заново", "Файл прогресса повреждён, копии нет."},
    };
    // Keeps the table at exactly one entry per notice up to PROFILE_NOTICE_RESTARTED.
    static_assert(sizeof(TEXTS) / sizeof(TEXTS[0]) == PROFILE_NOTICE_RESTARTED + 1, "one text per notice");
    // Zero, negative or unknown notices use entry 0: both texts are null and the result is false.
    NoticeText t = notice > 0 && notice <= PROFILE_NOTICE_RESTARTED ? TEXTS[notice] : TEXTS[0];
    if (headline) *headline = t.headline;
    if (reason) *reason = t.reason;
    return t.headline != nullptr;
}

AudioPublishInput MenuAudioInput(const MenuState &menu, const Profile &profile, bool focused, float windowWidth)
{
    AudioPublishInput out{};
    out.musicContext = MenuMusicContext(menu);
    out.musicVolume = profile.musicVolume;
    out.soundVolume = profile.soundVolume;
    out.musicEnabled = profile.musicEnabled;
    out.soundEnabled = profile.soundEnabled;
    out.focused = focused;
    out.cueType = menu.cueType;
    out.cueSerial = menu.cueSerial;
    // Last frame's pointer x in window pixels, sent together with the window width.
    out.pointerX = menu.pointer.x;
    out.windowWidth = windowWidth;
    return out;
}
