// The mix a player hears, measured on offline renders through the mix report's own measures: no
// hole at the bar lines of any context or boss layer, the boss's warnings above 200 Hz at every
// boss pitch, little energy below 45 Hz in play, the finale entering on the tonic and no click in
// any render. The measures themselves are checked first on signals whose answer is known.
#include "mix_renders.h"

#include "audio/audio_scene.h"
#include "common/maths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

using namespace mixtest;

// One full turn in radians, so TURN * hz * t is the phase at time t of a tone of hz cycles a
// second.
constexpr double TURN = 2.0 * 3.14159265358979323846;

// Interleaved stereo of `seconds`, both channels `f(t)`.
std::vector<float> Signal(double seconds, const std::function<double(double)> &f)
{
    // The frame count is truncated, so a length that is not a whole number of frames loses its
    // last fraction of a frame.
    size_t frames = (size_t)(seconds * AUDIO_SAMPLE_RATE);
    std::vector<float> out(2 * frames);
    // Each frame is f at that frame's time, written to left and right alike, so every signal built
    // here is the same in both channels.
    for (size_t i = 0; i < frames; ++i) out[2 * i] = out[2 * i + 1] = (float)f((double)i / AUDIO_SAMPLE_RATE);
    return out;
}

// Unit amplitude; callers scale it, as the chord's 0.05 on four tones keeps its sum within ±0.2.
double Tone(double t, double hz) { return std::sin(TURN * hz * t); }

// [SECTION] The measures

TEST(MixMeasures, DipAtABarLine)
{
    // A chord at -20 dBFS with a bar line at 0.5 s.
    auto chord = [](double t) { return 0.05 * (Tone(t, 220.0) + Tone(t, 277.2) + Tone(t, 329.6) + Tone(t, 440.0)); };
    // Each row is a one-second signal and the range its deepest dip at the bar line must fall in:
    // the steady chord and a louder bar must read almost no dip, while a gate or a release to
    // silence must read a deep one.
    struct Row {
        const char *what;
        std::function<double(double)> f;
        double least, most;
    } rows[] = {
        {"steady", chord, 0.0, 0.5},
        {"a gate of 40 ms from 10 ms before the line", [&](double t) { return t > 0.49 && t < 0.53 ? 0.0 : chord(t); }, 15.0, 200.0},
        {"a release to silence at the line and a slow attack after it",
         [&](double t) {
             // Gain is 1 until 0.425 s, falls linearly to 0 at the bar line over 0.075 s, then
             // rises linearly back to 1 by 0.545 s; at 0.4625 s it is (0.5 − 0.4625) / 0.075 =
             // 0.5.
             double g = t < 0.425 ? 1.0 : t < 0.5 ? (0.5 - t) / 0.075 : t < 0.545 ? (t - 0.5) / 0.045 : 1.0;
             return g * chord(t);
         },
         10.0, 200.0},
        {"a bar that comes in louder", [&](double t) { return (t < 0.5 ? 0.3 : 1.0) * chord(t); }, 0.0, 0.5},
        {"two voices beating 30 times a second", [](double t) { return 0.1 * (Tone(t, 440.0) + Tone(t, 470.0)); }, 0.0, 1.0},
    };
    for (const Row &r : rows) {
        std::vector<float> s = Signal(1.0, r.f);
        double at = 0.0;
        // One bar line at frame AUDIO_SAMPLE_RATE / 2, that is 0.5 s into the one-second signal;
        // `at` receives where the deepest dip was found.
        double dip = DevMixDeepestDip(s.data(), s.size() / 2, {{AUDIO_SAMPLE_RATE / 2, -1}}, &at);
        EXPECT_GE(dip, r.least) << r.what;
        EXPECT_LE(dip, r.most) << r.what;
    }
    // A line too near the end is not measured.
    std::vector<float> s = Signal(1.0, chord);
    EXPECT_EQ(DevMixDeepestDip(s.data(), s.size() / 2, {{AUDIO_SAMPLE_RATE - 100, -1}}), 0.0);
}

