// The mix report: offline renders of the music, the scenes and the cues, and what they measure.
//
// Index
//   [SECTION] Pieces and scenes
//   [SECTION] Renders
//   [SECTION] Spectrum
//   [SECTION] Bar lines
//   [SECTION] Clicks
//   [SECTION] --report-audio
#include "dev/audio_report.h"

#include "audio/arrange.h"
#include "audio/audio_engine.h"
#include "audio/audio_publish.h"
#include "audio/audio_wav.h"

#include "raylib.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

// [SECTION] Pieces and scenes

static constexpr uint32_t REPORT_SEED = 1906723731u;     // the captures' seed
// 48000 frames per second divided by 60 frames per second gives 800.
static constexpr uint32_t GAME_FRAME = 800;              // frames of one 60 Hz game frame
static constexpr float MUSIC_VOLUME = 0.75f;             // the profile's defaults
static constexpr float SOUND_VOLUME = 0.85f;
static constexpr float SETTLE_SECONDS = 5.0f;            // context weights and moods arrive first
static constexpr float PIECE_SECONDS = 12.0f;
static constexpr float FIGHT_SECONDS = 3.0f;             // the finale piece: the fight before the launch
static constexpr float LAUNCH_SECONDS = 15.0f;
// Menu cues use the same gain as published cues, so their level matches the game's.
static constexpr float INTERFACE_GAIN = AUDIO_PUBLISH_CUE_GAIN;
static constexpr float INTERFACE_FIRST = 1.0f;           // seconds into the menu piece
static constexpr float INTERFACE_EVERY = 1.5f;

// Each entry gives the file stem, the script to play and its length in seconds.
const DevMixScene DEV_MIX_SCENES[] = {
    {"scene_boss_fight", DEV_AUDIO_SCRIPT_BOSS_FIGHT, 24.0f},
    {"scene_level", DEV_AUDIO_SCRIPT_LEVEL, 44.0f},
    {"scene_crowd", DEV_AUDIO_SCRIPT_CROWD, 12.0f},
    {"scene_meteor_blade", DEV_AUDIO_SCRIPT_WEAPONS, 6.0f},
    {"scene_rolling_row", DEV_AUDIO_SCRIPT_ROLLING_ROW, 18.0f},
    {"scene_coins", DEV_AUDIO_SCRIPT_COINS, 7.0f},
    {"scene_finale", DEV_AUDIO_SCRIPT_FINALE, 16.0f},
};
const int DEV_MIX_SCENE_COUNT = (int)(sizeof DEV_MIX_SCENES / sizeof DEV_MIX_SCENES[0]);

const char *DevMixPieceName(int piece)
{
    // The order must match the piece numbering: ten contexts, then boss_1 to bosses_all, finale
    // and menu_with_cues.
    static const char *const NAMES[DEV_MIX_PIECES] = {
        "context_0", "context_1", "context_2", "context_3", "context_4", "context_5", "context_6", "context_7",
        "context_8", "context_9", "boss_1", "boss_2", "boss_3", "bosses_all", "finale", "menu_with_cues",
    };
    // Out-of-range pieces print as "?" rather than reading past the table.
    return piece >= 0 && piece < DEV_MIX_PIECES ? NAMES[piece] : "?";
}

bool DevMixPieceInPlay(int piece)
{
    // This relies on the boss pieces, bosses_all and the finale being numbered in one unbroken run
    // from DEV_MIX_BOSS_1 to DEV_MIX_FINALE.
    return piece == DEV_MIX_CONTEXT_FIRST + AUDIO_CONTEXT_PLAY || (piece >= DEV_MIX_BOSS_1 && piece <= DEV_MIX_FINALE);
}

static AudioState DefaultState(int32_t context)
{
    AudioState s{};
    s.context = context;
    s.musicVolume = MUSIC_VOLUME;
    s.soundVolume = SOUND_VOLUME;
    s.musicOn = s.soundOn = s.focused = 1;
    return s;
}

