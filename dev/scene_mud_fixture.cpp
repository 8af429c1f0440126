// Hand-packed mudlings for the renderer's developer checks and captures.
//
// Index
//   [SECTION] Helpers
//   [SECTION] Creatures
//   [SECTION] Effects and wounds
//   [SECTION] Tile masks
#include "dev/scene_mud_fixture.h"

#include "common/maths.h"
#include "mud/mud_pool.h"
#include "world/terrain.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

// [SECTION] Helpers

static constexpr float UNIT_SIZE = MUD_UNIT_SIZE;
static const Vector3 BUN_REST = {1.13f, 0.68f, 1.03f};

static Vector4 V4(Vector3 v, float w) { return {v.x, v.y, v.z, w}; }
static Vector3 XYZ(Vector4 v) { return {v.x, v.y, v.z}; }
static Vector3 Sideways(float yaw) { return {std::cos(yaw), 0.0f, -std::sin(yaw)}; }
static Vector3 Forward(float yaw) { return {std::sin(yaw), 0.0f, std::cos(yaw)}; }
static float Frac(float x) { return x - std::floor(x); }

// Zeroes every field, so anything left unset reads as zero, and later code treats zero as absent:
// for example a zero mudCorpseBase.z skips the corpse marks in the tile pass, and a zero
// mudWalkers.w decodes to partner -1.
void SceneMudFixtureReset(SceneMudFixture &f, bool terrain)
{
    memset(&f, 0, sizeof(f));
    f.terrain = terrain;
}

// With terrain off, every placement in this file rests on a flat ground at height 0.
float SceneMudFixtureGround(const SceneMudFixture &f, float x, float z)
{
    return f.terrain ? TerrainBaseHeight(x, z) : 0.0f;
}

// Slots are handed out in order, and count never passes MUD_POSE_SLOTS; every creator returns -1
// when none are left.
static int NewSlot(SceneMudFixture &f)
{
    if (f.count >= MUD_POSE_SLOTS) return -1;
    return f.count++;
}

// Body, shape, states and patch of a formed creature standing at its spawn point.
static void PackBody(SceneMudFixture &f, int s, Vector3 centre, float drawRadius, Vector3 scale, float yaw, float phase)
{
    // The xyz is the centre and w the draw radius, which the tile pass multiplies to size the
    // body's marks.
    f.a.mudBodies[s] = V4(centre, drawRadius);
    f.a.mudShapes[s] = V4(scale, yaw);
    // Callers that should show no eyes or hide the body later zero .y, as Fusion and Birth do.
    f.a.mudStates[s] = {0.0f, 1.0f, 1.0f, phase};
    f.a.mudPatches[s] = {centre.x, centre.z, 0.0f, 1.0f};
    // The burst is kept at least 0.08 above zero. A w of 10 keeps it out of the tile marks,
    // because with zero impacts the burst is marked only while w < 0.48.
    f.a.mudBursts[s] = {centre.x, std::fmax(centre.y, 0.08f), centre.z, 10.0f};
    // Walker fields: x flags legs (over 0.001), y is the screen bound, z is cleared when the body
    // is drawn through something else, and w holds a merge partner's slot plus one.
    f.b.mudWalkers[s] = {0.0f, 0.0f, 1.0f, 0.0f};
}

static float Distance(Vector3 a, Vector3 b) { return Vector3Length(Vector3Subtract(a, b)); }

