/*
 * A dialog window: a title, or a message box's body, revealed a character at a time, then rows
 * that run a callback or start a script when chosen. Setup or SetupMessageBox fills entry 0,
 * AddItem and AddScriptItem append choices, Layout measures each entry on its own text surface and
 * sizes the box, and Activate starts it; dialog_open runs them in that order. On whole ticks
 * Update fades the window in, reveals the title, then reads decide, cancel, cursor steps and the
 * pointer; a decision fades it out and kills it. Every tick ends by queuing Draw as a HUD layer
 * callback. g_last_dialog_label lets SelectLastChoice put the cursor back on the row last decided.
 */
#include "object/wnd/go_wnddialog.h"

#include "core/errors.h"
#include "core/text.h"
#include "core/timer.h"
#include "game/g_game.h"
#include "game/g_image_table.h"
#include "game/g_overlay.h"
#include "game/g_pointer.h"
#include "game/g_scene.h"
#include "game/g_settings.h"
#include "game/g_sound.h"
#include "game/g_tf.h"
#include "game/g_tick.h"
#include "lowlv/input/input_poll.h"
#include "lowlv/input/input_state.h"
#include "object/obj_pools.h"
#include "object/wnd/go_wndtext.h"
#include "object/wnd/wnd_local.h"
#include "scenegraph/renderer.h"

#include <cmath>
#include <cstdlib>

// Written by Choose when the decided row has a script label and read by SelectLastChoice; it is
// shared by every dialog, so the next dialog with a matching label can start there.
char g_last_dialog_label[DIALOG_SCRIPT_LABEL_SIZE] = {};

