// The developer dispatch and the table of switches agree: every windowless switch the table
// calls built has something to run, and a name kept for a mode not built ends with status 2 and
// one log line naming it, in the window's dispatch as in the windowless one.
#include "dev/dev_checks.h"
#include "dev/dev_modes.h"

#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

CommandLine LineFor(CommandSwitch id)
{
    const char *argv[] = {"glorvent", COMMAND_SWITCHES[id].name};
    return CommandLineParse(2, argv);
}

}  // namespace

TEST(DevChecks, WindowlessSwitchesAreBuiltExactlyAsTheTableSays)
{
    for (int id = COMMAND_SWITCH_NONE + 1; id < COMMAND_SWITCH_COUNT; id++) {
        const CommandSwitchEntry &entry = COMMAND_SWITCHES[id];
        bool built = entry.kind == SWITCH_CHECK || entry.kind == SWITCH_HEADLESS;
        EXPECT_EQ(DevSelfCheckBuilt((CommandSwitch)id), built) << entry.name;
    }
}

TEST(DevChecks, ReservedSwitchesEndWithStatusTwoAndOneLine)
{
    int reserved = 0;
    for (int id = COMMAND_SWITCH_NONE + 1; id < COMMAND_SWITCH_COUNT; id++) {
        const CommandSwitchEntry &entry = COMMAND_SWITCHES[id];
        if (entry.kind != SWITCH_RESERVED && entry.kind != SWITCH_RESERVED_WINDOWED) continue;
        reserved++;
        CommandLine line = LineFor((CommandSwitch)id);
        LogCapture log;
        if (entry.kind == SWITCH_RESERVED) {
            EXPECT_EQ(DevRunSelfCheck(line), 2) << entry.name;
        } else {
            auto app = std::make_unique<App>();
            EXPECT_FALSE(DevConfigure(*app, line)) << entry.name;
            DevRunFree(*app);
        }
        ASSERT_EQ(log.lines().size(), 1u) << entry.name;
        EXPECT_EQ(log.lines()[0].level, LOG_WARNING);
        EXPECT_NE(log.lines()[0].text.find(entry.name), std::string::npos) << log.lines()[0].text;
    }
    EXPECT_GT(reserved, 0);
}

// Every built windowed mode is prepared before the window opens; the replay needs its file.
TEST(DevChecks, WindowedSwitchesAreConfigured)
{
    for (int id = COMMAND_SWITCH_NONE + 1; id < COMMAND_SWITCH_COUNT; id++) {
        const CommandSwitchEntry &entry = COMMAND_SWITCHES[id];
        if (entry.kind != SWITCH_WINDOWED) continue;
        auto app = std::make_unique<App>();
        LogCapture log;
        bool configured = DevConfigure(*app, LineFor((CommandSwitch)id));
        EXPECT_EQ(configured, id != COMMAND_SWITCH_REPLAY) << entry.name;
        EXPECT_EQ(log.count(LOG_WARNING), 0) << entry.name;
        DevRunFree(*app);
    }
}
