// Shuttle developer checks.
//
// Index
//   [SECTION] Scripted finale
//   [SECTION] Checks
//   [SECTION] --test-ship
//   [SECTION] --test-ship-obstacle
#include "dev/ship_checks.h"

#include "common/maths.h"
#include "dev/dev_check.h"
#include "world/arena.h"
#include "world/terrain.h"

#include <cstdio>
#include <cstring>

// [SECTION] Scripted finale

static float DistanceXZ(Vector3 a, Vector3 b) { return LengthXZ(a - b); }

// Builds a fresh scripted finale: the player stands on the terrain at the centre, and ShipReset
// places the wreck and returns the player position it moved out of the hull. Every event time
// starts at -1 so the checks can tell "never happened", and closestToBase starts huge so the first
// step's distance replaces it.
void DevShipScriptReset(DevShipScript &s)
{
    s = {};
    PlayerReset(s.player, {0.0f, TerrainHeight(0.0f, 0.0f), 0.0f});
    s.player.position = ShipReset(s.ship, s.player.position, PLAYER_RADIUS);
    s.dropTime = s.pickupTime = s.installTime = s.repairTime = s.boardTime = s.departTime = -1.0f;
    s.closestToBase = 1e9f;
    s.carriedFollows = true;
}

static ShipBossView ScriptBoss(float time)
{
    ShipBossView v{};
    v.level = SHIP_FINAL_LEVEL;
    // Phase 0 before the gate time, 1 while the boss is alive, 2 once it has died; the boss is
    // reported present only in phase 1.
    v.phase = time < DEV_SHIP_GATE_TIME ? 0 : (time < DEV_SHIP_BOSS_DEATH ? 1 : 2);
    v.bossCount = 1;
    v.bossPresent[0] = v.phase == 1;
    // The boss walks along x at 0.5 m/s on the line z = 6, from x = 14 at time 0 (x = 9 at 10 s),
    // sitting on the terrain.
    float x = 14.0f - 0.5f * time;
    v.bossPosition[0] = {x, TerrainHeight(x, 6.0f), 6.0f};
    return v;
}

void DevShipScriptStep(DevShipScript &s, float dt)
{
    // The negated comparison also rejects NaN, and infinite steps return too; the time does not
    // advance on any rejected step.
    if (!(dt > 0.0f) || !IsFinite(dt)) return;
    Ship &ship = s.ship;
    Player &p = s.player;
    s.time += dt;

    ShipCrystalState crystalBefore = ship.crystalState;
    ShipBossView boss = ScriptBoss(s.time);
    // The same view is passed twice per step, and a drop counts only when the state before both
    // calls was NONE, so a second drop by the repeated call would not be counted.
    ShipWatchFinalBoss(ship, boss);   // before the campaign's update
    ShipWatchFinalBoss(ship, boss);   // after it
    if (crystalBefore == SHIP_CRYSTAL_NONE && ship.crystalState == SHIP_CRYSTAL_DROPPED) {
        s.drops++;
        s.dropTime = s.time;
    }

    // Stand still through the toss, run past the crystal at ten times the speed, walk to the hatch.
    Vector3 goal = p.position;
    p.speedTimesTen = false;
    // Once the dropped crystal has finished its flight, the player runs past it at ten times the
    // speed.
    if (ship.crystalState == SHIP_CRYSTAL_DROPPED && ship.crystalTime >= SHIP_FLIGHT_SECONDS) {
        if (!s.passing) {
            // The aim is fixed once per pass: 8 m beyond the crystal along the player-to-crystal
            // line, shifted 0.45 m to the left of it, so the run goes close past the crystal
            // without stopping on it.
            Vector3 u = Vector3Normalize({ship.crystal.x - p.position.x, 0.0f, ship.crystal.z - p.position.z});
            s.passAim = ship.crystal + Vector3{-u.z, 0.0f, u.x} * 0.45f + u * 8.0f;
            s.passing = true;
        }
        goal = s.passAim;
        p.speedTimesTen = true;
    } else if (ship.crystalState >= SHIP_CRYSTAL_ATTRACTED) {
        goal = ShipHatchPoint(ship);
    }
    Vector3 before = p.position;
    if (ShipPlayerAboard(ship)) {
        PlayerStandAboard(p, dt, s.time);
    } else {
        Vector3 to = {goal.x - before.x, 0.0f, goal.z - before.z};
        float distance = LengthXZ(to);
        // Within 0.3 m of the goal the direction is zero, so the player stands still instead of
        // stepping past the goal.
        Vector3 direction = distance > 0.3f ? to / distance : Vector3{0.0f, 0.0f, 0.0f};
        PlayerStep(p, direction, dt, s.time);
        // The hull, as the player's movement will apply it: slide, then the travelled velocity.
        p.position = ShipSlideBody(ship, before, p.position, PLAYER_RADIUS);
        // The slide can leave the height wrong, so y is snapped back to the terrain, and the
        // velocity is rebuilt from the distance actually travelled.
        p.position.y = TerrainHeight(p.position.x, p.position.z);
        p.velocity = (p.position - before) / dt;
    }
    // The nearest the player ever came to the wreck's centre; the finale check requires it to stay
    // at least hull plus player radius.
    s.closestToBase = std::fmin(s.closestToBase, DistanceXZ(p.position, ship.position));

    // Snapshots taken before ShipUpdate let the lines below catch each transition on the very step
    // it happens.
    ShipCrystalState crystal = ship.crystalState;
    ShipPhase phase = ship.phase;
    if (ShipUpdate(ship, before, p.position, dt)) {
        s.victories++;
        s.departTime = s.time;
    }
    if (crystal == SHIP_CRYSTAL_DROPPED && ship.crystalState == SHIP_CRYSTAL_ATTRACTED) s.pickupTime = s.time;
    if (crystal == SHIP_CRYSTAL_CARRIED && ship.crystalState == SHIP_CRYSTAL_INSTALLING) {
        s.installTime = s.time;
        s.installDistance = DistanceXZ(p.position, ship.position);
    }
    // phaseTime is subtracted to backdate repairTime to when the REPAIRED phase began inside this
    // step, not to the step's end.
    if (phase == SHIP_WRECKED && ship.phase == SHIP_REPAIRED) s.repairTime = s.time - ship.phaseTime;
    if (phase == SHIP_REPAIRED && ship.phase == SHIP_LAUNCHING) {
        s.boardTime = s.time;
        s.boardDistance = DistanceXZ(p.position, ShipHatchPoint(ship));
    }
    // Exact equality: the carried crystal must sit at the player's x and z on every step, or the
    // flag drops for the rest of the run.
    if (ship.crystalState == SHIP_CRYSTAL_CARRIED && (ship.crystal.x != p.position.x || ship.crystal.z != p.position.z))
        s.carriedFollows = false;
}

