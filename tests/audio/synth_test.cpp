// The synthesiser, driven offline through the engine block the stream callback runs: block-size
// independence, sanitising of every command field, the voice pools, silence before the first
// state and after the exit fade, stereo through the reverbs, the sound switch, the timbres.
#include "offline_engine.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Poison values for the sanitising tests: NaN must be replaced, while the infinities go to an end
// of their range.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

// A busy scene: play context with danger and a boss, rollers, the rocket, cues every 4096
// frames, one music voice of every timbre, and the exit fade near the end.
void BusyScript(OfflineEngine &o, uint32_t frame)
{
    // k counts whole 4096-frame periods from the start of the render, so each branch below fires
    // on every script call falling in its period.
    AudioEngine &e = o.e();
    uint32_t k = frame / 4096;
    if (k == 0) {
        // Period 0: play context with danger, the second boss layer fully present, and the rocket
        // driven and panned to the left.
        AudioState s = AudibleState(AUDIO_CONTEXT_PLAY);
        s.danger = 0.7f;
        s.bossPresence[1] = 1.0f;
        s.rocketLevel = 0.8f;
        s.rocketDrive = 1.0f;
        s.rocketPan = -0.3f;
        AudioEnginePostState(e, s);
        // Slot pans spread from −0.9 by 0.6 a slot, with pitch rising 0.4 a slot: slot 0 sits at
        // pan −0.9 and pitch 0.5, slot 1 at −0.3 and 0.9.
        for (int slot = 0; slot < AUDIO_SPATIAL_SLOTS; ++slot)
            AudioEnginePostSpatial(e, slot, -0.9f + 0.6f * (float)slot, 0.7f, 0.5f + 0.4f * (float)slot);
    }
    if (k == 5) {
        // Period 5 switches to the main menu with a crowd, so the context changes in the middle of
        // the render.
        AudioState s = AudibleState(AUDIO_CONTEXT_MAIN_MENU);
        s.crowd = 0.5f;
        AudioEnginePostState(e, s);
    }
    // Four cues on every call, with ids 6 + (4k + i) mod 28, always within 6..33; period 0 gives
    // ids 6, 7, 8 and 9 at pans 0.5, 0.2, −0.1 and −0.4.
    for (int i = 0; i < 4; ++i) AudioEnginePostCue(e, (int)(6 + (k * 4 + (uint32_t)i) % 28), 0.5f - 0.3f * (float)i, 0.8f, 1.0f);
    if (k < 3) {
        // Timbres whose index mod 3 equals k start in period k, so each timbre belongs to exactly
        // one of periods 0, 1 and 2; its frequency rises a quarter of 110 Hz per index, timbre 4
        // sounding at 220 Hz.
        for (int t = 0; t < SYNTH_TIMBRES; ++t) {
            if ((t % 3) != (int)k) continue;
            SynthNote note{t, 110.0f * (1.0f + 0.25f * (float)t), 0.3f, 0.3f, 0.2f, 0.6f, 1.2f, 0.3f, 0};
            SynthStartVoice(o.synth(), SYNTH_POOL_MUSIC, note, false);
        }
    }
    // A half-second exit fade from period 9, three periods before the 12-period render ends.
    if (k == 9) AudioEngineRequestExitFade(e, 0.5f);
}

// The seed is fixed, so only the block size and the ring's starting counter differ between
// renders.
std::vector<float> RenderBusy(uint32_t block, uint32_t ringStart = 0)
{
    OfflineEngine o(20240611u, ringStart);
    return o.Render(12 * 4096, block, [&](uint32_t f) { BusyScript(o, f); });
}

// [SECTION] Determinism

TEST(SynthRender, BlocksOf1And64And4096GiveIdenticalSamples)
{
    // The same scene in blocks of 4096, 64 and 1 frames must give the same bits, so no state may
    // depend on where a block boundary falls.
    std::vector<float> big = RenderBusy(4096);
    std::vector<float> mid = RenderBusy(64);
    std::vector<float> one = RenderBusy(1);
    ASSERT_EQ(big.size(), one.size());
    // On silence the equality checks below would pass for nothing.
    EXPECT_GT(Energy(big), 1.0) << "the scenario must actually sound";
    EXPECT_EQ(0, std::memcmp(big.data(), mid.data(), big.size() * sizeof(float)));
    EXPECT_EQ(0, std::memcmp(big.data(), one.data(), big.size() * sizeof(float)));
    EXPECT_TRUE(AllFiniteWithin(big));
    // Starting the ring counters 100 below 2^32 makes them wrap during the render; the output must
    // still match bit for bit.
    std::vector<float> wrapped = RenderBusy(512, 0xFFFFFFFFu - 99u);
    EXPECT_EQ(0, std::memcmp(big.data(), wrapped.data(), big.size() * sizeof(float))) << "ring counters crossing 2^32";
}

