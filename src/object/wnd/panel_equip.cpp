// The camp menu's equipment grid: every sword, shield, armour, ring and magic bracelet of the game
// in a fixed 6-column grid, held pieces bright, known but missing ones dark, unknown ones hidden,
// with the worn markers, the upgrade levels and the magic-level marks. Choosing a held piece
// wears it; the status recompute after the panels applies its stats.
#include "object/wnd/go_wndmain2.h"
#include "object/wnd/wnd_local.h"

#include "game/g_game_flags.h"
#include "game/g_image_table.h"
#include "gfx/text_bitmap.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// A cell of the grid: its place, its item and the cells a step of -1 or +1 reaches.
struct Cell {
    // Column and row are grid positions, not pixels; cell_x and cell_y turn them into pixels.
    std::uint8_t col, row;
    std::int32_t item;
    std::int32_t left, right, up, down;
};
// There are 27 cells: rows 0 to 3 are full, and row 4 has only columns 0, 2 and 4. The links wrap
// around, so up from cell 0 reaches cell 24 and left from cell 0 reaches cell 5. From cell 19
// (column 1, row 3) down goes back to cell 1, because row 4 has no cell under it.
constexpr Cell k_cells[] = {
    {0, 0, 0, 5, 1, 24, 6},     {1, 0, 1, 0, 2, 19, 7},     {2, 0, 2, 1, 3, 25, 8},
    {3, 0, 3, 2, 4, 21, 9},     {4, 0, 4, 3, 5, 26, 10},    {5, 0, 5, 4, 0, 23, 11},
    {0, 1, 6, 11, 7, 0, 12},    {1, 1, 7, 6, 8, 1, 13},     {2, 1, 8, 7, 9, 2, 14},
    {3, 1, 9, 8, 10, 3, 15},    {4, 1, 10, 9, 11, 4, 16},   {5, 1, 11, 10, 6, 5, 17},
    {0, 2, 12, 17, 13, 6, 18},  {1, 2, 13, 12, 14, 7, 19},  {2, 2, 14, 13, 15, 8, 20},
    {3, 2, 15, 14, 16, 9, 21},  {4, 2, 16, 15, 17, 10, 22}, {5, 2, 17, 16, 12, 11, 23},
    {0, 3, 19, 23, 19, 12, 24}, {1, 3, 18, 18, 20, 13, 1},  {2, 3, 20, 19, 21, 14, 25},
    {3, 3, 21, 20, 22, 15, 3},  {4, 3, 22, 21, 23, 16, 26}, {5, 3, 23, 22, 18, 17, 5},
    {0, 4, 72, 26, 25, 18, 0},  {2, 4, 73, 24, 26, 20, 2},  {4, 4, 74, 25, 24, 22, 4},
};
constexpr std::int32_t k_cell_count = static_cast<std::int32_t>(std::size(k_cells));

// What a cell's piece is worn as: the first cell of each kind, in grid order.
enum WornKind : std::int32_t { WORN_WEAPON, WORN_SHIELD, WORN_ARMOUR, WORN_RING, WORN_MAGIC, WORN_KINDS };
// Each kind owns a contiguous range of cells, ending with k_cell_count. For example, rings are
// cells 18 to 23 and magic is cells 24 to 26.
constexpr std::int32_t k_kind_first_cell[WORN_KINDS + 1] = {0, 6, 12, 18, 24, k_cell_count};
// Only cells 0 to 17 get level text, since rings and magic have no upgrade levels.
constexpr std::int32_t k_levelled_cells = 18; // swords, shields and armour have upgrade levels
// The item ids of each kind: swords from 0, then shields, armour, rings, tools and magic.
constexpr std::int32_t k_first_shield = 6, k_first_armour = 12, k_first_ring = 18, k_first_tool = 24;
constexpr std::int32_t k_last_magic = 77;

