// The slot list over 64 save slots (8 pages of 8) and its load, save and delete confirmations.
// Saving into an empty or broken slot writes at once; everything that replaces or removes a
// valid slot asks first. A write or a delete that fails is refused aloud and said in a message
// box, and the list shows the slot as the disk holds it.
#include "object/wnd/go_wndmain2.h"
#include "object/wnd/wnd_local.h"

#include "game/g_pointer.h"
#include "game/g_rules.h"
#include "game/g_save.h"
#include "game/g_scene.h"
#include "game/g_settings.h"
#include "game/g_tf.h"
#include "gfx/text_bitmap.h"
#include "lowlv/input/input_poll.h"
#include "object/obj_pools.h"
#include "object/wnd/go_wnddialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

// Runs the save-slot list and three confirmation windows (load, save and delete) as small state
// machines, each stepped once per tick with the current menu page. The list reads the headers of
// the eight slots on the shown page into g_list.slots and draws them. A choice becomes either an
// immediate write or a move to a confirmation page. After a choice the list greys out, and once
// its fades settle it re-reads the disk and lights up again. Each confirmation opens when the page
// becomes its own, takes its buttons and fades through a glow back to hidden. The init functions
// place the sprites that the update functions then animate and draw.
constexpr std::int32_t k_rows = 8;
constexpr std::int32_t k_slot_pages = 8;
// 64 slots, numbered 0 to 63 here and shown to the player as No.01 to No.64.
constexpr std::int32_t k_slots = k_rows * k_slot_pages;

// Each list page: whether only a valid slot may be chosen, and the confirmation it leads to.
struct ListPage {
    // The menu page this list serves; the save list is page 4 and the load lists are pages 6 and
    // 8.
    std::int32_t page;
    bool needs_valid;
    std::int32_t confirm_page;
    std::int32_t cancel_page; // MENU_PAGE_CLOSE, or the command bar's page with the list re-read
};
constexpr std::int32_t k_command_bar_page = 0;
// The save list (page 4) accepts empty and broken slots and confirms on page 5. The two load lists
// (pages 6 and 8) accept only valid slots and confirm on pages 7 and 9.
constexpr ListPage k_list_pages[] = {
    {4, false, 5, MENU_PAGE_CLOSE}, {6, true, 7, k_command_bar_page}, {8, true, 9, MENU_PAGE_CLOSE}};

// Rows start at y 82 and come every 44 pixels; each is 40 high, which leaves a 4-pixel gap.
constexpr float k_row_x = 88.0f, k_row_y = 82.0f, k_row_pitch = 44.0f, k_row_w = 464.0f, k_row_h = 40.0f;
constexpr float k_tab_x = 128.0f, k_tab_pitch = 50.0f, k_tab_y = 44.0f, k_tab_w = 48.0f, k_tab_h = 32.0f;
constexpr float k_window_x = 64.0f, k_window_y = 72.0f, k_window_w = 512.0f, k_window_h = 368.0f;
constexpr float k_list_image_size = 512.0f;
// Texel fractions of the 512-square list image: 0.71875 × 512 = 368, the window height, so the
// window takes the image's top 368 rows.
constexpr float k_window_v1 = 0.71875f;
// Rows use texels 368 to 408 down (40, the row height) and 0 to 464 across (0.90625 × 512, the row
// width).
constexpr float k_row_v0 = 0.71875f, k_row_u1 = 0.90625f, k_row_v1 = 0.796875f;
constexpr float k_cursor_v0 = 0.796875f, k_cursor_v1 = 0.875f;
// The tab strips start at texel 448 for the current page and 480 for the others, each 32 texels
// high (0.0625 × 512), matching k_tab_h.
constexpr float k_tab_current_v0 = 0.875f, k_tab_other_v0 = 0.9375f, k_tab_v_size = 0.0625f;
constexpr int k_image_list = 14;
// The wheel moves the system pointer to x 552 (k_row_x + k_row_w) and y 122 + 44 × row, for
// example 210 for row 2.
constexpr std::int32_t k_wheel_pointer_x = 552;
constexpr std::int32_t k_wheel_pointer_y0 = 122;

constexpr D3DCOLOR k_white = 0xFFFFFFFF;
constexpr D3DCOLOR k_grey = 0xFF808080;
// White with zero alpha: confirmations start from it and fade in, and confirm_hide drops to it at
// once.
constexpr D3DCOLOR k_clear_white = 0x00FFFFFF;
// Has no alpha byte and is used only as a second colour, the glow on a decided button.
constexpr D3DCOLOR k_glow = 0x808080;
constexpr float k_list_fade_speed = 16.0f;
constexpr float k_confirm_fade_speed = 64.0f;

