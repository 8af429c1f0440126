/*
 * Tests the soak checks on a field after a real run: finding non-finite values, finding counts
 * outside their bounds, and reading resident memory. Each test builds its own SoakRig, which
 * drives a DevLoop through seventy seconds of scripted keys. The tests then corrupt one member at
 * a time, check that the reported path names it, and restore it before the next case. Restoring
 * matters because the checks report a single location, so a leftover fault would mask the next
 * one.
 */
#include "dev/dev_loop.h"
#include "dev/soak.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// A run a few seconds in: creatures out of the ground, links at -1, eyes and soil in use.
struct SoakRig {
    std::unique_ptr<DevLoop> loop = std::make_unique<DevLoop>();
    SoakRig()
    {
        DevLoopOptions o{FIELD_DEVELOPER_SEED, true, false, true, false};
        DevLoopStart(*loop, o);
        FrameInput in{};
        in.frameTime = 1.0f / 60.0f;
        in.focused = true;
        // 60 * 70 frames at 1/60 s make seventy seconds of play.
        for (int i = 0; i < 60 * 70; i++) {
            // (i / 120) % 2 alternates W and D every 120 frames (two seconds): W for frames 0–119,
            // D for 120–239, and so on.
            in.keyDown[KEY_W] = (i / 120) % 2 == 0;
            in.keyDown[KEY_D] = !in.keyDown[KEY_W];
            // A press is reported only on the first frame of each two-second stretch, while the
            // key stays down throughout.
            in.keyPressed[KEY_W] = i % 120 == 0 && in.keyDown[KEY_W];
            in.keyPressed[KEY_D] = i % 120 == 0 && in.keyDown[KEY_D];
            // J is pressed and held for a single frame every 30 frames, twice a second.
            in.keyPressed[KEY_J] = in.keyDown[KEY_J] = i % 30 == 0;
            DevLoopIterate(*loop, in);
        }
    }
    ~SoakRig() { DevLoopRelease(*loop); }
};

}  // namespace

// A healthy run passes; a NaN anywhere is found and named by its path through the member lists:
// the creatures' fields, the scene-audio observer's memory, the atlas's queue (the host's, but
// still checked); the heap's only when asked.
TEST(SoakFinite, FindsANanWhereverItIs)
{
    SoakRig rig;
    Field &f = rig.loop->field;
    char where[160];
    // The untouched run must pass with heap checking on; on failure `where` names the offending
    // member.
    ASSERT_TRUE(SoakFinite(f, true, where, sizeof(where))) << where;
    // These counts guard the cases below, which index slots[3] and items[0] and must point at live
    // entries.
    ASSERT_GT(f.mud.count, 3);
    ASSERT_GT(f.coins.count, 0u);

    struct Case {
        const char *expect;
        // Cases marked heap are caught only when SoakFinite is asked to check heap storage.
        bool heap;
        float *(*at)(Field &);
    };
    const Case cases[] = {
        {"player.pose.joints[3].y", false, [](Field &x) { return &x.player.pose.joints[3].y; }},
        {"mud.slots[2].wounds.corpseVolume", false, [](Field &x) { return &x.mud.slots[2].wounds.corpseVolume; }},
        {"mud.slots[3].debris[1].dryness", false, [](Field &x) { return &x.mud.slots[3].debris[1].dryness; }},
        {"meteors.queue[63].start.z", false, [](Field &x) { return &x.meteors.queue[63].start.z; }},
        {"campaign.rollerPositions[8].x", false, [](Field &x) { return &x.campaign.rollerPositions[8].x; }},
        {"audio.creatures[5].timer", false, [](Field &x) { return &x.audio.creatures[5].timer; }},
        {"audio.danger", false, [](Field &x) { return &x.audio.danger; }},
        {"tracks.stamps[700].angle", false, [](Field &x) { return &x.tracks.stamps[700].angle; }},
        {"soil.cells[1048575].wetness", true, [](Field &x) { return &x.soil.cells[SOIL_CELL_COUNT - 1].wetness; }},
        {"soil.volume[12345]", true, [](Field &x) { return &x.soil.volume[12345]; }},
        {"coins.items[0].groundHeight", true, [](Field &x) { return &x.coins.items[0].groundHeight; }},
    };
    for (const Case &c : cases) {
        float *p = c.at(f);
        float was = *p;
        *p = std::nanf("");
        // The reported path must match exactly, including the indices into each member list.
        EXPECT_FALSE(SoakFinite(f, true, where, sizeof(where))) << c.expect;
        EXPECT_STREQ(where, c.expect);
        if (c.heap) {
            // With heap checking off, the same NaN in heap storage goes unreported.
            EXPECT_TRUE(SoakFinite(f, false, where, sizeof(where))) << c.expect;
        }
        *p = INFINITY;
        EXPECT_FALSE(SoakFinite(f, true, where, sizeof(where))) << c.expect;
        *p = was;
    }
    f.runTime = NAN;
    // runTime is checked even with heap checking off.
    EXPECT_FALSE(SoakFinite(f, false, where, sizeof(where)));
    EXPECT_STREQ(where, "runTime");
}