constexpr std::int32_t k_own_page = 1;
// Page 0 is the command bar page, which cancel returns to.
constexpr std::int32_t k_back_page = 0;
// A cell at column c and row r sits at x 272+40c, y 40+48r. For example, cell 26 (column 4, row 4)
// is at 432, 232.
constexpr float k_grid_x = 272.0f, k_grid_y = 40.0f, k_col_pitch = 40.0f, k_row_pitch = 48.0f;
constexpr float k_window_size = 256.0f;
constexpr float k_frame_dx = 13.0f, k_frame_dy = 17.0f, k_frame_size = 34.0f;
constexpr float k_icon_inset = 1.0f, k_icon_size = 32.0f;
// The cursor sits 3 pixels outside the frame on each side: a frame spans 13 to 47 within the cell
// and the cursor spans 10 to 50.
constexpr float k_cursor_dx = 10.0f, k_cursor_dy = 14.0f, k_cursor_size = 40.0f;
constexpr float k_cursor_speed = 8.0f;
constexpr int k_image_window = 9, k_image_parts = 10;
constexpr float k_frame_u1 = 0.1328125f, k_frame_v1 = 0.265625f;
constexpr float k_marker_u0 = 0.1328125f, k_marker_u1 = 0.265625f;
// The UVs are pixel positions divided by the 512-pixel texture size.
constexpr float k_cursor_v0 = 256.0f / 512.0f, k_cursor_u1 = 80.0f / 512.0f, k_cursor_v1 = 416.0f / 512.0f;

// The magic-level marks: three groups of three, each group its own image.
struct MarkAt {
    float x, y;
};
constexpr int k_image_first_mark = 31;
constexpr std::int32_t k_magic_types = 3, k_marks_per_type = 3;
// The three magic types sit 80 pixels apart, each with one mark on top and two below it.
constexpr MarkAt k_marks[k_magic_types][k_marks_per_type] = {{{340, 249}, {329, 270}, {349, 270}},
                                                             {{420, 249}, {409, 270}, {429, 270}},
                                                             {{500, 249}, {489, 270}, {509, 270}}};
constexpr float k_mark_w = 6.0f, k_mark_h = 11.0f, k_mark_u1 = 0.375f, k_mark_v1 = 0.6875f;
// Each type's flag gives how many of its marks are drawn, clamped to 0 to 3 in draw.
constexpr int k_magic_level_flags[k_magic_types] = {GF_MAGIC_LEVEL_0, GF_MAGIC_LEVEL_1, GF_MAGIC_LEVEL_2};

// A possession value of -1 hides the icon completely, 0 draws it dark, and any positive count
// draws it bright and lets it be chosen.
constexpr std::int32_t k_hidden = -1;
// Level 2 shows as "Max"; levels 0 and 1 show as "Lv1" and "Lv2".
constexpr std::int32_t k_max_level = 2;
constexpr D3DCOLOR k_white = 0xFFFFFFFF;
constexpr D3DCOLOR k_grey = 0xFF808080;
constexpr D3DCOLOR k_dark = 0xFF303030;
constexpr D3DCOLOR k_glow = 0x808080;
constexpr float k_layout_fade_speed = 16.0f;
constexpr float k_choose_fade_speed = 32.0f;
constexpr float k_release_fade_speed = 24.0f;
// The sound plays only when a different piece is put on.
constexpr std::int32_t k_sound_wear = 15;

struct EquipPanel {
    SpriteRect window;
    SpriteRect frames[k_cell_count]; // hit areas, never drawn
    SpriteRect icons[k_cell_count];
    SpriteRect markers[WORN_KINDS];
    SpriteRect cursor;
    SpriteRect marks[k_magic_types][k_marks_per_type];
    // Item counts read from the play flags at each init, one per cell.
    std::int32_t possession[k_cell_count] = {};
    std::int32_t state = MENU_GRID_IDLE;
    std::int32_t cell = 0; // kept between openings
};
EquipPanel g_equip;

// Walks the kind boundaries, so cell 20 passes 6, 12 and 18 but not 24 and gives rings. The cell
// must be from 0 to 26, or the walk reads past the table.
WornKind kind_of(std::int32_t cell)
{
    std::int32_t kind = 0;
    while (cell >= k_kind_first_cell[kind + 1])
        ++kind;
    return static_cast<WornKind>(kind);
}

// The cell of the kind that holds the worn piece, -1 when none does (nothing worn, or a value
// from a save that no cell of the kind holds).
std::int32_t worn_cell(WornKind kind)
{
    // The slot comes from the kind's first item and is dereferenced unchecked, so menu_worn_slot
    // must return a slot for each kind's first item.
    const std::int32_t value = *menu_worn_slot(k_cells[k_kind_first_cell[kind]].item);
    for (std::int32_t cell = k_kind_first_cell[kind]; cell < k_kind_first_cell[kind + 1]; ++cell)
        if (k_cells[cell].item == value) return cell;
    return -1;
}

