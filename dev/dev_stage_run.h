// Staged captures of a run's beginning and end, played through the real menus from the main menu
// with the campaign on: the run's profile is the developer one, never read from or written to a
// file. Each is one function over the hooks of dev/dev_stage.h. Pure.
#pragma once

#include "dev/dev_stage.h"

// "--capture-first-run": a player's first start: "Играть", the opening comic to its last page, the
// press on it shown at once, then the first run's first half minute while the opening panels
// stand at the bottom of the view and the creatures come without landing a blow.
void DevStageRunFirst(DevStage &stage, Field &field, DevStageHook hook);
// "--capture-summary": a run that strikes creatures and a boss down and dies, its summary, "Ещё
// раз", then a run brought to its departure, the victory screen and that run's summary.
void DevStageRunSummary(DevStage &stage, Field &field, DevStageHook hook);
