// The title's two overlays: the arena list, the boards and the browser over the leaderboard
// backdrop, and the story clear times.
#include "core/text.h"
#include "game/g_game_flags.h"
#include "game/g_leaderboards.h"
#include "game/g_play_state.h"
#include "game/g_rules.h"
#include "game/g_scene.h"
#include "game/g_settings.h"
#include "game/g_ta.h"
#include "gfx/menu_sprite.h"
#include "gfx/text_bitmap.h"
#include "object/wnd/go_wnddemo.h"
#include "object/wnd/go_wndzzz_local.h"
#include "object/wnd/wnd_local.h"
#include "scenegraph/resrc_mgr.h"
#include "scenegraph/texture.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

constexpr const char* k_map_picture = "data\\menu\\Map02.dds";
// Normal, Hard, Nightmare; then the easy variants and Inferno.
constexpr const char* k_level_pictures[] = {
    "data\\image\\v110.dds", "data\\image\\v111.dds", "data\\image\\v112.dds",
    "data\\image\\v113.dds", "data\\image\\v114.dds",
};
constexpr std::int32_t k_picture_easy = 3, k_picture_inferno = 4;
constexpr std::uint32_t k_picture_mip_levels = 1;

IDirect3DTexture8* g_lboard_map;
IDirect3DTexture8* g_lboard_level_pictures[std::size(k_level_pictures)];

constexpr D3DCOLOR k_normal = 0xFFFFFFFF, k_dimmed = 0xFF808080, k_new_record = 0xFFFFE040,
                   k_cursor_row = 0xFF00FFFF;
// This is the black quad's share of the overlay alpha. At full alpha its alpha byte is 0.6 × 255 =
// 153, so the scene behind shows through.
constexpr float k_backdrop_share = 0.6f;
constexpr float k_screen_w = 640.0f, k_screen_h = 480.0f, k_map_u1 = 0.625f, k_map_v1 = 0.9375f;
// The level's picture under the lowest row any page has, clear of the time columns.
constexpr float k_level_x = 376.0f, k_level_y = 408.0f, k_level_w = 256.0f, k_level_h = 64.0f;

constexpr float k_header_y = 0.0f;
constexpr float k_label_x = 112.0f, k_rows_y = 42.0f, k_row_h = 20.0f;
constexpr float k_time_columns[TA_DIFFICULTY_COUNT] = {304.0f, 404.0f, 504.0f};
constexpr float k_heads_y = 22.0f, k_rank_x = 112.0f, k_name_x = 212.0f, k_time_head_x = 432.0f,
                k_time_right = 504.0f;
constexpr std::int32_t k_page_rows = LEADERBOARD_PAGE_ROWS;

// Scales the colour's own alpha byte instead of replacing it, after clamping alpha to 0-1. For
// example, 0xFFFFFFFF at 0.5 gives 255 × 0.5 = 127.5, which truncates to 0x7F, and the colour bits
// are kept.
D3DCOLOR at_alpha(D3DCOLOR colour, float alpha)
{
    const auto a =
        static_cast<std::uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * static_cast<float>(colour >> 24));
    return (a << 24) | (colour & 0x00FFFFFF);
}

// Row 0 sits at y 42 and each row is 20 lower, so row 3 is at 42 + 60 = 102.
float row_y(std::int32_t row)
{
    return k_rows_y + k_row_h * static_cast<float>(row);
}

