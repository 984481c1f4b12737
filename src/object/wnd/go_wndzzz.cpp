/*
 * Runs the title screen's time-attack menu and its leaderboard browser as one window with three
 * modes: the arena list (start an arena, open the boards, or cancel), the board list (an arena's
 * board, or in view-only a story difficulty's board), and the browser of one board's rows. Every
 * mode's rows are rebuilt on each use by lboard_rows and typed by lboard_row_kind, so input
 * handling, pointer hit tests and drawing agree on the same layout. Update reads input only on
 * whole ticks and sends decisions through decide and back, which change the mode, the page and the
 * title globals. Board lookups go through the shared g_leaderboards object, whose status and
 * downloaded rows the browser reads.
 */
#include "object/wnd/go_wndzzz.h"

#include "core/text.h"
#include "game/g_game_flags.h"
#include "game/g_image_table.h"
#include "game/g_leaderboards.h"
#include "game/g_overlay.h"
#include "game/g_play_state.h"
#include "game/g_pointer.h"
#include "game/g_rules.h"
#include "game/g_scn_data.h"
#include "game/g_settings.h"
#include "game/g_tick.h"
#include "lowlv/input/input_poll.h"
#include "object/obj_pools.h"
#include "object/wnd/go_wnd.h"
#include "object/wnd/go_wnddemo.h"
#include "object/wnd/go_wndzzz_local.h"
#include "object/wnd/wnd_local.h"
#include "platform/steam_api.h"

#include <algorithm>
#include <cstdio>