// The seed composes the score and humanises the cues; the two never share a random state.
TEST(SynthRender, SeedChangesMusicAndEffectsEachOnItsOwn)
{
    struct Run { std::vector<float> out; uint64_t musicHash; };
    // Each render posts one state at frame 0 and, when asked, cue 9 on every script call; it
    // returns the samples and the music schedule hash.
    auto render = [](uint32_t seed, bool cues, bool music) {
        OfflineEngine o(seed);
        std::vector<float> out = o.Render(3 * 8192, 512, [&](uint32_t f) {
            if (f == 0) {
                AudioState s = AudibleState();
                s.musicOn = music;
                AudioEnginePostState(o.e(), s);
            }
            if (cues) AudioEnginePostCue(o.e(), 9, 0.0f, 0.8f, 1.0f);
        });
        return Run{out, o.synth().stats.musicHash};
    };
    // Seeds 1 and 2 without cues show the score following the seed; seed 1 with cues shows that
    // cues leave the music schedule alone.
    Run quiet1 = render(1u, false, true), cues1 = render(1u, true, true), quiet2 = render(2u, false, true);
    EXPECT_NE(quiet1.out, quiet2.out) << "the score follows the seed";
    EXPECT_NE(quiet1.musicHash, quiet2.musicHash);
    EXPECT_EQ(quiet1.musicHash, cues1.musicHash) << "cues never change the music schedule";
    // With music off only the cues sound, so any difference here comes from the cues' humanisation
    // alone.
    EXPECT_NE(render(1u, true, false).out, render(2u, true, false).out) << "cue humanisation follows the seed";
    // Seed 0 must render exactly as SYNTH_DEFAULT_SEED does.
    EXPECT_EQ(render(0u, true, false).out, render(SYNTH_DEFAULT_SEED, true, false).out) << "seed 0 is replaced";
}

// [SECTION] Sanitising

TEST(AudioStateSanitise, Table)
{
    // Each row holds the value written into every float field, what a unit-range field must become
    // and what the pan must become: NaN gives 0 for both, −INF gives 0 for a unit field but −1 for
    // the pan, and 1.5 gives 1.
    struct Row { float in; float unit; float pan; } rows[] = {
        {NaN, 0.0f, 0.0f}, {INF, 1.0f, 1.0f}, {-INF, 0.0f, -1.0f}, {0.5f, 0.5f, 0.5f},
        {-0.5f, 0.0f, -0.5f}, {1.5f, 1.0f, 1.0f}, {-3.0f, 0.0f, -1.0f},
    };
    for (const Row &r : rows) {
        AudioState in{};
        // The same value goes into every field at once, so one sanitise call covers them all for
        // each row.
        in.danger = in.crowd = in.musicVolume = in.soundVolume = in.finale = r.in;
        in.bossPresence[0] = in.bossPresence[1] = in.bossPresence[2] = r.in;
        in.rocketLevel = in.rocketDrive = in.rocketPan = r.in;
        AudioState s = AudioStateSanitise(in);
        for (float v : {s.danger, s.crowd, s.musicVolume, s.soundVolume, s.finale, s.bossPresence[0], s.bossPresence[2],
                        s.rocketLevel, s.rocketDrive})
            EXPECT_EQ(v, r.unit) << r.in;
        EXPECT_EQ(s.rocketPan, r.pan) << r.in;
    }
    // Contexts 0 through 9 pass as they are; any other value, 10, a negative or an int limit,
    // becomes context 1.
    struct Context { int32_t in, out; } contexts[] = {{0, 0}, {9, 9}, {10, 1}, {-1, 1}, {INT_MIN, 1}, {INT_MAX, 1}};
    for (const Context &c : contexts) {
        AudioState in{};
        in.context = c.in;
        EXPECT_EQ(AudioStateSanitise(in).context, c.out) << c.in;
    }
    AudioState flags{};
    // Any nonzero flag, 0xff or 2, reads back as 1, and a zero flag stays 0.
    flags.musicOn = 0xff;
    flags.soundOn = 2;
    flags.focused = 0;
    flags.spare = 7;
    AudioState f = AudioStateSanitise(flags);
    EXPECT_EQ(f.musicOn, 1);
    EXPECT_EQ(f.soundOn, 1);
    EXPECT_EQ(f.focused, 0);
}

// Index 0 writes the pan, 1 the gain and any other the pitch, matching the field numbers of the
// cue and spatial rows.
void SetField(int field, float &pan, float &gain, float &pitch, float value)
{
    (field == 0 ? pan : field == 1 ? gain : pitch) = value;
}

