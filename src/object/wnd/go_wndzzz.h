// The title's arena list and the leaderboard browser: the window keeps the state and the input
// and draws its cursor mark; the title's overlays draw the lists.
#pragma once

#include "object/go_base.h"

#include <cstddef>
#include <cstdint>

struct RenderQueueItem;

enum WndZzzMode : std::int32_t {
    WNDZZZ_MODE_ARENAS = 0, // the arenas with their best times
    WNDZZZ_MODE_BOARDS = 1, // the board to browse: an arena, or in view-only a story difficulty
    WNDZZZ_MODE_BROWSER = 2,
};

class GoWndZzz : public GoBase {
public:
    GoWndZzz() : GoBase(go_next_object_id(GO_CLASS_WNDZZZ), GO_CLASS_WNDZZZ) {}

    // The arena list on the title's arena, or in view-only on the first story difficulty.
    void Init();
    // On whole ticks: the pointer, the steps, decide and back of the mode; the input is used up.
    void Update() override;
    // The cursor mark; a row-13 callback with the window as its user.
    static void Draw(RenderQueueItem* item, void* user);

    std::int32_t cursor = 0; // -1: none
    WndZzzMode mode = WNDZZZ_MODE_ARENAS;
    std::int32_t download_requested = 0; // the page's rows were asked for
    std::int32_t display_mode = 0;       // a download kind: 0 Global, 1 around the user, 2 friends
    std::int32_t page = 0;
};

constexpr std::int32_t TIMEATTACK_ARENA_COUNT = 16; // arena 0 is the boss rush

// The scene number of the arena's fight; -1 for an index outside the table or a scene the list
// does not hold.
std::int32_t timeattack_arena_scene(std::int32_t arena);
// Looks the arena's board up as the stage board, at the title's difficulty level.
void timeattack_find_board(std::int32_t arena);
// "h:mm:ss:mmm" with the hours (at most 9999) when there are any, else "mm:ss:mmm"; the
// placeholder for a time of 0 or below.
void timeattack_format_time(std::int32_t ms, char* out, std::size_t size);

// The overlays' pictures, with the title; a missing one is left out of the drawing.
void lboard_load_pictures();
void lboard_release_pictures();
// The title's overlays, during the frame's drawing, at their alphas: the arena list, the boards
// and the browser (which asks for the page's rows and names them), and the story clear times.
void lboard_draw();
void lboard_draw_ranking();
