#include "app/command_line.h"

#include <cstring>

// The mode a switch of the table starts: a name kept for a mode not built still reaches the
// developer dispatch, which ends it with status 2 and one log line.
static CommandKind KindOf(CommandSwitchKind kind)
{
    switch (kind) {
    case SWITCH_LICENSES: return COMMAND_LICENSES;
    case SWITCH_CHECK:
    case SWITCH_HEADLESS:
    case SWITCH_RESERVED: return COMMAND_SELF_CHECK;
    case SWITCH_WINDOWED:
    case SWITCH_RESERVED_WINDOWED: return COMMAND_WINDOWED_DEV;
    }
    return COMMAND_GAME;
}

CommandLine CommandLineParse(int argc, const char *const *argv)
{
    CommandLine c{};
    c.kind = COMMAND_GAME;
    c.id = COMMAND_SWITCH_NONE;
    c.graphicsPreset = -1;
    if (argc < 2 || !argv || !argv[1]) return c;
    const char *first = argv[1];
    for (int id = COMMAND_SWITCH_NONE + 1; id < COMMAND_SWITCH_COUNT; id++) {
        const CommandSwitchEntry &entry = COMMAND_SWITCHES[id];
        if (strcmp(first, entry.name) != 0) continue;
        c.kind = KindOf(entry.kind);
        c.id = (CommandSwitch)id;
        c.name = entry.name;
        c.second = argc > 2 ? argv[2] : nullptr;
        if (c.kind == COMMAND_WINDOWED_DEV && c.second) {
            if (strcmp(c.second, "--graphics-low") == 0) c.graphicsPreset = 0;
            if (strcmp(c.second, "--graphics-medium") == 0) c.graphicsPreset = 1;
            if (strcmp(c.second, "gamepad") == 0) c.gamepad = true;
        }
        return c;
    }
    return c;  // unrecognised: the game, the argument ignored
}
