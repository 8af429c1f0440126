/*
 * Checks the boss gate and the boss HUD using the camptest fixture. The gate tests open a level's
 * gate by stepping the campaign, then read the pool slots the campaign recorded in bossSlot. The
 * HUD tests spawn bosses straight into the pool at chosen ground offsets and call BossHudLayout.
 * That call fills a BossHud with bars for bosses on screen and with edge markers for bosses off
 * screen. Each test builds its own run with camptest::Start, so the tests do not depend on each
 * other. The marker-separation, label-placement and bar-clearance helpers are checked through the
 * full layout and also alone, with numbers worked out by hand.
 */
#include "campaign/bosses.h"
#include "common/maths.h"
#include "hud/campaign_draw.h"
#include "player/hud_layout.h"
#include "tests/campaign/campaign_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using camptest::CampRun;

// The gatherer starts small and grows by taking in formed buns. This test checks where it is
// summoned, that it takes at most twenty buns, and that no clay is lost between the boss's store
// and the buns left standing.
TEST(BossGate, GathererIsSummonedInViewAndGathersExactlyTwentyOfTwentyFiveBuns)
{
    auto run = camptest::Start();
    EXPECT_TRUE(camptest::OpenGate(*run, 1.0f / 60.0f).gateOpened);
    Campaign &c = run->campaign;
    // bossSlot[0] is -1 when a summon fails (as in the full-pool test in the campaign tests), so
    // it must be checked before it indexes the pool.
    int g = c.bossSlot[0];
    ASSERT_GE(g, 0);
    // This is a reference into the pool, so the loop below sees gatherer and gathered change as
    // each step runs.
    const MudSlot &boss = run->pool.slots[g];
    ASSERT_TRUE(boss.gatherer);
    // LengthXZ ignores height, so the 8 to 10 unit bound holds on the ground plane only.
    float distance = LengthXZ(boss.position - run->player);
    EXPECT_GE(distance, 8.0f);
    EXPECT_LE(distance, 10.0f);
    // 25 formed buns around the gatherer, all close enough to be absorbed together.
    float stored = boss.storedVolume, clay = 0.0f;
    // New buns take slots upward from pool.count, which is the range the ledger loop walks later.
    int first = run->pool.count;
    for (int k = 0; k < 25; k++) {
        // The buns sit 2π/25 apart on a circle of radius 0.5. For example, k = 0 lands at (x +
        // 0.5, z) and k = 5 at a = 1.2566.
        float a = 6.2831853f * (float)k / 25.0f;
        int i = camptest::AddBody(run->pool, boss.position.x + 0.5f * std::cos(a), boss.position.z + 0.5f * std::sin(a), 1.0f);
        // clay adds up what the 25 buns bring, which is the total the ledger must account for.
        clay += MudClayVolume(run->pool.slots[i]);
    }
    // Set after the buns are placed, so they cannot merge with each other and change how many the
    // boss can take.
    run->pool.mergeEnabled = 0;
    int frames = 0, largestGulp = 0;
    // The loop stops once gatherer clears, or after 600 updates (ten seconds at 60 Hz), so a boss
    // that never finishes cannot hang the test.
    while (boss.gatherer && frames < 60 * 10) {
        int before = boss.gathered;
        camptest::Step(*run, 1.0f / 60.0f);
        // This is the rise in gathered per update. One jump of 20 shows the whole gather happened
        // in a single update, not one bun at a time.
        largestGulp = std::max(largestGulp, boss.gathered - before);
        frames++;
    }
    EXPECT_EQ(largestGulp, 20) << "all 25 touch it in the same update";
    EXPECT_EQ(boss.gathered, 20);
    EXPECT_FLOAT_EQ(boss.size, MUD_BOSS_SIZE);
    EXPECT_FALSE(boss.gatherer) << "still gathering: takes no damage";
    // The exact float comparison is deliberate: a finished gatherer's factor is exactly 1.5.
    EXPECT_EQ(MudBossFactor(boss), 1.5f);
    EXPECT_TRUE(CampaignBossAlive(c, run->pool, 0));
    // Clay ledger: twenty buns went into the boss, five stand free with theirs.
    int freed = 0;
    float left = 0.0f;
    // Only the 25 new slots are scanned. A bun counts as left standing if it still has mass and
    // its slot is not free.
    for (int i = first; i < first + 25; i++) {
        const MudSlot &s = run->pool.slots[i];
        if (s.mass > 0.0f && s.state != MUD_FREE) {
            freed++;
            left += MudClayVolume(s);
            EXPECT_EQ(s.leader, -1);
        }
    }
    EXPECT_EQ(freed, 5);
    // Ledger: the rise in storedVolume plus the clay of the five buns left must equal the clay
    // placed, within 1e-4.
    EXPECT_NEAR(boss.storedVolume - stored + left, clay, 1e-4f);
    // The phase stays at the gate while the boss lives.
    EXPECT_EQ(c.phase, CAMPAIGN_GATE);
}

