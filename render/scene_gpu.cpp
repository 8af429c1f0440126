// Scene renderer, GL half.
//
// Index
//   [SECTION] Uniform locations
//   [SECTION] Resources and targets
//   [SECTION] MudPose blocks
//   [SECTION] GPU time
//   [SECTION] Frame
#include "render/scene.h"

#include "common/maths.h"

#include "rlgl.h"

#include "external/glad.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

// [SECTION] Uniform locations

SceneLocations SceneLookupUniforms(Shader shader, bool canyon)
{
    // A program that does not need a uniform gets -1 without any lookup. SceneCheckUniforms skips
    // those same indices, so only required names can ever be reported missing.
    SceneLocations l{};
    for (int i = 0; i < SCENE_UNIFORM_COUNT; i++)
        l.loc[i] = SceneUniformRequired(i, canyon) ? GetShaderLocation(shader, SCENE_UNIFORM_NAMES[i]) : -1;
    return l;
}


bool SceneCheckUniforms(const SceneLocations &locations, bool canyon)
{
    bool ok = true;
    // The loop keeps going after a miss, so one run logs every missing required uniform rather
    // than just the first.
    for (int i = 0; i < SCENE_UNIFORM_COUNT; i++) {
        if (!SceneUniformRequired(i, canyon) || locations.loc[i] >= 0) continue;
        TraceLog(LOG_WARNING, "SCENE: uniform %s missing in the %s program", SCENE_UNIFORM_NAMES[i],
                 canyon ? "canyon" : "interior");
        ok = false;
    }
    return ok;
}

void SceneShadersRelease(SceneShaders &shaders)
{
    // Only non-zero ids are unloaded, so a set with one or both programs never loaded can still be
    // released. The reset below also clears both location tables.
    if (shaders.interior.id != 0) UnloadShader(shaders.interior);
    if (shaders.canyon.id != 0) UnloadShader(shaders.canyon);
    shaders = {};
}



// [SECTION] Resources and targets

static Texture2D SceneSolidTexture(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    // This is a single RGBA8 pixel with one level. If the upload fails, the texture comes back
    // with id 0 and zero size, which SceneCreate tests.
    unsigned char pixel[4] = {r, g, b, a};
    Texture2D t{};
    t.id = rlLoadTexture(pixel, 1, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8, 1);
    if (t.id == 0) return t;
    t.width = 1;
    t.height = 1;
    t.mipmaps = 1;
    t.format = PIXELFORMAT_UNCOMPRESSED_R8G8B8A8;
    return t;
}

bool SceneCreate(SceneResources &resources)
{
    // Zero in every channel. SceneDrawPass binds it wherever the tracks, heights or soil texture
    // is absent.
    resources.neutralZero = SceneSolidTexture(0, 0, 0, 0);
    // Mid relief and grain, no cracks, height 0 m in the alpha encoding.
    resources.neutralDetail = SceneSolidTexture(0, 128, 128, 128);
    // Either failure tears everything down through SceneRelease, which also zeroes the struct, so
    // a false return leaves nothing half created.
    if (resources.neutralZero.id == 0 || resources.neutralDetail.id == 0) {
        TraceLog(LOG_ERROR, "SCENE: neutral ground textures could not be created");
        SceneRelease(resources);
        return false;
    }
    return true;
}

void SceneTargetRelease(SceneTarget &target)
{
    // Width and height are reset too, so the next SceneEnsureTarget or SceneEnsureCanyonTarget
    // call sees an empty target and rebuilds it.
    if (target.texture.id != 0) UnloadRenderTexture(target.texture);
    target = {};
}

void SceneRelease(SceneResources &resources)
{
    SceneTargetRelease(resources.target);
    SceneTargetRelease(resources.canyon);
    // Each pose buffer is deleted and zeroed, so SceneBindMudPoseBlocks creates fresh ones on its
    // next run.
    for (unsigned int &buffer : resources.poseBuffers) {
        if (buffer != 0) glDeleteBuffers(1, &buffer);
        buffer = 0;
    }
    // The first id stands for the whole ring because SceneTimerReady generates all the queries in
    // one call.
    if (resources.timerQueries[0] != 0) glDeleteQueries(SCENE_TIMER_QUERIES, resources.timerQueries);
    if (resources.neutralZero.id != 0) rlUnloadTexture(resources.neutralZero.id);
    if (resources.neutralDetail.id != 0) rlUnloadTexture(resources.neutralDetail.id);
    // Clearing the struct also resets the timer counters, the timer-checked flag, blocksProgram
    // and blocksBound. The next frame therefore probes the timer again and rebinds the pose
    // blocks.
    resources = {};
}

