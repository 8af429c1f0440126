// Self-checks without a window: each named switch runs one function and exits with its status.
#include "dev/dev_checks.h"

#include "app/assets.h"
#include "dev/audio_checks.h"
#include "dev/audio_report.h"
#include "dev/audio_scene_checks.h"
#include "dev/audio_score_checks.h"
#include "dev/bestiary_checks.h"
#include "dev/campaign_checks.h"
#include "dev/comic_checks.h"
#include "dev/combat_checks.h"
#include "dev/dev_check.h"
#include "dev/display_checks.h"
#include "dev/loot_checks.h"
#include "dev/menu_checks.h"
#include "dev/mud_attack_checks.h"
#include "dev/mud_checks.h"
#include "dev/mud_wound_checks.h"
#include "dev/profile_checks.h"
#include "dev/replay_checks.h"
#include "dev/ship_checks.h"
#include "dev/shop_checks.h"
#include "dev/soak_checks.h"
#include "dev/soil_checks.h"
#include "dev/tracks_checks.h"

#include <cstdio>
#include <cstring>

// Every embedded asset loads with a positive size, and a Windows-style path finds the shader.
static int DevTestEmbedded()
{
    // Each asset that loads as null or with size 0 is one failed line naming its id and path.
    DevCheckTally tally{};
    for (const AssetEntry &entry : ASSET_TABLE) {
        int size = 0;
        unsigned char *data = LoadFileData(entry.path, &size);
        if (data && size > 0) DevCheckf(tally, true, "%d %s (%d bytes)", entry.id, entry.path, size);
        else DevCheckf(tally, false, "%d %s", entry.id, entry.path);
        // Called once per entry, whatever the outcome of the load.
        UnloadFileData(data);
    }
    // The path's folder part is unrelated to the program's own folders and uses backslashes; the
    // check passes only when the text's first 12 characters are "#version 330".
    char *scene = LoadFileText("C:\\arbitrary folder\\assets\\shaders\\scene.fs");
    DevCheck(tally, scene && strncmp(scene, "#version 330", 12) == 0, "scene shader through a Windows path");
    UnloadFileText(scene);
    return DevCheckFinish(tally);
}

// "--benchmark-campaign" alone scripts an immortal run; "--benchmark-campaign bot" plays the bot.
static int BenchmarkCampaign(const char *argument)
{
    // Only an exact "bot" selects the bot; any other second argument, or none, runs the scripted
    // campaign.
    return argument && strcmp(argument, "bot") == 0 ? DevBenchmarkCampaignBot() : DevBenchmarkCampaign();
}

// What runs each windowless switch of the table; one that reads the second argument takes it.
struct DevSelfCheck {
    CommandSwitch id;
    // Set in every row that ignores the second argument; null in the two rows that read it.
    int (*run)();
    // Given command.second, which may be null; DevRunSelfCheck prefers it over `run` whenever it
    // is set.
    int (*runWith)(const char *argument);
};

