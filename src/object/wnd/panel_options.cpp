// The options list of the camp menu and of the title: music, effect and brightness sliders that
// apply as they move, the four control switches with their lamps, the defaults, and the return to
// the title and the exit, each behind a yes/no box. The game writes the settings at its exit.
#include "object/wnd/go_wndmain2.h"
#include "object/wnd/wnd_local.h"

#include "core/sys.h"
#include "game/g_fade.h"
#include "game/g_pointer.h"
#include "game/g_scene.h"
#include "game/g_settings.h"
#include "lowlv/audio/audio_mgr.h"
#include "lowlv/audio/audio_params.h"
#include "lowlv/d3d/d3d_core.h"
#include "object/actor/go_actor.h"
#include "platform/win_window.h"

#include <algorithm>
#include <iterator>

namespace {

// Page numbers the list works with: it is reached from the command page or the title page, and its
// rows open the slider pages 12 to 14 and the yes/no pages 15 and 16.
constexpr std::int32_t k_command_page = 0, k_camp_page = 11, k_title_page = 17;
constexpr std::int32_t k_row_count = 10;
// Rows 3 to 6 are the four switches, row 7 is the defaults, and rows 8 and 9 open the two yes/no
// boxes.
constexpr std::int32_t k_first_switch_row = 3, k_switches = 4, k_defaults_row = 7;
constexpr std::int32_t k_sliders = 3, k_boxes = 2;
constexpr std::int32_t k_first_slider_page = 12, k_first_box_page = 15;
constexpr std::int32_t k_first_box_row = 8;

struct Row {
    float label_u, label_v; // texels of image 19
    float x, y;
    std::int32_t page; // the page it opens; 0 for rows that act at once
};
// Rows 0 to 2 open slider pages 12 to 14, rows 3 to 6 act at once with page 0, row 7 restores the
// defaults, and rows 8 and 9 sit further right at x 192 and open pages 15 and 16.
constexpr Row k_rows[k_row_count] = {
    {0, 0, 112, 60, 12},   {0, 32, 112, 94, 13},   {0, 64, 112, 128, 14}, {0, 256, 112, 162, 0},
    {0, 288, 112, 196, 0}, {0, 320, 112, 230, 0},  {0, 352, 112, 264, 0}, {256, 192, 256, 298, 0},
    {0, 96, 192, 360, 15}, {0, 128, 192, 394, 16},
};
// A lit label sits 256 texels to the right of its unlit one in image 19. The cursor narrows to 112
// on the defaults row.
constexpr float k_row_w = 256.0f, k_row_h = 32.0f, k_defaults_w = 112.0f, k_lit_du = 256.0f;
constexpr float k_texels = 512.0f;
constexpr int k_image_window = 18, k_image_labels = 19, k_image_box = 20, k_image_right = 34,
              k_image_left = 35;
constexpr float k_window_x = 64.0f, k_window_y = 36.0f, k_window_w = 512.0f, k_window_h = 404.0f;
constexpr float k_window_v1 = 0.7890625f;
constexpr float k_side_w = 64.0f, k_side_h = 256.0f, k_side_y = 144.0f, k_right_x = 576.0f, k_left_x = 0.0f;
constexpr float k_cursor_v0 = 0.4375f, k_cursor_u1 = 0.5f, k_cursor_v1 = 0.5f, k_cursor_speed = 8.0f;
// The lamp for switch k sits at y 162 + 34k, so lamps 0 to 3 fall at 162, 196, 230 and 264, the y
// values of rows 3 to 6.
constexpr float k_lamp_x = 458.0f, k_lamp_y = 162.0f, k_lamp_pitch = 34.0f, k_lamp_size = 32.0f;
// An on lamp is read from u 0 and an off lamp from u 32 texels. menu_options_lamp_on relies on
// that 0.
constexpr float k_lamp_off_u = 32.0f, k_lamp_v0 = 0.75f, k_lamp_v1 = 0.8125f;

// The sliders: the bar over the right half of the row, the knob travelling 118 of its 128.
constexpr std::int32_t k_slider_max = 1024, k_slider_key_step = 8, k_slider_default = 512;
// The knob travel is the bar width less the knob width (128 - 10 = 118). At value 1024 the knob's
// left edge is at track_x + 118, so its right edge meets the end of the bar.
constexpr float k_track_dx = 128.0f, k_knob_travel = 118.0f, k_bar_w = 128.0f, k_knob_w = 10.0f;
constexpr float k_bar_u = 0.0f, k_bar_lit_u = 128.0f, k_knob_u = 256.0f, k_knob_lit_u = 272.0f,
                k_slider_v = 416.0f;
constexpr float k_knob_move_speed = 10.0f, k_knob_size_speed = 32.0f;
// Brightness 0.5, 1.0 and 2.0 match slider values 0, 512 and 1024; see menu_options_gamma.
constexpr float k_gamma_low = 0.5f, k_gamma_mid = 1.0f, k_gamma_high = 2.0f;

// The yes/no boxes.
constexpr float k_box_y = 188.0f, k_box_w = 256.0f, k_box_h = 96.0f, k_box_v_step = 0.375f;
constexpr float k_button_y = 256.0f, k_button_w = 64.0f, k_button_h = 16.0f;
// Offsets of the yes and no buttons from the box's x.
constexpr float k_button_dx[2] = {56.0f, 136.0f}; // yes, no
constexpr float k_button_v0 = 192.0f / 256.0f, k_button_v1 = 208.0f / 256.0f, k_button_du = 64.0f / 256.0f;
// The box pointer is 6 wider and 6 taller than a button, so aim_box_cursor centres it with a
// 3-pixel margin all round.
constexpr float k_box_cursor_w = 70.0f, k_box_cursor_h = 22.0f;
constexpr float k_box_cursor_v0 = 208.0f / 256.0f, k_box_cursor_u1 = 70.0f / 256.0f,
                k_box_cursor_v1 = 230.0f / 256.0f;
constexpr std::int32_t k_yes = 0, k_no = 1;
constexpr std::int32_t k_music_fade_ms = 3000;

constexpr D3DCOLOR k_white = 0xFFFFFFFF;
constexpr D3DCOLOR k_grey = 0xFF808080;
constexpr D3DCOLOR k_glow = 0x808080;
constexpr float k_layout_fade_speed = 16.0f, k_chosen_fade_speed = 32.0f, k_box_fade_speed = 64.0f;

// State machine used by both the list and each box. IDLE waits for its page to open. CHOOSING
// reads input. CHOSEN waits for the glow animation to end. WAITING waits for the chosen page to
// close.
enum State : std::int32_t { STATE_IDLE, STATE_CHOOSING, STATE_CHOSEN, STATE_WAITING };

// One slider. value stays in 0..1024. page is the page that makes it active. drag_offset keeps the
// distance between the knob and the pointer while dragging, so the knob does not jump to the
// pointer.
struct Slider {
    std::int32_t value = 0;
    float track_x = 0.0f, track_y = 0.0f;
    std::int32_t page = 0;
    bool dragging = false;
    float drag_offset = 0.0f;
    SpriteRect bar, knob;
};

// One yes/no box. Page 15 returns to the title and page 16 exits. The cursor starts on no each
// time the box is initialised.
struct QuitBox {
    std::int32_t page = 0;
    std::int32_t cursor = k_no;
    std::int32_t state = STATE_IDLE;
    SpriteRect box, buttons[2], pointer;
};

// The whole panel. opened_page remembers whether the list was opened from the camp page or the
// title page, so returning from a sub-page restores it.
struct OptionsPanel {
    SpriteRect window, right, left;
    SpriteRect labels[k_row_count];
    SpriteRect lamps[k_switches];
    SpriteRect cursor;
    Slider sliders[k_sliders];
    QuitBox boxes[k_boxes];
    std::int32_t state = STATE_IDLE;
    std::int32_t row = 0; // kept between openings
    std::int32_t opened_page = k_camp_page;
};
OptionsPanel g_options;

// Order matches rows 3 to 6 and lamps 0 to 3: row k + 3 toggles entry k, and lamp k shows it.
std::uint8_t* const k_switch_settings[k_switches] = {&g_pad_analog, &g_dash_control, &g_atk_btn_magic,
                                                     &g_always_dash_ok};

bool list_page(std::int32_t page)
{
    return page == k_camp_page || page == k_title_page;
}

float& gamma_value()
{
    // Returned by reference so the brightness slider writes straight into the device settings.
    return g_device_settings.settings.gamma;
}

void place_label(std::int32_t row, bool lit)
{
    const Row& r = k_rows[row];
    // Row 0 unlit gives u0 = 0 and lit gives 256/512 = 0.5, with the same v band in both cases.
    const float u0 = (r.label_u + (lit ? k_lit_du : 0.0f)) / k_texels;
    menu_set_uv(g_options.labels[row], u0, r.label_v / k_texels, u0 + k_row_w / k_texels,
                (r.label_v + k_row_h) / k_texels);
}

void aim_cursor()
{
    // Sets only the targets, so the cursor glides there at speed 8. menu_options_init snaps it
    // with sprite_rect_set instead.
    const Row& r = k_rows[g_options.row];
    SpriteRect& cursor = g_options.cursor;
    cursor.target_x = r.x;
    cursor.target_y = r.y;
    cursor.target_w = g_options.row == k_defaults_row ? k_defaults_w : k_row_w;
    cursor.move_speed = cursor.size_speed = k_cursor_speed;
}

void reset_dash()
{
    player_dash_reset(g_player);
    g_play_state.dash_carried = 0;
}

// ---- Sliders ------------------------------------------------------------------------------------
float knob_x(const Slider& slider)
{
    // Value 512 puts the knob at track_x + 512 * 118 / 1024 = track_x + 59.
    return slider.track_x +
           static_cast<float>(slider.value) * k_knob_travel / static_cast<float>(k_slider_max);
}

void set_slider_uv(Slider& slider, bool lit)
{
    // The bar and knob use their lit texels only while their slider's page is open; see
    // menu_options_update_slider.
    const float bar_u = (lit ? k_bar_lit_u : k_bar_u) / k_texels;
    const float knob_u = (lit ? k_knob_lit_u : k_knob_u) / k_texels;
    const float v0 = k_slider_v / k_texels, v1 = (k_slider_v + k_row_h) / k_texels;
    menu_set_uv(slider.bar, bar_u, v0, bar_u + k_bar_w / k_texels, v1);
    menu_set_uv(slider.knob, knob_u, v0, knob_u + k_knob_w / k_texels, v1);
}

// The slider's value made what it controls: the master volumes and the brightness.
void apply(const Slider& slider)
{
    // Page 12 sets the music volume and page 13 the effect volume. Any other page, in practice 14,
    // sets the brightness.
    switch (slider.page - k_first_slider_page) {
    case 0:
        // Without the music streams the master volume read at start is what the exit writes back.
        if (audio_stream(0)) audio_set_bgm_volume(slider.value);
        break;
    case 1:
        audio_set_effect_volume(slider.value);
        break;
    default:
        gamma_value() = menu_options_gamma(slider.value);
        d3d_set_gamma(true);
        break;
    }
}

void move_knob(Slider& slider)
{
    slider.knob.target_x = knob_x(slider);
    slider.knob.move_speed = k_knob_move_speed;
    slider.knob.size_speed = k_knob_size_speed;
}

std::int32_t pointer_x(const InputRecord& input)
{
    // Pointer x with the menu's pointer offset removed. Both the drag start and the drag use it,
    // so the offset cancels out in the value.
    return input.cursor_x - MENU_POINTER_OFFSET;
}

// ---- The yes/no boxes ---------------------------------------------------------------------------
void fade_box(QuitBox& box, D3DCOLOR colour)
{
    // Colour 0 fades every part to zero alpha, which hides the box in menu_options_draw.
    for (SpriteRect* rect : {&box.box, &box.buttons[0], &box.buttons[1], &box.pointer})
        menu_fade(*rect, colour, k_box_fade_speed, true);
}

void aim_box_cursor(QuitBox& box)
{
    const SpriteRect& button = box.buttons[box.cursor];
    // With a 64-wide button and a 70-wide pointer, the pointer starts 3 pixels left of the button;
    // the same holds vertically with 16 and 22.
    box.pointer.target_x = button.x - (k_box_cursor_w - k_button_w) / 2.0f;
    box.pointer.target_y = button.y - (k_box_cursor_h - k_button_h) / 2.0f;
    box.pointer.move_speed = k_cursor_speed;
}

void quit_chosen(const QuitBox& box, std::int32_t& page)
{
    // The page is set to close first. Box 15 then stops the music over 3000 ms and fades to the
    // title. Box 16 posts WM_CLOSE to the game window.
    page = MENU_PAGE_CLOSE;
    if (box.page == k_first_box_page) {
        bgm_stop(k_music_fade_ms);
        fade_to_title();
    } else {
        PostMessageA(g_window_origin.window, WM_CLOSE, 0, 0);
    }
}

void run_box_choosing(QuitBox& box, std::int32_t& page, const InputRecord& input)
{
    // Cancel writes the camp page. The list's WAITING state then replaces it with opened_page, so
    // a box opened from the title still returns to the title.
    if (input.pressed & INPUT_CANCEL) {
        page = k_camp_page;
        menu_sound(MENU_SOUND_CANCEL);
        fade_box(box, 0);
        box.state = STATE_IDLE;
        return;
    }
    // The yes/no choice comes from the helper, given the horizontal step and the button rects. A
    // change plays the cursor sound and moves the pointer.
    const std::int32_t cursor = menu_yes_no_choice(box.cursor, input.step_x, box.buttons, input);
    if (cursor != box.cursor) {
        box.cursor = cursor;
        menu_sound(MENU_SOUND_CURSOR);
        aim_box_cursor(box);
    }
    const bool clicked = menu_clicked_on(box.buttons[box.cursor], input);
    if (!(input.pressed & INPUT_DECIDE) && !clicked) return;
    // The camp page must be written before quit_chosen, which overwrites it with MENU_PAGE_CLOSE
    // when yes is chosen. Choosing no simply leaves the box.
    page = k_camp_page;
    menu_sound(MENU_SOUND_DECIDE);
    box.state = STATE_CHOSEN;
    menu_glow(box.buttons[box.cursor], k_glow, k_chosen_fade_speed);
    if (box.cursor == k_yes) quit_chosen(box, page);
}

bool animate_box(QuitBox& box)
{
    bool moving = false;
    // True while any of the four parts is still moving or fading; CHOSEN and WAITING wait on it.
    for (SpriteRect* rect : {&box.box, &box.buttons[0], &box.buttons[1], &box.pointer})
        moving |= sprite_rect_animate(*rect);
    return moving;
}

// ---- The list -----------------------------------------------------------------------------------
void lay_out(bool active, bool animate)
{
    // Active parts are white and inactive ones grey. With animate false the colours are set at
    // once instead of faded.
    const D3DCOLOR colour = active ? k_white : k_grey;
    for (SpriteRect* rect : {&g_options.window, &g_options.right, &g_options.left, &g_options.cursor})
        menu_fade(*rect, colour, k_layout_fade_speed, animate);
    for (SpriteRect& label : g_options.labels)
        menu_fade(label, colour, k_layout_fade_speed, animate);
    for (SpriteRect& lamp : g_options.lamps)
        menu_fade(lamp, colour, k_layout_fade_speed, animate);
    for (Slider& slider : g_options.sliders) {
        menu_fade(slider.bar, colour, k_layout_fade_speed, animate);
        menu_fade(slider.knob, colour, k_layout_fade_speed, animate);
    }
    // The cursor pulses only while the list is active.
    menu_start_pulse(g_options.cursor, active);
}

bool animate_list()
{
    bool moving = false;
    for (SpriteRect* rect : {&g_options.window, &g_options.right, &g_options.left, &g_options.cursor})
        moving |= sprite_rect_animate(*rect);
    for (SpriteRect& label : g_options.labels)
        moving |= sprite_rect_animate(label);
    for (SpriteRect& lamp : g_options.lamps)
        moving |= sprite_rect_animate(lamp);
    for (Slider& slider : g_options.sliders) {
        moving |= sprite_rect_animate(slider.bar);
        moving |= sprite_rect_animate(slider.knob);
    }
    return moving;
}

void set_defaults()
{
    // Each slider goes back to 512 and is applied at once, so the volumes go to 512 and the
    // brightness to 1.0. The switches then take fixed values.
    for (Slider& slider : g_options.sliders)
        menu_options_apply_slider(slider.page);
    g_pad_analog = g_input_pad_analog = 0;
    g_dash_control = 1;
    g_atk_btn_magic = 0;
    g_always_dash_ok = 0;
    reset_dash();
}

// The switch rows act at once; the others open their page.
void act_on_row(std::int32_t& page)
{
    const std::int32_t row = g_options.row;
    // Rows 3 to 6 toggle their setting between 0 and 1.
    if (row >= k_first_switch_row && row < k_defaults_row) {
        std::uint8_t& setting = *k_switch_settings[row - k_first_switch_row];
        setting = setting ? 0 : 1;
        // The analog switch is also copied into the input layer's own flag.
        if (&setting == &g_pad_analog) g_input_pad_analog = setting;
        // Dash state is reset when the dash control is toggled either way, or when the always-dash
        // switch is turned off.
        if (&setting == &g_dash_control || (&setting == &g_always_dash_ok && !setting)) reset_dash();
    } else if (row == k_defaults_row) {
        set_defaults();
    } else {
        // Rows 0 to 2, 8 and 9 open their page. All labels dim to grey while the chosen label and
        // the cursor glow, and CHOSEN waits for that to end.
        page = k_rows[row].page;
        g_options.state = STATE_CHOSEN;
        for (SpriteRect& label : g_options.labels)
            menu_fade(label, k_grey, k_chosen_fade_speed, true);
        menu_glow(g_options.labels[row], k_glow, k_chosen_fade_speed);
        menu_glow(g_options.cursor, k_glow, k_chosen_fade_speed);
    }
    // Lamps are redrawn after every action, so a toggled or defaulted switch shows its new state
    // this frame.
    menu_options_refresh();
}

void run_choosing(std::int32_t& page, const InputRecord& input)
{
    // On the title page cancel closes the menu. From the camp page it returns to the command page
    // and re-initialises, which sets the state back to IDLE.
    if (input.pressed & INPUT_CANCEL) {
        menu_sound(MENU_SOUND_CANCEL);
        if (page == k_title_page) {
            page = MENU_PAGE_CLOSE;
            return;
        }
        page = k_command_page;
        menu_options_init();
        return;
    }
    // Keys step the row with wrap-around over the ten rows.
    std::int32_t row = menu_wrap(g_options.row, input.step_y, k_row_count);
    // When the pointer has moved, it overrides the key step; if labels overlap, the last one under
    // the pointer wins.
    if (g_pointer_moved)
        for (std::int32_t i = 0; i < k_row_count; ++i)
            if (menu_pointer_in(g_options.labels[i], input)) row = i;
    if (row != g_options.row) {
        g_options.row = row;
        menu_sound(MENU_SOUND_CURSOR);
        aim_cursor();
    }
    const bool clicked = menu_clicked_on(g_options.labels[g_options.row], input);
    if (!(input.pressed & INPUT_DECIDE) && !clicked) return;
    menu_sound(MENU_SOUND_DECIDE);
    act_on_row(page);
}

} // namespace

