#include "object/wnd/go_wnddemo.h"

#include "core/file.h"
#include "core/sys.h"
#include "core/text.h"
#include "game/g_achievements.h"
#include "game/g_fade.h"
#include "game/g_overlay.h"
#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "game/g_scn_data.h"
#include "game/g_settings.h"
#include "game/g_sound.h"
#include "game/g_tick.h"
#include "gfx/movie.h"
#include "lowlv/audio/audio_mgr.h"
#include "lowlv/d3d/d3d_state.h"
#include "lowlv/input/input_poll.h"
#include "object/go_script_cmd_picture.h"
#include "object/obj_pools.h"
#include "platform/steam_api.h"
#include "platform/win_file.h"
#include "scenegraph/renderer.h"
#include "scenegraph/renderer_queue.h"
#include "scenegraph/resrc_mgr.h"
#include "scenegraph/texture.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <new>
#include <string>

std::uint8_t g_title_demo_active;
std::uint8_t g_title_page;
std::uint8_t g_title_view_only;
std::uint8_t g_title_records_shown;
std::uint8_t g_title_leaderboard_shown;
float g_title_records_alpha;
float g_title_leaderboard_alpha;

namespace {

constexpr const char* k_first_map_scene = "s_11\\s_1112\\";
constexpr const char* k_white_fade_scene = "s_00\\s_0000\\";
constexpr const char* k_title_picture = "data\\image\\title_000.dds";
constexpr const char* k_title_map = "data\\map\\s_00\\s_0000\\s_0000.qmo"; // a loose file on disk
constexpr const char* k_extra_difficulties_marker = "Release\\data.no";
constexpr std::uint32_t k_picture_mip_levels = 1;
constexpr std::uint32_t k_white = 0xFFFFFF;
constexpr std::uint32_t k_black = 0;
constexpr std::uint8_t k_main_row_time_attack = 2;
constexpr std::uint8_t k_main_row_after_load = 2; // the first row after "Load Game"
constexpr float k_main_menu_y = 340.0f;
constexpr float k_main_menu_y_raised = 328.0f; // room for "Time Attack" and "Achievements" both
constexpr const char* k_overlay_achievements = "Achievements";
constexpr std::int32_t k_music_fade_ms = 1500;

// The movie scenes: the file (relative to the program's folder) and its music.
struct DemoMovie {
    const char* file;
    std::int32_t music;
};
constexpr DemoMovie k_demo_movies[] = {
    {"release\\opening.avi", 34}, {"release\\im01.dt", 35}, {"release\\im02.dt", 0},
    {"release\\im03a.dt", 27},    {"release\\im03b.dt", 0}, {"release\\logo.avi", 0},
};
constexpr std::int32_t k_movie_opening = 0;
constexpr std::int32_t k_movie_logo = 5;
constexpr std::uint32_t k_prefetch_bytes = 1u << 20;
constexpr std::uint32_t k_skip_keys = 0x1001;
constexpr int k_movie_row = 10;
constexpr std::uint32_t k_movie_key = 0x05000000;
constexpr D3DCOLOR k_movie_colour = 0xFFFFFFFF;
constexpr MaterialFlags k_movie_material = 1u | MAT_ADDRESS_CLAMP; // textured, opaque

// The marker is looked for beside the program, wherever the game was started from.
bool extra_difficulties_offered()
{
    char program[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    const char* last = sys_find_last_char(program, '\\');
    if (!last) return false;
    const std::string marker_path =
        std::string(program, static_cast<std::size_t>(last + 1 - program)) + k_extra_difficulties_marker;
    File marker;
    return SUCCEEDED(marker.OpenRead(marker_path.c_str(), 0));
}

// Back from a time attack the arena list opens again, time attack still chosen and no story
// variant left over.
void restore_title_page()
{
    if (g_title_page != TITLE_PAGE_ARENA_AGAIN) {
        g_title_page = TITLE_PAGE_MAIN;
        return;
    }
    g_title_view_only = 0;
    g_title_easy = 0;
    g_title_very_easy = 0;
    g_title_leaderboard_shown = 1;
    g_title_cursor_index = k_main_row_time_attack;
    g_time_attack_mode = 1;
    std::int32_t* flags = g_play_state.game_flags;
    flags[GF_EASY] = flags[GF_VERY_EASY] = flags[GF_INFERNO] = 0;
    g_title_page = TITLE_PAGE_ARENA;
}

// The screen covers from `from`, and the scene is entered as a new arrival once it has.
void fade_to_scene(float from, std::int32_t scene_id)
{
    g_fade.value = from;
    g_fade.target = 1.0f;
    g_fade.pending_scene = scene_id;
    g_fade.arrival = {};
}

// The mesh of the title's scenery at the origin; none when the mesh pool is full.
ObjHandle<GoMesh> create_title_map()
{
    GoMesh* mesh = obj_create<GoMesh>(g_pool_mesh);
    if (!mesh) return {};
    const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    mesh->Load(k_title_map, origin, origin, D3DXVECTOR3(1.0f, 1.0f, 1.0f), 0, 0, 0, nullptr, nullptr,
               nullptr);
    return ObjHandle<GoMesh>(mesh);
}

// Reads the start of a file into the block only to warm the file cache; a file that cannot be
// opened is skipped.
void prefetch_file(const char* path, std::uint8_t* block)
{
    File file;
    if (FAILED(file.OpenRead(path, FILE_FLAG_SEQUENTIAL_SCAN))) return;
    DWORD done = 0;
    file.Read(block, k_prefetch_bytes, &done);
}

// The movie's start and its music's, only while the engine's work block is free.
void prefetch_movie(const DemoMovie& row)
{
    std::uint8_t* block = sys_lend_work_block(k_prefetch_bytes);
    if (!block) return;
    prefetch_file(row.file, block);
    if (const BgmEntry* music = row.music ? bgm_find(row.music) : nullptr) {
        char path[64];
        std::snprintf(path, sizeof path, "release\\music\\%s.ogg", music->name);
        prefetch_file(path, block);
    }
    sys_return_work_block();
}

bool movie_stopped(const Movie& movie)
{
    STREAM_STATE state = STREAMSTATE_STOP;
    return !movie.stream || FAILED(movie.stream->GetState(&state)) || state == STREAMSTATE_STOP;
}

} // namespace

GoWndDemo::GoWndDemo() : GoBase(go_next_object_id(GO_CLASS_WNDDEMO), GO_CLASS_WNDDEMO)
{
    g_play_state.title_demo = 1;
    g_title_demo_active = 1;
    audio_stop_groups(true);
    g_title_records_alpha = g_title_leaderboard_alpha = 0.0f;
    g_title_records_shown = g_title_leaderboard_shown = 0;
}

GoWndDemo::~GoWndDemo()
{
    if (title_picture) ResrcMgr::Release(RESRC_POOL_TEXTURE, title_picture);
    title_picture = nullptr;
    if (GoMesh* mesh = title_map.get()) go_kill(*mesh);
    if (player) movie_close(*player);
    delete player;
    g_title_demo_active = 0;
}

void GoWndDemo::InitTitle()
{
    mode = WNDDEMO_TITLE;
    SetNextScene(k_first_map_scene);
    title_picture = tex_load_by_name(k_title_picture, k_picture_mip_levels, D3DFMT_R5G6B5, 0, nullptr);
    restore_title_page();
    extra_difficulties = extra_difficulties_offered() ? 1 : 0;
    script_release_picture_slots();
    sys_trim_memory();
    title_map = create_title_map();
}

void GoWndDemo::InitDemo(const char* next_path, std::int32_t movie_index)
{
    mode = WNDDEMO_MOVIE;
    movie = movie_index;
    SetNextScene(next_path);
    player = movie_index >= 0 && movie_index < std::ssize(k_demo_movies) ? new (std::nothrow) Movie : nullptr;
    if (!player) {
        LeaveTitle();
        go_kill(*this);
        return;
    }
    const DemoMovie& row = k_demo_movies[movie_index];
    prefetch_movie(row);
    // A movie that cannot be played hands over at once: the screen stays covered and the next
    // scene follows on the fade's next step.
    if (FAILED(movie_open(row.file, *player))) {
        fade_to_scene(1.0f, next_scene);
        go_kill(*this);
        return;
    }
    player->stream->SetState(STREAMSTATE_RUN);
    picture_width = player->width;
    picture_height = player->height;
    texture_width = player->texture_width;
    texture_height = player->texture_height;
    Bgm_Play(row.music, 0);
}

// The logo can always be skipped, the opening once the game was played; only a key pressed
// after the movie started counts.
void GoWndDemo::RunDemo()
{
    if (leaving || g_paused) return;
    if (g_whole_tick) {
        const InputRecord& input = input_current_record();
        const bool skip_key = (input.held & k_skip_keys) != 0;
        const bool skippable = movie == k_movie_logo || (movie == k_movie_opening && g_game_first_play != 0);
        if (!skip_key)
            key_armed = 1;
        else if (key_armed && skippable)
            LeaveTitle();
        if (!player || movie_stopped(*player)) LeaveTitle();
    }
    if (g_draw_frame && player) {
        movie_check_end(*player);
        movie_update_frame(*player);
    }
    if (g_whole_tick) input_clear_record();
    if (g_draw_frame) {
        auto* item =
            reinterpret_cast<RqCallbackItem*>(rq_alloc(k_movie_row, RQ_TYPE_CALLBACK, RQ_SIZE_CALLBACK));
        if (!item) return;
        item->header.key0 = k_movie_key;
        item->header.key1 = 0;
        item->callback = &GoWndDemo::DrawDemo;
        item->user = this;
    }
}

void GoWndDemo::DrawDemo(RenderQueueItem*, void* user)
{
    const auto& demo = *static_cast<const GoWndDemo*>(user);
    if (!demo.player || demo.texture_width <= 0 || demo.texture_height <= 0) return;
    const float u = static_cast<float>(demo.picture_width) / static_cast<float>(demo.texture_width);
    const float v = static_cast<float>(demo.picture_height) / static_cast<float>(demo.texture_height);
    const float right = static_cast<float>(g_screen_size.width) - 0.5f;
    const float bottom = static_cast<float>(g_screen_size.height) - 0.5f;
    const ScreenVertex quad[4] = {
        {-0.5f, -0.5f, 0.0f, 1.0f, k_movie_colour, 0.0f, 0.0f},
        {right, -0.5f, 0.0f, 1.0f, k_movie_colour, u, 0.0f},
        {-0.5f, bottom, 0.0f, 1.0f, k_movie_colour, 0.0f, v},
        {right, bottom, 0.0f, 1.0f, k_movie_colour, u, v},
    };
    hud_draw_screen_quad(quad, demo.player->texture, k_movie_material);
}

void GoWndDemo::LeaveTitle()
{
    if (leaving) return;
    leaving = 1;
    const SceneEntry* white = scn_data_find_scene(k_white_fade_scene);
    if (white && white->number == next_scene) fade_set_colors(k_white, k_black);
    fade_to_scene(0.0f, next_scene);
}

void GoWndDemo::SetNextScene(const char* path)
{
    if (const SceneEntry* scene = scn_data_find_scene(path)) next_scene = scene->number;
}

// In the title the window holds the title's state for its menus and steps nothing of its own.
void GoWndDemo::Update()
{
    if (mode == WNDDEMO_MOVIE) RunDemo();
}

bool title_overlay_enabled()
{
    ISteamUtils* utils = SteamUtils();
    return utils && utils->IsOverlayEnabled();
}

float title_main_menu_y()
{
    return title_overlay_enabled() && g_game_clear_flag >= 1 ? k_main_menu_y_raised : k_main_menu_y;
}

void title_on_achievements(GoWndDialog&)
{
    if (ISteamFriends* friends = SteamFriends()) friends->ActivateGameOverlay(k_overlay_achievements);
    g_title_cursor_index = k_main_row_after_load + (g_game_clear_flag >= 1 ? 1 : 0);
}

std::uint8_t title_options_row()
{
    return static_cast<std::uint8_t>(k_main_row_after_load + (g_game_clear_flag >= 1 ? 1 : 0) +
                                     (title_overlay_enabled() ? 1 : 0));
}

void title_start_game()
{
    if (g_title_game_difficulty == 0 && g_title_easy && g_title_very_easy && !g_title_inferno)
        achv_unlock(ACHV_BRAM_THE_YELLOW);
    play_state_init();
    if (g_pool_wnddemo.count > 0) static_cast<GoWndDemo*>(g_pool_wnddemo.active[0])->LeaveTitle();
    audio_music_fade_out(k_music_fade_ms);
}
