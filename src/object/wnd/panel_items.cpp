// The camp menu's item grid and item use: the 24 carried items with their counts and the active
// item's marker, the yes/no window that uses an item, the region map with the hero's place and
// the warp map on which a known warp point is chosen.
#include "object/wnd/go_wndmain2.h"
#include "object/wnd/wnd_local.h"

#include "core/errors.h"
#include "game/g_game_flags.h"
#include "game/g_image_table.h"
#include "game/g_pointer.h"
#include "game/g_rules.h"
#include "game/g_scn_data.h"
#include "gfx/text_bitmap.h"
#include "object/actor/go_actor.h"
#include "scenegraph/resrc_mgr.h"
#include "scenegraph/texture.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <span>

namespace {

// ---- The item grid ------------------------------------------------------------------------------
constexpr std::int32_t k_cols = 4, k_rows = 6, k_cell_count = k_cols * k_rows;
// The item id shown in each cell, row by row: cell c sits in column c % 4 and row c / 4. The last
// row, cells 20 to 23, holds statues 52 to 55, and menu_items_draw relies on that order.
constexpr std::int32_t k_cell_items[k_cell_count] = {45, 44, 60, 61, 63, 46, 62, 47, 42, 40, 41, 43,
                                                     48, 50, 51, 49, 64, 65, 66, 67, 52, 53, 54, 55};
// Choosing one of these items opens the yes/no window.
constexpr std::int32_t k_usable_items[] = {44, 45, 46, 60, 61, 63};
// Only these items show their count in the grid.
constexpr std::int32_t k_counted_items[] = {46, 60, 61, 62, 63};
constexpr std::int32_t k_first_statue = 52, k_statues = 4;
// The statue overlays come 56 entries after the first item icon in the image table, one for each
// statue.
constexpr int k_first_statue_overlay = IMAGE_TABLE_ITEM_ICON_FIRST + 56;
constexpr MaterialFlags k_statue_material = MENU_MAT_TEXTURED | MAT_ALPHA_BLEND | MAT_ADDITIVE;
static_assert(k_statue_material == 0xC1);

constexpr std::int32_t k_command_page = 0, k_items_page = 2, k_use_page = 3;
// Cell 5 (column 1, row 1) has its frame at x = 272 + 48 + 40 = 360 and y = 40 + 40 + 13 = 93.
constexpr float k_grid_x = 272.0f, k_grid_y = 40.0f, k_col_pitch = 48.0f, k_row_pitch = 40.0f;
constexpr float k_window_size = 256.0f;
constexpr float k_frame_dx = 40.0f, k_frame_dy = 13.0f, k_frame_size = 34.0f;
constexpr float k_icon_inset = 1.0f, k_icon_size = 32.0f;
// The 40-pixel cursor sits 3 left of and 3 above the 34-pixel frame (37 - 40 and 10 - 13), which
// centres it.
constexpr float k_cursor_dx = 37.0f, k_cursor_dy = 10.0f, k_cursor_size = 40.0f, k_cursor_speed = 8.0f;
constexpr int k_image_window = 12, k_image_parts = 10;
constexpr float k_frame_u1 = 0.1328125f, k_frame_v1 = 0.265625f;
constexpr float k_marker_u0 = 0.1328125f, k_marker_u1 = 0.265625f;
constexpr float k_cursor_v0 = 256.0f / 512.0f, k_cursor_u1 = 80.0f / 512.0f, k_cursor_v1 = 416.0f / 512.0f;
constexpr float k_count_drop = 3.0f;

constexpr D3DCOLOR k_white = 0xFFFFFFFF;
constexpr D3DCOLOR k_grey = 0xFF808080;
constexpr D3DCOLOR k_dark = 0xFF303030;
constexpr D3DCOLOR k_red = 0xFFFF0000;
// Glow amounts passed to menu_glow for a chosen cell and for a decided button; 0 gives the glow
// back.
constexpr D3DCOLOR k_chosen_glow = 0x808080;
constexpr D3DCOLOR k_use_glow = 0x404040;
constexpr float k_layout_fade_speed = 16.0f;
constexpr float k_chosen_fade_speed = 32.0f;
constexpr float k_use_fade_speed = 64.0f;
constexpr float k_release_fade_speed = 24.0f;

struct ItemsPanel {
    SpriteRect window;
    SpriteRect frames[k_cell_count]; // hit areas and colour, never drawn
    SpriteRect icons[k_cell_count];
    SpriteRect statues[k_statues];
    SpriteRect marker;
    SpriteRect cursor;
    // Each cell's item count, read from the flags in menu_items_init and written nowhere else. A
    // negative count hides the icon. Zero dims the icon and draws the count in red.
    std::int32_t possession[k_cell_count] = {};
    // menu_grid_update drives this state through the k_grid_page callbacks.
    std::int32_t state = MENU_GRID_IDLE;
    std::int32_t cell = 0; // kept between openings
};
ItemsPanel g_items;

bool listed(std::int32_t item, std::span<const std::int32_t> list)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

bool usable(std::int32_t item)
{
    return listed(item, k_usable_items);
}

// The active item is the first entry of the play state's item list, and choosing a cell writes it
// there.
std::int32_t& active_item()
{
    return g_play_state.item_list[0];
}

float cell_x(std::int32_t cell)
{
    return k_grid_x + k_col_pitch * static_cast<float>(cell % k_cols) + k_frame_dx;
}

float cell_y(std::int32_t cell)
{
    return k_grid_y + k_row_pitch * static_cast<float>(cell / k_cols) + k_frame_dy;
}

std::int32_t active_cell()
{
    const std::int32_t* end = std::end(k_cell_items);
    const std::int32_t* found = std::find(std::begin(k_cell_items), end, active_item());
    // Returns -1 when the active item has no cell; the marker is then neither moved nor drawn.
    return found == end ? -1 : static_cast<std::int32_t>(found - std::begin(k_cell_items));
}

void place_marker()
{
    const std::int32_t cell = active_cell();
    if (cell >= 0) sprite_rect_set(g_items.marker, cell_x(cell), cell_y(cell), k_frame_size, k_frame_size);
}

void aim_cursor()
{
    g_items.cursor.target_x = cell_x(g_items.cell) - k_frame_dx + k_cursor_dx;
    g_items.cursor.target_y = cell_y(g_items.cell) - k_frame_dy + k_cursor_dy;
    g_items.cursor.move_speed = k_cursor_speed;
}

bool animate_grid()
{
    // Every sprite is animated each tick, and the combined result tells menu_grid_update whether
    // anything is still moving.
    bool moving = sprite_rect_animate(g_items.window);
    for (std::int32_t cell = 0; cell < k_cell_count; ++cell) {
        moving |= sprite_rect_animate(g_items.frames[cell]);
        moving |= sprite_rect_animate(g_items.icons[cell]);
    }
    moving |= sprite_rect_animate(g_items.marker);
    moving |= sprite_rect_animate(g_items.cursor);
    return moving;
}

// The cursor and the chosen cell's frame and icon take the glow, or give it back with 0.
void glow_cell(D3DCOLOR glow, float speed)
{
    const std::int32_t cell = g_items.cell;
    for (SpriteRect* rect : {&g_items.cursor, &g_items.frames[cell], &g_items.icons[cell]})
        menu_glow(*rect, glow, speed);
}

std::int32_t stepped_cell(const InputRecord& input)
{
    // Column and row step separately through menu_wrap and then combine as row * 4 + column.
    const std::int32_t col = menu_wrap(g_items.cell % k_cols, input.step_x, k_cols);
    const std::int32_t row = menu_wrap(g_items.cell / k_cols, input.step_y, k_rows);
    return row * k_cols + col;
}

bool held(std::int32_t cell)
{
    // The cell test menu_grid_pick receives: a count of at least one.
    return g_items.possession[cell] >= 1;
}

void open_use(std::int32_t& page)
{
    g_items.state = MENU_GRID_CHOSEN;
    menu_sound(MENU_SOUND_DECIDE);
    // The pulse stops so the use glow holds steady while the window is open.
    g_items.cursor.pulse.on = 0;
    glow_cell(k_use_glow, k_use_fade_speed);
    page = k_use_page;
}

void choose(std::int32_t& page)
{
    const std::int32_t item = k_cell_items[g_items.cell];
    // Choosing the item that is already active opens the use window when that item is usable and
    // is refused otherwise. Choosing any other item makes it active, moves the marker and glows
    // the cell. A usable item then opens the use window at once.
    if (item == active_item()) {
        if (usable(item))
            open_use(page);
        else
            menu_sound(MENU_SOUND_REFUSED);
        return;
    }
    active_item() = item;
    place_marker();
    glow_cell(k_chosen_glow, k_chosen_fade_speed);
    if (usable(item)) {
        open_use(page);
        return;
    }
    menu_sound(MENU_SOUND_DECIDE);
    g_items.state = MENU_GRID_CHOSEN;
}

void run_choosing(std::int32_t& page, const InputRecord& input)
{
    // Cancel reloads the counts and restores the idle layout before the command page takes over.
    if (input.pressed & INPUT_CANCEL) {
        page = k_command_page;
        menu_sound(MENU_SOUND_CANCEL);
        menu_items_init();
        return;
    }
    // menu_grid_pick gets the stepped cell, the frames as hit areas, aim_cursor to move the cursor
    // and held to test cells; choose runs when it reports a pick.
    if (menu_grid_pick(g_items.cell, stepped_cell(input), g_items.frames, input, aim_cursor, held))
        choose(page);
}

void draw_count(std::int32_t cell)
{
    const std::int32_t count = g_items.possession[cell];
    char text[16];
    std::snprintf(text, sizeof text, "%d", count);
    float width = 0.0f, height = 0.0f;
    text_measure_small(text, width, height);
    const SpriteRect& frame = g_items.frames[cell];
    // The count is right-aligned 1 pixel inside the frame's right edge, with its bottom 3 below
    // the frame's bottom.
    text_draw_small(text, frame.x + k_frame_size - width - 1.0f,
                    frame.y + k_frame_size - height + k_count_drop, count == 0 ? k_red : k_white);
}

// ---- Item use -----------------------------------------------------------------------------------
constexpr std::int32_t k_item_warp = 44, k_item_region_map = 45;
constexpr std::int32_t k_charm_items[] = {60, 61}; // refused where the hero is powerless
constexpr std::int32_t k_sound_map = 106;
constexpr const char* k_warp_script = "s_hane.xso";
constexpr const char* k_refusal_script = "s_NotUseItem.xso";
constexpr const char* k_region_map_file = "data\\menu\\Map02.dds";
constexpr const char* k_source = "go_wndmain2";
constexpr unsigned k_line_region_map = 3054;
constexpr std::uint32_t k_picture_mip_levels = 1;
// Any of these inputs leaves the region map, once the yes/no sprites have settled.
constexpr std::uint32_t k_leave_map = INPUT_DECIDE | INPUT_CANCEL | INPUT_CLICK;

constexpr int k_image_use = 13, k_image_marker = 23, k_image_warp_map = 36;
constexpr float k_use_w = 128.0f, k_use_h = 64.0f, k_use_dx = -6.0f, k_use_dy = -18.0f;
constexpr float k_button_w = 64.0f, k_button_h = 16.0f, k_button_dx = 56.0f;
constexpr float k_button_dy[2] = {20.0f, 42.0f}; // yes, no
constexpr float k_button_u0[2] = {0.0f, 0.5f};
constexpr float k_button_v0 = 64.0f / 128.0f, k_button_v1 = 80.0f / 128.0f;
constexpr float k_use_cursor_w = 70.0f, k_use_cursor_h = 22.0f, k_use_cursor_inset = 3.0f;
constexpr float k_use_cursor_v0 = 80.0f / 128.0f, k_use_cursor_u1 = 70.0f / 128.0f,
                k_use_cursor_v1 = 102.0f / 128.0f;
constexpr std::int32_t k_yes = 0, k_no = 1;

// The map picture fills the 640 by 480 screen from the top-left 0.625 by 0.9375 of its texture.
constexpr float k_screen_w = 640.0f, k_screen_h = 480.0f, k_map_u1 = 0.625f, k_map_v1 = 0.9375f;
constexpr float k_marker_size = 64.0f, k_marker_dx = -32.0f, k_marker_dy = -50.0f;
// The marker has 16 frames on a 4 by 4 sheet, each held for 6 ticks, so one cycle lasts 96 ticks.
constexpr std::int32_t k_marker_frames = 16, k_marker_sheet = 4, k_ticks_per_frame = 6;
constexpr float k_marker_step = 0.25f;

// The warp map: six regions in two rows of three, each with its points in label order.
constexpr std::int32_t k_regions = 6, k_region_cols = 3;
// Regions are indexed row by row, three to a row, and run_warp_region's cursor moves rely on that.
// points lists the region's warp points in the order their labels stack.
struct Region {
    float x, y;         // its label
    float label_x;      // its points' labels
    float label_base_y; // the first known point's label
    std::int32_t points[5];
    std::int32_t point_count;
};
constexpr Region k_warp_regions[k_regions] = {
    {13, 367, 24, 402, {0}, 1},
    {201, 237, 212, 272, {2, 7, 19, 8, 9}, 5},
    {417, 337, 532, 372, {1, 5, 6, 10}, 4},
    {13, 123, 26, 158, {3, 11, 20, 12}, 4},
    {257, 63, 370, 96, {4, 13, 14, 15, 16}, 5},
    {447, 119, 538, 152, {17, 18}, 2},
};
struct MapPoint {
    float x, y;
};
// The screen position of each warp point's dot, by point id.
constexpr MapPoint k_point_dots[PLAY_WARP_POINTS] = {
    {116, 342}, {421, 405}, {292, 312}, {115, 233}, {320, 144}, {448, 390}, {482, 410},
    {324, 290}, {372, 285}, {395, 265}, {504, 384}, {106, 195}, {102, 160}, {342, 122},
    {288, 122}, {316, 118}, {316, 94},  {548, 86},  {572, 74},  {344, 278}, {92, 180},
};
constexpr float k_region_label_w = 191.0f, k_region_label_h = 31.0f;
// Region label rows are 32 texels apart and 31 tall. The variant for a region with no known point
// sits 192 texels lower.
constexpr float k_region_label_u0 = 0.8134765625f, k_region_label_pitch = 32.0f, k_map_texels = 512.0f;
constexpr float k_region_unknown_dv = 192.0f / 512.0f;
constexpr float k_region_cursor_v0 = 385.0f / 512.0f; // below the twelve region labels
constexpr float k_point_label_w = 64.0f, k_point_label_h = 24.0f;
constexpr float k_point_unknown_u0 = 0.625f, k_point_known_u0 = 0.6875f, k_point_label_du = 0.0625f;
constexpr float k_point_cursor_u0 = 0.75f;
constexpr float k_dot_size = 16.0f, k_dot_v0 = 496.0f / 512.0f, k_dot_du = 8.0f / 512.0f;
// Dot kinds pick columns 8 texels apart on the texture's bottom strip.
constexpr std::int32_t k_dot_plain = 0, k_dot_lit = 1, k_dot_destination = 2;

// menu_itemuse_update runs these states. Asking leads to a map or to closing. Closing waits for
// the window to settle and gives the glow back, then fading waits again and fades to idle.
enum UseState : std::int32_t {
    USE_IDLE,
    USE_ASKING,
    USE_REGION_MAP,
    USE_WARP_REGION,
    USE_WARP_POINT,
    USE_CLOSING,
    USE_FADING,
};

struct ItemUsePanel {
    SpriteRect window;
    SpriteRect buttons[2];
    SpriteRect cursor;
    SpriteRect picture;
    IDirect3DTexture8* loaded = nullptr; // the region map's picture while it shows
    SpriteRect marker;
    SpriteRect region_labels[k_regions];
    SpriteRect region_cursor;
    SpriteRect point_labels[PLAY_WARP_POINTS];
    SpriteRect dots[PLAY_WARP_POINTS];
    SpriteRect point_cursor;
    SpriteRect destination;
    std::int32_t state = USE_IDLE;
    std::int32_t choice = k_yes;
    std::int32_t item = -1;
    // The marker's tick count within its current frame, and that frame, 0 to 15.
    std::int32_t marker_ticks = 0;
    std::int32_t marker_frame = 0;
    bool marker_shown = false;
    // Set when the warp script starts; the next update closes the menu and does nothing else.
    bool warp_started = false;
    std::int32_t region = 0; // kept between openings
    std::int32_t point = 0;
};
ItemUsePanel g_use;

bool point_known(std::int32_t point)
{
    // A nonzero warp_points entry marks a point as known.
    return g_play_state.warp_points[point] != 0;
}

std::int32_t region_of(std::int32_t point)
{
    for (std::int32_t region = 0; region < k_regions; ++region) {
        const Region& r = k_warp_regions[region];
        if (std::find(r.points, r.points + r.point_count, point) != r.points + r.point_count) return region;
    }
    // Falls back to region 0 for a point listed in no region.
    return 0;
}

std::int32_t place_in_region(std::int32_t point)
{
    const Region& r = k_warp_regions[region_of(point)];
    // The point's index in its region's list, or point_count when the point is not listed there.
    return static_cast<std::int32_t>(std::find(r.points, r.points + r.point_count, point) - r.points);
}

void set_dot(SpriteRect& dot, std::int32_t kind)
{
    // Plain, lit and destination dots read columns 0, 8 and 16 texels across.
    const float u0 = k_dot_du * static_cast<float>(kind);
    menu_set_uv(dot, u0, k_dot_v0, u0 + k_dot_du, 1.0f);
}

void show_at(SpriteRect& rect, float x, float y, float w, float h, int image)
{
    menu_place(rect, x, y, w, h, image);
    // Shown at once, fully opaque, with no fade.
    rect.color = rect.target_color = k_white;
}

// The labels of the regions and of the current region's points, stacked in known order, and the
// dots with the current region's lit.
void lay_out_warp_map()
{
    for (std::int32_t region = 0; region < k_regions; ++region) {
        const Region& r = k_warp_regions[region];
        SpriteRect& label = g_use.region_labels[region];
        show_at(label, r.x, r.y, k_region_label_w, k_region_label_h, k_image_warp_map);
        // Region 2's label row starts at (2 * 32 + 1) / 512. A region with no known point reads
        // the unknown variant 192 texels lower.
        const float v0 = (k_region_label_pitch * static_cast<float>(region) + 1.0f) / k_map_texels +
                         (menu_itemuse_group_owned(region) ? 0.0f : k_region_unknown_dv);
        menu_set_uv(label, k_region_label_u0, v0, 1.0f, v0 + (k_region_label_h / k_map_texels));
        float y = r.label_base_y;
        for (std::int32_t i = 0; i < r.point_count; ++i) {
            const std::int32_t point = r.points[i];
            // Each point label reads the row 24 * point texels down, taken from the known or the
            // unknown column.
            const float u0 = point_known(point) ? k_point_known_u0 : k_point_unknown_u0;
            const float v0_point = k_point_label_h * static_cast<float>(point) / k_map_texels;
            show_at(g_use.point_labels[point], r.label_x, y, k_point_label_w, k_point_label_h,
                    k_image_warp_map);
            menu_set_uv(g_use.point_labels[point], u0, v0_point, u0 + k_point_label_du,
                        v0_point + k_point_label_h / k_map_texels);
            // Only known points advance the stack, so the known labels sit together from
            // label_base_y. An unknown label shares the next label's place, but draw_warp_map
            // never draws it.
            if (point_known(point)) y += k_point_label_h;
            show_at(g_use.dots[point], k_point_dots[point].x, k_point_dots[point].y, k_dot_size, k_dot_size,
                    k_image_warp_map);
            // Dots of the current region are lit; all others are plain.
            set_dot(g_use.dots[point], region == g_use.region ? k_dot_lit : k_dot_plain);
        }
    }
    const Region& current = k_warp_regions[g_use.region];
    show_at(g_use.region_cursor, current.x, current.y, k_region_label_w, k_region_label_h, k_image_warp_map);
    menu_set_uv(g_use.region_cursor, k_region_label_u0, k_region_cursor_v0, 1.0f,
                k_region_cursor_v0 + k_region_label_h / k_map_texels);
    // The point cursor goes on the current point's label. For a region just entered, that is its
    // first point, known or not.
    const SpriteRect& label = g_use.point_labels[g_use.point];
    show_at(g_use.point_cursor, label.x, label.y, k_point_label_w, k_point_label_h, k_image_warp_map);
    menu_set_uv(g_use.point_cursor, k_point_cursor_u0, 0.0f, k_point_cursor_u0 + k_point_label_du,
                k_point_label_h / k_map_texels);
    const MapPoint& dot = k_point_dots[g_use.point];
    show_at(g_use.destination, dot.x, dot.y, k_dot_size, k_dot_size, k_image_warp_map);
    set_dot(g_use.destination, k_dot_destination);
}

void show_picture(IDirect3DTexture8* texture)
{
    show_at(g_use.picture, 0.0f, 0.0f, k_screen_w, k_screen_h, k_image_warp_map);
    g_use.picture.texture = texture;
    menu_set_uv(g_use.picture, 0.0f, 0.0f, k_map_u1, k_map_v1);
}

// The hero's place on the region map, when the current scene is one of the list.
void show_marker()
{
    // Cleared first, so a scene id outside the list shows no marker.
    g_use.marker_shown = false;
    const std::int32_t id = g_play_state.scene_id;
    if (id < 0 || static_cast<std::size_t>(id) >= g_scene_list.size()) return;
    const SceneEntry& scene = g_scene_list[static_cast<std::size_t>(id)];
    // The marker is drawn 32 left of and 50 above the scene's map position.
    show_at(g_use.marker, static_cast<float>(scene.map_x) + k_marker_dx,
            static_cast<float>(scene.map_y) + k_marker_dy, k_marker_size, k_marker_size, k_image_marker);
    g_use.marker_frame = g_use.marker_ticks = 0;
    menu_set_uv(g_use.marker, 0.0f, 0.0f, k_marker_step, k_marker_step);
    g_use.marker_shown = true;
}

void advance_marker()
{
    if (++g_use.marker_ticks < k_ticks_per_frame) return;
    g_use.marker_ticks = 0;
    g_use.marker_frame = (g_use.marker_frame + 1) % k_marker_frames;
    // Frame 5 reads column 5 % 4 = 1 and row 5 / 4 = 1, so u0 = v0 = 0.25.
    const float u0 = k_marker_step * static_cast<float>(g_use.marker_frame % k_marker_sheet);
    const float v0 = k_marker_step * static_cast<float>(g_use.marker_frame / k_marker_sheet);
    menu_set_uv(g_use.marker, u0, v0, u0 + k_marker_step, v0 + k_marker_step);
}

void open_region_map()
{
    // Any picture loaded before is given back first, so only one texture is ever held.
    menu_itemuse_release_picture();
    IDirect3DTexture8* texture =
        tex_load_by_name(k_region_map_file, k_picture_mip_levels, D3DFMT_A1R5G5B5, 0, nullptr);
    if (!texture) err_raise_code(E_FAIL, k_region_map_file, k_source, k_line_region_map);
    // Only this texture is owned. The warp map shows a menu image and leaves loaded null, so
    // releasing the picture never frees that image.
    g_use.loaded = texture;
    show_picture(texture);
    show_marker();
    g_use.state = USE_REGION_MAP;
    menu_sound(k_sound_map);
}

void open_warp_map()
{
    show_picture(g_menu_images[k_image_warp_map]);
    lay_out_warp_map();
    g_use.state = USE_WARP_REGION;
    menu_sound(k_sound_map);
}

void use_chosen(std::int32_t& page)
{
    const std::int32_t item = g_use.item;
    if (item == k_item_warp) {
        open_warp_map();
    } else if (item == k_item_region_map) {
        open_region_map();
    } else if (listed(item, k_charm_items) && play_flag(GF_POWERLESS) != 0) {
        game_start_first_scene_script(k_refusal_script);
        page = MENU_PAGE_CLOSE;
    } else {
        game_use_item(item);
        // Any other item is used, and its count drops by one.
        --play_flag(GF_ITEM_COUNT + item);
        page = MENU_PAGE_CLOSE;
    }
}

void place_use_window(const SpriteRect& item_cursor)
{
    // The window sits 6 left of and 18 above the item cursor, with both buttons placed inside it.
    const float x = item_cursor.x + k_use_dx, y = item_cursor.y + k_use_dy;
    menu_place(g_use.window, x, y, k_use_w, k_use_h, k_image_use);
    menu_set_uv(g_use.window, 0.0f, 0.0f, 1.0f, 0.5f);
    for (std::int32_t i = 0; i < 2; ++i) {
        menu_place(g_use.buttons[i], x + k_button_dx, y + k_button_dy[i], k_button_w, k_button_h,
                   k_image_use);
        menu_set_uv(g_use.buttons[i], k_button_u0[i], k_button_v0, k_button_u0[i] + 0.5f, k_button_v1);
    }
    // Each opening starts on yes, with the cursor on that button.
    g_use.choice = k_yes;
    menu_place(g_use.cursor, x + k_button_dx - k_use_cursor_inset,
               y + k_button_dy[k_yes] - k_use_cursor_inset, k_use_cursor_w, k_use_cursor_h, k_image_use);
    menu_set_uv(g_use.cursor, 0.0f, k_use_cursor_v0, k_use_cursor_u1, k_use_cursor_v1);
    for (SpriteRect* rect : {&g_use.window, &g_use.buttons[0], &g_use.buttons[1], &g_use.cursor}) {
        // Starts fully transparent and fades in.
        rect->color = 0;
        menu_fade(*rect, k_white, k_use_fade_speed, true);
    }
    menu_start_pulse(g_use.cursor);
}

void fade_use_window(D3DCOLOR colour)
{
    for (SpriteRect* rect : {&g_use.window, &g_use.buttons[0], &g_use.buttons[1], &g_use.cursor})
        menu_fade(*rect, colour, k_use_fade_speed, true);
}

void aim_use_cursor()
{
    const SpriteRect& button = g_use.buttons[g_use.choice];
    g_use.cursor.target_x = button.x - k_use_cursor_inset;
    g_use.cursor.target_y = button.y - k_use_cursor_inset;
    g_use.cursor.move_speed = k_cursor_speed;
}

void run_asking(std::int32_t& page, const InputRecord& input)
{
    if (input.pressed & INPUT_CANCEL) {
        menu_sound(MENU_SOUND_CANCEL);
        page = k_items_page;
        g_use.state = USE_CLOSING;
        return;
    }
    const std::int32_t choice = menu_yes_no_choice(g_use.choice, input.step_y, g_use.buttons, input);
    if (choice != g_use.choice) {
        g_use.choice = choice;
        menu_sound(MENU_SOUND_CURSOR);
        aim_use_cursor();
    }
    const bool clicked = menu_clicked_on(g_use.buttons[g_use.choice], input);
    if (!(input.pressed & INPUT_DECIDE) && !clicked) return;
    // The state turns to closing before use_chosen runs. Opening a map then replaces it with that
    // map's state, while items that close the menu leave closing in place.
    g_use.state = USE_CLOSING;
    g_use.cursor.pulse.on = 0;
    menu_glow(g_use.buttons[g_use.choice], k_chosen_glow, k_chosen_fade_speed);
    menu_sound(MENU_SOUND_DECIDE);
    if (g_use.choice == k_no)
        page = k_items_page;
    else
        use_chosen(page);
}

void leave_map(std::int32_t& page)
{
    menu_sound(MENU_SOUND_CANCEL);
    menu_itemuse_release_picture();
    page = k_items_page;
    g_use.state = USE_CLOSING;
}

void enter_region(std::int32_t region)
{
    g_use.region = region;
    menu_sound(MENU_SOUND_CURSOR);
    lay_out_warp_map();
}

void run_warp_region(std::int32_t& page, const InputRecord& input, bool moving)
{
    // Cancel is ignored while the yes/no sprites are still moving.
    if ((input.pressed & INPUT_CANCEL) && !moving) {
        leave_map(page);
        return;
    }
    const std::int32_t col = menu_wrap(g_use.region % k_region_cols, input.step_x, k_region_cols);
    // With only two rows, any vertical step switches row: region 4 (row 1, column 1) becomes
    // region 1 on a step up or down.
    const std::int32_t row = (g_use.region / k_region_cols + (input.step_y != 0 ? 1 : 0)) % 2;
    std::int32_t region = row * k_region_cols + col;
    // When the pointer has moved, a region label under it overrides the keys; if it is inside
    // several, the last one wins.
    if (g_pointer_moved)
        for (std::int32_t i = 0; i < k_regions; ++i)
            if (menu_pointer_in(g_use.region_labels[i], input)) region = i;
    if (region != g_use.region) enter_region(region);
    const bool clicked = menu_clicked_on(g_use.region_labels[g_use.region], input);
    if (!(input.pressed & INPUT_DECIDE) && !clicked) return;
    // A region with no known point cannot be entered.
    if (!menu_itemuse_group_owned(g_use.region)) {
        menu_sound(MENU_SOUND_REFUSED);
        return;
    }
    menu_sound(MENU_SOUND_DECIDE);
    // Entering a region starts at its first point, known or not.
    g_use.point = k_warp_regions[g_use.region].points[0];
    g_use.state = USE_WARP_POINT;
    lay_out_warp_map();
}

// The next known point of the region in the step's direction, with wrap-around; the point itself
// when the region has no other.
std::int32_t next_known_point(std::int32_t step)
{
    const Region& r = k_warp_regions[g_use.region];
    std::int32_t at = place_in_region(g_use.point);
    // Takes at most PLAY_WARP_POINTS steps and stops on returning to the starting point. Region 1
    // lists {2, 7, 19, 8, 9}: from 7 with step +1, index 2 holds 19. If 19 is unknown, the next
    // index gives 8, which is returned if known.
    for (std::int32_t i = 0; i < PLAY_WARP_POINTS; ++i) {
        at = menu_wrap(at, step, r.point_count);
        if (r.points[at] == g_use.point) break;
        if (point_known(r.points[at])) return r.points[at];
    }
    return g_use.point;
}

void run_warp_point(const InputRecord& input)
{
    if (input.pressed & INPUT_CANCEL) {
        menu_sound(MENU_SOUND_CANCEL);
        // Cancel goes back to choosing a region without leaving the map.
        g_use.state = USE_WARP_REGION;
        return;
    }
    std::int32_t point = input.step_y != 0 ? next_known_point(input.step_y < 0 ? -1 : 1) : g_use.point;
    const Region& r = k_warp_regions[g_use.region];
    if (g_pointer_moved)
        for (std::int32_t i = 0; i < r.point_count; ++i)
            if (point_known(r.points[i]) && menu_pointer_in(g_use.point_labels[r.points[i]], input))
                point = r.points[i];
    if (point != g_use.point) {
        g_use.point = point;
        menu_sound(MENU_SOUND_CURSOR);
        lay_out_warp_map();
    }
    const bool clicked = menu_clicked_on(g_use.point_labels[g_use.point], input);
    if (!(input.pressed & INPUT_DECIDE) && !clicked) return;
    if (!point_known(g_use.point)) {
        menu_sound(MENU_SOUND_REFUSED);
        return;
    }
    // The chosen point is stored in GF_WARP_POINT before the warp script starts. The state returns
    // to idle, and warp_started makes the next update close the menu.
    play_flag(GF_WARP_POINT) = g_use.point;
    menu_itemuse_run_script();
    menu_itemuse_release_picture();
    g_use.state = USE_IDLE;
}

bool animate_use()
{
    bool moving = false;
    for (SpriteRect* rect : {&g_use.window, &g_use.buttons[0], &g_use.buttons[1], &g_use.cursor})
        moving |= sprite_rect_animate(*rect);
    return moving;
}

bool window_visible()
{
    // Drawn while its alpha is nonzero, so the window keeps drawing throughout its fade-out.
    return (g_use.window.color >> 24) != 0;
}

void draw_warp_map()
{
    for (SpriteRect& label : g_use.region_labels)
        sprite_rect_draw(label);
    sprite_rect_draw(g_use.region_cursor);
    // Dots of known points draw in every region. Point labels, the point cursor and the
    // destination draw only while a point is being chosen.
    for (std::int32_t point = 0; point < PLAY_WARP_POINTS; ++point)
        if (point_known(point)) sprite_rect_draw(g_use.dots[point]);
    if (g_use.state != USE_WARP_POINT) return;
    const Region& r = k_warp_regions[g_use.region];
    for (std::int32_t i = 0; i < r.point_count; ++i)
        if (point_known(r.points[i])) sprite_rect_draw(g_use.point_labels[r.points[i]]);
    sprite_rect_draw(g_use.point_cursor);
    sprite_rect_draw(g_use.destination);
}

// Once the glow is given back, the grid waits for its page and its sprites, then starts afresh.
const MenuGridPage k_grid_page = {
    .page = k_items_page,
    .animate = animate_grid,
    .layout = menu_items_layout,
    .choose = run_choosing,
    .release_glow = [] { glow_cell(0, k_release_fade_speed); },
    .close =
        [](bool shown, bool moving) {
            // Reports false until the grid is shown and has settled. Then it reloads the counts
            // and lays the grid out active at once, without animation.
            if (!shown || moving) return false;
            menu_items_init();
            menu_items_layout(true, false);
            return true;
        },
};
} // namespace