float menu_options_gamma(std::int32_t value)
{
    // The value is clamped first. For example, 0 gives 0.5, 256 gives 0.75, 512 gives 1.0, 768
    // gives 1.5 and 1024 gives 2.0.
    const float v = static_cast<float>(std::clamp(value, 0, k_slider_max));
    if (v <= k_slider_default) return k_gamma_low + v / k_slider_max;
    return k_gamma_mid + (v - k_slider_default) / k_slider_default;
}

std::int32_t menu_options_slider_value(float gamma)
{
    // Inverse of menu_options_gamma. 0.75 gives 256 and 1.5 gives 768. Anything below 0.5 gives 0
    // and anything above 2.0 gives 1024.
    const float g = std::max(gamma, k_gamma_low);
    if (g > k_gamma_high) return k_slider_max;
    if (g <= k_gamma_mid) return static_cast<std::int32_t>((g - k_gamma_low) * k_slider_max);
    return static_cast<std::int32_t>((g - k_gamma_mid) * k_slider_default + k_slider_default);
}

void menu_options_static_init()
{
    // Clears the whole panel, then builds the two boxes so they exist, hidden, before the list is
    // first opened.
    g_options = OptionsPanel{};
    menu_options_static_init_rows();
}

void menu_options_static_init_rows()
{
    // Box 0 sits at row 8's x with page 15 and box 1 at row 9's x with page 16. Both rows have x
    // 192.
    for (std::int32_t i = 0; i < k_boxes; ++i)
        menu_options_init_toggle(i, k_first_box_page + i, k_rows[k_first_box_row + i].x);
}

