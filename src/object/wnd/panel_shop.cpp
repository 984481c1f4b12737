// The shop's buy list and its purchase confirmation. The stock is counted once at opening from
// what the player holds, so an ordinary item sells once and the potions up to their carry limit;
// a row the player cannot afford flashes its cursor frame instead of asking.
#include "object/wnd/go_wndmain2.h"
#include "object/wnd/go_wndshop2.h"
#include "object/wnd/wnd_local.h"

#include "game/g_image_table.h"
#include "game/g_pointer.h"
#include "game/g_rules.h"
#include "game/g_scn_data.h"
#include "game/g_tf.h"
#include "gfx/text_bitmap.h"
#include "lowlv/input/input_poll.h"
#include "object/actor/go_actor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

namespace {

constexpr std::int32_t k_max_rows = 7;
// Each row is indexed by shop kind after shop_buy_init clamps it; element 0 is how many of the
// following item numbers are used, so a row of {0} builds an empty list in which choosing only
// answers cancel.
constexpr std::int32_t k_stock_of_kind[SHOP_KINDS][k_max_rows + 1] = {
    // count, then the items for sale
    {7, 1, 3, 8, 9, 13, 14, 15}, {4, 60, 61, 63, 23}, {6, 24, 25, 26, 27, 28, 29}, {4, 30, 31, 32, 33}, {0},
};
// The items sold up to a carry limit, counting what the player holds; every other item once.
struct StockLimit {
    // first and last bound an inclusive range of item numbers; limit is the most the player may
    // hold of each.
    std::int32_t first, last, limit;
};
// For example, holding one of item 60 leaves 3 - 1 = 2 to buy, and holding nine of item 63 leaves
// none.
constexpr StockLimit k_stock_limits[] = {{60, 61, 3}, {62, 63, 9}};

// The buy list takes input only while the page is 1; decide switches to page 3, where the purchase
// panel asks.
constexpr std::int32_t k_own_page = 1;
constexpr std::int32_t k_purchase_page = 3;
// Row n's top is at k_row_y + n * k_row_pitch, so row 2 sits at 22 + 76 = 98; a pitch of 38
// against a height of 32 leaves 6 pixels between rows.
constexpr float k_row_x = 172.0f, k_row_y = 22.0f, k_row_pitch = 38.0f, k_row_w = 172.0f, k_row_h = 32.0f;
constexpr int k_row_image = 7;
// The UVs take the top-left 172 by 32 pixels of a 256 by 64 texture, that is 0.671875 across and
// 0.5 down.
constexpr float k_row_u1 = k_row_w / 256.0f, k_row_v1 = k_row_h / 64.0f;
constexpr float k_icon_inset = 2.0f, k_icon_size = 28.0f;
constexpr float k_name_dx = 36.0f, k_name_dy = 8.0f, k_name_gap = 6.0f;
constexpr float k_price_right = 15.0f, k_price_dy = 8.0f, k_gold_dy = 14.0f;
constexpr float k_sold_out_dx = 40.0f;
constexpr const char* k_sold_out = "---Sold Out---";
// The refusal flash lasts at most this many calls of shop_buy_update unless input cuts it short.
constexpr std::int32_t k_flash_ticks = 80;
constexpr std::uint8_t k_flash_step = 16;

constexpr D3DCOLOR k_white = 0xFFFFFFFF;
constexpr D3DCOLOR k_grey = 0xFF808080;
// ANDing a colour with this keeps its alpha and red and clears green and blue, so the sold-out
// label follows the row's fade in red.
constexpr D3DCOLOR k_no_green_blue = 0xFFFF0000;
constexpr float k_fade_speed = 16.0f;

// IDLE waits until this page is shown and every sprite is still, CHOOSING takes input, CHOSEN
// waits for the return from the purchase page, and FLASHING refuses a purchase the player cannot
// afford.
enum BuyState : std::int32_t { BUY_IDLE, BUY_CHOOSING, BUY_CHOSEN, BUY_FLASHING };

struct BuyRow {
    std::int32_t item;
    std::int32_t stock; // what may still be bought
    // Copied with snprintf, so a longer item name is cut to 31 characters plus the terminator.
    char name[32];
};

// Only the first count entries of rows, cells and icons are filled by shop_buy_init; the purchase
// panel also reads current and cells.
struct BuyPanel {
    BuyRow rows[k_max_rows] = {};
    std::int32_t count = 0;
    // Stays 0 when the list is empty, so readers of rows[current] guard on count.
    std::int32_t current = 0;
    std::int32_t state = BUY_IDLE;
    std::int32_t flash_ticks = 0;
    SpriteRect cells[k_max_rows];
    SpriteRect icons[k_max_rows];
    SpriteRect cursor;
};
BuyPanel g_buy;

constexpr MenuAskLayout k_purchase_layout = {.w = 256.0f,
                                             .h = 96.0f,
                                             .button_w = 64.0f,
                                             .button_h = 16.0f,
                                             .button_dx = {40.0f, 152.0f},
                                             .button_dy = {70.0f, 70.0f},
                                             .image_w = 256.0f,
                                             .image_h = 128.0f,
                                             .image = 8,
                                             .vertical = false};
// Offset of the purchase question from the top-left of the chosen row's cell.
constexpr float k_purchase_dx = -17.0f, k_purchase_dy = -21.0f;

enum PurchaseState : std::int32_t { PURCHASE_IDLE, PURCHASE_ASKING };
struct PurchasePanel {
    MenuAsk ask;
    std::int32_t state = PURCHASE_IDLE;
};
PurchasePanel g_purchase;

// A held count below zero counts as none. A limited item may be bought up to its limit minus what
// is held, and a result below 1 reads as sold out. Any other item sells once, and only while none
// is held.
std::int32_t stock_left(std::int32_t item)
{
    const std::int32_t held = play_flag(GF_ITEM_COUNT + item);
    for (const StockLimit& limit : k_stock_limits)
        if (item >= limit.first && item <= limit.last) return limit.limit - std::max(held, 0);
    return held <= 0 ? 1 : 0;
}

// Fits the cursor frame around the current cell, larger by MENU_ASK_CURSOR_MARGIN on every side.
void place_cursor()
{
    const SpriteRect& cell = g_buy.cells[g_buy.current];
    sprite_rect_set(g_buy.cursor, cell.x - MENU_ASK_CURSOR_MARGIN, cell.y - MENU_ASK_CURSOR_MARGIN,
                    k_row_w + 2.0f * MENU_ASK_CURSOR_MARGIN, k_row_h + 2.0f * MENU_ASK_CURSOR_MARGIN);
}

// Advances every sprite one step and reports whether any is still moving; |= rather than || is
// used so that no sprite is skipped once an earlier one reports movement.
bool animate_all()
{
    bool moving = sprite_rect_animate(g_buy.cursor);
    for (std::int32_t i = 0; i < g_buy.count; ++i) {
        moving |= sprite_rect_animate(g_buy.cells[i]);
        moving |= sprite_rect_animate(g_buy.icons[i]);
    }
    return moving;
}

// Fades every row, icon and the cursor toward one colour, passing animate through to menu_fade.
void light_rows(D3DCOLOR colour, bool animate)
{
    for (std::int32_t i = 0; i < g_buy.count; ++i) {
        menu_fade(g_buy.cells[i], colour, k_fade_speed, animate);
        menu_fade(g_buy.icons[i], colour, k_fade_speed, animate);
    }
    menu_fade(g_buy.cursor, colour, k_fade_speed, animate);
}

// Starts the cursor's blink at full level; switching it off restores the cursor's target colour so
// the blink cannot leave the frame at a partial level.
void set_flash(bool on)
{
    g_buy.cursor.blink = {
        .on = static_cast<std::uint8_t>(on), .direction = 0, .level = 255, .step = k_flash_step};
    if (!on) g_buy.cursor.color = g_buy.cursor.target_color;
}

// Decide, cancel, a click, the wheel, a vertical step or pointer movement ends the flash early; a
// horizontal step does not.
bool interrupts_flash(const InputRecord& input)
{
    return (input.pressed & (INPUT_DECIDE | INPUT_CANCEL | INPUT_CLICK)) || input.wheel != 0 ||
           input.step_y != 0 || g_pointer_moved;
}

// Requires count > 0, which run_choosing checks. The steps are applied in order: a horizontal step
// jumps to the first or last row, but only when neither the pointer nor a held mouse direction is
// in use; the vertical step is added and clamped; a hovered cell then wins; finally the wheel
// moves one more row. For example, with seven rows and current 2, step_x > 0 gives 6 and step_y -1
// then gives 5.
std::int32_t moved_row(const InputRecord& input)
{
    const std::int32_t last = g_buy.count - 1;
    std::int32_t row = g_buy.current;
    if (!g_pointer_in_use && !(input.held & INPUT_MOUSE_DIR)) {
        if (input.step_x < 0) row = 0;
        if (input.step_x > 0) row = last;
    }
    row = std::clamp(row + input.step_y, 0, last);
    // Later cells overwrite earlier ones, so the last cell under the pointer wins.
    if (g_pointer_moved)
        for (std::int32_t i = 0; i < g_buy.count; ++i)
            if (menu_pointer_in(g_buy.cells[i], input)) row = i;
    if (input.wheel != 0) {
        row = std::clamp(row + (input.wheel > 0 ? -1 : 1), 0, last);
        const SpriteRect& cell = g_buy.cells[row];
        // Moves the mouse to the new cell's bottom-right corner, so the cell the wheel reached is
        // also the one the pointer is over.
        input_set_cursor(static_cast<std::int32_t>(cell.x + cell.w),
                         static_cast<std::int32_t>(cell.y + cell.h));
    }
    return row;
}

// The stock is checked first, so a sold-out row only sounds a refusal and never flashes. An
// unaffordable row sounds a refusal and flashes the cursor. An affordable row greys the list and
// passes control to the purchase page.
void decide(std::int32_t& page)
{
    const BuyRow& row = g_buy.rows[g_buy.current];
    if (row.stock < 1) {
        menu_sound(MENU_SOUND_REFUSED);
        return;
    }
    if (game_item_price(row.item) > g_play_state.status.gold) {
        menu_sound(MENU_SOUND_REFUSED);
        g_buy.state = BUY_FLASHING;
        g_buy.flash_ticks = k_flash_ticks;
        set_flash(true);
        return;
    }
    menu_sound(MENU_SOUND_DECIDE);
    light_rows(k_grey, true);
    g_buy.state = BUY_CHOSEN;
    page = k_purchase_page;
}

void run_choosing(std::int32_t& page, const InputRecord& input)
{
    // Cancel is handled before the empty check, so an empty shop can still be closed.
    if (input.pressed & INPUT_CANCEL) {
        menu_sound(MENU_SOUND_CANCEL);
        page = MENU_PAGE_CLOSE;
        return;
    }
    if (g_buy.count == 0) return;
    const std::int32_t row = moved_row(input);
    if (row != g_buy.current) {
        g_buy.current = row;
        place_cursor();
        menu_sound(MENU_SOUND_CURSOR);
    }
    const bool clicked = menu_clicked_on(g_buy.cells[g_buy.current], input);
    // Acts on the row reached by this update's movement.
    if ((input.pressed & INPUT_DECIDE) || clicked) decide(page);
}

void run_flash(const InputRecord& input)
{
    // The decrement comes first, so a flash started at 80 ends on its 80th call.
    if (--g_buy.flash_ticks > 0 && !interrupts_flash(input)) return;
    set_flash(false);
    g_buy.state = BUY_IDLE;
}

// The price is right-aligned 15 pixels in from the cell's right edge, and the "G" is drawn
// starting at that same edge, just past the price.
void draw_row(std::int32_t i)
{
    const BuyRow& row = g_buy.rows[i];
    SpriteRect& cell = g_buy.cells[i];
    sprite_rect_draw(cell);
    sprite_rect_draw(g_buy.icons[i]);
    char price[16];
    std::snprintf(price, sizeof price, "%d", game_item_price(row.item));
    float width = 0.0f, height = 0.0f;
    text_measure_large(price, width, height, g_font_middle);
    const float right = cell.x + k_row_w - k_price_right;
    const float price_x = right - width;
    text_draw_large(price_x, cell.y + k_price_dy, cell.color, g_font_middle, 1.0f, price);
    // A long name is narrowed to the room left of its price rather than run into it.
    float name_w = 0.0f, name_h = 0.0f;
    text_measure_large(row.name, name_w, name_h, g_font_middle);
    const float room = price_x - k_name_gap - (cell.x + k_name_dx);
    // The name_w > 0 test avoids dividing by zero. For example, with a room of 100 and a name
    // width of 150, the scale is about 0.667, and the vertical offset of (1 - scale) * h / 2 keeps
    // the smaller text centred on the row.
    const float name_scale = name_w > room && name_w > 0.0f ? room / name_w : 1.0f;
    text_draw_large(cell.x + k_name_dx, cell.y + k_name_dy + (1.0f - name_scale) * name_h / 2.0f, cell.color,
                    g_font_middle, name_scale, row.name);
    text_draw_small("G", right, cell.y + k_gold_dy, cell.color);
    // Drawn over the name at its own offset.
    if (row.stock < 1)
        text_draw_large(cell.x + k_sold_out_dx, cell.y + k_name_dy, cell.color & k_no_green_blue,
                        g_font_middle, 1.0f, k_sold_out);
}

// Called only after the question is accepted. It does not recheck stock or price, relying on
// decide's checks before the page changed.
void buy_current()
{
    BuyRow& row = g_buy.rows[g_buy.current];
    menu_sound(MENU_SOUND_PURCHASE);
    player_add_gold(-game_item_price(row.item));
    std::int32_t& held = play_flag(GF_ITEM_COUNT + row.item);
    // A negative stored count is treated as zero, so the player then holds exactly one.
    held = std::max(held, 0) + 1;
    // Only this row's count drops; stock_left is not run again until the next shop_buy_init.
    --row.stock;
    game_count_purchase(row.item);
}

} // namespace

