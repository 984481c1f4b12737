// GoBoss5's attack patterns on top of its states, and the end of each whole tick in think mode.
#include "object/boss/boss_local.h"

#include "game/g_fade.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_sound.h"
#include "object/actor/go_actor.h"

namespace {

constexpr std::int32_t k_star_blade = 5;
constexpr std::uint32_t k_tick_most = 1000;
const D3DXVECTOR3 k_set_down(5.0f, 20.0f, 0.0f);
constexpr std::int32_t k_landing_action = 9;

} // namespace

void boss5_release_hero(GoBoss5& boss)
{
    sound_stop(196, 1000);
    boss5_stop_effect(boss, BOSS5_GRAB);
    fade_flash(FADE_WHITE, std::nullopt, 0.0f, 0.01f);
    if (g_player) {
        const float power = g_play_state.game_flags[GF_WEAPON] == k_star_blade ? 25.0f : 250.0f;
        boss5_spawn(boss, 82, matrix_position(g_player->world), power, 3.0f, {}, {0.5f, 0.5f, 0.5f});
        player_set_held(*g_player, false);
        actor_set_position(k_set_down, *g_player, 0.0f);
        if (g_play_state.status.hp >= 1.0f) g_player->script.SetAction(k_landing_action);
    }
    // The small arena's floor lies 2 up.
    boss5_place(boss, {0.0f, boss.small_arena ? 2.0f : 0.0f, 0.0f});
}

void boss5_end_of_tick(GoBoss5& boss)
{
    if (boss.state_tick < k_tick_most) ++boss.state_tick;
    ++boss.hit_gap;
}
