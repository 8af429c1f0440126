// Scene renderer, pure half: the uniform contract's names and requirements, the graphics-quality
// vector, the variant source, the visible ground rectangle and the MudPose array table. No GL.
#include "render/scene.h"

#include "common/maths.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// [SECTION] Uniform contract

const char *const SCENE_UNIFORM_NAMES[SCENE_UNIFORM_COUNT] = {
    "graphicsQuality", "resolution",
    "cameraPosition", "cameraForward", "cameraRight", "cameraUp",
    "depthRange", "viewHeight", "playerPosition", "playerYaw",
    "bodyOffset", "bodyAngles", "footAngles", "joints",
    "playerVisible", "playerFlash", "shipShadow", "atmosphereTime",
    "mudCount", "mudTiles",
    "groundTracks", "terrainDetail", "terrainHeights", "soilDeposits",
    "trackOrigin", "arenaHalfSize", "arenaCornerRadii",
    "soilActive", "soilHeightBound",
    "meteorCount", "meteorBodies", "meteorTargets", "meteorStates", "meteorStarts",
    "spikeCount", "spikeBodies", "spikeDirections",
    "effectTiles",
    "rockColor", "rockDepth", "rocksActive",
};

static SceneQuality sceneQuality = {2, 2, 1, 2};   // the profile's default until start-up sets it

bool SceneUniformRequired(int index, bool canyon)
{
    if (index < 0 || index >= SCENE_UNIFORM_COUNT) return false;
    return index < SCENE_COMMON_UNIFORM_COUNT || canyon;
}

void SceneSetGraphicsQuality(SceneQuality quality)
{
    auto clamp = [](int v) { return v < 0 ? 0 : (v > 2 ? 2 : v); };
    sceneQuality = {clamp(quality.clouds), clamp(quality.shadows), clamp(quality.spray), clamp(quality.detail)};
}

SceneQuality SceneGraphicsQuality() { return sceneQuality; }

char *SceneVariantSource(const char *fileText, int canyon)
{
    if (!fileText) return nullptr;
    const char *rest = strchr(fileText, '\n');
    if (!rest) return nullptr;
    rest++;
    // The define must follow #version: nothing but comments may precede that line.
    const char *format = "#version 330\n#define ENABLE_CANYON %d\n%s";
    size_t length = strlen(rest) + 64;
    char *source = (char *)MemAlloc((unsigned int)length);
    if (!source) return nullptr;
    snprintf(source, length, format, canyon ? 1 : 0, rest);
    return source;
}

SceneGroundRect SceneGroundRectFor(const FollowCamera &camera, float aspect)
{
    const FollowCamera &c = camera;
    float h = 0.5f * c.viewHeight;
    bool valid = std::isfinite(aspect) && aspect > 0.0f && std::isfinite(h) && h > 0.0f &&
                 std::fabs(c.forward.y) > 1e-6f && std::isfinite(c.target.x) && std::isfinite(c.target.z);
    // Without a usable view the whole arena is in view: a bound must never miss soil.
    if (!valid) return {-ARENA_HALF_SIZE - 2.0f, -ARENA_HALF_SIZE - 2.0f,
                        ARENA_HALF_SIZE + 2.0f, ARENA_HALF_SIZE + 2.0f};
    float k = c.up.y / c.forward.y;
    float ex = aspect * h * std::fabs(c.right.x) + h * std::fabs(c.up.x - k * c.forward.x) + 2.0f;
    float ez = aspect * h * std::fabs(c.right.z) + h * std::fabs(c.up.z - k * c.forward.z) + 2.0f;
    return {c.target.x - ex, c.target.z - ez, c.target.x + ex, c.target.z + ez};
}

// [SECTION] MudPose arrays