static bool SceneEnsureTarget(SceneTarget &target, int width, int height)
{
    // A live texture of the same size is kept as is. Any size change drops the old target before a
    // new one is built.
    if (target.texture.id != 0 && target.width == width && target.height == height) return true;
    SceneTargetRelease(target);
    // After the release above, a zero or negative size returns false and leaves the target empty.
    if (width <= 0 || height <= 0) return false;
    RenderTexture2D texture = LoadRenderTexture(width, height);
    // A texture that loaded but whose framebuffer is incomplete is unloaded here, so a failed
    // attempt holds no GL objects.
    if (!IsRenderTextureValid(texture) || !rlFramebufferComplete(texture.id)) {
        if (texture.id != 0) UnloadRenderTexture(texture);
        return false;
    }
    SetTextureFilter(texture.texture, TEXTURE_FILTER_BILINEAR);
    target.texture = texture;
    target.width = width;
    target.height = height;
    return true;
}

static bool SceneEnsureCanyonTarget(SceneTarget &target, int width, int height)
{
    // Same reuse rule as SceneEnsureTarget: matching size keeps the target, and anything else
    // releases it first.
    if (target.texture.id != 0 && target.width == width && target.height == height) return true;
    SceneTargetRelease(target);
    RenderTexture2D t{};
    bool ok = width > 0 && height > 0;
    // The framebuffer is created only for a positive size. Otherwise t.id stays 0 and the ok test
    // below fails.
    if (ok) t.id = rlLoadFramebuffer();
    if (t.id != 0) {
        // Colour uses 16 bits per channel and one level. The struct fields are filled in
        // afterwards because rlLoadTexture returns only the id.
        t.texture.id = rlLoadTexture(nullptr, width, height, PIXELFORMAT_UNCOMPRESSED_R16G16B16A16, 1);
        t.texture = {t.texture.id, width, height, 1, PIXELFORMAT_UNCOMPRESSED_R16G16B16A16};
        t.depth.id = rlLoadTextureDepth(width, height, false);
        t.depth = {t.depth.id, width, height, 1, 19};
    }
    // rlLoadTextureDepth falls back to a renderbuffer where depth textures are unsupported.
    ok = ok && t.id != 0 && t.texture.id != 0 && t.depth.id != 0 && glIsTexture(t.depth.id) == GL_TRUE;
    if (ok) {
        // Both attachments use level 0. Completeness is checked once, after the depth attachment.
        rlFramebufferAttach(t.id, t.texture.id, RL_ATTACHMENT_COLOR_CHANNEL0, RL_ATTACHMENT_TEXTURE2D, 0);
        rlFramebufferAttach(t.id, t.depth.id, RL_ATTACHMENT_DEPTH, RL_ATTACHMENT_TEXTURE2D, 0);
        ok = rlFramebufferComplete(t.id);
    }
    // On any failure the colour texture and framebuffer are freed, and the target stays empty from
    // the earlier release.
    if (!ok) {
        TraceLog(LOG_ERROR, "Canyon color/depth target could not be created.");
        if (t.texture.id != 0) rlUnloadTexture(t.texture.id);
        if (t.id != 0) rlUnloadFramebuffer(t.id);   // also deletes an attached depth object
        else if (t.depth.id != 0) rlUnloadTexture(t.depth.id);
        return false;
    }
    // Both attachments get nearest filtering and edge clamping, so sampling returns stored texels
    // without blending and never wraps.
    for (unsigned int id : {t.texture.id, t.depth.id}) {
        rlTextureParameters(id, RL_TEXTURE_MIN_FILTER, RL_TEXTURE_FILTER_NEAREST);
        rlTextureParameters(id, RL_TEXTURE_MAG_FILTER, RL_TEXTURE_FILTER_NEAREST);
        rlTextureParameters(id, RL_TEXTURE_WRAP_S, RL_TEXTURE_WRAP_CLAMP);
        rlTextureParameters(id, RL_TEXTURE_WRAP_T, RL_TEXTURE_WRAP_CLAMP);
    }
    target.texture = t;
    target.width = width;
    target.height = height;
    return true;
}