// [SECTION] Checks

// [SECTION] --test-ship

static void CheckPlacement(DevCheckTally &tally)
{
    Ship ship{};
    ShipReset(ship, {0.0f, 0.0f, 0.0f}, PLAYER_RADIUS);
    // Exact float comparisons: a reset at the centre must put the wreck at exactly these
    // coordinates.
    DevCheck(tally, ship.position.x == -3.6f && ship.position.z == -1.3f && ship.smoke == 1.0f && ship.phase == SHIP_WRECKED,
          "reset at the centre: wreck at (-3.6, -1.3), smoke 1, wrecked, no crystal");

    const float edge = ARENA_HALF_SIZE - PLAYER_RADIUS;
    // Seven values per axis give 49 starts: both walls, 0.5 m inside them, the centre and the two
    // positions at ±120.
    const float spots[] = {-edge, -edge + 0.5f, -120.0f, 0.0f, 120.0f, edge - 0.5f, edge};
    int bad = 0, total = 0;
    for (float x : spots) {
        for (float z : spots) {
            Vector3 start = ArenaClampCircle({x, 0.0f, z}, PLAYER_RADIUS);
            Vector3 player = ShipReset(ship, start, PLAYER_RADIUS);
            Vector3 hatch = ShipHatchPoint(ship);
            // The hatch point is slid out of the hull as a player would be; boarding needs that
            // stand point within the board radius.
            Vector3 stand = ShipSlideBody(ship, hatch, hatch, PLAYER_RADIUS);
            bool ok = ArenaContainsCircle(ship.position, SHIP_FOOTPRINT_RADIUS) && ArenaContainsCircle(player, PLAYER_RADIUS) &&
                      !ShipHullOverlaps(ship, player, 0.3199f) && DistanceXZ(stand, hatch) <= SHIP_BOARD_RADIUS;
            bad += ok ? 0 : 1;
            total++;
        }
    }
    char line[160];
    // For example, "47 of 49 starts" would mean two starts failed.
    snprintf(line, sizeof(line), "reset near walls and corners: %d of %d starts keep the footprint, the player and the hatch", total - bad, total);
    DevCheck(tally, bad == 0, line);
}