TEST(BossGate, EveryGateSummonsInTheUpdateThatOpensIt)
{
    struct Case {
        int level;
        int count;
        int forms[2];
        bool gatherer;
    };
    // Each case lists the level, the boss count, the bossIndex of each boss and whether the bosses
    // gather. For example, level 3 summons forms 0 and 1, and neither of them gathers.
    const Case cases[] = {{1, 1, {0, 0}, true}, {2, 1, {1, 0}, false}, {3, 2, {0, 1}, false}, {4, 1, {2, 0}, false}};
    for (float hz : {30.0f, 60.0f, 144.0f}) {
        for (const Case &k : cases) {
            auto run = camptest::Start();
            CampaignStartLevel(run->campaign, run->pool, k.level);
            // The clock is set half a step short of the level length, so one step of 1/hz crosses
            // it. At 60 Hz on a 90 s level, the clock starts at 89.99167 and one step of 0.01667
            // passes 90.
            run->campaign.clock = (double)CampaignLevelLength(k.level) - 0.5 / hz;
            ASSERT_TRUE(camptest::Step(*run, 1.0f / hz).gateOpened);
            const Campaign &c = run->campaign;
            ASSERT_EQ(c.bossCount, k.count);
            for (int i = 0; i < k.count; i++) {
                ASSERT_TRUE(CampaignBossAlive(c, run->pool, i)) << k.level << " " << i;
                const MudSlot &s = run->pool.slots[c.bossSlot[i]];
                EXPECT_EQ(s.bossIndex, k.forms[i]);
                EXPECT_EQ(s.gatherer != 0, k.gatherer);
                // A gatherer spawns at unit size and grows later; every other boss spawns at full
                // boss size.
                EXPECT_EQ(s.size, k.gatherer ? MUD_UNIT_SIZE : MUD_BOSS_SIZE);
            }
            // A reset of the run removes every boss and clears the gate.
            CampaignReset(run->campaign, run->pool);
            EXPECT_EQ(CampaignLivingBosses(run->pool), 0);
            EXPECT_EQ(run->campaign.phase, CAMPAIGN_ORDINARY);
            EXPECT_EQ(run->campaign.bossCount, 0);
        }
    }
}

TEST(BossGate, NamesOfTheForms)
{
    // The markers name each boss as the encyclopedia and the story do.
    EXPECT_STREQ(BossName(0), "Грязевой исполин");
    EXPECT_STREQ(BossName(1), "Большой топтун");
    EXPECT_STREQ(BossName(2), "Гигантский голем");
    // Form 7, beyond the forms used elsewhere, gets the same name as form 2.
    EXPECT_STREQ(BossName(7), "Гигантский голем");
}

// [SECTION] HUD layout

namespace {

// Both members are heap-owned, so a Hud can be returned by value from HudWithBosses without
// copying the run.
struct Hud {
    std::unique_ptr<CampRun> run;
    std::unique_ptr<BossHud> hud = std::make_unique<BossHud>();
};

// Spawns n bosses at the player, then moves boss i to offsets[i] on the ground at height 1.0; the
// y of each offset is ignored.
Hud HudWithBosses(const Vector3 *offsets, const int *forms, int n)
{
    Hud h;
    h.run = camptest::Start();
    for (int i = 0; i < n; i++) {
        // Form 0 is spawned as a gatherer and every other form as a plain boss.
        int slot = MudPoolSpawnBoss(h.run->pool, h.run->player, forms[i], forms[i] == 0);
        EXPECT_GE(slot, 0);
        MudSlot &s = h.run->pool.slots[slot];
        s.position = {offsets[i].x, 1.0f, offsets[i].z};
    }
    return h;
}

// Straight-line distance between two screen points, in pixels.
float Distance(Vector2 a, Vector2 b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)); }

}  // namespace