bool SceneCanyonBegin(SceneResources &resources, const FollowCamera &camera, int width, int height)
{
    // On false no texture mode has begun, so SceneCanyonEnd must be called only after a true
    // return.
    if (!SceneEnsureCanyonTarget(resources.canyon, width, height)) return false;
    BeginTextureMode(resources.canyon.texture);
    // Cleared to transparent black on each call, alpha included.
    ClearBackground({0, 0, 0, 0});
    BeginMode3D(CameraToRaylib(camera));
    return true;
}

void SceneCanyonEnd()
{
    EndMode3D();
    EndTextureMode();
}

// [SECTION] MudPose blocks

static const int MUD_POSE_BYTES[2] = {SCENE_MUD_POSE_A_BYTES, SCENE_MUD_POSE_B_BYTES};
// Index i is also the binding point and the poseBuffers slot used for that block below.
static const char *const MUD_POSE_NAMES[2] = {"MudPoseA", "MudPoseB"};

bool SceneBindMudPoseBlocks(SceneResources &resources, Shader shader)
{
    // An error left over from an earlier call must not fail this check.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; i++) {
    }

    // Only the block-B byte size is compared with the driver's uniform block limit.
    GLint capacity = 0;
    glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &capacity);
    if (capacity < SCENE_MUD_POSE_B_BYTES) {
        TraceLog(LOG_ERROR, "Uniform block capacity %d is below required %d", (int)capacity, SCENE_MUD_POSE_B_BYTES);
        return false;
    }
    for (int i = 0; i < 2; i++) {
        // Each block must exist in the program and report exactly the CPU-side byte size.
        // Otherwise binding stops with false and records nothing.
        GLuint index = glGetUniformBlockIndex(shader.id, MUD_POSE_NAMES[i]);
        if (index == GL_INVALID_INDEX) {
            TraceLog(LOG_ERROR, "Missing Mudling uniform block %s", MUD_POSE_NAMES[i]);
            return false;
        }
        GLint size = 0;
        glGetActiveUniformBlockiv(shader.id, index, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        if (size != MUD_POSE_BYTES[i]) {
            TraceLog(LOG_ERROR, "Unexpected %s layout: %d bytes, expected %d", MUD_POSE_NAMES[i], (int)size, MUD_POSE_BYTES[i]);
            return false;
        }
        // Buffers are created once and kept across programs. Binding for the other program later
        // only rebinds the existing buffers.
        if (resources.poseBuffers[i] == 0) {
            // Zero contents: no slot is drawn before the first packing.
            static const unsigned char zeros[SCENE_MUD_POSE_B_BYTES] = {};
            glGenBuffers(1, &resources.poseBuffers[i]);
            glBindBuffer(GL_UNIFORM_BUFFER, resources.poseBuffers[i]);
            glBufferData(GL_UNIFORM_BUFFER, MUD_POSE_BYTES[i], zeros, GL_DYNAMIC_DRAW);
        }
        // Block i is tied to binding point i and buffer i is attached there, so every program
        // bound this way reads the same two buffers.
        glUniformBlockBinding(shader.id, index, (GLuint)i);
        glBindBufferBase(GL_UNIFORM_BUFFER, (GLuint)i, resources.poseBuffers[i]);
    }
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    // A single error check after all the calls catches a failure from the buffer creation, the
    // upload or the binding above.
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        TraceLog(LOG_ERROR, "SCENE: MudPose block binding failed (GL error 0x%04x)", (unsigned)error);
        return false;
    }
    // Stored so SceneDrawPass skips rebinding while the same program stays in use.
    resources.blocksProgram = shader.id;
    resources.blocksBound = true;
    return true;
}