void menu_options_init()
{
    g_options.state = STATE_IDLE;
    menu_place(g_options.window, k_window_x, k_window_y, k_window_w, k_window_h, k_image_window);
    menu_set_uv(g_options.window, 0.0f, 0.0f, 1.0f, k_window_v1);
    menu_place(g_options.right, k_right_x, k_side_y, k_side_w, k_side_h, k_image_right);
    menu_place(g_options.left, k_left_x, k_side_y, k_side_w, k_side_h, k_image_left);
    for (std::int32_t row = 0; row < k_row_count; ++row) {
        const Row& r = k_rows[row];
        menu_place(g_options.labels[row], r.x, r.y, k_row_w, k_row_h, k_image_labels);
        place_label(row, false);
    }
    for (std::int32_t k = 0; k < k_switches; ++k)
        menu_place(g_options.lamps[k], k_lamp_x, k_lamp_y + k_lamp_pitch * static_cast<float>(k), k_lamp_size,
                   k_lamp_size, k_image_labels);
    menu_place(g_options.cursor, 0.0f, 0.0f, k_row_w, k_row_h, k_image_labels);
    menu_set_uv(g_options.cursor, 0.0f, k_cursor_v0, k_cursor_u1, k_cursor_v1);
    aim_cursor();
    sprite_rect_set(g_options.cursor, g_options.cursor.target_x, g_options.cursor.target_y,
                    g_options.cursor.target_w, k_row_h);
    // Values are read back from the audio and the brightness on each init, so the sliders show the
    // live settings rather than their last positions.
    const std::int32_t values[k_sliders] = {audio_bgm_volume(), audio_effect_volume(),
                                            menu_options_slider_value(gamma_value())};
    for (std::int32_t i = 0; i < k_sliders; ++i)
        menu_options_init_slider(values[i], k_first_slider_page + i, k_rows[i].x + k_track_dx, k_rows[i].y);
    // Rebuilding the boxes puts their cursors back on no and hides them again.
    menu_options_static_init_rows();
    menu_options_refresh();
    // Starts grey and still. The IDLE to CHOOSING step in menu_options_update fades it up to
    // white.
    lay_out(false, false);
}

