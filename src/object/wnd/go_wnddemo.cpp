#include "object/wnd/go_wnddemo.h"

#include "core/file.h"
#include "core/sys.h"
#include "core/text.h"
#include "core/timer.h"
#include "game/g_achievements.h"
#include "game/g_fade.h"
#include "game/g_game_flags.h"
#include "game/g_leaderboards.h"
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
#include "object/wnd/go_wnddialog.h"
#include "object/wnd/go_wndmain2.h"
#include "object/wnd/go_wndzzz.h"
#include "platform/steam_api.h"
#include "platform/win_file.h"
#include "platform/win_window.h"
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

// The title menus: bare lists under a title that is only blanks, as wide as the longest row.
constexpr const char* k_menu_title = "<nocount>                 ";
constexpr float k_menu_x = 320.0f;
constexpr float k_difficulty_y[] = {340.0f, 340.0f, 340.0f, 320.0f, 300.0f};
constexpr float k_difficulty_y_with_boards[] = {320.0f, 320.0f, 320.0f, 300.0f, 280.0f};
constexpr std::int32_t k_difficulty_y_last = 4;
constexpr float k_time_attack_menu_y = 360.0f;
constexpr std::uint8_t k_main_row_new_game = 0;
constexpr std::uint8_t k_main_row_load_game = 1;

enum TitleDifficultyIndex : std::int32_t { VERY_EASY, EASY, NORMAL, HARD, NIGHTMARE, INFERNO };
constexpr TitleDifficulty k_difficulties[TITLE_DIFFICULTY_COUNT] = {
    {"Very Easy", 0, 1, 1, 0}, {"Easy", 0, 1, 0, 0},      {"Normal", 0, 0, 0, 0},
    {"Hard", 1, 0, 0, 0},      {"Nightmare", 2, 0, 0, 0}, {"Inferno", 2, 0, 0, 1},
};
constexpr std::int32_t k_title_map_frames = 3; // the scenery is dropped on the third drawn frame
constexpr int k_title_row = 13;
constexpr std::uint32_t k_title_key = 0x0E000000;
constexpr float k_overlay_fade = 0.05f;
constexpr float k_picture_u = 640.0f / 1024.0f;
constexpr float k_picture_v = 480.0f / 512.0f;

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
constexpr D3DCOLOR k_full_screen_colour = 0xFFFFFFFF;
constexpr MaterialFlags k_full_screen_material = 1u | MAT_ADDRESS_CLAMP; // textured, opaque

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

// The time attack chosen on the main menu: the arenas' overlay shown, no easy variant left.
void choose_time_attack()
{
    g_title_view_only = 0;
    g_title_easy = 0;
    g_title_very_easy = 0;
    g_title_leaderboard_shown = 1;
    g_title_cursor_index = k_main_row_time_attack;
    g_time_attack_mode = 1;
}

// A time attack fights without the story's variants.
void clear_story_variants()
{
    play_flag(GF_EASY) = play_flag(GF_VERY_EASY) = play_flag(GF_INFERNO) = 0;
}

