#!/usr/bin/env bash
# The settings program's demo in the user folder: "GameClearFlagEasy" and "GameClearFlag" 1 (the
# title's time attack) added to a user ini that lacks them (once, in its [game] section) and left
# where they are set, and "Demo Keys.ky" written
# only where the user has no key file.
set -euo pipefail
mkdemo=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/program"
fail() { echo "FAIL: $*" >&2; exit 1; }
user="$tree/user"

"$mkdemo" "$tree/demo" "$tree/program" "$user/kro_win.ini"
grep -q "^GameClearFlagEasy=1" "$user/kro_win.ini" || fail "a new user has no GameClearFlagEasy"
grep -q "^GameClearFlag=1" "$user/kro_win.ini" || fail "a new user has no time attack"
[ "$(stat -c %s "$user/Demo Keys.ky")" = 152 ] || fail "no demo key file of 152 bytes"
# Slot 1 ("Jump/Cancel") holds Space (57) from byte 20 on.
[ "$(od -An -tu4 -j20 -N4 "$user/Demo Keys.ky" | tr -d ' ')" = 57 ] || fail "the jump is not on Space"

printf 'IniVersion=0x103\r\n[game]\r\nGameClearFlag=1\r\n[audio]\r\nBgmVolume=512\r\n' > "$user/kro_win.ini"
rm "$user/Demo Keys.ky"
mkdir -p "$user/mine"
cp /dev/null "$user/mine/Own.KY"
"$mkdemo" "$tree/demo" "$tree/program" "$user/kro_win.ini"
"$mkdemo" "$tree/demo" "$tree/program" "$user/kro_win.ini"
[ "$(grep -c '^GameClearFlagEasy=1' "$user/kro_win.ini")" = 1 ] || fail "GameClearFlagEasy not added once"
[ "$(grep -c '^GameClearFlag=' "$user/kro_win.ini")" = 1 ] || fail "GameClearFlag added beside the user's"
sed -n '/^\[game\]/,/^\[/p' "$user/kro_win.ini" | grep -q "^GameClearFlagEasy=1" || fail "not in [game]"
grep -q "^BgmVolume=512" "$user/kro_win.ini" || fail "the user's keys were lost"
[ ! -e "$user/Demo Keys.ky" ] || fail "a demo key file beside the user's own"

printf '[game]\r\nGameClearFlagEasy=0\r\n' > "$user/kro_win.ini"
"$mkdemo" "$tree/demo" "$tree/program" "$user/kro_win.ini"
grep -q "^GameClearFlagEasy=0" "$user/kro_win.ini" || fail "the user's own value was changed"
sed -n '/^\[game\]/,/^\[/p' "$user/kro_win.ini" | grep -q "^GameClearFlag=1" || fail "no time attack added"

printf '[game]\r\nGameClearFlag=3\r\n' > "$user/kro_win.ini"
"$mkdemo" "$tree/demo" "$tree/program" "$user/kro_win.ini"
grep -q "^GameClearFlag=3" "$user/kro_win.ini" || fail "the user's own clears were changed"
