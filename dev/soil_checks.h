// Developer self-check of the soil deposits ("--test-soil"): runs without a window. The cases
// are shared with tests/world/soil_test.cpp.
#pragma once

#include "raylib.h"

#include <limits>

// A blob deposited on the soil: all its clay goes into the ground, however it is placed.
struct SoilBlobCase {
    const char *name;
    Vector3 centre;
    float amount, radius;
};

inline constexpr SoilBlobCase SOIL_BLOB_CASES[] = {
    {"unit blob at the centre", {0.0f, 0.0f, 0.0f}, 1.0f, 1.0f},
    {"small blob off the grid lines", {10.3f, 2.0f, -7.9f}, 0.1f, 0.5f},
    {"radius below the least, clamped to 0.25", {-3.0f, 0.0f, 4.0f}, 0.7f, 0.01f},
    {"centre beyond the wall, clamped inside", {127.99f, 0.0f, -300.0f}, 2.0f, 1.5f},
    {"large body", {-60.0f, 0.0f, 60.0f}, 12.0f, 4.9f},
};

// A 12 m walk across a three-clod body's deposit: the clay stays in the ground.
struct SoilWalkCase {
    const char *name;
    Vector3 blob, from, to;
};

inline constexpr SoilWalkCase SOIL_WALK_CASES[] = {
    {"centre", {0.0f, 0.0f, 0.0f}, {-6.0f, 0.0f, 0.05f}, {6.0f, 0.0f, 0.05f}},
    {"blob at x = 127.8 pressed toward +x", {127.8f, 0.0f, 3.0f}, {116.0f, 0.0f, 3.1f}, {128.0f, 0.0f, 3.1f}},
    {"into the (-x, -z) corner", {-127.8f, 0.0f, -127.8f}, {-119.3f, 0.0f, -119.3f}, {-127.8f, 0.0f, -127.8f}},
};

// Points with no soil height: past the walls, or no number.
struct SoilOutsideCase {
    const char *name;
    float x, z;
};

inline constexpr SoilOutsideCase SOIL_OUTSIDE_CASES[] = {
    {"just past the wall", 128.01f, 0.125f},
    {"far outside", -300.0f, 0.0f},
    {"NaN x", std::numeric_limits<float>::quiet_NaN(), 0.125f},
    {"NaN z", 127.9f, std::numeric_limits<float>::quiet_NaN()},
    {"infinite", std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()},
};

// A deposit pattern that cannot be used: reported, and its clay deposited as a body instead.
struct SoilPatternCase {
    const char *name;
    const float *weights;
    int n;
    float spacing;
};

inline constexpr float SOIL_PATTERN_ZEROS[9] = {};
inline constexpr float SOIL_PATTERN_NEGATIVE[9] = {0, 0, 0, 0, 1, 0, 0, -0.5f, 0};
inline constexpr float SOIL_PATTERN_NOT_FINITE[9] = {0, 0, 0, 0, 1, std::numeric_limits<float>::quiet_NaN(), 0, 0, 0};
inline constexpr float SOIL_PATTERN_ONES[4 * 66 * 66] = {1.0f};

inline constexpr SoilPatternCase SOIL_UNUSABLE_PATTERN_CASES[] = {
    {"all weights zero", SOIL_PATTERN_ZEROS, 3, 0.25f},
    {"no pattern", nullptr, 3, 0.25f},
    {"one cell", SOIL_PATTERN_ONES, 1, 0.25f},
    {"66 cells", SOIL_PATTERN_ONES, 66, 0.25f},
    {"no spacing", SOIL_PATTERN_ONES, 3, 0.0f},
    {"NaN spacing", SOIL_PATTERN_ONES, 3, std::numeric_limits<float>::quiet_NaN()},
    {"negative weight", SOIL_PATTERN_NEGATIVE, 3, 0.25f},
    {"NaN weight", SOIL_PATTERN_NOT_FINITE, 3, 0.25f},
};

// Runs the soil checks on a soil of its own, printing one line per check and "N passed, N
// failed"; 0 when every check holds, 1 otherwise (also when the grids cannot be allocated).
int DevTestSoil();
