#include "player/health.h"

#include "dev/combat_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

Health Fresh()
{
    Health h;
    HealthReset(h);
    return h;
}

// One frame as the game orders it: timers first, regeneration, then the blows.
bool Frame(Health &h, float dt, bool contact, float secondsPerHeart = 0.0f)
{
    HealthUpdate(h, dt);
    HealthRegenerate(h, secondsPerHeart, dt);
    return contact && HealthHit(h);
}

}  // namespace

TEST(Health, BlowsRespectInvulnerabilityImmortalityAndDeath)
{
    for (const HealthBlowCase &c : HEALTH_BLOW_CASES) {
        Health h = Fresh();
        c.prepare(h);
        Health before = h;
        bool landed = HealthDamage(h, c.quarters);
        EXPECT_EQ(landed, c.lands) << c.name;
        if (!landed) {
            EXPECT_EQ(memcmp(&h, &before, sizeof(Health)), 0) << c.name;
        }
        EXPECT_GE(h.quarters, 0) << c.name;
    }
    // A meteor blow and a contact in the same frame: one blow.
    Health h = Fresh();
    EXPECT_TRUE(HealthDamage(h, HEALTH_OWN_BLOW));
    EXPECT_FALSE(HealthHit(h));
    EXPECT_EQ(h.quarters, 16);
}

// A contact that persists lands its second blow on the first frame after 0.9 s of steps.
TEST(Health, PersistentContactLandsItsSecondBlowAfterPointNineSeconds)
{
    for (const HealthRateCase &c : HEALTH_RATE_CASES) {
        Health h = Fresh();
        ASSERT_TRUE(Frame(h, 1.0f / c.rate, true));
        int frame = 0;
        while (++frame < 1000 && !Frame(h, 1.0f / c.rate, true)) {}
        EXPECT_EQ(frame, c.secondBlowFrame) << c.rate;
        EXPECT_EQ(h.quarters, 18);
    }
}

TEST(Health, BlinkAndCracksFollowTheBlow)
{
    Health h = Fresh();
    HealthHit(h);
    EXPECT_EQ(HealthBlink(h), 1.0f);
    HealthUpdate(h, 0.08f);
    EXPECT_EQ(HealthBlink(h), 0.0f);
    EXPECT_GT(h.shownLoss, 0.0f);
    EXPECT_LT(h.shownLoss, 1.0f);
    HealthUpdate(h, 1.0f);
    EXPECT_EQ(h.shownLoss, 1.0f);
    EXPECT_EQ(h.invulnerableLeft, 0.0f);
    EXPECT_EQ(HealthBlink(h), 0.0f);

    // Four blows empty heart slot 4: shown for 0.5 s, fading at 0.65 s, gone at 1.0 s.
    h = Fresh();
    for (int i = 0; i < 4; i++) {
        HealthHit(h);
        HealthUpdate(h, 1.0f);
    }
    EXPECT_EQ(h.quarters, 16);
    h = Fresh();
    for (int i = 0; i < 4; i++) {
        HealthUpdate(h, 0.95f);
        HealthHit(h);
    }
    HealthUpdate(h, 0.4f);
    EXPECT_EQ(h.heartFill[4], 1.0f);
    HealthUpdate(h, 0.25f);
    EXPECT_GT(h.heartFill[4], 0.0f);
    EXPECT_LT(h.heartFill[4], 1.0f);
    HealthUpdate(h, 0.35f);
    EXPECT_EQ(h.heartFill[4], 0.0f);
    EXPECT_EQ(h.heartFill[3], 1.0f);
}

TEST(Health, CapacityRevivesAndReset)
{
    Health h = Fresh();
    h.quarters = 13;
    HealthSetCapacity(h, 1);
    EXPECT_EQ(h.quarters, 17);
    EXPECT_EQ(h.healFlash, 1.0f);
    HealthSetCapacity(h, 99);
    EXPECT_EQ(h.maxQuarters, 40);

    Health dead = Fresh();
    dead.quarters = 0;
    HealthSetCapacity(dead, 1);
    EXPECT_EQ(dead.quarters, 0);
    EXPECT_TRUE(HealthRevive(dead));
    EXPECT_EQ(dead.quarters, 24);
    EXPECT_EQ(dead.invulnerableLeft, 3.0f);
    EXPECT_FALSE(HealthRevive(dead));

    for (int i = 0; i < 45; i++) {
        HealthUpdate(h, 1.0f);
        HealthHit(h);
    }
    EXPECT_EQ(h.quarters, 0);
    HealthReset(h);
    Health fresh = Fresh();
    EXPECT_EQ(memcmp(&h, &fresh, sizeof(Health)), 0);
}

// 60 s per heart: a quarter after every 15 s of steps at any rate; frozen frames keep the
// collected seconds; full health and death stop it.
TEST(Health, RegenerationCountsFifteenSecondsPerQuarterAtEveryRate)
{
    for (const HealthRateCase &c : HEALTH_RATE_CASES) {
        Health h = Fresh();
        h.quarters = 10;
        float dt = 1.0f / c.rate;
        int frame = 0;
        while (h.quarters == 10 && frame < 5000) {
            frame++;
            Frame(h, dt, false, 60.0f);
            if (frame == 100) {
                double kept = h.regenAccumulator;
                for (float frozen : {0.0f, NAN, -1.0f}) Frame(h, frozen, false, 60.0f);
                EXPECT_EQ(h.regenAccumulator, kept);
            }
        }
        EXPECT_EQ(frame, c.quarterFrame) << c.rate;
    }
    Health full = Fresh();
    full.regenAccumulator = 5.0;
    HealthRegenerate(full, 60.0f, 0.1f);
    EXPECT_EQ(full.regenAccumulator, 0.0);
    Health dead = Fresh();
    dead.quarters = 0;
    HealthRegenerate(dead, 60.0f, 20.0f);
    EXPECT_EQ(dead.quarters, 0);
}
