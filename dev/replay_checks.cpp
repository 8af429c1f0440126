/*
 * Checks that a recorded bot session plays back the same. The bot plays seed 10 until it wins,
 * plus 180 more iterations, and every snapshot is recorded. The recording is then written to a
 * file and read back. It is played again at the recorded rate, where every hash must match and the
 * win must repeat. The same snapshots are also resampled to 1/30 s and 1/144 s and compared with
 * the live run event by event. Each step reports through DevCheck, and the tally's finish is the
 * return value. A live or resampled run that fails to start returns 1 early.
 */
#include "dev/replay_checks.h"

#include "dev/bot_run.h"
#include "dev/dev_check.h"
#include "dev/replay.h"

#include <cmath>
#include <cstdio>
#include <memory>

static const char *EventName(int kind)
{
    static const char *const NAMES[] = {"run start", "gate", "level", "victory", "departed", "revive", "death"};
    // Any kind outside 0..BOT_EVENT_DEATH gets "?" instead of reading past the table.
    return kind >= 0 && kind <= BOT_EVENT_DEATH ? NAMES[kind] : "?";
}

// A session played from the replay's snapshots at `dt` (resampled unless it is the recording's).
static std::unique_ptr<BotRun> Play(const Replay &replay, float dt, int *mismatch, int *checked)
{
    auto run = std::make_unique<BotRun>();
    if (!BotRunStart(*run, replay.seed, dt)) return nullptr;
    FrameInput in;
    // This is an exact float comparison: only the recording's own rate takes the cursor path,
    // which has hashes to compare. Resampled playback leaves *mismatch and *checked as the caller
    // set them.
    if (dt == replay.dt) {
        ReplayCursor cursor;
        ReplayCursorStart(cursor, replay);
        for (int frame = 0;; frame++) {
            // The check comes before ReplayNext and the step, so each hash is compared against
            // Field as it stood before that frame, matching how ReplayRecord took it.
            ReplayCheck(cursor, frame, run->loop.field);
            if (!ReplayNext(cursor, in)) break;
            BotRunStep(*run, in);
        }
        if (mismatch) *mismatch = cursor.mismatchFrame;
        if (checked) *checked = cursor.hashesChecked;
    } else {
        ReplayResampler resampler;
        ReplayResampleStart(resampler, replay, dt);
        while (ReplayResampleNext(resampler, in)) BotRunStep(*run, in);
    }
    return run;
}

int DevTestReplay()
{
    DevCheckTally tally{};
    char line[256];
    const uint32_t seed = 10;
    const float dt = 1.0f / 60.0f;

    // The recording: the bot's session until it wins.
    Replay recording{};
    ReplayBegin(recording, seed, dt, REPLAY_CAMPAIGN | REPLAY_MENUS | REPLAY_SOIL);
    auto live = std::make_unique<BotRun>();
    if (!BotRunStart(*live, seed, dt)) return 1;
    // The cap is 60 × 60 × 60 = 216000 iterations; the loop usually ends at the first win.
    for (int i = 0; i < 60 * 60 * 60 && live->tally.wins == 0; i++) BotRunIterate(*live, &recording);
    // Back on the main menu after the victory screen.
    for (int i = 0; i < 180; i++) BotRunIterate(*live, &recording);
    snprintf(line, sizeof(line), "record: seed %u won in %d runs, %d snapshots in %zu bytes and %d hashes", seed,
             live->tally.runs, recording.frameCount, recording.size, recording.hashCount);
    DevCheck(tally, live->tally.wins == 1 && !recording.full, line);

    if (!DirectoryExists("artifacts")) MakeDirectory("artifacts");
    const char *path = "artifacts/replay-bot-seed10.replay";
    Replay loaded{};
    bool io = ReplayWriteFile(recording, path) && ReplayReadFile(loaded, path);
    bool same = io && loaded.frameCount == recording.frameCount && loaded.size == recording.size &&
                loaded.hashCount == recording.hashCount && loaded.seed == seed;
    snprintf(line, sizeof(line), "file: %s written and read back the same (%lld bytes)", path,
             io ? (long long)GetFileLength(path) : -1ll);
    DevCheck(tally, same, line);

    // Starting at -2 keeps a playback that never reached the cursor from passing as -1, which
    // means no mismatch.
    int mismatch = -2, checked = 0;
    // The file's copy is played only when it matched the recording; otherwise the in-memory
    // recording is used, so the playback check still runs.
    auto again = Play(same ? loaded : recording, dt, &mismatch, &checked);
    // checked must equal hashCount, so every recorded hash was actually compared.
    bool identical = again && mismatch == -1 && checked == recording.hashCount && again->tally.wins == 1;
    if (mismatch >= 0) snprintf(line, sizeof(line), "playback at 1/60 s: Field differs first at frame %d", mismatch);
    else snprintf(line, sizeof(line), "playback at 1/60 s: all %d hashes identical, the win again", checked);
    DevCheck(tally, identical, line);

    // The same snapshots at other rates.
    auto slow = Play(recording, 1.0f / 30.0f, nullptr, nullptr);
    auto fast = Play(recording, 1.0f / 144.0f, nullptr, nullptr);
    if (!slow || !fast) return 1;
    printf("campaign events (seconds of game time in the run) at 1/60, 1/30 and 1/144 s:\n");
    const BotRun *runs[3] = {live.get(), slow.get(), fast.get()};
    int most = 0;
    for (const BotRun *r : runs) most = r->eventCount > most ? r->eventCount : most;
    for (int k = 0; k < most; k++) {
        printf("  %2d", k);
        for (const BotRun *r : runs) {
            if (k < r->eventCount)
                printf("  %-9s L%d %8.3f", EventName(r->events[k].kind), r->events[k].level, r->events[k].time);
            else
                printf("  %-9s    %8s", "-", "");
        }
        printf("\n");
    }
    // Gates are clock events: each opens the same game time after its level began at every rate,
    // while the runs agree on what happened before it. When a level began depends on when its
    // boss fell, which the inputs replayed at another rate need not repeat.
    for (int r = 1; r < 3; r++) {
        const BotRun *other = runs[r];
        int agree = 0;
        bool gatesMatch = true;
        double startA = 0.0, startB = 0.0;
        // Both event lists are walked in step up to the first event whose kind or level differs;
        // agree counts that shared prefix.
        for (int k = 0; k < live->eventCount && k < other->eventCount; k++) {
            const BotEvent &a = live->events[k], &b = other->events[k];
            if (a.kind != b.kind || a.level != b.level) break;
            // Each gate is timed from the latest run start or level start in its own run, because
            // those starts can drift between rates.
            if (a.kind == BOT_EVENT_RUN_START || a.kind == BOT_EVENT_LEVEL) {
                startA = a.time;
                startB = b.time;
            }
            // The tolerance is one frame of the other run's dt plus 1e-6 for rounding: about
            // 0.0333 s at 1/30 and 0.0069 s at 1/144.
            if (a.kind == BOT_EVENT_GATE && std::fabs((a.time - startA) - (b.time - startB)) > (double)other->dt + 1e-6)
                gatesMatch = false;
            agree++;
        }
        snprintf(line, sizeof(line), "1/%s s: the first %d events agree with the recording; gates within one frame",
                 r == 1 ? "30" : "144", agree);
        // At least two events must agree, so a bare run start does not count as a pass.
        DevCheck(tally, gatesMatch && agree >= 2, line);
    }
    BotRunRelease(*live);
    BotRunRelease(*again);
    BotRunRelease(*slow);
    BotRunRelease(*fast);
    ReplayFree(recording);
    ReplayFree(loaded);
    return DevCheckFinish(tally);
}
