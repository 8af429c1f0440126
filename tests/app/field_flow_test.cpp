#include "tests/support/field_run.h"

#include "dev/mud_attack_scenes.h"
#include "mud/mud_wounds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

namespace {

// The screens over a run, through the game's own loop iteration.
struct FlowRig {
    std::unique_ptr<TestRun> run = TestRunStart(FIELD_DEVELOPER_SEED);
    Profile profile{};

    explicit FlowRig(bool campaign = false)
    {
        ProfileDefaults(profile);
        profile.introSeen = true;
        MenuInit(run->menu);
        run->flow = {&run->menu, &profile, true, true, false};
        run->field.loop.campaign = campaign;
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

    // One iteration: `pressed` keys go down now, `held` keys are down from before (the system's
    // key repeat firing on them when `repeat`), the mouse at `mouse` with its button going down
    // when `click`.
    void Frame(std::initializer_list<int> pressed, std::initializer_list<int> held = {}, bool repeat = false,
               Vector2 mouse = {1.0f, 1.0f}, bool click = false)
    {
        FrameInput &in = run->input;
        in = {};
        in.frameTime = 1.0f / 60.0f;
        in.focused = true;
        in.mouse = mouse;
        in.mousePressed[0] = in.mouseDown[0] = click;
        for (int k : pressed) in.keyPressed[k] = in.keyDown[k] = true;
        for (int k : held) in.keyDown[k] = true, in.keyRepeat[k] = repeat;
        TestRunIterate(*run);
    }
    void Idle(int frames)
    {
        for (int i = 0; i < frames; i++) Frame({});
    }
    void Click(Rectangle r, std::initializer_list<int> held = {})
    {
        Frame({}, held, false, {r.x + 0.5f * r.width, r.y + 0.5f * r.height}, true);
    }
    int Screen() const { return run->flow.menuVisible ? run->menu.screen : MENU_SCREEN_PLAY; }

    // Dead at once, then as many frames as the death takes to end the run.
    void Die()
    {
        ASSERT_TRUE(HealthDamage(run->field.health, run->field.health.quarters));
        for (int i = 0; i < 130 && Screen() == MENU_SCREEN_PLAY; i++) Idle(1);
    }
};

// Kills the body in `slot` with strikes from above, one a frame, as meteors would.
void StrikeDown(FlowRig &rig, int slot)
{
    Field &f = rig.run->field;
    for (int i = 0; i < 200 && f.mud.slots[slot].state != MUD_CORPSE && f.mud.slots[slot].state != MUD_FREE; i++) {
        Vector3 p = f.mud.slots[slot].position;
        uint64_t mask = 0;
        MudHitSphere(f.mud, f.soil, {p.x, p.y + 3.0f, p.z}, p, 0.9f, &mask);
        rig.Idle(1);
    }
    ASSERT_EQ(f.mud.slots[slot].state, MUD_CORPSE);
}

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

// Two seconds dead end the run and bring up its summary, whose buttons wait a moment before they
// take a press; then "Ещё раз" starts the next run, "Главное меню" and back show the main menu.
TEST(FieldFlow, DeathShowsTheSummaryAndItsButtonsLeadOn)
{
    struct Case {
        const char *name;
        bool back;              // leave with Escape instead of a button
        Rectangle button;
        int screen;             // shown after the press
        bool runActive;
    };
    const Case cases[] = {
        {"again", false, SUMMARY_AGAIN_RECT, MENU_SCREEN_PLAY, true},
        {"main menu", false, SUMMARY_MENU_RECT, MENU_SCREEN_MAIN, false},
        {"back", true, {}, MENU_SCREEN_MAIN, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FlowRig rig;
        rig.Iteration(false, true);
        rig.Idle(30);
        rig.Die();
        EXPECT_EQ(rig.Screen(), MENU_SCREEN_SUMMARY);
        EXPECT_FALSE(rig.run->field.loop.runActive);
        EXPECT_EQ(rig.run->field.totalTime, 0.0f);   // the run is over: the field starts afresh
        // Too soon: a press from the fight never lands on the summary.
        rig.Idle(1);
        if (c.back) rig.Frame({KEY_ESCAPE});
        else rig.Click(c.button);
        EXPECT_EQ(rig.Screen(), MENU_SCREEN_SUMMARY);
        rig.Idle((int)(SUMMARY_ARM_SECONDS * 60.0f) + 1);
        if (c.back) rig.Frame({KEY_ESCAPE});
        else rig.Click(c.button);
        EXPECT_EQ(rig.Screen(), c.screen);
        EXPECT_EQ(rig.run->field.loop.runActive, c.runActive);
    }
}

// The figures of the summary are what the run did, counted independently here: three buns and a
// boss struck down in front of the astronaut, the coins the wallet gained, the level and the time
// the run stood at when it died. A first run sets a record; a shorter second one does not.
TEST(FieldFlow, SummaryFiguresAreTheRunsOwnTallies)
{
    FlowRig rig(true);
    rig.Iteration(false, true);
    Field &f = rig.run->field;
    ASSERT_TRUE(f.loop.runActive);
    // Struck down at once, before the director's own creatures have come out of the ground.
    rig.Idle(2);
    uint64_t walletBefore = f.coins.wallet;
    Vector3 at = f.player.position;
    int slots[4] = {MudSceneAddBody(f.mud, at.x + 0.6f, at.z, 1.0f, MUD_UNIT_SIZE),
                    MudSceneAddBody(f.mud, at.x - 0.6f, at.z, 1.0f, MUD_UNIT_SIZE),
                    MudSceneAddBody(f.mud, at.x, at.z + 0.6f, 2.0f, MUD_UNIT_SIZE),
                    MudSceneAddBoss(f.mud, at.x, at.z - 2.5f, 0)};
    for (int slot : slots) {
        ASSERT_GE(slot, 0);
        StrikeDown(rig, slot);
    }
    rig.Idle(240);   // the eyes pop out, land and are pulled in
    uint64_t earned = f.coins.wallet - walletBefore;
    EXPECT_GT(earned, 0u);
    int level = f.campaign.level;
    double clock = f.campaign.clock, runTime = f.runTime;
    rig.Die();
    ASSERT_EQ(rig.Screen(), MENU_SCREEN_SUMMARY);
    const RunSummary &s = rig.run->menu.summary;
    EXPECT_EQ(s.outcome, SUMMARY_DEATH);
    EXPECT_EQ(s.creaturesSlain, 3);
    EXPECT_EQ(s.bossesSlain, 1);
    EXPECT_EQ(s.coinsCollected, earned);
    EXPECT_EQ(s.level, level);
    EXPECT_FLOAT_EQ(s.levelSeconds, (float)clock);   // the clock stands while the astronaut is dead
    EXPECT_DOUBLE_EQ(s.runSeconds, runTime);
    EXPECT_TRUE(s.levelRecord);
    EXPECT_FALSE(s.victoryRecord);
    SummaryText text;
    SummaryFormat(s, text);
    EXPECT_STREQ(text.creatures, "3");
    EXPECT_STREQ(text.bosses, "1");
    EXPECT_NE(text.record[0], '\0');

    // "Ещё раз": a new run from nothing, which dies sooner and so sets no record.
    rig.Idle((int)(SUMMARY_ARM_SECONDS * 60.0f) + 1);
    rig.Click(SUMMARY_AGAIN_RECT);
    ASSERT_EQ(rig.Screen(), MENU_SCREEN_PLAY);
    EXPECT_EQ(f.tally.creaturesSlain, 0);
    rig.Idle(30);
    rig.Die();
    ASSERT_EQ(rig.Screen(), MENU_SCREEN_SUMMARY);
    EXPECT_EQ(rig.run->menu.summary.creaturesSlain, 0);
    EXPECT_EQ(rig.run->menu.summary.coinsCollected, 0u);
    EXPECT_FALSE(rig.run->menu.summary.levelRecord);
    SummaryFormat(rig.run->menu.summary, text);
    EXPECT_EQ(text.record[0], '\0');
}

// The victory screen's way out leads to the summary of the won run, not to the main menu.
TEST(FieldFlow, TheVictoryScreenLeadsToTheSummary)
{
    FlowRig rig(true);
    rig.Iteration(false, true);
    rig.Idle(10);
    Field &f = rig.run->field;
    f.ship.phase = SHIP_DEPARTED;
    f.tally.bossesSlain = 5;
    f.tally.victoryRecord = true;
    rig.Idle(10);
    EXPECT_EQ(rig.Screen(), MENU_SCREEN_PLAY);   // the victory screen waits for the player
    rig.Frame({KEY_ENTER});
    ASSERT_EQ(rig.Screen(), MENU_SCREEN_SUMMARY);
    EXPECT_FALSE(f.loop.runActive);
    const RunSummary &s = rig.run->menu.summary;
    EXPECT_EQ(s.outcome, SUMMARY_VICTORY);
    EXPECT_EQ(s.bossesSlain, 5);
    SummaryText text;
    SummaryFormat(s, text);
    EXPECT_STREQ(text.title, "Победа!");
    EXPECT_EQ(std::string(text.record).rfind("Новый рекорд: победа за ", 0), 0u) << text.record;
}

// Whatever is held when the screen changes does nothing on the new screen until it is let go and
// pressed again: on the way into play (its movement), into the pause and the dialogs (their focus,
// stepped by the system's key repeat), into the summary after a death and after the victory, and
// out of it into the next run.
TEST(FieldFlow, HeldKeysNeverReachTheNextScreen)
{
    // What a held key does on a screen, measured as a number that moves when it acts.
    auto effect = [](FlowRig &rig) {
        if (rig.Screen() != MENU_SCREEN_PLAY) return (double)rig.run->menu.focusIndex;
        return (double)rig.run->field.player.position.x + 1000.0 * rig.run->field.player.position.z;
    };
    struct Case {
        const char *name;
        int key;                              // held through the change, then pressed again
        void (*arrive)(FlowRig &rig);         // reaches the screen before the change
        void (*change)(FlowRig &rig, int key);  // the change, made with `key` held
        int screen;                           // the screen after it
        int dialog;                           // and the dialog open on it
    };
    auto start = [](FlowRig &rig) { rig.Iteration(false, true); };
    auto play = [](FlowRig &rig) { rig.Iteration(false, true), rig.Idle(5); };
    auto paused = [](FlowRig &rig) { rig.Iteration(false, true), rig.Idle(5), rig.Frame({KEY_ESCAPE}), rig.Idle(5); };
    const Case cases[] = {
        {"main menu to play", KEY_W, [](FlowRig &) {}, [](FlowRig &rig, int key) { rig.Frame({KEY_ENTER}, {key}); },
         MENU_SCREEN_PLAY, MENU_DIALOG_NONE},
        {"play to pause", KEY_S, play, [](FlowRig &rig, int key) { rig.Frame({KEY_ESCAPE}, {key}); }, MENU_SCREEN_PAUSE,
         MENU_DIALOG_NONE},
        {"pause to play", KEY_W, paused, [](FlowRig &rig, int key) { rig.Frame({KEY_ENTER}, {key}); }, MENU_SCREEN_PLAY,
         MENU_DIALOG_NONE},
        {"main menu to the quit dialog", KEY_D, [](FlowRig &) {}, [](FlowRig &rig, int key) { rig.Frame({KEY_ESCAPE}, {key}); },
         MENU_SCREEN_MAIN, MENU_DIALOG_QUIT},
        {"pause to the dialog that ends the run", KEY_D, paused, [](FlowRig &rig, int key) { rig.Click(MENU_PAUSE_BUTTONS[2].rect, {key}); }, MENU_SCREEN_PAUSE, MENU_DIALOG_MAIN_MENU},
        {"death to the summary", KEY_D, start, [](FlowRig &rig, int key) {
             ASSERT_TRUE(HealthDamage(rig.run->field.health, rig.run->field.health.quarters));
             for (int i = 0; i < 130 && rig.Screen() == MENU_SCREEN_PLAY; i++) rig.Frame({}, {key}, true);
         }, MENU_SCREEN_SUMMARY, MENU_DIALOG_NONE},
        {"victory to the summary", KEY_D, start, [](FlowRig &rig, int key) {
             rig.run->field.ship.phase = SHIP_DEPARTED;
             rig.Frame({KEY_ENTER}, {key});
         }, MENU_SCREEN_SUMMARY, MENU_DIALOG_NONE},
        {"the summary's \"Ещё раз\" to a new run", KEY_W, [](FlowRig &rig) {
             rig.Iteration(false, true);
             rig.Die();
             rig.Idle((int)(SUMMARY_ARM_SECONDS * 60.0f) + 1);
         }, [](FlowRig &rig, int key) { rig.Click(SUMMARY_AGAIN_RECT, {key}); }, MENU_SCREEN_PLAY, MENU_DIALOG_NONE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FlowRig rig(true);
        c.arrive(rig);
        c.change(rig, c.key);
        ASSERT_EQ(rig.Screen(), c.screen);
        ASSERT_EQ(rig.run->menu.dialog, c.dialog);
        // Long enough for the summary to arm and for the keys to repeat; the key held all along.
        // Every frame in which the effect moves counts (a focus can come round to where it was).
        int acted = 0;
        double last = effect(rig);
        for (int i = 0; i < 60; i++) {
            rig.Frame({}, {c.key}, true);
            acted += effect(rig) != last;
            last = effect(rig);
        }
        EXPECT_EQ(acted, 0) << "a key held through the change acted";
        ASSERT_EQ(rig.Screen(), c.screen);
        ASSERT_EQ(rig.run->menu.dialog, c.dialog);
        // Let go, then pressed again: it acts.
        rig.Idle(1);
        last = effect(rig);
        rig.Frame({c.key});
        for (int i = 0; i < 20; i++) rig.Frame({}, {c.key});
        EXPECT_NE(effect(rig), last) << "the key pressed again did nothing";
    }
}

// A player's first run (no level record yet): a creature standing on the astronaut costs nothing
// until the opening panels have faded, and attacks nothing; a player with a record is hit at once.
TEST(FieldFlow, TheFirstRunWaitsForTheOpeningPanelsBeforeTheFirstBlow)
{
    struct Case {
        const char *name;
        int bestLevel;
        bool graced;
    };
    const Case cases[] = {{"first run", 0, true}, {"a later run", 1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FlowRig rig(true);
        rig.profile.bestLevel = c.bestLevel;
        rig.profile.bestLevelSeconds = c.bestLevel > 0 ? 30.0f : 0.0f;
        rig.Iteration(false, true);
        Field &f = rig.run->field;
        EXPECT_EQ(f.contactGrace, c.graced);
        EXPECT_EQ(f.mud.attacksEnabled, c.graced ? 0 : 1);
        // A bun kept on the astronaut's feet, frame after frame.
        int bun = -1;
        float firstBlow = -1.0f;
        for (int i = 0; i < 60 * 30 && firstBlow < 0.0f; i++) {
            Vector3 at = f.player.position;
            if (bun < 0 || f.mud.slots[bun].state == MUD_CORPSE || f.mud.slots[bun].state == MUD_FREE)
                bun = MudSceneAddBody(f.mud, at.x + 0.3f, at.z, 1.0f, MUD_UNIT_SIZE);
            int quarters = f.health.quarters;
            rig.Idle(1);
            if (f.health.quarters < quarters) firstBlow = f.ship.clock;
        }
        ASSERT_GE(firstBlow, 0.0f);
        if (c.graced) {
            EXPECT_GE(firstBlow, SHIP_OPENING_END_SECONDS);
            EXPECT_LT(firstBlow, SHIP_OPENING_END_SECONDS + 1.0f);
            EXPECT_FALSE(f.contactGrace);
            EXPECT_EQ(f.mud.attacksEnabled, 1);
        } else {
            EXPECT_LT(firstBlow, 1.0f);
        }
    }
}