// Lines past the capacity are dropped: the layouts never come near it.
class LineWriter {
public:
    LineWriter(LboardLines& out, float alpha) : m_out(out), m_alpha(alpha) { m_out.count = 0; }
    LboardLine* add(float x, float y, D3DCOLOR colour, const char* text)
    {
        // A full list returns null, which is why add_time checks the result before setting right.
        if (m_out.count >= LboardLines::k_capacity) return nullptr;
        LboardLine& line = m_out.lines[m_out.count++];
        sys_copy_string(line.text, text, sizeof line.text);
        line.x = x;
        line.y = y;
        line.colour = at_alpha(colour, m_alpha);
        line.right = false;
        return &line;
    }
    // In the middle font with the rows' labels: an empty time's dashes are spaced by the font's
    // own kerning marks, which the tiny font would print as they stand.
    void add_time(float x, float y, D3DCOLOR colour, std::int32_t ms, bool right)
    {
        char text[HUD_TIME_TEXT_SIZE];
        timeattack_format_time(ms, text, sizeof text);
        if (LboardLine* line = add(x, y, colour, text)) line->right = right;
    }

private:
    LboardLines& m_out;
    float m_alpha;
};

void header(LineWriter& lines, const char* text)
{
    char framed[sizeof LboardLine::text];
    // A title too long for the line loses its end, never the frame.
    constexpr int k_room = static_cast<int>(sizeof framed) - 5;
    // The frame "* " and " *" takes four bytes and the terminator one, leaving 72 - 5 = 67 bytes
    // for the title. %.*s cuts the title, never the closing star.
    std::snprintf(framed, sizeof framed, "* %.*s *", k_room, text);
    lines.add(k_label_x, k_header_y, k_normal, framed);
}

// The arenas with the best time of each level offered: Hard after two clears, Nightmare after
// three; the chosen level's column stands out, a time set in this run in its own colour.
void arena_lines(LineWriter& lines, bool with_times)
{
    // A g_game_clear_flag of 0 still gives one column, and a value above TA_DIFFICULTY_COUNT gives
    // no more than that many.
    const std::int32_t levels = std::clamp<std::int32_t>(g_game_clear_flag, 1, TA_DIFFICULTY_COUNT);
    for (std::int32_t arena = 0; arena < TIMEATTACK_ARENA_COUNT; ++arena) {
        lines.add(k_label_x, row_y(arena), k_normal, lboard_arena_label(arena));
        for (std::int32_t level = 0; with_times && level < levels; ++level) {
            const TimeAttackEntry& entry = g_ta_records.entries[ta_index(level, arena)];
            // A new record takes precedence over the chosen level's colour, so a fresh time in
            // another column still stands out.
            const D3DCOLOR colour = entry.new_record                   ? k_new_record
                                    : level == g_title_game_difficulty ? k_normal
                                                                       : k_dimmed;
            lines.add_time(k_time_columns[level], row_y(arena), colour,
                           static_cast<std::int32_t>(entry.best_ms), false);
        }
    }
}

// The arenas with their times; the window's own rows only while the window is there to take
// them (before it, the title's difficulty list stands where they would).
void arenas_page(LineWriter& lines, bool with_window)
{
    char title[64];
    std::snprintf(title, sizeof title, "%s - %s", "Time Attack",
                  scene_difficulty_name(g_title_game_difficulty));
    header(lines, title);
    arena_lines(lines, true);
    if (!with_window) return;
    // The extra rows follow the 16 arenas. View Leaderboards is at row 16 only when a leaderboard
    // object exists, and Cancel follows at 17, or at 16 without one.
    std::int32_t row = TIMEATTACK_ARENA_COUNT;
    if (g_leaderboards) lines.add(k_label_x, row_y(row++), k_normal, "View Leaderboards");
    lines.add(k_label_x, row_y(row), k_normal, "Cancel");
}

void boards_page(LineWriter& lines)
{
    header(lines, "Select Leaderboard");
    if (!g_title_view_only) {
        arena_lines(lines, false);
        lines.add(k_label_x, row_y(TIMEATTACK_ARENA_COUNT), k_normal, "Cancel");
        return;
    }
    // The rows step by two and row / 2 picks the title difficulty, so rows 2 and 4 name
    // difficulties 1 and 2.
    const std::int32_t cancel = lboard_story_cancel_row();
    for (std::int32_t row = lboard_story_first_row(); row < cancel; row += 2)
        lines.add(k_label_x, row_y(row), k_normal, title_difficulty(row / 2).label);
    lines.add(k_label_x, row_y(cancel), k_normal, "Cancel");
}

