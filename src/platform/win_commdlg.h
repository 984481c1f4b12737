// The common save dialog, as the programs call it.
#pragma once

#include "platform/win_window.h"

using LPOFNHOOKPROC = UINT_PTR (*)(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

struct OPENFILENAMEA {
    DWORD lStructSize; // the plain size (OPENFILENAME_SIZE_VERSION_400A) or sizeof(OPENFILENAMEA)
    HWND hwndOwner;
    HINSTANCE hInstance;
    const char* lpstrFilter; // pairs of name and pattern(s) separated by ';', ending in an empty text
    char* lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex; // 1-based
    char* lpstrFile;    // in: the proposed name; out: the chosen path
    DWORD nMaxFile;
    char* lpstrFileTitle;
    DWORD nMaxFileTitle;
    const char* lpstrInitialDir;
    const char* lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    const char* lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    const char* lpTemplateName;
    // The extended size only.
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};
constexpr DWORD OPENFILENAME_SIZE_VERSION_400A = 136;
static_assert(sizeof(OPENFILENAMEA) == 152);

constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_NOTESTFILECREATE = 0x00010000;
constexpr DWORD OFN_NONETWORKBUTTON = 0x00020000;
constexpr DWORD OFN_LONGNAMES = 0x00200000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;
constexpr DWORD OFN_EX_NOPLACESBAR = 0x00000001;

constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// A modal dialog of the stand-in's own: the title, the initial folder's files that match the
// chosen filter's pattern, the file-name field holding the proposed name, Save and Cancel. Save
// gives TRUE with the chosen path in the program's form in lpstrFile (a name without a folder is
// taken in the initial folder). Cancel gives FALSE with CommDlgExtendedError 0; a wrong structure
// size or a missing buffer FALSE with CDERR_STRUCTSIZE or CDERR_INITIALIZATION; a path longer
// than nMaxFile FALSE with FNERR_BUFFERTOOSMALL. Without a display it cancels.
BOOL GetSaveFileNameA(OPENFILENAMEA* request);
// Why the last common dialog call of the thread failed; 0 when it was cancelled or succeeded.
DWORD CommDlgExtendedError();
