#include "config/app_entry.h"

#include "config/app_config.h"
#include "config/cfg_handover.h"
#include "config/cfg_keyfile.h"
#include "config/cfg_resource.h"
#include "config/wnd_main.h"
#include "core/errors.h"
#include "core/file.h"
#include "core/handover.h"
#include "core/sys.h"
#include "core/sys_heap.h"
#include "core/text.h"
#include "core/userdir.h"
#include "lowlv/d3d/d3d_adapter.h"
#include "platform/d3d8.h"
#include "platform/steam_api.h"
#include "platform/win_atom.h"
#include "platform/win_crt.h"
#include "platform/win_dialog.h"
#include "platform/win_kernel.h"
#include "platform/win_shell.h"
#include "platform/win_sync.h"
#include "platform/win_user.h"

#include <cstring>
#include <exception>
#include <new>

HINSTANCE g_cfg_instance = nullptr;
int g_cfg_screen_width = 0;
int g_cfg_screen_height = 0;
float g_cfg_dpi_x = 1.0f;
float g_cfg_dpi_y = 1.0f;
std::unique_ptr<IniFile> g_cfg_game_ini;
std::unique_ptr<IniFile> g_cfg_config_ini;
std::unique_ptr<WndMain> g_cfg_main;
std::string g_cfg_balloon_text;
bool g_cfg_auto_open = true;
bool g_cfg_active = true;
HANDLE g_cfg_mutex = nullptr;
UpdateLayeredWindowFn g_cfg_update_layered = nullptr;
SetLayeredWindowAttributesFn g_cfg_set_layered_attributes = nullptr;

namespace {

constexpr int k_new_handler_line = 98;

// The program-wide state as a fresh start has it.
void reset_program_state()
{
    g_cfg_balloon_text.clear();
    g_cfg_auto_open = true;
    g_cfg_active = true;
    g_cfg_update_layered = nullptr;
    g_cfg_set_layered_attributes = nullptr;
}

bool is_switch(const char* argument, char letter)
{
    return (argument[0] == '-' || argument[0] == '/') && (argument[1] | 0x20) == letter;
}

// The existing program gets this one's text and comes to the front.
void hand_over_to(HWND existing)
{
    BringWindowToTop(existing);
    if (g_cfg_balloon_text.empty()) return;
    char text[ATOM_NAME_MAX + 1];
    std::size_t length = sys_copy_string(text, g_cfg_balloon_text.c_str(), sizeof text);
    ATOM atom = GlobalAddAtomA(text);
    SendMessageA(existing, CFG_MSG_TEXT, atom, LPARAM(length));
    GlobalDeleteAtom(atom);
}

// The first of the user's settings programs: the mutex is new, or whoever held it has no
// window any more. Otherwise that program's window.
bool claim_single_instance(HWND& existing)
{
    g_cfg_mutex = CreateMutexA(nullptr, TRUE, CFG_MUTEX_NAME);
    bool created = g_cfg_mutex && GetLastError() != ERROR_ALREADY_EXISTS;
    existing = created ? nullptr : FindWindowA(CFG_WINDOW_CLASS, nullptr);
    return existing == nullptr;
}

void find_layered_window_functions()
{
    if (g_os_generation <= 10) return;
    HMODULE user32 = GetModuleHandleA("user32");
    if (!user32) return;
    g_cfg_update_layered =
        reinterpret_cast<UpdateLayeredWindowFn>(GetProcAddress(user32, "UpdateLayeredWindow"));
    g_cfg_set_layered_attributes =
        reinterpret_cast<SetLayeredWindowAttributesFn>(GetProcAddress(user32, "SetLayeredWindowAttributes"));
}

// "common.ini" beside the program, never written: where the user's folder is.
void read_common_ini()
{
    IniFile common("common.ini");
    common.LoadFile(nullptr);
    std::int32_t here = 0;
    if (common.FindSection("") && SUCCEEDED(common.GetInt("UserProfileHere", here)))
        g_user_profile_here = here != 0;
}

// The renderer settings resolved against the machine's adapters, with the character's window
// as the device window; the failure's code when Direct3D cannot be had.
HRESULT probe_direct3d()
{
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!d3d) {
        g_cfg_balloon_text = CFG_D3D_FAILED_TEXT;
        return ERR_D3D_CREATE;
    }
    DeviceSettings device{};
    device.settings = g_cfg_settings.renderer;
    device.settings.window = g_cfg_main->hwnd;
    g_cfg_settings.enumeration.min_depth_bits = 16;
    HRESULT hr = d3d_choose_mode(*d3d, g_cfg_settings.enumeration, device);
    if (SUCCEEDED(hr)) g_cfg_settings.renderer = device.settings;
    d3d->Release();
    return hr;
}

