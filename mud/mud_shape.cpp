// Mudling shape: preparation and evaluation of the CPU clay field.
//
// Index
//   [SECTION] Frames and tapers
//   [SECTION] Limbs
//   [SECTION] Preparation
//   [SECTION] Distance
//   [SECTION] Bounds
#include "mud/mud_shape.h"

#include "mud/mud_golem.h"

#include "common/maths.h"
#include "mud/mud_gait.h"
#include "mud/mud_local.h"

#include <cmath>

// [SECTION] Frames and tapers

Vector3 MudShapeToWorld(float yaw, Vector3 local)
{
    // Turns a body-frame offset about the vertical axis by yaw. With yaw at a quarter turn (c = 0,
    // s = 1), local (1, 0, 0) becomes world (0, 0, -1).
    float c = std::cos(yaw), s = std::sin(yaw);
    return {local.x * c + local.z * s, local.y, -local.x * s + local.z * c};
}

// Inverse of MudShapeToWorld: it uses the transposed rotation, so world (0, 0, -1) at a quarter
// turn maps back to (1, 0, 0).
Vector3 MudShapeToBody(float yaw, Vector3 world)
{
    float c = std::cos(yaw), s = std::sin(yaw);
    return {world.x * c - world.z * s, world.y, world.x * s + world.z * c};
}

// Arm radius factor along the limb curve: 1.2 at the shoulder (t = 0), narrowing to 0.7 at t =
// 0.55, then widening to 1.1 at the hand. Both pieces give 0.7 at t = 0.55, so the width has no
// jump there. Its largest value, 1.2, is the width the arm boxes and bounds allow for.
float MudShapeArmTaper(float t)
{
    if (t <= 0.55f) return 1.2f - 0.5f * Smoothstep(t / 0.55f);
    return 0.7f + 0.4f * Smoothstep((t - 0.55f) / 0.45f);
}

// Straight fall from 1.2 at the hip to 0.85 at the foot; the straight golem leg uses the same two
// end factors.
float MudShapeLegTaper(float t) { return 1.2f - 0.35f * t; }

// Same rotation as MudShapeToBody, but with the sine and cosine cached in the shape so field
// queries avoid trig.
static Vector3 ToBody(const MudShape &shape, Vector3 d)
{
    return {d.x * shape.cosYaw - d.z * shape.sinYaw, d.y, d.x * shape.sinYaw + d.z * shape.cosYaw};
}

