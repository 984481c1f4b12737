/*
 * Emulates platform shell, library, text-conversion, registry and version calls on the host.
 * LoadLibraryA resolves a name first against registered built-in export tables, then through
 * dlopen. It records each distinct module once in g_libraries under g_library_lock, and the
 * HMODULE it returns is that list node's address, which GetProcAddress and FreeLibrary look up
 * again. Text calls convert between UTF-16 and the program's code page by way of UTF-8 and the
 * sjis helpers. ShellExecuteA offers each call to g_shell_calls before opening anything with
 * xdg-open, and the version calls serve blocks registered by seam_set_file_version.
 */
#include "platform/win_shell.h"

#include "platform/impl/host_folders.h"

#include "platform/impl/host_path.h"
#include "platform/impl/library_internal.h"
#include "platform/impl/scripted_calls.h"
#include "platform/impl/sjis.h"
#include "platform/impl/test_seams.h"
#include "platform/impl/win_handles.h"
#include "platform/win_window.h"

#include "platform/impl/win_window_sdl.h"
#include "platform/impl/window_internal.h"

#include <dlfcn.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Compared byte for byte by SHGetKnownFolderPath; it is the only known-folder id that call
// resolves.
const KNOWNFOLDERID FOLDERID_SavedGames = {
    0x4C5C32FF, 0xBB9D, 0x43B0, {0xB5, 0xB4, 0x2D, 0x72, 0xE5, 0x4E, 0xAA, 0xA4}};

namespace {

constexpr HRESULT k_hresult_file_not_found = make_hresult(0x80070002);
constexpr HRESULT k_hresult_no_translation = make_hresult(0x80070459);

// One registered export table: the library name it answers to and each export's name with its
// function, searched in order by GetProcAddress.
struct Builtin {
    std::string name;
    std::vector<std::pair<std::string, FARPROC>> exports;
};

// A loaded library: either one of the platform's own or a host shared object.
struct LoadedLibrary {
    // An entry made by LoadLibraryA has exactly one of builtin and shared_object set;
    // library_module_handle sets builtin only.
    const Builtin* builtin = nullptr;
    void* shared_object = nullptr;
    // Counts loads not yet matched by FreeLibrary; the entry is erased when it reaches zero.
    int references = 0;
};

// Guards g_builtins and g_libraries; every function here that reads or changes either list holds
// it.
std::mutex g_library_lock;
// A std::list, so the Builtin pointers kept in LoadedLibrary stay valid while other tables are
// added or removed.
std::list<Builtin> g_builtins;
std::list<LoadedLibrary> g_libraries;

// Folds ASCII letters only; any other byte, including multibyte text, must match exactly.
char fold_ascii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equal_nocase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold_ascii(a[i]) != fold_ascii(b[i])) return false;
    return true;
}

