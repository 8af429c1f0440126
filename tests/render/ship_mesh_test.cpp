/*
 * These tests cover the ship renderer's CPU side. The mesh builders fill caller-owned vertex
 * arrays through a ShipMeshBuffer and report overflow, with the material id stored in the first
 * texture coordinate. The lathed body profile and its containment test are checked against fixed
 * points. ShipPlanFrame takes a ShipView and a follow camera and decides per frame whether the
 * hull, crystal, depth prepass, smoke, plume and dust are drawn, using ShipSphereInView for
 * culling. A renderer created without a window must fail with one logged error and stay safe to
 * release.
 */
#include "render/ship.h"

#include "common/maths.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Vertex storage for a builder.
struct MeshStore {
    // Flat per-vertex arrays: 3 floats of position, 3 of normal, 2 of texture coordinate and 4
    // colour bytes.
    std::vector<float> positions, normals, texcoords;
    std::vector<unsigned char> colors;
    ShipMeshBuffer buffer{};

    // `capacity` counts vertices, not floats.
    explicit MeshStore(int capacity)
        : positions(3 * capacity), normals(3 * capacity), texcoords(2 * capacity), colors(4 * capacity)
    {
        // The buffer points into the vectors with a count of 0 and no overflow; the vectors must
        // not be resized afterwards, and a copy of the store would still point into the original's
        // storage.
        buffer = {positions.data(), normals.data(), texcoords.data(), colors.data(), capacity, 0, false};
    }
    Vector3 Position(int i) const { return {positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]}; }
    Vector3 Normal(int i) const { return {normals[3 * i], normals[3 * i + 1], normals[3 * i + 2]}; }
    // The builders store the material id as the first texture coordinate; it is truncated to an
    // int here.
    int Material(int i) const { return (int)texcoords[2 * i]; }
};

// A camera following a point, as the game's follow camera does.
FollowCamera CameraAt(Vector3 look, float zoom)
{
    FollowCamera c{};
    c.viewHeight = zoom;
    CameraFollow(c, look, {0.0f, 0.0f, 0.0f}, 0.0f, true);
    return c;
}

// An existing shuttle with full smoke and a fixed clock, so every test plans the same frame for
// it.
ShipView WreckAt(Vector3 base)
{
    ShipView v{};
    v.exists = true;
    v.position = base;
    v.smoke = 1.0f;
    v.clock = 7.3f;
    return v;
}

}  // namespace

TEST(ShipMesh, HullWithinItsLimitsAndSphere)
{
    MeshStore hull(SHIP_HULL_VERTEX_LIMIT);
    ASSERT_TRUE(ShipBuildHull(hull.buffer));
    // `count` is a vertex count for a triangle list, so it must be a multiple of 3; 8800 to 9400
    // triangles means 26400 to 28200 vertices, inside the 32000 bound.
    int triangles = hull.buffer.count / 3;
    EXPECT_EQ(hull.buffer.count % 3, 0);
    EXPECT_GE(triangles, 8800);
    EXPECT_LE(triangles, 9400);
    EXPECT_LE(hull.buffer.count, 32000);
    // Indexed by material id; only ids 1 to 6 are valid, and each of them must appear at least
    // once.
    bool used[8] = {};
    int outside = 0, badNormals = 0, badMaterial = 0;
    for (int i = 0; i < hull.buffer.count; i++) {
        Vector3 p = hull.Position(i);
        if (Vector3Distance(p, SHIP_HULL_SPHERE_OFFSET) > SHIP_HULL_SPHERE_RADIUS) outside++;
        if (std::fabs(Vector3Length(hull.Normal(i)) - 1.0f) > 1e-3f) badNormals++;
        int m = hull.Material(i);
        if (m < 1 || m > 6) badMaterial++;
        else used[m] = true;
        // Every hull vertex is fully opaque.
        EXPECT_EQ(hull.colors[4 * i + 3], 255);
    }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(badNormals, 0);
    EXPECT_EQ(badMaterial, 0);
    for (int m = 1; m <= 6; m++) EXPECT_TRUE(used[m]) << "material " << m;
}

