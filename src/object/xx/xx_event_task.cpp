/*
 * Runs scripted game-event tasks. Each task is a pooled object that stores a sub-kind, a tick
 * count, an effect handle and a parameter vector. On each whole tick that is not paused, the
 * update calls the table row chosen by the sub-kind. When the row returns true the object is
 * killed; otherwise the tick count goes up by one. Because the count goes up after the row runs,
 * each row sees ticks == 0 on its first call, and the chase and the strike use that call to set
 * themselves up. Most rows change global play state once and return true at once; the chase, the
 * strike and the healing loop run over many ticks.
 */
#include "core/maths.h"
#include "game/g_achievements.h"
#include "game/g_game_flags.h"
#include "game/g_hud.h"
#include "game/g_leaderboards.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_region.h"
#include "game/g_scn_data.h"
#include "game/g_settings.h"
#include "game/g_ta.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "lowlv/input/input_state.h"
#include "object/actor/go_actor.h"
#include "object/actor/player_hud.h"
#include "object/xx/xx_local.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

constexpr std::int32_t k_enemy_side = 1;
constexpr std::uint8_t k_no_element = 0xFF;
constexpr float k_alive_hp = 1.0f;

// ---- Sub-kind 0: the chase with its falling hazards ------------------------------------------------
constexpr std::int32_t k_chase_effect = 369;
constexpr std::int32_t k_chase_hazard = 286;
const D3DXVECTOR3 k_chase_start{-161.924f, -3.5f, -35.86f};
constexpr float k_chase_steps[] = {0.0925f, 0.1025f, 0.1125f}; // by difficulty
constexpr std::uint32_t k_hazard_first_tick = 101;
constexpr std::uint32_t k_hazard_period = 15;
constexpr std::uint32_t k_hazard_chance = 75; // percent
constexpr std::int32_t k_chase_region = 2;
constexpr float k_chase_region_rate = 0.01f;
constexpr float k_chase_end_rate = 0.02f;

GoEffect* spawn_enemy_effect(std::int32_t id, const D3DXVECTOR3& position, const D3DXVECTOR3& rotation,
                             float scale, const StatusBlock* status)
{
    // The scale is the same on all three axes, and each effect is spawned on the enemy side with
    // no element.
    return eft_spawn(id, position, rotation, D3DXVECTOR3(scale, scale, scale), 0, k_enemy_side, status, 0.0f,
                     1.0f, 0, 0, k_no_element);
}

void stop_effect(EventTask& task)
{
    // When the effect is already gone, the handle is empty and nothing happens.
    if (GoEffect* effect = task.effect.get()) effect->stop_request = 1;
}

void place(GoXx& object, const D3DXVECTOR3& position)
{
    object.world._41 = position.x;
    object.world._42 = position.y;
    object.world._43 = position.z;
}

void drop_hazard(const GoActor& player)
{
    const bool steering = input_current_record().direction != 0;
    // With the player at x = 10 and no steering input, the hazard falls near x = 5.5, moved by a
    // random amount from -1.5 to 1.4. Any steering input moves it closer, to near 7.25.
    const float x = player.world._41 - (steering ? 2.75f : 4.5f) + math_rand_range(-1.5f, 1.4f);
    const float z = math_rand_range(-2.0f, 2.0f) - 36.0f;
    const float scale = math_rand_range(1.0f, 1.25f);
    spawn_enemy_effect(k_chase_hazard, D3DXVECTOR3(x, -2.5f, z),
                       D3DXVECTOR3(0.0f, std::numbers::pi_v<float>, 0.0f), scale, nullptr);
}