static void CheckFinale(DevCheckTally &tally)
{
    static const float rates[3] = {30.0f, 60.0f, 144.0f};
    // Static storage keeps the three runs after the loop, so the spread below can compare them.
    static DevShipScript runs[3];
    for (int r = 0; r < 3; r++) {
        DevShipScript &s = runs[r];
        float dt = 1.0f / rates[r];
        DevShipScriptReset(s);
        // Forty seconds of simulated time at each rate: 1200, 2400 and 5760 steps.
        for (int i = 0; i < (int)(40.0f * rates[r]); i++) DevShipScriptStep(s, dt);
        // The tolerances allow float drift in the board delay; departure may come up to one step
        // after the launch time, because it is only seen on the step that crosses it.
        bool ok = s.drops == 1 && DistanceXZ(s.ship.crystalTarget, s.ship.position) >= SHIP_CRYSTAL_CLEARANCE &&
                  s.pickupTime > 0.0f && s.installTime > s.pickupTime && s.installDistance <= SHIP_INSTALL_RADIUS &&
                  s.boardTime - s.repairTime >= SHIP_BOARD_DELAY - 1e-4f && s.boardDistance <= SHIP_BOARD_RADIUS &&
                  s.departTime - s.boardTime >= SHIP_LAUNCH_SECONDS - 1e-3f && s.departTime - s.boardTime <= SHIP_LAUNCH_SECONDS + dt + 1e-3f &&
                  s.victories == 1 && s.carriedFollows && s.closestToBase >= SHIP_HULL_RADIUS + PLAYER_RADIUS;
        char line[256];
        snprintf(line, sizeof(line),
                 "finale at %.0f Hz: %d crystal landing %.2f m from the base; picked up %.2f s, installing %.2f s at %.2f m, "
                 "repaired %.2f s, boarded %.2f s at %.2f m, departed %.2f s; %d victory",
                 rates[r], s.drops, DistanceXZ(s.ship.crystalTarget, s.ship.position), s.pickupTime, s.installTime,
                 s.installDistance, s.repairTime, s.boardTime, s.boardDistance, s.departTime, s.victories);
        DevCheck(tally, ok, line);
    }
    float spread = 0.0f;
    for (int r = 0; r < 3; r++) {
        // Each run is compared with the 60 Hz run (index 1), and the spread is the largest gap in
        // pickup, board or depart time.
        spread = std::fmax(spread, std::fabs(runs[r].pickupTime - runs[1].pickupTime));
        spread = std::fmax(spread, std::fabs(runs[r].boardTime - runs[1].boardTime));
        spread = std::fmax(spread, std::fabs(runs[r].departTime - runs[1].departTime));
    }
    char line[128];
    // The walk itself eases a little differently per rate; the shuttle's own intervals are exact above.
    snprintf(line, sizeof(line), "finale events agree across the three rates within %.3f s (limit 0.15)", spread);
    DevCheck(tally, spread <= 0.15f, line);
}

static void CheckDropRules(DevCheckTally &tally)
{
    Ship ship{};
    int wrong = 0;
    // For each of levels 1 to 3, the boss is seen in its gate and then dies, which must not drop a
    // crystal.
    for (int level = 1; level <= 3; level++) {
        ShipReset(ship, {0.0f, 0.0f, 0.0f}, PLAYER_RADIUS);
        ShipBossView v{};
        v.level = level;
        v.phase = 1;
        v.bossCount = 1;
        v.bossPresent[0] = true;
        v.bossPosition[0] = {10.0f, 0.0f, 0.0f};
        ShipWatchFinalBoss(ship, v);
        v.phase = 2;
        ShipWatchFinalBoss(ship, v);
        if (ship.crystalState != SHIP_CRYSTAL_NONE) wrong++;
    }
    DevCheck(tally, wrong == 0, "no crystal from the bosses of levels 1 to 3");

    ShipReset(ship, {0.0f, 0.0f, 0.0f}, PLAYER_RADIUS);
    ShipBossView victory{};
    victory.level = SHIP_FINAL_LEVEL;
    victory.phase = 2;
    // A victory view with no gate phase seen before it.
    ShipWatchFinalBoss(ship, victory);
    DevCheck(tally, ship.crystalState == SHIP_CRYSTAL_NONE, "no crystal from a final boss never observed in its gate");

    DevShipScript s;
    DevShipScriptReset(s);
    // Four seconds at 60 Hz; the byte comparison then proves that a later gate view and a victory
    // leave the whole ship record unchanged.
    for (int i = 0; i < 240; i++) DevShipScriptStep(s, 1.0f / 60.0f);
    Ship before = s.ship;
    ShipBossView again = ScriptBoss(1.0f);
    ShipWatchFinalBoss(s.ship, again);
    ShipWatchFinalBoss(s.ship, victory);
    DevCheck(tally, s.drops == 1 && std::memcmp(&before, &s.ship, sizeof(Ship)) == 0, "no second crystal once one was dropped");
}

