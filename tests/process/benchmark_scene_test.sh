#!/usr/bin/env bash
# The scene benchmark runs every scene at both sizes and the three presets through the real
# renderer and prints one line for each, with its picture; one frame each, so this checks that
# it runs, not what it measures. Usage: benchmark_scene_test.sh <exe>
. "$(dirname "$0")/common.sh"
exe=$1
cd "$work"
run_windowed "$exe" --benchmark-scene 1 >"$work/out" 2>&1
status=$?
grep -E '^(renderer|software|scene|failures) ' "$work/out"
expect_status "$status" 0
for scene in empty-arena buns-12 buns-48 mixed-crowd golems-12 fight clouds-chasm launch; do
  for size in 640x360 1280x720; do
    for q in 0 1 2; do
      grep -qE "^scene $scene $size q$q: median [0-9]+\.[0-9] ms, min [0-9]+\.[0-9] ms, x[0-9]+\.[0-9]{2} of the empty arena$" \
        "$work/out" || fail "no line for $scene $size q$q"
      [ -s "artifacts/benchmark-scene/$scene-$size-q$q.png" ] || fail "no picture of $scene $size q$q"
    done
  done
done
[ "$(grep -c '^scene ' "$work/out")" = 48 ] || fail "not one line per scene, size and preset"
# On Mesa's software renderer the run says it times one rasteriser thread.
if grep -q '^renderer llvmpipe' "$work/out"; then
  expect_line "$work/out" "software renderer: rasteriser threads LP_NUM_THREADS=1;"
fi
expect_line "$work/out" "failures 0"
grep -q 'ERROR' "$work/out" && { cat "$work/out" >&2; fail "error lines in the benchmark"; }
# The report holds the same lines.
[ "$(grep -c '^scene ' artifacts/benchmark-scene.txt)" = 48 ] || fail "the report lacks lines"
echo "benchmark scene: ok"
