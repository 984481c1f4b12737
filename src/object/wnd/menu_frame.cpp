/*
 * Runs the camp and shop menus each tick. menu_walk gates the input, hands it to every panel's
 * update in table order, and lays out the focus highlight, which travels from the old page's
 * rectangle to the new one. While the highlight travels, g_menu_ready is 0, the panels see empty
 * input, and the highlight is drawn over them. The menu images belong to one caller at a time,
 * taken through menu_take_images and returned through menu_give_back_images.
 */
#include "object/wnd/go_wndmain2.h"
#include "object/wnd/wnd_local.h"

#include "game/g_pointer.h"
#include "game/g_sound.h"
#include "gfx/g_gfx.h"
#include "lowlv/audio/audio_params.h"
#include "lowlv/d3d/d3d_core.h"
#include "lowlv/d3d/d3d_state.h"
#include "lowlv/input/input_poll.h"
#include "scenegraph/resrc_mgr.h"

#include <cmath>

std::int32_t g_menu_cmd = MENU_CMD_EQUIP;
std::int32_t g_menu_last_cmd = MENU_CMD_EQUIP;
SpriteRect g_menu_focus;
std::uint8_t g_menu_ready = 1;
std::int32_t g_menu_focus_page = 0;
std::int32_t g_menu_shop_focus_page = 0;
std::int32_t g_menu_wheel_guard = 0;

namespace {

constexpr std::int32_t k_wheel_ignored_ticks = 3; // one step in four ticks
constexpr float k_travel_ticks = 8.0f;
constexpr D3DCOLOR k_focus_start = 0x80FFFFFF;
constexpr D3DCOLOR k_focus_end = 0x00FFFFFF;
constexpr float k_focus_fade_speed = 16.0f;

const void* g_menu_images_owner = nullptr;

// The rectangle the page's owner gives; a page nobody marks (or no page) is the zero rectangle.
SpriteRect focus_rect(std::span<const MenuPanel> panels, std::int32_t page)
{
    SpriteRect rect;
    sprite_rect_set(rect, 0.0f, 0.0f, 0.0f, 0.0f);
    // An out-of-range page and a page that no panel marks both give the zero rectangle; the first
    // panel in the table that marks the page decides the rectangle.
    if (page < 0 || page >= MENU_PAGES) return rect;
    for (const MenuPanel& panel : panels)
        if (panel.focus && (panel.focus_pages & menu_page_bit(page))) return panel.focus(page);
    return rect;
}

bool at_target(const SpriteRect& rect)
{
    return rect.x == rect.target_x && rect.y == rect.target_y && rect.w == rect.target_w &&
           rect.h == rect.target_h;
}

void start_travel(const SpriteRect& from, const SpriteRect& to)
{
    SpriteRect& focus = g_menu_focus;
    sprite_rect_set(focus, from.x, from.y, from.w, from.h);
    focus.target_x = to.x;
    focus.target_y = to.y;
    // Speed is the distance divided by eight ticks, so the move takes about eight: from (0, 0) to
    // (60, 80) the distance is 100 and the speed 12.5.
    focus.move_speed = std::hypot(to.x - from.x, to.y - from.y) / k_travel_ticks;
    // A target with a zero side moves only the position.
    if (to.w != 0.0f && to.h != 0.0f) {
        focus.target_w = to.w;
        focus.target_h = to.h;
        focus.size_speed = std::hypot(to.w - from.w, to.h - from.h) / k_travel_ticks;
    }
    focus.color = k_focus_start;
    focus.target_color = k_focus_end;
    focus.color_speed = k_focus_fade_speed;
}

void layout(std::span<const MenuPanel> panels, std::int32_t& remembered, std::int32_t page)
{
    // Animation and the arrival check come before the page test, so a page change in the same tick
    // as arrival starts a new travel and leaves ready at 0.
    sprite_rect_animate(g_menu_focus);
    if (at_target(g_menu_focus)) g_menu_ready = 1;
    // Closing starts no travel and keeps the remembered page.
    if (page != remembered && page != MENU_PAGE_CLOSE) {
        start_travel(focus_rect(panels, remembered), focus_rect(panels, page));
        remembered = page;
        g_menu_ready = 0;
    }
    // A mouse user's pointer rides on the highlight, so it ends on the new page's cursor.
    if (!g_menu_ready && g_pointer_in_use)
        input_set_cursor(static_cast<std::int32_t>(std::lround(g_menu_focus.x + g_menu_focus.w)),
                         static_cast<std::int32_t>(std::lround(g_menu_focus.y + g_menu_focus.h)));
}

void release_images()
{
    // The last quad or text drawn may have left one of them bound; the device must not keep it.
    if (g_d3d_device) d3d_set_texture_cached(0, nullptr);
    for (IDirect3DTexture8*& image : g_menu_images) {
        if (image) ResrcMgr::Release(RESRC_POOL_TEXTURE, image);
        image = nullptr;
    }
    g_menu_images_ready = false;
    sprite_font_dc_release(g_menu_text_surface);
    g_menu_images_owner = nullptr;
}

// The input the panels see this tick.
InputRecord gate_input(std::int32_t& tick_count)
{
    InputRecord input = menu_panel_input(tick_count);
    // After a wheel step the next three ticks read no wheel. The guard is updated before the ready
    // check, so it counts down even while travel empties the input.
    if (g_menu_wheel_guard > 0) {
        --g_menu_wheel_guard;
        input.wheel = 0;
    } else if (input.wheel != 0) {
        g_menu_wheel_guard = k_wheel_ignored_ticks;
    }
    if (!g_menu_ready) input = {};
    return input;
}

} // namespace

