// The mix report's offline renders, made once per test run and shared by the tests that measure
// them (a piece or a scene takes a good fraction of a second to render).
#pragma once

#include "dev/audio_report.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace mixtest {

inline const DevMixTrack &Piece(int piece, SynthSolo solo = SYNTH_SOLO_MIX)
{
    static std::map<std::pair<int, int>, DevMixTrack> made;
    auto key = std::make_pair(piece, (int)solo);
    auto found = made.find(key);
    if (found != made.end()) return found->second;
    DevMixTrack &t = made[key];
    EXPECT_TRUE(DevMixRenderPiece(piece, solo, t)) << DevMixPieceName(piece);
    return t;
}

inline const DevMixScene &SceneNamed(const char *name)
{
    for (int k = 0; k < DEV_MIX_SCENE_COUNT; ++k)
        if (std::string(DEV_MIX_SCENES[k].name) == name) return DEV_MIX_SCENES[k];
    ADD_FAILURE() << "no scene " << name;
    return DEV_MIX_SCENES[0];
}

inline const DevMixTrack &Scene(const char *name, SynthSolo solo = SYNTH_SOLO_MIX)
{
    static std::map<std::pair<std::string, int>, DevMixTrack> made;
    auto key = std::make_pair(std::string(name), (int)solo);
    auto found = made.find(key);
    if (found != made.end()) return found->second;
    DevMixTrack &t = made[key];
    EXPECT_TRUE(DevMixRenderScene(SceneNamed(name), solo, t)) << name;
    return t;
}

inline size_t Frames(const DevMixTrack &t) { return t.samples.size() / 2; }

}  // namespace mixtest
