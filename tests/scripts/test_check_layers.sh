#!/usr/bin/env bash
# The layer check on a small tree: each case is one file with one include or one line of code; the
# check must report exactly the files marked "breaks".
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check_layers"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

cases=(
  # file                          include                           verdict
  "src/core/up.cpp               \"scenegraph/renderer.h\"          breaks"
  "src/scenegraph/up.cpp         \"game/g_tick.h\"                  breaks"
  "src/game/up.cpp               \"app/app_loop.h\"                 breaks"
  "src/object/up.cpp             \"app/app_loop.h\"                 breaks"
  "src/object/actor/up.cpp       \"app/app_entry.h\"                breaks"
  "src/app/impl.cpp              \"platform/impl/d3d8_state.h\"     breaks"
  "src/config/renderer.cpp       \"scenegraph/renderer.h\"          breaks"
  "src/object/boss/wnd.cpp       \"object/wnd/o_wnd.h\"             breaks"
  "src/object/enemy/boss.cpp     \"object/boss/o_boss.h\"           breaks"
  "src/core/sdl.cpp              <SDL.h>                           breaks"
  "src/scenegraph/gl.cpp         <GL/gl.h>                         breaks"
  "tools/lib/seam.cpp            \"platform/impl/d3d8_seams.h\"     breaks"
  "src/platform/ui/ui_dialog.cpp <imgui.h>                         breaks"
  "src/core/x.cpp                <imgui.h>                         breaks"
  "src/config/x.cpp              \"platform/ui/ui_internal.h\"      breaks"
  "src/game/x.cpp                \"object/xx/xx_local.h\"           breaks"
  "src/object/x.cpp              \"object/xx/xx_local.h\"           breaks"
  "src/object/actor/ai.cpp       \"object/enemy/enemy.h\"           breaks"
  "src/object/boss/x.cpp         \"object/enemy/enemy_local.h\"     breaks"
  "src/object/actor/actor_kinds.cpp \"object/enemy/enemy.h\"        keeps"
  "src/object/enemy/e.cpp        \"object/enemy/enemy_local.h\"     keeps"
  "src/core/down.cpp             \"platform/win_file.h\"            keeps"
  "src/lowlv/input/side.cpp      \"lowlv/d3d/d3d_settings.h\"       keeps"
  "src/scenegraph/down.cpp       \"lowlv/d3d/d3d_core.h\"           keeps"
  "src/game/side.cpp             \"gfx/g_gfx.h\"                    keeps"
  "src/gfx/side.cpp              \"object/o_base.h\"                keeps"
  "src/object/boss/down.cpp      \"object/actor/o_actor.h\"         keeps"
  "src/object/side.cpp           \"game/g_tick.h\"                  keeps"
  "src/config/down.cpp           \"lowlv/d3d/d3d_adapter.h\"        keeps"
  "src/app/down.cpp              \"game/g_tick.h\"                  keeps"
  "src/platform/impl.cpp         \"platform/impl/d3d8_state.h\"     keeps"
  "src/platform/sdl.cpp          <SDL.h>                           keeps"
  "src/platform/ui/ui_imgui.cpp  <imgui.h>                         keeps"
  "src/platform/win_window.cpp   \"platform/ui/ui_internal.h\"      keeps"
  "src/core/same.cpp             \"text.h\"                         keeps"
  "src/object/xx/y.cpp           \"object/xx/xx_local.h\"           keeps"
  # Two families that include each other: either include alone keeps, together they are a circle.
  "src/object/wnd/panel.cpp      \"object/actor/go_actor.h\"        breaks"
  "src/object/actor/menu.cpp     \"object/wnd/go_wnd.h\"            breaks"
  # The effects family with the bosses and with the actors, once let through, is no exception.
  "src/object/xx/shot.cpp        \"object/boss/go_boss.h\"          breaks"
  "src/object/boss/fire.cpp      \"object/xx/go_xx.h\"              breaks"
  "src/object/xx/hit.cpp         \"object/actor/go_actor.h\"        breaks"
  "src/object/actor/dust.cpp     \"object/xx/go_xx.h\"              breaks"
  # A player's bot and its routes: the view and the keys, the road's table and the standard library
  # only.
  "tests/app/player_bot_peek.cpp \"object/actor/go_actor.h\"        breaks"
  "tests/app/player_bot_keys.cpp \"platform/impl/dinput_seams.h\"   breaks"
  "tests/app/player_bot_gl.cpp   <GL/gl.h>                         breaks"
  "tests/app/player_bot_near.h   \"demo_road_bot.h\"                breaks"
  "tests/app/player_bot.cpp      \"player_view.h\"                  keeps"
  "tests/app/player_bot.h        \"player_keys.h\"                  keeps"
  "tests/app/player_bot_way.cpp  \"lib/demo_road.h\"                keeps"
  "tests/app/player_bot_std.cpp  <vector>                          keeps"
  "tests/app/player_route.cpp    \"game/g_play_state.h\"            breaks"
  "tests/app/player_route.h      \"player_view.h\"                  keeps"
  "tests/app/player_bot.cpp      \"player_route.h\"                 keeps"
  "tests/app/player_view.cpp     \"object/actor/go_actor.h\"        keeps"
)

