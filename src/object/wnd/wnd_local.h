// The windows family's own records and helpers: the panel contract of the camp menu and the shop,
// their tables, the panels' accessors and the typewriter of the text windows. Only the family and
// its tests include it.
#pragma once

#include "game/g_overlay.h"
#include "game/g_play_state.h"
#include "game/g_tick.h"
#include "gfx/menu_sprite.h"
#include "lowlv/input/input_state.h"
#include "object/go_base.h"

#include <cstddef>
#include <cstdint>
#include <span>

// ---- The typewriter of the message window and the choice dialogs --------------------------------
constexpr std::int32_t WND_REVEAL_ALL = 0x7FFF0000;
constexpr std::int32_t WND_REVEAL_STEP = 0x7000; // 0.4375 characters a tick
constexpr std::int32_t WND_REVEAL_FAST_STEP = 0x30000;
constexpr std::int32_t WND_TICKS_PER_TYPEWRITER_SOUND = 5;
constexpr float WND_FADE_STEP = 0.075f;

// ---- Menu materials and sounds ------------------------------------------------------------------
constexpr MaterialFlags MENU_MAT_TEXTURED = 0x1;
constexpr MaterialFlags MENU_MAT_SPRITE =
    MENU_MAT_TEXTURED | MAT_ALPHA_BLEND | MAT_ALPHA_TEST | MAT_ADDRESS_CLAMP;
constexpr MaterialFlags MENU_MAT_OPAQUE = MENU_MAT_TEXTURED | MAT_ADDRESS_CLAMP;
static_assert(MENU_MAT_SPRITE == 0x24041);
static_assert(MENU_MAT_OPAQUE == 0x20001);

constexpr std::int32_t MENU_SOUND_DECIDE = 0;
constexpr std::int32_t MENU_SOUND_REFUSED = 2;
constexpr std::int32_t MENU_SOUND_CURSOR = 3;
// Every menu sound plays at this level.
void menu_sound(std::int32_t id);

// (value + step) wrapped into 0..count-1, for negative sums too.
constexpr std::int32_t menu_wrap(std::int32_t value, std::int32_t step, std::int32_t count)
{
    const std::int32_t sum = (value + step) % count;
    return sum < 0 ? sum + count : sum;
}

// A rectangle where `rect` is heading: the page's focus is the target of its cursor.
inline SpriteRect menu_target_rect(const SpriteRect& rect)
{
    SpriteRect target;
    sprite_rect_set(target, rect.target_x, rect.target_y, rect.target_w, rect.target_h);
    return target;
}

// The rectangle laid out afresh at its place with a menu image (`image` of g_menu_images).
inline void menu_place(SpriteRect& rect, float x, float y, float w, float h, int image)
{
    sprite_rect_init(rect);
    sprite_rect_set(rect, x, y, w, h);
    rect.texture = g_menu_images[image];
    rect.material = MENU_MAT_SPRITE;
}
inline void menu_set_uv(SpriteRect& rect, float u0, float v0, float u1, float v1)
{
    rect.u0 = u0;
    rect.v0 = v0;
    rect.u1 = u1;
    rect.v1 = v1;
}
// The colour the rectangle eases to at `speed`, or takes at once when not animated.
inline void menu_fade(SpriteRect& rect, D3DCOLOR colour, float speed, bool animate)
{
    rect.target_color = colour;
    rect.color_speed = speed;
    if (!animate) rect.color = colour;
}

// A glow of `glow` on the rectangle's second colour at `speed`, or its glow given back with 0.
inline void menu_glow(SpriteRect& rect, D3DCOLOR glow, float speed)
{
    rect.target_color = 0xFFFFFFFF;
    rect.target_second_color = glow;
    rect.color_speed = speed;
}

// A cursor's pulse from its darkest grey, running while `on` (an inactive page's stands still).
constexpr std::uint8_t MENU_PULSE_STEP = 8;
inline void menu_start_pulse(SpriteRect& rect, bool on = true)
{
    rect.pulse = {.on = static_cast<std::uint8_t>(on), .direction = 1, .level = 0, .step = MENU_PULSE_STEP};
}