void SceneUploadMudPose(const SceneResources &resources, int block, int offset, const void *data, int bytes)
{
    // The end test is written as offset > size - bytes, so offset + bytes is never formed. With a
    // 256-byte block and 16 bytes, offset 240 passes and 241 is dropped. Any invalid argument
    // makes the call do nothing.
    if (block < 0 || block > 1 || resources.poseBuffers[block] == 0 || !data || offset < 0 || bytes <= 0 ||
        offset > MUD_POSE_BYTES[block] - bytes)
        return;
    // Afterwards the generic uniform-buffer binding is left at 0, as SceneBindMudPoseBlocks leaves
    // it.
    glBindBuffer(GL_UNIFORM_BUFFER, resources.poseBuffers[block]);
    glBufferSubData(GL_UNIFORM_BUFFER, offset, bytes, data);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

int SceneUploadMudBlocks(const SceneResources &resources, const SceneView &view)
{
    const unsigned char *blocks[2] = {(const unsigned char *)view.mudPoseA, (const unsigned char *)view.mudPoseB};
    // If either CPU block is missing or the blocks are not bound, nothing is uploaded and the
    // count returned is 0, so no mudlings are drawn.
    if (!blocks[0] || !blocks[1] || !resources.blocksBound || resources.poseBuffers[0] == 0 || resources.poseBuffers[1] == 0)
        return 0;
    SceneMudRange ranges[SCENE_MUD_ARRAY_COUNT];
    int n = SceneMudUploadRanges(view.mudCount, ranges);
    // Entries past the count keep last frame's bytes: the shader reads slots below mudCount only.
    for (int block = 0; block < 2 && n > 0; block++) {
        glBindBuffer(GL_UNIFORM_BUFFER, resources.poseBuffers[block]);
        // Source and destination use the same offset, so the view's blocks must mirror the GPU
        // layout byte for byte. Only ranges tagged for the block currently bound are written.
        for (int i = 0; i < n; i++)
            if (ranges[i].block == block) glBufferSubData(GL_UNIFORM_BUFFER, ranges[i].offset, ranges[i].bytes, blocks[block] + ranges[i].offset);
    }
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    // The clamped count goes to the shader as its mud count. With no ranges it is 0, which also
    // stops SceneSetUniforms from uploading the tile table.
    return n > 0 ? ClampInt(view.mudCount, 0, SCENE_MUD_SLOTS) : 0;
}

// [SECTION] GPU time

// The first use looks up whether the driver counts elapsed time at all.
static bool SceneTimerReady(SceneResources &r)
{
    // The probe runs once per resource lifetime. SceneRelease clears the flag, so a new lifetime
    // probes again.
    if (!r.timerChecked) {
        r.timerChecked = true;
        GLint bits = 0;
        glGetQueryiv(GL_TIME_ELAPSED, GL_QUERY_COUNTER_BITS, &bits);
        // When the counter reports no bits, the ids stay unset and the ready test fails on every
        // later call.
        if (bits > 0) glGenQueries(SCENE_TIMER_QUERIES, r.timerQueries);
        // Drains any errors the probe raised, so later glGetError checks such as the one in
        // SceneBindMudPoseBlocks do not pick them up.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    return r.timerQueries[0] != 0;
}

// Begins a timing unless the ring is full of results not yet read (that frame goes untimed).
static bool SceneTimerBegin(SceneResources &r)
{
    // The counters are compared as a difference. With a ring of 3, begun 5 and read 2 means three
    // results are unread, so this frame is skipped.
    if (!SceneTimerReady(r) || r.timerBegun - r.timerRead >= SCENE_TIMER_QUERIES) return false;
    // The slot is chosen by begun modulo the ring size and is reused only after SceneGpuTime has
    // read it.
    glBeginQuery(GL_TIME_ELAPSED, r.timerQueries[r.timerBegun % SCENE_TIMER_QUERIES]);
    return true;
}

static void SceneTimerEnd(SceneResources &r)
{
    // The counter advances only here, so a frame that was never begun uses no slot.
    glEndQuery(GL_TIME_ELAPSED);
    r.timerBegun += 1;
}

bool SceneGpuTime(SceneResources &resources, float *ms)
{
    *ms = -1.0f;
    // On return *ms is still -1 whenever no new result was ready, even though timing itself is
    // available and the function returns true.
    if (!SceneTimerReady(resources)) return false;
    // Results are read oldest first, and *ms ends as the newest one read. For example, 2,500,000
    // ns gives 2.5 ms.
    while (resources.timerRead != resources.timerBegun) {
        unsigned int query = resources.timerQueries[resources.timerRead % SCENE_TIMER_QUERIES];
        GLint available = 0;
        glGetQueryObjectiv(query, GL_QUERY_RESULT_AVAILABLE, &available);
        // Stopping at the first unfinished query keeps timerRead from passing any result that has
        // not been read.
        if (!available) break;
        GLuint64 ns = 0;
        glGetQueryObjectui64v(query, GL_QUERY_RESULT, &ns);
        *ms = (float)((double)ns * 1e-6);
        resources.timerRead += 1;
    }
    return true;
}

// [SECTION] Frame

static void SetInt(Shader s, int loc, int v) { SetShaderValue(s, loc, &v, SHADER_UNIFORM_INT); }
static void SetFloat(Shader s, int loc, float v) { SetShaderValue(s, loc, &v, SHADER_UNIFORM_FLOAT); }
static void SetVec2(Shader s, int loc, Vector2 v) { SetShaderValue(s, loc, &v, SHADER_UNIFORM_VEC2); }
static void SetVec3(Shader s, int loc, Vector3 v) { SetShaderValue(s, loc, &v, SHADER_UNIFORM_VEC3); }
static void SetVec4(Shader s, int loc, Vector4 v) { SetShaderValue(s, loc, &v, SHADER_UNIFORM_VEC4); }

static void SetVec4Array(Shader s, int loc, const Vector4 *v, int count)
{
    // A zero or negative count uploads nothing.
    if (count > 0) SetShaderValueV(s, loc, v, SHADER_UNIFORM_VEC4, count);
}

// Clamps into 0..capacity. For example, -3 becomes 0 and capacity + 5 becomes capacity.
static int ClampCount(int count, int capacity) { return count < 0 ? 0 : (count > capacity ? capacity : count); }

static void SceneSetUniforms(Shader s, const int *loc, const SceneView &view, const SceneGround &ground,
                             int width, int height, bool canyon, bool rocksActive, int mud)
{
    const FollowCamera &camera = view.camera;
    float nearPlane = (float)rlGetCullDistanceNear();
    float farPlane = (float)rlGetCullDistanceFar();
    SetFloat(s, loc[SCENE_U_PLAYER_FLASH], view.playerFlash);
    SetFloat(s, loc[SCENE_U_ATMOSPHERE_TIME], view.time);
    // Sends near and 1 / (far - near). For example, near 0.1 and far 100 give (0.1, about
    // 0.01001).
    SetVec2(s, loc[SCENE_U_DEPTH_RANGE], {nearPlane, 1.0f / (farPlane - nearPlane)});
    SetVec2(s, loc[SCENE_U_RESOLUTION], {(float)width, (float)height});
    SetVec3(s, loc[SCENE_U_CAMERA_POSITION], camera.position);
    SetVec3(s, loc[SCENE_U_CAMERA_FORWARD], camera.forward);
    SetVec3(s, loc[SCENE_U_CAMERA_RIGHT], camera.right);
    SetVec3(s, loc[SCENE_U_CAMERA_UP], camera.up);
    SetFloat(s, loc[SCENE_U_VIEW_HEIGHT], camera.viewHeight);
    SetVec3(s, loc[SCENE_U_PLAYER_POSITION], view.playerPosition);
    SetInt(s, loc[SCENE_U_PLAYER_VISIBLE], view.playerVisible ? 1 : 0);
    SetVec4(s, loc[SCENE_U_SHIP_SHADOW], view.shipShadow);
    SetFloat(s, loc[SCENE_U_PLAYER_YAW], view.playerYaw);
    SetVec3(s, loc[SCENE_U_BODY_OFFSET], view.pose.bodyOffset);
    SetVec3(s, loc[SCENE_U_BODY_ANGLES], view.pose.bodyAngles);
    SetShaderValueV(s, loc[SCENE_U_FOOT_ANGLES], view.pose.footAngles, SHADER_UNIFORM_VEC2, 2);
    SetShaderValueV(s, loc[SCENE_U_JOINTS], view.pose.joints, SHADER_UNIFORM_VEC3, SCENE_JOINT_COUNT);

    // Counts are clamped to capacity before the arrays go up, so no more entries are uploaded than
    // the capacity allows.
    int meteors = ClampCount(view.meteors.count, SCENE_METEOR_CAPACITY);
    SetInt(s, loc[SCENE_U_METEOR_COUNT], meteors);
    SetVec4Array(s, loc[SCENE_U_METEOR_BODIES], view.meteors.bodies, meteors);
    SetVec4Array(s, loc[SCENE_U_METEOR_TARGETS], view.meteors.targets, meteors);
    SetVec4Array(s, loc[SCENE_U_METEOR_STATES], view.meteors.states, meteors);
    SetVec4Array(s, loc[SCENE_U_METEOR_STARTS], view.meteors.starts, meteors);
    int spikes = ClampCount(view.spikes.count, SCENE_SPIKE_CAPACITY);
    SetInt(s, loc[SCENE_U_SPIKE_COUNT], spikes);
    SetVec4Array(s, loc[SCENE_U_SPIKE_BODIES], view.spikes.bodies, spikes);
    SetVec4Array(s, loc[SCENE_U_SPIKE_DIRECTIONS], view.spikes.directions, spikes);
    // Where each meteor and blade can show: the pass pays for them only in those tiles.
    int effectTiles[SCENE_EFFECT_TILE_INTS];
    // The tile table is computed from the view and the target's width-to-height ratio.
    SceneEffectTilesFor(view, (float)width / (float)height, effectTiles);
    SetShaderValueV(s, loc[SCENE_U_EFFECT_TILES], effectTiles, SHADER_UNIFORM_IVEC4, SCENE_EFFECT_TILE_VEC4S);

    // A NaN, infinite, zero or negative bound turns soil off and sends 0 as the bound.
    bool soil = ground.soilHeightBound > 0.0f && std::isfinite(ground.soilHeightBound);
    SetInt(s, loc[SCENE_U_SOIL_ACTIVE], soil ? 1 : 0);
    SetFloat(s, loc[SCENE_U_SOIL_HEIGHT_BOUND], soil ? ground.soilHeightBound : 0.0f);
    SceneQuality q = SceneGraphicsQuality();
    int quality[4] = {q.clouds, q.shadows, q.spray, q.detail};
    SetShaderValue(s, loc[SCENE_U_GRAPHICS_QUALITY], quality, SHADER_UNIFORM_IVEC4);
    SetFloat(s, loc[SCENE_U_ARENA_HALF_SIZE], ARENA_HALF_SIZE);
    SetVec2(s, loc[SCENE_U_ARENA_CORNER_RADII], {ARENA_CORNER_RADIUS_NEGATIVE, ARENA_CORNER_RADIUS_POSITIVE});
    // Only the canyon program receives the rocks flag.
    if (canyon) SetInt(s, loc[SCENE_U_ROCKS_ACTIVE], rocksActive ? 1 : 0);
    SetVec2(s, loc[SCENE_U_TRACK_ORIGIN], ground.trackOrigin);

    SetInt(s, loc[SCENE_U_MUD_COUNT], mud);
    // The tile table is uploaded only when at least one mudling will draw.
    if (mud > 0) SetShaderValueV(s, loc[SCENE_U_MUD_TILES], view.mudTiles, SHADER_UNIFORM_IVEC2, SCENE_MUD_TILE_COUNT);
}

static void BindUnit(int unit, unsigned int texture)
{
    // This leaves the chosen unit active, which is why SceneDrawPass resets to unit 0 after
    // binding.
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

void SceneDrawPass(SceneResources &resources, const SceneShaders &shaders, const SceneView &view,
                   const SceneGround &ground, int width, int height, bool rocksActive)
{
    // The rocks flag also selects the canyon program and its location table.
    bool canyon = rocksActive;
    Shader shader = canyon ? shaders.canyon : shaders.interior;
    const int *loc = canyon ? shaders.canyonLocs.loc : shaders.interiorLocs.loc;

    // Blocks are rebound whenever the program differs from the one last bound or last tried.
    if (resources.blocksProgram != shader.id && !SceneBindMudPoseBlocks(resources, shader)) {
        // Start-up checked both programs, so this is a lost context at worst: warn once, no retry.
        TraceLog(LOG_WARNING, "SCENE: mudlings stay undrawn in the %s program", canyon ? "canyon" : "interior");
        // Recording the program even on failure is what stops the retry. blocksBound false makes
        // SceneUploadMudBlocks return 0.
        resources.blocksProgram = shader.id;
        resources.blocksBound = false;
    }
    int mud = SceneUploadMudBlocks(resources, view);
    SceneSetUniforms(shader, loc, view, ground, width, height, canyon, rocksActive, mud);

    BeginShaderMode(shader);
    // Explicit units instead of raylib's first-free slot order, which would also merge two
    // samplers that share a stand-in texture.
    const int units[4] = {SCENE_UNIT_TRACKS, SCENE_UNIT_DETAIL, SCENE_UNIT_HEIGHTS, SCENE_UNIT_SOIL};
    const int samplers[4] = {SCENE_U_GROUND_TRACKS, SCENE_U_TERRAIN_DETAIL, SCENE_U_TERRAIN_HEIGHTS, SCENE_U_SOIL_DEPOSITS};
    // When a ground texture is absent, detail falls back to the mid-value pixel and the other
    // three fall back to the zero pixel.
    const unsigned int textures[4] = {
        ground.tracks.id ? ground.tracks.id : resources.neutralZero.id,
        ground.detail.id ? ground.detail.id : resources.neutralDetail.id,
        ground.heights.id ? ground.heights.id : resources.neutralZero.id,
        ground.soil.id ? ground.soil.id : resources.neutralZero.id,
    };
    for (int i = 0; i < 4; i++) {
        // Each sampler uniform is pointed at its fixed unit while the program is active.
        SetInt(shader, loc[samplers[i]], units[i]);
        BindUnit(units[i], textures[i]);
    }
    if (canyon) {
        SetInt(shader, loc[SCENE_U_ROCK_COLOR], SCENE_UNIT_ROCK_COLOR);
        SetInt(shader, loc[SCENE_U_ROCK_DEPTH], SCENE_UNIT_ROCK_DEPTH);
        // The canyon colour and depth written through SceneCanyonBegin feed the two rock samplers,
        // so the canyon target must already exist.
        BindUnit(SCENE_UNIT_ROCK_COLOR, resources.canyon.texture.texture.id);
        BindUnit(SCENE_UNIT_ROCK_DEPTH, resources.canyon.texture.depth.id);
    }
    glActiveTexture(GL_TEXTURE0);

    rlEnableDepthTest();
    // One white rectangle covering the whole target runs the fragment shader over every pixel with
    // depth testing on.
    DrawRectangle(0, 0, width, height, WHITE);
    EndShaderMode();
    // Flushes the batched rectangle while the depth test is still enabled.
    rlDrawRenderBatchActive();
    rlDisableDepthTest();
    // Every unit from the tracks unit up to the last one used is unbound, so no scene texture
    // stays bound for later drawing.
    for (int unit = SCENE_UNIT_TRACKS; unit <= (canyon ? SCENE_UNIT_ROCK_DEPTH : SCENE_UNIT_SOIL); unit++) BindUnit(unit, 0);
    glActiveTexture(GL_TEXTURE0);
}

bool SceneRender(SceneResources &resources, const SceneShaders &shaders, const SceneView &view,
                 const SceneGround &ground, int width, int height, bool prepass)
{
    // Fails when the size is invalid or the target cannot be built. In that case no timing is
    // begun.
    if (!SceneEnsureTarget(resources.target, width, height)) return false;
    // The timing covers the target bind, the clear and the whole pass.
    bool timed = SceneTimerBegin(resources);
    BeginTextureMode(resources.target.texture);
    // Cleared to opaque black before the pass.
    ClearBackground(BLACK);
    SceneDrawPass(resources, shaders, view, ground, width, height, prepass);
    EndTextureMode();
    // Only a query that was actually begun is ended.
    if (timed) SceneTimerEnd(resources);
    return true;
}

void SceneEffectsBegin(SceneResources &resources, const FollowCamera &camera)
{
    // Reopens the scene target without clearing, so effects draw over the finished pass. It must
    // be paired with SceneEffectsEnd.
    BeginTextureMode(resources.target.texture);
    BeginMode3D(CameraToRaylib(camera));
}

void SceneEffectsEnd()
{
    EndMode3D();
    EndTextureMode();
}

void SceneWarmUp(SceneResources &resources, const SceneShaders &shaders, const SceneView &view,
                 const SceneGround &ground, bool canyon)
{
    // Warm-up goes through the same path as a real frame at minimum size. The canyon target is
    // begun and ended with nothing drawn, then sampled by the pass.
    if (canyon && !SceneCanyonBegin(resources, view.camera, SCENE_MIN_WIDTH, SCENE_MIN_HEIGHT)) return;
    if (canyon) SceneCanyonEnd();
    if (!SceneRender(resources, shaders, view, ground, SCENE_MIN_WIDTH, SCENE_MIN_HEIGHT, canyon)) return;
    // Blocks until the GPU has carried out all the work above.
    glFinish();
}
