// EBU R128 figures through libebur128, loaded at run time (dev/audio_loudness.h).
#include "dev/audio_loudness.h"

#include <cmath>

#if defined(__linux__) && __has_include(<ebur128.h>) && __has_include(<dlfcn.h>)
// The flag is set only on Linux builds where both the libebur128 header and dlfcn.h are present;
// every other build compiles the stubs at the end, which always report false.
#define GLORVENT_LOUDNESS 1
#include <dlfcn.h>
#include <ebur128.h>
#endif

#ifdef GLORVENT_LOUDNESS

namespace {

// The few entry points the measurement uses, typed by the library's own header.
struct Library {
    // tried makes the load happen once per process; ok is true only when the library opened and
    // all six symbols resolved.
    bool tried = false, ok = false;
    // The message when dlopen itself fails; it is replaced below when the library opens but a
    // symbol is missing.
    const char *why = "libebur128 (libebur128.so.1) could not be loaded";
    decltype(&ebur128_init) init = nullptr;
    decltype(&ebur128_destroy) destroy = nullptr;
    decltype(&ebur128_add_frames_float) addFrames = nullptr;
    decltype(&ebur128_loudness_global) global = nullptr;
    decltype(&ebur128_loudness_range) range = nullptr;
    decltype(&ebur128_loudness_window) window = nullptr;
};

// The first call opens the library and resolves its symbols; every later call returns the same
// cached result, successful or not, without trying again.
Library &Loaded()
{
    static Library lib;
    if (lib.tried) return lib;
    lib.tried = true;
    // Developer measurements only: the handle stays open for the life of the process.
    void *handle = dlopen("libebur128.so.1", RTLD_NOW | RTLD_LOCAL);
    // Returns with ok still false and the default load-failure message in why.
    if (!handle) return lib;
    lib.init = (decltype(lib.init))dlsym(handle, "ebur128_init");
    lib.destroy = (decltype(lib.destroy))dlsym(handle, "ebur128_destroy");
    lib.addFrames = (decltype(lib.addFrames))dlsym(handle, "ebur128_add_frames_float");
    lib.global = (decltype(lib.global))dlsym(handle, "ebur128_loudness_global");
    lib.range = (decltype(lib.range))dlsym(handle, "ebur128_loudness_range");
    lib.window = (decltype(lib.window))dlsym(handle, "ebur128_loudness_window");
    // A single missing symbol disables all three measurements, so no partly loaded table is ever
    // used.
    lib.ok = lib.init && lib.destroy && lib.addFrames && lib.global && lib.range && lib.window;
    if (!lib.ok) lib.why = "libebur128.so.1 lacks an entry point the measurement needs";
    return lib;
}

}  // namespace

bool DevLoudnessAvailable(const char **why)
{
    Library &lib = Loaded();
    // The empty string when the library is available, otherwise the recorded reason.
    if (why) *why = lib.ok ? "" : lib.why;
    return lib.ok;
}

bool DevLoudnessMeasure(const float *stereo, size_t frames, DevLoudness &out)
{
    Library &lib = Loaded();
    // A null buffer is accepted only with zero frames, which add nothing.
    if (!lib.ok || (!stereo && frames > 0)) return false;
    // Always two channels at 48 kHz, so callers must pass interleaved stereo at that rate.
    ebur128_state *state = lib.init(2, 48000, EBUR128_MODE_I | EBUR128_MODE_LRA);
    if (!state) return false;
    // With zero frames nothing is added and the queries run on an empty state, which the header
    // describes as -HUGE_VAL for silence.
    bool ok = frames == 0 || lib.addFrames(state, stereo, frames) == EBUR128_SUCCESS;
    // The && chain skips the later queries after a failure, so out may be partly written when
    // false is returned.
    ok = ok && lib.global(state, &out.integrated) == EBUR128_SUCCESS;
    ok = ok && lib.range(state, &out.range) == EBUR128_SUCCESS;
    lib.destroy(&state);
    return ok;
}

bool DevLoudnessWindow(const float *stereo, size_t frames, size_t from, unsigned milliseconds, double &out)
{
    Library &lib = Loaded();
    // from must lie inside the input. The 3000 ms cap matches the 3 s that the short-term mode
    // keeps.
    if (!lib.ok || !stereo || from >= frames || milliseconds == 0 || milliseconds > 3000) return false;
    // 48 frames per millisecond at 48 kHz. Example: from 10000, 100 ms and frames 12000 give
    // length 4800, and end is clipped from 14800 to 12000.
    size_t length = (size_t)milliseconds * 48, end = from + length < frames ? from + length : frames;
    // 100 ms before the window settle the weighting filters.
    size_t start = from > 4800 ? from - 4800 : 0;
    // The short-term mode keeps the last 3 s, which any window up to that can be read from.
    ebur128_state *state = lib.init(2, 48000, EBUR128_MODE_S);
    if (!state) return false;
    // Feeds the pre-roll and the window together; the state then ends at end, where the window
    // query counts back from.
    bool ok = lib.addFrames(state, stereo + 2 * start, end - start) == EBUR128_SUCCESS;
    // The library measures the last N ms fed, so N is the span from from to end. In the clipped
    // example, (12000 - 10000) / 48 gives 41 ms after integer division.
    ok = ok && lib.window(state, (unsigned long)((end - from) / 48), &out) == EBUR128_SUCCESS;
    lib.destroy(&state);
    return ok;
}

#else

// Stub for builds without the library; why explains the absence.
bool DevLoudnessAvailable(const char **why)
{
    if (why) *why = "EBU R128 figures are not built on this system (no libebur128)";
    return false;
}

bool DevLoudnessMeasure(const float *, size_t, DevLoudness &) { return false; }
bool DevLoudnessWindow(const float *, size_t, size_t, unsigned, double &) { return false; }

#endif