// ---- The item grid ------------------------------------------------------------------------------
void menu_items_static_init()
{
    g_items = ItemsPanel{};
}

void menu_items_init()
{
    for (std::int32_t cell = 0; cell < k_cell_count; ++cell)
        g_items.possession[cell] = play_flag(GF_ITEM_COUNT + k_cell_items[cell]);
    g_items.state = MENU_GRID_IDLE;
    menu_place(g_items.window, k_grid_x, k_grid_y, k_window_size, k_window_size, k_image_window);
    for (std::int32_t cell = 0; cell < k_cell_count; ++cell) {
        const float x = cell_x(cell), y = cell_y(cell);
        menu_place(g_items.frames[cell], x, y, k_frame_size, k_frame_size, k_image_parts);
        menu_set_uv(g_items.frames[cell], 0.0f, 0.0f, k_frame_u1, k_frame_v1);
        menu_place(g_items.icons[cell], x + k_icon_inset, y + k_icon_inset, k_icon_size, k_icon_size, 0);
        // Icon textures are indexed by item id, offset from the first item icon.
        g_items.icons[cell].texture = g_texture_handles[IMAGE_TABLE_ITEM_ICON_FIRST + k_cell_items[cell]];
    }
    for (std::int32_t statue = 0; statue < k_statues; ++statue) {
        const std::int32_t cell = static_cast<std::int32_t>(
            std::find(std::begin(k_cell_items), std::end(k_cell_items), k_first_statue + statue) -
            std::begin(k_cell_items));
        SpriteRect& overlay = g_items.statues[statue];
        // Each overlay copies its statue cell's icon rect, so it shares that position, then swaps
        // in the overlay texture and an additive blending material.
        overlay = g_items.icons[cell];
        overlay.texture = g_texture_handles[k_first_statue_overlay + statue];
        overlay.material = k_statue_material;
    }
    menu_place(g_items.marker, 0.0f, 0.0f, k_frame_size, k_frame_size, k_image_parts);
    menu_set_uv(g_items.marker, k_marker_u0, 0.0f, k_marker_u1, k_frame_v1);
    place_marker();
    menu_place(g_items.cursor, 0.0f, 0.0f, k_cursor_size, k_cursor_size, k_image_parts);
    menu_set_uv(g_items.cursor, 0.0f, k_cursor_v0, k_cursor_u1, k_cursor_v1);
    aim_cursor();
    // The cursor snaps straight to its target instead of moving there.
    sprite_rect_set(g_items.cursor, g_items.cursor.target_x, g_items.cursor.target_y, k_cursor_size,
                    k_cursor_size);
    // The grid starts inactive and grey, without animation.
    menu_items_layout(false, false);
}

