// Developer modes of the campaign, without a window. The gate frames and the population rows
// are shared with tests/campaign/campaign_test.cpp and tests/campaign/population_test.cpp.
#pragma once

#include "campaign/population.h"

#include <limits>

// Updates of 1/hz s from a level's start to its gate: 90 s for levels 1, 2 and 4, 60 s for 3.
struct CampaignGateCase {
    float hz;
    int frames90;
    int frames60;
};

inline constexpr CampaignGateCase CAMPAIGN_GATE_CASES[] = {{30.0f, 2700, 1800}, {60.0f, 5400, 3600}, {144.0f, 12960, 8640}};

// The row the director asks for at a level, phase (0 ordinary, 1 gate, 2 victory) and clock.
struct CampaignPopulationCase {
    int level, phase;
    double clock;
    PopulationRow row;
};

inline constexpr CampaignPopulationCase CAMPAIGN_POPULATION_CASES[] = {
    {1, 0, 0.0, {5, 0, 0}},     {1, 0, 59.9, {5, 0, 0}},    {1, 0, 60.0, {15, 5, 2}},
    {1, 0, 89.99, {15, 5, 2}},  {1, 1, 90.0, {15, 5, 2}},   {2, 0, 0.0, {5, 10, 2}},
    {2, 0, 12.0, {5, 10, 2}},   {2, 0, 61.0, {10, 20, 4}},  {2, 1, 90.0, {10, 20, 4}},
    {3, 0, 30.0, {0, 0, 0}},    {3, 0, 59.99, {0, 0, 0}},   {3, 1, 60.0, {15, 15, 5}},
    {4, 0, 0.5, {5, 5, 10}},    {4, 0, 60.0, {10, 10, 20}}, {4, 0, 75.0, {10, 10, 20}},
    {4, 1, 90.0, {10, 10, 20}}, {4, 2, 90.0, {0, 0, 0}},    {1, 2, 0.0, {0, 0, 0}},
    {1, 0, std::numeric_limits<double>::quiet_NaN(), {5, 0, 0}}, {9, 0, 70.0, {10, 10, 20}},
};

// "--test-campaign": clock and gates at 30, 60 and 144 Hz, the population table, the developer
// skip, pause and reset, the rolling rows. One line per named check and "N passed, N failed";
// 0 when all hold.
int DevTestCampaign();
// "--test-boss": the boss gates: summons, retries into a full pool, the gatherer's twenty buns,
// the two bosses of level 3, victory, the edge markers. Same output and status.
int DevTestBoss();
// "--benchmark-campaign": the whole campaign through the real game step with an immortal scripted
// player (meteor and blade on a fixed pattern of keys), at 1/30, 1/60 and 1/144 s: each gate's
// opening time, the victory time, and median, p99 and max milliseconds per step. 0 when every
// run reached victory consistently.
int DevBenchmarkCampaign();
// "--benchmark-campaign bot": for ten seeds, the bot's mortal runs through the menus and the shop:
// how far each got (level, time, cause of death), the coins earned, whether it won. 0 when at
// least one seed was won and every session stayed consistent.
int DevBenchmarkCampaignBot();
