// The "SysTabControl32" class: the tabs' titles and the current tab kept here.
#include "platform/impl/window_internal.h"
#include "platform/ui/ui_internal.h"
#include "platform/win_dialog.h"

#include <utility>

namespace {

// Holds each tab control's titles and its current index by handle; a negative current means no tab
// is chosen yet.
UiStates<UiTabState> g_tabs;

// The display area lies inside a 2-pixel border, below the row of tabs.
constexpr RECT k_display_inset{4, UI_TAB_ROW_HEIGHT + 2, 4, 4};

LRESULT insert_item(HWND tab, WPARAM index, const TCITEMA* item)
{
    if (!item) return -1;
    std::string title = (item->mask & TCIF_TEXT) && item->pszText ? item->pszText : "";
    // The first tab inserted becomes current, and an insert at or before the current tab moves
    // current up so it names the same tab: current 1 with an insert at 0 becomes 2.
    LRESULT inserted = g_tabs.change(tab, [index, &title](UiTabState& state) {
        std::size_t at = std::min<std::size_t>(index, state.titles.size());
        state.titles.insert(state.titles.begin() + static_cast<std::ptrdiff_t>(at), title);
        if (state.current < 0)
            state.current = 0;
        else if (static_cast<std::size_t>(state.current) >= at && state.titles.size() > 1)
            ++state.current;
        return static_cast<LRESULT>(at);
    });
    ui_request_frame(tab);
    return inserted;
}

LRESULT set_item(HWND tab, WPARAM index, const TCITEMA* item)
{
    if (!item) return FALSE;
    BOOL set = g_tabs.change(tab, [index, item](UiTabState& state) {
        if (index >= state.titles.size()) return FALSE;
        // Only the title can change; a mask without TCIF_TEXT still succeeds and changes nothing.
        if ((item->mask & TCIF_TEXT) && item->pszText) state.titles[index] = item->pszText;
        return TRUE;
    });
    ui_request_frame(tab);
    return set;
}

LRESULT set_current(HWND tab, WPARAM index)
{
    LRESULT previous = g_tabs.change(tab, [index](UiTabState& state) {
        // An index out of range leaves the current tab alone and returns -1; otherwise the
        // previous index is returned, with no TCN_SELCHANGE sent.
        if (index >= state.titles.size()) return LRESULT{-1};
        return static_cast<LRESULT>(std::exchange(state.current, static_cast<int>(index)));
    });
    ui_request_frame(tab);
    return previous;
}

void adjust_rect(BOOL larger, RECT* rect)
{
    if (!rect) return;
    // FALSE shrinks a window rectangle to its display area and TRUE grows a display area back:
    // with FALSE, left 0 becomes 4 and right 100 becomes 96.
    int sign = larger ? -1 : 1;
    rect->left += sign * k_display_inset.left;
    rect->top += sign * k_display_inset.top;
    rect->right -= sign * k_display_inset.right;
    rect->bottom -= sign * k_display_inset.bottom;
}

} // namespace

LRESULT ui_tab_procedure(HWND tab, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case TCM_GETITEMCOUNT:
        return static_cast<LRESULT>(g_tabs.get(tab).titles.size());
    case TCM_INSERTITEMA:
        return insert_item(tab, wparam, reinterpret_cast<const TCITEMA*>(lparam));
    case TCM_SETITEMA:
        return set_item(tab, wparam, reinterpret_cast<const TCITEMA*>(lparam));
    case TCM_GETCURSEL:
        return g_tabs.get(tab).current;
    case TCM_SETCURSEL:
        return set_current(tab, wparam);
    case TCM_ADJUSTRECT:
        adjust_rect(static_cast<BOOL>(wparam), reinterpret_cast<RECT*>(lparam));
        return 0;
    case WM_NCDESTROY:
        // The stored state is dropped before default handling, so a later control reusing the
        // handle starts empty.
        g_tabs.forget(tab);
        return ui_control_default(tab, message, wparam, lparam);
    default:
        return ui_control_default(tab, message, wparam, lparam);
    }
}

UiTabState ui_tab_state(HWND tab)
{
    return g_tabs.get(tab);
}

void ui_tab_choose(HWND tab, int index)
{
    // Handles a pick made through the control, which is ignored when the control takes no input.
    if (!ui_takes_input(tab)) return;
    bool changed = g_tabs.change(tab, [index](UiTabState& state) {
        if (index < 0 || index >= static_cast<int>(state.titles.size()) || index == state.current)
            return false;
        state.current = index;
        return true;
    });
    auto window = window_find(tab);
    // A pick of the current tab, or one out of range, changes nothing; without a parent the choice
    // is still stored but not redrawn or reported.
    if (!changed || !window || !window->parent) return;
    ui_request_frame(tab);
    NMHDR header{tab, static_cast<UINT_PTR>(window->control_id), TCN_SELCHANGE};
    // The parent is told synchronously, with the control's id in both wparam and the header.
    SendMessageA(window->parent, WM_NOTIFY, static_cast<WPARAM>(window->control_id),
                 reinterpret_cast<LPARAM>(&header));
}