constexpr const char* k_no_data = "-------------- No Data ----------------";
constexpr const char* k_broken_data = "----------- Broken Data --------------";
constexpr const char* k_play_time = "Play Time ";
constexpr const char* k_save_failed = "Data could not be saved.";
constexpr const char* k_delete_failed = "Data could not be deleted.";
constexpr float k_message_x = 320.0f, k_message_y = 200.0f;
constexpr std::int32_t k_message_no_icon = 255;

// The row's texts, from its left top corner.
constexpr float k_number_dx = 16.0f, k_number_dy = 14.0f;
constexpr float k_empty_dx = 88.0f, k_empty_dy = 12.0f;
constexpr float k_level_dx = 68.0f, k_level_dy = 5.0f;
constexpr float k_difficulty_dx = 68.0f, k_difficulty_dy = 21.0f;
constexpr float k_date_dx = 149.0f, k_date_dy = 5.0f;
constexpr float k_time_dx = 161.0f, k_time_dy = 21.0f;
constexpr float k_play_label_dx = 258.0f, k_play_time_dx = 318.0f, k_play_dy = 3.0f;
constexpr float k_location_dx = 258.0f, k_location_dy = 12.0f;
// The location text box fills the rest of the row: 464 − 258 = 206 wide and 40 − 12 = 28 high.
constexpr float k_location_w = k_row_w - k_location_dx, k_location_h = k_row_h - k_location_dy;
// Base colour of the slot number, scaled per channel by the row's colour in draw_row.
constexpr int k_number_r = 240, k_number_g = 210, k_number_b = 180;

struct SlotRecord {
    SaveSummary summary;
    // What save_read_header returned: 1 for a valid slot, 0 for no data, and anything else is
    // shown as broken data.
    std::int32_t result;
    // A terminated and filtered copy of the header's location text, prepared once per read instead
    // of each frame.
    char location[SAVE_LOCATION_SIZE];
};

enum ListState : std::int32_t { LIST_IDLE, LIST_ACTIVE, LIST_LEAVING, LIST_RETURNING };

struct SlotList {
    SpriteRect window;
    SpriteRect tabs[k_slot_pages];
    SpriteRect rows[k_rows];
    SpriteRect cursor;
    SpriteRect location; // one text rectangle, drawn for every row in turn
    // Headers for the eight rows of slot_page only; read_page refills them whenever the page
    // changes or the list is re-initialised.
    SlotRecord slots[k_rows];
    // One of ListState; menu_slots_update advances it.
    std::int32_t state = LIST_IDLE;
    std::int32_t slot_page = 0;
    std::int32_t row = 0;
};
SlotList g_list;

// ---- The confirmations ----------------------------------------------------------------------------
struct ButtonAt {
    float x, y;
};
constexpr ButtonAt k_ask_buttons[] = {{332, 80}, {412, 80}, {412, 8}}; // yes, no, delete
constexpr ButtonAt k_delete_buttons[] = {{152, 80}, {256, 80}};        // yes, no
constexpr std::int32_t k_yes = 0, k_no = 1, k_delete = 2;
constexpr float k_confirm_w = 480.0f, k_confirm_h = 104.0f;
constexpr float k_confirm_dx = -8.0f, k_confirm_dy = -32.0f;
constexpr float k_button_w = 56.0f, k_button_h = 16.0f, k_button_texel_pitch = 64.0f;
constexpr float k_cursor_w = 70.0f, k_cursor_h = 22.0f, k_cursor_dx = -7.0f, k_cursor_dy = -3.0f;
constexpr float k_ask_image_w = 512.0f, k_ask_image_h = 256.0f;
constexpr float k_cursor_texel_y = 120.0f;
constexpr int k_image_load = 15, k_image_save = 16, k_image_delete = 17;
constexpr std::int32_t k_max_buttons = 3;

enum ConfirmState : std::int32_t { CONFIRM_IDLE, CONFIRM_ACTIVE, CONFIRM_CHOSEN, CONFIRM_CLOSING };

struct Confirmation {
    SpriteRect window;
    // Room for three buttons. Only button_count of them are placed, faded and drawn, but all three
    // are animated and cleared.
    SpriteRect buttons[k_max_buttons];
    SpriteRect cursor;
    std::int32_t state = CONFIRM_IDLE;
    std::int32_t choice = k_no;
    std::int32_t button_count = 0;
    // Points into k_ask_buttons or k_delete_buttons; button offsets are relative to the window's
    // corner.
    const ButtonAt* button_at = nullptr;
    int image = 0;
};
Confirmation g_load;
Confirmation g_save;
Confirmation g_delete;
// The page the delete confirmation returns to on any answer, set by menu_delete_init.
std::int32_t g_delete_return_page = 0;