// The walking leg pose of a creature of body radius R and drawing radius S, fully grown.
static void PackLegs(SceneMudFixture &f, int s, Vector3 position, float yaw, float R, float S, float g, float gait)
{
    // The leg joint radius shrinks with g, from 0.31R for a walker (g = 0) to 0.24R for a golem (g
    // = 1).
    float radius = (0.31f - 0.07f * g) * R;
    Vector3 side = Sideways(yaw), fwd = Forward(yaw);
    // The bound starts at 1.8R and grows below to enclose every joint.
    float bound = 1.8f * R;
    for (int leg = 0; leg < 2; leg++) {
        float sigma = leg == 0 ? -1.0f : 1.0f;
        // The two legs run half a gait cycle apart, so one swings while the other is planted.
        float c = Frac(gait + 0.5f * (float)leg);
        float forward, lift;
        // Stance takes 58% of the cycle: the foot slides from +0.38R to -0.38R on the ground, and
        // at c = 0.29 it is right under the body (forward 0).
        if (c < 0.58f) {
            forward = 0.38f - 0.76f * c / 0.58f;
            lift = 0.0f;
        } else {
            // Swing takes the remaining 42%: w runs from 0 to 1, the foot eases back to +0.38R,
            // and the lift peaks at 0.26R when w = 0.5.
            float w = (c - 0.58f) / 0.42f;
            forward = 0.76f * Smoothstep(w) - 0.38f;
            lift = 0.26f * R * std::sin(PI * w);
        }
        // The foot's sideways offset is 0.7R for a walker and 0.49R for a golem.
        float footSide = sigma * (0.7f - 0.21f * g) * R;
        Vector3 foot = Vector3Add(position, Vector3Add(Vector3Scale(fwd, forward * R), Vector3Scale(side, footSide)));
        // The foot sphere's centre sits 0.85 of its radius above the local ground, so it sinks
        // slightly into the ground.
        foot.y = SceneMudFixtureGround(f, foot.x, foot.z) + 0.85f * radius + lift;
        // The hip's sideways offset blends from 0.46S at g = 0 to 0.39R at g = 1, and a golem's
        // hip is also pulled back 0.07R.
        Vector3 hip = Vector3Add(position, Vector3Subtract(Vector3Scale(side, sigma * ((0.39f * R - 0.46f * S) * g + 0.46f * S)),
                                                           Vector3Scale(fwd, 0.07f * R * g)));
        hip.y = position.y + 0.03f * S - 1.1f * R * g;
        Vector3 under = Vector3Add(position, Vector3Scale(side, footSide));
        // The knee starts beside the body and is pushed 35% of the way toward the foot's offset
        // from the point under the hip line.
        Vector3 knee = Vector3Add(Vector3Add(position, Vector3Scale(side, (0.76f - 0.24f * g) * sigma * R)),
                                  Vector3Scale(Vector3Subtract(foot, under), 0.35f));
        knee.y = hip.y - (0.16f + 0.39f * g) * S;
        // At g = 1 the knee becomes the hip-to-foot midpoint, so golem legs are drawn straight.
        knee = Vector3Lerp(knee, Vector3Lerp(hip, foot, 0.5f), g);
        // Each slot owns two leg entries, at 2s and 2s + 1.
        f.a.mudLegHips[2 * s + leg] = V4(hip, radius);
        f.a.mudLegKnees[2 * s + leg] = V4(knee, radius);
        f.a.mudLegFeet[2 * s + leg] = V4(foot, radius);
        // Each joint's distance plus 1.6 radii keeps the whole limb inside the bound.
        for (Vector3 joint : {hip, knee, foot}) bound = std::fmax(bound, Distance(joint, position) + 1.6f * radius);
    }
    // Setting x marks the slot as legged for the tile pass, which then covers each foot's shadow
    // and the full bound.
    f.b.mudWalkers[s].x = 1.0f;
    f.b.mudWalkers[s].y = bound + 0.16f;
}

// [SECTION] Creatures

// A formed creature of `mass` clods at unit size standing at ground point (x, z), by the pool's
// own growth and rest rules: its rest shape and the centre at its rest height.
struct FormedBody {
    MudSlot slot;
    Vector3 shape;
    Vector3 centre;
};

static FormedBody Formed(const SceneMudFixture &f, float x, float z, float mass)
{
    FormedBody b{};
    MudFormBody(b.slot, mass, UNIT_SIZE);
    b.shape = MudRestShape(b.slot);
    // The centre height comes from the pool's rest-height rule applied to the ground under (x, z),
    // so a fixture creature sits where the pool would settle it.
    b.centre = {x, MudRestHeightOn(b.slot, b.shape.y, SceneMudFixtureGround(f, x, z)), z};
    return b;
}

int SceneMudFixtureBun(SceneMudFixture &f, float x, float z, float mass, float yaw, float phase)
{
    int s = NewSlot(f);
    if (s < 0) return -1;
    FormedBody b = Formed(f, x, z, mass);
    PackBody(f, s, b.centre, MudBodyScale(b.slot), b.shape, yaw, phase);
    return s;
}

int SceneMudFixtureWalker(SceneMudFixture &f, float x, float z, float mass, float yaw, float phase, float gait)
{
    int s = NewSlot(f);
    if (s < 0) return -1;
    FormedBody b = Formed(f, x, z, mass);
    float R = MudBodyRadius(b.slot), S = MudBodyScale(b.slot);
    PackBody(f, s, b.centre, S, b.shape, yaw, phase);
    // g = 0 gives the walker leg pose. The golem calls the same function with g = 1.
    PackLegs(f, s, b.centre, yaw, R, S, 0.0f, gait);
    return s;
}

