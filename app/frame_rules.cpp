#include "app/frame_rules.h"

#include "common/maths.h"
#include "common/members.h"

#include <cmath>

float FrameClampDt(float frameTime)
{
    if (!std::isfinite(frameTime) || frameTime <= 0.0f) return 0.0f;
    return frameTime < FRAME_DT_LIMIT ? frameTime : FRAME_DT_LIMIT;
}

FrameSteps FrameComputeSteps(const FrameConditions &c)
{
    FrameSteps s{};
    s.frame = (c.focused && !c.menuTransition) ? FrameClampDt(c.frameTime) : 0.0f;
    s.player = (c.dead || c.aboardShip) ? 0.0f : s.frame;
    s.world = (c.dead || c.victory) ? 0.0f : s.frame;
    s.campaign = s.world;
    s.mud = (c.dead && !c.victory) ? 0.0f : s.frame;
    return s;
}

bool FrameConsistent(const Field &field)
{
    const Player &p = field.player;
    // Every value of the body, its pose and the camera, through their member lists.
    if (!MembersFinite(p) || !MembersFinite(field.camera)) return false;
    // The footprint, a hair inside the radius the slide keeps, never overlaps the hull.
    if (ShipHullOverlaps(field.ship, p.position, 0.3199f)) return false;
    return Vector3Length(p.velocity) <= PLAYER_BASE_SPEED * PlayerSpeedFactor(p) + 0.001f;
}

bool FrameCameraBasisConsistent(const FollowCamera &camera)
{
    return std::fabs(Vector3Length(CameraMoveDirection(camera, 1.0f, 1.0f)) - 1.0f) <= 1e-4f;
}