namespace {

// One time-attack arena: its menu label, the scene started for it, and the boss name that forms
// its board name.
struct Arena {
    const char* label;
    const char* scene;
    const char* boss; // the board's boss name
};
// Arena 0 is the boss rush; timeattack_find_board names its board differently from the others.
constexpr Arena k_arenas[TIMEATTACK_ARENA_COUNT] = {
    {"Boss Rush", "s_20\\s_2199\\", "Boss Rush"},
    {"Pomrel 1", "s_20\\s_2199\\", "Pomrel 1"},
    {"Brisanne", "s_20\\s_2099\\", "Brisanne"},
    {"Oswinde 1", "s_33\\s_3399\\", "Oswinde 1"},
    {"Fesker", "s_35\\s_3599\\", "Fesker"},
    {"Tormol", "s_36\\s_3699\\", "Tormol"},
    {"Quenhallo", "s_25\\s_2599\\", "Quenhallo"},
    {"Bexwan", "s_40\\s_4099\\", "Bexwan"},
    {"Ormundy", "s_45\\s_4599\\", "Ormundy"},
    {"Death Wyvorn", "s_50\\s_5099\\", "Death Wyvorn"},
    {"D.O.Brennakolt", "s_50\\s_5199\\", "Drummet Ozz Brennakolt"},
    {"Kelmathe", "s_53\\s_5399\\", "Kelmathe"},
    {"Oswinde 2", "s_55\\s_5599\\", "Oswinde 2"},
    {"Pomrel 2", "s_60\\s_6099\\", "Pomrel 2"},
    {"Vestrel", "s_61\\s_6199\\", "Vestrel"},
    {"Morthane", "s_62\\s_6299\\", "Morthane"},
};
// Only present when g_leaderboards exists; lboard_rows then adds this row before Cancel.
constexpr std::int32_t k_row_view = TIMEATTACK_ARENA_COUNT; // "View Leaderboards" in the arena list
constexpr std::int32_t k_page_rows = LEADERBOARD_PAGE_ROWS;
constexpr std::int32_t k_display_modes = 3;
constexpr std::int32_t k_sound_back = 1;
constexpr std::uint32_t k_decide = INPUT_DECIDE | INPUT_CLICK;

// View-only's boards: the story difficulties on even rows, "Cancel" after the last one offered.
constexpr std::int32_t k_story_row_step = 2;
// Rows 0 to 12 in steps of two; lboard_story_cancel_row drops two rows for each difficulty not yet
// open.
constexpr std::int32_t k_story_rows_all = 12;

constexpr float k_pointer_x = 124.0f, k_pointer_w = 400.0f, k_pointer_y = 64.0f, k_row_h = 20.0f;
constexpr float k_mark_x = 91.5f, k_mark_y = 41.5f, k_mark_size = 16.0f;
constexpr MaterialFlags k_mark_material = 0x40C1;
constexpr std::uint32_t k_mark_key = 0x04000000;

bool view_only_boards(const GoWndZzz& window)
{
    return window.mode == WNDZZZ_MODE_BOARDS && g_title_view_only;
}

// Browser layout: the entries or one message line, then Previous and Next when the board spans
// pages, then the display-mode row and Cancel. Rows stay loading until the board is staged, this
// page's download was asked for and its rows arrived. Example with 10 rows a page: 25 entries on
// page 2 give min(25 - 20, 10) = 5 entries, and count = 5 + 2 + 2 = 9.
LboardRows browser_rows(const GoWndZzz& window)
{
    LboardRows rows;
    const CSteamLeaderboards* board = g_leaderboards.get();
    const bool failed = !board || board->m_status != LEADERBOARD_STATUS_OK;
    rows.loading =
        !failed && (board->StageBoard() == 0 || !window.download_requested || !board->m_rows_ready);
    if (!failed && !rows.loading) {
        const bool global = window.display_mode == k_ELeaderboardDataRequestGlobal;
        const std::int32_t n = global ? board->m_total_entries : board->m_downloaded_count;
        std::int32_t m = std::min(n - k_page_rows * window.page, k_page_rows);
        // A Global page holds only what its download brought, whatever the board's size.
        if (global) m = std::min(m, board->m_downloaded_count);
        rows.entries = std::max(m, 0);
        // Previous and Next only appear when there is more than one page.
        rows.pages = n > k_page_rows;
        rows.message = n <= 0;
    } else {
        rows.message = true;
    }
    rows.count = (rows.message ? 1 : rows.entries) + (rows.pages ? 2 : 0) + 2;
    return rows;
}

// ---- Decisions --------------------------------------------------------------------------------
void leave(GoWndZzz& window)
{
    // In view-only the title globals go back to the title's difficulty cursor with records shown.
    g_title_page = TITLE_PAGE_DIFFICULTY;
    if (g_title_view_only) {
        g_title_cursor_index = 1;
        g_title_leaderboard_shown = 0;
        g_title_records_shown = 1;
    }
    go_kill(window);
}

// Cancel steps back one mode: the browser returns to the board it showed, the board list returns
// to the View row, and anything else (the arena list, or view-only's board list) leaves the
// window.
void back(GoWndZzz& window)
{
    menu_sound(k_sound_back);
    if (window.mode == WNDZZZ_MODE_BROWSER) {
        window.mode = WNDZZZ_MODE_BOARDS;
        window.cursor = g_title_time_attack_index;
    } else if (window.mode == WNDZZZ_MODE_BOARDS && !g_title_view_only) {
        window.mode = WNDZZZ_MODE_ARENAS;
        window.cursor = k_row_view;
    } else {
        leave(window);
    }
}

// The page's rows are asked for again from the top of the cursor.
void show_page(GoWndZzz& window, std::int32_t page)
{
    // Clearing download_requested keeps the page loading until its download is asked for again.
    window.page = page;
    window.download_requested = 0;
    window.cursor = 0;
}

// The demo window, when there is one, is told the arena's scene before the game starts; the window
// then dies.
void start_arena(GoWndZzz& window, std::int32_t arena)
{
    g_title_time_attack_index = static_cast<std::uint8_t>(arena);
    g_title_page = TITLE_PAGE_ARENA_AGAIN;
    if (g_pool_wnddemo.count > 0)
        static_cast<GoWndDemo*>(g_pool_wnddemo.active[0])->SetNextScene(k_arenas[arena].scene);
    timeattack_clear_new_flags();
    title_start_game();
    go_kill(window);
}

// In view-only the row is a story difficulty at row / 2, and its play flags are set before the
// lookup so the story board name matches it. The row itself is stored as the index, so back puts
// the cursor on it again.
void open_board(GoWndZzz& window, std::int32_t row)
{
    if (g_title_view_only) {
        const TitleDifficulty& story = title_difficulty(row / k_story_row_step);
        play_flag(GF_DIFFICULTY) = story.level;
        play_flag(GF_EASY) = story.easy;
        play_flag(GF_VERY_EASY) = story.very_easy;
        play_flag(GF_INFERNO) = story.inferno;
    }
    g_title_time_attack_index = static_cast<std::uint8_t>(row);
    window.mode = WNDZZZ_MODE_BROWSER;
    show_page(window, 0);
    lboard_find_board(window);
}

// Without overlay support the choice is refused with its sound. A Global page holds only its own
// download, so the row indexes the rows directly; other modes hold every downloaded entry, so the
// page's offset is added.
void open_profile(const GoWndZzz& window, std::int32_t row)
{
    ISteamUtils* utils = SteamUtils();
    ISteamFriends* friends = SteamFriends();
    if (!utils || !friends || !utils->IsOverlayEnabled()) {
        menu_sound(MENU_SOUND_REFUSED);
        return;
    }
    menu_sound(MENU_SOUND_DECIDE);
    const bool global = window.display_mode == k_ELeaderboardDataRequestGlobal;
    const std::int32_t entry = global ? row : k_page_rows * window.page + row;
    friends->ActivateGameOverlayToUser("steamid", CSteamID(g_leaderboards->m_rows[entry].user_id));
}

// Deciding the message line of a failed board tries again: the lookup, or the page.
void retry(GoWndZzz& window)
{
    menu_sound(MENU_SOUND_DECIDE);
    show_page(window, 0);
    // A board that was not found is looked up again; otherwise only the page's download is asked
    // for again.
    if (g_leaderboards && g_leaderboards->m_status == LEADERBOARD_STATUS_NOT_FOUND) lboard_find_board(window);
}

void decide(GoWndZzz& window)
{
    const LboardRows rows = lboard_rows(window);
    // Until the page's rows are there, nothing on the page can be chosen.
    if (window.mode == WNDZZZ_MODE_BROWSER && rows.loading) return;
    const std::int32_t row = window.cursor;
    switch (lboard_row_kind(window, rows, row)) {
    case LBOARD_ROW_ARENA:
        menu_sound(MENU_SOUND_DECIDE);
        if (window.mode == WNDZZZ_MODE_ARENAS)
            start_arena(window, row);
        else
            open_board(window, row);
        return;
    case LBOARD_ROW_VIEW:
        menu_sound(MENU_SOUND_DECIDE);
        window.mode = WNDZZZ_MODE_BOARDS;
        window.cursor = 0;
        return;
    case LBOARD_ROW_ENTRY:
        open_profile(window, row);
        return;
    case LBOARD_ROW_MESSAGE:
        retry(window);
        return;
    case LBOARD_ROW_PREVIOUS:
    case LBOARD_ROW_NEXT: {
        menu_sound(MENU_SOUND_DECIDE);
        // Pages wrap, so Previous on the first page goes to the last.
        const std::int32_t step = lboard_row_kind(window, rows, row) == LBOARD_ROW_NEXT ? 1 : -1;
        show_page(window, menu_wrap(window.page, step, lboard_page_count(window)));
        return;
    }
    case LBOARD_ROW_DISPLAY:
        menu_sound(MENU_SOUND_DECIDE);
        // Cycles the three display modes and restarts at page 0, since each mode downloads
        // different rows.
        window.display_mode = menu_wrap(window.display_mode, 1, k_display_modes);
        show_page(window, 0);
        return;
    case LBOARD_ROW_CANCEL:
    // A row that cannot be chosen, or no row under the cursor, acts like Cancel.
    case LBOARD_ROW_NONE:
        back(window);
        return;
    }
}

// Steps wrap through the rows; view-only's boards step over the odd rows.
void step_cursor(GoWndZzz& window, std::int32_t step, const LboardRows& rows)
{
    if (step == 0) return;
    menu_sound(MENU_SOUND_CURSOR);
    // The story rows are mapped to slots of two rows. Example: first row 2 and Cancel row 6 give
    // first = 1 and count = 3; from row 4, slot 1 steps to slot 2 and the cursor lands on row 6.
    if (view_only_boards(window)) {
        const std::int32_t first = lboard_story_first_row() / k_story_row_step;
        const std::int32_t count = lboard_story_cancel_row() / k_story_row_step + 1 - first;
        const std::int32_t at =
            window.cursor < 0 ? (step > 0 ? count - 1 : 0) : window.cursor / k_story_row_step - first;
        window.cursor = (menu_wrap(at, step, count) + first) * k_story_row_step;
        return;
    }
    // A cursor of -1 (the pointer off every row) counts from the last row on a step forward and
    // from the first on a step back.
    const std::int32_t at = window.cursor < 0 ? (step > 0 ? rows.count - 1 : 0) : window.cursor;
    window.cursor = menu_wrap(at, step, rows.count);
}

} // namespace