float cell_x(std::int32_t cell)
{
    return k_grid_x + k_col_pitch * static_cast<float>(k_cells[cell].col);
}

float cell_y(std::int32_t cell)
{
    return k_grid_y + k_row_pitch * static_cast<float>(k_cells[cell].row);
}

// Puts a worn marker exactly over the cell's frame.
void place_on_cell(SpriteRect& marker, std::int32_t cell)
{
    sprite_rect_set(marker, cell_x(cell) + k_frame_dx, cell_y(cell) + k_frame_dy, k_frame_size, k_frame_size);
}

// Kinds with nothing worn keep their old marker position; draw skips them anyway.
void place_markers()
{
    for (std::int32_t kind = 0; kind < WORN_KINDS; ++kind) {
        const std::int32_t cell = worn_cell(static_cast<WornKind>(kind));
        if (cell >= 0) place_on_cell(g_equip.markers[kind], cell);
    }
}

// Only sets the target; aim_cursor is handed to menu_grid_pick, which calls it when the cell
// changes.
void aim_cursor()
{
    SpriteRect& cursor = g_equip.cursor;
    cursor.target_x = cell_x(g_equip.cell) + k_cursor_dx;
    cursor.target_y = cell_y(g_equip.cell) + k_cursor_dy;
    cursor.move_speed = k_cursor_speed;
}

// Uses |= so every rectangle advances each tick, not just the ones up to the first that is still
// moving.
bool animate_all()
{
    bool moving = sprite_rect_animate(g_equip.window);
    for (std::int32_t cell = 0; cell < k_cell_count; ++cell) {
        moving |= sprite_rect_animate(g_equip.frames[cell]);
        moving |= sprite_rect_animate(g_equip.icons[cell]);
    }
    for (SpriteRect& marker : g_equip.markers)
        moving |= sprite_rect_animate(marker);
    moving |= sprite_rect_animate(g_equip.cursor);
    for (auto& group : g_equip.marks)
        for (SpriteRect& mark : group)
            moving |= sprite_rect_animate(mark);
    return moving;
}

// The glow of the cursor and of the chosen cell's frame and icon: lit on choosing, then back.
void glow_chosen(D3DCOLOR glow, float speed)
{
    for (SpriteRect* rect : {&g_equip.cursor, &g_equip.frames[g_equip.cell], &g_equip.icons[g_equip.cell]})
        menu_glow(*rect, glow, speed);
}

// A negative step takes the back link, a positive one the forward link, and 0 stays on the cell.
std::int32_t step_link(std::int32_t step, std::int32_t back, std::int32_t self, std::int32_t forward)
{
    return step < 0 ? back : step > 0 ? forward : self;
}

// Dark (0) and hidden (-1) cells fail this test, and it is the test menu_grid_pick is given.
bool held(std::int32_t cell)
{
    return g_equip.possession[cell] > 0;
}

void run_choosing(std::int32_t& page, const InputRecord& input)
{
    if (input.pressed & INPUT_CANCEL) {
        menu_sound(MENU_SOUND_CANCEL);
        page = k_back_page;
        // Re-init re-reads the possession counts and returns the state to idle, so the grid is
        // fresh when the command bar hands back.
        menu_equip_init();
        return;
    }
    const std::int32_t old = g_equip.cell;
    std::int32_t cell = step_link(input.step_x, k_cells[old].left, old, k_cells[old].right);
    // The vertical step starts from the cell the horizontal step reached, so a diagonal input
    // moves sideways first and then up or down from there.
    cell = step_link(input.step_y, k_cells[cell].up, cell, k_cells[cell].down);
    if (!menu_grid_pick(g_equip.cell, cell, g_equip.frames, input, aim_cursor, held)) return;
    g_equip.state = MENU_GRID_CHOSEN;
    menu_sound(MENU_SOUND_DECIDE);
    glow_chosen(k_glow, k_choose_fade_speed);
}