// Back from a time attack the arena list opens again, time attack still chosen and no story
// variant left over.
void restore_title_page()
{
    if (g_title_page != TITLE_PAGE_ARENA_AGAIN) {
        g_title_page = TITLE_PAGE_MAIN;
        return;
    }
    choose_time_attack();
    clear_story_variants();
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

// A new choice of level and variant: a story game starts; a time attack goes on to the arenas
// with no story variant left in the play state.
template <std::int32_t Index> void title_on_difficulty(GoWndDialog&)
{
    const TitleDifficulty& chosen = k_difficulties[Index];
    g_title_game_difficulty = chosen.level;
    g_title_easy = chosen.easy;
    g_title_very_easy = chosen.very_easy;
    g_title_inferno = chosen.inferno;
    if (g_time_attack_mode != 1) {
        title_start_game();
        return;
    }
    clear_story_variants();
    g_title_page = TITLE_PAGE_ARENA;
}
constexpr void (*k_difficulty_callbacks[TITLE_DIFFICULTY_COUNT])(GoWndDialog&) = {
    &title_on_difficulty<VERY_EASY>, &title_on_difficulty<EASY>,      &title_on_difficulty<NORMAL>,
    &title_on_difficulty<HARD>,      &title_on_difficulty<NIGHTMARE>, &title_on_difficulty<INFERNO>,
};

// Time attack fights the arenas at Normal, then Hard after two clears and Nightmare after three.
bool time_attack_offered(std::int32_t index)
{
    return index == NORMAL || (index == HARD && g_game_clear_flag >= 2) ||
           (index == NIGHTMARE && g_game_clear_flag >= 3);
}

void title_on_new_game(GoWndDialog&)
{
    g_title_cursor_index = k_main_row_new_game;
    g_time_attack_mode = 0;
    g_title_page = TITLE_PAGE_DIFFICULTY;
    g_title_records_shown = 1;
}

bool menu_window_open()
{
    return g_pool_wndmain2.count > 0 || g_pool_wndshop2.count > 0;
}

// The camp menu's title screens open over the title; the menus wait until they close.
void open_main_window(std::int32_t mode)
{
    if (menu_window_open()) return;
    if (GoWndMain2* window = obj_create<GoWndMain2>(g_pool_wndmain2)) window->Open(mode);
}

void title_on_time_attack(GoWndDialog&)
{
    choose_time_attack();
    g_title_page = TITLE_PAGE_DIFFICULTY;
}

void title_on_view_leaderboards(GoWndDialog&)
{
    g_title_leaderboard_shown = 1;
    g_title_records_shown = 0;
    g_title_cursor_index = k_main_row_time_attack;
    g_time_attack_mode = 0;
    g_title_page = TITLE_PAGE_ARENA;
    g_title_view_only = 1;
}

// A loaded game is a story: a time attack chosen and cancelled earlier does not carry into it.
void title_on_load_game(GoWndDialog&)
{
    g_title_cursor_index = k_main_row_load_game;
    g_time_attack_mode = 0;
    open_main_window(MAIN2_MODE_TITLE_LOAD);
}

void title_on_options(GoWndDialog&)
{
    g_title_cursor_index = title_options_row();
    open_main_window(MAIN2_MODE_TITLE_OPTIONS);
}

void title_on_exit(GoWndDialog&)
{
    PostMessageA(g_window_origin.window, WM_CLOSE, 0, 0);
}

void title_on_cancel(GoWndDialog&)
{
    g_title_page = TITLE_PAGE_MAIN;
    g_title_records_shown = g_title_leaderboard_shown = 0;
}

// A bare list under the blank title; null when the dialog pool is full.
GoWndDialog* open_menu(float y)
{
    GoWndDialog* dialog = obj_create<GoWndDialog>(g_pool_wnddialog);
    if (!dialog) return nullptr;
    dialog->Setup(k_menu_title, D3DXVECTOR2(k_menu_x, y), false);
    dialog->no_box = 1;
    return dialog;
}

void show_menu(GoWndDialog& dialog, std::int32_t cursor)
{
    dialog.Layout();
    dialog.Activate();
    dialog.cursor = cursor;
}

// More clears raise the story list to make room for its longer rows, and "View Leaderboards" for
// one more; any byte the ini held stays in the table.
float difficulty_menu_y(bool extra_difficulties)
{
    if (g_time_attack_mode == 1) return k_time_attack_menu_y;
    std::int32_t k = std::min<std::int32_t>(g_game_clear_flag, 2);
    if (extra_difficulties) k += g_game_clear_flag_nightmare + 1;
    const float* table = g_leaderboards ? k_difficulty_y_with_boards : k_difficulty_y;
    return table[std::clamp(k, 0, k_difficulty_y_last)];
}

void open_difficulty_menu(bool extra_difficulties)
{
    GoWndDialog* dialog = open_menu(difficulty_menu_y(extra_difficulties));
    if (!dialog) return;
    const bool time_attack = g_time_attack_mode == 1;
    for (std::int32_t index = 0; index < TITLE_DIFFICULTY_COUNT; ++index) {
        const bool offered =
            time_attack ? time_attack_offered(index) : title_story_offered(index, extra_difficulties);
        if (offered) dialog->AddItem(k_difficulties[index].label, k_difficulty_callbacks[index]);
    }
    if (!time_attack && g_leaderboards) dialog->AddItem("View Leaderboards", title_on_view_leaderboards);
    dialog->AddItem("Cancel", title_on_cancel);
    dialog->cancel_item = dialog->count - 1;
    show_menu(*dialog, g_title_game_difficulty + 1);
}

void open_main_menu()
{
    g_title_records_shown = g_title_leaderboard_shown = 0;
    GoWndDialog* dialog = open_menu(title_main_menu_y());
    if (!dialog) return;
    dialog->AddItem("New Game", title_on_new_game);
    dialog->AddItem("Load Game", title_on_load_game);
    if (g_game_clear_flag >= 1) dialog->AddItem("Time Attack", title_on_time_attack);
    if (title_overlay_enabled()) dialog->AddItem("Achievements", title_on_achievements);
    dialog->AddItem("Options", title_on_options);
    dialog->AddItem("Exit", title_on_exit);
    show_menu(*dialog, g_title_cursor_index + 1);
}

// One arena window at a time; a full pool tries again on the next tick.
void open_arena_window()
{
    if (g_pool_wndzzz.count > 0) return;
    if (GoWndZzz* window = obj_create<GoWndZzz>(g_pool_wndzzz)) window->Init();
}

// The window's drawing as a callback item of the row.
void queue_drawing(int row, std::uint32_t key, void (*draw)(RenderQueueItem*, void*), GoWndDemo& demo)
{
    auto* item = reinterpret_cast<RqCallbackItem*>(rq_alloc(row, RQ_TYPE_CALLBACK, RQ_SIZE_CALLBACK));
    if (!item) return;
    item->header.key0 = key;
    item->header.key1 = 0;
    item->callback = draw;
    item->user = &demo;
}

// The picture in the corner of its texture, up to u and v, over the whole back buffer.
void draw_full_screen(IDirect3DTexture8* texture, float u, float v)
{
    const float right = static_cast<float>(g_screen_size.width) - 0.5f;
    const float bottom = static_cast<float>(g_screen_size.height) - 0.5f;
    const ScreenVertex quad[4] = {
        {-0.5f, -0.5f, 0.0f, 1.0f, k_full_screen_colour, 0.0f, 0.0f},
        {right, -0.5f, 0.0f, 1.0f, k_full_screen_colour, u, 0.0f},
        {-0.5f, bottom, 0.0f, 1.0f, k_full_screen_colour, 0.0f, v},
        {right, bottom, 0.0f, 1.0f, k_full_screen_colour, u, v},
    };
    hud_draw_screen_quad(quad, texture, k_full_screen_material);
}

float toward(float alpha, bool shown)
{
    const float step = k_overlay_fade * g_frame_step;
    return shown ? std::min(alpha + step, 1.0f) : std::max(alpha - step, 0.0f);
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
    lboard_release_pictures();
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
    lboard_load_pictures();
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
    if (g_draw_frame) queue_drawing(k_movie_row, k_movie_key, &GoWndDemo::DrawDemo, *this);
}

void GoWndDemo::DrawDemo(RenderQueueItem*, void* user)
{
    const auto& demo = *static_cast<const GoWndDemo*>(user);
    if (!demo.player || demo.texture_width <= 0 || demo.texture_height <= 0) return;
    const float u = static_cast<float>(demo.picture_width) / static_cast<float>(demo.texture_width);
    const float v = static_cast<float>(demo.picture_height) / static_cast<float>(demo.texture_height);
    draw_full_screen(demo.player->texture, u, v);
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

void GoWndDemo::Update()
{
    if (mode == WNDDEMO_MOVIE)
        RunDemo();
    else
        RunTitle();
}

// The page's menu is built again whenever none is open, the screen is uncovered and the camp menu
// is closed.
void GoWndDemo::RunTitle()
{
    const bool quiet = g_pool_wnddialog.count == 0 && !menu_window_open();
    if (!leaving && !g_paused && g_whole_tick && script_fade_done() && quiet) {
        if (g_title_page == TITLE_PAGE_DIFFICULTY)
            open_difficulty_menu(extra_difficulties != 0);
        else if (g_title_page == TITLE_PAGE_MAIN)
            open_main_menu();
        else if (g_title_page == TITLE_PAGE_ARENA)
            open_arena_window();
    }
    if (!g_draw_frame) return;
    if (++drawn_frames >= k_title_map_frames) {
        if (GoMesh* mesh = title_map.get()) go_kill(*mesh);
        title_map = {};
    }
    queue_drawing(k_title_row, k_title_key, &GoWndDemo::DrawTitle, *this);
}

// The picture, a 640 x 480 image in the corner of its texture, over the whole back buffer.
void GoWndDemo::DrawTitle(RenderQueueItem*, void* user)
{
    const auto& demo = *static_cast<const GoWndDemo*>(user);
    if (demo.title_picture) draw_full_screen(demo.title_picture, k_picture_u, k_picture_v);
    g_title_leaderboard_alpha = toward(g_title_leaderboard_alpha, g_title_leaderboard_shown != 0);
    g_title_records_alpha = toward(g_title_records_alpha, g_title_records_shown != 0);
    if (g_title_leaderboard_alpha > 0.0f) lboard_draw();
    if (g_title_records_alpha > 0.0f) lboard_draw_ranking();
}

const TitleDifficulty& title_difficulty(std::int32_t index)
{
    return k_difficulties[std::clamp(index, 0, TITLE_DIFFICULTY_COUNT - 1)];
}

bool title_story_offered(std::int32_t index, bool extra_difficulties)
{
    const bool nightmare = g_game_clear_flag >= 2;
    switch (index) {
    case VERY_EASY:
        return extra_difficulties;
    case EASY:
    case NORMAL:
        return true;
    case HARD:
        return g_game_clear_flag >= 1;
    case NIGHTMARE:
        return nightmare;
    case INFERNO:
        return extra_difficulties && nightmare && g_game_clear_flag_nightmare == 1;
    default:
        return false;
    }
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

void title_reset_choices()
{
    g_title_page = TITLE_PAGE_MAIN;
    g_time_attack_mode = 0;
    g_title_view_only = 0;
}

void title_start_game()
{
    if (g_title_game_difficulty == 0 && g_title_easy && g_title_very_easy && !g_title_inferno)
        achv_unlock(ACHV_BRAM_THE_YELLOW);
    play_state_init();
    if (g_pool_wnddemo.count > 0) static_cast<GoWndDemo*>(g_pool_wnddemo.active[0])->LeaveTitle();
    audio_music_fade_out(k_music_fade_ms);
}