// ---- Rows ---------------------------------------------------------------------------------------
LboardRows lboard_rows(const GoWndZzz& window)
{
    LboardRows rows;
    switch (window.mode) {
    case WNDZZZ_MODE_ARENAS:
        // The arenas, the View row only when leaderboards exist, then Cancel.
        rows.count = TIMEATTACK_ARENA_COUNT + (g_leaderboards ? 1 : 0) + 1;
        break;
    case WNDZZZ_MODE_BOARDS:
        // In view-only the count runs through the Cancel row, so the odd rows between the story
        // rows count too.
        rows.count = (g_title_view_only ? lboard_story_cancel_row() : TIMEATTACK_ARENA_COUNT) + 1;
        break;
    case WNDZZZ_MODE_BROWSER:
        rows = browser_rows(window);
        break;
    }
    return rows;
}

LboardRowKind lboard_row_kind(const GoWndZzz& window, const LboardRows& rows, std::int32_t row)
{
    // The last row is always Cancel in every mode.
    if (row < 0 || row >= rows.count) return LBOARD_ROW_NONE;
    if (row == rows.count - 1) return LBOARD_ROW_CANCEL;
    if (window.mode == WNDZZZ_MODE_ARENAS)
        return row < TIMEATTACK_ARENA_COUNT ? LBOARD_ROW_ARENA : LBOARD_ROW_VIEW;
    if (window.mode == WNDZZZ_MODE_BOARDS) {
        if (!g_title_view_only) return LBOARD_ROW_ARENA;
        // Odd rows and the easiest rows hidden without the extra difficulties cannot be chosen.
        return row % k_story_row_step == 0 && row >= lboard_story_first_row() ? LBOARD_ROW_ARENA
                                                                              : LBOARD_ROW_NONE;
    }
    const std::int32_t listed = rows.message ? 1 : rows.entries;
    if (row < listed) return rows.message ? LBOARD_ROW_MESSAGE : LBOARD_ROW_ENTRY;
    row -= listed;
    if (rows.pages && row < 2) return row == 0 ? LBOARD_ROW_PREVIOUS : LBOARD_ROW_NEXT;
    return LBOARD_ROW_DISPLAY;
}