bool run_chase(GoXx& object, EventTask& task)
{
    // This check comes before the first-tick setup, so if the flag is already set on the first
    // call, no effect is ever spawned and the task ends at once.
    if (play_flag(GF_CHASE_END) == 1) {
        region_camera_force(0, k_chase_end_rate);
        stop_effect(task);
        return true;
    }
    if (task.ticks == 0) {
        region_camera_force(k_chase_region, k_chase_region_rate);
        GoEffect* effect = spawn_enemy_effect(k_chase_effect, D3DXVECTOR3(0.0f, 0.0f, 0.0f),
                                              D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f, nullptr);
        if (effect != nullptr)
            eft_attach(nullptr, nullptr, *effect, &object.world, nullptr, EFFECT_FOLLOW_PARENT);
        // The handle is stored even when the spawn failed, so the check below then holds the chase
        // still until the end flag is set.
        task.effect = ObjHandle<GoEffect>(effect);
        place(object, k_chase_start);
    }
    // Without its effect the chase stands; without a player it has nothing to follow.
    if (!task.effect || g_player == nullptr) return false;
    // The difficulty is clamped to 0 to 2 before it is used as an index, so any value above 2 uses
    // the fastest step, 0.1125.
    const float step = k_chase_steps[std::clamp(play_flag(GF_DIFFICULTY), 0, 2)];
    const float gap = g_player->world._41 - object.world._41;
    // The chase closes the x gap by at most one step per tick. A gap of 0.05 with a step of 0.0925
    // lands it exactly on the player's x; a gap of -3 moves it by -0.0925.
    object.world._41 += std::clamp(gap, -step, step);
    // The first hazard tick is 105, the first multiple of 15 from 101 on, and then every 15 ticks
    // after it. On each of these ticks the draw from the higher bits of the random number drops a
    // hazard 75 times in 100.
    const bool hazard_tick = task.ticks >= k_hazard_first_tick && task.ticks % k_hazard_period == 0;
    if (hazard_tick && (math_rand_u32() >> 17) % 100 < k_hazard_chance) drop_hazard(*g_player);
    return false;
}

// ---- The one-shot sub-kinds -------------------------------------------------------------------------
constexpr std::int32_t k_flying_cast = 74;

void set_cast_flying(std::uint8_t flying)
{
    for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
        auto& actor = *static_cast<GoActor*>(g_pool_actor.active[i]);
        if (actor.cast == k_flying_cast) actor.flying = flying;
    }
}

bool fill_boost(GoXx&, EventTask&)
{
    g_play_state.boost_gauge = PLAYER_BOOST_FULL;
    return true;
}

bool fill_magic(GoXx&, EventTask&)
{
    g_play_state.status.mp = g_play_state.status.max_mp;
    return true;
}

bool stop_all_effects(GoXx&, EventTask&)
{
    for (std::int32_t i = 0; i < g_pool_effect.count; ++i) {
        auto& effect = *static_cast<GoEffect*>(g_pool_effect.active[i]);
        // Only effects whose flags are zero are asked to stop.
        if (effect.flags == 0) effect.stop_request = 1;
    }
    return true;
}

bool land_flyers(GoXx&, EventTask&)
{
    set_cast_flying(0);
    return true;
}

bool raise_flyers(GoXx&, EventTask&)
{
    set_cast_flying(1);
    return true;
}

bool restore_companion(GoXx&, EventTask&)
{
    // Slot 1 is used first and slot 2 only when slot 1 is empty. With no companion the recorded
    // companion hp is 0.
    GoActor* companion = g_ally_actors[1] != nullptr ? g_ally_actors[1] : g_ally_actors[2];
    float hp = 0.0f;
    // The chained assignment fills the companion to its max hp and records the same value.
    if (companion != nullptr) hp = companion->status.hp = companion->status.max_hp;
    g_play_state.companion_hp = hp;
    return true;
}

bool end_powerups(GoXx&, EventTask&)
{
    player_powerups_clear();
    player_powerup_tick(true);
    return true;
}

// An owner of 0 takes the gauge off the HUD.
void enemy_gauge_off()
{
    hud_gauge_set(0, HUD_GAUGE_ENEMY, 0.0f, 0.0f);
}

bool hide_enemy_gauge(GoXx&, EventTask&)
{
    enemy_gauge_off();
    return true;
}

bool empty_ring_slots(GoXx&, EventTask&)
{
    std::ranges::fill(g_play_state.ring_slots, PLAY_SLOT_EMPTY);
    return true;
}

bool set_nightmare_cleared(GoXx&, EventTask&)
{
    g_game_clear_flag_nightmare = 1;
    return true;
}