int SceneMudFixtureGolem(SceneMudFixture &f, float x, float z, float mass, float yaw, float phase, float gait)
{
    int s = NewSlot(f);
    if (s < 0) return -1;
    FormedBody body = Formed(f, x, z, mass);
    float R = MudBodyRadius(body.slot), S = MudBodyScale(body.slot);
    Vector3 p = body.centre;
    PackBody(f, s, p, S, body.shape, yaw, phase);
    PackLegs(f, s, p, yaw, R, S, 1.0f, gait);

    // The arm pose at rest with the walking swing, no spring lag.
    float a = std::sin(1.37f * phase + 0.91f), b = std::sin(0.83f * phase + 2.1f), c = 0.5f + 0.5f * std::sin(0.71f * phase + 1.6f);
    Vector3 side = Sideways(yaw), fwd = Forward(yaw);
    // sx and fz are offsets in units of R along the side and forward axes. y is an absolute
    // height.
    auto at = [&](float sx, float fz, float y) {
        Vector3 q = Vector3Add(p, Vector3Add(Vector3Scale(side, sx * R), Vector3Scale(fwd, fz * R)));
        q.y = y;
        return q;
    };
    Vector3 torso = at(0.04f * a, 0.025f * b - 0.08f, p.y - (0.65f + 0.025f * c) * R);
    Vector3 radii = {(0.62f + 0.022f * std::sin(1.91f * phase + 0.35f)) * R, (0.79f + 0.016f * c) * R, (0.55f + 0.022f * b) * R};
    // A w of 1 flags the golem torso. The tile pass checks that w is over 0.001 before covering
    // the golem's bound and shadow.
    f.b.mudGolemBodies[s] = V4(torso, 1.0f);
    f.b.mudGolemShapes[s] = V4(radii, 0.0f);
    float armRadius = 0.25f * R;
    // The length of the radii vector bounds the torso ellipsoid from its own centre. Adding the
    // torso's offset from p bounds it from the body centre.
    float bound = Vector3Length(radii) + Distance(torso, p);
    for (int arm = 0; arm < 2; arm++) {
        float sigma = arm == 0 ? -1.0f : 1.0f;
        float e = std::sin(1.17f * phase + 2.3f * (float)arm + 0.4f);
        // A full 2π per gait unit, half a cycle apart, makes each arm swing opposite to the other.
        float swing = std::sin(2.0f * PI * (gait + 0.5f * (float)arm));
        Vector3 shoulder = at((0.62f + 0.018f * e) * sigma + 0.035f * a, 0.028f * sigma * b - 0.12f,
                              p.y - (0.035f * sigma * a + 0.48f + 0.012f * c) * R);
        Vector3 elbow = at((1.29f + 0.04f * e) * sigma + 0.018f * a, 0.035f * e - 0.04f + 0.1f * swing,
                           p.y - (0.04f * sigma * a + 0.98f) * R);
        Vector3 hand = at(sigma * (1.22f + 0.018f * e), 0.025f * sigma * b + 0.21f + 0.25f * swing,
                          p.y - (0.028f * sigma * a + 1.25f) * R);
        f.b.mudArmShoulders[2 * s + arm] = V4(shoulder, armRadius);
        f.b.mudArmElbows[2 * s + arm] = V4(elbow, armRadius);
        f.b.mudArmHands[2 * s + arm] = V4(hand, armRadius);
        for (Vector3 joint : {shoulder, elbow, hand}) bound = std::fmax(bound, Distance(joint, p) + 1.65f * armRadius);
    }
    // The larger of the leg bound and the arm bound is kept, with a 0.2 margin.
    f.b.mudWalkers[s].y = std::fmax(f.b.mudWalkers[s].y, bound + 0.2f);
    return s;
}

int SceneMudFixtureBirth(SceneMudFixture &f, float x, float z, float t, float phase)
{
    int s = NewSlot(f);
    if (s < 0) return -1;
    float R = UNIT_SIZE;
    float ground = SceneMudFixtureGround(f, x, z);
    // A negative t is the buried stage. -t, capped at 1, grows a mound over a body hidden one unit
    // below ground and flattened to 0.01 in y, with its eyes and drawing switched off.
    if (t < 0.0f) {
        float tb = std::fmin(-t, 1.0f);
        float mound = (0.07f * std::sin(22.0f * tb) + 1.0f) * Smoothstep(tb) * 0.38f;
        PackBody(f, s, {x, ground - R, z}, R, {1.0f, 0.01f, 1.0f}, 0.0f, phase);
        f.a.mudStates[s].y = 0.0f;
        f.a.mudPatches[s] = {x, z, mound, 0.0f};
        f.b.mudWalkers[s].z = 0.0f;   // buried: only the mound shows
        return s;
    }
    // From here t in [0, 1] is the emergence. At t = 0.5, arc = 1 lifts the centre 1.25 above its
    // rest path. By t = 1 the arc is back to about zero and the centre rests at 0.68R above
    // ground.
    t = std::fmin(t, 1.0f);
    float g = Smoothstep(5.0f * t), arc = std::sin(PI * t);
    Vector3 centre = {x, ground - (1.0f - g) * 0.2f * R + 0.68f * R * g + 1.25f * arc, z};
    // The width goes from 0.9 at t = 0 to 0.86 at t = 0.5, then to 1.12 at t = 1.
    float sx = 0.9f - 0.15f * arc + 0.22f * t;
    Vector3 scale = {sx, 0.55f * Smoothstep(4.0f * t) + 0.6f - 0.42f * t, sx};
    float emergence = Smoothstep(3.0f * t);
    PackBody(f, s, centre, R, scale, 0.0f, phase);
    // State x starts at 0.22 and fades to 0 by t = 0.48, then stays 0.
    f.a.mudStates[s].x = t < 0.48f ? (1.0f - Smoothstep(t / 0.48f)) * 0.22f : 0.0f;
    f.a.mudStates[s].y = Smoothstep(5.0f * (t - 0.12f));
    // The mound height 0.38 shrinks as the emergence rises, and w carries the emergence itself.
    f.a.mudPatches[s] = {x, z, (1.0f - emergence) * 0.38f, emergence};
    return s;
}

