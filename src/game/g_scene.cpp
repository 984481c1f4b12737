/*
 * Turns a scene request into a scene change. scene_request_change checks the id, looks up the
 * leaderboards and records the request with the pending bits and the busy flag; scene_transition
 * later carries it out. The transition reads the arrival tag first: a continue restores the retry
 * snapshot, and a load stops the audio and asks for a fresh snapshot. It then resets the per-scene
 * values, moves the requested id into the current one, releases the old scene's resources and
 * enters the new scene. The arrival record and the previous scene id last only until the entry has
 * run, and both are cleared after it.
 */
#include "game/g_scene.h"

#include "core/maths.h"
#include "core/text.h"
#include "core/timer.h"
#include "game/g_game.h"
#include "game/g_gameover.h"
#include "game/g_hud.h"
#include "game/g_leaderboards.h"
#include "game/g_play_state.h"
#include "game/g_region.h"
#include "game/g_rules.h"
#include "game/g_scn_data.h"
#include "gfx/ani_dat.h"
#include "lowlv/audio/audio_mgr.h"
#include "object/wnd/go_wnddialog.h"
#include "platform/steam_api.h"
#include "scenegraph/renderer_camera.h"
#include "scenegraph/resrc_mgr.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

std::uint8_t g_time_attack_mode = 0;
std::uint8_t g_no_fall = 0;
std::uint8_t g_scene_change_busy = 0;
std::int32_t g_scene_override = -1;
std::uint8_t g_scene_fade_in = 0;

std::int32_t g_timeattack_stage_ticks;
std::int32_t g_timeattack_total_ticks;
std::int32_t g_timeattack_after_ticks;

