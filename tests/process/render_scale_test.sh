#!/usr/bin/env bash
# The automatic render scale in the real loop on the software renderer: with a developer frame
# budget of 1 ms no frame fits, so from the setting of 100 % it comes down, never more than a step
# per half second of loop time. Played back at the developer runs' fixed 50 %, the run ends in
# the same state: the game step never sees the render size.
. "$(dirname "$0")/common.sh"
exe=$1
cd "$work"
run_windowed "$exe" --smoke scale >"$work/out" 2>&1
expect_status $? 0
report=artifacts/smoke-scale.txt
expect_line "$report" "frames 30"
expect_line "$report" "status 0"
read -r percent setting < <(sed -nE 's/.* scale ([0-9]+)% of ([0-9]+)%$/\1 \2/p' "$report")
[ "$setting" = 100 ] || { cat "$report" >&2; fail "the setting is not the ceiling of 100 %"; }
[ "$percent" -lt 100 ] && [ "$percent" -ge 50 ] || { cat "$report" >&2; fail "the scale did not settle below 100 %: $percent"; }
read -r steps closest < <(sed -nE 's/^render_scale_steps ([0-9]+) closest ([0-9.]+) s$/\1 \2/p' "$report")
[ "$steps" -ge 1 ] || fail "no step taken"
awk -v c="$closest" -v n="$steps" 'BEGIN { exit !(n < 2 || c >= 0.499) }' || fail "two steps $closest s apart"
grep -q 'ERROR' "$work/out" && { cat "$work/out" >&2; fail "error lines in the run"; }

run_windowed "$exe" --replay artifacts/smoke-scale.replay >"$work/play" 2>&1
expect_status $? 0
recorded=$(grep '^player ' "$report")
played=$(grep '^player ' artifacts/replay.txt)
[ -n "$recorded" ] && [ "$recorded" = "$played" ] || fail "the run ended elsewhere at another render size: $recorded / $played"
grep -q ' scale 50% of 50%$' artifacts/replay.txt || { cat artifacts/replay.txt >&2; fail "the playback did not render at 50 %"; }
echo "render scale: ok"