// Moves the kind's marker to the chosen cell, makes its item the worn one, and keeps hp no higher
// than max_hp.
void wear_chosen()
{
    const WornKind kind = kind_of(g_equip.cell);
    place_on_cell(g_equip.markers[kind], g_equip.cell);
    const std::int32_t item = k_cells[g_equip.cell].item;
    std::int32_t& worn = *menu_worn_slot(item);
    if (worn != item) menu_sound(k_sound_wear);
    // Writing the same item again changes nothing, so the repeated calls from close do no harm.
    worn = item;
    StatusBlock& status = g_play_state.status;
    status.hp = std::min(status.hp, status.max_hp);
}

// Right-aligns the level text 1 pixel inside the icon and lines its bottom up with the frame's
// bottom. The text takes the icon's colour, so it dims together with the icon.
void draw_level(std::int32_t cell)
{
    char text[16];
    menu_level_text(g_play_state.equip_levels[k_cells[cell].item], text);
    float width = 0.0f, height = 0.0f;
    text_measure_small(text, width, height);
    const SpriteRect& icon = g_equip.icons[cell];
    text_draw_small(text, icon.x + k_icon_size - width - 1.0f, icon.y + k_frame_size - height, icon.color);
}

// The chosen piece is worn every tick until the page is shown and still again.
const MenuGridPage k_grid_page = {
    .page = k_own_page,
    .animate = animate_all,
    .layout = menu_equip_layout,
    .choose = run_choosing,
    .release_glow = [] { glow_chosen(0, k_release_fade_speed); },
    .close =
        [](bool shown, bool moving) {
            // Called on every tick of closing; the sound plays only on the first call, because
            // after it the worn slot already holds the item.
            wear_chosen();
            return shown && !moving;
        },
};
} // namespace

void menu_equip_static_init()
{
    // Also puts the kept cursor cell back to 0.
    g_equip = EquipPanel{};
}

void menu_equip_init()
{
    for (std::int32_t cell = 0; cell < k_cell_count; ++cell)
        g_equip.possession[cell] = play_flag(GF_ITEM_COUNT + k_cells[cell].item);
    g_equip.state = MENU_GRID_IDLE;
    menu_place(g_equip.window, k_grid_x, k_grid_y, k_window_size, k_window_size, k_image_window);
    for (std::int32_t cell = 0; cell < k_cell_count; ++cell) {
        const float x = cell_x(cell) + k_frame_dx, y = cell_y(cell) + k_frame_dy;
        menu_place(g_equip.frames[cell], x, y, k_frame_size, k_frame_size, k_image_parts);
        menu_set_uv(g_equip.frames[cell], 0.0f, 0.0f, k_frame_u1, k_frame_v1);
        menu_place(g_equip.icons[cell], x + k_icon_inset, y + k_icon_inset, k_icon_size, k_icon_size, 0);
        g_equip.icons[cell].texture = g_texture_handles[IMAGE_TABLE_ITEM_ICON_FIRST + k_cells[cell].item];
    }
    for (SpriteRect& marker : g_equip.markers) {
        menu_place(marker, 0.0f, 0.0f, k_frame_size, k_frame_size, k_image_parts);
        menu_set_uv(marker, k_marker_u0, 0.0f, k_marker_u1, k_frame_v1);
    }
    place_markers();
    menu_place(g_equip.cursor, 0.0f, 0.0f, k_cursor_size, k_cursor_size, k_image_parts);
    menu_set_uv(g_equip.cursor, 0.0f, k_cursor_v0, k_cursor_u1, k_cursor_v1);
    // The cursor is set directly on the kept cell, so it does not slide on opening.
    sprite_rect_set(g_equip.cursor, cell_x(g_equip.cell) + k_cursor_dx, cell_y(g_equip.cell) + k_cursor_dy,
                    k_cursor_size, k_cursor_size);
    for (std::int32_t type = 0; type < k_magic_types; ++type)
        for (std::int32_t i = 0; i < k_marks_per_type; ++i) {
            SpriteRect& mark = g_equip.marks[type][i];
            menu_place(mark, k_marks[type][i].x, k_marks[type][i].y, k_mark_w, k_mark_h,
                       k_image_first_mark + type);
            menu_set_uv(mark, 0.0f, 0.0f, k_mark_u1, k_mark_v1);
        }
    // The grid opens grey, as if inactive, with no fade.
    menu_equip_layout(false, false);
}