TEST(BossHud, TwoOffScreenBossesOnOneSideGetSeparatedNamedMarkers)
{
    const float W = 1280.0f, H = 720.0f;
    // Pairs far beyond one edge, seen from the view centre at nearly the same angle.
    struct Case {
        Vector3 a, b;
    };
    const Case cases[] = {
        {{60.0f, 0.0f, -45.0f}, {62.0f, 0.0f, -46.0f}},   // beyond the right edge
        {{-60.0f, 0.0f, 45.0f}, {-61.0f, 0.0f, 44.0f}},   // left
        {{-50.0f, 0.0f, -70.0f}, {-52.0f, 0.0f, -71.0f}}, // top
        {{40.0f, 0.0f, 60.0f}, {41.0f, 0.0f, 62.0f}},     // bottom
        {{95.0f, 0.0f, -10.0f}, {90.0f, 0.0f, 5.0f}},     // near a corner
    };
    const int forms[2] = {1, 2};
    for (const Case &k : cases) {
        Vector3 offsets[2] = {k.a, k.b};
        Hud h = HudWithBosses(offsets, forms, 2);
        // With both bosses far off screen, the layout must give two markers and no bars.
        BossHudLayout(h.run->pool, h.run->camera, W, H, 1.0f, *h.hud);
        ASSERT_EQ(h.hud->barCount, 0);
        ASSERT_EQ(h.hud->markerCount, 2);
        const BossMarker &m0 = h.hud->markers[0], &m1 = h.hud->markers[1];
        // Two bosses seen at almost the same angle would put their markers on top of each other;
        // after separation they must be at least BOSS_MARKER_SPACING apart.
        EXPECT_GE(Distance(m0.point, m1.point), BOSS_MARKER_SPACING) << k.a.x << " " << k.a.z;
        for (const BossMarker *m : {&m0, &m1}) {
            EXPECT_GE(m->point.x, BOSS_MARKER_INSET_X - 1e-3f);
            EXPECT_LE(m->point.x, W - BOSS_MARKER_INSET_X + 1e-3f);
            EXPECT_GE(m->point.y, BOSS_MARKER_INSET_Y - 1e-3f);
            EXPECT_LE(m->point.y, H - BOSS_MARKER_INSET_Y + 1e-3f);
            EXPECT_NEAR(std::hypot(m->direction.x, m->direction.y), 1.0f, 1e-4f);
            // A 110 by 17 px label placed from the marker must stay at least 8 px inside the
            // window on every side.
            Vector2 label = BossMarkerLabelOrigin(m->point, {110.0f, 17.0f}, W, H);
            EXPECT_GE(label.x, 8.0f);
            EXPECT_LE(label.x + 110.0f, W - 8.0f);
            EXPECT_GE(label.y, 8.0f);
            EXPECT_LE(label.y + 17.0f, H - 8.0f);
        }
        // The markers keep the spawn order: form 1 first, then form 2.
        EXPECT_EQ(m0.form, 1);
        EXPECT_EQ(m1.form, 2);
    }
}

