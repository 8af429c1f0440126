// The screen tiles the renderer lets each meteor and blade draw in: every pixel either can touch
// (rock, trail and impact puffs, warning ring, saw, dust, blade shadow) must lie in a marked
// tile, and the rest of the screen must stay free of them.
#include "render/scene.h"

#include "app/field_view.h"
#include "mud/mud_pool.h"
#include "player/meteor.h"
#include "player/spike.h"
#include "world/soil.h"
#include "world/terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr float ASPECT = 16.0f / 9.0f;

FollowCamera CameraAt(float x, float z, float viewHeight)
{
    FollowCamera camera{};
    camera.viewHeight = viewHeight;
    CameraFollow(camera, {x, 0.0f, z}, {0.0f, 0.0f, 0.0f}, 0.0f, true);
    return camera;
}

// The tile of the pixel a world point is drawn in, as the shader finds it; -1 off screen.
int TileOf(const FollowCamera &c, Vector3 p)
{
    Vector3 d = {p.x - c.position.x, p.y - c.position.y, p.z - c.position.z};
    float u = (d.x * c.right.x + d.y * c.right.y + d.z * c.right.z) / (c.viewHeight * ASPECT) + 0.5f;
    float v = (d.x * c.up.x + d.y * c.up.y + d.z * c.up.z) / c.viewHeight + 0.5f;
    if (!(u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f)) return -1;
    return (int)(v * 9.0f) * 16 + (int)(u * 16.0f);
}

// Points on the surface of an axis-aligned ellipsoid (turned by `yaw` about y).
template <typename F>
void EachOnEllipsoid(Vector3 centre, Vector3 radii, float yaw, F &&visit)
{
    for (int i = 0; i <= 12; i++) {
        float theta = PI * (float)i / 12.0f;
        for (int j = 0; j < 24; j++) {
            float phi = 2.0f * PI * (float)j / 24.0f;
            Vector3 q = {radii.x * std::sin(theta) * std::cos(phi), radii.y * std::cos(theta),
                         radii.z * std::sin(theta) * std::sin(phi)};
            float c = std::cos(yaw), s = std::sin(yaw);
            visit(Vector3{centre.x + q.x * c + q.z * s, centre.y + q.y, centre.z + q.z * c - q.x * s});
        }
    }
}

// Ground points within `radius` horizontally of (x, z), at heights around `y`.
template <typename F>
void EachOnGroundDisc(Vector3 at, float radius, F &&visit)
{
    for (int r = 0; r <= 4; r++)
        for (int j = 0; j < 32; j++) {
            float a = 2.0f * PI * (float)j / 32.0f, d = radius * (float)r / 4.0f;
            for (float dy : {-0.3f, 0.0f, 0.3f}) visit(Vector3{at.x + d * std::cos(a), at.y + dy, at.z + d * std::sin(a)});
        }
}

struct Coverage {
    int points = 0, missed = 0;
    void Check(const int packed[SCENE_EFFECT_TILE_INTS], const FollowCamera &c, Vector3 p, int bit)
    {
        int tile = TileOf(c, p);
        if (tile < 0) return;
        points++;
        if (!(SceneEffectTileBits(packed, tile) & (1 << bit))) missed++;
    }
};

// Meteors cast on a ring around (x, z) and flown `seconds` by the game's own system.
SceneMeteors FlyMeteors(const FollowCamera &camera, float x, float z, int count, float seconds)
{
    static MeteorSystem system;
    static Soil soil;
    auto pool = std::make_unique<MudPool>();
    MudPoolReset(*pool, 0);
    MeteorReset(system);
    for (int k = 0; k < count; k++) {
        float a = 0.785f * (float)k;
        MeteorCast(system, {x + 4.0f * std::cos(a), 0.0f, z + 3.0f * std::sin(a)}, camera.position, camera.up,
                   camera.viewHeight);
    }
    Vector3 away = {x + 90.0f, 0.0f, z};
    for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) MeteorUpdate(system, *pool, soil, away, away, 1.0f / 60.0f);
    return FieldSceneMeteors(system);
}