namespace {

// Scenes whose leaderboards are not looked up.
constexpr std::int32_t k_sceneless_boards[] = {1, 5, 7, 41};

struct StageBoss {
    std::int32_t scene_id;
    const char* name;
};
// Time-attack stage boards are named by the boss of their scene; a scene missing here gives the
// name Unknown.
constexpr StageBoss k_stage_bosses[] = {
    {67, "Brisanne"},      {69, "Pomrel 1"},
    {83, "Quenhallo"},     {108, "Oswinde 1"},
    {128, "Fesker"},       {130, "Tormol"},
    {142, "Bexwan"},       {159, "Ormundy"},
    {174, "Death Wyvorn"}, {188, "Drummet Ozz Brennakolt"},
    {196, "Kelmathe"},     {206, "Oswinde 2"},
    {213, "Pomrel 2"},     {226, "Vestrel"},
    {229, "Morthane"},
};
constexpr const char* k_unknown_name = "Unknown";
constexpr const char* k_difficulty_names[SCENE_DIFFICULTY_COUNT] = {"Normal", "Hard", "Nightmare"};

// By difficulty level.
constexpr float k_enemy_damage_factors[SCENE_DIFFICULTY_COUNT] = {1.0f, 1.5f, 2.0f};

// Very Easy allows the quick save in these scenes.
constexpr const char* k_quick_save_scenes[] = {
    "s_25\\s_2502\\", "s_25\\s_2509\\", "s_25\\s_2510\\", "s_31\\s_3101\\", "s_31\\s_3106\\",
    "s_50\\s_5005\\", "s_50\\s_5105\\", "s_50\\s_5010\\", "s_50\\s_5110\\", "s_53\\s_5301\\",
    "s_53\\s_5302\\", "s_54\\s_5401\\", "s_54\\s_5402\\", "s_54\\s_5403\\", "s_54\\s_5404\\",
    "s_61\\s_6101\\", "s_61\\s_6105\\", "s_61\\s_6106\\",
};

constexpr const char* k_tag_continue = "continue";
constexpr const char* k_tag_load = "load";
constexpr const char* k_tag_timeattack_init = "timeattack_init";

constexpr std::uint32_t k_scene_tint = 0x30FF9000;
constexpr float k_sky_scroll_speeds[2] = {0.0005f, 0.00015f};

// Round to nearest, every exception masked, denormals kept: the state the scene's arithmetic was
// tuned under. The x87 precision and infinity settings have no counterpart here.
void fpu_set_scene_mode()
{
#if defined(__SSE__) || defined(__x86_64__)
    _mm_setcsr(0x1F80);
#endif
}

const char* stage_boss_name(std::int32_t scene_id)
{
    for (const StageBoss& boss : k_stage_bosses)
        if (boss.scene_id == scene_id) return boss.name;
    return k_unknown_name;
}

void find_leaderboards(std::int32_t scene_id)
{
    // No lookup without the leaderboard object, or for the listed scenes.
    if (!g_leaderboards || std::ranges::find(k_sceneless_boards, scene_id) != std::end(k_sceneless_boards))
        return;
    const std::int32_t level = play_flag(GF_DIFFICULTY);
    char name[k_cchLeaderboardNameMax];
    // In Time Attack, the boss-rush board and the stage board of the difficulty are both sought;
    // otherwise only the story board is sought.
    if (g_time_attack_mode == 1) {
        leaderboard_boss_rush_name(level, name);
        g_leaderboards->FindBossRushBoard(name);
        leaderboard_time_attack_name(level, stage_boss_name(scene_id), name);
    } else {
        leaderboard_story_name(name);
    }
    g_leaderboards->FindStageBoard(name);
}

// ---- Transition ---------------------------------------------------------------------------------
void restore_retry_snapshot()
{
    PlayState& ps = g_play_state;
    // The boss death count outlives the restore; the snapshot's own count would replace it.
    const std::int32_t kept = play_flag(GF_BOSS_DEATHS);
    play_restore_retry_snapshot();
    play_flag(GF_BOSS_DEATHS) = kept;
    ps.continue_counter = 0.0f;
    // Every continue adds a retry, while any other arrival tag sets the count back to 0 in
    // apply_arrival_tag.
    math_count_up(play_flag(GF_RETRY_COUNT));
    // The arrival takes the snapshot's saved place and facing, so scene_create_player puts the
    // hero there unless that place is exactly the origin.
    std::copy(std::begin(ps.saved_position), std::end(ps.saved_position), ps.arrival.position);
    ps.arrival.facing = ps.saved_facing;
    ps.arrival.entry_value = play_flag(GF_ENTRY_VALUE);
    // The snapshot carries the tag of its own time; the player arrives where it was saved.
    sys_copy_string(ps.arrival.tag, k_tag_continue, sizeof ps.arrival.tag);
}

// Returns whether a new retry snapshot is due at the end of the transition.
bool apply_arrival_tag()
{
    PlayState& ps = g_play_state;
    const char* tag = ps.arrival.tag;
    if (sys_names_equal(tag, k_tag_continue)) {
        restore_retry_snapshot();
        return false;
    }
    // Every tag but continue, the empty one included, clears the retry count.
    play_flag(GF_RETRY_COUNT) = 0;
    if (sys_names_equal(tag, k_tag_timeattack_init)) g_timeattack_stage_ticks = g_timeattack_total_ticks = 0;
    // Only a load asks for a snapshot. It is taken at the end of the transition, once the new
    // scene has been entered and the player placed.
    if (!sys_names_equal(tag, k_tag_load)) return false;
    audio_stop_groups(false);
    return true;
}

void set_quick_save_flag()
{
    PlayState& ps = g_play_state;
    play_flag(GF_QUICK_SAVE_OK) = 0;
    if (play_flag(GF_VERY_EASY) <= 0) return;
    // Reads the requested id, so this must run before advance_scene_ids sets it to 0.
    const SceneEntry& scene = scn_data_scene(ps.requested_scene_id);
    for (const char* path : k_quick_save_scenes)
        if (sys_names_equal(scene.path, path)) play_flag(GF_QUICK_SAVE_OK) = 1;
}

void reset_scene_values()
{
    PlayState& ps = g_play_state;
    ps.water_mode = 0;
    ps.shake_ticks = 0;
    ps.effect_time = 0.0f;
    ps.lamp_intensity = 0.0f;
    ps.sky_scroll_on = 0;
    ps.scene_word_432 = 0;
    ps.screen_tint = k_scene_tint;
    ps.screen_texture = ps.screen_texture_request = ps.wind_on = ps.dark_scene = ps.countdown = 0;
    ps.prepass_request = 0;
    ps.sky_scroll[0] = ps.sky_scroll[1] = 0.0f;
    ps.sky_scroll_speed[0] = k_sky_scroll_speeds[0];
    ps.sky_scroll_speed[1] = k_sky_scroll_speeds[1];
    // Runs after the tag has been applied, so a restored snapshot's difficulty picks the factor.
    // For example, GF_DIFFICULTY 7 clamps to 2 and gives 2.0.
    ps.enemy_damage_factor = k_enemy_damage_factors[scene_difficulty_index()];
    play_flag(GF_AI_FROZEN) = 0;
    play_flag(GF_TRANSITION_SCRATCH) = 0;
}

void advance_scene_ids()
{
    PlayState& ps = g_play_state;
    // The previous id is kept only for scene_enter; the transition sets it to 0 after the entry.
    ps.previous_scene_id = ps.scene_id;
    ps.scene_id = ps.requested_scene_id;
    ps.requested_scene_id = 0;
    g_scene_change_busy = 0;
    ps.title_demo = 0;
}

} // namespace