void shop_buy_static_init()
{
    // Resets the whole panel, leaving the list empty.
    g_buy = BuyPanel{};
}

void shop_buy_init(std::int32_t kind)
{
    // A kind out of range is clamped to the nearest valid row of the table.
    const std::int32_t* stock =
        k_stock_of_kind[std::clamp<std::int32_t>(kind, SHOP_KIND_FIRST, SHOP_KIND_BLACKSMITH)];
    g_buy.count = stock[0];
    g_buy.current = 0;
    g_buy.state = BUY_IDLE;
    for (std::int32_t i = 0; i < g_buy.count; ++i) {
        BuyRow& row = g_buy.rows[i];
        row.item = stock[i + 1];
        row.stock = stock_left(row.item);
        std::snprintf(row.name, sizeof row.name, "%s", scn_data_item(row.item).name);
        // Filters the copied name in place within its buffer.
        tf_filter_text(row.name, sizeof row.name);
        const float y = k_row_y + k_row_pitch * static_cast<float>(i);
        menu_place(g_buy.cells[i], k_row_x, y, k_row_w, k_row_h, k_row_image);
        menu_set_uv(g_buy.cells[i], 0.0f, 0.0f, k_row_u1, k_row_v1);
        menu_place(g_buy.icons[i], k_row_x + k_icon_inset, y + k_icon_inset, k_icon_size, k_icon_size, 0);
        // The icon texture is taken at the item's number counted from the first item icon.
        g_buy.icons[i].texture = g_texture_handles[IMAGE_TABLE_ITEM_ICON_FIRST + row.item];
    }
    // Placed with a 1 by 1 size at the origin; place_cursor resizes it around the first row when
    // rows exist.
    menu_place(g_buy.cursor, 0.0f, 0.0f, 1.0f, 1.0f, MENU_SHOP_CURSOR_IMAGE);
    if (g_buy.count > 0) place_cursor();
    // The rows start grey without a fade and the state is IDLE, so shop_buy_update brightens them
    // once the page is 1 and every sprite is still.
    light_rows(k_grey, false);
}

