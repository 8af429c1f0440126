// Developer self-checks of the player's fight, and the headless combat benchmark.
//
// Index
//   [SECTION] Helpers
//   [SECTION] Meteor
//   [SECTION] Spike
//   [SECTION] Health
//   [SECTION] Support
//   [SECTION] Benchmark scene
//   [SECTION] Benchmark
#include "dev/combat_checks.h"

#include "dev/dev_check.h"
#include "dev/dev_run.h"

#include "campaign/shop.h"
#include "common/maths.h"
#include "dev/mud_attack_scenes.h"
#include "mud/mud_contact.h"
#include "mud/mud_wounds.h"
#include "player/health.h"
#include "world/arena.h"
#include "world/camera.h"
#include "world/soil.h"
#include "world/terrain.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

// [SECTION] Helpers

static const float RATES[3] = {30.0f, 60.0f, 144.0f};
// A player spot 60 m out on both axes, well away from every target and launch point the checks
// below use, so strikes on it never enter a count.
static const Vector3 FAR_PLAYER = {60.0f, 0.0f, 60.0f};
// Passed as the player's radius to each of the five contact queries in the benchmark scene.
constexpr float PLAYER_CONTACT_RADIUS = 0.27f;   // the body the creatures touch
// 3600 steps, which is 60 s at the benchmark's fixed 1/60 s step; also the sample count handed to
// Percentiles.
constexpr int BENCH_STEPS = 3600;

// The checks' soil, made once; the ground the game reads is never bound to it.
static Soil *CheckSoil()
{
    // One static soil serves every check and both benchmarks; it is allocated on the first call
    // only.
    static Soil soil{};
    // The result of the one SoilCreate call is kept, so a failed allocation is not retried and
    // every later call also returns nullptr.
    static bool made = SoilCreate(soil);
    if (!made) return nullptr;
    // Reset on each call, so each caller starts from soil in the state SoilReset gives rather than
    // from the previous check's marks.
    SoilReset(soil);
    return &soil;
}

// A heap-held pool with merging and attacks both off, so creatures a check adds neither join
// together nor fight back, and counts depend only on the weapon under test.
static std::unique_ptr<MudPool> QuietPool()
{
    auto pool = std::make_unique<MudPool>();
    MudPoolReset(*pool, 0);
    pool->mergeEnabled = 0;
    pool->attacksEnabled = 0;
    return pool;
}

// [SECTION] Meteor

static bool CastOn(MeteorSystem &system, Vector3 target)
{
    // Builds the view a player standing on the target would have: a follow camera at the default
    // zoom, placed on the target by the final true argument, whose position, up and view height go
    // to MeteorCast.
    FollowCamera camera{};
    camera.viewHeight = CAMERA_ZOOM_DEFAULT;
    CameraFollow(camera, target, {0.0f, 0.0f, 0.0f}, 0.0f, true);
    // Returns whether MeteorCast accepted the cast, which the queue check relies on.
    return MeteorCast(system, target, camera.position, camera.up, camera.viewHeight);
}

// Strikes on a player standing at the target (walk zero) or walking off at `walk` from the cast.
static int MeteorStrikes(Soil &soil, float rate, Vector3 walk)
{
    // Counts strikes over 3 s; the player's position before and after each step runs along `walk`,
    // so at 60 Hz and 2.7 m/s the 180 steps end 8.1 m from the target.
    auto pool = QuietPool();
    MeteorSystem system{};
    const Vector3 target = {3.0f, 0.0f, -2.0f};
    CastOn(system, target);
    float dt = 1.0f / rate;
    int strikes = 0;
    for (int frame = 0; frame < (int)(3.0f * rate); frame++)
        strikes += MeteorUpdate(system, *pool, soil, target + walk * ((float)frame * dt), target + walk * ((float)(frame + 1) * dt), dt);
    return strikes;
}