// ---- Shared -----------------------------------------------------------------------------------------
// Refused aloud, and said in a message box when the dialog pool has room; dialogs run before the
// menu, so the box takes the press that closes it.
void report_failure(const char* text)
{
    // The refusal sound plays even when the pool has no free dialog and no box appears.
    menu_sound(MENU_SOUND_REFUSED);
    GoWndDialog* box = obj_create<GoWndDialog>(g_pool_wnddialog);
    if (!box) return;
    load_or_free(
        *box, [&] { box->SetupMessageBox(text, D3DXVECTOR2(k_message_x, k_message_y), k_message_no_icon); });
    box->Activate();
}

void write_slot(const char* file_name, std::uint8_t number)
{
    // The slot number is stored before the write and stays stored if the write fails;
    // menu_slots_init(true) reopens the list on it.
    g_save_file_no = number;
    if (FAILED(save_write(file_name))) report_failure(k_save_failed);
}

const ListPage* list_page(std::int32_t page)
{
    // Yields null for any page that is not a list page; the update then clears its input so the
    // list only animates.
    for (const ListPage& row : k_list_pages)
        if (row.page == page) return &row;
    return nullptr;
}

float row_y(std::int32_t row)
{
    return k_row_y + k_row_pitch * static_cast<float>(row);
}

std::int32_t slot_number(std::int32_t slot_page, std::int32_t row)
{
    // For example page 2, row 3 gives slot 19, drawn as No.20.
    return slot_page * k_rows + row;
}

// ---- The slot list ------------------------------------------------------------------------------
void read_page()
{
    for (std::int32_t row = 0; row < k_rows; ++row) {
        SlotRecord& slot = g_list.slots[row];
        char name[SAVE_FILE_NAME_SIZE];
        save_file_name(slot_number(g_list.slot_page, row), name);
        // Cleared first so that a failed read leaves zeros and not the previous page's header.
        slot.summary = SaveSummary{};
        slot.result = save_read_header(name, slot.summary);
        std::memcpy(slot.location, slot.summary.location, sizeof slot.location);
        // The header field need not be terminated, so the last byte is forced to zero before
        // filtering.
        slot.location[sizeof slot.location - 1] = '\0';
        tf_filter_text(slot.location, sizeof slot.location);
    }
}

void place_tabs()
{
    for (std::int32_t i = 0; i < k_slot_pages; ++i) {
        // Tab i takes a 48-texel column; for i = 3, u0 = 144 / 512 = 0.28125.
        const float u0 = k_tab_w * static_cast<float>(i) / k_list_image_size;
        const float v0 = i == g_list.slot_page ? k_tab_current_v0 : k_tab_other_v0;
        menu_set_uv(g_list.tabs[i], u0, v0, u0 + k_tab_w / k_list_image_size, v0 + k_tab_v_size);
    }
}

void place_cursor()
{
    sprite_rect_set(g_list.cursor, k_row_x, row_y(g_list.row), k_row_w, k_row_h);
}

void choose_row()
{
    // LEAVING makes menu_slots_update wait for the fades started here to finish before the list
    // re-reads the disk.
    g_list.state = LIST_LEAVING;
    menu_sound(MENU_SOUND_DECIDE);
    // Greys the whole list with animation, while the chosen row is then set back to a white target
    // so it stays lit.
    menu_slots_layout(false, true);
    // The cursor's pulse and glow stop so it sits still under the confirmation.
    g_list.cursor.pulse.on = 0;
    g_list.cursor.second_color = 0;
    g_list.rows[g_list.row].target_color = k_white;
    g_list.rows[g_list.row].target_second_color = 0;
}

// A valid slot leads to the screen's confirmation page. An empty or broken slot, which only the
// save list accepts, is written at once and the page stays the same. The LEAVING then RETURNING
// cycle re-reads that page from disk, so the row shows whether the write succeeded.
void decide(std::int32_t& page, const ListPage& screen)
{
    const SlotRecord& slot = g_list.slots[g_list.row];
    const bool valid = slot.result == 1;
    // Load lists refuse empty and broken slots with a sound, leaving the list active.
    if (screen.needs_valid && !valid) {
        menu_sound(MENU_SOUND_REFUSED);
        return;
    }
    choose_row();
    if (valid) {
        page = screen.confirm_page;
        return;
    }
    // Takes the file name and number from the list's current row, the same one choose_row just
    // lit.
    const MenuSlot current = menu_slots_current();
    write_slot(current.file_name, current.number);
}

