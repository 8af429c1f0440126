// What each staged capture keeps from frame to frame: one record per stage kind, the members of
// one union in DevStage (dev/dev_stage.h). DevStageBegin zeroes the union; each stage sets its
// non-zero starting values in its first hook and reads only its own member. Pure data.
//
// Index
//   [SECTION] Creatures
//   [SECTION] Fusion and attacks
//   [SECTION] HUD
//   [SECTION] Weapons and aids
//   [SECTION] Front end
#pragma once

#include "raylib.h"

#include <cstdint>

// [SECTION] Creatures

// "--capture-mud": birth, the strikes, the walk over the deposit, the crater left behind.
struct DevStageMudState {
    int previousState;         // the born bun's state after the frame before, -1 at the start
    int landings;              // hops of the born bun that landed
    int chunkSeen;             // bit 2 * role + k: chunk k of that struck body is in flight
    int chunks;                // chunks that came down after the strikes
    int freedFrame;            // frame the split corpse's slot was freed, -1 before
    bool cavityKept, cutKept;  // the bodies struck at the side still live with their wound
    float mound;               // highest warning mound, m
    float spray;               // longest emergence strand, m
    float jump;                // highest emergence jump above the ground, m
    float crater;              // deepest birth crater while it was born, m (negative: below)
    float hop;                 // length of the first hop, m
    float splashAge;           // seconds from the touchdown to the splash picture
    float cavityRemoved;       // share of its clay the sphere dug out of the first body
    float cutRemoved;          // share of its clay the blade sliced off the second
    float separation;          // farthest the split corpse's halves drifted apart, m
    float compression;         // flattest the split corpse got (1 standing, MUD_CORPSE_FLAT flat)
    float freedAfter;          // seconds from the strikes to the split corpse's free slot
    float chunkFirst, chunkLast; // seconds after the strikes the first and the last chunk landed
    float drift;               // largest relative change of the clay ledger since the strikes
    float deposit;             // deposit height at the split line before the walk, m
    float peakBefore, peakAfter; // highest deposit along the walked line before and after, m
    float soilBefore, soilAfter; // clods in the soil before and after the walk
    float craterFree;          // the birth crater's depth once the bun's slot was freed, m
    float craterPacked;        // the emergence the renderer was handed for that crater
    double clayAtStrikes;      // living clay + chunks + soil when the strikes fell, m^3
    Vector3 spawn;             // where the bun was born
    Vector3 splitAt;           // the ground point the split blade crossed
    Vector3 walkFrom, walkTo;  // ends of the walk across the deposit
};

// "--capture-crowd": 30 bodies closing in on a standing player.
struct DevStageCrowdState {
    float worst;               // largest overlap of two bodies after the settling time, m
    float worstAt;             // seconds into the run it was seen
    float lastWorst;           // largest overlap in the last frame, m
    float closest;             // least distance from a body's surface to the player, m
};

// "--capture-pursuit": one bun around the shuttle to the player.
struct DevStagePursuitState {
    Vector3 ship;              // the shuttle's centre
    Vector3 start;             // where the bun started
    float nearestHull;         // least clearance between the bun and the shuttle's cylinder, m
    float side;                // the bun's largest signed offset from its straight line (cross product)
    float finalDistance;       // centre to centre to the player in the last frame, m
    float finalGap;            // from the bun's surface to the player's centre then, m
    float arrived;             // seconds when it came to rest within 2 m, -1 before
    float hops;                // steps the bun took
    bool passing;              // the picture of it level with the shuttle is asked for
};

// [SECTION] Fusion and attacks

// "--capture-merge": one fusion of 2 + 1.
struct DevStageMergeState {
    double massBefore;         // clods in the pool when it began
    double clayBefore;         // clay volume in the pool when it began, m^3
    float massDrift, clayDrift; // largest relative change of either ledger in any frame
    float donorEyes;           // largest eye presence the renderer was handed for the donor
    float fusionSeconds;       // how long the fusion lasted
    float massAfter;           // the fused body's mass, clods
    float clayAfter;           // the fused body's clay volume, m^3
    int fusionFrames;          // frames the receiver spent absorbing
    int donorFrames;           // frames the donor was packed for the renderer
    int entered, left;         // frames the fusion began and ended, -1 before
};

