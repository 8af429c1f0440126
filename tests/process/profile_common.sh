# Shared by the process tests of the profile folder: each runs the real executable over a
# scratch data folder (never a developer's own) and reads the profile run's report.
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
unset LOCALAPPDATA
export XDG_DATA_HOME="$work/data" HOME="$work/home"
mkdir -p "$HOME"
profile="$XDG_DATA_HOME/Glorvent/profile.dat"
# A windowed run that must end by itself: a hang fails the test instead of stalling it (the
# whole process group, X server included, goes at the deadline).
run_bounded() {
  timeout -k 5 240 "$(dirname "${BASH_SOURCE[0]}")/../../scripts/with-xvfb.sh" "$@"
  local status=$?
  [ "$status" = 124 ] || [ "$status" = 137 ] && fail "no end within 240 s: $*"
  return "$status"
}
# "--smoke profile-check": start, main menu, quit. The report names the menu's notice.
check() { run_bounded "$exe" --smoke profile-check >"$1" 2>&1; }
report=artifacts/smoke-profile-check.txt
notice() { sed -n 's/^profile notice //p' "$report"; }
expect_notice() { [ "$(notice)" = "$1" ] || { cat "$report" >&2; fail "${2:-}: notice $(notice), expected $1"; }; }
