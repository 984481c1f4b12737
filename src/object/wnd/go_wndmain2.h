// The camp menu, and the save, load and options pages the title opens through it. The shop runs
// on the same panel framework: both read the input on whole ticks, ignore it for the first two
// ticks after opening, and take it from everything behind them while they stay open.
#pragma once

#include "game/g_play_state.h"
#include "lowlv/input/input_state.h"
#include "object/go_base.h"
#include "scenegraph/renderer_queue.h"

#include <cstdint>

enum Main2Mode : std::int32_t {
    MAIN2_MODE_CAMP = 0,
    MAIN2_MODE_SAVE = 1,
    MAIN2_MODE_TITLE_LOAD = 2,
    MAIN2_MODE_TITLE_OPTIONS = 4,
};

// The page number all panels share; this one closes the menu.
constexpr std::int32_t MENU_PAGE_CLOSE = -1;
constexpr std::int32_t MENU_PAGE_COMMAND_BAR = 0;
// The data browser's pages: the tabs, a list's categories, a category's entries, the entry viewer
// and the picture gallery.
constexpr std::int32_t MENU_PAGE_TOPIC_TABS = 18;
constexpr std::int32_t MENU_PAGE_TOPIC_CATEGORIES = 19;
constexpr std::int32_t MENU_PAGE_TOPIC_LIST = 20;
constexpr std::int32_t MENU_PAGE_TOPIC_VIEWER = 21;
constexpr std::int32_t MENU_PAGE_GALLERY = 22;
// The ticks after opening whose input the panels never see: the key that opened the menu cannot
// also choose in it.
constexpr std::int32_t MENU_DEAF_TICKS = 2;
constexpr std::int32_t MENU_SOUND_CANCEL = 1;

class GoWndMain2 : public GoBase {
public:
    GoWndMain2() : GoBase(go_next_object_id(GO_CLASS_WNDMAIN2), GO_CLASS_WNDMAIN2) {}

    // Opens on the mode's start page with its image set (modes outside the table: the camp
    // menu's), taking the menu images and the text surface from any window that still holds them.
    // The first three pictures of the gallery are unlocked when the first is not yet. Throws
    // RuntimeError when an image or the text surface cannot be made.
    void Open(std::int32_t mode);
    // A close request kills it. On whole ticks the panels run; while the menu stays open the
    // status is recomputed and the input is taken from the world.
    void Update() override;
    // False once the menu closed this tick. Cancel closes it: the matching equipment set is
    // noted, the time-attack clocks restart, the camp-menu bit is cleared and it dies.
    bool RunPanels();
    // The row-13 callback; `user` is the window.
    static void Draw(RenderQueueItem* item, void* user);

    std::uint8_t close_request = 0;
    std::int32_t mode = MAIN2_MODE_CAMP;
    std::int32_t saved_pointer_x = 0; // put back when the window ends
    std::int32_t saved_pointer_y = 0;
    std::int32_t page = 0;
    std::int32_t tick_count = 0; // whole ticks since opening, up to MENU_DEAF_TICKS

protected:
    // Puts the pointer back, gives back the images and the text surface when it holds them, and
    // releases the panels' own textures.
    ~GoWndMain2() override;
};

// Where the menus' cursors stand, as the screen shows them: the camp menu's bar (one of its
// MENU_CHOOSABLE_COMMANDS) and the command it opened on, the slot a slot list points at, the
// shop's buy row and the equipment page's cell.
constexpr std::int32_t MENU_CHOOSABLE_COMMANDS = 5;
struct MenuCursors {
    std::int32_t command;
    std::int32_t opened_on;
    std::int32_t slot;
    std::int32_t shop_row;
    std::int32_t equip_item; // the item of the equipment page's cell under its cursor
};
MenuCursors menu_cursors();

// The texts of a save slot's row from its summary and the header reader's result, as the slot
// list shows them beside the slot's number.
struct MenuSlotTexts {
    char level[16];
    char difficulty[16];
    char date[12];
    char time[12];
    char play_time[32]; // empty: no play time shown
    char empty[48];     // "No Data" or "Broken Data" dashes; empty for a valid slot
};
void menu_slots_row_texts(const SaveSummary& summary, std::int32_t result, MenuSlotTexts& out);

// What the data browser's viewer shows of an entry in one of its columns.
constexpr int MENU_VIEWER_VALUES = 6; // maximum HP, attack, experience, level, defence, gold
struct MenuViewerEntry {
    std::int32_t position = -1; // -1: nothing shown in this column
    std::int32_t cast = -1;
    bool known = false;
    char name[256] = {};
    char text[136] = {};
    char values[MENU_VIEWER_VALUES][8] = {};
    IDirect3DTexture8* picture = nullptr;
};
const MenuViewerEntry& menu_viewer_entry(int column); // 0 the single or left entry, 1 the right
struct CastInfo;
// A known entry's name and description from its cast record, each cut to its field and
// terminated (the record's fields need no terminator).
void menu_viewer_cast_texts(const CastInfo& cast, MenuViewerEntry& entry);
// The gallery's cursor, the picture it shows (-1 before the first choice) and that picture's texture.
std::int32_t menu_gallery_cursor();
std::int32_t menu_gallery_shown();
IDirect3DTexture8* menu_gallery_texture();

// Every panel of the camp menu and the shop in its first state: run once at start-up, and by
// tests that begin from the program's first state.
void menu_static_init();

// What the panels see this tick: the current input record, or nothing while the menu is still
// deaf (which counts the tick).
InputRecord menu_panel_input(std::int32_t& tick_count);