void menu_equip_layout(bool active, bool animate)
{
    // An active grid is drawn white and an inactive one grey; each rectangle fades to the new
    // colour, or jumps there when animate is false.
    const D3DCOLOR colour = active ? k_white : k_grey;
    const auto lay = [&](SpriteRect& rect) { menu_fade(rect, colour, k_layout_fade_speed, animate); };
    lay(g_equip.window);
    lay(g_equip.cursor);
    for (SpriteRect& marker : g_equip.markers)
        lay(marker);
    for (auto& group : g_equip.marks)
        for (SpriteRect& mark : group)
            lay(mark);
    for (std::int32_t cell = 0; cell < k_cell_count; ++cell) {
        const std::int32_t held = g_equip.possession[cell];
        // A hidden piece fades to colour 0 and a known but missing piece to dark grey, whatever
        // the grid's state; only held pieces follow the grid's colour.
        const D3DCOLOR icon = held == k_hidden ? 0 : held == 0 ? k_dark : colour;
        menu_fade(g_equip.icons[cell], icon, k_layout_fade_speed, animate);
        // Frames take the grid colour even for hidden cells, since they are never drawn.
        menu_fade(g_equip.frames[cell], colour, k_layout_fade_speed, animate);
    }
    // The cursor pulses only while the grid is active.
    menu_start_pulse(g_equip.cursor, active);
}

void menu_equip_update(std::int32_t& page, InputRecord input)
{
    menu_grid_update(g_equip.state, page, input, k_grid_page);
}

void menu_equip_draw()
{
    sprite_rect_draw(g_equip.window);
    for (SpriteRect& icon : g_equip.icons)
        sprite_rect_draw(icon);
    for (std::int32_t kind = 0; kind < WORN_KINDS; ++kind)
        if (worn_cell(static_cast<WornKind>(kind)) >= 0) sprite_rect_draw(g_equip.markers[kind]);
    // Level text appears only on held swords, shields and armour.
    for (std::int32_t cell = 0; cell < k_levelled_cells; ++cell)
        if (g_equip.possession[cell] > 0) draw_level(cell);
    for (std::int32_t type = 0; type < k_magic_types; ++type) {
        // Clamping keeps a flag outside 0 to 3 from indexing past the three marks of a type.
        const std::int32_t level = std::clamp(play_flag(k_magic_level_flags[type]), 0, k_marks_per_type);
        for (std::int32_t i = 0; i < level; ++i)
            sprite_rect_draw(g_equip.marks[type][i]);
    }
    // The cursor is hidden while the grid is idle.
    if (g_equip.state != MENU_GRID_IDLE) sprite_rect_draw(g_equip.cursor);
}

SpriteRect menu_equip_cursor_rect()
{
    return menu_target_rect(g_equip.cursor);
}

// The help and status rows read this cell through the panel table.
std::int32_t menu_equip_cursor()
{
    return g_equip.cell;
}

std::int32_t menu_equip_cell_item(std::int32_t cell)
{
    // Any cell outside 0 to 26 gives -1 instead of reading past the table.
    return cell >= 0 && cell < k_cell_count ? k_cells[cell].item : -1;
}

void menu_level_text(std::int32_t level, char (&out)[16])
{
    if (level == k_max_level)
        std::snprintf(out, sizeof out, "Max");
    else
        std::snprintf(out, sizeof out, "Lv%d", level + 1);
}

// Maps an item id to the slot that records which piece of its kind is worn. Tool ids, anything
// above 77 and negative ids get nullptr.
std::int32_t* menu_worn_slot(std::int32_t item)
{
    PlayState& ps = g_play_state;
    if (item < 0) return nullptr;
    if (item < k_first_shield) return &play_flag(GF_WEAPON);
    if (item < k_first_armour) return &play_flag(GF_SHIELD);
    if (item < k_first_ring) return &play_flag(GF_ARMOUR);
    // All rings share the first ring slot.
    if (item < k_first_tool) return &ps.ring_slots[0];
    if (item >= MENU_FIRST_MAGIC_ITEM && item <= k_last_magic) return &ps.selected_magic;
    return nullptr;
}