// The pointer rule: the record's position less the cursor image's hot-spot offset lies inside.
bool menu_pointer_in(const SpriteRect& rect, const InputRecord& input);
// A click of this record's with the pointer on the rectangle.
bool menu_clicked_on(const SpriteRect& rect, const InputRecord& input);

// A yes/no pair's choice (0 or 1) after the input: any non-zero step toggles it, and a moved
// pointer over a button takes that one.
std::int32_t menu_yes_no_choice(std::int32_t choice, std::int32_t step, const SpriteRect (&buttons)[2],
                                const InputRecord& input);

// A grid's cursor for the tick: it takes the stepped cell, or the frame under a moved pointer,
// with the cursor sound and `aim` on a change. True when decide or a click on the cell chose it.
bool menu_grid_move(std::int32_t& cell, std::int32_t stepped, std::span<const SpriteRect> frames,
                    const InputRecord& input, void (*aim)());
// As menu_grid_move, and a chosen cell that is not choosable refuses with its sound.
bool menu_grid_pick(std::int32_t& cell, std::int32_t stepped, std::span<const SpriteRect> frames,
                    const InputRecord& input, void (*aim)(), bool (*choosable)(std::int32_t cell));
// A single row of frames: the step wraps along the row, then as menu_grid_move.
bool menu_row_pick(std::int32_t& cell, std::int32_t step, std::span<const SpriteRect> frames,
                   const InputRecord& input, void (*aim)());

// A grid page (the items, the equipment, the smith's upgrades) waits for its page, lets the player
// choose, and once its sprites stand still after a choice gives the glow back and runs its closing
// step until that hands back to choosing.
enum MenuGridState : std::int32_t { MENU_GRID_IDLE, MENU_GRID_CHOOSING, MENU_GRID_CHOSEN, MENU_GRID_CLOSING };
struct MenuGridPage {
    std::int32_t page;
    bool (*animate)(); // every sprite one tick on; true while one still moves
    void (*layout)(bool active, bool animate);
    void (*choose)(std::int32_t& page, const InputRecord& input); // a choice sets MENU_GRID_CHOSEN
    void (*release_glow)();
    bool (*close)(bool shown, bool moving); // true once the page chooses again
};
// One tick of a grid page in `state`; it takes input only while its page is shown.
void menu_grid_update(std::int32_t& state, std::int32_t& page, InputRecord input, const MenuGridPage& grid);

// The menu point of the pointer: the record's position less the cursor image's hot-spot offset.
constexpr std::int32_t MENU_POINTER_OFFSET = 16;

// ---- The command --------------------------------------------------------------------------------
enum MenuCommand : std::int32_t {
    MENU_CMD_EQUIP = 0,
    MENU_CMD_ITEMS = 1,
    MENU_CMD_LOAD = 2,
    MENU_CMD_OPTIONS = 3,
    MENU_CMD_BROWSER = 4,
    MENU_CMD_SAVE = 5,
    MENU_CMD_TITLE_LOAD = 6,
    MENU_CMD_TITLE_OPTIONS = 7,
};
constexpr std::int32_t MENU_COMMANDS = 8;
// The command of the open menu (it selects what draws), and the one last chosen in the camp menu;
// both outlive the window.
extern std::int32_t g_menu_cmd;
extern std::int32_t g_menu_last_cmd;

constexpr std::uint8_t menu_command_bit(std::int32_t command)
{
    return static_cast<std::uint8_t>(1u << command);
}
constexpr std::uint8_t MENU_CMD_ALL = 0xFF;

// ---- The panel contract -------------------------------------------------------------------------
constexpr std::int32_t MENU_PAGES = 23; // 0-22

struct MenuOpening {
    std::int32_t mode;
    std::int32_t start_page;
};