// One poisoned command after an audible start; every output sample must stay finite and under the
// ceiling, and the last-resort guard of the master chain must never have been needed.
TEST(SynthSanitise, NonFiniteInEveryCommandFieldKeepsTheOutputFiniteAndBounded)
{
    enum Kind { STATE, CUE, SPATIAL, FADE };
    struct Row { Kind kind; int field; const char *what; };
    std::vector<Row> rows;
    const int stateFloats[] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12};   // word indices of AudioState
    for (int w : stateFloats) rows.push_back({STATE, w, "state"});
    // Cue and spatial rows cover pan, gain and pitch through SetField's indices; the fade row has
    // a single field.
    for (int f = 0; f < 3; ++f) rows.push_back({CUE, f, "cue pan/gain/pitch"});
    for (int f = 0; f < 3; ++f) rows.push_back({SPATIAL, f, "spatial pan/gain/pitch"});
    rows.push_back({FADE, 0, "fade seconds"});

    for (const Row &row : rows) {
        // Every row is tried with NaN and both infinities, each time on a fresh engine with the
        // same seed.
        for (float bad : {NaN, INF, -INF}) {
            OfflineEngine o(99u);
            std::vector<float> out = o.Render(24 * 512, 512, [&](uint32_t frame) {
                AudioEngine &e = o.e();
                // Frame 0 makes the scene audible, rocket and spatial slot 0 included, so the
                // poisoned command lands on sound that is already playing.
                if (frame == 0) {
                    AudioState s = AudibleState(AUDIO_CONTEXT_PLAY);
                    s.rocketLevel = 1.0f;
                    s.rocketDrive = 1.0f;
                    AudioEnginePostState(e, s);
                    AudioEnginePostSpatial(e, 0, 0.0f, 1.0f, 1.0f);
                    return;
                }
                // The poison arrives once, at frame 2048.
                if (frame != 2048) return;
                AudioCommand c{};
                switch (row.kind) {
                case STATE: {
                    c.type = AUDIO_COMMAND_STATE;
                    c.state = AudibleState(AUDIO_CONTEXT_PLAY);
                    // The bad float's bits go into the state's word at the row's index, so any
                    // float field can be poisoned without being named.
                    std::memcpy(&c.words[row.field], &bad, sizeof bad);
                    break;
                }
                case CUE: {
                    c.type = AUDIO_COMMAND_CUE;
                    c.cue = {7, 0.0f, 1.0f, 1.0f};
                    SetField(row.field, c.cue.pan, c.cue.gain, c.cue.pitch, bad);
                    break;
                }
                case SPATIAL: {
                    c.type = AUDIO_COMMAND_SPATIAL;
                    c.spatial = {1, 0.0f, 1.0f, 1.0f};
                    SetField(row.field, c.spatial.pan, c.spatial.gain, c.spatial.pitch, bad);
                    break;
                }
                case FADE:
                    c.type = AUDIO_COMMAND_EXIT_FADE;
                    c.fadeSeconds = bad;
                    break;
                }
                // The command goes straight into the ring, not through the posting helpers, so the
                // engine must cope with it as it comes off the ring.
                AudioRingPush(e.ring, c);
                // A valid cue and an exit fade of the same bad length follow, so every row also
                // sends a poisoned fade through the public call.
                AudioEnginePostCue(e, 14, 0.3f, 1.0f, 1.0f);
                AudioEngineRequestExitFade(e, bad);
            }, 2048);
            EXPECT_TRUE(AllFiniteWithin(out)) << row.what << " field " << row.field << " = " << bad;
            // A nonzero count would mean the master chain's guard had to reset, so the bad value
            // got past the sanitisers.
            EXPECT_EQ(o.synth().stats.nonFiniteResets, 0u) << row.what << " field " << row.field << " = " << bad;
        }
    }
}

TEST(SynthSanitise, OutOfRangeIdsAndSlotsAreIgnored)
{
    OfflineEngine o(5u);
    std::vector<float> out = o.Render(4096, 4096, [&](uint32_t) {
        AudioEnginePostState(o.e(), AudibleState());
        // All four ids lie outside the cue range; each is ignored and counted, so cuesIgnored ends
        // at 4.
        for (int id : {-1, 34, INT_MIN, INT_MAX}) AudioEnginePostCue(o.e(), id, 0.0f, 1.0f, 1.0f);
        // Slots outside the valid range must reach no roller, so every roller's target gain stays
        // 0.
        for (int slot : {-1, 4, INT_MIN, INT_MAX}) AudioEnginePostSpatial(o.e(), slot, 0.0f, 1.0f, 1.0f);
    });
    EXPECT_EQ(SynthActiveVoices(o.synth(), SYNTH_POOL_EFFECTS), 0);
    EXPECT_EQ(o.synth().stats.cuesIgnored, 4u);
    for (const SynthRoller &r : o.synth().rollers) EXPECT_EQ(r.targetGain, 0.0f);
    EXPECT_TRUE(AllFiniteWithin(out));
}

