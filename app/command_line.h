// Command line: only the first argument selects a mode (a capture mode may read a second one).
#pragma once

#include <cstdint>

enum CommandKind {
    COMMAND_GAME,         // no argument, or one that matches nothing
    COMMAND_LICENSES,     // "--licenses"
    COMMAND_SELF_CHECK,   // a developer self-check without a window
    COMMAND_WINDOWED_DEV, // a developer mode that opens the normal window
};

// What the table of switches says of one switch (app/command_switches.h lists the kinds).
enum CommandSwitchKind : uint8_t {
    SWITCH_LICENSES,
    SWITCH_CHECK,
    SWITCH_HEADLESS,
    SWITCH_WINDOWED,
    SWITCH_RESERVED,
    SWITCH_RESERVED_WINDOWED,
};

// One id per switch of app/command_switches.h, in its order.
enum CommandSwitch : uint8_t {
    COMMAND_SWITCH_NONE,  // the game, started with no switch
#define COMMAND_SWITCH(id, name, kind) COMMAND_SWITCH_##id,
#include "app/command_switches.h"
#undef COMMAND_SWITCH
    COMMAND_SWITCH_COUNT,
};

struct CommandSwitchEntry {
    const char *name;     // "--test-mud" ...; null for COMMAND_SWITCH_NONE
    CommandSwitchKind kind;
};

// The table, indexed by CommandSwitch.
inline constexpr CommandSwitchEntry COMMAND_SWITCHES[COMMAND_SWITCH_COUNT] = {
    {nullptr, SWITCH_LICENSES},
#define COMMAND_SWITCH(id, name, kind) {name, SWITCH_##kind},
#include "app/command_switches.h"
#undef COMMAND_SWITCH
};

struct CommandLine {
    CommandKind kind;
    CommandSwitch id;     // the matched switch, COMMAND_SWITCH_NONE for the game
    const char *name;     // the matched switch's name, or null for the game
    const char *second;   // second argument, or null
    int graphicsPreset;   // -1, or 0 / 1 for "--graphics-low" / "--graphics-medium"
    bool gamepad;         // second argument "gamepad"
};

CommandLine CommandLineParse(int argc, const char *const *argv);
