// The blacksmith's grid of the eighteen swords, shields and armour pieces and its confirmation:
// an owned piece rises one level, up to the third, for gold and dusca by its column. The grid
// cursor stays where it was between visits; what the player owns is read at every opening.
#include "object/wnd/go_wndmain2.h"
#include "object/wnd/wnd_local.h"

#include "game/g_achievements.h"
#include "game/g_game_flags.h"
#include "game/g_image_table.h"
#include "game/g_play_status.h"
#include "gfx/text_bitmap.h"
#include "object/actor/go_actor.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

// Eighteen pieces, numbered row * 6 + column.
constexpr std::int32_t k_columns = 6, k_rows = 3, k_pieces = k_columns * k_rows;
// Both costs depend only on the column, never on the row or the current level.
constexpr std::int32_t k_gold_cost[k_columns] = {10, 30, 150, 750, 3750, 15000};
constexpr std::int32_t k_dusca_cost[k_columns] = {1, 7, 30, 100, 300, 700};

// One piece: its cell and the pieces a step of -1, 0 or +1 reaches.
struct Upgrade {
    // The horizontal and vertical neighbours are indexed by step + 1: [0] for a step of -1, [1] to
    // stay, [2] for +1.
    std::int32_t column, row, item;
    std::int32_t gold, dusca;
    std::int32_t horizontal[3], vertical[3];
};
// Built at compile time, with menu_wrap wrapping each step around the grid's edges. For item 2,
// row 0 wraps upward to row 2, giving 2 * 6 + 2 = 14.
constexpr std::array<Upgrade, k_pieces> make_upgrades()
{
    std::array<Upgrade, k_pieces> table{};
    for (std::int32_t item = 0; item < k_pieces; ++item) {
        const std::int32_t c = item % k_columns, r = item / k_columns;
        const auto at = [](std::int32_t column, std::int32_t row) { return row * k_columns + column; };
        table[item] = {c,
                       r,
                       item,
                       k_gold_cost[c],
                       k_dusca_cost[c],
                       {at(menu_wrap(c, -1, k_columns), r), item, at(menu_wrap(c, 1, k_columns), r)},
                       {at(c, menu_wrap(r, -1, k_rows)), item, at(c, menu_wrap(r, 1, k_rows))}};
    }
    return table;
}
constexpr std::array<Upgrade, k_pieces> k_upgrades = make_upgrades();
// These pin the wrap at both edges: item 0 moves left to item 5, item 2 moves up to item 14, and
// item 14 moves down to item 2.
static_assert(k_upgrades[0].horizontal[0] == 5 && k_upgrades[2].vertical[0] == 14 &&
              k_upgrades[14].vertical[2] == 2);

constexpr std::int32_t k_own_page = 4;
constexpr std::int32_t k_confirm_page = 5;
// Levels run from 0 to 2, and 2 is the third and last.
constexpr std::int32_t k_max_level = 2;
// Items 0 to 5 show a strength bonus and all later items a defence bonus.
constexpr std::int32_t k_first_armour = 6; // items from here add defence

// A cell's x is 126 + 40 * column + 27, so column 2 is at 233; its y is 26 + 50 * row + 17, so row
// 1 is at 93.
constexpr float k_grid_x = 126.0f, k_grid_y = 26.0f, k_col_pitch = 40.0f, k_row_pitch = 50.0f;
constexpr float k_cell_dx = 27.0f, k_cell_dy = 17.0f, k_cell_size = 40.0f;
constexpr float k_window_w = 384.0f, k_window_h = 288.0f;
constexpr int k_window_image = 10, k_parts_image = 11;
// These are 384/512 and 288/512 of the window texture.
constexpr float k_window_u1 = 0.75f, k_window_v1 = 0.5625f;
constexpr float k_icon_inset = 4.0f, k_icon_size = 32.0f;
// The equipment grid's cut-outs of "SQUARE.dds".
constexpr float k_frame_u1 = 0.1328125f, k_frame_v1 = 0.265625f;
// The marker's cut-out starts where the frame's ends.
constexpr float k_marker_u0 = 0.1328125f, k_marker_u1 = 0.265625f;
constexpr float k_cursor_v0 = 256.0f / 512.0f, k_cursor_u1 = 80.0f / 512.0f, k_cursor_v1 = 416.0f / 512.0f;
constexpr float k_text_x = 160.0f, k_amount_x = 320.0f;
constexpr float k_bonus_y = 196.0f, k_gold_y = 222.0f, k_dusca_y = 248.0f;