void menu_items_layout(bool active, bool animate)
{
    const D3DCOLOR colour = active ? k_white : k_grey;
    for (SpriteRect* rect : {&g_items.window, &g_items.cursor, &g_items.marker})
        menu_fade(*rect, colour, k_layout_fade_speed, animate);
    for (std::int32_t cell = 0; cell < k_cell_count; ++cell) {
        menu_fade(g_items.frames[cell], colour, k_layout_fade_speed, animate);
        // Icons of items whose count is not above zero are dark, whatever the layout.
        menu_fade(g_items.icons[cell], g_items.possession[cell] <= 0 ? k_dark : colour, k_layout_fade_speed,
                  animate);
    }
    // The cursor pulses only while the grid is active.
    menu_start_pulse(g_items.cursor, active);
}

void menu_items_update(std::int32_t& page, InputRecord input)
{
    menu_grid_update(g_items.state, page, input, k_grid_page);
}

void menu_items_draw()
{
    sprite_rect_draw(g_items.window);
    for (std::int32_t cell = 0; cell < k_cell_count; ++cell)
        if (g_items.possession[cell] >= 0) sprite_rect_draw(g_items.icons[cell]);
    // Overlays draw for held statues not yet placed: statue 2 draws while GF_STATUES_PLACED is
    // below 3.
    for (std::int32_t statue = 0; statue < k_statues; ++statue)
        if (g_items.possession[k_cell_count - k_statues + statue] > 0 &&
            play_flag(GF_STATUES_PLACED) < statue + 1)
            sprite_rect_draw(g_items.statues[statue]);
    if (active_cell() >= 0) sprite_rect_draw(g_items.marker);
    // The cursor is hidden while the grid is idle.
    if (g_items.state != MENU_GRID_IDLE) sprite_rect_draw(g_items.cursor);
    for (std::int32_t cell = 0; cell < k_cell_count; ++cell)
        if (listed(k_cell_items[cell], k_counted_items) && g_items.possession[cell] >= 0) draw_count(cell);
}