void menu_options_refresh()
{
    for (std::int32_t k = 0; k < k_switches; ++k) {
        // A nonzero setting gives u0 = 0 (lamp on); zero gives 32/512 (lamp off).
        const float u0 = (*k_switch_settings[k] ? 0.0f : k_lamp_off_u) / k_texels;
        menu_set_uv(g_options.lamps[k], u0, k_lamp_v0, u0 + k_lamp_size / k_texels, k_lamp_v1);
    }
}

void menu_options_init_slider(std::int32_t value, std::int32_t page, float x, float y)
{
    // slider_page must be 12 to 14, or the index falls outside the three sliders.
    Slider& slider = g_options.sliders[page - k_first_slider_page];
    slider.value = std::clamp(value, 0, k_slider_max);
    slider.page = page;
    slider.track_x = x;
    slider.track_y = y;
    slider.dragging = false;
    menu_place(slider.bar, x, y, k_bar_w, k_row_h, k_image_labels);
    menu_place(slider.knob, knob_x(slider), y, k_knob_w, k_row_h, k_image_labels);
    set_slider_uv(slider, false);
}

void menu_options_update_slider(std::int32_t& page, InputRecord input, std::int32_t slider_page)
{
    Slider& slider = g_options.sliders[slider_page - k_first_slider_page];
    // A slider whose page is not open still refreshes its texels, then drops any drag and reads no
    // input.
    set_slider_uv(slider, page == slider.page);
    if (page != slider.page) {
        slider.dragging = false;
        return;
    }
    // Cancel writes the camp page. The list's WAITING step then restores opened_page.
    if (input.pressed & INPUT_CANCEL) {
        page = k_camp_page;
        menu_sound(MENU_SOUND_CANCEL);
        return;
    }
    std::int32_t value = slider.value;
    // Releasing the click ends a drag, and a held click on the knob starts one. drag_offset stores
    // the knob's left edge less the pointer x.
    if (!(input.held & INPUT_CLICK))
        slider.dragging = false;
    else if (menu_clicked_on(slider.knob, input)) {
        slider.dragging = true;
        slider.drag_offset = slider.knob.x - static_cast<float>(pointer_x(input));
    }
    // drag_offset + pointer x is where the knob's left edge should go. Relative to track_x, it is
    // scaled by 1024/118, so a knob edge at track_x + 59 gives value 512.
    if (slider.dragging && g_pointer_moved)
        value = static_cast<std::int32_t>(
            (slider.drag_offset + static_cast<float>(pointer_x(input)) - slider.track_x) * k_slider_max /
            k_knob_travel);
    // Keys move the value 8 per step, 128 steps across the range, but only while the pointer is
    // not in use and no mouse direction is held.
    if (!g_pointer_in_use && !(input.held & INPUT_MOUSE_DIR)) {
        if (input.direction & INPUT_DIR_LEFT) value -= k_slider_key_step;
        if (input.direction & INPUT_DIR_RIGHT) value += k_slider_key_step;
    }
    value = std::clamp(value, 0, k_slider_max);
    // An unchanged value skips the knob move and the apply, so the audio and brightness are not
    // pushed again every frame.
    if (value == slider.value) return;
    slider.value = value;
    move_knob(slider);
    apply(slider);
}