void menu_sound(std::int32_t id)
{
    sound_play(id, AUDIO_VOLUME_MAX);
}

std::int32_t menu_yes_no_choice(std::int32_t choice, std::int32_t step, const SpriteRect (&buttons)[2],
                                const InputRecord& input)
{
    // Any non-zero step toggles between 0 and 1, and a moved pointer over a button then overrides
    // the step.
    if (step != 0) choice = 1 - choice;
    if (g_pointer_moved)
        for (std::int32_t i = 0; i < 2; ++i)
            if (menu_pointer_in(buttons[i], input)) choice = i;
    return choice;
}

bool menu_grid_move(std::int32_t& cell, std::int32_t stepped, std::span<const SpriteRect> frames,
                    const InputRecord& input, void (*aim)())
{
    // The hovered cell beats the stepped one. The sound and aim run only when the cell actually
    // changes, and decide is tested on the resulting cell.
    stepped = menu_hovered(frames, stepped, input);
    if (stepped != cell) {
        cell = stepped;
        menu_sound(MENU_SOUND_CURSOR);
        aim();
    }
    return menu_decided(frames[static_cast<std::size_t>(cell)], input);
}

bool menu_grid_pick(std::int32_t& cell, std::int32_t stepped, std::span<const SpriteRect> frames,
                    const InputRecord& input, void (*aim)(), bool (*choosable)(std::int32_t cell))
{
    if (!menu_grid_move(cell, stepped, frames, input, aim)) return false;
    if (choosable(cell)) return true;
    // A decided cell that choosable rejects plays the refused sound and counts as not picked.
    menu_sound(MENU_SOUND_REFUSED);
    return false;
}

bool menu_row_pick(std::int32_t& cell, std::int32_t step, std::span<const SpriteRect> frames,
                   const InputRecord& input, void (*aim)())
{
    const std::int32_t stepped = menu_wrap(cell, step, static_cast<std::int32_t>(frames.size()));
    return menu_grid_move(cell, stepped, frames, input, aim);
}

void menu_grid_update(std::int32_t& state, std::int32_t& page, InputRecord input, const MenuGridPage& grid)
{
    const bool shown = page == grid.page;
    // A page that is not shown gets empty input, but its animation and state still run, so a
    // chosen grid can finish closing after the page has changed.
    if (!shown) input = {};
    const bool moving = grid.animate();
    switch (state) {
    case MENU_GRID_IDLE:
        if (!shown) break;
        state = MENU_GRID_CHOOSING;
        grid.layout(true, true);
        break;
    case MENU_GRID_CHOOSING:
        grid.choose(page, input);
        break;
    case MENU_GRID_CHOSEN:
        if (moving) break;
        grid.release_glow();
        state = MENU_GRID_CLOSING;
        break;
    case MENU_GRID_CLOSING:
        // CHOSEN waits for movement to stop and releases the glow first; close returning true
        // sends the grid back to choosing.
        if (grid.close(shown, moving)) state = MENU_GRID_CHOOSING;
        break;
    default:
        break;
    }
}

bool menu_pointer_in(const SpriteRect& rect, const InputRecord& input)
{
    return sprite_rect_contains(rect, input.cursor_x - MENU_POINTER_OFFSET,
                                input.cursor_y - MENU_POINTER_OFFSET);
}

bool menu_clicked_on(const SpriteRect& rect, const InputRecord& input)
{
    return (input.pressed & INPUT_CLICK) && menu_pointer_in(rect, input);
}

bool menu_walk(std::span<const MenuPanel> panels, std::int32_t& page, std::int32_t& tick_count,
               void (*layout)(std::int32_t page))
{
    const InputRecord input = gate_input(tick_count);
    // Each panel gets the same input and sees the page as the earlier panels in the table left it.
    for (const MenuPanel& panel : panels)
        if (panel.update) panel.update(page, input);
    layout(page);
    return page != MENU_PAGE_CLOSE;
}

void menu_layout_frames(std::int32_t page)
{
    layout(g_menu_camp_panels, g_menu_focus_page, page);
}

void menu_layout_frames_shop(std::int32_t page)
{
    layout(g_menu_shop_panels, g_menu_shop_focus_page, page);
}

void menu_draw_panels(std::span<const MenuPanel> panels, std::span<const std::uint8_t> order)
{
    gfx_set_common_vs_constants();
    for (std::uint8_t index : order) {
        const MenuPanel& panel = panels[index];
        // order lists panel indices in drawing order; a panel draws only when its command mask
        // includes the current command.
        if (panel.draw && (panel.draw_commands & menu_command_bit(g_menu_cmd))) panel.draw();
    }
    if (!g_menu_ready) sprite_rect_draw(g_menu_focus);
}

void menu_take_images(std::int32_t set, const void* owner)
{
    // A take by the current owner loads again without releasing first.
    if (g_menu_images_owner && g_menu_images_owner != owner) release_images();
    // Owned before loading, so a load that fails half-way is given back by the owner's end.
    g_menu_images_owner = owner;
    sprite_load_menu_images(set);
    sprite_create_font_buffer();
}

void menu_give_back_images(const void* owner)
{
    // Only the current owner's give-back releases the images; a null or stale owner is ignored.
    if (owner && owner == g_menu_images_owner) release_images();
}

void menu_static_init()
{
    sprite_rect_init(g_menu_focus);
    g_menu_ready = 1;
    g_menu_focus_page = g_menu_shop_focus_page = 0;
    g_menu_wheel_guard = 0;
    for (std::span<const MenuPanel> table : {g_menu_camp_panels, g_menu_shop_panels})
        for (const MenuPanel& panel : table)
            if (panel.static_init) panel.static_init();
}