// Checks, at each of the three rates, one strike on a standing player and none on a walking one,
// then when the slot frees; then step-size independence, the queue limit, and rejection of bad
// steps.
int DevTestMeteor()
{
    DevCheckTally tally{};
    Soil *soil = CheckSoil();
    if (!soil) {
        return DevCheckCannotBegin("soil grids could not be allocated");
    }
    char name[160];
    for (float rate : RATES) {
        snprintf(name, sizeof(name), "%.0f Hz: a player standing on the target is struck exactly once", rate);
        DevCheck(tally, MeteorStrikes(*soil, rate, {0.0f, 0.0f, 0.0f}) == 1, name);
        snprintf(name, sizeof(name), "%.0f Hz: a player walking away at 2.7 m/s is never struck", rate);
        DevCheck(tally, MeteorStrikes(*soil, rate, {2.7f, 0.0f, 0.0f}) == 0 && MeteorStrikes(*soil, rate, {0.0f, 0.0f, -2.7f}) == 0, name);

        auto pool = QuietPool();
        MeteorSystem system{};
        CastOn(system, {0.0f, 0.0f, 0.0f});
        // The first frame on which slot 0 is inactive; at 30, 60 and 144 Hz the expected values
        // are ceil(82.2)=83, ceil(164.4)=165 and ceil(394.56)=395.
        int release = -1;
        for (int frame = 1; frame <= (int)(4.0f * rate) && release < 0; frame++) {
            MeteorUpdate(system, *pool, *soil, FAR_PLAYER, FAR_PLAYER, 1.0f / rate);
            if (!system.slots[0].active) release = frame;
        }
        snprintf(name, sizeof(name), "%.0f Hz: the slot frees on the first frame at 2.74 s (frame %d)", rate, release);
        DevCheck(tally, release == (int)std::ceil(2.74 * rate), name);
    }

    // Runs a meteor cast onto a body of mass 2 at (-4, 5) with the player standing on that spot,
    // and returns the system on the heap so two runs can be compared byte for byte.
    auto run = [&](int steps, float dt, int *strikes) {
        auto pool = QuietPool();
        MudSceneAddBody(*pool, -4.0f, 5.0f, 2.0f, MUD_UNIT_SIZE);
        auto system = std::make_unique<MeteorSystem>();
        CastOn(*system, {-4.0f, 0.0f, 5.0f});
        *strikes = 0;
        for (int k = 0; k < steps; k++) *strikes += MeteorUpdate(*system, *pool, *soil, {-4.0f, 0.0f, 5.0f}, {-4.0f, 0.0f, 5.0f}, dt);
        return system;
    };
    int onceStrikes = 0, manyStrikes = 0;
    auto once = run(1, 3.0f, &onceStrikes);
    auto many = run(180, 1.0f / 60.0f, &manyStrikes);
    // Both runs must leave identical MeteorSystem bytes, with one strike on the player and one
    // creature hit.
    DevCheck(tally, memcmp(once.get(), many.get(), sizeof(MeteorSystem)) == 0 && onceStrikes == 1 && manyStrikes == 1 && once->mudHits == 1,
          "one 3 s step ends in the same state as 180 steps of 1/60 s");

    MeteorSystem queue{};
    bool accepted = true;
    // The cast is evaluated before `&& accepted`, so every cast in the loop is still attempted
    // after one is refused.
    for (int k = 0; k < METEOR_QUEUE_CAPACITY; k++) accepted = CastOn(queue, {(float)k, 0.0f, 0.0f}) && accepted;
    DevCheck(tally, accepted && !CastOn(queue, {0.0f, 0.0f, 0.0f}) && queue.queueCount == 64, "the 65th waiting cast is refused");

    auto pool = QuietPool();
    MeteorSystem system{};
    CastOn(system, {0.0f, 0.0f, 0.0f});
    // One 1 s update puts the meteor in flight, so the bad steps below are tested on a live slot.
    MeteorUpdate(system, *pool, *soil, FAR_PLAYER, FAR_PLAYER, 1.0f);
    MeteorSystem before = system;
    bool unchanged = true;
    // Each of zero, negative, NaN and infinite steps must leave the system byte for byte as it
    // was.
    for (float dt : {0.0f, -1.0f, NAN, INFINITY}) {
        MeteorUpdate(system, *pool, *soil, FAR_PLAYER, FAR_PLAYER, dt);
        unchanged = unchanged && memcmp(&before, &system, sizeof(MeteorSystem)) == 0;
    }
    // 1 s plus 1.75 s gives 2.75 s, just past the 2.74 s at which the slot is expected to free, so
    // it must now be inactive with one impact.
    MeteorUpdate(system, *pool, *soil, FAR_PLAYER, FAR_PLAYER, 1.75f);
    DevCheck(tally, unchanged && !system.slots[0].active && system.impacts == 1,
          "zero, negative and non-finite steps change nothing; the meteor then ends as usual");
    return DevCheckFinish(tally);
}

// [SECTION] Spike

