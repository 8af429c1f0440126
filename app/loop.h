// One loop iteration without a window: the start-of-iteration input handling (device activity,
// the cheat code), the screen flow (the victory screen's way back, the pause key), then a menu
// frame through the real menus or a game frame through the real game step, and the per-frame
// consistency check. The windowed loop, the headless developer loop and the tests all run it, so
// the iteration exists once; what it leaves for the window, the files and the sound is in its
// outcome. Pure: no window, no GL, no files, no audio device.
#pragma once

#include "app/field_step.h"
#include "audio/audio_scene.h"

#include <cstdint>

// The window a run without one pretends to have: the reference canvas, letterbox at the origin.
constexpr float LOOP_HEADLESS_WIDTH = 1280.0f;
constexpr float LOOP_HEADLESS_HEIGHT = 720.0f;

// What the iteration is handed besides the input snapshot.
struct LoopView {
    Rectangle letterbox;       // the 16:9 view inside the window, window pixels
    float windowWidth;         // the window the menus lay out in, pixels
    float windowHeight;
    uint32_t newRunSeed;       // the seed a run started in this iteration gets
};

// Counters the iterations keep across a session.
struct LoopTally {
    int frameCount;            // game frames stepped
    bool consistent;           // every per-frame consistency check has held so far
    int firstInconsistent;     // game frame of the first failed check, -1 while consistent
};

// What one iteration did, for the parts of the frame that draw, write files and make sound.
struct LoopOutcome {
    FieldControlsEvents events; // device mode switched, cheat code completed
    FieldFlowChoice choice;     // a menu frame ran, and the accept cue the flow asks for
    FieldMenuResult menu;       // the menu frame's decisions (all zero in a game frame)
    bool stepped;               // a game frame ran (after a menu frame too, when the menus closed)
    int frame;                  // that game frame's index
    FieldStepResult step;       // that game frame's result
    bool becameInconsistent;    // that frame's consistency check failed for the first time
    AudioState sceneState;      // the run's sound as the iteration left it
    AudioScenePosts posts;      // the run's cues and rolling voices taken for posting
};

// A view of the headless window: the reference canvas with its letterbox at the origin.
LoopView LoopHeadlessView(uint32_t newRunSeed);
// The tally of a new session: no frame yet, consistent while the camera's basis is.
void LoopTallyReset(LoopTally &tally, const Field &field);
// What the menus read of a snapshot in a window of the given size.
MenuDevices LoopMenuDevices(const FieldControls &controls, const FrameInput &input, float windowWidth,
                            float windowHeight);
// One iteration with this snapshot. `flow` holds the menus and the profile (the profile may be
// null: nothing is recorded); a flow without menus still runs the victory screen's way back.
LoopOutcome LoopIterate(Field &field, FieldControls &controls, FieldFlow &flow, LoopTally &tally,
                        const FrameInput &input, const LoopView &view);