// One panel of a window's table. The frame walks the rows in order and never asks which panel a
// row is; a null hook is a panel without that step.
struct MenuPanel {
    // Rectangles off the screen, remembered cursors at their start.
    void (*static_init)();
    void (*open)(const MenuOpening& opening);
    // Every tick, with a copy of the gated input; a panel off its own page clears it first.
    void (*update)(std::int32_t& page, InputRecord input);
    void (*draw)();
    std::uint8_t draw_commands; // menu_command_bit of each command the row draws under
    std::uint32_t focus_pages;  // bit p: `focus` gives page p's rectangle
    SpriteRect (*focus)(std::int32_t page);
    // The textures the panel holds, when its window ends.
    void (*release)();
};

constexpr std::uint32_t menu_page_bit(std::int32_t page)
{
    return 1u << page;
}

extern const std::span<const MenuPanel> g_menu_camp_panels;
extern const std::span<const std::uint8_t> g_menu_camp_draw_order; // row indices
extern const std::span<const MenuPanel> g_menu_shop_panels;
extern const std::span<const std::uint8_t> g_menu_shop_draw_order; // row indices

// ---- The frame ----------------------------------------------------------------------------------
// The travelling highlight that marks page changes, shared by both windows, and the ready byte:
// 0 while it travels, when the panels see no input.
extern SpriteRect g_menu_focus;
extern std::uint8_t g_menu_ready;
extern std::int32_t g_menu_focus_page;      // the camp menu's remembered page
extern std::int32_t g_menu_shop_focus_page; // the shop's
extern std::int32_t g_menu_wheel_guard;     // ticks whose wheel is still ignored

// A window's whole tick of its table: the input gated by the deaf ticks, the wheel guard and the
// travelling highlight, every row's update in order with its own copy, then the highlight's
// layout. False when the page closes the window.
bool menu_walk(std::span<const MenuPanel> panels, std::int32_t& page, std::int32_t& tick_count,
               void (*layout)(std::int32_t page));
// The highlight's tick over the camp menu's and over the shop's pages.
void menu_layout_frames(std::int32_t page);
void menu_layout_frames_shop(std::int32_t page);
// The rows of `panels` whose commands hold g_menu_cmd, in `order`, then the travelling highlight.
void menu_draw_panels(std::span<const MenuPanel> panels, std::span<const std::uint8_t> order);

// The image set and the text surface belong to one window at a time: taking them gives back what
// another window still holds, and only the owner gives them back.
void menu_take_images(std::int32_t set, const void* owner);
void menu_give_back_images(const void* owner);

// ---- Panels -------------------------------------------------------------------------------------
void menu_cmdbar_static_init();
void menu_cmdbar_init(const MenuOpening& opening);
void menu_cmdbar_update(std::int32_t& page, InputRecord input);
void menu_cmdbar_draw();
SpriteRect menu_cmdbar_focus(std::int32_t page);

void menu_equip_static_init();
void menu_equip_init();
void menu_equip_update(std::int32_t& page, InputRecord input);
void menu_equip_draw();
void menu_equip_layout(bool active, bool animate);
// The cursor's 40 x 40 rectangle on its cell: the focus of the equipment page.
SpriteRect menu_equip_cursor_rect();
// The cell under the equipment cursor, 0-26.
std::int32_t menu_equip_cursor();
// The item a cell of the grid holds, -1 outside it.
std::int32_t menu_equip_cell_item(std::int32_t cell);
// Where the play state keeps what is worn of the item's kind: the weapon, shield or armour flag,
// the main ring slot or the selected magic; null for items that are not worn.
constexpr std::int32_t MENU_FIRST_MAGIC_ITEM = 72;
std::int32_t* menu_worn_slot(std::int32_t item);

