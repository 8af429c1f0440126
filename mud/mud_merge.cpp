// Mudling fusion: compatibility, pairing, the fusion step with its growth curves, completion and
// interruption.
//
// Index
//   [SECTION] Compatibility
//   [SECTION] Pairing
//   [SECTION] Fusion step
//   [SECTION] Interruption
#include "mud/mud_merge.h"

#include "common/maths.h"
#include "mud/mud_local.h"
#include "world/terrain.h"

#include <cmath>
#include <initializer_list>

// The count is clamped to [0, MUD_CAPACITY] so that every loop stays inside slots.
static int UsedCount(const MudPool &pool) { return ClampInt(pool.count, 0, MUD_CAPACITY); }

static bool OnTheGround(int state)
{
    // Unlike Pairable, this also accepts hop flight, so a body in mid-hop can be compatible but
    // never starts a pairing itself.
    return state == MUD_RESTING || state == MUD_HOP_CROUCH || state == MUD_HOP_FLIGHT || state == MUD_WALKING;
}

static bool Pairable(const MudSlot &s)
{
    return s.mass > 0.0f && (s.state == MUD_RESTING || s.state == MUD_HOP_CROUCH || s.state == MUD_WALKING);
}

// [SECTION] Compatibility

static int FormCount(const MudPool &pool, int form)
{
    // The cached counts are used when valid; otherwise every call recounts the whole pool.
    if (pool.formCountsValid) return pool.formCounts[form];
    return MudPoolCountForms(pool).counts[form];
}

// Fusions create no walker or golem beyond what the director asks for.
static bool DirectorAllows(const MudPool &pool, const MudSlot &a, const MudSlot &b)
{
    if (!pool.director) return true;
    int form = MudFormClass(a.mass + b.mass);
    int target = pool.directorTarget[form];
    if (target < 1) return false;
    // If either part already has the fused class, no new form appears and the director cannot
    // object. For example, 3 + 2 clods gives class 1, and neither part is class 1, so the walker
    // count must still be below its target.
    if (MudFormClass(a.mass) >= form || MudFormClass(b.mass) >= form) return true;
    return FormCount(pool, form) < target;
}

bool MudMergeCompatible(const MudPool &pool, int i, int j)
{
    if (!pool.mergeEnabled || i == j || !MudPoolIndexValid(pool, i) || !MudPoolIndexValid(pool, j)) return false;
    const MudSlot &a = pool.slots[i], &b = pool.slots[j];
    // The negated comparisons also reject a NaN mass.
    if (!(a.mass > 0.0f) || !(b.mass > 0.0f) || !(a.mass + b.mass <= MUD_FUSION_MAX_MASS)) return false;
    if (!OnTheGround(a.state) || !OnTheGround(b.state)) return false;
    if (a.boss || b.boss || a.roller || b.roller) return false;
    // Golems pick single clods up instead.
    if ((a.mass >= 7.0f && b.mass == 1.0f) || (b.mass >= 7.0f && a.mass == 1.0f)) return false;
    if (MudPoolFollowsGatherer(pool, i) || MudPoolFollowsGatherer(pool, j)) return false;
    // A sweep fraction below 1 means the segment between the two bodies touches the obstacle.
    if (MudObstacleSweep(pool.obstacle, a.position, b.position, 0.1f, false) < 1.0f) return false;
    return DirectorAllows(pool, a, b);
}

// [SECTION] Pairing

