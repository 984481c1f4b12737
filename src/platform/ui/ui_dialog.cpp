// Dialog templates, the dialog manager and dialog units.
#include "platform/gdi_font.h"
#include "platform/impl/win_handles.h"
#include "platform/impl/window_internal.h"
#include "platform/ui/ui_internal.h"
#include "platform/win_dialog.h"
#include "platform/win_user.h"

#include <algorithm>
#include <map>

namespace {

// The built-in font's cell at 96 dots per inch.
constexpr int k_base_unit_x = 7;
constexpr int k_base_unit_y = 13;

// Class name and text are copied into owned strings, and control creation reads those strings
// rather than the item's own pointers.
struct ItemResource {
    std::string class_name;
    std::string text;
    DialogItemTemplate item;
};

struct DialogResource {
    DialogTemplate dialog;
    std::string caption;
    std::vector<ItemResource> items;
};

std::mutex g_dialog_lock;
// Resources are keyed by integer id; procedures by the dialog window that CreateDialogParamA made.
std::map<WORD, DialogResource> g_dialog_resources; // g_dialog_lock
std::map<HWND, DLGPROC> g_dialog_procedures;       // g_dialog_lock

// Null for a window that has no registered procedure or has already been destroyed.
DLGPROC procedure_of(HWND dialog)
{
    std::lock_guard lock(g_dialog_lock);
    auto found = g_dialog_procedures.find(dialog);
    return found == g_dialog_procedures.end() ? nullptr : found->second;
}

// A horizontal dialog unit is a quarter of the 7-pixel cell and a vertical one an eighth of the
// 13-pixel cell, both scaled by the screen DPI over 96. At 96 DPI, x = 40 becomes 40*7*96/(96*4) =
// 70 pixels and y = 16 becomes 16*13*96/(96*8) = 26.
RECT dialog_units_to_pixels(RECT rect)
{
    HDC screen = GetDC(nullptr);
    int dpi_x = GetDeviceCaps(screen, LOGPIXELSX);
    int dpi_y = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    auto scale = [](LONG units, int base, int dpi, int per_base) {
        // The 64-bit product keeps large coordinates at high DPI from overflowing before the
        // division, which truncates toward zero.
        return static_cast<LONG>(static_cast<std::int64_t>(units) * base * dpi / (96 * per_base));
    };
    return {scale(rect.left, k_base_unit_x, dpi_x, 4), scale(rect.top, k_base_unit_y, dpi_y, 8),
            scale(rect.right, k_base_unit_x, dpi_x, 4), scale(rect.bottom, k_base_unit_y, dpi_y, 8)};
}

RECT template_rect(short x, short y, short cx, short cy)
{
    // Templates give a width and height, so they are turned into right and bottom before scaling.
    return dialog_units_to_pixels({x, y, x + cx, y + cy});
}

// The dialog's controls that take Tab, in creation order.
std::vector<HWND> tab_stops(HWND dialog)
{
    std::vector<HWND> stops;
    // Masking and comparing checks all three bits at once: the stop must be visible and enabled
    // and must have WS_TABSTOP.
    for (HWND child : window_children(dialog))
        if ((GetWindowLongA(child, GWL_STYLE) & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) ==
            (WS_TABSTOP | WS_VISIBLE))
            stops.push_back(child);
    return stops;
}

void move_focus(HWND dialog, bool backwards)
{
    auto stops = tab_stops(dialog);
    if (stops.empty()) return;
    auto at = std::find(stops.begin(), stops.end(), GetFocus());
    std::ptrdiff_t count = static_cast<std::ptrdiff_t>(stops.size());
    // With focus outside the stops, the start is -1 going forward or 0 going back, so Tab lands on
    // the first stop and Shift+Tab on the last.
    std::ptrdiff_t index = at == stops.end() ? (backwards ? 0 : -1) : at - stops.begin();
    // Adding count before the second modulo wraps negative steps: with 3 stops, going back from
    // index 0 gives (-1 % 3 + 3) % 3 = 2, the last stop.
    index = ((index + (backwards ? -1 : 1)) % count + count) % count;
    SetFocus(stops[static_cast<std::size_t>(index)]);
    ui_request_frame(dialog);
}

bool belongs_to(HWND window, HWND dialog)
{
    // True when dialog is the window itself or one of its ancestors.
    for (auto entry = window_find(window); entry; entry = window_find(entry->parent))
        if (entry->hwnd == dialog) return true;
    return false;
}

HWND create_controls(HWND dialog, const DialogResource& resource)
{
    // Controls that were already created stay when a later one fails; the caller then destroys the
    // whole dialog.
    HWND first_stop = nullptr;
    for (const ItemResource& item : resource.items) {
        RECT rect = template_rect(item.item.x, item.item.y, item.item.cx, item.item.cy);
        HWND control = CreateWindowExA(
            item.item.ex_style, item.class_name.c_str(), item.text.c_str(), item.item.style | WS_CHILD,
            rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, dialog,
            reinterpret_cast<HMENU>(std::uintptr_t{item.item.id}), nullptr, nullptr);
        if (!control) return nullptr;
        if (!first_stop && (item.item.style & WS_TABSTOP)) first_stop = control;
    }
    return first_stop ? first_stop : dialog;
}

// A dialog's background is the face colour of the system's controls, as its class paints it.
LRESULT erase_with_face(HWND dialog, HDC dc)
{
    RECT client;
    GetClientRect(dialog, &client);
    // The brush is created for each erase and deleted after use; a nonzero result tells the caller
    // that the background was erased.
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_3DFACE));
    BOOL filled = FillRect(dc, &client, face);
    DeleteObject(face);
    return filled ? 1 : 0;
}

} // namespace