SpriteRect menu_items_cursor_rect()
{
    return menu_target_rect(g_items.cursor);
}

std::int32_t menu_items_cursor_item()
{
    // Returns -1 for an item never found, which makes the help panel fade out.
    return g_items.possession[g_items.cell] >= 0 ? k_cell_items[g_items.cell] : -1;
}

// ---- Item use -----------------------------------------------------------------------------------
void menu_itemuse_static_init()
{
    g_use = ItemUsePanel{};
}

void menu_itemuse_init()
{
    menu_itemuse_release_picture();
    // Releases any held map picture and returns to idle with the window fully transparent, so no
    // earlier use shows through.
    g_use.state = USE_IDLE;
    g_use.warp_started = false;
    g_use.marker_shown = false;
    for (SpriteRect* rect : {&g_use.window, &g_use.buttons[0], &g_use.buttons[1], &g_use.cursor})
        rect->color = rect->target_color = 0;
}

void menu_itemuse_update(std::int32_t& page, const SpriteRect& item_cursor, std::int32_t item,
                         InputRecord input)
{
    // The warp script started during the last update, so this update only closes the menu.
    if (g_use.warp_started) {
        g_use.warp_started = false;
        page = MENU_PAGE_CLOSE;
        return;
    }
    // Input is dropped off the use page, so the panel reacts only while its page is current; its
    // fades and closing states still run.
    if (page != k_use_page) input = {};
    const bool moving = animate_use();
    switch (g_use.state) {
    case USE_IDLE:
        // Waits for the use page, then takes the item and opens the window beside the item cursor.
        if (page != k_use_page) break;
        g_use.item = item;
        place_use_window(item_cursor);
        g_use.state = USE_ASKING;
        break;
    case USE_ASKING:
        run_asking(page, input);
        break;
    case USE_REGION_MAP:
        advance_marker();
        if ((input.pressed & k_leave_map) && !moving) leave_map(page);
        break;
    case USE_WARP_REGION:
        run_warp_region(page, input, moving);
        break;
    case USE_WARP_POINT:
        run_warp_point(input);
        break;
    case USE_CLOSING:
        if (moving) break;
        // Runs only after the window has stopped moving, so the decided glow finishes before it is
        // given back.
        menu_glow(g_use.buttons[g_use.choice], 0, k_release_fade_speed);
        g_use.state = USE_FADING;
        break;
    case USE_FADING:
        if (moving) break;
        fade_use_window(0);
        g_use.state = USE_IDLE;
        break;
    default:
        break;
    }
}

