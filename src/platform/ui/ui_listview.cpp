// The "SysListView32" class in report view: columns and rows of texts kept here.
#include "platform/impl/window_internal.h"
#include "platform/ui/ui_internal.h"
#include "platform/win_dialog.h"

#include <algorithm>
#include <utility>

namespace {

// Holds each list view's columns, rows and extended style by window handle; writes go through
// change, which hands back whatever its function returns, and reads through get, which the
// functions here keep as a by-value copy.
UiStates<UiListViewState> g_lists;

LRESULT insert_column(HWND list, WPARAM index, const LVCOLUMNA* column)
{
    if (!column) return -1;
    // A column added without LVCF_TEXT or a text pointer gets an empty title, and one added
    // without LVCF_WIDTH is 50 wide.
    UiListColumn added{(column->mask & LVCF_TEXT) && column->pszText ? column->pszText : "",
                       (column->mask & LVCF_WIDTH) ? column->cx : 50};
    return g_lists.change(list, [index, &added](UiListViewState& state) {
        // An index past the end appends: with 3 columns, index 10 inserts at 3 and returns 3.
        std::size_t at = std::min<std::size_t>(index, state.columns.size());
        state.columns.insert(state.columns.begin() + static_cast<std::ptrdiff_t>(at), added);
        // Only rows that already reach the new position get an empty cell, so each row's existing
        // texts stay under their own columns; a shorter row has no cells there to shift.
        for (auto& row : state.rows)
            if (row.size() > at) row.insert(row.begin() + static_cast<std::ptrdiff_t>(at), std::string());
        return static_cast<LRESULT>(at);
    });
}

LRESULT insert_item(HWND list, const LVITEMA* item)
{
    // Only whole rows can be inserted, at a non-negative index; sub-item texts are set afterwards
    // with LVM_SETITEMTEXTA.
    if (!item || item->iSubItem != 0 || item->iItem < 0) return -1;
    std::string text = (item->mask & LVIF_TEXT) && item->pszText ? item->pszText : "";
    LRESULT inserted = g_lists.change(list, [item, &text](UiListViewState& state) {
        // The position is clamped to the row count, so with 2 rows an iItem of 5 inserts at 2, and
        // that clamped position is what the caller gets back.
        std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(item->iItem), state.rows.size());
        state.rows.insert(state.rows.begin() + static_cast<std::ptrdiff_t>(at), {text});
        return static_cast<LRESULT>(at);
    });
    // The list is redrawn after every insert; the return value does not depend on the redraw.
    ui_request_frame(list);
    return inserted;
}

// The row comes from wparam and the column from iSubItem. The text is taken whatever the mask
// says, and a null pointer sets an empty text.
LRESULT set_item_text(HWND list, WPARAM index, const LVITEMA* item)
{
    if (!item || item->iSubItem < 0) return FALSE;
    std::string text = item->pszText ? item->pszText : "";
    BOOL set = g_lists.change(list, [index, item, &text](UiListViewState& state) {
        if (index >= state.rows.size()) return FALSE;
        auto& row = state.rows[index];
        auto column = static_cast<std::size_t>(item->iSubItem);
        // A short row grows with empty cells: a row of 1 cell given iSubItem 3 becomes 4 cells,
        // with cells 1 and 2 empty.
        if (row.size() <= column) row.resize(column + 1);
        row[column] = text;
        return TRUE;
    });
    // A frame is requested even when the row index was out of range and nothing changed.
    ui_request_frame(list);
    return set;
}

LRESULT get_item_text(HWND list, WPARAM index, LVITEMA* item)
{
    if (!item || item->iSubItem < 0) return 0;
    // Reads a copy of the stored state, so nothing here changes the list.
    UiListViewState state = ui_listview_state(list);
    auto column = static_cast<std::size_t>(item->iSubItem);
    std::string text;
    // A missing row or a cell the row never reached reads as empty text rather than failing.
    if (index < state.rows.size() && column < state.rows[index].size()) text = state.rows[index][column];
    // The result is whatever window_copy_text returns for the caller's buffer of cchTextMax.
    return window_copy_text(text, item->pszText, item->cchTextMax);
}

// The width of the column's widest text.
int widest_text(const UiListViewState& state, std::size_t column)
{
    // Starting at 0 means a column with no cells autosizes to zero width; the column's title is
    // not measured.
    int widest = 0;
    for (const auto& row : state.rows)
        if (column < row.size()) widest = std::max(widest, ui_text_width(row[column]));
    return widest;
}

LRESULT set_column_width(HWND list, WPARAM index, LPARAM lparam)
{
    const UiListViewState state = ui_listview_state(list);
    // The low word is read as a signed short so that LVSCW_AUTOSIZE, a negative value, survives
    // the cast; any other negative width is refused.
    const auto width = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lparam)));
    if (index >= state.columns.size() || (width < 0 && width != LVSCW_AUTOSIZE)) return FALSE;
    const int cx = width == LVSCW_AUTOSIZE ? widest_text(state, index) : width;
    // The index is checked again inside change because the lambda works on the stored state, not
    // on the copy read above.
    g_lists.change(list, [index, cx](UiListViewState& changed) {
        if (index < changed.columns.size()) changed.columns[index].width = cx;
    });
    ui_request_frame(list);
    return TRUE;
}

LRESULT column_width(HWND list, WPARAM index)
{
    const UiListViewState state = ui_listview_state(list);
    // A column that does not exist reports width 0.
    return index < state.columns.size() ? state.columns[index].width : 0;
}

} // namespace

LRESULT ui_listview_procedure(HWND list, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        // A zero wparam means all bits, so lparam replaces the whole style. Otherwise only masked
        // bits change: style 0x5, mask 0x4, lparam 0 gives 0x1, and 0x5 is returned.
        auto mask = static_cast<DWORD>(wparam ? wparam : 0xFFFFFFFF);
        DWORD previous = g_lists.change(list, [mask, lparam](UiListViewState& state) {
            return std::exchange(state.ex_style,
                                 (state.ex_style & ~mask) | (static_cast<DWORD>(lparam) & mask));
        });
        ui_request_frame(list);
        return previous;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return g_lists.get(list).ex_style;
    case LVM_INSERTCOLUMNA:
        return insert_column(list, wparam, reinterpret_cast<const LVCOLUMNA*>(lparam));
    case LVM_INSERTITEMA:
        return insert_item(list, reinterpret_cast<const LVITEMA*>(lparam));
    case LVM_SETITEMTEXTA:
        return set_item_text(list, wparam, reinterpret_cast<const LVITEMA*>(lparam));
    case LVM_GETITEMTEXTA:
        return get_item_text(list, wparam, reinterpret_cast<LVITEMA*>(lparam));
    case LVM_SETCOLUMNWIDTH:
        return set_column_width(list, wparam, lparam);
    case LVM_GETCOLUMNWIDTH:
        return column_width(list, wparam);
    case LVM_GETITEMCOUNT:
        return static_cast<LRESULT>(g_lists.get(list).rows.size());
    case LVM_DELETEALLITEMS:
        // Only the rows go; the columns and their widths stay.
        g_lists.change(list, [](UiListViewState& state) { state.rows.clear(); });
        ui_request_frame(list);
        return TRUE;
    case WM_NCDESTROY:
        // The stored state is dropped before default handling, so a later window reusing the
        // handle starts empty.
        g_lists.forget(list);
        return ui_control_default(list, message, wparam, lparam);
    default:
        return ui_control_default(list, message, wparam, lparam);
    }
}

UiListViewState ui_listview_state(HWND list)
{
    return g_lists.get(list);
}
