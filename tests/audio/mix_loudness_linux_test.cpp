// The balance of the mix in EBU R128 loudness (libebur128, loaded at run time): at the default
// volumes the effects of the scripted level and of the boss fight within 6 LU of their music, and
// every interface cue heard over the menu music.
#include "mix_renders.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace mixtest;

TEST(MixLoudness, TheLibraryMeasuresAKnownTone)
{
    const char *why = "";
    ASSERT_TRUE(DevLoudnessAvailable(&why)) << why;
    // A 1 kHz sine of peak 0.1 (-20 dBFS) in both channels reads -20 LUFS, steady.
    std::vector<float> tone(2 * 10 * 48000);
    for (size_t i = 0; i < tone.size() / 2; ++i)
        tone[2 * i] = tone[2 * i + 1] = (float)(0.1 * std::sin(2.0 * 3.14159265358979323846 * 1000.0 * (double)i / 48000.0));
    DevLoudness l{};
    ASSERT_TRUE(DevLoudnessMeasure(tone.data(), tone.size() / 2, l));
    EXPECT_NEAR(l.integrated, -20.0, 0.2);
    EXPECT_NEAR(l.range, 0.0, 0.5);
}

TEST(MixLoudness, EffectsWithinSixLUOfTheMusicInALevelAndABossFight)
{
    for (const char *name : {"scene_level", "scene_boss_fight"}) {
        const DevMixTrack &music = Scene(name, SYNTH_SOLO_MUSIC), &effects = Scene(name, SYNTH_SOLO_EFFECTS);
        DevLoudness m{}, e{};
        ASSERT_TRUE(DevLoudnessMeasure(music.samples.data(), Frames(music), m)) << name;
        ASSERT_TRUE(DevLoudnessMeasure(effects.samples.data(), Frames(effects), e)) << name;
        EXPECT_LE(std::fabs(e.integrated - m.integrated), 6.0) << name << ": music " << m.integrated << " LUFS, effects "
                                                                << e.integrated << " LUFS";
    }
}

TEST(MixLoudness, EveryInterfaceCueIsHeardOverTheMenuMusic)
{
    const DevMixTrack &music = Piece(DEV_MIX_MENU_CUES, SYNTH_SOLO_MUSIC), &effects = Piece(DEV_MIX_MENU_CUES, SYNTH_SOLO_EFFECTS);
    for (int k = 0; k < DEV_MIX_INTERFACE_CUES; ++k) {
        DevMixCueOverMusic c{};
        ASSERT_TRUE(DevMixInterfaceCue(music, effects, k, c));
        EXPECT_GE(c.cue - c.music, -6.0) << "cue " << c.id << " at " << c.seconds << " s: " << c.cue << " LUFS over music at " << c.music;
    }
}

}  // namespace