namespace {

// The source name and location values that err_raise_code is given when a text surface cannot be
// made.
constexpr const char* k_source = "go_wnddialog";
constexpr unsigned k_line_surface = 206;
constexpr unsigned k_line_body_surface = 95;

// Every entry's surface is 256 wide; the title and rows are 28 tall, a message box's body 60.
constexpr std::int32_t k_surface_width = 256;
constexpr std::int32_t k_surface_height = 28;
constexpr std::int32_t k_body_surface_height = 60;

constexpr float k_box_margin = 32.0f;
constexpr float k_box_bottom_margin = 8.0f;
constexpr float k_row_gap = 4.0f;
// Layout puts the title 28 above the inner top and row i at 4 + 24 * (i - 1): rows 1, 2, 3 sit at
// 4, 28 and 52.
constexpr float k_row_height = 24.0f;
constexpr float k_title_row_y = -28.0f;
// The message box: the body's margins without and with the icon's room at its left.
constexpr std::int32_t k_no_icon = 255;
constexpr std::int32_t k_icons = 294; // the image table's entries from 423 on
// A body 200 wide makes a box 224 wide without an icon and 280 with one, the text then starting 56
// in.
constexpr float k_body_margin = 24.0f;
constexpr float k_body_margin_icon = 80.0f;
constexpr float k_body_x_icon = 56.0f;
constexpr float k_body_bottom_margin = 16.0f;
constexpr float k_body_row_y = 8.0f;
constexpr float k_body_text_inset = 24.0f; // the body's origin left of the inner area
constexpr float k_icon_inset = 12.0f;
constexpr float k_icon_size = 32.0f;
constexpr float k_page_cursor_drop = 28.0f;   // below the body's row
constexpr std::int32_t k_pointer_offset = 16; // the hover rule measures from here

constexpr std::int32_t k_sound_decide = 0;
constexpr std::int32_t k_sound_cancel = 1;
constexpr std::int32_t k_sound_cursor = 3;
constexpr std::int32_t k_sound_typewriter = 12;
constexpr std::int32_t k_sound_level = 1024;

constexpr std::uint32_t k_draw_layer = 0x03000001;
constexpr MaterialFlags k_skin_material = 0x20041; // textured, blended, clamped at the edges
constexpr MaterialFlags k_cursor_bar_material = 0x40C1;
// Only the RGB part; with_alpha adds the fade's alpha byte when drawing.
constexpr D3DCOLOR k_rgb_focused = 0xFFFFFF;
constexpr D3DCOLOR k_rgb_unfocused = 0x7F7F7F;
constexpr D3DCOLOR k_rgb_row_focused = 0xB0D0D0;
constexpr D3DCOLOR k_rgb_row_unfocused = 0x586868;
constexpr D3DCOLOR k_white = 0xFFFFFFFF;
constexpr D3DCOLOR k_rgb_mask = 0xFFFFFF;
const D3DXVECTOR2 k_text_scale(1.0f, 1.0f); // also the shadow's offset

// The skin's three columns and three rows: the caps and the stretched middle, as offsets from the
// inner area's left or right edge and its top or bottom.
constexpr float k_skin_left[2] = {-56.0f, -24.0f};
constexpr float k_skin_right[2] = {24.0f, 56.0f};
// The texture's outer eighths are the side caps; with the inner left at 228.5 the columns' edges
// fall at 172.5, 204.5, then right + 24 and right + 56.
constexpr float k_skin_u[4] = {0.0f, 0.125f, 0.875f, 1.0f};
constexpr float k_skin_top[2] = {-48.0f, 0.0f};
constexpr float k_skin_bottom[2] = {0.0f, 16.0f};
constexpr float k_skin_v[4] = {0.0f, 0.375f, 0.875f, 1.0f};

// The cursor bar reaches 32 past the widest entry on each side and is 20 tall.
constexpr float k_cursor_bar_overhang = 32.0f;
constexpr float k_cursor_bar_height = 20.0f;

// A rectangle of the 640x480 screen as a strip-ordered quad scaled to the back buffer.
void draw_rect(float left, float top, float right, float bottom, float u0, float v0, float u1, float v1,
               D3DCOLOR color, int image, MaterialFlags material)
{
    ScreenVertex quad[4] = {
        {left, top, 0.0f, 1.0f, color, u0, v0},
        {right, top, 0.0f, 1.0f, color, u1, v0},
        {left, bottom, 0.0f, 1.0f, color, u0, v1},
        {right, bottom, 0.0f, 1.0f, color, u1, v1},
    };
    // The corners are given on the 640x480 screen and scaled in place, so callers never deal with
    // the back buffer's size.
    renderer_scale_2d(quad, sizeof(ScreenVertex), 4);
    hud_draw_screen_quad(quad, g_texture_handles[image], material);
}

D3DCOLOR with_alpha(D3DCOLOR rgb, D3DCOLOR alpha_byte)
{
    // The alpha byte is expected in the top byte only; rgb's own top byte is dropped, so
    // with_alpha(0x7F7F7F, 0x80000000) gives 0x807F7F7F.
    return alpha_byte | (rgb & k_rgb_mask);
}

// A script's text as an entry's label: escapes expanded, then filtered.
HRESULT take_script_text(char (&label)[DIALOG_LABEL_SIZE], const char* text)
{
    sys_copy_string(label, text ? text : "", sizeof label);
    const HRESULT hr = wnd_expand_text_escapes(label, sizeof label);
    // A failed expansion leaves an empty label rather than a half-expanded one, and the error goes
    // back to the caller.
    if (FAILED(hr)) {
        label[0] = '\0';
        return hr;
    }
    tf_filter_text(label, sizeof label);
    return S_OK;
}

// An entry's surface, made anew, and its label measured on it.
TextRequest make_surface(TextSurface& surface, const char* label, std::int32_t height, unsigned line)
{
    // The old surface is released first, so laying out again replaces each entry's surface.
    text_release_surface(surface);
    const HRESULT hr =
        text_create_surface(g_high_reso_text != 0, k_surface_width, surface, g_game_font, height);
    // If this throws, dialog_open's catch destroys the half-built dialog and passes the exception
    // on.
    if (FAILED(hr)) err_raise_code(hr, nullptr, k_source, line);
    TextRequest measured;
    measured.text = label;
    text_measure(surface, measured);
    return measured;
}

} // namespace

GoWndDialog::GoWndDialog() : GoBase(go_next_object_id(GO_CLASS_WNDDIALOG), GO_CLASS_WNDDIALOG) {}

GoWndDialog::~GoWndDialog()
{
    for (TextSurface& surface : surfaces)
        text_release_surface(surface);
}