void board_header(LineWriter& lines)
{
    char title[sizeof LboardLine::text];
    const std::int32_t arena = g_title_time_attack_index;
    // Arena 0 and any index outside 1-15 get the boss rush board name; arenas 1-15 name their
    // boss's board at the title difficulty.
    if (g_title_view_only)
        leaderboard_story_name(title);
    else if (arena > 0 && arena < TIMEATTACK_ARENA_COUNT)
        leaderboard_time_attack_name(g_title_game_difficulty, lboard_arena_boss(arena), title);
    else
        leaderboard_boss_rush_name(g_title_game_difficulty, title);
    header(lines, title);
}

const char* board_message(const LboardRows& rows)
{
    if (rows.loading) return "Loading leaderboard...";
    const CSteamLeaderboards* board = g_leaderboards.get();
    if (!board) return "Unknown error.";
    switch (board->m_status) {
    // Reaching this message with status OK is read as an empty board rather than a failure.
    case LEADERBOARD_STATUS_OK:
        return "No leaderboard entries found.";
    case LEADERBOARD_STATUS_NOT_FOUND:
        return "Failed to find leaderboard.";
    case LEADERBOARD_STATUS_DOWNLOAD_FAILED:
        return "Failed to download scores.";
    default:
        return "Unknown error.";
    }
}

void entry_lines(LineWriter& lines, const GoWndZzz& window, std::int32_t row, D3DCOLOR colour)
{
    // Global downloads fetch only the page, starting at its first rank, so the row indexes them
    // directly. The other kinds hold the whole download and the page offsets into it: page 2, row
    // 3 reads m_rows[2 × k_page_rows + 3].
    const bool global = window.display_mode == k_ELeaderboardDataRequestGlobal;
    const LeaderboardRow& entry = g_leaderboards->m_rows[global ? row : k_page_rows * window.page + row];
    char rank[16];
    std::snprintf(rank, sizeof rank, "%d", entry.global_rank);
    lines.add(k_rank_x, row_y(row), colour, rank);
    lines.add(k_name_x, row_y(row), colour, entry.name);
    lines.add_time(k_time_right, row_y(row), colour, entry.score, true);
}

void browser_page(LineWriter& lines, const GoWndZzz& window)
{
    board_header(lines);
    lines.add(k_rank_x, k_heads_y, k_normal, "Rank");
    lines.add(k_name_x, k_heads_y, k_normal, "Name");
    lines.add(k_time_head_x, k_heads_y, k_normal, "Time");
    // lboard_row_kind decides the order of entries, message, page rows, Display Mode and Cancel;
    // this loop only labels each row.
    const LboardRows rows = lboard_rows(window);
    const std::int32_t last_page = lboard_page_count(window) - 1;
    for (std::int32_t row = 0; row < rows.count; ++row) {
        const D3DCOLOR colour = row == window.cursor ? k_cursor_row : k_normal;
        switch (lboard_row_kind(window, rows, row)) {
        case LBOARD_ROW_ENTRY:
            entry_lines(lines, window, row, colour);
            break;
        case LBOARD_ROW_MESSAGE:
            lines.add(k_label_x, row_y(row), colour, board_message(rows));
            break;
        case LBOARD_ROW_PREVIOUS:
            // Page 0's previous row reads Last Page, and the last page's next row reads First
            // Page. last_page is count - 1, which is never below 0.
            lines.add(k_label_x, row_y(row), colour, window.page == 0 ? "Last Page" : "Previous Page");
            break;
        case LBOARD_ROW_NEXT:
            lines.add(k_label_x, row_y(row), colour, window.page >= last_page ? "First Page" : "Next Page");
            break;
        case LBOARD_ROW_DISPLAY:
            lines.add(k_label_x, row_y(row), colour, "Display Mode");
            break;
        default:
            lines.add(k_label_x, row_y(row), colour, "Cancel");
            break;
        }
    }
}

