#include "tests/support/field_run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// The screens over a run, through the game's own loop iteration.
struct FlowRig {
    std::unique_ptr<TestRun> run = TestRunStart(FIELD_DEVELOPER_SEED);
    Profile profile{};

    FlowRig()
    {
        ProfileDefaults(profile);
        profile.introSeen = true;
        MenuInit(run->menu);
        run->flow = {&run->menu, &profile, true, true, false};
    }

    // One iteration with Escape and Enter pressed or not, and keys held.
    void Iteration(bool escape, bool accept, const char *held = "")
    {
        FrameInput &in = run->input;
        in = {};
        in.frameTime = 1.0f / 60.0f;
        in.focused = true;
        in.keyPressed[KEY_ESCAPE] = escape;
        in.keyPressed[KEY_ENTER] = accept;
        for (const char *c = held; *c; c++) in.keyDown[(int)*c] = true;
        TestRunIterate(*run);
    }
};

}  // namespace

// "Играть" starts a run; a pause of any length and the frame that closes it leave the run byte
// for byte as it was; the run then goes on.
TEST(FieldFlow, PlayPauseAndContinueLeaveTheRunAsItWas)
{
    FlowRig rig;
    rig.Iteration(false, true);
    EXPECT_FALSE(rig.run->flow.menuVisible);
    EXPECT_TRUE(rig.run->field.loop.runActive);
    for (int i = 0; i < 60; i++) rig.Iteration(false, false, "W");
    auto before = std::make_unique<Field>(rig.run->field);
    rig.Iteration(true, false, "W");
    EXPECT_TRUE(rig.run->flow.menuVisible);
    EXPECT_EQ(rig.run->menu.screen, MENU_SCREEN_PAUSE);
    for (int i = 0; i < 30; i++) rig.Iteration(false, false, "W");
    rig.Iteration(false, true, "W");
    EXPECT_FALSE(rig.run->flow.menuVisible);
    EXPECT_EQ(memcmp(&rig.run->field, before.get(), sizeof(Field)), 0);
    rig.Iteration(false, false, "W");
    EXPECT_GT(rig.run->field.totalTime, before->totalTime);
}

// Two seconds dead brings the main menu back with the run ended.
TEST(FieldFlow, DeathShowsTheMainMenu)
{
    FlowRig rig;
    rig.Iteration(false, true);
    ASSERT_TRUE(HealthDamage(rig.run->field.health, 20));
    for (int i = 0; i < 121 && !rig.run->flow.menuVisible; i++) rig.Iteration(false, false);
    EXPECT_TRUE(rig.run->flow.menuVisible);
    EXPECT_EQ(rig.run->menu.screen, MENU_SCREEN_MAIN);
    EXPECT_FALSE(rig.run->field.loop.runActive);
}