void GoWndDialog::Setup(const char* title, D3DXVECTOR2 at, bool with_typewriter_sound)
{
    // Entry 0 is the title; count 1 means no choices yet, and icon -1 keeps DrawMessageBoxParts
    // from drawing one.
    sys_copy_string(items[0].label, title ? title : "", sizeof items[0].label);
    position = at;
    typewriter_sound = with_typewriter_sound ? 1 : 0;
    count = 1;
    icon = -1;
}

HRESULT GoWndDialog::SetupMessageBox(const char* body, D3DXVECTOR2 at, std::int32_t icon_)
{
    message_box = 1;
    count = 1;
    position = at;
    icon = icon_;
    // The text's error is returned only after the box is laid out, so the box still has a size,
    // measured from an empty body.
    const HRESULT hr = take_script_text(items[0].label, body);
    const TextRequest measured =
        make_surface(surfaces[0], items[0].label, k_body_surface_height, k_line_body_surface);
    // An empty body has nothing to reveal, so the whole is shown at once.
    reveal_end = items[0].label[0] == '\0' ? WND_REVEAL_ALL : measured.counted;
    widest = static_cast<float>(measured.virtual_width);
    items[0].row_x = icon == k_no_icon ? 0.0f : k_body_x_icon;
    box_size.x = widest + (icon == k_no_icon ? k_body_margin : k_body_margin_icon);
    // The body's own height plus 16: a body 40 tall makes a box 56 tall.
    box_size.y = static_cast<float>(measured.virtual_height) + k_body_bottom_margin;
    items[0].row_y = k_body_row_y;
    return hr;
}

void GoWndDialog::AddItem(const char* label, DialogCallback on_choose)
{
    // Past DIALOG_ITEMS further choices are dropped without notice.
    if (count >= DIALOG_ITEMS) return;
    DialogItem& item = items[count++];
    sys_copy_string(item.label, label, sizeof item.label);
    item.callback = on_choose;
    // An empty script label keeps RunItem from starting a script for this row.
    item.script_label[0] = '\0';
}

HRESULT GoWndDialog::AddScriptItem(const char* label, const char* script_label)
{
    if (count >= DIALOG_ITEMS) return S_OK;
    DialogItem& item = items[count];
    const HRESULT hr = take_script_text(item.label, label);
    // count is raised only after the label was taken, so a failed text adds no row.
    if (FAILED(hr)) return hr;
    item.callback = nullptr;
    sys_copy_string(item.script_label, script_label ? script_label : "", sizeof item.script_label);
    ++count;
    return S_OK;
}

void GoWndDialog::Layout()
{
    // Everything is measured again, so Layout can follow later AddItem calls.
    box_size.y = 0.0f;
    widest = 0.0f;
    for (std::int32_t i = 0; i < count; ++i) {
        const TextRequest measured =
            make_surface(surfaces[i], items[i].label, k_surface_height, k_line_surface);
        const auto width = static_cast<float>(measured.virtual_width);
        // The title's height is not part of the box: with two rows 20 tall each, box_size.y
        // becomes 2 * (20 + 4) + 8 = 56.
        if (i == 0)
            reveal_end = measured.counted;
        else
            box_size.y += static_cast<float>(measured.virtual_height) + k_row_gap;
        // Rows are centred on position.x: a row 150 wide starts 75 left of it.
        items[i].row_x = -0.5f * width;
        items[i].row_y = i == 0 ? k_title_row_y : k_row_gap + k_row_height * static_cast<float>(i - 1);
        if (width > widest) widest = width;
    }
    if (items[0].label[0] == '\0') reveal_end = WND_REVEAL_ALL;
    box_size.x = widest + k_box_margin;
    box_size.y += k_box_bottom_margin;
}

void GoWndDialog::Activate()
{
    // A second call keeps the first show_time.
    if (active) return;
    active = 1;
    show_time = timer_frame_ms();
}

void GoWndDialog::SetCancelByLabel(const char* label)
{
    // Only choices are searched; no match leaves cancel_item as it was.
    for (std::int32_t i = 1; i < count; ++i) {
        if (sys_names_equal(items[i].script_label, label)) {
            cancel_item = i;
            return;
        }
    }
}

void GoWndDialog::SelectLastChoice()
{
    if (g_last_dialog_label[0] == '\0') return;
    for (std::int32_t i = 1; i < count; ++i) {
        if (sys_names_equal(items[i].script_label, g_last_dialog_label)) {
            cursor = i;
            return;
        }
    }
}