// An infinity is a value out of range like any other: it goes to its end of the range, and only
// NaN is replaced. Each row renders a command with infinities and the same command with the values
// they must become; the samples must be the same, and audible where the end of the range is.
TEST(SynthSanitise, InfinitiesClampToTheirEndOfTheRange)
{
    enum Kind { CUE, SPATIAL, NOTE };
    struct Row {
        Kind kind;
        float pan, gain, pitch;          // with infinities
        float toPan, toGain, toPitch;    // what they must become
        bool audible;
    } rows[] = {
        {CUE, INF, INF, INF, 1.0f, 1.0f, 2.0f, true},
        {CUE, -INF, 0.5f, -INF, -1.0f, 0.5f, 0.5f, true},
        {CUE, 0.0f, -INF, 1.0f, 0.0f, 0.0f, 1.0f, false},
        {SPATIAL, INF, INF, INF, 1.0f, 1.0f, 4.0f, true},
        {SPATIAL, -INF, 0.6f, -INF, -1.0f, 0.6f, 0.1f, true},
        // A note: pan, gain and frequency (the pitch columns).
        {NOTE, INF, INF, INF, 1.0f, 1.0f, 10000.0f, true},
        {NOTE, -INF, 0.4f, -INF, -1.0f, 0.4f, 24.0f, true},
    };
    // One render per command: the state goes in with music off, 4096 frames warm the engine up,
    // then the row's command starts and the next 24000 frames are kept.
    auto render = [](Kind kind, float pan, float gain, float pitch) {
        OfflineEngine o(41u);
        AudioState s = AudibleState(AUDIO_CONTEXT_PLAY);
        s.musicOn = 0;   // only what the row starts is heard
        AudioEnginePostState(o.e(), s);
        std::vector<float> warm = o.Render(4096, 512);
        // Cue 7, spatial slot 2 and timbre 3 on the effects pool serve every row, so only the
        // given values differ between a pair.
        if (kind == CUE) AudioEnginePostCue(o.e(), 7, pan, gain, pitch);
        if (kind == SPATIAL) AudioEnginePostSpatial(o.e(), 2, pan, gain, pitch);
        if (kind == NOTE) {
            SynthNote note{3, pitch, 0.4f, gain, pan, 0.5f, 1.0f, 0.2f, 0};
            EXPECT_TRUE(SynthStartVoice(o.synth(), SYNTH_POOL_EFFECTS, note, true));
        }
        return o.Render(24000, 512);
    };
    for (const Row &r : rows) {
        // Each row is rendered twice, with the infinities and with the values they must clamp to;
        // a cue with +INF pan, gain and pitch must match one with pan 1, gain 1 and pitch 2.
        std::vector<float> bad = render(r.kind, r.pan, r.gain, r.pitch);
        std::vector<float> good = render(r.kind, r.toPan, r.toGain, r.toPitch);
        EXPECT_TRUE(AllFiniteWithin(bad));
        ASSERT_EQ(bad.size(), good.size());
        EXPECT_EQ(0, std::memcmp(bad.data(), good.data(), bad.size() * sizeof(float)))
            << "kind " << r.kind << " pan " << r.pan << " gain " << r.gain << " pitch " << r.pitch;
        // A gain of −INF clamps to 0, so that row must be silent and every other row audible above
        // 1e-6.
        EXPECT_EQ(Energy(bad) > 1e-6, r.audible) << "kind " << r.kind << " gain " << r.gain;
        if (r.audible && r.toPan != 0.0f) {
            // Hard to one side: that side carries more.
            double left = Energy(bad, 0, SIZE_MAX, 0), right = Energy(bad, 0, SIZE_MAX, 1);
            EXPECT_EQ(left > right, r.toPan < 0.0f) << "kind " << r.kind << " pan " << r.pan;
        }
    }
}

// [SECTION] Voice pools

