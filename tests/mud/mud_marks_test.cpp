// The marks creatures leave: footprints at every footfall, a body print at every landing and at
// the end of a birth, wet strips behind a dash, and soil pressed only by bodies that stay on the
// ground through the update.
#include "tests/mud/mud_fixture.h"
#include "mud/mud_marks.h"
#include "world/soil.h"
#include "world/tracks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace mudtest;

namespace {

// Updates with the frame's snapshot and stamps, as the game step runs them.
struct MarksRig {
    std::unique_ptr<MudPool> pool = NewPool(0);
    std::unique_ptr<TrackAtlas> atlas = std::make_unique<TrackAtlas>();
    Soil noSoil{};
    Soil *soil = &noSoil;
    MarksRig()
    {
        TrackAtlasReset(*atlas);
        pool->mergeEnabled = 0;
        pool->attacksEnabled = 0;
    }
    void Run(Vector3 player, float seconds, float hz)
    {
        int frames = (int)std::lround(seconds * hz);
        for (int f = 0; f < frames; f++) {
            MudMarksBefore before[MUD_CAPACITY];
            MudMarksSnapshot(*pool, before);
            MudPoolUpdate(*pool, player, 1.0f / hz);
            MudMarksStamp(*pool, before, 1.0f / hz, *soil, *atlas);
        }
    }
    // Stamps of `kind` queued in the mud ring so far (none is painted without a GPU).
    int Count(int kind, float *size = nullptr) const
    {
        int n = 0;
        for (int i = TRACK_BOOT_SLOTS; i < TRACK_STAMP_CAPACITY; i++) {
            if (atlas->stamps[i].kind != kind) continue;
            if (size) *size = atlas->stamps[i].size;
            n++;
        }
        return n;
    }
};

}  // namespace

// Walkers and golems print their feet at their footfalls, a walker's 0.6 and a golem's 1.2 limb
// radii wide (limb radius 0.31 R and 0.24 R), the same number of prints at every frame rate.
TEST(MudMarks, FootfallsPrintTheFeetAtEveryRate)
{
    struct Case {
        float mass;
        float size;   // R = cbrt(mass) x 0.65: walker 4 clods 1.0318 m, golem 7 clods 1.2434 m
    };
    const Case cases[] = {{4.0f, 0.6f * 0.31f * 1.03183f}, {7.0f, 1.2f * 0.24f * 1.24343f}};
    for (const Case &c : cases) {
        int counts[3];
        const float rates[] = {30.0f, 60.0f, 144.0f};
        for (int k = 0; k < 3; k++) {
            MarksRig rig;
            int i = AddBody(*rig.pool, 0.0f, 0.0f, c.mass);
            rig.Run({30.0f, 0.0f, 0.0f}, 3.0f, rates[k]);
            int steps = rig.pool->slots[i].steps;
            float size = 0.0f;
            counts[k] = rig.Count(TRACK_STAMP_MUD, &size);
            EXPECT_GE(steps, 6) << c.mass;
            EXPECT_GE(counts[k], steps) << c.mass << " at " << rates[k];
            EXPECT_LE(counts[k], 2 * steps) << c.mass << " at " << rates[k];
            EXPECT_NEAR(size, c.size, 1e-3f) << c.mass;
            EXPECT_EQ(rig.Count(TRACK_STAMP_STRIP), 0);
        }
        EXPECT_LE(std::abs(counts[0] - counts[2]), 1) << c.mass;
        EXPECT_LE(std::abs(counts[1] - counts[2]), 1) << c.mass;
    }
}

// A bun prints its whole body (size R) once at the end of its birth and once at every landing;
// a frozen frame prints nothing even when the counters moved.
TEST(MudMarks, ABunPrintsItsBodyAtBirthAndAtEveryLanding)
{
    MarksRig rig;
    int i = MudPoolSpawn(*rig.pool, {0.0f, 0.0f, 0.0f}, true, 2.0f, MUD_UNIT_SIZE, false);
    ASSERT_GE(i, 0);
    float R = MudBodyRadius(rig.pool->slots[i]);
    Vector3 far = {40.0f, 0.0f, 40.0f};
    // Buried 1.25 s and emerging 0.95 s at most (a smaller bun is quicker): the birth's print.
    rig.Run(far, 2.3f, 60.0f);
    ASSERT_EQ(rig.pool->slots[i].state, MUD_RESTING);
    float size = 0.0f;
    EXPECT_EQ(rig.Count(TRACK_STAMP_MUD, &size), 1);
    EXPECT_FLOAT_EQ(size, R);
    int before = rig.Count(TRACK_STAMP_MUD);
    int landings = rig.pool->slots[i].steps;
    rig.Run(far, 4.0f, 60.0f);
    EXPECT_GE(rig.pool->slots[i].steps - landings, 2);
    EXPECT_EQ(rig.Count(TRACK_STAMP_MUD) - before, rig.pool->slots[i].steps - landings);

    MudMarksBefore snapshot[MUD_CAPACITY];
    MudMarksSnapshot(*rig.pool, snapshot);
    snapshot[i].steps -= 1;
    uint32_t queued = rig.atlas->mudCount;
    MudMarksStamp(*rig.pool, snapshot, 0.0f, *rig.soil, *rig.atlas);
    EXPECT_EQ(rig.atlas->mudCount, queued);
}

// A dashing bun drags a strip 0.77 R wide behind it.
TEST(MudMarks, ADashDragsAStrip)
{
    MarksRig rig;
    rig.pool->attacksEnabled = 1;
    int i = AddBody(*rig.pool, 0.0f, 0.0f, 2.0f);
    rig.Run({4.0f, 0.0f, 0.0f}, 2.0f, 60.0f);
    float width = 0.0f;
    EXPECT_GT(rig.Count(TRACK_STAMP_STRIP, &width), 0);
    EXPECT_FLOAT_EQ(width, 0.77f * MudBodyRadius(rig.pool->slots[i]));
}

// Soil is pressed only by a body on the ground before and after its update: a walker treads a
// deposit down, a bun hopping across the same deposit leaves it as it was. Both keep its clay.
TEST(MudMarks, WalkersTreadTheSoilAndHoppersFlyOverIt)
{
    auto soil = std::make_unique<Soil>();
    ASSERT_TRUE(SoilCreate(*soil));
    struct Case {
        const char *name;
        float mass;
        bool trodden;
    };
    const Case cases[] = {{"walker", 4.0f, true}, {"hopping bun", 1.0f, false}};
    for (const Case &c : cases) {
        SoilReset(*soil);
        ASSERT_TRUE(SoilDepositBlob(*soil, {2.0f, 0.0f, 0.0f}, 3.0f, 1.5f, 1.0f, 0.0f));
        double clay = SoilTotal(*soil);
        float height = SoilHeight(*soil, 2.0f, 0.0f);
        MarksRig rig;
        rig.soil = soil.get();
        AddBody(*rig.pool, 0.0f, 0.0f, c.mass);
        rig.Run({8.0f, 0.0f, 0.0f}, 3.0f, 60.0f);
        float after = SoilHeight(*soil, 2.0f, 0.0f);
        if (c.trodden) EXPECT_LT(after, height - 0.005f) << c.name;
        else EXPECT_EQ(after, height) << c.name;
        EXPECT_NEAR(SoilTotal(*soil), clay, 1e-6 * clay) << c.name;
    }
    SoilRelease(*soil);
}
