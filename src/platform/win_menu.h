// Menus, as the programs call them: menu resources declared as C++ data, their items' states, and
// the popup menu a program tracks at a point.
#pragma once

#include "platform/win_window.h"

#include <span>

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

// One item of a menu resource: its text (with '&' before the access key), its command, MF_ flags,
// and for MF_POPUP the items of its popup menu.
struct MenuItemTemplate {
    const char* text;
    UINT id;
    UINT flags;
    std::span<const MenuItemTemplate> items;
};
// Declares the program's menu resource `id` (what a resource compiler would have bound into the
// executable); the items are copied. A later declaration replaces it for later loads.
void resource_add_menu(WORD id, std::span<const MenuItemTemplate> items);

// A new menu of the resource; null with ERROR_RESOURCE_NAME_NOT_FOUND.
HMENU LoadMenuA(HINSTANCE instance, const char* name);
// The popup menu at the position, null when that item has none. It lives as long as its menu.
HMENU GetSubMenu(HMENU menu, int position);
// A menu and its popups; FALSE (ERROR_INVALID_MENU_HANDLE) for an unknown menu.
BOOL DestroyMenu(HMENU menu);

constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;
constexpr DWORD ERROR_MENU_ITEM_NOT_FOUND = 1456;

constexpr UINT MIIM_STATE = 0x0001;
constexpr UINT MIIM_ID = 0x0002;
constexpr UINT MIIM_SUBMENU = 0x0004;
constexpr UINT MFS_ENABLED = 0x0000;
constexpr UINT MFS_UNCHECKED = 0x0000;
constexpr UINT MFS_GRAYED = 0x0003;
constexpr UINT MFS_CHECKED = 0x0008;

struct MENUITEMINFOA {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    std::uintptr_t dwItemData;
    char* dwTypeData;
    UINT cch;
    HBITMAP hbmpItem;
};

// An item by its command (searching the popups too) or by its position in this menu. MIIM_STATE
// (MFS_CHECKED, MFS_GRAYED), MIIM_ID and MIIM_SUBMENU; FALSE with ERROR_MENU_ITEM_NOT_FOUND.
BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL by_position, MENUITEMINFOA* info);
BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL by_position, const MENUITEMINFOA* info);
// Removes the item (MF_BYCOMMAND searches the popups) and destroys its popup.
BOOL DeleteMenu(HMENU menu, UINT item, UINT flags);

constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_RETURNCMD = 0x0100;
// Shows the popup menu at the screen point until the user chooses an item or dismisses it (a
// click outside, Esc); submenus open beside it. A choice posts WM_COMMAND (command, 0) to the
// owner, or with TPM_RETURNCMD is returned instead. Without a window manager (the headless
// drivers) nobody could choose: the menu is dismissed at once unless a test scripted the choice
// (platform/impl/window_seams.h).
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