# Casts named by number: file | line | verdict.
code_cases=(
  "src/object/actor/hit.cpp        | if (cast == 74) return;                  | breaks"
  "src/object/actor/guard.cpp      | switch (actor.cast) {                    | breaks"
  "src/game/rows.cpp               | return target->cast != 5;                | breaks"
  "src/object/xx/order.cpp         | if (other.cast >= 71) ++count;           | breaks"
  "src/gfx/before.cpp              | if (82 == cast) return;                  | breaks"
  "src/object/actor/bounds.cpp     | if (cast < 0 || cast >= count) return;   | keeps"
  "src/object/actor/small.cpp      | if (cast > 3) return;                    | keeps"
  "src/object/actor/flags.cpp      | if (actor.cast_flags == 0x40) return;    | keeps"
  "src/object/actor/convert.cpp    | return 1 == static_cast<int>(n);         | keeps"
  "src/object/actor/named.cpp      | if (cast == ACTOR_CAST_HERO) return;     | keeps"
  "src/object/actor/traits.cpp     | switch (cast_traits(cast).blood) {       | keeps"
  "src/object/actor/cast_traits.cpp | if (cast == 74) return;                 | keeps"
  # Shared action ids, against the ACTOR_ACTION_* names of the header written below.
  "src/object/boss/grab.cpp        | hero.script.SetAction(3);                | breaks"
  "src/object/enemy/fall.cpp       | script.RequestAction(hp >= 1.0f ? 9 : 4, false); | breaks"
  "src/game/freeze.cpp             | constexpr std::int32_t k_freeze_action = 315; | breaks"
  "src/object/actor/stand.cpp      | constexpr std::int32_t k_action_stand = 2; | breaks"
  "src/object/enemy/own.cpp        | actor.script.RequestAction(300, false);  | keeps"
  "src/object/enemy/named.cpp      | actor.script.SetAction(ACTOR_ACTION_HURT); | keeps"
  "src/gfx/argument.cpp            | script.SetAction(call.arg(0));           | keeps"
  "src/object/enemy/row.cpp        | actor.script.RequestAction(k_attacks[2], false); | keeps"
  "src/object/enemy/rise.cpp       | constexpr std::int32_t k_rise_action = 10; | keeps"
  "src/object/actor/priority.cpp   | constexpr std::uint32_t k_fall_action_priority_max = 2; | keeps"
  # The hero's own actions, against the PLAYER_ACTION_* names of the header written below.
  "src/object/enemy/dash.cpp       | constexpr std::int32_t k_hero_dash = 266; | breaks"
  "src/object/enemy/ward.cpp       | constexpr std::int32_t k_player_casts[] = {268, 271}; | breaks"
  "src/object/enemy/swing.cpp      | return hero_action >= 256 && hero_action <= 264; | breaks"
  "src/object/enemy/plunge.cpp     | if (enemy_hero_action() == 267) return; | breaks"
  "src/object/actor/pose.cpp       | if (g_player->script.current_action == 270) return; | breaks"
  "src/object/xx/wave.cpp          | return hero.script.current_action != 282; | breaks"
  "tests/object/actor/combo.cpp    | ASSERT_EQ(m_hero->script.current_action, 259); | breaks"
  "tools/lib/hero_run.cpp          | constexpr std::int32_t k_player_lunge = 274; | breaks"
  "bench/bench_hero.cpp            | g_player->script.current_action = 266;   | breaks"
  "tests/object/actor/named.cpp    | m_hero->script.current_action = PLAYER_ACTION_DASH_RUN; | keeps"
  "src/object/enemy/named_hero.cpp | if (enemy_hero_action() == PLAYER_ACTION_PLUNGE) return; | keeps"
  "src/object/actor/own_walk.cpp   | constexpr std::int32_t k_own_trail_walk_action = 267; | keeps"
  "src/object/actor/splash.cpp     | constexpr std::int32_t k_splash_hero_liquid = 262; | keeps"
  "src/object/enemy/far.cpp        | if (hero_action == ACTOR_ACTION_WALK && distance > 256.0f) return; | keeps"
  "src/object/enemy/note.cpp       | if (enemy_hero_action() == ACTOR_ACTION_JUMP) return; // not 267 | keeps"
)

mkdir -p "$tree/src/object/actor"
printf 'constexpr std::int32_t ACTOR_ACTION_%s;\n' 'WALK = 0' 'STAND = 2' 'JUMP = 3' 'HURT = 4' 'DOWN = 9' \
  'SURPRISE = 315' >"$tree/src/object/actor/go_actor.h"
printf 'constexpr std::int32_t PLAYER_ACTION_%s;\n' 'FIRST = 256' 'DASH_RUN = 266' 'PLUNGE = 267' 'LAST = 274' \
  'SCRIPT_AIR_SWING = 282' >>"$tree/src/object/actor/go_actor.h"
echo 'inline void actor_stand(AniScript& script) { script.SetAction(2); }' >>"$tree/src/object/actor/go_actor.h"

expected=()
for row in "${cases[@]}"; do
  read -r file include verdict <<<"$row"
  mkdir -p "$tree/$(dirname "$file")"
  echo "#include $include" >"$tree/$file"
  [ "$verdict" = breaks ] && expected+=("$file")
done
for row in "${code_cases[@]}"; do
  IFS='|' read -r file code verdict <<<"$row"
  file=$(xargs <<<"$file")
  verdict=$(xargs <<<"$verdict")
  mkdir -p "$tree/$(dirname "$file")"
  echo "$code" >"$tree/$file"
  [ "$verdict" = breaks ] && expected+=("$file")
done

set +e
output=$("$check" "$tree")
status=$?
set -e
reported=$(grep -oE '^(src|tools|bench|tests)/[^:]+' <<<"$output" | sort -u)
wanted=$(printf '%s\n' "${expected[@]}" | sort -u)
if [ "$status" -eq 0 ] || [ "$reported" != "$wanted" ]; then
  echo "exit status $status; reported:"
  echo "$output"
  echo "expected exactly:"
  echo "$wanted"
  exit 1
fi