void menu_items_static_init();
void menu_items_init();
void menu_items_update(std::int32_t& page, InputRecord input);
void menu_items_draw();
void menu_items_layout(bool active, bool animate);
// The item cursor's 40 x 40 rectangle: the focus of the item page and the use window's anchor.
SpriteRect menu_items_cursor_rect();
// The item under the item cursor, -1 when its cell shows none.
std::int32_t menu_items_cursor_item();

void menu_itemuse_static_init();
// Hides the use window and gives back the region map's picture.
void menu_itemuse_init();
void menu_itemuse_update(std::int32_t& page, const SpriteRect& item_cursor, std::int32_t item,
                         InputRecord input);
void menu_itemuse_draw();
// The use window's cursor: the focus of the item-use page.
SpriteRect menu_itemuse_cursor_rect();
// True when a warp point of the warp map's region is known.
bool menu_itemuse_group_owned(std::int32_t region);
// The warp to the point in GF_WARP_POINT: its script from the first scene's folder, the menu
// closed on the next tick, and the hero's burning-floor counter set to 1.
void menu_itemuse_run_script();
void menu_itemuse_release_picture();
// The hero's marker on the region map while the map shows it, else null.
const SpriteRect* menu_itemuse_marker();

// The options list (pages 11 and 17), its sliders (12-14) and its yes/no boxes (15, 16).
void menu_options_static_init();
// The boxes' cursors back on "no".
void menu_options_static_init_rows();
void menu_options_init();
void menu_options_update(std::int32_t& page, InputRecord input);
void menu_options_draw();
SpriteRect menu_options_focus(std::int32_t page);
// The switch lamps from the settings.
void menu_options_refresh();
void menu_options_init_slider(std::int32_t value, std::int32_t page, float x, float y);
// On the slider's page: cancel, the knob dragged, a held direction 8 a tick; a change applies.
void menu_options_update_slider(std::int32_t& page, InputRecord input, std::int32_t slider_page);
// The slider's default, 512, applied.
void menu_options_apply_slider(std::int32_t slider_page);
void menu_options_init_toggle(std::int32_t box_index, std::int32_t page, float x);
void menu_options_update_quit(std::int32_t box_index, std::int32_t& page, InputRecord input);
// The brightness slider's value as "GammaValue", 0.5-2.0, and back (0.5 and below give 0, above
// 2 gives 1024).
float menu_options_gamma(std::int32_t value);
std::int32_t menu_options_slider_value(float gamma);
std::int32_t menu_options_slider(std::int32_t slider_page);
std::int32_t menu_options_box_cursor(std::int32_t page); // 0 yes, 1 no
bool menu_options_lamp_on(std::int32_t row);

void menu_help_static_init();
void menu_help_init();      // the camp menu's placement
void menu_help_init_shop(); // the shop's: the box placed but not drawn
// Every tick: the help text and the item of the page (the equipment cell on the Equip page, the
// item cursor's item on the item pages).
void menu_help_update(std::int32_t cell, std::int32_t page, std::int32_t command, std::int32_t cursor_item);
void menu_help_update_shop(std::int32_t item, std::int32_t shop_page, std::int32_t fallback_item);
// The description box for the item, or faded out for -1 (and for an id no kind pictures). Loads
// the item's picture and a statue's when their names change; one that cannot be loaded is fatal.
void menu_help_set_item(std::int32_t item);
void menu_help_draw();
// The shop's price over the picture ("Priceless" has no currency mark); the shop's help update
// clears it.
void menu_help_set_price_text(const char* text);
void menu_help_release();
// This tick's help line, and the box's bonus, level and description texts.
const char* menu_help_text();
const char* menu_help_bonus_text();
const char* menu_help_level_text();
const char* menu_help_description_text();
// The price text's colour: red and green scaled to 208/255, blue dropped, alpha kept.
D3DCOLOR menu_pack_color(D3DCOLOR colour);

