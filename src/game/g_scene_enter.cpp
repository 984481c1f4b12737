// Scene entry: the title and demo windows or the scene's start scripts, the hero's arrival, and
// the scene's music, clip distances, reverb and image preloads.
#include "core/errors.h"
#include "core/text.h"
#include "game/g_fade.h"
#include "game/g_game.h"
#include "game/g_gameover.h"
#include "game/g_hud.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_scene.h"
#include "game/g_scn_data.h"
#include "game/g_settings.h"
#include "gfx/ani_dat.h"
#include "lowlv/audio/audio_dsound.h"
#include "lowlv/audio/audio_mgr.h"
#include "object/actor/go_actor.h"
#include "object/go_script.h"
#include "object/obj_pools.h"
#include "object/wnd/go_wnddemo.h"
#include "platform/win_kernel.h"
#include "scenegraph/renderer_camera.h"

#include <algorithm>
#include <cfloat>
#include <iterator>
#include <numbers>

namespace {

// The folder of a demo scene, the scene path handed to the demo window as where to go next, and
// the movie number passed along with it to InitDemo.
struct DemoScene {
    const char* path;
    const char* next_path;
    std::int32_t movie;
};
// Searched in order by find_demo_scene, and the first folder that matches the current scene's path
// is used.
constexpr DemoScene k_demo_scenes[] = {
    {"demo1\\", "s_10\\s_1010\\", 0}, {"demo2\\", "s_60\\s_6001\\", 1}, {"demo3\\", "s_60\\s_6001\\", 2},
    {"demo4\\", "s_10\\s_1005\\", 3}, {"demo5\\", "s_00\\s_0000\\", 4}, {"demo6\\", "title\\", 5},
};

// Default clip distances, restored by reset_entry_values before each start script runs and applied
// to the camera by scene_apply_clip.
constexpr float k_default_near = 1.0f;
constexpr float k_default_far = 500.0f;
// Highest equipment level kept at entry: cap_progress lowers a level of 3 or more to 2.
constexpr std::int32_t k_level_cap = 2;
// Game flags of the scripts and the battles that every scene starts with cleared, besides the
// run from first to last.
constexpr int k_gf_entry_cleared[] = {
    GF_SEALED_FOES_OPEN, GF_LIVE_ENEMIES, GF_ENTRY_SCRATCH,    GF_BATTLE,         GF_POWERLESS,
    GF_SKY_HIDDEN,       GF_SCENE_BOUNDS, GF_TA_CLOCK_STARTED, GF_MESSAGE_HIDING, GF_HITS_LANDED};
// Scenes reached this way chain with no fixed end, so the count guards against scripts that keep
// redirecting each other.
constexpr std::int32_t k_chain_limit = 64; // start scripts naming further scenes in one entry
// Source name and number reported to err_raise_code when the chain limit is passed.
constexpr const char* k_source = "g_scene";
constexpr unsigned k_line_chain = 795;

// The player's image sets, preloaded so the scene change keeps them.
constexpr int k_player_images[] = {13, 14};
// Indexed by the equipment-set flag minus one, so sets 1 to 5 pick elements 0 to 4; set 3, for
// example, preloads image sets 8 and 16.
constexpr int k_equip_images[5] = {6, 7, 8, 9, 10};
constexpr int k_equip_extra_images[5] = {15, 16, 17, 11, 12};
// One cap for each difficulty index, read through scene_item_count_cap; every entry is 9.
constexpr std::int32_t k_item_count_caps[SCENE_DIFFICULTY_COUNT] = {9, 9, 9};

// Compares with sys_names_equal rather than byte by byte, so every path check in this file follows
// that function's rule for equal names.
bool scene_path_is(const SceneEntry& scene, const char* path)
{
    return sys_names_equal(scene.path, path);
}

// Returns a pointer into the static table, which stays valid; null means the scene is not a demo.
const DemoScene* find_demo_scene(const SceneEntry& scene)
{
    for (const DemoScene& demo : k_demo_scenes)
        if (scene_path_is(scene, demo.path)) return &demo;
    return nullptr;
}

// The scene's clip distances: set at entry, changed by its scripts.
float g_scene_near = k_default_near;
// scene_set_clip changes both values only as a valid pair, and scene_apply_clip copies them into
// the camera.
float g_scene_far = k_default_far;

// Runs once for each scene in a redirect chain, before that scene's start script, so each script
// starts from its own scene's reverb and music, an open area and cleared battle flags.
void reset_entry_values(const SceneEntry& scene)
{
    PlayState& ps = g_play_state;
    ps.dark_scene = 0;
    ps.water_mode = 0;
    ps.reverb_index = scene.reverb;
    ps.reverb_size = 1.0f;
    ps.music_id = scene.music;
    // Two separate random draws, each scaled by 2π, so the wind starts at a new point on each
    // entry.
    ps.wind_phase = math_rand_float(1.0f) * 2.0f * std::numbers::pi_v<float>;
    ps.wind_offset = math_rand_float(1.0f) * 2.0f * std::numbers::pi_v<float>;
    ps.wind_on = 0;
    ps.prepass_request = 0;
    ps.lamp_intensity = 0.0f;
    ps.area_min_x = ps.area_min_z = -FLT_MAX;
    ps.area_max_x = ps.area_max_z = FLT_MAX;

    // The arrival's entry value is stored here for the scene's scripts to read.
    play_flag(GF_ENTRY_VALUE) = ps.arrival.entry_value;
    for (int i : k_gf_entry_cleared)
        play_flag(i) = 0;
    for (int i = GF_ENTRY_SCRATCH_FIRST; i <= GF_ENTRY_SCRATCH_LAST; ++i)
        play_flag(i) = 0;
    // Set on every entry; settle_player hides the HUD at once if the start script cleared this
    // flag.
    play_flag(GF_HUD_SHOWN) = 1;
    // In time attack the power-ups never run out.
    if (play_flag(GF_TIME_ATTACK))
        std::fill(std::begin(ps.powerup_ticks), std::end(ps.powerup_ticks), INT32_MAX);
    // A stage's clock and its wait for the stage end start afresh: ticks counted while the last
    // stage's end faded out would end this one early.
    g_timeattack_stage_ticks = 0;
    g_timeattack_after_ticks = 0;
    // Live counts for each cast restart at zero, since the previous scene's actors are not in this
    // one.
    for (CastInfo& cast : g_castinfo)
        cast.live_count = 0;

    // Restored so clip distances set by a previous scene's scripts do not carry over; scene_enter
    // applies the values after the scripts have run.
    g_scene_near = k_default_near;
    g_scene_far = k_default_far;
}

// title_demo is set even when the window pool is full and no window is made; a null demo opens the
// title window.
void open_demo_window(const DemoScene* demo)
{
    g_play_state.title_demo = 1;
    GoWndDemo* window = obj_create<GoWndDemo>(g_pool_wnddemo);
    if (!window) return;
    if (demo)
        window->InitDemo(demo->next_path, demo->movie);
    else
        window->InitTitle();
}

// Stops the audio groups, then runs the script named after the scene folder; scene_script_path
// takes the last non-empty folder name.
void run_start_script(const SceneEntry& scene)
{
    audio_stop_groups(false);
    char name[SCRIPT_NAME_SIZE];
    scene_script_path(scene.path, name, sizeof name);
    StartScript(name, false, 0, nullptr, false);
}

// Returns whether a start script ran (not the title or a demo).
bool open_scene()
{
    PlayState& ps = g_play_state;
    // Each pass enters ps.scene_id; if its start script sets g_scene_override, the loop switches
    // to that scene, resets the entry values for it and runs its script.
    for (std::int32_t chained = 0;; ++chained) {
        const SceneEntry& scene = scn_data_scene(ps.scene_id);
        reset_entry_values(scene);
        const DemoScene* demo = find_demo_scene(scene);
        // Title and demo scenes run no start script, and the false result makes scene_enter skip
        // settle_player.
        if (demo || scene_path_is(scene, GAME_TITLE_SCENE)) {
            open_demo_window(demo);
            return false;
        }
        run_start_script(scene);
        // -1 means the script asked for no redirect; scene_enter sets it before the first pass.
        if (g_scene_override == -1) return true;
        // On the pass where chained is 64, 65 start scripts have run; a further redirect raises an
        // error naming the path of the scene asked for.
        if (chained == k_chain_limit)
            err_raise_code(E_FAIL, scn_data_scene(g_scene_override).path, k_source, k_line_chain);
        // The override is consumed and reset so the next script's redirect can be detected.
        ps.scene_id = g_scene_override;
        g_scene_override = -1;
    }
}

// The No-Fall rescue puts the player back where it entered the scene.
void return_fallen_player()
{
    PlayState& ps = g_play_state;
    // Only acts when a player exists and g_no_fall is 2; the state drops to 0 once the player has
    // been moved.
    if (!g_player || g_no_fall != 2) return;
    g_no_fall = 0;
    const D3DXVECTOR3 saved(ps.saved_position[0], ps.saved_position[1], ps.saved_position[2]);
    actor_set_position(saved, *g_player, ps.saved_facing);
    // The saved spot is zeroed after use, so a later entry cannot place the player there again.
    std::fill(std::begin(ps.saved_position), std::end(ps.saved_position), 0.0f);
    ps.saved_facing = 0.0f;
}

// Lowers each item-count flag to the difficulty's cap, so 12 becomes 9. Each equipment level above
// 2 is set to 2, the new-game recompute bit is set, and the status is updated once for every level
// that was lowered.
void cap_progress()
{
    PlayState& ps = g_play_state;
    const std::int32_t cap = scene_item_count_cap();
    for (int i = GF_ITEM_COUNT; i < GF_ITEM_COUNT_END; ++i)
        play_flag(i) = std::min(play_flag(i), cap);
    for (std::int32_t& level : ps.equip_levels) {
        if (level <= k_level_cap) continue;
        level = k_level_cap;
        ps.recompute_bits |= PLAY_RECOMPUTE_NEW_GAME;
        play_update_status();
    }
}

// A player the start script made arrives with its gauges full at once.
void bind_player_gauges()
{
    const StatusBlock& status = g_player->status;
    hud_gauge_bind(g_player->object_id, HUD_GAUGE_HP, status.hp, status.max_hp);
    hud_gauge_bind(g_player->object_id, HUD_GAUGE_MP, status.mp, status.max_mp);
}

// Order matters: a missing player is made at the arrival point first, so the No-Fall return, the
// caps and the auras below all reach the player that ends up in the scene.
void settle_player()
{
    const PlayState& ps = g_play_state;
    if (play_flag(GF_HUD_SHOWN) == 0) hud_hide_now();
    // Read before scene_create_player, so only a player the start script made counts as
    // script-made.
    const bool made_by_script = g_player != nullptr;
    // No player is made here while a script event is still running.
    if (!g_player && !script_event_running()) {
        const D3DXVECTOR3 at(ps.arrival.position[0], ps.arrival.position[1], ps.arrival.position[2]);
        scene_create_player(at, ps.arrival.facing);
    }
    return_fallen_player();
    cap_progress();
    player_ailment_auras_attach();
    player_powerup_auras_attach();
    if (made_by_script) bind_player_gauges();
}

void apply_reverb()
{
    PlayState& ps = g_play_state;
    // Needs reverb switched on and an EAX property set; reverb_applied changes only when the
    // preset was actually applied.
    if (!g_reverb || !g_eax_listener.property_set) return;
    const EaxPreset preset{static_cast<std::uint32_t>(ps.reverb_index), ps.reverb_size};
    audio_eax_apply_preset(preset, g_eax_listener);
    ps.reverb_applied = ps.reverb_index;
}

void preload_player_images()
{
    // The first scene preloads nothing.
    if (scene_path_is(scn_data_scene(g_play_state.scene_id), GAME_FIRST_SCENE)) return;
    for (int number : k_player_images)
        ani_dat_get_images(number);
    const std::int32_t set = play_flag(GF_EQUIP_SET);
    // An equipment-set flag outside 1 to 5 skips the equipment images but keeps the player's.
    if (set < 1 || set > 5) return;
    ani_dat_get_images(k_equip_images[set - 1]);
    ani_dat_get_images(k_equip_extra_images[set - 1]);
}

// With the default clip distances, the limit is 500 − 1 = 499, the biased near is 1.005 and the
// biased far is 500.015.
void scene_apply_clip()
{
    CameraState& camera = g_camera_state;
    camera.near_plane = g_scene_near;
    camera.far_plane = g_scene_far;
    camera.limit = g_scene_far - g_scene_near;
    camera.biased_near = g_scene_near + 0.005f;
    camera.biased_far = g_scene_far + 0.015f;
    renderer_update_camera();
}

} // namespace