void shop_buy_update(std::int32_t& page, InputRecord input)
{
    // Input is cleared while another page is shown, so the states below react only on this page,
    // while animation still advances.
    if (page != k_own_page) input = {};
    const bool moving = animate_all();
    switch (g_buy.state) {
    case BUY_IDLE:
        if (page != k_own_page || moving) break;
        light_rows(k_white, true);
        if (g_buy.count > 0) place_cursor();
        g_buy.state = BUY_CHOOSING;
        break;
    case BUY_CHOOSING:
        run_choosing(page, input);
        break;
    case BUY_CHOSEN:
        // After the purchase panel sends the page back, IDLE relights the rows once they stop
        // moving, which also redraws a just-sold row as sold out.
        if (!moving && page == k_own_page) g_buy.state = BUY_IDLE;
        break;
    case BUY_FLASHING:
        run_flash(input);
        break;
    default:
        break;
    }
}

void shop_buy_draw()
{
    for (std::int32_t i = 0; i < g_buy.count; ++i)
        draw_row(i);
    if (g_buy.count > 0) sprite_rect_draw(g_buy.cursor);
}

SpriteRect shop_buy_cursor_rect()
{
    return menu_target_rect(g_buy.cells[g_buy.current]);
}

std::int32_t shop_buy_current_item()
{
    // Returns -1 when the list is empty.
    return g_buy.count > 0 ? g_buy.rows[g_buy.current].item : -1;
}

