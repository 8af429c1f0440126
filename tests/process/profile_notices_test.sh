#!/usr/bin/env bash
# The main menu tells the player at start-up when the data folder cannot be used (and progress
# never goes to another folder instead), and when a damaged profile had no backup and progress
# starts again.
exe=$1
. "$(dirname "$0")/profile_common.sh"
cd "$work"
: >"$work/a-file"
# One start with one variable changed: nothing saved anywhere, and the player told.
unusable() {
  rm -rf artifacts
  (export "$2"; check "$work/out")
  expect_status $? 1
  expect_notice no-folder "$1"
  expect_line "$report" "profile path (none)"
  for elsewhere in "$HOME/.local" "$XDG_DATA_HOME" relative; do
    [ -e "$elsewhere" ] && fail "$1: progress went to $elsewhere"
  done
  return 0
}
unusable "XDG_DATA_HOME is a file" "XDG_DATA_HOME=$work/a-file"
unusable "XDG_DATA_HOME is relative" "XDG_DATA_HOME=relative/data"
unusable "LOCALAPPDATA is a missing folder" "LOCALAPPDATA=$work/missing"

# A damaged profile with no backup: progress starts again, saving goes on, the file is kept.
mkdir -p "$XDG_DATA_HOME/Glorvent"
head -c 140 /dev/zero | tr '\0' 'x' >"$profile"
rm -rf artifacts
check "$work/out"
expect_status $? 0
expect_notice restarted "damaged, no backup"
[ "$(cat "$profile.corrupt")" = "$(head -c 140 /dev/zero | tr '\0' 'x')" ] || fail "the damaged profile was not kept"
[ "$(stat -c %s "$profile")" = 140 ] || fail "no new profile was saved"
check "$work/again"
expect_status $? 0
expect_notice none "the start after"
echo "profile notices: ok"
