// The "STATIC" class: text and frames; its text is the window's text.
#include "platform/ui/ui_internal.h"
#include "platform/win_dialog.h"

LRESULT ui_static_procedure(HWND control, UINT message, WPARAM wparam, LPARAM lparam)
{
    return ui_control_default(control, message, wparam, lparam);
}

void ui_static_clicked(HWND control)
{
    if ((GetWindowLongA(control, GWL_STYLE) & SS_NOTIFY) && ui_takes_input(control))
        ui_notify_command(control, STN_CLICKED);
}