TEST(BossHud, SeparationKeepsTheTextsRuleWhereItWorks)
{
    const float W = 1280.0f, H = 720.0f;
    // Side edge: 62 px towards the centre line.
    Vector2 p = BossMarkerSeparate({1244.0f, 200.0f}, {1244.0f, 230.0f}, W, H);
    EXPECT_FLOAT_EQ(p.x, 1244.0f);
    EXPECT_FLOAT_EQ(p.y, 292.0f);
    // Top edge: 100 px towards the centre line.
    p = BossMarkerSeparate({800.0f, 48.0f}, {820.0f, 48.0f}, W, H);
    // 820 moves to 720, which is 100 px towards x = 640.
    EXPECT_FLOAT_EQ(p.x, 720.0f);
    // Between the first and the centre line, pushing towards the line would leave them 42 px
    // apart: the second goes beside the first instead.
    p = BossMarkerSeparate({36.0f, 300.0f}, {36.0f, 280.0f}, W, H);
    // Only the spacing is asserted here, not where the second marker lands.
    EXPECT_GE(Distance(p, {36.0f, 300.0f}), BOSS_MARKER_SPACING);
    // Far enough apart already: unchanged.
    p = BossMarkerSeparate({36.0f, 100.0f}, {36.0f, 400.0f}, W, H);
    // The markers are 300 px apart already, so nothing moves.
    EXPECT_FLOAT_EQ(p.y, 400.0f);
}

// Wherever a boss stands around the player, at any zoom, in the full and the small window's view,
// its bar (with a gatherer's pips) never covers the top of the HUD cluster: the hearts, the coins
// and the clock. Some of those places do put the bar there first, so the rule is exercised.
TEST(BossHud, ABarNeverCoversTheHeartsCoinsOrClock)
{
    struct View {
        float w, h;
    };
    // The full window and the small window's view, both 16:9.
    const View views[] = {{1280.0f, 720.0f}, {960.0f, 540.0f}};
    struct Form {
        int form;
        bool gatherer;
        int gathered;
    };
    // The form cases are a gatherer with 0 and with 20 buns, form 0 as a plain boss, and forms 1
    // and 2.
    const Form forms[] = {{0, true, 0}, {0, true, 20}, {0, false, 0}, {1, false, 0}, {2, false, 0}};
    int moved = 0, bars = 0;
    for (const Form &f : forms) {
        auto run = camptest::Start();
        int slot = MudPoolSpawnBoss(run->pool, run->player, f.form, f.gatherer);
        ASSERT_GE(slot, 0);
        MudSlot &boss = run->pool.slots[slot];
        boss.gathered = f.gathered;
        // Gatherer size grows with the cube root of the share gathered: 0 buns gives 1 unit size
        // and 20 buns gives 3.
        if (f.gatherer) boss.size = (2.0f * std::cbrt((float)f.gathered / 20.0f) + 1.0f) * MUD_UNIT_SIZE;
        auto hud = std::make_unique<BossHud>();
        for (float zoom : {8.0f, CAMERA_ZOOM_DEFAULT, CAMERA_ZOOM_MAX}) {
            run->camera.viewHeight = zoom;
            // The camera follow snaps (last argument true) after each zoom change, so the HUD
            // anchor is taken from a settled view.
            CameraFollow(run->camera, run->player, {0.0f, 0.0f, 0.0f}, 0.0f, true);
            for (const View &v : views) {
                Rectangle band = HudTopBand(HudAnchorFor(run->camera, run->player, v.w, v.h));
                // The boss is swept over a 25 by 25 grid with 0.75-unit spacing, from -9 to 9 on
                // both axes.
                for (float x = -9.0f; x <= 9.0f; x += 0.75f) {
                    for (float z = -9.0f; z <= 9.0f; z += 0.75f) {
                        boss.position = {x, boss.position.y, z};
                        BossHudLayout(run->pool, run->camera, v.w, v.h, 0.0f, *hud);
                        for (int i = 0; i < hud->barCount; i++) {
                            const BossBar &bar = hud->bars[i];
                            // below is the extra height the bar takes under its frame. It depends
                            // on whether the bar shows a gatherer's pips, so it is counted into
                            // the footprint.
                            float below = CampaignBarFootprintBelow(bar.gatherer);
                            Rectangle frame = HudClearOf(bar.frame, below, band, v.w, v.h);
                            Rectangle foot = {frame.x, frame.y, frame.width, frame.height + below};
                            bars++;
                            // moved counts the bars that HudClearOf had to shift.
                            moved += frame.x != bar.frame.x || frame.y != bar.frame.y;
                            // Axis-aligned rectangle overlap between the shifted footprint and the
                            // top band; any overlap at all fails.
                            EXPECT_FALSE(foot.x < band.x + band.width && band.x < foot.x + foot.width &&
                                         foot.y < band.y + band.height && band.y < foot.y + foot.height)
                                << "form " << f.form << " zoom " << zoom << " at " << x << ", " << z;
                            EXPECT_TRUE(foot.x >= 0.0f && foot.y >= 0.0f && foot.x + foot.width <= v.w &&
                                        foot.y + foot.height <= v.h)
                                << "form " << f.form << " zoom " << zoom << " at " << x << ", " << z;
                        }
                    }
                }
            }
        }
    }
    // These floors make sure the sweep really drew bars and really needed to move some of them, so
    // the checks above are not empty.
    EXPECT_GT(bars, 1000);
    EXPECT_GT(moved, 20);
}

