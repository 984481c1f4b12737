// The "COMBOBOX" class as a drop-down list: its items, their data and the selection kept here.
#include "platform/impl/window_internal.h"
#include "platform/ui/ui_internal.h"
#include "platform/win_dialog.h"

namespace {

UiStates<UiComboState> g_combos;

bool valid_index(const UiComboState& state, WPARAM index)
{
    // The compare is unsigned, so any index past the end, including -1 passed as WPARAM, is
    // invalid.
    return index < state.texts.size();
}

LRESULT add_string(HWND combo, const char* text)
{
    LRESULT index = g_combos.change(combo, [text](UiComboState& state) {
        // A null text becomes an empty item; each new item gets data 0 and its index is returned,
        // so the third add returns 2.
        state.texts.emplace_back(text ? text : "");
        state.data.push_back(0);
        return static_cast<LRESULT>(state.texts.size() - 1);
    });
    ui_request_frame(combo);
    return index;
}

LRESULT set_selection(HWND combo, WPARAM index)
{
    LRESULT result = g_combos.change(combo, [index](UiComboState& state) {
        // An invalid index clears the selection and answers CB_ERR, so CB_SETCURSEL with -1
        // deselects.
        state.selected = valid_index(state, index) ? static_cast<int>(index) : -1;
        return state.selected < 0 ? CB_ERR : static_cast<LRESULT>(index);
    });
    ui_request_frame(combo);
    return result;
}

LRESULT copy_item(HWND combo, WPARAM index, char* out)
{
    // Works on a local copy, so the text is copied out without going through the state's change
    // call.
    UiComboState state = g_combos.get(combo);
    if (!valid_index(state, index)) return CB_ERR;
    const std::string& text = state.texts[index];
    // The limit is the item's length plus one, so the caller's buffer must hold the whole item and
    // its terminator.
    return window_copy_text(text, out, static_cast<int>(text.size()) + 1);
}

} // namespace

LRESULT ui_combo_procedure(HWND combo, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case CB_ADDSTRING:
        return add_string(combo, reinterpret_cast<const char*>(lparam));
    case CB_RESETCONTENT:
        // Resets items, data and selection together to a default-built state.
        g_combos.change(combo, [](UiComboState& state) { state = {}; });
        ui_request_frame(combo);
        return 0;
    case CB_GETCOUNT:
        return static_cast<LRESULT>(g_combos.get(combo).texts.size());
    case CB_GETCURSEL:
        return g_combos.get(combo).selected;
    case CB_SETCURSEL:
        return set_selection(combo, wparam);
    case CB_GETLBTEXT:
        return copy_item(combo, wparam, reinterpret_cast<char*>(lparam));
    case CB_GETLBTEXTLEN: {
        UiComboState state = g_combos.get(combo);
        // The length counts no terminator.
        return valid_index(state, wparam) ? static_cast<LRESULT>(state.texts[wparam].size()) : CB_ERR;
    }
    case CB_GETITEMDATA: {
        UiComboState state = g_combos.get(combo);
        return valid_index(state, wparam) ? state.data[wparam] : CB_ERR;
    }
    case CB_SETITEMDATA:
        return g_combos.change(combo, [wparam, lparam](UiComboState& state) {
            if (!valid_index(state, wparam)) return CB_ERR;
            state.data[wparam] = lparam;
            return LRESULT{0};
        });
    case WM_NCDESTROY:
        g_combos.forget(combo);
        return ui_control_default(combo, message, wparam, lparam);
    default:
        return ui_control_default(combo, message, wparam, lparam);
    }
}

UiComboState ui_combo_state(HWND combo)
{
    return g_combos.get(combo);
}

// Unlike CB_SETCURSEL, this ignores a disabled combo, leaves the selection alone for an
// out-of-range index, and notifies the parent with CBN_SELCHANGE only when the selection really
// changes.
void ui_combo_choose(HWND combo, int index)
{
    if (!ui_takes_input(combo)) return;
    bool changed = g_combos.change(combo, [index](UiComboState& state) {
        if (index < 0 || index >= static_cast<int>(state.texts.size()) || index == state.selected)
            return false;
        state.selected = index;
        return true;
    });
    if (!changed) return;
    ui_request_frame(combo);
    ui_notify_command(combo, CBN_SELCHANGE);
}