// Text after the last backslash or slash, e.g. C:\game\shell32.dll gives shell32.dll; the whole
// string when neither appears.
std::string_view file_name_of(std::string_view path)
{
    std::size_t cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

bool has_folder(std::string_view path)
{
    return path.find_first_of("\\/") != std::string_view::npos;
}

std::u16string utf16_from_utf8(std::string_view text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        // The lead byte sets the count of continuation bytes, e.g. E3 81 82: extra 2, code 0x3,
        // then 0xC1, then 0x3042, one UTF-16 unit.
        int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
        char32_t code = extra ? byte & (0x3F >> extra) : byte;
        for (int k = 1; k <= extra && i + k < text.size(); ++k)
            code = (code << 6) | (text[i + k] & 0x3F);
        i += 1 + extra;
        // Splits into a surrogate pair, e.g. U+1F600 minus 0x10000 is 0xF600, giving 0xD800+0x3D =
        // 0xD83D and 0xDC00+0x200 = 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

// Empty for a lone surrogate, which no code page can express.
std::optional<std::string> utf8_from_utf16(std::u16string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        // A high surrogate followed by a low one joins into one code point; any other surrogate
        // ends the conversion with nullopt.
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (code >= 0xD800 && code < 0xE000)
            return std::nullopt;
        // Encodes in one to four bytes by range: below 0x80, below 0x800, below 0x10000, and
        // above.
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

// What an ITEMIDLIST from SHGetSpecialFolderLocation points to: a NUL-terminated path within
// MAX_PATH bytes in a CoTaskMemAlloc block.
struct ITEMIDLIST_DATA {
    char path[MAX_PATH];
};

// One shared object handed out by SHGetMalloc: AddRef and Release do nothing but return 1, and
// blocks go through CoTaskMemAlloc and CoTaskMemFree, so memory from the shell calls here can be
// freed through it.
class ShellAllocator final : public IMalloc {
public:
    DWORD AddRef() override { return 1; }
    DWORD Release() override { return 1; }
    void* Alloc(SIZE_T size) override { return CoTaskMemAlloc(size); }
    void Free(void* block) override { CoTaskMemFree(block); }
};

ShellAllocator g_shell_allocator;

// Lets functions of any signature sit in an export table; the caller of GetProcAddress casts the
// FARPROC back.
template <class F> FARPROC as_export(F* function)
{
    return reinterpret_cast<FARPROC>(function);
}

// Fills g_builtins on the first LoadLibraryA or library_module_handle call; call_once keeps
// concurrent first calls from registering the tables twice.
void register_builtins_once()
{
    static std::once_flag once;
    std::call_once(once, [] {
        library_register_builtin("shell32.dll",
                                 {{"SHGetKnownFolderPath", as_export(&SHGetKnownFolderPath)},
                                  {"SHGetSpecialFolderLocation", as_export(&SHGetSpecialFolderLocation)},
                                  {"SHGetPathFromIDListA", as_export(&SHGetPathFromIDListA)},
                                  {"SHGetMalloc", as_export(&SHGetMalloc)}});
        library_register_builtin("kernel32.dll",
                                 {{"GlobalMemoryStatusEx", as_export(&GlobalMemoryStatusEx)}});
        // What a program looks up at run time because older systems lack it.
        library_register_builtin("user32.dll",
                                 {{"UpdateLayeredWindow", as_export(&UpdateLayeredWindow)},
                                  {"SetLayeredWindowAttributes", as_export(&SetLayeredWindowAttributes)}});
    });
}

// A registered name without a folder matches the file part of the request, so
// C:\Windows\system32\KERNEL32.DLL finds kernel32.dll; one with a folder must match the whole
// request. The first match in registration order wins.
const Builtin* find_builtin(std::string_view name)
{
    for (const Builtin& builtin : g_builtins) {
        bool by_name = !has_folder(builtin.name) && equal_nocase(builtin.name, file_name_of(name));
        if (by_name || equal_nocase(builtin.name, name)) return &builtin;
    }
    return nullptr;
}

// The host's shared object for a library name without a folder.
std::string host_library_name(const char* name)
{
    // Maps platform library names to a host shared object; any other bare name reaches dlopen
    // unchanged and is found by the host's library search.
    static constexpr std::pair<const char*, const char*> k_host_libraries[] = {
        {"vorbisfile.dll", "libvorbisfile.so.3"}};
    for (const auto& [platform, host] : k_host_libraries)
        if (equal_nocase(platform, name)) return host;
    return name;
}

// An HMODULE is the address of its list node; comparing against each node makes an unknown or
// freed handle yield null instead of being dereferenced.
LoadedLibrary* find_loaded(HMODULE module)
{
    for (LoadedLibrary& library : g_libraries)
        if (reinterpret_cast<HMODULE>(&library) == module) return &library;
    return nullptr;
}

bool is_predefined(HKEY key)
{
    // Accepts only 0x80000000 through 0x80000006 held sign-extended, as a LONG cast to a pointer
    // is; the zero-extended form on a 64-bit host does not count.
    auto value = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(key));
    return reinterpret_cast<std::intptr_t>(key) == static_cast<std::intptr_t>(LONG(value)) &&
           value >= 0x80000000 && value <= 0x80000006;
}

} // namespace

// Takes the effective user's password-entry name, else USER from the environment. A null or short
// buffer gets the needed size with the NUL, e.g. 4 for abc, and ERROR_INSUFFICIENT_BUFFER; on
// success *size also counts the NUL.
BOOL GetUserNameA(char* buffer, DWORD* size)
{
    if (!size) return win_fail(ERROR_INVALID_PARAMETER);
    const passwd* entry = getpwuid(geteuid());
    const char* name = entry && entry->pw_name ? entry->pw_name : std::getenv("USER");
    if (!name) return win_fail(ERROR_FILE_NOT_FOUND);
    auto converted = host_path_to_windows(name);
    if (!converted) return win_fail(ERROR_NO_UNICODE_TRANSLATION);
    DWORD needed = static_cast<DWORD>(converted->size() + 1);
    if (!buffer || *size < needed) {
        *size = needed;
        return win_fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, converted->c_str(), needed);
    *size = needed;
    return TRUE;
}

// Resolves host_data_home with slashes turned to backslashes, as UTF-16 in a CoTaskMemAlloc block
// the caller frees; *path stays null on every failure.
HRESULT SHGetKnownFolderPath(const KNOWNFOLDERID& id, DWORD, HANDLE, WCHAR** path)
{
    if (!path) return E_INVALIDARG;
    *path = nullptr;
    if (std::memcmp(&id, &FOLDERID_SavedGames, sizeof id) != 0) return k_hresult_file_not_found;
    auto folder = host_data_home();
    if (!folder) return k_hresult_file_not_found;
    std::string windows = *folder;
    for (char& c : windows)
        if (c == '/') c = '\\';
    std::u16string wide = utf16_from_utf8(windows);
    auto* text = static_cast<WCHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
    if (!text) return E_OUTOFMEMORY;
    std::memcpy(text, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    *path = text;
    return S_OK;
}

void* CoTaskMemAlloc(SIZE_T size)
{
    // malloc(0) may return null, which callers here read as out of memory, so a zero request gets
    // one byte.
    return std::malloc(size ? size : 1);
}
void CoTaskMemFree(void* block)
{
    std::free(block);
}

int WideCharToMultiByte(UINT code_page, DWORD, const WCHAR* wide, int wide_count, char* out, int out_size,
                        const char*, BOOL* used_default)
{
    // Serves only the ANSI code page. Text goes UTF-16 to UTF-8 to utf8_to_sjis, and a character
    // without a mapping fails the whole call instead of taking a default character.
    if (code_page != CP_ACP || !wide || wide_count == 0 || out_size < 0)
        return win_fail(ERROR_INVALID_PARAMETER), 0;
    std::size_t length = 0;
    // A negative count means NUL-terminated, and the NUL is counted too, e.g. ab followed by NUL
    // gives length 3, so the NUL is converted and included in the result.
    if (wide_count < 0)
        while (wide[length++]) {
        }
    else
        length = static_cast<std::size_t>(wide_count);
    auto utf8 = utf8_from_utf16(std::u16string_view(wide, length));
    auto text = utf8 ? utf8_to_sjis(*utf8) : std::nullopt;
    if (!text) {
        // Only valid UTF-16 without a code-page form is reported; a lone surrogate fails without a
        // report.
        if (utf8) host_path_report_refused(*utf8);
        return win_fail(ERROR_NO_UNICODE_TRANSLATION), 0;
    }
    if (used_default) *used_default = FALSE;
    // An output size of zero asks only for the needed byte count; nothing is written.
    if (out_size == 0) return static_cast<int>(text->size());
    if (text->size() > static_cast<std::size_t>(out_size)) return win_fail(ERROR_INSUFFICIENT_BUFFER), 0;
    std::memcpy(out, text->data(), text->size());
    return static_cast<int>(text->size());
}

int MultiByteToWideChar(UINT code_page, DWORD, const char* text, int text_count, WCHAR* out, int out_size)
{
    if (code_page != CP_ACP || !text || text_count == 0 || out_size < 0)
        return win_fail(ERROR_INVALID_PARAMETER), 0;
    // As in WideCharToMultiByte, a negative count includes the terminating NUL; the result counts
    // UTF-16 units, not characters.
    const std::size_t length = text_count < 0 ? std::strlen(text) + 1 : static_cast<std::size_t>(text_count);
    const std::u16string wide = utf16_from_utf8(sjis_to_utf8(std::string_view(text, length)));
    if (out_size == 0) return static_cast<int>(wide.size());
    if (wide.size() > static_cast<std::size_t>(out_size)) return win_fail(ERROR_INSUFFICIENT_BUFFER), 0;
    std::memcpy(out, wide.data(), wide.size() * sizeof(WCHAR));
    return static_cast<int>(wide.size());
}

HRESULT SHGetSpecialFolderLocation(HWND, int folder, ITEMIDLIST** list)
{
    if (!list) return E_INVALIDARG;
    *list = nullptr;
    // Only the desktop resolves, from the XDG desktop folder as a Windows path; a path of MAX_PATH
    // bytes or more fails with E_FAIL, as ITEMIDLIST_DATA could not hold it.
    if (folder != CSIDL_DESKTOP) return E_INVALIDARG;
    auto desktop = host_xdg_folder("XDG_DESKTOP_DIR", "/Desktop");
    if (!desktop) return k_hresult_file_not_found;
    auto windows = host_path_to_windows(*desktop);
    if (!windows) return k_hresult_no_translation;
    if (windows->size() >= MAX_PATH) return E_FAIL;
    auto* data = static_cast<ITEMIDLIST_DATA*>(CoTaskMemAlloc(sizeof(ITEMIDLIST_DATA)));
    if (!data) return E_OUTOFMEMORY;
    std::memcpy(data->path, windows->c_str(), windows->size() + 1);
    *list = reinterpret_cast<ITEMIDLIST*>(data);
    return S_OK;
}

BOOL SHGetPathFromIDListA(const ITEMIDLIST* list, char* path)
{
    if (!list || !path) return FALSE;
    // Reads any list as ITEMIDLIST_DATA, so it must come from SHGetSpecialFolderLocation, and path
    // needs room for all MAX_PATH bytes copied.
    std::memcpy(path, reinterpret_cast<const ITEMIDLIST_DATA*>(list)->path, MAX_PATH);
    return TRUE;
}

HRESULT SHGetMalloc(IMalloc** allocator)
{
    if (!allocator) return E_INVALIDARG;
    *allocator = &g_shell_allocator;
    return S_OK;
}

void library_register_builtin(const char* name, std::initializer_list<LibraryExport> exports)
{
    // Copies the exports, so the caller's list need not outlive the call; a second table under a
    // name already present is never reached while the first stays, as the first match wins.
    Builtin builtin{name, {}};
    for (const LibraryExport& entry : exports)
        builtin.exports.emplace_back(entry.name, entry.function);
    std::lock_guard lock(g_library_lock);
    g_builtins.push_back(std::move(builtin));
}

void library_unregister_builtin(const char* name)
{
    std::lock_guard lock(g_library_lock);
    // Removes only tables of exactly this name, compared case-sensitively, that no loaded module
    // points to, since LoadedLibrary keeps a raw pointer into g_builtins.
    g_builtins.remove_if([&](const Builtin& builtin) {
        bool loaded = false;
        for (const LoadedLibrary& library : g_libraries)
            loaded |= library.builtin == &builtin;
        return !loaded && builtin.name == name;
    });
}

HMODULE LoadLibraryA(const char* name)
{
    if (!name || !*name) return win_fail(ERROR_INVALID_PARAMETER), nullptr;
    register_builtins_once();
    std::lock_guard lock(g_library_lock);
    LoadedLibrary library;
    library.builtin = find_builtin(name);
    if (!library.builtin) {
        // A name with a folder becomes a host path that must exist (else ERROR_MOD_NOT_FOUND), and
        // dlopen refusing it gives ERROR_BAD_EXE_FORMAT; a bare name failing in dlopen gives
        // ERROR_MOD_NOT_FOUND.
        std::string host = has_folder(name) ? host_path_from_windows(name) : host_library_name(name);
        struct stat info {};
        if (has_folder(name) && stat(host.c_str(), &info) != 0) return win_fail(ERROR_MOD_NOT_FOUND), nullptr;
        library.shared_object = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library.shared_object)
            return win_fail(has_folder(name) ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND), nullptr;
    }
    // A module loaded again under another spelling is the same module, counted once more.
    for (LoadedLibrary& loaded : g_libraries)
        if (loaded.builtin == library.builtin && loaded.shared_object == library.shared_object) {
            // dlopen of an object already open returns the same handle and raises its own count,
            // so that count is dropped here and the entry's references counts the load instead.
            if (library.shared_object) dlclose(library.shared_object);
            ++loaded.references;
            return reinterpret_cast<HMODULE>(&loaded);
        }
    library.references = 1;
    g_libraries.push_back(library);
    // The handle stays valid until FreeLibrary erases this node.
    return reinterpret_cast<HMODULE>(&g_libraries.back());
}

HMODULE library_module_handle(const char* name)
{
    register_builtins_once();
    std::string wanted(name);
    // Adds .dll when the file part has no dot, e.g. user32 becomes user32.dll; host shared objects
    // are never found here.
    if (file_name_of(wanted).find('.') == std::string_view::npos) wanted += ".dll";
    std::lock_guard lock(g_library_lock);
    const Builtin* builtin = find_builtin(wanted);
    if (!builtin) return nullptr;
    for (LoadedLibrary& loaded : g_libraries)
        if (loaded.builtin == builtin) return reinterpret_cast<HMODULE>(&loaded);
    // Every program has kernel32.dll, and every program with windows user32.dll, loaded from its start.
    if (!equal_nocase(builtin->name, "user32.dll") && !equal_nocase(builtin->name, "kernel32.dll"))
        return nullptr;
    // Creates the entry with one reference, as if the library had been loaded at start.
    LoadedLibrary library;
    library.builtin = builtin;
    library.references = 1;
    g_libraries.push_back(library);
    return reinterpret_cast<HMODULE>(&g_libraries.back());
}

FARPROC GetProcAddress(HMODULE module, const char* name)
{
    std::lock_guard lock(g_library_lock);
    LoadedLibrary* library = find_loaded(module);
    if (!library) return win_fail(ERROR_MOD_NOT_FOUND), nullptr;
    if (!name) return win_fail(ERROR_PROC_NOT_FOUND), nullptr;
    // A built-in's exports match the name case-sensitively; a host object is searched with dlsym.
    if (library->builtin) {
        for (const auto& entry : library->builtin->exports)
            if (entry.first == name) return entry.second;
        return win_fail(ERROR_PROC_NOT_FOUND), nullptr;
    }
    void* symbol = dlsym(library->shared_object, name);
    if (!symbol) return win_fail(ERROR_PROC_NOT_FOUND), nullptr;
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module)
{
    std::lock_guard lock(g_library_lock);
    LoadedLibrary* library = find_loaded(module);
    if (!library) return win_fail(ERROR_INVALID_HANDLE);
    // Only the last reference closes the shared object and erases the node, after which the handle
    // no longer resolves.
    if (--library->references > 0) return TRUE;
    if (library->shared_object) dlclose(library->shared_object);
    g_libraries.remove_if([&](const LoadedLibrary& entry) { return &entry == library; });
    return TRUE;
}

LSTATUS RegOpenKeyExA(HKEY key, const char*, DWORD, REGSAM, HKEY* result)
{
    // No registry exists: a predefined root gives ERROR_FILE_NOT_FOUND, any other key
    // ERROR_INVALID_HANDLE, and *result is cleared first so it never holds an old value.
    if (result) *result = nullptr;
    if (!result) return ERROR_INVALID_PARAMETER;
    return is_predefined(key) ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
}

LSTATUS RegQueryValueExA(HKEY key, const char*, DWORD*, DWORD*, BYTE*, DWORD*)
{
    return is_predefined(key) ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
}

LSTATUS RegCloseKey(HKEY key)
{
    // Closing succeeds only for the predefined roots, the only keys the other registry calls
    // accept.
    return is_predefined(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// ---- Opening documents and addresses --------------------------------------------------------

extern char** environ;

namespace {

// The value returned when xdg-open starts; it is above every SE_ERR code, so a caller reads it as
// success.
constexpr std::intptr_t k_started = 42;

// Records each ShellExecuteA call; when record yields a scripted answer, that answer is returned
// and nothing is opened.
ScriptedCalls<ShellExecuteCall, std::intptr_t> g_shell_calls;

HINSTANCE shell_result(std::intptr_t result)
{
    return reinterpret_cast<HINSTANCE>(result);
}

// A scheme of at least one character before ://, or a leading mailto:, marks an address passed on
// as is; e.g. ://x counts as a path.
bool is_address(std::string_view file)
{
    std::size_t scheme = file.find("://");
    return (scheme != std::string_view::npos && scheme > 0) || file.rfind("mailto:", 0) == 0;
}

// Walks PATH split at colons for an executable of that name; an unset or empty PATH finds nothing.
bool host_has_program(const char* name)
{
    const char* path = std::getenv("PATH");
    for (std::string_view folders = path ? path : ""; !folders.empty();) {
        std::size_t end = std::min(folders.find(':'), folders.size());
        std::string candidate = std::string(folders.substr(0, end)) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        folders.remove_prefix(std::min(end + 1, folders.size()));
    }
    return false;
}

// Starts xdg-open on its own; a thread of ours waits for it so it leaves no zombie.
bool open_with_host(const std::string& target)
{
    // posix_spawnp takes mutable char pointers, hence the local array and string copy.
    char program[] = "xdg-open";
    std::string argument = target;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0) return false;
    // The detached thread reaps the child whatever its status; the open counts as started once the
    // spawn succeeds.
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
    return true;
}

std::intptr_t shell_open(const std::string& file)
{
    // Without video and a window manager, or without a startable xdg-open, the result is
    // SE_ERR_NOASSOC; a path missing on the host gives SE_ERR_FNF.
    if (!video_start() || !video_has_window_manager()) return SE_ERR_NOASSOC;
    std::string target = file;
    if (!is_address(file)) {
        target = host_path_from_windows(file);
        struct stat info {};
        if (stat(target.c_str(), &info) != 0) return SE_ERR_FNF;
    }
    if (!host_has_program("xdg-open") || !open_with_host(target)) return SE_ERR_NOASSOC;
    return k_started;
}

} // namespace

HINSTANCE ShellExecuteA(HWND owner, const char* verb, const char* file, const char* parameters,
                        const char* folder, int show)
{
    auto text = [](const char* value) { return std::string(value ? value : ""); };
    // Verb, parameters, folder and show value are only recorded; an unscripted call opens file
    // with the host's default handler.
    if (auto answer =
            g_shell_calls.record({owner, text(verb), text(file), text(parameters), text(folder), show}))
        return shell_result(*answer);
    if (!file || !*file) return shell_result(SE_ERR_FNF);
    return shell_result(shell_open(file));
}

void seam_shell_execute_answer(std::intptr_t result)
{
    g_shell_calls.script(result);
}

std::vector<ShellExecuteCall> seam_shell_executes()
{
    return g_shell_calls.calls();
}

void seam_shell_executes_clear()
{
    g_shell_calls.clear();
}

// ---- Version resources ----------------------------------------------------------------------

namespace {

constexpr DWORD k_fixed_signature = 0xFEEF04BD;
// Marks a buffer written by GetFileVersionInfoA; block_view refuses any block without it.
constexpr char k_block_magic[4] = {'K', 'V', 'E', 'R'};

// The block GetFileVersionInfoA writes: the stand-in's own layout behind VerQueryValueA.
struct VersionBlock {
    char magic[4];
    VS_FIXEDFILEINFO fixed;
    DWORD translation; // language in the low word, code page in the high word
    char product_version[64];
};

struct SeamVersion {
    std::string name;
    VersionBlock block;
};
std::mutex g_version_lock;
// At most one entry per file name ignoring case, as seam_set_file_version replaces earlier ones.
std::vector<SeamVersion> g_versions; // g_version_lock

// Matches only the file part of the path, ignoring case, and returns a copy, so callers work
// without the lock.
std::optional<VersionBlock> version_of(const char* file)
{
    if (!file) return std::nullopt;
    std::lock_guard lock(g_version_lock);
    for (const SeamVersion& version : g_versions)
        if (equal_nocase(version.name, file_name_of(file))) return version.block;
    return std::nullopt;
}

const VersionBlock* block_view(const void* block)
{
    const auto* version = static_cast<const VersionBlock*>(block);
    return version && std::memcmp(version->magic, k_block_magic, sizeof k_block_magic) == 0 ? version
                                                                                            : nullptr;
}

} // namespace

DWORD GetFileVersionInfoSizeA(const char* file, DWORD* handle)
{
    if (handle) *handle = 0;
    // Every block has the same layout, hence a fixed size; an unregistered file reports no version
    // resource.
    if (!version_of(file)) return win_fail(ERROR_RESOURCE_TYPE_NOT_FOUND, DWORD{0});
    return sizeof(VersionBlock);
}

BOOL GetFileVersionInfoA(const char* file, DWORD, DWORD size, void* block)
{
    auto version = version_of(file);
    if (!version) return win_fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
    // size must cover the whole block; the copy includes the magic that VerQueryValueA checks.
    if (!block || size < sizeof(VersionBlock)) return win_fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(block, &*version, sizeof(VersionBlock));
    return TRUE;
}

BOOL VerQueryValueA(const void* block, const char* sub_block, void** value, UINT* length)
{
    const VersionBlock* version = block_view(block);
    if (!version || !sub_block || !value) return FALSE;
    auto* writable = const_cast<VersionBlock*>(version);
    char product_key[64];
    // The ProductVersion key is built from the stored translation, e.g. 0x04E40409 gives
    // \StringFileInfo\040904e4\ProductVersion; returned pointers point into the caller's block.
    std::snprintf(product_key, sizeof product_key, "\\StringFileInfo\\%04x%04x\\ProductVersion",
                  static_cast<unsigned>(version->translation & 0xFFFF),
                  static_cast<unsigned>(version->translation >> 16));
    if (std::strcmp(sub_block, "\\") == 0) {
        *value = &writable->fixed;
        if (length) *length = sizeof(VS_FIXEDFILEINFO);
    } else if (equal_nocase(sub_block, "\\VarFileInfo\\Translation")) {
        *value = &writable->translation;
        if (length) *length = sizeof(DWORD);
    } else if (equal_nocase(sub_block, product_key)) {
        *value = writable->product_version;
        if (length) *length = static_cast<UINT>(std::strlen(writable->product_version) + 1);
    } else {
        return FALSE;
    }
    return TRUE;
}

void seam_set_file_version(const std::string& file_name, DWORD version_ms, DWORD version_ls,
                           const std::string& product_version)
{
    VersionBlock block{};
    std::memcpy(block.magic, k_block_magic, sizeof k_block_magic);
    // The version goes into both the file and the product fields; a product_version longer than 63
    // characters is cut by snprintf.
    block.fixed = {k_fixed_signature, 0x10000, version_ms, version_ls, version_ms, version_ls, 0x3F, 0,
                   0x40004,           1,       0,          0,          0};
    block.translation = 0x0409 | DWORD{1252} << 16;
    std::snprintf(block.product_version, sizeof block.product_version, "%s", product_version.c_str());
    std::lock_guard lock(g_version_lock);
    std::erase_if(g_versions,
                  [&](const SeamVersion& version) { return equal_nocase(version.name, file_name); });
    g_versions.push_back({file_name, block});
}

void seam_clear_file_versions()
{
    std::lock_guard lock(g_version_lock);
    // After this every file reports no version resource again.
    g_versions.clear();
}
