// What the mudling files share among themselves and nothing outside mud/ calls: the steps of the
// pool's update, the attack and throw states, the steering, the shape helpers. Include it only
// from mud/*.cpp; what other subsystems use stays in the public headers.
//
// Index
//   [SECTION] Pool: shapes, tempo and the phase clock
//   [SECTION] Gait and steering
//   [SECTION] Fusion
//   [SECTION] Attacks
//   [SECTION] Golem arms and throws
//   [SECTION] Wounds
//   [SECTION] Contacts
//   [SECTION] Shape
#pragma once

#include "mud/mud_pool.h"
#include "mud/mud_shape.h"

// [SECTION] Pool: shapes, tempo and the phase clock

// The slot has (or is growing) legs: mass >= 4 or walker growth above 0.001.
bool MudWalkerShaped(const MudSlot &slot);
// The slot has (or is growing) a torso and arms: mass >= 7 or golem growth above 0.001.
bool MudGolemShaped(const MudSlot &slot);
// A bun of the hop cycle: mass below 4 and walker growth at most 0.001.
bool MudIsBun(const MudSlot &slot);
// Size factor clamp(size / 0.65, 0.9, 1.0).
float MudSizeFactor(const MudSlot &slot);
// Birth and hop durations are divided by this, walking speed multiplied: (2 - sf) x bf.
float MudTempo(const MudSlot &slot);
// Body scale at rest blended from the bun, walker and golem shapes by the given growth.
Vector3 MudRestShapeFor(float walkerGrowth, float golemGrowth);
// Seconds the slot's phase has run past its duration, or a negative value while it runs. A
// caller that ends the phase starts the next one and hands this on with MudPhaseCarry.
float MudPhaseOvershoot(const MudSlot &slot);
// Starts the phase just entered with the time carried over from the one that ended.
void MudPhaseCarry(MudSlot &slot, float overshoot);
// Records a landing: touchdown = position with y at least 0.08, sinceTouchdown = 0.
void MudTouchdown(MudSlot &slot);

// [SECTION] Gait and steering

// Base contact radius rb: R x 1.9 while winding up or dashing, else R x (1.42 - 0.28 s(walker
// growth)); at least 1.12 x scale.z in dash recovery.
float MudGaitBaseRadius(const MudSlot &slot);
// Inverse mass for contacts: 0 for immovable bodies (gatherer, buried, emerging, dashing, leaping).
float MudGaitPushWeight(const MudPool &pool, int i);
// Hop direction for slot i wanting to go along unit `desired` for `length` metres, bent around
// crowd and shuttle; y = 0.
Vector3 MudGaitHopSteer(MudPool &pool, int i, Vector3 desired, float length);
// Walking direction for slot i towards `player` with `remaining` metres to go; updates the
// bypass side and gaitDir.
Vector3 MudGaitBypassSteer(MudPool &pool, int i, Vector3 desired, Vector3 player, float remaining, float dt);
// Walking speed of the slot, m/s.
float MudGaitWalkSpeed(const MudSlot &slot);
// The walking step of a slot in MUD_WALKING; true when it claimed the slot.
bool MudGaitWalk(MudPool &pool, int i, Vector3 player, float dt);
// Phase, weight, footfalls, heading, bob of a walking slot after the contacts.
void MudGaitUpdate(MudSlot &slot, float dt);
// Joint p of radius r moved radially out of the shuttle cylinder when it lies within its slab.
Vector3 MudGaitKeepOutOfShuttle(const MudObstacle &obstacle, Vector3 p, float r);

// [SECTION] Attacks

// The slot is boss 0, the giant bun that alternates its dash with a leap.
bool MudAttackIsBossZero(const MudSlot &slot);
// Unit horizontal direction from the slot to `target`; the heading when closer than 0.001 m.
Vector3 MudAttackAim(const MudSlot &slot, Vector3 target);
// Locks the aim on the player's spot on the ground: lockedTarget, attackBase, attackDir, yaw.
void MudAttackLockTarget(MudSlot &slot, Vector3 player);
// Pose of the dash windup, dash, dash recovery and boss leap at the slot's phase clock.
void MudAttackBunFrame(MudPool &pool, int i);
// Starts a walker's kick at the player; true.
bool MudAttackStartKick(MudPool &pool, int i, Vector3 player);
// Kick windup, strike and recovery of a slot whose timer has been advanced for this update.
void MudAttackKickStep(MudPool &pool, int i);
// Foot of leg `leg` (0 left, 1 right) in the kick states and the sideways offset (units of R)
// the knee follows; false outside the kick states.
bool MudAttackKickFoot(const MudSlot &slot, int leg, float limbRadius, Vector3 *foot, float *sideways);

// [SECTION] Golem arms and throws

// First-frame state of the arm spring: no lag, the current heading remembered.
void MudGolemArmSpringInit(MudSlot &slot);
// Every free golem reserves the nearest lone one-clod bun within reach and starts its grab,
// aimed at the player (attacks enabled only).
void MudGolemPickups(MudPool &pool, Vector3 player);
// Starts an alternating punch at the player; true.
bool MudGolemStartPunch(MudPool &pool, int i, Vector3 player);
// Held, thrown, puddle and reassembly states of a bun; true when it claimed the slot.
bool MudGolemThrownStep(MudPool &pool, int i);
// Held buns sit in their golem's active hand (end of each update).
void MudGolemHeldFollow(MudPool &pool);
// Throws golem g's held bun at its locked spot; when the bun is no longer held by g the release
// only clears heldBun. True when a bun was thrown.
bool MudGolemRelease(MudPool &pool, int g);

// [SECTION] Wounds

// The reward record of a body as it is now (eye positions, denomination, eye size).
DeathRecord MudWoundsDeathRecord(const MudSlot &slot);
// Collapse of corpse slot i over dt: separation, flattening, the clay pressed into the soil
// through the print grids; the slot is freed once all clay is down and both chunks have landed.
void MudWoundsCorpseStep(MudPool &pool, Soil *soil, int i, float dt);

// [SECTION] Contacts

// Swept elliptic cylinder against the player: centre moving partFrom -> partTo, semi-axes
// `sideways` and `forward` turned by `yaw` (inflated by the player radius), half height
// `halfHeight` (not inflated). True when they overlap at some moment of the frame.
bool MudContactSweepCylinder(Vector3 partFrom, Vector3 partTo, float sideways, float forward, float halfHeight, float yaw,
                             Vector3 playerFrom, Vector3 playerTo, float radius);

// [SECTION] Shape

// Golem arm pose of a living slot; false while it has none.
bool MudShapeArmPose(const MudSlot &slot, MudArmPose *arms);
// Same slot evaluated as if alive: no corpse flattening, separation or halves.
void MudShapePrepareFrozen(const MudSlot &slot, const MudShapeLimbs &limbs, MudShape &shape);
// Body frame (x sideways, y up, z forward) of heading `yaw` to world directions, and back.
Vector3 MudShapeToWorld(float yaw, Vector3 local);
Vector3 MudShapeToBody(float yaw, Vector3 world);
// Signed distance (approximate) of a body-frame point q to the ellipsoid of semi-axes r.
float MudShapeEllipsoid(Vector3 q, Vector3 r);
// Arm taper along the limb (1.2 at the shoulder, 0.7 at t = 0.55, 1.1 at the hand).
float MudShapeArmTaper(float t);
// Leg taper along the limb (1.2 at the hip, 0.85 at the foot).
float MudShapeLegTaper(float t);