constexpr D3DCOLOR k_white = 0xFFFFFFFF;
constexpr D3DCOLOR k_grey = 0xFF808080;
constexpr D3DCOLOR k_dark = 0xFF303030;
constexpr D3DCOLOR k_short = 0xFFFF0000;
constexpr D3DCOLOR k_enough = 0xFF00FFFF;
constexpr D3DCOLOR k_glow = 0x808080;
constexpr float k_fade_speed = 16.0f, k_glow_speed = 32.0f;
constexpr float k_cursor_speed = 8.0f;
// An owned count of -1 fades that piece's icon to colour 0 in shop_upgrade_layout.
constexpr std::int32_t k_hidden = -1;

// The worn weapon's, shield's and armour's markers.
constexpr std::int32_t k_worn_first[] = {0, 6, 12};
// Must match the number of entries in k_worn_first and the size of markers.
constexpr std::int32_t k_worn_kinds = 3;

struct UpgradePanel {
    // A snapshot of the held item counts, taken at each shop_upgrade_init.
    std::int32_t owned[k_pieces] = {};
    SpriteRect window;
    SpriteRect frames[k_pieces];
    SpriteRect icons[k_pieces];
    SpriteRect markers[k_worn_kinds];
    SpriteRect cursor;
    std::int32_t state = MENU_GRID_IDLE;
    std::int32_t current = 0; // kept between openings
};
UpgradePanel g_grid;

// The two buttons are stacked vertically in the centre of a 128 by 64 box.
constexpr MenuAskLayout k_confirm_layout = {.w = 128.0f,
                                            .h = 64.0f,
                                            .button_w = 70.0f,
                                            .button_h = 22.0f,
                                            .button_dx = {56.0f, 56.0f},
                                            .button_dy = {20.0f, 42.0f},
                                            .image_w = 256.0f,
                                            .image_h = 128.0f,
                                            .image = 12,
                                            .vertical = true};
constexpr float k_confirm_dx = -6.0f, k_confirm_dy = -18.0f;
enum ConfirmState : std::int32_t { CONFIRM_IDLE, CONFIRM_ASKING };
struct ConfirmPanel {
    MenuAsk ask;
    std::int32_t state = CONFIRM_IDLE;
};
ConfirmPanel g_confirm;

float cell_x(std::int32_t piece)
{
    return k_grid_x + k_col_pitch * static_cast<float>(k_upgrades[piece].column) + k_cell_dx;
}

float cell_y(std::int32_t piece)
{
    return k_grid_y + k_row_pitch * static_cast<float>(k_upgrades[piece].row) + k_cell_dy;
}

std::int32_t level_of(std::int32_t piece)
{
    return g_play_state.equip_levels[k_upgrades[piece].item];
}

// Reads the slot tied to the kind's first item and accepts only a piece among that kind's six;
// otherwise it returns -1 and the marker is not drawn.
std::int32_t worn_piece(std::int32_t kind)
{
    const std::int32_t worn = *menu_worn_slot(k_worn_first[kind]);
    return worn >= k_worn_first[kind] && worn < k_worn_first[kind] + k_columns ? worn : -1;
}

// Sets only the target and speed; animate_all moves the cursor. It is passed to menu_grid_pick as
// its callback.
void aim_cursor()
{
    SpriteRect& cursor = g_grid.cursor;
    cursor.target_x = cell_x(g_grid.current);
    cursor.target_y = cell_y(g_grid.current);
    cursor.move_speed = k_cursor_speed;
}