// "--capture-evolution": legs out of 3 + 1, torso and arms out of 5 + 2.
struct DevStageEvolutionState {
    float lastY;               // the subject's height in the frame before, m
    float lastGrowth;          // its limb growth in the frame before, -1 at a fusion's start
    float lastVisibility;      // its limbs' visibility in the frame before, -1 at a fusion's start
    float fastestLegs, fastestArms; // fastest vertical speed of the body while legs / arms grow, m/s
    float settleLegs, settleArms;   // the same while the fused body settles afterwards, m/s
    float legGrowth, armGrowth;     // limb growth when each fusion ended
    int falls;                 // frames in which growth or visibility went down
    int fused;                 // 0 before the fusion, 1 during, 2 after
    int fusedAt;               // frame the fusion ended
};

// "--capture-walker": a walker's legs in turn, then two kicks.
struct DevStageWalkerState {
    int walkerState;           // the walker's state after the frame before
    int swing;                 // the leg swinging now (1 right), -1 before the first step
    int swingFrames;           // frames the current leg has been swinging
    int segments;              // steps recorded
    int pattern;               // one bit per step, the latest lowest (1 = the right leg)
    int kicks;                 // kicks begun
    int kickLegs;              // two bits per kick: the kicking leg + 1
    Vector3 foot[2];           // the feet in the frame before
    Vector3 supportFoot;       // where the support foot stood when the kick began
    float supportDrift;        // farthest the support foot moved during a kick, m
    float supportLift;         // highest the support foot rose off the ground in a strike, m
    float kickReach;           // farthest the kicking foot reached along the aim, body radii
};

// "--capture-attack": rounds 0 dash standing, 1 dash dodging, 2 kick standing, 3 kick dodging.
struct DevStageAttackState {
    int roundPhase;            // 0 waiting for the windup, 1 windup, 2 strike, 3 recovery
    int latch[4];              // the attack's latched hit when each round's strike ended
    float lost[4];             // quarters of a heart the player lost in each round
    float miss[4];             // the player's distance off the locked line at the recovery, m
};

// "--capture-golem": grab, throw, puddle, reassembly, then three punches.
struct DevStageGolemState {
    int bunState, golemState;  // their states after the frame before
    int bunEntered;            // frame the bun entered its current state
    bool grabbed;              // the golem took the bun
    bool reformed;             // the bun was whole again after the puddle
    int punches;               // punches struck
    int hands;                 // bit k: the hand of punch k
    Vector3 locked;            // the aim the throw locked
    Vector3 landing;           // where the thrown bun was to land
    float landingPast;         // landing point past the locked spot, m
    float puddleOff;           // the puddle's distance from the landing point, m
    float puddleSeconds, reassemblySeconds; // time spent in each state
    float bunMassBefore, bunMassAfter;       // the bun's mass before the grab and re-formed
    float bunSizeBefore;       // the bun's drawn size before the grab
    float sizeChange;          // how far the re-formed bun's size is from it
};

// "--capture-golem-turns": the arms' lag while a golem turns after a passing player.
struct DevStageGolemTurnsState {
    float lastYaw;             // the golem's heading in the frame before
    float worstLag;            // largest arm lag, rad
    float worstAt;             // seconds when it was seen
    float peakRight, peakLeft; // the signed lag of largest size on the walk past and the walk back
    float peakRightAt, peakLeftAt; // seconds when they were seen
    float turning;             // frames in which the golem turned faster than 0.25 rad/s
    float opposite;            // of those, frames with the arms behind the turn
};

// "--capture-boss-attacks": boss 0's leap, then its dash.
struct DevStageBossState {
    int state;                 // the boss's state after the frame before
    int leaps, dashes;         // begun
    bool leapFirst;            // its first attack was the leap
    int leapEntered;           // frame the leap began
    int endFrame;              // the run ends at this frame once the dash is over, 0 before
    Vector3 dashFrom;          // where the first dash began
    float apex;                // highest point of the leap above the rest height, m
    float leapSeconds;         // time in the air
    float dashPlanned, dashRun; // the first dash's planned and run length, m
};

// [SECTION] HUD

// "--capture-health": kicks crack the hearts, the blink, regeneration.
struct DevStageHealthState {
    int quarters;              // the player's quarters after the frame before
    int blows;                 // times the quarters went down
    int closeBlows;            // of those, ones that took more than a quarter at once
    int regens;                // times the quarters went up
    int litFrame, unlitFrame;  // frames the blink is read lit and dark, -1 before the first blow
    float lit, unlit;          // the blink read at those frames
    float firstBlow, lastBlow; // seconds
    float blowGapLeast;        // least time between two blows, s
    float firstRegen, lastRegen; // seconds
    float regenGapWorst;       // largest error of a regeneration interval, s
};