const char* scene_difficulty_name(std::int32_t level)
{
    // For example, 1 gives "Hard", while 3 or -1 gives "Unknown".
    return level >= 0 && level < SCENE_DIFFICULTY_COUNT ? k_difficulty_names[level] : k_unknown_name;
}

std::int32_t scene_difficulty_index()
{
    return std::clamp(play_flag(GF_DIFFICULTY), 0, SCENE_DIFFICULTY_COUNT - 1);
}

HRESULT scene_request_change(std::int32_t scene_id, bool force)
{
    PlayState& ps = g_play_state;
    // Valid ids run from 1 to the list size less one; 0 stands for no request and is refused too.
    if (scene_id < 1 || scene_id >= static_cast<std::int32_t>(g_scene_list.size())) return E_FAIL;
    // Stats are stored even when the request is then refused as pending.
    if (ISteamUserStats* stats = SteamUserStats()) stats->StoreStats();
    // For example, with 67 pending, an unforced request for 69 fails and 67 stands; a forced one
    // replaces it with 69.
    if (!force && ps.requested_scene_id != 0) return E_FAIL;
    find_leaderboards(scene_id);
    g_scene_pending |= SCENE_PENDING_CLEAR | SCENE_PENDING_ENTER;
    ps.requested_scene_id = scene_id;
    g_scene_change_busy = 1;
    // With an empty tag the arrival names no place, so the hero comes where the scene puts him.
    ps.arrival.tag[0] = '\0';
    return 0;
}

HRESULT scene_transition()
{
    PlayState& ps = g_play_state;
    // This runs first, because a continue replaces the play state with the snapshot that the later
    // steps read.
    const bool store_snapshot = apply_arrival_tag();
    if (g_world_frozen) audio_stop_groups(false);
    set_quick_save_flag();
    reset_scene_values();
    advance_scene_ids();
    renderer_update_camera();
    regions_reset_for_scene();
    g_last_dialog_label[0] = '\0';
    ani_dat_release_script_sets();
    // Marks are cleared before the entry and unmarked images are released after it, so images the
    // new scene marks during entry stay loaded.
    ani_dat_clear_used_marks();
    hud_gauges_release();
    fpu_set_scene_mode();
    timer_frame();
    // The entry's result is returned only after the clean-up below, which runs even when the entry
    // failed.
    const HRESULT hr = scene_enter();
    ani_dat_release_unmarked_images();
    ResrcMgr::PurgeCached();
    // Set again after the purge, so the frames after the transition also start under the scene
    // mode.
    fpu_set_scene_mode();
    ps.previous_scene_id = 0;
    // Clearing the arrival means a player created later in this scene is placed at the point the
    // caller gives.
    ps.arrival = {};
    g_scene_fade_in = 1;
    if (store_snapshot) save_store_snapshot();
    return hr;
}