void draw_lines(const LboardLines& lines)
{
    // Every line is drawn in the middle font at scale 1. A right-aligned line is measured first
    // and drawn from x minus its width; a left one starts at x itself, since its width stays 0.
    for (const LboardLine& line : std::span(lines.lines, static_cast<std::size_t>(lines.count))) {
        float width = 0.0f, height = 0.0f;
        if (line.right) text_measure_large(line.text, width, height, g_font_middle);
        text_draw_large(line.x - width, line.y, line.colour, g_font_middle, 1.0f, line.text);
    }
}

void draw_picture(IDirect3DTexture8* texture, float x, float y, float w, float h, float u1, float v1,
                  D3DCOLOR colour)
{
    SpriteRect rect;
    sprite_rect_set(rect, x, y, w, h);
    rect.texture = texture;
    rect.u1 = u1;
    rect.v1 = v1;
    rect.color = colour;
    // A null texture drops the textured bit from the material, so the quad is drawn in its colour
    // alone; the backdrop's black dimming uses this.
    rect.material = texture ? MENU_MAT_SPRITE : MENU_MAT_SPRITE & ~MENU_MAT_TEXTURED;
    sprite_rect_draw(rect);
}

// The level's picture: by the story flags the boards were chosen with in view-only, else by the
// title's choice.
std::int32_t level_picture()
{
    // Inferno is checked before easy, so it wins. Otherwise the level is clamped to 0-2, so an
    // out-of-range value still indexes one of the first three pictures.
    const bool view_only = g_title_view_only != 0;
    const std::int32_t level = view_only ? play_flag(GF_DIFFICULTY) : g_title_game_difficulty;
    if (view_only ? play_flag(GF_INFERNO) != 0 : g_title_inferno != 0) return k_picture_inferno;
    if (view_only ? (play_flag(GF_EASY) || play_flag(GF_VERY_EASY)) : (g_title_easy || g_title_very_easy))
        return k_picture_easy;
    return std::clamp<std::int32_t>(level, 0, k_picture_easy - 1);
}

void draw_backdrop(float alpha)
{
    // The layers are drawn in order: the dimming quad at 60% of the overlay alpha, the map, then
    // the level's picture in the lower right. A missing texture only leaves its own layer out.
    draw_picture(nullptr, 0.0f, 0.0f, k_screen_w, k_screen_h, 1.0f, 1.0f,
                 at_alpha(0xFF000000, alpha * k_backdrop_share));
    if (g_lboard_map)
        draw_picture(g_lboard_map, 0.0f, 0.0f, k_screen_w, k_screen_h, k_map_u1, k_map_v1,
                     at_alpha(k_normal, alpha));
    if (IDirect3DTexture8* picture = g_lboard_level_pictures[level_picture()])
        draw_picture(picture, k_level_x, k_level_y, k_level_w, k_level_h, 1.0f, 1.0f,
                     at_alpha(k_normal, alpha));
}

void release(IDirect3DTexture8*& texture)
{
    // The pointer is nulled either way, so a second release of the same slot does nothing.
    if (texture) ResrcMgr::Release(RESRC_POOL_TEXTURE, texture);
    texture = nullptr;
}

} // namespace

void lboard_copy_name(const char* name, char* out, std::size_t size)
{
    // A null name gives the empty string. The check runs per byte, so a character of several bytes
    // becomes as many '?' marks.
    sys_copy_string(out, name ? name : "", size);
    for (char* c = out; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte > 0x7E || byte == '#') *c = '?';
    }
}