// ---- The dialog class -----------------------------------------------------------------------

LRESULT ui_dialog_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    // A procedure answers these with its result; any other handled message gives TRUE.
    if (DLGPROC procedure = procedure_of(dialog))
        if (INT_PTR answer = procedure(dialog, message, wparam, lparam))
            return message == WM_CTLCOLORSTATIC || message == WM_INITDIALOG ? answer : TRUE;
    // Reached only when there is no procedure or it answered FALSE.
    switch (message) {
    case WM_CLOSE:
        // Closing is passed to the dialog as an IDCANCEL command.
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        return 0;
    case WM_NCDESTROY: {
        std::lock_guard lock(g_dialog_lock);
        g_dialog_procedures.erase(dialog);
        return 0;
    }
    case WM_CTLCOLORSTATIC:
        // Static controls get the stock light grey brush unless the procedure answered with its
        // own.
        return reinterpret_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
    case WM_ERASEBKGND:
        return erase_with_face(dialog, reinterpret_cast<HDC>(wparam));
    default:
        return DefWindowProcA(dialog, message, wparam, lparam);
    }
}

// ---- Templates and dialogs ------------------------------------------------------------------

void resource_add_dialog(WORD id, const DialogTemplate& dialog)
{
    // Null caption, class name and text become empty strings; registering the same id again
    // replaces the earlier template.
    DialogResource resource{dialog, dialog.caption ? dialog.caption : "", {}};
    for (const DialogItemTemplate& item : dialog.items)
        resource.items.push_back({item.class_name ? item.class_name : "", item.text ? item.text : "", item});
    resource.dialog.items = {};
    std::lock_guard lock(g_dialog_lock);
    g_dialog_resources[id] = std::move(resource);
}