void run_list(std::int32_t& page, const ListPage& screen, const InputRecord& input)
{
    if (input.pressed & INPUT_CANCEL) {
        menu_sound(MENU_SOUND_CANCEL);
        page = screen.cancel_page;
        // Going back to the command bar re-reads the page, since the list stays visible there;
        // closing needs no re-read.
        if (page != MENU_PAGE_CLOSE) menu_slots_init(false);
        return;
    }
    const std::int32_t old_row = g_list.row, old_page = g_list.slot_page;
    g_list.row = menu_wrap(g_list.row, input.step_y, k_rows);
    // A horizontal step turns the page only when the vertical step left the row where it was, so
    // one press never moves both.
    if (g_list.row == old_row) g_list.slot_page = menu_wrap(g_list.slot_page, input.step_x, k_slot_pages);
    if (g_pointer_moved) {
        for (std::int32_t i = 0; i < k_rows; ++i)
            if (menu_pointer_in(g_list.rows[i], input)) g_list.row = i;
        // Hovering picks a row, but a tab changes the page only on a click.
        if (input.pressed & INPUT_CLICK)
            for (std::int32_t i = 0; i < k_slot_pages; ++i)
                if (menu_pointer_in(g_list.tabs[i], input)) g_list.slot_page = i;
    }
    if (input.wheel != 0) {
        // Wheel up targets the row above and wheel down the row below. Only the system pointer
        // moves here; the row follows it through the pointer check on a later tick.
        const std::int32_t m = menu_wrap(g_list.row, input.wheel > 0 ? -1 : 1, k_rows);
        input_set_cursor(k_wheel_pointer_x, static_cast<std::int32_t>(k_row_pitch) * m + k_wheel_pointer_y0);
    }
    if (g_list.slot_page != old_page) {
        menu_sound(MENU_SOUND_CURSOR);
        // The row index is kept across a page change, so the cursor needs no new place; only the
        // headers and tab strips change.
        read_page();
        place_tabs();
    }
    if (g_list.row != old_row) {
        menu_sound(MENU_SOUND_CURSOR);
        place_cursor();
    }
    const bool clicked = menu_clicked_on(g_list.rows[g_list.row], input);
    // Deciding uses the row after this tick's moves, so a click that also moved the cursor acts on
    // the clicked row.
    if ((input.pressed & INPUT_DECIDE) || clicked) decide(page, screen);
}

void draw_row(std::int32_t row)
{
    const SpriteRect& bar = g_list.rows[row];
    const SlotRecord& slot = g_list.slots[row];
    sprite_rect_draw(g_list.rows[row]);
    const D3DCOLOR colour = bar.color;
    const auto scaled = [&](int value, int shift) {
        // Scales one base channel by the row's channel in that position. For example, base 240
        // under a grey row (0x80 = 128) gives 240 × 128 / 255 = 120.
        return static_cast<D3DCOLOR>(value * static_cast<int>((colour >> shift) & 0xFF) / 255) << shift;
    };
    const D3DCOLOR number_colour =
        (colour & 0xFF000000) | scaled(k_number_r, 16) | scaled(k_number_g, 8) | scaled(k_number_b, 0);
    char number[16];
    std::snprintf(number, sizeof number, "No.%02d", slot_number(g_list.slot_page, row) + 1);
    const float x = bar.x, y = bar.y;
    text_draw_large(x + k_number_dx, y + k_number_dy, number_colour, g_font_middle, 1.0f, number);
    MenuSlotTexts texts;
    menu_slots_row_texts(slot.summary, slot.result, texts);
    // A non-empty empty-text means the slot is not valid; only that line is drawn.
    if (texts.empty[0]) {
        text_draw_large(x + k_empty_dx, y + k_empty_dy, colour, g_font_middle, 1.0f, texts.empty);
        return;
    }
    text_draw_large(x + k_level_dx, y + k_level_dy, colour, g_font_middle, 1.0f, texts.level);
    text_draw_large(x + k_difficulty_dx, y + k_difficulty_dy, colour, g_font_middle, 1.0f, texts.difficulty);
    text_draw_large(x + k_date_dx, y + k_date_dy, colour, g_font_middle, 1.0f, texts.date);
    text_draw_large(x + k_time_dx, y + k_time_dy, colour, g_font_middle, 1.0f, texts.time);
    // Play time is left blank when the header holds no positive tick count.
    if (texts.play_time[0]) {
        text_draw_small(k_play_time, x + k_play_label_dx, y + k_play_dy, colour);
        text_draw_small(texts.play_time, x + k_play_time_dx, y + k_play_dy, colour);
    }
    SpriteRect& location = g_list.location;
    // The single location window is restarted with this row's text and moved onto the row before
    // each draw, so the rows share it in turn.
    text_window_start(location, colour, slot.location);
    // Rounded to whole pixels, unlike the other texts.
    sprite_rect_set(location, std::round(x + k_location_dx), std::round(y + k_location_dy), k_location_w,
                    k_location_h);
    location.color = colour;
    sprite_rect_draw(location);
}

// ---- The confirmations ----------------------------------------------------------------------------
void confirm_reset(Confirmation& confirm, const ButtonAt* buttons, std::int32_t count, int image)
{
    sprite_rect_init(confirm.window);
    for (SpriteRect& button : confirm.buttons)
        sprite_rect_init(button);
    sprite_rect_init(confirm.cursor);
    confirm.state = CONFIRM_IDLE;
    // Every reset starts on no; confirm_open then sets the page's own starting choice.
    confirm.choice = k_no;
    confirm.button_at = buttons;
    confirm.button_count = count;
    confirm.image = image;
}

