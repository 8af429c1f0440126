#!/usr/bin/env bash
# A named pipe under a name the profile or a replay is read from or written to never hangs the
# start: the run plays on, is told whether progress is saved, and the pipe is left as it was.
exe=$1
. "$(dirname "$0")/profile_common.sh"
cd "$work"
for name in profile.dat profile.dat.bak profile.dat.reset profile.dat.tmp; do
  rm -rf "$XDG_DATA_HOME" artifacts
  mkdir -p "$XDG_DATA_HOME/Glorvent"
  mkfifo "$XDG_DATA_HOME/Glorvent/$name"
  check "$work/out"
  status=$?
  [ -p "$XDG_DATA_HOME/Glorvent/$name" ] || fail "$name is no longer the pipe"
  if [ "$name" = profile.dat.tmp ]; then
    # Saves never use that name: the run saves as usual around it.
    expect_status "$status" 0
    expect_notice none "$name"
    [ -f "$profile" ] || fail "no profile saved beside a pipe named $name"
  else
    # A name the profile is read from: nothing is replaced, and the player is told.
    expect_status "$status" 1
    expect_notice unreadable "$name"
    expect_line "$work/out" "is not a regular file; left alone"
  fi
done
mkfifo "$work/pipe.replay"
run_bounded "$exe" --replay "$work/pipe.replay" >"$work/replay" 2>&1
expect_status $? 2
expect_line "$work/replay" "cannot be opened as a regular file"
[ -p "$work/pipe.replay" ] || fail "the replay pipe is no longer a pipe"
echo "profile pipes: ok"
