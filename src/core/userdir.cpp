/*
 * Finds the per-user folder by the running system's road (a local "user\<name>\" folder, the Saved
 * Games folder, the path library or a profile folder derived from the desktop, or the 9x folder
 * under "corvan"), then appends "kro_win\". sys_lock_user_folder runs sys_prepare_user_folder,
 * which makes and narrows that folder, then opens and locks the lock file; any failure leaves a
 * readable reason in g_user_folder_refusal. Paths are built with path_set and path_append, which
 * refuse a path rather than cut it at MAX_PATH. The library and the lock handle stay in globals
 * until sys_free_pathkit and sys_unlock_user_folder release them.
 */
#include "core/userdir.h"

#include "core/file.h"
#include "core/text.h"
#include "platform/win_file.h"

#include <cstdio>
#include <cstring>

std::uint8_t g_user_profile_here = 0;
HMODULE g_pathkit_module = nullptr;
HANDLE g_user_folder_lock = INVALID_HANDLE_VALUE;
std::string g_user_folder_refusal;

namespace {

// The in/out size given to GetUserNameA; sys_user_folder declares its buffer with this same size,
// so the call cannot write past it.
constexpr DWORD k_user_name_size = 257;
constexpr char k_lock_name[] = "kro_win.lock";

// Appends when the whole text fits in a MAX_PATH buffer; a cut path would name another folder.
bool path_append(char* out, const char* text)
{
    std::size_t used = std::strlen(out);
    std::size_t length = std::strlen(text);
    // >= because the terminator needs a byte as well: with 200 bytes used, a 59-byte text gives
    // 259 and fits, while a 60-byte text gives 260 and is refused.
    if (used + length >= MAX_PATH) return false;
    std::memcpy(out + used, text, length + 1);
    return true;
}

bool path_set(char* out, const char* first, const char* second = "", const char* third = "")
{
    // Starting empty makes the first append write from the start; on failure the buffer is emptied
    // again, so a half-built path never leaves here.
    out[0] = '\0';
    if (path_append(out, first) && path_append(out, second) && path_append(out, third)) return true;
    out[0] = '\0';
    return false;
}

void user_name(char* out)
{
    DWORD size = k_user_name_size;
    // A failed lookup leaves an empty name, which the roads then join into their paths as it
    // stands.
    if (!GetUserNameA(out, &size)) out[0] = '\0';
}

// Cuts the text at its last single-byte backslash; false when it has none.
bool cut_last_component(char* path)
{
    // sys_find_last_char skips trail bytes, so a 0x5C second byte of a double-byte character is
    // never taken as a separator.
    char* last = const_cast<char*>(sys_find_last_char(path, '\\'));
    if (!last) return false;
    *last = '\0';
    return true;
}

using GetKnownFolderPath = HRESULT (*)(const KNOWNFOLDERID&, DWORD, HANDLE, WCHAR**);
using GetUserPath = BOOL (*)(const char* user_name, char* out);

int path_from_pathkit_library(char* out, const char* program_path, const char* user_name)
{
    char folder[MAX_PATH];
    if (!path_set(folder, program_path)) return -1;
    HMODULE library = nullptr;
    // Each pass cuts one component before trying, so the first candidate is the program's own
    // folder (the exe name cut off), then each parent in turn, until a load succeeds or no
    // backslash is left.
    while (!library && cut_last_component(folder)) {
        char candidate[MAX_PATH];
        if (path_set(candidate, folder, "\\pathkit.dll")) library = LoadLibraryA(candidate);
    }
    if (!library) return -1;
    auto get_user_path = reinterpret_cast<GetUserPath>(GetProcAddress(library, "GetUserPath"));
    if (get_user_path) {
        char profile[MAX_PATH] = {};
        if (get_user_path(user_name, profile)) {
            // The library's output is forced to end inside the buffer before it is read as text.
            profile[MAX_PATH - 1] = '\0';
            if (path_set(out, profile, "\\Application Data\\CORVAN\\")) {
                // Kept loaded only on success, until sys_free_pathkit.
                g_pathkit_module = library;
                return 0;
            }
        }
    }
    FreeLibrary(library);
    return -1;
}

// The profile folder is the desktop's parent's parent's sibling named after the user.
int path_from_desktop(char* out, const char* user_name)
{
    IMalloc* allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator)) || !allocator) return -1;
    ITEMIDLIST* list = nullptr;
    char desktop[MAX_PATH] = {};
    bool found = SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &list)) &&
                 SHGetPathFromIDListA(list, desktop);
    if (list) allocator->Free(list);
    allocator->Release();
    // Two cuts climb from the desktop to the folder holding the profiles:
    // "C:\Profiles\name\Desktop" becomes "C:\Profiles", and the tail then adds
    // "\<user>\Application Data\CORVAN\".
    if (!found || !cut_last_component(desktop) || !cut_last_component(desktop)) return -1;
    char tail[MAX_PATH];
    if (!path_set(tail, "\\", user_name, "\\Application Data\\CORVAN\\")) return -1;
    return path_set(out, desktop, tail) ? 1 : -1;
}

