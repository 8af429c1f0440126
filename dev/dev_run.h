// Developer runs: the scripted input of a run, the headless runner that drives the game step
// with it, and the record a windowed developer mode keeps. Pure: no window, no GL.
#pragma once

#include "app/loop.h"

#include <cstdint>

// One scripted input of a developer run.
enum DevEventKind : uint8_t {
    DEV_EVENT_PRESS,     // key goes down on `frame` and stays down for `frames`
    DEV_EVENT_UNFOCUS,   // the window has no focus for `frames` frames from `frame`
    DEV_EVENT_WHEEL,     // mouse wheel moves by `value` on `frame`
    DEV_EVENT_PAD_PRESS, // gamepad 0's button `key` goes down on `frame` for `frames`
    DEV_EVENT_CHAR,      // codepoint `key` is typed on `frame`
    DEV_EVENT_MOUSE,     // the mouse is at `point` (view pixels) from `frame` on
    DEV_EVENT_CLICK,     // the left button goes down at `point` (view pixels) on `frame`
};

struct DevEvent {
    int frame;
    DevEventKind kind;
    int key;
    int frames;
    float value;
    Vector2 point;
};

struct DevScript {
    const DevEvent *events;    // ordered by frame
    int count;
};

// Fills `input` for `frame` from the script alone: an empty, focused snapshot with `frameTime`,
// then the script's events. Mouse points are view pixels moved by `viewOrigin` (the letterbox's
// top-left corner in the window).
void DevScriptInput(const DevScript &script, int frame, float frameTime, Vector2 viewOrigin, FrameInput &input);

// A run driven without a window and without the menus: the game's own loop iteration with the
// script's snapshots in the headless window. Only the victory screen's way back opens a menu.
struct DevHeadless {
    FieldControls controls;
    FrameInput input;
    MenuState menu;            // shown only once the victory screen is left
    FieldFlow flow;            // no pause, no profile
    LoopTally tally;           // game frames stepped and the consistency checks
    int frame;                 // iterations run so far (the script's frame)
};

// Starts a headless run: the field reset from `seed`, controls fresh.
void DevHeadlessReset(DevHeadless &run, Field &field, uint32_t seed);
// One iteration of `dt` seconds with the script's input for the current frame; the game frame's
// result (all zero when the iteration was a menu frame).
FieldStepResult DevHeadlessFrame(DevHeadless &run, Field &field, const DevScript &script, float dt);
