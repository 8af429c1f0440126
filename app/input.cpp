/*
 * Turns each frame's FrameInput snapshot into device state. InputTrackActivity clears the
 * per-frame flags, sets inputMode from fresh activity, and copies the active pad's buttons, hold
 * timers and repeats into InputDevices, which the pad queries read through the W D S A K J
 * mapping. InputLatch hides inputs held across a screen change by editing the snapshot in place,
 * and CheatFeed matches keys against a fixed sequence.
 */
#include "app/input.h"

#include <cmath>

// Process-wide, starting on the keyboard; changed by activity tracking and by InputSetGamepad.
int inputMode = INPUT_KEYBOARD;

void InputDevicesReset(InputDevices &devices)
{
    devices = {};
    // -1 means no active pad, so every pad query reads false until one is found.
    devices.activePad = -1;
}

static void ClearHold(InputDevices &devices)
{
    for (float &h : devices.hold) h = 0.0f;
}

// Repeat steps counted from the delay, truncated toward zero so nothing fires before 0.48 s.
static long RepeatIndex(float timer) { return (long)std::trunc((timer - INPUT_REPEAT_DELAY) / INPUT_REPEAT_STEP); }

bool InputTrackActivity(InputDevices &devices, const FrameInput &frame, float dt)
{
    for (bool &r : devices.repeat) r = false;
    for (bool &p : devices.pressed) p = false;
    for (bool &d : devices.down) d = false;
    devices.focused = frame.focused;
    if (!frame.focused) {
        ClearHold(devices);
        return false;
    }
    // A bad dt adds no hold time instead of corrupting the timers.
    if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
    int modeBefore = inputMode;

    // A click, a mouse move over 4 pixels (squared length over 16) or any key press from code 32
    // up counts as keyboard activity; the scan stops at the first pressed key.
    bool keyboard = frame.mousePressed[0] || frame.mousePressed[1] ||
                    frame.mouseDelta.x * frame.mouseDelta.x + frame.mouseDelta.y * frame.mouseDelta.y > 16.0f;
    for (int key = 32; key < INPUT_KEY_LIMIT && !keyboard; key++) keyboard = frame.keyPressed[key];

    bool gamepad = false;
    // A disconnected active pad is dropped, the first available pad fills the gap, and any pad
    // with a fresh press takes over, clearing the hold timers so they don't carry across pads.
    if (devices.activePad >= 0 && !frame.padAvailable[devices.activePad]) devices.activePad = -1;
    for (int pad = 0; pad < INPUT_PAD_COUNT; pad++) {
        if (!frame.padAvailable[pad]) continue;
        if (devices.activePad < 0) devices.activePad = pad;
        // Button 0 is raylib's unknown button, and 0 also means none in the key mapping.
        for (int b = 1; b < INPUT_PAD_BUTTONS; b++) {
            if (!frame.padPressed[pad][b]) continue;
            if (pad != devices.activePad) ClearHold(devices);
            devices.activePad = pad;
            gamepad = true;
        }
    }

    if (devices.activePad >= 0) {
        int pad = devices.activePad;
        for (int b = 1; b < INPUT_PAD_BUTTONS; b++) {
            devices.pressed[b] = frame.padPressed[pad][b];
            devices.down[b] = frame.padDown[pad][b];
            if (!frame.padDown[pad][b]) {
                devices.hold[b] = 0.0f;
                continue;
            }
            float before = devices.hold[b];
            float after = before + dt;
            devices.hold[b] = after;
            // Fires on the press and whenever the held time enters a new step: at 60 Hz a hold
            // going from 0.47 to 0.4867 s moves the index from 0 to 1, then again about every 0.1
            // s.
            devices.repeat[b] = frame.padPressed[pad][b] ||
                                (after >= INPUT_REPEAT_DELAY && RepeatIndex(after) != RepeatIndex(before));
        }
    }

    // Keyboard activity wins over the gamepad in the same frame; the result is whether the mode
    // ended different from where it began.
    if (gamepad) inputMode = INPUT_GAMEPAD;
    if (keyboard) {
        inputMode = INPUT_KEYBOARD;
        return modeBefore == INPUT_GAMEPAD;
    }
    return inputMode != modeBefore;
}

void InputLatchReset(InputLatch &latch) { latch = InputLatch{}; }