// An empty list wraps its cursor to 0, a message box decides on cursor 1 and a cancel entry may
// be set from outside: only a choice that exists runs.
void GoWndDialog::RunItem(std::int32_t index)
{
    if (!IsChoice(index)) return;
    const DialogItem& item = items[index];
    // AddItem leaves the script label empty and AddScriptItem the callback null, so a row built by
    // either runs just one of them.
    if (item.callback) item.callback(*this);
    if (item.script_label[0] != '\0') StartScript(item.script_label, false, 0, nullptr, false);
}

// ---- Update ---------------------------------------------------------------------------------------

void GoWndDialog::Update()
{
    // Between whole ticks the dialog only queues its drawing.
    if (!g_whole_tick) return EndTick();
    if (decided) {
        ticks_shown = 0;
        // The fade-out runs a step per whole tick, and the dialog kills itself once alpha reaches
        // 0.
        alpha -= WND_FADE_STEP;
        if (alpha > 0.0f) return EndTick();
        go_kill(*this);
        return;
    }
    bool has_input = active && focus;
    // On gaining the focus the row under the pointer becomes the cursor straight away.
    if (has_input && !had_focus && g_pointer_in_use) HoverRow();
    had_focus = has_input ? 1 : 0;
    // No input is read until the fade-in is complete.
    if (alpha < 1.0f) {
        alpha += WND_FADE_STEP;
        if (alpha < 1.0f) return EndTick();
        alpha = 1.0f;
    }
    const InputRecord& input = input_current_record();
    if (has_input) {
        std::uint32_t release_first = INPUT_DECIDE | INPUT_CLICK;
        if (cancel_item >= 0) release_first |= INPUT_CANCEL;
        // The keys must be seen released first, so a press still held from before the dialog took
        // the input cannot decide in it; cancel counts only when there is a cancel entry.
        if (!(input.held & release_first)) armed = 1;
    } else {
        armed = 0;
    }
    if (!TitleRevealed()) {
        RevealTitle(has_input);
        return EndTick();
    }
    title_shown = 1;
    if (has_input) ++ticks_shown;
    // A close request ends the dialog without running any row.
    if (close_request) {
        active = 0;
        decided = 1;
        return EndTick();
    }
    if (!armed) has_input = false;
    if (Choose(has_input)) return EndTick();
    if (message_box) {
        mouse_on_row = 1; // a click anywhere decides
    } else if (has_input) {
        MoveCursor(input.step_y);
        if (g_pointer_moved) {
            mouse_on_row = 0;
            HoverRow();
        }
    }
    EndTick();
}

// The choice under the pointer becomes the cursor.
void GoWndDialog::HoverRow()
{
    const InputRecord& input = input_current_record();
    // The pointer is measured from 16 past the position; dx is doubled so it can be compared with
    // the box's full width, the box being centred.
    const std::int32_t dy =
        static_cast<std::int32_t>(static_cast<float>(input.cursor_y) - position.y) - k_pointer_offset;
    const std::int32_t dx =
        std::abs(static_cast<std::int32_t>(static_cast<float>(input.cursor_x) - position.x) -
                 k_pointer_offset) *
        2;
    if (dy < 0 || dy >= static_cast<std::int32_t>(box_size.y) || dx >= static_cast<std::int32_t>(box_size.x))
        return;
    // dy 0 gives row 1 and dy 30 gives (30 + 4) / 24 + 1 = 2.
    const std::int32_t row =
        (dy + static_cast<std::int32_t>(k_row_gap)) / static_cast<std::int32_t>(k_row_height) + 1;
    if (!IsChoice(row)) return;
    if (row != cursor) sound_play(k_sound_cursor, k_sound_level);
    cursor = row;
    mouse_on_row = 1;
}

void GoWndDialog::MoveCursor(std::int32_t step)
{
    if (step == 0) return;
    sound_play(k_sound_cursor, k_sound_level);
    cursor += step;
    // With count 4, stepping down from 3 wraps to 1 and stepping up from 1 wraps to 3.
    if (cursor < 1) cursor = count - 1;
    if (cursor >= count) cursor = 1;
}