int SceneMudFixtureCrater(SceneMudFixture &f, float x, float z)
{
    int s = NewSlot(f);
    if (s < 0) return -1;
    // Only the patch and the burst are set, so body, shape and walker fields keep the zeros from
    // Reset.
    f.a.mudPatches[s] = {x, z, 0.0f, 1.0f};
    f.a.mudBursts[s].w = 10.0f;
    return s;
}

int SceneMudFixtureFusion(SceneMudFixture &f, float x, float z, float mA, float mB, float s)
{
    int A = NewSlot(f);
    if (A < 0) return -1;
    int B = NewSlot(f);
    // When only one slot is left, the first slot is given back, so a failed call leaves count
    // unchanged.
    if (B < 0) {
        f.count--;
        return -1;
    }
    float size3 = UNIT_SIZE * UNIT_SIZE * UNIT_SIZE;
    // Volumes are clods times size cubed. rA is the cube root of A's volume plus the share s of B
    // already absorbed, and rB is the cube root of what remains of B. With s = 0, rA = RA and rB =
    // RB. With s = 1, rA = cbrt(V) and rB = 0.
    float VA = mA * size3, VB = mB * size3, V = VA + VB;
    float rA = std::cbrt(VA + s * VB), rB = std::cbrt((1.0f - s) * VB);
    float RA = std::cbrt(VA), RB = std::cbrt(VB);
    Vector3 startA = {x - 0.55f * RA, 0.0f, z}, startB = {x + 0.55f * RB + 0.5f * RA, 0.0f, z + 0.2f};
    startA.y = SceneMudFixtureGround(f, startA.x, startA.z) + RA * BUN_REST.y - 0.025f;
    startB.y = SceneMudFixtureGround(f, startB.x, startB.z) + RB * BUN_REST.y - 0.025f;
    // The meeting point is weighted by volume. Lerping by VB / V lands closer to the larger body:
    // with equal masses it is the midpoint.
    Vector3 C = Vector3Lerp(startA, startB, VB / V);
    // The merged centre's height uses the radius of the combined volume.
    C.y = SceneMudFixtureGround(f, C.x, C.z) + BUN_REST.y * std::cbrt(V) - 0.025f;
    // Both bodies slide toward C by s, so at s = 1 they coincide.
    Vector3 pA = Vector3Lerp(startA, C, s), pB = Vector3Lerp(startB, C, s);
    PackBody(f, A, pA, rA, BUN_REST, 0.3f, 3.7f);
    PackBody(f, B, pB, rB, BUN_REST, -0.8f, 11.2f);
    f.a.mudStates[B].y = 0.0f;    // absorbed: no eyes of its own
    f.b.mudWalkers[B].z = 0.0f;   // drawn through its absorber
    // The partner is stored as B + 1, so the zero left by Reset decodes to -1 (no partner) in the
    // tile pass.
    f.b.mudWalkers[A].w = (float)B + 1.0f;
    // A carries B's pose as its merge body, and its bound is the distance between the two centres.
    f.a.mudMergeBodies[A] = V4(pB, rB);
    f.a.mudMergeShapes[A] = V4(BUN_REST, -0.8f);
    f.b.mudWalkers[A].y = Distance(pA, pB);
    return A;
}