// "--capture-campaign": level 1 from its banner to its gate, then a rolling row.
struct DevStageCampaignState {
    bool startShows0130;       // the clock read "01:30" in the first frame
    float banner;              // the level banner's opacity at 0.8 s
    int row;                   // the population row after the frame before (buns * 10^4 + walkers * 100 + golems)
    int stepChanges;           // times the row changed
    float stepClock;           // the clock when the ordinary phase's row first changed, s (0 before)
    float bunsBefore, bunsAfter; // buns at that change and 6 s later
    int phase;                 // the campaign phase after the frame before
    int gateFrame;             // frame the gate opened, 0 before
    float gateClock;           // the clock then, s
    int bosses;                // bosses of the gate
    float bossAliveAfter;      // of those, alive 3 s after the gate opened
    bool warned;               // the row's warning was seen
    int arrows;                // warning arrows laid out for it
    int gap, side;             // the row's gap lane and side
    int planned;               // rollers it announced
    int rowsSpawned;           // rows launched when the first was seen
    int rollers;               // rollers rolling then
    int endFrame;              // the run ends at this frame once the row rolls, 0 before
};

// "--capture-markers": the gatherer's bar, two off-screen bosses' markers.
struct DevStageMarkersState {
    int markers, named;        // markers laid out at the last measurement, and how many named
    int bars;                  // bars laid out then
    bool gathererBar;          // one of them the gatherer's
    int pips;                  // its gold pips lit at the final measurement
    float apartLeast;          // least distance between the first two markers, px
};

// [SECTION] Weapons and aids

// "--capture-meteor": a cast onto a bun (a kill), a second beside a walker (a cavity).
struct DevStageMeteorState {
    int cast[2];               // frame of each cast's admission, -1 before
    int phase[2];              // each meteor's phase after the frame before
    int entry[2];              // frame each rock began to fall, -1 before
    int impact[2];             // frame each rock landed, -1 before
    int freed[2];              // frame each meteor's slot was freed, -1 before
    float lifetime[2];         // seconds from each cast to its free slot
    int shownAfterEntry;       // frames from the first entry until the rock came into view
    float shownShare;          // share of the fall gone by then
    float entryAbove;          // the first rock's start above the view's centre, m
    float halfView;            // half the view's height then, m
    float targetLift;          // the first impact point's height above the ground, m
    int quarters;              // the caster's quarters at the start
    bool killed;               // the bun under the first rock died
    int cavityWounds;          // the grazed walker's wounds at the second impact, -1 if it died
    float cavityRemoved;       // clay it lost, m^3
    bool playerHit;            // a meteor struck the caster
    float playerGap;           // least distance from the caster to a falling rock, m
    int mudHits;               // creatures struck, counted by the meteor system
    Vector3 target[2];         // each cast's target
    Vector3 killAt, cavityAt;  // where the two creatures were put under the rocks
};

// "--capture-spike": the full run against a boss 10 m out, then a short one against the edge.
struct DevStageSpikeState {
    int launchFrame;           // frame the current run's blade appeared, -1 before
    int phase;                 // its phase after the frame before
    Vector3 origin;            // where it was launched
    Vector3 bodyAt;            // where the boss is held
    float first;               // the full run's distance at its first update, m
    float reach, endGap;       // the full run's farthest point and end distance to the origin, m
    int hoverFrames;           // frames the full run hovered
    float lifetime;            // seconds from the full run's launch to its end
    float shortRange, shortFree; // the short run's range and the free distance to the edge, m
    float shortReach, shortEndGap; // its farthest point and end distance to the origin, m
    int shortHover;            // frames the short run hovered
    bool outCut, backCut;      // the boss was cut going out and coming back
    float healthBefore, healthOut, healthBack; // the boss's hit points before, after each cut
    int quarters;              // the thrower's quarters after the frame before
    int longBlows, blows;      // blows to the thrower in the full and the short run
    int blowPhase;             // the short run's phase at its blow, -1 before
};