TEST(SynthCues, ThreeHundredCuesInOneFrameStayWithinTheEffectPool)
{
    // Ordinary cues alone may fill only SYNTH_EFFECT_ORDINARY_VOICES slots; priority cues may use
    // the whole pool, 32 voices here.
    struct Case { bool priorityOnly; int expectedMax; } cases[] = {{false, SYNTH_EFFECT_ORDINARY_VOICES}, {true, 32}};
    // Ids without priority (7, 9, 13, 14, 20..24, 27..31) and with priority (1..3, 5, 6, 8, 10..12, 15..19, 25, 26, 32, 33).
    const int ordinary[] = {7, 9, 14, 20, 21, 22, 23, 24, 27, 28, 29, 30, 31};
    const int priority[] = {5, 6, 8, 10, 11, 12, 15, 16, 17, 18, 19, 25, 26, 32, 33};
    for (const Case &c : cases) {
        OfflineEngine o(3u);
        AudioEngine &e = o.e();
        AudioEnginePostState(e, AudibleState(AUDIO_CONTEXT_PLAY));
        int accepted = 0;
        for (int i = 0; i < 300; ++i) {
            // The 300 cues cycle through the 13 ordinary or the 15 priority ids and are all posted
            // before any processing, so the ring fills.
            int id = c.priorityOnly ? priority[i % 15] : ordinary[i % 13];
            accepted += AudioEnginePostCue(e, id, 0.0f, 0.9f, 1.0f);
        }
        EXPECT_EQ(accepted, (int)AUDIO_RING_CUE_LIMIT - 1) << "one slot went to the state";
        EXPECT_TRUE(AudioEnginePostSpatial(e, 0, 0.0f, 0.5f, 1.0f)) << "state and spatial commands still fit";

        std::vector<float> out(2 * 512);
        int most = 0;
        for (int block = 0; block < 40; ++block) {
            // Forty blocks of 512 frames; after each, the active effect voices are counted and the
            // highest count is kept.
            AudioEngineProcess(e, out.data(), 512);
            int active = SynthActiveVoices(o.synth(), SYNTH_POOL_EFFECTS);
            most = active > most ? active : most;
            if (!c.priorityOnly) {
                // Slots from SYNTH_EFFECT_ORDINARY_VOICES upward are held for priority cues, so no
                // ordinary cue may land there.
                for (int slot = SYNTH_EFFECT_ORDINARY_VOICES; slot < SYNTH_EFFECT_VOICES; ++slot)
                    EXPECT_FALSE(o.synth().effects[slot].active) << "ordinary cues stay in the first 24 slots";
            }
            EXPECT_TRUE(AllFiniteWithin(out));
        }
        EXPECT_EQ(most, c.expectedMax);
        const SynthStats &st = o.synth().stats;
        // More cues were accepted than the pool holds, so some must have been dropped.
        EXPECT_GT(st.voicesDropped, 0u) << "a full pool drops new voices";
        EXPECT_EQ(st.effectsStarted, (uint32_t)c.expectedMax) << "no voice was stolen and none started twice";
    }
}

TEST(SynthCues, MinimumIntervalsPerId)
{
    // Each case posts a cue, runs gapFrames in 64-frame blocks, posts it again and runs one more
    // block; the second sounds only if the gap reaches the id's minimum interval, so hover's 3600
    // samples, lying between 3584 and 3648, let only the longer gap sound twice.
    struct Case { int id; uint32_t gapFrames; uint32_t sounded; } cases[] = {
        {AUDIO_CUE_HOVER, 3584, 1}, {AUDIO_CUE_HOVER, 3648, 2},   // 0.075 s = 3600 samples
        {AUDIO_CUE_TICK, 2816, 1}, {AUDIO_CUE_TICK, 2880, 2},     // 0.06 s
        {13, 1152, 1}, {13, 1216, 2},                             // 0.025 s
        {20, 4736, 1}, {20, 4800, 2},                             // boss hurt 0.1 s
        {9, 64, 2}, {9, 0, 1},                                    // any later sample; never twice at once
    };
    for (const Case &c : cases) {
        OfflineEngine o(8u);
        AudioEnginePostState(o.e(), AudibleState());
        AudioEnginePostCue(o.e(), c.id, 0.0f, 0.5f, 1.0f);
        std::vector<float> out(2 * 64);
        // A gap of 0 posts both cues before any block, so they would start on the same sample and
        // only one sounds.
        if (c.gapFrames == 0) AudioEnginePostCue(o.e(), c.id, 0.0f, 0.5f, 1.0f);
        for (uint32_t f = 0; f < c.gapFrames; f += 64) AudioEngineProcess(o.e(), out.data(), 64);
        if (c.gapFrames != 0) AudioEnginePostCue(o.e(), c.id, 0.0f, 0.5f, 1.0f);
        // One more block lets the second cue be taken up and counted.
        AudioEngineProcess(o.e(), out.data(), 64);
        EXPECT_EQ(o.synth().stats.cuesSounded, c.sounded) << "id " << c.id << " gap " << c.gapFrames;
    }
}

// [SECTION] Silence and the exit fade

