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

// Kept only: siblings never overlap here, and a parent never draws over its children.
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
// A child dialog with this style is part of its parent dialog: it draws into the parent's surface
// and its controls take input as the parent's do.
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
// Accepted and ignored: the stand-in draws every dialog with its one font (WM_GETFONT answers 0).
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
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

// Makes sure the common control classes (tab, trackbar, list view ...) are registered. The
// stand-in registers them with the first window anyway; a program that creates them by class
// name before any dialog calls this first.
void InitCommonControls();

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
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;

constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;

constexpr WORD EN_CHANGE = 0x0300;

// A line feed breaks the line and a carriage return is not shown; a multi-line edit without
// ES_AUTOHSCROLL also breaks a line that is wider than the edit, between words, and scrolls to
// keep the caret (the end of the selection) in view. Before a read-only edit is drawn its parent
// gets WM_CTLCOLORSTATIC (wParam: a context, lParam: the edit): the text is drawn in the context's
// text colour over the returned brush, or over what lies beneath with SetBkMode TRANSPARENT.

// ---- Modal dialogs ------------------------------------------------------------------------------
// A modal dialog: the owner is disabled while the dialog's own message loop runs, until the
// procedure calls EndDialog; the value given to EndDialog is returned (-1 when the dialog cannot
// be made, or WM_QUIT arrives first: WM_QUIT is posted again for the caller's loop).
INT_PTR DialogBoxParamA(HINSTANCE instance, const char* name, HWND owner, DLGPROC procedure, LPARAM param);
// Ends a modal dialog with its result; FALSE for a window that is not one.
BOOL EndDialog(HWND dialog, INT_PTR result);

// ---- Notifications ------------------------------------------------------------------------------
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_HSCROLL = 0x0114;

struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};

// Every drawn control below is drawn disabled and takes no input while it (or a parent) is
// disabled, and is not drawn while hidden. A control whose subclass answers WM_PAINT itself
// (BeginPaint and EndPaint, never passing it on) shows that painting instead.

// ---- Buttons ("BUTTON") ---------------------------------------------------------------------------
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_TYPEMASK = 0xF;

constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_CLICK = 0x00F5;
constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;

constexpr WORD BN_CLICKED = 0;

// A click (the user's, or BM_CLICK) on a push button or check box sends WM_COMMAND BN_CLICKED to
// the parent; an automatic check box flips its check first. A group box is a frame with a title.

// ---- Statics ("STATIC") ---------------------------------------------------------------------------
constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD SS_BLACKFRAME = 0x7;
constexpr DWORD SS_GRAYFRAME = 0x8;
constexpr DWORD SS_WHITEFRAME = 0x9;
constexpr DWORD SS_ETCHEDFRAME = 0x12;
constexpr DWORD SS_TYPEMASK = 0x1F;
constexpr DWORD SS_NOTIFY = 0x100;

constexpr WORD STN_CLICKED = 0;

// Text is drawn as a read-only edit's is (WM_CTLCOLORSTATIC to the parent first); with SS_NOTIFY
// a click sends WM_COMMAND STN_CLICKED. The frames are drawn in their colour.

// ---- Combo boxes ("COMBOBOX") ---------------------------------------------------------------------
constexpr DWORD CBS_DROPDOWNLIST = 0x3;

constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr LRESULT CB_ERR = -1;

constexpr WORD CBN_SELCHANGE = 1;

// A drop-down list: items in the order added. A user's choice of another item selects it and
// sends WM_COMMAND CBN_SELCHANGE; CB_SETCURSEL sends nothing.

// ---- Trackbars ("msctls_trackbar32") --------------------------------------------------------------
constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
constexpr UINT TBM_SETTIC = WM_USER + 4;
constexpr UINT TBM_SETPOS = WM_USER + 5;
constexpr UINT TBM_SETRANGE = WM_USER + 6;

constexpr WORD TB_THUMBTRACK = 5;
constexpr WORD TB_ENDTRACK = 8;

// TBM_SETRANGE: the range in lParam (low word minimum, high word maximum); TBM_SETPOS clamps into
// it. A user's drag sends WM_HSCROLL to the parent (wParam TB_THUMBTRACK with the position in the
// high word for each move, then TB_ENDTRACK; lParam the trackbar).

// ---- Tab controls ("SysTabControl32") -------------------------------------------------------------
constexpr DWORD TCS_FORCELABELLEFT = 0x0020;

constexpr UINT TCM_GETITEMCOUNT = 0x1304;
constexpr UINT TCM_SETITEMA = 0x1306;
constexpr UINT TCM_INSERTITEMA = 0x1307;
constexpr UINT TCM_GETCURSEL = 0x130B;
constexpr UINT TCM_SETCURSEL = 0x130C;
constexpr UINT TCM_ADJUSTRECT = 0x1328;

constexpr UINT TCIF_TEXT = 0x0001;

struct TCITEMA {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    char* pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};

constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);

// A row of tabs above a display area. The first tab inserted becomes the current one;
// TCM_SETCURSEL returns the previous one and sends nothing. TCM_ADJUSTRECT turns the control's
// rectangle into the display area (wParam FALSE) or back (TRUE). A user's click on another tab
// selects it and sends WM_NOTIFY (NMHDR with TCN_SELCHANGE) to the parent.

// ---- List views ("SysListView32") ----------------------------------------------------------------
constexpr DWORD LVS_REPORT = 0x0001;

constexpr UINT LVM_GETITEMCOUNT = 0x1004;
constexpr UINT LVM_INSERTITEMA = 0x1007;
constexpr UINT LVM_DELETEALLITEMS = 0x1009;
constexpr UINT LVM_INSERTCOLUMNA = 0x101B;
constexpr UINT LVM_GETITEMTEXTA = 0x102D;
constexpr UINT LVM_SETITEMTEXTA = 0x102E;
constexpr UINT LVM_GETCOLUMNWIDTH = 0x101D;
constexpr UINT LVM_SETCOLUMNWIDTH = 0x101E;
constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = 0x1036;
constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = 0x1037;

constexpr DWORD LVS_EX_GRIDLINES = 0x0001;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x0020;

constexpr int LVSCW_AUTOSIZE = -1;

constexpr UINT LVCF_FMT = 0x0001;
constexpr UINT LVCF_WIDTH = 0x0002;
constexpr UINT LVCF_TEXT = 0x0004;
constexpr UINT LVCF_SUBITEM = 0x0008;
constexpr UINT LVIF_TEXT = 0x0001;

struct LVCOLUMNA {
    UINT mask;
    int fmt;
    int cx;
    char* pszText;
    int cchTextMax;
    int iSubItem;
};

struct LVITEMA {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    char* pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
};

// Report view: columns with their widths and titles, rows of texts (one per column). Inserting a
// row places its first text; the others are set by LVM_SETITEMTEXTA. LVM_GETITEMTEXTA copies a
// text (at most cchTextMax - 1 bytes) and returns its length. LVM_SETCOLUMNWIDTH sets a column's
// width (LOWORD of lParam), or with LVSCW_AUTOSIZE the width of its widest text; LVM_GETCOLUMNWIDTH
// returns it (0 for no such column).