// "--capture-support": the drone's bolts at a pinned bun, then the repel's first pulse.
struct DevStageSupportState {
    Vector3 bunAt;             // where the drone's target is held
    int shots;                 // bolts fired
    float firstShot, lastShot; // seconds
    float shotGapWorst;        // largest error of a firing interval, s
    int hits;                  // bolts that hit
    bool aliveAfterTwo;        // the bun lived after the second hit
    int hitsAtDeath;           // hits when it died, -1 before
    float scorch;              // its scorch at the last hit
    int dialSeconds;           // the seconds the dial showed at its picture
    bool dialRing;             // the dial was visible with its ring then
    float dialTimer, dialFill; // the repel's timer and the dial's fill then
    int ringFirst, ringCount;  // the buns placed for the pulse: first slot and how many, -1 before
    int pulseFrame;            // frame of the first pulse, -1 before
    float pulseDelay;          // seconds from the purchase to it
    int pushed;                // bodies it pushed, by the support's count
    int pushedFar;             // of the ring, pushed beyond the reach
    bool nearestKept;          // the pushed ones were the nearest
};

// [SECTION] Front end

// "--capture-shop": purchases and refusals by clicks, then the next run.
struct DevStageShopState {
    int step;                  // clicks on buy buttons done
    uint64_t coinsBefore;      // the wallet before the current click
    int levelBefore;           // the clicked card's level before it
    uint64_t price;            // its price before it
    int kept;                  // clicks that did what they promised
    int cuesRight;             // clicks that sounded the right cue
    bool opened;               // "Магазин" opened the shop
    bool backMain;             // "Назад" went back to the main menu
    int runFrame;              // the first frame of the next run, -1 before
    bool runKept;              // that run has the levels and the wallet
    int affordable, dear, out; // cards in each state before leaving
    double wallet, spent, left; // the coin ledger: given, spent by purchases, left
};

// "--capture-audio-ui": the interface cues of a pass through the screens.
struct DevStageAudioUiState {
    int serial;                // the menus' cue serial after the frame before
    int types[7];              // events seen of each menu cue type
    int mapWrong;              // events whose cue id is not the type's
    int panWrong;              // events panned away from the pointer or beyond 0.15
    int lastTick;              // frame of the last slider tick, -1 before
    int tickGapLeast;          // least frames between two slider ticks
    bool screenSettings, screenShop; // the clicks opened the settings and the shop
    float musicAfter;          // the music volume after the drag
    bool soundMuted, soundBack; // the sound switched off by the box, and on again
};

// "--capture-hud": the HUD over several grounds and the silhouette behind a boss.
struct DevStageHudState {
    int openScenes;            // scenes with nothing near the astronaut
    int openClear;             // ...where nothing hid it and no silhouette was drawn
    int bossScenes;            // scenes with the giant golem between the camera and the astronaut
    int bossHidden;            // ...where it was hidden and its silhouette drawn in full
    int bars;                  // boss bars laid out in all scenes
    int barsMoved;             // bars moved clear of the key cluster
    int barsCovering;          // bars that still cover the hearts, coins or clock
    int behindScenes;          // scenes with a boss whose bar would fall on the cluster
    int behindMoved;           // ...where that bar was moved clear
};

// "--capture-feedback": the menus' small answers, walked through the real screens.
struct DevStageFeedbackState {
    int cueSerial;             // the menus' cue count just before a refused click
    bool quitNoRun;            // the quit dialog without a run says nothing of one
    bool shopRefused;          // the dear card answered with the denial cue
    bool shopSign;             // ...and showed its sign
    bool shopKept;             // ...and the wallet and the level stayed as they were
    bool padRefused;           // "Геймпад" with none plugged in was refused with the denial cue
    bool padSign;              // ...and showed its sign
    bool compactBackShown;     // the pause's settings list "Назад" last
    bool compactBack;          // ...which returns to the pause
    bool runDialog;            // the dialog that ends a run speaks of the run
};

union DevStageState {
    DevStageMudState mud;
    DevStageCrowdState crowd;
    DevStagePursuitState pursuit;
    DevStageMergeState merge;
    DevStageEvolutionState evolution;
    DevStageWalkerState walker;
    DevStageAttackState attack;
    DevStageGolemState golem;
    DevStageGolemTurnsState golemTurns;
    DevStageBossState boss;
    DevStageHealthState health;
    DevStageCampaignState campaign;
    DevStageMarkersState markers;
    DevStageMeteorState meteor;
    DevStageSpikeState spike;
    DevStageSupportState support;
    DevStageShopState shop;
    DevStageAudioUiState audioUi;
    DevStageHudState hud;
    DevStageFeedbackState feedback;
};