HRESULT start_first_instance()
{
    find_layered_window_functions();
    InitCommonControls();
    sys_chdir_to_exe();
    read_common_ini();
    // A user folder another user could read or plant files in is refused before anything is read
    // from it or written to it.
    if (HRESULT hr = sys_prepare_user_folder(); FAILED(hr)) {
        MessageBoxA(nullptr, g_user_folder_refusal.c_str(), CFG_TITLE, MB_OK | MB_ICONERROR);
        return hr;
    }
    cfg_remove_leftovers();
    cfg_settings_set_defaults(g_cfg_settings);
    g_cfg_config_ini = std::make_unique<IniFile>("config.ini");
    if (SUCCEEDED(ini_load_user(*g_cfg_config_ini))) cfg_config_ini_read(*g_cfg_config_ini, g_cfg_settings);
    g_cfg_game_ini = std::make_unique<IniFile>("kro_win.ini");
    bool game_ini_loaded = SUCCEEDED(ini_load_user(*g_cfg_game_ini));
    cfg_read_screen_metrics();
    g_cfg_main = std::make_unique<WndMain>();
    if (HRESULT hr = g_cfg_main->Create(); FAILED(hr)) return hr;
    HRESULT probe = probe_direct3d();
    cfg_startup_defaults(g_cfg_settings);
    // The file is read also when the probe failed: unread, the next Apply would write the
    // defaults over the user's settings. Only the list positions need the adapters. An old file
    // is written anew as it is read; a failure to write it is told as any other.
    if (!game_ini_loaded) return S_OK;
    if (HRESULT read = cfg_settings_read_ini(*g_cfg_game_ini, g_cfg_settings); FAILED(read))
        cfg_report_unwritten(g_cfg_main->hwnd, sys_user_file_path(g_cfg_game_ini->FileName().c_str()).c_str(),
                             read);
    if (SUCCEEDED(probe)) cfg_settings_match_enumeration(g_cfg_settings);
    return S_OK;
}

} // namespace

void cfg_new_handler()
{
    err_raise_code(E_OUTOFMEMORY, nullptr, "app_entry", k_new_handler_line);
}

HRESULT cfg_parse_command_line()
{
    for (int i = 1; i < g_crt_argc; ++i) {
        const char* argument = g_crt_argv[i];
        if (is_switch(argument, 'v') && argument[2])
            g_cfg_balloon_text = argument + 2;
        else if (is_switch(argument, 'o'))
            g_cfg_auto_open = false;
        else if (is_switch(argument, 's')) {
            cfg_save_shared_screenshot();
            return S_FALSE;
        }
    }
    return S_OK;
}

void cfg_read_screen_metrics()
{
    HWND window = GetActiveWindow();
    HDC dc = GetDC(window);
    g_cfg_screen_width = GetDeviceCaps(dc, HORZRES);
    g_cfg_screen_height = GetDeviceCaps(dc, VERTRES);
    g_cfg_dpi_x = float(GetDeviceCaps(dc, LOGPIXELSX)) / 96.0f;
    g_cfg_dpi_y = float(GetDeviceCaps(dc, LOGPIXELSY)) / 96.0f;
    ReleaseDC(window, dc);
}

HRESULT cfg_main()
{
    reset_program_state();
    cfg_register_resources();
    if (SteamAPI_Init()) g_remote_storage = SteamRemoteStorage();
    std::set_new_handler(&cfg_new_handler);
    if (g_crt_argc > 1)
        if (HRESULT hr = cfg_parse_command_line(); hr != S_OK) return hr;
    HWND existing = nullptr;
    if (!claim_single_instance(existing)) {
        hand_over_to(existing);
        return E_FAIL;
    }
    if (HRESULT hr = start_first_instance(); FAILED(hr)) return hr;
    if (!g_cfg_balloon_text.empty()) PostMessageA(g_cfg_main->hwnd, WM_COMMAND, CFG_CMD_TALK, 0);
    return S_OK;
}

bool cfg_pump_pending()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) return false;
        if (g_cfg_main && g_cfg_main->PreTranslate(message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return true;
}

void cfg_pump_messages()
{
    while (cfg_pump_pending())
        WaitMessage();
}

void cfg_save_and_release()
{
    if (g_cfg_main) {
        // Ended by a fault: the window's end posts WM_QUIT for a loop that no longer runs.
        g_cfg_main.reset();
        MSG quit;
        PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
    if (g_cfg_config_ini) {
        cfg_config_ini_write(*g_cfg_config_ini, g_cfg_settings);
        if (HRESULT hr = ini_save_user(*g_cfg_config_ini); FAILED(hr))
            cfg_report_unwritten(nullptr, sys_user_file_path(g_cfg_config_ini->FileName().c_str()).c_str(),
                                 hr);
    }
    g_cfg_config_ini.reset();
    g_cfg_game_ini.reset();
    cfg_presets_free();
    sys_free_pathkit();
    if (g_cfg_mutex) {
        ReleaseMutex(g_cfg_mutex);
        CloseHandle(g_cfg_mutex);
    }
    g_cfg_mutex = nullptr;
}

void cfg_report_unwritten(HWND owner, const char* path, HRESULT result)
{
    MessageBoxA(owner, file_unwritten_text(path, result).c_str(), CFG_TITLE, MB_OK | MB_ICONWARNING);
}

int cfg_run()
{
    CoInitialize(nullptr);
    std::string error_text;
    try {
        sys_startup(CFG_WORK_BLOCK_SIZE);
        if (cfg_main() == S_OK) cfg_pump_messages();
    } catch (const RuntimeError& error) {
        error_text = error.text;
    } catch (const std::exception& error) {
        error_text = error.what();
    } catch (...) {
        // Nothing is known about it, so nothing is shown.
    }
    cfg_save_and_release();
    if (!error_text.empty()) MessageBoxA(nullptr, error_text.c_str(), CFG_TITLE, MB_OK);
    CoUninitialize();
    return 0;
}

int cfg_win_main(HINSTANCE instance)
{
    sys_keep_heap_warm();
    g_cfg_instance = instance;
    return cfg_run();
}
