// Message boxes, as the programs call them.
#pragma once

#include "platform/win_window.h"

// Buttons (the low four bits of the type) and icons.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// A modal message box when a real display is present (owned by the owner window when it is one
// of the program's); closing it answers as its Cancel (or No) button would. Without a display
// (none at all, or SDL's dummy or offscreen driver, as in tests) the text goes to standard
// error and the first button answers, so no run can hang on a dialog nobody sees. The texts
// are Shift-JIS. Tests script the answers (platform/impl/window_seams.h).
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// ---- The clipboard ----------------------------------------------------------------------------
constexpr UINT CF_TEXT = 1;
constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;
// Opened by one window (or the thread, for null) at a time; FALSE with ERROR_ACCESS_DENIED while
// another has it open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Forgets what the clipboard holds (its blocks freed); needs the clipboard open.
BOOL EmptyClipboard();
// CF_TEXT only: the clipboard takes the block (Shift-JIS text up to its terminator), and the text
// goes to the host's clipboard as UTF-8. Returns the block; null when the clipboard is not open.
HANDLE SetClipboardData(UINT format, HANDLE block);
// CF_TEXT: the block set last, or the host's clipboard text in Shift-JIS (a block the clipboard
// keeps); null when the clipboard is not open or holds no text.
HANDLE GetClipboardData(UINT format);

// ---- Keyboard hooks -------------------------------------------------------------------------------
using HHOOK = struct HookTag*;
using HOOKPROC = LRESULT (*)(int code, WPARAM wparam, LPARAM lparam);
constexpr int WH_KEYBOARD = 2;
constexpr int HC_ACTION = 0;
// WH_KEYBOARD only (else null with ERROR_INVALID_PARAMETER). The host offers no system-wide
// hook: the program's hooks, newest first, get HC_ACTION with the virtual key and the key
// message's flags for every key event of the program before it becomes a key message
// (keybd_event's included); a non-zero result swallows the event.
HHOOK SetWindowsHookExA(int kind, HOOKPROC procedure, HINSTANCE instance, DWORD thread);
// From inside a hook: passes the event on to the next older hook (whatever handle is given, as on
// the platform); 0 after the last.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wparam, LPARAM lparam);
BOOL UnhookWindowsHookEx(HHOOK hook);
