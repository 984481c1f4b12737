// The "EDIT" class: its text is the window's text; the selection is kept here.
#include "platform/impl/mbcs.h"
#include "platform/impl/window_internal.h"
#include "platform/ui/ui_internal.h"
#include "platform/win_dialog.h"

#include <map>
#include <utility>

namespace {

std::mutex g_edit_lock;
std::map<HWND, POINT> g_selections;   // start, end; g_edit_lock
std::map<HWND, EditLayout> g_layouts; // g_edit_lock

LONG text_length(HWND edit)
{
    return static_cast<LONG>(SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0));
}

// EM_SETSEL's bounds: -1 as the start removes the selection, an end past the text (or -1) is its end.
POINT clamp_selection(HWND edit, LONG start, LONG end)
{
    // The bounds are not put in order, so the start can end up past the end. With a 5-character
    // text, (-1, -1) becomes {5, 5}, (7, 3) becomes {5, 3} and (2, 9) becomes {2, 5}.
    LONG length = text_length(edit);
    if (end < 0 || end > length) end = length;
    if (start < 0) start = end;
    return {std::min(start, length), end};
}

// A typed byte (Shift-JIS, a double-byte character in two messages) goes to the end of an
// editable edit's text; a backspace removes its last character.
void type_into(HWND edit, BYTE byte)
{
    // A read-only edit takes no typing. Control bytes below 0x20 are dropped, except backspace.
    if ((GetWindowLongA(edit, GWL_STYLE) & ES_READONLY) || (byte < 0x20 && byte != '\b')) return;
    std::string text(static_cast<std::size_t>(text_length(edit)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(edit, text.data(), static_cast<int>(text.size()))));
    if (byte != '\b') {
        text += static_cast<char>(byte);
    } else if (!text.empty()) {
        // Walks the text one character at a time, stepping two bytes past each lead byte, so
        // `last` ends on the start of the final character. For "aXY" where X is a lead byte,
        // `last` is 0 and then 1, so erasing from 1 removes X and Y together.
        std::size_t last = 0;
        for (std::size_t at = 0; at < text.size();
             at += mbcs_is_lead_byte(static_cast<unsigned char>(text[at])) ? 2 : 1)
            last = at;
        text.erase(last);
    }
    // After the text is replaced, the caret is put at the new end, so the next typed byte follows
    // the last one.
    SetWindowTextA(edit, text.c_str());
    LONG end = text_length(edit);
    SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(end), end);
}

} // namespace

LRESULT ui_edit_procedure(HWND edit, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    // The text is stored first. Then any selection this edit had is reset to an empty one at the
    // start.
    case WM_SETTEXT: {
        LRESULT result = DefWindowProcA(edit, message, wparam, lparam);
        {
            std::lock_guard lock(g_edit_lock);
            g_selections[edit] = {0, 0};
        }
        ui_request_frame(edit);
        return result;
    }
    case EM_SETSEL: {
        POINT selection = clamp_selection(edit, static_cast<LONG>(wparam), static_cast<LONG>(lparam));
        {
            std::lock_guard lock(g_edit_lock);
            g_selections[edit] = selection;
        }
        ui_request_frame(edit);
        return 0;
    }
    case EM_GETSEL: {
        POINT selection = ui_edit_selection(edit);
        // Each pointer is written only when it is non-null.
        if (wparam) *reinterpret_cast<DWORD*>(wparam) = static_cast<DWORD>(selection.x);
        if (lparam) *reinterpret_cast<DWORD*>(lparam) = static_cast<DWORD>(selection.y);
        // The packed result keeps only 16 bits of each offset. An end of 70000 reads back in the
        // high word as 4464, while the pointer outputs keep the full value.
        return MAKELPARAM(static_cast<WORD>(selection.x), static_cast<WORD>(selection.y));
    }
    case WM_CHAR:
        type_into(edit, static_cast<BYTE>(wparam));
        return 0;
    // Both maps lose this edit's entries, so nothing of a destroyed edit stays behind in either
    // map.
    case WM_NCDESTROY: {
        std::lock_guard lock(g_edit_lock);
        g_selections.erase(edit);
        g_layouts.erase(edit);
        return 0;
    }
    default:
        return ui_control_default(edit, message, wparam, lparam);
    }
}

POINT ui_edit_selection(HWND edit)
{
    std::lock_guard lock(g_edit_lock);
    auto found = g_selections.find(edit);
    // An edit that never had a selection reports {0, 0}.
    return found == g_selections.end() ? POINT{0, 0} : found->second;
}

void ui_edit_note_layout(HWND edit, EditLayout layout)
{
    std::lock_guard lock(g_edit_lock);
    // Replaces whatever was recorded before; only the layout from the latest drawing is kept.
    g_layouts[edit] = std::move(layout);
}

// Returns false until the edit has been drawn at least once. Otherwise it copies the rows under
// the lock.
bool seam_edit_layout(HWND edit, EditLayout& layout)
{
    std::lock_guard lock(g_edit_lock);
    auto found = g_layouts.find(edit);
    if (found == g_layouts.end()) return false;
    layout = found->second;
    return true;
}