TEST(ShipMesh, CrystalAndQuad)
{
    // The capacity is exactly what the crystal needs: 72 vertices, that is 24 triangles.
    MeshStore crystal(SHIP_CRYSTAL_TRIANGLES * 3);
    ASSERT_TRUE(ShipBuildCrystal(crystal.buffer));
    EXPECT_EQ(crystal.buffer.count, 72);
    for (int i = 0; i < crystal.buffer.count; i++) {
        EXPECT_EQ(crystal.Material(i), SHIP_MATERIAL_CRYSTAL);
        EXPECT_LE(Vector3Length(crystal.Position(i)), SHIP_CRYSTAL_SPHERE_RADIUS);
    }
    // Two triangles with corners at ±1; the UV maps -1..1 onto 0..1, e.g. x = -1 gives u = 0.
    MeshStore quad(6);
    ASSERT_TRUE(ShipBuildQuad(quad.buffer));
    for (int i = 0; i < 6; i++) {
        Vector3 p = quad.Position(i);
        EXPECT_EQ(std::fabs(p.x), 1.0f);
        EXPECT_EQ(std::fabs(p.y), 1.0f);
        EXPECT_EQ(quad.texcoords[2 * i], 0.5f * p.x + 0.5f);
        EXPECT_EQ(quad.texcoords[2 * i + 1], 0.5f * p.y + 0.5f);
    }
}

TEST(ShipMesh, OverflowFailsTheBuildWithoutWritingPastTheEnd)
{
    // 9000 vertices is well below what the hull needs, so the build must fail, set the overflow
    // flag and keep `count` within the capacity.
    MeshStore small(9000);
    EXPECT_FALSE(ShipBuildHull(small.buffer));
    EXPECT_TRUE(small.buffer.overflow);
    EXPECT_LE(small.buffer.count, 9000);
    // The crystal needs 72 vertices; with room for 10 none are written and the count stays 0.
    MeshStore tiny(10);
    EXPECT_FALSE(ShipBuildCrystal(tiny.buffer));
    EXPECT_EQ(tiny.buffer.count, 0);
}

TEST(ShipMesh, BodyProfileFollowsItsControlPoints)
{
    // The profile holds 0.6 at both 0.2 and 0.68, peaks at 0.88 at 1.55, falls to 0.65 at 2.88 and
    // is 0 at 3.6.
    EXPECT_FLOAT_EQ(ShipBodyRadius(0.2f), 0.6f);
    EXPECT_FLOAT_EQ(ShipBodyRadius(0.68f), 0.6f);
    EXPECT_NEAR(ShipBodyRadius(1.55f), 0.88f, 1e-5f);
    EXPECT_NEAR(ShipBodyRadius(2.88f), 0.65f, 1e-5f);
    EXPECT_EQ(ShipBodyRadius(3.6f), 0.0f);
    // The hull circle of the finale is the body's widest ring.
    float widest = 0.0f;
    // Sampled every millimetre from 0 to 4 m: never negative, and the widest ring lies within
    // 0.002 of the 0.88 peak.
    for (float y = 0.0f; y < 4.0f; y += 0.001f) {
        EXPECT_GE(ShipBodyRadius(y), 0.0f);
        widest = std::fmax(widest, ShipBodyRadius(y));
    }
    EXPECT_NEAR(widest, 0.88f, 0.002f);
}

