// What the camera sees of the astronaut, in whole runs through the headless game step: a grown
// boss or the shuttle between the camera and the body hides it and the silhouette is drawn in
// full; in the open, behind a boss or behind a small bun it is not drawn.
#include "render/astronaut_view.h"

#include "app/field_view.h"
#include "common/maths.h"
#include "dev/dev_stage.h"
#include "dev/mud_attack_scenes.h"
#include "tests/support/field_run.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

enum Blocker { NOTHING, BOSS, BUN, SHUTTLE };

struct Case {
    const char *name;
    Blocker blocker;
    int boss;          // boss form for BOSS
    float towards;     // metres from the player towards the camera on the ground (negative: away)
    bool hidden;
};

// The player at `at`, the blocker placed, a quarter of a second of the game step at `hz`.
AstronautCover CoverAfterSteps(const Case &c, float hz)
{
    auto run = TestRunStart(FIELD_DEVELOPER_SEED);
    Field &field = run->field;
    field.loop.immortal = true;
    Vector3 camera = DevStageScreenDirection(field, SLOT_DOWN);   // towards the camera, on the ground
    if (c.blocker == SHUTTLE) {
        // Stand behind the hull as the camera sees it.
        Vector3 ship = field.ship.position;
        DevStagePlacePlayer(field, ship.x - camera.x * c.towards, ship.z - camera.z * c.towards, 0.0f, CAMERA_ZOOM_DEFAULT);
    } else {
        DevStagePlacePlayer(field, 20.0f, 20.0f, 0.0f, CAMERA_ZOOM_DEFAULT);
    }
    MudPoolReset(field.mud, 0);
    Vector3 at = field.player.position + camera * c.towards;
    int slot = -1;
    if (c.blocker == BOSS) slot = MudSceneAddBoss(field.mud, at.x, at.z, c.boss);
    if (c.blocker == BUN) slot = MudSceneAddBody(field.mud, at.x, at.z, 1.0f, MUD_UNIT_SIZE);
    if (c.blocker == BOSS || c.blocker == BUN) {
        EXPECT_GE(slot, 0) << c.name;
    }
    field.mud.attacksEnabled = 0;
    int frames = (int)std::lround(0.25f * hz);
    for (int i = 0; i < frames; i++) TestRunFrame(*run, "", "", 1.0f / hz);
    return AstronautCoverFor(field.camera, field.player, field.mud, FieldShipView(field.ship));
}

}  // namespace

TEST(AstronautView, WhatStandsBetweenTheCameraAndTheBodyHidesIt)
{
    const Case cases[] = {
        {"in the open", NOTHING, 0, 0.0f, false},
        {"giant golem on the camera's side", BOSS, 2, 3.5f, true},
        {"mud giant on the camera's side", BOSS, 0, 3.0f, true},
        {"big walker on the camera's side", BOSS, 1, 3.0f, true},
        {"giant golem behind the player", BOSS, 2, -7.0f, false},
        {"one-clod bun at the feet", BUN, 0, 1.0f, false},
        {"behind the shuttle", SHUTTLE, 0, 1.3f, true},
        {"in front of the shuttle", SHUTTLE, 0, -2.4f, false},
    };
    for (float hz : {30.0f, 60.0f, 144.0f}) {
        for (const Case &c : cases) {
            AstronautCover cover = CoverAfterSteps(c, hz);
            float opacity = AstronautSilhouetteOpacity(cover);
            EXPECT_EQ(cover.hidden, c.hidden) << c.name << " at " << hz << " Hz: " << cover.blocked << " points hidden";
            if (c.hidden) {
                EXPECT_EQ(opacity, 1.0f) << c.name;   // blocked: the silhouette is drawn in full
            } else if (c.blocker == NOTHING || c.towards < 0.0f) {
                EXPECT_EQ(cover.blocked, 0) << c.name << " at " << hz << " Hz";
                EXPECT_EQ(opacity, 0.0f) << c.name;   // in the open: not drawn at all
            } else {
                EXPECT_LT(opacity, 0.5f) << c.name;
            }
        }
    }
}

// The silhouette appears only once a quarter of the body is hidden, rises without a step and is
// full from half the body on.
TEST(AstronautView, SilhouetteOpacityRisesWithTheHiddenShare)
{
    float last = 0.0f;
    for (int blocked = 0; blocked <= ASTRONAUT_VIEW_POINTS; blocked++) {
        AstronautCover cover{};
        cover.blocked = blocked;
        cover.share = (float)blocked / (float)ASTRONAUT_VIEW_POINTS;
        cover.hidden = cover.share >= ASTRONAUT_HIDDEN_SHARE;
        float opacity = AstronautSilhouetteOpacity(cover);
        EXPECT_GE(opacity, last) << blocked;
        if (cover.share <= 0.25f) {
            EXPECT_EQ(opacity, 0.0f) << blocked;
        }
        if (cover.hidden) {
            EXPECT_EQ(opacity, 1.0f) << blocked;
        }
        last = opacity;
    }
}

// The rays start on the posed body: the helmet above the chest, the chest above the hips, every
// point within the astronaut's reach of its feet.
TEST(AstronautView, PointsLieOnThePosedBody)
{
    auto run = TestRunStart(FIELD_DEVELOPER_SEED);
    TestRunHold(*run, "W", 1.0f, 60.0f);
    const Player &p = run->field.player;
    Vector3 points[ASTRONAUT_VIEW_POINTS];
    AstronautViewPoints(p, points);
    Vector3 chest = points[PLAYER_JOINT_COUNT], helmet = points[PLAYER_JOINT_COUNT + 1];
    EXPECT_GT(helmet.y - p.position.y, 1.8f);
    EXPECT_GT(helmet.y, chest.y);
    EXPECT_GT(chest.y, points[PLAYER_JOINT_LEFT_HIP].y);
    for (const Vector3 &q : points) {
        EXPECT_LT(std::hypot(q.x - p.position.x, q.z - p.position.z), 0.9f);
        EXPECT_GE(q.y - p.position.y, 0.0f);
        EXPECT_LT(q.y - p.position.y, 2.4f);
    }
}