// Polynomial smooth minimum. When a and b differ by k or more, h clamps to 0 or 1 and the result
// is the plain minimum. When a equals b, h is 0.5 and the result dips k/4 below both, the most it
// ever dips.
static float SmoothMin(float a, float b, float k)
{
    // Flooring k keeps the division below finite when a blend width is zero.
    k = std::fmax(k, MUD_SHAPE_SMIN_MIN);
    float h = ClampSafe(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
    return b + (a - b) * h - k * h * (1.0f - h);
}

// (k0 - 1) k0 / k1 with k0 = |q / r|, k1 = |q / r^2|: close to the true distance near the surface.
float MudShapeEllipsoid(Vector3 q, Vector3 r)
{
    // a is q in unit-sphere coordinates and b divides by the radii once more. For a unit sphere
    // with q = (2, 0, 0), k0 = k1 = 2 and the result is exactly 1.
    Vector3 a = {q.x / r.x, q.y / r.y, q.z / r.z};
    Vector3 b = {a.x / r.x, a.y / r.y, a.z / r.z};
    float k1 = Vector3Length(b);
    // At or very near the centre k1 vanishes, so the depth there is taken as the smallest
    // semi-axis instead of dividing by it.
    if (k1 <= 1e-4f) return -std::fmin(r.x, std::fmin(r.y, r.z));
    float k0 = Vector3Length(a);
    return (k0 - 1.0f) * k0 / k1;
}

// Signed distance to a cone frustum around segment a–b, with radius ra at a and rb at b.
static float TaperedCapsule(Vector3 p, const MudShapeSegment &seg)
{
    Vector3 ab = seg.b - seg.a;
    float length2 = Vector3DotProduct(ab, ab);
    // h is where p projects onto the segment, clamped to its ends. A degenerate segment uses h =
    // 0, which makes the part a sphere of radius ra at a.
    float h = length2 > 1e-12f ? ClampSafe(Vector3DotProduct(p - seg.a, ab) / length2, 0.0f, 1.0f) : 0.0f;
    float d = Vector3Length(p - (seg.a + ab * h)) - (seg.ra + (seg.rb - seg.ra) * h);
    float slope = length2 > 1e-12f ? (seg.rb - seg.ra) / std::sqrt(length2) : 0.0f;
    // Dividing by sqrt(1 + slope²) keeps the value from overstating the distance beside a sloped
    // side. For ra = 0.3 and rb = 0.1 over length 1, the slope is -0.2 and the divisor is about
    // 1.02.
    return d / std::sqrt(1.0f + slope * slope);
}

// [SECTION] Limbs

// The golem arm pose belongs to the golem-arm code; until it is joined here no living body has arms.
bool MudShapeArmPose(const MudSlot &slot, MudArmPose *arms)
{
    bool valid = false;
    *arms = MudGolemArmPose(slot, &valid);
    return valid;
}

// A corpse keeps the limb poses frozen into its wounds and treats a limb as present only while its
// visibility exceeds 0.001. A living slot asks the gait and arm code for live poses instead.
MudShapeLimbs MudShapeLimbsOf(const MudSlot &slot)
{
    MudShapeLimbs limbs{};
    if (slot.state == MUD_CORPSE) {
        limbs.legs = slot.wounds.frozenLegs;
        limbs.arms = slot.wounds.frozenArms;
        limbs.hasLegs = limbs.legs.visibility > 0.001f;
        limbs.hasArms = limbs.arms.visibility > 0.001f;
        return limbs;
    }
    bool valid = false;
    limbs.legs = MudGaitLegPose(slot, &valid);
    limbs.hasLegs = valid;
    limbs.hasArms = MudShapeArmPose(slot, &limbs.arms);
    return limbs;
}

// Places wound k in world space. Parts 1–2 anchor to arm 0–1 and parts 3–4 to leg 0–1, at curve
// parameter at. Any other part, or a part whose limb is absent, anchors at the slot position.
Vector3 MudShapeCavity(const MudSlot &slot, const MudShapeLimbs &limbs, int k, float *radius)
{
    float R = MudBodyRadius(slot);
    Vector4 cavity = slot.wounds.cavities[k];
    int part = slot.wounds.cavityPart[k];
    float at = slot.wounds.cavityAt[k];
    Vector3 anchor = slot.position;
    if ((part == 1 || part == 2) && limbs.hasArms)
        anchor = MudGaitLimbPoint(limbs.arms.shoulder[part - 1], limbs.arms.elbow[part - 1], limbs.arms.hand[part - 1], at);
    if ((part == 3 || part == 4) && limbs.hasLegs)
        anchor = MudGaitLimbPoint(limbs.legs.hip[part - 3], limbs.legs.knee[part - 3], limbs.legs.foot[part - 3], at);
    // The stored offset is in body-radius units, stretched per axis by the slot scale, then turned
    // by yaw.
    Vector3 offset = {cavity.x * R * slot.scale.x, cavity.y * R * slot.scale.y, cavity.z * R * slot.scale.z};
    // The radius follows the cube root of the volume scale, so scale (2, 1, 0.5) leaves it at
    // cavity.w * R. The floor keeps the root positive.
    float volumeScale = std::cbrt(std::fmax(slot.scale.x * slot.scale.y * slot.scale.z, 0.0001f));
    *radius = cavity.w * R * volumeScale;
    return anchor + MudShapeToWorld(slot.yaw, offset);
}

// [SECTION] Preparation

static float Aspect(Vector3 r)
{
    float lo = std::fmin(r.x, std::fmin(r.y, r.z)), hi = std::fmax(r.x, std::fmax(r.y, r.z));
    return lo > 0.0f ? hi / lo : 1.0f;
}

// Fills every field the distance and bounds queries read, from the slot and the given limb poses,
// ignoring corpse settings.
void MudShapePrepareFrozen(const MudSlot &slot, const MudShapeLimbs &limbs, MudShape &shape)
{
    // Resetting first leaves the fields of any absent part (skirt, legs, arms, cut) at their
    // defaults, which the flags then tell queries to skip.
    shape = MudShape{};
    float S = MudBodyScale(slot);
    float R = MudBodyRadius(slot);
    shape.centre = slot.position;
    shape.cosYaw = std::cos(slot.yaw);
    shape.sinYaw = std::sin(slot.yaw);
    // The 0.001 floor stops MudShapeEllipsoid dividing by a zero radius.
    shape.radii = {std::fmax(S * slot.scale.x, 0.001f), std::fmax(S * slot.scale.y, 0.001f),
                   std::fmax(S * slot.scale.z, 0.001f)};

    float walker = Smoothstep(slot.walkerGrowth);
    // The skirt grows in as scale.y rises from 0.14 to 0.42 and fades as walkerGrowth reaches 1.
    shape.skirt = Smoothstep((slot.scale.y - 0.14f) / 0.28f) * (1.0f - walker);
    if (shape.skirt > 0.01f) {
        Vector3 r = shape.radii;
        for (int j = 0; j < 3; j++) {
            // Three lobes a third of a turn apart, rotated by the slot phase, sitting 0.62 of a
            // semi-axis out and half a semi-axis down.
            float a = 2.094f * (float)j + slot.phase;
            Vector3 local = {0.62f * r.x * std::cos(a), -0.5f * r.y, 0.62f * r.z * std::sin(a)};
            shape.lobeCentre[j] = shape.centre + MudShapeToWorld(slot.yaw, local);
        }
        shape.lobeRadii = {0.46f * r.x * shape.skirt, 0.38f * r.y * shape.skirt, 0.46f * r.z * shape.skirt};
        shape.skirtBlend = 0.2f * S * shape.skirt;
    }

    float g = Smoothstep(slot.golemGrowth);
    shape.hasLegs = limbs.hasLegs;
    if (limbs.hasLegs) {
        const MudLegPose &legs = limbs.legs;
        float w = legs.radius * legs.visibility;
        for (int k = 0; k < 2; k++) {
            for (int c = 0; c < 3; c++) {
                // Each leg curve is split into three chords at t = 0, 1/3, 2/3 and 1, each tapered
                // at its own ends.
                float t0 = (float)c / 3.0f, t1 = (float)(c + 1) / 3.0f;
                shape.curved[k][c] = {MudGaitLimbPoint(legs.hip[k], legs.knee[k], legs.foot[k], t0),
                                      MudGaitLimbPoint(legs.hip[k], legs.knee[k], legs.foot[k], t1),
                                      MudShapeLegTaper(t0) * w, MudShapeLegTaper(t1) * w};
            }
            shape.straight[k] = {legs.hip[k], legs.foot[k], 1.2f * w, 0.85f * w};
        }
        shape.legGolem = g;
        // As golemGrowth goes from 0 to 1, the two legs merge less (join 0.55S down to 0.18S) and
        // blend into the body less (0.65S down to 0.2S).
        shape.legJoin = S * (0.55f + (0.18f - 0.55f) * g);
        shape.legBlend = (0.65f - 0.45f * g) * S;
    }

    shape.hasArms = limbs.hasArms;
    if (limbs.hasArms) {
        const MudArmPose &arms = limbs.arms;
        shape.torsoCentre = arms.torsoCentre;
        shape.torsoRadii = {std::fmax(arms.torsoRadii.x, 0.002f), std::fmax(arms.torsoRadii.y, 0.002f),
                            std::fmax(arms.torsoRadii.z, 0.002f)};
        for (int k = 0; k < 2; k++) {
            shape.shoulder[k] = arms.shoulder[k];
            shape.elbow[k] = arms.elbow[k];
            shape.hand[k] = arms.hand[k];
        }
        shape.armWidth = arms.radius * arms.visibility;
        float widest = 1.2f * shape.armWidth;
        for (int k = 0; k < 2; k++) {
            // The limb curve stays inside the box of its three control points.
            Vector3 lo = Vector3Min(shape.shoulder[k], Vector3Min(shape.elbow[k], shape.hand[k]));
            Vector3 hi = Vector3Max(shape.shoulder[k], Vector3Max(shape.elbow[k], shape.hand[k]));
            // Padding by the widest tube radius makes each box contain the whole arm tube, so
            // LivingField can use it to skip distant arms.
            shape.armLo[k] = lo - Vector3{widest, widest, widest};
            shape.armHi[k] = hi + Vector3{widest, widest, widest};
        }
        shape.armBlend = 0.24f * arms.radius;
        shape.golemBlend = 0.2f * S;
    }

    // At most two wound cavities are carved, whatever the wound count says.
    shape.cavityCount = ClampInt(slot.wounds.woundCount, 0, 2);
    for (int k = 0; k < shape.cavityCount; k++) shape.cavityCentre[k] = MudShapeCavity(slot, limbs, k, &shape.cavityRadius[k]);

    if (slot.wounds.planarCut) {
        Vector4 cut = slot.wounds.cutPlane;
        // Dividing the cut normal by the per-axis scale keeps the plane aligned to the stretched
        // body. A zero scale drops that axis.
        Vector3 local = {slot.scale.x != 0.0f ? cut.x / slot.scale.x : 0.0f, 0.0f,
                         slot.scale.z != 0.0f ? cut.z / slot.scale.z : 0.0f};
        Vector3 normal = MudShapeToWorld(slot.yaw, local);
        float length = LengthXZ(normal);
        // A vanishing or non-finite horizontal normal leaves shape.cut false, so no cut is
        // applied. Dividing by length turns the plane value into a horizontal distance.
        if (length >= 1e-5f && IsFinite(length)) {
            shape.cut = true;
            shape.cutNormal = normal * (1.0f / length);
            shape.cutOffset = R * cut.w / length;
        }
    }
    shape.compression = 1.0f;
    float aspect = Aspect(shape.radii);
    if (shape.skirt > 0.01f) aspect = std::fmax(aspect, Aspect(shape.lobeRadii));
    if (shape.hasArms) aspect = std::fmax(aspect, Aspect(shape.torsoRadii));
    // The most elongated ellipsoid sets the steepness. MudShapeColumnInside divides distances by
    // it, so more elongated parts give shorter skips.
    shape.steepness = std::fmax(MUD_SHAPE_STEEPNESS_MIN, 1.2f * aspect);
}

// Corpse preparation builds the frozen shape first, then adds the mapping from the squashed,
// separated pose back into it.
void MudShapePrepare(const MudSlot &slot, const MudShapeLimbs &limbs, MudShape &shape)
{
    MudShapePrepareFrozen(slot, limbs, shape);
    if (slot.state != MUD_CORPSE) return;
    shape.corpse = true;
    shape.split = slot.wounds.split != 0;
    shape.deathPlane = slot.wounds.deathPlane;
    shape.separation = shape.split ? slot.separation : 0.0f;
    // The floor keeps the division by compression in MudShapeDistance finite.
    shape.compression = std::fmax(slot.compression, 0.005f);
    shape.groundFrozen = slot.wounds.groundLevel[0];
    shape.groundCompressed = slot.wounds.groundLevel[1];
}

// [SECTION] Distance

// Distance from p to an axis-aligned box (0 inside).
static float BoxDistance(Vector3 p, Vector3 lo, Vector3 hi)
{
    float dx = std::fmax(std::fmax(lo.x - p.x, p.x - hi.x), 0.0f);
    float dy = std::fmax(std::fmax(lo.y - p.y, p.y - hi.y), 0.0f);
    float dz = std::fmax(std::fmax(lo.z - p.z, p.z - hi.z), 0.0f);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Closest point of an arm's limb curve: the best of three chords, refined by Newton steps.
static float ArmTube(const MudShape &shape, int k, Vector3 p)
{
    Vector3 s = shape.shoulder[k], e = shape.elbow[k], h = shape.hand[k];
    float bestT = 0.0f, bestD = 1e30f;
    for (int c = 0; c < 3; c++) {
        float t0 = (float)c / 3.0f, t1 = (float)(c + 1) / 3.0f;
        Vector3 a = MudGaitLimbPoint(s, e, h, t0), b = MudGaitLimbPoint(s, e, h, t1);
        Vector3 ab = b - a;
        float length2 = Vector3DotProduct(ab, ab);
        float u = length2 > 1e-12f ? ClampSafe(Vector3DotProduct(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
        float d = Vector3DistanceSqr(p, a + ab * u);
        if (d < bestD) {
            bestD = d;
            bestT = t0 + (t1 - t0) * u;
        }
    }
    // B(t) = s + 2t(e - s) + t^2 (s - 2e + h)
    Vector3 first = (e - s) * 2.0f, second = (s - e * 2.0f + h) * 2.0f;
    float t = bestT;
    for (int n = 0; n < 3; n++) {
        Vector3 at = MudGaitLimbPoint(s, e, h, t);
        Vector3 tangent = first + second * t;
        float f = Vector3DotProduct(at - p, tangent);
        float df = Vector3DotProduct(tangent, tangent) + Vector3DotProduct(at - p, second);
        // Written with a negation so a zero or NaN derivative also stops the refinement, keeping
        // the last t.
        if (!(std::fabs(df) > 1e-12f)) break;
        t = ClampSafe(t - f / df, 0.0f, 1.0f);
    }
    // The true distance: the scene shader scales its copy down to march safely, but a query that
    // decides whether a strike reached the clay must not see the arm from farther away than it is.
    return Vector3Distance(p, MudGaitLimbPoint(s, e, h, t)) - MudShapeArmTaper(t) * shape.armWidth;
}

// The uncarved living field at p.
static float LivingField(const MudShape &shape, Vector3 p)
{
    // Everything is evaluated in the body frame around the centre, so the ellipsoid radii stay
    // axis-aligned.
    Vector3 q = ToBody(shape, p - shape.centre);
    float d = MudShapeEllipsoid(q, shape.radii);
    if (shape.skirt > 0.01f) {
        for (int j = 0; j < 3; j++) {
            float lobe = MudShapeEllipsoid(ToBody(shape, p - shape.lobeCentre[j]), shape.lobeRadii);
            d = SmoothMin(d, lobe, shape.skirtBlend);
        }
    }
    if (shape.hasLegs) {
        float leg[2];
        for (int k = 0; k < 2; k++) {
            float curved = 1e30f;
            // The curved and straight legs are only evaluated while their weight in the golem mix
            // is nonzero.
            if (shape.legGolem < 0.999f)
                for (int c = 0; c < 3; c++) curved = std::fmin(curved, TaperedCapsule(p, shape.curved[k][c]));
            float straight = shape.legGolem > 0.001f ? TaperedCapsule(p, shape.straight[k]) : 1e30f;
            if (shape.legGolem <= 0.001f) leg[k] = curved;
            else if (shape.legGolem >= 0.999f) leg[k] = straight;
            else leg[k] = curved + (straight - curved) * shape.legGolem;
        }
        d = SmoothMin(d, SmoothMin(leg[0], leg[1], shape.legJoin), shape.legBlend);
    }
    if (shape.hasArms) {
        float golem = MudShapeEllipsoid(ToBody(shape, p - shape.torsoCentre), shape.torsoRadii);
        for (int k = 0; k < 2; k++) {
            // An arm a blend width or more beyond the field so far cannot change it.
            float reach = BoxDistance(p, shape.armLo[k], shape.armHi[k]);
            // The box distance is a lower bound on the arm distance, so the skip cannot alter the
            // result beyond the blend floor.
            if (reach >= golem + std::fmax(shape.armBlend, MUD_SHAPE_SMIN_MIN)) continue;
            golem = SmoothMin(golem, ArmTube(shape, k, p), shape.armBlend);
        }
        d = SmoothMin(d, golem, shape.golemBlend);
    }
    return d;
}

// Living field minus the cavity spheres and the half-space beyond the cut. Each is removed by
// taking the maximum with the negated distance of that part.
static float Carved(const MudShape &shape, Vector3 p)
{
    float d = LivingField(shape, p);
    for (int k = 0; k < shape.cavityCount; k++) d = std::fmax(d, shape.cavityRadius[k] - Vector3Distance(p, shape.cavityCentre[k]));
    if (shape.cut) {
        float plane = shape.cutNormal.x * (p.x - shape.centre.x) + shape.cutNormal.z * (p.z - shape.centre.z) + shape.cutOffset;
        d = std::fmax(d, plane);
    }
    return d;
}

static float PlaneAt(const Vector4 &plane, Vector3 p) { return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w; }

// For a corpse, p is mapped back into the frozen pose. For example, with compression 0.5 and both
// ground levels 0, p.y = 0.2 reads the frozen field at y = 0.4.
float MudShapeDistance(const MudShape &shape, Vector3 p)
{
    if (!shape.corpse) return Carved(shape, p);
    // Each half is shifted back along the plane normal by the separation, horizontally only, on
    // its own side.
    float side = PlaneAt(shape.deathPlane, p) >= 0.0f ? 1.0f : -1.0f;
    Vector3 frozen = p;
    frozen.x -= shape.deathPlane.x * shape.separation * side;
    frozen.z -= shape.deathPlane.z * shape.separation * side;
    frozen.y = shape.groundFrozen + (p.y - shape.groundCompressed) / shape.compression;
    // Scaling by compression corrects for the vertical stretch of the mapping, so the value does
    // not overstate distance in the squashed pose.
    float d = Carved(shape, frozen) * shape.compression;
    // When split, each half is also clipped by the death plane on its own side, leaving a gap
    // between the halves.
    if (shape.split) d = std::fmax(d, -side * PlaneAt(shape.deathPlane, frozen));
    return d;
}

// Counts how many of n samples up the column at y0 + k*step lie inside the clay. A sample's
// distance, divided by steepness, lets the following samples within that reach share its sign.
// With d = 0.5, steepness 2 and step 0.1, the reach is 0.25, so samples k to k+2 are counted
// together. n ≤ 0 gives 0.
int MudShapeColumnInside(const MudShape &shape, float x, float z, float y0, float step, int n)
{
    int inside = 0;
    int k = 0;
    while (k < n) {
        float d = MudShapeDistance(shape, {x, y0 + (float)k * step, z});
        float reach = std::fabs(d) / shape.steepness;
        int j = k + 1;
        while (j < n && (float)(j - k) * step < reach) j++;
        if (d <= 0.0f) inside += j - k;
        k = j;
    }
    return inside;
}

// Tests only the carved-out regions, not the living field: true inside a cavity sphere or past the
// cut plane.
bool MudShapeRemoved(const MudShape &shape, Vector3 p)
{
    for (int k = 0; k < shape.cavityCount; k++)
        if (Vector3Distance(p, shape.cavityCentre[k]) < shape.cavityRadius[k]) return true;
    if (shape.cut) {
        float plane = shape.cutNormal.x * (p.x - shape.centre.x) + shape.cutNormal.z * (p.z - shape.centre.z) + shape.cutOffset;
        if (plane > 0.0f) return true;
    }
    return false;
}

// [SECTION] Bounds

static void Grow(Vector3 &lo, Vector3 &hi, Vector3 p, Vector3 r)
{
    lo = Vector3Min(lo, p - r);
    hi = Vector3Max(hi, p + r);
}

// World half-extents of a body-frame box of semi-axes r turned by the heading.
static Vector3 TurnedExtents(const MudShape &shape, Vector3 r)
{
    // Absolute cosine and sine give the half-extents of the turned box, which contain the turned
    // ellipsoid.
    float c = std::fabs(shape.cosYaw), s = std::fabs(shape.sinYaw);
    return {r.x * c + r.z * s, r.y, r.x * s + r.z * c};
}

void MudShapeBounds(const MudShape &shape, Vector3 *lo, Vector3 *hi)
{
    Vector3 l = shape.centre, h = shape.centre;
    Vector3 r = shape.radii;
    float blend = 0.0f;
    if (shape.skirt > 0.01f) {
        // The lobes reach 0.62 + 0.46 of a semi-axis out and 0.88 down.
        Vector3 lobes = {1.08f * r.x, r.y, 1.08f * r.z};
        Grow(l, h, shape.centre, TurnedExtents(shape, lobes));
        l.y = std::fmin(l.y, shape.centre.y - 0.88f * r.y);
        blend = std::fmax(blend, shape.skirtBlend);
    } else {
        Grow(l, h, shape.centre, TurnedExtents(shape, r));
    }
    if (shape.hasLegs) {
        for (int k = 0; k < 2; k++) {
            for (int c = 0; c < 3; c++) {
                const MudShapeSegment &seg = shape.curved[k][c];
                float ra = std::fmax(seg.ra, seg.rb);
                // A sphere of the larger end radius at each chord end bounds the whole frustum
                // between them.
                Grow(l, h, seg.a, {ra, ra, ra});
                Grow(l, h, seg.b, {ra, ra, ra});
            }
        }
        blend = std::fmax(blend, std::fmax(shape.legJoin, shape.legBlend));
    }
    if (shape.hasArms) {
        Grow(l, h, shape.torsoCentre, TurnedExtents(shape, shape.torsoRadii));
        float ra = 1.2f * shape.armWidth;
        for (int k = 0; k < 2; k++) {
            // The limb curve lies inside the triangle of its three points.
            Grow(l, h, shape.shoulder[k], {ra, ra, ra});
            Grow(l, h, shape.elbow[k], {ra, ra, ra});
            Grow(l, h, shape.hand[k], {ra, ra, ra});
        }
        blend = std::fmax(blend, std::fmax(shape.armBlend, shape.golemBlend));
    }
    // A smooth minimum swells the surface by at most a quarter of its width.
    Vector3 margin = {0.25f * blend, 0.25f * blend, 0.25f * blend};
    *lo = l - margin;
    *hi = h + margin;
}

// Radius of a sphere around the slot position that holds the body and limb poses. The body gets
// 1.35 times its largest semi-axis, the legs 1.5 leg radii, and 0.1 is added as padding.
float MudShapeBoundRadius(const MudSlot &slot, const MudShapeLimbs &limbs)
{
    float S = MudBodyScale(slot);
    float bound = std::fmax(slot.scale.x, std::fmax(slot.scale.y, slot.scale.z)) * S * 1.35f;
    if (limbs.hasLegs) {
        const MudLegPose &legs = limbs.legs;
        float reach = 1.5f * legs.radius;
        for (int k = 0; k < 2; k++) {
            bound = std::fmax(bound, Vector3Distance(legs.hip[k], slot.position) + reach);
            bound = std::fmax(bound, Vector3Distance(legs.knee[k], slot.position) + reach);
            bound = std::fmax(bound, Vector3Distance(legs.foot[k], slot.position) + reach);
        }
    }
    if (limbs.hasArms) {
        const MudArmPose &arms = limbs.arms;
        bound = std::fmax(bound, Vector3Distance(arms.torsoCentre, slot.position) + Vector3Length(arms.torsoRadii));
        for (int k = 0; k < 2; k++) {
            // The tube is 1.2 arm radii wide at the shoulder: one radius would cut it off.
            bound = std::fmax(bound, Vector3Distance(arms.shoulder[k], slot.position) + 1.2f * arms.radius);
            bound = std::fmax(bound, Vector3Distance(arms.elbow[k], slot.position) + 1.2f * arms.radius);
            bound = std::fmax(bound, Vector3Distance(arms.hand[k], slot.position) + 1.2f * arms.radius);
        }
    }
    return bound + 0.1f;
}