std::int32_t scene_item_count_cap()
{
    return k_item_count_caps[scene_difficulty_index()];
}

// The negated comparisons also reject NaN, because any comparison with NaN is false. A pair such
// as (0, 100) or (10, 5) leaves the distances unchanged, and a valid pair reaches the camera at
// once.
void scene_set_clip(float near_plane, float far_plane)
{
    if (!(near_plane > 0.0f) || !(far_plane > near_plane)) return;
    g_scene_near = near_plane;
    g_scene_far = far_plane;
    scene_apply_clip();
}

HRESULT scene_enter()
{
    PlayState& ps = g_play_state;
    // Cleared before the start scripts so open_scene can detect a redirect.
    g_scene_override = -1;
    // The fade is set to run from 1 toward 0 as the scene opens.
    if (g_scene_fade_in) {
        fade_reset();
        g_fade.value = 1.0f;
        g_fade.target = 0.0f;
    }
    g_game_over = 0;
    g_world_frozen = 0;
    // A hero entering with under 1 HP gets HP and MP refilled to their maximums.
    if (ps.status.hp < 1.0f) {
        ps.status.hp = ps.status.max_hp;
        ps.status.mp = ps.status.max_mp;
    }
    if (open_scene()) settle_player();
    // Music restarts only when the scene's track, possibly changed by its scripts, differs from
    // the one playing.
    if (ps.music_id != g_bgm_playing) Bgm_Play(ps.music_id, 1);
    // An alertable 1 ms sleep, which lets queued asynchronous procedure calls on this thread run.
    SleepEx(1, TRUE);
    // A full status recompute runs after the player has been settled and capped.
    ps.recompute_bits |= PLAY_RECOMPUTE_ALL;
    play_update_status();
    scene_apply_clip();
    apply_reverb();
    preload_player_images();
    // Every path that returns reports 0 (S_OK).
    return 0;
}