TEST(SynthSilence, ExactlySilentBeforeTheFirstState)
{
    OfflineEngine o(11u);
    std::vector<float> before = o.Render(48000, 480, [&](uint32_t frame) {
        // Before any state, cues cycle through all 34 ids, a new one every 960 frames, along with
        // a spatial post, and not one sample may be nonzero.
        AudioEnginePostCue(o.e(), (int)(frame / 960) % 34, 0.0f, 1.0f, 1.0f);
        AudioEnginePostSpatial(o.e(), 1, 0.0f, 1.0f, 1.0f);
    }, 960);
    for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(before[i], 0.0f) << "sample " << i;
    // The first state comes only after a full second of cues, and the sound must start with it.
    AudioEnginePostState(o.e(), AudibleState());
    std::vector<float> after = o.Render(24000, 480);
    EXPECT_GT(Energy(after), 1e-3) << "the first state brings the sound in";
}

TEST(SynthExitFade, ReachesExactZeroAfter57600SamplesWhateverTheBlocks)
{
    // Block sizes 1, 333 and 512 must all reach zero at the same sample, though 333 does not
    // divide the 57600-sample fade.
    for (uint32_t block : {1u, 333u, 512u}) {
        OfflineEngine o(12u);
        AudioEnginePostState(o.e(), AudibleState(AUDIO_CONTEXT_PLAY));
        AudioEnginePostSpatial(o.e(), 0, 0.0f, 1.0f, 1.0f);
        // Four music voices on timbres 18, 19, 20 and 23 give the fade something to fade.
        for (int t : {18, 19, 20, 23}) {
            SynthNote note{t, 220.0f, 5.0f, 0.5f, 0.0f, 0.5f, 1.0f, 0.4f, 0};
            SynthStartVoice(o.synth(), SYNTH_POOL_MUSIC, note, false);
        }
        // The warm-up rounds 24000 up to whole blocks, 73 × 333 = 24309 frames for blocks of 333,
        // so the fade request always lands on a block boundary.
        o.Render(block * (24000 / block + 1), block);
        // 1.2 s at 48000 samples a second is 57600 samples, the frame from which every sample must
        // be exactly zero.
        AudioEngineRequestExitFade(o.e(), 1.2f);
        std::vector<float> fade = o.Render(57600 + 24000, block);
        // Energy takes sample indices of the interleaved buffer, so 2 * 4800 covers the first 4800
        // frames, 0.1 s.
        EXPECT_GT(Energy(fade, 0, 2 * 4800), 1e-3) << "the fade starts from full sound";
        EXPECT_GT(Energy(fade, 2 * 48000, 2 * 57600), 0.0) << "and is still fading at 1.0 s";
        for (size_t i = 2 * 57600; i < fade.size(); ++i) ASSERT_EQ(fade[i], 0.0f) << "block " << block << " sample " << i / 2;
        SynthNote late{5, 440.0f, 0.5f, 0.5f, 0.0f, 0.5f, 1.0f, 0.2f, 0};
        // Once the fade is under way the synth refuses new music voices.
        EXPECT_FALSE(SynthStartVoice(o.synth(), SYNTH_POOL_MUSIC, late, false)) << "no new music during the fade";
    }
}

TEST(SynthExitFade, RequestedLengthIsKeptInRange)
{
    // Requests are kept within 200..5000 ms, NaN is replaced by 1200 ms, and the infinities go to
    // the ends.
    struct Row { float seconds; uint32_t ms; } rows[] = {
        {NaN, 1200}, {1.2f, 1200}, {0.1f, 200}, {-1.0f, 200}, {9.0f, 5000}, {INF, 5000}, {-INF, 200},
    };
    for (const Row &r : rows) {
        OfflineEngine o(1u);
        AudioEngineRequestExitFade(o.e(), r.seconds);
        // The request is held in milliseconds until the engine processes a block.
        EXPECT_EQ(o.e().fadeRequestMs.load(), r.ms) << r.seconds;
        std::vector<float> out(2 * 16);
        AudioEngineProcess(o.e(), out.data(), 16);
        // The taken-up fade length is in samples, 48 per millisecond, so 1200 ms gives 57600.
        EXPECT_EQ(o.synth().fadeLength, (int32_t)(r.ms * 48)) << r.seconds;
        EXPECT_EQ(o.e().fadeRequestMs.load(), 0u) << "the request is taken up once";
    }
}

// [SECTION] Mix