static void BeginFusion(MudPool &pool, int i, int j)
{
    MudSlot &si = pool.slots[i], &sj = pool.slots[j];
    // The heavier absorbs; the lower slot on equal mass.
    int a = sj.mass > si.mass ? j : i;
    int b = a == i ? j : i;
    // The two parts leave their classes and the fused body enters its class, the same way
    // MudPoolCountForms counts an absorbing slot with its partner's mass.
    if (pool.director && pool.formCountsValid) {
        pool.formCounts[MudFormClass(si.mass)] -= 1;
        pool.formCounts[MudFormClass(sj.mass)] -= 1;
        pool.formCounts[MudFormClass(si.mass + sj.mass)] += 1;
    }
    for (int k : {a, b}) {
        MudSlot &s = pool.slots[k];
        s.partner = k == a ? b : a;
        s.mergeStart = s.position;
        s.mergeStartScale = s.scale;
        // Clay cut away by wounds stays lost.
        s.effectiveRadius = std::cbrt(MudClayVolume(s));
        float legNorm = s.legNorm > 0.0f ? s.legNorm : 1.0f;
        // The saved value is rescaled so that savedLegNorm times effectiveRadius equals the leg
        // scale the body had, MudBodyRadius times legNorm.
        s.savedLegNorm = s.effectiveRadius > 1e-6f ? MudBodyRadius(s) * legNorm / s.effectiveRadius : legNorm;
        s.savedWalkerGrowth = s.walkerGrowth;
        s.savedGolemGrowth = s.golemGrowth;
        s.savedLegLength = s.legLength;
        s.gaitWeight = 0.0f;
        s.dashActive = s.kickActive = s.punchActive = s.projectileActive = 0;
        s.timer = 0.0f;
    }
    pool.slots[a].state = MUD_ABSORBING;
    pool.slots[a].duration = MUD_FUSION_SECONDS;
    // The donor gets no duration of its own, because only the survivor's timer drives the fusion.
    pool.slots[b].state = MUD_ABSORBED;
}

static void RestoreBody(MudSlot &s);

// A donor whose survivor no longer absorbs it would fade forever with its clay out of play.
static void ReleaseStrandedDonors(MudPool &pool)
{
    for (int i = 0; i < UsedCount(pool); i++) {
        MudSlot &s = pool.slots[i];
        if (s.state != MUD_ABSORBED || !(s.mass > 0.0f)) continue;
        int a = s.partner;
        // The donor is held only by a mutual link to a slot that is still absorbing.
        bool held = MudPoolIndexValid(pool, a) && a != i && pool.slots[a].state == MUD_ABSORBING && pool.slots[a].partner == i;
        if (held) continue;
        RestoreBody(s);
        // The donor is back as a body of its own, so the cached form counts no longer hold.
        pool.formCountsValid = 0;
    }
}

void MudMergePairing(MudPool &pool)
{
    ReleaseStrandedDonors(pool);
    if (!pool.mergeEnabled) return;
    // The counts are rebuilt once here so that BeginFusion can adjust them step by step.
    if (pool.director && !pool.formCountsValid) {
        MudFormCounts counts = MudPoolCountForms(pool);
        for (int k = 0; k < 3; k++) pool.formCounts[k] = counts.counts[k];
        pool.formCountsValid = 1;
    }
    int used = UsedCount(pool);
    for (int i = 0; i < used; i++) {
        const MudSlot &si = pool.slots[i];
        if (!Pairable(si)) continue;
        float Ri = MudBodyRadius(si);
        for (int j = i + 1; j < used; j++) {
            const MudSlot &sj = pool.slots[j];
            if (!Pairable(sj)) continue;
            // For example, radii 0.5 and 0.4 give a reach of 0.9 × 1.1 + 0.015 = 1.005.
            float reach = (Ri + MudBodyRadius(sj)) * 1.1f + 0.015f;
            float dx = si.position.x - sj.position.x, dz = si.position.z - sj.position.z;
            if (dx * dx + dz * dz > reach * reach || !MudMergeCompatible(pool, i, j)) continue;
            BeginFusion(pool, i, j);
            // Body i joins one fusion only, and j is now absorbing or absorbed, so Pairable
            // rejects it for any later i.
            break;
        }
    }
}

// [SECTION] Fusion step

static void ClearWounds(MudSlot &s)
{
    // Wounds and recoil are wiped on both sides every step, because the volumes of the fusion come
    // only from effectiveRadius.
    s.wounds.woundCount = 0;
    s.wounds.removedVolume = 0.0f;
    s.wounds.planarCut = 0;
    for (int k = 0; k < 2; k++) {
        s.wounds.cavities[k] = {0.0f, 0.0f, 0.0f, 0.0f};
        s.wounds.cavityPart[k] = 0;
        s.wounds.cavityAt[k] = 0.0f;
    }
    s.wounds.cutPlane = {0.0f, 0.0f, 0.0f, 0.0f};
    s.recoil = {0.0f, 0.0f, 0.0f};
}

