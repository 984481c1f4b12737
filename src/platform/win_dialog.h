// Dialogs and their controls, as the programs call them. Dialog templates are C++ data the
// program declares (there is no resource compiler); the dialogs and controls keep their state in
// the stand-in and are drawn by it (platform/ui/).
#pragma once

#include "platform/win_window.h"

#include <span>

using INT_PTR = std::intptr_t;
// TRUE when the procedure handled the message; the dialog's defaults handle the rest.
using DLGPROC = INT_PTR (*)(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

constexpr DWORD ERROR_CONTROL_ID_NOT_FOUND = 1421;

constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;

constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_VSCROLL = 0x00200000;

// One control of a dialog template: position and size in dialog units.
struct DialogItemTemplate {
    const char* class_name;
    const char* text;
    WORD id;
    DWORD style;
    DWORD ex_style;
    short x;
    short y;
    short cx;
    short cy;
};

// A dialog: position (relative to its owner's client area) and client size in dialog units.
struct DialogTemplate {
    DWORD style;
    DWORD ex_style;
    short x;
    short y;
    short cx;
    short cy;
    const char* caption;
    const char* font_face;
    WORD point_size;
    std::span<const DialogItemTemplate> items;
};

// Declares the program's dialog resource `id`; the template is copied.
void resource_add_dialog(WORD id, const DialogTemplate& dialog);

// A modeless dialog of class "#32770" with its controls; the procedure gets WM_INITDIALOG with
// the parameter (and the first WS_TABSTOP control in wParam, which takes the focus when it
// answers TRUE). A WS_CHILD dialog lives in its parent, any other is owned by it. Null with
// ERROR_RESOURCE_NAME_NOT_FOUND for an unknown template.
HWND CreateDialogParamA(HINSTANCE instance, const char* name, HWND parent, DLGPROC procedure, LPARAM param);
// Dialog units to pixels: the base unit is the built-in font's cell, 7 x 13 pixels at 96 dots
// per inch, scaled by the display's.
BOOL MapDialogRect(HWND dialog, RECT* rect);
// A message for the dialog or one of its controls is taken and dispatched: Esc gives WM_COMMAND
// IDCANCEL, Enter IDOK, Tab (Shift+Tab) moves the focus to the next (previous) WS_TABSTOP control.
BOOL IsDialogMessageA(HWND dialog, MSG* message);

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
BOOL SetDlgItemTextA(HWND dialog, int id, const char* text);
// Also for a dialog of another process (read by its own thread).
UINT GetDlgItemTextA(HWND dialog, int id, char* text, int count);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam);

// ---- The edit control ("EDIT") ----------------------------------------------------------------
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_READONLY = 0x0800;

constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;

constexpr WORD EN_CHANGE = 0x0300;

// A line feed breaks the line and a carriage return is not shown; a multi-line edit scrolls to
// keep the caret (the end of the selection) in view. Before a read-only edit is drawn its parent
// gets WM_CTLCOLORSTATIC (wParam: a context, lParam: the edit): the text is drawn in the context's
// text colour over the returned brush, or over what lies beneath with SetBkMode TRANSPARENT.