int SceneMudFixtureCorpse(SceneMudFixture &f, float x, float z, float mass, float t, bool split, float nx, float nz)
{
    int s = SceneMudFixtureBun(f, x, z, mass, 0.4f, 5.3f);
    if (s < 0) return -1;
    // R is the bun's draw radius as set by PackBody.
    float R = f.a.mudBodies[s].w;
    float length = std::sqrt(nx * nx + nz * nz);
    // The split direction is normalised in the ground plane and falls back to +x when it is near
    // zero.
    Vector3 n = length > 1e-6f ? Vector3{nx / length, 0.0f, nz / length} : Vector3{1.0f, 0.0f, 0.0f};
    Vector3 c = XYZ(f.a.mudBodies[s]);
    float ground = SceneMudFixtureGround(f, x, z);
    // When split, the halves separate to 0.55R over the first 0.28 of t.
    float separation = split ? Smoothstep(t / 0.28f) * R * 0.55f : 0.0f;
    // Compression is 1 until t passes 0.12. When Smoothstep's argument reaches 1 (t = 1.2),
    // compression bottoms out at 0.018, and the tile pass scales the height above ground by this
    // factor.
    float compression = 1.0f - 0.982f * Smoothstep((t - 0.12f) / 1.08f);
    f.a.mudStates[s].y = 0.0f;
    f.b.mudCorpseMotion[s] = {n.x, n.z, separation, compression};
    // z = 1 flags the corpse for the tile pass, and w records whether it is split.
    f.b.mudCorpseBase[s] = {ground, ground, 1.0f, split ? 1.0f : 0.0f};
    // The plane passes through the body centre with normal n: n·p + w is zero at c.
    f.b.mudCorpsePlanes[s] = V4(n, -Vector3DotProduct(n, c));
    // Corners of the frozen silhouette's box, lobes included.
    float corner = Vector3Length({1.22f * R, 0.68f * R, 1.11f * R});
    f.b.mudWalkers[s].y = corner + separation + 0.2f;
    return s;
}

int SceneMudFixturePuddle(SceneMudFixture &f, float x, float z, float yaw)
{
    int s = NewSlot(f);
    if (s < 0) return -1;
    float R = UNIT_SIZE;
    float ground = SceneMudFixtureGround(f, x, z);
    // A flat disc with a y scale of 0.1, centred just above the ground.
    PackBody(f, s, {x, ground + 0.1f * R - 0.02f, z}, R, {2.18f, 0.1f, 1.78f}, yaw, 2.9f);
    f.a.mudStates[s].y = 0.0f;
    // The ground's slope by central differences 0.1 m either side.
    f.b.mudGolemShapes[s] = {(SceneMudFixtureGround(f, x + 0.1f, z) - SceneMudFixtureGround(f, x - 0.1f, z)) / 0.2f, 0.0f,
                             (SceneMudFixtureGround(f, x, z + 0.1f) - SceneMudFixtureGround(f, x, z - 0.1f)) / 0.2f, 0.0f};
    return s;
}

int SceneMudFixtureRoller(SceneMudFixture &f, float x, float z, float radius, float roll)
{
    int s = NewSlot(f);
    if (s < 0) return -1;
    // The scale wobbles with the roll angle, and the centre rises by scale.y × radius so the
    // bottom stays on the ground.
    Vector3 scale = {1.0f + 0.07f * std::sin(roll), 1.0f + 0.065f * std::cos(roll), 1.0f - 0.05f * std::sin(roll)};
    PackBody(f, s, {x, SceneMudFixtureGround(f, x, z) + scale.y * radius, z}, radius, scale, 0.24f * roll, 17.0f);
    f.a.mudStates[s].y = 0.0f;
    // Mark keeps this w when it rewrites the other specials.
    f.b.mudSpecials[s].w = 1.0f;
    return s;
}

// [SECTION] Effects and wounds

void SceneMudFixtureMark(SceneMudFixture &f, int slot, Vector3 offset, float kind, float since, float flash, float special)
{
    if (slot < 0 || slot >= f.count) return;
    // The scar is placed relative to the body's current centre, so it should be set after any call
    // that moves the body, such as Dash.
    f.b.mudBossScars[slot] = V4(Vector3Add(XYZ(f.a.mudBodies[slot]), offset), kind);
    f.b.mudSpecials[slot] = {flash, since, special, f.b.mudSpecials[slot].w};
}