// The state a piece posts at `seconds` after its settled start (negative: while settling).
static AudioState PieceState(int piece, float seconds)
{
    // The context pieces post their context with the default mix, and nothing else.
    if (piece >= DEV_MIX_CONTEXT_FIRST && piece < DEV_MIX_CONTEXT_FIRST + AUDIO_CONTEXT_COUNT)
        return DefaultState(piece - DEV_MIX_CONTEXT_FIRST);
    if (piece == DEV_MIX_MENU_CUES) return DefaultState(AUDIO_CONTEXT_MAIN_MENU);
    AudioState s = DefaultState(AUDIO_CONTEXT_PLAY);
    if (piece == DEV_MIX_FINALE) {
        // The fight at the last boss, then the shuttle launches.
        bool launched = seconds >= FIGHT_SECONDS;
        // Settling passes -1 s, so the finale settles in the fight state. The launch state starts
        // from the first game frame at or after 3 s.
        s.danger = launched ? 0.0f : 0.6f;
        s.bossPresence[2] = launched ? 0.0f : 1.0f;
        s.finale = launched ? 1.0f : 0.0f;
        return s;
    }
    // boss runs from 0 to 3. For 0 to 2 only that boss is present; for 3 (bosses_all) all three
    // are present, as the loop below shows.
    int boss = piece - DEV_MIX_BOSS_1;
    s.danger = 0.8f;
    s.crowd = 0.5f;
    for (int b = 0; b < 3; ++b) s.bossPresence[b] = boss == 3 || boss == b ? 1.0f : 0.0f;
    return s;
}

// [SECTION] Renders

namespace {

// Holds the engine for one render. ok records whether creation succeeded, and the destructor
// releases the engine whether or not it did.
struct Engine {
    std::unique_ptr<AudioEngine> e = std::make_unique<AudioEngine>();
    bool ok;
    Engine() { ok = AudioEngineCreate(*e, REPORT_SEED); }
    ~Engine() { AudioEngineRelease(*e); }
};

// One block of a render, noting a bar that began in it (a block is far shorter than a bar).
void Process(AudioEngine &e, float *out, uint32_t frames, DevMixTrack *track)
{
    const Synth &s = *e.synth;
    // The bar counter before the block; a change after it means a bar line fell inside the block.
    uint32_t bars = s.stats.bars;
    AudioEngineProcess(e, out, frames);
    // Only one bar can be recorded per block, which holds while blocks are shorter than a bar.
    if (!track || s.stats.bars == bars) return;
    // step has already moved past the last step played, so step - 1 gives the bar that holds it.
    uint64_t bar = (s.step - 1) / SCORE_STEPS;
    // finaleBar is -1 outside the running finale, which the finale report line relies on to skip
    // bars.
    track->bars.push_back({s.stats.barClock, s.finaleRunning ? ArrangeFinaleBar(s, bar) : -1});
}

}  // namespace

bool DevMixRenderPiece(int piece, SynthSolo solo, DevMixTrack &out)
{
    // Cleared first, so a failed render leaves an empty track rather than the previous one.
    out = DevMixTrack{};
    if (piece < 0 || piece >= DEV_MIX_PIECES) return false;
    Engine engine;
    if (!engine.ok) return false;
    AudioEngine &e = *engine.e;
    e.synth->solo = solo;
    out.key = e.synth->score.key;
    std::vector<float> scratch(2 * GAME_FRAME);
    // 5 s at 48 kHz is 240000 frames, or 300 game frames, posted and rendered into scratch and
    // then thrown away.
    const uint32_t settle = (uint32_t)(SETTLE_SECONDS * AUDIO_SAMPLE_RATE);
    for (uint32_t pos = 0; pos < settle; pos += GAME_FRAME) {
        AudioEnginePostState(e, PieceState(piece, -1.0f));
        Process(e, scratch.data(), GAME_FRAME, nullptr);
    }
    // The finale gets 3 + 15 = 18 s; every other piece gets 12 s.
    float seconds = piece == DEV_MIX_FINALE ? FIGHT_SECONDS + LAUNCH_SECONDS : PIECE_SECONDS;
    const uint32_t frames = (uint32_t)(seconds * AUDIO_SAMPLE_RATE);
    out.samples.assign(2 * (size_t)frames, 0.0f);
    int nextCue = 0;
    bool launched = false;
    for (uint32_t pos = 0; pos < frames; pos += GAME_FRAME) {
        float t = (float)pos / AUDIO_SAMPLE_RATE;
        AudioState state = PieceState(piece, t);
        // Records the first block that posts finale > 0. For the finale that is frame 144000 (3
        // s).
        if (state.finale > 0.0f && !launched) {
            launched = true;
            out.launchFrame = pos;
        }
        AudioEnginePostState(e, state);
        // Cue k is posted on the first game frame at or after 1 + 1.5 k seconds, cycling through
        // ids 0 to 5; DevMixInterfaceCue computes the same frame.
        if (piece == DEV_MIX_MENU_CUES && t >= INTERFACE_FIRST + INTERFACE_EVERY * (float)nextCue) {
            AudioEnginePostCue(e, nextCue % 6, 0.0f, INTERFACE_GAIN, 1.0f);
            nextCue++;
        }
        // Only the last block can be shorter, when the length is not a multiple of 800 frames.
        uint32_t n = frames - pos < GAME_FRAME ? frames - pos : GAME_FRAME;
        Process(e, out.samples.data() + 2 * (size_t)pos, n, &out);
    }
    // The bar clock counts from the start of settling, so positions are moved onto the recorded
    // samples. This assumes no bar was recorded during settling, which the nullptr track
    // guarantees.
    for (DevMixBar &bar : out.bars) bar.frame -= settle;
    out.voicesDropped = e.synth->stats.voicesDropped;
    return true;
}

