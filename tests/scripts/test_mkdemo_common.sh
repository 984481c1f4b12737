#!/usr/bin/env bash
# The demo writer's "common.ini" beside the game: written where there is none, a player's own
# kept with --keep-common, and replaced without it (as the test builds want).
set -euo pipefail
mkdemo=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/program"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$mkdemo" --keep-common "$tree/demo" "$tree/program"
grep -q "^BaseDir=.*demo" "$tree/program/common.ini" || fail "no common.ini pointing at the demo"

printf 'BaseDir=C:\\Games\\own data\r\nUserProfileHere=1\r\n' > "$tree/edited.ini"
cp "$tree/edited.ini" "$tree/program/common.ini"
"$mkdemo" --keep-common "$tree/demo" "$tree/program"
cmp -s "$tree/edited.ini" "$tree/program/common.ini" || fail "the player's common.ini was rewritten"

"$mkdemo" "$tree/demo" "$tree/program"
grep -q "^BaseDir=.*demo" "$tree/program/common.ini" || fail "common.ini not replaced without --keep-common"