void confirm_place_cursor(Confirmation& confirm)
{
    const ButtonAt at = confirm.button_at[confirm.choice];
    // The cursor is 7 pixels wider on each side and 3 taller on each side than a button: 56 + 14 =
    // 70 and 16 + 6 = 22.
    sprite_rect_set(confirm.cursor, confirm.window.x + at.x + k_cursor_dx,
                    confirm.window.y + at.y + k_cursor_dy, k_cursor_w, k_cursor_h);
}

void confirm_fade(Confirmation& confirm, D3DCOLOR colour, D3DCOLOR glow, bool whole)
{
    const auto fade = [&](SpriteRect& rect) {
        rect.target_color = colour;
        rect.target_second_color = glow;
        rect.color_speed = k_confirm_fade_speed;
    };
    // A whole fade covers the window and the buttons in use. Otherwise only the chosen button
    // changes, while the cursor follows in both cases.
    if (whole) {
        fade(confirm.window);
        for (std::int32_t i = 0; i < confirm.button_count; ++i)
            fade(confirm.buttons[i]);
    } else {
        fade(confirm.buttons[confirm.choice]);
    }
    fade(confirm.cursor);
}

void confirm_open(Confirmation& confirm, const SpriteRect& row, std::int32_t choice)
{
    // The window sits 8 pixels left of and 32 above the chosen row's corner.
    const float wx = row.x + k_confirm_dx, wy = row.y + k_confirm_dy;
    const float texel_w = 1.0f / k_ask_image_w, texel_h = 1.0f / k_ask_image_h;
    menu_place(confirm.window, wx, wy, k_confirm_w, k_confirm_h, confirm.image);
    // The window art is the image's top-left 480 × 104 texels.
    menu_set_uv(confirm.window, 0.0f, 0.0f, k_confirm_w * texel_w, k_confirm_h * texel_h);
    for (std::int32_t i = 0; i < confirm.button_count; ++i) {
        const ButtonAt at = confirm.button_at[i];
        menu_place(confirm.buttons[i], wx + at.x, wy + at.y, k_button_w, k_button_h, confirm.image);
        // Button i's art sits 64i texels across, in the 16-texel strip right under the window art
        // (texels 104 to 120 down).
        const float u0 = k_button_texel_pitch * static_cast<float>(i) * texel_w, v0 = k_confirm_h * texel_h;
        menu_set_uv(confirm.buttons[i], u0, v0, u0 + k_button_w * texel_w, v0 + k_button_h * texel_h);
    }
    menu_place(confirm.cursor, 0.0f, 0.0f, k_cursor_w, k_cursor_h, confirm.image);
    // The cursor art is the 70 × 22 texels starting at texel row 120, under the buttons.
    menu_set_uv(confirm.cursor, 0.0f, k_cursor_texel_y * texel_h, k_cursor_w * texel_w,
                (k_cursor_texel_y + k_cursor_h) * texel_h);
    confirm.choice = choice;
    confirm_place_cursor(confirm);
    // All five rects start clear and fade to white, including a third button the delete
    // confirmation never places.
    for (SpriteRect* rect :
         {&confirm.window, &confirm.buttons[0], &confirm.buttons[1], &confirm.buttons[2], &confirm.cursor})
        rect->color = k_clear_white;
    confirm_fade(confirm, k_white, 0, true);
    confirm.state = CONFIRM_ACTIVE;
}

// Idle and unseen at once, in place: the highlight leaves from where the cursor was.
void confirm_hide(Confirmation& confirm)
{
    for (SpriteRect* rect :
         {&confirm.window, &confirm.buttons[0], &confirm.buttons[1], &confirm.buttons[2], &confirm.cursor}) {
        // Both current and target colours are set, so nothing fades, and confirm_draw skips the
        // window from the next draw on.
        rect->color = rect->target_color = k_clear_white;
        rect->second_color = rect->target_second_color = 0;
    }
    confirm.state = CONFIRM_IDLE;
}

bool confirm_animate(Confirmation& confirm)
{
    bool moving = sprite_rect_animate(confirm.window);
    // All three buttons are animated, so an unused third button can still report movement.
    for (SpriteRect& button : confirm.buttons)
        moving |= sprite_rect_animate(button);
    moving |= sprite_rect_animate(confirm.cursor);
    return moving;
}

