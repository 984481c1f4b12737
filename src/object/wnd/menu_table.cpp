// The panels of the camp menu and the shop, in the order their windows run them. A panel whose
// update takes more than the page and the input fetches the rest here, from the accessor of the
// panel before it, at the moment it runs.
#include "object/wnd/go_wndmain2.h"
#include "object/wnd/wnd_local.h"

#include <initializer_list>
#include <iterator>

namespace {

// The pages of the panels.
constexpr std::int32_t k_page_equipment = 1;
// The camp and shop tables are separate arrays, so shop pages 1, 3, 4 and 5 can reuse camp page
// numbers without clashing.
constexpr std::int32_t k_page_items = 2;
constexpr std::int32_t k_page_item_use = 3;
constexpr std::int32_t k_page_options = 11;
constexpr std::int32_t k_page_title_options = 17;
// Pages 12 to 16 and 17 are listed, along with page 11, in the options row's page mask, so the
// options panel owns all of them.
constexpr std::int32_t k_page_music = 12, k_page_effects = 13, k_page_brightness = 14;
constexpr std::int32_t k_page_to_title = 15, k_page_exit = 16;
constexpr std::int32_t k_page_camp_load = 6; // where a deletion from the camp menu returns
constexpr std::int32_t k_page_shop_buy = 1;
constexpr std::int32_t k_page_shop_purchase = 3;
constexpr std::int32_t k_page_shop_upgrade = 4;
constexpr std::int32_t k_page_shop_confirm = 5;
// The image indices go to menu_status_init: the shop's status window uses image 0 and the camp's
// uses image 11.
constexpr int k_shop_status_image = 0;
constexpr float k_shop_status_x = 10.0f, k_shop_status_y = 36.0f; // x 10 hides its window
constexpr int k_status_image = 11;
constexpr float k_status_x = 114.0f, k_status_y = 38.0f;

// A panel given k_all as its command mask takes part under every command.
constexpr std::uint8_t k_all = MENU_CMD_ALL;
// ORs the command bit of each listed command, so a panel can belong to several commands at once.
// For example, bits({MENU_CMD_EQUIP, MENU_CMD_ITEMS}) lets the status row run under both; an empty
// list gives 0.
constexpr std::uint8_t bits(std::initializer_list<std::int32_t> commands)
{
    std::uint8_t result = 0;
    for (std::int32_t command : commands)
        result |= menu_command_bit(command);
    return result;
}
// Builds a 32-bit mask of the pages a panel answers to, for example pages({4, 6, 8}) for the
// save-slot list. The help and status rows pass 0 here and have no focus function.
constexpr std::uint32_t pages(std::initializer_list<std::int32_t> list)
{
    std::uint32_t result = 0;
    for (std::int32_t page : list)
        result |= menu_page_bit(page);
    return result;
}

// Each entry holds, in order: static init, init, update, draw, command mask, page mask, focus and
// release. Captureless lambdas adapt functions whose parameter lists differ, such as an init that
// ignores the opening or a focus that ignores the page. Entries are addressed by the CampRow
// values, so this order and that enum must stay in step.
constexpr MenuPanel k_camp_panels[] = {
    {menu_cmdbar_static_init, menu_cmdbar_init, menu_cmdbar_update, menu_cmdbar_draw, k_all,
     pages({MENU_PAGE_COMMAND_BAR}), menu_cmdbar_focus, nullptr},
    {menu_equip_static_init, [](const MenuOpening&) { menu_equip_init(); }, menu_equip_update,
     menu_equip_draw, bits({MENU_CMD_EQUIP}), pages({k_page_equipment}),
     [](std::int32_t) { return menu_equip_cursor_rect(); }, nullptr},
    {menu_items_static_init, [](const MenuOpening&) { menu_items_init(); }, menu_items_update,
     menu_items_draw, bits({MENU_CMD_ITEMS}), pages({k_page_items}),
     [](std::int32_t) { return menu_items_cursor_rect(); }, nullptr},
    {menu_itemuse_static_init, [](const MenuOpening&) { menu_itemuse_init(); },
     [](std::int32_t& page, InputRecord input) {
         // Item use reads the items panel's cursor rectangle and item at the moment it runs, so it
         // follows the items row that comes just before it.
         menu_itemuse_update(page, menu_items_cursor_rect(), menu_items_cursor_item(), input);
     },
     menu_itemuse_draw, bits({MENU_CMD_ITEMS}), pages({k_page_item_use}),
     [](std::int32_t) { return menu_itemuse_cursor_rect(); }, menu_itemuse_release_picture},
    {menu_help_static_init, [](const MenuOpening&) { menu_help_init(); },
     [](std::int32_t& page, InputRecord) {
         // Help ignores the input. It takes the equipment cursor cell, the current command and the
         // item under the items cursor, so one help panel can describe both grids.
         menu_help_update(menu_equip_cursor(), page, g_menu_cmd, menu_items_cursor_item());
     },
     menu_help_draw, k_all, 0, nullptr, menu_help_release},
    {nullptr, [](const MenuOpening&) { menu_status_init(k_status_image, k_status_x, k_status_y); }, nullptr,
     [] { menu_status_draw_main(menu_equip_cursor(), g_menu_focus_page); },
     bits({MENU_CMD_EQUIP, MENU_CMD_ITEMS}), 0, nullptr, nullptr},
    {menu_slots_static_init, [](const MenuOpening&) { menu_slots_init(true); }, menu_slots_update,
     menu_slots_draw, bits({MENU_CMD_LOAD, MENU_CMD_SAVE, MENU_CMD_TITLE_LOAD}), pages({4, 6, 8}),
     menu_slots_focus, nullptr},
    {menu_confirm_static_init, [](const MenuOpening&) { menu_load_init(); },
     [](std::int32_t& page, InputRecord input) {
         // The slot is copied once, so its row, file name and number all come from the same
         // reading of the slot list.
         const MenuSlot slot = menu_slots_current();
         menu_load_update(page, slot.row, slot.file_name, slot.number, input);
     },
     menu_load_draw, bits({MENU_CMD_LOAD, MENU_CMD_TITLE_LOAD}), pages({7, 9}), menu_load_focus, nullptr},
    {nullptr, [](const MenuOpening&) { menu_save_init(); },
     [](std::int32_t& page, InputRecord input) {
         const MenuSlot slot = menu_slots_current();
         menu_save_update(page, slot.row, slot.file_name, slot.number, input);
     },
     menu_save_draw, bits({MENU_CMD_SAVE}), pages({5}), menu_save_focus, nullptr},
    {nullptr,
     [](const MenuOpening& opening) {
         // Opening straight from the command bar passes page 6 as the return page; any other start
         // page, such as 8, is passed on unchanged.
         menu_delete_init(opening.start_page == MENU_PAGE_COMMAND_BAR ? k_page_camp_load
                                                                      : opening.start_page);
     },
     [](std::int32_t& page, InputRecord input) {
         const MenuSlot slot = menu_slots_current();
         // Delete is given the slot's row and file name but not its number.
         menu_delete_update(page, slot.row, slot.file_name, input);
     },
     menu_delete_draw, bits({MENU_CMD_LOAD, MENU_CMD_SAVE, MENU_CMD_TITLE_LOAD}), pages({10}),
     menu_delete_focus, nullptr},
    {menu_options_static_init, [](const MenuOpening&) { menu_options_init(); }, menu_options_update,
     menu_options_draw, bits({MENU_CMD_OPTIONS, MENU_CMD_TITLE_OPTIONS}),
     pages({k_page_options, k_page_music, k_page_effects, k_page_brightness, k_page_to_title, k_page_exit,
            k_page_title_options}),
     menu_options_focus, nullptr},
    {menu_topic_static_init, [](const MenuOpening&) { menu_topic_init(); }, menu_topic_update,
     menu_topic_draw, bits({MENU_CMD_BROWSER}), pages({MENU_PAGE_TOPIC_TABS}),
     [](std::int32_t) { return menu_topic_focus(); }, nullptr},
    {nullptr, [](const MenuOpening&) { menu_topiclist_init(); }, menu_topiclist_update, menu_topiclist_draw,
     bits({MENU_CMD_BROWSER}), pages({MENU_PAGE_TOPIC_CATEGORIES}),
     [](std::int32_t) { return menu_topiclist_focus(); }, nullptr},
    {nullptr, [](const MenuOpening&) { menu_topicpic_init(); }, menu_topicpic_update, menu_topicpic_draw,
     bits({MENU_CMD_BROWSER}), pages({MENU_PAGE_TOPIC_LIST}),
     [](std::int32_t) { return menu_topicpic_focus(); }, menu_topicpic_release},
    {menu_viewer_static_init, [](const MenuOpening&) { menu_viewer_init(); }, menu_viewer_update,
     menu_viewer_draw, bits({MENU_CMD_BROWSER}), pages({MENU_PAGE_TOPIC_VIEWER}),
     [](std::int32_t) { return menu_viewer_focus(); }, menu_viewer_release},
    {menu_gallery_static_init, [](const MenuOpening&) { menu_gallery_init(); }, menu_gallery_update,
     menu_gallery_draw, bits({MENU_CMD_BROWSER}), pages({MENU_PAGE_GALLERY}),
     [](std::int32_t) { return menu_gallery_focus(); }, menu_gallery_release},
};

// Row indices into k_camp_panels, used by the draw order. The static_assert below checks only the
// count, not that each name matches its entry.
enum CampRow : std::uint8_t {
    ROW_COMMAND_BAR,
    ROW_EQUIPMENT,
    ROW_ITEMS,
    ROW_ITEM_USE,
    ROW_HELP,
    ROW_STATUS,
    ROW_SLOTS,
    ROW_LOAD,
    ROW_SAVE,
    ROW_DELETE,
    ROW_OPTIONS,
    ROW_BROWSER_TABS,
    ROW_CATEGORIES,
    ROW_ENTRY_LIST,
    ROW_VIEWER,
    ROW_GALLERY,
    ROW_COUNT,
};
// Adding a panel without a row, or a row without a panel, fails to compile here.
static_assert(std::size(k_camp_panels) == ROW_COUNT);

// Later rows draw over earlier ones.
constexpr std::uint8_t k_camp_draw_order[] = {
    ROW_COMMAND_BAR, ROW_HELP,         ROW_EQUIPMENT,  ROW_ITEMS,      ROW_STATUS, ROW_ITEM_USE,
    ROW_OPTIONS,     ROW_BROWSER_TABS, ROW_CATEGORIES, ROW_ENTRY_LIST, ROW_VIEWER, ROW_GALLERY,
    ROW_SLOTS,       ROW_SAVE,         ROW_LOAD,       ROW_DELETE,
};

// Every shop row takes k_all, so all six run whatever the command is; they differ only by page.
constexpr MenuPanel k_shop_panels[] = {
    {shop_buy_static_init, [](const MenuOpening& opening) { shop_buy_init(opening.mode); }, shop_buy_update,
     shop_buy_draw, k_all, pages({k_page_shop_buy}), [](std::int32_t) { return shop_buy_cursor_rect(); },
     nullptr},
    {shop_purchase_static_init, [](const MenuOpening&) { shop_purchase_init(); }, shop_purchase_update,
     shop_purchase_draw, k_all, pages({k_page_shop_purchase}),
     [](std::int32_t) { return shop_purchase_cursor_rect(); }, nullptr},
    {shop_upgrade_static_init, [](const MenuOpening&) { shop_upgrade_init(); }, shop_upgrade_update,
     shop_upgrade_draw, k_all, pages({k_page_shop_upgrade}),
     [](std::int32_t) { return shop_upgrade_cursor_rect(); }, nullptr},
    {shop_confirm_static_init, [](const MenuOpening&) { shop_confirm_init(); }, shop_confirm_update,
     shop_confirm_draw, k_all, pages({k_page_shop_confirm}),
     [](std::int32_t) { return shop_confirm_cursor_rect(); }, nullptr},
    {menu_help_static_init, [](const MenuOpening&) { menu_help_init_shop(); },
     [](std::int32_t& page, InputRecord) {
         // Shop help reads the item under the upgrade cursor and the item under the buy cursor at
         // the moment it runs.
         menu_help_update_shop(shop_upgrade_current_item(), page, shop_buy_current_item());
     },
     menu_help_draw, k_all, 0, nullptr, menu_help_release},
    {nullptr,
     [](const MenuOpening&) { menu_status_init(k_shop_status_image, k_shop_status_x, k_shop_status_y); },
     nullptr, [] { menu_status_draw_shop(shop_upgrade_current_item(), g_menu_shop_focus_page); }, k_all, 0,
     nullptr, nullptr},
};

// Row indices into k_shop_panels, in the same order as its entries.
enum ShopRow : std::uint8_t {
    SHOP_ROW_BUY,
    SHOP_ROW_PURCHASE,
    SHOP_ROW_UPGRADE,
    SHOP_ROW_CONFIRM,
    SHOP_ROW_HELP,
    SHOP_ROW_STATUS,
    SHOP_ROW_COUNT,
};
static_assert(std::size(k_shop_panels) == SHOP_ROW_COUNT);

// Status is drawn first and sits at the bottom; purchase and then confirm are drawn last, over
// everything else.
constexpr std::uint8_t k_shop_draw_order[] = {SHOP_ROW_STATUS, SHOP_ROW_BUY,      SHOP_ROW_UPGRADE,
                                              SHOP_ROW_HELP,   SHOP_ROW_PURCHASE, SHOP_ROW_CONFIRM};

} // namespace

// The spans point into arrays with static storage, so they stay valid for the whole program, and
// their sizes come from the arrays.
const std::span<const MenuPanel> g_menu_camp_panels = k_camp_panels;
const std::span<const std::uint8_t> g_menu_camp_draw_order = k_camp_draw_order;
const std::span<const MenuPanel> g_menu_shop_panels = k_shop_panels;
const std::span<const std::uint8_t> g_menu_shop_draw_order = k_shop_draw_order;