void menu_itemuse_draw()
{
    if (window_visible()) {
        sprite_rect_draw(g_use.window);
        for (SpriteRect& button : g_use.buttons)
            sprite_rect_draw(button);
        sprite_rect_draw(g_use.cursor);
    }
    const bool on_warp_map = g_use.state == USE_WARP_REGION || g_use.state == USE_WARP_POINT;
    if (g_use.state == USE_REGION_MAP || on_warp_map) sprite_rect_draw(g_use.picture);
    if (on_warp_map) draw_warp_map();
    if (g_use.state == USE_REGION_MAP && g_use.marker_shown) sprite_rect_draw(g_use.marker);
}

SpriteRect menu_itemuse_cursor_rect()
{
    return menu_target_rect(g_use.cursor);
}

bool menu_itemuse_group_owned(std::int32_t region)
{
    if (region < 0 || region >= k_regions) return false;
    const Region& r = k_warp_regions[region];
    // A region counts as owned when any of its points is known. Ids outside 0 to 5 are never
    // owned.
    return std::any_of(r.points, r.points + r.point_count, point_known);
}

void menu_itemuse_run_script()
{
    menu_sound(MENU_SOUND_DECIDE);
    game_start_first_scene_script(k_warp_script);
    g_use.warp_started = true;
    // When a player exists, its floor_counter is set to 1 as the warp starts.
    if (g_player) player_control_state(*g_player).floor_counter = 1;
}

void menu_itemuse_release_picture()
{
    // Only the region map's texture is released. The warp map's image is only unhooked from the
    // picture.
    if (g_use.loaded) ResrcMgr::Release(RESRC_POOL_TEXTURE, g_use.loaded);
    g_use.loaded = nullptr;
    g_use.picture.texture = nullptr;
}

const SpriteRect* menu_itemuse_marker()
{
    // Returns null unless the region map is open with a marker placed.
    return g_use.state == USE_REGION_MAP && g_use.marker_shown ? &g_use.marker : nullptr;
}