// Moves the choice by the steps and the pointer; true when the choice was decided.
bool confirm_choose(Confirmation& confirm, const InputRecord& input)
{
    std::int32_t choice = confirm.choice;
    // Left or right swaps yes and no, but does nothing while delete is chosen.
    if (input.step_x != 0 && choice != k_delete) choice = choice == k_yes ? k_no : k_yes;
    // Up or down toggles delete only when there is a third button. From yes or no it goes to
    // delete, and from delete it goes back to no.
    if (input.step_y != 0 && confirm.button_count > k_delete) choice = choice == k_delete ? k_no : k_delete;
    // A hovered button overrides the keyboard choice.
    if (g_pointer_moved)
        for (std::int32_t i = 0; i < confirm.button_count; ++i)
            if (menu_pointer_in(confirm.buttons[i], input)) choice = i;
    if (choice != confirm.choice) {
        confirm.choice = choice;
        menu_sound(MENU_SOUND_CURSOR);
        confirm_place_cursor(confirm);
    }
    const bool clicked = menu_clicked_on(confirm.buttons[confirm.choice], input);
    if (!(input.pressed & INPUT_DECIDE) && !clicked) return false;
    confirm.state = CONFIRM_CHOSEN;
    menu_sound(MENU_SOUND_DECIDE);
    // Only the decided button and the cursor take the glow.
    confirm_fade(confirm, k_white, k_glow, false);
    return true;
}

// The closing states every confirmation shares: the glow fades back, then the window fades out.
void confirm_close_steps(Confirmation& confirm, bool moving)
{
    // Each stage waits for the previous fade to finish. CHOSEN drops the glow, then CLOSING fades
    // everything to transparent black and goes IDLE, so the window opens again the next time the
    // page is its own.
    if (moving) return;
    if (confirm.state == CONFIRM_CHOSEN) {
        confirm_fade(confirm, k_white, 0, false);
        confirm.state = CONFIRM_CLOSING;
    } else if (confirm.state == CONFIRM_CLOSING) {
        confirm_fade(confirm, 0, 0, true);
        confirm.state = CONFIRM_IDLE;
    }
}

bool cancelled(std::int32_t& page, const InputRecord& input, std::int32_t back)
{
    if (!(input.pressed & INPUT_CANCEL)) return false;
    menu_sound(MENU_SOUND_CANCEL);
    page = back;
    return true;
}

void confirm_draw(Confirmation& confirm)
{
    // Skipped while the window is fully transparent, which is the case after confirm_hide or at
    // the end of the closing fade.
    if ((confirm.window.color >> 24) < 1) return;
    sprite_rect_draw(confirm.window);
    for (std::int32_t i = 0; i < confirm.button_count; ++i)
        sprite_rect_draw(confirm.buttons[i]);
    sprite_rect_draw(confirm.cursor);
}

// The load and the save confirmations: yes, no and delete.
struct AskPage {
    std::int32_t page;
    std::int32_t start_choice;
    std::int32_t back_page;
};
// The load confirmation on page 7 starts on no and returns to list page 6. The one on page 9
// starts on yes and returns to page 8.
constexpr AskPage k_load_pages[] = {{7, k_no, 6}, {9, k_yes, 8}};
constexpr AskPage k_save_pages[] = {{5, k_no, 4}};
constexpr std::int32_t k_delete_page = 10;

const AskPage* ask_page(std::span<const AskPage> pages, std::int32_t page)
{
    for (const AskPage& row : pages)
        if (row.page == page) return &row;
    return nullptr;
}

// One tick of the load or the save confirmation; `act` runs on yes and gives the page after it.
template <typename Act>
void run_ask(Confirmation& confirm, std::span<const AskPage> pages, std::int32_t& page, const SpriteRect& row,
             InputRecord input, Act act)
{
    const AskPage* own = ask_page(pages, page);
    // While the page belongs to something else, input is cleared, so a closing confirmation still
    // finishes its fades but takes no keys.
    if (!own) input = {};
    const bool moving = confirm_animate(confirm);
    // An idle confirmation opens only when its page comes up, starting on that page's default
    // choice.
    if (confirm.state == CONFIRM_IDLE) {
        if (own) confirm_open(confirm, row, own->start_choice);
        return;
    }
    if (confirm.state != CONFIRM_ACTIVE) {
        confirm_close_steps(confirm, moving);
        return;
    }
    // Cancel hides the window at once instead of fading it.
    if (cancelled(page, input, own->back_page)) {
        confirm_hide(confirm);
        return;
    }
    if (!confirm_choose(confirm, input)) return;
    if (confirm.choice == k_no) page = own->back_page;
    // Delete hands over to the delete confirmation's page; the load or save window then runs its
    // closing fades under it.
    if (confirm.choice == k_delete) page = k_delete_page;
    if (confirm.choice == k_yes) page = act(*own);
}

} // namespace

// ---- Shared with the status panel ---------------------------------------------------------------
const char* menu_difficulty_name(std::int32_t inferno, std::int32_t very_easy, std::int32_t easy,
                                 std::int32_t level)
{
    // The flags take priority in this order, and only without any of them does the scene's own
    // name for the level apply.
    if (inferno) return "Inferno";
    if (very_easy) return "Very Easy";
    if (easy) return "Easy";
    return scene_difficulty_name(level);
}

