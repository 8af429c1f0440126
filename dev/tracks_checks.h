// Ground-track self-checks without a window ("--test-tracks"): the follow rule and the stamp
// queue, painted through a recording stand-in for the GL half. The cases are shared with
// tests/world/tracks_test.cpp.
#pragma once

#include "world/tracks.h"

// The window's corner on one axis after the player stands at `player`.
struct TrackFollowCase {
    float corner, player, expected;
    const char *note;
};

inline constexpr TrackFollowCase TRACK_FOLLOW_CASES[] = {
    {-32.0f, 0.0f, -32.0f, "a fresh run's window keeps the centre"},
    {0.0f, 0.0f, -32.0f, "from corner 0 back to the centre"},
    {-32.0f, 10.0f, -32.0f, "the focus region's far edge is inside"},
    {-32.0f, -10.0f, -32.0f, "the focus region's near edge is inside"},
    {-32.0f, 10.01f, -16.0f, "just past the far edge: one tile on"},
    {-32.0f, -10.01f, -48.0f, "just past the near edge: one tile back"},
    {-32.0f, 127.7f, 64.0f, "the far corner, where the window stops"},
    {-32.0f, -127.7f, -128.0f, "the near corner"},
    {64.0f, 127.9f, 64.0f, "already at the far corner"},
    {-128.0f, -128.0f, -128.0f, "already at the near corner"},
    {-32.0f, 1e30f, 64.0f, "far beyond the arena"},
    {-32.0f, -1e30f, -128.0f, "far behind the arena"},
};

// `count` marks of `kind` queued without an update, the first overflow failing `failReads`
// read-backs: every mark is painted once in every tile it reaches.
struct TrackQueueCase {
    int kind, count, failReads;
};

inline constexpr TrackQueueCase TRACK_QUEUE_CASES[] = {
    {TRACK_STAMP_BOOT, 257, 0}, {TRACK_STAMP_MUD, 513, 0}, {TRACK_STAMP_BOOT, 257, 1},
    {TRACK_STAMP_MUD, 513, 1},  {TRACK_STAMP_BOOT, 600, 2},
};

// Where mark `i` of `count` goes: along a line through the window (x -32..32) and the tiles
// either side of it, some straddling tile borders.
inline Vector3 TrackQueueCaseMark(int i, int count)
{
    float x = -70.0f + 140.0f * (float)i / (float)count;
    float z = i % 3 == 0 ? 0.0f : (i % 3 == 1 ? 15.9f : 40.0f);
    return {x, 0.0f, z};
}

// Prints one line per named check and "N passed, N failed"; 0 when all hold.
int DevTestTracks();