static float Lerp1(float a, float b, float t) { return a + (b - a) * t; }

// The fused body takes over the donor's clay: weighted materials, the exact volume, a fresh rest.
static void CompleteFusion(MudPool &pool, int ia, int ib, float overshoot)
{
    MudSlot &A = pool.slots[ia], &B = pool.slots[ib];
    float VA = A.effectiveRadius * A.effectiveRadius * A.effectiveRadius;
    float VB = B.effectiveRadius * B.effectiveRadius * B.effectiveRadius;
    float V = VA + VB, M = A.mass + B.mass;
    // Wetness and dryness are weighted by mass, and scorch by volume, with a floor of 1e-5 on the
    // divisor.
    A.wetness = (B.wetness * B.mass + A.wetness * A.mass) / M;
    A.dryness = (B.dryness * B.mass + A.dryness * A.mass) / M;
    A.scorch = (VB * B.scorch + VA * A.scorch) / std::fmax(V, 1e-5f);
    if (A.hitKind > 2.5f) {
        A.hitPoint = {0.0f, 0.0f, 0.0f};
        A.hitKind = 0.0f;
    }
    A.mass = M;
    // Since MudBodyRadius is cbrt(mass) × size, this makes the radius exactly cbrt(V). For
    // example, VA = 2, VB = 1 and M = 5 give a size of cbrt(0.6) ≈ 0.843 and a radius of cbrt(3) ≈
    // 1.442.
    A.size = std::cbrt(V / M);
    A.partner = -1;
    A.state = MUD_RESTING;
    A.duration = MUD_FUSION_REST;
    // The time past the fusion's end starts the rest timer.
    MudPhaseCarry(A, overshoot);
    A.cooldown = std::fmax(A.cooldown, 0.5f);
    MudTouchdown(A);
    // The donor slot is freed here; its clay now lives only in A.
    B.mass = 0.0f;
    B.presence = 0.0f;
    B.partner = -1;
    B.state = MUD_FREE;
    B.timer = 0.0f;
}