TEST(MixMeasures, EnergyBelowAndAbove)
{
    // Expected shares of the energy below the lower band edge and above the upper one; a tone
    // lying between the edges counts in neither share.
    struct Row {
        const char *what;
        std::function<double(double)> f;
        double below, above;
    } rows[] = {
        {"30 Hz and 1 kHz alike", [](double t) { return 0.2 * (Tone(t, 30.0) + Tone(t, 1000.0)); }, 0.5, 0.5},
        {"100 Hz alone", [](double t) { return 0.2 * Tone(t, 100.0); }, 0.0, 0.0},
        {"3 kHz alone", [](double t) { return 0.2 * Tone(t, 3000.0); }, 0.0, 1.0},
    };
    for (const Row &r : rows) {
        std::vector<float> s = Signal(2.0, r.f);
        DevBandShare b = DevMixBandShare(s.data(), s.size() / 2);
        // Shares are fractions of the total energy, so equal 30 Hz and 1 kHz tones split it about
        // half and half, within 0.02.
        EXPECT_NEAR(b.below, r.below, 0.02) << r.what;
        EXPECT_NEAR(b.above, r.above, 0.02) << r.what;
    }
    std::vector<float> silence(2 * 48000, 0.0f);
    // A silent buffer has no energy to share out, and the measure must then give 0 rather than
    // divide zero by zero.
    EXPECT_EQ(DevMixBandShare(silence.data(), 48000).below, 0.0);
}

TEST(MixMeasures, ClicksAreStepsThatStandAlone)
{
    uint32_t noise = 12345u;
    // Each call advances the captured xorshift state, so the noise is the same on every run; the
    // top 24 bits over 2^23, minus 1, give a value in [−1, 1), scaled to 0.3.
    auto white = [&](double) { return 0.3 * ((double)(Xorshift32(noise) >> 8) / 8388608.0 - 1.0); };
    // A 55 Hz saw through two one-pole low-passes: a sharp but musical edge every period.
    double lp1 = 0.0, lp2 = 0.0;
    // The filters keep state across calls, so the saw relies on Signal calling it once per frame
    // in increasing time; x rises from −1 to 1 over each 1/55 s period and drops back, and the two
    // low-passes round that drop.
    auto saw = [&](double t) {
        double x = 2.0 * std::fmod(55.0 * t, 1.0) - 1.0;
        lp1 += 0.2 * (x - lp1);
        lp2 += 0.27 * (lp1 - lp2);
        return 0.3 * lp2;
    };
    struct Row {
        const char *what;
        std::function<double(double)> f;
        // How many clicks the measure must find: smooth or noisy signals must give none, while a
        // sudden step or a cut must be found.
        int clicks;
    } rows[] = {
        {"a clean 200 Hz tone", [](double t) { return 0.2 * Tone(t, 200.0); }, 0},
        {"white noise", white, 0},
        {"a low filtered saw", saw, 0},
        {"a tone stepping by 0.05 at 0.3 s", [](double t) { return 0.2 * Tone(t, 200.0) + (t >= 0.3 ? 0.05 : 0.0); }, 2},
        {"a tone cut off mid-cycle at 0.4 s", [](double t) { return t < 0.4012 ? 0.1 * Tone(t, 200.0) : 0.0; }, 2},
    };
    for (const Row &r : rows) {
        std::vector<float> s = Signal(1.0, r.f);
        EXPECT_EQ(DevMixClicks(s.data(), s.size() / 2), r.clicks) << r.what;
    }
}

// [SECTION] The mix

TEST(MixBarLines, NoContextOrBossLayerDipsAtTheBarLine)
{
    // The bound is inclusive, so DEV_MIX_FINALE is measured along with every piece before it.
    for (int piece = 0; piece <= DEV_MIX_FINALE; ++piece) {
        const DevMixTrack &t = Piece(piece);
        ASSERT_GE(t.bars.size(), 3u) << DevMixPieceName(piece);
        double at = 0.0;
        double dip = DevMixDeepestDip(t.samples.data(), Frames(t), t.bars, &at);
        // Dips are in dB, so at most a 3 dB fall is allowed at any bar line; the message gives the
        // time of the deepest one.
        EXPECT_LE(dip, 3.0) << DevMixPieceName(piece) << " dips " << dip << " dB at " << at << " s";
        // No voice may have been dropped for a full pool while the piece rendered.
        EXPECT_EQ(t.voicesDropped, 0u) << DevMixPieceName(piece);
    }
}

