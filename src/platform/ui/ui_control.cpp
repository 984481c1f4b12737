// What every control class shares: its default procedure, painting of its own, input and
// notifications.
#include "platform/impl/window_internal.h"
#include "platform/ui/ui_internal.h"
#include "platform/win_dialog.h"

#include <set>

namespace {

std::mutex g_painting_lock;
// Holds controls marked by ui_note_painting; a WM_PAINT that reaches ui_control_default removes
// the mark.
std::set<HWND> g_painting_itself; // g_painting_lock

} // namespace

LRESULT ui_control_default(HWND control, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_PAINT: {
        // Reaching the class means no subclass painted the control itself.
        LRESULT result = DefWindowProcA(control, message, wparam, lparam);
        // After this, ui_paints_itself reports false for the control.
        ui_forget_painting(control);
        ui_request_frame(control);
        return result;
    }
    case WM_SETTEXT:
    case WM_ENABLE:
    case WM_SHOWWINDOW:
        // Text, enabled and shown state all change what is drawn, so each asks for a frame before
        // the default handling.
        ui_request_frame(control);
        return DefWindowProcA(control, message, wparam, lparam);
    default:
        return DefWindowProcA(control, message, wparam, lparam);
    }
}

void ui_note_painting(HWND window)
{
    std::lock_guard lock(g_painting_lock);
    g_painting_itself.insert(window);
}

bool ui_paints_itself(HWND control)
{
    std::lock_guard lock(g_painting_lock);
    return g_painting_itself.count(control) != 0;
}

void ui_forget_painting(HWND window)
{
    std::lock_guard lock(g_painting_lock);
    g_painting_itself.erase(window);
}

bool ui_takes_input(HWND control)
{
    // Walks the control and every ancestor; any one with WS_DISABLED blocks input, and an unknown
    // handle counts as taking input.
    for (auto window = window_find(control); window; window = window_find(window->parent))
        if (window->style & WS_DISABLED) return false;
    return true;
}

void ui_notify_command(HWND control, WORD code)
{
    auto window = window_find(control);
    if (!window || !window->parent) return;
    // The control id goes in the low word and the code in the high word, with the control's handle
    // in lParam; a control without a parent notifies nobody.
    SendMessageA(window->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(window->control_id), code),
                 reinterpret_cast<LPARAM>(control));
}