void MudMergeStep(MudPool &pool, int ia, float dt)
{
    // A frozen or broken step must not rewind or poison the fusion clock.
    if (!(dt > 0.0f) || !std::isfinite(dt) || !MudPoolIndexValid(pool, ia)) return;
    MudSlot &A = pool.slots[ia];
    int ib = A.partner;
    // A survivor whose donor link is broken is undone; a non-absorbing slot is left untouched.
    if (A.state != MUD_ABSORBING || !MudPoolIndexValid(pool, ib) || ib == ia || pool.slots[ib].state != MUD_ABSORBED) {
        // A survivor without its donor simply rests with the clay it has.
        if (A.state == MUD_ABSORBING) MudMergeInterrupt(pool, ia);
        return;
    }
    MudSlot &B = pool.slots[ib];
    A.timer += dt;
    // Progress s follows the survivor's timer over its duration, so both bodies move from a single
    // clock.
    float s = Smoothstep(A.timer / A.duration);
    ClearWounds(A);
    ClearWounds(B);

    float VA = A.effectiveRadius * A.effectiveRadius * A.effectiveRadius;
    float VB = B.effectiveRadius * B.effectiveRadius * B.effectiveRadius;
    float V = VA + VB, M = A.mass + B.mass;
    // The fused mass decides the end shape: walker limbs at 4 clods or more, golem limbs at 7 or
    // more.
    float wTarget = M >= 4.0f ? 1.0f : 0.0f, gTarget = M >= 7.0f ? 1.0f : 0.0f;

    // Radii: the survivor swells by exactly what the donor loses.
    float rA = std::cbrt(VA + s * VB), rB = std::cbrt((1.0f - s) * VB);
    // Each size is divided by its own cube-root mass so that MudBodyRadius returns rA and rB.
    A.size = rA / std::cbrt(A.mass);
    B.size = rB / std::cbrt(B.mass);
    // At s = 1 the leg scale reaches cbrt(V/M), which equals the size that CompleteFusion sets.
    // That matches MudFormBody's legNorm of 1/cbrt(M) times the radius cbrt(V).
    float L = M < 4.0f ? rA : Lerp1(A.savedLegNorm * A.effectiveRadius, std::cbrt(V / M), s);
    A.legNorm = rA > 1e-6f ? L / rA : 1.0f;
    B.legNorm = B.savedLegNorm;

    A.walkerGrowth = Lerp1(A.savedWalkerGrowth, wTarget, s);
    // The target leg length cbrt(V) × MUD_LEG_LENGTH equals MudFormBody's cbrt(M) × size ×
    // MUD_LEG_LENGTH with size set to cbrt(V/M).
    A.legLength = Lerp1(A.savedLegLength, std::cbrt(V) * MUD_LEG_LENGTH * wTarget, s);
    A.golemGrowth = Lerp1(A.savedGolemGrowth, gTarget, s);
    B.walkerGrowth = B.savedWalkerGrowth * (1.0f - s);
    B.legLength = B.savedLegLength * (1.0f - s);
    B.golemGrowth = B.savedGolemGrowth * (1.0f - s);

    // Both flow to the volume-weighted centre and the fused body's rest height there.
    Vector3 rest = MudRestShapeFor(wTarget, gTarget);
    // The centre sits VB/V of the way from A to B. For example, VA = 2 and VB = 1 put it a third
    // of the way from A's start.
    Vector3 centre = Vector3Lerp(A.mergeStart, B.mergeStart, VB / V);
    // This repeats the sum in MudRestHeightOn, using L in place of radius times legNorm.
    centre.y = TerrainHeight(centre.x, centre.z) + rest.y * L - 0.025f + Smoothstep(A.walkerGrowth) * A.legLength +
               Smoothstep(A.golemGrowth) * rA * 0.43f;
    A.position = Vector3Lerp(A.mergeStart, centre, s);
    B.position = Vector3Lerp(B.mergeStart, centre, s);
    A.scale = Vector3Lerp(A.mergeStartScale, rest, s);
    // The donor's scale follows the survivor's current scale, not a fixed rest shape.
    B.scale = Vector3Lerp(B.mergeStartScale, A.scale, s);
    B.presence = 1.0f - s;

    float overshoot = MudPhaseOvershoot(A);
    // A timer that reaches the duration in this step completes the fusion at once.
    if (overshoot >= 0.0f) CompleteFusion(pool, ia, ib, overshoot);
}

// [SECTION] Interruption

static void RestoreBody(MudSlot &s)
{
    s.walkerGrowth = s.savedWalkerGrowth;
    s.legLength = s.savedLegLength;
    s.golemGrowth = s.savedGolemGrowth;
    s.legNorm = s.savedLegNorm;
    ClearWounds(s);
    // Each body gets back exactly the clay it brought.
    float cbrtMass = std::cbrt(s.mass);
    // The radius becomes the cube root of the clay the body had when the fusion began; wounds
    // taken before it stay lost.
    if (cbrtMass > 0.0f && s.effectiveRadius > 0.0f) s.size = s.effectiveRadius / cbrtMass;
    s.partner = -1;
    s.state = MUD_RESTING;
    s.timer = 0.0f;
    s.duration = MUD_FUSION_CUT_REST;
    // The rest shape and height are computed after the growths are restored, so they match the
    // body's own form again.
    s.scale = MudRestShape(s);
    s.position.y = MudRestHeight(s, s.scale.y);
    s.presence = 1.0f;
}

void MudMergeInterrupt(MudPool &pool, int i)
{
    if (!MudPoolIndexValid(pool, i)) return;
    MudSlot &s = pool.slots[i];
    if (s.state != MUD_ABSORBING && s.state != MUD_ABSORBED) return;
    int j = s.partner;
    // A partner counts only if it links back to i and is itself still fusing.
    bool paired = MudPoolIndexValid(pool, j) && j != i && pool.slots[j].partner == i &&
                  (pool.slots[j].state == MUD_ABSORBING || pool.slots[j].state == MUD_ABSORBED);
    // A donor whose partner has moved on is left for ReleaseStrandedDonors; an unpaired survivor
    // is restored alone.
    if (!paired && s.state == MUD_ABSORBED) return;
    RestoreBody(s);
    if (paired) RestoreBody(pool.slots[j]);
    pool.formCountsValid = 0;
}