// First time a drop leaving `from` with velocity v has its bottom (radius r) at the ground.
static float LandingTime(const SceneMudFixture &f, Vector3 from, Vector3 v, float r)
{
    // Steps of 2 ms up to 4 s under 9.8 m/s² gravity; once the bottom is at or below ground, 20
    // halvings narrow the crossing within that step.
    float prev = 0.0f;
    for (int i = 1; i <= 2000; i++) {
        float t = 0.002f * (float)i;
        float y = from.y + v.y * t - 4.9f * t * t - r;
        if (y <= SceneMudFixtureGround(f, from.x + v.x * t, from.z + v.z * t)) {
            float lo = prev, hi = t;
            for (int k = 0; k < 20; k++) {
                float mid = 0.5f * (lo + hi);
                float ym = from.y + v.y * mid - 4.9f * mid * mid - r;
                if (ym <= SceneMudFixtureGround(f, from.x + v.x * mid, from.z + v.z * mid)) hi = mid;
                else lo = mid;
            }
            // hi is always a time at or below ground. A drop that starts below ground reports
            // about 0.002 or less.
            return hi;
        }
        prev = t;
    }
    // A drop that never lands within the 4 s window reports 4.
    return 4.0f;
}

void SceneMudFixtureLanding(SceneMudFixture &f, int slot, float since)
{
    if (slot < 0 || slot >= f.count) return;
    Vector3 touchdown = XYZ(f.a.mudBodies[slot]);
    // The touchdown point is raised to at least 0.08, matching the floor in PackBody.
    touchdown.y = std::fmax(touchdown.y, 0.08f);
    f.a.mudBursts[slot] = V4(touchdown, since);
    float phase = f.a.mudStates[slot].w;
    float times[4];
    for (int j = 0; j < 4; j++) {
        // Four drops seeded from the body's phase, 13.71 apart. Each drop gets a horizontal speed
        // of 1.1–1.9, an upward speed of 2.0–3.4 and a radius of 0.055–0.1.
        float seed = phase + 13.71f * (float)j;
        float angle = 4.18f * seed, speed = 1.1f + 0.8f * Frac(seed);
        Vector3 v = {std::cos(angle) * speed, 2.0f + 1.4f * Frac(3.1f * seed), std::sin(angle) * speed};
        times[j] = LandingTime(f, touchdown, v, 0.055f + 0.045f * Frac(7.3f * seed));
    }
    // After 1.7 s the impacts are zeroed. Then the last landing is 0, and the tile pass marks the
    // burst only while since < 0.48.
    f.a.mudImpacts[slot] = since < 1.7f ? Vector4{times[0], times[1], times[2], times[3]} : Vector4{};
}

void SceneMudFixtureDash(SceneMudFixture &f, int slot, Vector3 from, Vector3 to, float elapsed)
{
    if (slot < 0 || slot >= f.count) return;
    float R = f.a.mudBodies[slot].w;
    // Both endpoints are put at the dash's resting centre height above their own ground.
    from.y = SceneMudFixtureGround(f, from.x, from.z) + R * 0.58f - 0.025f;
    to.y = SceneMudFixtureGround(f, to.x, to.z) + R * 0.58f - 0.025f;
    float length = Distance(from, to);
    // The dash moves at 10.5 units per second with a floor of 0.08 s; a 5.25-unit dash lasts 0.5
    // s.
    float duration = std::fmax(length / 10.5f, 0.08f);
    float t = ClampSafe(elapsed / duration, 0.0f, 1.0f);
    Vector3 p = Vector3Lerp(from, to, t);
    // w peaks mid-dash. The body is then stretched from 1.53 to 1.70 along its heading, slightly
    // narrowed and flattened, and lifted by 0.11.
    float w = std::sin(PI * t);
    // atan2(dx, dz) makes Forward(yaw) point from `from` toward `to`.
    float yaw = std::atan2(to.x - from.x, to.z - from.z);
    Vector3 scale = {0.88f - 0.06f * w, 0.58f - 0.05f * w, 1.53f + 0.17f * w};
    p.y = SceneMudFixtureGround(f, p.x, p.z) + R * scale.y - 0.025f + 0.11f * w;
    f.a.mudBodies[slot] = V4(p, R);
    f.a.mudShapes[slot] = V4(scale, yaw);
    f.a.mudDashStarts[slot] = V4(from, elapsed);
    f.a.mudDashEnds[slot] = V4(to, duration);
    Vector3 dir = Vector3Normalize(Vector3Subtract(to, from));
    dir.y = 0.0f;
    // right is dir turned a quarter turn in the ground plane. For dir = +z it is +x, the same as
    // Sideways(0).
    Vector3 right = {dir.z, 0.0f, -dir.x};
    float phase = f.a.mudStates[slot].w;
    float times[6] = {};
    for (int j = 0; j < 6; j++) {
        // Splashes leave every 0.08 s from 0.03 s on, and any due after the dash ends are skipped
        // with their time left 0. A 0.2 s dash emits three, at 0.03, 0.11 and 0.19.
        float emit = 0.03f + 0.08f * (float)j;
        if (emit >= duration) break;
        // Splashes alternate sides, start 0.65R off the path and 0.18 above the ground, and are
        // thrown backward and outward.
        float side = j % 2 == 0 ? -1.0f : 1.0f;
        float seed = phase + 11.31f * (float)j;
        float r = 0.045f + 0.025f * Frac(7.3f * seed);
        Vector3 start = Vector3Add(Vector3Lerp(from, to, emit / duration), Vector3Scale(right, side * 0.65f * R));
        start.y = SceneMudFixtureGround(f, start.x, start.z) + 0.18f;
        Vector3 v = Vector3Add(Vector3Scale(dir, -0.65f), Vector3Scale(right, side * (1.7f + 0.6f * Frac(seed))));
        v.y = 1.8f + 0.7f * Frac(3.1f * seed);
        times[j] = LandingTime(f, start, v, r);
    }
    // The six landing times are split across two vectors, four and two.
    f.a.mudDashImpactsA[slot] = {times[0], times[1], times[2], times[3]};
    f.a.mudDashImpactsB[slot] = {times[4], times[5], 0.0f, 0.0f};
}

