// Modal dialogs and the save dialog of the stand-in's own.
#include "platform/impl/scripted_calls.h"
#include "platform/impl/win_handles.h"
#include "platform/impl/window_internal.h"
#include "platform/impl/window_seams.h"
#include "platform/ui/ui_internal.h"
#include "platform/win_commdlg.h"
#include "platform/win_dialog.h"
#include "platform/win_file.h"
#include "platform/win_user.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

namespace {

// Guards g_ended and g_standing.
std::mutex g_modal_lock;
std::map<HWND, INT_PTR> g_ended;               // g_modal_lock; dialogs EndDialog ended, with their results
std::vector<std::pair<HWND, HWND>> g_standing; // g_modal_lock; (owner, modal) of the loops running

// Keeps the modal on the list of those standing for as long as its loop runs.
class Standing {
public:
    // Adds the (owner, modal) pair on construction, and the destructor erases every equal pair
    // from the list; copying is deleted so one scope owns the entry.
    Standing(HWND owner, HWND modal) : m_entry(owner, modal)
    {
        std::lock_guard lock(g_modal_lock);
        g_standing.push_back(m_entry);
    }
    ~Standing()
    {
        std::lock_guard lock(g_modal_lock);
        std::erase(g_standing, m_entry);
    }
    Standing(const Standing&) = delete;
    Standing& operator=(const Standing&) = delete;

private:
    std::pair<HWND, HWND> m_entry;
};

// The host keeps the modal's window above its owner's; hosts without the notion ignore it.
void stack_over(HWND modal, HWND owner)
{
    // If either window has no host window, nothing is done.
    SDL_Window* modal_host = window_sdl(modal);
    SDL_Window* owner_host = window_sdl(owner);
    if (modal_host && owner_host) SDL_SetWindowModalFor(modal_host, owner_host);
}

// With remove false it only peeks, which the loop does on each pass; with remove true the result
// is taken once, so it cannot be read again for a later dialog reusing the handle.
std::optional<INT_PTR> take_result(HWND dialog, bool remove)
{
    std::lock_guard lock(g_modal_lock);
    auto found = g_ended.find(dialog);
    if (found == g_ended.end()) return std::nullopt;
    INT_PTR result = found->second;
    if (remove) g_ended.erase(found);
    return result;
}

INT_PTR run_modal_loop(HWND dialog)
{
    MSG message{};
    // Runs until EndDialog has stored a result or the dialog window is gone.
    while (!take_result(dialog, false) && IsWindow(dialog)) {
        BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got <= 0) {
            // The caller's loop ends the program too.
            if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        // IsDialogMessageA sees each message first, so the dialog's keyboard handling takes effect
        // before normal dispatch.
        if (!IsDialogMessageA(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    // A loop left without EndDialog, through destruction, WM_QUIT or a GetMessageA error, returns
    // -1.
    return take_result(dialog, true).value_or(-1);
}

// ---- The save dialog ----

constexpr WORD k_save_dialog = 0xF100; // above the programs' own resource numbers
// Control ids that fill_save_dialog and save_dialog_procedure use to find the name label, name
// field and file list.
constexpr int k_name_label = 1090;
constexpr int k_name_field = 1152;
constexpr int k_file_list = 1120;

// A report-view file list above a label, a name field and two buttons; the buttons carry IDOK and
// IDCANCEL so the procedure's WM_COMMAND handling sees them.
constexpr DialogItemTemplate k_save_items[] = {
    {"SysListView32", "", k_file_list, WS_VISIBLE | WS_BORDER | LVS_REPORT, 0, 7, 7, 266, 120},
    {"STATIC", "File &name:", k_name_label, WS_VISIBLE | SS_LEFT, 0, 7, 136, 50, 10},
    {"EDIT", "", k_name_field, WS_VISIBLE | WS_BORDER | WS_TABSTOP, 0, 60, 134, 213, 12},
    {"BUTTON", "&Save", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 166, 156, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 223, 156, 50, 14},
};
constexpr DialogTemplate k_save_template{
    WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 280, 177, "Save As", "MS Shell Dlg", 8, k_save_items};

// Per thread; reset at the start of each GetSaveFileNameA and reported by CommDlgExtendedError.
thread_local DWORD t_dialog_error = 0;
// Records each GetSaveFileNameA call and holds queued answers; an answer of nullopt stands for the
// user cancelling.
ScriptedCalls<SaveDialogCall, std::optional<std::string>> g_save_calls;
// When set, the dialog is shown even without a window manager.
std::atomic<bool> g_save_dialog_shown{false};

std::vector<std::string> filter_texts(const char* filter)
{
    std::vector<std::string> texts;
    // Walks a list of NUL-separated texts ending at an empty text: "Text\0*.txt\0\0" gives
    // {"Text", "*.txt"}, and a null filter gives none.
    for (const char* text = filter; text && *text; text += std::strlen(text) + 1)
        texts.emplace_back(text);
    return texts;
}

std::string folder_path(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return name;
    // A separator is added only when the folder lacks one: "C:\saves" and "a.sav" give
    // "C:\saves\a.sav".
    return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

// The initial folder's files matching the chosen filter's patterns (separated by ';').
std::vector<std::string> matching_files(const OPENFILENAMEA& request)
{
    std::vector<std::string> filter = filter_texts(request.lpstrFilter);
    // nFilterIndex counts from 1, and 0 is taken as the first pair; pair 1 reads its pattern from
    // text 3. A filter too short for the pair lists no files.
    std::size_t pair = request.nFilterIndex ? request.nFilterIndex - 1 : 0;
    if (pair * 2 + 1 >= filter.size()) return {};
    std::string folder = request.lpstrInitialDir ? request.lpstrInitialDir : "";
    std::vector<std::string> files;
    std::string patterns = filter[pair * 2 + 1];
    // Every piece between semicolons is searched, the last included: "*.a;*.b" searches "*.a",
    // then "*.b", and start reaches 8, past the size 7, so the loop ends.
    for (std::size_t start = 0; start <= patterns.size();) {
        std::size_t end = std::min(patterns.find(';', start), patterns.size());
        WIN32_FIND_DATAA found{};
        HANDLE find =
            FindFirstFileA(folder_path(folder, patterns.substr(start, end - start)).c_str(), &found);
        for (BOOL more = find != INVALID_HANDLE_VALUE; more; more = FindNextFileA(find, &found))
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.emplace_back(found.cFileName);
        if (find != INVALID_HANDLE_VALUE) FindClose(find);
        start = end + 1;
    }
    return files;
}

// Carries the request in and the typed name out; it lives on ask_user's stack while the dialog
// holds its address in GWLP_USERDATA.
struct SaveDialog {
    const OPENFILENAMEA* request;
    std::string chosen;
};

void fill_save_dialog(HWND dialog, const OPENFILENAMEA& request)
{
    if (request.lpstrTitle) SetWindowTextA(dialog, request.lpstrTitle);
    SetDlgItemTextA(dialog, k_name_field, request.lpstrFile);
    // A single "Name" column, 440 wide.
    LVCOLUMNA column{LVCF_TEXT | LVCF_WIDTH, 0, 440, const_cast<char*>("Name"), 0, 0};
    SendDlgItemMessageA(dialog, k_file_list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    std::vector<std::string> files = matching_files(request);
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Rows go in at index i, so the list keeps the order the search found them in.
        LVITEMA item{LVIF_TEXT, static_cast<int>(i), 0, 0, 0, files[i].data(), 0, 0, 0, 0};
        SendDlgItemMessageA(dialog, k_file_list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
}

INT_PTR save_dialog_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Before WM_INITDIALOG stores the pointer this is null, so earlier messages fall through
    // unhandled.
    auto* state = reinterpret_cast<SaveDialog*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, GWLP_USERDATA, lparam);
        fill_save_dialog(dialog, *reinterpret_cast<SaveDialog*>(lparam)->request);
        return TRUE;
    }
    if (message != WM_COMMAND || !state) return FALSE;
    if (LOWORD(wparam) == IDOK) {
        char name[MAX_PATH] = {};
        GetDlgItemTextA(dialog, k_name_field, name, sizeof name);
        // With an empty name the dialog stays open; the name read is limited to MAX_PATH - 1
        // characters.
        if (!*name) return TRUE;
        state->chosen = name;
        EndDialog(dialog, IDOK);
    } else if (LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
    }
    return TRUE;
}

// The user's choice on a display; none on the headless drivers.
std::optional<std::string> ask_user(const OPENFILENAMEA& request)
{
    // Gives no answer when video cannot start, or when there is no window manager and the dialog
    // has not been turned on through seam_save_dialog_shown.
    if (!video_start() || !(video_has_window_manager() || g_save_dialog_shown)) return std::nullopt;
    resource_add_dialog(k_save_dialog, k_save_template);
    SaveDialog state{&request, {}};
    INT_PTR answer = DialogBoxParamA(nullptr, MAKEINTRESOURCEA(k_save_dialog), request.hwndOwner,
                                     save_dialog_procedure, reinterpret_cast<LPARAM>(&state));
    // Cancel, or a loop that ended without a result (-1), counts as no choice.
    if (answer != IDOK) return std::nullopt;
    return state.chosen;
}

// Records the call and takes the next scripted answer (none: not scripted).
std::optional<std::optional<std::string>> record_save_call(const OPENFILENAMEA& request)
{
    // FlagsEx is read only from a full-size struct; the smaller OPENFILENAME_SIZE_VERSION_400A
    // size does not reach it.
    bool extended = request.lStructSize == sizeof(OPENFILENAMEA);
    // The outer optional is empty when no answer is queued, which sends GetSaveFileNameA on to
    // ask_user.
    return g_save_calls.record(
        {request.lStructSize, request.hwndOwner, filter_texts(request.lpstrFilter), request.nFilterIndex,
         request.lpstrFile, request.lpstrInitialDir ? request.lpstrInitialDir : "",
         request.lpstrTitle ? request.lpstrTitle : "", request.Flags, extended ? request.FlagsEx : 0});
}

BOOL give_path(OPENFILENAMEA& request, const std::string& path)
{
    // The buffer needs room for the terminator: nMaxFile 10 takes a path of at most 9 characters.
    if (path.size() + 1 > request.nMaxFile) {
        t_dialog_error = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    window_copy_text(path, request.lpstrFile, static_cast<int>(request.nMaxFile));
    std::size_t slash = path.rfind('\\');
    std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.rfind('.');
    request.nFileOffset = static_cast<WORD>(name);
    // The extension offset follows the last dot in the name, else is the path's end:
    // "C:\d.x\a.sav" gives name 7, extension 9; in "C:\d.x\save" the dot lies before the name, so
    // extension is 11.
    request.nFileExtension =
        static_cast<WORD>(dot == std::string::npos || dot < name ? path.size() : dot + 1);
    if (request.lpstrFileTitle)
        window_copy_text(path.substr(name), request.lpstrFileTitle, static_cast<int>(request.nMaxFileTitle));
    return TRUE;
}

} // namespace

// ---- Modal dialogs --------------------------------------------------------------------------

INT_PTR DialogBoxParamA(HINSTANCE instance, const char* name, HWND owner, DLGPROC procedure, LPARAM param)
{
    // A child (a page, a control) does not own a modal dialog: its top-level window does, and
    // that whole window waits.
    owner = window_top_level_of(owner);
    HWND dialog = CreateDialogParamA(instance, name, owner, procedure, param);
    if (!dialog) return -1;
    // An owner that was already disabled is left disabled afterwards, since only an owner this
    // call disabled is enabled again.
    bool owner_enabled = owner && IsWindowEnabled(owner);
    if (owner_enabled) EnableWindow(owner, FALSE);
    INT_PTR result = -1;
    {
        // Scoped to the loop, so the pair leaves the list before the owner is enabled again.
        Standing standing(owner, dialog);
        stack_over(dialog, owner);
        // A dialog that ended during WM_INITDIALOG is never shown, and the loop below returns its
        // result at once.
        if (!take_result(dialog, false)) ShowWindow(dialog, SW_SHOW);
        result = run_modal_loop(dialog);
    }
    if (owner_enabled) EnableWindow(owner, TRUE);
    // Destroyed here unless it is already gone.
    if (IsWindow(dialog)) DestroyWindow(dialog);
    return result;
}

HWND ui_modal_over(HWND window)
{
    std::lock_guard lock(g_modal_lock);
    HWND modal = nullptr;
    // Each modal stands over one window, so the walk is at most as long as the list.
    for (std::size_t depth = 0; window && depth < g_standing.size(); ++depth) {
        // Searching from the back picks the latest modal over a window. Starting at A with (A, B)
        // and (B, C) standing, the walk goes to B, then C, and returns C; a window with none over
        // it gives null.
        auto entry = std::find_if(g_standing.rbegin(), g_standing.rend(),
                                  [window](const auto& standing) { return standing.first == window; });
        window = entry == g_standing.rend() ? nullptr : entry->second;
        if (window) modal = window;
    }
    return modal;
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    const UiClass* row = ui_class_of(dialog);
    // Only windows of the dialog class can be ended.
    if (!row || row->procedure != ui_dialog_procedure) return win_fail(ERROR_INVALID_WINDOW_HANDLE);
    std::lock_guard lock(g_modal_lock);
    // A second EndDialog before the loop takes the result replaces the first result.
    g_ended[dialog] = result;
    // Wakes the dialog's loop, which may be waiting.
    PostMessageA(dialog, WM_NULL, 0, 0);
    return TRUE;
}

// ---- The save dialog ------------------------------------------------------------------------

BOOL GetSaveFileNameA(OPENFILENAMEA* request)
{
    t_dialog_error = 0;
    // Both the older smaller size and the full size are accepted.
    if (!request || (request->lStructSize != OPENFILENAME_SIZE_VERSION_400A &&
                     request->lStructSize != sizeof(OPENFILENAMEA))) {
        t_dialog_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!request->lpstrFile || request->nMaxFile == 0) {
        t_dialog_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    auto scripted = record_save_call(*request);
    // A queued answer wins over the real dialog, and a queued nullopt cancels without showing
    // anything.
    std::optional<std::string> chosen = scripted ? *scripted : ask_user(*request);
    // A cancel returns FALSE with the error left at 0.
    if (!chosen) return FALSE;
    // A name holding a backslash or colon is used as given: "a.sav" with initial folder "C:\saves"
    // becomes "C:\saves\a.sav", while "D:x.sav" is kept as it is.
    bool has_folder = chosen->find_first_of("\\:") != std::string::npos;
    std::string folder = request->lpstrInitialDir && !has_folder ? request->lpstrInitialDir : "";
    return give_path(*request, folder_path(folder, *chosen));
}

DWORD CommDlgExtendedError()
{
    // Reports the error of this thread's last GetSaveFileNameA.
    return t_dialog_error;
}

// ---- Seams ----------------------------------------------------------------------------------

void seam_save_dialog_answer(std::optional<std::string> path)
{
    // Queues one answer for the next GetSaveFileNameA; nullopt makes it cancel.
    g_save_calls.script(std::move(path));
}

std::vector<SaveDialogCall> seam_save_dialogs()
{
    // Returns the record of calls so far.
    return g_save_calls.calls();
}

void seam_save_dialogs_clear()
{
    // Clears what g_save_calls holds.
    g_save_calls.clear();
}

void seam_save_dialog_shown(bool on)
{
    // Forces the dialog to be shown even when there is no window manager.
    g_save_dialog_shown = on;
}