// Uses |= so every sprite advances each call, as in the buy list.
bool animate_all()
{
    bool moving = sprite_rect_animate(g_grid.window);
    for (std::int32_t piece = 0; piece < k_pieces; ++piece) {
        moving |= sprite_rect_animate(g_grid.frames[piece]);
        moving |= sprite_rect_animate(g_grid.icons[piece]);
    }
    for (SpriteRect& marker : g_grid.markers)
        moving |= sprite_rect_animate(marker);
    moving |= sprite_rect_animate(g_grid.cursor);
    return moving;
}

// Glows the cursor and the current piece's frame and icon; release_glow passes 0 to clear the
// glow.
void glow_current(D3DCOLOR glow)
{
    for (SpriteRect* rect : {&g_grid.cursor, &g_grid.frames[g_grid.current], &g_grid.icons[g_grid.current]}) {
        rect->target_second_color = glow;
        rect->color_speed = k_glow_speed;
    }
}

// Only levels 0 and 1 rise; a stored level outside 0-2 is refused like the highest.
bool can_upgrade(std::int32_t piece)
{
    const Upgrade& upgrade = k_upgrades[piece];
    const std::int32_t level = level_of(piece);
    // A piece qualifies only if it is held, its level is 0 or 1, and both dusca and gold cover its
    // column's cost.
    return g_grid.owned[piece] > 0 && level >= 0 && level < k_max_level &&
           play_flag(GF_DUSCA) >= upgrade.dusca && g_play_state.status.gold >= upgrade.gold;
}

void run_choosing(std::int32_t& page, const InputRecord& input)
{
    if (input.pressed & INPUT_CANCEL) {
        menu_sound(MENU_SOUND_CANCEL);
        page = MENU_PAGE_CLOSE;
        return;
    }
    // Maps a step of -1, 0 or +1 to neighbour index 0, 1 or 2. The horizontal move is applied
    // before the vertical one, so a diagonal moves both; for example, from item 0, left then down
    // reaches item 11.
    const auto step = [](std::int32_t value) { return value < 0 ? 0 : value > 0 ? 2 : 1; };
    std::int32_t piece = k_upgrades[g_grid.current].horizontal[step(input.step_x)];
    piece = k_upgrades[piece].vertical[step(input.step_y)];
    // can_upgrade is passed as the filter; only when menu_grid_pick returns true does the
    // confirmation open.
    if (!menu_grid_pick(g_grid.current, piece, g_grid.frames, input, aim_cursor, can_upgrade)) return;
    menu_sound(MENU_SOUND_DECIDE);
    glow_current(k_glow);
    g_grid.state = MENU_GRID_CHOSEN;
    page = k_confirm_page;
}

void upgrade_current()
{
    const std::int32_t piece = g_grid.current;
    std::int32_t& level = g_play_state.equip_levels[k_upgrades[piece].item];
    // Rechecks the level, so an accepted question on a maxed piece changes nothing but still plays
    // the hammer. Gold and dusca are not rechecked here.
    if (level >= 0 && level < k_max_level) {
        ++level;
        // The bit is set before play_update_status runs.
        g_play_state.recompute_bits |= PLAY_RECOMPUTE_NEW_GAME;
        play_update_status();
        // The achievement is updated only on reaching the third level.
        if (level == k_max_level) achv_update_forgery();
        player_add_gold(-k_upgrades[piece].gold);
        player_add_dusca(-k_upgrades[piece].dusca);
    }
    menu_sound(MENU_SOUND_HAMMER);
}

void draw_cost(const char* label, std::int32_t cost, std::int32_t have, float y)
{
    text_draw_large(k_text_x, y, k_white, g_font_middle, 1.0f, label);
    char amount[16];
    // Pads the cost to six places after the minus, so 150 prints as "-   150".
    std::snprintf(amount, sizeof amount, "-%6d", cost);
    // Red when the player has less than the cost, otherwise the k_enough colour.
    text_draw_large(k_amount_x, y, have < cost ? k_short : k_enough, g_font_middle, 1.0f, amount);
}

