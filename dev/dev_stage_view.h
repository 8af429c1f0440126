// Staged captures of what the player reads at a glance: the HUD's coins and clock over any
// ground, the astronaut's silhouette behind a boss, and the menus' small answers. Each is one
// function over the hooks of dev/dev_stage.h. Pure: the layouts and rules are the game's own.
#pragma once

#include "dev/dev_stage.h"

// "--capture-hud": the HUD over dark wet clay, over bright dry mud and under a cloud, and a giant
// golem standing between the camera and the astronaut (the silhouette, its bar clear of the
// coins and clock), first in the full window, then again in the smallest one (960 x 600).
void DevStageHudView(DevStage &stage, Field &field, DevStageHook hook);
// "--capture-feedback", through the real menus: the quit dialog with no run, a purchase the
// wallet cannot pay, "Геймпад" with no gamepad plugged in, the pause's settings with their way
// back, and the dialog that ends a run.
void DevStageFeedback(DevStage &stage, Field &field, DevStageHook hook);