void SceneMudFixtureCavity(SceneMudFixture &f, int slot, int k, Vector3 offset, float radius)
{
    // Each body has two wound entries, and k must be 0 or 1. The offset is relative to the body
    // centre.
    if (slot < 0 || slot >= f.count || k < 0 || k > 1) return;
    f.b.mudWounds[2 * slot + k] = V4(Vector3Add(XYZ(f.a.mudBodies[slot]), offset), radius);
}

void SceneMudFixtureCut(SceneMudFixture &f, int slot, float nx, float nz, float distance)
{
    if (slot < 0 || slot >= f.count) return;
    float length = std::sqrt(nx * nx + nz * nz);
    // The negated test also rejects a NaN length.
    if (!(length > 1e-6f)) return;
    Vector3 n = {nx / length, 0.0f, nz / length};
    // At the body centre n·p + w equals -distance, so the cut plane lies `distance` along n from
    // the centre.
    f.b.mudCutPlanes[slot] = V4(n, -Vector3DotProduct(n, XYZ(f.a.mudBodies[slot])) - distance);
    f.b.mudCutStates[slot] = {1.0f, 0.0f, 0.0f, 0.0f};
}

void SceneMudFixtureChunk(SceneMudFixture &f, int slot, int k, Vector3 position, float radius)
{
    if (slot < 0 || slot >= f.count || k < 0 || k > 1) return;
    // Unlike a wound, a chunk's position is absolute, not an offset from the body.
    f.b.mudDamageChunks[2 * slot + k] = V4(position, radius);
}

// [SECTION] Tile masks

struct TileFrame {
    Vector3 position, right, up;
    float W, H;
};

// Projects a point onto height 0 along a fixed slant: (0, 10, 0) maps to (1.2, 0, -0.8). The
// projection ignores terrain height.
static Vector3 ShadowPoint(Vector3 p) { return {p.x + 0.12f * p.y, 0.0f, p.z - 0.08f * p.y}; }

static void Mark(SceneMudFixture &f, const TileFrame &frame, int slot, Vector3 p, float r)
{
    // Zero, negative or NaN radii and non-finite points are skipped.
    if (!(r > 0.0f) || !IsFinite(p)) return;
    Vector3 d = Vector3Subtract(p, frame.position);
    // u and v run from 0 to 1 across the view when the point lies within the frame's width W and
    // height H.
    float u = Vector3DotProduct(d, frame.right) / frame.W + 0.5f;
    float v = Vector3DotProduct(d, frame.up) / frame.H + 0.5f;
    // The grid is 16 columns by 9 rows. Clamping the scaled value before the int conversion keeps
    // huge coordinates in range, and the second clamp maps it to a valid cell.
    int c0 = ClampInt((int)std::floor(ClampSafe((u - r / frame.W) * 16.0f, -1.0f, 17.0f)), 0, 15);
    int c1 = ClampInt((int)std::floor(ClampSafe((u + r / frame.W) * 16.0f, -1.0f, 17.0f)), 0, 15);
    int r0 = ClampInt((int)std::floor(ClampSafe((v - r / frame.H) * 9.0f, -1.0f, 10.0f)), 0, 8);
    int r1 = ClampInt((int)std::floor(ClampSafe((v + r / frame.H) * 9.0f, -1.0f, 10.0f)), 0, 8);
    // A circle whose box lies wholly outside the view marks nothing, even though the clamps above
    // would pull its cells to an edge.
    if ((u + r / frame.W) < 0.0f || (u - r / frame.W) > 1.0f || (v + r / frame.H) < 0.0f || (v - r / frame.H) > 1.0f) return;
    for (int row = r0; row <= r1; row++)
        for (int col = c0; col <= c1; col++) f.tiles[row * 16 + col][slot / 32] |= (int)(1u << (slot % 32));
}