void menu_options_apply_slider(std::int32_t slider_page)
{
    Slider& slider = g_options.sliders[slider_page - k_first_slider_page];
    // Used by set_defaults: the value jumps to the middle and is applied at once.
    slider.value = k_slider_default;
    move_knob(slider);
    apply(slider);
}

std::int32_t menu_options_slider(std::int32_t slider_page)
{
    return g_options.sliders[slider_page - k_first_slider_page].value;
}

void menu_options_init_toggle(std::int32_t box_index, std::int32_t page, float x)
{
    QuitBox& box = g_options.boxes[box_index];
    box.page = page;
    box.cursor = k_no;
    box.state = STATE_IDLE;
    // Box 0 reads the image band from v 0 and box 1 from v 0.375, each 0.375 tall.
    const float v0 = k_box_v_step * static_cast<float>(box_index);
    menu_place(box.box, x, k_box_y, k_box_w, k_box_h, k_image_box);
    menu_set_uv(box.box, 0.0f, v0, 1.0f, v0 + k_box_v_step);
    for (std::int32_t i = 0; i < 2; ++i) {
        menu_place(box.buttons[i], x + k_button_dx[i], k_button_y, k_button_w, k_button_h, k_image_box);
        // The yes button reads from u 0 and the no button from u 0.25.
        const float u0 = k_button_du * static_cast<float>(i);
        menu_set_uv(box.buttons[i], u0, k_button_v0, u0 + k_button_du, k_button_v1);
    }
    menu_place(box.pointer, 0.0f, 0.0f, k_box_cursor_w, k_box_cursor_h, k_image_box);
    menu_set_uv(box.pointer, 0.0f, k_box_cursor_v0, k_box_cursor_u1, k_box_cursor_v1);
    aim_box_cursor(box);
    sprite_rect_set(box.pointer, box.pointer.target_x, box.pointer.target_y, k_box_cursor_w, k_box_cursor_h);
    // Colour and target colour both at zero alpha hide the box until its page opens;
    // menu_options_draw skips a box whose alpha is 0.
    for (SpriteRect* rect : {&box.box, &box.buttons[0], &box.buttons[1], &box.pointer})
        rect->color = rect->target_color = 0;
}

