// Soil self-check: the clay ledger of deposits and walks, the height limit, the queries outside
// the arena, the fallback of an unusable pattern, reset, and the upload of one dirty block. The
// checks run on a soil of their own, so the ground the game reads is never touched.
#include "dev/soil_checks.h"

#include "common/maths.h"
#include "dev/dev_check.h"
#include "world/soil.h"

#include <cmath>

namespace {

bool Near(double a, double b, double relative) { return std::fabs(a - b) <= relative * std::fabs(b); }

// A 12 m walk across a body's deposit at 60 Hz and 1.5 m/s; whether the clay in the ground stayed.
bool WalkKeepsMass(Soil &soil, const SoilWalkCase &c, float radius, float strength)
{
    SoilReset(soil);
    SoilDepositBody(soil, c.blob, 3.0f, 0.7f, 0.2f);
    double before = SoilMassClods(soil);
    float length = Vector3Distance(c.from, c.to);
    int steps = (int)std::lround(length / 1.5f * 60.0f);
    for (int k = 0; k < steps; ++k) {
        Vector3 p = Vector3Lerp(c.from, c.to, (float)k / (float)steps);
        Vector3 q = Vector3Lerp(c.from, c.to, (float)(k + 1) / (float)steps);
        SoilPress(soil, p, q, radius, strength, 1.0f / 60.0f);
    }
    return Near(SoilMassClods(soil), before, 1e-3);
}

}  // namespace

int DevTestSoil()
{
    static Soil soil{};
    if (!SoilCreate(soil)) return DevCheckCannotBegin("soil grids could not be allocated");
    DevCheckTally tally{};

    // The blobs pile up: after each, the total and the clods in the ground are all that was deposited.
    double total = 0.0;
    for (const SoilBlobCase &c : SOIL_BLOB_CASES) {
        bool made = SoilDepositBlob(soil, c.centre, c.amount, c.radius, 0.6f, 0.2f);
        total += c.amount;
        DevCheckf(tally, made && SoilTotal(soil) == total && Near(SoilMassClods(soil), total, 1e-5),
                  "blob deposit, %s: total and clods in the ground equal what was deposited", c.name);
    }

    SoilDepositBlob(soil, {-20.0f, 0.0f, 30.0f}, 1e5f, 0.4f, 1.0f, 0.0f);
    float peak = SoilHeight(soil, -20.0f, 30.0f);
    DevCheck(tally, peak <= 0.18f && peak > 0.179f && SoilMaxHeight(soil) <= 0.18f, "height saturates below 0.18 m");

    bool outside = SoilMaxHeightIn(soil, 140.0f, -5.0f, 160.0f, 5.0f) == 0.0f;
    for (const SoilOutsideCase &c : SOIL_OUTSIDE_CASES) outside = outside && SoilHeight(soil, c.x, c.z) == 0.0f;
    DevCheck(tally, outside, "no height outside the arena or for NaN and infinity");

    DevCheck(tally, SoilMaxHeightIn(soil, -21.0f, 29.0f, -19.0f, 31.0f) >= peak, "the bound covers the deposit");

    for (const SoilWalkCase &c : SOIL_WALK_CASES)
        DevCheckf(tally, WalkKeepsMass(soil, c, 2.0f, 1.8f) && WalkKeepsMass(soil, c, 2.0f, 10.0f),
                  "walk at radius 2, %s: keeps the clay in the ground", c.name);

    SoilReset(soil);
    total = 0.0;
    for (const SoilPatternCase &c : SOIL_UNUSABLE_PATTERN_CASES) {
        bool fallback = SoilDepositPattern(soil, {5.0f, 0.0f, -5.0f}, c.weights, c.n, c.spacing, 0.8f, 0.5f, 0.5f);
        total += 0.8f;
        DevCheckf(tally, fallback && SoilTotal(soil) == total && Near(SoilMassClods(soil), total, 1e-5),
                  "unusable pattern, %s: its clay still goes into the ground", c.name);
    }

    SoilReset(soil);
    SoilPress(soil, {-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 1.0f, 1.8f, 0.016f);
    DevCheck(tally, SoilTotal(soil) == 0.0 && SoilMassClods(soil) == 0.0 && SoilMaxHeight(soil) == 0.0f,
             "reset leaves no soil and presses change nothing");

    SoilMarkUploaded(soil);
    SoilDepositBlob(soil, {-127.0f, 0.0f, -127.0f}, 0.05f, 0.25f, 0.5f, 0.5f);
    SoilUploadRect rects[SOIL_UPLOAD_RECT_CAPACITY];
    int count = SoilUploadPlan(soil.blockDirty, rects);
    DevCheck(tally, count == 1 && rects[0].x == 0 && rects[0].y == 0 && rects[0].width == 32 && rects[0].height == 32,
             "a corner deposit uploads one 32 x 32 block");

    SoilRelease(soil);
    return DevCheckFinish(tally);
}