void SceneMudFixtureTiles(SceneMudFixture &f, const FollowCamera &camera, float aspect)
{
    // The tiles are cleared first, so each call reflects only the current poses. Call this before
    // SceneMudFixtureView copies them.
    memset(f.tiles, 0, sizeof(f.tiles));
    TileFrame frame = {camera.position, camera.right, camera.up, camera.viewHeight * aspect, camera.viewHeight};
    for (int s = 0; s < f.count; s++) {
        Vector3 c = XYZ(f.a.mudBodies[s]);
        float R = f.a.mudBodies[s].w;
        float bound = f.b.mudWalkers[s].y;
        Vector4 base = f.b.mudCorpseBase[s];
        if (base.z > 0.5f) {
            Vector3 cc = c;
            // A corpse's height above its base is scaled by its compression before its bound and
            // shadow are marked.
            cc.y = (c.y - base.x) * f.b.mudCorpseMotion[s].w + base.y;
            Mark(f, frame, s, cc, bound);
            Mark(f, frame, s, ShadowPoint(cc), bound + 0.1f);
        }
        // Every slot, used or not by a given effect, gets its body, shadow and ground patch
        // marked.
        Mark(f, frame, s, c, 2.5f * R + 0.8f);
        Mark(f, frame, s, ShadowPoint(c), 2.2f * R);
        Vector4 patch = f.a.mudPatches[s];
        Mark(f, frame, s, {patch.x, SceneMudFixtureGround(f, patch.x, patch.y), patch.y}, 1.8f);
        Vector4 burst = f.a.mudBursts[s], landings = f.a.mudImpacts[s];
        float last = std::fmax(std::fmax(landings.x, landings.y), std::fmax(landings.z, landings.w));
        // The burst stays marked until 0.48 s after its last drop lands.
        if (burst.w < last + 0.48f) Mark(f, frame, s, XYZ(burst), 3.2f);
        if (f.b.mudWalkers[s].x > 0.001f) {
            for (int leg = 0; leg < 2; leg++)
                Mark(f, frame, s, ShadowPoint(XYZ(f.a.mudLegFeet[2 * s + leg])), 2.8f * f.a.mudLegFeet[2 * s + leg].w + 0.3f);
            Mark(f, frame, s, c, bound);
        }
        if (f.b.mudGolemBodies[s].w > 0.001f) {
            Mark(f, frame, s, c, bound);
            Mark(f, frame, s, ShadowPoint(c), bound);
        }
        for (int k = 0; k < 2; k++) {
            Vector4 chunk = f.b.mudDamageChunks[2 * s + k];
            if (chunk.w <= 0.0f) continue;
            Mark(f, frame, s, XYZ(chunk), chunk.w + 0.2f);
            Mark(f, frame, s, ShadowPoint(XYZ(chunk)), 1.5f * chunk.w + 0.25f);
        }
        // A stored w of B + 1 decodes back to B, and the zero default gives -1.
        int partner = (int)(f.b.mudWalkers[s].w + 0.5f) - 1;
        if (partner >= 0 && partner < f.count) {
            Vector4 donor = f.a.mudMergeBodies[s];
            Mark(f, frame, s, XYZ(donor), 2.5f * donor.w + 0.8f);
            Mark(f, frame, s, ShadowPoint(XYZ(donor)), 2.2f * donor.w);
            // If the absorbed partner has legs, its own bound is also marked around the donor
            // position.
            if (f.b.mudWalkers[partner].x > 0.001f) {
                Mark(f, frame, s, XYZ(donor), f.b.mudWalkers[partner].y);
                Mark(f, frame, s, ShadowPoint(XYZ(donor)), f.b.mudWalkers[partner].y);
            }
        }
        Vector4 ds = f.a.mudDashStarts[s], de = f.a.mudDashEnds[s];
        // A dash is covered only when its duration is set (PackBody leaves 0, Dash sets at least
        // 0.08) and under 1.6 s has passed, with a circle spanning the whole path.
        if (de.w > 0.03f && ds.w < 1.6f)
            Mark(f, frame, s, Vector3Lerp(XYZ(ds), XYZ(de), 0.5f), 0.5f * Distance(XYZ(ds), XYZ(de)) + 2.2f);
    }
}

void SceneMudFixtureView(const SceneMudFixture &f, SceneView &view)
{
    view.mudCount = f.count;
    memcpy(view.mudTiles, f.tiles, sizeof(view.mudTiles));
    // The view points into f, so f must outlive the view's use, and later pose edits show through.
    // The tiles are a copy, so re-run Tiles and then View after changes.
    view.mudPoseA = &f.a;
    view.mudPoseB = &f.b;
}