TEST(SynthMix, PannedCueStaysOnItsSideThroughTheReverbs)
{
    for (float pan : {-1.0f, 1.0f}) {
        OfflineEngine o(21u);
        // Cue 14 at full pan starts at frame 4096 over the bed of the audible state.
        std::vector<float> out = o.Render(72000, 512, [&](uint32_t frame) {
            if (frame == 0) AudioEnginePostState(o.e(), AudibleState());
            if (frame == 4096) AudioEnginePostCue(o.e(), 14, pan, 1.0f, 1.0f);
        });
        // The same seed and state without the cue give the bed, so the per-sample difference is
        // the cue alone, its reverb tail included.
        OfflineEngine quiet(21u);
        std::vector<float> bed = quiet.Render(72000, 512, [&](uint32_t frame) {
            if (frame == 0) AudioEnginePostState(quiet.e(), AudibleState());
        });
        // The cue's own contribution, tail included.
        for (size_t i = 0; i < out.size(); ++i) out[i] -= bed[i];
        double left = Energy(out, 0, SIZE_MAX, 0), right = Energy(out, 0, SIZE_MAX, 1);
        // From 1 s on, well after the cue starts at frame 4096, the tail must still lean to the
        // cue's side.
        double tailLeft = Energy(out, 2 * 48000, SIZE_MAX, 0), tailRight = Energy(out, 2 * 48000, SIZE_MAX, 1);
        if (pan < 0.0f) {
            // The cue's side must carry more than twice the other side's energy over the whole
            // render.
            EXPECT_GT(left, 2.0 * right);
            EXPECT_GT(tailLeft, tailRight);
        } else {
            EXPECT_GT(right, 2.0 * left);
            EXPECT_GT(tailRight, tailLeft);
        }
    }
}

// With sound off, cues, rollers and the rocket change nothing at all: the music is bit for bit
// what it is without them. With music off the effects are still heard.
TEST(SynthMix, SoundSwitchSilencesEffectsAndLeavesTheMusic)
{
    // The state is posted on every script call; with effects on, the rocket, a cue whose id
    // changes every 4096 frames, the ducking cue 16 and spatial slot 2 are added each time.
    auto render = [](bool musicOn, bool soundOn, bool effects) {
        OfflineEngine o(31u);
        return o.Render(48000, 512, [&](uint32_t frame) {
            AudioState s = AudibleState(AUDIO_CONTEXT_PLAY);
            s.musicOn = musicOn;
            s.soundOn = soundOn;
            if (effects) {
                s.rocketLevel = 1.0f;
                s.rocketDrive = 0.8f;
                AudioEnginePostCue(o.e(), (int)(6 + frame / 4096), 0.2f, 1.0f, 1.0f);
                AudioEnginePostCue(o.e(), 16, 0.0f, 1.0f, 1.0f);   // a ducking cue
                AudioEnginePostSpatial(o.e(), 2, 0.5f, 1.0f, 1.0f);
            }
            AudioEnginePostState(o.e(), s);
        });
    };
    std::vector<float> musicOnly = render(true, false, false);
    EXPECT_GT(Energy(musicOnly), 1e-3);
    // Vector equality compares every sample, so with sound off the effects must leave the music
    // bit for bit as it was.
    EXPECT_EQ(render(true, false, true), musicOnly);
    EXPECT_GT(Energy(render(false, true, true)), 1e-2) << "effects with music off";
    // With both switches off nothing at all may be heard.
    EXPECT_EQ(Energy(render(false, false, true)), 0.0);
}