// The status panel of `image` at (x, y); placed at x 10 its window is not drawn.
void menu_status_init(int image, float x, float y);
// The status with `preview`'s maximum HP, STR and DEF beside the values that differ.
void menu_status_draw(const StatusBlock& preview);
// The status the item would give worn in its place (rings in the main slot); the play state's
// own for a bracelet or an item that is not worn.
StatusBlock menu_status_preview(std::int32_t item);
void menu_status_draw_main(std::int32_t cell, std::int32_t page);
void menu_status_draw_shop(std::int32_t item, std::int32_t shop_page);

// The slot the slot list points at, as the confirmations act on it.
struct MenuSlot {
    SpriteRect row; // the row bar's place: (88, 82 + 44 row), 464 x 40
    char file_name[16];
    std::uint8_t number;
};
MenuSlot menu_slots_current();

void menu_slots_static_init();
// `take_saved`: page and row from the saved slot byte, else kept.
void menu_slots_init(bool take_saved);
void menu_slots_update(std::int32_t& page, InputRecord input);
void menu_slots_draw();
void menu_slots_layout(bool active, bool animate);
SpriteRect menu_slots_focus(std::int32_t page);

void menu_confirm_static_init();
void menu_load_init();
void menu_save_init();
void menu_delete_init(std::int32_t return_page);
void menu_load_update(std::int32_t& page, const SpriteRect& row, const char* file_name, std::uint8_t number,
                      InputRecord input);
void menu_save_update(std::int32_t& page, const SpriteRect& row, const char* file_name, std::uint8_t number,
                      InputRecord input);
void menu_delete_update(std::int32_t& page, const SpriteRect& row, const char* file_name, InputRecord input);
void menu_load_draw();
void menu_save_draw();
void menu_delete_draw();
SpriteRect menu_load_focus(std::int32_t page);
SpriteRect menu_save_focus(std::int32_t page);
SpriteRect menu_delete_focus(std::int32_t page);

// The difficulty shown for a summary or the play state: the variants before the level's name.
const char* menu_difficulty_name(std::int32_t inferno, std::int32_t very_easy, std::int32_t easy,
                                 std::int32_t level);

// ---- The shop's two-button boxes ----------------------------------------------------------------
// A box with an accept and a decline button, cut from one image: the box from its top-left corner,
// the buttons side by side under it. The cursor frame (image 1 of the shop set) rides on the
// chosen button, `MENU_ASK_CURSOR_MARGIN` wider on each side.
struct MenuAskLayout {
    float w, h; // the box
    float button_w, button_h;
    float button_dx[2], button_dy[2]; // accept, decline: offsets in the box
    float image_w, image_h;           // texels of the box's image
    int image;
    bool vertical; // which step toggles the buttons
};
constexpr float MENU_ASK_CURSOR_MARGIN = 3.0f;
constexpr int MENU_SHOP_CURSOR_IMAGE = 1;
enum MenuAskChoice : std::int32_t { MENU_ASK_ACCEPT = 0, MENU_ASK_DECLINE = 1 };
enum MenuAskResult : std::int32_t {
    MENU_ASK_WAITING,
    MENU_ASK_ACCEPTED,
    MENU_ASK_DECLINED,
    MENU_ASK_CANCELLED
};
struct MenuAsk {
    SpriteRect box;
    SpriteRect buttons[2];
    SpriteRect cursor;
    std::int32_t choice = MENU_ASK_ACCEPT;
};
// Laid out at (x, y) with the accept button chosen.
void menu_ask_open(MenuAsk& ask, const MenuAskLayout& layout, float x, float y);
// Off the screen until opened again.
void menu_ask_hide(MenuAsk& ask);
// One tick of the open box: the step or the pointer changes the button (sound 3); cancel gives
// MENU_ASK_CANCELLED (sound 1), a decide or a click on the chosen button its answer (a decline
// plays sound 0; an accept's sound is the caller's).
MenuAskResult menu_ask_update(MenuAsk& ask, const MenuAskLayout& layout, const InputRecord& input);
void menu_ask_draw(MenuAsk& ask);
// The chosen button's rectangle.
SpriteRect menu_ask_button_rect(const MenuAsk& ask);

