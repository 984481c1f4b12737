#!/usr/bin/env bash
# The test-entry check on a planted program and ctest listings written here: it must name exactly
# the tests that no entry runs, and pass once every test is taken.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check_test_entries"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A program that lists its tests as a gtest program does.
program="$work/planted_tests"
cat >"$program" <<'EOF'
#!/usr/bin/env bash
[ "$1" = --gtest_list_tests ] || exit 2
cat <<'LIST'
Plain.
  One
  Two
Seed/Param.
  Runs/0  # GetParam() = 1
  Runs/1  # GetParam() = 2
Typed/0.  # TypeParam = int
  Holds
Negated.
  Kept
  Dropped
DISABLED_Helper.
  Run
Helper.
  DISABLED_Run
Planted.
  OutsideEveryFilter
LIST
EOF
chmod +x "$program"
other="$work/other_tests"
sed 's/Planted\./Other./' "$program" >"$other"
chmod +x "$other"

# A ctest listing of these entries: program and arguments, and whether the entry is disabled.
listing() {
  local first=1 program arguments disabled argument
  printf '{"kind":"ctestInfo","version":{"major":1,"minor":0},"tests":['
  while IFS='|' read -r program arguments disabled; do
    [ $first = 1 ] || printf ','
    first=0
    printf '{"name":"e","command":["%s"' "$program"
    for argument in $arguments; do printf ',"%s"' "$argument"; done
    printf '],"properties":[{"name":"DISABLED","value":%s}]}' "${disabled:-false}"
  done
  printf ']}\n'
}

fail=0
# expect <case> <wanted output, "" to pass> <programs...>, the entries on standard input.
expect() {
  local name=$1 wanted=$2
  shift 2
  listing >"$work/ctest.json"
  local output status=0
  output=$("$check" "$work/ctest.json" "$@" 2>/dev/null) || status=$?
  local wanted_status=0
  [ -z "$wanted" ] || wanted_status=1
  if [ "$output" != "$wanted" ] || [ $status != $wanted_status ]; then
    echo "$name: got status $status and:"
    echo "$output"
    echo "wanted:"
    echo "$wanted"
    fail=1
  fi
}

covered="$program|--gtest_filter=Plain.*:Seed/Param.Runs/?
$program|--gtest_filter=Typed/*.*:Negated.*-Negated.Dropped
$program|--gtest_filter=Negated.Dropped"

expect "a planted test outside every filter" "no ctest entry runs Planted.OutsideEveryFilter of $program" \
  "$program" <<<"$covered"
expect "its own entry" "" "$program" <<<"$covered
$program|--gtest_filter=Planted.OutsideEveryFilter"
expect "a disabled entry runs nothing" "no ctest entry runs Planted.OutsideEveryFilter of $program" \
  "$program" <<<"$covered
$program|--gtest_filter=Planted.*|true"
expect "an entry without a filter runs them all" "" "$program" <<<"$program|--gtest_color=no"
expect "a negative filter leaves its test" "no ctest entry runs Negated.Dropped of $program" "$program" \
  <<<"$program|--gtest_filter=-Negated.Dropped"
expect "another program's entry runs none of these" "no ctest entry runs Planted.OutsideEveryFilter of $program" \
  "$program" "$other" <<<"$covered
$other|--gtest_filter=*"
expect "a program found by its filtered entries" "no ctest entry runs Other.OutsideEveryFilter of $other" \
  "$program" <<<"$program
$other|--gtest_filter=Plain.*:Seed/*:Typed/*:Negated.*"
expect "a named program without entries" "$(printf 'no ctest entry runs %s of %s\n' Plain.One "$other" \
  Plain.Two "$other" Seed/Param.Runs/0 "$other" Seed/Param.Runs/1 "$other" Typed/0.Holds "$other" \
  Negated.Kept "$other" Negated.Dropped "$other" Other.OutsideEveryFilter "$other")" \
  "$program" "$other" <<<"$program"
exit $fail