bool DevMixRenderScene(const DevMixScene &scene, SynthSolo solo, DevMixTrack &out)
{
    out = DevMixTrack{};
    DevAudioRender r;
    // Scenes run their script at 60 game frames per second for the scene's length.
    if (!DevAudioSceneRender(scene.script, 60.0f, scene.seconds, r, solo)) return false;
    out.samples = std::move(r.samples);
    for (uint64_t frame : r.bars) out.bars.push_back({frame, -1});
    Score score{};
    // The key comes from composing a score with the report seed, not from the scene render itself.
    ScoreCompose(score, REPORT_SEED);
    out.key = score.key;
    return true;
}

bool DevMixRenderCue(int id, DevMixTrack &out, float pitch)
{
    out = DevMixTrack{};
    Engine engine;
    if (!engine.ok || id < 0 || id >= AUDIO_CUE_COUNT) return false;
    AudioEngine &e = *engine.e;
    // Ids below 6 are the interface cues, heard over the main menu; the rest play in the play
    // context.
    AudioState s = DefaultState(id < 6 ? AUDIO_CONTEXT_MAIN_MENU : AUDIO_CONTEXT_PLAY);
    s.musicOn = 0;
    AudioEnginePostState(e, s);
    // 4800 frames (100 ms) are rendered and thrown away before the cue is posted.
    std::vector<float> lead(2 * 4800);
    AudioEngineProcess(e, lead.data(), 4800);   // the effects master comes up first
    AudioEnginePostCue(e, id, 0.0f, 0.8f, pitch);
    // 2.5 s is 120000 frames, rendered in 512-frame blocks; the last block is 192 frames.
    const uint32_t frames = AUDIO_SAMPLE_RATE * 5 / 2;
    out.samples.assign(2 * (size_t)frames, 0.0f);
    for (uint32_t pos = 0; pos < frames; pos += 512)
        AudioEngineProcess(e, out.samples.data() + 2 * (size_t)pos, frames - pos < 512 ? frames - pos : 512);
    out.key = e.synth->score.key;
    return true;
}

bool DevMixInterfaceCue(const DevMixTrack &music, const DevMixTrack &effects, int k, DevMixCueOverMusic &out)
{
    if (k < 0 || k >= DEV_MIX_INTERFACE_CUES) return false;
    // Posted with the first game frame at or after its time.
    size_t at = (size_t)((INTERFACE_FIRST + INTERFACE_EVERY * (float)k) * AUDIO_SAMPLE_RATE);
    // Rounds up to the next multiple of 800 frames. For example, 48001 becomes 48800, and 48000
    // stays as it is.
    at = (at + GAME_FRAME - 1) / GAME_FRAME * GAME_FRAME;
    out.id = k % 6;
    out.seconds = (double)at / AUDIO_SAMPLE_RATE;
    // Measures the same 100 ms from the same frame in the effects-only and the music-only renders.
    // Both must succeed for the cue to count.
    return DevLoudnessWindow(effects.samples.data(), effects.samples.size() / 2, at, 100, out.cue) &&
           DevLoudnessWindow(music.samples.data(), music.samples.size() / 2, at, 100, out.music);
}

// [SECTION] Spectrum

static constexpr int FFT_SIZE = 16384;