void menu_slots_row_texts(const SaveSummary& summary, std::int32_t result, MenuSlotTexts& out)
{
    out = MenuSlotTexts{};
    if (result != 1) {
        std::snprintf(out.empty, sizeof out.empty, "%s", result == 0 ? k_no_data : k_broken_data);
        return;
    }
    std::snprintf(out.level, sizeof out.level, "Lv.%2d", summary.level);
    std::snprintf(out.difficulty, sizeof out.difficulty, "%s",
                  menu_difficulty_name(summary.inferno, summary.very_easy, summary.easy, summary.difficulty));
    // The file's texts need not be terminated.
    std::snprintf(out.date, sizeof out.date, "%.*s", static_cast<int>(sizeof summary.date), summary.date);
    std::snprintf(out.time, sizeof out.time, "%.*s", static_cast<int>(sizeof summary.time), summary.time);
    // Zero or negative tick counts leave play_time empty, and draw_row then skips the label.
    if (summary.play_ticks <= 0) return;
    // Hours of play overflow 32 bits in milliseconds; the clock stops at its largest value.
    const std::int64_t ms = std::int64_t{summary.play_ticks} * 1000 / 60;
    const auto capped =
        static_cast<std::uint32_t>(std::min<std::int64_t>(ms, std::numeric_limits<std::uint32_t>::max()));
    hud_format_time(capped, out.play_time, sizeof out.play_time);
}

// ---- The slot list ------------------------------------------------------------------------------
MenuSlot menu_slots_current()
{
    MenuSlot slot;
    // The rect is the current row's place on screen, which the confirmations use to position
    // themselves.
    sprite_rect_set(slot.row, k_row_x, row_y(g_list.row), k_row_w, k_row_h);
    const std::int32_t number = slot_number(g_list.slot_page, g_list.row);
    save_file_name(number, slot.file_name);
    // Fits in a byte, since slot numbers stay below 64.
    slot.number = static_cast<std::uint8_t>(number);
    return slot;
}

MenuCursors menu_cursors()
{
    return {.command = g_menu_cmd,
            .opened_on = g_menu_last_cmd,
            .slot = menu_slots_current().number,
            .shop_row = shop_buy_current_row(),
            .equip_item = menu_equip_cell_item(menu_equip_cursor())};
}

void menu_slots_static_init()
{
    g_list = SlotList{};
}

void menu_slots_init(bool take_saved)
{
    if (take_saved) {
        // The byte is an ini value up to 255; a slot past the last opens on the first.
        const std::int32_t saved = g_save_file_no < k_slots ? g_save_file_no : 0;
        g_list.slot_page = saved / k_rows;
        g_list.row = saved % k_rows;
    }
    menu_place(g_list.window, k_window_x, k_window_y, k_window_w, k_window_h, k_image_list);
    menu_set_uv(g_list.window, 0.0f, 0.0f, 1.0f, k_window_v1);
    for (std::int32_t i = 0; i < k_slot_pages; ++i)
        menu_place(g_list.tabs[i], k_tab_x + k_tab_pitch * static_cast<float>(i), k_tab_y, k_tab_w, k_tab_h,
                   k_image_list);
    place_tabs();
    for (std::int32_t i = 0; i < k_rows; ++i) {
        menu_place(g_list.rows[i], k_row_x, row_y(i), k_row_w, k_row_h, k_image_list);
        menu_set_uv(g_list.rows[i], 0.0f, k_row_v0, k_row_u1, k_row_v1);
    }
    menu_place(g_list.cursor, 0.0f, 0.0f, k_row_w, k_row_h, k_image_list);
    menu_set_uv(g_list.cursor, 0.0f, k_cursor_v0, k_row_u1, k_cursor_v1);
    place_cursor();
    sprite_rect_init(g_list.location);
    read_page();
    g_list.state = LIST_IDLE;
    // Ends grey, without animation and in state IDLE. The next update with a list page then fades
    // the list up to white.
    menu_slots_layout(false, false);
}

void menu_slots_layout(bool active, bool animate)
{
    // Active lists are white and inactive ones grey; the cursor pulses only while the list is
    // active.
    const D3DCOLOR colour = active ? k_white : k_grey;
    const auto lay = [&](SpriteRect& rect) { menu_fade(rect, colour, k_list_fade_speed, animate); };
    lay(g_list.window);
    for (SpriteRect& tab : g_list.tabs)
        lay(tab);
    for (SpriteRect& row : g_list.rows)
        lay(row);
    menu_start_pulse(g_list.cursor, active);
}