// Inside the lathed body: within the ring's radius across, 0.91 of it front to back, and only
// between the body's bottom and top rings.
TEST(ShipMesh, BodyContainsWhatTheLatheEncloses)
{
    struct Case {
        Vector3 local;
        bool inside;
    };
    // At y 1.55 the radius is 0.88: x 0.86 is inside and 0.9 outside; front to back the limit is
    // 0.91 × 0.88 ≈ 0.80, so z 0.79 is inside and 0.82 outside. y 0.5 and y 3.6 lie outside the
    // ring span, and NaN is never inside.
    const Case cases[] = {
        {{0.0f, 2.0f, 0.0f}, true},     {{0.86f, 1.55f, 0.0f}, true},  {{0.9f, 1.55f, 0.0f}, false},
        {{0.0f, 1.55f, 0.79f}, true},   {{0.0f, 1.55f, 0.82f}, false}, {{0.0f, 0.5f, 0.0f}, false},
        {{0.0f, 3.6f, 0.0f}, false},    {{0.0f, 3.5f, 0.0f}, true},    {{NAN, 2.0f, 0.0f}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShipBodyContains(c.local), c.inside) << c.local.x << ", " << c.local.y << ", " << c.local.z;
}

TEST(ShipPlan, DecisionTable)
{
    Vector3 base = {-3.6f, 0.0f, -1.3f};
    Vector3 far = {40.0f, 0.0f, 30.0f};
    struct Case {
        const char *name;
        ShipView ship;
        Vector3 look;
        bool hull, crystal, prepass, anything;
    };
    ShipView wreck = WreckAt(base);
    // Each variant is a copy of the wreck with a few fields changed: the crystal lies far away,
    // the shuttle has left with the crystal installed, or no shuttle exists.
    ShipView crystalAway = wreck;
    crystalAway.crystalExists = true;
    crystalAway.crystal = {far.x, 0.4f, far.z};
    ShipView departed = crystalAway;
    departed.departed = true;
    departed.crystalInstalled = true;
    departed.crystal = base;
    ShipView none = wreck;
    none.exists = false;
    // The hull draws only when its base is in view, the crystal can draw on its own, and a prepass
    // goes with any solid part; a departed or absent shuttle draws nothing at all.
    const Case cases[] = {
        {"wreck in view", wreck, base, true, false, true, true},
        {"wreck out of view", wreck, far, false, false, false, false},
        {"crystal in view, hull out of view", crystalAway, far, false, true, true, true},
        {"departed", departed, base, false, false, false, false},
        {"no shuttle", none, base, false, false, false, false},
    };
    for (const Case &c : cases) {
        ShipFramePlan plan = ShipPlanFrame(c.ship, CameraAt(c.look, 20.0f), 640, 360);
        EXPECT_EQ(plan.hull, c.hull) << c.name;
        EXPECT_EQ(plan.crystal, c.crystal) << c.name;
        EXPECT_EQ(plan.prepass, c.prepass) << c.name;
        EXPECT_EQ(plan.billboardCount > 0, c.anything) << c.name;
    }
}

TEST(ShipPlan, SmokeIsCulledSortedAndStopsAtZero)
{
    Vector3 base = {-3.6f, 0.0f, -1.3f};
    FollowCamera camera = CameraAt(base, 20.0f);
    ShipView wreck = WreckAt(base);
    ShipFramePlan plan = ShipPlanFrame(wreck, camera, 640, 360);
    // With the view centred on the base, no smoke puff is culled.
    EXPECT_EQ(plan.smokeCount, SHIP_SMOKE_PUFFS);
    // Depth along the camera's forward axis never increases, so puffs come far to near, back to
    // front.
    for (int i = 1; i < plan.smokeCount; i++) {
        float a = Vector3DotProduct(plan.billboards[i - 1].centre - camera.position, camera.forward);
        float b = Vector3DotProduct(plan.billboards[i].centre - camera.position, camera.forward);
        EXPECT_GE(a, b) << "puff " << i;
    }
    // A tight view of the hull's foot leaves the higher puffs out.
    FollowCamera close = CameraAt({base.x + 2.0f, 0.0f, base.z + 2.0f}, 5.5f);
    EXPECT_LT(ShipPlanFrame(wreck, close, 640, 360).smokeCount, SHIP_SMOKE_PUFFS);
    // Both a smoke of 0 and one of 0.002 give no puffs.
    for (float smoke : {0.0f, 0.002f}) {
        wreck.smoke = smoke;
        EXPECT_EQ(ShipPlanFrame(wreck, camera, 640, 360).smokeCount, 0) << smoke;
    }
}

// The plume fades in over 0.55 s; the dust ring stops once the shuttle is 9 m up.
TEST(ShipPlan, PlumeFadesInAndDustStopsAbove9Metres)
{
    Vector3 base = {-3.6f, 0.0f, -1.3f};
    ShipView launch = WreckAt(base);
    launch.smoke = 0.0f;
    launch.launching = true;
    launch.crystalExists = true;
    launch.crystalInstalled = true;
    // The plume alpha rises linearly to 0.9 over 0.55 s, e.g. 0.275 s gives 0.45; at 0 s there is
    // no plume; 8 dust puffs remain up to 8.9 m and none are left at 9.1 m.
    struct Case { float phaseTime, altitude; bool plume; float plumeAlpha; int dust; } cases[] = {
        {0.0f, 0.0f, false, 0.0f, 0},       {0.275f, 0.0f, true, 0.45f, 8},  {0.55f, 0.0f, true, 0.9f, 8},
        {2.0f, 5.0f, true, 0.9f, 8},        {3.0f, 8.9f, true, 0.9f, 8},     {3.1f, 9.1f, true, 0.9f, 0},
    };
    for (const Case &c : cases) {
        launch.phaseTime = c.phaseTime;
        launch.altitude = c.altitude;
        Vector3 look = {base.x, base.y + c.altitude, base.z};
        ShipFramePlan plan = ShipPlanFrame(launch, CameraAt(look, 20.0f), 640, 360);
        EXPECT_EQ(plan.plume, c.plume) << c.phaseTime;
        EXPECT_EQ(plan.dustCount, c.dust) << c.altitude;
        // The launch view has its smoke set to 0, so no smoke puffs are expected.
        EXPECT_EQ(plan.smokeCount, 0);
        for (int i = 0; i < plan.billboardCount; i++) {
            // Only plume billboards have their tint alpha checked; the other billboards are
            // ignored here.
            if (plan.billboards[i].mode == SHIP_EFFECT_PLUME) {
                EXPECT_NEAR(plan.billboards[i].tint.w, c.plumeAlpha, 1e-5f);
            }
        }
    }
}

TEST(ShipPlan, InViewTestSidesAndBehind)
{
    FollowCamera camera = CameraAt({0.0f, 0.0f, 0.0f}, 20.0f);
    // 20 m of view height at 16:9: 17.8 m to each side along the camera's right axis.
    Vector3 centre = camera.target;
    // With radius 1 the sphere's near edge lies at 17.5 m, inside the 17.8 m edge, while at 19 m
    // it lies at 18 m, outside; vertically, 10.9 m passes and 11.1 m fails against the 10 m half
    // height.
    EXPECT_TRUE(ShipSphereInView(camera, 640, 360, centre + camera.right * 18.5f, 1.0f));
    EXPECT_FALSE(ShipSphereInView(camera, 640, 360, centre + camera.right * 19.0f, 1.0f));
    EXPECT_TRUE(ShipSphereInView(camera, 640, 360, centre + camera.up * 10.9f, 1.0f));
    EXPECT_FALSE(ShipSphereInView(camera, 640, 360, centre + camera.up * 11.1f, 1.0f));
    // A sphere behind the camera, and any sphere in a viewport of zero width, is never in view.
    EXPECT_FALSE(ShipSphereInView(camera, 640, 360, camera.position - camera.forward * 2.0f, 1.0f));
    EXPECT_FALSE(ShipSphereInView(camera, 0, 360, centre, 1.0f));
}

TEST(ShipRenderer, CreateWithoutAWindowFailsCleanlyAndReleaseIsSafe)
{
    LogCapture log;
    ShipRenderer renderer{};
    // Release must accept a zeroed renderer that was never created.
    ShipRendererRelease(renderer);   // before create
    EXPECT_FALSE(ShipRendererCreate(renderer));
    EXPECT_FALSE(renderer.ready);
    EXPECT_EQ(log.count(LOG_ERROR), 1);
    bool named = false;
    for (const LogLine &l : log.lines())
        if (l.level == LOG_ERROR && l.text == "Ship shader compilation/link, required uniforms, or immutable mesh upload failed.") named = true;
    EXPECT_TRUE(named);
    // Releasing twice is allowed and leaves the material maps null.
    ShipRendererRelease(renderer);
    ShipRendererRelease(renderer);
    EXPECT_EQ(renderer.material.maps, nullptr);
    // A renderer that is not ready never asks for a prepass, even for a wreck whose plan would
    // want one.
    EXPECT_FALSE(ShipNeedsPrepass(renderer, WreckAt({0.0f, 0.0f, 0.0f}), CameraAt({0.0f, 0.0f, 0.0f}, 20.0f), 640, 360));
}
