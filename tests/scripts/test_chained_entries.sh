#!/usr/bin/env bash
# The entry generator on a planted program: a chained suite's tests become one entry each, in the
# listing's order, the first the setup of its own fixture and each after it requiring the one
# before's, all naming one shared folder, each timed out at three times its cost; a suite that is
# not chained stays one entry.
set -euo pipefail
generator="$(cd "$(dirname "$0")/../.." && pwd)/cmake/kro_test_entries.cmake"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

program="$work/planted_tests"
cat >"$program" <<'EOF'
#!/usr/bin/env bash
[ "$1" = --gtest_list_tests ] || exit 2
cat <<'LIST'
Walk.
  First
  Second
  Third
Plain.
  One
  Two
LIST
EOF
chmod +x "$program"

# ctest's own commands stand in as no-ops: the entries file is what is read back.
cat >"$work/driver.cmake" <<EOF
function(add_test)
endfunction()
function(set_tests_properties)
endfunction()
set(kro_program [==[$program]==])
set(kro_name planted)
set(kro_include [==[$work/driver.cmake]==])
set(kro_directory [==[$work]==])
set(kro_entries [==[$work/entries.cmake]==])
set(kro_apart "")
set(kro_chain Walk)
set(kro_test_cost 1)
set(kro_long Walk 20 Walk.Second 4000)
set(kro_test_timeout 300)
include([==[$generator]==])
EOF
cmake -P "$work/driver.cmake"

fail=0
expect() { # <what> <pattern>: a line of the entries matches the pattern
  if ! grep -qE -e "$2" "$work/entries.cmake"; then
    echo "FAIL: $1"
    fail=1
  fi
}
refuse() { # <what> <pattern>: no line of the entries matches
  if grep -qE -e "$2" "$work/entries.cmake"; then
    echo "FAIL: $1"
    fail=1
  fi
}
first='planted\.Walk\.First\]==\] PROPERTIES'
expect "the first step sets its fixture up" "$first.* FIXTURES_SETUP \[==\[planted\.Walk\.First\]==\]"
refuse "the first step needs nothing" "$first.*FIXTURES_REQUIRED"
expect "the second step needs the first" \
  "planted\.Walk\.Second\]==\] PROPERTIES.*TIMEOUT 1200 .*FIXTURES_SETUP \[==\[planted\.Walk\.Second\]==\].*FIXTURES_REQUIRED \[==\[planted\.Walk\.First\]==\]"
expect "the third step needs the second" "planted\.Walk\.Third\]==\] PROPERTIES.*FIXTURES_REQUIRED \[==\[planted\.Walk\.Second\]==\]"
expect "each step runs its own test" "--gtest_filter=Walk\.Third\]==\]"
expect "the steps share one folder" "planted\.Walk\.Third\]==\] PROPERTIES.*KRO_TEST_CHAIN_FOLDER=$work/chains/Walk\]==\]"
expect "a step without a cost of its own takes its suite's" "planted\.Walk\.First\]==\] PROPERTIES.*TIMEOUT 300 COST 2\.0"
expect "a suite not chained stays one entry" "--gtest_filter=Plain\.\*\]==\]"
refuse "a suite not chained has no fixture" "planted\.Plain\]==\] PROPERTIES.*FIXTURES"
if [ "$(grep -o 'add_test(\[==\[planted\.Walk\.[A-Za-z]*' "$work/entries.cmake" | tr '\n' ' ')" != \
     "add_test([==[planted.Walk.First add_test([==[planted.Walk.Second add_test([==[planted.Walk.Third " ]; then
  echo "FAIL: the steps in the listing's order"
  fail=1
fi
exit $fail