bool GoWndDialog::TitleRevealed() const
{
    // An empty title has nothing to wait for, though its end stands for every character.
    return items[0].label[0] == '\0' || (reveal_position & ~0xFFFF) >= reveal_end;
}

void GoWndDialog::RevealTitle(bool has_input)
{
    if (++tick_sound_count >= WND_TICKS_PER_TYPEWRITER_SOUND) {
        tick_sound_count = 0;
        // The typewriter sound plays once every WND_TICKS_PER_TYPEWRITER_SOUND ticks, and only
        // when Setup asked for it.
        if (typewriter_sound) sound_play(k_sound_typewriter, k_sound_level);
    }
    reveal_position += fast_reveal ? WND_REVEAL_FAST_STEP : WND_REVEAL_STEP;
    // Holding the action key or a close request switches to the fast step until the title is
    // shown.
    if (close_request || (has_input && (input_current_record().held & INPUT_ACTION))) fast_reveal = 1;
}

// Decide takes the cursor's choice, cancel the cancel entry; true when one was made.
bool GoWndDialog::Choose(bool has_input)
{
    if (!has_input) return false;
    const InputRecord& input = input_current_record();
    // A click decides only with mouse_on_row set, which HoverRow sets over a choice and a message
    // box sets on every tick.
    const bool decide = (input.pressed & INPUT_DECIDE) || ((input.pressed & INPUT_CLICK) && mouse_on_row);
    if (decide) {
        decided = 1;
        sound_play(k_sound_decide, k_sound_level);
        // The row's script label is remembered before the row runs.
        if (IsChoice(cursor) && items[cursor].script_label[0] != '\0')
            sys_copy_string(g_last_dialog_label, items[cursor].script_label, sizeof g_last_dialog_label);
        RunItem(cursor);
        return true;
    }
    if ((input.pressed & INPUT_CANCEL) && cancel_item >= 0) {
        decided = 1;
        sound_play(k_sound_cancel, k_sound_level);
        RunItem(cancel_item);
        return true;
    }
    return false;
}

// What the dialog has seen is used up; it is drawn on the frame's drawing step.
void GoWndDialog::EndTick()
{
    input_clear_record();
    if (g_draw_frame) hud_queue_layer(k_draw_layer, &GoWndDialog::Draw, this);
}

// ---- Draw -------------------------------------------------------------------------------------------

float GoWndDialog::InnerLeft() const
{
    // The box is centred on position.x, whole pixels off the -0.5 origin: x 320 and width 182 give
    // 228.5.
    return position.x - 0.5f - std::floor(box_size.x / 2.0f);
}

void GoWndDialog::Draw(RenderQueueItem*, void* user)
{
    GoWndDialog& dialog = *static_cast<GoWndDialog*>(user);
    // The fade's alpha byte alone, its colour bits masked off.
    const D3DCOLOR alpha_byte = renderer_alpha_factor(dialog.alpha) & ~k_rgb_mask;
    const D3DCOLOR color = with_alpha(dialog.focus ? k_rgb_focused : k_rgb_unfocused, alpha_byte);
    if (!dialog.no_box) dialog.DrawSkin(color);
    if (dialog.message_box) dialog.DrawMessageBoxParts(color);
    dialog.DrawItems(color);
    if (dialog.title_shown && dialog.active) dialog.DrawCursorBar(color);
}

// Three by three pieces: the corners keep their size, the edges and the middle stretch.
void GoWndDialog::DrawSkin(D3DCOLOR color) const
{
    const float top = position.y - 0.5f;
    const float left = InnerLeft();
    const float right = left + box_size.x;
    const float bottom = top + box_size.y;
    const float xs[4] = {left + k_skin_left[0], left + k_skin_left[1], right + k_skin_right[0],
                         right + k_skin_right[1]};
    const float ys[4] = {top + k_skin_top[0], top + k_skin_top[1], bottom + k_skin_bottom[0],
                         bottom + k_skin_bottom[1]};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            draw_rect(xs[column], ys[row], xs[column + 1], ys[row + 1], k_skin_u[column], k_skin_v[row],
                      k_skin_u[column + 1], k_skin_v[row + 1], color, IMAGE_TABLE_DIALOG, k_skin_material);
}

