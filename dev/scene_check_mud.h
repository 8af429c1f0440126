// Windowed read-back checks of the mudling half of the scene shader, run by the scene self-check.
// Needs the window and the compiled scene shaders; renders only into small targets.
#pragma once

#include "dev/dev_check.h"
#include "render/scene.h"

// Renders hand-packed mudlings and reads colour and depth back: a bun drawn at its pixel with
// the body's depth, a tile whose mask is cleared doing no creature work, the shadow qualities,
// cavities and cuts as empty space, mounds and craters in the ground, tile masks that lose no
// pixel, and finite colour under degenerate packed values. Prints one line per check and counts it in `tally`.
void SceneCheckMudDraw(DevCheckTally &tally, SceneResources &resources, const SceneShaders &shaders);