void menu_slots_update(std::int32_t& page, InputRecord input)
{
    const ListPage* screen = list_page(page);
    // Without a list page the list still animates and steps its states, but ignores input.
    if (!screen) input = {};
    bool moving = sprite_rect_animate(g_list.window);
    for (SpriteRect& tab : g_list.tabs)
        moving |= sprite_rect_animate(tab);
    for (SpriteRect& row : g_list.rows)
        moving |= sprite_rect_animate(row);
    moving |= sprite_rect_animate(g_list.cursor);
    switch (g_list.state) {
    case LIST_IDLE:
        if (!screen) break;
        g_list.state = LIST_ACTIVE;
        menu_slots_layout(true, true);
        break;
    case LIST_ACTIVE:
        if (screen) run_list(page, *screen, input);
        break;
    case LIST_LEAVING:
        // Waits until every list fade has stopped before it may return.
        if (!moving) g_list.state = LIST_RETURNING;
        break;
    case LIST_RETURNING:
        // Returns only once the page is a list page again and nothing is moving. It re-initialises
        // without the saved number, which re-reads the disk and keeps the current row.
        if (!screen || moving) break;
        menu_slots_init(false);
        g_list.state = LIST_ACTIVE;
        menu_slots_layout(true, true);
        break;
    default:
        break;
    }
}

void menu_slots_draw()
{
    sprite_rect_draw(g_list.window);
    for (SpriteRect& tab : g_list.tabs)
        sprite_rect_draw(tab);
    for (std::int32_t row = 0; row < k_rows; ++row)
        draw_row(row);
    // The cursor is hidden until the list first becomes active.
    if (g_list.state != LIST_IDLE) sprite_rect_draw(g_list.cursor);
}

SpriteRect menu_slots_focus(std::int32_t)
{
    // The argument is ignored; the focus is where the cursor is heading, not where it is now.
    return menu_target_rect(g_list.cursor);
}

// ---- The confirmations ----------------------------------------------------------------------------
void menu_confirm_static_init()
{
    // Resets all three confirmations and the delete return page; the init functions later give
    // each its buttons and image.
    g_load = g_save = g_delete = Confirmation{};
    g_delete_return_page = 0;
}

void menu_load_init()
{
    confirm_reset(g_load, k_ask_buttons, k_max_buttons, k_image_load);
}

void menu_save_init()
{
    confirm_reset(g_save, k_ask_buttons, k_max_buttons, k_image_save);
}

void menu_delete_init(std::int32_t return_page)
{
    confirm_reset(g_delete, k_delete_buttons, static_cast<std::int32_t>(std::size(k_delete_buttons)),
                  k_image_delete);
    // Every answer, and a cancel, leads back to this page.
    g_delete_return_page = return_page;
}

void menu_load_update(std::int32_t& page, const SpriteRect& row, const char* file_name, std::uint8_t number,
                      InputRecord input)
{
    run_ask(g_load, k_load_pages, page, row, input, [&](const AskPage&) {
        // The slot number is stored before loading, and the menu closes whatever save_load
        // returns.
        g_save_file_no = number;
        save_load(file_name);
        return MENU_PAGE_CLOSE;
    });
}

void menu_save_update(std::int32_t& page, const SpriteRect& row, const char* file_name, std::uint8_t number,
                      InputRecord input)
{
    run_ask(g_save, k_save_pages, page, row, input, [&](const AskPage& own) {
        // Returns to save list page 4, whose RETURNING step then re-reads the slot from disk.
        write_slot(file_name, number);
        return own.back_page;
    });
}

void menu_delete_update(std::int32_t& page, const SpriteRect& row, const char* file_name, InputRecord input)
{
    Confirmation& confirm = g_delete;
    const bool own = page == k_delete_page;
    if (!own) input = {};
    const bool moving = confirm_animate(confirm);
    if (confirm.state == CONFIRM_IDLE) {
        // Always starts on no.
        if (own) confirm_open(confirm, row, k_no);
        return;
    }
    if (confirm.state != CONFIRM_ACTIVE) {
        confirm_close_steps(confirm, moving);
        return;
    }
    if (cancelled(page, input, g_delete_return_page)) {
        confirm_hide(confirm);
        return;
    }
    if (!confirm_choose(confirm, input)) return;
    // Every decided answer leaves for the return page; only yes deletes, and a failed delete is
    // reported.
    page = g_delete_return_page;
    if (confirm.choice == k_yes && !save_delete(file_name)) report_failure(k_delete_failed);
}

void menu_load_draw()
{
    confirm_draw(g_load);
}

void menu_save_draw()
{
    confirm_draw(g_save);
}

void menu_delete_draw()
{
    confirm_draw(g_delete);
}

// The load, save and delete focus functions return the target of their own cursor, and ignore
// their argument.
SpriteRect menu_load_focus(std::int32_t)
{
    return menu_target_rect(g_load.cursor);
}

SpriteRect menu_save_focus(std::int32_t)
{
    return menu_target_rect(g_save.cursor);
}

SpriteRect menu_delete_focus(std::int32_t)
{
    return menu_target_rect(g_delete.cursor);
}