// Maps a screen point to a row 400 wide from x 124, each row 20 high from y 64. Example: y = 110
// gives dy = 46 and row 2. Points outside, or over a row that cannot be chosen, give -1.
std::int32_t lboard_pointer_row(const GoWndZzz& window, std::int32_t x, std::int32_t y)
{
    const float dx = static_cast<float>(x) - k_pointer_x;
    const float dy = static_cast<float>(y) - k_pointer_y;
    const LboardRows rows = lboard_rows(window);
    if (dx < 0.0f || dx >= k_pointer_w || dy < 0.0f || dy >= k_row_h * static_cast<float>(rows.count))
        return -1;
    const auto row = static_cast<std::int32_t>(dy / k_row_h);
    return lboard_row_kind(window, rows, row) == LBOARD_ROW_NONE ? -1 : row;
}

std::int32_t lboard_page_count(const GoWndZzz& window)
{
    const CSteamLeaderboards* board = g_leaderboards.get();
    if (!board) return 1;
    const bool global = window.display_mode == k_ELeaderboardDataRequestGlobal;
    const std::int32_t n = global ? board->m_total_entries : board->m_downloaded_count;
    // Example with 10 rows a page: 0 entries give 1 page, 10 give 1 and 11 give 2.
    return std::max(n - 1, 0) / k_page_rows + 1;
}

// In the arena list the lookup is always arena 0; elsewhere it uses the stored arena index.
void lboard_find_board(const GoWndZzz& window)
{
    if (!g_title_view_only) {
        timeattack_find_board(window.mode == WNDZZZ_MODE_ARENAS ? 0 : g_title_time_attack_index);
        return;
    }
    if (!g_leaderboards) return;
    char name[k_cchLeaderboardNameMax];
    leaderboard_story_name(name);
    g_leaderboards->FindStageBoard(name);
}

// ---- The window ---------------------------------------------------------------------------------
void GoWndZzz::Init()
{
    // An out-of-range stored arena puts the cursor on the first arena; view-only starts on the
    // first story row offered.
    mode = WNDZZZ_MODE_ARENAS;
    const std::int32_t arena =
        g_title_time_attack_index < TIMEATTACK_ARENA_COUNT ? g_title_time_attack_index : 0;
    cursor = g_title_view_only ? lboard_story_first_row() : arena;
}