static void CheckFrozen(DevCheckTally &tally)
{
    DevShipScript s;
    DevShipScriptReset(s);
    // Ten seconds of the finale, then two updates with a step of 0 and a step of -1, the first
    // with a moved player, must change no byte of the ship.
    for (int i = 0; i < 600; i++) DevShipScriptStep(s, 1.0f / 60.0f);
    Ship before = s.ship;
    ShipUpdate(s.ship, s.player.position, {s.player.position.x + 2.0f, 0.0f, 0.0f}, 0.0f);
    ShipUpdate(s.ship, s.player.position, s.player.position, -1.0f);
    DevCheck(tally, std::memcmp(&before, &s.ship, sizeof(Ship)) == 0, "a step of 0 (pause, no focus, death) leaves the record bit for bit");
}

int DevTestShip()
{
    DevCheckTally tally{};
    CheckPlacement(tally);
    CheckFinale(tally);
    CheckDropRules(tally);
    CheckFrozen(tally);
    // DevCheckFinish turns the tally into the function's result.
    return DevCheckFinish(tally);
}

// [SECTION] --test-ship-obstacle

static void CheckFastApproach(DevCheckTally &tally)
{
    Ship ship{};
    ShipReset(ship, {0.0f, 0.0f, 0.0f}, PLAYER_RADIUS);
    Vector3 base = ship.position;
    // L is the nearest a player's centre may get to the hull's centre; a step is 1.35 m, the move
    // of 27 m/s over 0.05 s.
    const float L = SHIP_HULL_RADIUS + PLAYER_RADIUS;
    const float step = 27.0f * 0.05f;
    int inside = 0, overlaps = 0, stuck = 0, runs = 0, faster = 0;
    float closest = 1e9f;
    // 144 headings (every 2.5 degrees) times 11 lateral offsets from -1.15 to 1.15 m make 1584
    // runs, each starting 6 m before the centre and taking 40 steps (54 m).
    for (int i = 0; i < 144; i++) {
        float heading = (float)i * 2.0f * PI / 144.0f;
        Vector3 u = {std::cos(heading), 0.0f, std::sin(heading)};
        Vector3 side = {-u.z, 0.0f, u.x};
        for (int o = -5; o <= 5; o++) {
            float offset = 0.23f * (float)o;
            Vector3 p = base - u * 6.0f + side * offset;
            bool around = false;
            for (int k = 0; k < 40; k++) {
                Vector3 next = ShipSlideBody(ship, p, p + u * step, PLAYER_RADIUS);
                float d = DistanceXZ(next, base);
                closest = std::fmin(closest, d);
                if (d < L) inside++;
                if (ShipHullOverlaps(ship, next, 0.3199f)) overlaps++;
                // A slide may only lengthen a step by twice the slide margin; anything longer
                // counts as faster than the move.
                if (DistanceXZ(next, p) > step + 2.0f * SHIP_SLIDE_MARGIN) faster++;
                p = next;
                // A run has gone round once it gets more than 3 m past the centre along its
                // heading.
                around = around || Vector3DotProduct(p - base, u) > 3.0f;
            }
            runs++;
            // Head-on runs (offset 0) are exempt, since they may stay pressed against the hull.
            if (o != 0 && !around) stuck++;
        }
    }
    char line[200];
    snprintf(line, sizeof(line), "27 m/s at dt 0.05 from %d approaches: closest %.4f m (limit %.2f), %d inside, %d faster than the move",
             runs, closest, L, inside, faster);
    DevCheck(tally, inside == 0 && faster == 0, line);
    snprintf(line, sizeof(line), "the consistency check's hull overlap (radius 0.3199) never trips: %d overlaps", overlaps);
    DevCheck(tally, overlaps == 0, line);
    snprintf(line, sizeof(line), "every approach off the centre line slides round the hull: %d stuck", stuck);
    DevCheck(tally, stuck == 0, line);

    // Touching the hull, a step at an angle to the inward normal keeps its share along the hull.
    float worst = 0.0f;
    // Fifteen angles from 0 to 1.4 rad; the start touches the hull on its -x side, so +x points
    // inward and z is the share along the hull.
    for (float angle = 0.0f; angle < 1.5f; angle += 0.1f) {
        Vector3 start = base + Vector3{-(L + SHIP_SLIDE_MARGIN), 0.0f, 0.0f};
        Vector3 move = Vector3{std::cos(angle), 0.0f, std::sin(angle)} * step;
        Vector3 next = ShipSlideBody(ship, start, start + move, PLAYER_RADIUS);
        worst = std::fmax(worst, std::fabs((next.z - start.z) - move.z));
    }
    snprintf(line, sizeof(line), "speed along the hull kept on contact: worst loss %.5f m per step", worst);
    DevCheck(tally, worst < 1e-3f, line);
}