int DevTestSpike()
{
    DevCheckTally tally{};
    Soil *soil = CheckSoil();
    if (!soil) {
        return DevCheckCannotBegin("soil grids could not be allocated");
    }
    char name[160];
    // The direction (0.6, 0, 0.8) has unit length.
    const Vector3 origin = {2.0f, 0.0f, -3.0f}, direction = {0.6f, 0.0f, 0.8f};
    for (float rate : RATES) {
        float dt = 1.0f / rate;
        for (const SpikeRunCase &c : SPIKE_RUN_CASES) {
            auto pool = QuietPool();
            SpikeSystem system{};
            // Each run case launches from its own origin and direction; `origin` and `direction`
            // above are used only by the later checks.
            SpikeLaunch(system, c.origin, c.direction);
            SpikeUpdate(system, *pool, *soil, FAR_PLAYER, FAR_PLAYER, dt);
            // `b` refers to the slot itself, so the loop below sees every update's phase and
            // position.
            const Spike &b = system.slots[0];
            Vector3 start = b.origin;
            // The distance after the first update is the rise, expected to be 1.25 m or the case's
            // range if that is shorter.
            float first = LengthXZ(b.position - start), farthest = 0.0f;
            bool hovered = false;
            Vector3 last = b.position;
            // Capped at 2000 updates so a blade that never ends cannot hang the check.
            for (int frame = 0; frame < 2000 && b.active; frame++) {
                hovered = hovered || b.phase == SPIKE_HOVER;
                last = b.position;
                SpikeUpdate(system, *pool, *soil, FAR_PLAYER, FAR_PLAYER, dt);
                // The farthest reach is taken from the end of every segment drawn, and must equal
                // the case's range and never exceed 25 m.
                for (int k = 0; k < system.segmentCount; k++)
                    farthest = std::fmax(farthest, LengthXZ(system.segments[k].to - start));
            }
            // The last position seen while active must equal the launch origin exactly in x and z,
            // and the blade must be counted complete once.
            bool home = last.x == start.x && last.z == start.z && system.completed == 1;
            DevCheckf(tally,
                      std::fabs(first - std::fmin(1.25f, c.range)) < 1e-4f && std::fabs(farthest - c.range) < 1e-3f && farthest <= 25.0f &&
                          hovered == c.hovers && home,
                      "%.0f Hz, %s: the blade rises %.2f m out, runs %.1f m, %s, returns to its origin", rate, c.name,
                      std::fmin(1.25f, c.range), c.range, c.hovers ? "hovers" : "does not hover");
        }

        auto pool = QuietPool();
        // A boss 10 m out along the blade's line; when the pool refuses it, the health read falls
        // back to zero and the check fails on `boss >= 0`.
        int boss = MudSceneAddBoss(*pool, 10.0f, 0.0f, 2);
        float health = boss >= 0 ? pool->slots[boss].health : 0.0f;
        SpikeSystem system{};
        SpikeLaunch(system, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
        int strikes = 0;
        // The phase is read before each update, so a strike is credited to the phase the blade was
        // in when it moved.
        bool onlyBack = true;
        const Vector3 player = {5.0f, 0.0f, 0.0f};
        for (int frame = 0; frame < (int)(5.0f * rate); frame++) {
            int phase = system.slots[0].phase;
            bool struck = SpikeUpdate(system, *pool, *soil, player, player, dt);
            strikes += struck;
            onlyBack = onlyBack && (!struck || phase == SPIKE_BACK);
        }
        snprintf(name, sizeof(name), "%.0f Hz: a boss 10 m out is cut once out and once back; a player on the line is struck once, on the return", rate);
        // Two cuts must take 4 health in all, and the player 5 m out must be struck only once,
        // during SPIKE_BACK.
        DevCheck(tally, boss >= 0 && system.mudHits == 2 && pool->slots[boss].health == health - 4.0f && strikes == 1 && onlyBack, name);

        auto clear = QuietPool();
        SpikeSystem atOrigin{};
        SpikeLaunch(atOrigin, origin, direction);
        strikes = 0;
        // A player standing at the launch point must be struck once over 5 s, not once out and
        // once home.
        for (int frame = 0; frame < (int)(5.0f * rate); frame++) strikes += SpikeUpdate(atOrigin, *clear, *soil, origin, origin, dt);
        snprintf(name, sizeof(name), "%.0f Hz: a player at the blade's origin is struck exactly once", rate);
        DevCheck(tally, strikes == 1, name);
    }

    // Returns the system on the heap so the two runs below can be compared.
    auto longRun = [&](int steps, float dt) {
        auto pool = QuietPool();
        auto system = std::make_unique<SpikeSystem>();
        SpikeLaunch(*system, origin, direction);
        for (int k = 0; k < steps; k++) SpikeUpdate(*system, *pool, *soil, FAR_PLAYER, FAR_PLAYER, dt);
        return system;
    };
    auto once = longRun(1, 5.0f), many = longRun(300, 1.0f / 60.0f);
    // Only the slots array and the completion count are compared, not the whole SpikeSystem.
    DevCheck(tally, memcmp(once->slots, many->slots, sizeof(once->slots)) == 0 && once->completed == 1 && many->completed == 1,
          "one 5 s update ends in the same state as 300 updates of 1/60 s");

    SpikeSystem queue{};
    bool accepted = true;
    // Launch is evaluated before `&& accepted`, so every launch up to SPIKE_QUEUE_CAPACITY is
    // attempted; one more must be refused.
    for (int k = 0; k < SPIKE_QUEUE_CAPACITY; k++) accepted = SpikeLaunch(queue, origin, direction) && accepted;
    DevCheck(tally, accepted && !SpikeLaunch(queue, origin, direction), "the 33rd waiting launch is refused");

    auto pool = QuietPool();
    SpikeSystem system{};
    SpikeLaunch(system, origin, direction);
    SpikeUpdate(system, *pool, *soil, FAR_PLAYER, FAR_PLAYER, 1.0f);
    SpikeSystem before = system;
    bool unchanged = true;
    for (float dt : {0.0f, -1.0f, NAN, INFINITY}) {
        SpikeUpdate(system, *pool, *soil, FAR_PLAYER, FAR_PLAYER, dt);
        unchanged = unchanged && memcmp(&before, &system, sizeof(SpikeSystem)) == 0;
    }
    // 1 s before the bad steps plus 4 s here makes 5 s, enough for the blade to complete.
    SpikeUpdate(system, *pool, *soil, FAR_PLAYER, FAR_PLAYER, 4.0f);
    DevCheck(tally, unchanged && system.completed == 1, "zero, negative and non-finite steps change nothing; the blade then completes");
    return DevCheckFinish(tally);
}

// [SECTION] Health

int DevTestHealth()
{
    DevCheckTally tally{};
    // Each case prepares a fresh Health; a blow that does not land must leave it byte for byte
    // unchanged, and quarters may never go below zero.
    for (const HealthBlowCase &c : HEALTH_BLOW_CASES) {
        Health h;
        HealthReset(h);
        c.prepare(h);
        Health before = h;
        bool landed = HealthDamage(h, c.quarters);
        bool kept = landed || memcmp(&h, &before, sizeof(Health)) == 0;
        DevCheckf(tally, landed == c.lands && kept && h.quarters >= 0, "blow of %d quarter(s), %s: %s", c.quarters, c.name,
                  c.lands ? "lands" : "changes nothing");
    }
    Health h;
    HealthReset(h);
    // The own blow is applied first; the contact in the same frame must be refused, leaving 16
    // quarters.
    bool meteor = HealthDamage(h, HEALTH_OWN_BLOW), contact = HealthHit(h);
    DevCheck(tally, meteor && !contact && h.quarters == 16, "a meteor and a contact in one frame: one blow");

    for (const HealthRateCase &c : HEALTH_RATE_CASES) {
        float dt = 1.0f / c.rate;
        HealthReset(h);
        // The first contact lands at frame 0; the loop then advances the clock and retries contact
        // each frame until a second blow lands, capped at 1000 frames.
        HealthHit(h);
        int frame = 0;
        bool landed = false;
        while (!landed && ++frame < 1000) {
            HealthUpdate(h, dt);
            landed = HealthHit(h);
        }
        DevCheckf(tally, frame == c.secondBlowFrame, "%.0f Hz: a persistent contact lands its second blow at frame %d", c.rate, frame);

        HealthReset(h);
        // From 10 quarters, the loop counts frames until regeneration changes the count, capped at
        // 10000.
        h.quarters = 10;
        frame = 0;
        while (h.quarters == 10 && ++frame < 10000) {
            HealthUpdate(h, dt);
            HealthRegenerate(h, 60.0f, dt);
        }
        DevCheckf(tally, frame == c.quarterFrame, "%.0f Hz: regeneration at 60 s per heart adds a quarter at frame %d", c.rate, frame);
    }
    return DevCheckFinish(tally);
}

// [SECTION] Support

int DevTestSupport()
{
    DevCheckTally tally{};
    char name[160];
    ShopState shop{};
    // Level 1 of both aids; their intervals come from the shop so the check follows whatever the
    // shop gives.
    shop.level[SHOP_DRONE] = 1;
    shop.level[SHOP_REPEL] = 1;
    float droneInterval = ShopDroneInterval(&shop), repelInterval = ShopRepelInterval(&shop);
    for (float rate : RATES) {
        float dt = 1.0f / rate;
        auto pool = QuietPool();
        MudSceneAddBoss(*pool, 6.0f, 4.0f, 2);
        Support s;
        SupportReset(s);
        std::vector<double> shots;
        double time = 0.0, firstPulse = -1.0;
        // 85 s at each rate covers the drone's expected three shots, near 0, 40 and 80 s, and the
        // repel's first pulse near 60 s.
        for (int frame = 0; frame < (int)(85.0f * rate); frame++) {
            int fired = s.shotsFired, pulses = s.pulses;
            SupportUpdate(s, *pool, {0.0f, 0.0f, 0.0f}, dt, droneInterval, repelInterval);
            time += dt;
            if (s.shotsFired > fired) shots.push_back(time);
            if (s.pulses > pulses && firstPulse < 0.0) firstPulse = time;
        }
        // The time is a double summed from the float step, so the first shot can be compared
        // exactly with (double)dt.
        bool schedule = shots.size() == 3 && shots[0] == (double)dt;
        // Each later shot must lie within one step, plus 1e-3, of 40 s times its index after the
        // first.
        for (size_t k = 1; schedule && k < shots.size(); k++) schedule = std::fabs(shots[k] - shots[0] - 40.0 * (double)k) <= dt + 1e-3;
        snprintf(name, sizeof(name), "%.0f Hz: a new drone fires on its first update with a target, then every 40 s", rate);
        DevCheck(tally, schedule, name);
        snprintf(name, sizeof(name), "%.0f Hz: a new repel first pulses one full interval (60 s) later", rate);
        DevCheck(tally, firstPulse >= 60.0 - 1e-3 && firstPulse < 60.0 + dt + 1e-3, name);
    }

    auto pool = QuietPool();
    // A boss 3.2 m from the player, which the pulse must push at 2.5 m/s.
    int boss = MudSceneAddBoss(*pool, 0.0f, 3.2f, 0);
    Vector3 rollerAt = {1.0f, 0.0f, 0.0f};
    int roller = MudPoolSpawnRoller(*pool, rollerAt, {0.0f, 0.0f, 1.0f}, 0.4f);
    for (int k = 0; k < 8; k++) {
        // Eight bodies on a spiral at 1.5, 2, and so on up to 4.5 m, and the last at 5.5 m rather
        // than 5 m, so it sits outside the pulse's reach.
        float d = 1.5f + 0.5f * (float)k + (k == 7 ? 0.5f : 0.0f), a = 0.9f * (float)k + 2.0f;
        MudSceneAddBody(*pool, d * std::cos(a), d * std::sin(a), 1.0f, MUD_UNIT_SIZE);
    }
    Support s;
    SupportReset(s);
    // Drone interval 0 and repel interval 30: a short step, then a 30 s step that should bring
    // exactly one pulse.
    SupportUpdate(s, *pool, {0.0f, 0.0f, 0.0f}, 0.05f, 0.0f, 30.0f);
    SupportUpdate(s, *pool, {0.0f, 0.0f, 0.0f}, 30.0f, 0.0f, 30.0f);
    int moved = 0;
    bool near = true;
    // Every slot with knockback counts, the boss included, so six moved means six slots in all,
    // each within 5 m.
    for (int i = 0; i < pool->count; i++) {
        const MudSlot &b = pool->slots[i];
        if (LengthXZ(b.knockback) == 0.0f) continue;
        moved++;
        near = near && LengthXZ(b.position) < 5.0f;
    }
    // The roller lies within 1 m of the player, yet its knockback must stay zero.
    DevCheck(tally, s.pulses == 1 && moved == 6 && near && roller >= 0 && LengthXZ(pool->slots[roller].knockback) == 0.0f,
          "a pulse moves 6 bodies at most, none beyond 5 m, never a roller");
    DevCheck(tally, boss >= 0 && std::fabs(LengthXZ(pool->slots[boss].knockback) - 2.5f) < 1e-5f, "a pulse pushes a boss at 2.5 m/s");

    pool = QuietPool();
    int far = MudSceneAddBody(*pool, 10.0f, 0.0f, 2.0f, MUD_UNIT_SIZE);
    int nearer = MudSceneAddBody(*pool, 5.0f, 0.45f, 2.0f, MUD_UNIT_SIZE);
    SupportReset(s);
    // The bolt starts at the origin at the far body's height and flies straight at it, passing the
    // nearer body 0.45 m off its line.
    Vector3 from = {0.0f, pool->slots[far].position.y, 0.0f};
    s.bolts[0].position = s.bolts[0].previous = from;
    s.bolts[0].velocity = Vector3Normalize(pool->slots[far].position - from) * SUPPORT_BOLT_SPEED;
    s.bolts[0].active = 1;
    // At most 60 steps of 1/60 s, ending early once the bolt stops.
    for (int frame = 0; frame < 60 && s.bolts[0].active; frame++) SupportUpdate(s, *pool, {0.0f, 0.0f, 0.0f}, 1.0f / 60.0f, 0.0f, 0.0f);
    // Only the nearer body may be scorched, and only one bolt hit counted.
    DevCheck(tally, s.boltHits == 1 && pool->slots[nearer].scorch == 1.0f && pool->slots[far].scorch == 0.0f,
          "a bolt aimed past a nearer body hits the nearer one");

    // Each case fires a bolt through an empty pool and checks where its impact lands.
    for (const SupportBoltCase &c : SUPPORT_BOLT_CASES) {
        SupportReset(s);
        s.bolts[0].position = s.bolts[0].previous = c.at;
        s.bolts[0].velocity = c.velocity;
        s.bolts[0].active = 1;
        auto empty = QuietPool();
        for (int frame = 0; frame < 10 && s.bolts[0].active; frame++) SupportUpdate(s, *empty, {0.0f, 0.0f, 0.0f}, 1.0f / 60.0f, 0.0f, 0.0f);
        Vector3 end = s.impacts[0].position;
        float ground = TerrainHeight(end.x, end.z);
        // A wall stop must leave the bolt's centre one bolt radius inside the arena edge; a ground
        // stop must leave it 0.035 m above the terrain height.
        bool on = c.wall ? std::fabs(ArenaSignedDistance(end.x, end.z) + SUPPORT_BOLT_RADIUS) < 0.01f
                         : std::fabs(end.y - ground - 0.035f) < 0.01f;
        // The bolt must be inactive, with exactly one impact recorded, fully inside the arena and
        // not below the ground.
        DevCheckf(tally, !s.bolts[0].active && s.impactNext == 1 && ArenaContainsCircle(end, SUPPORT_BOLT_RADIUS) && end.y >= ground && on,
                  "a bolt stops at the %s", c.name);
    }

    SupportReset(s);
    pool = QuietPool();
    MudSceneAddBody(*pool, 1.0f, 1.0f, 2.0f, MUD_UNIT_SIZE);
    Support before = s;
    // A copy of the pool taken before the step, for comparison afterwards.
    auto poolBefore = std::make_unique<MudPool>(*pool);
    SupportUpdate(s, *pool, {0.0f, 0.0f, 0.0f}, 1.0f / 60.0f, 0.0f, 0.0f);
    // Both intervals are 0 here; the drone and repel clocks and the impact ages are copied over,
    // so the comparison sees any change except those.
    before.droneClock = s.droneClock;
    before.sinceRepel = s.sinceRepel;
    for (int k = 0; k < SUPPORT_IMPACT_CAPACITY; k++) before.impacts[k].age = s.impacts[k].age;
    DevCheck(tally, memcmp(&before, &s, sizeof(Support)) == 0 && memcmp(poolBefore.get(), pool.get(), sizeof(MudPool)) == 0,
          "with both aids off only the clocks change");

    // With both aids on at 15 s and 30 s, one short step first, so the bad steps are tested on
    // running clocks.
    SupportUpdate(s, *pool, {0.0f, 0.0f, 0.0f}, 0.05f, 15.0f, 30.0f);
    before = s;
    bool unchanged = true;
    for (float dt : {0.0f, -1.0f, NAN, INFINITY}) {
        SupportUpdate(s, *pool, {0.0f, 0.0f, 0.0f}, dt, 15.0f, 30.0f);
        unchanged = unchanged && memcmp(&before, &s, sizeof(Support)) == 0;
    }
    DevCheck(tally, unchanged, "zero, negative and non-finite steps change nothing");
    return DevCheckFinish(tally);
}

// [SECTION] Benchmark scene

static Vector3 CirclingPlayer(int step)
{
    // A 7 m circle at 0.35 rad per second of step time at 60 Hz, one loop in about 18 s.
    float t = (float)step / 60.0f;
    return {7.0f * std::cos(0.35f * t), 0.0f, 7.0f * std::sin(0.35f * t)};
}

// Ordinary creatures with clay, neither corpses nor rollers nor bosses.
static int LivingOrdinary(const MudPool &pool)
{
    int n = 0;
    for (int i = 0; i < pool.count; i++) {
        const MudSlot &s = pool.slots[i];
        // Slots without clay, bosses, rollers, corpses and free slots are all left out.
        n += s.mass > 0.0f && !s.boss && !s.roller && s.state != MUD_CORPSE && s.state != MUD_FREE;
    }
    return n;
}

// Masses cycled by index modulo 5, both for the starting crowd and for refills.
static const float BENCH_MASSES[5] = {1.0f, 2.0f, 4.0f, 5.5f, 8.0f};

// Fills the benchmark scene: 45 bodies on a spiral at 3 + 0.35k m, out to 18.4 m, each turned by
// 2.39996 rad, some of them wounded before the run, and two bosses.
void DevCombatSceneReset(DevCombatScene &scene, Soil &soil)
{
    SoilReset(soil);
    scene.soil = &soil;
    MudPoolReset(scene.pool, 0);
    scene.pool.mergeEnabled = 0;
    MeteorReset(scene.meteors);
    SpikeReset(scene.spikes);
    SupportReset(scene.support);
    scene.step = 0;
    scene.player = CirclingPlayer(0);
    scene.strikes = scene.contacts = 0;
    for (int k = 0; k < 45; k++) {
        float radius = 3.0f + 0.35f * (float)k, angle = 2.39996f * (float)k;
        int i = MudSceneAddBody(scene.pool, radius * std::cos(angle), radius * std::sin(angle), BENCH_MASSES[k % 5], MUD_UNIT_SIZE);
        // A body the pool refuses is skipped, so the crowd may hold fewer than 45.
        if (i < 0) continue;
        const MudSlot &s = scene.pool.slots[i];
        float R = MudBodyRadius(s);
        Vector3 side = {s.position.x + 0.8f * R, s.position.y + 0.3f * R, s.position.z};
        // A glancing rock for one third, a blade past the side for another.
        if (k % 3 == 0) MudHitSphere(scene.pool, soil, side + Vector3{0.0f, 2.0f, 0.0f}, side, 0.3f, nullptr);
        // For k % 3 == 1, a blade sweeps along z, offset 0.6 R from the centre.
        if (k % 3 == 1)
            MudHitBlade(scene.pool, soil, s.position + Vector3{0.6f * R, 0.0f, -3.0f}, s.position + Vector3{0.6f * R, 0.0f, 3.0f}, 0.28f,
                        {0.0f, 0.0f, 1.0f}, nullptr);
    }
    MudSceneAddBoss(scene.pool, 14.0f, 0.0f, 1);
    MudSceneAddBoss(scene.pool, -14.0f, 3.0f, 2);
}

// Wall-clock and processor milliseconds of one part of the step.
struct Stopwatch {
    // Wall-clock start, from the steady clock.
    std::chrono::steady_clock::time_point wall;
    // Processor-time start, from std::clock.
    std::clock_t cpu;
};

// Starts both clocks together.
static Stopwatch Start() { return {std::chrono::steady_clock::now(), std::clock()}; }

static void Stop(const Stopwatch &watch, double &wallMs, double &cpuMs)
{
    wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - watch.wall).count();
    // Processor ticks are turned into milliseconds through CLOCKS_PER_SEC.
    cpuMs = (double)(std::clock() - watch.cpu) * 1000.0 / CLOCKS_PER_SEC;
}