HWND CreateDialogParamA(HINSTANCE, const char* name, HWND parent, DLGPROC procedure, LPARAM param)
{
    ui_register_classes();
    DialogResource resource;
    {
        std::lock_guard lock(g_dialog_lock);
        // Only integer ids are looked up; a string name always fails with
        // ERROR_RESOURCE_NAME_NOT_FOUND.
        auto found = IS_INTRESOURCE(name)
                         ? g_dialog_resources.find(static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name)))
                         : g_dialog_resources.end();
        if (found == g_dialog_resources.end()) return win_fail(ERROR_RESOURCE_NAME_NOT_FOUND), nullptr;
        // Working on a copy lets the non-recursive lock be released before windows are created,
        // since the dialog procedure takes the same lock through procedure_of.
        resource = found->second;
    }
    const DialogTemplate& dialog = resource.dialog;
    // A WS_CHILD dialog is created inside its parent. Any other dialog is top-level, has no parent
    // and is offset by the screen position of the parent's client origin.
    bool child = dialog.style & WS_CHILD;
    RECT rect = template_rect(dialog.x, dialog.y, dialog.cx, dialog.cy);
    // The template describes the client area, so the rect is grown to take in the frame and
    // caption of this style.
    AdjustWindowRect(&rect, dialog.style, FALSE);
    POINT origin{0, 0};
    if (parent && !child) ClientToScreen(parent, &origin);
    // WS_VISIBLE is held back until the controls exist and WM_INITDIALOG has run.
    HWND window =
        CreateWindowExA(dialog.ex_style, "#32770", resource.caption.c_str(), dialog.style & ~WS_VISIBLE,
                        origin.x + rect.left, origin.y + rect.top, rect.right - rect.left,
                        rect.bottom - rect.top, child ? parent : nullptr, nullptr, nullptr, nullptr);
    if (!window) return nullptr;
    if (!child) ui_adopt_window(window);
    {
        std::lock_guard lock(g_dialog_lock);
        // The procedure is registered before the controls are created, so every message the dialog
        // gets from now on reaches it.
        g_dialog_procedures[window] = procedure;
    }
    HWND focus = create_controls(window, resource);
    if (!focus) {
        DestroyWindow(window);
        return nullptr;
    }
    // WM_INITDIALOG receives the control picked for focus. A nonzero answer moves focus there,
    // unless no item has WS_TABSTOP.
    if (SendMessageA(window, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), param) && focus != window)
        SetFocus(focus);
    // The procedure may have destroyed the dialog during WM_INITDIALOG; null is returned then.
    if (!IsWindow(window)) return nullptr;
    if (dialog.style & WS_VISIBLE) ShowWindow(window, SW_SHOW);
    ui_request_frame(window);
    return window;
}

BOOL MapDialogRect(HWND dialog, RECT* rect)
{
    // The scale is the same one used for templates, so the result does not depend on which dialog
    // is passed.
    if (!window_find(dialog)) return win_fail(ERROR_INVALID_WINDOW_HANDLE);
    if (!rect) return win_fail(ERROR_INVALID_PARAMETER);
    *rect = dialog_units_to_pixels(*rect);
    return TRUE;
}

BOOL IsDialogMessageA(HWND dialog, MSG* message)
{
    // Messages for windows outside this dialog are left to the caller with FALSE; all others are
    // consumed and TRUE is returned.
    if (!message || !window_find(dialog) || !belongs_to(message->hwnd, dialog)) return FALSE;
    bool key_down = message->message == WM_KEYDOWN;
    if (key_down && message->wParam == VK_ESCAPE) {
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    } else if (key_down && message->wParam == VK_RETURN) {
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    } else if (key_down && message->wParam == VK_TAB) {
        // GetKeyState is negative while Shift is held, which makes Tab move backwards.
        move_focus(dialog, GetKeyState(VK_SHIFT) < 0);
    } else if (message->message == WM_CHAR &&
               (message->wParam == 0x1B || message->wParam == '\r' || message->wParam == '\t')) {
        // The key-down already did what the key means to a dialog.
    } else {
        // Any other message goes through translation and dispatch, as in a normal message loop.
        TranslateMessage(message);
        DispatchMessageA(message);
    }
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id)
{
    if (!window_find(dialog)) return win_fail(ERROR_INVALID_WINDOW_HANDLE), nullptr;
    HWND item = window_child_by_id(dialog, id);
    // A known dialog with no such id gives null and sets ERROR_CONTROL_ID_NOT_FOUND as the last
    // error.
    if (!item) SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return item;
}

int GetDlgCtrlID(HWND control)
{
    auto window = window_find(control);
    if (!window) return win_fail(ERROR_INVALID_WINDOW_HANDLE), 0;
    return window->control_id;
}

BOOL SetDlgItemTextA(HWND dialog, int id, const char* text)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowTextA(item, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, char* text, int count)
{
    // A handle from another process is answered by window_text_of_other_process, without a local
    // lookup.
    if (dialog && !window_is_local_handle(dialog))
        return static_cast<UINT>(window_text_of_other_process(dialog, id, text, count));
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        // A missing item still leaves an empty string in the buffer when there is room for one.
        if (text && count > 0) *text = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowTextA(item, text, count));
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam)
{
    HWND item = GetDlgItem(dialog, id);
    // Without the item nothing is sent, and 0 is returned.
    return item ? SendMessageA(item, message, wparam, lparam) : 0;
}