void lboard_prepare()
{
    GoWndZzz* window = lboard_window();
    if (!window) return;
    if (g_title_view_only && window->mode == WNDZZZ_MODE_ARENAS) window->mode = WNDZZZ_MODE_BOARDS;
    CSteamLeaderboards* board = g_leaderboards.get();
    if (!board) return;
    // The download is requested only once the stage board is known and only while
    // download_requested is clear; setting it stops a repeat request on the next frame. Page 2
    // requests from rank 2 × k_page_rows + 1.
    if (window->mode == WNDZZZ_MODE_BROWSER && !window->download_requested && board->StageBoard() != 0) {
        // Global pages start at their first rank; the other kinds ignore it.
        const auto kind = static_cast<ELeaderboardDataRequest>(window->display_mode);
        board->DownloadEntries(kind, k_page_rows * window->page + 1);
        window->download_requested = 1;
    }
    lboard_fill_names(*board);
}

void lboard_fill_names(CSteamLeaderboards& board)
{
    if (!board.m_rows_ready || board.m_names_filled) return;
    ISteamFriends* friends = SteamFriends();
    for (LeaderboardRow& row : std::span(board.m_rows, static_cast<std::size_t>(board.m_downloaded_count))) {
        // Without the friends interface, or when no name comes back, the row's name stays as it
        // was.
        const char* name = friends ? friends->GetFriendPersonaName(CSteamID(row.user_id)) : nullptr;
        if (name) lboard_copy_name(name, row.name, sizeof row.name);
    }
    board.m_names_filled = 1;
}

void lboard_build_lines(const GoWndZzz* window, float alpha, LboardLines& out)
{
    LineWriter lines(out, alpha);
    // A null window builds the arena list without its View Leaderboards and Cancel rows. Any mode
    // other than 0 and 1 goes to the browser.
    if (!window || window->mode == WNDZZZ_MODE_ARENAS)
        arenas_page(lines, window != nullptr);
    else if (window->mode == WNDZZZ_MODE_BOARDS)
        boards_page(lines);
    else
        browser_page(lines, *window);
}

void lboard_build_ranking_lines(float alpha, LboardLines& out)
{
    LineWriter lines(out, alpha);
    header(lines, "RANKING");
    const bool extra = lboard_extra_difficulties();
    // Rows are counted only for the offered difficulties, so hidden ones leave no gaps, and every
    // time goes in the first column.
    std::int32_t row = 0;
    for (std::int32_t index = 0; index < TITLE_DIFFICULTY_COUNT; ++index) {
        if (!title_story_offered(index, extra)) continue;
        lines.add(k_label_x, row_y(row), k_normal, title_difficulty(index).label);
        lines.add_time(k_time_columns[0], row_y(row), k_normal,
                       static_cast<std::int32_t>(g_ta_story_times.entries[index].best_ms), false);
        ++row;
    }
}

void lboard_load_pictures()
{
    // Releasing first lets a second load replace the pictures without keeping the old ones.
    lboard_release_pictures();
    g_lboard_map = tex_load_by_name(k_map_picture, k_picture_mip_levels, D3DFMT_A1R5G5B5, 0, nullptr);
    for (std::size_t i = 0; i < std::size(k_level_pictures); ++i)
        g_lboard_level_pictures[i] =
            tex_load_by_name(k_level_pictures[i], k_picture_mip_levels, D3DFMT_A1R5G5B5, 0, nullptr);
}

void lboard_release_pictures()
{
    release(g_lboard_map);
    for (IDirect3DTexture8*& picture : g_lboard_level_pictures)
        release(picture);
}

void lboard_draw()
{
    // Prepare runs before the lines are built, so a view-only window is already on the boards page
    // and a finished download's names are in place for this frame.
    lboard_prepare();
    const float alpha = g_title_leaderboard_alpha;
    draw_backdrop(alpha);
    // The list holds 96 lines of over 80 bytes each and lives in static storage, off the stack;
    // the writer resets it on each build.
    static LboardLines lines;
    lboard_build_lines(lboard_window(), alpha, lines);
    draw_lines(lines);
}

void lboard_draw_ranking()
{
    static LboardLines lines;
    lboard_build_ranking_lines(g_title_records_alpha, lines);
    draw_lines(lines);
}