// Each count beyond its capacity is named; the healthy run passes.
TEST(SoakWithinCapacity, NamesTheCountOutOfBounds)
{
    SoakRig rig;
    Field &f = rig.loop->field;
    char what[160];
    ASSERT_TRUE(SoakWithinCapacity(f, what, sizeof(what))) << what;
    struct Case {
        const char *expect;
        void (*spoil)(Field &);
    };
    const Case cases[] = {
        {"mud.count", [](Field &x) { x.mud.count = MUD_CAPACITY + 1; }},
        {"mud.deathCount", [](Field &x) { x.mud.deathCount = -1; }},
        {"mud.slots[0].holder", [](Field &x) { x.mud.slots[0].mass = 1.0f, x.mud.slots[0].holder = MUD_CAPACITY; }},
        {"mud.slots[47].state", [](Field &x) { x.mud.slots[47].state = MUD_BOSS_LEAP + 1; }},
        {"audio.rolling[2].owner", [](Field &x) { x.audio.rolling[2].owner = -2; }},
        {"audio.coinBacklog", [](Field &x) { x.audio.coinBacklog = ~0ull; }},
        {"meteors.queueCount", [](Field &x) { x.meteors.queueCount = METEOR_QUEUE_CAPACITY + 1; }},
        {"spikes.queueHead", [](Field &x) { x.spikes.queueHead = SPIKE_QUEUE_CAPACITY; }},
        {"spikes.segmentCount", [](Field &x) { x.spikes.segmentCount = SPIKE_SEGMENT_CAPACITY + 1; }},
        {"support.impactNext", [](Field &x) { x.support.impactNext = SUPPORT_IMPACT_CAPACITY; }},
        {"campaign.bossSlot", [](Field &x) { x.campaign.bossSlot[1] = MUD_CAPACITY; }},
        {"bindings.slotKey keys", [](Field &x) { x.bindings.slotKey[5] = x.bindings.slotKey[4]; }},
        {"health.quarters", [](Field &x) { x.health.quarters = x.health.maxQuarters + 1; }},
        {"coins.count beyond", [](Field &x) { x.coins.count = x.coins.capacity + 1; }},
        {"shop.level", [](Field &x) { x.shop.level[SHOP_REVIVE] = 3; }},
    };
    for (const Case &c : cases) {
        // The whole Field is saved, since some spoils change several members; assignment at the
        // loop's end puts it back.
        auto saved = std::make_unique<Field>(f);
        c.spoil(f);
        EXPECT_FALSE(SoakWithinCapacity(f, what, sizeof(what))) << c.expect;
        // rfind(expect, 0) == 0 checks only that the message starts with the expected name, so
        // further detail may follow.
        EXPECT_EQ(std::string(what).rfind(c.expect, 0), 0u) << what;
        f = *saved;
    }
    // Passing again confirms that every restore left the field healthy.
    EXPECT_TRUE(SoakWithinCapacity(f, what, sizeof(what))) << what;
}

#if defined(__linux__)
// A running test process is expected to hold more than 1 MiB (1 << 20 bytes) resident.
TEST(SoakResidentBytes, ReadsThisProcess) { EXPECT_GT(SoakResidentBytes(), (uint64_t)1 << 20); }
#endif
