// The mix a player hears, measured on offline renders: "--report-audio" writes
// artifacts/audio/mix_report.txt. Per music context, boss layer and scripted scene: the EBU R128
// integrated loudness and loudness range of the music and of the effects rendered apart (from the
// same commands), the deepest dip at a bar line, the share of the energy below 45 Hz and above
// 200 Hz, and the clicks found; per cue the same energy shares. The tests hold the mix to these
// measures through the same functions.
#pragma once

#include "audio/synth.h"
#include "dev/audio_loudness.h"
#include "dev/audio_scene_checks.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr float DEV_MIX_LOW_HZ = 45.0f;     // below: felt more than heard, lost on small speakers
constexpr float DEV_MIX_HIGH_HZ = 200.0f;   // above: what a laptop speaker plays

// One bar line of a render.
struct DevMixBar {
    uint64_t frame;          // frame at which the bar's first step played
    int finaleBar;           // the finale's own bar 0..7 there, -1 while no finale runs
};

// A render and where its bars began.
struct DevMixTrack {
    std::vector<float> samples;      // interleaved stereo at 48 kHz
    std::vector<DevMixBar> bars;
    int32_t key;                     // the score's tonic (MIDI)
    uint64_t launchFrame;            // the finale piece: the frame at which the launch was posted
    uint32_t voicesDropped;
};

// The music pieces: each context alone, the battle under each boss and under all three, the fight
// that turns into the finale, and the main menu with its interface cues.
enum DevMixPiece : int {
    DEV_MIX_CONTEXT_FIRST = 0,   // contexts 0..9 follow in order
    DEV_MIX_BOSS_1 = 10,
    DEV_MIX_BOSS_2,
    DEV_MIX_BOSS_3,
    DEV_MIX_BOSSES_ALL,
    DEV_MIX_FINALE,
    DEV_MIX_MENU_CUES,
    DEV_MIX_PIECES,
};

// The scripted scenes of the report (the observer's worlds of dev/audio_scene_checks.h).
struct DevMixScene {
    const char *name;
    DevAudioScript script;
    float seconds;
};
extern const DevMixScene DEV_MIX_SCENES[];
extern const int DEV_MIX_SCENE_COUNT;

// The name of a piece ("context_0", "boss_1", "finale", ...).
const char *DevMixPieceName(int piece);
// True for the pieces heard in play (context 0, the boss layers, the finale).
bool DevMixPieceInPlay(int piece);
// Renders a piece at the default volumes (music 0.75, sound 0.85) from a settled start, the
// whole mix or one side of it. False when the engine cannot be made.
bool DevMixRenderPiece(int piece, SynthSolo solo, DevMixTrack &out);
// Renders a scene of DEV_MIX_SCENES at 60 Hz game frames, the whole mix or one side of it.
bool DevMixRenderScene(const DevMixScene &scene, SynthSolo solo, DevMixTrack &out);
// One cue alone at gain 0.8 and `pitch`, centred, music off, with its reverb tail (2.5 s).
bool DevMixRenderCue(int id, DevMixTrack &out, float pitch = 1.0f);
// The boss's warnings: windup, dash (and leap), kick, punch, throw.
constexpr int DEV_MIX_BOSS_WARNINGS[] = {15, 16, 17, 18, 19};

// The menu piece posts the six interface cues in turn, eight in all, every 1.5 s from 1 s on.
constexpr int DEV_MIX_INTERFACE_CUES = 8;
struct DevMixCueOverMusic {
    int id;                  // cue id 0..5
    double seconds;          // when it sounded
    double cue, music;       // LUFS of the cue's first 100 ms, rendered alone, and of the music then
};
// The k-th interface cue of the menu piece, from its music and effects rendered apart. False
// without the loudness measurement.
bool DevMixInterfaceCue(const DevMixTrack &music, const DevMixTrack &effects, int k, DevMixCueOverMusic &out);

struct DevBandShare {
    double below;            // share of the energy below DEV_MIX_LOW_HZ
    double above;            // share of the energy above DEV_MIX_HIGH_HZ
    double octave[10];       // energy per octave band centred on 31.5, 63, ... 16 000 Hz, in dB of the total
};

// Energy shares of interleaved stereo (both channels), from Hann-windowed spectra of 16 384 frames.
// Silence gives zeros.
DevBandShare DevMixBandShare(const float *stereo, size_t frames);

// The deepest dip at a bar line, in dB (positive is a dip): the quietest DEV_MIX_DIP_WINDOW_MS
// window starting from one window before the line to 50 ms after it, against the quietest such
// window of the music around it (starting from 250 to 100 ms before the line, or from 60 to 120 ms
// after it, whichever side is quieter). Both channels, above DEV_MIX_DIP_HIGHPASS_HZ. A bar that
// starts louder than the last one ended is no dip, nor is the beat of two close voices, which a
// window of 10 ms sees as a swing of several dB anywhere in the bar. Bar lines within 250 ms of
// the start or 120 ms of the end, or in silence, are not measured; 0 with none measured.
constexpr double DEV_MIX_DIP_HIGHPASS_HZ = 100.0;
constexpr int DEV_MIX_DIP_WINDOW_MS = 20;
double DevMixDeepestDip(const float *stereo, size_t frames, const std::vector<DevMixBar> &bars, double *atSeconds = nullptr);
// The same lines measured the plain way: the quietest 10 ms from 15 ms before to 50 ms after the
// line against the mean of the 200 ms around it. A downbeat's attack inflates that mean, so it
// reads a loud downbeat as a dip; reported beside the dip above for comparison.
double DevMixMeanDip(const float *stereo, size_t frames, const std::vector<DevMixBar> &bars);

// A click: one sample-to-sample step above DEV_MIX_CLICK_FLOOR that is more than DEV_MIX_CLICK_RATIO
// times the RMS of the steps within 16 samples of it (a waveform, however sharp, moves by steps
// like its neighbours'). Counted per channel, at most one per 10 ms; `first` (when given)
// receives the frame of the earliest.
constexpr double DEV_MIX_CLICK_FLOOR = 0.002;
constexpr double DEV_MIX_CLICK_RATIO = 6.0;
int DevMixClicks(const float *stereo, size_t frames, size_t *first = nullptr);

// "--report-audio": renders everything above and writes artifacts/audio/mix_report.txt (and the
// same to stdout), with the music and the effects of each scene as heard apart in
// artifacts/audio/apart_<scene>_music.wav and _effects.wav. 0 when every render was made and every
// file written.
int DevReportAudio();