bool set_first_play(GoXx&, EventTask&)
{
    g_game_first_play = 1;
    return true;
}

bool unlock_gubb_love(GoXx&, EventTask&)
{
    if (play_flag(GF_CLEAR_BONUS_USED) == 0) g_gubb_love = GUBB_LOVE_UNLOCKED;
    return true;
}

// ---- Sub-kind 6: the story clear --------------------------------------------------------------------
constexpr int k_no_achievement = -1;

struct ClearRank {
    int category; // of the story's best times
    int achievement;
};

void raise_clear_flag(std::uint8_t at_least)
{
    // The flag only ever goes up here.
    g_game_clear_flag = std::max(g_game_clear_flag, at_least);
}

// For example, difficulty 1 with neither easy flag and no inferno raises the clear flag to at
// least 2 and gives category 3 and achievement 7. Easy together with very easy sets no flag and
// gives category 0 and achievement 4.
ClearRank story_clear_rank()
{
    const bool very_easy = play_flag(GF_VERY_EASY) != 0;
    if (play_flag(GF_EASY) != 0) {
        if (very_easy) return {0, 4};
        g_game_clear_flag_easy = 1;
        return {1, 5};
    }
    const bool inferno = play_flag(GF_INFERNO) != 0;
    const std::int32_t difficulty = play_flag(GF_DIFFICULTY);
    const bool known = difficulty >= 0 && difficulty <= 2;
    int category = 0;
    if (known) {
        raise_clear_flag(static_cast<std::uint8_t>(difficulty + 1));
        // Difficulty 2 under inferno uses category 5 instead of 4.
        category = difficulty == 2 && inferno ? 5 : difficulty + 2;
    }
    // A stored flag of 4 or more is reset to 0 after the raise.
    if (g_game_clear_flag >= 4) g_game_clear_flag = 0;
    if (very_easy) return {category, 4};
    if (inferno) return {category, 9};
    // An unknown difficulty keeps category 0 and unlocks no achievement, unless very easy or
    // inferno chose one above.
    return {category, known ? 6 + difficulty : k_no_achievement};
}

void record_clear_time(int category)
{
    const auto frames = static_cast<std::uint32_t>(play_flag(GF_PLAY_FRAMES));
    // This counts 60 frames per second, so 3600 frames give 60000 ms. The 64-bit product cannot
    // overflow when frames are multiplied by 1000.
    const std::uint64_t ms = std::uint64_t{frames} * 1000 / 60;
    ta_keep_time(g_ta_story_times.entries[category].best_ms, ta_stage_time_ms(frames));
    achv_check_fast_clear(ms);
    if (g_leaderboards)
        g_leaderboards->UploadStageScore(static_cast<std::int32_t>(std::min<std::uint64_t>(ms, INT32_MAX)),
                                         0);
    ta_write_records2();
}

bool clear_story(GoXx&, EventTask&)
{
    g_game_first_play = 1;
    const ClearRank rank = story_clear_rank();
    if (rank.achievement != k_no_achievement) achv_unlock(rank.achievement);
    // With the clear bonus used, the achievement is still unlocked, but no time is recorded or
    // uploaded.
    if (play_flag(GF_CLEAR_BONUS_USED) == 0) record_clear_time(rank.category);
    return true;
}

// ---- Sub-kind 11: the timed striking effect ---------------------------------------------------------
constexpr std::int32_t k_strike_effect = 120;
constexpr int k_strike_status_row = 9;
constexpr float k_strike_easy_atk = 5.0f;
constexpr std::uint32_t k_strike_ticks = 120;

bool strike(GoXx& object, EventTask& task)
{
    if (task.ticks == 0) {
        // The object's own status, read from row 9 and with 5 less attack on easy, is handed to
        // the effect and used for its damage. The effect appears at the task's parameter vector.
        scn_data_eex_params(object.status, k_strike_status_row);
        if (play_flag(GF_EASY) != 0) object.status.atk -= k_strike_easy_atk;
        task.effect = ObjHandle<GoEffect>(spawn_enemy_effect(
            k_strike_effect, task.parameters, D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f, &object.status));
    }
    // The effect runs for ticks 0 to 119; on tick 120 it is stopped and the task ends.
    if (task.ticks < k_strike_ticks) return false;
    stop_effect(task);
    return true;
}