// In-place radix-2 transform of FFT_SIZE complex values.
static void Fft(std::vector<double> &re, std::vector<double> &im, const std::vector<double> &cosines,
                const std::vector<double> &sines)
{
    const int n = FFT_SIZE;
    // Bit-reversal permutation: j is i with its bits reversed, and each pair is swapped once (only
    // when i < j).
    for (int i = 1, j = 0; i < n; ++i) {
        int bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    for (int len = 2; len <= n; len <<= 1) {
        // The twiddle for butterfly k in a span of len is entry k·n/len of the n/2-entry tables.
        int stride = n / len;
        for (int i = 0; i < n; i += len) {
            for (int k = 0; k < len / 2; ++k) {
                // The sine is negated, giving e^(-iθ), which makes this the forward transform.
                double wr = cosines[k * stride], wi = -sines[k * stride];
                int a = i + k, b = i + k + len / 2;
                double xr = re[b] * wr - im[b] * wi, xi = re[b] * wi + im[b] * wr;
                re[b] = re[a] - xr;
                im[b] = im[a] - xi;
                re[a] += xr;
                im[a] += xi;
            }
        }
    }
}

DevBandShare DevMixBandShare(const float *stereo, size_t frames)
{
    DevBandShare share{};
    if (!stereo || frames == 0) return share;
    const double pi = 3.14159265358979323846;
    std::vector<double> window(FFT_SIZE), cosines(FFT_SIZE / 2), sines(FFT_SIZE / 2);
    // Hann window. Together with the hops of FFT_SIZE/2 frames below, it gives 50% overlap.
    for (int i = 0; i < FFT_SIZE; ++i) window[i] = 0.5 - 0.5 * std::cos(2.0 * pi * i / FFT_SIZE);
    for (int i = 0; i < FFT_SIZE / 2; ++i) {
        cosines[i] = std::cos(2.0 * pi * i / FFT_SIZE);
        sines[i] = std::sin(2.0 * pi * i / FFT_SIZE);
    }
    std::vector<double> power(FFT_SIZE / 2 + 1, 0.0), re(FFT_SIZE), im(FFT_SIZE);
    // Each channel is transformed on its own and their power spectra are summed. Bin 0 (DC) is
    // never accumulated.
    for (size_t start = 0; start < frames; start += FFT_SIZE / 2) {
        for (int c = 0; c < 2; ++c) {
            for (int i = 0; i < FFT_SIZE; ++i) {
                size_t f = start + (size_t)i;
                // Frames past the end are zero-padded, so input shorter than 16384 frames still
                // gives one window.
                re[i] = f < frames ? (double)stereo[2 * f + c] * window[i] : 0.0;
                im[i] = 0.0;
            }
            Fft(re, im, cosines, sines);
            for (int k = 1; k <= FFT_SIZE / 2; ++k) power[k] += re[k] * re[k] + im[k] * im[k];
        }
        // Stops once the current window has reached the end of the input.
        if (start + FFT_SIZE >= frames) break;
    }
    double total = 0.0, below = 0.0, above = 0.0, octave[10] = {};
    for (int k = 1; k <= FFT_SIZE / 2; ++k) {
        // Each bin is 48000 / 16384 ≈ 2.93 Hz wide.
        double hz = (double)k * AUDIO_SAMPLE_RATE / FFT_SIZE;
        total += power[k];
        if (hz < DEV_MIX_LOW_HZ) below += power[k];
        if (hz > DEV_MIX_HIGH_HZ) above += power[k];
        for (int o = 0; o < 10; ++o) {
            // Band centres run 31.25, 62.5 and so on up to 16000 Hz at o = 9. Each band spans half
            // an octave either side of its centre.
            double centre = 31.25 * std::pow(2.0, o);
            if (hz >= centre / std::sqrt(2.0) && hz < centre * std::sqrt(2.0)) octave[o] += power[k];
        }
    }
    // Silent or empty input returns all zeros, octave bands included.
    if (!(total > 0.0)) return share;
    share.below = below / total;
    share.above = above / total;
    // Empty bands get -200 dB; the report clamps these to -99.
    for (int o = 0; o < 10; ++o) share.octave[o] = octave[o] > 0.0 ? 10.0 * std::log10(octave[o] / total) : -200.0;
    return share;
}

// [SECTION] Bar lines

// Power of both channels above DEV_MIX_DIP_HIGHPASS_HZ (a second-order high-pass), summed from
// the start: sum[i] is the energy of frames [0, i).
static std::vector<double> HighPassedEnergy(const float *stereo, size_t frames)
{
    // An RBJ-style biquad high-pass whose alpha = sin w / √2 gives Q = 1/√2.
    const double pi = 3.14159265358979323846, w = 2.0 * pi * DEV_MIX_DIP_HIGHPASS_HZ / AUDIO_SAMPLE_RATE;
    const double alpha = std::sin(w) / std::sqrt(2.0), a0 = 1.0 + alpha;
    const double b0 = (1.0 + std::cos(w)) / 2.0 / a0, b1 = -(1.0 + std::cos(w)) / a0, b2 = b0;
    const double a1 = -2.0 * std::cos(w) / a0, a2 = (1.0 - alpha) / a0;
    double x1[2] = {}, x2[2] = {}, y1[2] = {}, y2[2] = {};
    std::vector<double> sum(frames + 1, 0.0);
    for (size_t i = 0; i < frames; ++i) {
        double power = 0.0;
        for (int c = 0; c < 2; ++c) {
            double x = stereo[2 * i + c];
            // Direct form I, with separate history for each channel.
            double y = b0 * x + b1 * x1[c] + b2 * x2[c] - a1 * y1[c] - a2 * y2[c];
            x2[c] = x1[c];
            x1[c] = x;
            y2[c] = y1[c];
            y1[c] = y;
            // The 0.5 makes power the mean of the two channels, so a window's energy divided by
            // its length is a mean power.
            power += 0.5 * y * y;
        }
        sum[i + 1] = sum[i] + power;
    }
    return sum;
}

double DevMixDeepestDip(const float *stereo, size_t frames, const std::vector<DevMixBar> &bars, double *atSeconds)
{
    // MS is 48 frames per millisecond.
    const size_t MS = AUDIO_SAMPLE_RATE / 1000, WINDOW = DEV_MIX_DIP_WINDOW_MS * MS;
    if (atSeconds) *atSeconds = -1.0;
    if (!stereo) return 0.0;
    std::vector<double> sum = HighPassedEnergy(stereo, frames);
    // The quietest window starting in [from, to] (milliseconds around the line at frame t).
    auto quietest = [&](size_t t, int from, int to) {
        double least = HUGE_VAL;
        for (int ms = from; ms <= to; ++ms) {
            // Negative offsets are in range because bars closer than 250 ms to the start are
            // skipped. The latest window ends at t + 120 ms, and bars where that passes the end
            // are skipped too.
            size_t s = (size_t)((int64_t)t + (int64_t)ms * (int64_t)MS);
            least = std::fmin(least, (sum[s + WINDOW] - sum[s]) / (double)WINDOW);
        }
        return least;
    };
    double deepest = 0.0;
    for (const DevMixBar &bar : bars) {
        size_t t = (size_t)bar.frame;
        if (t < 250 * MS || t + 120 * MS > frames) continue;
        // The music's own quiet moments on either side, clear of the notes ending before the line
        // and starting after it; a hole at the line is deeper than any of them.
        double around = std::fmin(quietest(t, -250, -100 - DEV_MIX_DIP_WINDOW_MS), quietest(t, 60, 120 - DEV_MIX_DIP_WINDOW_MS));
        // Bars among near-silent music are skipped, since any ratio there would be meaningless.
        if (!(around > 1e-10)) continue;
        double line = quietest(t, -DEV_MIX_DIP_WINDOW_MS, 50);
        double dip = 10.0 * std::log10(around / std::fmax(line, 1e-20));
        if (dip > deepest) {
            deepest = dip;
            // Only the bar with the largest dip sets the time. It stays -1 when no bar qualifies.
            if (atSeconds) *atSeconds = (double)t / AUDIO_SAMPLE_RATE;
        }
    }
    return deepest;
}

double DevMixMeanDip(const float *stereo, size_t frames, const std::vector<DevMixBar> &bars)
{
    const size_t MS = AUDIO_SAMPLE_RATE / 1000;
    if (!stereo) return 0.0;
    std::vector<double> sum = HighPassedEnergy(stereo, frames);
    double deepest = 0.0;
    for (const DevMixBar &bar : bars) {
        size_t t = (size_t)bar.frame;
        if (t < 100 * MS || t + 100 * MS > frames) continue;
        // Mean power over the 200 ms centred on the line, so a loud downbeat raises this
        // reference.
        double around = (sum[t + 100 * MS] - sum[t - 100 * MS]) / (200.0 * MS);
        if (!(around > 1e-10)) continue;
        double least = HUGE_VAL;
        // 10 ms windows at 1 ms steps, starting from 15 ms before to 50 ms after the line. The
        // last window ends 60 ms after the line, inside the 100 ms margin checked above.
        for (size_t s = t - 15 * MS; s <= t + 50 * MS; s += MS) least = std::fmin(least, (sum[s + 10 * MS] - sum[s]) / (10.0 * MS));
        // Returns the largest of these dips over all bars, not their average.
        deepest = std::fmax(deepest, 10.0 * std::log10(around / std::fmax(least, 1e-20)));
    }
    return deepest;
}

// [SECTION] Clicks

int DevMixClicks(const float *stereo, size_t frames, size_t *first)
{
    // NEAR is 16 neighbours on each side. HOLD is 10 ms (480 frames), skipped after a click so
    // that one click is counted once.
    const size_t NEAR = 16, HOLD = AUDIO_SAMPLE_RATE / 100;
    if (first) *first = SIZE_MAX;
    if (!stereo || frames < 2) return 0;
    int clicks = 0;
    std::vector<double> d(frames, 0.0), sum(frames + 1, 0.0);
    for (int c = 0; c < 2; ++c) {
        // d[0] stays 0 for both channels.
        for (size_t i = 1; i < frames; ++i) d[i] = (double)stereo[2 * i + c] - stereo[2 * (i - 1) + c];
        for (size_t i = 0; i < frames; ++i) sum[i + 1] = sum[i] + d[i] * d[i];
        for (size_t i = 1; i < frames; ++i) {
            double x = std::fabs(d[i]);
            if (x <= DEV_MIX_CLICK_FLOOR) continue;
            // A waveform moves by steps like its neighbours'; a click jumps alone.
            size_t a = i > NEAR ? i - NEAR : 0, b = i + NEAR + 1 < frames ? i + NEAR + 1 : frames;
            // The RMS of the neighbouring steps, with the candidate's own step taken out of both
            // the sum and the count.
            double local = std::sqrt((sum[b] - sum[a] - x * x) / (double)(b - a - 1));
            // Example: a step of 0.3 among neighbours whose RMS is 0.01 is a 30× jump.
            if (x <= DEV_MIX_CLICK_RATIO * local) continue;
            // Channels are scanned separately, so a click in both channels counts twice. first
            // keeps the earliest frame across the two channels.
            clicks++;
            if (first && i < *first) *first = i;
            i += HOLD;
        }
    }
    return clicks;
}

// [SECTION] --report-audio

namespace {

struct Report {
    // Every line goes to stdout and, when the file opened, to the file as well. failures makes the
    // exit status 1.
    FILE *file;
    int failures = 0;
    void Line(const char *text)
    {
        std::fputs(text, stdout);
        if (file) std::fputs(text, file);
    }
};

std::string Lufs(const DevLoudness &l, bool ok)
{
    char text[48];
    if (!ok) std::snprintf(text, sizeof text, "     n/a      n/a");
    else if (!std::isfinite(l.integrated)) std::snprintf(text, sizeof text, " silence      -  ");
    else std::snprintf(text, sizeof text, "%8.1f %8.1f", l.integrated, l.range);
    return text;
}

std::string Octaves(const DevBandShare &b)
{
    std::string out;
    for (int o = 0; o < 10; ++o) {
        char text[16];
        std::snprintf(text, sizeof text, "%5.0f", b.octave[o] < -99.0 ? -99.0 : b.octave[o]);
        out += text;
    }
    return out;
}

// Each interface cue against the menu music under it: the loudness of the first 100 ms of the cue
// (rendered alone) and of the music over the same 100 ms.
void InterfaceCues(Report &r, const DevMixTrack &music, const DevMixTrack &effects)
{
    for (int k = 0; k < DEV_MIX_INTERFACE_CUES; ++k) {
        DevMixCueOverMusic c{};
        char line[160];
        if (DevMixInterfaceCue(music, effects, k, c))
            std::snprintf(line, sizeof line, "  cue %d at %5.2f s: first 100 ms %6.1f LUFS, music %6.1f LUFS, cue - music %+5.1f LU\n",
                          c.id, c.seconds, c.cue, c.music, c.cue - c.music);
        else std::snprintf(line, sizeof line, "  cue %d: loudness n/a\n", k % 6);
        r.Line(line);
    }
}

}  // namespace

// Returns 0 only when every render and WAV write succeeded and the report file closed cleanly;
// otherwise returns 1.
int DevReportAudio()
{
    if (!DirectoryExists("artifacts/audio") && MakeDirectory("artifacts/audio") != 0) {
        TraceLog(LOG_WARNING, "AUDIO: could not create artifacts/audio");
        return 1;
    }
    Report r{std::fopen("artifacts/audio/mix_report.txt", "w")};
    if (!r.file) {
        TraceLog(LOG_WARNING, "AUDIO: could not write artifacts/audio/mix_report.txt");
        return 1;
    }
    char line[512];
    const char *why = "";
    // The library is checked once. When it is missing, the loudness columns read n/a and the
    // reason appears in the header.
    bool loud = DevLoudnessAvailable(&why);
    std::snprintf(line, sizeof line, "Mix report: seed %u, default volumes (music %.2f, sound %.2f)\n", REPORT_SEED,
                  (double)MUSIC_VOLUME, (double)SOUND_VOLUME);
    r.Line(line);
    std::snprintf(line, sizeof line, "Loudness: %s\n", loud ? "EBU R128 through libebur128 (LUFS, LU)" : why);
    r.Line(line);
    r.Line("dip: the deepest hole at a bar line (dB): the quietest 20 ms from 20 ms before to 50 ms after the line against\n"
           "the quietest 20 ms of the music around it (250 to 100 ms before, 60 to 120 ms after), above 100 Hz.\n"
           "mean: the quietest 10 ms near the line against the mean of the 200 ms around it (a loud downbeat reads as a dip).\n"
           "Shares of the energy below 45 Hz and above 200 Hz. Octave bands 31.5 Hz .. 16 kHz in dB of the total energy.\n\n");

    r.Line("Music pieces (12 s after 5 s of settling; the finale: 3 s of fight, then 15 s from the launch)\n");
    r.Line("piece             I(LUFS)  LRA(LU)  dip(dB)  at(s)  mean   <45Hz  >200Hz  clicks  drops |  31   63  125  250  500   1k   2k   4k   8k  16k\n");
    DevMixTrack music, effects, mix;
    for (int piece = 0; piece < DEV_MIX_PIECES; ++piece) {
        // The menu-with-cues piece is rendered in the section below, as mix, music and effects.
        if (piece == DEV_MIX_MENU_CUES) continue;
        if (!DevMixRenderPiece(piece, SYNTH_SOLO_MIX, mix)) {
            r.failures++;
            continue;
        }
        size_t frames = mix.samples.size() / 2;
        DevLoudness l{};
        bool ok = loud && DevLoudnessMeasure(mix.samples.data(), frames, l);
        double at = -1.0, dip = DevMixDeepestDip(mix.samples.data(), frames, mix.bars, &at);
        DevBandShare b = DevMixBandShare(mix.samples.data(), frames);
        int clicks = DevMixClicks(mix.samples.data(), frames);
        double mean = DevMixMeanDip(mix.samples.data(), frames, mix.bars);
        std::snprintf(line, sizeof line, "%-16s %s %8.1f %6.2f %5.1f %7.1f%% %6.1f%% %6d %6u |%s\n", DevMixPieceName(piece),
                      Lufs(l, ok).c_str(), dip, at, mean, 100.0 * b.below, 100.0 * b.above, clicks, mix.voicesDropped,
                      Octaves(b).c_str());
        r.Line(line);
        // Reports the first bar at or after the launch that carries a finale bar index.
        if (piece == DEV_MIX_FINALE) {
            for (const DevMixBar &bar : mix.bars) {
                if (bar.frame < mix.launchFrame || bar.finaleBar < 0) continue;
                int root = ArrangeFinaleRoot(bar.finaleBar);
                std::snprintf(line, sizeof line,
                              "  finale: launch at %.2f s, first full bar at %.2f s is its bar %d, chord root %+d over the key (%s)\n",
                              (double)mix.launchFrame / AUDIO_SAMPLE_RATE, (double)bar.frame / AUDIO_SAMPLE_RATE,
                              bar.finaleBar, root, root == 0 ? "the tonic" : "not the tonic");
                r.Line(line);
                break;
            }
        }
    }

    r.Line("\nMusic and effects rendered apart from the same commands (menu with interface cues, scripted scenes at 60 Hz)\n");
    r.Line("scene              music I/LRA       effects I/LRA    fx-music  dip(dB)  at(s)  mean   <45Hz  >200Hz  clicks |  31   63  125  250  500   1k   2k   4k   8k  16k\n");
    // Captures mix, music and effects by reference, so it reads whatever the caller rendered just
    // before calling it.
    auto apart = [&](const char *name, bool made) {
        if (!made) {
            r.failures++;
            return;
        }
        // The two sides as heard apart, to listen to and to look at.
        for (int side = 0; side < 2; ++side) {
            const DevMixTrack &t = side == 0 ? music : effects;
            char path[192];
            std::snprintf(path, sizeof path, "artifacts/audio/apart_%s_%s.wav", name, side == 0 ? "music" : "effects");
            if (!AudioWavWrite(path, t.samples.data(), (uint32_t)(t.samples.size() / 2))) r.failures++;
        }
        size_t frames = mix.samples.size() / 2;
        DevLoudness lm{}, le{};
        bool okm = loud && DevLoudnessMeasure(music.samples.data(), music.samples.size() / 2, lm);
        bool oke = loud && DevLoudnessMeasure(effects.samples.data(), effects.samples.size() / 2, le);
        // The dip and mean use the music side's bar lines. The band shares and clicks use the full
        // mix.
        double at = -1.0, dip = DevMixDeepestDip(music.samples.data(), music.samples.size() / 2, music.bars, &at);
        DevBandShare b = DevMixBandShare(mix.samples.data(), frames);
        int clicks = DevMixClicks(mix.samples.data(), frames);
        char diff[16] = "   n/a";
        // The difference is printed only when both sides were measured and neither is silent.
        if (okm && oke && std::isfinite(lm.integrated) && std::isfinite(le.integrated))
            std::snprintf(diff, sizeof diff, "%+6.1f", le.integrated - lm.integrated);
        double mean = DevMixMeanDip(music.samples.data(), music.samples.size() / 2, music.bars);
        std::snprintf(line, sizeof line, "%-18s %s %s  %s %8.1f %6.2f %5.1f %7.1f%% %6.1f%% %6d |%s\n", name, Lufs(lm, okm).c_str(),
                      Lufs(le, oke).c_str(), diff, dip, at, mean, 100.0 * b.below, 100.0 * b.above, clicks, Octaves(b).c_str());
        r.Line(line);
    };
    {
        // && stops at the first failed render, and made then records one failure through apart.
        bool made = DevMixRenderPiece(DEV_MIX_MENU_CUES, SYNTH_SOLO_MIX, mix) &&
                    DevMixRenderPiece(DEV_MIX_MENU_CUES, SYNTH_SOLO_MUSIC, music) &&
                    DevMixRenderPiece(DEV_MIX_MENU_CUES, SYNTH_SOLO_EFFECTS, effects);
        apart(DevMixPieceName(DEV_MIX_MENU_CUES), made);
        // The per-cue lines are printed only when loudness can be measured.
        if (made && loud) InterfaceCues(r, music, effects);
    }
    for (int k = 0; k < DEV_MIX_SCENE_COUNT; ++k) {
        const DevMixScene &scene = DEV_MIX_SCENES[k];
        bool made = DevMixRenderScene(scene, SYNTH_SOLO_MIX, mix) && DevMixRenderScene(scene, SYNTH_SOLO_MUSIC, music) &&
                    DevMixRenderScene(scene, SYNTH_SOLO_EFFECTS, effects);
        apart(scene.name, made);
    }

    r.Line("\nCues alone (gain 0.8, centred, music off, 2.5 s with the reverb tail)\n");
    r.Line("cue  I(LUFS)  LRA(LU)   <45Hz  >200Hz  clicks |  31   63  125  250  500   1k   2k   4k   8k  16k\n");
    for (int id = 0; id < AUDIO_CUE_COUNT; ++id) {
        // Uses the function's default pitch.
        if (!DevMixRenderCue(id, mix)) {
            r.failures++;
            continue;
        }
        size_t frames = mix.samples.size() / 2;
        DevLoudness l{};
        bool ok = loud && DevLoudnessMeasure(mix.samples.data(), frames, l);
        DevBandShare b = DevMixBandShare(mix.samples.data(), frames);
        std::snprintf(line, sizeof line, "%3d %s %7.1f%% %6.1f%% %6d |%s\n", id, Lufs(l, ok).c_str(), 100.0 * b.below,
                      100.0 * b.above, DevMixClicks(mix.samples.data(), frames), Octaves(b).c_str());
        r.Line(line);
    }
    r.Line("\nBoss warnings at each boss form's pitch (the observer lowers them by form)\n");
    r.Line("cue  pitch   <45Hz  >200Hz\n");
    // Each boss warning is rendered at every pitch in AUDIO_SCENE_BOSS_PITCH; only the band shares
    // are reported.
    for (int id : DEV_MIX_BOSS_WARNINGS) {
        for (float pitch : AUDIO_SCENE_BOSS_PITCH) {
            if (!DevMixRenderCue(id, mix, pitch)) {
                r.failures++;
                continue;
            }
            DevBandShare b = DevMixBandShare(mix.samples.data(), mix.samples.size() / 2);
            std::snprintf(line, sizeof line, "%3d  %5.2f %7.1f%% %6.1f%%\n", id, (double)pitch, 100.0 * b.below, 100.0 * b.above);
            r.Line(line);
        }
    }
    // A failed close also fails the report, since buffered lines may not have reached the file.
    bool closed = std::fclose(r.file) == 0;
    std::printf("%s artifacts/audio/mix_report.txt\n", closed && r.failures == 0 ? "ok  " : "FAIL");
    return closed && r.failures == 0 ? 0 : 1;
}
