// A run stepped through the game's own loop iteration in the headless window, with the six keys
// given as letters. No menus: only the victory screen's way back can open one.
#pragma once

#include "app/loop.h"

#include <cstring>
#include <memory>

struct TestRun {
    Field field;
    FieldControls controls;
    FrameInput input;
    MenuState menu;
    FieldFlow flow;
    LoopTally tally;
    ~TestRun() { FieldRelease(field); }
};

inline std::unique_ptr<TestRun> TestRunStart(uint32_t seed)
{
    auto run = std::make_unique<TestRun>();
    FieldControlsReset(run->controls);
    MenuInit(run->menu);
    MenuShow(run->menu, MENU_SCREEN_PLAY);
    run->flow = {&run->menu, nullptr, false, false, false};
    FieldReset(run->field, seed);
    LoopTallyReset(run->tally, run->field);
    return run;
}

// One loop iteration with the snapshot in run.input; the game frame's result.
inline FieldStepResult TestRunIterate(TestRun &run)
{
    return LoopIterate(run.field, run.controls, run.flow, run.tally, run.input, LoopHeadlessView(FIELD_DEVELOPER_SEED))
        .step;
}

// One loop iteration of `dt` seconds with `held` keys down and `pressed` keys going down
// ("WASDJK" letters; a pressed key not also held is a tap that went up within the frame), the
// window focused unless told otherwise. The game frame's result.
inline FieldStepResult TestRunFrame(TestRun &run, const char *held, const char *pressed, float dt, bool focused = true)
{
    FrameInput &in = run.input;
    in = {};
    in.frameTime = dt;
    in.focused = focused;
    for (int k = 0; k < 6; k++) {
        int code = "WASDJK"[k];
        in.keyDown[code] = strchr(held, "WASDJK"[k]) != nullptr;
        in.keyPressed[code] = strchr(pressed, "WASDJK"[k]) != nullptr;
    }
    return TestRunIterate(run);
}

inline void TestRunHold(TestRun &run, const char *held, float seconds, float hz)
{
    int frames = (int)(seconds * hz + 0.5f);
    for (int i = 0; i < frames; i++) TestRunFrame(run, held, "", 1.0f / hz);
}