// ---- Sub-kind 12: the clear bonus's healing loop ----------------------------------------------------
constexpr float k_heal_step = 1.0f;
constexpr float k_full_heal = 999.0f;

bool heal_loop(GoXx&, EventTask&)
{
    const StatusBlock& status = g_play_state.status;
    // With no player, or with hp below 1, the loop waits without healing and the task keeps
    // running.
    if (g_player == nullptr || status.hp < k_alive_hp) return false;
    const bool full = status.hp >= status.max_hp;
    // With hp 95 and max 100, the loop adds 1 hp on each of five ticks. The next tick finds hp
    // full, adds 999 once and ends the task.
    player_add_hp(full ? k_full_heal : k_heal_step);
    player_sync_hud_gauges();
    g_play_state.recompute_bits |= PLAY_RECOMPUTE_ALL;
    play_update_status();
    return full;
}

// ---- Sub-kind 15: the battle won ---------------------------------------------------------------------
constexpr int k_victory_status_row = 5;

bool win_battle(GoXx& object, EventTask&)
{
    PlayState& ps = g_play_state;
    // Experience is given only when no enemies are left alive; the flags, gauge and power-up
    // clearing below happen in every case.
    if (play_flag(GF_LIVE_ENEMIES) == 0) {
        StatusBlock reward{};
        scn_data_eex_params(reward, k_victory_status_row);
        ps.status.exp += combat_scaled_exp(reward.exp, reward.level, ps.status.level);
        ps.recompute_bits |= PLAY_RECOMPUTE_LEVEL_UP;
        play_update_status();
    }
    play_flag(GF_BATTLE) = 0;
    play_flag(GF_SEALED_FOES_OPEN) = 0;
    hud_gauge_set(object.object_id, HUD_GAUGE_ENEMY, object.status.hp, object.status.max_hp);
    enemy_gauge_off();
    player_powerups_clear();
    return true;
}

// One row a sub-kind: true when the task has ended.
using SubKindRun = bool (*)(GoXx& object, EventTask& task);
// The sub-kind is the index into this table, so inserting or reordering a row changes what every
// later sub-kind does.
constexpr std::array<SubKindRun, 17> k_sub_kinds = {
    run_chase,        fill_boost,       fill_magic,        stop_all_effects,      land_flyers,
    raise_flyers,     clear_story,      restore_companion, end_powerups,          hide_enemy_gauge,
    empty_ring_slots, strike,           heal_loop,         set_nightmare_cleared, set_first_play,
    win_battle,       unlock_gubb_love,
};

} // namespace

void goxx_init_event_task(GoXx& object, std::int32_t sub_kind, const D3DXVECTOR3& parameters)
{
    goxx_set_subtype(object, GOXX_EVENT_TASK);
    // The tick count starts at 0, so the first update is the setup call.
    object.area<EventTask>() =
        EventTask{.sub_kind = sub_kind, .ticks = 0, .effect = {}, .parameters = parameters};
}

void goxx_spawn_event_task(std::int32_t sub_kind, const D3DXVECTOR3& parameters)
{
    if (GoXx* task = obj_create<GoXx>(g_pool_xx)) goxx_init_event_task(*task, sub_kind, parameters);
}

void goxx_update_event_task(GoXx& object)
{
    // Paused frames and partial ticks neither run the row nor count, so task.ticks counts only
    // whole, unpaused ticks.
    if (g_paused || !g_whole_tick) return;
    EventTask& task = object.area<EventTask>();
    // A sub-kind outside the table does nothing and waits for the world to clear.
    const bool known = task.sub_kind >= 0 && task.sub_kind < static_cast<std::int32_t>(k_sub_kinds.size());
    if (known && k_sub_kinds[static_cast<std::size_t>(task.sub_kind)](object, task)) {
        go_kill(object);
        return;
    }
    ++task.ticks;
}