// Lookup is linear and the first matching row wins, so a switch listed twice would only ever run
// its first row.
static const DevSelfCheck SELF_CHECKS[] = {
    {COMMAND_SWITCH_TEST_EMBEDDED, DevTestEmbedded, nullptr},
    {COMMAND_SWITCH_TEST_SOIL, DevTestSoil, nullptr},
    {COMMAND_SWITCH_TEST_SHIP, DevTestShip, nullptr},
    {COMMAND_SWITCH_TEST_SHIP_OBSTACLE, DevTestShipObstacle, nullptr},
    {COMMAND_SWITCH_TEST_MUD, DevTestMud, nullptr},
    {COMMAND_SWITCH_BENCHMARK_MUD, DevBenchmarkMud, nullptr},
    {COMMAND_SWITCH_TEST_MERGE, DevTestMerge, nullptr},
    {COMMAND_SWITCH_TEST_EVOLUTION, DevTestEvolution, nullptr},
    {COMMAND_SWITCH_TEST_ATTACK, DevTestAttack, nullptr},
    {COMMAND_SWITCH_TEST_GOLEM, DevTestGolem, nullptr},
    {COMMAND_SWITCH_TEST_GOLEM_CONTACT, DevTestGolemContact, nullptr},
    {COMMAND_SWITCH_BENCHMARK_WALKERS, DevBenchmarkWalkers, nullptr},
    {COMMAND_SWITCH_BENCHMARK_GOLEMS, DevBenchmarkGolems, nullptr},
    {COMMAND_SWITCH_TEST_DESTRUCTION, DevTestDestruction, nullptr},
    {COMMAND_SWITCH_TEST_CONTACTS, DevTestContacts, nullptr},
    {COMMAND_SWITCH_TEST_CONTACT_DAMAGE, DevTestContactDamage, nullptr},
    {COMMAND_SWITCH_TEST_TRACKS, DevTestTracks, nullptr},
    {COMMAND_SWITCH_TEST_AUDIO, DevTestAudio, nullptr},
    {COMMAND_SWITCH_TEST_AUDIO_UI, DevTestAudioUi, nullptr},
    {COMMAND_SWITCH_CAPTURE_AUDIO, DevCaptureAudio, nullptr},
    {COMMAND_SWITCH_REPORT_AUDIO, DevReportAudio, nullptr},
    {COMMAND_SWITCH_TEST_AUDIO_SCORE, DevTestAudioScore, nullptr},
    {COMMAND_SWITCH_TEST_AUDIO_SCENE, DevTestAudioScene, nullptr},
    {COMMAND_SWITCH_TEST_PROFILE, DevTestProfile, nullptr},
    {COMMAND_SWITCH_TEST_MENU, DevTestMenu, nullptr},
    {COMMAND_SWITCH_TEST_BESTIARY, DevTestBestiary, nullptr},
    {COMMAND_SWITCH_TEST_COMIC, DevTestComic, nullptr},
    {COMMAND_SWITCH_TEST_DISPLAY, DevTestDisplay, nullptr},
    {COMMAND_SWITCH_TEST_CAMPAIGN, DevTestCampaign, nullptr},
    {COMMAND_SWITCH_TEST_LOOT, DevTestLoot, nullptr},
    {COMMAND_SWITCH_TEST_METEOR, DevTestMeteor, nullptr},
    {COMMAND_SWITCH_TEST_SPIKE, DevTestSpike, nullptr},
    {COMMAND_SWITCH_TEST_HEALTH, DevTestHealth, nullptr},
    {COMMAND_SWITCH_TEST_SUPPORT, DevTestSupport, nullptr},
    {COMMAND_SWITCH_BENCHMARK_COMBAT, DevBenchmarkCombat, nullptr},
    {COMMAND_SWITCH_TEST_BOSS, DevTestBoss, nullptr},
    {COMMAND_SWITCH_TEST_SHOP, DevTestShop, nullptr},
    {COMMAND_SWITCH_TEST_REPLAY, DevTestReplay, nullptr},
    {COMMAND_SWITCH_BENCHMARK_CAMPAIGN, nullptr, BenchmarkCampaign},
    {COMMAND_SWITCH_SOAK, nullptr, DevSoak},
};

// Scans the same table as DevRunSelfCheck, so it is true exactly when that function would find a
// row instead of returning 2.
bool DevSelfCheckBuilt(CommandSwitch id)
{
    for (const DevSelfCheck &check : SELF_CHECKS)
        if (check.id == id) return true;
    return false;
}

int DevRunSelfCheck(const CommandLine &command)
{
    for (const DevSelfCheck &check : SELF_CHECKS) {
        if (check.id != command.id) continue;
        // The row's own status is returned unchanged.
        return check.runWith ? check.runWith(command.second) : check.run();
    }
    TraceLog(LOG_WARNING, "DEV: %s is not part of this build", command.name ? command.name : "(no switch)");
    // 2 keeps "not in this build" apart from the 1 that DevCheckFinish returns when a check fails.
    return 2;
}
