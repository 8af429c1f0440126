// The dispatch of the developer switches that run without a window (app/command_switches.h
// lists them): self-checks, benchmarks, the soak and the offline captures.
#pragma once

#include "app/command_line.h"

// Runs the switch's self-check; its exit status. One not built ends with 2 and one log line.
int DevRunSelfCheck(const CommandLine &command);
// Whether DevRunSelfCheck runs something for `id` (a name kept for a mode not built does not).
bool DevSelfCheckBuilt(CommandSwitch id);
