// The "BUTTON" class: push buttons, check boxes and group boxes; the check is kept here.
#include "platform/ui/ui_internal.h"
#include "platform/win_dialog.h"

namespace {

// Only the check state is kept per button; a default-built state is unchecked.
struct ButtonState {
    WPARAM check = BST_UNCHECKED;
};
UiStates<ButtonState> g_buttons;

DWORD type_of(HWND button)
{
    // Masks the style down to the button type, so an auto check box is told apart from push
    // buttons and group boxes.
    return static_cast<DWORD>(GetWindowLongA(button, GWL_STYLE)) & BS_TYPEMASK;
}

void set_check(HWND button, WPARAM check)
{
    g_buttons.change(button, [check](ButtonState& state) { state.check = check; });
    ui_request_frame(button);
}

void click(HWND button)
{
    DWORD type = type_of(button);
    // Group boxes, and buttons that are disabled or inside a disabled ancestor, ignore clicks and
    // send no notification.
    if (type == BS_GROUPBOX || !ui_takes_input(button)) return;
    // Only auto check boxes toggle themselves; other buttons just notify and leave their check to
    // the owner.
    if (type == BS_AUTOCHECKBOX)
        set_check(button, g_buttons.get(button).check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    ui_notify_command(button, BN_CLICKED);
}

} // namespace

LRESULT ui_button_procedure(HWND button, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case BM_GETCHECK:
        return static_cast<LRESULT>(g_buttons.get(button).check);
    case BM_SETCHECK:
        set_check(button, wparam);
        return 0;
    case BM_CLICK:
        click(button);
        return 0;
    case WM_NCDESTROY:
        // Drops the stored state before default handling when the window goes away.
        g_buttons.forget(button);
        return ui_control_default(button, message, wparam, lparam);
    default:
        return ui_control_default(button, message, wparam, lparam);
    }
}
