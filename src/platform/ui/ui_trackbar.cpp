// The "msctls_trackbar32" class: its range, position and tics kept here.
#include "platform/impl/window_internal.h"
#include "platform/ui/ui_internal.h"
#include "platform/win_dialog.h"

#include <algorithm>

namespace {

UiStates<UiTrackbarState> g_trackbars;

// Tells the parent about a drag with WM_HSCROLL. The code goes in the low word of wParam, and the
// position in the high word, cut to 16 bits. lParam carries the trackbar. Nothing is sent when the
// trackbar is not found or has no parent.
void send_scroll(HWND trackbar, WORD code, int position)
{
    auto window = window_find(trackbar);
    if (!window || !window->parent) return;
    SendMessageA(window->parent, WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(position)),
                 reinterpret_cast<LPARAM>(trackbar));
}

int set_position(HWND trackbar, int position)
{
    int placed = g_trackbars.change(trackbar, [position](UiTrackbarState& state) {
        // The upper bound is max(minimum, maximum), so std::clamp never gets a low above its high.
        // With minimum 10 and maximum 5, every position becomes 10.
        state.position = std::clamp(position, state.minimum, std::max(state.minimum, state.maximum));
        return state.position;
    });
    // Asks for a redraw of the trackbar's top window. Returns the clamped value so callers report
    // the position actually placed.
    ui_request_frame(trackbar);
    return placed;
}

} // namespace

LRESULT ui_trackbar_procedure(HWND trackbar, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case TBM_GETPOS:
        return g_trackbars.get(trackbar).position;
    case TBM_GETRANGEMIN:
        return g_trackbars.get(trackbar).minimum;
    case TBM_GETRANGEMAX:
        return g_trackbars.get(trackbar).maximum;
    case TBM_SETPOS:
        set_position(trackbar, static_cast<int>(lparam));
        return 0;
    case TBM_SETRANGE:
        g_trackbars.change(trackbar, [lparam](UiTrackbarState& state) {
            // Each bound is its 16-bit word read as signed. A low word of 0xFFFF gives minimum -1.
            state.minimum = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lparam)));
            state.maximum = static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lparam)));
        });
        // Pulls the current position into the new range. Position 80 under a new range of 0..50
        // becomes 50.
        set_position(trackbar, g_trackbars.get(trackbar).position);
        return 0;
    case TBM_SETTIC:
        return g_trackbars.change(trackbar, [lparam](UiTrackbarState& state) {
            int tic = static_cast<int>(lparam);
            // A tic outside the current range is refused with FALSE and not stored. A repeated tic
            // is stored again.
            if (tic < state.minimum || tic > state.maximum) return FALSE;
            state.tics.push_back(tic);
            return TRUE;
        });
    case WM_NCDESTROY:
        g_trackbars.forget(trackbar);
        return ui_control_default(trackbar, message, wparam, lparam);
    default:
        return ui_control_default(trackbar, message, wparam, lparam);
    }
}

UiTrackbarState ui_trackbar_state(HWND trackbar)
{
    return g_trackbars.get(trackbar);
}

void ui_trackbar_drag(HWND trackbar, int position)
{
    // Drags and releases are ignored while the trackbar, or a parent, takes no input.
    if (!ui_takes_input(trackbar)) return;
    // The parent hears the clamped position, not the raw drag value.
    send_scroll(trackbar, TB_THUMBTRACK, set_position(trackbar, position));
}

void ui_trackbar_release(HWND trackbar)
{
    if (!ui_takes_input(trackbar)) return;
    send_scroll(trackbar, TB_ENDTRACK, 0); // the position travels with the moves only
}
