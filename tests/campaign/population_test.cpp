/*
 * Tests the campaign's population schedule. It checks the per-level rows of buns, walkers and
 * golems against a case table, and when the second minute switches the director's targets at
 * several frame rates. It also checks the caps held while a level fills, and that zero-length
 * steps change nothing. Each test builds a run through the camptest fixture, steps it, and reads
 * live forms with MudPoolCountForms.
 */
#include "campaign/population.h"
#include "dev/campaign_checks.h"
#include "tests/campaign/campaign_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(Population, TableByLevelClockAndPhase)
{
    for (const CampaignPopulationCase &k : CAMPAIGN_POPULATION_CASES) {
        PopulationRow r = PopulationRowFor(k.level, k.phase, k.clock);
        EXPECT_EQ(r.buns, k.row.buns) << k.level << " " << k.phase << " " << k.clock;
        EXPECT_EQ(r.walkers, k.row.walkers) << k.level << " " << k.phase << " " << k.clock;
        EXPECT_EQ(r.golems, k.row.golems) << k.level << " " << k.phase << " " << k.clock;
    }
}

TEST(Population, SecondMinuteStartsInTheFirstUpdatePastSixtySecondsAtEveryRate)
{
    for (float hz : {30.0f, 60.0f, 144.0f}) {
        auto run = camptest::Start();
        int frames = 0;
        // directorTarget[0] holds 5 only during the warm-up minute, so this loop counts the frames
        // until the switch.
        while (run->pool.directorTarget[0] == 5) {
            camptest::StepCampaign(*run, 1.0f / hz);
            frames++;
        }
        // Each expected count is sixty seconds times the rate: 30 × 60 = 1800, 60 × 60 = 3600, 144
        // × 60 = 8640. So the switch depends on the clock, not on the step size.
        EXPECT_EQ(frames, hz == 30.0f ? 1800 : (hz == 60.0f ? 3600 : 8640)) << hz;
        EXPECT_EQ(run->campaign.targetBuns, 15);
        EXPECT_EQ(run->pool.directorTarget[1], 5);
        EXPECT_EQ(run->pool.directorTarget[2], 2);
        // A reset brings the warm-up back.
        CampaignReset(run->campaign, run->pool);
        EXPECT_EQ(run->pool.directorTarget[0], 5);
        EXPECT_EQ(run->pool.directorTarget[1], 0);
        EXPECT_EQ(run->pool.director, 1);
        EXPECT_EQ(run->pool.limit, 0);
    }
}

TEST(Population, LevelOneWarmUpHasAtMostFiveBunsAndNothingElse)
{
    auto run = camptest::Start({10.0f, 0.0f, 5.0f});
    int most = 0;
    // 59 seconds at 60 Hz keeps the whole loop inside the warm-up minute.
    for (int f = 0; f < 60 * 59; f++) {
        // The player wanders, so buns keep hopping after it.
        run->player.x = 10.0f + 6.0f * std::sin((float)f / 400.0f);
        camptest::Step(*run, 1.0f / 60.0f);
        MudFormCounts c = MudPoolCountForms(run->pool);
        ASSERT_LE(c.counts[0], 5) << f;
        ASSERT_EQ(c.counts[1], 0) << f;
        ASSERT_EQ(c.counts[2], 0) << f;
        most = std::max(most, c.counts[0]);
    }
    // Buns that fuse free their slot for the director's next one: the forms are what stay capped.
    EXPECT_EQ(most, 5);
}

TEST(Population, LevelFourFillsToExactlyItsFullRowAndNeverBeyond)
{
    auto run = camptest::Start();
    CampaignStartLevel(run->campaign, run->pool, 4);
    // Setting the clock to 60 puts level four past its warm-up, so the director aims at the full
    // row from the first step.
    run->campaign.clock = 60.0;
    MudFormCounts c{};
    for (int f = 0; f < 60 * 29; f++) {
        camptest::Step(*run, 1.0f / 60.0f);
        c = MudPoolCountForms(run->pool);
        ASSERT_LE(c.counts[0], 10);
        ASSERT_LE(c.counts[1], 10);
        ASSERT_LE(c.counts[2], 20);
    }
    EXPECT_EQ(c.counts[0], 10);
    EXPECT_EQ(c.counts[1], 10);
    EXPECT_EQ(c.counts[2], 20);
    // The fill never leaves the ordinary phase.
    EXPECT_EQ(run->campaign.phase, CAMPAIGN_ORDINARY);
}

TEST(Population, LevelThreeOrdinaryPhaseBringsNoCreatures)
{
    auto run = camptest::Start();
    CampaignStartLevel(run->campaign, run->pool, 3);
    for (int f = 0; f < 60 * 30; f++) camptest::Step(*run, 1.0f / 60.0f);
    MudFormCounts c = MudPoolCountForms(run->pool);
    EXPECT_EQ(c.counts[0] + c.counts[1] + c.counts[2], 0);
    // Rollers are the only thing alive in this phase.
    EXPECT_GT(CampaignLivingRollers(run->pool), 0);
}

TEST(Population, PausedFrameSpawnsNothing)
{
    auto run = camptest::Start();
    camptest::Step(*run, 1.0f / 60.0f);
    // The copy is taken after one real step, so the byte comparisons below cover only the
    // zero-length frames.
    auto before = std::make_unique<camptest::CampRun>(*run);
    for (int f = 0; f < 100; f++) camptest::Step(*run, 0.0f);
    EXPECT_EQ(memcmp(&before->campaign, &run->campaign, sizeof(Campaign)), 0);
    EXPECT_EQ(memcmp(&before->pool, &run->pool, sizeof(MudPool)), 0);
}