// The room reverb and the DC blocker decay into exact zeros, never into subnormal numbers.
TEST(SynthMix, ReverbTailEndsInExactZeroWithoutSubnormals)
{
    OfflineEngine o(51u);
    AudioState s = AudibleState();
    s.musicOn = 0;
    AudioEnginePostState(o.e(), s);
    // Music is off, so the only sound is cue 21 and its reverb tails.
    AudioEnginePostCue(o.e(), 21, -0.5f, 1.0f, 1.0f);
    int subnormal = 0;
    float hallPeak = 0.0f;
    // Each call counts subnormal values in both delay lines and in the filter states, and records
    // the hall's peak so far.
    auto scan = [&](uint32_t) {
        const Synth &y = o.synth();
        for (int i = 0; i < SYNTH_ROOM_LENGTH; ++i)
            subnormal += std::fpclassify(y.roomL[i]) == FP_SUBNORMAL || std::fpclassify(y.roomR[i]) == FP_SUBNORMAL;
        for (int i = 0; i < SYNTH_HALL_LENGTH; ++i) {
            subnormal += std::fpclassify(y.hallL[i]) == FP_SUBNORMAL || std::fpclassify(y.hallR[i]) == FP_SUBNORMAL;
            hallPeak = std::fmax(hallPeak, std::fmax(std::fabs(y.hallL[i]), std::fabs(y.hallR[i])));
        }
        subnormal += std::fpclassify(y.dcOut[0]) == FP_SUBNORMAL || std::fpclassify(y.roomLp[0]) == FP_SUBNORMAL;
        subnormal += std::fpclassify(y.hallLp[0]) == FP_SUBNORMAL || std::fpclassify(y.hallLp[1]) == FP_SUBNORMAL;
    };
    std::vector<float> out = o.Render(6 * 48000, 512, scan, 2048);
    EXPECT_GT(Energy(out, 0, 2 * 48000), 1e-2);
    // The whole last second, from 5 s on, must be exact zeros.
    for (size_t i = 2 * 5 * 48000; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << "sample " << i / 2;
    EXPECT_EQ(subnormal, 0);
    // Without this peak, a subnormal count of zero could come from a hall that never carried any
    // sound.
    EXPECT_GT(hallPeak, 1e-3f) << "the hall carried the cue's tail";
}

// A non-finite value that got past every sanitiser (here written straight into a roller) costs one
// moment of silence, not the rest of the game.
TEST(SynthMix, NonFiniteStateInsideTheEngineRecovers)
{
    OfflineEngine o(52u);
    AudioEnginePostState(o.e(), AudibleState());
    // Half a second of the bed plays before the fault.
    o.Render(24000, 512);
    // A NaN gain with a target of 0 poisons roller 0 without asking it to sound.
    o.synth().rollers[0].gain = NaN;
    o.synth().rollers[0].targetGain = 0.0f;
    std::vector<float> hit = o.Render(4096, 512);
    // The roller's gain and its slow and fast values are cleared by hand before rendering goes on.
    o.synth().rollers[0].gain = 0.0f;
    o.synth().rollers[0].slow = o.synth().rollers[0].fast = 0.0f;
    std::vector<float> after = o.Render(24000, 512);
    EXPECT_TRUE(AllFiniteWithin(hit));
    EXPECT_GT(o.synth().stats.nonFiniteResets, 0u);
    EXPECT_TRUE(AllFiniteWithin(after));
    // The check starts at sample index 24000, 12000 frames into the last render.
    EXPECT_GT(Energy(after, 24000), 1e-3) << "the bed plays on";
}

// [SECTION] Timbres

TEST(SynthTimbres, EveryTimbreSoundsFiniteAtTheExtremes)
{
    // The corners of the note fields: the lowest and highest frequency, tone from 0 to 8 and glide
    // from 0.025 to 8.
    struct Extreme { float frequency, tone, glide; } extremes[] = {
        {24.0f, 0.0f, 1.0f}, {10000.0f, 8.0f, 8.0f}, {440.0f, 1.0f, 0.025f}, {3000.0f, 0.9f, 8.0f},
    };
    for (int t = 0; t < SYNTH_TIMBRES; ++t) {
        for (const Extreme &x : extremes) {
            OfflineEngine o(41u);
            AudioEnginePostState(o.e(), AudibleState());
            o.Render(4096, 4096);   // masters up
            SynthNote note{t, x.frequency, 0.3f, 1.0f, 0.0f, x.tone, x.glide, 0.5f, 0};
            // The note starts directly on the effects pool, with no cue, so each timbre is heard
            // alone.
            ASSERT_TRUE(SynthStartVoice(o.synth(), SYNTH_POOL_EFFECTS, note, true));
            std::vector<float> out = o.Render(16384, 4096);
            EXPECT_TRUE(AllFiniteWithin(out)) << "timbre " << t << " at " << x.frequency << " Hz";
            EXPECT_GT(Energy(out), 1e-4) << "timbre " << t << " at " << x.frequency << " Hz";
            // Within the 16384 frames the voice must have ended and freed its slot.
            EXPECT_EQ(SynthActiveVoices(o.synth(), SYNTH_POOL_EFFECTS), 0) << "the voice frees itself";
        }
    }
}

TEST(SynthTimbres, TableSineWrapsEveryPhase)
{
    // SynthSine reads from the synth, so an engine is built only for the synth it holds.
    OfflineEngine o(1u);
    const Synth &s = o.synth();
    // Phases are in turns and wrap by whole turns: −2.75 lands 0.25 turn on, and so does 7 × 0.75
    // = 5.25, both giving 1; phases at or just around a whole turn give 0.
    struct Row { float phase, expected; } rows[] = {
        {0.25f, 1.0f}, {3.25f, 1.0f}, {-0.25f, -1.0f}, {-2.75f, 1.0f}, {7.0f * 0.75f, 1.0f},
        {0.9999999f, 0.0f}, {-1e-7f, 0.0f}, {1.0f, 0.0f},
    };
    for (const Row &r : rows) EXPECT_NEAR(SynthSine(s, r.phase), r.expected, 1e-4f) << r.phase;
}

}  // namespace
