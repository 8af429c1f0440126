#!/usr/bin/env bash
# Two copies of the game on one profile: the first holds the folder and keeps saving; the second
# loads the same progress, saves nothing and says so on its main menu. After the first is
# killed, the next start takes the folder over and finds what the first saved.
exe=$1
. "$(dirname "$0")/profile_common.sh"
cd "$work"
mkdir copy1 copy2
saves() { grep -c 'DEV: profile saved' "$work/holder"; }
: >"$work/holder"
(cd copy1 && run_windowed bash -c 'echo $$ >"$0"; exec "$@"' "$work/pid" "$exe" --smoke profile-hold) >"$work/holder" 2>&1 &
holder=$!
for _ in $(seq 2400); do
  [ "$(saves)" -ge 1 ] && break
  kill -0 "$holder" 2>/dev/null || break
  sleep 0.1
done
[ "$(saves)" -ge 1 ] || { cat "$work/holder" >&2; fail "the first copy never saved"; }

cd copy2
check "$work/second"
status=$?
cd "$work"
kill -9 "$(cat "$work/pid")"
wait "$holder"
report=copy2/artifacts/smoke-profile-check.txt
expect_status "$status" 1
expect_notice second-copy
expect_line "$work/second" "another copy of the game is using $profile"
expect_line "$report" "profile path (none)"
grep -q 'DEV: profile saved' "$work/second" && fail "the second copy saved"
[ "$(sed -n 's/^saves \([0-9]*\).*/\1/p' "$report")" = 0 ] || fail "the second copy saved"
# Each copy's saves went through: the first never met the second's temporary file.
grep -q 'DEV: the profile could not be saved' "$work/holder" && { cat "$work/holder" >&2; fail "a save of the first copy failed"; }
last=$(sed -n 's/.*DEV: profile saved at iteration [0-9]*: coins \([0-9]*\) .*/\1/p' "$work/holder" | tail -n 1)

report=artifacts/smoke-profile-check.txt
check "$work/third"
expect_status $? 0
expect_notice none
coins=$(sed -n 's/^profile loaded coins \([0-9]*\) .*/\1/p' "$report")
[ "$coins" -ge "$last" ] || fail "the next start loaded $coins coins, $last were saved"
echo "profile two copies: ok ($last coins saved by the first)"
