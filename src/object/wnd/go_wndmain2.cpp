/*
 * Opens, runs and closes the camp menu window and the title's save, load and options pages, all
 * driven by the camp panel list. Open takes its start page and image set from the mode table,
 * saves the pointer and lets each panel open. Update hands the window to the shared menu update,
 * which calls RunPanels; that walks the panels until one closes the menu. On close the worn
 * equipment set is recorded and the time-attack clocks are reset before the window is killed, and
 * the destructor restores the pointer and releases the images and the panels.
 */
#include "object/wnd/go_wndmain2.h"

#include "game/g_overlay.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_rules.h"
#include "game/g_scene.h"
#include "game/g_sound.h"
#include "game/g_tick.h"
#include "lowlv/input/input_poll.h"
#include "object/wnd/wnd_local.h"

#include <cstddef>
#include <cstring>

namespace {

struct ModeRow {
    std::int32_t mode;
    std::int32_t start_page;
    MenuScreen images;
};
constexpr ModeRow k_modes[] = {{MAIN2_MODE_CAMP, 0, MENU_SCREEN_CAMP},
                               {MAIN2_MODE_SAVE, 4, MENU_SCREEN_SAVE},
                               {MAIN2_MODE_TITLE_LOAD, 8, MENU_SCREEN_LOAD},
                               {MAIN2_MODE_TITLE_OPTIONS, 17, MENU_SCREEN_OPTIONS}};
constexpr std::int32_t k_set_weapon_first = 1;
constexpr std::int32_t k_set_weapon_last = 5;
constexpr std::int32_t k_set_shield_step = 6;  // the set's shield is its weapon + 6
constexpr std::int32_t k_set_armour_step = 12; // and its armour its weapon + 12

const ModeRow& mode_row(std::int32_t mode)
{
    for (const ModeRow& row : k_modes)
        if (row.mode == mode) return row;
    // A mode not in the table gets the camp row: start page 0 and the camp image set.
    return k_modes[0];
}

// A complete set of weapon w, shield w + 6 and armour w + 12 is worn; weapon 0 has no set.
std::int32_t equipment_set()
{
    const std::int32_t weapon = play_flag(GF_WEAPON);
    // Example: weapon 3 with shield 9 and armour 15 gives set 3; weapon 3 with shield 8, or weapon
    // 6, gives 0.
    const bool complete = weapon >= k_set_weapon_first && weapon <= k_set_weapon_last &&
                          play_flag(GF_SHIELD) == weapon + k_set_shield_step &&
                          play_flag(GF_ARMOUR) == weapon + k_set_armour_step;
    return complete ? weapon : 0;
}

} // namespace

InputRecord menu_panel_input(std::int32_t& tick_count)
{
    // The first MENU_DEAF_TICKS calls each count a tick and return an empty record; from the third
    // call on the live record is returned and tick_count stays at 2.
    if (tick_count < MENU_DEAF_TICKS) {
        ++tick_count;
        return {};
    }
    return input_current_record();
}

void menu_after_panels(bool still_open)
{
    if (still_open) {
        g_play_state.recompute_bits |= PLAY_RECOMPUTE_ALL;
        play_update_status();
    }
    InputRecord& input = input_current_record();
    // Zeroes every field from direction to the record's end whether or not the menu stays open, so
    // whatever runs after the panels sees no keys this tick; fields before direction are kept.
    constexpr std::size_t k_from = offsetof(InputRecord, direction);
    std::memset(reinterpret_cast<std::byte*>(&input) + k_from, 0, sizeof input - k_from);
}

void GoWndMain2::Open(std::int32_t open_mode)
{
    const InputRecord& input = input_current_record();
    mode = open_mode;
    saved_pointer_x = input.cursor_x;
    saved_pointer_y = input.cursor_y;
    const ModeRow& row = mode_row(open_mode);
    page = row.start_page;
    menu_take_images(row.images, this);
    const MenuOpening opening{open_mode, row.start_page};
    for (const MenuPanel& panel : g_menu_camp_panels)
        if (panel.open) panel.open(opening);
    g_menu_focus_page = row.start_page;
    g_menu_ready = 1;
    g_menu_focus.material = MENU_MAT_SPRITE;
    tick_count = 0;
}

GoWndMain2::~GoWndMain2()
{
    input_set_cursor(saved_pointer_x, saved_pointer_y);
    menu_give_back_images(this);
    for (const MenuPanel& panel : g_menu_camp_panels)
        if (panel.release) panel.release();
}

void GoWndMain2::Update()
{
    menu_window_update(*this);
}

bool GoWndMain2::RunPanels()
{
    // A true result means the menu stays open; the closing steps below run only once the walk
    // reports a close.
    if (menu_walk(g_menu_camp_panels, page, tick_count, menu_layout_frames)) return true;
    play_flag(GF_EQUIP_SET) = equipment_set();
    g_timeattack_stage_ticks = 0;
    g_timeattack_total_ticks = 0;
    game_toggle_main_menu(MENU_PAGE_CLOSE);
    go_kill(*this);
    return false;
}

void GoWndMain2::Draw(RenderQueueItem*, void*)
{
    menu_draw_panels(g_menu_camp_panels, g_menu_camp_draw_order);
}
