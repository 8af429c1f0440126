/*
 * Builds each frame's input snapshot from a developer script and drives headless runs with it. The
 * reset prepares the controls, a menu on the play screen and the field. Each frame call then turns
 * the script into input for the current frame, runs one loop iteration and advances the frame
 * count, so the reset must come before the first frame call.
 */
#include "dev/dev_run.h"

#include "common/maths.h"

void DevScriptInput(const DevScript &script, int frame, float frameTime, Vector2 viewOrigin, FrameInput &input)
{
    input = {};
    input.frameTime = frameTime;
    input.focused = true;
    for (int i = 0; i < script.count; i++) {
        const DevEvent &e = script.events[i];
        // Events with zero or negative `frames` still cover their own frame; frame 10 with frames
        // 3 covers frames 10, 11 and 12.
        bool within = frame >= e.frame && frame < e.frame + (e.frames > 0 ? e.frames : 1);
        Vector2 point = {e.point.x + viewOrigin.x, e.point.y + viewOrigin.y};
        switch (e.kind) {
        case DEV_EVENT_PRESS:
            // Keys out of range are skipped so that indexing `keyPressed` and `keyDown` stays in
            // bounds.
            if (e.key < 0 || e.key >= INPUT_KEY_LIMIT) break;
            if (frame == e.frame) input.keyPressed[e.key] = true;
            if (within) input.keyDown[e.key] = true;
            break;
        case DEV_EVENT_UNFOCUS:
            if (within) input.focused = false;
            break;
        case DEV_EVENT_WHEEL:
            if (frame == e.frame) input.wheel += e.value;
            break;
        case DEV_EVENT_PAD_PRESS:
            if (e.key <= 0 || e.key >= INPUT_PAD_BUTTONS) break;
            // Any accepted pad event marks gamepad 0 as available on every frame, not only within
            // its span.
            input.padAvailable[0] = true;
            if (frame == e.frame) input.padPressed[0][e.key] = true;
            if (within) input.padDown[0][e.key] = true;
            break;
        case DEV_EVENT_CHAR:
            // Characters past capacity within one frame are dropped.
            if (frame == e.frame && input.charCount < INPUT_CHAR_CAPACITY) input.chars[input.charCount++] = e.key;
            break;
        case DEV_EVENT_MOUSE:
            // Events are ordered by frame, so the latest started mouse or click event sets the
            // position.
            if (frame >= e.frame) input.mouse = point;
            break;
        case DEV_EVENT_CLICK:
            if (frame >= e.frame) input.mouse = point;
            if (frame == e.frame) input.mousePressed[0] = true;
            if (within) input.mouseDown[0] = true;
            break;
        }
    }
}

void DevHeadlessReset(DevHeadless &run, Field &field, uint32_t seed)
{
    // Zeroing the run restarts the script at frame 0.
    run = {};
    FieldControlsReset(run.controls);
    MenuInit(run.menu);
    MenuShow(run.menu, MENU_SCREEN_PLAY);
    // `flow` holds a pointer to `run.menu`, so the run must not be copied or moved after the
    // reset.
    run.flow = {&run.menu, nullptr, false, false, false};
    FieldReset(field, seed);
    LoopTallyReset(run.tally, field);
}

FieldStepResult DevHeadlessFrame(DevHeadless &run, Field &field, const DevScript &script, float dt)
{
    // The origin is zero because there is no window letterbox, so script points stay as view
    // pixels.
    DevScriptInput(script, run.frame, dt, {0.0f, 0.0f}, run.input);
    LoopOutcome out = LoopIterate(field, run.controls, run.flow, run.tally, run.input,
                                  LoopHeadlessView(FIELD_DEVELOPER_SEED));
    run.frame++;
    return out.step;
}