const SceneMudArray SCENE_MUD_ARRAYS[SCENE_MUD_ARRAY_COUNT] = {
    {"mudBodies", 0, 0, 1},          {"mudShapes", 0, 768, 1},         {"mudStates", 0, 1536, 1},
    {"mudPatches", 0, 2304, 1},      {"mudBursts", 0, 3072, 1},        {"mudImpacts", 0, 3840, 1},
    {"mudDashStarts", 0, 4608, 1},   {"mudDashEnds", 0, 5376, 1},      {"mudDashImpactsA", 0, 6144, 1},
    {"mudDashImpactsB", 0, 6912, 1}, {"mudMergeBodies", 0, 7680, 1},   {"mudMergeShapes", 0, 8448, 1},
    {"mudLegHips", 0, 9216, 2},      {"mudLegKnees", 0, 10752, 2},     {"mudLegFeet", 0, 12288, 2},
    {"mudWalkers", 1, 0, 1},         {"mudGolemBodies", 1, 768, 1},    {"mudGolemShapes", 1, 1536, 1},
    {"mudArmShoulders", 1, 2304, 2}, {"mudArmElbows", 1, 3840, 2},     {"mudArmHands", 1, 5376, 2},
    {"mudWounds", 1, 6912, 2},       {"mudDamageChunks", 1, 8448, 2},  {"mudCorpseMotion", 1, 9984, 1},
    {"mudCorpseBase", 1, 10752, 1},  {"mudCorpsePlanes", 1, 11520, 1}, {"mudCutPlanes", 1, 12288, 1},
    {"mudCutStates", 1, 13056, 1},   {"mudBossScars", 1, 13824, 1},    {"mudSpecials", 1, 14592, 1},
};

int SceneMudUploadRanges(int count, SceneMudRange ranges[SCENE_MUD_ARRAY_COUNT])
{
    if (count <= 0) return 0;
    if (count > SCENE_MUD_SLOTS) count = SCENE_MUD_SLOTS;
    for (int i = 0; i < SCENE_MUD_ARRAY_COUNT; i++) {
        const SceneMudArray &a = SCENE_MUD_ARRAYS[i];
        ranges[i] = {a.block, a.offset, count * a.perSlot * SCENE_MUD_VEC4_BYTES};
    }
    return SCENE_MUD_ARRAY_COUNT;
}

// [SECTION] Effect tiles

// What a floor point may rise or sink against the height a meteor or blade was placed at
// (terrain relief and soil deposits within a few metres): the ground shading they touch is
// searched that much farther up and down the screen.
constexpr float EFFECT_GROUND_SLACK = 0.6f;

struct EffectTileView {
    Vector3 position, right, up;
    float width, height;     // metres of view
};

// Sets `bit` in every tile the screen circle of a world sphere touches.
static void MarkSphere(int tiles[SCENE_MUD_TILE_COUNT], const EffectTileView &v, Vector3 centre, float radius, int bit)
{
    Vector3 d = Vector3Subtract(centre, v.position);
    float u = Vector3DotProduct(d, v.right) / v.width + 0.5f;
    float w = Vector3DotProduct(d, v.up) / v.height + 0.5f;
    // A little over the radius: rounding on either side must not lose a pixel.
    float ru = (radius + 0.01f) / v.width, rv = (radius + 0.01f) / v.height;
    float c0 = (u - ru) * 16.0f, c1 = (u + ru) * 16.0f;
    float r0 = (w - rv) * 9.0f, r1 = (w + rv) * 9.0f;
    if (!(c1 >= 0.0f && c0 < 16.0f && r1 >= 0.0f && r0 < 9.0f)) return;
    int col0 = (int)ClampSafe(std::floor(c0), 0.0f, 15.0f), col1 = (int)ClampSafe(std::floor(c1), 0.0f, 15.0f);
    int row0 = (int)ClampSafe(std::floor(r0), 0.0f, 8.0f), row1 = (int)ClampSafe(std::floor(r1), 0.0f, 8.0f);
    for (int row = row0; row <= row1; row++)
        for (int col = col0; col <= col1; col++) tiles[row * 16 + col] |= 1 << bit;
}

static Vector3 V3(Vector4 v) { return {v.x, v.y, v.z}; }

