/*
 * Save point that, on whole unpaused ticks, tests whether the player stands on it, then heals the
 * player and refills living companions, at most once every sixteen whole ticks. A game flag shared
 * by stands_on and the update marks an ongoing visit, so the arrival sound plays once per visit;
 * only leaving the point sideways clears it.
 */
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_sound.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "object/actor/go_actor.h"
#include "object/actor/player_hud.h"
#include "object/xx/xx_local.h"

#include <cmath>

namespace {

constexpr float k_reach_sq = 1.96f;        // 1.4 units from the point, horizontally
constexpr float k_stand_height = 1.0f;     // where a player's position is when standing on it
constexpr float k_height_tolerance = 0.5f; // either way of that height
constexpr std::uint32_t k_heal_period = 15;
constexpr float k_full_heal = 999.0f;
constexpr float k_alive_hp = 1.0f;
constexpr std::int32_t k_arrival_sound = 18;
constexpr std::int32_t k_heal_sound = 102;
constexpr std::int32_t k_heal_effect = 100;
constexpr std::int32_t k_sound_level = 1024;

bool stands_on(const GoXx& point, const GoActor& player)
{
    const float dx = player.world._41 - point.world._41;
    const float dz = player.world._43 - point.world._43;
    // A player within reach but too high or low fails only the height test below, and that case
    // leaves the visit flag set.
    if (dx * dx + dz * dz >= k_reach_sq) {
        // Stepping off sideways ends the visit; the next arrival sounds again.
        play_flag(GF_ON_SAVE_POINT) = 0;
        return false;
    }
    // Example: a point at y 2 gives a standing height of 3, so a player y from 2.5 to 3.5 passes.
    return std::fabs(player.world._42 - (point.world._42 + k_stand_height)) <= k_height_tolerance;
}

void heal_player(const GoActor& player)
{
    // A player under 1 hp is not revived, and when player_add_hp reports false the HUD, status,
    // sound and effect steps are all skipped.
    if (g_play_state.status.hp < k_alive_hp || !player_add_hp(k_full_heal)) return;
    player_sync_hud_gauges();
    g_play_state.recompute_bits |= PLAY_RECOMPUTE_ALL;
    play_update_status();
    sound_play(k_heal_sound, k_sound_level);
    eft_start_attached(k_heal_effect, player.world, eft_row_for(player.submerged));
}

void refill_companions()
{
    for (GoActor* ally : g_ally_actors)
        if (ally != nullptr && ally->status.hp >= k_alive_hp) ally->status.hp = ally->status.max_hp;
}

} // namespace

void goxx_init_save_point(GoXx& object, const D3DXVECTOR3& position)
{
    goxx_set_subtype(object, GOXX_SAVE_POINT);
    object.world._41 = position.x;
    object.world._42 = position.y;
    object.world._43 = position.z;
}

void goxx_update_save_point(GoXx& object)
{
    if (g_paused || !g_whole_tick) return;
    SavePoint& point = object.area<SavePoint>();
    // While counting down the point skips even the position test, so after a heal sets 15 the next
    // can come on the sixteenth whole tick.
    if (point.cooldown > 0) {
        --point.cooldown;
        return;
    }
    if (g_player == nullptr || !stands_on(object, *g_player)) return;
    std::int32_t& visiting = play_flag(GF_ON_SAVE_POINT);
    if (visiting == 0) {
        visiting = 1;
        sound_play(k_arrival_sound, k_sound_level);
    }
    point.cooldown = k_heal_period;
    heal_player(*g_player);
    refill_companions();
}