bool create_folder(const char* path, bool private_folder)
{
    // An empty path, or a name where anything already stands, counts as done.
    if (!path[0] || GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) return true;
    return (private_folder ? folder_create_private(path) : CreateDirectoryA(path, nullptr)) != FALSE;
}

void create_dirs(const char* path, bool folder_only, bool private_folders)
{
    char work[MAX_PATH];
    // A path too long for the work buffer makes nothing, rather than a cut path.
    if (std::strlen(path) >= MAX_PATH) return;
    sys_copy_string(work, path, sizeof work);
    path_to_backslashes(work);
    if (folder_only) {
        char* last = const_cast<char*>(sys_find_last_char(work, '\\'));
        if (!last) return;
        // The trailing backslash is kept, so the loop below makes the last folder too.
        last[1] = '\0';
    }
    // Each single-byte backslash ends a prefix that is made in turn, outermost first; at a lead
    // byte its trail byte is skipped, and a lead byte before the terminator ends the walk.
    for (char* at = work; *at; ++at) {
        if (sys_is_lead_byte(*at)) {
            if (!*++at) break;
            continue;
        }
        if (*at != '\\') continue;
        *at = '\0';
        create_folder(work, private_folders);
        *at = '\\';
    }
    // Makes the last component when the path does not end in '\'; otherwise that folder was
    // already made above and this returns at once.
    create_folder(work, private_folders);
}

HRESULT refuse(HRESULT result, const char* what, const std::string& path, const char* why)
{
    // Reads as, for example: the lock file "<path>" is held by another game.
    g_user_folder_refusal = std::string(what) + " \"" + host_display_path(path.c_str()) + "\" " + why;
    return result;
}

// What stands at the name when it could not be opened as the lock: a link, a folder, a FIFO, a
// socket or a device is never a lock; otherwise the open itself failed.
const char* unopened_lock_reason(const std::string& path)
{
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return "cannot be made";
    FindClose(search);
    constexpr DWORD k_not_plain =
        FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;
    // A reparse point covers links and junctions.
    return (found.dwFileAttributes & k_not_plain) ? "is not a regular file" : "cannot be opened";
}

} // namespace

void sys_user_folder(char* out)
{
    char user[k_user_name_size];
    user_name(user);
    // This road consults no system folder and gives a path relative to the working folder.
    if (g_user_profile_here) {
        path_set(out, "user\\", user, "\\");
        return;
    }
    if (sys_app_data_folder(out, user) < 0) out[0] = '\0';
}

std::string sys_user_file_path(const char* name)
{
    char folder[MAX_PATH];
    sys_user_folder(folder);
    return std::string(folder) + name;
}

HRESULT sys_prepare_user_folder()
{
    g_user_folder_refusal.clear();
    char folder[MAX_PATH];
    sys_user_folder(folder);
    if (!folder[0]) return S_OK;
    // The user folder ends with '\', so with folder_only its whole path is made, each new folder
    // private.
    create_dirs(folder, true, true);
    if (folder_make_private(folder)) return S_OK;
    // Read straight after the failed call, before any other call can overwrite the error.
    const DWORD error = GetLastError();
    const bool missing = error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND;
    return refuse(E_ACCESSDENIED, "the user folder", folder,
                  missing ? "cannot be made; nothing is written there"
                          : "is not the user's own; nothing is written there");
}

HRESULT sys_lock_user_folder(std::span<const char* const> own_names)
{
    // Releases a lock already held, so locking again never leaks the old handle.
    sys_unlock_user_folder();
    if (HRESULT hr = sys_prepare_user_folder(); FAILED(hr)) return hr;
    char folder[MAX_PATH];
    sys_user_folder(folder);
    // Read access is all a lock needs; nothing is ever written through this handle. A link at
    // the name would make the open create its target wherever it points.
    std::string path = std::string(folder) + k_lock_name;
    // OPEN_ALWAYS makes the file when missing; the share modes let other opens succeed, since
    // exclusivity comes from file_try_lock alone.
    HANDLE lock = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (lock == INVALID_HANDLE_VALUE)
        return refuse(E_FAIL, "the lock file", path, unopened_lock_reason(path));
    // Another user's file would let that user hold the lock for as long as they like.
    const char* problem = !file_is_owned_by_user(lock) ? "is not the user's own"
                          : !file_try_lock(lock)       ? "is held by another game"
                                                       : nullptr;
    if (problem) {
        CloseHandle(lock);
        return refuse(E_FAIL, "the lock file", path, problem);
    }
    g_user_folder_lock = lock;
    // Leftovers are removed only once the lock is held.
    file_remove_leftovers(folder, own_names);
    return S_OK;
}