TEST(BossHud, BarsFollowHealthAndTheGathererShowsItsPips)
{
    const float W = 1280.0f, H = 720.0f;
    Vector3 offsets[2] = {{3.0f, 0.0f, -2.0f}, {-4.0f, 0.0f, 1.0f}};
    const int forms[2] = {0, 1};
    Hud h = HudWithBosses(offsets, forms, 2);
    MudPool &pool = h.run->pool;
    // The fresh pool puts the two spawns into slots 0 and 1, in order.
    int gatherer = 0, walker = 1;
    pool.slots[gatherer].gathered = 7;
    pool.slots[walker].health = 8.0f;  // a quarter of 32
    // Both bosses are in view at the default zoom, so only bars come out.
    BossHudLayout(pool, h.run->camera, W, H, 0.0f, *h.hud);
    ASSERT_EQ(h.hud->markerCount, 0);
    ASSERT_EQ(h.hud->barCount, 2);
    const BossBar &g = h.hud->bars[0], &w = h.hud->bars[1];
    EXPECT_TRUE(g.gatherer);
    EXPECT_EQ(g.gathered, 7);
    EXPECT_FALSE(w.gatherer);
    for (const BossBar *b : {&g, &w}) {
        EXPECT_GE(b->frame.width, BOSS_BAR_MIN_WIDTH);
        EXPECT_LE(b->frame.width, BOSS_BAR_MAX_WIDTH);
        EXPECT_EQ(b->frame.height, BOSS_BAR_HEIGHT);
        EXPECT_GE(b->frame.x, 8.0f);
        EXPECT_LE(b->frame.x + b->frame.width, W - 8.0f);
    }
    // The fill sits 4 px inside the frame's width, so a gatherer at full health fills exactly
    // frame width minus 4.
    EXPECT_EQ(g.fillWidth, g.frame.width - 4.0f);
    // The fill is rounded up. For example, a 120 px frame gives ceil(0.25 × 116) = 29 px.
    EXPECT_EQ(w.fillWidth, std::ceil(0.25f * (w.frame.width - 4.0f)));
    // The bar sits above the boss's centre on screen.
    Vector2 centre = HudProject(h.run->camera, pool.slots[walker].position, W, H);
    // Screen y grows downward, so a bar bottom smaller than the centre's y means the bar is above
    // the boss.
    EXPECT_LT(w.frame.y + w.frame.height, centre.y);
    // Twenty pips spread across the bar, 24 px below its top.
    Vector2 p0 = BossPipCentre(g, 0), p19 = BossPipCentre(g, 19);
    EXPECT_GT(p0.x, g.frame.x);
    EXPECT_LT(p19.x, g.frame.x + g.frame.width);
    EXPECT_FLOAT_EQ(p0.y, g.frame.y + BOSS_PIP_DROP);
    // Nineteen gaps between pip 0 and pip 19 average width/20, so the twenty pips are spaced
    // evenly across the bar.
    EXPECT_NEAR((p19.x - p0.x) / 19.0f, g.frame.width / 20.0f, 1e-3f);
    // Dead, absorbed or collapsing bosses show nothing.
    camptest::KillBoss(pool, walker);
    pool.slots[gatherer].state = MUD_ABSORBED;
    // The walker is now a corpse and the gatherer is absorbed, and the layout must show neither.
    BossHudLayout(pool, h.run->camera, W, H, 0.0f, *h.hud);
    EXPECT_EQ(h.hud->barCount + h.hud->markerCount, 0);
}
