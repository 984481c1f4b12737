#!/usr/bin/env bash
# The menu family's check on a small tree: a panel file, the frame and the two windows, and
# includers of the local header. Each case adds one line to one file; the check must report
# exactly the cases marked "breaks".
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check_menu_family"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
wnd=src/object/wnd

mkdir -p "$tree/$wnd"
cat >"$tree/$wnd/panel_list.cpp" <<'CPP'
void menu_list_update(std::int32_t& page, InputRecord input)
{
    menu_list_layout(page);
}
SpriteRect menu_list_focus(std::int32_t page,
                           bool animate)
{
}
CPP

cases=(
  # file@line@verdict
  "$wnd/menu_frame.cpp@    menu_list_update(page, input);@breaks"
  "$wnd/go_wndmain2.cpp@    const SpriteRect r = menu_list_focus(page, true);@breaks"
  "$wnd/go_wndshop2.cpp@    if (page == 4) return;@breaks"
  "$wnd/menu_frame.cpp@    if (k_slot_page != page) return;@breaks"
  "$wnd/go_wndmain2.cpp@    if (page == k_close_page) go_kill(*this);@breaks"
  "src/game/g_menu.cpp@#include \"object/wnd/wnd_local.h\"@breaks"
  "tests/app/test_menu.cpp@#include \"object/wnd/wnd_local.h\"@breaks"
  "src/gfx/sprite.h@// the old home of the menu blocks@breaks"
  "$wnd/menu_frame.cpp@    if (page != MENU_PAGE_CLOSE) layout(page);@keeps"
  "$wnd/menu_frame.cpp@    if (page < 0 || page >= MENU_PAGES) return rect;@keeps"
  "$wnd/go_wndmain2.cpp@    for (const MenuPanel& panel : g_menu_camp_panels) panel.release();@keeps"
  "$wnd/panel_other.cpp@    menu_list_layout(page);@keeps"
  "$wnd/go_wnddialog.cpp@#include \"object/wnd/wnd_local.h\"@keeps"
  "tests/object/wnd/test_menu.cpp@#include \"object/wnd/wnd_local.h\"@keeps"
)

run_case() {
  local file=$1 line=$2
  local work
  work=$(mktemp -d)
  cp -r "$tree/." "$work"
  mkdir -p "$work/$(dirname "$file")"
  printf '%s\n' "$line" >>"$work/$file"
  set +e
  "$check" "$work" >/dev/null
  local status=$?
  set -e
  rm -rf "$work"
  return $status
}

failures=0
if ! "$check" "$tree" >/dev/null; then
  echo "the tree with its panel file alone is reported"
  failures=$((failures + 1))
fi
for row in "${cases[@]}"; do
  IFS='@' read -r file line verdict <<<"$row"
  if run_case "$file" "$line"; then got=keeps; else got=breaks; fi
  if [ "$got" != "$verdict" ]; then
    echo "$file: '$line' $got, expected to $verdict"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
