/*
 * Creates, runs and tears down the game's top-level window and answers its messages.
 * app_create_window registers the class and builds one of two windows: a framed one sized from the
 * ini's back buffer and stored position, or a borderless one covering the screen.
 * app_destroy_window undoes this. app_window_proc sends each message to a small handler. The
 * handlers share globals: g_app_active, g_app_windowed, g_app_request (bits that handlers only OR
 * in for the loop to act on) and g_skip_step. Focus changes pass through app_on_activate, which
 * pauses or resumes audio, gamma and the working set. Function keys drive the FPS display, the
 * no-fall switch, bonus requests and a one-slot quick save marked by a sprite.
 */
#include "app/app_window.h"

#include "app/app_entry.h"
#include "app/app_loop.h"
#include "app/app_settings.h"
#include "core/sys.h"
#include "core/timer.h"
#include "game/g_achievements.h"
#include "game/g_fade.h"
#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "game/g_settings.h"
#include "gfx/g_gfx.h"
#include "lowlv/audio/audio_mgr.h"
#include "lowlv/d3d/d3d_core.h"
#include "lowlv/input/input_poll.h"
#include "lowlv/input/input_state.h"
#include "object/actor/go_actor.h"
#include "object/go_script.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"
#include "platform/win_kernel.h"
#include "platform/win_user.h"

// Handle of the game window. It is null before creation and after app_destroy_window, which tests
// it so a second call does nothing.
HWND g_hwnd = nullptr;
// Nonzero while the application has focus. Only app_on_activate sets it, and it gates cursor
// hiding, Alt+Enter and screenshots.
std::uint8_t g_app_active = 0;
// Bit set of pending requests such as APP_REQUEST_RESET. The handlers here only OR bits in and
// never clear them.
std::uint32_t g_app_request = 0;
// Sprite marking where the quick save was made. It is empty while no quick save is held.
ObjHandle<GoXx> g_quick_save_marker;

