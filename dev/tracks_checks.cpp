// "--test-tracks": the follow table and the queue table of the ground-track atlas, without a
// window. The GL half is replaced by a recorder that counts every paint per stamp and tile and can
// fail its read-backs, so the checks see exactly what would have been painted where.
#include "dev/tracks_checks.h"

#include "dev/dev_check.h"
#include "world/tracks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Bounds the recorder's two arrays and the local `queued` array in CheckQueue; a case with more
// marks fails before anything is written. The largest shared case queues 600.
constexpr int MAX_MARKS = 1024;

// Paints seen per queued mark (by index of queueing) and tile.
struct Recorder {
    // MarkIndex matches stamps to marks by exact float equality on x, so every queued mark needs
    // its own x. TrackQueueCaseMark gives -70 + 140·i/count, which differs for each i.
    float markX[MAX_MARKS];                       // marks are told apart by their x
    // Counts per mark and tile. The check only tells 0, 1 and more than 1 apart.
    unsigned char paints[MAX_MARKS][TRACK_TILE_COUNT];
    // Entries of markX filled so far, in queueing order.
    int marks;
    // Read-backs still to fail. Each failing read takes one off, and the check expects it to reach
    // 0.
    int failReads;
};
// A global because the callback receives only the atlas and the op. CheckQueue points it at its
// own Recorder for one case and clears it afterwards.
Recorder *recorder = nullptr;

// Returns the queueing index of the mark with exactly this x, or -1 for any stamp this case did
// not queue.
int MarkIndex(float x)
{
    for (int i = 0; i < recorder->marks; i++)
        if (recorder->markX[i] == x) return i;
    return -1;
}

// Maps a world point to a tile index over -128..128 with 16-unit tiles. For example, x = 10, z =
// -20 gives column floor(138/16) = 8 and row floor(108/16) = 6, so the index is
// 6·TRACK_TILES_PER_SIDE + 8.
int TileAt(float x, float z)
{
    return (int)std::floor((z + 128.0f) / 16.0f) * TRACK_TILES_PER_SIDE + (int)std::floor((x + 128.0f) / 16.0f);
}

// Plays the GL half. Reads fail while failReads is above zero; otherwise they fill the store
// buffer and succeed. Draws are counted. Other op kinds succeed and do nothing.
bool RecordingGpu(TrackAtlas &atlas, const TrackGpuOp &op)
{
    Recorder &r = *recorder;
    if (op.kind == TRACK_GPU_READ) {
        if (r.failReads > 0) {
            r.failReads--;
            return false;
        }
        // Fills the read-back buffer with nonzero bytes rather than leaving it at whatever it
        // held.
        memset(atlas.store.buffer, 1, TRACK_TILE_RGBA_BYTES);
        return true;
    }
    if (op.kind != TRACK_GPU_DRAW) return true;
    // Each stamp the op names is looked up by its index into atlas.stamps. Stamps with no matching
    // mark are ignored.
    for (int i = 0; i < op.stampCount; i++) {
        const TrackStamp &s = atlas.stamps[op.stamps[i]];
        int mark = MarkIndex(s.x);
        if (mark < 0) continue;
        // A scratch draw covers the one tile at op.origin. Adding 8 (half a tile) samples the
        // tile's centre, so floor never lands on a border.
        if (op.surface == TRACK_SURFACE_SCRATCH) {
            r.paints[mark][TileAt(op.origin.x + 8.0f, op.origin.y + 8.0f)]++;
            continue;
        }
        // Otherwise one paint is counted in each tile of the stamp's inclusive range, but only
        // where TrackTileResident says the tile is resident.
        for (int row = s.tileMinZ; row <= s.tileMaxZ; row++)
            for (int column = s.tileMinX; column <= s.tileMaxX; column++)
                if (TrackTileResident(atlas, column, row, nullptr)) r.paints[mark][row * TRACK_TILES_PER_SIDE + column]++;
    }
    return true;
}