// "Lv<level + 1>", or "Max" at the highest upgrade level.
void menu_level_text(std::int32_t level, char (&out)[16]);

// ---- The shop's panels --------------------------------------------------------------------------
constexpr std::int32_t MENU_SOUND_PURCHASE = 4;
constexpr std::int32_t MENU_SOUND_HAMMER = 6;

void shop_buy_static_init();
// The kind's stock, counted against what the player holds.
void shop_buy_init(std::int32_t kind);
void shop_buy_update(std::int32_t& page, InputRecord input);
void shop_buy_draw();
// The current row's 172 x 32 cell, and its item (-1 without rows).
SpriteRect shop_buy_cursor_rect();
std::int32_t shop_buy_current_item();
// The stock left on the row, -1 past the rows.
std::int32_t shop_buy_stock(std::int32_t row);
std::int32_t shop_buy_current_row();
// The refusal flash of a row the player cannot afford is running.
bool shop_buy_flashing();

void shop_purchase_static_init();
void shop_purchase_init();
void shop_purchase_update(std::int32_t& page, InputRecord input);
void shop_purchase_draw();
SpriteRect shop_purchase_cursor_rect();

void shop_upgrade_static_init();
void shop_upgrade_init();
void shop_upgrade_update(std::int32_t& page, InputRecord input);
void shop_upgrade_layout(bool active, bool animate);
void shop_upgrade_draw();
SpriteRect shop_upgrade_cursor_rect();
// The item under the grid cursor, 0-17.
std::int32_t shop_upgrade_current_item();

void shop_confirm_static_init();
void shop_confirm_init();
void shop_confirm_update(std::int32_t& page, InputRecord input);
void shop_confirm_draw();
SpriteRect shop_confirm_cursor_rect();

// ---- The data browser's pieces ------------------------------------------------------------------
// The picture of the name, or RuntimeError (E_FAIL, the name) at `source`'s `line`.
constexpr const char* MENU_CAMP_SOURCE = "go_wndmain2";
IDirect3DTexture8* menu_load_picture(const char* name, D3DFORMAT format, const char* source, unsigned line);
// Gives the picture back to the resource manager and clears the handle.
void menu_release_picture(IDirect3DTexture8*& texture);

// A browser page waits for its page, runs, waits for its animation to end once it has left, then
// for the page's return.
enum MenuPageState : std::int32_t { MENU_PAGE_WAIT, MENU_PAGE_RUN, MENU_PAGE_LEAVING, MENU_PAGE_AWAY };
// The rectangle heading for `onto`'s place at the browser's speed.
void menu_glide_to(SpriteRect& rect, const SpriteRect& onto);
// A cancel press: the cancel sound and the page `back`.
bool menu_cancelled(std::int32_t& page, const InputRecord& input, std::int32_t back);
// A decide press, or a click on the chosen rectangle.
bool menu_decided(const SpriteRect& chosen, const InputRecord& input);
// The first of `rects` under a moved pointer, else `current`.
std::int32_t menu_hovered(std::span<const SpriteRect> rects, std::int32_t current, const InputRecord& input);
// Every rectangle eased toward the colour; the ticks of all of them, true while one still moves.
void menu_fade_all(std::span<SpriteRect> rects, D3DCOLOR colour, float speed);
bool menu_animate_all(std::span<SpriteRect> rects);

// ---- The data browser (pages 18-20) -------------------------------------------------------------
constexpr std::int32_t MENU_TOPIC_LISTS = 2; // 0 the characters, 1 the monsters
constexpr std::int32_t MENU_TOPIC_CELLS = 32;
constexpr std::size_t MENU_TOPIC_NAME_SIZE = 48;