static void CheckCorners(DevCheckTally &tally)
{
    // Two corners lie just inside the arena and two at 127.9, which the clamp pulls in, so the
    // wreck's placement is tested hard against the walls.
    const Vector3 corners[] = {{-127.0f, 0.0f, -127.0f}, {127.0f, 0.0f, 127.0f}, {-127.9f, 0.0f, 127.9f}, {127.9f, 0.0f, -127.9f}};
    int outside = 0, inside = 0;
    for (Vector3 c : corners) {
        Ship ship{};
        Vector3 p = ShipReset(ship, ArenaClampCircle(c, PLAYER_RADIUS), PLAYER_RADIUS);
        for (int i = 0; i < 48; i++) {
            float a = (float)i * 2.0f * PI / 48.0f;
            Vector3 q = p;
            for (int k = 0; k < 30; k++) {
                // Each of the 48 paths aims 3 m off the wreck's centre in its own direction, so
                // the player slides round every side of the hull during 30 steps of 1.35 m.
                Vector3 toward = Vector3Normalize({ship.position.x - q.x + 3.0f * std::cos(a), 0.0f, ship.position.z - q.z + 3.0f * std::sin(a)});
                q = ShipSlideBody(ship, q, q + toward * 1.35f, PLAYER_RADIUS);
                if (!ArenaContainsCircle(q, PLAYER_RADIUS)) outside++;
                if (DistanceXZ(q, ship.position) < SHIP_HULL_RADIUS + PLAYER_RADIUS) inside++;
            }
        }
    }
    char line[160];
    snprintf(line, sizeof(line), "sliding round wrecks in the four corners: %d steps outside the arena, %d inside the hull", outside, inside);
    DevCheck(tally, outside == 0 && inside == 0, line);
}

static void CheckLaunch(DevCheckTally &tally)
{
    DevShipScript s;
    DevShipScriptReset(s);
    bool blockedWhileLaunching = false, cylinderHigh = false, cylinderLow = true;
    for (int i = 0; i < 60 * 40; i++) {
        DevShipScriptStep(s, 1.0f / 60.0f);
        const Ship &ship = s.ship;
        if (ship.phase == SHIP_LAUNCHING) {
            Vector3 out = ship.position + Vector3{2.0f, 0.0f, 0.0f};
            Vector3 in = ship.position + Vector3{0.2f, 0.0f, 0.0f};
            // While launching, a slide from 2 m out to 0.2 m from the centre must arrive within
            // 0.1 mm of its goal, that is, the hull no longer blocks.
            if (DistanceXZ(ShipSlideBody(ship, out, in, PLAYER_RADIUS), in) > 1e-4f) blockedWhileLaunching = true;
            // cylinderLow stays true only if the obstacle is active at every launching altitude
            // below the creature height; cylinderHigh records any activity at or above it.
            if (ship.altitude < SHIP_CREATURE_HEIGHT && !ShipObstacleActive(ship)) cylinderLow = false;
            if (ship.altitude >= SHIP_CREATURE_HEIGHT && ShipObstacleActive(ship)) cylinderHigh = true;
        }
    }
    DevCheck(tally, s.ship.phase == SHIP_DEPARTED && !blockedWhileLaunching, "launching and departed: the hull no longer blocks the player");
    DevCheck(tally, cylinderLow && !cylinderHigh && !ShipObstacleActive(s.ship),
          "the creature cylinder stays below 3.55 m of altitude and goes once departed");
}

int DevTestShipObstacle()
{
    DevCheckTally tally{};
    CheckFastApproach(tally);
    CheckCorners(tally);
    CheckLaunch(tally);
    return DevCheckFinish(tally);
}