void menu_options_update_quit(std::int32_t box_index, std::int32_t& page, InputRecord input)
{
    QuitBox& box = g_options.boxes[box_index];
    // A box whose page is not open gets empty input but still animates, so it can finish fading
    // out.
    if (page != box.page) input = {};
    const bool moving = animate_box(box);
    switch (box.state) {
    case STATE_IDLE:
        // The box fades in and starts reading input only once its own page is current.
        if (page != box.page) break;
        box.state = STATE_CHOOSING;
        fade_box(box, k_white);
        menu_start_pulse(box.pointer);
        break;
    case STATE_CHOOSING:
        run_box_choosing(box, page, input);
        break;
    case STATE_CHOSEN:
        // CHOSEN waits for the button's glow, then removes it. WAITING waits for that, then fades
        // the box out and returns to IDLE.
        if (moving) break;
        menu_glow(box.buttons[box.cursor], 0, k_layout_fade_speed);
        box.state = STATE_WAITING;
        break;
    case STATE_WAITING:
        if (moving) break;
        fade_box(box, 0);
        box.state = STATE_IDLE;
        break;
    default:
        break;
    }
}

void menu_options_update(std::int32_t& page, InputRecord input)
{
    // Sliders and boxes run before the list, so a page change they make this frame, such as a
    // cancel, is seen by the list in the same frame.
    for (std::int32_t i = 0; i < k_sliders; ++i)
        menu_options_update_slider(page, input, k_first_slider_page + i);
    for (std::int32_t i = 0; i < k_boxes; ++i)
        menu_options_update_quit(i, page, input);
    // While a sub-page is open, the list gets no input and only animates.
    if (!list_page(page)) input = {};
    const bool moving = animate_list();
    switch (g_options.state) {
    case STATE_IDLE:
        if (!list_page(page)) break;
        g_options.state = STATE_CHOOSING;
        // Remembers which list page opened it, for the return from its sub-pages.
        g_options.opened_page = page;
        lay_out(true, true);
        break;
    case STATE_CHOOSING:
        run_choosing(page, input);
        break;
    case STATE_CHOSEN:
        if (moving) break;
        g_options.state = STATE_WAITING;
        menu_glow(g_options.labels[g_options.row], 0, k_layout_fade_speed);
        menu_glow(g_options.cursor, 0, k_layout_fade_speed);
        // The chosen row keeps its lit label while its page stays open.
        place_label(g_options.row, true);
        break;
    case STATE_WAITING:
        if (!list_page(page)) break;
        // Back on a list page, the panel is rebuilt so it reads the live values and hides the
        // boxes again, then it is shown white at once. The page is set to opened_page, replacing
        // the camp page that a slider or box cancel writes.
        menu_options_init();
        lay_out(true, false);
        g_options.state = STATE_CHOOSING;
        page = g_options.opened_page;
        break;
    default:
        break;
    }
}

