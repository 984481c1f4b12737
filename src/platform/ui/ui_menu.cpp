// Menus: resources copied from the program's templates, menus loaded from them with their items'
// states, and TrackPopupMenu.
#include "platform/impl/win_handles.h"
#include "platform/impl/window_internal.h"
#include "platform/impl/window_seams.h"
#include "platform/ui/ui_internal.h"
#include "platform/win_menu.h"

#include <deque>
#include <map>
#include <set>

// An HMENU points at one of these: build_menu returns a new MenuTag as the handle. Items keep
// their order, and each item's popup is a separate MenuTag freed with it by destroy_menu.
struct MenuTag {
    struct Item {
        std::string text;
        UINT id = 0;
        UINT state = 0; // MFS_CHECKED, MFS_GRAYED
        bool separator = false;
        HMENU popup = nullptr; // owned
    };
    std::vector<Item> items;
};

namespace {

// A resource's own copy of a template item, holding its text as a string so the template need not
// outlive resource_add_menu; items holds a popup's children.
struct MenuResource {
    std::string text;
    UINT id;
    UINT flags;
    std::vector<MenuResource> items;
};

// Guards the four globals below; each public function takes it for its whole body, and the helpers
// in the namespace run under it.
std::mutex g_menu_lock;
std::map<WORD, std::vector<MenuResource>> g_menu_resources; // g_menu_lock
// Every live menu handle, so calls given a handle never built here, or already destroyed, fail
// with ERROR_INVALID_MENU_HANDLE.
std::set<HMENU> g_menus;                                    // g_menu_lock
// Answers queued for TrackPopupMenu, each used by one call in the order queued.
std::deque<UINT> g_scripted_choices;                        // g_menu_lock
// A snapshot of every menu TrackPopupMenu has been called on, in call order.
std::vector<std::vector<MenuItemShown>> g_shown;            // g_menu_lock

std::vector<MenuResource> copy_items(std::span<const MenuItemTemplate> items)
{
    std::vector<MenuResource> copies;
    for (const MenuItemTemplate& item : items)
        copies.push_back({item.text ? item.text : "", item.id, item.flags, copy_items(item.items)});
    return copies;
}

HMENU build_menu(const std::vector<MenuResource>& items)
{
    // Each call builds a fresh tree, so two LoadMenuA calls on one resource give two independent
    // menus.
    auto menu = new MenuTag;
    g_menus.insert(menu);
    for (const MenuResource& item : items) {
        MenuTag::Item entry;
        entry.text = item.text;
        entry.id = item.id;
        // Only the checked and grayed flags become state: MF_CHECKED | MF_GRAYED gives MFS_CHECKED
        // | MFS_GRAYED, and other flags are dropped.
        entry.state = (item.flags & MF_CHECKED ? MFS_CHECKED : 0) | (item.flags & MF_GRAYED ? MFS_GRAYED : 0);
        entry.separator = item.flags & MF_SEPARATOR;
        // A resource's nested items are used only when MF_POPUP is set.
        if (item.flags & MF_POPUP) entry.popup = build_menu(item.items);
        menu->items.push_back(std::move(entry));
    }
    return menu;
}

void destroy_menu(HMENU menu)
{
    // Children go first, so every handle in the tree leaves g_menus before its memory is freed.
    for (MenuTag::Item& item : menu->items)
        if (item.popup) destroy_menu(item.popup);
    g_menus.erase(menu);
    delete menu;
}

// Where an item is: its menu and position; {null, 0} when there is none.
std::pair<HMENU, std::size_t> find_item(HMENU menu, UINT item, bool by_position)
{
    // By position looks only at the given menu's own items, never into popups.
    if (by_position)
        return item < menu->items.size() ? std::pair{menu, std::size_t{item}} : std::pair{nullptr, 0};
    // By id, the search is depth first and the first match wins: an id inside an earlier popup
    // shadows the same id later in the top menu. Items that hold a popup never match on their own
    // id.
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        const MenuTag::Item& entry = menu->items[i];
        if (entry.popup) {
            if (auto found = find_item(entry.popup, item, false); found.first) return found;
        } else if (!entry.separator && entry.id == item) {
            return {menu, i};
        }
    }
    return {nullptr, 0};
}

// A copy of the tree, so TrackPopupMenu can use it after releasing the lock.
std::vector<MenuItemShown> shown_items(HMENU menu)
{
    std::vector<MenuItemShown> shown;
    for (const MenuTag::Item& item : menu->items)
        shown.push_back({item.text, item.id, (item.state & MFS_CHECKED) != 0, (item.state & MFS_GRAYED) != 0,
                         item.separator,
                         item.popup ? shown_items(item.popup) : std::vector<MenuItemShown>{}});
    return shown;
}

bool offers(const std::vector<MenuItemShown>& items, UINT command)
{
    for (const MenuItemShown& item : items) {
        if (!item.popup.empty() && offers(item.popup, command)) return true;
        // A command counts as offered only on an enabled, non-separator leaf item, at any depth.
        if (item.popup.empty() && !item.separator && !item.grayed && item.id == command) return true;
    }
    return false;
}

} // namespace

// ---- Menu resources and handles -------------------------------------------------------------

void resource_add_menu(WORD id, std::span<const MenuItemTemplate> items)
{
    // The copy is made before locking; a later call with the same id replaces the earlier menu.
    auto copies = copy_items(items);
    std::lock_guard lock(g_menu_lock);
    g_menu_resources[id] = std::move(copies);
}

