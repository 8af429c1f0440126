// Developer self-check of the menus ("--test-menu", no window), and the small driver it and the
// "--capture-menu" pictures play the menus with: frames of keys, pad buttons and mouse moves
// through the same input reading and menu frame the game uses.
#pragma once

#include "frontend/menu.h"

// A menu with its profile and a pretend device, one frame per call.
struct DevMenuDriver {
    MenuState menu;
    Profile profile;
    bool runActive;
    bool pausedThisFrame;
    bool gamepad;          // the pad drives the menus (pad buttons instead of keys)
    Vector2 mouse;         // window pixels
    float width, height;   // window size
    float dt;              // seconds per frame
};

// A fresh menu on a default profile in a window of the given size.
void DevMenuDriverReset(DevMenuDriver &driver, bool gamepad, float width, float height);
// One frame with nothing pressed.
int DevMenuIdle(DevMenuDriver &driver, int frames);
// One frame with a key pressed (raylib key code); with the gamepad, a pad button instead.
int DevMenuPress(DevMenuDriver &driver, int keyOrButton, bool shift = false);
// One frame with the left button held where the mouse is (a drag).
int DevMenuHold(DevMenuDriver &driver);
// One frame with the mouse at a canvas point, clicking or not.
int DevMenuMouse(DevMenuDriver &driver, Vector2 canvasPoint, bool click);
// The label of the focused control, "" for none.
const char *DevMenuFocused(const DevMenuDriver &driver);

// One focus move: a screen's first control (or the quit dialog over the main menu, which opens
// on "Нет"), the steps pressed, and the control they leave focused. Shared with
// tests/frontend/menu_test.cpp.
enum MenuNavigationStep : uint8_t {
    MENU_STEP_DOWN,
    MENU_STEP_UP,
    MENU_STEP_LEFT,
    MENU_STEP_RIGHT,
    MENU_STEP_TAB,
    MENU_STEP_SHIFT_TAB,
};

struct MenuNavigationCase {
    const char *name;
    int screen, dialog;
    int stepCount;
    MenuNavigationStep steps[5];
    const char *focused;
};

inline constexpr MenuNavigationCase MENU_NAVIGATION_CASES[] = {
    {"down from Играть", MENU_SCREEN_MAIN, 0, 1, {MENU_STEP_DOWN}, "Магазин"},
    {"down twice", MENU_SCREEN_MAIN, 0, 2, {MENU_STEP_DOWN, MENU_STEP_DOWN}, "Энциклопедия"},
    {"down from Выход wraps", MENU_SCREEN_MAIN, 0, 5,
     {MENU_STEP_DOWN, MENU_STEP_DOWN, MENU_STEP_DOWN, MENU_STEP_DOWN, MENU_STEP_DOWN}, "Играть"},
    {"up from Играть wraps", MENU_SCREEN_MAIN, 0, 1, {MENU_STEP_UP}, "Выход"},
    {"shift+tab from Играть wraps", MENU_SCREEN_MAIN, 0, 1, {MENU_STEP_SHIFT_TAB}, "Выход"},
    {"shift+tab twice", MENU_SCREEN_MAIN, 0, 2, {MENU_STEP_SHIFT_TAB, MENU_STEP_SHIFT_TAB}, "Настройки"},
    {"tab round the list", MENU_SCREEN_MAIN, 0, 5, {MENU_STEP_TAB, MENU_STEP_TAB, MENU_STEP_TAB, MENU_STEP_TAB, MENU_STEP_TAB},
     "Играть"},
    {"pause up wraps", MENU_SCREEN_PAUSE, 0, 1, {MENU_STEP_UP}, "Меню"},
    {"pause down", MENU_SCREEN_PAUSE, 0, 1, {MENU_STEP_DOWN}, "Настройки"},
    {"shop right follows the row", MENU_SCREEN_SHOP, 0, 1, {MENU_STEP_RIGHT}, "Быстрый шаг"},
    {"shop down follows the column", MENU_SCREEN_SHOP, 0, 2, {MENU_STEP_DOWN, MENU_STEP_DOWN}, "Отпугивание"},
    {"shop bottom row down reaches Назад", MENU_SCREEN_SHOP, 0, 3, {MENU_STEP_DOWN, MENU_STEP_DOWN, MENU_STEP_DOWN}, "Назад"},
    {"shop up from Назад", MENU_SCREEN_SHOP, 0, 2, {MENU_STEP_SHIFT_TAB, MENU_STEP_UP}, "Магнит"},
    {"shop up from the first card wraps", MENU_SCREEN_SHOP, 0, 1, {MENU_STEP_UP}, "Назад"},
    {"dialog opens on Нет, left reaches Да", MENU_SCREEN_MAIN, MENU_DIALOG_QUIT, 1, {MENU_STEP_LEFT}, "Да"},
    {"dialog right wraps to Да", MENU_SCREEN_MAIN, MENU_DIALOG_QUIT, 1, {MENU_STEP_RIGHT}, "Да"},
};

// Runs the menus' checks without a window; prints one line per check and "N passed, N failed";
// 0 when all hold.
int DevTestMenu();