// One fixed step of the scene: top up weapons and the crowd, then time the creature update,
// support, weapon hits, contact queries and render packing in that order, then move the player
// along the circle.
void DevCombatSceneStep(DevCombatScene &scene, DevCombatTimes *times)
{
    const float dt = 1.0f / 60.0f;
    Soil &soil = *scene.soil;
    DevCombatTimes t{};
    Vector3 before = scene.player;
    Vector3 after = CirclingPlayer(scene.step + 1);

    // Keep eight of each in flight: meteors onto the player's spot, blades along its heading.
    int meteors = scene.meteors.queueCount, blades = scene.spikes.queueCount;
    for (const Meteor &m : scene.meteors.slots) meteors += m.active;
    for (const Spike &b : scene.spikes.slots) blades += b.active;
    FollowCamera camera{};
    camera.viewHeight = CAMERA_ZOOM_DEFAULT;
    // The camera is placed on the player's current spot for the cast, and placed again on the new
    // spot before packing.
    CameraFollow(camera, before, {0.0f, 0.0f, 0.0f}, 0.0f, true);
    if (meteors < METEOR_CAPACITY) MeteorCast(scene.meteors, before, camera.position, camera.up, camera.viewHeight);
    // The blade is launched along the player's step for this frame, from the current spot to the
    // next.
    if (blades < SPIKE_CAPACITY) SpikeLaunch(scene.spikes, before, after - before);

    // Creatures that died are replaced, so the crowd stays.
    if (LivingOrdinary(scene.pool) < 45)
        MudPoolSpawn(scene.pool, before, true, BENCH_MASSES[scene.step % 5], MUD_UNIT_SIZE, false);

    Stopwatch watch = Start();
    // The creatures update toward the player's current spot, while support below is given the next
    // one.
    MudPoolUpdate(scene.pool, before, dt, &soil);
    Stop(watch, t.mud, t.mudCpu);

    watch = Start();
    SupportUpdate(scene.support, scene.pool, after, dt, 15.0f, 30.0f);
    Stop(watch, t.support, t.supportCpu);

    watch = Start();
    scene.strikes += MeteorUpdate(scene.meteors, scene.pool, soil, before, after, dt);
    scene.strikes += SpikeUpdate(scene.spikes, scene.pool, soil, before, after, dt);
    Stop(watch, t.weapons, t.weaponsCpu);

    watch = Start();
    // Each query is called before `|| hit`, so all five run every step; `contacts` counts steps
    // with at least one contact.
    bool hit = MudContactDash(scene.pool, before, after, PLAYER_CONTACT_RADIUS);
    hit = MudContactKick(scene.pool, before, after, PLAYER_CONTACT_RADIUS) || hit;
    hit = MudContactPunch(scene.pool, before, after, PLAYER_CONTACT_RADIUS) || hit;
    hit = MudContactProjectile(scene.pool, before, after, PLAYER_CONTACT_RADIUS) || hit;
    hit = MudContactTouch(scene.pool, before, after, PLAYER_CONTACT_RADIUS) || hit;
    scene.contacts += hit;
    Stop(watch, t.queries, t.queriesCpu);

    watch = Start();
    CameraFollow(camera, after, {0.0f, 0.0f, 0.0f}, 0.0f, true);
    MudPack(scene.pool, scene.pack, camera.position, camera.right, camera.up, camera.viewHeight, 16.0f / 9.0f);
    MeteorRenderData(scene.meteors, scene.meteorRender);
    SpikeRenderData(scene.spikes, scene.spikeRender);
    Stop(watch, t.pack, t.packCpu);

    scene.player = after;
    scene.step++;
    // Times are copied out only when the caller asks for them.
    if (times) *times = t;
}