HMENU LoadMenuA(HINSTANCE, const char* name)
{
    std::lock_guard lock(g_menu_lock);
    // Only numeric names made with MAKEINTRESOURCE can be found; any string name fails.
    auto found = IS_INTRESOURCE(name)
                     ? g_menu_resources.find(static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name)))
                     : g_menu_resources.end();
    // The comma expression records the error and then returns a null handle.
    if (found == g_menu_resources.end()) return win_fail(ERROR_RESOURCE_NAME_NOT_FOUND), nullptr;
    return build_menu(found->second);
}

HMENU GetSubMenu(HMENU menu, int position)
{
    std::lock_guard lock(g_menu_lock);
    if (!g_menus.count(menu) || position < 0 || std::size_t(position) >= menu->items.size()) return nullptr;
    // An item without a popup gives a null handle, the same as a position out of range.
    return menu->items[std::size_t(position)].popup;
}

BOOL DestroyMenu(HMENU menu)
{
    std::lock_guard lock(g_menu_lock);
    if (!g_menus.count(menu)) return win_fail(ERROR_INVALID_MENU_HANDLE);
    // A popup goes with the item that holds it.
    for (HMENU other : g_menus)
        for (MenuTag::Item& item : other->items)
            if (item.popup == menu) item.popup = nullptr;
    // The popup's children go with it; the item that held it stays, now with no popup.
    destroy_menu(menu);
    return TRUE;
}

// ---- Items ----------------------------------------------------------------------------------

BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL by_position, MENUITEMINFOA* info)
{
    std::lock_guard lock(g_menu_lock);
    if (!g_menus.count(menu)) return win_fail(ERROR_INVALID_MENU_HANDLE);
    if (!info) return win_fail(ERROR_INVALID_PARAMETER);
    auto [holder, position] = find_item(menu, item, by_position);
    if (!holder) return win_fail(ERROR_MENU_ITEM_NOT_FOUND);
    const MenuTag::Item& entry = holder->items[position];
    // Only the fields named in fMask are written; the item's text is never reported.
    if (info->fMask & MIIM_STATE) info->fState = entry.state;
    if (info->fMask & MIIM_ID) info->wID = entry.id;
    if (info->fMask & MIIM_SUBMENU) info->hSubMenu = entry.popup;
    return TRUE;
}

BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL by_position, const MENUITEMINFOA* info)
{
    std::lock_guard lock(g_menu_lock);
    if (!g_menus.count(menu)) return win_fail(ERROR_INVALID_MENU_HANDLE);
    if (!info) return win_fail(ERROR_INVALID_PARAMETER);
    auto [holder, position] = find_item(menu, item, by_position);
    if (!holder) return win_fail(ERROR_MENU_ITEM_NOT_FOUND);
    MenuTag::Item& entry = holder->items[position];
    // Only the checked and grayed bits are kept; the text and the popup cannot be changed here.
    if (info->fMask & MIIM_STATE) entry.state = info->fState & (MFS_CHECKED | MFS_GRAYED);
    if (info->fMask & MIIM_ID) entry.id = info->wID;
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT item, UINT flags)
{
    std::lock_guard lock(g_menu_lock);
    if (!g_menus.count(menu)) return win_fail(ERROR_INVALID_MENU_HANDLE);
    // Deleting by id can remove an item inside a nested popup, since find_item searches there.
    auto [holder, position] = find_item(menu, item, flags & MF_BYPOSITION);
    if (!holder) return win_fail(ERROR_MENU_ITEM_NOT_FOUND);
    if (HMENU popup = holder->items[position].popup) destroy_menu(popup);
    holder->items.erase(holder->items.begin() + static_cast<std::ptrdiff_t>(position));
    return TRUE;
}

// ---- The popup menu -------------------------------------------------------------------------

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    // The menu is snapshotted, recorded and a scripted choice taken under the lock; the owner is
    // checked only afterwards, so a call with a bad owner still records the menu and uses up a
    // choice.
    std::vector<MenuItemShown> items;
    std::optional<UINT> scripted;
    {
        std::lock_guard lock(g_menu_lock);
        if (!g_menus.count(menu)) return win_fail(ERROR_INVALID_MENU_HANDLE);
        items = shown_items(menu);
        g_shown.push_back(items);
        if (!g_scripted_choices.empty()) {
            scripted = g_scripted_choices.front();
            g_scripted_choices.pop_front();
        }
    }
    if (!window_find(owner)) return win_fail(ERROR_INVALID_WINDOW_HANDLE);
    UINT command = 0;
    if (scripted)
        command = offers(items, *scripted) ? *scripted : 0;
    else if (video_has_window_manager())
        command = ui_menu_popup(items, {x, y});
    // With TPM_RETURNCMD the command, or 0, is returned and nothing is posted; otherwise
    // WM_COMMAND with notification code 0 is posted and TRUE is returned even when nothing was
    // chosen.
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(command);
    if (command) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(WORD(command), 0), 0);
    return TRUE;
}

// ---- Seams ----------------------------------------------------------------------------------

void seam_menu_choice(UINT command)
{
    std::lock_guard lock(g_menu_lock);
    g_scripted_choices.push_back(command);
}

std::vector<std::vector<MenuItemShown>> seam_menus_shown()
{
    std::lock_guard lock(g_menu_lock);
    // Returns a copy, so the caller can read it without holding the lock.
    return g_shown;
}

void seam_menus_clear()
{
    std::lock_guard lock(g_menu_lock);
    // Both the record of shown menus and any choices still queued are dropped.
    g_shown.clear();
    g_scripted_choices.clear();
}