namespace {

// Working-set bounds while active: at least 32 MiB and at most 128 MiB.
constexpr SIZE_T k_working_set_active_min = 32 * 1024 * 1024;
constexpr SIZE_T k_working_set_active_max = 128 * 1024 * 1024;
constexpr SIZE_T k_working_set_trim = static_cast<SIZE_T>(-1); // lets the system trim the process
// Bit 30 of a key message's lparam is set when the key was already down, so auto-repeat messages
// can be told apart.
constexpr LPARAM k_key_repeat_bit = LPARAM{1} << 30;

// Registers the class with this file's window procedure, the application icon at default and 16x16
// sizes, and the arrow cursor. The background brush is a null brush, so Windows never erases the
// client area. Returns 0 on failure.
ATOM register_window_class()
{
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = app_window_proc;
    window_class.hInstance = g_hinstance;
    window_class.hIcon = static_cast<HICON>(
        LoadImageA(g_hinstance, MAKEINTRESOURCEA(APP_ICON_RESOURCE), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    window_class.hIconSm = static_cast<HICON>(
        LoadImageA(g_hinstance, MAKEINTRESOURCEA(APP_ICON_RESOURCE), IMAGE_ICON, 16, 16, 0));
    window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    window_class.lpszClassName = APP_WINDOW_CLASS;
    return RegisterClassExA(&window_class);
}

// Reads an integer key of a section, leaving `value` as it was when the key is missing.
void read_int(IniFile& ini, const char* section, const char* key, int& value)
{
    ini.SelectSection(section);
    // Starting from the current value means a failed GetInt leaves it untouched.
    std::int32_t read = value;
    if (SUCCEEDED(ini.GetInt(key, read))) value = read;
}

// Makes a framed window whose client area matches the ini's back buffer, 640x480 when those keys
// are missing. The system places it unless a position was stored.
HWND create_windowed(IniFile& ini)
{
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
    RECT rect{0, 0, 640, 480};
    read_int(ini, "kernel", "WindowPosX", x);
    read_int(ini, "kernel", "WindowPosY", y);
    read_int(ini, "renderer", "BackBufferWidth", rect.right);
    read_int(ini, "renderer", "BackBufferHeight", rect.bottom);
    // AdjustWindowRect grows the rect by the frame, so left and top turn negative. For example,
    // 0,0,800,600 with a 4-pixel border and a 23-pixel caption becomes -4,-27,804,604, giving a
    // window of 808 by 631.
    AdjustWindowRect(&rect, APP_STYLE_WINDOWED_FRAME, FALSE);
    // The stored position is the client area's origin, as the move message reported it; the
    // window's own corner lies one frame above and to the left of it.
    if (x != CW_USEDEFAULT) x += rect.left;
    if (y != CW_USEDEFAULT) y += rect.top;
    return CreateWindowExA(0, APP_WINDOW_CLASS, APP_TITLE, APP_STYLE_WINDOWED, x, y, rect.right - rect.left,
                           rect.bottom - rect.top, nullptr, nullptr, g_hinstance, nullptr);
}

// Sizes the window to the display's resolution, read from a device context through GetDeviceCaps,
// and places it at 0,0.
HWND create_full_screen()
{
    HWND active = GetActiveWindow();
    HDC screen = GetDC(active);
    int width = GetDeviceCaps(screen, HORZRES);
    int height = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(active, screen);
    HWND window = CreateWindowExA(0, APP_WINDOW_CLASS, APP_TITLE, APP_STYLE_FULL_SCREEN, 0, 0, width, height,
                                  nullptr, nullptr, g_hinstance, nullptr);
    if (window) {
        // ShowCursor keeps a display counter. Lowering it until it drops below zero hides the
        // cursor however often it was shown before.
        while (ShowCursor(FALSE) >= 0) {
        }
    }
    return window;
}

// Paints the new client area black once, since the class has no background brush.
void fill_client_black(HWND window)
{
    HDC dc = GetDC(window);
    RECT client{};
    GetClientRect(window, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(window, dc);
}

} // namespace

// Only OS generation NT5 or later is touched; older systems return without a call. When active,
// the working set gets a fixed range. When inactive, passing -1 for both bounds lets the system
// trim the process.
void app_set_working_set(bool active)
{
    if (g_os_generation < OS_GENERATION_NT5) return;
    if (active)
        SetProcessWorkingSetSize(GetCurrentProcess(), k_working_set_active_min, k_working_set_active_max);
    else
        SetProcessWorkingSetSize(GetCurrentProcess(), k_working_set_trim, k_working_set_trim);
}

namespace {

// Mirror of the loop in create_full_screen: it raises the counter until it is zero or more, so the
// cursor shows whatever the earlier balance was.
void show_cursor_again()
{
    while (ShowCursor(TRUE) < 0) {
    }
}

// NumLock turns the pad's digits into cursor keys; switch it off by pressing it under Alt.
void switch_num_lock_off()
{
    // Bit 0 of GetKeyState is the toggle state. When NumLock is already off there is nothing to
    // do.
    if (!(GetKeyState(VK_NUMLOCK) & 1)) return;
    BYTE alt_scan = static_cast<BYTE>(MapVirtualKeyA(VK_MENU, 0));
    BYTE num_lock_scan = static_cast<BYTE>(MapVirtualKeyA(VK_NUMLOCK, 0));
    keybd_event(VK_MENU, alt_scan, 0, 0);
    // NumLock is an extended key, so the synthesized press and release carry
    // KEYEVENTF_EXTENDEDKEY.
    keybd_event(VK_NUMLOCK, num_lock_scan, KEYEVENTF_EXTENDEDKEY, 0);
    keybd_event(VK_NUMLOCK, num_lock_scan, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
    keybd_event(VK_MENU, alt_scan, KEYEVENTF_KEYUP, 0);
}

// While active, the cursor is hidden everywhere in full screen but only over the client area in
// windowed mode. Both the system cursor and the Direct3D device cursor are hidden. Otherwise the
// default handler chooses the cursor.
LRESULT on_set_cursor(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (g_app_active && (!g_app_windowed || LOWORD(static_cast<std::uintptr_t>(lparam)) == HTCLIENT)) {
        SetCursor(nullptr);
        if (g_d3d_device) g_d3d_device->ShowCursor(FALSE);
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

LRESULT on_sys_key_down(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (g_app_active) {
        // Dropping repeats makes a held Alt+Enter toggle only once.
        if (lparam & k_key_repeat_bit) return 0;
        if (wparam == VK_RETURN) {
            // Flips the mode and asks the loop for a device reset. Every Alt key, Enter included,
            // still goes on to DefWindowProcA.
            g_app_windowed = !g_app_windowed;
            g_app_request |= APP_REQUEST_RESET;
            SetFocus(window);
        }
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

LRESULT on_sys_command(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The low four bits of wparam belong to the system, so they are masked off before comparing
    // with the SC_ values.
    switch (wparam & 0xFFF0) {
    // Maximize is turned into a switch to full screen through the reset path. The window itself is
    // not maximized.
    case SC_MAXIMIZE:
        g_app_request |= APP_REQUEST_RESET;
        g_app_windowed = 0;
        return 0;
    case SC_CLOSE:
        // The confirmation box appears only while inactive, and Cancel swallows the close. Before
        // the close or restore proceeds, pressed input is cleared and a reset is requested.
        if (!g_app_active && MessageBoxA(nullptr, "Exit game?", APP_TITLE, MB_OKCANCEL) == IDCANCEL) return 0;
        app_clear_pressed_input();
        g_app_request |= APP_REQUEST_RESET;
        return DefWindowProcA(window, message, wparam, lparam);
    case SC_RESTORE:
        app_clear_pressed_input();
        g_app_request |= APP_REQUEST_RESET;
        return DefWindowProcA(window, message, wparam, lparam);
    case SC_KEYMENU:
    case SC_SCREENSAVE:
    case SC_MONITORPOWER:
        // Answering here without DefWindowProcA blocks the Alt menu, the screensaver and monitor
        // power-off.
        return 1;
    default:
        return DefWindowProcA(window, message, wparam, lparam);
    }
}

} // namespace

// g_app_windowed must be set beforehand, because it decides which kind of window is built. Returns
// E_FAIL if registration or creation fails.
HRESULT app_create_window(IniFile& ini)
{
    if (!register_window_class()) return E_FAIL;
    g_hwnd = g_app_windowed ? create_windowed(ini) : create_full_screen();
    if (!g_hwnd) return E_FAIL;
    fill_client_black(g_hwnd);
    return S_OK;
}

void app_destroy_window()
{
    if (!g_hwnd) return;
    // IsWindow guards against a handle that was already destroyed. The window is hidden, not
    // destroyed, here.
    if (IsWindow(g_hwnd)) ShowWindow(g_hwnd, SW_HIDE);
    g_hwnd = nullptr;
    show_cursor_again();
    UnregisterClassA(APP_WINDOW_CLASS, g_hinstance);
}

// Returns the active state after the call. Only a real change updates g_app_active and the working
// set. Losing focus also pauses audio, refreshes the swap buttons and turns gamma off. Gaining
// focus, after the window style is restored, trims memory, resets the device, skips the elapsed
// step, resumes audio and turns gamma back on. The frame counter and the style are reset on every
// call, even without a change.
std::uint8_t app_on_activate(bool active)
{
    bool activated = false;
    if (active != static_cast<bool>(g_app_active)) {
        g_app_active = active;
        activated = active;
        if (!active) {
            audio_pause_all(false);
            input_refresh_swap_buttons();
            d3d_set_gamma(false);
        }
        app_set_working_set(active);
    }
    g_frame_counter = 0;
    SetWindowLongA(g_hwnd, GWL_STYLE,
                   static_cast<LONG>(g_app_windowed ? APP_STYLE_WINDOWED : APP_STYLE_FULL_SCREEN_ACTIVE));
    if (activated) {
        sys_trim_memory();
        app_reset_device();
        g_skip_step = 1;
        audio_pause_all(true);
        input_refresh_swap_buttons();
        d3d_set_gamma(true);
    }
    return g_app_active;
}

namespace {

// g_game_clear_flag must equal this, together with a nightmare clear, before F2 to F5 do anything.
constexpr std::uint8_t k_clears_for_bonuses = 3;

void switch_no_fall()
{
    // The toggle works only on easy and outside script events. Every toggle calls achv_unlock
    // again.
    if (script_event_running() || play_flag(GF_EASY) != 1) return;
    g_no_fall = g_no_fall == 0 ? 1 : 0;
    achv_unlock(ACHV_BAD_AT_PLATFORMERS);
}

void request_bonus(WPARAM key)
{
    if (g_game_clear_flag_nightmare == 0 || g_game_clear_flag != k_clears_for_bonuses ||
        play_flag(GF_TIME_ATTACK) != 0)
        return;
    // F2 to F5 map to slots 0 to 3; for example, F4 sets slot 2.
    g_bonus_requests[key - VK_F2] = 1;
}

// All four groups must hold. First, the easy, very easy and quick-save-OK flags must all be set.
// Second, there must be no time attack, locked fight, scene bounds, battle, running script or fade
// in progress. Third, all three menu window pools must be empty. Fourth, a player must exist.
bool quick_save_allowed()
{
    const bool very_easy_scene = play_flag(GF_EASY) && play_flag(GF_VERY_EASY) && play_flag(GF_QUICK_SAVE_OK);
    const bool free_play = !play_flag(GF_TIME_ATTACK) && !play_flag(GF_LOCKED_FIGHT) &&
                           !play_flag(GF_SCENE_BOUNDS) && !play_flag(GF_BATTLE) && !script_event_running() &&
                           g_fade.value == 0.0f;
    const bool no_menu =
        g_pool_wndmain2.count == 0 && g_pool_wndshop2.count == 0 && g_pool_wnddemo.count == 0;
    return very_easy_scene && free_play && no_menu && g_player != nullptr;
}

// The player's pose as it stands: the marker shows it where the quick save was made. The frame's
// own offset travels in the script's value, so the marker is pulled toward the eye as the player is.
// A full pool keeps the quick save without its marker.
void make_marker(const GoActor& player)
{
    GoXx* marker = obj_create<GoXx>(g_pool_xx);
    if (marker) goxx_init_anim_sprite(*marker, goxx_anim_sprite_params_of(player));
    g_quick_save_marker = ObjHandle<GoXx>(marker);
}

void kill_marker()
{
    // Kills the marker only if the handle still yields one; the handle is emptied either way.
    if (GoXx* marker = g_quick_save_marker.get()) go_kill(*marker);
    g_quick_save_marker = {};
}

// Sets the world matrix's translation row and the previous, hit-shape and home positions all to
// the same point.
void place_player(GoActor& player, const D3DXVECTOR3& position)
{
    player.world._41 = position.x;
    player.world._42 = position.y;
    player.world._43 = position.z;
    player.previous_position = position;
    player.hit_shape.centre = position;
    player.home_point = position;
}

// With no save held, F12 stores the player's position and places a marker, and F11 does nothing.
// With a save held, F12 moves the player back and F11 just drops the save. Both end the save and
// remove the marker.
void quick_save_key(WPARAM key)
{
    if (!quick_save_allowed()) return;
    GoActor& player = *g_player;
    if (!player.quick_save) {
        if (key != VK_F12) return;
        player.quick_save = 1;
        player.quick_save_position = actor_position(player);
        make_marker(player);
        return;
    }
    player.quick_save = 0;
    if (key == VK_F12) place_player(player, player.quick_save_position);
    kill_marker();
}

} // namespace

// Handles non-repeating key-downs and always returns 0. Numpad digits force NumLock off. Shift+F1
// cycles the FPS display through 0, 1 and 2, while plain F1 toggles no-fall.
LRESULT app_on_function_key(WPARAM virtual_key)
{
    if (virtual_key >= VK_NUMPAD0 && virtual_key <= VK_NUMPAD9) {
        switch_num_lock_off();
    } else if (virtual_key == VK_F1) {
        // GetKeyState is negative when the high bit is set, which means Shift is held down.
        if (GetKeyState(VK_SHIFT) < 0)
            g_show_fps = static_cast<std::uint8_t>((g_show_fps + 1) % 3);
        else
            switch_no_fall();
    } else if (virtual_key >= VK_F2 && virtual_key <= VK_F5) {
        request_bonus(virtual_key);
    } else if (virtual_key == VK_F11 || virtual_key == VK_F12) {
        quick_save_key(virtual_key);
    }
    return 0;
}

// Zeroes the current record's pressed bits and steps, so input held before a close or restore does
// not act afterwards.
void app_clear_pressed_input()
{
    InputRecord& record = input_current_record();
    record.pressed = 0;
    record.step_x = 0;
    record.step_y = 0;
}

LRESULT app_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY:
        ShowWindow(window, SW_HIDE);
        // Posting the quit message ends the message loop.
        PostQuitMessage(0);
        return 0;
    case WM_MOVE:
        input_update_client_origin(window);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint and EndPaint validate the region so WM_PAINT stops recurring. Nothing is
        // drawn here.
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ACTIVATEAPP:
        // Only bit 0 of wparam is used, as the bool passed to app_on_activate.
        app_on_activate(wparam & 1);
        return 0;
    case WM_SETCURSOR:
        return on_set_cursor(window, message, wparam, lparam);
    case WM_NCMOUSEMOVE:
        show_cursor_again();
        return 0;
    case WM_KEYDOWN:
        if (lparam & k_key_repeat_bit) return 0;
        return app_on_function_key(wparam);
    case WM_KEYUP:
        if (wparam == VK_SNAPSHOT && g_app_active) {
            gfx_screenshot(window);
            g_skip_step = 1; // the time the hand-over took is not played
        }
        return 0;
    case WM_SYSKEYDOWN:
        return on_sys_key_down(window, message, wparam, lparam);
    case WM_SYSCOMMAND:
        return on_sys_command(window, message, wparam, lparam);
    case WM_MOUSEWHEEL:
        // The delta overwrites the previous one instead of adding to it.
        g_input_wheel = GET_WHEEL_DELTA_WPARAM(wparam);
        return 0;
    case WM_POWERBROADCAST:
        // Answers 1 to the suspend query and to resume, and 0 to every other power event.
        return wparam == PBT_APMQUERYSUSPEND || wparam == PBT_APMRESUMESUSPEND ? 1 : 0;
    case WM_DEVICECHANGE:
        return 0;
    case WM_ENTERSIZEMOVE:
        // Dragging or sizing runs a modal loop that stalls the frame loop, so the next frame skips
        // the time spent.
        g_skip_step = 1;
        return 0;
    default:
        return DefWindowProcA(window, message, wparam, lparam);
    }
}