// Blades launched from (x, z) in a fan and run `seconds` by the game's own system.
SceneSpikes RunBlades(float x, float z, int count, float seconds)
{
    static SpikeSystem system;
    static Soil soil;
    auto pool = std::make_unique<MudPool>();
    MudPoolReset(*pool, 0);
    SpikeReset(system);
    for (int k = 0; k < count; k++) {
        float a = 0.785f * (float)k + 0.3f;
        SpikeLaunch(system, {x, 0.0f, z}, {std::cos(a), 0.0f, std::sin(a)});
    }
    Vector3 away = {x + 90.0f, 0.0f, z};
    for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) SpikeUpdate(system, *pool, soil, away, away, 1.0f / 60.0f);
    return FieldSceneSpikes(system);
}

}  // namespace

TEST(SceneEffectTiles, EveryMeteorPartLiesInItsTiles)
{
    struct Case {
        const char *name;
        float seconds;    // after the casts: warning, early and late fall, burst
        float zoom;
    };
    const Case cases[] = {
        {"warning", 0.3f, 20.0f}, {"fall begins", 0.8f, 20.0f}, {"fall ends", 1.8f, 12.0f},
        {"burst", 2.2f, 20.0f},   {"burst, close view", 2.5f, 5.5f}, {"fall, wide view", 1.3f, 30.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FollowCamera camera = CameraAt(3.0f, -2.0f, c.zoom);
        SceneView view{};
        view.camera = camera;
        view.meteors = FlyMeteors(camera, 3.0f, -2.0f, 8, c.seconds);
        ASSERT_EQ(view.meteors.count, 8);
        int packed[SCENE_EFFECT_TILE_INTS];
        SceneEffectTilesFor(view, ASPECT, packed);
        Coverage cover;
        for (int k = 0; k < view.meteors.count; k++) {
            Vector4 body = view.meteors.bodies[k], target = view.meteors.targets[k];
            Vector4 state = view.meteors.states[k], start = view.meteors.starts[k];
            auto check = [&](Vector3 p) { cover.Check(packed, camera, p, k); };
            if (body.w > 0.001f) {
                EachOnEllipsoid({body.x, body.y, body.z}, {0.95f * body.w, 0.89f * body.w, 0.82f * body.w},
                                state.z + 1.8f * state.x, check);
                Vector3 trail = {start.x - body.x, start.y - body.y, start.z - body.z};
                float length = std::sqrt(trail.x * trail.x + trail.y * trail.y + trail.z * trail.z);
                for (int i = 0; i < 3 && start.w > 0.0f && length > 1e-4f; i++) {
                    float along = body.w * (0.85f + 0.95f * (float)i) / length, taper = 1.0f - 0.2f * (float)i;
                    EachOnEllipsoid({body.x + trail.x * along, body.y + trail.y * along, body.z + trail.z * along},
                                    {0.62f * taper * body.w, 1.18f * body.w, 0.62f * taper * body.w}, 0.0f, check);
                }
            }
            if (state.y >= 1.5f && state.w < 1.0f) {
                float age = state.w, s = 0.20f + 1.55f * age;
                for (int i = 0; i < 4; i++) {
                    float a = state.z + (float)i * 0.5f * PI;
                    EachOnEllipsoid({target.x + std::cos(a) * s, target.y + 0.18f + 0.66f * age, target.z + std::sin(a) * s},
                                    {0.48f + 0.52f * age, 0.24f + 0.40f * age, 0.48f + 0.52f * age}, 0.0f, check);
                }
            }
            if (target.w > 0.001f) EachOnGroundDisc({target.x, target.y, target.z}, 1.05f, check);
        }
        EXPECT_GT(cover.points, 1000);
        EXPECT_EQ(cover.missed, 0) << "of " << cover.points;
    }
}

TEST(SceneEffectTiles, EveryBladePartAndItsShadowLieInItsTiles)
{
    struct Case {
        const char *name;
        float seconds;    // rising, running out, hovering, coming back, sinking
        float time;       // run seconds: where the dust puffs are in their cycle
    };
    const Case cases[] = {
        {"rising", 0.1f, 3.0f}, {"out", 0.9f, 7.1f}, {"hover", 2.35f, 2.2f}, {"back", 3.6f, 9.9f}, {"sinking", 4.3f, 1.4f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FollowCamera camera = CameraAt(-5.0f, 4.0f, c.seconds > 2.0f && c.seconds < 4.0f ? 30.0f : 12.0f);
        SceneView view{};
        view.camera = camera;
        view.time = c.time;
        view.spikes = RunBlades(-5.0f, 4.0f, 8, c.seconds);
        ASSERT_GT(view.spikes.count, 0);
        int packed[SCENE_EFFECT_TILE_INTS];
        SceneEffectTilesFor(view, ASPECT, packed);
        Coverage cover;
        for (int k = 0; k < view.spikes.count; k++) {
            Vector4 body = view.spikes.bodies[k], dirs = view.spikes.directions[k];
            if (body.w < 0.001f) continue;
            int bit = SCENE_EFFECT_BLADE_BIT + k;
            auto check = [&](Vector3 p) { cover.Check(packed, camera, p, bit); };
            float hl = std::sqrt(dirs.x * dirs.x + dirs.y * dirs.y);
            Vector2 h = {dirs.x / hl, dirs.y / hl};
            // The saw's rim in its vertical plane along the heading, and its hub's faces.
            Vector3 centre = {body.x, body.y - 0.79f + 1.51f * body.w, body.z};
            for (int j = 0; j < 72; j++) {
                float a = 2.0f * PI * (float)j / 72.0f;
                for (float side : {-0.115f, 0.115f})
                    check({centre.x + h.x * 0.75f * std::cos(a) + h.y * side, centre.y + 0.75f * std::sin(a),
                           centre.z + h.y * 0.75f * std::cos(a) - h.x * side});
            }
            EachOnGroundDisc({body.x, body.y, body.z}, 1.6f, check);
            bool moving = std::fabs(dirs.w - 1.0f) < 0.5f || std::fabs(dirs.w - 3.0f) < 0.5f;
            for (int i = 0; i < 3 && body.w >= 0.05f; i++) {
                float phase = std::fmod(2.7f * view.time + (float)i / 3.0f + dirs.z, 1.0f);
                float back = (0.25f + 1.15f * phase) * (moving ? 1.0f : 0.3f);
                EachOnEllipsoid({body.x - h.x * back, body.y + 0.15f + 0.25f * phase, body.z - h.y * back},
                                {0.22f + 0.24f * phase, 0.17f + 0.16f * phase, 0.22f + 0.24f * phase}, 0.0f, check);
            }
        }
        EXPECT_GT(cover.points, 500);
        EXPECT_EQ(cover.missed, 0) << "of " << cover.points;
    }
}

// What the tiles are for: a blade in the middle of the view leaves most of the screen free of
// it, and meteors or blades beyond the counts mark nothing.
TEST(SceneEffectTiles, FarTilesStayFreeAndOnlyCountedEffectsMark)
{
    FollowCamera camera = CameraAt(0.0f, 0.0f, 20.0f);
    SceneView view{};
    view.camera = camera;
    view.spikes.count = 1;
    view.spikes.bodies[0] = {0.0f, TerrainBaseHeight(0.0f, 0.0f), 0.0f, 1.0f};
    view.spikes.directions[0] = {1.0f, 0.0f, 0.5f, 1.0f};
    // Stale entries past the counts, as the arrays are never cleared beyond them.
    view.spikes.bodies[5] = {2.0f, 0.0f, 1.0f, 1.0f};
    view.meteors.bodies[2] = {0.0f, 3.0f, 0.0f, 0.58f};
    view.meteors.targets[2] = {0.0f, 0.0f, 0.0f, 1.0f};
    int packed[SCENE_EFFECT_TILE_INTS];
    SceneEffectTilesFor(view, ASPECT, packed);
    int marked = 0;
    for (int tile = 0; tile < SCENE_MUD_TILE_COUNT; tile++) {
        int bits = SceneEffectTileBits(packed, tile);
        EXPECT_EQ(bits & ~(1 << SCENE_EFFECT_BLADE_BIT), 0) << "tile " << tile;
        if (bits) marked++;
    }
    EXPECT_GT(marked, 0);
    EXPECT_LE(marked, 16) << "a blade and its shadow take a few tiles, not the screen";

    // Without a usable view nothing can be culled: every counted effect everywhere.
    view.meteors.count = 3;
    SceneEffectTilesFor(view, 0.0f, packed);
    for (int tile = 0; tile < SCENE_MUD_TILE_COUNT; tile++)
        EXPECT_EQ(SceneEffectTileBits(packed, tile), 0x7 | (1 << SCENE_EFFECT_BLADE_BIT)) << "tile " << tile;
}
