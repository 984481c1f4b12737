// The arena list's and the browser's rows and the overlays' lines, shared by the window, its
// overlays and the family's tests.
#pragma once

#include "game/g_leaderboards.h"
#include "object/wnd/go_wndzzz.h"
#include "platform/d3d8.h"

#include <cstddef>
#include <cstdint>

// The rows of the window's mode: the browser's entry rows first, or its message line, then the
// page rows when the board has more than a page, then "Display Mode"; "Cancel" is always last.
struct LboardRows {
    std::int32_t entries = 0;
    bool message = false; // no entries, an error, or the rows still to come
    bool loading = false; // the board is looked up or the page's rows are pending
    bool pages = false;
    std::int32_t count = 0;
};
LboardRows lboard_rows(const GoWndZzz& window);

enum LboardRowKind : std::int32_t {
    LBOARD_ROW_ARENA,   // modes 0 and 1: an arena, or a story difficulty in view-only
    LBOARD_ROW_VIEW,    // mode 0: "View Leaderboards"
    LBOARD_ROW_ENTRY,   // mode 2
    LBOARD_ROW_MESSAGE, // mode 2
    LBOARD_ROW_PREVIOUS,
    LBOARD_ROW_NEXT,
    LBOARD_ROW_DISPLAY,
    LBOARD_ROW_CANCEL,
    LBOARD_ROW_NONE, // a row view-only steps over, or no row
};
LboardRowKind lboard_row_kind(const GoWndZzz& window, const LboardRows& rows, std::int32_t row);

// The row under the pointer: x from 124 for 400, y from 64 in rows of 20; -1 off the rows.
std::int32_t lboard_pointer_row(const GoWndZzz& window, std::int32_t x, std::int32_t y);

// The arena table's label and board boss name of an index 0-15.
const char* lboard_arena_label(std::int32_t arena);
const char* lboard_arena_boss(std::int32_t arena);
// View-only's boards: the first row offered and the "Cancel" row (title_difficulty (row / 2)).
std::int32_t lboard_story_first_row();
std::int32_t lboard_story_cancel_row();
// The title offers the two extra difficulties.
bool lboard_extra_difficulties();
// The living window, or null.
GoWndZzz* lboard_window();

// The browser's pages: the whole board's in Global mode, the download's in the others; at least 1.
std::int32_t lboard_page_count(const GoWndZzz& window);

// The browser's board: the difficulty's story board in view-only, else the arena's.
void lboard_find_board(const GoWndZzz& window);

// A line of an overlay, drawn in the large font unless small, from x or right-aligned to it.
struct LboardLine {
    char text[72];
    float x, y;
    D3DCOLOR colour;
    bool right;
};
struct LboardLines {
    static constexpr int k_capacity = 96;
    LboardLine lines[k_capacity];
    std::int32_t count = 0;
};

// What a draw of the browser does first: view-only's first draw shows the boards, the page's
// rows are asked for once the board is known, and a finished download's names are filled in.
void lboard_prepare();
// The players' names of a finished download, from the store, once.
void lboard_fill_names(CSteamLeaderboards& board);
// The lines of the leaderboard overlay (as the window's mode shows it, the arena list without
// one) and of the records overlay, at an alpha of 0-1.
void lboard_build_lines(const GoWndZzz* window, float alpha, LboardLines& out);
void lboard_build_ranking_lines(float alpha, LboardLines& out);
// A player's name as the font can show it: at most `size` - 1 bytes cut at a character's start,
// every byte outside 0x20-0x7E and the font's escape '#' a '?'.
void lboard_copy_name(const char* name, char* out, std::size_t size);
