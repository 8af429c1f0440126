#!/usr/bin/env bash
# Links planted where the game writes its temporary file never get another file written: the
# victim outside the data folder keeps its bytes, the links stay links, and the profile and its
# backup are the game's own regular files.
exe=$1
. "$(dirname "$0")/profile_common.sh"
cd "$work"
check "$work/first"
expect_status $? 0
[ -f "$profile" ] || fail "the first start saved no profile"
printf 'precious' >"$work/victim"
ln -s "$work/victim" "$profile.tmp"
ln "$work/victim" "$XDG_DATA_HOME/Glorvent/victim-link"
# Every save this start makes (the backup and the profile at exit) goes past the links.
check "$work/second"
expect_status $? 0
expect_notice none
[ "$(cat "$work/victim")" = precious ] || fail "the victim was written: $(od -c "$work/victim" | head -2)"
[ -L "$profile.tmp" ] || fail "the planted link was replaced"
for file in "$profile" "$profile.bak"; do
  [ -f "$file" ] && [ ! -L "$file" ] || fail "$file is not a regular file"
  [ "$(stat -c %s "$file")" = 140 ] || fail "$file is not a profile"
done
# A hard link of another file in the place of the old temporary name.
rm "$profile.tmp"
mv "$XDG_DATA_HOME/Glorvent/victim-link" "$profile.tmp"
check "$work/third"
expect_status $? 0
[ "$(cat "$work/victim")" = precious ] || fail "the victim was written through its hard link"
[ "$(stat -c %h "$work/victim")" = 2 ] || fail "the hard link was removed"
echo "profile links: ok"