// [SECTION] Benchmark

static void Percentiles(std::vector<double> ms, double *median, double *p99, double *most)
{
    // The vector is taken by value, so sorting leaves the caller's samples in order of recording;
    // every caller passes BENCH_STEPS samples.
    std::sort(ms.begin(), ms.end());
    size_t n = ms.size();
    *median = ms[n / 2];
    *p99 = ms[std::min(n - 1, (size_t)std::ceil(0.99 * (double)n) - 1)];
    *most = ms[n - 1];
}

// The same fight through the real game step: the run's creatures filled and refilled to 45 of
// every form with the two bosses, eight meteors and eight blades kept in flight from the
// player's spot, both aids at their highest level, the player immortal and walking a square.
// Returns the whole step's wall and processor milliseconds per frame, and the packing's.
static void WholeStepBenchmark(std::vector<double> &stepWall, std::vector<double> &stepCpu, std::vector<double> &packCpu)
{
    auto field = std::make_unique<Field>();
    auto run = std::make_unique<DevHeadless>();
    // A headless run on the developer seed; the pool is then emptied and refilled with the same
    // spiral crowd and bosses as the scene.
    DevHeadlessReset(*run, *field, FIELD_DEVELOPER_SEED);
    field->loop.immortal = true;
    field->shop.level[SHOP_DRONE] = ShopMaxLevel(SHOP_DRONE);
    field->shop.level[SHOP_REPEL] = ShopMaxLevel(SHOP_REPEL);
    MudPoolReset(field->mud, 0);
    field->mud.mergeEnabled = 0;
    for (int k = 0; k < 45; k++) {
        float radius = 3.0f + 0.35f * (float)k, angle = 2.39996f * (float)k;
        MudSceneAddBody(field->mud, radius * std::cos(angle), radius * std::sin(angle), BENCH_MASSES[k % 5], MUD_UNIT_SIZE);
    }
    MudSceneAddBoss(field->mud, 14.0f, 0.0f, 1);
    MudSceneAddBoss(field->mud, -14.0f, 3.0f, 2);
    // W, D, S, then A, each held for 900 frames (15 s at 1/60 s), walking a square over the 3600
    // steps.
    static const DevEvent WALK[] = {
        {0, DEV_EVENT_PRESS, KEY_W, 900, 0.0f, {}},
        {900, DEV_EVENT_PRESS, KEY_D, 900, 0.0f, {}},
        {1800, DEV_EVENT_PRESS, KEY_S, 900, 0.0f, {}},
        {2700, DEV_EVENT_PRESS, KEY_A, 900, 0.0f, {}},
    };
    DevScript script{WALK, 4};
    auto pack = std::make_unique<MudPackRecord>();
    for (int step = 0; step < BENCH_STEPS; step++) {
        int meteors = field->meteors.queueCount, blades = field->spikes.queueCount;
        for (const Meteor &m : field->meteors.slots) meteors += m.active;
        for (const Spike &b : field->spikes.slots) blades += b.active;
        const FollowCamera &c = field->camera;
        Vector3 at = field->player.position;
        if (meteors < METEOR_CAPACITY) MeteorCast(field->meteors, at, c.position, c.up, c.viewHeight);
        // The blade heading adds the step number in radians to the yaw, so successive launches fan
        // out in different directions.
        if (blades < SPIKE_CAPACITY)
            SpikeLaunch(field->spikes, at, {std::sin(field->player.yaw + (float)step), 0.0f, std::cos(field->player.yaw + (float)step)});
        if (LivingOrdinary(field->mud) < 45) MudPoolSpawn(field->mud, at, true, BENCH_MASSES[step % 5], MUD_UNIT_SIZE, false);
        Stopwatch watch = Start();
        // Only this frame is timed; topping up weapons and the crowd before it is not.
        DevHeadlessFrame(*run, *field, script, 1.0f / 60.0f);
        double wall, cpu;
        Stop(watch, wall, cpu);
        stepWall.push_back(wall);
        stepCpu.push_back(cpu);
        watch = Start();
        // Packing is timed after the frame with the camera the frame left, and only its processor
        // time is kept.
        MudPack(field->mud, *pack, c.position, c.right, c.up, c.viewHeight, 16.0f / 9.0f);
        Stop(watch, wall, cpu);
        packCpu.push_back(cpu);
    }
    // The field is released once the run ends.
    FieldRelease(*field);
}

