#include "object/wnd/go_wndshop2.h"

#include "game/g_rules.h"
#include "game/g_tick.h"
#include "object/wnd/go_wndmain2.h"
#include "object/wnd/wnd_local.h"

namespace {

constexpr std::int32_t k_buy_list_page = 1;
constexpr std::int32_t k_upgrade_page = 4;

} // namespace

void GoWndShop2::Open(std::int32_t open_kind)
{
    kind = open_kind;
    page = open_kind == SHOP_KIND_BLACKSMITH ? k_upgrade_page : k_buy_list_page;
    g_menu_shop_focus_page = page;
}

void GoWndShop2::Update()
{
    if (close_request) {
        go_kill(*this);
        return;
    }
    if (g_whole_tick && RunPanels()) menu_after_panels();
}

GoWndShop2::~GoWndShop2()
{
    menu_give_back_images(this);
    for (const MenuPanel& panel : g_menu_shop_panels)
        if (panel.release) panel.release();
}

bool GoWndShop2::RunPanels()
{
    if (menu_walk(g_menu_shop_panels, page, tick_count, menu_layout_frames_shop)) return true;
    game_toggle_shop(MENU_PAGE_CLOSE);
    go_kill(*this);
    return false;
}
