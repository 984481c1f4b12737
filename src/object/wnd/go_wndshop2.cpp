/*
 * Opens, runs and closes the shop and blacksmith windows on the same panel framework as the camp
 * menu. Open clamps the kind into the kind table to pick a start page, background and keeper
 * picture, starts the shop music and lets each shop panel open. Update goes through the shared
 * menu update, which calls RunPanels until the panels close the shop. Draw lays the background
 * under the panels, and the destructor brings back the scene's music, restores the pointer and
 * releases images and pictures.
 */
#include "object/wnd/go_wndshop2.h"

#include "game/g_overlay.h"
#include "game/g_play_state.h"
#include "game/g_rules.h"
#include "game/g_scene.h"
#include "game/g_tick.h"
#include "lowlv/input/input_poll.h"
#include "object/wnd/go_wndmain2.h"
#include "object/wnd/wnd_local.h"

#include <algorithm>

namespace {

struct KindRow {
    std::int32_t start_page;
    const char* background;
    const char* keeper;
};
constexpr KindRow k_kinds[SHOP_KINDS] = {
    {1, "data\\menu\\Back01.dds", "data\\image\\t_360a.dds"},
    {1, "data\\menu\\Back01.dds", "data\\image\\t_360a.dds"},
    {1, "data\\menu\\Back01.dds", "data\\image\\t_360a.dds"},
    {1, "data\\menu\\Back01.dds", "data\\image\\t_360a.dds"},
    {4, "data\\menu\\Back02.dds", "data\\image\\t_350a.dds"},
};
constexpr const char* k_source = "go_wndshop2";
constexpr unsigned k_line_background = 188;
constexpr unsigned k_line_keeper = 196;
constexpr std::uint32_t k_music_loops = 1;
constexpr std::int32_t k_scene_music = -1;
constexpr float k_screen_w = 640.0f, k_screen_h = 480.0f;
constexpr float k_background_u1 = 0.625f, k_background_v1 = 0.9375f;

} // namespace

void GoWndShop2::Open(std::int32_t open_kind)
{
    // The clamp keeps the table index within 0 to 4, so kind 7 reads the blacksmith row and kind
    // -2 the first shop's, while kind itself keeps the value as passed.
    const KindRow& row = k_kinds[std::clamp<std::int32_t>(open_kind, SHOP_KIND_FIRST, SHOP_KIND_BLACKSMITH)];
    kind = open_kind;
    Bgm_Play(SHOP_MUSIC, k_music_loops);
    const InputRecord& input = input_current_record();
    saved_pointer_x = input.cursor_x;
    saved_pointer_y = input.cursor_y;
    page = row.start_page;
    menu_take_images(MENU_SCREEN_SHOP, this);
    background = menu_load_picture(row.background, D3DFMT_R5G6B5, k_source, k_line_background);
    keeper = menu_load_picture(row.keeper, D3DFMT_A1R5G5B5, k_source, k_line_keeper);
    const MenuOpening opening{open_kind, row.start_page};
    for (const MenuPanel& panel : g_menu_shop_panels)
        if (panel.open) panel.open(opening);
    g_menu_shop_focus_page = page;
    g_menu_ready = 1;
    g_menu_focus.material = MENU_MAT_SPRITE;
    tick_count = 0;
}

void GoWndShop2::Update()
{
    menu_window_update(*this);
}

GoWndShop2::~GoWndShop2()
{
    // A destructor must not throw: music the table does not list was never playing.
    const std::int32_t scene_music = g_play_state.music_id;
    // Bgm_Play runs, with id -1, only when the scene's music id is 0 or one bgm_find finds.
    if (scene_music == 0 || bgm_find(scene_music)) Bgm_Play(k_scene_music, k_music_loops);
    input_set_cursor(saved_pointer_x, saved_pointer_y);
    menu_give_back_images(this);
    for (const MenuPanel& panel : g_menu_shop_panels)
        if (panel.release) panel.release();
    menu_release_picture(background);
    menu_release_picture(keeper);
}

bool GoWndShop2::RunPanels()
{
    // True while the shop stays open.
    if (menu_walk(g_menu_shop_panels, page, tick_count, menu_layout_frames_shop)) return true;
    game_toggle_shop(MENU_PAGE_CLOSE);
    go_kill(*this);
    return false;
}

void GoWndShop2::Draw(RenderQueueItem*, void* user)
{
    SpriteRect back;
    sprite_rect_set(back, 0.0f, 0.0f, k_screen_w, k_screen_h);
    // The background covers the whole 640x480 screen but samples only the texture's top-left 0.625
    // by 0.9375 of its UV range.
    menu_set_uv(back, 0.0f, 0.0f, k_background_u1, k_background_v1);
    back.texture = static_cast<GoWndShop2*>(user)->background;
    back.material = MENU_MAT_OPAQUE;
    sprite_rect_draw(back);
    menu_draw_panels(g_menu_shop_panels, g_menu_shop_draw_order);
}
