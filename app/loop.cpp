/*
 * Runs one iteration: FieldControlsObserve reads device activity first, the flow picks a menu
 * frame or a game frame, and either the menus step or GameFrame runs FieldStep, the post-step flow
 * and the consistency check. LoopTally carries the frame count and the first failed check across
 * iterations, and both branches end by handing over the run's sound.
 */
#include "app/loop.h"

#include "app/frame_rules.h"
#include "app/input.h"

LoopView LoopHeadlessView(uint32_t newRunSeed)
{
    LoopView view{};
    // The letterbox fills the whole canvas, so window and view coordinates coincide.
    view.letterbox = {0.0f, 0.0f, LOOP_HEADLESS_WIDTH, LOOP_HEADLESS_HEIGHT};
    view.windowWidth = LOOP_HEADLESS_WIDTH;
    view.windowHeight = LOOP_HEADLESS_HEIGHT;
    view.newRunSeed = newRunSeed;
    return view;
}

void LoopTallyReset(LoopTally &tally, const Field &field)
{
    tally = {};
    tally.consistent = FrameCameraBasisConsistent(field.camera);
    // A camera basis that fails from the start makes frame 0 the first inconsistent one.
    tally.firstInconsistent = tally.consistent ? -1 : 0;
}

MenuDevices LoopMenuDevices(const FieldControls &controls, const FrameInput &f, float windowWidth, float windowHeight)
{
    const InputDevices &pads = controls.devices;
    MenuDevices d{};
    d.focused = f.focused;
    d.gamepad = InputIsGamepad();
    d.windowWidth = windowWidth;
    d.windowHeight = windowHeight;
    d.mouse = f.mouse;
    d.mousePressed = f.mousePressed[0];
    d.mouseDown = f.mouseDown[0];
    d.wheel = f.wheel;
    // These hold pointers into the snapshot and the devices, so the result must not outlive them;
    // only the left mouse button reaches the menus.
    d.keyPressed = f.keyPressed;
    d.keyDown = f.keyDown;
    d.keyRepeat = f.keyRepeat;
    d.keyCount = INPUT_KEY_LIMIT;
    d.padPressed = pads.pressed;
    d.padRepeat = pads.repeat;
    d.padCount = INPUT_PAD_BUTTONS;
    // Any connected pad counts, not only the active one.
    for (bool available : f.padAvailable) d.padConnected = d.padConnected || available;
    return d;
}

static void GameFrame(Field &field, FieldControls &controls, FieldFlow &flow, LoopTally &tally,
                      const FrameInput &input, const LoopView &view, bool menuTransition, LoopOutcome &out)
{
    FieldStepInput step{};
    step.input = &input;
    step.menuTransition = menuTransition;
    step.letterbox = view.letterbox;
    step.newRunSeed = view.newRunSeed;
    step.profile = flow.profile;
    out.step = FieldStep(field, controls, step);
    // Dead for two seconds: the run is over and the main menu comes back.
    FieldFlowAfterStep(field, flow, out.step);
    out.stepped = true;
    // Taken before the counter moves, so the first game frame is 0.
    out.frame = tally.frameCount;
    // Only the first failure is recorded; after it the check is no longer run.
    if (tally.consistent && !FrameConsistent(field)) {
        tally.consistent = false;
        tally.firstInconsistent = tally.frameCount;
        out.becameInconsistent = true;
    }
    tally.frameCount++;
}

LoopOutcome LoopIterate(Field &field, FieldControls &controls, FieldFlow &flow, LoopTally &tally,
                        const FrameInput &input, const LoopView &view)
{
    LoopOutcome out{};
    out.events = FieldControlsObserve(controls, input);
    if (out.events.modeChanged && flow.profile) flow.profile->gamepad = InputIsGamepad();
    out.choice = FieldFlowChoose(field, controls, flow, input, view.letterbox);
    if (out.choice.menuFrame) {
        MenuInput menuInput =
            MenuReadInput(*flow.menu, LoopMenuDevices(controls, input, view.windowWidth, view.windowHeight));
        // Without a profile the menus work on a defaulted scratch copy discarded after the frame.
        Profile scratch{};
        Profile &profile = flow.profile ? *flow.profile : scratch;
        if (!flow.profile) ProfileDefaults(scratch);
        out.menu = FieldMenuStep(field, *flow.menu, profile, flow.pausedThisFrame, flow.menuVisible, menuInput,
                                 input.frameTime, view.newRunSeed);
        if (out.menu.changed.gamepad) InputSetGamepad(profile.gamepad);
        // The quit dialog's music stays while the exit fade runs.
        if (out.menu.action == MENU_ACTION_QUIT) flow.menu->dialog = MENU_DIALOG_QUIT;
        // The run falls silent under the menus.
        AudioSceneQuiet(field.audio);
        // When the menus closed this frame, the game steps in the same iteration, flagged as a
        // menu transition.
        if (out.menu.closed) GameFrame(field, controls, flow, tally, input, view, true, out);
    } else {
        GameFrame(field, controls, flow, tally, input, view, false, out);
    }
    // Done in both branches, so a menu frame also hands over what the quieted run left.
    AudioSceneFillState(field.audio, out.sceneState);
    AudioSceneTakePosts(field.audio, out.posts);
    return out;
}