// The rock, its three trail puffs, the four puffs of its impact cloud and the warning ring.
static void MarkMeteor(int tiles[SCENE_MUD_TILE_COUNT], const EffectTileView &v, const SceneMeteors &m, int k)
{
    Vector4 body = m.bodies[k], target = m.targets[k], state = m.states[k], start = m.starts[k];
    if (body.w > 0.001f) {
        MarkSphere(tiles, v, V3(body), 0.95f * body.w, k);
        Vector3 trail = Vector3Subtract(V3(start), V3(body));
        float length = Vector3Length(trail);
        if (start.w > 0.0f && length > 1e-4f) {
            trail = Vector3Scale(trail, 1.0f / length);
            for (int i = 0; i < 3; i++)
                MarkSphere(tiles, v, Vector3Add(V3(body), Vector3Scale(trail, body.w * (0.85f + 0.95f * (float)i))),
                           1.18f * body.w, k);
        }
    }
    if (state.y >= 1.5f && state.w < 1.0f) {
        float age = state.w;
        float s = 0.20f + 1.55f * age;
        for (int i = 0; i < 4; i++) {
            float a = state.z + (float)i * 0.5f * PI;
            Vector3 centre = {target.x + std::cos(a) * s, target.y + 0.18f + 0.66f * age, target.z + std::sin(a) * s};
            MarkSphere(tiles, v, centre, 0.48f + 0.52f * age, k);
        }
    }
    if (target.w > 0.001f) MarkSphere(tiles, v, V3(target), 1.05f + EFFECT_GROUND_SLACK, k);
}

// The saw inside its 0.8 m sphere, the dust thrown behind it and its shadow on the ground
// within 1.6 m.
static void MarkBlade(int tiles[SCENE_MUD_TILE_COUNT], const EffectTileView &v, const SceneSpikes &b, int k)
{
    Vector4 body = b.bodies[k], dirs = b.directions[k];
    float emergence = body.w;
    if (!(emergence >= 0.001f)) return;
    int bit = SCENE_EFFECT_BLADE_BIT + k;
    float lift = -0.79f + (0.72f + 0.79f) * emergence;
    MarkSphere(tiles, v, {body.x, body.y + lift, body.z}, 0.80f, bit);
    MarkSphere(tiles, v, V3(body), 1.6f + EFFECT_GROUND_SLACK, bit);
    if (emergence >= 0.05f) {
        float hl = std::sqrt(dirs.x * dirs.x + dirs.y * dirs.y);
        Vector2 h = hl > 1e-5f ? Vector2{dirs.x / hl, dirs.y / hl} : Vector2{0.0f, 1.0f};
        bool moving = std::fabs(dirs.w - 1.0f) < 0.5f || std::fabs(dirs.w - 3.0f) < 0.5f;
        float m = moving ? 1.0f : 0.3f;
        // Puff centres run from 0.25 m to 1.4 m behind (times m), 0.15 to 0.4 m up; radii to 0.46 m.
        float back = 0.825f * m, half = std::sqrt(0.575f * m * 0.575f * m + 0.125f * 0.125f);
        Vector3 middle = {body.x - h.x * back, body.y + 0.275f, body.z - h.y * back};
        MarkSphere(tiles, v, middle, half + 0.46f, bit);
    }
}

void SceneEffectTilesFor(const SceneView &view, float aspect, int packed[SCENE_EFFECT_TILE_INTS])
{
    int tiles[SCENE_MUD_TILE_COUNT] = {};
    const FollowCamera &c = view.camera;
    int meteors = ClampInt(view.meteors.count, 0, SCENE_METEOR_CAPACITY);
    int spikes = ClampInt(view.spikes.count, 0, SCENE_SPIKE_CAPACITY);
    EffectTileView v{c.position, c.right, c.up, c.viewHeight * aspect, c.viewHeight};
    bool valid = IsFinite(c.position) && IsFinite(c.right) && IsFinite(c.up) && std::isfinite(aspect) && aspect > 0.0f &&
                 std::isfinite(c.viewHeight) && c.viewHeight > 0.0f && std::isfinite(v.width);
    if (!valid) {
        int all = ((1 << meteors) - 1) | (((1 << spikes) - 1) << SCENE_EFFECT_BLADE_BIT);
        for (int &t : tiles) t = all;
    } else {
        for (int k = 0; k < meteors; k++) MarkMeteor(tiles, v, view.meteors, k);
        for (int k = 0; k < spikes; k++) MarkBlade(tiles, v, view.spikes, k);
    }
    for (int j = 0; j < SCENE_EFFECT_TILE_INTS; j++)
        packed[j] = (int)((uint32_t)(tiles[2 * j] & 0xffff) | ((uint32_t)(tiles[2 * j + 1] & 0xffff) << 16));
}

int SceneEffectTileBits(const int packed[SCENE_EFFECT_TILE_INTS], int tile)
{
    if (tile < 0 || tile >= SCENE_MUD_TILE_COUNT) return 0;
    return (int)(((uint32_t)packed[tile >> 1] >> (16 * (tile & 1))) & 0xffffu);
}