// Kept between openings; only the static initialiser resets it.
struct MenuTopicState {
    std::int32_t tab = 0; // 0 characters, 1 monsters, 2 pictures
    std::int32_t list = 0;
    std::int32_t category = 0;
    std::int32_t position = 0;
    std::int32_t list_category[MENU_TOPIC_LISTS] = {};
    std::int32_t list_position[MENU_TOPIC_LISTS] = {};
};
const MenuTopicState& menu_topic_state();

void menu_topic_static_init();
void menu_topic_init();
void menu_topic_update(std::int32_t& page, InputRecord input);
void menu_topic_draw();
SpriteRect menu_topic_focus();

void menu_topiclist_init();
void menu_topiclist_update(std::int32_t& page, InputRecord input);
void menu_topiclist_draw();
SpriteRect menu_topiclist_focus();

void menu_topicpic_init();
// The category picture placed and loaded, its cells cut dim, the cursor on the position.
void menu_topicpic_load();
void menu_topicpic_update(std::int32_t& page, InputRecord input);
void menu_topicpic_draw();
SpriteRect menu_topicpic_focus();
void menu_topicpic_release();
// The entry cell of the position and the list's cursor, as laid out.
const SpriteRect& menu_topicpic_cell(std::int32_t position);
const SpriteRect& menu_topicpic_cursor();

// Takes the list's remembered category and position, then loads the category's picture.
void menu_topic_select_list(std::int32_t list);
// The next (+1) or previous (-1) category of the monster list; the character list has one.
void menu_topiclist_set_category(std::int32_t step);
// The position moved by `step`, into the neighbouring category past either end.
void menu_topic_step_entry(std::int32_t step);
// Entries of the current list's categories before the current one, and in the current one.
std::int32_t menu_topic_category_base();
std::int32_t menu_topic_count();
// The play state's topic record of the entry at the position, null outside the category.
TopicRecord* menu_topic_entry(std::int32_t position);
// The entry's cast number, -1 outside the category.
std::int32_t menu_topic_cast(std::int32_t position);
// The entry's picture or second picture, empty when it has none.
void menu_topic_picture(std::int32_t position, bool second, char (&out)[MENU_TOPIC_NAME_SIZE]);

// ---- The entry viewer (page 21) and the gallery (page 22) ---------------------------------------
void menu_viewer_static_init();
void menu_viewer_init();
void menu_viewer_update(std::int32_t& page, InputRecord input);
void menu_viewer_draw();
// The pictures, texts and values of the entries the position shows.
void menu_viewer_load_model();
void menu_viewer_release();
SpriteRect menu_viewer_focus();
bool menu_viewer_single();
IDirect3DTexture8* menu_viewer_second_picture();
const SpriteRect& menu_viewer_button(int button); // 0 previous, 1 next

constexpr int MENU_GALLERY_PICTURES = 12;
void menu_gallery_static_init();
// Pictures 0-2 are always open: set when the first is still locked.
void menu_gallery_init();
void menu_gallery_update(std::int32_t& page, InputRecord input);
void menu_gallery_draw();
// The picture shown, the one before given back first; a missing one is fatal.
void menu_gallery_load_picture(std::int32_t picture);
void menu_gallery_release();
SpriteRect menu_gallery_focus();

// ---- The camp menu's and the shop's frame ---------------------------------------------------------
constexpr std::uint32_t WND_MENU_DRAW_LAYER = 0x05000000;
// After the panels: the direction, magnitude, button and step words of the input record are
// cleared for what runs behind the menu, the press that closed it too; a menu that stays open also
// recomputes the whole status.
void menu_after_panels(bool still_open);

// The tick of a window on the menu frame: a close request kills it; on whole ticks its panels
// run, and one still open is queued to draw.
template <typename Window> void menu_window_update(Window& window)
{
    if (window.close_request) {
        go_kill(window);
        return;
    }
    if (g_whole_tick) {
        const bool still_open = window.RunPanels();
        menu_after_panels(still_open);
        if (!still_open) return;
    }
    if (g_draw_frame) hud_queue_layer(WND_MENU_DRAW_LAYER, &Window::Draw, &window);
}
