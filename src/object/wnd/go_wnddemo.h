// The title screen and the title movies.
#pragma once

#include "object/go_base.h"
#include "object/go_mesh.h"

#include <cstdint>

class IDirect3DTexture8;
struct Movie;
struct RenderQueueItem;

enum WndDemoMode : std::int32_t {
    WNDDEMO_TITLE = 0,
    WNDDEMO_MOVIE = 1,
};

class GoWndDialog;

extern std::uint8_t g_title_demo_active; // a title or demo window lives

// The title's page, built again by its menus whenever no page is open.
enum TitlePage : std::uint8_t {
    TITLE_PAGE_MAIN = 0,
    TITLE_PAGE_DIFFICULTY = 1,
    TITLE_PAGE_ARENA = 2,       // the arena and leaderboard window
    TITLE_PAGE_ARENA_AGAIN = 3, // back from a time attack: the arena list opens again
};
extern std::uint8_t g_title_page;
extern std::uint8_t g_title_view_only; // the arena window only shows the leaderboards
// The title's two overlays fade toward their shown flags.
extern std::uint8_t g_title_records_shown;
extern std::uint8_t g_title_leaderboard_shown;
extern float g_title_records_alpha;
extern float g_title_leaderboard_alpha;

class GoWndDemo : public GoBase {
public:
    GoWndDemo();

    // The title: its picture, and the first map as the scene a new game goes to.
    void InitTitle();
    // A movie scene leading to the scene of `next_path`: the movie of the index plays with its
    // music; one that cannot be opened hands over to that scene at once.
    void InitDemo(const char* next_path, std::int32_t movie_index);
    // The movie's step: the skip key, the end of the stream, the next frame and its drawing.
    void RunDemo();
    // The movie over the whole back buffer; a render callback with the demo window as its user.
    static void DrawDemo(RenderQueueItem* item, void* user);
    // The title's step: the page's menu when none is open, and the picture on drawn frames (the
    // title's scenery is dropped on the third).
    void RunTitle();
    // The title picture over the whole back buffer and the overlays' fade; a render callback.
    static void DrawTitle(RenderQueueItem* item, void* user);
    // Leaves the title for the next scene through the screen fade, once.
    void LeaveTitle();
    // The scene of the path becomes the next one; unchanged when the path is not in the list.
    void SetNextScene(const char* path);
    void Update() override;

    std::uint8_t leaving = 0;            // LeaveTitle has run
    std::uint8_t extra_difficulties = 0; // the marker beside the program offers two more
    std::int32_t next_scene = 0;         // the scene-list entry that follows
    WndDemoMode mode = WNDDEMO_TITLE;
    IDirect3DTexture8* title_picture = nullptr;
    std::int32_t drawn_frames = 0;
    std::int32_t movie = 0;  // the movie's index
    Movie* player = nullptr; // the playing movie; null in the title
    std::int32_t picture_width = 0;
    std::int32_t picture_height = 0;
    std::int32_t texture_width = 0;
    std::int32_t texture_height = 0;
    std::uint8_t key_armed = 0;  // the skip keys were seen up since the movie started
    ObjHandle<GoMesh> title_map; // the scenery behind the title; empty when the pool was full

protected:
    ~GoWndDemo() override;
};

// The title's rows that the store's overlay adds to: the overlay counts when the store is open
// and reports it enabled; then, after a first clear, the main menu sits higher (y 328, else
// 340) to make room for the "Achievements" row.
bool title_overlay_enabled();
float title_main_menu_y();
// "Achievements": the overlay's achievements page; the main-menu row is remembered on it.
void title_on_achievements(GoWndDialog& dialog);
// The main-menu row that "Options" is remembered as: after "Time Attack" (offered after a clear)
// and "Achievements" (offered with the overlay).
std::uint8_t title_options_row();

// The story difficulties in the difficulty list's order: Very Easy, Easy, Normal, Hard,
// Nightmare, Inferno (the records' story categories 0-5), each a level and the variant flags.
struct TitleDifficulty {
    const char* label;
    std::uint8_t level, easy, very_easy, inferno;
};
constexpr std::int32_t TITLE_DIFFICULTY_COUNT = 6;
const TitleDifficulty& title_difficulty(std::int32_t index);
// The story list offers it, by the clears and the marker's extra difficulties.
bool title_story_offered(std::int32_t index, bool extra_difficulties);

// A new game from the title's choices: the play state made new, the title left, its music faded.
void title_start_game();
// The title as the game's start finds it: the main menu, no time attack chosen, no board view.
void title_reset_choices();