void menu_options_draw()
{
    for (SpriteRect* rect : {&g_options.window, &g_options.right, &g_options.left})
        sprite_rect_draw(*rect);
    for (SpriteRect& label : g_options.labels)
        sprite_rect_draw(label);
    for (SpriteRect& lamp : g_options.lamps)
        sprite_rect_draw(lamp);
    // The list cursor is drawn only while the list reads input; a box pointer is drawn only while
    // its box does.
    if (g_options.state == STATE_CHOOSING) sprite_rect_draw(g_options.cursor);
    for (Slider& slider : g_options.sliders) {
        sprite_rect_draw(slider.bar);
        sprite_rect_draw(slider.knob);
    }
    for (QuitBox& box : g_options.boxes) {
        // A box with zero alpha is skipped entirely.
        if ((box.box.color >> 24) == 0) continue;
        sprite_rect_draw(box.box);
        sprite_rect_draw(box.buttons[0]);
        sprite_rect_draw(box.buttons[1]);
        if (box.state == STATE_CHOOSING) sprite_rect_draw(box.pointer);
    }
}

SpriteRect menu_options_focus(std::int32_t page)
{
    // Gives the slider's bar on pages 12 to 14, the box pointer on pages 15 and 16, and the list
    // cursor otherwise, each at its target position.
    if (page >= k_first_slider_page && page < k_first_slider_page + k_sliders)
        return menu_target_rect(g_options.sliders[page - k_first_slider_page].bar);
    if (page >= k_first_box_page && page < k_first_box_page + k_boxes)
        return menu_target_rect(g_options.boxes[page - k_first_box_page].pointer);
    return menu_target_rect(g_options.cursor);
}

std::int32_t menu_options_box_cursor(std::int32_t page)
{
    // page must be 15 or 16. Returns 0 for yes and 1 for no.
    return g_options.boxes[page - k_first_box_page].cursor;
}

bool menu_options_lamp_on(std::int32_t row)
{
    // The row must be 3 to 6. A lamp counts as on when menu_options_refresh gave it u0 = 0, that
    // is, when its setting was nonzero at the last refresh.
    return g_options.lamps[row - k_first_switch_row].u0 == 0.0f;
}