std::int32_t shop_buy_stock(std::int32_t row)
{
    // Returns -1 for a row outside the list.
    return row >= 0 && row < g_buy.count ? g_buy.rows[row].stock : -1;
}

std::int32_t shop_buy_current_row()
{
    return g_buy.current;
}

bool shop_buy_flashing()
{
    return g_buy.state == BUY_FLASHING;
}

void shop_purchase_static_init()
{
    g_purchase = PurchasePanel{};
}

void shop_purchase_init()
{
    menu_ask_hide(g_purchase.ask);
    g_purchase.state = PURCHASE_IDLE;
}

// The first call on page 3 opens the question beside the chosen row; for example, a cell at (172,
// 98) places it at (155, 77). Later calls feed it input until it answers. Any answer closes it and
// returns page 1, but only acceptance buys.
void shop_purchase_update(std::int32_t& page, InputRecord input)
{
    if (page != k_purchase_page) return;
    if (g_purchase.state == PURCHASE_IDLE) {
        const SpriteRect& cell = g_buy.cells[g_buy.current];
        menu_ask_open(g_purchase.ask, k_purchase_layout, cell.x + k_purchase_dx, cell.y + k_purchase_dy);
        g_purchase.state = PURCHASE_ASKING;
        return;
    }
    const MenuAskResult result = menu_ask_update(g_purchase.ask, k_purchase_layout, input);
    if (result == MENU_ASK_WAITING) return;
    if (result == MENU_ASK_ACCEPTED) buy_current();
    shop_purchase_init();
    page = k_own_page;
}

void shop_purchase_draw()
{
    if (g_purchase.state == PURCHASE_ASKING) menu_ask_draw(g_purchase.ask);
}

SpriteRect shop_purchase_cursor_rect()
{
    return menu_ask_button_rect(g_purchase.ask);
}