void draw_current()
{
    const Upgrade& upgrade = k_upgrades[g_grid.current];
    // At the top level only the label is shown, with no costs.
    if (level_of(g_grid.current) == k_max_level) {
        text_draw_large(k_text_x, k_bonus_y, k_white, g_font_middle, 1.0f, "-MAX LEVEL-");
        return;
    }
    text_draw_large(k_text_x, k_bonus_y, k_white, g_font_middle, 1.0f,
                    upgrade.item < k_first_armour ? "STR +2" : "DEF +1");
    draw_cost("Cost Gold", upgrade.gold, g_play_state.status.gold, k_gold_y);
    draw_cost("Cost Dusca", upgrade.dusca, play_flag(GF_DUSCA), k_dusca_y);
}

void draw_level(std::int32_t piece)
{
    char text[16];
    // A stored level outside 0 to 2 is clamped for the label.
    menu_level_text(std::clamp(level_of(piece), 0, k_max_level), text);
    float width = 0.0f, height = 0.0f;
    text_measure_small(text, width, height);
    const SpriteRect& icon = g_grid.icons[piece];
    // Right-aligned one pixel in from the icon's right edge and aligned to its bottom.
    text_draw_small(text, icon.x + k_icon_size - width - 1.0f, icon.y + k_icon_size - height, icon.color);
}

// The confirmation is asked on its own page; the grid chooses again once it is back and still.
const MenuGridPage k_grid_page = {
    .page = k_own_page,
    .animate = animate_all,
    .layout = shop_upgrade_layout,
    .choose = run_choosing,
    .release_glow = [] { glow_current(0); },
    .close = [](bool shown, bool moving) { return shown && !moving; },
};
} // namespace

void shop_upgrade_static_init()
{
    g_grid = UpgradePanel{};
}

void shop_upgrade_init()
{
    // Ownership is read fresh at every opening, while current keeps its place.
    for (std::int32_t piece = 0; piece < k_pieces; ++piece)
        g_grid.owned[piece] = play_flag(GF_ITEM_COUNT + k_upgrades[piece].item);
    g_grid.state = MENU_GRID_IDLE;
    menu_place(g_grid.window, k_grid_x, k_grid_y, k_window_w, k_window_h, k_window_image);
    menu_set_uv(g_grid.window, 0.0f, 0.0f, k_window_u1, k_window_v1);
    for (std::int32_t piece = 0; piece < k_pieces; ++piece) {
        const float x = cell_x(piece), y = cell_y(piece);
        menu_place(g_grid.frames[piece], x, y, k_cell_size, k_cell_size, k_parts_image);
        menu_set_uv(g_grid.frames[piece], 0.0f, 0.0f, k_frame_u1, k_frame_v1);
        menu_place(g_grid.icons[piece], x + k_icon_inset, y + k_icon_inset, k_icon_size, k_icon_size, 0);
        g_grid.icons[piece].texture = g_texture_handles[IMAGE_TABLE_ITEM_ICON_FIRST + k_upgrades[piece].item];
    }
    for (std::int32_t kind = 0; kind < k_worn_kinds; ++kind) {
        SpriteRect& marker = g_grid.markers[kind];
        menu_place(marker, 0.0f, 0.0f, k_cell_size, k_cell_size, k_parts_image);
        menu_set_uv(marker, k_marker_u0, 0.0f, k_marker_u1, k_frame_v1);
        const std::int32_t worn = worn_piece(kind);
        // An unworn marker stays at the origin, and shop_upgrade_draw skips it.
        if (worn >= 0) sprite_rect_set(marker, cell_x(worn), cell_y(worn), k_cell_size, k_cell_size);
    }
    // The cursor starts on the piece left current at the last visit.
    menu_place(g_grid.cursor, cell_x(g_grid.current), cell_y(g_grid.current), k_cell_size, k_cell_size,
               k_parts_image);
    menu_set_uv(g_grid.cursor, 0.0f, k_cursor_v0, k_cursor_u1, k_cursor_v1);
    // Starts grey without a fade; menu_grid_update brightens it through the layout entry.
    shop_upgrade_layout(false, false);
}