int DevBenchmarkCombat()
{
    // Returns 1 without running when the soil cannot be made; otherwise returns 0, whatever the
    // timings.
    Soil *soil = CheckSoil();
    if (!soil) {
        printf("combat benchmark: soil grids could not be allocated\n");
        return 1;
    }
    auto scene = std::make_unique<DevCombatScene>();
    DevCombatSceneReset(*scene, *soil);
    // Six series for each clock: the five parts of the step and their sum.
    std::vector<double> wall[6], cpu[6];
    int meteorsFlying = 0, bladesFlying = 0;
    for (int step = 0; step < BENCH_STEPS; step++) {
        DevCombatTimes t{};
        DevCombatSceneStep(*scene, &t);
        double w[6] = {t.mud, t.weapons, t.support, t.queries, t.pack, t.mud + t.weapons + t.support + t.queries + t.pack};
        double c[6] = {t.mudCpu, t.weaponsCpu, t.supportCpu, t.queriesCpu, t.packCpu,
                       t.mudCpu + t.weaponsCpu + t.supportCpu + t.queriesCpu + t.packCpu};
        for (int k = 0; k < 6; k++) {
            wall[k].push_back(w[k]);
            cpu[k].push_back(c[k]);
        }
        // In-flight counts sum only active slots, not queued ones, and are averaged over the steps
        // when printed.
        for (const Meteor &m : scene->meteors.slots) meteorsFlying += m.active;
        for (const Spike &b : scene->spikes.slots) bladesFlying += b.active;
    }
    static const char *const NAMES[6] = {"creatures (MudPoolUpdate)", "meteors and blades (hits)", "support (drone, bolts, repel)",
                                         "contact queries", "render packing", "all parts"};
    printf("combat, %d steps at 1/60 s: %d creatures, on average %.1f meteors and %.1f blades in flight\n", BENCH_STEPS,
           LivingOrdinary(scene->pool), (double)meteorsFlying / BENCH_STEPS, (double)bladesFlying / BENCH_STEPS);
    for (int k = 0; k < 6; k++) {
        double median, p99, most, cpuMedian, cpuP99, cpuMost;
        Percentiles(wall[k], &median, &p99, &most);
        Percentiles(cpu[k], &cpuMedian, &cpuP99, &cpuMost);
        printf("%s: median %.4f ms, p99 %.4f ms, max %.4f ms (processor: median %.4f, p99 %.4f, max %.4f)\n", NAMES[k], median,
               p99, most, cpuMedian, cpuP99, cpuMost);
    }
    printf("meteor hits %u, blade cuts %u, bolts %d, pulses %d, own strikes %d, contact steps %d\n", scene->meteors.mudHits,
           scene->spikes.mudHits, scene->support.boltHits, scene->support.pulses, scene->strikes, scene->contacts);

    std::vector<double> stepWall, stepCpu, packCpu;
    // The second benchmark runs after the scene's results are printed and shares none of its
    // state.
    WholeStepBenchmark(stepWall, stepCpu, packCpu);
    double median, p99, most, cpuMedian, cpuP99, cpuMost, packMedian, packP99, packMost;
    Percentiles(stepWall, &median, &p99, &most);
    Percentiles(stepCpu, &cpuMedian, &cpuP99, &cpuMost);
    Percentiles(packCpu, &packMedian, &packP99, &packMost);
    printf("whole game step (FieldStep through the headless runner): median %.4f ms, p99 %.4f ms, max %.4f ms "
           "(processor: median %.4f, p99 %.4f, max %.4f)\n", median, p99, most, cpuMedian, cpuP99, cpuMost);
    printf("render packing of the same run, processor: median %.4f ms, p99 %.4f ms, max %.4f ms\n", packMedian, packP99,
           packMost);
    return 0;
}