void GoWndZzz::Update()
{
    // Input is read only on whole ticks. A moved pointer sets the cursor first, even to -1. Cancel
    // outranks decide when both are pressed.
    if (g_whole_tick) {
        const InputRecord& input = input_current_record();
        if (g_pointer_moved) cursor = lboard_pointer_row(*this, input.cursor_x, input.cursor_y);
        step_cursor(*this, input.step_y, lboard_rows(*this));
        if (input.pressed & INPUT_CANCEL)
            back(*this);
        else if (input.pressed & k_decide)
            decide(*this);
        input_clear_record();
    }
    // The mark is not queued while no row is under the cursor.
    if (g_draw_frame && cursor != -1) hud_queue_layer(k_mark_key, &GoWndZzz::Draw, this);
}

void GoWndZzz::Draw(RenderQueueItem*, void* user)
{
    const auto& window = *static_cast<const GoWndZzz*>(user);
    SpriteRect mark;
    // The mark sits beside the cursor's row; for example, row 3 puts its top at 20 * 3 + 41.5 =
    // 101.5.
    sprite_rect_set(mark, k_mark_x, k_row_h * static_cast<float>(window.cursor) + k_mark_y, k_mark_size,
                    k_mark_size);
    mark.texture = g_texture_handles[IMAGE_TABLE_MENU_CURSOR];
    mark.material = k_mark_material;
    sprite_rect_draw(mark);
}

// ---- Arenas and times ---------------------------------------------------------------------------
std::int32_t timeattack_arena_scene(std::int32_t arena)
{
    // Gives -1 for an index out of range or a scene path the scene data does not hold.
    if (arena < 0 || arena >= TIMEATTACK_ARENA_COUNT) return -1;
    const SceneEntry* scene = scn_data_find_scene(k_arenas[arena].scene);
    return scene ? scene->number : -1;
}

void timeattack_find_board(std::int32_t arena)
{
    if (!g_leaderboards || arena < 0 || arena >= TIMEATTACK_ARENA_COUNT) return;
    char name[k_cchLeaderboardNameMax];
    if (arena == 0)
        leaderboard_boss_rush_name(g_title_game_difficulty, name);
    else
        leaderboard_time_attack_name(g_title_game_difficulty, k_arenas[arena].boss, name);
    g_leaderboards->FindStageBoard(name);
}

// Times of zero or less show the placeholder. Example: 3723004 ms gives "1:02:03:004", and 65432
// ms gives "01:05:432"; hours stop at 9999.
void timeattack_format_time(std::int32_t ms, char* out, std::size_t size)
{
    if (ms <= 0) {
        sys_copy_string(out, HUD_TIME_PLACEHOLDER, size);
        return;
    }
    const std::int32_t hours = std::min(ms / 3600000, 9999);
    const std::int32_t minutes = ms / 60000 % 60, seconds = ms / 1000 % 60, millis = ms % 1000;
    if (hours > 0)
        std::snprintf(out, size, "%d:%02d:%02d:%03d", hours, minutes, seconds, millis);
    else
        std::snprintf(out, size, "%02d:%02d:%03d", minutes, seconds, millis);
}

// The arena must lie in 0 to TIMEATTACK_ARENA_COUNT - 1; the lookup does not check it.
const char* lboard_arena_label(std::int32_t arena)
{
    return k_arenas[arena].label;
}

const char* lboard_arena_boss(std::int32_t arena)
{
    return k_arenas[arena].boss;
}

// False while no demo window exists.
bool lboard_extra_difficulties()
{
    return g_pool_wnddemo.count > 0 &&
           static_cast<const GoWndDemo*>(g_pool_wnddemo.active[0])->extra_difficulties;
}

std::int32_t lboard_story_first_row()
{
    return lboard_extra_difficulties() ? 0 : k_story_row_step;
}

// Example: a clear flag of 0 and no nightmare clear give 12 - 2 - 2 - 2 = 6, so rows 2 and 4 are
// offered and row 6 is Cancel.
std::int32_t lboard_story_cancel_row()
{
    std::int32_t row = k_story_rows_all;
    if (g_game_clear_flag == 0) row -= k_story_row_step;
    if (g_game_clear_flag < 2) row -= k_story_row_step;
    if (!(lboard_extra_difficulties() && g_game_clear_flag_nightmare)) row -= k_story_row_step;
    return row;
}

// Gives null when no window exists or the one in the pool is already dead.
GoWndZzz* lboard_window()
{
    if (g_pool_wndzzz.count == 0) return nullptr;
    auto* window = static_cast<GoWndZzz*>(g_pool_wndzzz.active[0]);
    return window->flags & GO_FLAG_DEAD ? nullptr : window;
}