TEST(MixSpectrum, EveryBossWarningSpeaksAbove200HzAtEveryBossPitch)
{
    for (int id : DEV_MIX_BOSS_WARNINGS) {
        for (float pitch : AUDIO_SCENE_BOSS_PITCH) {
            DevMixTrack t;
            // Each warning is rendered alone at that pitch into a fresh track, so the share is of
            // the cue's own energy.
            ASSERT_TRUE(DevMixRenderCue(id, t, pitch));
            DevBandShare b = DevMixBandShare(t.samples.data(), Frames(t));
            // At least half of the cue's energy must lie above the upper band edge.
            EXPECT_GE(b.above, 0.5) << "cue " << id << " at pitch " << pitch;
        }
    }
}

TEST(MixSpectrum, LittleBelow45HzInPlay)
{
    for (int piece = 0; piece < DEV_MIX_PIECES; ++piece) {
        // Pieces outside play are not held to the low-frequency limit.
        if (!DevMixPieceInPlay(piece)) continue;
        const DevMixTrack &t = Piece(piece);
        // At most 8 % of the energy may lie below the lower band edge.
        EXPECT_LE(DevMixBandShare(t.samples.data(), Frames(t)).below, 0.08) << DevMixPieceName(piece);
    }
    for (const char *name : {"scene_boss_fight", "scene_level"}) {
        const DevMixTrack &t = Scene(name);
        EXPECT_LE(DevMixBandShare(t.samples.data(), Frames(t)).below, 0.08) << name;
    }
}

TEST(MixFinale, TheFirstWholeBarAfterTheLaunchIsTheTonic)
{
    const DevMixTrack &t = Piece(DEV_MIX_FINALE);
    // A launch frame of 0 fails here, before the search for the first bar at or after it.
    ASSERT_GT(t.launchFrame, 0u);
    const DevMixBar *first = nullptr;
    // Bars are scanned in stored order, and the first one at or after the launch is taken as the
    // first whole bar.
    for (const DevMixBar &bar : t.bars)
        if (bar.frame >= t.launchFrame) {
            first = &bar;
            break;
        }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->finaleBar, 0);
    // That bar must be finale bar 0, and the root the finale arrangement gives it must be 0, the
    // tonic.
    EXPECT_EQ(ArrangeFinaleRoot(first->finaleBar), 0);
    // The launch fell inside a bar: the first whole bar comes within one bar of it.
    EXPECT_GT(first->frame, t.launchFrame);
    // The gap is turned into seconds with the sample rate; at 48000 a second, a gap of 96000
    // frames would be 2.0 s and pass.
    EXPECT_LT((double)(first->frame - t.launchFrame) / AUDIO_SAMPLE_RATE, 2.5);
}

TEST(MixClicks, NoRenderClicks)
{
    for (int piece = 0; piece < DEV_MIX_PIECES; ++piece) {
        const DevMixTrack &t = Piece(piece);
        size_t first = 0;
        // `first` receives the frame of the first click found, reported on failure.
        EXPECT_EQ(DevMixClicks(t.samples.data(), Frames(t), &first), 0) << DevMixPieceName(piece) << " first at frame " << first;
    }
    for (int k = 0; k < DEV_MIX_SCENE_COUNT; ++k) {
        const DevMixTrack &t = Scene(DEV_MIX_SCENES[k].name);
        size_t first = 0;
        EXPECT_EQ(DevMixClicks(t.samples.data(), Frames(t), &first), 0) << DEV_MIX_SCENES[k].name << " first at frame " << first;
    }
    // Every cue id is rendered alone, with no pitch argument, into its own track.
    for (int id = 0; id < AUDIO_CUE_COUNT; ++id) {
        DevMixTrack t;
        ASSERT_TRUE(DevMixRenderCue(id, t));
        EXPECT_EQ(DevMixClicks(t.samples.data(), Frames(t)), 0) << "cue " << id;
    }
}

}  // namespace
