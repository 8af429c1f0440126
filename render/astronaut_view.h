// What the camera sees of the astronaut: how much of the body stands behind a creature or the
// shuttle's hull, and so how strongly the HUD draws the astronaut's silhouette over them. Pure:
// rays from points of the posed body back towards the orthographic camera, tested against the
// clay the creatures are drawn with (MudShapeDistance) and the hull's lathe profile.
#pragma once

#include "mud/mud_pool.h"
#include "player/player.h"
#include "render/ship.h"
#include "world/camera.h"

// Points of the body the rays start from: the twelve joints, the chest and the helmet.
constexpr int ASTRONAUT_VIEW_POINTS = PLAYER_JOINT_COUNT + 2;
constexpr float ASTRONAUT_HIDDEN_SHARE = 0.5f;   // from this share of hidden points on, the body is hidden
constexpr float ASTRONAUT_MARCH_HIT = 0.01f;     // metres: a ray this close to clay has met it

// How much of the body the camera cannot see.
struct AstronautCover {
    int blocked;     // points whose ray back to the camera meets clay or hull first
    float share;     // blocked / ASTRONAUT_VIEW_POINTS
    bool hidden;     // share >= ASTRONAUT_HIDDEN_SHARE: the silhouette is drawn in full
};

// World positions of the body points (joints from the pose, the helmet's and chest's centres
// through the torso's turn), in the order of PLAYER_JOINT_*, then chest, then helmet.
void AstronautViewPoints(const Player &player, Vector3 out[ASTRONAUT_VIEW_POINTS]);
// True when the ray from `point` towards the camera (against the camera's forward, as far as the
// camera's plane) passes through a creature drawn in the scene: every used slot with clay that is
// neither buried, absorbed, free nor a corpse whose clay is all in the ground.
bool AstronautRayMeetsCreature(const FollowCamera &camera, const MudPool &pool, Vector3 point);
// True when that ray passes through the shuttle's hull (not once it has departed).
bool AstronautRayMeetsHull(const FollowCamera &camera, const ShipView &ship, Vector3 point);
// The cover of every body point.
AstronautCover AstronautCoverFor(const FollowCamera &camera, const Player &player, const MudPool &pool,
                                 const ShipView &ship);
// Opacity 0..1 of the silhouette for a cover: 0 while at most a quarter of the body is hidden,
// full once it is hidden, a smooth rise between.
float AstronautSilhouetteOpacity(const AstronautCover &cover);