// Runs the shared corner table through TrackFollowCorner with exact equality. It then checks that
// non-finite player positions leave a freshly reset window at (-32, -32). Last, it feeds
// alternating 9.9 and 10.1; the first 10.1 is past the focus edge of 10 and may move the window
// one tile, and no later frame may move it again.
void CheckFollowTable(DevCheckTally &tally)
{
    for (const TrackFollowCase &c : TRACK_FOLLOW_CASES)
        DevCheckf(tally, TrackFollowCorner(c.corner, c.player) == c.expected, "follow: %g from corner %g gives %g (%s)", c.player,
                  c.corner, c.expected, c.note);

    // On allocation failure this reports a failed check instead of throwing.
    TrackAtlas *atlas = new (std::nothrow) TrackAtlas();
    if (!atlas) {
        DevCheck(tally, false, "follow: atlas record");
        return;
    }
    TrackAtlasReset(*atlas);
    TrackAtlasFollow(*atlas, {NAN, 0.0f, 50.0f});
    TrackAtlasFollow(*atlas, {50.0f, 0.0f, NAN});
    TrackAtlasFollow(*atlas, {INFINITY, 0.0f, 0.0f});
    DevCheck(tally, atlas->origin.x == -32.0f && atlas->origin.y == -32.0f, "follow: NaN and infinity leave the window unchanged");
    int moves = 0;
    for (int frame = 0; frame < 600; frame++) {
        Vector2 before = atlas->origin;
        float p = frame % 2 ? 10.1f : 9.9f;
        TrackAtlasFollow(*atlas, {p, 0.0f, p});
        // The bool adds 0 or 1.
        moves += before.x != atlas->origin.x || before.y != atlas->origin.y;
    }
    char line[128];
    snprintf(line, sizeof(line), "follow: alternating 9.9 / 10.1 for 600 frames moves the window %d time(s)", moves);
    DevCheck(tally, moves <= 1, line);
    delete atlas;
}

// Queues `count` marks without an update, then flushes once, or twice when two reads fail. For
// each mark and tile it counts missing paints (tile reached, none painted), repeats (more than one
// paint) and strays (painted but not reached). The case passes only if all three are zero, every
// print was stored, nothing is pending and every scheduled failure was used.
void CheckQueue(DevCheckTally &tally, const TrackQueueCase &c)
{
    int kind = c.kind, count = c.count, failReads = c.failReads;
    TrackAtlas *atlas = new (std::nothrow) TrackAtlas();
    Recorder *r = new (std::nothrow) Recorder();
    if (!atlas || !r || count > MAX_MARKS || !TrackAtlasAttach(*atlas, RecordingGpu)) {
        DevCheck(tally, false, "queue: records");
        delete atlas;
        delete r;
        return;
    }
    // Set only after the guard, so an early return never leaves it pointing at a freed Recorder.
    recorder = r;
    TrackAtlasReset(*atlas);
    r->failReads = failReads;
    // Each entry keeps a copy of the mark's stamp as it stood right after its print, found by
    // matching x among non-free stamps.
    TrackStamp queued[MAX_MARKS];
    bool stored = true;
    for (int i = 0; i < count; i++) {
        Vector3 at = TrackQueueCaseMark(i, count);
        float x = at.x;
        r->markX[r->marks++] = x;
        // The call comes before `&& stored` so that every mark is still printed after a failure.
        stored = TrackStampPrint(*atlas, at, 0.1f * (float)i, 0.4f, kind) && stored;
        queued[i] = {};
        for (const TrackStamp &s : atlas->stamps)
            if (s.kind != TRACK_STAMP_FREE && s.x == x) queued[i] = s;
    }
    // Each failed read-back leaves the rest of the queue to the next paint.
    for (int update = 0; update < (failReads > 1 ? 2 : 1); update++) TrackAtlasUpdate(*atlas, TRACK_FLUSH_INTERVAL);
    int missing = 0, twice = 0, stray = 0;
    for (int i = 0; i < count; i++) {
        const TrackStamp &s = queued[i];
        for (int tile = 0; tile < TRACK_TILE_COUNT; tile++) {
            int column = tile % TRACK_TILES_PER_SIDE, row = tile / TRACK_TILES_PER_SIDE;
            // The tile range is inclusive on both axes, the same range RecordingGpu walks for
            // direct draws.
            bool reaches = s.kind != TRACK_STAMP_FREE && column >= s.tileMinX && column <= s.tileMaxX &&
                           row >= s.tileMinZ && row <= s.tileMaxZ;
            int n = r->paints[i][tile];
            if (reaches && n == 0) missing++;
            if (n > 1) twice++;
            if (!reaches && n > 0) stray++;
        }
    }
    char line[160];
    snprintf(line, sizeof(line), "queue: %d %s prints without an update%s: %d tile paints missing, %d repeated, %d stray",
             count, kind == TRACK_STAMP_BOOT ? "boot" : "mud",
             failReads == 0 ? "" : (failReads == 1 ? ", one read-back failing" : ", two read-backs failing"), missing, twice, stray);
    // Requiring r->failReads == 0 proves the scheduled read failures actually happened.
    DevCheck(tally, stored && !atlas->pending && missing == 0 && twice == 0 && stray == 0 && r->failReads == 0, line);
    // The callback is detached and the global cleared before the records are freed.
    TrackAtlasDetach(*atlas);
    recorder = nullptr;
    delete atlas;
    delete r;
}

}  // namespace

// Runs the follow checks and then every queue case on one tally. It returns whatever
// DevCheckFinish gives, which the header documents as 0 when all checks hold.
int DevTestTracks()
{
    DevCheckTally tally{};
    CheckFollowTable(tally);
    for (const TrackQueueCase &c : TRACK_QUEUE_CASES) CheckQueue(tally, c);
    return DevCheckFinish(tally);
}
