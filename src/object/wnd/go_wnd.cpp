#include "object/wnd/go_wnd.h"

#include "game/g_achievements.h"
#include "game/g_fade.h"
#include "game/g_game.h"
#include "game/g_gameover.h"
#include "game/g_leaderboards.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_scene.h"
#include "game/g_scn_data.h"
#include "game/g_settings.h"
#include "game/g_ta.h"
#include "object/actor/go_actor.h"
#include "object/wnd/go_wndzzz.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

constexpr std::int32_t k_boss_rush_arena = 0; // the title's arena index of the boss rush
constexpr std::int32_t k_last_stage = 15;
constexpr std::int32_t k_level_nightmare = 2;
constexpr std::int32_t k_music_fade_ms = 3000;
constexpr const char* k_rush_ending_scene = "s_test0";

// The record of a difficulty and a stage, or null when either lies outside the table: both come
// from the play state, which a save file fills.
TimeAttackEntry* record_entry(std::int32_t difficulty, std::int32_t stage)
{
    if (difficulty < 0 || difficulty >= TA_DIFFICULTY_COUNT || stage < 0 || stage >= TA_BOSS_COUNT)
        return nullptr;
    return &g_ta_records.entries[ta_index(difficulty, stage)];
}

void keep_time(TimeAttackEntry* entry, std::uint32_t time_ms)
{
    if (entry && ta_keep_time(entry->best_ms, time_ms)) entry->new_record = 1;
}

std::uint32_t clock_ms(std::int32_t ticks)
{
    return ta_stage_time_ms(static_cast<std::uint32_t>(ticks));
}

// The boss rush's clear achievements of Normal, Hard and Nightmare; the play state's difficulty
// comes from a save file, so other values unlock nothing.
void unlock_boss_rush_clear(std::int32_t difficulty)
{
    constexpr AchievementId k_clears[] = {ACHV_SUBORDINATE_CRAWL, ACHV_HARDER_THAN_HARDCORE,
                                          ACHV_ALL_CRUSHER};
    if (difficulty >= 0 && difficulty < static_cast<std::int32_t>(std::size(k_clears)))
        achv_unlock(k_clears[difficulty]);
}

// Every arena of a boss rush starts the hero afresh: level 1 without experience, gold, charges,
// ailments, power-ups or combo.
void reset_for_next_stage()
{
    PlayState& ps = g_play_state;
    play_compute_exp_totals(1);
    ps.status.exp = 0;
    ps.level_start_exp = 0.0f;
    player_add_gold(-ps.status.gold);
    ps.boost_gauge = 0.0f;
    ps.magic_charge = 0.0f;
    ps.charge_level = 0;
    ps.ailment_bits = 0;
    std::fill(std::begin(ps.ailment_ticks), std::end(ps.ailment_ticks), 0);
    ps.powerup_bits = 0;
    std::fill(std::begin(ps.powerup_ticks), std::end(ps.powerup_ticks), 0);
    ps.combo_count = 0;
    ps.combo_timer = 0;
    ps.recompute_bits |= PLAY_RECOMPUTE_ALL;
    play_update_status();
}

// A boss rush finished on Nightmare goes on to its ending scene; without one, to the title.
void end_boss_rush()
{
    const SceneEntry* ending = scn_data_find_scene(k_rush_ending_scene);
    if (play_flag(GF_DIFFICULTY) != k_level_nightmare || !ending) {
        timeattack_return_to_title();
        return;
    }
    bgm_stop(k_music_fade_ms);
    fade_set_colors(0, 0);
    g_fade.target = 1.0f;
    g_fade.pending_scene = ending->number;
    g_fade.arrival = {};
    ta_write_records();
    play_flag(GF_TIME_ATTACK) = 0;
}

// The next arena of the rush is entered at once; a scene the list lacks, or a refused request,
// ends the run at the title rather than fighting the finished arena again.
void go_to_next_stage()
{
    reset_for_next_stage();
    std::int32_t& stage = play_flag(GF_TA_STAGE);
    ++stage;
    const std::int32_t scene = timeattack_arena_scene(stage);
    if (scene < 0 || FAILED(scene_request_change(scene, false))) timeattack_return_to_title();
}

} // namespace

void timeattack_stage_end()
{
    if (g_game_over) {
        timeattack_return_to_title();
        return;
    }
    timeattack_record_stage_time();
    if (g_title_time_attack_index != k_boss_rush_arena) {
        timeattack_return_to_title();
        return;
    }
    if (play_flag(GF_TA_STAGE) >= k_last_stage) {
        timeattack_record_boss_rush();
        end_boss_rush();
        return;
    }
    go_to_next_stage();
}

void timeattack_return_to_title()
{
    bgm_stop(k_music_fade_ms);
    fade_to_title();
    ta_write_records();
}

void timeattack_clear_new_flags()
{
    for (TimeAttackEntry& entry : g_ta_records.entries)
        entry.new_record = 0;
}

void timeattack_record_stage_time()
{
    if (g_timeattack_stage_ticks == 0) return;
    const std::uint32_t time_ms = clock_ms(g_timeattack_stage_ticks);
    if (g_leaderboards) g_leaderboards->UploadStageScore(static_cast<std::int32_t>(time_ms), 0);
    keep_time(record_entry(play_flag(GF_DIFFICULTY), play_flag(GF_TA_STAGE)), time_ms);
}

void timeattack_record_boss_rush()
{
    if (g_timeattack_total_ticks == 0) return;
    unlock_boss_rush_clear(play_flag(GF_DIFFICULTY));
    const std::uint32_t time_ms = clock_ms(g_timeattack_total_ticks);
    if (g_leaderboards) g_leaderboards->UploadBossRushScore(static_cast<std::int32_t>(time_ms), 0);
    keep_time(record_entry(play_flag(GF_DIFFICULTY), k_boss_rush_arena), time_ms);
}
