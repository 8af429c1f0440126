/*
 * Checks CommandLineParse, which reads the first argument after the program name to pick a switch
 * and one of four modes: game, licenses, self-check or windowed developer run. A table of argument
 * vectors fixes the exact, case-sensitive matching, how the graphics preset and gamepad flag are
 * read, and what the parsed line keeps of the arguments. The second test walks the switch table
 * COMMAND_SWITCHES by id, so its rows must stand in enum order. The third names each reserved
 * switch by hand to keep it in its group.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

// An unmatched or empty first argument falls back to the game. What follows a switch matters only
// to some switches: "--graphics-low" gives preset 0 after "--capture-arena" but -1 after
// "--test-mud", and "--graphics-high" gives -1, the same as no preset at all.
TEST(CommandLine, FirstArgumentSelectsTheMode)
{
    // One row holds the arguments as given and the four fields the parse must produce from them.
    struct Case {
        std::vector<const char *> argv;
        CommandKind kind;
        CommandSwitch id;
        int graphicsPreset;
        bool gamepad;
    };
    const Case cases[] = {
        {{"glorvent"}, COMMAND_GAME, COMMAND_SWITCH_NONE, -1, false},
        {{"glorvent", "--unknown"}, COMMAND_GAME, COMMAND_SWITCH_NONE, -1, false},
        {{"glorvent", "--LICENSES"}, COMMAND_GAME, COMMAND_SWITCH_NONE, -1, false},       // case-sensitive
        {{"glorvent", "--smoke-extra"}, COMMAND_GAME, COMMAND_SWITCH_NONE, -1, false},    // exact, not a prefix
        {{"glorvent", "--smok"}, COMMAND_GAME, COMMAND_SWITCH_NONE, -1, false},
        {{"glorvent", ""}, COMMAND_GAME, COMMAND_SWITCH_NONE, -1, false},
        {{"glorvent", "--licenses"}, COMMAND_LICENSES, COMMAND_SWITCH_LICENSES, -1, false},
        {{"glorvent", "--licenses", "--smoke"}, COMMAND_LICENSES, COMMAND_SWITCH_LICENSES, -1, false},
        {{"glorvent", "--test-embedded"}, COMMAND_SELF_CHECK, COMMAND_SWITCH_TEST_EMBEDDED, -1, false},
        {{"glorvent", "--test-golem-contact"}, COMMAND_SELF_CHECK, COMMAND_SWITCH_TEST_GOLEM_CONTACT, -1, false},
        {{"glorvent", "--test-arena"}, COMMAND_SELF_CHECK, COMMAND_SWITCH_TEST_ARENA, -1, false},  // reserved
        {{"glorvent", "--soak", "60"}, COMMAND_SELF_CHECK, COMMAND_SWITCH_SOAK, -1, false},
        {{"glorvent", "--test-mud", "--graphics-low"}, COMMAND_SELF_CHECK, COMMAND_SWITCH_TEST_MUD, -1, false},
        {{"glorvent", "--smoke"}, COMMAND_WINDOWED_DEV, COMMAND_SWITCH_SMOKE, -1, false},
        {{"glorvent", "--smoke-edge"}, COMMAND_WINDOWED_DEV, COMMAND_SWITCH_SMOKE_EDGE, -1, false},  // reserved
        {{"glorvent", "--capture-arena", "--graphics-low"}, COMMAND_WINDOWED_DEV, COMMAND_SWITCH_CAPTURE_ARENA, 0, false},
        {{"glorvent", "--capture-arena", "--graphics-medium"}, COMMAND_WINDOWED_DEV, COMMAND_SWITCH_CAPTURE_ARENA, 1, false},
        {{"glorvent", "--capture-arena", "--graphics-high"}, COMMAND_WINDOWED_DEV, COMMAND_SWITCH_CAPTURE_ARENA, -1, false},
        {{"glorvent", "--capture-menu", "gamepad"}, COMMAND_WINDOWED_DEV, COMMAND_SWITCH_CAPTURE_MENU, -1, true},
        {{"glorvent", "--unknown", "--graphics-low"}, COMMAND_GAME, COMMAND_SWITCH_NONE, -1, false},
    };
    for (const Case &c : cases) {
        // Label for failure messages; it reads "(none)" for a bare program name, where argv[1]
        // does not exist.
        const char *first = c.argv.size() > 1 ? c.argv[1] : "(none)";
        CommandLine line = CommandLineParse((int)c.argv.size(), c.argv.data());
        EXPECT_EQ(line.kind, c.kind) << first;
        EXPECT_EQ(line.id, c.id) << first;
        EXPECT_EQ(line.graphicsPreset, c.graphicsPreset) << first;
        EXPECT_EQ(line.gamepad, c.gamepad) << first;
        // The game keeps no name and ignores a second argument; a switch keeps both.
        if (c.kind == COMMAND_GAME) {
            EXPECT_EQ(line.name, nullptr) << first;
            EXPECT_EQ(line.second, nullptr) << first;
        } else {
            EXPECT_STREQ(line.name, first);
            // Compares pointers, not text: the parsed line must hold argv[2] itself, or null
            // without a third argument. For "--licenses --smoke" the second is the "--smoke"
            // pointer.
            EXPECT_EQ(line.second, c.argv.size() > 2 ? c.argv[2] : nullptr) << first;
        }
    }
}

// Every switch of the table is found by its own name, with the mode its kind calls for; no two
// share a name, so the first match is the only one.
TEST(CommandLine, EverySwitchOfTheTableParsesToItself)
{
    std::set<std::string> names;
    // Entry 0 is the NONE slot and COUNT is one past the last switch, so each real switch is
    // visited once. Indexing the table by id needs its rows in the enum's order.
    for (int id = COMMAND_SWITCH_NONE + 1; id < COMMAND_SWITCH_COUNT; id++) {
        const CommandSwitchEntry &entry = COMMAND_SWITCHES[id];
        ASSERT_NE(entry.name, nullptr) << id;
        EXPECT_EQ(strncmp(entry.name, "--", 2), 0) << entry.name;
        // The insert's second member is false when the name is already in the set, which flags a
        // duplicate.
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name << " is listed twice";
        const char *argv[] = {"glorvent", entry.name};
        CommandLine line = CommandLineParse(2, argv);
        EXPECT_EQ(line.id, id) << entry.name;
        // Any kind other than licenses or the two windowed kinds must parse as a self-check.
        CommandKind expected = COMMAND_SELF_CHECK;
        if (entry.kind == SWITCH_LICENSES) expected = COMMAND_LICENSES;
        if (entry.kind == SWITCH_WINDOWED || entry.kind == SWITCH_RESERVED_WINDOWED) expected = COMMAND_WINDOWED_DEV;
        EXPECT_EQ(line.kind, expected) << entry.name;
    }
}

// The reserved developer switches, built or not: each stays recognised, in its group.
// The benchmarks of creatures, combat and the campaign run without a window here.
TEST(CommandLine, EveryReservedSwitchIsRecognised)
{
    // These lists check only the mode each name yields; the ids are pinned by the table walk
    // above.
    const char *const windowless[] = {
        "--test-embedded", "--test-audio", "--test-audio-score", "--test-audio-scene", "--test-audio-ui",
        "--capture-audio", "--test-profile", "--test-bestiary", "--test-menu", "--test-comic", "--test-display",
        "--test-shop", "--test-support", "--test-arena", "--test-terrain", "--test-campaign", "--test-boss",
        "--test-motion", "--test-mud", "--test-variation", "--test-input", "--test-bindings", "--test-meteor",
        "--test-spike", "--test-soil", "--test-destruction", "--test-merge", "--test-contacts", "--test-tracks",
        "--test-attack", "--test-health", "--test-loot", "--test-ship", "--test-ship-obstacle",
        "--test-contact-damage", "--test-evolution", "--test-pursuit", "--test-golem", "--test-golem-contact",
        "--benchmark-campaign", "--benchmark-golems", "--benchmark-walkers", "--benchmark-combat", "--benchmark-mud",
    };
    // Built and reserved windowed switches, such as "--smoke-edge", must all give
    // COMMAND_WINDOWED_DEV.
    const char *const windowed[] = {
        "--capture-shop", "--capture-display", "--capture-support", "--capture-campaign", "--capture-markers",
        "--capture-ship", "--capture-ship-obstacle", "--ship-demo", "--capture-arena-junctions", "--capture-arena",
        "--canyon-demo", "--cliff-demo", "--profile-arena", "--capture-loot", "--profile-loot", "--profile-campaign",
        "--capture-golem", "--capture-meteor", "--benchmark-meteor", "--capture-bindings", "--capture-spike",
        "--benchmark-spike", "--capture-golem-turns", "--golem-demo", "--capture-evolution", "--capture-walker",
        "--capture-pursuit", "--capture-boss-attacks", "--capture-attack", "--capture-health", "--capture-debug",
        "--capture-crowd", "--capture-merge", "--capture-mud", "--capture-turns", "--capture-motion",
        "--smoke-edge", "--capture-hints", "--smoke", "--capture-audio-ui", "--capture-comic", "--capture-menu",
    };
    for (const char *name : windowless) {
        const char *argv[] = {"glorvent", name};
        EXPECT_EQ(CommandLineParse(2, argv).kind, COMMAND_SELF_CHECK) << name;
    }
    for (const char *name : windowed) {
        const char *argv[] = {"glorvent", name};
        EXPECT_EQ(CommandLineParse(2, argv).kind, COMMAND_WINDOWED_DEV) << name;
    }
}