void InputLatchHeld(InputLatch &latch, const FrameInput &frame)
{
    // Latches only accumulate here; InputLatchFilter is what releases them.
    for (int k = 0; k < INPUT_KEY_LIMIT; k++) latch.key[k] = latch.key[k] || frame.keyDown[k] || frame.keyPressed[k];
    for (int b = 0; b < 2; b++) latch.mouse[b] = latch.mouse[b] || frame.mouseDown[b] || frame.mousePressed[b];
    for (int p = 0; p < INPUT_PAD_COUNT; p++)
        for (int b = 0; b < INPUT_PAD_BUTTONS; b++)
            latch.pad[p][b] = latch.pad[p][b] || frame.padDown[p][b] || frame.padPressed[p][b];
}

// One latched input. A press is a fresh one (a key held all along is never pressed again), so it
// frees the input and goes through; one still down is hidden; one up again is free.
static void Filter(bool &latched, bool &down, bool pressed, bool *repeat)
{
    if (!latched) return;
    if (pressed || !down) {
        latched = false;
        return;
    }
    // Hidden as up and, for keys, as not repeating; pressed is already false, since a press would
    // have released the latch above.
    down = false;
    if (repeat) *repeat = false;
}

void InputLatchFilter(InputLatch &latch, FrameInput &frame)
{
    for (int k = 0; k < INPUT_KEY_LIMIT; k++) Filter(latch.key[k], frame.keyDown[k], frame.keyPressed[k], &frame.keyRepeat[k]);
    // FrameInput has no repeat flags for mouse or pad buttons.
    for (int b = 0; b < 2; b++) Filter(latch.mouse[b], frame.mouseDown[b], frame.mousePressed[b], nullptr);
    for (int p = 0; p < INPUT_PAD_COUNT; p++)
        for (int b = 0; b < INPUT_PAD_BUTTONS; b++) Filter(latch.pad[p][b], frame.padDown[p][b], frame.padPressed[p][b], nullptr);
}

bool InputIsGamepad() { return inputMode == INPUT_GAMEPAD; }

void InputSetGamepad(bool on) { inputMode = on ? INPUT_GAMEPAD : INPUT_KEYBOARD; }

int InputPadButtonForKey(int key)
{
    switch (key) {
    case KEY_W: return GAMEPAD_BUTTON_LEFT_FACE_UP;
    case KEY_D: return GAMEPAD_BUTTON_LEFT_FACE_RIGHT;
    case KEY_S: return GAMEPAD_BUTTON_LEFT_FACE_DOWN;
    case KEY_A: return GAMEPAD_BUTTON_LEFT_FACE_LEFT;
    case KEY_K: return GAMEPAD_BUTTON_RIGHT_FACE_RIGHT;
    case KEY_J: return GAMEPAD_BUTTON_RIGHT_FACE_DOWN;
    default: return 0;
    }
}

// Without focus or an active pad, every pad query reads false whatever the last tracked state
// holds.
static bool PadQueryable(const InputDevices &devices) { return devices.focused && devices.activePad >= 0; }

bool InputPadDown(const InputDevices &devices, int key)
{
    int b = InputPadButtonForKey(key);
    return b > 0 && PadQueryable(devices) && devices.down[b];
}

bool InputPadPressed(const InputDevices &devices, int key)
{
    int b = InputPadButtonForKey(key);
    return b > 0 && PadQueryable(devices) && devices.pressed[b];
}

bool InputPadRepeat(const InputDevices &devices, int key)
{
    int b = InputPadButtonForKey(key);
    return b > 0 && PadQueryable(devices) && devices.repeat[b];
}

bool InputPadStart(const InputDevices &devices) { return PadQueryable(devices) && devices.pressed[INPUT_PAD_START]; }

bool InputActionPressed(const InputDevices &devices, const FrameInput &frame, int key)
{
    // The range check guards the keyboard index only; an out-of-range code still reaches the pad
    // side, which maps it to no button.
    bool keyboard = key >= 0 && key < INPUT_KEY_LIMIT && frame.keyPressed[key];
    return keyboard || InputPadPressed(devices, key);
}

void CheatReset(CheatState &cheat) { cheat = {}; }

bool CheatFeed(CheatState &cheat, int key)
{
    static const int CODE[6] = {KEY_Z, KEY_X, KEY_C, KEY_Z, KEY_X, KEY_C};
    // Once activated, every key is ignored until CheatReset.
    if (cheat.activated) return false;
    // A wrong key restarts the match, counting itself if it is the first key: in Z X Z X C Z X C
    // the third key drops progress from 2 to 1, and the last C completes the code.
    if (key == CODE[cheat.progress]) cheat.progress += 1;
    else cheat.progress = key == CODE[0] ? 1 : 0;
    if (cheat.progress < 6) return false;
    cheat.activated = true;
    cheat.progress = 0;
    return true;
}
