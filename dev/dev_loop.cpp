/*
 * Drives a windowless game session: DevLoopStart builds the profile, menus, field and optional
 * soil from the options, DevLoopIterate hands one input snapshot to LoopIterate and copies back
 * what that iteration did, and DevLoopRelease undoes the soil binding and frees the field. Start
 * calls Release first, so the same DevLoop can be started again. Once the menus ask to quit, later
 * iterations only clear the last results and count.
 */
#include "dev/dev_loop.h"

#include "world/soil.h"

bool DevLoopStart(DevLoop &loop, const DevLoopOptions &options)
{
    DevLoopRelease(loop);
    loop.seed = options.seed;
    loop.iteration = 0;
    loop.quit = false;
    loop.view = LoopHeadlessView(options.seed);
    ProfileDefaults(loop.profile);
    InputSetGamepad(loop.profile.gamepad);
    MenuInit(loop.menu);
    // Without menus the session opens on the play screen, and runActive is set below, so the first
    // iteration steps the game.
    if (!options.menus) MenuShow(loop.menu, MENU_SCREEN_PLAY);
    FieldControlsReset(loop.controls);
    loop.field.loop.campaign = options.campaign;
    loop.field.loop.immortal = options.immortal;
    FieldReset(loop.field, options.seed, &loop.profile);
    loop.field.loop.runActive = !options.menus;
    loop.flow = {&loop.menu, &loop.profile, options.menus, options.menus, false};
    if (options.soil) {
        if (!SoilCreate(loop.field.soil)) return false;
        SoilBindGround(&loop.field.soil);
        loop.soilBound = true;
    }
    LoopTallyReset(loop.tally, loop.field);
    return true;
}

void DevLoopRelease(DevLoop &loop)
{
    // The ground is unbound only while it still points at this session's soil, so releasing one
    // session leaves another session's binding in place.
    if (loop.soilBound && SoilGround() == &loop.field.soil) SoilBindGround(nullptr);
    loop.soilBound = false;
    FieldRelease(loop.field);
}

void DevLoopIterate(DevLoop &loop, const FrameInput &input)
{
    loop.input = input;
    loop.menuFrame = false;
    loop.stepped = false;
    loop.result = {};
    loop.menuAction = MENU_ACTION_NONE;
    loop.iteration++;
    if (loop.quit) return;
    LoopOutcome out = LoopIterate(loop.field, loop.controls, loop.flow, loop.tally, loop.input, loop.view);
    loop.menuFrame = out.choice.menuFrame;
    loop.stepped = out.stepped;
    loop.result = out.step;
    loop.menuAction = out.menu.action;
    if (out.menu.action == MENU_ACTION_QUIT) loop.quit = true;
}