// The icon at the body's left and, while the box has the focus at its end, the page cursor.
void GoWndDialog::DrawMessageBoxParts(D3DCOLOR color) const
{
    const float top = position.y - 0.5f;
    const float left = InnerLeft();
    // Only an icon in the table's range is drawn; k_no_icon and -1 draw none.
    if (icon != k_no_icon && icon >= 0 && icon < k_icons) {
        const float x = left - k_icon_inset, y = top + (box_size.y - k_icon_size) / 2.0f;
        draw_rect(x, y, x + k_icon_size, y + k_icon_size, 0.0f, 0.0f, 1.0f, 1.0f, color,
                  IMAGE_TABLE_EFFECT_FIRST + icon, k_skin_material);
    }
    // The page cursor waits until the box has had input for at least one tick since its title was
    // shown.
    if (focus && ticks_shown != 0)
        wnd_draw_page_cursor(color, ticks_shown, left + box_size.x,
                             top + items[0].row_y + k_page_cursor_drop);
}

// The title or body with its reveal, then the choices once it is shown; the rows off the cursor
// are tinted while the list takes part.
void GoWndDialog::DrawItems(D3DCOLOR color)
{
    // A message box's body starts from the inner left; list rows start from position.x, their
    // row_x centring them.
    const float origin = message_box ? InnerLeft() - k_body_text_inset : position.x - 0.5f;
    const float top = position.y - 0.5f;
    const bool tint = title_shown && active;
    const D3DCOLOR alpha_byte = color & ~k_rgb_mask;
    const D3DCOLOR row_tint = with_alpha(focus ? k_rgb_row_focused : k_rgb_row_unfocused, alpha_byte);
    // Until the title is revealed only entry 0 is drawn.
    const std::int32_t shown = title_shown ? count : 1;
    for (std::int32_t i = 0; i < shown; ++i) {
        const DialogItem& item = items[i];
        // Empty entries are not drawn; a title of blanks is not empty and is still measured and
        // drawn.
        if (item.label[0] == '\0') continue;
        TextRequest request;
        request.text = item.label;
        request.visible = i == 0 ? reveal_position : WND_REVEAL_ALL;
        request.color = k_white;
        request.clear = 1;
        text_render(surfaces[i], request);
        // While choosing, rows other than the cursor's are tinted; the title never is.
        const D3DCOLOR item_color = tint && i != 0 && i != cursor ? row_tint : color;
        text_draw(D3DXVECTOR2(origin + item.row_x, top + item.row_y),
                  D3DXVECTOR2(static_cast<float>(request.width), static_cast<float>(request.height)),
                  k_text_scale, surfaces[i], alpha_byte, item_color);
    }
}

void GoWndDialog::DrawCursorBar(D3DCOLOR color) const
{
    if (!IsChoice(cursor)) return;
    const float origin = position.x - 0.5f;
    // The bar is centred on position.x: widest 150 puts its left at 319.5 - 32 - 75 = 212.5 and
    // makes it 214 wide.
    const float left = origin - k_cursor_bar_overhang - widest / 2.0f;
    const float top = position.y - 0.5f + items[cursor].row_y;
    draw_rect(left, top, left + widest + 2.0f * k_cursor_bar_overhang, top + k_cursor_bar_height, 0.0f, 0.0f,
              1.0f, 1.0f, color, IMAGE_TABLE_MENU_CURSOR, k_cursor_bar_material);
}

GoWndDialog* dialog_open(const char* title, D3DXVECTOR2 at, std::initializer_list<DialogChoice> choices)
{
    GoWndDialog* dialog = obj_create<GoWndDialog>(g_pool_wnddialog);
    // Null when the dialog pool is full.
    if (!dialog) return nullptr;
    try {
        dialog->Setup(title, at, false);
        for (const DialogChoice& choice : choices)
            dialog->AddItem(choice.label, choice.on_choose);
        dialog->Layout();
    } catch (...) {
        // The dialog is destroyed before the exception goes on, so no half-built dialog is left in
        // the pool.
        dialog->DeletingDestructor();
        throw;
    }
    // Activate comes after Layout, once every row has its size and place.
    dialog->Activate();
    return dialog;
}