// Active pieces fade to white and inactive ones to grey. An icon goes fully to 0 when hidden and
// to dark when not held, whatever the activity. The cursor pulses only while active.
void shop_upgrade_layout(bool active, bool animate)
{
    const D3DCOLOR colour = active ? k_white : k_grey;
    const auto lay = [&](SpriteRect& rect) { menu_fade(rect, colour, k_fade_speed, animate); };
    lay(g_grid.window);
    lay(g_grid.cursor);
    for (SpriteRect& marker : g_grid.markers)
        lay(marker);
    for (std::int32_t piece = 0; piece < k_pieces; ++piece) {
        const std::int32_t held = g_grid.owned[piece];
        menu_fade(g_grid.icons[piece],
                  held == k_hidden ? 0
                  : held == 0      ? k_dark
                                   : colour,
                  k_fade_speed, animate);
        lay(g_grid.frames[piece]);
    }
    menu_start_pulse(g_grid.cursor, active);
}

void shop_upgrade_update(std::int32_t& page, InputRecord input)
{
    // Idle, choosing and chosen states are run by menu_grid_update using k_grid_page's callbacks.
    menu_grid_update(g_grid.state, page, input, k_grid_page);
}

void shop_upgrade_draw()
{
    // Nothing is drawn while idle, unlike the buy list.
    if (g_grid.state == MENU_GRID_IDLE) return;
    sprite_rect_draw(g_grid.window);
    for (std::int32_t piece = 0; piece < k_pieces; ++piece) {
        sprite_rect_draw(g_grid.frames[piece]);
        sprite_rect_draw(g_grid.icons[piece]);
    }
    for (std::int32_t kind = 0; kind < k_worn_kinds; ++kind)
        if (worn_piece(kind) >= 0) sprite_rect_draw(g_grid.markers[kind]);
    for (std::int32_t piece = 0; piece < k_pieces; ++piece)
        if (g_grid.owned[piece] > 0) draw_level(piece);
    sprite_rect_draw(g_grid.cursor);
    draw_current();
}

SpriteRect shop_upgrade_cursor_rect()
{
    return menu_target_rect(g_grid.cursor);
}

std::int32_t shop_upgrade_current_item()
{
    // Always valid, since current only takes grid indices from 0 to 17.
    return k_upgrades[g_grid.current].item;
}

void shop_confirm_static_init()
{
    g_confirm = ConfirmPanel{};
}

void shop_confirm_init()
{
    menu_ask_hide(g_confirm.ask);
    g_confirm.state = CONFIRM_IDLE;
}

// Same pattern as the purchase question. The first call opens the box beside the current cell, so
// piece 0 at (153, 43) opens it at (147, 25). Any answer closes it and returns to page 4, and only
// acceptance upgrades.
void shop_confirm_update(std::int32_t& page, InputRecord input)
{
    if (page != k_confirm_page) return;
    if (g_confirm.state == CONFIRM_IDLE) {
        menu_ask_open(g_confirm.ask, k_confirm_layout, cell_x(g_grid.current) + k_confirm_dx,
                      cell_y(g_grid.current) + k_confirm_dy);
        g_confirm.state = CONFIRM_ASKING;
        return;
    }
    const MenuAskResult result = menu_ask_update(g_confirm.ask, k_confirm_layout, input);
    if (result == MENU_ASK_WAITING) return;
    if (result == MENU_ASK_ACCEPTED) upgrade_current();
    shop_confirm_init();
    page = k_own_page;
}

void shop_confirm_draw()
{
    if (g_confirm.state == CONFIRM_ASKING) menu_ask_draw(g_confirm.ask);
}

SpriteRect shop_confirm_cursor_rect()
{
    return menu_ask_button_rect(g_confirm.ask);
}
