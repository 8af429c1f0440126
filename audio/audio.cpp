// The game's one sound engine and its stream callback.
#include "audio/audio.h"

#include "audio/audio_device.h"
#include "audio/audio_engine.h"
#include "common/maths.h"

#include "raylib.h"

// The audio engine is one of the program's few globals: raylib's stream callback carries no
// user pointer.
static AudioEngine audioEngine;
static AudioDevice audioDevice;
// Set only by AudioInitOffline, which creates the engine without a device. While it is set,
// AudioRenderOffline works, AudioCallbackCount reports 0 and a repeated AudioInit returns false.
static bool audioOffline;

// raylib's audio thread. Touches only the ring, the fade request and the synthesiser.
static void AudioStreamCallback(void *buffer, unsigned int frames)
{
    // The cast is needed because raylib hands the buffer over as void; the engine fills `frames`
    // interleaved stereo frames.
    AudioEngineProcess(audioEngine, (float *)buffer, frames);
}

AudioState AudioStateSanitise(const AudioState &in)
{
    // NaN becomes 0 and anything else is clamped into 0..1, so 1.7 becomes 1.
    auto unit = [](float x) { return AudioSanitise(x, 0.0f, 1.0f, 0.0f); };
    // Starting from a copy keeps the context id whenever it is already in range.
    AudioState s = in;
    if (s.context < 0 || s.context >= AUDIO_CONTEXT_COUNT) s.context = AUDIO_CONTEXT_MAIN_MENU;
    s.danger = unit(in.danger);
    for (int i = 0; i < 3; ++i) s.bossPresence[i] = unit(in.bossPresence[i]);
    s.crowd = unit(in.crowd);
    s.musicVolume = unit(in.musicVolume);
    s.soundVolume = unit(in.soundVolume);
    // Any non-zero byte counts as on, so the audio thread only ever sees 0 or 1.
    s.musicOn = in.musicOn != 0;
    s.soundOn = in.soundOn != 0;
    s.focused = in.focused != 0;
    s.spare = 0;
    s.finale = unit(in.finale);
    s.rocketLevel = unit(in.rocketLevel);
    s.rocketPan = AudioSanitise(in.rocketPan, -1.0f, 1.0f, 0.0f);
    s.rocketDrive = unit(in.rocketDrive);
    return s;
}

float AudioExitFadeSeconds(float seconds)
{
    // NaN is the only value unequal to itself. Otherwise the value is clamped: 0.1 becomes 0.2 and
    // 9 becomes 5.
    if (seconds != seconds) return 1.2f;
    return seconds < 0.2f ? 0.2f : (seconds > 5.0f ? 5.0f : seconds);
}

bool AudioInit(uint32_t seed)
{
    // An existing engine answers true only when it was started with a device; an offline one makes
    // this false.
    if (audioEngine.synth) return !audioOffline;
    if (!AudioEngineCreate(audioEngine, seed)) {
        TraceLog(LOG_WARNING, "AUDIO: procedural synthesizer allocation failed");
        return false;
    }
    if (!AudioDeviceOpen(audioDevice, AudioStreamCallback)) {
        // Without a stream the engine is freed again, so AudioIsRunning stays false and the game
        // runs silent.
        AudioEngineRelease(audioEngine);
        return false;
    }
    audioOffline = false;
    return true;
}

bool AudioInitOffline(uint32_t seed)
{
    // Any existing engine, whether online or offline, is refused rather than replaced.
    if (audioEngine.synth) return false;
    if (!AudioEngineCreate(audioEngine, seed)) {
        TraceLog(LOG_WARNING, "AUDIO: procedural synthesizer allocation failed");
        return false;
    }
    audioOffline = true;
    return true;
}

bool AudioRenderOffline(float *out, uint32_t frames)
{
    // Only the offline engine is rendered here; with a device the stream callback drives the
    // processing.
    if (!audioEngine.synth || !audioOffline) return false;
    AudioEngineProcess(audioEngine, out, frames);
    return true;
}

void AudioShutdown()
{
    // The stream stops before the synthesiser it renders is freed.
    AudioDeviceClose(audioDevice);
    AudioEngineRelease(audioEngine);
    // Clearing the flag lets a later AudioInit start a device-backed engine.
    audioOffline = false;
}

bool AudioIsRunning() { return audioEngine.synth != nullptr; }

uint32_t AudioCallbackCount() { return audioOffline ? 0u : audioEngine.blocks.load(std::memory_order_relaxed); }

bool AudioPostState(const AudioState &state) { return AudioEnginePostState(audioEngine, state); }

bool AudioPostCue(int id, float pan, float gain, float pitch) { return AudioEnginePostCue(audioEngine, id, pan, gain, pitch); }

bool AudioPostSpatial(int slot, float pan, float gain, float pitch)
{
    return AudioEnginePostSpatial(audioEngine, slot, pan, gain, pitch);
}

void AudioStartExitFade(float seconds) { AudioEngineRequestExitFade(audioEngine, seconds); }
