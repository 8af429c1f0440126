// EBU R128 loudness of rendered sound, measured by libebur128. The game does not link the library:
// the measurement loads the system's copy when first asked, so the game itself gains no run-time
// dependency, and builds without it (the Windows cross build) report the figures as unavailable.
#pragma once

#include <cstddef>

struct DevLoudness {
    double integrated;   // LUFS; -HUGE_VAL for silence (nothing above the absolute gate)
    double range;        // LU
};

// True when the figures can be measured here. On failure `why` (when given) says what is missing.
bool DevLoudnessAvailable(const char **why = nullptr);
// Integrated loudness and loudness range of `frames` interleaved stereo frames at 48 kHz; false
// when the library is unavailable or refuses the input.
bool DevLoudnessMeasure(const float *stereo, size_t frames, DevLoudness &out);
// Loudness (LUFS) of the `milliseconds` (at most 3000) that begin at frame `from`, K-weighted as
// R128 weights them, without gating; cut at the end of the input. False as above.
bool DevLoudnessWindow(const float *stereo, size_t frames, size_t from, unsigned milliseconds, double &out);