void sys_unlock_user_folder()
{
    if (g_user_folder_lock == INVALID_HANDLE_VALUE) return;
    CloseHandle(g_user_folder_lock);
    g_user_folder_lock = INVALID_HANDLE_VALUE;
}

int sys_app_data_folder(char* out, const char* user_name)
{
    OSVERSIONINFOEXA version{};
    version.dwOSVersionInfoSize = sizeof version;
    char program[MAX_PATH] = {};
    if (!GetVersionExA(&version)) return -1;
    DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    // A failed or truncated module path counts as empty: the 9x road then finds no folder, and the
    // NT 4/5 road can only succeed through the desktop.
    if (length == 0 || length >= MAX_PATH) program[0] = '\0';
    return sys_app_data_folder_of(version, program, out, user_name);
}

int sys_app_data_folder_of(const OSVERSIONINFOEXA& version, const char* program_path, char* out,
                           const char* user_name)
{
    // Stays -1 for any platform none of the branches matches.
    int road = -1;
    bool nt = version.dwPlatformId == VER_PLATFORM_WIN32_NT;
    if (nt && version.dwMajorVersion >= 6)
        road = sys_path_saved_games(out);
    else if (nt && version.dwMajorVersion >= 4)
        road = sys_path_from_pathkit(out, program_path, user_name);
    else if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS)
        road = sys_path_9x(out, program_path, user_name);
    if (road < 0) return -1;
    // 0 whichever road succeeded, the desktop fallback's 1 included.
    return path_append(out, "kro_win\\") ? 0 : -1;
}

int sys_path_saved_games(char* out)
{
    HMODULE shell = LoadLibraryA("shell32.dll");
    if (!shell) return -1;
    int result = -1;
    WCHAR* wide = nullptr;
    auto get_folder = reinterpret_cast<GetKnownFolderPath>(GetProcAddress(shell, "SHGetKnownFolderPath"));
    if (get_folder && SUCCEEDED(get_folder(FOLDERID_SavedGames, 0, nullptr, &wide))) {
        char folder[256];
        // A path too long for these 256 bytes fails the conversion with 0 rather than being cut.
        if (WideCharToMultiByte(CP_ACP, 0, wide, -1, folder, sizeof folder, nullptr, nullptr) > 0 &&
            path_set(out, folder, "\\CORVAN\\"))
            result = 0;
    }
    // Run on every way out: the known-folder buffer must be freed this way, and a null pointer is
    // allowed.
    CoTaskMemFree(wide);
    FreeLibrary(shell);
    return result;
}

int sys_path_from_pathkit(char* out, const char* program_path, const char* user_name)
{
    if (path_from_pathkit_library(out, program_path, user_name) == 0) return 0;
    return path_from_desktop(out, user_name);
}

int sys_path_9x(char* out, const char* program_path, const char* user_name)
{
    char folder[MAX_PATH];
    if (!path_set(folder, program_path)) return -1;
    for (;;) {
        const char* last = sys_find_last_char(folder, '\\');
        if (!last) return -1;
        // Tests the innermost remaining component, case-insensitively by prefix:
        // "C:\Games\Corvan\bin\kro.exe" tests "\kro.exe" and "\bin", cutting each, then stops at
        // "\Corvan", giving "C:\Games\Corvan\USERS\<user>\".
        if (sys_prefix_compare_nocase(last, "\\corvan") == 0) break;
        cut_last_component(folder);
    }
    // An empty user name leaves "\USERS\" alone rather than doubling the backslash.
    const char* separator = user_name[0] ? "\\" : "";
    char tail[MAX_PATH];
    if (!path_set(tail, "\\USERS\\", user_name, separator)) return -1;
    return path_set(out, folder, tail) ? 0 : -1;
}

void sys_free_pathkit()
{
    if (!g_pathkit_module) return;
    FreeLibrary(g_pathkit_module);
    g_pathkit_module = nullptr;
}

void sys_chdir_to_exe()
{
    char folder[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    char* last = const_cast<char*>(sys_find_last_char(folder, '\\'));
    if (!last) return;
    // When the only backslash is the first byte it is kept, so the root "\" remains rather than an
    // empty string.
    last[last == folder ? 1 : 0] = '\0';
    SetCurrentDirectoryA(folder);
}

void path_create_dirs(const char* path, bool folder_only)
{
    create_dirs(path, folder_only, false);
}

HRESULT sys_read_registry_dword(HKEY key, DWORD* out)
{
    if (!key) return S_OK;
    DWORD type = 0;
    DWORD size = sizeof(DWORD);
    // Any value type of at most four bytes is read into out; a larger value fails the query and
    // gives E_FAIL.
    LSTATUS status =
        RegQueryValueExA(key, "LoadDebugRuntime", nullptr, &type, reinterpret_cast<BYTE*>(out), &size);
    return status == ERROR_SUCCESS ? S_OK : E_FAIL;
}
